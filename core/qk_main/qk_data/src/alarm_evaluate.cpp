// Alarm evaluation and alarm events of the alarmed expressions: the
// conditions of the four limits, their set-off and finish delays on the
// wrapping tick count, the state machines, the messages, the sequence
// number of the data flow and the scheduler's notification; the event
// procedures of the element and of its section; and the reads of the alarm
// history (see qk_data/alarm.h).
#include <cmath>
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_data/alarm.h"
#include "qk_err/status.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "qk_expr/messages.h"
#include "qk_expr/section.h"
#include "qk_sys/scheduler.h"
#include "rtbase/str.h"

namespace qk_data {

using qk_def::TValue;
using namespace qk_expr;

namespace {

constexpr DWORD kAeNameHigh = 127;
constexpr DWORD kAeIdHigh = 63;
// The largest delay that a wrap-safe difference of two tick counts holds.
constexpr DWORD kAeLongestDelay = 0x7FFFFFFF;

// The suffixes of the element's event procedures, in the order of a run
// of six codes (and of AlarmEventIds).
const char* const kAeSuffixes[kElementAlarmEventCount] = {"_LimitEvent#IllR", "_Confirmation#IR", "_LoWarning#llR",
                                                             "_LoAlarm#llR",     "_HiWarning#llR",   "_HiAlarm#llR"};
constexpr char kAePrefix[] = "On_";

// AlarmEventIds entry and section row of a limit index's procedure
// (index 2, no limit, has none).
constexpr DWORD kAeNoRow = 0xFFFFFFFF;
DWORD AeRowOfLimitIndex(DWORD limitIndex) {
  switch (limitIndex) {
    case aeLowAlarm: return aerLoAlarm;
    case aeLowWarning: return aerLoWarning;
    case aeHighWarning: return aerHiWarning;
    case aeHighAlarm: return aerHiAlarm;
    default: return kAeNoRow;
  }
}

bool AeIsLowLimit(DWORD limit) { return limit == alLoWarning || limit == alLoAlarm; }

// x against a numeric limit: low limits x <= limit (unordered: met), high
// limits x >= limit (unordered: not met).
bool AeCompare(DWORD limit, double x, double l) { return AeIsLowLimit(limit) ? !(x > l) : x >= l; }

bool AeIsValid(const TValue& v) { return v.Type != qk_def::vtNotAValue && v.Type != 0; }

void AeSetBoolean(TValue& v, bool b) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueBoolean(&v, b);
}
void AeSetReal(TValue& v, double x) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueLongReal(&v, x);
}
void AeSetInt(TValue& v, INT i) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueInt32(&v, i);
}

// The value group of the section's procedures (Numerical, Logical,
// String); kAeNoRow for other types.
DWORD AeValueGroup(DWORD type) {
  if (type == qk_def::vtBoolean) return qk_expr::vgLogical;
  if (qk_def::IsStringType(type)) return qk_expr::vgString;
  if (qk_def::IsNumericType(type)) return qk_expr::vgNumerical;
  return kAeNoRow;
}

}  // namespace

// --- Evaluation ------------------------------------------------------------------------------

void CAlarmedExpression::EvaluateMessage(TExprTreeRecord* tree, vdstr::TDStringA*& target) {
  if (tree == nullptr || PExpressionEngine == nullptr) return;
  TValue v{};
  PExpressionEngine->EvaluateExpression(tree, qk_def::vtString, v, this, nullptr);
  if (v.Type == qk_def::vtString) utilkit::DStrAssign(target, v.String);
  qk_def::DoneValue(&v);
}

bool CAlarmedExpression::LimitCondition(DWORD limit, double x, bool& limitChanged) {
  TValue& stored = Limits[limit];
  const bool boolean = (AlarmFlags & AlarmBooleanKind(limit)) != 0;
  if (ConstantFlags & ConstantLimit(limit)) {
    if (boolean) return stored.Type == qk_def::vtBoolean && stored.Boolean;
    return AeCompare(limit, x, ValueToLongReal(stored));
  }
  if (PLimits[limit] == nullptr || PExpressionEngine == nullptr) return false;
  TValue fresh{};
  PExpressionEngine->EvaluateExpression(PLimits[limit], boolean ? qk_def::vtBoolean : qk_def::vtLongReal, fresh, this,
                                        nullptr);
  const bool freshValid = AeIsValid(fresh);
  bool valid = freshValid;
  if ((UseFlags() & rtfTrackAttributes) && !limitChanged) {
    // The data flow compares fresh limits with the stored ones: a valid
    // change replaces the stored data and counts once.
    const bool differs = !AeIsValid(stored) || stored.Type != fresh.Type ||
                         (boolean ? stored.Boolean != fresh.Boolean : stored.LongReal != fresh.LongReal);
    if (freshValid && differs) {
      qk_def::DoneValue(&stored);
      stored = fresh;
      fresh = TValue{};
      limitChanged = true;
    }
    // Warnings take their validity from the stored limit, alarms from the
    // fresh result.
    if (boolean && !IsAlarmLimit(limit)) valid = AeIsValid(stored);
    qk_def::DoneValue(&fresh);
  } else {
    qk_def::DoneValue(&stored);
    stored = fresh;
  }
  if (!valid) return false;
  if (boolean) return stored.Type == qk_def::vtBoolean && stored.Boolean;
  return AeCompare(limit, x, ValueToLongReal(stored));
}

bool CAlarmedExpression::DelayPassed(TAlarmDuration& delay, DWORD& tick, bool& tickRead) {
  if (delay.Duration == kTimeInfinite) return false;  // never
  if (!tickRead) {
    tick = AlarmTickCount();
    tickRead = true;
  }
  if (delay.Deadline == kTimeUndefined) {
    const DWORD duration = delay.Duration > kAeLongestDelay ? kAeLongestDelay : delay.Duration;
    delay.Deadline = tick + duration;
    // The deadline code of a delay that is not running is never a deadline.
    if (delay.Deadline == kTimeUndefined) delay.Deadline = kTimeInfinite;
  }
  if (!TickReached(tick, delay.Deadline)) return false;
  delay.Deadline = kTimeUndefined;
  return true;
}

void CAlarmedExpression::EvaluateAlarmsInternal(DWORD flags) {
  (void)flags;
  qk_comp::CCompiler* engine = PExpressionEngine;
  if (engine == nullptr) return;
  CAlarmDatabaseSection* section = AlarmSection();
  if (section) section->AlarmTable.Evaluate(engine);

  // 1. The element's value as long real when any limit is numeric.
  double x = std::nan("");
  bool anyNumeric = false;
  for (DWORD g = 0; g < kAlarmLimitCount; ++g) anyNumeric |= (AlarmFlags & AlarmNumericKind(g)) != 0;
  if (anyNumeric) {
    EnterDataArea(false);
    if (const TValue* v = ReadValue(0)) x = ValueToLongReal(*v);
    LeaveDataArea(false);
  }

  // 2. The conditions; an undefined warning holds, so that the alarm
  // beyond it is checked.
  bool limitChanged = false;
  bool condition[kAlarmLimitCount] = {};
  for (DWORD g = 0; g < kAlarmLimitCount; ++g) {
    const bool defined = (AlarmFlags & AlarmKinds(g)) != 0;
    if (!defined) {
      condition[g] = !IsAlarmLimit(g);
      continue;
    }
    if (IsAlarmLimit(g) && (AlarmFlags & AlarmNumericKind(g))) {
      const DWORD warning = g == alLoAlarm ? alLoWarning : alHiWarning;
      const DWORD unnatural = g == alLoAlarm ? cfLowUnnatural : cfHighUnnatural;
      const bool pending = (AlarmFlags & (AlarmRisen(g) | AlarmActive(g))) != 0;
      if (!condition[warning] && !(ConstantFlags & unnatural) && !pending) {
        condition[g] = false;
        continue;
      }
    }
    condition[g] = LimitCondition(g, x, limitChanged);
  }

  // 3. Set-off (A) and finish (B) through the delays (the tick count is
  // read once, when a delay first needs it); 4. the transitions.
  DWORD tick = 0;
  bool tickRead = false;
  bool warningEvent = false;
  bool alarmEvent = false;
  for (DWORD g = 0; g < kAlarmLimitCount; ++g) {
    if (!(AlarmFlags & AlarmKinds(g))) continue;
    TAlarmDuration& setOff = Durations[g];
    TAlarmDuration& finish = Durations[kAlarmLimitCount + g];
    const DWORD state = AlarmFlags & AlarmStateBits(g);
    const bool pending = (state & (AlarmRisen(g) | AlarmActive(g))) != 0;
    bool a = false;
    bool b = false;
    if (condition[g]) {
      if (finish.Deadline != kTimeUndefined) finish.Deadline = kTimeUndefined;
      a = pending || setOff.Duration == kTimeUndefined || DelayPassed(setOff, tick, tickRead);
    } else {
      if (setOff.Deadline != kTimeUndefined) setOff.Deadline = kTimeUndefined;
      b = (pending && finish.Duration != kTimeUndefined) ? DelayPassed(finish, tick, tickRead) : true;
    }
    DWORD next = 0;
    bool event = false;
    if (state & AlarmRisen(g)) {
      next = b ? AlarmFinished(g) : AlarmActive(g);
      event = b;
    } else if (state & AlarmActive(g)) {
      next = b ? AlarmFinished(g) : AlarmActive(g);
      event = b;
    } else if (a) {  // finished or idle
      next = AlarmRisen(g);
      LastSetOff[g] = engine->GetCurrentStepUniqueUTC();
      event = true;
    }
    AlarmFlags = (AlarmFlags & ~AlarmStateBits(g)) | next;
    if (event) (IsAlarmLimit(g) ? alarmEvent : warningEvent) = true;
  }

  // 5. The messages.
  bool messageEvaluated = false;
  if (alarmEvent && !(ConstantFlags & cfMessage)) {
    EvaluateMessage(PMessage, Message);
    messageEvaluated = true;
  }
  if (warningEvent) {
    if (PWarningMessage != nullptr) {
      if (!(ConstantFlags & cfWarningMessage)) EvaluateMessage(PWarningMessage, WarningMessage);
    } else {
      if (!messageEvaluated && !(ConstantFlags & cfMessage)) EvaluateMessage(PMessage, Message);
      utilkit::DStrAssign(WarningMessage, Message);
    }
  }

  // 6. Remote clients see one change per evaluation.
  const bool event = alarmEvent || warningEvent;
  if ((UseFlags() & rtfTrackAttributes) && (limitChanged || event)) IncASequenceNumber(0);

  // 7. The notification, and the local section that publishes the element.
  if (!event) return;
  if (engine->PScheduler) engine->PScheduler->RealizeNotificationOfAlarmEvents(this);
  CDataElementSection* data = DataSection();
  if (data && (data->Scope & scExported)) {
    if (CAlarmPublisher* publisher = AlarmPublisher()) publisher->PrepareForcedUpdateOfAlarmedExpression(data, this);
  }
}

// --- Event procedures --------------------------------------------------------------------------

DWORD CAlarmedExpression::GetIdOfAlarmEventName(DWORD code) {
  if (code < kFirstAlarmEventCode || code > kLastAlarmEventCode) return kNoEventMethod;
  const char* suffix = kAeSuffixes[(code - kFirstAlarmEventCode) % kElementAlarmEventCount];
  char name[kAeNameHigh + 1] = "";
  char id[kAeIdHigh + 1] = "";
  GetId(kAeIdHigh, id);
  rtbase::StrAssign(kAeNameHigh, name, sizeof kAePrefix - 1, kAePrefix);
  rtbase::StrAppend(kAeNameHigh, name, kAeIdHigh, id);
  rtbase::StrAppend(kAeNameHigh, name, DWORD(std::strlen(suffix)), suffix);
  return CIdTreeElem::GetIdOfEventName(kAeNameHigh, name);
}

void CAlarmedExpression::CallElementProcedure(DWORD methodId, TValue* arguments, DWORD count) {
  if (methodId == kNoEventMethod) return;
  auto* source = dynamic_cast<CDataElementSection*>(GetSourceSection2());
  if (source == nullptr) return;
  TValue result{};
  source->Invoke(methodId, arguments, result);
  qk_def::DoneValue(&result);
  for (DWORD i = 0; i < count; ++i) qk_def::DoneValue(&arguments[i]);
}

void CAlarmedExpression::CallSectionProcedure(CAlarmDatabaseSection* section, DWORD row, const TValue* arguments,
                                              DWORD count) {
  if (section == nullptr) return;
  const DWORD group = AeValueGroup(Type);
  if (group == kAeNoRow) return;
  // An event declared but never mapped to its procedure has no method to
  // run either.
  const DWORD methodId = section->SectionMethodId(group, row);
  if (methodId == kNoEventMethod || methodId == kEventDeclared) return;
  // The element by reference, then the element procedure's arguments.
  for (TValue& v : section->Arguments) {
    qk_def::DoneValue(&v);
    v = TValue{};
  }
  SetValueVarDataElement(&section->Arguments[0], this, section->Parameters[0]);
  for (DWORD i = 0; i < count && i + 1 < kSectionArgumentCount; ++i) section->Arguments[i + 1] = arguments[i];
  TValue result{};
  section->Invoke(methodId, nullptr, result);
  qk_def::DoneValue(&result);
}

void CAlarmedExpression::CallEventProceduresOnNotify(const TAlarmEventNotify& notify) {
  CAlarmDatabaseSection* section = AlarmSection();
  const DWORD count = notify.Count < kAlarmEventNotifyMax ? notify.Count : kAlarmEventNotifyMax;
  // The argument arrays have the room of a section's arguments: the
  // procedure runner reads no further than that.
  for (DWORD k = 0; k < count; ++k) {
    const TAlarmEventRecord& e = notify.Events[k];
    const INT limitType = INT(e.Limit) - INT(aeNoLimit);
    TValue args[4] = {};
    if (e.Event == aeConfirm || e.Event == aeConfirmAll) {
      LastConfirmation = e.EventTime.JulianDate;
      const char* user = e.UserName ? e.UserName : "";
      utilkit::DStrAssignChars(ConfirmedBy, user, rtbase::StrLength(kConfirmedByMax - 1, user));
      AeSetInt(args[0], limitType);
      AeSetReal(args[1], e.SetOffTime.JulianDate);
      TValue own[kSectionArgumentCount] = {args[0], args[1]};
      CallElementProcedure(AlarmEventIds[aerConfirmation], own, 2);
      CallSectionProcedure(section, aerConfirmation, args, 2);
      continue;
    }
    if (e.Event != aeSetOff && e.Event != aeFinish) continue;
    const bool setOff = e.Event == aeSetOff;
    const double when = e.EventTime.JulianDate;
    const DWORD row = AeRowOfLimitIndex(e.Limit);
    if (row != kAeNoRow) {
      AeSetBoolean(args[0], setOff);
      AeSetBoolean(args[1], !setOff);
      AeSetReal(args[2], when);
      TValue own[kSectionArgumentCount] = {args[0], args[1], args[2]};
      CallElementProcedure(AlarmEventIds[row], own, 3);
      CallSectionProcedure(section, row, args, 3);
    }
    AeSetInt(args[0], limitType);
    AeSetBoolean(args[1], setOff);
    AeSetBoolean(args[2], !setOff);
    AeSetReal(args[3], when);
    TValue own[kSectionArgumentCount] = {args[0], args[1], args[2], args[3]};
    CallElementProcedure(AlarmEventIds[aerLimitEvent], own, 4);
    CallSectionProcedure(section, aerLimitEvent, args, 4);
  }
}

// --- Alarm history ---------------------------------------------------------------------------

DWORD CAlarmedExpression::GetAlarmEvent(DWORD request, const qk_def::CUTC& time, TSequentialState* state, DWORD hint,
                                        CHistoricalValueInfo* info) {
  (void)request, (void)time, (void)state, (void)hint;
  if (info) info->Done();
  return hrNoValue;
}

DWORD CAlarmedExpression::GetAlarmEventInternal(DWORD request, const qk_def::CUTC& time, TSequentialState* state,
                                                DWORD hint, CHistoricalValueInfo* info) {
  DWORD r = 0;
  if (StateFlags & sfDataFlowOn) {
    CDataElementSection* section = DataSection();
    if (section && (section->StateFlags & sfRemoteSection) && section->PRemoteSection)
      r = section->PRemoteSection->dbGetAlarmEvent(this, request | hvrAlarmReserved1, time, state, hint, info);
    else
      r = kNotConnected;
  } else {
    r = GetAlarmEvent(request, time, state, hint, info);
  }
  if (r == hrPending) StartRTTCountingInternal(kAlarmHistoryRttBit);
  return r;
}

DWORD CAlarmedExpression::HistoryRead(DWORD request, const qk_def::CUTC& time, TSequentialState* state, DWORD hint,
                                      bool second, CHistoricalValueInfo* info, void* caller) {
  const DWORD r = GetAlarmEventInternal(request | (second ? hvrAlarmReserved2 : 0), time, state, hint, info);
  if (r == 0 || r == hrNoValue || r == hrPending) return r;
  CDataElementSection* section = DataSection();
  const bool disconnected =
      (StateFlags & sfDataFlowOn) && !(section && (section->StateFlags & sfRemoteSection) && section->PRemoteSection);
  if (disconnected) return r;
  char msg[kMessageHigh + 1] = "";
  qk_err::GetErrorMessage(r, kMessageHigh, msg);
  AppendSpaceAndName(kMessageHigh, msg, false, true, true, this, 0, 0);
  DoDERuntimeError(this, qk_err::High(qk_expr_::_Cannot_read_element), qk_expr_::_Cannot_read_element, kMessageHigh,
                   msg, caller);
  return r;
}

DWORD CAlarmedExpression::GetAlarmEventTime(const qk_def::CUTC& time, DWORD hint, bool second,
                                            CHistoricalValueInfo* info, void* caller) {
  return HistoryRead(hrValueAt, time, nullptr, hint, second, info, caller);
}

DWORD CAlarmedExpression::GetNearestAlarmEventsTime(const qk_def::CUTC& time, DWORD hint, bool second,
                                                    CHistoricalValueInfo* info, void* caller) {
  return HistoryRead(hrNearest, time, nullptr, hint, second, info, caller);
}

DWORD CAlarmedExpression::GetRangeOfAlarmEvents(DWORD hint, bool second, CHistoricalValueInfo* info, void* caller) {
  return HistoryRead(hrRange, qk_def::CUTC{}, nullptr, hint, second, info, caller);
}

DWORD CAlarmedExpression::GetPrevAlarmEvent(TSequentialState& state, DWORD hint, bool second,
                                            CHistoricalValueInfo* info, void* caller) {
  return HistoryRead(hrPrevious, qk_def::CUTC{}, &state, hint, second, info, caller);
}

DWORD CAlarmedExpression::GetNextAlarmEvent(TSequentialState& state, DWORD hint, bool second,
                                            CHistoricalValueInfo* info, void* caller) {
  return HistoryRead(hrNext, qk_def::CUTC{}, &state, hint, second, info, caller);
}

}  // namespace qk_data
