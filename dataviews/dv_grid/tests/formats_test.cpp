// Values to texts under the built-in formats and back: numbers, exponents,
// currencies, percents, dates with their era, times in 24- and 12-hour
// form, the date and time readers and the name recognisers.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "dv_grid/numbers.h"
#include "dv_grid/texts.h"
#include "grid_test.h"
#include "qk/cp1250.h"
#include "views/vdate.h"

namespace {

double Date(std::int32_t y, std::int32_t m, std::int32_t d, double fraction = 0) {
  return vdate::DateToJD(y, m, d, fraction);
}
double Time(std::int32_t h, std::int32_t m, std::int32_t s) { return vdate::HMStoTime(h, m, s); }

class Formats : public ::testing::Test {
 protected:
  void SetUp() override { list.Init(); }
  std::string Text(double v, std::uint32_t id) const {
    char out[256];
    list.NumberToStr(v, id, 255, out);
    return out;
  }
  gr_dta::CNumberList list;
};

TEST_F(Formats, EachValueAndFormatGivesItsTextAndReadsBack) {
  constexpr double kNoReadBack = std::numeric_limits<double>::infinity();
  struct TRow {
    double value;
    std::uint32_t id;
    const char* text;
    double back;  // what the text reads back as (dates and times)
  } rows[] = {
      {0, 0x0000, "0", kNoReadBack},
      {2.5, 0x0000, "3", kNoReadBack},  // half up without a point
      {2.4999, 0x0000, "3", kNoReadBack},
      {-3.5, 0x0001, "-3.50", kNoReadBack},
      {1e20, 0x0001, "#FORMAT", kNoReadBack},
      {1e20, 0x0000, "?", kNoReadBack},
      {12345, 0x0101, "1.23E+04", kNoReadBack},
      {0.00123, 0x0100, "1E-03", kNoReadBack},
      {-12345, 0x0101, "-1.23E+04", kNoReadBack},
      {0, 0x0101, "0", kNoReadBack},
      {1234.5, 0x0200, "1234.50 Kč"_cz, kNoReadBack},
      {0, 0x0200, "0 Kč"_cz, kNoReadBack},
      {-2, 0x0201, "-2.00 Sk", kNoReadBack},
      {50, 0x0500, "50 %", kNoReadBack},
      {0, 0x0501, "0.00 %", kNoReadBack},
      {7, 0x0901, "7.00", kNoReadBack},  // a category above 5 is category 0
      {7, 0x0077, "7", kNoReadBack},     // an empty entry is index 0
      {std::nan(""), 0x0001, "#FORMAT", kNoReadBack},
      {-std::numeric_limits<double>::infinity(), 0x0300, "#FORMAT", kNoReadBack},
      {Date(2004, 3, 15), 0x0300, "15.03.2004", Date(2004, 3, 15)},
      {Date(2004, 3, 15, 0.75), 0x0301, "15.3.2004", Date(2004, 3, 15)},
      {Date(2004, 3, 15), 0x0302, "15.03.04", Date(4, 3, 15)},  // "YY" reads as typed
      {Date(2004, 3, 5), 0x0303, "5.3.04", Date(4, 3, 5)},
      {Date(2004, 3, 15), 0x0304, "03.15.04", Date(4, 3, 15)},
      {Date(2004, 3, 15), 0x0305, "04.03.15", Date(4, 3, 15)},
      {Date(2004, 3, 15), 0x0306, "2004.03.15", Date(2004, 3, 15)},
      {Date(0, 1, 1), 0x0300, "01.01.0001 př.n.l."_cz, Date(0, 1, 1)},
      {Date(-2003, 3, 15), 0x0301, "15.3.2004 př.n.l."_cz, Date(-2003, 3, 15)},
      {Time(14, 5, 9), 0x0400, "14:05:09", Time(14, 5, 9)},
      {Time(7, 5, 9), 0x0401, "7:5:9", Time(7, 5, 9)},
      {Time(14, 5, 9), 0x0404, "02:05:09  odp", Time(14, 5, 9)},
      {Time(12, 0, 0), 0x0404, "00:00:00  odp", Time(12, 0, 0)},  // noon
      {Time(0, 0, 0), 0x0404, "00:00:00  dop", Time(0, 0, 0)},    // midnight
      {Time(9, 30, 0), 0x0406, "09:30  dop", Time(9, 30, 0)},
      {-Time(1, 2, 3), 0x0400, "01:02:03", Time(1, 2, 3)},
      {1e12, 0x0400, "#FORMAT", kNoReadBack},  // outside 32 bits
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " " + std::to_string(r.id));
    EXPECT_EQ(r.text, Text(r.value, r.id));
    double back = 0;
    const bool readable = r.back != kNoReadBack;
    EXPECT_EQ(readable, list.StrToNumber(255, r.text, r.id, back));
    if (readable) {
      EXPECT_DOUBLE_EQ(r.back, back);
    }
  }
}

// A number, currency or percent mask of fewer decimals shows the ones
// asked for, keeping its prefix, suffix and sign; one of more keeps its
// own; exponents, dates and times are not touched.
TEST_F(Formats, LeastPlacesFillUpAMaskOfFewerDecimals) {
  struct TRow {
    double value;
    std::uint32_t id, places;
    const char* text;
  } rows[] = {
      {2.2, 0x0000, 1, "2.2"},
      {2.0, 0x0000, 1, "2.0"},
      {-2.25, 0x0000, 2, "-2.25"},
      {0, 0x0000, 1, "0.0"},
      {2.2, 0x0000, 0, "2"},
      {2.25, 0x0001, 1, "2.25"},
      {2.125, 0x0001, 3, "2.125"},
      {2.5, 0x0200, 3, "2.500 Kč"_cz},
      {0.5, 0x0500, 1, "0.5 %"},
      {12345, 0x0101, 4, "1.23E+04"},
      {vdate::DateToJD(2004, 3, 15, 0), 0x0300, 2, "15.03.2004"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.text);
    char out[256];
    list.NumberToStrWithPlaces(r.value, r.id, r.places, 255, out);
    EXPECT_STREQ(r.text, out);
  }
}

TEST_F(Formats, MasksOnTheirOwn) {
  char mask[32], out[64];
  std::strcpy(mask, "#.##e##");
  gr_dta::ExponentToStr(0, 31, mask, 63, out);
  EXPECT_STREQ("0.00E+00", out);  // zero shows the exponent +00
  EXPECT_STREQ("#.##E##", mask);  // changed to upper case in place
  std::strcpy(mask, "#.###");
  gr_dta::NumericToStr(1234567.5, 31, mask, true, 63, out);
  EXPECT_STREQ("1 234 567.500", out);  // a blank between the groups
  std::strcpy(mask, "#");
  gr_dta::NumericToStr(1234567.5, 31, mask, true, 63, out);
  EXPECT_STREQ("1 234 568", out);
  std::strcpy(mask, "#.###");
  gr_dta::NumericToStr(1e19, 31, mask, false, 63, out);
  EXPECT_STREQ("?00", out);
  std::strcpy(mask, "#E+###");
  gr_dta::ExponentToStr(5e-7, 31, mask, 63, out);
  EXPECT_STREQ("5E-007", out);
  gr_dta::TStr32_ m;
  list.GetMask(0x0201, 1, m);
  EXPECT_STREQ("#.##", m);
  std::uint32_t places = 9;
  list.GetPrec(0x0501, 2, places);
  EXPECT_EQ(2u, places);
  list.GetPrec(0x0000, 0, places);
  EXPECT_EQ(0u, places);
}

TEST_F(Formats, DateAndTimePatterns) {
  char out[128];
  struct TRow {
    double value;
    const char* pattern;
    const char* text;
  } dates[] = {
      {Date(2003, 12, 31), "MMMM", "Prosinec"},
      {Date(2004, 3, 15), "DDDD d. mmmm", "Pondělí 15. Březen"_cz},
      {Date(2004, 3, 15), "DDD", "Po"},
      {Date(2005, 6, 1), "YY", "05"},
      {Date(33, 6, 1), "YYYY", "0033"},
      {Date(33, 6, 1), "Y", "33"},
      {Date(2004, 3, 15), "DD.MMM.YYYY", "15."},  // "MMM" stops the text
      {Date(2004, 3, 15), "\"den \"D", "den 15"},
      {Date(2004, 3, 15), "D.M.YYYY HH", "15.3.2004 HH"},  // no time tokens here
  };
  for (const TRow& r : dates) {
    gr_dta::DateToStr(r.value, 80, r.pattern, 127, out);
    EXPECT_EQ(std::string(r.text), out) << r.pattern;
  }
  struct TTime {
    double value;
    const char* pattern;
    const char* text;
  } times[] = {
      {Time(7, 5, 9), "H:M:S", "7:5:9"},
      {Time(7, 5, 9), "HHH:MM", ":05"},  // the invalid run empties the text, reading goes on
      {Time(14, 5, 9), "HH:MM:SS O/D", "02:05:09  odp"},
      {Time(14, 5, 9), "HH\"h\"MM", "14h05"},
  };
  for (const TTime& t : times) {
    char pattern[81];
    std::strcpy(pattern, t.pattern);
    gr_dta::TimeToStr(t.value, 80, pattern, 127, out);
    EXPECT_EQ(std::string(t.text), out) << t.pattern;
  }
  char pattern[81] = "HH:MM O/D";
  gr_dta::TimeToStr(0, 80, pattern, 127, out);
  EXPECT_STREQ("HH:MM ", pattern);  // the first "O/D" is taken out
}

TEST_F(Formats, WeekdaysOverAWeekAtMidnightAndJustBeforeIt) {
  char out[32];
  for (std::int32_t i = 0; i < 7; ++i)  // 15 March 2004 was a Monday
    for (double fraction : {0.0, (23 * 60 + 59) / 1440.0}) {
      gr_dta::DateToStr(Date(2004, 3, 15 + i, fraction), 80, "DDDD", 31, out);
      EXPECT_STREQ(dv_grid_::_FillDay.Names[i], out) << i << " " << fraction;
    }
}

TEST_F(Formats, TypedDatesAndTimesAreRecognised) {
  std::uint32_t id = 0;
  double v = 0;
  ASSERT_TRUE(list.IsDateStr(80, "15.3.2004", id, v));
  EXPECT_EQ(0x0301u, id);  // "DD" and "MM" need two digits
  EXPECT_DOUBLE_EQ(Date(2004, 3, 15), v);
  ASSERT_TRUE(list.IsDateStr(80, "15.03.04", id, v));
  EXPECT_EQ(0x0300u, id);  // "YYYY" takes one to four digits
  EXPECT_DOUBLE_EQ(Date(4, 3, 15), v);
  EXPECT_TRUE(list.StrToNumber(80, "14.03.2004", 0x0300, v));
  EXPECT_FALSE(list.StrToNumber(80, "14.03.2004x", 0x0300, v));
  EXPECT_EQ(0, v);
  ASSERT_TRUE(list.IsDateStr(80, "15.3.2004 př.n.l."_cz, id, v));
  std::int32_t y, m, d;
  double f;
  vdate::JDToDate(v, y, m, d, f);
  EXPECT_EQ(-2003, y);
  EXPECT_FALSE(list.IsDateStr(80, "15.3.20045", id, v));
  ASSERT_TRUE(list.IsTimeStr(80, "02:05:09 odp", id, v));  // a blank and "odp", as typed
  EXPECT_EQ(0x0404u, id);
  EXPECT_EQ(Time(14, 5, 9), v);
  ASSERT_TRUE(list.IsTimeStr(80, "7:05", id, v));
  EXPECT_EQ(0x0403u, id);
  EXPECT_FALSE(list.IsTimeStr(80, "7:05:1x", id, v));
  EXPECT_FALSE(list.StrToNumber(80, "5", 0x0001, v));  // numbers are not read here
  EXPECT_FALSE(list.StrToNumber(80, "5", 0x0377, v));  // an empty entry
}

TEST_F(Formats, PeriodNames) {
  std::uint32_t index = 99;
  EXPECT_TRUE(gr_dta::InPeriod(20, "  Leden ", dv_grid_::_FillMonth, 12, index));
  EXPECT_EQ(0u, index);
  EXPECT_FALSE(gr_dta::InPeriod(20, "leden", dv_grid_::_FillMonth, 12, index));
  EXPECT_EQ(12u, index);
  EXPECT_TRUE(gr_dta::InPeriod(20, "Leden", dv_grid_::_FillMonth, 0, index));  // entry 0 even for count 0
  EXPECT_TRUE(gr_dta::InPeriod(20, "\tProsinec", dv_grid_::_FillMonth, 12, index));
  EXPECT_EQ(11u, index);
  EXPECT_TRUE(gr_dta::IsMonth(20, "ZARI", index));
  EXPECT_EQ(8u, index);
  EXPECT_FALSE(gr_dta::IsMonth(20, " ZARI", index));
  EXPECT_TRUE(gr_dta::IsDay(20, "Ne", dv_grid_::_FillDay2, index));
  EXPECT_EQ(6u, index);
}

}  // namespace
