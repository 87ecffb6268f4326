// The frame of vi_comhost as the core binds it: the frame's table test over
// the library's record, class table and quirks as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_comhost.so",
    "ActiveX kontejner"_cz,
    20,
    20,
    40,
    40,
    {
        {"active_x", 0x03000000, "Obecný kontejner pro komponenty ActiveX/OLE Control"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Untouched,
    TNameAnswer::Untouched,
    0x00000000,
    {"vi_comhost", "vi_comhost_"},
    {{"vi_comhost_::Icons", 2}},
    {},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_comhost, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
