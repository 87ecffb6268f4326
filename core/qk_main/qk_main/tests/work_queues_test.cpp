// The project's work queues: calls held until phase 7 survive earlier
// flushes, one wake-up per batch from many threads, calls performed on
// instruments and sections with their error codes, and queued calls
// answered when the queues are released; history requests answered by
// windows of values (with the database still reading in between); alarm
// events delivered to the section's elements in batches.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "../../qk_data/tests/data_fixture.h"
#include "qk_data/value.h"
#include "qk_expr/convert.h"
#include "adp_recorder.h"
#include "history_answer.h"
#include "qk_err/codes.h"
#include "qk_expr/section.h"
#include "qk_main/client_stubs.h"
#include "qk_main/elements.h"
#include "qk_main/history_cache.h"
#include "qk_main/local_section.h"
#include "qk_main/project_manager.h"
#include "qk_main/work_queues.h"

namespace {

using adprec::CRecorder;
using adprec::CRecordingCallback;
using qk_test::ReadAnswer;
using qk_test::THistoryAnswer;
using qk::DWORD;
using namespace qk_main;

// Records the kinds and procedures it performs; counts wake-ups.
class CRecordingQueues : public CWorkQueues {
 public:
  std::vector<std::pair<DWORD, DWORD>> Performed;  // kind, procedure
  std::atomic<int> Posts{0};
  CRecordingQueues() {
    Init([this](qk::UINT message, qk::WPARAM, qk::LPARAM) {
      EXPECT_EQ(kMsgFlushRPCStack, message);
      ++Posts;
      return true;
    });
  }
  DWORD PerformCall(CRPCServerStackElem* call) override {
    Performed.emplace_back(call->Kind, call->MethodId);
    return 0;
  }
};

class WorkQueuesTest : public ::testing::Test {
 protected:
  CLocalModule module;
  CRecorder rec;
  CRecordingCallback callback{&rec};
  CClientCodeStub stub;
  CRecordingQueues queues;

  void SetUp() override {
    module.Init(nullptr, nullptr, nullptr, new qk_test::CTestCompiler);
    stub.Init(qk_clnt::afModule, &module, nullptr, &callback);
    ASSERT_EQ(0u, module.Open(0, &stub));
  }
  void TearDown() override {
    queues.DoneProcessData();
    module.Done();
  }
  CRPCServerStackElem* Call(DWORD kind, DWORD procedure, DWORD request = 0) {
    auto* c = new CRPCServerStackElem();
    c->Init(kind, &module, nullptr, &stub, request, kNoInstrumentHandle, procedure, 0);
    return c;
  }
};

TEST_F(WorkQueuesTest, ACallHeldForPhaseSevenSurvivesAnEarlierFlush) {
  queues.RegisterRPCElem(rpcRemoteElementEvent, Call(rpcRemoteElementEvent, 50));
  queues.RegisterRPCElem(rpcAfterRemap4, Call(rpcAfterRemap4, 40));
  EXPECT_TRUE(queues.Performed.empty());
  // A module call on the GUI thread is performed at once; the held ones stay.
  queues.RegisterRPCElem(rpcModuleCall, Call(rpcModuleCall, 20, 9));
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{rpcModuleCall, 20}}), queues.Performed);
  ASSERT_EQ(1u, rec.Named("cbiCall").size());
  EXPECT_EQ((std::vector<DWORD>{9, 0}), rec.Named("cbiCall")[0]->Words);
  EXPECT_EQ(2u, queues.QueuedCalls());

  queues.RemapDone();
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{rpcModuleCall, 20}, {rpcRemoteElementEvent, 50}, {rpcAfterRemap4, 40}}),
            queues.Performed);
  EXPECT_EQ(0u, queues.QueuedCalls());
  // Once remapped, such a call runs like the others; released queues hold them again.
  queues.RegisterRPCElem(rpcRemoteElementEvent, Call(rpcRemoteElementEvent, 51));
  EXPECT_EQ(4u, queues.Performed.size());
  queues.DoneProcessData();
  queues.RegisterRPCElem(rpcRemoteElementEvent, Call(rpcRemoteElementEvent, 52));
  EXPECT_EQ(4u, queues.Performed.size());
  EXPECT_EQ(1u, queues.QueuedCalls());
}

TEST_F(WorkQueuesTest, CallsFromFourThreadsWakeTheManagerOncePerBatch) {
  // A held call waiting in the queue does not stop the wake-up.
  queues.RegisterRPCElem(rpcRemoteElementEvent, Call(rpcRemoteElementEvent, 1));
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t)
    producers.emplace_back([this] {
      for (int i = 0; i < 50; ++i) queues.RegisterRPCElem(rpcDataEvent, Call(rpcDataEvent, 3));
    });
  for (auto& p : producers) p.join();
  EXPECT_EQ(1, queues.Posts.load());
  EXPECT_TRUE(queues.Performed.empty());
  queues.FlushRPCStack(kFlushNow);
  EXPECT_EQ(200u, queues.Performed.size());
  EXPECT_EQ(1u, queues.QueuedCalls()) << "the held call stays";
  std::thread([this] { queues.RegisterRPCElem(rpcDataEvent, Call(rpcDataEvent, 3)); }).join();
  EXPECT_EQ(2, queues.Posts.load()) << "a new batch wakes again";
}

TEST_F(WorkQueuesTest, ReleasingTheQueuesAnswersQueuedModuleCalls) {
  std::thread([this] {
    queues.RegisterRPCElem(rpcModuleCall, Call(rpcModuleCall, 7, 31));
    queues.RegisterRPCElem(rpcDataEvent, Call(rpcDataEvent, 8));
  }).join();
  EXPECT_TRUE(rec.Named("cbiCall").empty());
  queues.DoneProcessData();
  ASSERT_EQ(1u, rec.Named("cbiCall").size());
  EXPECT_EQ((std::vector<DWORD>{31, qk_err::ecCallDiscardedByServer}), rec.Named("cbiCall")[0]->Words);
  EXPECT_EQ(0u, queues.QueuedCalls());
  EXPECT_TRUE(queues.Performed.empty());
}

// Performs a call as a procedure that multiplies each parameter it
// receives by reference by ten.
class CWritingQueues : public CWorkQueues {
 public:
  std::vector<DWORD> References;  // of each call: how many parameters were references
  DWORD PerformCall(CRPCServerStackElem* call) override {
    DWORD n = 0;
    for (DWORD i = 0; i < call->Count(); ++i) {
      qk_expr::CDataElement* e = nullptr;
      qk::INT index = 0;
      if (!qk_expr::GetValueDataElement(call->Parameters[i], e, index)) continue;
      ++n;
      char msg[qk_test::kMsgHigh + 1] = "";
      qk_def::TValue v{};
      EXPECT_TRUE(e->GetValueErrorString(qk_test::kMsgHigh, msg, v, index));
      qk_def::TValue written{};
      qk_def::SetValueInt32(&written, v.Int32 * 10);
      EXPECT_TRUE(e->SetValueErrorString(qk_test::kMsgHigh, msg, written, index, qk_expr::smAssign, nullptr));
      qk_def::DoneValue(&v);
    }
    References.push_back(n);
    return 0;
  }
};

TEST_F(WorkQueuesTest, ByReferenceParametersComeBackWithWhatTheProcedureWrote) {
  CWritingQueues writing;
  auto call = [&](DWORD request, std::vector<std::pair<std::int32_t, bool>> params) {
    auto* c = new CRPCServerStackElem();
    c->Init(rpcModuleCall, &module, nullptr, &stub, request, kNoInstrumentHandle, 1, DWORD(params.size()));
    for (DWORD i = 0; i < params.size(); ++i) {
      qk_def::SetValueInt32(&c->Parameters[i], params[i].first);
      if (params[i].second) c->Parameters[i].Type |= qk_clnt::wvFromReference;
    }
    writing.RegisterRPCElem(rpcModuleCall, c);  // the GUI thread: performed at once
  };
  call(5, {{2, true}, {5, false}, {7, true}});
  EXPECT_EQ(std::vector<DWORD>{2}, writing.References);
  ASSERT_EQ(1u, rec.Named("cbiStoreCallParameters").size());
  const adprec::Bytes& values = rec.Named("cbiStoreCallParameters")[0]->Streams.at(0);
  ASSERT_EQ(12u + 3 * 12, values.size());
  EXPECT_EQ(20u, adprec::Get32(values, 12 + 4));
  EXPECT_EQ(5u, adprec::Get32(values, 12 + 12 + 4));
  EXPECT_EQ(70u, adprec::Get32(values, 12 + 24 + 4));
  EXPECT_NE(0u, adprec::Get32(values, 12) & qk_clnt::wvFromReference) << "sent as the value of a reference";
  EXPECT_EQ(0u, adprec::Get32(values, 12 + 12) & qk_clnt::wvFromReference);
  EXPECT_EQ(kParameterStubsGrowth, writing.ParameterStubs());
  // A later call reuses the stubs (with its own values) and grows them by four.
  call(6, {{1, true}, {1, true}, {1, true}, {3, true}, {4, true}});
  EXPECT_EQ(2 * kParameterStubsGrowth, writing.ParameterStubs());
  const adprec::Bytes& second = rec.Named("cbiStoreCallParameters").at(1)->Streams.at(0);
  EXPECT_EQ(30u, adprec::Get32(second, 12 + 3 * 12 + 4));
  EXPECT_EQ(40u, adprec::Get32(second, 12 + 4 * 12 + 4));
  writing.DoneProcessData();
  EXPECT_EQ(0u, writing.ParameterStubs());
}

TEST(WorkQueues, PerformingACallGivesItsCode) {
  CWorkQueues queues;
  qk_expr::CDataElementSection section;
  for (DWORD& id : section.EventMethodIds) id = qk_expr::kNoHandle;
  struct Case {
    DWORD kind;
    qk::INT handle;
    DWORD procedure;
    bool withSection;
    DWORD code;
  } cases[] = {
      {rpcDataEvent, kNoInstrumentHandle, qk_expr::kNoHandle, true, qk_err::ecGenericInvokeFailure},
      {rpcModuleCall, 5, 1, false, qk_err::ecUnknownCalledInstrument},  // no module knows the handle
      {rpcDataEvent, 0, 1, false, qk_err::ecUnknownCalledInstrument},   // no target at all
      {rpcRemoteElementEvent, 0, 2, true, qk_err::ecGenericInvokeFailure},
      {rpcRemoteElementEvent, 0, kConnectedEventProcedure, true, 0},  // the section has none: not called
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind * 100 + k.procedure);
    CRPCServerStackElem call;
    call.Init(k.kind, nullptr, k.withSection ? &section : nullptr, nullptr, 0, k.handle, k.procedure, 0);
    EXPECT_EQ(k.code, queues.PerformCall(&call));
    EXPECT_EQ(rcsPerformed, call.State);
    call.Done();
  }
}

// --- History requests ----------------------------------------------------------------

// An archived variable whose history is the samples at Julian dates
// kFirstSample, kFirstSample + 1, ... (value = date). Reads the test names
// by their ordinal (1 = the first) answer "pending" the first time; every
// read is recorded with its request set and hint.
constexpr double kFirstSample = 1001.0;
class CHistoryVariable : public qk_data::CVariable {
 public:
  DWORD Samples = 300;
  std::set<DWORD> PendingReads;
  std::vector<std::pair<DWORD, DWORD>> Reads;  // request set, hint

  // The tree ends its elements without destroying them.
  void Done() override {
    std::vector<std::pair<DWORD, DWORD>>().swap(Reads);
    std::set<DWORD>().swap(PendingReads);
    qk_data::CVariable::Done();
  }

  DWORD GetHistoricalValue(qk_def::TValue* value, qk::INT, DWORD request, const qk_def::CUTC& time,
                           qk_expr::TSequentialState* state, DWORD& hint,
                           qk_expr::CHistoricalValueInfo* info) override {
    Reads.emplace_back(request, hint);
    if (PendingReads.erase(DWORD(Reads.size())) != 0) return qk_expr::hrPending;
    const double last = kFirstSample + Samples - 1;
    if (request & qk_expr::hrRange) {
      info->PrevUTC = qk_def::CUTC{kFirstSample, 0};
      info->NextUTC = qk_def::CUTC{last, 0};
      return 0;
    }
    // The date of the answer: sequentially from the state, else from the time.
    const double from = state != nullptr ? state->Time.JulianDate : time.JulianDate;
    // The nearest sample on the side asked; outside the data, its first or
    // its last one.
    double at = 0;
    if (request & kHistoryPrevious)
      at = std::min(std::ceil(from) - 1, last);
    else if (request & kHistoryNext)
      at = std::max(std::floor(from) + 1, kFirstSample);
    else if (request & (1u << 2))  // at or before the time
      at = std::min(std::floor(from), last);
    else
      at = std::max(std::ceil(from), kFirstSample);
    if (at < kFirstSample || at > last) return qk_expr::hrNoValue;
    info->UTC = qk_def::CUTC{at, 0};
    info->SequentialState.Time = info->UTC;
    *value = qk_test::Num(at);
    return 0;
  }
};

// The places from first with consecutive dates from date, count of them.
std::map<qk::INT, double> Dates(qk::INT first, double date, int count, int step = 1) {
  std::map<qk::INT, double> m;
  for (int i = 0; i < count; ++i) m[first + i * step] = date + i * step;
  return m;
}

class HistoryWindowsTest : public ::testing::Test {
 protected:
  qk_test::CDataCompiler compiler;
  qk_expr::CDataElementSection* data = compiler.Section("archive");
  CHistoryVariable* element = nullptr;
  CLocalModule module;
  CRecorder rec;
  CRecordingCallback callback{&rec};
  CClientDataStub stub;
  CWorkQueues queues;
  std::vector<std::pair<DWORD, qk::LPARAM>> posts;  // kind, request number of 1557

  void SetUp() override {
    element = compiler.Element<CHistoryVariable>(data, "h", qk_def::vtLongReal);
    element->InitElement(data);
    ASSERT_EQ(0u, element->CreateRunData());
    element->Kind |= qk_expr::dkArchived;
    stub.Init(qk_clnt::afModule, &module, nullptr, &callback);
    stub.History = new CDBDataSerializer();
    stub.History->SetHandler(&stub);
    queues.Init([this](qk::UINT message, qk::WPARAM kind, qk::LPARAM number) {
      EXPECT_EQ(kMsgGetDBData, message);
      posts.emplace_back(DWORD(kind), number);
      return true;
    });
  }
  void TearDown() override { queues.DoneProcessData(); }

  // Queues a request as the section does (count as the client asks).
  void Ask(DWORD flags, double time, DWORD count = kHistoryRequestMax, double lower = 0, double upper = 0) {
    auto* r = new CGetDBDataServerElem();
    r->Stub = &stub;
    r->RequestId = 77;
    r->Flags = r->WorkFlags = flags;
    r->Element = element;
    r->Time = qk_def::CUTC{time, 0};
    r->RangeStart = qk_def::CUTC{lower, 0};
    r->RangeEnd = qk_def::CUTC{upper, 0};
    r->Count = count;
    queues.RegisterGetDBData(r);
  }
  // Lets the database answer every read still pending, as it does, until
  // the request is finished (bounded).
  void AnswerUntilFinished() {
    for (int turn = 0; turn < 10 && queues.QueuedHistoryRequests() != 0; ++turn) {
      const DWORD hint = element->Reads.back().second;
      queues.dbServerNotify(kHistoryValuesNotify, 0, hint, qk_def::CUTC{}, qk_def::CUTC{}, element);
      ASSERT_EQ(hint, DWORD(posts.back().second));
      queues.ProcessGetDBData(posts.back().first, DWORD(posts.back().second));
    }
    EXPECT_EQ(0u, queues.QueuedHistoryRequests());
  }
};

TEST_F(HistoryWindowsTest, WindowsOfValues) {
  const double last = kFirstSample + 299;
  struct Case {
    const char* name;
    DWORD flags;
    double time;
    DWORD count;
    double lower, upper;
    std::map<qk::INT, double> places;
    std::vector<DWORD> ends;
  } cases[] = {
      // Around a time: the value at or before it and those after from
      // place 8 up to the end of the data, then the eight before it.
      {"around", qk_expr::hrValueAt, 1100.5, 256, 0, 0, [] {
         auto m = Dates(8, 1100, 201);
         for (auto& [k, v] : Dates(7, 1099, 8, -1)) m[k] = v;
         return m;
       }(),
       {stHistoryMoreLater, 0}},
      // A window around a time that its count fills before the data ends.
      {"around, full", qk_expr::hrValueAt, 1010, 20, 0, 0, [] {
         auto m = Dates(8, 1010, 12);
         for (auto& [k, v] : Dates(7, 1009, 8, -1)) m[k] = v;
         return m;
       }(),
       {stHistoryMoreLater, 0}},
      // Fewer than eight asked: only the part before the time, from place 0 up.
      {"around, small", qk_expr::hrValueAt, 1100, 4, 0, 0, Dates(3, 1099, 4, -1), {0}},
      // Nothing at or before the time: the part before finds nothing either.
      {"before the data", qk_expr::hrValueAt, 900, 256, 0, 0, {}, {stHistoryNoData}},
      {"previous", kHistoryPrevious, 1050, 10, 0, 0, Dates(9, 1049, 10, -1), {0}},
      {"previous, data start", kHistoryPrevious, 1004, 10, 0, 0, Dates(9, 1003, 3, -1), {stHistoryNoData}},
      {"previous, lower limit", kHistoryPrevious, 1010, 10, 1005, 0, Dates(9, 1009, 4, -1), {stHistoryRangeEnd}},
      {"next", kHistoryNext, last - 10, 20, 0, 0, Dates(0, last - 9, 10), {stHistoryNoData}},
      {"next, window end", kHistoryNext, 1000, 5, 0, 0, Dates(0, 1001, 5), {stHistoryRangeEnd}},
      // From a sample's own time the window starts after it.
      {"next from a sample", kHistoryNext, 1010, 3, 0, 0, Dates(0, 1011, 3), {stHistoryRangeEnd}},
      {"next, upper limit", kHistoryNext, 1000, 50, 0, 1003, Dates(0, 1001, 2), {stHistoryRangeEnd}},
      {"nothing asked", kHistoryNext, 1000, 0, 0, 0, {}, {stHistoryNothingAsked}},
      {"no request bits", 1u << 2, 1000, 10, 0, 0, {}, {qk_err::ecDBGenericError}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    rec.Calls.clear();
    Ask(k.flags, k.time, k.count, k.lower, k.upper);
    queues.ProcessGetDBData(kProcessNewRequests, 0);
    EXPECT_EQ(0u, queues.QueuedHistoryRequests());
    const THistoryAnswer a = ReadAnswer(rec);
    EXPECT_EQ(k.places, a.Places);
    EXPECT_EQ(k.ends, a.Ends);
  }
}

TEST_F(HistoryWindowsTest, ReadsTheDatabaseHasStillToDoResumeThePassWhereItStopped) {
  // The first read (the value for the time) and one in the middle of each
  // pass wait for the database.
  element->PendingReads = {1, 60, 205};
  Ask(qk_expr::hrValueAt, 1100.5);
  queues.ProcessGetDBData(kProcessNewRequests, 0);
  ASSERT_EQ(1u, queues.QueuedHistoryRequests());
  EXPECT_TRUE(rec.Calls.empty()) << "nothing is sent before the first value";
  const DWORD number = element->Reads.back().second;
  EXPECT_NE(0u, number) << "the database gives the request's number back";
  // A notification for another number, or a turn for new requests, leaves it waiting.
  queues.dbServerNotify(kHistoryValuesNotify, 0, number + 1, qk_def::CUTC{}, qk_def::CUTC{}, element);
  queues.ProcessGetDBData(kProcessNewRequests, 0);
  EXPECT_EQ(1u, element->Reads.size());
  AnswerUntilFinished();

  const THistoryAnswer a = ReadAnswer(rec);
  auto expected = Dates(8, 1100, 201);
  for (auto& [k, v] : Dates(7, 1099, 8, -1)) expected[k] = v;
  EXPECT_EQ(expected, a.Places);
  // Each interrupted pass says more follows; the up part of the window
  // too; the last pass ends the window.
  EXPECT_EQ((std::vector<DWORD>{stHistoryMoreLater, stHistoryMoreLater, stHistoryMoreLater, 0}), a.Ends);
  EXPECT_EQ((std::vector<DWORD>{kHistoryUp, kHistoryUp, kHistoryDown, kHistoryDown}), a.Directions);
  for (const auto& [request, hint] : element->Reads) EXPECT_EQ(number, hint);
}

TEST_F(HistoryWindowsTest, AWaitedReadThatFindsNothingEndsTheWindowOrTurnsItDown) {
  struct Case {
    const char* name;
    DWORD flags;
    double time;
    DWORD pendingRead;  // the read whose answer is "no data"
    std::vector<DWORD> ends;
    std::size_t places;
  } cases[] = {
      // In the up part of a window around a time: the part before follows.
      {"up part", qk_expr::hrValueAt, 1100, 3, {stHistoryMoreLater, 0}, 2 + 8},
      // In the part before the time, or in a plain window: no data.
      {"down part", qk_expr::hrValueAt, 1295, 10, {stHistoryMoreLater, stHistoryMoreLater, stHistoryNoData}, 6 + 2},
      {"plain", kHistoryNext, 1000, 4, {stHistoryMoreLater, stHistoryNoData}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    rec.Calls.clear();
    element->Reads.clear();
    element->PendingReads = {k.pendingRead};
    Ask(k.flags, k.time);
    queues.ProcessGetDBData(kProcessNewRequests, 0);
    ASSERT_EQ(1u, queues.QueuedHistoryRequests());
    const DWORD hint = element->Reads.back().second;
    queues.dbServerNotify(kHistoryValuesNotify, qk_err::ecDBNoData, hint, qk_def::CUTC{}, qk_def::CUTC{}, element);
    queues.ProcessGetDBData(kHistoryValuesNotify, hint);
    EXPECT_EQ(0u, queues.QueuedHistoryRequests());
    const THistoryAnswer a = ReadAnswer(rec);
    EXPECT_EQ(k.ends, a.Ends);
    EXPECT_EQ(k.places, a.Places.size());
  }
}

TEST_F(HistoryWindowsTest, ATimeRangeWaitsForTheDatabaseUnderTheRequestsNumber) {
  element->PendingReads = {1};
  Ask(kHistoryTimeRange, 0);
  queues.ProcessGetDBData(kProcessNewRequests, 0);
  ASSERT_EQ(1u, queues.QueuedHistoryRequests());
  const DWORD hint = element->Reads.back().second;
  EXPECT_NE(0u, hint);
  // A values notification is not the range's turn.
  queues.dbServerNotify(kHistoryRangeNotify, 0, hint, qk_def::CUTC{}, qk_def::CUTC{}, element);
  queues.ProcessGetDBData(kHistoryValuesNotify, hint);
  ASSERT_EQ(1u, queues.QueuedHistoryRequests());
  queues.ProcessGetDBData(kHistoryRangeNotify, hint);
  EXPECT_EQ(0u, queues.QueuedHistoryRequests());
  ASSERT_EQ(1u, rec.Named("cbdbTimeRangeGot").size());
  EXPECT_EQ((std::vector<DWORD>{77, 0, kHistoryTimeRange}),
            std::vector<DWORD>(rec.Named("cbdbTimeRangeGot")[0]->Words.begin(),
                               rec.Named("cbdbTimeRangeGot")[0]->Words.begin() + 3));
}

// --- Alarm events --------------------------------------------------------------------

// Records the alarm events delivered: the kind, the element and the events.
class CAlarmEventsReceiver : public qk_expr::CDataElementNotifyReceiver {
 public:
  struct TDelivery {
    DWORD Kind;
    qk_expr::CDataElement* Element;
    std::vector<qk_expr::TAlarmEventRecord> Events;
  };
  std::vector<TDelivery> Deliveries;
  // A receiver of kind 4 gets kind 6 too, as kind 4: the kind raised is
  // the one its conversion is asked for.
  qk_expr::TDENotifyKind Raised = 0;
  bool ConvertNotifyData(qk_expr::TDENotifyKind kind, qk_expr::TDENotifyKind, qk_expr::CDataElement*, void*, void*,
                         DWORD) override {
    Raised = kind;
    return false;
  }
  void DENotify(qk_expr::TDENotifyKind, qk_expr::CDataElement* element, void* data) override {
    const auto* n = static_cast<const qk_expr::TAlarmEventNotify*>(data);
    Deliveries.push_back({Raised, element, std::vector<qk_expr::TAlarmEventRecord>(n->Events, n->Events + n->Count)});
  }
};

TEST(WorkQueuesAlarms, AlarmEventsArriveInBatchesOfFiveForOneElement) {
  qk_test::CDataCompiler compiler;
  qk_expr::CDataElementSection* data = compiler.Section("alarms");
  auto* a = compiler.Element<qk_data::CVariable>(data, "a", qk_def::vtLongReal);
  auto* b = compiler.Element<qk_data::CVariable>(data, "b", qk_def::vtLongReal);
  CAlarmEventsReceiver receiver;
  qk_expr::TReceiverHandle events =
      compiler.RegisterDENReceiver(qk_expr::denkAlarmEvents, &receiver, false, nullptr, nullptr, nullptr, ~0u, 0, 0);

  // The items a client receives: event, time (its date), element index.
  struct TItem {
    qk_expr::TAlarmEvent Event;
    double Date;
    DWORD Element;
  } items[] = {
      {qk_expr::aeSetOff, 1, 0}, {qk_expr::aeSetOff, 2, 0}, {qk_expr::aeFinish, 3, 0},
      {qk_expr::aeSetOff, 4, 0}, {qk_expr::aeSetOff, 5, 0}, {qk_expr::aeSetOff, 6, 0},  // six for a
      {qk_expr::aeSetOff, 7, 1},                                                         // b: a new batch
      {qk_expr::aeSetOff, 8, 9},                                                         // no such element
      {qk_expr::aeConfirm, 9, 1},     // after the batch of b, alone
      {qk_expr::aeConfirmAll, 10, 0},  // alone, without a time
      {qk_expr::aeFinish, 11, 0},
  };
  qk_clnt::CAlarmEventStream stream;
  DWORD n = 0;
  for (const TItem& i : items) {
    qk_clnt::TAlarmEventRecord r;
    qk_expr::PackAlarmEventNotify(i.Event, qk_expr::aeHighAlarm, &r.events);
    r.stamp = qk_def::CUTC{i.Date, 0};
    r.element = i.Element;
    r.record[1] = qk_expr::aeHighAlarm;
    stream.SetItem(n++, r);
  }
  stream.PrepareSelfForSend(n);
  auto* note = new CAlarmNotification();
  note->Compiler = &compiler;
  note->Section = data;
  note->Kind = kAlarmEventsNotification;
  note->Data.assign(stream.Bytes(), stream.Bytes() + stream.Length());
  CWorkQueues queues;
  queues.RegisterAlarmNotification(note);  // on the GUI thread: delivered at once

  struct TExpected {
    DWORD Kind;
    qk_expr::CDataElement* Element;
    std::vector<double> Dates;
  } expected[] = {
      {qk_expr::denkAlarmEvents, a, {1, 2, 3, 4, 5}}, {qk_expr::denkAlarmEvents, a, {6}},
      {qk_expr::denkAlarmEvents, b, {7}},             {qk_expr::denkAlarmServer, b, {9}},
      {qk_expr::denkAlarmServer, a, {0}},             {qk_expr::denkAlarmEvents, a, {11}},
  };
  ASSERT_EQ(std::size(expected), receiver.Deliveries.size());
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const auto& d = receiver.Deliveries[i];
    EXPECT_EQ(expected[i].Kind, d.Kind);
    EXPECT_EQ(expected[i].Element, d.Element);
    std::vector<double> dates;
    for (const auto& e : d.Events) {
      dates.push_back(e.EventTime.JulianDate);
      EXPECT_STREQ(kNoAlarmUser, e.UserName);
      EXPECT_EQ(qk_expr::aeHighAlarm, e.Limit);
    }
    EXPECT_EQ(expected[i].Dates, dates);
  }
  compiler.ForgetDENReceiver(events);
}

// --- History answers of remote sections ----------------------------------------------------

TEST(WorkQueuesClientHistory, AFinishedBufferTellsItsElementWhatCameAndWhereTheDataEnd) {
  const qk_def::CUTC first{1001, 0}, last{1009, 0};
  struct Case {
    const char* name;
    DWORD status, result, count;
    qk_expr::TDENotifyKind kind;
    DWORD code, endBits;
    bool range;  // the record carries first and last
  } cases[] = {
      {"found", 0, 0, 9, kHistoryValuesNotify, 0, 0, true},
      {"range end", 0, stHistoryRangeEnd, 9, kHistoryValuesNotify, 0, 0, true},
      {"nothing asked", 0, stHistoryNothingAsked, 9, kHistoryValuesNotify, 0, 0, true},
      {"no data going up", kHistoryUp, stHistoryNoData, 9, kHistoryValuesNotify, 0, kBufferDataEndAfter, true},
      {"no data going down", kHistoryDown, stHistoryNoData, 9, kHistoryValuesNotify, 0, kBufferDataEndBefore, true},
      {"failed", 0, qk_err::ecDBError_ConnectionLost, 9, kHistoryValuesNotify, qk_err::ecDBError_ConnectionLost, 0, true},
      {"empty", 0, 0, 0, kHistoryValuesNotify, qk_err::ecDBNoData, 0, false},
      {"empty at its data end", kHistoryUp, stHistoryNoData, 0, kHistoryValuesNotify, qk_err::ecDBNoData, 0, false},
      {"empty, the connection lost", 0, kHistoryConnectionLost, 0, kHistoryValuesNotify, kHistoryConnectionLost,
       0, false},
      {"time range", kHistoryTimeRange, 0, 0, kHistoryRangeNotify, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    THistoryBufferAnswer b;
    b.Status = k.status | kBufferOutstanding;
    b.Result = k.result;
    b.Count = k.count;
    b.First = first;
    b.Last = last;
    b.RequestValue = 42;
    qk_expr::THistoryNotify record;
    EXPECT_EQ(k.kind, FinishHistoryBuffer(b, record));
    EXPECT_EQ(k.code, record.Result);
    EXPECT_EQ(42u, record.Hint);
    EXPECT_EQ(k.status | k.endBits, b.Status) << "no longer outstanding";
    EXPECT_EQ(k.range ? first.JulianDate : 0.0, record.From.JulianDate);
    EXPECT_EQ(k.range ? last.JulianDate : 0.0, record.To.JulianDate);
  }
}

// Records the history notifications it receives.
class CHistoryReceiver : public qk_expr::CDataElementNotifyReceiver {
 public:
  std::vector<std::string> Seen;
  void StartDENotifying(qk_expr::TDENotifyKind kind, bool, void*) override { Seen.push_back("start " + std::to_string(kind)); }
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void* data) override {
    const auto* n = static_cast<const qk_expr::THistoryNotify*>(data);
    Seen.push_back("notify " + std::to_string(kind) + " " + std::to_string(n->Hint));
  }
  void DENotified(qk_expr::TDENotifyKind kind) override { Seen.push_back("end " + std::to_string(kind)); }
};

TEST(WorkQueuesClientHistory, TheAnswerReachesTheElementsReceiversThroughItsEngine) {
  qk_test::CDataCompiler compiler;
  qk_expr::CDataElementSection* data = compiler.Section("remote");
  auto* e = compiler.Element<qk_data::CVariable>(data, "r", qk_def::vtLongReal);
  e->Kind |= qk_expr::dkArchived;
  CHistoryReceiver receiver;
  qk_expr::TReceiverHandle h =
      compiler.RegisterDENReceiver(kHistoryValuesNotify, &receiver, false, nullptr, nullptr, nullptr, ~0u, 0, 0);
  THistoryBufferAnswer b;
  b.Count = 3;
  b.RequestValue = 7;
  qk_expr::THistoryNotify record;
  CWorkQueues queues;
  queues.dbClientNotify(e, FinishHistoryBuffer(b, record), record);
  EXPECT_EQ((std::vector<std::string>{"start 2", "notify 2 7", "end 2"}), receiver.Seen);
  compiler.ForgetDENReceiver(h);
}

}  // namespace
