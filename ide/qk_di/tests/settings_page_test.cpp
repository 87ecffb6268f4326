// The data inspectors' settings page under a registry of its own: what it
// shows from the registry and from an inspector, its values written and
// read back, "Standardní barvy" resetting only the samples (and saving
// them deleting "colors"), the inspector taking the saved copy, and its
// picture.
#include "golden_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "qk_di/inspector.h"
#include "qk_di/settings_page.h"
#include "qk_di/values.h"
#include "temp_home.h"
#include "utilkit/regscan.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace settings_page_tests {

using qk::DWORD;
using qk_di::CDataInspectorSettings;
using qk_dicom::CInspectorSettings;

class SettingsPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    win.Init(vcore::TRect{0, 0, 420, 260}, vwin::wsFrame, "");
    bg.Register(&win);
  }
  void TearDown() override {
    if (page.Owner != nullptr) page.Owner->Forget(&page);
    page.Done();
    if (di) di->Done();
    win.Done();
  }
  // The page in the window, as the preferences dialog places it.
  void Show(view::CView* inspector) {
    page.Init(vcore::TRect{5, 5, 0, 0}, inspector);
    win.Register(&page);
  }
  vgr::TColor Shown(std::size_t sample) {
    vgr::TColor text = 0, background = 0;
    page.samples[sample]->GetColors(text, background);
    return text;
  }
  bool ColorsKeyExists() {
    vscan::CRegScannerA reg;
    const std::string path = qk_dicom::GetRegistryPath(DWORD(std::strlen(qk_dicom::rsColors)), qk_dicom::rsColors).Text;
    const bool ok = reg.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER);
    if (ok) reg.Done();
    return ok;
  }
  di_tests::CTempHome home_{"qk_di_settings_page_"};
  view::CBackground bg;
  vwin::CWindow win;
  CDataInspectorSettings page;
  std::unique_ptr<qk_di::CDataInspector> di;
};

TEST_F(SettingsPage, ShowsTheRegistryAndWritesWhatTheControlsHoldBack) {
  {
    CInspectorSettings stored;
    stored.dropDownList = false;
    stored.colorInherited = 0x102030;
    stored.Save();
  }
  Show(nullptr);
  EXPECT_EQ(nullptr, page.dataInspector);
  EXPECT_FALSE(page.dropDownList->Checked());
  EXPECT_TRUE(page.autocomplete->Checked());
  EXPECT_EQ(0x102030u, Shown(qk_di::ssInherited));
  EXPECT_EQ(qk_dicom::kDefaultRequiredColor, Shown(qk_di::ssRequired));
  EXPECT_EQ(qk_dicom::kDefaultInvalidColor, Shown(qk_di::ssInvalid));
  // The samples stand on the background of the sample context.
  vgr::TColor text = 0, background = 0;
  page.samples[qk_di::ssDisabled]->GetColors(text, background);
  EXPECT_EQ(vcore::GCArray(qk_sdiv::kSampleContext)->PaperColor, background);

  // What a user chooses reaches the registry only with SaveSettings.
  page.dropDownList->SetChecked(true);
  page.autocomplete->SetChecked(false);
  page.samples[qk_di::ssRequired]->SetColors(0x00AA00, background);
  page.samples[qk_di::ssDisabled]->SetColors(0x0000AA, background);
  EXPECT_TRUE(CInspectorSettings().autocomplete);
  page.SaveSettings();
  CInspectorSettings back;
  EXPECT_TRUE(back.dropDownList);
  EXPECT_FALSE(back.autocomplete);
  EXPECT_EQ(qk_dicom::kComboStylePlain, back.comboStyle);
  EXPECT_EQ(0x00AA00u, back.colorRequired);
  EXPECT_EQ(0x0000AAu, back.colorDisabled);
  EXPECT_EQ(0x102030u, back.colorInherited);
  EXPECT_EQ(qk_dicom::kDefaultInvalidColor, back.colorInvalid);
}

TEST_F(SettingsPage, DefaultColorsResetOnlyTheSamplesAndTheInspectorTakesTheSavedCopy) {
  // An inspector whose settings differ from the registry's.
  di = std::make_unique<qk_di::CDataInspector>();
  di->Init({0, 0, 400, 300}, nullptr, nullptr, nullptr);
  di->settings.colorInvalid = 0x445566;
  di->settings.colorRequired = 0x778899;
  di->settings.autocomplete = false;
  Show(di.get());
  EXPECT_EQ(di.get(), page.dataInspector);
  EXPECT_FALSE(page.autocomplete->Checked());
  EXPECT_EQ(0x445566u, Shown(qk_di::ssInvalid));
  EXPECT_EQ(0x778899u, Shown(qk_di::ssRequired));
  page.dropDownList->SetChecked(false);

  // The button, pressed as a user presses it.
  ASSERT_TRUE(vtest::ClickOn(win, *page.defaultColors));
  CInspectorSettings defaults;
  defaults.SetDefault();
  EXPECT_EQ(defaults.colorDisabled, Shown(qk_di::ssDisabled));
  EXPECT_EQ(defaults.colorInherited, Shown(qk_di::ssInherited));
  EXPECT_EQ(qk_dicom::kDefaultRequiredColor, Shown(qk_di::ssRequired));
  EXPECT_EQ(qk_dicom::kDefaultInvalidColor, Shown(qk_di::ssInvalid));
  EXPECT_FALSE(page.dropDownList->Checked());
  EXPECT_FALSE(page.autocomplete->Checked());
  // Nothing reached the inspector yet.
  EXPECT_EQ(0x445566u, di->settings.colorInvalid);

  // An earlier colour in the registry; saving the defaults deletes the key.
  {
    CInspectorSettings stored;
    stored.colorInvalid = 0x010101;
    stored.Save();
  }
  ASSERT_TRUE(ColorsKeyExists());
  page.SaveSettings();
  EXPECT_FALSE(ColorsKeyExists());
  EXPECT_EQ(qk_dicom::kDefaultInvalidColor, di->settings.colorInvalid);
  EXPECT_EQ(qk_dicom::kDefaultRequiredColor, di->settings.colorRequired);
  EXPECT_FALSE(di->settings.dropDownList);
  EXPECT_FALSE(di->settings.autocomplete);
  EXPECT_EQ(qk_dicom::kComboStylePlain, di->settings.comboStyle);
  CInspectorSettings back;
  EXPECT_FALSE(back.dropDownList);
  EXPECT_EQ(qk_dicom::kDefaultInvalidColor, back.colorInvalid);
}

TEST_F(SettingsPage, LooksAsItsGolden) {
  {
    CInspectorSettings stored;
    stored.autocomplete = false;
    stored.colorInherited = 0x00A000;
    stored.Save();
  }
  Show(nullptr);
  // The page sizes itself to its controls plus 5.
  const view::CView* button = page.defaultColors;
  EXPECT_EQ(button->Rect.y + button->Rect.h + 5, page.Rect.h);
  EXPECT_EQ(5, page.dropDownList->Rect.x);
  EXPECT_EQ(5, page.dropDownList->Rect.y);
  EXPECT_EQ(35, page.samples[0]->Rect.w);
  EXPECT_EQ(30, page.samples[0]->Rect.h);
  EXPECT_EQ(120, button->Rect.w);
  ExpectGolden("settings_page", vtest::WindowImage(&win), 48, 0.01);
}

}  // namespace settings_page_tests
