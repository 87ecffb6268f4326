// The environment's message boxes answered with the mouse, with and
// without a window manager. "Dokument nebyl uložen": on the plant with a
// typed change, New asks in a box that is painted; a click on its Zrušit
// keeps the change unsaved, a click on its Ano after a second New saves
// it. "Chyba překladu": a source that does not compile, taken to the
// visual editor, is told in a painted box; a click on its OK answers it
// and the environment stays on the source, which keeps what was typed.
#include <signal.h>

#include <string>

#include "screen.h"

namespace message_box_clicks_desktop {

using desktop_test::kCancelFromRight;
using desktop_test::kOkFromRight;
using desktop_test::kYesFromRight;

class MessageBoxClicks : public desktop_test::CPlantTest {
 protected:
  // Ctrl+N in the main window, and the box it opens, once painted.
  desktop::TWindow AskNew() {
    X.Activate(Main);
    if (!X.Key("ctrl+n")) return 0;
    return desktop_test::WaitPaintedBox(X, *Qk5, "^Quorvik Lab", Main, Folder / "box.png");
  }
  bool ClickButton(desktop::TWindow box, int fromRight) { return desktop_test::ClickBoxButton(X, box, fromRight); }
};

TEST_P(MessageBoxClicks, TheUnsavedQuestionTakesClicksOnItsButtons) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 79));
  ASSERT_TRUE(X.Key("Home"));
  ASSERT_TRUE(X.Type("{x}"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(Main).find('*') != std::string::npos; }));

  desktop::TWindow box = AskNew();
  ASSERT_NE(0u, box) << "no painted box (box.png)\n" << Qk5->Err();
  ASSERT_TRUE(ClickButton(box, kCancelFromRight));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "the click on Zrušit did not answer";
  EXPECT_NE(std::string::npos, X.WindowName(Main).find('*')) << X.WindowName(Main);
  EXPECT_EQ(std::string::npos, desktop::ReadFileText(Plant).find("{x}"));

  box = AskNew();
  ASSERT_NE(0u, box) << "no painted box (box.png)\n" << Qk5->Err();
  ASSERT_TRUE(ClickButton(box, kYesFromRight));
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(Plant).find("{x}") != std::string::npos; }))
      << "the click on Ano did not save";
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

TEST_P(MessageBoxClicks, TheCompileErrorBoxTakesAClickOnItsOk) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 79));
  ASSERT_TRUE(X.Key("ctrl+Home"));
  ASSERT_TRUE(X.Type("@@ "));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(Main).find('*') != std::string::npos; }));
  ASSERT_TRUE(X.Click(At.X + desktop_test::kVisualTabX, At.Y + desktop_test::kTabRowY));
  const desktop::TWindow box = desktop_test::WaitPaintedBox(X, *Qk5, "^Chyba p", Main, Folder / "box.png");
  ASSERT_NE(0u, box) << "no painted box (box.png)\n" << Qk5->Err();
  ASSERT_TRUE(ClickButton(box, kOkFromRight));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "the click on OK did not answer";
  // Still the source, with the typed text: it is saved as it stands.
  X.Activate(Main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(Plant).rfind("@@ ", 0) == 0; }))
      << desktop::ReadFileText(Plant).substr(0, 80);
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(MessageBoxClicks);

}  // namespace message_box_clicks_desktop
