// The chart's palette page: two variants, the flow graph and the sweep
// graph, each shown by its picture (resources "JPEGBinary" 201 and 202 of
// the library) with its caption, and a chart dropped from one configured
// as that variant.
//
// Ownership: the caller owns the page (the instrument manager ends it with
// DonePalette). Threads: the GUI thread. Errors: none; a picture that
// cannot be opened leaves its element empty.
#pragma once

#include "vi_basic/palette.h"

namespace vi_chart {

using qk::DWORD;
using qk::INT;

class CLineChart;

// The variants and the resource id of the first one's picture.
inline constexpr DWORD kPaletteVariants = 2;
inline constexpr DWORD kFirstPaletteResource = 201;

// What a chart dropped from element i becomes: the variant's mode (the
// sweep graph with a history of 100), content min, paper black, the low
// limit's colour red, the painter's colours taken again; it is then laid
// out again at its place. False for another index.
bool ConfigurePaletteVariant(DWORD i, CLineChart* chart);

class CChartThumbnailView : public vi_basic::CPictureThumbnailView {
 public:
  CChartThumbnailView();
  // Configures the chart dropped from element index as that variant (a
  // dropped instrument of another class is left as made).
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;
};

class CChartPalette : public vi_basic::CPalettePage<CChartThumbnailView> {};

// The chart's page on the given rectangle.
qk_pal::CAbstractPaletteNode* MakeChartPalette(INT x, INT y, INT width, INT height);

}  // namespace vi_chart
