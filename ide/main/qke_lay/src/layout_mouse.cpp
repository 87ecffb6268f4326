// The layout editor's input: which view gets an event first, selecting by
// click (Shift toggles, locked instruments never), the rubber band in two
// passes, the activation records for the window's object menu and
// properties, and the right release.
#include <algorithm>
#include <cstdlib>

#include "qk_tool/instrument_views.h"
#include "qke_com/com_ide.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "views/view.h"
#include "views/vscreen.h"

namespace qke_lay {

using qk_vinst::CInstrument;
using view::TRect;

namespace {

bool Locked(const CInstrument* i) { return i != nullptr && (i->State & kLockBits); }
bool IsPanel(const CInstrument* i) { return i != nullptr && (i->InstrumentOptions & qk_vinst::ioPanel); }
// An instrument counts as hidden if either it or its view is not visible; one without a view is
// judged by its own state alone.
bool Hidden(CInstrument* i) {
  view::CView* v = qk_tool::GetViewFromInstr(i);
  return !i->IsVisible() || (v != nullptr && !v->IsVisible());
}

}  // namespace

// Takes mouse events before the views inside the editor get them. While another view has captured
// the mouse the event is left to that view. The editor handles a copy with itself as target, and
// the original is stopped whatever the copy led to.
void CLayoutEditor::PreviewInput(vcore::TEvent* event) {
  if (event == nullptr || !(event->Kind & vcore::evMouse)) return;
  if (view::MouseCapture() != nullptr && view::MouseCapture() != this) return;
  // The input of the work area and its instruments is the editor's: the
  // position from the pointer, in the editor's coordinates.
  vcore::TEvent copy = *event;
  INT x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  ConvertToRel(x, y);
  copy.Code = std::uint32_t(x);
  copy.Y = y;
  copy.Target = this;
  HandleInput(&copy);
  StopEvent(event);
}

// Drag messages and timer events are picked out first. Mouse and keyboard input goes to
// HandleInput and never straight to the base pane, and a command reaches the base only if Command
// did not take it.
void CLayoutEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evDragDrop && event->Info == qke_com::kDragMessageCode && event->Data != nullptr) {
    HandleDrag(event);
    return;
  }
  if (event->Kind == vcore::evTimer) {
    DropTimerStep();
    StopEvent(event);
    return;
  }
  if (event->Kind & (vcore::evMouse | vcore::evKeyboard)) {
    HandleInput(event);
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) && Command(event)) return;
  qke_com::CGraphicsPane::ReceiveEvent(event);
}

// Takes a position in the editor's coordinates. A work area that is not registered in the editor
// yet has nothing to hit, so the result is null.
CInstrument* CLayoutEditor::InstrumentAt(INT x, INT y) {
  if (WorkArea == nullptr || WorkArea->Owner != this) return nullptr;
  CInstrument* found = nullptr;
  if (!WorkArea->IFindInstrumentAtPosition(qk_vinst::TPoint{x - WorkArea->Rect.x, y - WorkArea->Rect.y}, found))
    return nullptr;
  return found;
}

// The frame's rectangle counts from the work area, so both origins are subtracted. The right and
// lower edges lie outside: a frame 50 wide is hit from 0 to 49.
bool CLayoutEditor::OverFrame(const vcore::TEvent* event) const {
  if (WorkArea == nullptr || WorkArea->Owner != this || Frame->Hidden()) return false;
  const INT x = event->X() - WorkArea->Rect.x - Frame->Rect.x, y = event->Y - WorkArea->Rect.y - Frame->Rect.y;
  return x >= 0 && y >= 0 && x < Frame->Rect.w && y < Frame->Rect.h;
}

// Offers an event to the frame and the grid, each with a copy in its own coordinates, and returns
// true as soon as one takes it. The frame shows this by setting the copy's Kind to 0.
bool CLayoutEditor::OfferToOverlays(vcore::TEvent* event) {
  if (WorkArea == nullptr || WorkArea->Owner != this) return false;
  const bool mouse = (event->Kind & vcore::evMouse) != 0;
  const bool shift = mouse && (event->Modifiers() & vcore::kcShift);
  auto frame = [&] {
    if (Frame->Hidden()) return false;
    vcore::TEvent e = *event;
    if (mouse) {
      if (!(e.Kind & (vcore::evMouseDown | vcore::evMouseMove)) || !OverFrame(event)) return false;
      e.Code = std::uint32_t(e.X() - WorkArea->Rect.x - Frame->Rect.x);
      // With the work area at y -50 and the frame at 180 inside it, a press at 200 in the editor
      // is at 70 in the frame.
      e.Y -= WorkArea->Rect.y + Frame->Rect.y;
    } else if (!(e.Kind & vcore::evKeyboard)) {
      return false;
    }
    Frame->ReceiveEvent(&e);
    return e.Kind == 0;
  };
  auto grid = [&] {
    if (!mouse || !(event->Kind & (vcore::evMouseDown | vcore::evMouseMove))) return false;
    vcore::TEvent e = *event;
    e.Code = std::uint32_t(e.X() - WorkArea->Rect.x);
    e.Y -= WorkArea->Rect.y;
    return Grid->TakeEvent(e);
  };
  // The overlay lying in front is asked first. With the grid behind, a mouse event with Shift goes
  // to neither, so that a click on a selected instrument reaches SelectAt and toggles it instead
  // of starting a drag.
  if (HasFlag(Settings, lfGridUp)) return grid() || frame();
  if (shift) return false;
  return frame() || grid();
}

// Passes input down a fixed line: the work area for moves, the in-place editor, the overlays, and
// then the editor's own clicks. Whoever takes the event ends the line. A left release that gets
// this far has nothing left to do.
void CLayoutEditor::HandleInput(vcore::TEvent* event) {
  const bool press = event->Kind == vcore::evMouseDown, release = event->Kind == vcore::evMouseUp;
  const bool right = (press || release) && (event->Button() & vcore::mbRight);
  // Cleared for each press, because Press reads it after the frame has had the event and must not
  // see the answer of an earlier click.
  if (press) Frame->ReleaseTaken = false;
  if (event->Kind == vcore::evMouseMove && WorkArea != nullptr && WorkArea->Owner == this) {
    vcore::TEvent e = *event;
    e.Code = std::uint32_t(e.X() - WorkArea->Rect.x);
    e.Y -= WorkArea->Rect.y;
    WorkArea->ReceiveEvent(&e);
    if (e.Kind == 0) {
      StopEvent(event);
      return;
    }
  }
  if (Environment != nullptr && Environment->IsInPlaceEditing() && (event->Kind & vcore::evMouse) &&
      !OverFrame(event)) {
    // The in-place editor has the mouse wherever the frame does not: a
    // release or a move that began in its box ends there, and none of them
    // selects, opens a menu or starts another editor meanwhile.
    vcore::TEvent e = *event;
    INT x = e.X(), y = e.Y;
    ConvertToAbs(x, y);
    Environment->ConvertToRel(x, y);
    e.Code = std::uint32_t(x);
    e.Y = y;
    Environment->ForwardInPlaceEvent(&e);
    StopEvent(event);
    return;
  }
  if (OfferToOverlays(event)) {
    StopEvent(event);
    return;
  }
  if (event->Kind & vcore::evKeyboard) {
    qke_com::CGraphicsPane::ReceiveEvent(event);
    return;
  }
  // The second press of a double click does not go to Press, so it neither changes the selection
  // nor starts a band. It opens the properties only for the left button over an instrument while
  // the frame is shown.
  if (press && event->DoubleClick()) {
    CInstrument* under = InstrumentAt(event->X(), event->Y);
    if ((event->Button() & vcore::mbLeft) && under != nullptr && !Frame->Hidden()) {
      const bool several = Frame->Count() > 1;
      ActivateInstrument(kCmProperties, several ? nullptr : Frame->OnlySelected(), several ? akSeveral : akSingle,
                         awObject, nullptr, false, event);
    }
    StopEvent(event);
    return;
  }
  if (press) {
    Press(event);
    return;
  }
  if (release && right) {
    RightRelease(event);
    return;
  }
}

// First settles the selection, then gives the press to the frame for a drag, and after that sends
// an object command or starts the rubber band. The instrument under the pointer is looked up once
// at the beginning, so all the steps speak of the same one.
void CLayoutEditor::Press(vcore::TEvent* event) {
  const bool right = (event->Button() & vcore::mbRight) != 0;
  if (!right) Select();
  // A right press ignores the modifier keys, so it never toggles or starts a band.
  const std::uint32_t mods = right ? 0 : event->Modifiers();
  const bool shift = (mods & vcore::kcShift) != 0, ctrl = (mods & vcore::kcCtrl) != 0, alt = (mods & vcore::kcAlt) != 0;
  if (WorkArea == nullptr || WorkArea->Owner != this) return;
  const INT wx = event->X() - WorkArea->Rect.x, wy = event->Y - WorkArea->Rect.y;
  const bool onGuide = HasFlag(Settings, lfShowGuides) && Grid->LineAt(wx, wy) != nullptr;
  CInstrument* under = InstrumentAt(event->X(), event->Y);
  // Alt, or a guide line lying in front, leaves the selection as it is and only updates the
  // commands.
  if (alt || (onGuide && HasFlag(Settings, lfGridUp))) {
    UpdateEditCommands();
  } else {
    const bool inFrame = !Frame->Hidden() && wx >= Frame->Rect.x && wy >= Frame->Rect.y &&
                         wx < Frame->Rect.x + Frame->Rect.w && wy < Frame->Rect.y + Frame->Rect.h;
    // A right press inside the frame keeps the selection, so that the menu on release can apply to
    // several instruments. Anywhere else it selects what is under the pointer, as a left press
    // does.
    if (right && inFrame && Frame->Count() != 0) {
      if (under != nullptr) Select();
    } else {
      SelectAt(under, shift, onGuide);
      UpdateEditCommands();
    }
  }
  // The press again to the frame: a drag of the (new) selection.
  if (!Frame->Hidden() && !right) {
    vcore::TEvent e = *event;
    // The position is worked out from the frame's rectangle only now, since SelectAt may just have
    // moved the frame to another instrument.
    e.Code = std::uint32_t(wx - Frame->Rect.x);
    e.Y = wy - Frame->Rect.y;
    if (e.X() >= 0 && e.Y >= 0 && e.X() < Frame->Rect.w && e.Y < Frame->Rect.h) {
      Frame->ReceiveEvent(&e);
      if (e.Kind == 0) {
        StopEvent(event);
        return;
      }
    }
  }
  if (under != nullptr && !alt) {
    // If the frame already consumed the release during a drag, the click is over and no object
    // command follows.
    if (Frame->Count() == 1 && !right && !Frame->ReleaseTaken) {
      ObjectCommand(true, false, shift, nullptr, akNone, 0, awObject, nullptr, event);
    } else if (right && Locked(under)) {
      Select();
      const bool menuOption = Environment != nullptr && (Environment->EditorOptions & qke_com::eoMenuAboveVisual);
      ObjectCommand(false, false, !menuOption, under, akLocked, 0, awObject, nullptr, event);
    }
    StopEvent(event);
    return;
  }
  // The band starts on an empty place, or with Alt over an instrument as well, which is the way to
  // draw one inside a panel.
  if (!right && (under == nullptr || alt)) RubberBand(wx, wy, under, shift, ctrl);
  StopEvent(event);
}

// ObjectCommand gets the position in absolute coordinates here, and a place without an instrument
// is passed on as awEmpty.
void CLayoutEditor::RightRelease(vcore::TEvent* event) {
  CInstrument* under = InstrumentAt(event->X(), event->Y);
  vcore::TEvent e = *event;
  INT x = e.X(), y = e.Y;
  ConvertToAbs(x, y);
  e.Code = std::uint32_t(x);
  e.Y = y;
  ObjectCommand(false, false, (event->Modifiers() & vcore::kcShift) != 0, under, akNone, 0,
                under != nullptr ? awObject : awEmpty, nullptr, &e);
  StopEvent(event);
}

// A click on an empty place clears the selection, but not with Shift or on a guide line. A locked
// instrument changes nothing, not even the present selection.
void CLayoutEditor::SelectAt(CInstrument* instrument, bool shift, bool onGuide) {
  if (instrument == nullptr) {
    if (shift || onGuide) return;
    Frame->Empty();
    Frame->Refresh(true, false);
    Mark->Erase(false);
    if (Environment != nullptr) Environment->ShowStatusRects(nullptr, nullptr, false);
    return;
  }
  if (Locked(instrument)) return;
  // This notes whether the frame had handles before the click, so it has to run before fsResizable
  // is set for the new selection further down.
  if (Frame->FrameState & qke_zoom::fsResizable) Frame->FrameState |= qke_zoom::fsHandlesAllowedAtHide;
  else Frame->FrameState &= ~qke_zoom::fsHandlesAllowedAtHide;
  bool removed = false;
  if (shift) {
    if (Frame->IsSelected(instrument)) {
      Frame->Remove(instrument);
      removed = true;
    } else {
      Frame->AddOrdered(instrument, true);
    }
  } else {
    Frame->Empty();
    Frame->Append(instrument);
  }
  // Only a fixed-size instrument clicked alone has no handles.
  if (!shift && (instrument->InstrumentOptions & qk_vinst::ioFixedSize)) Frame->FrameState &= ~qke_zoom::fsResizable;
  else Frame->FrameState |= qke_zoom::fsResizable;
  Frame->Refresh(true, false);
  // An instrument just toggled off is not reported to the other panes as selected.
  if (!removed) PassSelection(instrument, false);
}

// --- Rubber band ------------------------------------------------------------------------

void CLayoutEditor::RubberBand(INT x, INT y, CInstrument* under, bool shift, bool ctrl) {
  TRect band{x, y, 0, 0};
  bool shown = false;
  // Draws in exclusive-or mode, so a second call with the same band erases the first. The uprights
  // leave out the top and bottom rows, since a corner drawn twice would vanish. A band from 100,
  // 50 drawn to 70, 70 has its rows at 50 and 70 and its uprights from 51 to 69.
  auto draw = [&] {
    if (!WorkArea->InitGC()) return;
    vgr::TGContext* previous = vgr::GetPGraphicsContext();
    vgr::TGContext gc = *previous;
    gc.InkColor = qke_zoom::kTrackingInk;
    gc.InkStyle = vgr::isDot;
    gc.InkWidth = 1;
    gc.WriteMode = vgr::wmXor;
    vgr::SetGContext(&gc);
    const INT l = std::min(band.x, band.x + band.w), t = std::min(band.y, band.y + band.h);
    const INT r = std::max(band.x, band.x + band.w), b = std::max(band.y, band.y + band.h);
    vgr::Line(l, t, r, t);
    if (b > t) vgr::Line(l, b, r, b);
    if (b - 1 > t) {
      vgr::Line(l, t + 1, l, b - 1);
      if (r > l) vgr::Line(r, t + 1, r, b - 1);
    }
    vgr::SetGContext(previous);
    WorkArea->DoneGC();
  };
  BeginCaptureMouse();
  view::QueueCapturedInput(true);
  bool moved = false;
  for (bool done = false; !done;) {
    vcore::TEvent e;
    if (!WaitForEvent(e) || view::Terminating()) break;
    if (e.Target != this) {
      // The loop runs inside the press handler, so events for other views have to be passed on
      // here or they would be lost while the band is open.
      if (e.Target != nullptr) e.Target->ReceiveEvent(&e);
      continue;
    }
    if (e.Kind & vcore::evKeyboard) {
      view::GiveBackKey(e);
      continue;
    }
    if (e.Kind == vcore::evMouseUp) break;
    if (e.Kind != vcore::evMouseMove) continue;
    const INT px = e.X() - WorkArea->Rect.x, py = e.Y - WorkArea->Rect.y;
    // Small movements within the threshold do not open a band, but once it is open it follows each
    // move, even back to its starting point.
    if (!moved && std::abs(px - x) <= qke_zoom::kDragThreshold && std::abs(py - y) <= qke_zoom::kDragThreshold) continue;
    moved = true;
    // The old band must be erased before its size changes, as only the same rectangle drawn again
    // removes it.
    if (shown) draw();
    band.w = px - x;
    band.h = py - y;
    draw();
    shown = true;
  }
  EndCaptureMouse();
  if (!moved) return;
  if (shown) draw();
  // A band drawn to the left or upwards has a negative size. From x 100 with w -30 it becomes x 70
  // with w 30, which the search needs.
  if (band.w < 0) {
    band.x += band.w;
    band.w = -band.w;
  }
  if (band.h < 0) {
    band.y += band.h;
    band.h = -band.h;
  }
  if (!shift) Frame->Empty();
  CInstrument* root = under != nullptr ? under : WorkArea;
  bool selected = false, closed = false;
  // The first pass takes instruments other than panels only if they lie directly in the root,
  // which is the instrument under the starting point or else the work area. If it selects nothing,
  // the second pass drops that condition.
  SearchBand(WorkArea, band, true, ctrl, root, selected, closed);
  if (!selected) {
    closed = false;
    SearchBand(WorkArea, band, false, ctrl, root, selected, closed);
  }
  if (selected) {
    Frame->Refresh(true, false);
    UpdateEditCommands();
  }
}

// Returns whether the node itself should be selected; the caller adds it, which is why the work
// area is never added. Panels are searched from the inside out, and the first level with a hit
// sets closed, so no level above adds anything and the instruments chosen share one owner.
bool CLayoutEditor::SearchBand(CInstrument* node, const TRect& band, bool firstPass, bool ctrl, CInstrument* root,
                               bool& selected, bool& closed) {
  TRect at;
  if (!RectInWorkArea(WorkArea, node, at)) return false;
  // A window instrument's own coordinates start at its window's client
  // area (its area there covers the whole window).
  if (view::CView* v = qk_tool::GetViewFromInstr(node); v != nullptr && v != node) {
    std::int32_t cx = 0, cy = 0;
    v->GetClientOffset(cx, cy);
    at.x += cx;
    at.y += cy;
  }
  // The band in the node's own coordinates.
  const TRect own{band.x - at.x, band.y - at.y, band.w, band.h};
  if (node != WorkArea) {
    if (Hidden(node)) return false;
    if (!node->ITestRectangle(own, !selected || ctrl)) return false;
  }
  // Once an instrument of a level is chosen, later panels on that level are not opened any more
  // but judged as a whole.
  if (!selected && IsPanel(node)) {
    bool level = false;
    DWORD cursor = 0;
    CInstrument* child = nullptr;
    while (node->IEnumerate(cursor, child)) {
      // A locked instrument is passed over together with everything inside it.
      if (Locked(child)) continue;
      if (SearchBand(child, band, firstPass, ctrl, root, selected, closed) && !closed) {
        Frame->AddOrdered(child, true);
        selected = true;
        level = true;
      }
    }
    if (level) {
      closed = true;
      return true;
    }
  }
  if (node == WorkArea) return false;
  if (firstPass && !IsPanel(node) && node->PVOwner != root) return false;
  // With Ctrl the test already passed above is enough; without it the node must also pass the one
  // with false.
  return ctrl || node->ITestRectangle(own, false);
}

// --- Activation records -------------------------------------------------------------------

void CLayoutEditor::ObjectCommand(bool firstFlag, bool secondFlag, bool invert, CInstrument* instrument,
                                  DWORD objectKind, DWORD item, DWORD subjectKind, const char* text,
                                  vcore::TEvent* event) {
  (void)item;
  DWORD flags = 0;
  auto ownerFlags = [&](CInstrument* i) {
    CInstrument* owner = i != nullptr ? i->PVOwner : nullptr;
    if (owner == nullptr) return;
    if (owner->InstrumentOptions & qk_vinst::ioAcceptsPanels) flags |= afOwnerAcceptsPanels;
    if (owner->PVOwner != nullptr) flags |= afOwnerHasOwner;
  };
  if (objectKind == akLocked) {
    if (instrument != nullptr && (instrument->State & (1u << 10))) flags |= afLockedA;
    if (instrument != nullptr && (instrument->State & (1u << 11))) flags |= afLockedB;
  } else if (subjectKind == awEmpty || Frame->Count() == 0) {
    objectKind = akEmpty;
    instrument = nullptr;
    subjectKind = awEmpty;
  } else if (Frame->Count() == 1) {
    objectKind = akSingle;
    instrument = Frame->OnlySelected();
    if (IsPanel(instrument)) flags |= afPanel;
    ownerFlags(instrument);
    if (qk_tool::CheckMinWindowSize(false, instrument)) flags |= afWindowable;
  } else {
    objectKind = akSeveral;
    instrument = nullptr;
    ownerFlags(Frame->FirstSelected());
  }
  qke_com::CGraphicsPane::ObjectCommand(firstFlag, secondFlag, invert, instrument, objectKind, flags, subjectKind,
                                        text, event);
}

}  // namespace qke_lay
