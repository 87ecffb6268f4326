// The start of a viewer's time window asked of the user: the start time
// dialog over the chart's window start, limited to the times of its first
// and last data and rounded to its scroll step, shown in the chart's time
// zone (UTC or local time, daylight saving time as it stood then).
//
// Ownership: the chart is the caller's. Threads: GUI thread only. Errors:
// none; Cancel and the close box leave the chart as it was.
#pragma once

#include "qk/types.h"
#include "vi_deviewdl/chart.h"
#include "views/vview.h"

namespace vi_cdeview {

// The dialog at the viewer's place (x, y); TRUE when the user confirmed a
// start other than the chart's, which the chart then has.
bool AskWindowStart(view::CNodeView* owner, CViewerChart* chart, qk::INT x, qk::INT y, qk::INT width,
                    qk::INT height);

}  // namespace vi_cdeview
