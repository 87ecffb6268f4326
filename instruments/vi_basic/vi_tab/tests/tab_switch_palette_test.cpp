// The tab_switch's palette page made through the instrument manager: its
// five modes with their captions in thumbnails of 105 x 50, each drawn by a
// live sample tab_switch with its two tabs, and a dropped tab_switch
// configured as the chosen mode.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "golden_files.h"
#include "painted_window.h"
#include "palette_page.h"
#include "section_compiler.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_tab/palette.h"
#include "vi_tab/tab_switch.h"
#include "views/vcore.h"

namespace tab_switch_palette_tests {
namespace {

using vi_tab::CTabSwitch;

// Each test gets a page of its own. The ASSERT in SetUp makes a failed Make skip the test's body,
// so the tests can use page.Page and page.Handle without checking them.
class TabSwitchPalettePage : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(page.Make(vi_basic::kwTAB_SWITCH)) << page.Error; }
  vi_basic_test::TPalettePage page;
};

TEST_F(TabSwitchPalettePage, OffersFiveModesWithTheirCaptionsDrawnWhole) {
  auto* view = dynamic_cast<vi_tab::CTabSwitchThumbnailView*>(page.Page->View());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ElemCount(), vi_tab::kPaletteVariants);
  qk::INT w = 0, h = 0;
  page.Page->GetThumbnailSize(w, h);
  EXPECT_EQ(w, vi_tab::kThumbnailWidth);
  EXPECT_EQ(h, vi_tab::kThumbnailHeight);
  char text[256];
  // The size passed is 255 for a buffer of 256, one byte less than it holds. Elements count from
  // 0, so 0 and 4 are the first and last captions.
  view->GetElemText(0, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_TabSwitchPalette1);
  view->GetElemText(4, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_TabSwitchPalette5);
  // InitElem must come before Sample, which is then read for element i, and DoneElem closes that
  // element before the next one is opened.
  for (qk::INT i = 0; i < qk::INT(vi_tab::kPaletteVariants); ++i) {
    EXPECT_EQ(view->GetElemClassHandle(i), page.Handle) << i;
    view->InitElem(i);
    auto* sample = dynamic_cast<CTabSwitch*>(view->Sample());
    ASSERT_NE(sample, nullptr) << i;
    EXPECT_EQ(sample->Mode, qk::DWORD(i));
    // Mode 0 takes the thumbnail's full height at 70 x 50; the four tab modes take its full width
    // at 105 x 30.
    EXPECT_EQ(sample->Rect.w, i == 0 ? 70 : 105);
    EXPECT_EQ(sample->Rect.h, i == 0 ? 50 : 30);
    view->DoneElem(i);
  }
  vi_basic_test::ExpectSamplesDrawnWhole(page, view, "tab_switch_palette");
}

TEST_F(TabSwitchPalettePage, ADroppedTabSwitchBecomesTheSelectedModeAtItsPlace) {
  qk::DWORD flags = 0;
  auto* t = dynamic_cast<CTabSwitch*>(page.Manager->MakeInstrument(page.Handle, nullptr, flags));
  ASSERT_NE(t, nullptr);
  // The place is set before the page fills the instrument, so the checks below can tell what is
  // kept from what is replaced: 30, 40 stays while the size becomes 105 x 30.
  t->Rect.x = 30;
  t->Rect.y = 40;
  page.Page->SetSelIndex(int(vi_tab::tmBottomNoFrame));
  char message[256] = "";
  EXPECT_TRUE(page.Page->FillInstrumentWithSelectedData(sizeof message - 1, message, t));
  EXPECT_EQ(t->Mode, vi_tab::tmBottomNoFrame);
  EXPECT_EQ(t->Rect.x, 30);
  EXPECT_EQ(t->Rect.y, 40);
  EXPECT_EQ(t->Rect.w, 105);
  EXPECT_EQ(t->Rect.h, 30);
  ASSERT_NE(t->TabControl, nullptr);
  EXPECT_EQ(t->TabControl->TabCount(), 2);
  // Titles count from 0, so Title(1) belongs to the second of the two tabs.
  EXPECT_STREQ(t->TabControl->Title(1), "item 2");
  qk_vinst::DestroyInstrument(t);
}

}  // namespace
}  // namespace tab_switch_palette_tests
