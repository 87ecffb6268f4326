// The project's call queue: calls held until phase 7 survive earlier
// flushes, one wake-up per batch from many threads, calls performed on
// instruments and sections with their error codes, and queued calls
// answered when the queues are released.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "adp_recorder.h"
#include "qk_err/codes.h"
#include "qk_expr/section.h"
#include "qk_main/client_stubs.h"
#include "qk_main/elements.h"
#include "qk_main/project_manager.h"
#include "qk_main/work_queues.h"

namespace {

using adprec::CRecorder;
using adprec::CRecordingCallback;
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

  queues.FlushRPCStack(kFlushAfterRemap);
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{rpcModuleCall, 20}, {rpcRemoteElementEvent, 50}, {rpcAfterRemap4, 40}}),
            queues.Performed);
  EXPECT_EQ(0u, queues.QueuedCalls());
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

}  // namespace
