// The PID regulator under the runtime host itself (qk5run as a child, on
// the built run directory): the set point follows the signal generator's
// square wave between 30 and 70, the plant is a lag the application
// computes, and the archived rows show the plant within 2 % of each level
// before the next edge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_program.h"
#include "history_rows.h"

namespace {

namespace fs = std::filesystem;

TEST(PidEndToEnd, TheRuntimeHostRegulatesASquareSetPoint) {
  const fs::path folder = fs::temp_directory_path() / ("qk_vi_loop_e2e_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(fs::path(QK_TEST_DATA_DIR) / "pid_square", folder / "pid");
  const fs::path app = folder / "pid" / "pid.qk";
  qk5run_test::CHostChild child(folder, {"--stop-after", "10", app.string()});
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(qk5run_test::QueryRows(folder / "pid" / "pid.sqlite", "SELECT setpoint_h, y_h FROM history ORDER BY rowid",
                                     rows))
      << child.Out();
  ASSERT_GE(rows.size(), 30u) << child.Out();
  // Runs of one set point; each run that an edge ends is checked at its
  // last row.
  int checked = 0;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const double w = std::stod(rows[i][0]);
    if (std::stod(rows[i + 1][0]) == w) continue;
    std::size_t start = i;
    while (start > 0 && std::stod(rows[start - 1][0]) == w) --start;
    if (i - start + 1 < 8 || start == 0) continue;  // a whole level of at least 2 s
    EXPECT_NEAR(std::stod(rows[i][1]), w, 0.02 * w) << "row " << i;
    ++checked;
  }
  EXPECT_GE(checked, 2) << "two levels ended by an edge";
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
