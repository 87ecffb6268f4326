// Moving and resizing the selection: the frame's ReceiveEvent, its modal
// tracking loop (the editor holds the mouse and the loop takes the queued
// input one event at a time), the keyboard steps, the tracking step with
// its snapping and limits, and applying the result to the instruments.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/text_views.h"
#include "qke_lay/layout_editor.h"
#include "qke_lay/place_history.h"
#include "qke_lay/settings.h"
#include "qke_zoom/selection_frame.h"
#include "views/view.h"
#include "views/vscreen.h"

namespace qke_zoom {

using qk_vinst::CInstrument;
using qke_com::CInstrBListElem;
using view::TRect;

namespace {

constexpr std::uint32_t kArrowFirst = vcore::VK_LEFT;
constexpr std::uint32_t kArrowLast = vcore::VK_DOWN;
// Key codes carry Shift, Ctrl and Alt in bits 16 to 18.
bool IsArrowKey(std::uint32_t code) {
  const std::uint32_t vk = vcore::KeyVirtual(code);
  return vk >= kArrowFirst && vk <= kArrowLast;
}
// The press or repeat of an arrow.
bool IsArrow(const vcore::TEvent& e) {
  return (e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && IsArrowKey(e.Code);
}

// Where the coordinates of the view's owner start, in the work area's:
// the owner instrument's place there and its view's client offset (0, 0
// without a view in an owner).
void OwnerOrigin(qke_lay::CBackgroundInstrument* area, CInstrument* i, INT& x, INT& y) {
  x = y = 0;
  view::CView* target = qk_tool::GetViewFromInstr(i);
  if (target == nullptr || target->Owner == nullptr) return;
  TRect o{};
  if (i->PVOwner != nullptr && i->PVOwner != area) qke_lay::RectInWorkArea(area, i->PVOwner, o);
  INT cx = 0, cy = 0;
  target->Owner->GetClientOffset(cx, cy);
  x = o.x + cx;
  y = o.y + cy;
}

}  // namespace

// One tracking run.
struct TTracking {
  CSelectionFrame& F;
  THandle Handle = hMove;
  TMargins Insets;
  TRect Start, Work, Current;
  INT M1 = 0, M2 = 0;
  // The origin of the first selected instrument's owner, where the grid
  // starts.
  INT OriginX = 0, OriginY = 0;
  INT StartX = 0, StartY = 0, LastX = 0, LastY = 0;
  bool Moved = false, Done = false;

  explicit TTracking(CSelectionFrame& f) : F(f) {}

  // A key as a synthetic move (work-area coordinates); false for no arrow.
  bool KeyStep(const vcore::TEvent& key, bool duringDrag, INT& x, INT& y, INT& xState, INT& yState) {
    const std::uint32_t vk = vcore::KeyVirtual(key.Code);
    INT dx = vk == vcore::VK_LEFT ? -1 : vk == vcore::VK_RIGHT ? 1 : 0;
    INT dy = vk == vcore::VK_UP ? -1 : vk == vcore::VK_DOWN ? 1 : 0;
    const bool shift = (vcore::FoldShift(key.Code) & vcore::kcShift) != 0;
    if (shift) {
      xState = yState = asFine;
    } else if (qke_lay::HasFlag(F.Settings, qke_lay::lfSnapToGrid)) {
      dx *= F.Settings->GridStepX;
      dy *= F.Settings->GridStepY;
    }
    if (key.Code & vcore::kcCtrl) {
      dx *= kCtrlStepFactor;
      dy *= kCtrlStepFactor;
    }
    x = LastX + dx;
    y = LastY + dy;
    if (duringDrag) {
      INT mx = 0, my = 0;
      vcore::GetMouseXY(mx, my);
      vcore::SetMouseXY(mx + dx, my + dy);
    }
    if (!Moved) {
      Moved = true;
      F.ToXor();
    }
    return true;
  }

  void Step(INT x, INT y, std::uint32_t modifiers, bool constrain, INT xState, INT yState) {
    if (!Moved) {
      if (std::abs(x - StartX) <= kDragThreshold && std::abs(y - StartY) <= kDragThreshold) return;
      Moved = true;
      F.ToXor();
    }
    if (x == LastX && y == LastY) return;
    INT dx = x - LastX, dy = y - LastY;
    if (constrain) {
      const INT tx = x - StartX, ty = y - StartY;
      if (Handle == hTopLeft || Handle == hBottomRight) {
        Work = Start;
        dx = dy = tx;
      } else if (Handle == hTopRight || Handle == hBottomLeft) {
        Work = Start;
        dx = tx;
        dy = -tx;
      } else if (Handle == hMove) {
        if (std::abs(ty) < std::abs(tx)) {
          dy = 0;
          if (Work.y != Start.y) dx = tx, Work.x = Start.x;
          Work.y = Start.y;
        } else {
          dx = 0;
          if (Work.x != Start.x) dy = ty, Work.y = Start.y;
          Work.x = Start.x;
        }
      }
    }
    const TRect before = Work;
    MoveEdges(Work, Handle, dx, dy);
    if (modifiers & vcore::kcAlt) {
      if (Handle == hMove) {
        Work = before;
      } else {
        Work.x = before.x + before.w / 2 - Work.w / 2;
        Work.y = before.y + before.h / 2 - Work.h / 2;
      }
    }
    Current = Work;
    SnapToGuides(Current, Handle, *F.Settings, xState, yState);
    SnapToGrid(Current, Handle, *F.Settings, Insets, OriginX, OriginY, (modifiers & vcore::kcAlt) != 0, xState,
               yState);
    Limit();
    KeepMinimumSize(Current, Handle);
    if (!SameRect(Current, F.Rect)) {
      F.PaintXor();  // off at the old place
      F.Rect = Current;
      F.PaintXor();  // on at the new one
    }
    F.ShowPosition(true, &Current);
    LastX = x;
    LastY = y;
  }

  // Keeps the frame by the union of the selected instruments' owners.
  void Limit() {
    TRect u;
    bool any = false;
    for (vlist::CBListElem* e = F.Selection.first; e != nullptr; e = e->next) {
      CInstrument* owner = static_cast<CInstrBListElem*>(e)->Instrument->PVOwner;
      TRect o;
      if (owner == nullptr || !qke_lay::RectInWorkArea(F.WorkArea, owner, o)) continue;
      if (!any) u = o;
      const INT l = std::min(u.x, o.x), t = std::min(u.y, o.y);
      const INT r = std::max(u.x + u.w, o.x + o.w), b = std::max(u.y + u.h, o.y + o.h);
      u = TRect{l, t, r - l, b - t};
      any = true;
    }
    if (!any) return;
    TRect& c = Current;
    if (Handle == hMove) {
      c.x = std::min(std::max(c.x, u.x - F.Limits.Left), u.x + u.w + F.Limits.Right - c.w);
      c.y = std::min(std::max(c.y, u.y - F.Limits.Top), u.y + u.h + F.Limits.Bottom - c.h);
      return;
    }
    if (MovesTop(Handle) && c.y < u.y - M1) {
      c.h -= (u.y - M1) - c.y;
      c.y = u.y - M1;
    }
    if (MovesBottom(Handle) && c.y + c.h > u.y + u.h + M2) c.h = u.y + u.h + M2 - c.y;
    if (MovesLeft(Handle) && c.x < u.x - M1) {
      c.w -= (u.x - M1) - c.x;
      c.x = u.x - M1;
    }
    if (MovesRight(Handle) && c.x + c.w > u.x + u.w + M2) c.w = u.x + u.w + M2 - c.x;
  }
};

void CSelectionFrame::ToXor() {
  Erase((FrameState & fsHandlesShown) != 0, false);
  if (WorkArea != nullptr && WorkArea->Owner != nullptr) WorkArea->Owner->InvalidateRectEx(WorkArea->Rect, view::ivChildren | view::ivNow);
  FrameState |= fsXor;
  FrameState &= ~fsXorPhase;
  PaintXor();
}

void CSelectionFrame::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || (FrameState & fsHidden) || Settings == nullptr || Editor == nullptr) return;
  if ((event->Kind & vcore::evMouse) && event->DoubleClick()) return;
  if (event->Kind == vcore::evMouseDown && (!(event->Button() & vcore::mbLeft) || ReleaseTaken)) return;
  if (IsArrow(*event)) {
    INT x = 0, y = 0;
    vcore::GetMouseXY(x, y);
    WorkArea->ConvertToRel(x, y);
    Track(event, hMove, x, y, true);
    return;
  }
  if (!(event->Kind & (vcore::evMouseMove | vcore::evMouseDown))) return;
  if (event->Kind == vcore::evMouseDown && PointerLeftPress(*event)) return;
  // The event's position is the frame's.
  INT dx = 0, dy = 0;
  const THandle h = HitTest(event->X(), event->Y, dx, dy);
  if (h == hNone) return;
  vgr::SetStockMouse(std::uint32_t(h));
  if (event->Kind == vcore::evMouseMove) {
    StopEvent(event);
    return;
  }
  Select();
  Track(event, h, event->X() + Rect.x, event->Y + Rect.y, false);
}

bool CSelectionFrame::PointerLeftPress(const vcore::TEvent& press) {
  if (WorkArea == nullptr) return false;
  INT x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  WorkArea->ConvertToRel(x, y);
  x -= Rect.x;
  y -= Rect.y;
  return x < press.X() - kDragThreshold || y < press.Y - kDragThreshold;
}

bool CSelectionFrame::Track(vcore::TEvent* event, THandle handle, INT startX, INT startY, bool keyboard) {
  TTracking t(*this);
  t.Handle = handle;
  CornerMargins(*Settings, t.M1, t.M2);
  t.Start = t.Work = t.Current = Rect;
  if (qke_lay::HasFlag(Settings, qke_lay::lfSnapInterior) && !vcore::IsEmpty(Interior)) {
    t.Insets.Left = Interior.x - Rect.x - t.M1;
    t.Insets.Top = Interior.y - Rect.y - t.M1;
    t.Insets.Right = (Rect.x + Rect.w) - (Interior.x + Interior.w) - t.M2;
    t.Insets.Bottom = (Rect.y + Rect.h) - (Interior.y + Interior.h) - t.M2;
  }
  if (CInstrument* first = FirstSelected()) OwnerOrigin(WorkArea, first, t.OriginX, t.OriginY);
  t.StartX = t.LastX = startX;
  t.StartY = t.LastY = startY;
  const vcore::TEvent original = *event;
  if (keyboard) {
    INT x = 0, y = 0, xs = asFree, ys = asFree;
    t.KeyStep(*event, false, x, y, xs, ys);
    t.Step(x, y, 0, false, xs, ys);
  } else {
    // The editor holds the mouse; the loop takes its input in order.
    Editor->BeginCaptureMouse();
    view::QueueCapturedInput(true);
    while (!t.Done) {
      vcore::TEvent e;
      if (!WaitForEvent(e)) break;
      if (e.Target != Editor) {
        if (e.Target != nullptr) e.Target->ReceiveEvent(&e);
        continue;
      }
      INT xs = asFree, ys = asFree;
      if (IsArrow(e)) {
        INT x = 0, y = 0;
        t.KeyStep(e, true, x, y, xs, ys);
        t.Step(x, y, 0, false, xs, ys);
        continue;
      }
      // Other keys go on to the window (an arrow's release is the drag's).
      if ((e.Kind & vcore::evKeyboard) && !IsArrowKey(e.Code)) {
        view::GiveBackKey(e);
        continue;
      }
      if (!(e.Kind & vcore::evMouse)) continue;
      // The editor's coordinates into the work area's.
      const INT x = e.X() - WorkArea->Rect.x, y = e.Y - WorkArea->Rect.y;
      if (e.Kind == vcore::evMouseMove)
        t.Step(x, y, e.Modifiers(), (e.Modifiers() & vcore::kcCtrl) != 0, xs, ys);
      else if (e.Kind == vcore::evMouseUp)
        t.Done = ReleaseTaken = true;
    }
    Editor->EndCaptureMouse();
    // Ended before the release (a stop ends the loops a person holds
    // open as their cancel): the drag is given up, the frame back where
    // it began.
    if (t.Moved && !t.Done) {
      if (FrameState & fsXorPhase) PaintXor();
      FrameState &= ~(fsXor | fsXorPhase);
      Refresh(true, false);
      StopEvent(event);
      return false;
    }
  }
  if (t.Moved) {
    Apply(t.Start, Rect, handle);
    StopEvent(event);
    return true;
  }
  if (original.Kind == vcore::evMouseDown) *event = original;  // a plain click
  else StopEvent(event);
  return false;
}

bool PlaceInstrument(CInstrument* instrument, const TRect& rect) {
  view::CView* target = qk_tool::GetViewFromInstr(instrument);
  if (target == nullptr || target->Owner == nullptr) return false;
  view::CNodeView* ownerView = target->Owner;
  ownerView->InvalidateRect(target->Rect);
  target->NewRect(rect);
  // A window instrument's source position is where its window puts it:
  // it follows the window (the instrument's own rectangle in the window
  // does not change when only the window moves).
  if (target != instrument) instrument->NewRect(instrument->Rect);
  ownerView->InvalidateRect(rect);
  return true;
}

void CSelectionFrame::Apply(const TRect& start, const TRect& now, THandle handle) {
  if (Editor->Mark != nullptr) Editor->Mark->Erase(false);
  if (FrameState & fsXorPhase) PaintXor();
  FrameState &= ~(fsXor | fsXorPhase);
  INT m1 = 0, m2 = 0;
  CornerMargins(*Settings, m1, m2);
  const double sx = ScaleFactor(start.w, now.w, *Settings), sy = ScaleFactor(start.h, now.h, *Settings);
  qke_lay::TPlaceStep step;
  for (vlist::CBListElem* e = Selection.first; e != nullptr; e = e->next) {
    CInstrument* i = static_cast<CInstrBListElem*>(e)->Instrument;
    view::CView* target = qk_tool::GetViewFromInstr(i);
    if (target == nullptr || target->Owner == nullptr) continue;
    TRect r = target->Rect;
    if (handle == hMove) {
      r.x += now.x - start.x;
      r.y += now.y - start.y;
    } else {
      // The start and the new frame in the owner's view coordinates.
      INT ox = 0, oy = 0;
      OwnerOrigin(WorkArea, i, ox, oy);
      const TRect S{start.x - ox, start.y - oy, start.w, start.h}, N{now.x - ox, now.y - oy, now.w, now.h};
      r.x = ScaleCoordinate(sx, r.x - S.x - m1) + N.x + m1;
      r.y = ScaleCoordinate(sy, r.y - S.y - m1) + N.y + m1;
      if (!(i->InstrumentOptions & qk_vinst::ioFixedSize)) {
        qk_vinst::TPoint minimum{kMinimumSide, kMinimumSide}, maximum{0x7FFFFFFF, 0x7FFFFFFF};
        qk_vinst::TPoint mn{}, mx{};
        if (i->GetMinMaxSize(mn, mx)) {
          minimum.x = std::max(minimum.x, mn.x);
          minimum.y = std::max(minimum.y, mn.y);
          if (mx.x > 0) maximum.x = mx.x;
          if (mx.y > 0) maximum.y = mx.y;
        }
        if (target != i) {
          // A window: at least the smallest window, and large enough that
          // the instrument in it keeps the smallest client area the
          // compiler accepts for a window instrument.
          const bool tool = (i->StateFlags & qk_vinst::sfToolWindow) != 0;
          qk_tool::TSize w, client;
          qk_tool::GetMinWindowSize(tool, w);
          qk_tool::GetMinClientSize(tool, client);
          minimum.x = std::max({minimum.x, w.Width, client.Width + target->Rect.w - i->Rect.w});
          minimum.y = std::max({minimum.y, w.Height, client.Height + target->Rect.h - i->Rect.h});
        }
        r.w = std::min(std::max(INT(double(r.w) * sx + 0.5), minimum.x), maximum.x);
        r.h = std::min(std::max(INT(double(r.h) * sy + 0.5), minimum.y), maximum.y);
      }
    }
    if (!SameRect(r, target->Rect)) step.push_back(qke_lay::TPlace{i, target->Rect, r});
    PlaceInstrument(i, r);
  }
  Refresh(false, false);
  FrameState &= ~fsHidden;
  Refresh(true, false);
  for (vlist::CBListElem* e = Selection.first; e != nullptr; e = e->next)
    Editor->InstrumentModified(static_cast<CInstrBListElem*>(e)->Instrument);
  Editor->RecordPlaces(std::move(step));
  if (IDE != nullptr) IDE->SetSaved(qke_com::edStructures, false);
}

}  // namespace qke_zoom
