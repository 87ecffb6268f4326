// The setting changes of the 3D data viewer's procedures that rebuild the
// chart, and the idle rule they follow: a change applies at once only
// while no history read runs (the command word holds 1100) and no request
// waits; while requests wait it is queued behind them and the queue is
// applied at once; while a read runs it is only queued, and the end of the
// read applies the queue (ApplyQueuedRequests, reading.h).
//
// Each request of the queue has one encoding: the chart type, the grid
// count and the time zone as one 32-bit value, the logarithmic flag as a
// byte, the window length as one 64-bit real, the length with the grid
// count as two reals, a group change as two 32-bit values (the number and
// the store flag).
//
// Threads: the GUI thread. Errors: none are reported; values outside their
// range change nothing.
#pragma once

#include <functional>

#include "qk/types.h"

namespace vi_deview3d {

using qk::DWORD;

class CViewer;

// Requests of the viewer's queue (beside the Y-axis range, paths.h, and the
// group change and chart description, reading.h).
inline constexpr int kRequestChartType = 0;
inline constexpr int kRequestLogScale = 2;
inline constexpr int kRequestWindow = 6;
inline constexpr int kRequestWindowLength = 7;
inline constexpr int kRequestGridCount = 8;
inline constexpr int kRequestTimeZone = 11;

// The procedure count (method ids 0 to kProcedureCount - 1).
inline constexpr DWORD kProcedureCount = 67;

// The idle rule: apply now, or post and (while idle) apply the queue.
void ApplyOrQueue(CViewer& v, const std::function<void()>& post, const std::function<void()>& apply);

// The chart type (0 to 4) through the idle rule; false for another type.
bool SetChartType(CViewer& v, DWORD type);
// The chart type made the chart's now: the series' lists built again, the
// buffers bound to their axes, the label ratios for the content.
void ApplyChartType(CViewer& v, DWORD type);
// The main Y axis' scale through the idle rule, and applied now.
void SetYAxisLogScale(CViewer& v, bool logarithmic);
void ApplyYAxisLogScale(CViewer& v, bool logarithmic);
// The time window of that length (seconds) and grid count, kept at the
// present; nothing when both are the axis' already. updating: the chart's
// updating member is set for the change (the queue's caller sets it itself).
void SetTimeWindow(CViewer& v, double seconds, DWORD gridCount, bool updating);

}  // namespace vi_deview3d
