// The frame of vi_solidkit as the core binds it: the frame's table test
// over the library's record and its four classes (flags words,
// descriptions, icons, index 4 an emptied name and false, unknown names
// cleared, initialisers that keep the icons), and the edge cases of its
// exports (no page for the flag, Check on the fourth word).
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kSolidkitExpected{
    "vi_solidkit.so",
    "3D efekty",
    20,
    20,
    40,
    40,
    {
        {"gl_fluid_poster", 0x20810, "3D nástěnka s proměnlivým animovaným efektem"_cz, 20, 20, 40,
         40, true},
        {"gl_metaball", 0x20810, "3D metaballs", 20, 20, 40, 40, true},
        {"gl_water", 0x20810, "3D animovaná vodní hladina"_cz, 20, 20, 40, 40, true},
        {"gl_flag", 0x20810, "3D animovaná vlajka"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Cleared,
    0,
    {"vi_solidkit", "vi_solidkit_", "vi_flpos", "vi_metab", "vi_water", "vi_flag"},
    {},
    {},
    true,
};

} // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_solidkit, LibraryTable, ::testing::Values(&kSolidkitExpected));

TEST_P(LibraryTable, SolidkitEdgeCasesOfTheExports) {
  TBuffer past;
  EXPECT_FALSE(nameOf(4, qk_serv::kLibClassNameHigh, past.Bytes));
  EXPECT_EQ(past.Bytes[0], 0);
  char error[qk_serv::kLibErrorHigh + 1] = "";
  EXPECT_FALSE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 4, 0));
  EXPECT_STREQ(error, "Nepřípustná verze API"_cz);
  EXPECT_EQ(version(), 0x40000u);
  auto palette = Bind<qk_serv::TLibMakeInstrumentPalette>(qk_serv::kExportMakeInstrumentPalette);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette(6, "gl_flag", 0, 0, 300, 200), nullptr);
}

} // namespace vi_frame_test
