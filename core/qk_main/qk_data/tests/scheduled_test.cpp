// Scheduled sections and expressions on a scripted clock: the timer
// attribute, due times with and without catch-up, the section condition
// once per step, reading without evaluating, actions, and server mirrors.
#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "qk/cp1250.h"
#include "qk_err/messages.h"

namespace qk_test {
namespace {

using namespace qk_data;

// Runs scheduled expressions against times the tests pass in themselves, so due times and
// evaluation counts are exact. The fixture holds a compiler, a section of the wanted kind and a
// variable that the expressions read as "a". Many tests build an element with Timed, set its
// NextTime, change the variable with SetA and run SchedulerPass, then compare values, counters or
// the new NextTime. The others read, set or describe single attributes without running a pass.
// Everything in one fixture shares the section, including its smallest period and its condition.
struct SchedFixture {
  CCountingCompiler c;
  CScheduledSection* s = nullptr;
  CVariable* a = nullptr;
  char msg[kMsgHigh + 1] = "";

  explicit SchedFixture(DWORD kind = dkScheduled) {
    // An array and not a pointer, so that sizeof gives the length: 6 bytes less the terminating
    // zero is 5.
    const char name[] = "sched";
    s = dynamic_cast<CScheduledSection*>(
        c.GlobalTree.AddSection(0, qk_expr::skHasAttributes, kind, sizeof name - 1, name));
    EXPECT_NE(nullptr, s);
    auto* vars = c.Section("values");
    a = c.Element<CVariable>(vars, "a", qk_def::vtLongReal);
    a->InitElement(vars);
    EXPECT_EQ(0u, a->CreateRunData());
  }
  // Builds an element ready for a pass. The expression and timer are read after InitElement, so a
  // timer given here replaces the timing taken from the container, and run data is created once
  // both are known. A null timer leaves the inherited timing in place.
  template <class T = CScheduledExpression>
  T* Timed(const char* name, const char* expression, const char* timer) {
    T* e = c.Element<T>(s, name, qk_def::vtLongReal);
    e->InitElement(s);  // takes the container's timing first
    c.SetSource(expression);
    EXPECT_EQ(kAttrDone, e->ReadAttributeData(kMsgHigh, msg, xaExpression, 0, false)) << msg;
    if (timer) {
      c.SetSource(timer);
      EXPECT_EQ(kAttrDone, e->ReadAttributeData(kMsgHigh, msg, xaTimer, 0, false)) << msg;
    }
    EXPECT_EQ(0u, e->CreateRunData());
    e->Initialize();
    return e;
  }
  // Assigns through the text form of the number. A failed ASSERT leaves just this function, so the
  // calling test goes on with the old value.
  void SetA(double x) { ASSERT_TRUE(a->SetValueErrorString(kMsgHigh, msg, Num(x), 0, qk_expr::smAssign, nullptr)); }
};

TEST(Scheduled, TimerAttributeGivesPeriodAndOffset) {
  SchedFixture f;
  struct Case {
    const char* timer;
    INT period, offset;
    const char* text;
  } cases[] = {
      {"10", 10000, kPeriodUndefined, "10"},
      {"2.5, 1", 2500, 1000, "2.5, 1"},
      {"infinite", kPeriodInfinite, kPeriodUndefined, "infinite"},
  };
  int n = 0;
  for (const Case& k : cases) {
    // The elements of all cases land in the same section, so each gets its own name: t0, t1, t2.
    const std::string name = "t" + std::to_string(n++);
    auto* e = f.Timed(name.c_str(), "a", k.timer);
    DWORD period = 0, offset = 0;
    // The timer is written in seconds and kept in milliseconds, so "2.5, 1" gives 2500 and 1000.
    // The infinite period is negative as an INT; for it GetPeriod1 returns false but still stores
    // the period, which is why the next check runs for every case and the offset check does not.
    EXPECT_EQ(k.period >= 0, e->GetPeriod1(period, offset)) << k.timer;
    EXPECT_EQ(DWORD(k.period), period) << k.timer;
    if (k.period >= 0) {
      EXPECT_EQ(DWORD(k.offset), offset) << k.timer;
    }
    TValue v{};
    ASSERT_EQ(kAttrDone, e->GetAttributeErrorString(kMsgHigh, f.msg, v, 0, xaTimer));
    EXPECT_EQ(k.text, AsText(v));
    qk_def::DoneValue(&v);
  }
}

// An element without a period is warned of when its reading ends (not the
// container, not one the system made), reads its undefined period and
// offset as 4294967.294 s, and leaves the section's smallest period at the
// top of the unsigned range (undefined and infinite are the two largest
// values there), which only defined, finite periods lower.
TEST(Scheduled, APeriodlessElementIsWarnedOfAndLowersNoMinimumPeriod) {
  SchedFixture f;
  EXPECT_EQ(0xFFFFFFFFu, f.s->MinimumPeriod);
  auto* none = f.Timed("none", "a", nullptr);
  auto* infinite = f.Timed("inf", "a", "infinite");
  // Accepts either of the two special values, since neither element so far has a finite period.
  EXPECT_GE(f.s->MinimumPeriod, 0xFFFFFFFEu);
  f.Timed("slow", "a", "10");
  f.Timed("fast", "a", "2.5, 1");
  f.Timed("slower", "a", "20");
  // The minimum of 10000, 2500 and 20000; the slower element added last does not raise it again.
  EXPECT_EQ(2500u, f.s->MinimumPeriod);

  // 4294967.294 is 0xFFFFFFFE milliseconds in seconds, the undefined value; the infinite one below
  // is a millisecond more.
  for (const auto& [attribute, seconds] :
       std::vector<std::pair<DWORD, double>>{{xaPeriod, 4294967.294}, {xaOffset, 4294967.294}}) {
    TValue v{};
    ASSERT_EQ(kAttrDone, none->GetAttributeErrorString(kMsgHigh, f.msg, v, 0, attribute));
    EXPECT_DOUBLE_EQ(seconds, v.LongReal) << attribute;
  }
  TValue v{};
  ASSERT_EQ(kAttrDone, infinite->GetAttributeErrorString(kMsgHigh, f.msg, v, 0, xaPeriod));
  EXPECT_DOUBLE_EQ(4294967.295, v.LongReal);

  // Infinite counts as a given period, so it brings no warning.
  infinite->ReadFinished(f.s, false);
  none->ReadFinished(f.s, true);
  // The flag is set and then cleared on the same element, so the one warning at the end shows that
  // the flag alone had held it back.
  none->RTFlags |= rtfCreatedBySystem;
  none->ReadFinished(f.s, false);
  EXPECT_TRUE(f.c.Warnings.empty());
  none->RTFlags &= ~rtfCreatedBySystem;
  none->ReadFinished(f.s, false);
  ASSERT_EQ(1u, f.c.Warnings.size());
  EXPECT_EQ("není definována perioda vyhodnocování, element nebude vyhodnocován"_cz, f.c.Warnings[0].Text);
}

// With catch-up each missed period gets a pass of its own: from 970001 with period 10000 the
// element is due at 970001, 980001 and 990001, and stops at 1000001. Without it, one pass jumps to
// the first grid time later than now; from 980000 that is 1010000, because 1000000 equals now and
// is not later.
TEST(Scheduled, DueTimesOnTheScriptedClock) {
  constexpr qk::LONGLONG t = 1000000;
  struct Case {
    const char* name;
    const char* timer;
    qk::LONGLONG next;   // NextTime before the passes
    bool catchUp;
    int passes;
    int due;             // how many passes found it due
    qk::LONGLONG after;  // NextTime after the passes
  } cases[] = {
      {"three missed periods, catch-up", "10", t - 30000 + 1, true, 5, 3, t + 1},
      {"three missed periods, no catch-up", "10", t - 30000 + 1, false, 5, 1, t + 1},
      {"exactly on the grid, no catch-up", "10", t - 20000, false, 3, 1, t + 10000},
      {"due now, no catch-up", "10", t, false, 3, 1, t + 10000},
      {"late by less than a period, no catch-up", "10", t - 9999, false, 3, 1, t + 1},
      {"late by one period, no catch-up", "10", t - 10000, false, 3, 1, t + 10000},
      {"period 0, catch-up", "0", t - 5, true, 4, 4, t},
      {"period 0, no catch-up", "0", t - 5, false, 4, 4, t},
      {"not yet due", "10", t + 1, true, 3, 0, t + 1},
      {"no period", nullptr, t - 30000, true, 3, 0, t - 30000},
  };
  for (const Case& k : cases) {
    // A new fixture for each case keeps the name "x" free and the timing untouched by the case
    // before.
    SchedFixture f;
    auto* e = f.Timed("x", "a + 1", k.timer);
    // Catch-up is already on in a new element, so just the cases without it change the flag.
    if (!k.catchUp) e->ExpressionFlags &= ~xfCatchUp1;
    e->SetNextTime1(qk_expr::TTime64(k.next));
    int due = 0;
    // The clock stands still at t between passes, so any further due pass comes from catching up
    // or from a period of 0. Due[0] belongs to the single element handed in.
    for (int i = 0; i < k.passes; ++i) due += SchedulerPass(f.c, {e}, qk::ULONGLONG(t)).Due[0];
    EXPECT_EQ(k.due, due) << k.name;
    EXPECT_EQ(k.after, e->NextTime) << k.name;
  }
}

TEST(Scheduled, NextTimeNearTheEndOfTheClockSaturates) {
  SchedFixture f;
  auto* e = f.Timed("x", "a", "10");
  e->SetNextTime1(qk_expr::TTime64(kNeverDue - 5));
  // Starts at the largest unsigned value, so any candidate time can lower it.
  qk_expr::TTime64 nearest = ~qk_expr::TTime64(0);
  EXPECT_FALSE(e->IsNextTimeLE1(0, 100, nearest));
  // The nearest time comes out as kNeverDue itself, not as the stored kNeverDue - 5.
  EXPECT_EQ(qk_expr::TTime64(kNeverDue), nearest);
  e->IncrementNextTime1(0, 0, nearest, true);
  // Adding the period of 10000 to kNeverDue - 5 would pass the end of the clock; the sum is held
  // at kNeverDue.
  EXPECT_EQ(kNeverDue, e->NextTime);
}

TEST(Scheduled, EvaluatedByTheSchedulerNotByReaders) {
  SchedFixture f;
  auto* e = f.Timed("x", "a * 10", "1");
  e->SetNextTime1(0);
  f.SetA(2);
  SchedulerPass(f.c, {e}, 0);
  DWORD err = 0;
  EXPECT_DOUBLE_EQ(20.0, e->GetReal(err));
  // The count is kept because an unchanged 20 alone would not tell a stored value from a new
  // evaluation.
  const int evaluations = f.c.Evaluations[e->PExpression];
  f.SetA(3);
  // A new step begins, so the old value cannot be explained by the reader still being in the step
  // that computed it.
  f.c.NextStep();
  EXPECT_DOUBLE_EQ(20.0, e->GetReal(err)) << "an instrument reads the last evaluated value";
  EXPECT_EQ(evaluations, f.c.Evaluations[e->PExpression]);
  e->Evaluate(e->ExpressionFlags & kEvaluatePassMask);
  EXPECT_DOUBLE_EQ(20.0, e->GetReal(err)) << "not due: the action is not allowed";
  // This flag evaluates without regard to the due time: 3 * 10 gives 30.
  e->Evaluate(xfEvaluateNow);
  EXPECT_DOUBLE_EQ(30.0, e->GetReal(err)) << "forced";
}

// The condition belongs to the section's common container, and both elements depend on it. Its
// counter rises by one a pass although two elements are due, and it is evaluated again in the next
// pass because the variable may have changed.
TEST(Scheduled, SectionConditionIsEvaluatedOncePerStepForAllElements) {
  SchedFixture f;
  // The section owns its common container.
  auto* container = utilkit::StorageNew<CScheduledExpression>();
  container->PExpressionEngine = &f.c;
  container->Section = f.s;
  // Marks the element as the section's container before its condition is read.
  container->RTFlags |= rtfCommonContainer;
  f.s->CommonContainer = container;
  f.c.SetSource("a < 3");
  ASSERT_EQ(kAttrDone, container->ReadAttributeData(kMsgHigh, f.msg, xaCondition, 0, false)) << f.msg;
  auto* x = f.Timed("x", "a + 1", "1");
  auto* y = f.Timed("y", "a + 2", "1");
  for (auto* e : {x, y}) e->SetNextTime1(0);

  DWORD err = 0;
  struct Pass {
    double a;
    int conditions;  // condition evaluations so far
    double x, y;
  } passes[] = {{2, 1, 3, 4}, {5, 2, 3, 4}, {1, 3, 2, 3}};
  qk::ULONGLONG now = 0;
  for (const Pass& p : passes) {
    f.SetA(p.a);
    SchedulerPass(f.c, {x, y}, now);
    // Moves on by exactly the period of 1 s, so both elements are due in each pass.
    now += 1000;
    EXPECT_EQ(p.conditions, f.c.Evaluations[container->PCondition]) << p.a;
    EXPECT_DOUBLE_EQ(p.x, x->GetReal(err)) << p.a;
    EXPECT_DOUBLE_EQ(p.y, y->GetReal(err)) << p.a;
  }
}

// The words accepted by reading depend on the kind of the element, and so does the message for a
// wrong one: without alarm bits "only_alarm" is refused with the shorter keyword list, while an
// element with both abilities names the archive and alarm words too. SetAction has no way to
// report a refusal, so it turns an action the kind does not support into acDisabled.
TEST(Scheduled, ActionWordsAndSetAction) {
  struct ReadCase {
    DWORD elementKind;  // kind bits of the element beyond the archived ones
    const char* word;
    bool ok;
    const char* error;
    DWORD action;
  } reads[] = {
      {0, "only_alarm", false, qk_err_::_Expected_action_keyword, 0},
      {0, "disabled", true, nullptr, acDisabled},
      {0, "enabled", true, nullptr, acEnabled},
      {kAlarmArchiveKindAll, "only_alarm", true, nullptr, acOnlyAlarm},
      {kAlarmArchiveKindAll, "only_archive", true, nullptr, acOnlyArchive},
      {0, "sometimes", false, qk_err_::_Expected_action_AR_AL_keyword, 0},
  };
  for (const ReadCase& k : reads) {
    SchedFixture f(kArchivedKindAll);
    auto* e = f.c.Element<CArchivedExpression>(f.s, "x", qk_def::vtLongReal);
    // The bits have to be there before the word is read, since they decide which words are valid.
    e->Kind |= k.elementKind;
    f.c.SetSource(k.word);
    EXPECT_EQ(k.ok ? kAttrDone : kAttrFailed, e->ReadAttributeData(kMsgHigh, f.msg, xaAction, 0, false)) << k.word;
    if (k.ok)
      EXPECT_EQ(k.action, e->GetAction()) << k.word;
    else
      EXPECT_STREQ(k.error, f.msg) << k.word;
  }

  struct SetCase {
    DWORD kind;
    DWORD action;
    DWORD got;
  } sets[] = {
      {kArchivedExpressionKind, acOnlyArchive, acOnlyArchive},
      {kArchivedExpressionKind, acOnlyAlarm, acDisabled},
      {kArchivedExpressionKind | kAlarmedKindAll, acOnlyAlarm, acOnlyAlarm},
      {kScheduledExpressionKind, acOnlyArchive, acDisabled},
      {kScheduledExpressionKind, acEnabled, acEnabled},
      {kScheduledExpressionKind, acDisabled, acDisabled},
  };
  for (const SetCase& k : sets) {
    CScheduledExpression e;
    e.Kind = k.kind;
    e.SetAction(k.action);
    EXPECT_EQ(k.got, e.GetAction()) << std::hex << k.kind << " " << k.action;
  }
}

// The remote section's refresh as a server mirror reads it.
class CScriptedRefresh : public CRefreshSource {
 public:
  qk::LONGLONG Next = 0;
  DWORD Interval = 0;
  qk::LONGLONG Now = 0;
  // Gives the same answer for any section and always reports success, so a test controls freshness
  // through the three fields alone.
  bool GetRefresh(qk_expr::CDataElementSection*, qk::LONGLONG& next, DWORD& interval) override {
    next = Next;
    interval = Interval;
    return true;
  }
  qk::LONGLONG CurrentTime() override { return Now; }
};

TEST(Scheduled, ServerMirrorIsNotMarkedWhileItsRefreshIsFresh) {
  SchedFixture f;
  CRecordingCommunicator comm;
  auto* e = f.c.Element<CScheduledExpression>(f.s, "m", qk_def::vtLongReal);
  e->RTFlags |= qk_expr::rtfCommunicated;
  e->PCommunicator = &comm;
  e->InitElement(f.s);
  ASSERT_EQ(0u, e->CreateRunData());
  // Set after the run data exists; it is this flag that makes MarkErrorString ask the refresh
  // source.
  e->StateFlags |= sfServerMirror;
  CScriptedRefresh refresh;
  // The source is shared beyond this test and refresh is a local object, so the previous one is
  // kept and put back before the test ends.
  CRefreshSource* previous = SetRefreshSource(&refresh);
  refresh.Interval = 1000;
  refresh.Next = 5000;
  // Starts at 1 so that the 0 expected below proves the call wrote it.
  qk::BYTE marked = 1;
  refresh.Now = 4000;  // 4000 + 750 < 5000: fresh
  EXPECT_TRUE(e->MarkErrorString(kMsgHigh, f.msg, 0, 0, marked)) << "fresh is no failure";
  EXPECT_EQ(0, marked);
  EXPECT_TRUE(comm.Inputs.empty());
  // The comparison is strict: at equality the mirror no longer counts as fresh, and the mark goes
  // to the communicator as one input.
  refresh.Now = 4250;  // 4250 + 750 = 5000: due for refresh
  e->MarkErrorString(kMsgHigh, f.msg, 0, 0, marked);
  EXPECT_EQ(1u, comm.Inputs.size());
  SetRefreshSource(previous);
  e->DestroyRunData();
}

// A scheduled element's attributes as an inspector and the source text get
// them, and the edit flags of its type and expression.
TEST(Scheduled, AttributesAreDescribedWithTheirSourceTexts) {
  SchedFixture f;
  auto* e = f.c.Element<CScheduledExpression>(f.s, "x", qk_def::vtLongReal);
  // The edit flag is set before CreateEditData and before any attribute is read, so that the
  // source texts are there to describe later.
  e->RTFlags |= qk_expr::rtfEdit;
  e->CreateEditData();
  e->InitElement(f.s);
  // Neither type nor expression given: both are edited through the head.
  EXPECT_EQ(qk_expr::eiNotInPlace, e->GetAttributeEditInfo(vaType, 0));
  EXPECT_EQ(qk_expr::eiNotInPlace, e->GetAttributeEditInfo(xaExpression, 0));
  for (const auto& [attribute, text] : std::vector<std::pair<DWORD, const char*>>{
           {xaExpression, "a + 1"}, {xaTimer, "2 * 5, 1"}, {xaCondition, "a > 2"}, {xaAction, "disabled"}}) {
    f.c.SetSource(text);
    ASSERT_EQ(kAttrDone, e->ReadAttributeData(kMsgHigh, f.msg, attribute, 0, false)) << text << ": " << f.msg;
  }
  const struct {
    DWORD attribute;
    const char* text;
  } cases[] = {
      {xaExpression, "a + 1"}, {xaTimer, "2 * 5, 1"}, {xaCondition, "a > 2"}, {xaAction, "disabled"},
  };
  for (const auto& k : cases) {
    char text[256] = "";
    bool isDefault = false;
    // A result other than 0 means there is something to describe, the opposite of SetAttributeData
    // below, where 0 is success. The text comes back as it was typed: "2 * 5, 1" is not reduced to
    // "10, 1".
    EXPECT_NE(0u, e->DescribeAttributeData(k.attribute, 0, nullptr, isDefault, 255, text)) << k.attribute;
    EXPECT_STREQ(k.text, text) << k.attribute;
  }
  // An editor changes the condition through its text.
  char edited[] = "a < 1";
  bool rebuild = false;
  // The new text replaces the earlier "a > 2", and describing the attribute again shows the
  // change.
  ASSERT_EQ(0u, e->SetAttributeData(1, xaCondition, -1, edited, rebuild));
  char condition[64] = "";
  bool conditionDefault = false;
  e->DescribeAttributeData(xaCondition, 0, nullptr, conditionDefault, 63, condition);
  EXPECT_STREQ("a < 1", condition);
  // The right operand is missing, so the text does not parse and an error code comes back in place
  // of 0.
  char broken[] = "a <";
  EXPECT_EQ(0xE1201000u, e->SetAttributeData(1, xaCondition, -1, broken, rebuild));
  // The expression was given: the type is then the one that cannot be edited.
  EXPECT_EQ(qk_expr::eiOtherGiven, e->GetAttributeEditInfo(vaType, 0));
  EXPECT_EQ(0u, e->GetAttributeEditInfo(xaExpression, 0));
  // An undefined offset writes the period alone; "infinite" has no expression.
  auto* t = f.Timed("t", "a", "infinite");
  char text[64] = "";
  bool isDefault = false;
  t->DescribeAttributeData(xaTimer, 0, nullptr, isDefault, 63, text);
  EXPECT_STREQ("infinite", text);
}

}  // namespace
}  // namespace qk_test
