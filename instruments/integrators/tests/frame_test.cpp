// The frame of vi_arith as the core binds it: the frame's table test over
// the library's record, class table and quirks as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_arith.so",
    "Integrátory"_cz,
    20,
    20,
    40,
    40,
    {
        {"integrator", 0x03040000, "Integrace diferenciální rovnice s užitím uživatelsky definovaného dX"_cz, 20, 20,
         40, 40, true},
        {"time_integrator", 0x03040000, "Integrace differeciální rovnice s užitím času jako dX"_cz, 20, 20, 40, 40,
         true},
    },
    TIndexAnswer::Untouched,
    TNameAnswer::FlagsFirst,
    0x03040000,
    {"vi_arith", "vi_arith_", "vi_arithe"},
    {},
    {},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_arith, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
