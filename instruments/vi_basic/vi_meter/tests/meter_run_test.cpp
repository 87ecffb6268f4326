// The events fixture run end to end by the built runtime host, as a child
// process on the run directory's class map: it stops by itself after
// three seconds with 0, and its standard output holds the fixture's debug
// lines in order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"

namespace meter_run_tests {
namespace {

namespace fs = std::filesystem;

TEST(MeterRun, TheRuntimeHostRunsTheEventsFixtureAndWritesItsLinesInOrder) {
  const fs::path folder = fs::temp_directory_path() / ("qk_meter_run_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::string> debug;
  {
    qk5run_test::CHostChild child(folder, {"--stop-after", "3", std::string(QK_TEST_DATA_DIR) + "/meter_events.qk"});
    ASSERT_EQ(child.Wait(), 0) << child.Err() << child.Out();
    std::istringstream lines(child.Out());
    for (std::string line; std::getline(lines, line);)
      if (line.compare(0, 2, "D ") == 0) debug.push_back(line.substr(2));
  }
  const std::vector<std::string> want = {
      "krok  1",         "zobrazeno  50",     "krok  2",        "pod limitem  25", "zobrazeno  25",
      "krok  3",         "nad limitem  75",   "zobrazeno  75",  "krok  4",         "nad limitem  150",
      "nad rozsahem  150", "zobrazeno  100",  "krok  5",        "zobrazeno  40",
  };
  // Each line may carry the log's time stamp before its text.
  std::size_t next = 0;
  for (const std::string& line : debug)
    if (next < want.size() && line.size() >= want[next].size() &&
        line.compare(line.size() - want[next].size(), want[next].size(), want[next]) == 0)
      ++next;
  EXPECT_EQ(next, want.size()) << "lines found in order: " << next;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace meter_run_tests
