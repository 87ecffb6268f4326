// Value and attribute access of data elements: the front operations with
// their error texts, write modes and sources, the internal setters, the
// typed readers of expressions, the base attribute tables, marking,
// historical reads, dead-band comparison, range adjustment and display
// strings.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/messages.h"
#include "qk_expr/notify.h"
#include "qk_expr/section.h"
#include "qk_main/log.h"
#include "qk_net/valuetext.h"
#include "qk_tool/fonts.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

using qk_def::TValue;

// N counts the literal's closing zero, so N - 1 is the text length: a record of six chars yields
// five characters. The record must be a real array; a pointer would not match the template.
template <std::size_t N>
void AssignText(DWORD high, char* buf, const char (&record)[N]) {
  rtbase::StrAssign(high, buf, DWORD(N - 1), record);
}

// Reports msg under the given prefix for the element. The length passed for msg is kMessageHigh,
// so callers hand over a buffer of kMessageHigh + 1 chars that is already terminated.
template <std::size_t N>
void Raise(CDataElement* e, const char (&prefix)[N], char* msg, void* caller) {
  DoDERuntimeError(e, DWORD(N - 1), prefix, kMessageHigh, msg, caller);
}

// The index of a real result of an index expression, truncated toward
// zero and kept inside the range of INT.
INT TruncIndex(double x) {
  // Written as a negated comparison so that NaN, which fails every ordering test, also lands here
  // and never reaches the cast below. Both NaN and values at or below -2147483648 become the
  // lowest INT.
  if (!(x > -2147483648.0)) return INT(0x80000000);
  // A double beyond the INT range must not be cast, since the result is undefined; everything from
  // 2147483647 upwards is mapped to the whole-element index instead.
  if (x >= 2147483647.0) return kWholeElement;
  // Both bounds are already excluded, so the cast fits. Truncation drops the fraction on either
  // side of zero: 2.9 gives 2 and -2.9 gives -2.
  return INT(std::trunc(x));
}

CExpressionEngine* EngineOf(CDataElement* e) { return e->PExpressionEngine; }

// Evaluates an index expression to a long real value.
void EvaluateIndex(CDataElement* e, TExprTreeRecord* indexExpr, TValue& result, void* caller, void* procedure) {
  // The old content is overwritten without being released, so callers pass a fresh TValue that
  // owns nothing.
  result = TValue{};
  // Without an engine the type becomes vtNotAValue, not vtUnknown. Callers read vtUnknown as a
  // failure that has already been reported, so this choice makes them report the bad index
  // themselves.
  if (CExpressionEngine* engine = EngineOf(e))
    engine->EvaluateExpression(indexExpr, qk_def::vtLongReal, result, caller, procedure);
  else
    result.Type = qk_def::vtNotAValue;
}

// Ends the evaluation under way with code, or outside one does nothing.
void FailEvaluation(CDataElement* e, DWORD code, INT index = 0, DWORD attribute = 0) {
  // Returns normally when the element has no engine or no evaluation is under way. Callers
  // therefore still need a return path with a default result after the call.
  CExpressionEngine* engine = EngineOf(e);
  if (engine && engine->PEvaluateException) {
    CEvaluateException ex;
    ex.Code = code;
    // Just the out-of-range error carries the element, index and attribute; for other codes those
    // arguments are ignored.
    if (code == eeIndexOutOfRange) {
      ex.Element = e;
      ex.Index = index;
      ex.Attribute = attribute;
    }
    // The exception unwinds through the calling readers, so a caller has to release its temporary
    // values before it calls this function.
    throw ex;
  }
}

bool NumericElement(const CDataElement& e) { return qk_def::IsNumericType(e.Type); }

// A numeric value holder of the element: created with its type when
// missing, then assigned with conversion.
void AssignHolder(CDataElement& e, TValue*& holder, const TValue& value) {
  // The holder is taken by reference to the pointer, so the element's own member receives the new
  // storage.
  if (holder == nullptr) {
    void* p = nullptr;
    // StorageAllocate yields raw storage; the whole TValue is initialised before its type is set
    // and before AssignValue looks at it.
    rtbase::StorageAllocate(p, sizeof(TValue));
    holder = static_cast<TValue*>(p);
    *holder = TValue{};
    // The type is set before the assignment so that the value is converted to the element's type
    // instead of the holder taking over the type of the source.
    holder->Type = e.Type;
  }
  AssignValue(holder, value);
}

// Stands in for a limit that was never set: the caller gets a cleared value that still bears the
// element's type, so it can tell what kind of number belongs there.
void CopyOrZero(const CDataElement& e, const TValue* holder, TValue& value) {
  // DoneValue releases what the old value held and TValue{} then clears the fields. The setters
  // below follow the same order; clearing first would lose the only reference to owned data.
  qk_def::DoneValue(&value);
  value = TValue{};
  if (holder)
    qk_def::CopyValue(&value, *holder);
  else
    value.Type = e.Type;
}

// high is the most characters text may hold, and the stored length is found from it. Text must not
// lie inside value, because value is released before text is read.
void SetStringValue(TValue& value, DWORD high, const char* text) {
  qk_def::DoneValue(&value);
  value = TValue{};
  qk_def::SetValueString(&value, rtbase::StrLength(high, text), text);
}

// The source string must not be the one value holds, since value is released first.
void SetDStringValue(TValue& value, const vdstr::TDStringA* s) {
  qk_def::DoneValue(&value);
  value = TValue{};
  qk_def::SetValueDString(&value, s);
}

// Takes enums, counters and signed numbers alike and stores them as 32-bit unsigned; a negative
// input would wrap to a large number.
template <class T>
void SetCard(TValue& value, T x) {
  qk_def::DoneValue(&value);
  value = TValue{};
  qk_def::SetValueCard32(&value, DWORD(x));
}

// Callers pass masked flag words directly. The conversion to bool makes any nonzero mask true, so
// a result such as 0x40 is stored as true and not as a truncated number.
void SetBool(TValue& value, bool b) {
  qk_def::DoneValue(&value);
  value = TValue{};
  qk_def::SetValueBoolean(&value, b);
}

// The server a remote section's connection uses, as the server attribute
// writes it, without the login part (login name, password and the
// interactive-logon flag), so that no password is readable at run time.
void CurrentServerText(CRemoteSectionLink& link, DWORD high, char* buf) {
  // Builds the text piece by piece. A backup server started on demand gives "backup,
  // start_if_needed, " followed by address, module path and remote name, separated by commas.
  TServerDescription d;
  buf[0] = '\0';
  // With no current server the text stays empty, which is why the buffer is cleared before the
  // query.
  if (!link.CurrentServer(d)) return;
  if (d.Flags & kServerPrimary)
    rtbase::StrAppend(high, buf, 8, "primary,");
  else if (d.Flags & kServerBackup)
    rtbase::StrAppend(high, buf, 7, "backup,");
  // The dependency is a field inside the flags, so it is masked out and compared as a whole;
  // testing single bits could confuse two of its settings.
  const DWORD dep = d.Flags & kServerDependencyMask;
  if (dep == kServerDependent)
    rtbase::StrAppend(high, buf, 11, " dependent,");
  else if (dep == kServerStartIfNeeded)
    rtbase::StrAppend(high, buf, 17, " start_if_needed,");
  // The space separates the flag words from the address and is left out when no flag word was
  // written.
  if (buf[0] != '\0') rtbase::StrAppend(high, buf, 1, " ");
  AppendDStrLiteralToStr(high, buf, d.Address);
  rtbase::StrAppend(high, buf, 2, ", ");
  AppendDStrLiteralToStr(high, buf, d.ModulePath);
  rtbase::StrAppend(high, buf, 2, ", ");
  AppendDStrLiteralToStr(high, buf, d.RemoteName);
}

}  // namespace

// --- Texts ------------------------------------------------------------------------------------------

bool IsAttributeServedOnce(DWORD a) {
  // None of these numbers occurs in IsAttributeServedWithChanges, so an attribute belongs to at
  // most one of the two groups. Keep them disjoint when adding a number.
  switch (a) {
    case 22: case 27: case 28: case 29: case 42: case 47: case 66: case 69: case 70: case 86: case 87: case 95:
    case 96: case 132:
      return true;
    default:
      return a >= 115 && a <= 122;
  }
}

// IsTrackedAttribute forwards to this table. A number added here is therefore also compared,
// counted and offered to the data flow by SetAttributeErrorStringInternal.
bool IsAttributeServedWithChanges(DWORD a) {
  switch (a) {
    case 30: case 34: case 37: case 40: case 41: case 43: case 44: case 45: case 46: case 53: case 54: case 56:
    case 78: case 94: case 97: case 98: case 103: case 106: case 109: case 112: case 142: case 143:
      return true;
    default:
      return a >= 123 && a <= 129;
  }
}

// Appends to what buf already holds, so buf must be terminated on entry.
void AppendAttributeName(DWORD high, char* buf, DWORD attribute) {
  rtbase::StrAppend(high, buf, 1, ":");
  DWORD nameHigh = 0;
  const char* name = qk_attr::GetAttributeName(attribute, nameHigh);
  if (name) {
    // Names are cut at 31 characters, whatever length the attribute table reports.
    rtbase::StrAppend(high, buf, nameHigh < 31 ? nameHigh : 31, name);
    return;
  }
  // An attribute without a name appears by number, so 205 would give ":205". Sixteen chars are
  // enough for the ten digits of the largest 32-bit value and the closing zero.
  char number[16];
  std::snprintf(number, sizeof number, "%u", attribute);
  rtbase::StrAppend(high, buf, DWORD(std::strlen(number)), number);
}

// The brackets are written even when the element has no engine; the result is then "[]" with no
// index text.
void AppendIndexExpression(CDataElement* element, TExprTreeRecord* indexExpr, DWORD high, char* buf) {
  rtbase::StrAppend(high, buf, 1, "[");
  if (CExpressionEngine* engine = EngineOf(element)) engine->RebuildExpressionInternal(indexExpr, true, high, buf);
  rtbase::StrAppend(high, buf, 1, "]");
}

// --- Write modes -------------------------------------------------------------------------------------

DWORD CDataElement::WriteSource(void* caller) const {
  // The element's own flags outrank the caller, and rtfSource2 outranks rtfSource4. Past them the
  // caller must be null or a pointer to a CInstrument, because the void pointer is cast without a
  // test.
  if (LoadRTFlags() & rtfSource2) return wsInstrumentOption;
  if (LoadRTFlags() & rtfSource4) return wsInstrument;
  if (caller == nullptr) return wsNoInstrument;
  return (static_cast<qk_vinst::CInstrument*>(caller)->InstrumentOptions & qk_vinst::kOptionWriteSource2) ? wsInstrumentOption
                                                                                              : wsInstrument;
}

// Turns a requested mode into a complete one: it settles the source, recomputes the bits that
// depend on the element's present state and then picks either comparing or plain assigning.
DWORD CDataElement::WriteMode(DWORD mode) const {
  // No caller is known here, so the default source comes from the element's flags or falls back to
  // wsNoInstrument.
  if (mode & smDefaultSource) mode = (mode & ~smDefaultSource) | WriteSource(nullptr);
  // These bits are derived below, so whatever the caller passed in them is dropped. The output
  // choice survives only when smOutputChosen marks it as deliberate.
  DWORD cleared = smDetectChanges | smAssign | smCompare | smNotifyCommunicator;
  if (!(mode & smOutputChosen)) cleared |= smOutputAlways | smOutputChanged;
  DWORD m = mode & ~cleared;
  if (DeadBand) m |= smCompare;
  // Each of these flags stands for something that reacts to changes, so the write has to find out
  // whether the value changed.
  if (UseFlags() & (rtfBackuped | rtfActivateOnChange | rtfFlowWrites | rtfChangeProcs)) m |= smDetectChanges;
  if (!(m & smOutputChosen)) {
    const DWORD source = m & kSourceBits;
    // Elements outside the data flow, and writes from wsInstrumentOption, are put out every time.
    // For data-flow elements other sources output only changes, unless the engine option below
    // asks for more.
    if (!(Kind & dkDataFlow) || source == wsInstrumentOption)
      m |= smOutputAlways;
    else if (source == wsInstrument)
      m |= smOutputChanged;
    else if (source == wsNoInstrument && PExpressionEngine &&
             (PExpressionEngine->DataFlowOptions & kDataFlowSource8Always))
      m |= smOutputAlways;
    else
      m |= smOutputChanged;
  }
  // Exactly one of smCompare and smAssign is set on return. A data-flow element written with
  // wsInstrument gets smOutputChanged and so smCompare; from wsInstrumentOption, with no dead band
  // and no change flags, it gets smAssign.
  if (m & (smDetectChanges | smCompare | smOutputChanged))
    m |= smCompare;
  else
    m |= smAssign;
  return m;
}

// The attributes served with each of their changes are the ones whose
// changes are counted and forwarded.
bool CDataElement::IsTrackedAttribute(DWORD a) { return IsAttributeServedWithChanges(a); }

// --- Internal setters ---------------------------------------------------------------------------------

CDataElement* CDataElement::AliasTarget() {
  // The kind bit is tested before the cast because GetSelf2 returns a general tree element. A
  // missing or different kind of target makes the element its own target.
  CIdTreeElem* self = GetSelf2();
  return self && (self->GetIdKind() & ikDataElement) ? static_cast<CDataElement*>(self) : this;
}

bool CDataElement::StoreValueErrorStringInternal(DWORD high, char* msg, const TValue& value, INT index,
                                                 bool* changed, bool external, bool special, bool lock) {
  // The lambda performs the store itself and StoreWithSteps supplies the mode and the place for
  // the change report. It captures by reference, so it is valid only for the duration of this
  // call.
  return StoreWithSteps(
      [&](DWORD mode, bool* report) {
        // kDataAreaHeld tells the store that the data area is already entered at this point. The
        // store goes through this element, while the steps around it work on the alias target.
        return StoreValueErrorString(high, msg, value, index, mode, report, kDataAreaHeld);
      },
      AliasTarget(), index, changed, external, special, lock);
}

bool CDataElement::SetValueErrorStringInternal(DWORD high, char* msg, const TValue& value, INT index, DWORD mode,
                                               bool external) {
  // The full mode decides below whether a comparison is made; the slot bits are stripped only from
  // the mode handed to the store.
  const DWORD m = WriteMode(mode);
  bool changed = false;
  // A change report is requested only in a comparing mode. With plain assignment changed stays
  // false, so the sequence number and the change event further down are skipped. A failed write
  // returns before any event is sent.
  if (!SetValueErrorString(high, msg, value, index, m & ~kSlotClearedBits, (m & smCompare) ? &changed : nullptr))
    return false;
  CDataElement* target = AliasTarget();
  // This event follows every successful write, even one that stored an equal value;
  // decChangeAfterWrite is kept for real changes.
  target->NotifyDataEvent(decWriteRequest, index, false, false, 0, external);
  // A client's write comes from a connection's thread: the flags change
  // inside the data area, as the value did.
  for (CDataElement* e : {this, target}) {
    // When the element is its own target the loop handles it twice, which is harmless because
    // setting or clearing the same flag again changes nothing.
    e->EnterDataArea(false);
    if (external)
      e->SetRTFlags(rtfModifiedExternally);
    else
      e->ClearRTFlags(rtfModifiedExternally);
    e->LeaveDataArea(false);
  }
  // The number is raised before the event and the client check, so whoever reacts to them already
  // finds the new sequence number.
  if (changed) {
    target->IncVSequenceNumber(index);
    target->NotifyDataEvent(decChangeAfterWrite, index, false, false, 0, external);
    target->CheckIfClientsShouldBeNotified();
  }
  return true;
}

bool CDataElement::SetAttributeErrorStringInternal(DWORD high, char* msg, const TValue& value, INT index,
                                                   DWORD attribute, bool external, bool noCompare) {
  // The flow is: read the old value if changes are tracked, write the new one, then either offer
  // the change to the data flow or update the modified flag.
  const bool tracked = IsTrackedAttribute(attribute);
  // Starts as true so that a write made without a comparison counts as a change; only an equal old
  // value turns it to false.
  bool changed = true;
  if (!noCompare && tracked && (UseFlags() & rtfTrackAttributes)) {
    TValue old{};
    char scratch[kMessageHigh + 1] = "";
    // The old value has to be read before the write below replaces it. If the read fails, changed
    // stays true.
    if (GetAttributeErrorString(kMessageHigh, scratch, old, index, attribute) == 1) {
      // CompareValues returns true for equal values, hence the negation.
      changed = !qk_def::CompareValues(old, value);
      if (changed) IncASequenceNumber(index);
    }
    qk_def::DoneValue(&old);
  }
  // Only 1 means success. Both 0, a failed write, and 2, an attribute the setter does not take,
  // end here, and the message may still be empty in the second case.
  if (SetAttributeErrorString(high, msg, value, index, attribute) != 1) return false;
  if (tracked && changed && (StateFlags & sfDataFlowOn)) {
    OfferAttributeChange(index);
  } else if (attribute >= qk_attr::atValue && attribute <= qk_attr::atValueString) {
    // Reached only when no attribute change was offered. Writing the value through one of its
    // attributes marks its origin in the same way as a direct write does.
    if (external)
      SetRTFlags(rtfModifiedExternally);
    else
      ClearRTFlags(rtfModifiedExternally);
  }
  return true;
}

// --- Front operations -----------------------------------------------------------------------------------

// A read or a write of one index: the index checked against the array,
// then the access itself, which fills the message when it fails; a failure
// is raised under the operation's text with the element's name.
template <std::size_t N, typename Access>
bool CDataElement::AccessIndex(INT index, DWORD attribute, void* caller, void* procedure,
                               const char (&failText)[N], Access access) {
  // Shared path of ReadIndexInternal and WriteIndexInternal. Access receives the checked index and
  // the message buffer and returns true on success; every failure is raised here, so callers just
  // pass the result on.
  char msg[kMessageHigh + 1] = "";
  INT i = index;
  // The index of a non-array element is handed on unchecked.
  if (IsArray() && !CheckIndex(index, i, caller, procedure)) {
    // The message names the index as requested, not i, since the check did not yield a usable
    // index.
    CreateArrayOutOfRangeMessage(kMessageHigh, msg, this, index, attribute, caller, procedure);
    Raise(this, failText, msg, caller);
    return false;
  }
  if (access(i, msg)) return true;
  // A failed attribute access with no text means that nobody recognised the attribute, so the
  // message is made here. A failed value access keeps its empty text.
  if (attribute != 0 && msg[0] == '\0') CreateUnknownAttributeMessage(kMessageHigh, msg, attribute);
  AppendSpaceAndName(kMessageHigh, msg, false, true, true, this, i, attribute);
  Raise(this, failText, msg, caller);
  return false;
}

bool CDataElement::ReadIndexInternal(TValue& value, INT index, DWORD attribute, void* caller, void* procedure) {
  // Attribute 0 stands for the value itself. For others the three-way status is reduced to success
  // or failure, and an empty message lets AccessIndex tell the unknown attribute apart.
  return AccessIndex(index, attribute, caller, procedure, qk_expr_::_Cannot_read_element, [&](INT i, char* msg) {
    return attribute == 0 ? GetValueErrorString(kMessageHigh, msg, value, i)
                          : GetAttributeErrorString(kMessageHigh, msg, value, i, attribute) == 1;
  });
}

bool CDataElement::WriteIndexInternal(const TValue& value, INT index, DWORD attribute, void* caller,
                                      void* procedure) {
  // The caller decides the write source, and the write counts as internal, so it clears
  // rtfModifiedExternally on success.
  return AccessIndex(index, attribute, caller, procedure, qk_expr_::_Cannot_write_element, [&](INT i, char* msg) {
    return attribute == 0 ? SetValueErrorStringInternal(kMessageHigh, msg, value, i, WriteSource(caller), false)
                          : SetAttributeErrorStringInternal(kMessageHigh, msg, value, i, attribute, false, false);
  });
}

bool CDataElement::GetValueIndex(TValue& value, INT index, DWORD attribute, void* caller) {
  return ReadIndexInternal(value, index, attribute, caller, nullptr);
}

bool CDataElement::SetValueIndex(const TValue& value, INT index, DWORD attribute, void* caller) {
  return WriteIndexInternal(value, index, attribute, caller, nullptr);
}

bool CDataElement::IndexOfExpression(TExprTreeRecord* indexExpr, DWORD attribute, void* caller, void* procedure,
                                     const char* prefix, DWORD prefixHigh, INT& index) {
  // Set before any test, so an array without an index expression, and any non-array element, is
  // addressed as a whole and the expression is not evaluated.
  index = kWholeElement;
  if (indexExpr == nullptr || !IsArray()) return true;
  TValue r{};
  EvaluateIndex(this, indexExpr, r, caller, procedure);
  const DWORD type = r.Type;
  // The number is copied out so that r can be released once, ahead of all the return paths.
  const double x = type == qk_def::vtLongReal ? r.LongReal : 0.0;
  qk_def::DoneValue(&r);
  if (type == qk_def::vtUnknown) return false;  // already failed and reported
  // The type collision is reported under the operation's prefix, passed as pointer and length so
  // that reading, writing and marking can share this method. The index itself is unknown, so
  // kWholeElement is shown.
  if (type != qk_def::vtLongReal) {
    char msg[kMessageHigh + 1] = "";
    CreateArrayOutOfRangeMessage(kMessageHigh, msg, this, kWholeElement, attribute, caller, procedure);
    DoDERuntimeError(this, prefixHigh, prefix, kMessageHigh, msg, caller);
    return false;
  }
  index = TruncIndex(x);
  return true;
}

bool CDataElement::GetValueIExpr(TValue& value, TExprTreeRecord* indexExpr, DWORD attribute, void* caller,
                                 void* procedure) {
  INT index = 0;
  // The failure has already been reported by then, so nothing is raised a second time.
  if (!IndexOfExpression(indexExpr, attribute, caller, procedure, qk_expr_::_Cannot_read_element,
                         qk_err::High(qk_expr_::_Cannot_read_element), index))
    return false;
  return ReadIndexInternal(value, index, attribute, caller, procedure);
}

bool CDataElement::SetValueIExpr(const TValue& value, TExprTreeRecord* indexExpr, DWORD attribute, void* caller,
                                 void* procedure) {
  INT index = 0;
  if (!IndexOfExpression(indexExpr, attribute, caller, procedure, qk_expr_::_Cannot_write_element,
                         qk_err::High(qk_expr_::_Cannot_write_element), index))
    return false;
  return WriteIndexInternal(value, index, attribute, caller, procedure);
}

bool CDataElement::PeekValueIndex(TValue& value, INT index, bool flag) {
  // Runs the same steps as AccessIndex, fixed to the value itself and with no caller to blame in
  // the messages.
  char msg[kMessageHigh + 1] = "";
  INT i = index;
  if (IsArray() && !CheckIndex(index, i, nullptr, nullptr)) {
    CreateArrayOutOfRangeMessage(kMessageHigh, msg, this, index, 0, nullptr, nullptr);
    Raise(this, qk_expr_::_Cannot_read_element, msg, nullptr);
    return false;
  }
  if (PeekValueErrorString(kMessageHigh, msg, value, i, flag)) return true;
  AppendSpaceAndName(kMessageHigh, msg, false, true, true, this, i, 0);
  Raise(this, qk_expr_::_Cannot_read_element, msg, nullptr);
  return false;
}

// --- Typed readers of expressions --------------------------------------------------------------------------

bool CDataElement::ReadTypedAttribute(INT index, DWORD attribute, DWORD wanted, TValue& value) {
  char msg[kMessageHigh + 1] = "";
  char text[kMessageHigh + 1] = "";
  // The text begins with the internal-error prefix and gets the reason appended, either a type
  // collision or the failed read.
  AssignText(kMessageHigh, text, qk_expr_::_Internal_error_);
  if (GetAttributeErrorString(kMessageHigh, msg, value, index, attribute) == 1) {
    // Encoding comes before the type test, so the test sees the encoded type and not the narrower
    // one the attribute may have been stored with.
    EncodeValue(&value);
    if (value.Type == wanted) return true;
    if (wanted == qk_def::vtLongReal)
      rtbase::StrAppend(kMessageHigh, text, qk_err::High(qk_expr_::_Type_collision_real),
                        qk_expr_::_Type_collision_real);
    else if (wanted == qk_def::vtBoolean)
      rtbase::StrAppend(kMessageHigh, text, qk_err::High(qk_expr_::_Type_collision_boolean),
                        qk_expr_::_Type_collision_boolean);
    else
      rtbase::StrAppend(kMessageHigh, text, qk_err::High(qk_expr_::_Type_collision_string),
                        qk_expr_::_Type_collision_string);
  } else {
    // As in AccessIndex, a failure without a text is taken as an unknown attribute.
    if (msg[0] == '\0') CreateUnknownAttributeMessage(kMessageHigh, msg, attribute);
    rtbase::StrAppend(kMessageHigh, text, kMessageHigh, msg);
  }
  // On both failure paths the value is released and emptied here, so callers owe no DoneValue
  // after a false result.
  qk_def::DoneValue(&value);
  value = TValue{};
  // Logged first, because FailEvaluation may throw and anything after it would then not run.
  qk_main::AddLogError(qk_main::kLogRuntimeError, kMessageHigh, text);
  FailEvaluation(this, eeAttributeRead);
  return false;
}

double CDataElement::GetAttributeReal(INT index, DWORD attribute) {
  TValue v{};
  // Outside an evaluation a failed read comes back as 0.0, after the log entry. A real number owns
  // no storage, so no release is needed on success.
  if (!ReadTypedAttribute(index, attribute, qk_def::vtLongReal, v)) return 0.0;
  return v.LongReal;
}

bool CDataElement::GetAttributeBoolean(INT index, DWORD attribute) {
  TValue v{};
  if (!ReadTypedAttribute(index, attribute, qk_def::vtBoolean, v)) return false;
  return v.Boolean != 0;
}

void CDataElement::GetAttributeString(INT index, DWORD attribute, vdstr::TDStringA*& str) {
  TValue v{};
  // The caller's string is emptied on failure, so no text of an earlier read remains in it.
  if (!ReadTypedAttribute(index, attribute, qk_def::vtString, v)) {
    utilkit::DStrAssign(str, nullptr);
    return;
  }
  // The text belongs to v, so it is assigned before v is released.
  utilkit::DStrAssign(str, v.String);
  qk_def::DoneValue(&v);
}

bool CDataElement::ArrayIndexOfExpression(TExprTreeRecord* indexExpr, DWORD attribute, void* caller,
                                          void* procedure, INT& index) {
  // The strict counterpart of IndexOfExpression for typed readers: it checks the range as well,
  // and it ends the evaluation with a code where the other raises a message.
  TValue r{};
  EvaluateIndex(this, indexExpr, r, caller, procedure);
  const DWORD type = r.Type;
  const double x = type == qk_def::vtLongReal ? r.LongReal : 0.0;
  qk_def::DoneValue(&r);
  if (type == qk_def::vtUnknown) return false;
  // If no evaluation is under way FailEvaluation returns, and the false result makes the reader
  // deliver its default.
  if (type != qk_def::vtLongReal) {
    FailEvaluation(this, eeIndexType);
    return false;
  }
  const INT wanted = TruncIndex(x);
  // The index goes out through the checked form, while the wanted one is kept for the exception,
  // which should show what the expression asked for.
  if (!CheckIndex(wanted, index, caller, procedure)) {
    FailEvaluation(this, eeIndexOutOfRange, wanted, attribute);
    return false;
  }
  return true;
}

double CDataElement::GetArrayIExprReal(TExprTreeRecord* indexExpr, DWORD attribute, DWORD& error, void* caller,
                                       void* procedure) {
  INT i = 0;
  if (!ArrayIndexOfExpression(indexExpr, attribute, caller, procedure, i)) return 0.0;
  // Attribute 0 reads the array element, which may set error. The attribute path reports through
  // the log and the exception and leaves error as it was.
  return attribute ? GetAttributeReal(i, attribute) : GetArrayIndexReal(i, error);
}

bool CDataElement::GetArrayIExprBoolean(TExprTreeRecord* indexExpr, DWORD attribute, DWORD& error, void* caller,
                                        void* procedure) {
  INT i = 0;
  if (!ArrayIndexOfExpression(indexExpr, attribute, caller, procedure, i)) return false;
  return attribute ? GetAttributeBoolean(i, attribute) : GetArrayIndexBoolean(i, error);
}

void CDataElement::GetArrayIExprString(TExprTreeRecord* indexExpr, DWORD attribute, vdstr::TDStringA*& str,
                                       DWORD& error, void* caller, void* procedure) {
  INT i = 0;
  // When the index fails without a throw, str keeps its former content, unlike a failed attribute
  // read, which empties it.
  if (!ArrayIndexOfExpression(indexExpr, attribute, caller, procedure, i)) return;
  if (attribute)
    GetAttributeString(i, attribute, str);
  else
    GetArrayIndexString(i, str, error);
}

// --- Base attribute tables ------------------------------------------------------------------------------------

bool CDataElement::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  // The type parameter is written only for the two value attributes, whose type is that of the
  // element. For all others the caller's preset type stays in place.
  const DWORD a = attribute;
  if ((a >= 2 && a <= 26) || (a >= 28 && a <= 30) || (a >= 32 && a <= 34) || (a >= 40 && a <= 42) ||
      a == qk_attr::atUser0 || a == qk_attr::atUser1 || a == qk_attr::atValueHex)
    return true;
  if (a == qk_attr::atValue || a == qk_attr::atWriteValue) {
    type = Type;
    return true;
  }
  // The bounds of the index range exist only for arrays.
  if ((a == 35 || a == 36) && IsArray()) return true;
  // These are the dead band and the ranges and limits, which are held as numbers of the element's
  // type.
  if ((a == 37 || (a >= 43 && a <= 46)) && NumericElement(*this)) return true;
  AssignText(high, msg, qk_err_::_is_not_defined_for_specified_dataelement);
  return false;
}

DWORD CDataElement::GetAttributeErrorString(DWORD high, char* msg, TValue& value, INT index, DWORD attribute) {
  // Returns 1 when the attribute was served and 2 when this table does not know it. Cases that
  // only fill text leave the switch by break and share the ending; the others set value and return
  // directly.
  CDataElementSection* section = DataSection();
  // An element without a section reads as having scope 0, so each scope flag below comes out
  // false.
  const DWORD scope = section ? section->Scope.load() : 0;
  const bool flowOn = (StateFlags & sfDataFlowOn) != 0;
  // The link is set only for a section with data flow on, so a nonnull remote also proves that
  // section is not null.
  CRemoteSectionLink* remote = section && flowOn ? section->PRemoteSection : nullptr;
  char text[kAttributeTextHigh + 1] = "";
  switch (attribute) {
    case 2:
      if (section) section->GetId(63, text);
      SetStringValue(value, 63, text);
      return 1;
    case 3: SetCard(value, section ? section->SectionKind : 0); return 1;
    // Order numbers count from zero inside and from one outside: the first element reports 1.
    case 4: SetCard(value, OrderNumber + 1); return 1;
    case 5: SetBool(value, scope & scImported); return 1;
    case 6: SetBool(value, scope & scExported); return 1;
    case 7: CIdTreeElem::ScopeAttributeToString(scope, 0, true, kAttributeTextHigh, text); break;
    case 10: CIdTreeElem::ImportanceAttributeToString(scope, 0, true, kAttributeTextHigh, text); break;
    case 11: CIdTreeElem::RequiredAttributeToString(scope, 0, true, kAttributeTextHigh, text); break;
    case 8: {
      bool isDefault = false;
      DescribeAttributeData(attribute, kDescribeValueOnly, nullptr, isDefault, kAttributeTextHigh, text);
      break;
    }
    case 14:
      // A link without a single server in its list counts as not connected, and IsConnected is
      // then not asked.
      SetBool(value, remote && section->Servers && section->Servers->first && remote->IsConnected());
      return 1;
    case 15: {
      DWORD item = 0;
      if (remote && section->Servers) {
        // Answers 1 or 0, not the position. With three servers in the list a current item of 0 to
        // 2 gives 1, while -1 or 3 gives 0.
        const INT current = remote->CurrentServerItem();
        INT n = 0;
        for (vlist::CListElem* e = section->Servers->first; e; e = e->next) ++n;
        item = current >= 0 && current < n ? 1 : 0;
      }
      SetCard(value, item);
      return 1;
    }
    case 16:
      if (remote && section->PRemoteSection) CurrentServerText(*remote, kAttributeTextHigh, text);
      break;
    case 17: SetBool(value, scope & scSelectServerAutomatically); return 1;
    case 18: {
      const DWORD sf = section ? section->StateFlags : 0;
      // Server-driven takes precedence if both flags are set, and neither flag gives an empty
      // text.
      SetStringValue(value, 31, (sf & sfServerDriven) ? "server_driven" : (sf & sfUseCurrentValues) ? "use_current_values" : "");
      return 1;
    }
    case 19: {
      const DWORD sf = section ? section->StateFlags : 0;
      // Passive is tested before active, and a section with neither flag, or no section at all,
      // reads as starting.
      SetStringValue(value, 31, (sf & sfFlowPassive) ? "passive" : (sf & sfFlowActive) ? "active" : "starting");
      return 1;
    }
    case 20:
      // The conditional covers the whole condition: clients are counted only for an exported
      // section with the data flow off, and everything else gives 0.
      SetCard(value, flowOn || !section || !(scope & scExported) ? 0 : section->ConnectedClients);
      return 1;
    case 21: SetBool(value, LoadRTFlags() & rtfModifiedExternally); return 1;
    case 22: SetBool(value, LoadRTFlags() & rtfPassive); return 1;
    case 23: GetId(63, text); break;
    case 24: GetLongId(kLongNameTextHigh, text); break;
    case 25: SetCard(value, Type); return 1;
    case 26: SetCard(value, Kind); return 1;
    case 27:
      qk_def::DoneValue(&value);
      value = TValue{};
      if (InitValue.Type == qk_def::vtBuffer)
        value = InitValue;
      else
        qk_def::CopyValue(&value, InitValue);
      return 1;
    case 28: SetDStringValue(value, Comment); return 1;
    // Either flag makes the answer true, whereas writing this attribute touches rtfBackupedAtRun
    // alone.
    case 29: SetBool(value, LoadRTFlags() & (rtfBackuped | rtfBackupedAtRun)); return 1;
    case 30: SetBool(value, LoadRTFlags() & rtfModulo); return 1;
    case 31:
    case 32:
    case 33:
    case 34:
    case qk_attr::atValueHex: {
      // The value is read once and then shaped to the attribute: as it is, as a real, as a
      // boolean, as display text or as hexadecimal digits.
      TValue v{};
      char scratch[kMessageHigh + 1] = "";
      // If the read fails, an empty value goes on to the conversion and the text in scratch is
      // dropped.
      if (!GetValueErrorString(kMessageHigh, scratch, v, index)) {
        qk_def::DoneValue(&v);
        v = TValue{};
      }
      qk_def::DoneValue(&value);
      value = TValue{};
      // Ownership of v passes to value here, so this path must return before the DoneValue at the
      // end.
      if (attribute == 31) {
        value = v;
        return 1;
      }
      if (attribute == 32) {
        qk_def::SetValueLongReal(&value, ValueToLongReal(v));
      } else if (attribute == 33) {
        qk_def::SetValueBoolean(&value, ValueToBoolean(v));
      } else if (attribute == 34) {
        GetDisplayString(v, kAttributeTextHigh, text);
        qk_def::SetValueString(&value, rtbase::StrLength(kAttributeTextHigh, text), text);
      } else {
        // The fraction goes first, then the number is limited to the unsigned 64-bit range: 255.9
        // gives "FF", -5 gives "0" and anything too large gives sixteen F digits.
        const double x = std::trunc(ValueToLongReal(v));
        const unsigned long long n =
            x <= 0 ? 0ull : x >= 18446744073709551615.0 ? ~0ull : static_cast<unsigned long long>(x);
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llX", n);
        qk_def::SetValueString(&value, DWORD(std::strlen(hex)), hex);
      }
      qk_def::DoneValue(&v);
      return 1;
    }
    case 35:
    case 36: {
      // The range belongs to the whole array, so index plays no part here.
      INT low = 0, highIndex = 0;
      GetArrayRange(low, highIndex);
      qk_def::DoneValue(&value);
      value = TValue{};
      qk_def::SetValueInt32(&value, attribute == 35 ? low : highIndex);
      return 1;
    }
    case 37: CopyOrZero(*this, DeadBand, value); return 1;
    case 43: CopyOrZero(*this, LoRange, value); return 1;
    case 44: CopyOrZero(*this, HiRange, value); return 1;
    case 45: CopyOrZero(*this, LoLimit, value); return 1;
    case 46: CopyOrZero(*this, HiLimit, value); return 1;
    case 40: SetDStringValue(value, Mask); return 1;
    case 41: {
      // A stored -1 means no colour was chosen and reads as 0, unless sfColorMinusOne says that -1
      // itself is meant.
      const INT color = Color != -1 ? Color : (StateFlags & sfColorMinusOne) ? -1 : 0;
      qk_def::DoneValue(&value);
      value = TValue{};
      qk_def::SetValueInt32(&value, color);
      return 1;
    }
    case 42:
      // Without a font the text stays empty.
      if (Font) qk_tool::CreateFontStringHandle(static_cast<vgr::HFONT>(Font), false, kAttributeTextHigh, text);
      break;
    case qk_attr::atUser0: SetDStringValue(value, User0); return 1;
    case qk_attr::atUser1: SetDStringValue(value, User1); return 1;
    default:
      return 2;
  }
  (void)high;
  (void)msg;
  // Common ending of the cases that filled text; text starts empty, so a case with nothing to say
  // yields an empty string.
  SetStringValue(value, kAttributeTextHigh, text);
  return 1;
}

DWORD CDataElement::SetAttributeErrorString(DWORD high, char* msg, const TValue& value, INT index, DWORD attribute) {
  // These attributes can be written only while sfImportedOnly is set. Otherwise the answer is 2,
  // the same as for an attribute the table does not have.
  if ((attribute == 22 || attribute == 27 || attribute == 28 || attribute == 29 || attribute == 42) &&
      !(StateFlags & sfImportedOnly))
    return 2;
  switch (attribute) {
    case 17:
      // The flag sits in the section's scope, so the write affects all elements of that section.
      // An element without a section accepts the write without effect.
      if (CDataElementSection* s = DataSection()) {
        if (ValueToBoolean(value))
          s->Scope |= scSelectServerAutomatically;
        else
          s->Scope &= ~scSelectServerAutomatically;
      }
      return 1;
    case 22:
      if (ValueToBoolean(value))
        SetRTFlags(rtfPassive);
      else
        ClearRTFlags(rtfPassive);
      return 1;
    case 27:
      // An unset initial value takes the element's type first, so the assignment converts to it. A
      // buffer is left as it is, and the write still counts as done.
      if (InitValue.Type == qk_def::vtEmpty) InitValue.Type = Type;
      if (InitValue.Type != qk_def::vtBuffer) AssignValue(&InitValue, value);
      return 1;
    case 28: {
      // ValueToDString fills a temporary string that starts as null; after the assignment it is
      // given back by assigning null to it.
      vdstr::TDStringA* s = nullptr;
      ValueToDString(value, s);
      utilkit::DStrAssign(Comment, s);
      utilkit::DStrAssign(s, nullptr);
      return 1;
    }
    case 29:
      if (ValueToBoolean(value))
        SetRTFlags(rtfBackupedAtRun);
      else
        ClearRTFlags(rtfBackupedAtRun);
      return 1;
    case 30:
      if (ValueToBoolean(value))
        SetRTFlags(rtfModulo);
      else
        ClearRTFlags(rtfModulo);
      return 1;
    case 31:
    case 32:
    case 33:
    case 34: {
      // The conversion works in place, so it is done on a copy and the caller's value stays
      // untouched.
      TValue v{};
      qk_def::CopyValue(&v, value);
      // A value already compatible is stored as it came, and so is any value for an element whose
      // type is still unknown.
      if (!qk_def::ValueCompatible(v, Type) && Type != qk_def::vtUnknown) ConvertValue(Type, &v);
      // Plain assignment without a change report: comparing and notifying are left to the callers
      // around this method.
      const bool ok = SetValueErrorString(high, msg, v, index, smAssign, nullptr);
      qk_def::DoneValue(&v);
      return ok ? 1 : 0;
    }
    case 37:
    case 43:
    case 44:
    case 45:
    case 46:
      // Limits mean nothing for other types, so the write is accepted and ignored rather than
      // refused.
      if (!NumericElement(*this)) return 1;
      // The conditional yields the member pointer itself and not a copy, which lets AssignHolder
      // create a missing holder in the element.
      AssignHolder(*this,
                   attribute == 37   ? DeadBand
                   : attribute == 43 ? LoRange
                   : attribute == 44 ? HiRange
                   : attribute == 45 ? LoLimit
                                     : HiLimit,
                   value);
      return 1;
    case 40:
    case qk_attr::atUser0:
    case qk_attr::atUser1: {
      // A reference to the chosen member, so one piece of code can replace any of the three
      // strings.
      vdstr::TDStringA*& target = attribute == 40 ? Mask : attribute == qk_attr::atUser0 ? User0 : User1;
      vdstr::TDStringA* s = nullptr;
      ValueToDString(value, s);
      utilkit::DStrAssign(target, s);
      utilkit::DStrAssign(s, nullptr);
      return 1;
    }
    case 41: Color = INT(ValueToCard32(value)); return 1;
    case 42: {
      char text[kAttributeTextHigh + 1] = "";
      ValueToString(value, kAttributeTextHigh, text);
      vgr::HFONT font = nullptr;
      // A description that makes no font falls back to the default font, so a bad text does not
      // fail the write.
      if (!qk_tool::CreateFontEx(kAttributeTextHigh, text, font) || font == nullptr) font = vgr::DefaultFont();
      Font = font;
      return 1;
    }
    default:
      return 2;
  }
}

// --- Marking ---------------------------------------------------------------------------------------------

qk::BYTE CDataElement::MarkIndex(INT index, DWORD mark, void* caller) {
  // An element that cannot be read on demand, or that has refused marking, gives 0 without a
  // message; marking it is simply pointless, not an error.
  if (!(Kind & dkReadableOnDemand) || (LoadRTFlags() & rtfMarkRefused)) return 0;
  return MarkChecked(index, mark, caller, nullptr);
}

qk::BYTE CDataElement::MarkChecked(INT index, DWORD mark, void* caller, void* procedure) {
  char msg[kMessageHigh + 1] = "";
  INT i = index;
  // For an array kWholeElement is passed on unchecked and marks all of it; any other index must be
  // in range.
  if (IsArray() && index != kWholeElement && !CheckIndex(index, i, caller, procedure)) {
    CreateArrayOutOfRangeMessage(kMessageHigh, msg, this, index, 0, caller, procedure);
    Raise(this, qk_expr_::_Cannot_mark_element, msg, caller);
    return 0;
  }
  qk::BYTE result = 0;
  if (MarkErrorString(kMessageHigh, msg, i, mark, result)) return result;
  AppendSpaceAndName(kMessageHigh, msg, false, true, true, this, i, 0);
  Raise(this, qk_expr_::_Cannot_mark_element, msg, caller);
  return 0;
}

qk::BYTE CDataElement::MarkIExpr(TExprTreeRecord* indexExpr, DWORD mark, void* caller, void* procedure) {
  return MarkIExprInternal(false, indexExpr, mark, caller, procedure);
}

qk::BYTE CDataElement::MarkIExprInternal(bool force, TExprTreeRecord* indexExpr, DWORD mark, void* caller,
                                         void* procedure) {
  // force overrides only an earlier refusal; an element not readable on demand is still skipped.
  if (!(Kind & dkReadableOnDemand) || (!force && (LoadRTFlags() & rtfMarkRefused))) return 0;
  // Stops here because IndexOfExpression would turn the missing index into kWholeElement and mark
  // the entire array.
  if (IsArray() && indexExpr == nullptr) return 0;
  INT index = kWholeElement;
  if (!IndexOfExpression(indexExpr, 0, caller, procedure, qk_expr_::_Cannot_mark_element,
                         qk_err::High(qk_expr_::_Cannot_mark_element), index))
    return 0;
  return MarkChecked(index, mark, caller, procedure);
}

qk::BYTE CDataElement::MarkRangeIndex(INT low, INT high, DWORD mark, void* caller) {
  // Both kind bits must be present, hence the comparison with the full mask instead of a test for
  // nonzero.
  if ((Kind & (dkArray | dkReadableOnDemand)) != (dkArray | dkReadableOnDemand) || (LoadRTFlags() & rtfMarkRefused))
    return 0;
  char msg[kMessageHigh + 1] = "";
  INT lo = low, hi = high;
  if (!CheckIndex(low, lo, caller, nullptr) || !CheckIndex(high, hi, caller, nullptr)) {
    // Names the bound at fault: if low is valid the failure must come from high, otherwise low is
    // shown.
    CreateArrayOutOfRangeMessage(kMessageHigh, msg, this, IsValidIndex(low) ? high : low, 0, caller, nullptr);
    Raise(this, qk_expr_::_Cannot_mark_element, msg, caller);
    return 0;
  }
  qk::BYTE result = 0;
  if (MarkArrayErrorString(kMessageHigh, msg, lo, hi, mark, result)) return result;
  AppendSpaceAndName(kMessageHigh, msg, false, true, true, this, kWholeElement, 0);
  Raise(this, qk_expr_::_Cannot_mark_element, msg, caller);
  return 0;
}

qk::BYTE CDataElement::MarkRangeIExpr(TExprTreeRecord* lowExpr, TExprTreeRecord* highExpr, DWORD mark, void* caller,
                                      void* procedure) {
  // The same tests stand in MarkRangeIndex, but here they keep the two index expressions from
  // being evaluated when nothing can be marked.
  if ((Kind & (dkArray | dkReadableOnDemand)) != (dkArray | dkReadableOnDemand) || (LoadRTFlags() & rtfMarkRefused))
    return 0;
  INT lo = 0, hi = 0;
  if (!IndexOfExpression(lowExpr, 0, caller, procedure, qk_expr_::_Cannot_mark_element,
                         qk_err::High(qk_expr_::_Cannot_mark_element), lo) ||
      !IndexOfExpression(highExpr, 0, caller, procedure, qk_expr_::_Cannot_mark_element,
                         qk_err::High(qk_expr_::_Cannot_mark_element), hi))
    return 0;
  return MarkRangeIndex(lo, hi, mark, caller);
}

// --- Historical values ------------------------------------------------------------------------------------

DWORD CDataElement::GetHistoricalValue(TValue*, INT, DWORD, const qk_def::CUTC& time, TSequentialState*, DWORD&,
                                       CHistoricalValueInfo* info) {
  // Info is cleared before the first return, so callers never see data of an earlier request, even
  // when there is no value.
  if (info) {
    info->InfoFlags = 0;
    info->SequentialState = TSequentialState{};
    info->ClearTimes();
  }
  CExpressionEngine* engine = PExpressionEngine;
  if (engine == nullptr) return hrNoValue;
  const qk_def::CUTC now = engine->GetCurrentStepUTC();
  // Without an archive only the current step is known, so a request for any other time, past or
  // future, finds no value.
  if (!time.Equal(now)) return hrNoValue;
  if (info) {
    info->UTC = now;
    info->SequentialState.Time = now;
  }
  return 0;
}

DWORD CDataElement::GetHistoricalValueInternal(TValue* value, INT index, DWORD request, const qk_def::CUTC& time,
                                               TSequentialState* state, DWORD& count, CHistoricalValueInfo* info) {
  DWORD r;
  // Three routes: no archive uses the base answer, an archived element in the data flow asks its
  // remote section, and otherwise the element's own method runs under measurement.
  if (!(Kind & dkArchived)) {
    // The qualified name bypasses any override in a derived class, so the plain base answer is
    // given.
    r = CDataElement::GetHistoricalValue(value, index, request, time, state, count, info);
  } else if (StateFlags & sfDataFlowOn) {
    CDataElementSection* section = DataSection();
    if (section && (section->StateFlags & sfRemoteSection) && section->PRemoteSection)
      r = section->PRemoteSection->dbGetHistoricalValue(this, value, index, request, time, state, count, info);
    else
      r = hrRemoteNoHistory;
  } else {
    CProjectManagerLink* pm = PExpressionEngine ? PExpressionEngine->Links.ProjectManager : nullptr;
    const DWORD measurement = (request & (hrPrevious | hrNext)) ? kMeasureHistorySequential : kMeasureHistoryRead;
    if (pm) pm->StartSingleMeasuring(measurement, this);
    r = GetHistoricalValue(value, index, request, time, state, count, info);
    if (pm) {
      // Only a result of 0 counts as a success. A pending request opens a second measurement at
      // once, so the waiting time is recorded apart from the call itself.
      pm->StopSingleMeasuring(measurement, r == 0);
      if (r == hrPending) pm->StartSingleMeasuring(kMeasureHistoryPending, this);
    }
  }
  if (r == hrPending) StartRTTCountingInternal(20);
  return r;
}

DWORD CDataElement::HistoryIndex(TValue* value, INT index, DWORD request, const qk_def::CUTC& time,
                                 TSequentialState* state, DWORD& count, CHistoricalValueInfo& info, void* caller,
                                 void* procedure) {
  char msg[kMessageHigh + 1] = "";
  CDataElementSection* section = DataSection();
  // With the data flow on, errors are raised only for remote sections; elsewhere they are just
  // returned as a code.
  const bool silent = (StateFlags & sfDataFlowOn) && !(section && (section->StateFlags & sfRemoteSection));
  INT i = index;
  if (IsArray() && !CheckIndex(index, i, caller, procedure)) {
    CreateArrayOutOfRangeMessage(kMessageHigh, msg, this, index, 0, caller, procedure);
    if (!silent) Raise(this, qk_expr_::_Cannot_read_element, msg, caller);
    return LastHistoryResult;
  }
  const DWORD r = GetHistoricalValueInternal(value, i, request, time, state, count, &info);
  LastHistoryResult = r;
  // No value and a pending request are ordinary answers and raise no message; every other code is
  // turned into text and reported.
  if (r == 0 || r == hrNoValue || r == hrPending) return r;
  qk_err::GetErrorMessage(r, kMessageHigh, msg);
  AppendSpaceAndName(kMessageHigh, msg, false, true, true, this, i, 0);
  if (!silent) Raise(this, qk_expr_::_Cannot_read_element, msg, caller);
  return r;
}

DWORD CDataElement::GetHistoricalValueIndexTime(TValue& value, INT index, const qk_def::CUTC& time, DWORD& count,
                                                CHistoricalValueInfo& info, void* caller) {
  return HistoryIndex(&value, index, hrValueAt, time, nullptr, count, info, caller, nullptr);
}

DWORD CDataElement::GetHistoricalValueIndexStep(TValue& value, INT index, DWORD steps, DWORD& count,
                                                CHistoricalValueInfo& info, void* caller) {
  DWORD period = 0, offset = 0;
  GetPeriod1(period, offset);
  qk_def::CUTC time;
  // The period is taken as milliseconds, 86400000 to a day. With a period of 1000, 60 steps go
  // back 60000 ms, or one minute. The factors are made double first, so a large product cannot
  // overflow 32 bits.
  if (PExpressionEngine) time.JulianDate = PExpressionEngine->StepJD - double(steps) * double(period) / 86400000.0;
  // A stamp made from a day number alone carries no sequence.
  time.Sequence = qk_def::kNoSequence;
  return HistoryIndex(&value, index, hrValueAt, time, nullptr, count, info, caller, nullptr);
}

DWORD CDataElement::GetNearestHistoricalValuesIndexTime(INT index, const qk_def::CUTC& time, DWORD& count,
                                                        CHistoricalValueInfo& info, void* caller) {
  // No value is passed, so the answer comes back through count and info.
  return HistoryIndex(nullptr, index, hrNearest, time, nullptr, count, info, caller, nullptr);
}

DWORD CDataElement::GetRangeOfHistoricalValuesIndex(INT index, DWORD& count, CHistoricalValueInfo& info,
                                                    void* caller) {
  return HistoryIndex(nullptr, index, hrRange, qk_def::CUTC{}, nullptr, count, info, caller, nullptr);
}

DWORD CDataElement::GetPrevHistoricalValueIndex(TValue& value, INT index, TSequentialState& state, DWORD& count,
                                                CHistoricalValueInfo& info, void* caller) {
  // The position comes from state, so an empty time is given along.
  return HistoryIndex(&value, index, hrPrevious, qk_def::CUTC{}, &state, count, info, caller, nullptr);
}

DWORD CDataElement::GetNextHistoricalValueIndex(TValue& value, INT index, TSequentialState& state, DWORD& count,
                                                CHistoricalValueInfo& info, void* caller) {
  return HistoryIndex(&value, index, hrNext, qk_def::CUTC{}, &state, count, info, caller, nullptr);
}

bool CDataElement::HistoryIndexOfExpression(TExprTreeRecord* indexExpr, void* caller, void* procedure,
                                            bool sequential, INT& index, DWORD& result) {
  // Unlike IndexOfExpression this starts from 0, not from kWholeElement. result is written only on
  // failure, so callers use it just when false is returned.
  index = 0;
  if (indexExpr == nullptr || !IsArray()) return true;
  TValue r{};
  EvaluateIndex(this, indexExpr, r, caller, procedure);
  const DWORD type = r.Type;
  const double x = type == qk_def::vtLongReal ? r.LongReal : 0.0;
  qk_def::DoneValue(&r);
  if (type == qk_def::vtLongReal) {
    index = TruncIndex(x);
    return true;
  }
  // The expression worked but gave no number, so this must be reported here, under the same
  // silence rule as in HistoryIndex.
  if (type != qk_def::vtUnknown) {
    char msg[kMessageHigh + 1] = "";
    CDataElementSection* section = DataSection();
    const bool silent = (StateFlags & sfDataFlowOn) && !(section && (section->StateFlags & sfRemoteSection));
    CreateArrayOutOfRangeMessage(kMessageHigh, msg, this, kWholeElement, 0, caller, procedure);
    if (!silent) Raise(this, qk_expr_::_Cannot_read_element, msg, caller);
    result = qk_err::ecBadElementIndex;
  } else {
    // The evaluation has already failed and reported itself, so only a code is set; sequential
    // reads get their own.
    result = sequential ? qk_err::ecBadValueIndex : qk_err::ecBadElementIndex;
  }
  return false;
}

DWORD CDataElement::GetHistoricalValueIExprTime(TValue& value, TExprTreeRecord* indexExpr, const qk_def::CUTC& time,
                                                DWORD& count, CHistoricalValueInfo& info, void* caller,
                                                void* procedure) {
  INT i = 0;
  DWORD r = 0;
  if (!HistoryIndexOfExpression(indexExpr, caller, procedure, false, i, r)) return r;
  return HistoryIndex(&value, i, hrValueAt, time, nullptr, count, info, caller, procedure);
}

DWORD CDataElement::GetHistoricalValueIExprStep(TValue& value, TExprTreeRecord* indexExpr, DWORD steps,
                                                DWORD& count, CHistoricalValueInfo& info, void* caller,
                                                void* procedure) {
  INT i = 0;
  DWORD r = 0;
  if (!HistoryIndexOfExpression(indexExpr, caller, procedure, false, i, r)) return r;
  // The index is settled, so the conversion of steps to a time is left to the index form, which
  // takes no procedure.
  return GetHistoricalValueIndexStep(value, i, steps, count, info, caller);
}

DWORD CDataElement::GetNearestHistoricalValuesIExprTime(TExprTreeRecord* indexExpr, const qk_def::CUTC& time,
                                                        DWORD& count, CHistoricalValueInfo& info, void* caller,
                                                        void* procedure) {
  INT i = 0;
  DWORD r = 0;
  if (!HistoryIndexOfExpression(indexExpr, caller, procedure, false, i, r)) return r;
  return HistoryIndex(nullptr, i, hrNearest, time, nullptr, count, info, caller, procedure);
}

DWORD CDataElement::GetRangeOfHistoricalValuesIExpr(TExprTreeRecord* indexExpr, DWORD& count,
                                                    CHistoricalValueInfo& info, void* caller, void* procedure) {
  INT i = 0;
  DWORD r = 0;
  if (!HistoryIndexOfExpression(indexExpr, caller, procedure, false, i, r)) return r;
  return HistoryIndex(nullptr, i, hrRange, qk_def::CUTC{}, nullptr, count, info, caller, procedure);
}

DWORD CDataElement::GetPrevHistoricalValueIExpr(TValue& value, TExprTreeRecord* indexExpr, TSequentialState& state,
                                                DWORD& count, CHistoricalValueInfo& info, void* caller,
                                                void* procedure) {
  INT i = 0;
  DWORD r = 0;
  if (!HistoryIndexOfExpression(indexExpr, caller, procedure, true, i, r)) return r;
  return HistoryIndex(&value, i, hrPrevious, qk_def::CUTC{}, &state, count, info, caller, procedure);
}

DWORD CDataElement::GetNextHistoricalValueIExpr(TValue& value, TExprTreeRecord* indexExpr, TSequentialState& state,
                                                DWORD& count, CHistoricalValueInfo& info, void* caller,
                                                void* procedure) {
  INT i = 0;
  DWORD r = 0;
  if (!HistoryIndexOfExpression(indexExpr, caller, procedure, true, i, r)) return r;
  return HistoryIndex(&value, i, hrNext, qk_def::CUTC{}, &state, count, info, caller, procedure);
}

// --- Comparison and adjustment ----------------------------------------------------------------------------

bool CDataElement::CompareValuesUsingDeadBand(const TValue& newValue, const TValue& oldValue, bool& changed) {
  // Two separate answers: the return value says whether the values are equal, and changed says
  // whether the difference counts. Without numbers there is no dead band, so one is the opposite
  // of the other.
  if (!qk_def::IsNumericValue(newValue) || !qk_def::IsNumericValue(oldValue)) {
    const bool equal = qk_def::CompareValues(newValue, oldValue);
    changed = !equal;
    return equal;
  }
  const double a = ValueToLongReal(newValue);
  double b;
  if (newValue.Type == oldValue.Type) {
    // Same type: the old value needs no conversion before the compare.
    b = ValueToLongReal(oldValue);
  } else {
    // The old value is converted to the new one's type first, so a difference that exists only
    // because of the types does not count as a change.
    TValue old{};
    qk_def::SetValueType(&old, (LoadRTFlags() & rtfModulo) ? 0 : 1, newValue.Type, oldValue.Type, &oldValue.Card32);
    b = ValueToLongReal(old);
    qk_def::DoneValue(&old);
  }
  // The band lies around the new value, half of it on each side; without one the half width is 0
  // and every difference counts.
  const double half = DeadBand ? ValueToLongReal(*DeadBand) / 2 : 0.0;
  if (a == b) {
    // A dead band set to exactly zero reports even an equal value as changed, so every write goes
    // through. With no dead band at all, equal values are no change.
    changed = DeadBand != nullptr && half == 0.0;
    return true;
  }
  // The edges belong to the band. With a dead band of 4 and a new value of 10, an old value of 12
  // is no change, while 12.5 is.
  changed = (b > a + half) || (a - half > b);
  return false;
}

bool CDataElement::AdjustValueToLimits(const TValue& value, const TValue&, TValue& adjusted) {
  // A true result means that adjusted was written. On false it is left alone and the caller keeps
  // using the original value.
  if (!qk_def::IsNumericType(Type)) return false;
  if (LoRange == nullptr && HiRange == nullptr) return false;
  const double v = ValueToLongReal(value);
  double r = v;
  if ((LoadRTFlags() & rtfModulo) && LoRange && HiRange) {
    const double lo = ValueToLongReal(*LoRange);
    const double hi = ValueToLongReal(*HiRange);
    // Both ends belong to the range, hence the + 1: a range of 0 to 359 spans 360 values.
    const double spanReal = std::trunc(hi - lo + 1.0);
    // The span must be at least 1 to divide by it and must fit a 64-bit integer. Otherwise the
    // value is left unadjusted.
    if (spanReal >= 1.0 && spanReal < 9.2e18) {
      const long long span = static_cast<long long>(spanReal);
      const double d = std::trunc(v - lo);
      if (d > -9.2e18 && d < 9.2e18) {
        // Values below lo wrap as those above: lo - 1 gives hi.
        const long long k = ((static_cast<long long>(d) % span) + span) % span;
        // With a range of 0 to 359, 725 becomes 5 and -1 becomes 359. The distance from lo was
        // truncated, so 12.5 comes out as 12.
        r = lo + double(k);
      }
    }
  } else {
    // Without modulo, or with just one bound, the value is held at the bound it crosses. The upper
    // bound is applied last.
    if (LoRange && r < ValueToLongReal(*LoRange)) r = ValueToLongReal(*LoRange);
    if (HiRange && r > ValueToLongReal(*HiRange)) r = ValueToLongReal(*HiRange);
  }
  // Nothing was moved, so adjusted is not touched.
  if (r == v) return false;
  qk_def::DoneValue(&adjusted);
  adjusted = TValue{};
  // The result was computed as a real and is converted back to the element's own type.
  qk_def::SetValueType(&adjusted, (LoadRTFlags() & rtfModulo) ? 0 : 1, Type, qk_def::vtLongReal, &r);
  return true;
}

void CDataElement::GetDisplayString(const TValue& value, DWORD high, char* buf) {
  // Starts as an empty text, and the mask is copied into a local array because the formatter takes
  // a plain pointer with its length.
  char mask[kMessageHigh + 1] = "";
  utilkit::DStrToArray(kMessageHigh, mask, Mask);
  qk_def::ValueToStringFormat(value, rtbase::StrLength(kMessageHigh, mask), mask, high, buf);
}

TStr255_ CDataElement::GetDisplayString2(const TValue& value) {
  TStr255_ s{};
  // The text is limited to what the fixed buffer of the returned structure holds, with one place
  // kept for the closing zero.
  GetDisplayString(value, sizeof s.Text - 1, s.Text);
  return s;
}

}  // namespace qk_expr
