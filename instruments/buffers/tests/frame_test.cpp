// The frame of vi_queue as the core binds it: the frame's table test over
// the library's record, class table and quirks as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_queue.so",
    "Buffery"_cz,
    20,
    20,
    40,
    40,
    {
        {"buffer_display", 0x03000000, "Jednoduché zobrazení obsahu datových elementů typu buffer"_cz, 20, 20, 40, 40,
         true},
        {"buffer_summator", 0x03000000, "Jednoduché aritmetické operace s obsahem datových elementů typu buffer"_cz, 20,
         20, 40, 40, true},
        {"buffer_convertor", 0x03000000, "Jednoduché aritmetické operace s obsahem datových elementů typu buffer"_cz,
         20, 20, 40, 40, true},
    },
    TIndexAnswer::Untouched,
    TNameAnswer::FlagsFirst,
    0x03000000,
    {"vi_queue", "vi_queue_"},
    {{"vi_queue_::Icons", 6}},
    {{"vi_queue_::Images", 6}},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_queue, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
