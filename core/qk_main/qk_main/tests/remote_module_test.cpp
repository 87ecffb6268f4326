// The remote module against a local module of this process: opening
// through the project manager, instrument and procedure matching, calls
// with and without parameters and results, their request ids, time-outs,
// late, stale and malformed answers, and a lost connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "adp_recorder.h"
#include "served_module.h"
#include "project_fixture.h"
#include "qk_attr/attributes.h"
#include "qk_data/channel.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/server_lists.h"
#include "qk_expr/tree.h"
#include "qk_main/client_stubs.h"
#include "qk_main/remote_calls.h"
#include "qk_main/remote_module.h"
#include "qk_main/serializers.h"
#include "qk_vinst/methods.h"
#include "w32/sync.h"
#include "rtbase/storage.h"
#include "rtbase/timing.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;
using qk::INT;
using namespace qk_main;

using pmtest::kPending;

using namespace rmtest;

class RemoteModuleTest : public pmtest::ManagerFixture {
 protected:
  qk_test::CTestCompiler* serverCompiler = new qk_test::CTestCompiler;
  qk_test::CTestCompiler clientCompiler;
  std::vector<qk_vinst::CInstrument*> instruments;
  TServedCalls served;
  CServingModule* server = nullptr;
  CRemoteModule* remote = nullptr;
  qk_expr::CDataElementSection* section = nullptr;
  INT pumpOnServer = -1;

  void SetUp() override {
    pmtest::ManagerFixture::SetUp();
    ASSERT_TRUE(manager->CreateElementSections());
    // The served module "plant" with its instrument "pump".
    server = utilkit::StorageNew<CServingModule>();
    server->Calls = &served;
    server->Init(manager, nullptr, nullptr, serverCompiler);
    manager->ElementTree.SetSection(manager->LocalModules);
    server->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(server));
    auto* pump = new CServedTable;
    std::strcpy(pump->Name.Text, "pump");
    pump->Procedures = {{"Set#l", {0x101, "Set#l"}},    {"Get##R", {0x201, "Get##R"}},
                        {"Swap#ll", {0x301, "Swap#**"}}, {"Twice#R#R", {0x401, "Twice#R#R"}},
                        {"Stop#", {0x501, "Stop#"}},    {"A#", {0x601, "A#"}},
                        {"B#", {0x701, "B#"}}};
    serverCompiler->Administrator.AddSystemInstrument(pump);
    instruments.push_back(pump);
    pumpOnServer = serverCompiler->Administrator.FindEntry(4, "pump")->Handle;

    // The importing side: a remote module whose one server is "plant" of
    // this process.
    section = utilkit::StorageNew<qk_expr::CDataElementSection>();
    section->Servers = utilkit::StorageNew<vlist::CList>();
    section->Scope |= qk_expr::scSelectServerAutomatically | qk_attr::sfRequiredOnStartup;
    auto* entry = utilkit::StorageNew<qk_expr::CServerListElem>();
    entry->ServerFlags |= qk_attr::sfScopeImported;
    utilkit::DStrAssignChars(entry->ModulePath, "plant", 5);
    section->Servers->Append(entry);
    remote = utilkit::StorageNew<CRemoteModule>();
    remote->Init(manager, nullptr, section);
    manager->ElementTree.SetSection(manager->RemoteModules);
    remote->SetIdAddress("r1", 2);
    ASSERT_TRUE(manager->AddRunnableElement(remote));
    clientCompiler.Flags |= qk_comp::kModeRunBuild;
    remote->Instruments->PCompiler = &clientCompiler;
  }
  void TearDown() override {
    pmtest::ManagerFixture::TearDown();
    for (auto* c : served.Queue) FreeRPCServerStackElem(c);
    for (auto* i : instruments) qk_vinst::DestroyInstrument(i);
    section->Done();
    void* p = section;
    rtbase::StorageFree(p);
  }

  // What the application's compilation registers: a call of the
  // instrument of the imported module, and its procedures.
  INT Calls(const char* instrument, const std::vector<std::string>& procedures) {
    INT handle = -1;
    EXPECT_EQ(0u, clientCompiler.Administrator.RegisterReceiver(nullptr, nullptr, 0, "", -1, remote,
                                                                DWORD(std::strlen(instrument)), instrument, true,
                                                                false, handle));
    for (const std::string& p : procedures)
      EXPECT_EQ(0u, clientCompiler.Administrator.RegisterCalledMethod(handle, DWORD(p.size()), p.c_str()));
    return handle;
  }
  // Opens and connects as the compile automaton would: opening in the
  // data phase, connecting in the code-remapping phase.
  void Connect() {
    DWORD r = remote->OpeningAutomaton(0, reosStart);
    ASSERT_TRUE(r == 0 || r == kPending) << std::hex << r;
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return remote->OpeningState == reosOpened; }));
    ASSERT_EQ(0u, remote->StartConnect());
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return remote->OpeningState == reosConnected; }))
        << remote->OpeningState;
    EXPECT_TRUE(remote->IsMarkedConnected());
  }
  std::vector<std::string> served_requests() {
    std::lock_guard<std::mutex> g(served.Lock);
    return served.Requests;
  }
  qk_sys::CMethodTreeElem* Method(INT index) { return remote->CallHandler->MethodAt(index); }
  // Performs the next call the server received: the procedure sets the
  // result and the parameters as told.
  CRPCServerStackElem* Serve(const std::function<void(CRPCServerStackElem&)>& procedure, DWORD result = 0) {
    CRPCServerStackElem* call = served.Next();
    if (call == nullptr) return nullptr;
    procedure(*call);
    server->PerformCall(call, result);
    return call;
  }
};

TEST_F(RemoteModuleTest, MatchesInstrumentsAndMethodsThenConnects) {
  const INT pump = Calls("pump", {"Set#l", "Get#", "Swap#ll"});
  Connect();
  qk_comp::CInstrumentsTreeElem* entry = qk_comp::CInstrumentAdministrator::EntryOf(pump);
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(pumpOnServer, entry->RemoteHandle);
  EXPECT_NE(0u, entry->Flags & kInstrumentMatched);
  // Each method takes the server's handle in the part of its result kind.
  ASSERT_EQ(2, remote->CallHandler->LastIndex);
  EXPECT_EQ(0x101u, Method(0)->Types[qk_sys::rkNoResult].RemoteId);
  EXPECT_EQ(0x201u, Method(1)->Types[qk_sys::rkLongReal].RemoteId);
  EXPECT_EQ(qk_sys::kNoRemoteMethod, Method(1)->Types[qk_sys::rkNoResult].RemoteId);
  EXPECT_EQ("#R", Method(1)->Types[qk_sys::rkLongReal].Tail);
}

// The import part's module section answers the instruments of the remote
// module that mirrors it, and none once that module has ended.
TEST_F(RemoteModuleTest, AnImportedModuleListsTheInstrumentsOfItsRemoteModule) {
  auto* imported = utilkit::StorageNew<qk_data::CImportedModule>();
  EXPECT_EQ(nullptr, imported->GetInstruments());
  auto* mirror = utilkit::StorageNew<CRemoteModule>();
  mirror->Init(manager, nullptr, imported);
  ASSERT_NE(nullptr, mirror->Instruments);
  EXPECT_EQ(mirror->Instruments, imported->GetInstruments());
  EXPECT_FALSE(imported->PRemoteSection->IsConnected());
  mirror->Done();
  void* m = mirror;
  rtbase::StorageFree(m);
  EXPECT_EQ(nullptr, imported->GetInstruments());
  imported->Done();
  void* p = imported;
  rtbase::StorageFree(p);
}

TEST_F(RemoteModuleTest, WithoutMethodsConnectsWithoutAMethodRequest) {
  Calls("pump", {});
  Connect();
  EXPECT_EQ(-1, remote->CallHandler->LastIndex);
  // The server granted nothing: it was never asked for procedures.
  EXPECT_FALSE(server->Granted->Granted(pumpOnServer, 0x101));
}

// The connection's thread marks a query's outcome in the element's flags
// while the window thread polls the connect phase and changes flags of its
// own (a scan's wait): neither loses the other's bits.
TEST_F(RemoteModuleTest, QueryMarksOfTheConnectionThreadAndTheWindowThreadsFlagsDoNotRace) {
  Calls("pump", {});
  Connect();
  constexpr int kRounds = 2000;
  std::thread connection([&] {
    std::uint8_t none[1] = {};
    for (int i = 0; i < kRounds; ++i) {
      remote->cbiStartQueryResponse();
      qk_clnt::CChunkedStream broken(none, 0);
      remote->cbiQueryInstrumentsResponse(&broken);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(0u, remote->CodeSatisfied());
    remote->ElementFlags |= efWaitingForScan;
    remote->ElementFlags &= ~efWaitingForScan;
  }
  connection.join();
  const DWORD kept = efRemote | efConnectInRemapCode | efQueryFailed;
  EXPECT_EQ(kept, remote->ElementFlags & (kept | efWaitingForScan));
}

// An exception to an instrument of the imported module travels to the
// server with the server's handle of it, the reasons and the delay.
TEST_F(RemoteModuleTest, AnExceptionToARemoteInstrumentGoesToItsServer) {
  const INT pump = Calls("pump", {"Set#l"});
  Connect();
  const DWORD asserted = qk_expr::AssertionCount();
  clientCompiler.Administrator.Exception(pump, nullptr, 0x12, 250, false);
  auto exceptions = [&] {
    std::lock_guard<std::mutex> g(served.Lock);
    return served.Exceptions;
  };
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return !exceptions().empty(); }));
  EXPECT_EQ(exceptions(), (std::vector<std::string>{std::to_string(pumpOnServer) + " 18 250"}));
  // The remote administrator serves only its remote entries.
  remote->Instruments->Exception(qk_comp::rhSelf, nullptr, 1, 0, false);
  EXPECT_EQ(qk_expr::AssertionCount(), asserted + 1);
}

TEST_F(RemoteModuleTest, ACallWithAResultAndNoParametersIsOneRequest) {
  Calls("pump", {"Get#"});
  Connect();
  // The application's call through the remote call handler, as its
  // method number (index × 4 + result kind) selects it.
  remote->CallHandler->SetCurrentReceiver(-1);
  qk_def::TValue result{};
  TCallThread call([&] {
    char error[256] = {};
    return remote->CallHandler->Invoke2(0 * qk_sys::kResultKinds + qk_sys::rkLongReal, 0, nullptr, result,
                                        sizeof error - 1, error);
  });
  CRPCServerStackElem* served = Serve([](CRPCServerStackElem& c) {
    EXPECT_EQ(kCallHasResult, c.CountWord);
    EXPECT_EQ(0x201u, c.MethodId);
    qk_def::SetValueLongReal(&c.Result, 2.5);
  });
  ASSERT_NE(nullptr, served);
  call.Thread.join();
  EXPECT_EQ(0u, call.Code);
  EXPECT_EQ(qk_def::vtLongReal, result.Type);
  EXPECT_EQ(2.5, result.LongReal);
  EXPECT_EQ(std::vector<std::string>{"Call"}, served_requests());
  FreeRPCServerStackElem(served);
  EXPECT_EQ(0u, remote->Calls->Pending());
}


TEST_F(RemoteModuleTest, ParametersAndResultTravelBothWays) {
  Calls("pump", {"Swap#ll"});
  Connect();
  qk_def::TValue params[2] = {};
  qk_def::SetValueInt32(&params[0], 7);
  qk_def::SetValueString(&params[1], 5, "motor");
  qk_def::TValue result{};
  TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x301, 2, params, &result); });
  CRPCServerStackElem* served = Serve([](CRPCServerStackElem& c) {
    ASSERT_EQ(2u, c.Count());
    EXPECT_EQ(kCallHasResult | 2u, c.CountWord);
    EXPECT_EQ(7, c.Parameters[0].Int32);
    ASSERT_EQ(qk_def::vtString, c.Parameters[1].Type);
    EXPECT_EQ("motor", std::string(c.Parameters[1].String->Chars(), c.Parameters[1].String->length));
    qk_def::SetValueBoolean(&c.Result, 1);
  });
  ASSERT_NE(nullptr, served);
  call.Thread.join();
  EXPECT_EQ(0u, call.Code);
  EXPECT_EQ(qk_def::vtBoolean, result.Type);
  EXPECT_EQ(std::vector<std::string>{"StartCall"}, served_requests());
  FreeRPCServerStackElem(served);
  for (auto& p : params) qk_def::DoneValue(&p);
}

TEST_F(RemoteModuleTest, ACallAnsweredLateIsToldUnknownAndDropsTheAnswer) {
  Calls("pump", {"Get#"});
  Connect();
  qk_def::TValue result{};
  qk_def::SetValueLongReal(&result, -1.0);
  TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x201, 0, nullptr, &result); });
  CRPCServerStackElem* served = this->served.Next();
  ASSERT_NE(nullptr, served);
  call.Thread.join();
  EXPECT_EQ(qk_err::ecCallOutcomeUnknown, call.Code);
  EXPECT_GE(call.Millis(), long(kCallTimeoutMs) - 50);
  EXPECT_EQ(0u, remote->Calls->Pending());
  // The answer after the time-out finds no call: the result stays.
  qk_def::SetValueLongReal(&served->Result, 9.0);
  server->PerformCall(served, 0);
  EXPECT_EQ(-1.0, result.LongReal);
  FreeRPCServerStackElem(served);
}

// Each call tells the server its deadline on the server's clock, however
// far the two clocks lie apart (here more than half their range, so that
// the difference wraps): never later than the end of the caller's wait,
// so that the server never starts a call whose caller was told its
// outcome.
TEST_F(RemoteModuleTest, EachCallTellsTheServerItsDeadlineOnTheServersClock) {
  server->Skew = 0x90000000;
  Calls("pump", {"Get#"});
  Connect();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    qk_def::TValue result{};
    const DWORD before = server->ClockNow();
    TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x201, 0, nullptr, &result); });
    CRPCServerStackElem* served = this->served.Next();
    ASSERT_NE(nullptr, served);
    const DWORD sent = server->ClockNow();
    ASSERT_TRUE(served->Deadline.Set);
    EXPECT_LE(int(served->Deadline.At - sent), int(kCallTimeoutMs));
    EXPECT_GT(int(served->Deadline.At - before), 0);
    server->PerformCall(served, 0);
    call.Thread.join();
    EXPECT_EQ(0u, call.Code);
    FreeRPCServerStackElem(served);
    qk_def::DoneValue(&result);
  }
}

TEST_F(RemoteModuleTest, ACallTheServerRefusesFailsWithTheServersCodeAndKeepsTheResult) {
  // Without parameters the refusal is the call's one answer; with them it
  // finishes the call instead of its values.
  struct TRow {
    const char* What;
    DWORD Count;
    DWORD Method;
  } rows[] = {{"no parameters", 0, 0x201}, {"parameters", 2, 0x301}};
  Calls("pump", {"Get#", "Swap#ll"});
  Connect();
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    qk_def::TValue params[2] = {};
    qk_def::SetValueInt32(&params[0], 1);
    qk_def::SetValueInt32(&params[1], 2);
    qk_def::TValue result{};
    qk_def::SetValueLongReal(&result, -1.0);
    TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), row.Method, row.Count, params, &result); });
    CRPCServerStackElem* served = this->served.Next();
    ASSERT_NE(nullptr, served);
    server->PerformCall(served, qk_err::ecCallDiscardedByServer);
    call.Thread.join();
    EXPECT_EQ(qk_err::ecCallDiscardedByServer, call.Code);
    EXPECT_LT(call.Millis(), long(kCallTimeoutMs));
    EXPECT_EQ(qk_def::vtLongReal, result.Type);
    EXPECT_EQ(-1.0, result.LongReal);
    EXPECT_EQ(0u, remote->Calls->Pending());
    FreeRPCServerStackElem(served);
    for (auto& p : params) qk_def::DoneValue(&p);
  }
}

TEST_F(RemoteModuleTest, StaleUnknownAndMalformedAnswersAreRefused) {
  Calls("pump", {"Swap#ll"});
  Connect();
  qk_def::TValue params[2] = {};
  qk_def::SetValueInt32(&params[0], 1);
  qk_def::SetValueInt32(&params[1], 2);
  qk_def::TValue result{};
  TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x301, 2, params, &result); });
  CRPCServerStackElem* served = this->served.Next();
  ASSERT_NE(nullptr, served);
  const DWORD id = served->RequestId;
  auto values = [](DWORD kind, DWORD first, std::vector<std::int32_t> numbers) {
    adprec::Bytes items;
    for (std::int32_t n : numbers) {
      adprec::Put32(items, qk_def::vtInt32);
      adprec::Put32(items, DWORD(n));
      adprec::Put32(items, 0);
    }
    return adprec::Chunk(kind, items, first);
  };
  struct TRow {
    const char* What;
    DWORD Id;
    adprec::Bytes Stream;
    DWORD Code;
  } rows[] = {
      {"unknown id", id + 1000, values(qk_clnt::skValueArray, 0, {5}), 0},
      {"id 0", 0, values(qk_clnt::skValueArray, 0, {5}), 0},
      {"another stream kind", id, values(qk_clnt::skNameChunk, 0, {5}), qk_err::ecGenericCompileError},
      {"beyond the count", id, values(qk_clnt::skValueArray, 2, {5, 6}), qk_err::ecBadNumberOfParametersReceived},
  };
  for (TRow& row : rows) {
    SCOPED_TRACE(row.What);
    qk_clnt::CValueArrayStream stream(row.Stream.data(), DWORD(row.Stream.size()));
    EXPECT_EQ(row.Code, remote->Callback->cbiStoreCallParameters(row.Id, &stream, nullptr));
    EXPECT_EQ(0u, remote->Callback->cbiFinishCall(row.Id == id ? id + 2000 : row.Id, 0));
  }
  EXPECT_FALSE(call.Done);
  // The genuine answer still completes the call; the first parameter's
  // copy and the result arrive.
  served->Parameters[0].Int32 = 11;
  qk_def::SetValueBoolean(&served->Result, 1);
  server->PerformCall(served, 0);
  call.Thread.join();
  EXPECT_EQ(0u, call.Code);
  EXPECT_EQ(11, params[0].Int32);
  EXPECT_EQ(qk_def::vtBoolean, result.Type);
  // Now stale: the same id answers nothing.
  EXPECT_EQ(0u, remote->Callback->cbiFinishCall(id, 0));
  FreeRPCServerStackElem(served);
}

TEST_F(RemoteModuleTest, RequestIdsAreNeverReusedWhilePending) {
  CRPCCallTable table;
  CRPCClientStackElem a, b, c;
  DWORD ia = 0, ib = 0, ic = 0;
  ASSERT_TRUE(table.Add(&a, ia));
  ASSERT_TRUE(table.Add(&b, ib));
  EXPECT_NE(0u, ia);
  EXPECT_NE(ia, ib);
  EXPECT_EQ(&a, table.Take(ia));
  EXPECT_EQ(nullptr, table.Take(ia));
  ASSERT_TRUE(table.Add(&c, ic));
  EXPECT_NE(ib, ic);
  EXPECT_EQ(2u, table.Pending());
  EXPECT_FALSE(table.With(ia, [](CRPCClientStackElem&) {}));
}

TEST_F(RemoteModuleTest, ALostConnectionAnswersTheWaitingCall) {
  Calls("pump", {"Get#"});
  Connect();
  qk_def::TValue result{};
  TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x201, 0, nullptr, &result); });
  CRPCServerStackElem* served = this->served.Next();
  ASSERT_NE(nullptr, served);
  server->CloseAllClients(qk_err::ecUnknownClient);
  call.Thread.join();
  // It went out: the server may have run it.
  EXPECT_EQ(qk_err::ecCallOutcomeUnknown, call.Code);
  EXPECT_LT(call.Millis(), long(kCallTimeoutMs));
  FreeRPCServerStackElem(served);
  // Until the server is found again a call fails at once with the reason,
  // which has a text, and nothing reaches the server.
  const size_t requests = served_requests().size();
  const DWORD next = remote->cliCall(DWORD(pumpOnServer), 0x201, 0, nullptr, &result);
  EXPECT_EQ(kCallNotConnected, next) << std::hex << next;
  char text[256] = "";
  qk_err::GetErrorMessage(next, sizeof text - 1, text);
  EXPECT_STRNE("", text);
  EXPECT_EQ(requests, served_requests().size());
}

// While the procedures are matched again (as a reopen matches them on its
// new connection), a call fails unsent with the reason and marks its
// expression's error as a failed call's: it is neither sent with the last
// match's handle nor told done without its result. Matched again, the
// call goes out with its result.
TEST_F(RemoteModuleTest, ACallWhileTheProceduresAreMatchedAgainFailsUnsent) {
  Calls("pump", {"Get#"});
  Connect();
  remote->CallHandler->SetCurrentReceiver(-1);
  const auto get = [&](qk_def::TValue& result) {
    char error[256] = {};
    return remote->CallHandler->Invoke2(0 * qk_sys::kResultKinds + qk_sys::rkLongReal, 0, nullptr, result,
                                        sizeof error - 1, error);
  };
  int matchings = 0;
  DWORD during = 0;
  bool markedFailed = false;
  size_t sentDuring = 0;
  server->WhileMatchingMethods = [&] {
    ++matchings;
    const size_t before = served_requests().size();
    qk_def::TValue result{};
    during = get(result);
    markedFailed = TakeFailedRemoteCall();
    sentDuring = served_requests().size() - before;
    qk_def::DoneValue(&result);
  };
  // The matching runs again; the connection that stands refuses only its
  // last step, the connect.
  EXPECT_EQ(qk_clnt::stAlreadyConnected, remote->DoRemapRPC());
  server->WhileMatchingMethods = nullptr;
  ASSERT_EQ(1, matchings);
  EXPECT_EQ(kCallNotConnected, during) << std::hex << during;
  EXPECT_TRUE(markedFailed);
  EXPECT_EQ(0u, sentDuring);
  EXPECT_EQ(0u, remote->Calls->Pending());

  qk_def::TValue result{};
  TCallThread call([&] { return get(result); });
  CRPCServerStackElem* served = Serve([](CRPCServerStackElem& c) {
    EXPECT_EQ(kCallHasResult, c.CountWord);
    qk_def::SetValueLongReal(&c.Result, 4.5);
  });
  ASSERT_NE(nullptr, served);
  call.Thread.join();
  EXPECT_EQ(0u, call.Code);
  EXPECT_EQ(4.5, result.LongReal);
  FreeRPCServerStackElem(served);
}

// Without a server (an empty list makes the bare handler) a call is not
// sent and fails with the reason, which has a text.
TEST_F(RemoteModuleTest, ACallWithoutAServerFailsWithTheReason) {
  Calls("pump", {"Get#"});
  auto* entry = static_cast<qk_expr::CServerListElem*>(section->Servers->first);
  section->Servers->Locate(entry);
  section->Servers->Remove();
  entry->Done();
  qk_expr::StorageDelete(entry);
  DWORD r = remote->OpeningAutomaton(0, reosStart);
  ASSERT_TRUE(r == 0 || r == kPending) << std::hex << r;
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return remote->OpeningState == reosConnected; }))
      << remote->OpeningState;
  qk_def::TValue result{};
  EXPECT_EQ(qk_err::ecNoNextServerAvailable, remote->cliCall(DWORD(pumpOnServer), 0x201, 0, nullptr, &result));
  EXPECT_TRUE(served_requests().empty());
  char text[256] = "";
  qk_err::GetErrorMessage(qk_err::ecNoNextServerAvailable, sizeof text - 1, text);
  EXPECT_STRNE("", text);
}

TEST_F(RemoteModuleTest, MethodAnswersConsumeOneHandlePerPartWithText) {
  Calls("pump", {"A#", "B#"});
  Connect();
  ASSERT_EQ(1, remote->CallHandler->LastIndex);
  auto answer = [](std::vector<std::pair<std::string, std::vector<DWORD>>> items, DWORD first = 0) {
    adprec::Bytes b;
    for (auto& [text, handles] : items) {
      adprec::Put32(b, DWORD(handles.size()));
      adprec::PutCounted(b, text);
      for (DWORD h : handles) adprec::Put32(b, h);
    }
    return adprec::Chunk(qk_clnt::skNameChunk, b, first);
  };
  // The example: empty, ".", empty, a name: two handles, then the next
  // method's answer right after them.
  adprec::Bytes good = answer({{":.::Name", {0x11, 0x22}}, {":::x", {0x33}}});
  qk_clnt::CChunkedStream stream(good.data(), DWORD(good.size()));
  ASSERT_EQ(0u, remote->cbiStartQueryResponse());
  ASSERT_EQ(0u, remote->cbiQueryMethodsResponse(&stream));
  qk_sys::CMethodTreeElem* a = Method(0);
  EXPECT_EQ(qk_sys::kNoRemoteMethod, a->Types[0].RemoteId);
  EXPECT_EQ(0x11u, a->Types[1].RemoteId);
  EXPECT_EQ("", a->Types[1].Tail);
  EXPECT_EQ(qk_sys::kNoRemoteMethod, a->Types[2].RemoteId);
  EXPECT_EQ(0x22u, a->Types[3].RemoteId);
  EXPECT_EQ("Name", a->Types[3].Tail);
  EXPECT_EQ(0x33u, Method(1)->Types[3].RemoteId);

  struct TRow {
    const char* What;
    adprec::Bytes Chunk;
  } rows[] = {
      {"a handle short", answer({{":.::Name", {0x11}}})},
      {"a handle too many", answer({{":::Name", {0x11, 0x22}}})},
      {"five parts", answer({{"a:b:c:d:e", {1, 2, 3, 4, 5}}})},
      {"three parts", answer({{"a:b:c", {1, 2, 3}}})},
      {"past the methods sent", answer({{":::x", {1}}}, 2)},
      {"handles cut off", [&] {
         adprec::Bytes b = answer({{":::x", {1}}});
         b.resize(b.size() - 2);
         adprec::Bytes fixed = adprec::Chunk(qk_clnt::skNameChunk, adprec::Bytes(b.begin() + 12, b.end()));
         return fixed;
       }()},
  };
  for (TRow& row : rows) {
    SCOPED_TRACE(row.What);
    remote->cbiStartQueryResponse();
    qk_clnt::CChunkedStream bad(row.Chunk.data(), DWORD(row.Chunk.size()));
    EXPECT_EQ(qk_err::ecQueryMethodsError, remote->cbiQueryMethodsResponse(&bad));
    EXPECT_NE(0u, remote->ElementFlags & efQueryFailed);
  }
}

TEST_F(RemoteModuleTest, AProcedureTheServerLacksFailsTheOpening) {
  Calls("pump", {"Nope#"});
  DWORD r = remote->OpeningAutomaton(0, reosStart);
  ASSERT_TRUE(r == 0 || r == kPending);
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return remote->OpeningState == reosOpened; }));
  ASSERT_EQ(0u, remote->StartConnect());
  // The failure is reported on the manager's thread as a network error.
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(kMsgNetworkError); }));
  EXPECT_NE(0u, remote->ElementFlags & efMatchFailed);
  EXPECT_FALSE(remote->IsMarkedConnected());
}

}  // namespace
