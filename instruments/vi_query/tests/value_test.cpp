// The column values: bindings by type, every getter and setter per type
// group, NULLs, time stamps, bit words, and the date and time readers
// under the C locale (d.M.yyyy, H:mm:ss) and a 12-hour test locale
// (MM/dd/yyyy, hh:mm:ss tt) that the test compiles for itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "utilkit/dstring.h"
#include "views/vdate.h"
#include "vi_odbc/value.h"

namespace {

using namespace vi_odbc;
namespace fs = std::filesystem;

// Exercises CSQLValue on its own, with no database: MadeValue binds a value to an SQL type,
// SetText or PutRecord fills it, and ValueText or a typed getter reads it back. The readers of
// dates and times are also called directly. Both follow the locale in the process environment,
// which all tests share, so a fixture sets it before the body of each test that depends on it.
// Dynamic strings taken from a value are released by the test, and long values end with Done.
std::string ValueText(const CSQLValue& v, bool showNull = true) {
  char buf[257] = {};  // room for a full text and a terminator
  // 255 is the highest index to fill, so up to 256 characters can arrive. The 257th byte stays
  // zero from the initialisation and ends the text.
  v.GetString(showNull, 255, buf);
  return buf;
}

// n starts at 0 and is tested before c is used, so a null or empty string gives an empty text.
std::string ValueDText(const utilkit::TDStringA* s) {
  const char* c = nullptr;
  qk::DWORD n = 0;
  utilkit::DStrGet(s, c, n);
  return n ? std::string(c, n) : std::string();
}

// Puts a record in as if it had been fetched, past the setters and their checks. The record must
// be plain data of the layout the value is bound to and must fit in Data. The indicator is set as
// well, so that the value does not count as NULL.
template <class T>
void PutRecord(CSQLValue& v, const T& record) {
  std::memcpy(v.Data, &record, sizeof record);
  v.Indicator = sizeof record;
}

// False means that the value refused the text.
bool SetText(CSQLValue& v, const std::string& s) { return v.SetString(qk::DWORD(s.size()), s.c_str()); }

CSQLValue MadeValue(std::int16_t type, std::uint32_t flags = 0) {
  CSQLValue v;
  v.Init(type, flags);
  return v;
}

// The C locale: what a Czech installation shows.
class CzechLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // LC_ALL outranks LC_TIME and both outrank LANG, so LANG alone would have no effect while
    // either of them is set.
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
    setenv("LANG", "C", 1);
  }
};

// A 12-hour locale compiled into a temporary folder (LOCPATH), once.
class UsLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test programs that run at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("vi_query_locale_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const std::string cmd = "localedef -i en_US -f UTF-8 '" + (folder_ / "en_US.UTF-8").string() + "' >/dev/null 2>&1";
    // A non-zero exit still counts as ready if LC_TIME was written, as that is the category with
    // the date and time formats.
    ready_ = std::system(cmd.c_str()) == 0 || fs::exists(folder_ / "en_US.UTF-8" / "LC_TIME");
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }
  void SetUp() override {
    // A machine without the locale sources skips these tests instead of failing them.
    if (!ready_) GTEST_SKIP() << "localedef cannot make the en_US locale here";
    // LOCPATH makes the C library look for compiled locales in this folder.
    setenv("LOCPATH", folder_.c_str(), 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
  }
  void TearDown() override {
    // Both are removed so that later tests do not inherit the 12-hour formats.
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
  }
  static inline fs::path folder_;
  static inline bool ready_ = false;
};

TEST(SQLValue, InitChoosesTheBindingByType) {
  // Short texts get a fixed 256 bytes, while long ones get 0 because they live in a dynamic
  // string. With flag 1 the numeric types are bound as text instead of a double. A date or a time
  // is three 16-bit fields, 6 bytes; a time stamp is six of them and a 32-bit fraction, 16 bytes.
  struct Case {
    std::int16_t type;
    std::uint32_t flags;
    std::int16_t cType;
    std::uint32_t length;
  } cases[] = {
      {stChar, 0, ctChar, 256},      {stVarChar, 0, ctChar, 256},     {stWChar, 0, ctChar, 256},
      {stWVarChar, 0, ctChar, 256},  {stGuid, 0, ctChar, 256},        {stLongVarChar, 0, ctChar, 0},
      {stWLongVarChar, 0, ctChar, 0}, {stBit, 0, ctBit, 1},           {stDouble, 0, ctDouble, 8},
      {stNumeric, 1, ctChar, 256},   {stInteger, 0, ctDouble, 8},     {stBigInt, 1, ctChar, 256},
      {stVarBinary, 0, ctBinary, 256}, {stDate, 0, ctDate, 6},         {stTime, 0, ctTime, 6},
      {stTimestamp, 0, ctTimestamp, 16},
  };
  for (const auto& c : cases) {
    CSQLValue v = MadeValue(c.type, c.flags);
    EXPECT_EQ(v.CType, c.cType) << c.type;
    EXPECT_EQ(v.BufferLength, c.length) << c.type;
    // The answer goes by the SQL type, not by the binding, so binding a number as text does not
    // change it.
    EXPECT_EQ(v.IsNumber(), IsRealType(c.type) || IsIntegerType(c.type)) << c.type;
  }
  // An unknown code keeps the binding it had.
  CSQLValue v = MadeValue(stDouble);
  // 101 is a code that Init does not know, so the double binding of 8 bytes stays.
  v.Init(101, 0);
  EXPECT_EQ(v.CType, ctDouble);
  EXPECT_EQ(v.BufferLength, 8u);
}

TEST_F(CzechLocale, NullReadsAsTheMarkOrNothing) {
  for (std::int16_t type : std::initializer_list<std::int16_t>{stVarChar, stDouble, stInteger, stDate, stTimestamp, stBit, stLongVarChar}) {
    CSQLValue v = MadeValue(type);
    v.Indicator = kNullData;
    EXPECT_TRUE(v.IsNULL());
    EXPECT_EQ(ValueText(v, true), "<NULL>") << type;
    EXPECT_EQ(ValueText(v, false), "") << type;
    utilkit::TDStringA* d = nullptr;
    // Without the mark a NULL leaves the string null; with it a string is made, which the test
    // must release below.
    v.GetDString(false, d);
    EXPECT_EQ(d, nullptr) << type;
    v.GetDString(true, d);
    EXPECT_EQ(ValueDText(d), "<NULL>");
    utilkit::DStrAssign(d, nullptr);
    // The typed getters give zero or false for NULL, so only IsNULL tells it from a stored zero.
    EXPECT_EQ(v.GetLongReal(), 0.0);
    EXPECT_EQ(v.GetDate(), 0);
    EXPECT_FALSE(v.GetBoolean());
    v.Done();
  }
}

TEST_F(CzechLocale, NumbersConvertByTheirGroup) {
  CSQLValue real = MadeValue(stDouble);
  EXPECT_TRUE(real.SetLongReal(0.1));
  EXPECT_EQ(ValueText(real), "0.1");  // 17 digits requested, the shortest exact text
  EXPECT_TRUE(SetText(real, "2.5"));
  EXPECT_DOUBLE_EQ(real.GetLongReal(), 2.5);
  EXPECT_FALSE(SetText(real, "abc"));
  EXPECT_DOUBLE_EQ(real.GetLongReal(), 2.5);  // a failed parse stores nothing
  // Any number but zero reads as true, here 2.5.
  EXPECT_TRUE(real.GetBoolean());
  EXPECT_TRUE(real.SetBoolean(false));
  EXPECT_EQ(real.GetLongReal(), 0.0);

  CSQLValue integer = MadeValue(stInteger);
  EXPECT_TRUE(SetText(integer, "-42"));
  EXPECT_EQ(ValueText(integer), "-42");
  // An integer is bound as a double, which could hold 4.5, so the setter itself has to refuse the
  // fraction.
  EXPECT_FALSE(SetText(integer, "4.5"));
  EXPECT_TRUE(integer.SetDate(1000));  // every type takes a date...
  EXPECT_EQ(integer.GetDate(), 0);     // ...and a number is none

  CSQLValue asText = MadeValue(stNumeric, vfNumericAsText);
  EXPECT_TRUE(SetText(asText, " 12.75 "));
  EXPECT_EQ(ValueText(asText), " 12.75 ");  // kept as the driver's text
  EXPECT_DOUBLE_EQ(asText.GetLongReal(), 12.75);
  EXPECT_TRUE(asText.SetBoolean(true));
  EXPECT_EQ(ValueText(asText), "true");

  CSQLValue text = MadeValue(stVarChar);
  EXPECT_TRUE(text.SetLongReal(1.5));
  EXPECT_EQ(ValueText(text), "1.5");
  // The spaces are stored as given and are skipped only when the text is read as a number.
  EXPECT_TRUE(SetText(text, "  3.25 "));
  EXPECT_DOUBLE_EQ(text.GetLongReal(), 3.25);
  EXPECT_TRUE(text.SetBoolean(true));
  EXPECT_EQ(ValueText(text), "true");
  // Reading a text as a boolean ignores both the case and the surrounding spaces.
  EXPECT_TRUE(SetText(text, " TRUE "));
  EXPECT_TRUE(text.GetBoolean());
  // A text is marked as ended by its terminator instead of by a byte count.
  EXPECT_EQ(text.Indicator, kNts);

  // None of these types takes a number. Type 0 is what Done leaves behind.
  for (std::int16_t type : std::initializer_list<std::int16_t>{stVarBinary, stDate, stTime, stTimestamp, stGuid, 0}) {
    CSQLValue v = MadeValue(type);
    EXPECT_FALSE(v.SetLongReal(1.0)) << type;
  }
  CSQLValue binary = MadeValue(stBinary);
  EXPECT_FALSE(SetText(binary, "x"));
  EXPECT_EQ(ValueText(binary), "");
}

TEST_F(CzechLocale, BitWordsAndTexts) {
  CSQLValue bit = MadeValue(stBit);
  struct Case {
    const char* word;
    bool ok;
    bool value;
  } cases[] = {{"1", true, true},  {"TRUE", true, true},   {"True", true, true}, {"0", true, false},
               {"false", true, false}, {"yes", false, false}, {"2", false, false}, {"", false, false}};
  for (const auto& c : cases) {
    // 7 is neither of the two bit values, so a refused word that still wrote something would show.
    bit.Data[0] = 7;
    EXPECT_EQ(SetText(bit, c.word), c.ok) << c.word;
    if (c.ok) {
      EXPECT_EQ(bit.Data[0], c.value ? 1 : 0) << c.word;
    }
    if (!c.ok) {
      EXPECT_EQ(bit.Data[0], 7) << c.word;
    }
  }
  EXPECT_TRUE(bit.SetBoolean(true));
  EXPECT_EQ(ValueText(bit), "true");
  EXPECT_EQ(bit.GetLongReal(), 1.0);
  EXPECT_TRUE(bit.SetLongReal(0.0));
  EXPECT_EQ(ValueText(bit), "false");
}

TEST_F(CzechLocale, LongTextsLiveInTheDynamicString) {
  CSQLValue v = MadeValue(stLongVarChar);
  // No string is made until a text is stored, so a new long value has a null one.
  EXPECT_EQ(v.LongText(), nullptr);
  const std::string big(1000, 'x');
  utilkit::TDStringA* src = nullptr;
  utilkit::DStrAssignChars(src, big.data(), qk::DWORD(big.size()));
  EXPECT_TRUE(v.SetDString(src));
  utilkit::TDStringA* out = nullptr;
  v.GetDString(false, out);
  EXPECT_EQ(ValueDText(out), big);  // whole, not cut at 255
  EXPECT_EQ(ValueText(v).size(), 256u);  // a buffer gets what fits (highest index 255)
  // Other types go into the same dynamic string as text: the boolean becomes "true", and 2.0 is
  // read back as a number.
  EXPECT_TRUE(v.SetBoolean(true));
  EXPECT_EQ(ValueDText(v.LongText()), "true");
  EXPECT_TRUE(v.SetLongReal(2.0));
  EXPECT_DOUBLE_EQ(v.GetLongReal(), 2.0);
  // src and out belong to the test and are released by assigning null. The value's own string is
  // left to Done, which also sets the type back to 0.
  utilkit::DStrAssign(src, nullptr);
  utilkit::DStrAssign(out, nullptr);
  v.Done();
  EXPECT_EQ(v.SQLType, 0);
}

TEST_F(CzechLocale, TimestampsAndDatesReadWithTheLocale) {
  CSQLValue ts = MadeValue(stTimestamp);
  // Day, month and hour are written without a leading zero, minutes and seconds with one, and two
  // spaces part the date from the time.
  PutRecord(ts, TSQLTimestamp{2005, 3, 1, 8, 5, 0, 0});
  EXPECT_EQ(ValueText(ts), "1.3.2005  8:05:00");
  EXPECT_EQ(ts.GetDate(), vdate::DMYtoDate(1, 3, 2005));
  EXPECT_EQ(ts.GetTime(), vdate::HMStoTime(8, 5, 0));
  // 30.12.1899 stands for no date, so only the time is written, after a single space. The date
  // column below gives an empty text for the same day.
  PutRecord(ts, TSQLTimestamp{1899, 12, 30, 10, 20, 30, 0});
  EXPECT_EQ(ValueText(ts), " 10:20:30");

  CSQLValue date = MadeValue(stDate);
  PutRecord(date, TSQLDate{1899, 12, 30});
  EXPECT_EQ(ValueText(date), "");
  EXPECT_TRUE(SetText(date, "24.12.2004"));
  EXPECT_EQ(ValueText(date), "24.12.2004");
  EXPECT_EQ(date.GetDate(), vdate::DMYtoDate(24, 12, 2004));

  CSQLValue time = MadeValue(stTime);
  EXPECT_TRUE(time.SetTime(vdate::HMStoTime(23, 59, 1)));
  EXPECT_EQ(ValueText(time), "23:59:01");

  // A date or a time alone into a time stamp sets only its own parts.
  PutRecord(ts, TSQLTimestamp{2000, 1, 2, 3, 4, 5, 0});
  EXPECT_TRUE(SetText(ts, "1.3.2005"));
  EXPECT_EQ(ValueText(ts), "1.3.2005  3:04:05");
  EXPECT_TRUE(SetText(ts, "10:20:30"));
  EXPECT_EQ(ValueText(ts), "1.3.2005  10:20:30");
  // The form is right but the day does not exist, so the text is refused, as is hour 25 below.
  EXPECT_FALSE(SetText(ts, "31.2.2005"));
  EXPECT_FALSE(SetText(ts, "25:00:00"));
  EXPECT_TRUE(SetText(ts, "2.4.2006  11:12:13"));
  EXPECT_EQ(ValueText(ts), "2.4.2006  11:12:13");
  // Minute 75 spoils the whole text: nothing is stored, and the value keeps what it had.
  EXPECT_FALSE(SetText(ts, "2.4.2006 11:75:13"));  // both parts must be valid
  EXPECT_EQ(ValueText(ts), "2.4.2006  11:12:13");
  // Each setter replaces only its own half, so both are needed to get from 2.4.2006 11:12:13 to
  // 5.6.2007 1:02:03.
  EXPECT_TRUE(ts.SetDate(vdate::DMYtoDate(5, 6, 2007)));
  EXPECT_TRUE(ts.SetTime(vdate::HMStoTime(1, 2, 3)));
  EXPECT_EQ(ValueText(ts), "5.6.2007  1:02:03");

  // Texts read as dates and times.
  CSQLValue text = MadeValue(stVarChar);
  EXPECT_TRUE(text.SetDate(vdate::DMYtoDate(1, 3, 2005)));
  EXPECT_EQ(ValueText(text), "1.3.2005");
  EXPECT_EQ(text.GetDate(), vdate::DMYtoDate(1, 3, 2005));
  EXPECT_TRUE(SetText(text, " 7:08:09 "));
  EXPECT_EQ(text.GetTime(), vdate::HMStoTime(7, 8, 9));
  // A part beyond the records' 16 bits reads as none, never as an overflow.
  EXPECT_TRUE(SetText(text, "4000000000:00:05"));
  // The hour 4000000000 is above 65535 and counts as 0, which leaves 0:00:05, or 5 seconds.
  EXPECT_EQ(text.GetTime(), 5);
  EXPECT_TRUE(SetText(text, "1.1.99999999"));
  // Only the year is dropped to 0; the day and the month are kept.
  EXPECT_EQ(text.GetDate(), vdate::DMYtoDate(1, 1, 0));
}

TEST_F(CzechLocale, DateReaderFollowsTheShortFormat) {
  // Numbers fill the fields in the order of d.M.yyyy with no check of their range, so "2005" alone
  // becomes the day. Spaces around the parts are skipped.
  struct Case {
    const char* text;
    unsigned day, month, year;
  } cases[] = {{"1.3.2005", 1, 3, 2005}, {"2005", 2005, 0, 0}, {"", 0, 0, 0}, {" 24. 12. 2004 ", 24, 12, 2004}};
  for (const auto& c : cases) {
    // 99 shows that all three outputs are written, with 0 for a part that the text does not have.
    unsigned d = 99, m = 99, y = 99;
    WinDateStringToDMY(qk::DWORD(std::strlen(c.text)), c.text, d, m, y);
    EXPECT_EQ(d, c.day) << c.text;
    EXPECT_EQ(m, c.month) << c.text;
    EXPECT_EQ(y, c.year) << c.text;
  }
  unsigned h = 0, mi = 0, s = 0;
  WinTimeStringToHMS(8, "08:30:00", h, mi, s);
  EXPECT_EQ(h, 8u);
  EXPECT_EQ(mi, 30u);
}

TEST_F(UsLocale, TwelveHourTimesAndMonthFirstDates) {
  unsigned d = 0, m = 0, y = 0;
  // The same digits read month first: 3/1/2005 is 1 March.
  WinDateStringToDMY(8, "3/1/2005", d, m, y);
  EXPECT_EQ(d, 1u);
  EXPECT_EQ(m, 3u);
  EXPECT_EQ(y, 2005u);
  d = m = y = 99;
  WinDateStringToDMY(3, "2005", d, m, y);
  EXPECT_EQ(m, 2005u);  // the first number fills the format's first field
  EXPECT_EQ(d, 0u);
  // PM adds 12 to the hour, so 08 becomes 20, but 12 PM stays 12.
  struct Case {
    const char* text;
    unsigned hour, minute, second;
  } cases[] = {{"08:30:00 PM", 20, 30, 0}, {"12:30:00 PM", 12, 30, 0}, {"12:10:00 AM", 12, 10, 0},
               {"07:05:09 AM", 7, 5, 9}};
  for (const auto& c : cases) {
    unsigned h = 0, mi = 0, s = 0;
    WinTimeStringToHMS(qk::DWORD(std::strlen(c.text)), c.text, h, mi, s);
    EXPECT_EQ(h, c.hour) << c.text;
    EXPECT_EQ(mi, c.minute) << c.text;
    EXPECT_EQ(s, c.second) << c.text;
  }
  // The values use the same formats.
  CSQLValue time = MadeValue(stTime);
  EXPECT_TRUE(SetText(time, "08:30:00 PM"));
  EXPECT_EQ(time.GetTime(), vdate::HMStoTime(20, 30, 0));
  EXPECT_EQ(ValueText(time), "08:30:00 PM");
  CSQLValue date = MadeValue(stDate);
  EXPECT_TRUE(SetText(date, "3/1/2005"));
  EXPECT_EQ(date.GetDate(), vdate::DMYtoDate(1, 3, 2005));
  // Reading accepts the parts without leading zeros, while writing pads them to the two digits of
  // MM/dd.
  EXPECT_EQ(ValueText(date), "03/01/2005");
}

}  // namespace
