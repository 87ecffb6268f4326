// The plant example (examples/plant) run by the host as the main job runs
// it, from a copy of its folder (the run's current folder, as the main job
// has it):
// - for ten seconds headless: the start lines, the report's changing
//   values, the temperature alarm raised and finished, the stop line, ten
//   rows of the four values in plant.sqlite and the alarm's rows, the
//   archiver's and the trend's hourly dBase files and the shift table's
//   file, each read back;
// - a copy fed by the generator's channels that step with each read and
//   stopping itself after its fourth report: its --snapshot picture of
//   each tab, chosen by the application's start_panel, equals its golden;
// - in a real window on a private X display; its trend viewer over an
//   archive that already holds three minutes, on the test's clock. These
//   start the host of the build that QK_DESKTOP_BIN names, where it is set
//   (desktop::HostProgram), as the desktop set does.
#include <gtest/gtest.h>

#include <QImage>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "child_program.h"
#include "dv_grid/tableview.h"
#include "history_rows.h"
#include "qk_sys/date_procedures.h"
#include "desktop.h"
#include "pictures.h"
#include "utilkit/dbf.h"
#include "views/vtest.h"
#include "w32/codepage.h"
#include "testkit/example_files.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;

// The example's folder copied into the test's own, the application's text
// (UTF-8) changed by the test where it asks.
class PlantExample : public ::testing::Test {
 protected:
  fs::path folder, app;

  // Ten seconds of the plant with settings of its own, named as app or
  // by the name given.
  void TenSecondsOfThePlant(const std::vector<std::pair<std::string, std::string>>& settings,
                            const std::string& name = {});

  void SetUp() override {
    folder = fs::temp_directory_path() / ("qk5run_plant_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", folder / "plant");
    app = folder / "plant" / "plant.qk";
    // What earlier runs in the example's folder left there (scripts/run
    // runs it in place): its databases, logs, hourly archives and table.
    for (const fs::directory_entry& e : fs::directory_iterator(folder / "plant")) {
      const std::string name = e.path().filename().string();
      const bool archive = (name.rfind("ARC", 0) == 0 || name.rfind("TRD", 0) == 0) && e.path().extension() == ".DBF";
      if (archive || name.rfind("smena.", 0) == 0 || name == "plant.sqlite" || e.path().extension() == ".log")
        fs::remove(e.path());
    }
  }
  // A failed case keeps its folder (the pictures, the run's files) and
  // names it.
  void TearDown() override {
    if (HasFailure()) {
      std::fprintf(stderr, "plant test files kept in %s\n", folder.c_str());
      return;
    }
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

// The live records of a dBase file by field name, each value's text with
// its blanks trimmed; empty when the header does not fit the file.
std::vector<std::vector<std::pair<std::string, std::string>>> DbfRecords(const fs::path& file) {
  std::vector<std::vector<std::pair<std::string, std::string>>> records;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < utilkit::kDbfHeaderSize) return records;
  utilkit::TDbfHeader header;
  utilkit::ReadDbfHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), header);
  std::uint32_t fieldCount = 0;
  if (!utilkit::CheckDbfHeader(header, bytes.size(), 255, fieldCount)) return records;
  std::vector<utilkit::TDbfField> fields(fieldCount);
  for (std::uint32_t i = 0; i < fieldCount; ++i)
    utilkit::ReadDbfField(reinterpret_cast<const std::uint8_t*>(bytes.data()) + utilkit::kDbfHeaderSize +
                              i * utilkit::kDbfFieldSize,
                          fields[i]);
  auto trim = [](std::string t) {
    const auto a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  for (std::uint32_t r = 0; r < header.RecordCount; ++r) {
    std::size_t at = std::size_t(header.HeaderLength) + std::size_t(r) * header.RecordLength;
    if (bytes[at] != char(utilkit::kDbfLiveRecord)) continue;
    ++at;
    auto& record = records.emplace_back();
    for (const auto& f : fields) {
      record.emplace_back(f.Name, trim(bytes.substr(at, f.Length)));
      at += f.Length;
    }
  }
  return records;
}

// The records of the folder's archive files whose names start with prefix
// (extension .DBF), file after file in the order of their names: a run of
// seconds writes one file, or two when it crosses the time at which the
// archive begins its next file (the hour of the hourly archive); empty when
// there is none or more than two.
std::vector<std::vector<std::pair<std::string, std::string>>> ArchiveRecords(const fs::path& dir,
                                                                             const std::string& prefix) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && e.path().extension() == ".DBF") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::vector<std::pair<std::string, std::string>>> records;
  if (files.empty() || files.size() > 2) return records;
  for (const fs::path& f : files) {
    auto more = DbfRecords(f);
    records.insert(records.end(), more.begin(), more.end());
  }
  return records;
}

std::string FieldOf(const std::vector<std::pair<std::string, std::string>>& record, const std::string& name) {
  for (const auto& [n, v] : record)
    if (n == name) return v;
  return "?";
}

// The texts of the shift table's cells, rows 1 to 4 and columns 1 to 4 (a
// number as %g), read back from its file by the table view that opens
// such files; empty when it does not open.
std::vector<std::vector<std::string>> ShiftCells(const fs::path& file) {
  std::vector<std::vector<std::string>> cells;
  dv_grid::CTableView reader;
  reader.Init(dv_grid::kMaxRows, dv_grid::kMaxCols, vcore::TRect{0, 0, 400, 300});
  char err[64] = "";
  const std::string path = file.string();
  if (reader.Open(qk::DWORD(path.size()), path.c_str(), sizeof err - 1, err)) {
    sw_dta::CDataTable& t = *reader.PDTA;
    for (std::int32_t row = 0; row < 4; ++row) {
      auto& line = cells.emplace_back();
      for (std::int32_t col = 0; col < 4; ++col) {
        t.SeekLayerElem(reader.ActualLayer, row, col);
        std::string text;
        if (t.GetElem() && gr_dta::IsNumeric(t.item.type)) {
          char number[64] = "";
          std::snprintf(number, sizeof number, "%g", gr_dta::ItemReal(t.item));
          text = number;
        } else if (t.GetElem() && gr_dta::IsString(t.item.type)) {
          text = w32::Cp1250ToUtf8(gr_dta::ItemText(t.item));
        }
        line.push_back(text);
      }
    }
  }
  reader.Done();
  return cells;
}

// Ten seconds of the plant on the clock given (the wall clock when empty).
void PlantExample::TenSecondsOfThePlant(const std::vector<std::pair<std::string, std::string>>& settings,
                                        const std::string& name) {
  CHostChild child(folder, {"--stop-after", "10", name.empty() ? app.string() : name}, QK5RUN_PROGRAM, settings,
                   folder / "plant");
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();
  EXPECT_EQ(1u, Lines(out, "Správa modulů - projekt je úspěšně spuštěn").size()) << out;
  EXPECT_EQ(1u, Lines(out, "Správa modulů - zastavení projektu").size()) << out;
  EXPECT_TRUE(Lines(out, "E ").empty()) << out;
  // Without a display nothing asks the window system for what it cannot
  // do (the offscreen platform warns of every raise).
  EXPECT_EQ(std::string::npos, child.Err().find("does not support raise()")) << child.Err();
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
  EXPECT_EQ("Teplota vody: Voda je příliš horká", alarms[0][1])
      << "the section's head and the message, in the database's own text";
  EXPECT_GE(std::stod(alarms[0][2]), 80.0);
  EXPECT_NE("0", alarms[0][3]) << "the first alarm has finished";

  // The sql instrument read the archive's rows back: no error of it on the log.
  EXPECT_TRUE(Lines(out, "sql: ").empty()) << out;
  // The archiver's hourly file: a record a second of the four values.
  const auto archived = ArchiveRecords(folder / "plant", "ARC");
  EXPECT_GE(archived.size(), 8u);
  EXPECT_LE(archived.size(), 11u);
  for (const auto& r : archived) {
    EXPECT_GE(std::stod(FieldOf(r, "HLADINA")), 10.0);
    EXPECT_LE(std::stod(FieldOf(r, "HLADINA")), 90.0);
    EXPECT_GE(std::stod(FieldOf(r, "TEPLOTA")), 40.0);
    EXPECT_LE(std::stod(FieldOf(r, "TEPLOTA")), 90.0);
    EXPECT_GE(std::stod(FieldOf(r, "PRUTOK")), 15.0);
    EXPECT_EQ("T", FieldOf(r, "CERPADLO"));
  }
  // The trend's own archive: the three values a second.
  const auto sampled = ArchiveRecords(folder / "plant", "TRD");
  EXPECT_GE(sampled.size(), 8u);
  EXPECT_LE(sampled.size(), 11u);
  for (const auto& r : sampled) {
    EXPECT_GE(std::stod(FieldOf(r, "LEVEL")), 10.0);
    EXPECT_LE(std::stod(FieldOf(r, "TEMP")), 90.0);
    EXPECT_GE(std::stod(FieldOf(r, "FLOW")), 15.0);
  }
  // The shift table's file: the heads and, for each value, a minimum not
  // above its average and an average not above its maximum.
  const auto cells = ShiftCells(folder / "plant" / "smena.TBW");
  ASSERT_EQ(4u, cells.size());
  EXPECT_EQ(cells[0][1], "Minimum");
  EXPECT_EQ(cells[0][3], "Průměr");
  EXPECT_EQ(cells[2][0], "Teplota");
  for (int row = 1; row <= 3; ++row) {
    const double low = std::stod(cells[row][1]), high = std::stod(cells[row][2]), mean = std::stod(cells[row][3]);
    EXPECT_LE(low, mean) << cells[row][0];
    EXPECT_LE(mean, high) << cells[row][0];
    EXPECT_LT(low, high) << cells[row][0] << ": ten seconds of a changing value";
  }
}

TEST_F(PlantExample, TenSecondsShowTheValuesAnAlarmAndTheHistory) { TenSecondsOfThePlant({}); }

// Named by a drive, as the development environment names it, the plant
// runs the same and writes its history, archives and table where the
// drive's folder holds it.
TEST_F(PlantExample, NamedByADriveItRunsAndWritesWhereTheDriveMaps) {
  TenSecondsOfThePlant({{"QK_DRIVE_C", folder.string()}}, "C:\\plant\\plant.qk");
}

// A run that crosses the hour writes the archiver's records into two
// hourly files, none lost (the clock starts seconds before 9:00).
TEST_F(PlantExample, TenSecondsAcrossTheHourKeepEveryRecordOfTheHourlyArchive) {
  const auto clock = qk5run_test::FixedClockEnvironment("@2026-06-01 08:59:56");
  ASSERT_FALSE(clock.empty()) << "the fixed clock needs the package libfaketime (scripts/bootstrap)";
  TenSecondsOfThePlant(clock);
}

// The generator's channels that step with each read (6 sine, 7 triangle,
// 9 saw, 10 square) make the values a function of the steps alone, and the
// application stops itself after its fourth report: the snapshot, taken
// as the stop begins, shows the tab that start_panel chose at that last
// step. The child's clock is fixed: its times (the history's and the
// trend's time axes, the archive's rows) are those of the same seconds
// after the same start, give or take the second a slow start costs, so
// those tabs and the 3D view are compared within a share of differing
// pixels; the others only allow for font builds.
// A fixed clock for the child: the wall clock starts at 08:00:00 UTC of a
// fixed day and runs on from there.
std::vector<std::pair<std::string, std::string>> FixedClock() {
  return qk5run_test::FixedClockEnvironment("@2026-06-01 08:00:00");
}

TEST_F(PlantExample, TheSnapshotOfEachTabAtTheLastStepEqualsItsGolden) {
  const auto clock = FixedClock();
  ASSERT_FALSE(clock.empty()) << "the fixed clock needs the package libfaketime (scripts/bootstrap)";
  struct TTab {
    int index;
    const char* golden;
    int channelDiff;
    double share;
    bool byTimeLimit;
  };
  const TTab tabs[] = {{1, "plant_snapshot", 0, 0.01, false},    {3, "plant_tab_schema", 0, 0.01, false},
                       {4, "plant_tab_history", 0, 0.04, false}, {5, "plant_tab_trend", 0, 0.06, false},
                       {6, "plant_tab_shift", 0, 0.03, false},   {7, "plant_tab_3d", 8, 0.06, true}};
  Rewrite({{"swing : real, 1, gen, input;", "swing : real, 6, gen, input;"},
           {"noise : real, 3, gen, input;", "noise : real, 7, gen, input;"},
           {"ramp : real, 4, gen, input;", "ramp : real, 9, gen, input;"},
           {"mains : real, 5, gen, input;", "mains : real, 10, gen, input;"},
           {"ticks = ticks + 1;", "ticks = ticks + 1;\n      if ticks = 4 then core.StopApplication() end;"}});
  const std::string source = Source();
  for (const TTab& tab : tabs) {
    SCOPED_TRACE(tab.golden);
    std::string text = source;
    const std::string chosen = "start_panel : real {init_value = 1}";
    const auto at = text.find(chosen);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, chosen.size(), "start_panel : real {init_value = " + std::to_string(tab.index) + "}");
    // The 3D views close as the application stops itself, and their views
    // then paint without frames: the 3D tab's run ends by the time limit
    // instead, its values some steps on.
    const std::string stop = "\n      if ticks = 4 then core.StopApplication() end;";
    if (tab.byTimeLimit) text.erase(text.find(stop), stop.size());
    std::ofstream(app, std::ios::binary) << w32::Utf8ToCp1250(text);
    // A loaded machine may not have shown the 3D views' first frames by
    // the time limit, and may let an activation of the quarter-second
    // sequencer that refreshes the instruments fall out before the stop
    // (the pump's rotor then stands a turn back, the values a read back):
    // a tab's run is made once more when its picture is off its golden
    // (the 3D tab's up to three times more: the first frames of its three
    // views, rendered in software by the sanitizer build, came after the
    // time limit in two runs of a whole run of the tests at a job a core).
    const int runs = UpdateGoldens() ? 1 : tab.byTimeLimit ? 4 : 2;
    for (int run = 1; run <= runs; ++run) {
      // Each run starts on an empty history, as a fresh clone does.
      for (const auto& e : fs::directory_iterator(folder / "plant"))
        if (e.path().extension() == ".DBF" || e.path().extension() == ".TBW" || e.path().extension() == ".sqlite")
          fs::remove(e.path());
      const fs::path shot = folder / (std::string(tab.golden) + ".png");
      CHostChild child(folder, {"--stop-after", tab.byTimeLimit ? "4" : "30", "--snapshot", shot.string(), app.string()},
                       QK5RUN_PROGRAM, clock, folder / "plant");
      ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
      // The clock's day in the reports.
      EXPECT_FALSE(Lines(child.Out(), "[01.06.2026  08:00:").empty()) << child.Out();
      if (!tab.byTimeLimit) {
        EXPECT_EQ(4u, Lines(child.Out(), "plant: teplota = ").size()) << child.Out();
      }
      EXPECT_TRUE(Lines(child.Out(), "E ").empty()) << child.Out();
      const QImage picture = vtest::LoadPng(shot.string());
      ASSERT_FALSE(picture.isNull()) << child.Err();
      EXPECT_EQ(560, picture.width());
      EXPECT_EQ(354, picture.height());
      if (run < runs && vtest::SameImage(picture, vtest::LoadPng(Golden(tab.golden)), tab.channelDiff, tab.share)) break;
      if (run == runs) ExpectGolden(tab.golden, picture, tab.channelDiff, tab.share);
    }
  }
}

// The mimic follows the values: the plant stops itself at a chosen report,
// and its snapshot on the Schéma tab is compared with another. The level
// and the temperature are set by the report itself, so that they are the
// same at a given report however often a loaded machine reads the
// channels, and change a whole report before the later snapshot. Between
// the second report (level 88.6, temperature 55.6) and the fifth (level
// 11.4, temperature 40, set at the fourth) the tank
// symbol's level and the thermometer's column differ, and so may the
// moving pipes and engine and the drawing; the rest of the panel is the
// same. At the fifth report with the pump switched off, the pipes, the
// engine and the valve differ from the picture with the pump on, while the
// tank, the thermometer and the rest stay as they are.
TEST_F(PlantExample, TheMimicFollowsTheLevelTheTemperatureAndThePump) {
  const auto clock = FixedClock();
  ASSERT_FALSE(clock.empty()) << "the fixed clock needs the package libfaketime (scripts/bootstrap)";
  Rewrite({{"level = 50 + 4 * swing;", "level = 50 + 4 * swing_set;"},
           {"temperature = 40 + ramp / 2;", "temperature = 40 + ramp_set / 2;"},
           {"ticks : real {init_value = 0};",
            "ticks : real {init_value = 0};\n  swing_set : real {init_value = 9.65};\n  ramp_set : real {init_value = 31.2};"},
           {"noise : real, 3, gen, input;", "noise : real, 7, gen, input;"},
           {"mains : real, 5, gen, input;", "mains : real, 10, gen, input;"},
           {"start_panel : real {init_value = 1}", "start_panel : real {init_value = 3}"},
           {"ticks = ticks + 1;", "ticks = ticks + 1;\n      if ticks = 4 then swing_set = -9.65; ramp_set = 0 end;\n"
                                  "      if ticks = last_tick then core.StopApplication() end;"}});
  const std::string source = Source();
  auto snapshot = [&](int tick, bool pumpOn, const char* name) {
    std::string text = source;
    const std::string pump = "pump_on : boolean {init_value = true};", pumpSwitch = "output = pump_on;\n    init_value = true;";
    text.replace(text.find(pump), pump.size(), pump + "\n  last_tick : real {init_value = " + std::to_string(tick) + "};");
    if (!pumpOn) text.replace(text.find(pumpSwitch), pumpSwitch.size(), "output = pump_on;\n    init_value = false;");
    std::ofstream(app, std::ios::binary) << w32::Utf8ToCp1250(text);
    for (const auto& e : fs::directory_iterator(folder / "plant"))
      if (e.path().extension() == ".DBF" || e.path().extension() == ".TBW" || e.path().extension() == ".sqlite")
        fs::remove(e.path());
    const fs::path shot = folder / (std::string(name) + ".png");
    CHostChild child(folder, {"--stop-after", "30", "--snapshot", shot.string(), app.string()}, QK5RUN_PROGRAM, clock,
                     folder / "plant");
    EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
    EXPECT_EQ(std::size_t(tick), Lines(child.Out(), "plant: teplota = ").size()) << child.Out();
    return vtest::LoadPng(shot.string()).convertToFormat(QImage::Format_RGB32);
  };
  const QImage early = snapshot(2, true, "early"), late = snapshot(5, true, "late"),
               stopped = snapshot(5, false, "stopped");
  ASSERT_FALSE(early.isNull() || late.isNull() || stopped.isNull());
  ASSERT_EQ(early.size(), late.size());
  ASSERT_EQ(early.size(), stopped.size());
  // The symbols' places in the picture (the panel lies below the tab
  // strip's 24 points).
  constexpr int kTop = 24;
  const QRect tank(20, kTop + 40, 60, 200), thermometer(240, kTop + 40, 25, 130);
  const QRect suction(80, kTop + 190, 60, 20), engine(140, kTop + 175, 50, 50), delivery(190, kTop + 190, 50, 20),
      valve(240, kTop + 188, 25, 25), outlet(265, kTop + 190, 35, 20), drawing(300, kTop + 40, 250, 280);
  auto differing = [](const QImage& a, const QImage& b, const QRect& r) {
    return desktop_test::DifferingPoints(a, b, r.x(), r.y(), r.width(), r.height());
  };
  // Points that differ outside the given places.
  auto differingElsewhere = [](const QImage& a, const QImage& b, const std::vector<QRect>& places) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        bool inside = false;
        for (const QRect& r : places) inside = inside || r.contains(x, y);
        if (!inside && a.pixel(x, y) != b.pixel(x, y)) ++n;
      }
    return n;
  };
  EXPECT_GT(differing(early, late, tank), 200) << "the tank's level";
  EXPECT_GT(differing(early, late, thermometer), 50) << "the thermometer's column";
  EXPECT_EQ(0, differingElsewhere(early, late, {tank, thermometer, suction, engine, delivery, valve, outlet, drawing}));
  for (const QRect& moving : {suction, engine, delivery, valve, outlet})
    EXPECT_GT(differing(late, stopped, moving), 20) << "pump on and off at " << moving.x() << ", " << moving.y();
  EXPECT_EQ(0, differing(late, stopped, tank));
  EXPECT_EQ(0, differing(late, stopped, thermometer));
  EXPECT_EQ(0, differingElsewhere(late, stopped, {suction, engine, delivery, valve, outlet, drawing}));
}

}  // namespace

namespace {

// Without a 3D context (the GL driver the display library loads named as
// one that does not exist): each 3D instrument's reason is an error line
// of the log, the plant runs on (its reports go on to the time limit),
// and the 3D tab shows the reason in each instrument's place.
TEST_F(PlantExample, WithoutA3DContextTheInstrumentsShowWhyAndThePlantRunsOn) {
#if defined(__SANITIZE_THREAD__)
  // The failed driver load unloads the display's rasteriser, a library the
  // race suppressions name by its frames; ThreadSanitizer ends any process
  // in which such a library is unloaded.
  GTEST_SKIP() << "ThreadSanitizer ends a process that unloads a library its suppressions name";
#endif
  Rewrite({{"start_panel : real {init_value = 1}", "start_panel : real {init_value = 7}"}});
  const fs::path shot = folder / "no_context.png";
  auto clock = FixedClock();
  ASSERT_FALSE(clock.empty()) << "the fixed clock needs the package libfaketime (scripts/bootstrap)";
  clock.push_back({"MESA_LOADER_DRIVER_OVERRIDE", "none_such"});
  clock.push_back({"GALLIUM_DRIVER", "none_such"});
  // The display library leaves what its failed driver load took, in a
  // library already unloaded: the leak check of a sanitizer build is off.
  for (auto& [name, value] : clock)
    if (name == "ASAN_OPTIONS") value += ":detect_leaks=0";
  CHostChild child(folder, {"--stop-after", "4", "--snapshot", shot.string(), app.string()}, QK5RUN_PROGRAM, clock,
                   folder / "plant");
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::vector<std::string> errors = Lines(child.Out(), "E ");
  ASSERT_EQ(4u, errors.size()) << child.Out();
  for (const char* name : {"temperature_3d", "tank_3d", "pipe_3d", "valve_3d"}) {
    bool found = false;
    for (const std::string& line : errors)
      found = found || (line.find("Nelze vytvořit vykreslovací kontext") != std::string::npos &&
                        line.find(std::string(", ") + name) != std::string::npos);
    EXPECT_TRUE(found) << name << "\n" << child.Out();
  }
  EXPECT_GE(Lines(child.Out(), "plant: teplota = ").size(), 3u) << child.Out();
  EXPECT_FALSE(Lines(child.Out(), "zastavení projektu").empty()) << child.Out();
  const QImage picture = vtest::LoadPng(shot.string());
  ASSERT_FALSE(picture.isNull()) << child.Err();
  ExpectGolden("plant_tab_3d_no_context", picture, 0, 0.01);
}

}  // namespace

namespace {

// The settings of a child in a real window on the display x.
std::vector<std::pair<std::string, std::string>> OnDisplay(const desktop::CDisplay& x) {
  return {{"QK_HEADLESS", ""}, {"DISPLAY", x.Name()}, {"QT_QPA_PLATFORM", "xcb"}};
}

// The plant in a real window on a private X display: the panel opens as a
// window of the display, and a click of the X test extension on the pump's
// switch stops the pump, which the log and the window's picture show.
TEST_F(PlantExample, InARealWindowTheSwitchStopsThePump) {
  desktop::CDisplay x;
  ASSERT_TRUE(x.Start(1024, 768)) << x.Error;
  CHostChild child(folder, {"--stop-after", "40", app.string()}, desktop::HostProgram(QK5RUN_PROGRAM),
                   OnDisplay(x), folder / "plant");
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return !Lines(child.Out(), "plant: hladina = ").empty(); }))
      << child.Out() << child.Err();
  const fs::path before = folder / "before.png", after = folder / "after.png";
  // The lamp (10, 240 of the operation panel) lit yellow while the pump
  // runs: its middle at 30, 284 of the screen (a loaded machine may show
  // the first report before the window is painted).
  const auto lampLit = [](const QImage& p) {
    const QRgb c = p.pixel(30, 24 + 260);
    return qRed(c) > 200 && qGreen(c) > 180 && qBlue(c) < 100;
  };
  ASSERT_TRUE(desktop_test::WaitScreen(x, before, lampLit, 20000)) << "the pump's lamp before";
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
  const QImage a = vtest::LoadPng(before.string());
  ASSERT_FALSE(a.isNull());
  // The lamp is dark after (a loaded machine may paint it a while after
  // the step).
  const auto lampDark = [&](const QImage& p) {
    const QRgb c = p.pixel(30, 24 + 260);
    return !lampLit(p) && std::abs(qRed(c) - qBlue(c)) < 30;
  };
  EXPECT_TRUE(desktop_test::WaitScreen(x, after, lampDark, 20000)) << "the pump's lamp after";
  ::kill(child.Pid(), SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const QImage b = vtest::LoadPng(after.string());
  ASSERT_FALSE(b.isNull());
  // The window: the operation panel's grey face above the chart.
  EXPECT_EQ(a.pixel(450, 24 + 25), b.pixel(450, 24 + 25));
  const QRgb face = a.pixel(450, 24 + 25);
  EXPECT_TRUE(std::abs(qRed(face) - 192) <= 2 && qGreen(face) == qRed(face) && qBlue(face) == qRed(face))
      << std::hex << face << " (the light grey of the panel, as the display gives it)";
}

}  // namespace

namespace {

// The plant in a real window, opened on its mimic: the panel shows the
// tank symbol (the 3D view of another tab, whose frames go into a native
// window of their own, does not cover it), and real clicks of the X test extension pick the history
// tab, a row of the alarm viewer and its confirm tool, which acknowledges
// the temperature alarm: the alarm's row in plant.sqlite is confirmed.
// The alarm viewer in a real window with the real mouse, its ramp quick
// enough for an alarm every few seconds: ten times in a row, a click on
// the row of an unconfirmed alarm marks it and one click on the bell
// confirms it in plant.sqlite; the viewer's tool bar and list are never painted blank;
// the row's text is the section's head and the message apart; and a
// click on the second row moves the mark there. The generator's window,
// which opens over the panel, is moved aside from outside first.
// The ramp's period is 6 s: the alarm reads the temperature once a
// second, and over a period of a whole number n of seconds it sees the
// ramp only at the same n phases, the highest of them at least (n - 1) / n
// of the way up. The temperature passes 80 in the ramp's top fifth, so
// from n = 6 on every period raises the alarm; at 4 s a run whose phases
// missed the top fifth never saw an alarm (a fifth of the runs).
TEST_F(PlantExample, InARealWindowARowClickAndTheBellConfirmAtTheFirstTry) {
  Rewrite({{"start_panel : real {init_value = 1}", "start_panel : real {init_value = 4}"}});
  {
    std::string par = qk5run_test::ReadFileText(folder / "plant" / "plant.par");
    const std::string saw = "SAW_PERIOD  8";
    ASSERT_NE(std::string::npos, par.find(saw));
    par.replace(par.find(saw), saw.size(), "SAW_PERIOD  6");
    std::ofstream(folder / "plant" / "plant.par", std::ios::binary) << par;
  }
  desktop::CDisplay x;
  ASSERT_TRUE(x.Start(1024, 768)) << x.Error;
  CHostChild child(folder, {"--stop-after", "300", app.string()}, desktop::HostProgram(QK5RUN_PROGRAM),
                   OnDisplay(x), folder / "plant");
  const desktop::TWindow gen = x.WaitWindow("^gen - ");
  ASSERT_NE(0u, gen) << child.Err();
  ASSERT_TRUE(x.MoveWindow(gen, 600, 450));
  // Points of the window: the bell, the rows' middles, the line of a row
  // that its mark paints dark, the row's text and the tool bar's face.
  constexpr int kBellX = 14, kBellY = 24 + 200 + 13, kRowX = 100, kFirstRowY = 24 + 200 + 58, kRowStep = 25;
  constexpr int kMarkFromX = 40, kMarkToX = 440;
  const fs::path db = folder / "plant" / "plant.sqlite";
  const fs::path shot = folder / "alarms.png";
  auto count = [&](const char* where) {
    std::vector<std::vector<std::string>> rows;
    const std::string sql = std::string("SELECT CONFIRMED FROM alarms WHERE ") + where;
    return qk5run_test::QueryRows(db, sql.c_str(), rows)
               ? int(rows.size())
               : -1;
  };
  // Marked: most of the row's line under its texts is dark.
  auto marked = [&](const QImage& p, int row) {
    int dark = 0, all = 0;
    for (int xx = kMarkFromX; xx < kMarkToX; ++xx, ++all) dark += qGray(p.pixel(xx, kFirstRowY + row * kRowStep)) < 40;
    return dark * 10 > all * 6;
  };
  auto red = [&](const QImage& p, int row) {
    for (int xx = kRowX - 50; xx < kRowX + 50; ++xx) {
      const QRgb c = p.pixel(xx, kFirstRowY + row * kRowStep);
      if (qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80) return true;
    }
    return false;
  };
  // Painted: the tool bar's grey face beside the bells and the list's
  // grey heads.
  auto painted = [&](const QImage& p) {
    const QRgb face = p.pixel(200, kBellY), head = p.pixel(kRowX, kFirstRowY - 20);
    return qGray(face) > 150 && qGray(face) < 240 && qGray(head) > 150 && qGray(head) < 240;
  };
  for (int turn = 0; turn < 10; ++turn) {
    SCOPED_TRACE(turn);
    // A row of an unconfirmed alarm (its red text) among the two shown.
    int row = -1;
    ASSERT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) {
      row = red(p, 0) ? 0 : red(p, 1) ? 1 : -1;
      return row >= 0;
    })) << child.Out();
    ASSERT_TRUE(x.Click(kRowX, kFirstRowY + row * kRowStep));
    ASSERT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) { return marked(p, row); }, 5000))
        << "the row is not marked by its click";
    EXPECT_TRUE(painted(desktop_test::Shot(x, shot))) << "painted blank after the row's click";
    const int before = count("CONFIRMED <> 0");
    ASSERT_GE(before, 0);
    ASSERT_TRUE(x.Click(kBellX, kBellY));
    const std::function<bool()> confirmedOne = [&] { return count("CONFIRMED <> 0") == before + 1; };
    EXPECT_TRUE(qk5run_test::WaitUntil(confirmedOne, 8000)) << "the bell's first click confirmed nothing";
    EXPECT_TRUE(painted(desktop_test::Shot(x, shot))) << "painted blank after the bell's click";
  }
  std::vector<std::vector<std::string>> texts;
  ASSERT_TRUE(qk5run_test::QueryRows(db, "SELECT MESSAGE FROM alarms", texts));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ("Teplota vody: Voda je příliš horká", texts[0][0]);
  // The second row takes the mark from the first. The mark stays with
  // its alarm's event: an event that comes in after the click moves the
  // rows, and the marked one with them, up by one; the click is then made
  // again (an event is a raise, an end or a confirmation in plant.sqlite).
  auto events = [&] {
    std::vector<std::vector<std::string>> rows;
    const char* sql = "SELECT COUNT(S_UTC) + COUNT(NULLIF(F_UTC, '')) + COUNT(NULLIF(C_UTC, '')) FROM alarms";
    return qk5run_test::QueryRows(db, sql, rows) && rows.size() == 1 ? std::stoi(rows[0][0]) : -1;
  };
  bool moved = false;
  for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
    const int before = events();
    ASSERT_TRUE(x.Click(kRowX, kFirstRowY + kRowStep));
    moved = desktop_test::WaitScreen(x, shot, [&](const QImage& p) { return marked(p, 1) && !marked(p, 0); }, 5000);
    if (!moved && events() == before) break;
  }
  EXPECT_TRUE(moved) << "the second row's click does not move the mark";
  ::kill(child.Pid(), SIGTERM);
  EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
}

TEST_F(PlantExample, InARealWindowTheMimicShowsAndAClickAcknowledgesTheAlarm) {
  Rewrite({{"start_panel : real {init_value = 1}", "start_panel : real {init_value = 3}"}});
  desktop::CDisplay x;
  ASSERT_TRUE(x.Start(1024, 768)) << x.Error;
  CHostChild child(folder, {"--stop-after", "60", app.string()}, desktop::HostProgram(QK5RUN_PROGRAM),
                   OnDisplay(x), folder / "plant");
  // The alarm rises when the ramp passes 80 within its first period.
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return !Lines(child.Out(), "alarm: voda je příliš horká").empty(); }))
      << child.Out() << child.Err();
  const fs::path mimic = folder / "mimic.png";
  // The tank symbol (20, 40, 60 x 200 of the panel, 24 points below the
  // window's top) is shaded: its middle column runs from light to dark,
  // unlike the flat grey face around it (a loaded machine may paint the
  // panel a while after the alarm's line).
  const auto tankShaded = [](const QImage& p) {
    int shades = 0;
    for (int xx = 24; xx < 76; xx += 4)
      shades += std::abs(qGray(p.pixel(xx, 24 + 140)) - qGray(p.pixel(xx + 4, 24 + 140))) > 3;
    return shades > 4;
  };
  EXPECT_TRUE(desktop_test::WaitScreen(x, mimic, tankShaded, 20000)) << "the tank symbol of the mimic";
  const QImage shown = vtest::LoadPng(mimic.string());
  ASSERT_FALSE(shown.isNull());
  // The history tab (the fourth of the strip), the alarm viewer's first
  // row below its tool bar and heads (left of the generator's window,
  // which opens over the middle of the panel), then its first tool,
  // "confirm".
  // Each click waits for what it shows, and is made again when a loaded
  // machine lost it.
  const fs::path step = folder / "step.png";
  const auto clickUntil = [&](int cx, int cy, const std::function<bool(const QImage&)>& shows) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!x.Click(cx, cy)) return false;
      if (desktop_test::WaitScreen(x, step, shows, 5000)) return true;
    }
    return false;
  };
  // The tab: the tank symbol's part of the window changes.
  ASSERT_TRUE(clickUntil(205, 12, [&](const QImage& p) {
    return desktop_test::DifferingPoints(shown, p, 20, 24 + 40, 60, 200) > 1000;
  })) << "the history tab";
  // The row: its line is marked.
  const QImage unmarked = desktop_test::Shot(x, step);
  ASSERT_FALSE(unmarked.isNull());
  ASSERT_TRUE(clickUntil(40, 24 + 200 + 58, [&](const QImage& p) {
    return desktop_test::DifferingPoints(unmarked, p, 0, 24 + 200 + 52, 200, 12) > 40;
  })) << "the alarm's row";
  const fs::path db = folder / "plant" / "plant.sqlite";
  const auto confirmed = [&] {
    std::vector<std::vector<std::string>> rows;
    return qk5run_test::QueryRows(db, "SELECT CONFIRMED FROM alarms WHERE CONFIRMED <> 0", rows) && !rows.empty();
  };
  bool done = false;
  for (int attempt = 0; attempt < 3 && !done; ++attempt) {
    ASSERT_TRUE(x.Click(14, 24 + 200 + 13));
    done = qk5run_test::WaitUntil(confirmed, 8000);
  }
  EXPECT_TRUE(done) << child.Out() << child.Err();
  ::kill(child.Pid(), SIGTERM);
  EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
}

}  // namespace


namespace {

// A trend archive in the form the plant's trend writes it (DATE, TIME and
// the three values of 7 characters with 2 decimals), one record a second
// from the given day, hour and minute on, each minute's level from the
// list, the temperature 20 and the flow 5 throughout.
void WriteTrendArchive(const fs::path& file, int year, int month, int day, int hour, int minute,
                       const std::vector<double>& levels) {
  const utilkit::TDbfField fields[] = {{"DATE", 'D', 8, 0}, {"TIME", 'C', 8, 0}, {"LEVEL", 'N', 7, 2},
                                       {"TEMP", 'N', 7, 2}, {"FLOW", 'N', 7, 2}};
  std::string records;
  for (std::size_t m = 0; m < levels.size(); ++m)
    for (int second = 0; second < 60; ++second) {
      char record[64] = "";
      std::snprintf(record, sizeof record, "%c%04d%02d%02d%02d:%02d:%02d%7.2f%7.2f%7.2f", char(utilkit::kDbfLiveRecord),
                    year, month, day, hour, minute + int(m), second, levels[m], 20.0, 5.0);
      records += record;
    }
  utilkit::TDbfHeader header;
  header.UpdateYear = std::uint16_t(year);
  header.UpdateMonth = std::uint8_t(month);
  header.UpdateDay = std::uint8_t(day);
  header.RecordCount = std::uint32_t(levels.size() * 60);
  header.HeaderLength = std::uint16_t(utilkit::DbfHeaderLength(std::size(fields)));
  header.RecordLength = 1;
  for (const auto& f : fields) header.RecordLength = std::uint16_t(header.RecordLength + f.Length);
  std::string bytes(utilkit::kDbfHeaderSize, '\0');
  utilkit::WriteDbfHeader(header, reinterpret_cast<std::uint8_t*>(bytes.data()));
  for (const auto& f : fields) {
    std::string descriptor(utilkit::kDbfFieldSize, '\0');
    utilkit::WriteDbfField(f, reinterpret_cast<std::uint8_t*>(descriptor.data()));
    bytes += descriptor;
  }
  bytes += char(utilkit::kDbfHeaderEnd);
  bytes += records;
  bytes += char(utilkit::kDbfFileEnd);
  std::ofstream(file, std::ios::binary) << bytes;
}

// The trend's archive of the three minutes before 08:00:00 of 1 June 2026,
// one record a second from 07:57:00 on: the level 10 in the first minute,
// 90 in the second and 30 in the third. The file is the one the archive
// engine names for the hour 07:00 of that day (TRD and the hour's code);
// the plant's own records of 08:00 go into the next hour's file.
constexpr char kStoredTrendFile[] = "TRDPJC45.DBF";
constexpr char kRunningTrendFile[] = "TRDPJC5Q.DBF";
constexpr double kStoredLevels[] = {10, 90, 30};

void WriteStoredTrend(const fs::path& file) {
  WriteTrendArchive(file, 2026, 6, 1, 7, 57, std::vector<double>(std::begin(kStoredLevels), std::end(kStoredLevels)));
}

// The graph of the trend viewer "Archiv vzorků" in the plant's window (its
// frame's corner and its size; the time axis lies below it) and the level
// of its green curve in a column of a picture whose window lies at ox, oy
// (-1: none): the row h - (h + 1) / 100 x v shows the level v.
constexpr int kGraphX = 64, kGraphY = 24 + 145 + 30, kGraphW = 423, kGraphH = 77;
double GreenLevel(const QImage& p, int ox, int oy, int column) {
  for (int y = 1; y < kGraphH - 1 && p.valid(ox + kGraphX + column, oy + kGraphY + y); ++y) {
    const QRgb c = p.pixel(ox + kGraphX + column, oy + kGraphY + y);
    if (qGreen(c) > 200 && qRed(c) < 80 && qBlue(c) < 80) return (kGraphH - y) * 100.0 / (kGraphH + 1);
  }
  return -1.0;
}

// The trend viewer "Archiv vzorků" at a real desktop, on the test's clock
// (08:00:00 UTC of 1 June 2026 at the start) over an archive that holds
// the three minutes before, by real X input, on a bare display and under
// openbox:
// - it follows the present: it shows the last minute, the stored third
//   minute's level 30 on its left and the running plant's values on its
//   right, and the edge between them moves left as the archive grows;
// - the pop-up menu's Nastavení → Kursor shows the cursor and checks the
//   item; while the cursor is shown the window stays where it is;
// - a click in the graph moves the cursor there, Left one sample a press,
//   Page Up shows the page before (the second minute's 90 on the left),
//   again the first minute's 10, Page Down the page after;
// - Kursor again hides the cursor, and the viewer follows the present
//   (the plant's own records, however long it has run by then).
TEST_F(PlantExample, InARealWindowTheTrendViewerFollowsThePresentAndBrowsesBack) {
  const auto clock = FixedClock();
  ASSERT_FALSE(clock.empty()) << "the fixed clock needs the package libfaketime (scripts/bootstrap)";
  Rewrite({{"start_panel : real {init_value = 1}", "start_panel : real {init_value = 5}"}});
  const fs::path dir = folder / "plant";
  constexpr double kSampleStep = double(kGraphW - 1) / 59;
  for (const bool openbox : {false, true}) {
    SCOPED_TRACE(openbox ? "under openbox" : "on a bare display");
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".DBF" || e.path().extension() == ".sqlite") fs::remove(e.path());
    WriteStoredTrend(dir / kStoredTrendFile);
    desktop::CDisplay x;
    ASSERT_TRUE(x.Start(1024, 768, openbox, folder / (openbox ? "openbox" : "bare"))) << x.Error;
    std::vector<std::pair<std::string, std::string>> environment = clock;
    const auto display = OnDisplay(x);
    environment.insert(environment.end(), display.begin(), display.end());
    CHostChild child(folder, {"--stop-after", "300", app.string()}, desktop::HostProgram(QK5RUN_PROGRAM), environment,
                     dir);
    // The plant's window: the one of its main panel's size.
    std::optional<desktop::TRect> at;
    ASSERT_TRUE(desktop::WaitUntil([&] {
      for (desktop::TWindow w : x.FindWindows("", child.Pid()))
        if (const auto g = x.Geometry(w); x.WindowName(w) == "quorvik" && g && g->Width == 560 && g->Height == 354)
          at = g;
      return at.has_value();
    })) << child.Err();
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return !Lines(child.Out(), "plant: teplota =").empty(); }));
    // The generator's window, moved aside where it is shown (a window
    // manager may place it elsewhere or keep it iconified).
    std::string listed;
    x.Run({"xdotool", "search", "--all", "--pid", std::to_string(child.Pid()), "--name", "^gen - "}, &listed);
    ASSERT_FALSE(listed.empty()) << "no generator window";
    if (const desktop::TWindow gen = std::stoul(listed); x.IsViewable(gen)) {
      ASSERT_TRUE(x.MoveWindow(gen, at->X + 560 + 20, at->Y + 400));
    }
    const int ox = at->X, oy = at->Y;
    const fs::path shot = folder / "trend.png";
    auto level = [&](const QImage& p, int column) { return GreenLevel(p, ox, oy, column); };
    auto near = [](double a, double b) { return std::abs(a - b) < 3; };
    // The first column from the left whose level is not the stored third
    // minute's 30 (the edge of the plant's own records).
    auto edge = [&](const QImage& p) {
      int column = 2;
      while (column < kGraphW - 2 && near(level(p, column), kStoredLevels[2])) ++column;
      return column;
    };
    // The plant's own records at the right end: its level swings (the
    // stored minutes are flat).
    auto live = [&](const QImage& p) {
      double low = 100, high = 0;
      for (int column = kGraphW - 60; column < kGraphW - 2; ++column)
        if (const double v = level(p, column); v >= 0) {
          low = std::min(low, v);
          high = std::max(high, v);
        }
      return high - low > 5;
    };
    // The cursor line: a column of the graph that is white from top to bottom.
    auto cursor = [&](const QImage& p) {
      for (int column = 1; column < kGraphW - 1; ++column) {
        int white = 0;
        for (int y = 1; y < kGraphH - 1 && p.valid(ox + kGraphX + column, oy + kGraphY + y); ++y)
          white += qGray(p.pixel(ox + kGraphX + column, oy + kGraphY + y)) > 200;
        if (white > (kGraphH - 2) * 8 / 10) return column + 1;
      }
      return -1;
    };
    // The last minute: the third minute's level on the left, the plant's
    // own records from an edge on.
    int firstEdge = 0;
    ASSERT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) {
      firstEdge = edge(p);
      return near(level(p, 4), kStoredLevels[2]) && firstEdge < kGraphW - 2 && cursor(p) < 0;
    })) << "the viewer does not show the last minute" << child.Out();
    EXPECT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) {
      return near(level(p, 4), kStoredLevels[2]) && edge(p) < firstEdge - 2 * kSampleStep;
    })) << "the viewer does not follow the archive";
    // The pop-up menu's Nastavení (the fourth of its five items) and its
    // Kursor (the last of three): the new windows of the plant.
    auto settingsMenu = [&]() -> desktop::TWindow {
      const std::vector<desktop::TWindow> before = x.FindWindows("", child.Pid());
      if (!x.Click(ox + kGraphX + 200, oy + kGraphY + 40, 3)) return 0;
      const desktop::TWindow menu = x.WaitNewWindow(before, child.Pid(), 20000);
      const std::optional<desktop::TRect> m = menu != 0 ? x.Geometry(menu) : std::nullopt;
      if (!m) return 0;
      const std::vector<desktop::TWindow> withMenu = x.FindWindows("", child.Pid());
      if (!x.Click(m->X + m->Width / 2, m->Y + m->Height * 7 / 10)) return 0;
      return x.WaitNewWindow(withMenu, child.Pid(), 20000);
    };
    auto kursorItem = [&](desktop::TWindow sub) -> std::optional<desktop::TRect> {
      std::optional<desktop::TRect> s = sub != 0 ? x.Geometry(sub) : std::nullopt;
      if (s) *s = {s->X, s->Y + s->Height * 2 / 3, s->Width, s->Height / 3};
      return s;
    };
    desktop::TWindow sub = settingsMenu();
    std::optional<desktop::TRect> item = kursorItem(sub);
    ASSERT_TRUE(item.has_value()) << "the pop-up menu's Nastavení";
    const QImage unchecked = desktop_test::Shot(x, shot);
    ASSERT_TRUE(x.Click(item->X + item->Width / 2, item->Y + item->Height / 2));
    int shownAt = -1;
    ASSERT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) { return (shownAt = cursor(p)) >= 0; }))
        << "Kursor shows no cursor";
    const QImage browsing = desktop_test::Shot(x, shot);
    // The item is checked now: its left part (where the check mark goes)
    // differs from the unchecked one's.
    sub = settingsMenu();
    item = kursorItem(sub);
    ASSERT_TRUE(item.has_value()) << "the pop-up menu's Nastavení again";
    const QImage checked = desktop_test::Shot(x, shot);
    EXPECT_GT(desktop_test::DifferingPoints(unchecked, checked, item->X, item->Y, 24, item->Height), 10)
        << "the item Kursor is not checked";
    ASSERT_TRUE(x.Key("Escape"));
    ASSERT_TRUE(x.Key("Escape"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !x.IsViewable(sub); })) << "the menu does not close";
    // While the cursor is shown the plant leaves the window: after the
    // next refresh (every fifth report) the graph is as it was.
    const std::size_t reports = Lines(child.Out(), "plant: hladina = ").size();
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return Lines(child.Out(), "plant: hladina = ").size() >= reports + 6; }));
    const QImage stayed = desktop_test::Shot(x, shot);
    EXPECT_EQ(0, desktop_test::DifferingPoints(browsing, stayed, ox + kGraphX, oy + kGraphY, kGraphW, kGraphH))
        << "the window moved while the cursor was shown";
    EXPECT_EQ(shownAt, cursor(stayed));
    // The mouse: the cursor goes to the sample nearest to the click.
    constexpr int kClicked = 100;
    ASSERT_TRUE(x.Click(ox + kGraphX + kClicked, oy + kGraphY + 40));
    EXPECT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) {
      return std::abs(cursor(p) - kClicked) <= kSampleStep / 2 + 1;
    })) << "the click does not move the cursor";
    // The keys: Left three samples, Page Up a page back twice, Page Down a
    // page forward.
    ASSERT_TRUE(x.Key("Left Left Left"));
    EXPECT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) {
      return std::abs(cursor(p) - (kClicked - 3 * kSampleStep)) <= kSampleStep / 2 + 1;
    })) << "Left does not move the cursor";
    struct TPage {
      const char* key;
      double left;
    };
    for (const TPage& page : {TPage{"Prior", kStoredLevels[1]}, TPage{"Prior", kStoredLevels[0]},
                              TPage{"Next", kStoredLevels[1]}}) {
      SCOPED_TRACE(page.key);
      ASSERT_TRUE(x.Key(page.key));
      EXPECT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) {
        return near(level(p, 4), page.left) && cursor(p) >= 0;
      })) << "the page does not show the minute before";
    }
    // Kursor again: the cursor goes and the viewer follows the present.
    sub = settingsMenu();
    item = kursorItem(sub);
    ASSERT_TRUE(item.has_value()) << "the pop-up menu's Nastavení to hide the cursor";
    ASSERT_TRUE(x.Click(item->X + item->Width / 2, item->Y + item->Height / 2));
    EXPECT_TRUE(desktop_test::WaitScreen(x, shot, [&](const QImage& p) {
      return cursor(p) < 0 && !near(level(p, 4), kStoredLevels[1]) && live(p);
    })) << "the viewer does not follow the present again";
    ::kill(child.Pid(), SIGTERM);
    EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
    // The stored minutes are kept, and the plant's own went into its hour's file.
    EXPECT_EQ(180u, DbfRecords(dir / kStoredTrendFile).size());
    EXPECT_FALSE(DbfRecords(dir / kRunningTrendFile).empty());
  }
}

// The inked points (darker than mid grey) of the second line of text in
// a column range of the time axis below the viewer's graph, one string a
// row ('#' inked), cut to the line's inked columns: at the left end the
// first sample's date, at the right end the last one's. Empty when the
// range holds no second line.
std::vector<std::string> DateLineOfTheTimeAxis(const QImage& p, int x0, int x1) {
  constexpr int kAxisTop = kGraphY + kGraphH, kViewerBottom = 24 + 145 + 145;
  auto inked = [&](int x, int y) { return p.valid(x, y) && qGray(p.pixel(x, y)) < 128; };
  auto rowInked = [&](int y) {
    for (int x = x0; x < x1; ++x)
      if (inked(x, y)) return true;
    return false;
  };
  int y = kAxisTop;
  for (int line = 0; line < 2; ++line) {
    while (y < kViewerBottom && !rowInked(y)) ++y;
    if (line == 1) break;
    while (y < kViewerBottom && rowInked(y)) ++y;
  }
  std::vector<std::string> rows;
  for (; y < kViewerBottom && rowInked(y); ++y) {
    std::string row;
    for (int x = x0; x < x1; ++x) row += inked(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  std::size_t first = std::string::npos, last = 0;
  for (const std::string& row : rows)
    if (const auto f = row.find('#'); f != std::string::npos) {
      first = std::min(first, f);
      last = std::max(last, row.rfind('#'));
    }
  for (std::string& row : rows) row = row.substr(first, last - first + 1);
  return rows;
}

// The trend viewer's first seconds over the archive an earlier run left in
// the folder an hour before (one minute from 23:00:00 of 31 May 2026 at the
// level 10, a file the trend's history keeps), on the test's clock
// (midnight of 1 June at the start, so that the last minute begins on the
// day before at first) with the generator's signals constant (the level
// 70, the temperature 50): the plant stops itself at its eighth report,
// after the viewer's second refresh, and its snapshot of the Trend tab
// shows the records of the run's last minute alone: the level 70 across
// the graph, none of the older archive's 10, and the time axis' left end
// on the day of its right end (the run's), not the older archive's.
TEST_F(PlantExample, InItsFirstSecondsTheTrendViewerShowsTheLastMinuteAndNotAnOlderArchive) {
  const auto clock = qk5run_test::FixedClockEnvironment("@2026-06-01 00:00:00");
  ASSERT_FALSE(clock.empty()) << "the fixed clock needs the package libfaketime (scripts/bootstrap)";
  Rewrite({{"start_panel : real {init_value = 1}", "start_panel : real {init_value = 5}"},
           {"ticks = ticks + 1;", "ticks = ticks + 1;\n      if ticks = 8 then core.StopApplication() end;"}});
  const fs::path dir = folder / "plant";
  std::ofstream(dir / "plant.par", std::ios::binary)
      << "BEGIN\n  SINE_MIN  5\n  SINE_MAX  5\n  SINE_PERIOD  12\n  NOISE_MIN  0\n  NOISE_MAX  0\n"
         "  SAW_MIN  20\n  SAW_MAX  20\n  SAW_PERIOD  8\n  SQUARE_MIN  1\n  SQUARE_MAX  1\n  SQUARE_PERIOD  4\n"
         "  START_DATE  01.06.2026\nEND.\n";
  constexpr double kOlderLevel = 10, kRunLevel = 70;
  const std::string older = qk_sys::EncodeArchiveFileName("TRD", false, 2, 0, 0, 0, 0, 0, 23, 31, 5, 2026) + ".DBF";
  WriteTrendArchive(dir / older, 2026, 5, 31, 23, 0, {kOlderLevel});
  const fs::path shot = folder / "trend_first_seconds.png";
  CHostChild child(folder, {"--stop-after", "60", "--snapshot", shot.string(), app.string()}, QK5RUN_PROGRAM, clock,
                   dir);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  ASSERT_EQ(8u, Lines(child.Out(), "plant: hladina = ").size()) << child.Out();
  const QImage p = vtest::LoadPng(shot.string());
  ASSERT_FALSE(p.isNull()) << child.Err();
  int atOlder = 0, atRun = 0;
  for (int column = 2; column < kGraphW - 2; ++column) {
    const double v = GreenLevel(p, 0, 0, column);
    atOlder += std::abs(v - kOlderLevel) < 3;
    atRun += std::abs(v - kRunLevel) < 3;
  }
  EXPECT_EQ(0, atOlder) << "columns showing the older archive's level";
  // The run's first sample may precede the generator's first read (the
  // level 50 then): a slope over a share of the width at most.
  EXPECT_GT(atRun, (kGraphW - 4) / 2) << "columns showing the run's level";
  const std::vector<std::string> leftDate = DateLineOfTheTimeAxis(p, kGraphX - 2, kGraphX + kGraphW / 2),
                                 rightDate = DateLineOfTheTimeAxis(p, kGraphX + kGraphW / 2, kGraphX + kGraphW + 2);
  EXPECT_FALSE(rightDate.empty()) << "the time axis names no last sample";
  EXPECT_EQ(rightDate, leftDate) << "the time axis' left end is not on the run's day";
  // The older archive stays as it was.
  EXPECT_EQ(60u, DbfRecords(dir / older).size());
}

}  // namespace
