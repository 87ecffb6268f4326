// BSTRs, VARIANTs, task memory, the initialisation counts and the text
// conversions of currency, dates and decimals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "com/base.h"
#include "com/dispatch.h"
#include "com/variant.h"
#include "w32/codepage.h"

namespace {

using namespace w32;

// The C locale: a comma for decimals, d.M.yyyy and H:mm:ss.
struct CzechLocale {
  CzechLocale() {
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
    unsetenv("LC_NUMERIC");
    setenv("LANG", "C", 1);
  }
};

std::u16string Text(BSTR s) { return std::u16string(s, SysStringLen(s)); }

TEST(BStr, LengthPrefixEmbeddedZerosAndNull) {
  BSTR s = SysAllocStringLen(u"a\0b", 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 6u);
  EXPECT_EQ(s[3], 0);
  EXPECT_EQ(Text(s), std::u16string(u"a\0b", 3));
  SysFreeString(s);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  BSTR zeros = SysAllocStringLen(nullptr, 2);
  EXPECT_EQ(Text(zeros), std::u16string(2, u'\0'));
  SysFreeString(zeros);
  EXPECT_EQ(SysAllocStringLen(u"x", 0x40000000), nullptr);
}

// A counted object for the interface cases of clear and copy.
class Counted : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(Variant, ClearFreesWhatAByValueVariantOwnsOnly) {
  Counted obj;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = &obj;
  obj.AddRef();
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(obj.refs, 1u);
  EXPECT_EQ(v.vt, VT_EMPTY);

  // By reference: the data belongs to someone else.
  BSTR held = SysAllocString(u"held");
  v.vt = VT_BSTR | VT_BYREF;
  v.pbstrVal = &held;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(Text(held), u"held");
  SysFreeString(held);

  // Arrays are not built here: refused and left as they are.
  v.vt = VT_ARRAY | VT_I4;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
  // The typed working VARIANTs of VT_VOID and VT_HRESULT clear.
  for (VARTYPE t : {VARTYPE(VT_VOID), VARTYPE(VT_HRESULT), VARTYPE(VT_HRESULT | VT_BYREF)}) {
    v.vt = t;
    EXPECT_EQ(VariantClear(&v), S_OK) << t;
  }
}

TEST(Variant, CopyDuplicatesTextsAndReferencesInterfaces) {
  Counted obj;
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"text");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_NE(b.bstrVal, a.bstrVal);
  EXPECT_EQ(Text(b.bstrVal), u"text");
  // Copying over a VARIANT that holds a text frees that text first (ASan
  // sees the leak otherwise).
  VARIANT c;
  VariantInit(&c);
  c.vt = VT_DISPATCH;
  c.punkVal = &obj;
  ASSERT_EQ(VariantCopy(&b, &c), S_OK);
  EXPECT_EQ(obj.refs, 2u);
  VariantClear(&b);
  EXPECT_EQ(obj.refs, 1u);
  VariantClear(&a);

  // VariantCopyInd reads through the reference.
  LONG x = 42;
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_I4 | VT_BYREF;
  r.plVal = &x;
  ASSERT_EQ(VariantCopyInd(&b, &r), S_OK);
  EXPECT_EQ(b.vt, VT_I4);
  EXPECT_EQ(b.lVal, 42);
  VARIANT self;
  self.vt = VT_VARIANT | VT_BYREF;
  self.pvarVal = &self;  // a reference to a reference is refused, not followed
  EXPECT_EQ(VariantCopyInd(&b, &self), E_INVALIDARG);
}

TEST(ComInit, CountsPerThread) {
  EXPECT_EQ(CoInitializeCount(), 0);
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);  // OLE initialised the library
  EXPECT_EQ(OleInitializeCount(), 2);
  EXPECT_EQ(CoInitializeCount(), 3);
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  OleUninitialize();
  OleUninitialize();
  EXPECT_EQ(OleInitializeCount(), 0);
  EXPECT_EQ(CoInitializeCount(), 0);
  OleUninitialize();  // one too many changes nothing
  EXPECT_EQ(CoInitializeCount(), 0);
  void* block = CoTaskMemAlloc(0);
  EXPECT_NE(block, nullptr);
  CoTaskMemFree(block);
  CoTaskMemFree(nullptr);
}

std::u16string CyText(std::int64_t units) {
  CY cy;
  cy.int64 = units;
  BSTR s = nullptr;
  EXPECT_EQ(VarBstrFromCy(cy, LOCALE_USER_DEFAULT, 0, &s), S_OK);
  std::u16string t = Text(s);
  SysFreeString(s);
  return t;
}

TEST(VarConv, CurrencyTextsInTheUsersLocale) {
  CzechLocale locale;
  EXPECT_EQ(CyText(15000), u"1,5");
  EXPECT_EQ(CyText(-12345), u"-1,2345");
  EXPECT_EQ(CyText(30000), u"3");
  EXPECT_EQ(CyText(INT64_MIN), u"-922337203685477,5808");
  struct Case {
    const char16_t* text;
    HRESULT hr;
    std::int64_t units;
  } cases[] = {
      {u"1,5", S_OK, 15000},        {u" -2.25 ", S_OK, -22500},    {u"0,00005", S_OK, 0},
      {u"0,00015", S_OK, 2},        {u"7", S_OK, 70000},           {u"abc", DISP_E_TYPEMISMATCH, 0},
      {u"", DISP_E_TYPEMISMATCH, 0}, {u"1,2,3", DISP_E_TYPEMISMATCH, 0}, {u"-", DISP_E_TYPEMISMATCH, 0},
      {u"922337203685477,5807", S_OK, INT64_MAX}, {u"922337203685477,5808", DISP_E_OVERFLOW, 0},
      {u"99999999999999999999999", DISP_E_OVERFLOW, 0},
  };
  for (const auto& c : cases) {
    CY cy{};
    EXPECT_EQ(VarCyFromStr(c.text, LOCALE_USER_DEFAULT, 0, &cy), c.hr) << Utf16ToUtf8(c.text);
    if (c.hr == S_OK) {
      EXPECT_EQ(cy.int64, c.units) << Utf16ToUtf8(c.text);
    }
  }
}

TEST(VarConv, DecimalsRoundTripThroughText) {
  CzechLocale locale;
  struct Case {
    const char16_t* text;
    const char16_t* back;
  } cases[] = {{u"12,750", u"12,75"}, {u"-0,5", u"-0,5"}, {u"79228162514264337593543950335", nullptr},
               {u"0,0000000000000000000000000001", nullptr}, {u"-0", u"0"}};
  for (const auto& c : cases) {
    DECIMAL d{};
    ASSERT_EQ(VarDecFromStr(c.text, LOCALE_USER_DEFAULT, 0, &d), S_OK) << Utf16ToUtf8(c.text);
    BSTR s = nullptr;
    ASSERT_EQ(VarBstrFromDec(&d, LOCALE_USER_DEFAULT, 0, &s), S_OK);
    EXPECT_EQ(Text(s), c.back ? c.back : c.text);
    SysFreeString(s);
  }
  DECIMAL d{};
  EXPECT_EQ(VarDecFromStr(u"79228162514264337593543950336", LOCALE_USER_DEFAULT, 0, &d), DISP_E_OVERFLOW);
  EXPECT_EQ(VarDecFromStr(u"x1", LOCALE_USER_DEFAULT, 0, &d), DISP_E_TYPEMISMATCH);
  d.scale = 29;
  BSTR s = nullptr;
  EXPECT_EQ(VarBstrFromDec(&d, LOCALE_USER_DEFAULT, 0, &s), E_INVALIDARG);
}

TEST(VarConv, DatesWithTheShortDateAndTimePatterns) {
  CzechLocale locale;
  struct Case {
    DATE date;
    const char16_t* text;
  } cases[] = {{46386.5, u"30.12.2026 12:00:00"}, {46386.0, u"30.12.2026"}, {0.25, u"6:00:00"},
               {-1.25, u"29.12.1899 6:00:00"},   {2.0, u"1.1.1900"}};
  for (const auto& c : cases) {
    BSTR s = nullptr;
    ASSERT_EQ(VarBstrFromDate(c.date, LOCALE_USER_DEFAULT, 0, &s), S_OK) << c.date;
    EXPECT_EQ(Text(s), c.text) << c.date;
    SysFreeString(s);
    DATE back = 0;
    ASSERT_EQ(VarDateFromStr(c.text, LOCALE_USER_DEFAULT, 0, &back), S_OK) << Utf16ToUtf8(c.text);
    EXPECT_DOUBLE_EQ(back, c.date) << Utf16ToUtf8(c.text);
  }
  DATE d = 0;
  EXPECT_EQ(VarDateFromStr(u"3. 1. 27 1:30 odp.", LOCALE_USER_DEFAULT, 0, &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 46390.0 + 13.5 / 24);
  for (const char16_t* bad : {u"abc", u"31.2.2026", u"1.13.2026", u"25:00", u"1.2", u"12:00 xx", u""}) {
    EXPECT_EQ(VarDateFromStr(bad, LOCALE_USER_DEFAULT, 0, &d), DISP_E_TYPEMISMATCH) << Utf16ToUtf8(bad);
  }
  BSTR s = nullptr;
  EXPECT_EQ(VarBstrFromDate(1e9, LOCALE_USER_DEFAULT, 0, &s), E_INVALIDARG);
  EXPECT_EQ(VarBstrFromDate(std::nan(""), LOCALE_USER_DEFAULT, 0, &s), E_INVALIDARG);
}

}  // namespace
