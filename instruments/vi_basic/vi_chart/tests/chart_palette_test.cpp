// The chart's palette page: its two pictures are the flow and the sweep
// variant as the chart paints them (three lines of history), and the page
// made through the instrument manager offers them with their captions,
// shows each from its JPEG resource and configures a dropped chart.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>
#include <string>

#include "golden_files.h"
#include "painted_window.h"
#include "palette_page.h"
#include "utilkit/storage_new.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_chart/chart.h"
#include "vi_chart/palette.h"
#include "views/vcore.h"
#include "views/view.h"

namespace chart_palette_tests {
namespace {

using vi_basic_test::TPaintedScene;
using vi_chart::CLineChart;

// Index 0 gives chart01 and any other index chart02. Both tests take their files from here: the
// first compares the painted chart with the file, the second expects the page to show that same
// file, so a changed picture has to satisfy both.
std::string PicturePath(qk::DWORD i) { return vi_basic_test::PalettePicture(i == 0 ? "chart01" : "chart02"); }

// The pictures' size, and three lines swinging through the scale.
constexpr qk::INT kPictureWidth = 150;
constexpr qk::INT kPictureHeight = 100;
// As 0x00BBGGRR words these are green, cyan and yellow, one for each line added.
constexpr vgr::TColor kLineColors[] = {0x00FF00, 0xFFFF00, 0x00FFFF};

// Call it only after the variant is configured: BuildLines makes the buffers that the second loop
// fills, and their length follows from History. The lines must be in the list before BuildLines
// runs, otherwise they have no buffer to write to.
void AddLines(CLineChart* c) {
  for (const vgr::TColor color : kLineColors) {
    auto* line = utilkit::StorageNew<vi_chart::TChartLine>();
    line->Color = color;
    line->IsStatic = 1;
    c->Lines.Append(line);
  }
  c->BuildLines();
  qk::DWORD k = 0;
  for (vlist::CListElem* e = c->Lines.first; e != nullptr; e = e->next, ++k) {
    auto* line = static_cast<vi_chart::TChartLine*>(e);
    // A buffer has History + 1 entries, so the last index, History itself, is filled too.
    for (qk::DWORD j = 0; j <= c->History; ++j) {
      const double phase = 2.0 * std::numbers::pi * double(j) / double(c->History) + 1.7 * double(k);
      line->Buffer[j] = 50.0 + (28.0 - 8.0 * double(k)) * std::sin((1.0 + 0.5 * double(k)) * phase);
    }
  }
}

TEST(ChartPalette, PicturesAreTheVariantsAsTheChartPaintsThem) {
  (void)view::Init_();
  vcore::InitStockContexts();
  for (qk::DWORD i = 0; i < vi_chart::kPaletteVariants; ++i) {
    auto* c = static_cast<CLineChart*>(vi_chart::MakeChart());
    c->Rect.w = kPictureWidth;
    c->Rect.h = kPictureHeight;
    ASSERT_TRUE(vi_chart::ConfigurePaletteVariant(i, c));
    if (i == 0) {
      EXPECT_EQ(c->Mode, vi_meter::mdFlowGraph);
    } else {
      EXPECT_EQ(c->Mode, vi_meter::mdSweepGraph);
      EXPECT_EQ(c->History, 100u);
    }
    EXPECT_EQ(c->Content, vi_meter::ctMin);
    EXPECT_EQ(c->NormalColors.Paper, 0x000000u);
    EXPECT_EQ(c->NormalColors.LowLimit, 0xFF0000u);
    AddLines(c);
    TPaintedScene scene(c->Rect.w, c->Rect.h);
    scene.Window.Register(c);
    const QImage picture = scene.Repainted();
    // The scene outlives the chart until the end of this pass, so its window has to let go of the
    // chart before the chart is destroyed.
    scene.Window.Forget(c);
    qk_vinst::DestroyInstrument(c);
    ExpectGoldenAt(PicturePath(i), picture, 0, 0.01);
  }
  // Index 2 is past the two variants and must be refused.
  CLineChart other;
  EXPECT_FALSE(vi_chart::ConfigurePaletteVariant(2, &other));
}

class ChartPalettePage : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the body can use page.Page and
  // page.Manager without checking them again.
  void SetUp() override { ASSERT_TRUE(page.Make(vi_basic::kwCHART)) << page.Error; }
  vi_basic_test::TPalettePage page;
};

TEST_F(ChartPalettePage, OffersTheTwoVariantsShowsTheirPicturesAndConfiguresADroppedChart) {
  auto* view = dynamic_cast<vi_chart::CChartThumbnailView*>(page.Page->View());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ElemCount(), vi_chart::kPaletteVariants);
  char text[256];
  view->GetElemText(0, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_ChartPalette1);
  view->GetElemText(1, sizeof text - 1, text);
  EXPECT_STREQ(text, vi_basic_::_ChartPalette4);
  EXPECT_EQ(view->GetElemClassHandle(1), page.Handle);
  for (qk::INT i : {0, 1}) vi_basic_test::ExpectElementShowsPicture(view, i, PicturePath(qk::DWORD(i)));

  qk::DWORD flags = 0;
  auto* chart = dynamic_cast<CLineChart*>(page.Manager->MakeInstrument(page.Handle, nullptr, flags));
  ASSERT_NE(chart, nullptr);
  // A position such as a drop would give, set before the variant is filled in: the checks below
  // prove that filling changes the mode and history but leaves x and y alone.
  chart->Rect.x = 12;
  chart->Rect.y = 34;
  page.Page->SetSelIndex(1);
  char message[256] = "";
  EXPECT_TRUE(page.Page->FillInstrumentWithSelectedData(sizeof message - 1, message, chart));
  EXPECT_EQ(chart->Mode, vi_meter::mdSweepGraph);
  EXPECT_EQ(chart->History, 100u);
  EXPECT_EQ(chart->Rect.x, 12);
  EXPECT_EQ(chart->Rect.y, 34);
  // The painter holds its own copy of the mode, which must have followed the chart's.
  EXPECT_EQ(chart->Painter.Mode, qk::INT(vi_meter::mdSweepGraph));
  qk_vinst::DestroyInstrument(chart);
}

}  // namespace
}  // namespace chart_palette_tests
