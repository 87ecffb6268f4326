// The frame of vi_models as the core binds it: the frame's table test over
// the library's record and its thirteen classes (flags words, descriptions,
// icons, index 13 an emptied name and false, unknown names cleared), the
// edge cases of its exports (the library models and the classes without a
// page answering null), and the instrument manager listing the classes in
// table order from a map written by a scan.
#include "library_table_test.h"

#include <fstream>

#include "frame_fixtures.h"
#include "qk/cp1250.h"
#include "qk_serv/instrument_manager.h"
#include "test_host.h"

namespace {

using namespace qk::literals;
using vi_frame_test::TIndexAnswer;
using vi_frame_test::TNameAnswer;

// Checks what vi_models reports about itself along two paths: directly through its exports, and
// through the instrument manager after a scan. The expectation table drives the parameterized
// LibraryTable suite, whose fixture supplies the bound exports that the edge-case test calls. The
// manager test starts a host of its own, compares the map written there with a golden, then
// collects the listed classes through a callback object. The position of a class in the table is
// its index, from 0 for gl_ventilator to 12 for gl_tree, and the order list in the last test must
// follow it.
const vi_frame_test::TExpectedLibrary kModelsExpected{
    "vi_models.so",
    "3D objekty"_cz,
    20,
    20,
    40,
    40,
    {
        {"gl_ventilator", 0x21010, "3D animovaný model ventilátoru"_cz, 20, 20, 40, 40, true},
        {"gl_mixer", 0x21010, "3D animovaný model míchadla"_cz, 20, 20, 40, 40, true},
        {"gl_pump", 0x21010, "3D animovaný model čerpadla"_cz, 20, 20, 40, 40, true},
        {"gl_gauge", 0x20101, "3D animovaný model ručkového měřicího přístroje"_cz, 20, 20, 40, 40,
         true},
        {"gl_shape", 0x20810, "3D základní tvary"_cz, 20, 20, 40, 40, true},
        {"gl_tank", 0x20101, "3D cisterna"_cz, 20, 20, 40, 40, true},
        {"gl_bend", 0x20810, "3D koleno s přírubami"_cz, 20, 20, 40, 40, true},
        {"gl_flange", 0x20810, "3D potrubní příruba"_cz, 20, 20, 40, 40, true},
        {"gl_pipe", 0x21010, "3D animovaná trubka"_cz, 20, 20, 40, 40, true},
        {"gl_vertical_pipe", 0x21010, "3D animovaná trubka pro orthografická zobrazení"_cz, 20,
         20, 40, 40, true},
        {"gl_elbow", 0x21010, "3D animované potrubní koleno"_cz, 20, 20, 40, 40, true},
        {"gl_valve", 0x21010, "3D ventil"_cz, 20, 20, 40, 40, true},
        {"gl_tree", 0x20810, "3D strom"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Cleared,
    0,
    {"vi_models", "vi_models_", "vi_bend", "vi_flang", "vi_pipe", "vi_elbow"},
    {},
    {},
    true,
};

} // namespace

namespace vi_frame_test {
// Stands in vi_frame_test because the suite is declared there. The parameter is a pointer, so the
// table has to be a static object that outlives the tests.
INSTANTIATE_TEST_SUITE_P(vi_models, LibraryTable, ::testing::Values(&kModelsExpected));

// Tries the limits of the exports: the last valid index and the one after it, a name differing
// only in case, a version mismatch, and classes without a palette. Names are passed with their
// highest index, not their length, so "gl_pipe" with its 7 characters goes in as 6.
TEST_P(LibraryTable, ModelsEdgeCasesOfTheExports) {
  TBuffer name;
  ASSERT_TRUE(nameOf(12, qk_serv::kLibClassNameHigh, name.Bytes));
  EXPECT_STREQ(name.Bytes, "gl_tree");
  TBuffer past;
  EXPECT_FALSE(nameOf(13, qk_serv::kLibClassNameHigh, past.Bytes));
  EXPECT_EQ(past.Bytes[0], 0);
  struct TFlagsCase {
    const char* Name;
    DWORD Flags;
  };
  for (const TFlagsCase& c : {TFlagsCase{"gl_gauge", 0x20101}, TFlagsCase{"gl_pump", 0x21010},
                              TFlagsCase{"gl_pipe", 0x21010}, TFlagsCase{"gl_flange", 0x20810}}) {
    vgr::TIcon s = nullptr, l = nullptr;
    // Starts from a sentinel, so a call that leaves the flags unwritten cannot pass by chance.
    DWORD flags = kFlagsSentinel;
    TBuffer description;
    ASSERT_TRUE(infoOf(DWORD(std::strlen(c.Name)) - 1, c.Name, &s, &l, &flags,
                       qk_serv::kLibDescriptionHigh, description.Bytes))
        << c.Name;
    EXPECT_EQ(flags, c.Flags) << c.Name;
  }
  vgr::TIcon s = nullptr, l = nullptr;
  DWORD flags = kFlagsSentinel;
  TBuffer description;
  // Class names are matched with regard to case: "GL_PIPE" is unknown although gl_pipe exists. The
  // flags turning from the sentinel to 0 show that a failed lookup clears its output.
  EXPECT_FALSE(
      infoOf(6, "GL_PIPE", &s, &l, &flags, qk_serv::kLibDescriptionHigh, description.Bytes));
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(s, nullptr);
  char error[qk_serv::kLibErrorHigh + 1] = "";
  // Of the five numbers after the buffer, a 5 in the first place is refused with the API version
  // message, while a 5 in the fourth place, below, is accepted.
  EXPECT_FALSE(check(qk_serv::kLibErrorHigh, error, 5, 0, 0, 0, 0));
  EXPECT_STREQ(error, qk_err_::_Wrong_API_version);
  EXPECT_TRUE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 5, 0));
  auto palette = Bind<qk_serv::TLibMakeInstrumentPalette>(qk_serv::kExportMakeInstrumentPalette);
  ASSERT_NE(palette, nullptr);
  for (const char* cls : {"gl_tree", "gl_pump"})
    EXPECT_EQ(palette(DWORD(std::strlen(cls)) - 1, cls, 0, 0, 300, 200), nullptr) << cls;
}

} // namespace vi_frame_test

namespace {

// Holds the name as a string of its own, so it stays valid after the callback that delivered it
// has returned.
struct TModelListed {
  std::string Name;
  qk::DWORD Flags;
  vgr::TIcon Small, Icon;
};

class CListModelClasses : public qk_serv::IClassEnumerator {
public:
  std::vector<TModelListed> Classes;
  // Called by the manager during DescribeClasses; appends one entry per call, so Classes keeps the
  // order of the listing. The arguments left unnamed are not needed by the test.
  void Class(qk::DWORD, qk::DWORD, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon,
             qk::DWORD classFlags, qk::DWORD, const char*, qk::DWORD, const char*, vgr::TIcon,
             vgr::TIcon) override {
    Classes.push_back({name, classFlags, smallIcon, icon});
  }
};

// A host whose map names vi_models: the scan writes the map (a golden),
// and the manager lists the thirteen classes in table order.
TEST(ModelsLibrary, TheManagerListsTheThirteenClassesFromTheScannedMap) {
  // The scan has to come first, since it writes the map file that is read next. The listing is
  // then filtered, checked class by class, and compared as a whole.
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  std::ifstream in(host.RunDir / qk_serv::fileInstrIni, std::ios::binary);
  std::vector<std::string> lines;
  // The file is in CP1250, so each line is converted to UTF-8 before it meets the golden.
  for (std::string line; std::getline(in, line);)
    lines.push_back(w32::Cp1250ToUtf8(line));
  vi_frame_test::ExpectGoldenLines("instr_vi_models.ini", lines);
  CListModelClasses listed;
  qk_main::PInstrumentManager->DescribeClasses(qk_serv::drPlugins, listed);
  std::vector<std::string> models;
  // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
  // test; listed classes with other names are passed over.
  for (const TModelListed& c : listed.Classes)
    if (c.Name.rfind("gl_", 0) == 0) {
      models.push_back(c.Name);
      EXPECT_NE(c.Small, nullptr) << c.Name;
      EXPECT_NE(c.Icon, nullptr) << c.Name;
      // The bit 0x20000 is common to all the flags words expected above, for example 0x21010 and
      // 0x20101.
      EXPECT_NE(c.Flags & 0x20000u, 0u) << c.Name;
    }
  const std::vector<std::string> order = {
      "gl_ventilator", "gl_mixer", "gl_pump",          "gl_gauge", "gl_shape",
      "gl_tank",       "gl_bend",  "gl_flange",        "gl_pipe",  "gl_vertical_pipe",
      "gl_elbow",      "gl_valve", "gl_tree"};
  // Comparing whole vectors catches a missing, doubled or misplaced class as well as a wrong name.
  EXPECT_EQ(models, order);
  host.Stop();
}

} // namespace
