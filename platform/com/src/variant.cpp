// BSTRs and VARIANTs: allocation, clearing and copying (com/variant.h).
#include <cstdlib>
#include <cstring>

#include "com/dispatch.h"
#include "com/variant.h"

namespace w32 {

namespace {

// Strings live in malloc blocks whose pointer sits four bytes in, past the byte count, so
// allocation, length and freeing here must share one layout. VARIANTs are built on top: a by-value
// BSTR or interface pointer belongs to its VARIANT, while a VT_BYREF one only points at someone
// else's data. VariantClear gives up what is owned, VariantCopy clears the target and duplicates
// ownership, and VariantCopyInd follows a reference and then goes through VariantCopy.
constexpr UINT kMaxBStrChars = 0x3FFFFFFF;

// The length prefix: the text's size in bytes, in the four bytes before it.
std::uint32_t* Prefix(BSTR s) { return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(s) - 4); }

// The VARTYPEs a VARIANT may hold here: the plain types up to VT_HRESULT
// (VT_VOID and VT_HRESULT included, which typed working VARIANTs carry),
// by value or by reference; arrays and vectors are not built.
bool KnownType(VARTYPE vt) {
  // VT_BYREF | VT_BSTR passes, since its base is VT_BSTR; VT_ARRAY | VT_BSTR fails on the extra
  // flag.
  if (vt & ~(VT_BYREF | VT_TYPEMASK)) return false;
  VARTYPE base = vt & VT_TYPEMASK;
  return base <= VT_HRESULT && base != 15;
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT len) {
  // Keeps the byte count within the 32-bit prefix: 0x3FFFFFFF characters make 0x7FFFFFFE bytes.
  if (len > kMaxBStrChars) return nullptr;
  auto* block = static_cast<char*>(std::malloc(4 + std::size_t(len) * 2 + 2));
  if (!block) return nullptr;
  auto s = reinterpret_cast<BSTR>(block + 4);
  *Prefix(s) = std::uint32_t(len) * 2;
  if (text) std::memcpy(s, text, std::size_t(len) * 2);
  else std::memset(s, 0, std::size_t(len) * 2);
  // The terminator is not counted in the prefix: "abc" stores 6 and takes 4 + 6 + 2 = 12 bytes.
  s[len] = 0;
  return s;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT n = 0;
  while (text[n]) {
    if (++n > kMaxBStrChars) return nullptr;
  }
  return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - 4);
}

UINT SysStringLen(BSTR text) { return text ? *Prefix(text) / 2 : 0; }

UINT SysStringByteLen(BSTR text) { return text ? *Prefix(text) : 0; }

void VariantInit(VARIANTARG* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  if (!KnownType(v->vt)) return DISP_E_BADVARTYPE;
  // By-reference data belongs to the caller, so only the pointer is dropped.
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR: SysFreeString(v->bstrVal); break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
      default: break;
    }
  }
  v->vt = VT_EMPTY;
  v->llVal = 0;
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dst, const VARIANTARG* src) {
  if (!dst || !src) return E_INVALIDARG;
  if (!KnownType(src->vt)) return DISP_E_BADVARTYPE;
  // Clearing the target would destroy the source when both are the same VARIANT.
  if (dst == src) return S_OK;
  if (HRESULT hr = VariantClear(dst); FAILED(hr)) return hr;
  VARIANT copy = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt == VT_BSTR && src->bstrVal) {
      // Copies by stored length, so embedded nulls survive. On failure dst is already cleared and
      // stays VT_EMPTY.
      copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
      src->punkVal->AddRef();
    }
  }
  *dst = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dst, const VARIANTARG* src) {
  if (!dst || !src) return E_INVALIDARG;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dst, src);
  if (!KnownType(src->vt)) return DISP_E_BADVARTYPE;
  if (!src->byref) return E_INVALIDARG;
  VARTYPE base = src->vt & VT_TYPEMASK;
  if (base == VT_VARIANT) {
    const VARIANT* inner = src->pvarVal;
    // One level of VARIANT reference is followed. As inner cannot be another such reference, the
    // recursion below goes no deeper than one call.
    if (inner->vt == (VT_VARIANT | VT_BYREF)) return E_INVALIDARG;
    VARIANT tmp;
    VariantInit(&tmp);
    // Built in tmp first, so a failure leaves dst untouched and dst may even be the VARIANT
    // referred to. The assignment then moves ownership, which is why tmp is not cleared.
    if (HRESULT hr = VariantCopyInd(&tmp, inner); FAILED(hr)) return hr;
    VariantClear(dst);
    *dst = tmp;
    return S_OK;
  }
  VARIANT value;
  VariantInit(&value);
  value.vt = base;
  switch (base) {
    case VT_I1:
    case VT_UI1: std::memcpy(&value.llVal, src->byref, 1); break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: std::memcpy(&value.llVal, src->byref, 2); break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: std::memcpy(&value.llVal, src->byref, 4); break;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8: std::memcpy(&value.llVal, src->byref, 8); break;
    // Borrowed, not owned: VariantCopy makes the duplicate or takes the reference, so value must
    // not be cleared afterwards.
    case VT_BSTR: value.bstrVal = *src->pbstrVal; break;
    case VT_DISPATCH:
    case VT_UNKNOWN: value.punkVal = *src->ppunkVal; break;
    case VT_DECIMAL: return DISP_E_BADVARTYPE;  // a DECIMAL does not fit the data word here
    default: break;
  }
  return VariantCopy(dst, &value);
}

}  // namespace w32
