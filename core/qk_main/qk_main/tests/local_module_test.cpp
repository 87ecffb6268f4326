// A local module served to a remote module of this process through an
// in-process stub: instrument queries, procedure matching with its
// candidate text, calls with and without parameters, and what a peer may
// not name (unknown handles, unmatched procedures, guarded system
// procedures, malformed chunks and counts); and a network caller whose
// queued call is answered by another thread while its connection's thread
// hands over a call the module refuses.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "adp_recorder.h"
#include "qk_comp/settings.h"
#include "qk_err/codes.h"
#include "qk_main/client_stubs.h"
#include "qk_main/elements.h"
#include "qk_main/remote_calls.h"
#include "qk_main/serializers.h"
#include "qk_net/adpstream.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "served_module.h"
#include "rtbase/timing.h"
#include "testkit/time_scale.h"
#include "w32/sync.h"

namespace {

using adprec::Bytes;
using adprec::CRecorder;
using adprec::CRecordingCallback;
using adprec::Get32;
using adprec::Put32;
using qk::DWORD;
using qk::INT;
using namespace qk_main;

// An instrument whose procedures are a table (shared with the remote-module
// tests).
using CTableInstrument = rmtest::CServedTable;

// Calls go to a queue the test performs.
class CQueueingModule : public CLocalModule {
 public:
  std::vector<CRPCServerStackElem*> Queue;
  bool Queueing = true;

 protected:
  bool QueueCall(CRPCServerStackElem* call) override {
    if (!Queueing) return false;
    Queue.push_back(call);
    return true;
  }
};

class LocalModuleTest : public ::testing::Test {
 protected:
  CQueueingModule module;
  qk_test::CTestCompiler* compiler = new qk_test::CTestCompiler;
  std::vector<qk_vinst::CInstrument*> instruments;
  CRecorder rec;
  CRecordingCallback callback{&rec};
  CClientCodeStub stub;
  INT pump = 0, valve = 0, system = 0;

  void SetUp() override {
    module.Init(nullptr, nullptr, nullptr, compiler);
    auto* p = Make("pump");
    p->Procedures = {{"Set#l", {0x101, "Set#IIIII#I"}}, {"Set", {0x104, "Set#"}}, {"Get#x#l", {0x201, "Get#x#lR"}}};
    pump = Handle("pump");
    Make("valve");
    valve = Handle("valve");
    auto* s = Make("system");
    s->Procedures = {{"ExecuteProgram#l", {0x301, "ExecuteProgram#lS"}}, {"Beep", {0x302, "Beep#"}}};
    system = Handle("system");
    stub.Init(qk_clnt::afModule, &module, nullptr, &callback);
    ASSERT_EQ(0u, module.Open(0, &stub));
  }
  void TearDown() override {
    module.CloseAllClients(0);
    for (auto* c : module.Queue) FreeRPCServerStackElem(c);
    for (auto* i : instruments) qk_vinst::DestroyInstrument(i);
    module.Done();
  }
  CTableInstrument* Make(const char* name) {
    auto* i = new CTableInstrument;
    rtbase::StrAssign(sizeof i->Name.Text - 1, i->Name.Text, DWORD(std::strlen(name)), name);
    compiler->Administrator.AddSystemInstrument(i);
    instruments.push_back(i);
    return i;
  }
  INT Handle(const char* name) { return compiler->Administrator.FindEntry(DWORD(std::strlen(name)), name)->Handle; }

  // The remote module's side: its name serializer over the stub.
  DWORD QueryInstruments(const std::vector<std::string>& names, DWORD count) {
    CRPCNameSerializer s;
    DWORD r = s.StartStoring(ssClient, false, &stub, count);
    for (const auto& n : names) r = r != 0 ? r : s.AddInstrumentName(n.c_str(), DWORD(n.size()));
    return r != 0 ? r : s.Stop(0);
  }
  DWORD MatchMethods(const std::vector<std::pair<INT, std::string>>& names) {
    CRPCNameSerializer s;
    DWORD r = s.StartStoring(ssClient, true, &stub, DWORD(names.size()));
    for (const auto& n : names) r = r != 0 ? r : s.AddMethodName(DWORD(n.first), n.second.c_str(), DWORD(n.second.size()));
    return r != 0 ? r : s.Stop(0);
  }
};

TEST_F(LocalModuleTest, InstrumentQueriesAnswerAHandlePerName) {
  ASSERT_EQ(0u, QueryInstruments({"pump", "valve", "nosuch"}, 3));
  EXPECT_EQ((std::vector<std::string>{"cbOpened", "cbiStartQueryInstrumentsResponse", "cbiQueryInstrumentsResponse",
                                      "cbiQueryInstrumentsResponseDone"}),
            rec.Names());
  Bytes items;
  Put32(items, DWORD(pump));
  Put32(items, DWORD(valve));
  Put32(items, kNoItem);
  Put32(items, qk_err::ecQueryMatchBadInstrumentName);
  EXPECT_EQ(adprec::Chunk(qk_clnt::skNameChunk, items), rec.Named("cbiQueryInstrumentsResponse")[0]->Streams[0]);

  // Count 0 answers an empty list at once; more than the module has ends
  // the answer with 0xE1201504.
  rec.Calls.clear();
  ASSERT_EQ(0u, stub.cliStartQueryAndMatchInstruments(0));
  EXPECT_EQ((std::vector<std::string>{"cbiStartQueryInstrumentsResponse", "cbiQueryInstrumentsResponseDone"}),
            rec.Names());
  EXPECT_EQ(0u, rec.Calls[1].Words.at(0));
  rec.Calls.clear();
  ASSERT_EQ(0u, stub.cliStartQueryAndMatchInstruments(module.InstrumentCount() + 1));
  EXPECT_EQ(qk_err::ecQueryMatchBadNumberOfInstruments, rec.Named("cbiQueryInstrumentsResponseDone").at(0)->Words[0]);
}

TEST_F(LocalModuleTest, ProceduresMatchWithThreeSeparatorsAndTheirIds) {
  ASSERT_EQ(0u, MatchMethods({{pump, "Set"}, {pump, "Get#x"}, {pump, "Nope"}, {9999, "Set"},
                              {system, "ExecuteProgram"}, {system, "Beep"}}));
  const auto chunks = rec.Named("cbiQueryMethodsResponse");
  ASSERT_EQ(1u, chunks.size());
  Bytes items;
  // "Set": found as "Set#l" and as given; the signatures stay whole.
  Put32(items, 2);
  adprec::PutCounted(items, "Set#IIIII#I:::Set#");
  Put32(items, 0x101);
  Put32(items, 0x104);
  // "Get#x": the requested name up to and including its first "#" is
  // left out of the signature.
  Put32(items, 1);
  adprec::PutCounted(items, "x#lR:::");
  Put32(items, 0x201);
  // Not found, an unknown handle, a guarded system procedure.
  Put32(items, kNoItem);
  Put32(items, kNoItem);
  Put32(items, kNoItem);
  // A harmless procedure of the system instrument is served.
  Put32(items, 1);
  adprec::PutCounted(items, ":::Beep#");
  Put32(items, 0x302);
  EXPECT_EQ(adprec::Chunk(qk_clnt::skNameChunk, items), chunks[0]->Streams[0]);
  EXPECT_EQ(0u, rec.Named("cbiQueryMethodsResponseDone").at(0)->Words[0]);

  // Without more names the answer ends at once.
  rec.Calls.clear();
  ASSERT_EQ(0u, stub.cliStartQueryAndMatchMethods(0));
  EXPECT_EQ((std::vector<std::string>{"cbiStartQueryMethodsResponse", "cbiQueryMethodsResponseDone"}), rec.Names());
}

TEST_F(LocalModuleTest, MalformedQueryChunksEndWithTheirCodes) {
  ASSERT_EQ(0u, stub.cliStartQueryAndMatchMethods(1));
  ASSERT_EQ(0u, stub.cliStartQueryAndMatchInstruments(1));
  auto methods = [&](Bytes items) {
    Bytes c = adprec::Chunk(qk_clnt::skNameChunk, items);
    qk_clnt::CChunkedStream s(c.data(), DWORD(c.size()));
    return module.QueryAndMatchMethods(&stub, &s);
  };
  auto names = [&](Bytes items) {
    Bytes c = adprec::Chunk(qk_clnt::skNameChunk, items);
    qk_clnt::CChunkedStream s(c.data(), DWORD(c.size()));
    return module.QueryAndMatchInstruments(&stub, &s);
  };
  Bytes handleCut = {1, 5, 0};
  Bytes badTag = {7};
  Bytes stringPastChunk = {0, 40, 'a'};
  Bytes longName = {0, 0xFF};
  longName.insert(longName.end(), 255, 'x');  // within the chunk, within 255: served
  Bytes nameOf64 = {64};
  nameOf64.insert(nameOf64.end(), 64, 'n');
  EXPECT_EQ(qk_err::ecQueryMethodsBadStream, methods(handleCut));
  EXPECT_EQ(qk_err::ecQueryMethodsBadStream, methods(badTag));
  EXPECT_EQ(qk_err::ecQueryMethodsBadStream, methods(stringPastChunk));
  EXPECT_EQ(0u, methods(longName));
  EXPECT_EQ(qk_err::ecQueryMatchBadInstrumentName, names(nameOf64));
  EXPECT_EQ(qk_err::ecQueryMatchBadInstrumentName, names(Bytes{3, 'a'}));
  // A chunk shorter than its header, and none at all, give nothing.
  Bytes shortChunk = {0, 4, 0, 0, 8, 0, 0, 0};
  qk_clnt::CChunkedStream s(shortChunk.data(), DWORD(shortChunk.size()));
  EXPECT_EQ(0u, module.QueryAndMatchMethods(&stub, &s));
  EXPECT_EQ(0u, module.QueryAndMatchMethods(&stub, nullptr));
  // A stub the module never admitted reaches nothing.
  CClientCodeStub stranger;
  stranger.Init(qk_clnt::afModule, &module, nullptr, &callback);
  EXPECT_EQ(qk_err::ecUnknownClient, stranger.cliStartQueryAndMatchInstruments(1));
}

qk_def::TValue Int(std::int32_t x) {
  qk_def::TValue v{};
  qk_def::SetValueInt32(&v, x);
  return v;
}

TEST_F(LocalModuleTest, ACallWithFiveParametersReturnsTheWrittenReferenceAndTheResult) {
  ASSERT_EQ(0u, MatchMethods({{pump, "Set"}}));
  rec.Calls.clear();
  CRPCClientValueSerializer call;
  ASSERT_EQ(0u, call.StartCall(&stub, 77, DWORD(pump), 0x101, 5, true));
  qk_def::TValue params[5] = {Int(1), Int(2), Int(3), Int(4), Int(5)};
  for (auto& p : params) ASSERT_EQ(0u, call.AddValue(p));
  ASSERT_EQ(0u, call.Stop(0));

  ASSERT_EQ(1u, module.Queue.size());
  CRPCServerStackElem* c = module.Queue[0];
  EXPECT_EQ(DWORD{rcsQueued}, c->State);
  EXPECT_EQ(8u, c->Capacity);  // five parameters take eight slots
  EXPECT_EQ(5u, c->Count());
  EXPECT_EQ(4, c->Parameters[3].Int32);
  EXPECT_EQ(nullptr, stub.PendingCall);
  // The manager performs it: the third parameter is by reference.
  qk_def::SetValueInt32(&c->Parameters[2], 33);
  qk_def::SetValueInt32(&c->Result, 99);
  module.PerformCall(c, 0);
  EXPECT_EQ((std::vector<std::string>{"cbiStartCall", "cbiStoreCallParameters", "cbiFinishCall"}), rec.Names());
  const Bytes& values = rec.Named("cbiStoreCallParameters")[0]->Streams.at(0);
  ASSERT_EQ(12u + 6 * 12, values.size());
  EXPECT_EQ(33u, Get32(values, 12 + 2 * 12 + 4));
  EXPECT_EQ(99u, Get32(values, 12 + 5 * 12 + 4));
  EXPECT_EQ(0u, rec.Named("cbiFinishCall")[0]->Words.at(1));

  // Four parameters use the built-in slots.
  CRPCServerStackElem four;
  four.Init(kCallOfModule, &module, nullptr, &stub, 1, pump, 0x101, 4);
  EXPECT_EQ(0u, four.Capacity);
  EXPECT_EQ(four.BuiltIn, four.Parameters);
  four.Done();
}

TEST_F(LocalModuleTest, ACallWithoutParametersAndResultIsAnsweredByCallAlone) {
  ASSERT_EQ(0u, MatchMethods({{pump, "Set"}}));
  rec.Calls.clear();
  ASSERT_EQ(0u, stub.cliCall(78, DWORD(pump), 0x104, 0));
  ASSERT_EQ(1u, module.Queue.size());
  module.PerformCall(module.Queue[0], 0);
  EXPECT_EQ((std::vector<std::string>{"cbiCall"}), rec.Names());
  EXPECT_EQ((std::vector<DWORD>{78, 0}), rec.Calls[0].Words);
  // A failed call with parameters ends with its code.
  rec.Calls.clear();
  CRPCServerStackElem failed;
  failed.Init(kCallOfModule, &module, nullptr, &stub, 79, pump, 0x104, 2);
  module.PerformCall(&failed, qk_err::ecGenericInvokeFailure);
  EXPECT_EQ((std::vector<std::string>{"cbiFinishCall"}), rec.Names());
  EXPECT_EQ(qk_err::ecGenericInvokeFailure, rec.Calls[0].Words.at(1));
  failed.Done();
  // Without the manager's queue the call is answered as discarded.
  rec.Calls.clear();
  module.Queueing = false;
  ASSERT_EQ(0u, stub.cliCall(80, DWORD(pump), 0x104, 0));
  EXPECT_EQ(qk_err::ecCallDiscardedByServer, rec.Named("cbiCall").at(0)->Words.at(1));
}

// The call clock: a question and each deadline are answered with this
// computer's clock; a call runs only while its deadline leaves room for
// its answer, and takes only the deadline sent for its own request id.
TEST_F(LocalModuleTest, ACallStartsOnlyWhileTheDeadlineItsCallerSentLeavesRoomForTheAnswer) {
  ASSERT_EQ(0u, MatchMethods({{pump, "Set"}}));
  const auto hint = [&](std::vector<DWORD> words) {
    Bytes b;
    for (DWORD w : words) Put32(b, w);
    return stub.clDataHint(kCallClockHintKind, b.data(), DWORD(b.size()));
  };
  const auto clockAnswers = [&] {
    std::vector<DWORD> at;
    for (const auto* c : rec.Named("cbDataHint")) {
      EXPECT_EQ(kCallClockHintKind, c->Words.at(0));
      EXPECT_EQ(ccServerClock, Get32(c->Streams.at(0), 0));
      at.push_back(Get32(c->Streams.at(0), 4));
    }
    return at;
  };
  rec.Calls.clear();
  const DWORD before = rtbase::TickCount();
  EXPECT_EQ(0u, hint({ccQuestion}));
  const std::vector<DWORD> clock = clockAnswers();
  ASSERT_EQ(1u, clock.size());
  EXPECT_LE(clock[0] - before, rtbase::TickCount() - before);
  // A form it does not know, or a short hint, is left unanswered.
  EXPECT_EQ(0u, hint({7}));
  EXPECT_EQ(0u, stub.clDataHint(kCallClockHintKind, nullptr, 0));
  EXPECT_EQ(1u, clockAnswers().size());

  struct {
    const char* what;
    DWORD deadlineFor;  // the request id the deadline names (0: none sent)
    int leftMs;         // the time the deadline leaves from now
    bool givenUp;
  } cases[] = {
      {"a whole wait left", 81, int(kCallTimeoutMs), false},
      {"less than the answer's margin left", 82, int(kCallRunMarginMs) / 2, true},
      {"a deadline past", 83, -int(kCallTimeoutMs), true},
      {"the deadline of another call", 99, -int(kCallTimeoutMs), false},
      {"no deadline", 0, 0, false},
  };
  DWORD request = 80;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++request;
    const size_t answers = clockAnswers().size();
    if (c.deadlineFor != 0) {
      EXPECT_EQ(0u, hint({ccDeadline, c.deadlineFor, DWORD(rtbase::TickCount() + c.leftMs)}));
      EXPECT_EQ(answers + 1, clockAnswers().size());
    }
    ASSERT_EQ(0u, stub.cliCall(request, DWORD(pump), 0x104, 0));
    ASSERT_EQ(1u, module.Queue.size());
    EXPECT_EQ(c.givenUp, module.CallMayBeGivenUp(*module.Queue[0]));
    FreeRPCServerStackElem(module.Queue[0]);
    module.Queue.clear();
  }
}

TEST_F(LocalModuleTest, CallsNameOnlyWhatTheModuleMatched) {
  ASSERT_EQ(0u, MatchMethods({{pump, "Set"}}));
  struct {
    const char* what;
    DWORD handle;
    DWORD method;
    DWORD count;
    DWORD want;
  } cases[] = {
      {"an unknown handle", 9999, 0x101, 0, qk_err::ecUnknownCalledInstrument},
      {"a handle of nothing", DWORD(-5), 0x101, 0, qk_err::ecUnknownCalledInstrument},
      {"a procedure never matched", DWORD(pump), 0x201, 0, qk_err::ecGenericInvokeFailure},
      {"a matched id on another instrument", DWORD(valve), 0x101, 0, qk_err::ecGenericInvokeFailure},
      {"a huge count", DWORD(pump), 0x101, 0x7FFFFFFF, qk_err::ecBadNumberOfParametersReceived},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, stub.cliStartCall(1, c.handle, c.method, c.count));
    EXPECT_EQ(nullptr, stub.PendingCall);
  }
  // A second start while one is pending is refused; the first is kept.
  ASSERT_EQ(0u, stub.cliStartCall(5, DWORD(pump), 0x101, 2));
  CRPCServerStackElem* first = stub.PendingCall;
  EXPECT_EQ(qk_err::ecCallDiscardedByServer, stub.cliStartCall(6, DWORD(pump), 0x101, 1));
  EXPECT_EQ(first, stub.PendingCall);

  // Parameter chunks: only value numbers below the count, only of the
  // pending call, only value array streams.
  auto store = [&](DWORD callId, DWORD kind, DWORD firstIndex, DWORD items) {
    Bytes b;
    Put32(b, kind);
    Put32(b, 12 + 12 * items);
    Put32(b, firstIndex);
    for (DWORD i = 0; i < items; ++i) {
      Put32(b, qk_def::vtInt32);
      Put32(b, i);
      Put32(b, 0);
    }
    qk_clnt::CValueArrayStream s(b.data(), DWORD(b.size()));
    return stub.cliStoreCallParameters(callId, &s, nullptr);
  };
  EXPECT_EQ(qk_err::ecBadNumberOfParametersReceived, store(5, qk_clnt::skValueArray, 1, 2));
  EXPECT_EQ(qk_err::ecBadNumberOfParametersReceived, store(5, qk_clnt::skValueArray, 0xFFFFFFFF, 1));
  EXPECT_EQ(qk_err::ecGenericCompileError, store(6, qk_clnt::skValueArray, 0, 1));
  EXPECT_EQ(qk_err::ecGenericCompileError, store(5, qk_clnt::skNameChunk, 0, 1));
  EXPECT_EQ(0u, store(5, qk_clnt::skValueArray, 0, 2));
  // Text that points outside the BLOB is refused.
  Bytes t;
  Put32(t, qk_clnt::skValueArray);
  Put32(t, 24);
  Put32(t, 0);
  Put32(t, qk_clnt::wvAnsiText);
  Put32(t, 8);
  Put32(t, 1000);
  qk_clnt::CValueArrayStream text(t.data(), DWORD(t.size()));
  EXPECT_EQ(qk_clnt::stBadWireValue, stub.cliStoreCallParameters(5, &text, nullptr));
  EXPECT_EQ(qk_err::ecGenericCompileError, stub.cliStoreCallParameters(5, nullptr, nullptr));
}

TEST_F(LocalModuleTest, InProcessCloseWithACodeDoesNotCloseAndConnectAnswersOnce) {
  EXPECT_EQ(0x1234u, stub.clClose(0, false, 0x1234));
  EXPECT_TRUE(module.LookupClient(&stub));
  EXPECT_EQ(0u, stub.clConnect(0));
  EXPECT_EQ(qk_clnt::kConnectedState, rec.Named("cbConnected").at(0)->Words.at(1));
  EXPECT_EQ(qk_clnt::stAlreadyConnected, module.Connect(&stub, 0));
  EXPECT_EQ(0u, stub.clClose(0, false, 0));
  EXPECT_FALSE(module.LookupClient(&stub));
  EXPECT_EQ(qk_err::ecUnknownClient, module.Connect(&stub, 0));
}

// A network caller's answers, sent as its connection sends them: under the
// connection's lock. The answer of HeldCall says it is under way and waits
// for Go before it asks for the lock; a sender that cannot get the lock
// gives up when told to (the threads stood still) and is counted.
class CConnectionAnswers : public qk_clnt::CADPCallbackInterface {
 public:
  w32::CRITICAL_SECTION* ConnectionLock = nullptr;
  DWORD HeldCall = 0;
  std::atomic<bool> Answering{false}, Go{false}, GiveUp{false};
  std::atomic<int> Stuck{0};
  std::mutex Lock;
  std::map<DWORD, DWORD> Answers;  // call id -> code

  void SetOwningHandler(qk_clnt::CADPHandler*) override {}
  void Done() override {}
  DWORD cbiCall(DWORD callId, DWORD result) override {
    if (callId == HeldCall) {
      Answering = true;
      testkit::WaitUntil([this] { return Go.load(); }, 5000);
    }
    while (!w32::TryEnterCriticalSection(ConnectionLock)) {
      if (GiveUp) {
        ++Stuck;
        return 0;
      }
      std::this_thread::yield();
    }
    {
      std::lock_guard<std::mutex> g(Lock);
      Answers[callId] = result;
    }
    w32::LeaveCriticalSection(ConnectionLock);
    return 0;
  }
};

// A network caller of a project on this computer.
class CLocalNetworkCaller : public CNetworkClientCodeStub {
 public:
  bool GetPeer(TClientPeer& peer) override {
    peer = TClientPeer{};
    peer.kind = kConnectionProject;
    peer.local = true;
    return true;
  }
};

// A copy that stood still and goes on answers the calls queued for it
// (refused, from the window thread) while its caller's connection thread,
// holding its connection's lock, hands over a newer call the module
// refuses at once. The connection's thread takes its lock, when it can,
// while the queued call's answer is under way: both answers reach the
// caller and neither thread waits for the other.
TEST_F(LocalModuleTest, AQueuedAnswerAndARefusedNewCallOfOneConnectionBothArrive) {
  ASSERT_EQ(0u, MatchMethods({{pump, "Set"}}));
  compiler->SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyAllow;
  qk_adp::CADPStream stream;
  CConnectionAnswers answers;
  answers.ConnectionLock = stream.lock;
  answers.HeldCall = 90;
  auto* caller = new CLocalNetworkCaller;
  caller->Init(&module, nullptr, &answers);
  ASSERT_EQ(0u, module.Open(0, caller));
  stream.FriendRegister(caller);
  ASSERT_NE(nullptr, caller->SendLock());
  ASSERT_EQ(0u, caller->cliCall(90, DWORD(pump), 0x104, 0));
  ASSERT_EQ(1u, module.Queue.size());
  CRPCServerStackElem* queued = module.Queue[0];
  module.Queue.clear();
  module.Queueing = false;  // the copy takes no new call

  std::atomic<bool> flushed{false}, handedOver{false};
  std::atomic<DWORD> handOverResult{~DWORD{0}};
  std::thread window([&] {
    module.PerformCall(queued, qk_err::ecCallDiscardedByServer);
    FreeRPCServerStackElem(queued);
    flushed = true;
  });
  std::thread connection([&] {
    testkit::WaitUntil([&] { return answers.Answering.load(); }, 5000);
    // The answer under way may hold the connection's lock already: then
    // the connection's thread waits for it, and the answer is let go on
    // only once the thread has taken it or knows it must wait.
    const bool took = w32::TryEnterCriticalSection(stream.lock) != 0;
    answers.Go = true;
    if (!took) w32::EnterCriticalSection(stream.lock);
    handOverResult = caller->cliCall(91, DWORD(pump), 0x104, 0);
    w32::LeaveCriticalSection(stream.lock);
    handedOver = true;
  });
  const bool both = testkit::WaitFor("the queued answer and the handed-over call",
                                     [&] { return flushed.load() && handedOver.load(); }, 5000);
  answers.GiveUp = true;  // lets threads that stood still go on
  window.join();
  connection.join();
  EXPECT_TRUE(both) << "the window thread and the connection's thread waited for each other";
  EXPECT_EQ(0, answers.Stuck.load());
  EXPECT_EQ(0u, handOverResult.load());
  EXPECT_EQ((std::map<DWORD, DWORD>{{90, qk_err::ecCallDiscardedByServer}, {91, qk_err::ecCallDiscardedByServer}}),
            answers.Answers);
  stream.FriendForget(caller);
  module.Close(caller, true, 0, false, false);
}

}  // namespace
