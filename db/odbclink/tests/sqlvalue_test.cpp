// SQL values: layouts, and the conversions of getters and setters.
#include "odbclink/sqlvalue.h"

#include "dstring_text.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace std::string_literals;

#include "dbgcon/dbgcon.h"
#include "views/vdate.h"

namespace {

using namespace odbclink;


// Fills the row buffers of an SQL value by hand, as a driver would, and checks what the getters,
// setters and text conversions make of them. A row is its bytes in PData together with an entry in
// PIndicators, which gives a length or says that the row is null, of unknown length or without
// data. Init must come first, as it allocates both arrays for the type and row count, and Done
// ends a value before the next one is made. The string s is shared by the tests and released at
// the end.
class Value : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dates and times are formatted and parsed with the user's formats, so the environment has to
    // be the same on all machines.
    setenv("LANG", "C", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
  }
  void TearDown() override {
    v.Done();
    utilkit::DStrAssign(s, nullptr);
  }
  // A value of one row holding raw bytes with that indicator.
  void Make(std::int16_t sqlType, const void* bytes, std::size_t n, std::int64_t indicator, std::uint32_t flags = 0) {
    // Two rows are allocated although only row 0 is filled.
    v.Init(sqlType, 0, 2, flags);
    if (bytes) std::memcpy(v.PData, bytes, n);
    v.PIndicators[0] = indicator;
  }
  void MakeDouble(double d) { Make(sqlDouble, &d, 8, 8); }
  void MakeText(const char* t, std::int64_t ind = -2) {
    // The default -2 stands for the text's own length. Other values go through as they are, so a
    // test can claim a length that differs from the bytes.
    Make(sqlVarChar, t, std::strlen(t), ind == -2 ? std::int64_t(std::strlen(t)) : ind);
  }
  void MakeTimestamp(int y, int mo, int d, int h, int mi, int se) {
    std::uint16_t w[6] = {std::uint16_t(y), std::uint16_t(mo), std::uint16_t(d),
                          std::uint16_t(h), std::uint16_t(mi), std::uint16_t(se)};
    // The six words take 12 bytes, while the indicator gives the full 16 of an ODBC timestamp; the
    // fraction at its end is not set here.
    Make(sqlTimestamp, w, sizeof w, 16);
  }
  // The text replaces what s held before, and the null flag is dropped, so a null and an empty
  // text look alike here.
  std::string DString(bool expectOk = true) {
    bool isNull = false;
    EXPECT_EQ(v.GetDString(0, s, isNull), expectOk);
    return Text(s);
  }

  CSQLValue v;
  utilkit::TDStringA* s = nullptr;
};

TEST_F(Value, LayoutsBySqlType) {
  struct Case {
    std::int16_t sqlType;
    std::uint32_t flags;
    std::int16_t cType;
    std::int32_t elementSize;
  } cases[] = {
      {sqlVarChar, 0, ctChar, 256},        {sqlWLongVarChar, 0, ctChar, 256},  {sqlVarChar, ifUtf8Room, ctChar, 768},
      {sqlInteger, 0, ctDouble, 8},        {sqlBigInt, 0, ctDouble, 8},        {sqlDecimal, ifNumericAsText, ctChar, 32},
      {sqlDate2, 0, ctDate, 6},            {sqlTime, 0, ctTime, 6},            {sqlTimestamp2, 0, ctTimestamp, 16},
      {-85, 0, -85, 26},                   {sqlGuid, 0, ctGuid, 16},           {sqlBit, 0, ctBit, 1},
      {sqlLongVarBinary, 0, ctBinary, 256}, {-150, 0, 0, 0},
  };
  for (const Case& c : cases) {
    v.Init(c.sqlType, 10, 3, c.flags);
    EXPECT_EQ(v.CType, c.cType) << c.sqlType;
    EXPECT_EQ(v.ElementSize, c.elementSize) << c.sqlType;
    EXPECT_EQ(v.BufferSize, c.elementSize * 3) << c.sqlType;
    EXPECT_EQ(v.PData == nullptr, c.elementSize == 0) << c.sqlType;
    // A start value other than null shows that the refused call clears the pointer.
    qk::BYTE* p = reinterpret_cast<qk::BYTE*>(1);
    EXPECT_FALSE(v.GetPDataIndex(3, p));  // row = RowCount
    EXPECT_EQ(p, nullptr);
  }
}

TEST_F(Value, PredicatesOfSqlTypes) {
  for (std::int16_t t : {1, 12, -1, -8, -9, -10}) EXPECT_TRUE(IsStringType(t)) << t;
  for (std::int16_t t : {2, 3, 4, 5, 6, 7, 8, -5, -6}) EXPECT_TRUE(IsNumericType(t)) << t;
  for (std::int16_t t : {2, 3, 6, 7, 8}) EXPECT_TRUE(IsRealNumberType(t)) << t;
  for (std::int16_t t : {4, 5, -5, -6, -7}) EXPECT_FALSE(IsRealNumberType(t)) << t;
  // -7 is the ODBC code of a bit, which counts as boolean and not as a number.
  EXPECT_TRUE(IsBooleanType(-7));
  EXPECT_FALSE(IsNumericType(-7));
  EXPECT_FALSE(IsStringType(-2));
}

TEST_F(Value, NullsAreValuesAndMissingDataFails) {
  MakeDouble(3);
  v.PIndicators[0] = indNull;
  double d = 9;
  bool isNull = false;
  // A null is a successful read: the flag is set and the result becomes 0, replacing the 9.
  EXPECT_TRUE(v.GetLongReal(0, d, isNull));
  EXPECT_EQ(d, 0.0);
  EXPECT_TRUE(isNull);
  utilkit::DStrAssignChars(s, "old", 3);
  EXPECT_EQ(DString(), "");
  // For a null the string itself becomes null, so the old text is released and not just shortened.
  EXPECT_EQ(s, nullptr);
  v.PIndicators[0] = 0;  // no data
  // An indicator of 0 means that nothing was fetched. The call fails and the flag is false, which
  // tells this apart from a null.
  EXPECT_FALSE(v.GetLongReal(0, d, isNull));
  EXPECT_FALSE(isNull);
  EXPECT_FALSE(v.GetLongReal(5, d, isNull));  // no such row
}

TEST_F(Value, DoublesConvert) {
  struct Case {
    double value;
    bool boolean;
    const char* text;
    std::int32_t integer;
  } cases[] = {{2.5, true, "2.5", 2}, {-2.5, true, "-2.5", -2}, {0, false, "0", 0}, {1e6, true, "1000000", 1000000}};
  for (const Case& c : cases) {
    MakeDouble(c.value);
    // Both start as the opposite of what is expected, so a getter that writes nothing is noticed.
    bool b = !c.boolean, isNull = true;
    EXPECT_TRUE(v.GetBoolean(0, b, isNull));
    EXPECT_EQ(b, c.boolean);
    EXPECT_EQ(DString(), c.text);
    std::int32_t i = 99;
    EXPECT_TRUE(v.GetInteger(0, i, isNull));
    // The fraction is cut towards zero: -2.5 gives -2, not -3.
    EXPECT_EQ(i, c.integer);
    v.Done();
  }
  MakeDouble(0);
  utilkit::DStrAssignChars(s, " 12.75xyz", 9);
  // Setting a text that is not wholly a number succeeds but stores 0. The leading 12.75 is not
  // used.
  EXPECT_TRUE(v.SetDString(0, s));
  double d = 0;
  bool isNull;
  v.GetLongReal(0, d, isNull);
  EXPECT_EQ(d, 0.0);  // not a number
  EXPECT_TRUE(v.SetString(0, 4, "12.75"));
  v.GetLongReal(0, d, isNull);
  EXPECT_EQ(d, 12.75);
  EXPECT_TRUE(v.SetBoolean(0, true));
  v.GetLongReal(0, d, isNull);
  EXPECT_EQ(d, 1.0);
  // A column held as a double takes no dates.
  EXPECT_FALSE(v.SetDate(0, vdate::DMYtoDate(1, 1, 2000)));
}

TEST_F(Value, TextsConvert) {
  MakeText("true");
  bool b = false, isNull;
  EXPECT_TRUE(v.GetBoolean(0, b, isNull));
  EXPECT_TRUE(b);
  v.Done();
  MakeText("TRUE");
  EXPECT_TRUE(v.GetBoolean(0, b, isNull));
  EXPECT_FALSE(b);  // exact comparison
  v.Done();
  MakeText("abcdef", 3);  // as many characters as the indicator says
  EXPECT_EQ(DString(), "abc");
  v.Done();
  MakeText(" -12.5 ");
  double d = 0;
  EXPECT_TRUE(v.GetLongReal(0, d, isNull));
  EXPECT_EQ(d, -12.5);
  std::uint32_t card = 7;
  EXPECT_TRUE(v.GetCardinal(0, card, isNull));
  // A negative number has no unsigned form and reads as 0 with success: here -12.5.
  EXPECT_EQ(card, 0u);
  v.Done();
  MakeText("12x");
  // Reading is stricter than setting: a text column with characters after the number makes the
  // getter fail.
  EXPECT_FALSE(v.GetLongReal(0, d, isNull));
  v.Done();
  // Setters write within the row's indicator and never change it.
  MakeText("................", 16);
  // With 17 digits the text has 19 characters, but the row's indicator allows 16, so the last
  // three are lost.
  EXPECT_TRUE(v.SetLongReal(0, 0.1));
  EXPECT_EQ(DString(), "0.10000000000000001"s.substr(0, 16));  // 17 digits, cut at the indicator
  EXPECT_EQ(v.PIndicators[0], 16);
  EXPECT_TRUE(v.SetBoolean(0, false));
  // The indicator still says 16 after "false" is written, so the buffer is read up to its NUL and
  // not by that length.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.PData)), "false");
  v.Done();
  // A numeric column held as text.
  double value = 0;
  Make(sqlNumeric, "  3.25", 6, 6, ifNumericAsText);
  EXPECT_EQ(v.ElementSize, 32);
  EXPECT_TRUE(v.GetLongReal(0, value, isNull));
  EXPECT_EQ(value, 3.25);
}

TEST_F(Value, TextsLongerThanTheElementAreCut) {
  std::string big(300, 'x');
  Make(sqlVarChar, big.data(), 256, 300);  // the driver's length is beyond the buffer
  // One byte of the 256 is kept for the NUL, whatever length the driver reports.
  EXPECT_EQ(DString().size(), 255u);
  v.PIndicators[0] = indNoTotal;
  EXPECT_EQ(DString().size(), 255u);
}

TEST_F(Value, BitsTakeTextsInAnyCase) {
  struct Case {
    const char* text;
    // The value before is mostly the opposite of the expected one. "maybe" and the empty text mean
    // neither true nor false, so the bit must stay as it was while the call still succeeds.
    qk::BYTE before, after;
  } cases[] = {{"TRUE", 0, 1}, {"1", 0, 1}, {"False", 1, 0}, {"0", 1, 0}, {"maybe", 1, 1}, {"", 0, 0}};
  for (const Case& c : cases) {
    Make(sqlBit, &c.before, 1, 1);
    utilkit::DStrAssignChars(s, c.text, qk::DWORD(std::strlen(c.text)));
    EXPECT_TRUE(v.SetDString(0, s));
    EXPECT_EQ(v.PData[0], c.after) << c.text;
    EXPECT_EQ(DString(), c.after ? "true" : "false");
    v.Done();
  }
}

TEST_F(Value, DatesAndTimesAsTextsAndNumbers) {
  // 30.12.1899 stands for no date. A date column holding it yields no text, although GetDate still
  // returns the day.
  std::uint16_t noDate[3] = {1899, 12, 30};
  Make(sqlDate, noDate, 6, 6);
  DString(false);
  std::int32_t date = 0;
  bool isNull;
  EXPECT_TRUE(v.GetDate(0, date, isNull));
  EXPECT_EQ(date, vdate::DMYtoDate(30, 12, 1899));
  v.Done();
  MakeTimestamp(1899, 12, 30, 14, 5, 9);
  // The date part is left out for that day, but the blank before the time remains.
  EXPECT_EQ(DString(), " 14:05:09");
  v.Done();
  MakeTimestamp(2004, 12, 24, 14, 5, 9);
  EXPECT_EQ(DString(), "24.12.2004  14:05:09");
  std::int32_t time = 0;
  EXPECT_TRUE(v.GetTime(0, time, isNull));
  EXPECT_EQ(time, vdate::HMStoTime(14, 5, 9));
  // Texts parsed with the user's formats.
  utilkit::DStrAssignChars(s, " 1.2.2003   7.08.09", 19);
  // Extra blanks before and between the parts are skipped: the 19 characters give 1.2.2003 and
  // 7:08:09.
  EXPECT_TRUE(v.SetDString(0, s));
  EXPECT_EQ(DString(), "1.2.2003  7:08:09");
  utilkit::DStrAssignChars(s, "10.11.12", 8);  // no blank: a time only
  EXPECT_TRUE(v.SetDString(0, s));
  v.GetDate(0, date, isNull);
  // A text without a date sets the date part to zeros and does not keep 1.2.2003 from before.
  EXPECT_EQ(DString(), "0.0.0000  10:11:12");
  EXPECT_TRUE(v.SetDate(0, vdate::DMYtoDate(29, 2, 2024)));
  EXPECT_TRUE(v.SetTime(0, vdate::HMStoTime(23, 59, 58)));
  // Had either setter cleared the other part, the date or the time would be missing here.
  EXPECT_EQ(DString(), "29.2.2024  23:59:58");
  v.Done();
  std::uint16_t t[3] = {0, 0, 0};
  Make(sqlTime, t, 6, 6);
  utilkit::DStrAssignChars(s, "13.14.15", 8);
  EXPECT_TRUE(v.SetDString(0, s));
  EXPECT_EQ(DString(), "13:14:15");
  // A time column holds no date, so reading one and setting one both fail.
  EXPECT_FALSE(v.GetDate(0, date, isNull));
  EXPECT_FALSE(v.SetDate(0, 1));
}

TEST_F(Value, DriverTextsTurnIntoTheCodePage) {
  const char* utf8 = "Řeka \xE4\xB8\xAD";  // "Řeka" and a character CP1250 lacks
  v.Init(sqlVarChar, 0, 2, ifUtf8Room);
  std::memcpy(v.PData, utf8, std::strlen(utf8));
  v.PIndicators[0] = std::int64_t(std::strlen(utf8));
  v.PIndicators[1] = indNull;
  v.Utf8RowsToAnsi(2);
  // Nine bytes shrink to six characters: the first letter goes from two bytes to one, and the
  // three-byte character becomes a question mark. The indicator has to follow, or stale bytes
  // would be read after the text.
  EXPECT_EQ(v.PIndicators[0], 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.PData), 6), "\xD8" "eka ?");
  EXPECT_EQ(v.PIndicators[1], indNull);
}

TEST_F(Value, PlainDriverTextsAreKeptAndCut) {
  // Rows of plain ASCII: the indicator becomes the text's length (at most
  // 255), and the text ends with a NUL.
  const std::string longText(300, 'a');
  v.Init(sqlVarChar, 0, 4, ifUtf8Room);
  std::memset(v.PData, '#', std::size_t(v.BufferSize));  // what an earlier fetch left
  std::memcpy(v.PData, "2453371.50000000:00000001", 26);
  v.PIndicators[0] = 25;
  std::memcpy(v.PData + 768, longText.data(), longText.size());
  v.PIndicators[1] = std::int64_t(longText.size());
  // The length is unknown for this row, so the text ends at its first NUL and the indicator
  // becomes 3.
  std::memcpy(v.PData + 2 * 768, "abc\0def", 8);
  v.PIndicators[2] = indNoTotal;
  v.PIndicators[3] = 0;  // not fetched
  v.Utf8RowsToAnsi(4);
  EXPECT_EQ(v.PIndicators[0], 25);
  EXPECT_STREQ(reinterpret_cast<char*>(v.PData), "2453371.50000000:00000001");
  EXPECT_EQ(v.PIndicators[1], 255);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.PData + 768)), longText.substr(0, 255));
  EXPECT_EQ(v.PIndicators[2], 3);
  EXPECT_EQ(v.PIndicators[3], 0);
  // A row without data is not touched, not even by a terminator at its start.
  EXPECT_EQ(v.PData[3 * 768], '#');
}

TEST_F(Value, TextsGoIntoArraysWithinTheirBounds) {
  v.Init(sqlVarChar, 0, 4, 0);
  std::memcpy(v.PData, "hello world", 11);
  v.PIndicators[0] = 11;
  v.PIndicators[1] = indNull;
  v.PIndicators[2] = 0;  // no data
  // Row 3 starts at byte 768. Its indicator allows three of the six characters.
  std::memcpy(v.PData + 3 * 256, "abcdef", 6);
  v.PIndicators[3] = 3;
  struct Case {
    std::uint32_t row;
    qk::DWORD high;
    bool ok, isNull;
    std::string text;
  } cases[] = {{0, 63, true, false, "hello world"}, {0, 4, true, false, "hello"}, {1, 63, true, true, ""},
               {2, 63, false, false, ""},            {3, 63, true, false, "abc"},  {7, 63, false, false, ""}};
  for (const Case& c : cases) {
    char out[64];
    // The filler shows where writing stops. With highest index 4, "hello" takes positions 0 to 4
    // without a NUL, and position 5 must still hold the filler.
    std::memset(out, '#', sizeof out);
    bool isNull = !c.isNull;
    EXPECT_EQ(v.GetString(c.row, c.high, out, isNull), c.ok) << c.row << "/" << c.high;
    EXPECT_EQ(isNull, c.isNull) << c.row;
    EXPECT_EQ(std::string(out, c.text.size()), c.text) << c.row << "/" << c.high;
    // The array ends after the text unless the text fills it.
    if (c.text.size() <= c.high) EXPECT_EQ(out[c.text.size()], 0) << c.row << "/" << c.high;
    else EXPECT_EQ(out[c.high + 1], '#');
  }
}

TEST_F(Value, RowsWithClearedIndicatorsReadAsNoData) {
  MakeDouble(2.5);
  double d = 0;
  bool isNull = true;
  ASSERT_TRUE(v.GetLongReal(0, d, isNull));
  // Only the indicators say whether a row has data, so clearing them is enough to make a value
  // that was readable a moment ago fail.
  v.ClearIndicators();
  EXPECT_FALSE(v.GetLongReal(0, d, isNull));
  EXPECT_FALSE(v.IsValidData(0));
  EXPECT_EQ(v.PIndicators[1], 0);
}

TEST(Field, ShowFieldWritesLabelledLines) {
  std::vector<std::string> lines;
  dbgcon::SetSink([&](const std::string& l) { lines.push_back(l); });
  dbgcon::Enable(true);
  CField f;
  std::strcpy(f.FieldName, "id");
  f.DataType = 4;
  f.ShowField();
  dbgcon::Enable(false);
  // The sink refers to the local vector and is removed before the ASSERT below, which returns from
  // the test when it fails.
  dbgcon::SetSink({});
  // The count is checked first because the lines are then read by index, up to 11. The last one is
  // empty and closes the field's block.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "FieldName   : id");
  EXPECT_EQ(lines[2], "  DataType  : 4");
  EXPECT_EQ(lines[10], "  Default   : ");
  EXPECT_EQ(lines[11], "");
}

}  // namespace
