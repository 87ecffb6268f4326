// The frame of vi_trace as the core binds it: the frame's table test over
// the library's record, class table and answers as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"
#include "vi_trace/frame.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_trace.so",
    "Trendy",
    20,
    20,
    40,
    40,
    {
        {"trend", 0x1000004, "Zobrazování a archivování historických trendů analogových signálů"_cz, 20, 20, 40, 40,
         true},
        {"trend_viewer", 0x3000101,
         "Zobrazování, prohlížení a tisk historických trendů a statistických hodnot analogových signálů"_cz, 20, 20, 40,
         40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Untouched,
    0,
    {"vi_trace", "vi_trace_", "vi_tvi", "vi_tvi_"},
    {{"vi_trace_::ToolIcons", 9}, {"vi_trace_::ToolGrayIcons", 9}},
    {},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_trace, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
