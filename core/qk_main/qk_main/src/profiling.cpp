// The database stop-watches of the data viewers (see qk_main/profiling.h).
#include "qk_main/profiling.h"

#include "rtbase/timing.h"

namespace qk_main {

namespace {

using qk::DWORD;
using qk::LONGLONG;

// Times intervals with a tick counter and keeps, for each measured value, the sum of ticks and the
// number of intervals. The single start and stop pair guards a value with a running flag and an
// owner, while the multiple pair stamps a whole mask of values with one reading and uses neither.
// Both pairs share the same slots, and the getters turn a slot's sum into seconds.
struct TMeasurement {
  LONGLONG Total = 0;  // counter ticks
  double Count = 0;
  LONGLONG Start = 0;
  DWORD Owner = 0;  // of the running single measurement, 0 none
  bool Running = false;  // a single measurement runs (its owner may be 0)
};

TMeasurement gMeasurements[kMeasuredValueCount];

bool ValidValue(TMeasuredValue value) { return value < kMeasuredValueCount; }

void AddInterval(TMeasurement& m, LONGLONG now) {
  m.Total += now - m.Start;
  m.Count += 1;
}

}  // namespace

void DBProfilingReset() {
  for (TMeasurement& m : gMeasurements) {
    m.Total = 0;
    m.Count = 0;
    m.Owner = 0;
    m.Running = false;
  }
}

// The mean interval: three intervals that sum to 0.6 seconds give 0.2. A zero count returns early,
// before the division.
double DBProfilingGetMeasuredTime(TMeasuredValue value) {
  if (!ValidValue(value)) return 0;
  const TMeasurement& m = gMeasurements[value];
  if (m.Count == 0) return 0;
  return rtbase::CounterToSeconds(m.Total) / m.Count;
}

double DBProfilingGetTotalMeasuredTime(TMeasuredValue value) {
  if (!ValidValue(value)) return 0;
  return rtbase::CounterToSeconds(gMeasurements[value].Total);
}

void StartSingleMeasuring(TMeasuredValue value, DWORD owner) {
  if (!ValidValue(value)) return;
  TMeasurement& m = gMeasurements[value];
  // The first starter keeps the slot; a nested start changes neither its owner nor its start time.
  if (m.Running) return;
  m.Running = true;
  m.Owner = owner;
  m.Start = rtbase::ReadCounter();
}

void StopSingleMeasuring(bool add, TMeasuredValue value, DWORD owner) {
  if (!ValidValue(value)) return;
  TMeasurement& m = gMeasurements[value];
  // A stop without a running measurement would count a stale interval.
  if (!m.Running || m.Owner != owner) return;
  m.Running = false;
  m.Owner = 0;
  if (add) AddInterval(m, rtbase::ReadCounter());
}

void StartMultipleMeasurings(DWORD mask) {
  const LONGLONG now = rtbase::ReadCounter();
  for (DWORD i = 0; i < kMeasuredValueCount; ++i)
    if ((mask & (1u << i)) != 0) gMeasurements[i].Start = now;
}

void StopMultipleMeasurings(bool add, DWORD mask) {
  // A discarded measurement needs no clean-up, because the start wrote only Start and the next one
  // overwrites it.
  if (!add) return;
  const LONGLONG now = rtbase::ReadCounter();
  for (DWORD i = 0; i < kMeasuredValueCount; ++i)
    if ((mask & (1u << i)) != 0) AddInterval(gMeasurements[i], now);
}

}  // namespace qk_main
