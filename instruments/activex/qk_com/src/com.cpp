// Conversions between tagged values and OLE Automation values
// (qk_com/com.h).
#include "qk_com/com.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtbase/str.h"
#include "w32/codepage.h"

namespace qk_com {

using namespace w32;

namespace {

std::atomic<int> gInitCalls{0};

// 38 is two braces, four hyphens and 32 digits. The last character sits at index 37, so an array
// whose highest index is 37 holds the whole form without a terminator.
constexpr std::size_t kClsidLength = 38;
// Characters of a text parsed as currency, date or decimal.
constexpr DWORD kParseHigh = 127;
// How deep aliases of aliases are followed in a type description.
constexpr int kMaxAliasDepth = 16;
// WC_DEFAULTCHAR asks for the code page's default character in place of one it lacks, so such a
// character does not make the text fail. WideToAnsi passes no pointer to learn of it, so callers
// cannot tell that a replacement took place.
constexpr DWORD kWideToAnsiFlags = WC_COMPOSITECHECK | WC_DEFAULTCHAR;

// The digit's value from 0 to 15, or -1 for any other character. Lower-case a to f count as bad
// digits, which is what limits ParseCLSID to the upper-case form.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads count digits from text[pos] most significant first.
bool ReadHex(const char* text, std::size_t pos, std::size_t count, std::uint32_t& out) {
  // Each digit shifts the earlier ones up by four bits: "1A" gives 1, then 1 * 16 + 10 = 26. Eight
  // digits fill the 32 bits, so count must not exceed 8.
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < count; ++i) {
    int d = HexDigit(text[pos + i]);
    if (d < 0) return false;
    v = (v << 4) | std::uint32_t(d);
  }
  // Written after the last digit has passed, so a bad digit leaves out as it was.
  out = v;
  return true;
}

// len characters converted into at most dstHigh + 1 (one for one in the
// single-byte code page) with the whole-or-nothing rule: the count, and a
// terminator where there is room; 0 and an empty dst when it does not fit.
template <class S, class D, class F>
unsigned WholeOrNothing(const S* src, std::size_t len, DWORD dstHigh, D* dst, F convert) {
  dst[0] = 0;
  // The length is tested before converting, so a long text is refused rather than cut. With
  // dstHigh 4 the array has 5 elements: 5 characters fit and fill it without a terminator, while 6
  // give 0 and an empty dst.
  if (len == 0 || len > std::size_t(dstHigh) + 1) return 0;
  const int n = convert(src, int(len), dst, int(dstHigh) + 1);
  // A failed conversion may already have written to dst, so the empty text is set again.
  if (n <= 0) {
    dst[0] = 0;
    return 0;
  }
  // When n is dstHigh + 1 the array is full and index n lies outside it. The caller must then rely
  // on the returned count.
  if (DWORD(n) <= dstHigh) dst[n] = 0;
  return unsigned(n);
}

unsigned WideToAnsi(const char16_t* src, std::size_t len, DWORD dstHigh, char* dst) {
  return WholeOrNothing(src, len, dstHigh, dst, [](const char16_t* s, int n, char* d, int room) {
    return WideCharToMultiByte(CP_ACP, kWideToAnsiFlags, s, n, d, room, nullptr, nullptr);
  });
}

unsigned AnsiToWide(const char* src, std::size_t len, DWORD dstHigh, char16_t* dst) {
  return WholeOrNothing(src, len, dstHigh, dst, [](const char* s, int n, char16_t* d, int room) {
    return MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, s, n, d, room);
  });
}

// Makes a BSTR of n bytes of text, which the caller frees. text may be null when n is 0, as it is
// not read then. A text that fails to convert gives an empty BSTR, since got is 0.
BSTR NewBStr(const char* text, std::size_t n) {
  // The temporary wide buffer of 2n + 2 bytes.
  std::vector<char16_t> wide(n + 1, 0);
  unsigned got = n ? AnsiToWide(text, n, DWORD(n), wide.data()) : 0;
  return SysAllocStringLen(wide.data(), got);
}

// Releases the old content first, then makes the value a string. BStr2Value starts with this, so
// an empty or failed text still leaves a string value rather than an empty one.
void SetEmptyString(TValue* out) {
  qk_def::DoneValue(out);
  qk_def::SetValueString(out, 0, nullptr);
}

// Real to integer as the processor truncates: toward zero, the integer
// indefinite value for NaN and what lies outside 64 bits.
std::int64_t TruncateToInt64(double d) {
  // The test is written as a negated range because comparisons with NaN are false, so NaN is
  // caught here too. Casting such a double to an integer would be undefined. -2^63 itself also
  // takes this branch and gets the same result as a cast.
  if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return std::int64_t(d);
}

// Width in bytes of the numeric targets; 0 for others.
int NumericWidth(VARTYPE v) {
  // VT_R4 and VT_R8 are absent because NumberToVariant stores them before asking for a width.
  // VT_BOOL is absent too, so a number is refused for a boolean target.
  switch (v) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2: return 2;
    case VT_I4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_HRESULT: return 4;
    default: return 0;
  }
}

// Keeps the low bytes without a range check: 70000 stored in two bytes becomes 70000 - 65536 =
// 4464, and -1 becomes 0xFFFF. The conversion to unsigned makes this wrapping well defined. Any
// width other than 1 or 2 writes four bytes.
void StoreInteger(void* at, int width, std::int64_t x) {
  auto u = std::uint64_t(x);
  switch (width) {
    case 1: *static_cast<std::uint8_t*>(at) = std::uint8_t(u); break;
    case 2: *static_cast<std::uint16_t*>(at) = std::uint16_t(u); break;
    default: *static_cast<std::uint32_t*>(at) = std::uint32_t(u); break;
  }
}

// Where a VARIANT's value lives: its data or, by reference, its pointer's
// storage; null for a by-reference VARIANT without storage.
void* Slot(VARIANT* v) {
  // Callers must test for null before use. The direct case returns the address of llVal, which the
  // other data members of the union share, so the same address serves each of the types stored
  // there.
  if (v->vt & VT_BYREF) return v->byref;
  return &v->llVal;
}
const void* Slot(const VARIANT& v) {
  if (v.vt & VT_BYREF) return v.byref;
  return &v.llVal;
}

template <class T>
T Read(const void* at) {
  // Copying the bytes avoids reading through a pointer of the wrong type and needs no alignment of
  // the caller's storage.
  T x;
  std::memcpy(&x, at, sizeof x);
  return x;
}

// Stores a numeric value at the address Slot gave. v.Type must be from 3 to 10, which
// ValueToVariantType checks; the default branches below take whatever is left as LongReal.
bool NumberToVariant(const TValue& v, VARTYPE target, void* at) {
  const DWORD t = v.Type;
  // For VT_HRESULT the 8-bit and 16-bit integers (types 3, 4, 6 and 7) are refused, although they
  // would fit the four bytes.
  const bool hresultOk = t == 5 || t == 8 || t == 9 || t == 10;
  if (target == VT_HRESULT && !hresultOk) return false;
  const bool real = t == 9 || t == 10;
  if (target == VT_R4 || target == VT_R8) {
    double d;
    float f;
    switch (t) {
      case 3: d = v.Card8; break;
      case 4: d = v.Card16; break;
      case 5: d = double(v.Card32); break;
      case 6: d = v.Int8; break;
      case 7: d = v.Int16; break;
      case 8: d = v.Int32; break;
      case 9: d = v.Real; break;
      default: d = v.LongReal; break;
    }
    // A float has fewer digits than a 32-bit integer, so large integers are rounded here: 16777217
    // becomes 16777216. For VT_R8 every 32-bit integer is exact.
    if (target == VT_R4) {
      if (t == 9) f = v.Real;  // the bits as they are
      else if (t == 5) f = float(v.Card32);
      else if (!real) f = float(std::int64_t(d));
      else f = float(v.LongReal);  // rounds to the nearest float
      std::memcpy(at, &f, sizeof f);
    } else {
      if (t == 10) d = v.LongReal;
      std::memcpy(at, &d, sizeof d);
    }
    return true;
  }
  int width = NumericWidth(target);
  if (width == 0) return false;
  // Widening to 64 bits first holds both the signed and the unsigned 32-bit sources, so the
  // narrowing is left to StoreInteger. A real is truncated on the way: -2.9 becomes -2. One
  // outside 64 bits becomes INT64_MIN, whose low 32 bits are 0, so 0 is stored.
  std::int64_t x;
  switch (t) {
    case 3: x = v.Card8; break;
    case 4: x = v.Card16; break;
    case 5: x = v.Card32; break;
    case 6: x = v.Int8; break;
    case 7: x = v.Int16; break;
    case 8: x = v.Int32; break;
    case 9: x = TruncateToInt64(v.Real); break;
    default: x = TruncateToInt64(v.LongReal); break;
  }
  StoreInteger(at, width, x);
  return true;
}

// The text of a string value as at most 128 wide characters, terminated;
// false when it is empty or longer.
bool ParseText(const TValue& v, char16_t (&wide)[kParseHigh + 2]) {
  // A text of 128 characters fills indices 0 to 127, and Value2U then adds no terminator. This
  // zero at index 128 ends it for the parsing functions, which take no length.
  wide[kParseHigh + 1] = 0;
  const char* chars;
  DWORD len;
  if (!qk_def::GetValueStringAdrLen(v, chars, len) || len == 0) {
    wide[0] = 0;
    return false;
  }
  // Value2U gives 0 for a text that does not fit, so 129 characters are refused rather than parsed
  // in part.
  return Value2U(v, kParseHigh, wide) != 0;
}

// Converts a string value into the type the VARIANT already has and leaves vt alone. The parsed
// types go through a local variable first, so a text that is refused leaves the target's old value
// in place.
bool StringToVariant(const TValue& v, VARIANT* inout, VARTYPE target) {
  const bool byRef = inout->vt & VT_BYREF;
  void* at = Slot(inout);
  if (!at) return false;
  char16_t wide[kParseHigh + 2];
  switch (target) {
    case VT_BSTR: {
      auto* slot = static_cast<BSTR*>(at);
      // Value2BStr overwrites the slot without freeing, so the old text is released here. The slot
      // must therefore hold a valid BSTR or null; uninitialised storage would be passed to
      // SysFreeString.
      SysFreeString(*slot);
      *slot = nullptr;
      Value2BStr(v, slot);
      return true;
    }
    case VT_CY: {
      CY cy{};
      // The user's locale decides which separators are accepted, so the same text can parse on one
      // machine and be refused on another. This holds for the date and the decimal as well.
      if (!ParseText(v, wide) || FAILED(VarCyFromStr(wide, LOCALE_USER_DEFAULT, 0, &cy))) return false;
      std::memcpy(at, &cy, sizeof cy);
      return true;
    }
    case VT_DATE: {
      DATE d = 0;
      if (!ParseText(v, wide) || FAILED(VarDateFromStr(wide, LOCALE_USER_DEFAULT, 0, &d))) return false;
      std::memcpy(at, &d, sizeof d);
      return true;
    }
    case VT_DECIMAL: {
      // A DECIMAL held directly in a VARIANT shares its first word with the type field and does
      // not start at the data address Slot returns. It is therefore taken by reference, where it
      // has storage of its own.
      if (!byRef) return false;
      DECIMAL dec{};
      if (!ParseText(v, wide) || FAILED(VarDecFromStr(wide, LOCALE_USER_DEFAULT, 0, &dec))) return false;
      std::memcpy(at, &dec, sizeof dec);
      return true;
    }
    default: return false;
  }
}

// Finds the VARTYPE behind a type description, then prepares out for it. out is initialised
// without being cleared, so it must own nothing on entry. depth counts the aliases followed so far
// and bounds the recursion.
void TypedescToVariantAt(ITypeInfo* info, const TYPEDESC& given, VARIANT* out, VARTYPE* vtOut, int depth) {
  const TYPEDESC* td = &given;
  bool byRef = false;
  if (td->vt == VT_PTR) {
    if (!td->lptdesc) {  // a pointer to nothing describes nothing
      *vtOut = VT_PTR;
      VariantInit(out);
      return;
    }
    // One pointer level is removed. For a pointer to a pointer the inner type is still VT_PTR,
    // which VartypeToValueType refuses, so out stays VT_EMPTY while *vtOut reports VT_PTR with
    // VT_BYREF.
    td = td->lptdesc;
    byRef = true;
  }
  *vtOut = td->vt;
  // Without a type info the reference cannot be looked up. The type then stays VT_USERDEFINED,
  // which has no value type, and the same happens when a lookup fails or finds something other
  // than an enumeration or an alias.
  if (td->vt == VT_USERDEFINED && info) {
    ITypeInfo* ref = nullptr;
    if (SUCCEEDED(info->GetRefTypeInfo(td->hreftype, &ref)) && ref) {
      TYPEATTR* attr = nullptr;
      if (SUCCEEDED(ref->GetTypeAttr(&attr)) && attr) {
        if (attr->typekind == TKIND_ENUM) {
          *vtOut = VT_I4;
        } else if (attr->typekind == TKIND_ALIAS && depth < kMaxAliasDepth) {
          TYPEDESC alias = attr->tdescAlias;
          TypedescToVariantAt(info, alias, out, vtOut, depth + 1);
          // Released after the recursion, because the copied alias description may hold pointers
          // into memory that belongs to attr.
          ref->ReleaseTypeAttr(attr);
          ref->Release();
          return;
        }
        ref->ReleaseTypeAttr(attr);
      }
      ref->Release();
    }
  }
  // Added after the type is resolved, so a pointer to an enumeration becomes VT_I4 with VT_BYREF,
  // 0x4003.
  if (byRef) *vtOut = VARTYPE(*vtOut | VT_BYREF);
  VariantInit(out);
  unsigned type;
  if (!VartypeToValueType(*vtOut, &type)) return;
  out->vt = *vtOut;
  if (*vtOut & VT_BYREF) {
    // The storage made here is freed with DoneVariantBYREF; VariantClear does not free what a
    // by-reference VARIANT points to.
    InitVariantBYREF(out);
  } else if (*vtOut == VT_BSTR) {
    const OLECHAR zero = 0;
    out->bstrVal = SysAllocStringLen(&zero, 1);
  }
}

}  // namespace

// --- Class identifiers ------------------------------------------------------------

bool ParseCLSID(DWORD high, const char* text, GUID* out) {
  // The length test comes first, so the fixed indices up to 37 used below lie inside the text. An
  // array with high 37 and no terminator counts as 38 characters and is accepted.
  if (!text || !out || rtbase::StrLength(high, text) != kClsidLength) return false;
  if (text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-')
    return false;
  std::uint32_t x;
  if (!ReadHex(text, 1, 8, x)) return false;
  out->Data1 = x;
  if (!ReadHex(text, 10, 4, x)) return false;
  out->Data2 = WORD(x);
  if (!ReadHex(text, 15, 4, x)) return false;
  out->Data3 = WORD(x);
  if (!ReadHex(text, 20, 2, x)) return false;
  out->Data4[0] = BYTE(x);
  if (!ReadHex(text, 22, 2, x)) return false;
  out->Data4[1] = BYTE(x);
  for (int i = 0; i < 6; ++i) {
    // The last six bytes follow the hyphen at 24, so their digit pairs start at 25, 27 and so on
    // up to 35.
    if (!ReadHex(text, std::size_t(25 + 2 * i), 2, x)) return false;
    out->Data4[2 + i] = BYTE(x);
  }
  return true;
}

void CLSIDtoString(const GUID& id, DWORD high, char* text) {
  if (!text) return;
  if (high < kClsidLength - 1) {
    text[0] = 0;
    return;
  }
  // The text position of each byte's first digit. Data1 to Data3 are little-endian in bytes but
  // written most significant digit first, so their positions run backwards: for Data1 0x12345678,
  // bytes[0] is 0x78 and goes to 7, and bytes[3] is 0x12 and goes to 1.
  static constexpr int kPositions[16] = {7, 5, 3, 1, 12, 10, 17, 15, 20, 22, 25, 27, 29, 31, 33, 35};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  BYTE bytes[16];
  // Data1 to Data3 little-endian, then Data4: the GUID's memory order.
  for (int i = 0; i < 4; ++i) bytes[i] = BYTE(id.Data1 >> (8 * i));
  bytes[4] = BYTE(id.Data2);
  bytes[5] = BYTE(id.Data2 >> 8);
  bytes[6] = BYTE(id.Data3);
  bytes[7] = BYTE(id.Data3 >> 8);
  std::memcpy(bytes + 8, id.Data4, 8);
  text[0] = '{';
  text[37] = '}';
  text[9] = text[14] = text[19] = text[24] = '-';
  for (int i = 0; i < 16; ++i) {
    text[kPositions[i]] = kDigits[bytes[i] >> 4];
    text[kPositions[i] + 1] = kDigits[bytes[i] & 0xF];
  }
  if (high >= kClsidLength) text[kClsidLength] = 0;
}

// --- Texts ---------------------------------------------------------------------------

unsigned U2A(DWORD srcHigh, const char16_t* src, DWORD dstHigh, char* dst) {
  if (!dst) return 0;
  // A null source counts as length 0, which gives an empty dst and 0.
  return WideToAnsi(src, src ? rtbase::StrLengthW(srcHigh, src) : 0, dstHigh, dst);
}

unsigned A2U(DWORD srcHigh, const char* src, DWORD dstHigh, char16_t* dst) {
  if (!dst) return 0;
  return AnsiToWide(src, src ? rtbase::StrLength(srcHigh, src) : 0, dstHigh, dst);
}

unsigned Value2U(const TValue& v, DWORD dstHigh, char16_t* dst) {
  if (!dst) return 0;
  const char* chars;
  DWORD len;
  // An empty text is answered here because len - 1 would wrap to the largest DWORD and let the
  // length search run past the text.
  if (!qk_def::GetValueStringAdrLen(v, chars, len) || len == 0) {
    dst[0] = 0;
    return 0;
  }
  // A2U measures the text again and stops at a zero character, so a string with an embedded zero
  // is cut there. Value2BStr passes the full length instead.
  return A2U(len - 1, chars, dstHigh, dst);
}

void BStr2Str(BSTR s, DWORD dstHigh, char* dst) {
  if (!dst) return;
  UINT len = SysStringLen(s);
  if (len == 0) {
    dst[0] = 0;
    return;
  }
  // U2A stops at the first zero character, whereas BStr2Value keeps embedded zeros.
  U2A(len - 1, s, dstHigh, dst);
}

void BStr2Value(BSTR s, TValue* out) {
  if (!out) return;
  SetEmptyString(out);
  UINT len = SysStringLen(s);
  if (len == 0) return;
  char* chars;
  DWORD have;
  // On failure out remains the empty string set above.
  if (!qk_def::EnsureValueStringLen(out, len, chars, have) || !chars) return;
  // Every character, embedded zeros included: one byte each (a text the
  // code page cannot take keeps only what was written).
  qk_def::SetValueStringLen(out, WideToAnsi(s, len, len - 1, chars));
}

void Str2BStr(DWORD high, const char* text, BSTR* out) {
  if (!out) return;
  *out = NewBStr(text, text ? rtbase::StrLength(high, text) : 0);
}

void Value2BStr(const TValue& v, BSTR* out) {
  if (!out) return;
  const char* chars;
  DWORD len;
  // Returning before the assignment is what keeps *out unchanged for values that are not strings.
  // ValueToVariant depends on this and sets its BSTR to null beforehand.
  if (!qk_def::GetValueStringAdrLen(v, chars, len)) return;
  *out = NewBStr(chars, len);
}

// --- Types and values ----------------------------------------------------------------

bool VartypeToValueType(VARTYPE vt, unsigned* type) {
  unsigned t;
  // 0x4003 (VT_I4 by reference) masks to 3 and gives type 8. Array and vector bits survive the
  // mask, so those types match no case and are refused.
  switch (VARTYPE(vt & kByRefMask)) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_VOID: t = 0; break;
    case VT_I2: t = 7; break;
    case VT_I4:
    case VT_INT: t = 8; break;
    case VT_R4: t = 9; break;
    case VT_R8: t = 10; break;
    // These cross as text: VariantToValue formats currency, date and decimal into a string, and
    // StringToVariant parses them back.
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DECIMAL: t = 14; break;
    case VT_ERROR:
    case VT_UI4:
    case VT_UINT:
    case VT_HRESULT: t = 5; break;
    case VT_BOOL: t = 2; break;
    case VT_VARIANT: t = 13; break;
    case VT_I1: t = 6; break;
    case VT_UI1: t = 3; break;
    case VT_UI2: t = 4; break;
    default: return false;
  }
  if (type) *type = t;
  return true;
}

// Not the inverse of VartypeToValueType. Types 3, 4 and 5 go out as VT_I4, which comes back as
// type 8, and type 6 goes out as VT_I2 and comes back as 7. Type 13 has no VARTYPE here and is
// refused.
bool ValueTypeToVartype(unsigned type, VARTYPE* vt) {
  VARTYPE r;
  switch (type) {
    case 0: r = VT_VOID; break;
    case 2: r = VT_BOOL; break;
    case 3:
    case 4:
    case 5:
    case 8: r = VT_I4; break;
    case 6:
    case 7: r = VT_I2; break;
    case 9: r = VT_R4; break;
    case 10: r = VT_R8; break;
    case 14: r = VT_BSTR; break;
    default: return false;
  }
  if (vt) *vt = r;
  return true;
}

bool VartypeToValue(VARTYPE vt, TValue* out) {
  if (!out) return false;
  // The release comes before the lookup, so a refused VARTYPE also costs out its old value.
  qk_def::DoneValue(out);
  unsigned t;
  if (!VartypeToValueType(vt, &t)) return false;
  switch (t) {
    case 0: break;
    case 2: qk_def::SetValueBoolean(out, 0); break;
    case 3: qk_def::SetValueCard8(out, 0); break;
    case 4: qk_def::SetValueCard16(out, 0); break;
    case 5: qk_def::SetValueCard32(out, 0); break;
    case 6: qk_def::SetValueInt8(out, 0); break;
    case 7: qk_def::SetValueInt16(out, 0); break;
    case 8: qk_def::SetValueInt32(out, 0); break;
    case 9: qk_def::SetValueReal(out, 0); break;
    case 10:
      qk_def::SetValueLongReal(out, 0);
      std::memset(out->Bytes, 0, sizeof out->Bytes);
      break;
    case 13: out->Type = 13; break;
    default: qk_def::SetValueString(out, 0, nullptr); break;
  }
  return true;
}

bool VariantToValue(const VARIANT& v, TValue* out) {
  if (!out) return false;
  qk_def::DoneValue(out);
  const bool byRef = v.vt & VT_BYREF;
  const VARTYPE base = VARTYPE(v.vt & kByRefMask);
  unsigned t;
  if (!VartypeToValueType(base, &t)) return false;
  // Types without a value succeed with an empty result before the storage is looked at, so a null
  // pointer does not matter for them.
  if (t == 0) return true;
  const void* at = Slot(v);
  if (!at) return false;  // by reference without storage
  BSTR text = nullptr;
  switch (base) {
    case VT_I2: qk_def::SetValueInt16(out, Read<std::int16_t>(at)); return true;
    case VT_I4:
    case VT_INT: qk_def::SetValueInt32(out, Read<std::int32_t>(at)); return true;
    case VT_R4: qk_def::SetValueReal(out, Read<float>(at)); return true;
    case VT_R8: qk_def::SetValueLongReal(out, Read<double>(at)); return true;
    case VT_ERROR:
    case VT_UI4:
    case VT_UINT:
    case VT_HRESULT: qk_def::SetValueCard32(out, Read<std::uint32_t>(at)); return true;
    // Any nonzero word counts as true, not just VARIANT_TRUE (-1).
    case VT_BOOL: qk_def::SetValueBoolean(out, Read<std::int16_t>(at) != 0); return true;
    case VT_I1: qk_def::SetValueInt8(out, Read<std::int8_t>(at)); return true;
    case VT_UI1: qk_def::SetValueCard8(out, Read<std::uint8_t>(at)); return true;
    case VT_UI2: qk_def::SetValueCard16(out, Read<std::uint16_t>(at)); return true;
    case VT_BSTR: BStr2Value(Read<BSTR>(at), out); return true;
    case VT_CY:
      // A failed formatting leaves text null, which BStr2Value turns into an empty string. The
      // function still answers true in that case.
      if (FAILED(VarBstrFromCy(Read<CY>(at), LOCALE_USER_DEFAULT, 0, &text))) text = nullptr;
      break;
    case VT_DATE:
      if (FAILED(VarBstrFromDate(Read<DATE>(at), LOCALE_USER_DEFAULT, 0, &text))) text = nullptr;
      break;
    case VT_DECIMAL: {
      if (!byRef) return false;
      DECIMAL d = Read<DECIMAL>(at);
      if (FAILED(VarBstrFromDec(&d, LOCALE_USER_DEFAULT, 0, &text))) text = nullptr;
      break;
    }
    case VT_VARIANT: {
      if (!byRef) return false;
      const auto* inner = static_cast<const VARIANT*>(at);
      // As on the platform, the VARIANT referred to is never itself a
      // reference to a VARIANT (which could refer back to itself).
      if (inner->vt == (VT_VARIANT | VT_BYREF)) return false;
      // The inner VARIANT may refer to a plain type, but not to another VARIANT, so this recursion
      // goes one level deep. out was released above and is filled by the inner call.
      return VariantToValue(*inner, out);
    }
    default: return false;
  }
  BStr2Value(text, out);
  SysFreeString(text);
  return true;
}

bool ValueToVariant(const TValue& v, VARIANT* out) {
  if (!out) return false;
  // VariantClear frees what out held, so out must be an initialised VARIANT and not raw memory.
  VariantClear(out);
  out->vt = VT_EMPTY;
  VARTYPE vt;
  if (!ValueTypeToVartype(v.Type, &vt)) return false;
  switch (v.Type) {
    case 0: break;
    case 2: out->boolVal = v.Boolean ? VARIANT_TRUE : VARIANT_FALSE; break;
    case 3: out->lVal = LONG(v.Card8); break;
    case 4: out->lVal = LONG(v.Card16); break;
    // Values above 2147483647 turn negative, as VT_I4 is signed: 4294967295 arrives as -1.
    case 5: out->lVal = LONG(v.Card32); break;
    case 6: out->iVal = v.Int8; break;
    case 7: out->iVal = v.Int16; break;
    case 8: out->lVal = v.Int32; break;
    case 9: out->fltVal = v.Real; break;
    case 10: out->dblVal = v.LongReal; break;
    default:
      out->bstrVal = nullptr;
      Value2BStr(v, &out->bstrVal);
      break;
  }
  // Set after the data is in place. An empty value ends up as VT_VOID, not VT_EMPTY, while a
  // refused one has returned earlier with VT_EMPTY.
  out->vt = vt;
  return true;
}

bool ValueToVariantType(const TValue& v, VARIANT* inout) {
  if (!inout) return false;
  const bool byRef = inout->vt & VT_BYREF;
  const VARTYPE target = VARTYPE(inout->vt & kByRefMask);
  // A VARIANT target has no fixed type to convert into, so ValueToVariant chooses the type from
  // the value. By reference, inout keeps its own type and the VARIANT it points to changes.
  if (target == VT_VARIANT) {
    if (!byRef) return ValueToVariant(v, inout);
    if (!inout->pvarVal) return false;
    return ValueToVariant(v, inout->pvarVal);
  }
  const DWORD t = v.Type;
  // A boolean goes only into VT_BOOL, and a number or text is not accepted there. True is stored
  // as the 16-bit value -1.
  if (t == 2) {
    if (target != VT_BOOL) return false;
    void* at = Slot(inout);
    if (!at) return false;
    VARIANT_BOOL b = v.Boolean ? VARIANT_TRUE : VARIANT_FALSE;
    std::memcpy(at, &b, sizeof b);
    return true;
  }
  if (t >= 3 && t <= 10) {
    if (target != VT_R4 && target != VT_R8 && NumericWidth(target) == 0) return false;
    void* at = Slot(inout);
    if (!at) return false;
    return NumberToVariant(v, target, at);
  }
  if (t == 14) return StringToVariant(v, inout, target);
  return false;
}

// Replaces the pointer without freeing an earlier one, so a second call needs DoneVariantBYREF in
// between. The storage for plain numbers is not zeroed and must be written before it is read. If
// the allocation fails the pointer is null, which the conversions refuse.
void InitVariantBYREF(VARIANT* v) {
  if (!v || !(v->vt & VT_BYREF)) return;
  switch (VARTYPE(v->vt & kByRefMask)) {
    case VT_I2:
    case VT_BOOL:
    case VT_UI2: v->byref = CoTaskMemAlloc(2); break;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_HRESULT: v->byref = CoTaskMemAlloc(4); break;
    case VT_R8:
    case VT_CY:
    case VT_DATE: v->byref = CoTaskMemAlloc(8); break;
    case VT_BSTR: {
      auto* slot = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
      if (slot) {
        const OLECHAR zero = 0;
        *slot = SysAllocStringLen(&zero, 1);
      }
      v->byref = slot;
      break;
    }
    case VT_VARIANT: {
      auto* inner = static_cast<VARIANT*>(CoTaskMemAlloc(sizeof(VARIANT)));
      // ValueToVariant clears this VARIANT before storing, which needs a valid type field in it.
      if (inner) VariantInit(inner);
      v->byref = inner;
      break;
    }
    case VT_DECIMAL: v->byref = CoTaskMemAlloc(sizeof(DECIMAL)); break;
    case VT_I1:
    case VT_UI1: v->byref = CoTaskMemAlloc(1); break;
    default: break;
  }
}

// The types listed must match those of InitVariantBYREF; others are left alone because nothing was
// allocated for them. The pointer must come from CoTaskMemAlloc, and a second call on the same
// VARIANT would free it twice.
void DoneVariantBYREF(VARIANT* v) {
  if (!v || !(v->vt & VT_BYREF)) return;
  switch (VARTYPE(v->vt & kByRefMask)) {
    case VT_BSTR:
      // The BSTR goes first, since its address is lost once the storage holding it is freed. The
      // VARIANT case below keeps the same order.
      if (v->pbstrVal) SysFreeString(*v->pbstrVal);
      CoTaskMemFree(v->byref);
      break;
    case VT_VARIANT:
      if (v->pvarVal) VariantClear(v->pvarVal);
      CoTaskMemFree(v->byref);
      break;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_HRESULT:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1: CoTaskMemFree(v->byref); break;
    default: break;
  }
}

void TypedescToVariant(ITypeInfo* info, const TYPEDESC& td, VARIANT* out, VARTYPE* vtOut) {
  if (!out || !vtOut) return;
  TypedescToVariantAt(info, td, out, vtOut, 0);
}

// --- Module ------------------------------------------------------------------------------

void Init_() { gInitCalls.fetch_add(1); }
int InitCalls() { return gInitCalls.load(); }

}  // namespace qk_com
