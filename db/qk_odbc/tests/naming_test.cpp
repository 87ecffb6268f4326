// Archive file names by period, their codes, masks and error names, and
// the date and time of a record.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "odbclink/datetext.h"
#include "qk_odbc_/texts.h"

namespace {

using namespace qk_odbc;
using qk_odbc_test::EngineTest;
using qk_odbc_test::Tree;

// One naming case: the period settings copied into the descriptor, the base name n, the moment
// from y to mi, and the file name expected for it. An empty name means that the exact text isn't
// compared and the case is checked through its decoded date.
struct TNameCase {
  const char* what;
  DWORD type, length, nameType;
  INT startMinute, startHour, startDay, startMonth;
  const char* n;
  unsigned y, mo, d, h, mi;
  const char* name;
};

TEST_F(EngineTest, NamesOfPeriods) {
  // A relative period is cut down to its own unit, so a monthly file of 15 March starts on the
  // 1st. An absolute one goes back to the last start at or before the moment: with a daily start
  // at 06:30, 06:29 on the 15th still belongs to the 14th. A start day the month lacks becomes its
  // last day: from the 31st, 30 April opens a new period, but 30 May comes before the 31st and so
  // falls back to 30 April.
  const TNameCase cases[] = {
      {"old code", ftRelative, flHour, ntOldCode, 0, 0, 1, 1, "A", 2005, 3, 15, 6, 0, "A421D168.DBF"},
      {"new code", ftRelative, flHour, ntNewCode, 0, 0, 1, 1, "ARC", 2005, 3, 15, 6, 0, "ARCAB$CQ.DBF"},
      {"long name", ftRelative, flHour, ntLongName, 0, 0, 1, 1, "ARC", 2005, 3, 15, 6, 0, "ARC (20050315 0600).DBF"},
      {"new code, three letters taken", ftRelative, flHour, ntNewCode, 0, 0, 1, 1, "ARCHIV", 2005, 3, 15, 6, 0,
       "ARCAB$CQ.DBF"},
      {"relative monthly", ftRelative, flMonth, ntLongName, 0, 0, 1, 1, "M", 2005, 3, 15, 6, 7, "M (20050301 0000).DBF"},
      {"relative minute", ftRelative, flMinute, ntLongName, 0, 0, 1, 1, "M", 2005, 3, 15, 6, 7, "M (20050315 0607).DBF"},
      {"daily at 06:30, a minute early", ftAbsolute, flDay, ntLongName, 30, 6, 1, 1, "D", 2005, 3, 15, 6, 29,
       "D (20050314 0630).DBF"},
      {"daily at 06:30, on time", ftAbsolute, flDay, ntLongName, 30, 6, 1, 1, "D", 2005, 3, 15, 6, 30,
       "D (20050315 0630).DBF"},
      {"hourly at :15 over midnight", ftAbsolute, flHour, ntLongName, 15, 0, 1, 1, "H", 2005, 3, 1, 0, 10,
       "H (20050228 2315).DBF"},
      {"monthly at 06:00 on the 1st", ftAbsolute, flMonth, ntLongName, 0, 6, 1, 1, "M", 2005, 3, 1, 5, 0,
       "M (20050201 0600).DBF"},
      {"monthly on the 31st in April", ftAbsolute, flMonth, ntLongName, 0, 0, 31, 1, "M", 2005, 4, 30, 12, 0,
       "M (20050430 0000).DBF"},
      {"monthly on the 31st, before it in May", ftAbsolute, flMonth, ntLongName, 0, 0, 31, 1, "M", 2005, 5, 30, 12, 0,
       "M (20050430 0000).DBF"},
      {"yearly from 1 March", ftAbsolute, flYear, ntLongName, 0, 0, 1, 3, "Y", 2005, 2, 15, 12, 0,
       "Y (20040301 0000).DBF"},
      {"yearly, old code", ftAbsolute, flYear, ntOldCode, 0, 0, 1, 3, "Y", 2005, 2, 15, 12, 0, ""},
      {"a new code before 1988 has none", ftRelative, flHour, ntNewCode, 0, 0, 1, 1, "ARC", 1987, 12, 31, 23, 0,
       "ARC~ERR~.DBF"},
      {"an invalid date", ftRelative, flHour, ntOldCode, 0, 0, 1, 1, "A", 2005, 2, 30, 0, 0, "A~ERROR~.DBF"},
  };
  for (const TNameCase& c : cases) {
    // Each case sets every period field anew, so nothing carries over from the case before it, and
    // the engine is made after that.
    Descriptor.FileType = c.type, Descriptor.FileLength = c.length, Descriptor.NameType = c.nameType;
    Descriptor.StartMinute = c.startMinute, Descriptor.StartHour = c.startHour;
    Descriptor.StartDay = c.startDay, Descriptor.StartMonth = c.startMonth;
    std::strcpy(Descriptor.FileName, c.n);
    Make();
    const std::string got = Name(c.y, c.mo, c.d, c.h, c.mi);
    if (c.name[0] != 0) {
      EXPECT_EQ(c.name, got) << c.what;
    }
    // Every code name reads back to its period.
    DWORD code = 0;
    // Long names carry no code, and the error names, known by their '~', stand for no period, so
    // neither can be read back.
    if (c.nameType != ntLongName && got.find('~') == std::string::npos) {
      ASSERT_TRUE(Engine->GetFileCode(DWORD(got.size() - 1), got.c_str(), code)) << c.what;
      DWORD d, m, y, h, mi;
      char dt[32], tt[32];
      Engine->ExtractDate(DWORD(got.size() - 1), got.c_str(), d, m, y, sizeof dt - 1, dt);
      Engine->ExtractTime(DWORD(got.size() - 1), got.c_str(), h, mi, sizeof tt - 1, tt);
      // The code holds the start of the period and not the moment asked for: 15 February 2005, in
      // a year that starts on 1 March, reads back as 1 March 2004.
      if (std::string(c.what) == "yearly, old code") {
        EXPECT_STREQ("01.03.2004", dt);
      }
      // The relative hourly cases that get this far share one moment, 15 March 2005 at 06:00. A
      // new one with another moment would fail here unless these texts change as well.
      if (c.length == flHour && c.type == ftRelative) {
        EXPECT_STREQ("15.03.2005", dt) << c.what;
        EXPECT_STREQ("06:00:00", tt) << c.what;
      }
    }
  }
}

TEST_F(EngineTest, MasksAndErrorNames) {
  struct Case { DWORD type, nameType; const char* n; const char* mask; const char* error; };
  const Case cases[] = {{ftRelative, ntOldCode, "A", "A???????.DBF", "A~ERROR~.DBF"},
                        {ftRelative, ntNewCode, "ARCHIV", "ARC?????.DBF", "ARC~ERR~.DBF"},
                        {ftRelative, ntLongName, "ARC", "ARC (???????? ???" "?).DBF", "ARC (~~ERROR~ FILE).DBF"},
                        {ftPermanent, ntNewCode, "LOG@@", "LOG??.DBF", "LOG~ERR~.DBF"}};
  for (const Case& c : cases) {
    Descriptor.FileType = c.type, Descriptor.NameType = c.nameType;
    std::strcpy(Descriptor.FileName, c.n);
    Make();
    // The engine is given the highest index it may write, so the buffers are one longer than that
    // number.
    char mask[kPathHigh + 1], error[kPathHigh + 1];
    Engine->CreatePathMask(kPathHigh, mask);
    Engine->CreateErrorFileName(kPathHigh, error);
    EXPECT_EQ((Dir / c.mask).string(), Native(mask));
    EXPECT_EQ((Dir / c.error).string(), Native(error));
  }
  // A name that has its extension keeps it.
  Descriptor.FileType = ftPermanent;
  std::strcpy(Descriptor.FileName, "data.txt");
  Make();
  // The zero date does no harm, since a permanent name depends on no moment.
  EXPECT_EQ("data.txt", Name(0, 0, 0, 0, 0));
}

TEST_F(EngineTest, PermanentNamesFromTheMaskExpression) {
  Descriptor.FileType = ftPermanent;
  Descriptor.MaskExpression = Tree(0);
  double value = 0;
  bool fails = false;
  // The evaluator ignores the tree it is given and reads the two locals by reference, so the loop
  // can change the result or make the evaluation fail without setting it again.
  Instrument.Evaluate = [&](qk_expr::TExprTreeRecord*, double& v) {
    v = value;
    return !fails;
  };
  struct Case { const char* n; double value; bool fails; const char* name; };
  // A run of @ is filled with leading zeros, so 5 in three places gives 005, while a run of ?
  // takes the bare digits and gives 5. A number too wide for its places turns them into #, as 123
  // does in two. A failed evaluation gives the error name, except for PLAIN, which has no places
  // and so doesn't need the value.
  const Case cases[] = {{"LOG@@", 7, false, "LOG07.DBF"},       {"LOG@@", 123, false, "LOG##.DBF"},
                        {"LOG@@", 0, true, "LOG~ERR~.DBF"},     {"DATA@@@", 5, false, "DATA005.DBF"},
                        {"DATA???", 5, false, "DATA5.DBF"},     {"D@@", 123, false, "D##.DBF"},
                        {"PLAIN", 5, true, "PLAIN.DBF"}};
  for (const Case& c : cases) {
    std::strcpy(Descriptor.FileName, c.n);
    value = c.value, fails = c.fails;
    Make();
    EXPECT_EQ(c.name, Name(0, 0, 0, 0, 0)) << c.n << " " << c.value;
  }
}

TEST_F(EngineTest, CodesAfter2040AndShortNames) {
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  // The last five-character code and the first of six.
  const std::string before = Name(2040, 12, 17, 23, 0), after = Name(2040, 12, 18, 0, 0);
  // Twelve characters are ARC, five of code and .DBF; the thirteenth is the sixth character of the
  // code.
  EXPECT_EQ(12u, before.size()) << before;
  EXPECT_EQ(13u, after.size()) << after;
  DWORD c1 = 0, c2 = 0;
  ASSERT_TRUE(Engine->GetFileCode(DWORD(before.size() - 1), before.c_str(), c1));
  ASSERT_TRUE(Engine->GetFileCode(DWORD(after.size() - 1), after.c_str(), c2));
  // A day moves the code by 4096 and a minute by 1. From 23:00, going back 1380 minutes reaches
  // the start of the 17th and adding 4096 reaches midnight of the 18th, 2716 further on in all.
  EXPECT_EQ(c1 + 4096 - 23 * 60, c2);
  DWORD d, m, y;
  char text[32];
  Engine->ExtractDate(DWORD(after.size() - 1), after.c_str(), d, m, y, sizeof text - 1, text);
  EXPECT_STREQ("18.12.2040", text);
  // The system procedures' decoder reads the same names.
  std::int32_t yy, mo, dd, hh, mi;
  ASSERT_TRUE(odbclink::DecodeArchiveCode(DWORD(after.size() - 1), after.c_str(), yy, mo, dd, hh, mi));
  EXPECT_EQ(2040, yy);
  EXPECT_EQ(18, dd);
  // Five characters or fewer have no code.
  DWORD code = 7;
  // The code starts at 7 so that the zero after the call shows that a refusal clears it.
  EXPECT_FALSE(Engine->GetFileCode(8, "AB$CQ.DBF", code));
  EXPECT_EQ(0u, code);
  EXPECT_FALSE(Engine->GetFileCode(3, "x#$$", code));
}

TEST_F(EngineTest, DateAndTimeOfARecord) {
  qk_odbc_test::CTestClock clock;
  clock.At(2005, 3, 15, 6, 7, 8);
  // At takes nothing finer than seconds, so the milliseconds are set in the clock's time directly.
  clock.Time.wMilliseconds = 250;
  Make();
  DWORD y, m, d, h, mi, s, f;
  char text[64];
  ASSERT_TRUE(Engine->GetDate(y, m, d, sizeof text - 1, text));
  EXPECT_STREQ("20050315", text);
  ASSERT_TRUE(Engine->GetTime(h, mi, s, f, sizeof text - 1, text));
  EXPECT_STREQ("06:07:08", text);
  // The fraction is returned even when the text leaves it out; the Milliseconds setting changes
  // just the text.
  EXPECT_EQ(250u, f);
  // No new Make is needed: Init was given a pointer to this descriptor, and the engine reads the
  // setting at the call.
  Descriptor.Milliseconds = 1;
  ASSERT_TRUE(Engine->GetTime(h, mi, s, f, sizeof text - 1, text));
  EXPECT_STREQ("06:07:08,250", text);
  // Expressions instead of the clock; 30 February is no date.
  double date = 20050230, time = 3600000;
  // A date expression yields the number YYYYMMDD, and a time expression the milliseconds since
  // midnight, so 3600000 is 01:00:00.
  Descriptor.DateItem.Expression = Tree(1);
  Descriptor.TimeItem.Expression = Tree(2);
  // The tree pointer tells the two expressions apart. Both values are read by reference, so the
  // assignments below take effect at the next call.
  Instrument.Evaluate = [&](qk_expr::TExprTreeRecord* t, double& v) {
    v = t == Tree(1) ? date : time;
    return true;
  };
  EXPECT_FALSE(Engine->GetDate(y, m, d, sizeof text - 1, text));
  // A refused date empties the text, which still held the one from the clock.
  EXPECT_STREQ("", text);
  date = 20050301;
  ASSERT_TRUE(Engine->GetDate(y, m, d, sizeof text - 1, text));
  EXPECT_EQ(3u, m);
  Descriptor.Milliseconds = 0;
  ASSERT_TRUE(Engine->GetTime(h, mi, s, f, sizeof text - 1, text));
  EXPECT_STREQ("01:00:00", text);
  // This is a full day in milliseconds, the first value past the last moment of the day, so it is
  // refused.
  time = 86400000;
  EXPECT_FALSE(Engine->GetTime(h, mi, s, f, sizeof text - 1, text));
}

TEST_F(EngineTest, InitAndFactory) {
  // The factory answers an unknown engine kind with null, so its result has to be checked before
  // use.
  EXPECT_EQ(nullptr, CreateDataEngine(0));
  EXPECT_EQ(nullptr, CreateDataEngine(3));
  Descriptor.FileType = ftAbsolute;
  Descriptor.FileLength = flMinute;
  CDataEngine* e = CreateDataEngine(kEngineDBF);
  // An absolute period needs a start within a longer unit, so one of a single minute is refused.
  // After the refusal the engine keeps no descriptor, and the same object can be initialised again
  // once the length is valid.
  EXPECT_FALSE(e->Init(&Descriptor, &Instrument));
  char text[100];
  e->GetLastError(sizeof text - 1, text);
  EXPECT_STREQ(qk_odbc_::_BadAbsoluteLength, text);
  EXPECT_EQ(nullptr, e->Descriptor);
  Descriptor.FileLength = flHour;
  EXPECT_TRUE(e->Init(&Descriptor, &Instrument));
  DWORD n = 5;
  // The qualified call runs the base class's own version instead of the DBF engine's. It fails and
  // sets the count to 0, which is why n starts at 5.
  EXPECT_FALSE(e->CDataEngine::ReadRecordsCount(n));
  EXPECT_EQ(0u, n);
  // Done comes first because StorageFree gets a bare void pointer and can run no clean-up of the
  // engine.
  e->Done();
  void* p = e;
  rtbase::StorageFree(p);
}

}  // namespace
