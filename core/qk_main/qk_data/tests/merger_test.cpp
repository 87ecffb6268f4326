// The historical value merger: merged reads over archived elements with a
// scripted history database (answers at once or later through the
// engine's notifier), stepping through equal stamps, failing and
// disconnected elements, ring buffers of plain elements sampled at each
// activation, snapshots, and the handle checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "alarm_fixture.h"
#include "data_fixture.h"
#include "qk_data/merger.h"
#include "qk_expr/engine.h"

namespace qk_test {
namespace {

using namespace qk_data;
using qk_def::CUTC;
using qk_expr::TSequentialState;

CUTC At(double jd, DWORD seq = 0) {
  CUTC t;
  t.JulianDate = jd;
  t.Sequence = seq;
  return t;
}

double Number(const TValue& v) { return v.Type == qk_def::vtLongReal ? v.LongReal : -1; }

// An archived element whose history is a script of (day, value) pairs.
// The history database answers at once, or queues the read (pending) and
// answers later through the engine's notifier with the requester's hint,
// or fails with a code. Its position: the 1-based index of the current
// sample in the state's first word after the merger's (0: before the first).
// As the history database does, it reads the position from the state it is
// given and writes the new one into the record only.
class CHistoryElement : public qk_expr::CDataElement {
 public:
  std::vector<std::pair<double, double>> Samples;
  enum { kAnswer, kPending, kFail } Mode = kAnswer;
  DWORD FailWith = qk_err::ecGenericFailure;
  int Reads = 0;
  int FailFrom = 0;  // the read from which on it fails (0: none)
  struct TRequest {
    DWORD request;
    DWORD hint;
  };
  std::vector<TRequest> Queued;

  explicit CHistoryElement(qk_expr::CExpressionEngine* engine, DWORD kind = qk_expr::dkArchived) {
    PExpressionEngine = static_cast<qk_comp::CCompiler*>(engine);
    Kind = kind;
  }
  DWORD GetHistoricalValue(TValue* value, INT, DWORD request, const CUTC& time, TSequentialState* given,
                           DWORD& count, qk_expr::CHistoricalValueInfo* info) override {
    if (Mode == kPending) {
      Queued.push_back({request, count});
      return ecDBPending;
    }
    ++Reads;
    if (Mode == kFail || (FailFrom && Reads >= FailFrom)) return FailWith;
    info->ClearTimes();
    const INT n = INT(Samples.size());
    INT i = -1;  // the sample answered
    switch (request) {
      case qk_expr::hrValueAt:
        for (INT k = 0; k < n; ++k)
          if (Samples[k].first <= time.JulianDate) i = k;
        if (i < 0) {
          info->SequentialState.Words[0] = 0;
          return ecDBNoData;
        }
        break;
      case qk_expr::hrNearest:
        for (const auto& s : Samples) {
          if (s.first < time.JulianDate) info->PrevUTC = At(s.first);
          if (s.first > time.JulianDate && info->NextUTC.Empty()) info->NextUTC = At(s.first);
        }
        return info->PrevUTC.Empty() && info->NextUTC.Empty() ? ecDBNoData : ecSuccess;
      case qk_expr::hrRange:
        if (n == 0) return ecDBNoData;
        info->PrevUTC = At(Samples.front().first);
        info->NextUTC = At(Samples.back().first);
        return ecSuccess;
      default: {
        const INT current = INT(given->Words[0]) - 1;
        i = request == qk_expr::hrNext ? current + 1 : current - 1;
        if (i < 0 || i >= n) return ecDBNoData;
      }
    }
    qk_def::SetValueLongReal(value, Samples[i].second);
    info->UTC = At(Samples[i].first);
    info->SequentialState.Words[0] = DWORD(i + 1);
    return ecSuccess;
  }
  // The database's later answer to the first queued read.
  void Answer(DWORD result, CUTC from = {}, CUTC to = {}, DWORD hint = 0) {
    ASSERT_FALSE(Queued.empty());
    const TRequest r = Queued.front();
    Queued.erase(Queued.begin());
    qk_expr::THistoryNotify n;
    n.RequestKind = r.request;
    n.Result = result;
    n.Hint = hint ? hint : r.hint;
    n.From = from;
    n.To = to;
    PExpressionEngine->DENotify(r.request == qk_expr::hrRange ? qk_expr::denkHistory2 : qk_expr::denkHistory, this,
                                &n);
  }
};

// A plain element whose value and communication status the test sets.
class CLiveElement : public qk_expr::CDataElement {
 public:
  double Value = 0;
  DWORD Communication = 0;
  explicit CLiveElement(qk_expr::CExpressionEngine* engine) {
    PExpressionEngine = static_cast<qk_comp::CCompiler*>(engine);
  }
  bool GetValueErrorString(DWORD, char*, TValue& value, INT) override {
    qk_def::SetValueLongReal(&value, Value);
    return true;
  }
  void GetCommunicationInfo(INT, DWORD& info) override { info = Communication; }
};

// The viewer: what the merger tells it.
class CViewer : public qk_vinst::CInstrument {
 public:
  struct TTold {
    DWORD kind;
    DWORD result;
    DWORD group;
    const qk_expr::CDataElement* element;
  };
  std::vector<TTold> Told;
  int Finished = 0;
  void StartDENotifying(DWORD kind, bool, void* data) override {
    const auto* r = static_cast<const TMergerNotifyRecord*>(data);
    Told.push_back({kind, r->Result, r->Group, r->Element});
  }
  void DENotified(DWORD) override { ++Finished; }
};

class CServer : public qk_expr::CHistoryServerLink {
 public:
  int Wakes = 0;
  void ExecuteReadRequests(bool flag) override {
    EXPECT_FALSE(flag);
    ++Wakes;
  }
};

struct MergerFixture {
  CDataCompiler c;
  CServer server;
  CSteppingKernel kernel;
  CViewer viewer;
  CHistoricalValueMerger m;

  explicit MergerFixture(THistoricalValueKind kind = hvkValues) {
    c.Links.HistoryServer = &server;
    c.Links.Kernel = &kernel;
    viewer.PCompiler = &c;
    m.Init(&viewer, kind);
  }
  ~MergerFixture() { m.Done(); }
  // One activation of the viewer at a step time.
  void Activate(double jd) {
    c.StepJD = jd;
    ++c.StepSequence;
    viewer.CallActionHooks(1);
  }
  TSequentialState StateOf(const CMergerValueInfo& info) { return info.SequentialState; }
};

// Two archived elements: a at days 1, 3, 5 and b at 2, 3, 6.
struct TwoHistories : MergerFixture {
  CHistoryElement a{&c}, b{&c};
  TwoHistories() {
    a.Samples = {{1, 10}, {3, 30}, {5, 50}};
    b.Samples = {{2, 20}, {3, 31}, {6, 60}};
    EXPECT_TRUE(m.RegisterDataElement(&a, 0, false, 0));
    EXPECT_TRUE(m.RegisterDataElement(&b, 0, false, 0));
  }
};

TEST(HistoricalValueMerger, MergedReadsAtTimesAndRanges) {
  struct TCase {
    const char* what;
    double time;
    DWORD result;
    double value;  // -1: none
    double prev, next;
  };
  const TCase cases[] = {
      {"exact time: the first item with it", 3, ecSuccess, 30, 0, 0},
      {"closest earlier value", 2.5, ecSuccess, 20, 0, 0},
      {"equal distance: list order", 4, ecSuccess, 30, 0, 0},
      {"before every value", 0.5, ecDBNoData, -1, 0, 0},
  };
  for (const TCase& k : cases) {
    TwoHistories f;
    CMergerValueInfo info;
    EXPECT_EQ(k.result, f.m.GetValueTime(kLiveGroup, At(k.time), info)) << k.what;
    EXPECT_EQ(k.value, k.value < 0 ? -1 : Number(info.Value)) << k.what;
    if (k.value >= 0) {
      EXPECT_NE(kNoMergerHandle, DWORD(info.SequentialState.Position)) << k.what;
    }
  }
  TwoHistories f;
  CMergerValueInfo info;
  ASSERT_EQ(ecSuccess, f.m.GetNearestValuesTime(kLiveGroupToo, At(4), info));
  EXPECT_EQ(3.0, info.PrevUTC.JulianDate);
  EXPECT_EQ(5.0, info.NextUTC.JulianDate);
  ASSERT_EQ(ecSuccess, f.m.GetRangeOfValues(kLiveGroup, info));
  EXPECT_EQ(1.0, info.PrevUTC.JulianDate);
  EXPECT_EQ(6.0, info.NextUTC.JulianDate);
  // An empty merger has no data; a group it does not hold is refused.
  MergerFixture empty;
  EXPECT_EQ(ecDBNoData, empty.m.GetValueTime(kLiveGroup, At(1), info));
  EXPECT_EQ(ecDBGeneric, f.m.GetValueTime(0x1234, At(1), info));
  EXPECT_EQ(ecDBGeneric, f.m.GetNextValue(0x1234, info.SequentialState, info));
}

TEST(HistoricalValueMerger, SteppingReturnsEqualStampsInListOrder) {
  TwoHistories f;
  CMergerValueInfo info;
  ASSERT_EQ(ecSuccess, f.m.GetValueTime(kLiveGroup, At(1), info));
  std::vector<double> forward;
  for (int i = 0; i < 8; ++i) {
    const TSequentialState state = info.SequentialState;
    const DWORD r = f.m.GetNextValue(kLiveGroup, state, info);
    if (r != ecSuccess) {
      EXPECT_EQ(ecDBNoData, r);
      EXPECT_EQ(kNoMergerHandle, DWORD(info.SequentialState.Position));
      break;
    }
    forward.push_back(Number(info.Value));
  }
  EXPECT_EQ((std::vector<double>{20, 30, 31, 50, 60}), forward);

  ASSERT_EQ(ecSuccess, f.m.GetValueTime(kLiveGroup, At(6), info));
  std::vector<double> backward;
  for (int i = 0; i < 8; ++i) {
    if (f.m.GetPrevValue(kLiveGroup, TSequentialState(info.SequentialState), info) != ecSuccess) break;
    backward.push_back(Number(info.Value));
  }
  EXPECT_EQ((std::vector<double>{50, 30, 31, 20, 10}), backward);

  // Counted steps; a count of 0 gives an empty record.
  ASSERT_EQ(ecSuccess, f.m.GetValueTime(kLiveGroup, At(1), info));
  CMergerValueInfo counted;
  ASSERT_EQ(ecSuccess, f.m.GetNextValueCount(kLiveGroup, info.SequentialState, 3, counted));
  EXPECT_EQ(31.0, Number(counted.Value));
  ASSERT_EQ(ecSuccess, f.m.GetNextValueCount(kLiveGroup, info.SequentialState, 0, counted));
  EXPECT_EQ(0u, counted.Value.Type);
  EXPECT_TRUE(counted.UTC.Empty());
  // A state that names no item of the group.
  TSequentialState unknown;
  unknown.Position = 0x7777;
  EXPECT_EQ(ecDBNoDataAndError, f.m.GetNextValue(kLiveGroup, unknown, info));
  EXPECT_EQ(ecDBNoDataAndError, f.m.GetNextValue(kLiveGroup, TSequentialState{}, info));
}

// A viewer browsing a locked snapshot of one archived element: each step
// moves the element on, so every value comes once and the end is no data;
// a step that waits for the database goes on, asked again after the
// answer, from where it stood.
TEST(HistoricalValueMerger, ASnapshotStepsThroughEveryArchivedValueOnce) {
  MergerFixture f;
  CHistoryElement a{&f.c};
  a.Samples = {{1, 10}, {2, 20}, {3, 30}, {4, 40}};
  ASSERT_TRUE(f.m.RegisterDataElement(&a, 0, false, 0));
  const DWORD snapshot = f.m.Lock();
  CMergerValueInfo info;
  ASSERT_EQ(ecSuccess, f.m.GetValueTime(snapshot, At(1), info));
  std::vector<double> read{Number(info.Value)};
  DWORD r = ecSuccess;
  for (int step = 0; step < 8 && r == ecSuccess; ++step) {
    const TSequentialState state = info.SequentialState;
    if (step == 1) {
      a.Mode = CHistoryElement::kPending;
      ASSERT_EQ(ecDBPending, f.m.GetNextValue(snapshot, state, info));
      a.Mode = CHistoryElement::kAnswer;
      a.Answer(ecSuccess);
      info.SequentialState = state;
    }
    r = f.m.GetNextValue(snapshot, state, info);
    if (r == ecSuccess) read.push_back(Number(info.Value));
  }
  EXPECT_EQ(ecDBNoData, r);
  EXPECT_EQ((std::vector<double>{10, 20, 30, 40}), read);
  f.m.Unlock(snapshot);
}

// A failing element and a disconnected remote one give the error variant;
// the others' values are still merged, and each failure reaches the viewer.
TEST(HistoricalValueMerger, FailingAndDisconnectedElementsDoNotStopTheMerge) {
  TwoHistories f;
  CHistoryElement remote{&f.c};
  remote.StateFlags |= qk_expr::sfDataFlowOn;  // from a server, not connected
  ASSERT_TRUE(f.m.RegisterDataElement(&remote, 0, false, 0));
  CMergerValueInfo info;
  ASSERT_EQ(ecSuccessAndError, f.m.GetValueTime(kLiveGroup, At(3), info));
  EXPECT_EQ(30.0, Number(info.Value));
  ASSERT_EQ(1u, f.viewer.Told.size());
  EXPECT_EQ(qk_expr::denkHistory, f.viewer.Told[0].kind);
  EXPECT_EQ(ecSourceNotConnected, f.viewer.Told[0].result);
  EXPECT_EQ(kLiveGroupToo, f.viewer.Told[0].group);
  EXPECT_EQ(&remote, f.viewer.Told[0].element);
  EXPECT_EQ(ecSuccessAndError, f.m.GetNextValue(kLiveGroup, info.SequentialState, info));
  EXPECT_EQ(31.0, Number(info.Value));
  EXPECT_EQ(ecSourceNotConnected, f.m.GetSingleElementNextValue(kLiveGroup, &remote, info));

  // A database that fails: the walk restarts without reading it again.
  TwoHistories g;
  ASSERT_EQ(ecSuccess, g.m.GetValueTime(kLiveGroup, At(1), info));
  g.b.Mode = CHistoryElement::kFail;
  EXPECT_EQ(ecSuccessAndError, g.m.GetNextValue(kLiveGroup, info.SequentialState, info));
  EXPECT_EQ(30.0, Number(info.Value));
  // The value it looked ahead to cannot be read: the walk starts again
  // and takes the other element's value, reading the failed one no more.
  TwoHistories h;
  ASSERT_EQ(ecSuccess, h.m.GetValueTime(kLiveGroup, At(1), info));
  h.b.Reads = 0;
  h.b.FailFrom = 2;
  EXPECT_EQ(ecSuccessAndError, h.m.GetNextValue(kLiveGroup, info.SequentialState, info));
  EXPECT_EQ(30.0, Number(info.Value));
  EXPECT_EQ(2, h.b.Reads);
  EXPECT_EQ(ecSuccessAndError, g.m.GetRangeOfValues(kLiveGroup, info));
  EXPECT_EQ(qk_expr::denkHistory2, g.viewer.Told.back().kind);
  EXPECT_EQ(qk_err::ecGenericFailure, g.viewer.Told.back().result);
}

TEST(HistoricalValueMerger, PendingReadsAreAnsweredOncePerRequest) {
  TwoHistories f;
  f.a.Mode = f.b.Mode = CHistoryElement::kPending;
  CMergerValueInfo info;
  EXPECT_EQ(ecDBPending, f.m.GetValueTime(kLiveGroup, At(3), info));
  EXPECT_EQ(1, f.server.Wakes);
  ASSERT_EQ(1u, f.a.Queued.size());
  // Not one of the merger's requests: dropped.
  f.a.Queued.push_back(f.a.Queued[0]);
  f.a.Answer(ecSuccess, {}, {}, 0x5151);
  EXPECT_TRUE(f.viewer.Told.empty());
  // a answers, b still pending: nothing yet; then b answers with no data.
  f.a.Answer(ecSuccess);
  EXPECT_TRUE(f.viewer.Told.empty());
  f.b.Answer(ecDBNoData);
  ASSERT_EQ(1u, f.viewer.Told.size());
  EXPECT_EQ(ecSuccess, f.viewer.Told[0].result);
  EXPECT_EQ(kLiveGroupToo, f.viewer.Told[0].group);
  EXPECT_EQ(&f.b, f.viewer.Told[0].element);
  EXPECT_EQ(1, f.viewer.Finished);

  // A snapshot's range read: the answer names the snapshot.
  const DWORD snapshot = f.m.Lock();
  EXPECT_EQ(ecDBPending, f.m.GetRangeOfValues(snapshot, info));
  f.a.Answer(ecSuccess, At(1), At(5));
  f.b.Answer(ecDBTimeOut);
  ASSERT_EQ(3u, f.viewer.Told.size());
  EXPECT_EQ(qk_expr::denkHistory, f.viewer.Told[1].kind);  // b's timeout, reported as a failure
  EXPECT_EQ(ecDBTimeOut, f.viewer.Told[1].result);
  EXPECT_EQ(qk_expr::denkHistory2, f.viewer.Told[2].kind);
  EXPECT_EQ(ecSuccessAndError, f.viewer.Told[2].result);
  EXPECT_EQ(snapshot, f.viewer.Told[2].group);

  // A single element's pending read: told once, with the caller's group.
  f.viewer.Told.clear();
  EXPECT_EQ(ecDBPending, f.m.GetSingleElementValueTime(snapshot, &f.a, At(2), info));
  const CHistoryElement::TRequest single = f.a.Queued.front();
  f.a.Answer(ecSuccess);
  f.a.Queued.push_back(single);
  f.a.Answer(ecSuccess);  // the request is gone
  ASSERT_EQ(1u, f.viewer.Told.size());
  EXPECT_EQ(snapshot, f.viewer.Told[0].group);
  EXPECT_EQ(&f.a, f.viewer.Told[0].element);

  // No wake-up while a time step is under way.
  f.kernel.Stepping = true;
  const int wakes = f.server.Wakes;
  EXPECT_EQ(ecDBPending, f.m.GetValueTime(kLiveGroup, At(3), info));
  EXPECT_EQ(wakes, f.server.Wakes);
}

TEST(HistoricalValueMerger, RingBufferSamplesWrapsAndFindsOverwrittenStatesByTime) {
  MergerFixture f;
  CLiveElement p{&f.c};
  ASSERT_TRUE(f.m.RegisterDataElement(&p, 0, false, 3));
  ASSERT_TRUE(f.m.RegisterDataElement(&p, 0, false, 3));  // a scalar once
  ASSERT_EQ(1u, f.m.LiveGroup()->PDEs.count);
  ASSERT_NE(nullptr, f.viewer.PActionHooks);
  for (int day = 1; day <= 5; ++day) {
    p.Value = day * 10;
    p.Communication = day == 4 ? ciTimeout : 0;
    f.Activate(day);
  }
  CMergerValueInfo info;
  EXPECT_EQ(ecDBNoData, f.m.GetValueTime(kLiveGroup, At(2), info)) << "overwritten";
  ASSERT_EQ(ecSuccess, f.m.GetValueTime(kLiveGroup, At(4, 4), info));
  EXPECT_EQ(40.0, Number(info.Value));
  EXPECT_TRUE(info.InfoFlags & kInfoSampleTimedOut);
  EXPECT_EQ(3.0, info.PrevUTC.JulianDate);
  EXPECT_EQ(5.0, info.NextUTC.JulianDate);
  const TSequentialState at4 = info.SequentialState;

  // Two more samples overwrite the slot of day 4: the next value is found
  // by its time.
  const DWORD snapshot = f.m.Lock();
  p.Value = 60, f.Activate(6);
  p.Value = 70, f.Activate(7);
  ASSERT_EQ(ecSuccess, f.m.GetNextValue(kLiveGroup, at4, info));
  EXPECT_EQ(50.0, Number(info.Value));
  EXPECT_FALSE(info.InfoFlags & kInfoSampleTimedOut);
  std::vector<double> rest;
  while (f.m.GetNextValue(kLiveGroup, TSequentialState(info.SequentialState), info) == ecSuccess)
    rest.push_back(Number(info.Value));
  EXPECT_EQ((std::vector<double>{60, 70}), rest);

  // The snapshot still holds days 3 to 5, independently of the live group.
  ASSERT_EQ(ecSuccess, f.m.GetValueTime(snapshot, At(5, 5), info));
  EXPECT_EQ(50.0, Number(info.Value));
  EXPECT_EQ(ecDBNoData, f.m.GetValueTime(snapshot, At(7, 7), info));
  ASSERT_EQ(ecSuccess, f.m.GetRangeOfValues(snapshot, info));
  EXPECT_EQ(3.0, info.PrevUTC.JulianDate);
  EXPECT_EQ(5.0, info.NextUTC.JulianDate);
  MergerFixture other;
  const DWORD copy = other.m.CopyFromAndLock(&f.m, snapshot);
  f.m.Unlock(snapshot);
  f.m.Unlock(0x4242);  // unknown: ignored
  f.m.Unlock(kLiveGroup);
  EXPECT_EQ(ecDBGeneric, f.m.GetValueTime(snapshot, At(5, 5), info));
  ASSERT_EQ(ecSuccess, other.m.GetValueTime(copy, At(4, 4), info));
  EXPECT_EQ(40.0, Number(info.Value));
  ASSERT_EQ(ecSuccess, f.m.GetValueTime(kLiveGroup, At(6, 6), info));

  // Single reads of a buffered element do not move its position.
  ASSERT_EQ(ecSuccess, f.m.GetSingleElementPrevValue(kLiveGroup, &p, info));
  EXPECT_EQ(50.0, Number(info.Value));
  ASSERT_EQ(ecSuccess, f.m.GetSingleElementNextValue(kLiveGroup, &p, info));
  EXPECT_EQ(70.0, Number(info.Value));
  CLiveElement unregistered{&f.c};
  EXPECT_EQ(ecDBGeneric, f.m.GetSingleElementValueTime(kLiveGroup, &unregistered, At(6), info));

  // Forgetting the last element forgets the hook.
  f.m.ForgetDataElement(&p, 0);
  EXPECT_EQ(nullptr, (*f.viewer.PActionHooks)[0]);
}

TEST(HistoricalValueMerger, RegistrationRules) {
  MergerFixture f;
  CLiveElement p{&f.c};
  // A ring buffer that cannot be made refuses the element.
  EXPECT_FALSE(f.m.RegisterDataElement(&p, 0, false, 0xFFFFFFFF));
  EXPECT_TRUE(f.m.LiveGroup()->PDEs.IsEmpty());
  EXPECT_TRUE(f.m.RegisterDataElement(&p, 0, true, 4));
  EXPECT_TRUE(f.m.RegisterDataElement(&p, 0, true, 4));
  EXPECT_EQ(2u, f.m.LiveGroup()->PDEs.count);
}

// Value kinds 2 and 3 read the alarmed expression's own alarm history
// (the history database's element answering from a script): the request
// sets with the second cache, the group as hint, the alarm record reaching
// the caller, pending reads waking the database, and a failure raising the
// element's run-time error while the merge goes on.
TEST(HistoricalValueMerger, AlarmKindsReadTheAlarmedExpressionsHistory) {
  for (THistoricalValueKind kind : {hvkAlarmEvents, hvkAlarmEvents2}) {
    SCOPED_TRACE(kind);
    AlarmFixture f;
    auto* e = f.Element("t");
    e->RTFlags |= qk_expr::rtfRun;
    TakeRuntimeErrors();
    CServer server;
    CSteppingKernel kernel;
    CViewer viewer;
    f.c.Links.HistoryServer = &server;
    f.c.Links.Kernel = &kernel;
    viewer.PCompiler = &f.c;
    CHistoricalValueMerger m;
    m.Init(&viewer, kind);
    CHistoryElement plain{&f.c};
    EXPECT_FALSE(m.RegisterDataElement(&plain, 0, false, 0)) << "alarm kinds take alarmed expressions only";
    ASSERT_TRUE(m.RegisterDataElement(e, 0, false, 0));
    const DWORD cache = kind == hvkAlarmEvents2 ? hvrAlarmReserved2 : 0;
    const DWORD group = m.LiveGroup()->Handle;

    CScriptedAlarmedExpression::EventTime = At(7);
    struct TCase {
      DWORD answer, result;
      bool runtimeError;
      int wakes;
    } cases[] = {
        {ecSuccess, ecSuccess, false, 0},
        {ecDBNoData, ecDBNoData, false, 0},
        {ecDBPending, ecDBPending, false, 1},
        {ecDBGeneric, ecDBNoDataAndError, true, 0},
    };
    for (const TCase& k : cases) {
      SCOPED_TRACE(k.answer);
      CScriptedAlarmedExpression::Answers = {k.answer};
      CScriptedAlarmedExpression::Requests.clear();
      server.Wakes = 0;
      CMergerValueInfo info;
      EXPECT_EQ(k.result, m.GetValueTime(kLiveGroup, At(9), info));
      ASSERT_EQ(1u, CScriptedAlarmedExpression::Requests.size());
      EXPECT_EQ(qk_expr::hrValueAt | cache, CScriptedAlarmedExpression::Requests[0].Request);
      EXPECT_EQ(group, CScriptedAlarmedExpression::Requests[0].Hint);
      EXPECT_EQ(k.runtimeError ? 1u : 0u, TakeRuntimeErrors().size());
      EXPECT_EQ(k.wakes, server.Wakes);
      if (k.answer == ecSuccess) {
        EXPECT_EQ(7.0, info.UTC.JulianDate);
        EXPECT_EQ(avfSetOff | (1u << qk_expr::aeHighAlarm), info.AlarmFlags) << "the alarm record reaches the caller";
        EXPECT_EQ(e, info.PDataElement);
      }
    }
    EXPECT_TRUE(e->RTFlags & qk_expr::rtfHistoryPending) << "a pending read counts its round trip";
    CScriptedAlarmedExpression::Answers = {ecDBNoData};
    CScriptedAlarmedExpression::Requests.clear();
    CMergerValueInfo range;
    EXPECT_EQ(ecDBNoData, m.GetRangeOfValues(kLiveGroup, range));
    ASSERT_EQ(1u, CScriptedAlarmedExpression::Requests.size());
    EXPECT_EQ(qk_expr::hrRange | cache, CScriptedAlarmedExpression::Requests[0].Request);
    EXPECT_EQ(kNoMergerHandle, m.Lock()) << "snapshots of values only";
    m.Done();
  }
}

// A merger record filled from a transport record without copy shares the
// source's value and texts: a merged read into it replaces them without
// releasing them, and only the source frees them (ASan: no double free,
// no leak).
TEST(HistoricalValueMerger, RecordsSharingTheirSourceReleaseNothing) {
  CAlarmValueInfo source;
  qk_def::SetValueString(&source.Value, 16, "shared");
  utilkit::DStrAssignChars(source.Message, "text", 4);
  CTransportAlarmValueInfo flat;
  flat.FromValueInfo(source, true, false);
  {
    MergerFixture f;
    CLiveElement p{&f.c};
    p.Value = 42;
    ASSERT_TRUE(f.m.RegisterDataElement(&p, 0, false, 4));
    f.Activate(3);
    CMergerValueInfo info;
    flat.ToValueInfo(info, false);
    ASSERT_TRUE(info.SharesData);
    EXPECT_EQ(flat.Value.String, info.Value.String);
    EXPECT_EQ(ecSuccess, f.m.GetValueTime(kLiveGroup, At(3, 1), info));
    EXPECT_FALSE(info.SharesData);
    EXPECT_EQ(42.0, Number(info.Value));
    EXPECT_EQ(nullptr, info.Message) << "the shared text is forgotten, not kept";
    CMergerValueInfo copy;
    copy.CopyFrom(info);
    EXPECT_EQ(42.0, Number(copy.Value));
    EXPECT_EQ(&p, copy.PDataElement);
  }
  EXPECT_EQ("shared", AsText(flat.Value)) << "the source's value outlives the record";
  EXPECT_EQ("text", AlarmText(flat.Message));
  flat.Done();
}

}  // namespace
}  // namespace qk_test
