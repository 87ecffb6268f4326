// Main of every benchmark program: what the sources start while the
// program's thread is alone (AtBenchStart, scene.h), the Google Benchmark
// cases, then the side-by-side ratios (with QK_RATIO set in the
// environment, only those whose name contains its text: QK_RATIO=kernel
// runs kernel_step_vs_copy), then the end of the programs' shared scenes
// (scene.h). The exit code is 1 when anything could not be measured
// (CannotMeasure). With QK_LIST_RATIOS set it only lists the names of its
// comparisons.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

std::vector<void (*)()>& Starters() {
  static std::vector<void (*)()> all;
  return all;
}

// What CannotMeasure was told since the current comparison began, and
// whether it was ever called in this program.
std::mutex failureLock;
std::string currentFailure;
std::atomic<bool> anyFailure{false};

std::string TakeFailure() {
  std::lock_guard<std::mutex> g(failureLock);
  std::string reason;
  reason.swap(currentFailure);
  return reason;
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

void CannotMeasure(const std::string& reason) {
  std::lock_guard<std::mutex> g(failureLock);
  if (currentFailure.empty()) currentFailure = reason.empty() ? "a side was not measured" : reason;
  anyFailure = true;
}

bool Measured() {
  std::lock_guard<std::mutex> g(failureLock);
  return currentFailure.empty();
}

bool RunRatios() {
  const char* only = std::getenv("QK_RATIO");
  bool all = true;
  for (auto& c : Registry()) {
    if (only && c.what.find(only) == std::string::npos) continue;
    TakeFailure();
    double bestOurs = 1e300, bestTheirs = 1e300;
    if (c.oursCost) {
      for (int round = 0; round < c.rounds && Measured(); ++round) {
        bestOurs = std::min(bestOurs, c.oursCost());
        bestTheirs = std::min(bestTheirs, c.theirsCost());
      }
    } else {
      // Warm both sides, then take the best of several alternating rounds.
      c.ours();
      c.theirs();
      for (int round = 0; round < 7 && Measured(); ++round) {
        bestOurs = std::min(bestOurs, TimeOnce(c.ours));
        bestTheirs = std::min(bestTheirs, TimeOnce(c.theirs));
      }
    }
    const std::string failure = TakeFailure();
    if (!failure.empty()) {
      std::fprintf(stderr, "no ratio %s: %s\n", c.what.c_str(), failure.c_str());
      all = false;
      continue;
    }
    std::printf("ratio %s %.3f\n", c.what.c_str(), bestOurs > 0 ? bestTheirs / bestOurs : 0.0);
    std::fflush(stdout);
  }
  return all;
}

void AtBenchEnd(void (*end)()) { Enders().push_back(end); }

int AtBenchStart(void (*start)()) {
  Starters().push_back(start);
  return 0;
}

void StartScenes() {
  for (void (*start)() : Starters()) start();
}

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
  // QK_LIST_RATIOS set: the names of the comparisons that would run, one a
  // line, and nothing run (scripts/bench checks that each of them printed its ratio).
  if (std::getenv("QK_LIST_RATIOS") != nullptr) {
    const char* only = std::getenv("QK_RATIO");
    for (const auto& c : qkbench::Registry())
      if (only == nullptr || c.what.find(only) != std::string::npos) std::printf("%s\n", c.what.c_str());
    return 0;
  }
  qkbench::StartScenes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const bool ratios = qkbench::RunRatios();
  qkbench::EndScenes();
  return ratios && !qkbench::anyFailure ? 0 : 1;
}
