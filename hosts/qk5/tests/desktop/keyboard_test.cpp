// The environment by the keyboard alone, with and without a window
// manager. The menu bar: Alt+S opens "Soubor" on its first item, Escape
// closes it, Enter runs the item ("Nový" asks "Nová aplikace"); F10 opens
// the first menu, Right and Left walk to the menu beside it and back;
// Ctrl+Tab walks the pages, and each title of the text page opens by its
// letter ("Úpravy" by Alt+V, there and on the visual page). The
// Find dialog: Tab reaches its check boxes, which Space then swaps. The
// start box "Nová aplikace": the arrow keys move among its choices, Tab
// reaches the list, the path field, which takes the typed text, and the
// browse button, which Space presses. The new-application wizard: Tab
// reaches its fields and its buttons. The visual page's tree takes the
// arrows.
#include <signal.h>

#include <algorithm>

#include "frames.h"
#include "menus.h"
#include "plant_tree.h"
#include "screen.h"

namespace keyboard_desktop {

using desktop_test::kThinFrame;
using desktop_test::kThinTitleHeight;

// The start box's size.
constexpr int kBoxW = 332, kBoxH = 362;

class Keyboard : public desktop_test::CPlantTest {
 protected:
  // The main window with the keyboard focus.
  void FocusMain() {
    ASSERT_TRUE(X.Activate(Main));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == Main; }));
  }
  // Presses keys and gives the pop-up menu they opened, steady (0 when
  // none came).
  desktop::TWindow PopUpBy(const std::string& keys, std::vector<desktop::TWindow> before = {}) {
    const std::vector<desktop::TWindow> now = desktop_test::WindowsOf(X, Qk5->Pid());
    before.insert(before.end(), now.begin(), now.end());
    if (!X.Key(keys)) return 0;
    return desktop_test::WaitPopUp(X, Qk5->Pid(), before);
  }
  // qk5 started without an application, and its window of the size (the
  // start box, the wizard) once it is steady and has the keyboard.
  void StartWithoutApplication() {
    const desktop::fs::path user = Folder / "user";
    // The projects folder the new-application wizard proposes is there.
    desktop::fs::create_directories(user / "Projekty Quorvik Lab");
    Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "300"}, {{"HOME", user.string()}});
  }
  desktop::TWindow FocusedOfSize(int width, int height) {
    desktop::TWindow found = 0;
    desktop::WaitUntil([&] {
      for (const desktop::TWindow w : X.FindWindows(".*", Qk5->Pid())) {
        const auto g = X.Geometry(w);
        if (g && g->Width == width && g->Height == height && X.IsViewable(w)) found = w;
      }
      return found != 0;
    });
    if (found == 0 || !X.WaitSteady(found) || !X.Activate(found) ||
        !desktop::WaitUntil([&] { return X.FocusedWindow() == found; }))
      return 0;
    return found;
  }
  // "Nová aplikace" came; Escape closes it.
  void NewApplicationAsked() {
    const desktop::TWindow box = X.WaitWindow("^Nová aplikace$", Qk5->Pid());
    ASSERT_NE(0u, box) << "Enter did not run \"Nový\"\n" << Qk5->Err();
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == box; }));
    ASSERT_TRUE(X.Key("Escape"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); }));
  }
};

TEST_P(Keyboard, AltAndF10OpenTheMenusWhichTheArrowsEnterAndEscapeWork) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_NO_FATAL_FAILURE(FocusMain());
  // Alt+S: "Soubor", the first title, its first item selected.
  const desktop::TWindow file = PopUpBy("alt+s");
  ASSERT_NE(0u, file) << "Alt+S opened no menu\n" << Qk5->Err();
  const auto f = X.Geometry(file);
  ASSERT_TRUE(f);
  EXPECT_LT(f->X, At.X + 40) << "not under \"Soubor\"";
  EXPECT_TRUE(desktop_test::FirstItemSelected(X, file, Folder / "soubor.png")) << "see soubor.png";
  X.Screenshot(Folder / "alt_s.png");
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(file); })) << "Escape leaves the menu open";
  // Enter runs the selected item.
  ASSERT_NE(0u, PopUpBy("alt+s"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_NO_FATAL_FAILURE(NewApplicationAsked());

  // F10 opens the first menu; Right goes on to the second, Left back.
  ASSERT_NO_FATAL_FAILURE(FocusMain());
  const desktop::TWindow first = PopUpBy("F10");
  ASSERT_NE(0u, first) << "F10 opened no menu";
  const auto g1 = X.Geometry(first);
  ASSERT_TRUE(g1);
  EXPECT_EQ(f->X, g1->X) << "F10 opened another menu than the first";
  const desktop::TWindow second = PopUpBy("Right", {first});
  ASSERT_NE(0u, second) << "Right opened no menu beside it";
  const auto g2 = X.Geometry(second);
  ASSERT_TRUE(g2);
  EXPECT_GT(g2->X, g1->X + 20);
  X.Screenshot(Folder / "right.png");
  EXPECT_FALSE(X.IsViewable(first));
  const desktop::TWindow back = PopUpBy("Left", {first, second});
  ASSERT_NE(0u, back) << "Left opened no menu";
  const auto g3 = X.Geometry(back);
  ASSERT_TRUE(g3);
  EXPECT_EQ(g1->X, g3->X);
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_NO_FATAL_FAILURE(NewApplicationAsked());
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// The page the main window shows (points of the window): the text page's
// white source at 900, 400 and under the bars at 900, 75; the visual
// editor's blue work area at 1000, 600; the data inspectors' page is
// neither. 0: the picture could not be taken.
enum EPage { kNoPage, kTextPage, kDataPage, kVisualPage };
EPage PageShown(const desktop::CDisplay& x, const desktop::TRect& at, const desktop::fs::path& file) {
  const QImage p = desktop_test::Shot(x, file);
  if (p.isNull()) return kNoPage;
  const QRgb work = p.pixel(at.X + 1000, at.Y + 600);
  if (qBlue(work) > qRed(work) + 40) return kVisualPage;
  const QRgb white = qRgb(255, 255, 255);
  if (p.pixel(at.X + 900, at.Y + 400) == white && p.pixel(at.X + 900, at.Y + 75) == white) return kTextPage;
  return kDataPage;
}

// Ctrl+Tab goes through the three pages in the order of their tabs and
// round again, Ctrl+Shift+Tab back. On the text page every title of the
// menu bar opens by its own letter: Alt+A "Aplikace" (a key of the visual
// editor there), Alt+O the text's options, Alt+T "Nástroje" and Alt+N
// "Nápověda", each under its own title.
TEST_P(Keyboard, CtrlTabWalksThePagesAndEveryTitleOfTheTextPageOpensByItsLetter) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_NO_FATAL_FAILURE(FocusMain());
  const auto next = [](EPage p) { return p == kVisualPage ? kTextPage : EPage(p + 1); };
  const auto previous = [](EPage p) { return p == kTextPage ? kVisualPage : EPage(p - 1); };
  EPage page = PageShown(X, At, Folder / "page.png");
  ASSERT_NE(kNoPage, page);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(X.Key("ctrl+Tab"));
    const EPage wanted = next(page);
    ASSERT_TRUE(desktop::WaitUntil([&] { return PageShown(X, At, Folder / "page.png") == wanted; }))
        << "Ctrl+Tab did not go from page " << page << " to page " << wanted << ": see page.png";
    page = wanted;
  }
  ASSERT_TRUE(X.Key("ctrl+shift+Tab"));
  const EPage back = previous(page);
  ASSERT_TRUE(desktop::WaitUntil([&] { return PageShown(X, At, Folder / "page.png") == back; }))
      << "Ctrl+Shift+Tab did not go back to page " << back << ": see page.png";
  for (page = back; page != kTextPage; page = next(page)) ASSERT_TRUE(X.Key("ctrl+Tab"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return PageShown(X, At, Folder / "page.png") == kTextPage; }));

  std::vector<int> lefts;
  for (const char* keys : {"alt+a", "alt+o", "alt+t", "alt+n", "alt+v"}) {
    const desktop::TWindow menu = PopUpBy(keys);
    ASSERT_NE(0u, menu) << keys << " opened no menu on the text page\n" << Qk5->Err();
    const auto g = X.Geometry(menu);
    ASSERT_TRUE(g);
    lefts.push_back(g->X);
    X.Screenshot(Folder / (std::string(keys) + ".png"));
    ASSERT_TRUE(X.Key("Escape"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(menu); })) << "Escape leaves " << keys << "'s menu open";
  }
  EXPECT_NEAR(At.X + desktop_test::kAppMenuX, lefts[0], 60) << "Alt+A opened another menu than \"Aplikace\"";
  EXPECT_LT(lefts[1], lefts[0]) << "Alt+O opened a menu right of \"Aplikace\"";
  EXPECT_GT(lefts[2], lefts[0]) << "Alt+T opened a menu left of \"Aplikace\"";
  EXPECT_GT(lefts[3], lefts[2]) << "Alt+N opened \"Nástroje\", not \"Nápověda\"";
  EXPECT_LT(lefts[4], lefts[1]) << "Alt+V opened a menu right of \"Volby\", not \"Úpravy\"";
  // On the visual page too: "Úpravy", left of "Aplikace".
  ASSERT_TRUE(X.Key("ctrl+shift+Tab"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return PageShown(X, At, Folder / "page.png") == kVisualPage; }));
  const desktop::TWindow edit = PopUpBy("alt+v");
  ASSERT_NE(0u, edit) << "Alt+V opened no menu on the visual page";
  const auto g = X.Geometry(edit);
  ASSERT_TRUE(g);
  EXPECT_LT(g->X, At.X + desktop_test::kAppMenuX - 60) << "Alt+V opened another menu than \"Úpravy\"";
  ASSERT_TRUE(X.Key("Escape"));
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// The visual page reached by the keys gives the arrows to its instruments'
// tree, which nothing else on the page takes while no instrument is
// selected: Down twice comes to the main panel's row and Right opens its
// branch, whose two panels' eyes then show beside the main panel's.
TEST_P(Keyboard, TheArrowsWalkAndOpenTheTreeOfTheVisualPage) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_NO_FATAL_FAILURE(FocusMain());
  EPage page = PageShown(X, At, Folder / "page.png");
  ASSERT_NE(kNoPage, page);
  for (; page != kVisualPage; page = EPage(page + 1)) {
    ASSERT_TRUE(X.Key("ctrl+Tab"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return PageShown(X, At, Folder / "page.png") == EPage(page + 1); }));
  }
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "tree.png", [&](const QImage& p) {
    return desktop_test::TreeEyes(p, At).size() == 1;
  })) << "the tree does not show the main panel's eye alone (tree.png)";
  ASSERT_TRUE(X.Key("Down Down Right"));
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "opened.png", [&](const QImage& p) {
    return desktop_test::TreeEyes(p, At).size() == 3;
  })) << "the arrows did not open the main panel's branch (opened.png)";
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// The Find dialog's check boxes (points of its client area, which begins
// below the thin frame and the title bar): the inside of each one's square.
constexpr int kClientX = kThinFrame, kClientY = kThinFrame + kThinTitleHeight;
constexpr int kSquareX = 8 + 5 + 2, kCaseSquareY = 41 + 15 + 4 + 2, kWordsSquareY = kCaseSquareY + 20, kSquareIn = 8;

// The dark points inside a square of the dialog's picture.
int MarkPoints(const QImage& p, int y) {
  int n = 0;
  for (int yy = kClientY + y; yy < kClientY + y + kSquareIn; ++yy)
    for (int xx = kClientX + kSquareX; xx < kClientX + kSquareX + kSquareIn; ++xx) n += qGray(p.pixel(xx, yy)) < 100;
  return n;
}

TEST_P(Keyboard, TabReachesTheCheckBoxesOfTheFindDialog) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 79));
  const std::vector<desktop::TWindow> before = desktop_test::WindowsOf(X, Qk5->Pid());
  ASSERT_TRUE(X.Key("ctrl+f"));
  const desktop::TWindow dialog = X.WaitNewWindow(before, Qk5->Pid());
  ASSERT_NE(0u, dialog) << "no Find dialog";
  ASSERT_TRUE(X.WaitSteady(dialog));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == dialog; }));
  const QImage shown = desktop_test::SettledWindow(X, dialog, Folder / "find.png");
  ASSERT_FALSE(shown.isNull());
  // From the text field: OK, Storno, then the first check box, which Space
  // swaps; Tab, the second one.
  const int caseBefore = MarkPoints(shown, kCaseSquareY), wordsBefore = MarkPoints(shown, kWordsSquareY);
  ASSERT_TRUE(X.Key("Tab Tab Tab space"));
  QImage p;
  EXPECT_TRUE(desktop::WaitUntil([&] {
    p = desktop_test::SettledWindow(X, dialog, Folder / "case.png");
    return !p.isNull() && std::abs(MarkPoints(p, kCaseSquareY) - caseBefore) >= kSquareIn;
  })) << "Tab did not reach \"Rozlišovat velikost\": see case.png";
  EXPECT_EQ(wordsBefore, MarkPoints(p, kWordsSquareY));
  ASSERT_TRUE(X.Key("Tab space"));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    p = desktop_test::SettledWindow(X, dialog, Folder / "words.png");
    return !p.isNull() && std::abs(MarkPoints(p, kWordsSquareY) - wordsBefore) >= kSquareIn;
  })) << "Tab did not reach the second check box: see words.png";
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(dialog); }));
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// The row of the start box's path field (points of the window).
constexpr int kPathY = 268, kPathX0 = 12, kPathX1 = 290;

TEST_P(Keyboard, TheArrowsAndTabReachEveryControlOfTheStartBox) {
  StartWithoutApplication();
  const desktop::TWindow box = FocusedOfSize(kBoxW, kBoxH);
  ASSERT_NE(0u, box) << "no start box\n" << Qk5->Err();
  const QImage shown = desktop_test::SettledWindow(X, box, Folder / "box.png");
  ASSERT_FALSE(shown.isNull());
  ASSERT_FALSE(desktop_test::TextOnRow(shown, kPathY, kPathX0, kPathX1));
  // Down: "Otevřít existující aplikaci", which enables the list and the
  // path; Tab: the list, the path field, which takes the text.
  ASSERT_TRUE(X.Key("Down Tab Tab"));
  ASSERT_TRUE(X.Type("abc"));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    const QImage p = desktop_test::SettledWindow(X, box, Folder / "typed.png");
    return !p.isNull() && desktop_test::TextOnRow(p, kPathY, kPathX0, kPathX1);
  })) << "the path field did not take the typed text: see typed.png";
  // Tab: the browse button, which Space presses: the file dialog opens.
  const std::vector<desktop::TWindow> before = desktop_test::WindowsOf(X, Qk5->Pid());
  ASSERT_TRUE(X.Key("Tab space"));
  const desktop::TWindow browse = X.WaitNewWindow(before, Qk5->Pid());
  ASSERT_NE(0u, browse) << "Space did not press the browse button";
  ASSERT_TRUE(X.WaitSteady(browse));
  X.Screenshot(Folder / "browse.png");
  ASSERT_TRUE(X.Activate(browse));
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(browse); }));
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// The new-application wizard that "Vytvořit novou aplikaci" opens (points
// of the window: its thin title bar lies above the client area it lays
// out): its size, the text of its file name field, and the part of the
// page right of the picture.
constexpr int kWizardW = 512, kWizardH = 384 + kThinTitleHeight;
constexpr int kNameX = 295, kNameY = 303 + kThinTitleHeight + 4, kNameW = 200, kNameH = 14;
constexpr int kPageX = 150, kPageY = 8 + kThinTitleHeight, kPageW = 350, kPageH = 330;

// The columns of the region of a picture that hold a dark point.
int DarkColumns(const QImage& p, int x, int y, int w, int h) {
  int n = 0;
  for (int xx = x; xx < x + w; ++xx) {
    bool dark = false;
    for (int yy = y; yy < y + h && !dark; ++yy) dark = qGray(p.pixel(xx, yy)) < 100;
    n += dark;
  }
  return n;
}

// The wizard opens on its Next button: Tab goes on to Finish, the choice
// of the application's kind, the file name field, which takes the typed
// text and selects it by Shift+Home and Shift+End; Shift+Tab back to
// Next, which Space presses: the next page shows.
TEST_P(Keyboard, TabReachesTheFieldsAndButtonsOfTheNewApplicationWizard) {
  StartWithoutApplication();
  ASSERT_NE(0u, FocusedOfSize(kBoxW, kBoxH)) << "no start box\n" << Qk5->Err();
  ASSERT_TRUE(X.Key("Return"));
  const desktop::TWindow wizard = FocusedOfSize(kWizardW, kWizardH);
  ASSERT_NE(0u, wizard) << "no wizard\n" << Qk5->Err();
  const QImage first = desktop_test::SettledWindow(X, wizard, Folder / "wizard.png");
  ASSERT_FALSE(first.isNull());
  ASSERT_TRUE(X.Key("Tab Tab Tab"));
  ASSERT_TRUE(X.Type("zz"));
  QImage typed;
  EXPECT_TRUE(desktop::WaitUntil([&] {
    typed = desktop_test::SettledWindow(X, wizard, Folder / "typed.png");
    return !typed.isNull() && desktop_test::DifferingPoints(first, typed, kNameX, kNameY, kNameW, kNameH) > 5;
  })) << "the file name field did not take the typed text: see typed.png";
  // Shift+Home and Shift+End select the field's text, which Backspace then
  // takes away: nothing dark is left in it but the caret's one column.
  for (const char* keys : {"End shift+Home BackSpace", "Home shift+End BackSpace"}) {
    ASSERT_TRUE(X.Key(keys));
    EXPECT_TRUE(desktop::WaitUntil([&] {
      const QImage cleared = desktop_test::SettledWindow(X, wizard, Folder / "cleared.png");
      return !cleared.isNull() && DarkColumns(cleared, kNameX, kNameY, kNameW, kNameH) <= 1;
    })) << keys << " did not select the field's text: see cleared.png";
    ASSERT_TRUE(X.Type("zz"));
  }
  ASSERT_TRUE(X.Key("shift+Tab shift+Tab shift+Tab space"));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    const QImage next = desktop_test::SettledWindow(X, wizard, Folder / "next.png");
    return !next.isNull() && desktop_test::DifferingPoints(typed, next, kPageX, kPageY, kPageW, kPageH) > 500;
  })) << "Shift+Tab and Space did not press Next: see next.png";
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(Keyboard);

}  // namespace keyboard_desktop
