// Multi_switches and tab_switches against plain QPainter drawing. Two
// hundred multi_switches of four items (100 sliders and 100 menus) in cells
// of 100 x 80 points of an offscreen window: one step selects the next item
// of every switch (the selection, the outputs and the repaint of the face)
// and paints the window; the plain side draws the same 200 faces (frame,
// track and thumb or menu entries, the four texts) with QPainter on an image
// of the same size. A grid of 100 tab_switches of four tabs each selecting
// its next tab is measured against QPainter drawing the same tab rows.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

#include "headless_framework.h"
#include "painted_window.h"
#include "ratio.h"
#include "vi_msw/multi_switch.h"
#include "vi_tab/tab_switch.h"

namespace multi_switch_bench {

using vi_msw::CMultiSwitch;
using vi_tab::CTabSwitch;

constexpr int kSwitches = 200;
constexpr int kColumns = 20;
constexpr int kCellW = 100, kCellH = 80;
constexpr int kImageW = kColumns * kCellW, kImageH = (kSwitches / kColumns) * kCellH;
constexpr int kItems = 4;
constexpr int kTabs = 100;
constexpr int kTabColumns = 10;
constexpr int kTabW = 200, kTabH = 30;
constexpr int kTabImageW = kTabColumns * kTabW, kTabImageH = (kTabs / kTabColumns) * kTabH;

QColor Q(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

struct TPanel {
  vi_basic_test::TPaintedScene Scene{kImageW, kImageH};
  std::vector<CMultiSwitch*> Switches;
  QImage Theirs{kImageW, kImageH, QImage::Format_RGB32};
  int Step = 0;

  TPanel() {
    for (int i = 0; i < kSwitches; ++i) {
      auto* s = new CMultiSwitch;
      s->Mode = i % 2 == 0 ? vi_msw::mdSlider : vi_msw::mdMenu;
      vi_msw::AddSampleItems(*s);
      s->BuildSelf(view::TRect{(i % kColumns) * kCellW, (i / kColumns) * kCellH, kCellW - 10, 0});
      Scene.Window.Register(s);
      Switches.push_back(s);
    }
    Scene.Repainted();
  }
  ~TPanel() {
    for (CMultiSwitch* s : Switches) {
      Scene.Window.Forget(s);
      qk_vinst::DestroyInstrument(s);
    }
  }

  // Every switch selects its next item; the window shows them.
  void OursStep() {
    ++Step;
    for (CMultiSwitch* s : Switches) s->SelectIndex(qk::DWORD(Step % kItems) + 1);
    Scene.Window.Paint();
    vgr::ReleaseResources();
  }

  // The same faces with QPainter's own calls.
  void TheirsFull() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(0, 0, kImageW, kImageH, Qt::white);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    q.setFont(font);
    const int sel = Step % kItems;
    for (int i = 0; i < kSwitches; ++i) {
      const CMultiSwitch& s = *Switches[std::size_t(i)];
      const int x0 = (i % kColumns) * kCellW, y0 = (i / kColumns) * kCellH;
      const qk::DWORD* c = s.CurrentColors;
      q.fillRect(x0, y0, s.Rect.w, s.Rect.h, Q(c[vi_msw::ccBorderPaper]));
      q.setPen(Q(c[vi_msw::ccTopShadow]));
      q.drawRect(x0, y0, s.Rect.w - 1, s.Rect.h - 1);
      if (s.Mode == vi_msw::mdSlider) {
        const view::TRect& t = s.TrackRect;
        q.fillRect(x0 + t.x, y0 + t.y, t.w, t.h, Q(c[vi_msw::ccInk]));
        const view::TRect& th = s.ThumbRect;
        q.fillRect(x0 + th.x, y0 + 4 + sel * s.ItemHeight, th.w, th.h, Q(c[vi_msw::ccBorderPaper]));
        q.setPen(Q(c[vi_msw::ccBottomShadow]));
        q.drawRect(x0 + th.x, y0 + 4 + sel * s.ItemHeight, th.w - 1, th.h - 1);
      } else {
        q.fillRect(x0 + 2, y0 + 3 + sel * s.ItemHeight, s.Rect.w - 4, s.ItemHeight + 1, Q(c[vi_msw::ccSelectPaper]));
      }
      q.setPen(Q(c[vi_msw::ccInk]));
      for (int k = 0; k < kItems; ++k)
        q.drawText(x0 + 4, y0 + 4 + k * s.ItemHeight + 11, QString("item %1").arg(k + 1));
    }
  }
};

struct TTabGrid {
  vi_basic_test::TPaintedScene Scene{kTabImageW, kTabImageH};
  std::vector<CTabSwitch*> Switches;
  QImage Theirs{kTabImageW, kTabImageH, QImage::Format_RGB32};
  int Step = 0;

  TTabGrid() {
    for (int i = 0; i < kTabs; ++i) {
      auto* t = new CTabSwitch;
      t->Mode = vi_tab::tmTop;
      for (int k = 1; k <= kItems; ++k) t->AddTab(("tab " + std::to_string(k)).c_str());
      t->BuildControls(view::TRect{(i % kTabColumns) * kTabW, (i / kTabColumns) * kTabH, kTabW - 10, kTabH - 4});
      Scene.Window.Register(t);
      Switches.push_back(t);
    }
    Scene.Repainted();
  }
  ~TTabGrid() {
    for (CTabSwitch* t : Switches) {
      Scene.Window.Forget(t);
      qk_vinst::DestroyInstrument(t);
    }
  }

  // Every tab_switch selects its next tab; the window shows them.
  void OursStep() {
    ++Step;
    for (CTabSwitch* t : Switches) {
      t->TabControl->SelectTab(Step % kItems);
      t->SelectTab(t->ControlSelection());
    }
    Scene.Window.Paint();
    vgr::ReleaseResources();
  }

  void TheirsFull() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(0, 0, kTabImageW, kTabImageH, Qt::white);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    q.setFont(font);
    for (int i = 0; i < kTabs; ++i) {
      const CTabSwitch& t = *Switches[std::size_t(i)];
      const int x0 = (i % kTabColumns) * kTabW, y0 = (i / kTabColumns) * kTabH;
      q.fillRect(x0, y0, t.Rect.w, t.Rect.h, Q(t.NormalContext.PaperColor));
      for (int k = 0; k < kItems; ++k) {
        const view::TRect r = t.TabControl->TabRect(k);
        q.setPen(Q(k == Step % kItems ? t.NormalContext.TShadow : t.NormalContext.BShadow));
        q.drawRect(x0 + r.x, y0 + r.y, r.w - 1, r.h - 1);
        q.setPen(Q(t.NormalContext.TextColor));
        q.drawText(x0 + r.x + 4, y0 + r.y + 13, QString("tab %1").arg(k + 1));
      }
    }
  }
};

TPanel& Panel() {
  (void)vi_basic_bench::StartHeadlessFramework();
  static TPanel* panel = new TPanel;  // lives as long as the framework
  return *panel;
}

TTabGrid& Tabs() {
  (void)vi_basic_bench::StartHeadlessFramework();
  static TTabGrid* grid = new TTabGrid;  // lives as long as the framework
  return *grid;
}

void BM_MultiSwitchStep200(benchmark::State& state) {
  for (auto _ : state) Panel().OursStep();
}
BENCHMARK(BM_MultiSwitchStep200);

void BM_QPainterMultiSwitchFaces200(benchmark::State& state) {
  for (auto _ : state) Panel().TheirsFull();
}
BENCHMARK(BM_QPainterMultiSwitchFaces200);

void BM_TabSwitchStep100(benchmark::State& state) {
  for (auto _ : state) Tabs().OursStep();
}
BENCHMARK(BM_TabSwitchStep100);

void BM_QPainterTabRows100(benchmark::State& state) {
  for (auto _ : state) Tabs().TheirsFull();
}
BENCHMARK(BM_QPainterTabRows100);

void OursStep() { Panel().OursStep(); }
void TheirsFull() { Panel().TheirsFull(); }
void OursTabs() { Tabs().OursStep(); }
void TheirsTabs() { Tabs().TheirsFull(); }

QK_RATIO("multi_switch_step_200_vs_qpainter", OursStep, TheirsFull);
QK_RATIO("tab_switch_step_100_vs_qpainter", OursTabs, TheirsTabs);

}  // namespace multi_switch_bench
