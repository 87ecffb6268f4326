// The shared editing options and colours in the registry: the defaults of
// an empty registry, written settings read back, the "colors" key deleted
// when every colour is a default, and values of a wrong type or size
// counted as missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "qk_di/settings.h"
#include "temp_home.h"
#include "qk_di/values.h"
#include "utilkit/regscan.h"
#include "views/view.h"

namespace settings_tests {

using qk::DWORD;
using qk_dicom::CInspectorSettings;

// A registry of its own for each test.
class InspectorSettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // The inspectors' key, or one of its sub-keys; FALSE when absent.
  bool Open(vscan::CRegScannerA& reg, const char* sub = "") {
    const std::string path = qk_dicom::GetRegistryPath(DWORD(std::string(sub).size()), sub).Text;
    return reg.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER);
  }
  di_tests::CTempHome home_{"qk_di_settings_"};
};

TEST_F(InspectorSettings, EmptyRegistryGivesTheDefaultsAndWrittenSettingsReadBack) {
  CInspectorSettings s;
  EXPECT_TRUE(s.autocomplete);
  EXPECT_TRUE(s.dropDownList);
  EXPECT_EQ(qk_dicom::kComboStyleAutocomplete, s.comboStyle);
  EXPECT_EQ(255u, s.colorRequired);
  EXPECT_EQ(0xFF00FFu, s.colorInvalid);
  EXPECT_EQ(s.colorDisabled, s.colorInherited);
  EXPECT_NE(s.colorDefault, s.colorDisabled);

  s.autocomplete = false;
  s.dropDownList = false;
  s.colorInvalid = 0x123456;
  s.colorDefault = 0x010203;
  s.Save();
  CInspectorSettings back;
  EXPECT_FALSE(back.autocomplete);
  EXPECT_FALSE(back.dropDownList);
  EXPECT_EQ(qk_dicom::kComboStylePlain, back.comboStyle);
  EXPECT_EQ(0x123456u, back.colorInvalid);
  EXPECT_EQ(0x010203u, back.colorDefault);
  EXPECT_EQ(s.colorDisabled, back.colorDisabled);
  // Only the colours that differ from their defaults are stored.
  vscan::CRegScannerA reg;
  ASSERT_TRUE(Open(reg, qk_dicom::rsColors));
  DWORD v = 0;
  EXPECT_TRUE(reg.GetKeyCard(7, "invalid", v));
  EXPECT_FALSE(reg.GetKeyCard(8, "required", v));
  reg.Done();

  // A colour set back to its default is deleted; all five back deletes the
  // key itself.
  back.colorInvalid = qk_dicom::kDefaultInvalidColor;
  back.Save();
  ASSERT_TRUE(Open(reg, qk_dicom::rsColors));
  EXPECT_FALSE(reg.GetKeyCard(7, "invalid", v));
  EXPECT_TRUE(reg.GetKeyCard(7, "default", v));
  reg.Done();
  back.SetDefault();
  back.Save();
  EXPECT_FALSE(Open(reg, qk_dicom::rsColors));
  ASSERT_TRUE(Open(reg));
  bool flag = false;
  EXPECT_TRUE(reg.GetKeyBool(12, "autocomplete", flag));
  EXPECT_TRUE(flag);
  reg.Done();
}

TEST_F(InspectorSettings, ValuesOfAWrongTypeOrSizeCountAsMissing) {
  {
    const std::string path = qk_dicom::GetRegistryPath(0, "").Text;
    vscan::CRegScannerA reg;
    ASSERT_TRUE(reg.Create(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
    // A boolean stored as a string, a colour as 8 raw bytes.
    ASSERT_TRUE(reg.SetKeyStr(12, "autocomplete", 1, "0"));
    ASSERT_TRUE(reg.CreateSection(6, "colors"));
    ASSERT_TRUE(reg.SetKeyReal(7, "invalid", 1.0));
    ASSERT_TRUE(reg.SetKeyCard(8, "required", 0x00FF00));
    reg.Done();
  }
  CInspectorSettings s;
  EXPECT_TRUE(s.autocomplete);
  EXPECT_EQ(qk_dicom::kDefaultInvalidColor, s.colorInvalid);
  EXPECT_EQ(0x00FF00u, s.colorRequired);
}

}  // namespace settings_tests
