// The frame of vi_store as the core binds it: the frame's table test over
// the library's record, class table and answers as they must be, and the
// library's set operations.
#include "library_table_test.h"

#include "qk/cp1250.h"
#include "vi_store/frame.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_store.so",
    "Archivery",
    20,
    20,
    40,
    40,
    {
        {"alarm", 0x2000004, "Zpracování nadefinovaných událostí, alarmů a poruch"_cz, 20, 20, 40, 40, true},
        {"archiver", 0x2000004, "Archivace hodnot do databází"_cz, 20, 20, 40, 40, true},
        {"journal", 0x2000004, "Sledování hodnot a archivace jejich změn"_cz, 20, 20, 40, 40, true},
        {"recipe", 0x3000004, "Správa receptur"_cz, 20, 20, 40, 40, true},
        {"backup", 0x20C0004, "Zálohování a obnova dat aplikace"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Untouched,
    0,
    {"vi_store", "vi_store_", "vi_arxb", "vi_arxb_", "vi_alarm", "vi_bak"},
    {{"vi_store_::DrawingIcons", 31}},
    {},
};

// The set operations, one row a case: the operation's answer or the set
// it leaves.
TEST(SetOperations, BitsOfOneWordTwoWordsAndTheLowByte) {
  struct Has {
    qk::DWORD element, set;
    bool has32, has8;
  };
  for (const Has& c : std::vector<Has>{{0, 1, true, true},
                                       {7, 0x80, true, true},
                                       {8, 0x100, true, false},
                                       {31, 0x80000000u, true, false},
                                       {32, 1, true, true},   // element mod 32
                                       {40, 0x100, true, false},
                                       {3, 0xF7, false, false}}) {
    EXPECT_EQ(vi_store::SetHas32(c.element, c.set) != 0, c.has32) << c.element;
    EXPECT_EQ(vi_store::SetHas8(c.element, c.set) != 0, c.has8) << c.element;
  }
  qk::DWORD set = 0;
  EXPECT_EQ(vi_store::SetIncl32(set, 3), 8u);
  EXPECT_EQ(vi_store::SetIncl32(set, 35), 8u) << "35 is bit 3 again";
  vi_store::SetIncl32(set, 31);
  vi_store::SetExcl32(set, 3);
  EXPECT_EQ(set, 0x80000000u);
  std::uint64_t pair = 6;
  vi_store::SetExcl64(pair, 2);
  vi_store::SetIncl64(pair, 3);
  EXPECT_EQ(pair, 10u) << "a later item entry's flags";
  vi_store::SetIncl64(pair, 63);
  EXPECT_EQ(pair >> 32, 0x80000000u) << "bit 63 is in the high word";
}

}  // namespace

namespace vi_frame_test {
// The table's test of the initialisers called again after loading holds
// for vi_store because its entry runs vi_store::Init_ before it loads the
// icons (deliberately: left to the host, the first run of vi_store_::Init_
// would clear the description icons the entry loaded).
INSTANTIATE_TEST_SUITE_P(vi_store, LibraryTable, ::testing::Values(&kExpected));

// The loaded library's icons: the twelve description icons from its
// resources, the 31 drawing icons made from them, and FreeIcons releasing
// all 43.
class StoreIcons : public LibraryTable {};

TEST_P(StoreIcons, FreeIconsReleasesTheDescriptionAndTheDrawingIcons) {
  const TIconArray description{"vi_store_::DescriptionIcons", 12}, drawing{"vi_store_::DrawingIcons", 31};
  for (vgr::TIcon i : IconsOf(description)) EXPECT_EQ(vgr::GetIconType(i), vgr::itResource);
  for (vgr::TIcon i : IconsOf(drawing)) EXPECT_EQ(vgr::GetIconType(i), vgr::itMade);
  const std::vector<vgr::TIcon> made = IconsOf(drawing);
  auto freeIcons = Bind<void (*)()>(Mangled("vi_store_::FreeIcons", true));
  ASSERT_NE(freeIcons, nullptr);
  freeIcons();
  for (vgr::TIcon i : IconsOf(description)) EXPECT_EQ(i, nullptr);
  for (vgr::TIcon i : IconsOf(drawing)) EXPECT_EQ(i, nullptr);
  for (vgr::TIcon i : made) EXPECT_EQ(vgr::GetIconType(i), vgr::itNone) << "a drawing icon outlived FreeIcons";
}

INSTANTIATE_TEST_SUITE_P(vi_store, StoreIcons, ::testing::Values(&kExpected));
}  // namespace vi_frame_test
