// The text instruments written back by the development environment
// (copying, the inspector's apply, saving) compile again with the same
// values: their colour blocks and the switch's items go through the
// core's source writer, which puts a block's keyword alone on its line.
#include <gtest/gtest.h>

#include <string>

#include "section_compiler.h"
#include "textkit_host.h"

namespace {

// Every class of the library with every block it describes.
const char* const kEveryBlock = "var\n"
                                "  s : string {init_value = ''};\n"
                                "  n : integer {init_value = 0};\n"
                                "end_var;\n"
                                "instrument\n"
                                "  string_display d; expression = s;\n"
                                "    colors; paper = lyellow; ink = blue; end_colors;\n"
                                "    blink_colors; paper = lred; end_blink_colors;\n"
                                "  end_string_display;\n"
                                "  string_control c; output = s;\n"
                                "    colors; paper = lyellow; border = lgray; end_colors;\n"
                                "    blink_colors; selected_ink = red; end_blink_colors;\n"
                                "  end_string_control;\n"
                                "  string_switch sw; output = s; index_output = n;\n"
                                "    colors; selected_paper = blue; end_colors;\n"
                                "    blink_colors; top_shadow = white; end_blink_colors;\n"
                                "    item; text = 'alfa'; end_item;\n"
                                "    item; text = 'beta'; selected; end_item;\n"
                                "  end_string_switch;\n"
                                "end_instrument;\n";

TEST(TextWrittenBack, EveryBlockOfEveryClassCompilesAgainWithTheSameValues) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_textkit_test::StartHost(host, error)) << error;
  vi_basic_test::ExpectWrittenBackWithTheSameValues(kEveryBlock,
                                                    {"colors", "blink_colors", "item"});
}

} // namespace
