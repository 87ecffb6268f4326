// Read- and write-through of by-reference values: a value that names a data
// element (its attribute, its array item) is read from and written to the
// element; a plain value is converted in place.
#include <cstring>

#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

using qk_def::TValue;

// Lets callers read and write a value without asking whether it is plain or by-reference. Reads go
// through ReadThrough, which fetches the element's current value into a temporary; the plain
// converter then works on that, and the temporary is released. Writes pack the new content into a
// typed temporary for WriteThrough, which passes it to the element, or fall back to the plain
// assigner when the target is no reference. The caller pointer is only handed on to the element.
TParameter* ThroughParameter(const TValue& v) { return static_cast<TParameter*>(v.BufBlock); }

// Writes a temporary value into the element the by-reference value names.
// False for a plain value.
bool WriteThrough(TValue* v, const TValue& temp, void* caller) {
  // False asks the calling function to assign in place. A by-reference value that names no
  // writable element still answers true, so the write is dropped and the reference is not
  // overwritten.
  if (!IsByReference(v->Type)) return false;
  TParameter* p = ThroughParameter(*v);
  if (p == nullptr || p->DataElement == nullptr || (p->Flag != pfVarDataElement && p->Flag != pfArray)) return true;
  // Element and array references both write through IndexExpression; Index is used only for
  // reading.
  p->DataElement->SetValueIExpr(temp, p->IndexExpression, p->Attribute, caller, nullptr);
  return true;
}

// The type code must describe T exactly, because the bytes of x are copied unchanged into the
// temporary. The numeric contents share one address in the record, so Card32 serves as the start
// for a double as well.
template <class T>
void WriteOrAssign(TValue* v, DWORD type, T x, void* caller, void (*assign)(TValue*, T)) {
  TValue temp{};
  temp.Type = type;
  std::memcpy(&temp.Card32, &x, sizeof x);
  // The temporary holds no string or block here, so it needs no release.
  if (!WriteThrough(v, temp, caller)) assign(v, x);
}

// The value a by-reference value names, read from its element into temp;
// for a plain value temp is not used and the value itself is the source.
const TValue& ReadThrough(const TValue& v, TValue& temp, void* caller) {
  // Temp is overwritten without a release, so it must come in empty. The returned reference is
  // either temp or v, and the caller must finish with it before releasing temp.
  temp = TValue{};
  const DWORD marker = v.Type & ~kByRefTypeMask;
  TParameter* p = IsByReference(v.Type) ? ThroughParameter(v) : nullptr;
  // A plain value is returned itself, which avoids a copy. A reference without an element yields
  // the empty temporary, so the converter answers as for no value.
  if (p == nullptr || p->DataElement == nullptr) return IsByReference(v.Type) ? temp : v;
  // The marker in the type and the parameter's flag must agree; otherwise temp stays empty. An
  // element reference reads the fixed Index, an array reference evaluates its IndexExpression.
  if (marker == kByRefElement && p->Flag == pfVarDataElement)
    p->DataElement->GetValueIndex(temp, p->Index, p->Attribute, caller);
  else if (marker == kByRefArray && p->Flag == pfArray)
    p->DataElement->GetValueIExpr(temp, p->IndexExpression, p->Attribute, caller, nullptr);
  return temp;
}

template <class R>
R Read(const TValue& v, void* caller, R (*convert)(const TValue&)) {
  TValue temp{};
  // The conversion has to finish before temp is released, since the element may have delivered a
  // string. R is a plain number, so the result does not depend on temp.
  const R r = convert(ReadThrough(v, temp, caller));
  qk_def::DoneValue(&temp);
  return r;
}

}  // namespace

// The typed writers differ only in the type code and the plain assigner they pass on.
void AssignValueBooleanEx(TValue* v, BOOLEAN x, void* caller) {
  WriteOrAssign<BOOLEAN>(v, qk_def::vtBoolean, x, caller, AssignValueBoolean);
}
void AssignValueCard8Ex(TValue* v, std::uint8_t x, void* caller) {
  WriteOrAssign<std::uint8_t>(v, qk_def::vtCard8, x, caller, AssignValueCard8);
}
void AssignValueCard16Ex(TValue* v, std::uint16_t x, void* caller) {
  WriteOrAssign<std::uint16_t>(v, qk_def::vtCard16, x, caller, AssignValueCard16);
}
void AssignValueCard32Ex(TValue* v, std::uint32_t x, void* caller) {
  WriteOrAssign<std::uint32_t>(v, qk_def::vtCard32, x, caller, AssignValueCard32);
}
void AssignValueInt8Ex(TValue* v, std::int8_t x, void* caller) {
  WriteOrAssign<std::int8_t>(v, qk_def::vtInt8, x, caller, AssignValueInt8);
}
void AssignValueInt16Ex(TValue* v, std::int16_t x, void* caller) {
  WriteOrAssign<std::int16_t>(v, qk_def::vtInt16, x, caller, AssignValueInt16);
}
void AssignValueInt32Ex(TValue* v, std::int32_t x, void* caller) {
  WriteOrAssign<std::int32_t>(v, qk_def::vtInt32, x, caller, AssignValueInt32);
}
void AssignValueRealEx(TValue* v, float x, void* caller) {
  WriteOrAssign<float>(v, qk_def::vtReal, x, caller, AssignValueReal);
}
void AssignValueLongRealEx(TValue* v, double x, void* caller) {
  WriteOrAssign<double>(v, qk_def::vtLongReal, x, caller, AssignValueLongReal);
}

void AssignValueStringEx(TValue* v, DWORD high, const char* text, void* caller) {
  if (!IsByReference(v->Type)) {
    AssignValueString(v, high, text);
    return;
  }
  TValue temp{};
  // Makes a string of the temporary's own from the character array, so unlike in
  // AssignValueDStringEx it must be released after the write.
  qk_def::SetValueString(&temp, rtbase::StrLength(high, text), text);
  WriteThrough(v, temp, caller);
  qk_def::DoneValue(&temp);
}

void AssignValueDStringEx(TValue* v, const vdstr::TDStringA* str, void* caller) {
  if (!IsByReference(v->Type)) {
    AssignValueDString(v, str);
    return;
  }
  // The temporary only points to the caller's string.
  TValue temp{};
  temp.Type = qk_def::vtString;
  // Because the string is borrowed, there is no DoneValue afterwards; it would free the caller's
  // string.
  temp.String = const_cast<vdstr::TDStringA*>(str);
  WriteThrough(v, temp, caller);
}

void AssignValueDataEx(TValue* v, const vdstr::TDStringA* str, void* caller) {
  if (!IsByReference(v->Type)) {
    // The old content is released and the record cleared before the data is stored, so str must
    // not be the string that v itself holds.
    qk_def::DoneValue(v);
    *v = TValue{};
    qk_def::SetValueData(v, str);
    return;
  }
  TValue temp{};
  temp.Type = qk_def::vtData;
  temp.String = const_cast<vdstr::TDStringA*>(str);
  WriteThrough(v, temp, caller);
}

// Data points to a variable of the given type; for a string that is the address of the string
// pointer, not the string.
void AssignValueTypeEx(TValue* v, DWORD type, const void* data, void* caller) {
  switch (type) {
    case qk_def::vtBoolean: AssignValueBooleanEx(v, *static_cast<const BOOLEAN*>(data), caller); break;
    case qk_def::vtCard8: AssignValueCard8Ex(v, *static_cast<const std::uint8_t*>(data), caller); break;
    case qk_def::vtCard16: AssignValueCard16Ex(v, *static_cast<const std::uint16_t*>(data), caller); break;
    case qk_def::vtCard32: AssignValueCard32Ex(v, *static_cast<const std::uint32_t*>(data), caller); break;
    case qk_def::vtInt8: AssignValueInt8Ex(v, *static_cast<const std::int8_t*>(data), caller); break;
    case qk_def::vtInt16: AssignValueInt16Ex(v, *static_cast<const std::int16_t*>(data), caller); break;
    case qk_def::vtInt32: AssignValueInt32Ex(v, *static_cast<const std::int32_t*>(data), caller); break;
    case qk_def::vtReal: AssignValueRealEx(v, *static_cast<const float*>(data), caller); break;
    case qk_def::vtLongReal: AssignValueLongRealEx(v, *static_cast<const double*>(data), caller); break;
    case qk_def::vtString:
      AssignValueDStringEx(v, *static_cast<vdstr::TDStringA* const*>(data), caller);
      break;
    default: break;  // no plain type: nothing is written
  }
}

// The address of Card32 serves as the address of whichever content the type selects, so for a
// string it is the address of the String pointer. A by-reference source is not read through: its
// type matches no case and dest stays as it is.
void AssignValueEx(TValue* dest, const TValue& src, void* caller) {
  AssignValueTypeEx(dest, src.Type, &src.Card32, caller);
}

// For a plain value these give the same answer as the functions without Ex.
BOOLEAN ValueToBooleanEx(const TValue& v, void* caller) { return Read<BOOLEAN>(v, caller, ValueToBoolean); }
std::uint8_t ValueToCard8Ex(const TValue& v, void* caller) { return Read<std::uint8_t>(v, caller, ValueToCard8); }
std::uint16_t ValueToCard16Ex(const TValue& v, void* caller) { return Read<std::uint16_t>(v, caller, ValueToCard16); }
std::uint32_t ValueToCard32Ex(const TValue& v, void* caller) { return Read<std::uint32_t>(v, caller, ValueToCard32); }
std::int8_t ValueToInt8Ex(const TValue& v, void* caller) { return Read<std::int8_t>(v, caller, ValueToInt8); }
std::int16_t ValueToInt16Ex(const TValue& v, void* caller) { return Read<std::int16_t>(v, caller, ValueToInt16); }
std::int32_t ValueToInt32Ex(const TValue& v, void* caller) { return Read<std::int32_t>(v, caller, ValueToInt32); }
float ValueToRealEx(const TValue& v, void* caller) { return Read<float>(v, caller, ValueToReal); }
double ValueToLongRealEx(const TValue& v, void* caller) { return Read<double>(v, caller, ValueToLongReal); }
// The element is read first and its seconds are converted afterwards, so the infinite and
// undefined codes work for references too.
DWORD ValueToTimeMSEx(const TValue& v, void* caller) { return Read<DWORD>(v, caller, ValueToTimeMS); }
DWORD ValueColorIndexToColorEx(const TValue& v, void* caller) {
  return Read<DWORD>(v, caller, ValueColorIndexToColor);
}

void ValueToStringEx(const TValue& v, DWORD high, char* buf, void* caller) {
  TValue temp{};
  // The text is copied into buf while temp still holds the string it may come from.
  ValueToString(ReadThrough(v, temp, caller), high, buf);
  qk_def::DoneValue(&temp);
}

void ValueToDStringEx(const TValue& v, vdstr::TDStringA*& str, void* caller) {
  TValue temp{};
  ValueToDString(ReadThrough(v, temp, caller), str);
  qk_def::DoneValue(&temp);
}

void ValueToDataEx(const TValue& v, vdstr::TDStringA*& str, void* caller) {
  TValue temp{};
  const TValue& src = ReadThrough(v, temp, caller);
  // Tested on the value that was read, not on v: if that is still a reference it has no data to
  // copy, and the caller's string is freed.
  if (IsByReference(src.Type))
    utilkit::DStrAssign(str, nullptr);
  else
    qk_def::ValueToData(src, str);
  qk_def::DoneValue(&temp);
}

// For a by-reference type data stays untouched, although the element is still read.
void ValueToTypeEx(const TValue& v, DWORD type, void* data, void* caller) {
  TValue temp{};
  ValueToType(ReadThrough(v, temp, caller), type, data);
  qk_def::DoneValue(&temp);
}

}  // namespace qk_expr
