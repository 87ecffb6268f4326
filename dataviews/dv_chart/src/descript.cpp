// The axis descriptions beside the plot area: where the two views lie, the
// choice of the labelling by chart type and role, the label primitives
// (the label font, number and cell texts, the anchors and rows of a
// horizontal axis) and the labels of linear and logarithmic value axes and
// of named and numbered category axes, vertical and horizontal.
//
// Positions follow the plot area's mapping of values and categories to
// pixels; every pixel computed from a value goes through gr_dlg::Trunc32.
// The ends of an axis are labelled first and bound the labels between,
// which are left out (never moved or shortened) where they would touch a
// label already written. The labels between stand at the start plus whole
// steps (not at sums that drift); the numbers of a linear scale show as
// many decimals as its step and its ends need, those of a logarithmic one
// as many as each value needs, so that no two labels read alike under a
// format of fewer decimals. Label texts are built in bounded buffers of 80
// characters; a cell of any kind gives a text or an empty label.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dv_chart/dv_chart.h"
#include "dv_grid/fonts.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/numbers.h"
#include "rtbase/convert.h"
#include "views/vgr.h"

namespace dv_chart {

namespace {

using gr_dlg::Trunc32;

constexpr std::uint32_t kAxisTextHigh = 80;
constexpr std::int32_t kTick = 2;
// Labels keep this far from the plot edge and from the view's edges.
constexpr std::int32_t kLabelGap = 4;
// Air after a label of a horizontal axis.
constexpr std::int32_t kAir = 5;
constexpr std::int32_t kNoLimit = 0x7FFFFFFF;
// The most steps a run of labels takes (a document's step may be tiny).
constexpr std::int32_t kMaxSteps = 100000;
constexpr double kPercentLimit = 100.0;
constexpr int kAxisGeneralDigits = 15;
// The most decimals a value label is given, and how near a whole number
// of units of a place a value must come to need no further place.
constexpr std::uint32_t kMostPlaces = 10;
constexpr double kPlaceTolerance = 1e-9;
// A run ends this share of a step before its end, which has its own label.
constexpr double kRunEndTolerance = 1e-9;
// labelOrientation of a horizontal axis.
enum : std::uint32_t { loHorizontal = 0, loStacked = 1, loUp = 2, loDown = 3 };

std::int32_t RoundPx(double v) { return Trunc32(v + 0.5); }

// The decimals a value needs to be written exactly (at most kMostPlaces).
std::uint32_t PlacesOf(double value) {
  double scaled = std::fabs(value);
  if (!std::isfinite(scaled) || scaled == 0) return 0;
  for (std::uint32_t places = 0; places < kMostPlaces; ++places, scaled *= 10)
    if (std::fabs(scaled - std::round(scaled)) <= kPlaceTolerance * std::max(1.0, scaled)) return places;
  return kMostPlaces;
}

// The value rounded to its places, so that a sum's last bits never show.
double RoundedTo(double value, std::uint32_t places) {
  if (places == 0 || !std::isfinite(value)) return value;
  const double unit = std::pow(10.0, static_cast<double>(places));
  const double rounded = std::round(value * unit) / unit;
  return std::isfinite(rounded) ? rounded : value;
}

// One paint of a description view.
class CAxisLabels {
 public:
  CAxisLabels(CDescriptView& v, CGraphView& g, gr_dlg::TAxis& a)
      : v_(v), g_(g), gp_(g.graphPar), a_(a), w_(v.Rect.w), h_(v.Rect.h),
        far_((v.sides & gr_dlg::sdFarSide) != 0), inPoints_((v.State & view::sfPrinting) != 0) {}

  void Paint();

 private:
  struct TRow {
    std::int32_t left = 0;
    std::int32_t right = kNoLimit;
  };

  // Primitives.
  void SelectFont(bool horizontal);
  void Tick(std::int32_t at) const;
  const char* FormatAxisNumber(double value);
  const char* GetCategoryLabel(std::int32_t k);
  std::int32_t TextW() const { return vgr::GetTextW(font_, kAxisTextHigh, text_); }
  void OutValueLabel(std::int32_t right, std::int32_t y, double value);
  void OutCategoryLabel(std::int32_t x, std::int32_t y) const;
  std::int32_t LabelExtent() const { return turned_ ? th_ : TextW(); }
  std::int32_t LabelTop(std::int32_t row) const;
  std::int32_t FirstLabelAnchor(std::int32_t x, std::int32_t e, std::int32_t left) const;
  std::int32_t MiddleLabelAnchor(std::int32_t x, std::int32_t e) const;
  std::int32_t LastLabelAnchor(std::int32_t x, std::int32_t e) const;
  void OutAxisLabel(std::int32_t anchor, std::int32_t top) const;
  // The first label of a horizontal axis (always) and the last one (where
  // it does not reach into the first), of the text made last.
  void FirstLabel(std::int32_t x, std::int32_t air);
  void LastLabel(std::int32_t x);

  // Value axes.
  std::int32_t LinearY(double v) const { return Trunc32(a_.originPix - static_cast<double>(RoundPx(v * a_.pixPerUnit))); }
  std::int32_t LogY(double v) const {
    return Trunc32(a_.originPix - static_cast<double>(RoundPx(std::log10(v) * a_.pixPerUnit)));
  }
  std::int32_t LinearX(double v) const { return Trunc32(a_.originPix + static_cast<double>(Trunc32(v * a_.pixPerUnit))); }
  std::int32_t LogX(double v) const {
    return Trunc32(a_.originPix + static_cast<double>(Trunc32(std::log10(v) * a_.pixPerUnit)));
  }
  bool LinearSteps() const { return a_.majorStep > 0 && std::isfinite(a_.majorStep); }
  // The decimals of a scale's numbers: a linear scale's step and ends, or
  // each value of a logarithmic one.
  void NumberPlaces(bool log);
  bool LogSteps() const { return a_.minimum > 0 && a_.majorStep > 1 && std::isfinite(a_.majorStep); }
  std::int32_t ValueColumn();
  // The four value scales: vertical and horizontal, linear and
  // logarithmic, two steps of one walk each.
  void PaintVertLinearScale() { VertValues(false); }
  void PaintVertLogScale() { VertValues(true); }
  void PaintHorzLinearScale() { HorzValues(false); }
  void PaintHorzLogScale() { HorzValues(true); }
  void PaintScale(bool horizontal, bool log) {
    if (horizontal) log ? PaintHorzLogScale() : PaintHorzLinearScale();
    else log ? PaintVertLogScale() : PaintVertLinearScale();
  }
  void VertValues(bool log);
  void VertUp(double from, double to);
  void VertDown(double from, double to);
  void HorzValues(bool log);
  void HorzRun(double from, double to, bool log);
  void HorzLabel(double value, std::int32_t x, bool air);
  // Category axes.
  // The four category scales: vertical and horizontal, named and
  // numbered, two forms of one walk each.
  void PaintVertCategories() { VertCategories(true); }
  void PaintVertCategoryNumbers() { VertCategories(false); }
  void PaintHorzCategories() { HorzCategories(true); }
  void PaintHorzCategoryNumbers() { HorzCategories(false); }
  void VertCategories(bool named);
  void HorzCategories(bool named);

  CDescriptView& v_;
  CGraphView& g_;
  gr_dlg::TGraph& gp_;
  gr_dlg::TAxis& a_;
  const std::int32_t w_, h_;
  const bool far_;
  const bool inPoints_;
  vgr::HFONT font_ = nullptr;
  std::int32_t th_ = 0;  // text height
  std::uint32_t orientation_ = loHorizontal;
  bool turned_ = false;
  std::int32_t top_ = 0, bottom_ = 0;  // the vertical views' limits
  std::int32_t column_ = 0;            // where their numbers end
  TRow rows_[2];
  std::int32_t row_ = 0;
  bool placesPerValue_ = false;
  std::uint32_t places_ = 0;
  char text_[kAxisTextHigh + 1] = {};
};

void CAxisLabels::Paint() {
  const std::int32_t type = static_cast<std::int32_t>(gp_.chartType);
  const bool valueRole = (v_.sides & gr_dlg::sdValue) != 0;
  const bool log = a_.scaleKind == gr_dlg::kLogarithmic;
  if (!valueRole) {
    const bool numbered = gp_.noCategories != 0;
    if (gr_dlg::IsHorizontalGraph(type)) {
      numbered ? PaintVertCategoryNumbers() : PaintVertCategories();
    } else if (!numbered && (type == gr_dlg::ctXY || type == gr_dlg::ctXYLine) && g_.xNumeric != 0) {
      PaintScale(true, log);
    } else {
      numbered ? PaintHorzCategoryNumbers() : PaintHorzCategories();
    }
    return;
  }
  // A percentage display shows no more than 100.
  const double kept = a_.maximum;
  if (gp_.percent && a_.maximum > kPercentLimit) a_.maximum = kPercentLimit;
  PaintScale(gr_dlg::IsHorizontalGraph(type), log);
  a_.maximum = kept;
}

// --- Primitives ------------------------------------------------------------------------------------

void CAxisLabels::SelectFont(bool horizontal) {
  orientation_ = horizontal ? a_.labelOrientation : loHorizontal;
  const std::uint32_t variant = TurnedFontVariant(orientation_);
  turned_ = variant != 0;
  gr_dta::GetFont(g_.fontList, a_.font, variant, font_);
  if (v_.PGContext != nullptr) v_.PGContext->Font = font_;
  vgr::SetGCFont(font_);
  vgr::SetGCTextColor(a_.textColor);
  vgr::SetGCTextJustify(0);
  th_ = vgr::GetTextD(font_);
}

void CAxisLabels::Tick(std::int32_t at) const {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (v_.vertical) {
    x1 = far_ ? 0 : w_ - kTick;
    x2 = x1 + kTick;
    y1 = y2 = at;
  } else {
    y1 = far_ ? h_ - kTick : 0;
    y2 = y1 + kTick;
    x1 = x2 = at;
  }
  gr_dlg::DrawStyledLine(x1, y1, x2, y2, gr_dlg::lsSolid, a_.lineColor, inPoints_);
  vgr::SetGCWriteMode(vgr::wmCopy);
}

// The value in the axis's number format (an unknown format is the list's
// general one) with at least the scale's decimals; the general form
// without a number list.
const char* CAxisLabels::FormatAxisNumber(double value) {
  text_[0] = '\0';
  const std::uint32_t places = placesPerValue_ ? PlacesOf(value) : places_;
  value = RoundedTo(value, places);
  if (g_.data != nullptr && g_.data->numberList != nullptr) {
    g_.data->numberList->NumberToStrWithPlaces(value, a_.numFormat, places, kAxisTextHigh, text_);
  } else {
    bool ok = false;
    rtbase::LngRealToStr(kAxisGeneralDigits, false, value, kAxisTextHigh, text_, ok);
  }
  text_[kAxisTextHigh] = '\0';
  return text_;
}

// The label cell of category k, read on the current layer: a number in
// the axis's format, a text cut to 80 characters, anything else empty.
const char* CAxisLabels::GetCategoryLabel(std::int32_t k) {
  text_[0] = '\0';
  gr_dta::CAbstractData& d = *g_.data;
  const bool columns = gp_.seriesInColumns == 1;
  const std::int64_t row = columns ? std::int64_t{gp_.valueRange[1]} + k : gp_.dataRange[1];
  const std::int64_t col = columns ? gp_.dataRange[0] : std::int64_t{gp_.valueRange[0]} + k;
  if (row > kNoLimit || col > kNoLimit) return text_;
  if (!d.SeekElem(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col)) || !d.GetElem()) return text_;
  const std::uint32_t type = d.item.type;
  if (gr_dta::IsNumeric(type)) return FormatAxisNumber(gr_dta::ItemReal(d.item));
  if (gr_dta::IsString(type)) {
    const std::size_t n = std::min<std::size_t>(d.item.value[0], kAxisTextHigh);
    const char* s = gr_dta::ItemText(d.item);
    const std::size_t len = strnlen(s, n);
    std::memcpy(text_, s, len);
    text_[len] = '\0';
  }
  return text_;
}

// A number right-aligned at right, kept inside the view at the bottom.
void CAxisLabels::OutValueLabel(std::int32_t right, std::int32_t y, double value) {
  if (!a_.showLabels) return;
  FormatAxisNumber(value);
  vgr::SetGCTextColor(a_.textColor);
  vgr::OutTextXY(right - TextW(), std::min(y, h_ - th_), kAxisTextHigh, text_);
}

// The text read last, at x or right-aligned there (sides bit 2).
void CAxisLabels::OutCategoryLabel(std::int32_t x, std::int32_t y) const {
  if (!a_.showLabels) return;
  vgr::SetGCTextColor(a_.textColor);
  const bool right = (v_.sides & gr_dlg::sdRightAligned) != 0;
  vgr::OutTextXY(right ? x - TextW() : x, y, kAxisTextHigh, text_);
}

std::int32_t CAxisLabels::LabelTop(std::int32_t row) const {
  switch (orientation_) {
    case loStacked: return kLabelGap;
    case loUp: return far_ ? h_ - kLabelGap : TextW() + kLabelGap;
    case loDown: return far_ ? h_ - kLabelGap - TextW() : kLabelGap;
    default: return far_ ? h_ - kLabelGap - (row + 1) * th_ : row * th_ + kLabelGap;
  }
}

std::int32_t CAxisLabels::FirstLabelAnchor(std::int32_t x, std::int32_t e, std::int32_t left) const {
  switch (orientation_) {
    case loDown: return x < e / 2 ? e : x + e / 2;
    case loStacked: return std::max(x, vgr::GetTextW(font_, 1, "W") / 2);
    default: return std::max(left, x - e / 2);
  }
}

std::int32_t CAxisLabels::MiddleLabelAnchor(std::int32_t x, std::int32_t e) const {
  switch (orientation_) {
    case loDown: return std::min(w_, x + e / 2);
    case loStacked: return x;
    default: return std::min(w_, x - e / 2);
  }
}

std::int32_t CAxisLabels::LastLabelAnchor(std::int32_t x, std::int32_t e) const {
  switch (orientation_) {
    case loDown: return x + e / 2 >= w_ ? w_ - 1 : x + e / 2;
    case loStacked: return std::min(x, w_ - vgr::GetTextW(font_, 1, "W") / 2);
    default: return std::min(x - e / 2, w_ - e);
  }
}

void CAxisLabels::OutAxisLabel(std::int32_t anchor, std::int32_t top) const {
  vgr::SetGCTextColor(a_.textColor);
  if (orientation_ == loStacked) gr_dta::OutVTextXYWDEx(anchor, top, 0, 0, w_, h_, font_, kAxisTextHigh, text_);
  else vgr::OutTextXY(anchor, top, kAxisTextHigh, text_);
}

void CAxisLabels::FirstLabel(std::int32_t x, std::int32_t air) {
  const std::int32_t e = LabelExtent();
  const std::int32_t anchor = FirstLabelAnchor(x, e, rows_[0].left);
  Tick(x);
  OutAxisLabel(anchor, LabelTop(0));
  rows_[0].left = anchor + e + air;
}

void CAxisLabels::LastLabel(std::int32_t x) {
  const std::int32_t anchor = LastLabelAnchor(x, LabelExtent());
  if (anchor < rows_[0].left) return;
  Tick(x);
  OutAxisLabel(anchor, LabelTop(0));
  rows_[0].right = anchor;
}

// --- Value axes --------------------------------------------------------------------------------------

void CAxisLabels::NumberPlaces(bool log) {
  placesPerValue_ = log;
  places_ = log || !LinearSteps()
                ? 0
                : std::max({PlacesOf(a_.majorStep), PlacesOf(a_.minimum), PlacesOf(a_.maximum)});
}

// Where the numbers of a vertical axis end: beside the plot edge, or on
// the far side the wider of the two end labels and the gap.
std::int32_t CAxisLabels::ValueColumn() {
  if (!far_) return w_ - kLabelGap;
  FormatAxisNumber(a_.minimum);
  const std::int32_t lo = TextW();
  FormatAxisNumber(a_.maximum);
  return std::max(lo, TextW()) + kLabelGap;
}

void CAxisLabels::VertValues(bool log) {
  SelectFont(false);
  NumberPlaces(log);
  const std::int32_t h = th_, h2 = th_ / 2;
  top_ = 0;
  bottom_ = h_ - h;
  const std::int32_t yTop = log ? LogY(a_.maximum) : LinearY(a_.maximum);
  column_ = ValueColumn();
  Tick(yTop);
  top_ = std::max(0, yTop - h2);
  if (a_.maximum != a_.minimum) OutValueLabel(column_, top_, a_.maximum);
  top_ += log ? h : h + 2;
  if (h_ > 2 * h) {
    const std::int32_t yBot = std::min(log ? LogY(a_.minimum) : LinearY(a_.minimum), h_ - 1);
    Tick(yBot);
    bottom_ = std::min(bottom_, yBot - h2);
    OutValueLabel(column_, bottom_, a_.minimum);
  }
  if (log) {
    if (bottom_ <= 2 * h || !LogSteps()) return;
    std::int32_t limit = bottom_ - h2;
    std::int32_t steps = 0;
    for (double v = a_.minimum * a_.majorStep; v < a_.maximum && steps < kMaxSteps; v *= a_.majorStep, ++steps) {
      const std::int32_t y = Trunc32(static_cast<double>(LogY(v)) + g_.vScroll);
      if (y <= limit && y >= top_) {
        Tick(y);
        OutValueLabel(column_, y - h2, v);
        limit = y - h;
      }
    }
    return;
  }
  if (bottom_ <= 2 * h + 2 || !LinearSteps()) return;
  if (a_.maximum > 0 && a_.minimum < 0) {
    const std::int32_t yZero = Trunc32(static_cast<double>(a_.originPix) + g_.vScroll);
    if (yZero > top_ && yZero < bottom_ - h2) {
      Tick(yZero);
      OutValueLabel(column_, yZero - h2, 0);
    }
    const std::int32_t kept = bottom_;
    bottom_ = yZero - h2;
    VertUp(a_.majorStep, a_.maximum);
    bottom_ = kept;
    top_ = yZero + h2 + 2;
    VertDown(-a_.majorStep, a_.minimum);
  } else if (a_.minimum >= 0) {
    VertUp(a_.minimum + a_.majorStep, a_.maximum);
  } else {
    VertDown(a_.maximum - a_.majorStep, a_.minimum);
  }
}

void CAxisLabels::VertUp(double from, double to) {
  const std::int32_t h2 = th_ / 2;
  std::int32_t limit = bottom_ - h2;
  const double end = to - a_.majorStep * kRunEndTolerance;
  for (std::int32_t k = 0; k < kMaxSteps; ++k) {
    const double v = from + k * a_.majorStep;
    if (!(v < end)) break;
    const std::int32_t y = Trunc32(static_cast<double>(LinearY(v)) + g_.vScroll);
    if (y < limit && y >= top_) {
      Tick(y);
      OutValueLabel(column_, y - h2, v);
      limit = y - th_;
    }
  }
}

void CAxisLabels::VertDown(double from, double to) {
  const std::int32_t h2 = th_ / 2;
  std::int32_t limit = top_;
  const double end = to + a_.majorStep * kRunEndTolerance;
  for (std::int32_t k = 0; k < kMaxSteps; ++k) {
    const double v = from - k * a_.majorStep;
    if (!(v > end)) break;
    const std::int32_t y =
        Trunc32(a_.originPix + static_cast<double>(RoundPx(std::fabs(v) * a_.pixPerUnit)) + g_.vScroll);
    if (y >= limit && y < bottom_ - h2) {
      Tick(y);
      OutValueLabel(column_, y - h2, v);
      limit = y + th_;
    }
  }
}

// A label between the ends of a horizontal value axis, in the current row
// where it fits; air: 5 pixels after it.
void CAxisLabels::HorzLabel(double value, std::int32_t x, bool air) {
  FormatAxisNumber(value);
  const std::int32_t e = LabelExtent();
  const std::int32_t anchor = MiddleLabelAnchor(x, e);
  TRow& r = rows_[row_];
  if (anchor > r.left && std::int64_t{anchor} + e < r.right) {
    Tick(x);
    OutAxisLabel(anchor, LabelTop(row_));
    r.left = anchor + e + (air ? kAir : 0);
  }
}

void CAxisLabels::HorzRun(double from, double to, bool log) {
  const bool stagger = a_.staggerLabels != 0;
  const double end = log ? to : to - a_.majorStep * kRunEndTolerance;
  double v = from;
  for (std::int32_t k = 0; k < kMaxSteps && v < end; ++k, v = log ? v * a_.majorStep : from + k * a_.majorStep) {
    const std::int32_t x = Trunc32(static_cast<double>(log ? LogX(v) : LinearX(v)) - g_.hScroll);
    HorzLabel(v, x, true);
    if (stagger) row_ ^= 1;
  }
}

void CAxisLabels::HorzValues(bool log) {
  SelectFont(true);
  NumberPlaces(log);
  rows_[0] = rows_[1] = TRow{};
  // The minimum, always.
  std::int32_t x = log ? LogX(a_.minimum) : LinearX(a_.minimum);
  FormatAxisNumber(a_.minimum);
  FirstLabel(x, log ? 0 : kAir);
  // The maximum where it does not reach into the minimum.
  x = log ? LogX(a_.maximum) : std::min(LinearX(a_.maximum), w_ - 1);
  FormatAxisNumber(a_.maximum);
  LastLabel(x);
  const bool stagger = a_.staggerLabels != 0;
  row_ = stagger ? 1 : 0;
  if (log) {
    if (LogSteps()) HorzRun(a_.minimum * a_.majorStep, a_.maximum, true);
    return;
  }
  if (!LinearSteps()) return;
  if (!(a_.maximum > 0 && a_.minimum < 0)) {
    HorzRun(a_.minimum + a_.majorStep, a_.maximum, false);
    return;
  }
  // Zero first; without it nothing between the ends.
  const std::int32_t x0 = Trunc32(static_cast<double>(a_.originPix) - g_.hScroll);
  FormatAxisNumber(0);
  const std::int32_t e = LabelExtent();
  const std::int32_t anchor = MiddleLabelAnchor(x0, e);
  const std::int32_t zeroRow = row_;
  TRow& r = rows_[zeroRow];
  if (!(anchor > r.left && std::int64_t{anchor} + e < r.right)) return;
  Tick(x0);
  OutAxisLabel(anchor, LabelTop(zeroRow));
  const std::int32_t kept = r.right;
  r.right = anchor;
  HorzRun(a_.minimum + a_.majorStep, 0, false);
  rows_[zeroRow].right = kept;
  rows_[zeroRow].left = anchor + e + kAir;
  row_ = stagger ? 0 : zeroRow;
  HorzRun(a_.majorStep, a_.maximum, false);
}

// --- Category axes -----------------------------------------------------------------------------------

// Categories from the top down: the first and the last, then every
// labelInterval-th one where it lies below the labels written.
void CAxisLabels::VertCategories(bool named) {
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::uint32_t>(g_.categoryCount, kNoLimit));
  if (n <= 0) return;
  SelectFont(false);
  const std::int32_t h = th_, h2 = th_ / 2;
  std::int32_t at = 0;
  if (named) {
    at = far_ ? kLabelGap : w_ - kLabelGap;
  } else {
    FormatAxisNumber(n);
    at = far_ ? TextW() : w_ - kLabelGap;
  }
  auto label = [&](std::int32_t k, std::int32_t y) {
    if (named) {
      GetCategoryLabel(k);
      OutCategoryLabel(at, y);
    } else {
      OutValueLabel(at, y, k + 1);
    }
  };
  auto categoryY = [&](std::int64_t fromBottom) {
    return Trunc32(a_.originPix - static_cast<double>(Trunc32(static_cast<double>(fromBottom) * a_.pixPerUnit)));
  };
  const std::int32_t yTop = categoryY(n - 1);
  top_ = std::max(0, yTop - h2);
  Tick(yTop);
  label(0, top_);
  top_ += h;
  std::int32_t height = h_;
  if (h_ > 2 * h) {
    const std::int32_t yBot = a_.originPix;
    bottom_ = std::min(yBot - h2, h_ - h);
    Tick(yBot);
    label(n - 1, bottom_);
    bottom_ -= h2;
    height = h_ - h;
  }
  if (height <= 2 * h) return;
  const std::int64_t step = std::max<std::int64_t>(gp_.labelInterval, 1);
  for (std::int64_t i = step + 1; i < n; i += step) {
    const std::int32_t y = Trunc32(static_cast<double>(categoryY(n - i)) + g_.vScroll);
    if (y > 0 && y >= top_ + h2 && y <= bottom_) {
      Tick(y);
      label(static_cast<std::int32_t>(i - 1), y - h2);
      top_ += h;
    }
  }
}

// Categories from the left: the first, the last where it does not reach
// into the first, then every labelInterval-th one where it fits in its row.
void CAxisLabels::HorzCategories(bool named) {
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::uint32_t>(g_.categoryCount, kNoLimit));
  if (n <= 0) return;
  SelectFont(true);
  rows_[0] = rows_[1] = TRow{};
  const std::int32_t air = named ? kAir : 0;
  auto text = [&](std::int32_t k) {
    if (named) GetCategoryLabel(k);
    else FormatAxisNumber(k + 1);
  };
  auto categoryX = [&](std::int64_t k) {
    return Trunc32(a_.originPix + static_cast<double>(Trunc32(static_cast<double>(k) * a_.pixPerUnit)));
  };
  std::int32_t x = a_.originPix;
  text(0);
  FirstLabel(x, air);
  x = categoryX(n - 1);
  text(n - 1);
  LastLabel(x);
  const bool stagger = a_.staggerLabels != 0;
  if (stagger) row_ = 1;
  const std::int64_t step = std::max<std::int64_t>(gp_.labelInterval, 1);
  for (std::int64_t i = step + 1; i < n; i += step) {
    const std::int32_t k = static_cast<std::int32_t>(i - 1);
    x = categoryX(k);
    text(k);
    const std::int32_t e = LabelExtent();
    const std::int32_t anchor = MiddleLabelAnchor(x, e);
    TRow& r = rows_[row_];
    const bool fits = anchor >= r.left && std::int64_t{anchor} + e <= r.right;
    if (fits) {
      Tick(x);
      OutAxisLabel(anchor, LabelTop(row_));
      r.left = anchor + e + air;
    }
    // Names change rows after a label written, numbers after every one.
    if (stagger && (fits || !named)) row_ ^= 1;
  }
}

}  // namespace

std::uint32_t TurnedFontVariant(std::uint32_t orientation) {
  return orientation == loUp ? gr_dta::kVariant90 : orientation == loDown ? gr_dta::kVariant270 : 0;
}

// --- The view ----------------------------------------------------------------------------------------

void CDescriptView::Init(const vcore::TRect& rect, CGraphView* g, std::uint32_t s, bool v) {
  graph = g;
  sides = s;
  vertical = v ? 1 : 0;
  view::CView::Init(rect);
  if (PGContext == nullptr || (PGContext->Flags & vgr::gcOwned) == 0) MakeOwnContext(view::gckDefault);
  axis = g == nullptr ? nullptr : (s & gr_dlg::sdValue) ? &g->graphPar.axisY : &g->graphPar.axisX;
  NewRect(rect);
}

void CDescriptView::NewRect(const vcore::TRect& given) {
  vcore::TRect r = given;
  if (graph != nullptr) {
    const gr_dlg::TRect& p = graph->sheetPar.rect;
    const std::int32_t gw = graph->Rect.w, gh = graph->Rect.h;
    const bool farSide = (sides & gr_dlg::sdFarSide) != 0;
    const std::int32_t pRight = Trunc32(static_cast<double>(p.x) + p.w);
    const std::int32_t pBottom = Trunc32(static_cast<double>(p.y) + p.h);
    if (vertical) r = farSide ? vcore::TRect{pRight, p.y, gw - pRight, p.h} : vcore::TRect{0, p.y, p.x, p.h};
    else r = farSide ? vcore::TRect{p.x, 0, p.w, p.y} : vcore::TRect{p.x, pBottom, p.w, gh - pBottom};
  }
  view::CView::NewRect(r);
}

void CDescriptView::PaintView() {
  if (graph == nullptr || axis == nullptr || !axis->showLabels) return;
  const gr_dlg::TGraph& gp = graph->graphPar;
  if (static_cast<std::int32_t>(gp.chartType) == gr_dlg::ctPie) return;
  if (graph->DataEmpty()) return;
  // The scales are the plot area's, computed anew as it computes them.
  graph->SetPictureExtremes();
  if (gr_dlg::IsLogarithmicGraph(gp) && graph->dataMin < 0) return;
  vgr::SetGCWriteMode(vgr::wmCopy);
  CLayerScope layer(graph->data, gp.layer);
  CAxisLabels(*this, *graph, *axis).Paint();
}

}  // namespace dv_chart
