// Values as text, picture masks, text comparison and driver strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qk_net/valuetext.h"
#include "rtbase/storage.h"

using namespace qk_def;

namespace {

struct TextVal {
  TValue v{};
  ~TextVal() { DoneValue(&v); }
  TValue* p() { return &v; }
};

std::string DText(const TDStringA* s) {
  const char* c = nullptr;
  DWORD n = 0;
  utilkit::DStrGet(s, c, n);
  return std::string(c ? c : "", n);
}

std::string Plain(const TValue& v) {
  char buf[64];
  ValueToStringA(v, 0, 63, buf);
  return buf;
}

std::string Fmt(double x, const char* mask, DWORD high = 63) {
  char buf[64];
  FormatNumber(x, DWORD(std::strlen(mask)), mask, high, buf);
  return std::string(buf, strnlen(buf, high + 1));
}

}  // namespace

TEST(ValueText, PlainForms) {
  TextVal b, i8, c32, r, lr, s, u, e;
  SetValueBoolean(b.p(), 1);
  EXPECT_EQ(Plain(b.v), "true");
  SetValueInt8(i8.p(), -5);
  EXPECT_EQ(Plain(i8.v), "-5");
  SetValueCard32(c32.p(), 4000000000u);
  EXPECT_EQ(Plain(c32.v), "4000000000");
  SetValueReal(r.p(), 0.1f);  // widened first: 15 digits of the double
  EXPECT_EQ(Plain(r.v), "0.100000001490116");
  SetValueLongReal(lr.p(), 2.5);
  EXPECT_EQ(Plain(lr.v), "2.5");
  SetValueString(s.p(), 7, "abc");
  EXPECT_EQ(Plain(s.v), "abc");
  u.v.Type = 13;
  EXPECT_EQ(Plain(u.v), "");
  e.v.Type = 12;
  e.v.BufBlock = nullptr;
  EXPECT_EQ(Plain(e.v), "");

  char16_t w[16];
  ValueToStringW(i8.v, 0, 15, w);
  EXPECT_EQ(std::u16string(w), u"-5");
  ValueToStringW(b.v, 0, 15, w);
  EXPECT_EQ(std::u16string(w), u"true");

  TDStringA* d = nullptr;
  ValueToDStringA(c32.v, 0, d);
  EXPECT_EQ(DText(d), "4000000000");
  ValueToDStringA(u.v, 0, d);
  EXPECT_EQ(DText(d), "");
  rtbase::StorageFree(d);
}

TEST(ValueText, DecimalPlaces) {
  struct Case {
    int kind;  // 0 integer, 1 long real
    double x;
    int places;
    const char* want;
  } cases[] = {
      {0, 12345, -2, "12300"}, {0, 12, -2, "0"},   {0, -12345, -3, "-12000"}, {0, 7, 2, "7"},
      {1, 2.5, 0, "3"},        {1, -2.5, 0, "-3"}, {1, 1.5, 3, "1.500"},       {1, 3.14159, 2, "3.14"},
      {1, 1234.5, -2, "1200"}, {1, 0.004, 2, "0.00"},
  };
  for (const auto& c : cases) {
    TextVal v;
    if (c.kind == 0)
      SetValueInt32(v.p(), std::int32_t(c.x));
    else
      SetValueLongReal(v.p(), c.x);
    char buf[32];
    ValueToStringDecPlaces(v.v, c.places, 31, buf);
    EXPECT_STREQ(buf, c.want) << c.x << " places " << c.places;
  }
  TextVal b;
  SetValueBoolean(b.p(), 0);
  TDStringA* d = nullptr;
  ValueToDStringDecPlaces(b.v, 2, d);
  EXPECT_EQ(DText(d), "false");
  rtbase::StorageFree(d);
}

TEST(ValueText, PictureMasks) {
  struct Case {
    double x;
    const char* mask;
    const char* want;
  } cases[] = {
      {3.14159, "##.##", " 3.14"},
      {2.675, "#.##", "2.68"},
      {123, "##", "**"},
      {-5, "@@@@", "-005"},
      {-5, "####", "  -5"},
      {0.5, "#", "0"},
      {1.5, "#.###", "1.500"},
      {1.25, "#.*", "1.3"},
      {1, "#.**", "1."},
      {1e20, "#####################", "100000000000000000000"},
      {-1e20, "######################", "-100000000000000000000"},
      {42, "$ ###.## kg", "$  42.00 kg"},
      {12, "**.#", "12.0"},
      {7, "***", "7"},
      {9.96, "##.#", "10.0"},
      {-9.96, "###.#", "-10.0"},
      {9.96, "#.#", "*.*"},
      {1e-20, "#.##", "0.00"},
      {0.0005, "#.###", "0.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fmt(c.x, c.mask), c.want) << c.x << " " << c.mask;
  // The output is the mask cut to the buffer's capacity.
  EXPECT_EQ(Fmt(3.14159, "##.##", 2), " 3.");
}

TEST(ValueText, FormatByValueType) {
  TextVal b, i, s;
  char buf[32];
  SetValueBoolean(b.p(), 1);
  ValueToStringFormat(b.v, 3, "#.#", 31, buf);
  EXPECT_STREQ(buf, "true");
  SetValueInt32(i.p(), 42);
  ValueToStringFormat(i.v, 5, "###.#", 31, buf);
  EXPECT_STREQ(buf, " 42.0");
  ValueToStringFormat(i.v, 0, "", 31, buf);
  EXPECT_STREQ(buf, "42");
  TDStringA* mask = nullptr;  // nil mask: the plain form
  ValueToStringDFormat(i.v, mask, 31, buf);
  EXPECT_STREQ(buf, "42");
  utilkit::DStrAssignArray(mask, 3, "@@@@");
  TDStringA* out = nullptr;
  ValueToDStringDFormat(i.v, mask, out);
  EXPECT_EQ(DText(out), "0042");
  ValueToDStringFormat(i.v, 2, "##", out);
  EXPECT_EQ(DText(out), "42");
  rtbase::StorageFree(mask);
  rtbase::StorageFree(out);
}

TEST(ValueText, CompareWithText) {
  TextVal i, s, w;
  SetValueInt32(i.p(), 10);
  EXPECT_EQ(CompareValueStringA(i.v, 0, 1, "9"), -1);  // text order
  EXPECT_EQ(CompareValueStringA(i.v, 0, 3, "10"), 0);
  EXPECT_EQ(CompareValueStringW(i.v, 0, 3, u"100"), -1);  // a proper prefix is less
  SetValueString(s.p(), 15, "\xe8" "ek");                   // CP1250 c with caron
  EXPECT_EQ(CompareValueStringA(s.v, 0, 15, "zzz"), 1);     // unsigned codes
  EXPECT_EQ(CompareValueStringW(s.v, 0, 15, u"\u010Dek"), 0);
  TDStringA* empty = nullptr;
  TextVal e;
  SetValueDString(e.p(), nullptr);
  EXPECT_EQ(CompareValueDStringA(e.v, 0, empty), 0);
  EXPECT_EQ(CompareValueDStringA(s.v, 0, empty), 1);

  // A 16-bit string value against 8-bit and 16-bit texts.
  w.v.Type = 14;
  w.v.StringW = nullptr;
  utilkit::WDStrAssignArray(w.v.StringW, 3, u"\u010Dek");
  EXPECT_EQ(CompareValueStringW(w.v, 1, 15, u"\u010Dek"), 0);
  EXPECT_EQ(CompareValueStringA(w.v, 1, 15, "\xe8" "ek"), 0);
  TDStringW* ws = nullptr;
  utilkit::WDStrAssignArray(ws, 1, u"ab");
  EXPECT_EQ(CompareValueDStringW(w.v, 1, ws), 1);
  rtbase::StorageFree(ws);

  // Driver characters of either width.
  char chars[4] = {'a', 'b', 'c', 'd'};
  TValue d{};
  d.Type = 15;
  d.DrvCount = 2;
  d.DrvChars = chars;
  EXPECT_EQ(CompareValueStringA(d, 0, 15, "ab"), 0);
  EXPECT_EQ(CompareValueStringW(d, 0, 15, u"abc"), -1);
}

TEST(ValueText, DriverStringFilling) {
  char buf[16];
  std::memset(buf, '.', sizeof buf);
  TValue d{};
  d.Type = 15;
  d.DrvCount = 8;
  d.DrvChars = buf;
  // Too long, not forced: refused, the count says what is needed, the
  // value holds no characters any more, and the buffer is untouched.
  EXPECT_FALSE(AssignDrvValueStringA(&d, 0, 0, 15, "0123456789"));
  EXPECT_EQ(d.DrvCount, 10u);
  EXPECT_EQ(d.DrvChars, nullptr);
  EXPECT_EQ(buf[0], '.');
  TDStringA* read = nullptr;
  DrvValueToDStringA(d, 0, read);  // read as empty, never from the old buffer
  EXPECT_EQ(DText(read), "");
  rtbase::StorageFree(read);
  // Forced: as much as the buffer holds, nothing past it.
  d.DrvChars = buf;
  d.DrvCount = 8;
  EXPECT_TRUE(AssignDrvValueStringA(&d, 0, 1, 15, "0123456789"));
  EXPECT_EQ(d.DrvCount, 8u);
  EXPECT_EQ(std::string(buf, 9), "01234567.");
  // Fits: the text, no terminator.
  d.DrvCount = 16;
  EXPECT_TRUE(AssignDrvValueStringA(&d, 0, 0, 15, "xyz"));
  EXPECT_EQ(d.DrvCount, 3u);
  EXPECT_EQ(std::string(buf, 4), "xyz3");
  // Empty text: nothing copied.
  d.DrvCount = 16;
  EXPECT_TRUE(AssignDrvValueStringA(&d, 0, 0, 15, ""));
  EXPECT_EQ(d.DrvCount, 0u);

  // Widened into 16-bit driver characters, and narrowed back.
  char16_t wbuf[8];
  TValue w{};
  w.Type = 15;
  w.DrvCount = 8;
  w.DrvChars = wbuf;
  EXPECT_TRUE(AssignDrvValueStringA(&w, 1, 0, 15, "\xe8" "a"));
  EXPECT_EQ(w.DrvCount, 2u);
  EXPECT_EQ(wbuf[0], u'\u010D');
  char out[8];
  DrvValueToStringA(w, 1, 7, out);
  EXPECT_STREQ(out, "\xe8" "a");
  char16_t wout[8];
  DrvValueToStringW(w, 1, 7, wout);
  EXPECT_EQ(std::u16string(wout), u"\u010Da");

  // Numbers into a driver string value.
  d.DrvCount = 16;
  AssignValueInt32(&d, 0, -17);
  EXPECT_EQ(std::string(buf, d.DrvCount), "-17");
  d.DrvCount = 16;
  AssignValueLongReal(&d, 0, 0.25);
  EXPECT_EQ(std::string(buf, d.DrvCount), "0.25");
  d.DrvCount = 3;
  EXPECT_EQ(ValueToInt32(d, 0), 0);  // "0.2" read back
  d.DrvCount = 4;
  EXPECT_EQ(ValueToLongReal(d, 0), 0.25);
}

TEST(ValueText, DriverStringReading) {
  char chars[5] = {'h', 'e', 'l', 'l', 'o'};
  TValue d{};
  d.Type = 15;
  d.DrvCount = 5;
  d.DrvChars = chars;
  char buf[6];
  std::memset(buf, 'x', sizeof buf);
  DrvValueToStringA(d, 0, 5, buf);
  EXPECT_EQ(std::string(buf, 6), std::string("hello\0", 6));
  std::memset(buf, 'x', sizeof buf);
  DrvValueToStringA(d, 0, 4, buf);
  EXPECT_EQ(std::string(buf, 6), "hellox");  // 5 characters, no terminator

  TDStringA* s = nullptr;
  DrvValueToDStringA(d, 0, s);
  EXPECT_EQ(DText(s), "hello");
  rtbase::StorageFree(s);

  TextVal owned;
  CopyDrvValueToValue(owned.p(), 0, 0, d, 0);
  EXPECT_EQ(owned.v.Type, 14u);
  EXPECT_EQ(DText(owned.v.String), "hello");

  TValue block{};
  CopyDrvValueToValue(&block, 0, 1, d, 0);
  ASSERT_EQ(block.Type, 11u);
  EXPECT_STREQ(block.DrvBuffer, "hello");

  // Back into driver characters from the block and from a string value.
  char16_t wide[8];
  TValue w{};
  w.Type = 15;
  w.DrvCount = 8;
  w.DrvChars = wide;
  EXPECT_TRUE(CopyValueToDrvValue(&w, 1, 0, block, 0));
  EXPECT_EQ(std::u16string(wide, w.DrvCount), u"hello");
  w.DrvCount = 3;
  EXPECT_FALSE(CopyValueToDrvValue(&w, 1, 0, owned.v, 0));
  EXPECT_EQ(w.DrvCount, 5u);
  rtbase::StorageFree(block.DrvBuffer);

  // A driver value of count 0 becomes a string value with no string.
  d.DrvCount = 0;
  CopyDrvValueToValue(owned.p(), 0, 0, d, 0);
  EXPECT_EQ(owned.v.String, nullptr);

  // Any other source is copied.
  TextVal i;
  SetValueInt32(i.p(), 4);
  EXPECT_TRUE(CopyValueToDrvValue(owned.p(), 0, 0, i.v, 0));
  EXPECT_EQ(owned.v.Type, 8u);
}
