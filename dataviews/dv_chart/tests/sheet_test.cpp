// The plot area painted offscreen: a graph view made through the DataView
// registry, in a window of its own, over a table of the real engine (three
// series, eight categories, one empty and one text cell). Pictures of the 17
// chart types and of the refusals compared with their goldens, pixel checks
// of the renderers and of the grid, the layer the table keeps, printing in
// device units.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_window.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_chart_sheet_test {

using dv_chart::CGraphView;

constexpr std::int32_t kLayer = dv_chart_test::TypesTable::kLayer;
constexpr std::int32_t kCategories = dv_chart_test::TypesTable::kCategories;
constexpr QRgb kWhite = 0xFFFFFFFFu;

class Sheet : public dv_chart_test::ChartWindow {
 protected:
  void Attach(gr_dta::CAbstractData* source = nullptr) {
    gr_dta::CAbstractData* d = source ? source : &table_.t;
    // The pie's labels in a font of the table's list that every machine has.
    g_->graphPar.axisY.showLabels = 1;
    g_->graphPar.axisY.font = d->fontList->PackedFont("Liberation Sans", 9, 0);
    g_->SetGraph(d, kLayer, 0, 0, kCategories - 1, 3);
  }
  void Type(std::int32_t type) {
    g_->graphPar.chartType = static_cast<std::uint32_t>(type);
    g_->SetDataExtremes();
    g_->InvalidateView();
    g_->sheet->InvalidateView();
  }
  // The plot area's part of the window picture.
  QImage Plot() { return Picture(g_->sheet); }
  static QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }
  static QRgb Rgb(std::uint32_t c) { return qRgb(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

  dv_chart_test::TypesTable table_;
};

TEST_F(Sheet, EveryChartTypeEqualsItsGoldenAndTheTableKeepsItsLayer) {
  Attach();
  ASSERT_EQ(g_->Rect.w, 400);
  ASSERT_EQ(g_->categoryCount, 8u);
  ASSERT_EQ(g_->seriesCount, 3u);
  for (std::int32_t t = 0; t < static_cast<std::int32_t>(gr_dlg::kChartTypes); ++t) {
    Type(t);
    const QImage img = Plot();
    // The pie's labels are text, which differs slightly between font builds.
    const bool text = t == gr_dlg::ctPie;
    ExpectGolden("dv_chart_type" + std::to_string(t), img, text ? 48 : 0, text ? 0.002 : 0.0);
    EXPECT_EQ(table_.t.GetActualLayer(), 3) << t;
  }
}

// Series in plain colours (no pattern) for the pixel checks.
void PlainSeries(CGraphView& g) {
  const std::uint32_t colours[3] = {vgr::MakeRGB(255, 0, 0), vgr::MakeRGB(0, 160, 0), vgr::MakeRGB(0, 0, 255)};
  for (std::uint32_t i = 0; i < 3; ++i) {
    g.series[i].fillColor = colours[i];
    g.series[i].color = colours[i];
    std::memset(g.series[i].pattern, 0, sizeof g.series[i].pattern);
  }
}

// Rows of column x holding the colour.
std::vector<int> RowsOf(const QImage& img, int x, QRgb c) {
  std::vector<int> rows;
  for (int y = 0; y < img.height(); ++y)
    if ((img.pixel(x, y) | 0xFF000000u) == c) rows.push_back(y);
  return rows;
}

TEST_F(Sheet, LineChartEmptyCellModesGapZeroAndInterpolate) {
  Attach();
  PlainSeries(*g_);
  g_->series[0].shown = g_->series[2].shown = 0;  // series 1 has the empty cell in category 2
  const QRgb green = Rgb(g_->series[1].fillColor);
  const gr_dlg::TAxis& x = g_->graphPar.axisX;
  const gr_dlg::TAxis& y = g_->graphPar.axisY;
  struct Case {
    std::uint32_t mode;
    const char* name;
  } cases[] = {{0, "gap"}, {1, "zero"}, {2, "interpolate"}};
  for (const Case& c : cases) {
    g_->graphPar.emptyCells = c.mode;
    Type(gr_dlg::ctLine);
    const QImage img = Plot();
    const int bottom = g_->sheetPar.rect.h - 1;
    auto row = [&](double v) { return bottom - static_cast<int>((v - y.minimum) * y.pixPerUnit); };
    const int x2 = x.originPix + static_cast<int>(2 * x.pixPerUnit);
    const std::vector<int> at = RowsOf(img, x2, green);
    switch (c.mode) {
      case 0: EXPECT_TRUE(at.empty()) << c.name; break;
      case 1:
        // Down to the value 0 (the second pass beyond the last row is cut).
        ASSERT_FALSE(at.empty()) << c.name;
        EXPECT_EQ(at.back(), std::min(row(0) + 1, bottom)) << c.name;
        break;
      default: {
        // Halfway between 3 and 2, two pixels thick.
        ASSERT_FALSE(at.empty()) << c.name;
        EXPECT_NEAR(at.front(), row(2.5), 1) << c.name;
        EXPECT_LE(at.size(), 3u) << c.name;
      }
    }
    // The neighbours' points are on the line in every mode.
    EXPECT_FALSE(RowsOf(img, x.originPix + static_cast<int>(1 * x.pixPerUnit), green).empty()) << c.name;
    EXPECT_EQ(table_.t.GetActualLayer(), 3);
  }
}

TEST_F(Sheet, AnIsolatedPointIsTwoPixelsBelowIt) {
  dv_chart_test::Table t;
  for (int r = 0; r < 5; ++r) t.Number(kLayer, r, 0, r + 1);
  t.Number(kLayer, 0, 1, 1);
  t.Number(kLayer, 2, 1, 3);  // between two empty cells
  t.Number(kLayer, 4, 1, 2);
  t.t.SeekLayer(3);
  g_->SetGraph(&t.t, kLayer, 0, 0, 4, 1);
  PlainSeries(*g_);
  g_->graphPar.emptyCells = 0;
  Type(gr_dlg::ctLine);
  const QImage img = Plot();
  const gr_dlg::TAxis& x = g_->graphPar.axisX;
  const gr_dlg::TAxis& y = g_->graphPar.axisY;
  const int bottom = g_->sheetPar.rect.h - 1;
  const int px = x.originPix + static_cast<int>(2 * x.pixPerUnit);
  const int py = bottom - static_cast<int>((3 - y.minimum) * y.pixPerUnit);
  const QRgb red = Rgb(g_->series[0].fillColor);
  EXPECT_EQ(RowsOf(img, px, red), (std::vector<int>{py + 1, py + 2}));
  EXPECT_TRUE(RowsOf(img, px - 1, red).empty());
  EXPECT_TRUE(RowsOf(img, px + 1, red).empty());
}

TEST_F(Sheet, MarkersWithinSevenPixelsOfTheLastDrawnOneAreSkipped) {
  // Equal values about 3.3 pixels apart (the last two set the axis from 0
  // to 10): only every third marker shows.
  dv_chart_test::Table t;
  for (int r = 0; r < 100; ++r) {
    t.Number(kLayer, r, 0, r);
    t.Number(kLayer, r, 1, r == 98 ? 0 : r == 99 ? 10 : 5);
  }
  t.t.SeekLayer(3);
  g_->SetGraph(&t.t, kLayer, 0, 0, 99, 1);
  PlainSeries(*g_);
  Type(gr_dlg::ctPoints);
  const QImage img = Plot();
  const gr_dlg::TAxis& x = g_->graphPar.axisX;
  ASSERT_LT(x.pixPerUnit, 7.0 / 2);
  ASSERT_GT(x.pixPerUnit, 7.0 / 3);
  const QRgb red = Rgb(g_->series[0].fillColor);
  auto marked = [&](int k) {
    const int cx = x.originPix + static_cast<int>(k * x.pixPerUnit);
    return !RowsOf(img, cx, red).empty();
  };
  // Series 0's marker: drawn at 0 and 3, skipped at 1 and 2 (within 7 of 0).
  const int x0 = x.originPix, x1 = x.originPix + static_cast<int>(x.pixPerUnit);
  const int x3 = x.originPix + static_cast<int>(3 * x.pixPerUnit);
  EXPECT_TRUE(marked(0));
  EXPECT_TRUE(marked(3));
  // Between the markers of 0 and 3 (each 7 pixels wide) no marker of 1 shows.
  const int gapFrom = x0 + 4, gapTo = x3 - 4;
  for (int px = gapFrom; px <= gapTo; ++px) EXPECT_TRUE(RowsOf(img, px, red).empty()) << px << " " << x1;
}

TEST_F(Sheet, SeriesNineHasTheMarkerOfSeriesOne) {
  gr_dlg::TSerie s1 = gr_dlg::DefaultSerie(1);
  QImage a(20, 20, QImage::Format_RGB32), b(20, 20, QImage::Format_RGB32);
  for (auto [img, kind] : {std::pair{&a, 1}, std::pair{&b, 9}}) {
    img->fill(0xFFFFFFu);
    vgr::InitDeviceGC(img);
    gr_dlg::DrawSeriesMarker(kind, 10, 10, s1);
    vgr::DoneDeviceGC();
  }
  EXPECT_TRUE(vtest::SameImage(a, b));
  EXPECT_NE(Px(a, 10, 10), kWhite);
}

TEST_F(Sheet, AreasNeverTouchTheTopOrBottomRow) {
  Attach();
  PlainSeries(*g_);
  Type(gr_dlg::ctArea);
  const QImage img = Plot();
  const int bottom = img.height() - 1;
  int filled = 0;
  for (std::uint32_t s = 0; s < 3; ++s) {
    const QRgb c = Rgb(g_->series[s].fillColor);
    for (int px = 0; px < img.width(); ++px) {
      EXPECT_NE(Px(img, px, 0), c);
      EXPECT_NE(Px(img, px, bottom), c);
      filled += static_cast<int>(RowsOf(img, px, c).size());
    }
  }
  EXPECT_GT(filled, img.width() * 10);
  // The second band lies on the first: above series 0 in the middle.
  const int mid = img.width() / 2;
  const std::vector<int> r0 = RowsOf(img, mid, Rgb(g_->series[0].fillColor));
  const std::vector<int> r1 = RowsOf(img, mid, Rgb(g_->series[1].fillColor));
  ASSERT_FALSE(r0.empty());
  ASSERT_FALSE(r1.empty());
  EXPECT_LT(r1.back(), r0.front());
}

TEST_F(Sheet, BarWidthsAndPositionsOfPlainStackedAndOverlappedColumns) {
  Attach();
  PlainSeries(*g_);
  struct Case {
    std::int32_t type;
    std::int32_t groupDiv;  // B from G or from P
  } cases[] = {{gr_dlg::ctColumns, 0}, {gr_dlg::ctOverlapColumns, 1}, {gr_dlg::ctStackedColumns, 2}};
  for (const Case& c : cases) {
    Type(c.type);
    const QImage img = Plot();
    const gr_dlg::TAxis& x = g_->graphPar.axisX;
    const double p = x.pixPerUnit;
    const int gw = static_cast<int>(3 * p / 4);
    const int cx = x.originPix + static_cast<int>(1 * p);  // category 1: 4, 3, 2
    const int rowTop = g_->graphPar.axisY.originPix - 2;   // inside every bar of category 1
    auto colourAt = [&](int px) { return Px(img, px, rowTop); };
    if (c.groupDiv == 0) {
      const int b = gw / 3;
      for (int s = 0; s < 3; ++s) {
        const int left = cx - gw / 2 + s * b;
        EXPECT_EQ(Px(img, left, rowTop), 0xFF000000u) << "outline " << s;
        EXPECT_EQ(colourAt(left + b / 2), Rgb(g_->series[s].fillColor)) << s;
      }
      EXPECT_NE(colourAt(cx - gw / 2 - 1), Rgb(g_->series[0].fillColor));
    } else if (c.groupDiv == 1) {
      const int b = static_cast<int>(gw / 2.0);
      // Shifted by half a bar each; series 0 in front.
      EXPECT_EQ(colourAt(cx - gw / 2 + 2), Rgb(g_->series[0].fillColor));
      EXPECT_EQ(colourAt(cx - gw / 2 + b / 2 + b / 4), Rgb(g_->series[0].fillColor));
      EXPECT_EQ(colourAt(cx - gw / 2 + b + 2), Rgb(g_->series[1].fillColor));
      EXPECT_EQ(colourAt(cx - gw / 2 + b + b / 2 + 2), Rgb(g_->series[2].fillColor));
    } else {
      const int b = static_cast<int>(p / 2);
      // One column centred on the category, series 0 at the bottom.
      EXPECT_EQ(Px(img, cx - b / 2, rowTop), 0xFF000000u);
      EXPECT_EQ(colourAt(cx), Rgb(g_->series[0].fillColor));
      EXPECT_NE(colourAt(cx - b / 2 - 2), Rgb(g_->series[0].fillColor));
      const gr_dlg::TAxis& y = g_->graphPar.axisY;
      // Series 2 (value 2) tops the stack of 4 + 3 + 2.
      const int top = y.originPix - static_cast<int>(4 * y.pixPerUnit + 0.5) - static_cast<int>(3 * y.pixPerUnit + 0.5) -
                      static_cast<int>(2 * y.pixPerUnit + 0.5);
      EXPECT_EQ(Px(img, cx, top + 3), Rgb(g_->series[2].fillColor));
    }
  }
}

TEST_F(Sheet, AHiddenSeriesTakesNoPlaceAmongTheColumnsOfACategory) {
  Attach();
  PlainSeries(*g_);
  g_->series[1].shown = 0;
  Type(gr_dlg::ctColumns);
  const QImage img = Plot();
  const gr_dlg::TAxis& x = g_->graphPar.axisX;
  const int gw = static_cast<int>(3 * x.pixPerUnit / 4), b = gw / 2;
  const int cx = x.originPix + static_cast<int>(x.pixPerUnit);  // category 1: 4, 3, 2
  const int row = g_->graphPar.axisY.originPix - 2;
  EXPECT_EQ(Px(img, cx - gw / 2 + b / 2, row), Rgb(g_->series[0].fillColor));
  EXPECT_EQ(Px(img, cx - gw / 2 + b + b / 2, row), Rgb(g_->series[2].fillColor));
  for (int px = 0; px < img.width(); ++px) EXPECT_NE(Px(img, px, row), Rgb(g_->series[1].fillColor)) << px;
}

TEST_F(Sheet, PieSectorsRunClockwiseFromTheTop) {
  dv_chart_test::Table t;
  t.Number(kLayer, 0, 0, 1);
  t.Number(kLayer, 0, 1, 1);
  t.Number(kLayer, 0, 2, 3);
  t.t.SeekLayer(3);
  g_->SetGraph(&t.t, kLayer, 0, 0, 0, 2);
  PlainSeries(*g_);
  Type(gr_dlg::ctPie);
  const QImage img = Plot();
  const int cx = img.width() / 2, cy = img.height() / 2;
  const int r = std::min(img.width(), img.height()) / 2 - 10;
  auto at = [&](double degrees) {
    const double a = degrees * 3.14159265358979 / 180;
    return Px(img, cx + static_cast<int>(std::sin(a) * r * 0.8), cy - static_cast<int>(std::cos(a) * r * 0.8));
  };
  const QRgb first = Rgb(g_->series[0].fillColor), second = Rgb(g_->series[1].fillColor);
  EXPECT_EQ(at(45), first);  // 12 to 3 o'clock
  EXPECT_EQ(at(135), second);
  EXPECT_EQ(at(225), second);
  EXPECT_EQ(at(315), second);
}

TEST_F(Sheet, RefusalsZeroOnALogAxisTypeAbove16AndAnEmptyTable) {
  Attach();
  g_->graphPar.axisY.scaleKind = gr_dlg::kLogarithmic;
  // A negative value: the two lines and nothing else.
  table_.Number(kLayer, 3, 2, -4);
  Type(gr_dlg::ctColumns);
  const QImage refused = Plot();
  ExpectGolden("dv_chart_log_refusal", refused, 48, 0.002);
  EXPECT_EQ(table_.t.GetActualLayer(), 3);
  // 0 on the same axis draws.
  table_.Number(kLayer, 3, 2, 0);
  PlainSeries(*g_);
  Type(gr_dlg::ctColumns);
  ExpectGolden("dv_chart_log_zero", Plot());
  g_->graphPar.axisY.scaleKind = gr_dlg::kLinear;
  // Type 17: background, grid and frame only.
  Type(17);
  ExpectGolden("dv_chart_type17", Plot());
  // Bars whose category axis (axisY) is logarithmic are refused too.
  g_->graphPar.axisY.scaleKind = gr_dlg::kLogarithmic;
  table_.Number(kLayer, 3, 2, -4);
  Type(gr_dlg::ctBars);
  EXPECT_TRUE(vtest::SameImage(Plot(), refused)) << "bars";
  g_->graphPar.axisY.scaleKind = gr_dlg::kLinear;
  // An empty table: the background alone.
  dv_chart_test::Table empty;
  empty.t.SeekLayer(3);
  std::memset(g_->sheetPar.pattern, 0, sizeof g_->sheetPar.pattern);
  g_->SetGraph(&empty.t, kLayer, 0, 0, kCategories - 1, 3);
  Type(gr_dlg::ctColumns);
  const QImage img = Plot();
  const QRgb paper = Rgb(g_->sheetPar.color);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(Px(img, x, y), paper) << x << "," << y;
  EXPECT_EQ(empty.t.GetActualLayer(), 3);
}

// The grid alone: no series, labels or titles, on plain white paper, the
// major lines of each axis in one colour and the minor ones in another.
void GridOnly(CGraphView& g) {
  for (auto& serie : g.series) serie.shown = 0;
  g.graphPar.axisX.showLabels = g.graphPar.axisY.showLabels = 0;
  g.graphPar.title.shown = g.graphPar.axisX.title.shown = g.graphPar.axisY.title.shown = 0;
  g.sheetPar.color = vgr::MakeRGB(255, 255, 255);
  std::memset(g.sheetPar.pattern, 0, sizeof g.sheetPar.pattern);
  for (gr_dlg::TAxis* a : {&g.graphPar.axisX, &g.graphPar.axisY}) {
    a->lineStyle = a->gridStyle = gr_dlg::lsSolid;
    a->lineShown = a->gridShown = 0;
    a->scaleKind = gr_dlg::kLinear;
  }
  g.graphPar.axisY.lineColor = vgr::MakeRGB(255, 0, 0);
  g.graphPar.axisY.gridColor = vgr::MakeRGB(0, 0, 255);
  g.graphPar.axisX.lineColor = vgr::MakeRGB(0, 160, 0);
  g.graphPar.axisX.gridColor = vgr::MakeRGB(160, 0, 160);
}

// A fixed range and fixed steps (the step flags stay automatic when asked).
void FixAxis(gr_dlg::TAxis& a, std::uint32_t kind, double lo, double hi, double major, double minor,
             bool autoSteps = false) {
  a.scaleKind = kind;
  a.flags &= ~(gr_dlg::afAutoMinimum | gr_dlg::afAutoMaximum | gr_dlg::afAutoMajor | gr_dlg::afAutoMinor);
  if (autoSteps) a.flags |= gr_dlg::afAutoMajor | gr_dlg::afAutoMinor;
  a.minimum = lo;
  a.maximum = hi;
  a.majorStep = major;
  a.minorStep = minor;
}

// Columns of row y holding the colour.
std::vector<int> ColumnsOf(const QImage& img, int y, QRgb c) {
  std::vector<int> cols;
  for (int x = 0; x < img.width(); ++x)
    if ((img.pixel(x, y) | 0xFF000000u) == c) cols.push_back(x);
  return cols;
}

// Sorted, once each, inside [0, last].
std::vector<int> Lines(std::vector<int> at, int last) {
  std::erase_if(at, [&](int v) { return v < 0 || v > last; });
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

TEST_F(Sheet, ALineOnALogarithmicAxisPassesItsValuesAtTheirValueLines) {
  dv_chart_test::Table t;
  // The last category lies on the plot's right edge; the two between are
  // checked.
  const double values[4] = {2, 10, 100, 5};
  for (int r = 0; r < 4; ++r) {
    t.Number(kLayer, r, 0, r + 1);
    t.Number(kLayer, r, 1, values[r]);
  }
  t.t.SeekLayer(3);
  g_->SetGraph(&t.t, kLayer, 0, 0, 3, 1);
  PlainSeries(*g_);
  FixAxis(g_->graphPar.axisY, gr_dlg::kLogarithmic, 1, 1000, 10, 10);
  Type(gr_dlg::ctLine);
  const QImage img = Plot();
  const gr_dlg::TAxis& x = g_->graphPar.axisX;
  const gr_dlg::TAxis& y = g_->graphPar.axisY;
  const QRgb red = Rgb(g_->series[0].fillColor);
  for (int k = 1; k < 3; ++k) {
    SCOPED_TRACE(values[k]);
    // The row of the value's line on the axis, as the grid draws it.
    const int line = y.originPix - static_cast<int>(std::trunc(std::log10(values[k]) * y.pixPerUnit + 0.5));
    const std::vector<int> rows = RowsOf(img, x.originPix + static_cast<int>(k * x.pixPerUnit), red);
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(std::abs(rows.front() - line), 1);
  }
}

TEST_F(Sheet, ValueLinesFallOnTheStepsWithTheZeroLineAndTheEdges) {
  Attach();
  GridOnly(*g_);
  const gr_dlg::TAxis& y = g_->graphPar.axisY;
  // Where a value's line lies on the vertical axis as painted.
  auto linear = [&](double v) {
    return v >= 0 ? y.originPix - static_cast<int>(std::trunc(v * y.pixPerUnit + 0.5))
                  : y.originPix + static_cast<int>(std::trunc(-v * y.pixPerUnit + 0.5));
  };
  auto logarithmic = [&](double v) {
    return y.originPix - static_cast<int>(std::trunc(std::log10(v) * y.pixPerUnit + 0.5));
  };
  struct Case {
    const char* what;
    std::uint32_t kind;
    double lo, hi, major, minor;
    bool autoSteps, majorShown, minorShown;
    std::vector<double> majors, minors;  // the values that get a line
    bool top;                            // the top edge
  };
  const Case cases[] = {
      {"-5..10 by 5: zero line, 5 and -5", gr_dlg::kLinear, -5, 10, 5, 1, false, true, false, {0, 5, -5}, {}, true},
      {"-5..10 with the major lines off: the zero line stays", gr_dlg::kLinear, -5, 10, 5, 1, false, false, false,
       {0}, {}, false},
      {"0..10 by 2: from the minimum, not the maximum", gr_dlg::kLinear, 0, 10, 2, 1, false, true, true,
       {0, 2, 4, 6, 8}, {1, 3, 5, 7, 9}, true},
      {"-10..-2 by 2: down from the maximum", gr_dlg::kLinear, -10, -2, 2, 1, false, true, false,
       {-2, -4, -6, -8}, {}, true},
      {"log 1..1000, automatic steps", gr_dlg::kLogarithmic, 1, 1000, 0, 0, true, true, true, {10, 100, 1000},
       {2, 3, 4, 5, 6, 7, 8, 9, 20, 30, 40, 50, 60, 70, 80, 90, 200, 300, 400, 500, 600, 700, 800, 900}, true},
      {"log 1..5 by 10: the first step cut back to 5", gr_dlg::kLogarithmic, 1, 5, 10, 10, false, true, false, {5},
       {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixAxis(g_->graphPar.axisY, c.kind, c.lo, c.hi, c.major, c.minor, c.autoSteps);
    g_->graphPar.axisY.lineShown = c.majorShown ? 1 : 0;
    g_->graphPar.axisY.gridShown = c.minorShown ? 1 : 0;
    Type(gr_dlg::ctColumns);
    const QImage img = Plot();
    ASSERT_EQ(y.minimum, c.lo);
    ASSERT_EQ(y.maximum, c.hi);
    const int bottom = g_->sheetPar.rect.h - 1;
    auto row = [&](double v) { return c.kind == gr_dlg::kLinear ? linear(v) : logarithmic(v); };
    std::vector<int> majors = {bottom};
    if (c.top) majors.push_back(0);
    for (double v : c.majors) majors.push_back(row(v));
    majors = Lines(majors, bottom);
    std::vector<int> minors;
    for (double v : c.minors)
      if (!std::binary_search(majors.begin(), majors.end(), row(v))) minors.push_back(row(v));
    const int x = g_->sheetPar.rect.w / 2;
    EXPECT_EQ(RowsOf(img, x, Rgb(y.lineColor)), majors);
    EXPECT_EQ(RowsOf(img, x, Rgb(y.gridColor)), Lines(minors, bottom));
    // The left edge always; the right one only with the category lines.
    EXPECT_EQ(ColumnsOf(img, bottom / 2, Rgb(g_->graphPar.axisX.lineColor)), (std::vector<int>{0}));
  }
}

TEST_F(Sheet, CategoryLinesFallOnEveryIntervalFromTheLeftOrFromTheTop) {
  // Five categories, a line at every second one: 0, 2 and 4.
  g_->SetGraph(&table_.t, kLayer, 0, 0, 4, 3);
  GridOnly(*g_);
  g_->graphPar.labelInterval = 2;
  ASSERT_EQ(g_->categoryCount, 5u);

  // Columns: the category lines, the left edge and (lines shown) the right edge.
  g_->graphPar.axisX.lineShown = 1;
  Type(gr_dlg::ctColumns);
  QImage img = Plot();
  const gr_dlg::TAxis& x = g_->graphPar.axisX;
  const int right = g_->sheetPar.rect.w - 1;
  const int bottom = g_->sheetPar.rect.h - 1;
  std::vector<int> cols = {0, right};
  for (int k : {0, 2, 4}) {
    const int at = std::min(right, x.originPix + static_cast<int>(std::trunc(k * x.pixPerUnit)));
    if (at < right) cols.push_back(at);
  }
  EXPECT_EQ(ColumnsOf(img, bottom / 2, Rgb(x.lineColor)), Lines(cols, right));
  // Without the category lines only the left edge is left.
  g_->graphPar.axisX.lineShown = 0;
  Type(gr_dlg::ctColumns);
  img = Plot();
  EXPECT_EQ(ColumnsOf(img, bottom / 2, Rgb(x.lineColor)), (std::vector<int>{0}));

  // Horizontal bars: category 0 at the top, a line at y 0 or above is left out.
  g_->graphPar.axisX.lineShown = 0;
  g_->graphPar.axisY.lineShown = 1;
  g_->graphPar.axisY.lineColor = vgr::MakeRGB(255, 0, 0);
  g_->graphPar.axisX.lineColor = vgr::MakeRGB(0, 160, 0);
  Type(gr_dlg::ctBars);
  img = Plot();
  const gr_dlg::TAxis& y = g_->graphPar.axisY;
  std::vector<int> rows;
  for (int k : {0, 2, 4}) {
    const int at = y.originPix - static_cast<int>(std::trunc((5 - k - 1) * y.pixPerUnit));
    if (at > 0) rows.push_back(at);
  }
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.front(), rows.back());
  EXPECT_EQ(RowsOf(img, right / 2, Rgb(y.lineColor)), Lines(rows, bottom));
  // The bar grid's left and right edges are the category axis' colour.
  EXPECT_EQ(ColumnsOf(img, 1, Rgb(y.lineColor)).front(), 0);
  EXPECT_EQ(ColumnsOf(img, 1, Rgb(y.lineColor)).back(), right);
}

// The page of a printed PDF rasterised at the print resolution, in grey
// or in colour.
QImage PrintedPage(const std::string& pdf, bool colour = false) {
  const std::string base = pdf + ".page";
  const std::string cmd = "pdftoppm -r " + std::to_string(vgr::kPrintResolution) + (colour ? "" : " -gray") +
                          " -singlefile -png '" + pdf + "' '" + base + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return QImage();
  QImage img(QString::fromStdString(base + ".png"));
  std::filesystem::remove(base + ".png");
  return img.convertToFormat(colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
}

// The widest short run (below 12 pixels) of pixels whose grey lies in
// [lo, hi], down the columns (vertical) or along the rows: the thickness of
// the lines across that direction.
int ThickestLine(const QImage& img, int lo, int hi, bool vertical) {
  const int outer = vertical ? img.width() : img.height();
  const int inner = vertical ? img.height() : img.width();
  int best = 0;
  for (int o = 0; o < outer; ++o) {
    int run = 0;
    for (int i = 0; i <= inner; ++i) {
      const int g = i < inner ? (vertical ? img.constScanLine(i)[o] : img.constScanLine(o)[i]) : 255;
      if (g >= lo && g <= hi) {
        ++run;
        continue;
      }
      if (run < 12) best = std::max(best, run);
      run = 0;
    }
  }
  return best;
}

TEST_F(Sheet, PrintedGridLinesAreOneDevicePixelWide) {
  Attach();
  // No series, axis labels or titles drawn: the grey grid and frame alone, solid.
  for (auto& serie : g_->series) serie.shown = 0;
  g_->graphPar.axisX.showLabels = g_->graphPar.axisY.showLabels = 0;
  g_->graphPar.title.shown = g_->graphPar.axisX.title.shown = g_->graphPar.axisY.title.shown = 0;
  g_->graphPar.axisY.lineStyle = gr_dlg::lsSolid;
  g_->graphPar.axisY.gridShown = 0;
  g_->graphPar.axisX.lineShown = 0;
  Type(gr_dlg::ctColumns);
  const std::string pdf =
      (std::filesystem::path(::testing::TempDir()) / ("dv_chart_print_" + std::to_string(::getpid()) + ".pdf"))
          .string();
  vgr::TPrintParam param;
  param.FileName = pdf;
  ASSERT_TRUE(g_->Print(&param));
  EXPECT_EQ(table_.t.GetActualLayer(), 3);
  const QImage page = PrintedPage(pdf);
  std::filesystem::remove(pdf);
  ASSERT_FALSE(page.isNull());
  // A line in display units would be a point (about four device pixels)
  // thick; these are one (two where the rasteriser splits one).
  const int across = ThickestLine(page, 60, 200, true);
  const int along = ThickestLine(page, 60, 200, false);
  EXPECT_GE(across, 1);
  EXPECT_LE(across, 2);
  EXPECT_LE(along, 2);
}

// A line chart printed holds each series' line in its colour, as the
// screen shows it: the points are drawn on the printer's page too.
TEST_F(Sheet, APrintedLineChartHoldsTheLinesOfItsSeries) {
  Attach();
  PlainSeries(*g_);
  Type(gr_dlg::ctLine);
  const std::string pdf =
      (std::filesystem::path(::testing::TempDir()) / ("dv_chart_lines_" + std::to_string(::getpid()) + ".pdf"))
          .string();
  vgr::TPrintParam param;
  param.FileName = pdf;
  ASSERT_TRUE(g_->Print(&param));
  const QImage page = PrintedPage(pdf, true);
  std::filesystem::remove(pdf);
  ASSERT_FALSE(page.isNull());
  for (std::uint32_t s = 0; s < 3; ++s) {
    const QRgb c = Rgb(g_->series[s].fillColor);
    int pixels = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb p = page.pixel(x, y);
        if (std::abs(qRed(p) - qRed(c)) < 40 && std::abs(qGreen(p) - qGreen(c)) < 40 &&
            std::abs(qBlue(p) - qBlue(c)) < 40)
          ++pixels;
      }
    // Eight categories joined: a line of some hundred pixels at least.
    EXPECT_GT(pixels, 100) << "series " << s;
  }
}

}  // namespace dv_chart_sheet_test
