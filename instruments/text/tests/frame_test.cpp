// The frame of vi_textkit as the core binds it: the frame's table test over
// the library's record, class table and quirks as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_textkit.so",
    "Řetězce"_cz,
    20,
    20,
    40,
    40,
    {
        {"string_display", 0x00000401, "Zobrazovač textových veličin"_cz, 20, 20, 40, 40, true},
        {"string_control", 0x01000402, "Editační řádek pro nastavení textové veličiny"_cz, 20, 20, 40, 40, true},
        {"string_switch", 0x00000402, "Výběrový seznam pro nastavení textové veličiny"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Cleared,
    0x00000000,
    {"vi_textkit", "vi_textkit_", "vi_textkitd", "vi_textkitc", "vi_textkitsw"},
    {{"vi_textkit_::Icons", 3}},
    {{"vi_textkit_::Images", 8}},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_textkit, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
