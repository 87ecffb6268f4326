// A benchmark program of two comparisons for the tests of the ratio lines:
// one whose sides both run, and one whose reference says it cannot be
// measured, as a missing reference program does.
#include "ratio.h"

namespace {

volatile unsigned sink = 0;

void Work() {
  for (unsigned i = 0; i < 1000; ++i) sink = sink + i;
}

QK_RATIO("both_sides_measured", [] { Work(); }, [] { Work(); });
QK_RATIO("reference_missing", [] { Work(); }, [] { qkbench::CannotMeasure("the reference is not installed"); });
QK_COST_RATIO("cost_reference_missing", [] { return 1.0; },
              [] {
                qkbench::CannotMeasure("the reference did not answer");
                return 0.0;
              },
              3);

}  // namespace
