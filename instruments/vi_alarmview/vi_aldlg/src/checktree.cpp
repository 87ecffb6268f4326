// The checkable element tree (vi_aldlg/checktree.h).
#include "vi_aldlg/checktree.h"

#include <cstring>
#include <string>

#include "rtbase/str.h"
#include "vi_aldlg/model.h"
#include "views/vcore.h"

namespace vi_aldlg {

namespace {

constexpr vgr::TColor kTreeCheckBoxColor = 0x000000;
constexpr INT kTreeCheckBoxTop = 3;
constexpr INT kTreeLeafWidthExtra = 24;
constexpr INT kTreeItemWidthExtra = 2;
constexpr char kTreeBlank = ' ';

void CopyTreeText(DWORD high, char* out, const std::string& text) {
  rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

// Sends a command (kind 8192) with its data to a handler.
void TellTree(view::CEventHandler* to, DWORD code, void* data = nullptr) {
  // Receivers are optional; a null one means that nobody is told.
  if (to == nullptr) return;
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = code;
  e.Data = data;
  to->ReceiveEvent(&e);
}

}  // namespace

// --- Items ----------------------------------------------------------------------------------

void CCheckTreeItem::Toggle() {
  // The bit is flipped before the owner is told, because NotifyCheck reads the new state. That
  // method works on the view's CurrentItem and not on this item, so the item should be selected
  // before it is toggled.
  State ^= kItemChecked;
  if (Owner == nullptr) return;
  if ((State & kItemCheckBox) != 0) Owner->InvalidateItem(this);
  TellTree(Owner, kCmdTreeItem);
}

// Draws icon, check box and label from left to right. PressOnBox repeats the same steps in x to
// find the box, so a change to the icon gap or the box shift must be made in both.
void CCheckTreeItem::Paint(INT x, INT y, INT rowHeight, bool focused) {
  if (vgr::TIcon icon = GetIcon(); icon != nullptr) {
    INT iw = 0, ih = 0;
    vgr::GetIconSize(icon, iw, ih);
    vgr::PutIcon(x, y + (rowHeight - ih) / 2, icon);
    x += iw + 2;
  }
  if (IsCheckLeaf()) {
    const vgr::TColor ink = vgr::GetGCInkColor();
    vgr::SetGCInkColor(kTreeCheckBoxColor);
    vgr::Frame(x, y + kTreeCheckBoxTop, kCheckBoxSide, kCheckBoxSide, 1);
    if (IsChecked()) {
      vgr::SetGCInkColor(kCheckMarkColor);
      vgr::Line(x + 1, y + 7, x + 3, y + 9);
      vgr::Line(x + 4, y + 9, x + 7, y + 6);
      // These two strokes repeat the mark one pixel higher to make it thicker.
      vgr::Line(x + 2, y + 7, x + 3, y + 8);
      vgr::Line(x + 4, y + 8, x + 7, y + 5);
    }
    // The ink colour is restored so that the label is not drawn in the colour of the box or mark.
    vgr::SetGCInkColor(ink);
    x += kCheckBoxShift;
  }
  PaintLabel(x, y, rowHeight, focused);
}

INT CCheckTreeItem::GetWidth() {
  return COutlineItem::GetWidth() + (IsCheckLeaf() ? kTreeLeafWidthExtra : kTreeItemWidthExtra);
}

void CCheckTreeItem::GetName(DWORD high, char* text) const { CopyTreeText(high, text, Text); }

// --- The view ---------------------------------------------------------------------------------

bool CCheckTreeView::PressOnBox(vcore::TEvent* event) {
  // The test against TopMargin is needed because integer division truncates towards zero: a press
  // 3 pixels above the first row would give -3 / 16 = 0 and count as TopRow.
  if (event->Kind != vcore::evMouseDown || event->Button() != vcore::mbLeft || event->Y < TopMargin) return false;
  // With TopRow 10 and RowHeight 16, a press 40 pixels below the margin gives 10 + 2 = row 12.
  const INT row = TopRow + (event->Y - TopMargin) / RowHeight;
  INT level = 0;
  auto* item = static_cast<CCheckTreeItem*>(ItemAtRow(row, &level));
  if (item == nullptr || !item->IsCheckLeaf()) return false;
  INT x = HorzOffset + kOutlineLeft + kOutlineIndent * level + kOutlineLabelX;
  if (vgr::TIcon icon = item->GetIcon(); icon != nullptr) {
    INT iw = 0, ih = 0;
    vgr::GetIconSize(icon, iw, ih);
    x += iw + 2;
  }
  if (event->X() < x || event->X() >= x + kCheckBoxShift) return false;
  // Selecting comes first, since the report that Toggle sets off describes the current item.
  SelectItem(item);
  item->Toggle();
  return true;
}

void CCheckTreeView::ReceiveEvent(vcore::TEvent* event) {
  // Toggle sends this command to its owner; here it becomes a report with name and mask for
  // CheckReceiver.
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == kCmdTreeItem) {
    StopEvent(event);
    NotifyCheck();
    return;
  }
  if (event->Kind == vcore::evKeyDown && vcore::KeyChar(event->Code) == kTreeBlank &&
      (event->Code >> 16) == 0) {
    // The blank key toggles an element; on a section it does nothing.
    auto* item = static_cast<CCheckTreeItem*>(CurrentItem);
    StopEvent(event);
    if (item != nullptr && !item->HasChildren()) item->Toggle();
    return;
  }
  if (event->Kind == vcore::evKeyDown && (event->Code & 0xFFFF) == kTreeKeyCode) {
    StopEvent(event);
    TellTree(CheckReceiver, kCmdTreeKey);
    return;
  }
  if (PressOnBox(event)) {
    StopEvent(event);
    return;
  }
  CPaneOutlineView::ReceiveEvent(event);
}

// Reports a selection just when the current item has really changed, so choosing the same item
// again sends nothing to SelectionReceiver.
void CCheckTreeView::SelectItem(COutlineItem* item) {
  const COutlineItem* before = CurrentItem;
  // The base clears the old selection first: no report of that.
  selecting_ = true;
  CPaneOutlineView::SelectItem(item);
  selecting_ = false;
  if (CurrentItem != before) TellTree(SelectionReceiver, kCmdTreeItem, CurrentItem);
}

void CCheckTreeView::DeselectAll() {
  CPaneOutlineView::DeselectAll();
  if (!selecting_) TellTree(SelectionReceiver, kCmdTreeCleared);
}

// Searches depth first for the current item and builds its dotted path, such as "Boiler.Temp" for
// element Temp in section Boiler. If it is not found, name and mask are left untouched.
bool CCheckTreeView::FindItemPath(COutlineItemList* list, DWORD high, char* name, DWORD maskHigh, char* mask) {
  std::string path;
  const auto walk = [&](auto& self, COutlineItemList* items) -> bool {
    if (items == nullptr) return false;
    for (vlist::CListElem* e = items->first; e != nullptr; e = e->next) {
      auto* item = static_cast<CCheckTreeItem*>(e);
      const std::size_t before = path.size();
      if (!path.empty()) path += '.';
      path += item->Text;
      if (item == CurrentItem) {
        CopyTreeText(maskHigh, mask, item->Mask);
        return true;
      }
      if (item->HasChildren() && self(self, item->Children)) return true;
      // Cuts the path back before the next sibling. A hit returns earlier, so the full path
      // survives for the copy below.
      path.resize(before);
    }
    return false;
  };
  if (!walk(walk, list)) return false;
  CopyTreeText(high, name, path);
  return true;
}

void CCheckTreeView::NotifyCheck() {
  auto* item = static_cast<CCheckTreeItem*>(CurrentItem);
  if (CheckReceiver == nullptr || item == nullptr || item->HasChildren()) return;
  // The name, and the mask after its terminator.
  char names[kCheckNameHigh + 1 + kCheckMaskHigh + 1 + 1] = {};
  char* mask = names + kCheckNameHigh + 1;
  if (!FindItemPath(Root, kCheckNameHigh, names, kCheckMaskHigh, mask)) return;
  const std::size_t length = std::strlen(names);
  // The mask was written at a fixed offset and now moves up against the name: after "A.B" it
  // starts at offset 4. With a long name the two ranges can overlap, hence memmove.
  std::memmove(names + length + 1, mask, std::strlen(mask) + 1);
  const bool checked = item->IsChecked();
  const DWORD code = GroupFlag != 0 ? (checked ? kCmdGroupChecked : kCmdGroupUnchecked)
                                    : (checked ? kCmdListChecked : kCmdListUnchecked);
  // The data points to a local buffer, so a receiver that needs the name or mask later must copy
  // them during the call.
  TellTree(CheckReceiver, code, names);
}

// --- The pane ---------------------------------------------------------------------------------

CCheckTreePane::CCheckTreePane() { RefreshAlarmDefaults(); }

// The checkable view is made before the base runs, so the base finds View already set. GroupFlag
// is copied just at this moment; a later change in the pane does not reach the view.
void CCheckTreePane::CreateParts() {
  if (View == nullptr) {
    auto* tree = new CCheckTreeView;
    tree->Init(view::TRect{5, 5, 0, 0});
    tree->GroupFlag = GroupFlag;
    View = tree;
    Register(View);
    View->Show();
  }
  COutlinePane::CreateParts();
}

// Refills the list with one new entry for each checked element. A null list is created and handed
// back through the reference; an existing one loses its old entries, even when there is no View.
void CCheckTreePane::CollectChecked(vchart::CGroupItemList*& list) {
  if (list == nullptr) list = new vchart::CGroupItemList;
  list->Clear();
  if (View == nullptr) return;
  std::string path;
  const auto walk = [&](auto& self, COutlineItemList* items) -> void {
    if (items == nullptr) return;
    for (vlist::CListElem* e = items->first; e != nullptr; e = e->next) {
      auto* item = static_cast<CCheckTreeItem*>(e);
      const std::size_t before = path.size();
      if (!path.empty()) path += '.';
      path += item->Text;
      if (item->HasChildren()) {
        self(self, item->Children);
      } else if (item->IsChecked()) {
        // A top-level element is named alone, as its group entry is.
        auto* entry = new vchart::CGroupItem;
        CopyTreeText(sizeof entry->Name - 1, entry->Name, path);
        CopyTreeText(sizeof entry->Mask - 1, entry->Mask, item->Mask);
        list->Append(entry);
      }
      path.resize(before);
    }
  };
  walk(walk, View->Root);
}

}  // namespace vi_aldlg
