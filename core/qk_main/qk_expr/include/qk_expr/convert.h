// Value conversions of the core and by-reference procedure arguments.
//
// Plain conversions turn any value into a plain value of a fixed type, or
// assign a plain value into a value keeping its type, always saturating
// into the target's range (the qk_def operations with clipping on).
//
// By-reference values: type 0x10000 + t (a data element) or 0x20000 + t (a
// data element array) whose data word points to a TParameter. Such a value
// holds no data of its own: the plain conversions read it as no value (0,
// false, "") and never assign into it, so it never reaches a qk_def
// operation, and releasing it never frees the parameter record, which
// belongs to the call that built it.
//
// Ownership: string results go into the caller's buffer or dynamic string.
// Threads: the thread of the engine and the instruments. Errors: the
// conversions never fail; a value that cannot be converted gives 0, false
// or "".
#pragma once

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"

namespace qk_expr {

using qk::BOOLEAN;
using qk::DWORD;
using qk::INT;

class CDataElement;
struct TExprTreeRecord;

// Argument kinds of a TParameter that this module makes or reads.
inline constexpr DWORD pfVarDataElement = 3;  // a data element by reference
inline constexpr DWORD pfArray = 5;           // a data element array by reference

// Marker bits of by-reference type codes.
inline constexpr DWORD kByRefElement = 0x10000;
inline constexpr DWORD kByRefArray = 0x20000;
inline constexpr DWORD kByRefTypeMask = 0xFF;

// One argument of a procedure call, in the order of the call. The argument
// owns its constant (kind 0) and its expression tree (kind 4); the data
// element words only name an element.
struct TParameter {
  DWORD Flag = 0;                              // argument kind
  CDataElement* DataElement = nullptr;
  TExprTreeRecord* IndexExpression = nullptr;  // pfArray: one element of it, null: all
  DWORD Attribute = 0;                         // 0: the element's value
  DWORD ValueType = 0;
  DWORD NameFlags = 0;
  INT Index = 0;
  DWORD ExpectedType = 0;                      // from the callee's declared signature
  INT SourceOffset = 0;                        // where the argument starts in the source
  qk_def::TValue Constant{};                   // kind 0
  TExprTreeRecord* Expression = nullptr;       // kind 4
};

inline bool IsByReference(DWORD type) {
  const DWORD marker = type & ~kByRefTypeMask;
  return marker == kByRefElement || marker == kByRefArray;
}

// --- Plain conversions ---------------------------------------------------------------
BOOLEAN ValueToBoolean(const qk_def::TValue& v);
std::uint8_t ValueToCard8(const qk_def::TValue& v);
std::uint16_t ValueToCard16(const qk_def::TValue& v);
std::uint32_t ValueToCard32(const qk_def::TValue& v);
std::int8_t ValueToInt8(const qk_def::TValue& v);
std::int16_t ValueToInt16(const qk_def::TValue& v);
std::int32_t ValueToInt32(const qk_def::TValue& v);
float ValueToReal(const qk_def::TValue& v);
double ValueToLongReal(const qk_def::TValue& v);

void AssignValueBoolean(qk_def::TValue* v, BOOLEAN x);
void AssignValueCard8(qk_def::TValue* v, std::uint8_t x);
void AssignValueCard16(qk_def::TValue* v, std::uint16_t x);
void AssignValueCard32(qk_def::TValue* v, std::uint32_t x);
void AssignValueInt8(qk_def::TValue* v, std::int8_t x);
void AssignValueInt16(qk_def::TValue* v, std::int16_t x);
void AssignValueInt32(qk_def::TValue* v, std::int32_t x);
void AssignValueReal(qk_def::TValue* v, float x);
void AssignValueLongReal(qk_def::TValue* v, double x);
void AssignValueString(qk_def::TValue* v, DWORD high, const char* text);
void AssignValueDString(qk_def::TValue* v, const vdstr::TDStringA* str);

// Plain values given as a type code and their raw data (1, 2, 4 or 8
// bytes; a TDStringA* for 14, which ValueToType fills with a new string
// that the caller frees).
void AssignValueType(qk_def::TValue* v, DWORD type, const void* data);
void ValueToType(const qk_def::TValue& v, DWORD type, void* data);
void AssignValue(qk_def::TValue* dest, const qk_def::TValue& src);

// Releases the value (a by-reference value only forgets its parameter),
// clears it, gives it newType and, when dataType is not 0, assigns the data.
void SetValueType(qk_def::TValue* v, DWORD newType, DWORD dataType, const void* data);
void ConvertValue(DWORD newType, qk_def::TValue* v);
// False (value unchanged) unless both the value and newType are numeric.
bool ConvertNumericValue(DWORD newType, qk_def::TValue* v);
void EncodeValue(qk_def::TValue* v);
DWORD EncodeValueType(DWORD type);

void ValueToString(const qk_def::TValue& v, DWORD high, char* buf);
void ValueToDString(const qk_def::TValue& v, vdstr::TDStringA*& str);
// Seconds to milliseconds; the time codes -1 and -2 (infinite, undefined)
// pass unchanged.
DWORD ValueToTimeMS(const qk_def::TValue& v);
// A colour of the 16-colour table by index; black outside 1 to 15.
DWORD ValueColorIndexToColor(const qk_def::TValue& v);
// Counter ticks since stamp (stamp := now); a negative difference gives 0
// and sets *negative when given.
qk::LONGLONG GetHiResDifference(qk::LONGLONG& stamp, BOOLEAN* negative);
// -1, 0, 1 for a string value; -1 for any other value.
INT CompareValueString(const qk_def::TValue& v, DWORD high, const char* text);

// --- By-reference arguments --------------------------------------------------------------
void PrepareVarParameter(CDataElement* elem, TParameter& parameter);
void SetValueVarDataElement(qk_def::TValue* v, CDataElement* elem, TParameter& parameter);
// Nothing but the parameter's preparation when the reference names no live
// element (the value then stays as it was).
void SetValueVarLongHandle(qk_def::TValue* v, const TDELongHandle& ref, TParameter& parameter);
void SetValueDataElement(qk_def::TValue* v, TParameter* parameter);
void SetValueArray(qk_def::TValue* v, TParameter* parameter);
// The element a by-reference value stands for: a bound link is followed
// to its target (the index becoming the link's), until a plain element or an
// unbound link; followLinks does the same for an array.
bool GetValueDataElement(const qk_def::TValue& v, CDataElement*& elem, INT& index);
bool GetValueArray(const qk_def::TValue& v, CDataElement*& elem, bool followLinks);
// The reference record of a by-reference value (null for any other value).
const TParameter* GetValueParameter(const qk_def::TValue& v);

// --- Read- and write-through -----------------------------------------------------------
// On a by-reference value the ...Ex forms read or write the element the
// value names (its attribute, its array item by the index expression),
// which reports its own failures; on a plain value they are the plain
// conversions. caller: the instrument for error reports, or null.
void AssignValueBooleanEx(qk_def::TValue* v, BOOLEAN x, void* caller);
void AssignValueCard8Ex(qk_def::TValue* v, std::uint8_t x, void* caller);
void AssignValueCard16Ex(qk_def::TValue* v, std::uint16_t x, void* caller);
void AssignValueCard32Ex(qk_def::TValue* v, std::uint32_t x, void* caller);
void AssignValueInt8Ex(qk_def::TValue* v, std::int8_t x, void* caller);
void AssignValueInt16Ex(qk_def::TValue* v, std::int16_t x, void* caller);
void AssignValueInt32Ex(qk_def::TValue* v, std::int32_t x, void* caller);
void AssignValueRealEx(qk_def::TValue* v, float x, void* caller);
void AssignValueLongRealEx(qk_def::TValue* v, double x, void* caller);
void AssignValueStringEx(qk_def::TValue* v, DWORD high, const char* text, void* caller);
void AssignValueDStringEx(qk_def::TValue* v, const vdstr::TDStringA* str, void* caller);
// On a plain value: a data value (type 23) holding a copy of str.
void AssignValueDataEx(qk_def::TValue* v, const vdstr::TDStringA* str, void* caller);
void AssignValueTypeEx(qk_def::TValue* v, DWORD type, const void* data, void* caller);
void AssignValueEx(qk_def::TValue* dest, const qk_def::TValue& src, void* caller);

BOOLEAN ValueToBooleanEx(const qk_def::TValue& v, void* caller);
std::uint8_t ValueToCard8Ex(const qk_def::TValue& v, void* caller);
std::uint16_t ValueToCard16Ex(const qk_def::TValue& v, void* caller);
std::uint32_t ValueToCard32Ex(const qk_def::TValue& v, void* caller);
std::int8_t ValueToInt8Ex(const qk_def::TValue& v, void* caller);
std::int16_t ValueToInt16Ex(const qk_def::TValue& v, void* caller);
std::int32_t ValueToInt32Ex(const qk_def::TValue& v, void* caller);
float ValueToRealEx(const qk_def::TValue& v, void* caller);
double ValueToLongRealEx(const qk_def::TValue& v, void* caller);
DWORD ValueToTimeMSEx(const qk_def::TValue& v, void* caller);
DWORD ValueColorIndexToColorEx(const qk_def::TValue& v, void* caller);
void ValueToStringEx(const qk_def::TValue& v, DWORD high, char* buf, void* caller);
void ValueToDStringEx(const qk_def::TValue& v, vdstr::TDStringA*& str, void* caller);
void ValueToDataEx(const qk_def::TValue& v, vdstr::TDStringA*& str, void* caller);
void ValueToTypeEx(const qk_def::TValue& v, DWORD type, void* data, void* caller);

// --- Texts --------------------------------------------------------------------------------
void CreateUnknownAttributeMessage(DWORD high, char* buf, DWORD attribute);
// Appends the string's text (at most 4096 characters).
void AppendDStrToStr(DWORD high, char* buf, const vdstr::TDStringA* str);
// Appends the string as a source literal (at most 1024 characters).
void AppendDStrLiteralToStr(DWORD high, char* buf, const vdstr::TDStringA* str);
// Prefixes msg; an element of a running application then raises a
// run-time error with the text (for the caller instrument when given).
void DoDERuntimeError(CDataElement* elem, DWORD prefixHigh, const char* prefix, DWORD high, char* msg,
                      void* caller);

}  // namespace qk_expr
