// The regulators written back by the development environment (copying, the
// inspector's apply, saving) compile again with the same values: their
// sections, colours and the PID regulator's parameters go through the
// core's source writer, which puts a block's keyword alone on its line;
// and what the inspector is told of their sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_desc/enumerators.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "vi_loop0/regulator.h"

namespace {

// Every class of the library with every block it describes.
const char* const kEveryBlock =
    "var y : real {init_value = 0}; end_var;\n"
    "instrument\n"
    "  pid_regulator p; wish_value = 60; expression = y;\n"
    "    parameters; param_1 = 0.3; param_2 = 2; param_3 = 0; end_parameters;\n"
    "    wish_value_section; ratio = 2; mode = double_graph; history = 20; "
    "end_wish_value_section;\n"
    "    value_section; mode = digital; end_value_section;\n"
    "    colors; paper = lyellow; value = red; end_colors;\n"
    "    blink_colors; paper = yellow; ink = blue; end_blink_colors;\n"
    "  end_pid_regulator;\n"
    "  boolean_regulator b; wish_value = 50; expression = 70;\n"
    "    colors; ink = blue; end_colors;\n"
    "    blink_colors; paper = yellow; end_blink_colors;\n"
    "  end_boolean_regulator;\n"
    "end_instrument;\n";

TEST(RegulatorWrittenBack, EveryBlockOfEveryClassCompilesAgainWithTheSameValues) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_loop.so"}, error)) << error;
  vi_basic_test::ExpectWrittenBackWithTheSameValues(
      kEveryBlock, {"colors", "blink_colors", "parameters", "wish_value_section", "value_section"});
}

// What the inspector is told of a part: each entry's value text and
// whether it is defined, by keyword.
class CPartRecorder : public qk_desc::CPropertiesEnumerator {
 public:
  struct TEntry {
    std::string Value;
    bool Defined = false;
  };
  std::map<std::string, TEntry> Entries;
  std::vector<std::string> Order;  // the blocks and keywords as told
  qk::DWORD GetEnumeratorPurpose() override { return qk_desc::epInspector; }
  bool Undefined() override { return true; }
  // A block is one rule; an entry its keyword (with the defined mark),
  // " = " and its value.
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD, qk::DWORD textHigh, const char* text, qk::DWORD, const char*,
            std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView*) override {
    const std::string t(text, ::strnlen(text, textHigh + 1));
    if (token == qk_desc::stBlock || token == qk_desc::stKeyword) {
      last_ = t;
      Order.push_back(t);
      Entries[t] = {"", (attributes & qk_vinst::rfDefined) != 0};
    } else if (token != qk_desc::stEqual && !last_.empty()) {
      Entries[last_].Value += t;
    }
  }

 private:
  std::string last_;
};

// The inspector gets each section's block, defined only where the section
// leaves its defaults, and its entries against the defaults of that
// section: the output section of the step regulator runs from -1 to 1, the
// boolean regulator's from 0 to 1 (a scale of their own, which no entry
// changes), the others from 0 to 100 with limits 25 and 75. The source
// writer leaves a section at its defaults out and
// writes a changed one, which compiles again to the same values.
TEST(RegulatorDescription, EachSectionIsDescribedAgainstItsOwnDefaultsAndWrittenOnlyWhenChanged) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_loop.so"}, error)) << error;
  const struct {
    const char* cls;
    std::string body;
    qk::DWORD section;  // 0, 1, 2: wish value, value, output
    bool blockDefined;
    std::map<std::string, std::pair<std::string, bool>> entries;  // value text, defined
  } cases[] = {
      {"step_regulator", "", 2, false,
       {{"range_from", {"-1", false}}, {"range_to", {"1", false}}, {"low_limit", {"-1", false}}}},
      {"step_regulator", "    output_section; mode = digital; range_from = 0; end_output_section;\n", 2, true,
       {{"mode", {"digital", true}}, {"range_from", {"-1", false}}, {"range_to", {"1", false}}}},
      {"boolean_regulator", "", 2, false, {{"range_from", {"0", false}}, {"high_limit", {"1", false}}}},
      {"pid_regulator", "", 1, false,
       {{"range_to", {"100", false}}, {"low_limit", {"25", false}}, {"ratio", {"1", false}}}},
      {"pid_regulator", "    value_section; ratio = 3; high_limit = 90; end_value_section;\n", 1, true,
       {{"ratio", {"3", true}}, {"high_limit", {"90", true}}, {"low_limit", {"25", false}}}},
  };
  const char* const blocks[] = {"wish_value_section", "value_section", "output_section"};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.cls) + ": " + k.body);
    const std::string app = std::string("instrument\n  ") + k.cls +
                            " r; wish_value = 50; expression = 70;\n" + k.body + "  end_" + k.cls +
                            ";\nend_instrument;\n";
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(app, true)) << c.FirstMessage();
    qk_vinst::CInstrument* r = c.Instrument("r");
    ASSERT_NE(r, nullptr);
    CPartRecorder main;
    r->DescribeProperties(qk_vinst::kFirstClassPart, &main);
    ASSERT_EQ(1u, main.Entries.count(blocks[k.section]));
    EXPECT_EQ(k.blockDefined, main.Entries[blocks[k.section]].Defined);
    CPartRecorder section;
    r->DescribeProperties(vi_loop0::kFirstSectionPart + k.section, &section);
    for (const auto& [word, expected] : k.entries) {
      SCOPED_TRACE(word);
      ASSERT_EQ(1u, section.Entries.count(word));
      EXPECT_EQ(expected.first, section.Entries[word].Value);
      EXPECT_EQ(expected.second, section.Entries[word].Defined);
    }
    const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
    ASSERT_TRUE(trip.Ok) << trip.Message;
    EXPECT_EQ(k.blockDefined, vi_basic_test::HasLineOf(trip.First, blocks[k.section])) << trip.First;
    EXPECT_EQ(trip.First, trip.Second);
  }
}

// The main part of the boolean and step regulators: the entries in their
// order, each class with its own outputs; the band defined when not 0,
// the step regulator's inactive_hit when not 5.
TEST(RegulatorDescription, DiscreteRegulatorsTellTheirEntriesInOrder) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_loop.so"}, error)) << error;
  const struct {
    const char* cls;
    const char* body;
    std::vector<std::string> order;
    std::map<std::string, bool> defined;
  } cases[] = {
      {"boolean_regulator", "divergence_plus = 2;",
       {"blink", "condition", "wish_value", "expression", "output", "inverse", "receivers", "divergence_minus",
        "divergence_plus", "show_description", "wish_value_section", "value_section", "output_section", "colors",
        "blink_colors"},
       {{"divergence_plus", true}, {"divergence_minus", false}}},
      {"step_regulator", "divergence_minus = 1; inactive_hit = 5;",
       {"blink", "condition", "wish_value", "expression", "output_minus", "output_plus", "inverse", "receivers",
        "divergence_minus", "divergence_plus", "inactive_hit", "show_description", "wish_value_section",
        "value_section", "output_section", "colors", "blink_colors"},
       {{"divergence_minus", true}, {"divergence_plus", false}, {"inactive_hit", false}}},
      {"step_regulator", "inactive_hit = 3;", {"inactive_hit"}, {{"inactive_hit", true}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.cls) + ": " + k.body);
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string("instrument\n  ") + k.cls + " r; wish_value = 50; expression = 70; " + k.body +
                          "\n  end_" + k.cls + ";\nend_instrument;\n"))
        << c.FirstMessage();
    qk_vinst::CInstrument* r = c.Instrument("r");
    ASSERT_NE(r, nullptr);
    CPartRecorder main;
    r->DescribeProperties(qk_vinst::kFirstClassPart, &main);
    std::vector<std::string> told;
    for (const std::string& w : main.Order)
      if (std::find(k.order.begin(), k.order.end(), w) != k.order.end()) told.push_back(w);
    EXPECT_EQ(told, k.order);
    EXPECT_EQ(main.Entries.count("inactive_hit"), std::string(k.cls) == "step_regulator" ? 1u : 0u);
    for (const auto& [word, defined] : k.defined) EXPECT_EQ(main.Entries[word].Defined, defined) << word;
  }
}

} // namespace
