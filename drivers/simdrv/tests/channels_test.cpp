// The generator's channels at fixed clock values: every input channel, the
// signals' edge cases, the tone outputs and the event rate across the
// clock's midnight wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "rtbase/julian.h"
#include "simdrv/signal_generator.h"
#include "views/vtest.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using simdrv::CSignalGenerator;

constexpr double kUntouched = 123.0;

// A generator without a window, ended by its own Done.
struct TGenerator {
  CSignalGenerator* G = (view::Init_(), new CSignalGenerator);
  ~TGenerator() { G->Done(); }
  CSignalGenerator* operator->() { return G; }
  // One read of a channel as a long real (kUntouched when it stays).
  double Read(DWORD channel, DWORD* status = nullptr, qk_def::TUTCStamp* stamp = nullptr) {
    qk_def::TValue v{};
    v.Type = qk_def::vtLongReal;
    v.LongReal = kUntouched;
    G->GetInput(channel, &v, status, stamp);
    return v.LongReal;
  }
  void Set(DWORD first, double lo, double hi, double period = 0) {
    G->Parameters[first] = lo;
    G->Parameters[first + 1] = hi;
    if (simdrv::IsPeriod(first + 2)) G->Parameters[first + 2] = period;
  }
  void Write(DWORD channel, double x) {
    qk_def::TValue v{};
    v.Type = qk_def::vtLongReal;
    v.LongReal = x;
    G->Output(channel, v);
  }
  void Trigger(bool on) {
    qk_def::TValue v{};
    v.Type = qk_def::vtBoolean;
    v.Boolean = on;
    G->Output(simdrv::chPresetTrigger, v);
  }
};

class GeneratorChannels : public ::testing::Test {
 protected:
  vtest::CFixedClock clock;
  TGenerator gen;
  // Friday 18 December 2026, 10:20:30.250: the clock reads 37230250 ms,
  // which lies 2250 ms into a cycle of 4 s (0.5625 of it).
  void SetUp() override {
    clock.At(2026, 12, 18, 10, 20, 30, 250);
    gen.Set(simdrv::prSineMin, 0, 10, 4);
    gen.Set(simdrv::prTriangleMin, -1, 1, 4);
    gen.Set(simdrv::prNoiseMin, 5, 5);
    gen.Set(simdrv::prSawMin, 100, 200, 4);
    gen.Set(simdrv::prSquareMin, 1, 3, 4);
  }
};

TEST_F(GeneratorChannels, EveryChannelAtAFixedClock) {
  const double x = 0.5625;
  const double jd = rtbase::DateToJulian(2026, 12, 18, 0);
  std::strcpy(gen->StartDate, "17.12.2026");
  gen->EventRate = 12.5;
  gen->AccessLevel = 7;
  const struct {
    DWORD Channel;
    double Expected;
  } cases[] = {
      {simdrv::chSine, 10 * (std::sin(2 * std::numbers::pi * x) + 1) / 2},
      {simdrv::chTriangle, -1 + 2 * ((0.5 - (x - 0.5)) * 2)},
      {simdrv::chNoise, 5},
      {simdrv::chSaw, 100 + 100 * x},
      {simdrv::chSquare, 3},
      {simdrv::chNoiseByReads, 5},
      {simdrv::chSecondsOfDay, 37230.25},
      {simdrv::chJulianDate, jd},
      {simdrv::chDaysSince1900, jd - 2415020.5},
      {simdrv::chYear, 2026},
      {simdrv::chMonth, 12},
      {simdrv::chDay, 18},
      {simdrv::chDayOfWeek, 5},
      {simdrv::chHour, 10},
      {simdrv::chMinute, 20},
      {simdrv::chSecond, 30},
      {simdrv::chSecondsSinceStart, 86400 + 37230.25},
      {simdrv::chEventRate, 12.5},
      {simdrv::chNoValue, kUntouched},
      {simdrv::chAccessLevel, 7},
      {0, kUntouched},
      {25, kUntouched},
      {simdrv::chPresetTone, kUntouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Channel);
    DWORD status = 0;
    qk_def::TUTCStamp stamp{};
    EXPECT_NEAR(c.Expected, gen.Read(c.Channel, &status, &stamp), 1e-9);
    EXPECT_EQ(simdrv::kInputStatus, status);
    EXPECT_EQ(37230250u, stamp.Milliseconds);
    EXPECT_EQ(18, stamp.Day);
    EXPECT_EQ(12, stamp.Month);
    EXPECT_EQ(2026, stamp.Year);
  }
}

TEST_F(GeneratorChannels, ReadDrivenSignalsAdvanceOnEveryRead) {
  // P = 1: the phase of channels 7, 9 and 10 runs 0.5, 1.0, 0, 0.5; reads
  // in one time step advance it each time (the clock stands still here).
  gen.Set(simdrv::prTriangleMin, 0, 10, 1);
  gen.Set(simdrv::prSawMin, 0, 10, 1);
  gen.Set(simdrv::prSquareMin, 0, 10, 1);
  gen.Set(simdrv::prSineMin, 0, 10, 2);  // the sine's phase grows by pi/2
  const double sine[] = {10, 5, 0, 5, 10};
  const double triangle[] = {10, 0, 0, 10};
  const double saw[] = {5, 10, 0, 5};
  const double square[] = {0, 10, 0, 0};
  for (double want : sine) EXPECT_NEAR(want, gen.Read(simdrv::chSineByReads), 1e-9);
  for (double want : triangle) EXPECT_DOUBLE_EQ(want, gen.Read(simdrv::chTriangleByReads));
  for (double want : saw) EXPECT_DOUBLE_EQ(want, gen.Read(simdrv::chSawByReads));
  for (double want : square) EXPECT_DOUBLE_EQ(want, gen.Read(simdrv::chSquareByReads));
}

TEST_F(GeneratorChannels, PeriodsOfZeroOrLessReadZeroAndTinyPeriodsTheMinimum) {
  for (double period : {0.0, -3.0}) {
    SCOPED_TRACE(period);
    for (DWORD first : {simdrv::prSineMin, simdrv::prTriangleMin, simdrv::prSawMin, simdrv::prSquareMin})
      gen.Set(first, 5, 10, period);
    for (DWORD ch : {simdrv::chSine, simdrv::chTriangle, simdrv::chSaw, simdrv::chSquare, simdrv::chSineByReads,
                     simdrv::chTriangleByReads, simdrv::chSawByReads, simdrv::chSquareByReads})
      EXPECT_EQ(0.0, gen.Read(ch)) << "channel " << ch;
  }
  EXPECT_EQ(0.0, gen->SinePhase) << "a signal without a period does not advance";
  // N = 1000 x 0.0005 truncates to 0: channels 2, 4 and 5 read the minimum,
  // the sine keeps its formula.
  for (DWORD first : {simdrv::prSineMin, simdrv::prTriangleMin, simdrv::prSawMin, simdrv::prSquareMin})
    gen.Set(first, 5, 10, 0.0005);
  EXPECT_EQ(5.0, gen.Read(simdrv::chTriangle));
  EXPECT_EQ(5.0, gen.Read(simdrv::chSaw));
  EXPECT_EQ(5.0, gen.Read(simdrv::chSquare));
  EXPECT_NEAR(5 + (std::sin(37230250 / 0.0005 * 2 * std::numbers::pi / 1000) + 1) / 2 * 5,
              gen.Read(simdrv::chSine), 1e-6);
}

TEST_F(GeneratorChannels, AMinimumAboveTheMaximumInvertsAndNoiseStaysInRange) {
  gen.Set(simdrv::prSawMin, 200, 100, 4);
  gen.Set(simdrv::prSquareMin, 3, 1, 4);
  EXPECT_DOUBLE_EQ(200 - 100 * 0.5625, gen.Read(simdrv::chSaw));
  EXPECT_DOUBLE_EQ(1, gen.Read(simdrv::chSquare));
  gen.Set(simdrv::prNoiseMin, 2, 4);
  for (int i = 0; i < 200; ++i) {
    const double n = gen.Read(i % 2 ? simdrv::chNoise : simdrv::chNoiseByReads);
    ASSERT_GE(n, 2);
    ASSERT_LT(n, 4);
  }
}

TEST_F(GeneratorChannels, OtherTypesAreLeftButGetTheStatusAndTheStamp) {
  qk_def::TValue v{};
  v.Type = qk_def::vtInt32;
  v.Int32 = 77;
  DWORD status = 0;
  qk_def::TUTCStamp stamp{};
  gen->GetInput(simdrv::chYear, &v, &status, &stamp);
  EXPECT_EQ(qk_def::vtInt32, v.Type);
  EXPECT_EQ(77, v.Int32);
  EXPECT_EQ(simdrv::kInputStatus, status);
  EXPECT_EQ(37230250u, stamp.Milliseconds);
  EXPECT_EQ(2026, stamp.Year);
}

TEST_F(GeneratorChannels, CalendarEdges) {
  // Sunday is 7.
  clock.At(2026, 12, 20, 0, 0, 0, 0);
  EXPECT_EQ(7.0, gen.Read(simdrv::chDayOfWeek));
  // 1 January 1900 is day 0; the start date itself gives the seconds since midnight.
  clock.At(1900, 1, 1, 6, 0, 0, 0);
  EXPECT_EQ(0.0, gen.Read(simdrv::chDaysSince1900));
  std::strcpy(gen->StartDate, "01.01.1900");
  EXPECT_EQ(6 * 3600.0, gen.Read(simdrv::chSecondsSinceStart));
  // A start date that does not parse counts from 1 January 1990.
  clock.At(1990, 1, 2, 0, 0, 1, 0);
  std::strcpy(gen->StartDate, "31.02.1990");
  EXPECT_EQ(86401.0, gen.Read(simdrv::chSecondsSinceStart));
}

TEST(GeneratorJulianDate, MatchesTheCalendarFrom1500To2100) {
  EXPECT_EQ(2415020.5, simdrv::JulianDate(1, 1, 1900));
  // The formula's rule before 1583 gives the Julian calendar up to
  // 4 October 1582 and the Gregorian from 15 October on.
  EXPECT_EQ(simdrv::JulianDate(4, 10, 1582) + 1, simdrv::JulianDate(15, 10, 1582));
  for (int year = 1500; year <= 2100; year += 3)
    for (int month = 1; month <= 12; ++month)
      for (int day : {1, 4, 15, 28}) {
        ASSERT_EQ(rtbase::DateToJulian(year, month, day, 0), simdrv::JulianDate(day, month, year))
            << day << "." << month << "." << year;
      }
}

TEST_F(GeneratorChannels, TonesStartAndStop) {
  // A word with a duration in its high 16 bits sounds; 0, or a word with a
  // zero high word, stops it once.
  gen.Write(simdrv::chTone, 5 * 65536.0 + 440);
  EXPECT_TRUE(gen->ToneActive);
  EXPECT_FALSE(gen->ToneSilent);
  EXPECT_EQ(5u, gen->ToneDuration);
  EXPECT_EQ(37230250u, gen->ToneStart);
  gen.Write(simdrv::chTone, 440);
  EXPECT_FALSE(gen->ToneActive);
  EXPECT_TRUE(gen->ToneSilent);
  EXPECT_EQ(440u, gen->ToneWordValue);
  gen.Write(simdrv::chTone, 5 * 65536.0 + 440);
  gen.Write(simdrv::chTone, 0);
  EXPECT_FALSE(gen->ToneActive);
  EXPECT_TRUE(gen->ToneSilent);
  // A tone ends in the background once its duration has passed.
  gen.Write(simdrv::chTone, 5 * 65536.0 + 440);
  gen->BackgroundEvent();
  EXPECT_TRUE(gen->ToneActive);
  clock.At(2026, 12, 18, 10, 20, 30, 256);
  gen->BackgroundEvent();
  EXPECT_FALSE(gen->ToneActive);
  EXPECT_TRUE(gen->ToneSilent);
}

TEST_F(GeneratorChannels, ThePresetToneSoundsOnItsTrigger) {
  gen.Trigger(true);
  EXPECT_FALSE(gen->PresetActive) << "no preset word yet";
  gen.Write(simdrv::chPresetTone, 440);  // no duration
  gen.Trigger(true);
  EXPECT_FALSE(gen->PresetActive);
  gen.Write(simdrv::chPresetTone, 3 * 65536.0 + 440);
  EXPECT_EQ(30u, gen->PresetDuration);
  gen.Trigger(false);
  EXPECT_FALSE(gen->PresetActive);
  gen.Trigger(true);
  EXPECT_TRUE(gen->PresetActive);
  EXPECT_EQ(37230250u, gen->PresetStart);
  clock.At(2026, 12, 18, 10, 20, 30, 280);
  gen->BackgroundEvent();
  EXPECT_TRUE(gen->PresetActive);
  clock.At(2026, 12, 18, 10, 20, 30, 281);
  gen->BackgroundEvent();
  EXPECT_FALSE(gen->PresetActive);
}

TEST(GeneratorToneWord, ConvertsValuesToWords) {
  const struct {
    double Value;
    DWORD Word;
  } cases[] = {{-3, 0}, {0, 0}, {0.99, 0}, {1, 1}, {1.9, 1}, {327680.7, 327680}, {4294967295.0, 0xFFFFFFFF},
               {5e9, 0xFFFFFFFF}, {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(c.Word, simdrv::ToneWord(c.Value)) << c.Value;
}

TEST_F(GeneratorChannels, TheEventRateCountsOverSecondsAcrossMidnight) {
  clock.At(2026, 12, 18, 23, 59, 59, 0);
  gen->RateStart = vcore::GetTimeMS();
  for (int i = 0; i < 3; ++i) gen->BackgroundEvent();
  EXPECT_EQ(3u, gen->EventCount);
  // The clock wraps: the window starts again.
  clock.At(2026, 12, 19, 0, 0, 0, 200);
  gen->BackgroundEvent();
  EXPECT_EQ(200u, gen->RateStart);
  EXPECT_EQ(0u, gen->EventCount);
  for (int i = 0; i < 4; ++i) gen->BackgroundEvent();
  clock.At(2026, 12, 19, 0, 0, 1, 200);  // exactly 1000 ms: still counting
  gen->BackgroundEvent();
  EXPECT_EQ(5u, gen->EventCount);
  clock.At(2026, 12, 19, 0, 0, 1, 450);
  gen->BackgroundEvent();
  EXPECT_DOUBLE_EQ(5 * 1000.0 / 1250, gen->EventRate);
  EXPECT_EQ(1450u, gen->RateStart);
  EXPECT_EQ(0u, gen->EventCount);
  EXPECT_DOUBLE_EQ(4.0, [&] {
    qk_def::TValue v{};
    v.Type = qk_def::vtLongReal;
    gen->GetInput(simdrv::chEventRate, &v, nullptr, nullptr);
    return v.LongReal;
  }());
}

}  // namespace
