// The parameter window's settings in the registry under a private
// QK_HOME: expand states and layout values written (the hive against its
// golden) and read back, damaged values ignored, the saved rectangle
// fitted to the screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor_fixture.h"
#include "utilkit/regscan.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/inspector_settings.h"
#include "views/vcore.h"

namespace {

using qk::DWORD;

// Runs each test with QK_HOME pointing at its own empty folder, so the settings functions under
// test work on a private hive. Hive returns that hive's raw text for the golden comparison, while
// Store plants single values past the vi_cnvsi writers, which would not produce damaged ones.
class InspectorSettings : public ::testing::Test {
 protected:
  std::filesystem::path home;
  void SetUp() override {
    // The process id and test name keep concurrent runs apart. Process ids recur, so a folder left
    // under the same name is removed first.
    home = std::filesystem::path(::testing::TempDir()) /
           ("qk_cnvsi_settings_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QK_HOME");
    std::filesystem::remove_all(home);
  }
  std::string Hive() const {
    // Opened as binary so that line ends reach the golden comparison unchanged; a hive that was
    // never written gives an empty string.
    std::ifstream in(home / "registry" / "HKEY_CURRENT_USER.reg", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A raw value in a section of the draw key, as another program (or a
  // damaged hive) may leave it.
  static void Store(const char* section, const char* name, const std::string* text, const DWORD* card,
                    const void* bytes = nullptr, DWORD size = 0) {
    // Section and value names are passed with the index of their last character, so "VMode" gives
    // 4. An empty name would wrap to 0xFFFFFFFF and must not be passed. The text value is passed
    // with its full size instead.
    const std::string path = vcore::GetRegistryIniPath(0) + vi_cnvsi::kRegistryKey;
    vscan::CRegScannerA reg;
    ASSERT_TRUE(reg.Create(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.CreateSection(DWORD(std::strlen(section) - 1), section));
    const DWORD n = DWORD(std::strlen(name) - 1);
    if (text) reg.SetKeyStr(n, name, DWORD(text->size()), text->c_str());
    if (card) reg.SetKeyCard(n, name, *card);
    if (bytes) reg.SetKeyBinary(n, name, bytes, size);
    reg.Done();
  }
};

TEST_F(InspectorSettings, ExpandStatesAndLayoutAreWrittenAndReadBack) {
  // The number is upper-case hexadecimal padded to at least four digits: 26 is 0x1A and gives
  // 001A, while 0x12345 keeps all five digits.
  EXPECT_EQ(vi_cnvsi::ExpandStateName(10), "PropId_000A");
  EXPECT_EQ(vi_cnvsi::ExpandStateName(26), "PropId_001A");
  EXPECT_EQ(vi_cnvsi::ExpandStateName(40002), "PropId_9C42");
  EXPECT_EQ(vi_cnvsi::ExpandStateName(0x12345), "PropId_12345");
  vi_cnvsi::TExpandStates states{{10, true}, {26, false}, {40002, true}, {0x12345, true}};
  vi_cnvsi::WriteExpandStates(states);
  vi_cnvsi::TParameterLayout layout;
  layout.ViewMode = vi_cnvsi::kViewTreeAndParameters;
  layout.Swapped = true;
  layout.AutoAccept = true;
  // A swapped layout stores the complement of the ratio: 1 - 0.75 = 0.25, the value expected after
  // reading back.
  layout.PropRatio = vi_cnvsi::StoredPropRatio(0.75, layout.Swapped);
  layout.TreeRatio = 0.4;
  layout.HasRect = true;
  layout.Rect = vcore::TRect{30, 40, 600, 450};
  vi_cnvsi::WriteParameterLayout(layout);
  // The hive's text is compared as well as the values read back, since a round trip alone would
  // miss a format change made alike in writer and reader.
  vi_cnvs_test::ExpectGoldenText("inspector_registry.reg", Hive());

  vi_cnvsi::TExpandStates back;
  vi_cnvsi::ReadExpandStates(back);
  // A collapsed table is remembered as 0 and adds nothing.
  EXPECT_EQ(back, (vi_cnvsi::TExpandStates{{10, true}, {40002, true}, {0x12345, true}}));
  vi_cnvsi::TParameterLayout read;
  vi_cnvsi::ReadParameterLayout(read);
  EXPECT_EQ(read.ViewMode, vi_cnvsi::kViewTreeAndParameters);
  EXPECT_TRUE(read.Swapped);
  EXPECT_FALSE(read.Vertical);
  EXPECT_TRUE(read.AutoAccept);
  EXPECT_DOUBLE_EQ(read.PropRatio, 0.25);
  EXPECT_DOUBLE_EQ(read.TreeRatio, 0.4);
  ASSERT_TRUE(read.HasRect);
  EXPECT_EQ(vi_cnvs_test::RectText(read.Rect), "(30,40,600,450)");
}

TEST_F(InspectorSettings, DamagedValuesLeaveTheDefaults) {
  // Each value breaks a different rule: 3 is no known view mode, 1.5 lies above the ratio's range,
  // "0.3x" has a trailing character and must not be read as 0.3, and eight bytes are too few for a
  // rectangle's four coordinates.
  const DWORD three = 3;
  const std::string tooBig = "1.5", words = "0.3x", negative = "-0.1";
  const std::uint8_t shortRect[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  Store("Inspector", "VMode", nullptr, &three);
  Store("Inspector", "PropRatio", &tooBig, nullptr);
  Store("Inspector", "TreeRatio", &words, nullptr);
  Store("Inspector", "ParamDlgRect", nullptr, nullptr, shortRect, sizeof shortRect);
  vi_cnvsi::TParameterLayout read;
  vi_cnvsi::ReadParameterLayout(read);
  EXPECT_EQ(read.ViewMode, vi_cnvsi::kViewAll);
  EXPECT_DOUBLE_EQ(read.PropRatio, 0.2);
  EXPECT_DOUBLE_EQ(read.TreeRatio, 0.5);
  EXPECT_FALSE(read.HasRect);
  Store("Inspector", "TreeRatio", &negative, nullptr);
  // Reads into the same layout, which already holds 0.5, so the check shows that -0.1 does not
  // replace it.
  vi_cnvsi::ReadParameterLayout(read);
  EXPECT_DOUBLE_EQ(read.TreeRatio, 0.5);

  const DWORD one = 1;
  const std::string text = "1";
  // The first three names are skipped: no hexadecimal digits, nothing after the prefix, a foreign
  // prefix. PropId_0B is accepted although it is not padded to four digits, and gives 11.
  Store("Inspector\\PropertyTables", "PropId_XYZ", nullptr, &one);
  Store("Inspector\\PropertyTables", "PropId_", nullptr, &one);
  Store("Inspector\\PropertyTables", "Other_000A", nullptr, &one);
  Store("Inspector\\PropertyTables", "PropId_0B", nullptr, &one);
  vi_cnvsi::TExpandStates states;
  vi_cnvsi::ReadExpandStates(states);
  EXPECT_EQ(states, (vi_cnvsi::TExpandStates{{11, true}}));
}

TEST_F(InspectorSettings, TheSavedRectangleFitsTheScreen) {
  // The screen is 1024 x 768 and the minimum 200 x 150. At x = 800 there are 224 pixels left,
  // enough to keep the position. At x = 1000 only 24 are left, so the width becomes 200 and x
  // moves to 1024 - 200 = 824. The last case does the same vertically: 768 - 150 = 618.
  const struct {
    vcore::TRect saved;
    const char* fitted;
  } cases[] = {
      {{-5, -7, 400, 300}, "(0,0,400,300)"},
      {{800, 100, 400, 300}, "(800,100,224,300)"},   // cut to the edge
      {{1000, 100, 400, 300}, "(824,100,200,300)"},  // not below the minimum
      {{0, 0, 3000, 2000}, "(0,0,1024,768)"},
      {{10, 700, 400, 300}, "(10,618,400,150)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vi_cnvs_test::RectText(vi_cnvsi::FitWindowRect(c.saved, 1024, 768, 200, 150)), c.fitted);
}

}  // namespace
