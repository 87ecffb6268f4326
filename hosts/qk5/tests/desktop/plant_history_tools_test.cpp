// The data viewer's own tool bar on the main job's plant (examples/plant)
// run by qk5run on its Historie tab, clicked with the real mouse: the mode
// button turns the chart into the table of values and back, the browse
// button goes into browsing (its pressed look) and enables the clock
// button, whose click opens the start time's dialog. The generator's
// window, which opens over the panel, is moved aside from outside first.
// Each viewer of the tab prints: the data viewer its chart at once from
// its pop-up menu ("Tisknout"), the alarm viewer its list from its print
// tool; each PDF holds the viewer's texts.
//
// Where things are (points of the plant's panel): the tool bar's buttons,
// and the viewer's area below them.
#include <signal.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../../../../platform/views/tests/pdf_text.h"
#include "screen.h"
#include "testkit/example_files.h"

namespace plant_history_tools_desktop {

namespace fs = std::filesystem;

constexpr int kToolY = 37, kModeX = 14, kClockX = 44, kBrowseX = 69;
constexpr int kButtonHalf = 13;
// The alarm viewer's print tool (its tool bar below the data viewer).
constexpr int kAlarmPrintX = 70, kAlarmToolY = 236;
// The log's line of the plant's temperature alarm as it rises.
constexpr char kRise[] = "alarm: voda je příliš horká";
using desktop_test::kPanelWidth;
const QRect kViewerArea(0, 50, 560, 160);

class PlantHistoryTools : public desktop::CDesktopTest {
 protected:
  void StartPlant(const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
    fs::remove(Folder / "app" / "plant.sqlite");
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
  desktop::CProgram* Run = nullptr;
  desktop::TWindow Panel = 0;
  desktop::TRect At;
};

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

QK_DESKTOP_CASES(PlantHistoryTools);

}  // namespace plant_history_tools_desktop
