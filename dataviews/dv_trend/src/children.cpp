// The viewer's child views: the graph view (background, grid, curves,
// cursor lines, the zoom), the statistics sheet, the split bar, the status
// bar of the viewer's window and the value box.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dv_trend/childviews.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "paint_context.h"
#include "views/vgr.h"
#include "views/vcore.h"

namespace dv_trend {

namespace {

constexpr vgr::TColor kBlackInk = 0x000000;
// Also the ink of the exclusive-or drawing below: with all colour bits set it inverts the pixels
// under it, so drawing the same shape a second time restores the picture.
constexpr vgr::TColor kWhitePaper = 0xFFFFFF;
constexpr std::int32_t kSheetMargin = 8;
constexpr char kNoStatistic[] = "n/a";

// Plain solid painting; a view without its viewer only fills its
// background (FALSE then).
bool BeginChildPaint(bool withViewer, std::int32_t w, std::int32_t h) {
  vgr::SetGCSolidPaper(true);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  if (!withViewer) vgr::Rectangle(0, 0, w, h);
  return withViewer;
}

}  // namespace

// Example with width 5 and precision 1: 12.34 gives "12.3", while 123456.7 needs eight characters
// and becomes "*****", so a cut number is never mistaken for a real one.
std::string StatisticText(double value, std::uint32_t width, std::uint32_t precision) {
  if (value == kNoStatValue) return kNoStatistic;
  // With precision held to 15, the longest double (sign, 309 digits, point and 15 decimals) takes
  // 326 characters and fits the buffer.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", int(std::min<std::uint32_t>(precision, 15)), value);
  std::string out = text;
  if (out.size() > width) out.assign(std::min<std::uint32_t>(width, 255), '*');
  return out;
}

// --- The graph view ------------------------------------------------------------------------------

void CTrendGraphView::PaintView() {
  CKeepContext keep;
  const std::int32_t w = Rect.w, h = Rect.h;
  if (!BeginChildPaint(viewer != nullptr, w, h)) return;
  const bool printing = (State & view::sfPrinting) != 0;
  const bool bw = printing && viewer->bwPrint;
  const vgr::TGContext* own = viewer->PGContext;
  // The colours come from the viewer's own context, not from this view's; black on white replaces
  // them while printing with bwPrint set.
  vgr::SetGCInkColor(bw ? kBlackInk : own->InkColor);
  vgr::SetGCPaperColor(bw ? kWhitePaper : own->PaperColor);
  vgr::BoxFill(0, 0, w, h, true);

  const DWORD length = viewer->graphLength;
  if (viewer->showGrid) {
    vgr::SetGCInkStyle(viewer->gridLine);
    const std::int32_t lines = std::int32_t(viewer->hLinesShown);
    for (std::int32_t i = 1; i <= lines; ++i) {
      // Dividing h + 1 by lines + 1 spaces the lines evenly and leaves the top and bottom edges
      // free: h = 99 with 9 lines gives y = 10, 20 to 90. The product is taken in 64 bits so that
      // it cannot overflow.
      const std::int32_t y = std::int32_t(std::int64_t(i) * (h + 1) / (lines + 1));
      vgr::Line(0, y, w - 2, y);
    }
    // length is unsigned, so length - 2 would wrap below 2 and give a zero divisor at exactly 2;
    // the test has to come first.
    if (length > 2 && viewer->vLinesShown > 0) {
      // The grid step is a whole number of samples, so the lines stand on sample positions. With
      // 100 samples and 9 lines wanted the step is 98 / 9 = 10; in a view 100 pixels wide the
      // lines fall on x = 10 to 90.
      const DWORD step = (length - 2) / std::min(length - 2, viewer->vLinesShown);
      for (DWORD i = step; i <= length; i += step) {
        const std::int32_t x = std::int32_t(std::int64_t(i) * (w - 1) / std::int64_t(length - 1));
        // The loop runs to i == length, one past the last sample index, and that position can fall
        // to the right of the view: in the example above i = 100 gives x = 100.
        if (x >= w) continue;
        vgr::Line(x, 0, x, h - 2);
      }
    }
    vgr::SetGCInkStyle(vgr::isSolid);
  }

  if (viewer->plots != nullptr) {
    std::vector<std::int32_t> xy;
    for (DWORD i = 0; i < viewer->plotCount; ++i) {
      const TPlot& p = viewer->plots[i];
      // plots runs parallel to the series list. The points are already pixels of this view, so
      // nothing is scaled here; they have to be computed again when the view's size changes.
      if (p.hidden || p.points == nullptr || p.pointCount == 0) continue;
      vgr::SetGCInkColor(bw ? kBlackInk : p.color);
      vgr::SetGCInkStyle(printing ? p.printLine : p.screenLine);
      xy.resize(std::size_t(p.pointCount) * 2);
      for (DWORD k = 0; k < p.pointCount; ++k) {
        xy[2 * k] = p.points[k].x;
        xy[2 * k + 1] = p.points[k].y;
      }
      // The buffer holds x, y pairs, but the count passed is that of the points, half the buffer's
      // size. The segments that follow are vertical strokes added to the polyline, in the same
      // ink.
      vgr::Polyline(xy.data(), p.pointCount);
      for (DWORD k = 0; k < p.segmentCount; ++k)
        vgr::Line(p.segments[k].x, p.segments[k].y1, p.segments[k].x, p.segments[k].y2);
    }
    vgr::SetGCInkStyle(vgr::isSolid);
  }
  // The cursor comes last because it inverts what is already painted; a grid line or curve drawn
  // after it would spoil the later removal by a second inversion.
  PaintCursorLines();
}

// Gives the cursor's pixel column, or -1 when there is none to draw, and stores it in the viewer's
// cursorX on the way. Sample 0 maps to column 0 and the last sample to w - 1: position 5 of 11
// samples in a view 101 pixels wide gives 5 * 100 / 10 = 50. A length of 1 would divide by zero
// and counts as no cursor.
std::int32_t CTrendGraphView::CursorColumn() {
  if (viewer == nullptr || !viewer->showCursor || viewer->graphLength <= 1) return -1;
  viewer->cursorX = std::int32_t(std::int64_t(viewer->cursorPos) * (Rect.w - 1) / std::int64_t(viewer->graphLength - 1));
  return viewer->cursorX;
}

// Inverts a band three pixels wide around the cursor column. A second call with the same
// cursorPos, graphLength and width takes it away again.
void CTrendGraphView::PaintCursorLines() {
  const std::int32_t x = CursorColumn();
  if (x < 0 || x >= Rect.w) return;
  CKeepContext keep;
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  vgr::SetGCInkColor(kWhitePaper);
  for (std::int32_t dx = -1; dx <= 1; ++dx) vgr::Line(x + dx, 0, x + dx, Rect.h - 1);
}

// Toggles the cursor on the shown picture without a repaint. To move it, call this once with the
// old cursorPos still set and once after the change; a single call leaves a stale band or none.
void CTrendGraphView::RedrawCursor() {
  if (!InitGC()) return;
  PaintCursorLines();
  DoneGC();
}

// --- The statistics sheet --------------------------------------------------------------------------

void CTrendStatsSheet::PaintView() {
  CKeepContext keep;
  const std::int32_t w = Rect.w, h = Rect.h, m = kSheetMargin;
  if (!BeginChildPaint(viewer != nullptr, w, h)) return;
  const bool bw = (viewer->State & view::sfPrinting) != 0 && viewer->bwPrint;
  if (bw) {
    vgr::SetGCInkColor(kBlackInk);
    vgr::SetGCTextColor(kBlackInk);
    vgr::SetGCPaperColor(kWhitePaper);
  }
  vgr::Rectangle(m, m, w - 2 * m, h - 2 * m);
  // The margin strips are filled with the border colour, so the sheet's paper is remembered here
  // and put back before the table's text is drawn.
  const vgr::TColor sheetPaper = vgr::GetGCPaperColor();
  vgr::SetGCPaperColor(bw ? kWhitePaper : viewer->borderColor);
  vgr::Rectangle(0, 0, w, m);
  vgr::Rectangle(0, h - m, w, m);
  vgr::Rectangle(0, m, m, h - 2 * m);
  vgr::Rectangle(w - m, m, m, h - 2 * m);
  vgr::SetGCPaperColor(sheetPaper);

  const std::int32_t th = vgr::GetTextD(vgr::GetGCFont());
  // Rows advance by this height while the vertical lines end at statsHeight, so both have to be
  // reckoned from the same row height or the table's lines will not meet.
  const std::int32_t row = th + 8;
  const std::int32_t right = m + viewer->statsWidth, bottom = m + viewer->statsHeight;
  vgr::Line(m, m, right, m);
  vgr::Line(m, m, m, bottom);
  const std::int32_t labelEnd = m + viewer->statsLabelWidth;
  // The label column closes with a double line, two pixels apart, like the one below the heading
  // row.
  vgr::Line(labelEnd - 2, m, labelEnd - 2, bottom);
  vgr::Line(labelEnd, m, labelEnd, bottom);
  std::int32_t x = labelEnd;
  for (DWORD i = 0; i < kStatCount; ++i) {
    // Bit i of statsVisible stands for statistic i. A hidden statistic takes no width, so the
    // later columns move left; the loop over the values below must skip in the same way to stay
    // under its headings.
    if ((viewer->statsVisible & (1u << i)) == 0) continue;
    const TStatColumn& c = viewer->stats[i];
    PlaceText(x + c.pixelWidth / 2, m + row / 2, vgr::tjCenter | vgr::tjBaseline, c.label);
    x += c.pixelWidth;
    vgr::Line(x, m, x, bottom);
  }
  vgr::Line(m, m + row, right, m + row);
  vgr::Line(m, m + row + 2, right, m + row + 2);

  std::int32_t y = m + row + 2;
  DWORD at = 0;
  // at counts the invisible series too, since continue still runs the loop's increment; it is the
  // position in the list and so the index into plots, not the number of the row drawn.
  for (vlist::CListElem* e = viewer->series.first; e != nullptr; e = e->next, ++at) {
    const auto* s = static_cast<const CSerieDescriptor*>(e);
    if (s->status & ssInvisible) continue;
    PlaceText(m + 4, y + row / 2, vgr::tjLeft | vgr::tjBaseline, s->label);
    std::int32_t cx = labelEnd;
    for (DWORD i = 0; i < kStatCount; ++i) {
      if ((viewer->statsVisible & (1u << i)) == 0) continue;
      const TStatColumn& c = viewer->stats[i];
      // A series without a plot, such as before a window has been read, still gets its row, with
      // "n/a" in the visible columns.
      const bool have = viewer->plots != nullptr && at < viewer->plotCount;
      const double value = have ? viewer->plots[at].statValues[i] : kNoStatValue;
      // Moved on before drawing because the number is right-aligned, ending 4 pixels left of the
      // column's closing line: a column from 88 with width 40 has its text end at 124.
      cx += c.pixelWidth;
      PlaceText(cx - 4, y + row / 2, vgr::tjRight | vgr::tjBaseline, StatisticText(value, c.width, c.precision));
    }
    y += row;
    vgr::Line(m, y, right, y);
  }
}

// --- The graph view's mouse ------------------------------------------------------------------------

void CTrendGraphView::SetPointer() {
  if (viewer == nullptr || viewer->zoomDisabled || viewer->showCursor) return;
  if (viewer->stamps != nullptr && viewer->graphLength > 2) {
    vgr::TMouseMasks masks{};
    const dv_trend_::TMouseShape& cross = dv_trend_::msCross;
    for (std::int32_t i = 0; i < 16; ++i) {
      masks.And[i] = cross.mask[i];
      masks.Xor[i] = cross.image[i];
    }
    // The shape has 16 rows and the pointer may have more. Ones in And with the zeros already in
    // Xor leave the screen unchanged there, so the extra rows are transparent.
    for (std::uint32_t i = 16; i < vgr::kMouseMaskRows; ++i) masks.And[i] = 0xFFFF;
    masks.HotX = cross.hotX;
    masks.HotY = cross.hotY;
    vgr::SetMouse(masks);
  } else {
    vgr::SetStockMouse(vgr::smArrow);
  }
}

// The zoom rectangle in exclusive-or: from the smaller to the larger
// coordinate, one pixel more.
void CTrendGraphView::DrawZoomRect() {
  // Toggles the rectangle, with drawn_ recording whether it is on the screen. To remove it, call
  // this before pressX_, pressY_, mouseX_ or mouseY_ change. If no context can be had, drawn_
  // keeps its value.
  if (!InitGC()) return;
  {
    CKeepContext keep;
    vgr::SetGCWriteMode(vgr::wmXor);
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::SetGCInkWidth(1);
    vgr::SetGCInkColor(kWhitePaper);
    const std::int32_t x = std::min(pressX_, mouseX_), y = std::min(pressY_, mouseY_);
    vgr::Box(x, y, std::abs(mouseX_ - pressX_) + 1, std::abs(mouseY_ - pressY_) + 1);
  }
  DoneGC();
  drawn_ = !drawn_;
}

// Turns the dragged rectangle into a new window: its width picks the samples, its height the value
// range of the series. The checks come before the first change, so a refused zoom leaves the
// viewer and its undo copy untouched.
void CTrendGraphView::Zoom() {
  CTrendViewer& v = *viewer;
  const std::int32_t w = Rect.w, h = Rect.h;
  const double f = double(w - 1) / double(v.graphLength - 1);
  // f is the number of pixels between two samples; it is 0 in a view one pixel wide and could not
  // be divided by. With no samples read, samplesRead - 1 below would wrap.
  if (f == 0.0 || v.samplesRead == 0) return;
  const std::int32_t left = std::min(pressX_, mouseX_), right = std::max(pressX_, mouseX_);
  const std::int32_t top = std::min(pressY_, mouseY_), height = std::abs(mouseY_ - pressY_);
  const double lastSample = double(v.samplesRead - 1);
  const auto sample = [f, lastSample](std::int32_t x) {
    // Picks the nearest sample: with f = 10, x = 34 gives 3 and x = 35 gives 4. Columns to the
    // right of the data are held to the last sample read.
    return DWORD(std::clamp(std::floor((x + f / 2) / f), 0.0, lastSample));
  };
  const DWORD first = sample(left), last = sample(right);
  // A click without a drag gives first == last and ends here.
  if (last < first || last - first + 1 < 2) return;
  // Every series must give two different values at the edges.
  struct TRange {
    double to, from;
  };
  std::vector<TRange> ranges;
  for (vlist::CListElem* e = v.series.first; e != nullptr; e = e->next) {
    const auto* s = static_cast<const CSerieDescriptor*>(e);
    // k is pixels per unit of value, and y grows downwards. With h = 99 and a range of 0 to 100, k
    // is 1; a rectangle with top 20 and height 30 gives to = 80 and from = 50. An empty range
    // makes k infinite and refuses the zoom for the whole graph.
    const double k = (h + 1) / (s->rangeTo - s->rangeFrom);
    if (k == 0.0 || !std::isfinite(k)) return;
    const double to = (h - top + 1) / k + s->rangeFrom;
    const double from = (h - top - height + 1) / k + s->rangeFrom;
    if (to == from) return;
    ranges.push_back({to, from});
  }
  // Copied before the window is read again, so that it still names the source and position of the
  // first chosen record when PrepareSeries is called.
  const TStamp start = v.stamps[first];
  // Has to come before graphLength and the ranges change, since it saves the state that Undo
  // brings back.
  v.AddUndo();
  v.graphLength = last - first + 1;
  std::size_t i = 0;
  for (vlist::CListElem* e = v.series.first; e != nullptr; e = e->next, ++i) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    s->rangeTo = ranges[i].to;
    s->rangeFrom = ranges[i].from;
  }
  v.SetSaved(false);
  v.PrepareSeries(start.source, start.position);
  v.NewRect(v.Rect);
  InvalidateView();
  v.InvalidateView();
  // Two samples cannot be zoomed further, so the cross-hair gives way at once instead of at the
  // next mouse move.
  if (v.graphLength == 2) vgr::SetStockMouse(vgr::smArrow);
}

// A left press starts one of two gestures, and the captured mouse carries it to the release: with
// the cursor shown it moves the cursor and sets cursorHeld_, otherwise it starts a zoom rectangle
// and sets zooming_.
void CTrendGraphView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || viewer == nullptr) {
    view::CView::ReceiveEvent(event);
    return;
  }
  CTrendViewer& v = *viewer;
  // A captured mouse can report points outside the view; they are held to its edge. The inner max
  // keeps the bounds in order for a view of no size, as std::clamp requires.
  const std::int32_t x = std::clamp(event->X(), 0, std::max(0, Rect.w - 1));
  const std::int32_t y = std::clamp(event->Y, 0, std::max(0, Rect.h - 1));
  switch (event->Kind) {
    case vcore::evMouseMove:
      if (zooming_) {
        // The old rectangle must go while mouseX_ and mouseY_ still hold its corner.
        if (drawn_) DrawZoomRect();
        mouseX_ = x;
        mouseY_ = y;
        DrawZoomRect();
      } else if (!cursorHeld_) {
        SetPointer();
      }
      StopEvent(event);
      return;
    case vcore::evMouseDown:
      if ((event->Button() & vcore::mbLeft) == 0) break;
      if (!v.IsSelected()) v.Select();
      if (v.showCursor) {
        v.MoveCursorToXPos(x);
        // Called for its side effect: cursorX is brought up to date with the new position.
        CursorColumn();
        cursorHeld_ = true;
        BeginCaptureMouse();
      } else if (!v.zoomDisabled && v.stamps != nullptr && v.graphLength != 2 && v.samplesRead != 0) {
        zooming_ = true;
        drawn_ = false;
        pressX_ = mouseX_ = x;
        pressY_ = mouseY_ = y;
        BeginCaptureMouse();
        DrawZoomRect();
      }
      StopEvent(event);
      return;
    case vcore::evMouseAuto:
      // Holding the button still opens the value box, once, until the release closes it. It gets
      // the raw coordinates, so a pointer outside the view is not taken for one at its edge.
      if (cursorHeld_ && v.showCursor && v.valueBox == nullptr) v.OpenValueBox(event->X(), event->Y);
      StopEvent(event);
      return;
    case vcore::evMouseUp:
      if ((event->Button() & vcore::mbLeft) == 0) break;
      if (zooming_) {
        // The rectangle is removed before Zoom, which may return without any repaint that would
        // clear it.
        if (drawn_) DrawZoomRect();
        mouseX_ = x;
        mouseY_ = y;
        zooming_ = false;
        EndCaptureMouse();
        Zoom();
      } else if (cursorHeld_) {
        cursorHeld_ = false;
        EndCaptureMouse();
        v.CloseValueBox();
      }
      StopEvent(event);
      return;
    default: break;
  }
  view::CView::ReceiveEvent(event);
}

// --- The split bar ---------------------------------------------------------------------------------

// The paper between a light top line and a dark bottom line.
void CTrendSplitBar::PaintView() {
  CKeepContext keep;
  const std::int32_t w = Rect.w, h = Rect.h;
  if (!BeginChildPaint(true, w, h)) return;
  const vgr::TGContext& gc = *vgr::GetPGraphicsContext();
  const vgr::TColor light = gc.TShadow, dark = gc.BShadow;
  vgr::Rectangle(0, 1, w, h - 2);
  vgr::SetGCInkColor(light);
  vgr::Line(0, 0, w - 1, 0);
  vgr::SetGCInkColor(dark);
  vgr::Line(0, h - 1, w - 1, h - 1);
}

// Gives the range for the bar's top edge in the viewer's coordinates. With a viewer 400 high, a
// sheet of 120 and a bar of 6, bottom is 389 and top is 274, the place where the whole sheet just
// fits below the bar. bottom is worked out first because it bounds top.
void CTrendSplitBar::Limits(std::int32_t& top, std::int32_t& bottom) const {
  const std::int32_t h = viewer != nullptr ? viewer->Rect.h : 0;
  const std::int32_t sheet = viewer != nullptr && viewer->statsSheet != nullptr ? viewer->statsSheet->Rect.h : 0;
  bottom = std::max(0, h - 5 - Rect.h);
  top = std::clamp(h - sheet - Rect.h, 0, bottom);
}

void CTrendSplitBar::DrawFrame() {
  // Drawn in the viewer's context, as the frame travels outside the bar's own rectangle; y_ is
  // therefore in the viewer's coordinates. Like the zoom rectangle, it must be removed before y_
  // changes.
  if (viewer == nullptr || !viewer->InitGC()) return;
  {
    CKeepContext keep;
    vgr::SetGCWriteMode(vgr::wmXor);
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::SetGCInkWidth(1);
    vgr::SetGCInkColor(kWhitePaper);
    vgr::Box(0, y_, std::max(1, viewer->Rect.w - 5), Rect.h);
  }
  viewer->DoneGC();
  drawn_ = !drawn_;
}

void CTrendSplitBar::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || viewer == nullptr) {
    view::CView::ReceiveEvent(event);
    return;
  }
  std::int32_t top = 0, bottom = 0;
  Limits(top, bottom);
  // The event's Y counts from the bar's top, so Rect.y is added. During the drag only y_ moves and
  // Rect stays put, which keeps this sum right until the release.
  const std::int32_t y = std::clamp(Rect.y + event->Y, top, bottom);
  if (event->Kind == vcore::evMouseMove) {
    vgr::SetStockMouse(vgr::smHandleTop);
    // Only the last of the moves waiting is followed.
    if (dragging_ && !vcore::EventPresent()) {
      if (drawn_) DrawFrame();
      y_ = y;
      DrawFrame();
    }
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    if (!viewer->IsSelected()) viewer->Select();
    dragging_ = true;
    drawn_ = false;
    y_ = y;
    BeginCaptureMouse();
    DrawFrame();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseUp && dragging_) {
    if (drawn_) DrawFrame();
    dragging_ = false;
    EndCaptureMouse();
    // The new top is stored first; the viewer then gets its own rectangle back unchanged, so that
    // it can arrange its children around the moved bar.
    Rect.y = y;
    viewer->NewRect(viewer->Rect);
    viewer->InvalidateView();
    StopEvent(event);
    return;
  }
  view::CView::ReceiveEvent(event);
}

// --- The status bar ----------------------------------------------------------------------------------

void CTrendStatusBar::Init(std::int32_t x, std::int32_t y, std::int32_t width, CTrendViewer* owner) {
  viewer = owner;
  view::CView::Init({x, y, width, vgr::GetTextD(vgr::DefaultFont()) + 2 * kFrameHeight});
}

void CTrendStatusBar::PaintView() {
  CKeepContext keep;
  vgr::SetGCSolidPaper(true);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCFont(vgr::DefaultFont());
  const std::int32_t h = Rect.h, w = Rect.w;
  constexpr std::int32_t kFirstW = 200, kSecondW = 90;
  // Three fields: 200 pixels for the selected series, 90 for the changed mark and the rest for the
  // file name. The frames are drawn even without a viewer, and a narrow bar gives the last one
  // width 0.
  vgr::ShadedFrameFill(0, 0, kFirstW, h, 1);
  vgr::ShadedFrameFill(kFirstW, 0, kSecondW, h, 1);
  vgr::ShadedFrameFill(kFirstW + kSecondW, 0, std::max(0, w - kFirstW - kSecondW), h, 1);
  if (viewer == nullptr) return;
  const std::uint32_t justify = vgr::tjLeft | vgr::tjTop;
  vgr::SetGCTextJustify(justify);
  for (vlist::CListElem* e = viewer->series.first; e != nullptr; e = e->next) {
    const auto* s = static_cast<const CSerieDescriptor*>(e);
    if ((s->status & ssSelected) == 0) continue;
    // The first selected series is named, its text clipped to the first field. The length argument
    // is the highest index of the label, not its size.
    vgr::OutTextXYClip(2 * kFrameHeight, kFrameHeight, 2 * kFrameHeight, 0, kFirstW - 4 * kFrameHeight, h,
                       sizeof s->label - 1, s->label);
    break;
  }
  if (!viewer->Saved) PlaceText(kFirstW + 2 * kFrameHeight, kFrameHeight, justify, dv_trend_::_Modified);
  PlaceText(kFirstW + kSecondW + 2 * kFrameHeight, kFrameHeight, justify, viewer->FileName);
}

// The bar passes no event on to its base; what it ends is the pointer's
// own, while broadcasts and settings notifications go on to the views
// after it.
void CTrendStatusBar::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || (event->Kind & vcore::evMouse) == 0) return;
  if ((event->Button() & vcore::mbLeft) && Owner != nullptr && !Owner->IsSelected()) Owner->Select();
  StopEvent(event);
}

// --- The value box -----------------------------------------------------------------------------------

void CTrendValueBox::Init(std::int32_t x, std::int32_t y, CTrendViewer* owner, CSerieDescriptor* s,
                          std::uint32_t plotIndex) {
  // The texts are made once, here, and do not follow a later cursor move. The series pointer is
  // kept for painting, so the descriptor has to outlive the box.
  viewer = owner;
  serie = s;
  label = s != nullptr ? s->label : "";
  value.clear();
  time.clear();
  date.clear();
  // Without a plot or stamps the three texts stay empty and the box shows just the label and line
  // sample. cursorPos indexes both arrays and must lie within the window read.
  if (owner != nullptr && s != nullptr && owner->plots != nullptr && plotIndex < owner->plotCount &&
      owner->plots[plotIndex].values != nullptr && owner->stamps != nullptr) {
    value = RangeText(owner->plots[plotIndex].values[owner->cursorPos], s->precision) + s->units;
    const TStamp& st = owner->stamps[owner->cursorPos];
    time = FormatTrendTime("hh:mm:ss", st.time);
    date = FormatTrendDate("dd.mm.yyyy", st.date);
  }
  // PaintView chooses its font by the same rule; a different choice there would not fit the size
  // measured here.
  vgr::HFONT font = owner != nullptr && owner->PGContext->Font != nullptr ? owner->PGContext->Font : vgr::DefaultFont();
  std::int32_t widest = 0;
  // The text calls take the highest index, so an empty text is skipped: its size() - 1 would wrap
  // to a huge number.
  for (const std::string* t : {&label, &value, &time, &date})
    if (!t->empty()) widest = std::max(widest, vgr::GetTextW(font, std::uint32_t(t->size() - 1), t->c_str()));
  const std::int32_t th = vgr::GetTextD(font);
  // Five rows (label, line sample, value, time, date) with 8 pixels of margin around them: a text
  // height of 16 gives a box 96 high.
  view::CView::Init({x, y, widest + 16, 5 * th + 16});
}

void CTrendValueBox::PaintView() {
  CKeepContext keep;
  if (viewer == nullptr) {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    return;
  }
  const vgr::TGContext& own = *viewer->PGContext;
  vgr::HFONT font = own.Font != nullptr ? own.Font : vgr::DefaultFont();
  const std::int32_t th = vgr::GetTextD(font), w = Rect.w;
  vgr::SetGCSolidPaper(true);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCPaperColor(viewer->borderColor);
  vgr::Rectangle(0, 0, w, Rect.h);
  vgr::SetGCInkColor(own.TextColor);
  vgr::Frame(0, 0, w, Rect.h, 2);
  vgr::SetGCFont(font);
  vgr::SetGCTextColor(own.TextColor);
  const std::uint32_t justify = vgr::tjLeft | vgr::tjTop;
  PlaceText(8, 8, justify, label);
  vgr::SetGCPaperColor(own.PaperColor);
  // The second row shows the series' screen line on the graph's paper colour, so that it looks as
  // it does in the graph. With a text height of 16 the strip starts at y = 24, is 14 high and has
  // its line at y = 31.
  vgr::Rectangle(8, th + 8, w - 16, th - 2);
  if (serie != nullptr) {
    vgr::SetGCInkColor(serie->color);
    vgr::SetGCInkStyle(serie->screenLine);
    vgr::Line(8, th + 8 + (th - 2) / 2, w - 9, th + 8 + (th - 2) / 2);
    vgr::SetGCInkStyle(vgr::isSolid);
  }
  PlaceText(8, 8 + 2 * th, justify, value);
  PlaceText(8, 8 + 3 * th, justify, time);
  PlaceText(8, 8 + 4 * th, justify, date);
}

}  // namespace dv_trend
