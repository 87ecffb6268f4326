// The editor's commands on the selection and on the view options: group and
// ungroup, stacking order, duplicate, delete, select all, mirror and turn,
// the tool and fill-mode changes from the palette, the grid and guideline
// toggles and the new drawing.
#include <algorithm>
#include <vector>

#include "vi_cnvsi/editor.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/group.h"
#include "views/vcore.h"
#include "views/vtool.h"

namespace vi_cnvsi {

using vcore::TRect;
using vi_cnvso::CDrawGroup;
using vi_cnvso::CDrawSelection;

namespace {

void CommandBeep() { vcore::MessageBeep(vcore::kSimpleBeep); }

}  // namespace

// The selected objects that lie in the drawing's own list, in stacking
// order (members of a multi-selection, or the single selection).
static std::vector<CDrawObject*> SelectedTopLevel(CDrawingEditor& view) {
  // Objects nested in a group fail the Parent test and are left out. The result is a copy of the
  // pointers, so callers can unlink and relink list elements while they walk it.
  std::vector<CDrawObject*> out;
  const auto take = [&](CDrawObject* o) {
    if (o && !o->Parent && view.Objects.Locate(o)) out.push_back(o);
  };
  if (CDrawSelection* c = view.Container()) {
    CDrawObject* o = nullptr;
    for (bool ok = c->GetFirstMember(o); ok; ok = c->GetNextMember(o)) take(o);
  } else {
    take(view.Selection);
  }
  return out;
}

// Moves the top-level members out of the drawing's list into a new group, which is appended and
// becomes the selection. A single selected object has no container, so it is refused with a beep.
void CDrawingEditor::Group() {
  CDrawSelection* c = Container();
  if (!c) {
    CommandBeep();
    return;
  }
  // Members nested in groups stay where they are; with none at top level
  // there is nothing to group.
  const std::vector<CDrawObject*> members = SelectedTopLevel(*this);
  if (members.empty()) {
    CommandBeep();
    return;
  }
  auto* group = static_cast<CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, Instrument));
  // Up to here nothing has been changed, so a failed creation leaves the drawing and the selection
  // as they were.
  if (!group) return;
  // The positions in drawing units: the members are measured at zoom 1.
  bool any = false;
  vi_cnvso::TDrawPoint origin{};
  for (CDrawObject* m : members) {
    m->SetZoom(1.0f, 1.0f);
    m->CalcScreenCoords();
    vi_cnvso::TDrawPoint p{};
    m->GetOrigin(p);
    // The first member sets the origin and later ones lower each axis on its own: origins (30, 10)
    // and (12, 40) give (12, 10). Without the any flag the zeroed start value would win over
    // positive coordinates.
    origin = any ? vi_cnvso::TDrawPoint{std::min(origin.x, p.x), std::min(origin.y, p.y)} : p;
    any = true;
  }
  InvalidateObject(c);
  group->SetOwner(Instrument);
  group->Flags |= vi_cnvso::kObjectShown;
  group->SetOrigin(origin);
  for (CDrawObject* m : members) {
    // Remove takes no argument and acts on the element that Locate found, so the two calls belong
    // together throughout these commands. The object must leave this list before AddMember,
    // because an element has just one next and one prev link.
    if (Objects.Locate(m)) Objects.Remove();
    group->AddMember(m);
  }
  ClearSelection();
  Objects.Append(group);
  SetSelection(group);
  group->ShowGroupFrame(true);
  // The measuring above left the members at zoom 1, so the view's zoom has to be set again before
  // the screen coordinates are computed.
  group->SetZoom(ZoomX, ZoomY);
  group->CalcScreenCoords();
  InvalidateObject(group);
}

// Puts a group's members back into the drawing's list. They are appended in member order, so they
// keep their order among themselves but end up in front of the other objects, not at the group's
// old depth. A group nested in another group is left alone without a beep.
void CDrawingEditor::Ungroup() {
  if (!Selection || Selection->Kind != vi_cnvso::kObjectGroup) {
    CommandBeep();
    return;
  }
  auto* group = static_cast<CDrawGroup*>(Selection);
  if (group->Parent || !Objects.Locate(group)) return;
  InvalidateObject(group);
  Objects.Remove();
  // RemoveMember unlinks the child, so first moves on with each round. The child must leave the
  // group before Append uses its links for the drawing's list.
  while (group->Members.first) {
    auto* child = static_cast<CDrawObject*>(group->Members.first);
    group->RemoveMember(child);
    child->ShowGroupFrame(false);
    Objects.Append(child);
    child->SetZoom(ZoomX, ZoomY);
    child->CalcScreenCoords();
  }
  // The pointer is cleared before the group is disposed, so SelectionChanged does not meet a dead
  // object. The group is empty by now and its former members live on.
  Selection = nullptr;
  vi_cnvso::DisposeDrawObject(group);
  SelectionChanged();
}

// The end of the list is the front of the drawing. Appending the members in stacking order keeps
// their order: A B C D with A and C selected becomes B D A C.
void CDrawingEditor::BringToFront() {
  if (!Selection) return CommandBeep();
  for (CDrawObject* m : SelectedTopLevel(*this)) {
    Objects.Locate(m);
    Objects.Remove();
    Objects.Append(m);
  }
  InvalidateObject(Selection);
  RepaintNow();
}

void CDrawingEditor::SendToBack() {
  if (!Selection) return CommandBeep();
  const std::vector<CDrawObject*> members = SelectedTopLevel(*this);
  // Each member is put at the very start, so the walk runs backwards to keep the order: A B C D
  // with B and D selected becomes first D A B C, then B D A C.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    Objects.Locate(*it);
    Objects.Remove();
    Objects.InsertFirst(*it);
  }
  InvalidateObject(Selection);
  RepaintNow();
}

// Raises each member past one unselected neighbour, by taking out the object above and inserting
// it in front of the member in the list.
void CDrawingEditor::BringForward() {
  if (!Selection) return CommandBeep();
  const std::vector<CDrawObject*> members = SelectedTopLevel(*this);
  const auto member = [&](vlist::CBListElem* e) { return std::find(members.begin(), members.end(), e) != members.end(); };
  // The frontmost member goes first, so that a block moves together: A B C D with B and C selected
  // becomes A B D C, then A D B C. Starting with B would skip it, because C would still be
  // directly above.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    vlist::CBListElem* above = (*it)->next;
    // A member at the front has nothing to pass, and a member directly below another one must not
    // overtake it. With C and D selected in A B C D nothing moves.
    if (!above || member(above)) continue;
    Objects.Locate(above);
    Objects.Remove();
    Objects.Locate(*it);
    Objects.Insert(above);
  }
  InvalidateObject(Selection);
  RepaintNow();
}

void CDrawingEditor::SendBackward() {
  if (!Selection) return CommandBeep();
  const std::vector<CDrawObject*> members = SelectedTopLevel(*this);
  const auto member = [&](vlist::CBListElem* e) { return std::find(members.begin(), members.end(), e) != members.end(); };
  // The mirror image of BringForward: the backmost member goes first. A B C D with B and C
  // selected becomes B A C D, then B C A D.
  for (CDrawObject* m : members) {
    vlist::CBListElem* below = m->prev;
    if (!below || member(below)) continue;
    Objects.Locate(m);
    Objects.Remove();
    Objects.Locate(below);
    Objects.Insert(m);
  }
  InvalidateObject(Selection);
  RepaintNow();
}

// Clones the selection, shifts the clone by dx and dy and selects it in place of the source. If
// cloning fails, nothing changes.
void CDrawingEditor::Duplicate(INT dx, INT dy) {
  if (!Selection) return CommandBeep();
  CDrawObject* clone = Selection->Clone();
  if (!clone) return;
  // The clone of a multi-selection is itself a container, which must not enter the drawing's list.
  // It is handed the list through CollectMembers instead.
  if (IsContainer(clone))
    static_cast<CDrawSelection*>(clone)->CollectMembers(Objects);
  else
    Objects.Append(clone);
  InvalidateObject(Selection);
  clone->SetZoom(ZoomX, ZoomY);
  clone->CalcScreenCoords();
  clone->MoveBy(dx, dy);
  // MoveBy changes the position after the first calculation, so the screen coordinates are
  // computed a second time before the clone is invalidated.
  clone->CalcScreenCoords();
  SetSelection(clone);
  InvalidateObject(clone);
}

void CDrawingEditor::DeleteSelection() {
  if (Selection) {
    InvalidateObject(Selection);
    if (CDrawSelection* c = Container()) {
      // A member nested in a group stays in its group and only leaves the
      // multi-selection.
      CDrawObject* o = nullptr;
      while (c->GetFirstMember(o)) {
        // The answer is kept because Remove would make a second Locate fail. The object leaves
        // both the list and the container before it is disposed, so neither holds a pointer to
        // freed memory.
        const bool topLevel = !o->Parent && Objects.Locate(o);
        if (topLevel) Objects.Remove();
        c->RemoveMember(o);
        if (topLevel) vi_cnvso::DisposeDrawObject(o);
      }
      Selection = nullptr;
      DropContainer(c);
    } else if (!Selection->Parent && Objects.Locate(Selection)) {
      Objects.Remove();
      CDrawObject* old = Selection;
      Selection = nullptr;
      vi_cnvso::DisposeDrawObject(old);
    }
  }
  RepaintNow();
  SelectionChanged();
}

// Builds a multi-selection from two objects upwards. A lone object is selected directly, and an
// empty drawing ends with no selection.
void CDrawingEditor::SelectAll() {
  if (Selection) ClearSelection();
  if (Objects.count >= 2) {
    auto* c = static_cast<CDrawSelection*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectSelection));
    if (!c) return;
    c->SetZoom(ZoomX, ZoomY);
    // Unlike a group, the multi-selection leaves its members in the drawing's list, which is why
    // the walk can go on through e->next after AddMember.
    for (vlist::CBListElem* e = Objects.first; e; e = e->next) c->AddMember(static_cast<CDrawObject*>(e));
    c->CalcScreenCoords();
    Selection = c;
  } else if (Objects.first) {
    Selection = static_cast<CDrawObject*>(Objects.first);
  }
  SelectionChanged();
  if (Selection) InvalidateObject(Selection);
}

void CDrawingEditor::Transform(DWORD operation) {
  if (!Selection) return;
  InvalidateObject(Selection);
  // The bounds in the parent group's drawing units (drawing units at top
  // level and for the multi-selection).
  Selection->SetZoom(1.0f, 1.0f);
  Selection->CalcScreenCoords();
  TRect r;
  Selection->GetBounds(r);
  // The turning point is the middle of the bounds, with the half rounded down: x = 10 and w = 25
  // give cx = 10 + 12 = 22. Measured at zoom 1, it does not depend on the view's zoom.
  const INT cx = r.x + (r.w >> 1), cy = r.y + (r.h >> 1);
  Selection->SetZoom(ZoomX, ZoomY);
  Selection->Transform(operation, cx, cy);
  Selection->CalcScreenCoords();
  InvalidateOutermost(Selection);
  InvalidateObject(Selection);
  Modified = 1;
}

void CDrawingEditor::ChangeTool() {
  INT tool = kToolSelect;
  if (Palette) {
    const std::uint64_t pressed = Palette->GetData();
    // The lowest pressed bit wins: a mask of binary 101000 gives tool 3. With no bit set, or
    // without a palette, the tool stays kToolSelect.
    for (INT i = 0; i < kPaletteToolButtons; ++i)
      if (pressed & (std::uint64_t(1) << i)) {
        tool = i;
        break;
      }
  }
  Tool = tool;
  const INT kind = ToolKind(tool);
  // Choosing the select tool while something is selected leaves FillMode as it was. Otherwise the
  // mode is fitted to the kind the new tool creates.
  if (!(tool == kToolSelect && Selection)) {
    if (kind == vi_cnvso::kObjectText)
      FillMode = vi_cnvso::kLookOutline;
    else if (!IsFillableKind(kind))
      FillMode &= ~DWORD(vi_cnvso::kLookFill);
    // Coming from a tool that cannot be filled, the fill bit may be missing. It is put back here,
    // and the assignment replaces the whole mode.
    if (IsFillableKind(kind) && !IsBorderOnlyKind(kind) && kind != vi_cnvso::kObjectText &&
        !(FillMode & vi_cnvso::kLookFill))
      FillMode = vi_cnvso::kLookFill;
  }
  ShowModeButtons(FillMode);
  if (tool == kToolSelect && Selection)
    SelectionChanged();
  else
    EnableModeButtons(kind);
}

void CDrawingEditor::ChangeFillMode(DWORD mode) {
  // CreateObject gives this mode to the next new object, so the change matters even when nothing
  // is selected.
  FillMode = mode;
  ShowModeButtons(mode);
  if (!Selection) return;
  Modified = 1;
  InvalidateObject(Selection);
  Selection->Look = INT(mode);
  Selection->CalcScreenCoords();
  InvalidateObject(Selection);
  RepaintNow();
}

void CDrawingEditor::ToggleOverlay(DWORD bit) {
  ViewOptions ^= bit;
  UpdateViewChecks();
  // Marks that were switched off can only vanish by repainting what lies under them, while marks
  // that were switched on can be drawn over the present picture.
  if (!(ViewOptions & bit)) {
    InvalidateView();
    return;
  }
  if (IsShown() && GetTop()) {
    // Only the grid and guidelines, over what the view shows now.
    ViewOptions |= kOptGridOnly;
    Paint();
    // The flag may last for this one Paint only; left set, it would restrict later paints too.
    ViewOptions &= ~kOptGridOnly;
  } else {
    InvalidateView();
  }
}

// The objects an attribute change reaches: the members of a multi-selection
// with an attribute record (only while the panel has a record), or the
// single selection when it has the attribute of the set bit.
static std::vector<CDrawObject*> AttributeTargets(CDrawingEditor& view, DWORD bit) {
  std::vector<CDrawObject*> out;
  if (!view.Selection) return out;
  if (CDrawSelection* c = view.Container()) {
    if (!view.AttributePanel || !view.AttributePanel->CurrentAttributes()) return out;
    CDrawObject* o = nullptr;
    for (bool ok = c->GetFirstMember(o); ok; ok = c->GetNextMember(o))
      if (o->Attributes) out.push_back(o);
    return out;
  }
  DWORD set = 0;
  view.Selection->GetAttributeSet(set);
  // A bit of 32 or more means no attribute test, as ApplyPenWidth asks for, and the comparison
  // also keeps the shift within the width of a DWORD. With set = binary 1010, bit 3 matches and
  // bit 2 does not.
  if (view.Selection->Attributes && (bit >= 32 || ((set >> bit) & 1u))) out.push_back(view.Selection);
  return out;
}

void CDrawingEditor::ApplyPenWidth(DWORD width) {
  for (CDrawObject* o : AttributeTargets(*this, 32)) {
    // The pen width changes the area an object covers, so it is invalidated both before and after
    // the change.
    InvalidateOutermost(o);
    o->Attributes->SetPenWidth(width);
    o->Attributes->SetZoom(ZoomX, ZoomY);
    InvalidateOutermost(o);
    Modified = 1;
  }
}

void CDrawingEditor::ApplyColor(DWORD kind) {
  vi_cnvso::CObjectCommon* current = AttributePanel ? AttributePanel->CurrentAttributes() : nullptr;
  // The colour is read from the panel's record, so without one there is nothing to apply. The
  // range test comes before kind is used for GetColor.
  if (!current || kind >= vi_cnvso::kColorKinds) return;
  DWORD color = 0;
  current->GetColor(kind, color);
  for (CDrawObject* o : AttributeTargets(*this, kind)) {
    o->Attributes->SetColor(kind, color);
    o->Attributes->DetachColorName(kind);
    InvalidateOutermost(o);
    Modified = 1;
  }
}

void CDrawingEditor::ApplyFillKind(DWORD type) {
  for (CDrawObject* o : AttributeTargets(*this, type)) {
    o->Attributes->SetPaperType(type);
    InvalidateOutermost(o);
    Modified = 1;
  }
}

void CDrawingEditor::NewDrawing() {
  Clear();
  // An empty name marks the new drawing as having no file yet.
  FileName[0] = '\0';
  InvalidateView();
  RepaintNow();
}

}  // namespace vi_cnvsi
