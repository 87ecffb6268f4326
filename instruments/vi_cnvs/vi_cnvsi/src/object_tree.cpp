// The parameter window's object tree (items, item lists, the tree view's
// stacking order commands and keys) and the object preview.
#include "vi_cnvsi/object_tree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qk/cp1250.h"
#include "vi_cnvsi/inspector_routines.h"
#include "vi_cnvsi/tool_palette.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vmenu.h"

namespace vi_cnvsi {

namespace {

struct TOrderEntry {
  const char* Text;
  // Display text for the menu, which binds nothing. The keys that work are in kOrderKeys, so a
  // changed shortcut has to be edited in both tables.
  const char* Key;
  INT Mnemonic;
  DWORD Icon;
  DWORD Command;
};
const TOrderEntry kOrderEntries[] = {
    {"Na povrch", "Ctrl+PgUp", 3, kIconToTop, kCmdToTop},
    {"O jeden nahoru", "Ctrl+Up", 8, kIconOneUp, kCmdOneUp},
    {"O jeden dolů"_cz, "Ctrl+Down", 10, kIconOneDown, kCmdOneDown},
    {"Na dno", "Ctrl+PgDn", 3, kIconToBottom, kCmdToBottom},
};

// The picture of an object's item by the object's kind (0: the outline's own).
struct TKindIcon {
  INT Kind;
  DWORD Icon;
};
// An object kind without a row here gets 0 from ObjectKindIcon, and its item then shows the
// outline's own picture.
const TKindIcon kKindIcons[] = {
    {vi_cnvso::kObjectText, 635},    {vi_cnvso::kObjectPolyline, 633}, {vi_cnvso::kObjectLine, 625},
    {vi_cnvso::kObjectPolygon, 634}, {vi_cnvso::kObjectBox, 626},      {vi_cnvso::kObjectFrame, 628},
    {vi_cnvso::kObjectRoundBox, 627}, {vi_cnvso::kObjectRing, 630},    {vi_cnvso::kObjectEllipse, 629},
    {vi_cnvso::kObjectArc, 632},     {vi_cnvso::kObjectPie, 631},      {vi_cnvso::kObjectGroup, 639},
};

struct TOrderKey {
  DWORD Key;
  DWORD Command;
};
// Checked by CObjectTreeView::ReceiveEvent against the whole key code, so Ctrl is part of the
// match and a plain arrow key does not reorder.
const TOrderKey kOrderKeys[] = {
    {vcore::MakeKeyCode(vcore::VK_UP, 0, vcore::kcCtrl), kCmdOneUp},
    {vcore::MakeKeyCode(vcore::VK_DOWN, 0, vcore::kcCtrl), kCmdOneDown},
    {vcore::MakeKeyCode(vcore::VK_PRIOR, 0, vcore::kcCtrl), kCmdToTop},
    {vcore::MakeKeyCode(vcore::VK_NEXT, 0, vcore::kcCtrl), kCmdToBottom},
};

// The position of an element in a singly linked list (-1: not there).
int TreeListIndex(vlist::CList& list, vlist::CListElem* e) {
  int i = 0;
  for (vlist::CListElem* p = list.first; p; p = p->next, ++i)
    if (p == e) return i;
  return -1;
}

// Unlinks the element and links it again before position index (at the
// end for an index past the last).
void TreeListMove(vlist::CList& list, vlist::CListElem* e, int index) {
  // The links run one way, so the chain is copied without e, e is inserted, and the next pointers
  // are written anew. The index counts positions in the list without e: in A B C, moving B to 2
  // leaves A C and gives A C B.
  std::vector<vlist::CListElem*> items;
  for (vlist::CListElem* p = list.first; p; p = p->next)
    if (p != e) items.push_back(p);
  // The clamp lets Reorder pass at + 1 for the last item, which then stays last, or a huge number
  // that means the end.
  index = std::clamp(index, 0, int(items.size()));
  items.insert(items.begin() + index, e);
  // The vector holds at least e here, so front and back exist even for a list of one.
  list.first = items.front();
  for (size_t i = 0; i + 1 < items.size(); ++i) items[i]->next = items[i + 1];
  items.back()->next = nullptr;
  list.last = items.back();
  list.current = e;
}

// Compares addresses within this one list and does not look inside groups. A null list or object
// gives false, and Reorder then moves the tree item alone.
bool TreeObjectIn(vlist::CBList* list, vi_cnvso::CDrawObject* object) {
  if (!list || !object) return false;
  for (vlist::CBListElem* p = list->first; p; p = p->next)
    if (p == object) return true;
  return false;
}

// Takes the object out of its list and puts it back: after `after` (at the
// front when null), or before `before` when after is not given.
void TreeObjectRelink(vlist::CBList* list, vi_cnvso::CDrawObject* object, vlist::CBListElem* after, bool toFront) {
  // When after is set, toFront is ignored; without it, true links at the front and false at the
  // end. after must be another element of the same list, because the object's own links are
  // cleared before after is used.
  vlist::CBListElem* e = object;
  // Unlink.
  if (e->prev) e->prev->next = e->next; else list->first = e->next;
  if (e->next) e->next->prev = e->prev; else list->last = e->prev;
  e->prev = e->next = nullptr;
  if (after) {
    e->prev = after;
    e->next = after->next;
    if (after->next) after->next->prev = e; else list->last = e;
    after->next = e;
  } else if (toFront) {
    e->next = list->first;
    // If the object was alone, the list is empty by now, so it becomes the last element as well as
    // the first.
    if (list->first) list->first->prev = e; else list->last = e;
    list->first = e;
  } else {
    e->prev = list->last;
    if (list->last) list->last->next = e; else list->first = e;
    list->last = e;
  }
  list->current = e;
}

}  // namespace

// --- Items -------------------------------------------------------------------------------------

void CObjectTreeItem::SetObject(vi_cnvso::CDrawObject* object) {
  // Called when the tree is filled and again after changes are applied, so it must cope with an
  // item that already has a text and children. With a null object the old text and children stay.
  Object = object;
  if (!object) return;
  const char* name = object->GetName();
  if (name[0]) {
    Text.assign(name, std::min<size_t>(std::strlen(name), kItemTextHigh));
  } else {
    Text = std::string("<") + "Nepojmenovaný"_cz + ">";
    Text.resize(std::min<size_t>(Text.size(), kUnnamedHigh));
  }
  // The child items are thrown away and rebuilt from the group's present members, so pointers to
  // the old child items are invalid after this call.
  if (Children) {
    Children->Clear();
    delete Children;
    Children = nullptr;
  }
  if (object->Kind == vi_cnvso::kObjectGroup) {
    auto* group = static_cast<vi_cnvso::CDrawGroup*>(object);
    // An empty group gets no child list, so Children stays null; code that walks the tree has to
    // test for that.
    if (!group->Members.IsEmpty()) {
      auto* children = new CObjectTreeItemList;
      Children = children;
      // Fill calls SetObject for each member, so nested groups are built to their full depth by
      // this mutual recursion.
      children->Fill(&group->Members);
    }
  }
}

DWORD ObjectKindIcon(INT kind) {
  for (const TKindIcon& k : kKindIcons)
    if (k.Kind == kind) return k.Icon;
  return 0;
}

vgr::TIcon CObjectTreeItem::GetIcon() {
  const DWORD id = Object ? ObjectKindIcon(Object->Kind) : 0;
  // Either an unlisted kind or a missing editor icon leads to the fallback of the base class.
  vgr::TIcon icon = id ? EditorIcon(id) : nullptr;
  return icon ? icon : COutlineItem::GetIcon();
}

view::CPopUpMenu* CObjectTreeItem::GetPopupMenu() {
  // The order commands are added below whatever the base class offers, with a separating line
  // between; a new menu is made if it offers none.
  view::CPopUpMenu* menu = COutlineItem::GetPopupMenu();
  if (menu)
    menu->AddLine();
  else
    menu = new view::CPopUpMenu;
  for (const TOrderEntry& e : kOrderEntries)
    menu->AddItem(e.Text, e.Key, e.Mnemonic, EditorIcon(e.Icon), EditorGreyIcon(e.Icon), e.Command);
  menu->InitItems();
  return menu;
}

void CObjectTreeItemList::Fill(vlist::CBList* objects) {
  Objects = objects;
  if (!objects) return;
  // Walked from last to first, because the end of the object list is the top of the stacking order
  // and the tree shows the top first. Objects A B C become the items C B A.
  for (vlist::CBListElem* p = objects->last; p; p = p->prev) {
    auto* object = static_cast<vi_cnvso::CDrawObject*>(p);
    // The selection object shares the list but gets no item, so positions in the tree and in the
    // object list may differ.
    if (object->Kind == vi_cnvso::kObjectSelection) continue;
    auto* item = new CObjectTreeItem;
    Append(item);
    item->SetObject(object);
  }
}

// Searches depth first, a parent before its children, and compares object addresses. item is null
// whenever the result is false.
bool FindObjectItem(COutlineItemList* list, const vi_cnvso::CDrawObject* object, CObjectTreeItem*& item) {
  item = nullptr;
  if (!list || !object) return false;
  for (vlist::CListElem* e = list->first; e; e = e->next) {
    auto* i = dynamic_cast<CObjectTreeItem*>(OutlineItemOf(e));
    if (i && i->Object == object) {
      item = i;
      return true;
    }
    if (OutlineItemOf(e)->Children && FindObjectItem(OutlineItemOf(e)->Children, object, item)) return true;
  }
  return false;
}

// --- The tree view -----------------------------------------------------------------------------

void CObjectTreeView::ReceiveEvent(vcore::TEvent* event) {
  // Kind and code are copied because the base class gets the event first and may change it; the
  // shortcuts are still recognised afterwards from the copies.
  const DWORD kind = event->Kind;
  const DWORD code = event->Code;
  CPaneOutlineView::ReceiveEvent(event);
  if (kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    for (const TOrderKey& k : kOrderKeys)
      if (k.Key == code) {
        Reorder(k.Command);
        StopEvent(event);
        return;
      }
  }
  // Reads the event itself, not the copies, so a command whose Kind the base class has changed is
  // left alone.
  if (event->Kind == vcore::evCommand && Reorder(event->Code)) StopEvent(event);
}

void CObjectTreeView::OnSelectionChanged() {
  CPaneOutlineView::OnSelectionChanged();
  auto* item = dynamic_cast<CObjectTreeItem*>(CurrentItem);
  // CParameterPane answers this command: it may refuse to leave the edited object and then selects
  // the former item again.
  if (item) Raise(kCmdObjectSelected, item->Object);
}

void CObjectTreeView::Raise(DWORD command, void* data) { RaiseToOwners(this, command, data); }

void CObjectTreeView::RepaintItem(COutlineItem* item) {
  view::TRect r;
  if (!GetItemRect(item, r)) return;
  // The strip spans the whole width of the view, since the item's own rectangle may be narrower
  // than its row.
  view::TRect strip{0, r.y, Rect.w, RowHeight};
  InvalidateRect(strip);
}

// Moves the current item among its siblings and its object in the matching object list. The result
// tells whether the command was an order command, so it is true even when nothing could be moved.
bool CObjectTreeView::Reorder(DWORD command) {
  if (command != kCmdOneUp && command != kCmdOneDown && command != kCmdToTop && command != kCmdToBottom) return false;
  auto* item = dynamic_cast<CObjectTreeItem*>(CurrentItem);
  if (!item) return true;
  COutlineItem* parent = nullptr;
  // Top-level items have no parent, so the root list is the default; an item inside a group moves
  // within that group.
  COutlineItemList* siblings = Root;
  if (GetParentItem(item, parent) && parent && parent->Children &&
      TreeListIndex(*parent->Children, item) >= 0)
    siblings = parent->Children;
  if (!siblings) return true;
  auto* objectList = dynamic_cast<CObjectTreeItemList*>(siblings);
  vlist::CBList* objects = objectList ? objectList->Objects : nullptr;
  vi_cnvso::CDrawObject* object = item->Object;
  const bool inList = TreeObjectIn(objects, object);
  const int at = TreeListIndex(*siblings, item);
  switch (command) {
    case kCmdToTop:
      // Already on top: leaving here also skips the recount and the change notice.
      if (at == 0) return true;
      TreeListMove(*siblings, item, 0);
      if (inList) TreeObjectRelink(objects, object, nullptr, false);
      InvalidateView();
      break;
    case kCmdOneUp: {
      if (at == 0) return true;
      // Painted before and after the move, so that both the row it leaves and the row it takes are
      // refreshed.
      RepaintItem(item);
      TreeListMove(*siblings, item, at - 1);
      RepaintItem(item);
      // Up in the tree is towards the end of the object list. For A B C, raising B passes C as
      // after and gives A C B.
      if (inList) TreeObjectRelink(objects, object, object->next, false);
      break;
    }
    case kCmdOneDown: {
      RepaintItem(item);
      TreeListMove(*siblings, item, at + 1);
      RepaintItem(item);
      if (inList) {
        // Down is towards the front, so the object goes after the one before its predecessor. For
        // A B C, lowering C passes A and gives A C B; lowering B passes null and toFront puts it
        // first.
        vlist::CBListElem* before = object->prev;
        TreeObjectRelink(objects, object, before ? before->prev : nullptr, true);
      }
      break;
    }
    default:  // to the bottom
      TreeListMove(*siblings, item, 1 << 30);
      if (inList) TreeObjectRelink(objects, object, nullptr, true);
      InvalidateView();
      break;
  }
  Recount();
  // The parameter pane passes this on to its notifier as a changed object.
  Raise(kCmdOrderChanged, this);
  return true;
}

void CObjectTreePane::CreateParts() {
  if (!View) {
    // Made before the base class runs, so View already holds an object tree view at that point.
    auto* view = new CObjectTreeView;
    view->Init(view::TRect{0, 0, 0, 0});
    View = view;
    Register(view);
    view->Show();
  }
  COutlinePane::CreateParts();
}

// --- The preview -------------------------------------------------------------------------------

CObjectPreview::CObjectPreview() = default;

void CObjectPreview::Done() {
  if (Inner) {
    // The shown object belongs to the caller. The list is emptied by hand so that the inner view's
    // teardown does not meet it.
    Inner->Objects.first = Inner->Objects.last = Inner->Objects.current = nullptr;
  }
  view::CNodeView::Done();
  Inner = nullptr;
}

void CObjectPreview::SetObject(vi_cnvso::CDrawObject* object) {
  if (!Inner) {
    Inner = new vi_cnvso::CDrawingView;
    Inner->Init(view::TRect{0, 0, 100, 100});
    Inner->Paper = vgr::GetGCPaperColor();
    Register(Inner);
  }
  // Resetting the three pointers drops the former object without touching it, so its owner can
  // dispose of it separately.
  Inner->Objects.first = Inner->Objects.last = Inner->Objects.current = nullptr;
  ObjectWidth = ObjectHeight = 0;
  Object = object;
  // The object itself is linked into this list, not a copy, so it must not be a member of another
  // list. The pane passes its clone for this reason.
  if (object) Inner->Objects.Append(object);
  Fit();
}

void CObjectPreview::Fit() {
  if (!Inner || !Object) return;
  // Measured at zoom 1, so the stored size does not depend on the scale of the last fit.
  Inner->SetZoom(1.0f, 1.0f);
  Object->CalcScreenCoords();
  vcore::TRect r;
  Object->GetPaintBounds(r);
  ObjectWidth = r.w;
  ObjectHeight = r.h;
  if (r.x || r.y) {
    // Shifts the object so that its painted bounds start at 0, 0; bounds at 20, -5 give a move by
    // -20, 5. This changes the object's position, so a drawing's own object should not be passed
    // in.
    Object->MoveBy(-r.x, -r.y);
    Object->CalcScreenCoords();
  }
  NewRect(Rect);
  InvalidateView();
}

void CObjectPreview::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect(rect);
  if (ObjectWidth > 0 && ObjectHeight > 0 && Inner) {
    const INT a = std::max(0, Rect.w - kPreviewMargin), b = std::max(0, Rect.h - kPreviewMargin);
    if (a >= 1 && b >= 1) {
      // The smaller ratio keeps the proportions and fits both directions. With 200 by 100 left
      // inside the margin, an object of 400 by 100 gets 0.5 and an inner view of 200 by 50,
      // centred.
      const float scale = std::min(float(a) / float(ObjectWidth), float(b) / float(ObjectHeight));
      const INT w = INT(float(ObjectWidth) * scale), h = INT(float(ObjectHeight) * scale);
      Inner->NewRect(view::TRect{(Rect.w - w) >> 1, (Rect.h - h) >> 1, w, h});
      Inner->SetZoom(scale, scale);
      if (!Inner->IsVisible()) {
        Inner->SetDisable(false);
        Inner->Show();
      }
      return;
    }
  }
  if (Inner && Inner->IsVisible()) {
    // Without a measured object or enough room the inner view is hidden and disabled; the branch
    // above undoes both.
    Inner->Hide();
    Inner->SetDisable(true);
  }
}

void CObjectPreview::PaintView() { vgr::Rectangle(0, 0, Rect.w, Rect.h); }

}  // namespace vi_cnvsi
