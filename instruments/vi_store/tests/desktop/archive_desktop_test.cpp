// The archiver at a real desktop: the runtime host runs the fixture
// archive_desktop.qk on a private X display, with and without a window
// manager, and real X input drives its file box. A click on the strip's
// button opens the box over the instrument's panel, whole on the screen;
// Close ends it without showing anything. Opened again, the file picked in
// the list, "Tabulku v Sheetwright" among the presentations and Show, the
// import's code-page question answered "Bez konverze": the table window
// named after the file shows the archive's columns and a row for every
// record the file held (as many as it has room for), its bars and column
// titles equal to the picture the headless test of the same path
// compares.
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "pictures.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::DifferingPoints;
using desktop_test::Shot;
using desktop_test::TextOnRow;
using desktop_test::WaitScreen;

constexpr int kPanelW = 320, kPanelH = 48;
constexpr char kBoxName[] = "^Výběr archivního souboru$";
constexpr char kCodePageName[] = "^Konverze kódu$";

// Places in the file box's window (its own title bar included), the
// box's layout at 96 pixels an inch.
struct TPlace {
  int X, Y;
};
constexpr TPlace kFirstFile{60, 53}, kTablePresentation{241, 89}, kShow{453, 48}, kClose{453, 77};
// "Bez konverze" in the code-page question.
constexpr TPlace kNoConversion{172, 74};
// In the table window: the band from below its title to the column
// header (the menu, the tool box's four rows, wrapped at the window's
// width, with the edit line), and the DATE column of the data rows right
// of the row numbers (the first row's middle, the row height).
constexpr int kBandY = 20, kBandH = 158;
// The tool box's third row (the style, font and size boxes): its font and
// size boxes list the fonts the display offers, which the headless picture
// has none of, so the band is compared above and below it.
constexpr int kFontRowY = 89, kFontRowH = 24;
constexpr int kFirstRowY = 204, kRowH = 17, kDateX0 = 41, kDateX1 = 91;
// The data rows the window shows above its horizontal scroll bar.
constexpr std::uint32_t kShownRows = 8;

// The number of records a dBase file holds (its header's count).
std::uint32_t Records(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[8] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return 0;
  return h[4] | h[5] << 8 | h[6] << 16 | std::uint32_t(h[7]) << 24;
}

class ArchiveDesktop : public desktop::CDesktopTest {};

TEST_P(ArchiveDesktop, TheFileBoxOpensTheChosenFileInTheTable) {
  const fs::path app = Folder / "app" / "archive_desktop.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "archive_desktop.qk", app);
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  const auto log = [&] { return run.Out() + run.Err(); };
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kPanelW && g->Height == kPanelH) {
        at = *g;
        return true;
      }
    }
    return false;
  })) << log();
  // A few records written: the archive's file beside the application.
  fs::path archive;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (const auto& e : fs::directory_iterator(app.parent_path()))
      if (e.path().extension() == ".DBF" && Records(e.path()) >= 3) archive = e.path();
    return !archive.empty();
  })) << log();
  const auto openBox = [&](const char* shot) {
    EXPECT_TRUE(X.Click(at.X + 20, at.Y + 19));
    const desktop::TWindow box = X.WaitWindow(kBoxName, run.Pid());
    std::optional<desktop::TRect> g;
    if (box != 0) g = X.Geometry(box);
    // Centred on the panel, moved back onto the screen.
    if (g) {
      EXPECT_GE(g->X, 0);
      EXPECT_GE(g->Y, 0);
      EXPECT_LE(g->X + g->Width, Width);
      EXPECT_LE(g->Y + g->Height, Height);
      EXPECT_LT(g->Y, at.Y + kPanelH) << "the box is not over the panel";
    }
    Shot(X, Folder / shot);
    return g;
  };

  // Close shows nothing.
  auto g = openBox("box.png");
  ASSERT_TRUE(g) << log();
  ASSERT_TRUE(X.Click(g->X + kClose.X, g->Y + kClose.Y));
  ASSERT_TRUE(X.WaitNoWindow(kBoxName, run.Pid())) << log();
  EXPECT_TRUE(X.FindWindows("^Sheetwright", run.Pid()).empty());

  // The file, the table, Show.
  g = openBox("box_again.png");
  ASSERT_TRUE(g) << log();
  ASSERT_TRUE(X.Click(g->X + kFirstFile.X, g->Y + kFirstFile.Y));
  ASSERT_TRUE(X.Click(g->X + kTablePresentation.X, g->Y + kTablePresentation.Y));
  const std::uint32_t held = Records(archive);
  ASSERT_TRUE(X.Click(g->X + kShow.X, g->Y + kShow.Y));
  const desktop::TWindow codes = X.WaitWindow(kCodePageName, run.Pid());
  ASSERT_NE(codes, 0u) << log();
  const auto c = X.Geometry(codes);
  ASSERT_TRUE(c);
  ASSERT_TRUE(X.Click(c->X + kNoConversion.X, c->Y + kNoConversion.Y));

  const std::string title =
      "^" + desktop::RegexLiteral("Sheetwright - " + archive.filename().string() + " [ List1 ]") + "$";
  const desktop::TWindow table = X.WaitWindow(title, run.Pid());
  ASSERT_NE(table, 0u) << log();
  const auto t = X.Geometry(table);
  ASSERT_TRUE(t);
  const QImage golden(QString::fromStdString(
      (fs::path(QK_TEST_DATA_DIR) / "golden" / "archiver_file_in_table.png").string()));
  ASSERT_FALSE(golden.isNull());
  int rows = 0;
  ASSERT_TRUE(WaitScreen(X, Folder / "table.png", [&](const QImage& p) {
    rows = 0;
    while (kFirstRowY + (rows + 1) * kRowH < t->Height &&
           TextOnRow(p, t->Y + kFirstRowY + rows * kRowH, t->X + kDateX0, t->X + kDateX1))
      ++rows;
    const QImage shown = p.copy(t->X, t->Y, golden.width(), golden.height());
    const int below = kFontRowY + kFontRowH;
    return rows >= int(std::min(held, kShownRows)) &&
           DifferingPoints(shown, golden, 0, kBandY, golden.width(), kFontRowY - kBandY) == 0 &&
           DifferingPoints(shown, golden, 0, below, golden.width(), kBandY + kBandH - below) == 0;
  })) << "rows " << rows << " of " << held << "\n" << log();

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(ArchiveDesktop);

}  // namespace
