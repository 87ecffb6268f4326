// The data viewer's own tool bar on the main job's plant (examples/plant)
// run by qk5run on its Historie tab, clicked with the real mouse: the mode
// button turns the chart into the table of values and back, the browse
// button goes into browsing (its pressed look) and enables the clock
// button, whose click opens the start time's dialog. The generator's
// window, which opens over the panel, is moved aside from outside first.
// Each viewer of the tab prints: the data viewer its chart at once from
// its pop-up menu ("Tisknout"), the alarm viewer its list from its print
// tool; each PDF holds the viewer's texts. Browsing by the keys: once the
// browse button (the time cursor) is on, Home takes the cursor's line to
// the first data; a date typed over the start time's selected date moves
// the window to it; the settings button's "Délka osy" gives the window
// another width.
//
// Where things are (points of the plant's panel): the tool bar's buttons,
// the viewer's area below them and its plot right of the axis.
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../../../platform/views/tests/pdf_text.h"
#include "frames.h"
#include "history_rows.h"
#include "screen.h"
#include "testkit/example_files.h"

namespace plant_history_tools_desktop {

namespace fs = std::filesystem;

constexpr int kToolY = 37, kModeX = 14, kClockX = 44, kBrowseX = 69, kSettingsX = 97;
// The plot, right of the Y axis and above the time axis.
const QRect kPlot(50, 55, 505, 125);
// Points of the start time's dialog (its client area below the thin frame
// and title bar): a point of the date in the box; and of the settings
// sheet: the time axis's length ("Délka osy"), the OK button from the
// sheet's bottom right corner.
constexpr int kStartDateX = 30, kStartDateY = desktop_test::kThinFrame + desktop_test::kThinTitleHeight + 25;
constexpr int kAxisLengthX = 300, kAxisLengthY = 62, kSheetOkFromRight = 149, kSheetOkFromBottom = 21;
constexpr int kButtonHalf = 13;
// The alarm viewer's print tool (its tool bar below the data viewer).
constexpr int kAlarmPrintX = 70, kAlarmToolY = 236;
// The log's line of the plant's temperature alarm as it rises.
constexpr char kRise[] = "alarm: voda je příliš horká";
using desktop_test::kPanelWidth;
const QRect kViewerArea(0, 50, 560, 160);

class PlantHistoryTools : public desktop::CDesktopTest {
 protected:
  // prepare sees the copy's folder before the run starts.
  void StartPlant(const std::vector<std::pair<std::string, std::string>>& environment = {},
                  const std::function<void(const fs::path&)>& prepare = nullptr) {
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
    fs::remove(Folder / "app" / "plant.sqlite");
    if (prepare) {
      ASSERT_NO_FATAL_FAILURE(prepare(Folder / "app"));
    }
    const fs::path plant = Folder / "app" / "plant.qk";
    std::string text = desktop::ReadFileText(plant);
    const std::string chosen = "start_panel : real {init_value = 1}";
    const auto at = text.find(chosen);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, chosen.size(), "start_panel : real {init_value = 4}");
    std::ofstream(plant, std::ios::binary) << text;
    Run = &Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", plant.string()}, environment, "qk5run");
    ASSERT_TRUE(desktop::WaitUntil([&] { return (Panel = desktop_test::FindPlantPanel(X, Run->Pid(), &At)) != 0; }))
        << Run->Err();
    ASSERT_TRUE(Run->WaitOutput("plant: teplota ="));
    // The generator's window, where it is shown (a window manager may
    // place it elsewhere or keep it iconified).
    const desktop::TWindow gen = desktop_test::FindGenerator(X, Run->Pid());
    ASSERT_NE(0u, gen) << "no generator window";
    if (X.IsViewable(gen)) {
      ASSERT_TRUE(X.MoveWindow(gen, At.X + kPanelWidth + 20, At.Y + 400));
    }
  }
  QImage Shot() { return desktop_test::Shot(X, Folder / "screen.png"); }
  QImage Viewer(const QImage& screen) const { return screen.copy(kViewerArea.translated(At.X, At.Y)); }
  QImage Button(const QImage& screen, int x) const {
    return screen.copy(At.X + x - kButtonHalf, At.Y + kToolY - kButtonHalf, 2 * kButtonHalf, 2 * kButtonHalf);
  }
  // Points that differ between two pictures of the same size.
  static int Differing(const QImage& a, const QImage& b) {
    return desktop_test::DifferingPoints(a, b, 0, 0, a.width(), a.height());
  }
  // The screen once two pictures in a row show the same button.
  QImage SettledButton(int x) {
    QImage shown;
    desktop::WaitUntil([&] {
      const QImage again = Button(Shot(), x);
      const bool same = !again.isNull() && again == shown;
      shown = again;
      return same;
    });
    return shown;
  }
  // The points of the plot that show a series (the plant's green, red and
  // yellow), and the columns that hold one.
  static bool SeriesPoint(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return b < 90 && ((r > 180 && g < 90) || (g > 120 && r < 90) || (r > 150 && g > 110));
  }
  std::vector<int> SeriesColumns(const QImage& screen) const {
    std::vector<int> columns;
    const QRect plot = kPlot.translated(At.X, At.Y);
    for (int x = plot.left(); x <= plot.right() && x < screen.width(); ++x)
      for (int y = plot.top(); y <= plot.bottom() && y < screen.height(); ++y)
        if (SeriesPoint(screen.pixel(x, y))) {
          columns.push_back(x);
          break;
        }
    return columns;
  }
  // The box a tool button opens, titled so, once it is steady; its place.
  ::testing::AssertionResult OpenByTool(int x, const std::string& title, desktop::TRect& placed) {
    if (!X.Click(At.X + x, At.Y + kToolY)) return ::testing::AssertionFailure() << "xdotool click";
    const desktop::TWindow w = X.WaitWindow(title, Run->Pid());
    const auto g = w != 0 && X.WaitSteady(w) ? X.Geometry(w) : std::nullopt;
    if (!g) return ::testing::AssertionFailure() << "the tool opens no " << title << "\n" << Run->Err();
    placed = *g;
    return ::testing::AssertionSuccess();
  }
  // The browse button pressed once the chart shows the run's values; true
  // once the clock button is enabled (browsing).
  bool BrowseOn() {
    if (!desktop_test::WaitScreen(X, Folder / "values.png", [&](const QImage& p) { return SeriesColumns(p).size() >= 5; }))
      return false;
    const QImage clockOff = SettledButton(kClockX);
    return X.Click(At.X + kBrowseX, At.Y + kToolY) &&
           desktop_test::WaitScreen(X, Folder / "browse.png",
                                    [&](const QImage& p) { return Differing(Button(p, kClockX), clockOff) > 0; });
  }
  desktop::CProgram* Run = nullptr;
  desktop::TWindow Panel = 0;
  desktop::TRect At;
};

// Two hours of the plant's history, from 11:00 to 13:00 UTC of the day
// before today, one row every 10 seconds, in the database the run then
// opens; false when it cannot be written.
bool WriteYesterdaysHistory(const fs::path& database, std::tm& day) {
  const std::time_t yesterday = std::time(nullptr) - 86400;
  gmtime_r(&yesterday, &day);
  std::string sql =
      "CREATE TABLE \"history\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" integer,"
      "\"DST_BIAS\" integer, \"level_h\" double, \"temperature_h\" double, \"flow_h\" double,"
      " \"pump_h\" bit); BEGIN;";
  // The day's midnight as a Julian date.
  const double midnight = std::floor(double(yesterday) / 86400.0) + 2440587.5;
  for (int i = 0; i < 720; ++i) {
    char row[160];
    std::snprintf(row, sizeof row, "INSERT INTO \"history\" VALUES ('%.8f:%08X', 0, 0, %d, 40, 20, 1);",
                  midnight + (11 * 3600.0 + 10.0 * i) / 86400.0, i, 20 + i % 60);
    sql += row;
  }
  return qk5run_test::ExecuteStatements(database, sql + "COMMIT;");
}

TEST_P(PlantHistoryTools, EachButtonChangesTheViewer) {
  ASSERT_NO_FATAL_FAILURE(StartPlant());
  X.Screenshot(Folder / "history.png");
  // The mode: the table of values in the chart's place, then the chart.
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn == 0 ? "to the table" : "back to the chart");
    const QImage before = Viewer(Shot());
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(X.Click(At.X + kModeX, At.Y + kToolY));
    EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "mode.png", [&](const QImage& p) {
      return Differing(Viewer(p), before) > kViewerArea.width() * kViewerArea.height() / 5;
    })) << "the mode button changes nothing (mode.png)";
  }
  // Browsing: the browse button takes its pressed look and the clock
  // button is enabled; the clock's click opens the start time's dialog.
  const QImage browseOff = SettledButton(kBrowseX), clockOff = SettledButton(kClockX);
  ASSERT_TRUE(X.Click(At.X + kBrowseX, At.Y + kToolY));
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "browse.png", [&](const QImage& p) {
    return Differing(Button(p, kBrowseX), browseOff) > 0;
  })) << "the browse button shows no pressed look (browse.png)";
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "browse.png", [&](const QImage& p) {
    return Differing(Button(p, kClockX), clockOff) > 0;
  })) << "the clock button is not enabled while browsing (browse.png)";
  ASSERT_TRUE(X.Click(At.X + kClockX, At.Y + kToolY));
  const desktop::TWindow dialog = X.WaitWindow("^Počáteční datum a čas$", Run->Pid());
  X.Screenshot(Folder / "clock.png");
  ASSERT_NE(0u, dialog) << "the clock button opens no dialog (clock.png)";
  ASSERT_TRUE(X.Activate(dialog));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == dialog; }));
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(X.WaitNoWindow("^Počáteční datum a čas$", Run->Pid()));
  Run->Signal(SIGTERM);
  EXPECT_EQ(0, Run->Wait()) << Run->Err();
}

TEST_P(PlantHistoryTools, EachViewerPrintsFromItsMenu) {
  const fs::path pdf = Folder / "printed.pdf";
  ASSERT_NO_FATAL_FAILURE(StartPlant({{"QK_PRINT_FILE", pdf.string()}}));
  const auto printed = [&] {
    EXPECT_TRUE(desktop::WaitUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 30000))
        << "nothing printed\n" << Run->Err();
    desktop::WaitUntil([&] { return PdfText(pdf.string()).find('\f') != std::string::npos; });
    const std::string text = PdfText(pdf.string());
    fs::remove(pdf);
    return text;
  };
  const auto menu = [&](int x, int y) {
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(At.X + x, At.Y + y));
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Key("alt+F1"));
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Key("i"));
  };
  // The data viewer: its chart's axis and time.
  ASSERT_NO_FATAL_FAILURE(menu(kViewerArea.center().x(), kViewerArea.center().y()));
  const std::string chart = printed();
  EXPECT_NE(std::string::npos, chart.find("100.0")) << chart;
  // The alarm viewer, by its print tool, as the alarm rises again: the
  // list it shows.
  const auto rises = [&] {
    int n = 0;
    const std::string out = Run->Out();
    for (std::size_t at = out.find(kRise); at != std::string::npos; at = out.find(kRise, at + 1)) ++n;
    return n;
  };
  const int before = rises();
  ASSERT_TRUE(desktop::WaitUntil([&] { return rises() > before; }, 30000)) << "the alarm does not rise";
  ASSERT_TRUE(X.Click(At.X + kAlarmPrintX, At.Y + kAlarmToolY));
  const std::string list = printed();
  EXPECT_NE(std::string::npos, list.find("Jméno")) << list;
  EXPECT_NE(std::string::npos, list.find("alarms.hot_water")) << list;
  Run->Signal(SIGTERM);
  EXPECT_EQ(0, Run->Wait()) << Run->Err();
}

// The browse button, the time cursor, gives the viewer the keys, which
// browse from then on: Home takes the cursor's line from the last data to
// the first (the plot changes).
TEST_P(PlantHistoryTools, TheKeysBrowseOnceTheTimeCursorIsOn) {
  ASSERT_NO_FATAL_FAILURE(StartPlant());
  ASSERT_TRUE(BrowseOn()) << "the browse button does not browse (browse.png)";
  const QRect plot = kPlot.translated(At.X, At.Y);
  QImage browsing;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const QImage again = Shot().copy(plot);
    const bool same = !again.isNull() && again == browsing;
    browsing = again;
    return same;
  })) << "the plot does not settle";
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Key("Home"));
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "home.png", [&](const QImage& p) {
    return Differing(p.copy(plot), browsing) > plot.height();
  })) << "Home changed nothing (home.png)";
  Run->Signal(SIGTERM);
  EXPECT_EQ(0, Run->Wait()) << Run->Err();
}

// The start time's date double-clicked and yesterday's typed over it with
// noon: the window shows yesterday's history across the plot (the digits
// typed into the time after the date would have left it on today's empty
// morning).
TEST_P(PlantHistoryTools, ADateTypedOverTheSelectedDateMovesTheWindowThere) {
  std::tm day{};
  ASSERT_NO_FATAL_FAILURE(StartPlant({{"TZ", "UTC"}}, [&](const fs::path& app) {
    ASSERT_TRUE(WriteYesterdaysHistory(app / "plant.sqlite", day));
  }));
  ASSERT_TRUE(BrowseOn()) << "the browse button does not browse (browse.png)";
  desktop::TRect g;
  ASSERT_TRUE(OpenByTool(kClockX, "^Počáteční datum a čas$", g));
  ASSERT_TRUE(X.DoubleClick(g.X + kStartDateX, g.Y + kStartDateY));
  char typed[32];
  std::snprintf(typed, sizeof typed, "%02d%02d%04d120000", day.tm_mday, day.tm_mon + 1, day.tm_year + 1900);
  ASSERT_TRUE(X.Type(typed));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.WaitNoWindow("^Počáteční datum a čas$", Run->Pid())) << "the typed date was refused";
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "moved.png", [&](const QImage& p) {
    return int(SeriesColumns(p).size()) > kPlot.width() * 8 / 10;
  })) << "the window does not show yesterday's history (moved.png)";
  Run->Signal(SIGTERM);
  EXPECT_EQ(0, Run->Wait()) << Run->Err();
}

// The settings button's time axis page gives the window another width:
// "1h" typed into "Délka osy" and OK, the run's few minutes of values take
// a sixth of the columns they took in the ten minutes' window.
TEST_P(PlantHistoryTools, TheTimeAxisLengthGivesTheWindowAnotherWidth) {
  ASSERT_NO_FATAL_FAILURE(StartPlant());
  int before = 0;
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "ten_minutes.png", [&](const QImage& p) {
    return (before = int(SeriesColumns(p).size())) >= 30;
  })) << "the values take " << before << " columns (ten_minutes.png)";
  desktop::TRect g;
  ASSERT_TRUE(OpenByTool(kSettingsX, "^Nastavení$", g));
  ASSERT_TRUE(X.Click(g.X + kAxisLengthX, g.Y + kAxisLengthY));
  ASSERT_TRUE(X.Key("ctrl+a"));
  ASSERT_TRUE(X.Type("1h"));
  ASSERT_TRUE(X.Click(g.X + g.Width - kSheetOkFromRight, g.Y + g.Height - kSheetOkFromBottom));
  ASSERT_TRUE(X.WaitNoWindow("^Nastavení$", Run->Pid()));
  int after = 0;
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "hour.png", [&](const QImage& p) {
    after = int(SeriesColumns(p).size());
    return after > 0 && after * 3 < before;
  })) << "the values take " << after << " columns of the hour's window, " << before << " of ten minutes' (hour.png)";
  Run->Signal(SIGTERM);
  EXPECT_EQ(0, Run->Wait()) << Run->Err();
}

QK_DESKTOP_CASES(PlantHistoryTools);

}  // namespace plant_history_tools_desktop
