// Conversions between tagged values and OLE Automation values: both
// mapping tables row by row, class identifiers, texts through code page
// 1250, typed and by-reference VARIANTs.
#include "qk_com/com.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "com/typeinfo.h"
#include "qk/cp1250.h"

namespace {

using namespace w32;
using qk_def::TValue;

// Runs the qk_com conversions against literal expected results. Value and Variant initialise and
// release one tagged value or one VARIANT per scope, so a failed ASSERT that leaves a test early
// still frees what they hold. The table tests walk rows through the type mapping first and the
// data conversion second, so both must agree on the type. Into and Convert write one value into a
// VARIANT of a chosen type and hand back its raw data word, while Library builds the small type
// library that the type description cases refer to by index. By-reference storage lies outside the
// two wrappers: InitVariantBYREF makes it after the type is set, and DoneVariantBYREF must free
// it.
struct Value {
  TValue v{};
  Value() { qk_def::InitValue(&v); }
  ~Value() { qk_def::DoneValue(&v); }
};

// VariantClear frees a BSTR held by value but not what a VT_BYREF pointer refers to, so
// by-reference tests can point at locals or at storage they free themselves.
struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  ~Variant() { VariantClear(&v); }
};

// The result is a copy, so it outlives the value. A value that is no string gives a marker text,
// which makes the comparison fail visibly instead of passing as an empty string.
std::string Str(const TValue& v) {
  const char* chars;
  DWORD len;
  if (!qk_def::GetValueStringAdrLen(v, chars, len)) return "<not a string>";
  return std::string(chars ? chars : "", len);
}

// The length comes from the BSTR's own prefix, so embedded zero characters would be kept.
std::u16string Text(BSTR s) { return std::u16string(s, SysStringLen(s)); }

const char kClsid[] = "{E2A499DD-2DA0-48CB-87D1-2FDD0BBF9095}";
// The same identifier as kClsid in binary: three groups as numbers, then eight single bytes in the
// order of the text.
const GUID kGuid = {0xE2A499DD, 0x2DA0, 0x48CB, {0x87, 0xD1, 0x2F, 0xDD, 0x0B, 0xBF, 0x90, 0x95}};

TEST(Clsid, ParseAndPrintTheRegistryForm) {
  GUID g{};
  // The first argument is the highest index of the source array, not its length; the text ends
  // earlier, at its terminator.
  ASSERT_TRUE(qk_com::ParseCLSID(63, kClsid, &g));
  EXPECT_EQ(g, kGuid);
  char text[64];
  qk_com::CLSIDtoString(g, 63, text);
  EXPECT_STREQ(text, kClsid);

  // A full array of 38 without terminator: length high + 1.
  char full[38];
  std::memcpy(full, kClsid, 38);
  EXPECT_TRUE(qk_com::ParseCLSID(37, full, &g));
  char exact[39];
  // The fill character shows afterwards whether anything was written behind the 38 characters.
  std::memset(exact, 'x', sizeof exact);
  qk_com::CLSIDtoString(kGuid, 37, exact);
  EXPECT_EQ(std::string(exact, 38), kClsid);
  EXPECT_EQ(exact[38], 'x');  // no terminator with high 37
  // High 36 means 37 places, one too few for 38 characters, so the output becomes an empty string
  // instead of a cut identifier.
  qk_com::CLSIDtoString(kGuid, 36, exact);
  EXPECT_EQ(exact[0], 0);

  struct Bad {
    const char* text;
    const char* why;
  } bad[] = {{"{e2a499dd-2da0-48cb-87d1-2fdd0bbf9095}", "lower case"},
             {"E2A499DD-2DA0-48CB-87D1-2FDD0BBF9095", "no braces"},
             {"{E2A499DD-2DA0-48CB-87D1-2FDD0BBF90951}", "39 characters"},
             {"{E2A499DD+2DA0-48CB-87D1-2FDD0BBF9095}", "no dash"},
             {"", "empty"}};
  // Each text breaks one rule of the form: upper case digits, braces, exactly 38 characters,
  // dashes in their places. The third text has one digit too many.
  for (const auto& b : bad) EXPECT_FALSE(qk_com::ParseCLSID(63, b.text, &g)) << b.why;
}

TEST(Clsid, ABadDigitLeavesTheGroupsBeforeItWritten) {
  GUID g;
  // 0xEE marks bytes that were not written, since no byte of this identifier has that value.
  std::memset(&g, 0xEE, sizeof g);
  // The G stands in the first digit of the fourth group, so three groups are already stored and
  // Data4 is not yet touched.
  EXPECT_FALSE(qk_com::ParseCLSID(63, "{E2A499DD-2DA0-48CB-G7D1-2FDD0BBF9095}", &g));
  EXPECT_EQ(g.Data1, 0xE2A499DDu);
  EXPECT_EQ(g.Data2, 0x2DA0);
  EXPECT_EQ(g.Data3, 0x48CB);
  EXPECT_EQ(g.Data4[0], 0xEE);
  // Here only the very last digit is bad. The pair "9G" stores nothing, not even its good half, so
  // Data4[7] still holds the fill from above.
  EXPECT_FALSE(qk_com::ParseCLSID(63, "{E2A499DD-2DA0-48CB-87D1-2FDD0BBF909G}", &g));
  EXPECT_EQ(g.Data4[6], 0x90);
  EXPECT_EQ(g.Data4[7], 0xEE);
}

TEST(Texts, WholeOrNothingWithTheTerminatorWhereItFits) {
  char16_t wide[16];
  // High 9 gives ten places for ten characters: all are copied and no room is left for a
  // terminator, so the result must be read by the returned count.
  EXPECT_EQ(qk_com::A2U(63, "0123456789", 9, wide), 10u);
  EXPECT_EQ(std::u16string(wide, 10), u"0123456789");
  wide[10] = u'x';
  // One more place is enough for the terminator, which replaces the x at index 10; the count still
  // leaves it out.
  EXPECT_EQ(qk_com::A2U(63, "0123456789", 10, wide), 10u);
  EXPECT_EQ(wide[10], 0);
  // Nine places cannot take ten characters. Nothing is cut: the count is 0 and the output is an
  // empty string.
  EXPECT_EQ(qk_com::A2U(63, "0123456789", 8, wide), 0u);
  EXPECT_EQ(wide[0], 0);
  char narrow[16];
  // Nine UTF-16 characters become nine bytes, because the code page uses one byte for each.
  EXPECT_EQ(qk_com::U2A(15, u"žluťoučký", 15, narrow), 9u);
  EXPECT_EQ(std::string(narrow), "žluťoučký"_cz);
  // High 7 is eight places for nine characters, so the narrow direction refuses in the same way.
  EXPECT_EQ(qk_com::U2A(15, u"žluťoučký", 7, narrow), 0u);
  EXPECT_EQ(narrow[0], 0);
  // A character CP1250 lacks becomes the default character.
  EXPECT_EQ(qk_com::U2A(15, u"a\u4E2Db", 15, narrow), 3u);
  EXPECT_EQ(std::string(narrow), "a?b");
}

TEST(Texts, EveryByteOfTheCodePageRoundTripsThroughUtf16) {
  std::string all;
  // Byte 0 is left out because it would end the text. Byte c therefore sits at index c - 1, which
  // the two spot checks below rely on.
  for (int c = 1; c < 256; ++c) all += char(c);
  Value v;
  // The high index of 255 characters is 254; no terminator is needed within that range.
  qk_def::SetValueString(&v.v, DWORD(all.size() - 1), all.data());
  BSTR b = reinterpret_cast<BSTR>(std::uintptr_t(1));  // a previous BSTR is not freed (nor read)
  qk_com::Value2BStr(v.v, &b);
  ASSERT_EQ(SysStringLen(b), 255u);
  EXPECT_EQ(b[0x9A - 1], u'š');
  EXPECT_EQ(b[0x8E - 1], u'Ž');
  Value back;
  qk_com::BStr2Value(b, &back.v);
  // The code page assigns no character to 0x81, 0x83, 0x88, 0x90 and 0x98, yet these bytes must
  // come back unchanged too.
  EXPECT_EQ(Str(back.v), all);
  char narrow[256];
  qk_com::BStr2Str(b, 255, narrow);
  EXPECT_EQ(std::string(narrow, 255), all);
  SysFreeString(b);

  BSTR empty = nullptr;
  // An empty text still yields an allocated BSTR of length 0, not a null pointer, so it has to be
  // freed.
  qk_com::Str2BStr(63, "", &empty);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  // Value2U of anything but a string is empty; Value2BStr leaves *out.
  Value n;
  qk_def::SetValueInt32(&n.v, 5);
  char16_t wide[4] = {u'x'};
  EXPECT_EQ(qk_com::Value2U(n.v, 3, wide), 0u);
  EXPECT_EQ(wide[0], 0);
  BSTR untouched = nullptr;
  qk_com::Value2BStr(n.v, &untouched);
  EXPECT_EQ(untouched, nullptr);
}

TEST(Tables, VartypeToValueTypeAndVariantToValueEveryRow) {
  struct Row {
    VARTYPE vt;
    // Stored as the whole 8-byte data word; the conversion reads just the low bytes its type
    // needs. 0xFFFF is thus -1 as VT_I2 and 65535 as VT_UI2.
    std::int64_t data;
    unsigned type;
    const char* expect;  // the value's text
  } rows[] = {
      {VT_EMPTY, 0, 0, ""},           {VT_NULL, 0, 0, ""},
      {VT_VOID, 0, 0, ""},            {VT_I2, 0xFFFF, 7, "-1"},
      {VT_I4, -70000, 8, "-70000"},   {VT_INT, 12, 8, "12"},
      {VT_ERROR, 0x80020004, 5, "2147614724"}, {VT_UI4, 4294967295, 5, "4294967295"},
      {VT_UINT, 7, 5, "7"},           {VT_HRESULT, 1, 5, "1"},
      {VT_BOOL, 1, 2, "true"},        {VT_BOOL, 0, 2, "false"},
      {VT_I1, 0xFF, 6, "-1"},         {VT_UI1, 0xFF, 3, "255"},
      {VT_UI2, 0xFFFF, 4, "65535"},   {VT_CY, 15000, 14, "1,5"},
  };
  // LC_ALL and LC_NUMERIC take precedence over LANG, so they are removed before LANG can settle
  // the number format. The currency row depends on it: 15000 is in units of 1/10000, hence 1.5,
  // written as "1,5".
  unsetenv("LC_ALL");
  unsetenv("LC_NUMERIC");
  setenv("LANG", "C", 1);
  for (const auto& r : rows) {
    // 99 is no type code in the table, so an output that was not written would show.
    unsigned t = 99;
    ASSERT_TRUE(qk_com::VartypeToValueType(r.vt, &t)) << r.vt;
    EXPECT_EQ(t, r.type) << r.vt;
    unsigned byRef = 99;
    // The by-reference flag must not change the resulting type.
    ASSERT_TRUE(qk_com::VartypeToValueType(VARTYPE(r.vt | VT_BYREF), &byRef));
    EXPECT_EQ(byRef, r.type);
    Variant var;
    var.v.vt = r.vt;
    var.v.llVal = r.data;
    Value out;
    ASSERT_TRUE(qk_com::VariantToValue(var.v, &out.v)) << r.vt;
    // This check has to stop the test on failure, because the switch below picks the member to
    // read by the expected type.
    ASSERT_EQ(out.v.Type, r.type) << r.vt;
    std::string got;
    // Type 0 leaves the text empty as its rows expect; 3 to 5 are read as unsigned and the
    // remaining types, 6 to 8, as signed numbers.
    switch (r.type) {
      case 0: break;
      case 2: got = out.v.Boolean ? "true" : "false"; break;
      case 14: got = Str(out.v); break;
      case 3: case 4: case 5: got = std::to_string(qk_def::ValueToCard32(out.v, 0)); break;
      default: got = std::to_string(qk_def::ValueToInt32(out.v, 0)); break;
    }
    EXPECT_EQ(got, r.expect) << r.vt;
    // The same value by reference reads through the pointer.
    std::int64_t store = r.data;
    Variant ref;
    ref.v.vt = VARTYPE(r.vt | VT_BYREF);
    // The pointer refers to a local that is declared before the VARIANT and so outlives it.
    ref.v.byref = &store;
    Value viaRef;
    ASSERT_TRUE(qk_com::VariantToValue(ref.v, &viaRef.v)) << r.vt;
    EXPECT_EQ(viaRef.v.Type, r.type);
  }
  // Reals, a text, a date.
  Variant r4;
  r4.v.vt = VT_R4;
  r4.v.fltVal = 2.5f;
  Value out;
  ASSERT_TRUE(qk_com::VariantToValue(r4.v, &out.v));
  EXPECT_EQ(out.v.Type, 9u);
  EXPECT_EQ(out.v.Real, 2.5f);
  Variant r8;
  r8.v.vt = VT_R8;
  r8.v.dblVal = -1e300;
  // The same value is used for each conversion from here on, so each one must replace the previous
  // content.
  ASSERT_TRUE(qk_com::VariantToValue(r8.v, &out.v));
  EXPECT_EQ(out.v.LongReal, -1e300);
  Variant s;
  s.v.vt = VT_BSTR;
  s.v.bstrVal = SysAllocString(u"Kč");
  ASSERT_TRUE(qk_com::VariantToValue(s.v, &out.v));
  EXPECT_EQ(Str(out.v), "Kč"_cz);
  Variant d;
  d.v.vt = VT_DATE;
  // Dates count days from 30 December 1899, with the time of day as the fraction: day 46386 is 30
  // December 2026 and .5 is noon.
  d.v.date = 46386.5;
  ASSERT_TRUE(qk_com::VariantToValue(d.v, &out.v));
  EXPECT_EQ(Str(out.v), "30.12.2026 12:00:00");
}

TEST(Tables, RefusedVartypesLeaveTheValueEmpty) {
  for (VARTYPE vt : {VARTYPE(VT_DISPATCH), VARTYPE(VT_UNKNOWN), VARTYPE(15), VARTYPE(VT_I8), VARTYPE(VT_UI8),
                     VARTYPE(VT_PTR), VARTYPE(VT_USERDEFINED), VARTYPE(VT_ARRAY | VT_I4),
                     VARTYPE(VT_VECTOR | VT_I4), VARTYPE(VT_ARRAY | VT_BYREF | VT_BSTR)}) {
    unsigned t = 99;
    EXPECT_FALSE(qk_com::VartypeToValueType(vt, &t)) << vt;
    // On refusal the type output stays as the caller set it, whereas the value below is emptied.
    EXPECT_EQ(t, 99u);
    Variant var;
    var.v.vt = vt;
    Value out;
    // Starting with a text proves that the refusal clears the value and does not just leave an
    // empty one alone.
    qk_def::SetValueString(&out.v, 3, "text");
    EXPECT_FALSE(qk_com::VariantToValue(var.v, &out.v)) << vt;
    EXPECT_EQ(out.v.Type, 0u);
    // The made-up type is taken back before the destructor runs, or VariantClear would treat the
    // data word as an object or array of that type.
    var.v.vt = VT_EMPTY;
  }
  // VT_VARIANT and VT_DECIMAL only by reference.
  Variant byValue;
  byValue.v.vt = VT_VARIANT;
  Value out;
  EXPECT_FALSE(qk_com::VariantToValue(byValue.v, &out.v));
  EXPECT_EQ(out.v.Type, 0u);
  byValue.v.vt = VT_DECIMAL;
  EXPECT_FALSE(qk_com::VariantToValue(byValue.v, &out.v));
  byValue.v.vt = VT_EMPTY;

  Variant inner;
  inner.v.vt = VT_I2;
  inner.v.iVal = -5;
  VARIANT ref;
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &inner.v;
  // The conversion follows the reference and gives the type of the inner VARIANT, here -5 as a
  // 16-bit integer.
  ASSERT_TRUE(qk_com::VariantToValue(ref, &out.v));
  EXPECT_EQ(out.v.Type, 7u);
  EXPECT_EQ(out.v.Int16, -5);
  VARIANT self;
  self.vt = VT_VARIANT | VT_BYREF;
  self.pvarVal = &self;  // refers to itself: refused, not followed
  EXPECT_FALSE(qk_com::VariantToValue(self, &out.v));
  VARIANT dangling;
  dangling.vt = VT_I4 | VT_BYREF;
  // A by-reference type with a null pointer is refused, not read.
  dangling.plVal = nullptr;
  EXPECT_FALSE(qk_com::VariantToValue(dangling, &out.v));
}

TEST(Tables, VartypeToValueGivesZeroValues) {
  Value out;
  // Only the type counts here. VT_DECIMAL without a reference is accepted, unlike in
  // VariantToValue, and gives a text that is empty, not "0".
  ASSERT_TRUE(qk_com::VartypeToValue(VT_DECIMAL, &out.v));
  EXPECT_EQ(out.v.Type, 14u);
  EXPECT_EQ(Str(out.v), "");
  ASSERT_TRUE(qk_com::VartypeToValue(VT_VARIANT, &out.v));
  EXPECT_EQ(out.v.Type, 13u);
  ASSERT_TRUE(qk_com::VartypeToValue(VT_R8, &out.v));
  EXPECT_EQ(out.v.Type, 10u);
  EXPECT_EQ(out.v.LongReal, 0.0);
  ASSERT_TRUE(qk_com::VartypeToValue(VT_BOOL, &out.v));
  EXPECT_EQ(out.v.Type, 2u);
  EXPECT_EQ(out.v.Boolean, 0);
  qk_def::SetValueString(&out.v, 3, "text");
  EXPECT_FALSE(qk_com::VartypeToValue(VT_I8, &out.v));
  EXPECT_EQ(out.v.Type, 0u);
}

TEST(Tables, ValueTypeToVartypeAndValueToVariantEveryRow) {
  struct Row {
    // Fills the value through the setter for its type, so a row covers the type code and the data
    // together.
    void (*set)(TValue*);
    VARTYPE vt;
    // Unsigned 8-bit and 16-bit values widen to VT_I4, so 65535 stays positive. A 32-bit one keeps
    // its bits and turns negative: 3000000000 - 4294967296 = -1294967296. True is written as -1.
    std::int64_t data;  // the data word as written, width of the VARTYPE
  } rows[] = {
      {[](TValue* v) { v->Type = 0; }, VT_VOID, 0},
      {[](TValue* v) { qk_def::SetValueBoolean(v, 1); }, VT_BOOL, -1},
      {[](TValue* v) { qk_def::SetValueBoolean(v, 0); }, VT_BOOL, 0},
      {[](TValue* v) { qk_def::SetValueCard8(v, 200); }, VT_I4, 200},
      {[](TValue* v) { qk_def::SetValueCard16(v, 65535); }, VT_I4, 65535},
      {[](TValue* v) { qk_def::SetValueCard32(v, 3000000000u); }, VT_I4, std::int32_t(3000000000u)},
      {[](TValue* v) { qk_def::SetValueInt8(v, -1); }, VT_I2, -1},
      {[](TValue* v) { qk_def::SetValueInt16(v, -300); }, VT_I2, -300},
      {[](TValue* v) { qk_def::SetValueInt32(v, -70000); }, VT_I4, -70000},
  };
  for (const auto& r : rows) {
    Value v;
    r.set(&v.v);
    VARTYPE vt = 0;
    ASSERT_TRUE(qk_com::ValueTypeToVartype(v.v.Type, &vt));
    EXPECT_EQ(vt, r.vt);
    Variant out;
    ASSERT_TRUE(qk_com::ValueToVariant(v.v, &out.v));
    EXPECT_EQ(out.v.vt, r.vt);
    // Only the member of the target's width is compared; the rest of the data word is not checked.
    if (r.vt == VT_I2 || r.vt == VT_BOOL) {
      EXPECT_EQ(out.v.iVal, r.data) << v.v.Type;
    } else if (r.vt == VT_I4) {
      EXPECT_EQ(out.v.lVal, r.data) << v.v.Type;
    }
  }
  Value real;
  qk_def::SetValueReal(&real.v, 1.25f);
  Variant out;
  ASSERT_TRUE(qk_com::ValueToVariant(real.v, &out.v));
  EXPECT_EQ(out.v.vt, VT_R4);
  EXPECT_EQ(out.v.fltVal, 1.25f);
  qk_def::SetValueLongReal(&real.v, 1e-300);
  ASSERT_TRUE(qk_com::ValueToVariant(real.v, &out.v));
  EXPECT_EQ(out.v.vt, VT_R8);
  EXPECT_EQ(out.v.dblVal, 1e-300);
  Value text;
  qk_def::SetValueString(&text.v, 15, "Žluťoučký"_cz);
  ASSERT_TRUE(qk_com::ValueToVariant(text.v, &out.v));  // the previous content is cleared
  EXPECT_EQ(out.v.vt, VT_BSTR);
  EXPECT_EQ(Text(out.v.bstrVal), u"Žluťoučký");
  for (DWORD refused : {1u, 11u, 12u, 13u, 15u, 20u, 23u}) {
    VARTYPE vt = 77;
    EXPECT_FALSE(qk_com::ValueTypeToVartype(refused, &vt)) << refused;
    // The refused type codes leave the output at the 77 set before.
    EXPECT_EQ(vt, 77);
  }
  Value buffer;
  buffer.v.Type = 12;
  buffer.v.BufBlock = nullptr;
  // The VARIANT still holds the BSTR from the text above, so this also checks that a refusal
  // releases old content and ends at VT_EMPTY.
  EXPECT_FALSE(qk_com::ValueToVariant(buffer.v, &out.v));
  EXPECT_EQ(out.v.vt, VT_EMPTY);
  // Back to the empty type, so that the destructor does not handle the value as a buffer.
  buffer.v.Type = 0;
}

// One value into a VARIANT of the given type; the data word afterwards.
struct Into {
  bool ok;
  // The raw eight bytes. A caller must narrow them to the target's width or copy them into a float
  // or double.
  std::int64_t word;
};
Into Convert(const TValue& v, VARTYPE vt) {
  Variant var;
  var.v.vt = vt;
  // A zero word is a null pointer for the string and object types, so neither the conversion nor
  // the destructor meets a stray address.
  var.v.llVal = 0;
  bool ok = qk_com::ValueToVariantType(v, &var.v);
  // Holds for the types passed here; VT_VARIANT by value would change its type and cannot go
  // through this helper.
  EXPECT_EQ(var.v.vt, vt);  // the type stays
  std::int64_t w = var.v.llVal;
  // With the type emptied the destructor leaves the data word alone, so a string pointer returned
  // in it is not freed here.
  if (vt == VT_BSTR) var.v.vt = VT_EMPTY;
  return {ok, w};
}

TEST(ValueToVariantType, NumbersExtendTruncateAndKeepTheTargetsWidth) {
  Value v;
  qk_def::SetValueLongReal(&v.v, 2.9);
  // Reals are cut towards zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
  EXPECT_EQ(std::int16_t(Convert(v.v, VT_I2).word), 2);
  qk_def::SetValueLongReal(&v.v, -2.9);
  EXPECT_EQ(std::int16_t(Convert(v.v, VT_I2).word), -2);
  qk_def::SetValueInt32(&v.v, 70000);
  // Too large a number keeps its low bits without an error: 70000 is 0x11170, so 16 bits give
  // 0x1170 = 4464 and 8 bits give 0x70.
  EXPECT_EQ(std::int16_t(Convert(v.v, VT_I2).word), 4464);
  EXPECT_EQ(std::uint8_t(Convert(v.v, VT_UI1).word), 0x70);
  qk_def::SetValueInt8(&v.v, -1);
  EXPECT_EQ(std::uint32_t(Convert(v.v, VT_UI4).word), 0xFFFFFFFFu);  // sign-extended
  qk_def::SetValueCard8(&v.v, 255);
  // No range check here either: 255 is the byte 0xFF, which reads as -1 in a signed target.
  EXPECT_EQ(std::int8_t(Convert(v.v, VT_I1).word), -1);
  qk_def::SetValueCard32(&v.v, 4000000000u);
  Into r8 = Convert(v.v, VT_R8);
  double d;
  std::memcpy(&d, &r8.word, 8);
  EXPECT_EQ(d, 4000000000.0);  // unsigned
  qk_def::SetValueLongReal(&v.v, 0.1);
  Into r4 = Convert(v.v, VT_R4);
  float f;
  std::memcpy(&f, &r4.word, 4);
  EXPECT_EQ(f, 0.1f);
  qk_def::SetValueLongReal(&v.v, std::nan(""));
  EXPECT_TRUE(Convert(v.v, VT_I4).ok);  // the processor's indefinite integer: low bits 0
  // A direct 32-bit conversion would give 0x80000000; the 0 is the low half of the 64-bit pattern
  // 0x8000000000000000.
  EXPECT_EQ(std::int32_t(Convert(v.v, VT_I4).word), 0);

  // VT_HRESULT only from card32, int32, real and long real.
  for (void (*set)(TValue*) : {+[](TValue* x) { qk_def::SetValueCard32(x, 1); },
                               +[](TValue* x) { qk_def::SetValueInt32(x, 1); },
                               +[](TValue* x) { qk_def::SetValueReal(x, 1); },
                               +[](TValue* x) { qk_def::SetValueLongReal(x, 1); }}) {
    Value n;
    set(&n.v);
    EXPECT_TRUE(Convert(n.v, VT_HRESULT).ok) << n.v.Type;
  }
  // The plus sign turns each lambda into a plain function pointer, which gives the braced list a
  // single element type.
  for (void (*set)(TValue*) : {+[](TValue* x) { qk_def::SetValueCard8(x, 1); },
                               +[](TValue* x) { qk_def::SetValueCard16(x, 1); },
                               +[](TValue* x) { qk_def::SetValueInt8(x, 1); },
                               +[](TValue* x) { qk_def::SetValueInt16(x, 1); }}) {
    Value n;
    set(&n.v);
    EXPECT_FALSE(Convert(n.v, VT_HRESULT).ok) << n.v.Type;
  }
  // The value is still a long real, which VT_I4 and VT_HRESULT accept, so these refusals come from
  // the target type alone.
  for (VARTYPE refused : {VARTYPE(VT_BOOL), VARTYPE(VT_BSTR), VARTYPE(VT_CY), VARTYPE(VT_DATE),
                          VARTYPE(VT_DECIMAL), VARTYPE(VT_DISPATCH), VARTYPE(VT_I8)})
    EXPECT_FALSE(Convert(v.v, refused).ok) << refused;
}

TEST(ValueToVariantType, BooleansOnlyIntoVtBool) {
  Value b;
  qk_def::SetValueBoolean(&b.v, 1);
  Into r = Convert(b.v, VT_BOOL);
  EXPECT_TRUE(r.ok);
  // The value's 1 becomes -1, the Automation form of true with all 16 bits set.
  EXPECT_EQ(std::int16_t(r.word), -1);
  EXPECT_FALSE(Convert(b.v, VT_I4).ok);
  EXPECT_FALSE(Convert(b.v, VT_BSTR).ok);
}

TEST(ValueToVariantType, TextsIntoBstrCurrencyDatesAndDecimals) {
  unsetenv("LC_ALL");
  setenv("LANG", "C", 1);
  Value t;
  qk_def::SetValueString(&t.v, 7, "3,25");
  Into cy = Convert(t.v, VT_CY);
  EXPECT_TRUE(cy.ok);
  // Currency is stored times 10000, so 3.25 becomes 32500.
  EXPECT_EQ(cy.word, 32500);
  qk_def::SetValueString(&t.v, 3, "abc");
  EXPECT_FALSE(Convert(t.v, VT_CY).ok);  // a text that does not parse is refused
  EXPECT_FALSE(Convert(t.v, VT_DATE).ok);
  std::string longText(129, '1');
  // The high index equals the size and so covers the terminator too, which lets all 129 digits
  // into the value.
  qk_def::SetValueString(&t.v, DWORD(longText.size()), longText.c_str());
  EXPECT_FALSE(Convert(t.v, VT_CY).ok);  // longer than 128 characters
  qk_def::SetValueString(&t.v, 15, "1.1.1900");
  Into date = Convert(t.v, VT_DATE);
  double d;
  std::memcpy(&d, &date.word, 8);
  EXPECT_TRUE(date.ok);
  // Day 0 is 30 December 1899, which makes 1 January 1900 day 2.
  EXPECT_EQ(d, 2.0);
  qk_def::SetValueInt32(&t.v, 5);
  EXPECT_FALSE(Convert(t.v, VT_CY).ok);  // numbers are no texts

  // VT_DECIMAL by reference only.
  qk_def::SetValueString(&t.v, 7, "-1,5");
  EXPECT_FALSE(Convert(t.v, VT_DECIMAL).ok);
  Variant dec;
  dec.v.vt = VT_DECIMAL | VT_BYREF;
  // The storage is chosen by the type, so the type has to be set before this call.
  qk_com::InitVariantBYREF(&dec.v);
  ASSERT_TRUE(qk_com::ValueToVariantType(t.v, &dec.v));
  EXPECT_EQ(dec.v.pdecVal->scale, 1);
  EXPECT_EQ(dec.v.pdecVal->sign, DECIMAL_NEG);
  // The number is kept as digits, scale and sign: 15 with one decimal place, negative, is -1.5.
  EXPECT_EQ(dec.v.pdecVal->Lo64, 15u);
  Value back;
  ASSERT_TRUE(qk_com::VariantToValue(dec.v, &back.v));
  EXPECT_EQ(Str(back.v), "-1,5");
  qk_com::DoneVariantBYREF(&dec.v);
}

TEST(ValueToVariantType, ByReferenceBstrIsReplacedAndVariantTakesAnyValue) {
  Variant ref;
  ref.v.vt = VT_BSTR | VT_BYREF;
  qk_com::InitVariantBYREF(&ref.v);
  ASSERT_NE(ref.v.pbstrVal, nullptr);
  // The initial string is a real allocation, so the conversion below has an old BSTR to free.
  EXPECT_EQ(SysStringLen(*ref.v.pbstrVal), 1u);  // a BSTR of length one
  Value t;
  qk_def::SetValueString(&t.v, 7, "nový"_cz);
  ASSERT_TRUE(qk_com::ValueToVariantType(t.v, &ref.v));  // ASan sees the old BSTR freed
  EXPECT_EQ(Text(*ref.v.pbstrVal), u"nový");
  qk_com::DoneVariantBYREF(&ref.v);

  Variant any;
  any.v.vt = VT_VARIANT;
  Value n;
  qk_def::SetValueInt16(&n.v, 7);
  ASSERT_TRUE(qk_com::ValueToVariantType(n.v, &any.v));
  EXPECT_EQ(any.v.vt, VT_I2);  // by value the VARIANT itself changes type
  Variant anyRef;
  anyRef.v.vt = VT_VARIANT | VT_BYREF;
  qk_com::InitVariantBYREF(&anyRef.v);
  ASSERT_TRUE(qk_com::ValueToVariantType(t.v, &anyRef.v));
  // By reference the outer type stays and the VARIANT it points to takes the type of the value.
  EXPECT_EQ(anyRef.v.vt, VT_VARIANT | VT_BYREF);
  EXPECT_EQ(anyRef.v.pvarVal->vt, VT_BSTR);
  qk_com::DoneVariantBYREF(&anyRef.v);
  Variant noStorage;
  noStorage.v.vt = VT_I4 | VT_BYREF;
  noStorage.v.byref = nullptr;
  // A by-reference target without storage is refused; the conversion does not allocate any.
  EXPECT_FALSE(qk_com::ValueToVariantType(n.v, &noStorage.v));
}

TEST(ByRef, StorageForEveryBaseTypeFreedAgain) {
  for (VARTYPE base : {VT_I2, VT_BOOL, VT_UI2, VT_I4, VT_R4, VT_ERROR, VT_UI4, VT_INT, VT_UINT, VT_HRESULT, VT_R8,
                       VT_CY, VT_DATE, VT_BSTR, VT_VARIANT, VT_DECIMAL, VT_I1, VT_UI1}) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VARTYPE(base | VT_BYREF);
    // Each base type in the list needs storage of its own, VT_VARIANT and VT_DECIMAL included.
    qk_com::InitVariantBYREF(&v);
    EXPECT_NE(v.byref, nullptr) << base;
    qk_com::DoneVariantBYREF(&v);  // LeakSanitizer checks every block comes back
    VariantClear(&v);
  }
  VARIANT plain;
  VariantInit(&plain);
  plain.vt = VT_I4;
  qk_com::InitVariantBYREF(&plain);
  // Without VT_BYREF no storage is made, and the data word stays 0.
  EXPECT_EQ(plain.llVal, 0);
  VARIANT other;
  VariantInit(&other);
  other.vt = VT_DISPATCH | VT_BYREF;
  qk_com::InitVariantBYREF(&other);
  // An interface reference gets no storage, so its pointer stays null and there is nothing to
  // free.
  EXPECT_EQ(other.byref, nullptr);
}

// A library with an enumeration, an alias of it, an alias of a text and a
// record.
ITypeInfo* Library(ITypeLib*& lib) {
  LibraryDescription d;
  d.name = u"types";
  TypeDescription e;
  e.name = u"Colours";
  e.kind = TKIND_ENUM;
  e.vars = {{0, u"red", u"", {VT_I4}, VAR_CONST, 0}};
  TypeDescription a;
  a.name = u"Colour";
  a.kind = TKIND_ALIAS;
  // The last member is the index of the type the alias refers to, here 0, the enumeration.
  a.alias = {VT_USERDEFINED, 0, 0};
  TypeDescription s;
  s.name = u"Name";
  s.kind = TKIND_ALIAS;
  s.alias = {VT_BSTR};
  TypeDescription r;
  r.name = u"Point";
  r.kind = TKIND_RECORD;
  TypeDescription loop;  // an alias of itself
  loop.name = u"Loop";
  loop.kind = TKIND_ALIAS;
  // Index 4 is this type's own place in the list below, so following the alias comes back to
  // itself.
  loop.alias = {VT_USERDEFINED, 0, 4};
  // The order gives the indices used as hreftype in the cases: 0 enumeration, 1 its alias, 2 the
  // text alias, 3 the record, 4 the loop.
  d.types = {e, a, s, r, loop};
  EXPECT_EQ(CreateTypeLib(d, &lib), S_OK);
  ITypeInfo* info = nullptr;
  // The type information of the record serves as the context in which references are looked up.
  // The caller has to release both it and the library.
  EXPECT_EQ(lib->GetTypeInfo(3, &info), S_OK);
  return info;
}

TEST(Typedesc, PointersEnumerationsAliasesAndRefusedTypes) {
  ITypeLib* lib = nullptr;
  ITypeInfo* info = Library(lib);
  ASSERT_NE(info, nullptr);
  struct Case {
    TYPEDESC inner;
    bool pointer;
    // The type reported through the separate output, which is set for refused types as well.
    VARTYPE vt;
    // Whether the VARIANT takes on that type; if false, it ends as VT_EMPTY. Index 9 refers to no
    // type at all and index 4 must end despite the loop.
    bool typed;
  } cases[] = {
      {{.hreftype = 0, .vt = VT_BSTR}, true, VT_BSTR | VT_BYREF, true},
      {{.hreftype = 0, .vt = VT_BSTR}, false, VT_BSTR, true},
      {{.hreftype = 0, .vt = VT_USERDEFINED}, false, VT_I4, true},
      {{.hreftype = 1, .vt = VT_USERDEFINED}, false, VT_I4, true},   // alias of the enumeration
      {{.hreftype = 2, .vt = VT_USERDEFINED}, true, VT_BSTR, true},  // an alias drops the pointer
      {{.hreftype = 3, .vt = VT_USERDEFINED}, false, VT_USERDEFINED, false},
      {{.hreftype = 9, .vt = VT_USERDEFINED}, false, VT_USERDEFINED, false},
      {{.hreftype = 4, .vt = VT_USERDEFINED}, false, VT_USERDEFINED, false},
      {{.hreftype = 0, .vt = VT_DISPATCH}, false, VT_DISPATCH, false},
      {{.hreftype = 0, .vt = VT_I2}, true, VT_I2 | VT_BYREF, true},
  };
  for (const auto& c : cases) {
    // The pointer description refers to this copy, so both have to live until the conversion
    // returns.
    TYPEDESC td = c.inner;
    TYPEDESC ptr;
    ptr.vt = VT_PTR;
    ptr.lptdesc = &td;
    // Left uninitialised on purpose of the call below, which sets the VARIANT for refused types
    // too.
    VARIANT v;
    VARTYPE vt = 0;
    qk_com::TypedescToVariant(info, c.pointer ? ptr : td, &v, &vt);
    EXPECT_EQ(vt, c.vt) << c.inner.vt << " ref " << c.inner.hreftype;
    EXPECT_EQ(v.vt, c.typed ? c.vt : VARTYPE(VT_EMPTY)) << c.inner.vt << " ref " << c.inner.hreftype;
    if (v.vt == VT_BSTR) {
      EXPECT_EQ(SysStringLen(v.bstrVal), 1u);
    }
    if (v.vt == (VT_BSTR | VT_BYREF)) {
      EXPECT_EQ(SysStringLen(*v.pbstrVal), 1u);
    }
    // Storage behind a reference is freed here, a string held by value by VariantClear on the next
    // line; each case needs one of the two at most.
    qk_com::DoneVariantBYREF(&v);
    VariantClear(&v);
  }
  TYPEDESC nowhere;
  nowhere.vt = VT_PTR;
  // A pointer to no description must end in an empty VARIANT without being followed.
  nowhere.lptdesc = nullptr;
  VARIANT v;
  VARTYPE vt;
  qk_com::TypedescToVariant(info, nowhere, &v, &vt);
  EXPECT_EQ(v.vt, VT_EMPTY);
  info->Release();
  lib->Release();
}

TEST(Module, InitCounts) {
  // The counter belongs to the process, so only the difference is checked. The second call counts
  // like the first.
  int before = qk_com::InitCalls();
  qk_com::Init_();
  qk_com::Init_();
  EXPECT_EQ(qk_com::InitCalls(), before + 2);
}

}  // namespace
