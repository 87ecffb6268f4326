// Side-by-side comparisons for the benchmark programs.
//
// A comparison runs our code and the reference on the same data in the same
// run, alternating rounds so that a noisy machine disturbs both alike, and
// prints one line "ratio <what> <value>": our speed divided by theirs
// (above 1: ours is faster).
//
//   QK_RATIO("crc32_vs_zlib", [] { ours(); }, [] { theirs(); });
//
// A comparison of costs that are not the wall time of a call (CPU seconds
// of a child program, say) gives each side as a function that measures its
// cost once; the line is their cost divided by ours, from the cheapest of
// the given rounds, without a warm-up round:
//
//   QK_COST_RATIO("plant_cpu_vs_hello_cpu", [] { return plantCpu(); }, [] { return helloCpu(); }, 1);
//
// A side that cannot be measured (a reference program that is missing, a
// server that did not answer, a request that failed) says so with
// CannotMeasure: its comparison prints no ratio, the reason goes to
// standard error, and the program ends with exit code 1 once everything
// else has run. A Google Benchmark case that prints a line of its own calls
// it the same way.
#pragma once

#include <functional>
#include <string>

namespace qkbench {

struct Comparison {
  std::string what;
  std::function<void()> ours;
  std::function<void()> theirs;
  // Set for a comparison of measured costs (then ours and theirs are unset).
  std::function<double()> oursCost;
  std::function<double()> theirsCost;
  int rounds = 0;
};

// Registers a comparison; returns a dummy so it can initialise a static.
int RegisterRatio(std::string what, std::function<void()> ours, std::function<void()> theirs);

// Registers a comparison of measured costs; `rounds` alternating rounds.
int RegisterCostRatio(std::string what, std::function<double()> ours, std::function<double()> theirs, int rounds);

// Marks what is being measured now (a comparison, or a benchmark case) as
// not measured, for the reason given; callable from any thread.
void CannotMeasure(const std::string& reason);

// True when nothing called CannotMeasure since the current comparison began
// (or, outside RunRatios, since the program started).
bool Measured();

// Runs every registered comparison and prints the ratio line of each one
// whose sides were both measured; false when one was not.
bool RunRatios();

// Keeps the compiler from dropping a computed value.
template <class T>
inline void Keep(T const& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace qkbench

#define QK_RATIO_CAT2(a, b) a##b
#define QK_RATIO_CAT(a, b) QK_RATIO_CAT2(a, b)
#define QK_RATIO(what, ours, theirs) \
  static int QK_RATIO_CAT(qk_ratio_, __LINE__) = ::qkbench::RegisterRatio(what, ours, theirs)
#define QK_COST_RATIO(what, ours, theirs, rounds) \
  static int QK_RATIO_CAT(qk_ratio_, __LINE__) = ::qkbench::RegisterCostRatio(what, ours, theirs, rounds)
