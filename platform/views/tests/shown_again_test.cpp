// Under a private X display, with and without a window manager: windows
// hidden and shown again in quick runs (a dialog closed and opened again,
// a panel switched away and back, a window set to stay on top and back, a
// window minimised and restored at once, as the kernel does with a
// driver's window) end on the screen every time, mapped and taking a real
// click. The program (this one, started with --flicker) shows a control
// window and a grid of windows; the key F typed into the control window
// starts a run in which, at random intervals of a few milliseconds, each
// grid window is hidden, shown, minimised and restored or has its
// stay-on-top state toggled, until all are shown again and none stays on
// top. It prints "run N done" when a run has ended and "click K" when grid
// window K takes a mouse press.
// And a box of the toolkit's (a message box), whose title a window
// manager shows in its title bar: without one the box shows its title
// inside, above its text (this program, started with --box, shows one and
// prints the texts of the box's shown labels).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/msgbox.h"

namespace {

constexpr char kFlicker[] = "--flicker";
constexpr char kControlTitle[] = "Flicker control";
constexpr int kGridWindows = 12;
constexpr int kGridColumns = 4;
// A run's steps and the longest pause between two of them: pauses about
// as long as a window manager takes to handle a map or an unmap.
constexpr int kSteps = 60;
constexpr int kLongestPauseMs = 25;
constexpr int kRuns = 4;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string GridTitle(int k) { return "Flicker " + std::to_string(k); }

class CGridWindow : public vwin::CWindow {
 public:
  explicit CGridWindow(int index) : index_(index) {}
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && event->Kind == vcore::evMouseDown) Say("click " + std::to_string(index_));
    vwin::CWindow::ReceiveEvent(event);
  }
  void ToggleStayOnTop() {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vcore::cmStayOnTop;
    ReceiveEvent(&ev);
  }

 private:
  int index_;
};

std::vector<CGridWindow*> Grid;

// One run: each step changes about half of the grid windows, the last
// shows them all without the stay-on-top state. Every third window has
// its stay-on-top state toggled while it shows, every third from the
// second is minimised and restored in one go, the others are hidden and
// shown.
void StartRun(int run) {
  auto* timer = new QTimer;
  auto rng = std::make_shared<std::minstd_rand>(static_cast<unsigned>(run));
  auto step = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    if (++*step > kSteps) {
      timer->stop();
      timer->deleteLater();
      for (CGridWindow* w : Grid) {
        if (w->Options & view::ofStayOnTop) w->ToggleStayOnTop();
        w->Show();
      }
      Say("run " + std::to_string(run) + " done");
      return;
    }
    for (std::size_t k = 0; k < Grid.size(); ++k) {
      if ((*rng)() % 2 == 0) continue;
      CGridWindow* w = Grid[k];
      if (k % 3 == 2) {
        w->ToggleStayOnTop();
      } else if (k % 3 == 1 && w->IsVisible()) {
        w->Minimize();
        w->Restore();
      } else if (w->IsVisible()) {
        w->Hide();
      } else {
        w->Show();
      }
    }
    timer->setInterval(static_cast<int>((*rng)() % kLongestPauseMs));
  });
  timer->start(0);
}

class CControlWindow : public vwin::CWindow {
 public:
  void PreviewInput(vcore::TEvent* event) override {
    if (event->Kind != vcore::evKeyDown || vcore::KeyVirtual(event->Code) != 'F') return;
    StopEvent(event);
    StartRun(++runs_);
  }
  void Done() override {
    vwin::CWindow::Done();
    view::Quit(0);
  }

 private:
  int runs_ = 0;
};

int Flicker() {
  if (!view::Init_()) return 2;
  view::CBackground background;
  auto* control = new CControlWindow;
  control->Init(view::TRect{20, 20, 300, 120}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, kControlTitle);
  view::CView body;  // holds the keyboard
  body.Init(view::TRect{0, 0, 100, 40});
  control->Register(&body);
  background.Register(control);
  for (int k = 0; k < kGridWindows; ++k) {
    auto* w = new CGridWindow(k);
    const std::string title = GridTitle(k);
    w->Init(view::TRect{20 + (k % kGridColumns) * 170, 220 + (k / kGridColumns) * 150, 140, 100},
            vwin::wsTitle | vwin::wsFrame, title.c_str());
    background.Register(w);
    Grid.push_back(w);
  }
  control->Select();
  body.Select();
  Say("ready");
  return view::Run();
}

constexpr char kBox[] = "--box";
constexpr char kBoxTitle[] = "Hodnota není číslo";
constexpr char kBoxText[] = "Zadejte číslo.";
constexpr char kBoxShows[] = "box shows:";

// The shown labels' texts of the toolkit's boxes on the screen, as plain
// text, each between "|".
std::string ShownBoxTexts() {
  std::string texts;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box == nullptr || !box->isVisible()) continue;
    for (QLabel* label : box->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty())
        texts += "|" + QTextDocumentFragment::fromHtml(label->text()).toPlainText().toStdString() + "|";
  }
  return texts;
}

int Box() {
  if (!view::Init_()) return 2;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&look] {
    const std::string texts = ShownBoxTexts();
    if (texts.empty()) return;
    look.stop();
    Say(std::string(kBoxShows) + " " + texts);
  });
  look.start(50);
  const std::string title = w32::Utf8ToCp1250(kBoxTitle), text = w32::Utf8ToCp1250(kBoxText);
  const int answer = w32::MessageBoxA(nullptr, text.c_str(), title.c_str(), w32::MB_OK | w32::MB_ICONEXCLAMATION);
  Say("answered " + std::to_string(answer));
  return 0;
}

class ShownAgain : public desktop::CDesktopTest {};
class ToolkitBox : public desktop::CDesktopTest {};

// The box's title shows inside it where no window manager draws a title
// bar, and only there; Return answers it.
TEST_P(ToolkitBox, ItsTitleShowsWhereNoWindowManagerDrawsATitleBar) {
  desktop::CProgram& p = Start("/proc/self/exe", {kBox});
  const desktop::TWindow box = X.WaitWindow(std::string("^") + kBoxTitle + "$", p.Pid());
  ASSERT_NE(0u, box) << p.Err();
  ASSERT_TRUE(p.WaitOutput(kBoxShows)) << p.Err();
  const std::string shown = p.Out();
  EXPECT_NE(std::string::npos, shown.find(kBoxText)) << shown;
  if (X.HasWindowManager()) EXPECT_EQ(std::string::npos, shown.find(kBoxTitle)) << "in its title bar only: " << shown;
  else EXPECT_NE(std::string::npos, shown.find(std::string("|") + kBoxTitle)) << shown;
  ASSERT_TRUE(X.WaitSteady(box));
  ASSERT_TRUE(X.Activate(box));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == box; }, 10000));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("answered " + std::to_string(w32::IDOK))) << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

QK_DESKTOP_CASES(ToolkitBox);

TEST_P(ShownAgain, WindowsHiddenAndShownInQuickRunsEndOnTheScreenAndTakeClicks) {
  desktop::CProgram& p = Start("/proc/self/exe", {kFlicker});
  const desktop::TWindow control = X.WaitWindow(std::string("^") + kControlTitle + "$", p.Pid());
  ASSERT_NE(0u, control) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready")) << p.Err();
  for (int run = 1; run <= kRuns; ++run) {
    ASSERT_TRUE(X.Activate(control));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == control; }, 10000)) << "run " << run;
    ASSERT_TRUE(X.Key("f"));
    ASSERT_TRUE(p.WaitOutput("run " + std::to_string(run) + " done")) << p.Out() << p.Err();
    for (int k = 0; k < kGridWindows; ++k) {
      // Every window ends on the screen: a window manager that missed its
      // last map would leave it unmapped for good.
      const desktop::TWindow w = X.WaitWindow("^" + GridTitle(k) + "$", p.Pid(), 20000);
      ASSERT_NE(0u, w) << "run " << run << ": " << GridTitle(k) << " is not on the screen";
      ASSERT_TRUE(X.WaitSteady(w)) << GridTitle(k);
      const auto place = X.Geometry(w);
      ASSERT_TRUE(place.has_value());
      const std::size_t before = p.Out().size();
      ASSERT_TRUE(X.Click(place->X + place->Width / 2, place->Y + place->Height / 2));
      const std::string click = "click " + std::to_string(k) + "\n";
      EXPECT_TRUE(desktop::WaitUntil([&] { return p.Out().find(click, before) != std::string::npos; }, 10000))
          << "run " << run << ": " << GridTitle(k) << " took no click; " << p.Out().substr(before);
    }
  }
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(ShownAgain);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kFlicker) == 0) return Flicker();
  if (argc > 1 && std::strcmp(argv[1], kBox) == 0) return Box();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
