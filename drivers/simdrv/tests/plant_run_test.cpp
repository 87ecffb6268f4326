// The plant example (examples/plant) on the generator, run by the host
// from copies of its folder in UTC:
// - ten seconds of it cost little CPU time (getrusage of the child): the
//   GUI thread sleeps between its time steps although the generator takes
//   background events; in the sanitizer builds, whose start-up and end
//   are large and on a loaded machine vary by seconds, what the running
//   child costs between its first and its sixth report counts;
// - the generator counts about a hundred background events a second;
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
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../hosts/qk5run/tests/child_program.h"
#include "testkit/example_files.h"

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
// they are held to a quarter of the time they run (alone on the machine
// the plant's running child takes about a tenth), which a GUI thread that
// never slept (a whole CPU second a second) still breaks fourfold. (The
// start-up's share was once taken from a run of one second; among many
// tests the start-ups of two runs differed by more than the budget.)
constexpr double kCpuBudget = 0.5;
constexpr double kSanitizedCpuShare = 0.25;
// The reports between which a sanitizer build's share is measured.
constexpr std::size_t kFirstReport = 1, kLastReport = 6;
// The plant's parameter file: ramp 0 to 100 in 8 s, sine -10 to 10 in 12 s;
// the temperature is 40 + ramp / 2, the level 50 + 4 × sine.
constexpr int kRampPeriodMs = 8000;
constexpr double kTemperatureSpan = 50, kTemperaturePerSecond = 50.0 / 8;
constexpr double kLevelMiddle = 50, kLevelSwing = 40;
// The report and the alarm run on timers of a second, whose steps may
// come a time step late: up to a quarter second of the signals' slopes.
constexpr double kTemperatureTolerance = kTemperaturePerSecond / 4 + 0.5;
constexpr double kLevelTolerance = 6.0;
constexpr double kMostEventsASecond = 300;

double CpuSeconds(const rusage& r) {
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}
double ChildrenCpu() {
  rusage r{};
  ::getrusage(RUSAGE_CHILDREN, &r);
  return CpuSeconds(r);
}
// The CPU seconds a running process has used so far (all its threads), or
// a negative number when it cannot be read.
double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The command's name, in parentheses, may hold blanks: the fields after
  // it are counted from its closing parenthesis (utime and stime are the
  // 14th and 15th fields of the line, the 12th and 13th after the name).
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 0; i < 11 && fields >> field; ++i) {
  }
  unsigned long long user = 0, system = 0;
  if (!(fields >> user >> system)) return -1;
  return double(user + system) / double(::sysconf(_SC_CLK_TCK));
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
    fs::create_directories(folder / "long");
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", folder / "long" / "plant");
    fs::remove(folder / "long" / "plant" / "plant.sqlite");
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
  // The running child's CPU time and the clock when a report is written.
  const auto atReport = [&](std::size_t n, double& cpu, std::chrono::steady_clock::time_point& when) {
    const bool written = qk5run_test::WaitUntil(
        [&] { return Values(plant->Out(), "plant: teplota = ").size() >= n; });
    cpu = ProcessCpu(plant->Pid());
    when = std::chrono::steady_clock::now();
    return written && cpu >= 0;
  };
  double firstCpu = 0, lastCpu = 0;
  std::chrono::steady_clock::time_point firstAt, lastAt;
  ASSERT_TRUE(atReport(kFirstReport, firstCpu, firstAt)) << plant->Out() << plant->Err();
  ASSERT_TRUE(atReport(kLastReport, lastCpu, lastAt)) << plant->Out() << plant->Err();
  ASSERT_EQ(0, plant->Wait()) << plant->Out() << plant->Err();
  const double tenSeconds = ChildrenCpu() - beforeLong;
  const std::string out = plant->Out();

  if (kSanitized) {
    const double seconds = std::chrono::duration<double>(lastAt - firstAt).count();
    EXPECT_LT(lastCpu - firstCpu, kSanitizedCpuShare * seconds)
        << lastCpu - firstCpu << " CPU-s in " << seconds << " s between reports " << kFirstReport << " and "
        << kLastReport << "; ten seconds: " << tenSeconds << " CPU-s";
  } else {
    EXPECT_LT(tenSeconds, kCpuBudget) << "ten seconds: " << tenSeconds << " CPU-s";
  }

  // Channel 22 counts the background events the framework delivers: about
  // a hundred a second (the idle round's 10 ms, and the loop's few other
  // wake-ups), where a loop that never slept gave hundreds of thousands and
  // a database read timer left running nearly a thousand.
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
