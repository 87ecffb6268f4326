// A history database for tests of the viewers, outside a compiled
// application: archived elements whose histories are scripts of samples
// that the database answers at once, holds (pending, answered later
// through the engine's notifier) or fails; the landed history merger
// counting its reads, which can answer one scripted result in place of a
// read; and the links of the engine a merger needs without a kernel.
//
// Ownership: the compiler's tree owns the elements. Threads: the GUI
// thread (the test's). Errors: none; a script outside its samples answers
// no data, and so does a step from before the first sample.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "qk_data/merger.h"
#include "qk_expr/engine.h"
#include "qk_expr/notifier.h"

namespace vi_deview_test {

using qk::DWORD;
using qk::INT;
using qk_def::CUTC;

// One millisecond as a Julian date.
inline constexpr double kMs = 1.0 / 86400000.0;

inline CUTC AtJD(double jd, DWORD sequence = 0) {
  CUTC t;
  t.JulianDate = jd;
  t.Sequence = sequence;
  return t;
}

// An archived element whose history is a script of (date, value) samples.
// The database answers at once, or holds the reads (pending, from the
// read HoldAt on) until Release answers them; from the read FailFrom on (1-based; 0: never) it
// answers FailWith. The position is the 1-based index of the current
// sample in the sequential state's word after the merger's.
class CScriptedArchive : public qk_expr::CDataElement {
 public:
  std::vector<std::pair<double, double>> Samples;
  bool Holding = false;
  int HoldAt = 0;  // the read (1-based) from which on it holds; 0: none
  int FailFrom = 0;
  DWORD FailWith = qk_err::ecDBGenericError;
  int Reads = 0;
  struct THeld {
    DWORD Request;
    DWORD Hint;
  };
  std::vector<THeld> Held;

  // The marks asked for (index, attribute) of an element read on demand.
  std::vector<std::pair<INT, DWORD>> Marks;

  CScriptedArchive() { Kind = qk_expr::dkArchived; }
  bool MarkErrorString(DWORD, char*, INT index, DWORD mark, qk::BYTE& marked) override {
    Marks.emplace_back(index, mark);
    marked = 1;
    return true;
  }
  // Samples every step ms from the start, value i for the i-th.
  void Fill(double start, int count, double stepMs) {
    for (int i = 0; i < count; ++i) Samples.emplace_back(start + i * stepMs * kMs, double(i));
  }
  DWORD GetHistoricalValue(qk_def::TValue* value, INT, DWORD request, const CUTC& time,
                           qk_expr::TSequentialState* state, DWORD& hint, qk_expr::CHistoricalValueInfo* info) override {
    if (HoldAt != 0 && Reads + 1 == HoldAt) {
      HoldAt = 0;
      Holding = true;
    }
    if (Holding) {
      Held.push_back({request, hint});
      return qk_data::ecDBPending;
    }
    ++Reads;
    if (FailFrom != 0 && Reads >= FailFrom) return FailWith;
    info->ClearTimes();
    const INT n = INT(Samples.size());
    INT i = -1;
    if (request == qk_expr::hrValueAt) {
      for (INT k = 0; k < n; ++k)
        if (Samples[k].first <= time.JulianDate) i = k;
      if (i < 0) {
        info->SequentialState.Words[0] = 0;
        if (state) state->Words[0] = 0;
        return qk_data::ecDBNoData;
      }
    } else if (request == qk_expr::hrNearest) {
      for (const auto& sample : Samples) {
        if (sample.first < time.JulianDate) info->PrevUTC = AtJD(sample.first);
        if (sample.first > time.JulianDate && info->NextUTC.Empty()) info->NextUTC = AtJD(sample.first);
      }
      return info->PrevUTC.Empty() && info->NextUTC.Empty() ? qk_data::ecDBNoData : qk_data::ecSuccess;
    } else if (request == qk_expr::hrRange) {
      if (n == 0) return qk_data::ecDBNoData;
      info->PrevUTC = AtJD(Samples.front().first);
      info->NextUTC = AtJD(Samples.back().first);
      return qk_data::ecSuccess;
    } else if (request == qk_expr::hrNext || request == qk_expr::hrPrevious) {
      // As the history database: no step from outside its samples.
      const INT current = state != nullptr ? INT(state->Words[0]) - 1 : -1;
      if (current < 0) return qk_data::ecDBNoData;
      i = request == qk_expr::hrNext ? current + 1 : current - 1;
      if (i < 0 || i >= n) return qk_data::ecDBNoData;
    } else {
      return qk_data::ecDBNoData;
    }
    qk_def::SetValueLongReal(value, Samples[i].second);
    info->UTC = AtJD(Samples[i].first);
    info->SequentialState.Words[0] = DWORD(i + 1);
    if (state) state->Words[0] = DWORD(i + 1);
    return qk_data::ecSuccess;
  }
  // The database's late answer to the first held read.
  void Release(DWORD result, CUTC from = {}, CUTC to = {}) {
    ASSERT_FALSE(Held.empty());
    const THeld r = Held.front();
    Held.erase(Held.begin());
    qk_expr::THistoryNotify n;
    n.RequestKind = r.Request;
    n.Result = result;
    n.Hint = r.Hint;
    n.From = from;
    n.To = to;
    PExpressionEngine->DENotify(r.Request == qk_expr::hrRange ? qk_expr::denkHistory2 : qk_expr::denkHistory, this,
                                &n);
  }
};

// The landed merger, counting its reads; Inject answers the next read of
// a kind with a scripted result instead of reading.
class CTestMerger : public qk_data::CHistoricalValueMerger {
 public:
  enum TRead { kValueTime, kNext, kPrev, kRange, kReads };
  int Calls[kReads] = {};
  int Locks = 0, Unlocks = 0;
  DWORD LockedGroup = qk_data::kNoMergerHandle;
  // The elements the viewer had it forget, in order.
  std::vector<qk_expr::CDataElement*> Forgotten;
  bool Injected[kReads] = {};
  DWORD Answer[kReads] = {};

  void Inject(TRead read, DWORD result) {
    Injected[read] = true;
    Answer[read] = result;
  }
  DWORD GetValueTime(DWORD group, const CUTC& time, qk_data::CMergerValueInfo& info) override {
    return Scripted(kValueTime, [&] { return CHistoricalValueMerger::GetValueTime(group, time, info); });
  }
  DWORD GetNextValue(DWORD group, const qk_expr::TSequentialState& state, qk_data::CMergerValueInfo& info) override {
    return Scripted(kNext, [&] { return CHistoricalValueMerger::GetNextValue(group, state, info); });
  }
  DWORD GetPrevValue(DWORD group, const qk_expr::TSequentialState& state, qk_data::CMergerValueInfo& info) override {
    return Scripted(kPrev, [&] { return CHistoricalValueMerger::GetPrevValue(group, state, info); });
  }
  DWORD GetRangeOfValues(DWORD group, qk_data::CMergerValueInfo& info) override {
    return Scripted(kRange, [&] { return CHistoricalValueMerger::GetRangeOfValues(group, info); });
  }
  void ForgetDataElement(qk_expr::CDataElement* element, INT index) override {
    Forgotten.push_back(element);
    CHistoricalValueMerger::ForgetDataElement(element, index);
  }
  DWORD Lock() override {
    ++Locks;
    return LockedGroup = CHistoricalValueMerger::Lock();
  }
  // The reads of values (at a time, next and previous), the range aside.
  int ValueReads() const { return Calls[kValueTime] + Calls[kNext] + Calls[kPrev]; }
  void Unlock(DWORD group) override {
    ++Unlocks;
    CHistoricalValueMerger::Unlock(group);
  }

 private:
  DWORD Scripted(TRead read, const std::function<DWORD()>& call) {
    ++Calls[read];
    if (Injected[read]) {
      Injected[read] = false;
      return Answer[read];
    }
    return call();
  }
};

class CHistoryServerStub : public qk_expr::CHistoryServerLink {
 public:
  void ExecuteReadRequests(bool) override {}
};

class CKernelStub : public qk_expr::CKernelLink {
 public:
  void Enter() override {}
  void Leave() override {}
  void WakeUp() override {}
  void ActivateInstrument(void*, DWORD) override {}
  void ActivateInstrumentAfter(void*, DWORD, DWORD) override {}
  void SignalClientsPending() override {}
  bool StepUnderWay() override { return false; }
};

}  // namespace vi_deview_test
