// Value conversions, by-reference arguments and the texts of data element
// access.
#include "qk_expr/convert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_expr/link.h"
#include "qk_main/log.h"
#include "qk_net/valuetext.h"
#include "qk_tool/literals.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"

namespace qk_expr {

using qk_def::TValue;

namespace {

// Wraps the plain value conversions so that a by-reference value is not taken for plain data, and
// builds and resolves such values. A plain value carries its content; a by-reference value carries
// a marker in its type and, in BufBlock, the address of a TParameter that names a data element.
// The simple converters answer zero or an empty text for a by-reference value, and the assigners
// leave it alone. SetValueType and ConvertValue rebuild a value around a new type, while
// GetValueDataElement and GetValueArray follow links to the element behind an argument. The last
// functions append texts to bounded buffers and hand run-time errors on.
constexpr unsigned char kClip = 1;

// Longest texts that the text helpers append.
constexpr DWORD kAppendTextMax = 4096;
// The literal buffer in AppendDStrLiteralToStr has one character more than this, for the closing
// zero.
constexpr DWORD kAppendLiteralMax = 1024;

// The time codes that pass through ValueToTimeMS unchanged.
constexpr DWORD kTimeInfinite = 0xFFFFFFFFu;
constexpr DWORD kTimeUndefined = 0xFFFFFFFEu;

// Colours of the 16-colour table, 0x00BBGGRR.
constexpr DWORD kColorTable[16] = {0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F,
                                   0x007F7F, 0xBFBFBF, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The wrappers below ask this first, because BufBlock of a by-reference value is a parameter
// address that the plain converters would read as content.
bool Plain(const TValue& v) { return !IsByReference(v.Type); }

// Releases what the value owns; a by-reference value owns nothing (its
// parameter belongs to the call).
void Release(TValue* v) {
  // The type is emptied in both cases, so a later release finds nothing left to free.
  if (Plain(*v)) qk_def::DoneValue(v);
  v->Type = qk_def::vtEmpty;
}

// Releases a string or data that a value holds before it becomes a
// by-reference value.
void ReleaseStrings(TValue* v) {
  // Setting BufBlock overwrites the value's content, so a string or data block still held there
  // would be lost if it were not freed first.
  if (v->Type == qk_def::vtString || v->Type == qk_def::vtData) qk_def::DoneValue(v);
}

}  // namespace

// --- Plain conversions --------------------------------------------------------------

BOOLEAN ValueToBoolean(const TValue& v) { return Plain(v) ? qk_def::ValueToBoolean(v, kClip) : 0; }
// For a by-reference value the zero does not tell the caller that nothing was read; the Ex
// variants are the ones that fetch the element's value.
std::uint8_t ValueToCard8(const TValue& v) { return Plain(v) ? qk_def::ValueToCard8(v, kClip) : 0; }
std::uint16_t ValueToCard16(const TValue& v) { return Plain(v) ? qk_def::ValueToCard16(v, kClip) : 0; }
std::uint32_t ValueToCard32(const TValue& v) { return Plain(v) ? qk_def::ValueToCard32(v, kClip) : 0; }
std::int8_t ValueToInt8(const TValue& v) { return Plain(v) ? qk_def::ValueToInt8(v, kClip) : 0; }
std::int16_t ValueToInt16(const TValue& v) { return Plain(v) ? qk_def::ValueToInt16(v, kClip) : 0; }
std::int32_t ValueToInt32(const TValue& v) { return Plain(v) ? qk_def::ValueToInt32(v, kClip) : 0; }
float ValueToReal(const TValue& v) { return Plain(v) ? qk_def::ValueToReal(v, kClip) : 0.0f; }
double ValueToLongReal(const TValue& v) { return Plain(v) ? qk_def::ValueToLongReal(v, kClip) : 0.0; }

void AssignValueBoolean(TValue* v, BOOLEAN x) {
  if (Plain(*v)) qk_def::AssignValueBoolean(v, kClip, x);
}
void AssignValueCard8(TValue* v, std::uint8_t x) {
  if (Plain(*v)) qk_def::AssignValueCard8(v, kClip, x);
}
void AssignValueCard16(TValue* v, std::uint16_t x) {
  if (Plain(*v)) qk_def::AssignValueCard16(v, kClip, x);
}
void AssignValueCard32(TValue* v, std::uint32_t x) {
  if (Plain(*v)) qk_def::AssignValueCard32(v, kClip, x);
}
void AssignValueInt8(TValue* v, std::int8_t x) {
  if (Plain(*v)) qk_def::AssignValueInt8(v, kClip, x);
}
void AssignValueInt16(TValue* v, std::int16_t x) {
  if (Plain(*v)) qk_def::AssignValueInt16(v, kClip, x);
}
void AssignValueInt32(TValue* v, std::int32_t x) {
  if (Plain(*v)) qk_def::AssignValueInt32(v, kClip, x);
}
void AssignValueReal(TValue* v, float x) {
  if (Plain(*v)) qk_def::AssignValueReal(v, kClip, x);
}
void AssignValueLongReal(TValue* v, double x) {
  if (Plain(*v)) qk_def::AssignValueLongReal(v, kClip, x);
}
// Here and in the other text functions high is the last usable index of the buffer, one less than
// its size.
void AssignValueString(TValue* v, DWORD high, const char* text) {
  if (Plain(*v)) qk_def::AssignValueStringA(v, kClip, high, text);
}
void AssignValueDString(TValue* v, const vdstr::TDStringA* str) {
  if (Plain(*v)) qk_def::AssignValueDStringA(v, kClip, str);
}

// Both sides are tested: the target must be plain, and the type must describe real data, which a
// by-reference type does not.
void AssignValueType(TValue* v, DWORD type, const void* data) {
  if (Plain(*v) && !IsByReference(type)) qk_def::AssignValueType(v, kClip, type, data);
}

void ValueToType(const TValue& v, DWORD type, void* data) {
  // For a by-reference type data stays untouched, so the caller has to preset it.
  if (IsByReference(type)) return;
  if (Plain(v)) {
    qk_def::ValueToType(v, kClip, type, data);
    return;
  }
  // No value to read: the zero of the wanted type.
  TValue empty{};
  qk_def::ValueToType(empty, kClip, type, data);
}

void AssignValue(TValue* dest, const TValue& src) {
  if (Plain(*dest) && Plain(src)) qk_def::AssignValue(dest, kClip, src);
}

// Releases the old content, clears the record, and converts data from dataType into newType. A
// dataType of 0 leaves a cleared value of the new type. As the record is cleared before data is
// read, data must not point into v itself.
void SetValueType(TValue* v, DWORD newType, DWORD dataType, const void* data) {
  Release(v);
  std::memset(v, 0, sizeof *v);
  v->Type = newType;
  if (dataType != 0) AssignValueType(v, dataType, data);
}

// Reads the value out in the new type first and rebuilds the record afterwards, because
// SetValueType destroys the old content. A by-reference value turned into a plain type becomes
// that type's zero, and its parameter is left alone.
void ConvertValue(DWORD newType, TValue* v) {
  if (v->Type == newType) return;
  // Large enough and aligned for the widest numeric type, the 8-byte double.
  alignas(8) unsigned char buffer[8] = {};
  if (newType == qk_def::vtString) {
    // The text is made into a string of our own, copied by SetValueType and
    // then released here.
    vdstr::TDStringA* text = nullptr;
    ValueToType(*v, newType, &text);
    SetValueType(v, newType, newType, &text);
    if (text) {
      void* p = text;
      rtbase::StorageFree(p);
    }
    return;
  }
  ValueToType(*v, newType, buffer);
  SetValueType(v, newType, newType, buffer);
}

// Answers false and leaves the value as it was unless both types are numeric. A value that already
// has the wanted type answers true without being rebuilt.
bool ConvertNumericValue(DWORD newType, TValue* v) {
  if (!qk_def::IsNumericType(v->Type) || !qk_def::IsNumericType(newType)) return false;
  ConvertValue(newType, v);
  return true;
}

void EncodeValue(TValue* v) { ConvertNumericValue(qk_def::vtLongReal, v); }

DWORD EncodeValueType(DWORD type) {
  switch (type) {
    case qk_def::vtBoolean:
    case qk_def::vtLongReal:
    case qk_def::vtBuffer:
    case qk_def::vtUnknown:
    case qk_def::vtString:
    case qk_def::vtData: return type;
    // The integer types and vtReal lie between these two codes, so vtInt16, for example, widens to
    // vtLongReal. A type outside the run that is not listed above has no expression class.
    default: return type >= qk_def::vtCard8 && type <= qk_def::vtReal ? qk_def::vtLongReal : qk_def::vtNotAValue;
  }
}

void ValueToString(const TValue& v, DWORD high, char* buf) {
  if (!Plain(v)) {
    buf[0] = 0;
    return;
  }
  qk_def::ValueToStringA(v, 0, high, buf);
}

void ValueToDString(const TValue& v, vdstr::TDStringA*& str) {
  if (!Plain(v)) {
    utilkit::DStrAssignArray(str, 0, "");
    return;
  }
  qk_def::ValueToDStringA(v, 0, str);
}

// Turns seconds into milliseconds, rounding a positive time to the nearest one: 1.5 gives 1500,
// and 2.0006 gives 2000.6 + 0.5, cut to 2001.
DWORD ValueToTimeMS(const TValue& v) {
  const double s = ValueToLongReal(v);
  // Truncation toward zero into 32 bits; out-of-range seconds saturate.
  const double tr = std::trunc(s);
  // The limits are tested before the cast, since casting a double that does not fit an int32 is
  // undefined.
  const std::int32_t t = tr >= 2147483647.0 ? INT32_MAX : tr <= -2147483648.0 ? INT32_MIN : std::int32_t(tr);
  // As 32-bit words -1 is 0xFFFFFFFF and -2 is 0xFFFFFFFE, so these seconds mean infinite and
  // undefined and must not be multiplied. The fraction is already gone: -1.5 counts as -1.
  if (DWORD(t) == kTimeInfinite || DWORD(t) == kTimeUndefined) return DWORD(t);
  const double ms = std::trunc(s * 1000.0 + 0.5);
  // Times from about 4294967 seconds upward no longer fit 32 bits and become infinite instead of
  // wrapping to a short time.
  if (ms >= 4294967295.0) return kTimeInfinite;
  if (ms <= -2147483648.0) return DWORD(INT32_MIN);
  // A negative result goes through int32 because a direct cast of a negative double to an unsigned
  // type is undefined.
  return ms < 0 ? DWORD(std::int32_t(ms)) : DWORD(ms);
}

DWORD ValueColorIndexToColor(const TValue& v) {
  const DWORD i = ValueToCard32(v);
  // Index 9 gives 0xFF0000, which is blue in this byte order; 0 and anything above 15 give entry
  // 0.
  return i >= 1 && i <= 15 ? kColorTable[i] : kColorTable[0];
}

qk::LONGLONG GetHiResDifference(qk::LONGLONG& stamp, BOOLEAN* negative) {
  const qk::LONGLONG d = rtbase::CounterElapsed(stamp);
  // A negative difference is reported as 0. The flag is only ever set here, so the caller must
  // clear it beforehand.
  if (d < 0) {
    if (negative) *negative = 1;
    return 0;
  }
  return d;
}

INT CompareValueString(const TValue& v, DWORD high, const char* text) {
  // A number is not turned into text for the comparison; any type other than a string answers -1.
  if (v.Type != qk_def::vtString) return -1;
  return utilkit::DStrCompareArray(v.String, high, text);
}

// --- By-reference arguments ------------------------------------------------------------

void PrepareVarParameter(CDataElement* elem, TParameter& parameter) {
  // The reference words start again; the expected type and the source
  // offset stay with the argument.
  parameter.Flag = pfVarDataElement;
  // May be null: reads through the parameter then find an empty value and writes are dropped.
  parameter.DataElement = elem;
  // Cleared together with Index, so that a parameter used again does not address an item of its
  // former element.
  parameter.IndexExpression = nullptr;
  parameter.Attribute = 0;
  parameter.ValueType = 0;
  parameter.NameFlags = 0;
  parameter.Index = 0;
}

void SetValueVarDataElement(TValue* v, CDataElement* elem, TParameter& parameter) {
  ReleaseStrings(v);
  PrepareVarParameter(elem, parameter);
  // Marker bits already present in the element's type are removed before the marker is added, so
  // it cannot be added twice. Without an element only the marker remains.
  const DWORD t = elem ? (elem->Type & ~(kByRefElement | kByRefArray)) & kByRefTypeMask : 0;
  v->Type = kByRefElement + t;
  // The value only borrows the parameter, which must outlive it; Release does not free it.
  v->BufBlock = &parameter;
}

void SetValueVarLongHandle(TValue* v, const TDELongHandle& ref, TParameter& parameter) {
  CDataElement* elem = GetDEElem(ref);
  // For a handle that resolves to no element only the parameter is reset; v keeps its type and
  // content.
  if (elem == nullptr) {
    PrepareVarParameter(nullptr, parameter);
    return;
  }
  SetValueVarDataElement(v, elem, parameter);
}

namespace {

// Unlike SetValueVarDataElement this takes the parameter as the caller has filled it, with its
// flag, index and attribute. A null parameter is accepted and yields the bare marker.
void SetByRef(TValue* v, TParameter* parameter, DWORD marker) {
  ReleaseStrings(v);
  const CDataElement* e = parameter ? parameter->DataElement : nullptr;
  v->Type = marker + (e ? (e->Type & kByRefTypeMask) : 0);
  v->BufBlock = parameter;
}

TParameter* ParameterOf(const TValue& v) { return static_cast<TParameter*>(v.BufBlock); }

// A by-reference argument of a procedure may itself be a procedure's "var"
// parameter: the links are followed to the element they stand for. The walk
// is bounded so that links bound to each other cannot hold it; an unbound
// link is answered as it is.
constexpr int kMaxLinkSteps = 64;

// The kind bit is tested before the cast, as only a link has a Target. Null ends the walks below,
// for an ordinary element as for an unbound link.
CLink* BoundLink(CDataElement* e) {
  if (e == nullptr || (e->GetIdKind() & ikLink) == 0) return nullptr;
  CLink* link = static_cast<CLink*>(e);
  return link->Target != nullptr ? link : nullptr;
}

}  // namespace

void SetValueDataElement(TValue* v, TParameter* parameter) { SetByRef(v, parameter, kByRefElement); }

void SetValueArray(TValue* v, TParameter* parameter) { SetByRef(v, parameter, kByRefArray); }

// Each link replaces both the element and the index. A parameter naming link A (FixedIndex 3),
// bound to link B (FixedIndex 5), bound to element E, yields E and 5. On false neither output is
// written.
bool GetValueDataElement(const TValue& v, CDataElement*& elem, INT& index) {
  if ((v.Type & ~kByRefTypeMask) != kByRefElement || ParameterOf(v) == nullptr) return false;
  elem = ParameterOf(v)->DataElement;
  index = ParameterOf(v)->Index;
  int steps = 0;
  for (CLink* link = BoundLink(elem); link != nullptr && steps < kMaxLinkSteps; link = BoundLink(elem), ++steps) {
    index = link->FixedIndex;
    elem = link->Target;
  }
  return true;
}

// Gives the parameter as it was passed, with no links followed.
const TParameter* GetValueParameter(const TValue& v) {
  const DWORD kind = v.Type & ~kByRefTypeMask;
  return kind == kByRefElement || kind == kByRefArray ? ParameterOf(v) : nullptr;
}

// Without followLinks the caller gets the argument's own element, which may be a link. FixedIndex
// is not used, because the array as a whole is meant.
bool GetValueArray(const TValue& v, CDataElement*& elem, bool followLinks) {
  if ((v.Type & ~kByRefTypeMask) != kByRefArray || ParameterOf(v) == nullptr) return false;
  elem = ParameterOf(v)->DataElement;
  int steps = 0;
  for (CLink* link = followLinks ? BoundLink(elem) : nullptr; link != nullptr && steps < kMaxLinkSteps;
       link = BoundLink(elem), ++steps)
    elem = link->Target;
  return true;
}

// --- Texts ------------------------------------------------------------------------------

void CreateUnknownAttributeMessage(DWORD high, char* buf, DWORD) {
  rtbase::StrConcat(high, buf, qk_err::High(qk_err_::_attribute), qk_err_::_attribute,
                    qk_err::High(qk_err_::_is_not_defined_for_specified_dataelement),
                    qk_err_::_is_not_defined_for_specified_dataelement);
  rtbase::StrAppend(high, buf, 0, ":");
}

void AppendDStrToStr(DWORD high, char* buf, const vdstr::TDStringA* str) {
  const char* chars = nullptr;
  DWORD len = 0;
  utilkit::DStrGet(str, chars, len);
  len = std::min(len, kAppendTextMax);
  // The append takes the last index, so 5 characters pass 4. An empty string has to be skipped,
  // since 0 - 1 would wrap to the largest DWORD.
  if (len > 0) rtbase::StrAppend(high, buf, len - 1, chars);
}

void AppendDStrLiteralToStr(DWORD high, char* buf, const vdstr::TDStringA* str) {
  char literal[kAppendLiteralMax + 1];
  qk_tool::DStringToStringLiteral(kAppendLiteralMax, literal, str);
  rtbase::StrAppend(high, buf, kAppendLiteralMax, literal);
}

void DoDERuntimeError(CDataElement* elem, DWORD prefixHigh, const char* prefix, DWORD high, char* msg,
                      void* caller) {
  // The prefix goes into the caller's own buffer even when nothing is reported afterwards, so the
  // caller can still use the complete text.
  rtbase::StrPrepend(high, msg, prefixHigh, prefix);
  if (elem == nullptr || !(elem->RTFlags & rtfRun)) return;
  if (caller) {
    // A caller must be an instrument, as the cast is not checked. Its compiler and name then
    // identify the error; without a caller the element's engine stands in with no name.
    auto* instrument = static_cast<qk_vinst::CInstrument*>(caller);
    qk_main::RuntimeError(instrument->PCompiler, sizeof instrument->Name.Text - 1, instrument->Name.Text, high,
                          msg);
  } else {
    qk_main::RuntimeError(elem->PExpressionEngine, 0, "", high, msg);
  }
}

}  // namespace qk_expr
