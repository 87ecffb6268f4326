// The data inspector without data: its state from an empty registry and
// from values of the wrong type, nothing written while no data are shown,
// and the error pane: lines replaced while shown, code-0 items counted
// without a line, the appended warning of a misplaced message, stepping
// round with F4 and Shift+F4, and its picture.
#include "golden_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "qk/cp1250.h"
#include "qk_di/inspector.h"
#include "qk_di/values.h"
#include "temp_home.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "utilkit/regscan.h"
#include "views/view.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace inspector_tests {

using qk::DWORD;
using qk_di::CDataInspector;

// A registry of its own for each test.
class Inspector : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  bool KeyExists(const char* sub = "") {
    vscan::CRegScannerA reg;
    const std::string path = qk_dicom::GetRegistryPath(DWORD(std::strlen(sub)), sub).Text;
    const bool ok = reg.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER);
    if (ok) reg.Done();
    return ok;
  }
  di_tests::CTempHome home_{"qk_di_inspector_"};
};

// The inspector in an 800 x 600 window.
struct Window {
  view::CBackground bg;
  vwin::CWindow win;
  CDataInspector* di = new CDataInspector;
  Window() {
    win.Init(vcore::TRect{0, 0, 800, 600}, vwin::wsFrame, "");
    std::int32_t cw = 0, ch = 0;
    win.GetClientSize(cw, ch);
    di->Init({0, 0, cw, ch}, nullptr, nullptr, nullptr);
    win.Register(di);
    bg.Register(&win);
  }
  ~Window() {
    di->Done();
    delete di;
    win.Done();
  }
  void Key(std::uint32_t vk, std::uint32_t mods = 0) {
    vcore::TEvent ev;
    ev.Kind = vcore::evKeyDown;
    ev.Code = vcore::MakeKeyCode(vk, 0, mods);
    di->ReceiveEvent(&ev);
  }
};

TEST_F(Inspector, StartsFromAnEmptyRegistryAndWritesNothingWithoutData) {
  {
    Window w;
    EXPECT_FALSE(w.di->ExpertAttributes());
    EXPECT_FALSE(w.di->NetworkAttributes());
    EXPECT_EQ(1u, w.di->treeSelectorIndex);
    EXPECT_EQ(qk_di::ditAll, qk_di::treeSelectorOrder[w.di->treeSelectorIndex]);
    EXPECT_FLOAT_EQ(0.8f, w.di->horizontalRatio);
    EXPECT_FLOAT_EQ(0.25f, w.di->verticalRatio);
    EXPECT_EQ(255u, w.di->settings.colorRequired);
    EXPECT_EQ(0xFF00FFu, w.di->settings.colorInvalid);
    EXPECT_FALSE(w.di->DataValid());
    EXPECT_FALSE(w.di->ErrorPaneShown());
    EXPECT_EQ(13, w.di->treeSelector->Count());
    // Without a compiler no tree is built.
    w.di->CreateTree(qk_di::ditAll);
    EXPECT_EQ(nullptr, w.di->tree->GetFirst());
    w.di->WriteSettings();
  }  // Done writes the settings too, but only while data are shown.
  EXPECT_FALSE(KeyExists());
}

TEST_F(Inspector, StoredStateOfAWrongTypeOrRangeCountsAsMissing) {
  {
    const std::string path = qk_dicom::GetRegistryPath(0, "").Text;
    vscan::CRegScannerA reg;
    ASSERT_TRUE(reg.Create(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.SetKeyStr(16, "horizontal ratio", 3, "0.5"));  // a string, not 8 raw bytes
    ASSERT_TRUE(reg.SetKeyReal(14, "vertical ratio", 7.0));        // outside the pane
    ASSERT_TRUE(reg.SetKeyCard(9, "tree type", 99));               // no such selector position
    ASSERT_TRUE(reg.SetKeyBool(10, "basic attr", false));          // the expert button pressed
    ASSERT_TRUE(reg.SetKeyBool(12, "network attr", true));
    reg.Done();
  }
  Window w;
  EXPECT_FLOAT_EQ(0.8f, w.di->horizontalRatio);
  EXPECT_FLOAT_EQ(0.25f, w.di->verticalRatio);
  EXPECT_EQ(1u, w.di->treeSelectorIndex);
  EXPECT_TRUE(w.di->ExpertAttributes());
  EXPECT_TRUE(w.di->NetworkAttributes());
}

TEST_F(Inspector, ErrorsReplaceTheShownListCountCodeZeroAndStepRound) {
  Window w;
  // Exports given no inspector do nothing.
  qk_di::AddDataElementError(nullptr, false, 0, 1, "x", 1, "y");
  qk_di::AddDataElementErrorCode(nullptr, false, 0, 5);

  qk_di::AddDataElementError(w.di, false, 3, 4, "temp", 9, "bad value");
  qk_di::AddDataElementError(w.di, true, 4, 0, "", 7, "careful");
  qk_di::AddDataElementErrorCode(w.di, false, 5, 0);  // counted, no line
  const std::string unexpected = qk_err_::_Unexpected_end_of_source;
  qk_di::AddDataElementError(w.di, false, 6, 0, "", DWORD(unexpected.size()), unexpected.c_str());
  testing::internal::CaptureStderr();
  w.di->ShowErrors(true, false, true);
  const std::string box = testing::internal::GetCapturedStderr();
  char count[128];
  qk_err::FillErrorStringWithCount(4, sizeof count - 1, count);
  EXPECT_NE(std::string::npos, box.find(count)) << box;
  ASSERT_EQ(3, w.di->errorList->Count());
  EXPECT_EQ("temp: bad value", w.di->errorList->Item(0)->Text);
  EXPECT_EQ("careful", w.di->errorList->Item(1)->Text);
  EXPECT_EQ(unexpected + " <- TATO HLÁŠKA TU NEMÁ CO DĚLAT!!!"_cz, w.di->errorList->Item(2)->Text);
  EXPECT_TRUE(w.di->ErrorPaneShown());
  EXPECT_EQ(0, w.di->errorList->GetSel());

  // F4 on the last line wraps to the first; Shift+F4 on the first to the
  // last (and the notifications do the same).
  w.di->errorList->SetSel(2);
  w.Key(vcore::VK_F4);
  EXPECT_EQ(0, w.di->errorList->GetSel());
  w.Key(vcore::VK_F4, vcore::kcShift);
  EXPECT_EQ(2, w.di->errorList->GetSel());
  vcore::TEvent next;
  next.Kind = qk_dicom::kNotificationKind;
  next.Code = qk_di::ntNextError;
  w.di->ReceiveEvent(&next);
  EXPECT_EQ(0, w.di->errorList->GetSel());

  // An error added while the list is shown replaces the whole list.
  qk_di::AddDataElementError(w.di, false, 0, 0, "", 5, "fresh");
  w.di->ShowErrors(false, false, false);
  ASSERT_EQ(1, w.di->errorList->Count());
  EXPECT_EQ("fresh", w.di->errorList->Item(0)->Text);
  EXPECT_EQ(1u, w.di->errors.count);

  // Clearing hides the pane; an empty list shown keeps it hidden.
  vcore::TEvent clear;
  clear.Kind = qk_dicom::kNotificationKind;
  clear.Code = qk_di::ntClearErrors;
  w.di->ReceiveEvent(&clear);
  EXPECT_FALSE(w.di->ErrorPaneShown());
  EXPECT_EQ(0, w.di->errorList->Count());
  w.di->ShowErrors(false, false, false);
  EXPECT_FALSE(w.di->ErrorPaneShown());
  // Without errors the keys do nothing.
  w.Key(vcore::VK_F4);
  EXPECT_EQ(0, w.di->errorList->Count());
}

TEST_F(Inspector, ErrorPaneWithAnErrorAndAWarningLooksAsItsGolden) {
  Window w;
  const char* error = "Neznámý typ datového elementu"_cz;
  const char* warning = "Hodnota mimo rozsah"_cz;
  qk_di::AddDataElementError(w.di, false, 1, 4, "temp", DWORD(std::strlen(error)), error);
  qk_di::AddDataElementError(w.di, true, 2, 5, "limit", DWORD(std::strlen(warning)), warning);
  w.di->ShowErrors(false, false, false);
  ExpectGolden("error_pane", vtest::WindowImage(&w.win), 48, 0.03);
}

}  // namespace inspector_tests
