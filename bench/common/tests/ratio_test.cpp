// The ratio lines of the benchmark programs: a comparison one of whose
// sides cannot be measured prints no ratio, says why, and makes the program
// end with 1, while the others still print theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_program.h"

namespace {

namespace fs = std::filesystem;

struct RatioRun {
  int code;
  std::string out, err;
};

RatioRun RunProbe(const std::string& only, bool list = false) {
  const fs::path folder = fs::temp_directory_path() /
                          ("qk_ratio_probe_" + std::to_string(::getpid()) + "_" + only + (list ? "_list" : ""));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::pair<std::string, std::string>> env;
  if (!only.empty()) env.emplace_back("QK_RATIO", only);
  if (list) env.emplace_back("QK_LIST_RATIOS", "1");
  qk5run_test::CHostChild probe(folder, {}, QK_RATIO_PROBE, env);
  RatioRun run{probe.Wait(), probe.Out(), probe.Err()};
  fs::remove_all(folder);
  return run;
}

TEST(BenchRatios, AComparisonWithAnUnmeasuredSidePrintsNoRatioAndFailsTheProgram) {
  const RatioRun run = RunProbe("");
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find("ratio both_sides_measured "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("ratio reference_missing"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("ratio cost_reference_missing"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("no ratio reference_missing: the reference is not installed"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("no ratio cost_reference_missing: the reference did not answer"), std::string::npos)
      << run.err;
}

TEST(BenchRatios, AProgramWhoseComparisonsAreAllMeasuredEndsWithZero) {
  const RatioRun run = RunProbe("both_sides");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("ratio both_sides_measured "), std::string::npos) << run.out;
  // The start ran first, while the program's thread was alone, though a
  // benchmark case leaves a thread running.
  EXPECT_EQ(run.out.rfind("start threads 1\n", 0), 0u) << run.out;
}

// What scripts/bench checks the ratio lines against: the comparisons that
// would run, and nothing run.
TEST(BenchRatios, TheListNamesTheComparisonsThatWouldRun) {
  const RatioRun all = RunProbe("", true);
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(all.out, "both_sides_measured\nreference_missing\ncost_reference_missing\n");
  const RatioRun some = RunProbe("missing", true);
  EXPECT_EQ(some.out, "reference_missing\ncost_reference_missing\n");
}

}  // namespace
