// Two environments on one application: the second one started on the
// plant says in a box that the application is open in another one. The
// second saves an edit first; the first one's save over it then asks
// ("Soubor byl od načtení změněn jiným programem:") and Escape (No) writes
// nothing, the second one's text staying in the file; asked again, Alt+A
// (Ano, its underlined letter) writes the first one's edit. Once both
// have ended, the mark beside the source is gone.
//
// Where things are: the text page's first line (points of the main
// window) as the source editing test has it.
#include <signal.h>

#include <string>
#include <vector>

#include "screen.h"

namespace two_editors_desktop {

constexpr int kFirstLineX = 30, kFirstLineY = 79;
// A box is lower than this (it is as wide as its text); a main window is not.
constexpr int kBoxHeightBelow = 400;

class TwoEditors : public desktop_test::CPlantTest {
 protected:
  // The first box-sized window of the program that maps, painted (0 when
  // none came within ms).
  desktop::TWindow WaitBox(desktop::CProgram& program, const desktop::fs::path& file, int ms = desktop::kWaitMs) {
    desktop::TWindow box = 0;
    desktop::WaitUntil([&] {
      for (const desktop::TWindow w : X.FindWindows(".+", program.Pid()))
        if (const auto g = X.Geometry(w); g && g->Height < kBoxHeightBelow && X.IsViewable(w) &&
                                          X.WindowName(w).rfind("Okno", 0) != 0)
          box = w;
      return box != 0;
    }, ms);
    if (box == 0) return 0;
    const bool painted = desktop::WaitUntil([&] {
      const QImage shown = desktop_test::SettledWindow(X, box, file);
      return !shown.isNull() && qGray(shown.pixel(shown.width() / 2, shown.height() - 4)) >= 100;
    });
    return painted ? box : 0;
  }
  // Text typed at the start of the source on the text page of the window.
  void TypeAtTheStart(desktop::TWindow window, const desktop::TRect& at, const std::string& text) {
    X.Activate(window);
    ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, at, Folder));
    ASSERT_TRUE(X.Click(at.X + kFirstLineX, at.Y + kFirstLineY));
    ASSERT_TRUE(X.Key("ctrl+Home"));
    ASSERT_TRUE(X.Type(text));
  }
};

TEST_P(TwoEditors, TheSecondIsToldAndASaveOverTheOthersSaveAsks) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  const desktop::fs::path mark = Plant.parent_path() / ".plant.qk.lock";
  EXPECT_TRUE(desktop::fs::exists(mark));

  desktop::CProgram& second = Start(QK_DESKTOP_QK5, {"--stop-after", "300", Plant.string()}, {}, "second");
  const desktop::TWindow told = WaitBox(second, Folder / "told.png");
  ASSERT_NE(0u, told) << "the second environment did not say the application is open\n"
                      << X.WindowsSeen(second.Pid()) << second.Err();
  X.Activate(told);
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(told); }));
  desktop::TWindow secondMain = 0;
  desktop::TRect secondAt;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, second, Folder, secondMain, secondAt));

  // The second one saves first.
  ASSERT_NO_FATAL_FAILURE(TypeAtTheStart(secondMain, secondAt, "(*B*)"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(Plant).rfind("(*B*)comment", 0) == 0; }))
      << desktop::ReadFileText(Plant).substr(0, 80);
  const std::string saved = desktop::ReadFileText(Plant);

  // The first one's save asks, and No writes nothing.
  ASSERT_NO_FATAL_FAILURE(TypeAtTheStart(Main, At, "(*A*)"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  desktop::TWindow asked = WaitBox(*Qk5, Folder / "asked.png");
  ASSERT_NE(0u, asked) << "the save over the other's save did not ask\n" << desktop::ReadFileText(Plant).substr(0, 80);
  X.Activate(asked);
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(asked); }));
  EXPECT_TRUE(desktop::Never([&] { return desktop::ReadFileText(Plant) != saved; }, 2000))
      << desktop::ReadFileText(Plant).substr(0, 80);
  EXPECT_NE(std::string::npos, X.WindowName(Main).find('*')) << "the refused save counts as saved";

  // Asked again, Ano by its underlined letter writes it.
  X.Activate(Main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  asked = WaitBox(*Qk5, Folder / "asked_again.png");
  ASSERT_NE(0u, asked) << "the second save did not ask";
  X.Activate(asked);
  ASSERT_TRUE(X.Key("alt+a"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(Plant).rfind("(*A*)comment", 0) == 0; }))
      << desktop::ReadFileText(Plant).substr(0, 80);
  EXPECT_EQ(std::string::npos, desktop::ReadFileText(Plant).find("(*B*)"));

  for (desktop::CProgram* program : {&second, Qk5}) {
    program->Signal(SIGTERM);
    EXPECT_EQ(0, program->Wait()) << program->Err();
  }
  EXPECT_FALSE(desktop::fs::exists(mark)) << "the mark stayed";
}

QK_DESKTOP_CASES(TwoEditors);

}  // namespace two_editors_desktop
