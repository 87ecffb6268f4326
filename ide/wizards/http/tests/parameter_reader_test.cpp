// The parameter reader fed rule sequences as descriptions deliver them:
// the kept keywords and their forms, the slot that two keywords share, the
// states (a value of another kind before the kept one, a new keyword),
// the lists of panels and titles, cuts, and an output without instrument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_fixtures.h"
#include "qkw_http/parameter_reader.h"

namespace parameter_reader_tests {

using namespace qkw_http;
using qk_desc::TSyntaxToken;

struct TStep {
  TSyntaxToken token;
  std::string text;
};

void Feed(CParameterReader& r, const std::vector<TStep>& steps) {
  for (const TStep& s : steps)
    r.Rule(s.token, 0, DWORD(s.text.size()), s.text.c_str(), 0, "", 0, qk_desc::eaNone, 0, "", nullptr);
}

// keyword = value, of the value's kind.
std::vector<TStep> Entry(const std::string& keyword, TSyntaxToken kind, const std::string& value) {
  return {{qk_desc::stKeyword, keyword}, {qk_desc::stEqual, "="}, {kind, value}};
}

TEST(ParameterReader, KeepsTheTableKeywordsInTheirForms) {
  CParameterReader r;
  std::vector<TStep> steps;
  for (const auto& e : {
           Entry("mode", qk_desc::stChoice, "push_button"),
           Entry("true_icon", qk_desc::stString, "'on.bmp'"),
           Entry("false_icon", qk_desc::stString, "'off.bmp'"),
           Entry("change_icon", qk_desc::stString, "'ask.mic'"),  // not kept: the page never shows it
           Entry("true_text", qk_desc::stString, "'It''s on'"),
           Entry("false_text", qk_desc::stString, "bare"),  // not quoted: kept whole
           Entry("logic", qk_desc::stChoice, "negative"),
           Entry("content", qk_desc::stNumber, "3"),
           Entry("unknown", qk_desc::stString, "'x'"),
       })
    steps.insert(steps.end(), e.begin(), e.end());
  Feed(r, steps);
  EXPECT_STREQ("push_button", r.Mode);
  EXPECT_STREQ("on.bmp", r.Slot(psIpPortOrTrueIcon));
  EXPECT_STREQ("off.bmp", r.Slot(psFalseIcon));
  for (DWORD slot = 1; slot <= kSlotCount; ++slot) EXPECT_STRNE("ask.mic", r.Slot(slot)) << slot;
  EXPECT_STREQ("It''s on", r.Slot(psTrueText));
  EXPECT_STREQ("bare", r.Slot(psFalseText));
  EXPECT_STREQ("negative", r.Slot(psLogic));
  EXPECT_STREQ("3", r.Slot(psContent));
  EXPECT_EQ(nullptr, r.PanelList);
  r.Done();
}

TEST(ParameterReader, PortAndTrueIconShareTheFirstSlot) {
  CParameterReader r;
  Feed(r, Entry("true_icon", qk_desc::stString, "'a.bmp'"));
  Feed(r, Entry("ip_port", qk_desc::stNumber, "8080"));
  EXPECT_STREQ("8080", r.Slot(psIpPortOrTrueIcon));
}

TEST(ParameterReader, StatesTakeTheFirstKeptValueAfterTheEqualSign) {
  const struct {
    const char* name;
    std::vector<TStep> steps;
    const char* mode;
  } cases[] = {
      // A boolean, an expression and a separator leave the state at "=".
      {"skipped kinds",
       {{qk_desc::stKeyword, "mode"},
        {qk_desc::stEqual, "="},
        {qk_desc::stBoolean, "true"},
        {qk_desc::stExpression, "a+b"},
        {qk_desc::stSeparator, ","},
        {qk_desc::stNumber, "7"},
        {qk_desc::stNumber, "8"}},
       "7"},
      // A value without the "=" is not a value of the keyword.
      {"no equal sign", {{qk_desc::stKeyword, "mode"}, {qk_desc::stChoice, "x"}}, ""},
      // A new keyword restarts: its own value is not stored under mode.
      {"new keyword",
       {{qk_desc::stKeyword, "mode"},
        {qk_desc::stEqual, "="},
        {qk_desc::stBoolean, "true"},
        {qk_desc::stKeyword, "visible"},
        {qk_desc::stEqual, "="},
        {qk_desc::stChoice, "yes"}},
       ""},
      // "=" twice, or a stray "=" when idle, changes nothing.
      {"stray equal", {{qk_desc::stEqual, "="}, {qk_desc::stChoice, "x"}}, ""},
  };
  for (const auto& c : cases) {
    CParameterReader r;
    Feed(r, c.steps);
    EXPECT_STREQ(c.mode, r.Mode) << c.name;
  }
}

TEST(ParameterReader, PanelsAndTitlesListInOrder) {
  CParameterReader r;
  Feed(r, Entry("panel", qk_desc::stChoice, "p_one"));
  Feed(r, Entry("title", qk_desc::stString, "'First'"));
  Feed(r, Entry("panel", qk_desc::stChoice, "p_two"));
  Feed(r, Entry("title", qk_desc::stString, "'Second & <more>'"));
  EXPECT_EQ((std::vector<std::string>{"p_one", "p_two"}), http_test::ListTexts(r.PanelList));
  EXPECT_EQ((std::vector<std::string>{"First", "Second & <more>"}), http_test::ListTexts(r.TitleList));
  r.Done();
  EXPECT_EQ(nullptr, r.PanelList);
  EXPECT_EQ(nullptr, r.TitleList);
}

TEST(ParameterReader, ValuesAreCutToTheirFields) {
  CParameterReader r;
  const std::string longMode(100, 'm');
  const std::string longTitle = "'" + std::string(80, 't') + "'";
  Feed(r, Entry("mode", qk_desc::stChoice, longMode));
  Feed(r, Entry("title", qk_desc::stString, longTitle));
  EXPECT_EQ(std::string(kModeHigh + 1, 'm'), std::string(r.Mode, kModeHigh + 1));
  ASSERT_EQ(1u, r.TitleList->count);
  EXPECT_EQ(std::string(kListTextHigh + 1, 't'),
            std::string(static_cast<CTextElem*>(r.TitleList->first)->Text, kListTextHigh + 1));
}

TEST(ParameterReader, OutputWithoutInstrumentIsEmpty) {
  CParameterReader r;
  Feed(r, Entry("output", qk_desc::stDataElement, "level"));
  EXPECT_STREQ("", r.Output);
  EXPECT_TRUE(OutputUnusable(5, "level", nullptr));
}

TEST(CopyUnquoted, DropsFirstAndLast) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"'abc'", "abc"}, {"''", ""}, {"'", ""}, {"", ""}, {"xyz", "y"}};
  for (const auto& c : cases) {
    char t[16] = "junk";
    CopyUnquoted(15, t, 15, c.in);
    EXPECT_STREQ(c.out, t) << c.in;
  }
}

}  // namespace parameter_reader_tests
