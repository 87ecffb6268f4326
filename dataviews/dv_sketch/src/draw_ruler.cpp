// The rulers beside the drawing: ticks and numbers in the document's unit
// at its zoom, counted from the origin both ways (the negative side in a
// colour of its own), the pointer marker in exclusive-or and the buttons
// that turn the axis round and pick the origin.
#include <cmath>

#include "dv_sketch/draw_fv.h"
#include "dv_sketch/dv_sketch.h"
#include "rtbase/convert.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vtool.h"

namespace draw_fv {

namespace {

// Draws a ruler whose ticks are counted from a movable origin, and passes the clicks on its
// buttons to the document. RulerStep picks the tick spacing for unit and scale, PaintView walks
// the ticks from before the visible start to past the end, and RulerLabel gives the numbers for
// the long ones. The setters store a value and ask for a repaint. The pointer marker is the
// exception: SetMarker moves it directly by drawing it twice in exclusive-or, which works as long
// as Marker and MarkerShown match what is on the screen.
constexpr std::uint32_t kRulerContext = 33;
constexpr std::uint32_t kLabelJustify = vgr::tjLeft | vgr::tjTop;
constexpr vgr::TColor kMarkerInk = 0xFFFFFF;
constexpr std::uint32_t kMarkerStyle = 2;
constexpr std::uint32_t kLabelHigh = 11;
constexpr std::int32_t kLabelGap = 3;
// Points per centimetre and per inch.
constexpr double kCm = 39.37007874015748;
constexpr double kInch = 100.0;

std::int32_t Trunc(double v) { return static_cast<std::int32_t>(std::trunc(v)); }

// A button of the ruler: its command goes to the ruler that holds it.
class CRulerButton : public vtool::CToolButton {
 public:
  void Fire() override {
    if (Owner != nullptr) Send(Owner, vcore::evCommand, Command);
  }
};

}  // namespace

// The first two values multiply to the tick spacing; the third is the number of ticks between
// labels, the fourth that between middle ticks, 0 for none. Centimetres at scale 1 give 39.37 /
// 100 * 10 = 3.94, one millimetre, labelled each 10 ticks. Smaller scales use wider steps but
// still label whole centimetres.
TRulerStep RulerStep(std::uint8_t unit, double s) {
  switch (unit) {
    case dv_sketch::unCentimetres:
      if (s >= 1.0) return {kCm * s / 100, 10, 10, 5};
      if (s >= 0.5) return {kCm * s / 100, 20, 5, 0};
      return {kCm * s, 0.5, 2, 0};
    case dv_sketch::unInches: return {kInch * s, 1.0 / 12, 12, 6};
    default:
      if (s >= 0.75) return {s, 5, 10, 2};
      return {s, 10, 10, 5};
  }
}

// Both sides of the origin get unsigned numbers. In points at scale 1, n = -20 with period 10
// gives 2 * 50 = 100. Below scale 0.3 the number stays a count of hundreds, so 2 marks 200 points.
std::int32_t RulerLabel(std::uint8_t unit, double s, std::int32_t n, std::int32_t labelPeriod) {
  std::int32_t v = std::abs(n) / labelPeriod;
  if (unit == dv_sketch::unPoints) {
    if (s >= 0.75) v *= 50;
    else if (s >= 0.3) v *= 100;
  }
  return v;
}

CRuler::CRuler() {
  gc_ = MakeOwnContext(kRulerContext);
  gc_->Font = vgr::SmallFont();
  gc_->TextJustify = kLabelJustify;
  Options &= ~view::ofSelectable;
}

CRuler::~CRuler() {
  delete AxisButton;
  delete OriginButton;
}

void CRuler::Init(const vcore::TRect& rect, std::uint8_t horizontal, std::uint8_t unit) {
  Scroll = 0;
  Origin = 0;
  NegativeColour = kNegativeColour;
  PositiveColour = kPositiveColour;
  Unit = unit;
  Horizontal = horizontal;
  // An Inset of -1 means none was chosen. It is settled before the base Init.
  if (Inset == -1) Inset = vcore::HeightOfFrame;
  view::CNodeView::Init(rect);
  AxisButton = new CRulerButton;
  if (Horizontal) {
    vgr::TIcon icon = dv_sketch::LibraryIcon(kHAxisIcon);
    AxisButton->Init({rect.w - kAxisButtonSize, 0, kAxisButtonSize, kRulerBreadthH}, icon, icon, "",
                     dv_sketch::cmFlipXAxis, nullptr);
  } else {
    // The vertical ruler's top end holds the origin button, so its scale starts below it.
    // SetMargins adds the same breadth.
    Start += kRulerBreadthH;
    vgr::TIcon icon = dv_sketch::LibraryIcon(kVAxisIcon);
    AxisButton->Init({0, rect.h - kAxisButtonSize, kRulerBreadthV, kAxisButtonSize}, icon, icon, "",
                     dv_sketch::cmFlipYAxis, nullptr);
    OriginButton = new CRulerButton;
    vgr::TIcon origin = dv_sketch::LibraryIcon(kOriginIcon);
    OriginButton->Init({0, 0, kRulerBreadthV, kRulerBreadthH}, origin, origin, "", dv_sketch::cmPickOrigin, nullptr);
  }
  Register(AxisButton);
  if (OriginButton != nullptr) Register(OriginButton);
  AxisPositive = 1;
}

void CRuler::TurnAxis() {
  if (AxisButton != nullptr) {
    // AxisPositive still has its old value here, so a positive axis gets the reversed icon.
    const std::uint32_t id = Horizontal ? (AxisPositive ? kHAxisReversedIcon : kHAxisIcon)
                                        : (AxisPositive ? kVAxisReversedIcon : kVAxisIcon);
    AxisButton->Icon = AxisButton->GreyIcon = dv_sketch::LibraryIcon(id);
    AxisButton->InvalidateView();
  }
  AxisPositive = AxisPositive ? 0 : 1;
  // The colours swap with the direction, so each follows its sign to the other side of the origin.
  std::swap(NegativeColour, PositiveColour);
  InvalidateView();
}

void CRuler::ReceiveEvent(vcore::TEvent* event) {
  // The base class goes first so that the buttons get their clicks; an event they used up comes
  // back with Kind 0.
  view::CNodeView::ReceiveEvent(event);
  if (event == nullptr || event->Kind == 0) return;
  if (Document != nullptr && event->Kind == vcore::evMouseDown) {
    if (event->DoubleClick()) Send(Document, vcore::evSettings, dv_sketch::cmUnitsDialog);
    else if (event->Button() & vcore::mbLeft) Document->Select();
    return;
  }
  if (!(event->Kind & (vcore::evAnyCommand | vcore::evSettings))) return;
  const std::uint32_t command = event->Code;
  if (command != dv_sketch::cmPickOrigin && command != dv_sketch::cmFlipXAxis && command != dv_sketch::cmFlipYAxis)
    return;
  if (command != dv_sketch::cmPickOrigin) TurnAxis();
  if (Document != nullptr) {
    // The document works on a copy, so whatever it does to the event, the original is still intact
    // to be stopped here.
    vcore::TEvent e = *event;
    Document->ReceiveEvent(&e);
  }
  StopEvent(event);
}

// Exclusive-or makes a second call at the same place remove the line. The write mode and ink style
// are put back for later drawing; the ink colour is not, and PaintView sets its own for each tick.
void CRuler::DrawMarker() {
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetGCInkColor(kMarkerInk);
  vgr::SetGCInkStyle(kMarkerStyle);
  const std::int32_t at = Marker + Origin;
  if (Horizontal) vgr::Line(at, Inset, at, Rect.h - 2 * Inset);
  else vgr::Line(Inset, at, Rect.w - 2 * Inset, at);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
}

void CRuler::PaintView() {
  vgr::SetGContext(gc_);
  const TRulerStep st = RulerStep(Unit, Scale);
  const double p = st.I * st.U;
  // The loop ends when pos passes e, so a spacing of zero, below zero or NaN would keep it running
  // for ever.
  if (!(p > 0)) return;
  // Starts at least a tick before the ruler's beginning, and d takes that lead off again. With
  // Origin = 100 and p = 10, n starts at -11 and d = 10 - (100 - 100) = 10; tick 0 comes 11 steps
  // later at 110 - 10 = 100, taking points and pixels as equal.
  std::int32_t n = -Trunc(Origin / p + 1.5);
  const std::int32_t d = Trunc(p + 0.5) - (Origin - Trunc((-n - 1) * p + 0.5));
  double v = 0.0;
  vgr::TColor colour = n < 0 ? NegativeColour : PositiveColour;
  const std::int32_t breadth = Horizontal ? Rect.h : Rect.w;
  // Ticks share the far edge and differ in where they start: a breadth of 24 gives 10, 12 and 16
  // for long, middle and short.
  const std::int32_t longFrom = breadth / 2 - 2, middleFrom = breadth / 2, shortFrom = breadth - breadth / 3;
  const std::int32_t to = breadth - Inset;
  std::int32_t e;
  if (Horizontal) {
    // The frame leaves out the strip of the axis button, as the vertical one leaves out both
    // buttons.
    vgr::ShadedFrameFill(0, 0, Rect.w - kAxisButtonSize, Rect.h, Inset);
    e = Rect.w + Scroll + d - EndMargin;
  } else {
    vgr::ShadedFrameFill(0, kRulerBreadthH, Rect.w, Rect.h - kRulerBreadthH - kAxisButtonSize, Inset);
    e = Rect.h + Scroll + d - EndMargin;
  }
  for (;;) {
    if (n == 0) colour = PositiveColour;
    // Each position is rounded from the running total, so rounding errors do not add up along the
    // ruler.
    const std::int32_t step = Trunc(v * st.U + 0.5);
    const std::int32_t pos = Inset + Start + (Horizontal ? vgr::PtToPxH(step) : vgr::PtToPxV(step));
    // Ticks scrolled off the near end are counted but not drawn.
    if (pos >= Scroll + d + Inset) {
      const std::int32_t q = pos - Scroll - d;
      const bool isLong = n % st.L == 0;
      const std::int32_t from = isLong ? longFrom : (st.M != 0 && n % st.M == 0 ? middleFrom : shortFrom);
      vgr::SetGCInkColor(colour);
      vgr::SetGCTextColor(colour);
      if (Horizontal) vgr::Line(q, from, q, to);
      else vgr::Line(from, q, to, q);
      if (isLong) {
        char label[kLabelHigh + 1] = {};
        bool ok = false;
        rtbase::IntToStr(RulerLabel(Unit, Scale, n, st.L), kLabelHigh, label, 10, ok);
        if (Horizontal) {
          vgr::OutTextXY(q + kLabelGap, Inset, kLabelHigh, label);
        } else {
          // Sets the label's right edge two thirds of the way across, whatever its number of
          // digits.
          const std::int32_t x = Rect.w - Rect.w / 3 - vgr::GetTextW(gc_->Font, kLabelHigh, label);
          vgr::OutTextXY(x, q, kLabelHigh, label);
        }
      }
    }
    if (pos > e) break;
    ++n;
    v += st.I;
  }
  // Comes after the background is filled, so the marker is drawn exactly once, as SetMarker
  // expects.
  if (MarkerShown) DrawMarker();
}

void CRuler::SetMarkerShown(std::uint8_t on) {
  MarkerShown = on;
  InvalidateView();
}

void CRuler::SetMarker(std::int32_t position) {
  // If no context can be had, Marker keeps its old value, which is still where the line stands on
  // the screen.
  if (position == Marker || !InitGC()) return;
  vgr::SetGContext(gc_);
  if (MarkerShown) DrawMarker();
  Marker = position;
  if (MarkerShown) DrawMarker();
  DoneGC();
}

void CRuler::SetUnit(std::uint8_t unit) {
  Unit = unit;
  InvalidateView();
}

void CRuler::SetScroll(std::int32_t scroll) {
  Scroll = scroll;
  // The scroll may be set before the ruler has an owner; the value is then kept for the first
  // paint.
  if (Owner != nullptr) InvalidateView();
}

void CRuler::SetMargins(std::int32_t start, std::int32_t end) {
  Start = Horizontal ? start : start + kRulerBreadthH;
  EndMargin = end + 16;
  InvalidateView();
}

// positive must be 0 or 1, since it is compared directly with AxisPositive. A direction already
// set by the ruler's own button is not turned a second time.
void CRuler::SetOrigin(std::int32_t origin, std::uint8_t positive) {
  Origin = origin;
  if (positive != AxisPositive && AxisButton != nullptr) TurnAxis();
  InvalidateView();
}

void CRuler::SetScale(double scale) {
  Scale = scale;
  InvalidateView();
}

}  // namespace draw_fv
