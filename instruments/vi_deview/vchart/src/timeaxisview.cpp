// The time axis view: the end labels, the grid labels with their ticks,
// the axis line and the title, horizontal and vertical; the cursor time
// box and its two commands.
#include "vchart/timeaxisview.h"

#include <algorithm>
#include <cstring>

#include "rtbase/str.h"
#include "vchart/axisview.h"
#include "vchart/commands.h"
#include "vchart/measure.h"
#include "vchart/plot.h"
#include "vchtool/chtool.h"
#include "views/vcore.h"
#include "views/vgr.h"

namespace vchart {

namespace {

// Characters without the terminating zero, hence the + 1 in the buffers.
constexpr DWORD kTaTimeTextHigh = 127;
// The parts Title joins: label, opening bracket, units, closing bracket.
constexpr DWORD kTaTitleHigh = 127 + 1 + 63 + 1;
constexpr INT kTaEndGap = 5;
constexpr INT kTaLabelGap = 2;
constexpr INT kTaRowOffset = 8;
constexpr INT kTaTurnFar = 270;  // degrees
constexpr INT kTaTurnNear = 90;
constexpr std::uint32_t kTaTransparentView = 1u << 10;
constexpr std::uint32_t kTaTimeAxisMouse = 6;
// Commands of the cursor time box's family that the view takes without effect.
constexpr DWORD kTaCmdTakenFirst = 2003;
constexpr DWORD kTaCmdTakenSecond = 2004;
constexpr vgr::TColor kTaBoxInk = 0x7F7F7F;
constexpr vgr::TColor kTaBoxPaper = 0xFFFFFF;
constexpr vgr::TColor kTaWhite = 0xFFFFFF;
constexpr INT kTaBoxFrame = 2;
constexpr char kTaBoxJoin[] = " - ";

// Both of a date's texts and their widths in a font.
struct TTimeStamp {
  char time[kTaTimeTextHigh + 1] = {};
  char date[kTaTimeTextHigh + 1] = {};
  INT wt = 0, wd = 0;
  // A text not asked for stays empty with width 0, so callers can take the larger of both widths
  // without checking which one is shown.
  TTimeStamp(const CChart& chart, double jd, vgr::HFONT font, bool withTime, bool withDate) {
    if (withTime) {
      TimeText(chart, jd, false, kTaTimeTextHigh, time);
      wt = vgr::GetTextW(font, kTaTimeTextHigh, time);
    }
    if (withDate) {
      TimeText(chart, jd, true, kTaTimeTextHigh, date);
      wd = vgr::GetTextW(font, kTaTimeTextHigh, date);
    }
  }
};

void OutTime(INT x, INT y, const char* text) { vgr::OutTextXY(x, y, kTaTimeTextHigh, text); }

// One paint of a time axis view.
struct TTimeAxisPainter {
  CTimeAxisView& view;
  const CChart& chart;
  const CTimeAxis& ta;
  INT W, H, th;
  bool up, reversed, printing;
  DWORD content;

  // Chart is dereferenced right here, so the view must have one; PaintView returns early without
  // it.
  explicit TTimeAxisPainter(CTimeAxisView& v)
      : view(v), chart(*v.Chart), ta(v.Chart->TimeAxis), W(v.Rect.w), H(v.Rect.h),
        th(vgr::GetTextD(v.Chart->TimeAxis.ValueFont)), up(v.Chart->TimeAxis.Position == 1),
        reversed(v.Chart->TimeAxis.Begin == 1), printing((v.State & view::sfPrinting) != 0),
        content(v.Chart->TimeAxis.Content) {}

  bool Has(DWORD bit) const { return (content & bit) != 0; }
  void Line(INT x1, INT y1, INT x2, INT y2) const {
    DrawLine(x1, y1, x2, y2, vgr::isSolid, chart.Grid.GridColor, printing);
  }
  // The ticks stand on the edge where AxisLine draws: the bottom edge when up is set, otherwise
  // the top.
  void HTick(INT x) const {
    if (up) Line(x, H - kTimeTick, x, H - 1);
    else Line(x, 0, x, kTimeTick - 1);
  }
  void VTick(INT y) const {
    if (up) Line(0, y, kTimeTick - 1, y);
    else Line(W - kTimeTick, y, W - 1, y);
  }
  // Counted from GridBegin rather than from the window's start, so that the date agrees with the
  // pixel GridLinePos gives for the same line.
  double GridTime(INT cell) const { return vchtool::JDAdd(0, ta.GridBegin, std::int64_t(cell) * ta.GridStep); }
  // A stride of zero would keep the label loops from ever advancing, so it is at least 1.
  INT Stride() const { return ta.GridStride > 0 ? ta.GridStride : 1; }

  // The two end labels come first; the grid labels then share the room left between L and R. The
  // extents stored in the view reflect the wider of the time and date texts at each end.
  void Horizontal() {
    const INT y1 = up ? H - th - kTaRowOffset : kTaRowOffset;
    INT y2 = y1;
    // The date takes the second row only when the time occupies the first; otherwise both rows
    // coincide and the date moves next to the axis.
    if (Has(kTimeContentTime)) y2 = up ? y1 - th - kTaLabelGap : y1 + th + kTaLabelGap;
    const bool withTime = Has(kTimeContentTime), withDate = Has(kTimeContentDate);
    const TTimeStamp left(chart, reversed ? ta.End.JulianDate : ta.Start.JulianDate, ta.ValueFont, withTime, withDate);
    HTick(0);
    if (withTime) OutTime(0, y1, left.time);
    if (withDate) OutTime(0, y2, left.date);
    INT L = left.wt + kTaEndGap;
    view.LeftExtent = std::max(left.wt, left.wd) + kTaEndGap;
    const TTimeStamp right(chart, reversed ? ta.Start.JulianDate : ta.End.JulianDate, ta.ValueFont, withTime, withDate);
    HTick(W - 1);
    const INT xs = W - right.wt, xd = W - right.wd;
    // On a narrow axis the right label gives way to the left one, though its tick is still drawn.
    if (std::min(xs, xd) >= view.LeftExtent) {
      if (withTime) OutTime(xs, y1, right.time);
      if (withDate) OutTime(xd, y2, right.date);
    }
    INT R = xs - kTaEndGap;
    view.RightExtent = std::min(xs, xd) - kTaEndGap;
    if (!Has(kTimeContentStamp)) return;
    const bool dates = Has(kTimeContentStampDate);
    for (INT cell = Stride(); cell <= ta.GridCount; cell += Stride()) {
      INT x = ta.GridLinePos(cell);
      // On a reversed axis only the pixel is mirrored; the date still belongs to the same grid
      // line.
      if (reversed) x = W - x;
      HTick(x);
      const TTimeStamp s(chart, GridTime(cell), ta.ValueFont, true, dates);
      const INT hs = s.wt / 2, hd = s.wd / 2, C = std::max(hs, hd);
      // A label is drawn only if it fits between its neighbours, while its tick is drawn
      // regardless. With L = 45 and labels 60 wide, one at x = 100 spans 70 to 130 and moves L to
      // 132, so the next at 150, which starts at 120, is dropped.
      if (x - C >= L && R >= x + C) {
        OutTime(x - hs, y1, s.time);
        if (dates) OutTime(x - hd, y2, s.date);
        // Reversed, the loop runs from right to left, so it is the right limit that closes in.
        if (reversed) R = x - C - kTaLabelGap;
        else L = x + C + kTaLabelGap;
      }
    }
  }

  void Vertical() {
    // When the axis is not up, the title runs along the left edge, so the labels start beyond its
    // text height.
    const INT x = up ? 7 : ta.Label[0] != 0 ? vgr::GetTextD(ta.LabelFont) + 4 : 2;
    const bool withTime = Has(kTimeContentTime), withDate = Has(kTimeContentDate);
    const TTimeStamp top(chart, reversed ? ta.End.JulianDate : ta.Start.JulianDate, ta.ValueFont, withTime, withDate);
    VTick(0);
    INT y = 0;
    if (withTime) {
      OutTime(x, y, top.time);
      y += th;
    }
    if (withDate) {
      OutTime(x, y, top.date);
      y += th;
    }
    INT T = y + kTaLabelGap;
    const TTimeStamp bottom(chart, reversed ? ta.Start.JulianDate : ta.End.JulianDate, ta.ValueFont, withTime,
                        withDate);
    y = H - 1;
    VTick(y);
    // Text is placed by its top edge, so the bottom label is built upwards with the date lowest.
    // For H = 200 and th = 12 the date goes to 187, the time to 175, and B becomes 173.
    y -= th;
    if (withDate) OutTime(x, y, bottom.date);
    if (withTime) {
      y -= th;
      OutTime(x, y, bottom.time);
    }
    INT B = y - kTaLabelGap;
    if (!Has(kTimeContentStamp)) return;
    const bool dates = Has(kTimeContentStampDate);
    const INT g = th / 2;
    for (INT cell = Stride(); cell <= ta.GridCount; cell += Stride()) {
      INT p = ta.GridLinePos(cell);
      if (reversed) p = H - p;
      VTick(p);
      const TTimeStamp s(chart, GridTime(cell), ta.ValueFont, true, dates);
      // With dates the pair is centred on the tick, the time above and the date below it; a time
      // alone is centred by half its height.
      const INT half = dates ? 2 * g : g;
      if (p - half >= T && B >= p + half) {
        OutTime(x, p - half, s.time);
        if (dates) OutTime(x, p, s.date);
        if (reversed) B = p - half - kTaLabelGap;
        else T = p + half + kTaLabelGap;
      }
    }
  }

  void AxisLine() const {
    if (chart.Options.Orientation == kVertical) {
      const INT x = up ? 0 : W - 1;
      Line(x, 0, x, H - 1);
    } else {
      const INT y = up ? H - 1 : 0;
      Line(0, y, W - 1, y);
    }
  }

  // Without a label nothing is drawn, even if units are set. With both, the text reads as the
  // label followed by the units in square brackets.
  void Title() const {
    if (ta.Label[0] == 0) return;
    char text[kTaTitleHigh + 2] = {};
    rtbase::StrCopyCut(text, ta.Label, sizeof ta.Label - 1);
    if (ta.Units[0] != 0) {
      rtbase::StrAppendCut(text, "[");
      rtbase::StrAppendCut(text, ta.Units, sizeof ta.Units - 1);
      rtbase::StrAppendCut(text, "]");
    }
    vgr::SetGCTextColor(ta.LabelColor);
    vgr::SetGCTextJustify(0);
    if (chart.Options.Orientation != kVertical) {
      vgr::SetGCFont(ta.LabelFont);
      const INT w = vgr::GetTextW(ta.LabelFont, kTaTitleHigh, text);
      vgr::OutTextXY((W - w) / 2, up ? 2 : H - vgr::GetTextD(ta.LabelFont) - 2, kTaTitleHigh, text);
      return;
    }
    vgr::HFONT turned = ta.LabelFont;
    // The title runs along the axis, which takes a turned font. If that cannot be made, turned
    // becomes null and the label font is selected as it is.
    if (!vchtool::SetFontEscapement(turned, up ? kTaTurnFar : kTaTurnNear)) turned = nullptr;
    vgr::SetGCFont(turned != nullptr ? turned : ta.LabelFont);
    const INT w = vgr::GetTextW(turned, kTaTitleHigh, text);
    vcom::CRect clip;
    clip.Init(2, 2, W - 4, H - 4);
    // The start point depends on the reading direction: turned by 270 degrees the text runs down
    // from its upper end, by 90 degrees up from its lower end. For H = 200 and w = 80 these are 60
    // and 140.
    if (up) vchtool::DrawClippedText(W - 2, (H - w) / 2, clip, kTaTitleHigh, text);
    else vchtool::DrawClippedText(2, (H - w) / 2 + w, clip, kTaTitleHigh, text);
    // Only the turned font is released here; the label font belongs to the axis.
    if (turned != nullptr) vgr::ReleaseFont(turned);
  }
};

// The time of a chart's date shown: the zone bias in force at that date
// taken off.
double ShownTime(const CChart& chart, double jd) { return jd - chart.ZoneBias(jd); }

}  // namespace

// Formats either the date or the time part, never both, after taking off the zone bias. If
// formatting fails the text is empty, so the caller can draw it anyway. The callers in this file
// pass buffers of high + 1 characters.
void ChartTimeText(const CChart& chart, const char (&picture)[256], double jd, bool date, DWORD high, char* text) {
  char mask[sizeof picture + 1] = {};
  vchtool::SetText(mask, picture);
  if (!vchtool::FormatDateTime(mask, ShownTime(chart, jd), date ? 1 : 0, date ? 0 : 1, high, text)) text[0] = 0;
}

void TimeText(const CChart& chart, double jd, bool date, DWORD high, char* text) {
  ChartTimeText(chart, date ? chart.TimeAxis.DateMask : chart.TimeAxis.TimeMask, jd, date, high, text);
}

// --- The cursor time box -------------------------------------------------------------------

CCursorTimeBox::CCursorTimeBox() { MakeOwnContext(view::gckText); }

// The size comes from a fixed sample date rather than the cursor's, so the box keeps its size
// while the cursor moves. Without a chart it has no extent.
void CCursorTimeBox::Init(INT availableW, INT availableH, CChart* chart) {
  Chart = chart;
  const vgr::HFONT font = PGContext->Font;
  const INT th = vgr::GetTextD(font);
  INT w = 0, h = 0;
  if (chart != nullptr) {
    const TTimeStamp s(*chart, kTimeBoxSampleDate, font, true, true);
    // Two lines need twice the text height plus 10, so 34 pixels at a height of 12. With less,
    // date and time share one line and the box is 20 high.
    if (availableH < 2 * th + 10) {
      TwoLines = 0;
      h = th + 8;
      w = s.wt + s.wd + vgr::GetTextW(font, sizeof kTaBoxJoin - 1, kTaBoxJoin) + 8;
    } else {
      TwoLines = 1;
      h = 2 * th + 10;
      w = std::max(s.wt, s.wd) + 8;
    }
  }
  view::CView::Init(view::TRect{(availableW - w) / 2, (availableH - h) / 2, w, h});
}

void CCursorTimeBox::PaintView() {
  view::CView::PaintView();
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkColor(kTaBoxInk);
  vgr::SetGCPaperColor(kTaBoxPaper);
  vgr::SetGCPaperFColor(kTaBoxPaper);
  vgr::FrameFill(0, 0, Rect.w, Rect.h, kTaBoxFrame);
  // A cursor date of -1.0 means there is no cursor; the box then shows just its frame.
  if (Chart == nullptr || Chart->Browse.CursorDate == -1.0) return;
  const vgr::TColor c = Chart->TimeAxis.TextColor;
  // The box paper is white whatever the axis uses, so white text would vanish and is drawn in
  // black.
  vgr::SetGCTextColor(c == kTaWhite ? 0 : c);
  vgr::SetGCTextJustify(0);
  const vgr::HFONT font = PGContext->Font;
  vgr::SetGCFont(font);
  const INT th = vgr::GetTextD(font);
  const TTimeStamp s(*Chart, Chart->Browse.CursorDate, font, true, true);
  if (TwoLines != 0) {
    OutTime((Rect.w - s.wt) / 2, 2, s.time);
    OutTime((Rect.w - s.wd) / 2, th + 4, s.date);
    return;
  }
  // Holds two texts of up to 127 characters, the three of the joint and the terminating zero, 258
  // in all, with room to spare.
  char line[3 * kTaTimeTextHigh + 4] = {};
  std::strcat(line, s.date);
  std::strcat(line, kTaBoxJoin);
  std::strcat(line, s.time);
  vgr::OutTextXY((Rect.w - vgr::GetTextW(font, sizeof line - 1, line)) / 2, 4, sizeof line - 1, line);
}

// --- The time axis view ----------------------------------------------------------------------

CTimeAxisView::CTimeAxisView() {
  MakeOwnContext(view::gckDefault);
  State |= view::sfNoBubble;
}

void CTimeAxisView::Init(const view::TRect& rect, CChart* chart, view::CView* receiver, std::uint8_t byte) {
  Chart = chart;
  Receiver = receiver;
  Byte = byte;
  view::CNodeView::Init(rect);
  State |= view::sfNoBubble;
  if (chart != nullptr && chart->TimeAxis.Transparent != 0) State |= kTaTransparentView;
  // A full layout is needed before NewRect, because LayoutAxis may choose Relayout, which renews
  // cells only where some exist and relies on a phase already set.
  if (chart != nullptr) chart->TimeAxis.Layout(chart->Options.Orientation == kVertical ? rect.h : rect.w);
  NewRect(rect);
}

// The cursor box is a child created here with new, so it is taken down before the base class
// finishes.
void CTimeAxisView::Done() {
  ShowCursorBox(false);
  view::CNodeView::Done();
}

// The axis length is the height for a vertical chart and the width otherwise. With bit 0x2 of the
// area flags set the grid keeps its phase through the change; without it the grid starts again at
// the window's start.
void CTimeAxisView::LayoutAxis() {
  if (Chart == nullptr) return;
  const INT length = Chart->Options.Orientation == kVertical ? Rect.h : Rect.w;
  if ((Chart->AxisStyle.AreaFlags & 0x2) != 0) Chart->TimeAxis.Relayout(length);
  else Chart->TimeAxis.Layout(length);
}

void CTimeAxisView::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect(rect);
  LayoutAxis();
}

// Events other than commands take the node view's usual path after the mouse shape is set.
// Commands are handled by code, and those not known here go to CView, passing over CNodeView.
void CTimeAxisView::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) == 0) {
    if ((event->Kind & vcore::evMouseMove) != 0) vgr::SetStockMouse(kTaTimeAxisMouse);
    view::CNodeView::ReceiveEvent(event);
    return;
  }
  switch (event->Code) {
    case kCmdTimeBoxShow:
      ShowCursorBox(true);
      StopEvent(event);
      return;
    case kCmdTimeBoxHide:
      ShowCursorBox(false);
      StopEvent(event);
      return;
    case kTaCmdTakenFirst:
    case kTaCmdTakenSecond:
      StopEvent(event);
      return;
    default:
      view::CView::ReceiveEvent(event);
  }
}

// At most one box exists: showing again does nothing while there is one, and hiding without one is
// harmless.
void CTimeAxisView::ShowCursorBox(bool on) {
  if (on) {
    if (Box != nullptr) return;
    Box = new CCursorTimeBox;
    // The box gets its size from the view at this moment; nothing in this class sizes it again
    // when the view changes.
    Box->Init(Rect.w, Rect.h, Chart);
    RegisterFirst(Box);
    Box->Show();
    return;
  }
  if (Box == nullptr) return;
  CCursorTimeBox* box = Box;
  // The member is cleared before the box is torn down, so a repaint or a second hide arriving
  // meanwhile finds no box rather than one half gone.
  Box = nullptr;
  box->Hide();
  box->Done();
  delete box;
}

void CTimeAxisView::RepaintCursorBox() {
  if (Box != nullptr) Box->InvalidateView();
}

void CTimeAxisView::PaintView() {
  const CPaintMeasure measure;
  if (Chart == nullptr) return;
  const CTimeAxis& ta = Chart->TimeAxis;
  // A transparent axis leaves the background as it is; otherwise the paper is filled first, as
  // everything after it draws on top.
  if (ta.Transparent == 0) {
    vgr::SetGCPaperColor(ta.PaperColor);
    vgr::SetGCPaperFColor(ta.PaperColor);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCFont(ta.ValueFont);
  vgr::SetGCTextColor(ta.TextColor);
  vgr::SetGCTextJustify(0);
  TTimeAxisPainter p(*this);
  if (Chart->Options.Orientation == kVertical) p.Vertical();
  else p.Horizontal();
  p.AxisLine();
  p.Title();
  // Records which window is now on display, so that it can be told from a window moved since.
  PaintedStart = ta.Start.JulianDate;
  PaintedEnd = ta.End.JulianDate;
}

}  // namespace vchart
