// The environment's tool bar with the real mouse: the pointer resting on a
// tool button, enabled or not, shows that button's help text in a tip
// window of its own (named by its text), with its text drawn; the tip goes
// when the pointer moves off the buttons. The toggle "Vyvíjet aplikaci pro
// WinCE runtime" is among them: a person sees what it switches before a
// click.
//
// Where things are (points of the main window): the tool bar's row and
// the middles of its buttons on the visual page.
#include "screen.h"

namespace tool_tips_desktop {

constexpr int kToolY = 53;

struct TTipCase {
  int X;
  const char* Text;
};
constexpr TTipCase kTips[] = {
    {17, "Nový"},
    {64, "Uložit"},
    {168, "Zastavit aplikaci"},
    {200, "Vyjmout"},  // disabled: nothing is selected
    {384, "Vyvíjet aplikaci pro WinCE runtime"},
    {409, "Paleta přístrojů..."},
};
// A point of the work area, where no tool button is.
constexpr int kAreaX = 1000, kAreaY = 600;

class ToolTips : public desktop_test::CPlantTest {};

TEST_P(ToolTips, EachToolButtonShowsItsHelpWhereThePointerRests) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_TRUE(X.Activate(Main));
  for (const TTipCase& c : kTips) {
    SCOPED_TRACE(c.Text);
    const std::string name = "^" + desktop::RegexLiteral(c.Text) + "$";
    ASSERT_TRUE(X.MoveMouse(At.X + c.X, At.Y + kToolY));
    const desktop::TWindow tip = X.WaitWindow(name, Qk5->Pid());
    X.Screenshot(Folder / "tip.png");
    ASSERT_NE(0u, tip) << "no tip (tip.png)";
    // Its text is drawn: dark points on the tip's light face.
    const QImage shown = desktop_test::SettledWindow(X, tip, Folder / "tip_window.png");
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(desktop_test::TextOnRow(shown, shown.height() / 2, 0, shown.width())) << "tip_window.png";
    // Off the buttons the tip goes.
    ASSERT_TRUE(X.MoveMouse(At.X + kAreaX, At.Y + kAreaY));
    EXPECT_TRUE(X.WaitNoWindow(name, Qk5->Pid()));
  }
}

QK_DESKTOP_CASES(ToolTips);

}  // namespace tool_tips_desktop
