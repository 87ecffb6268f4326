// The buffer instruments written back by the development environment (copying, the
// inspector's apply, saving) compile again with the same values: the display's colours and the
// summator's and convertor's items
// go through the core's source writer, which puts a block's keyword alone
// on its line.
#include <gtest/gtest.h>

#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"

namespace {

// Every class of the library with every block it describes.
const char* const kEveryBlock =
    "var\n"
    "  a : buffer {buffer_type = real; buffer_length = 10};\n"
    "  to_b : buffer {buffer_type = integer; buffer_length = 10};\n"
    "  sum : buffer {buffer_type = real; buffer_length = 10};\n"
    "end_var;\n"
    "instrument\n"
    "  buffer_display d; input = a; range_from = 0; range_to = 100;\n"
    "    colors; paper = lyellow; grid = blue; end_colors;\n"
    "    blink_colors; ink = red; end_blink_colors;\n"
    "  end_buffer_display;\n"
    "  buffer_summator s;\n"
    "    input; condition = true; name = a; coefficient = 2; end_input;\n"
    "    input; name = a; end_input;\n"
    "    output = sum;\n"
    "  end_buffer_summator;\n"
    "  buffer_convertor c;\n"
    "    item; condition = true; input_element = a; input_index_from = 1; input_index_to = 5;\n"
    "      output_element = to_b; output_index_from = 1; output_index_to = 3; end_item;\n"
    "  end_buffer_convertor;\n"
    "end_instrument;\n";

TEST(BufferWrittenBack, EveryBlockOfEveryClassCompilesAgainWithTheSameValues) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_queue.so"}, error)) << error;
  vi_basic_test::ExpectWrittenBackWithTheSameValues(kEveryBlock,
                                                    {"colors", "blink_colors", "input", "item"});
}

} // namespace
