// Message 1559 of the project manager: the scheduler's queued alarm events
// go out in one batch of notifications; while the project stops the
// message is dropped and the queue waits.
#include <gtest/gtest.h>

#include <vector>

#include "../../qk_data/tests/alarm_fixture.h"
#include "qk_main/automaton.h"
#include "qk_main/project_manager.h"
#include "qk_sys/scheduler.h"

namespace qk_sys_test {
namespace {

class CQueuedAlarmRecorder : public qk_expr::CDataElementNotifyReceiver {
 public:
  std::vector<qk_expr::TAlarmEventNotify> Records;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void* data) override {
    if (kind == qk_expr::denkAlarmEvents && data) Records.push_back(*static_cast<qk_expr::TAlarmEventNotify*>(data));
  }
};

}  // namespace

TEST(SchedulerAlarmMessage, TheProjectManagerSendsTheQueuedEventsUnlessItStops) {
  qk_test::AlarmFixture f;
  qk_sys::CScheduler sched;
  sched.PCompiler = &f.c;
  f.c.PScheduler = &sched;
  auto* x = f.Element("x");
  CQueuedAlarmRecorder recorder;
  qk_expr::TReceiverHandle h =
      f.c.RegisterDENReceiver(qk_expr::denkAlarmEvents, &recorder, false, x, nullptr, nullptr, 0, 0, 0);
  x->LastSetOff[qk_data::alHiAlarm] = qk_def::CUTC{2460100.0, 0};
  x->AlarmFlags = qk_data::AlarmRisen(qk_data::alHiAlarm);
  qk_main::CMainProjectManager manager;  // no window needed
  qk::LRESULT result = 0;

  // Stopping: dropped, the queue keeps the expression.
  sched.QueueAlarmEvents(x);
  manager.State |= qk_main::pmStopRunning;
  EXPECT_TRUE(manager.ReceiveMsg(qk_main::kMsgSchedulerAlarms, 0, qk::LPARAM(&sched), result));
  EXPECT_TRUE(recorder.Records.empty());
  EXPECT_TRUE(x->IsChained(qk_data::kAlarmChain));

  manager.State &= ~qk_main::pmStopRunning;
  EXPECT_TRUE(manager.ReceiveMsg(qk_main::kMsgSchedulerAlarms, 0, qk::LPARAM(&sched), result));
  ASSERT_EQ(1u, recorder.Records.size());
  ASSERT_EQ(1u, recorder.Records[0].Count);
  EXPECT_EQ(qk_expr::aeHighAlarm, recorder.Records[0].Events[0].Limit);
  EXPECT_EQ(qk_expr::aeSetOff, recorder.Records[0].Events[0].Event);
  EXPECT_EQ(2460100.0, recorder.Records[0].Events[0].EventTime.JulianDate);
  EXPECT_FALSE(x->IsChained(qk_data::kAlarmChain));
  // A message without a scheduler does nothing.
  EXPECT_TRUE(manager.ReceiveMsg(qk_main::kMsgSchedulerAlarms, 0, 0, result));
  EXPECT_EQ(1u, recorder.Records.size());

  f.c.ForgetDENReceiver(h);
  f.c.PScheduler = &f.scheduler;
}

}  // namespace qk_sys_test
