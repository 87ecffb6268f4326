// Alarm sections and alarmed expressions: the event procedures of the
// element and the section in their order with their arguments, the
// section's event table (identification, the list offered to the
// development environment, the native procedures Confirm and
// ConfirmAllEvents), the archive condition of alarm_and_archive sections,
// reading the attributes from source, who may write them, describing, the
// archive timer and the alarm chain, and the alarm history reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarm_fixture.h"
#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"

namespace qk_test {
namespace {

using namespace qk_data;

// The element's and the section's method ids differ, so a recorded invocation shows by its
// MethodId alone whose procedure ran and the order of the calls can be checked.
constexpr DWORD kElementHiAlarm = 0x80000015, kElementLimitEvent = 0x80000010, kElementConfirmation = 0x80000011;
constexpr DWORD kSectionHiAlarm = 0x80000025, kSectionLimitEvent = 0x80000020, kSectionConfirmation = 0x80000021;

// Declares the section's procedure of the row as the application would.
void DeclareSectionEvent(CAlarmDatabaseSection* s, const char* name, const char* signature, DWORD methodId) {
  // IdentifyEventProcedure gives back the event's id here, and the assignment below needs it. A
  // failed ASSERT leaves only this helper: the test that called it goes on with the event
  // unassigned.
  DWORD id = 0, word = 0;
  bool f1 = true, f2 = false;
  ASSERT_TRUE(s->IdentifyEventProcedure(63, name, 255, signature, id, f1, f2, word)) << name;
  // Identifying only marks the event as declared. Until a method id is assigned here the section
  // runs nothing for it, as EventsDeclaredButNeverMappedRunNothing shows.
  s->AssignEventMethodId(id, methodId);
}

// Follows one high alarm with the limit 90 through set-off, finish and confirmation. At each stage
// the element's own procedure must run before the section's procedure for the same event, and the
// per-limit procedure before LimitEvent.
TEST(Alarm, EventProceduresInOrderWithTheirArguments) {
  AlarmFixture f;
  auto* e = f.Element("t");
  // The scheduler's table is keyed by section and full signature, and RemapMethods below fills the
  // element's ids from it, so the entries must be there first. An event without an entry, such as
  // the low alarm, keeps kNoEventMethod.
  f.scheduler.Ids[{f.s, "On_t_HiAlarm#llR"}] = kElementHiAlarm;
  f.scheduler.Ids[{f.s, "On_t_LimitEvent#IllR"}] = kElementLimitEvent;
  f.scheduler.Ids[{f.s, "On_t_Confirmation#IR"}] = kElementConfirmation;
  DeclareSectionEvent(f.s, "OnNumericalHiAlarm", "OnNumericalHiAlarm#&RllR", kSectionHiAlarm);
  DeclareSectionEvent(f.s, "OnNumericalLimitEvent", "OnNumericalLimitEvent#&RIllR", kSectionLimitEvent);
  DeclareSectionEvent(f.s, "OnNumericalConfirmation", "OnNumericalConfirmation#&RIR", kSectionConfirmation);
  f.Start(e, "a", {{laHiAlarm, "90"}});
  e->RemapMethods(f.s);
  EXPECT_EQ(kElementHiAlarm, e->AlarmEventIds[aerHiAlarm]);
  EXPECT_EQ(kNoEventMethod, e->AlarmEventIds[aerLoAlarm]);

  // The step's date is fixed before the value changes, so the set-off time must be exactly
  // 2460000.5 and can be compared without a tolerance.
  f.c.StepJD = 2460000.5;
  // 95 lies above the limit 90, so the next step sets the high alarm off. That one change gives
  // four calls: HiAlarm for the element and the section, then LimitEvent for both.
  f.Set(f.a, Num(95));
  f.Step(e, 0);
  const double setOff = e->LastSetOff[alHiAlarm].JulianDate;
  EXPECT_EQ(2460000.5, setOff);
  auto& calls = f.scheduler.Invocations;
  ASSERT_EQ(4u, calls.size());
  const DWORD order[] = {kElementHiAlarm, kSectionHiAlarm, kElementLimitEvent, kSectionLimitEvent};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(order[i], calls[i].MethodId) << i;
  // The element's per-limit procedure: SetOff, Finish, SetOffUTC.
  EXPECT_TRUE(calls[0].Arguments[0].Boolean);
  EXPECT_FALSE(calls[0].Arguments[1].Boolean);
  EXPECT_EQ(setOff, calls[0].Arguments[2].LongReal);
  // The section's: the element by reference first.
  EXPECT_EQ(qk_expr::kByRefElement + qk_def::vtLongReal, calls[1].Arguments[0].Type);
  // The reference is a TParameter behind BufBlock that points to the element. It takes place 0, so
  // the section's other arguments sit one place further than the element's: SetOff is 0 there and
  // 1 here, SetOffUTC 2 there and 3 here.
  EXPECT_EQ(e, static_cast<qk_expr::TParameter*>(calls[1].Arguments[0].BufBlock)->DataElement);
  EXPECT_TRUE(calls[1].Arguments[1].Boolean);
  EXPECT_EQ(setOff, calls[1].Arguments[3].LongReal);
  // LimitEvent: LimitType 2 (high alarm), SetOff, Finish, SetOffUTC.
  EXPECT_EQ(2, calls[2].Arguments[0].Int32);
  EXPECT_TRUE(calls[2].Arguments[1].Boolean);
  EXPECT_EQ(2, calls[3].Arguments[1].Int32);
  EXPECT_FALSE(calls[3].Arguments[3].Boolean);

  // A finish: SetOff false, Finish true.
  calls.clear();
  // 50 is back under the limit 90, which ends the alarm. The same four procedures run again; only
  // SetOff and Finish change places.
  f.Set(f.a, Num(50));
  f.Step(e, 0);
  ASSERT_EQ(4u, calls.size());
  EXPECT_FALSE(calls[0].Arguments[0].Boolean);
  EXPECT_TRUE(calls[0].Arguments[1].Boolean);

  // A confirmation of the high alarm: the element's procedure, then the
  // section's, both with LimitType 2 and the set-off time; the user is kept
  // cut at 255 characters.
  calls.clear();
  // Kept before the confirmation so that the flags can be compared after it.
  const DWORD state = e->AlarmFlags;
  const std::string user(300, 'u');
  // The event time and the set-off time differ on purpose. The procedures must receive the set-off
  // time 2460000.5, while LastConfirmation must take the event time 2460001.0, so mixing them up
  // fails one of the checks below.
  qk_expr::TAlarmEventNotify n;
  n.Count = 1;
  n.Events[0].Event = qk_expr::aeConfirm;
  n.Events[0].Limit = qk_expr::aeHighAlarm;
  n.Events[0].EventTime = qk_def::CUTC{2460001.0, 0};
  n.Events[0].SetOffTime = qk_def::CUTC{setOff, 0};
  // The notice holds only a pointer into the string, so user has to live until
  // CallEventProceduresOnNotify has returned. Its 300 characters exceed the 255 that are kept.
  n.Events[0].UserName = user.c_str();
  e->CallEventProceduresOnNotify(n);
  // One confirmation makes two calls, not four: it has no per-limit procedure beside the general
  // one. The limit reaches both procedures as the number 2, at place 0 for the element and place 1
  // for the section.
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(kElementConfirmation, calls[0].MethodId);
  EXPECT_EQ(2, calls[0].Arguments[0].Int32);
  EXPECT_EQ(setOff, calls[0].Arguments[1].LongReal);
  EXPECT_EQ(kSectionConfirmation, calls[1].MethodId);
  EXPECT_EQ(2, calls[1].Arguments[1].Int32);
  EXPECT_EQ(setOff, calls[1].Arguments[2].LongReal);
  EXPECT_EQ(2460001.0, e->LastConfirmation);
  EXPECT_EQ(std::string(255, 'u'), AlarmText(e->ConfirmedBy));
  EXPECT_EQ(state, e->AlarmFlags) << "a confirmation changes no state";
}

TEST(Alarm, EventsDeclaredButNeverMappedRunNothing) {
  AlarmFixture f;
  DWORD id = 0, word = 0;
  bool a = false, b = false;
  // The event is identified directly and not through DeclareSectionEvent, so it is declared but no
  // method id is ever assigned to it.
  ASSERT_TRUE(f.s->IdentifyEventProcedure(63, "OnNumericalHiAlarm", 255, "OnNumericalHiAlarm#&RllR", id, a, b, word));
  auto* e = f.Element("t");
  f.Start(e, "a", {{laHiAlarm, "90"}});
  f.Set(f.a, Num(95));
  f.Step(e, 0);
  // The scheduler did record something for this step, so the empty list of invocations below comes
  // from the missing method id and not from a step in which nothing happened.
  EXPECT_EQ("S4", f.scheduler.TakeEvents());
  EXPECT_TRUE(f.scheduler.Invocations.empty());
}

TEST(Alarm, SectionIdentifiesItsEventsAndWarnsOfWrongParameters) {
  AlarmFixture f;
  // The outputs start with values other than the expected ones (7 against 0, true against false,
  // false against true), so the checks below prove that the call writes each of them.
  DWORD id = 0, word = 7;
  bool a = true, b = false;
  EXPECT_TRUE(f.s->IdentifyEventProcedure(63, "OnNumericalHiAlarm", 255, "OnNumericalHiAlarm#&RllR", id, a, b, word));
  EXPECT_EQ(30u, id);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  EXPECT_EQ(0u, word);
  // The table now holds the mark of a declared event, not a method id. AssignEventMethodId
  // replaces it later.
  EXPECT_EQ(kEventDeclared, f.s->EventMethodIds[aerHiAlarm]);
  EXPECT_TRUE(f.c.Warnings.empty());
  // Without SetOffUTC: accepted with the warning.
  AlarmFixture g;
  // A second fixture takes the signature that lacks its final R. The warning thus lands in g, and
  // the list of f can be checked as still empty further down.
  EXPECT_TRUE(g.s->IdentifyEventProcedure(63, "OnNumericalHiAlarm", 255, "OnNumericalHiAlarm#&Rll", id, a, b, word));
  EXPECT_EQ(30u, id);
  EXPECT_EQ(kEventDeclared, g.s->EventMethodIds[aerHiAlarm]);
  ASSERT_EQ(1u, g.c.Warnings.size());
  EXPECT_EQ("Špatné parametry systémové procedury: OnNumericalHiAlarm"_cz, g.c.Warnings[0].Text);
  // A string element's row of the third group.
  EXPECT_TRUE(f.s->IdentifyEventProcedure(63, "OnStringLoWarning", 255, "OnStringLoWarning#&sllR", id, a, b, word));
  // Ids count the rows of the event table from 25. This event is row 14, which gives 39, and by
  // the same count the 30 of OnNumericalHiAlarm above is row 5.
  EXPECT_EQ(25u + 14u, id);
  EXPECT_TRUE(f.c.Warnings.empty());
  // A name outside the event table is refused by the return value, unlike wrong parameters of a
  // known name, which are accepted with a warning.
  EXPECT_FALSE(f.s->IdentifyEventProcedure(63, "OnSomething", 255, "OnSomething#", id, a, b, word));
}

// Records what is offered: name + signature, kinds and whether defined.
class CRecordingProcedures : public qk_desc::CProcedureEnumerator {
 public:
  // The three vectors grow together, one entry for each signature offered, so the same index in
  // all of them describes the same procedure.
  std::vector<std::string> Names;
  std::vector<DWORD> Kinds;
  std::vector<bool> Implemented;
  void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature, DWORD, const char*,
                            const vdstr::TDStringA*, void*) override {
    // The signature is copied, with its length taken under the bound sigHigh, so the record does
    // not depend on the caller's buffer after the call.
    Names.emplace_back(signature, rtbase::StrLength(sigHigh, signature));
    Kinds.push_back(kinds);
    Implemented.push_back(implemented);
  }
};

TEST(Alarm, OfferedEventsOmitHandledOnesAndNativesAreListed) {
  AlarmFixture f;
  // One event of the table is handled before the list is asked for. The list offers only what can
  // still be added, so exactly this signature must be missing from it.
  DeclareSectionEvent(f.s, "OnStringConfirmation", "OnStringConfirmation#&sIR", 0x80000001);
  CRecordingProcedures events;
  // Bits 1 and 4 of the selection ask for the events, bit 3 further down for the native
  // procedures. Each request gets its own recorder so that the lists do not mix.
  f.s->DescribeProcedures((1u << 1) | (1u << 4), &events);
  // The handled event is left out, so 17 entries mean a table of 18. The size is asserted because
  // the checks below index into the list.
  ASSERT_EQ(17u, events.Names.size());
  EXPECT_EQ("OnNumericalLimitEvent#&RIllR", events.Names[0]);
  for (size_t i = 0; i < events.Names.size(); ++i) {
    EXPECT_NE(std::string::npos, events.Names[i].find('#'));
    EXPECT_NE("OnStringConfirmation#&sIR", events.Names[i]);
    EXPECT_FALSE(events.Implemented[i]);
    EXPECT_EQ(qk_desc::PEKToPEKSet(qk_desc::pekEvent), events.Kinds[i]);
  }
  CRecordingProcedures natives;
  f.s->DescribeProcedures(1u << 3, &natives);
  // In the listed signatures the star stands where the type letter of the referenced element would
  // be, so a single entry serves elements of different types. The lookups below pass R and l in
  // that place and both match.
  EXPECT_EQ((std::vector<std::string>{"Confirm#&*IR", "ConfirmAllEvents#&*"}), natives.Names);
  EXPECT_EQ(qk_desc::PEKToPEKSet(qk_desc::pekMethod), natives.Kinds[0]);

  char out[64] = "";
  // Lengths are passed as the highest usable index, hence sizeof out - 1. The lookup writes the
  // listed signature with the star to out, not the one it was asked for.
  EXPECT_EQ(kConfirmId, f.s->GetIdOfNativeName(255, "Confirm#&RIR", false, sizeof out - 1, out));
  EXPECT_STREQ("Confirm#&*IR", out);
  EXPECT_EQ(kConfirmAllId, f.s->GetIdOfNativeName(255, "ConfirmAllEvents#&l", false, sizeof out - 1, out));
  // The name is known but the limit type and the time are missing, so nothing matches. Native
  // procedures have no lenient match with a warning as the events have.
  EXPECT_EQ(qk_expr::kNoHandle, f.s->GetIdOfNativeName(255, "Confirm#&R", false, sizeof out - 1, out));
}

TEST(Alarm, ConfirmAsksForTheLimitThroughKindFive) {
  AlarmFixture f;
  auto* e = f.Element("t");
  CConfirmationReceiver receiver;
  // A confirmation does not change the element directly but goes out as a request to receivers
  // registered for denkAlarm. The test registers itself as one, so it sees the request just as it
  // is sent.
  qk_expr::TReceiverHandle h = f.c.RegisterDENReceiver(qk_expr::denkAlarm, &receiver, false, nullptr, nullptr,
                                                         nullptr, ~0u, 0, 0);
  // Each row gives the arguments of one Invoke and the request expected from it. The limit type is
  // signed: 2 asks for the high alarm, -2 for the low alarm and 0 names no particular limit. The
  // alarm and time columns are not looked at in rows where nothing is delivered.
  struct Case {
    qk_expr::CDataElement* element;
    DWORD id;
    INT limitType;
    bool delivered;
    qk_expr::TAlarmEvent alarm;
    double time;
  } cases[] = {
      {e, kConfirmId, 2, true, qk_expr::aeHighAlarm, 2460000.75},
      {e, kConfirmId, 0, true, qk_expr::aeNoLimit, 2460000.75},
      {e, kConfirmId, -2, true, qk_expr::aeLowAlarm, 2460000.75},
      {e, kConfirmId, 3, false, qk_expr::aeNoLimit, 0},    // names no limit: ignored
      {e, kConfirmId, -3, false, qk_expr::aeNoLimit, 0},
      {e, kConfirmAllId, 0, true, qk_expr::aeConfirmAll, 0},
      {f.a, kConfirmId, 2, false, qk_expr::aeNoLimit, 0},  // not alarmed
  };
  for (const Case& k : cases) {
    receiver.Deliveries.clear();
    receiver.Calls.clear();
    // The full set of three arguments is passed in every row, also to ConfirmAllEvents, whose
    // signature has only the element. That row expects the time 0 although 2460000.75 is passed,
    // so the additional arguments must have no effect.
    TValue args[3] = {};
    qk_expr::TParameter parameter;
    // The first argument refers to parameter instead of holding a copy, so parameter must stay
    // alive until Invoke has returned.
    qk_expr::SetValueVarDataElement(&args[0], k.element, parameter);
    qk_def::SetValueInt32(&args[1], k.limitType);
    qk_def::SetValueLongReal(&args[2], 2460000.75);
    TValue result{};
    // Invoke reports true also for requests it ignores, such as limit type 3 or an element without
    // alarms. Whether anything was sent shows only at the receiver.
    EXPECT_TRUE(f.s->Invoke(k.id, args, result));
    ASSERT_EQ(k.delivered ? 1u : 0u, receiver.Deliveries.size()) << k.limitType;
    if (!k.delivered) continue;
    // One burst: started with the notice itself, not an empty one first.
    EXPECT_EQ((std::vector<std::string>{"start", "notify", "end"}), receiver.Calls) << k.limitType;
    const auto& d = receiver.Deliveries[0];
    EXPECT_EQ(e, d.Element);
    EXPECT_EQ(k.alarm, d.Request.Alarm);
    EXPECT_EQ(k.time, d.Request.ConfirmationUTC().JulianDate);
    EXPECT_EQ(0u, d.Request.ConfirmationUTC().Sequence);
  }
  // The confirmation time is the date with sequence 0, also when it is
  // the date of the limit's last set-off, whose stamp has a sequence: the
  // alarm table names the alarm by element, limit and date.
  auto* alarmed = dynamic_cast<CAlarmedExpression*>(e);
  ASSERT_NE(nullptr, alarmed);
  // The last set-off is given the sequence 3 by hand. If the request took over this stamp for the
  // matching date, the sequence below would be 3 instead of 0. The second time, 2460000.5, matches
  // no set-off and must behave the same.
  alarmed->LastSetOff[alHiAlarm] = qk_def::CUTC{2460000.75, 3};
  for (const double time : {2460000.75, 2460000.5}) {
    receiver.Deliveries.clear();
    TValue args[3] = {};
    qk_expr::TParameter parameter;
    qk_expr::SetValueVarDataElement(&args[0], e, parameter);
    qk_def::SetValueInt32(&args[1], 2);
    qk_def::SetValueLongReal(&args[2], time);
    TValue result{};
    EXPECT_TRUE(f.s->Invoke(kConfirmId, args, result));
    ASSERT_EQ(1u, receiver.Deliveries.size());
    EXPECT_EQ(time, receiver.Deliveries[0].Request.ConfirmationUTC().JulianDate);
    EXPECT_EQ(0u, receiver.Deliveries[0].Request.ConfirmationUTC().Sequence) << time;
  }
  TValue result{};
  // The arguments are null here, so an unknown id has to be turned away before any argument is
  // read.
  EXPECT_TRUE(f.s->Invoke(7, nullptr, result)) << "any other id: nothing";
  // The receiver is declared after the fixture and is therefore destroyed first. It must be
  // unregistered before that, or the compiler would keep a handle to a dead object.
  f.c.ForgetDENReceiver(h);
}

TEST(Alarm, AlarmAndArchiveSectionArchivesByArchiveCondition) {
  // Without an archive condition the archiving follows condition b. With one it follows a > 0
  // alone: for b false and a = 1 the evaluation is refused and the archiving still allowed.
  for (bool withArchiveCondition : {false, true}) {
    AlarmFixture f(kAlarmArchiveKindAll, "trend");
    auto* k = f.Container();
    // The conditions are read into the container, and the element made afterwards is governed by
    // them without reading any of its own.
    ASSERT_EQ(kAttrDone, f.Read(k, xaCondition, "b")) << f.msg;
    if (withArchiveCondition) {
      ASSERT_EQ(kAttrDone, f.Read(k, laArchiveCondition, "a > 0")) << f.msg;
    }
    auto* e = f.Element("t");
    EXPECT_TRUE(e->Kind & qk_expr::dkArchived);
    struct Case {
      bool condition;
      double a;
    } cases[] = {{true, 1}, {true, -1}, {false, 1}, {false, -1}};
    for (const Case& c : cases) {
      // Both values are set first, then a new step begins and the section is evaluated, so its
      // conditions are worked out from this row's values before ActionAllowed is asked.
      f.Set(f.b, Bool(c.condition));
      f.Set(f.a, Num(c.a));
      f.c.NextStep();
      f.s->Evaluate(0);
      const bool archive = withArchiveCondition ? c.a > 0 : c.condition;
      EXPECT_EQ(c.condition, e->ActionAllowed(f.s, xfDue1, kActionFirst));
      // The second action belongs to the archive timer and needs its flag xfDue2. The first
      // belongs to the evaluation timer with xfDue1, and the two are decided independently.
      EXPECT_EQ(archive, e->ActionAllowed(f.s, xfDue2, kActionSecond)) << withArchiveCondition << c.condition << c.a;
      EXPECT_FALSE(e->ActionAllowed(f.s, xfDue1, kActionSecond)) << "archiving needs its own period";
    }
  }
}

TEST(Alarm, ReadingLimitsAndTheirTypes) {
  AlarmFixture f;
  auto* real = f.Element("r");
  auto* boolean = f.Element("q", qk_def::vtBoolean);
  // A numeric element takes numeric or boolean limits, a boolean element only boolean ones. A
  // string suits neither, and the message names the attribute by its name in the source.
  EXPECT_EQ(kAttrFailed, f.Read(real, laLoWarning, "'x'"));
  EXPECT_EQ("Výraz low_warning musí být číselný nebo logický"_cz, std::string(f.msg));
  EXPECT_EQ(kAttrFailed, f.Read(boolean, laHiAlarm, "'x'"));
  EXPECT_EQ("Výraz high_alarm musí být logický"_cz, std::string(f.msg));
  EXPECT_EQ(0u, boolean->AlarmFlags & AlarmKinds(alHiAlarm)) << "left undefined";

  ASSERT_EQ(kAttrDone, f.Read(real, laHiWarning, "75")) << f.msg;
  // Each limit has its own kind bits in AlarmFlags. Masking with AlarmKinds shows that the numeric
  // kind is set and the boolean kind of the same limit is not.
  EXPECT_EQ(AlarmNumericKind(alHiWarning), real->AlarmFlags & AlarmKinds(alHiWarning));
  EXPECT_TRUE(real->ConstantFlags & ConstantLimit(alHiWarning));
  // The whole number 75 of the source is stored in the element's own type, so the limit reads back
  // as a long real.
  TValue limit = f.Value(real, laHiWarning);
  EXPECT_EQ(DWORD(qk_def::vtLongReal), limit.Type);
  EXPECT_EQ(75.0, limit.LongReal);
  ASSERT_EQ(kAttrDone, f.Read(real, laHiAlarm, "a + 1")) << f.msg;
  // a + 1 depends on a variable, so the limit is not marked constant. Its type is nevertheless
  // settled at reading, before any value exists.
  EXPECT_FALSE(real->ConstantFlags & ConstantLimit(alHiAlarm));
  EXPECT_EQ(DWORD(qk_def::vtLongReal), real->Limits[alHiAlarm].Type);
  ASSERT_EQ(kAttrDone, f.Read(boolean, laLoAlarm, "b")) << f.msg;
  EXPECT_EQ(AlarmBooleanKind(alLoAlarm), boolean->AlarmFlags & AlarmKinds(alLoAlarm));

  ASSERT_EQ(kAttrDone, f.Read(real, laId, "7")) << f.msg;
  ASSERT_EQ(kAttrDone, f.Read(real, laPriority, "3")) << f.msg;
  EXPECT_EQ(7u, real->Id);
  EXPECT_EQ(3u, real->Priority);
  EXPECT_EQ(kAttrFailed, f.Read(real, laId, "'x'"));
  EXPECT_STREQ(qk_err_::_Expected_alarm_id, f.msg);
  EXPECT_EQ(kAttrFailed, f.Read(real, laPriority, "'x'"));
  EXPECT_STREQ(qk_err_::_Expected_alarm_priority, f.msg);
  auto* k = f.Container();
  // The head is a property of the container and the message one of the element. The text is the
  // head followed directly by the message, so the blank between the two comes from the end of the
  // head.
  ASSERT_EQ(kAttrDone, f.Read(k, laHead, "'Kotelna: '")) << f.msg;
  EXPECT_EQ(kAttrFailed, f.Read(k, laWarningHead, "5"));
  EXPECT_STREQ(qk_err_::_Expected_message_head, f.msg);
  ASSERT_EQ(kAttrDone, f.Read(real, laMessage, "'přehřátí'"_cz)) << f.msg;
  real->ReadFinished(f.s, false);
  EXPECT_EQ("Kotelna: ", f.Attribute(real, laHead)) << "the container's head";
  EXPECT_EQ("Kotelna: přehřátí"_cz, f.Attribute(real, laText));
}

TEST(Alarm, FinishingTheReading) {
  AlarmFixture f(kAlarmArchiveKindAll, "trend");
  // The archive timer taken from the evaluation timer, or a warning.
  auto* timed = f.Element("timed");
  // Timers are written in seconds and kept in milliseconds. With no archive timer given, the 2 of
  // the evaluation timer becomes an ArchivePeriod of 2000.
  ASSERT_EQ(kAttrDone, f.Read(timed, xaTimer, "2")) << f.msg;
  timed->ReadFinished(f.s, false);
  EXPECT_EQ(2000u, timed->ArchivePeriod);
  EXPECT_TRUE(f.c.Warnings.empty());
  auto* own = f.Element("own");
  ASSERT_EQ(kAttrDone, f.Read(own, xaTimer, "2")) << f.msg;
  ASSERT_EQ(kAttrDone, f.Read(own, laArchiveTimer, "5, 1")) << f.msg;
  own->ReadFinished(f.s, false);
  // An archive timer of its own wins over the evaluation timer: the period 5 with the offset 1
  // stays and the 2 is not taken over.
  EXPECT_EQ("5, 1", f.Attribute(own, laArchiveTimer));
  auto* none = f.Element("none");
  none->ReadFinished(f.s, false);
  ASSERT_FALSE(f.c.Warnings.empty());
  EXPECT_EQ("není definována ani perioda vyhodnocování ani perioda archivování, element nebude vyhodnocován"_cz,
            f.c.Warnings[0].Text);
  EXPECT_EQ(kTimeUndefined, none->ArchivePeriod);
  DWORD period = 0, offset = 0;
  EXPECT_FALSE(none->GetPeriod2(period, offset));
  // Once the application's data are compiled, an element read later keeps
  // its archive timer undefined and gets no archive warning (only the
  // evaluation timer's own).
  const std::string archiveWarning = f.c.Warnings[0].Text;
  // The text was copied above because clearing the list destroys the warning that held it.
  f.c.Warnings.clear();
  // The flag belongs to the compiler and not to one element, so it is taken off again below,
  // before the elements that must be read in the ordinary way.
  f.c.Flags |= qk_comp::kModeDataDone;
  auto* late = f.Element("late");
  ASSERT_EQ(kAttrDone, f.Read(late, xaTimer, "2")) << f.msg;
  late->ReadFinished(f.s, false);
  EXPECT_EQ(kTimeUndefined, late->ArchivePeriod);
  auto* lateNone = f.Element("late_none");
  lateNone->ReadFinished(f.s, false);
  ASSERT_FALSE(f.c.Warnings.empty());
  for (const auto& w : f.c.Warnings) EXPECT_NE(archiveWarning, w.Text);
  f.c.Flags &= ~qk_comp::kModeDataDone;

  // Both unnatural orders.
  f.c.Warnings.clear();
  // A falling value should pass the warning limit before the alarm limit, so the low warning
  // should lie above the low alarm. 10 against 20 is the reverse. For high limits the warning
  // should be the smaller one, and 80 against 70 breaks that.
  auto* low = f.Element("low");
  ASSERT_EQ(kAttrDone, f.Read(low, laLoWarning, "10"));
  ASSERT_EQ(kAttrDone, f.Read(low, laLoAlarm, "20"));
  // The timer is given only so that no warning about a missing period joins the list, which is
  // compared as a whole below.
  ASSERT_EQ(kAttrDone, f.Read(low, xaTimer, "1"));
  low->ReadFinished(f.s, false);
  EXPECT_TRUE(low->ConstantFlags & cfLowUnnatural);
  auto* high = f.Element("high");
  ASSERT_EQ(kAttrDone, f.Read(high, laHiWarning, "80"));
  ASSERT_EQ(kAttrDone, f.Read(high, laHiAlarm, "70"));
  ASSERT_EQ(kAttrDone, f.Read(high, xaTimer, "1"));
  high->ReadFinished(f.s, false);
  EXPECT_TRUE(high->ConstantFlags & cfHighUnnatural);
  EXPECT_FALSE(high->ConstantFlags & cfLowUnnatural);
  std::vector<std::string> texts;
  for (const auto& w : f.c.Warnings) texts.push_back(w.Text);
  EXPECT_EQ((std::vector<std::string>{"mez varování je menší než mez výstrahy, takové uspořádání není přirozené"_cz,
                                      "mez varování je větší než mez výstrahy, takové uspořádání není přirozené"_cz}),
            texts);

  // The container's limits reach the elements as constants.
  auto* k = f.Container();
  ASSERT_EQ(kAttrDone, f.Read(k, laHiAlarm, "95"));
  auto* inherited = f.Element("inherited");
  // The element read no limit itself. Finishing its reading brings in the container's 95 with the
  // numeric kind and the constant mark, as if it had been written in the element. The container is
  // made only at this point, so the elements above were read without it.
  inherited->ReadFinished(f.s, false);
  EXPECT_EQ(AlarmNumericKind(alHiAlarm), inherited->AlarmFlags & AlarmKinds(alHiAlarm));
  EXPECT_TRUE(inherited->ConstantFlags & ConstantLimit(alHiAlarm));
}

TEST(Alarm, TablesOfAnAlarmAndArchiveSection) {
  // The missing table names are reported and replaced in the same way with and without a
  // container. The container adds the data source and the user, which are checked only in that
  // round.
  for (bool container : {false, true}) {
    AlarmFixture f(kAlarmArchiveKindAll, "trend");
    auto* k = container ? f.Container() : nullptr;
    if (k) {
      ASSERT_EQ(kAttrDone, f.Read(k, aaDsn, "'plant'")) << f.msg;
      ASSERT_EQ(kAttrDone, f.Read(k, aaUserName, "'operator'")) << f.msg;
      // The container is finished before the section, since the section's own pass settles the
      // table names and gives the warnings compared below.
      k->ReadFinished(f.s, true);
    }
    f.s->ReadFinished();
    std::vector<std::string> texts;
    for (const auto& w : f.c.Warnings) texts.push_back(w.Text);
    EXPECT_EQ((std::vector<std::string>{
                  "Attribut table_name není definován, místo něj se použije v databázi jméno sekce."_cz,
                  "Atribut archive_table_name není definován, místo něj se použije v databázi jméno sekce."_cz}),
              texts);
    // Two tables are derived from the one section name trend, with the prefixes al and ar, so
    // alarms and archived values cannot end up in the same table.
    EXPECT_EQ("altrend", AlarmText(f.s->AlarmTable.TableName));
    EXPECT_EQ("artrend", AlarmText(f.s->Descriptor.TableName));
    if (k) {
      EXPECT_EQ("plant", AlarmText(f.s->Descriptor.DSN)) << "the alarm table's data source";
      // The user and the data source were given only once, through the alarm attributes. The
      // archive side has none of its own and takes both over.
      EXPECT_EQ("operator", f.Attribute(k, laArchiveUserName));
      EXPECT_EQ("plant", f.Attribute(k, aaDsn));
    }
  }
}

TEST(Alarm, WhoMayWriteTheAttributes) {
  AlarmFixture f(kAlarmArchiveKindAll, "trend");
  auto* local = f.Element("local");
  auto* remote = f.Element("remote");
  // This flag makes the element one imported from elsewhere. That alone decides that its timing
  // attributes can be written from outside, while the local element refuses them.
  remote->StateFlags |= qk_expr::sfImportedOnly;
  auto* k = f.Container();
  TValue seconds = Num(5);
  TValue text = Str("pozor");
  EXPECT_EQ(kAttrNotMine, local->SetAttributeErrorString(kMsgHigh, f.msg, seconds, 0, laArchivePeriod));
  EXPECT_EQ(kAttrNotMine, k->SetAttributeErrorString(kMsgHigh, f.msg, seconds, 0, laArchivePeriod));
  EXPECT_EQ(kAttrDone, remote->SetAttributeErrorString(kMsgHigh, f.msg, seconds, 0, laArchivePeriod));
  // The value is written in seconds and stored in milliseconds, so 5 becomes 5000.
  EXPECT_EQ(5000u, remote->ArchivePeriod);
  EXPECT_EQ(kAttrDone, remote->SetAttributeErrorString(kMsgHigh, f.msg, seconds, 0, laFirstFinishDuration));
  EXPECT_EQ(5.0, f.Value(remote, laFirstFinishDuration).LongReal);
  EXPECT_EQ(kAttrDone, local->SetAttributeErrorString(kMsgHigh, f.msg, text, 0, laMessage));
  EXPECT_EQ("pozor", f.Attribute(local, laMessage));
  // The head is written through the container only. The element refuses it but shows the
  // container's new head when it is read just below.
  EXPECT_EQ(kAttrNotMine, local->SetAttributeErrorString(kMsgHigh, f.msg, text, 0, laHead));
  EXPECT_EQ(kAttrDone, k->SetAttributeErrorString(kMsgHigh, f.msg, text, 0, laHead));
  EXPECT_EQ("pozor", f.Attribute(local, laHead));
  // The same string value was passed to several writes, so it is released only after the last of
  // them.
  qk_def::DoneValue(&text);

  local->AlarmFlags = 0xFFFFFFFF;
  // With all flag bits set, the status shows exactly the bits of the mask, so internal bits do not
  // get out through the attribute.
  EXPECT_EQ(kAlarmStatusMask, f.Value(local, laAlarmStatus).Card32);
  local->AlarmFlags = AlarmActive(alHiAlarm);
  EXPECT_TRUE(f.Value(local, laAlarmPending).Boolean);
  EXPECT_FALSE(f.Value(local, laWarningPending).Boolean);
  // The attribute two numbers after a limit reads as that limit's active state. An active high
  // alarm counts as a pending alarm but not as a pending warning.
  EXPECT_TRUE(f.Value(local, laHiAlarm + 2).Boolean);
  // No archive offset was given. The stored number 4294967294 is divided by 1000 like any other,
  // with no special treatment for an undefined time.
  EXPECT_EQ(4294967.294, f.Value(local, laArchiveOffset).LongReal);

  DWORD type = 0;
  EXPECT_FALSE(local->IsValidAttribute(kMsgHigh, f.msg, laArchiveDatabaseTimeout, type));
  // A limit attribute is valid only while the element has that limit. After the limit is read
  // below, the same question succeeds and also gives back its type.
  EXPECT_FALSE(local->IsValidAttribute(kMsgHigh, f.msg, laLoWarning, type)) << "no limit value";
  EXPECT_STREQ(qk_err_::_is_not_defined_for_specified_dataelement, f.msg);
  ASSERT_EQ(kAttrDone, f.Read(local, laLoWarning, "3"));
  EXPECT_TRUE(local->IsValidAttribute(kMsgHigh, f.msg, laLoWarning, type));
  EXPECT_EQ(DWORD(qk_def::vtLongReal), type);
  AlarmFixture plain;
  auto* p = plain.Element("p");
  EXPECT_FALSE(p->IsValidAttribute(kMsgHigh, plain.msg, laArchivePeriod, type)) << "not archived";
  EXPECT_TRUE(p->IsValidAttribute(kMsgHigh, plain.msg, laWarningPending, type));
}

// Records the attributes described, with their flags.
class CRecordingAttributes : public qk_desc::CElementEnumerator {
 public:
  // Attributes and Flags are filled together, so the flags at an index belong to the attribute at
  // the same index.
  std::vector<DWORD> Attributes;
  std::vector<DWORD> Flags;
  void Attribute(DWORD attribute, DWORD flags, const char*, const char*, const char*, DWORD, qk_desc::TSyntaxToken,
                 std::uint64_t, qk_desc::TExclusiveAttributes, const char*) override {
    Attributes.push_back(attribute);
    Flags.push_back(flags);
  }
};

TEST(Alarm, DescribeOrder) {
  AlarmFixture f(kAlarmArchiveKindAll, "trend");
  constexpr DWORD kAll = (1u << 0) | (1u << 11) | (1u << 12);  // as source text, given or not
  auto* k = f.Container();
  CRecordingAttributes container;
  k->DescribeSpecificAttributes(kAll, &container);
  // The whole list is compared, order included, so adding or moving a described attribute means
  // changing these numbers as well.
  EXPECT_EQ((std::vector<DWORD>{27, 75, 71, 76, 77, 73, 74, 91, 88, 92, 93, 90, 99, 100, 67, 84, 68, 85, 59, 143, 142,
                                97, 98, 96, 103, 106, 109, 112, 115, 116, 117, 118, 119, 120, 121, 122, 95}),
            container.Attributes);
  auto* e = f.Element("t");
  CRecordingAttributes element;
  // Without dseToString the element is described for inspection, and its list begins with two
  // entries that exclude each other: the expression and the type.
  e->DescribeSpecificAttributes(kAll & ~qk_expr::dseToString, &element);
  EXPECT_EQ((std::vector<DWORD>{66, 25, 27, 67, 68, 85, 59, 142, 79, 97, 98, 96, 103, 106, 109, 112, 115, 116, 117,
                                118, 119, 120, 121, 122, 95}),
            element.Attributes);
  EXPECT_TRUE(element.Flags[0] & kDescribeNeitherGiven);
  // As source text the element's head holds its expression or type: its
  // braces repeat neither (the reader refuses an attribute given twice).
  CRecordingAttributes source;
  e->DescribeSpecificAttributes(kAll, &source);
  // The source list must equal the inspection list without its first two entries, with nothing
  // else added, dropped or moved.
  EXPECT_EQ(std::vector<DWORD>(element.Attributes.begin() + 2, element.Attributes.end()), source.Attributes);
  ASSERT_EQ(kAttrDone, f.Read(e, xaExpression, "a"));
  CRecordingAttributes given;
  e->DescribeSpecificAttributes(kAll & ~qk_expr::dseToString, &given);
  // Once the expression is read it no longer carries a mark, while the type after it is marked
  // because the other of the pair is given. Before, the first entry was marked as having neither.
  EXPECT_FALSE(given.Flags[0] & (kDescribeNeitherGiven | kDescribeOtherGiven));
  EXPECT_TRUE(given.Flags[1] & kDescribeOtherGiven);
}

TEST(Alarm, ArchiveTimerAndAlarmChain) {
  AlarmFixture f(kAlarmArchiveKindAll, "trend");
  auto* e = f.Element("t");
  // Starts at the largest value, so the first pending time found is smaller and replaces it.
  qk_expr::TTime64 nearest = ~qk_expr::TTime64(0);
  EXPECT_FALSE(e->IsNextTimeLE2(0, 0, nearest)) << "no archive period";
  e->ArchivePeriod = 1000;
  e->SetNextTime2(1000);
  // At 500 the time 1000 is not yet due, and the call lowers nearest to it, which tells the caller
  // when to come back.
  EXPECT_FALSE(e->IsNextTimeLE2(500, 0, nearest));
  EXPECT_EQ(1000u, nearest);
  // At 4500 the time 1000 is long past. The increment below goes over 2000, 3000 and 4000 and
  // stops at 5000, the first multiple later than now, so missed periods are not made up for.
  EXPECT_TRUE(e->IsNextTimeLE2(4500, 0, nearest));
  e->IncrementNextTime2(4500, 0, nearest, false);  // three missed periods skipped
  EXPECT_EQ(5000u, e->NextTime2);
  e->IncrementNextTime2(5000, 0, nearest, true);
  EXPECT_EQ(6000u, e->NextTime2);
  // An archive period of 0 is due at every pass.
  e->ArchivePeriod = 0;
  // The time 7001 comes twice to show that the element is due again even when the clock has not
  // moved. The next time becomes now itself, since adding a period of 0 leads no further.
  for (qk_expr::TTime64 now : {7000u, 7001u, 7001u}) {
    EXPECT_TRUE(e->IsNextTimeLE2(now, 0, nearest));
    e->IncrementNextTime2(now, 0, nearest, false);
    EXPECT_EQ(now, e->NextTime2);
  }

  // GetChainNext answers false both for an element outside the chain and for the last one in it,
  // so only IsChained tells the two apart. Setting a null successor is what enters an element as
  // the last.
  qk_expr::CDataElement* next = nullptr;
  EXPECT_FALSE(e->IsChained(kAlarmChain));
  EXPECT_FALSE(e->GetChainNext(kAlarmChain, next)) << "not in the chain";
  e->SetChainNext(kAlarmChain, nullptr);
  EXPECT_TRUE(e->IsChained(kAlarmChain));
  EXPECT_FALSE(e->GetChainNext(kAlarmChain, next)) << "last in the chain";
  e->SetChainNext(kAlarmChain, f.a);
  EXPECT_TRUE(e->GetChainNext(kAlarmChain, next));
  EXPECT_EQ(f.a, next);
  EXPECT_FALSE(e->IsChained(CScheduledExpression::kTimedChain)) << "the timed chain is its own";
}

TEST(Alarm, HistoryReads) {
  AlarmFixture f;
  auto* e = f.Element("t");
  e->RTFlags |= qk_expr::rtfRun;
  // Runtime errors collect outside the fixture, so leftovers are taken away before the checks that
  // expect none.
  TakeRuntimeErrors();
  CAlarmValueInfo info;
  qk_expr::TSequentialState state;
  const qk_def::CUTC t{2460000.5, 0};
  // The request sets, with the second alarm cache.
  CScriptedAlarmedExpression::Requests.clear();
  // The five calls pass the hints 1 to 5, which identify them in the recorded requests. The second
  // and the fifth also ask for the second cache, which adds 0x100 to their request.
  e->GetAlarmEventTime(t, 1, false, &info, nullptr);
  e->GetNearestAlarmEventsTime(t, 2, true, &info, nullptr);
  e->GetRangeOfAlarmEvents(3, false, &info, nullptr);
  e->GetPrevAlarmEvent(state, 4, false, &info, nullptr);
  e->GetNextAlarmEvent(state, 5, true, &info, nullptr);
  std::vector<DWORD> requests, hints;
  for (const auto& r : CScriptedAlarmedExpression::Requests) requests.push_back(r.Request), hints.push_back(r.Hint);
  EXPECT_EQ((std::vector<DWORD>{6, 13 | 0x100, 64, 16, 32 | 0x100}), requests);
  EXPECT_EQ((std::vector<DWORD>{1, 2, 3, 4, 5}), hints);
  EXPECT_TRUE(TakeRuntimeErrors().empty()) << "no data is silent";

  // Status 0, no value and pending are ordinary outcomes and stay silent. Only the last status is
  // a real failure and must produce exactly one runtime error.
  struct Case {
    DWORD status;
    bool error;
  } cases[] = {{0, false}, {qk_expr::hrNoValue, false}, {qk_expr::hrPending, false}, {0xE12014E6, true}};
  for (const Case& k : cases) {
    CScriptedAlarmedExpression::Answers = {k.status};
    // The status comes back unchanged in every case, so the caller can tell a pending read from an
    // empty one although neither is reported.
    EXPECT_EQ(k.status, e->GetAlarmEventTime(t, 0, false, &info, nullptr));
    const auto errors = TakeRuntimeErrors();
    ASSERT_EQ(k.error ? 1u : 0u, errors.size()) << std::hex << k.status;
    if (k.error) {
      char message[256] = "";
      // The expected text is built from the status through the same message lookup, so the check
      // covers how the parts are joined and the element name at the end, not the wording of the
      // message.
      qk_err::GetErrorMessage(k.status, sizeof message - 1, message);
      EXPECT_EQ(std::string(", Nelze přečíst element, "_cz) + message + " (t)", errors[0]);
    }
  }
  EXPECT_TRUE(e->RTFlags & qk_expr::rtfHistoryPending) << "a pending read counts its round trip";

  // A server mirror reads through its remote section; disconnected: 10057.
  CRemoteAlarmSection remote;
  e->StateFlags |= qk_expr::sfDataFlowOn;
  // The data flow is on but no remote section is attached yet, which gives kNotConnected. A
  // missing connection is not reported as a runtime error.
  EXPECT_EQ(kNotConnected, e->GetRangeOfAlarmEvents(0, false, &info, nullptr));
  EXPECT_TRUE(TakeRuntimeErrors().empty());
  f.s->PRemoteSection = &remote;
  f.s->StateFlags |= qk_expr::sfRemoteSection;
  remote.Answer = qk_expr::hrNoValue;
  // With the remote section attached, its answer is returned as it is. The same request number 64
  // as in the local read goes out, and asking for the second cache adds both reserved bits.
  EXPECT_EQ(qk_expr::hrNoValue, e->GetRangeOfAlarmEvents(0, true, &info, nullptr));
  EXPECT_EQ((std::vector<DWORD>{64 | hvrAlarmReserved1 | hvrAlarmReserved2}), remote.Requests);
  // The remote section is declared after the fixture and destroyed before it, so the pointer is
  // cleared to keep the fixture's section from referring to it afterwards.
  f.s->PRemoteSection = nullptr;
  info.Done();
}

}  // namespace
}  // namespace qk_test
