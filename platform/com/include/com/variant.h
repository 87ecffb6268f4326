// OLE Automation's values: BSTR, VARIANT, the VARTYPE codes, currency,
// dates and decimals, and their conversions to and from text.
//
// A BSTR is a UTF-16 text with its byte length in the four bytes before
// the first character and a terminator after the last; the BSTR points at
// the first character. A null BSTR is the empty text (SysStringLen 0).
//
// The VARIANT keeps the platform's fields; on this 64-bit platform its data
// word is pointer-sized, so the record is 24 bytes (16 on the 32-bit
// platform the system was designed for). Code that relies on the layout
// only goes through the named fields.
//
// Text conversions of currency, dates and decimals take LOCALE_USER_DEFAULT
// (or LOCALE_SYSTEM_DEFAULT, the same here) and flags 0: the decimal
// separator is w32's LOCALE_SDECIMAL, dates are written with the short date
// and time patterns (w32/locale.h) and read in the order of LOCALE_IDATE.
//
// Threads: every function may be called from any thread. Errors: HRESULTs
// (DISP_E_TYPEMISMATCH for a text that does not parse, DISP_E_OVERFLOW for
// a value out of the target's range, E_INVALIDARG for bad arguments).
#pragma once

#include <cstdint>

#include "com/base.h"
#include "qk/types.h"
#include "w32/codepage.h"

namespace w32 {

using qk::UINT;
using qk::WCHAR;

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using BSTR = WCHAR*;
using OLECHAR = WCHAR;
using DATE = double;  // days since 30 December 1899, the fraction the time of day
using DISPID = LONG;
using MEMBERID = DISPID;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: a 64-bit integer in units of 1/10000.
union CY {
  struct {
    ULONG Lo;
    LONG Hi;
  };
  std::int64_t int64;
};

// Decimal: a 96-bit magnitude, a power-of-ten scale (0 to 28) and a sign.
struct DECIMAL {
  WORD wReserved;
  BYTE scale;
  BYTE sign;  // DECIMAL_NEG or 0
  ULONG Hi32;
  std::uint64_t Lo64;
};
static_assert(sizeof(DECIMAL) == 16);
inline constexpr BYTE DECIMAL_NEG = 0x80;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  VT_SAFEARRAY = 27,
  VT_CARRAY = 28,
  VT_USERDEFINED = 29,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// Errors of the dispatch interfaces and the conversions.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HRESULT(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = HRESULT(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = HRESULT(0x8002000B);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HRESULT(0x8002000F);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000E);

class IDispatch;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    std::int64_t llVal;
    std::uint64_t ullVal;
    LONG lVal;
    BYTE bVal;
    std::int16_t iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    char cVal;
    WORD uiVal;
    ULONG ulVal;
    qk::INT intVal;
    UINT uintVal;
    BYTE* pbVal;
    std::int16_t* piVal;
    LONG* plVal;
    float* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    CY* pcyVal;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    VARIANT* pvarVal;
    DECIMAL* pdecVal;
    char* pcVal;
    WORD* puiVal;
    ULONG* pulVal;
    qk::INT* pintVal;
    UINT* puintVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;

// --- BSTR -------------------------------------------------------------------------
// SysAllocString copies a terminated text (null gives null);
// SysAllocStringLen copies len characters of text (a null text gives len
// zero characters) and terminates them. Null when memory runs out or len
// is above 0x3FFFFFFF.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// --- VARIANT ------------------------------------------------------------------------
void VariantInit(VARIANTARG* v);
// Frees what a by-value VARIANT owns (its BSTR, its interface) and leaves
// it VT_EMPTY; by-reference data belongs to someone else and is left alone.
// DISP_E_BADVARTYPE for a type this layer does not know (left unchanged).
HRESULT VariantClear(VARIANTARG* v);
// Clears dst, then copies src: a new BSTR, an AddRef on an interface;
// by-reference VARIANTs copy their pointer.
HRESULT VariantCopy(VARIANTARG* dst, const VARIANTARG* src);
// As VariantCopy, but a by-reference source is copied as the value it
// refers to.
HRESULT VariantCopyInd(VARIANT* dst, const VARIANTARG* src);

// --- Text conversions -----------------------------------------------------------------
HRESULT VarBstrFromCy(CY value, LCID locale, ULONG flags, BSTR* out);
HRESULT VarBstrFromDate(DATE value, LCID locale, ULONG flags, BSTR* out);
HRESULT VarBstrFromDec(const DECIMAL* value, LCID locale, ULONG flags, BSTR* out);
HRESULT VarCyFromStr(const OLECHAR* text, LCID locale, ULONG flags, CY* out);
HRESULT VarDateFromStr(const OLECHAR* text, LCID locale, ULONG flags, DATE* out);
HRESULT VarDecFromStr(const OLECHAR* text, LCID locale, ULONG flags, DECIMAL* out);

}  // namespace w32
