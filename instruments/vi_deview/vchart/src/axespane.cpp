// The Y axes pane: building and laying out the axis views side by side or
// in bands, the scroller's need, its four buttons and the scrolling they
// command.
#include "vchart/axespane.h"

#include <algorithm>

#include "vchart/axisview.h"
#include "vchart/commands.h"
#include "vchart/icons.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace vchart {

namespace {

// Space left free between neighbouring bands when the axes are stacked. The band formula in
// LayoutStacked also has a plain 2 for the same space, so the two must change together.
constexpr INT kBandGap = 2;
constexpr std::uint32_t kScrollerContext = vcont::gckThumb;
constexpr std::uint32_t kScrollerMouse = 6;
// The index here is the button index: 0 and 1 lead back, 2 and 3 lead on. Button places, icons and
// the enabling in UpdateEnabled rely on this order, and CAxesPane::ReceiveEvent accepts exactly
// these four codes.
constexpr DWORD kScrollerCommands[CAxisScroller::kButtons] = {kCmdToBeginning, kCmdStepBack, kCmdStepOn, kCmdToEnd};

// The measuring direction of the axis strips of a chart.
INT StripDirection(const CChart& chart) { return chart.Options.Orientation == kVertical ? kAxisAcross : 0; }

bool LeftPressed(const vcore::TEvent* e) { return (e->Button() & vcore::mbLeft) != 0; }

}  // namespace

// --- The axis scroller ----------------------------------------------------------------------

CAxisScroller::CAxisScroller() { GCKind = kScrollerContext; }

bool CAxisScroller::Vertical() const { return Chart != nullptr && Chart->Options.Orientation == kVertical; }

// Chart has to be stored first because Vertical() reads it. The strip is made at least four times
// as long as it is thick, so that four square buttons fit: 16 by 40 becomes 16 by 64 in a vertical
// chart.
void CAxisScroller::Init(const view::TRect& rect, CChart* chart, CAxesPane* receiver) {
  Chart = chart;
  Receiver = receiver;
  view::TRect r = rect;
  if (chart != nullptr) {
    if (Vertical()) r.h = std::max(r.h, 4 * r.w);
    else r.w = std::max(r.w, 4 * r.h);
  }
  for (INT i = 0; i < kButtons; ++i) Buttons[i].Command = kScrollerCommands[i];
  view::CView::Init(r);
  NewRect(r);
  LoadChartIcons(Vertical() ? kAxesIconsVertical : kAxesIconsHorizontal, kButtons, Icons, GrayIcons);
  UpdateEnabled();
}

void CAxisScroller::Done() {
  FreeChartIcons(kButtons, Icons, GrayIcons);
  view::CView::Done();
}

// Two square buttons sit at each end of the strip, with the free space in the middle. For a
// thickness of 16 and a length of 100 they start at 0, 16, 68 and 84.
void CAxisScroller::NewRect(const view::TRect& rect) {
  view::CView::NewRect(rect);
  const bool vertical = Vertical();
  const INT e = vertical ? Rect.w : Rect.h;
  const INT length = vertical ? Rect.h : Rect.w;
  INT at[kButtons];
  if (length < 4 * e) {
    // Too short for four squares: the buttons stay adjacent and the row is centred, so both ends
    // are cut alike. With a thickness of 16 and a length of 50 the start is -7 and the buttons are
    // at -7, 9, 25 and 41.
    const INT start = (length - 4 * e) / 2;
    for (INT i = 0; i < kButtons; ++i) at[i] = start + i * e;
  } else {
    at[0] = 0;
    at[1] = e;
    at[2] = length - 2 * e;
    at[3] = length - e;
  }
  for (INT i = 0; i < kButtons; ++i)
    Buttons[i].Rect = vertical ? view::TRect{0, at[i], Rect.w, e} : view::TRect{at[i], 0, e, Rect.h};
}

void CAxisScroller::PaintView() {
  if ((State & view::sfPrinting) != 0) return;
  vgr::ShadedFrameFill(0, 0, Rect.w, Rect.h, vcore::HeightOfFrame);
  for (INT i = 0; i < kButtons; ++i) PaintIconButton(*this, Buttons[i], Icons[i], GrayIcons[i]);
}

void CAxisScroller::SetPressed(INT i, bool on) { SetIconButtonPressed(*this, Buttons[i], on, Icons[i], GrayIcons[i]); }

void CAxisScroller::PressButton(INT button) { SetPressed(button, true); }
void CAxisScroller::ReleaseButton(INT button) { SetPressed(button, false); }

// A disabled button counts as no button, so a press on it answers -1 and starts no capture.
INT CAxisScroller::ButtonAt(INT x, INT y) const {
  for (INT i = 0; i < kButtons; ++i)
    if (Buttons[i].Enabled && vcore::Contains(Buttons[i].Rect, x, y)) return i;
  return -1;
}

void CAxisScroller::Send(DWORD kind, DWORD command) { SendChartCommand(Receiver, kind, command, this); }

// Works from the present position of the views, so it has to run after they were moved. The back
// pair needs a first view away from 0; the forward pair needs an end of the axes beyond the pane.
// With a pane of 200 and axes of 300 in total, position 0 enables only the forward pair and
// position -100 only the back pair.
void CAxisScroller::UpdateEnabled() {
  if (Chart != nullptr && Chart->Axes != nullptr) {
    const bool vertical = Vertical();
    const INT b = Chart->Axes->ViewPos(1, !vertical);
    const INT total = Chart->Axes->MeasureAll(&Chart->AxisStyle, StripDirection(*Chart));
    Buttons[0].Enabled = Buttons[1].Enabled = b != 0;
    const bool fits = Receiver != nullptr && (vertical ? Receiver->Rect.h : Receiver->Rect.w) >= b + total;
    Buttons[2].Enabled = Buttons[3].Enabled = !fits;
  }
  InvalidateView();
}

// A press captures the mouse and notes the button in held_, where a negative value means none.
// While it is held, each auto event repeats the command as a broadcast; the release sends it once
// more as a command. Events that belong to no held button fall through to the base class.
void CAxisScroller::ReceiveEvent(vcore::TEvent* event) {
  if (Receiver == nullptr || event == nullptr) return;
  const INT x = event->X(), y = event->Y;
  switch (event->Kind) {
    case vcore::evMouseDown: {
      if (!LeftPressed(event)) break;
      StopEvent(event);
      if (!IsSelected()) Select();
      const INT i = ButtonAt(x, y);
      if (i < 0) return;
      held_ = i;
      BeginCaptureMouse();
      PressButton(i);
      return;
    }
    case vcore::evMouseAuto:
      if (held_ < 0) break;
      StopEvent(event);
      if (Buttons[held_].Pressed) Send(vcore::evBroadcast, Buttons[held_].Command);
      return;
    case vcore::evMouseMove:
      if (MouseCode != kNoMouseCode) vgr::SetStockMouse(MouseCode);
      if (held_ < 0) break;
      StopEvent(event);
      // The button follows the pointer: leaving it pops it up and returning presses it again.
      // Pressed then decides whether auto events and the release send anything, so releasing
      // outside cancels the command.
      SetPressed(held_, vcore::Contains(Buttons[held_].Rect, x, y));
      return;
    case vcore::evMouseUp: {
      if (held_ < 0 || !LeftPressed(event)) break;
      StopEvent(event);
      const INT i = held_;
      // The hold and the capture end before the command goes out, so handling the command finds no
      // button still held.
      held_ = -1;
      EndCaptureMouse();
      if (Buttons[i].Pressed) {
        // The scroller goes on using its own members after this call, so handling the command must
        // not destroy it. CAxesPane::Scroll keeps to that by moving the views without calling
        // Layout, which would delete the scroller.
        Send(vcore::evCommand, Buttons[i].Command);
        ReleaseButton(i);
        UpdateEnabled();
      }
      return;
    }
    default:
      break;
  }
  view::CView::ReceiveEvent(event);
}

// --- The axes pane -------------------------------------------------------------------------------

INT CAxesPane::TotalExtent() const {
  if (Chart == nullptr || Chart->Axes == nullptr) return 0;
  return Chart->Axes->MeasureAll(&Chart->AxisStyle, StripDirection(*Chart));
}

// Limits the pane's length in the direction in which the axes follow each other; the other
// dimension is kept. A length of 0 asks for the full extent. For a total of 180, 0 gives 180, 300
// gives 180 and 120 stays 120.
view::TRect CAxesPane::Limited(const view::TRect& rect) const {
  view::TRect r = rect;
  if (Chart == nullptr) return r;
  INT& along = Vertical() ? r.h : r.w;
  const INT total = TotalExtent();
  along = along == 0 ? total : std::min(along, total);
  return r;
}

void CAxesPane::Init(const view::TRect& rect, CChart* chart, view::CView* receiver) {
  Chart = chart;
  Receiver = receiver;
  // Limited measures through Chart, so Chart must be set by now; without it the rectangle would
  // pass unchanged.
  view::CNodeView::Init(Limited(rect));
  if (chart != nullptr) BuildAxisViews();
}

// The chart must still exist here, since the axis views are found through its axes. Views of
// invisible axes are not registered with the pane, so walking the list is what reaches them.
void CAxesPane::Done() {
  if (Scroller != nullptr) {
    Scroller->Done();
    delete Scroller;
    Scroller = nullptr;
  }
  if (Chart != nullptr) {
    if (Chart->MainAxis != nullptr) DisposeView(Chart->MainAxis);
    if (Chart->Axes != nullptr)
      for (vlist::CListElem* e = Chart->Axes->first; e != nullptr; e = e->next) DisposeView(AxisOf(e));
  }
  view::CNodeView::Done();
}

// Clearing the pointer lets this be called again for the same axis and lets the layout code skip
// an axis without a view.
void CAxesPane::DisposeView(CAxis* axis) {
  if (axis->View == nullptr) return;
  axis->View->Done();
  delete axis->View;
  axis->View = nullptr;
}

void CAxesPane::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect(Limited(rect));
  if (Chart == nullptr) return;
  Layout();
  if (Chart->Axes != nullptr) Chart->Axes->RepaintViews();
}

void CAxesPane::PaintView() {
  if (Chart == nullptr) return;
  const vgr::TColor c = Chart->BlinkState != 0 ? Chart->Options.BlinkColor : Chart->Options.BackgroundColor;
  vgr::SetGCPaperColor(c);
  vgr::SetGCPaperFColor(c);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

// With an empty axis list the main axis gets a view in place of the others; otherwise its view is
// removed and each axis gets a fresh one. Without the Y axis content the listed axes end up with
// no view, and a stacked pane creates none for the main axis either. The 10 by 10 rectangles are
// provisional until Layout.
void CAxesPane::BuildAxisViews() {
  if (Chart == nullptr) return;
  UpdateScroller();
  if (!Vertical() && Chart->MainAxis != nullptr) Chart->MainAxis->Layout(Rect.h, true);
  const bool content = (Chart->Content & kContentYAxis) != 0;
  CAxisList* axes = Chart->Axes;
  if (axes == nullptr || axes->count == 0) {
    CAxis* main = Chart->MainAxis;
    if (main != nullptr && main->View == nullptr && (!Stacked() || content)) {
      auto* v = new CAxisView;
      v->Init(view::TRect{0, 0, 10, 10}, Chart, main);
      RegisterFirst(v);
      main->View = v;
    }
  } else {
    if (Chart->MainAxis != nullptr) DisposeView(Chart->MainAxis);
    for (vlist::CListElem* e = axes->first; e != nullptr; e = e->next) {
      CAxis* a = AxisOf(e);
      DisposeView(a);
      if (!content) continue;
      auto* v = new CAxisView;
      v->Init(view::TRect{0, 0, 10, 10}, Chart, a);
      // An invisible axis still gets a view, but only the axis holds it; it is not a child of the
      // pane.
      if (a->Visible != 0) RegisterFirst(v);
      a->View = v;
    }
  }
  Layout();
}

void CAxesPane::LayoutSideBySide(INT across, INT offset) {
  CAxisList* axes = Chart->Axes;
  const bool vertical = Vertical();
  const INT total = TotalExtent();
  if (axes->count == 0) {
    if (Chart->MainAxis != nullptr && Chart->MainAxis->View != nullptr)
      Chart->MainAxis->View->NewRect(vertical ? view::TRect{offset, 0, across, total}
                                              : view::TRect{0, 0, total, across});
    return;
  }
  INT pos = 0;
  for (vlist::CListElem* e = axes->first; e != nullptr; e = e->next) {
    CAxis* a = AxisOf(e);
    INT room = 0;
    a->MeasureLabels(&Chart->AxisStyle, StripDirection(*Chart), room);
    const view::TRect r = vertical ? view::TRect{offset, pos, across, room} : view::TRect{pos, 0, room, across};
    if (a->Visible != 0 && a->View != nullptr) {
      // The next axis starts after the size the view really took, which may differ from the room
      // asked for. Invisible axes take no room, yet their own layout is still computed below.
      a->View->NewRect(r);
      pos += vertical ? a->View->Rect.h : a->View->Rect.w;
    }
    a->Layout(across, !vertical);
  }
  const INT n = INT(axes->CountVisible());
  if (n < 1) return;
  const bool horizontal = !vertical;
  auto move = [&](INT d) { vertical ? axes->MoveViews(0, d) : axes->MoveViews(d, 0); };
  // Restores the scroll position after the views were placed anew. They are first brought back to
  // 0, then shifted to FirstAxis, but no further than the end of the last axis reaching the pane's
  // end. With three axes of 80, a pane of 200 and FirstAxis 3, the shift is min(160, 40) = 40, the
  // views start at -40, 40 and 120, and FirstAxis becomes 2.
  FirstAxis = std::min(FirstAxis, n);
  move(-axes->ViewPos(1, horizontal));
  move(-std::min(axes->ViewPos(FirstAxis, horizontal),
                 axes->ViewPos(n, horizontal) + axes->ViewSize(n, horizontal) - Along()));
  FirstAxis = FirstShownAxis();
}

void CAxesPane::LayoutStacked(INT across) {
  CAxisList* axes = Chart->Axes;
  const bool vertical = Vertical();
  const INT total = TotalExtent();
  if (axes->count == 0) {
    if (Chart->MainAxis != nullptr && Chart->MainAxis->View != nullptr)
      Chart->MainAxis->View->NewRect(vertical ? view::TRect{0, 0, across, total} : view::TRect{0, 0, total, across});
    return;
  }
  const INT n = INT(axes->count);
  // The bands share what is left after n - 1 gaps, rounded down; the last band takes the
  // remainder. For 101 and three axes: (101 - 6 + 2) / 3 = 32, and the last one gets 33. Invisible
  // axes count too, so their bands stay empty and the others do not move.
  const INT band = n < 2 ? across : (across - 2 * n + kBandGap) / n;
  INT at = 0;
  INT i = 0;
  for (vlist::CListElem* e = axes->first; e != nullptr; e = e->next, ++i) {
    CAxis* a = AxisOf(e);
    const bool last = e->next == nullptr;
    view::TRect r;
    if (vertical) {
      // Bands from the right, the last one of the list from x = 0.
      const INT x = last ? 0 : across - band - i * (band + kBandGap);
      const INT w = last ? across - i * (band + kBandGap) : band;
      r = view::TRect{x, 0, w, total};
    } else {
      r = view::TRect{0, at, total, last ? across - at : band};
    }
    if (a->Visible != 0 && a->View != nullptr) a->View->NewRect(r);
    a->Layout(vertical ? r.w : r.h, !vertical);
    at += band + kBandGap;
  }
}

// UpdateScroller comes before the thickness is read, because the scroller's strip is taken off the
// room for the axes. It also replaces the scroller object, so no pointer to the old one may be
// kept across this call. The receiver is told only when a scroller appeared or vanished, not at
// each layout.
void CAxesPane::Layout() {
  if (Chart == nullptr || Chart->Axes == nullptr) return;
  const bool had = Scroller != nullptr;
  UpdateScroller();
  const INT t = ScrollerThickness();
  const bool vertical = Vertical();
  const INT across = vertical ? Rect.w - t : Rect.h - t;
  if (Chart->MainAxis != nullptr) Chart->MainAxis->Layout(across, !vertical);
  if (Stacked()) LayoutStacked(across);
  else LayoutSideBySide(across, vertical ? t : 0);
  if (had != (Scroller != nullptr)) SendChartCommand(Receiver, vcore::evBroadcast, kCmdAxesScroller, this);
}

void CAxesPane::Relayout() {
  if (Chart == nullptr || Chart->Axes == nullptr) return;
  // One axis with automatic range is enough to set the bit in the style shared by all axes; it is
  // not cleared here.
  for (vlist::CListElem* e = Chart->Axes->first; e != nullptr; e = e->next)
    if ((AxisOf(e)->Flags & kAxisAutoRange) != 0) Chart->AxisStyle.AreaFlags |= 0x2;
  Layout();
}

// Chart and its axis list are not checked, so callers must have done that, as Layout does.
INT CAxesPane::ScrollerThickness() {
  if (Printing() || Stacked() || Scroller == nullptr || Chart->Axes->CountVisible() < 2) return 0;
  return Vertical() ? Scroller->Rect.w : Scroller->Rect.h;
}

void CAxesPane::UpdateScroller() {
  if (Scroller != nullptr) {
    Scroller->Done();
    delete Scroller;
    Scroller = nullptr;
  }
  if (Chart == nullptr || Chart->Axes == nullptr) return;
  // Only axes side by side on screen can scroll, and only when at least two are visible and their
  // total exceeds the pane: 240 in a pane of 200 needs the scroller.
  const bool needed =
      !Printing() && !Stacked() && Chart->Axes->CountVisible() >= 2 && Along() < TotalExtent();
  if (!needed) return;
  const INT S = vcore::ScrollBarSize;
  Scroller = new CAxisScroller;
  // The strip lies at the left edge in a vertical chart and at the bottom in a horizontal one.
  // That is why Layout passes an offset for the axes only in the vertical case.
  Scroller->Init(Vertical() ? view::TRect{0, 0, S, Rect.h} : view::TRect{0, Rect.h - S, Rect.w, S}, Chart, this);
  RegisterFirst(Scroller);
  Scroller->Show();
  if (!Vertical()) Scroller->MouseCode = kScrollerMouse;
}

// An axis cut off at the pane's start does not count: views at -40, 40 and 120 give 2. The answer
// is 0 when no visible axis starts inside or after the pane's start.
INT CAxesPane::FirstShownAxis() {
  if (Chart == nullptr || Chart->Axes == nullptr) return 0;
  const INT n = INT(Chart->Axes->CountVisible());
  for (INT k = 1; k <= n; ++k)
    if (Chart->Axes->ViewPos(k, !Vertical()) >= 0) return k;
  return 0;
}

void CAxesPane::InvalidatePane() {
  if (Owner != nullptr) Owner->InvalidateRect(Rect);
  else InvalidateView();
}

// Needs a chart with an axis list, which ReceiveEvent has checked. Commands that cannot move
// anything return before the views are touched; the step and end commands first bring the views
// back to 0, so that their shift can be worked out from there.
void CAxesPane::Scroll(DWORD command) {
  CAxisList* axes = Chart->Axes;
  const bool horizontal = !Vertical();
  auto pos = [&](INT n) { return axes->ViewPos(n, horizontal); };
  auto size = [&](INT n) { return axes->ViewSize(n, horizontal); };
  auto move = [&](INT d) { horizontal ? axes->MoveViews(d, 0) : axes->MoveViews(0, d); };
  auto home = [&] { move(-pos(1)); };
  INT first = FirstAxis;
  const INT count = INT(axes->CountVisible());
  const INT P = Along();
  INT shift = 0;
  switch (command) {
    case kCmdStepBack:
      if (first < 2) return;
      // The previous axis becomes the target, even if part of it already shows. From -40, 40, 120
      // with first = 2, axis 1 is chosen and the views return to 0, 80, 160.
      if (pos(first) >= 0) --first;
      home();
      shift = -pos(first);
      break;
    case kCmdStepOn: {
      if (first >= count) return;
      home();
      const INT g = pos(first + 1);
      const INT f = pos(count) + size(count) - P;
      // Goes to the next axis unless that would leave empty room behind the last one. For three
      // axes of 80 in a pane of 200, g is 80 and f is 40, so the views move by only 40.
      shift = -std::min(g, f);
      break;
    }
    case kCmdToBeginning:
      if (first <= 1) return;
      shift = -pos(1);
      break;
    case kCmdToEnd:
      if (first >= count) return;
      home();
      shift = P - pos(count) - size(count);
      break;
    default:
      return;
  }
  move(shift);
  axes->RepaintViews();
  // Both this and UpdateEnabled read the new view positions, so they must follow the move.
  FirstAxis = FirstShownAxis();
  if (Scroller != nullptr) Scroller->UpdateEnabled();
  InvalidatePane();
}

// The base class goes first, and an event whose Kind is 0 afterwards is left alone. A scroll
// command is stopped here even when Scroll found nothing to move.
void CAxesPane::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  if (event->Kind == 0 || (event->Kind & vcore::evAnyCommand) == 0 || Chart == nullptr || Chart->Axes == nullptr)
    return;
  for (DWORD c : kScrollerCommands) {
    if (event->Code != c) continue;
    Scroll(c);
    StopEvent(event);
    return;
  }
}

// Repaints the pane between stacked views, from the end of one visible view to the start of the
// next, and after the last one down to the pane's edge. An invisible axis does not become the
// previous view, so its empty band is included: with bands of 32 and the middle one of three
// hidden, the strip runs from 32 to 68.
void CAxesPane::InvalidateAxisStrips() {
  if (Chart == nullptr || Chart->Axes == nullptr || !Stacked() || Chart->Axes->count < 2) return;
  view::CView* previous = nullptr;
  auto strip = [&](INT to) {
    if (previous == nullptr) return;
    const INT from = previous->Rect.y + previous->Rect.h;
    if (to > from) InvalidateRect(view::TRect{0, from, Rect.w, to - from});
  };
  for (vlist::CListElem* e = Chart->Axes->first; e != nullptr; e = e->next) {
    CAxis* a = AxisOf(e);
    if (a->Visible == 0 || a->View == nullptr) continue;
    strip(a->View->Rect.y);
    previous = a->View;
  }
  strip(Rect.h);
}

void CAxesPane::SendCursorCommand(bool on) {
  if (Chart != nullptr && Chart->Axes != nullptr) Chart->Axes->SendShowEvent(on);
}

void CAxesPane::InvalidateCursorMarks() {
  if (Chart == nullptr || Chart->Axes == nullptr) return;
  // The cast gives null for an axis without a view as well as for a view of another class, so both
  // are skipped.
  for (vlist::CListElem* e = Chart->Axes->first; e != nullptr; e = e->next)
    if (auto* v = dynamic_cast<CAxisView*>(AxisOf(e)->View)) v->InvalidateCursorMarks();
  if (Chart->MainAxis != nullptr)
    if (auto* v = dynamic_cast<CAxisView*>(Chart->MainAxis->View)) v->InvalidateCursorMarks();
}

}  // namespace vchart
