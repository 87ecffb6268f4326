// What every instrument does as a view: painting timed for the core's
// statistics, window-less instruments that paint through their nearest
// windowed ancestor, the user's access check on input, the mouse, key,
// selection, visibility and position event procedures, and the bubble help
// over the view.
#include "qk_main/project.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/view_events.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vwin.h"

namespace qk_vinst {

namespace {

// Event procedures of the view run only while the application runs (in
// the development environment the instruments are only shown).
bool ViewEventsRun() {
  const qk_main::CProjectManager* manager = qk_main::GetProjectManager();
  return manager && (manager->State & qk_main::kPmRunning) != 0;
}

bool HasViewEvent(const CInstrument& instrument, DWORD event) {
  return instrument.EventProcedureIds[event - 1] != kNoEventProcedure;
}

// The time kind PaintWindow is measured as.
constexpr DWORD kTimePainting = 0;
// Mouse procedures: x, y and the left, middle and right buttons.
constexpr DWORD kMouseArguments = 5;
constexpr DWORD kPositionArguments = 4;

void SetMouseProcedureArguments(qk_def::TValue (&args)[kMouseArguments], const vcore::TEvent& event, std::uint8_t buttons) {
  qk_def::SetValueLongReal(&args[0], double(event.X()));
  qk_def::SetValueLongReal(&args[1], double(event.Y));
  qk_def::SetValueBoolean(&args[2], (buttons & vcore::mbLeft) != 0);
  qk_def::SetValueBoolean(&args[3], (buttons & vcore::mbMiddle) != 0);
  qk_def::SetValueBoolean(&args[4], (buttons & vcore::mbRight) != 0);
}

template <std::size_t N>
void DoneViewArguments(qk_def::TValue (&args)[N]) {
  for (auto& a : args) qk_def::DoneValue(&a);
}

}  // namespace

// --- Painting -----------------------------------------------------------------------------------

void CInstrument::PaintWindow(const view::TRect& area) {
  const qk::LONGLONG stamp = EnterInstrumentTime(kTimePainting);
  view::CNodeView::PaintWindow(area);
  LeaveInstrumentTime(kTimePainting, stamp);
}

// Climbs from this window-less view to the view that paints it (the first
// one that has a window, or that stops the climb, or has no owner) and
// invalidates the rectangle there, moved into that view's coordinates.
void CInstrument::InvalidateThroughAncestor(const view::TRect& rect) {
  view::TRect r = rect;
  view::CView* v = this;
  while (v->IsWindowLess() && !(v->Options & view::ofStopPaintClimb) && v->Owner) {
    r.x += v->Rect.x;
    r.y += v->Rect.y;
    v = v->Owner;
  }
  // A view that stops the climb at itself paints as the framework does;
  // asking it again would only climb to itself once more.
  if (v == this)
    view::CNodeView::InvalidateRect(r);
  else
    v->InvalidateRect(r);
}

qk::BOOL CInstrument::InitGC() { return InitGCRect(view::TRect{0, 0, Rect.w, Rect.h}); }

qk::BOOL CInstrument::InitGCRect(const view::TRect& rect) {
  if ((State & (view::sfWindowLess | view::sfWindowLessGC)) != view::sfWindowLess)
    return view::CNodeView::InitGCRect(rect);
  InvalidateThroughAncestor(rect);
  return 0;
}

void CInstrument::InvalidateRect(const view::TRect& rect) {
  if (!IsWindowLess()) {
    view::CNodeView::InvalidateRect(rect);
    return;
  }
  InvalidateThroughAncestor(rect);
}

// --- Input ----------------------------------------------------------------------------------------

// At most one event procedure for an input event: the first that applies.
void CInstrument::InvokeInputProcedure(const vcore::TEvent& event) {
  const DWORD kind = event.Kind;
  const bool moveCommand = kind == vcore::evBroadcast && event.Code == vcore::cmMouseMove;
  DWORD procedure = 0;
  std::uint8_t buttons = event.Button();
  if (kind == vcore::evMouseDown && event.DoubleClick() && HasViewEvent(*this, kEventMouseDoubleClick)) {
    procedure = kEventMouseDoubleClick;
    buttons = event.DoubleClickButtons();
  } else if (kind == vcore::evMouseDown && HasViewEvent(*this, kEventMouseDown)) {
    procedure = kEventMouseDown;
  } else if (kind == vcore::evMouseUp && HasViewEvent(*this, kEventMouseUp)) {
    procedure = kEventMouseUp;
  } else if (HasViewEvent(*this, kEventMouseMove) && (kind == vcore::evMouseMove || moveCommand)) {
    procedure = kEventMouseMove;
  } else if (IsSelected()) {
    if (kind == vcore::evKeyDown && HasViewEvent(*this, kEventKeyDown))
      procedure = kEventKeyDown;
    else if (kind == vcore::evKeyRepeat && HasViewEvent(*this, kEventKeyRepeat))
      procedure = kEventKeyRepeat;
    else if (kind == vcore::evKeyUp && HasViewEvent(*this, kEventKeyUp))
      procedure = kEventKeyUp;
  }
  if (procedure == 0) return;
  if (procedure >= kEventKeyDown) {
    qk_def::TValue key[1]{};
    qk_def::SetValueLongReal(&key[0], double(vcore::KeyChar(event.Code)));
    InvokeEventProcedure(procedure, key, true);
    DoneViewArguments(key);
    return;
  }
  qk_def::TValue args[kMouseArguments]{};
  SetMouseProcedureArguments(args, event, buttons);
  InvokeEventProcedure(procedure, args, true);
  DoneViewArguments(args);
}

void CInstrument::CloseBubble() {
  if (!PBubble) return;
  view::CView* bubble = PBubble;
  PBubble = nullptr;
  bubble->Done();
  delete bubble;
}

void CInstrument::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  const DWORD kind = event->Kind;
  const bool moveCommand = kind == vcore::evBroadcast && event->Code == vcore::cmMouseMove;
  if (AccessAllowed()) {
    // The procedure does not consume the event: bubble and framework follow.
    InvokeInputProcedure(*event);
  } else if ((kind & vcore::evMouse) || moveCommand || ((kind & vcore::evKeyboard) && IsSelected())) {
    vgr::SetStockMouse(vgr::smRefused);
    StopEvent(event);
    return;
  }

  const bool bubbleText = Bubble && Bubble[0] != '\0';
  if ((kind == vcore::evMouseMove || moveCommand) && bubbleText && !(State & view::sfNoBubble) &&
      BubbleState == bsIdle) {
    view::CNodeView::ReceiveEvent(event);
    StopEvent(event);
    BubbleState = bsWaiting;
    view::RegisterTimerId(this, kBubbleTickMs, kBubbleTimerId);
    BubbleTicks = kBubbleWaitTicks;
    return;
  }
  if ((kind & (vcore::evMouseDown | vcore::evMouseUp)) && (BubbleState == bsWaiting || BubbleState == bsShown)) {
    BubbleState = bsDone;
    CloseBubble();
    view::CNodeView::ReceiveEvent(event);
    return;
  }
  if (kind == vcore::evTimerId && event->Code == kBubbleTimerId) {
    StopEvent(event);
    std::int32_t x = 0, y = 0;
    vcore::GetMouseXY(x, y);
    ConvertToRel(x, y);
    const bool inside = x >= 0 && y >= 0 && x < Rect.w && y < Rect.h;
    if (!inside) {
      BubbleState = bsDone;
      view::ForgetTimerId(this, kBubbleTimerId);
      CloseBubble();
      BubbleState = bsIdle;
      return;
    }
    if (BubbleState == bsWaiting) {
      if (BubbleTicks > 0) --BubbleTicks;
      if (BubbleTicks == 0) {
        BubbleState = bsShown;
        BubbleTicks = kBubbleShowTicks;
        std::int32_t ax = 0, ay = 0;
        ConvertToAbs(ax, ay);
        auto* bubble = new vbubble::CBubble;
        bubble->Init(view::TRect{ax, ay, Rect.w, Rect.h}, bubbleText ? Bubble : "");
        PBubble = bubble;
        if (view::PBackground) view::PBackground->RegisterFirst(bubble);
        bubble->Show();
      }
    } else if (BubbleState == bsShown) {
      if (BubbleTicks > 0) --BubbleTicks;
      if (BubbleTicks == 0) {
        BubbleState = bsDone;
        CloseBubble();
      }
    }
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

// --- Selection, visibility, position -----------------------------------------------------------

void CInstrument::SetSelect(bool on) {
  view::CNodeView::SetSelect(on);
  if (ViewEventsRun()) InvokeEventProcedure(on ? kEventSelect : kEventDeselect, nullptr, true);
}

void CInstrument::SetVisible(bool on) {
  if (!on && PBubble) {
    view::ForgetTimerId(this, kBubbleTimerId);
    CloseBubble();
    BubbleState = bsIdle;
  }
  view::CNodeView::SetVisible(on);
}

namespace {

// The view shown and hidden in the instrument's place: its window when it
// runs in one, else its own view (an owner panel, which holds its
// subordinates in place too, is not the instrument's window).
view::CView* ShowHideTarget(CInstrument* instrument) { return qk_tool::GetViewFromInstr(instrument); }

}  // namespace

void CInstrument::InstrumentShow() {
  view::CView* target = ShowHideTarget(this);
  if (!target->IsVisible() || target->IsDisabled()) {
    target->SetDisable(false);
    target->Show();
  }
  if (ViewEventsRun()) InvokeEventProcedure(kEventShow, nullptr, true);
}

void CInstrument::InstrumentHide() {
  view::CView* target = ShowHideTarget(this);
  if (target->IsVisible() || !target->IsDisabled()) {
    target->Hide();
    target->SetDisable(true);
  }
  if (ViewEventsRun()) InvokeEventProcedure(kEventHide, nullptr, true);
}

void CInstrument::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect(rect);
  NotePosition();
}

void CInstrument::NotePosition() {
  Position.x = GetOriginX() + Rect.x;
  Position.y = GetOriginY() + Rect.y;
  if ((StateFlags & sfInWindow) && Owner) {
    // The window's place and the offset of its client area (frame and
    // title bar), as the window was placed for the instrument's rectangle:
    // the position is where the instrument lies in the window's client area.
    std::int32_t cx = 0, cy = 0;
    Owner->GetClientOffset(cx, cy);
    Position.x += Owner->Rect.x + cx;
    Position.y += Owner->Rect.y + cy;
  }
  if (ViewEventsRun() && HasViewEvent(*this, kEventNewPosition)) {
    qk_def::TValue args[kPositionArguments]{};
    qk_def::SetValueLongReal(&args[0], double(Position.x));
    qk_def::SetValueLongReal(&args[1], double(Position.y));
    qk_def::SetValueLongReal(&args[2], double(Rect.w));
    qk_def::SetValueLongReal(&args[3], double(Rect.h));
    InvokeEventProcedure(kEventNewPosition, args, true);
    DoneViewArguments(args);
  }
}

}  // namespace qk_vinst
