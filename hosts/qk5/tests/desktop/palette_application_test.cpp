// An application made as a new user makes one, with the real mouse and
// keys on both kinds of display: qk5 started in a fresh folder, the
// new-application wizard gone through to its summary, then every class of
// the instrument palette's first page (the flat instruments' icons that
// its pane shows as it opens them, the last row in part) dragged onto the
// wizard's first panel. F7 reports the compile a success, as it does for
// the wizard's application before the drops (told apart from the end of a
// compile that fails); the saved application then checks in qkcheck
// without an error and runs in qk5run, which a stop signal ends with exit
// code 0, and F5 runs it in the environment without an error box. The
// classes come from the palette's pane itself (an icon in each cell it
// shows), so the test follows what the palette offers; the saved source
// tells which classes they were.
//
// Where things are: the start box and the wizard as new_application.h has
// them; the main window fills the screen from its top-left corner; the
// palette's tree and pane as palette_scroll_test.cpp finds them, its cells
// kCell apart from the first icon's middle; the wizard's first panel in
// the visual editor at kPanel of the work area, the text page's message
// pane at kMessages (points of the window).
#include <signal.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "hello_output.h"
#include "new_application.h"
#include "screen.h"

namespace palette_application_desktop {

// The palette's "Ploché přístroje" row; the middle of its first icon and
// the cells' pitch (the widest icon and the palette's spares, with its
// label below), four a row at the palette's default size; the pane's lower
// edge there. An icon is 40 points square.
constexpr int kFlatNodeX = 80, kFlatNodeY = 97;
constexpr int kFirstIconX = 168, kFirstIconY = 71, kCellW = 59, kCellH = 61, kColumns = 4;
constexpr int kPaneBottom = 306;
constexpr int kIconHalf = 20;
// The fewest rows of an icon that the pane shows for it to count as shown.
constexpr int kShownRows = 6;
// The wizard's first panel in the work area (the main panel's place, the
// first panel at its origin) and its size, without the panel switch at
// its right; the drops stand kDrop apart from kDropFirst on it, five a row.
constexpr int kPanelX = 28, kPanelY = 46, kPanelW = 540, kPanelH = 480;
constexpr int kDropFirstX = 12, kDropFirstY = 12, kDropW = 105, kDropH = 118, kDropColumns = 5;
// The text page's message pane: the columns its lines start in and the
// rows it shows; a message line's ink is at most kLineInk rows high.
constexpr int kMessagesX0 = 10, kMessagesX1 = 700, kMessagesY0 = 738, kMessagesY1 = 935;
constexpr int kLineInk = 13;
// The source page's first line.
constexpr int kFirstLineY = 79;

// A cell of the pane that shows an icon: where a press takes it (points
// of the palette).
struct TCell {
  int X, Y;
};

// The cells of the first page: the pane's cells down to the last row whose
// icons it shows in part, each with an icon in the part shown (points that
// are not the pane's face, in more than half of it).
std::vector<TCell> FirstPage(const QImage& p) {
  std::vector<TCell> cells;
  for (int top = kFirstIconY - kIconHalf; top + kShownRows <= kPaneBottom; top += kCellH)
    for (int column = 0; column < kColumns; ++column) {
      const int cx = kFirstIconX + column * kCellW, bottom = std::min(top + 2 * kIconHalf, kPaneBottom - 1);
      const QRgb face = p.pixel(cx - kCellW / 2 + 1, top);
      int other = 0;
      for (int y = top + 1; y < bottom - 1; ++y)
        for (int x = cx - kIconHalf + 1; x < cx + kIconHalf - 1; ++x)
          if (p.pixel(x, y) != face) ++other;
      if (2 * other > (bottom - top - 2) * (2 * kIconHalf - 2)) cells.push_back({cx, (top + bottom) / 2});
    }
  return cells;
}

// The message pane's last line: its rows of ink up to the lowest one
// (null when the pane holds none).
QImage LastMessageLine(const QImage& p, const desktop::TRect& at) {
  for (int y = at.Y + kMessagesY1; y >= at.Y + kMessagesY0 + kLineInk; --y)
    if (desktop_test::TextOnRow(p, y, at.X + kMessagesX0, at.X + kMessagesX1))
      return p.copy(at.X + kMessagesX0, y - kLineInk + 1, kMessagesX1 - kMessagesX0, kLineInk)
          .convertToFormat(QImage::Format_RGB32);
  return QImage();
}

// The instruments a source declares ("class name;" lines): their names.
std::set<std::string> Declared(const std::string& source) {
  std::set<std::string> names;
  static const std::regex declaration(R"(^\s*[a-z_0-9]+ ([A-Za-z_0-9]+);\s*$)");
  std::istringstream lines(source);
  std::smatch m;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, m, declaration)) names.insert(m[1]);
  return names;
}

class PaletteApplication : public desktop_test::CPlantTest {
 protected:
  // The message pane's part of a picture of the screen.
  QImage Messages(const QImage& screen) const {
    return screen.copy(At.X + kMessagesX0, At.Y + kMessagesY0, kMessagesX1 - kMessagesX0, kMessagesY1 - kMessagesY0)
        .convertToFormat(QImage::Format_RGB32);
  }
  // F7 with the mouse over the work area: the source page, its message
  // pane other than the pane before (in pane, the pane after) and painted
  // whole; the compile's last message line (null when none came).
  QImage CompileLine(const std::string& shot, QImage& pane) {
    const QImage before = pane;
    X.Activate(Main);
    if (!X.MoveMouse(At.X + 1000, At.Y + 600) || !X.Key("F7")) return QImage();
    QImage shown, last;
    const bool painted = desktop::WaitUntil([&] {
      const QImage p = desktop_test::Shot(X, Folder / (shot + ".png"));
      if (p.isNull() || p.pixel(At.X + 900, At.Y + 400) != qRgb(255, 255, 255)) return false;
      const QImage now = Messages(p);
      const bool settled = now != before && now == last;
      last = now;
      shown = p;
      return settled;
    });
    if (!painted) return QImage();
    pane = last;
    return LastMessageLine(shown, At);
  }
  // The source's first line clicked, and keys pressed from its start.
  bool AtTheFirstLine(const std::string& keys) {
    X.AfterDoubleClickTime();
    return X.Click(At.X + 300, At.Y + kFirstLineY) && X.Key("ctrl+Home") && X.Key(keys);
  }

  desktop::fs::path App;
};

TEST_P(PaletteApplication, EveryClassOfThePalettesFirstPageCompilesAndRunsAlike) {
  // A fresh folder: the projects folder the wizard proposes, empty.
  const desktop::fs::path user = Folder / "user";
  desktop::fs::create_directories(user / desktop_test::kProjectsFolder);
  Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "600"}, {{"HOME", user.string()}});
  ASSERT_NO_FATAL_FAILURE(desktop_test::MakeNewApplication(X, *Qk5, Folder));
  App = user / desktop_test::kProjectsFolder / desktop_test::kNewApplicationFile;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, *Qk5, Folder, Main, At));
  desktop::CProgram& qk5 = *Qk5;
  const std::string made = desktop::ReadFileText(App);
  ASSERT_FALSE(made.empty()) << App;

  // The compile's last line for the application as the wizard made it,
  // the success line the compile after the drops must show: first made
  // other than the line of a compile that fails ("@@" at the start of the
  // source), then the source as made again.
  QImage pane;
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  ASSERT_TRUE(AtTheFirstLine("at at space"));
  const QImage refused = CompileLine("refused", pane);
  ASSERT_FALSE(refused.isNull()) << "F7 showed no message (refused.png)";
  ASSERT_TRUE(AtTheFirstLine("Delete Delete Delete"));
  const QImage success = CompileLine("compiled_as_made", pane);
  ASSERT_FALSE(success.isNull()) << "F7 showed no message (compiled_as_made.png)";
  ASSERT_NE(refused, success) << "a failed compile and the wizard's own end alike (refused.png, compiled_as_made.png)";
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToVisualPage(X, At, Folder));

  // The palette's flat instruments.
  const desktop::TWindow palette = OpenPalette();
  ASSERT_NE(0u, palette) << qk5.Err();
  const auto p = X.Geometry(palette);
  ASSERT_TRUE(p);
  ASSERT_TRUE(X.Click(p->X + kFlatNodeX, p->Y + kFlatNodeY));
  std::vector<TCell> cells;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const QImage icons = desktop_test::SettledWindow(X, palette, Folder / "first_page.png");
    cells = icons.isNull() ? std::vector<TCell>() : FirstPage(icons);
    return cells.size() > 2;
  })) << "the flat instruments' icons did not show (first_page.png)";

  // Each icon dropped on the panel, the later ones first, so that no
  // instrument placed lies over a later drop's point; each drop paints
  // its instrument (selected) there.
  const int panelX = At.X + desktop_test::kAreaX + kPanelX, panelY = At.Y + desktop_test::kAreaY + kPanelY;
  for (std::size_t k = cells.size(); k-- > 0;) {
    const int dropX = panelX + kDropFirstX + int(k % kDropColumns) * kDropW;
    const int dropY = panelY + kDropFirstY + int(k / kDropColumns) * kDropH;
    ASSERT_LT(dropX, panelX + kPanelW);
    ASSERT_LT(dropY, panelY + kPanelH);
    const QImage before = desktop_test::Shot(X, Folder / "before_drop.png");
    ASSERT_FALSE(before.isNull());
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Drag(p->X + cells[k].X, p->Y + cells[k].Y, dropX + 4, dropY + 4));
    EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "dropped.png", [&](const QImage& s) {
      return desktop_test::DifferingPoints(before, s, dropX, dropY, 40, 30) > 0;
    })) << "the icon of cell " << k << " placed nothing (first_page.png, dropped.png)";
  }

  // F7: the compile's success line, as for the application as made.
  const QImage compiled = CompileLine("compiled", pane);
  EXPECT_TRUE(!compiled.isNull() && compiled == success) << "F7 reports no success (compiled.png)";

  // Ctrl+S writes an instrument a drop.
  ASSERT_TRUE(X.Key("ctrl+s"));
  std::set<std::string> placed;
  const std::set<std::string> wizards = Declared(made);
  const bool saved = desktop::WaitUntil([&] {
    placed.clear();
    for (const std::string& name : Declared(desktop::ReadFileText(App)))
      if (!wizards.count(name)) placed.insert(name);
    return placed.size() >= cells.size();
  });
  std::string classes;
  for (const std::string& name : placed) classes += " " + name;
  EXPECT_TRUE(saved) << "saved" << classes << " for " << cells.size() << " icons";
  EXPECT_EQ(cells.size(), placed.size()) << classes;

  // qkcheck, as from a shell: no error and exit code 0 (the warnings are
  // the compile's own, which F7 lists too).
  desktop::CProgram& check =
      Start((desktop::RunDirectory() / "qkcheck").string(), {App.string()}, {}, "qkcheck");
  EXPECT_EQ(0, check.Wait()) << check.Out() << check.Err();
  EXPECT_EQ(std::string::npos, check.Out().find(": error: ")) << check.Out() << classes;

  // qk5run runs it; SIGTERM ends it with exit code 0.
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "120", App.string()}, {}, "qk5run");
  EXPECT_TRUE(run.WaitOutput(qk5run_test::kRunning)) << run.Out() << run.Err() << classes;
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Out() << run.Err();

  // F5 in the environment runs it without an error box; Shift+F5 stops it.
  const std::vector<desktop::TWindow> windows = desktop_test::WindowsOf(X, qk5.Pid());
  ASSERT_TRUE(X.Activate(Main));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 200));
  const std::size_t out = qk5.Out().size();
  ASSERT_TRUE(X.Key("F5"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return qk5.Out().find(qk5run_test::kRunning, out) != std::string::npos; }))
      << qk5.Out().substr(out) << qk5.Err() << classes;
  for (const desktop::TWindow w : X.FindWindows("Chyba", qk5.Pid()))
    EXPECT_NE(windows.end(), std::find(windows.begin(), windows.end(), w)) << "an error box: " << X.WindowName(w);
  X.Restore(Main);
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsViewable(Main) && !X.IsIconic(Main); }));
  ASSERT_TRUE(X.Activate(Main));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 200));
  EXPECT_TRUE(desktop_test::KeysStopTheRun(X, qk5, "shift+F5"));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(PaletteApplication);

}  // namespace palette_application_desktop
