// The frame of vi_emblem as the core binds it: the frame's table test over
// the library's record, class table and quirks (index 10, unknown names
// cleared, palette pages), and the classes as the manager describes them.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_emblem.so",
    "Symboly",
    20,
    20,
    40,
    40,
    {
        {"pipe", 0x01001211, "Symbol potrubí s možností animace pohybu média"_cz, 20, 20, 40, 40, true},
        {"knee", 0x01000810, "Symbol kolena pro spojování trubek"_cz, 20, 20, 40, 40, true},
        {"valve", 0x01001211, "Symbol ventilu"_cz, 20, 20, 40, 40, true},
        {"tank", 0x01001111, "Zobrazení analogové veličiny v podobě plnící se nádrže"_cz, 20, 20, 40, 40, true},
        {"thermometer", 0x01001111, "Zobrazení analogové veličiny v podobě teploměru"_cz, 20, 20, 40, 40, true},
        {"engine", 0x01001211, "Symbol motoru"_cz, 20, 20, 40, 40, true},
        {"box", 0x00000810, "Obdélník"_cz, 20, 20, 40, 40, true},
        {"rounded_box", 0x03000810, "Obdélník se zaoblenými rohy"_cz, 20, 20, 40, 40, true},
        {"ellipse", 0x03000810, "Elipsa"_cz, 20, 20, 40, 40, true},
        {"triangle", 0x03000810, "Trojúhelník"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Cleared,
    0,
    {"vi_emblem", "vi_emblem_", "vi_box", "vi_ell", "vi_rbox", "vi_tank", "vi_therm", "vi_trian", "vi_eng",
     "vi_knee", "vi_pipe", "vi_valve"},
    {{"vi_emblem_::Icons", 22}},
    {{"vi_emblem_::Images", 22}},
    true,
};

}  // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_emblem, LibraryTable, ::testing::Values(&kExpected));

// The names the manager compares: a keyword differing in case or by a
// trailing blank is unknown; every class has a palette page.
TEST_P(LibraryTable, NearNamesAreUnknownAndTheBuiltClassesHavePages) {
  for (const char* name : {"Box", "box ", "BOX", "tanks", ""}) {
    vgr::TIcon s = reinterpret_cast<vgr::TIcon>(1), l = reinterpret_cast<vgr::TIcon>(1);
    DWORD flags = kFlagsSentinel;
    TBuffer description;
    EXPECT_FALSE(infoOf(DWORD(std::strlen(name)) - 1, name, &s, &l, &flags, qk_serv::kLibDescriptionHigh,
                        description.Bytes))
        << '"' << name << '"';
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(description.Bytes[0], 0);
    EXPECT_EQ(make(DWORD(std::strlen(name)) - 1, name), nullptr);
  }
  TBuffer name;
  EXPECT_FALSE(nameOf(10, qk_serv::kLibClassNameHigh, name.Bytes));
  EXPECT_EQ(name.Bytes[0], 0);
  char error[qk_serv::kLibErrorHigh + 1] = "";
  EXPECT_FALSE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 4, 0));
  EXPECT_STREQ(error, qk_err_::_Wrong_API_version);
  EXPECT_TRUE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 5, 0));
}

}  // namespace vi_frame_test
