// The frame of vi_loop as the core binds it: the frame's table test over
// the library's record, class table and quirks as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_loop.so",
    "Regulátory"_cz,
    20,
    20,
    40,
    40,
    {
        {"pid_regulator", 0x02000102, "Regulátor analogové veličiny se spojitým výstupem"_cz, 20, 20, 40, 40, true},
        {"boolean_regulator", 0x02000202, "Regulátor analogové veličiny s diskrétním dvoustavovým výstupem"_cz, 20, 20,
         36, 40, true},
        {"step_regulator", 0x02000202, "Regulátor analogové veličiny s diskrétním inkrementálním výstupem"_cz, 19, 19,
         36, 40, true},
    },
    TIndexAnswer::Untouched,
    TNameAnswer::Untouched,
    0x00000000,
    {"vi_loop", "vi_loop_", "vi_loop0"},
    {{"vi_loop_::Icons", 7}},
    {{"vi_loop_::Images", 7}},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_loop, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
