// The frame of vi_websrv as the core binds it: the frame's table test over
// the library's record and its one class (Version, Check with the wrong
// interface version, GetDLLInfo, GetInstrumentName past the class,
// GetInstrumentInfo, MakeInstrument).
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_websrv.so",
    "HTTP server",
    20,
    20,
    40,
    40,
    {
        {"httpd", 0x03050080,
         "HTTP server umožňující visualizaci a řízení procesů prostřednictvím standardního WWW prohlížeče"_cz, 20, 20,
         40, 40, true},
    },
    TIndexAnswer::Untouched,
    TNameAnswer::Untouched,
    0x00000000,
    {"vi_websrv", "vi_websrv_"},
    {},
    {},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_websrv, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
