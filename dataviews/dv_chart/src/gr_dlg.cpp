// The graph settings records' defaults, the chart-type classes, the
// decimal exponents and the axis scale, the automatic axis range and
// scaling of linear and logarithmic axes, the styled line and the series
// markers, and the module's initialiser.
#include "dv_chart/gr_dlg.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "dv_chart/dv_chart_.h"
#include "dv_grid/datatable.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace gr_dlg {

namespace {

// Supplies the default settings records, the tests that sort chart types into classes, and the
// arithmetic that turns a data range into an axis. AutoAxisRange chooses the range for a chart
// type, and ScaleAxis passes it to the linear or logarithmic scaler, which sets bounds, steps,
// pixels per unit and the origin in the axis record. Bounds and steps change just where the axis's
// automatic flags allow it, so fixed ones survive. The drawing helpers at the end set up the
// graphics context themselves before they draw.
constexpr std::uint32_t kGrey = 0xBFBFBF;
constexpr std::uint32_t kDarkGrey = 0x7F7F7F;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kLegendTitleX = 50;
constexpr std::int32_t kLegendTitleY = 80;
constexpr std::uint32_t kDefaultZoom = 100;
constexpr std::uint32_t kDefaultLineStyle = lsDotted;
// Each flag hands one bound or step to ScaleAxis; clearing it keeps the value stored in the axis.
constexpr std::uint32_t kAxisXFlags = afAutoMinimum | afAutoMaximum | afAutoMajor | afAutoMinor;
constexpr std::uint32_t kAxisYFlags = kAxisXFlags | afValueAxis;
// The major step's spacing is brought between these pixel counts; a minor
// step wants at least the smaller.
constexpr std::int32_t kMinSpacing = 10;
constexpr std::int32_t kMaxSpacing = 60;
// A halved step still wider than this is cut again to a fifth of the first step.
constexpr std::int32_t kHalvedSpacing = 40;
// Percent axes end at 100 unless they are three-dimensional.
constexpr std::int32_t kPercentCap = 100;
// DecimalExponent of an infinite value: the exponent of the largest double.
constexpr std::int32_t kLargestExponent = 308;
// The series' colour pairs (dark, main) by series number modulo 8.
constexpr std::uint32_t kSerieColors[8][2] = {
    {0x007F00, 0x00FF00}, {0x00007F, 0x0000FF}, {0x7F7F00, 0xFFFF00}, {0x007F7F, 0x00FFFF},
    {0x7F007F, 0xFF00FF}, {0x7F0000, 0xFF0000}, {0x7F7F7F, 0xBFBFBF}, {0x7F7F00, 0xFFFF00},
};
// Marker shapes.
enum : std::int32_t { mkSquare, mkUp, mkPlus, mkDown, mkDiamond, mkLeft, mkCross, mkCircle };
constexpr std::int32_t kMarkerShapes = 8;
constexpr std::int32_t kMarkerHalf = 3;
// Twice kMarkerHalf plus the centre pixel, which keeps the marker centred on its point.
constexpr std::int32_t kMarkerSide = 7;

// Clearing the field first and copying at most size - 1 characters leaves a terminating zero even
// when the text is cut. A size of 0 is not allowed.
void CopyText(char* dest, std::size_t size, const char* text) {
  std::memset(dest, 0, size);
  std::strncpy(dest, text, size - 1);
}

TTitle DefaultTitle(const char* text, std::uint32_t orientation) {
  TTitle t{};
  t.shown = 1;
  t.transparent = 1;
  t.orientation = orientation;
  t.paper.styleWord1 = 0;
  t.paper.paperColor = kGrey;
  t.paper.patternColor = kGrey;
  CopyText(t.text, sizeof t.text, text);
  return t;
}

// Both bounds start at 1, an empty range, until ScaleAxis sets them; the flags leave bounds and
// steps automatic.
TAxis DefaultAxis(bool y) {
  TAxis a{};
  a.scaleKind = kLinear;
  a.zoomPercent = kDefaultZoom;
  a.majorStep = a.minorStep = a.pixPerUnit = 1.0;
  a.showLabels = 1;
  a.lineColor = kDarkGrey;
  a.lineStyle = kDefaultLineStyle;
  a.lineShown = 1;
  // The value axis's title stands beside it turned to read upwards, as one
  // line (letters stacked one under another read as no word).
  a.title = DefaultTitle(y ? dv_chart_::_AxisYTitle : dv_chart_::_AxisXTitle, y ? toUp : toParagraph);
  a.reserved1 = 1.0;
  a.magnitude = 1;
  a.minimum = a.maximum = 1.0;
  a.reserved2 = y ? 0 : 1;
  a.flags = y ? kAxisYFlags : kAxisXFlags;
  a.gridColor = kDarkGrey;
  a.gridStyle = kDefaultLineStyle;
  return a;
}

// A 32-bit sum or difference kept within the 32-bit range.
std::int32_t Saturate(std::int64_t v) {
  // The sums arrive in 64 bits, so they cannot overflow before they are cut.
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

double Pow10(double e) { return std::pow(10.0, e); }

// Works in powers of ten. With automatic bounds, data from 3 to 450 gives exponents 0 and 3, an
// axis from 1 to 1000 and, on 300 pixels, 100 pixels for a decade.
void ScaleLogarithmic(std::int32_t length, std::uint32_t automatic, double dataLower, double dataUpper,
                      bool percent, bool reversed, TAxis& axis) {
  // A logarithmic chart of negative values is not drawn: the axis stays.
  if (dataLower < 0) return;
  const bool autoUpper = automatic & afAutoMaximum;
  const bool autoLower = automatic & afAutoMinimum;
  // A percent axis runs from 1 to 100, exponents 0 and 2, whatever the data. A fixed bound is also
  // widened to a whole decade for the scale, though its stored value stays.
  double upper = autoUpper ? (percent ? 2.0 : DecadeExponent(dataUpper, true)) : DecadeExponent(axis.maximum, true);
  double lower = autoLower ? (percent ? 0.0 : DecadeExponent(dataLower, false)) : DecadeExponent(axis.minimum, false);
  // Equal values leave no decade to draw: data of just 100 gives 2 and 2, and the upper exponent
  // becomes 3. The lower one gives way only if the upper is fixed.
  if (upper <= lower) {
    if (autoUpper) upper = lower + 1;
    else if (autoLower) lower = upper - 1;
  }
  if (autoUpper) axis.maximum = Pow10(upper);
  if (autoLower) axis.minimum = Pow10(lower);
  axis.pixPerUnit = upper != lower ? length / (upper - lower) : static_cast<double>(length);
  // The origin is the pixel of exponent 0, the value 1. Counted from the top it is the upper
  // exponent times the decade's length.
  axis.originPix = Trunc32(upper * axis.pixPerUnit);
  if (automatic & afAutoMajor) axis.majorStep = 10;
  if (automatic & afAutoMinor) axis.minorStep = 10;
  // The upper bound goes up to a whole number of major steps from the
  // lower one; only a positive lower bound and a step above 1 get there.
  if (autoUpper && axis.minimum > 0 && axis.majorStep > 1) {
    double p = axis.minimum;
    while (p < axis.maximum) p *= axis.majorStep;
    axis.maximum = p;
  }
  if (!reversed) axis.originPix = Saturate(std::int64_t{length} - axis.originPix);
}

// Pixels between two marks of a step.
std::int32_t Spacing(std::int32_t length, double range, double step) { return Trunc32(length / range * step); }

// Takes the order of magnitude from the data, rounds the automatic bounds outwards, derives the
// steps from the final range and last the pixel scale. Each stage needs the one before it.
void ScaleLinear(std::int32_t length, std::uint32_t automatic, double dataLower, double dataUpper, bool percent,
                 bool reversed, bool threeD, TAxis& axis) {
  std::int32_t eU = DecimalExponent(std::fabs(dataUpper));
  std::int32_t eL = DecimalExponent(std::fabs(dataLower));
  // The larger exponent decides, taken from absolute values: data from -900 to 20 has magnitude 2.
  axis.magnitude = eU > eL ? eU : eL;
  const bool autoUpper = automatic & afAutoMaximum;
  const bool autoLower = automatic & afAutoMinimum;
  if (percent) {
    if (autoUpper) {
      std::int32_t upper = 0;
      if (dataUpper > 0) {
        // Goes to the next ten above, even from a whole ten: 87.5 gives 90 and 80 gives 90 too. A
        // value of 100 gives 110, which the cap brings back to 100 on flat charts.
        upper = 10 * (Trunc32(dataUpper + 10) / 10);
        if (!threeD && upper > kPercentCap) upper = kPercentCap;
      }
      axis.maximum = upper;
      // Rounding can reach a new decade, as 97 becomes 100, so the exponent is taken again.
      eU = DecimalExponent(std::fabs(axis.maximum));
      if (eU > eL) axis.magnitude = eU;
    }
    if (autoLower) {
      std::int32_t lower = 0;
      if (dataLower < 0) {
        // Rounds the absolute value and restores the sign, so the bound moves away from zero:
        // -12.5 gives -20.
        lower = 10 * (Trunc32(std::fabs(dataLower) + 10) / 10);
        if (lower > kPercentCap) lower = kPercentCap;
        lower = -lower;
      }
      axis.minimum = lower;
      eL = DecimalExponent(std::fabs(axis.minimum));
      if (eU <= eL) axis.magnitude = eL;
    }
  } else {
    // The rounding unit is a tenth of the decade from magnitude 2 up, and the decade itself below
    // that. Data up to 437 rounds in tens, up to 37 also in tens, and up to 7.3 in ones.
    const double unit = axis.magnitude > 1 ? Pow10(axis.magnitude - 1) : Pow10(axis.magnitude);
    // A very small magnitude can underflow to 0; the bounds then stay rather than being divided by
    // it.
    if (unit != 0) {
      if (autoUpper) {
        axis.maximum = Trunc32(dataUpper / unit) * unit;
        // Truncation goes towards zero, so a positive bound may fall short and needs one more
        // unit: 437 gives 430, then 440. A negative one such as -13 already ends above the data,
        // at -10.
        if (axis.maximum < dataUpper) axis.maximum = Trunc32((dataUpper + unit) / unit) * unit;
        eU = DecimalExponent(std::fabs(axis.maximum));
        if (eU > eL) axis.magnitude = eU;
      }
      if (autoLower) {
        axis.minimum = Trunc32(dataLower / unit) * unit;
        // The mirror case: -13 in tens truncates to -10, above the data, and one unit further
        // gives -20.
        if (axis.minimum > dataLower) axis.minimum = Trunc32((dataLower - unit) / unit) * unit;
        eL = DecimalExponent(std::fabs(axis.minimum));
        if (eU <= eL) axis.magnitude = eL;
      }
    }
  }
  const double range = std::fabs(axis.maximum - axis.minimum);
  // The spacing checks need a plot and a finite range to measure on.
  const bool measurable = length > 0 && range != 0 && std::isfinite(range);
  if (automatic & afAutoMajor) {
    // Starts with a tenth of the decade for positive magnitudes: a range up to 440 starts with
    // steps of 10.
    axis.majorStep = axis.magnitude == 0 ? 1.0 : axis.magnitude > 0 ? Pow10(axis.magnitude - 1) : Pow10(axis.magnitude);
    if (measurable) {
      // A range of 0 to 1 on 300 pixels starts with step 1 at 300 pixels; half of it is still 150
      // pixels wide, so the step becomes 0.2 at 60 pixels. The opposite case, 0 to 440, doubles
      // step 10 at 6 pixels to 20 at 13.
      if (Spacing(length, range, axis.majorStep) > kMaxSpacing) {
        axis.majorStep /= 2;
        if (Spacing(length, range, axis.majorStep) > kHalvedSpacing) axis.majorStep *= 0.4;
      }
      // Doubling ends: the spacing saturates at the 32-bit limit at the latest.
      while (Spacing(length, range, axis.majorStep) < kMinSpacing && std::isfinite(axis.majorStep))
        axis.majorStep *= 2;
    }
  }
  if (automatic & afAutoMinor) {
    // Tries fifths, then quarters, then halves of the major step; halves are taken even if they
    // are closer than the minimum.
    axis.minorStep = axis.majorStep / 5;
    if (measurable && Spacing(length, range, axis.minorStep) < kMinSpacing) {
      axis.minorStep = axis.majorStep / 4;
      if (Spacing(length, range, axis.minorStep) < kMinSpacing) axis.minorStep = axis.majorStep / 2;
    }
  }
  axis.pixPerUnit = AxisScale(length, axis);
  // The pixel where the value 0 falls, which may lie off the plot. A minimum of -20 at 2 pixels
  // per unit gives 40, or 260 on a reversed axis of 300. Negating in 64 bits keeps the lowest
  // 32-bit value from overflowing.
  axis.originPix = Saturate(-std::int64_t{Trunc32(axis.minimum * axis.pixPerUnit)});
  if (reversed) axis.originPix = Saturate(std::int64_t{length} - axis.originPix);
}

std::int32_t initCount = 0;

}  // namespace

// Fields not set here are zero, which gives chart type 0 and a category line, since noCategories
// is 0.
TGraph DefaultGraphPar() {
  TGraph g{};
  g.seriesInColumns = 1;
  g.axisX = DefaultAxis(false);
  g.axisY = DefaultAxis(true);
  g.title = DefaultTitle(dv_chart_::_ChartTitle, 0);
  g.legend.title = DefaultTitle(dv_chart_::_LegendTitle, 0);
  g.legend.title.rect = {kLegendTitleX, kLegendTitleY, 0, 0};
  g.legend.frame = 1;
  g.legend.paper.styleWord1 = 0;
  g.legend.paper.paperColor = kWhite;
  g.legend.paper.patternColor = kWhite;
  g.hasData = 1;
  CopyText(g.name, sizeof g.name, dv_chart_::_DefaultGraphName);
  g.labelInterval = 1;
  return g;
}

TBorderPar DefaultBorderPar() {
  TBorderPar b{};
  b.margins[0] = 50;
  b.margins[1] = 20;
  b.margins[2] = 40;
  b.margins[3] = 50;
  b.color = kGrey;
  return b;
}

// Colours repeat after eight series: series 9 takes the pair of series 1.
TSerie DefaultSerie(std::uint32_t k) {
  TSerie s{};
  s.shown = 1;
  s.color = kSerieColors[k % 8][0];
  s.fillColor = kSerieColors[k % 8][1];
  s.lineStyle = lsSolid;
  std::memcpy(s.pattern, vgr::GetStockPattern(vgr::spSolid).Rows, sizeof s.pattern);
  return s;
}

// These types draw their values along the X axis, so callers exchange the two axes' roles by this
// test.
bool IsHorizontalGraph(std::int32_t t) { return t == 7 || t == 9 || t == 11 || t == 14 || t == 16 || t == 18; }
// The types for which the percent setting has an effect; type 1 stacks its values but is not among
// them.
bool IsPercentGraph(std::int32_t t) { return t == 8 || t == 9 || t == 12 || t == 15 || t == 16; }
bool IsLineGraph(std::int32_t t) { return t >= 2 && t <= 5; }
bool Is3DGraph(std::int32_t t) { return t >= 13 && t <= 18; }
bool IsCumulativeGraph(std::int32_t t) { return t == 1 || t == 8 || t == 9 || t == 12 || t == 15 || t == 16; }
bool IsCumulative2DGraph(std::int32_t t) { return t == 1 || t == 8 || t == 9 || t == 12; }

// The exponent of the decade holding the value: 437 gives 2, 1 gives 0 and 0.05 gives -2. Zero,
// negative values and NaN give 0, so callers pass absolute values.
std::int32_t DecimalExponent(double value) {
  if (!(value > 0)) return 0;
  // Multiplying by ten could not pass infinity, and the loop below would not end.
  if (std::isinf(value)) return kLargestExponent;
  std::int32_t e = 0;
  if (value < 1) {
    double p = 1;
    while (value < p) {
      p /= 10;
      --e;
    }
    return e;
  }
  double p = 10;
  while (!(value < p)) {
    p *= 10;
    ++e;
  }
  return e;
}

// An exact power of ten stays as it is in both directions: 1000 gives 3, while 450 gives 3 upwards
// and 2 downwards. Values without a logarithm give 0, a bound of 1.
double DecadeExponent(double value, bool roundUp) {
  if (!(value > 0)) return 0;
  const double l = std::log10(value);
  if (l == std::floor(l)) return l;
  return roundUp ? std::floor(l) + 1 : std::floor(l);
}

std::int32_t Sign(double x) {
  if (x > 0) return 1;
  if (x == 0) return 0;
  return -1;
}

// An empty range counts as one unit filling the whole length, which avoids a division by zero.
double AxisScale(std::int32_t length, const TAxis& axis) {
  const double d = axis.maximum - axis.minimum;
  return d == 0 ? static_cast<double>(length) : length / d;
}

// A logarithmic Y axis counts for every type, a logarithmic X axis just for the horizontal ones.
bool IsLogarithmicGraph(const TGraph& g) {
  if (IsHorizontalGraph(static_cast<std::int32_t>(g.chartType)) && g.axisX.scaleKind == kLogarithmic) return true;
  return g.axisY.scaleKind == kLogarithmic;
}

// Converting a double outside the 32-bit range is undefined in C++, so such values are held at the
// limits and NaN becomes 0. Others lose their fraction towards zero.
std::int32_t Trunc32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Three-dimensional columns and bars get a tenth more at the top. Stacked types use the category
// sums and include 0; the remaining ones take the plain data range.
void AutoAxisRange(std::uint32_t chartType, bool percent, std::uint32_t linearScale, double percentLower,
                   double percentUpper, double dataLower, double dataUpper, double stackedLower,
                   double stackedUpper, double& lower, double& upper) {
  const std::int32_t t = static_cast<std::int32_t>(chartType);
  if (percent && IsPercentGraph(t)) {
    lower = percentLower;
    upper = percentUpper;
    if (t == ctStackedColumns3D || t == ctStackedBars3D) upper += std::fabs(upper) / 10;
  } else if (t == ctArea || t == ctStackedColumns || t == ctStackedBars) {
    lower = stackedLower > 0 ? 0 : stackedLower;
    upper = stackedUpper;
  } else if (t == ctStackedColumns3D || t == ctStackedBars3D) {
    lower = stackedLower > 0 ? 0 : stackedLower;
    upper = stackedUpper + std::fabs(stackedUpper) / 10;
  } else if (t == ctColumns3D || t == ctBars3D) {
    lower = dataLower;
    // With one sign the tenth is of the range: 20 to 120 ends at 130. Across zero it is of the
    // upper value: -20 to 100 ends at 110.
    upper = Sign(dataLower) == Sign(dataUpper) ? dataUpper + std::fabs(dataUpper - dataLower) / 10
                                               : dataUpper + std::fabs(dataUpper) / 10;
  } else {
    lower = dataLower;
    upper = dataUpper;
  }
  // Overrides the choices above, percent included: a logarithmic axis works from single values,
  // and its scaler sets percent bounds itself.
  if (linearScale == kLogarithmic) {
    lower = dataLower;
    upper = dataUpper;
  }
}

void ScaleAxis(std::int32_t length, std::uint32_t automatic, double dataLower, double dataUpper, bool percent,
               bool reversed, bool threeD, TAxis& axis) {
  // A NaN bound compares false with everything and would slip through the tests, so the axis is
  // left untouched.
  if (std::isnan(dataLower) || std::isnan(dataUpper)) return;
  if (axis.scaleKind == kLogarithmic)
    ScaleLogarithmic(length, automatic, dataLower, dataUpper, percent, reversed, axis);
  else
    ScaleLinear(length, automatic, dataLower, dataUpper, percent, reversed, threeD, axis);
}

// With inPoints the coordinates are converted to pixels and drawn in device units; display units
// are restored afterwards for the drawing that follows.
void DrawStyledLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t inkStyle,
                    std::uint32_t inkColor, bool inPoints) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkColor(inkColor);
  vgr::SetGCInkStyle(inkStyle);
  if (!inPoints) {
    vgr::Line(x1, y1, x2, y2);
    return;
  }
  vgr::SetDeviceUnits();
  vgr::Line(vgr::PtToPxH(x1), vgr::PtToPxV(y1), vgr::PtToPxH(x2), vgr::PtToPxV(y2));
  vgr::SetDisplayUnits();
}

void DrawSeriesMarker(std::int32_t kind, std::int32_t x, std::int32_t y, const TSerie& series) {
  vgr::TPattern pattern;
  std::memcpy(pattern.Rows, series.pattern, sizeof pattern.Rows);
  vgr::SetGCPaperPattern(pattern);
  vgr::SetGCPaperFColor(series.color);
  vgr::SetGCPaperColor(series.fillColor);
  vgr::SetGCInkColor(series.fillColor);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  // A negative kind can leave a negative remainder, which matches no shape and draws nothing.
  const std::int32_t shape = kind % kMarkerShapes;
  if (shape < 0) return;
  const std::int32_t h = kMarkerHalf;
  // Both lists need the same length, as the point count is taken from xs alone.
  auto polygon = [&](std::initializer_list<std::int32_t> xs, std::initializer_list<std::int32_t> ys) {
    vgr::SetGCInkColor(0);
    vgr::PolygonFill(static_cast<std::uint32_t>(xs.size()), 0, xs.begin(), 0, ys.begin(), true);
  };
  switch (shape) {
    case mkSquare:
      vgr::SetGCInkColor(0);
      vgr::Rectangle(x - h, y - h, kMarkerSide, kMarkerSide);
      vgr::SetGCWriteMode(vgr::wmCopy);
      vgr::Box(x - h, y - h, kMarkerSide, kMarkerSide);
      break;
    case mkUp:
      polygon({x - h, x, x + h}, {y + h, y - h, y + h});
      break;
    case mkPlus:
      // Two lines a pixel apart make each arm two pixels thick. Plus and cross keep the series'
      // fill colour as ink, while the filled shapes switch to ink 0.
      vgr::Line(x - h, y, x + h + 1, y);
      vgr::Line(x - h, y - 1, x + h + 1, y - 1);
      vgr::Line(x, y - h - 1, x, y + h);
      vgr::Line(x + 1, y - h - 1, x + 1, y + h);
      break;
    case mkDown:
      polygon({x - h, x, x + h}, {y - h, y + h, y - h});
      break;
    case mkDiamond:
      polygon({x - h, x, x + h, x}, {y, y - h, y, y + h});
      break;
    case mkLeft:
      polygon({x - h, x + h, x + h}, {y, y - h, y + h});
      break;
    case mkCross:
      vgr::Line(x - h, y - h, x + h, y + h);
      vgr::Line(x - h + 1, y - h, x + h + 1, y + h);
      vgr::Line(x - h, y + h, x + h, y - h);
      vgr::Line(x - h + 1, y + h, x + h + 1, y - h);
      break;
    case mkCircle:
      vgr::SetGCInkColor(0);
      vgr::CircleFill(x, y, h, true);
      break;
    default:
      break;
  }
}

void Init_() {
  // The count rises before the calls, so a module that calls back here returns at once.
  if (initCount++ != 0) return;
  vwin::Init_();
  (void)vgr::Init_();
  vcore::Init_();
  (void)view::Init_();
  vcont::Init_();
  vcolor::Init_();
  vtool::Init_();
  gr_const::Init_();
  dv_chart_::Init_();
  gr_dta::Init_();
  dv_grid_::Init_();
  sw_dta::Init_();
  sw_dlg::Init_();
  vdlg::Init_();
  vstock::Init_();
  vtab::Init_();
}

}  // namespace gr_dlg
