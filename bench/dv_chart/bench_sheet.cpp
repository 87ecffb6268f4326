// The plot area's paint against plain QPainter: a line chart with markers
// of 64 series over 1000 categories of the table engine painted at
// 1200 x 800 into an image (every value read through the data source)
// against QPainter drawing the same background, grid lines and polylines,
// without antialiasing, from a std::vector<double> on an image of the same
// size.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dv_chart/dv_chart.h"
#include "dv_grid/datatable.h"
#include "dv_grid/items.h"
#include "dv_grid/layers.h"
#include "chart_table.h"
#include "ratio.h"
#include "views/vgr.h"
#include "views/view.h"

namespace dv_chart_sheet_bench {

constexpr std::int32_t kCategories = 1000;
constexpr std::int32_t kSeries = 64;
constexpr std::int32_t kWidth = 1200;
constexpr std::int32_t kHeight = 800;

// Whole numbers from 0 to 96 plus the series number, so the 64 lines lie between 0 and 159. Row 10
// of series 2 gives (130 + 58) % 97 + 2 = 93.
double ValueOf(std::int32_t row, std::int32_t series) { return ((row * 13 + series * 29) % 97) + series; }

struct Data {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable table;
  std::vector<double> values;  // series by series
  dv_chart::CGraphView* graph = nullptr;
  QImage ours{kWidth, kHeight, QImage::Format_RGB32};
  QImage theirs{kWidth, kHeight, QImage::Format_RGB32};
  Data() {
    dv_chart_bench::StartViews();
    dv_chart_bench::FillTable(layers, table, kCategories, kSeries, ValueOf);
    // Series s starts at s * kCategories: category 5 of series 2 is element 2005, and
    // PaintQPainter walks one line's values in sequence.
    values.resize(static_cast<std::size_t>(kCategories) * kSeries);
    for (std::int32_t row = 0; row < kCategories; ++row)
      for (std::int32_t s = 0; s < kSeries; ++s) values[static_cast<std::size_t>(s) * kCategories + row] = ValueOf(row, s);
    graph = static_cast<dv_chart::CGraphView*>(dv_chart::InitDataView());
    graph->SetGraph(&table, 1, 0, 0, kCategories - 1, kSeries);
    graph->graphPar.chartType = gr_dlg::ctLineMarked;
    // The sheet gets its rectangle first, because sheetPar.rect is then taken from it.
    graph->sheet->NewRect({0, 0, kWidth, kHeight});
    graph->sheetPar.rect = gr_dlg::RectOf(graph->sheet->Rect);
    graph->sheetPar.plotWidth = kWidth;
    graph->sheetPar.plotHeight = kHeight;
  }
};

Data& D() {
  static Data d;
  return d;
}

void PaintOurs() {
  Data& d = D();
  vgr::InitDeviceGC(&d.ours);
  d.graph->sheet->PaintView();
  vgr::DoneDeviceGC();
  qkbench::Keep(d.ours.constBits()[0]);
}

// Takes origin, scale and grid step from the graph's own axes, so that both pictures follow the
// same scale. RunRatios calls PaintOurs before this side.
void PaintQPainter() {
  Data& d = D();
  const gr_dlg::TAxis& x = d.graph->graphPar.axisX;
  const gr_dlg::TAxis& y = d.graph->graphPar.axisY;
  QPainter p(&d.theirs);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(0, 0, kWidth, kHeight, Qt::white);
  p.setPen(QPen(Qt::black, 0));
  // A step of zero would never reach the maximum, hence the test of majorStep in the condition.
  // The maximum itself gets no line: 0 to 160 by 20 draws eight, at 0 to 140.
  for (double v = y.minimum; v < y.maximum && y.majorStep > 0; v += y.majorStep) {
    const int row = y.originPix - static_cast<int>(v * y.pixPerUnit + 0.5);
    p.drawLine(0, row, kWidth - 1, row);
  }
  for (std::int32_t k = 0; k < kCategories; ++k) {
    const int col = x.originPix + static_cast<int>(k * x.pixPerUnit);
    p.drawLine(col, 0, col, kHeight - 1);
  }
  // One polygon serves every series: each pass sets all kCategories points again.
  QPolygon line(kCategories);
  for (std::int32_t s = 0; s < kSeries; ++s) {
    const double* v = d.values.data() + static_cast<std::size_t>(s) * kCategories;
    for (std::int32_t k = 0; k < kCategories; ++k)
      line.setPoint(k, x.originPix + static_cast<int>(k * x.pixPerUnit),
                    kHeight - 1 - static_cast<int>((v[k] - y.minimum) * y.pixPerUnit));
    // The colour grows with s, so no two series share one: series 0 is black, series 2 is
    // 0x060A0E. The largest product, 63 * 0x030507, is below 0x1000000, so nothing carries into
    // the alpha byte.
    p.setPen(QPen(QColor::fromRgb(0xFF000000u | static_cast<unsigned>(s * 0x030507)), 0));
    p.drawPolyline(line);
  }
  p.end();
  qkbench::Keep(d.theirs.constBits()[0]);
}

void BM_LineChartPaint(benchmark::State& state) {
  for (auto _ : state) PaintOurs();
}
BENCHMARK(BM_LineChartPaint)->Unit(benchmark::kMillisecond);

QK_RATIO("line_chart_paint_vs_qpainter", PaintOurs, PaintQPainter);

}  // namespace dv_chart_sheet_bench
