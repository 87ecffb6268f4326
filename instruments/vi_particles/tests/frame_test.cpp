// The frame of vi_particles as the core binds it: the frame's table test
// over the library's record and its five classes (flags words,
// descriptions, icons, index 5 an emptied name and false, unknown names
// cleared, initialisers that keep the icons), the edge cases of its
// exports (the billboard without a page, names compared exactly, Check on
// the fourth word), and the instrument manager listing the classes in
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

const vi_frame_test::TExpectedLibrary kParticlesExpected{
    "vi_particles.so",
    "3D částicové efekty"_cz,
    20,
    20,
    40,
    40,
    {
        {"gl_smoke", 0x21010, "Animovaný kouř"_cz, 20, 20, 40, 40, true},
        {"gl_fire", 0x21010, "Animovaný oheň"_cz, 20, 20, 40, 40, true},
        {"gl_sparkle", 0x21010, "Animované jiskry"_cz, 20, 20, 40, 40, true},
        {"gl_blast", 0x21010, "Animovaná explose"_cz, 20, 20, 40, 40, true},
        {"gl_billboard", 0x20810, "Billboard", 20, 20, 40, 40, true},
    },
    TIndexAnswer::Emptied,
    TNameAnswer::Cleared,
    0,
    {"vi_particles", "vi_particles_", "vi_smoke", "vi_fire", "vi_spark", "vi_blast", "vi_billb"},
    {},
    {},
    true,
};

} // namespace

namespace vi_frame_test {
INSTANTIATE_TEST_SUITE_P(vi_particles, LibraryTable, ::testing::Values(&kParticlesExpected));

TEST_P(LibraryTable, ParticlesEdgeCasesOfTheExports) {
  TBuffer past;
  EXPECT_FALSE(nameOf(5, qk_serv::kLibClassNameHigh, past.Bytes));
  EXPECT_EQ(past.Bytes[0], 0);
  vgr::TIcon s = nullptr, l = nullptr;
  DWORD flags = kFlagsSentinel;
  TBuffer description;
  EXPECT_FALSE(
      infoOf(7, "GL_SMOKE", &s, &l, &flags, qk_serv::kLibDescriptionHigh, description.Bytes));
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(make(7, "GL_SMOKE"), nullptr);
  char error[qk_serv::kLibErrorHigh + 1] = "";
  EXPECT_FALSE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 4, 0));
  EXPECT_STREQ(error, "Nepřípustná verze API"_cz);
  EXPECT_TRUE(check(qk_serv::kLibErrorHigh, error, 0, 0, 0, 5, 0));
  EXPECT_EQ(version(), 0x40000u);
  auto palette = Bind<qk_serv::TLibMakeInstrumentPalette>(qk_serv::kExportMakeInstrumentPalette);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette(11, "gl_billboard", 0, 0, 300, 200), nullptr);
}

} // namespace vi_frame_test

namespace {

class CListParticleClasses : public qk_serv::IClassEnumerator {
public:
  std::vector<std::string> Names;
  void Class(qk::DWORD, qk::DWORD, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon,
             qk::DWORD classFlags, qk::DWORD, const char*, qk::DWORD, const char*, vgr::TIcon,
             vgr::TIcon) override {
    if (std::string(name).rfind("gl_", 0) != 0) return;
    Names.push_back(name);
    EXPECT_NE(smallIcon, nullptr) << name;
    EXPECT_NE(icon, nullptr) << name;
    EXPECT_NE(classFlags & 0x20000u, 0u) << name;
  }
};

// A host whose map names vi_particles: the scan writes the map (a golden),
// and the manager lists the five classes in table order.
TEST(ParticlesLibrary, TheManagerListsTheFiveClassesFromTheScannedMap) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_particles.so"}, error)) << error;
  std::ifstream in(host.RunDir / qk_serv::fileInstrIni, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(w32::Cp1250ToUtf8(line));
  vi_frame_test::ExpectGoldenLines("instr_vi_particles.ini", lines);
  CListParticleClasses listed;
  qk_main::PInstrumentManager->DescribeClasses(qk_serv::drPlugins, listed);
  const std::vector<std::string> order = {"gl_smoke", "gl_fire", "gl_sparkle", "gl_blast",
                                          "gl_billboard"};
  EXPECT_EQ(listed.Names, order);
  host.Stop();
}

} // namespace
