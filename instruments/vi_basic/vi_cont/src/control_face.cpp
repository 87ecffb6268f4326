// The control's faces (vi_cont/control.h): the children of each mode and
// their contexts, the minimum and maximum sizes, the layout, the knob's
// mark, scale and body, the focus frame, the text of a value, and the
// input of mouse, keys, wheel and the children's notifications (a refused
// typed value says why in a box).
//
// Every conversion of a real to points or slider positions goes through
// ToInt, which is bounded; a range whose ends are equal puts the mark at
// range_from's angle and the slider at its first position, and a value
// that is not a number is drawn at range_from.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "qk/cp1250.h"
#include "qk_cont/controls.h"
#include "qk_vinst/error_record.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_basic/shared.h"
#include "vi_basic_/icons.h"
#include "vi_cont/control.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"

namespace vi_cont {

namespace {

// The knob's scale: 270 degrees from the lower left, clockwise.
constexpr double kScaleSpan = 4.71238898038469;
// Subtracted in AngleOf so that range_from lies 45 degrees below the horizontal on the left. A
// share of 0 gives -45 degrees, 0.5 gives 90 (straight up) and 1 gives 225 (lower right).
constexpr double kScaleStart = 0.785398163397448279;
// Bounds of the dead zone below the centre (angles of a point).
constexpr double kDeadFrom = 3.9269908169872414;
// Straight down, 270 degrees counterclockwise from the right. ValueAtPoint splits the dead zone
// here: 225 to 270 degrees belongs to range_from, 270 to 315 to range_to.
constexpr double kDeadMiddle = 4.71238898038469;
constexpr double kDeadTo = 5.497787143782137953;
constexpr double kTwoPi = 2 * std::numbers::pi;
// The mark: the line ends one point inside the cap, the dot three.
constexpr INT kMarkOuterInset = 1;
constexpr INT kMarkInnerInset = 3;
constexpr INT kMarkDot = 3;
constexpr vgr::TColor kTurnErase = 0x7F7F00;
// The scale and the range texts need more than these sizes.
constexpr INT kScaleFrom = 50;
constexpr INT kRangeTextsFrom = 80;
constexpr INT kRangeTextInset = 2;
constexpr INT kRangeTextRise = 12;
// The bitmap knob.
constexpr INT kTurnCx = 40;
constexpr INT kTurnCy = 53;
constexpr INT kTurnR = 18;
constexpr INT kTurnW = 82;
constexpr INT kTurnH = 85;
constexpr INT kTurnIconX = 10;
constexpr INT kTurnIconY = 22;
// Numeric lines of the modes.
constexpr INT kLineDepth = 18;
constexpr INT kKnobLineHalf = 38;
constexpr INT kKnobLineWidth = 77;
constexpr INT kKnobLineY = 2;
constexpr INT kSliderLineHalf = 43;
constexpr INT kSliderLineWidth = 85;
constexpr INT kSliderLineY = 3;
constexpr INT kTurnLineX = 2;
// Sliders under a numeric line.
constexpr INT kBarInset = 3;
constexpr INT kBarTop = 23;
// What a bar loses from the control's height: the 23 points of kBarTop and 3 points left free at
// the bottom.
constexpr INT kBarBelow = 26;
// The knob with a numeric line sits this much lower.
constexpr INT kKnobLineDrop = 11;
// The lines' masks (they bound what is typed, not the value's text) and
// the characters of a number.
constexpr char kLineMask[] = "############";
constexpr char kNumberChars[] = "+-.0123456789Ee";
constexpr char kDecimalDigits[] = "0123456789";
// The slider's shade.
constexpr vgr::TColor kSliderShade = 0x7F7F7F;
// The numeric line's option bit 4 has no counterpart in this framework.
// The system beep of a refused text, and the box that says why.
constexpr std::uint32_t kRefusalBeep = 0;
const char* const kNoNumberTitle = "Hodnota není číslo"_cz;
const char* const kNoNumberText = "Zadejte číslo, desetinnou část za tečkou."_cz;
const char* const kOutOfRangeTitle = "Hodnota mimo rozsah"_cz;
const std::string kRangeText = "Hodnota musí ležet v rozsahu od "_cz;
const std::string kRangeTextTo = " do "_cz;
// The sizes of GetMinMaxSize.
constexpr INT kFree = 0x7FFFFFFF;
struct TSize {
  INT W, H;
};
// Rows are indexed by Mode and columns by Content, so a new mode or a changed order of modes needs
// its row here. GetMinMaxSize bounds both indexes before it reads.
constexpr TSize kMinSizes[kModeCount][kContentCount] = {
    {{30, 30}, {82, 40}, {82, 40}},  {{82, 85}, {82, 85}, {82, 85}}, {{30, 12}, {82, 38}, {82, 38}},
    {{15, 30}, {40, 82}, {40, 82}},  {{40, 12}, {50, 14}, {60, 16}}, {{12, 12}, {12, 12}, {12, 12}},
    {{0, 0}, {0, 0}, {0, 0}},
};
// RunModal's placement over the owner's window.
constexpr std::uint32_t kDialogPlacement = view::rmCenterOwner;

// A real as a 32-bit integer: truncated toward zero, a value that is not
// a number as 0, and bounded.
INT ToInt(double v) {
  // This test must come first: std::clamp passes a NaN through unchanged, and converting a NaN to
  // an integer is undefined.
  if (std::isnan(v)) return 0;
  return INT(std::trunc(std::clamp(v, double(std::numeric_limits<INT>::min()), double(kFree))));
}

// The root is truncated, and zero or a negative argument gives 0.
INT Isqrt(std::int64_t v) { return v <= 0 ? 0 : INT(std::sqrt(double(v))); }

bool IsKnob(DWORD mode) { return mode == mdKnob || mode == mdTurn; }
bool IsSlider(DWORD mode) { return mode == mdHorizontalSlider || mode == mdVerticalSlider; }

// The control paints with a private copy of the current graphics context.
class TOwnContext {
 public:
  // The current context is dereferenced for the copy, so one must be current when this object is
  // made.
  TOwnContext() : saved_(vgr::GetPGraphicsContext()), own_(*saved_) {
    own_.Flags &= std::uint8_t(~vgr::gcOwned);
    vgr::SetGContext(&own_);
  }
  // Ink, paper, pattern and font set during the object's life end here, because they were set in
  // the copy. The object must therefore be destroyed before the graphics context itself is
  // released; UpdateFace uses an inner block for that.
  ~TOwnContext() { vgr::SetGContext(saved_); }
  // A second copy would put the saved context back a second time, at the wrong moment.
  TOwnContext(const TOwnContext&) = delete;
  TOwnContext& operator=(const TOwnContext&) = delete;

 private:
  // Declared before own_ on purpose: members are initialised in this order, and own_ is copied
  // from *saved_.
  vgr::TGContext* saved_;
  vgr::TGContext own_;
};

// Sets each property the filled shapes depend on, so a call does not rely on what was drawn
// before. PaintKnob needs this after its range texts, which switch the write mode to wmCopy.
void SolidIn(vgr::TColor ink, vgr::TColor paper) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spSolid));
  vgr::SetGCInkColor(ink);
  vgr::SetGCPaperColor(paper);
}

}  // namespace

// --- Texts and positions ---------------------------------------------------------------------------

std::string CAnalogControl::ValueText(double v) const {
  char text[kValueTextHigh + 1] = "";
  bool ok = true;
  // Fewer places than kGeneralFormatPlaces means a fixed number of decimals; from that value on,
  // DecPlaces is not a count but selects the general format with kGeneralDigits.
  if (DecPlaces < kGeneralFormatPlaces)
    rtbase::FixLngRealToStr(INT(DecPlaces), v, kValueTextHigh, text, ok);
  else
    rtbase::LngRealToStr(kGeneralDigits, false, v, kValueTextHigh, text, ok);
  // Drops one leading space. The returned std::string copies the characters, so the local buffer
  // may go out of scope.
  const char* from = text[0] == ' ' ? text + 1 : text;
  return from;
}

void CAnalogControl::SetLineText(vcont::CEditBox* line, double v) {
  if (!line) return;
  line->SetText(ValueText(v).c_str());
  // A text of the value begins a new entry.
  if (auto* mark = dynamic_cast<CEntryMark*>(line)) mark->Restart();
  line->InvalidateView();
}

void CAnalogControl::SetLastStep() {
  FirstStep = 0;
  const double span = RangeTo - RangeFrom;
  // A step of 0 must not reach the division below, and a step finer than the slider can resolve
  // gets the full kAllPositions. Otherwise positions and steps match: a range of 0 to 10 with a
  // step of 0.5 gives LastStep 20, positions 0 to 20.
  if (RealStep == 0 || RealStep < span / double(kAllPositions))
    LastStep = kAllPositions;
  else
    LastStep = ToInt(span / RealStep);
}

INT CAnalogControl::SliderPosition() const {
  const double span = RangeTo - RangeFrom;
  if (span == 0 || std::isnan(Value)) return FirstStep;
  // The extra 1 keeps a value that lies on a step from being truncated to the position below
  // through rounding. With 0 to 1 and a step of 0.1, LastStep is 10 and a value of 0.3 gives 11 *
  // 0.3 = 3.3, position 3. At range_to the share is 11, which the clamp brings back to 10.
  const double share = (double(LastStep) - FirstStep + 1) * (Value - RangeFrom) / span;
  return ToInt(std::clamp(share, 0.0, double(LastStep) - FirstStep)) + FirstStep;
}

// The angle is measured from the left, clockwise on the screen: 0 is left, 90 degrees up, 180
// right. Callers turn it into a point by subtracting cosine and sine from the centre. The value is
// not clamped, since PaintKnob also asks for angles a little beyond both ends.
double CAnalogControl::AngleOf(double v) const {
  const double span = RangeTo - RangeFrom;
  if (span == 0 || std::isnan(v) || std::isnan(span)) return -kScaleStart;
  return kScaleSpan * (v - RangeFrom) / span - kScaleStart;
}

// --- Sizes and colours ------------------------------------------------------------------------------

bool CAnalogControl::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  maximum = {kFree, kFree};
  // Out-of-range settings are bounded so that they cannot index past the table: an unknown mode
  // reads the last row, an unknown content the ctMax column.
  const DWORD mode = std::min(Mode, kModeCount - 1), content = std::min(Content, ctMax);
  // The size follows the icon in use, so minimum and maximum are equal and the table is not
  // consulted.
  if (mode == mdChangeBox) {
    qk::INT w = 0, h = 0;
    vgr::GetIconSize(ChangeIcon ? ChangeIcon : vi_basic_::PiconControlChange, w, h);
    minimum = maximum = {w, h};
    return true;
  }
  minimum = {kMinSizes[mode][content].W, kMinSizes[mode][content].H};
  if (mode == mdTurn) maximum = minimum;
  return true;
}

// Refills the control's contexts from CurrentColors and hands the children pointers into Contexts,
// not copies. Contexts must therefore stay in place while the children live. BuildFace calls this
// once the mode's children exist; a child created later would lack its contexts.
void CAnalogControl::ApplyColors() {
  const TControlColors& c = *CurrentColors;
  for (vgr::TGContext& gc : Contexts) {
    // Starting from a default context keeps nothing of the earlier colours, such as the swapped
    // shadows of gcSunken.
    gc = vgr::TGContext{};
    gc.Font = Font;
    gc.WriteMode = vgr::wmPaint;
  }
  Contexts[gcSelectedText].TextColor = Contexts[gcSelectedText].InkColor = c.SelectedTextInk;
  Contexts[gcSelectedText].PaperColor = c.SelectedTextPaper;
  Contexts[gcPlainText].TextColor = Contexts[gcPlainText].InkColor = c.TextInk;
  Contexts[gcPlainText].PaperColor = c.TextPaper;
  for (std::size_t i : {std::size_t(gcRaised), std::size_t(gcSunken), std::size_t(gcTrack), std::size_t(gcSlider)}) {
    Contexts[i].InkColor = Contexts[i].TextColor = c.Ink;
    Contexts[i].PaperColor = c.Paper;
    Contexts[i].TShadow = c.TopShadow;
    Contexts[i].BShadow = c.BottomShadow;
  }
  // The sunken look is the raised one with the light and dark edges exchanged. The swap has to
  // follow the loop that fills both shadows and precede the update of the colours derived from
  // them.
  std::swap(Contexts[gcSunken].TShadow, Contexts[gcSunken].BShadow);
  Contexts[gcSlider].PaperFColor = kSliderShade;
  for (vgr::TGContext& gc : Contexts) vgr::UpdateShadowAltColors(&gc);
  if (NumericLine) {
    NumericLine->Contexts[qk_cont::CQKCountBox::slSelected] = &Contexts[gcSelectedText];
    NumericLine->Contexts[qk_cont::CQKCountBox::slField] = &Contexts[gcPlainText];
    NumericLine->Contexts[qk_cont::CQKCountBox::slFrame] = &Contexts[gcRaised];
    NumericLine->Contexts[qk_cont::CQKCountBox::slPressed] = &Contexts[gcSunken];
  }
  if (EditLine) {
    EditLine->Contexts[qk_cont::CQKEditBox::slSelected] = &Contexts[gcSelectedText];
    EditLine->Contexts[qk_cont::CQKEditBox::slField] = &Contexts[gcPlainText];
  }
  if (Bar) {
    Bar->Contexts[qk_cont::CQKValueBar::slBar] = &Contexts[gcTrack];
    Bar->Contexts[qk_cont::CQKValueBar::slThumb] = &Contexts[gcSlider];
    Bar->Contexts[qk_cont::CQKValueBar::slPressed] = &Contexts[gcSunken];
    Bar->Contexts[qk_cont::CQKValueBar::slRaised] = &Contexts[gcRaised];
  }
}

// --- Building and layout ------------------------------------------------------------------------------

void CAnalogControl::BuildFace(const view::TRect& rect) {
  // The range may run downwards, with RangeFrom above RangeTo, so the ends are ordered first;
  // std::clamp requires the low bound not to exceed the high one.
  Value = std::clamp(Value, std::min(RangeFrom, RangeTo), std::max(RangeFrom, RangeTo));
  // Must precede the creation of the children, because the bar is initialised with FirstStep and
  // LastStep.
  SetLastStep();
  // The old children go before the pointers to them are overwritten below.
  FreeChildren();
  Disabled = 0;
  view::TRect r = rect;
  const INT w = r.w, h = r.h;
  const auto numericLine = [this](INT x, INT y, INT width, INT depth) {
    NumericLine = new CNumericLine;
    NumericLine->Init(view::TRect{x, y, width, depth}, kValueTextHigh, "");
    NumericLine->LineMask = kLineMask;
    NumericLine->Allowed = kNumberChars;
    // With the control as receiver, what the line reports arrives in ReceiveEvent and is sorted
    // out in ChildNotified. The same holds for the bar and the edit line.
    NumericLine->Receiver = this;
    Register(NumericLine);
  };
  const auto bar = [this](const view::TRect& at, bool vertical) {
    Bar = new qk_cont::CQKValueBar;
    Bar->Init(at, FirstStep, LastStep, vertical);
    Bar->Receiver = this;
    Register(Bar);
  };
  switch (Mode) {
    case mdKnob:
      if (Content != ctMin) numericLine(w / 2 - kKnobLineHalf, kKnobLineY, kKnobLineWidth, kLineDepth);
      break;
    // The bitmap knob has one fixed geometry: the requested size and content are overridden, and
    // NewRect leaves these Knob values alone. G and L are not needed, as the scale is part of
    // PaintKnob only.
    case mdTurn:
      Content = ctMax;
      Knob.Cx = kTurnCx;
      Knob.Cy = kTurnCy;
      Knob.R = kTurnR;
      r.w = kTurnW;
      r.h = kTurnH;
      numericLine(kTurnLineX, kKnobLineY, kKnobLineWidth, kLineDepth);
      break;
    case mdHorizontalSlider:
    case mdVerticalSlider: {
      const bool vertical = Mode == mdVerticalSlider;
      if (Content == ctMin) {
        bar(view::TRect{0, 0, w, h}, vertical);
        break;
      }
      // The upright bar takes the middle quarter of the width: at 40 by 82 it is x 15, width 10, y
      // 23, depth 56, ending 3 points above the bottom. NewRect repeats these formulas, so the two
      // must change together.
      bar(vertical ? view::TRect{w / 2 - w / 8, kBarTop, w / 4, h - kBarBelow}
                   : view::TRect{kBarInset, kBarTop, w - 2 * kBarInset, h - kBarBelow},
          vertical);
      numericLine(w / 2 - kSliderLineHalf, kSliderLineY, kSliderLineWidth, kLineDepth);
      break;
    }
    case mdCountBox:
      numericLine(0, 0, w, h);
      break;
    case mdEditBox:
      EditLine = new CEditLine;
      EditLine->Init(view::TRect{0, 0, w, h}, kValueTextHigh, "");
      EditLine->LineMask = kLineMask;
      EditLine->Receiver = this;
      Register(EditLine);
      break;
    case mdChangeBox: {
      vgr::TIcon icon = ChangeIcon ? ChangeIcon : vi_basic_::PiconControlChange;
      qk::INT iw = 0, ih = 0;
      vgr::GetIconSize(icon, iw, ih);
      r.w = iw;
      r.h = ih;
      IconView = new vcont::CIconView;
      IconView->Init(view::TRect{0, 0, iw, ih}, icon);
      // The icon is the control's face: its mouse goes to the control.
      IconView->Options &= ~view::ofSelectable;
      IconView->SetDisable(true);
      Register(IconView);
      break;
    }
    default:
      break;
  }
  ApplyColors();
  // A missing width or height replaces both by the minimum size of the mode.
  if (r.w == 0 || r.h == 0) {
    qk_vinst::TPoint minimum{kDefaultSize, kDefaultSize}, maximum;
    if (!GetMinMaxSize(minimum, maximum)) minimum = {kDefaultSize, kDefaultSize};
    r.w = minimum.x;
    r.h = minimum.y;
  }
  // Runs after the children exist, since it also places them, and before the value is shown in
  // them.
  NewRect(r);
  if (NumericLine) SetLineText(NumericLine, Value);
  if (EditLine) SetLineText(EditLine, Value);
  if (Bar) Bar->SetValue(SliderPosition());
  MakeRangeTexts();
  // ReceiveEvent compares against this to decide whether to send, so a freshly built control does
  // not count its starting value as a change.
  PreviousValue = Value;
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  for (DWORD e = 0; e < kEventCount; ++e) {
    const char* s = ControlEventSignatures[e];
    // Each signature is resolved to an id once, here; one that is not found is stored as kNoEvent.
    const DWORD id = GetIdOfName(DWORD(std::strlen(s)), s, true, sizeof declared - 1, declared);
    EventIds[e] = id == qk_vinst::kNoMethod ? kNoEvent : INT(id);
  }
}

void CAnalogControl::NewRect(const view::TRect& rect) {
  const INT w = rect.w, h = rect.h;
  // Only knobs, sliders and the two line modes depend on the size. The bitmap knob and the change
  // box keep what BuildFace gave them.
  switch (Mode) {
    case mdKnob:
      if (Content == ctMin) {
        // Body, gap and ticks must fit in half the shorter side. At 104 by 104, s is 100, R 25, G
        // 5 and L 7; the body is drawn at one and a half times R, 37, so the ticks end 49 points
        // from a centre at 52.
        const INT s = (h < w ? h : w) - 4;
        Knob.Cx = w / 2;
        Knob.Cy = h / 2;
        Knob.R = s / 4;
        Knob.G = s / 20;
        Knob.L = s / 14;
      } else {
        Knob.Cx = w / 2;
        // The centre moves down to clear the numeric line. At 200 by 100, Cy is 61, R 20, G 3 and
        // L 4, so the scale reaches 37 points up to y 24, below the line's lower edge at 20.
        Knob.Cy = h / 2 + kKnobLineDrop;
        if (h < w) {
          Knob.R = (h - 17) / 4;
          Knob.G = (h - 6) / 25;
          Knob.L = (h - 6) / 20;
        } else {
          Knob.R = (w - 6) / 4;
          Knob.G = (w - 6) / 25;
          Knob.L = (w - 6) / 20;
        }
      }
      break;
    case mdHorizontalSlider:
    case mdVerticalSlider:
      if (!Bar) break;
      if (Content == ctMin)
        Bar->NewRect(view::TRect{0, 0, w, h});
      else if (Mode == mdHorizontalSlider)
        Bar->NewRect(view::TRect{kBarInset, kBarTop, w - 2 * kBarInset, h - kBarBelow});
      else
        Bar->NewRect(view::TRect{w / 2 - w / 8, kBarTop, w / 4, h - kBarBelow});
      break;
    case mdCountBox:
      if (NumericLine) NumericLine->NewRect(view::TRect{0, 0, w, h});
      break;
    case mdEditBox:
      if (EditLine) EditLine->NewRect(view::TRect{0, 0, w, h});
      break;
    default:
      break;
  }
  CInstrument::NewRect(rect);
  if (Overlay) Overlay->NewRect(view::TRect{0, 0, w, h});
}

// --- The mark ---------------------------------------------------------------------------------------------

void CAnalogControl::CalcMark(double v) {
  // A value that is not a number stands at range_from.
  const double a = AngleOf(std::isnan(v) ? RangeFrom : v);
  // Screen y grows downwards, so subtracting the sine puts positive angles above the centre. With
  // R 18, centre y 53 and the value in mid-range, the line ends at y 36 and the dot's centre is at
  // y 38.
  const double c = std::cos(a), s = std::sin(a);
  Knob.OuterX = Knob.Cx - ToInt(c * (Knob.R - kMarkOuterInset));
  Knob.OuterY = Knob.Cy - ToInt(s * (Knob.R - kMarkOuterInset));
  Knob.InnerX = Knob.Cx - ToInt(c * (Knob.R - kMarkInnerInset));
  Knob.InnerY = Knob.Cy - ToInt(s * (Knob.R - kMarkInnerInset));
}

void CAnalogControl::PaintMark(bool on) {
  // Erasing is drawing the same mark in the colour beneath it. It relies on the coordinates
  // CalcMark last stored, so it must happen before they are recalculated.
  const vgr::TColor color = on ? CurrentColors->Mark : Mode == mdTurn ? kTurnErase : CurrentColors->Paper;
  SolidIn(color, color);
  vgr::Line(Knob.Cx, Knob.Cy, Knob.OuterX, Knob.OuterY);
  vgr::CircleFill(Knob.InnerX, Knob.InnerY, kMarkDot, false);
}

// --- Painting ------------------------------------------------------------------------------------------------

void CAnalogControl::PaintView() {
  TOwnContext context;
  const TControlColors& c = *CurrentColors;
  if (!Transparent || TransparencyDisabled()) {
    SolidIn(c.BorderInk, c.BorderPaper);
    vgr::Box(0, 0, Rect.w, Rect.h);
  }
  if (Mode == mdKnob) PaintKnob();
  if (Mode == mdTurn) {
    vgr::PutIcon(kTurnIconX, kTurnIconY, vi_basic_::PiconBigTurn);
    // The mark goes on after the icon, which would otherwise cover it.
    CalcMark(Value);
    PaintMark(true);
  }
}

void CAnalogControl::PaintKnob() {
  const TControlColors& c = *CurrentColors;
  const INT w = Rect.w, h = Rect.h, cx = Knob.Cx, cy = Knob.Cy;
  // R here is the radius of the whole body, one and a half times Knob.R, while Knob.R is that of
  // the cap. InsideKnob uses the same sum, so the body drawn is the area that reacts to the mouse.
  const INT R = Knob.R + Knob.R / 2, G = Knob.G, L = Knob.L;
  // A point at a distance from the centre in the direction of an angle.
  const auto at = [&](double a, INT distance, INT& x, INT& y) {
    x = cx - ToInt(std::cos(a) * distance);
    y = cy - ToInt(std::sin(a) * distance);
  };
  const double d = RangeTo - RangeFrom;
  if (w > kScaleFrom && h > kScaleFrom) {
    SolidIn(c.BorderInk, c.BorderPaper);
    // Ticks at the ends and thirds of the range, at -45, 225, 45 and 135 degrees. Together with
    // the three ticks below they stand every 45 degrees.
    for (double share : {0.0, 1.0, 1.0 / 3, 2.0 / 3}) {
      INT x1, y1, x2, y2;
      at(AngleOf(RangeFrom + share * d), R + G, x1, y1);
      at(AngleOf(RangeFrom + share * d), R + G + L, x2, y2);
      vgr::Line(x1, y1, x2, y2);
    }
    INT fx, fy, tx, ty;
    at(AngleOf(RangeFrom), R + G, fx, fy);
    at(AngleOf(RangeTo), R + G, tx, ty);
    vgr::Arc(cx, cy, R + G, R + G, tx, ty, fx, fy);
    // The top, left and right ticks.
    for (double a : {std::numbers::pi / 2, 0.0, std::numbers::pi}) {
      INT x1, y1, x2, y2;
      at(a, R + G + L, x1, y1);
      at(a, R + G, x2, y2);
      vgr::Line(x1, y1, x2, y2);
    }
  }
  if (w > kRangeTextsFrom && h > kRangeTextsFrom) {
    const vgr::HFONT font = vgr::SmallFont();
    vgr::SetGCWriteMode(vgr::wmCopy);
    vgr::SetGCFont(font);
    vgr::SetGCTextJustify(0);
    vgr::SetGCTextColor(c.BorderInk);
    const DWORD fromLen = DWORD(std::strlen(RangeFromText)), toLen = DWORD(std::strlen(RangeToText));
    vgr::OutTextXY(kRangeTextInset, h - kRangeTextRise, fromLen, RangeFromText);
    // The text's measured width is taken off so that it ends 2 points from the right edge,
    // whatever its length.
    vgr::OutTextXY(w - vgr::GetTextW(font, toLen, RangeToText) - kRangeTextInset, h - kRangeTextRise, toLen,
                   RangeToText);
  }
  // The body: a disc, its light and dark halves, its rim, the cap.
  SolidIn(c.Paper, c.Paper);
  vgr::CircleFill(cx, cy, R, false);
  INT sx, sy, ex, ey;
  SolidIn(c.TopShadow, c.TopShadow);
  // The edges stay a sixteenth of the range, 16.875 degrees, away from range_from and from the
  // two-thirds point, and the dark half does the same on the other side. A strip of 33.75 degrees
  // in the paper colour thus separates light from dark at both seams.
  at(AngleOf(RangeFrom + 2 * d / 3 - d / 16), R, sx, sy);
  at(AngleOf(RangeFrom + d / 16), R, ex, ey);
  vgr::PieFill(cx, cy, R, R, sx, sy, ex, ey);
  SolidIn(c.BottomShadow, c.BottomShadow);
  at(AngleOf(RangeFrom - d / 16), R + 1, sx, sy);
  at(AngleOf(RangeFrom + 2 * d / 3 + d / 16), R + 1, ex, ey);
  vgr::PieFill(cx, cy, R + 1, R + 1, sx, sy, ex, ey);
  SolidIn(c.Ink, c.Paper);
  vgr::Circle(cx, cy, R);
  // The cap is filled with Paper and the mark lies within it, which is why PaintMark can erase
  // with that one colour without redrawing the body.
  vgr::CircleFill(cx, cy, Knob.R + 1, true);
  CalcMark(Value);
  PaintMark(true);
}

void CAnalogControl::PaintViewSelect() {
  if (InstrumentOptions & qk_vinst::ioNoTabSelect) return;
  // The other modes get no frame: the sliders of minimum content, the line modes and the icon fill
  // the control's area or have a fixed picture.
  if (!(Mode == mdKnob || (IsSlider(Mode) && Content != ctMin))) return;
  TOwnContext context;
  const TControlColors& c = *CurrentColors;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCPaperColor(c.BorderPaper);
  // Without the selection the same four strips are drawn in the plain border colour, which wipes
  // an earlier dotted frame.
  if (IsSelected()) {
    vgr::SetGCSolidPaper(false);
    vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spDotted));
    vgr::SetGCPaperFColor(c.Select);
  } else {
    vgr::SetGCSolidPaper(true);
  }
  vgr::Rectangle(0, 0, Rect.w, 1);
  vgr::Rectangle(0, Rect.h - 1, Rect.w, 1);
  // The sides start one point down and are two shorter than the height, so the corners belong to
  // the top and bottom strips alone.
  vgr::Rectangle(0, 1, 1, Rect.h - 2);
  vgr::Rectangle(Rect.w - 1, 1, 1, Rect.h - 2);
}

void CAnalogControl::UpdateFace() {
  if (IsKnob(Mode) && InitGC()) {
    {
      TOwnContext context;
      // The order matters: the old mark is erased at its stored place, then the new place is
      // calculated and drawn. Calculating first would leave the old mark on the cap.
      PaintMark(false);
      CalcMark(Value);
      PaintMark(true);
    }
    DoneGC();
  } else if (IsKnob(Mode)) {
    // Without a graphics context nothing is drawn, but the stored mark still follows the value.
    CalcMark(Value);
  }
  if (Bar) Bar->SetValue(SliderPosition());
  if (Mode == mdEditBox) SetLineText(EditLine, Value);
  if (NumericLine && (Content != ctMin || Mode == mdCountBox) && Mode != mdEditBox && Mode != mdChangeBox)
    SetLineText(NumericLine, Value);
  if (Overlay) Overlay->InvalidateView();
}

// --- Hit test and the value of a point --------------------------------------------------------------------

bool CAnalogControl::InsideKnob(INT x, INT y) const {
  // 64 bits keep the squares below from overflowing for points far from the knob.
  const std::int64_t c = Knob.R + Knob.R / 2;
  const std::int64_t dx = std::int64_t(x) - Knob.Cx, dy = std::int64_t(y) - Knob.Cy;
  // The circle's half height at this x bounds y. With Knob.R 18 the radius is 27; 20 points to the
  // side the root of 729 - 400 truncates to 18, so up to 17 points above or below count as inside.
  return std::llabs(dx) < c && std::llabs(dy) < Isqrt(c * c - dx * dx);
}

double CAnalogControl::ValueAtPoint(INT x, INT y) const {
  // Unlike AngleOf, this angle runs counterclockwise from the right, with y turned over to point
  // upwards. A negative result is moved into 0 to 360 degrees for the comparisons that follow.
  double e = std::atan2(double(Knob.Cy) - y, double(x) - Knob.Cx);
  if (e < 0) e += kTwoPi;
  if (e > kDeadFrom && e <= kDeadMiddle) return RangeFrom;
  if (e > kDeadMiddle && e <= kDeadTo) return RangeTo;
  // The way travelled clockwise from the lower left. Straight up is 225 - 90 = 135 degrees, half
  // of 270 and so mid-range; a point at 330 degrees gives -105, which wraps to 255, about 0.94 of
  // the range.
  double f = kDeadFrom - e;
  if (f < 0) f += kTwoPi;
  return RangeFrom + (RangeTo - RangeFrom) * f / kScaleSpan;
}

// --- Input ----------------------------------------------------------------------------------------------------

void CAnalogControl::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  const DWORD kind = event->Kind;
  // Without access, mouse events are refused everywhere but keys only while the control is
  // selected, so that keys meant for others pass. Commands and broadcasts are not refused on this
  // ground.
  const bool refused = !AccessAllowed() && ((kind & vcore::evMouse) || ((kind & vcore::evKeyboard) && IsSelected()));
  if (refused || (InputDisabled && event->Code != kPassingCode)) {
    vgr::SetStockMouse(vgr::smRefused);
    StopEvent(event);
    return;
  }
  // A disabled control neither changes its value nor passes the event to CInstrument; a press only
  // selects its owner.
  if (Disabled) {
    if (kind == vcore::evMouseDown && Owner && !Owner->IsSelected()) Owner->Select();
    return;
  }
  bool changed = false;
  const bool left = (event->Button() & vcore::mbLeft) != 0;
  if (Mode == mdChangeBox && kind == vcore::evMouseDown && (event->DoubleClickButtons() & vcore::mbLeft)) {
    RunValueDialog(changed);
    StopEvent(event);
  }
  if (IsKnob(Mode)) {
    // Pressing and dragging are treated alike: the value follows the pointer while the left button
    // is down and the pointer is over the body. The event is not stopped here.
    if ((kind == vcore::evMouseDown || kind == vcore::evMouseMove) && left && InsideKnob(event->X(), event->Y)) {
      vgr::SetStockMouse(vgr::smHand);
      Value = ValueAtPoint(event->X(), event->Y);
      UpdateFace();
      changed = true;
    }
    const bool wheel = kind == vcore::evMouseWheel;
    // The wheel works without the selection, the arrow keys need it.
    if (IsSelected() || wheel) {
      int direction = 0;
      if ((kind == vcore::evKeyDown || kind == vcore::evKeyRepeat) &&
          (event->Code & (vcore::kcShift | vcore::kcCtrl | vcore::kcAlt)) == 0) {
        const DWORD key = vcore::KeyVirtual(event->Code);
        if (key == vcore::VK_UP || key == vcore::VK_RIGHT) direction = 1;
        if (key == vcore::VK_DOWN || key == vcore::VK_LEFT) direction = -1;
      }
      // Info is read as signed; only its sign counts, so one wheel event moves one RealStep
      // however far the wheel turned.
      if (wheel) direction = std::int32_t(event->Info) > 0 ? 1 : std::int32_t(event->Info) < 0 ? -1 : 0;
      if (direction > 0) Value = std::min(Value + RealStep, RangeTo);
      if (direction < 0) Value = std::max(Value - RealStep, RangeFrom);
      if (direction != 0) {
        changed = true;
        StopEvent(event);
      }
    }
  }
  // Kind is read from the event again, because a step above may have stopped it; the local kind
  // still holds what arrived.
  if (event->Kind == vcore::evCommand) ChildNotified(event, changed);
  if (event->Kind == vcore::evMouseMove &&
      (Mode == mdChangeBox || (IsKnob(Mode) && InsideKnob(event->X(), event->Y)))) {
    vgr::SetStockMouse(vgr::smHand);
    // The move is rewritten as a broadcast before CInstrument sees it, so the base class handles
    // it as cmMouseMove. This must stay after the knob's own handling, which needs the mouse
    // coordinates.
    event->Kind = vcore::evBroadcast;
    event->Code = vcore::cmMouseMove;
  }
  // The knob, the dialog and the children all end here: they set Value and changed, and the output
  // is written in one place. An equal value is sent on only with sfSendSameData, and the stack
  // frame pushed must be popped again.
  if (changed) {
    PushStackFrame(false);
    const bool send = Value != PreviousValue || (StateFlags & qk_vinst::sfSendSameData);
    RealizeOutput(Value, true, send, true);
    PopStackFrame();
  }
  CInstrument::ReceiveEvent(event);
}

void CAnalogControl::ChildNotified(vcore::TEvent* event, bool& changed) {
  // The sender is recognised by comparing the event's Data with the child pointers. A notification
  // from anything else leaves the event and the value untouched.
  const DWORD code = event->Code;
  if (Bar && event->Data == Bar && code >= vcont::ncHBarMoved && code <= vcont::ncVBarTracked) {
    Value = std::min(double(Bar->Value()) * RealStep + RangeFrom, RangeTo);
    changed = true;
    StopEvent(event);
    return;
  }
  CNumericLine* numeric = NumericLine && event->Data == NumericLine ? NumericLine : nullptr;
  CEditLine* edit = EditLine && event->Data == EditLine ? EditLine : nullptr;
  if (!numeric && !edit) return;
  // Both line types are brought to their common base, so reading and refusing need no separate
  // code.
  vcont::CEditBox* line = numeric ? static_cast<vcont::CEditBox*>(numeric) : edit;
  const std::string& text = line->Text();
  bool ok = true;
  const double typed = rtbase::StrToReal(DWORD(text.size()), text.c_str(), ok);
  // A NaN fails both comparisons and so counts as outside.
  const bool inside = typed >= std::min(RangeFrom, RangeTo) && typed <= std::max(RangeFrom, RangeTo);
  if (code == vcont::ncTextChanged) {
    // A text being typed is taken when it is confirmed.
    if (numeric ? !numeric->Confirming() : !edit->Confirming()) return;
    StopEvent(event);
    // An empty line or a sign alone reads as 0, but the operator gave no
    // number; nor did one who typed a character the line dropped ("6,5"
    // leaves "65").
    const bool noDigit = text.find_first_of(kDecimalDigits) == std::string::npos;
    const bool spoilt = numeric ? numeric->Spoilt() : edit->Spoilt();
    if (spoilt || !ok || noDigit || !inside) {
      // The flag chooses the message: true only for a proper number outside the range, false for a
      // text that is no number.
      RefuseTyped(line, ok && !noDigit && !spoilt);
      return;
    }
    double v = typed;
    // The number is rounded by way of its own text, so the value kept is the one displayed: with
    // two places, 3.14159 becomes "3.14" and then 3.14.
    if (DecPlaces < kGeneralFormatPlaces) {
      const std::string rounded = ValueText(typed);
      v = rtbase::StrToReal(DWORD(rounded.size()), rounded.c_str(), ok);
    }
    Value = v;
    changed = true;
    return;
  }
  if (numeric && (code == vcont::ncStepUp || code == vcont::ncStepDown)) {
    StopEvent(event);
    const double candidate = code == vcont::ncStepUp ? typed + RealStep : typed - RealStep;
    // The step starts from the number in the line, not from Value. A step past an end is dropped
    // whole rather than cut to the end: in 0 to 10 with a step of 3, going up from 9 keeps Value.
    if (candidate >= std::min(RangeFrom, RangeTo) && candidate <= std::max(RangeFrom, RangeTo)) Value = candidate;
    changed = true;
  }
}

void CAnalogControl::RefuseTyped(vcont::CEditBox* line, bool isNumber) {
  // Value has not been touched by the refused entry, so this brings back the last accepted one. It
  // is done before the message box, which would otherwise stand over the refused text.
  SetLineText(line, Value);
  TellRefused(isNumber);
}

void CAnalogControl::TellRefused(bool isNumber) {
  vcore::MessageBeep(kRefusalBeep);
  if (!isNumber) {
    vdlg::DoMessageBox(this, kNoNumberTitle, kNoNumberText, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
    return;
  }
  // The ends are named in ascending order even for a range that runs downwards, and in the same
  // number format as the value.
  const std::string range = kRangeText + ValueText(std::min(RangeFrom, RangeTo)) + kRangeTextTo +
                            ValueText(std::max(RangeFrom, RangeTo)) + ".";
  vdlg::DoMessageBox(this, kOutOfRangeTitle, range.c_str(), nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

void CAnalogControl::RunValueDialog(bool& changed) {
  // A control with an output bound to it starts the dialog from the output's present value, which
  // may differ from the one last shown.
  if (Output != qk_expr::kEmptyReference) Value = FetchOutput();
  // The dialog is given this variable's address, so it must outlive the dialog. It starts as
  // Value, and Value itself stays unchanged until the answer is known.
  double result = Value;
  auto* dialog = new CValueDialog;
  dialog->Init(view::TRect{0, 0, 0, 0}, ChangeIcon ? ChangeIcon : vi_basic_::PiconControlChange, Value, &result);
  view::CNodeView* root = view::PBackground ? static_cast<view::CNodeView*>(view::PBackground) : Owner;
  // With neither a background nor an owner there is nowhere to run the dialog, and that counts as
  // a cancel.
  const std::uint32_t answer = root ? root->RunModal(dialog, kDialogPlacement) : vcore::cmCancel;
  dialog->Done();
  delete dialog;
  if (answer != vcore::cmOK) return;
  // A number outside the range is moved to the nearer end here, whereas the lines refuse it with a
  // message.
  Value = std::clamp(result, std::min(RangeFrom, RangeTo), std::max(RangeFrom, RangeTo));
  changed = true;
}

}  // namespace vi_cont
