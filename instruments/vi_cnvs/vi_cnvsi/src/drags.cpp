// The drawing editor's drags: creating an object of the current tool,
// reshaping the selection by a handle and moving it, in one modal loop over
// the pointer and the arrow keys with snapping, auto-scroll, the XOR
// outline and the geometry in the status line; and the point tracking the
// band and the zoom frame share.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"
#include "views/vcore.h"
#include "views/vscroll.h"

namespace vi_cnvsi {

using vcore::TRect;
using vi_cnvso::CDrawSelection;
using vi_cnvso::TDrawPoint;

namespace {
inline constexpr DWORD kDragFlags = vi_cnvso::kObjectEdited | vi_cnvso::kObjectDragged;
inline constexpr DWORD kStatusHigh = 63;
inline constexpr INT kTextFillKind = 2;
// One minute in milliseconds, passed to each WaitForEvent of the drag loop. The loop ends when
// that call returns false.
inline constexpr std::uint32_t kDragWaitMs = 60000;
}  // namespace

void CDrawingEditor::SnapToGuidelines(INT& x, INT& y, bool& xFree, bool& yFree) {
  SnapToGuides(Guides(), x, y, xFree, yFree);
}

void CDrawingEditor::SnapToGrid(INT& x, INT& y, bool& xFree, bool& yFree) {
  // The namespace must be spelled out: inside this method the plain name would find the method
  // itself and not the free function.
  vi_cnvsi::SnapToGrid(Grid, x, y, xFree, yFree);
}

// A multi-selection passes the bits on to its members and also carries them itself, so tests on
// the selected object work for both cases.
void CDrawingEditor::SetDragFlags(CDrawObject* object, bool on, DWORD bits) {
  if (!object) return;
  if (IsContainer(object)) static_cast<CDrawSelection*>(object)->SetMemberFlag(on, bits);
  object->Flags = on ? (object->Flags | bits) : (object->Flags & ~bits);
}

// --- Point tracking ------------------------------------------------------------------------------

void CDrawingEditor::TrackPoint(INT& x, INT& y, bool& inside, bool convert, bool autoScroll) {
  inside = true;
  if (!Scroller) return;
  if (convert) ConvertToRel(x, y);
  TRect a = VisibleArea();
  const INT stepX = Scroller->HBar ? Scroller->HBar->Step() : kAutoScrollStep;
  const INT stepY = Scroller->VBar ? Scroller->VBar->Step() : kAutoScrollStep;
  // The sum is formed in 64 bits so that a far right edge cannot overflow. The edge value a.x +
  // a.w itself still counts as inside, matching the clamp below.
  INT sx = x < a.x ? -stepX : (std::int64_t(x) > std::int64_t(a.x) + a.w ? stepX : 0);
  INT sy = y < a.y ? -stepY : (std::int64_t(y) > std::int64_t(a.y) + a.h ? stepY : 0);
  const bool out = sx != 0 || sy != 0;
  if (autoScroll && !out) {
    LastScrollX = x;
    LastScrollY = y;
  }
  if (out) {
    SetCursorState(csMove);
    if (autoScroll) {
      // Only a pointer that went further out scrolls again.
      if ((sx < 0 && x >= LastScrollX) || (sx > 0 && x <= LastScrollX)) sx = 0;
      if ((sy < 0 && y >= LastScrollY) || (sy > 0 && y <= LastScrollY)) sy = 0;
      LastScrollX = x;
      LastScrollY = y;
    }
    if (sx != 0 || sy != 0) {
      Scroller->ScrollBy(sx, sy);
      if (Scroller->IsShown() && Scroller->GetTop()) Scroller->Paint();
      // Scrolling shifts the visible area, so it is read again before the point is clamped to it.
      a = VisibleArea();
    }
  }
  const INT nx = std::clamp<std::int64_t>(x, a.x, std::int64_t(a.x) + a.w);
  const INT ny = std::clamp<std::int64_t>(y, a.y, std::int64_t(a.y) + a.h);
  inside = nx == x && ny == y;
  x = nx;
  y = ny;
  if (StatusLine) StatusLine->SetPosition(ToDrawing(x, ZoomX), ToDrawing(y, ZoomY));
}

void CDrawingEditor::FollowPointer(INT x, INT y) {
  ConvertToAbs(x, y);
  vcore::SetMouseXY(x, y);
}

// --- The XOR drawings ----------------------------------------------------------------------------

void CDrawingEditor::XorOutline(CDrawObject* object, TDragOutline& o, bool show) {
  if (o.Shown == show || !object) return;
  o.Shown = show;
  if (!InitGC()) return;
  INT dx = 0, dy = 0;
  // The coordinates of an object inside a group are relative to the group, so the device origin is
  // shifted for the drawing and shifted back after it.
  GroupOffset(object, dx, dy);
  vgr::OffsetDeviceOrigin(dx, dy);
  object->DrawDragOutline();
  if (!o.Exact) {
    const TRect& b = o.Bounds;
    if (b.w > 0 && b.h > 0) DottedXor([&] {
        // The four lines must not share a pixel, because a corner drawn twice would erase itself.
        // Bounds of x 10, y 10, w 5, h 4 give rows 10 and 13 from 10 to 14, and sides covering
        // rows 11 and 12. The tests drop lines that would coincide in very thin frames.
        const INT r = b.x + b.w - 1, bt = b.y + b.h - 1;
        vgr::Line(b.x, b.y, r, b.y);
        if (bt > b.y) vgr::Line(b.x, bt, r, bt);
        if (bt - 1 > b.y) {
          vgr::Line(b.x, b.y + 1, b.x, bt - 1);
          if (r > b.x) vgr::Line(r, b.y + 1, r, bt - 1);
        }
      });
  }
  vgr::OffsetDeviceOrigin(-dx, -dy);
  DoneGC();
}

// Works like XorOutline with a state of its own. LastVertex must keep its value between showing
// and hiding, since it fixes the line that is drawn.
void CDrawingEditor::XorSegment(CDrawObject* object, TDragOutline& o, bool show) {
  if (o.SegmentShown == show || !object) return;
  o.SegmentShown = show;
  if (!InitGC()) return;
  INT dx = 0, dy = 0;
  GroupOffset(object, dx, dy);
  vgr::OffsetDeviceOrigin(dx, dy);
  object->DrawCreationSegment(o.LastVertex.x, o.LastVertex.y);
  vgr::OffsetDeviceOrigin(-dx, -dy);
  DoneGC();
}

void CDrawingEditor::XorHandle(CDrawObject* object, TDragOutline& o, bool show) {
  if (o.HandleShown == show || !object) return;
  o.HandleShown = show;
  if (!InitGC()) return;
  INT dx = 0, dy = 0;
  GroupOffset(object, dx, dy);
  vgr::OffsetDeviceOrigin(dx, dy);
  object->DrawGrabbedVertex();
  vgr::OffsetDeviceOrigin(-dx, -dy);
  DoneGC();
}

// A move adds its total shift to the text, for example "( dx=5 dy=-3 )". A multi-selection has no
// status text of its own and shows the shift alone.
void CDrawingEditor::DragStatus(CDrawObject* object, INT mode, INT dx, INT dy) {
  char text[kStatusHigh + 1] = "";
  if (!IsContainer(object)) object->GetStatusText(kStatusHigh, text);
  if (mode == dmMove) {
    std::string s = IsContainer(object) ? "" : std::string(text) + " ";
    s += "( dx=" + std::to_string(dx) + " dy=" + std::to_string(dy) + " )";
    SetStatusMessage(s.c_str());
    return;
  }
  SetStatusMessage(text);
}

// --- Drags ---------------------------------------------------------------------------------------

bool CDrawingEditor::TryDragSelection(bool skipHandles, INT x, INT y, bool handlesOnly) {
  if (!Selection) return false;
  // Handles are tried before the body, so a press on a handle reshapes the object even where the
  // handle lies over it.
  if (!skipHandles && HitHandle(Selection, x, y)) {
    DragObject(dmHandle, x, y);
    return true;
  }
  // A move also requires the selection to be topmost at the point. Otherwise false is returned and
  // the caller can give the press to another object.
  if (handlesOnly || !HitObject(Selection, x, y) || !SelectionTopmostAt(x, y)) return false;
  SetCursorState(csMove);
  DragObject(dmMove, x, y);
  SetCursorState(csIdle);
  return true;
}

// The new object is appended and selected before the drag, because DragObject works on Selection.
void CDrawingEditor::CreateObject(INT x, INT y) {
  CDrawObject* o = vi_cnvso::CreateDrawObject(ToolKind(Tool), Instrument);
  if (!o) return;
  o->SetOwner(Instrument);
  o->Look = INT(FillMode);
  o->SetZoom(ZoomX, ZoomY);
  Objects.Append(o);
  if (o->Kind == vi_cnvso::kObjectText) o->SetOrigin({x, y});
  if (o->Attributes) {
    DWORD mask = o->GetStyleMask();
    o->Attributes->EnsureAttributes(mask, o->Kind == vi_cnvso::kObjectText);
    if (AttributePanel)
      if (vi_cnvso::CObjectCommon* current = AttributePanel->CurrentAttributes())
        current->CopyMaskedTo(Instrument, o->Attributes, mask, true);
    // This follows the copy from the attribute panel, which could otherwise replace the paper type
    // set for text.
    if (o->Kind == vi_cnvso::kObjectText) o->Attributes->SetPaperType(kTextFillKind);
  }
  SetSelection(o);
  o->SetZoom(ZoomX, ZoomY);
  // The flag covers just the creation drag and is cleared as soon as DragObject returns.
  o->Flags |= vi_cnvso::kObjectCreating;
  DragObject(dmCreate, x, y);
  o->Flags &= ~vi_cnvso::kObjectCreating;
  if (Selection) {
    InvalidateObject(Selection);
    SelectionChanged();
  }
}

// Runs one drag from the press to its end in a local event loop. Each accepted step hides the XOR
// outline, tracks and snaps the point, changes the object and shows the outline again. There is no
// cancel key: the changes are made on the object as the drag goes on.
void CDrawingEditor::DragObject(INT mode, INT x, INT y) {
  CDrawObject* o = Selection;
  if (!o) return;
  HandlesShown = 0;
  TRect remembered{};
  // For an object in a group, the area of the outermost group before the drag is kept, since the
  // group may have shrunk or moved by the end and its old area must be repainted too.
  if (o->Parent) ObjectArea(Outermost(o), remembered);
  SetDragFlags(o, true, kDragFlags);
  InvalidateObject(o);
  // Pending painting is done before the first XOR drawing; a later repaint would wipe the outline
  // and the next XOR would draw instead of erase.
  RepaintNow();
  TDragOutline out;
  out.Exact = (o->Flags & (vi_cnvso::kObjectVertexCreate | vi_cnvso::kObjectDragCreate)) != 0;
  o->GetBounds(out.Bounds);
  const bool vertex = (o->Flags & vi_cnvso::kObjectVertexCreate) != 0;
  const bool handleOutline = mode == dmHandle && vertex;
  const auto showOutline = [&](bool show) {
    if (handleOutline) {
      XorHandle(o, out, show);
      return;
    }
    if (!show && mode == dmCreate && vertex) XorSegment(o, out, false);
    XorOutline(o, out, show);
    if (show && mode == dmCreate && vertex) XorSegment(o, out, true);
  };
  INT cx = x, cy = y;
  TDrawPoint start{ToDrawing(x, ZoomX), ToDrawing(y, ZoomY)};
  TDrawPoint last = start;
  if (mode == dmHandle)
    HitHandle(o, x, y);
  else
    o->ReleaseHandle();
  o->SaveDragStart();
  // A creation reacts at once. The other drags wait until the pointer has gone beyond
  // kMoveThreshold, so a plain click does not shift anything.
  bool moved = mode == dmCreate;
  INT vertices = 0, minVertices = 0;
  INT lastVertexX = x, lastVertexY = y;
  if (mode == dmCreate) {
    if (vertex) {
      o->AppendPoint(start.x, start.y);
      // The press that started the drag counts as the first vertex. A polygon needs three before
      // it can be finished, other vertex objects two.
      vertices = 1;
      minVertices = o->Kind == vi_cnvso::kObjectPolygon ? 3 : 2;
    }
    bool xf = true, yf = true;
    // Guidelines come before the grid, and both calls share xf and yf, so the grid sees which axes
    // are still free.
    if (ViewOptions & kOptSnapGuides) SnapToGuidelines(start.x, start.y, xf, yf);
    if (ViewOptions & kOptSnapGrid) SnapToGrid(start.x, start.y, xf, yf);
    last = start;
    o->CalcScreenCoords();
    o->GetBounds(out.Bounds);
  }
  out.LastVertex = last;
  showOutline(true);
  SetCursorState(mode == dmMove ? csMove : csCross);
  // A move is announced with the handle mode, so the status line does not open with a shift of
  // zero.
  DragStatus(o, mode == dmMove ? dmHandle : mode, 0, 0);
  BeginCaptureMouse();
  view::QueueCapturedInput(true);
  LastScrollX = x;
  LastScrollY = y;
  for (;;) {
    vcore::TEvent e;
    if (!WaitForEvent(e, kDragWaitMs)) break;
    SetCursorState(CursorState);
    // The arrows step the drag; the user's other keys go back to the window.
    if (e.Target == this && (e.Kind & vcore::evKeyboard) &&
        (vcore::KeyVirtual(e.Code) < vcore::VK_LEFT ||
         vcore::KeyVirtual(e.Code) > vcore::VK_DOWN)) {
      view::GiveBackKey(e);
      continue;
    }
    const bool mouse = (e.Kind & vcore::evMouse) != 0 && e.Target == this;
    const bool key = e.Kind == vcore::evKeyDown;
    if (!mouse && !key) continue;
    const bool press = mouse && e.Kind == vcore::evMouseDown && (e.Button() & vcore::mbLeft);
    const bool release = mouse && e.Kind == vcore::evMouseUp && (e.Button() & vcore::mbLeft);
    const bool move = mouse && e.Kind == vcore::evMouseMove;
    // A creation also handles presses and releases, and ignores mouse events that did not change
    // the position. The line below narrows moving and reshaping to pointer moves and keys.
    bool process = key || press || release || (mouse && (e.X() != cx || e.Y != cy));
    if (mode != dmCreate) process = move || key;
    if (process) {
      if (mouse) {
        cx = e.X();
        cy = e.Y;
      }
      if (!moved && move && (std::abs(cx - x) > kMoveThreshold || std::abs(cy - y) > kMoveThreshold)) moved = true;
      bool accepted = true;
      if (mode == dmCreate && vertex && press) {
        // A press close to the previous vertex adds none, so the second press of a double click
        // does not leave a duplicate point.
        accepted = std::abs(cx - lastVertexX) > kMoveThreshold || std::abs(cy - lastVertexY) > kMoveThreshold;
        if (accepted) {
          lastVertexX = cx;
          lastVertexY = cy;
        }
      }
      INT arrow = 0;
      if (key) {
        arrow = INT(vcore::KeyVirtual(e.Code));
        if (arrow != INT(vcore::VK_LEFT) && arrow != INT(vcore::VK_RIGHT) && arrow != INT(vcore::VK_UP) &&
            arrow != INT(vcore::VK_DOWN))
          arrow = 0;
      }
      if (accepted && (moved || key) && (!key || arrow)) {
        // The outline goes first, because TrackPoint may scroll the picture and the steps below
        // change the geometry it was drawn from.
        showOutline(false);
        bool inside = true;
        TrackPoint(cx, cy, inside, false, true);
        TDrawPoint p;
        bool xf = true, yf = true;
        if (key) {
          if (mode == dmHandle) {
            // A key step starts from where the handle really is, converted out of the group's
            // coordinates, and not from the last pointer position.
            o->GetHandlePoint(p);
            o->ToAbsolute(p);
          } else {
            p = last;
          }
          // The point is snapped before the step is added, so with the grid on it moves from grid
          // line to grid line: from 20 with a spacing of 10, VK_RIGHT gives 30.
          if (ViewOptions & kOptSnapGuides) SnapToGuidelines(p.x, p.y, xf, yf);
          if (ViewOptions & kOptSnapGrid) SnapToGrid(p.x, p.y, xf, yf);
          TDrawPoint step;
          if (ViewOptions & kOptSnapGrid)
            step = {Grid.SpacingX, Grid.SpacingY};
          else
            o->GetHandleStep(step);
          if (arrow == INT(vcore::VK_LEFT)) p.x -= step.x;
          if (arrow == INT(vcore::VK_RIGHT)) p.x += step.x;
          if (arrow == INT(vcore::VK_UP)) p.y -= step.y;
          if (arrow == INT(vcore::VK_DOWN)) p.y += step.y;
          cx = ToScreen(p.x, ZoomX);
          cy = ToScreen(p.y, ZoomY);
          TrackPoint(cx, cy, inside, false, true);
          // The pointer is moved along with the key step, so that a following mouse move continues
          // from the new place.
          FollowPointer(cx, cy);
        } else {
          p = {ToDrawing(cx, ZoomX), ToDrawing(cy, ZoomY)};
          if (ViewOptions & kOptSnapGuides) SnapToGuidelines(p.x, p.y, xf, yf);
          if (ViewOptions & kOptSnapGrid) SnapToGrid(p.x, p.y, xf, yf);
        }
        Modified = 1;
        if (mode == dmHandle) {
          if (p.x != last.x || p.y != last.y) {
            // The conversion changes its argument, so a copy is used; last must stay in absolute
            // coordinates for the next comparison.
            TDrawPoint rel = p;
            o->ToRelative(rel);
            o->MoveHandle(rel);
            last = p;
          }
        } else if (mode == dmMove) {
          if (p.x != last.x || p.y != last.y) {
            // MoveBy takes the difference from the previous step: with last.x = 100 and p.x = 107
            // the object moves by 7. The unchanged start is used only for the total in the status
            // line.
            o->MoveBy(p.x - last.x, p.y - last.y);
            last = p;
          }
        } else {
          if (vertex) {
            // Only a press places a vertex. Pointer moves just update last, which the creation
            // segment is drawn to.
            if (press) {
              o->AppendPoint(p.x, p.y);
              ++vertices;
            }
          } else {
            o->DragCreate(p, start);
          }
          last = p;
        }
        o->CalcScreenCoords();
        o->GetBounds(out.Bounds);
        out.LastVertex = last;
        showOutline(true);
        DragStatus(o, mode, last.x - start.x, last.y - start.y);
      }
    }
    if (mode == dmCreate && vertex) {
      // A vertex object is finished by a double click, not by releasing the button. A polygon with
      // two vertices only beeps and the creation goes on.
      if (press && e.DoubleClick()) {
        if (vertices >= minVertices) break;
        vcore::MessageBeep(vcore::kSimpleBeep);
      }
      continue;
    }
    if (release) break;
  }
  EndCaptureMouse();
  // Whichever figures are still shown are erased before the final repaint; the calls for those
  // that are not shown return at once.
  XorSegment(o, out, false);
  XorHandle(o, out, false);
  XorOutline(o, out, false);
  // A click without a real drag would leave an object of almost no size, so it is given an extent
  // of kMoveThreshold screen pixels in both directions.
  if (mode == dmCreate && !vertex && std::abs(cx - x) <= kMoveThreshold && std::abs(cy - y) <= kMoveThreshold) {
    o->DragCreate({ToDrawing(x + kMoveThreshold, ZoomX), ToDrawing(y + kMoveThreshold, ZoomY)}, start);
    o->CalcScreenCoords();
  }
  // Only the dragged bit is cleared; kObjectEdited, which was set together with it, stays on.
  SetDragFlags(o, false, vi_cnvso::kObjectDragged);
  if (o->Parent) {
    // The handles are enabled again before the invalidation, so that the repaint below includes
    // them.
    HandlesShown = 1;
    InvalidateOutermost(o);
    if (remembered.w > 0 && remembered.h > 0) InvalidateArea(remembered);
  } else {
    o->CalcScreenCoords();
    HandlesShown = 1;
    InvalidateObject(o);
  }
  RepaintNow();
  CursorState = csIdle;
  o->ReleaseHandle();
  if (IsContainer(o)) {
    SelectionChanged();
  } else {
    char text[kStatusHigh + 1] = "";
    o->GetStatusText(kStatusHigh, text);
    SetStatusMessage(text);
  }
}

}  // namespace vi_cnvsi
