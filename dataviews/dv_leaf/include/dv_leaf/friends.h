// The sheet's friend views: the column header (CColumnView) and the row
// numbers (CNumberView), the table tree pane (CTableTreePane), the title
// view (CSheetTitleView), the status bar (CSheetStatusBar) and the corner
// views (CSheetCornerView). The sheet makes, places and ends them
// (CSheetDataView::InitFriendView, DoneFriendViews); each one's Init and
// SetFont give it the size by which the sheet places it.
//
// The table tree pane keeps the tree's items in the order the sheet gives
// them (tables and plain nodes, each under its parent), so that the sheet's
// table and tree operations keep it in step with the table list.
//
// Ownership: each view knows its sheet and does not own it; the sheet
// deletes the views it made. Threads: the GUI thread. Errors: operations
// on items that do not exist do nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_leaf/tables.h"
#include "views/vcom.h"
#include "views/view.h"
#include "views/vview.h"

namespace dv_leaf {

class CSheetDataView;

// Width of the header's or the numbers' frame around their text.
inline constexpr std::int32_t kPlainFriendSize = 20;
// The widest row number the number view makes room for.
inline constexpr const char* kRowNumberSample = "00000";
inline constexpr std::int32_t kRowNumberMargin = 8;
// Text justification of the header and of the row numbers.
inline constexpr std::uint32_t kHeaderJustify = vgr::tjCenter | vgr::tjBaseline;
inline constexpr std::uint32_t kNumberJustify = vgr::tjLeft | vgr::tjTop;
inline constexpr std::uint32_t kTitleJustify = vgr::tjCenter | vgr::tjTop;

class CColumnView : public view::CNodeView {
 public:
  // Places the view, remembers the sheet and takes the sheet's font.
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  // Shown: the font's text height + 2 x the menu frame high; hidden: 20.
  void SetFont(vgr::HFONT font);
  CSheetDataView* Sheet = nullptr;
  bool DropAtEnd = false;
};

class CNumberView : public view::CView {
 public:
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  // With a shown table that numbers its rows: the width of "00000" + 2 x
  // the menu frame + 8; otherwise 20.
  void SetFont(vgr::HFONT font);
  CSheetDataView* Sheet = nullptr;
};

class CTableTreePane : public view::CNodeView {
 public:
  // One item of the tree.
  struct TItem {
    CTreeItemAttr attr;
    bool expanded = false;
  };

  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  void NewRect(const vcore::TRect& rect) override;
  void SetItemHeight(std::int32_t height);
  // -1 gives the default width.
  void SetSplitBarWidth(std::int32_t width);
  void TitleChanged();

  void EmptyTree();
  // A node or table under its parent (a parent that is not in the tree,
  // or kNoHandle, puts it at the top level).
  void AddItem(const CTreeItemAttr& attr);
  // Before the item of another id (appended when there is none).
  void InsertItem(const CTreeItemAttr& attr, DWORD beforeId);
  void ChangeItem(const CTreeItemAttr& attr);
  void ChangeIcons(DWORD id, vgr::TIcon icon, vgr::TIcon secondIcon);
  // The item and the items under it go.
  void RemoveItem(DWORD id);
  void TreeUpdated();
  void Expand(DWORD id, bool wholeTree);
  void Collapse(DWORD id, bool wholeTree);
  DWORD SelectedItemId() const { return selected_; }
  // Selects the first item of the id, depth first; false when none.
  bool SelectTable(DWORD id);
  void ItemRect(DWORD id, DWORD flag, vcore::TRect& rect);
  // The items depth first (children after their parent, in order).
  std::vector<const TItem*> ItemsInOrder() const;

  CSheetDataView* Sheet = nullptr;
  std::uint32_t ItemHeight = 0xFFFFFFFF;
  std::int32_t SplitBarWidth = 8;
  std::int32_t TitleHeight = 0;
  vcore::TRect SplitBarRect;

 private:
  TItem* Find(DWORD id);
  void SetExpanded(DWORD id, bool on, bool wholeTree);
  std::vector<TItem> items_;
  DWORD selected_ = kNoHandle;
};

class CSheetTitleView : public view::CView {
 public:
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  // The height of one title line: the font's text height + 2 x the menu frame.
  void SetFont(vgr::HFONT font);
  CSheetDataView* Sheet = nullptr;
};

class CSheetStatusBar : public view::CView {
 public:
  // The text height of its font + 2 x the window frame high.
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  CSheetDataView* Sheet = nullptr;
};

class CSheetCornerView : public view::CView {
 public:
  // receiver may be null (a filler); command is sent to it on a right click.
  void Init(const vcore::TRect& rect, view::CEventHandler* receiver, std::uint32_t command);
  void ReceiveEvent(vcore::TEvent* event) override;
  view::CEventHandler* Receiver = nullptr;
  std::uint32_t Command = 0;
};

}  // namespace dv_leaf
