// The drawing editor's selection: hit tests through the stacking order and
// into groups, clicks, the multi-selection container with its members kept
// in stacking order, the rubber band, and what the view updates when the
// selection changes (commands, fill-mode buttons, status, attributes).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"
#include "views/vmenu.h"
#include "views/vtool.h"

namespace vi_cnvsi {

using vcore::TRect;
using vi_cnvso::CDrawGroup;
using vi_cnvso::CDrawReference;
using vi_cnvso::CDrawSelection;
using vi_cnvso::TDrawPoint;

namespace {

const char* const kBandCaption = "Vybírací rámeček: "_cz;
const char* const kCountCaption = "Počet vybraných objektů: "_cz;
// Highest index, not a size: the status buffer is declared one larger, 64 chars, to leave room for
// the terminator.
inline constexpr DWORD kDescriptionHigh = 63;
// The ten lowest bits set. The same mask goes to EnsureAttributes and CopyMaskedTo, so what is
// prepared and what is copied stay in step.
inline constexpr DWORD kAllAttributes = 1023;

// The commands that need a selection.
constexpr DWORD kSelectionCommands[] = {kCmdDelete,   kCmdBringToFront, kCmdSendToBack, kCmdBringForward,
                                        kCmdSendBackward, kCmdProperties, kCmdDuplicate, kCmdMirrorH,
                                        kCmdMirrorV, kCmdRotateLeft};

// Walks a list from the top: the first object containing the point.
CDrawObject* TopmostIn(vlist::CBList& list, INT x, INT y) {
  // The last element is the top of the stacking order, so the walk runs backwards.
  for (vlist::CBListElem* e = list.last; e; e = e->prev) {
    auto* o = static_cast<CDrawObject*>(e);
    if (o->HitTest(x, y)) return o;
  }
  return nullptr;
}

}  // namespace

bool CDrawingEditor::IsContainer(const CDrawObject* object) const {
  return object && object->Kind == vi_cnvso::kObjectSelection;
}

CDrawSelection* CDrawingEditor::Container() const {
  return IsContainer(Selection) ? static_cast<CDrawSelection*>(Selection) : nullptr;
}

// Sums the origins of the groups around the object, innermost first; the object's own origin is
// not included. With a parent at 10,5 inside a group at 100,50 the result is 110,55. Top-level
// objects and null give 0,0.
void CDrawingEditor::GroupOffset(const CDrawObject* object, INT& dx, INT& dy) const {
  dx = dy = 0;
  if (!object) return;
  for (CDrawGroup* g = object->Parent; g; g = g->Parent) {
    dx += g->Origin[0].Screen;
    dy += g->Origin[1].Screen;
  }
}

// On a miss, object is null. With deep set, the search goes down through nested groups, making the
// point relative to each group's origin before its members are tested.
bool CDrawingEditor::HitTest(INT x, INT y, bool deep, CDrawObject*& object) {
  object = TopmostIn(Objects, x, y);
  if (!object) return false;
  while (deep && object->Kind == vi_cnvso::kObjectGroup) {
    auto* g = static_cast<CDrawGroup*>(object);
    x -= g->Origin[0].Screen;
    y -= g->Origin[1].Screen;
    CDrawObject* child = TopmostIn(g->Members, x, y);
    // A group hit where none of its members contains the point stays the answer itself.
    if (!child) break;
    object = child;
  }
  return true;
}

// Tells whether the walk from the top reaches target before an object that contains the point. It
// does not test target itself, so true does not mean the point lies in it; SelectionPress calls
// HitObject first for that. On false, object is the last object hit on the way down, or null if
// there was none.
bool CDrawingEditor::IsTopmostAt(INT x, INT y, bool deep, CDrawObject*& object, CDrawObject* target) {
  object = nullptr;
  vlist::CBList* list = &Objects;
  for (;;) {
    vlist::CBListElem* e = list->last;
    for (; e; e = e->prev) {
      auto* o = static_cast<CDrawObject*>(e);
      // Compared before the hit test, so a target that is itself a group is found here and not
      // entered.
      if (o == target) {
        object = o;
        return true;
      }
      if (o->HitTest(x, y)) break;
    }
    if (!e) return false;
    auto* o = static_cast<CDrawObject*>(e);
    object = o;
    // Only a group can still hold the target further down; anything else hit here covers it.
    if (!deep || o->Kind != vi_cnvso::kObjectGroup) return false;
    auto* g = static_cast<CDrawGroup*>(o);
    x -= g->Origin[0].Screen;
    y -= g->Origin[1].Screen;
    list = &g->Members;
  }
}

// For a container, the topmost top-level object under the point must be one of the members. A
// single selection may sit inside groups, so the deep walk looks for it.
bool CDrawingEditor::SelectionTopmostAt(INT x, INT y) {
  CDrawObject* top = nullptr;
  if (CDrawSelection* c = Container()) {
    HitTest(x, y, false, top);
    return top && c->HasMember(top);
  }
  return Selection && IsTopmostAt(x, y, true, top, Selection);
}

// Takes view coordinates. A member's coordinates are relative to its group, so the offset is
// subtracted here and added back in ObjectArea.
bool CDrawingEditor::HitObject(CDrawObject* object, INT x, INT y) {
  if (!object) return false;
  INT dx = 0, dy = 0;
  GroupOffset(object, dx, dy);
  return object->HitTest(x - dx, y - dy);
}

bool CDrawingEditor::HitHandle(CDrawObject* object, INT x, INT y) {
  if (!object) return false;
  INT dx = 0, dy = 0;
  GroupOffset(object, dx, dy);
  return object->HitHandle(x - dx, y - dy);
}

void CDrawingEditor::ObjectArea(CDrawObject* object, TRect& r) {
  r = {};
  if (!object) return;
  object->GetPaintBounds(r);
  INT dx = 0, dy = 0;
  GroupOffset(object, dx, dy);
  r.x += dx;
  r.y += dy;
}

void CDrawingEditor::InvalidateArea(const TRect& rect) {
  // Widens the area by 2 pixels at the left and top and 3 at the right and bottom: x=10, w=20
  // becomes x=8, w=25.
  InvalidateRect(TRect{rect.x - 2, rect.y - 2, rect.w + 5, rect.h + 5});
}

void CDrawingEditor::InvalidateObject(CDrawObject* object) {
  if (!object) return;
  TRect r;
  ObjectArea(object, r);
  InvalidateArea(r);
}

// Disposes only of multi-selection containers; an ordinary object is left alone, since it belongs
// to the drawing. Callers move Selection elsewhere first, so that it does not point at a disposed
// container.
void CDrawingEditor::DropContainer(CDrawObject* old) {
  if (!IsContainer(old)) return;
  if (Objects.Locate(old)) Objects.Remove();
  vi_cnvso::DisposeDrawObject(old);
}

void CDrawingEditor::SetSelection(CDrawObject* object) {
  // Also keeps a container that is selected again from being disposed of below.
  if (object == Selection) return;
  CDrawObject* old = Selection;
  // Must come before DropContainer, because the area is read from the old object.
  if (old) InvalidateObject(old);
  Selection = nullptr;
  DropContainer(old);
  RepaintNow();
  Selection = object;
  if (object) InvalidateObject(object);
  SelectionChanged();
}

// With add, the object joins or leaves the selection; without it, it replaces the selection. A
// null object clears the selection, or changes nothing when add is set.
void CDrawingEditor::ClickSelect(CDrawObject* object, bool add) {
  if (object && Selection) {
    InvalidateObject(Selection);
    if (add && IsContainer(Selection)) {
      ToggleMember(object);
    } else if (add && Selection == object) {
      ClearSelection();
    } else if (add) {
      auto* c = static_cast<CDrawSelection*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectSelection));
      if (!c) return;
      c->SetZoom(ZoomX, ZoomY);
      // The single selection becomes the first member, so ToggleMember has something to order the
      // new object against. The branch above has ruled out that both are the same object, so the
      // toggle inserts.
      c->AddMember(Selection);
      c->CalcBounds();
      Selection = c;
      ToggleMember(object);
    } else if (!(IsContainer(Selection) && Container()->HasMember(object))) {
      ClearSelection();
      Selection = object;
    }
    if (add) SelectionChanged();
    if (Selection) InvalidateObject(Selection);
    if (!add) SelectionChanged();
    return;
  }
  // Reached only while nothing is selected, so there is no old area to invalidate.
  if (object) {
    Selection = object;
    SelectionChanged();
    InvalidateObject(object);
    return;
  }
  if (!add && Selection) {
    InvalidateObject(Selection);
    CDrawObject* old = Selection;
    Selection = nullptr;
    DropContainer(old);
    RepaintNow();
    SelectionChanged();
  }
}

// Adds or removes a member of the current container; does nothing when the selection is not a
// container. It may dispose of the container, so callers must read Selection again afterwards.
void CDrawingEditor::ToggleMember(CDrawObject* object) {
  CDrawSelection* c = Container();
  if (!c || !object) return;
  if (c->HasMember(object)) {
    c->RemoveMember(object);
    c->CalcBounds();
    // A container is not kept for one member: that member becomes the selection itself.
    if (c->References.count == 1) {
      CDrawObject* left = nullptr;
      c->GetFirstMember(left);
      // Last use of the container's bounds; it is gone after DropContainer.
      InvalidateObject(c);
      Selection = left;
      DropContainer(c);
      InvalidateObject(left);
      SelectionChanged();
    }
    return;
  }
  // In stacking order: before the first member that lies above the object.
  vlist::CBListElem* before = nullptr;
  bool passed = false;
  // Passes the object in the drawing's list, then looks for the next one above it that is a
  // member. With A, B, C, D from bottom to top and members A and D, adding B skips C and stops at
  // D, giving A, B, D. An object not in this list, such as a group's member, leaves before null.
  for (vlist::CBListElem* e = Objects.first; e && !before; e = e->next) {
    if (e == object) {
      passed = true;
      continue;
    }
    if (!passed) continue;
    for (vlist::CBListElem* r = c->References.first; r; r = r->next)
      if (static_cast<CDrawReference*>(r)->Object == e) {
        before = r;
        break;
      }
  }
  c->References.Locate(before);  // none: the new member goes last
  c->InsertMember(object);
  c->CalcBounds();
}

// The toolbar and the menu are each optional and are updated independently.
void CDrawingEditor::EnableCommand(DWORD command, bool enabled) {
  if (ToolBar) enabled ? ToolBar->Enable(command) : ToolBar->Disable(command);
  if (Menu) enabled ? Menu->Enable(command) : Menu->Disable(command);
}

// Checks one button and unchecks the other two: mode 3 is border and fill, 2 is fill, and any
// other value counts as outline.
void CDrawingEditor::ShowModeButtons(DWORD mode) {
  if (!Palette) return;
  const DWORD pressed = mode == 3 ? kCmdModeBorderFill : mode == 2 ? kCmdModeFill : kCmdModeOutline;
  for (DWORD c : {kCmdModeOutline, kCmdModeBorderFill, kCmdModeFill}) c == pressed ? Palette->Check(c) : Palette->Uncheck(c);
}

// Runs after ShowModeButtons, because it also unchecks what it disables. A text object with mode 3
// first gets the border-fill button checked, then loses it here.
void CDrawingEditor::EnableModeButtons(INT kind) {
  if (!Palette) return;
  const auto off = [&](DWORD c) {
    Palette->Uncheck(c);
    Palette->Disable(c);
  };
  if (IsFillableKind(kind)) {
    Palette->Enable(kCmdModeFill);
    if (Selection && Selection->Kind == vi_cnvso::kObjectText)
      off(kCmdModeBorderFill);
    else
      Palette->Enable(kCmdModeBorderFill);
  } else {
    off(kCmdModeBorderFill);
    off(kCmdModeFill);
  }
  if (IsBorderOnlyKind(kind) || kind == vi_cnvso::kObjectText)
    Palette->Enable(kCmdModeOutline);
  else
    off(kCmdModeOutline);
}

// Call it once Selection has its new value. Without a selection, the mode buttons follow the
// current tool and the attribute panel keeps its contents.
void CDrawingEditor::SelectionChanged() {
  if (Selection) {
    ShowModeButtons(DWORD(Selection->Look));
    EnableModeButtons(Selection->Kind);
  } else {
    EnableModeButtons(ToolKind(Tool));
  }
  for (DWORD c : kSelectionCommands) EnableCommand(c, Selection != nullptr);
  if (!Selection) {
    EnableCommand(kCmdGroup, false);
    EnableCommand(kCmdUngroup, false);
    SetStatusMessage("");
    return;
  }
  EnableCommand(kCmdGroup, IsContainer(Selection));
  EnableCommand(kCmdUngroup, Selection->Kind == vi_cnvso::kObjectGroup);
  if (CDrawSelection* c = Container()) {
    const std::string text = std::string(kCountCaption) + std::to_string(c->References.count);
    SetStatusMessage(text.c_str());
  } else {
    char text[kDescriptionHigh + 1] = "";
    Selection->GetStatusText(kDescriptionHigh, text);
    SetStatusMessage(text);
  }
  // A multi-selection leaves the panel as it was, having no single set of attributes to show.
  if (AttributePanel && !IsContainer(Selection) && Selection->Attributes) {
    if (vi_cnvso::CObjectCommon* current = AttributePanel->CurrentAttributes()) {
      current->FreeAttributes(Instrument);
      current->EnsureAttributes(kAllAttributes, false);
      Selection->Attributes->CopyMaskedTo(Instrument, current, kAllAttributes, true);
      // For text, the text colour is also stored as the ink colour in the panel's copy; the object
      // itself is not changed.
      if (Selection->Kind == vi_cnvso::kObjectText) {
        DWORD color = 0;
        current->GetColor(vi_cnvso::kKindText, color);
        current->SetColor(vi_cnvso::kKindInk, color);
      }
      AttributePanel->Refresh();
    }
  }
}

// --- Presses and the rubber band -----------------------------------------------------------------

void CDrawingEditor::SelectionPress(INT x, INT y, DWORD modifiers) {
  const bool shift = (modifiers & (vcore::kcShift | vcore::kcExtend)) != 0;
  const bool ctrl = (modifiers & vcore::kcCtrl) != 0;
  const bool alt = (modifiers & vcore::kcAlt) != 0;
  if (!shift && !alt) {
    if (TryDragSelection(false, x, y, true)) return;
    if (TrackGuideline(true, x, y)) return;
    if (Selection && HitObject(Selection, x, y) && SelectionTopmostAt(x, y) && TryDragSelection(true, x, y, false))
      return;
  }
  bool byClick = false;
  SelectByFrame(x, y, shift, ctrl, alt, byClick);
  // The press that selected an object can go straight on into dragging it.
  if (byClick && !shift && Selection) TryDragSelection(false, x, y, false);
}

// Draws in XOR mode, so a second call with the same corners erases the band. Calls must therefore
// come in pairs with unchanged coordinates.
void CDrawingEditor::DrawBand(INT x0, INT y0, INT x1, INT y1) {
  if (!InitGC()) return;
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  const vgr::TGContext saved = *gc;
  gc->WriteMode = vgr::wmXor;
  gc->PaperMode = vgr::pmPattern;
  gc->Pattern = vgr::GetStockPattern(vgr::spDotted);
  gc->PaperColor = 0;
  gc->PaperFColor = 0xFFFFFF;
  const INT l = std::min(x0, x1), t = std::min(y0, y1);
  const INT w = std::abs(x1 - x0) + 1, h = std::abs(y1 - y0) + 1;
  // The four edges as thin rectangles, each pixel once.
  vgr::Rectangle(l, t, w, 1);
  // A pixel drawn twice would cancel out, so edges that coincide are skipped and the sides leave
  // out the corners. From 10,10 to 14,12, the rows take 5 pixels each and the sides 1 each.
  if (h > 1) vgr::Rectangle(l, t + h - 1, w, 1);
  if (h > 2) {
    vgr::Rectangle(l, t + 1, 1, h - 2);
    if (w > 1) vgr::Rectangle(l + w - 1, t + 1, 1, h - 2);
  }
  *gc = saved;
  DoneGC();
}

// Runs its own event loop until the left button is released or WaitForEvent fails. Returns true
// only if a mouse move went beyond the threshold; arrow keys alone resize the band without making
// it count.
bool CDrawingEditor::TrackFrame(INT x, INT y, const char* caption, TRect& band, DWORD& releaseModifiers) {
  releaseModifiers = 0;
  INT cx = x, cy = y;
  bool moved = false, keyed = false;
  DrawBand(x, y, cx, cy);
  BeginCaptureMouse();
  view::QueueCapturedInput(true);
  LastScrollX = x;
  LastScrollY = y;
  for (;;) {
    vcore::TEvent e;
    if (!WaitForEvent(e, 60000)) break;
    if (e.Target != this && !(e.Kind & vcore::evKeyboard)) continue;
    // The arrows step the band; the user's other keys go back to the window.
    if (e.Target == this && (e.Kind & vcore::evKeyboard) &&
        (vcore::KeyVirtual(e.Code) < vcore::VK_LEFT ||
         vcore::KeyVirtual(e.Code) > vcore::VK_DOWN)) {
      // The arrow codes form one unbroken run from VK_LEFT to VK_DOWN, so two comparisons single
      // them out.
      view::GiveBackKey(e);
      continue;
    }
    INT nx = cx, ny = cy;
    bool key = false, release = false;
    if (e.Kind == vcore::evMouseMove || e.Kind == vcore::evMouseUp) {
      nx = e.X();
      ny = e.Y;
      // Another button's release still moves the corner, but does not end the loop.
      if (e.Kind == vcore::evMouseUp && (e.Button() & vcore::mbLeft)) {
        release = true;
        releaseModifiers = e.Modifiers();
      }
      // Measured from the press point and never reset, so returning to the start still counts as a
      // drag.
      if (e.Kind == vcore::evMouseMove && !moved && (std::abs(nx - x) > kMoveThreshold || std::abs(ny - y) > kMoveThreshold))
        moved = true;
    } else if (e.Kind == vcore::evKeyDown) {
      switch (vcore::KeyVirtual(e.Code)) {
        case vcore::VK_LEFT: --nx; key = true; break;
        case vcore::VK_RIGHT: ++nx; key = true; break;
        case vcore::VK_UP: --ny; key = true; break;
        case vcore::VK_DOWN: ++ny; key = true; break;
        default: break;
      }
      if (!key) continue;
      keyed = true;
      FollowPointer(nx, ny);
    } else {
      continue;
    }
    if (nx != cx || ny != cy) {
      bool inside = true;
      // Erases with the old corner before it is overwritten. The band is off the screen while
      // TrackPoint runs.
      DrawBand(x, y, cx, cy);
      TrackPoint(nx, ny, inside, false, true);
      cx = nx;
      cy = ny;
      DrawBand(x, y, cx, cy);
    }
    if (moved || keyed) {
      // The corners are converted first and the size is taken from the results, both ends
      // included: left 20 and right 59 show w=40.
      const INT l = ToDrawing(std::min(x, cx), ZoomX), t = ToDrawing(std::min(y, cy), ZoomY);
      const INT r = ToDrawing(std::max(x, cx), ZoomX), b = ToDrawing(std::max(y, cy), ZoomY);
      char text[kMessageTextHigh + 1];
      std::snprintf(text, sizeof text, "%sx=%d y=%d w=%d d=%d ", caption, l, t, r - l + 1, b - t + 1);
      SetStatusMessage(text);
    }
    if (release) break;
  }
  EndCaptureMouse();
  // Erases the band for the last time, matching the latest draw.
  DrawBand(x, y, cx, cy);
  SetStatusMessage("");
  // In view pixels with both corners included, whichever way the drag went: from x=50 to 20 gives
  // x=20, w=31.
  band = TRect{std::min(x, cx), std::min(y, cy), std::abs(cx - x) + 1, std::abs(cy - y) + 1};
  return moved;
}

// Tries a click first and falls back to the band. The deep flag affects only the click; the band
// takes top-level objects. selectedByClick stays false for an adding click, so no drag follows it.
bool CDrawingEditor::SelectByFrame(INT x, INT y, bool add, bool deep, bool skipClickTest, bool& selectedByClick) {
  selectedByClick = false;
  if (!skipClickTest) {
    CDrawObject* hit = nullptr;
    if (HitTest(x, y, deep, hit)) {
      ClickSelect(hit, add);
      selectedByClick = !add;
      return true;
    }
  }
  if (!add) ClickSelect(nullptr, false);
  SetCursorState(csCross);
  TRect band;
  DWORD modifiers = 0;
  if (TrackFrame(x, y, kBandCaption, band, modifiers)) {
    // The order of this walk does not decide the order of the members; ToggleMember places each
    // one.
    for (vlist::CBListElem* e = Objects.last; e; e = e->prev) {
      auto* o = static_cast<CDrawObject*>(e);
      TRect r;
      o->GetPaintBounds(r);
      // The whole paint area must lie in the band, though edges may meet: a band at x=10, w=31
      // takes an object at x=20 up to w=21. The sums are 64-bit so that large coordinates cannot
      // overflow.
      const bool inside = r.x >= band.x && r.y >= band.y && std::int64_t(r.x) + r.w <= std::int64_t(band.x) + band.w &&
                          std::int64_t(r.y) + r.h <= std::int64_t(band.y) + band.h;
      // An adding click on the sole selected object would deselect it, hence the check. The first
      // object found becomes a plain selection and the second creates the container.
      if (inside && o != Selection) ClickSelect(o, true);
    }
  }
  SetCursorState(csIdle);
  return true;
}

}  // namespace vi_cnvsi
