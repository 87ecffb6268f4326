// Main of every benchmark program: the Google Benchmark cases first, then
// the side-by-side ratios (with QK_RATIO set in the environment, only those
// whose name contains its text: QK_RATIO=kernel runs kernel_step_vs_copy),
// then the end of the programs' shared scenes (scene.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ratio.h"
#include "scene.h"

namespace qkbench {

namespace {
std::vector<Comparison>& Registry() {
  static std::vector<Comparison> all;
  return all;
}

std::vector<void (*)()>& Enders() {
  static std::vector<void (*)()> all;
  return all;
}

double TimeOnce(const std::function<void()>& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int RegisterRatio(std::string what, std::function<void()> ours, std::function<void()> theirs) {
  Registry().push_back({std::move(what), std::move(ours), std::move(theirs), {}, {}, 0});
  return 0;
}

int RegisterCostRatio(std::string what, std::function<double()> ours, std::function<double()> theirs, int rounds) {
  Registry().push_back({std::move(what), {}, {}, std::move(ours), std::move(theirs), rounds});
  return 0;
}

void RunRatios() {
  const char* only = std::getenv("QK_RATIO");
  for (auto& c : Registry()) {
    if (only && c.what.find(only) == std::string::npos) continue;
    double bestOurs = 1e300, bestTheirs = 1e300;
    if (c.oursCost) {
      for (int round = 0; round < c.rounds; ++round) {
        bestOurs = std::min(bestOurs, c.oursCost());
        bestTheirs = std::min(bestTheirs, c.theirsCost());
      }
    } else {
      // Warm both sides, then take the best of several alternating rounds.
      c.ours();
      c.theirs();
      for (int round = 0; round < 7; ++round) {
        bestOurs = std::min(bestOurs, TimeOnce(c.ours));
        bestTheirs = std::min(bestTheirs, TimeOnce(c.theirs));
      }
    }
    std::printf("ratio %s %.3f\n", c.what.c_str(), bestOurs > 0 ? bestTheirs / bestOurs : 0.0);
    std::fflush(stdout);
  }
}

void AtBenchEnd(void (*end)()) { Enders().push_back(end); }

void EndScenes() {
  std::vector<void (*)()>& all = Enders();
  while (!all.empty()) {
    void (*end)() = all.back();
    all.pop_back();
    end();
  }
}

}  // namespace qkbench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qkbench::RunRatios();
  qkbench::EndScenes();
  return 0;
}
