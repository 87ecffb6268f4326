// Day numbers, pictures and clock arithmetic of the archive files.
#include "qk_ardt/ardt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

using namespace qk_ardt;

std::string DateText(const char* picture, TDate date) {
  char buf[32] = {};
  std::strcpy(buf, picture);
  DateToDateString(sizeof buf - 1, buf, date);
  return buf;
}

std::string TimeText(const char* picture, TTime time) {
  char buf[32] = {};
  std::strcpy(buf, picture);
  TimeToTimeString(sizeof buf - 1, buf, time);
  return buf;
}

TDate Parse(const char* picture, const char* text) {
  return DateStringToDate(DWORD(std::strlen(picture)), picture, DWORD(std::strlen(text)), text);
}

TEST(Ardt, DayNumbersAtTheirEdges) {
  struct Case { std::int32_t d, m, y; TDate n; };
  const Case cases[] = {{1, 1, 1600, 0}, {29, 2, 1600, 59}, {1, 3, 1600, 60}, {1, 1, 2000, 146097},
                        {31, 12, 3999, 876581}, {29, 2, 2000, 146156}, {29, 2, 1900, kNoDate},
                        {1, 1, 4000, kNoDate}, {31, 12, 1599, kNoDate}, {0, 1, 2000, kNoDate}, {1, 13, 2000, kNoDate}};
  for (const Case& c : cases) EXPECT_EQ(c.n, DMYtoDate(c.d, c.m, c.y)) << c.d << "." << c.m << "." << c.y;
  // Two-digit years: 5 is 2005 and 85 is 1985 wherever a year is taken.
  EXPECT_EQ(DMYtoDate(5, 12, 2005), DMYtoDate(5, 12, 5));
  EXPECT_EQ(DMYtoDate(5, 12, 1985), DMYtoDate(5, 12, 85));
  EXPECT_TRUE(ValidDate(29, 2, 0));
  EXPECT_EQ(29, DaysInMonth(2, 4));
  EXPECT_FALSE(IsLeapYear(4000));
  std::int32_t d, m, y;
  DateToDMY(kNoDate, d, m, y);
  EXPECT_EQ(0, d | m | y);
}

TEST(Ardt, EveryDayRoundTripsAndAgreesWithTheCivilCalendar) {
  using namespace std::chrono;
  const sys_days first = year{1600} / January / 1;
  for (TDate n = 0; n <= kLastDate; ++n) {
    std::int32_t d, m, y;
    DateToDMY(n, d, m, y);
    const year_month_day civil{first + days{n}};
    ASSERT_EQ(int(civil.year()), y) << n;
    ASSERT_EQ(unsigned(civil.month()), unsigned(m)) << n;
    ASSERT_EQ(unsigned(civil.day()), unsigned(d)) << n;
    ASSERT_EQ(n, DMYtoDate(d, m, y)) << n;
  }
}

TEST(Ardt, CalendarArithmetic) {
  EXPECT_EQ(kNoDate, IncDate(DMYtoDate(31, 1, 2001), 0, 1, 0));
  EXPECT_EQ(DMYtoDate(15, 2, 2002), IncDate(DMYtoDate(15, 12, 2000), 0, 14, 0));
  EXPECT_EQ(DMYtoDate(15, 10, 2000), IncDate(DMYtoDate(15, 1, 2001), 0, -3, 0));
  for (bool swapped : {false, true}) {
    std::int32_t days, months, years;
    TDate a = DMYtoDate(15, 1, 2001), b = DMYtoDate(10, 3, 2001);
    if (swapped) std::swap(a, b);
    DateDiff(a, b, days, months, years);
    EXPECT_EQ(23, days);
    EXPECT_EQ(1, months);
    EXPECT_EQ(0, years);
  }
  EXPECT_EQ(Saturday, DayOfWeek(DMYtoDate(1, 1, 2000)));
  EXPECT_EQ(Saturday, DayOfWeek(0));
  // Moments: negative seconds borrow days.
  TDateTimeRec out{};
  IncDateTime({100, 3600}, out, 2, -7200);
  EXPECT_EQ(101, out.D);
  EXPECT_EQ(kSecondsPerDay - 3600, out.T);
  IncDateTime({100, 80000}, out, 0, 10000);
  EXPECT_EQ(101, out.D);
  EXPECT_EQ(3600, out.T);
  std::int32_t days, seconds;
  DateTimeDiff({100, 3600}, {102, 0}, days, seconds);
  EXPECT_EQ(1, days);
  EXPECT_EQ(kSecondsPerDay - 3600, seconds);
  EXPECT_EQ(0, RoundToNearestHour(HMStoTime(23, 30, 0), false));
  EXPECT_EQ(HMStoTime(23, 0, 0), RoundToNearestHour(HMStoTime(23, 30, 0), true));
  EXPECT_EQ(HMStoTime(10, 6, 0), RoundToNearestMinute(HMStoTime(10, 5, 30), false));
  EXPECT_EQ(HMStoTime(1, 0, 0), IncTime(HMStoTime(23, 0, 0), 26, 0, 0));
}

TEST(Ardt, DateTexts) {
  EXPECT_EQ(kNoDate, Parse("dd.mm.yyyy", "5.12.2005"));  // one character short
  EXPECT_EQ(DMYtoDate(5, 12, 2005), Parse("dd.mm.yyyy", " 5.12.2005"));
  EXPECT_EQ(DMYtoDate(31, 1, 2024), Parse("yyyymmdd", "20240131"));
  EXPECT_EQ(kNoDate, Parse("yyyymmdd", "20241331"));
  EXPECT_EQ("05.12.2005", DateText("dd.mm.yyyy", DMYtoDate(5, 12, 2005)));
  EXPECT_EQ(" 5.12.2005", DateText("DD.mm.yyyy", DMYtoDate(5, 12, 2005)));
  EXPECT_EQ("05.12.05", DateText("dd.mm.yy", DMYtoDate(5, 12, 2005)));
  EXPECT_EQ("", DateText("dd.mm.yyyy", kNoDate));
  // A year that cannot be read is the default year; one the picture lacks
  // counts as 2000.
  DefaultYear = 2010;
  EXPECT_EQ(DMYtoDate(5, 12, 2010), Parse("dd.mm.yyyy", "05.12.    "));
  EXPECT_EQ(DMYtoDate(5, 12, 2000), Parse("dd.mm", "05.12"));
  // "/" becomes the date separator.
  SlashChar = '-';
  EXPECT_EQ("05-12-2005", DateText("dd/mm/yyyy", DMYtoDate(5, 12, 2005)));
  SlashChar = '/';
}

TEST(Ardt, TimeTexts) {
  EXPECT_EQ("01:05 pm", TimeText("hh:mm te", HMStoTime(13, 5, 0)));
  EXPECT_EQ(" 1: 5 PM", TimeText("HH:MM TE", HMStoTime(13, 5, 0)));
  EXPECT_EQ("12:00 am", TimeText("hh:mm te", 0));
  EXPECT_EQ("  :  :  ", TimeText("hh:mm:ss", kNoTime));
  EXPECT_EQ("13:05:09", TimeText("hh:mm:ss", HMStoTime(13, 5, 9)));
  const char pic[] = "hh:mm te";
  struct Case { const char* text; TTime t; };
  const Case cases[] = {{"12:30 am", 1800}, {"12:30 pm", 45000}, {"01:30 pm", 48600}, {"01:30 xm", kNoTime},
                        {"13:30 pm", kNoTime}, {"01:30 pq", kNoTime}, {"1:30 am", kNoTime}};
  for (const Case& c : cases)
    EXPECT_EQ(c.t, TimeStringToTime(sizeof pic - 1, pic, DWORD(std::strlen(c.text)), c.text)) << c.text;
  EXPECT_EQ(HMStoTime(23, 59, 59), TimeStringToTime(8, "hh:mm:ss", 8, "23:59:59"));
  EXPECT_EQ(kNoTime, TimeStringToTime(8, "hh:mm:ss", 8, "24:00:00"));
  ColonChar = '.';
  EXPECT_EQ("13.05", TimeText("hh:mm", HMStoTime(13, 5, 0)));
  ColonChar = ':';
  char buf[32] = "hh:mm ";
  TimeToAmPmString(sizeof buf - 1, buf, HMStoTime(0, 15, 0));
  EXPECT_STREQ("12:15 a", buf);
}

TEST(Ardt, NameTables) {
  EXPECT_STREQ("Leden", MonthString[0].Text);
  EXPECT_STREQ("Prosinec", MonthString[11].Text);
  EXPECT_STREQ("Ned\xECle", DayString[0].Text);
  EXPECT_EQ(16u, sizeof MonthString[0]);
}

}  // namespace
