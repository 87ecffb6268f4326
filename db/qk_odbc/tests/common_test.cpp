// Stored passwords, value texts and the dBase date texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "odbclink/filedsn.h"
#include "qk_arcom/arcom.h"
#include "qk_odbc/common.h"

namespace {

using qk::DWORD;

qk_def::TValue Value(DWORD type) {
  qk_def::TValue v{};
  v.Type = type;
  return v;
}

std::string EngineText(const qk_def::TValue& v, std::int32_t decimals, const char* t = "", const char* f = "") {
  char out[64];
  std::memset(out, 'x', sizeof out);
  qk_odbc::GetValueString(v, decimals, DWORD(std::strlen(t)), t, DWORD(std::strlen(f)), f, sizeof out - 1, out);
  return out;
}

std::string InstrumentText(const qk_def::TValue& v, std::int32_t decimals, const char* t = "", const char* f = "") {
  char out[64];
  std::memset(out, 'x', sizeof out);
  qk_arcom::GetValueString(v, decimals, DWORD(std::strlen(t)), t, DWORD(std::strlen(f)), f, sizeof out - 1, out);
  return out;
}

TEST(StoredPassword, RoundTripAndTheOneImplementation) {
  char stored[64] = {}, back[64] = {};
  ASSERT_TRUE(qk_odbc::EncryptPassword(2, "abc", sizeof stored - 1, stored));
  ASSERT_EQ(6u, std::strlen(stored));
  for (const char* p = stored; *p; ++p) EXPECT_TRUE(std::strchr("0123456789ABCDEF", *p)) << stored;
  ASSERT_TRUE(qk_odbc::DecryptPassword(5, stored, sizeof back - 1, back));
  EXPECT_STREQ("abc", back);
  // The same stored form as odbclink's, which every other library reads.
  char theirs[64] = {};
  ASSERT_TRUE(odbclink::EncryptPassword(2, "abc", sizeof theirs - 1, theirs));
  EXPECT_STREQ(theirs, stored);
  // An odd last digit is ignored.
  std::string odd = std::string(stored) + "7";
  ASSERT_TRUE(qk_odbc::DecryptPassword(DWORD(odd.size() - 1), odd.c_str(), sizeof back - 1, back));
  EXPECT_STREQ("abc", back);
}

TEST(StoredPassword, LeadingZeroOfSmallBytes) {
  // Some password of one to three letters enciphers a byte below 16: its
  // pair keeps the leading "0" (the text stays twice as long).
  bool seen = false;
  char pw[4] = {};
  for (char a = 'a'; a <= 'z' && !seen; ++a)
    for (char b = 'a'; b <= 'z' && !seen; ++b) {
      pw[0] = a;
      pw[1] = b;
      char stored[16] = {};
      ASSERT_TRUE(qk_odbc::EncryptPassword(1, pw, sizeof stored - 1, stored));
      ASSERT_EQ(4u, std::strlen(stored));
      for (int i = 0; i < 4; i += 2)
        if (stored[i] == '0') seen = true;
      if (seen) {
        char back[16] = {};
        ASSERT_TRUE(qk_odbc::DecryptPassword(3, stored, sizeof back - 1, back));
        EXPECT_STREQ(pw, back);
      }
    }
  EXPECT_TRUE(seen);
}

TEST(StoredPassword, EmptyShortAndLong) {
  char out[16] = "junk";
  EXPECT_TRUE(qk_odbc::EncryptPassword(0, "", sizeof out - 1, out));
  EXPECT_STREQ("", out);
  std::strcpy(out, "junk");
  EXPECT_TRUE(qk_odbc::DecryptPassword(0, "", sizeof out - 1, out));
  EXPECT_STREQ("", out);
  std::strcpy(out, "junk");
  EXPECT_FALSE(qk_odbc::DecryptPassword(0, "7", sizeof out - 1, out));  // one digit: no byte
  EXPECT_STREQ("", out);
  // 600 digits into an output of 16 bytes: nothing is written past it
  // (the sanitizer watches the guard's neighbourhood).
  std::string many(600, '4');
  struct {
    char out[16];
    char guard[16];
  } area;
  std::memset(&area, 0x55, sizeof area);
  qk_odbc::DecryptPassword(DWORD(many.size() - 1), many.c_str(), sizeof area.out - 1, area.out);
  for (char c : area.guard) EXPECT_EQ(0x55, c);
}

TEST(ValueText, EngineAndInstrumentForms) {
  qk_def::TValue b = Value(qk_def::vtBoolean);
  b.Boolean = 1;
  EXPECT_EQ("TRUE", EngineText(b, -1));
  EXPECT_EQ("true", InstrumentText(b, -1));
  EXPECT_EQ("ano", EngineText(b, -1, "ano", "ne"));
  b.Boolean = 0;
  EXPECT_EQ("FALSE", EngineText(b, -1));
  EXPECT_EQ("false", InstrumentText(b, -1));
  EXPECT_EQ("ne", InstrumentText(b, -1, "ano", "ne"));
  qk_def::TValue i8 = Value(qk_def::vtInt8);
  i8.Int8 = -1;
  EXPECT_EQ("-1", EngineText(i8, -1));
  qk_def::TValue c8 = Value(qk_def::vtCard8);
  c8.Card8 = 255;
  EXPECT_EQ("255", EngineText(c8, -1));
  qk_def::TValue r = Value(qk_def::vtLongReal);
  r.LongReal = 2.5;
  EXPECT_EQ("2.50", EngineText(r, 2));
  EXPECT_EQ("2.50", InstrumentText(r, 2));
  EXPECT_EQ("2.5", EngineText(r, -1));
  r.LongReal = 1e19;
  EXPECT_EQ("?", EngineText(r, 2));
  EXPECT_EQ("", InstrumentText(r, 2));
  EXPECT_EQ("", EngineText(Value(qk_def::vtEmpty), -1));
  EXPECT_EQ("", EngineText(Value(qk_def::vtInteger), -1));
  EXPECT_TRUE(qk_arcom::IsNumericValueType(3));
  EXPECT_TRUE(qk_arcom::IsNumericValueType(10));
  EXPECT_FALSE(qk_arcom::IsNumericValueType(2));
  EXPECT_FALSE(qk_arcom::IsNumericValueType(20));
  EXPECT_FALSE(qk_arcom::IsNumericValueType(21));
}

TEST(ValueText, DbfDateTexts) {
  struct Case { const char* in; const char* shown; };
  const Case cases[] = {{" 20240131 ", "31.01.2024"}, {"0", ""}, {"", ""}, {"   ", ""}, {"20241331", ""}};
  for (const Case& c : cases) {
    char buf[32];
    std::strcpy(buf, c.in);
    qk_arcom::ConvertToDateFormat(sizeof buf - 1, buf);
    EXPECT_STREQ(c.shown, buf) << "[" << c.in << "]";
  }
  char buf[32] = "31.01.2024";
  qk_arcom::ConvertDateTodBaseFormat(sizeof buf - 1, buf);
  EXPECT_STREQ("20240131", buf);
}

}  // namespace
