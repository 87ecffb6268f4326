// Reading history values and alarm events from a cache: the questions by
// time, the time range, the previous and next values of a sequential
// reader (with its state), the searches of the block list, and the read
// requests filed when the cache cannot answer.
#include "server_lock.h"
#include "qk_db/cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_data/alarm_info.h"
#include "qk_db/expressions.h"
#include "qk_db/profiler.h"
#include "qk_db/server.h"
#include "qk_db/table.h"
#include "qk_expr/notify.h"
#include "qk_expr/tree.h"

namespace qk_db {

using detail::CServerLock;

namespace {

// The debug profiler's names of a question and of the time between two.
constexpr const char* kProfileQuestion = "GetHistoricalValue";
constexpr const char* kProfileBetween = "BETWEEN GetHistoricalValue";

// With the profile switch on, times a question of a cache and the interval
// since its previous one (under the server's lock: readers ask on threads
// of their own).
class CQuestionProfile {
public:
  explicit CQuestionProfile(CCache& cache) : cache_(cache), on_((DebugSwitches & dsProfile) != 0) {
    if (!on_) return;
    CServerLock lock;
    if (cache_.ProfilerHandle != 0) Profiler.Stop(cache_.ProfilerHandle, "");
    Profiler.Start(handle_, kProfileQuestion);
  }
  DWORD End(DWORD result) {
    if (!on_) return result;
    char text[16] = {};
    std::snprintf(text, sizeof text, "%08X", unsigned(result));
    CServerLock lock;
    Profiler.Stop(handle_, text);
    Profiler.Start(cache_.ProfilerHandle, kProfileBetween);
    return result;
  }

private:
  CCache& cache_;
  bool on_;
  DWORD handle_ = 0;
};

// The words of a sequential state that the cache uses: the block in the
// position word, the index in the first word, the time, and the stamp in
// the two last words.
struct TCacheState {
  INT Index = seqNoData;
  CCacheElem* Block = nullptr;
  qk_def::CUTC Time;
  double Stamp = kNoStamp;
};

TCacheState ReadState(const qk_expr::TSequentialState& s) {
  TCacheState c;
  c.Index = INT(s.Words[0]);
  c.Block = reinterpret_cast<CCacheElem*>(s.Position);
  c.Time = s.Time;
  static_assert(sizeof s.Words2 == sizeof c.Stamp);
  std::memcpy(&c.Stamp, s.Words2, sizeof c.Stamp);
  return c;
}

void WriteState(qk_expr::TSequentialState& s, INT index, CCacheElem* block, const qk_def::CUTC& time,
                double stamp) {
  s.Words[0] = DWORD(index);
  s.Position = reinterpret_cast<std::uintptr_t>(block);
  s.Time = time;
  std::memcpy(s.Words2, &stamp, sizeof stamp);
}

bool Backward(DWORD mode) { return (mode & hvrBackward) != 0; }
bool InclusiveForward(DWORD mode) { return (mode & (hvrLaterValue | hvrNextValue)) != 0; }

} // namespace

// ---- Dispatch ------------------------------------------------------------------------------

DWORD CCache::GetHistoricalValue(qk_def::TValue* value, qk::INT, DWORD mode, const qk_def::CUTC* time,
                                 qk_expr::TSequentialState* state, DWORD hintClient,
                                 qk_expr::CHistoricalValueInfo* info) {
  CQuestionProfile profile(*this);
  DWORD r = hrDatabaseError;
  if (mode & hvrTimeRange)
    r = GetTimeRange(mode, hintClient, info);
  else if (IsPending(hintClient))
    return profile.End(hrPending);
  else if (mode & (hvrExactTimeValue | hvrNearestTimeValue))
    r = time != nullptr ? GetTimeData(mode, *time, hintClient, info, value) : hrNoTimeNoState;
  else if (mode & hvrPreviousValue)
    r = GetPrevData(mode, time, state, hintClient, info, value);
  else if (mode & hvrNextValue)
    r = GetNextData(mode, time, state, hintClient, info, value);
  if (r == hrSuccess && info != nullptr && !info->UTC.Empty()) {
    if (info->UTC.Equal(info->PrevUTC))
      qk_expr::AssertionFailed("(*ValueInfo).UTC.Empty() || ! (*ValueInfo).UTC.Equal((*ValueInfo).PrevUTC)");
    if (info->UTC.Equal(info->NextUTC))
      qk_expr::AssertionFailed("(*ValueInfo).UTC.Empty() || ! (*ValueInfo).UTC.Equal((*ValueInfo).NextUTC)");
  }
  return profile.End(r);
}

DWORD CCache::GetAlarmEvent(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                            DWORD hintClient, qk_expr::CHistoricalValueInfo* info) {
  CQuestionProfile profile(*this);
  if (mode & hvrTimeRange) return profile.End(GetTimeRange(mode, hintClient, info));
  if (mode & (hvrExactTimeValue | hvrNearestTimeValue))
    return profile.End(time != nullptr ? GetTimeData(mode, *time, hintClient, info, nullptr)
                                       : hrNoTimeNoState);
  if (mode & hvrPreviousValue)
    return profile.End(GetPrevData(mode, time, state, hintClient, info, nullptr));
  if (mode & hvrNextValue)
    return profile.End(GetNextData(mode, time, state, hintClient, info, nullptr));
  return profile.End(hrDatabaseError);
}

DWORD CCache::GetTimeRange(DWORD mode, DWORD hintClient, qk_expr::CHistoricalValueInfo* info) {
  {
    CServerLock lock;
    if (RangeFlags & crfNoData) return hrNoData;
    if (RangeFlags & crfRangeKnown) {
      if (info != nullptr) {
        info->PrevUTC = TableRange.UTCmin;
        info->NextUTC = TableRange.UTCmax;
      }
      return hrSuccess;
    }
  }
  return AddTimeRangeRequest(mode, hintClient) ? hrPending : hrDatabaseError;
}

// ---- Questions by time ---------------------------------------------------------------------

DWORD CCache::GetTimeData(DWORD mode, const qk_def::CUTC& time, DWORD hintClient,
                          qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value) {
  const qk_def::CUTC t = RoundedStamp(time);
  TPendingRead file;
  DWORD answer = 0;
  {
    CServerLock lock;
    answer = TimeDataLocked(mode, t, file, info, value);
  }
  return FileRead(answer, file, mode, hintClient);
}

DWORD CCache::TimeDataLocked(DWORD mode, const qk_def::CUTC& t, TPendingRead& file,
                             qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value) {
  if (info != nullptr) {
    info->UTC.Clear();
    info->UTCBias = info->DSTBias = 0;
    info->PrevUTC.Clear();
    info->NextUTC.Clear();
    const TCacheState old = ReadState(info->SequentialState);
    WriteState(info->SequentialState, old.Index, nullptr, t, Stamp);
  }
  auto noData = [&] {
    if (info != nullptr) info->SequentialState.Words[0] = DWORD(seqNoData);
    return hrNoData;
  };
  if (TimeInNoData(t, mode)) return noData();
  CCacheElem* block = nullptr;
  DWORD index = 0;
  if (GetCacheByTime(t, mode, nullptr, block) && GetCacheTimeIndex(t, mode, block, index)) {
    GetCacheData(block, index, info, value);
    return hrSuccess;
  }
  // A read for this very time has ended (a block keeps the time) and the
  // cache has no entry there: the table has none, and reading again would
  // find none.
  if (!Backward(mode) && !InclusiveForward(mode)) {
    for (vlist::CBListElem* e = Elements.first; e != nullptr; e = e->next)
      if (static_cast<CCacheElem*>(e)->IsRequestedUTC(t)) return noData();
  }
  // Going back from before the table's first row finds nothing: a read
  // from there would bring the first rows again and no answer.
  if (Backward(mode) && NothingUpTo(t)) return noData();
  if (!Backward(mode) || !(RangeFlags & crfRangeKnown) || !t.Less(TableRange.UTCmin)) {
    file.File = true;
    file.Time = t;
    return hrPending;
  }
  return noData();
}

// ---- Searches ------------------------------------------------------------------------------

bool CCache::FirstOfTable(const CCacheElem* b) const {
  return b != nullptr && b == Elements.first && (b->Flags & cefStartsTable) != 0;
}

bool CCache::NothingUpTo(const qk_def::CUTC& t) const {
  const auto* first = static_cast<const CCacheElem*>(Elements.first);
  return FirstOfTable(first) && t.Less(first->TimeRange.UTCmin);
}

bool CCache::LastOfTable(const CCacheElem* b) const {
  if (b == nullptr || b != Elements.last || !(b->Flags & cefEndsTable)) return false;
  const qk_def::CUTC& end = b->TimeRange.UTCmax;
  // A row archived after the read: the element's own (it also leaves a
  // write-back block after this one), any element's of the table (the
  // table's last row moves with every row this process archives), or one
  // the element's known range has learnt of.
  const bool rangeKnown = (RangeFlags & (crfRangeKnown | crfMaximumSet)) != 0;
  if (rangeKnown && TableRange.UTCmax.Greater(end)) return false;
  const CTableTreeElem* table = nullptr;
  const qk_def::CUTC* lastStored = nullptr;
  if (PArchived != nullptr) {
    table = PArchived->PTable;
    lastStored = &PArchived->LastStoredUTC;
  } else if (PAlarmed != nullptr) {
    table = PAlarmed->PTable;
    lastStored = &PAlarmed->LastStoredUTC;
  }
  if (table == nullptr || table->TableRange.UTCmax.Greater(end)) return false;
  return lastStored == nullptr || !lastStored->Greater(end);
}

bool CCache::GetCacheByTime(const qk_def::CUTC& t, DWORD mode, const qk_expr::TSequentialState* state,
                            CCacheElem*& block) {
  CServerLock lock;
  block = nullptr;
  if (Elements.IsEmpty()) return false;
  const bool backward = Backward(mode);
  CCacheElem* start = nullptr;
  if (state != nullptr) {
    const TCacheState s = ReadState(*state);
    // Trusted only while no block was removed since it was written, and
    // only a block of this cache.
    if (s.Block != nullptr && s.Stamp != kNoStamp && s.Stamp == Stamp && Holds(s.Block))
      start = s.Block;
  }
  if (start == nullptr)
    start = static_cast<CCacheElem*>(backward ? Elements.last : Elements.first);
  if (backward) {
    for (CCacheElem* b = start; b != nullptr; b = static_cast<CCacheElem*>(b->prev)) {
      const CTimeRange& r = b->TimeRange;
      if (r.IsBetween(t)) {
        block = b;
        return true;
      }
      if (r.UTCmax.Less(t)) {
        auto* f = static_cast<CCacheElem*>(b->next);
        const bool ok = b->IsWriteBack() || b->IsRequestedUTC(t) ||
                        (f != nullptr && (r.UTCmax.Equal(f->TimeRange.UTCmin) || f->IsWriteBack()));
        if (ok) block = b;
        return ok;
      }
      if (b->IsRequestedUTC(t)) {
        block = b;
        return true;
      }
    }
    return false;
  }
  for (CCacheElem* b = start; b != nullptr; b = static_cast<CCacheElem*>(b->next)) {
    const CTimeRange& r = b->TimeRange;
    if (r.IsBetween(t)) {
      block = b;
      return true;
    }
    if (r.UTCmin.Greater(t)) {
      const bool ok = b->IsRequestedUTC(t) || (b->Flags & cefStartsTable);
      if (ok) block = b;
      return ok;
    }
  }
  return false;
}

bool CCache::GetCacheTimeIndex(const qk_def::CUTC& t, DWORD mode, CCacheElem* b, DWORD& index) {
  if (b == nullptr) {
    qk_expr::AssertionFailed("PCache != 0");
    return false;
  }
  CServerLock lock;
  if (b->LastIndex < 0) return false;
  if (Backward(mode)) {
    if (b->IsRequestedUTC(t) && !b->TimeRange.IsBetween(t) && t.Greater(b->TimeRange.UTCmax)) {
      index = DWORD(b->LastIndex);
      return true;
    }
    for (std::int32_t i = b->LastIndex; i >= 0; --i) {
      if (b->Times[i].LessOrEqual(t)) {
        index = DWORD(i);
        return true;
      }
    }
    return false;
  }
  const bool inclusive = InclusiveForward(mode);
  // The entries are in time order: a binary search for the first entry not
  // earlier than t.
  const qk_def::CUTC* begin = b->Times;
  const qk_def::CUTC* end = b->Times + b->Entries();
  const qk_def::CUTC* p =
      std::lower_bound(begin, end, t, [](const qk_def::CUTC& a, const qk_def::CUTC& x) { return a.Less(x) != 0; });
  if (p == end) return false;
  if (!inclusive && !p->Equal(t)) return false;
  index = DWORD(p - begin);
  return true;
}

bool CCache::GetPrevCache(CCacheElem* b, CCacheElem*& prev) {
  CServerLock lock;
  for (CCacheElem* from = b;;) {
    auto* p = static_cast<CCacheElem*>(from->prev);
    if (p == nullptr) return false;
    if (p->Size > 1) {
      prev = p;
      return from->TimeRange.UTCmin.Equal(p->TimeRange.UTCmax);
    }
    from = p;
  }
}

bool CCache::GetNextCache(CCacheElem* b, CCacheElem*& next) {
  CServerLock lock;
  for (CCacheElem* from = b;;) {
    auto* n = static_cast<CCacheElem*>(from->next);
    if (n == nullptr) return false;
    if (n->Size > 1) {
      next = n;
      return from->TimeRange.UTCmax.Equal(n->TimeRange.UTCmin);
    }
    from = n;
  }
}

bool CCache::GetCacheData(CCacheElem* b, DWORD i, qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value) {
  if (b == nullptr) {
    qk_expr::AssertionFailed("PCache != 0");
    return false;
  }
  CServerLock lock;
  if (b->LastIndex < 0 || i > DWORD(b->LastIndex)) return false;
  b->Access(CacheNow());
  if (Kind == ckHistoryValues) {
    if (value != nullptr) static_cast<CHistoryCacheElem*>(b)->ReadData(i, value);
  } else if (auto* alarm = dynamic_cast<qk_data::CSingleEventAlarmValueInfo*>(info)) {
    if (Kind == ckAlarmList)
      static_cast<CAlarmListCacheElem*>(b)->ReadData(i, *alarm);
    else
      static_cast<CAlarmAggrCacheElem*>(b)->ReadData(i, *alarm);
  }
  if (info == nullptr) return true;
  info->UTC = b->Times[i];
  info->UTCBias = INT(b->UTCBiases[i]);
  info->DSTBias = INT(b->DSTBiases[i]);
  info->PrevUTC.Clear();
  CCacheElem* other = nullptr;
  if (i > 0)
    info->PrevUTC = b->Times[i - 1];
  else if (GetPrevCache(b, other))
    info->PrevUTC = other->Times[std::max(0, other->LastIndex - 1)];
  if (info->PrevUTC.Equal(info->UTC)) info->PrevUTC.Clear();
  info->NextUTC.Clear();
  if (std::int32_t(i) < b->LastIndex)
    info->NextUTC = b->Times[i + 1];
  else if (GetNextCache(b, other))
    info->NextUTC = other->Times[std::min(1, other->LastIndex)];
  if (info->NextUTC.Equal(info->UTC)) info->NextUTC.Clear();
  WriteState(info->SequentialState, INT(i), b, info->UTC, Stamp);
  return true;
}

// ---- Sequential reading --------------------------------------------------------------------

DWORD CCache::SequentialPending(INT index, CCacheElem* block, const qk_def::CUTC& searched,
                                TPendingRead& file, qk_expr::CHistoricalValueInfo* info) {
  if (info != nullptr) WriteState(info->SequentialState, index, block, searched, Stamp);
  file.File = true;
  file.Time = searched;
  return hrPending;
}

DWORD CCache::FileRead(DWORD answer, const TPendingRead& file, DWORD mode, DWORD hintClient) {
  if (!file.File) return answer;
  return AddDataRequest(mode, hintClient, file.Time) ? hrPending : hrDatabaseError;
}

DWORD CCache::GetPrevData(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                          DWORD hintClient, qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value) {
  if (time == nullptr && state == nullptr) return hrNoTimeNoState;
  TPendingRead file;
  DWORD answer = 0;
  {
    CServerLock lock;
    answer = GetPrevDataLocked(mode, time, state, file, info, value);
  }
  // A read is filed after the lock is left.
  return FileRead(answer, file, mode, hintClient);
}

DWORD CCache::GetPrevDataLocked(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                             TPendingRead& file, qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value) {
  CCacheElem* b = nullptr;
  CCacheElem* p = nullptr;
  DWORD i = 0;
  auto give = [&](CCacheElem* block, DWORD index) {
    GetCacheData(block, index, info, value);
    return hrSuccess;
  };
  auto prevLast = [&](CCacheElem* block) {
    return give(block, DWORD(std::max(0, block->LastIndex - 1)));
  };
  auto find = [&](const qk_def::CUTC& t) {
    return GetCacheByTime(t, mode, state, b) && GetCacheTimeIndex(t, mode, b, i);
  };
  // Nothing found at or before the time: no data when the cache holds the
  // table's start after it, else a read.
  auto notFound = [&](const qk_def::CUTC& t) {
    if (NothingUpTo(t)) return hrNoData;
    return SequentialPending(seqTimePending, nullptr, t, file, info);
  };
  // The first entry of b was reached and no block before it joins it: no
  // data when b begins with the table's first row, else a read.
  auto beforeBlock = [&](const qk_def::CUTC& t) {
    if (FirstOfTable(b)) return hrNoData;
    return SequentialPending(seqPrevPending, b, t, file, info);
  };
  if (time != nullptr) {
    const qk_def::CUTC t = RoundedStamp(*time);
    if (!find(t)) return notFound(t);
    if (i > 0) return give(b, i - 1);
    if (GetPrevCache(b, p)) return prevLast(p);
    if ((RangeFlags & crfRangeKnown) && t.LessOrEqual(TableRange.UTCmin)) return hrNoData;
    return beforeBlock(t);
  }
  const TCacheState s = ReadState(*state);
  const qk_def::CUTC& st = s.Time;
  switch (s.Index) {
  case seqNoData:
    if (!find(st)) return notFound(st);
    if (i > 0) return give(b, i - 1);
    if (GetPrevCache(b, p)) return prevLast(p);
    return beforeBlock(st);
  case seqPrevPending:
    if (!GetCacheByTime(st, mode, state, b))
      return SequentialPending(seqTimePending, nullptr, st, file, info);
    return GetPrevCache(b, p) ? prevLast(p) : hrNoData;
  case seqTimePending:
    if (!find(st)) return hrNoData;
    if (i > 0) return give(b, i - 1);
    if (GetPrevCache(b, p)) return prevLast(p);
    return beforeBlock(st);
  default: {
    if (!GetCacheByTime(st, mode, state, b)) return notFound(st);
    // The state's own entry when its block is the one found; else the
    // entry of its time in the block found.
    std::int32_t at = -1;
    if (b == s.Block && s.Index >= 0 && s.Index <= b->LastIndex)
      at = s.Index;
    else if (GetCacheTimeIndex(st, mode, b, i))
      at = std::int32_t(i);
    if (at > 0) return give(b, DWORD(at - 1));
    if (GetPrevCache(b, p)) return prevLast(p);
    return beforeBlock(st);
  }
  }
}

DWORD CCache::GetNextData(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                          DWORD hintClient, qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value) {
  if (time == nullptr && state == nullptr) return hrNoTimeNoState;
  TPendingRead file;
  DWORD answer = 0;
  {
    CServerLock lock;
    answer = GetNextDataLocked(mode, time, state, file, info, value);
  }
  // A read is filed after the lock is left.
  return FileRead(answer, file, mode, hintClient);
}

DWORD CCache::GetNextDataLocked(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                             TPendingRead& file, qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value) {
  CCacheElem* b = nullptr;
  CCacheElem* n = nullptr;
  DWORD i = 0;
  auto give = [&](CCacheElem* block, DWORD index) {
    GetCacheData(block, index, info, value);
    return hrSuccess;
  };
  auto nextSecond = [&](CCacheElem* block) { return give(block, DWORD(std::min(1, block->LastIndex))); };
  auto find = [&](const qk_def::CUTC& t) {
    return GetCacheByTime(t, mode, state, b) && GetCacheTimeIndex(t, mode, b, i);
  };
  // From entry at of b: the next entry, the next block's second, or the
  // end (the write-back block is the newest data; a block that ends with
  // the table's last row, nothing archived since) or a read.
  auto after = [&](std::int32_t at, const qk_def::CUTC& searched) {
    // Found from a time without a row (before the first row, between two
    // rows), the entry found lies after that time and is the next value
    // itself.
    if (at >= 0 && at <= b->LastIndex && b->Times[at].Greater(searched)) return give(b, DWORD(at));
    if (at >= 0 && at < b->LastIndex) return give(b, DWORD(at + 1));
    if (GetNextCache(b, n)) return nextSecond(n);
    if (b->IsWriteBack() || LastOfTable(b)) return hrNoData;
    return SequentialPending(seqNextPending, b, searched, file, info);
  };
  const TCacheState s = state != nullptr ? ReadState(*state) : TCacheState{};
  if (time != nullptr || s.Index == seqNoData) {
    const qk_def::CUTC t = time != nullptr ? RoundedStamp(*time) : s.Time;
    // A read from this time found nothing: the table holds nothing there
    // on, and reading again would find nothing.
    if (!find(t)) {
      if (TimeInNoData(t, mode)) return hrNoData;
      return SequentialPending(seqTimePending, nullptr, t, file, info);
    }
    return after(std::int32_t(i), t);
  }
  const qk_def::CUTC& st = s.Time;
  switch (s.Index) {
  case seqNextPending:
    if (!GetCacheByTime(st, mode, state, b))
      return SequentialPending(seqTimePending, nullptr, st, file, info);
    return GetNextCache(b, n) ? nextSecond(n) : hrNoData;
  case seqTimePending:
    if (!find(st)) return hrNoData;
    return after(std::int32_t(i), st);
  default: {
    if (!GetCacheByTime(st, mode, state, b))
      return SequentialPending(seqTimePending, nullptr, st, file, info);
    std::int32_t at = -1;
    if (b == s.Block && s.Index >= 0 && s.Index <= b->LastIndex)
      at = s.Index;
    else if (GetCacheTimeIndex(st, mode, b, i))
      at = std::int32_t(i);
    if (at < 0) at = b->LastIndex; // nothing at or after its time here: the block's end
    return after(at, st);
  }
  }
}

} // namespace qk_db
