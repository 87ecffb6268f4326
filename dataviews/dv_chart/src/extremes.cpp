// The graph's data scan (the values of the data range through the data
// source: extremes, stacks, shares and series sums) and the picture's
// extremes (each axis's range, steps and pixel scale from them).
#include <algorithm>
#include <cstring>

#include "dv_chart/dv_chart.h"
#include "dv_grid/datatable.h"

namespace dv_chart {

namespace {

// Turns the cells of the data range into the numbers the chart is drawn from, in two stages.
// SetDataExtremes walks the categories and shown series through the data source and leaves value,
// stack, percent and X extremes in the view. SetPictureExtremes then picks the range that suits
// the chart type, has gr_dlg scale the axes and places the categories along the plot. The second
// stage relies on the first: it reads those extremes and the category count, and does nothing
// while hasData is 0.
constexpr double kPercent = 100.0;
// The data maximum when data exists but no series is shown; the first shown value replaces it.
constexpr double kStartMax = 100.0;
// The scan clears the first 64 entries of a work buffer.
constexpr std::size_t kSumEntries = gr_dlg::kMaxSeries;
constexpr std::size_t kPairEntryBytes = 9;

// A cell range cut to what a table can hold, so that no range read from a
// document runs the scan beyond the table.
void ClampRange(const gr_dta::CAbstractData& source, std::int32_t& first, std::int32_t& last, bool rows) {
  const std::int32_t count = rows ? source.rows : source.cols;
  // A source that reports no count falls back to the table's own limit. With 20 rows the limit is
  // 19, so a stored last row of 500 becomes 19.
  const std::int32_t limit = count > 0 ? count - 1 : (rows ? sw_dta::kMaxRow : sw_dta::kMaxCol);
  first = std::clamp(first, 0, limit);
  last = std::clamp(last, 0, limit);
}

}  // namespace

// Reads the cell the source stands on, so a seek must come first. A missing or non-numeric cell
// counts as 0 in sums and extremes, and numeric tells it from a real zero.
double CGraphView::CellValue(bool& numeric) {
  numeric = data->GetElem() && gr_dta::IsNumeric(data->item.type);
  return numeric ? gr_dta::ItemReal(data->item) : 0.0;
}

void CGraphView::SetDataExtremes() {
  if (data == nullptr) {
    graphPar.hasData = 0;
    return;
  }
  auto clearBuffers = [&] {
    if (seriesSum) std::memset(seriesSum, 0, kSumEntries * sizeof(double));
    if (categoryValues) std::memset(categoryValues, 0, kSumEntries * kPairEntryBytes);
  };
  clearBuffers();
  dataMax = dataMin = 0;
  xMax = xMin = 0;
  xNumeric = 1;
  stackMax = stackMin = 0;
  percentMax = kPercent;
  percentMin = 0;
  categoryCount = 0;
  seriesCount = 0;
  if (DataEmpty()) {
    graphPar.hasData = 0;
    return;
  }
  dataMax = kStartMax;
  dataMin = 0;
  // The percent extremes start at the opposite ends so that the first category with a non-zero
  // value replaces both.
  percentMax = -kPercent;
  percentMin = kPercent;
  clearBuffers();
  // The scan moves the source to the graph's layer; the layer noted here is put back at the end.
  const std::int32_t noted = data->GetActualLayer();
  data->SeekLayer(static_cast<std::int32_t>(graphPar.layer));

  const bool columns = graphPar.seriesInColumns == 1;
  std::int32_t c1 = graphPar.dataRange[0], r1 = graphPar.dataRange[1];
  std::int32_t c2 = graphPar.dataRange[2], r2 = graphPar.dataRange[3];
  ClampRange(*data, r1, r2, true);
  ClampRange(*data, c1, c2, false);
  // Along: the lines that are series (columns or rows); across: categories.
  std::int32_t& a1 = columns ? c1 : r1;
  const std::int32_t a2 = columns ? c2 : r2;
  std::int32_t& k1 = columns ? r1 : c1;
  const std::int32_t k2 = columns ? r2 : c2;
  auto seek = [&](std::int32_t category, std::int32_t line) {
    return columns ? data->SeekElem(category, line) : data->SeekElem(line, category);
  };

  // The first line across holds the series names, not values, but a range of a single line keeps
  // it as data.
  if (graphPar.seriesNames == 1 && k2 > k1) ++k1;
  bool numeric = false;
  seek(k1, a1);
  // The X values are read before a1 moves on, so they come from the category line when there is
  // one and otherwise from the first series. One non-numeric cell clears xNumeric for the whole
  // line.
  xMax = xMin = CellValue(numeric);
  if (!numeric) xNumeric = 0;
  for (std::int32_t k = k1 + 1; k <= k2; ++k) {
    seek(k, a1);
    const double v = CellValue(numeric);
    if (!numeric) xNumeric = 0;
    xMax = std::max(xMax, v);
    xMin = std::min(xMin, v);
  }
  if (graphPar.noCategories == 0 && a2 > a1) ++a1;
  const std::int32_t lines = a2 - a1 + 1;
  seriesCount = static_cast<std::uint32_t>(std::clamp(lines, 0, static_cast<std::int32_t>(gr_dlg::kMaxSeries)));

  bool firstValue = true;
  for (std::int32_t k = k1; k <= k2; ++k) {
    ++categoryCount;
    double pos = 0, neg = 0;
    if (columns) {
      data->SeekRow(k);
      data->SeekCol(a1);
    }
    for (std::uint32_t j = 0; j < seriesCount; ++j) {
      if (series[j].shown) {
        if (!columns) seek(k, a1 + static_cast<std::int32_t>(j));
        const double v = CellValue(numeric);
        seriesSum[j] += v;
        // Positive and negative values stack apart. Values 3, -1 and 4 give pos 7 and neg -1,
        // hence shares of 87.5 and -12.5 percent.
        if (v <= 0) neg += v;
        else pos += v;
        if (firstValue) {
          dataMax = dataMin = v;
          firstValue = false;
        } else {
          dataMax = std::max(dataMax, v);
          dataMin = std::min(dataMin, v);
        }
      }
      // Steps past hidden series too, otherwise the column would no longer match j.
      if (columns) data->NextCol();
    }
    if (categoryCount == 1) {
      stackMax = pos;
      stackMin = neg;
    } else {
      stackMax = std::max(stackMax, pos);
      stackMin = std::min(stackMin, neg);
    }
    // A category of zeros has no shares and would divide by zero.
    if (pos - neg != 0) {
      percentMax = std::max(percentMax, pos / (pos - neg) * kPercent);
      percentMin = std::min(percentMin, neg / (pos - neg) * kPercent);
    }
  }
  data->SeekLayer(noted);
  graphPar.hasData = 1;
  if (graphPar.fixedExtremes == 0) {
    graphPar.minimum = dataMin;
    graphPar.maximum = dataMax;
  }
}

void CGraphView::SetPictureExtremes() {
  if (graphPar.hasData == 0) return;
  const std::int32_t t = static_cast<std::int32_t>(graphPar.chartType);
  const bool horizontal = gr_dlg::IsHorizontalGraph(t);
  // On horizontal charts the values run along X, so the X axis takes the value range.
  gr_dlg::TAxis& value = horizontal ? graphPar.axisX : graphPar.axisY;
  gr_dlg::TAxis& x = graphPar.axisX;
  gr_dlg::TAxis& y = graphPar.axisY;
  double low = 0, high = 0;
  gr_dlg::AutoAxisRange(graphPar.chartType, graphPar.percent != 0, value.scaleKind, percentMin, percentMax, dataMin,
                        dataMax, stackMin, stackMax, low, high);
  const bool percentFlag = gr_dlg::IsPercentGraph(t) && graphPar.percent != 0;
  const std::int32_t w = sheetPar.rect.w;
  const std::int32_t h = sheetPar.rect.h;
  const bool threeD = t >= gr_dlg::ctColumns3D && t <= gr_dlg::ctStackedBars3D;
  // Vertical axes are reversed because pixels count downwards while values grow upwards.
  gr_dlg::ScaleAxis(horizontal ? w : h, value.flags, low, high, percentFlag, !horizontal, threeD, value);
  const bool xValues = t == gr_dlg::ctPoints || (t >= gr_dlg::ctLine && t <= gr_dlg::ctXYLine);
  if (xValues) gr_dlg::ScaleAxis(w, x.flags, xMin, xMax, percentFlag, false, false, x);

  const double pw = sheetPar.plotWidth;
  const double ph = sheetPar.plotHeight;
  const std::uint32_t n = categoryCount;
  auto linearX = [&] {
    // A logarithmic axis keeps the scale that ScaleAxis gave it.
    if (x.scaleKind == gr_dlg::kLogarithmic) return;
    x.pixPerUnit = gr_dlg::AxisScale(sheetPar.plotWidth, x);
    x.originPix = gr_dlg::Trunc32(-x.minimum * x.pixPerUnit);
  };
  switch (t) {
    case gr_dlg::ctPoints:
    case gr_dlg::ctColumns:
    case gr_dlg::ctStackedColumns:
    case gr_dlg::ctOverlapColumns:
    case gr_dlg::ctColumns3D:
    case gr_dlg::ctStackedColumns3D:
      // Each category gets an equal band and sits in its middle: 400 pixels and 8 categories give
      // bands of 50 and an origin of 25.
      x.pixPerUnit = n != 0 ? pw / n : pw;
      x.originPix = gr_dlg::Trunc32(x.pixPerUnit) / 2;
      break;
    case gr_dlg::ctBars:
    case gr_dlg::ctStackedBars:
    case gr_dlg::ctOverlapBars:
    case gr_dlg::ctBars3D:
    case gr_dlg::ctStackedBars3D:
      y.pixPerUnit = n != 0 ? ph / n : ph;
      // Bars count from the bottom: 300 pixels and 6 categories put the first at 275.
      y.originPix = gr_dlg::Trunc32(ph - gr_dlg::Trunc32(y.pixPerUnit) / 2);
      linearX();
      break;
    case gr_dlg::ctXY:
    case gr_dlg::ctXYLine:
      // Without a category line of numbers an XY chart spaces its points evenly, like a line
      // chart.
      if (graphPar.noCategories == 0 && xNumeric == 1) {
        linearX();
        break;
      }
      [[fallthrough]];
    case gr_dlg::ctArea:
    case gr_dlg::ctLine:
    case gr_dlg::ctLineMarked:
    case gr_dlg::ctPie:
      x.originPix = 0;
      // The first and last points lie on the plot's edges, so 5 categories make 4 gaps; a single
      // one takes the full width.
      x.pixPerUnit = n > 1 ? pw / (n - 1) : pw;
      break;
    default:
      break;
  }
}

}  // namespace dv_chart
