// The plot area's painting: the sheet background, the two refusals, the
// grid and frame, the category loop that reads each shown series through the
// data source, and the renderers of the chart types (points, lines, XY
// charts, stacked areas, plain, stacked, overlapped and 3D columns and bars,
// the pie).
//
// Every pixel computed from a value goes through gr_dlg::Trunc32, so a huge
// value saturates instead of overflowing. On a logarithmic value axis a value
// of 0 or below is no valid point: lines break there, markers are not drawn
// and columns have no height; no logarithm of 0 is taken.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "dv_chart/dv_chart.h"
#include "dv_grid/fonts.h"
#include "dv_grid/numbers.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "views/vgr.h"

namespace dv_chart {

namespace {

using gr_dlg::Trunc32;

// lastX of a series that has no previous point; y of a break in a polyline.
constexpr std::int32_t kNoPoint = 0x7FFFFFFF;
// Markers and segments closer than this in both directions are skipped.
constexpr std::int64_t kMarkerSkip = 7;
// emptyCells: leave gaps, draw as zeros, interpolate.
enum : std::uint32_t { ecGap = 0, ecZero = 1, ecInterpolate = 2 };
// One item of the category value buffer: a double and a valid byte.
constexpr std::size_t kItemBytes = 9;
// The most categories a polyline holds.
constexpr std::int32_t kMaxCategories = 8192;
// Used twice by the pie: as the space between the circle and the nearer edges, and as the distance
// from the circle to its labels.
constexpr std::int32_t kPieMargin = 10;
constexpr std::int32_t kLeaderReach = 5;
// Longest pie label in characters. The buffer has one byte more for the terminator.
constexpr std::uint32_t kLabelHigh = 12;
constexpr double kHundred = 100.0;
constexpr double kHalf = 0.5;

const char* const kLogRefusal1 = "Logaritmický graf nelze zobrazit"_cz;
const char* const kLogRefusal2 = "se zápornými nebo nulovými hodnotami."_cz;
const char* const kPieRefusal1 = "Kruhový graf nelze zobrazit"_cz;
const char* const kPieRefusal2 = "se zápornými hodnotami."_cz;

// The paint context of one paint.
struct TSheetPaint {
  // Last pixel column and row of the plot, so one less than its size. Grid sets them first,
  // because the frame and the grid lines reach to them.
  std::int32_t right = 0, bottom = 0;
  // Place of the current category: x in charts with upright values, y in horizontal ones.
  std::int32_t x = 0, y = 0;
  std::int32_t left = 0;
  // Stacking cursors. Positive segments grow from one pair and negative ones from the other, and
  // both start again for each category.
  std::int32_t posX = 0, posY = 0, negX = 0, negY = 0;
  // Corners of the polygon drawn last. Area reads faceY1 back to lay the next band on top of the
  // previous one.
  std::int32_t faceX1[4] = {}, faceX2[4] = {}, faceY1[4] = {}, faceY2[4] = {};
  // What is stored depends on the renderer: height above the bottom for markers, a pixel row for
  // areas, the category's row for bars.
  std::int32_t lastY[gr_dlg::kMaxSeries] = {};
  std::int32_t lastX[gr_dlg::kMaxSeries] = {};
  std::int32_t barWidth = 1, groupWidth = 1;
  // Record index of the band drawn just before in this category, on which the next band rests.
  std::uint32_t previousArea = 0;
  // Place among the shown series, so hidden ones leave no empty space between columns.
  std::uint32_t slot = 0;
  std::int32_t category = 0;
  // Running total of a stack on a logarithmic axis, where segment heights cannot simply be added
  // up.
  double logSum = 0;
  // Totals of the category read last, kept apart by sign. Percent charts divide by the sum of
  // their absolute values.
  double positiveSum = 0, negativeSum = 0;
  std::int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
  double xValue = 0;
};

bool Logarithmic(const gr_dlg::TAxis& a) { return a.scaleKind == gr_dlg::kLogarithmic; }

// A pixel distance of a real, cut toward zero or rounded.
std::int32_t Px(double v) { return Trunc32(v); }
// Adds a half and then cuts toward zero: 2.5 gives 3, but -2.7 becomes -2.2 and then -2.
// LinearValueLines therefore rounds the absolute value and puts the sign back afterwards.
std::int32_t Round(double v) { return Trunc32(v + kHalf); }

void SetPattern(const std::uint8_t (&rows)[8]) {
  vgr::TPattern pattern;
  std::memcpy(pattern.Rows, rows, sizeof pattern.Rows);
  vgr::SetGCPaperPattern(pattern);
}

// The fill of a series: its pattern in the dark colour on the main one.
void FlatFill(const gr_dlg::TSerie& s, std::uint32_t paper, std::uint32_t patternColor) {
  // Sets the complete fill state, including black solid ink and paint mode, so a renderer need not
  // care what was drawn before it.
  SetPattern(s.pattern);
  vgr::SetGCPaperColor(paper);
  vgr::SetGCPaperFColor(patternColor);
  vgr::SetGCInkColor(0);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCWriteMode(vgr::wmPaint);
}

class CPainter {
 public:
  // The members refer to the view's live records, and nothing is copied except the chart type and
  // the printing flag. A painter serves a single paint, so its context begins from the defaults
  // each time.
  CPainter(CSheet& sheet, CGraphView& g)
      : sheet_(sheet), g_(g), gp_(g.graphPar), ax_(gp_.axisX), ay_(gp_.axisY),
        type_(static_cast<std::int32_t>(gp_.chartType)), inPoints_((sheet.State & view::sfPrinting) != 0) {}

  void Paint();

 private:
  void Refuse(const char* line1, const char* line2);
  // Grid and frame.
  void Grid();
  void ColumnGrid();
  void BarGrid();
  void GridLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t style,
                std::uint32_t color) {
    gr_dlg::DrawStyledLine(x1, y1, x2, y2, style, color, inPoints_);
  }
  // Grid lines span the whole plot and depend on right and bottom having been set.
  void VLine(std::int32_t x, std::uint32_t style, std::uint32_t color) { GridLine(x, 0, x, p_.bottom, style, color); }
  void HLine(std::int32_t y, std::uint32_t style, std::uint32_t color) { GridLine(0, y, p_.right, y, style, color); }
  void LinearVerticalLines(const gr_dlg::TAxis& a);
  void LinearValueLines(const gr_dlg::TAxis& a);
  void LogLines(const gr_dlg::TAxis& a, bool vertical);
  void HorizontalEdges(const gr_dlg::TAxis& a);
  // Data.
  std::uint32_t SeriesExtent() const;
  void ReadCategory(std::int32_t c);
  bool Item(std::uint32_t i, double& value) const;
  double XValue(std::int32_t c);
  double M(const gr_dlg::TAxis& a, double v, bool& valid) const;
  // The loops.
  void BarWidths();
  void CategoryLoop();
  void OverlapLoop();
  void Polylines();
  void DrawPoints(std::int32_t* xy, std::uint32_t count);
  void Step(std::uint32_t s);
  // Renderers.
  bool MarkerHeight(std::uint32_t s, std::int32_t& h);
  void PointMarker(std::uint32_t s);
  void MarkedLine(std::uint32_t s);
  void Area(std::uint32_t s);
  void Column(std::uint32_t s, bool overlap);
  void Bar(std::uint32_t s, bool overlap);
  bool StackHeight(std::uint32_t s, std::int32_t& h, bool& negative);
  void StackedColumn(std::uint32_t s);
  void StackedBar(std::uint32_t s);
  void Column3D(std::uint32_t s);
  void Bar3D(std::uint32_t s);
  void StackedColumn3D(std::uint32_t s);
  void StackedBar3D(std::uint32_t s);
  void Outline(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
  void Face(const std::int32_t* xs, const std::int32_t* ys, const gr_dlg::TSerie& s, std::uint32_t paper,
            std::uint32_t pattern) const;
  void Edge(const std::int32_t* xs, const std::int32_t* ys, int a, int b) const;
  void Pie();

  CSheet& sheet_;
  CGraphView& g_;
  gr_dlg::TGraph& gp_;
  gr_dlg::TAxis& ax_;
  gr_dlg::TAxis& ay_;
  const std::int32_t type_;
  const bool inPoints_;
  TSheetPaint p_;
  std::int32_t k_ = 0;  // the category's place in the range
};

void CPainter::Paint() {
  const std::int32_t w = sheet_.Rect.w, h = sheet_.Rect.h;
  vgr::SetGCPaperFColor(g_.sheetPar.fcolor);
  vgr::SetGCPaperColor(g_.sheetPar.color);
  SetPattern(g_.sheetPar.pattern);
  vgr::SetGCWriteMode(vgr::wmPaint);
  // The background comes before the tests below, so an empty or refused chart still shows a clean
  // sheet.
  vgr::Rectangle(0, 0, w, h);
  // Brings the extremes up to date first, since the refusal test reads dataMin and the axes are
  // used from here on.
  g_.SetPictureExtremes();
  if (g_.DataEmpty()) return;
  // Only a negative minimum refuses the chart. A minimum of exactly 0 passes, and the renderers
  // then treat such values as having no logarithm.
  if (gr_dlg::IsLogarithmicGraph(gp_) && g_.dataMin < 0) {
    Refuse(kLogRefusal1, kLogRefusal2);
    return;
  }
  // Lives until Paint returns, so the grid and the series are both drawn within it.
  CLayerScope layer(g_.data, gp_.layer);
  Grid();
  p_.right = g_.sheetPar.rect.w - 1;
  p_.bottom = g_.sheetPar.rect.h - 1;
  // These types start from the height of the value 0 above the axis minimum. With a minimum of -10
  // and 2 pixels per unit that is 20. The other types start from 0.
  const bool fromZero = type_ == gr_dlg::ctArea || type_ == gr_dlg::ctLine || type_ == gr_dlg::ctLineMarked;
  const std::int32_t zero = fromZero ? Px(-ay_.minimum * ay_.pixPerUnit) : 0;
  std::fill(std::begin(p_.lastY), std::end(p_.lastY), zero);
  // The range is stored as first column, first row, last column, last row.
  p_.firstColumn = gp_.valueRange[0];
  p_.firstRow = gp_.valueRange[1];
  p_.lastColumn = gp_.valueRange[2];
  p_.lastRow = gp_.valueRange[3];
  BarWidths();
  // Overlapped types need the series in reverse order and the pie has no categories, so both leave
  // the common loop. A type outside the known range gets its grid and no data.
  if (type_ == gr_dlg::ctOverlapColumns || type_ == gr_dlg::ctOverlapBars) OverlapLoop();
  else if (type_ == gr_dlg::ctPie) Pie();
  else if (type_ >= 0 && type_ <= gr_dlg::ctStackedBars3D) CategoryLoop();
}

void CPainter::Refuse(const char* line1, const char* line2) {
  // The value -1 means the font has not been looked up yet. It is registered in the graph's font
  // list once, and the handle is then kept in the sheet for later paints.
  if (sheet_.messageFont == -1 && g_.fontList != nullptr) {
    const vgr::HFONT font = vgr::GetFont(vgr::TFontInfo{vgr::ffSwiss, vgr::fsNormal, 10});
    sheet_.messageFont = static_cast<std::int32_t>(g_.fontList->GetFontHandle(font));
    vgr::ReleaseFont(font);
  }
  vgr::HFONT font = nullptr;
  gr_dta::GetFont(g_.fontList, static_cast<std::uint32_t>(sheet_.messageFont), 0, font);
  vgr::SetGCFont(font);
  vgr::SetGCTextColor(0);
  const std::int32_t d = vgr::GetTextD(font);
  const std::uint32_t n1 = static_cast<std::uint32_t>(std::strlen(line1));
  const std::uint32_t n2 = static_cast<std::uint32_t>(std::strlen(line2));
  // The two lines are set one and a half text heights apart and treated as a block of three. In a
  // sheet 100 high with text 10 high they start at rows 35 and 50.
  const std::int32_t y = (sheet_.Rect.h - 3 * d) / 2;
  vgr::OutTextXY2((sheet_.Rect.w - vgr::GetTextW2(font, n1, line1)) / 2, y, n1, line1);
  vgr::OutTextXY2((sheet_.Rect.w - vgr::GetTextW2(font, n2, line2)) / 2, y + Px(1.5 * d), n2, line2);
}

// --- Grid and frame ---------------------------------------------------------------------------------

void CPainter::Grid() {
  // Set here as well as in Paint, because the lines below depend on them.
  p_.right = g_.sheetPar.rect.w - 1;
  p_.bottom = g_.sheetPar.rect.h - 1;
  // A pie has no axes, so neither lines nor a frame are drawn.
  if (type_ == gr_dlg::ctPie) return;
  if (gr_dlg::IsHorizontalGraph(type_)) BarGrid();
  else ColumnGrid();
}

// Lines of a linear horizontal axis at its minor and major steps.
void CPainter::LinearVerticalLines(const gr_dlg::TAxis& a) {
  // A step of 0 or below, or not a number, is turned away by the negated test. Such a step would
  // never bring v up to the maximum.
  auto lines = [&](double step, std::uint32_t style, std::uint32_t color) {
    if (!(step > 0)) return;
    // Both ends are left out, as the frame covers them. An axis from 0 to 10 with step 5 gets one
    // line, at 5.
    for (double v = a.minimum + step; v < a.maximum; v += step)
      VLine(Px(a.originPix + Px(v * a.pixPerUnit) - static_cast<double>(g_.hScroll)), style, color);
  };
  // Minor lines go first, so the major ones cover them where they coincide.
  if (a.gridShown) lines(a.minorStep, a.gridStyle, a.gridColor);
  if (a.lineShown) lines(a.majorStep, a.lineStyle, a.lineColor);
}

void CPainter::HorizontalEdges(const gr_dlg::TAxis& a) {
  // The bottom edge is drawn whatever the settings, while the top edge needs major or minor lines
  // to be on.
  HLine(p_.bottom, gr_dlg::lsSolid, a.lineColor);
  if (a.lineShown || a.gridShown) HLine(0, gr_dlg::lsSolid, a.lineColor);
}

// The value lines of a linear vertical axis with the zero line.
void CPainter::LinearValueLines(const gr_dlg::TAxis& a) {
  const double lo = a.minimum, hi = a.maximum;
  auto row = [&](double v) {
    // Rounding works on the distance from the origin, so equal values above and below 0 lie
    // equally far from it. With the origin at row 100 and 2 pixels per unit, -5 falls on row 110
    // and 5 on row 90.
    const double d = v >= 0 ? -static_cast<double>(Round(v * a.pixPerUnit)) : Round(-v * a.pixPerUnit);
    return Px(a.originPix + d + g_.vScroll);
  };
  // From start by step (up when step > 0, down when below) while inside.
  auto lines = [&](double start, double step, std::uint32_t style, std::uint32_t color) {
    // A zero step would repeat the same line for ever. The callers below pass steps whose sign
    // matches the direction they want.
    if (!(step != 0)) return;
    for (double v = start; step > 0 ? v < hi : v > lo; v += step) HLine(row(v), style, color);
  };
  // Lines are counted from the value nearest to 0: from 0 itself if the range contains it,
  // otherwise from the lower end of a positive range or the upper end of a negative one.
  const bool spansZero = hi > 0 && lo < 0;
  const bool minor = a.gridShown && a.minorStep > 0;
  const bool major = a.lineShown && a.majorStep > 0;
  if (!spansZero) {
    if (lo >= 0) {
      if (minor) lines(lo + a.minorStep, a.minorStep, a.gridStyle, a.gridColor);
      if (major) lines(lo, a.majorStep, a.lineStyle, a.lineColor);
    } else {
      if (minor) lines(hi - a.minorStep, -a.minorStep, a.gridStyle, a.gridColor);
      if (major) lines(hi, -a.majorStep, a.lineStyle, a.lineColor);
    }
  } else {
    // The zero line appears even when both kinds of grid lines are off.
    HLine(row(0), a.lineStyle, a.lineColor);
    if (minor) {
      lines(a.minorStep, a.minorStep, a.gridStyle, a.gridColor);
      lines(-a.minorStep, -a.minorStep, a.gridStyle, a.gridColor);
    }
    if (major) {
      // Counting away from 0 on both sides keeps the lines on whole multiples of the step. A range
      // from -3 to 7 with step 5 gets a line at 5 and none below zero.
      lines(a.majorStep, a.majorStep, a.lineStyle, a.lineColor);
      lines(-a.majorStep, -a.majorStep, a.lineStyle, a.lineColor);
    }
  }
  HorizontalEdges(a);
}

// The value lines of a logarithmic axis: each decade's major line and the
// multiples of the minor step between.
void CPainter::LogLines(const gr_dlg::TAxis& a, bool vertical) {
  if (!a.lineShown && !a.gridShown) return;
  auto line = [&](double v, std::uint32_t style, std::uint32_t color) {
    // Distance is measured in decades from the origin, so the value 1 lies exactly on it.
    const std::int32_t d = Round(std::log10(v) * a.pixPerUnit);
    if (vertical) HLine(Px(static_cast<double>(a.originPix) - d + g_.vScroll), style, color);
    else VLine(Px(static_cast<double>(a.originPix) + d - g_.hScroll), style, color);
  };
  // The loop multiplies, so it needs a positive start and a factor above 1. With anything else cur
  // would not grow and the loop would not end.
  if (a.minimum > 0 && a.majorStep > 1) {
    double prev = a.minimum;
    double cur = a.minimum * a.majorStep;
    // If the first step already passes the maximum, it is pulled back onto it, so a short vertical
    // axis still gets its one round of lines.
    if (vertical && cur > a.maximum) cur = a.maximum;
    // The power of ten in the minor step, 1 for a step of 10. A step below 10 gives 0, and no
    // minor lines are drawn.
    const double e = a.minorStep > 1 ? std::trunc(std::log10(a.minorStep)) : 0;
    while (cur <= a.maximum) {
      if (a.gridShown && e > 0) {
        bool done = false;
        // Runs through 2 to 10 times the decade and then starts on the next one. Between 1 and 100
        // with e equal to 1 this gives 2 to 10 and then 20 to 90. Reaching the next major line, or
        // a number too large to represent, ends the search.
        for (double decade = 1; !done; decade *= 10) {
          for (int q = 2; q <= 10 && !done; ++q) {
            const double c = prev * std::pow(q * decade, e);
            if (c >= cur || !std::isfinite(c)) done = true;
            else line(c, a.gridStyle, a.gridColor);
          }
        }
      }
      if (a.lineShown) line(cur, a.lineStyle, a.lineColor);
      prev = cur;
      cur *= a.majorStep;
    }
  }
  HorizontalEdges(a);
}

void CPainter::ColumnGrid() {
  // Real x positions need an XY type, categories switched on and numeric x data. If one of these
  // is missing, the lines follow the category count.
  const bool numericXY = (type_ == gr_dlg::ctXY || type_ == gr_dlg::ctXYLine) && gp_.noCategories == 0 &&
                         g_.xNumeric == 1;
  const std::int64_t n = g_.categoryCount;
  // An interval of 0 would stop the loop from advancing, so at least 1 is used. The 64-bit type
  // keeps the counter from overflowing with a huge interval.
  const std::int64_t step = std::max<std::int64_t>(std::int64_t{gp_.labelInterval}, 1);
  if (numericXY) {
    if (Logarithmic(ax_)) LogLines(ax_, false);
    else LinearVerticalLines(ax_);
  } else if (ax_.lineShown) {
    for (std::int64_t i = 0;; i += step) {
      // The last category gets a line even when the interval steps over it. Five categories with
      // interval 3 give i of 0, 3 and 6, and so lines at categories 0, 3 and 4.
      const std::int64_t k = std::min(i, n - 1);
      const std::int32_t x =
          std::min(p_.right, Px(ax_.originPix + static_cast<double>(Px(k * ax_.pixPerUnit)) - g_.hScroll));
      // A line on the right edge is left to the frame below.
      if (x < p_.right) VLine(x, ax_.lineStyle, ax_.lineColor);
      if (i >= n) break;
    }
  }
  if (Logarithmic(ay_)) LogLines(ay_, true);
  else LinearValueLines(ay_);
  // The left edge is part of the frame in every case, the right edge only with major lines.
  VLine(0, gr_dlg::lsSolid, ax_.lineColor);
  if (ax_.lineShown) VLine(p_.right, gr_dlg::lsSolid, ax_.lineColor);
}

void CPainter::BarGrid() {
  const std::int64_t n = g_.categoryCount;
  const std::int64_t step = std::max<std::int64_t>(std::int64_t{gp_.labelInterval}, 1);
  if (ay_.lineShown && n > 0) {
    for (std::int64_t i = 0;; i += step) {
      const std::int64_t k = std::min(n - 1, i);
      // Categories run from top to bottom while pixels are counted up from the origin, hence the
      // reversed index. With four categories the first lies three steps above the origin and the
      // last on it.
      const std::int32_t y = Px(ay_.originPix - static_cast<double>(Px((n - k - 1) * ay_.pixPerUnit)) + g_.vScroll);
      // Row 0 belongs to the top edge.
      if (y > 0) HLine(y, ay_.lineStyle, ay_.lineColor);
      if (i >= n) break;
    }
  }
  if (Logarithmic(ax_)) {
    LogLines(ax_, false);
  } else {
    LinearVerticalLines(ax_);
    // Needed in this branch alone, because LogLines draws the edges by itself.
    HorizontalEdges(ax_);
  }
  VLine(0, gr_dlg::lsSolid, ay_.lineColor);
  if (ay_.lineShown) VLine(p_.right, gr_dlg::lsSolid, ay_.lineColor);
}

// --- Reading the data ---------------------------------------------------------------------------------

std::uint32_t CPainter::SeriesExtent() const {
  // The range includes both ends, so columns 1 to 4 make four series. The subtraction is done in
  // 64 bits, a reversed range gives 0, and the upper limit keeps the indices inside the series
  // arrays.
  const std::int64_t e = gp_.seriesInColumns == 1 ? static_cast<std::int64_t>(p_.lastColumn) - p_.firstColumn + 1
                                                  : static_cast<std::int64_t>(p_.lastRow) - p_.firstRow + 1;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(e, 0, gr_dlg::kMaxSeries));
}

// Fills the value buffer for category c, one item per series, and adds to the category totals. The
// caller has to clear the totals first if it means to use them.
void CPainter::ReadCategory(std::int32_t c) {
  gr_dta::CAbstractData& d = *g_.data;
  auto put = [&](std::uint32_t i, double v, std::uint8_t valid) {
    // Items are nine bytes long, so most doubles in the buffer are not aligned and have to be
    // copied bytewise.
    std::memcpy(g_.categoryValues + i * kItemBytes, &v, sizeof v);
    g_.categoryValues[i * kItemBytes + sizeof v] = valid;
  };
  const bool columns = gp_.seriesInColumns == 1;
  const std::uint32_t e = SeriesExtent();
  // With series in columns a category is one row, so the row is sought once and then just the
  // column changes. In the other layout both coordinates are sought for each item.
  const bool reached = columns ? d.SeekRow(c) : true;
  for (std::uint32_t i = 0; i < e; ++i) {
    // The item of a hidden series keeps its old bytes. The drawing loops skip the same series, so
    // they do not read it.
    if (!g_.series[i].shown) continue;
    const std::int32_t line = (columns ? p_.firstColumn : p_.firstRow) + static_cast<std::int32_t>(i);
    const bool at = reached && (columns ? d.SeekCol(line) : d.SeekElem(line, c));
    // A place that cannot be reached, an empty cell and a text all count as a missing value.
    if (!at || !d.GetElem() || !gr_dta::IsNumeric(d.item.type)) {
      put(i, 0, 0);
      continue;
    }
    const double v = gr_dta::ItemReal(d.item);
    put(i, v, 1);
    // Values 3, -2 and 5 leave 8 in the positive total and -2 in the negative one.
    if (v < 0) p_.negativeSum += v;
    else p_.positiveSum += v;
  }
}

// The value of series i in the category read last; FALSE (and 0) when empty.
bool CPainter::Item(std::uint32_t i, double& value) const {
  std::memcpy(&value, g_.categoryValues + i * kItemBytes, sizeof value);
  // An infinite or undefined number counts as empty too. The value is then 0, which lets callers
  // that ignore the result draw zero height.
  const bool valid = g_.categoryValues[i * kItemBytes + sizeof value] != 0 && std::isfinite(value);
  if (!valid) value = 0;
  return valid;
}

double CPainter::XValue(std::int32_t c) {
  gr_dta::CAbstractData& d = *g_.data;
  // The x values lie in the line just before the first series. Reading one moves the data source,
  // which does no harm to values already in the category buffer.
  const bool at = gp_.seriesInColumns == 1 ? d.SeekElem(c, p_.firstColumn - 1) : d.SeekElem(p_.firstRow - 1, c);
  if (!at || !d.GetElem() || !gr_dta::IsNumeric(d.item.type)) return 0;
  return gr_dta::ItemReal(d.item);
}

// The axis measure of a value: log10 on a logarithmic axis, where a value
// of 0 or below is not valid.
double CPainter::M(const gr_dlg::TAxis& a, double v, bool& valid) const {
  // On a linear axis a value is its own measure and is valid whatever it is.
  if (!Logarithmic(a)) {
    valid = true;
    return v;
  }
  valid = v > 0;
  return valid ? std::log10(v) : 0;
}

// --- Loops ------------------------------------------------------------------------------------------------

void CPainter::BarWidths() {
  const std::uint32_t e = SeriesExtent();
  std::int32_t n = 0;
  for (std::uint32_t i = 0; i < e; ++i)
    if (g_.series[i].shown) ++n;
  const double step = gr_dlg::IsHorizontalGraph(type_) ? ay_.pixPerUnit : ax_.pixPerUnit;
  // A group of columns takes three quarters of the category step and leaves the rest as a gap. The
  // examples below assume a step of 40, which makes the group 30 wide.
  const std::int32_t groups = Px(3 * step / 4);
  // At least one, so that a chart with every series hidden does not divide by zero.
  const std::int32_t shown = std::max(n, 1);
  std::int32_t g = groups, b = 0;
  switch (type_) {
    case gr_dlg::ctStackedColumns:
    case gr_dlg::ctStackedColumns3D:
    case gr_dlg::ctStackedBars:
    case gr_dlg::ctStackedBars3D:
      g = p_.groupWidth;
      // A stack is one column for the whole category, half a step wide: 20 of 40.
      b = Px(step / 2);
      break;
    case gr_dlg::ctOverlapColumns:
    case gr_dlg::ctOverlapBars:
      // Neighbours overlap by half. Three series get a width of 15 and are moved by 7 each, so
      // together they take 29 of the 30 pixels.
      b = Px(groups / ((shown + 1) / 2.0));
      break;
    case gr_dlg::ctColumns3D:
    case gr_dlg::ctBars3D:
      // Leaves room for the depth, which sticks out by half a width. Three series get 8 each: 24
      // for the fronts and 4 for the depth.
      b = 2 * (groups / (2 * shown + 1));
      break;
    default:
      b = groups / shown;
      break;
  }
  // With many categories the division can give 0, and one pixel keeps the columns visible.
  p_.groupWidth = std::max(g, 1);
  p_.barWidth = std::max(b, 1);
}

void CPainter::CategoryLoop() {
  // These types draw one whole line per series, so they cannot go category by category.
  if (type_ == gr_dlg::ctLine || type_ == gr_dlg::ctXY) {
    Polylines();
    return;
  }
  const bool columns = gp_.seriesInColumns == 1;
  const std::int32_t c1 = columns ? p_.firstRow : p_.firstColumn;
  const std::int32_t c2 = columns ? p_.lastRow : p_.lastColumn;
  const std::int64_t n = g_.categoryCount;
  const bool horizontal = gr_dlg::IsHorizontalGraph(type_);
  const bool xy = type_ == gr_dlg::ctXYLine && gp_.noCategories == 0;
  // Bounded by the same number of categories as the polylines, even if the range is longer.
  for (std::int32_t c = c1; c <= c2 && c - c1 < kMaxCategories; ++c) {
    k_ = c - c1;
    p_.category = c;
    if (horizontal) {
      p_.y = Px(ay_.originPix - static_cast<double>(Px((n - k_ - 1) * ay_.pixPerUnit)) + g_.vScroll);
      // Both stacking cursors of a horizontal chart start at the value axis's origin. For upright
      // charts the vertical pair does so below.
      p_.posX = p_.negX = ax_.originPix;
      p_.posY = p_.negY = 0;
    } else {
      if (xy && g_.xNumeric == 1) {
        bool valid = true;
        // Must come before ReadCategory, as it moves the data source to another cell.
        p_.xValue = XValue(c);
        const double m = M(ax_, p_.xValue, valid);
        p_.x = Px(ax_.originPix + static_cast<double>(Px(m * ax_.pixPerUnit)) - g_.hScroll);
      } else {
        p_.x = Px(ax_.originPix + static_cast<double>(Px(k_ * ax_.pixPerUnit)) - g_.hScroll);
      }
      p_.posY = p_.negY = ay_.originPix;
      p_.posX = p_.negX = 0;
    }
    // ReadCategory adds to the totals, so without this reset a percent chart would divide by the
    // sum of the categories so far.
    p_.positiveSum = p_.negativeSum = p_.logSum = 0;
    ReadCategory(c);
    p_.slot = 0;
    p_.previousArea = 0;
    // The slot advances for shown series only, so hidden ones do not push their neighbours aside.
    for (std::uint32_t s = 0; s < g_.seriesCount && s < gr_dlg::kMaxSeries; ++s) {
      if (!g_.series[s].shown) continue;
      Step(s);
      ++p_.slot;
    }
  }
}

void CPainter::Step(std::uint32_t s) {
  switch (type_) {
    case gr_dlg::ctPoints: PointMarker(s); break;
    case gr_dlg::ctArea:
      Area(s);
      // Noted after drawing, so that the next band in this category finds the one it lies on.
      p_.previousArea = s;
      break;
    case gr_dlg::ctLineMarked:
    case gr_dlg::ctXYLine: MarkedLine(s); break;
    case gr_dlg::ctColumns: Column(s, false); break;
    case gr_dlg::ctBars: Bar(s, false); break;
    case gr_dlg::ctStackedColumns: StackedColumn(s); break;
    case gr_dlg::ctStackedBars: StackedBar(s); break;
    case gr_dlg::ctColumns3D: Column3D(s); break;
    case gr_dlg::ctBars3D: Bar3D(s); break;
    case gr_dlg::ctStackedColumns3D: StackedColumn3D(s); break;
    case gr_dlg::ctStackedBars3D: StackedBar3D(s); break;
    default: break;
  }
}

void CPainter::OverlapLoop() {
  const bool columns = gp_.seriesInColumns == 1;
  const std::int32_t c1 = columns ? p_.firstRow : p_.firstColumn;
  const std::int32_t c2 = columns ? p_.lastRow : p_.lastColumn;
  const std::int64_t n = g_.categoryCount;
  const std::uint32_t records = std::min<std::uint32_t>(g_.seriesCount, gr_dlg::kMaxSeries);
  std::uint32_t shown = 0;
  for (std::uint32_t s = 0; s < records; ++s)
    if (g_.series[s].shown) ++shown;
  for (std::int32_t c = c1; c <= c2 && c - c1 < kMaxCategories; ++c) {
    k_ = c - c1;
    // A row that cannot be reached is skipped entirely, without zero-height columns.
    if (columns && !g_.data->SeekRow(c)) continue;
    if (type_ == gr_dlg::ctOverlapBars)
      p_.y = Px(ay_.originPix - static_cast<double>(Px((n - k_ - 1) * ay_.pixPerUnit)) + g_.vScroll);
    else
      p_.x = Px(ax_.originPix + static_cast<double>(Px(k_ * ax_.pixPerUnit)) - g_.hScroll);
    p_.positiveSum = p_.negativeSum = p_.logSum = 0;
    p_.posX = p_.posY = p_.negX = p_.negY = 0;
    ReadCategory(c);
    // Starts one past the end and is lowered before each drawing. Three shown series get slots 2,
    // 1 and 0, so the first one is drawn last and lies on top.
    p_.slot = shown;
    for (std::uint32_t s = records; s-- > 0;) {
      if (!g_.series[s].shown) continue;
      --p_.slot;
      if (type_ == gr_dlg::ctOverlapBars) Bar(s, true);
      else Column(s, true);
    }
  }
}

// --- Lines, points and areas --------------------------------------------------------------------------

void CPainter::Polylines() {
  const bool columns = gp_.seriesInColumns == 1;
  const std::int32_t c1 = columns ? p_.firstRow : p_.firstColumn;
  const std::int32_t c2 = columns ? p_.lastRow : p_.lastColumn;
  // One point per category at most, so this count also sets the size of the buffer.
  const std::int32_t count = std::clamp(c2 - c1 + 1, 0, kMaxCategories);
  if (count == 0) return;
  void* memory = nullptr;
  const std::size_t bytes = static_cast<std::size_t>(count) * 2 * sizeof(std::int32_t);
  rtbase::StorageAllocate(memory, bytes);
  rtbase::FillBytes(memory, static_cast<qk::DWORD>(bytes), 0);
  auto* xy = static_cast<std::int32_t*>(memory);
  const bool numericX = type_ == gr_dlg::ctXY && g_.xNumeric == 1 && gp_.noCategories == 0;
  const bool logY = Logarithmic(ay_);
  // Heights are measured from the axis minimum, so its logarithm is subtracted. A minimum without
  // a logarithm counts as 0.
  const double minLog = logY && ay_.minimum > 0 ? std::log10(ay_.minimum) : 0;
  // In print the points are converted to device units, and the matching call after the loop must
  // restore the display units.
  if (inPoints_) vgr::SetDeviceUnits();
  for (std::uint32_t s = 0; s < g_.seriesCount && s < gr_dlg::kMaxSeries; ++s) {
    if (!g_.series[s].shown) continue;
    std::uint32_t n = 0;
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t c = c1 + k;
      ReadCategory(c);
      double v = 0;
      bool valid = Item(s, v);
      // Item has already set the value to 0, so calling it valid is all the zero rule needs.
      if (!valid && gp_.emptyCells == ecZero) valid = true;
      // No logarithm of 0 or below: the line breaks there.
      const bool logBreak = valid && logY && v <= 0;
      std::int32_t x = 0, y = 0;
      if (!valid || logBreak) {
        // Interpolating means leaving the point out, so the line runs straight from one neighbour
        // to the next. In gap mode, and for a value without a logarithm, a break is stored
        // instead.
        if (!logBreak && gp_.emptyCells != ecGap) continue;
        y = kNoPoint;
      } else {
        const std::int32_t d = logY ? Px((std::log10(v) - minLog) * ay_.pixPerUnit) : Px((v - ay_.minimum) * ay_.pixPerUnit);
        y = Px(static_cast<double>(p_.bottom) - d - g_.vScroll);
        if (numericX) {
          bool ok = true;
          const double m = M(ax_, XValue(c), ok);
          x = Px(ax_.originPix + static_cast<double>(Px(m * ax_.pixPerUnit)) - g_.hScroll);
        } else {
          x = Px(ax_.originPix + static_cast<double>(Px(k * ax_.pixPerUnit)) - g_.hScroll);
        }
        // Breaks do not pass through here, so their marker value is not converted and can still be
        // recognised.
        if (inPoints_) {
          x = vgr::PtToPxH(x);
          y = vgr::PtToPxV(y);
        }
      }
      // The index n counts stored points, not categories. It cannot run ahead of k, so the buffer
      // is large enough.
      xy[2 * n] = x;
      xy[2 * n + 1] = y;
      ++n;
    }
    // Set before the call, because DrawPoints reads the ink colour back for its single pixels.
    vgr::SetGCInkColor(g_.series[s].fillColor);
    vgr::SetGCInkStyle(g_.series[s].lineStyle);
    vgr::SetGCWriteMode(vgr::wmCopy);
    DrawPoints(xy, n);
  }
  if (inPoints_) vgr::SetDisplayUnits();
  rtbase::StorageFree(memory);
}

// Runs between breaks, two pixels thick; a lone point as two pixels.
void CPainter::DrawPoints(std::int32_t* xy, std::uint32_t count) {
  if (!vgr::DeviceOpen()) return;
  const vgr::TColor ink = vgr::GetGCInkColor();
  std::uint32_t i = 0;
  while (i < count) {
    if (xy[2 * i + 1] == kNoPoint) {
      ++i;
      continue;
    }
    std::uint32_t end = i;
    while (end < count && xy[2 * end + 1] != kNoPoint) ++end;
    // A run holds the points between two breaks. With points A, B, a break and C, the first run
    // has two points and the second one.
    const std::uint32_t run = end - i;
    std::int32_t* first = xy + 2 * i;
    // A polyline needs two points, so a lone value is set as two pixels one below the other.
    if (run == 1) {
      vgr::SetPixel(first[0], first[1] + 1, ink);
      vgr::SetPixel(first[0], first[1] + 2, ink);
    } else {
      vgr::Polyline(first, run);
      // The second pass moves the run one pixel down in the buffer itself. That spoils the
      // coordinates, but Polylines fills the buffer afresh for each series.
      for (std::uint32_t j = 0; j < run; ++j) ++first[2 * j + 1];
      vgr::Polyline(first, run);
    }
    i = end;
  }
}

// The height above the bottom row of a marker of series s; FALSE when the
// category draws nothing (the empty-cell rule applied to lastX).
bool CPainter::MarkerHeight(std::uint32_t s, std::int32_t& h) {
  double v = 0;
  bool valid = Item(s, v);
  if (!valid && gp_.emptyCells == ecZero) valid = true;
  bool positive = true;
  // Called for its validity alone: the flag turns false for 0 or below on a logarithmic axis.
  M(ay_, v, positive);
  if (!valid || !positive) {
    // Forgetting the last point makes the next one start a new line. When interpolating, a point
    // already drawn is kept, so the next segment bridges the gap.
    if (gp_.emptyCells != ecInterpolate || k_ == 0 || p_.lastX[s] == kNoPoint) p_.lastX[s] = kNoPoint;
    return false;
  }
  if (Logarithmic(ay_))
    h = Px(p_.bottom - (static_cast<double>(ay_.originPix) - Round(std::log10(v) * ay_.pixPerUnit) + g_.vScroll));
  else
    h = Px(static_cast<double>(Px((v - ay_.minimum) * ay_.pixPerUnit)) - g_.vScroll);
  return true;
}

bool Near(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  // Differences are taken in 64 bits because lastX may hold kNoPoint, the largest 32-bit number.
  // Six pixels apart in both directions counts as near, seven in either does not.
  return std::llabs(static_cast<std::int64_t>(x0) - x1) < kMarkerSkip &&
         std::llabs(static_cast<std::int64_t>(y0) - y1) < kMarkerSkip;
}

void CPainter::PointMarker(std::uint32_t s) {
  std::int32_t h = 0;
  if (!MarkerHeight(s, h)) return;
  // The last position stays as it was when a marker is skipped. Small moves therefore add up, and
  // a marker appears once the distance from the last drawn one is large enough.
  if (Near(p_.lastX[s], p_.lastY[s], p_.x, h)) return;
  gr_dlg::DrawSeriesMarker(static_cast<std::int32_t>(s), p_.x, p_.bottom - h, g_.series[s]);
  p_.lastX[s] = p_.x;
  p_.lastY[s] = h;
}

void CPainter::MarkedLine(std::uint32_t s) {
  std::int32_t h = 0;
  if (!MarkerHeight(s, h)) return;
  const gr_dlg::TSerie& serie = g_.series[s];
  const std::int32_t kind = static_cast<std::int32_t>(s);
  // With no previous point there is nothing to connect, so a marker stands alone.
  if (p_.lastX[s] == kNoPoint || k_ == 0) {
    gr_dlg::DrawSeriesMarker(kind, p_.x, p_.bottom - h, serie);
  } else {
    if (Near(p_.lastX[s], p_.lastY[s], p_.x, h)) return;
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::SetGCInkColor(0);
    vgr::SetGCWriteMode(vgr::wmPaint);
    // The line is drawn before the two markers so that they cover its ends. The earlier marker is
    // repeated because the new line has just crossed it.
    vgr::Line(p_.lastX[s], p_.bottom - p_.lastY[s], p_.x, p_.bottom - h);
    gr_dlg::DrawSeriesMarker(kind, p_.lastX[s], p_.bottom - p_.lastY[s], serie);
    gr_dlg::DrawSeriesMarker(kind, p_.x, p_.bottom - h, serie);
  }
  p_.lastX[s] = p_.x;
  p_.lastY[s] = h;
}

void CPainter::Area(std::uint32_t s) {
  double v = 0;
  // The result is ignored on purpose of drawing: an empty cell gives 0, and the band has no
  // thickness there.
  Item(s, v);
  std::int32_t h = 0;
  if (Logarithmic(ay_)) {
    v += p_.logSum;
    if (v > 0) {
      // A band's height is the distance between the logarithms of the totals above and below it.
      // Adding 90 to a total of 10 gives log 100 less log 10, one decade.
      h = p_.logSum > 0 ? Round((std::log10(v) - std::log10(p_.logSum)) * ay_.pixPerUnit)
                        : Round(std::log10(v) * ay_.pixPerUnit);
      p_.logSum = v;
    }
  } else {
    h = Px(v * ay_.pixPerUnit);
  }
  // The lowest band starts from the origin, or just inside the bottom edge if the origin lies
  // below it.
  const std::int32_t base = std::min(std::int32_t{ay_.originPix}, p_.bottom - 1);
  // The band's top edge never reaches row 0.
  auto top = [](std::int64_t y) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 1, kNoPoint)); };
  const bool first = p_.slot == 0;
  // The band below has already stored its top for this category, so subtracting the height gives
  // this band's top.
  const std::int32_t boundary = first ? 0 : top(static_cast<std::int64_t>(p_.lastY[p_.previousArea]) - h);
  // The first category has no left neighbour, so edges are stored and nothing is filled. With a
  // base of 100 and heights 20 and 10 the tops become 80 and 70.
  if (k_ == 0) {
    const std::int32_t from = first ? base : p_.faceY1[3];
    p_.faceY1[3] = top(static_cast<std::int64_t>(from) - h);
    p_.lastX[s] = p_.x;
    p_.lastY[s] = first ? p_.faceY1[3] : boundary;
    return;
  }
  const std::int32_t x0 = std::max(p_.lastX[s], 1);
  const std::int32_t x1 = std::min(p_.x, p_.right - 1);
  // Upper bands take their lower edge from the band just drawn: corner 3 is its top left and
  // corner 2 its top right. The polygon goes round as bottom left, bottom right, top right, top
  // left.
  const std::int32_t y0 = first ? base : p_.faceY1[3];
  const std::int32_t y1 = first ? base : p_.faceY1[2];
  const std::int32_t y2 = top(static_cast<std::int64_t>(y1) - h);
  const std::int32_t y3 = p_.lastY[s];
  const std::int32_t xs[4] = {x0, x1, x1, x0};
  const std::int32_t ys[4] = {y0, y1, y2, y3};
  const gr_dlg::TSerie& serie = g_.series[s];
  FlatFill(serie, serie.fillColor, serie.color);
  vgr::PolygonFill(4, 0, xs, 0, ys, false);
  // Kept for the next band in this category. Continuing the example with heights 30 and 10, the
  // first band stores 70 and 80 as its top corners, and the second rests on them with tops 60 and
  // 70.
  std::copy(std::begin(xs), std::end(xs), p_.faceX1);
  std::copy(std::begin(ys), std::end(ys), p_.faceY1);
  p_.lastX[s] = p_.x;
  p_.lastY[s] = first ? y2 : boundary;
}

// --- Columns and bars -----------------------------------------------------------------------------------

void CPainter::Outline(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
  // On a column three pixels wide or less the black frame would hide most of the fill.
  if (p_.barWidth <= 3) return;
  vgr::SetGCInkColor(0);
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::Frame(x, y, w, h, 1);
  // Renderers go on filling after an outline, so paint mode is put back.
  vgr::SetGCWriteMode(vgr::wmPaint);
}

void CPainter::Column(std::uint32_t s, bool overlap) {
  // Categories squeezed onto the same pixel column are drawn once, by the first of them.
  if (p_.lastX[s] == p_.x) return;
  double v = 0;
  Item(s, v);
  bool valid = true;
  const double m = M(ay_, v, valid);
  // A value without a logarithm becomes a column of no height.
  const std::int32_t h = valid ? Px(m * ay_.pixPerUnit) : 0;
  const gr_dlg::TSerie& serie = g_.series[s];
  FlatFill(serie, serie.fillColor, serie.color);
  const std::int32_t step = overlap ? p_.barWidth / 2 : p_.barWidth;
  // The group is centred on the category. With x at 100, a group of 30, columns of 10 and slot 2,
  // the left side is 100 - 15 + 20 = 105.
  p_.left = Px(static_cast<double>(p_.x) - p_.groupWidth / 2 + static_cast<double>(p_.slot) * step);
  const std::int32_t o = ay_.originPix;
  // Rectangles take a top and a positive length. A height of 12 starts 12 rows above the origin,
  // and -12 starts at the origin and hangs down.
  const std::int32_t y = h > 0 ? Px(static_cast<double>(o) - h) : o;
  const std::int32_t len = h > 0 ? h : Px(-static_cast<double>(h));
  vgr::Rectangle(p_.left, y, p_.barWidth, len);
  Outline(p_.left, y, p_.barWidth, len);
  p_.lastX[s] = p_.x;
  p_.lastY[s] = h;
}

void CPainter::Bar(std::uint32_t s, bool overlap) {
  // The same squeeze test as for columns, but by row, since categories run downwards here.
  if (p_.lastY[s] == p_.y) return;
  double v = 0;
  Item(s, v);
  bool valid = true;
  const double m = M(ax_, v, valid);
  const std::int32_t o = ax_.originPix;
  const std::int32_t e = valid ? Px(o + static_cast<double>(Px(m * ax_.pixPerUnit))) : o;
  const gr_dlg::TSerie& serie = g_.series[s];
  FlatFill(serie, serie.fillColor, serie.color);
  const std::int32_t step = overlap ? p_.barWidth / 2 : p_.barWidth;
  const std::int32_t top = Px(static_cast<double>(p_.y) - p_.groupWidth / 2 + static_cast<double>(p_.slot) * step);
  p_.left = top;
  // A bar to the left of the origin starts at its own end, so the width stays positive.
  const std::int32_t x = e >= o ? o : e;
  const std::int32_t w = Px(e >= o ? static_cast<double>(e) - o : static_cast<double>(o) - e);
  vgr::Rectangle(x, top, w, p_.barWidth);
  Outline(x, top, w, p_.barWidth);
  p_.lastX[s] = e;
  // Stores the category's row and not a height. The test at the top of this method depends on
  // that.
  p_.lastY[s] = p_.y;
}

// The pixel extent of a stacked segment of series s; FALSE when the
// category draws nothing (a percent total of 0).
bool CPainter::StackHeight(std::uint32_t s, std::int32_t& h, bool& negative) {
  double v = 0;
  Item(s, v);
  if (gp_.percent) {
    // With values 3, -2 and 5 the total is 10, so the first segment becomes 30 percent and the
    // second -20.
    const double total = std::fabs(p_.negativeSum) + p_.positiveSum;
    if (!(total > 0)) return false;
    v = v / (total / kHundred);
  }
  // Horizontal charts measure values along the x axis record, upright ones along the y axis
  // record.
  const gr_dlg::TAxis& a = gr_dlg::IsHorizontalGraph(type_) ? ax_ : ay_;
  negative = v < 0;
  h = 0;
  if (Logarithmic(a)) {
    v += p_.logSum;
    if (v > 0) {
      // The segment reaches from the logarithm of the stack so far to that of the new total. A
      // total of 0 or below adds nothing.
      h = p_.logSum > 0 ? Round((std::log10(v) - std::log10(p_.logSum)) * a.pixPerUnit)
                        : Round(std::log10(v) * a.pixPerUnit);
      p_.logSum = v;
    }
    // A logarithmic stack grows in one direction only, so its segments all use the positive
    // cursor.
    negative = false;
  } else {
    h = Round(std::fabs(v) * a.pixPerUnit);
  }
  // A first total below 1 has a negative logarithm, which would give a negative length.
  h = std::max(h, 0);
  return true;
}

void CPainter::StackedColumn(std::uint32_t s) {
  std::int32_t h = 0;
  bool negative = false;
  if (!StackHeight(s, h, negative)) return;
  const gr_dlg::TSerie& serie = g_.series[s];
  FlatFill(serie, serie.fillColor, serie.color);
  const std::int32_t x = p_.x - p_.barWidth / 2;
  if (!negative) {
    // Cut to the rows left above the cursor, so the stack ends at the top edge.
    h = std::min(h, std::max(p_.posY, 0));
    vgr::Rectangle(x, p_.posY - h, p_.barWidth, h);
    // One row taller than the fill, so neighbouring frames share a line instead of showing a
    // double one.
    Outline(x, p_.posY - h, p_.barWidth, h + 1);
    p_.lastX[s] = p_.x;
    p_.posY -= h;
  } else {
    // Negative segments have their own cursor and are cut at the bottom edge.
    h = std::min(h, std::max(p_.bottom - p_.negY, 0));
    vgr::Rectangle(x, p_.negY, p_.barWidth, h);
    Outline(x, p_.negY, p_.barWidth, h + 1);
    p_.negY += h;
  }
}

void CPainter::StackedBar(std::uint32_t s) {
  std::int32_t h = 0;
  bool negative = false;
  if (!StackHeight(s, h, negative)) return;
  const gr_dlg::TSerie& serie = g_.series[s];
  FlatFill(serie, serie.fillColor, serie.color);
  const std::int32_t y = p_.y - p_.barWidth / 2;
  if (!negative) {
    // The cut is at the right edge here, and for negative segments at the left edge.
    const std::int32_t w = std::min(h, std::max(p_.right - p_.posX, 0));
    vgr::Rectangle(p_.posX, y, w, p_.barWidth);
    Outline(p_.posX, y, w + 1, p_.barWidth);
    p_.posX += w;
  } else {
    const std::int32_t w = std::min(h, std::max(p_.negX, 0));
    vgr::Rectangle(p_.negX - w, y, w, p_.barWidth);
    Outline(p_.negX - w, y, w + 1, p_.barWidth);
    p_.negX -= w;
  }
  p_.lastY[s] = p_.y;
}

void CPainter::Face(const std::int32_t* xs, const std::int32_t* ys, const gr_dlg::TSerie& s, std::uint32_t paper,
                    std::uint32_t pattern) const {
  // Passing the same colour as paper and pattern gives a plain face, which is how the side faces
  // are shaded.
  FlatFill(s, paper, pattern);
  vgr::PolygonFill(4, 0, xs, 0, ys, false);
}

// Draws a single side of a face by its corner numbers. Shared sides can thus be left out instead
// of being drawn twice.
void CPainter::Edge(const std::int32_t* xs, const std::int32_t* ys, int a, int b) const {
  vgr::SetGCInkColor(0);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::Line(xs[a], ys[a], xs[b], ys[b]);
}

void CPainter::Column3D(std::uint32_t s) {
  if (p_.lastX[s] == p_.x) return;
  double v = 0;
  Item(s, v);
  bool valid = true;
  const double m = M(ay_, v, valid);
  const std::int32_t o = ay_.originPix;
  const std::int32_t b = p_.barWidth;
  const std::int32_t top = valid ? Px(static_cast<double>(o) - Px(m * ay_.pixPerUnit) - g_.vScroll) : o;
  const std::int32_t x0 = p_.x - p_.groupWidth / 2 + static_cast<std::int32_t>(p_.slot) * b;
  // The depth goes half a width to the right and a third of a width up. A column 12 wide has its
  // back edge 6 right and 4 up, and b32 marks the far right at 18.
  const std::int32_t b2 = b / 2, b3 = b / 3, b32 = 3 * b / 2;
  const std::int32_t tx[4] = {x0, x0 + b2, x0 + b32, x0 + b};
  const std::int32_t sx[4] = {x0 + b, x0 + b32, x0 + b32, x0 + b};
  const bool above = top <= o;
  // The upper face of a negative column sits at the origin, where the column begins, and its
  // raised edge is kept from leaving the top of the sheet.
  const std::int32_t lifted = above ? top - b3 : std::max(o - b3, 0);
  const std::int32_t ty[4] = {above ? top : o, lifted, lifted, above ? top : o};
  const std::int32_t sy[4] = {above ? top : o, lifted, above ? o - b3 : top - b3, above ? o : top};
  const gr_dlg::TSerie& serie = g_.series[s];
  // The front uses one colour for both paper and pattern, so it looks plain. The pattern shows on
  // the top face.
  FlatFill(serie, serie.fillColor, serie.fillColor);
  const std::int32_t fy = above ? top : o, fh = above ? o - top : top - o;
  vgr::Rectangle(x0, fy, b, fh);
  Face(tx, ty, serie, serie.fillColor, serie.color);
  Face(sx, sy, serie, serie.color, serie.color);
  if (b > 3) {
    Outline(x0, fy, b, fh);
    Edge(sx, sy, 1, 2);
    Edge(sx, sy, above ? 2 : 0, above ? 3 : 1);
    Edge(tx, ty, 0, 1);
    Edge(tx, ty, 1, 2);
    Edge(tx, ty, 2, 3);
  }
  std::copy(std::begin(tx), std::end(tx), p_.faceX1);
  std::copy(std::begin(ty), std::end(ty), p_.faceY1);
  p_.lastX[s] = p_.x;
  p_.lastY[s] = top;
}

void CPainter::Bar3D(std::uint32_t s) {
  if (p_.lastY[s] == p_.y) return;
  double v = 0;
  Item(s, v);
  bool valid = true;
  const double m = M(ax_, v, valid);
  const std::int32_t o = ax_.originPix;
  const std::int32_t b = p_.barWidth;
  const std::int32_t b2 = b / 2, b3 = b / 3, b32 = 3 * b / 2;
  // A value without a logarithm ends at the origin, which gives a bar of no length.
  const std::int32_t e = valid ? Px(o + static_cast<double>(Px(m * ax_.pixPerUnit))) : o;
  const std::int32_t y0 = p_.y - p_.groupWidth / 2 + static_cast<std::int32_t>(p_.slot) * b;
  const std::int32_t ey[4] = {y0, y0 + b2, y0 + b32, y0 + b};
  const std::int32_t ly[4] = {y0 + b, y0 + b, y0 + b32, y0 + b32};
  std::int32_t ex[4], lx[4], fx = 0, fw = 0;
  if (e >= o) {
    // Only the faces of a bar to the right are cut at the plot's edge, so the depth is flattened
    // there.
    const std::int32_t a = std::min(e, p_.right), c = std::min(a + b3, p_.right);
    const std::int32_t exs[4] = {a, c, c, a};
    const std::int32_t lxs[4] = {o, a, c, o + b3};
    std::copy(exs, exs + 4, ex);
    std::copy(lxs, lxs + 4, lx);
    fx = o;
    fw = e - o;
  } else {
    // For a bar to the left the end face lies at the origin, which is its right end, and the lower
    // face spans from the value to the origin.
    const std::int32_t exs[4] = {o, o + b3, o + b3, o};
    const std::int32_t lxs[4] = {e, o, o + b3, e + b3};
    std::copy(exs, exs + 4, ex);
    std::copy(lxs, lxs + 4, lx);
    fx = e;
    fw = o - e;
  }
  const gr_dlg::TSerie& serie = g_.series[s];
  FlatFill(serie, serie.fillColor, serie.fillColor);
  vgr::Rectangle(fx, y0, fw, b);
  Face(ex, ey, serie, serie.fillColor, serie.color);
  Face(lx, ly, serie, serie.color, serie.color);
  if (b > 3) {
    Outline(fx, y0, fw, b);
    Edge(ex, ey, 0, 1);
    Edge(ex, ey, 1, 2);
    Edge(ex, ey, 2, 3);
    Edge(lx, ly, 0, 3);
    Edge(lx, ly, 3, 2);
  }
  p_.lastX[s] = e;
  p_.lastY[s] = p_.y;
}

void CPainter::StackedColumn3D(std::uint32_t s) {
  std::int32_t h = 0;
  bool negative = false;
  // An empty segment is left out altogether, as its faces would still show as a slanted strip.
  if (!StackHeight(s, h, negative) || h == 0) return;
  const std::int32_t b = p_.barWidth, b2 = b / 2, b3 = b / 3;
  // Moved left of the centre to make room for the depth. With a width of 12 the front runs from x
  // - 8 to x + 4 and the depth reaches x + 10.
  const std::int32_t x0 = p_.x - 2 * b / 3;
  const std::int32_t tx[4] = {x0, x0 + b2, x0 + b2 + b, x0 + b};
  const std::int32_t sx[4] = {x0 + b, x0 + b, x0 + b2 + b, x0 + b2 + b};
  // The front's top row; below the origin only series record 0 has a top.
  std::int32_t fy = 0;
  const bool topFace = !negative || s == 0;
  if (!negative) {
    h = std::min(h, std::max(p_.posY, 0));
    fy = p_.posY - h;
    // The cursor moves to the new top, so the next segment covers this one's upper face with its
    // own front.
    p_.posY = fy;
    p_.lastX[s] = p_.x;
  } else {
    h = std::min(h, std::max(p_.bottom - p_.negY, 0));
    // The front starts at the cursor, which then moves down by the height just used.
    fy = p_.negY;
    p_.negY += h;
  }
  const std::int32_t ty[4] = {fy, fy - b3, fy - b3, fy};
  const std::int32_t sy[4] = {fy + h, fy, fy - b3, fy + h - b3};
  const gr_dlg::TSerie& serie = g_.series[s];
  FlatFill(serie, serie.fillColor, serie.fillColor);
  vgr::Rectangle(x0, fy, b, h);
  // The side face comes last, so it lies over the front and the top where they meet.
  if (topFace) Face(tx, ty, serie, serie.fillColor, serie.color);
  Face(sx, sy, serie, serie.color, serie.color);
  if (b > 3) {
    Outline(x0, fy, b, h + 1);
    if (topFace) {
      Edge(tx, ty, 0, 1);
      Edge(tx, ty, 1, 2);
    }
    Edge(tx, ty, 2, 3);
    Edge(sx, sy, 2, 3);
    Edge(sx, sy, 0, 3);
  }
}

void CPainter::StackedBar3D(std::uint32_t s) {
  std::int32_t h = 0;
  bool negative = false;
  if (!StackHeight(s, h, negative) || h == 0) return;
  const std::int32_t b = p_.barWidth, b2 = b / 2, b3 = b / 3;
  const std::int32_t y0 = p_.y - 2 * b / 3;
  const std::int32_t ey[4] = {y0, y0 + b2, y0 + b2 + b, y0 + b};
  const std::int32_t ly[4] = {y0 + b, y0 + b, y0 + b2 + b, y0 + b2 + b};
  const gr_dlg::TSerie& serie = g_.series[s];
  // Follows the rule of the stacked columns: a negative segment has an end face only if it belongs
  // to record 0, since the later ones continue from its left end.
  const bool endFace = !negative || s == 0;
  std::int32_t fx = 0, w = 0;
  std::int32_t ex[4], lx[4];
  if (!negative) {
    // Cut to the space left before the right edge, and for negative segments before the left one.
    w = std::min(h, std::max(p_.right - p_.posX, 0));
    const std::int32_t e = p_.posX + w;
    const std::int32_t exs[4] = {e, e + b3, e + b3, e};
    const std::int32_t lxs[4] = {p_.posX, e, e + b3, p_.posX + b3};
    std::copy(exs, exs + 4, ex);
    std::copy(lxs, lxs + 4, lx);
    // The start is kept before the cursor moves, because the front is drawn after this block.
    fx = p_.posX;
    p_.posX += w;
  } else {
    w = std::min(h, std::max(p_.negX, 0));
    const std::int32_t n = p_.negX;
    const std::int32_t exs[4] = {n, n + b3, n + b3, n};
    const std::int32_t lxs[4] = {n - w, n, n + b3, n - w + b3};
    std::copy(exs, exs + 4, ex);
    std::copy(lxs, lxs + 4, lx);
    fx = n - w;
    p_.negX -= w;
  }
  FlatFill(serie, serie.fillColor, serie.fillColor);
  vgr::Rectangle(fx, y0, w, b);
  if (endFace) Face(ex, ey, serie, serie.fillColor, serie.color);
  Face(lx, ly, serie, serie.color, serie.color);
  if (b > 3) {
    Outline(fx, y0, w + 1, b);
    if (endFace) {
      Edge(ex, ey, 0, 1);
      Edge(ex, ey, 1, 2);
    }
    Edge(ex, ey, 2, 3);
    Edge(lx, ly, 2, 3);
    Edge(lx, ly, 0, 3);
  }
  p_.lastY[s] = p_.y;
}

// --- The pie -----------------------------------------------------------------------------------------------

void CPainter::Pie() {
  if (g_.dataMin < 0) {
    Refuse(kPieRefusal1, kPieRefusal2);
    return;
  }
  const std::int32_t w = sheet_.Rect.w, h = sheet_.Rect.h;
  const std::int32_t cx = w / 2, cy = h / 2;
  // In a view of 200 by 100 the radius is 40.
  const std::int32_t r = std::min(w, h) / 2 - kPieMargin;
  vgr::HFONT font = nullptr;
  // The font stays null without labels. The loop below leaves before its text part in that case,
  // so the null font is not used.
  if (ay_.showLabels) {
    vgr::SetGCTextColor(ay_.textColor);
    gr_dta::GetFont(g_.fontList, ay_.font, 0, font);
    vgr::SetGCFont(font);
  }
  const std::uint32_t records = std::min<std::uint32_t>(g_.seriesCount, gr_dlg::kMaxSeries);
  // A single series is the whole pie, so a full circle is drawn without leader or label.
  if (records < 2) {
    const gr_dlg::TSerie& serie = g_.series[0];
    FlatFill(serie, serie.fillColor, serie.color);
    vgr::CircleFill(cx, cy, r, false);
    return;
  }
  double total = 0;
  for (std::uint32_t i = 0; i < records; ++i) total += std::fabs(g_.seriesSum[i]);
  // Guards the division below against a sum of zero and against one that overflowed.
  if (!(total > 0) || !std::isfinite(total)) return;
  constexpr double kTurn = 2 * std::numbers::pi;
  double a = 0;
  // The first slice starts at the top of the circle, and the angle grows clockwise.
  std::int32_t px = cx, py = cy - r;
  for (std::uint32_t i = 0; i < records; ++i) {
    const double t = g_.seriesSum[i];
    if (!g_.series[i].shown || !(t > 0)) continue;
    const gr_dlg::TSerie& serie = g_.series[i];
    FlatFill(serie, serie.fillColor, serie.color);
    a += kTurn * t / total;
    // Sine gives the horizontal part and cosine the vertical one. A quarter turn ends at cx + r,
    // cy, the rightmost point.
    const std::int32_t dx = Px(std::sin(a) * r);
    const std::int32_t ex = cx + dx, ey = cy - Px(std::cos(a) * r);
    // A slice that is the entire pie ends where it began, which looks the same as an empty one.
    // The comparison with the total tells them apart. Other slices whose two ends fall on one
    // pixel are skipped.
    if (dx == 0 && t == total) vgr::CircleFill(cx, cy, r, false);
    else if (ex != px || ey != py) vgr::PieFill(cx, cy, r, r, ex, ey, px, py, false);
    px = ex;
    py = ey;
  }
  // Labels get a pass of their own, so slices drawn later cannot paint over the leader lines.
  a = 0;
  for (std::uint32_t i = 0; i < records; ++i) {
    if (!g_.series[i].shown) continue;
    const double t = g_.seriesSum[i];
    const double share = kTurn * t / total;
    a += share;
    // The leader starts in the middle of the slice's angle, two thirds of the way out from the
    // centre.
    const std::int32_t q = 2 * r / 3;
    const std::int32_t mx = Px(std::sin(a - share / 2) * q);
    const std::int32_t my = Px(std::cos(a - share / 2) * q);
    // Filled with zeros, so without a number list the label is an empty string.
    char text[kLabelHigh + 1] = {};
    if (ay_.showLabels && g_.data->numberList != nullptr)
      g_.data->numberList->NumberToStr(gp_.percent ? t / total * kHundred : t, ay_.numFormat, kLabelHigh, text);
    // The leader and the label go to the side on which the slice's middle lies. A middle straight
    // above or below counts as right.
    const std::int32_t side = mx < 0 ? -1 : 1;
    gr_dlg::DrawStyledLine(cx + mx, cy - my, cx + side * (r + kLeaderReach), cy - my, gr_dlg::lsSolid, 0, inPoints_);
    if (!ay_.showLabels) continue;
    // Limited to the label length, so the count stays within the buffer even if the text fills it.
    const std::uint32_t n = static_cast<std::uint32_t>(strnlen(text, kLabelHigh));
    const std::int32_t tw = vgr::GetTextW2(font, n, text);
    const std::int32_t ty = cy - my - vgr::GetTextD(font) / 2;
    // On the left the text width is subtracted, so labels on both sides keep the same distance
    // from the circle.
    vgr::OutTextXY2(mx >= 0 ? cx + r + kPieMargin : cx - r - tw - kPieMargin, ty, n, text);
  }
}

}  // namespace

void CSheet::PaintView() {
  // A sheet without a graph paints nothing, not even its background.
  if (graph == nullptr) return;
  CPainter(*this, *graph).Paint();
}

}  // namespace dv_chart
