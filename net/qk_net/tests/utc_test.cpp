// Time stamps, their text forms, and zone and local conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "qk_net/utc.h"
#include "rtbase/julian.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"

using namespace qk_def;

namespace {

CUTC Stamp(double jd, DWORD seq) {
  CUTC s;
  s.JulianDate = jd;
  s.Sequence = seq;
  return s;
}

TDateTime DT(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0, int utcBias = 0, int dstBias = 0) {
  TDateTime t{};
  t.Year = y;
  t.Month = mo;
  t.Day = d;
  t.Hour = h;
  t.Minute = mi;
  t.Second = s;
  t.Millisecond = ms;
  t.UTCBias = utcBias;
  t.DSTBias = dstBias;
  return t;
}

double JD(int y, int mo, int d, int h, int mi) { return ZonalDateTimeToJD(DT(y, mo, d, h, mi), 0, 0); }

std::string HM(const TDateTime& t) {
  char s[32];
  std::snprintf(s, sizeof s, "%02d.%02d. %02d:%02d", t.Day, t.Month, t.Hour, t.Minute);
  return s;
}


}  // namespace

TEST(UTC, Comparisons) {
  const CUTC a = Stamp(100.0, 1), b = Stamp(100.0, 0xFFFFFFFF), c = Stamp(100.5, 0);
  EXPECT_TRUE(a.Less(b));  // unsigned order of sequences
  EXPECT_FALSE(b.Less(a));
  EXPECT_TRUE(b.Less(c));
  EXPECT_TRUE(c.Greater(b));
  EXPECT_TRUE(a.LessOrEqual(a));
  EXPECT_TRUE(a.GreaterOrEqual(a));
  EXPECT_FALSE(a.Greater(a));
  EXPECT_TRUE(a.Equal(Stamp(100.0, 1)));
  EXPECT_FALSE(a.Equal(b));
  CUTC e = a;
  EXPECT_FALSE(e.Empty());
  e.Clear();
  EXPECT_TRUE(e.Empty());
  // Unordered dates fall back to the sequence.
  const CUTC n1 = Stamp(NAN, 1), n2 = Stamp(NAN, 2);
  EXPECT_TRUE(n1.Less(n2));

  // Distances: signed sequence differences.
  const CUTC ref = Stamp(100.0, 0), far = Stamp(100.0, 0xFFFFFFFF), one = Stamp(100.0, 1);
  EXPECT_FALSE(far.MoreLoose(ref, one));
  EXPECT_FALSE(far.MoreTight(ref, one));
  const CUTC near = Stamp(100.1, 0), farther = Stamp(99.5, 0);
  EXPECT_TRUE(farther.MoreLoose(ref, near));
  EXPECT_FALSE(near.MoreLoose(ref, farther));
  EXPECT_TRUE(near.MoreTight(ref, farther));
  EXPECT_TRUE(Stamp(100.0, 5).MoreLoose(ref, Stamp(100.0, 0xFFFFFFFE)));
}

TEST(UTC, ShortTextRoundTrip) {
  const CUTC s = Stamp(2451545.5, 26);
  EXPECT_STREQ(s.ToString2().c_str(), "2451545.50000000:0000001A");
  CUTC r;
  r.FromString(31, s.ToString2().c_str());
  EXPECT_TRUE(r.Equal(s));

  for (const CUTC& x : {Stamp(2460000.12345678, 0xFFFFFFFF), Stamp(0.0, 0), Stamp(2299160.99999999, 0xABCDEF01)}) {
    const std::string t = x.ToString2().c_str();
    CUTC y;
    y.FromString(63, t.c_str());
    EXPECT_EQ(std::string(y.ToString2().c_str()), t);
    EXPECT_EQ(y.Sequence, x.Sequence);
    EXPECT_NEAR(y.JulianDate, x.JulianDate, 1e-8);
  }

  // Extra colons are skipped, a space ends the sequence, the text's
  // capacity ends everything.
  CUTC z;
  z.FromString(63, "12.5::1F 77");
  EXPECT_EQ(z.JulianDate, 12.5);
  EXPECT_EQ(z.Sequence, 0x1Fu);
  z.FromString(3, "1234567");
  EXPECT_EQ(z.JulianDate, 1234.0);
  // A character that does not belong is reported.
  const DWORD before = FaultCount();
  z.FromString(63, "12x");
  EXPECT_EQ(FaultCount(), before + 1);

  // A small buffer receives the text cut to its capacity.
  char small[8];
  s.ToString(7, small);
  EXPECT_EQ(std::string(small, 8), "2451545.");
}

TEST(UTC, ZonalConversions) {
  EXPECT_EQ(DateTimeToJD(DT(2000, 1, 1, 12, 0)), 2451545.0);
  EXPECT_DOUBLE_EQ(DateTimeToJD(DT(2000, 1, 1, 12, 0, 0, 0, -60)), 2451545.0 - 1.0 / 24);
  // East of Greenwich a time converts to UTC and back without losing a
  // millisecond.
  for (int ms : {0, 1, 2, 499, 500, 998, 999}) {
    const TDateTime src = DT(2026, 1, 1, 0, 30, 1, ms, -60, 0);
    TDateTime u{}, back{};
    DateTimeToZonalDateTime(src, u, 0, 0);
    EXPECT_EQ(u.Millisecond, ms);
    DateTimeToZonalDateTime(u, back, -60, 0);
    EXPECT_EQ(back.Millisecond, ms);
    EXPECT_EQ(HM(back), HM(src));
  }

  TDateTime t{};
  JDToZonalDateTime(2451545.0, t, -60, -60);
  EXPECT_EQ(HM(t), "01.01. 14:00");
  EXPECT_EQ(t.DayOfWeek, 6);  // a Saturday
  EXPECT_EQ(t.UTCBias, -60);
  EXPECT_EQ(t.DSTBias, -60);

  // Within half a millisecond of midnight: the next day at 00:00:00.000.
  JDToZonalDateTime(2451545.5 - 0.3 / 86400000, t, 0, 0);
  EXPECT_EQ(t.Day, 2);
  EXPECT_EQ(t.Hour + t.Minute + t.Second + t.Millisecond, 0);
  JDToZonalDateTime(2451910.5 - 0.3 / 86400000, t, 0, 0);  // 31 Dec 2000 → 1 Jan 2001
  EXPECT_EQ(t.Year, 2001);
  EXPECT_EQ(t.Month, 1);
  EXPECT_EQ(t.Day, 1);

  // Round trips through every bias pair keep every field.
  const TDateTime src = DT(2026, 12, 16, 8, 5, 9, 250, 300, 0);
  for (int bias : {-120, -60, 0, 60, 300, 330}) {
    TDateTime z{}, back{};
    DateTimeToZonalDateTime(src, z, bias, 0);
    ZonalDateTimeToZonalDateTime(z, bias, 0, back, 300, 0);
    EXPECT_EQ(HM(back), HM(src)) << bias;
    EXPECT_EQ(back.Second, 9);
    EXPECT_EQ(back.Millisecond, 250);
  }
  // Equal bias pairs copy the record unchanged, stored biases included.
  TDateTime copy{};
  ZonalDateTimeToZonalDateTime(src, 7, 7, copy, 7, 7);
  EXPECT_EQ(copy.UTCBias, 300);
}

TEST(UTC, DriverStamps) {
  TUTCStamp st{};
  JDToUTCStamp(JD(2026, 3, 29, 13, 45) + 0.1235 / 86400, st);
  EXPECT_EQ(st.Year, 2026);
  EXPECT_EQ(st.Month, 3);
  EXPECT_EQ(st.Day, 29);
  EXPECT_EQ(st.Milliseconds, DWORD((13 * 60 + 45) * 60000 + 123));
  EXPECT_NEAR(UTCStampToJD(st), JD(2026, 3, 29, 13, 45) + 0.123 / 86400, 1e-8);

  st.Milliseconds = kNoTime;
  EXPECT_EQ(UTCStampToJD(st), 0.0);
  TDateTime t = DT(1, 1, 1, 1, 1);
  UTCStampToZonalDateTime(st, t, -60, 0);
  EXPECT_EQ(t.Year + t.Hour + t.Day, 0);

  ZonalDateTimeToUTCStamp(DT(2026, 1, 1, 0, 30, 1, 2), -60, 0, st);
  EXPECT_EQ(st.Year, 2025);
  EXPECT_EQ(st.Month, 12);
  EXPECT_EQ(st.Day, 31);
  EXPECT_EQ(st.Milliseconds, DWORD((23 * 60 + 30) * 60000 + 1002));
  DateTimeToUTCStamp(DT(2026, 1, 1, 0, 30, 1, 2, 300, 0), st);
  EXPECT_EQ(st.Day, 1);
  EXPECT_EQ(st.Milliseconds, DWORD((5 * 60 + 30) * 60000 + 1002));

  INT h, m, s, ms;
  EXPECT_TRUE(fd2HMS(1.0 - 0.2 / 86400000, h, m, s, ms));
  EXPECT_FALSE(fd2HMS(0.5, h, m, s, ms));
  EXPECT_EQ(h, 12);
}

TEST(UTC, LongTextForms) {
  const double jd = ZonalDateTimeToJD(DT(2026, 12, 16, 8, 5, 9, 250), 0, 0);
  EXPECT_STREQ(UTCToUTCString(Stamp(jd, 0xFFFFFFFF)).c_str(), "16.12.2026 08:05:09,250:");
  EXPECT_STREQ(UTCToUTCString(Stamp(jd, 42)).c_str(), "16.12.2026 08:05:09,250:000000042");
  EXPECT_STREQ(UTCToUTCString(Stamp(jd, 4000000000u)).c_str(), "16.12.2026 08:05:09,250:4000000000");
  EXPECT_STREQ(UTCToZonalString(Stamp(jd, 1), -60, 0).c_str(), "16.12.2026 09:05:09,250:000000001");
}

// The built-in rules of the home zone.
// The tests of zones run in processes of their own, where the test's
// thread is alone when it sets one.
TEST(UTCZone, HomeZoneBuiltInRules) {
  if (!testkit::RunInOwnProcess()) return;
  testkit::TScopedZone zone("Europe/Prague");
  EXPECT_EQ(GetZonalUTCBias(), -60);
  EXPECT_EQ(GetZonalDSTBias(), -60);

  struct Case {
    int y, m, d, h;
    bool dst;
  } cases[] = {
      {1960, 7, 15, 12, false}, {1941, 7, 15, 0, true},   {1941, 1, 1, 0, true},   {1916, 4, 30, 22, false},
      {1916, 4, 30, 23, true},  {1979, 9, 30, 0, true},   {1979, 9, 30, 1, false}, {2002, 10, 27, 2, true},
      {2002, 10, 27, 3, false}, {2006, 3, 26, 1, false},  {2006, 3, 26, 2, true},  {2006, 10, 29, 1, true},
      {2006, 10, 29, 2, false}, {2026, 3, 29, 2, true},   {2026, 10, 25, 1, true}, {2026, 10, 25, 2, false},
      {2026, 12, 1, 12, false}, {2026, 6, 1, 12, true},
  };
  for (const auto& c : cases) EXPECT_EQ(bool(dstActive(DT(c.y, c.m, c.d, c.h, 0))), c.dst) << c.y << "-" << c.m << "-" << c.d << " " << c.h;

  // Across both changes of 2006.
  TDateTime t{};
  JDToLocalDateTime(JD(2006, 3, 26, 0, 30), t);
  EXPECT_EQ(HM(t), "26.03. 01:30");
  EXPECT_EQ(t.DSTBias, 0);
  JDToLocalDateTime(JD(2006, 3, 26, 1, 30), t);
  EXPECT_EQ(HM(t), "26.03. 03:30");
  EXPECT_EQ(t.DSTBias, -60);
  JDToLocalDateTime(JD(2006, 10, 29, 0, 30), t);
  EXPECT_EQ(HM(t), "29.10. 02:30");
  JDToLocalDateTime(JD(2006, 10, 29, 1, 30), t);
  EXPECT_EQ(HM(t), "29.10. 02:30");
  EXPECT_EQ(t.DSTBias, 0);

  // Local clock time back to UTC.
  EXPECT_NEAR(LocalDateTimeToJD(DT(2006, 7, 1, 14, 0)), JD(2006, 7, 1, 12, 0), 1e-9);
  EXPECT_NEAR(LocalDateTimeToJD(DT(2006, 12, 1, 14, 0)), JD(2006, 12, 1, 13, 0), 1e-9);
  TUTCStamp st{};
  LocalDateTimeToUTCStamp(DT(2006, 7, 1, 14, 0), st);
  EXPECT_EQ(st.Milliseconds, DWORD(12 * 3600000));
  TDateTime local{};
  ZonalDateTimeToLocalDateTime(DT(2006, 7, 1, 12, 0), 0, 0, local);
  EXPECT_EQ(HM(local), "01.07. 14:00");
  EXPECT_STREQ(UTCToLocalString(Stamp(JD(2006, 7, 1, 12, 0), 0xFFFFFFFF)).c_str(), "01.07.2006 14:00:00,000:");
}

// Another zone: its own rules from the platform, both changes of a year.
TEST(UTCZone, PlatformRulesElsewhere) {
  if (!testkit::RunInOwnProcess()) return;
  testkit::TScopedZone zone("America/New_York");
  EXPECT_EQ(GetZonalUTCBias(), 300);
  EXPECT_EQ(GetZonalDSTBias(), -60);
  // 2026: daylight time from 8 March 2:00 to 1 November 2:00.
  TDateTime t{};
  JDToLocalDateTime(JD(2026, 3, 8, 6, 59), t);
  EXPECT_EQ(HM(t), "08.03. 01:59");
  JDToLocalDateTime(JD(2026, 3, 8, 7, 0), t);
  EXPECT_EQ(HM(t), "08.03. 03:00");
  EXPECT_EQ(t.DSTBias, -60);
  JDToLocalDateTime(JD(2026, 11, 1, 5, 30), t);
  EXPECT_EQ(HM(t), "01.11. 01:30");
  EXPECT_EQ(t.DSTBias, -60);
  JDToLocalDateTime(JD(2026, 11, 1, 6, 30), t);
  EXPECT_EQ(HM(t), "01.11. 01:30");
  EXPECT_EQ(t.DSTBias, 0);
  // The European dates mean nothing here.
  EXPECT_TRUE(dstActive(DT(2026, 3, 20, 12, 0)));
  EXPECT_FALSE(dstActive(DT(2026, 11, 2, 12, 0)));
  // Local to UTC on both sides of each change.
  EXPECT_NEAR(LocalDateTimeToJD(DT(2026, 3, 8, 1, 30)), JD(2026, 3, 8, 6, 30), 1e-9);
  EXPECT_NEAR(LocalDateTimeToJD(DT(2026, 3, 8, 3, 30)), JD(2026, 3, 8, 7, 30), 1e-9);
  EXPECT_NEAR(LocalDateTimeToJD(DT(2026, 11, 1, 0, 30)), JD(2026, 11, 1, 4, 30), 1e-9);
  EXPECT_NEAR(LocalDateTimeToJD(DT(2026, 11, 1, 3, 0)), JD(2026, 11, 1, 8, 0), 1e-9);
}

TEST(UTCZone, UtcZoneAndChangesOfZone) {
  if (!testkit::RunInOwnProcess()) return;
  {
    testkit::TScopedZone zone("UTC");
    EXPECT_EQ(GetZonalUTCBias(), 0);
    EXPECT_EQ(GetCurrentDSTBias(), 0);
    EXPECT_EQ(GetCurrentUTCBias(), 0);
    TDateTime t{};
    JDToLocalDateTime(JD(2026, 7, 1, 12, 0), t);
    EXPECT_EQ(HM(t), "01.07. 12:00");
    EXPECT_FALSE(dstActive(t));
  }
  {
    // The zone is read again as soon as TZ names another one.
    testkit::TScopedZone zone("Asia/Kolkata");
    EXPECT_EQ(GetZonalUTCBias(), -330);
    TDateTime t{};
    JDToLocalDateTime(JD(2026, 7, 1, 12, 0), t);
    EXPECT_EQ(HM(t), "01.07. 17:30");
  }
}

TEST(UTC, CurrentTime) {
  const double before = GetCurrentJD();
  TDateTime u{};
  GetCurrentUTCDateTime(u);
  const double now = DateTimeToJD(u);
  EXPECT_NEAR(now, before, 2.0 / 86400);
  EXPECT_NEAR(before, 2440587.5 + double(std::time(nullptr)) / 86400, 2.0 / 86400);
  TDateTime z{};
  GetCurrentZonalDateTime(z, -120, 0);
  EXPECT_NEAR(DateTimeToJD(z), before, 2.0 / 86400);
  TUTCStamp st{};
  GetCurrentUTCStamp(st);
  EXPECT_NEAR(UTCStampToJD(st), before, 2.0 / 86400);
  TDateTime l{};
  GetCurrentLocalDateTime(l);
  EXPECT_NEAR(DateTimeToJD(l), before, 2.0 / 86400);
}
