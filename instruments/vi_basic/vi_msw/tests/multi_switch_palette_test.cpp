// The multi_switch's palette page made through the instrument manager: its
// seven faces with their captions, each drawn by a live sample switch with
// its sample items and controls, and a dropped switch configured as the
// chosen face.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "golden_files.h"
#include "painted_window.h"
#include "palette_page.h"
#include "section_compiler.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_msw/multi_switch.h"
#include "vi_msw/palette.h"
#include "views/vcore.h"

namespace multi_switch_palette_tests {
namespace {

using vi_msw::CMultiSwitch;

class MultiSwitchPalettePage : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the page and its
  // manager without checking them again.
  void SetUp() override { ASSERT_TRUE(page.Make(vi_basic::kwMULTI_SWITCH)) << page.Error; }
  vi_basic_test::TPalettePage page;
};

TEST_F(MultiSwitchPalettePage, OffersSevenFacesWithTheirCaptionsDrawnWhole) {
  auto* view = dynamic_cast<vi_msw::CMultiSwitchThumbnailView*>(page.Page->View());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ElemCount(), vi_msw::kPaletteVariants);
  qk::INT w = 0, h = 0;
  page.Page->GetThumbnailSize(w, h);
  EXPECT_EQ(w, vi_basic::kPaletteThumbnailSize);
  EXPECT_EQ(h, vi_basic::kPaletteThumbnailSize);
  char text[256];
  // The size passed is one less than the buffer, 255 of 256, which leaves a byte for the
  // terminating zero.
  view->GetElemText(0, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_MSwitchPalette1);
  view->GetElemText(6, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_MSwitchPalette7);
  // Seven variants have indexes 0 to 6, so 7 is the first one out of range and has to give an
  // empty text.
  view->GetElemText(7, sizeof text - 1, text);
  EXPECT_STREQ(text, "");
  for (qk::INT i = 0; i < qk::INT(vi_msw::kPaletteVariants); ++i) {
    EXPECT_EQ(view->GetElemClassHandle(i), page.Handle) << i;
    // The sample is looked up again after each InitElem, and used only until the matching
    // DoneElem.
    view->InitElem(i);
    auto* sample = dynamic_cast<CMultiSwitch*>(view->Sample());
    ASSERT_NE(sample, nullptr) << i;
    // The variant index and the mode number are the same value, which ties the caption order to
    // the modes.
    EXPECT_EQ(sample->Mode, qk::DWORD(i));
    EXPECT_EQ(sample->ItemCount, i == qk::INT(vi_msw::mdMenuBar) ? 2u : 4u) << i;
    // InitElem has already given the sample its items, so configuring it again must return false.
    EXPECT_FALSE(vi_msw::ConfigurePaletteVariant(qk::DWORD(i), sample)) << "a switch with items stays as it is";
    view->DoneElem(i);
  }
  vi_basic_test::ExpectSamplesDrawnWhole(page, view, "multi_switch_palette");
}

TEST_F(MultiSwitchPalettePage, ADroppedSwitchBecomesTheSelectedFaceAtItsPlace) {
  qk::DWORD flags = 0;
  auto* s = dynamic_cast<CMultiSwitch*>(page.Manager->MakeInstrument(page.Handle, nullptr, flags));
  ASSERT_NE(s, nullptr);
  // A corner away from 0, 0 shows that configuring keeps the position while it replaces the size.
  s->Rect.x = 30;
  s->Rect.y = 40;
  page.Page->SetSelIndex(int(vi_msw::mdComboBox));
  char message[256] = "";
  EXPECT_TRUE(page.Page->FillInstrumentWithSelectedData(sizeof message - 1, message, s));
  EXPECT_EQ(s->Mode, vi_msw::mdComboBox);
  EXPECT_EQ(s->ItemCount, 4u);
  // Items are numbered from 1, so 4 is the last of the four.
  EXPECT_STREQ(s->ItemAt(4)->Text, "item 4");
  EXPECT_EQ(s->Rect.x, 30);
  EXPECT_EQ(s->Rect.y, 40);
  // The palette's list size is a minimum: a wider item or a taller row enlarges the switch.
  EXPECT_EQ(s->Rect.w, std::max(vi_msw::kPaletteListWidth, s->WidestItem));
  EXPECT_EQ(s->Rect.h, std::max(vi_msw::kPaletteListHeight, s->ItemHeight));
  ASSERT_NE(s->List, nullptr);
  EXPECT_EQ(s->List->Count(), 4);
  // The test made this switch through the manager and destroys it itself, before the pointer is
  // reused for the next one.
  qk_vinst::DestroyInstrument(s);
  // The menu bar takes two items.
  s = dynamic_cast<CMultiSwitch*>(page.Manager->MakeInstrument(page.Handle, nullptr, flags));
  ASSERT_NE(s, nullptr);
  page.Page->SetSelIndex(int(vi_msw::mdMenuBar));
  EXPECT_TRUE(page.Page->FillInstrumentWithSelectedData(sizeof message - 1, message, s));
  EXPECT_EQ(s->ItemCount, 2u);
  qk_vinst::DestroyInstrument(s);
}

}  // namespace
}  // namespace multi_switch_palette_tests
