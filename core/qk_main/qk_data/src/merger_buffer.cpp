// The ring buffers of the historical value merger: lookups by reading
// position and by time, nearest neighbours and the range of the samples
// (see qk_data/merger.h). The slots are taken in time order starting at the
// write index (the oldest); empty slots, which exist only until the buffer
// has wrapped once, come first.
#include "qk_data/merger.h"

#include <ctime>

namespace qk_data {

using qk_def::CUTC;
using qk_expr::TSequentialState;

namespace {

class CRing {
 public:
  explicit CRing(CMergerBufferedItem* item) : item_(item), n_(item->SampleCount) {}

  DWORD Count() const { return n_; }
  TMergerSample& At(qk::LONGLONG p) const { return item_->Samples[Slot(p)]; }
  DWORD Slot(qk::LONGLONG p) const { return DWORD((item_->WriteIndex + qk::ULONGLONG(p)) % n_); }
  qk::LONGLONG PositionOf(DWORD slot) const { return qk::LONGLONG((slot + n_ - item_->WriteIndex % n_) % n_); }
  bool Empty(qk::LONGLONG p) const { return (At(p).Value.Type & ~kSampleTimedOut) == 0; }

  // The nearest non-empty position before p (-1: none) and after p (n: none).
  qk::LONGLONG Before(qk::LONGLONG p) const {
    for (--p; p >= 0; --p)
      if (!Empty(p)) return p;
    return -1;
  }
  qk::LONGLONG After(qk::LONGLONG p) const {
    for (++p; p < qk::LONGLONG(n_); ++p)
      if (!Empty(p)) return p;
    return n_;
  }
  // The last non-empty position at or before t (strictly before when
  // strict), -1 when none: a binary search in which empty slots count as
  // earlier than every time.
  qk::LONGLONG LastUpTo(const CUTC& t, bool strict) const {
    qk::LONGLONG lo = 0, hi = n_;  // first position beyond t
    while (lo < hi) {
      const qk::LONGLONG mid = lo + (hi - lo) / 2;
      const bool upTo = Empty(mid) || (strict ? At(mid).Time.Less(t) : At(mid).Time.LessOrEqual(t));
      if (upTo)
        lo = mid + 1;
      else
        hi = mid;
    }
    const qk::LONGLONG p = lo - 1;
    return p >= 0 && !Empty(p) ? p : -1;
  }
  // The first non-empty position at or after t (strictly after when
  // strict), n when none.
  qk::LONGLONG FirstFrom(const CUTC& t, bool strict) const {
    return After(LastUpTo(t, !strict));
  }
  qk::LONGLONG FirstNonEmpty() const { return After(-1); }

 private:
  CMergerBufferedItem* item_;
  DWORD n_;
};

// The current daylight-saving bias and the UTC bias less it. A record is
// filled at every step through a buffer; the platform's zone is asked at
// most once a second.
void CurrentBiases(INT& utcBias, INT& dstBias) {
  thread_local std::time_t second = -1;
  thread_local INT zonal = 0, daylight = 0;
  const std::time_t now = std::time(nullptr);
  if (now != second) {
    second = now;
    daylight = qk_def::GetCurrentDSTBias();
    zonal = qk_def::GetCurrentUTCBias() - daylight;
  }
  utcBias = zonal;
  dstBias = daylight;
}

// The record of the sample at position p.
DWORD Fill(const CRing& ring, qk::LONGLONG p, CMergerValueInfo& record) {
  const TMergerSample& s = ring.At(p);
  record.SequentialState.Position = ring.Slot(p);
  record.SequentialState.Words[0] = s.Time.Sequence;
  record.SequentialState.Time = s.Time;
  record.UTC = s.Time;
  CurrentBiases(record.UTCBias, record.DSTBias);
  record.ReleaseValue();
  qk_def::TValue plain = s.Value;
  plain.Type &= ~kSampleTimedOut;
  qk_def::CopyValue(&record.Value, plain);
  if (s.Value.Type & kSampleTimedOut)
    record.InfoFlags |= kInfoSampleTimedOut;
  else
    record.InfoFlags &= ~kInfoSampleTimedOut;
  const qk::LONGLONG before = ring.Before(p);
  const qk::LONGLONG after = ring.After(p);
  record.PrevUTC = before >= 0 ? ring.At(before).Time : CUTC{};
  record.NextUTC = after < qk::LONGLONG(ring.Count()) ? ring.At(after).Time : CUTC{};
  return ecSuccess;
}

// No sample: the record loses its value and times and keeps where the
// lookup ended.
DWORD NoSample(DWORD index, CMergerValueInfo& record) {
  record.ReleaseValue();
  record.ClearTimes();
  record.SequentialState.Position = index;
  record.SequentialState.Words[0] = 0;
  record.SequentialState.Time.Clear();
  return ecDBNoData;
}

}  // namespace

DWORD CHistoricalValueMerger::GetBufferedValue(CMergerBufferedItem* item, bool previous, bool next, const CUTC* time,
                                               const TSequentialState* state, CMergerValueInfo& record) {
  const CRing ring(item);
  const qk::LONGLONG n = ring.Count();
  if (n == 0) return NoSample(kBeforeOldest, record);
  if (state != nullptr) {
    const TSequentialState st = *state;  // record may hold the state
    const DWORD index = DWORD(st.Position);
    qk::LONGLONG from;
    if (index == kBeforeOldest) {
      from = -1;
    } else if (index == kAfterNewest) {
      from = n;
    } else if (index < n && !ring.Empty(ring.PositionOf(index)) && item->Samples[index].Time.Sequence == st.Words[0]) {
      from = ring.PositionOf(index);
    } else {
      // The slot has been overwritten since: a search by the state's time.
      const CUTC& t = time ? *time : st.Time;
      if (t.Empty()) return NoSample(previous ? kBeforeOldest : kAfterNewest, record);
      if (previous) {
        const qk::LONGLONG p = ring.LastUpTo(t, true);
        return p < 0 ? NoSample(kBeforeOldest, record) : Fill(ring, p, record);
      }
      const qk::LONGLONG p = ring.FirstFrom(t, true);
      return p >= n ? NoSample(kAfterNewest, record) : Fill(ring, p, record);
    }
    if (previous) {
      const qk::LONGLONG p = ring.Before(from);
      return p < 0 ? NoSample(kBeforeOldest, record) : Fill(ring, p, record);
    }
    if (next) {
      const qk::LONGLONG p = ring.After(from);
      return p >= n ? NoSample(kAfterNewest, record) : Fill(ring, p, record);
    }
    return from >= 0 && from < n ? Fill(ring, from, record) : NoSample(DWORD(index), record);
  }
  if (time == nullptr) return NoSample(kBeforeOldest, record);
  if (time->JulianDate < item->OldestTime) return NoSample(kBeforeOldest, record);
  if (time->JulianDate > item->NewestTime) return NoSample(kAfterNewest, record);
  if (next && !previous) {
    const qk::LONGLONG p = ring.FirstFrom(*time, false);
    return p >= n ? NoSample(kAfterNewest, record) : Fill(ring, p, record);
  }
  const qk::LONGLONG p = ring.LastUpTo(*time, false);
  return p < 0 ? NoSample(kBeforeOldest, record) : Fill(ring, p, record);
}

DWORD CHistoricalValueMerger::GetBufferedNearestValuesTime(CMergerBufferedItem* item, const CUTC& time,
                                                           CMergerValueInfo& record) {
  const CRing ring(item);
  const qk::LONGLONG n = ring.Count();
  const qk::LONGLONG before = n ? ring.LastUpTo(time, true) : -1;
  const qk::LONGLONG after = n ? ring.FirstFrom(time, true) : 0;
  record.ReleaseValue();
  record.ClearTimes();
  if (before < 0 && after >= n) return ecDBNoData;
  if (before >= 0) record.PrevUTC = ring.At(before).Time;
  if (after < n) record.NextUTC = ring.At(after).Time;
  return ecSuccess;
}

DWORD CHistoricalValueMerger::GetBufferedRangeOfValues(CMergerBufferedItem* item, CMergerValueInfo& record) {
  const CRing ring(item);
  const qk::LONGLONG n = ring.Count();
  record.ReleaseValue();
  record.ClearTimes();
  if (n == 0) return ecDBNoData;
  const qk::LONGLONG first = ring.FirstNonEmpty();
  const qk::LONGLONG last = ring.Before(n);
  if (first >= n || last < 0) return ecDBNoData;
  record.PrevUTC = ring.At(first).Time;
  record.NextUTC = ring.At(last).Time;
  return ecSuccess;
}

}  // namespace qk_data
