// Date and time texts read with patterns, and archive file names.
#include "odbclink/datetext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "views/vdate.h"

namespace {

using namespace odbclink;

// Runs the date and time readers, the archive name decoder and the base-38 code functions against
// texts with known answers. The readers return their results through reference arguments, so the
// pattern tests preset these with a marker that no text here spells out, and a part the pattern
// lacks must still hold it afterwards. Lengths and capacities go in as the highest index, one less
// than the count. An archive code packs a day and a minute into one number, which is read out of
// file names and also written and read back.
constexpr unsigned kUntouched = 77;

TEST(DateText, DatesReadByThePatternsLetters) {
  struct Case {
    const char* pattern;
    const char* text;
    unsigned day, month, year;
  } cases[] = {
      {"d.M.yyyy", "24.12.2004", 24, 12, 2004},
      {"d.M.yyyy", "24.12.04", 24, 12, 4},          // as written: no century added
      {"M/d/yyyy", "12/24/2004", 24, 12, 2004},
      {"yyyy-MM-dd", "2004-12-24", 24, 12, 2004},
      {"d.M.yyyy", " 5 . 6 . 2007 ", 5, 6, 2007},
      {"d.M.yyyy", "24.12", 24, 12, 0},             // a missing value token reads as 0
      {"d.M", "24.12.2004", 24, 12, kUntouched},    // no year in the pattern
      {"", "24.12.2004", kUntouched, kUntouched, kUntouched},
  };
  for (const Case& c : cases) {
    unsigned d = kUntouched, m = kUntouched, y = kUntouched;
    DateStringToDMYWith(c.pattern, c.text, d, m, y);
    EXPECT_EQ(d, c.day) << c.pattern << " " << c.text;
    EXPECT_EQ(m, c.month) << c.pattern << " " << c.text;
    EXPECT_EQ(y, c.year) << c.pattern << " " << c.text;
  }
}

TEST(DateText, TimesReadWithTheEveningDesignator) {
  struct Case {
    const char* pattern;
    const char* pm;
    const char* text;
    unsigned hour, minute, second;
  } cases[] = {
      {"H.mm.ss", "", "14.05.09", 14, 5, 9},
      {"hh:mm:ss tt", "PM", "02:05:09 PM", 14, 5, 9},
      {"hh:mm:ss tt", "PM", "02:05:09 AM", 2, 5, 9},
      {"h:mm tt", "odp.", "12:30 odp.", 12, 30, kUntouched},  // noon stays 12
      {"hh:mm:ss tt", "PM", "08:30:00 PM", 20, 30, 0},
      {"hh:mm:ss tt", "PM", "12:10:00 AM", 12, 10, 0},
      {"H:mm", "", "7:45", 7, 45, kUntouched},
  };
  for (const Case& c : cases) {
    unsigned h = kUntouched, m = kUntouched, s = kUntouched;
    std::string pm = c.pm;
    // The designator goes in whole and as its first character, for instance "PM" and "P"; an empty
    // one stays empty in both. When the text carries it, an hour below 12 gains 12, so 02:05:09 PM
    // gives 14.
    TimeStringToHMSWith(c.pattern, pm, pm.substr(0, pm.empty() ? 0 : 1), c.text, h, m, s);
    EXPECT_EQ(h, c.hour) << c.text;
    EXPECT_EQ(m, c.minute) << c.text;
    EXPECT_EQ(s, c.second) << c.text;
  }
}

TEST(DateText, UserFormatsOfTheCLocale) {
  // LC_ALL outranks LC_TIME, which outranks LANG. Both must go, or the formats would depend on the
  // machine that runs the test.
  setenv("LANG", "C", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_TIME");
  unsigned d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0;
  WinDateStringToDMY(9, "24.12.2004", d, m, y);
  // The year counts modulo 100, so a reader that gives 4 and one that gives 2004 both pass: 240000
  // + 1200 + 4 = 241204.
  EXPECT_EQ(d * 10000 + m * 100 + y % 100, 241204u);
  WinTimeStringToHMS(7, "14.05.09", h, mi, s);
  EXPECT_EQ(h * 10000 + mi * 100 + s, 140509u);
}

TEST(DateText, ArchiveNames) {
  setenv("LANG", "C", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_TIME");
  struct Case {
    const char* name;
    bool ok;
    const char* date;
    const char* time;
  } cases[] = {
      {"A$$$$$.arc", true, "1.1.1988", "0:00:00"},
      {"$$$$$", false, "", ""},                       // the code alone is too short
      {"$$$$$.arc", false, "", ""},
      {"C:\\data\\x$$$ZV.arc", true, "1.1.1988", "23:59:00"},
      {"/var/qk/x$$$zv", true, "1.1.1988", "23:59:00"},  // lower case is accepted
      {"x$$$ZW.arc", false, "", ""},                   // minute 1440
      {"xA5YYJ.arc", true, "24.12.2004", "14:05:00"},
      {"C:\\arch\\ARCHIV01A5YYJ.DBF", true, "24.12.2004", "14:05:00"},  // long prefix: last five only
      {"ARCHIV01#A5YYJ", true, "24.12.2004", "14:05:00"},  // what precedes the code is not read
      {"xZZYHK", true, "17.12.2040", "0:00:00"},
      {"xZZZZZ", false, "", ""},                       // 17 December 2040, minute 2143
      {"x$$#$$", false, "", ""},                       // not in the alphabet
  };
  for (const Case& c : cases) {
    char date[32] = "junk", time[32] = "junk";
    std::string n = c.name;
    // The code is a base-38 number in which $ is 0, 5 is 6, A is 12 and Z is 37. It holds the days
    // since 1.1.1988 times 4096 plus the minute of the day: A5YYJ is 25404237 = 6202 * 4096 + 845,
    // which is 24.12.2004 at 14:05.
    EXPECT_EQ(DecodeArchiveFileName(std::uint32_t(n.size() - 1), n.c_str(), sizeof date - 1, date,
                                    sizeof time - 1, time),
              c.ok)
        << c.name;
    // A refused name must leave both texts empty, not with the junk they held before the call.
    EXPECT_STREQ(date, c.date) << c.name;
    EXPECT_STREQ(time, c.time) << c.name;
  }
  char small[5];
  // The five characters fill the array and leave no room for a NUL, hence the comparison by length
  // below. A null time array is accepted when only the date is wanted.
  ASSERT_TRUE(DecodeArchiveFileName(9, "xA5YYJ.arc", sizeof small - 1, small, 0, nullptr));
  EXPECT_EQ(std::string(small, 5), "24.12");  // cut to its capacity
}

}  // namespace

namespace {

using namespace odbclink;

TEST(DateText, ArchiveCodesBothWays) {
  // 38 is the first code of two digits. 79237120 is midnight of 18.12.2040 and lies above
  // 79235167, the most that five digits can hold, and the largest 32-bit number takes seven.
  for (std::uint32_t code : {0u, 37u, 38u, 25735528u, 79237120u, 0xFFFFFFFFu}) {
    char digits[16];
    WriteArchiveCode(code, sizeof digits - 1, digits);
    std::uint32_t back = 1;
    ASSERT_TRUE(ReadArchiveCode(digits, std::strlen(digits), back)) << digits;
    EXPECT_EQ(code, back);
  }
  char digits[16];
  WriteArchiveCode(0, sizeof digits - 1, digits);
  EXPECT_STREQ("$", digits);
  std::uint32_t code = 0;
  EXPECT_FALSE(ReadArchiveCode("ZZZZZZZ", 7, code));  // beyond 32 bits
  EXPECT_FALSE(ReadArchiveCode("", 0, code));
  // A name after 17 December 2040 has six code characters, all read.
  const std::int32_t day = vdate::DMYtoDate(18, 12, 1652) - vdate::DMYtoDate(1, 1, 1600);
  // Leap years fall alike from 1600 to 1652 and from 1988 to 2040, so day is 19345. With minute 75
  // the code is 79237195, too large for five digits, and it must come back as 18.12.2040 at 1:15.
  WriteArchiveCode(std::uint32_t(day) * 4096 + 75, sizeof digits - 1, digits);
  ASSERT_EQ(6u, std::strlen(digits));
  const std::string name = std::string("ARC") + digits + ".DBF";
  std::int32_t y, mo, d, h, mi;
  ASSERT_TRUE(DecodeArchiveCode(DWORD(name.size() - 1), name.c_str(), y, mo, d, h, mi));
  EXPECT_EQ(2040, y);
  EXPECT_EQ(12, mo);
  EXPECT_EQ(18, d);
  EXPECT_EQ(1, h);
  EXPECT_EQ(15, mi);
}

}  // namespace
