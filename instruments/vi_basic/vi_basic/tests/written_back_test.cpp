// Instruments written back by the development environment (after copying,
// the inspector's apply, switching pages, saving) compile again with the
// same values: every block the classes describe (colours, blink colours,
// text lists, items) goes through the core's source writer, which puts
// the block's keyword alone on its line, and back through the readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "section_compiler.h"
#include "test_host.h"

namespace {

using vi_basic_test::CTestHost;

// Every class of the library with every block it describes, on a panel
// with its own blocks.
const char* const kEveryBlock =
    "var\n"
    "  x : real {init_value = 0};\n"
    "  b : boolean {init_value = false};\n"
    "  n : integer {init_value = 0};\n"
    "end_var;\n"
    "instrument\n"
    "  panel p; owner = background; position = 0, 0, 200, 150;\n"
    "    colors; color = lred; end_colors;\n"
    "    blink_colors; color = yellow; end_blink_colors;\n"
    "    item; rect = 10, 10, 40, 40; output = b; end_item;\n"
    "  end_panel;\n"
    "  indicator i; expression = b;\n"
    "    colors; true_paper = yellow; false_ink = blue; end_colors;\n"
    "    blink_colors; true_ink = red; end_blink_colors;\n"
    "    true_text_list; text = 'Zapnuto'; text = 'a dál'; end_true_text_list;\n"
    "    false_text_list; text = 'Vypnuto'; end_false_text_list;\n"
    "  end_indicator;\n"
    "  label l;\n"
    "    colors; paper = lyellow; ink = blue; end_colors;\n"
    "    blink_colors; paper = red; end_blink_colors;\n"
    "    text_list; text = 'první'; text = 'druhá'; end_text_list;\n"
    "  end_label;\n"
    "  multi_label m;\n"
    "    colors; paper = lcyan; end_colors;\n"
    "    blink_colors; ink = red; end_blink_colors;\n"
    "    item; text = 'a'; end_item;\n"
    "    item; text = 'b'; text = 'c'; end_item;\n"
    "  end_multi_label;\n"
    "  switch s; output = b;\n"
    "    colors; true_paper = lgreen; select = blue; end_colors;\n"
    "    blink_colors; false_paper = red; end_blink_colors;\n"
    "  end_switch;\n"
    "  switch_label sl; output = b;\n"
    "    colors; paper = white; select = red; end_colors;\n"
    "    blink_colors; ink = yellow; end_blink_colors;\n"
    "    item; text = 'ano'; end_item;\n"
    "    item; text = 'ne'; end_item;\n"
    "  end_switch_label;\n"
    "  multi_switch ms;\n"
    "    colors; paper = lgray; select_ink = red; end_colors;\n"
    "    blink_colors; ink = white; end_blink_colors;\n"
    "    item; text = 'jedna'; end_item;\n"
    "    item; text = 'dvě'; end_item;\n"
    "  end_multi_switch;\n"
    "  tab_switch t;\n"
    "    colors; text = blue; select = red; end_colors;\n"
    "    blink_colors; background = yellow; end_blink_colors;\n"
    "    item; title = 'a'; end_item;\n"
    "    item; title = 'b'; end_item;\n"
    "  end_tab_switch;\n"
    "  chart ch;\n"
    "    colors; value = red; h_grid = blue; end_colors;\n"
    "    blink_colors; paper = yellow; end_blink_colors;\n"
    "    item; color = yellow; expression = x * 3; end_item;\n"
    "    item; color = lred; expression = x + 1; end_item;\n"
    "  end_chart;\n"
    "  control c; output = x;\n"
    "    colors; mark = red; border_ink = blue; end_colors;\n"
    "    blink_colors; paper = yellow; end_blink_colors;\n"
    "  end_control;\n"
    "  meter mt; expression = x;\n"
    "    colors; value = red; low_limit = blue; end_colors;\n"
    "    blink_colors; paper = yellow; end_blink_colors;\n"
    "  end_meter;\n"
    "end_instrument;\n";

TEST(WrittenBack, EveryBlockOfEveryClassCompilesAgainWithTheSameValues) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  vi_basic_test::ExpectWrittenBackWithTheSameValues(
      kEveryBlock,
      {"colors", "blink_colors", "true_text_list", "false_text_list", "text_list", "item"});
}

// A colour of a block changed alone marks its block as set, also one kept
// beside the shared table of the class's base (the switch label's select).
TEST(WrittenBack, AColourChangedAloneKeepsItsBlock) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  struct TCase {
    const char* Block;
    const char* Entry;
  };
  for (const TCase& k : {TCase{"colors; select = red; end_colors;", "select = "},
                         TCase{"blink_colors; select = white; end_blink_colors;", "select = "}}) {
    const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(
        std::string("var\n  b : boolean {init_value = false};\nend_var;\ninstrument\n"
                    "  switch_label sl; output = b; ") +
        k.Block + " item; text = 'ano'; end_item; end_switch_label;\nend_instrument;\n");
    ASSERT_TRUE(trip.Ok) << trip.Message;
    EXPECT_NE(trip.First.find(k.Entry), std::string::npos) << k.Block << "\n" << trip.First;
    EXPECT_EQ(trip.First, trip.Second);
  }
}

} // namespace

namespace {

// A tab linked to a panel writes the panel's name as the identifier its
// reader takes, so the written text compiles and the tab still shows the
// panel.
TEST(WrittenBack, TabSwitchKeepsItsPanelsAsNames) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(
      "instrument\n"
      "  panel main; owner = background; position = 0, 0, 200, 150; end_panel;\n"
      "  tab_switch tabs; owner = main; position = 0, 0, 200, 24;\n"
      "    item; title = 'Provoz'; panel = operation; selected; end_item;\n"
      "    item; title = 'Nastavení'; end_item;\n"
      "  end_tab_switch;\n"
      "  panel operation; owner = main; position = 0, 24, 200, 126; end_panel;\n"
      "end_instrument;\n");
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_NE(trip.First.find("panel = operation;"), std::string::npos) << trip.First;
  EXPECT_EQ(trip.First.find("panel = 'operation'"), std::string::npos) << trip.First;
  EXPECT_EQ(trip.First, trip.Second);
}

}  // namespace
