// The meter's palette page: its twenty pictures are the variants as the
// meter paints them (the pictures the library ships, kept equal to the
// painting here), and the page made through the instrument manager offers
// them with their captions, shows each from its JPEG resource at its
// natural size and configures a dropped meter as the chosen variant.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "golden_files.h"
#include "painted_window.h"
#include "palette_page.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_meter/meter.h"
#include "vi_meter/palette.h"
#include "views/vcore.h"
#include "views/vtest.h"

namespace meter_palette_tests {
namespace {

using vi_basic_test::TPaintedScene;
using vi_meter::CMeter;

// The pictures live beside the library's icons.
std::string PicturePath(qk::DWORD i) {
  char name[32];
  std::snprintf(name, sizeof name, "meter%02u", unsigned(i + 1));
  return vi_basic_test::PalettePicture(name);
}

// The value the pictures show, and for the graphs a history swinging
// round it.
constexpr double kShownValue = 62.0;

void FeedValues(CMeter* m) {
  const qk::DWORD n = m->History > 2 ? m->History : 1;
  for (qk::DWORD k = 0; k < n; ++k) {
    const double phase = 2.0 * std::numbers::pi * double(k) / double(n);
    const double v = n > 1 ? kShownValue + 22.0 * std::sin(1.5 * phase) * (0.6 + 0.4 * std::cos(phase)) : kShownValue;
    m->SetValue(v, false, false, false);
  }
}

// Texts differ slightly between font builds.
constexpr double kTextShare = 0.01;

TEST(MeterPalette, PicturesAreTheVariantsAsTheMeterPaintsThem) {
  // The framework started as in a running application before the first
  // meter takes its colours.
  (void)view::Init_();
  vcore::InitStockContexts();
  for (qk::DWORD i = 0; i < vi_meter::kPaletteVariants; ++i) {
    auto* m = new CMeter;
    ASSERT_TRUE(vi_meter::ConfigurePaletteVariant(i, m));
    FeedValues(m);
    TPaintedScene scene(m->Rect.w, m->Rect.h);
    scene.Window.Register(m);
    const QImage picture = scene.Repainted();
    scene.Window.Forget(m);
    qk_vinst::DestroyInstrument(m);
    ExpectGoldenAt(PicturePath(i), picture, 0, kTextShare);
  }
}

class MeterPalettePage : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(page.Make(vi_basic::kwMETER)) << page.Error; }
  vi_basic_test::TPalettePage page;
};

TEST_F(MeterPalettePage, OffersTwentyVariantsWithTheirCaptionsAndTheMetersClass) {
  qk_pal::CThumbnailView* view = page.Page->View();
  EXPECT_EQ(view->ElemCount(), vi_meter::kPaletteVariants);
  qk::INT w = 0, h = 0;
  page.Page->GetThumbnailSize(w, h);
  EXPECT_EQ(w, vi_basic::kPaletteThumbnailSize);
  EXPECT_EQ(h, vi_basic::kPaletteThumbnailSize);
  char text[256];
  view->GetElemText(0, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_MeterPalette1);
  view->GetElemText(19, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_MeterPalette20);
  view->GetElemText(20, sizeof text - 1, text);
  EXPECT_STREQ(text, "");
  for (qk::INT i : {0, 7, 19}) EXPECT_EQ(view->GetElemClassHandle(i), page.Handle) << i;
}

TEST_F(MeterPalettePage, EachElementShowsItsPictureAtItsNaturalSize) {
  auto* view = dynamic_cast<vi_meter::CMeterThumbnailView*>(page.Page->View());
  ASSERT_NE(view, nullptr);
  for (qk::INT i : {0, 4, 14}) vi_basic_test::ExpectElementShowsPicture(view, i, PicturePath(qk::DWORD(i)));
  // An element outside the variants has no picture.
  view->InitElem(20);
  qk::INT w = 5, h = 5;
  bool stretch = true;
  view->GetElemSize(20, w, h, stretch);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  view->DoneElem(20);
}

TEST_F(MeterPalettePage, ADroppedMeterBecomesTheSelectedVariantAtItsPlace) {
  qk::DWORD flags = 0;
  qk_vinst::CInstrument* made = page.Manager->MakeInstrument(page.Handle, nullptr, flags);
  auto* meter = dynamic_cast<CMeter*>(made);
  ASSERT_NE(meter, nullptr);
  meter->Rect.x = 30;
  meter->Rect.y = 40;
  page.Page->SetSelIndex(8);
  char message[256] = "";
  EXPECT_TRUE(page.Page->FillInstrumentWithSelectedData(sizeof message - 1, message, meter));
  EXPECT_EQ(meter->Mode, vi_meter::mdVerticalBar);
  EXPECT_EQ(meter->Content, vi_meter::ctMin);
  EXPECT_EQ(meter->Rect.x, 30);
  EXPECT_EQ(meter->Rect.y, 40);
  EXPECT_EQ(meter->Rect.w, 12);
  EXPECT_EQ(meter->Rect.h, 150);
  EXPECT_EQ(meter->NormalColors.Paper, 0x000000u);
  EXPECT_EQ(meter->NormalColors.LowLimit, 0xFF0000u);
  qk_vinst::DestroyInstrument(meter);
}

}  // namespace
}  // namespace meter_palette_tests
