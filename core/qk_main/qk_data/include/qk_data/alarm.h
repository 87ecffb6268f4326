// Alarms of the data elements: CAlarmDatabaseSection, the "alarm" and
// "alarm_and_archive" section (its alarm table, its event procedures, the
// archive condition, and the native procedures Confirm and
// ConfirmAllEvents), and CAlarmedExpression, its element: an expression
// watched against a low and a high warning and a low and a high alarm
// limit, each moved through a state machine with set-off and finish delays
// at every evaluation; the events update the messages, call the event
// procedures of the element and of its section, reach the scheduler's
// notification and are read back from the alarm history.
//
// Ownership: a section owns its alarm table descriptor; an element owns its
// seven expression trees (given back through the engine's FreeExpression),
// its five texts and its four limit values. Threads: the engine's (GUI)
// thread: reading, evaluation, event procedures and history reads. Errors:
// reading errors answer kAttrFailed with one Czech message; a limit
// expression that fails to evaluate counts as a condition not met; a
// failing history read raises the run-time error "Nelze přečíst element, "
// for the element.
#pragma once

#include "qk/types.h"
#include "qk_data/alarm_info.h"
#include "qk_data/archive.h"
#include "qk_expr/notify.h"
#include "w32/errors.h"

namespace qk_desc {
class CProcedureEnumerator;
class CElementEnumerator;
}  // namespace qk_desc

namespace qk_data {

// --- The event table of alarm sections ------------------------------------------------------

struct TAlarmQCL {
  const char* Name;
  const char* Signature;
  const char* ParameterNames;
};
inline constexpr DWORD kAlarmQCLCount = 20;
inline constexpr DWORD kAlarmSectionEventCount = 18;  // rows 0-17: event procedures
inline constexpr DWORD kAlarmFirstEventId = 25;       // id of row 0
inline constexpr DWORD kConfirmRow = 18;
inline constexpr DWORD kConfirmAllRow = 19;
inline constexpr DWORD kConfirmId = kAlarmFirstEventId + kConfirmRow;        // 43
inline constexpr DWORD kConfirmAllId = kAlarmFirstEventId + kConfirmAllRow;  // 44
// Rows of one value group (Numerical, Logical, String: groups 0, 1, 2).
inline constexpr DWORD kAlarmEventsPerGroup = 6;
enum TAlarmEventRow : DWORD {
  aerLimitEvent = 0,
  aerConfirmation = 1,
  aerLoWarning = 2,
  aerLoAlarm = 3,
  aerHiWarning = 4,
  aerHiAlarm = 5,
};
// The exported table: names, signatures and parameter names.
extern const TAlarmQCL AlarmQCLs[kAlarmQCLCount];

// EventMethodIds entries: no handler, declared but not yet mapped.
inline constexpr DWORD kNoEventMethod = 0xFFFFFFFF;
inline constexpr DWORD kEventDeclared = 0xFFFFFFFE;
// Method ids above this go to the data element section's Invoke.
inline constexpr DWORD kNativeIdLimit = 0x7FFFFFFF;

// --- The alarm state word and the constancy word ----------------------------------------------

// The four limits in the order of evaluation (also the order of their
// bits, durations and constancy bits).
enum TAlarmLimit : DWORD { alLoWarning = 0, alHiWarning = 1, alLoAlarm = 2, alHiAlarm = 3, kAlarmLimitCount = 4 };
constexpr DWORD AlarmRisen(DWORD limit) { return 1u << (5 * limit); }
constexpr DWORD AlarmActive(DWORD limit) { return 1u << (5 * limit + 1); }
constexpr DWORD AlarmFinished(DWORD limit) { return 1u << (5 * limit + 2); }
constexpr DWORD AlarmStateBits(DWORD limit) { return 7u << (5 * limit); }
constexpr DWORD AlarmBooleanKind(DWORD limit) { return 1u << (20 + 2 * limit); }
constexpr DWORD AlarmNumericKind(DWORD limit) { return 1u << (21 + 2 * limit); }
constexpr DWORD AlarmKinds(DWORD limit) { return 3u << (20 + 2 * limit); }
constexpr bool IsAlarmLimit(DWORD limit) { return limit == alLoAlarm || limit == alHiAlarm; }
// The limit index of events (qk_expr::TAlarmEvent) of each limit.
inline constexpr qk_expr::TAlarmEvent kLimitIndexOf[kAlarmLimitCount] = {
    qk_expr::aeLowWarning, qk_expr::aeHighWarning, qk_expr::aeLowAlarm, qk_expr::aeHighAlarm};
// Masks of the state word read by alarm_status, alarm_pending and
// warning_pending.
inline constexpr DWORD kAlarmStatusMask = 0x39CE7;
inline constexpr DWORD kAlarmPendingMask = 0x18C00;
inline constexpr DWORD kWarningPendingMask = 0x63;

constexpr DWORD ConstantLimit(DWORD limit) { return 1u << limit; }
inline constexpr DWORD cfWarningMessage = 1u << 4;
inline constexpr DWORD cfMessage = 1u << 5;
inline constexpr DWORD cfLowUnnatural = 1u << 20;
inline constexpr DWORD cfHighUnnatural = 1u << 21;

inline constexpr DWORD kAlarmedExpressionKind = 0x4528800;
inline constexpr DWORD kDurationCount = 8;  // set-off durations 0-3, finish durations 4-7
inline constexpr DWORD kElementAlarmEventCount = 6;
// Codes of GetIdOfEventName: three runs of six from 25.
inline constexpr DWORD kFirstAlarmEventCode = 25;
inline constexpr DWORD kLastAlarmEventCode = 42;
inline constexpr DWORD kRemapAlarmEventCode = 31;
// The alarm chain of the scheduler.
inline constexpr DWORD kAlarmChain = 3;
// Round-trip counting bit of a pending alarm history read.
inline constexpr DWORD kAlarmHistoryRttBit = 20;
// The longest confirming user name kept.
inline constexpr DWORD kConfirmedByMax = 255;

// Attribute numbers of the alarmed expressions.
enum TAlarmAttribute : DWORD {
  laArchiveTimer = 84,
  laArchiveCondition = 85,
  laArchivePeriod = 86,
  laArchiveOffset = 87,
  laArchiveTableName = 88,
  laArchiveDescriptorFlags = 89,
  laArchiveHistory = 90,
  laArchiveDsn = 91,
  laArchiveUserName = 92,
  laArchivePassword = 93,
  laArchiveDatabaseTimeout = 94,
  laId = 95,
  laPriority = 96,
  laMessage = 97,
  laWarningMessage = 98,
  laHead = 99,
  laWarningHead = 100,
  laText = 101,
  laWarningText = 102,
  laLoWarning = 103,  // then _real, _boolean; the limits are 3 apart
  laHiWarning = 106,
  laLoAlarm = 109,
  laHiAlarm = 112,
  laFirstSetOffDuration = 115,
  laFirstFinishDuration = 119,
  laLastLoWarning = 123,
  laLastConfirmation = 127,
  laConfirmedBy = 128,
  laAlarmStatus = 129,
  laAlarmPending = 130,
  laWarningPending = 131,
  laFirstAlarmAttribute = 71,
  laLastAlarmAttribute = 131,
};
// The attribute of each limit (order of TAlarmLimit).
inline constexpr DWORD kLimitAttribute[kAlarmLimitCount] = {laLoWarning, laHiWarning, laLoAlarm, laHiAlarm};

// History request sets of the alarm-history readers.
inline constexpr DWORD hvrAlarmReserved1 = 1u << 7;  // through a remote section
inline constexpr DWORD hvrAlarmReserved2 = 1u << 8;  // the history database's second alarm cache
// The answer for a server mirror whose remote section is not connected.
inline constexpr DWORD kNotConnected = w32::WSAENOTCONN;

// --- The tick count of alarm delays -----------------------------------------------------------

// Milliseconds that wrap after 2^32; delays compare them by wrap-safe
// differences. Tests drive it through SetAlarmTickSource.
using TAlarmTickSource = DWORD (*)();
TAlarmTickSource SetAlarmTickSource(TAlarmTickSource source);
DWORD AlarmTickCount();
// Whether tick has reached deadline (tick - deadline as a signed 32-bit
// difference is not negative).
constexpr bool TickReached(DWORD tick, DWORD deadline) { return qk::INT(tick - deadline) >= 0; }

class CAlarmedExpression;
class CAlarmDatabaseSection;

// The local section that publishes an alarm section (Scope bit 13) to
// remote clients: prepares a forced update of an element after its alarm
// events. The project manager provides it; tests set a double.
class CAlarmPublisher {
 public:
  virtual ~CAlarmPublisher() = default;
  virtual void PrepareForcedUpdateOfAlarmedExpression(qk_expr::CDataElementSection* section,
                                                      CAlarmedExpression* element) = 0;
};
CAlarmPublisher* SetAlarmPublisher(CAlarmPublisher* publisher);
CAlarmPublisher* AlarmPublisher();

// --- The section -----------------------------------------------------------------------------

class CAlarmDatabaseSection : public CArchiverDatabaseSection {
 public:
  CDatabaseDescriptor AlarmTable;
  DWORD EventMethodIds[kAlarmQCLCount];

  CAlarmDatabaseSection();

  void Done() override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result) override;
  bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, const char* signature,
                              DWORD& eventIndex, bool& flag1, bool& flag2, DWORD& word) override;
  DWORD GetIdOfNativeName(DWORD nameHigh, const char* name, bool strict, DWORD sigHigh, char* signature) override;
  void AssignEventMethodId(DWORD eventIndex, DWORD methodId) override;
  void DescribeProcedures(DWORD kinds, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD ReadFinished() override;
  void EvaluateInternal(DWORD flags) override;
  void SetDefaultValues() override {}

  // The section procedure's method id of a row of a value group.
  DWORD SectionMethodId(DWORD group, DWORD row) const;
  // Completes the alarm table and, for an alarm_and_archive section, the
  // archive table, which takes the alarm table's data source, user and
  // password when it names no data source of its own.
  void CompleteDescriptors();

 private:
  // Confirm and ConfirmAllEvents: a kind-5 notification for an alarmed
  // element.
  void Confirm(qk_def::TValue* arguments, bool all);
};

// Describe flags of the alternative attributes expression and type.
inline constexpr DWORD kDescribeOtherGiven = 0x4000000;
inline constexpr DWORD kDescribeNeitherGiven = 0x2000000;

// --- The element -----------------------------------------------------------------------------

class CAlarmedEditData : public CArchivedEditData {
 public:
  // Source trees: archive_timer (period, offset), id, priority, head,
  // warning_head, the eight durations.
  qk_expr::TExprTreeRecord* ArchivePeriodExpression = nullptr;
  qk_expr::TExprTreeRecord* ArchiveOffsetExpression = nullptr;
  qk_expr::TExprTreeRecord* IdExpression = nullptr;
  qk_expr::TExprTreeRecord* PriorityExpression = nullptr;
  qk_expr::TExprTreeRecord* HeadExpression = nullptr;
  qk_expr::TExprTreeRecord* WarningHeadExpression = nullptr;
  qk_expr::TExprTreeRecord* DurationExpressions[kDurationCount] = {};
  void Done(qk_expr::CExpressionEngine* engine) override;
};

// One delay: its duration (ms) and its running deadline (tick count).
struct TAlarmDuration {
  DWORD Duration = kTimeUndefined;
  DWORD Deadline = kTimeUndefined;
};

class CAlarmedExpression : public CArchivedExpression {
  // The section it was initialised in; first, beside the state words that
  // every evaluation reads.
  CAlarmDatabaseSection* alarmSection_ = nullptr;

 public:
  qk_expr::TExprTreeRecord* PArchiveCondition = nullptr;
  qk_expr::TTime64 NextTime2 = qk_expr::TTime64(kNeverDue);
  CDataElement* AlarmChainNext = qk_expr::kNotChainedElement;
  DWORD AlarmFlags = 0;
  DWORD ConstantFlags = 0;
  DWORD ArchivePeriod = kTimeUndefined;
  DWORD ArchiveOffset = kTimeUndefined;
  DWORD Id = 0;
  DWORD Priority = 0;
  vdstr::TDStringA* Head = nullptr;
  vdstr::TDStringA* WarningHead = nullptr;
  vdstr::TDStringA* Message = nullptr;
  vdstr::TDStringA* WarningMessage = nullptr;
  qk_expr::TExprTreeRecord* PMessage = nullptr;
  qk_expr::TExprTreeRecord* PWarningMessage = nullptr;
  // Trees and values of the limits, in the order of TAlarmLimit.
  qk_expr::TExprTreeRecord* PLimits[kAlarmLimitCount] = {};
  qk_def::TValue Limits[kAlarmLimitCount] = {};
  qk_def::CUTC LastSetOff[kAlarmLimitCount];
  double LastConfirmation = 0.0;
  vdstr::TDStringA* ConfirmedBy = nullptr;
  TAlarmDuration Durations[kDurationCount];
  DWORD AlarmEventIds[kElementAlarmEventCount] = {kNoEventMethod, kNoEventMethod, kNoEventMethod,
                                                  kNoEventMethod, kNoEventMethod, kNoEventMethod};

  CAlarmedExpression();

  void Done() override;
  DWORD CreateEditData() override;
  DWORD CreateRunData() override;
  void RemapMethods(qk_expr::CIdSection* section) override;
  void InitElement(qk_expr::CDataElementSection* section) override;
  // The alarm icons, or the archived alarm icons with Kind bit 21.
  vgr::TIcon GetIconOfKind() override;
  vgr::TIcon GetIcon() override;
  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  bool GetPeriod2(DWORD& period, DWORD& offset) override;
  void SetNextTime2(qk_expr::TTime64 time) override;
  bool IsNextTimeLE2(qk_expr::TTime64 now, qk_expr::TTime64 shift, qk_expr::TTime64& nearest) override;
  void IncrementNextTime2(qk_expr::TTime64 now, qk_expr::TTime64 shift, qk_expr::TTime64& nearest,
                          bool step) override;
  bool IsChained(DWORD chain) override;
  void SetChainNext(DWORD chain, CDataElement* next) override;
  bool GetChainNext(DWORD chain, CDataElement*& next) override;
  // The element whose head and warning head the texts of this element
  // begin with: the section's common settings, where the section's head is
  // given, or this element itself.
  const CAlarmedExpression& HeadsHolder();
  DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index, DWORD attribute) override;
  DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) override;
  DWORD ReadFinished(qk_expr::CDataElementSection* section, bool container) override;
  void DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) override;
  DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                              bool& isDefault, DWORD high, char* text) override;
  bool ActionAllowed(CScheduledSection* section, DWORD flags, DWORD action) override;
  void EvaluateAlarmsInternal(DWORD flags) override;
  CDatabaseDescriptor* AttributeDescriptor() override;

  // Slot 86: alarm history of this class: none (the info is emptied and
  // the answer is "no data"); the history database's subclass reads it.
  virtual DWORD GetAlarmEvent(DWORD request, const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD hint,
                              qk_expr::CHistoricalValueInfo* info);

  // The element's event procedure of a code 25-42 ("On_" + identifier +
  // suffix); other codes: kNoEventMethod.
  DWORD GetIdOfAlarmEventName(DWORD code);
  // Runs the event procedures of the element and its section for each
  // event of the record, and keeps the confirmations.
  void CallEventProceduresOnNotify(const qk_expr::TAlarmEventNotify& notify);

  // Alarm history: through the remote section for an element whose data
  // flows from a server, else GetAlarmEvent; a pending answer starts the
  // round-trip counting.
  DWORD GetAlarmEventInternal(DWORD request, const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD hint,
                              qk_expr::CHistoricalValueInfo* info);
  // The readers of the viewers and the history merger: 0, no data and
  // pending return silently; any other status raises the run-time error
  // of the element (caller: the instrument, or null).
  DWORD GetAlarmEventTime(const qk_def::CUTC& time, DWORD hint, bool second, qk_expr::CHistoricalValueInfo* info,
                          void* caller);
  DWORD GetNearestAlarmEventsTime(const qk_def::CUTC& time, DWORD hint, bool second,
                                  qk_expr::CHistoricalValueInfo* info, void* caller);
  DWORD GetRangeOfAlarmEvents(DWORD hint, bool second, qk_expr::CHistoricalValueInfo* info, void* caller);
  DWORD GetPrevAlarmEvent(qk_expr::TSequentialState& state, DWORD hint, bool second,
                          qk_expr::CHistoricalValueInfo* info, void* caller);
  DWORD GetNextAlarmEvent(qk_expr::TSequentialState& state, DWORD hint, bool second,
                          qk_expr::CHistoricalValueInfo* info, void* caller);

  CAlarmDatabaseSection* AlarmSection();
  CAlarmedEditData* AlarmedEditData();
  // The archive timer's text: "infinite", or the period in seconds; then
  // ", " and the offset when one is defined.
  void ArchiveTimerText(DWORD high, char* text) const;

 private:
  bool useArchiveDescriptor_ = false;  // attributes 88-93 are being served

  DWORD HistoryRead(DWORD request, const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD hint,
                    bool second, qk_expr::CHistoricalValueInfo* info, void* caller);
  DWORD ArchiveDescriptorAttribute(DWORD attribute) const;
  DWORD ReadLimit(DWORD high, char* msg, DWORD limit);
  // Evaluation steps (alarm_evaluate.cpp).
  bool LimitCondition(DWORD limit, double x, bool& limitChanged);
  // tick: read at the first delay that needs it in an evaluation.
  bool DelayPassed(TAlarmDuration& delay, DWORD& tick, bool& tickRead);
  void EvaluateMessage(qk_expr::TExprTreeRecord* tree, vdstr::TDStringA*& target);
  void CallElementProcedure(DWORD methodId, qk_def::TValue* arguments, DWORD count);
  void CallSectionProcedure(CAlarmDatabaseSection* section, DWORD row, const qk_def::TValue* arguments,
                            DWORD count);
};

// Creators of the alarmed element and the alarm section.
void RegisterAlarmCreators();

}  // namespace qk_data
