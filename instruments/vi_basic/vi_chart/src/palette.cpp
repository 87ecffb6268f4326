// The chart's palette page (vi_chart/palette.h): its two variants'
// pictures and captions, and the configuring of a dropped chart.
#include "vi_chart/palette.h"

#include "qk_err/record.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_chart/chart.h"

namespace vi_chart {

namespace {

// The row number is the variant number that DropCompleted hands to ConfigurePaletteVariant: row 0
// is the flow graph, row 1 the sweep graph.
const vi_basic::TPictureVariant kChartVariants[kPaletteVariants] = {
    {kFirstPaletteResource, vi_basic_::_ChartPalette1, qk_err::High(vi_basic_::_ChartPalette1)},
    {kFirstPaletteResource + 1, vi_basic_::_ChartPalette4, qk_err::High(vi_basic_::_ChartPalette4)},
};

// The sweep variant's history, and the colours of both.
constexpr DWORD kSweepHistory = 100;
constexpr vgr::TColor kVariantPaper = 0x000000;
constexpr vgr::TColor kVariantLowLimit = 0xFF0000;

}  // namespace

bool ConfigurePaletteVariant(DWORD i, CLineChart* chart) {
  // Leaves the chart untouched when the variant is unknown or there is no chart.
  if (i >= kPaletteVariants || !chart) return false;
  chart->Mode = i == 0 ? vi_meter::mdFlowGraph : vi_meter::mdSweepGraph;
  if (i == 1) chart->History = kSweepHistory;
  chart->Content = vi_meter::ctMin;
  chart->NormalColors.Paper = kVariantPaper;
  chart->NormalColors.LowLimit = kVariantLowLimit;
  // Must stay last: the buffers are sized from History and the painter takes its mode and colours
  // during the build, so changes made after it would not take effect.
  chart->BuildChart(chart->Rect);
  return true;
}

CChartThumbnailView::CChartThumbnailView()
    : CPictureThumbnailView(vi_basic::kwCHART, qk_err::High(vi_basic::kwCHART), kChartVariants, kPaletteVariants) {}

void CChartThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  // A negative index has to be caught before the cast to DWORD turns it into a large number.
  if (index < 0) return;
  // An instrument of another class gives null here and is left as it is.
  if (auto* chart = dynamic_cast<CLineChart*>(instrument)) (void)ConfigurePaletteVariant(DWORD(index), chart);
}

qk_pal::CAbstractPaletteNode* MakeChartPalette(INT x, INT y, INT width, INT height) {
  return vi_basic::MakePalettePage(new CChartPalette, x, y, width, height);
}

}  // namespace vi_chart
