// The meter's layout and painting (vi_meter/meter.h): NewRect, the full
// painting of every mode, the colour choice, the value and range texts,
// the small value box, the pointer's arm, the dot matrix of the digital
// displays, the bars, the graphs through the buffer painter, the limit
// marks and the in-place updates after a new value.
//
// Every conversion of a value to points goes through Trunc, which is
// bounded; a range whose ends are equal draws no scale, arm, bar or mark,
// and a value that is not a number is drawn at range_from.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "qk_tool/sourcetext.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_meter/meter.h"
#include "views/vgr.h"

namespace vi_meter {

namespace {

constexpr double kPi = std::numbers::pi;
// The scale of the pointer: from upper left (3/4 pi) through a quarter turn.
constexpr double kScaleStart = 3 * kPi / 4;
// Angles fall as the value rises, so range_from sits at 135 degrees, the middle of the range at 90
// and range_to at 45.
constexpr double kScaleSpan = kPi / 2;
// Radii of the pointer's scale, in parts of R.
constexpr double kTickInner = 1.1;
constexpr double kTickMinor = 1.2;
constexpr double kTickMajor = 1.3;
// Tick counts by size.
constexpr INT kPointerWideFrom = 201;
constexpr INT kFewTicks = 21;
constexpr INT kMoreTicks = 31;
constexpr INT kMostTicks = 51;
constexpr INT kBarTicksUpTo21 = 201;
constexpr INT kBarTicksUpTo31 = 301;
constexpr INT kMinorTicksDeeperThan = 40;
// Pointer range texts need at least this scale.
constexpr INT kRangeTextMinDepth = 36;
constexpr INT kRangeTextMinWidth = 101;
// The arm: five lines when W + D reaches this.
constexpr INT kFiveLineArmFrom = 600;
// The hub is a twentieth of the radius, so its outline appears from a radius of 60 points.
constexpr INT kOutlinedHubFrom = 3;
// The small value box.
constexpr INT kSmallBoxHalf = 40;
constexpr INT kSmallBoxWidth = 80;
constexpr INT kSmallBoxDepth = 17;
// The text's right end lies 5 points inside the box, whose right edge is 40 points from its
// centre.
constexpr INT kSmallBoxTextEnd = 35;
constexpr INT kBarBoxMed = 18;
constexpr INT kBarBoxMax = 39;
constexpr INT kPointerBoxMed = 21;
constexpr INT kPointerBoxMax = 42;
// Frame styles of BorderFrame: 1 raised, 4 raised (digits), 5 raised and
// filled, 9 sunken, 13 sunken and filled.
constexpr std::uint32_t kStyleRaised = 1;
constexpr std::uint32_t kStyleDigits = 4;
constexpr std::uint32_t kStyleFilled = 5;
constexpr std::uint32_t kStyleSunken = 9;
constexpr std::uint32_t kStyleSunkenFilled = 13;
// The limit mark's repaint margin.
constexpr INT kMarkMargin = 2;
// The dot font: five columns a character, bit 1 the top row, bit 8 the
// decimal point.
constexpr DWORD kDigitGlyphs[10][5] = {
    {124, 130, 130, 130, 124}, {0, 4, 254, 0, 0},       {132, 194, 162, 146, 140}, {68, 130, 130, 146, 108},
    {48, 40, 36, 242, 32},     {78, 138, 138, 138, 114}, {120, 148, 146, 146, 96},  {2, 226, 18, 10, 6},
    {108, 146, 146, 146, 108}, {12, 18, 146, 82, 60},
};
constexpr DWORD kMinusGlyph[5] = {0, 32, 32, 32, 0};
constexpr DWORD kStarGlyph[5] = {84, 56, 254, 56, 84};
constexpr DWORD kPointBit = 1u << 8;
constexpr INT kDotRows = 8;
constexpr INT kGlyphColumns = 5;
// Five glyph columns plus one blank column, which is also where CalcDigital puts a decimal point.
constexpr INT kCharPitch = 6;
// Dot size of dot_digital in parts of the scale.
constexpr INT kDotsAcross = 60;
constexpr INT kDotsDown = 12;
constexpr char kOverflowText[] = "-------";
constexpr char kErrorText[] = "Error";

// A real as points: truncated toward zero, a value that is not a number
// as 0, and bounded far inside the integers.
INT Trunc(double v) {
  constexpr double kBound = 1 << 28;
  // This test has to come before the clamp: clamp would hand a NaN through, and converting that to
  // an integer is undefined. Infinities need no test, as the clamp turns them into the bound.
  if (std::isnan(v)) return 0;
  return INT(std::trunc(std::clamp(v, -kBound, kBound)));
}

void Fill(INT x, INT y, INT w, INT h, vgr::TColor color) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(color);
  vgr::Rectangle(x, y, w, h);
}

void LineIn(INT x1, INT y1, INT x2, INT y2, vgr::TColor color) {
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  vgr::SetGCInkColor(color);
  vgr::Line(x1, y1, x2, y2);
}

void TextAt(INT x, INT y, vgr::HFONT font, vgr::TColor color, const char* text) {
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCFont(font);
  vgr::SetGCTextJustify(0);
  vgr::SetGCTextColor(color);
  vgr::OutTextXY(x, y, DWORD(std::strlen(text)), text);
}

// The width is measured with the same font the text is drawn in; a different font here would shift
// the right edge.
void TextEndingAt(INT right, INT y, vgr::HFONT font, vgr::TColor color, const char* text) {
  TextAt(right - vgr::GetTextW(font, DWORD(std::strlen(text)), text), y, font, color, text);
}

// A 3D frame in the two shadow colours given.
void ShadowFrame(INT x, INT y, INT w, INT h, INT width, std::uint32_t style, vgr::TColor top, vgr::TColor bottom,
                 vgr::TColor paper) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(paper);
  vgr::SetGCTShadow(top);
  vgr::SetGCBShadow(bottom);
  vgr::UpdateShadowAltColors(vgr::GetPGraphicsContext());
  vgr::BorderFrame(x, y, w, h, width, style);
}

// The result points at five static column masks, or is null. CalcDigital skips a null, which
// leaves the cleared columns blank.
const DWORD* GlyphOf(char c) {
  if (c == '-') return kMinusGlyph;
  if (c == '*') return kStarGlyph;
  if (c >= '0' && c <= '9') return kDigitGlyphs[c - '0'];
  return nullptr;  // anything else shows as a blank
}

bool IsGraph(DWORD mode) { return mode == mdFlowGraph || mode == mdSweepGraph || mode == mdLineFlowGraph; }

// The meter paints with a private copy of the current graphics context:
// what it sets there never reaches the context its owner paints with.
class TOwnContext {
 public:
  // saved_ is declared before own_ and so is set first, which the copy from *saved_ depends on.
  // The ownership bit is cleared in the copy alone, and the saved context keeps its flags.
  TOwnContext() : saved_(vgr::GetPGraphicsContext()), own_(*saved_) {
    own_.Flags &= std::uint8_t(~vgr::gcOwned);
    vgr::SetGContext(&own_);
  }
  // The pointer set here must not outlive the painting, so callers end this object's scope before
  // they call DoneGC. Copying is deleted because a second destructor would put the old context
  // back too early.
  ~TOwnContext() { vgr::SetGContext(saved_); }
  TOwnContext(const TOwnContext&) = delete;
  TOwnContext& operator=(const TOwnContext&) = delete;

 private:
  vgr::TGContext* saved_;
  vgr::TGContext own_;
};

}  // namespace

// The width is widened to 64 bits before the sign is dropped, since the positive of the smallest
// 32-bit number does not fit in 32 bits. A Frame of -3 gives 3.
INT CMeter::FrameWidth() const {
  // The section may give any 32-bit width (its sign is the frame's style):
  // the layout sums several of them with the instrument's size, so the
  // width is taken at most kMaxFrameWidth.
  return INT(std::min<std::int64_t>(std::llabs(std::int64_t(Frame)), kMaxFrameWidth));
}

// Guards the divisions by RangeTo - RangeFrom. The NaN tests are needed because a NaN compares
// unequal to everything and would pass the first test. A reversed range passes too: from 100 to 0,
// the value 75 gives -25 / -100, a quarter of the way.
bool CMeter::RangeDrawable() const { return RangeFrom != RangeTo && !std::isnan(RangeFrom) && !std::isnan(RangeTo); }

// --- Layout --------------------------------------------------------------------------------------

void CMeter::NewRect(const view::TRect& rect) {
  // The base class goes first, because the sizes below are read from Rect and not from the
  // argument.
  CInstrument::NewRect(rect);
  const INT W = Rect.w, D = Rect.h, F = FrameWidth();
  TMeterGeometry& g = Geometry;
  view::TRect& fr = g.FrameRect;
  view::TRect& sc = g.ScaleRect;
  // Percentages: 100 leaves the arm's base in CalcArm unscaled.
  g.ScaleX = g.ScaleY = 100;
  switch (Mode) {
    case mdPointer:
      fr = Content == ctMax ? view::TRect{2, 2, W - 4, D - 24} : view::TRect{0, 0, W, D};
      // Outside ctMin the 22 points taken from the depth hold the value box inside the face. For W
      // 200, D 150, F 2 and ctMax the frame is {2, 2, 196, 126} and the scale {4, 4, 192, 100}.
      sc = {fr.x + F, fr.y + F, fr.w - 2 * F, fr.h - 2 * F - (Content == ctMin ? 2 : 22)};
      g.Cx = sc.x + sc.w / 2;
      // The centre is raised a little from the bottom so that the hub has room. With a scale of
      // {4, 4, 192, 100}, Cy is 99 and the radius 67; the longest tick reaches 87 points up, to y
      // 12, still inside the scale.
      g.Cy = sc.y + sc.h - sc.h / 20;
      g.Radius = sc.h - sc.h / 3;
      break;
    case mdDigital:
    case mdDotDigital:
      fr = Content == ctMin   ? view::TRect{0, 0, W, D}
           : Content == ctMed ? view::TRect{2, 2, W - 4, D - 4}
                              : view::TRect{2, 12, W - 4, D - 34};
      sc = {fr.x + F + 2, fr.y + F + 2, fr.w - 2 * (F + 2), fr.h - 2 * (F + 2)};
      break;
    case mdVerticalBar:
      if (Content == ctMin) {
        fr = {0, 0, W, D};
      } else {
        // The band left of the bar holds the range texts and the ticks. W 144 gives 20 + 60 = 80
        // points, and 107 for ctMax. It is set just for contents other than ctMin, so code that
        // uses it must check Content.
        VScaleBand = (W - 44) / 5 + 60 + (Content == ctMax ? 27 : 0);
        const INT b = VScaleBand;
        fr = {b, 8, W - b - 8, D - (Content == ctMed ? 30 : 52)};
      }
      sc = fr;
      g.Cx = W / 2;
      break;
    case mdHorizontalBar:
      if (Content == ctMin) {
        fr = {0, 0, W, D};
      } else {
        // The band above the bar, for range texts and ticks: D 84 gives 10 + 18 = 28 points.
        HScaleBand = (D - 44) / 4 + 18;
        const INT h = HScaleBand;
        fr = {8, h, W - 16, D - h - (Content == ctMed ? 22 : 44)};
      }
      sc = fr;
      g.Cx = W / 2;
      break;
    case mdTextDisplay:
      fr = sc = {0, 0, W, D};
      break;
    default:  // the graphs
      fr = Content == ctMin   ? view::TRect{0, 0, W, D}
           : Content == ctMed ? view::TRect{2, 12, W - 4, D - 32}
                              : view::TRect{2, 12, W - 4, D - 52};
      sc = {fr.x + F, fr.y + F, fr.w - 2 * F, fr.h - 2 * F};
      // A first value for the box centre; PaintGraph replaces it before the box is painted.
      g.Cx = W / 2;
      // The painter gets the scale less 2 points at the top and the bottom.
      Painter.SetRect(sc.x, sc.y + 2, sc.w, sc.h - 4);
      break;
  }
}

// --- Colours and texts ------------------------------------------------------------------------------

void CMeter::ColorSettings() {
  const TMeterColors& c = *CurrentColors;
  const auto shadows = [&] {
    TextInk = c.Ink;
    TextTopShadow = c.TopShadow;
    TextBottomShadow = c.BottomShadow;
  };
  if (Mode == mdVerticalBar || Mode == mdHorizontalBar) {
    BarColor = Value < LowLimit ? c.LowLimit : Value > HighLimit ? c.HighLimit : c.Value;
    // The comparison uses up the change: PreviousColor is overwritten at once, so a second call
    // for the same value reports no change. An in-place update must therefore reach PaintBar
    // without an earlier call.
    ColorChanged = BarColor != PreviousColor;
    PreviousColor = BarColor;
    if (Content != ctMin) {
      GetValueString(true);
      shadows();
      // The box's limits are inclusive while the bar's are strict. With a high limit of 80, the
      // value 80 turns the box to the limit colour and leaves the bar in the value colour.
      TextPaper = Value <= LowLimit ? c.LowLimit : Value >= HighLimit ? c.HighLimit : c.Paper;
    }
  } else if (Mode == mdTextDisplay) {
    GetValueString(true);
    shadows();
    TextPaper = Value <= LowLimit ? c.LowLimit : Value >= HighLimit ? c.HighLimit : c.Value;
  } else if (IsGraph(Mode) && Content != ctMin) {
    GetValueString(true);
    shadows();
    // A NaN fails both comparisons and so gets the normal paper.
    TextPaper = Value < LowLimit ? c.LowLimit : Value > HighLimit ? c.HighLimit : c.Paper;
  }
}

void CMeter::SetPreviousColor() {
  const TMeterColors& c = *CurrentColors;
  // Uses the same strict limits as the colour choice in PaintDigital, which compares its colour
  // with this one to find out whether lit dots must be repainted.
  PreviousColor = Value < LowLimit ? c.LowLimit : Value > HighLimit ? c.HighLimit : c.Value;
}

bool CMeter::GetValueString(bool forText) {
  bool ok = true;
  char text[kValueTextHigh + 1] = "";
  if (Mode == mdTextDisplay) {
    // A mask takes the place of DecPlaces; on this path ok stays true.
    if (Mask[0] != 0)
      qk_tool::RealToMaskString(kValueTextHigh, text, kMaskHigh, Mask, Value);
    else
      rtbase::FixLngRealToStr(INT(DecPlaces), Value, kValueTextHigh, text, ok);
  } else {
    // The member itself is limited, not a copy, because CalcDigital later places the decimal point
    // by it.
    DecPlaces = std::min(DecPlaces, kMaxDecPlaces);
    rtbase::FixLngRealToStr(INT(DecPlaces), Value, kValueTextHigh, text, ok);
  }
  if (!ok) {
    rtbase::StrAssign(kValueTextHigh, ValueText, sizeof kErrorText - 1, kErrorText);
    return false;
  }
  // Drops one leading blank, which would otherwise count as a character and widen the text.
  const char* from = text[0] == ' ' ? text + 1 : text;
  std::string shown(from);
  if (Mode != mdTextDisplay && !forText) {
    // On the dot displays the point is a bit between two characters, not a character of its own.
    // -12.5 becomes -125 and takes four places instead of five.
    shown.erase(std::remove(shown.begin(), shown.end(), '.'), shown.end());
    // Digits that do not fit are replaced as a whole, since cutting them off would show a
    // different number.
    if (shown.size() > kDigitalChars) shown = kOverflowText;
  }
  rtbase::StrAssign(kValueTextHigh, ValueText, DWORD(shown.size()), shown.c_str());
  return true;
}

void CMeter::GetRangeStrings() {
  // Limits a copy, so DecPlaces itself stays as it was.
  const DWORD places = std::min(DecPlaces, kMaxDecPlaces);
  // The pairs hold pointers to the member buffers, not copies of them, so writing through out
  // fills RangeFromText and RangeToText.
  for (auto [value, out] : {std::pair{RangeFrom, RangeFromText}, std::pair{RangeTo, RangeToText}}) {
    char text[kValueTextHigh + 1] = "";
    bool ok = true;
    rtbase::FixLngRealToStr(INT(places), value, kValueTextHigh, text, ok);
    const char* from = text[0] == ' ' ? text + 1 : text;
    rtbase::StrAssign(kRangeTextHigh, out, DWORD(std::min<std::size_t>(std::strlen(from), kRangeTextHigh)), from);
  }
}

void CMeter::SmallDisplay(INT dy) {
  // The box is placed by its distance from the bottom edge. With dy 18 and a depth of 17, one
  // point stays free below it. ValueText and the Text colours must be set before the call, by
  // ColorSettings or PaintArm.
  const INT x = Geometry.Cx - kSmallBoxHalf, y = Rect.h - dy;
  ShadowFrame(x, y, kSmallBoxWidth, kSmallBoxDepth, 1, kStyleFilled, TextTopShadow, TextBottomShadow, TextPaper);
  TextEndingAt(Geometry.Cx + kSmallBoxTextEnd, y + 1, vgr::CaptionFont(), TextInk, ValueText);
}

// --- Full painting --------------------------------------------------------------------------------

void CMeter::PaintView() {
  TOwnContext context;
  const INT W = Rect.w, D = Rect.h, F = FrameWidth();
  const TMeterColors& c = *CurrentColors;
  // A transparent meter leaves these margins alone, which is why UpdateLimit cannot erase an old
  // bar mark there by painting again.
  const bool bands = !Transparent || TransparencyDisabled();
  const auto band = [&](INT x, INT y, INT w, INT h) {
    if (bands) Fill(x, y, w, h, c.BorderPaper);
  };
  const view::TRect& fr = Geometry.FrameRect;
  const view::TRect& sc = Geometry.ScaleRect;
  const bool drawable = RangeDrawable();
  // Must precede the switch, as most modes draw these two texts.
  GetRangeStrings();
  switch (Mode) {
    case mdPointer: {
      if (Content == ctMax) {
        band(0, 0, W, 2);
        band(0, D - 24, W, 24);
        band(0, 2, 2, D - 26);
        band(W - 2, 2, 2, D - 26);
      }
      if (Frame > 0)
        ShadowFrame(fr.x, fr.y, fr.w, fr.h, F, kStyleFilled, c.TopShadow, c.BottomShadow, c.Paper);
      else if (Frame < 0)
        ShadowFrame(fr.x, fr.y, fr.w, fr.h, F, kStyleSunkenFilled, c.TopShadow, c.BottomShadow, c.Paper);
      else
        Fill(fr.x, fr.y, fr.w, fr.h, c.Paper);
      if (drawable) {
        PaintPointerScale();
        // Marks go over the ticks and the arm over both. With paintNow set, UpdateLimit draws
        // straight into the current context and ignores the old value.
        UpdateLimit(LowLimit, LowLimit, c.LowLimit, true);
        UpdateLimit(HighLimit, HighLimit, c.HighLimit, true);
        CalcArm();
        PaintArm(true);
      }
      // A small scale has no room for both texts beside the ticks, so they are left out.
      if (sc.h >= kRangeTextMinDepth && sc.w >= kRangeTextMinWidth) {
        TextAt(F + 2, F, vgr::SmallFont(), c.Ink, RangeFromText);
        TextEndingAt(W - F - 2, F, vgr::SmallFont(), c.Ink, RangeToText);
      }
      break;
    }
    case mdDigital:
    case mdDotDigital: {
      if (Content == ctMed) {
        Fill(0, 0, W, 2, c.BorderPaper);
        Fill(0, D - 2, W, 2, c.BorderPaper);
        Fill(0, 2, 2, D - 4, c.BorderPaper);
        Fill(W - 2, 2, 2, D - 4, c.BorderPaper);
      } else if (Content == ctMax) {
        Fill(0, 0, W, 12, c.BorderPaper);
        Fill(0, D - 24, W, 24, c.BorderPaper);
        Fill(0, 12, 2, D - 36, c.BorderPaper);
        Fill(W - 2, 12, 2, D - 36, c.BorderPaper);
      }
      if (Frame > 0)
        ShadowFrame(fr.x, fr.y, fr.w, fr.h, F, kStyleDigits | vgr::bfFill, c.TopShadow, c.BottomShadow, c.Paper);
      else if (Frame < 0)
        ShadowFrame(fr.x, fr.y, fr.w, fr.h, F, kStyleSunkenFilled, c.TopShadow, c.BottomShadow, c.Paper);
      else
        Fill(fr.x, fr.y, fr.w, fr.h, c.Paper);
      if (Content == ctMax) {
        TextAt(2, 0, vgr::SmallFont(), c.BorderInk, RangeFromText);
        TextEndingAt(W - 2, 0, vgr::SmallFont(), c.BorderInk, RangeToText);
      }
      // Fills the dot columns that the next call paints, so the order matters.
      CalcDigital();
      PaintDigital(true);
      std::memcpy(PreviousDots, CurrentDots, sizeof PreviousDots);
      SetPreviousColor();
      break;
    }
    case mdVerticalBar:
    case mdHorizontalBar: {
      const bool vertical = Mode == mdVerticalBar;
      if (Content != ctMin) {
        const INT bottom = Content == ctMed ? 22 : 44;
        if (vertical) {
          const INT b = VScaleBand, side = D - (Content == ctMed ? 28 : 52);
          band(0, 0, W, 8);
          band(0, D - bottom, W, bottom);
          band(0, 8, b, side);
          band(W - 8, 8, 8, side);
        } else {
          const INT h = HScaleBand, sideEnd = D - (Content == ctMed ? 20 : 44);
          band(0, 0, W, h);
          band(0, D - bottom, W, bottom);
          band(0, h, 8, sideEnd - h);
          band(W - 8, h, 8, sideEnd - h);
        }
        // Two frames one inside the other. The outer one gets the shadow colours swapped, so its
        // edges are lit the opposite way to the inner one's.
        ShadowFrame(sc.x - 3, sc.y - 3, sc.w + 6, sc.h + 6, 1, kStyleRaised, c.BottomShadow, c.TopShadow, c.Paper);
        ShadowFrame(sc.x - 1, sc.y - 1, sc.w + 2, sc.h + 2, 1, kStyleRaised, c.TopShadow, c.BottomShadow, c.Paper);
        if (drawable) {
          PaintBarTicks(vertical);
          UpdateLimit(LowLimit, LowLimit, c.LowLimit, true);
          UpdateLimit(HighLimit, HighLimit, c.HighLimit, true);
        }
        if (vertical) {
          // range_to stands at the top because the vertical bar grows upwards.
          TextAt(3, sc.y - 2, vgr::SmallFont(), c.BorderInk, RangeToText);
          TextAt(3, sc.y + sc.h - 12, vgr::SmallFont(), c.BorderInk, RangeFromText);
        } else {
          TextAt(11, 2, vgr::SmallFont(), c.BorderInk, RangeFromText);
          TextEndingAt(W - 11, 2, vgr::SmallFont(), c.BorderInk, RangeToText);
        }
      }
      // PaintBar chooses the colours again and then finds no change; that does no harm here
      // because full painting does not look at ColorChanged.
      ColorSettings();
      if (vertical)
        PaintVBar(true);
      else
        PaintHBar(true);
      SetPreviousColor();
      break;
    }
    case mdTextDisplay:
      ColorSettings();
      PaintTextDisplay(true);
      break;
    default: {  // the graphs
      if (Content != ctMin) {
        const INT bottom = Content == ctMed ? 20 : 42;
        band(0, 0, W, 12);
        band(0, D - bottom, W, bottom);
        band(0, 12, 2, D - 12 - bottom);
        band(W - 2, 12, 2, D - 12 - bottom);
        TextAt(2, 0, vgr::SmallFont(), c.BorderInk, RangeToText);
        TextAt(2, sc.y + sc.h + F, vgr::SmallFont(), c.BorderInk, RangeFromText);
      }
      ColorSettings();
      PaintGraph(true);
      // The frame follows the graph and uses the unfilled styles, so the curve inside it stays
      // visible.
      if (Frame != 0)
        ShadowFrame(fr.x, fr.y, fr.w, fr.h, F, Frame > 0 ? kStyleRaised : kStyleSunken, c.TopShadow,
                    c.BottomShadow, c.Paper);
      break;
    }
  }
  // The limit boxes are children: the framework paints them after this.
}

// --- Pointer ----------------------------------------------------------------------------------------

void CMeter::ScalePoint(double angle, double distance, INT& x, INT& y) const {
  const INT S = Geometry.ScaleRect.w;
  // A scale of no depth would otherwise divide by zero below.
  const INT T = Geometry.ScaleRect.h == 0 ? 1 : Geometry.ScaleRect.h;
  // The x distance is stretched to four fifths of the scale's width over its depth, so the arc is
  // an ellipse on a wide meter. For S 200 and T 100, a distance of 100 at 135 degrees gives -70 *
  // 160 / 100 = -112. The product needs 64 bits, since a bounded distance can reach 2 to the 28th.
  x = Geometry.Cx + INT(std::int64_t(Trunc(distance * std::cos(angle))) * (S - S / 5) / T);
  y = Geometry.Cy - Trunc(distance * std::sin(angle));
}

void CMeter::PaintPointerScale() {
  const INT n = Rect.w < kPointerWideFrom ? kFewTicks : kMoreTicks;
  const double divisor = n == kFewTicks ? 2 : 3;
  const INT middle = (n + 1) / 2;
  const double R = Geometry.Radius;
  const vgr::TColor ink = CurrentColors->Ink;
  INT lastX = 0, lastY = 0;
  for (INT k = 1; k <= n; ++k) {
    // The step is 9 degrees over the divisor: 20 steps of 4.5 degrees or 30 steps of 3 degrees,
    // both the full quarter turn.
    const double a = kScaleStart - (k - 1) * (kPi / 20) / divisor;
    const bool major = k == 1 || k == middle || k == n;
    INT ix = 0, iy = 0, ox = 0, oy = 0;
    ScalePoint(a, kTickInner * R, ix, iy);
    ScalePoint(a, (major ? kTickMajor : kTickMinor) * R, ox, oy);
    LineIn(ix, iy, ox, oy, ink);
    // Joins the ticks' inner ends into the arc; the first tick has no neighbour yet.
    if (k > 1) LineIn(lastX, lastY, ix, iy, ink);
    lastX = ix;
    lastY = iy;
  }
}

void CMeter::CalcArm() {
  TMeterGeometry& g = Geometry;
  g.Hub = g.Radius / 20;
  const double v = std::isnan(Value) ? RangeFrom : Value;
  // On a range of 0 to 100 the value 25 gives 135 - 22.5 = 112.5 degrees. The fallback angle
  // avoids a division by zero when the range cannot be drawn.
  const double a = RangeDrawable() ? kScaleStart - (v - RangeFrom) * kScaleSpan / (RangeTo - RangeFrom) : kScaleStart;
  // The tip ends at the radius and the ticks begin at 1.1 times it, which leaves a gap between the
  // arm and the scale.
  ScalePoint(a, g.Radius, g.TipX, g.TipY);
  // The arm starts one point outside the hub, so Hub has to be set first.
  g.BaseX = g.Cx + Trunc(std::cos(a) * (g.Hub + 1));
  g.BaseY = g.Cy - Trunc(std::sin(a) * (g.Hub + 1)) * g.ScaleY / 100;
}

void CMeter::PaintArm(bool draw) {
  const TMeterGeometry& g = Geometry;
  const TMeterColors& c = *CurrentColors;
  if (RangeDrawable()) {
    // The two shadow colours change sides with the direction the arm leans.
    const bool right = g.TipX > g.Cx;
    const vgr::TColor plus = right ? c.TopShadow : c.BottomShadow;
    const vgr::TColor minus = right ? c.BottomShadow : c.TopShadow;
    const auto arm = [&](INT shift, vgr::TColor color) {
      // Without draw the same lines are painted in the paper colour. That erases the arm only
      // while Geometry still holds the points it was drawn with.
      LineIn(g.TipX + shift, g.TipY, g.BaseX + shift, g.BaseY, draw ? color : c.Paper);
    };
    if (Rect.w + Rect.h >= kFiveLineArmFrom) {
      arm(1, plus);
      arm(2, plus);
      arm(-1, minus);
      arm(-2, minus);
    } else {
      arm(1, plus);
      arm(-1, minus);
    }
    // The middle line comes last so that the side lines do not cover it.
    arm(0, c.Ink);
  }
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(c.BorderPaper);
  vgr::SetGCInkColor(c.Ink);
  vgr::SetGCInkStyle(vgr::isSolid);
  // Painted in both passes, over the arm's lower end.
  vgr::CircleFill(g.Cx, g.Cy, g.Hub, g.Hub >= kOutlinedHubFrom);
  if (draw && Content != ctMin) {
    // Fills ValueText for SmallDisplay; the four Text colours below are set for the same call.
    GetValueString(true);
    TextInk = c.Ink;
    TextPaper = Value < LowLimit ? c.LowLimit : Value > HighLimit ? c.HighLimit : c.Paper;
    TextTopShadow = c.TopShadow;
    TextBottomShadow = c.BottomShadow;
    SmallDisplay(FrameWidth() + (Content == ctMed ? kPointerBoxMed : kPointerBoxMax));
  }
}

// --- Digital ----------------------------------------------------------------------------------------

void CMeter::CalcDigital() {
  // Glyphs and point are ORed in below, so dots of the last value would remain without this.
  std::memset(CurrentDots, 0, sizeof CurrentDots);
  GetValueString(false);
  const INT length = INT(std::strlen(ValueText));
  const INT shown = std::min<INT>(length, INT(kDigitalChars));
  for (INT k = 0; k < shown; ++k) {
    // Characters are taken from the right, which keeps the number right-aligned. The last one
    // starts at column kDotColumns - 4, the one before it six columns further left.
    const DWORD* glyph = GlyphOf(ValueText[length - 1 - k]);
    if (!glyph) continue;
    const INT first = INT(kDotColumns) - kGlyphColumns + 1 - k * kCharPitch;  // column of the glyph's left edge
    for (INT col = 0; col < kGlyphColumns; ++col) CurrentDots[first - 1 + col] |= glyph[col];
  }
  if (DecPlaces != 0) {
    // One decimal place puts the point in column 36, two in column 30. The check below keeps a
    // column outside the array from being written.
    const INT column = 42 - kCharPitch * INT(DecPlaces);
    if (column >= 1 && column <= INT(kDotColumns)) CurrentDots[column - 1] |= kPointBit;
  }
}

void CMeter::PaintDigital(bool full) {
  const TMeterColors& c = *CurrentColors;
  const view::TRect& sc = Geometry.ScaleRect;
  const vgr::TColor color = Value < LowLimit ? c.LowLimit : Value > HighLimit ? c.HighLimit : c.Value;
  // A new colour affects dots that stay lit, which the comparison below would skip. Clearing the
  // face and forgetting the previous dots makes each lit dot count as changed.
  if (full || color != PreviousColor) {
    Fill(sc.x, sc.y, sc.w + 2, sc.h - 2, c.Paper);
    std::memset(PreviousDots, 0, sizeof PreviousDots);
  }
  const double cellW = double(sc.w) / kDotColumns, cellD = double(sc.h) / kDotRows;
  for (INT i = 1; i <= INT(kDotColumns); ++i) {
    for (INT j = 1; j <= kDotRows; ++j) {
      // Row 1 is bit 1, so bit 0 stays unused and the eighth row is the decimal point's.
      const DWORD bit = 1u << j;
      const bool now = (CurrentDots[i - 1] & bit) != 0, before = (PreviousDots[i - 1] & bit) != 0;
      if (now == before) continue;
      const INT x0 = sc.x + Trunc((i - 1) * cellW), y0 = sc.y + Trunc((j - 1) * cellD);
      INT w = 0, h = 0;
      if (Mode == mdDigital) {
        // The size is the distance between two truncated edges, so neighbouring cells meet without
        // gaps. Cells of 2.5 points come out 2 and 3 wide in turn.
        w = sc.x + Trunc(i * cellW) - x0;
        h = sc.y + Trunc(j * cellD) - y0;
      } else {
        // Here the dot has a fixed size. In a scale 96 deep it is 8 points high while the rows are
        // 12 apart, which leaves the dots separate.
        w = Trunc(double(sc.w) / kDotsAcross);
        h = Trunc(double(sc.h) / kDotsDown);
      }
      Fill(x0, y0, w, h, now ? color : c.Paper);
    }
  }
  std::memcpy(PreviousDots, CurrentDots, sizeof PreviousDots);
  SetPreviousColor();
}

// --- Bars -------------------------------------------------------------------------------------------

void CMeter::PaintBarTicks(bool vertical) {
  const view::TRect& sc = Geometry.ScaleRect;
  const INT length = vertical ? sc.h : sc.w;
  // A length of 200 gets 21 ticks, 201 gets 31 and 301 gets 51.
  const INT n = length < kBarTicksUpTo21 ? kFewTicks : length < kBarTicksUpTo31 ? kMoreTicks : kMostTicks;
  const vgr::TColor ink = CurrentColors->BorderInk;
  const auto tick = [&](INT j, INT from) {
    // There are n - 1 gaps between n ticks. At length 200 with 21 ticks, tick 10 lies at 100. The
    // product is truncated after the multiplication, so rounding errors do not add up along the
    // scale.
    const INT at = Trunc(double(length) / (n - 1) * j);
    if (vertical)
      LineIn(from, sc.y + at, VScaleBand - 5, sc.y + at, ink);
    else
      LineIn(sc.x + at, HScaleBand - 5, sc.x + at, from, ink);
  };
  const INT middle = (n - 1) / 2;
  // On a short bar the minor ticks would run together, so the ends and the middle are all that is
  // drawn.
  if (length > kMinorTicksDeeperThan)
    for (INT j = 1; j <= n - 2; ++j)
      if (j != middle) tick(j, vertical ? 60 : 14);
  for (INT j : {0, middle, n - 1}) tick(j, vertical ? 50 : 8);
}

void CMeter::PaintVBar(bool full) { PaintBar(full, true); }

void CMeter::PaintHBar(bool full) { PaintBar(full, false); }

// The bar of either direction: the bar colour from the scale's start (its
// bottom or left edge) to the value's point, paper beyond it. Full
// painting or a colour change paints both parts; otherwise only the stretch
// between the previous value's point and the new one changes.
void CMeter::PaintBar(bool full, bool vertical) {
  // Sets BarColor and ColorChanged, which decide below how much is painted.
  ColorSettings();
  FacePaper = CurrentColors->Paper;
  const view::TRect& sc = Geometry.ScaleRect;
  if (!RangeDrawable()) {
    Fill(sc.x, sc.y, sc.w, sc.h, FacePaper);
  } else {
    const INT length = vertical ? sc.h : sc.w;
    const auto reach = [&](double v) {
      if (std::isnan(v)) v = RangeFrom;
      // At length 200 on a range of 0 to 100, the value 25 reaches 50 points.
      return Trunc(double(length) / (RangeTo - RangeFrom) * (v - RangeFrom));
    };
    // The stretch from a to b of the axis, counted from the scale's start.
    const auto span = [&](INT a, INT b, vgr::TColor color) {
      // Drops empty and reversed stretches, so an unchanged point paints nothing.
      if (b <= a) return;
      if (vertical)
        Fill(sc.x, sc.y + sc.h - b, sc.w, b - a, color);
      else
        Fill(sc.x + a, sc.y, b - a, sc.h, color);
    };
    const INT now = reach(Value), before = reach(PreviousValue);
    // If the point falls from 50 to 30, paper is painted from 30 to 50 and the rest stays. This
    // relies on PreviousValue being the value last painted.
    if (full || ColorChanged) {
      span(0, now, BarColor);
      span(now, length, FacePaper);
    } else if (now < before) {
      span(now, before, FacePaper);
    } else {
      span(before, now, BarColor);
    }
  }
  if (Content != ctMin) SmallDisplay(Content == ctMed ? kBarBoxMed : kBarBoxMax);
  SetPreviousColor();
}

// --- Graphs and the text display ----------------------------------------------------------------------

void CMeter::PaintGraph(bool full) {
  ColorSettings();
  Painter.AllPaint(full);
  const view::TRect& sc = Geometry.ScaleRect;
  // Moves the box so that its right edge lines up with the frame's.
  Geometry.Cx = sc.x + sc.w + FrameWidth() - kSmallBoxHalf;
  if (Content != ctMin) SmallDisplay(Content == ctMed ? kBarBoxMed : kBarBoxMax);
}

void CMeter::PaintTextDisplay(bool full) {
  (void)full;
  ColorSettings();
  const INT W = Rect.w, D = Rect.h, F = FrameWidth();
  // The whole face is painted on each update, as a shorter text would leave parts of a longer one
  // behind.
  Fill(F, F, W - 2 * F, D - 2 * F, TextPaper);
  const vgr::HFONT font = Font ? Font : vgr::SmallFont();
  const INT width = vgr::GetTextW(font, DWORD(std::strlen(ValueText)), ValueText);
  const INT depth = vgr::GetTextD(font);
  // Text without a mask sits a twelfth of its depth lower: D 40 and a depth of 24 give y 10
  // instead of 8, before TextShift.
  const INT y = (Mask[0] != 0 ? (D - depth) / 2 : (D - depth) / 2 + depth / 12) + TextShift;
  TextAt(W - F - width - 4, y, font, TextInk, ValueText);
  if (Frame != 0)
    ShadowFrame(0, 0, W, D, F, Frame > 0 ? kStyleRaised : kStyleSunken, TextTopShadow, TextBottomShadow, TextPaper);
  SetPreviousColor();
}

// --- Limit marks ----------------------------------------------------------------------------------------

bool CMeter::LimitMark(double v, vgr::TColor color, view::TRect& area, bool draw) {
  // When the result is false nothing was drawn and area was not set, so callers must not use it.
  if (!RangeDrawable() || std::isnan(v)) return false;
  const view::TRect& sc = Geometry.ScaleRect;
  const double part = (v - RangeFrom) / (RangeTo - RangeFrom);
  INT x1 = 0, y1 = 0, x2 = 0, y2 = 0, dx = 0, dy = 0;
  if (Mode == mdPointer) {
    // The same angles as the arm's: part 0 gives 135 degrees, 0.5 gives 90 and 1 gives 45.
    const double a = (3 - 2 * part) * kPi / 4;
    ScalePoint(a, kTickInner * Geometry.Radius, x1, y1);
    ScalePoint(a, kTickMajor * Geometry.Radius, x2, y2);
    dx = 1;
  } else if (Mode == mdVerticalBar && Content != ctMin) {
    y1 = y2 = sc.y + sc.h - Trunc(double(sc.h) * part);
    x1 = VScaleBand - 5;
    x2 = 60;
    dy = 1;
  } else if (Mode == mdHorizontalBar && Content != ctMin) {
    x1 = x2 = sc.x + Trunc(double(sc.w) * part);
    y1 = HScaleBand - 5;
    y2 = 14;
    dx = 1;
  } else {
    return false;
  }
  const INT left = std::min(x1, x2) - kMarkMargin - dx, top = std::min(y1, y2) - kMarkMargin - dy;
  // The area covers all three lines and the margin. A vertical mark at x 100 has lines at 99 to
  // 101 and an area 7 wide from 97 to 103.
  area = {left, top, std::abs(x2 - x1) + 2 * (kMarkMargin + dx) + 1, std::abs(y2 - y1) + 2 * (kMarkMargin + dy) + 1};
  if (draw)
    for (INT s = -1; s <= 1; ++s) LineIn(x1 + s * dx, y1 + s * dy, x2 + s * dx, y2 + s * dy, color);
  return true;
}

void CMeter::UpdateLimit(double oldValue, double newValue, vgr::TColor color, bool paintNow) {
  view::TRect area{};
  if (paintNow) {
    LimitMark(newValue, color, area, true);
    return;
  }
  // Graphs have no mark of their own here, so the painter draws the whole graph again.
  if (IsGraph(Mode)) {
    if (InitGC()) {
      {
        TOwnContext context;
        Painter.AllPaint(1);
      }
      DoneGC();
    }
    return;
  }
  // Without drawing, this yields the old mark's area. Modes that have no mark end here.
  if (!LimitMark(oldValue, color, area, false)) return;
  const bool bar = Mode == mdVerticalBar || Mode == mdHorizontalBar;
  // PaintView would skip the margin the mark lies in, so the view is hidden and shown again
  // instead.
  if (bar && Transparent && !TransparencyDisabled()) {
    Hide();
    Show();
  } else if (InitGCRect(area)) {
    // PaintView draws the marks from LowLimit and HighLimit, so the changed limit must already be
    // stored, or the old mark would be painted again.
    PaintView();
    DoneGC();
  }
  // The repaint above was set up for the old mark's area, so the new mark is drawn separately.
  if (InitGC()) {
    {
      TOwnContext context;
      LimitMark(newValue, color, area, true);
    }
    DoneGC();
  }
}

// --- In-place updates ----------------------------------------------------------------------------------

void CMeter::UpdateInPlace() {
  const bool graph = IsGraph(Mode);
  // A graph goes on even when the value repeats, as each update is a new point on it.
  if (!graph && Value == PreviousValue) return;
  if (Owner) Owner->OffXorRect(Rect);
  if (InitGC()) {
    PaintPartial();
    DoneGC();
  } else if (graph) {
    // When no context is to be had, the graph is marked for a later repaint.
    InvalidateView();
  }
  // The sweep position moves on whether or not the painting took place.
  if (Mode == mdSweepGraph) Painter.SetNextPos();
}

void CMeter::PaintPartial() {
  TOwnContext context;
  switch (Mode) {
    case mdPointer:
      if (RangeDrawable()) {
        const double now = Value;
        // CalcArm works from Value, so the old value is put in for a moment to find the points of
        // the arm to erase. It must be restored before the second CalcArm, which places the new
        // arm.
        Value = PreviousValue;
        CalcArm();
        PaintArm(false);
        Value = now;
      }
      CalcArm();
      PaintArm(true);
      break;
    case mdDigital:
    case mdDotDigital:
      // PaintDigital compares the new dots with the previous ones, so they have to be calculated
      // first.
      CalcDigital();
      PaintDigital(false);
      break;
    case mdVerticalBar:
      PaintVBar(false);
      break;
    case mdHorizontalBar:
      PaintHBar(false);
      break;
    case mdTextDisplay:
      PaintTextDisplay(false);
      break;
    default:
      PaintGraph(false);
      break;
  }
}

}  // namespace vi_meter
