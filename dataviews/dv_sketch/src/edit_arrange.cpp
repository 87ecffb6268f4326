// Arranging what is drawn: the stacking order of the selection (front,
// back, one up, one down), grouping the selection or everything, splitting
// a group, mirroring the selection, stepping the selection through the
// drawing, and the text alignment of new texts and of the selection.
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "edit.h"
#include "views/vgr.h"
#include "views/vmenu.h"

namespace dv_sketch {

namespace {

using draw_obj::CDrawingObject;
using draw_obj::CGroupObject;

// The list stores plain list elements. The cast is unchecked and relies on Objects holding nothing
// but drawing objects.
CDrawingObject* At(vlist::CBListElem* e) { return static_cast<CDrawingObject*>(e); }

// A linear search by address. A selected object can stand outside the list, as a temporary group
// does, and its next and prev then say nothing about the stacking order, so callers ask here
// first.
bool Listed(const CPicture& d, const vlist::CBListElem* o) {
  for (const vlist::CBListElem* e = d.Objects.first; e != nullptr; e = e->next)
    if (e == o) return true;
  return false;
}

// e goes directly above (after) n, or directly below (before) it.
void PutAfter(vlist::CBList& list, vlist::CBListElem* e, vlist::CBListElem* n) {
  // With the list A, B, C, putting A after B first takes A out, leaving B, C; B's next is then C,
  // and A goes in before C, giving B, A, C. The neighbour is read after the removal, so a former
  // neighbour e is not met again. An e that is not in the list changes nothing.
  if (!list.Locate(e)) return;
  list.Remove();
  if (n->next == nullptr) {
    list.Append(e);
  } else {
    list.Locate(n->next);
    list.Insert(e);
  }
}
void PutBefore(vlist::CBList& list, vlist::CBListElem* e, vlist::CBListElem* n) {
  // Insert places e directly before the element just located, so n has to be located again once
  // Remove has moved the list's position.
  if (!list.Locate(e)) return;
  list.Remove();
  list.Locate(n);
  list.Insert(e);
}

// The order changed (or was asked to): the selection is repainted and the
// saved flag cleared directly.
void OrderDone(CPicture& d) {
  d.RepaintRect(d.GetObjectRect());
  d.Saved = false;
}

bool IsMember(CGroupObject* group, const CDrawingObject* o) { return group != nullptr && group->HasMember(o); }

// The members of a temporary group in list order.
std::vector<vlist::CBListElem*> MembersInOrder(CPicture& d, CGroupObject* group) {
  // The result is a snapshot: callers take members out and put them back while going through it,
  // which would upset a walk along the live links.
  std::vector<vlist::CBListElem*> out;
  for (vlist::CBListElem* e = d.Objects.first; e != nullptr; e = e->next)
    if (group->HasMember(At(e))) out.push_back(e);
  return out;
}

void Check(CPicture& d, std::uint32_t command, bool on) {
  if (d.FriendMenuBar == nullptr) return;
  if (on) d.FriendMenuBar->Check(command);
  else d.FriendMenuBar->Uncheck(command);
}

// Pairs a menu command with the alignment bit it stands for, so that one routine serves both
// directions.
struct TAlignItem {
  std::uint32_t Command;
  std::uint32_t Bit;
};
// In the order the old bit is looked for.
constexpr TAlignItem kAlignH[] = {{cmAlignLeft, vgr::tjLeft}, {cmAlignRight, vgr::tjRight},
                                  {cmAlignCentreH, vgr::tjCenter}};
constexpr TAlignItem kAlignV[] = {{cmAlignTop, vgr::tjTop}, {cmAlignBottom, vgr::tjBottom},
                                  {cmAlignCentreV, vgr::tjBaseline}};

// Clears the first set bit found in the given table, unticks its menu item, then sets and ticks
// the one for the command. Only bits of that table are touched, so a horizontal choice leaves the
// vertical one as it was. The result becomes the default for new texts and, if there is a
// selection, is copied to it.
template <std::size_t N>
void SetTextAlign(TEditContext& c, const TAlignItem (&group)[N], std::uint32_t command) {
  CPicture& d = *c.Document;
  std::uint32_t& set = d.Attributes.TextAlign;
  for (const TAlignItem& i : group)
    if (set & i.Bit) {
      set &= ~i.Bit;
      Check(d, i.Command, false);
      break;
    }
  for (const TAlignItem& i : group)
    if (i.Command == command) {
      set |= i.Bit;
      Check(d, i.Command, true);
    }
  if (d.Selected == nullptr) return;
  // The rectangle is taken before the change because the new alignment can shift the object; both
  // places are repainted.
  const vcore::TRect before = d.GetObjectRect();
  d.Selected->Attributes.TextAlign = set;
  d.Selected->ApplyRelative(c.DimW(), c.DimH());
  d.RepaintRect(UnionRect(before, d.GetObjectRect()));
  ModifyDrawing(d);
}

}  // namespace

// The end of the list is the top of the stack. Members of a temporary group are appended in their
// list order, which keeps their order among themselves: from A, B, C, D with A and C selected
// comes B, C, D, A and then B, D, A, C.
void BringToFront(TEditContext& c) {
  CPicture& d = *c.Document;
  if (d.Selected == nullptr) return;
  if (auto* group = static_cast<CGroupObject*>(d.TemporaryGroup())) {
    for (vlist::CBListElem* e : MembersInOrder(d, group)) {
      d.Objects.Locate(e);
      d.Objects.Remove();
      d.Objects.Append(e);
    }
  } else if (d.Objects.Locate(d.Selected)) {
    d.Objects.Remove();
    d.Objects.Append(d.Selected);
  }
  OrderDone(d);
}

// The members go to the front of the list in reverse, since each insertion lands below the one
// before. From A, B, C, D with A and C selected, C goes first and then A, giving A, C, B, D.
void SendToBack(TEditContext& c) {
  CPicture& d = *c.Document;
  if (d.Selected == nullptr) return;
  if (auto* group = static_cast<CGroupObject*>(d.TemporaryGroup())) {
    const std::vector<vlist::CBListElem*> members = MembersInOrder(d, group);
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
      d.Objects.Locate(*it);
      d.Objects.Remove();
      d.Objects.InsertFirst(*it);
    }
  } else if (d.Objects.Locate(d.Selected)) {
    d.Objects.Remove();
    d.Objects.InsertFirst(d.Selected);
  }
  OrderDone(d);
}

// Each selected object passes one unselected neighbour. The walk runs from the top down so that
// adjacent members move as a block: in A, B, C with A and B selected, B passes C, then A finds C
// above it and passes it too, giving C, A, B. A member already at the top stays.
void MoveOneUp(TEditContext& c) {
  CPicture& d = *c.Document;
  if (d.Selected == nullptr) return;
  if (auto* group = static_cast<CGroupObject*>(d.TemporaryGroup())) {
    for (vlist::CBListElem* e = d.Objects.last; e != nullptr;) {
      // Read before PutAfter relinks e; afterwards e's prev would be the object it has just
      // passed.
      vlist::CBListElem* below = e->prev;
      vlist::CBListElem* above = e->next;
      if (IsMember(group, At(e)) && above != nullptr && !IsMember(group, At(above))) PutAfter(d.Objects, e, above);
      e = below;
    }
  } else if (Listed(d, d.Selected) && d.Selected->next != nullptr) {
    PutAfter(d.Objects, d.Selected, d.Selected->next);
  }
  OrderDone(d);
}

// The mirror of MoveOneUp, walking from the bottom up: in A, B, C with B and C selected, B passes
// A, then C passes A, giving B, C, A.
void MoveOneDown(TEditContext& c) {
  CPicture& d = *c.Document;
  if (d.Selected == nullptr) return;
  if (auto* group = static_cast<CGroupObject*>(d.TemporaryGroup())) {
    for (vlist::CBListElem* e = d.Objects.first; e != nullptr;) {
      vlist::CBListElem* above = e->next;
      vlist::CBListElem* below = e->prev;
      if (IsMember(group, At(e)) && below != nullptr && !IsMember(group, At(below))) PutBefore(d.Objects, e, below);
      e = above;
    }
  } else if (Listed(d, d.Selected) && d.Selected->prev != nullptr) {
    PutBefore(d.Objects, d.Selected, d.Selected->prev);
  }
  OrderDone(d);
}

// Turns the temporary group into a stored one. The members leave the drawing's list and belong to
// the new group, which takes a single place at the top of the stack. Without a temporary group
// nothing happens.
void GroupSelection(TEditContext& c) {
  CPicture& d = *c.Document;
  auto* temporary = static_cast<CGroupObject*>(d.TemporaryGroup());
  if (temporary == nullptr) return;
  SetStockCursor(d, kBusyCursor);
  auto* g = static_cast<CGroupObject*>(draw_obj::CreateObject(draw_obj::kGroup));
  if (g == nullptr) return;
  g->Stored = 1;
  for (vlist::CBListElem* e = d.Objects.first; e != nullptr;) {
    // Removing e breaks its links, so the following element is noted first.
    vlist::CBListElem* next = e->next;
    if (temporary->HasMember(At(e))) {
      d.Objects.Locate(e);
      d.Objects.Remove();
      g->AddMember(At(e), c.DimW(), c.DimH());
    }
    e = next;
  }
  d.Objects.Append(g);
  // The members came in the temporary group's coordinates.
  g->Move(static_cast<std::uint32_t>(draw_pro::RelCoord(temporary->X, 0)),
          static_cast<std::uint32_t>(draw_pro::RelCoord(temporary->Y, 0)));
  g->UpdateRelative(c.DimW(), c.DimH());
  delete temporary;  // its member list only: the members are g's now
  d.Selected = g;
  d.RepaintRect(d.GetObjectRect());
  if (d.FriendMenuBar != nullptr) {
    d.FriendMenuBar->Enable(cmSplitGroup);
    d.FriendMenuBar->Disable(cmGroup);
  }
  SetStockCursor(d, kArrowCursor);
}

// The selection is dissolved first, so that no object is still a member of a temporary group when
// the new group takes it in.
void GroupAll(TEditContext& c) {
  CPicture& d = *c.Document;
  d.DissolveSelection();
  SetStockCursor(d, kBusyCursor);
  auto* g = static_cast<CGroupObject*>(draw_obj::CreateObject(draw_obj::kGroup));
  if (g == nullptr) return;
  g->Stored = 1;
  d.Selected = g;
  for (vlist::CBListElem* e = d.Objects.first; e != nullptr; e = e->next) g->AddMember(At(e), c.DimW(), c.DimH());
  // Empties the list only after the walk, which needed its links. The objects live on as members
  // of g, and g becomes the list's sole element.
  d.Objects.Reset();
  d.AppendObject(g);
  SetStockCursor(d, kArrowCursor);
  d.RepaintRect(d.GetObjectRect());
  ModifyDrawing(d);
  d.EnableOpWithSelObj();
}

// Works only on a group that stands in the drawing's list; a temporary group is of the same kind
// but is not listed, so it is left alone. The members go to the top of the stack: X, G, Y with A
// and B in G becomes X, Y, A, B.
void SplitGroup(TEditContext& c) {
  CPicture& d = *c.Document;
  if (d.Selected == nullptr || d.Selected->Kind != draw_obj::kGroup) return;
  SetStockCursor(d, kBusyCursor);
  auto* g = static_cast<CGroupObject*>(d.Selected);
  if (Listed(d, g)) {
    d.Objects.Locate(g);
    d.Objects.Remove();
    for (CDrawingObject* m = g->FirstMember(); m != nullptr; m = g->NextMember()) d.Objects.Append(m);
    // Taken while the group is still the selection and whole; after Ungroup and Dispose there is
    // nothing left to measure.
    const vcore::TRect r = d.GetObjectRect();
    g->Ungroup(c.DimW(), c.DimH());
    g->Dispose();
    d.Selected = nullptr;
    d.RepaintRect(r);
    d.DisableOpWithSelObj();
    ModifyDrawing(d);
  }
  SetStockCursor(d, kArrowCursor);
}

void SetTextAlignH(TEditContext& c, std::uint32_t command) { SetTextAlign(c, kAlignH, command); }
void SetTextAlignV(TEditContext& c, std::uint32_t command) { SetTextAlign(c, kAlignV, command); }

void FlipSelection(TEditContext& c, std::uint32_t command) {
  CPicture& d = *c.Document;
  if (d.Selected == nullptr) return;
  if (command == cmFlipH) d.Selected->Flip(1, 0);
  else d.Selected->Flip(0, 1);
  d.Selected->ApplyRelative(c.DimW(), c.DimH());
  d.RepaintRect(d.GetObjectRect());
}

// Steps one object up the stack and wraps from the top to the bottom. In A, B, C a selected C
// leads to A, as does no selection; a temporary group of A and B starts from B and leads to C.
void SelectNext(TEditContext& c) {
  CPicture& d = *c.Document;
  if (d.Objects.first == nullptr) return;
  // The old selection's rectangle has to be taken now, since dissolving a group or choosing the
  // next object loses it.
  const vcore::TRect before = d.GetObjectRect();
  vlist::CBListElem* from = d.Selected;
  if (auto* group = static_cast<CGroupObject*>(d.TemporaryGroup())) {
    // The temporary group has no place in the list: the step starts from
    // its topmost member, and the members are let go.
    const std::vector<vlist::CBListElem*> members = MembersInOrder(d, group);
    from = members.empty() ? nullptr : members.back();
    d.DissolveSelection();
  }
  vlist::CBListElem* next = from == nullptr || from->next == nullptr ? d.Objects.first : from->next;
  if (from == nullptr && d.Selected != nullptr && !Listed(d, d.Selected)) next = d.Objects.first;
  d.Selected = At(next);
  d.RepaintRect(UnionRect(before, d.GetObjectRect()));
  d.EnableOpWithSelObj();
}

}  // namespace dv_sketch
