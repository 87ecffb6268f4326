// The instrument inspector's value editors take the keyboard on the click
// that opens them: on the plant's setpoint knob, one click on the value of
// init_value opens its editor, End, BackSpace and typed digits change it
// there, Return and F12 apply it, and the saved source holds the new value.
//
// Where things are: the setpoint in the visual editor's work area as the
// visual editor's test has it; the inspector made 420 x 520 so that its
// properties sheet shows init_value's row (its value at kValueX, kInitY of
// the inspector's window).
#include <signal.h>

#include "screen.h"

namespace {

constexpr int kAreaX = 329, kAreaY = 72;
constexpr int kSetpointX = 70, kSetpointY = 129;
constexpr int kInspectorWidth = 420, kInspectorHeight = 520;
constexpr int kValueX = 200, kInitY = 268;

class InspectorEditing : public desktop_test::CPlantTest {};

TEST_P(InspectorEditing, OneClickOpensAValueEditorThatTakesTheKeys) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_TRUE(X.Click(At.X + kAreaX + kSetpointX, At.Y + kAreaY + kSetpointY));
  ASSERT_TRUE(X.Key("alt+Return"));
  const desktop::TWindow inspector = X.WaitWindow("control setpoint", qk5.Pid());
  ASSERT_NE(0u, inspector) << qk5.Err();
  ASSERT_TRUE(X.Resize(inspector, kInspectorWidth, kInspectorHeight));
  std::optional<desktop::TRect> g;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    g = X.Geometry(inspector);
    return g && g->Height == kInspectorHeight;
  }));
  X.Activate(inspector);
  // The sheet shows init_value's row once it is laid out to the new size.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "inspector.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, g->Y + kInitY, g->X + kValueX - 40, g->X + kValueX + 20);
  }));
  ASSERT_TRUE(X.Click(g->X + kValueX, g->Y + kInitY));
  ASSERT_TRUE(X.Key("End BackSpace BackSpace"));
  ASSERT_TRUE(X.Type("35"));
  X.Screenshot(Folder / "typed.png");
  ASSERT_TRUE(X.Key("Return F12"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(Main).find('*') != std::string::npos; }))
      << X.WindowName(Main);
  X.Activate(Main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(Plant).find("init_value = 35;") != std::string::npos; }))
      << desktop::ReadFileText(Plant);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait(10000)) << qk5.Err();
}

QK_DESKTOP_CASES(InspectorEditing);

}  // namespace
