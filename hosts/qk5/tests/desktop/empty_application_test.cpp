// The runtime host on an empty application at a real desktop: the compile
// fails, standard error gives the error, the box "Chyba překladu" names it
// above the count of errors (two lines of text, not the count alone), a
// mouse click on its OK answers it, with and without a window manager,
// and the host ends with exit code 1 within the reaction time of the click.
#include <fstream>

#include "screen.h"

namespace {

namespace fs = std::filesystem;

// The box's OK button from its bottom right corner (points of its client
// area), and the text's column.
constexpr int kOkFromRight = 52, kOkFromBottom = 23, kTextX = 60;

// The rows of the picture between x0 and x1 that start a run of text rows.
int TextLines(const QImage& p, int x0, int x1) {
  int lines = 0;
  bool inText = false;
  for (int y = 0; y < p.height(); ++y) {
    const bool text = desktop_test::TextOnRow(p, y, x0, x1);
    if (text && !inText) ++lines;
    inText = text;
  }
  return lines;
}

class EmptyApplication : public desktop::CDesktopTest {};

TEST_P(EmptyApplication, TheBoxNamesTheErrorAndTheHostEndsWithOne) {
  fs::create_directories(Folder / "app");
  const fs::path app = Folder / "app" / "empty.qk";
  std::ofstream(app, std::ios::binary).close();
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {app.string()});
  const desktop::TWindow box = X.WaitWindow("^Chyba překladu$", run.Pid());
  ASSERT_NE(0u, box) << run.Err();
  EXPECT_TRUE(run.WaitError(app.string() + ": error: Aplikace je prázdná")) << run.Err();
  const QImage shown = desktop_test::SettledWindow(X, box, Folder / "box.png");
  ASSERT_FALSE(shown.isNull());
  // The error's line above the count's, beside the icon and above the
  // button row.
  EXPECT_LE(2, TextLines(shown.copy(0, 0, shown.width(), shown.height() - 2 * kOkFromBottom), kTextX, shown.width() - 4))
      << "see box.png";
  const auto g = X.Geometry(box);
  ASSERT_TRUE(g);
  ASSERT_TRUE(X.Click(g->X + g->Width - kOkFromRight, g->Y + g->Height - kOkFromBottom));
  EXPECT_TRUE(X.WaitNoWindow(".+", run.Pid(), desktop::kReactMs)) << "the click on OK did not end it at once";
  EXPECT_EQ(1, run.Wait()) << run.Err();
}

QK_DESKTOP_CASES(EmptyApplication);

}  // namespace
