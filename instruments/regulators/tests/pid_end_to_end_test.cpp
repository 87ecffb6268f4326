// The PID regulator under the runtime host itself (qk5run as a child, on
// the built run directory): the set point follows the signal generator's
// square wave between 30 and 70, the plant is a lag the application
// computes, and the archived rows show the plant within 2 % of each level
// before the next edge.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "child_program.h"
#include "history_rows.h"
#include "testkit/time_scale.h"

namespace {

namespace fs = std::filesystem;

// The last row of a whole level (at least 2 s of rows at four a second,
// after the first level, which the start cuts) that an edge ends.
struct TLevel {
  std::size_t Row = 0;
  double SetPoint = 0, Plant = 0;
};
std::vector<TLevel> EndedLevels(const std::vector<std::vector<std::string>>& rows) {
  std::vector<TLevel> levels;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const double w = std::stod(rows[i][0]);
    if (std::stod(rows[i + 1][0]) == w) continue;
    std::size_t start = i;
    while (start > 0 && std::stod(rows[start - 1][0]) == w) --start;
    if (i - start + 1 < 8 || start == 0) continue;
    levels.push_back({i, w, std::stod(rows[i][1])});
  }
  return levels;
}

TEST(PidEndToEnd, TheRuntimeHostRegulatesASquareSetPoint) {
  const fs::path folder = fs::temp_directory_path() / ("qk_vi_loop_e2e_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(fs::path(QK_TEST_DATA_DIR) / "pid_square", folder / "pid");
  const fs::path app = folder / "pid" / "pid.qk";
  const fs::path history = folder / "pid" / "pid.sqlite";
  // The run lasts until the archive holds two levels ended by an edge
  // (within seconds on an idle machine); the stop is only a bound.
  qk5run_test::CHostChild child(folder, {"--stop-after", "600", app.string()});
  std::vector<std::vector<std::string>> rows;
  const auto read = [&] {
    rows.clear();
    return fs::exists(history) &&
           qk5run_test::QueryRows(history, "SELECT setpoint_h, y_h FROM history ORDER BY rowid", rows);
  };
  EXPECT_TRUE(testkit::WaitFor(
      "two levels ended by an edge in the archive",
      [&] { return !child.Running() || (read() && EndedLevels(rows).size() >= 2); }, qk5run_test::kChildWaitMs,
      [&] { return std::to_string(rows.size()) + " rows"; }));
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  ASSERT_TRUE(read()) << child.Out();
  const std::vector<TLevel> levels = EndedLevels(rows);
  EXPECT_GE(levels.size(), 2u) << "two levels ended by an edge in " << rows.size() << " rows";
  for (const TLevel& l : levels) EXPECT_NEAR(l.Plant, l.SetPoint, 0.02 * l.SetPoint) << "row " << l.Row;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
