// Date and time pictures: writing, reading, and the two together.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_net/datepicture.h"
#include "rtbase/storage.h"

using namespace qk_def;

namespace {

TDateTime Sample(int ms = 250) {
  TDateTime t{};
  t.Year = 2026;
  t.Month = 12;
  t.Day = 16;
  t.Hour = 8;
  t.Minute = 5;
  t.Second = 9;
  t.Millisecond = ms;
  return t;
}

// Writes with a picture; "<fail>" when the writing fails.
std::string Write(const TDateTime& t, const char* picture, bool date = true, bool time = true, DWORD high = 127) {
  vdstr::TDStringA* p = nullptr;
  if (picture) utilkit::DStrAssignArray(p, DWORD(std::strlen(picture)), picture);
  char buf[128] = {};
  const bool ok = DateTimeDFormatToString(t, p, date, time, high, buf);
  if (p) rtbase::StorageFree(p);
  return ok ? std::string(buf) : std::string("<fail>");
}

bool Read(const char* text, const char* picture, TDateTime& t) {
  return DateTimeStringFormatToDateTime(DWORD(std::strlen(text)), text, DWORD(std::strlen(picture)), picture, t);
}

}  // namespace

TEST(DatePicture, Writing) {
  const TDateTime t = Sample();
  struct Case {
    const char* picture;
    bool date, time;
    const char* want;
  } cases[] = {
      {"dd.MM.yyyy HH:mm:ss", true, true, "16.12.2026 08:05:09"},
      {"d.M.yy H:m:s", true, true, "16.12.26 8:5:9"},
      {"dddd d. MMMM yyyy", true, true, "středa 16. prosinec 2026"_cz},
      {"ddd MMM", true, false, "st pro"},
      {"hh:mm tt", true, true, "08:05 dop."},
      {"'at' HH 'o''clock' (gg)", true, true, "at 08 o'clock (n. l.)"},
      {"dddd HH:mm", true, true, "středa 08:05"_cz},  // a name is not read again as time letters
      {"dd.MM.yyyy HH:mm", true, false, "16.12.2026 HH:mm"},  // date letters only
      {"dd.MM.yyyy HH:mm", false, true, "dd.MM.yyyy 08:05"},  // time letters only
      {"ss.fff", true, true, "09.250"},
      {nullptr, true, true, "16.12.2026 8:05:09"},
      {nullptr, true, false, "16.12.2026"},
      {nullptr, false, true, "8:05:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(t, c.picture, c.date, c.time), c.want) << (c.picture ? c.picture : "(default)");

  TDateTime pm = t;
  pm.Hour = 13;
  EXPECT_EQ(Write(pm, "h:mm t"), "1:05 o");
  TDateTime old = t;
  old.Year = 1500;
  EXPECT_EQ(Write(old, "yyyy"), "1601");
  // Too small a buffer fails.
  EXPECT_EQ(Write(t, "dd.MM.yyyy", true, false, 10), "<fail>");
  EXPECT_EQ(Write(t, "dd.MM.yyyy", true, false, 11), "16.12.2026");
}

TEST(DatePicture, Milliseconds) {
  const TDateTime t = Sample(987);
  EXPECT_EQ(Write(t, "ff"), "98");
  EXPECT_EQ(Write(t, "fF"), "99");
  EXPECT_EQ(Write(t, "fff"), "987");
  EXPECT_EQ(Write(t, "F"), "9");  // 87 rounds the 9 up, which stays 9
  EXPECT_EQ(Write(Sample(151), "F"), "2");
  EXPECT_EQ(Write(Sample(150), "F"), "1");
  EXPECT_EQ(Write(Sample(149), "F"), "1");
  EXPECT_EQ(Write(Sample(160), "F"), "2");
  EXPECT_EQ(Write(Sample(25), "ss.ff"), "09.02");
}

TEST(DatePicture, QuotedTextIsCopiedAsItStands) {
  TDateTime t = Sample(456);
  t.Hour = 14;
  t.Minute = 7;
  struct Case {
    const char* picture;
    bool date, time;
    const char* want;
  } cases[] = {
      {"'Ref' HH:mm:ss.fff", true, true, "Ref 14:07:09.456"},
      {"'fHms' fff", true, true, "fHms 456"},
      {"'off' HH", false, true, "off 14"},
      {"'ff' fF 'FF'", true, false, "ff 46 FF"},
      {"'f''s' f", true, true, "f's 4"},
      {"f'f'ff", true, true, "4f45"},
      {"'d.M.yyyy' s.f", true, true, "d.M.yyyy 9.4"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(t, c.picture, c.date, c.time), c.want) << c.picture;
}

TEST(DatePicture, Reading) {
  TDateTime t{};
  ASSERT_TRUE(Read("16.12.2026 08:05:09", "dd.MM.yyyy HH:mm:ss", t));
  EXPECT_EQ(t.Day, 16);
  EXPECT_EQ(t.Month, 12);
  EXPECT_EQ(t.Year, 2026);
  EXPECT_EQ(t.Hour, 8);
  EXPECT_EQ(t.Minute, 5);
  EXPECT_EQ(t.Second, 9);
  EXPECT_EQ(t.DayOfWeek + t.UTCBias + t.DSTBias + t.Millisecond, 0);

  struct Case {
    const char* text;
    const char* picture;
    bool ok;
  } cases[] = {
      {"7.3.2026", "d.M.yyyy", true},
      {"07.3.2026", "d.M.yyyy", false},  // a one-or-two-digit day may not begin with 0
      {"16.12", "dd.MM.yyyy", false},    // picture left over
      {"16.12.2026", "dd.MM.yyyy ", true},
      {"16.12.2026", "dd.MM.yyy", false},
      {"16.12.2026", "dd/MM/yyyy", false},
      {"16.12.2026 extra", "dd.MM.yyyy", true},
      {"16.12.2026", "dd.MM.yyyy 'x", false},
      {"x16", "'x'dd", true},
      {"16 Dec", "dd g", false},
      {"1612", "ddMM", true},
      {"16a", "ddq", false},
  };
  for (const auto& c : cases) {
    TDateTime r{};
    EXPECT_EQ(bool(Read(c.text, c.picture, r)), c.ok) << c.text << " / " << c.picture;
  }

  // A failed read leaves the record alone.
  TDateTime keep{};
  keep.Year = 1999;
  EXPECT_FALSE(Read("16.12", "dd.MM.yyyy", keep));
  EXPECT_EQ(keep.Year, 1999);

  ASSERT_TRUE(Read("12:30 P", "h:mm t", t));
  EXPECT_EQ(t.Hour, 12);
  ASSERT_TRUE(Read("01:30 P", "h:mm t", t));
  EXPECT_EQ(t.Hour, 13);
  ASSERT_TRUE(Read("01:30 PM", "hh:mm tt", t));
  EXPECT_EQ(t.Hour, 13);
  ASSERT_TRUE(Read("01:30 P", "HH:mm t", t));
  EXPECT_EQ(t.Hour, 1);
  ASSERT_TRUE(Read("středa 16. prosinec 2026 9:07:03.45"_cz, "dddd d. MMMM yyyy H:m:s.ff", t));
  EXPECT_EQ(t.Day, 16);
  EXPECT_EQ(t.Year, 2026);
  EXPECT_EQ(t.Second, 3);
  EXPECT_EQ(t.Millisecond, 450);
  ASSERT_TRUE(Read("16 \t 12", "dd MM", t));
  EXPECT_EQ(t.Month, 12);
}

// Texts written with a picture read back with the same picture.
TEST(DatePicture, WrittenAndReadBack) {
  const char* pictures[] = {"dd.MM.yyyy HH:mm:ss.fff", "d.M.yyyy H:mm", "yyyy-MM-dd'T'HH:mm:ss",
                            "dddd dd MMMM yyyy HH:mm:ss", "[HH:mm] {dd/MM/yy}"};
  const TDateTime cases[] = {Sample(), Sample(7), [] {
                               TDateTime t = Sample(999);
                               t.Hour = 23;
                               t.Day = 1;
                               t.Month = 2;
                               return t;
                             }()};
  for (const char* p : pictures)
    for (const TDateTime& t : cases) {
      const std::string text = Write(t, p);
      ASSERT_NE(text, "<fail>") << p;
      TDateTime r{};
      ASSERT_TRUE(Read(text.c_str(), p, r)) << p << ": " << text;
      EXPECT_EQ(r.Day, t.Day) << text;
      if (!std::strstr(p, "MMM")) {
        EXPECT_EQ(r.Month, t.Month) << text;  // names are skipped when read
      }
      EXPECT_EQ(r.Hour, t.Hour) << text;
      EXPECT_EQ(r.Minute, t.Minute) << text;
      if (std::strstr(p, "yyyy")) {
        EXPECT_EQ(r.Year, t.Year) << text;
      }
      if (std::strstr(p, "fff")) {
        EXPECT_EQ(r.Millisecond, t.Millisecond) << text;
      }
    }
}
