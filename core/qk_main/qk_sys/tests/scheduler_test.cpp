// The scheduler over a scripted kernel clock: timing of scheduled elements
// (offset grid, T0, useNow), preparation with catch-up and skipping, data
// time-outs of channels in data-driven operation, the action's
// evaluations and re-arming, backups over a recording storage with its
// failures, the alarm event record, method ids and the table of section
// procedures on every section kind, history reading (merged and of one
// element, late answers), the binary stream methods, and the database
// scheduler's calls of the database server.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../../qk_data/tests/alarm_fixture.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_bckp/storage.h"
#include "qk_data/channel.h"
#include "qk_db/scheduler.h"
#include "qk_db/server.h"
#include "qk_expr/convert.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "qk_main/log.h"
#include "qk_sys/scheduler.h"
#include "qk_sys/section_methods.h"
#include "scheduler_fixture.h"

namespace qk_sys_test {

using qk_sys_fixture::CClockScheduler;
using qk_sys_fixture::CScriptedKernelTiming;

using qk::DWORD;
using qk::INT;
using qk::LONGLONG;
using qk_test::kMsgHigh;

constexpr DWORD kSchedulerIndex = 7;
constexpr LONGLONG kMinute = 60000;

struct SchedulerFixture {
  qk_test::CCountingCompiler c;
  CClockScheduler<> sched;
  CScriptedKernelTiming kernel;
  qk_data::CScheduledSection* s = nullptr;
  qk_data::CVariable* a = nullptr;
  char msg[kMsgHigh + 1] = "";

  SchedulerFixture() {
    sched.PCompiler = &c;
    sched.RuntimeIndex = INT(kSchedulerIndex);
    c.PScheduler = &sched;
    s = dynamic_cast<qk_data::CScheduledSection*>(
        c.GlobalTree.AddSection(0, qk_expr::skHasAttributes, qk_data::dkScheduled, 5, "sched"));
    auto* vars = c.Section("values");
    a = c.Element<qk_data::CVariable>(vars, "a", qk_def::vtLongReal);
    a->InitElement(vars);
    EXPECT_EQ(0u, a->CreateRunData());
  }
  ~SchedulerFixture() { c.PScheduler = &c.Scheduler; }

  template <class T = qk_data::CScheduledExpression>
  T* Timed(const char* name, const char* timer) {
    auto* e = c.Element<T>(s, name, qk_def::vtLongReal);
    e->InitElement(s);
    c.SetSource("a + 1");
    EXPECT_EQ(qk_data::kAttrDone, e->ReadAttributeData(kMsgHigh, msg, qk_data::xaExpression, 0, false)) << msg;
    c.SetSource(timer);
    EXPECT_EQ(qk_data::kAttrDone, e->ReadAttributeData(kMsgHigh, msg, qk_data::xaTimer, 0, false)) << msg;
    EXPECT_EQ(0u, e->CreateRunData());
    e->Initialize();
    return e;
  }
  int Evaluations(qk_data::CExpression* e) { return c.Evaluations[e->PExpression]; }
  // One time step at now: preparation and action.
  void Step(LONGLONG now) {
    ++c.StepSequence;
    kernel.Step = sched.Now = now;
    sched.Prepare(qk_sys::srTimer);
    sched.Action(qk_sys::srTimer);
  }
};

// Times written through the attributes: 4294967.294 s is "undefined",
// 4294967.295 s "infinite".
const qk_def::TValue kUndefinedSeconds = qk_test::Num(4294967.294);
const qk_def::TValue kInfiniteSeconds = qk_test::Num(4294967.295);

TEST(SchedulerTiming, OffsetGridT0AndUseNow) {
  // Whatever the start, a minute with offset 0 falls on whole minutes of
  // the kernel timer shifted by B, in (A, A + P].
  struct Case {
    LONGLONG t0, a;
  } starts[] = {{1000123, 37000456}, {5, 0}, {987654321, 120000}, {60000, 59999}};
  for (const Case& k : starts) {
    SchedulerFixture f;
    auto* minute = f.Timed("m", "60, 0");
    auto* plain = f.Timed("p", "10");
    f.kernel.T0 = k.t0;
    f.kernel.A = k.a;
    f.sched.RegisterSection(f.s);
    f.sched.StartTiming(&f.kernel);
    const LONGLONG b = k.t0 - k.a;
    const LONGLONG onTimer = minute->NextTime - b;
    EXPECT_EQ(0, onTimer % kMinute) << k.t0;
    EXPECT_GT(onTimer, k.a) << k.t0;
    EXPECT_LE(onTimer, k.a + kMinute) << k.t0;
    EXPECT_EQ(k.t0, plain->NextTime) << "without an offset the first activation is at T0";
    EXPECT_TRUE(f.kernel.Arms.empty()) << "a plain start asks for no activation";
  }

  // A section becoming active (useNow) keeps an offset's phase: the first
  // instant after now of the form t + k*P.
  SchedulerFixture f;
  auto* offset = f.Timed("o", "60, 5");
  auto* plain = f.Timed("p", "10");
  f.kernel.T0 = 1000;
  f.kernel.A = 500;
  f.sched.RegisterSection(f.s);
  f.sched.StartTiming(&f.kernel);
  const LONGLONG phase = offset->NextTime;
  for (LONGLONG now : {LONGLONG(1000), LONGLONG(1234567), phase + 7 * kMinute, phase + 7 * kMinute - 1}) {
    f.sched.Now = now;
    f.kernel.Arms.clear();
    f.sched.InitializeElementsTiming(&f.kernel, f.s, false, true);
    EXPECT_GT(offset->NextTime, now) << now;
    EXPECT_LE(offset->NextTime, now + kMinute) << now;
    EXPECT_EQ(0, (offset->NextTime - phase) % kMinute) << now;
    EXPECT_GT(plain->NextTime, now) << now;
    EXPECT_EQ(0, (plain->NextTime - f.kernel.T0) % 10000) << now;
    ASSERT_EQ(1u, f.kernel.Arms.size());
    EXPECT_EQ(kSchedulerIndex, f.kernel.Arms[0].Index);
    EXPECT_EQ(qk_sys::kArmNow, f.kernel.Arms[0].Delay);
    EXPECT_EQ(qk_sys::srInstrument, f.kernel.Arms[0].Reasons);
  }
}

TEST(SchedulerTiming, PrepareAndActionEvaluateDueElementsAndReArm) {
  constexpr LONGLONG now = 10000000;
  struct Case {
    const char* name;
    LONGLONG next;
    bool catchUp;
    bool due;
    LONGLONG after;
  } cases[] = {
      {"three periods late, catch-up: one period on", now - 3500, true, true, now - 2500},
      {"three periods late, skipping: past now", now - 3500, false, true, now + 500},
      {"exactly due, skipping", now, false, true, now + 1000},
      {"not yet due", now + 400, true, false, now + 400},
  };
  for (const Case& k : cases) {
    SchedulerFixture f;
    auto* e = f.Timed("x", "1");
    if (!k.catchUp) e->ExpressionFlags &= ~qk_data::xfCatchUp1;
    f.sched.RegisterSection(f.s);
    f.sched.Kernel = &f.kernel;
    e->NextTime = k.next;
    f.kernel.Step = now;
    f.sched.Now = now;
    f.sched.Prepare(qk_sys::srTimer);
    EXPECT_TRUE(f.sched.StateFlags & qk_vinst::sfPrepared) << k.name;
    EXPECT_EQ(k.after, e->NextTime) << k.name;
    EXPECT_EQ(k.due, (e->DueFlags() & qk_data::xfDue1) != 0) << k.name;
    const int before = f.Evaluations(e);
    f.sched.Action(qk_sys::srTimer);
    EXPECT_EQ(k.due ? 1 : 0, f.Evaluations(e) - before) << k.name;
    ASSERT_FALSE(f.kernel.Arms.empty()) << k.name;
    const auto arm = f.kernel.Arms.back();
    EXPECT_EQ(kSchedulerIndex, arm.Index);
    if (k.after <= now) {
      EXPECT_EQ(qk_sys::kArmNow, arm.Delay) << k.name;
      EXPECT_EQ(qk_sys::srInstrument, arm.Reasons) << k.name;
    } else {
      EXPECT_EQ(DWORD(k.after - now), arm.Delay) << k.name;
      EXPECT_EQ(qk_sys::srTimer, arm.Reasons) << k.name;
    }
  }
}

// A data-mode channel that records the scheduler's input marks instead of
// handing them to a driver's communicator. (The tree ends its elements
// without their destructors: the record is a plain array.)
class CMarkRecordingChannel : public qk_data::CDataModeChannel {
 public:
  struct TMark {
    INT First, Last;
    DWORD Mode;
  };
  static constexpr size_t kMarksKept = 4;
  TMark Marks[kMarksKept] = {};
  size_t MarkCount = 0;
  bool MarkErrorString(DWORD, char*, INT index, DWORD mode, qk::BYTE& marked) override {
    return Mark({index, index, mode}, marked);
  }
  bool MarkArrayErrorString(DWORD, char*, INT first, INT last, DWORD mode, qk::BYTE& marked) override {
    return Mark({first, last, mode}, marked);
  }

 private:
  bool Mark(TMark m, qk::BYTE& marked) {
    if (MarkCount < kMarksKept) Marks[MarkCount] = m;
    ++MarkCount;
    marked = 1;
    return true;
  }
};

TEST(SchedulerTiming, ChannelTimeOutInDataDrivenOperationMarksErrorKindThree) {
  constexpr LONGLONG now = 5000000;
  constexpr DWORD kDelay = 20;
  qk_test::CCountingCompiler c;
  CClockScheduler<> sched;
  CScriptedKernelTiming kernel;
  sched.PCompiler = &c;
  sched.RuntimeIndex = INT(kSchedulerIndex);
  sched.Kernel = &kernel;
  sched.StateFlags |= qk_vinst::sfDataDriven;
  c.ActivationDelay = kDelay;
  auto* channels = c.Section("inputs");
  channels->Kind |= qk_data::dkChannel;
  auto* scalar = c.Element<CMarkRecordingChannel>(channels, "level", qk_def::vtLongReal);
  auto* array = c.Element<CMarkRecordingChannel>(channels, "temps", qk_def::vtLongReal);
  array->Kind |= qk_expr::dkArray;
  array->LowIndex = 3;
  array->HighIndex = 7;
  auto* unwatched = c.Element<CMarkRecordingChannel>(channels, "spare", qk_def::vtLongReal);
  auto* early = c.Element<CMarkRecordingChannel>(channels, "later", qk_def::vtLongReal);
  for (auto* ch : {scalar, array, unwatched, early}) ch->PExpressionEngine = &c;
  scalar->Period = 1000;
  scalar->NextTime = now - 1;
  array->Period = 2000;
  array->NextTime = now;
  unwatched->NextTime = now - 1;  // no time-out: never monitored
  early->Period = 1000;
  early->NextTime = now + 300;
  sched.RegisterSection(channels);
  kernel.Step = now;
  sched.Now = now;
  sched.Prepare(qk_sys::srTimer);

  ASSERT_EQ(1u, scalar->MarkCount);
  EXPECT_EQ(3u, scalar->Marks[0].Mode);  // error kind 3: the data time-out
  ASSERT_EQ(1u, array->MarkCount);
  EXPECT_EQ(3, array->Marks[0].First);
  EXPECT_EQ(7, array->Marks[0].Last);
  EXPECT_EQ(3u, array->Marks[0].Mode);
  EXPECT_EQ(0u, unwatched->MarkCount);
  EXPECT_EQ(0u, early->MarkCount);
  // The next time-out is counted from now, the engine's activation delay
  // added; the earliest of them arms the scheduler.
  EXPECT_EQ(qk_expr::TTime64(now + 1000 + kDelay), scalar->NextTime);
  EXPECT_EQ(qk_expr::TTime64(now + 2000 + kDelay), array->NextTime);
  EXPECT_EQ(qk_expr::TTime64(now - 1), unwatched->NextTime);
  EXPECT_TRUE(sched.StateFlags & qk_vinst::sfPrepared);
  sched.Action(qk_sys::srTimer);
  ASSERT_FALSE(kernel.Arms.empty());
  EXPECT_EQ(300u, kernel.Arms.back().Delay);
  EXPECT_EQ(qk_sys::srTimer, kernel.Arms.back().Reasons);

  // Outside data-driven operation channels are not timed.
  sched.StateFlags &= ~qk_vinst::sfDataDriven;
  sched.Now = kernel.Step = now + 5000;
  sched.Prepare(qk_sys::srTimer);
  EXPECT_EQ(1u, scalar->MarkCount);
  EXPECT_EQ(1u, array->MarkCount);
}

// An alarmed expression's archive timer is its second timing: with an
// offset it is corrected by the kernel's second correction, it sets the
// second due mark and advances on its own; an element still queued from a
// preparation whose action has not run is queued once.
TEST(SchedulerTiming, AlarmedArchiveTimerIsTheSecondTimingAndAnElementIsQueuedOnce) {
  constexpr LONGLONG now = 7000000;
  qk_test::AlarmFixture f;
  CClockScheduler<> sched;
  CScriptedKernelTiming kernel;
  sched.PCompiler = &f.c;
  sched.RuntimeIndex = INT(kSchedulerIndex);
  sched.Kernel = &kernel;
  f.c.PScheduler = &sched;
  auto* x = f.Element("x");
  x->Period = 5000;  // no offset: the first correction
  x->NextTime = now + 4000;
  x->ArchivePeriod = 1000;
  x->ArchiveOffset = 0;  // an offset: the second correction
  x->NextTime2 = qk_expr::TTime64(now + 100);
  x->ExpressionFlags &= ~qk_data::xfCatchUp2;
  kernel.First = 0;
  kernel.Second = -200;  // due only with the second correction
  sched.RegisterSection(f.s);
  kernel.Step = sched.Now = now;
  sched.Prepare(qk_sys::srTimer);
  EXPECT_TRUE(x->DueFlags() & qk_data::xfDue2);
  EXPECT_FALSE(x->DueFlags() & qk_data::xfDue1);
  EXPECT_EQ(qk_expr::TTime64(now + 1100), x->NextTime2);
  EXPECT_EQ(now + 4000, x->NextTime);
  ASSERT_EQ(1u, sched.EvaluationQueue.size());
  EXPECT_EQ(x, sched.EvaluationQueue[0]);

  kernel.Step = sched.Now = now + 1000;
  sched.Prepare(qk_sys::srTimer);
  EXPECT_EQ(qk_expr::TTime64(now + 2100), x->NextTime2);
  EXPECT_EQ(1u, sched.EvaluationQueue.size()) << "queued once";
  sched.Action(qk_sys::srTimer);
  EXPECT_TRUE(sched.EvaluationQueue.empty());
  ASSERT_FALSE(kernel.Arms.empty());
  // The earliest is the archive timer's, corrected: now + 1900.
  EXPECT_EQ(900u, kernel.Arms.back().Delay);
  EXPECT_EQ(qk_sys::srTimer, kernel.Arms.back().Reasons);
  f.c.PScheduler = &f.scheduler;
}

// The scheduler keeps each element's next due tick and asks only the
// elements whose tick has come, so a period written at run time must reach
// it: a period set undefined and defined again is due again, for a
// scheduled expression, an alarmed expression's archive timer and a
// channel's data time-out.
TEST(SchedulerTiming, APeriodSetUndefinedAndDefinedAgainIsDueAgain) {
  constexpr LONGLONG now = 20000000;
  {
    SchedulerFixture f;
    auto* x = f.Timed("x", "1");
    x->StateFlags |= qk_data::sfRemoteStub;  // the elements whose times are written at run time
    f.sched.RegisterSection(f.s);
    f.sched.Kernel = &f.kernel;
    x->NextTime = now;
    const int before = f.Evaluations(x);
    f.Step(now);
    ASSERT_EQ(before + 1, f.Evaluations(x));
    ASSERT_EQ(qk_data::kAttrDone, x->SetAttributeErrorString(kMsgHigh, f.msg, kUndefinedSeconds, 0, qk_data::xaPeriod));
    f.Step(now + 1000);
    f.Step(now + 2000);
    EXPECT_EQ(before + 1, f.Evaluations(x)) << "no period, never due";
    ASSERT_EQ(qk_data::kAttrDone, x->SetAttributeErrorString(kMsgHigh, f.msg, qk_test::Num(1), 0, qk_data::xaPeriod));
    f.Step(now + 3000);
    EXPECT_EQ(before + 2, f.Evaluations(x)) << "defined again: due at once";
    EXPECT_EQ(now + 2000, x->NextTime) << "catching up one period";
  }
  {
    qk_test::AlarmFixture f;
    CClockScheduler<> sched;
    CScriptedKernelTiming kernel;
    sched.PCompiler = &f.c;
    sched.RuntimeIndex = INT(kSchedulerIndex);
    sched.Kernel = &kernel;
    f.c.PScheduler = &sched;
    auto* x = f.Element("x");
    x->StateFlags |= qk_expr::sfImportedOnly;
    x->Period = 3600000;
    x->NextTime = now + 3600000;
    x->ArchivePeriod = 1000;
    x->NextTime2 = qk_expr::TTime64(now);
    sched.RegisterSection(f.s);
    auto prepare = [&](LONGLONG t) {
      kernel.Step = sched.Now = t;
      sched.Prepare(qk_sys::srTimer);
      const bool due = (x->DueFlags() & qk_data::xfDue2) != 0;
      sched.Action(qk_sys::srTimer);
      return due;
    };
    EXPECT_TRUE(prepare(now));
    ASSERT_EQ(qk_data::kAttrDone,
              x->SetAttributeErrorString(kMsgHigh, f.msg, kUndefinedSeconds, 0, qk_data::laArchivePeriod));
    EXPECT_FALSE(prepare(now + 1000));
    EXPECT_FALSE(prepare(now + 2000));
    ASSERT_EQ(qk_data::kAttrDone,
              x->SetAttributeErrorString(kMsgHigh, f.msg, qk_test::Num(1), 0, qk_data::laArchivePeriod));
    EXPECT_TRUE(prepare(now + 3000)) << "the archive timer defined again";
    EXPECT_EQ(qk_expr::TTime64(now + 2000), x->NextTime2) << "catching up one period";
    f.c.PScheduler = &f.scheduler;
  }
  {
    qk_test::CCountingCompiler c;
    CClockScheduler<> sched;
    CScriptedKernelTiming kernel;
    sched.PCompiler = &c;
    sched.RuntimeIndex = INT(kSchedulerIndex);
    sched.Kernel = &kernel;
    sched.StateFlags |= qk_vinst::sfDataDriven;
    auto* channels = c.Section("inputs");
    channels->Kind |= qk_data::dkChannel;
    auto* ch = c.Element<CMarkRecordingChannel>(channels, "level", qk_def::vtLongReal);
    ch->PExpressionEngine = &c;
    ch->Period = 1000;
    ch->NextTime = qk_expr::TTime64(now);
    sched.RegisterSection(channels);
    auto prepare = [&](LONGLONG t) {
      kernel.Step = sched.Now = t;
      sched.Prepare(qk_sys::srTimer);
      sched.Action(qk_sys::srTimer);
      return ch->MarkCount;
    };
    EXPECT_EQ(1u, prepare(now));
    char msg[kMsgHigh + 1] = "";
    ASSERT_EQ(qk_data::kAttrDone, ch->SetAttributeErrorString(kMsgHigh, msg, kInfiniteSeconds, 0, qk_data::vaPeriod));
    EXPECT_EQ(1u, prepare(now + 2000)) << "no time-out";
    ASSERT_EQ(qk_data::kAttrDone, ch->SetAttributeErrorString(kMsgHigh, msg, qk_test::Num(1), 0, qk_data::vaPeriod));
    EXPECT_EQ(2u, prepare(now + 3000)) << "the time-out defined again";
  }
}

// A period changed at run time advances the element from its next time
// on; an offset written at run time moves the element to the second
// correction, and a change of the kernel's corrections moves every due
// tick.
TEST(SchedulerTiming, PeriodsOffsetsAndCorrectionsChangedAtRunTimeTakeEffect) {
  constexpr LONGLONG now = 30000000;
  struct Case {
    const char* name;
    LONGLONG at;     // the step after the change
    bool due;        // evaluated at it
    LONGLONG after;  // NextTime after it
  };
  auto run = [&](const Case& k, const std::function<void(SchedulerFixture&, qk_data::CScheduledExpression*)>& change) {
    SchedulerFixture f;
    auto* x = f.Timed("x", "1");
    x->StateFlags |= qk_data::sfRemoteStub;
    f.kernel.Second = -500;  // the correction of timings with an offset
    f.sched.RegisterSection(f.s);
    f.sched.Kernel = &f.kernel;
    x->NextTime = now;
    const int before = f.Evaluations(x);
    f.Step(now);
    ASSERT_EQ(before + 1, f.Evaluations(x)) << k.name;
    change(f, x);
    f.Step(k.at);
    EXPECT_EQ(before + (k.due ? 2 : 1), f.Evaluations(x)) << k.name;
    EXPECT_EQ(k.after, x->NextTime) << k.name;
  };
  run({"a period of 5 s: due at the old next time, then 5 s on", now + 1000, true, now + 6000},
      [](SchedulerFixture& f, qk_data::CScheduledExpression* x) {
        ASSERT_EQ(qk_data::kAttrDone, x->SetAttributeErrorString(kMsgHigh, f.msg, qk_test::Num(5), 0, qk_data::xaPeriod));
      });
  run({"an offset: the second correction makes it due 500 ms early", now + 700, true, now + 2000},
      [](SchedulerFixture& f, qk_data::CScheduledExpression* x) {
        ASSERT_EQ(qk_data::kAttrDone, x->SetAttributeErrorString(kMsgHigh, f.msg, qk_test::Num(0), 0, qk_data::xaOffset));
      });
  run({"the first correction lowered by 400 ms", now + 700, true, now + 2000},
      [](SchedulerFixture& f, qk_data::CScheduledExpression*) { f.kernel.First = -400; });
  run({"nothing changed: not yet due", now + 700, false, now + 1000},
      [](SchedulerFixture&, qk_data::CScheduledExpression*) {});
}

// An expression that counts the scheduler's due checks of its timing.
class CCountingScheduled : public qk_data::CScheduledExpression {
 public:
  int Checks = 0;
  bool IsNextTimeLE1(qk_expr::TTime64 now, qk_expr::TTime64 shift, qk_expr::TTime64& nearest) override {
    ++Checks;
    return CScheduledExpression::IsNextTimeLE1(now, shift, nearest);
  }
};

// Only elements whose tick has come are asked; the due marks of an element
// due at the last step and not at this one are cleared all the same; an
// element added to a timed section is timed from the next step, one
// taken out is no longer asked.
TEST(SchedulerTiming, OnlyDueElementsAreAskedAndTheListFollowsTheSection) {
  constexpr LONGLONG now = 40000000;
  SchedulerFixture f;
  auto* fast = f.Timed<CCountingScheduled>("fast", "1");
  auto* slow = f.Timed<CCountingScheduled>("slow", "10");
  f.sched.RegisterSection(f.s);
  f.sched.Kernel = &f.kernel;
  fast->NextTime = slow->NextTime = now;
  f.Step(now);
  EXPECT_TRUE(slow->DueFlags() & qk_data::xfDue1);
  EXPECT_EQ(1, slow->Checks);
  f.Step(now + 1000);
  EXPECT_EQ(1, slow->Checks) << "not due: not asked";
  EXPECT_FALSE(slow->DueFlags() & qk_data::xfDue1) << "the last step's due mark is cleared";
  EXPECT_TRUE(fast->DueFlags() & qk_data::xfDue1);
  EXPECT_EQ(2, fast->Checks);
  ASSERT_FALSE(f.kernel.Arms.empty());
  EXPECT_EQ(1000u, f.kernel.Arms.back().Delay) << "the earliest tick arms the scheduler";

  auto* late = f.Timed<CCountingScheduled>("late", "1");
  late->NextTime = now + 2000;
  const int before = f.Evaluations(late);
  f.s->RemoveId(fast);
  f.Step(now + 2000);
  EXPECT_EQ(before + 1, f.Evaluations(late)) << "added: timed";
  EXPECT_EQ(2, fast->Checks) << "taken out: not asked";
  EXPECT_EQ(now + 2000, fast->NextTime);
  f.s->AddId(fast);  // back in its section, as the tree's end expects it
}

// A preparation clears the due marks of its section's elements by moving
// the section's count of preparations, also when the section's slots have
// changed and are listed again. When the count wraps, a mark stored at the
// same count 2^32 preparations earlier is cleared, not taken for a current
// one.
TEST(SchedulerTiming, DueMarksStayClearedWhenListedAgainAndAcrossTheCountsWrap) {
  constexpr LONGLONG now = 40000000;
  SchedulerFixture f;
  auto* fast = f.Timed("fast", "1");
  auto* slow = f.Timed("slow", "10");
  f.sched.RegisterSection(f.s);
  f.sched.Kernel = &f.kernel;
  fast->NextTime = slow->NextTime = now;
  f.Step(now);
  ASSERT_TRUE(slow->DueFlags() & qk_data::xfDue1);
  f.Timed("late", "1");  // the section's slots change: they are listed again
  f.Step(now + 1000);
  EXPECT_FALSE(slow->DueFlags() & qk_data::xfDue1) << "due only at the step before the section was listed again";
  // slow's mark is still stored; as if it had been set 2^32 preparations
  // before the one that wraps the count to its stamp.
  ASSERT_TRUE(slow->ExpressionFlags & qk_data::xfDue1);
  f.s->DuePreparation = 0xFFFFFFFF;
  slow->DueStamp = 0;
  f.Step(now + 2000);
  EXPECT_EQ(0u, f.s->DuePreparation);
  EXPECT_FALSE(slow->DueFlags() & qk_data::xfDue1) << "not due at the wrapping preparation";
  EXPECT_TRUE(fast->DueFlags() & qk_data::xfDue1) << "due at the wrapping preparation";
}

TEST(SchedulerTiming, NoRegisteredSectionAsksForNoTimedActivation) {
  SchedulerFixture f;
  f.sched.Kernel = &f.kernel;
  f.sched.Prepare(qk_sys::srTimer);
  EXPECT_FALSE(f.sched.StateFlags & qk_vinst::sfPrepared);
  f.sched.Action(qk_sys::srTimer);
  ASSERT_EQ(1u, f.kernel.Arms.size());
  EXPECT_EQ(qk_sys::kArmNever, f.kernel.Arms[0].Delay);
  EXPECT_EQ(qk_sys::srInstrument, f.kernel.Arms[0].Reasons);
  // Reasons bit 4 only marks the scheduler prepared.
  f.sched.Prepare(qk_sys::srPrepareOnly);
  EXPECT_TRUE(f.sched.StateFlags & qk_vinst::sfPrepared);
}

// --- Backups -------------------------------------------------------------------------------------

// A storage that records what is stored ("open", "start 5", "store 0=2.5",
// "stop 1", "close") and fails the step it is told to.
class CRecordingStorage : public qk_bckp::CBackupStorage {
 public:
  std::vector<std::string> Calls;
  std::string FailAt;  // "open", "store" or "close"
  DWORD Initialize() override { return 0; }
  DWORD OpenBackup(DWORD, DWORD mode, DWORD, DWORD, const char*, DWORD& handle) override {
    Calls.push_back("open " + std::to_string(mode));
    handle = 42;
    return FailAt == "open" ? qk_err::ecBackupNotFound : 0;
  }
  DWORD StartStoringData(DWORD handle, DWORD record) override {
    Calls.push_back("start " + std::to_string(handle) + "/" + std::to_string(record));
    return 0;
  }
  DWORD StoreData(DWORD index, const qk_def::TValue& value) override {
    char text[32] = "";
    std::snprintf(text, sizeof text, "%g", qk_expr::ValueToLongReal(value));
    Calls.push_back("store " + std::to_string(index) + "=" + text);
    return FailAt == "store" ? qk_err::ecBackupBadItemIndex : 0;
  }
  DWORD StopStoringData(bool flush) override {
    Calls.push_back(std::string("stop ") + (flush ? "1" : "0"));
    return 0;
  }
  DWORD CloseBackup(DWORD, bool) override {
    Calls.push_back("close");
    return FailAt == "close" ? qk_err::ecBackupNotFound : 0;
  }
};

struct BackupFixture : SchedulerFixture {
  CRecordingStorage storage;
  qk_data::CVariable* x = nullptr;
  qk_data::CVariable* arr = nullptr;
  qk_data::CVariable* y = nullptr;

  BackupFixture() {
    c.PBackupStorage = &storage;
    c.BackupIndex = 0;
    auto* vars = c.Section("kept");
    vars->RTFlags |= qk_expr::rtfBackuped | qk_expr::rtfRun;
    vars->BackupPosition = 5;
    vars->Kind |= qk_sys::sskVariables;
    x = Kept(vars, "x", 0, nullptr);
    arr = Kept(vars, "arr", 1, "array [2 .. 4] of real");
    y = Kept(vars, "y", 2, nullptr);
    arr->StoreBackupArraySectionDescriptor(9);
    kept = vars;
  }
  ~BackupFixture() { c.PBackupStorage = nullptr; }
  qk_expr::CDataElementSection* kept = nullptr;

  qk_data::CVariable* Kept(qk_expr::CDataElementSection* vars, const char* name, INT index, const char* head) {
    auto* v = c.Element<qk_data::CVariable>(vars, name, qk_def::vtLongReal);
    if (head) {
      c.SetSource(head);
      EXPECT_TRUE(v->ReadArrayHead(kMsgHigh, msg, 0)) << msg;
    }
    v->InitElement(vars);
    EXPECT_EQ(0u, v->CreateRunData());
    v->RTFlags |= qk_expr::rtfBackuped;
    v->BackupIndex = index;
    vars->BackupChain.Queue(v);
    return v;
  }
  void Change(qk_data::CVariable* v, INT index, double value) {
    qk_def::TValue t = qk_test::Num(value);
    ASSERT_TRUE(v->SetValueErrorString(kMsgHigh, msg, t, index, qk_expr::smAssign, nullptr)) << msg;
    v->IncVSequenceNumber(index);
  }
};

TEST(SchedulerBackup, ChangedValuesAreStoredInQueueOrderAndTheStampFollows) {
  BackupFixture f;
  f.Change(f.y, 0, 2.5);
  f.Change(f.arr, 3, 7);
  f.Change(f.arr, 4, 8);
  DWORD handle = 0;
  ASSERT_TRUE(f.sched.RealizeBackupOfSection(true, true, true, f.kept, nullptr, -1, handle));
  // x did not change; the array's own record holds its indexes from the
  // range's low bound; the section record goes on behind it.
  const std::vector<std::string> expected = {
      "open 3", "start 42/5", "stop 0", "start 42/9", "store 1=7", "store 2=8", "stop 0",
      "start 42/5", "store 2=2.5", "stop 1", "close"};
  EXPECT_EQ(expected, f.storage.Calls);
  EXPECT_EQ(f.kept->ChangeCounter, f.kept->UpdateMode);

  // Nothing changed since: a whole-section write stores nothing new; one
  // element with an index stores only that index.
  f.storage.Calls.clear();
  f.Change(f.arr, 2, 6);
  ASSERT_TRUE(f.sched.RealizeBackupOfSection(true, true, true, f.kept, f.arr, 2, handle));
  EXPECT_EQ((std::vector<std::string>{"open 3", "start 42/5", "stop 0", "start 42/9", "store 0=6", "stop 0",
                                      "start 42/5", "stop 1", "close"}),
            f.storage.Calls);
}

TEST(SchedulerBackup, FailuresRaiseTheRuntimeErrorAndBackupMethodsAnswer) {
  struct Case {
    const char* failAt;
    const char* prefix;
  } cases[] = {
      {"open", "Chyba při otevření zálohy: "_cz},
      {"store", "Chyba při zálohování: "_cz},
      {"close", "Chyba při uzavření zálohy: "_cz},
  };
  for (const Case& k : cases) {
    BackupFixture f;
    qk_test::TakeRuntimeErrors();
    f.Change(f.x, 0, 1);
    f.storage.FailAt = k.failAt;
    DWORD handle = 0;
    EXPECT_FALSE(f.sched.RealizeBackupOfSection(true, true, true, f.kept, nullptr, -1, handle)) << k.failAt;
    const std::vector<std::string> errors = qk_test::TakeRuntimeErrors();
    ASSERT_EQ(1u, errors.size()) << k.failAt;
    const std::size_t at = errors[0].find(k.prefix);
    ASSERT_NE(std::string::npos, at) << errors[0];
    EXPECT_GT(errors[0].size(), at + std::strlen(k.prefix)) << "the storage's text follows";
  }

  // Backup() answers TRUE even when the storage fails; Backup(element) is
  // TRUE for an element of the section and FALSE otherwise.
  BackupFixture f;
  f.sched.ComputeIdShift();
  DWORD index = 0;
  ASSERT_TRUE(f.sched.SectionIndex(f.kept, index));
  f.storage.FailAt = "open";
  qk_def::TValue result{};
  char err[256] = "";
  ASSERT_TRUE(f.sched.Invoke(f.sched.MethodId(qk_sys::smBackup, index), nullptr, result, 255, err));
  EXPECT_TRUE(result.Boolean);
  qk_test::TakeRuntimeErrors();
  f.storage.FailAt.clear();
  qk_expr::TParameter p;
  p.DataElement = f.y;
  qk_def::TValue args[2] = {};
  qk_expr::SetValueDataElement(&args[0], &p);
  qk_def::SetValueInt32(&args[1], -1);
  ASSERT_TRUE(f.sched.Invoke(f.sched.MethodId(qk_sys::smBackupElement, index), args, result, 255, err));
  EXPECT_TRUE(result.Boolean);
  p.DataElement = f.a;  // not an element of this section
  ASSERT_TRUE(f.sched.Invoke(f.sched.MethodId(qk_sys::smBackupElement, index), args, result, 255, err));
  EXPECT_FALSE(result.Boolean);
  qk_def::SetValueInt32(&args[0], 3);  // not an element at all
  ASSERT_TRUE(f.sched.Invoke(f.sched.MethodId(qk_sys::smBackupElement, index), args, result, 255, err));
  EXPECT_FALSE(result.Boolean);
}

// --- Alarm events --------------------------------------------------------------------------------

class CAlarmEventRecorder : public qk_expr::CDataElementNotifyReceiver {
 public:
  std::vector<qk_expr::TAlarmEventNotify> Records;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void* data) override {
    if (kind == qk_expr::denkAlarmEvents && data) Records.push_back(*static_cast<qk_expr::TAlarmEventNotify*>(data));
  }
};

TEST(SchedulerAlarmEvents, RecordInKindOrderForOneExpressionAndForTheQueue) {
  qk_test::AlarmFixture f;
  CClockScheduler<> sched;
  sched.PCompiler = &f.c;
  f.c.PScheduler = &sched;
  auto* x = f.Element("x");
  CAlarmEventRecorder recorder;
  qk_expr::TReceiverHandle h = f.c.RegisterDENReceiver(qk_expr::denkAlarmEvents, &recorder, false, x, nullptr,
                                                       nullptr, 0, 0, 0);
  for (DWORD g = 0; g < qk_data::kAlarmLimitCount; ++g) x->LastSetOff[g] = qk_def::CUTC{2460000.0 + g, 0};
  // High alarm and low alarm set off, low warning finished; high warning quiet.
  x->AlarmFlags = qk_data::AlarmRisen(qk_data::alHiAlarm) | qk_data::AlarmFinished(qk_data::alLoWarning) |
                  qk_data::AlarmRisen(qk_data::alLoAlarm);
  auto check = [&](const qk_expr::TAlarmEventNotify& n) {
    ASSERT_EQ(3u, n.Count);
    EXPECT_EQ(qk_expr::aeLowAlarm, n.Events[0].Limit);
    EXPECT_EQ(qk_expr::aeSetOff, n.Events[0].Event);
    EXPECT_EQ(x->LastSetOff[qk_data::alLoAlarm].JulianDate, n.Events[0].EventTime.JulianDate);
    EXPECT_EQ(qk_expr::aeLowWarning, n.Events[1].Limit);
    EXPECT_EQ(qk_expr::aeFinish, n.Events[1].Event);
    EXPECT_NE(x->LastSetOff[qk_data::alLoWarning].JulianDate, n.Events[1].EventTime.JulianDate) << "the step's unique stamp";
    EXPECT_EQ(qk_expr::aeHighAlarm, n.Events[2].Limit);
    EXPECT_EQ(qk_expr::aeSetOff, n.Events[2].Event);
  };
  sched.RealizeNotificationOfAlarmEvents(x);
  ASSERT_EQ(1u, recorder.Records.size());
  check(recorder.Records[0]);

  // The queue of message 1559: one batch, each expression once.
  sched.QueueAlarmEvents(x);
  sched.QueueAlarmEvents(x);
  sched.RealizeNotificationOfAlarmEvents(nullptr);
  ASSERT_EQ(2u, recorder.Records.size());
  check(recorder.Records[1]);
  // Nothing pending: no notification.
  x->AlarmFlags = 0;
  sched.RealizeNotificationOfAlarmEvents(x);
  EXPECT_EQ(2u, recorder.Records.size());
  f.c.ForgetDENReceiver(h);
  f.c.PScheduler = &f.scheduler;
}

// --- Ids and the table ---------------------------------------------------------------------------

TEST(SchedulerIds, ShiftAndMaskFollowTheSectionCountAndNoSectionGivesNoId) {
  struct Case {
    int sections;
    DWORD shift, mask;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 3}, {3, 2, 3}, {4, 3, 7}, {7, 3, 7}, {8, 4, 15}};
  for (const Case& k : cases) {
    qk_test::CCountingCompiler c;
    CClockScheduler<> sched;
    sched.PCompiler = &c;
    for (int i = 0; i < k.sections; ++i) c.Section(("s" + std::to_string(i)).c_str());
    sched.ComputeIdShift();
    EXPECT_EQ(k.shift, sched.IdShift) << k.sections;
    EXPECT_EQ(k.mask, sched.SectionMask) << k.sections;
    qk_def::TValue result{};
    char err[64] = "";
    if (k.sections == 0) {
      EXPECT_FALSE(sched.Invoke(qk_sys::smBackup, nullptr, result, 63, err)) << "no section, no id";
    }
  }
  qk_test::CCountingCompiler c;
  CClockScheduler<> sched;
  sched.PCompiler = &c;
  for (int i = 0; i < 3; ++i) c.Section(("s" + std::to_string(i)).c_str());
  sched.ComputeIdShift();
  EXPECT_EQ(0x80000000u + (5u << 2) + 1u, sched.ProcedureId(5, 1));
  EXPECT_EQ((94u << 2) + 2u, sched.MethodId(94, 2));
}

TEST(SchedulerIds, EveryMethodOnAnAllowedAndARefusedSectionKind) {
  qk_test::CCountingCompiler c;
  CClockScheduler<> sched;
  sched.PCompiler = &c;
  struct Kind {
    const char* name;
    DWORD kind;
  } kinds[] = {{"variables", 0x200},     {"channels", 0x400},  {"scheduled", 0x100800}, {"archived", 0x300800},
               {"alarmed", 0x500800},    {"imported", 0x800000}};
  std::vector<qk_expr::CDataElementSection*> sections;
  for (const Kind& k : kinds) {
    auto* s = c.Section(k.name);
    s->Kind = k.kind;
    sections.push_back(s);
  }
  sections.back()->StateFlags |= qk_expr::sfRemoteSection;  // an imported module is remote
  auto* synchronized = c.Section("sync");
  synchronized->Kind = 0x800000;
  synchronized->Scope |= qk_attr::sfImportance;
  // Where each method is allowed: the section kinds by name.
  const std::string data = "variables channels scheduled archived alarmed";
  const std::vector<std::pair<DWORD, std::string>> allowed = {
      {81, data},         {82, data},         {83, "channels"},   {84, "channels"},   {85, "channels"},
      {86, data},         {87, data},         {88, data},         {89, data},         {90, data},
      {91, data},         {92, "scheduled archived alarmed"},     {93, "scheduled archived alarmed"},
      {94, "archived"},   {95, "archived"},   {96, "alarmed"},    {97, "alarmed"},    {98, "archived"},
      {99, "archived"},   {100, "sync"},      {101, "sync"},      {102, "imported sync"},
      {103, ""},          {104, ""},          {105, "imported sync"},
  };
  ASSERT_EQ(qk_sys::kLastSectionMethod - qk_sys::kFirstSectionMethod + 1, allowed.size());
  sections.push_back(synchronized);
  sched.ComputeIdShift();
  for (const auto& [number, where] : allowed) {
    std::string got;
    for (qk_expr::CDataElementSection* s : sections) {
      char name[32] = "";
      s->GetId(31, name);
      if (sched.IsProcedureAllowed(s, number, false)) {
        got += (got.empty() ? "" : " ") + std::string(name);
        continue;
      }
      // A call on a refused section kind is answered FALSE and leaves the
      // result alone.
      DWORD index = 0;
      ASSERT_TRUE(sched.SectionIndex(s, index));
      qk_def::TValue args[5] = {}, result{};
      qk_def::SetValueInt32(&result, 77);
      char err[64] = "";
      EXPECT_FALSE(sched.Invoke(sched.MethodId(number, index), args, result, 63, err)) << number << " " << name;
      EXPECT_EQ(77, result.Int32) << number << " " << name;
    }
    EXPECT_EQ(where, got) << number;
  }
  EXPECT_FALSE(sched.IsProcedureAllowed(sections[0], 43, false));
  EXPECT_FALSE(sched.IsProcedureAllowed(sections[0], 106, false));
}

// --- Synchronised and imported sections, history reading -------------------------------------------

// The local and remote sides of sections as the project manager keeps
// them: records each call.
class CRecordingSynchronizer : public qk_sys::ISectionSynchronizer {
 public:
  std::vector<std::string> Calls;
  bool SyncForsake(qk_expr::CDataElementSection* section, DWORD code) override {
    char name[32] = "";
    section->GetId(31, name);
    Calls.push_back(std::string("forsake ") + name + " " + std::to_string(code));
    return true;
  }
  bool CloseRemoteElement(qk_expr::CDataElementSection* section) override {
    char name[32] = "";
    section->GetId(31, name);
    Calls.push_back(std::string("close ") + name);
    return true;
  }
};

TEST(SchedulerSections, SynchronizationServerAndHistoryMethods) {
  qk_test::CCountingCompiler c;
  CClockScheduler<> sched;
  sched.PCompiler = &c;
  CRecordingSynchronizer sync;
  sched.Synchronizer = &sync;
  auto* pair = c.Section("pair");
  pair->Kind = qk_sys::sskImportedModule;
  pair->Scope |= qk_attr::sfImportance;
  auto* vars = c.Section("vars");
  vars->Kind = qk_sys::sskVariables;
  sched.ComputeIdShift();
  DWORD pairIndex = 0, varsIndex = 0;
  ASSERT_TRUE(sched.SectionIndex(pair, pairIndex));
  ASSERT_TRUE(sched.SectionIndex(vars, varsIndex));
  qk_def::TValue args[3] = {}, result{};
  char err[64] = "";
  EXPECT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smYieldActiveSynchronizeState, pairIndex), args, result, 63, err));
  qk_def::SetValueInt32(&args[0], 17);
  EXPECT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smYieldActiveSynchronizeStateCode, pairIndex), args, result, 63,
                           err));
  EXPECT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smDisconnectActiveServer, pairIndex), args, result, 63, err));
  // Refused where they do not apply: nothing reaches the sections' sides.
  EXPECT_FALSE(sched.Invoke(sched.MethodId(qk_sys::smYieldActiveSynchronizeState, varsIndex), args, result, 63, err));
  EXPECT_FALSE(sched.Invoke(sched.MethodId(qk_sys::smDisconnectActiveServer, varsIndex), args, result, 63, err));
  EXPECT_EQ((std::vector<std::string>{"forsake pair 0", "forsake pair 17", "close pair"}), sync.Calls);

  // History reading answers -1 outside archived sections and for an
  // argument that is no element, and stores nothing.
  auto* trend = c.Section("trend");
  trend->Kind = 0x300800;
  qk_def::SetValueLongReal(&args[2], 4.5);
  EXPECT_EQ(0xFFFFFFFFu, sched.GetFirstHistoricalValue(vars, args));
  EXPECT_EQ(0xFFFFFFFFu, sched.GetFirstHistoricalValue(trend, args));
  EXPECT_EQ(4.5, args[2].LongReal);
}

// An archived element of the history database: a script of values one
// day apart from day 2; a read at a time answers the first, a next read
// the one after the state's position (Words[0], 1-based). While pending,
// a read is kept and answered later through the engine's notifier with
// the reader's hint. (The tree ends its elements without their
// destructors: plain arrays.)
class CScriptedHistory : public qk_expr::CDataElement {
 public:
  double Values[2] = {12.5, 13.5};
  bool Pending = false;
  DWORD Failure = 0;  // a database error every read answers (0: none)
  size_t Queued = 0;  // reads kept (one answered at a time)
  DWORD QueuedRequest = 0, QueuedHint = 0;

  DWORD GetHistoricalValue(qk_def::TValue* value, INT, DWORD request, const qk_def::CUTC&,
                           qk_expr::TSequentialState* state, DWORD& count, qk_expr::CHistoricalValueInfo* info) override {
    if (Failure != 0) return Failure;
    if (Pending) {
      ++Queued;
      QueuedRequest = request;
      QueuedHint = count;
      return qk_data::ecDBPending;
    }
    const size_t i = request == qk_expr::hrNext && state ? size_t(state->Words[0]) : 0;
    if (i >= std::size(Values)) return qk_data::ecDBNoData;
    info->ClearTimes();
    if (value) qk_def::SetValueLongReal(value, Values[i]);
    info->UTC.JulianDate = 2.0 + double(i);
    info->SequentialState.Words[0] = DWORD(i + 1);
    if (state) state->Words[0] = DWORD(i + 1);
    return 0;
  }
  // The database's later answer to the read kept.
  void Answer(DWORD result) {
    ASSERT_EQ(1u, Queued);
    Queued = 0;
    qk_expr::THistoryNotify n;
    n.RequestKind = QueuedRequest;
    n.Hint = QueuedHint;
    n.Result = result;
    PExpressionEngine->DENotify(qk_expr::denkHistory, this, &n);
  }
};

TEST(SchedulerSections, MergedHistoryReadingAndLateValuesRunOnHistoricalValueRead) {
  constexpr DWORD kOnRead = 0x2345;
  qk_test::CCountingCompiler c;  // c.Scheduler records the section's event calls
  CClockScheduler<> sched;
  sched.PCompiler = &c;
  auto* trend = c.Section("trend");
  trend->Kind = 0x300800;
  trend->HistoricalValueReadId = kOnRead;
  auto* h = c.Element<CScriptedHistory>(trend, "level", qk_def::vtLongReal);
  h->Kind |= qk_expr::dkArchived;
  h->PExpressionEngine = &c;
  sched.ComputeIdShift();
  DWORD index = 0;
  ASSERT_TRUE(sched.SectionIndex(trend, index));
  qk_expr::TParameter p;
  p.DataElement = h;
  qk_def::TValue args[3] = {}, next[1] = {}, result{};
  char err[64] = "";
  qk_expr::SetValueDataElement(&args[0], &p);
  auto first = [&](double jd) {
    qk_def::SetValueLongReal(&args[1], jd);
    qk_def::SetValueLongReal(&args[2], -1);
    EXPECT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smGetFirstHistoricalValue, index), args, result, 63, err));
    return result.Card32;
  };
  auto following = [&] {
    qk_def::SetValueLongReal(&next[0], -1);
    EXPECT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smGetNextHistoricalValue, index), next, result, 63, err));
    return result.Card32;
  };

  // JD 1.0: merged reading through the merger, then its next value.
  ASSERT_EQ(0u, first(1.0));
  EXPECT_EQ(12.5, args[2].LongReal);
  EXPECT_EQ(0u, following());
  EXPECT_EQ(13.5, next[0].LongReal);
  EXPECT_EQ(qk_data::ecDBNoData, following());
  EXPECT_EQ(-1.0, next[0].LongReal);

  // A merged read that must be fetched first answers pending; the late
  // answer runs OnHistoricalValueRead with its code.
  h->Pending = true;
  EXPECT_EQ(qk_data::ecDBPending, first(1.0));
  EXPECT_EQ(-1.0, args[2].LongReal);
  ASSERT_EQ(1u, h->Queued);
  EXPECT_TRUE(c.Scheduler.Invocations.empty());
  h->Answer(0);
  ASSERT_EQ(1u, c.Scheduler.Invocations.size());
  EXPECT_EQ(kOnRead, c.Scheduler.Invocations[0].MethodId);
  EXPECT_EQ(0, c.Scheduler.Invocations[0].Arguments[0].Int32);

  // Any other JD reads the element itself; its late value too runs the
  // event, with the database's code.
  h->Pending = false;
  ASSERT_EQ(0u, first(2459000.5));
  EXPECT_EQ(12.5, args[2].LongReal);
  EXPECT_EQ(0u, following());
  EXPECT_EQ(13.5, next[0].LongReal);
  h->Pending = true;
  EXPECT_EQ(qk_data::ecDBPending, first(2459000.5));
  ASSERT_EQ(1u, h->Queued);
  h->Answer(qk_data::ecDBNoData);
  ASSERT_EQ(2u, c.Scheduler.Invocations.size());
  EXPECT_EQ(kOnRead, c.Scheduler.Invocations[1].MethodId);
  EXPECT_EQ(qk_data::ecDBNoData, DWORD(c.Scheduler.Invocations[1].Arguments[0].Int32));

  // A read the database fails answers its code in both modes: no run-time
  // error of the running element stops the application.
  h->Pending = false;
  h->Failure = qk_data::ecDBGeneric;
  h->RTFlags |= qk_expr::rtfRun;
  (void)qk_main::TakeStopRequests();
  EXPECT_EQ(qk_data::ecDBGeneric, first(2459000.5));
  EXPECT_EQ(qk_data::ecDBGeneric, following());
  EXPECT_EQ(qk_data::ecDBNoDataAndError, first(1.0));
  EXPECT_EQ(-1.0, args[2].LongReal) << "nothing is stored";
  EXPECT_EQ(0u, qk_main::TakeStopRequests());
  for (auto& v : args) qk_def::DoneValue(&v);
  qk_def::DoneValue(&next[0]);
  qk_def::DoneValue(&result);
}

// --- Binary streams ------------------------------------------------------------------------------

TEST(SchedulerStreams, SerializeAndDeserializeRoundTripWithGoldenBytes) {
  qk_test::CCountingCompiler c;
  CClockScheduler<> sched;
  sched.PCompiler = &c;
  auto* s = c.Section("vals");
  s->Kind = 0x200;
  char msg[kMsgHigh + 1] = "";
  auto make = [&](const char* name, DWORD type) {
    auto* v = c.Element<qk_data::CVariable>(s, name, type);
    v->InitElement(s);
    EXPECT_EQ(0u, v->CreateRunData());
    return v;
  };
  auto* flag = make("flag", qk_def::vtBoolean);
  auto* count = make("count", qk_def::vtInt32);
  auto* level = make("level", qk_def::vtLongReal);
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, 1);
  ASSERT_TRUE(flag->SetValueErrorString(kMsgHigh, msg, v, 0, qk_expr::smAssign, nullptr));
  qk_def::SetValueInt32(&v, -2);
  ASSERT_TRUE(count->SetValueErrorString(kMsgHigh, msg, v, 0, qk_expr::smAssign, nullptr));
  qk_def::SetValueLongReal(&v, 1.5);
  ASSERT_TRUE(level->SetValueErrorString(kMsgHigh, msg, v, 0, qk_expr::smAssign, nullptr));
  sched.ComputeIdShift();
  DWORD index = 0;
  ASSERT_TRUE(sched.SectionIndex(s, index));

  qk_def::TValue args[1] = {};
  qk_def::SetValueString(&args[0], 0, "");
  qk_def::TValue result{};
  char err[64] = "";
  ASSERT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smSerializeToStream, index), args, result, 63, err));
  EXPECT_TRUE(result.Boolean);
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(args[0].String, chars, length);
  const std::string golden("\x01" "\xFE\xFF\xFF\xFF" "\x00\x00\x00\x00\x00\x00\xF8\x3F", 13);
  EXPECT_EQ(golden, std::string(chars, length));

  // Back: change the values, deserialise, the old ones return.
  qk_def::SetValueLongReal(&v, 9);
  ASSERT_TRUE(level->SetValueErrorString(kMsgHigh, msg, v, 0, qk_expr::smAssign, nullptr));
  ASSERT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smDeserializeFromStream, index), args, result, 63, err));
  EXPECT_TRUE(result.Boolean);
  qk_def::TValue out{};
  ASSERT_TRUE(level->GetValueErrorString(kMsgHigh, msg, out, 0));
  EXPECT_EQ(1.5, qk_expr::ValueToLongReal(out));

  // A stream one byte short changes nothing.
  qk_def::SetValueLongReal(&v, 9);
  ASSERT_TRUE(level->SetValueErrorString(kMsgHigh, msg, v, 0, qk_expr::smAssign, nullptr));
  qk_def::SetValueBoolean(&v, 0);
  ASSERT_TRUE(flag->SetValueErrorString(kMsgHigh, msg, v, 0, qk_expr::smAssign, nullptr));
  qk_def::TValue shortArg{};
  qk_def::SetValueString(&shortArg, 11, golden.data());
  ASSERT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smDeserializeFromStream, index), &shortArg, result, 63, err));
  EXPECT_FALSE(result.Boolean);
  ASSERT_TRUE(flag->GetValueErrorString(kMsgHigh, msg, out, 0));
  EXPECT_FALSE(out.Boolean);
  ASSERT_TRUE(level->GetValueErrorString(kMsgHigh, msg, out, 0));
  EXPECT_EQ(9.0, qk_expr::ValueToLongReal(out));
  qk_def::DoneValue(&shortArg);

  // A string element: FALSE, the argument unchanged.
  make("name", qk_def::vtString);
  ASSERT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smSerializeToStream, index), args, result, 63, err));
  EXPECT_FALSE(result.Boolean);
  utilkit::DStrGet(args[0].String, chars, length);
  EXPECT_EQ(golden, std::string(chars, length));
  ASSERT_TRUE(sched.Invoke(sched.MethodId(qk_sys::smDeserializeFromStream, index), args, result, 63, err));
  EXPECT_FALSE(result.Boolean);
  // The text forms fail.
  EXPECT_FALSE(sched.Invoke(sched.MethodId(qk_sys::smSerializeToText, index), args, result, 63, err));
  qk_def::DoneValue(&args[0]);
}

// --- The database scheduler ------------------------------------------------------------------------

// A database server that counts the scheduler's calls.
class CCountingServer : public qk_db::CDBServer {
 public:
  int Connects = 0, Disconnects = 0, Writes = 0, Reads = 0;
  bool ConnectAnswer = true;
  bool ConnectDatabase(qk_comp::CCompiler*, DWORD, char*) override {
    ++Connects;
    return ConnectAnswer;
  }
  void DisconnectDatabase() override { ++Disconnects; }
  void WriteToDatabase() override { ++Writes; }
  void ExecuteReadRequests(bool) override { ++Reads; }
};

TEST(DBScheduler, ConnectsWritesAfterActionsAndConfirmationsAndDisconnects) {
  SchedulerFixture f;
  CClockScheduler<qk_db::CDBScheduler> db;
  db.PCompiler = &f.c;
  db.Kernel = &f.kernel;
  CCountingServer server;
  qk_db::CDBServer* previous = qk_db::PDBServer;
  qk_db::PDBServer = &server;
  DWORD state = 0;
  char err[64] = "";
  EXPECT_TRUE(db.Initialize(state, 63, err));
  server.ConnectAnswer = false;
  EXPECT_FALSE(db.Initialize(state, 63, err));
  EXPECT_EQ(2, server.Connects);
  db.Action(qk_sys::srTimer);
  EXPECT_EQ(1, server.Writes);
  db.DENotified(qk_expr::denkAlarm);
  EXPECT_EQ(2, server.Writes);
  db.DENotified(qk_expr::denkAlarmEvents);
  EXPECT_EQ(2, server.Writes);
  // The step's end writes the rows the step kept open, then reads.
  db.TimeStepBegin();
  EXPECT_TRUE(server.StepOpen());
  db.TimeStepEnd();
  EXPECT_FALSE(server.StepOpen());
  EXPECT_EQ(3, server.Writes);
  EXPECT_EQ(1, server.Reads);
  db.Finalize(false);
  EXPECT_EQ(1, server.Disconnects);
  qk_db::PDBServer = previous;
  // Without a server nothing is called and Initialize succeeds.
  EXPECT_TRUE(db.Initialize(state, 63, err));
  db.Action(qk_sys::srTimer);
  db.TimeStepEnd();
  EXPECT_EQ(3, server.Writes);
}

}  // namespace qk_sys_test
