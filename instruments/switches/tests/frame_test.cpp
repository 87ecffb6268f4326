// The frame of vi_mux as the core binds it: the frame's table test over
// the library's record, class table and quirks as they must be.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_mux.so",
    "Datové přepínače"_cz,
    20,
    20,
    40,
    40,
    {
        {"multiplexer", 0x03000000, "Vybrání a nastavení jednoho vstupu na výstup"_cz, 20, 20, 40, 40, true},
        {"demultiplexer", 0x03000000, "Nastavení vstupu na jeden nebo více vybraných výstupů"_cz, 20, 20, 40, 40,
         true},
    },
    TIndexAnswer::Untouched,
    TNameAnswer::FlagsFirst,
    0x03000000,
    {"vi_mux", "vi_mux_"},
    {{"vi_mux_::Icons", 6}},
    {{"vi_mux_::Images", 6}},
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_mux, LibraryTable, ::testing::Values(&kExpected));
}  // namespace vi_frame_test

namespace vi_frame_test {

// _INIT_DLL and _DONE_DLL repeat the icon work of attach and detach, any
// number of times in any order; the icons handed out are the images and do
// not change.
TEST_P(LibraryTable, InitAndDoneDllInAnyOrderLeaveTheIconsHandedOut) {
  auto initDll = Bind<void (*)()>("_INIT_DLL");
  auto doneDll = Bind<void (*)()>("_DONE_DLL");
  ASSERT_TRUE(initDll && doneDll);
  const TIconArray icons{"vi_mux_::Icons", 6};
  const std::vector<vgr::TIcon> handed = HandedOutIcons();
  const std::string order = "DDIIDIDDI";
  for (char step : order) {
    (step == 'I' ? initDll : doneDll)();
    EXPECT_EQ(HandedOutIcons(), handed);
    for (vgr::TIcon i : IconsOf(icons)) EXPECT_EQ(vgr::GetIconType(i), step == 'I' ? vgr::itMade : vgr::itNone) << step;
  }
  // The state images' icons, for the items of both classes.
  const std::vector<vgr::TIcon> now = IconsOf(icons);
  EXPECT_EQ(SizeOf(now[4]).Width, 16);
  EXPECT_EQ(SizeOf(now[5]).Height, 16);
}

}  // namespace vi_frame_test
