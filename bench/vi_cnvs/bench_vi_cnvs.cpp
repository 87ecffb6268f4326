// The draw objects against plain QPainter drawing: a three-stop gradient
// painted line by line into a 1000 x 1000 image, against QPainter filling
// the same 1000 lines with the same colours; a gradient fill of a 500 x 300
// ellipse painted through a mask of the shape, against QPainter filling the
// same ellipse with a linear gradient clipped to it; a full paint of a
// drawing of 2,000 objects of mixed kinds (half filled, a tenth with
// gradients), against QPainter drawing the same shapes with the same pens
// and brushes; and 10,000 hit tests over that drawing, against a loop over
// the same shapes' QPainterPath::contains. The drawing stream: a drawing of
// 10,000 objects of mixed kinds (the kept drawing of every kind, repeated)
// written and read by the drawing view, field by field with a status
// check after each write and every object built while reading, against a
// plain buffered write and read of the same bytes record by record.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstring>
#include <vector>

#include "headless_framework.h"
#include "ratio.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/complex_fill.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/ellipse.h"
#include "vi_cnvso/line.h"
#include "vi_cnvso/polyline.h"
#include "views/vgr.h"
#include "views/vstream.h"

namespace cnvs_bench {

constexpr int kSide = 1000;
constexpr int kEllipseW = 500, kEllipseH = 300;

struct TScene {
  vi_cnvso::CObjectCommon Lines;    // three stops, line by line
  vi_cnvso::CObjectCommon Ellipse;  // two stops, through the mask
  QImage OursImage{kSide, kSide, QImage::Format_RGB32};
  QImage TheirsImage{kSide, kSide, QImage::Format_RGB32};
  QImage OursEllipse{kEllipseW, kEllipseH, QImage::Format_RGB32};
  QImage TheirsEllipse{kEllipseW, kEllipseH, QImage::Format_RGB32};
  std::vector<QColor> Colours;  // the lines' colours, as painted once
  vgr::TGContext Gc;

  static void Stops(vi_cnvso::CObjectCommon& r, std::initializer_list<vgr::TColor> colours) {
    r.SetPaperType(vi_cnvso::kPaperGradient);
    for (vgr::TColor c : colours) {
      r.Gradient->AddColor();
      r.Gradient->SetColor(c);
    }
  }
  TScene() {
    Stops(Lines, {0x0000FF, 0x00FF00, 0xFF0000});
    Stops(Ellipse, {0x0000FF, 0xFF0000});
    OursLines();
    for (int x = 0; x < kSide; ++x) Colours.push_back(QColor(OursImage.pixel(x, 0)));
  }
  void OursLines() {
    vgr::SetGContext(&Gc);
    vgr::InitDeviceGC(&OursImage);
    Lines.PaintFill({0, 0, kSide, kSide}, false);
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    benchmark::DoNotOptimize(OursImage.constBits());
  }
  void TheirsLines() {
    QPainter q(&TheirsImage);
    for (int x = 0; x < kSide; ++x) q.fillRect(x, 0, 1, kSide, Colours[std::size_t(x)]);
    q.end();
    benchmark::DoNotOptimize(TheirsImage.constBits());
  }
  void OursMasked() {
    vgr::SetGContext(&Gc);
    vgr::InitDeviceGC(&OursEllipse);
    const vcore::TRect r{0, 0, kEllipseW, kEllipseH};
    vi_cnvso::PaintComplexFill(&Ellipse, r, r, vi_cnvso::kFillThroughMask,
                               [] { vgr::EllipseFill(kEllipseW / 2, kEllipseH / 2, kEllipseW / 2, kEllipseH / 2, false); });
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    benchmark::DoNotOptimize(OursEllipse.constBits());
  }
  void TheirsClipped() {
    QPainter q(&TheirsEllipse);
    QPainterPath shape;
    shape.addEllipse(0, 0, kEllipseW, kEllipseH);
    q.setClipPath(shape);
    QLinearGradient g(0, 0, kEllipseW, 0);
    g.setColorAt(0, QColor(255, 0, 0));
    g.setColorAt(1, QColor(0, 0, 255));
    q.fillRect(0, 0, kEllipseW, kEllipseH, g);
    q.end();
    benchmark::DoNotOptimize(TheirsEllipse.constBits());
  }
};

// QPainter drawing the shapes with their pens and brushes.
void DrawPaths(QImage& image, const std::vector<QPainterPath>& paths, const std::vector<QPen>& pens,
               const std::vector<QBrush>& brushes) {
  QPainter q(&image);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    q.setPen(pens[i]);
    q.setBrush(brushes[i]);
    q.drawPath(paths[i]);
  }
  q.end();
  benchmark::DoNotOptimize(image.constBits());
}

// The drawing of mixed kinds and the same shapes for QPainter.
constexpr int kObjects = 2000;
constexpr int kHits = 10000;
constexpr int kDrawingSide = 1000;

struct TDrawing {
  std::vector<vi_cnvso::CDrawObject*> Objects;
  std::vector<QPainterPath> Paths;  // each object's shape, for QPainter
  std::vector<QPen> Pens;
  std::vector<QBrush> Brushes;      // Qt::NoBrush for an outline
  std::vector<QPoint> Points;       // where the hit tests look
  QImage OursImage{kDrawingSide, kDrawingSide, QImage::Format_RGB32};
  QImage TheirsImage{kDrawingSide, kDrawingSide, QImage::Format_RGB32};
  vgr::TGContext Gc;

  TDrawing() {
    std::uint32_t seed = 12345;
    const auto next = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return int((seed >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < kObjects; ++i) {
      const int x = next(kDrawingSide - 60), y = next(kDrawingSide - 60), w = 10 + next(50), h = 10 + next(50);
      const bool filled = i % 2 == 0, gradient = i % 10 == 0;
      const vgr::TColor ink = vgr::TColor(next(0xFFFFFF)), paper = vgr::TColor(next(0xFFFFFF));
      vi_cnvso::CDrawObject* o = nullptr;
      QPainterPath path;
      switch (i % 4) {
        case 0: {
          auto* b = static_cast<vi_cnvso::CDrawBox*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox));
          b->Rect[0].Value = x, b->Rect[1].Value = y, b->Rect[2].Value = w, b->Rect[3].Value = h;
          path.addRect(x, y, w, h);
          o = b;
          break;
        }
        case 1: {
          auto* e = static_cast<vi_cnvso::CDrawEllipse*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectEllipse));
          e->Params[0].Value = x + w / 2, e->Params[1].Value = y + h / 2, e->Params[2].Value = w / 2,
          e->Params[3].Value = h / 2;
          path.addEllipse(QPointF(x + w / 2, y + h / 2), w / 2, h / 2);
          o = e;
          break;
        }
        case 2: {
          auto* p = static_cast<vi_cnvso::CDrawPolygon*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectPolygon));
          p->SetPointCount(3);
          const int xs[3] = {x, x + w, x + w / 2}, ys[3] = {y + h, y + h, y};
          QPolygon poly;
          for (int k = 0; k < 3; ++k) {
            p->Vertices[k].XY[0].Value = xs[k];
            p->Vertices[k].XY[1].Value = ys[k];
            poly << QPoint(xs[k], ys[k]);
          }
          path.addPolygon(poly);
          path.closeSubpath();
          o = p;
          break;
        }
        default: {
          auto* l = static_cast<vi_cnvso::CDrawLine*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectLine));
          l->Points[0].Value = x, l->Points[1].Value = y, l->Points[2].Value = x + w, l->Points[3].Value = y + h;
          path.moveTo(x, y);
          path.lineTo(x + w, y + h);
          o = l;
          break;
        }
      }
      vi_cnvso::CObjectCommon* a = o->Attributes;
      a->EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
      a->SetColor(vi_cnvso::kKindInk, ink);
      a->SetColor(vi_cnvso::kKindSolidPaper, paper);
      a->SetPaperType(vi_cnvso::kPaperSolid);
      const bool fills = filled && i % 4 != 3;
      if (fills) o->Look = vi_cnvso::kLookBorder;
      QBrush brush(Qt::NoBrush);
      if (fills) brush = QBrush(QColor(vgr::GetRed(paper), vgr::GetGreen(paper), vgr::GetBlue(paper)));
      if (fills && gradient) {
        TScene::Stops(*a, {0x0000FF, 0xFF0000});
        QLinearGradient g(x, 0, x + w, 0);
        g.setColorAt(0, QColor(255, 0, 0));
        g.setColorAt(1, QColor(0, 0, 255));
        brush = QBrush(g);
      }
      o->CalcScreenCoords();
      Objects.push_back(o);
      Paths.push_back(path);
      Pens.push_back(QPen(QColor(vgr::GetRed(ink), vgr::GetGreen(ink), vgr::GetBlue(ink)), 1));
      Brushes.push_back(brush);
    }
    for (int i = 0; i < kHits; ++i) Points.emplace_back(next(kDrawingSide), next(kDrawingSide));
  }
  ~TDrawing() = delete;  // kept for the life of the process, as the scene
  void OursPaint() {
    vgr::SetGContext(&Gc);
    vgr::InitDeviceGC(&OursImage);
    for (vi_cnvso::CDrawObject* o : Objects) {
      o->Attributes->ApplyDesignColors();
      o->Paint(vi_cnvso::kPaintShown);
    }
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    benchmark::DoNotOptimize(OursImage.constBits());
  }
  void TheirsPaint() { DrawPaths(TheirsImage, Paths, Pens, Brushes); }
  int OursHits() {
    int hits = 0;
    for (const QPoint& p : Points)
      for (vi_cnvso::CDrawObject* o : Objects)
        if (o->HitTest(p.x(), p.y())) {
          ++hits;
          break;
        }
    benchmark::DoNotOptimize(hits);
    return hits;
  }
  int TheirsHits() {
    int hits = 0;
    for (const QPoint& p : Points)
      for (const QPainterPath& path : Paths)
        if (path.contains(p)) {
          ++hits;
          break;
        }
    benchmark::DoNotOptimize(hits);
    return hits;
  }
};

TDrawing& Drawing();

// Made once and kept for the life of the process: the framework's state
// it rests on ends before static objects would.
TScene& Scene() {
  static TScene* s = [] {
    vi_basic_bench::StartHeadlessFramework();
    return new TScene;
  }();
  return *s;
}

TDrawing& Drawing() {
  static TDrawing* d = [] {
    Scene();
    return new TDrawing;
  }();
  return *d;
}

void BM_GradientLines(benchmark::State& state) {
  for (auto _ : state) Scene().OursLines();
}
BENCHMARK(BM_GradientLines);

void BM_QPainterLines(benchmark::State& state) {
  for (auto _ : state) Scene().TheirsLines();
}
BENCHMARK(BM_QPainterLines);

void BM_MaskedFill(benchmark::State& state) {
  for (auto _ : state) Scene().OursMasked();
}
BENCHMARK(BM_MaskedFill);

void BM_QPainterClip(benchmark::State& state) {
  for (auto _ : state) Scene().TheirsClipped();
}
BENCHMARK(BM_QPainterClip);

void BM_DrawingPaint(benchmark::State& state) {
  for (auto _ : state) Drawing().OursPaint();
}
BENCHMARK(BM_DrawingPaint);

void BM_QPainterDrawing(benchmark::State& state) {
  for (auto _ : state) Drawing().TheirsPaint();
}
BENCHMARK(BM_QPainterDrawing);

void BM_HitTests(benchmark::State& state) {
  for (auto _ : state) Drawing().OursHits();
}
BENCHMARK(BM_HitTests);

void BM_QPainterPathHits(benchmark::State& state) {
  for (auto _ : state) Drawing().TheirsHits();
}
BENCHMARK(BM_QPainterPathHits);

// --- The draw instrument's activation ----------------------------------------------------

constexpr int kMoving = 50;
constexpr int kCorner = 100;  // the moving boxes lie in this square at the top left

// A box that moves one unit right at each evaluation (and back after ten).
struct TMovingBox : vi_cnvso::CDrawBox {
  int Step = 0;
  bool Evaluate(bool) override {
    Rect[0].Value += (Step++ / 10) % 2 == 0 ? 1 : -1;
    InvalidateBounds();
    CalcScreenCoords();
    return true;
  }
};

struct TActivation {
  vi_cnvs::CDraw Draw;
  QImage Window{kDrawingSide, kDrawingSide, QImage::Format_RGB32};
  std::vector<QPainterPath> Paths;  // the whole drawing for QPainter
  std::vector<QPen> Pens;
  std::vector<QBrush> Brushes;

  TActivation() {
    TDrawing& d = Drawing();
    Draw.Zoomable = 0;
    Draw.NewRect({0, 0, kDrawingSide, kDrawingSide});
    for (vi_cnvso::CDrawObject* o : d.Objects) {
      o->SetOwner(&Draw);
      Draw.Objects.Append(o);
    }
    Paths = d.Paths;
    Pens = d.Pens;
    Brushes = d.Brushes;
    for (int i = 0; i < kMoving; ++i) {
      auto* b = new TMovingBox;
      b->Init();
      b->Flags |= vi_cnvso::kObjectShown;
      b->SetOwner(&Draw);
      const int x = (i % 10) * (kCorner / 10), y = (i / 10) * (kCorner / 5);
      b->Rect[0].Value = x, b->Rect[1].Value = y, b->Rect[2].Value = 8, b->Rect[3].Value = 12;
      b->EnsureAttributes();
      b->Attributes->EnsureAttributes(vi_cnvso::kStyleShape, false);
      b->Attributes->SetColor(vi_cnvso::kKindSolidPaper, 0x00FF00);
      b->Look = vi_cnvso::kLookBorder;
      b->CalcScreenCoords();
      Draw.Objects.Append(b);
      QPainterPath path;
      path.addRect(x, y, 8, 12);
      Paths.push_back(path);
      Pens.push_back(QPen(Qt::black, 1));
      Brushes.push_back(QBrush(Qt::green));
    }
    Paint();  // the buffer made and painted whole
  }
  ~TActivation() = delete;  // kept for the life of the process, as the scene
  void Paint() {
    vgr::InitDeviceGC(&Window);
    Draw.PaintView();
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    benchmark::DoNotOptimize(Window.constBits());
  }
  void OursStep() {
    Draw.Action(0);
    Paint();
  }
  void OursCopy() { Paint(); }
  void TheirsFull() {
    Window.fill(Qt::white);
    DrawPaths(Window, Paths, Pens, Brushes);
  }
};

TActivation& Activation() {
  static TActivation* a = [] {
    Drawing();
    return new TActivation;
  }();
  return *a;
}

void BM_ActivationStep(benchmark::State& state) {
  for (auto _ : state) Activation().OursStep();
}
BENCHMARK(BM_ActivationStep);

void BM_BufferCopy(benchmark::State& state) {
  for (auto _ : state) Activation().OursCopy();
}
BENCHMARK(BM_BufferCopy);

void BM_QPainterFullRedraw(benchmark::State& state) {
  for (auto _ : state) Activation().TheirsFull();
}
BENCHMARK(BM_QPainterFullRedraw);

// --- The drawing stream -----------------------------------------------------------------

constexpr std::size_t kStreamObjects = 10000;
constexpr std::uint32_t kViewRecordSize = 13;

struct TStreamDrawing {
  vi_cnvso::CDrawingView View;
  std::vector<std::uint8_t> Bytes;            // the drawing as the view writes it
  std::vector<std::uint32_t> RecordEnds;      // where each record of it ends
  std::vector<std::uint8_t> Buffered;         // the plain write's target
  std::vector<std::vector<std::uint8_t>> Read;  // the plain read's records

  TStreamDrawing() {
    std::vector<std::uint8_t> file;
    if (std::FILE* f = std::fopen(QK_CNVS_DATA_DIR "/drawings/every_kind.vd", "rb")) {
      std::uint8_t chunk[4096];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) file.insert(file.end(), chunk, chunk + n);
      std::fclose(f);
    }
    // The kept drawing's objects, repeated up to the count.
    const std::size_t first = vi_cnvso::kFileHeaderSize + kViewRecordSize;
    const std::vector<std::uint8_t> records(file.begin() + std::ptrdiff_t(first), file.end() - 4);
    vi_cnvso::CDrawingView kept;
    vstream::CMemoryStream probe;
    probe.Init(file.data() + vi_cnvso::kFileHeaderSize, std::uint32_t(file.size() - vi_cnvso::kFileHeaderSize));
    kept.ReadDrawing(&probe, vi_cnvso::kVersionCurrent);
    const std::size_t perCopy = kept.Objects.count ? kept.Objects.count : 1;
    kept.Clear();
    std::vector<std::uint8_t> drawing(file.begin() + vi_cnvso::kFileHeaderSize,
                                      file.begin() + std::ptrdiff_t(first));
    for (std::size_t n = 0; n < kStreamObjects; n += perCopy) drawing.insert(drawing.end(), records.begin(), records.end());
    const std::uint8_t end[4] = {0xF0, 0x00, 0xAA, 0xFE};
    drawing.insert(drawing.end(), end, end + 4);
    vstream::CMemoryStream s;
    s.Init(drawing.data(), std::uint32_t(drawing.size()));
    View.ReadDrawing(&s, vi_cnvso::kVersionCurrent);
    Bytes = OursWrite();
    // The record boundaries of what the view writes, for the plain side.
    vstream::CMemoryStream head;
    head.WrInt32(View.Width);
    head.WrInt32(View.Height);
    head.WrCard32(View.Paper);
    head.WrCard8(View.Transparent);
    RecordEnds.push_back(head.Size());
    std::uint32_t at = head.Size();
    for (vlist::CBListElem* e = View.Objects.first; e; e = e->next) {
      vstream::CMemoryStream one;
      static_cast<vi_cnvso::CDrawObject*>(e)->WriteStream(one);
      at += one.Size();
      RecordEnds.push_back(at);
    }
    RecordEnds.push_back(std::uint32_t(Bytes.size()));
  }
  std::vector<std::uint8_t> OursWrite() {
    vstream::CMemoryStream s;
    View.WriteDrawing(s);
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  void OursRead() {
    vi_cnvso::CDrawingView v;
    vstream::CMemoryStream s;
    s.Init(Bytes.data(), std::uint32_t(Bytes.size()));
    v.ReadDrawing(&s, vi_cnvso::kVersionCurrent);
    benchmark::DoNotOptimize(v.Objects.count);
    v.Clear();
  }
  void TheirsWrite() {
    Buffered.clear();
    std::uint32_t from = 0;
    for (std::uint32_t end : RecordEnds) {
      Buffered.insert(Buffered.end(), Bytes.begin() + from, Bytes.begin() + end);
      from = end;
    }
    benchmark::DoNotOptimize(Buffered.data());
  }
  void TheirsRead() {
    Read.clear();
    std::uint32_t from = 0;
    for (std::uint32_t end : RecordEnds) {
      Read.emplace_back(Bytes.begin() + from, Bytes.begin() + end);
      from = end;
    }
    benchmark::DoNotOptimize(Read.data());
  }
};

TStreamDrawing& StreamDrawing() {
  static TStreamDrawing* d = [] {
    Scene();
    return new TStreamDrawing;
  }();
  return *d;
}

void BM_DrawingWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(StreamDrawing().OursWrite());
}
BENCHMARK(BM_DrawingWrite);

void BM_BufferedWrite(benchmark::State& state) {
  for (auto _ : state) StreamDrawing().TheirsWrite();
}
BENCHMARK(BM_BufferedWrite);

void BM_DrawingRead(benchmark::State& state) {
  for (auto _ : state) StreamDrawing().OursRead();
}
BENCHMARK(BM_DrawingRead);

void BM_BufferedRead(benchmark::State& state) {
  for (auto _ : state) StreamDrawing().TheirsRead();
}
BENCHMARK(BM_BufferedRead);

QK_RATIO("drawing_write_vs_buffered_write", [] { StreamDrawing().OursWrite(); }, [] { StreamDrawing().TheirsWrite(); });
QK_RATIO("drawing_read_vs_buffered_read", [] { StreamDrawing().OursRead(); }, [] { StreamDrawing().TheirsRead(); });
QK_RATIO("drawing_paint_vs_qpainter", [] { Drawing().OursPaint(); }, [] { Drawing().TheirsPaint(); });
QK_RATIO("hit_test_vs_qpainterpath", [] { Drawing().OursHits(); }, [] { Drawing().TheirsHits(); });
QK_RATIO("gradient_paint_vs_qpainter_lines", [] { Scene().OursLines(); }, [] { Scene().TheirsLines(); });
QK_RATIO("activation_step_vs_qpainter_full", [] { Activation().OursStep(); }, [] { Activation().TheirsFull(); });
QK_RATIO("buffer_copy_vs_qpainter_full", [] { Activation().OursCopy(); }, [] { Activation().TheirsFull(); });
QK_RATIO("masked_fill_vs_qpainter_clip", [] { Scene().OursMasked(); }, [] { Scene().TheirsClipped(); });

}  // namespace cnvs_bench
