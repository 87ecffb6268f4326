// The control's palette page made through the instrument manager: ten
// variants with their captions, each drawn by a live sample control of the
// variant's mode and size, and a dropped control configured as the variant.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "golden_files.h"
#include "painted_window.h"
#include "palette_page.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_cont/control.h"
#include "vi_cont/palette.h"

namespace control_palette_tests {
namespace {

class ControlPalettePage : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(page.Make(vi_basic::kwCONTROL)) << page.Error; }
  vi_basic_test::TPalettePage page;
};

TEST_F(ControlPalettePage, TenVariantsAreDrawnBySamplesOfTheirModeAndSize) {
  auto* view = dynamic_cast<vi_cont::CControlThumbnailView*>(page.Page->View());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ElemCount(), vi_cont::kPaletteElements);
  char text[256];
  view->GetElemText(3, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_ControlPalette6) << "the horizontal slider";
  view->GetElemText(5, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_ControlPalette4) << "the vertical slider";
  view->GetElemText(10, sizeof text - 1, text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(view->GetElemClassHandle(0), page.Handle);

  struct Case {
    qk::INT Index;
    qk::DWORD Mode;
    qk::INT W, H;
  };
  for (const Case c : {Case{0, vi_cont::mdKnob, 90, 90}, Case{4, vi_cont::mdHorizontalSlider, 100, 45},
                       Case{6, vi_cont::mdVerticalSlider, 85, 100}}) {
    SCOPED_TRACE(c.Index);
    view->InitElem(c.Index);
    ASSERT_NE(view->Sample(), nullptr);
    EXPECT_EQ(view->Sample()->Mode, c.Mode);
    qk::INT w = 0, h = 0;
    bool stretch = true;
    view->GetElemSize(c.Index, w, h, stretch);
    EXPECT_EQ(w, c.W);
    EXPECT_EQ(h, c.H);
    EXPECT_FALSE(stretch);
    view->DoneElem(c.Index);
    EXPECT_EQ(view->Sample(), nullptr);
  }

  // Dropped at the element's own size, not the thumbnail's, at its place.
  struct Drop {
    qk::INT Index;
    qk::DWORD Mode;
    qk::INT W, H;
  };
  for (const Drop d : {Drop{1, vi_cont::mdKnob, 90, 90}, Drop{4, vi_cont::mdHorizontalSlider, 150, 45},
                       Drop{9, vi_cont::mdChangeBox, 0, 0}}) {
    SCOPED_TRACE(d.Index);
    qk::DWORD flags = 0;
    auto* control = dynamic_cast<vi_cont::CAnalogControl*>(page.Manager->MakeInstrument(page.Handle, nullptr, flags));
    ASSERT_NE(control, nullptr);
    control->Rect.x = 7;
    control->Rect.y = 9;
    page.Page->SetSelIndex(d.Index);
    char message[256] = "";
    EXPECT_TRUE(page.Page->FillInstrumentWithSelectedData(sizeof message - 1, message, control));
    EXPECT_EQ(control->Mode, d.Mode);
    EXPECT_EQ(control->Rect.x, 7);
    EXPECT_EQ(control->Rect.y, 9);
    // (The change box takes its icon's size, whatever it is given.)
    if (d.W != 0) {
      EXPECT_EQ(control->Rect.w, d.W);
      EXPECT_EQ(control->Rect.h, d.H);
    }
    qk_vinst::DestroyInstrument(control);
  }
}

// Each of the ten thumbnails, as the palette draws it into its page, shows
// the whole control, face and child controls, and equals its golden.
TEST_F(ControlPalettePage, TheTenThumbnailsShowTheWholeControlAndEqualTheirGoldens) {
  vi_basic_test::ExpectSamplesDrawnWhole(page, dynamic_cast<vi_cont::CControlThumbnailView*>(page.Page->View()),
                                         "control_palette");
}

}  // namespace
}  // namespace control_palette_tests
