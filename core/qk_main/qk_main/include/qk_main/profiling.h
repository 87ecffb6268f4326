// Stop-watches with which the data viewers time their database work (for
// example reading history for a chart); the application reads the results
// through the system instrument's profiling procedures. Thirteen values,
// indexed by TMeasuredValue; which activity a value measures is the
// callers' choice.
//
// Each value keeps the total of its measured intervals in counter ticks
// (rtbase::ReadCounter), how many intervals there were, the start of the
// running interval and the owner of a running single measurement (0:
// none). A single measurement guards against nesting only by its owner.
//
// Threads: meant for the GUI thread; there is no lock. Errors: an index
// outside 0 to 12 (a mask bit above 12) is ignored, and reads answer 0.
#pragma once

#include "qk/types.h"

namespace qk_main {

using TMeasuredValue = qk::DWORD;
inline constexpr TMeasuredValue kMeasuredValueCount = 13;

// Every total, count and owner := 0.
void DBProfilingReset();
// The average interval of the value in seconds; 0 when nothing was measured.
double DBProfilingGetMeasuredTime(TMeasuredValue value);
// The total of the value's intervals in seconds.
double DBProfilingGetTotalMeasuredTime(TMeasuredValue value);
// Starts an interval of the value owned by owner, unless one runs already
// (that one keeps going).
void StartSingleMeasuring(TMeasuredValue value, qk::DWORD owner);
// Ends the value's interval when owner started it; with add the interval
// is counted. Another owner changes nothing.
void StopSingleMeasuring(bool add, TMeasuredValue value, qk::DWORD owner);
// Starts an interval of every value of the mask (bit i: value i) at one
// moment; owners are not used.
void StartMultipleMeasurings(qk::DWORD mask);
// With add: every value of the mask counts the interval since its start;
// without add nothing is done.
void StopMultipleMeasurings(bool add, qk::DWORD mask);

}  // namespace qk_main
