// The drawing against plain code on the same data: a drawing of 20,000
// lines, boxes and ellipses painted at zoom 1 against QPainter drawing the
// same shapes on the same image without antialiasing; saving it as a native
// file (the writer asks the stream for its result after every field, then
// the file is written, flushed to the disk and put in place) against one
// buffered write of the same bytes to a file, flushed to the disk as well;
// the writer alone against one copy of its bytes into the same stream; and
// the drawing saved as the draw instrument's drawing file into memory (the
// writer tests the stream's result after every field) against one
// buffered write of the same bytes; and a move drag of one object over the
// drawing in its window, driven by mouse input through the window (each
// step erases and draws the object's exclusive-or image), against as many
// full repaints of the drawing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "ratio.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "scene.h"

namespace {

constexpr int kShapes = 20000;

struct Shape {
  std::uint8_t kind;
  int x, y, w, h;
  std::uint8_t fill;
  vgr::TColor ink, paper;
};

QColor Qt(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchSketchSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 1);
});

struct Data {
  std::vector<Shape> shapes;
  dv_sketch::CPicture* picture = nullptr;
  QImage image;
  Data() {
    view::Init_();
    dv_sketch::Init_();
    picture = static_cast<dv_sketch::CPicture*>(dv_sketch::InitDataView());
    const vdata::TLogCoord d = picture->Dimension();
    picture->NewRect({0, 0, d.x, d.y});
    image = QImage(d.x, d.y, QImage::Format_RGB32);
    std::mt19937 rng(2026);
    const std::uint8_t kinds[] = {draw_obj::kLine, draw_obj::kRectangle, draw_obj::kEllipse};
    for (int i = 0; i < kShapes; ++i) {
      Shape s;
      s.kind = kinds[i % 3];
      s.w = 10 + static_cast<int>(rng() % 120);
      s.h = 10 + static_cast<int>(rng() % 120);
      s.x = static_cast<int>(rng() % static_cast<unsigned>(d.x - s.w - 1));
      s.y = static_cast<int>(rng() % static_cast<unsigned>(d.y - s.h - 1));
      s.fill = s.kind != draw_obj::kLine && rng() % 2 == 0;
      s.ink = sk_cnst::DefaultPalette[rng() % 16].Color;
      s.paper = sk_cnst::DefaultPalette[rng() % 256].Color;
      shapes.push_back(s);
      draw_obj::CDrawingObject* o = draw_obj::CreateObject(s.kind);
      o->FillOn = s.fill;
      o->OutlineOn = 1;
      o->Attributes.InkColor = s.ink;
      o->Attributes.PaperColor = s.paper;
      const auto b = [](int v) { return static_cast<std::uint32_t>(draw_pro::kBias + static_cast<std::uint32_t>(v)); };
      o->SetFromPoints(b(s.x), b(s.y), b(s.x + s.w), b(s.y + s.h));
      o->UpdateRelative(static_cast<std::uint32_t>(d.x), static_cast<std::uint32_t>(d.y));
      picture->AppendObject(o);
    }
  }
};

Data& D() {
  static Data d;
  return d;
}

void OursPaint() {
  Data& d = D();
  vgr::InitDeviceGC(&d.image);
  d.picture->PaintView();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
}

// The same shapes as the objects paint them: a line end to end, a box of
// the object's size with its outline inside, an ellipse of its radii.
void TheirsPaint() {
  Data& d = D();
  QPainter p(&d.image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(d.image.rect(), Qt::white);
  for (const Shape& s : d.shapes) {
    p.setPen(Qt(s.ink));
    p.setBrush(s.fill ? QBrush(Qt(s.paper)) : QBrush(Qt::NoBrush));
    if (s.kind == draw_obj::kLine) p.drawLine(s.x, s.y, s.x + s.w, s.y + s.h);
    else if (s.kind == draw_obj::kRectangle) p.drawRect(s.x, s.y, s.w, s.h);
    else p.drawEllipse(QPoint(s.x + s.w / 2, s.y + s.h / 2), s.w / 2, s.h / 2);
  }
}

const std::vector<std::uint8_t>& Image() {
  static const std::vector<std::uint8_t> bytes = [] {
    vstream::CMemoryStream s;
    D().picture->SaveDoc(&s);
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }();
  return bytes;
}

// The folder of the saved files, removed at the end of the run.
struct TFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qk_bench_dv_sketch_" + std::to_string(::getpid()));
  TFolder() { std::filesystem::create_directories(path); }
  ~TFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::filesystem::path& Folder() {
  static const TFolder folder;
  return folder.path;
}

void OursSave() {
  std::string name = (Folder() / "ours.SKW").string();
  name.resize(vdata::kFileNameHigh + 1, '\0');
  char err[128] = {};
  qkbench::Keep(D().picture->Save(vdata::kFileNameHigh, name.data(), 127, err));
}

void TheirsSave() {
  const std::vector<std::uint8_t>& bytes = Image();
  std::FILE* f = std::fopen((Folder() / "theirs.SKW").c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  ::fsync(::fileno(f));
  std::fclose(f);
}

void OursWriter() {
  vstream::CMemoryStream s;
  D().picture->SaveDoc(&s);
  qkbench::Keep(s.Size());
}

void TheirsWriter() {
  const std::vector<std::uint8_t>& bytes = Image();
  vstream::CMemoryStream s;
  s.WrBin(static_cast<std::uint32_t>(bytes.size()), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  qkbench::Keep(s.Size());
}

std::vector<std::uint8_t> SavedVdr() {
  vstream::CMemoryStream s;
  D().picture->SaveFormat = dv_sketch::sfDrawInstrument;
  D().picture->SaveDoc(&s);
  return {s.Data(), s.Data() + s.Size()};
}

void OursVdr() { qkbench::Keep(SavedVdr().size()); }

void TheirsVdr() {
  static const std::vector<std::uint8_t> bytes = SavedVdr();
  vstream::CMemoryStream s;
  s.WrBin(static_cast<std::uint32_t>(bytes.size()), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  qkbench::Keep(std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size()).size());
}

// The drawing of 20,000 objects in a window of its own, editable, with one
// box on top that the drag moves.
struct TDragScene {
  static constexpr int kSteps = 20;
  static constexpr std::int32_t kStepX = 4;
  view::CBackground bg;
  dv_sketch::CPicture* picture = nullptr;
  vwin::CWindow* window = nullptr;
  draw_obj::CDrawingObject* box = nullptr;
  TDragScene() {
    Data& d = D();
    picture = static_cast<dv_sketch::CPicture*>(dv_sketch::InitDataView());
    picture->CopyData(d.picture);
    picture->SetEditable(true);
    box = draw_obj::CreateObject(draw_obj::kRectangle);
    const auto b = [](int v) { return static_cast<std::uint32_t>(draw_pro::kBias + static_cast<std::uint32_t>(v)); };
    box->SetFromPoints(b(100), b(100), b(160), b(150));
    box->UpdateRelative(static_cast<std::uint32_t>(picture->LogDim.x), static_cast<std::uint32_t>(picture->LogDim.y));
    picture->AppendObject(box);
    window = vdata::GetDataWindow(picture, {0, 0, 820, 620});
    bg.RegisterFirst(window);
    window->Show();
    picture->Selected = box;
    vtest::WindowImage(window);
  }
  // A point of the drawing view in the window's coordinates.
  void At(std::int32_t& x, std::int32_t& y) {
    picture->ConvertToAbs(x, y);
    x -= window->Rect.x;
    y -= window->Rect.y;
  }
};

TDragScene& Scene() {
  static TDragScene* s = new TDragScene;  // lives as long as the run
  return *s;
}

// One drag: kSteps moves to the right and back, then the release where it
// began, so that the box ends where it started.
void OursDragSteps() {
  TDragScene& s = Scene();
  std::int32_t x = 101, y = 120;
  s.At(x, y);
  std::vector<std::function<void()>> steps;
  for (int i = 1; i <= TDragScene::kSteps; ++i) {
    const int k = i <= TDragScene::kSteps / 2 ? i : TDragScene::kSteps - i;
    const std::int32_t mx = x + 10 + k * TDragScene::kStepX;
    steps.push_back([&s, mx, y] { vtest::MouseMove(s.window, mx, y, vcore::mbLeft); });
  }
  steps.push_back([&s, x, y] { vtest::MouseMove(s.window, x + 10, y, vcore::mbLeft); });
  steps.push_back([&s, x, y] { vtest::MouseRelease(s.window, x + 10, y); });
  const std::uint32_t before = s.box->X;
  vtest::RunWithSteps([&] { vtest::MousePress(s.window, x, y); }, std::move(steps));
  if (s.box->X != before + 10) {
    std::fprintf(stderr, "bench_dv_sketch: the drag did not move the box\n");
    std::abort();
  }
  // Back where it began for the next round.
  s.box->Move(static_cast<std::uint32_t>(-10), 0);
  s.box->UpdateRelative(static_cast<std::uint32_t>(s.picture->LogDim.x),
                        static_cast<std::uint32_t>(s.picture->LogDim.y));
}

void TheirsFullRepaints() {
  TDragScene& s = Scene();
  for (int i = 0; i < TDragScene::kSteps; ++i) s.picture->RepaintRect({0, 0, s.picture->Rect.w, s.picture->Rect.h});
}

void BM_SketchPaint(benchmark::State& state) {
  for (auto _ : state) OursPaint();
}
BENCHMARK(BM_SketchPaint)->Unit(benchmark::kMillisecond);

void BM_NativeSave(benchmark::State& state) {
  for (auto _ : state) OursSave();
}
BENCHMARK(BM_NativeSave)->Unit(benchmark::kMillisecond);

void BM_NativeWriter(benchmark::State& state) {
  for (auto _ : state) OursWriter();
}
BENCHMARK(BM_NativeWriter)->Unit(benchmark::kMillisecond);

QK_RATIO("sketch_paint_vs_qpainter", OursPaint, TheirsPaint);
QK_RATIO("native_save_vs_buffered_write", OursSave, TheirsSave);
QK_RATIO("native_writer_vs_memory_copy", OursWriter, TheirsWriter);
QK_RATIO("vdr_save_vs_buffered_write", OursVdr, TheirsVdr);
QK_RATIO("sketch_drag_step_vs_full_repaint", OursDragSteps, TheirsFullRepaints);

}  // namespace
