// The frame of vi_solid as the core binds it: the frame's table test over
// the library's record and its eleven classes (flags words, descriptions,
// icons, index 11 an emptied name and false, unknown names cleared), the
// edge cases of its exports (a keyword in another case refused, Check
// looking only at the fourth version number, pages only for the classes
// that have them), and the instrument manager listing the classes in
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

const vi_frame_test::TExpectedLibrary kExpected{
    "vi_solid.so",
    "3D základní sada"_cz,
    20,
    20,
    40,
    40,
    {
        {"gl_pointer", 0x20101, "3D ručkový přístroj"_cz, 20, 20, 40, 40, true},
        {"gl_segment_display", 0x20101, "3D 7-segmentový číslicový zobrazovač"_cz, 20, 20, 40, 40,
         true},
        {"gl_text_display", 0x20101, "3D číslicový zobrazovač s obrysovým písmem"_cz, 20, 20, 40,
         40, true},
        {"gl_led", 0x20201, "3D LED logický indikátor"_cz, 20, 20, 40, 40, true},
        {"gl_knob", 0x20102, "3D knoflík"_cz, 20, 20, 40, 40, true},
        {"gl_button", 0x20202, "3D tlačítko"_cz, 20, 20, 40, 40, true},
        {"gl_graph", 0x20101, "3D graf zobrazující historii jedné číselné hodnoty"_cz, 20, 20, 40,
         40, true},
        {"gl_chart", 0x20101, "3D graf zobrazující historii sady číselných hodnot"_cz, 20, 20, 40,
         40, true},
        {"gl_string_display", 0x20401, "3D textový zobrazovač s obrysovým písmem"_cz, 20, 20, 40,
         40, true},
        {"gl_text_label", 0x20810, "3D statický text"_cz, 20, 20, 40, 40, true},
        {"gl_poster", 0x20810, "3D nástěnka s texturou"_cz, 20, 20, 40, 40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Cleared,
    0,
    {"vi_solid", "vi_solid_", "vi_solidptr", "vi_solidsgd", "vi_solidtxd", "vi_solidstd",
     "vi_solidled", "vi_solidknb", "vi_solidbut", "vi_solidgra", "vi_solidcha",
     "vi_solidtxl"},
    {},
    {},
    true,
};

} // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_solid, LibraryTable, ::testing::Values(&kExpected));

TEST_P(LibraryTable, EdgeCasesOfTheExports) {
  TBuffer name;
  EXPECT_FALSE(nameOf(11, qk_serv::kLibClassNameHigh, name.Bytes));
  EXPECT_EQ(name.Bytes[0], 0);
  vgr::TIcon s = nullptr, l = nullptr;
  DWORD flags = kFlagsSentinel;
  TBuffer description;
  ASSERT_TRUE(
      infoOf(6, "gl_knob", &s, &l, &flags, qk_serv::kLibDescriptionHigh, description.Bytes));
  EXPECT_EQ(flags, 0x20102u);
  EXPECT_STREQ(description.Bytes, "3D knoflík"_cz);
  EXPECT_FALSE(
      infoOf(6, "GL_KNOB", &s, &l, &flags, qk_serv::kLibDescriptionHigh, description.Bytes));
  EXPECT_EQ(flags, 0u);
  char error[qk_serv::kLibErrorHigh + 1] = "";
  EXPECT_FALSE(check(qk_serv::kLibErrorHigh, error, 5, 0, 0, 0, 0));
  EXPECT_STREQ(error, qk_err_::_Wrong_API_version);
  EXPECT_TRUE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 5, 0));
  auto palette = Bind<qk_serv::TLibMakeInstrumentPalette>(qk_serv::kExportMakeInstrumentPalette);
  ASSERT_NE(palette, nullptr);
  for (const char* cls : {"gl_knob", "gl_text_display", "gl_button"})
    EXPECT_EQ(palette(DWORD(std::strlen(cls)) - 1, cls, 0, 0, 300, 200), nullptr) << cls;
}

} // namespace vi_frame_test

namespace {

struct TListed {
  std::string Name, Description;
  qk::DWORD Flags;
  vgr::TIcon Small, Icon;
};

class CListClasses : public qk_serv::IClassEnumerator {
public:
  std::vector<TListed> Classes;
  void Class(qk::DWORD, qk::DWORD, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon,
             qk::DWORD classFlags, qk::DWORD, const char* description, qk::DWORD, const char*,
             vgr::TIcon, vgr::TIcon) override {
    Classes.push_back({name, description, classFlags, smallIcon, icon});
  }
};

// A host whose map names vi_solid: the scan writes the map (a golden),
// and the manager lists the eleven classes in table order.
TEST(SolidLibrary, TheManagerListsTheElevenClassesFromTheScannedMap) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  std::ifstream in(host.RunDir / qk_serv::fileInstrIni, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(w32::Cp1250ToUtf8(line));
  vi_frame_test::ExpectGoldenLines("instr_vi_solid.ini", lines);
  CListClasses listed;
  qk_main::PInstrumentManager->DescribeClasses(qk_serv::drPlugins, listed);
  std::vector<std::string> solid;
  for (const TListed& c : listed.Classes)
    if (c.Name.rfind("gl_", 0) == 0) {
      solid.push_back(c.Name);
      EXPECT_NE(c.Small, nullptr) << c.Name;
      EXPECT_NE(c.Icon, nullptr) << c.Name;
      EXPECT_NE(c.Flags & 0x20000u, 0u) << c.Name;
    }
  const std::vector<std::string> order = {
      "gl_pointer",        "gl_segment_display", "gl_text_display", "gl_led",
      "gl_knob",           "gl_button",          "gl_graph",        "gl_chart",
      "gl_string_display", "gl_text_label",      "gl_poster"};
  EXPECT_EQ(solid, order);
  host.Stop();
}

} // namespace
