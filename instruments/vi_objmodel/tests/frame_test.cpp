// The frame of vi_objmodel as the core binds it: the frame's table test
// over the library's record and its one class (flags word, description,
// icons, index 1 an emptied name and false, unknown names cleared,
// initialisers that keep the icons), and Check on the fourth word.
#include "library_table_test.h"

#include "qk/cp1250.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

const vi_frame_test::TExpectedLibrary kObjmodelExpected{
    "vi_objmodel.so",
    "3D model",
    20,
    20,
    40,
    40,
    {
        {"gl_model", 0x1021010, "Zobrazovač 3D modelů *.obj"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Cleared,
    0,
    {"vi_objmodel", "vi_objmodel_", "vi_mod"},
    {},
    {},
    true,
};

} // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_objmodel, LibraryTable, ::testing::Values(&kObjmodelExpected));

TEST_P(LibraryTable, ObjmodelEdgeCasesOfTheExports) {
  TBuffer past;
  EXPECT_FALSE(nameOf(1, qk_serv::kLibClassNameHigh, past.Bytes));
  EXPECT_EQ(past.Bytes[0], 0);
  char error[qk_serv::kLibErrorHigh + 1] = "";
  EXPECT_FALSE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 4, 0));
  EXPECT_STREQ(error, "Nepřípustná verze API"_cz);
  EXPECT_TRUE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 5, 0));
  EXPECT_EQ(version(), 0x40000u);
}

} // namespace vi_frame_test
