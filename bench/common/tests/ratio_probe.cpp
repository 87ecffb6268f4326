// A benchmark program of comparisons for the tests of the ratio lines:
// one whose sides both run, and two whose reference says it cannot be
// measured, as a missing reference program does; a benchmark case that
// leaves a thread running, as the kernel's helpers do, and a start that
// counts the program's threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <iterator>
#include <thread>

#include "ratio.h"
#include "scene.h"

namespace {

volatile unsigned sink = 0;

void Work() {
  for (unsigned i = 0; i < 1000; ++i) sink = sink + i;
}

long Threads() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return std::distance(begin(tasks), end(tasks));
}

const int startAt = qkbench::AtBenchStart([] { std::printf("start threads %ld\n", Threads()); });

void BM_LeavesAThread(benchmark::State& state) {
  static std::promise<void> never;
  static const bool started = [] {
    std::thread([] { never.get_future().wait(); }).detach();
    return true;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(started);
}
BENCHMARK(BM_LeavesAThread)->Iterations(1);

QK_RATIO("both_sides_measured", [] { Work(); }, [] { Work(); });
QK_RATIO("reference_missing", [] { Work(); }, [] { qkbench::CannotMeasure("the reference is not installed"); });
QK_COST_RATIO("cost_reference_missing", [] { return 1.0; },
              [] {
                qkbench::CannotMeasure("the reference did not answer");
                return 0.0;
              },
              3);

}  // namespace
