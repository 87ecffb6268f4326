// Computed data elements: CExpression, the element of an "expression"
// section, whose value is the result of an expression over other elements
// and is recomputed when it is read; CScheduledSection and
// CScheduledExpression, the "schedule" section and its element, which the
// scheduler evaluates on each element's own period, offset and condition
// instead of on reading. The archived element and section build on these
// (qk_data/archive.h).
//
// Ownership: an expression owns its tree (PExpression, given back through
// the engine's FreeExpression) or, on a remote stub, the text copy of it; a
// scheduled element owns its condition tree; a scheduled section owns
// nothing beyond its base. Threads: the engine's (GUI) thread: readers and
// the scheduler evaluate there; the stored value is guarded by the value
// element's data lock when the section is shared. Errors: an evaluation
// that fails keeps the previous value and raises the run-time error
// (qk_main::RuntimeError) with "Chyba při vyhodnocení výrazu" or "nesprávný
// typ"; an expression that fails at start makes CreateRunData answer
// ecEvaluateDuringCreateRunData (0xE1201484); reading errors answer
// kAttrFailed with one Czech message.
#pragma once

#include <limits>

#include "qk/types.h"
#include "qk_data/value.h"
#include "qk_expr/section.h"

namespace qk_data {

// Bits of CExpression::ExpressionFlags.
inline constexpr DWORD xfConstant = 1u << 0;        // computed once, no tree
inline constexpr DWORD xfCommunicated = 1u << 1;    // the tree reads communicated data
inline constexpr DWORD xfText = 1u << 2;            // PExpression is a text copy (remote stub)
inline constexpr DWORD xfChanged = 1u << 16;        // the last evaluation changed the value
inline constexpr DWORD xfCommError = 1u << 17;      // communication info gathered in the last evaluation
inline constexpr DWORD xfCommTimeout = 1u << 18;
inline constexpr DWORD xfCommStale = 1u << 19;
inline constexpr DWORD xfDue1 = 1u << 20;           // the first period fell due
inline constexpr DWORD xfDue2 = 1u << 21;           // the second period fell due
inline constexpr DWORD kDueMarks = xfDue1 | xfDue2;  // both due marks
inline constexpr DWORD xfEvaluateNow = 1u << 22;    // scheduler: archive or evaluate now
inline constexpr DWORD xfArchiveNow = 1u << 23;     // scheduler: archive now (alarm section)
inline constexpr DWORD xfCondition = 1u << 24;      // result of the condition
inline constexpr DWORD xfArchiveCondition = 1u << 25;
inline constexpr DWORD xfFirstAction = 1u << 28;    // evaluation / alarm action allowed
inline constexpr DWORD xfSecondAction = 1u << 29;   // archive action allowed
inline constexpr DWORD xfCatchUp1 = 1u << 30;
inline constexpr DWORD xfCatchUp2 = 1u << 31;
inline constexpr DWORD kExpressionFlagsInitial = 0xF0000000;
// What the scheduler and readers pass on to Evaluate (bits 16-18, 20, 21).
inline constexpr DWORD kEvaluatePassMask = 0x370000;
inline constexpr DWORD kForcedMask = xfEvaluateNow | xfArchiveNow;
inline constexpr DWORD kCommGatheredMask = xfCommError | xfCommTimeout | xfCommStale;
// Engine information bits of a tree that do not make it communicated.
inline constexpr DWORD kLocalExpressionInfo = 0x80F;

// Kind words at construction and the kind bits the classes test.
inline constexpr DWORD kExpressionKind = 0x24028800;
inline constexpr DWORD kScheduledExpressionKind = 0x4128800;
inline constexpr DWORD kArchivedExpressionKind = 0x4328800;
inline constexpr DWORD dkWriteArea = qk_expr::dkOutput;
inline constexpr DWORD dkScheduled = 1u << 20;
inline constexpr DWORD kArchivedKindAll = 0x300800;  // scheduled, archived, expression
inline constexpr DWORD kAlarmedKindAll = 0x500800;   // scheduled, alarmed, expression
inline constexpr DWORD kAlarmArchiveKindAll = 0x700800;

// StateFlags and RTFlags bits read here.
inline constexpr DWORD sfServerMirror = qk_expr::sfDataFlowOn;  // mirrors a server's value
inline constexpr DWORD sfRemoteStub = qk_expr::sfImportedOnly;
inline constexpr DWORD rtfCreatedBySystem = 1u << 15;

// The actions of SetAction and GetAction, and of ActionAllowed.
enum TAction : DWORD { acDisabled = 0, acEnabled = 1, acOnlyArchive = 2, acOnlyAlarm = 3 };
inline constexpr DWORD kActionFirst = 20;
inline constexpr DWORD kActionSecond = 21;

// Attribute numbers of the computed elements.
enum TExpressionAttribute : DWORD {
  xaExpression = 66,
  xaTimer = 67,
  xaCondition = 68,
  xaPeriod = 69,
  xaOffset = 70,
  xaAction = 142,
};

// Period and offset codes of a scheduled element.
inline constexpr INT kPeriodUndefined = -2;
inline constexpr INT kPeriodInfinite = -1;
inline constexpr qk::LONGLONG kNeverDue = 0x7FFFFFFFFFFFFFFFLL;

// The longest expression text an attribute reads back.
inline constexpr DWORD kExpressionTextHigh = 4095;

class CScheduledSection;
class CScheduledExpression;

class CExpression : public CVariable {
 public:
  DWORD ExpressionFlags = kExpressionFlagsInitial;
  DWORD MarkSequence = 0xFFFFFFFF;
  DWORD EvaluationSequence = 0xFFFFFFFF;
  qk_expr::TExprTreeRecord* PExpression = nullptr;  // or, with xfText, a vdstr::TDStringA*

  CExpression();

  void Done() override;
  DWORD CreateRunData() override;
  void RemapMethods(qk_expr::CIdSection* section) override;
  DWORD Initialize() override;
  void InitElement(qk_expr::CDataElementSection* section) override;
  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  void SwitchDataFlow(bool on, bool keep, bool local) override;
  bool MarkErrorString(DWORD high, char* msg, INT index, DWORD mode, qk::BYTE& marked) override;
  void GetCommunicationInfo(INT index, DWORD& info) override;
  bool GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index) override;
  DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index, DWORD attribute) override;
  DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  double GetReal(DWORD& error) override;
  bool GetBoolean(DWORD& error) override;
  void GetString(vdstr::TDStringA*& str, DWORD& error) override;
  bool ReadScalarHead(DWORD high, char* msg, DWORD flags) override;
  DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) override;
  // The expression (in the head of source text), time-out and, for a
  // section, validity time; type and expression exclude each other.
  void DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) override;
  DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                              bool& isDefault, DWORD high, char* text) override;
  DWORD GetAttributeEditInfo(DWORD attribute, DWORD flags) override;
  vgr::TIcon GetIconOfKind() override;
  vgr::TIcon GetIcon() override;

  // --- Slots 81-85 ----------------------------------------------------------------
  // No class evaluates its value otherwise, so Evaluate calls this one
  // directly; a constant, or an element without a tree, has nothing to
  // compute and only has its change and communication marks cleared.
  virtual bool EvaluateValue(DWORD high, char* msg, DWORD& flags) final;  // 81
  virtual void ArchiveValue(DWORD flags, void* descriptor, const qk_def::CUTC& time) {  // 82
    (void)flags, (void)descriptor, (void)time;
  }
  virtual bool ActionAllowed(CScheduledSection* section, DWORD flags, DWORD action) {  // 83
    (void)section, (void)flags, (void)action;
    return true;
  }
  virtual void DoArchiveInternal(DWORD flags, const qk_def::CUTC& time) { (void)flags, (void)time; }  // 84
  virtual void EvaluateAlarmsInternal(DWORD flags) { (void)flags; }                                    // 85

  // One evaluation with its scheduling, archive and alarm steps (flags:
  // ExpressionFlags AND kEvaluatePassMask, plus the forced bits 22 and 23).
  void Evaluate(DWORD flags);

  // ExpressionFlags with due marks that a later preparation of the section
  // cleared taken out. An element no section lists keeps its marks as set.
  DWORD DueFlags() const {
    const qk_expr::CIdSection* s = Section;
    if (s != nullptr && DueStamp != s->DuePreparation) return ExpressionFlags & ~kDueMarks;
    return ExpressionFlags;
  }
  // Sets the due marks of the section's current preparation (marks: xfDue1,
  // xfDue2 or both), replacing the earlier ones; preparation is the count
  // of the section that lists the element.
  void SetDueMarks(DWORD marks, DWORD preparation) {
    ExpressionFlags = (ExpressionFlags & ~kDueMarks) | marks;
    DueStamp = preparation;
  }
  // Clears the stored due marks, whatever count they were set at.
  void ClearStoredDueMarks() { ExpressionFlags &= ~kDueMarks; }

  bool HasTree() const { return PExpression != nullptr && !(ExpressionFlags & xfText); }
  // The scheduled section the element was initialised in (null: none).
  CScheduledSection* PScheduledSection = nullptr;
  // The count of its section's preparations at which the scheduler set the
  // due marks in ExpressionFlags (xfDue1, xfDue2): marks set at an earlier
  // one have been cleared by a later preparation and do not count. Readers
  // of the marks ask DueFlags.
  DWORD DueStamp = 0;
  // The expression as source text ("" without one).
  void ExpressionText(DWORD high, char* text);

 protected:
  // Reading of the value for readers: evaluates first unless the element
  // mirrors a server.
  void EvaluateForReader();
  // The tree evaluated into the read slot with the element's type; false
  // when the result is an error value.
  bool EvaluateIntoReadSlot();
  void FreeExpressionData();

 private:
  // The tree evaluated and stored (EvaluateValue's work when there is one).
  [[gnu::noinline]] bool EvaluateTree(DWORD high, char* msg, DWORD& flags);
  // What EvaluateValue clears before it computes.
  static constexpr DWORD kEvaluationMarks = xfChanged | kCommGatheredMask;
  // False for a constant and an element without a tree or engine: its
  // evaluation computes nothing.
  bool HasComputation() const {
    return !(ExpressionFlags & xfConstant) && HasTree() && PExpressionEngine != nullptr;
  }
  // Evaluate's work once its actions are decided: the value evaluated and
  // stored (a failure reported as a runtime error), then the archive and
  // alarm actions allowed.
  [[gnu::noinline]] void EvaluateAndAct(DWORD flags, bool forced, bool first, bool second);
};

class CScheduledEditData : public CVariableEditData {
 public:
  qk_expr::TExprTreeRecord* PeriodExpression = nullptr;
  qk_expr::TExprTreeRecord* OffsetExpression = nullptr;
  void Done(qk_expr::CExpressionEngine* engine) override;
};

class CScheduledSection : public qk_expr::CDataElementSection {
 public:
  DWORD SectionEvaluationSequence = 0xFFFFFFFF;
  DWORD MinimumPeriod = 0xFFFFFFFF;

  // The section's condition once per time step unless forced.
  void Evaluate(DWORD flags);
  virtual void EvaluateInternal(DWORD flags);  // 28
  // The common container as a scheduled expression (null: none); the
  // answer is kept until the container changes (every due element asks).
  CScheduledExpression* Container() {
    if (CommonContainer != containerSeen_) SeeContainer();
    return container_;
  }

 private:
  qk_expr::CDataElement* containerSeen_ = nullptr;
  CScheduledExpression* container_ = nullptr;
  void SeeContainer();
};

class CScheduledExpression : public CExpression {
 public:
  qk_expr::TExprTreeRecord* PCondition = nullptr;
  INT Period = kPeriodUndefined;
  INT Offset = kPeriodUndefined;
  qk::LONGLONG NextTime = kNeverDue;
  CDataElement* ChainNext = qk_expr::kNotChainedElement;

  CScheduledExpression();

  void Done() override;
  DWORD CreateEditData() override;
  DWORD CreateRunData() override;
  void RemapMethods(qk_expr::CIdSection* section) override;
  void InitElement(qk_expr::CDataElementSection* section) override;
  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  bool GetPeriod1(DWORD& period, DWORD& offset) override;
  void SetNextTime1(qk_expr::TTime64 time) override;
  bool IsNextTimeLE1(qk_expr::TTime64 now, qk_expr::TTime64 shift, qk_expr::TTime64& nearest) override;
  void IncrementNextTime1(qk_expr::TTime64 now, qk_expr::TTime64 shift, qk_expr::TTime64& nearest,
                          bool catchUp) override;
  bool IsChained(DWORD chain) override;
  void SetChainNext(DWORD chain, CDataElement* next) override;
  bool GetChainNext(DWORD chain, CDataElement*& next) override;
  bool MarkErrorString(DWORD high, char* msg, INT index, DWORD mode, qk::BYTE& marked) override;
  bool GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index) override;
  DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index, DWORD attribute) override;
  DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  double GetReal(DWORD& error) override;
  bool GetBoolean(DWORD& error) override;
  void GetString(vdstr::TDStringA*& str, DWORD& error) override;
  DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) override;
  DWORD ReadFinished(qk_expr::CDataElementSection* section, bool container) override;
  // Expression, timer (a section's), condition, time-out, validity time (a
  // section's) and action.
  void DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) override;
  DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                              bool& isDefault, DWORD high, char* text) override;
  vgr::TIcon GetIconOfKind() override;
  vgr::TIcon GetIcon() override;
  bool ActionAllowed(CScheduledSection* section, DWORD flags, DWORD action) override;

  CScheduledEditData* EditDataOf();
  void SetAction(DWORD action);
  DWORD GetAction() const;
  // The timer attribute's text: period, and ", " offset when defined.
  void TimerText(DWORD high, char* text) const;

  // The chain the scheduler keeps timed elements in.
  static constexpr DWORD kTimedChain = 1;
};

// The remote section a server mirror reads its refresh from: the next
// refresh time (ms, the engine's clock) and the refresh interval (ms).
// The project manager's remote section provides it; tests set a double.
class CRefreshSource {
 public:
  virtual ~CRefreshSource() = default;
  virtual bool GetRefresh(qk_expr::CDataElementSection* section, qk::LONGLONG& nextRefresh, DWORD& interval) = 0;
  virtual qk::LONGLONG CurrentTime() = 0;
};
CRefreshSource* SetRefreshSource(CRefreshSource* source);

// The scheduler's clock arithmetic of the timed elements (milliseconds):
// a + b saturating at the ends of the range; nearest lowered to a due time
// (one before the clock's start counts as 0); and the next time of a period
// grid: period 0 (or a code below it) gives now, catch-up one period on,
// otherwise the first grid point after now, missed periods skipped
// (division truncating toward zero).
// The first two are inline: the scheduler's due check runs them for every
// element that falls due.
inline qk::LONGLONG AddSaturated(qk::LONGLONG a, qk::LONGLONG b) {
  qk::LONGLONG r = 0;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<qk::LONGLONG>::max() : std::numeric_limits<qk::LONGLONG>::min();
  return r;
}
inline void LowerNearest(qk_expr::TTime64& nearest, qk::LONGLONG due) {
  const qk_expr::TTime64 d = due > 0 ? qk_expr::TTime64(due) : 0;
  if (d < nearest) nearest = d;
}
qk::LONGLONG NextGridTime(qk::LONGLONG next, qk::LONGLONG now, qk::LONGLONG period, bool catchUp);

// Creators of the expression and scheduled classes and of the schedule
// section.
void RegisterExpressionCreators();

}  // namespace qk_data
