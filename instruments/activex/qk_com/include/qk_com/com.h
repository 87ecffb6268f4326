// Conversions between the system's tagged values and the values of OLE
// Automation (VARIANT, BSTR, VARTYPE), texts between code page 1250 and
// UTF-16, class identifiers in their registry form, by-reference VARIANTs
// and VARIANTs typed from a type description.
//
// Texts follow the system's convention: a text array crosses as its highest
// index `high` and a pointer; a source's length is the count of characters
// before its terminator, or high + 1 when the array is full.
//
// Ownership: VARIANTs, BSTRs and by-reference storage passed in and out
// belong to the caller, who frees what InitVariantBYREF, TypedescToVariant,
// Str2BStr and Value2BStr allocate (DoneVariantBYREF, VariantClear,
// SysFreeString).
//
// Threads: no shared state but Init_'s counter; any thread. Errors: no
// texts; the boolean functions answer false for what they refuse, and say
// what they left in their outputs by then.
#pragma once

#include "com/dispatch.h"
#include "com/variant.h"
#include "qk/types.h"
#include "qk_net/value.h"

namespace qk_com {

using qk::DWORD;
using qk_def::TValue;

// --- Class identifiers ------------------------------------------------------------
// Only the 38-character registry form with upper-case hexadecimal digits,
// "{HHHHHHHH-HHHH-HHHH-HHHH-HHHHHHHHHHHH}". The groups are stored in order
// as they are read, so a bad digit leaves the groups before it written.
bool ParseCLSID(DWORD high, const char* text, w32::GUID* out);
// The registry form with upper-case digits when high >= 37, the terminator
// only when high >= 38; an empty text for a smaller high.
void CLSIDtoString(const w32::GUID& id, DWORD high, char* text);

// --- Texts ---------------------------------------------------------------------------
// The text converted into at most dstHigh + 1 characters; the count
// written, with a terminator when it is at most dstHigh. A text that does
// not fit gives 0 and an empty dst.
unsigned U2A(DWORD srcHigh, const char16_t* src, DWORD dstHigh, char* dst);
unsigned A2U(DWORD srcHigh, const char* src, DWORD dstHigh, char16_t* dst);
// The text of a string value as A2U converts it; any other type gives an
// empty dst and 0.
unsigned Value2U(const TValue& v, DWORD dstHigh, char16_t* dst);
// The BSTR's characters (a null BSTR is empty) converted as U2A does.
void BStr2Str(w32::BSTR s, DWORD dstHigh, char* dst);
// *out becomes a string value (its previous value released) of the BSTR's
// characters, as many bytes as the BSTR has characters.
void BStr2Value(w32::BSTR s, TValue* out);
// Stores a new BSTR of the text in *out (an empty text gives an empty,
// non-null BSTR). A BSTR *out held before is not freed.
void Str2BStr(DWORD high, const char* text, w32::BSTR* out);
// Str2BStr of a string value's text; for any other type *out is untouched.
void Value2BStr(const TValue& v, w32::BSTR* out);

// --- Types and values ----------------------------------------------------------------
// VT_BYREF is removed (mask 0xBFFF) before a VARTYPE is looked up; what
// still carries VT_ARRAY or VT_VECTOR is refused.
inline constexpr w32::VARTYPE kByRefMask = 0xBFFF;

// The value type of a VARTYPE; *type is written only on success.
bool VartypeToValueType(w32::VARTYPE vt, unsigned* type);
// The VARTYPE a value type is passed as.
bool ValueTypeToVartype(unsigned type, w32::VARTYPE* vt);
// Releases *out and gives it the VARTYPE's value type with a zero value
// (an empty string for the text rows, type 13 for VT_VARIANT).
bool VartypeToValue(w32::VARTYPE vt, TValue* out);
// Releases *out (empty after a refusal) and stores the VARIANT's value; a
// by-reference VARIANT is read through its pointer.
bool VariantToValue(const w32::VARIANT& v, TValue* out);
// Clears *out and stores the value with the VARTYPE ValueTypeToVartype
// gives; a refused type leaves *out VT_EMPTY.
bool ValueToVariant(const TValue& v, w32::VARIANT* out);
// Converts the value into the type *inout already has (through its pointer
// when by reference; that storage must exist). A text for VT_CY, VT_DATE or
// VT_DECIMAL that does not parse, or is longer than 128 characters, is
// refused.
bool ValueToVariantType(const TValue& v, w32::VARIANT* inout);
// With VT_BYREF: storage for the base type from CoTaskMemAlloc, its address
// in the data word (a BSTR of length one for VT_BSTR, an initialised
// VARIANT for VT_VARIANT); nothing for other types or without VT_BYREF.
void InitVariantBYREF(w32::VARIANT* v);
// Frees what InitVariantBYREF allocated (the referenced BSTR or VARIANT
// first); the VARIANT keeps its type and the dangling pointer.
void DoneVariantBYREF(w32::VARIANT* v);
// A VARIANT of the described type: VT_PTR makes it by reference,
// enumerations are VT_I4, aliases are followed. *vtOut receives the type;
// out is VT_EMPTY when the type has no value type.
void TypedescToVariant(w32::ITypeInfo* info, const w32::TYPEDESC& td, w32::VARIANT* out, w32::VARTYPE* vtOut);

// --- Module ------------------------------------------------------------------------------
// Counts its calls; the module builds on nothing and sets nothing up.
void Init_();
int InitCalls();

}  // namespace qk_com
