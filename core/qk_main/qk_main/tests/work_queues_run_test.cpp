// The project's work queues in a run of the project: the calls held until
// the start-up's last phase run when it has finished, and a full stop
// releases whatever is still queued.
#include <thread>

#include "qk_expr/section.h"
#include "qk_main/work_queues.h"
#include "run_fixture.h"

namespace {

using namespace runtest;

constexpr char kQueuesTopPath[] = "/tmp/quorvik_run/queues.qk";

using QueuesInTheRun = RunFixture;

TEST_F(QueuesInTheRun, HeldCallsRunAfterTheLastStartPhaseAndAFullStopReleasesTheQueues) {
  AddElement("a");
  qk_expr::CDataElementSection section;
  for (DWORD& id : section.EventMethodIds) id = qk_expr::kNoHandle;
  CWorkQueues& queues = manager->Queues;
  // A remote element's connection event before the start: held.
  queues.RegisterRPC(rpcRemoteElementEvent, nullptr, &section, 0, kConnectedEventProcedure, 0, nullptr);
  EXPECT_EQ(1u, queues.QueuedCalls());
  ASSERT_EQ(0u, manager->CompileProject(0, sizeof kQueuesTopPath - 1, kQueuesTopPath));
  EXPECT_TRUE(queues.Remapped.load());
  EXPECT_EQ(0u, queues.QueuedCalls()) << "performed once the start-up finished";
  ASSERT_EQ(0u, manager->RunProject());

  // A data event raised on another thread waits for the manager's wake-up,
  // which a stop no longer serves: the stop releases it.
  std::thread([&] { queues.RegisterRPC(rpcDataEvent, nullptr, &section, 0, 1, 0, nullptr); }).join();
  EXPECT_EQ(1u, queues.QueuedCalls());
  manager->StopProject(smImmediate, false, false);
  EXPECT_EQ(0u, queues.QueuedCalls());
  EXPECT_FALSE(queues.Remapped.load()) << "the next start holds them again";
}

}  // namespace
