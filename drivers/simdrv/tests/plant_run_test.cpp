// The plant example (examples/plant) on the generator, run by the host
// from copies of its folder in UTC:
// - ten seconds of it cost little CPU time (getrusage of the child): the
//   GUI thread sleeps between its time steps although the generator takes
//   background events; a run of one second gives the start-up's share,
//   which the sanitizer builds make large;
// - the generator counts a few hundred background events a second;
// - the report's values of the time-driven channels follow the clock: the
//   ramp climbs by an eighth of its range a second, the sine's values six
//   seconds apart (half its period) add up to twice the level's middle;
// - the alarm's own event procedure logs the temperature that raised the
//   alarm (the value the alarm database holds), and the one at which it
//   ended.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../hosts/qk5run/tests/child_program.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// What the plant may cost: ten seconds under half a CPU second. The
// sanitizer builds run every step several times slower, and on a loaded
// machine of two cores their share beyond the start-up has reached 0.57 s:
// they are held to a fifth of the run, which a GUI thread that never slept
// (a whole CPU second a second) still breaks fivefold.
constexpr double kCpuBudget = 0.5;
constexpr double kSanitizedCpuBudget = 2.0;
// The plant's parameter file: ramp 0 to 100 in 8 s, sine -10 to 10 in 12 s;
// the temperature is 40 + ramp / 2, the level 50 + 4 × sine.
constexpr int kRampPeriodMs = 8000;
constexpr double kTemperatureSpan = 50, kTemperaturePerSecond = 50.0 / 8;
constexpr double kLevelMiddle = 50, kLevelSwing = 40;
// The report and the alarm run on timers of a second, whose steps may
// come a time step late: up to a quarter second of the signals' slopes.
constexpr double kTemperatureTolerance = kTemperaturePerSecond / 4 + 0.5;
constexpr double kLevelTolerance = 6.0;
constexpr double kMostEventsASecond = 2000;

double CpuSeconds(const rusage& r) {
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}
double ChildrenCpu() {
  rusage r{};
  ::getrusage(RUSAGE_CHILDREN, &r);
  return CpuSeconds(r);
}

std::vector<double> Values(const std::string& out, const std::string& text) {
  std::vector<double> values;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (const auto at = line.find(text); at != std::string::npos)
      values.push_back(std::strtod(line.c_str() + at + text.size(), nullptr));
  return values;
}

class PlantOnTheGenerator : public ::testing::Test {
 protected:
  fs::path folder;
  void SetUp() override {
    folder = fs::temp_directory_path() / ("simdrv_plant_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    for (const char* run : {"short", "long"}) {
      fs::create_directories(folder / run);
      fs::copy(fs::path(QK_EXAMPLES_DIR) / "plant", folder / run / "plant");
      fs::remove(folder / run / "plant" / "plant.sqlite");
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::unique_ptr<CHostChild> Start(const char* run, int seconds) {
    return std::make_unique<CHostChild>(folder / run,
                                        std::vector<std::string>{"--stop-after", std::to_string(seconds),
                                                                 (folder / run / "plant" / "plant.qk").string()},
                                        QK5RUN_PROGRAM, std::vector<std::pair<std::string, std::string>>{{"TZ", "UTC"}});
  }
};

TEST_F(PlantOnTheGenerator, TenSecondsCostLittleCpuAndTheSignalsFollowTheClock) {
  // The start-up's share: a run of one second, waited for on its own.
  const double before = ChildrenCpu();
  std::unique_ptr<CHostChild> brief = Start("short", 1);
  ASSERT_EQ(0, brief->Wait()) << brief->Out() << brief->Err();
  const double startUp = ChildrenCpu() - before;

  // The long run starts as the ramp begins its period, so that its first
  // steps find the water cold and the ramp passes 80 while it runs.
  const auto phase = [] {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    return int(ms % (24LL * 3600 * 1000) % kRampPeriodMs);
  };
  while (phase() > 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double beforeLong = ChildrenCpu();
  std::unique_ptr<CHostChild> plant = Start("long", 10);
  ASSERT_EQ(0, plant->Wait()) << plant->Out() << plant->Err();
  const double tenSeconds = ChildrenCpu() - beforeLong;
  const std::string out = plant->Out();

  if (kSanitized)
    EXPECT_LT(tenSeconds - startUp, kSanitizedCpuBudget) << "ten seconds: " << tenSeconds << " CPU-s, start-up " << startUp;
  else
    EXPECT_LT(tenSeconds, kCpuBudget) << "ten seconds: " << tenSeconds << " CPU-s, start-up " << startUp;

  // Channel 22 counts the background events the framework delivers: a
  // few hundred a second, where a loop that never slept gave hundreds of
  // thousands.
  const std::vector<double> events = Values(out, "plant: události = ");
  ASSERT_FALSE(events.empty()) << out;
  for (double rate : events) EXPECT_LE(rate, kMostEventsASecond) << out;

  const std::vector<double> levels = Values(out, "plant: hladina = ");
  const std::vector<double> temperatures = Values(out, "plant: teplota = ");
  ASSERT_GE(temperatures.size(), 8u) << out;
  for (double l : levels) {
    EXPECT_GE(l, kLevelMiddle - kLevelSwing - 1e-9);
    EXPECT_LE(l, kLevelMiddle + kLevelSwing + 1e-9);
  }
  for (std::size_t i = 0; i + 6 < levels.size(); ++i)
    EXPECT_NEAR(2 * kLevelMiddle, levels[i] + levels[i + 6], kLevelTolerance) << "reports " << i << " and " << i + 6;
  for (std::size_t i = 1; i < temperatures.size(); ++i) {
    const double step = std::fmod(temperatures[i] - temperatures[i - 1] + kTemperatureSpan, kTemperatureSpan);
    EXPECT_NEAR(kTemperaturePerSecond, step, kTemperatureTolerance) << "report " << i << "\n" << out;
  }

  // The alarm: raised with the first temperature above 80 its step saw,
  // at most a second after the first report of a hot water (the report
  // and the alarm run on timers of their own, so either may see the value
  // first), finished with the cold water after the ramp fell back.
  const std::string raisedText = "alarm: voda je příliš horká, teplota = ";
  const std::vector<double> raised = Values(out, raisedText);
  const std::vector<double> ended = Values(out, "alarm skončil, teplota = ");
  ASSERT_EQ(1u, raised.size()) << out;
  EXPECT_GE(raised[0], 80.0) << out;
  EXPECT_LE(raised[0], 80.0 + kTemperaturePerSecond + kTemperatureTolerance) << out;
  // "D [31.12.2026  01:15:42] ..." gives the second of the day.
  const auto second = [](const std::string& line) {
    const std::size_t end = line.find(']');
    int h = 0, m = 0, s = 0;
    if (end == std::string::npos || end < 8 || std::sscanf(line.c_str() + end - 8, "%d:%d:%d", &h, &m, &s) != 3)
      return -1;
    return h * 3600 + m * 60 + s;
  };
  std::string firstHotReport;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::string reportText = "plant: teplota = ";
    const std::size_t at = line.find(reportText);
    if (at != std::string::npos && firstHotReport.empty() &&
        std::strtod(line.c_str() + at + reportText.size(), nullptr) >= 80.0)
      firstHotReport = line;
    if (line.find(raisedText) == std::string::npos || firstHotReport.empty()) continue;
    const int late = (second(line) - second(firstHotReport) + 24 * 3600) % (24 * 3600);
    EXPECT_LE(late, 1) << "the first report of a hot water: " << firstHotReport << "\nthe alarm: " << line << "\n"
                       << out;
  }
  ASSERT_LE(ended.size(), 1u) << out;
  if (!ended.empty()) {
    EXPECT_LT(ended[0], 80.0) << out;
  }
  // The alarm database holds the value that raised the alarm: the line's.
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2((folder / "long" / "plant" / "plant.sqlite").c_str(), &db,
                                       SQLITE_OPEN_READONLY, nullptr));
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT S_VALUE_N FROM alarms ORDER BY S_UTC", -1, &query, nullptr));
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(query));
  EXPECT_NEAR(sqlite3_column_double(query, 0), raised[0], 1e-9) << out;
  sqlite3_finalize(query);
  sqlite3_close(db);
}

}  // namespace
