// HTTP dates both ways, their order, and the status texts.
#include <gtest/gtest.h>

#include "httplink/httpdate.h"
#include "httplink/protocol.h"

namespace {

w32::SYSTEMTIME Time(int y, int mo, int dow, int d, int h, int mi, int s) {
  w32::SYSTEMTIME t{};
  t.wYear = static_cast<qk::WORD>(y);
  t.wMonth = static_cast<qk::WORD>(mo);
  t.wDayOfWeek = static_cast<qk::WORD>(dow);
  t.wDay = static_cast<qk::WORD>(d);
  t.wHour = static_cast<qk::WORD>(h);
  t.wMinute = static_cast<qk::WORD>(mi);
  t.wSecond = static_cast<qk::WORD>(s);
  return t;
}

TEST(HttpDate, TheRfc1123FormIsWrittenAndReadBack) {
  const w32::SYSTEMTIME t = Time(1994, 11, 0, 6, 8, 49, 37);
  char text[64];
  httplink::SystemTimeToString(t, 63, text);
  EXPECT_STREQ(text, " Sun, 06 Nov 1994 08:49:37 GMT");
  w32::SYSTEMTIME back{};
  back.wMilliseconds = 999;
  httplink::StringToSystemTime(63, text, back);
  EXPECT_EQ(httplink::CompareSystemTime(back, t), 0);
  EXPECT_EQ(back.wDayOfWeek, 0);
  EXPECT_EQ(back.wMilliseconds, 0);

  httplink::SystemTimeToString(Time(2026, 12, 0, 20, 23, 5, 9), 63, text);
  EXPECT_STREQ(text, " Sun, 20 Dec 2026 23:05:09 GMT");
  httplink::SystemTimeToString(Time(2026, 13, 6, 1, 0, 0, 0), 63, text);
  EXPECT_STREQ(text, " Sat, 012026 00:00:00 GMT");  // no month name outside 1..12
  char shortText[16] = {};
  httplink::SystemTimeToString(t, 10, shortText);
  EXPECT_STREQ(shortText, " Sun, 06 No");  // 11 characters: cut at the capacity
}

TEST(HttpDate, OnlyExactThreeLetterNamesAreTaken) {
  w32::SYSTEMTIME t = Time(2000, 3, 4, 1, 1, 1, 1);
  httplink::StringToSystemTime(63, "Sunday, 06-Nov-94 08:49:37 GMT", t);
  EXPECT_EQ(t.wDayOfWeek, 4);
  EXPECT_EQ(t.wMonth, 3);
  w32::SYSTEMTIME u{};
  httplink::StringToSystemTime(63, "thu,  01 JAN 1970 00:00:00 gmt", u);
  EXPECT_EQ(u.wDayOfWeek, 4);
  EXPECT_EQ(u.wMonth, 1);
  EXPECT_EQ(u.wYear, 1970);
}

TEST(HttpDate, TimesCompareFieldByFieldIgnoringDayOfWeekAndMilliseconds) {
  const w32::SYSTEMTIME base = Time(2020, 5, 1, 10, 12, 30, 30);
  struct Case {
    w32::SYSTEMTIME other;
    int expected;
  } cases[] = {
      {Time(2020, 5, 6, 10, 12, 30, 30), 0},
      {Time(2021, 1, 1, 1, 0, 0, 0), -1},
      {Time(2020, 4, 1, 30, 23, 59, 59), 1},
      {Time(2020, 5, 1, 10, 12, 30, 31), -1},
      {Time(2020, 5, 1, 10, 12, 29, 59), 1},
      {Time(0, 0, 0, 0, 0, 0, 0), 1},  // an absent date is earlier than every real one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(httplink::CompareSystemTime(base, c.other), c.expected);
    EXPECT_EQ(httplink::CompareSystemTime(c.other, base), -c.expected);
  }
}

TEST(StatusText, KnownCodesHaveTheirLineAndOthersAreOK) {
  EXPECT_STREQ(httplink::StatusText(404), "404 Not Found");
  EXPECT_STREQ(httplink::StatusText(414), "414 Request-URI Too Large");
  EXPECT_STREQ(httplink::StatusText(505), "505 HTTP Version Not Supported");
  EXPECT_STREQ(httplink::StatusText(299), "200 OK");
  EXPECT_STREQ(httplink::StatusText(1000), "200 OK");  // the callers' codes are never written
}

}  // namespace
