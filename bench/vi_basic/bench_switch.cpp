// The switch and the switch_label against plain QPainter drawing. 200
// icon switches turned over in one step (each button takes the icon of
// the new state and asks for its repaint, which the window then paints),
// against QPainter drawing the same 200 faces (paper, a raised frame and
// the state's icon, taken once from the framework); 200 switch_labels
// shown pressed and released in turn, painted whole, against QPainter
// drawing the same framed icons shifted by one point.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <vector>

#include "headless_framework.h"
#include "painted_window.h"
#include "ratio.h"
#include "vi_basic/shared.h"
#include "vi_basic_/icons.h"
#include "vi_sw/switch.h"
#include "vi_swlbl/switch_label.h"
#include "views/vtest.h"

namespace switch_bench {

using vi_sw::CSwitch;
using vi_swlbl::CSwitchLabel;

// Times two ways of drawing one grid of 200 faces: instruments registered in a window, and a
// QPainter loop over a plain image. A shared grid template places and registers the instruments,
// while the two scenes derived from it create them and supply one step for each side. The two
// sides flip separate state flags, so either can run any number of times without upsetting the
// other. The QPainter side takes its size and colours from the first instrument. Each scene is
// built on first use and then serves both its benchmarks and its ratio.
constexpr int kCount = 200;
constexpr int kColumns = 20;
constexpr int kGap = 4;

QColor Q(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

int Framework() { return vi_basic_bench::StartHeadlessFramework() ? 1 : 0; }

// An icon as the framework draws it, for the reference to blit.
QImage SwitchIcon(vgr::TIcon icon) {
  qk::INT w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  // The scene is exactly as large as the icon, so the icon drawn at 0, 0 fills it.
  vi_basic_test::TPaintedScene scene(w, h);
  scene.Draw([&] { vgr::PutIcon(0, 0, icon); });
  // The scene ends with this function, so the pixels are handed out as a deep copy.
  return scene.Repainted().copy(0, 0, w, h);
}

// A raised frame of one point in the two shadow colours.
void RaisedFrame(QPainter& q, int x, int y, int w, int h, vgr::TColor top, vgr::TColor bottom) {
  // Both ends of a drawLine are painted, hence the - 1: with y = 0 and h = 10 the edges lie on
  // rows 0 and 9.
  q.setPen(Q(top));
  q.drawLine(x, y, x + w - 1, y);
  q.drawLine(x, y, x, y + h - 1);
  // Drawn second, so the bottom colour wins the two corners the edges share, bottom left and top
  // right.
  q.setPen(Q(bottom));
  q.drawLine(x, y + h - 1, x + w - 1, y + h - 1);
  q.drawLine(x + w - 1, y, x + w - 1, y + h - 1);
}

// The derived constructor fills All and then calls Place, which sizes every cell after the first
// instrument.
template <class T>
struct TGrid {
  std::vector<std::unique_ptr<T>> All;
  std::unique_ptr<vi_basic_test::TPaintedScene> Scene;
  QImage Ours, Theirs;
  int Width = 0, Height = 0;

  // Needs kCount instruments in All already, since it reads the front one and indexes the rest.
  void Place() {
    Width = All.front()->Rect.w;
    Height = All.front()->Rect.h;
    // Rounds up so that a part row still gets its space: 200 in 20 columns give 10 rows, 201 would
    // give 11.
    const int rows = (kCount + kColumns - 1) / kColumns;
    Scene = std::make_unique<vi_basic_test::TPaintedScene>(kColumns * (Width + kGap), rows * (Height + kGap));
    for (int i = 0; i < kCount; ++i) {
      T& s = *All[std::size_t(i)];
      s.NewRect({X(i), Y(i), Width, Height});
      Scene->Window.Register(&s);
    }
    Ours = QImage(kColumns * (Width + kGap), rows * (Height + kGap), QImage::Format_RGB32);
    // The two images share their pixels until one is first painted on; Qt then gives that one its
    // own copy.
    Theirs = Ours;
    // Takes the picture once during setup, before any step changes an instrument.
    Scene->Repainted();
  }
  // Cells run row by row: i = 45 is column 5 of row 2, so it starts at 5 * (Width + kGap), 2 *
  // (Height + kGap).
  int X(int i) const { return (i % kColumns) * (Width + kGap); }
  int Y(int i) const { return (i / kColumns) * (Height + kGap); }
  ~TGrid() {
    // Runs while the window and the instruments both still exist, as members are destroyed only
    // after this body.
    for (auto& s : All) s->Done();
  }
};

struct TSwitches : TGrid<CSwitch> {
  QImage On, Off;
  // One flag for each side, so that every step of either is a real change of state.
  bool State = false, TheirsState = false;

  TSwitches() {
    Framework();
    for (int i = 0; i < kCount; ++i) All.push_back(std::make_unique<CSwitch>());
    Place();
    On = SwitchIcon(vi_basic_::PiconSwitchOn);
    Off = SwitchIcon(vi_basic_::PiconSwitch40);
  }

  void OursStep() {
    State = !State;
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, State ? 1 : 0);
    // Each button asks for its repaint; the window paints what is pending.
    for (auto& s : All) s->SetValue(v, false, false, false, false);
    qkbench::Keep(vtest::WindowImage(&Scene->Window));
  }

  void TheirsStep() {
    TheirsState = !TheirsState;
    const CSwitch& model = *All.front();
    // The base picks the colour group of the state: the paper is at base, the frame's top and
    // bottom colours at base + 2 and base + 3.
    const qk::DWORD base = TheirsState ? vi_sw::scTruePaper : vi_sw::scFalsePaper;
    const QImage& icon = TheirsState ? On : Off;
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    // Also clears the gaps between the faces, which the loop below does not touch.
    q.fillRect(Theirs.rect(), Qt::white);
    for (int i = 0; i < kCount; ++i) {
      q.fillRect(X(i), Y(i), Width, Height, Q(model.Colors[base]));
      RaisedFrame(q, X(i), Y(i), Width, Height, model.Colors[base + 2], model.Colors[base + 3]);
      // Centres the icon; an odd difference leaves the spare point on the right or bottom, so 5
      // spare points split into 2 and 3.
      q.drawImage(X(i) + (Width - icon.width()) / 2, Y(i) + (Height - icon.height()) / 2, icon);
    }
  }
};

struct TSwitchLabels : TGrid<CSwitchLabel> {
  QImage Icon;
  bool Pressed = false, TheirsPressed = false;

  TSwitchLabels() {
    Framework();
    for (int i = 0; i < kCount; ++i) All.push_back(std::make_unique<CSwitchLabel>());
    Place();
    Icon = SwitchIcon(vi_basic_::PiconSwLabel40);
  }

  void OursStep() {
    Pressed = !Pressed;
    for (auto& s : All) {
      // The fields are set directly, with no repaint asked for; the Render below paints the whole
      // window anyway.
      s->Pressed = Pressed ? 1 : 0;
      s->PaintOffset = Pressed ? qk_vinst::TPoint{1, 1} : qk_vinst::TPoint{0, 0};
    }
    Scene->Window.Render(&Ours, 0, 0);
    qkbench::Keep(Ours);
  }

  void TheirsStep() {
    TheirsPressed = !TheirsPressed;
    const CSwitchLabel& model = *All.front();
    const int shift = TheirsPressed ? 1 : 0;
    // Released, the top and left edges take light and the others dark; pressed, the two change
    // places.
    const vgr::TColor light = model.Colors[vi_lbl::lcBottomShadow], dark = model.Colors[vi_lbl::lcTopShadow];
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(Theirs.rect(), Qt::white);
    for (int i = 0; i < kCount; ++i) {
      q.fillRect(X(i), Y(i), Width, Height, Q(model.Colors[vi_lbl::lcPaper]));
      // Each pass draws a ring one point further in: for r = 1 it starts at x + 1 and is Width - 2
      // wide.
      for (int r = 0; r < vi_swlbl::kSwitchLabelFrame; ++r)
        RaisedFrame(q, X(i) + r, Y(i) + r, Width - 2 * r, Height - 2 * r, TheirsPressed ? dark : light,
                    TheirsPressed ? light : dark);
      // Only the icon moves with the press; the paper and the frame stay where they are.
      q.drawImage(X(i) + (Width - Icon.width()) / 2 + shift, Y(i) + (Height - Icon.height()) / 2 + shift, Icon);
    }
  }
};

TSwitches& Switches() {
  static TSwitches* all = new TSwitches;
  return *all;
}

TSwitchLabels& SwitchLabels() {
  static TSwitchLabels* all = new TSwitchLabels;
  return *all;
}

void BM_SwitchStep(benchmark::State& state) {
  for (auto _ : state) Switches().OursStep();
}
BENCHMARK(BM_SwitchStep);

void BM_QPainterSwitchStep(benchmark::State& state) {
  for (auto _ : state) Switches().TheirsStep();
}
BENCHMARK(BM_QPainterSwitchStep);

void BM_SwitchLabelPress(benchmark::State& state) {
  for (auto _ : state) SwitchLabels().OursStep();
}
BENCHMARK(BM_SwitchLabelPress);

void BM_QPainterSwitchLabelPress(benchmark::State& state) {
  for (auto _ : state) SwitchLabels().TheirsStep();
}
BENCHMARK(BM_QPainterSwitchLabelPress);

// Both lambdas use the same scene as the benchmarks above, so its flags simply carry on from
// wherever they were left.
QK_RATIO("switch_step_200_vs_qpainter", [] { Switches().OursStep(); }, [] { Switches().TheirsStep(); });
QK_RATIO("switch_label_press_200_vs_qpainter", [] { SwitchLabels().OursStep(); },
         [] { SwitchLabels().TheirsStep(); });

}  // namespace switch_bench
