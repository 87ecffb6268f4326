// The 3D data viewer at a real desktop: the runtime host runs the fixture
// viewer3d_desktop.qk over a stored minute of history at a clock that
// starts at the minute's end, on a private X display with and without a
// window manager, and real X input drives the viewer. Alt+B switches
// browse mode on (the time cursor's plane shows); Home shows the stored
// minute, End the last page and Shift+Left the page before it (the
// fixture's sequencer logs where the time window starts); a click on the
// chart puts the cursor's plane under the pointer, and a drag takes it
// along; Alt+B again ends browse mode. A right click opens the pop-up
// menu with the texts of the run directory's qkrunmsg.ini (its picture
// equals its golden); on the small viewer at the screen's right edge the
// menu is shifted left to end at the edge. The small viewer's menu letter
// opens its Y-axis dialog: the end of the value range typed after the
// label's access key and confirmed by Return reaches the viewer (the
// sequencer logs it); typed and dropped by Escape it does not, so the next
// confirmed value follows the first.
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "desktop_fixture.h"
#include "golden_files.h"
#include "minute_history.h"
#include "pictures.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;

// The panels' windows (the fixture's sizes): the chart's panel and the
// small one at the screen's right edge.
constexpr int kPanelWidth = 480, kPanelHeight = 320;
constexpr int kEdgeWidth = 140, kEdgeHeight = 100;
// The row of the chart's box where the picks are made (above the blocks
// but for b's last ones, left of the click), and the columns of a click
// and of a drag's end, in the panel's window.
constexpr int kPickRow = 140;
constexpr int kClickX = 200, kDragToX = 300;
// How far from the pointer the cursor's plane may stand on that row.
constexpr int kCursorSlack = 20;
// How long an input's effect may take before the input is made again,
// and how often it is made.
constexpr int kShownMs = 20000;
constexpr int kTries = 3;
// How far the program's present has to be past the stored minute for its
// archive to hold a second after it.
constexpr std::chrono::seconds kPastTheMinute{2};
// The log's lines of the fixture's sequencer.
constexpr char kWindowLine[] = "window at";
constexpr char kRangeEndLine[] = "range end";
// The Y-axis dialog: its title, the access key of "Rozsah do:" and the
// keys that clear a count box's text.
constexpr char kYAxisTitle[] = "^Osa Y$";
constexpr char kRangeEndKey[] = "alt+d";
constexpr int kClearKeys = 24;

// The menu's texts of the test's run directory (the rest keep their defaults).
constexpr char kMenuTexts[] =
    "[data_viewer]\r\n"
    "_mTimeCursorOn = Listovat v historii\r\n"
    "_mTimeCursorOnP = 0\r\n"
    "_mPrint = Vytisknout graf\r\n";

// The middle of the time cursor's plane on a row of the screen's picture
// between x0 and x1: of its points, the translucent red plane over the
// white background (the peach limit plane has less blue than green);
// nullopt when the row shows none.
std::optional<int> CursorOnRow(const QImage& p, int y, int x0, int x1) {
  long sum = 0;
  int n = 0;
  for (int x = x0; x < x1 && x < p.width(); ++x) {
    const QRgb c = p.pixel(x, y);
    if (qRed(c) > 230 && qRed(c) > qGreen(c) + 25 && std::abs(qGreen(c) - qBlue(c)) < 12) {
      sum += x;
      ++n;
    }
  }
  if (n < 3) return std::nullopt;
  return int(sum / n);
}

class Viewer3DDesktop : public desktop::CDesktopTest {
 protected:
  // A run directory of the test's own, so that its qkrunmsg.ini reaches
  // this run only: the host program linked in (the runtime takes the
  // folder of its program for the run directory) beside links to the
  // built libraries and plug-ins.
  fs::path RunDirectory() {
    const fs::path built = desktop::RunDirectory();
    const fs::path run = Folder / "bin";
    fs::create_directories(run);
    for (const fs::directory_entry& e : fs::directory_iterator(built)) {
      const fs::path to = run / e.path().filename();
      if (e.path().filename() == fs::path(QK_DESKTOP_QK5RUN).filename()) {
        std::error_code ec;
        fs::create_hard_link(e.path(), to, ec);
        if (ec) fs::copy_file(e.path(), to);
      } else {
        fs::create_symlink(e.path(), to);
      }
    }
    std::ofstream(run / "qkrunmsg.ini", std::ios::binary) << w32::Utf8ToCp1250(kMenuTexts);
    return run;
  }
  // The application beside its stored minute.
  fs::path Application() {
    const fs::path app = Folder / "app" / "viewer3d_desktop.qk";
    fs::create_directories(app.parent_path());
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "desktop" / "viewer3d_desktop.qk", app);
    std::vector<vi_deview3d_test::TStoredRow> rows;
    vi_deview3d_test::AddMinute(rows, 0, 0);
    std::string error;
    EXPECT_TRUE(vi_deview3d_test::StoreHistory(app.parent_path() / "viewer3d_desktop.sqlite", rows, 0, error)) << error;
    return app;
  }
  // The program's window of a size.
  bool PanelWindow(const desktop::CProgram& run, int width, int height, desktop::TWindow& w, desktop::TRect& at) {
    return desktop::WaitUntil([&] {
      for (desktop::TWindow c : X.FindWindows("^$", run.Pid())) {
        const auto g = X.Geometry(c);
        if (g && g->Width == width && g->Height == height) {
          w = c;
          at = *g;
          return true;
        }
      }
      return false;
    });
  }
  static std::string Log(const desktop::CProgram& run) { return run.Out() + run.Err(); }
  // The window starts the sequencer logged, in seconds after the stored
  // minute's start, in their order.
  static std::vector<double> WindowStarts(const desktop::CProgram& run) { return Logged(run, kWindowLine); }
  // The numbers of the log's lines of a kind, in their order.
  static std::vector<double> Logged(const desktop::CProgram& run, const char* kind) {
    std::vector<double> numbers;
    const std::size_t length = std::strlen(kind);
    std::istringstream in(Log(run));
    for (std::string line; std::getline(in, line);)
      if (const std::size_t a = line.find(kind); a != std::string::npos)
        numbers.push_back(std::atof(line.c_str() + a + length));
    return numbers;
  }
  // The small viewer's Y-axis dialog opened from its menu by the entry's
  // letter; the range's end typed over the box's text after the label's
  // access key; the dialog ended by the key given. True once it is gone.
  bool TypeRangeEnd(const desktop::CProgram& run, const desktop::TRect& edgeAt,
                    const std::vector<desktop::TWindow>& known, const std::string& typed, const char* end) {
    if (!Until([&] { return X.Click(edgeAt.X + kEdgeWidth / 2, edgeAt.Y + kEdgeHeight / 2, 3); }, "range_menu.png",
               [&](const QImage&) { return OtherWindow(run, known).has_value(); }))
      return false;
    if (!X.Key("o")) return false;
    const desktop::TWindow dialog = X.WaitWindow(kYAxisTitle, run.Pid());
    if (dialog == 0 || !X.Activate(dialog) || !desktop::WaitUntil([&] { return X.FocusedWindow() == dialog; }, 10000))
      return false;
    std::string clear = "End";
    for (int i = 0; i < kClearKeys; ++i) clear += " BackSpace";
    if (!X.Key(kRangeEndKey) || !X.Key(clear) || !X.Type(typed) || !X.Key(end)) return false;
    return X.WaitNoWindow(kYAxisTitle, run.Pid());
  }
  // Makes the input until the log's latest window start satisfies ok.
  bool KeyMovesWindow(const desktop::CProgram& run, const char* key, const std::function<bool(double)>& ok) {
    const std::size_t before = WindowStarts(run).size();
    for (int attempt = 0; attempt < kTries; ++attempt) {
      if (!X.Key(key)) return false;
      if (desktop::WaitUntil([&] {
            const std::vector<double> s = WindowStarts(run);
            return s.size() > before && ok(s.back());
          }, kShownMs))
        return true;
    }
    return false;
  }
  // Makes the input until the screen shows its effect.
  bool Until(const std::function<bool()>& input, const char* picture, const std::function<bool(const QImage&)>& shown) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
      if (!input()) return false;
      if (desktop_test::WaitScreen(X, Folder / picture, shown, kShownMs)) return true;
    }
    return false;
  }
  // The program's window without a name that is none of these (its
  // pop-up menu; the log window has a name).
  std::optional<desktop::TRect> OtherWindow(const desktop::CProgram& run, const std::vector<desktop::TWindow>& known,
                                            desktop::TWindow* which = nullptr) {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      if (std::find(known.begin(), known.end(), w) != known.end()) continue;
      if (const auto g = X.Geometry(w); g && g->Width > 20 && g->Height > 20) {
        if (which != nullptr) *which = w;
        return g;
      }
    }
    return std::nullopt;
  }
  // Keeps the next press apart from the last one by the double-click
  // interval.
  void Pause() const { X.AfterDoubleClickTime(); }
};

TEST_P(Viewer3DDesktop, BrowseKeysPicksAndThePopUpMenu) {
  std::vector<std::pair<std::string, std::string>> environment =
      qk5run_test::FixedClockEnvironment(vi_deview3d_test::kStoredMinuteEnd);
  ASSERT_FALSE(environment.empty()) << "the set clock needs the package libfaketime (scripts/bootstrap)";
  const fs::path app = Application();
  const fs::path run = RunDirectory();
  ASSERT_FALSE(HasFailure());
  // The program's clock starts at the stored minute's end when it starts.
  const auto started = std::chrono::steady_clock::now();
  desktop::CProgram& qk5run =
      Start((run / fs::path(QK_DESKTOP_QK5RUN).filename()).string(), {"--stop-after", "300", app.string()}, environment);
  desktop::TWindow panel = 0, edge = 0;
  desktop::TRect at, edgeAt;
  ASSERT_TRUE(PanelWindow(qk5run, kPanelWidth, kPanelHeight, panel, at)) << Log(qk5run);
  ASSERT_TRUE(PanelWindow(qk5run, kEdgeWidth, kEdgeHeight, edge, edgeAt)) << Log(qk5run);
  // Live reading: the window follows the present, which lies after the
  // stored minute.
  ASSERT_TRUE(desktop::WaitUntil([&] { return !WindowStarts(qk5run).empty(); })) << Log(qk5run);
  const auto activate = [&](desktop::TWindow w) {
    return X.Activate(w) && desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000);
  };
  ASSERT_TRUE(activate(panel));
  const int rowY = at.Y + kPickRow;
  const auto cursor = [&](const QImage& p) { return CursorOnRow(p, rowY, at.X, at.X + kPanelWidth); };
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "live.png", [&](const QImage& p) { return !cursor(p); }))
      << "a cursor plane in live mode (live.png)";

  // Browsing reads what the archive holds when it starts. The archive
  // holds a second past the stored minute once the program's present is
  // there (a fast machine gets here within the run's first second), and
  // only then has the last page (End below) one past the stored minute.
  ASSERT_TRUE(desktop::WaitUntil([&] { return std::chrono::steady_clock::now() - started > kPastTheMinute; }));
  // Alt+B: browse mode, with the cursor's plane; Home: the stored minute.
  ASSERT_TRUE(Until([&] { return X.Key("alt+b"); }, "browse.png", [&](const QImage& p) { return cursor(p).has_value(); }))
      << "Alt+B showed no time cursor (browse.png)\n" << Log(qk5run);
  Pause();
  ASSERT_TRUE(KeyMovesWindow(qk5run, "Home", [](double s) { return std::abs(s) < 0.5; }))
      << "Home did not show the stored minute\n" << Log(qk5run);
  // End: the last page, which reaches past the stored minute; Shift+Left
  // pages back to the stored minute (a Left without the Shift would only
  // step the cursor within the page).
  ASSERT_TRUE(KeyMovesWindow(qk5run, "End", [](double s) { return s > 0.5; }))
      << "End did not show the last page\n" << Log(qk5run);
  ASSERT_TRUE(KeyMovesWindow(qk5run, "shift+Left", [](double s) { return std::abs(s) < 0.5; }))
      << "Shift+Left did not page back to the stored minute\n" << Log(qk5run);

  // A click puts the plane under the pointer; a drag takes it along.
  Pause();
  int shownAt = -1;
  const auto near = [&](int x) {
    return [&, x](const QImage& p) {
      const auto c = cursor(p);
      shownAt = c ? *c : -1;
      return c && std::abs(*c - x) <= kCursorSlack;
    };
  };
  EXPECT_TRUE(Until([&] { return X.Click(at.X + kClickX, rowY); }, "clicked.png", near(at.X + kClickX)))
      << "the plane is at " << shownAt << ", not at the click's " << at.X + kClickX << " (clicked.png)";
  Pause();
  EXPECT_TRUE(Until([&] { return X.Drag(at.X + kClickX, rowY, at.X + kDragToX, rowY); }, "dragged.png",
                    near(at.X + kDragToX)))
      << "the plane is at " << shownAt << ", not at the drag's end " << at.X + kDragToX << " (dragged.png)";

  // Alt+B again: live mode, without the plane.
  Pause();
  ASSERT_TRUE(activate(panel));
  EXPECT_TRUE(Until([&] { return X.Key("alt+b"); }, "live_again.png", [&](const QImage& p) { return !cursor(p); }))
      << "Alt+B left the time cursor (live_again.png)";

  // The right click's menu with the run directory's texts; Escape closes it.
  Pause();
  desktop::TWindow menu = 0;
  std::optional<desktop::TRect> menuAt;
  EXPECT_TRUE(Until([&] { return X.Click(at.X + kPanelWidth / 2, rowY, 3); }, "menu.png",
                    [&](const QImage&) { return (menuAt = OtherWindow(qk5run, {panel, edge}, &menu)).has_value(); }))
      << "no pop-up menu (menu.png)";
  if (menuAt) {
    ExpectGolden("dv3d_desktop_menu", desktop_test::SettledWindow(X, menu, Folder / "menu_window.png"), 8, 0.02);
    ASSERT_TRUE(X.Key("Escape"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !OtherWindow(qk5run, {panel, edge}); }, kShownMs));
  }

  // On the small viewer at the right edge the menu, wider than it, would
  // stand past the screen's edge centred under it: it ends at the edge.
  Pause();
  ASSERT_TRUE(activate(edge));
  menuAt.reset();
  EXPECT_TRUE(Until([&] { return X.Click(edgeAt.X + kEdgeWidth / 2, edgeAt.Y + kEdgeHeight / 2, 3); },
                    "edge_menu.png",
                    [&](const QImage&) { return (menuAt = OtherWindow(qk5run, {panel, edge})).has_value(); }))
      << "no pop-up menu at the edge (edge_menu.png)";
  if (menuAt) {
    EXPECT_GT(edgeAt.X + (kEdgeWidth + menuAt->Width) / 2, Width) << "the menu would fit centred";
    EXPECT_EQ(menuAt->X + menuAt->Width, Width) << menuAt->X << " + " << menuAt->Width;
    ASSERT_TRUE(X.Key("Escape"));
  }

  // The small viewer's Y-axis dialog: Return takes the typed end of the
  // range, Escape drops it, and the next Return takes its own.
  ASSERT_TRUE(desktop::WaitUntil([&] { return !OtherWindow(qk5run, {panel, edge}); }, kShownMs));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !Logged(qk5run, kRangeEndLine).empty(); })) << Log(qk5run);
  EXPECT_EQ(Logged(qk5run, kRangeEndLine), std::vector<double>{100}) << Log(qk5run);
  const std::vector<desktop::TWindow> known = {panel, edge};
  Pause();
  ASSERT_TRUE(TypeRangeEnd(qk5run, edgeAt, known, "250", "Return")) << Log(qk5run);
  EXPECT_TRUE(desktop::WaitUntil([&] { return Logged(qk5run, kRangeEndLine).size() >= 2; })) << Log(qk5run);
  Pause();
  ASSERT_TRUE(TypeRangeEnd(qk5run, edgeAt, known, "999", "Escape")) << Log(qk5run);
  Pause();
  ASSERT_TRUE(TypeRangeEnd(qk5run, edgeAt, known, "300", "Return")) << Log(qk5run);
  EXPECT_TRUE(desktop::WaitUntil([&] { return Logged(qk5run, kRangeEndLine).size() >= 3; })) << Log(qk5run);
  EXPECT_EQ(Logged(qk5run, kRangeEndLine), (std::vector<double>{100, 250, 300})) << Log(qk5run);

  qk5run.Signal(SIGTERM);
  EXPECT_EQ(0, qk5run.Wait()) << qk5run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(Viewer3DDesktop);

}  // namespace
