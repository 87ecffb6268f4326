// The XY recorder (vi_xyplot/xy_recorder.h): reset, reading, the ring and
// its drawing, painting, colours, procedures and the description.
#include "vi_xyplot/xy_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_tool/colors.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vtape.h"
#include "views/vview.h"

namespace vi_xyplot {

using namespace qk::literals;

namespace {

// A section is read by ReadSelf, which sizes two pixel arrays to the history; from then on each
// Action or Set call goes through AddPoint, which scales the point, stores its pixels in the ring
// and draws just the change. PaintView rebuilds the whole picture from the same stored pixels, so
// both ways of drawing must agree. Head is the next free slot and Tail the oldest point; equal
// indexes mean an empty ring, and one slot stays free so that a full ring can be told from an
// empty one.
constexpr DWORD kWordHigh = 63;
constexpr DWORD kValueTextHigh = 63;
// The order is that of the clF to clFrameText constants: an index found here is used directly in
// Colors, in the hints and in the defaults.
const char* const kColorNames[kColorCount] = {"f_color",       "b_color",       "top_shadow",      "bottom_shadow",
                                              "frame_f_color", "frame_b_color", "frame_text_color"};
const char* const kColorHints[kColorCount] = {"Barva popředí"_cz,       "Barva pozadí"_cz,      "Horní stín"_cz,
                                              "Spodní stín"_cz,         "Barva popředí rámce"_cz,
                                              "Barva pozadí rámce"_cz, "Barva textu rámce"_cz};
const char* const kHistoryTooLong = "Historie musí být kratší než 4096"_cz;
const char* const kHistoryTooShort = "Historie musí být delší než 2"_cz;
// The index of a word also selects its entry in RangeConsts, in ReadSelf's target table and in
// DescribeProperties' values, so the four orders must change together.
const char* const kRangeWords[4] = {"range_x1", "range_y1", "range_x2", "range_y2"};
const char* const kRangeHints[4] = {"Minimální hodnota v x"_cz, "Minimální hodnota v y"_cz,
                                    "Maximální hodnota v x"_cz, "Maximální hodnota v y"_cz};
// The inspector lists x1, x2, y1, y2.
constexpr DWORD kRangeDescribeOrder[4] = {0, 2, 1, 3};

// Default colours and the system colours of the frame.
constexpr vgr::TColor kLGreen = 0x00FF00, kDGray = 0x7F7F7F, kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr DWORD kSysButtonText = 18, kSysButtonFace = 15;
// Justifications of the texts: the displays' values and labels, the x
// axis' ends, the y axis' ends.
constexpr std::uint32_t kJustifyDisplay = 40;
constexpr std::uint32_t kJustifyXFrom = 18;
constexpr std::uint32_t kJustifyXTo = 24;
constexpr std::uint32_t kJustifyYFrom = 24;
constexpr std::uint32_t kJustifyYTo = 136;
// Frames, ticks and label distances.
constexpr INT kFrameWidth = 2;
constexpr INT kDisplayInset = 2;
constexpr INT kLabelGap = 8;
constexpr INT kTickGap = 4;
constexpr INT kLongTick = 8, kShortTick = 4;
constexpr INT kAxisLabelGap = 12;
// Ten intervals give eleven ticks, 0 to 10; those at 0, 5 and 10 are long.
constexpr int kTicks = 10, kLongTickEvery = 5;
constexpr std::uint32_t kPaperPattern = 1;
// The class's option bits, method groups and events.
constexpr DWORD kOptions = qk_vinst::ioSequencer | qk_vinst::ioNoTabSelect | qk_vinst::ioNoAccess;
constexpr DWORD kMethods = 0xE85;
constexpr DWORD kEvents = 0xFFFF1;

struct TProcedure {
  const char* Signature;
  const char* Parameters;
};
// The position is the method id: GetIdOfName returns it and Invoke switches on prClear = 0 and
// prSet = 1, so a new procedure must take the same place in the enum and here.
const TProcedure kProcedures[kProcedureCount] = {{"Clear#", ""}, {"Set#RR", "x y"}};

// The highest index of a text, as the calls with a "high" argument take it: "Clear#" gives 5. An
// empty text gives 0, because 0 - 1 would wrap to the largest DWORD.
DWORD High(const char* s) {
  const std::size_t n = std::strlen(s);
  return n != 0 ? DWORD(n - 1) : 0;
}

// The clamp comes before the cast, since converting a double outside the INT range is undefined.
// NaN passes through a clamp unchanged and therefore gets its own answer, 0.
INT Saturate(double v) {
  if (std::isnan(v)) return 0;
  return INT(std::clamp(v, double(std::numeric_limits<INT>::min()), double(std::numeric_limits<INT>::max())));
}

}  // namespace

void CXYRecorder::DefaultColors(vgr::TColor (&colors)[kColorCount]) {
  colors[clF] = kLGreen;
  colors[clB] = kDGray;
  colors[clTopShadow] = kBlack;
  colors[clBottomShadow] = kWhite;
  // The frame colours are asked from the system on each call and not cached. The zeros leave black
  // should a call not fill its variable.
  DWORD text = 0, face = 0;
  qk_tool::GetWindowsColor(kSysButtonText, text);
  qk_tool::GetWindowsColor(kSysButtonFace, face);
  colors[clFrameF] = text;
  colors[clFrameB] = face;
  colors[clFrameText] = text;
}

// Reset may run here because the member initialisers have already set the expression pointers to
// null, so it frees nothing and fills in the default colours.
CXYRecorder::CXYRecorder() {
  InstrumentOptions |= kOptions;
  SystemMethods = kMethods;
  SystemEvents = kEvents;
  GCKind = kGraphicsContext;
  Reset();
}

CXYRecorder::~CXYRecorder() { Reset(); }

// Puts the recorder's own fields back to their defaults and frees its expressions; the base's
// fields and DisplayFont stay. It runs from the constructor, ReadSelf, Done and the destructor, so
// it must stand being repeated, and for that it relies on FreeExpression leaving the pointer null.
void CXYRecorder::Reset() {
  for (qk_expr::TExprTreeRecord** e : {&XExpression, &YExpression, &ClearExpression})
    if (*e != nullptr) FreeExpression(*e);
  History = kMinHistory;
  HistoryConst = qk_vinst::kLiteralConst;
  Head = Tail = 0;
  // Empty arrays no longer match History, which makes AddPoint and the curve in PaintView do
  // nothing until ReadSelf sizes them again.
  XPixels.clear();
  YPixels.clear();
  Plot = {0, 0, 0, 0};
  XAxis = YAxis = 0;
  XAxisConst = YAxisConst = qk_vinst::kLiteralConst;
  RangeX1 = RangeY1 = 0.0;
  RangeX2 = RangeY2 = 100.0;
  for (DWORD& c : RangeConsts) c = qk_vinst::kLiteralConst;
  CurrentX = CurrentY = 0.0;
  XDisplay = TDisplay{};
  YDisplay = TDisplay{};
  DefaultColors(Colors);
}

void CXYRecorder::InitInstrument() {
  Rect.w = kDefaultSize;
  Rect.h = kDefaultSize;
}

void CXYRecorder::Done() {
  Reset();
  CInstrument::Done();
}

// A plot without area, the default, switches to the plain form: the curve spans the whole
// instrument, and axes, frame and displays are left out.
bool CXYRecorder::PlotEmpty() const { return Plot.w <= 0 || Plot.h <= 0; }

// --- The ring ---------------------------------------------------------------------------------

void CXYRecorder::Clear() {
  // The indexes are reset before a graphics context is asked for, so the ring is empty even when
  // nothing can be drawn. The old pixels stay in the arrays but are out of reach, and CurrentX and
  // CurrentY keep the last point for the displays.
  Head = Tail = 0;
  if (!InitGC()) return;
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kPaperPattern));
  vgr::SetGCPaperColor(Colors[clB]);
  if (PlotEmpty())
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  else
    vgr::Rectangle(Plot.x, Plot.y, Plot.w, Plot.h);
  DoneGC();
}

void CXYRecorder::AddPoint(double x, double y) {
  // Keeps the indexing below inside the arrays: after a Reset History is 2 and the arrays are
  // empty, so points are dropped.
  if (XPixels.size() != History || YPixels.size() != History) return;
  const bool empty = PlotEmpty();
  bool erase = false;
  INT ex1 = 0, ey1 = 0, ex2 = 0, ey2 = 0;
  // The ring is full when the slot after Head is Tail. With history 4, Head 3 and Tail 0, the
  // segment from slot 0 to slot 1 is remembered for erasing, Tail becomes 1, the new point goes to
  // slot 3 and Head to 0, which leaves slots 1, 2 and 3. With history 2 the next slot is the free
  // one, whose pixels mean nothing, but then a single point remains and the test before drawing
  // keeps them from use.
  if ((Head + 1) % History == Tail) {
    const DWORD next = (Tail + 1) % History;
    ex1 = XPixels[Tail];
    ey1 = YPixels[Tail];
    ex2 = XPixels[next];
    ey2 = YPixels[next];
    erase = true;
    Tail = next;
  }
  const INT w = empty ? Rect.w : Plot.w, h = empty ? Rect.h : Plot.h;
  const INT ox = empty ? 0 : Plot.x, oy = empty ? 0 : Plot.y;
  CurrentX = x;
  // Points are kept as pixels and not as values, so a change of the plot rectangle or of the
  // ranges would not move points already stored.
  XPixels[Head] = ScaleToPixel(x, RangeX1, RangeX2, w, ox);
  CurrentY = y;
  YPixels[Head] = ScaleToPixel(y, RangeY1, RangeY2, h, oy);
  const DWORD last = Head;
  Head = (Head + 1) % History;
  // When the slot after Tail is Head, the ring holds one point and there is no segment to draw.
  if ((Tail + 1) % History != Head) {
    const bool gc = empty ? InitGC() : InitGCRect(Plot);
    if (gc) {
      // Adding History first keeps the unsigned subtraction from wrapping: for last 0 and history
      // 6 the result is 5.
      const DWORD before = (last + History - 1) % History;
      vgr::SetGCInkColor(Colors[clB]);
      // The order matters: erase in the background colour, repair the kept segments, then draw the
      // new one on top. Erasing later would cut gaps into lines just drawn.
      if (erase) vgr::Line(ex1, ey1, ex2, ey2);
      vgr::SetGCInkColor(Colors[clF]);
      // The erased segment took the pixels it shares with kept segments
      // (the next one's end, crossings): those that come near it are drawn
      // again, so the picture stays the one a full paint gives.
      if (erase) RedrawNear(ex1, ey1, ex2, ey2, before);
      vgr::Line(XPixels[before], YPixels[before], XPixels[last], YPixels[last]);
      DoneGC();
    } else if (empty) {
      // With no context the point is already stored, so asking for a repaint is enough to get its
      // segment shown.
      InvalidateView();
    } else {
      InvalidateRect(Plot);
    }
  }
  if (empty) return;
  // The displays are refreshed after DoneGC because RefreshDisplay opens a context of its own for
  // each display's rectangle.
  RefreshDisplay(XDisplay, CurrentX);
  RefreshDisplay(YDisplay, CurrentY);
}

// Draws in the ink the caller has set. A segment is skipped when both its ends lie beyond the same
// side of the erased segment's box: for a box from x 10 to 20, a segment from x 30 to 40 is left
// out. Boxes that merely touch count as near, because the comparisons are strict. Boxes may meet
// without the lines crossing, which costs a needless line but doesn't alter the picture.
void CXYRecorder::RedrawNear(INT x1, INT y1, INT x2, INT y2, DWORD stop) {
  const INT left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
  const INT* xs = XPixels.data();
  const INT* ys = YPixels.data();
  // The walk ends at stop, the point before the newest, since the caller draws the newest segment
  // itself. stop must be a valid slot index, or the loop would never meet it.
  for (DWORD i = Tail; i != stop;) {
    const DWORD j = i + 1 == History ? 0 : i + 1;
    const INT ax = xs[i], bx = xs[j], ay = ys[i], by = ys[j];
    if (!((ax < left && bx < left) || (ax > right && bx > right) || (ay < top && by < top) ||
          (ay > bottom && by > bottom)))
      vgr::Line(ax, ay, bx, by);
    i = j;
  }
}

// Needs at least one point in the ring. With history 6, Tail 4 and Head 2 it draws 4-5, 5-0 and
// 0-1, three segments for four points. On an empty ring the last slot would be the one before
// Tail, and the loop would run through the whole array of stale pixels, so PaintView tests for
// that first.
void CXYRecorder::DrawSegments() {
  vgr::SetGCInkColor(Colors[clF]);
  const DWORD last = Head == 0 ? History - 1 : Head - 1;
  for (DWORD i = Tail; i != last; i = (i + 1) % History) {
    const DWORD j = (i + 1) % History;
    vgr::Line(XPixels[i], YPixels[i], XPixels[j], YPixels[j]);
  }
}

// Expects an open context and changes its paper, shadow, text and font settings, so a caller that
// draws afterwards must set what it needs. The filled area is the box less 2 pixels on each side,
// 76 wide for a display of 80, which leaves room for the shaded frame.
void CXYRecorder::PaintDisplayValue(const TDisplay& d, double value) {
  vgr::SetGCPaperColor(Colors[clFrameB]);
  vgr::SetGCTShadow(Colors[clTopShadow]);
  vgr::SetGCBShadow(Colors[clBottomShadow]);
  const view::TRect& r = d.Rect;
  vgr::Rectangle(r.x + kDisplayInset, r.y + kDisplayInset, r.w - 2 * kDisplayInset, r.h - 2 * kDisplayInset);
  if (DisplayFont != nullptr) vgr::SetGCFont(DisplayFont);
  char text[kValueTextHigh + 1] = "";
  bool ok = false;
  rtbase::FixLngRealToStr(INT(d.DecPlaces), value, kValueTextHigh, text, ok);
  // A value that can't be written as text in the buffer leaves the box blank, so an older number
  // doesn't stay visible.
  if (ok) {
    vgr::SetGCTextColor(Colors[clFrameText]);
    vgr::SetGCTextJustify(kJustifyDisplay);
    vgr::OutTextXYWD(r.x + kDisplayInset, r.y + kDisplayInset, r.w - 2 * kDisplayInset, r.h - 2 * kDisplayInset,
                     kValueTextHigh, text);
  }
  vgr::ShadedFrame(r.x, r.y, r.w, r.h, kFrameWidth);
}

void CXYRecorder::RefreshDisplay(const TDisplay& d, double value) {
  // If no context is available the value isn't lost: CurrentX or CurrentY holds it for the next
  // paint.
  if (!d.Placed() || !InitGCRect(d.Rect)) return;
  PaintDisplayValue(d, value);
  DoneGC();
}

// --- Painting ---------------------------------------------------------------------------------

void CXYRecorder::PaintView() {
  const bool empty = PlotEmpty();
  const INT px = Plot.x, py = Plot.y, pw = Plot.w, ph = Plot.h;
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kPaperPattern));
  vgr::SetGCPaperColor(Colors[clB]);
  if (empty) {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  } else {
    vgr::SetGCTShadow(Colors[clTopShadow]);
    vgr::SetGCBShadow(Colors[clBottomShadow]);
    // The frame lies outside the plot: a plot of 60, 10, 300, 100 gets a frame of 58, 8, 304, 104,
    // so the curve can use the full plot area.
    vgr::ShadedFrameFill(px - kFrameWidth, py - kFrameWidth, pw + 2 * kFrameWidth, ph + 2 * kFrameWidth, kFrameWidth);
  }
  // The two index tests rule out one point and no point; DrawSegments relies on the second.
  if (History != 0 && XPixels.size() == History && (Tail + 1) % History != Head && Head != Tail) {
    // Within the plot rectangle, as the steps draw them.
    if (empty) {
      DrawSegments();
    } else if (InitGCRect(Plot)) {
      DrawSegments();
      DoneGC();
    }
  }
  if (empty) return;
  vgr::SetGCPaperColor(Colors[clFrameB]);
  const INT W = Rect.w, H = Rect.h, f = kFrameWidth;
  // The surroundings are filled as four strips so that the curve already drawn is not painted
  // over. For an instrument of 410 by 155 and a plot of 60, 10, 300, 100 these are 8 rows above,
  // 43 rows from 112 down, 58 columns on the left and 48 columns from 362 on the right.
  vgr::Rectangle(0, 0, W, py - f);
  vgr::Rectangle(0, py + ph + f, W, H - py - ph - f);
  vgr::Rectangle(0, py - f, px - f, ph + 2 * f);
  vgr::Rectangle(px + pw + f, py - f, W - px - pw - f, ph + 2 * f);
  vgr::SetGCTextColor(Colors[clFrameText]);
  vgr::SetGCTextJustify(kJustifyDisplay);
  for (const auto& [d, value] : {std::pair<const TDisplay&, double>{XDisplay, CurrentX},
                                 std::pair<const TDisplay&, double>{YDisplay, CurrentY}}) {
    if (!d.Placed()) continue;
    PaintDisplayValue(d, value);
    if (d.Label[0] != '\0') {
      vgr::SetGCTextColor(Colors[clFrameText]);
      vgr::SetGCTextJustify(kJustifyDisplay);
      vgr::OutTextXY(d.Rect.x - kLabelGap, d.Rect.y + d.Rect.h / 2, kLabelHigh, d.Label);
    }
  }
  vgr::SetGCInkColor(Colors[clFrameF]);
  vgr::SetGCTextColor(Colors[clFrameF]);
  // The axes come after the displays and their labels, which still need the larger font.
  vgr::SetGCFont(vgr::SmallFont());
  char text[kValueTextHigh + 1] = "";
  bool ok = false;
  // Writes one end of an axis; a number that can't be formatted is left out. The buffer and the
  // flag are shared by the calls, each of which fills them anew.
  const auto label = [&](double v, DWORD places, INT x, INT y, std::uint32_t justify) {
    rtbase::FixLngRealToStr(INT(places), v, kValueTextHigh, text, ok);
    if (!ok) return;
    vgr::SetGCTextJustify(justify);
    vgr::OutTextXY(x, y, kValueTextHigh, text);
  };
  if (XAxis) {
    // The position is added up as a double and rounded for each tick, so the error doesn't build
    // up. A plot 85 wide at x = 60 has a step of 8.5 and ticks at 60, 69, 77 and so on to 145; a
    // whole step of 8 would end at 140.
    const double step = double(pw) / kTicks;
    double position = px;
    for (int i = 0; i <= kTicks; ++i) {
      const INT xi = Saturate(std::trunc(position + 0.5));
      vgr::Line(xi, py + ph + kTickGap, xi, py + ph + kTickGap + (i % kLongTickEvery == 0 ? kLongTick : kShortTick));
      position += step;
    }
    // The decimal places are those of the x display, even when that display isn't placed.
    label(RangeX1, XDisplay.DecPlaces, px, py + ph + kAxisLabelGap, kJustifyXFrom);
    label(RangeX2, XDisplay.DecPlaces, px + pw, py + ph + kAxisLabelGap, kJustifyXTo);
  }
  if (YAxis) {
    const double step = double(ph) / kTicks;
    double position = py;
    for (int i = 0; i <= kTicks; ++i) {
      const INT yi = Saturate(std::trunc(position + 0.5));
      vgr::Line(px - kTickGap, yi, px - kTickGap - (i % kLongTickEvery == 0 ? kLongTick : kShortTick), yi);
      position += step;
    }
    // RangeY1 belongs to the top edge, as in ScaleToPixel, where the from value maps to the
    // offset.
    label(RangeY1, YDisplay.DecPlaces, px - kAxisLabelGap, py, kJustifyYFrom);
    label(RangeY2, YDisplay.DecPlaces, px - kAxisLabelGap, py + ph, kJustifyYTo);
  }
  if (DisplayFont != nullptr) vgr::SetGCFont(DisplayFont);
}

// --- Running ----------------------------------------------------------------------------------

void CXYRecorder::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  // Evaluates into v and tells whether the result has the wanted type. It overwrites v without
  // releasing it, hence the DoneValue after each use.
  const auto value = [&](qk_expr::TExprTreeRecord* tree, DWORD type, qk_def::TValue& v) {
    v = qk_def::TValue{};
    if (tree != nullptr) EvaluateExpression(tree, type, v);
    return v.Type == type;
  };
  qk_def::TValue v{};
  // Clearing comes before the new point is added, so an activation whose condition holds leaves a
  // ring with that one point.
  if (value(ClearExpression, qk_def::vtBoolean, v) && v.Boolean != 0) Clear();
  qk_def::DoneValue(&v);
  // A missing expression, or a result of another type, counts as 0.0, and the point is still
  // added.
  const double x = value(XExpression, qk_def::vtLongReal, v) ? v.LongReal : 0.0;
  qk_def::DoneValue(&v);
  const double y = value(YExpression, qk_def::vtLongReal, v) ? v.LongReal : 0.0;
  qk_def::DoneValue(&v);
  AddPoint(x, y);
}

void CXYRecorder::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  (void)blink;
  // The length is bounded by nameHigh + 1, so a name that fills its buffer without a terminating
  // zero is not read past its end.
  const std::string_view name(colorName, rtbase::StrLength(nameHigh + 1, colorName));
  for (DWORD i = 0; i < kColorCount; ++i) {
    if (name != kColorNames[i]) continue;
    Colors[i] = color;
    // The stored points carry no colour, so a full repaint shows the whole curve in the new one.
    // An unknown name changes nothing and causes no repaint.
    InvalidateView();
    return;
  }
}

DWORD CXYRecorder::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  (void)blink;
  const std::string_view name(colorName, rtbase::StrLength(nameHigh + 1, colorName));
  for (DWORD i = 0; i < kColorCount; ++i)
    if (name == kColorNames[i]) return Colors[i];
  // An unknown name answers 0, which is also the value of black, so the caller can't tell the two
  // apart.
  return 0;
}

DWORD CXYRecorder::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // Inherited methods are looked up first, so an own procedure with a matching signature would be
  // hidden by the base's.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD p = 0; p < kProcedureCount; ++p) {
    const char* own = kProcedures[p].Signature;
    if (!qk_expr::Match2(High(own), own, nameHigh, signature, strict)) continue;
    // The caller receives the signature as the table spells it, which may differ from the one it
    // asked with.
    if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, High(own), own);
    return p;
  }
  return qk_vinst::kNoMethod;
}

bool CXYRecorder::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                         char* errText) {
  // Ids from kProcedureMethodBase up belong to the base class; the lower ones are indexes into
  // kProcedures.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (errText != nullptr) errText[0] = '\0';
  // Done before the switch because both procedures draw at once instead of waiting for a paint. An
  // owner that is null or not a CNodeView makes the cast null, and the step is skipped.
  if (auto* owner = dynamic_cast<view::CNodeView*>(Owner)) owner->OffXorRect(Rect);
  switch (methodId) {
    case prClear:
      Clear();
      return true;
    case prSet:
      // Set#RR reads two elements; a null pointer is refused, but the number of elements is up to
      // the caller.
      if (arguments == nullptr) return false;
      AddPoint(qk_expr::ValueToLongReal(arguments[0]), qk_expr::ValueToLongReal(arguments[1]));
      return true;
    default:
      // An id below the base that names no procedure fails with an empty error text.
      return false;
  }
}

// --- Reading ----------------------------------------------------------------------------------

bool CXYRecorder::ReadColors(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      return false;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    // end_colors takes its own semicolon and is the one successful way out of the loop.
    if (std::strcmp(word, qk_keyw::kwEND_COLORS) == 0) return ReadSemicolon(high, err);
    DWORD i = 0;
    while (i < kColorCount && std::strcmp(word, kColorNames[i]) != 0) ++i;
    if (i == kColorCount) {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
      return false;
    }
    // The colour goes straight into Colors: a repeated keyword overrides the earlier one, and
    // colours read before an error stay set.
    if (!ReadEquColor(high, err, Colors[i])) return false;
  }
}

bool CXYRecorder::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Reading again starts from the defaults, so a keyword removed from the section doesn't keep its
  // old value and old expressions are freed.
  Reset();
  const auto fail = [&](const char* text) {
    rtbase::StrAssign(high, err, High(text), text);
    return false;
  };
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) {
      // ReadToken also fails at the regular end of the section. The compiler's ProtectedEndReached
      // tells that case from a real error, and a recorder without a compiler treats it as an
      // error.
      if (PCompiler == nullptr || !PCompiler->ProtectedEndReached) return false;
      break;
    }
    if (t.Kind != vtape::tkIdentifier) return fail(qk_err_::_Expected_identifier);
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    const std::string_view w(word);
    DWORD id = 0;
    bool ok = true;
    // Reads "= value ;" around the given reader. Each part runs only if the one before succeeded,
    // so the first error text is not overwritten by later parts.
    const auto equ = [&](auto read) { return ReadEqu(high, err) && read() && ReadSemicolon(high, err); };
    // System keywords are tried first, so an own keyword with the same spelling would never be
    // reached.
    if (IsSystemKeyword(kWordHigh, word, id)) {
      ok = ReadSystemKeyword(high, err, id);
    } else if (w == "history") {
      // The limits are tested on a copy, so a refused number such as 1 or 4097 never becomes
      // History.
      DWORD h = History;
      ok = equ([&] { return ReadCardinal(high, err, true, h, HistoryConst); });
      if (ok && h > kMaxHistory) return fail(kHistoryTooLong);
      if (ok && h < kMinHistory) return fail(kHistoryTooShort);
      History = h;
    } else if (w == "x" || w == "y" || w == "clear") {
      qk_expr::TExprTreeRecord*& tree = w == "x" ? XExpression : w == "y" ? YExpression : ClearExpression;
      // A repeated keyword replaces the earlier expression, whose tree would leak if it were not
      // freed here.
      if (tree != nullptr) FreeExpression(tree);
      ok = ReadEquExpression(high, err, tree, w == "clear" ? qk_def::vtBoolean : qk_def::vtLongReal);
    } else if (w == "rect") {
      ok = ReadEquXYWD(high, err, Plot.x, Plot.y, Plot.w, Plot.h);
    } else if (w == "x_axis" || w == "y_axis") {
      const bool isX = w == "x_axis";
      ok = equ([&] { return ReadBoolean(high, err, true, isX ? XAxis : YAxis, isX ? XAxisConst : YAxisConst); });
    } else if (w == "xdisp_position" || w == "ydisp_position") {
      TDisplay& d = w[0] == 'x' ? XDisplay : YDisplay;
      ok = ReadEquXY(high, err, d.Rect.x, d.Rect.y);
    } else if (w == "xdisp_dec_places" || w == "ydisp_dec_places") {
      TDisplay& d = w[0] == 'x' ? XDisplay : YDisplay;
      ok = equ([&] { return ReadCardinal(high, err, true, d.DecPlaces, d.DecPlacesConst); });
    } else if (w == "xdisp_label" || w == "ydisp_label") {
      TDisplay& d = w[0] == 'x' ? XDisplay : YDisplay;
      ok = equ([&] { return ReadString(high, err, true, kLabelHigh, d.Label, d.LabelConst); });
      // Closes the text whatever ReadString left in the last place, since the paint and the
      // description treat Label as zero-terminated.
      d.Label[kLabelHigh] = '\0';
    } else if (w == qk_keyw::kwCOLORS) {
      ok = ReadColors(high, err);
    } else {
      bool range = false;
      for (DWORD i = 0; i < 4 && !range; ++i) {
        if (w != kRangeWords[i]) continue;
        range = true;
        double* target[4] = {&RangeX1, &RangeY1, &RangeX2, &RangeY2};
        ok = equ([&] { return ReadReal(high, err, true, *target[i], RangeConsts[i]); });
      }
      // The four range words are the last candidates, so a word not found among them is unknown.
      if (!range) return fail(qk_err_::_Unknown_keyword);
    }
    if (!ok) return false;
  }
  // Sized after the loop because history may stand anywhere in the section. AddPoint and PaintView
  // draw only when the sizes equal History.
  XPixels.assign(History, 0);
  YPixels.assign(History, 0);
  vgr::TGContext* gc = GetPGContext(GCKind);
  DisplayFont = gc != nullptr && gc->Font != nullptr ? gc->Font : vgr::DefaultFont();
  const INT textHeight = vgr::GetTextD(DisplayFont);
  for (TDisplay* d : {&XDisplay, &YDisplay}) {
    if (!d->Placed()) continue;
    // The section gives a display's position alone; its size follows from the font, so a text
    // height of 16 gives 80 by 20. A display with a negative coordinate, as by default, keeps no
    // size and is not drawn.
    d->Rect.w = kDisplayWidth;
    d->Rect.h = textHeight + kDisplayTextMargin;
  }
  return true;
}

// --- Description ------------------------------------------------------------------------------

void CXYRecorder::DescribeDisplay(qk_desc::CPropertiesEnumerator* e, const char* position, const char* positionHint,
                                  const char* decPlaces, const char* label, const TDisplay& d) {
  static const char* const kHintDecPlaces = "Počet desetinných míst zobrazovače"_cz;
  static const char* const kHintLabel = "Návěští zobrazovače"_cz;
  // The flag before each value tells whether it differs from its default: a placed position,
  // decimal places other than 2, a label that isn't empty.
  DescribeKeywordEquPoint(e, High(position), position, High(positionHint), positionHint, d.Placed(), 1, "x:", 1, "y:",
                          qk_vinst::TPoint{d.Rect.x, d.Rect.y});
  DescribeKeywordEquCardinal(e, High(decPlaces), decPlaces, High(kHintDecPlaces), kHintDecPlaces,
                             d.DecPlaces != kDefaultDecPlaces, d.DecPlaces, d.DecPlacesConst);
  DescribeKeywordEquString(e, High(label), label, High(kHintLabel), kHintLabel, d.Label[0] != '\0', kLabelHigh,
                           d.Label, d.LabelConst);
}

void CXYRecorder::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The main part announces the colour block under number 17 through Rule at its end, and this
  // method answers that number with the single colours.
  constexpr DWORD kMainPart = 16, kColorsPart = 17;
  vgr::TColor defaults[kColorCount];
  DefaultColors(defaults);
  if (part == kColorsPart) {
    for (DWORD i = 0; i < kColorCount; ++i)
      DescribeKeywordEquColor(e, High(kColorNames[i]), kColorNames[i], High(kColorHints[i]), kColorHints[i],
                              Colors[i], defaults[i]);
    return;
  }
  if (part != kMainPart) return;
  static const char* const kHintHistory = "Délka historie"_cz;
  DescribeKeywordEquCardinal(e, High("history"), "history", High(kHintHistory), kHintHistory, History != kMinHistory,
                             History, HistoryConst);
  const struct {
    const char* Word;
    const char* Hint;
    qk_expr::TExprTreeRecord* Tree;
  } expressions[] = {{"x", "Výraz x-osy"_cz, XExpression},
                     {"y", "Výraz y-osy"_cz, YExpression},
                     {"clear", "Podmínka smazání"_cz, ClearExpression}};
  for (const auto& x : expressions) DescribeKeywordEquExpression(e, High(x.Word), x.Word, High(x.Hint), x.Hint, x.Tree);
  DescribeKeywordEquRect(e, High("rect"), "rect", High("Obdélník rámce"_cz), "Obdélník rámce"_cz, !PlotEmpty(), Plot);
  DescribeKeywordEquBoolean(e, High("x_axis"), "x_axis", High("Zobrazit x-osu"_cz), "Zobrazit x-osu"_cz, XAxis != 0,
                            XAxis != 0, XAxisConst);
  DescribeKeywordEquBoolean(e, High("y_axis"), "y_axis", High("Zobrazit y-osu"_cz), "Zobrazit y-osu"_cz, YAxis != 0,
                            YAxis != 0, YAxisConst);
  const double ranges[4] = {RangeX1, RangeY1, RangeX2, RangeY2};
  for (const DWORD i : kRangeDescribeOrder)
    DescribeKeywordEquReal(e, High(kRangeWords[i]), kRangeWords[i], High(kRangeHints[i]), kRangeHints[i],
                           ranges[i] != 0.0, ranges[i], RangeConsts[i]);
  DescribeDisplay(e, "xdisp_position", "Pozice x-zobrazovače"_cz, "xdisp_dec_places", "xdisp_label", XDisplay);
  DescribeDisplay(e, "ydisp_position", "Pozice y-zobrazovače"_cz, "ydisp_dec_places", "ydisp_label", YDisplay);
  // One colour that differs from its default is enough to mark the whole block as changed.
  bool changed = false;
  for (DWORD i = 0; i < kColorCount; ++i) changed = changed || Colors[i] != defaults[i];
  Rule(qk_desc::stBlock, kColorsPart, High(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, High(qk_msg_::_Color_settings),
       qk_msg_::_Color_settings, changed ? 0x80000002ull : 0x80000000ull, qk_desc::eaNone, 0, "", nullptr, e);
}

void CXYRecorder::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  // Inherited procedures are listed first; the own ones follow only when methods are asked for.
  CInstrument::DescribeProcedures(flags, e);
  if (!(flags & qk_vinst::dpMethods)) return;
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, High(p.Signature), p.Signature, High(p.Parameters), p.Parameters);
}

qk_vinst::CInstrument* MakeXYRecorder() { return new CXYRecorder; }

}  // namespace vi_xyplot
