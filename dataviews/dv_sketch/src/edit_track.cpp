// Following the pointer: document points from events, grid snapping, the
// readout in the status bar and on the rulers, the drag loop with its
// exclusive-or feedback and automatic scrolling; the pointer tool
// (hover cursors, selecting, moving, resizing, the rubber band and the
// Shift or Ctrl selection group); and creating objects with the tools, by
// the insert commands and by typing texts in place.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_pro.h"
#include "edit.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmenu.h"

namespace dv_sketch {

namespace {

// The signed distance from b to a. The unsigned subtraction wraps and the cast brings the sign
// back: 5 and 8 give 0xFFFFFFFD, which is -3. Distances between stored coordinates go through
// here, as comparing them directly would take negative ones for huge.
std::int32_t Diff(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

bool IsMouse(const vcore::TEvent& e) { return (e.Kind & vcore::evMouse) != 0; }
bool IsLeftRelease(const vcore::TEvent& e) {
  return (e.Kind & vcore::evMouseUp) && (e.Button() & vcore::mbLeft);
}
bool IsDoubleClickPress(const vcore::TEvent& e) { return (e.Kind & vcore::evMouseDown) && e.DoubleClick(); }

// Unchecked: the caller has to know that the object is a group.
draw_obj::CGroupObject* AsGroup(draw_obj::CDrawingObject* o) { return static_cast<draw_obj::CGroupObject*>(o); }

// The topmost object hit by the point, searching down to (not including)
// stop.
draw_obj::CDrawingObject* HitFromTop(CPicture& d, std::uint32_t x, std::uint32_t y,
                                     draw_obj::CDrawingObject* stop = nullptr) {
  // The last element lies on top. A stop that is not in the list is never met, and then the whole
  // drawing is searched.
  for (vlist::CBListElem* e = d.Objects.last; e != nullptr && e != stop; e = e->prev) {
    auto* o = static_cast<draw_obj::CDrawingObject*>(e);
    if (o->HitTest(x, y)) return o;
  }
  return nullptr;
}

// The fill mode tools live either in the tool column or in a separate tool window; the one in use
// is made to show the object's settings.
void ShowFillMode(CPicture& d, const draw_obj::CDrawingObject& o) {
  if (d.ToolsInColumn) draw_fv::SetColumnFillMode(o.FillOn, o.OutlineOn, d.FillModeColumn);
  else if (d.ToolWindow != nullptr) d.ToolWindow->SetFillMode(o.FillOn, o.OutlineOn);
}

void EnableGroupCommand(CPicture& d) {
  if (d.FriendMenuBar != nullptr) d.FriendMenuBar->Enable(cmGroup);
}

void RepaintStatusBar(CPicture& d) {
  if (d.FriendStatusBar != nullptr) d.FriendStatusBar->InvalidateView();
}

// Sets an own cursor unless it is the one shown; handle keeps what the
// framework gave for the masks (the same masks always give the same).
void SetCursor(CPicture& d, const vgr::TMouseMasks& masks, std::uint32_t& handle) {
  // Handle 0 means the framework has not yet been given these masks. The test spares setting the
  // same cursor again on every mouse movement.
  if (handle != 0 && vgr::GetMouseHandle() == handle) return;
  handle = vgr::SetMouse(masks);
  d.CursorHandle = handle;
}
// Kept for the whole program, so all open drawings share the three handles.
std::uint32_t crosshairHandle = 0;
std::uint32_t penHandle = 0;
std::uint32_t magnifierHandle = 0;


// The masks' rows past the picture: all ones in the AND mask, zeros in XOR.
constexpr std::uint32_t kShownRows = 16;
// Extends a 16-row picture to the framework's mask height. The added rows leave the screen as it
// is, and the hot spot counts from the top left corner.
vgr::TMouseMasks MakeMasks(const std::uint16_t (&andRows)[kShownRows], const std::uint16_t (&xorRows)[kShownRows],
                           std::int32_t hotX, std::int32_t hotY) {
  vgr::TMouseMasks m{};
  for (std::uint32_t r = 0; r < vgr::kMouseMaskRows; ++r) {
    m.And[r] = r < kShownRows ? andRows[r] : 0xFFFF;
    m.Xor[r] = r < kShownRows ? xorRows[r] : 0;
  }
  m.HotX = hotX;
  m.HotY = hotY;
  return m;
}

}  // namespace

// An inch is 100 document units, so a centimetre is 100 / 2.54 = 39.3701. Every unit not named
// here counts as 1.
double UnitFactor(std::uint8_t unit) {
  switch (unit) {
    case unCentimetres: return 39.3701;
    case unInches: return 100.0;
    default: return 1.0;
  }
}

// Called from inside the drag and typing loops, which keep the normal dispatch from running.
// Events meant for another handler are therefore delivered here, and the wait goes on until one
// comes for the document or without a target.
bool NextEvent(TEditContext& c) {
  for (;;) {
    vcore::TEvent e;
    if (!c.Document->WaitForEvent(e)) {
      // Callers of WaitForDragStart and DragSelected get no result and look at the event instead;
      // kind 0 fails all their mouse and key tests.
      c.Event->Kind = 0;
      return false;
    }
    if (e.Target != nullptr && e.Target != c.Document) {
      e.Target->ReceiveEvent(&e);
      continue;
    }
    *c.Event = e;
    return true;
  }
}

// Used as a scoped object, so that an early return from a press handler still lets the mouse go.
CCapture::CCapture(CPicture& d) : d_(d) {
  d_.BeginCaptureMouse();
  view::QueueCapturedInput(true);
}
CCapture::~CCapture() { d_.EndCaptureMouse(); }

void SetMagnifierCursor(CPicture& d) { SetCursor(d, MagnifierMasks(), magnifierHandle); }
void SetCrosshairCursor(CPicture& d) { SetCursor(d, CrosshairMasks(), crosshairHandle); }

void ModifyDrawing(CPicture& d) { d.SetSaved(false); }

void SetStockCursor(CPicture& d, std::uint32_t number) {
  vgr::SetStockMouse(number);
  d.CursorHandle = vgr::GetMouseHandle();
}

void SetToolCursor(CPicture& d) {
  if (d.Tool == kPointerTool) SetStockCursor(d, kArrowCursor);
  else SetCursor(d, PenMasks(), penHandle);
}

// An empty rectangle gives the other one back unchanged, even if that is empty too. {0, 0, 10, 10}
// and {20, 5, 10, 10} give {0, 0, 30, 15}: the far edges are 30 and 15, and the near corner is
// subtracted at the end.
vcore::TRect UnionRect(const vcore::TRect& a, const vcore::TRect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  // Edges taken wide: each rectangle's far edge may lie at the end of the
  // range; the union is held within it.
  const auto edge = [](std::int32_t at, std::int32_t size) { return std::int64_t{at} + size; };
  const std::int32_t x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y);
  const std::int64_t x2 = std::min<std::int64_t>(std::max(edge(a.x, a.w), edge(b.x, b.w)), INT32_MAX);
  const std::int64_t y2 = std::min<std::int64_t>(std::max(edge(a.y, a.h), edge(b.y, b.h)), INT32_MAX);
  return {x1, y1, static_cast<std::int32_t>(x2 - x1), static_cast<std::int32_t>(y2 - y1)};
}

const vgr::TMouseMasks& CrosshairMasks() {
  // Built at the first call and then kept, so later calls return the same masks and the framework
  // answers with the same handle.
  static const vgr::TMouseMasks masks = [] {
    std::uint16_t andRows[kShownRows], xorRows[kShownRows];
    for (std::uint32_t r = 0; r < kShownRows; ++r) {
      andRows[r] = 0xFFFF;
      // With the AND mask all ones, the XOR bits invert the screen, so the cross shows on any
      // background. Bit 0x0100 is column 7 from the left; together with the filled row 7 it
      // crosses at the hot spot 7, 7.
      xorRows[r] = r == 7 ? 0xFFFE : (r == 15 ? 0x0000 : 0x0100);
    }
    return MakeMasks(andRows, xorRows, 7, 7);
  }();
  return masks;
}

const vgr::TMouseMasks& MagnifierMasks() {
  static const vgr::TMouseMasks masks = [] {
    constexpr std::uint16_t andRows[kShownRows] = {0xE0FF, 0xC07F, 0x803F, 0x001F, 0x001F, 0x001F, 0x001F, 0x001F,
                                                   0x803F, 0xC01F, 0xE08F, 0xFFC7, 0xFFE3, 0xFFF1, 0xFFF8, 0xFFFC};
    constexpr std::uint16_t xorRows[kShownRows] = {0x0000, 0x1F00, 0x3F80, 0x7BC0, 0x7BC0, 0x60C0, 0x7BC0, 0x7BC0,
                                                   0x3F80, 0x1F00, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
    return MakeMasks(andRows, xorRows, 5, 5);
  }();
  return masks;
}

const vgr::TMouseMasks& PenMasks() {
  static const vgr::TMouseMasks masks =
      MakeMasks({0x3FFF, 0x0FFF, 0x83FF, 0x81FF, 0xC0FF, 0xC07F, 0xE03F, 0xF01F, 0xF80F, 0xFC07, 0xFE03, 0xFF01,
                 0xFF80, 0xFFC0, 0xFFE1, 0xFFF3},
                {0x0000, 0x0000, 0x0000, 0x3000, 0x1000, 0x0C00, 0x0E00, 0x0700, 0x0380, 0x01C0, 0x00E0, 0x0070,
                 0x0038, 0x001C, 0x000C, 0x0000},
                0, 0);
  return masks;
}

// What has to be added to a view coordinate to count it from the drawing's origin. Scrolled to 100
// with the origin at 300 this is -200, and a pointer at 50 lies at -150.
std::int32_t TEditContext::OffX() const { return Diff(static_cast<std::uint32_t>(Document->LogPos.x), static_cast<std::uint32_t>(Document->OriginX)); }
std::int32_t TEditContext::OffY() const { return Diff(static_cast<std::uint32_t>(Document->LogPos.y), static_cast<std::uint32_t>(Document->OriginY)); }

// --- Pointer tracking ------------------------------------------------------------------

void GetDocPoint(TEditContext& c) {
  // The signed sum is kept in the stored unsigned form, which Diff and RelCoord turn back. X comes
  // from the event's Code, which is a key code in a key event, so this makes sense for mouse
  // events only.
  c.PointX = draw_pro::AbsCoord(c.Event->X() + c.OffX(), 0);
  c.PointY = draw_pro::AbsCoord(c.Event->Y + c.OffY(), 0);
}

void SnapToGrid(TEditContext& c, std::uint32_t& x, std::uint32_t& y) {
  const CPicture& d = *c.Document;
  if (!d.GridSnap) return;
  const double step = d.ScaleX * UnitFactor(d.Unit) * d.GridStep;
  // Written as a negation so that a step that is not a number also leaves the point alone; zero
  // would divide by zero below.
  if (!(step > 0)) return;
  // Moves the value to the nearest grid line. With a step of 10, 14 gives 1.9, cut to 1, hence 10;
  // 16 gives 2.1, cut to 2, hence 20.
  const auto snap = [step](std::uint32_t& v) {
    const std::int32_t rel = draw_pro::RelCoord(v, 0);
    std::int32_t n = static_cast<std::int32_t>(rel / step + 0.5);
    // The cast cuts towards zero, which for negative values is up. With a step of 10, -16 gives
    // -1.1, cut to -1, and is lowered to -2 here.
    if (rel < -static_cast<std::int32_t>(step / 2 + 0.5)) --n;
    v = draw_pro::AbsCoord(static_cast<std::int32_t>(n * step + 0.5), 0);
  };
  snap(x);
  snap(y);
}

// The edges count as outside, so coordinate 0 is no longer in the view. DragSelected uses this to
// choose between plain redrawing and scrolling.
bool PointInsideView(TEditContext& c) {
  const std::int32_t x = c.Event->X(), y = c.Event->Y;
  return x > 0 && x < c.Document->Rect.w && y > 0 && y < c.Document->Rect.h;
}

// Exclusive-or drawing undoes itself: a second call with the object unchanged removes the outline.
// So every change to the object during a drag stands between two calls, and both must see the same
// whole-outline state and offsets.
void DrawSelectionXor(TEditContext& c) {
  CPicture& d = *c.Document;
  if (d.Selected == nullptr || !d.InitGC()) return;
  sk_cnst::ApplyAttributes(&sk_cnst::XorPenAttributes);
  d.Selected->DrawOutline(c.OffX(), c.OffY());
  d.DoneGC();
}

void PaintSelectionHandles(TEditContext& c) {
  CPicture& d = *c.Document;
  if (d.Selected == nullptr || !d.InitGC()) return;
  sk_cnst::ApplyAttributes(&sk_cnst::HandleAttributes);
  // Another stock pattern marks the handles of an object selected while a drawing tool is active.
  if (d.Tool != kPointerTool) vgr::SetGCPaperPattern(vgr::GetStockPattern(kOtherToolHandlePattern));
  d.Selected->PaintHandles(c.OffX(), c.OffY(), c.DimW(), c.DimH());
  d.DoneGC();
}

// Converts the point to the chosen unit, with the signs following the axis directions. At zoom 2
// in inches, 250 units to the right are 250 / (2 * 100) = 1.25, or -1.25 when the x axis points
// left.
void UpdatePointerReadout(TEditContext& c) {
  CPicture& d = *c.Document;
  double vx = draw_pro::RelCoord(c.PointX, 0), vy = draw_pro::RelCoord(c.PointY, 0);
  if (!d.XAxisRight) vx = -vx;
  if (!d.YAxisDown) vy = -vy;
  const double k = UnitFactor(d.Unit);
  d.PointerX = static_cast<float>(vx / (d.ScaleX * k));
  d.PointerY = static_cast<float>(vy / (d.ScaleY * k));
  // Painted at once and not merely invalidated, so the position follows the pointer during a drag
  // as well.
  if (d.FriendStatusBar != nullptr && d.FriendStatusBar->InitGC()) {
    d.FriendStatusBar->PaintPosition();
    d.FriendStatusBar->DoneGC();
  }
  if (!d.RulersShown) return;
  if (d.HorizontalRuler != nullptr) d.HorizontalRuler->SetMarker(draw_pro::RelCoord(c.PointX, d.LogPos.x));
  if (d.VerticalRuler != nullptr)
    d.VerticalRuler->SetMarker(draw_pro::RelCoord(c.PointY, d.LogPos.y) + kVerticalRulerLead);
}

// Scrolls the view when the pointer is beyond an edge and moves the event's point back to that
// edge, so that the dragged object follows to the border. The caller must have removed the outline
// first, since the shift moves the pixels on the screen.
void AutoScroll(TEditContext& c) {
  CPicture& d = *c.Document;
  const vdata::TLogCoord old = d.LogPos;
  vdata::TLogCoord pos = old;
  d.Scrolled = 0;
  // Works out one direction in steps of 8. At position 100 a pointer at -5 gives 95, cut to 88,
  // never below 0. In a view 400 wide a pointer at 405 gives 105, cut to 104 plus 8, so 112, at
  // most the extent less the view size.
  const auto axis = [&d](std::int32_t& at, std::int32_t logPos, std::int32_t size, std::int32_t dim,
                         std::int32_t& newPos) {
    if (at < 0) {
      const std::int32_t v = logPos + at;
      newPos = std::max(0, v / kScrollStep * kScrollStep);
      at = 0;
      d.Scrolled = 1;
    } else if (at > size && size < dim) {
      const std::uint32_t ahead =
          static_cast<std::uint32_t>(logPos + at - size) / kScrollStep * kScrollStep + kScrollStep;
      newPos = static_cast<std::int32_t>(std::min(ahead, static_cast<std::uint32_t>(dim - size)));
      at = size;
      d.Scrolled = 1;
    }
  };
  std::int32_t x = c.Event->X();
  axis(x, old.x, d.LogSize.x, d.LogDim.x, pos.x);
  // X() reads Code, so this puts the pointer on the edge for the GetDocPoint below.
  c.Event->Code = static_cast<std::uint32_t>(x);
  axis(c.Event->Y, old.y, d.LogSize.y, d.LogDim.y, pos.y);
  // Scrolled is set also when the view already stands at the end of its range; then there is
  // nothing to shift.
  if (!d.Scrolled || pos == old) return;
  d.SelectionPainted = 0;
  std::int32_t dx = 0, dy = 0;
  if (d.CalcPtDiff(old, pos, dx, dy)) {
    d.NewLogPos(pos);
    const std::uint32_t options = d.Options;
    // For this one shift the uncovered strip is to be painted immediately; painting it later would
    // cover the outline that DragSelected draws next.
    d.Options |= view::ofShiftPaintNow;
    d.ShiftView(dx, dy);
    d.Options = options;
  } else {
    // The distance cannot be expressed as a shift, so the whole view is painted anew.
    d.NewLogPos(pos);
    d.InvalidateView();
  }
  // The view position has changed, and with it the document point under the pointer.
  GetDocPoint(c);
}

// Returns on a movement of more than 3 units on an axis (3 still waits, 4 starts), on a press or
// release, on an event that is not the mouse's, or when the wait ends. It does not say which: the
// caller has to look at the context's event and point.
void WaitForDragStart(TEditContext& c, std::uint32_t x0, std::uint32_t y0) {
  for (;;) {
    if (!NextEvent(c)) return;
    const vcore::TEvent& e = *c.Event;
    if (!IsMouse(e)) return;
    GetDocPoint(c);
    if (std::abs(Diff(c.PointX, x0)) > kDragThreshold || std::abs(Diff(c.PointY, y0)) > kDragThreshold) return;
    if (e.Kind & (vcore::evMouseDown | vcore::evMouseUp)) return;
  }
}

// Runs until the left button is released or the wait ends. At the top of every round the outline
// is on the screen; a round removes it, changes the object and draws it again. x0 and y0 are the
// press for a move or resize and the fixed corner for a new object. The last outline stays, and
// the caller removes it, mostly through FinishCreation.
void DragSelected(TEditContext& c, std::uint8_t mode, std::uint32_t x0, std::uint32_t y0) {
  CPicture& d = *c.Document;
  draw_obj::CDrawingObject* o = d.Selected;
  if (o == nullptr) return;
  d.HandlesShown = 0;
  std::uint32_t refW = 0, refH = 0, refX = x0, refY = y0, x = x0, y = y0;
  if (mode == dmResize) {
    refW = o->Width;
    refH = o->Height;
  } else if (mode == dmMove) {
    std::uint32_t sx = o->X, sy = o->Y;
    SnapToGrid(c, sx, sy);
    // The object first jumps to the grid; with snapped pointer positions it then moves by whole
    // steps. The differences may wrap below zero, which Move's addition undoes.
    if (sx != o->X || sy != o->Y) o->Move(sx - o->X, sy - o->Y);
  }
  // The first outline is drawn whole and FinishCreation removes a whole one; a partial redraw in
  // between touches only its own part, so the two still cancel out.
  o->State |= draw_obj::stWholeOutline;
  DrawSelectionXor(c);
  view::EnterDispatchLoop();
  const auto wholeOutline = [o](bool on) {
    if (on) o->State |= draw_obj::stWholeOutline;
    else o->State &= static_cast<std::uint8_t>(~draw_obj::stWholeOutline);
  };
  for (;;) {
    if (!NextEvent(c)) break;
    // A key does not end the drag; it is handed back to the framework.
    if (c.Event->Kind & vcore::evKeyboard) {
      view::GiveBackKey(*c.Event);
      continue;
    }
    if (IsMouse(*c.Event)) {
      GetDocPoint(c);
      SnapToGrid(c, c.PointX, c.PointY);
    }
    const vcore::TEvent& e = *c.Event;
    // Automatic repeats count only outside the view, where they keep the scrolling going while the
    // mouse rests.
    const bool accepted = (e.Kind & vcore::evMouseMove) || IsLeftRelease(e) ||
                          ((e.Kind & vcore::evMouseAuto) && !PointInsideView(c));
    if (!accepted) continue;
    // The point has been updated from the release, but the object keeps the place of the last
    // movement.
    if (IsLeftRelease(e)) break;
    // Movements queued meanwhile: only the latest counts.
    vcore::TEvent next;
    // Looks at the queue without taking anything and fetches only movements of this view, so a
    // waiting release stays queued. e refers to the context's event and therefore changes with
    // each fetch.
    while ((e.Kind & vcore::evMouseMove) && vcore::CheckEvent(&d, next) && next.Kind == vcore::evMouseMove &&
           next.Target == &d) {
      d.GetEvent(*c.Event);
      GetDocPoint(c);
      SnapToGrid(c, c.PointX, c.PointY);
    }
    if (!PointInsideView(c)) {
      // A scroll shifts the picture under the outline, so all of it has to go first. The flag
      // stays set until the redraw further down, which must be whole as well.
      wholeOutline(true);
      DrawSelectionXor(c);
      AutoScroll(c);
    } else {
      wholeOutline(mode == dmMove);
      DrawSelectionXor(c);
    }
    UpdatePointerReadout(c);
    switch (mode) {
      case dmMove:
        if (!c.Centred()) {
          // Moves by the difference to the last position applied, held in x and y.
          o->Move(c.PointX - x, c.PointY - y);
          x = c.PointX;
          y = c.PointY;
        } else {
          // With Alt the object goes back to the start and then along the longer axis only: 12
          // across and -5 down give 12 and 0. Starting afresh each time lets the axis change
          // during the drag, and x and y keep the place reached in case Alt is let go.
          o->Move(refX - x, refY - y);
          const std::int32_t dx = Diff(c.PointX, refX), dy = Diff(c.PointY, refY);
          const bool across = std::abs(dx) >= std::abs(dy);
          const std::uint32_t mx = across ? static_cast<std::uint32_t>(dx) : 0;
          const std::uint32_t my = across ? 0 : static_cast<std::uint32_t>(dy);
          o->Move(mx, my);
          x = refX + mx;
          y = refY + my;
        }
        break;
      case dmResize: o->DragHandle(c.PointX, c.PointY); break;
      default: o->SetFromPoints(c.PointX, c.PointY, x0, y0); break;
    }
    d.Scrolled = 0;
    DrawSelectionXor(c);
    // From here on only a move needs the whole outline, since there every part of the object
    // changes place.
    wholeOutline(mode == dmMove);
    if (d.FriendStatusBar != nullptr) {
      // A reference size of zero would divide by zero. Otherwise the size is shown as a rounded
      // percentage: from 200 to 250 is 125.
      if (mode == dmResize && refW != 0 && refH != 0) {
        d.FriendStatusBar->SetScale(static_cast<std::int32_t>(o->Width * 100.0 / refW + 0.5),
                                    static_cast<std::int32_t>(o->Height * 100.0 / refH + 0.5));
      } else if (mode == dmMove) {
        const double k = UnitFactor(d.Unit);
        d.FriendStatusBar->SetDelta(static_cast<float>(Diff(x, refX) / k), static_cast<float>(Diff(y, refY) / k));
      }
    }
  }
  view::LeaveDispatchLoop();
  d.HandlesShown = 1;
}

// --- The pointer tool -------------------------------------------------------------------

void HoverFeedback(TEditContext& c) {
  CPicture& d = *c.Document;
  GetDocPoint(c);
  SnapToGrid(c, c.PointX, c.PointY);
  UpdatePointerReadout(c);
  // The snapped point decides whether a handle is hit. Outside the view another tool's pen gives
  // way to the arrow.
  if (d.Tool == kPointerTool && d.Selected != nullptr && d.Selected->HitHandle(c.PointX, c.PointY))
    SetCursor(d, CrosshairMasks(), crosshairHandle);
  else if (d.Tool != kPointerTool && c.Event->X() <= d.Rect.w && c.Event->Y <= d.Rect.h)
    SetCursor(d, PenMasks(), penHandle);
  else if (vgr::GetMouseHandle() != kArrowCursor)
    SetStockCursor(d, kArrowCursor);
}

namespace {

// The handles are painted in exclusive-or, so the former selection must have been dropped before;
// painting over handles already shown would remove them.
void SelectAndShow(TEditContext& c, draw_obj::CDrawingObject* o) {
  CPicture& d = *c.Document;
  d.Selected = o;
  PaintSelectionHandles(c);
  ShowFillMode(d, *o);
}

// The press on a handle of the selection: the point menu on a double
// click at a point, else a resize once the pointer moves.
void HandleDrag(TEditContext& c, bool centred, std::uint32_t x0, std::uint32_t y0) {
  CPicture& d = *c.Document;
  if (IsDoubleClickPress(*c.Event)) {
    if (draw_obj::KindFamily(d.Selected->Kind) == draw_obj::KindFamily(draw_obj::kPolyline)) {
      // Only noted here: the mouse is still held, and PointerDown opens the menu once it is free.
      // A double click on a handle of any other kind does nothing.
      c.PointMenuWanted = true;
      ModifyDrawing(d);
    }
    return;
  }
  WaitForDragStart(c, x0, y0);
  // A key before the pointer moved: no drag, and the key goes on.
  if (c.Event->Kind & vcore::evKeyboard) view::GiveBackKey(*c.Event);
  // A release within the threshold was a mere click, and the object stays as it is.
  if (!IsMouse(*c.Event) || (c.Event->Kind & vcore::evMouseUp)) return;
  if (d.FriendStatusBar != nullptr) {
    d.FriendStatusBar->ScaleMode = 1;
    RepaintStatusBar(d);
  }
  draw_obj::CDrawingObject* o = d.Selected;
  // Repainted without handles, so that during the drag only the outline stands over the drawing.
  d.SelectionPainted = 0;
  d.RepaintRect(d.GetObjectRect());
  // DragHandle gets no modifiers, so resizing about the centre is passed through the object's
  // state and taken back after the drag.
  if (centred) o->State |= draw_obj::stCentred;
  else o->State &= static_cast<std::uint8_t>(~draw_obj::stCentred);
  DragSelected(c, dmResize, x0, y0);
  o->State &= static_cast<std::uint8_t>(~draw_obj::stCentred);
  if (d.FriendStatusBar != nullptr) {
    d.FriendStatusBar->ScaleMode = 0;
    RepaintStatusBar(d);
  }
  // Removes the outline and takes the new fractions of the extent. False keeps an object even when
  // it was dragged down to no size.
  FinishCreation(c, false);
  d.SelectionPainted = 1;
  d.RepaintRect(d.GetObjectRect());
  ModifyDrawing(d);
}

void MoveDrag(TEditContext& c, std::uint32_t x0, std::uint32_t y0) {
  CPicture& d = *c.Document;
  SetStockCursor(d, kMoveCursor);
  WaitForDragStart(c, x0, y0);
  // A key before the pointer moved: no drag, and the key goes on.
  if (c.Event->Kind & vcore::evKeyboard) view::GiveBackKey(*c.Event);
  if (!IsMouse(*c.Event) || (c.Event->Kind & vcore::evMouseUp)) {
    SetStockCursor(d, kArrowCursor);
    return;
  }
  if (d.FriendStatusBar != nullptr) {
    d.FriendStatusBar->DeltaMode = 1;
    RepaintStatusBar(d);
  }
  const vcore::TRect before = d.GetObjectRect();
  d.SelectionPainted = 0;
  d.RepaintRect(before);
  // Snapped only now: the threshold was measured from the true press. DragSelected snaps the
  // pointer too, so both ends of the distance lie on the grid.
  SnapToGrid(c, x0, y0);
  DragSelected(c, dmMove, x0, y0);
  if (d.FriendStatusBar != nullptr) {
    d.FriendStatusBar->DeltaMode = 0;
    RepaintStatusBar(d);
  }
  FinishCreation(c, false);
  d.SelectionPainted = 1;
  d.RepaintRect(d.GetObjectRect());
  ModifyDrawing(d);
  SetStockCursor(d, kArrowCursor);
}

// Tries in turn an object lying above the selection, a handle of the selection, its body, any
// object, and last a rubber band on empty ground. A handle of the current selection wins over
// objects covering it.
void PointerPress(TEditContext& c, bool centred) {
  CPicture& d = *c.Document;
  GetDocPoint(c);
  const std::uint32_t x0 = c.PointX, y0 = c.PointY;
  bool changed = false;
  // A press on an object above the selection selects it.
  if (d.Selected != nullptr && !d.Selected->HitHandle(x0, y0) && d.TemporaryGroup() == nullptr) {
    if (draw_obj::CDrawingObject* above = HitFromTop(d, x0, y0, d.Selected)) {
      d.DropSelection();
      SelectAndShow(c, above);
      changed = true;
      d.EnableOpWithSelObj();
    }
  }
  if (d.Selected != nullptr && d.Selected->HitHandle(x0, y0)) {
    HandleDrag(c, centred, x0, y0);
    return;
  }
  if (d.Selected != nullptr && d.Selected->HitTest(x0, y0)) {
    MoveDrag(c, x0, y0);
    return;
  }
  d.DropSelection();
  if (changed) return;
  if (draw_obj::CDrawingObject* hit = HitFromTop(d, x0, y0)) {
    SelectAndShow(c, hit);
    // The second pass finds the new selection under the point and goes on to resize or move it, so
    // one press both selects and drags. It goes no deeper, as the topmost object is already the
    // selected one.
    PointerPress(c, centred);
    d.EnableOpWithSelObj();
    return;
  }
  d.Selected = nullptr;
  d.DisableOpWithSelObj();
  GetDocPoint(c);
  vcore::TRect band{};
  // A click on empty ground, or a band of 3 units or less on a side, leaves nothing selected.
  if (!RubberBand(c, band) || band.w <= static_cast<std::int32_t>(kMinBand) ||
      band.h <= static_cast<std::int32_t>(kMinBand))
    return;
  SetStockCursor(d, kBusyCursor);
  auto* group = AsGroup(draw_obj::CreateObject(draw_obj::kGroup));
  if (group == nullptr) return;
  d.Selected = group;
  for (vlist::CBListElem* e = d.Objects.first; e != nullptr; e = e->next) {
    auto* o = static_cast<draw_obj::CDrawingObject*>(e);
    const std::int32_t ox = draw_pro::RelCoord(o->X, 0), oy = draw_pro::RelCoord(o->Y, 0);
    // Only objects lying entirely within the band count: with the band from 10 to 110, an object
    // at 100 and 10 wide is taken, one 11 wide is not. The sums are 64 bits wide so that an object
    // at the end of the range does not wrap round.
    if (ox >= band.x && oy >= band.y && std::int64_t{ox} + o->Width <= std::int64_t{band.x} + band.w &&
        std::int64_t{oy} + o->Height <= std::int64_t{band.y} + band.h)
      group->AddMember(o, c.DimW(), c.DimH());
  }
  // Nothing caught: the group is given up again, so an empty one never stays selected.
  if (group->MemberCount() == 0) {
    group->Dispose();
    d.Selected = nullptr;
  } else {
    PaintSelectionHandles(c);
    ModifyDrawing(d);
    d.EnableOpWithSelObj();
    EnableGroupCommand(d);
  }
  SetStockCursor(d, kArrowCursor);
}

}  // namespace

void PointerDown(TEditContext& c, bool centred) {
  // The loops overwrite the context's event with later ones; the caller gets its own press back.
  const vcore::TEvent saved = *c.Event;
  {
    // The inner block ends the capture before the point menu opens, as the menu has to receive the
    // mouse itself.
    CCapture capture(*c.Document);
    PointerPress(c, centred);
  }
  *c.Event = saved;
  if (c.PointMenuWanted && c.Document->Selected != nullptr) PointMenu(c);
}

void ToggleInSelection(TEditContext& c) {
  CPicture& d = *c.Document;
  GetDocPoint(c);
  draw_obj::CDrawingObject* hit = HitFromTop(d, c.PointX, c.PointY);
  if (hit != nullptr && hit == d.Selected) d.Selected = nullptr;
  // A member of the temporary group is left as it is, so no object gets into the group twice.
  if (hit == nullptr || (hit->State & draw_obj::stGroupMember)) return;
  if (d.Selected != nullptr) {
    d.SelectionPainted = 0;
    d.RepaintRect(d.GetObjectRect());
  }
  // The first extension makes a temporary group and takes in the single selection; later presses
  // find the group and only add to it. The group is not put into the drawing's list, where its
  // members keep their places.
  if (d.Selected == nullptr || d.TemporaryGroup() == nullptr) {
    auto* group = AsGroup(draw_obj::CreateObject(draw_obj::kGroup));
    if (group == nullptr) return;
    if (d.Selected != nullptr) {
      group->AddMember(d.Selected, c.DimW(), c.DimH());
      d.DisableOpWithSelObj();
    }
    d.Selected = group;
  }
  AsGroup(d.Selected)->AddMember(hit, c.DimW(), c.DimH());
  d.RepaintRect(d.GetObjectRect());
  ModifyDrawing(d);
  d.EnableOpWithSelObj();
  EnableGroupCommand(d);
}

// Lets a rectangle object serve as the band: it is made the selection, as DragSelected works on
// that, but never joins the drawing. Whatever was selected is overwritten, so the caller drops the
// selection first; afterwards nothing is selected.
bool RubberBand(TEditContext& c, vcore::TRect& rect) {
  CPicture& d = *c.Document;
  const sk_cnst::TAttributes saved = sk_cnst::XorPenAttributes;
  // The outline pen is shared by all drags. It is dashed for this one only, and both ways out put
  // the saved pen back.
  sk_cnst::XorPenAttributes = sk_cnst::DashedXorPenAttributes;
  draw_obj::CDrawingObject* band = draw_obj::CreateObject(draw_obj::kRectangle);
  if (band == nullptr) {
    sk_cnst::XorPenAttributes = saved;
    return false;
  }
  band->X = c.PointX;
  band->Y = c.PointY;
  band->Width = band->Height = 0;
  d.Selected = band;
  DragSelected(c, dmCreate, c.PointX, c.PointY);
  // The drag leaves its last outline on the screen; drawing it once more removes it.
  DrawSelectionXor(c);
  rect = {draw_pro::RelCoord(band->X, 0), draw_pro::RelCoord(band->Y, 0), static_cast<std::int32_t>(band->Width),
          static_cast<std::int32_t>(band->Height)};
  band->Dispose();
  d.Selected = nullptr;
  sk_cnst::XorPenAttributes = saved;
  return true;
}

// --- Creating objects ----------------------------------------------------------------------

namespace {

// The new object's fields from the document.
void TakeDocumentFields(CPicture& d, draw_obj::CDrawingObject& o) {
  o.FillOn = d.FillOn;
  o.OutlineOn = d.OutlineOn;
  if (o.Kind == draw_obj::kText) {
    auto& t = static_cast<draw_obj::CTextObject&>(o);
    // The text's own font is kept over the copy, so that SetFont sees the change from the old font
    // to the document's and the handle is not merely overwritten.
    const vgr::HFONT own = t.Attributes.Font;
    t.Attributes = d.Attributes;
    t.Attributes.Font = own;
    t.SetFont(d.Attributes.Font);
  } else {
    o.Attributes = d.Attributes;
  }
}

// Appends the new selection to the drawing and paints it with its handles.
void AddCreated(TEditContext& c) {
  // The object is painted directly on top, where it now belongs, and the handles go over it
  // afterwards because they are exclusive-or.
  CPicture& d = *c.Document;
  draw_obj::CDrawingObject* o = d.Selected;
  d.AppendObject(o);
  d.EnableOpWithSelObj();
  o->State &= static_cast<std::uint8_t>(~draw_obj::stCentred);
  if (d.InitGC()) {
    o->Paint(c.OffX(), c.OffY(), c.DimW(), c.DimH());
    d.DoneGC();
  }
  PaintSelectionHandles(c);
  ModifyDrawing(d);
}

// Makes an object of the current tool, lets the user shape it, and adds it to the drawing only if
// something was made of it.
void CreatePress(TEditContext& c, bool centred) {
  CPicture& d = *c.Document;
  d.DropSelection();
  draw_obj::CDrawingObject* o = draw_obj::CreateObject(d.Tool);
  if (o == nullptr) return;
  o->Kind = d.Tool;
  d.Selected = o;
  GetDocPoint(c);
  SnapToGrid(c, c.PointX, c.PointY);
  const std::uint32_t x0 = c.PointX, y0 = c.PointY;
  TakeDocumentFields(d, *o);
  if (o->Kind == draw_obj::kNgon) static_cast<draw_obj::CPointListObject*>(o)->PointCount = d.NgonVertices;
  if (centred) o->State |= draw_obj::stCentred;
  o->X = x0;
  o->Y = y0;
  // No size yet: if the pointer never moves, FinishCreation finds it empty and removes it.
  o->Width = o->Height = 0;
  switch (draw_obj::KindFamily(o->Kind)) {
    case draw_obj::KindFamily(draw_obj::kText):
      // A text gets its font's height at once, since it is not dragged open.
      o->Height = static_cast<std::uint32_t>(vgr::GetTextD(o->Attributes.Font));
      EditText(c, true);
      FinishCreation(c, true);
      break;
    case draw_obj::KindFamily(draw_obj::kPolyline): {
      auto* list = static_cast<draw_obj::CPointListObject*>(o);
      // The press fixes the first point; the second follows the pointer.
      list->AppendPoint(x0, y0);
      list->AppendPoint(x0, y0);
      // Each round drags the last point until the release, then waits for a movement or press. A
      // double click, a key or the end of the wait finishes the shape; otherwise another point is
      // added at the pointer and dragged.
      for (;;) {
        DragSelected(c, dmCreate, c.PointX, c.PointY);
        if (IsMouse(*c.Event) && IsDoubleClickPress(*c.Event)) break;
        WaitForDragStart(c, c.PointX, c.PointY);
        if (!IsMouse(*c.Event) || IsDoubleClickPress(*c.Event)) break;
        // The outline is removed whole before the point list changes; DragSelected draws the
        // longer one at its start.
        o->State |= draw_obj::stWholeOutline;
        DrawSelectionXor(c);
        if (!list->AppendPoint(c.PointX, c.PointY)) break;
      }
      FinishCreation(c, true);
      break;
    }
    default:
      DragSelected(c, dmCreate, x0, y0);
      FinishCreation(c, true);
      break;
  }
  // Typing and FinishCreation clear the selection when they dispose of an empty object. Only the
  // address is compared then, and o is not touched.
  if (d.Selected == o) AddCreated(c);
}

}  // namespace

void CreateByTool(TEditContext& c, bool centred) {
  const vcore::TEvent saved = *c.Event;
  {
    CCapture capture(*c.Document);
    CreatePress(c, centred);
  }
  *c.Event = saved;
}

void FinishCreation(TEditContext& c, bool removeIfEmpty) {
  CPicture& d = *c.Document;
  draw_obj::CDrawingObject* o = d.Selected;
  if (o == nullptr) return;
  o->State |= draw_obj::stWholeOutline;
  DrawSelectionXor(c);
  // Both sides have to be zero: a level line has height 0 but a width, and stays.
  if (removeIfEmpty && o->Width == 0 && o->Height == 0) {
    o->Dispose();
    d.Selected = nullptr;
    d.DisableOpWithSelObj();
    return;
  }
  o->State &= static_cast<std::uint8_t>(~draw_obj::stWholeOutline);
  // The object was changed in document units; its fractions of the extent are brought into line,
  // since ApplyRelative places it by them later.
  o->UpdateRelative(c.DimW(), c.DimH());
}

void TextToolDown(TEditContext& c) {
  CPicture& d = *c.Document;
  d.DropSelection();
  GetDocPoint(c);
  draw_obj::CDrawingObject* hit = nullptr;
  for (vlist::CBListElem* e = d.Objects.first; e != nullptr; e = e->next) {
    auto* o = static_cast<draw_obj::CDrawingObject*>(e);
    if (o->HitTest(c.PointX, c.PointY)) {
      hit = o;
      break;
    }
  }
  // A press on a text edits that text; anywhere else a new object is begun through CreateByTool.
  if (hit != nullptr && hit->Kind == draw_obj::kText) {
    d.Selected = hit;
    const vcore::TEvent saved = *c.Event;
    {
      CCapture capture(d);
      EditText(c, false);
    }
    *c.Event = saved;
    ModifyDrawing(d);
    d.EnableOpWithSelObj();
    return;
  }
  d.Selected = nullptr;
  CreateByTool(c, false);
}

namespace {

// One key of typing; true when the text changed.
bool TypeKey(draw_obj::CTextObject& t, std::uint32_t code) {
  // Editing keys are told by key and character together, before the filter below, which would drop
  // Backspace with its character 0x08. Caret moves return false because the text, and so its box,
  // stays the same.
  const std::uint32_t key = code & 0xFFFF;
  switch (key) {
    case vcore::MakeKeyCode(vcore::VK_BACK, 0x08): t.DeleteCharBefore(); return true;
    case vcore::MakeKeyCode(vcore::VK_DELETE, 0): t.DeleteChar(); return true;
    case vcore::MakeKeyCode(vcore::VK_INSERT, 0): t.ToggleInsertMode(); return false;
    case vcore::MakeKeyCode(vcore::VK_END, 0): t.CaretEnd(); return false;
    case vcore::MakeKeyCode(vcore::VK_HOME, 0): t.CaretHome(); return false;
    case vcore::MakeKeyCode(vcore::VK_RIGHT, 0): t.CaretRight(); return false;
    case vcore::MakeKeyCode(vcore::VK_LEFT, 0): t.CaretLeft(); return false;
    default: break;
  }
  const std::uint32_t ch = vcore::KeyChar(code);
  // Control characters, Enter, Tab and Escape among them, are not typed.
  if (ch < 0x20) return false;
  t.TypeChar(static_cast<char>(ch));
  return true;
}

}  // namespace

// Takes keys until a mouse press or the end of the wait. A text that changes is laid out and
// painted at once; a new one left empty is disposed of and the selection cleared, which tells
// CreatePress not to add it.
void EditText(TEditContext& c, bool isNew) {
  CPicture& d = *c.Document;
  auto* t = static_cast<draw_obj::CTextObject*>(d.Selected);
  if (t == nullptr) return;
  const std::uint8_t handles = d.HandlesShown;
  d.HandlesShown = 0;
  if (isNew) t->SetFromPoints(c.PointX, c.PointY, c.PointX, c.PointY);
  bool changed = true;
  t->ShownCaret = -1;
  view::EnterDispatchLoop();
  for (;;) {
    if (d.InitGC()) {
      // After a repaint the old caret is gone with the old picture; after a mere caret move it is
      // still on the screen, which the last argument tells.
      t->ShowCaret(c.OffX(), c.OffY(), !changed);
      d.DoneGC();
    }
    changed = false;
    const vcore::TRect before = d.GetObjectRect();
    // A press ends the typing and is left for the view's dispatch.
    vcore::TEvent e;
    if (!NextEvent(c)) break;
    e = *c.Event;
    if (e.Kind & vcore::evMouseDown) {
      // Put back into the queue, so that the press that ends the typing also does its usual work
      // in the view.
      d.MakeEvent(e);
      break;
    }
    if (!(e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat))) continue;
    const std::int32_t widthBefore = vgr::GetTextW(t->Attributes.Font, draw_obj::kTextHigh, t->Text);
    if (!TypeKey(*t, e.Code)) continue;
    // The anchor is worked out from the old box and its alignment, and the box is built anew
    // around it, so the text grows away from its anchor and not always to the right.
    if (vgr::GetTextW(t->Attributes.Font, draw_obj::kTextHigh, t->Text) != widthBefore) {
      std::uint32_t ax = 0, ay = 0;
      draw_obj::CTextObject::TextAnchorFromBox(t->X, t->Y, t->Width, t->Height, t->Attributes.TextAlign, ax, ay);
      t->SetFromPoints(ax, ay, ax, ay);
    } else {
      t->ApplyRelative(c.DimW(), c.DimH());
    }
    changed = true;
    FinishCreation(c, true);
    if (d.Selected == nullptr) d.Selected = t;  // an empty text stays until typing ends
    // Covers the old and new boxes, since a shortened text leaves pixels outside its new one.
    const vcore::TRect all = UnionRect(before, d.GetObjectRect());
    if (d.InitGCRect(all)) {
      d.PaintView();
      t->Paint(c.OffX(), c.OffY(), c.DimW(), c.DimH());
      d.DoneGC();
    }
    t->ShownCaret = -1;
  }
  view::LeaveDispatchLoop();
  if (t->Length() == 0 && isNew) {
    t->Dispose();
    d.Selected = nullptr;
  }
  // Restored to what it was on entry, as the caller may have had the handles hidden.
  d.HandlesShown = handles;
}

void InsertObject(TEditContext& c, std::uint32_t command) {
  // Indexed by the command less cmInsertFirst, so the order has to match the insert commands:
  // cmInsertFirst + 2 is a rectangle. The caller passes only commands of this range.
  static constexpr std::uint8_t kKinds[] = {
      draw_obj::kIcon,     draw_obj::kLine,    draw_obj::kRectangle, draw_obj::kSquare,  draw_obj::kEllipse,
      draw_obj::kCircle,   draw_obj::kRoundRect, draw_obj::kShadowFrame, draw_obj::kText, draw_obj::kPolyline,
      draw_obj::kPolygon,  draw_obj::kNgon,    draw_obj::kSector,    draw_obj::kArc};
  CPicture& d = *c.Document;
  const std::uint8_t kind = kKinds[command - cmInsertFirst];
  draw_obj::CDrawingObject* o = draw_obj::CreateObject(kind);
  if (o == nullptr) return;
  o->Kind = kind;
  TakeDocumentFields(d, *o);
  // The object is described in a dialog measured against the paper. It is not yet in the drawing,
  // so Cancel only has to dispose of it.
  const std::uint32_t result = o->Properties(&d, d.Unit, d.XAxisRight, d.YAxisDown,
                                             static_cast<std::uint32_t>(d.Paper.Width),
                                             static_cast<std::uint32_t>(d.Paper.Height));
  if (result != vcore::cmOK) {
    o->Dispose();
    d.DisableOpWithSelObj();
    return;
  }
  // The old selection is dropped only after OK, and the fractions set in the dialog are then
  // turned into places within the view's extent.
  d.DropSelection();
  d.Selected = o;
  o->ApplyRelative(c.DimW(), c.DimH());
  d.AppendObject(o);
  d.RepaintRect(d.GetObjectRect());
  ModifyDrawing(d);
  d.EnableOpWithSelObj();
}

void EditObjectParameters(TEditContext& c) {
  CPicture& d = *c.Document;
  draw_obj::CDrawingObject* o = d.Selected;
  if (o == nullptr) return;
  const vcore::TRect before = d.GetObjectRect();
  // The dialog measures against the paper, so the object is laid out on the paper's size for its
  // duration.
  o->ApplyRelative(static_cast<std::uint32_t>(d.Paper.Width), static_cast<std::uint32_t>(d.Paper.Height));
  const std::uint32_t result = o->Properties(&d, d.Unit, d.XAxisRight, d.YAxisDown,
                                             static_cast<std::uint32_t>(d.Paper.Width),
                                             static_cast<std::uint32_t>(d.Paper.Height));
  // Goes back to the view's extent before the answer is looked at, because a cancelled dialog
  // leaves the object in paper measure too.
  o->ApplyRelative(c.DimW(), c.DimH());
  if (result != vcore::cmOK) return;
  d.RepaintRect(UnionRect(before, d.GetObjectRect()));
}

}  // namespace dv_sketch
