// The drawing editor's guidelines and pointer feedback: catching a guideline
// or one of the two edge strips under the pointer, the modal drag that lays,
// moves or removes a guideline (drawn by exclusive-or while it moves), the
// cursor a mouse move shows, and the attribute picker that reads an
// object's attributes into the attribute panel or gives them to it.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"
#include "views/vcore.h"
#include "views/vscroll.h"

namespace vi_cnvsi {

using vcore::TRect;

namespace {
// The width of the edge strips a new guideline is pulled from, and how
// near (less than) the pointer must be to a guideline to catch it.
inline constexpr INT kGuideStrip = 3;
inline constexpr INT kGuideCatch = 3;
inline constexpr std::uint32_t kGuideWaitMs = 60000;
// The shadow attributes the picker never gives away.
inline constexpr DWORD kPickerKeeps = vi_cnvso::KindBit(vi_cnvso::kKindTopShadow) | vi_cnvso::KindBit(vi_cnvso::kKindBottomShadow);
// Takes a guideline out of the list and releases it.
void DropGuideline(vlist::CList& list, CGuideline* g) {
  if (list.Locate(g)) list.Remove();
  void* p = g;
  rtbase::StorageFree(p);
}
}  // namespace

// --- Guidelines ----------------------------------------------------------------------------------

void CDrawingEditor::DottedXor(const std::function<void()>& draw) {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  const vgr::TGContext saved = *gc;
  gc->WriteMode = vgr::wmXor;
  gc->InkColor = 0xFFFFFF;
  gc->InkStyle = vgr::isDot;
  gc->InkWidth = 1;
  draw();
  *gc = saved;
}

void CDrawingEditor::XorGuideline(const CGuideline& guideline, INT screen) {
  if (!InitGC()) return;
  const TRect v = VisibleArea();
  DottedXor([&] {
    if (guideline.Vertical)
      vgr::Line(screen, v.y, screen, v.y + v.h - 1);
    else
      vgr::Line(v.x, screen, v.x + v.w - 1, screen);
  });
  DoneGC();
}

bool CDrawingEditor::DragGuideline(CGuideline* guideline, INT x, INT y, bool& moved) {
  moved = false;
  const bool vertical = guideline->Vertical != 0;
  const TRect v = VisibleArea();
  guideline->Dragging = 1;
  SetCursorState(vertical ? csVerticalGuide : csHorizontalGuide);
  // The old line is painted away now, before the exclusive-or one appears
  // (a repaint left pending would cover that one later).
  const INT old = ToScreen(guideline->Position, vertical ? ZoomX : ZoomY);
  const TRect strip = vertical ? TRect{old - 1, v.y, 3, v.h} : TRect{v.x, old - 1, v.w, 3};
  InvalidateRectEx(strip, view::ivChildren | view::ivNow);
  INT at = vertical ? x : y;
  XorGuideline(*guideline, at);
  BeginCaptureMouse();
  view::QueueCapturedInput(true);
  INT cx = x, cy = y;
  for (;;) {
    vcore::TEvent e;
    if (!WaitForEvent(e, kGuideWaitMs)) break;
    if (e.Target != this) continue;
    if (e.Kind & vcore::evKeyboard) {
      view::GiveBackKey(e);
      continue;
    }
    if (!(e.Kind & vcore::evMouse)) continue;
    cx = e.X();
    cy = e.Y;
    if (e.Kind == vcore::evMouseMove && !moved &&
        (std::abs(cx - x) > kMoveThreshold || std::abs(cy - y) > kMoveThreshold))
      moved = true;
    if (moved) {
      const INT now = vertical ? cx : cy;
      if (now != at) {
        XorGuideline(*guideline, at);
        at = now;
        XorGuideline(*guideline, at);
      }
      if (StatusLine) StatusLine->SetPosition(ToDrawing(cx, ZoomX), ToDrawing(cy, ZoomY));
    }
    if (e.Kind == vcore::evMouseUp && (e.Button() & vcore::mbLeft)) break;
  }
  EndCaptureMouse();
  XorGuideline(*guideline, at);
  // Dropped outside the visible area: the guideline goes away.
  const bool remove = vertical ? (cx < v.x || cx >= v.x + v.w) : (cy < v.y || cy >= v.y + v.h);
  if (!remove && moved) {
    guideline->Position = vertical ? ToDrawing(cx, ZoomX) : ToDrawing(cy, ZoomY);
    const INT now = ToScreen(guideline->Position, vertical ? ZoomX : ZoomY);
    if (vertical)
      InvalidateRect(TRect{now - 1, v.y, 3, v.h});
    else
      InvalidateRect(TRect{v.x, now - 1, v.w, 3});
  }
  guideline->Dragging = 0;
  CursorState = csIdle;
  return remove;
}

bool CDrawingEditor::TrackGuideline(bool drag, INT x, INT y) {
  if (!(ViewOptions & kOptGuides)) return false;
  bool inside = true;
  TrackPoint(x, y, inside, false, false);
  CGuideline* found = nullptr;
  for (vlist::CListElem* e = Guidelines.first; e && !found; e = e->next) {
    auto* g = static_cast<CGuideline*>(e);
    if (g->Vertical) {
      if (std::abs(std::int64_t(ToScreen(g->Position, ZoomX)) - x) < kGuideCatch) {
        SetCursorState(csVerticalGuide);
        found = g;
      }
    } else if (std::abs(std::int64_t(ToScreen(g->Position, ZoomY)) - y) < kGuideCatch) {
      SetCursorState(csHorizontalGuide);
      found = g;
    }
  }
  if (found) {
    bool moved = false;
    if (drag && DragGuideline(found, x, y, moved)) {
      DropGuideline(Guidelines, found);
      InvalidateView();
    }
    return true;
  }
  const TRect v = VisibleArea();
  const bool left = x >= v.x && x < v.x + kGuideStrip && y >= v.y && y < v.y + v.h;
  const bool top = !left && y >= v.y && y < v.y + kGuideStrip && x >= v.x && x < v.x + v.w;
  if (!left && !top) return false;
  SetCursorState(left ? csVerticalGuide : csHorizontalGuide);
  if (!drag) return true;
  auto* g = utilkit::StorageNew<CGuideline>();
  g->Vertical = left ? 1 : 0;
  g->Position = left ? ToDrawing(x, ZoomX) : ToDrawing(y, ZoomY);
  Guidelines.Append(g);
  bool moved = false;
  // A click on a strip, or a drop outside, leaves no guideline.
  if (DragGuideline(g, x, y, moved) || !moved) {
    DropGuideline(Guidelines, g);
  }
  return true;
}

// --- Pointer feedback ----------------------------------------------------------------------------

bool CDrawingEditor::HoverHandle(INT x, INT y) {
  if (!Selection || !HitHandle(Selection, x, y)) return false;
  // The test grabs the handle; a move only looks at it.
  Selection->ReleaseHandle();
  SetCursorState(csCross);
  bool inside = true;
  TrackPoint(x, y, inside, false, false);
  return true;
}

bool CDrawingEditor::PointerFeedback(INT x, INT y) {
  bool inside = true;
  if (ZoomMode || Tool == kToolPicker) {
    TrackPoint(x, y, inside, false, false);
    SetCursorState(ZoomMode ? csMagnifier : csPipette);
    return true;
  }
  if (HoverHandle(x, y) || (Tool == kToolSelect && TrackGuideline(false, x, y))) return true;
  CursorState = csIdle;
  if (StatusLine) StatusLine->SetPosition(ToDrawing(x, ZoomX), ToDrawing(y, ZoomY));
  return false;
}

// --- The attribute picker ------------------------------------------------------------------------

void CDrawingEditor::ApplyAttributes(DWORD modifiers, INT x, INT y) {
  CDrawObject* o = nullptr;
  if (!HitTest(x, y, (modifiers & vcore::kcCtrl) != 0, o) || !o->Attributes || !AttributePanel) return;
  vi_cnvso::CObjectCommon* current = AttributePanel->CurrentAttributes();
  if (!current) return;
  current->CopyMaskedTo(Instrument, o->Attributes, o->GetStyleMask() & ~kPickerKeeps, true);
  o->Attributes->SetZoom(ZoomX, ZoomY);
  InvalidateOutermost(o);
  Modified = 1;
}

void CDrawingEditor::PickAttributes(DWORD modifiers, INT x, INT y) {
  CDrawObject* o = nullptr;
  if (!HitTest(x, y, (modifiers & vcore::kcCtrl) != 0, o) || !o->Attributes || !AttributePanel) return;
  vi_cnvso::CObjectCommon* current = AttributePanel->CurrentAttributes();
  if (!current) return;
  const DWORD mask = o->GetStyleMask();
  o->Attributes->CopyMaskedTo(Instrument, current, mask, false);
  if (mask & vi_cnvso::KindBit(vi_cnvso::kKindText)) {
    // A text's colour is what the panel shows as the outline colour.
    DWORD color = 0;
    current->GetColor(vi_cnvso::kKindText, color);
    current->SetColor(vi_cnvso::kKindInk, color);
  }
  AttributePanel->Refresh();
}

}  // namespace vi_cnvsi
