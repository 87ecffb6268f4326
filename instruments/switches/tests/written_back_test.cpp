// The multiplexer and demultiplexer written back by the development environment (copying, the
// inspector's apply, saving) compile again with the same values: their items and colours
// go through the core's source writer, which puts a block's keyword alone
// on its line.
#include <gtest/gtest.h>

#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"

namespace {

// Every class of the library with every block it describes.
const char* const kEveryBlock =
    "var out1 : real {init_value = -1}; o1 : real {init_value = -1}; o2 : real {init_value = -1}; "
    "end_var;\n"
    "instrument\n"
    "  multiplexer m; output = out1; show_inputs; show_numbers;\n"
    "    colors; data_background = lyellow; number_color = blue; end_colors;\n"
    "    blink_colors; number_color = red; end_blink_colors;\n"
    "    input_item; condition = false; expression = 10; end_input_item;\n"
    "    input_item; condition = true; expression = 20; end_input_item;\n"
    "  end_multiplexer;\n"
    "  demultiplexer d; input = 7; show_outputs;\n"
    "    colors; data_background = white; end_colors;\n"
    "    blink_colors; data_background = red; end_blink_colors;\n"
    "    output_item; condition = true; output = o1; end_output_item;\n"
    "    output_item; condition = false; output = o2; end_output_item;\n"
    "  end_demultiplexer;\n"
    "end_instrument;\n";

TEST(MuxWrittenBack, EveryBlockOfEveryClassCompilesAgainWithTheSameValues) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_mux.so"}, error)) << error;
  vi_basic_test::ExpectWrittenBackWithTheSameValues(
      kEveryBlock, {"colors", "blink_colors", "input_item", "output_item"});
}

} // namespace
