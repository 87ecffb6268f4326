// The grid view (the grid as points or lines, the guide lines, and
// dragging a guide line, a template making a new one) and the mark frame
// (the dotted outline of one instrument).
#include <algorithm>
#include <cstdlib>

#include "qk_main/core.h"
#include "qke_com/com_ide.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "rtbase/storage.h"
#include "views/view.h"
#include "views/vscreen.h"

namespace qke_lay {

using view::TRect;


// --- Grid view ---------------------------------------------------------------------------

CGridView::CGridView() {
  // The context is copied from the program background when there is one, otherwise from the stock
  // default. If neither exists, OwnContext keeps its initial state.
  vgr::TGContext* base = qk_main::PBackground != nullptr ? qk_main::PBackground->GetPGContext(qk_main::PBackground->GCKind)
                                                         : vcore::GCArray(view::gckDefault);
  if (base != nullptr) OwnContext = *base;
  OwnContext.InkColor = 0xFFFFFF;
  OwnContext.Flags = 0;
  // PGContext points into this object, so the context lives exactly as long as the view does.
  PGContext = &OwnContext;
  Options &= ~view::ofSelectable;
}

void CGridView::PaintView() {
  // The clip is widened by one pixel on each side. With bounds 0 to 99 it starts at -1 and is 102
  // wide, so positions -1 to 100 count as inside.
  const TRect clip{vgr::GetMinX() - 1, vgr::GetMinY() - 1, vgr::GetMaxX() - vgr::GetMinX() + 3,
                   vgr::GetMaxY() - vgr::GetMinY() + 3};
  PaintArea(clip);
}

void CGridView::PaintArea(const TRect& clip) {
  if (Settings == nullptr) return;
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  // A local copy is installed, so the colour and style changes below reach the drawing calls
  // without altering OwnContext. As gc dies with this call, the previous context must be put back
  // before returning.
  vgr::TGContext gc = OwnContext;
  vgr::SetGContext(&gc);
  const TLayoutSettings& s = *Settings;
  const INT right = clip.x + clip.w, bottom = clip.y + clip.h;
  // The step check also guards the divisions below against a zero step.
  if (HasFlag(Settings, lfShowGrid) && s.GridStepX > 0 && s.GridStepY > 0) {
    gc.InkColor = s.GridColor;
    gc.InkStyle = vgr::isSolid;
    gc.WriteMode = vgr::wmPaint;
    // Drawing starts from a grid position near the clip's edge instead of from zero. With clip.x
    // 25, step 8 and offset 3, x0 is 24 + 3 = 27, and the position before it, 19, lies left of the
    // clip.
    const INT x0 = (clip.x / s.GridStepX) * s.GridStepX + s.GridOffsetX;
    const INT y0 = (clip.y / s.GridStepY) * s.GridStepY + s.GridOffsetY;
    if (HasFlag(Settings, lfGridPoints)) {
      for (INT y = y0; y <= bottom; y += s.GridStepY)
        for (INT x = x0; x <= right; x += s.GridStepX) vgr::Plot(x, y);
    } else {
      // Lines run the full height or width of the view, while the clip limits which of them are
      // drawn.
      for (INT x = x0; x <= right; x += s.GridStepX) vgr::Line(x, 0, x, Rect.h - 1);
      for (INT y = y0; y <= bottom; y += s.GridStepY) vgr::Line(0, y, Rect.w - 1, y);
    }
  }
  if (HasFlag(Settings, lfShowGuides)) {
    gc.WriteMode = vgr::wmCopy;
    gc.InkStyle = vgr::isDot;
    gc.InkColor = s.GuideColor;
    for (CGuideLine* line : s.Lines()) {
      if (line->Horizontal) {
        if (line->Position >= clip.y && line->Position < bottom) vgr::Line(0, line->Position, Rect.w - 1, line->Position);
      } else if (line->Position >= clip.x && line->Position < right) {
        vgr::Line(line->Position, 0, line->Position, Rect.h - 1);
      }
    }
  }
  vgr::SetGContext(previous);
}

// Returns the first line in list order within kGuideGrab pixels of the point, measured across the
// line, so where two guides cross the earlier one wins.
CGuideLine* CGridView::LineAt(INT x, INT y) const {
  if (Settings == nullptr) return nullptr;
  const bool shown = HasFlag(Settings, lfShowGuides);
  for (CGuideLine* line : Settings->Lines()) {
    if (line->Enabled && !shown) return nullptr;
    const INT d = line->Horizontal ? std::abs(y - line->Position) : std::abs(x - line->Position);
    if (d <= kGuideGrab) return line;
  }
  return nullptr;
}

void CGridView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  TakeEvent(*event);
}

// Returns true when the event was used, and in that case it has been stopped. On false the event
// is left as it came. A non-null line from LineAt also proves that Settings is set, which the code
// below relies on.
bool CGridView::TakeEvent(vcore::TEvent& event) {
  if (!(event.Kind & (vcore::evMouseMove | vcore::evMouseDown))) return false;
  // The event's position is the work area's (the view covers it).
  CGuideLine* line = LineAt(event.X(), event.Y);
  if (line == nullptr) return false;
  if (event.Kind == vcore::evMouseMove) {
    vgr::SetStockMouse(line->Horizontal ? kHorizontalGuideCursor : kVerticalGuideCursor);
    StopEvent(&event);
    return true;
  }
  if (!(event.Button() & vcore::mbLeft)) return false;
  // The double click is tested before dragging, so it opens the properties and does not enter the
  // drag loop.
  if (event.DoubleClick()) {
    if (Editor != nullptr) Editor->ActivateInstrument(kCmProperties, nullptr, akEmpty, awEmpty, nullptr, false, &event);
    StopEvent(&event);
    return true;
  }
  // Shift, or a line that is not Enabled, leaves the grabbed line where it is and drags a new
  // enabled one created at the same position and direction.
  if ((event.Modifiers() & vcore::kcShift) || !line->Enabled) {
    auto* fresh = new CGuideLine(true, line->Horizontal != 0, line->Position);
    Settings->AddLine(fresh);
    line = fresh;
  }
  StopEvent(&event);
  // DragLine may delete the line, so it must not be touched after this call.
  DragLine(line, event.X(), event.Y);
  return true;
}

// Runs its own event loop until the mouse button is released, waiting fails or the program
// terminates. The line moves by differences between successive positions, so it keeps its distance
// from the pointer.
void CGridView::DragLine(CGuideLine* line, INT startX, INT startY) {
  if (Editor == nullptr || WorkArea == nullptr) return;
  qke_com::CcomIDE* ide = Editor->Environment;
  Editor->BeginCaptureMouse();
  view::QueueCapturedInput(true);
  bool started = false;
  INT lastX = startX, lastY = startY;
  // The band is worked out from the line's current position at each call, so it has to be
  // invalidated once before a move and once after it.
  auto band = [&] {
    return line->Horizontal ? TRect{0, line->Position, WorkArea->Rect.w, 1}
                            : TRect{line->Position, 0, 1, WorkArea->Rect.h};
  };
  for (bool done = false; !done;) {
    vcore::TEvent e;
    if (!WaitForEvent(e) || view::Terminating()) break;
    // Events for other targets are passed on, so the rest of the program keeps working during the
    // drag.
    if (e.Target != Editor) {
      if (e.Target != nullptr) e.Target->ReceiveEvent(&e);
      continue;
    }
    INT x = lastX, y = lastY;
    if (e.Kind & vcore::evKeyboard) {
      // The arrows step the line; the user's other keys go back to the window.
      const std::uint32_t vk = vcore::KeyVirtual(e.Code);
      if (vk < vcore::VK_LEFT || vk > vcore::VK_DOWN) {
        view::GiveBackKey(e);
        continue;
      }
      // The release of an arrow key is swallowed here without moving anything.
      if (!(e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat))) continue;
      const INT step = (e.Code & vcore::kcCtrl) ? qke_zoom::kCtrlStepFactor : 1;
      if (vk == vcore::VK_LEFT) x -= step;
      else if (vk == vcore::VK_RIGHT) x += step;
      else if (vk == vcore::VK_UP) y -= step;
      else if (vk == vcore::VK_DOWN) y += step;
      // The pointer is moved by the same step, so that a following mouse move does not pull the
      // line back.
      INT mx = 0, my = 0;
      vcore::GetMouseXY(mx, my);
      vcore::SetMouseXY(mx + x - lastX, my + y - lastY);
    } else if (e.Kind == vcore::evMouseUp) {
      done = true;
      continue;
    } else if (e.Kind == vcore::evMouseMove) {
      x = e.X() - WorkArea->Rect.x;
      y = e.Y - WorkArea->Rect.y;
    } else {
      continue;
    }
    // Until the threshold is passed in one direction, lastX and lastY stay at the start. The first
    // real step therefore carries the whole distance: from startY 50 to y 60 a horizontal line at
    // 100 goes to 110.
    if (!started && std::abs(x - startX) <= qke_zoom::kDragThreshold && std::abs(y - startY) <= qke_zoom::kDragThreshold)
      continue;
    started = true;
    const INT d = line->Horizontal ? y - lastY : x - lastX;
    lastX = x;
    lastY = y;
    if (d == 0) continue;
    WorkArea->InvalidateRect(band());
    line->Position += d;
    if (ide != nullptr) {
      // A negative position lies outside the work area, so the display is cleared instead of
      // showing it.
      if (line->Position >= 0) ide->ShowGuideLinePosition(line->Position, line->Horizontal == 0);
      else ide->ClearGuideLinePosition();
    }
    WorkArea->InvalidateRect(band());
  }
  Editor->EndCaptureMouse();
  if (ide != nullptr) ide->ClearGuideLinePosition();
  // A line dragged out of the visible part of the editor goes.
  const INT visible = line->Horizontal ? Editor->Rect.h - WorkArea->Rect.y : Editor->Rect.w - WorkArea->Rect.x;
  if (line->Enabled && (line->Position < 0 || line->Position > visible)) {
    // Invalidated before the deletion, because band reads the line.
    WorkArea->InvalidateRect(band());
    for (vlist::CListElem* e = Settings->GuideLines.first; e != nullptr; e = e->next)
      if (e == line) {
        Settings->GuideLines.Locate(e);
        Settings->GuideLines.Remove();
        delete line;
        // The loop has to end here, since e is the deleted line and its next pointer is gone.
        break;
      }
  }
}

// --- Mark frame ---------------------------------------------------------------------------

CMarkFrame::CMarkFrame() { Options &= ~view::ofSelectable; }

// Invalidates four strips one pixel thick, so the marked instrument's interior need not be
// repainted. For a frame at 10, 20 sized 100 by 50 the bottom strip is at y 69 and the right one
// at x 109. It works from Rect, which must still hold the position concerned.
void CMarkFrame::InvalidateSides() {
  if (Owner == nullptr) return;
  const TRect r = Rect;
  for (const TRect& side : {TRect{r.x, r.y, r.w, 1}, TRect{r.x, r.y + r.h - 1, r.w, 1}, TRect{r.x, r.y, 1, r.h},
                            TRect{r.x + r.w - 1, r.y, 1, r.h}}) {
    Owner->InvalidateRect(side);
    if (Editor != nullptr) Editor->InvalidateOutside(side);
  }
}

void CMarkFrame::Mark(qk_vinst::CInstrument* instrument, bool force) {
  if (instrument == nullptr || instrument == Marked || Editor == nullptr) return;
  TRect r;
  // When no rectangle can be found, the present mark stays as it is.
  if (!RectInWorkArea(Editor->WorkArea, instrument, r)) return;
  // A frame shown elsewhere moves to the instrument; one that was hidden
  // stays so (unless forced) while the work area is not selected.
  const bool wasShown = Shown != 0;
  // Erasing comes before Rect is replaced, so the old sides are invalidated, and before Marked is
  // set, because Erase clears it.
  if (wasShown) Erase(false);
  Marked = instrument;
  if (!force && !wasShown && Editor->WorkArea != nullptr && !Editor->WorkArea->IsSelected()) return;
  Rect = r;
  Shown = 1;
  // A new mark cancels an erase that was still waiting.
  PendingErase = 0;
  InvalidateSides();
}

// A deferred erase forgets the instrument at once but leaves the frame on screen with PendingErase
// set. A later call with false takes it down.
void CMarkFrame::Erase(bool deferred) {
  Marked = nullptr;
  if (!Shown) return;
  if (deferred) {
    PendingErase = 1;
    return;
  }
  Shown = 0;
  PendingErase = 0;
  InvalidateSides();
}

void CMarkFrame::PaintView() {
  if (!Shown) return;
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // The current context is changed in place here, so its whole content is saved and written back
  // at the end.
  const vgr::TGContext saved = *gc;
  gc->InkColor = kMarkInk;
  gc->InkStyle = vgr::isDot;
  gc->WriteMode = vgr::wmCopy;
  gc->InkWidth = 1;
  vgr::Line(0, 0, Rect.w - 1, 0);
  vgr::Line(0, Rect.h - 1, Rect.w - 1, Rect.h - 1);
  vgr::Line(0, 0, 0, Rect.h - 1);
  vgr::Line(Rect.w - 1, 0, Rect.w - 1, Rect.h - 1);
  *gc = saved;
}

}  // namespace qke_lay
