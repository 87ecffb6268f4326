// Fuzz target: the value conversions over whatever a component could hand
// back. The input picks one of four paths: a VARIANT of any type (by value
// or by reference, with real storage) read into a value; a value of any
// type written into a VARIANT of any type; a type description of nested
// pointers and references (to an enumeration, an alias, an alias of
// itself, a record, nothing) made into a typed VARIANT; texts through the
// class identifier and code page conversions. Nothing reads outside its
// storage, a refusal leaves the documented empty outputs, and every block
// comes back (the sanitizers check).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "com/typeinfo.h"
#include "qk_com/com.h"
#include "qk_fuzz.h"

namespace {

using namespace w32;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::uint16_t Word() { return std::uint16_t(Byte() | (Byte() << 8)); }
  void Bytes(void* out, std::size_t n) {
    auto* o = static_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < n; ++i) o[i] = Byte();
  }
  std::u16string Wide(std::size_t max) {
    std::size_t n = Byte() % (max + 1);
    std::u16string s;
    for (std::size_t i = 0; i < n; ++i) s += char16_t(Word());
    return s;
  }
};

bool IsInterface(VARTYPE base) { return base == VT_DISPATCH || base == VT_UNKNOWN; }

// A VARIANT read from the input whose pointers all point to real storage:
// BSTRs are made, interfaces are null, references point to `store`.
struct FuzzVariant {
  VARIANT v;
  std::uint8_t store[32] = {};
  BSTR text = nullptr;  // the BSTR the VARIANT (or its storage) holds
  VARIANT inner;        // what a VT_VARIANT reference points to
  BSTR innerText = nullptr;

  explicit FuzzVariant(Reader& r) {
    VariantInit(&v);
    VariantInit(&inner);
    v.vt = r.Word();
    r.Bytes(&v.llVal, 8);
    r.Bytes(store, sizeof store);
    const VARTYPE base = v.vt & VT_TYPEMASK;
    if (v.vt & VT_BYREF) {
      v.byref = store;
      if (base == VT_BSTR) {
        text = SysAllocString(r.Wide(40).c_str());
        std::memcpy(store, &text, sizeof text);
      } else if (IsInterface(base)) {
        std::memset(store, 0, sizeof store);
      } else if (base == VT_VARIANT) {
        inner.vt = r.Word() & ~VT_BYREF;
        r.Bytes(&inner.llVal, 8);
        const VARTYPE ib = inner.vt & VT_TYPEMASK;
        if (ib == VT_BSTR) inner.bstrVal = innerText = SysAllocString(r.Wide(40).c_str());
        else if (IsInterface(ib) || (inner.vt & (VT_ARRAY | VT_VECTOR))) inner.llVal = 0;
        v.pvarVal = &inner;
      }
    } else if (base == VT_BSTR) {
      v.bstrVal = text = SysAllocString(r.Wide(40).c_str());
    } else if (IsInterface(base) || (v.vt & (VT_ARRAY | VT_VECTOR))) {
      v.llVal = 0;
    }
  }
  ~FuzzVariant() {
    SysFreeString(text);
    SysFreeString(innerText);
  }
};

// A value of any type code (strings get a text from the input).
void FuzzValue(Reader& r, qk_def::TValue* v) {
  qk_def::InitValue(v);
  DWORD type = r.Byte() % 16;
  if (type == 14) {
    std::string s;
    std::size_t n = r.Byte() % 160;  // past the 128 characters of the parsers
    for (std::size_t i = 0; i < n; ++i) s += char(r.Byte());
    qk_def::SetValueString(v, DWORD(s.size()), s.c_str());  // high = size: the whole text
    return;
  }
  if (type == 11 || type == 12 || type == 15) type = 1;  // blocks would need storage: a refused type
  v->Type = type;
  r.Bytes(v->Bytes, 8);
}

void ReadVariant(Reader& r) {
  FuzzVariant f(r);
  qk_def::TValue out;
  qk_def::InitValue(&out);
  unsigned type = 99;
  const bool known = qk_com::VartypeToValueType(f.v.vt, &type);
  const bool ok = qk_com::VariantToValue(f.v, &out);
  if (!ok) QK_FUZZ_CHECK(out.Type == 0);
  if (ok && (f.v.vt & VT_TYPEMASK) != VT_VARIANT) QK_FUZZ_CHECK(known && out.Type == type);
  qk_def::DoneValue(&out);
}

void WriteVariant(Reader& r) {
  qk_def::TValue value;
  FuzzValue(r, &value);
  VARIANT v;
  VariantInit(&v);
  v.vt = r.Word() & (VT_BYREF | VT_TYPEMASK);
  const VARTYPE base = v.vt & VT_TYPEMASK;
  if (v.vt & VT_BYREF) qk_com::InitVariantBYREF(&v);
  else if (base == VT_BSTR) v.bstrVal = SysAllocString(u"previous");
  const VARTYPE before = v.vt;
  const bool ok = qk_com::ValueToVariantType(value, &v);
  if (base != VT_VARIANT || (before & VT_BYREF)) QK_FUZZ_CHECK(v.vt == before);
  if (ok && value.Type == 2) QK_FUZZ_CHECK(base == VT_BOOL || base == VT_VARIANT);
  qk_com::DoneVariantBYREF(&v);
  if (v.vt & VT_BYREF) v.vt = VT_EMPTY;
  VariantClear(&v);
  // The value as a VARIANT of its own type.
  VARIANT own;
  VariantInit(&own);
  if (!qk_com::ValueToVariant(value, &own)) QK_FUZZ_CHECK(own.vt == VT_EMPTY);
  VariantClear(&own);
  qk_def::DoneValue(&value);
}

ITypeInfo* FuzzTypes() {
  static ITypeInfo* info = [] {
    LibraryDescription d;
    TypeDescription e, a, loop, rec, self;
    e.kind = TKIND_ENUM;
    a.kind = TKIND_ALIAS;
    a.alias = {VT_USERDEFINED, 1, 0};
    loop.kind = TKIND_ALIAS;
    loop.alias = {VT_USERDEFINED, 0, 3};
    rec.kind = TKIND_RECORD;
    self.kind = TKIND_ALIAS;
    self.alias = {VT_USERDEFINED, 0, 2};
    d.types = {e, a, self, loop, rec};
    ITypeLib* lib = nullptr;
    ITypeInfo* t = nullptr;
    if (FAILED(CreateTypeLib(d, &lib)) || FAILED(lib->GetTypeInfo(0, &t))) qk_fuzz::Fail("types", __FILE__, __LINE__);
    lib->Release();
    return t;  // kept for the process
  }();
  return info;
}

void TypeVariant(Reader& r) {
  TYPEDESC chain[4];
  const int depth = r.Byte() % 4;
  for (int i = 0; i < 4; ++i) {
    chain[i].vt = r.Word() & 0x7FFF;
    chain[i].hreftype = r.Byte() % 8;
    if (i < depth) {
      chain[i].vt = VT_PTR;
      chain[i].lptdesc = &chain[i + 1];
    } else if (chain[i].vt == VT_PTR || chain[i].vt == VT_SAFEARRAY || chain[i].vt == VT_CARRAY) {
      chain[i].lptdesc = nullptr;  // a pointer to nothing
    }
  }
  VARIANT v;
  VARTYPE vt = 0;
  qk_com::TypedescToVariant(FuzzTypes(), chain[0], &v, &vt);
  QK_FUZZ_CHECK(v.vt == VT_EMPTY || v.vt == vt);
  qk_com::DoneVariantBYREF(&v);
  if (v.vt & VT_BYREF) v.vt = VT_EMPTY;
  VariantClear(&v);
}

void Texts(Reader& r) {
  char text[64];
  const DWORD high = r.Byte() % 64;
  r.Bytes(text, sizeof text);
  GUID g;
  if (qk_com::ParseCLSID(high, text, &g)) {
    char again[40];
    qk_com::CLSIDtoString(g, 39, again);
    QK_FUZZ_CHECK(std::memcmp(again, text, 38) == 0);
  }
  char16_t wide[64];
  const DWORD dstHigh = r.Byte() % 64;
  const unsigned n = qk_com::A2U(high, text, dstHigh, wide);
  QK_FUZZ_CHECK(n <= dstHigh + 1u);
  if (n == 0) QK_FUZZ_CHECK(wide[0] == 0);
  std::u16string w = r.Wide(63);
  char narrow[64];
  const unsigned m = qk_com::U2A(DWORD(w.size()), w.c_str(), dstHigh, narrow);
  QK_FUZZ_CHECK(m <= dstHigh + 1u);
  BSTR b = SysAllocStringLen(w.data(), UINT(w.size()));
  qk_def::TValue v;
  qk_def::InitValue(&v);
  qk_com::BStr2Value(b, &v);
  const char* chars;
  DWORD len;
  QK_FUZZ_CHECK(qk_def::GetValueStringAdrLen(v, chars, len) && len <= w.size());
  qk_def::DoneValue(&v);
  SysFreeString(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader r{data, size};
  switch (r.Byte() % 4) {
    case 0: ReadVariant(r); break;
    case 1: WriteVariant(r); break;
    case 2: TypeVariant(r); break;
    default: Texts(r); break;
  }
  return 0;
}
