// The text editor's page of "Nastavení" with the real mouse and keyboard:
// an engineer whose settings give the source a dark grey paper opens the
// dialog from "Nástroje" on the text page; the page's sample source shows
// that paper, and a click on "Standardní barvy" gives it the standard
// paper at once, before OK.
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "menus.h"
#include "plant_copy.h"
#include "registry_files.h"
#include "screen.h"

namespace preferences_sample_desktop {

namespace fs = std::filesystem;

class PreferencesSample : public desktop::CDesktopTest {};

// The text editor's paper colour in the development environment's
// settings: grey 0x404040 (the same in either byte order).
constexpr char kDarkPaper[] =
    "[SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV\\5.0\\IDE\\text editor]\n"
    "\"paper color\"=dword:00404040\n";
constexpr int kPaperGrey = 0x40;
// The dialog's frames have points of that grey too: far fewer than the
// sample's paper (about 258 by 270 points).
constexpr int kFramePoints = 10000, kSamplePoints = 200 * 200;

// The sample source lies 129 points right of the colour list's left edge
// and "Standardní barvy" 326 points below the sample's top.
constexpr int kStandardFromSampleX = -129 + 60, kStandardFromSampleY = 326 + 11;

// The points of the dark paper within a window's box of the screen's
// picture: their count, and the top-left corner of the first run of
// kRun of them in a row (a frame's line of that grey is no wider than it
// is long; the sample's paper is).
struct TPaper {
  int Count = 0, Left = -1, Top = -1;
};
constexpr int kRun = 100;
TPaper DarkPaper(const QImage& p, const desktop::TRect& box) {
  TPaper found;
  for (int y = std::max(0, box.Y); y < std::min(p.height(), box.Y + box.Height); ++y) {
    int run = 0;
    for (int x = std::max(0, box.X); x < std::min(p.width(), box.X + box.Width); ++x) {
      const bool paper = p.pixel(x, y) == qRgb(kPaperGrey, kPaperGrey, kPaperGrey);
      found.Count += paper;
      run = paper ? run + 1 : 0;
      if (run == kRun && found.Top < 0) found.Left = x - kRun + 1, found.Top = y;
    }
  }
  return found;
}

TEST_P(PreferencesSample, TheSampleShowsThePaperOfTheSettingsAndTakesTheStandardColoursAtOnce) {
  const fs::path plant = qk5_test::CopyPlant(Folder / "app");
  const fs::path home = Folder / "qk5" / "home";
  fs::create_directories(desktop_test::UserHive(home).parent_path());
  std::ofstream(desktop_test::UserHive(home), std::ios::binary) << kDarkPaper;
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()}, {}, "qk5");
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  // The source views paint in the text editor's paper of the settings.
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, at, Folder, qRgb(kPaperGrey, kPaperGrey, kPaperGrey)));
  // "Nástroje", its last item "Nastavení...".
  ASSERT_TRUE(X.Activate(main));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == main; }));
  const auto before = desktop_test::WindowsOf(X, qk5.Pid());
  ASSERT_TRUE(X.Key("alt+t"));
  ASSERT_NE(0u, desktop_test::WaitPopUp(X, qk5.Pid(), before)) << "Alt+T opened no menu\n" << qk5.Err();
  ASSERT_TRUE(X.Key("Up Return"));
  const desktop::TWindow dialog = X.WaitWindow("^Nastavení$", qk5.Pid());
  ASSERT_NE(0u, dialog) << "no preferences dialog: " << X.WindowsSeen(qk5.Pid());
  ASSERT_TRUE(X.WaitSteady(dialog));
  const auto box = X.Geometry(dialog);
  ASSERT_TRUE(box);
  // The page's sample in the paper of the settings.
  TPaper paper;
  const bool shown = desktop_test::WaitScreen(X, Folder / "sample.png", [&](const QImage& p) {
    paper = DarkPaper(p, *box);
    return paper.Count > kSamplePoints && paper.Top >= 0;
  });
  ASSERT_TRUE(shown) << "the sample source does not show the paper of the settings (" << paper.Count
                     << " points): see sample.png";
  ASSERT_TRUE(X.Click(paper.Left + kStandardFromSampleX, paper.Top + kStandardFromSampleY));
  const bool standard = desktop_test::WaitScreen(X, Folder / "standard.png", [&](const QImage& p) {
    return DarkPaper(p, *box).Count < kFramePoints;
  });
  EXPECT_TRUE(standard) << "\"Standardní barvy\" left the sample's paper dark: see standard.png";
  // Cancel: the environment keeps its settings.
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(X.WaitNoWindow("^Nastavení$", qk5.Pid()));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(PreferencesSample);

}  // namespace preferences_sample_desktop
