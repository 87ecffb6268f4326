// What the chart benchmarks share: n series "s0" ... with thin lines of
// distinct greens, bound to the chart's axes.
#pragma once

#include <cstdio>

#include "vchart/chart.h"

namespace deview_bench {

inline void AddBenchSeries(vchart::CChart& chart, int n) {
  for (int s = 0; s < n; ++s) {
    char name[16];
    std::snprintf(name, sizeof name, "s%d", s);
    chart.Series->AddSeries(name, "");
  }
  chart.BindSeriesToAxes();
  int s = 0;
  for (vlist::CListElem* e = chart.Series->first; e != nullptr; e = e->next, ++s) {
    vchart::SeriesOf(e)->Color = 0x00FF00 + s * 0x1F;
    vchart::SeriesOf(e)->LineWidth = 1;
  }
}

}  // namespace deview_bench
