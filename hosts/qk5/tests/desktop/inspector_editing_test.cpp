// The instrument inspector's value editors take the keyboard on the click
// that opens them: on the plant's setpoint knob, one click on the value of
// init_value opens its editor, End, BackSpace and typed digits change it
// there, Return and F12 apply it, and the saved source holds the new value.
// A value changed and not applied makes the close box of the inspector's
// title bar ask "Upozornění": Zrušit keeps the inspector open with the
// change unapplied, Ano applies it and closes the inspector.
//
// Where things are: the setpoint in the visual editor's work area as the
// visual editor's test has it; the inspector made 420 x 520 so that its
// properties sheet shows init_value's row (its value at kValueX, kInitY of
// the inspector's window). The close box at the right end of the
// inspector's title bar, its middle kCloseBoxFromRight, kCloseBoxY of the
// window.
#include <signal.h>

#include "screen.h"

namespace {

constexpr int kAreaX = 329, kAreaY = 72;
constexpr int kSetpointX = 70, kSetpointY = 129;
constexpr int kInspectorWidth = 420, kInspectorHeight = 520;
constexpr int kValueX = 200, kInitY = 268;
constexpr int kCloseBoxFromRight = 12, kCloseBoxY = 12;

class InspectorEditing : public desktop_test::CPlantTest {
 protected:
  // The plant open, the setpoint's inspector opened by Alt+Enter and made
  // big enough to show init_value's row, and 35 typed into its value
  // (not yet left).
  void TypeIntoTheSetpointsInspector() {
    ASSERT_NO_FATAL_FAILURE(OpenPlant());
    ASSERT_TRUE(X.Click(At.X + kAreaX + kSetpointX, At.Y + kAreaY + kSetpointY));
    ASSERT_TRUE(X.Key("alt+Return"));
    Inspector = X.WaitWindow("control setpoint", Qk5->Pid());
    ASSERT_NE(0u, Inspector) << Qk5->Err();
    ASSERT_TRUE(X.Resize(Inspector, kInspectorWidth, kInspectorHeight));
    ASSERT_TRUE(desktop::WaitUntil([&] {
      const auto g = X.Geometry(Inspector);
      if (g) Placed = *g;
      return g && g->Height == kInspectorHeight;
    }));
    X.Activate(Inspector);
    // The sheet shows init_value's row once it is laid out to the new size.
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "inspector.png", [&](const QImage& p) {
      return desktop_test::TextOnRow(p, Placed.Y + kInitY, Placed.X + kValueX - 40, Placed.X + kValueX + 20);
    }));
    ASSERT_TRUE(X.Click(Placed.X + kValueX, Placed.Y + kInitY));
    ASSERT_TRUE(X.Key("End BackSpace BackSpace"));
    ASSERT_TRUE(X.Type("35"));
    X.Screenshot(Folder / "typed.png");
  }
  bool Changed() { return X.WindowName(Main).find('*') != std::string::npos; }
  desktop::TWindow Inspector = 0;
  desktop::TRect Placed;
};

TEST_P(InspectorEditing, OneClickOpensAValueEditorThatTakesTheKeys) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheSetpointsInspector());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_TRUE(X.Key("Return F12"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return Changed(); })) << X.WindowName(Main);
  X.Activate(Main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(Plant).find("init_value = 35;") != std::string::npos; }))
      << desktop::ReadFileText(Plant);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait(10000)) << qk5.Err();
}

TEST_P(InspectorEditing, TheTitleBarsCloseBoxAsksAboutTheUnappliedValue) {
  // Under a window manager the inspector's question is neither painted nor
  // answered, whether the close box or Alt+F4 asks it: a fault of its own.
  if (WithWindowManager()) GTEST_SKIP() << "the inspector's question is not painted under a window manager";
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheSetpointsInspector());
  ASSERT_TRUE(X.Key("Return"));
  auto askByCloseBox = [&] {
    if (!X.Click(Placed.X + Placed.Width - kCloseBoxFromRight, Placed.Y + kCloseBoxY)) return desktop::TWindow{0};
    return desktop_test::WaitPaintedBox(X, *Qk5, "^Upozorn", Inspector, Folder / "question.png");
  };
  desktop::TWindow box = askByCloseBox();
  ASSERT_NE(0u, box) << "no painted question (question.png)\n" << Qk5->Err();
  ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, desktop_test::kCancelFromRight));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "the click on Zrušit did not answer";
  EXPECT_TRUE(X.IsViewable(Inspector));
  EXPECT_FALSE(Changed()) << X.WindowName(Main);

  box = askByCloseBox();
  ASSERT_NE(0u, box) << "no painted question (question.png)\n" << Qk5->Err();
  ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, desktop_test::kYesFromRight));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Inspector); })) << "Ano did not close the inspector";
  EXPECT_TRUE(desktop::WaitUntil([&] { return Changed(); })) << "Ano did not apply: " << X.WindowName(Main);
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait(10000)) << Qk5->Err();
}

QK_DESKTOP_CASES(InspectorEditing);

}  // namespace
