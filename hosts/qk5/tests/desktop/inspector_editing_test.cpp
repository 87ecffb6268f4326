// The instrument inspector's value editors take the keyboard on the click
// that opens them: on the plant's setpoint knob, one click on the value of
// init_value opens its editor, End, BackSpace and typed digits change it
// there, Return and F12 apply it, and the saved source holds the new value.
// A value changed and not applied makes the close box of the inspector's
// title bar ask "Upozornění" in a painted box that takes clicks: Zrušit
// keeps the inspector open with the change unapplied, Ano applies it and
// closes the inspector, Ne drops it (the inspector opened again asks
// nothing). SIGTERM while the question shows ends the environment within
// two seconds with the typed value in the recovery file.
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
// A row of the question's text, and where it starts (points of the box).
constexpr int kQuestionTextY = 40, kQuestionTextX = 50;

class InspectorEditing : public desktop_test::CPlantTest {
 protected:
  // The setpoint's inspector opened by Alt+Enter and made big enough to
  // show init_value's row.
  void OpenTheSetpointsInspector() {
    X.Activate(Main);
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
  }
  // The plant open, its setpoint's inspector open, and 35 typed into its
  // value (not yet left).
  void TypeIntoTheSetpointsInspector() {
    ASSERT_NO_FATAL_FAILURE(OpenPlant());
    ASSERT_NO_FATAL_FAILURE(OpenTheSetpointsInspector());
    ASSERT_TRUE(X.Click(Placed.X + kValueX, Placed.Y + kInitY));
    ASSERT_TRUE(X.Key("End BackSpace BackSpace"));
    ASSERT_TRUE(X.Type("35"));
    X.Screenshot(Folder / "typed.png");
  }
  // A click on the inspector's close box, and the question it asks once
  // it is painted (0 when none came).
  desktop::TWindow AskByCloseBox() {
    if (!X.Click(Placed.X + Placed.Width - kCloseBoxFromRight, Placed.Y + kCloseBoxY)) return 0;
    return desktop_test::WaitPaintedBox(X, *Qk5, "^Upozorn", Inspector, Folder / "question.png");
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
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

TEST_P(InspectorEditing, TheTitleBarsCloseBoxAsksAboutTheUnappliedValue) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheSetpointsInspector());
  ASSERT_TRUE(X.Key("Return"));
  desktop::TWindow box = AskByCloseBox();
  ASSERT_NE(0u, box) << "no painted question (question.png)\n" << Qk5->Err();
  EXPECT_TRUE(desktop_test::TextOnRow(desktop_test::SettledWindow(X, box, Folder / "question.png"), kQuestionTextY,
                                      kQuestionTextX, kQuestionTextX + 200))
      << "the question holds no text (question.png)";
  ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, desktop_test::kCancelFromRight));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "the click on Zrušit did not answer";
  EXPECT_TRUE(X.IsViewable(Inspector));
  EXPECT_FALSE(Changed()) << X.WindowName(Main);

  box = AskByCloseBox();
  ASSERT_NE(0u, box) << "no painted question (question.png)\n" << Qk5->Err();
  ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, desktop_test::kYesFromRight));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Inspector); })) << "Ano did not close the inspector";
  EXPECT_TRUE(desktop::WaitUntil([&] { return Changed(); })) << "Ano did not apply: " << X.WindowName(Main);
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// Ne drops the typed value: the inspector opened again shows the
// instrument's own, so its close box closes it without a question.
TEST_P(InspectorEditing, ARefusedValueIsDroppedAndNotAskedAboutAgain) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheSetpointsInspector());
  ASSERT_TRUE(X.Key("Return"));
  const desktop::TWindow box = AskByCloseBox();
  ASSERT_NE(0u, box) << "no painted question (question.png)\n" << Qk5->Err();
  ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, desktop_test::kNoFromRight));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Inspector); })) << "Ne did not close the inspector";
  EXPECT_FALSE(Changed()) << X.WindowName(Main);

  ASSERT_NO_FATAL_FAILURE(OpenTheSetpointsInspector());
  ASSERT_TRUE(X.Click(Placed.X + Placed.Width - kCloseBoxFromRight, Placed.Y + kCloseBoxY));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Inspector); }))
      << "the close box asked about the dropped value again\n" << Qk5->Err();
  EXPECT_TRUE(X.FindWindows("^Upozorn", Qk5->Pid()).empty());
  EXPECT_FALSE(Changed()) << X.WindowName(Main);
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// A stop signal while the question shows ends the environment at once,
// and the typed value is kept in the recovery file, not lost.
TEST_P(InspectorEditing, ASignalWhileTheQuestionShowsKeepsTheValue) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheSetpointsInspector());
  const std::string source = desktop::ReadFileText(Plant);
  ASSERT_TRUE(X.Key("Return"));
  const desktop::TWindow box = AskByCloseBox();
  ASSERT_NE(0u, box) << "no painted question (question.png)\n" << Qk5->Err();
  Qk5->Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow(".+", Qk5->Pid(), desktop::kReactMs)) << "the signal did not end it at once";
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
  const desktop::fs::path kept = Plant.parent_path() / "plant.recovery.qk";
  EXPECT_NE(std::string::npos, Qk5->Err().find("kept in " + kept.string())) << Qk5->Err();
  EXPECT_NE(std::string::npos, desktop::ReadFileText(kept).find("init_value = 35;")) << desktop::ReadFileText(kept);
  EXPECT_EQ(source, desktop::ReadFileText(Plant)) << "the source file is untouched";
}

QK_DESKTOP_CASES(InspectorEditing);

}  // namespace
