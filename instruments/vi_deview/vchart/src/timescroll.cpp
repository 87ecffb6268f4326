// The time scroll bar: the layout of its eight buttons and the track, the
// thumb by the window's place within the data, the buttons enabled by the
// window and the cursor, and the commands of presses, held buttons, thumb
// drags and cancelled presses.
#include "vchart/timescroll.h"

#include <algorithm>
#include <cmath>

#include "vchart/commands.h"
#include "vchart/icons.h"
#include "vchtool/chtool.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vgr.h"

namespace vchart {

namespace {

constexpr std::uint32_t kTimeBarMouse = 4;
constexpr INT kThumbBorder = 1;
// The bar has a fixed range of 0 to 999 whenever the data reaches beyond the window, whatever its
// length in time.
constexpr std::int32_t kBrowseMaximum = 999;
// Matches the 1000 positions of that range: a thumb position is taken as so many thousandths of
// the data's time span.
constexpr std::int64_t kDragParts = 1000;

// The icon of each button (the icon set runs from the beginning to the end).
constexpr INT kIconOf[kTimeButtons] = {0, 1, 2, 5, 6, 7, 3, 4};
// The mirror of each button along the bar.
constexpr INT kMirror[kTimeButtons] = {5, 4, 3, 2, 1, 0, 7, 6};

// command is sent when a button is released, repeat again and again while it is held.
struct TCommandRow {
  DWORD command, repeat;
};
// Indexed by button: 0 to 2 lead back, 3 to 5 lead on, 6 and 7 are the single steps. These numbers
// are used throughout the class.
constexpr TCommandRow kForward[kTimeButtons] = {
    {kCmdToBeginning, kCmdNoRepeat}, {kCmdJumpBack, kCmdNoRepeat},  {kCmdPageBack, kCmdPageBackHeld},
    {kCmdPageOn, kCmdPageOnHeld},    {kCmdJumpOn, kCmdNoRepeat},    {kCmdToEnd, kCmdNoRepeat},
    {kCmdStepBack, kCmdStepBackHeld}, {kCmdStepOn, kCmdStepOnHeld}};
// Each row equals the kForward row of the button's mirror, so on a reversed axis a button still
// moves towards the side it stands on. A change in one table needs the same change in the other
// and has to agree with kMirror.
constexpr TCommandRow kReversed[kTimeButtons] = {
    {kCmdToEnd, kCmdNoRepeat},      {kCmdJumpOn, kCmdNoRepeat},    {kCmdPageOn, kCmdPageOnHeld},
    {kCmdPageBack, kCmdPageBackHeld}, {kCmdJumpBack, kCmdNoRepeat}, {kCmdToBeginning, kCmdNoRepeat},
    {kCmdStepOn, kCmdStepOnHeld},   {kCmdStepBack, kCmdStepBackHeld}};

}  // namespace

void CTimeScrollBar::Init(const view::TRect& rect, CChart* chart, view::CView* receiver) {
  Chart = chart;
  Receiver = receiver;
  view::CScrollBar::Init(rect, chart == nullptr || chart->Options.Orientation != kVertical);
  vgr::TIcon normal[kTimeButtons] = {}, gray[kTimeButtons] = {};
  LoadChartIcons(Vertical() ? kTimeIconsVertical : kTimeIconsHorizontal, kTimeButtons, normal, gray);
  for (INT b = 0; b < kTimeButtons; ++b) {
    // The icon set has another order than the buttons, so kIconOf translates; the gray icons
    // follow the same order.
    Icons[b] = normal[kIconOf[b]];
    GrayIcons[b] = gray[kIconOf[b]];
  }
  SetCommands();
  NewRect(rect);
}

void CTimeScrollBar::Done() {
  FreeChartIcons(kTimeButtons, Icons, GrayIcons);
  view::CScrollBar::Done();
}

// Called again by UpdateThumb, so that a change of the axis direction reaches the buttons.
void CTimeScrollBar::SetCommands() {
  const TCommandRow* rows = Reversed() ? kReversed : kForward;
  for (INT b = 0; b < kTimeButtons; ++b) {
    Buttons[b].Command = rows[b].command;
    Buttons[b].Repeat = rows[b].repeat;
  }
}

// Along the bar come buttons 0, 1, 2, 6, then the track, then 7, 3, 4, 5. A bar of 400 by 16 has
// buttons of 16 and a track from 64 with length 272.
void CTimeScrollBar::NewRect(const view::TRect& rect) {
  view::CView::NewRect(rect);
  const INT W = Rect.w, H = Rect.h;
  // Buttons from the start and from the end, in their order along the bar.
  const INT fromStart[4] = {0, 1, 2, 6}, fromEnd[4] = {5, 4, 3, 7};
  if (!Vertical()) {
    // Buttons are square unless the bar is shorter than two of them, when they shrink to nearly
    // half its length.
    const INT d = W < 2 * H + 1 ? (W - 1) / 2 : H;
    for (INT i = 0; i < 4; ++i) {
      Buttons[fromStart[i]].Rect = view::TRect{i * d, 0, d, H};
      Buttons[fromEnd[i]].Rect = view::TRect{W - (i + 1) * d, 0, d, H};
    }
    // On a short bar this length can be negative: 100 by 16 gives -28. ThumbExtent counts that as
    // 0, and ReceiveEvent takes a press on the track only if its length is positive.
    Track = view::TRect{4 * d, 0, W - 8 * d, H};
  } else {
    const INT d = H < 2 * W + 1 ? (H - 1) / 2 : W;
    const INT step = d + 1;
    for (INT i = 0; i < 4; ++i) {
      Buttons[fromStart[i]].Rect = view::TRect{0, i * step, W, step};
      Buttons[fromEnd[i]].Rect = view::TRect{0, H - (i + 1) * step, W, step};
    }
    Track = view::TRect{0, 4 * step, W, H - 8 * step};
  }
}

// Turns page and position into pixels along the track. Without browsing the thumb fills the track.
void CTimeScrollBar::ThumbExtent(INT& start, INT& length) const {
  const INT T = std::max(0, Vertical() ? Track.h : Track.w);
  start = 0;
  length = T;
  if (!Browse) return;
  const std::int64_t range = std::max<std::int64_t>(1, std::int64_t(Max()) - Min() + 1);
  length = INT(std::int64_t(Page()) * T / range);
  INT reduction = 0;
  if (length < kThumbMinimum) {
    // A page of 10 in 1000 positions on 272 pixels would be a thumb of 2. It is enlarged to the
    // minimum, and the pixels added are taken from the travel so that the thumb still ends within
    // the track.
    reduction = kThumbMinimum - length;
    length = kThumbMinimum;
  }
  start = INT((std::int64_t(Position()) - Min()) * (T - reduction) / range);
  // Integer division can leave a gap at the far end, so the last page is put there explicitly.
  if (Position() >= Max() - Page() + 1) start = T - length;
  if (start + length > T) start = T - length;
  start = std::max(0, start);
}

// The date's share of the data span, scaled to the range: a quarter of the way through at a
// maximum of 999 gives 249. With no data, or a single date, the span is not positive and the
// minimum is returned instead of dividing by zero.
INT CTimeScrollBar::PositionOf(double date) const {
  const double from = Chart->Browse.FirstData.JulianDate, to = Chart->Browse.LastData.JulianDate;
  if (!(to > from)) return Min();
  return INT(std::trunc(double(Max()) * (date - from) / (to - from)));
}

void CTimeScrollBar::SetBrowse(bool on) {
  Browse = on;
  for (TButton& b : Buttons) b.Enabled = on;
  if (on && Chart != nullptr) {
    const CTimeAxis& ta = Chart->TimeAxis;
    const TBrowseState& br = Chart->Browse;
    // If the window holds all the data, the range shrinks to a single page and the thumb fills the
    // track.
    if (br.FirstData.JulianDate < ta.Start.JulianDate || br.LastData.JulianDate > ta.End.JulianDate)
      SetParams(0, 0, kBrowseMaximum, ta.GridCount, 1);
    else
      SetParams(0, 0, ta.GridCount - 1, ta.GridCount, 1);
    SetPosition(PositionOf(ta.Start.JulianDate));
  }
  InvalidateView();
}

void CTimeScrollBar::UpdateThumb() {
  if (Chart == nullptr) return;
  SetCommands();
  const CTimeAxis& ta = Chart->TimeAxis;
  const double from = Chart->Browse.FirstData.JulianDate, to = Chart->Browse.LastData.JulianDate;
  const double start = ta.Start.JulianDate, end = ta.End.JulianDate;
  INT pos = Min();
  if (start > from) {
    // At the end of the data the thumb goes right to the maximum. The comparison with GridCount
    // recognises the one-page range set by SetBrowse, whose maximum is GridCount - 1; there the
    // thumb stays at the minimum.
    if (end >= to) pos = ta.GridCount < Max() ? Max() : Min();
    else pos = PositionOf(start);
  }
  if (Reversed()) pos = Max() - pos;
  SetPosition(pos);
  for (TButton& b : Buttons) b.Enabled = true;
  // b is a button of the normal direction; reversed, its mirror.
  auto disable = [&](std::initializer_list<INT> list) {
    for (INT b : list) Buttons[Reversed() ? kMirror[b] : b].Enabled = false;
  };
  const double cursor = Chart->Browse.CursorDate;
  // With a cursor the step buttons 6 and 7 follow the cursor and the others the window. If the
  // window starts at the first data but the cursor stands further on, stepping back stays possible
  // while 0, 1 and 2 are disabled. Without a cursor the window decides for all of them.
  if (cursor != -1.0) {
    if (cursor <= from) disable({0, 1, 2, 6});
    else if (start <= from) disable({0, 1, 2});
    if (cursor >= to) disable({7, 3, 4, 5});
    else if (to <= end) disable({3, 4, 5});
  } else {
    if (start <= from) disable({0, 1, 2, 6});
    if (end >= to) disable({7, 3, 4, 5});
  }
  InvalidateView();
}

// Buttons 0 and 5 put the thumb at the ends of the bar, whichever way the axis runs. Any other
// number places it by the cursor if that lies in the window, or else by the window's start, which
// is why track presses simply pass 1.
void CTimeScrollBar::MoveThumb(INT button) {
  if (Chart == nullptr) return;
  if (button == 0) {
    SetPosition(Min());
    return;
  }
  if (button == 5) {
    SetPosition(Max());
    return;
  }
  const CTimeAxis& ta = Chart->TimeAxis;
  const double cursor = Chart->Browse.CursorDate;
  const bool inside = cursor != -1.0 && cursor >= ta.Start.JulianDate && cursor <= ta.End.JulianDate;
  INT pos = PositionOf(inside ? cursor : ta.Start.JulianDate);
  if (Reversed()) pos = Max() - pos;
  SetPosition(pos);
}

// Goes to the receiver if one was given and otherwise to the owner, with the current thumb
// position attached. Callers therefore have to set the position before sending if the receiver is
// to see it.
void CTimeScrollBar::Send(DWORD command) {
  view::CEventHandler* target = Receiver != nullptr ? static_cast<view::CEventHandler*>(Receiver) : Owner;
  SendChartCommand(target, vcore::evBroadcast, command, this, DWORD(Position()));
}

void CTimeScrollBar::PaintButton(INT b) { PaintIconButton(*this, Buttons[b], Icons[b], GrayIcons[b]); }

void CTimeScrollBar::SetPressed(INT b, bool on) { SetIconButtonPressed(*this, Buttons[b], on, Icons[b], GrayIcons[b]); }

void CTimeScrollBar::PaintArrow(bool back, bool /*pressed*/) { PaintButton(back ? 6 : 7); }
void CTimeScrollBar::PressArrow(bool back) { SetPressed(back ? 6 : 7, true); }
void CTimeScrollBar::ReleaseArrow(bool back) { SetPressed(back ? 6 : 7, false); }

void CTimeScrollBar::PaintView() {
  if ((State & view::sfPrinting) != 0) return;
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  // The contexts are copied and the copies selected. They live on the stack, so the saved context
  // must be selected again before this method returns, and before the buttons are painted.
  vgr::TGContext bar = *GetPGContext(vcont::gckBar);
  vgr::SetGContext(&bar);
  vgr::Rectangle(Track.x, Track.y, Track.w, Track.h);
  INT start = 0, length = 0;
  ThumbExtent(start, length);
  vgr::TGContext thumb = *GetPGContext(vcont::gckRaised);
  vgr::SetGContext(&thumb);
  if (length > 0) {
    if (Vertical()) vgr::BorderFrame(Track.x, Track.y + start, Track.w, length, kThumbBorder, vgr::bfFill);
    else vgr::BorderFrame(Track.x + start, Track.y, length, Track.h, kThumbBorder, vgr::bfFill);
  }
  vgr::SetGContext(saved);
  PaintArrow(true, Buttons[6].Pressed);
  PaintArrow(false, Buttons[7].Pressed);
  for (INT b = 0; b < 6; ++b) PaintButton(b);
}

// Disabled buttons are not hit, so a press on one does nothing and sliding onto one does not take
// it over.
INT CTimeScrollBar::ButtonAt(INT x, INT y) const {
  for (INT b = 0; b < kTimeButtons; ++b)
    if (Buttons[b].Enabled && vcore::Contains(Buttons[b].Rect, x, y)) return b;
  return -1;
}

INT CTimeScrollBar::Along(const vcore::TEvent* e) const {
  return Vertical() ? e->Y - Track.y : e->X() - Track.x;
}

// Sets the window from the thumb before telling the receiver. For data spanning one hour, position
// 500 gives 500 * 3600000 / 1000 = 1800000 ms after the first data, rounded down to a scroll step.
// Only the dates change here; the grid's phase is left alone.
void CTimeScrollBar::ThumbDragged() {
  const TBrowseState& br = Chart->Browse;
  CTimeAxis& ta = Chart->TimeAxis;
  const std::int64_t p = Reversed() ? Max() - Position() : Position();
  const std::int64_t span = vchtool::JDDiffMs(br.FirstData.JulianDate, br.LastData.JulianDate);
  const double start = vchtool::JDAdd(0, br.FirstData.JulianDate, p * span / kDragParts);
  ta.CalcSteps();
  ta.Start.JulianDate = vchtool::JDFloorToStep(start, ta.ScrollStep);
  ta.End.JulianDate = vchtool::JDAdd(0, ta.Start.JulianDate, ta.IntervalMs);
  Send(kCmdThumbMoved);
}

// The base class sees the event first and may use it up, which leaves Kind at 0. A press is then
// one of thumb, track or button, kept in press_ from mouse down to mouse up while the mouse is
// captured.
void CTimeScrollBar::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  view::CView::ReceiveEvent(event);
  if (event->Kind == 0 || Owner == nullptr || Chart == nullptr) return;
  const INT x = event->X(), y = event->Y;
  const bool left = (event->Button() & vcore::mbLeft) != 0;
  INT start = 0, length = 0;
  ThumbExtent(start, length);
  const INT trackLength = Vertical() ? Track.h : Track.w;
  switch (event->Kind) {
    case vcore::evMouseDown: {
      if (!left) return;
      StopEvent(event);
      if (!Owner->IsSelected()) Owner->Select();
      pressPosition_ = Position();
      const INT a = Along(event);
      if (vcore::Contains(Track, x, y) && trackLength > 0) {
        if (a >= start && a < start + length) {
          press_ = Press::Thumb;
          // The offset within the thumb is kept so that it does not jump to the pointer when the
          // drag begins.
          grab_ = a - start;
          dragStart_ = start;
        } else {
          press_ = Press::Track;
          before_ = a < start;
        }
        BeginCaptureMouse();
        return;
      }
      const INT b = ButtonAt(x, y);
      if (b < 0) return;
      press_ = Press::Button;
      held_ = b;
      // The window is remembered because commands repeated while the button is held may move it;
      // releasing outside the button restores these dates.
      savedStart_ = Chart->TimeAxis.Start.JulianDate;
      savedEnd_ = Chart->TimeAxis.End.JulianDate;
      BeginCaptureMouse();
      SetPressed(b, true);
      MoveThumb(b);
      return;
    }
    case vcore::evMouseAuto:
      if (press_ == Press::None) return;
      StopEvent(event);
      if (press_ == Press::Track) {
        const INT a = Along(event);
        // Paging stops once the thumb has reached the pointer, as the pointer is then no longer on
        // the side that was pressed.
        const bool inArea = before_ ? a < start : a >= start + length;
        if (!inArea) return;
        MoveThumb(1);
        // On a reversed axis the part before the thumb holds the later dates, so the two
        // conditions are compared rather than testing before_ alone.
        Send(before_ != Reversed() ? kCmdPageBackHeld : kCmdPageOnHeld);
      } else if (press_ == Press::Button && Buttons[held_].Pressed) {
        Send(Buttons[held_].Repeat);
        MoveThumb(held_);
      }
      return;
    case vcore::evMouseMove:
      vgr::SetStockMouse(kTimeBarMouse);
      StopEvent(event);
      if (press_ == Press::Thumb) {
        // The same reduction as in ThumbExtent, so that the pixel is turned back into a position
        // by the scale that placed the thumb. At the end of the track the maximum is set directly,
        // since the division might fall short of it.
        const INT reduction = std::max(0, kThumbMinimum - INT(std::int64_t(Page()) * trackLength /
                                                               std::max<std::int64_t>(1, Max() - Min() + 1)));
        const INT s = std::clamp(Along(event) - grab_, 0, std::max(0, trackLength - length));
        const std::int64_t range = std::int64_t(Max()) - Min() + 1;
        const INT usable = std::max(1, trackLength - reduction);
        SetPosition(s >= trackLength - length ? Max() : INT(Min() + std::int64_t(s) * range / usable));
      } else if (press_ == Press::Button) {
        if (vcore::Contains(Buttons[held_].Rect, x, y)) {
          SetPressed(held_, true);
        } else {
          SetPressed(held_, false);
          // Sliding off the button releases it, and another enabled button under the pointer takes
          // over the press.
          const INT b = ButtonAt(x, y);
          if (b >= 0) {
            held_ = b;
            SetPressed(b, true);
          }
        }
      }
      return;
    case vcore::evMouseUp: {
      if (!left || press_ == Press::None) return;
      StopEvent(event);
      const Press was = press_;
      // Cleared before the capture ends, so an event that follows from ending it finds no press in
      // progress.
      press_ = Press::None;
      EndCaptureMouse();
      if (was == Press::Thumb) {
        // A click on the thumb without moving it sends nothing, which keeps the window from being
        // rounded to the thumb's coarse positions.
        if (Position() != pressPosition_) ThumbDragged();
      } else if (was == Press::Track) {
        Send(before_ != Reversed() ? kCmdPageBack : kCmdPageOn);
        MoveThumb(1);
      } else {
        const INT b = held_;
        held_ = -1;
        if (Buttons[b].Pressed) {
          Send(Buttons[b].Command);
          SetPressed(b, false);
        } else {
          // Released away from the button: the remembered dates are put back before the receiver
          // is told, so it already finds the old window.
          Chart->TimeAxis.Start.JulianDate = savedStart_;
          Chart->TimeAxis.End.JulianDate = savedEnd_;
          Send(kCmdPressCancelled);
        }
        if (pressPosition_ == Max() - Page() + 1 || Page() >= Max()) InvalidateRect(Buttons[b].Rect);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace vchart
