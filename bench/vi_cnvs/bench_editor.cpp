// The drawing editor against plain code on the same data: a drawing of
// 2,000 boxes and ellipses with the grid shown painted by the editor view at
// zoom 1 against QPainter drawing the same shapes and grid dots on the same
// image without antialiasing; and one step of a move drag of a box over
// that drawing in a window (the exclusive-or outline taken away and drawn
// again at the new place), driven by mouse input through the window,
// against a full repaint of the drawing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "headless_framework.h"
#include "ratio.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/ellipse.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscroll.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

// Builds one random but repeatable drawing twice, as objects of the editor and as a list of plain
// Qt shapes, and times painting and dragging on it. The scene object holds the window, the
// scroller and the editor inside it, along with one image for each side. Painting goes straight to
// an image without the window, whereas the drag sends mouse events through the window. The scene
// is shared by everything here, so a drag has to put its box back before it returns.
constexpr int kEditorObjects = 2000;
constexpr int kEditorSide = 1000;
constexpr int kDragSteps = 50;

QColor EditorQt(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

// The window shows the scroller, and the scroller has the editor as its content. Dragged points to
// an object that is also in the editor's list.
struct TEditorScene {
  view::CBackground Background;
  vwin::CWindow Window;
  view::CScroller* Scroller = nullptr;
  vi_cnvsi::CDrawingEditor* Editor = nullptr;
  vi_cnvso::CDrawBox* Dragged = nullptr;
  // The same shapes for QPainter.
  struct TShape {
    bool Ellipse;
    QRect Rect;
    QPen Pen;
    QBrush Brush;
  };
  std::vector<TShape> Shapes;
  QImage OursImage{kEditorSide, kEditorSide, QImage::Format_RGB32};
  QImage TheirsImage{kEditorSide, kEditorSide, QImage::Format_RGB32};

  TEditorScene() {
    // The framework has to be running before the window is set up and objects are created.
    vi_basic_bench::StartHeadlessFramework();
    Window.Init(vcore::TRect{0, 0, 640, 520}, vwin::wsTitle | vwin::wsFrame, "Editor");
    std::int32_t cw = 0, ch = 0;
    // The scroller fills the client area, so its size has to be asked from the window once title
    // and frame are chosen.
    Window.GetClientSize(cw, ch);
    Scroller = new view::CScroller;
    Scroller->Init(vcore::TRect{0, 0, cw, ch}, kEditorSide, kEditorSide, 16, 16);
    Window.Register(Scroller);
    Background.Register(&Window);
    Editor = new vi_cnvsi::CDrawingEditor;
    Editor->Init(vcore::TRect{0, 0, kEditorSide, kEditorSide});
    Editor->Width = Editor->Height = kEditorSide;
    Editor->Scroller = Scroller;
    Editor->ViewOptions |= vi_cnvsi::kOptGrid;
    Scroller->SetContent(Editor);
    std::uint32_t seed = 4321;
    const auto next = [&seed](int n) {
      // A linear congruential generator with a fixed seed, so every run gets the same drawing;
      // unsigned overflow wraps by design. The shift drops the low bits, which vary least in such
      // a generator. The first call turns 4321 into 875687430, which shifted is 3420654, and
      // modulo 940 gives x = 934.
      seed = seed * 1103515245u + 12345u;
      return int((seed >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < kEditorObjects; ++i) {
      // Positions end at 939 and sizes at 59, so no shape reaches beyond 998 and all fit the 1000
      // point side.
      const int x = next(kEditorSide - 60), y = next(kEditorSide - 60), w = 10 + next(50), h = 10 + next(50);
      const vgr::TColor ink = vgr::TColor(next(0xFFFFFF)), paper = vgr::TColor(next(0xFFFFFF));
      // Odd indices are ellipses and every third shape is unfilled: 0 is an empty box, 1 a filled
      // ellipse, 3 an empty ellipse.
      const bool ellipse = i % 2 == 1, filled = i % 3 != 0;
      vi_cnvso::CDrawObject* o = nullptr;
      if (ellipse) {
        // An ellipse is given by its centre and half axes, and integer halves lose a point: w = 25
        // gives a half axis of 12.
        auto* e = static_cast<vi_cnvso::CDrawEllipse*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectEllipse));
        e->Params[0].Value = x + w / 2, e->Params[1].Value = y + h / 2, e->Params[2].Value = w / 2,
        e->Params[3].Value = h / 2;
        o = e;
      } else {
        auto* b = static_cast<vi_cnvso::CDrawBox*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox));
        b->Rect[0].Value = x, b->Rect[1].Value = y, b->Rect[2].Value = w, b->Rect[3].Value = h;
        o = b;
      }
      vi_cnvso::CObjectCommon* a = o->Attributes;
      // Asks for every kind of attribute but the bitmap, before the colours and the paper type are
      // set on them.
      a->EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
      a->SetColor(vi_cnvso::kKindInk, ink);
      a->SetColor(vi_cnvso::kKindSolidPaper, paper);
      a->SetPaperType(vi_cnvso::kPaperSolid);
      // The filled shapes get this look and a brush in Shapes; the others keep the look they were
      // created with and get no brush.
      if (filled) o->Look = vi_cnvso::kLookBorder;
      // The values were written directly into the object, so its screen coordinates must be worked
      // out again before it is painted.
      o->CalcScreenCoords();
      Editor->Objects.Append(o);
      vcore::TRect r;
      o->GetBounds(r);
      // QPainter's outline with a pen of 1 covers one point more than the rectangle's size, so a
      // box of w = 25 is passed as 24. The ellipse uses twice its halved axes, 24 for w = 25, to
      // match the rounding above.
      Shapes.push_back({ellipse, ellipse ? QRect(x + w / 2 - w / 2, y + h / 2 - h / 2, 2 * (w / 2), 2 * (h / 2))
                                         : QRect(x, y, w - 1, h - 1),
                        QPen(EditorQt(ink), 1), filled ? QBrush(EditorQt(paper)) : QBrush(Qt::NoBrush)});
    }
    // The box that is dragged, on top.
    Dragged = static_cast<vi_cnvso::CDrawBox*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox));
    Dragged->Rect[0].Value = 100, Dragged->Rect[1].Value = 100, Dragged->Rect[2].Value = 60,
    Dragged->Rect[3].Value = 50;
    Dragged->Look = vi_cnvso::kLookBorder;
    Dragged->CalcScreenCoords();
    // Appended last, so it lies over the others where the press lands; it has no entry in Shapes.
    Editor->Objects.Append(Dragged);
    Window.Show();
    // Paints the window once during setup, before the first drag.
    vtest::WindowImage(&Window);
  }
  ~TEditorScene() {
    // The editor is finished and deleted while its scroller and window still exist; the scroller
    // goes only after the window is done.
    Editor->Done();
    delete Editor;
    Window.Done();
    delete Scroller;
  }

  void OursPaint() {
    // Directs the framework's drawing into the image until DoneDeviceGC, so the whole drawing is
    // painted and not just the part the scroller shows.
    vgr::InitDeviceGC(&OursImage);
    Editor->PaintView();
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    benchmark::DoNotOptimize(OursImage.constBits());
  }
  void TheirsPaint() {
    QPainter q(&TheirsImage);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(0, 0, kEditorSide, kEditorSide, Qt::white);
    for (const TShape& s : Shapes) {
      q.setPen(s.Pen);
      q.setBrush(s.Brush);
      if (s.Ellipse)
        q.drawEllipse(s.Rect);
      else
        q.drawRect(s.Rect);
    }
    q.setPen(QPen(EditorQt(Editor->GridColor), 1));
    // The grid comes last and lies over the shapes. Both spacings must be above zero or the loops
    // would not end. Points at 1000 fall outside the image and are clipped.
    for (int y = Editor->Grid.OffsetY; y <= kEditorSide; y += Editor->Grid.SpacingY)
      for (int x = Editor->Grid.OffsetX; x <= kEditorSide; x += Editor->Grid.SpacingX) q.drawPoint(x, y);
    // Ends the painting before the pixels are read.
    q.end();
    benchmark::DoNotOptimize(TheirsImage.constBits());
  }
  // A point of the editor in the window's coordinates.
  void At(std::int32_t& x, std::int32_t& y) {
    // Converts in place to absolute coordinates; taking off the window's corner makes them
    // relative to the window, as the mouse calls here expect.
    Editor->ConvertToAbs(x, y);
    x -= Window.Rect.x;
    y -= Window.Rect.y;
  }
  // One drag of kDragSteps moves, ending where it began.
  void OursDrag() {
    Editor->SetSelection(Dragged);
    // A point inside the dragged box, which spans 100 to 160 across and 100 to 150 down.
    std::int32_t x = 120, y = 120;
    At(x, y);
    std::vector<std::function<void()>> steps;
    for (int i = 1; i <= kDragSteps; ++i) {
      // Goes out and comes back: k rises from 1 to 25 and falls to 0, so the pointer reaches x +
      // 85 at step 25 and is at x + 10 again at step 50.
      const int k = i <= kDragSteps / 2 ? i : kDragSteps - i;
      const std::int32_t mx = x + 10 + 3 * k;
      // Captures by value, because the steps run after this loop's variables are gone.
      steps.push_back([this, mx, y] { vtest::MouseMove(&Window, mx, y, vcore::mbLeft); });
    }
    steps.push_back([this, x, y] { vtest::MouseMove(&Window, x + 10, y, vcore::mbLeft); });
    steps.push_back([this, x, y] { vtest::MouseRelease(&Window, x + 10, y); });
    vtest::RunWithSteps([&] { vtest::MousePress(&Window, x, y); }, std::move(steps));
    // The pointer is released 10 to the right of the press, so the box must have gone from 100 to
    // 110. Anything else means the drag was not carried out and its time would be meaningless, so
    // the run stops.
    if (Dragged->Rect[0].Value != 110) {
      std::fprintf(stderr, "bench_vi_cnvs: the drag did not move the box\n");
      std::abort();
    }
    // Puts the box back at 100, where the next drag expects it.
    Dragged->MoveBy(-10, 0);
    Dragged->CalcScreenCoords();
  }
  // One full repaint for each of the kDragSteps moves, so that the ratio compares a move with a
  // repaint.
  void TheirsRepaints() {
    for (int i = 0; i < kDragSteps; ++i) OursPaint();
  }
};

TEditorScene& EditorScene() {
  static TEditorScene* s = new TEditorScene;  // kept for the life of the run
  return *s;
}

void BM_EditorPaint(benchmark::State& state) {
  for (auto _ : state) EditorScene().OursPaint();
}
BENCHMARK(BM_EditorPaint)->Unit(benchmark::kMillisecond);

void BM_QPainterEditorPaint(benchmark::State& state) {
  for (auto _ : state) EditorScene().TheirsPaint();
}
BENCHMARK(BM_QPainterEditorPaint)->Unit(benchmark::kMillisecond);

}  // namespace

QK_RATIO("editor_paint_vs_qpainter", [] { EditorScene().OursPaint(); }, [] { EditorScene().TheirsPaint(); });
QK_RATIO("drawing_editor_drag_step_vs_full_repaint", [] { EditorScene().OursDrag(); },
         [] { EditorScene().TheirsRepaints(); });
