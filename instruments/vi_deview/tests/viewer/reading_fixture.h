// A data viewer reading archived elements through the landed history
// merger, outside a compiled application: the elements' histories are
// scripts of samples that the history database answers at once, holds
// (pending, answered later through the engine's notifier) or fails; the
// viewer counts the values it hands on in each command event; the merger
// is a subclass of the landed one that counts its reads and can answer
// one scripted result in place of a read.
//
// Ownership: the fixture owns the compiler, the elements, the viewer and
// its merger. Threads: the GUI thread (the test's), with the framework
// pumped by the test. Errors: none; a script outside its samples answers
// no data, and so does a step from before the first sample.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data_fixture.h"
#include "dbgcon/dbgcon.h"
#include "qk_data/merger.h"
#include "qk_expr/engine.h"
#include "qk_expr/notifier.h"
#include "test_host.h"
#include "vchtool/chtool.h"
#include "vi_deview/viewer.h"
#include "views/vwin.h"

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

  CScriptedArchive() { Kind = qk_expr::dkArchived; }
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

// The viewer, counting the values it hands on in each command event.
class CCountingViewer : public vi_deview::CViewer {
 public:
  int InEvent = 0;
  int MostInEvent = 0;
  int Values = 0;
  std::vector<DWORD> Commands;
  std::vector<DWORD> Broadcasts;
  bool AddValue(std::uint8_t kind, const qk_data::CMergerValueInfo& value, const CUTC& time) override {
    const bool taken = vi_deview::CViewer::AddValue(kind, value, time);
    if (taken) {
      ++Values;
      if (++InEvent > MostInEvent) MostInEvent = InEvent;
    }
    return taken;
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    const int outer = InEvent;
    if (event->Kind == vcore::evCommand) Commands.push_back(event->Code);
    if (event->Kind == vcore::evBroadcast) Broadcasts.push_back(event->Code);
    InEvent = 0;
    vi_deview::CViewer::ReceiveEvent(event);
    InEvent = outer;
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

// A viewer in chart mode over archived elements s.e0, s.e1, ... of the
// compiler's tree, its window the minute before the kernel's time (the
// current second), the handler's window made.
struct CReadingFixture {
  double day0 = 0;  // the window's start
  qk_test::CDataCompiler compiler;
  CHistoryServerStub server;
  CKernelStub kernel;
  std::vector<CScriptedArchive*> elements;
  CCountingViewer* viewer = nullptr;
  CTestMerger* merger = nullptr;
  std::vector<std::string> trace;

  explicit CReadingFixture(int elementCount = 1) {
    compiler.Links.HistoryServer = &server;
    compiler.Links.Kernel = &kernel;
    day0 = vchtool::JDFloorToStep(qk_def::GetCurrentJD(), 1000) - 60000 * kMs;
    compiler.StepJD = day0 + 60000 * kMs;
    viewer = new CCountingViewer;
    viewer->PCompiler = &compiler;
    std::strcpy(viewer->Name.Text, "dv");
    viewer->InitInstrument();
    vi_deview::CViewer& v = *viewer;
    v.chart.TimeAxis.Interval = 60;
    v.chart.TimeAxis.Layout(400);
    v.chart.TimeAxis.ScrollStep = 1000;
    v.chart.TimeAxis.Start = AtJD(day0);
    v.chart.TimeAxis.End = AtJD(day0 + 60000 * kMs);
    v.chart.TimeAxis.Relayout(400);
    v.chart.CurrentTime = compiler.StepJD;
    merger = new CTestMerger;
    merger->Init(viewer, qk_data::hvkValues);
    v.merger = merger;
    qk_expr::CDataElementSection* section = compiler.Section("s");
    for (int i = 0; i < elementCount; ++i) {
      const std::string name = "e" + std::to_string(i);
      auto* e = compiler.Element<CScriptedArchive>(section, name.c_str(), qk_def::vtLongReal);
      e->PExpressionEngine = &compiler;
      elements.push_back(e);
      auto* s = new vi_deviewdl::CViewerSeries;
      s->Element = e;
      std::snprintf(s->Name, sizeof s->Name, "s.%s", name.c_str());
      s->TimeAxis = &v.chart.TimeAxis;
      s->YAxis = v.chart.MainAxis;
      s->Allocate(v.chart.BufferSize);
      s->SeekRead(v.chart.TimeAxis.Start.JulianDate);
      v.chart.Series->Append(s);
      EXPECT_TRUE(merger->RegisterDataElement(e, 0, false, 0));
    }
    v.chart.Running = 1;
    v.StateFlags |= qk_vinst::sfRunning;
    v.requestQueue = new vi_dlg::CRequestQueue;
    v.receiver.CreatePeerWindow();
    dbgcon::Enable(true);
    dbgcon::SetSink([this](const std::string& line) { trace.push_back(line); });
  }
  ~CReadingFixture() {
    dbgcon::SetSink({});
    viewer->Done();
    delete viewer;
    // The tree frees the elements' storage without their destructors.
    for (CScriptedArchive* e : elements) {
      std::vector<std::pair<double, double>>().swap(e->Samples);
      std::vector<CScriptedArchive::THeld>().swap(e->Held);
    }
  }
  // Pumps until no read is under way (the last command code idle, no
  // answer awaited).
  bool PumpIdle(int ms = 20000) {
    return vi_basic_test::PumpUntil(
        [&] {
          return viewer->chart.RunState == vi_deview::kCommandIdle && viewer->readState == vi_deview::rsIdle &&
                 viewer->receiver.InFlight == 0;
        },
        ms);
  }
  bool PumpUntil(const std::function<bool()>& until, int ms = 20000) { return vi_basic_test::PumpUntil(until, ms); }
  // The values of the first series' buffer: the last merged value of each sample.
  double LastBuffered(int series = 0) {
    vchart::CSeries* s = nullptr;
    if (!viewer->chart.Series->GetAt(DWORD(series), s) || s->Empty()) return -1;
    return s->At(s->LastIndex).Value;
  }
  int Traced(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : trace) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

// The fixture's viewer over a window of one minute from a fixed day (the
// kernel's clock at its end), prepared by the caller and then shown in a
// top window of width x height.
struct CShownViewer {
  CReadingFixture* f = nullptr;
  view::CBackground bg;
  vwin::CWindow* top = nullptr;

  CShownViewer(int elements, double day, INT width, INT height,
               const std::function<void(CCountingViewer&)>& prepare = {}) {
    f = new CReadingFixture(elements);
    CCountingViewer& v = *f->viewer;
    f->day0 = day;
    f->compiler.StepJD = day + 60000 * kMs;
    v.chart.CurrentTime = f->compiler.StepJD;
    v.chart.TimeAxis.Start = AtJD(day);
    v.chart.TimeAxis.End = AtJD(day + 60000 * kMs);
    for (vlist::CListElem* e = v.chart.Series->first; e != nullptr; e = e->next) vchart::SeriesOf(e)->SeekRead(day);
    v.LastRead = v.chart.TimeAxis.Start;
    if (prepare) prepare(v);
    top = new vwin::CWindow;
    top->Init(view::TRect{0, 0, width, height}, 0, "");
    v.ApplyRect(0, 0, width, height, 0, 0);
    top->Register(&v);
    bg.Register(top);
  }
  ~CShownViewer() {
    top->Forget(f->viewer);
    bg.Forget(top);
    top->Done();
    delete top;
    delete f;
  }
};

}  // namespace vi_deview_test
