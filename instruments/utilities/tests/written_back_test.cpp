// The keyboard and the text scanner written back by the development environment (copying, the
// inspector's apply, saving) compile again with the same values: the keyboard's items and the
// scanner's sections and their items
// go through the core's source writer, which puts a block's keyword alone
// on its line.
#include <gtest/gtest.h>

#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"

namespace {

// Every class of the library with every block it describes.
const char* const kEveryBlock =
    "var b : boolean {init_value = false}; r : real {init_value = 0};\n"
    "  arr : array [1..3] of real;\n"
    "end_var;\n"
    "instrument\n"
    "  keyboard k; condition = b; output = r;\n"
    "    item; event = press, release; flags = lshift, ctrl; key = 'backspace'; expression = r + "
    "1; output = b;\n"
    "      logic = set_false; end_item;\n"
    "    item; event = state; key = ''; end_item;\n"
    "  end_keyboard;\n"
    "  text_scanner t;\n"
    "    section; name = 'A'; items; 'k' = arr[2]; 'l' = r; end_items; end_section;\n"
    "    section; name = 'B'; range = 1, 5; items; 'm' = b; end_items; end_section;\n"
    "  end_text_scanner;\n"
    "end_instrument;\n";

TEST(SystemWrittenBack, EveryBlockOfEveryClassCompilesAgainWithTheSameValues) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_system.so"}, error)) << error;
  vi_basic_test::ExpectWrittenBackWithTheSameValues(kEveryBlock, {"item", "section", "items"});
}

} // namespace
