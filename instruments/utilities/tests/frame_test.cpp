// The frame of vi_system as the core binds it: the frame's table test over
// the library's record, class table and quirks as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_system.so",
    "Pomůcky"_cz,
    20,
    20,
    40,
    40,
    {
        {"keyboard", 0x0105020A, "Zpracování nadefinovaných událostí od klávesnice"_cz, 20, 20, 40, 40, true},
        {"file", 0x03050040, "Obecná práce se souborem"_cz, 20, 20, 40, 40, true},
        {"text_scanner", 0x02050044, "Podpora strukturovaných textových souborů (Windows INI soubory)"_cz, 20, 20, 40,
         40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Untouched,
    0x00000000,
    {"vi_system", "vi_system_", "vi_file", "vi_tscan"},
    {},
    {},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_system, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
