// The alarm viewer's checkable element tree on the viewers' outline
// widget: an item with its own icon, a mask text and a check box (state
// bit 30 shows the box, bit 31 is the check mark); the tree view that
// toggles a leaf with the blank key or a press on its box and reports each
// change with the element's full name and mask (1208/1209 in a tree of a
// data group, 1502/1503 in a tree of the alarm list) and its selection
// (1152 a current item, 1154 none); and the pane that makes such a view
// and collects the checked elements as data-group entries.
//
// Ownership: a list owns its items (the outline widget's rule); the pane
// owns its view; the receivers are the owner's. Threads: GUI thread only.
// Errors: none.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vchart/groups.h"
#include "vi_dlg/outline.h"

namespace vi_aldlg {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kItemCheckBox = 1u << 30;
inline constexpr DWORD kItemChecked = 1u << 31;
inline constexpr DWORD kCheckMaskHigh = 63;
inline constexpr DWORD kCheckNameHigh = 128;
// The commands of the tree: an item was toggled (to the view itself) or
// became current (to the selection receiver); no current item; the key
// 0x7B00 to the check receiver; the check changes.
inline constexpr DWORD kCmdTreeItem = 1152;
inline constexpr DWORD kCmdTreeCleared = 1154;
inline constexpr DWORD kCmdTreeKey = 1188;
inline constexpr DWORD kTreeKeyCode = 0x7B00;
inline constexpr DWORD kCmdGroupChecked = 1208;
inline constexpr DWORD kCmdGroupUnchecked = 1209;
inline constexpr DWORD kCmdListChecked = 1502;
inline constexpr DWORD kCmdListUnchecked = 1503;
// The check box: its side and what it moves the text by.
inline constexpr INT kCheckBoxSide = 9;
inline constexpr INT kCheckBoxShift = 10;
inline constexpr vgr::TColor kCheckMarkColor = 0x0000FF;

class CCheckTreeItem : public COutlineItem {
 public:
  vgr::TIcon Icon = nullptr;
  void* Filler = nullptr;  // the filler's: the item's data-element section
  char Mask[kCheckMaskHigh + 1] = {};
  // The view that shows the item (set by the filler).
  COutlineView* Owner = nullptr;

  vgr::TIcon GetIcon() override { return Icon; }
  // Flips the check mark; a shown item repaints (with its box) and tells
  // its view (kCmdTreeItem).
  virtual void Toggle();
  void Paint(INT x, INT y, INT rowHeight, bool focused) override;
  INT GetWidth() override;
  void GetName(DWORD high, char* text) const;
  bool IsCheckLeaf() const { return !HasChildren() && (State & kItemCheckBox) != 0; }
  bool IsChecked() const { return (State & kItemChecked) != 0; }
};

inline CCheckTreeItem* CheckItemOf(vlist::CListElem* e) { return static_cast<CCheckTreeItem*>(e); }

class CCheckTreeView : public CPaneOutlineView {
 public:
  view::CEventHandler* CheckReceiver = nullptr;
  view::CEventHandler* SelectionReceiver = nullptr;
  std::uint8_t GroupFlag = 0;

  void ReceiveEvent(vcore::TEvent* event) override;
  void SelectItem(COutlineItem* item) override;
  void DeselectAll() override;
  // The current leaf's change to the check receiver.
  void NotifyCheck();
  // The current item's full name ("section.element") and its mask.
  bool FindItemPath(COutlineItemList* list, DWORD high, char* name, DWORD maskHigh, char* mask);

 private:
  // A press on a check box: the leaf it toggled.
  bool PressOnBox(vcore::TEvent* event);
  bool selecting_ = false;
};

class CCheckTreePane : public COutlinePane {
 public:
  std::uint8_t GroupFlag = 0;

  CCheckTreePane();
  void CreateParts() override;
  CCheckTreeView* Tree() const { return static_cast<CCheckTreeView*>(View); }
  // The checked leaves as entries ("section.element" and the mask) of the
  // list, which is made when null and emptied first.
  void CollectChecked(vchart::CGroupItemList*& list);
};

}  // namespace vi_aldlg
