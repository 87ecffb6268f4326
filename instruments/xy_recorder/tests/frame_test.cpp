// The frame of vi_xyplot as the core binds it: the frame's table test over
// the library's record, class table and quirks as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_xyplot.so",
    "X-Y zapisovač"_cz,
    20,
    20,
    40,
    40,
    {
        {"crt", 0x02010101, "Dvouhodnotový XY zapisovač s nastavitelnou historií"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Untouched,
    TNameAnswer::Untouched,
    0x00000000,
    {"vi_xyplot", "vi_xyplot_"},
    {},
    {},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_xyplot, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
