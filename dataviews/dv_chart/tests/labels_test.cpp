// The labelling of the graph painted offscreen: a graph view made through
// the DataView registry, 400 x 300 in a window of its own, over a table of
// the real engine (a line of series names, eight named categories, three
// series). Whole charts with both axis descriptions, the legend and the
// three titles compared with their goldens; the places of ticks and labels
// measured against the plot's mapping and the font's own metrics; the
// legend's entries and names; the title boxes' sizes and the pie chart.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_window.h"
#include "dv_grid/fonts.h"
#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_chart_labels_test {

using dv_chart::CGraphView;

constexpr std::int32_t kLayer = 2;
constexpr std::int32_t kCategories = 8;
constexpr double kValues[kCategories][3] = {{2, 1, 5}, {4, 3, 2}, {3, 1, 4}, {6, 2, 1},
                                            {1, 4, 3}, {5, 3, 6}, {7, 2, 4}, {4, 5, 3}};
const char* const kMonths[kCategories] = {"Leden"_cz, "Únor"_cz, "Březen"_cz, "Duben"_cz,
                                          "Květen"_cz, "Červen"_cz, "Červenec"_cz, "Srpen"_cz};
const char* const kSeriesNames[3] = {"Sever", "Jih", "Západ"_cz};
const std::uint32_t kTextColour = vgr::MakeRGB(0, 0, 255);
const std::uint32_t kTickColour = vgr::MakeRGB(255, 0, 0);

// Row 0 the series' names, column 0 the categories' names, then the values.
struct NamedTable : dv_chart_test::Table {
  NamedTable() {
    for (int c = 0; c < 3; ++c) Text(kLayer, 0, c + 1, kSeriesNames[c]);
    for (int r = 0; r < kCategories; ++r) {
      Text(kLayer, r + 1, 0, kMonths[r]);
      for (int c = 0; c < 3; ++c) Number(kLayer, r + 1, c + 1, kValues[r][c]);
    }
    t.SeekLayer(3);
  }
};

QRgb Rgb(std::uint32_t c) { return qRgb(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }
QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

// Runs of lines (columns when along x, else rows) holding the colour, a
// gap below 3 lines joining two runs: the labels along an axis.
struct TSpan {
  int from, to;
  int Middle() const { return (from + to) / 2; }
};
std::vector<TSpan> Spans(const QImage& img, QRgb c, bool alongX, int gap = 3) {
  std::vector<TSpan> spans;
  const int n = alongX ? img.width() : img.height();
  const int m = alongX ? img.height() : img.width();
  for (int i = 0; i < n; ++i) {
    bool hit = false;
    for (int j = 0; j < m && !hit; ++j) hit = Px(img, alongX ? i : j, alongX ? j : i) == c;
    if (!hit) continue;
    if (!spans.empty() && i - spans.back().to < gap) spans.back().to = i;
    else spans.push_back({i, i});
  }
  return spans;
}

// The ink rows (or columns) of the colour inside a band of the picture.
TSpan Extent(const QImage& img, QRgb c, int x0, int x1, bool rows) {
  TSpan s{1 << 30, -1};
  for (int y = 0; y < img.height(); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, img.width() - 1); ++x)
      if (Px(img, x, y) == c) {
        const int v = rows ? y : x;
        s.from = std::min(s.from, v);
        s.to = std::max(s.to, v);
      }
  return s;
}

// Lines of one column (or row) holding the colour.
std::vector<int> Marks(const QImage& img, QRgb c, int at, bool column) {
  std::vector<int> v;
  const int n = column ? img.height() : img.width();
  for (int i = 0; i < n; ++i)
    if (Px(img, column ? at : i, column ? i : at) == c) v.push_back(i);
  return v;
}

class Labels : public dv_chart_test::ChartWindow {
 protected:
  // Fonts of the table's list that every machine has, plain colours.
  void Fonts(gr_dta::CAbstractData& d) {
    const std::uint32_t small = d.fontList->PackedFont("Liberation Sans", 9, 0);
    const std::uint32_t big = d.fontList->PackedFont("Liberation Sans", 12, gr_dta::fbBold);
    gr_dlg::TGraph& p = g_->graphPar;
    for (gr_dlg::TAxis* a : {&p.axisX, &p.axisY}) {
      a->font = small;
      a->textColor = kTextColour;
      a->lineColor = kTickColour;
      a->title.font = small;
    }
    p.legend.font = p.legend.title.font = small;
    p.title.font = big;
  }
  // Attaches the named table (names on) or its values alone (numbered).
  void Attach(bool named, bool titles = false) {
    Fonts(table_.t);
    g_->graphPar.seriesNames = named ? 1 : 0;
    g_->graphPar.noCategories = named ? 0 : 1;
    g_->graphPar.title.shown = g_->graphPar.axisX.title.shown = g_->graphPar.axisY.title.shown = titles ? 1 : 0;
    std::strcpy(g_->graphPar.axisX.title.text, "Měsíc"_cz);
    std::strcpy(g_->graphPar.axisY.title.text, "Tržby"_cz);
    if (named) g_->SetGraph(&table_.t, kLayer, 0, 0, kCategories, 3);
    else g_->SetGraph(&table_.t, kLayer, 1, 1, kCategories, 3);
    if (titles) g_->axisYTitleView->NewRect({4, 120, 0, 0});
  }
  // Turns the Y axis title and sizes its box anew.
  static void TurnYTitle(CGraphView& g, std::uint32_t orientation) {
    g.graphPar.axisY.title.orientation = orientation;
    g.axisYTitleView->NewRect({4, 120, 0, 0});
  }
  void Type(std::int32_t type) {
    g_->graphPar.chartType = static_cast<std::uint32_t>(type);
    g_->SetDataExtremes();
    g_->InvalidateView();
  }
  // A narrower plot, with room at its right.
  void NarrowPlot() {
    g_->sheetPar.rect = {60, 40, 230, 200};
    g_->NewRect(g_->Rect);
  }
  // A legend box at the right of the narrower plot.
  void AddLegend() {
    NarrowPlot();
    g_->graphPar.legend.shown = 1;
    g_->graphPar.legend.title.shown = 1;
    g_->legendView = new dv_chart::CLegenda;
    g_->legendView->Init({300, 60, 95, 90}, g_);
    g_->RegisterFirst(g_->legendView);
    g_->legendView->Show();
  }
  // A value axis of fixed range and step (nothing automatic).
  static void FixAxis(gr_dlg::TAxis& a, std::uint32_t kind, double lo, double hi, double step) {
    a.flags &= ~(gr_dlg::afAutoMinimum | gr_dlg::afAutoMaximum | gr_dlg::afAutoMajor | gr_dlg::afAutoMinor);
    a.scaleKind = kind;
    a.minimum = lo;
    a.maximum = hi;
    a.majorStep = a.minorStep = step;
  }
  vgr::HFONT AxisFont(const gr_dlg::TAxis& a, std::uint32_t variant = 0) {
    vgr::HFONT f = nullptr;
    gr_dta::GetFont(g_->fontList, a.font, variant, f);
    return f;
  }

  NamedTable table_;
};

TEST_F(Labels, WholeChartsWithAxesLegendAndTitlesEqualTheirGoldens) {
  struct Case {
    const char* name;
    bool named;
    std::int32_t type;
    std::function<void(CGraphView&)> set;
  } cases[] = {
      {"named_linear", true, gr_dlg::ctColumns, [](CGraphView& g) { TurnYTitle(g, 2); }},
      {"numbered_log", false, gr_dlg::ctLineMarked,
       [](CGraphView& g) {
         g.graphPar.axisY.scaleKind = gr_dlg::kLogarithmic;
         TurnYTitle(g, 3);
       }},
      {"stagger", true, gr_dlg::ctLine,
       [](CGraphView& g) {
         g.graphPar.axisX.staggerLabels = 1;
         g.graphPar.title.framed = 1;
         g.graphPar.title.frameColor = 0;
         g.graphPar.title.transparent = 1;
       }},
      {"turned90", true, gr_dlg::ctArea, [](CGraphView& g) { g.graphPar.axisX.labelOrientation = 2; }},
      {"turned270", true, gr_dlg::ctArea, [](CGraphView& g) { g.graphPar.axisX.labelOrientation = 3; }},
      {"stacked_letters", true, gr_dlg::ctPoints, [](CGraphView& g) { g.graphPar.axisX.labelOrientation = 1; }},
      // The chart type change gives the horizontal view the value role.
      {"bars", true, gr_dlg::ctBars, [](CGraphView& g) { std::swap(g.axisXDescript->sides, g.axisYDescript->sides); }},
      {"far_sides", true, gr_dlg::ctColumns,
       [](CGraphView& g) {
         g.legendView->Hide();
         g.titleView->NewRect({150, 255, 0, 0});
         g.axisYDescript->sides |= gr_dlg::sdFarSide;
         g.axisXDescript->sides |= gr_dlg::sdFarSide;
         g.axisYDescript->NewRect({});
         g.axisXDescript->NewRect({});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddLegend();
    Attach(c.named, true);
    c.set(*g_);
    Type(c.type);
    const QImage img = Picture();
    ASSERT_EQ(img.width(), 400);
    ASSERT_EQ(img.height(), 300);
    // Texts differ slightly between font builds.
    ExpectGolden(std::string("dv_chart_whole_") + c.name, img, 48, 0.003);
    EXPECT_EQ(table_.t.GetActualLayer(), 3);
  }
}

TEST_F(Labels, DescriptionViewsLieBesideThePlotWhateverRectangleTheyAreGiven) {
  NarrowPlot();
  const gr_dlg::TRect p = g_->sheetPar.rect;
  const int right = p.x + p.w, bottom = p.y + p.h;
  struct Case {
    dv_chart::CDescriptView* v;
    bool far;
    vcore::TRect want;
  } cases[] = {
      {g_->axisYDescript, false, {0, p.y, p.x, p.h}},
      {g_->axisYDescript, true, {right, p.y, 400 - right, p.h}},
      {g_->axisXDescript, false, {p.x, bottom, p.w, 300 - bottom}},
      {g_->axisXDescript, true, {p.x, 0, p.w, p.y}},
  };
  for (const Case& c : cases) {
    if (c.far) c.v->sides |= gr_dlg::sdFarSide;
    else c.v->sides &= ~gr_dlg::sdFarSide;
    c.v->NewRect({7, 8, 9, 10});
    EXPECT_EQ(c.v->Rect.x, c.want.x);
    EXPECT_EQ(c.v->Rect.y, c.want.y);
    EXPECT_EQ(c.v->Rect.w, c.want.w);
    EXPECT_EQ(c.v->Rect.h, c.want.h);
  }
  // The record stays bound when the role bit changes.
  g_->axisYDescript->sides &= ~gr_dlg::sdValue;
  EXPECT_EQ(g_->axisYDescript->axis, &g_->graphPar.axisY);
}

TEST_F(Labels, VerticalValueTicksStandWhereThePlotMapsTheirValues) {
  struct Case {
    const char* name;
    std::uint32_t kind;
    double lo, hi, step;
    std::vector<double> labelled;
  } cases[] = {
      {"spans zero", gr_dlg::kLinear, -40, 60, 20, {60, -40, 0, 20, 40, -20}},
      {"all negative", gr_dlg::kLinear, -100, 0, 20, {0, -100, -20, -40, -60, -80}},
      {"decades", gr_dlg::kLogarithmic, 1, 1000, 10, {1000, 1, 10, 100}},
  };
  for (bool far : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (far ? " far" : " near"));
      NarrowPlot();
      Attach(false);
      if (c.kind == gr_dlg::kLogarithmic)
        for (int r = 1; r <= kCategories; ++r) table_.Number(kLayer, r, 2, 5);  // no negative values
      if (far) g_->axisYDescript->sides |= gr_dlg::sdFarSide;
      else g_->axisYDescript->sides &= ~gr_dlg::sdFarSide;
      g_->axisYDescript->NewRect({});
      gr_dlg::TAxis& a = g_->graphPar.axisY;
      FixAxis(a, c.kind, c.lo, c.hi, c.step);
      Type(gr_dlg::ctLine);
      const QImage img = Picture(g_->axisYDescript);
      ASSERT_EQ(img.height(), g_->sheetPar.rect.h);
      if (far) {
        ASSERT_EQ(img.width(), 400 - (g_->sheetPar.rect.x + g_->sheetPar.rect.w));
      }
      const int w = img.width(), h = img.height();
      // The rows of the plot's grid lines (values below zero measured down
      // from the origin); the minimum's kept inside the view.
      auto at = [&](double v) {
        const double d = c.kind == gr_dlg::kLogarithmic ? std::log10(v) : v;
        const int y = d >= 0 ? a.originPix - static_cast<int>(d * a.pixPerUnit + 0.5)
                             : a.originPix + static_cast<int>(-d * a.pixPerUnit + 0.5);
        return std::min(y, h - 1);
      };
      ASSERT_EQ(g_->vScroll, 0);
      std::set<int> want;
      for (double v : c.labelled) want.insert(at(v));
      const std::vector<int> ticks = Marks(img, Rgb(kTickColour), far ? 0 : w - 1, true);
      EXPECT_EQ(std::set<int>(ticks.begin(), ticks.end()), want);
      // A label beside each tick; the bottom one lifted whole into the view.
      const std::vector<TSpan> labels = Spans(img, Rgb(kTextColour), false, 2);
      ASSERT_EQ(labels.size(), c.labelled.size());
      const int inkHeight = labels.front().to - labels.front().from;
      for (const TSpan& s : labels) EXPECT_EQ(s.to - s.from, inkHeight) << s.from;
      EXPECT_LE(labels.back().to, h - 1);
      // Right-aligned at one column: beside the plot, or on the far side
      // the wider end label and 4.
      char lo[81] = {}, hi[81] = {};
      table_.t.numberList->NumberToStr(c.lo, a.numFormat, 80, lo);
      table_.t.numberList->NumberToStr(c.hi, a.numFormat, 80, hi);
      const vgr::HFONT f = AxisFont(a);
      const int column = far ? std::max(vgr::GetTextW(f, 80, lo), vgr::GetTextW(f, 80, hi)) + 4 : w - 4;
      for (const TSpan& s : labels) {
        const TSpan ink = Extent(img.copy(0, s.from, w, s.to - s.from + 1), Rgb(kTextColour), 0, w - 1, false);
        EXPECT_LE(ink.to, column - 1) << s.from;
        EXPECT_GE(ink.to, column - 3) << s.from;
      }
      TearDown();
      SetUp();
    }
  }
}

// Values of one unit's range, 2 to 3: the automatic step is 0.2, and under
// the table's first format (whole numbers) the labels between the ends
// still read each its own value with the step's decimal (2.0, 2.2, ...,
// 3.0), never one number twice. A new chart's value-axis title reads
// upwards as one line beside the axis, not a letter a line.
TEST_F(Labels, AFractionalStepGetsLabelsOfItsDecimalsAndTheValueTitleReadsUpwards) {
  for (int r = 0; r < kCategories; ++r)
    for (int c = 0; c < 3; ++c) table_.Number(kLayer, r + 1, c + 1, 2.0 + (kValues[r][c] - 1) / 6.0);
  Attach(true, true);
  Type(gr_dlg::ctLine);
  ExpectGolden("dv_chart_whole_fractional", Picture(), 48, 0.003);
  // The scale the picture was painted with.
  const gr_dlg::TAxis& a = g_->graphPar.axisY;
  ASSERT_EQ(a.minimum, 2.0);
  ASSERT_EQ(a.maximum, 3.0);
  ASSERT_DOUBLE_EQ(a.majorStep, 0.2);
  ASSERT_EQ(a.numFormat, 0u);

  // Six labels, one a step; no two alike, each as wide as "2.0".
  const QImage axis = Picture(g_->axisYDescript);
  const std::vector<TSpan> labels = Spans(axis, Rgb(kTextColour), false, 2);
  ASSERT_EQ(labels.size(), 6u);
  std::vector<QImage> texts;
  for (const TSpan& s : labels) {
    const QImage row = axis.copy(0, s.from, axis.width(), s.to - s.from + 1);
    const TSpan ink = Extent(row, Rgb(kTextColour), 0, axis.width() - 1, false);
    texts.push_back(row.copy(ink.from, 0, ink.to - ink.from + 1, row.height()));
  }
  const int wide = vgr::GetTextW(AxisFont(a), 3, "2.0");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_GE(texts[i].width(), wide - 3) << i;
    EXPECT_LE(texts[i].width(), wide) << i;
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(vtest::SameImage(texts[i], texts[j])) << "labels " << i << " and " << j << " read alike";
  }

  // The title: a box a line wide, its ink one unbroken run up the box as
  // long as the text (stacked letters are runs of a letter each).
  const gr_dlg::TTitle& title = a.title;
  EXPECT_EQ(title.orientation, gr_dlg::toUp);
  const QImage turned = Picture(g_->axisYTitleView);
  vgr::HFONT upright = nullptr;
  gr_dta::GetFont(g_->fontList, title.font, 0, upright);
  const int length = vgr::GetTextW(upright, 80, title.text), line = vgr::GetTextD(upright);
  EXPECT_LT(turned.width(), turned.height());
  const QRgb ink = Rgb(title.textColor);
  const std::vector<TSpan> runs = Spans(turned, ink, false, 3);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_GE(runs[0].to - runs[0].from + 1, length - 3);
  const TSpan across = Extent(turned, ink, 0, turned.width() - 1, false);
  EXPECT_LT(across.to - across.from + 1, line);
}

TEST_F(Labels, AnUnknownNumberFormatWritesTheGeneralOne) {
  Attach(false);
  FixAxis(g_->graphPar.axisY, gr_dlg::kLinear, -40, 60, 20);
  Type(gr_dlg::ctLine);
  const QImage general = Picture(g_->axisYDescript);
  ASSERT_FALSE(Spans(general, Rgb(kTextColour), false).empty());
  // An index no format has, and a category above the six.
  for (std::uint16_t format : {std::uint16_t{0x00FF}, std::uint16_t{0xFFFF}}) {
    g_->graphPar.axisY.numFormat = format;
    g_->InvalidateView();
    EXPECT_TRUE(vtest::SameImage(Picture(g_->axisYDescript), general)) << format;
  }
}

TEST_F(Labels, PercentDisplayEndsAt100AndTheRecordKeepsItsMaximum) {
  Attach(false);
  g_->graphPar.percent = 1;
  gr_dlg::TAxis& a = g_->graphPar.axisY;
  FixAxis(a, gr_dlg::kLinear, 0, 120, 20);
  Type(gr_dlg::ctLine);
  const QImage img = Picture(g_->axisYDescript);
  EXPECT_EQ(a.maximum, 120);
  const std::vector<int> ticks = Marks(img, Rgb(kTickColour), img.width() - 1, true);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front(), a.originPix - static_cast<int>(100 * a.pixPerUnit + 0.5));
}

TEST_F(Labels, EveryThirdCategoryOfTenIsLabelledBetweenTheEnds) {
  dv_chart_test::Table t;
  for (int r = 0; r < 10; ++r) t.Number(kLayer, r, 0, r % 3 + 1);
  t.t.SeekLayer(3);
  Fonts(t.t);
  g_->graphPar.noCategories = 1;
  g_->graphPar.labelInterval = 3;
  g_->SetGraph(&t.t, kLayer, 0, 0, 9, 0);
  Type(gr_dlg::ctLine);
  ASSERT_EQ(g_->categoryCount, 10u);
  const QImage img = Picture(g_->axisXDescript);
  const gr_dlg::TAxis& a = g_->graphPar.axisX;
  auto x = [&](int k) { return a.originPix + static_cast<int>(k * a.pixPerUnit); };
  // The last category's tick stands on the plot's right edge, outside the view.
  ASSERT_EQ(x(9), img.width());
  const std::vector<int> ticks = Marks(img, Rgb(kTickColour), 1, false);
  EXPECT_EQ(std::set<int>(ticks.begin(), ticks.end()), (std::set<int>{x(0), x(3), x(6)}));
  // Four numbers: the first from the left edge, the middle ones centred on
  // their ticks, the last ending at the view's edge.
  const std::vector<TSpan> labels = Spans(img, Rgb(kTextColour), true, 6);
  ASSERT_EQ(labels.size(), 4u);
  const vgr::HFONT f = AxisFont(a);
  EXPECT_LE(labels[0].from, 1);
  for (int i : {1, 2}) {
    const int e = vgr::GetTextW(f, 80, i == 1 ? "4" : "7");
    const int anchor = x(3 * i) - e / 2;
    EXPECT_GE(labels[i].from, anchor) << i;
    EXPECT_LE(labels[i].to, anchor + e) << i;
  }
  EXPECT_LE(labels[3].to, img.width() - 1);
  EXPECT_GE(labels[3].from, img.width() - vgr::GetTextW(f, 80, "10"));
}

TEST_F(Labels, VerticalCategoryLabelsNeverOverlapTheirNeighbours) {
  // Categories 10 pixels apart, less than a text height: of every label
  // written the next one starts below it.
  for (std::int32_t n : {21, 17, 30}) {
    SCOPED_TRACE(n);
    dv_chart_test::Table t;
    for (int r = 0; r < n; ++r) t.Number(kLayer, r, 0, r % 4 + 1);
    t.t.SeekLayer(3);
    Fonts(t.t);
    g_->graphPar.noCategories = 1;
    g_->graphPar.labelInterval = 1;
    std::swap(g_->axisXDescript->sides, g_->axisYDescript->sides);
    g_->SetGraph(&t.t, kLayer, 0, 0, n - 1, 0);
    Type(gr_dlg::ctBars);
    const QImage img = Picture(g_->axisYDescript);
    const int d = vgr::GetTextD(AxisFont(g_->graphPar.axisY));
    ASSERT_LT(g_->graphPar.axisY.pixPerUnit, d);
    const std::vector<TSpan> labels = Spans(img, Rgb(kTextColour), false, 1);
    ASSERT_GE(labels.size(), 4u);
    for (const TSpan& l : labels) EXPECT_LT(l.to - l.from, d) << l.from;
    // The first and the last category, then labels between them.
    EXPECT_LE(labels.front().from, d);
    EXPECT_GE(labels.back().to, img.height() - d);
    TearDown();
    SetUp();
  }
}

TEST_F(Labels, LongNamesAreCutAt80CharactersAndLeftOutWhereTheyTouch) {
  Attach(true);
  const std::string longest(100, 'i');
  table_.Text(kLayer, 1, 0, longest.c_str());  // the first category
  const char* const name = "Velmi dlouhý název kategorie s přídavkem"_cz;
  for (int r = 2; r <= kCategories; ++r) table_.Text(kLayer, r, 0, name);
  Type(gr_dlg::ctColumns);
  const QImage img = Picture(g_->axisXDescript);
  const vgr::HFONT f = AxisFont(g_->graphPar.axisX);
  // The first name: 80 of its characters from the plot's left edge.
  const int cut = vgr::GetTextW(f, 79, longest.c_str());
  ASSERT_LT(cut, img.width());
  ASSERT_GT(g_->graphPar.axisX.originPix, 0);
  ASSERT_LT(g_->graphPar.axisX.originPix, cut / 2);
  // Even the last name, kept inside the view, would reach into the first.
  ASSERT_LT(img.width() - vgr::GetTextW(f, 80, name), cut + 5);
  const TSpan first = Extent(img, Rgb(kTextColour), 0, img.width() - 1, false);
  EXPECT_GE(first.to, cut - 3);
  EXPECT_LE(first.to, cut);
  // Every other name would reach into its neighbour: the first is the only one.
  EXPECT_EQ(Spans(img, Rgb(kTextColour), true, 4).size(), 1u);
  EXPECT_EQ(Marks(img, Rgb(kTickColour), 1, false), (std::vector<int>{g_->graphPar.axisX.originPix}));
}

TEST_F(Labels, StaggeredLabelsAlternateBetweenTwoRowsOneTextHeightApart) {
  for (bool far : {false, true}) {
    SCOPED_TRACE(far ? "far" : "near");
    Attach(true);
    g_->graphPar.axisX.staggerLabels = 1;
    if (far) {
      g_->axisXDescript->sides |= gr_dlg::sdFarSide;
      g_->axisXDescript->NewRect({});
    }
    Type(gr_dlg::ctLine);
    const QImage img = Picture(g_->axisXDescript);
    const gr_dlg::TAxis& a = g_->graphPar.axisX;
    const int d = vgr::GetTextD(AxisFont(a));
    // The rows' bands: from 4 below the plot down, or from 4 above it up.
    auto band = [&](int row) {
      const int top = far ? img.height() - 4 - (row + 1) * d : 4 + row * d;
      return std::pair{top, top + d - 1};
    };
    auto inkIn = [&](int row, int x) {
      const auto [top, bottom] = band(row);
      for (int y = top; y <= bottom; ++y)
        for (int dx = -3; dx <= 3; ++dx)
          if (Px(img, x + dx, y) == Rgb(kTextColour)) return true;
      return false;
    };
    // The first and last in the first row, those between in turn from the
    // other row.
    EXPECT_TRUE(inkIn(0, 3));
    EXPECT_FALSE(inkIn(1, 3));
    for (int k = 1; k <= 4; ++k) {
      const int x = a.originPix + static_cast<int>(k * a.pixPerUnit);
      EXPECT_EQ(inkIn(1, x), k % 2 == 1) << k;
      EXPECT_EQ(inkIn(0, x), k % 2 == 0) << k;
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Labels, TurnedLabelsTakeTheirTextHeightAlongTheAxis) {
  for (std::uint32_t o : {2u, 3u}) {
    SCOPED_TRACE(o);
    Attach(true);
    g_->graphPar.axisX.labelOrientation = o;
    Type(gr_dlg::ctLine);
    const QImage img = Picture(g_->axisXDescript);
    const gr_dlg::TAxis& a = g_->graphPar.axisX;
    const vgr::HFONT f = AxisFont(a, o == 2 ? gr_dta::kVariant90 : gr_dta::kVariant270);
    const int d = vgr::GetTextD(f);
    // Every category fits: each label no wider than a text height, and as
    // high as its name is wide.
    const std::vector<TSpan> labels = Spans(img, Rgb(kTextColour), true);
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(kCategories));
    for (int k = 0; k < kCategories; ++k) {
      EXPECT_LE(labels[k].to - labels[k].from + 1, d) << k;
      const TSpan rows = Extent(img, Rgb(kTextColour), labels[k].from, labels[k].to, true);
      // Names longer than the view is high are cut at its edge.
      const int length = vgr::GetTextW(AxisFont(a), 80, kMonths[k]);
      if (length + 4 < img.height()) {
        EXPECT_NEAR(rows.to - rows.from + 1, length, 3) << k;
      }
      if (k > 0 && k < kCategories - 1) {
        // Written upwards the text lies right of its tick's half extent,
        // downwards left of it.
        const int x = a.originPix + static_cast<int>(k * a.pixPerUnit);
        if (o == 2) {
          EXPECT_GE(labels[k].from, x - d / 2 - 1) << k;
        } else {
          EXPECT_LE(labels[k].to, x + d / 2 + 1) << k;
        }
      }
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Labels, StackedLabelsAreCentredAndTheFirstNeverLeftOfHalfAW) {
  Attach(true);
  table_.Text(kLayer, 1, 0, "Wi");
  g_->graphPar.axisX.labelOrientation = 1;
  Type(gr_dlg::ctLine);
  ASSERT_EQ(g_->graphPar.axisX.originPix, 0);
  const QImage img = Picture(g_->axisXDescript);
  const vgr::HFONT f = AxisFont(g_->graphPar.axisX);
  // The first category's tick is at 0; its letters are centred half a "W"
  // to the right, one under the other from 4 down.
  const std::vector<TSpan> labels = Spans(img, Rgb(kTextColour), true);
  ASSERT_FALSE(labels.empty());
  const int half = vgr::GetTextW(f, 80, "W") / 2;
  EXPECT_NEAR(labels.front().Middle(), half, 1);
  const TSpan rows = Extent(img, Rgb(kTextColour), labels.front().from, labels.front().to, true);
  EXPECT_GE(rows.from, 4);
  EXPECT_GT(rows.to, 4 + vgr::GetTextD(f));
  EXPECT_LT(rows.to, 4 + 2 * vgr::GetTextD(f));
}

TEST_F(Labels, NoDescriptionsWithoutLabelsInAPieOrOverARefusedLogChart) {
  struct Case {
    const char* name;
    std::function<void(CGraphView&)> set;
    std::int32_t type;
  } cases[] = {
      {"showLabels 0",
       [](CGraphView& g) { g.graphPar.axisX.showLabels = g.graphPar.axisY.showLabels = 0; },
       gr_dlg::ctColumns},
      {"pie", [](CGraphView&) {}, gr_dlg::ctPie},
      {"log over a negative value", [](CGraphView& g) { g.graphPar.axisY.scaleKind = gr_dlg::kLogarithmic; },
       gr_dlg::ctColumns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attach(true);
    table_.Number(kLayer, 3, 2, -4);
    c.set(*g_);
    Type(c.type);
    for (view::CView* v : {static_cast<view::CView*>(g_->axisXDescript), static_cast<view::CView*>(g_->axisYDescript)}) {
      const QImage img = Picture(v);
      EXPECT_TRUE(Spans(img, Rgb(kTextColour), true).empty());
      EXPECT_TRUE(Spans(img, Rgb(kTickColour), true).empty());
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Labels, CellsOfAnyKindGiveALabelOrNoneAndTheTableKeepsItsLayer) {
  Attach(true);
  // An error, an array member, an empty cell and a logical value name
  // categories 1 to 4.
  struct Cell {
    std::int32_t row;
    std::uint8_t type;
  } cells[] = {{1, gr_dta::ctArrayError}, {2, gr_dta::ctArrayNumber}, {3, gr_dta::ctEmpty}, {4, gr_dta::ctLogical}};
  for (const Cell& c : cells) {
    table_.t.SeekLayer(kLayer);
    table_.t.ReadElem(c.row, 0);
    table_.t.item.type = c.type;
    gr_dta::SetItemReal(table_.t.item, 12);
    table_.t.PutElem();
  }
  table_.t.SeekLayer(3);
  g_->graphPar.labelInterval = 1;
  Type(gr_dlg::ctLine);
  const QImage img = Picture(g_->axisXDescript);
  EXPECT_EQ(table_.t.GetActualLayer(), 3);
  // The error's category has its tick and no text at the left edge.
  const std::vector<int> ticks = Marks(img, Rgb(kTickColour), 1, false);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front(), 0);
  const std::vector<TSpan> labels = Spans(img, Rgb(kTextColour), true);
  ASSERT_FALSE(labels.empty());
  EXPECT_GT(labels.front().from, 5);
}

// --- Legend ---------------------------------------------------------------------------------------------

TEST_F(Labels, LegendOfAGraphWithoutDataShowsItsFrameOnly) {
  dv_chart_test::Table empty;
  empty.t.SeekLayer(3);
  Fonts(empty.t);
  AddLegend();
  g_->graphPar.legend.frameColor = kTickColour;
  g_->SetGraph(&empty.t, kLayer, 0, 0, kCategories, 3);
  const QImage img = Picture(g_->legendView);
  const QRgb frame = Rgb(kTickColour), paper = Rgb(g_->graphPar.legend.paper.paperColor);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const bool edge = x < 2 || y < 2 || x >= img.width() - 2 || y >= img.height() - 2;
      ASSERT_EQ(Px(img, x, y), edge ? frame : paper) << x << "," << y;
    }
}

TEST_F(Labels, LegendNamesUnnamedSeriesListsNoHiddenOneAndReadsNamesFromTheTable) {
  AddLegend();
  Attach(false);
  for (std::uint32_t s = 0; s < 3; ++s) {
    g_->series[s].fillColor = g_->series[s].color = vgr::MakeRGB(0, 80 * s + 40, 0);
    std::memset(g_->series[s].pattern, 0, sizeof g_->series[s].pattern);
  }
  std::strcpy(g_->series[0].name, "Sever");
  g_->series[1].name[0] = '\0';
  g_->series[2].name[0] = '\0';
  g_->graphPar.legend.textColor = kTextColour;
  Type(gr_dlg::ctColumns);
  QImage img = Picture(g_->legendView);
  EXPECT_STREQ(g_->series[1].name, "2. průběh"_cz);
  EXPECT_STREQ(g_->series[2].name, "3. průběh"_cz);
  EXPECT_STREQ(g_->series[0].name, "Sever");
  vgr::HFONT f = nullptr;
  gr_dta::GetFont(g_->fontList, g_->graphPar.legend.font, 0, f);
  // Title at 15, the entries 20 apart: marker at (9, y + 3), name from x 20.
  const int firstY = 15 + 20;
  for (int s = 0; s < 3; ++s) EXPECT_EQ(Px(img, 9, firstY + 20 * s + 3), Rgb(g_->series[s].fillColor)) << s;
  const TSpan second = Extent(img.copy(0, firstY + 20 - 3, img.width(), 18), Rgb(kTextColour), 0, img.width(), false);
  EXPECT_NEAR(second.to - second.from + 1, vgr::GetTextW(f, 80, "2. průběh"_cz), 2);
  // A hidden series leaves no line of its own.
  g_->series[1].shown = 0;
  g_->legendView->InvalidateView();
  img = Picture(g_->legendView);
  EXPECT_EQ(Px(img, 9, firstY + 3), Rgb(g_->series[0].fillColor));
  EXPECT_EQ(Px(img, 9, firstY + 20 + 3), Rgb(g_->series[2].fillColor));
  EXPECT_NE(Px(img, 9, firstY + 40 + 3), Rgb(g_->series[2].fillColor));
  EXPECT_EQ(table_.t.GetActualLayer(), 3);
}

TEST_F(Labels, LegendNamesFromTheTableAnyCellKindAndThePlaceKept) {
  AddLegend();
  Attach(true);
  table_.Number(kLayer, 0, 2, 2.5);  // a number names series 2
  table_.t.SeekLayer(kLayer);
  table_.t.ReadElem(0, 3);
  table_.t.item.type = gr_dta::ctArrayError;
  table_.t.PutElem();
  table_.t.SeekLayer(3);
  g_->graphPar.legend.textColor = kTextColour;
  Type(gr_dlg::ctColumns);
  const QImage img = Picture(g_->legendView);
  vgr::HFONT f = nullptr;
  gr_dta::GetFont(g_->fontList, g_->graphPar.legend.font, 0, f);
  const int firstY = 15 + 20;
  const char* want[3] = {"Sever", "2.5", "3. průběh"_cz};
  for (int s = 0; s < 3; ++s) {
    const TSpan ink =
        Extent(img.copy(0, firstY + 20 * s - 3, img.width(), 18), Rgb(kTextColour), 0, img.width(), false);
    EXPECT_NEAR(ink.to - ink.from + 1, vgr::GetTextW(f, 80, want[s]), 2) << s;
  }
  // Read from the table, never written into the records.
  EXPECT_EQ(g_->series[2].name[0], '\0');
  EXPECT_EQ(table_.t.GetActualLayer(), 3);
}

// --- Titles ---------------------------------------------------------------------------------------------

TEST_F(Labels, ANewTitleIsItsTextInItsFontAndFourPixelsEachWay) {
  Attach(true, true);
  for (dv_chart::CTitleView* v : {g_->titleView, g_->axisXTitleView}) {
    ASSERT_NE(v, nullptr);
    vgr::HFONT f = nullptr;
    gr_dta::GetFont(g_->fontList, v->title->font, 0, f);
    v->NewRect({10, 10, 0, 0});
    EXPECT_EQ(v->Rect.w, vgr::GetTextW(f, 80, v->title->text) + 4);
    EXPECT_EQ(v->Rect.h, vgr::GetTextD(f) + 4);
    EXPECT_EQ(v->title->rect.w, v->Rect.w);
  }
  // Stacked letters: the widest letter and a line each.
  dv_chart::CTitleView* y = g_->axisYTitleView;
  y->title->orientation = gr_dlg::toStacked;
  std::strcpy(y->title->text, "Wil");
  y->NewRect({10, 10, 0, 0});
  vgr::HFONT f = nullptr;
  gr_dta::GetFont(g_->fontList, y->title->font, 0, f);
  EXPECT_EQ(y->Rect.w, vgr::GetCharW(f, 'W') + 4);
  EXPECT_EQ(y->Rect.h, 3 * vgr::GetTextD(f) + 4);
  // Turned text: a line wide and the text long, whichever way it turns.
  for (std::uint32_t o : {2u, 3u}) {
    y->title->orientation = o;
    y->NewRect({10, 10, 0, 0});
    EXPECT_EQ(y->Rect.w, vgr::GetTextD(f) + 4) << o;
    EXPECT_EQ(y->Rect.h, vgr::GetTextW(f, 80, "Wil") + 4) << o;
  }
}

TEST_F(Labels, APieHidesTheChartAndYAxisTitlesAndKeepsTheXAxisTitle) {
  Attach(true, true);
  for (gr_dlg::TTitle* t : {&g_->graphPar.title, &g_->graphPar.axisX.title, &g_->graphPar.axisY.title})
    t->textColor = kTextColour;
  auto inked = [&](dv_chart::CTitleView* v) { return !Spans(Picture(v), Rgb(kTextColour), true).empty(); };
  for (std::int32_t type : {gr_dlg::ctLine, gr_dlg::ctPie, gr_dlg::ctLine}) {
    SCOPED_TRACE(type);
    Type(type);
    const bool pie = type == gr_dlg::ctPie;
    EXPECT_EQ(inked(g_->titleView), !pie);
    EXPECT_TRUE(inked(g_->axisXTitleView));
    EXPECT_EQ(inked(g_->axisYTitleView), !pie);
  }
  // A hidden or empty title paints nothing.
  g_->graphPar.title.text[0] = '\0';
  g_->InvalidateView();
  EXPECT_FALSE(inked(g_->titleView));
}

TEST_F(Labels, AMovedTitleWritesItsRectangleIntoTheRecordAndTheDocument) {
  Attach(true, true);
  dv_chart::CTitleView* v = g_->titleView;
  vcore::TRect r = v->Rect;
  r.x += 30;
  r.y += 30;
  v->NewRect(r);
  EXPECT_EQ(g_->graphPar.title.rect.x, r.x);
  EXPECT_EQ(g_->graphPar.title.rect.y, r.y);
  vstream::CMemoryStream s;
  ASSERT_TRUE(g_->SaveDoc(&s));
  dv_chart_test::Graph h;
  vstream::CMemoryStream in;
  in.Init(s.Data(), static_cast<std::uint32_t>(s.Size()));
  ASSERT_TRUE(h->OpenDoc(&in));
  EXPECT_EQ(h->graphPar.title.rect.x, r.x);
  EXPECT_EQ(h->graphPar.title.rect.y, r.y);
  ASSERT_NE(h->titleView, nullptr);
  EXPECT_EQ(h->titleView->Rect.x, r.x);
}

}  // namespace dv_chart_labels_test
