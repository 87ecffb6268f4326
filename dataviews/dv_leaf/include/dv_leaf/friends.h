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
#include "views/vcore.h"
#include "views/vtreeview.h"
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
inline constexpr std::uint32_t kHeaderJustify = vgr::tjLeft | vgr::tjBaseline;
inline constexpr std::uint32_t kNumberJustify = vgr::tjLeft | vgr::tjTop;
inline constexpr std::uint32_t kTitleJustify = vgr::tjCenter | vgr::tjTop;

// The column header's input: a column's width is dragged at its right
// edge (a zone of kEdgeZone pixels from kEdgeInset left of it), made
// optimal by a double click there, chosen by a click and moved by
// dragging its title (tables with tfMovableColumns). A drag follows the
// mouse events after the press (the view holds the mouse) until the left
// button is released; the pointer is held within the drag's range.
inline constexpr std::int32_t kEdgeZone = 6;
inline constexpr std::int32_t kEdgeInset = 4;
// The library's cursor over a column that can be moved (its resource id).
inline constexpr std::uint32_t kColumnCursorId = 2000;

class CColumnView;

// The header that follows the mouse while a column is dragged.
class CDraggedColumnView : public view::CView {
 public:
  void Init(const vcore::TRect& rect, CColumnView* header, CColumnListElem* column);
  void PaintView() override;
  CColumnView* Header = nullptr;
  CColumnListElem* Column = nullptr;
};

class CColumnView : public view::CNodeView {
 public:
  // Places the view, remembers the sheet and takes the sheet's font.
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  // Shown: the font's text height + 2 x the menu frame high; hidden: 20.
  void SetFont(vgr::HFONT font);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;

  // The column whose resize edge (whose title) lies at x, with its
  // position counted over all columns; null when none.
  CColumnListElem* EdgeAt(std::int32_t x, DWORD& position);
  CColumnListElem* ColumnAtX(std::int32_t x, DWORD& position);
  // The left edge of a column in the view.
  std::int32_t LeftOf(const CColumnListElem* column) const;

  CSheetDataView* Sheet = nullptr;
  bool DropAtEnd = false;

 private:
  enum class TDrag { kNone, kWidth, kColumn };
  void BeginWidthDrag(CColumnListElem* column, std::int32_t x);
  void EndWidthDrag();
  void BeginColumnDrag(CColumnListElem* column, std::int32_t x);
  void FollowColumnDrag(std::int32_t x);
  void EndColumnDrag();
  void SetMark(CColumnListElem* column);
  // The exclusive-or line across the sheet at the header's x.
  void XorLine(std::int32_t x);
  void ShowCursor(std::int32_t x);

  TDrag drag_ = TDrag::kNone;
  CColumnListElem* dragColumn_ = nullptr;
  std::int32_t startX_ = 0, lineX_ = 0, minX_ = 0, maxX_ = 0, lastX_ = 0;
  CColumnListElem* marked_ = nullptr;
  CDraggedColumnView* dragged_ = nullptr;
  DWORD selectedHandle_ = 0;
};

class CNumberView : public view::CView {
 public:
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  // With a shown table that numbers its rows: the width of "00000" + 2 x
  // the menu frame + 8; otherwise 20.
  void SetFont(vgr::HFONT font);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // The n-th row border (from 1) at y, 0 when none.
  DWORD BorderAt(std::int32_t y) const;
  CSheetDataView* Sheet = nullptr;

 private:
  void XorLine(std::int32_t y);
  bool dragging_ = false;
  std::int32_t startY_ = 0, lineY_ = 0, minY_ = 0, maxY_ = 0;
};

class CTableTreePane : public view::CNodeView {
 public:
  ~CTableTreePane() override;
  // Makes the tree viewer (below the title bar, left of the split bar).
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;
  // The title bar (with the sheet's tree icon and title) and the split bar.
  void PaintView() override;
  // The split bar's cursor and drag, Tab from the tree, the tree's commands.
  void ReceiveEvent(vcore::TEvent* event) override;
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
  // The registry settings open and close branches without repainting.
  void SetExpanded(DWORD id, bool on);
  DWORD SelectedItemId() const;
  // Selects the first item of the id, depth first; false when none.
  bool SelectTable(DWORD id);
  // The item's rectangle (vcont::CTreeViewerPane::erRow or erLabel) in the
  // pane; empty when there is no such item in a shown row.
  void ItemRect(DWORD id, DWORD flag, vcore::TRect& rect);
  // The items depth first (children after their parent, in order).
  std::vector<const vcont::CTreeViewerTreeElem*> ItemsInOrder() const;
  // The tree viewer's rectangle in the pane.
  vcore::TRect TreeRect() const;

  CSheetDataView* Sheet = nullptr;
  vcont::CTreeViewer* Tree = nullptr;  // owned, a registered child
  std::uint32_t ItemHeight = 0xFFFFFFFF;
  std::int32_t SplitBarWidth = 8;
  std::int32_t TitleHeight = 0;
  vcore::TRect SplitBarRect;

 private:
  vcont::CTreeViewerTreeElem* Find(DWORD id) const;
  std::int32_t TitleBarHeight() const;
  // The split bar's outline in the owner while it is dragged.
  void XorOutline(std::int32_t x);
  void EndDrag();
  bool dragging_ = false;
  std::int32_t outlineX_ = 0, grabDx_ = 0;
};

class CSheetTitleView : public view::CView {
 public:
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  // The height of one title line: the font's text height + 2 x the menu frame.
  void SetFont(vgr::HFONT font);
  // The title lines of the data source, line under line.
  void PaintView() override;
  CSheetDataView* Sheet = nullptr;
};

class CSheetStatusBar : public view::CView {
 public:
  // The text height of its font + 2 x the window frame high.
  void Init(const vcore::TRect& rect, CSheetDataView* sheet);
  // "Modifikováno" while the document is not saved, and its path.
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  CSheetDataView* Sheet = nullptr;
};

// The status bar's text of a document not saved.
extern const char* const _Modified;

class CSheetCornerView : public view::CView {
 public:
  // receiver may be null (a filler); command is sent to it on a right click.
  void Init(const vcore::TRect& rect, view::CEventHandler* receiver, std::uint32_t command);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  view::CEventHandler* Receiver = nullptr;
  std::uint32_t Command = 0;
};

}  // namespace dv_leaf
