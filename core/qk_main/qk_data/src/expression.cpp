// Expressions, scheduled sections and scheduled expressions: evaluation on
// reading and by the scheduler, constant folding at start, change
// reporting once per time step, periods and their grid, conditions and
// actions (see qk_data/expression.h).
#include "qk_data/expression.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/icons.h"
#include "qk_data/reading.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "qk_expr/factory.h"
#include "qk_main/log.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/helpers.h"
#include "utilkit/storage_new.h"

namespace qk_data {

using qk_def::TValue;
using namespace qk_expr;
using qk::LONGLONG;

namespace {

// Asked by server mirrors when they are marked, to learn when their section will be refreshed
// next; null means no source.
std::atomic<CRefreshSource*> gRefresh{nullptr};

const char* const kTypeAndExpressionWarning =
    "Jsou současně definovány expression a type, type bude ignorován a expression bude použit"_cz;
const char* const kNoPeriodWarning = "není definována perioda vyhodnocování, element nebude vyhodnocován"_cz;

// One bit per attribute in 32-bit words: attribute 37 is bit 5 of word 1. XpGiven reads the same
// layout, so the two must change together.
void XpMarkGiven(CDataElement* e, DWORD attribute) {
  e->EditData()->GivenAttributes[attribute / 32] |= 1u << (attribute % 32);
}

bool XpGiven(CDataElement* e, DWORD attribute) {
  return (e->EditData()->GivenAttributes[attribute / 32] & (1u << (attribute % 32))) != 0;
}

void XpWarn(CDataElement* e, const char* text) {
  if (e->PExpressionEngine)
    e->PExpressionEngine->AddCompileWarning(-1, 0, "", rtbase::StrLength(0xFFFF, text), text);
}

// The old content is released and the value cleared before the new text is set, since a value may
// own a string.
void XpSetText(TValue& v, const char* text) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueString(&v, rtbase::StrLength(0xFFFF, text), text);
}

void XpSetReal(TValue& v, double x) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueLongReal(&v, x);
}

// A period or offset in milliseconds as a time of data elements.
DWORD XpAsTime(INT ms) { return DWORD(ms); }

// A boolean condition tree: TRUE only for a boolean TRUE.
bool XpEvaluateCondition(CExpressionEngine* engine, TExprTreeRecord* tree) {
  // A failed evaluation yields a type other than vtBoolean and so counts as FALSE. The value is
  // released in either case.
  TValue v{};
  engine->EvaluateExpression(tree, qk_def::vtBoolean, v, nullptr, nullptr);
  const bool r = v.Type == qk_def::vtBoolean && v.Boolean;
  qk_def::DoneValue(&v);
  return r;
}

// The section's condition once per time step unless forced (the body of
// CScheduledSection::Evaluate, which each due element asks for first).
inline void EvaluateSection(CScheduledSection& section, DWORD flags) {
  // A forced evaluation notes the step as well, so a due element that follows in the same step
  // uses its result and does not evaluate the condition again.
  CExpressionEngine* engine = section.PExpressionEngine;
  if (engine == nullptr) return;
  if ((flags & kForcedMask) || section.SectionEvaluationSequence != engine->StepSequence) {
    section.EvaluateInternal(flags);
    section.SectionEvaluationSequence = engine->StepSequence;
  }
}

}  // namespace

// Moves a due time along its grid without shifting the grid. With next 1000, now 1250 and period
// 100, the difference 250 gives 250 / 100 + 1 = 3 periods, so the result is 1300. With catchUp it
// is 1100, still in the past, and the missed runs follow one by one.
LONGLONG NextGridTime(LONGLONG next, LONGLONG now, LONGLONG period, bool catchUp) {
  // A period of zero is due at every pass; nothing divides by it.
  if (period <= 0) return now;
  if (catchUp) return AddSaturated(next, period);
  LONGLONG diff = 0;
  if (__builtin_sub_overflow(now, next, &diff)) diff = std::numeric_limits<LONGLONG>::max();
  // The usual case, due within its period: one period on, no division.
  if (diff >= 0 && diff < period) return AddSaturated(next, period);
  LONGLONG step = 0;
  // A product beyond the 64-bit range is held at the largest value, because a wrapped one would
  // put the next time into the past.
  if (__builtin_mul_overflow(diff / period + 1, period, &step)) step = std::numeric_limits<LONGLONG>::max();
  return AddSaturated(next, step);
}

// Returns the source set before, so that it can be restored.
CRefreshSource* SetRefreshSource(CRefreshSource* source) { return gRefresh.exchange(source); }

// --- CExpression: lifecycle -------------------------------------------------------------

CExpression::CExpression() { Kind = kExpressionKind; }

// PExpression holds one of two things: a tree owned through the engine or, with xfText, a string
// in disguise. The flag decides which release is right, and it must be cleared with the string so
// that a tree stored later is not freed as text.
void CExpression::FreeExpressionData() {
  if (PExpression == nullptr) return;
  if (ExpressionFlags & xfText) {
    auto* text = reinterpret_cast<vdstr::TDStringA*>(PExpression);
    utilkit::DStrAssign(text, nullptr);
    ExpressionFlags &= ~xfText;
  } else if (PExpressionEngine) {
    PExpressionEngine->FreeExpression(PExpression);
  }
  PExpression = nullptr;
}

void CExpression::Done() {
  FreeExpressionData();
  CVariable::Done();
}

// A plain expression is computed on reading and not by the scheduler, hence the change of kind
// bits before the base class sees them. CScheduledExpression goes past this method to keep
// dkScheduled.
void CExpression::InitElement(CDataElementSection* section) {
  Kind = (Kind & ~dkScheduled) | dkReadableOnDemand;
  CVariable::InitElement(section);
}

bool CExpression::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  if (attribute == xaExpression) {
    type = qk_def::vtString;
    return true;
  }
  return CVariable::IsValidAttribute(high, msg, attribute, type);
}

// Evaluates the tree straight into the first read slot, without change reporting or actions.
// Returns false without a slot, tree or engine, and when the evaluation fails; the slot then keeps
// its old value.
bool CExpression::EvaluateIntoReadSlot() {
  TValue* slot = ReadValue(0);
  if (slot == nullptr || !HasTree() || PExpressionEngine == nullptr) return false;
  TValue v{};
  PExpressionEngine->EvaluateExpression(PExpression, qk_def::vtUnknown, v, this, nullptr);
  if (v.Type == qk_def::vtNotAValue) {
    qk_def::DoneValue(&v);
    return false;
  }
  // A declared type wins over the type of the result; an unknown one takes the result as it is.
  if (Type != qk_def::vtUnknown && v.Type != Type) ConvertValue(Type, &v);
  // The evaluation has finished before the data area is entered, so readers are held up just for
  // the exchange. The slot takes over the content of v, which is why v is not released afterwards.
  EnterDataArea(false);
  qk_def::DoneValue(slot);
  *slot = v;
  LeaveDataArea(false);
  return true;
}

// Gives the expression its first value. Without a tree there is nothing to compute and it is
// marked constant; a tree that cannot be evaluated makes the creation fail.
DWORD CExpression::CreateRunData() {
  const DWORD base = CVariable::CreateRunData();
  if (base != 0) return base;
  if (StateFlags & sfRemoteStub) {
    // In a remote stub just the elements created by the system are evaluated, once, and their tree
    // is then given up. The others are left as they are.
    if ((RTFlags & rtfCreatedBySystem) && HasTree()) {
      EvaluateIntoReadSlot();
      FreeExpressionData();
    }
    return 0;
  }
  if (!HasTree()) {
    ExpressionFlags |= xfConstant;
    return 0;
  }
  return EvaluateIntoReadSlot() ? 0 : qk_err::ecEvaluateDuringCreateRunData;
}

// The engine prepares the tree for evaluation and reports its type. A failure becomes a compile
// error at the offset of the faulty place, and an element whose type was still unknown takes the
// tree's type here.
void CExpression::RemapMethods(CIdSection* section) {
  CVariable::RemapMethods(section);
  if (!HasTree() || PExpressionEngine == nullptr) return;
  char msg[kMessageHigh + 1] = "";
  DWORD offset = 0;
  const DWORD t = PExpressionEngine->InitializeExpression(kMessageHigh, msg, offset, PExpression, nullptr);
  if (t == qk_def::vtNotAValue) {
    PExpressionEngine->AddCompileError(INT(offset), 0, "", rtbase::StrLength(kMessageHigh, msg), msg);
    return;
  }
  if (Type == qk_def::vtUnknown) Type = t;
}

// The tree is evaluated before the constant test, because a constant tree is freed right after it:
// its value must already be in the slot.
DWORD CExpression::Initialize() {
  const DWORD base = CVariable::Initialize();
  if (HasTree()) EvaluateIntoReadSlot();
  // HasTree is tested first, so the engine is not asked about a missing tree.
  if (!HasTree() || PExpressionEngine->IsConstantExpression(PExpression)) {
    ExpressionFlags |= xfConstant;
    FreeExpressionData();
    IncVSequenceNumber(0);
  } else {
    DWORD info = 0;
    PExpressionEngine->GetExpressionInfo(PExpression, info, nullptr);
    // Any information bit outside kLocalExpressionInfo makes the expression communicated.
    // EvaluateTree then collects the state of its inputs, and SwitchDataFlow makes it readable on
    // demand.
    if (info & ~kLocalExpressionInfo)
      ExpressionFlags |= xfCommunicated;
    else
      ExpressionFlags &= ~xfCommunicated;
  }
  return base;
}

void CExpression::SwitchDataFlow(bool on, bool keep, bool local) {
  CVariable::SwitchDataFlow(on, keep, local);
  // The bit is set after the base method, so what that method does to the kind cannot remove it
  // again.
  if (!local && (ExpressionFlags & xfCommunicated)) Kind |= dkReadableOnDemand;
}

// --- CExpression: evaluation --------------------------------------------------------------

bool CExpression::EvaluateValue(DWORD high, char* msg, DWORD& flags) {
  // The marks of the previous evaluation are removed from the caller's flags and from the element
  // alike. Otherwise an old change or timeout would be reported with a value that no longer has
  // it.
  flags &= ~kEvaluationMarks;
  ExpressionFlags &= ~kEvaluationMarks;
  if (!HasComputation()) return true;
  return EvaluateTree(high, msg, flags);
}

// Evaluates, gathers the communication marks, checks the type and stores the value, in this order.
// A failed evaluation thus still leaves its marks in the flags, while the stored value remains the
// previous one.
bool CExpression::EvaluateTree(DWORD high, char* msg, DWORD& flags) {
  // The communicated inputs report their state in the engine's data error
  // word while the tree is evaluated.
  const bool communicated = (ExpressionFlags & xfCommunicated) != 0;
  // Cleared first, so that errors left by an earlier evaluation are not counted. A local
  // expression leaves the word alone.
  if (communicated) PExpressionEngine->DataError = 0;
  TValue v{};
  PExpressionEngine->EvaluateExpression(PExpression, qk_def::vtUnknown, v, this, nullptr);
  if (communicated) {
    const DWORD info = PExpressionEngine->DataError;
    const DWORD gathered = ((info & ciError) ? xfCommError : 0) | ((info & ciTimeout) ? xfCommTimeout : 0) |
                           ((info & ciStale) ? xfCommStale : 0);
    flags |= gathered;
    ExpressionFlags |= gathered;
  }
  if (v.Type == qk_def::vtNotAValue) {
    qk_def::DoneValue(&v);
    SetMessage(high, msg, qk_err_::_Evaluate);
    return false;
  }
  // A result whose type does not suit the slot is refused instead of converted, unlike in
  // EvaluateIntoReadSlot.
  TValue* slot = ReadValue(0);
  if (slot == nullptr || !qk_def::ValuesCompatible(*slot, v)) {
    qk_def::DoneValue(&v);
    SetMessage(high, msg, qk_err_::_Type_mismatch);
    return false;
  }
  // Only the step's first evaluation reports the change.
  const bool first = EvaluationSequence != PExpressionEngine->StepSequence;
  bool changed = false;
  // The value is stored on each evaluation, but the change is asked for only on the first of the
  // step. If a forced evaluation follows and turns 6 into 7, the 7 is stored without xfChanged.
  // EvaluationSequence must therefore not be updated before this call.
  const bool ok = StoreValueErrorStringInternal(high, msg, v, 0, first ? &changed : nullptr, false, false, false);
  qk_def::DoneValue(&v);
  if (!ok) return false;
  if (first && changed) {
    flags |= xfChanged;
    ExpressionFlags |= xfChanged;
  }
  return true;
}

// Decides whether there is anything to do and leaves the work to EvaluateAndAct. A scheduled
// element runs once per step unless forced. One without dkScheduled is not held by the step test,
// so each read that gets here computes it again.
void CExpression::Evaluate(DWORD flags) {
  CExpressionEngine* engine = PExpressionEngine;
  if (engine == nullptr) return;
  const bool forced = (flags & kForcedMask) != 0;
  const bool scheduled = (Kind & dkScheduled) != 0;
  if (!forced && scheduled && EvaluationSequence == engine->StepSequence) return;
  bool first = false;
  bool second = false;
  if (scheduled) {
    CScheduledSection* section = PScheduledSection;
    if (section == nullptr) section = dynamic_cast<CScheduledSection*>(DataSection());
    // The section's condition has to be up to date before the actions are asked, because
    // ActionAllowed reads the result that EvaluateInternal leaves on the container.
    if (section) EvaluateSection(*section, flags);
    first = ActionAllowed(section, flags, kActionFirst);
    // Only an archived element has a second action (archiving on its own
    // timing): the others are not asked, their answer is never used.
    second = (Kind & dkArchived) && ActionAllowed(section, flags, kActionSecond);
    if (!first && !second) {
      // A refused element counts as done for this step, so the next unforced pass of the same step
      // returns at the test above.
      EvaluationSequence = engine->StepSequence;
      return;
    }
  }
  // A value with nothing to compute and no archive or alarm action (a
  // constant, as a rule) only loses its change and communication marks, as
  // in EvaluateValue, without the frame of the evaluation.
  if (!(Kind & (dkAlarmed | dkArchived)) && !HasComputation()) {
    ExpressionFlags &= ~kEvaluationMarks;
    EvaluationSequence = engine->StepSequence;
    return;
  }
  EvaluateAndAct(flags, forced, first, second);
}

// For an alarmed element the first action drives the alarms and the second the archive. An element
// that is only archived is archived by its first action. When the evaluation fails, neither
// happens and a run-time error is reported.
void CExpression::EvaluateAndAct(DWORD flags, bool forced, bool first, bool second) {
  CExpressionEngine* engine = PExpressionEngine;
  // The time an archived value is stored with: the step's, also for a
  // forced evaluation while the kernel is inside a step (a due and a forced
  // archive of one step are then one record), or now for a forced
  // evaluation outside the steps.
  auto stamp = [engine, forced] {
    qk_def::CUTC t = engine->GetCurrentStepUTC();
    // Outside the steps just the date is replaced by the current time; the sequence stays that of
    // the last step.
    if (forced && !engine->StepUnderWay()) {
      t.JulianDate = qk_def::GetCurrentJD();
      t.Sequence = engine->StepSequence;
    }
    return t;
  };
  char msg[kMessageHigh + 1];  // written only on failure
  msg[0] = '\0';
  if (!EvaluateValue(kMessageHigh, msg, flags)) {
    qk_main::RuntimeError(engine, 0, "", rtbase::StrLength(kMessageHigh, msg), msg);
  } else if (Kind & dkAlarmed) {
    // The archive record is made before the alarms are evaluated. The flags passed on carry the
    // change and communication marks that EvaluateValue has just added.
    if (second && (Kind & dkArchived)) DoArchiveInternal(flags, stamp());
    if (first) EvaluateAlarmsInternal(flags);
  } else if (first && (Kind & dkArchived)) {
    DoArchiveInternal(flags, stamp());
  }
  // Set also after a failure, so a failing expression is tried, and its error reported, once per
  // step by the scheduler.
  EvaluationSequence = engine->StepSequence;
}

// A server mirror is not computed here; the value it holds is read as it is.
void CExpression::EvaluateForReader() {
  if (!(StateFlags & sfServerMirror)) Evaluate(DueFlags() & kEvaluatePassMask);
}

// This reader and the three after it evaluate first and then read the stored value through the
// base class. Evaluate returns no result, so after a failed evaluation the reader gets the value
// stored last.
bool CExpression::GetValueErrorString(DWORD high, char* msg, TValue& value, INT index) {
  EvaluateForReader();
  return CVariable::GetValueErrorString(high, msg, value, index);
}

double CExpression::GetReal(DWORD& error) {
  EvaluateForReader();
  return CVariable::GetReal(error);
}

bool CExpression::GetBoolean(DWORD& error) {
  EvaluateForReader();
  return CVariable::GetBoolean(error);
}

void CExpression::GetString(vdstr::TDStringA*& str, DWORD& error) {
  EvaluateForReader();
  CVariable::GetString(str, error);
}

// A timeout hides an error, while stale is reported independently: timeout, error and stale
// together give ciTimeout and ciStale.
void CExpression::GetCommunicationInfo(INT, DWORD& info) {
  info = 0;
  if (ExpressionFlags & xfCommTimeout)
    info |= ciTimeout;
  else if (ExpressionFlags & xfCommError)
    info |= ciError;
  if (ExpressionFlags & xfCommStale) info |= ciStale;
}

// Marking an expression marks its inputs once per time step; a second
// mark in the same step, an expression without a tree (computed once) or
// one without inputs to mark marks nothing, which is no failure: every
// reader of the expression in a step asks, and a failure would be a
// run-time error of the reader.
bool CExpression::MarkErrorString(DWORD high, char* msg, INT index, DWORD mode, qk::BYTE& marked) {
  // A server mirror has no inputs of its own to mark, so the element itself is marked by the base
  // class.
  if (StateFlags & sfServerMirror) return CVariable::MarkErrorString(high, msg, index, mode, marked);
  marked = 0;
  if (PExpressionEngine == nullptr) return false;
  if (MarkSequence == PExpressionEngine->StepSequence) return true;
  // The step is noted before the inputs are marked. If marking the tree leads back to this
  // expression, it ends at the test above instead of going round again.
  MarkSequence = PExpressionEngine->StepSequence;
  if (!HasTree()) return true;
  // The result tells the caller whether any input was really marked; the method succeeds either
  // way.
  marked = PExpressionEngine->MarkExpressionInternal(true, PExpression, nullptr, nullptr) ? 1 : 0;
  return true;
}

// --- CExpression: attributes --------------------------------------------------------------

void CExpression::ExpressionText(DWORD high, char* text) {
  // The text comes from one of two sources: the stored string of a remote stub, or the tree turned
  // back into source by the engine. Without an expression it is empty.
  text[0] = '\0';
  if (PExpression == nullptr) return;
  if (ExpressionFlags & xfText) {
    const char* chars = nullptr;
    DWORD length = 0;
    utilkit::DStrGet(reinterpret_cast<vdstr::TDStringA*>(PExpression), chars, length);
    rtbase::StrAssign(high, text, length, chars);
  } else if (PExpressionEngine) {
    PExpressionEngine->RebuildExpression(PExpression, high, text);
  }
}

DWORD CExpression::GetAttributeErrorString(DWORD high, char* msg, TValue& value, INT index, DWORD attribute) {
  if (attribute != xaExpression) return CVariable::GetAttributeErrorString(high, msg, value, index, attribute);
  // The buffer is static but separate for each thread, so readers on different threads do not
  // overwrite each other's text.
  static thread_local char text[kExpressionTextHigh + 1];
  ExpressionText(kExpressionTextHigh, text);
  XpSetText(value, text);
  return kAttrDone;
}

DWORD CExpression::SetAttributeErrorString(DWORD high, char* msg, const TValue& value, INT index,
                                           DWORD attribute) {
  if (attribute != xaExpression) return CVariable::SetAttributeErrorString(high, msg, value, index, attribute);
  // The expression of a remote stub can be set once, as a string, and not on the section's common
  // container. Any other attempt is answered with a type mismatch.
  const bool container = DataSection() && DataSection()->CommonContainer == this;
  if (!(StateFlags & sfRemoteStub) || container || PExpression != nullptr || value.Type != qk_def::vtString) {
    SetMessage(high, msg, qk_err_::_Type_mismatch);
    return kAttrFailed;
  }
  vdstr::TDStringA* text = nullptr;
  utilkit::DStrAssign(text, value.String);
  // A null PExpression means that there is no expression, so a string that comes out null is
  // replaced by an empty one.
  if (text == nullptr) utilkit::DStrAssignChars(text, "", 0);
  PExpression = reinterpret_cast<TExprTreeRecord*>(text);
  // From here on PExpression is a string and not a tree; without this flag it would be released
  // and rebuilt as a tree.
  ExpressionFlags |= xfText;
  return kAttrDone;
}

// --- CExpression: describing ---------------------------------------------------------------

void CExpression::DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  // The expression itself is listed only when neither the one-line form nor the section level is
  // asked for.
  if (!(flags & (dseToString | dseSectionLevel))) DescribeAttribute(xaExpression, flags, enumerator);
  DescribeAttribute(vaTimeout, flags, enumerator);
  if (flags & dseSectionLevel) DescribeAttribute(vaValidityTime, flags, enumerator);
}

DWORD CExpression::DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                                         bool& isDefault, DWORD high, char* text) {
  if (attribute != xaExpression)
    return CVariable::DescribeAttributeData(attribute, flags, enumerator, isDefault, high, text);
  // Zero means that nothing was appended to the text.
  if (PExpression == nullptr) return 0;
  if (HasTree()) return DescribeExpression(high, text, 0, PExpression) ? 1 : 0;
  // A remote stub's expression is the text its server gave.
  char copy[kExpressionTextHigh + 1] = "";
  ExpressionText(kExpressionTextHigh, copy);
  rtbase::StrAppend(high, text, rtbase::StrLength(kExpressionTextHigh, copy), copy);
  return 1;
}

DWORD CExpression::GetAttributeEditInfo(DWORD attribute, DWORD flags) {
  // When only the type is given, asking for the expression returns eiOtherGiven and asking for the
  // type returns 0. When neither is given, both return eiNotInPlace. The common container returns
  // 0 for either one.
  if (attribute != vaType && attribute != xaExpression) return CVariable::GetAttributeEditInfo(attribute, flags);
  if (RTFlags & rtfCommonContainer) return 0;
  // Type and expression exclude each other.
  const DWORD other = attribute == vaType ? DWORD(xaExpression) : DWORD(vaType);
  if (IsAttributeGiven(other)) return eiOtherGiven;
  if (IsAttributeGiven(attribute)) return 0;
  return eiNotInPlace;
}

vgr::TIcon CExpression::GetIconOfKind() { return ClassIcon(this, qk_bmp::piDEExpressionSection, kExpression, false); }

vgr::TIcon CExpression::GetIcon() { return ClassIcon(this, qk_bmp::piDEExpressionSection, kExpression, true); }

// --- CExpression: reading the source -----------------------------------------------------

bool CExpression::ReadScalarHead(DWORD high, char* msg, DWORD flags) {
  constexpr DWORD kHeadNothing = 1u << 7;
  constexpr DWORD kHeadExpression = 1u << 6;
  // The section reader has read the head's ":" (a type follows) or "="
  // (the expression follows).
  constexpr DWORD kHeadColon = 1u << 8;
  constexpr DWORD kHeadEquals = 1u << 9;
  // A head without the expression bit is complete as it stands and counts as success.
  if (flags & kHeadNothing) return true;
  if (!(flags & kHeadExpression)) return true;
  // After a colon just the type is read; the expression is left for later.
  if (flags & kHeadColon) return ReadAttributeData(high, msg, vaType, 0, false) == kAttrDone;
  qk_comp::CCompiler* c = PExpressionEngine;
  // The equals sign is read here only if the section reader has not taken it already, as reading
  // it twice would fail.
  if (c == nullptr || (!(flags & kHeadEquals) && !c->ReadSomeToken(high, msg, vtape::tkEqual))) return false;
  return ReadAttributeData(high, msg, xaExpression, 0, false) == kAttrDone;
}

DWORD CExpression::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (attribute == vaType) {
    const DWORD r = CVariable::ReadAttributeData(high, msg, attribute, index, flag);
    if (r != kAttrDone) return r;
    // A type read after the expression only draws a warning. A type on its own turns the element
    // into one that is written instead of computed, so dkInputOnly goes and dkWriteArea comes.
    if (PExpression != nullptr)
      XpWarn(this, kTypeAndExpressionWarning);
    else
      Kind = (Kind & ~dkInputOnly) | dkWriteArea;
    return r;
  }
  if (attribute != xaExpression) return CVariable::ReadAttributeData(high, msg, attribute, index, flag);
  if (c == nullptr) return kAttrFailed;
  // The earlier expression goes before the new one is read, so after a failed read the element has
  // none.
  FreeExpressionData();
  TExprTreeRecord* tree = c->ReadExpression(high, msg, qk_def::vtUnknown);
  if (tree == nullptr) return kAttrFailed;
  const DWORD t = c->GetExpressionType(tree);
  if (t == qk_def::vtNotAValue) {
    // The tree is still a local here and must be freed by hand. After the assignment below it
    // belongs to the element and is released with it.
    c->FreeExpression(tree);
    SetMessage(high, msg, qk_err_::_Unable_to_obtain_expression_type);
    return kAttrFailed;
  }
  PExpression = tree;
  // Outside editing a known type counts as declared. While editing it may come from the previous
  // expression, so it counts only if its attribute was given. Replacing a number expression by a
  // text one then simply changes the type.
  const bool known = Type != 0 && Type != qk_def::vtUnknown;
  const bool typeGiven = (RTFlags & rtfEdit) && XpGiven(this, vaType);
  if (known && (!(RTFlags & rtfEdit) || typeGiven)) {
    XpWarn(this, kTypeAndExpressionWarning);
    // A declared type that is compatible with the expression stays in force after the warning; one
    // that is not ends the reading.
    if (t != qk_def::vtUnknown && !qk_def::TypesCompatible(Type, t)) {
      SetMessage(high, msg, qk_err_::_Expression_has_another_type);
      return kAttrFailed;
    }
  } else {
    Type = t;
  }
  XpMarkGiven(this, attribute);
  return kAttrDone;
}

// --- CScheduledSection ----------------------------------------------------------------------

void CScheduledSection::Evaluate(DWORD flags) { EvaluateSection(*this, flags); }

// Keeps the result of the cast together with the container pointer it was made from, so that a
// change of CommonContainer can be noticed by comparing the two.
void CScheduledSection::SeeContainer() {
  containerSeen_ = CommonContainer;
  container_ = dynamic_cast<CScheduledExpression*>(CommonContainer);
}

// The result is stored as xfCondition on the container, where ActionAllowed of the section's
// elements finds it. A container without a condition counts as TRUE; a section without a container
// stores nothing.
void CScheduledSection::EvaluateInternal(DWORD) {
  CScheduledExpression* container = Container();
  if (container == nullptr) return;
  if (container->PCondition == nullptr || PExpressionEngine == nullptr) {
    container->ExpressionFlags |= xfCondition;
    return;
  }
  if (XpEvaluateCondition(PExpressionEngine, container->PCondition))
    container->ExpressionFlags |= xfCondition;
  else
    container->ExpressionFlags &= ~xfCondition;
}

// --- CScheduledExpression --------------------------------------------------------------------

void CScheduledEditData::Done(CExpressionEngine* engine) {
  // Each pointer is cleared after its tree is freed, so a repeated Done does not free a tree
  // twice. The base data follows last.
  for (TExprTreeRecord** t : {&PeriodExpression, &OffsetExpression}) {
    if (*t && engine) engine->FreeExpression(*t);
    *t = nullptr;
  }
  CVariableEditData::Done(engine);
}

CScheduledExpression::CScheduledExpression() { Kind = kScheduledExpressionKind; }

// Null outside editing, so callers must test it; the written forms of period and offset exist only
// in the edit data.
CScheduledEditData* CScheduledExpression::EditDataOf() {
  return (RTFlags & rtfEdit) ? dynamic_cast<CScheduledEditData*>(PEditData) : nullptr;
}

// The larger record is put in place before the base method runs, because EditDataOf relies on
// finding this type.
DWORD CScheduledExpression::CreateEditData() {
  if (PEditData == nullptr) PEditData = utilkit::StorageNew<CScheduledEditData>();
  return CExpression::CreateEditData();
}

// The condition is owned by the element and is freed apart from the expression, which the base
// class releases.
void CScheduledExpression::Done() {
  if (PCondition && PExpressionEngine) PExpressionEngine->FreeExpression(PCondition);
  PCondition = nullptr;
  CExpression::Done();
}

// Goes directly to CValueElement, past CExpression, whose InitElement would remove dkScheduled.
void CScheduledExpression::InitElement(CDataElementSection* section) {
  CValueElement::InitElement(section);
  PScheduledSection = dynamic_cast<CScheduledSection*>(section);
  if (section == nullptr) return;
  auto* container = dynamic_cast<CScheduledExpression*>(section->CommonContainer);
  // Elements start with the container's timing and actions, and attributes read later replace
  // them. The container is left out, as it has nothing to inherit from itself.
  if (container && container != this) {
    Period = container->Period;
    Offset = container->Offset;
    TimingChanged();
    // Just the two action bits are copied; condition, constant and communication marks belong to
    // each element.
    ExpressionFlags = (ExpressionFlags & ~(xfFirstAction | xfSecondAction)) |
                      (container->ExpressionFlags & (xfFirstAction | xfSecondAction));
  }
}

// Lowers the section's minimum period to this element's if that is shorter: elements with 1000 ms
// and 250 ms leave 250. This is skipped when creating the run data of the expression fails.
DWORD CScheduledExpression::CreateRunData() {
  const DWORD r = CExpression::CreateRunData();
  if (r != 0) return r;
  if (auto* s = dynamic_cast<CScheduledSection*>(DataSection()))
    s->MinimumPeriod = utilkit::MinCard(s->MinimumPeriod, XpAsTime(Period));
  return 0;
}

void CScheduledExpression::RemapMethods(CIdSection* section) {
  CExpression::RemapMethods(section);
  // The condition is prepared like the expression, but its type is used only to recognise a
  // failure.
  if (PCondition == nullptr || PExpressionEngine == nullptr) return;
  char msg[kMessageHigh + 1] = "";
  DWORD offset = 0;
  if (PExpressionEngine->InitializeExpression(kMessageHigh, msg, offset, PCondition, nullptr) == qk_def::vtNotAValue)
    PExpressionEngine->AddCompileError(INT(offset), 0, "", rtbase::StrLength(kMessageHigh, msg), msg);
}

// Timer and condition are exchanged as text, period and offset as real seconds and the action as a
// number. The get and set methods below keep to these types.
bool CScheduledExpression::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  switch (attribute) {
    case xaTimer:
    case xaCondition: type = qk_def::vtString; return true;
    case xaPeriod:
    case xaOffset: type = qk_def::vtLongReal; return true;
    case xaAction: type = qk_def::vtCard32; return true;
    default: return CExpression::IsValidAttribute(high, msg, attribute, type);
  }
}

// False means that the element has no timing to schedule. The period is filled in even then, the
// offset is not.
bool CScheduledExpression::GetPeriod1(DWORD& period, DWORD& offset) {
  period = XpAsTime(Period);
  if (Period == kPeriodUndefined || Period == kPeriodInfinite) return false;
  offset = XpAsTime(Offset);
  return true;
}

void CScheduledExpression::SetNextTime1(TTime64 time) { NextTime = LONGLONG(time); }

// The grid time is kept without the shift, which is added just for the comparison. With NextTime
// 5000 and shift 200, the element is not due at 5100 and nearest is lowered to 5200 at most; at
// 5200 it is due. A negative sum counts as 0.
bool CScheduledExpression::IsNextTimeLE1(TTime64 now, TTime64 shift, TTime64& nearest) {
  if (Period == kPeriodUndefined || Period == kPeriodInfinite) return false;
  const LONGLONG due = AddSaturated(NextTime, LONGLONG(shift));
  if (now >= TTime64(due > 0 ? due : 0)) return true;
  LowerNearest(nearest, due);
  return false;
}

// NextTime moves along the grid without the shift; the shift enters only the nearest time, as in
// IsNextTimeLE1.
void CScheduledExpression::IncrementNextTime1(TTime64 now, TTime64 shift, TTime64& nearest, bool catchUp) {
  NextTime = NextGridTime(NextTime, LONGLONG(now), Period, catchUp);
  LowerNearest(nearest, AddSaturated(NextTime, LONGLONG(shift)));
}

// Null and kNotChainedElement differ: null marks the last element of the chain, which is still
// chained.
bool CScheduledExpression::IsChained(DWORD chain) {
  if (chain != kTimedChain) return CExpression::IsChained(chain);
  return ChainNext != kNotChainedElement;
}

void CScheduledExpression::SetChainNext(DWORD chain, CDataElement* next) {
  if (chain != kTimedChain) return CExpression::SetChainNext(chain, next);
  ChainNext = next;
}

// False both at the end of the chain and for an element outside it. The next pointer is written in
// both cases, so it must not be followed without testing the result.
bool CScheduledExpression::GetChainNext(DWORD chain, CDataElement*& next) {
  if (chain != kTimedChain) return CExpression::GetChainNext(chain, next);
  next = ChainNext;
  return next != nullptr && next != kNotChainedElement;
}

// For a server mirror a mark asks for a fresh value, which is spared when the regular refresh will
// come later than the margin computed below. Other elements mark their inputs as plain expressions
// do.
bool CScheduledExpression::MarkErrorString(DWORD high, char* msg, INT index, DWORD mode, qk::BYTE& marked) {
  if (!(StateFlags & sfServerMirror)) return CExpression::MarkErrorString(high, msg, index, mode, marked);
  CRefreshSource* source = gRefresh.load();
  LONGLONG next = 0;
  DWORD interval = 0;
  if (source && source->GetRefresh(DataSection(), next, interval)) {
    // Fresh while now + 3/4 of the interval is still before the refresh.
    const LONGLONG now = source->CurrentTime();
    // With an interval of 1000 and now at 10000, a refresh at 10800 lies after 10750 and nothing
    // is marked. A refresh at 10700 does not, so the element is marked.
    if (AddSaturated(now, LONGLONG(interval) * 3 / 4) < next) {
      marked = 0;
      return true;
    }
  }
  return CValueElement::MarkErrorString(high, msg, index, mode, marked);
}

// This reader and the next three go past CExpression to CVariable, so reading a scheduled
// expression does not evaluate it. It returns what the last evaluation stored.
bool CScheduledExpression::GetValueErrorString(DWORD high, char* msg, TValue& value, INT index) {
  return CVariable::GetValueErrorString(high, msg, value, index);
}
double CScheduledExpression::GetReal(DWORD& error) { return CVariable::GetReal(error); }
bool CScheduledExpression::GetBoolean(DWORD& error) { return CVariable::GetBoolean(error); }
void CScheduledExpression::GetString(vdstr::TDStringA*& str, DWORD& error) { CVariable::GetString(str, error); }

// Only the two action bits count; the condition has no influence on the reported action.
DWORD CScheduledExpression::GetAction() const {
  const DWORD a = ExpressionFlags & (xfFirstAction | xfSecondAction);
  if (a == (xfFirstAction | xfSecondAction)) return acEnabled;
  if (a == xfSecondAction) return acOnlyArchive;
  if (a == xfFirstAction) return acOnlyAlarm;
  return acDisabled;
}

// Asking for only_archive or only_alarm on an element without the matching kind clears both bits,
// which disables it. An unknown number does the same.
void CScheduledExpression::SetAction(DWORD action) {
  DWORD bits = 0;
  switch (action) {
    case acEnabled: bits = xfFirstAction | xfSecondAction; break;
    case acOnlyArchive: bits = (Kind & kArchivedKindAll) == kArchivedKindAll ? xfSecondAction : 0; break;
    case acOnlyAlarm: bits = (Kind & kAlarmedKindAll) == kAlarmedKindAll ? xfFirstAction : 0; break;
    default: bits = 0;
  }
  ExpressionFlags = (ExpressionFlags & ~(xfFirstAction | xfSecondAction)) | bits;
}

// The second action is never allowed here. The first needs its bit and a due or evaluate-now flag,
// and then a condition that holds.
bool CScheduledExpression::ActionAllowed(CScheduledSection* section, DWORD flags, DWORD action) {
  if (action != kActionFirst || !(ExpressionFlags & xfFirstAction) || !(flags & (xfDue1 | xfEvaluateNow)))
    return false;
  // Without a condition of its own the element follows the section's, which Evaluate has brought
  // up to date beforehand. Without a container there is no condition and the action is allowed.
  if (PCondition == nullptr) {
    CScheduledExpression* container = section ? section->Container() : nullptr;
    return container == nullptr || (container->ExpressionFlags & xfCondition) != 0;
  }
  // An own condition replaces the section's and is evaluated on each asking; the result stays in
  // xfCondition.
  if (PExpressionEngine && XpEvaluateCondition(PExpressionEngine, PCondition))
    ExpressionFlags |= xfCondition;
  else
    ExpressionFlags &= ~xfCondition;
  return (ExpressionFlags & xfCondition) != 0;
}

// A period of 1500 ms with an offset of 250 ms gives "1.5, 0.25". An undefined offset is left out
// together with its comma.
void CScheduledExpression::TimerText(DWORD high, char* text) const {
  char buf[64];
  if (Period == kPeriodInfinite)
    std::snprintf(buf, sizeof buf, "infinite");
  else
    std::snprintf(buf, sizeof buf, "%.15g", TimeToSeconds(XpAsTime(Period)));
  std::string s = buf;
  if (Offset != kPeriodUndefined) {
    std::snprintf(buf, sizeof buf, ", %.15g", TimeToSeconds(XpAsTime(Offset)));
    s += buf;
  }
  rtbase::StrAssign(high, text, DWORD(s.size()), s.c_str());
}

void CScheduledExpression::DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  auto describe = [&](DWORD attribute) { DescribeAttribute(attribute, flags, enumerator); };
  // The order of these calls is the order in which the attributes are listed.
  if (!(flags & (dseToString | dseSectionLevel))) describe(xaExpression);
  // An element may time itself apart from its section: its timer is listed
  // at every level, not only the section's, so that a source written
  // again keeps it.
  describe(xaTimer);
  describe(xaCondition);
  describe(vaTimeout);
  if (flags & dseSectionLevel) describe(vaValidityTime);
  describe(xaAction);
}

DWORD CScheduledExpression::DescribeAttributeData(DWORD attribute, DWORD flags,
                                                  qk_desc::CElementEnumerator* enumerator, bool& isDefault,
                                                  DWORD high, char* text) {
  // While editing, the trees that the period and offset were written with are passed along beside
  // their values in milliseconds. Otherwise null is passed in their place.
  CScheduledEditData* ed = EditDataOf();
  auto append = [&](const char* word) {
    rtbase::StrAppend(high, text, rtbase::StrLength(high, word), word);
    return DWORD(1);
  };
  switch (attribute) {
    case xaTimer:
      AppendTimeText(this, XpAsTime(Period), ed ? ed->PeriodExpression : nullptr, high, text);
      if (Offset != kPeriodUndefined) {
        append(", ");
        AppendTimeText(this, XpAsTime(Offset), ed ? ed->OffsetExpression : nullptr, high, text);
      }
      return 1;
    case xaCondition:
      // Returns 0 when there is no condition to describe, so the attribute adds no text.
      return DescribeExpression(high, text, 0, PCondition) ? 1 : 0;
    case xaAction:
      switch (GetAction()) {
        case acEnabled: return append("enabled");
        case acOnlyAlarm: return append("only_alarm");
        case acOnlyArchive: return append("only_archive");
        default: return append("disabled");
      }
    default:
      return CExpression::DescribeAttributeData(attribute, flags, enumerator, isDefault, high, text);
  }
}

vgr::TIcon CScheduledExpression::GetIconOfKind() { return ClassIcon(this, qk_bmp::piDEScheduledSection, kScheduled, false); }

vgr::TIcon CScheduledExpression::GetIcon() { return ClassIcon(this, qk_bmp::piDEScheduledSection, kScheduled, true); }

DWORD CScheduledExpression::GetAttributeErrorString(DWORD high, char* msg, TValue& value, INT index,
                                                    DWORD attribute) {
  char text[kExpressionTextHigh + 1] = "";
  switch (attribute) {
    case xaTimer:
      TimerText(kExpressionTextHigh, text);
      XpSetText(value, text);
      return kAttrDone;
    case xaCondition:
      // Without a condition or an engine the result is an empty text, not a failure.
      if (PCondition && PExpressionEngine) PExpressionEngine->RebuildExpression(PCondition, kExpressionTextHigh, text);
      XpSetText(value, text);
      return kAttrDone;
    case xaPeriod: XpSetReal(value, TimeToSeconds(XpAsTime(Period))); return kAttrDone;
    case xaOffset: XpSetReal(value, TimeToSeconds(XpAsTime(Offset))); return kAttrDone;
    case xaAction:
      qk_def::DoneValue(&value);
      value = TValue{};
      qk_def::SetValueCard32(&value, GetAction());
      return kAttrDone;
    default: return CExpression::GetAttributeErrorString(high, msg, value, index, attribute);
  }
}

DWORD CScheduledExpression::SetAttributeErrorString(DWORD high, char* msg, const TValue& value, INT index,
                                                    DWORD attribute) {
  // The action may be set on any scheduled expression. Period and offset can be set only on a
  // remote stub that is not the common container, and only from a number.
  if (attribute == xaAction) {
    SetAction(ValueToCard32(value));
    return kAttrDone;
  }
  if (attribute == xaPeriod || attribute == xaOffset) {
    const bool container = DataSection() && DataSection()->CommonContainer == this;
    if (!(StateFlags & sfRemoteStub) || container || !qk_def::IsNumericType(value.Type)) {
      SetMessage(high, msg, qk_err_::_Type_mismatch);
      return kAttrFailed;
    }
    (attribute == xaPeriod ? Period : Offset) = INT(ValueToTimeMS(value));
    // Follows each change of Period or Offset in this class, here as well as in InitElement and
    // after reading a timer.
    TimingChanged();
    return kAttrDone;
  }
  return CExpression::SetAttributeErrorString(high, msg, value, index, attribute);
}

DWORD CScheduledExpression::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return kAttrFailed;
  CScheduledEditData* ed = EditDataOf();
  switch (attribute) {
    case xaTimer: {
      DWORD ms = 0;
      TExprTreeRecord* tree = nullptr;
      if (!ReadTimeValue(c, high, msg, ms, tree)) return kAttrFailed;
      // Outside editing there is no place for the tree and null is passed; the milliseconds are
      // then all that remains of the written time.
      KeepTree(c, ed ? &ed->PeriodExpression : nullptr, tree);
      Period = INT(ms);
      // The offset is reset first, because it may have been inherited. If the container has 10 s
      // with an offset of 2 s and the element gives just 5 s, the element ends up without an
      // offset.
      Offset = kPeriodUndefined;
      vtape::TToken t;
      // This call only looks at the next token. If it is a comma, the call below takes it;
      // anything else is left for the reader that continues.
      if (!c->ReadToken(high, msg, t, true)) return kAttrFailed;
      if (t.Kind == vtape::tkComma) {
        c->ReadToken(high, msg, t, false);
        if (!ReadTimeValue(c, high, msg, ms, tree)) return kAttrFailed;
        KeepTree(c, ed ? &ed->OffsetExpression : nullptr, tree);
        Offset = INT(ms);
      }
      TimingChanged();
      break;
    }
    case xaCondition: {
      // The freed pointer is overwritten by the next line at once, with null if the reading fails,
      // so Done does not free it again.
      if (PCondition) c->FreeExpression(PCondition);
      PCondition = c->ReadExpression(high, msg, qk_def::vtBoolean);
      if (PCondition == nullptr) return kAttrFailed;
      break;
    }
    case xaAction: {
      vtape::TToken t;
      if (!c->ReadToken(high, msg, t, false)) return kAttrFailed;
      // A token that is not an identifier becomes an empty word and ends in the last branch with
      // the error.
      const std::string_view w = t.Kind == vtape::tkIdentifier ? std::string_view(t.Text) : std::string_view();
      const bool both = (Kind & kAlarmArchiveKindAll) == kAlarmArchiveKindAll;
      DWORD bits = 0;
      if (w == "disabled") bits = 0;
      else if (w == "enabled") bits = xfFirstAction | xfSecondAction;
      else if (w == "only_archive" || w == "only_alarm") {
        // The words enabled and disabled are accepted for any kind. The other two choose between
        // alarm and archive, so they are an error unless the element has both.
        if (!both) {
          SetMessage(high, msg, qk_err_::_Expected_action_keyword);
          return kAttrFailed;
        }
        bits = w == "only_archive" ? xfSecondAction : xfFirstAction;
      } else {
        SetMessage(high, msg, qk_err_::_Expected_action_AR_AL_keyword);
        return kAttrFailed;
      }
      ExpressionFlags = (ExpressionFlags & ~(xfFirstAction | xfSecondAction)) | bits;
      break;
    }
    default: return CExpression::ReadAttributeData(high, msg, attribute, index, flag);
  }
  // Reached just by the three attributes read here; the others return from the base method before
  // this point.
  XpMarkGiven(this, attribute);
  return kAttrDone;
}

// The container and elements created by the system may lack a period without a warning. For the
// rest, a period inherited in InitElement is enough to avoid it.
DWORD CScheduledExpression::ReadFinished(CDataElementSection* section, bool container) {
  if (container || (RTFlags & rtfCreatedBySystem)) return CDataElement::ReadFinished(section, container);
  if (Period == kPeriodUndefined) XpWarn(this, kNoPeriodWarning);
  return CVariable::ReadFinished(section, container);
}

// --- Creators --------------------------------------------------------------------------------

namespace {
CDataElement* NewExpression() { return utilkit::StorageNew<CExpression>(); }
CDataElement* NewScheduledExpression() { return utilkit::StorageNew<CScheduledExpression>(); }
CIdSection* NewScheduledSection() { return utilkit::StorageNew<CScheduledSection>(); }
}  // namespace

// Ties the class codes to the functions above, which return the new objects through their base
// types.
void RegisterExpressionCreators() {
  SetElementCreator(dcExpression, &NewExpression);
  SetElementCreator(dcScheduledExpression, &NewScheduledExpression);
  SetSectionCreator(scScheduledSection, &NewScheduledSection);
}

}  // namespace qk_data
