// The xy recorder written back by the development environment (copying, the
// inspector's apply, saving) compile again with the same values: its colours
// go through the core's source writer, which puts a block's keyword alone
// on its line.
#include <gtest/gtest.h>

#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"

namespace {

// Every class of the library with every block it describes.
const char* const kEveryBlock =
    "instrument\n"
    "  crt c; history = 3;\n"
    "    colors; f_color = red; b_color = black; frame_text_color = blue; end_colors;\n"
    "  end_crt;\n"
    "end_instrument;\n";

TEST(XYWrittenBack, EveryBlockOfEveryClassCompilesAgainWithTheSameValues) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_xyplot.so"}, error)) << error;
  vi_basic_test::ExpectWrittenBackWithTheSameValues(kEveryBlock, {"colors"});
}

} // namespace
