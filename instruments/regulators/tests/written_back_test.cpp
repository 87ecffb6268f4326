// The regulators written back by the development environment (copying, the
// inspector's apply, saving) compile again with the same values: their sections, colours and the
// PID regulator's parameters
// go through the core's source writer, which puts a block's keyword alone
// on its line.
#include <gtest/gtest.h>

#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"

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

} // namespace
