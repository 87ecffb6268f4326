// The Find dialog with the real keyboard, with and without a window
// manager: the dialog takes the keyboard as it opens and its text field
// the typed text, so that OK finds it in the source (the found word shows
// selected there) instead of the text going into the source behind. It
// has the thin title bar of a dialog box, by which it moves and keeps its
// size. The instruments' find box of the visual page opens with the last
// name selected.
#include <signal.h>

#include "frames.h"
#include "screen.h"

namespace {

class FindFocus : public desktop_test::CPlantTest {
 protected:
  // From the source's start, Ctrl+F, "end_driver" typed, the dialog
  // confirmed: the word is found and shown selected.
  void FindEndDriver(bool enter);
  // The dialog, once it is viewable: the one window of the program without
  // the main window's title, wider than 300 points (0 when none came).
  desktop::TWindow FindDialog() {
    desktop::TWindow dialog = 0;
    desktop::WaitUntil([&] {
      for (const desktop::TWindow w : X.FindWindows(".*", Qk5->Pid()))
        if (w != Main && X.IsViewable(w) && X.Geometry(w) && X.Geometry(w)->Width > 300) dialog = w;
      return dialog != 0;
    });
    return dialog;
  }
};

// The dialog's OK button (points of the dialog: its client area begins
// below the thin frame and the title bar).
constexpr int kOkX = 332, kOkY = desktop_test::kThinFrame + desktop_test::kThinTitleHeight + 19;

// Whether the row y of the picture shows the selection's colour (blue far
// above red) between x0 and x1.
bool SelectionOnRow(const QImage& p, int y, int x0, int x1) {
  for (int x = x0; x < x1; ++x) {
    const QRgb c = p.pixel(x, y);
    if (qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 30) return true;
  }
  return false;
}

// The dialog is confirmed by a click on its OK button, or by Enter in its
// text field.
TEST_P(FindFocus, TheTypedTextIsFoundAndNotTypedIntoTheSource) {
  for (const bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "OK");
    ASSERT_NO_FATAL_FAILURE(FindEndDriver(enter));
  }
}

void FindFocus::FindEndDriver(bool enter) {
  if (Qk5 == nullptr) {
    ASSERT_NO_FATAL_FAILURE(OpenPlant());
  }
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  auto line = [&](int n) { return At.Y + 79 + 15 * (n - 1); };
  constexpr int kEndDriverLine = 20;  // "end_driver;" as the plant's file has it
  ASSERT_TRUE(X.Click(At.X + 300, line(1)));
  ASSERT_TRUE(X.Key("ctrl+Home ctrl+f"));
  // It has the keyboard once it is shown.
  const desktop::TWindow dialog = FindDialog();
  ASSERT_NE(0u, dialog) << "no Find dialog";
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == dialog; })) << "the Find dialog has no keyboard focus";
  // The field proposes the last text found: emptied first.
  std::string empty = "End";
  for (int i = 0; i < 24; ++i) empty += " BackSpace";
  ASSERT_TRUE(X.Key(empty));
  ASSERT_TRUE(X.Type("end_driver"));
  X.Screenshot(Folder / (enter ? "typed_enter.png" : "typed_ok.png"));
  const auto box = X.Geometry(dialog);
  ASSERT_TRUE(box);
  if (enter) ASSERT_TRUE(X.Key("Return"));
  else ASSERT_TRUE(X.Click(box->X + kOkX, box->Y + kOkY));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(dialog); }));
  const bool found = desktop_test::WaitScreen(X, Folder / "found.png", [&](const QImage& p) {
    return SelectionOnRow(p, line(kEndDriverLine), At.X + 17, At.X + 90) &&
           !SelectionOnRow(p, line(1), At.X + 17, At.X + 90);
  }, 20000);
  ASSERT_TRUE(found) << "see " << (Folder / "found.png");
  if (!enter) return;
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// On the visual page Ctrl+F opens "Vyhledávání přístrojů" with the last
// search's name selected, so that a typed name replaces it: "level" finds
// the level meter, then "trend" the chart ("leveltrend" would find
// nothing). Escape closes each match window, which ends the search.
TEST_P(FindFocus, TheInstrumentFindBoxOpensWithItsNameSelected) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToVisualPage(X, At, Folder));
  for (const char* name : {"level", "trend"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(X.Activate(Main));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == Main; }));
    ASSERT_TRUE(X.Key("ctrl+f"));
    const desktop::TWindow box = X.WaitWindow("^Vyhledávání přístrojů$", qk5.Pid());
    ASSERT_NE(0u, box) << "Ctrl+F opened no find box\n" << qk5.Err();
    ASSERT_TRUE(X.WaitSteady(box));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == box; })) << "the find box has no keyboard focus";
    ASSERT_TRUE(X.Type(name));
    ASSERT_TRUE(X.Key("Return"));
    const desktop::TWindow found = X.WaitWindow("^Nalezený přístroj$", qk5.Pid());
    ASSERT_NE(0u, found) << "nothing found: " << X.WindowsSeen(qk5.Pid());
    ASSERT_TRUE(X.WaitSteady(found));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == found; }));
    ASSERT_TRUE(X.Key("Escape"));
    ASSERT_TRUE(X.WaitNoWindow("^Nalezený přístroj$", qk5.Pid()));
    ASSERT_TRUE(X.WaitNoWindow("^Vyhledávání přístrojů$", qk5.Pid()));
  }
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// SIGTERM while the dialog is open: the dialog answers as its cancel and
// the environment closes as its close box does, within the reaction time.
TEST_P(FindFocus, SigtermWhileTheDialogIsOpenEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 79));
  ASSERT_TRUE(X.Key("ctrl+f"));
  ASSERT_NE(0u, FindDialog()) << "no Find dialog";
  qk5.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow(".+", qk5.Pid(), desktop::kReactMs));
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// Dragged by its title bar, the dialog moves and keeps its size, and
// Escape still closes it.
TEST_P(FindFocus, TheDialogMovesByItsTitleBarAndKeepsItsSize) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 79));
  ASSERT_TRUE(X.Key("ctrl+f"));
  const desktop::TWindow dialog = FindDialog();
  ASSERT_NE(0u, dialog) << "no Find dialog";
  ASSERT_TRUE(X.WaitSteady(dialog));
  const auto g = X.Geometry(dialog);
  ASSERT_TRUE(g);
  desktop::TRect moved = *g;
  moved.X += 90;
  moved.Y += 70;
  ASSERT_TRUE(desktop_test::DragTo(X, dialog, g->X + 80, desktop_test::ThinTitleY(*g, desktop_test::kThinFrame), 90, 70,
                                   moved));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == dialog; }));
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(dialog); })) << "Escape does not close it";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(FindFocus);

}  // namespace
