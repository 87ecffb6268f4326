// The section-level write of the visual editor's save: the source cut into
// blocks and instruments, and written back with the text of every section
// whose generated form did not change, the generated lines (with the
// source's line ends) only where it did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qke_main/source_sections.h"

namespace source_sections_tests {

using qke_main::CutSections;
using qke_main::MergeSections;
using qke_main::TSourceSection;

// A source as a person writes it: a comment, a settings block the
// generator does not write back whole, a block it does not know, and two
// instruments with a procedure and a blank line between them.
const std::string kSource =
    "comment\n  A plant.\nend_comment;\n"
    "\n"
    "settings\n  messages_logging\n    log_window_enabled = true;\n  end_messages_logging;\nend_settings;\n"
    "\n"
    "login\n  user = 'x';\nend_login;\n"
    "\n"
    "instrument\n"
    "  panel main;\n    position = 0, 0, 560, 354;\n  end_panel;\n"
    "\n"
    "  switch pump;\n    owner = main;\n    position = 10,290,140,30;\n"
    "    procedure OnOutput(Output : boolean);\n    begin\n      x = 1;\n    end_procedure;\n  end_switch;\n"
    "end_instrument;\n";

// What the generator writes for it (its own layout, CR LF line ends).
std::string Generated(const std::string& pumpPosition, const std::string& extra = "") {
  return "comment\r\n  A plant.\r\n end_comment;\r\n\r\n"
         "settings\r\nend_settings;\r\n\r\n"
         "instrument\r\n\r\n"
         "  panel main;\r\n    position = 0, 0, 560, 354;\r\n  end_panel;\r\n"
         "  switch pump;\r\n    owner = main;\r\n    position = " +
         pumpPosition +
         ";\r\n    procedure OnOutput(Output : boolean);\r\n    begin\r\n      x = 1\r\n    end_procedure;\r\n"
         "  end_switch;\r\n" +
         extra + "end_instrument;\r\n\r\n";
}

TEST(SourceSections, BlocksAndInstrumentsAreSectionsWithTheLinesBeforeThem) {
  std::vector<TSourceSection> s;
  ASSERT_TRUE(CutSections(kSource, s));
  std::vector<std::string> keys;
  for (const TSourceSection& x : s) keys.push_back(x.Key);
  const std::vector<std::string> want = {"comment",          "settings",          "login",
                                         "instrument",       "instrument/panel main", "instrument/switch pump@main",
                                         "instrument/end"};
  EXPECT_EQ(want, keys);
  // The switch's lead is the blank line before it; its body ends with
  // its closing line.
  const TSourceSection& pump = s[5];
  EXPECT_EQ("\n", kSource.substr(pump.Start, pump.Body - pump.Start));
  EXPECT_EQ(0u, kSource.compare(pump.End - 14, 14, "  end_switch;\n"));
  // An instrument on one line, and an owner among other statements.
  ASSERT_TRUE(CutSections("instrument\n  label t; owner = main; text = 'a'; end_label;\n"
                          "  meter m;\n    timer = c; owner = p;\n  end_meter;\nend_instrument;\n",
                          s));
  keys.clear();
  for (const TSourceSection& x : s) keys.push_back(x.Key);
  EXPECT_EQ((std::vector<std::string>{"instrument", "instrument/label t@main", "instrument/meter m@p",
                                      "instrument/end"}),
            keys);
  // A block or an instrument without its end cannot be cut.
  EXPECT_FALSE(CutSections("settings\n  a = 1;\n", s));
  EXPECT_FALSE(CutSections("instrument\n  panel p;\n    x = 1;\nend_instrument;\n", s));
}

TEST(SourceSections, OnlyTheChangedInstrumentIsWrittenInTheGeneratedForm) {
  const std::string baseline = Generated("10,290,140,30");
  std::string merged;
  // Nothing changed: the source, byte for byte.
  ASSERT_TRUE(MergeSections(kSource, baseline, baseline, merged));
  EXPECT_EQ(kSource, merged);
  // The switch moved: its section alone is the generated one, with the
  // source's line ends and lead; the settings block keeps its logging.
  ASSERT_TRUE(MergeSections(kSource, baseline, Generated("30,300,140,30"), merged));
  std::string want = kSource;
  const std::size_t from = want.find("  switch pump;"), to = want.find("end_instrument;");
  want.replace(from, to - from,
               "  switch pump;\n    owner = main;\n    position = 30,300,140,30;\n"
               "    procedure OnOutput(Output : boolean);\n    begin\n      x = 1\n    end_procedure;\n"
               "  end_switch;\n");
  EXPECT_EQ(want, merged);
  // A source without the settings block: the generator's own (unchanged)
  // is not added.
  std::string bare = kSource;
  bare.erase(bare.find("settings\n"), bare.find("login\n") - bare.find("settings\n"));
  ASSERT_TRUE(MergeSections(bare, baseline, baseline, merged));
  EXPECT_EQ(bare, merged);
}

TEST(SourceSections, NewInstrumentsFollowTheirPredecessorAndRemovedOnesGo) {
  const std::string baseline = Generated("10,290,140,30");
  std::string merged;
  // A label added after the switch.
  const std::string label = "  label title;\r\n    owner = main;\r\n  end_label;\r\n";
  ASSERT_TRUE(MergeSections(kSource, baseline, Generated("10,290,140,30", label), merged));
  std::string want = kSource;
  want.insert(want.find("end_instrument;"), "  label title;\n    owner = main;\n  end_label;\n");
  EXPECT_EQ(want, merged);
  // The switch deleted: gone with the blank line before it.
  const std::string noPump =
      "comment\r\n  A plant.\r\n end_comment;\r\n\r\nsettings\r\nend_settings;\r\n\r\ninstrument\r\n\r\n"
      "  panel main;\r\n    position = 0, 0, 560, 354;\r\n  end_panel;\r\nend_instrument;\r\n\r\n";
  ASSERT_TRUE(MergeSections(kSource, baseline, noPump, merged));
  want = kSource;
  const std::size_t from = want.find("\n  switch pump;"), to = want.find("end_instrument;");
  want.erase(from, to - from);
  EXPECT_EQ(want, merged);
}

// Where the source is not cut as the generator sees it, or the edits
// reordered the instruments, the caller writes the generated text whole.
TEST(SourceSections, ASourceCutOtherwiseOrReorderedInstrumentsAreNotMerged) {
  const std::string baseline = Generated("10,290,140,30");
  std::string merged;
  const std::string reordered =
      "comment\r\n  A plant.\r\n end_comment;\r\n\r\nsettings\r\nend_settings;\r\n\r\ninstrument\r\n\r\n"
      "  switch pump;\r\n    owner = main;\r\n  end_switch;\r\n"
      "  panel main;\r\n    position = 0, 0, 560, 354;\r\n  end_panel;\r\nend_instrument;\r\n\r\n";
  EXPECT_FALSE(MergeSections(kSource, baseline, reordered, merged));
  std::string hidden = kSource;
  hidden.replace(hidden.find("  switch pump;"), 14, "  switch pump; (* the pump *)");
  EXPECT_FALSE(MergeSections(hidden, baseline, baseline, merged));
}

}  // namespace source_sections_tests
