// Alarm evaluation as scenarios: value, tick count and step in; the alarm
// state word, the events of the scheduler's notification and the change
// of the sequence number out. Constant and expression limits, numeric and
// boolean kinds, set-off and finish delays, consecutive transitions, an
// undefined warning, the unnatural order of the low limits, the data flow
// comparing fresh limits, and deadlines across the wrap of the tick count.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "alarm_fixture.h"

namespace qk_test {
namespace {

using namespace qk_data;

// State bits of the four limits.
constexpr DWORD LwRisen = 0x1, LwActive = 0x2, LwFinished = 0x4;
// The four groups lie five bits apart in the order low warning, high warning, low alarm, high
// alarm. The limit index in the event strings runs differently: 0 low alarm, 1 low warning, 3 high
// warning, 4 high alarm. So LwRisen goes with S1 and LaRisen with S0.
constexpr DWORD HwRisen = 0x20, HwActive = 0x40, HwFinished = 0x80;
constexpr DWORD LaRisen = 0x400, LaActive = 0x800;
constexpr DWORD HaRisen = 0x8000, HaActive = 0x10000, HaFinished = 0x20000;
// With a set-off delay of 2 s, a wait begun here ends at tick 1000 after the wrap: 1000 ms before
// it and 1000 ms after. The scenario therefore expects nothing at 999 and the event at 1000.
constexpr DWORD kWrapStart = 0xFFFFFC18;  // 1000 ms before the tick count wraps

// Steps of one scenario run on the same element, so each expectation depends on the steps before
// it. Risen and finished last for one evaluation; the next one turns them into active or clear, or
// into the opposite transition.
struct TAlarmStep {
  double x;  // a (or b for a boolean element)
  DWORD tick;
  DWORD status;        // AlarmFlags AND the alarm_status mask
  const char* events;  // "S3 F4": set-off or finish and limit index
  // Expected true only in scenarios with dataFlow; without it the number must stay put even when
  // an event occurs.
  bool sequence = false;
  // Written to l in every step, so a scenario whose limit reads l has to give it each time or it
  // falls back to 0.
  double limit = 0;  // l
};

struct TScenario {
  const char* name;
  DWORD type;
  const char* expression;
  std::vector<std::pair<DWORD, const char*>> attributes;
  bool dataFlow;
  std::vector<TAlarmStep> steps;
};

TEST(AlarmScenario, StatesEventsAndSequenceNumbers) {
  // Durations are in seconds, ticks in milliseconds. In the set-off scenario the value 50 at 2500
  // drops the wait begun at 1000; the new wait from 3500 is still open at 5000 and ends at 5500.
  const DWORD hwSetOff = DWORD(laFirstSetOffDuration) + DWORD(alHiWarning);
  // The finish wait begun at 100 is dropped by the 85 at 600. It starts again at 700, so 1600 is
  // still active and 1700 finishes.
  const DWORD hwFinish = DWORD(laFirstFinishDuration) + DWORD(alHiWarning);
  const TScenario scenarios[] = {
      {"constant numeric limits",
       qk_def::vtLongReal,
       "a",
       {{laLoWarning, "20"}, {laHiWarning, "80"}, {laLoAlarm, "10"}, {laHiAlarm, "90"}},
       false,
       {{50, 0, 0, ""},
        {85, 0, HwRisen, "S3"},
        {85, 0, HwActive, ""},
        {95, 0, HwActive | HaRisen, "S4"},
        {50, 0, HwFinished | HaFinished, "F3 F4"},
        {50, 0, 0, ""},
        {5, 0, LwRisen | LaRisen, "S0 S1"}}},  // the record in kind order: low alarm first
      {"set-off delay restarted by an interruption",
       qk_def::vtLongReal,
       "a",
       {{laHiWarning, "80"}, {hwSetOff, "2"}},
       false,
       {{85, 1000, 0, ""},
        {85, 2000, 0, ""},
        {50, 2500, 0, ""},
        {85, 3500, 0, ""},
        {85, 5000, 0, ""},
        {85, 5500, HwRisen, "S3"}}},
      {"finish delay",
       qk_def::vtLongReal,
       "a",
       {{laHiWarning, "80"}, {hwFinish, "1"}},
       false,
       {{85, 0, HwRisen, "S3"},
        {50, 100, HwActive, ""},
        {85, 600, HwActive, ""},
        {50, 700, HwActive, ""},
        {50, 1600, HwActive, ""},
        {50, 1700, HwFinished, "F3"},
        {50, 1800, 0, ""}}},
      {"risen to finished and finished to risen",
       qk_def::vtLongReal,
       "a",
       {{laHiWarning, "80"}},
       false,
       {{85, 0, HwRisen, "S3"}, {50, 0, HwFinished, "F3"}, {85, 0, HwRisen, "S3"}, {85, 0, HwActive, ""}}},
      {"an undefined warning lets the alarm be checked",
       qk_def::vtLongReal,
       "a",
       {{laHiAlarm, "90"}},
       false,
       {{95, 0, HaRisen, "S4"}, {95, 0, HaActive, ""}, {50, 0, HaFinished, "F4"}}},
      {"a defined warning that does not hold keeps the alarm unchecked",
       qk_def::vtLongReal,
       "a",
       {{laLoWarning, "20"}, {laLoAlarm, "10"}},
       false,
       {{15, 0, LwRisen, "S1"}, {5, 0, LwActive | LaRisen, "S0"}}},
      {"unnatural order of the low limits checks the low alarm alone",
       qk_def::vtLongReal,
       "a",
       {{laLoWarning, "10"}, {laLoAlarm, "20"}},
       false,
       {{15, 0, LaRisen, "S0"}, {5, 0, LwRisen | LaActive, "S1"}}},
      {"deadlines across the wrap of the tick count",
       qk_def::vtLongReal,
       "a",
       {{laHiWarning, "80"}, {hwSetOff, "2"}},
       false,
       {{85, kWrapStart, 0, ""}, {85, 0xFFFFFFFF, 0, ""}, {85, 999, 0, ""}, {85, 1000, HwRisen, "S3"}}},
      {"boolean limits: a constant and an expression",
       qk_def::vtLongReal,
       "a",
       {{laHiWarning, "true"}, {laHiAlarm, "a > 90"}},
       false,
       {{50, 0, HwRisen, "S3"}, {95, 0, HwActive | HaRisen, "S4"}, {50, 0, HwActive | HaFinished, "F4"}}},
      {"boolean element",
       qk_def::vtBoolean,
       "b",
       {{laHiAlarm, "b"}},
       false,
       {{1, 0, HaRisen, "S4"}, {0, 0, HaFinished, "F4"}, {0, 0, 0, ""}}},
      {"data flow compares fresh limit values",
       qk_def::vtLongReal,
       "a",
       {{laHiWarning, "l"}},
       true,
       {{50, 0, 0, "", true, 80},
        {50, 0, 0, "", false, 80},
        {50, 0, HwRisen, "S3", true, 40},
        {50, 0, HwActive, "", false, 40},
        {50, 0, HwFinished, "F3", true, 70}}},
      {"warning and alarm in one evaluation: one notification, one change",
       qk_def::vtLongReal,
       "a",
       {{laHiWarning, "80"}, {laHiAlarm, "90"}},
       true,
       {{95, 0, HwRisen | HaRisen, "S3 S4", true}, {95, 0, HwActive | HaActive, "", false}}},
  };
  for (const TScenario& sc : scenarios) {
    // A new fixture for each scenario resets the ticks and the scripted answers and brings a new
    // scheduler, so no state or notification carries over.
    AlarmFixture f;
    auto* e = f.Element("t", sc.type);
    f.Start(e, sc.expression, sc.attributes);
    if (sc.dataFlow) e->RTFlags |= qk_expr::rtfTrackAttributes;
    int i = 0;
    for (const TAlarmStep& st : sc.steps) {
      if (sc.type == qk_def::vtBoolean)
        f.Set(f.b, Bool(st.x != 0));
      else
        f.Set(f.a, Num(st.x));
      f.Set(f.l, Num(st.limit));
      // Taken after the inputs are set, so that only a change made by the evaluation itself
      // counts.
      const std::uintptr_t before = e->ASequence;
      f.Step(e, st.tick);
      EXPECT_EQ(st.status, e->AlarmFlags & kAlarmStatusMask) << sc.name << ", step " << i;
      // Must be read before TakeEvents, which clears the list. TakeEvents also joins the events of
      // several notifications into one string, so "S3 S4" alone would not show that they came in
      // one record.
      const size_t notifications = f.scheduler.Notifications.size();
      EXPECT_EQ(st.events, f.scheduler.TakeEvents()) << sc.name << ", step " << i;
      EXPECT_LE(notifications, 1u) << sc.name << ", step " << i;
      EXPECT_EQ(st.sequence, e->ASequence != before) << sc.name << ", step " << i;
      ++i;
    }
  }
}

TEST(AlarmScenario, FailingLimitExpressionCountsAsNotMet) {
  AlarmFixture f;
  auto* e = f.Element("t");
  // 100 / l fails while l is 0; an unordered low limit would count as met,
  // a failed one does not.
  f.Start(e, "a", {{laLoWarning, "100 / l"}});
  f.Set(f.a, Num(50));
  f.Set(f.l, Num(0));
  f.Step(e, 0);
  EXPECT_EQ("", f.scheduler.TakeEvents());
  EXPECT_EQ(0u, e->AlarmFlags & kAlarmStatusMask);
  // Now the limit is 100 / 1 = 100 and 50 lies below it, so the low warning sets off: the earlier
  // failure does not stick.
  f.Set(f.l, Num(1));
  f.Step(e, 0);
  EXPECT_EQ("S1", f.scheduler.TakeEvents());
}

TEST(AlarmScenario, WarningWithoutItsOwnMessageCopiesTheMessage) {
  AlarmFixture f;
  auto* e = f.Element("t");
  f.Start(e, "a", {{laMessage, "'kotel: ' + 'teplota'"}, {laHiWarning, "80"}, {laHiAlarm, "90"}});
  // Both flags are set by Start alone, before any step, although only the message has a source
  // text.
  EXPECT_TRUE(e->ConstantFlags & cfMessage);
  EXPECT_TRUE(e->ConstantFlags & cfWarningMessage);
  EXPECT_EQ("kotel: teplota", AlarmText(e->Message)) << "a constant message is evaluated once";
  // Still empty despite its constant flag: the copy is made during evaluation, not at the start.
  EXPECT_EQ("", AlarmText(e->WarningMessage));
  // 85 lies between the limits 80 and 90, so the warning is set off without the alarm.
  f.Set(f.a, Num(85));
  f.Step(e, 0);
  EXPECT_EQ("kotel: teplota", AlarmText(e->WarningMessage));
  EXPECT_EQ("kotel: teplota", f.Attribute(e, laWarningText));
}

TEST(AlarmScenario, PublishedSectionPreparesForcedUpdates) {
  AlarmFixture f;
  CRecordingPublisher publisher;
  CAlarmPublisher* previous = SetAlarmPublisher(&publisher);
  auto* e = f.Element("t");
  f.Start(e, "a", {{laHiWarning, "80"}});
  f.Set(f.a, Num(85));
  f.Step(e, 0);
  EXPECT_TRUE(publisher.Updates.empty()) << "not published";
  // The scope is set after Start and still takes effect, so it is consulted during evaluation.
  f.s->Scope |= qk_expr::scExported;
  f.Step(e, 0);  // active: no event
  // With no finish delay the warning finishes in this very step; that event accounts for the
  // single update expected below, the active step before it adding none.
  f.Set(f.a, Num(50));
  f.Step(e, 0);
  ASSERT_EQ(1u, publisher.Updates.size());
  EXPECT_EQ(e, publisher.Updates[0]);
  SetAlarmPublisher(previous);
}

}  // namespace
}  // namespace qk_test
