// The section-level write of the visual editor's save: the source cut into
// blocks and instruments, and written back with the text of every section
// whose generated form did not change, the generated lines (with the
// source's line ends) only where it did.
#include <gtest/gtest.h>

#include <string>
#include <utility>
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
  // The switch moved: in its section its position statement alone is
  // the generated one, the rest the source's own text; the settings
  // block keeps its logging.
  ASSERT_TRUE(MergeSections(kSource, baseline, Generated("30, 300, 140, 30"), merged));
  std::string want = kSource;
  want.replace(want.find("10,290,140,30"), 13, "30, 300, 140, 30");
  EXPECT_EQ(want, merged);
  // A statement added to it beside the moved one: a line of its own after
  // the position, the rest (the procedure too) the source's own text.
  std::string added = Generated("30, 300, 140, 30");
  added.insert(added.find("    procedure"), "    frame = 3;\r\n");
  ASSERT_TRUE(MergeSections(kSource, baseline, added, merged));
  want = kSource;
  want.replace(want.find("10,290,140,30;\n"), 15, "30, 300, 140, 30;\n    frame = 3;\n");
  EXPECT_EQ(want, merged);
  // A source without the settings block: the generator's own (unchanged)
  // is not added.
  std::string bare = kSource;
  bare.erase(bare.find("settings\n"), bare.find("login\n") - bare.find("settings\n"));
  ASSERT_TRUE(MergeSections(bare, baseline, baseline, merged));
  EXPECT_EQ(bare, merged);
}

// Which statement of a changed section takes the generated text: the one
// of the baseline's text, else the one of its opening word, found once in
// the source and once in the baseline; otherwise the section is written
// in the generated form.
TEST(SourceSections, AChangedStatementIsReplacedWhereTheSectionHasIt) {
  const std::string head = "instrument\n", tail = "end_instrument;\n";
  const std::string gHead = "instrument\r\n\r\n", gTail = "end_instrument;\r\n\r\n";
  auto chart = [](const std::string& position, const std::string& second) {
    return "  chart c;\r\n    owner = p;\r\n    position = " + position +
           ";\r\n    item\r\n      color = lred;\r\n    end_item;\r\n    item\r\n      color = " + second +
           ";\r\n    end_item;\r\n  end_chart;\r\n";
  };
  struct Case {
    const char* what;
    std::string source, baseline, generated, want;  // want empty: the generated section
  } cases[] = {
      {"one statement among others on its line",
       "  chart c;\n    owner = p; position = 1, 2, 3, 4; item color = 255, 0, 0; end_item;\n"
       "    item color = blue; end_item;\n  end_chart;\n",
       chart("1, 2, 3, 4", "blue"), chart("6, 2, 3, 4", "blue"),
       "  chart c;\n    owner = p; position = 6, 2, 3, 4; item color = 255, 0, 0; end_item;\n"
       "    item color = blue; end_item;\n  end_chart;\n"},
      {"written otherwise, found by its word",
       "  chart c;\n    owner = p;\n    position=1,2,30,4;\n    item; color = 255, 0, 0; end_item;\n"
       "    item; color = blue; end_item;\n  end_chart;\n",
       chart("1, 2, 31, 4", "blue"), chart("6, 2, 31, 4", "blue"),
       "  chart c;\n    owner = p;\n    position = 6, 2, 31, 4;\n    item; color = 255, 0, 0; end_item;\n"
       "    item; color = blue; end_item;\n  end_chart;\n"},
      {"a word the section has twice, the text written otherwise",
       "  chart c;\n    owner = p;\n    position = 1, 2, 3, 4;\n    item; color = 255, 0, 0; end_item;\n"
       "    item; color = 0, 0, 255; end_item;\n  end_chart;\n",
       chart("1, 2, 3, 4", "blue"), chart("1, 2, 3, 4", "green"), ""},
      {"a statement the procedure holds too",
       "  chart c;\n    owner = p;\n    position = 1, 2, 3, 4;\n    item; color = lred; end_item;\n"
       "    item; color = blue; end_item;\n    procedure P();\n    begin\n      color = blue;\n"
       "    end_procedure;\n  end_chart;\n",
       chart("1, 2, 3, 4", "blue"), chart("1, 2, 3, 4", "green"),
       "  chart c;\n    owner = p;\n    position = 1, 2, 3, 4;\n    item; color = lred; end_item;\n"
       "    item; color = green; end_item;\n    procedure P();\n    begin\n      color = blue;\n"
       "    end_procedure;\n  end_chart;\n"},
      {"a changed line of a procedure's code",
       "  chart c;\n    owner = p;\n    procedure P();\n    begin\n      owner = 1;\n    end_procedure;\n  end_chart;\n",
       "  chart c;\r\n    owner = p;\r\n    procedure P();\r\n    begin\r\n      owner = 1;\r\n    end_procedure;\r\n"
       "  end_chart;\r\n",
       "  chart c;\r\n    owner = p;\r\n    procedure P();\r\n    begin\r\n      owner = 2;\r\n    end_procedure;\r\n"
       "  end_chart;\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string merged;
    ASSERT_TRUE(MergeSections(head + c.source + tail, gHead + c.baseline + gTail, gHead + c.generated + gTail, merged));
    std::string want = c.want;
    if (want.empty()) {
      want = c.generated;
      std::erase(want, '\r');
    }
    EXPECT_EQ(head + want + tail, merged);
  }
}

// A statement added to a changed section or gone from it: a new one is
// a line of its own after the source's line of the statement before it
// (before the one after it when it comes first); one gone is taken out,
// with its line when it stood alone; the source's other lines, combined
// ones too, stay. A block opened, or no place inside the instrument,
// writes the generated form.
TEST(SourceSections, StatementsAddedOrGoneChangeOnlyTheirOwnText) {
  const std::string head = "instrument\n", tail = "end_instrument;\n";
  const std::string gHead = "instrument\r\n\r\n", gTail = "end_instrument;\r\n\r\n";
  const std::string source =
      "  gl_pointer t;\n    owner = p;\n    range_from = 0; range_to = 100; high_limit = 80;\n"
      "    dec_places = 1;\n  end_gl_pointer;\n";
  auto pointer = [](const std::string& before, const std::string& lines, const std::string& last) {
    return "  gl_pointer t;\r\n" + before + "    owner = p;\r\n    range_from = 0;\r\n    range_to = 100;\r\n" + lines +
           "    dec_places = 1;\r\n" + last + "  end_gl_pointer;\r\n";
  };
  const std::string baseline = pointer("", "    high_limit = 80;\r\n", "");
  struct Case {
    const char* what;
    std::string source, generated, want;  // want empty: the generated section
  } cases[] = {
      {"one added after a combined line", source,
       pointer("", "    high_limit = 80;\r\n    bubble = 'Teplota';\r\n", ""),
       "  gl_pointer t;\n    owner = p;\n    range_from = 0; range_to = 100; high_limit = 80;\n    bubble = 'Teplota';\n"
       "    dec_places = 1;\n  end_gl_pointer;\n"},
      {"two added, one first, one last", source,
       pointer("    frame = 3;\r\n", "    high_limit = 80;\r\n", "    bubble = 'T';\r\n"),
       "  gl_pointer t;\n    frame = 3;\n    owner = p;\n    range_from = 0; range_to = 100; high_limit = 80;\n"
       "    dec_places = 1;\n    bubble = 'T';\n  end_gl_pointer;\n"},
      {"one added beside a changed one", source,
       pointer("", "    high_limit = 90;\r\n    low_limit = 5;\r\n", ""),
       "  gl_pointer t;\n    owner = p;\n    range_from = 0; range_to = 100; high_limit = 90;\n    low_limit = 5;\n"
       "    dec_places = 1;\n  end_gl_pointer;\n"},
      {"one gone from a combined line", source, pointer("", "", ""),
       "  gl_pointer t;\n    owner = p;\n    range_from = 0; range_to = 100;\n    dec_places = 1;\n  end_gl_pointer;\n"},
      {"one gone that stood alone", source, pointer("", "    high_limit = 80;\r\n", "").erase(
                                                pointer("", "    high_limit = 80;\r\n", "").find("    dec_places"), 21),
       "  gl_pointer t;\n    owner = p;\n    range_from = 0; range_to = 100; high_limit = 80;\n  end_gl_pointer;\n"},
      {"a block opened", source,
       pointer("", "    high_limit = 80;\r\n    colors\r\n      color = red;\r\n    end_colors;\r\n", ""), ""},
      {"an instrument on one line",
       "  gl_pointer t; owner = p; range_from = 0; range_to = 100; high_limit = 80; dec_places = 1; end_gl_pointer;\n",
       pointer("", "    high_limit = 80;\r\n", "    bubble = 'T';\r\n"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string merged;
    ASSERT_TRUE(MergeSections(head + c.source + tail, gHead + baseline + gTail, gHead + c.generated + gTail, merged));
    std::string want = c.want;
    if (want.empty()) {
      want = c.generated;
      std::erase(want, '\r');
    }
    EXPECT_EQ(head + want + tail, merged);
  }
}

// The generator writes a drawing's text over three lines and its font
// otherwise than the source, and drops a colour the text does not use; a
// statement added after the text goes after the source's one line of it
// (found by the object's name, the texts' keyword being used twice; the
// drawing's "end;" after it is not the only one), at its indentation, and
// every line of the source stays.
TEST(SourceSections, AStatementAddedAfterOneWrittenOverLinesFollowsTheSourcesLine) {
  const std::string source =
      "instrument\n  draw d;\n    owner = scene;\n    drawing\n      ink black;\n"
      "      text Caption 8, 4, 'Voda', font = 'Liberation Sans', 9, bold;\n"
      "      ink 96, 96, 96\n        change_color\n          pump, blue;\n        end;\n      line Suction 70, 160, 120, 160;\n"
      "      ink red;\n      text Hot 80, 120, 'Teplota' {hot}, font = 'Liberation Sans', 9, bold;\n"
      "    end;\n  end_draw;\nend_instrument;\n";
  auto generated = [](const std::string& added) {
    return "instrument\r\n\r\n  draw d;\r\n    owner = scene;\r\n    drawing\r\n"
           "      text Caption 8, 4, \r\n        'Voda' , \r\n        font = 'Liberation Sans (EASTEUROPE)', 9 (96), bold; \r\n"
           "      ink 96, 96, 96\r\n        change_color\r\n          pump, blue;\r\n        end;\r\n"
           "      line Suction 70, 160, 120, 160;\r\n      text Hot 80, 120, \r\n        'Teplota'  {hot}, \r\n"
           "        font = 'Liberation Sans (EASTEUROPE)', 9 (96), bold; \r\n" +
           added + "    end;\r\n  end_draw;\r\n\r\nend_instrument;\r\n\r\n";
  };
  std::string merged;
  ASSERT_TRUE(MergeSections(source, generated(""), generated("      pen_width 0;\r\n      box 150, 30, 101, 51;\r\n"),
                            merged));
  std::string want = source;
  want.insert(want.find("    end;\n  end_draw;"), "      pen_width 0;\n      box 150, 30, 101, 51;\n");
  EXPECT_EQ(want, merged);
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

// A renamed instrument keeps its section: only its heading, and the
// owner statements of the instruments a renamed panel holds, take the new
// name; a name in the letters of code page 1250 is a name as any other.
TEST(SourceSections, ARenameRewritesOnlyTheNames) {
  const std::string baseline = Generated("10,290,140,30");
  const auto replaced = [](std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [from, to] : changes) text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> changes;
  } cases[] = {
      {"a switch renamed", {{"switch pump;", "switch pump2;"}}},
      {"a switch renamed in Czech letters", {{"switch pump;", "switch \xe8" "erpadlo;"}}},
      {"a panel renamed with the switch it holds", {{"panel main;", "panel hlavn\xed;"}, {"owner = main;", "owner = hlavn\xed;"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string merged;
    ASSERT_TRUE(MergeSections(kSource, baseline, replaced(baseline, c.changes), merged));
    EXPECT_EQ(replaced(kSource, c.changes), merged);
  }
  std::vector<TSourceSection> sections;
  ASSERT_TRUE(CutSections(replaced(kSource, cases[1].changes), sections));
  EXPECT_EQ("instrument/switch \xe8" "erpadlo@main", sections[5].Key);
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

// A source with var and channel blocks of their own before its data
// block, and the generator's text for it: var and channel as sections of
// the data block, each section of it after an empty line.
const std::string kDataSource =
    "var\n  level : real {init_value = 25};\nend_var;\n"
    "\n"
    "channel\n  swing : real, 1, gen, input;\nend_channel;\n"
    "\n"
    "data\n"
    "  expression\n    x = level;\n  end_expression;\n"
    "  alarm alarms\n  {\n    table_name = 'alarms'\n  };\n    hot = x {hi_alarm = 80};\n  end_alarm;\n"
    "end_data;\n";

std::string GeneratedData(const std::string& variables, const std::string& limit, const std::string& extra = "") {
  std::string text = "data\r\n\r\n";
  if (!variables.empty()) text += "  var\r\n" + variables + "  end_var;\r\n\r\n";
  return text +
         "  channel\r\n    swing : real {\r\n      driver = gen;\r\n      driver_index = 1;\r\n"
         "      direction = input\r\n    };\r\n  end_channel;\r\n\r\n"
         "  expression\r\n    x = level;\r\n  end_expression;\r\n\r\n"
         "  alarm alarms\r\n  {\r\n    table_name = 'alarms'\r\n  };\r\n    hot = x {\r\n      hi_alarm = " +
         limit + "\r\n    };\r\n  end_alarm;\r\n\r\n" + extra + "end_data;\r\n\r\n";
}

const std::string kLevel = "    level : real {\r\n      init_value = 25\r\n    };\r\n";

// The data block's sections are sections of their own, and the var and
// channel blocks of the source stand for the generator's: only the changed
// one is written, where the source has it.
TEST(SourceSections, TheDataBlocksSectionsAreWrittenWhereTheSourceHasThem) {
  std::vector<TSourceSection> s;
  ASSERT_TRUE(CutSections(kDataSource, s));
  std::vector<std::string> keys;
  for (const TSourceSection& x : s) keys.push_back(x.Key);
  EXPECT_EQ((std::vector<std::string>{"data/var", "data/channel", "data", "data/expression", "data/alarm alarms",
                                      "data/end"}),
            keys);
  const std::string baseline = GeneratedData(kLevel, "80");
  std::string merged;
  ASSERT_TRUE(MergeSections(kDataSource, baseline, baseline, merged));
  EXPECT_EQ(kDataSource, merged);

  struct Case {
    const char* what;
    std::string generated;
    std::string want;
  };
  const std::string flowVar = "    flow : real {\r\n      init_value = 0\r\n    };\r\n";
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string archive = "  archive history\r\n  {\r\n    table_name = 'history'\r\n  };\r\n"
                              "    level_h = level {\r\n      timer = 1\r\n    };\r\n  end_archive;\r\n\r\n";
  const Case cases[] = {
      {"a new variable: the var block of its own, without the data block's indentation",
       GeneratedData(kLevel + flowVar, "80"),
       replaced(kDataSource, "var\n  level : real {init_value = 25};\nend_var;\n",
                "var\n  level : real {\n    init_value = 25\n  };\n  flow : real {\n    init_value = 0\n  };\nend_var;\n")},
      {"the alarm's limit: its section inside the data block",
       GeneratedData(kLevel, "90"),
       replaced(kDataSource, "    hot = x {hi_alarm = 80};\n", "    hot = x {\n      hi_alarm = 90\n    };\n")},
      {"a new archive: inside the data block after the alarm",
       GeneratedData(kLevel, "80", archive),
       replaced(kDataSource, "end_data;\n",
                "\n  archive history\n  {\n    table_name = 'history'\n  };\n    level_h = level {\n      timer = 1\n"
                "    };\n  end_archive;\nend_data;\n")},
      {"every variable deleted: the var block goes with the lines before it", GeneratedData("", "80"),
       kDataSource.substr(kDataSource.find("channel"))},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MergeSections(kDataSource, baseline, c.generated, merged)) << c.what;
    EXPECT_EQ(c.want, merged) << c.what;
    // Written so, the source is cut as the generator sees it again.
    EXPECT_TRUE(CutSections(merged, s)) << c.what;
  }
}

// Where a changed block would not land in the source's data block or
// would be written twice, the caller writes the generated text whole.
TEST(SourceSections, ADataSectionWithoutItsPlaceIsNotMerged) {
  std::string merged;
  // A new section of the data block for a source with none.
  const std::string varOnly = "var\n  level : real {init_value = 25};\nend_var;\n";
  const std::string base = "data\r\n\r\n  var\r\n" + kLevel + "  end_var;\r\n\r\nend_data;\r\n\r\n";
  ASSERT_TRUE(MergeSections(varOnly, base, base, merged));
  EXPECT_EQ(varOnly, merged);
  const std::string withExpression = "data\r\n\r\n  var\r\n" + kLevel +
                                     "  end_var;\r\n\r\n  expression\r\n    x = level;\r\n  end_expression;\r\n\r\n"
                                     "end_data;\r\n\r\n";
  EXPECT_FALSE(MergeSections(varOnly, base, withExpression, merged));
  // The var block apart from the data block (a timer between them).
  std::string apart = kDataSource;
  apart.insert(apart.find("channel"), "timer\n  sequencer clock;\n  end_sequencer;\nend_timer;\n\n");
  const std::string timer = "timer\r\n  sequencer clock;\r\n  end_sequencer;\r\nend_timer;\r\n\r\n";
  EXPECT_FALSE(MergeSections(apart, GeneratedData(kLevel, "80") + timer, GeneratedData(kLevel, "90") + timer, merged));
  // A login block of its own while the settings, which the generator
  // writes it into, changed.
  const std::string login = "settings\nend_settings;\n\nlogin\n  login_system_enabled = true;\nend_login;\n";
  const std::string settings = "settings\r\n  login\r\n    login_system_enabled = true;\r\n  end_login;\r\nend_settings;\r\n";
  ASSERT_TRUE(MergeSections(login, settings, settings, merged));
  EXPECT_EQ(login, merged);
  const std::string changed = "settings\r\n  login\r\n    login_system_enabled = false;\r\n  end_login;\r\nend_settings;\r\n";
  EXPECT_FALSE(MergeSections(login, settings, changed, merged));
}

}  // namespace source_sections_tests
