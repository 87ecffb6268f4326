// The user's date and time formats and their writing.
#include "w32/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "w32/errors.h"

namespace {

using namespace w32;

// LC_ALL and the LC_ variables outrank LANG, so they are cleared first; otherwise the machine's
// own settings would decide the answers. There is no destructor, so the environment stays changed,
// and each test that asks for the user's locale starts with one of these.
struct ScopedLang {
  ScopedLang() {
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
    unsetenv("LC_NUMERIC");
    setenv("LANG", "C", 1);
  }
};

// A refused item comes back as "<fail>", so a comparison shows the refusal and the unfilled buffer
// is not read.
std::string Item(LCTYPE t) {
  char buf[80];
  int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, t, buf, sizeof buf);
  return n > 0 ? std::string(buf) : std::string("<fail>");
}

TEST(Locale, CLocaleAnswersTheCzechInstallationsFormats) {
  ScopedLang lang;
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    setenv("LANG", name, 1);
    EXPECT_EQ(Item(LOCALE_SSHORTDATE), "d.M.yyyy") << name;
    EXPECT_EQ(Item(LOCALE_STIMEFORMAT), "H:mm:ss") << name;
    EXPECT_EQ(Item(LOCALE_S1159), "dop.") << name;
    EXPECT_EQ(Item(LOCALE_S2359), "odp.") << name;
  }
  // A size query counts the terminator and so gives at least 1 for a known item; 0 can only mean
  // that the item was refused.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// The date order follows the short date pattern: a Czech installation
// (and the C locale) reads day-month-year.
TEST(Locale, DateOrderFollowsTheShortDatePattern) {
  ScopedLang lang;
  EXPECT_EQ(Item(LOCALE_IDATE), "1");
  // One digit and the terminator.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDATE, nullptr, 0), 2);
  // The first date letter decides: M gives 0, d gives 1, y gives 2. "HH:mm" has none, as small m
  // means minutes, and falls back to 1.
  struct Case {
    const char* pattern;
    const char* order;
  } cases[] = {{"MM/dd/yy", "0"}, {"dd.MM.yyyy", "1"}, {"yyyy-MM-dd", "2"}, {"d. M. yyyy", "1"},
               {"yy/M/d", "2"},   {"HH:mm", "1"}};
  for (const auto& c : cases) EXPECT_EQ(DateOrderOfPattern(c.pattern), c.order) << c.pattern;
}

// The decimal separator: a comma where the locale has no numbers of its
// own; a named locale that is not installed behaves as C.
TEST(Locale, DecimalSeparatorIsTheCzechCommaWithoutALocale) {
  ScopedLang lang;
  EXPECT_EQ(Item(LOCALE_SDECIMAL), ",");
  setenv("LC_NUMERIC", "xx_YY.nothing", 1);
  EXPECT_EQ(Item(LOCALE_SDECIMAL), ",");
  unsetenv("LC_NUMERIC");
}

TEST(Locale, SizesAreAskedAndShortBuffersRefused) {
  ScopedLang lang;
  // "d.M.yyyy" has 8 characters and the terminator makes 9. Four bytes cannot hold that, and the
  // call returns 0, not the length of a cut text.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0), 9);
  char small[4];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Locale, StrftimeFormatsReadWithPatternLetters) {
  // The less plain cases: %e gives a single d, %-m still gives MM, the E in %Ey is skipped, a
  // literal h is quoted so that it is not read as an hour, and a lone % gives nothing.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"%d.%m.%Y", "dd.MM.yyyy"},  {"%m/%d/%y", "MM/dd/yy"}, {"%e. %-m. %Y", "d. MM. yyyy"},
      {"%H:%M:%S", "HH:mm:ss"},    {"%I:%M:%S %p", "hh:mm:ss tt"}, {"%T", "HH:mm:ss"},
      {"%r", "hh:mm:ss tt"},       {"%Y-%m-%d", "yyyy-MM-dd"}, {"%Ey h", "yy 'h'"},
      {"%", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StrftimeToPattern(c.in), c.out) << c.in;
}

TEST(Locale, DatesAndTimesAreWrittenWithPatterns) {
  ScopedLang lang;
  SYSTEMTIME st{};
  st.wYear = 2004;
  st.wMonth = 2;
  st.wDay = 7;
  st.wHour = 23;
  st.wMinute = 5;
  st.wSecond = 9;
  char buf[64];
  // A null pattern takes the user's own format. Quoted text is copied and '' stands for one quote.
  // Hour 23 is 11 under h; tt writes the whole marker "odp." and t its first letter.
  struct Case {
    bool date;
    const char* pattern;
    const char* out;
  } cases[] = {
      {true, nullptr, "7.2.2004"},          {true, "dd.MM.yy", "07.02.04"},
      {true, "yyyy-MM-dd 'd' ''", "2004-02-07 d '"},
      {false, nullptr, "23:05:09"},         {false, "hh:mm:ss tt", "11:05:09 odp."},
      {false, "h t", "11 o"},
      {false, "H:m:s", "23:5:9"},
  };
  for (const auto& c : cases) {
    int n = c.date ? GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, c.pattern, buf, sizeof buf)
                   : GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, c.pattern, buf, sizeof buf);
    ASSERT_GT(n, 0) << (c.pattern ? c.pattern : "(null)");
    EXPECT_STREQ(buf, c.out);
  }
  // The same date and buffer worked above with flags 0, so it is the flag that is refused.
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 1, &st, nullptr, buf, sizeof buf), 0);
}

}  // namespace

namespace {

// The callback gets only the text and no context pointer, so what it collects has to go through a
// global, which the test clears first.
std::vector<std::string> gOffered;
BOOL Collect(char* format) {
  gOffered.emplace_back(format);
  // A nonzero result asks for the enumeration to go on.
  return 1;
}

}  // namespace

// The short date pattern is offered (the one GetLocaleInfoA gives); a null
// callback and other flags are refused.
TEST(Locale, EnumDateFormatsOffersTheShortDatePattern) {
  ScopedLang lang;
  gOffered.clear();
  ASSERT_TRUE(EnumDateFormatsA(Collect, LOCALE_USER_DEFAULT, DATE_SHORTDATE));
  ASSERT_EQ(gOffered.size(), 1u);
  EXPECT_EQ(gOffered[0], Item(LOCALE_SSHORTDATE));
  EXPECT_FALSE(EnumDateFormatsA(nullptr, LOCALE_USER_DEFAULT, DATE_SHORTDATE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(EnumDateFormatsA(Collect, LOCALE_USER_DEFAULT, 2));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  // Still one entry: the refused call with a valid callback did not reach it.
  EXPECT_EQ(gOffered.size(), 1u);
}
