// The plant example (examples/plant) run by the host as the main job runs
// it, from a copy of its folder:
// - for ten seconds headless: the start lines, the report's changing
//   values, the temperature alarm raised and finished, the stop line, ten
//   rows of the four values in plant.sqlite and the alarm's rows;
// - a copy fed by the generator's channels that step with each read and
//   stopping itself after its fourth report: its --snapshot picture shows
//   the instruments at that last step and equals its golden;
// - in a real window on a private X display.
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "child_program.h"
#include "history_rows.h"
#include "desktop.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;

// The example's folder copied into the test's own, the application's text
// (UTF-8) changed by the test where it asks.
class PlantExample : public ::testing::Test {
 protected:
  fs::path folder, app;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("qk5run_plant_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(QK_EXAMPLES_DIR) / "plant", folder / "plant");
    app = folder / "plant" / "plant.qk";
    for (const char* left : {"plant.sqlite", "qk_msg.log", "qk_dbg.log", "qk_err.log"}) fs::remove(folder / "plant" / left);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::string Source() const { return w32::Cp1250ToUtf8(qk5run_test::ReadFileText(app)); }
  void Rewrite(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = Source();
    for (const auto& [from, to] : changes) {
      const auto at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    std::ofstream(app, std::ios::binary) << w32::Utf8ToCp1250(text);
  }
  static std::vector<std::string> Lines(const std::string& out, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  }
  static double ValueOf(const std::string& line) {
    const auto at = line.rfind('=');
    return at == std::string::npos ? 0 : std::strtod(line.c_str() + at + 1, nullptr);
  }
};

TEST_F(PlantExample, TenSecondsShowTheValuesAnAlarmAndTheHistory) {
  CHostChild child(folder, {"--stop-after", "10", app.string()});
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();
  EXPECT_EQ(1u, Lines(out, "Správa modulů - projekt je úspěšně spuštěn").size()) << out;
  EXPECT_EQ(1u, Lines(out, "Správa modulů - zastavení projektu").size()) << out;
  EXPECT_TRUE(Lines(out, "E ").empty()) << out;
  // The report every second: the level swings, the temperature climbs.
  const std::vector<std::string> levels = Lines(out, "plant: hladina = ");
  const std::vector<std::string> temperatures = Lines(out, "plant: teplota = ");
  ASSERT_GE(levels.size(), 8u) << out;
  ASSERT_EQ(levels.size(), temperatures.size()) << out;
  bool changed = false;
  for (std::size_t i = 1; i < levels.size(); ++i) changed = changed || ValueOf(levels[i]) != ValueOf(levels[0]);
  EXPECT_TRUE(changed) << out;
  // The ramp heats the water past 80 and falls back within a period of 8 s.
  EXPECT_GE(Lines(out, "alarm: voda je příliš horká").size(), 1u) << out;
  EXPECT_GE(Lines(out, "alarm skončil").size(), 1u) << out;

  const fs::path db = folder / "plant" / "plant.sqlite";
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(qk5run_test::QueryRows(db, "SELECT level_h, temperature_h, flow_h, pump_h FROM history", rows));
  EXPECT_GE(rows.size(), 9u);
  EXPECT_LE(rows.size(), 11u);
  for (const auto& r : rows) {
    EXPECT_GE(std::stod(r[0]), 10.0);
    EXPECT_LE(std::stod(r[0]), 90.0);
    EXPECT_GE(std::stod(r[1]), 40.0);
    EXPECT_LE(std::stod(r[1]), 90.0);
  }
  std::vector<std::vector<std::string>> alarms;
  ASSERT_TRUE(qk5run_test::QueryRows(db, "SELECT ELEM_ID, MESSAGE, S_VALUE_N, FINISHED FROM alarms ORDER BY S_UTC", alarms));
  ASSERT_GE(alarms.size(), 1u);
  EXPECT_EQ("alarms.hot_water", alarms[0][0]);
  EXPECT_EQ("Teplota vodyVoda je příliš horká", alarms[0][1])
      << "the section's head and the message, in the database's own text";
  EXPECT_GE(std::stod(alarms[0][2]), 80.0);
  EXPECT_NE("0", alarms[0][3]) << "the first alarm has finished";
}

// The generator's channels that step with each read (6 sine, 7 triangle,
// 9 saw, 10 square) make the values a function of the steps alone, and the
// application stops itself after its fourth report: the snapshot, taken
// as the stop begins, is the same picture in every run.
TEST_F(PlantExample, TheSnapshotOfTheLastStepEqualsItsGolden) {
  Rewrite({{"swing : real, 1, gen, input;", "swing : real, 6, gen, input;"},
           {"noise : real, 3, gen, input;", "noise : real, 7, gen, input;"},
           {"ramp : real, 4, gen, input;", "ramp : real, 9, gen, input;"},
           {"mains : real, 5, gen, input;", "mains : real, 10, gen, input;"},
           {"ticks = ticks + 1;", "ticks = ticks + 1;\n      if ticks = 4 then core.StopApplication() end;"}});
  const fs::path shot = folder / "shot.png";
  CHostChild child(folder, {"--stop-after", "30", "--snapshot", shot.string(), app.string()});
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  EXPECT_EQ(4u, Lines(child.Out(), "plant: teplota = ").size()) << child.Out();
  const QImage picture = vtest::LoadPng(shot.string());
  ASSERT_FALSE(picture.isNull()) << child.Err();
  EXPECT_EQ(560, picture.width());
  EXPECT_EQ(354, picture.height());
  // Texts differ slightly between font builds.
  ExpectGolden("plant_snapshot", picture, 0, 0.01);
}

}  // namespace

namespace {

// The plant in a real window on a private X display: the panel opens as a
// window of the display, and a click of the X test extension on the pump's
// switch stops the pump, which the log and the window's picture show.
TEST_F(PlantExample, InARealWindowTheSwitchStopsThePump) {
  desktop::CDisplay x;
  ASSERT_TRUE(x.Start(1024, 768)) << x.Error;
  CHostChild child(folder, {"--stop-after", "12", app.string()}, QK5RUN_PROGRAM,
                   {{"QK_HEADLESS", ""}, {"DISPLAY", x.Name()}, {"QT_QPA_PLATFORM", "xcb"}});
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return !Lines(child.Out(), "plant: hladina = ").empty(); }))
      << child.Out() << child.Err();
  const fs::path before = folder / "before.png", after = folder / "after.png";
  ASSERT_TRUE(x.Screenshot(before));
  // The switch lies at 10, 290 (140 x 30) of the operation panel, which
  // lies 24 points below the top of the window at the display's corner.
  ASSERT_TRUE(x.Click(80, 24 + 305));
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return !Lines(child.Out(), "plant: čerpadlo zapnuto =  false").empty(); }))
      << child.Out() << child.Err();
  // The lamp and the state text follow the pump at the next step.
  ASSERT_TRUE(qk5run_test::WaitUntil([&] {
    const std::vector<std::string> levels = Lines(child.Out(), "plant: průtok = ");
    return !levels.empty() && ValueOf(levels.back()) == 0.0;
  })) << child.Out();
  ASSERT_TRUE(x.Screenshot(after));
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const QImage a = vtest::LoadPng(before.string()), b = vtest::LoadPng(after.string());
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  // The window: the operation panel's grey face above the chart.
  EXPECT_EQ(a.pixel(450, 24 + 25), b.pixel(450, 24 + 25));
  const QRgb face = a.pixel(450, 24 + 25);
  EXPECT_TRUE(std::abs(qRed(face) - 192) <= 2 && qGreen(face) == qRed(face) && qBlue(face) == qRed(face))
      << std::hex << face << " (the light grey of the panel, as the display gives it)";
  // The lamp (10, 240 of the operation panel) is lit before and dark after.
  int changed = 0;
  for (int y = 24 + 244; y < 24 + 276; ++y)
    for (int xx = 14; xx < 46; ++xx) changed += a.pixel(xx, y) != b.pixel(xx, y);
  EXPECT_GT(changed, 20) << "the pump's lamp";
}

}  // namespace
