// The friend views the editor drives: the status bar, the rulers, the
// floating tool window and the functions of the tool column.
#include "dv_sketch/draw_fv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace draw_fv {

namespace {

// The bar's own context kind and its texts' justifications.
constexpr std::uint32_t kBarContext = 17;
constexpr std::uint32_t kJustifyLeft = vgr::tjLeft | vgr::tjTop;
// Both justifications hang the text from its top edge, which is why TextY returns a top position
// and not a baseline.
constexpr std::uint32_t kJustifyCentre = vgr::tjCenter | vgr::tjTop;
constexpr std::int32_t kMinTextRoom = 17;
constexpr std::int32_t kNameX = 261;
constexpr std::int32_t kStateX = 141;
// The x centre shared by the mode icon and the round, polygon and text samples. It is a fixed
// number, so it has to be kept in step with kToolCell and kToolCellW.
constexpr std::int32_t kToolCentre = 118;
// A length limit for texts that end at their terminator. Compose gives number a limit of
// kNumberHigh instead, because it may have no terminator.
constexpr std::uint32_t kHigh = 0xFFFF;

const char* const _ScalePrefixX = "x: ";
const char* const _ScalePrefixY = "y: ";
const char* const _DeltaPrefixX = "dx: ";
const char* const _DeltaPrefixY = "dy: ";
const char* const _Percent = " %";
const char* const _Unnamed = "Nepojmenovaný"_cz;
const char* const _Changed = "Změna"_cz;
const char* const _TextSample = "Text";

// prefix + number (+ suffix) into a text of kModeTextHigh characters; the
// number may fill its kNumberHigh + 1 characters without a terminator.
void Compose(char (&dst)[kModeTextHigh + 1], const char* prefix, const char* number, const char* suffix) {
  // The prefix is assigned and the rest appended, so the old contents are dropped. With "x: ",
  // "100" and " %" the result is "x: 100 %".
  rtbase::StrAssign(kModeTextHigh, dst, kHigh, prefix);
  rtbase::StrAppend(kModeTextHigh, dst, kNumberHigh, number);
  if (suffix != nullptr) rtbase::StrAppend(kModeTextHigh, dst, kHigh, suffix);
}

// The coordinates are the icon's centre: an icon 16 wide at cx = 118 starts at 110. An icon the
// library does not give is left out.
void PutIconCentred(std::int32_t cx, std::int32_t cy, std::uint32_t id) {
  vgr::TIcon icon = dv_sketch::LibraryIcon(id);
  if (icon == nullptr) return;
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  vgr::PutIcon(cx - w / 2, cy - h / 2, icon);
}

}  // namespace

// --- Status bar -------------------------------------------------------------------------

CStatusBar::CStatusBar() {
  // The mode texts get starting values here, so a bar painted in scale or delta mode before
  // SetScale or SetDelta has something to show.
  GCKind = kBarContext;
  Compose(ScaleXText, _ScalePrefixX, "100", _Percent);
  Compose(ScaleYText, _ScalePrefixY, "100", _Percent);
  Compose(DeltaXText, _DeltaPrefixX, "0", nullptr);
  Compose(DeltaYText, _DeltaPrefixY, "0", nullptr);
}

// Keeps the pointers and copies none of the values, so painting shows their current state. They
// must stay valid as long as the bar; the paint methods accept null and leave out what depends on
// it or use a default.
void CStatusBar::Init(const vcore::TRect& rect, const float* pointerX, const float* pointerY,
                      const sk_cnst::TAttributes* attributes, const char* fileName, const std::uint8_t* tool,
                      const std::uint8_t* fillOn, const std::uint8_t* outlineOn) {
  PointerXRef = pointerX;
  PointerYRef = pointerY;
  AttributesRef = attributes;
  FileNameRef = fileName;
  ToolRef = tool;
  FillOnRef = fillOn;
  OutlineOnRef = outlineOn;
  if (Inset == -1) Inset = vcore::HeightOfFrame;
  // The height passed in rect is ignored. With Inset 2 and a font 14 deep, h is 18, but the
  // minimum is 2 * 2 + 17 = 21, so the bar becomes 21 high.
  const std::int32_t h = vgr::GetTextD(GetPGContext(kBarContext)->Font) + Inset + 2;
  view::CView::Init({rect.x, rect.y, rect.w, std::max(h, 2 * Inset + kMinTextRoom)});
}

// After the base class has had the event, a left press on the bar selects the drawing.
void CStatusBar::ReceiveEvent(vcore::TEvent* event) {
  view::CView::ReceiveEvent(event);
  if (DrawingView != nullptr && event->Kind == vcore::evMouseDown && event->Button() == vcore::mbLeft)
    DrawingView->Select();
}

// Centres the text and lifts it by one pixel: a height of 21 and a font 14 deep give 7 / 2 - 1 =
// 2. The font is that of the current graphics context, so the caller must set the context first.
std::int32_t CStatusBar::TextY() {
  return (Rect.h - vgr::GetTextD(vgr::GetPGraphicsContext()->Font)) / 2 - 1;
}

// Repaints only the inside of the two cells, leaving their frames, so SetScale and SetDelta can
// update the numbers without a full paint. The rectangles come first to cover the old text, which
// may be longer than the new one.
void CStatusBar::PaintModeTexts(const char* x, const char* y) {
  vgr::SetGContext(GetPGContext(kBarContext));
  vgr::SetGCTextJustify(kJustifyCentre);
  const std::int32_t inner = Rect.h - 2 * Inset;
  vgr::Rectangle(kModeXCell + Inset, Inset, kModeCellW - 2 * Inset, inner);
  vgr::Rectangle(kModeYCell + Inset, Inset, kModeCellW - 2 * Inset, inner);
  vgr::OutTextXY(kModeXCell + kModeCellW / 2, TextY(), kModeTextHigh, x);
  vgr::OutTextXY(kModeYCell + kModeCellW / 2, TextY(), kModeTextHigh, y);
}

void CStatusBar::PaintView() {
  vgr::SetGContext(GetPGContext(kBarContext));
  const std::int32_t h = Rect.h;
  vgr::ShadedFrameFill(kPosXCell, 0, kPosCellW, h, Inset);
  vgr::ShadedFrameFill(kPosYCell, 0, kPosCellW, h, Inset);
  vgr::ShadedFrameFill(kToolCell, 0, kToolCellW, h, Inset);
  vgr::ShadedFrameFill(kNameCell, 0, Rect.w - kNameCell, h, Inset);
  // In scale or delta mode the two mode cells and an icon replace the state cell and the tool
  // sample. If both flags are set, scale mode wins.
  if (ScaleMode || DeltaMode) {
    vgr::ShadedFrameFill(kModeXCell, 0, kModeCellW, h, Inset);
    vgr::ShadedFrameFill(kModeYCell, 0, kModeCellW, h, Inset);
    PutIconCentred(kToolCentre, h / 2, ScaleMode ? kZoomIcon : kDeltaIcon);
    if (ScaleMode) PaintModeTexts(ScaleXText, ScaleYText);
    else PaintModeTexts(DeltaXText, DeltaYText);
  } else {
    vgr::ShadedFrameFill(kStateCell, 0, kStateCellW, h, Inset);
    PaintToolSample();
  }
  PaintPosition();
  // PaintPosition leaves the text justification centred, so the context is set again before the
  // left-justified name and state.
  vgr::SetGContext(GetPGContext(kBarContext));
  vgr::SetGCTextJustify(kJustifyLeft);
  const char* name = FileNameRef != nullptr && FileNameRef[0] != '\0' ? FileNameRef : _Unnamed;
  vgr::OutTextXY(kNameX, TextY(), vdata::kFileNameHigh, name);
  if (Modified && !ScaleMode && !DeltaMode) vgr::OutTextXY(kStateX, TextY(), kHigh, _Changed);
}

void CStatusBar::PaintPosition() {
  vgr::SetGContext(GetPGContext(kBarContext));
  vgr::SetGCTextJustify(kJustifyCentre);
  const float* refs[] = {PointerXRef, PointerYRef};
  const char* prefixes[] = {_ScalePrefixX, _ScalePrefixY};
  for (int axis = 0; axis < 2; ++axis) {
    if (refs[axis] == nullptr) continue;
    char number[kNumberHigh + 1] = {};
    bool ok = false;
    rtbase::FixLngRealToStr(Decimals, *refs[axis], kNumberHigh, number, ok);
    if (!ok) continue;
    const std::int32_t x = axis == 0 ? kPosXCell : kPosYCell;
    // The cell is cleared only after the number has been converted, so a value that cannot be
    // written leaves the cell's inside untouched.
    vgr::Rectangle(x + Inset, Inset, kPosCellW - 2 * Inset, Rect.h - 2 * Inset);
    char text[kModeTextHigh + 1];
    Compose(text, prefixes[axis], number, nullptr);
    vgr::OutTextXY(x + kPosCellW / 2, TextY(), kModeTextHigh, text);
  }
}

// Draws a small sample of the current tool with the document's attributes, fill and outline.
// Without a tool or attributes the cell is left blank.
void CStatusBar::PaintToolSample() {
  vgr::TGContext* own = GetPGContext(kBarContext);
  vgr::SetGContext(own);
  // With a height of 21 and Inset 2, top is 4, bottom 16 and mid 10, so hh is 12 and ry is 6.
  const std::int32_t h = Rect.h, top = Inset + 2, bottom = h - Inset - 3, mid = h / 2;
  const std::int32_t left = kToolCell + Inset + 4, right = kToolCell + kToolCellW - Inset - 5;
  vgr::Rectangle(kToolCell + Inset, Inset, kToolCellW - 2 * Inset, h - 2 * Inset);
  if (ToolRef == nullptr || AttributesRef == nullptr) return;
  sk_cnst::ApplyAttributes(AttributesRef);
  // Width and style are set after ApplyAttributes to override it: a thick or broken line would not
  // be readable at this size.
  vgr::SetGCInkWidth(1);
  vgr::SetGCInkStyle(vgr::isSolid);
  const bool fill = FillOnRef != nullptr && *FillOnRef;
  const bool outline = OutlineOnRef != nullptr && *OutlineOnRef;
  const std::int32_t w = right - left, hh = bottom - top, ry = hh / 2, rx = w / 2;
  switch (*ToolRef) {
    case draw_obj::kLine: vgr::Line(left, bottom, right, top); break;
    case draw_obj::kPolyline: {
      const std::int32_t xs[] = {left, left + w / 3, left + 2 * w / 3, right};
      const std::int32_t ys[] = {bottom, top, bottom, top};
      vgr::PolyLine(4, xs, ys);
      break;
    }
    // The two control points lie hh beyond the sample's edges, at -8 and 28 for top 4 and bottom
    // 16, to give the curve a visible swing.
    case draw_obj::kBezier: vgr::Bezier(left, bottom, left + w / 3, top - hh, left + 2 * w / 3, bottom + hh, right, top); break;
    case draw_obj::kRectangle:
    case draw_obj::kSquare:
      if (fill) vgr::BoxFill(left, top, w, hh, outline);
      else vgr::Box(left, top, w, hh);
      break;
    case draw_obj::kShadowFrame:
      if (fill) vgr::ShadedFrameFill(left, top, w, hh, 2);
      else vgr::ShadedFrame(left, top, w, hh, 2);
      break;
    case draw_obj::kRoundRect:
      if (fill) vgr::RoundedBoxFill(left, top, w, hh, 3, outline);
      else vgr::RoundedBox(left, top, w, hh, 3);
      break;
    case draw_obj::kEllipse:
      if (fill) vgr::EllipseFill(kToolCentre, mid, rx, ry, outline);
      else vgr::Ellipse(kToolCentre, mid, rx, ry);
      break;
    // Uses ry for the radius because the cell's height is the limit; the ellipse takes rx as well
    // and fills the width.
    case draw_obj::kCircle:
      if (fill) vgr::CircleFill(kToolCentre, mid, ry, outline);
      else vgr::Circle(kToolCentre, mid, ry);
      break;
    case draw_obj::kArc: vgr::Arc(kToolCentre, mid, rx, ry, right, mid, kToolCentre, top); break;
    case draw_obj::kSector:
      if (fill) vgr::PieFill(kToolCentre, mid, rx, ry, right, mid, kToolCentre, top, outline);
      else vgr::Pie(kToolCentre, mid, rx, ry, right, mid, kToolCentre, top);
      break;
    case draw_obj::kNgon:
    case draw_obj::kPolygon: {
      // The arrays below hold 7 points, the larger of the two counts; a sample with more corners
      // needs them enlarged.
      const std::uint32_t n = *ToolRef == draw_obj::kNgon ? 6 : 7;
      std::int32_t xs[7], ys[7];
      for (std::uint32_t i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        // The regular shape keeps one radius. The other pulls its odd corners in to 0.6 of it,
        // with ry = 6 to 3.6, so the two tools can be told apart.
        const double r = *ToolRef == draw_obj::kNgon || i % 2 == 0 ? ry : ry * 0.6;
        // Corners are offsets from the centre, starting at the top and going clockwise. For six
        // corners and ry = 6, corner 0 is (0, -6) and corner 1 is (5, -3).
        xs[i] = static_cast<std::int32_t>(std::lround(r * std::sin(a)));
        ys[i] = static_cast<std::int32_t>(std::lround(-r * std::cos(a)));
      }
      if (fill) vgr::PolygonFill(n, kToolCentre, xs, mid, ys, outline);
      else vgr::Polygon(n, kToolCentre, xs, mid, ys);
      break;
    }
    case draw_obj::kText: {
      // The text sample goes back to the bar's own context, so it is drawn in the bar's font and
      // not in the one chosen for the drawing.
      vgr::SetGContext(own);
      vgr::SetGCTextJustify(kJustifyCentre);
      const std::int32_t tw = vgr::GetTextW(own->Font, kHigh, _TextSample);
      const std::int32_t th = vgr::GetTextD(own->Font);
      if (fill) vgr::Rectangle(kToolCentre - tw / 2, (h - th) / 2, tw, th);
      vgr::OutTextXY(kToolCentre, (h - th) / 2 - 1, kHigh, _TextSample);
      break;
    }
    default: break;
  }
  // Restores the bar's context, so the attributes applied for the sample do not reach whatever is
  // painted next.
  vgr::SetGContext(own);
}

// Each axis is replaced only if its number converts, so a failure keeps the previous text.
// SetScale(150, 75) gives "x: 150 %" and "y: 75 %".
void CStatusBar::SetScale(std::int32_t x, std::int32_t y) {
  char digits[kNumberHigh + 1];
  bool ok = false;
  rtbase::IntToStr(x, kNumberHigh, digits, 10, ok);
  if (ok) Compose(ScaleXText, _ScalePrefixX, digits, _Percent);
  rtbase::IntToStr(y, kNumberHigh, digits, 10, ok);
  if (ok) Compose(ScaleYText, _ScalePrefixY, digits, _Percent);
  // With no graphics context to draw in, the new texts are still stored, and PaintView shows them
  // at the next paint in scale mode.
  if (!InitGC()) return;
  PaintModeTexts(ScaleXText, ScaleYText);
  DoneGC();
}

// Works like SetScale, but writes the numbers with the current Decimals and without a suffix.
void CStatusBar::SetDelta(float dx, float dy) {
  char number[kNumberHigh + 1];
  bool ok = false;
  rtbase::FixLngRealToStr(Decimals, dx, kNumberHigh, number, ok);
  if (ok) Compose(DeltaXText, _DeltaPrefixX, number, nullptr);
  rtbase::FixLngRealToStr(Decimals, dy, kNumberHigh, number, ok);
  if (ok) Compose(DeltaYText, _DeltaPrefixY, number, nullptr);
  if (!InitGC()) return;
  PaintModeTexts(DeltaXText, DeltaYText);
  DoneGC();
}

// The position is converted afresh at each paint, so invalidating the bar is enough to show it
// with the new number of places.
void CStatusBar::SetDecimals(std::int32_t places) {
  Decimals = places;
  InvalidateView();
}

}  // namespace draw_fv
