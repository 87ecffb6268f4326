// The viewers' outline widget: rows of items (an icon and a text) with
// their children indented under them, an expand box before every item
// with children, dotted connector lines, one current item, keyboard and
// mouse navigation and a pop-up menu. COutlineItem is one row,
// COutlineItemList the items of one level, COutlineView paints and walks
// the rows, CPaneOutlineView reports to the COutlinePane that holds it
// beside a horizontal and a vertical scroll bar. The viewers derive their
// own items (icons, colours, menus, open actions) and views (hooks).
//
// Rows are numbered from 0 over the visible items in depth-first order:
// an item counts when its visible bit is set, its children count when it
// is expanded.
//
// Ownership: an item owns its child list and its text; a list owns its
// items (Clear deletes them). A view does not own its root list: the
// caller keeps it, clears it after the view has forgotten it, and calls
// Recount or Reset after changing items. A pane owns its view and bars.
// The module's item icons are loaded by InitOutlineIcons and released by
// DoneOutlineIcons; each view loads and releases its own box icons.
// Threads: GUI thread only. Errors: none; an item outside the rows is
// ignored (row -1).
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vscroll.h"
#include "views/vview.h"

using qk::DWORD;
using qk::INT;

// Item state bits.
inline constexpr DWORD kItemVisible = 1u << 0;
inline constexpr DWORD kItemExpanded = 1u << 1;
inline constexpr DWORD kItemDisabled = 1u << 2;
inline constexpr DWORD kItemSelected = 1u << 3;
inline constexpr DWORD kItemFocused = 1u << 4;
inline constexpr DWORD kItemOnPath = 1u << 5;
// Item option bits: its own font and colours; its own menu.
inline constexpr DWORD kItemOwnLook = 1u << 0;
inline constexpr DWORD kItemOwnMenu = 1u << 1;
// The pop-up menu's commands.
inline constexpr DWORD cmOutlineExpand = 92000;
inline constexpr DWORD cmOutlineCollapse = 92001;
// What a view tells its owner: the tree was reset (kind 0x2000), the top
// row changed (kind 0x1000, Data the view).
inline constexpr DWORD kOutlineWasReset = 165;
inline constexpr DWORD kOutlineTopRowChanged = 75;
// Geometry: the indent of a level, the box side, the label's place after
// the box, the row height before Init and the wheel's rows per notch.
inline constexpr INT kOutlineIndent = 19;
inline constexpr INT kOutlineBox = 9;
inline constexpr INT kOutlineLabelX = 17;
inline constexpr INT kOutlineLeft = 8;
inline constexpr INT kOutlineRowHeight = 18;
inline constexpr INT kOutlineWheelRows = 3;
inline constexpr INT kOutlineWheelNotch = 120;
// Resource numbers of the widget's icons: the first and the second item
// icon, the expand and the collapse box.
inline constexpr DWORD kOutlineIconFirst = 3901;
inline constexpr DWORD kOutlineIconSecond = 3902;
inline constexpr DWORD kOutlineIconExpand = 3903;
inline constexpr DWORD kOutlineIconCollapse = 3904;

class COutlineItemList;
class COutlineView;

class COutlineItem : public vlist::CListElem {
 public:
  COutlineItemList* Children = nullptr;
  std::string Text;
  DWORD State = kItemVisible;
  DWORD Options = 0;

  COutlineItem() = default;
  virtual ~COutlineItem();

  virtual void SetText(const char* text);
  virtual bool IsSelected() const { return (State & kItemSelected) != 0; }
  virtual bool IsFocused() const { return (State & kItemFocused) != 0; }
  virtual bool IsExpanded() const { return (State & kItemExpanded) != 0; }
  virtual bool IsDisabled() const { return (State & kItemDisabled) != 0; }
  virtual bool IsVisible() const { return (State & kItemVisible) != 0; }
  virtual bool IsOnSelectionPath() const { return (State & kItemOnPath) != 0; }
  virtual void SetSelected(bool on) { SetBit(kItemSelected, on); }
  virtual void SetFocused(bool on) { SetBit(kItemFocused, on); }
  virtual void SetExpanded(bool on) { SetBit(kItemExpanded, on); }
  virtual void SetDisabled(bool on) { SetBit(kItemDisabled, on); }
  virtual void SetVisible(bool on) { SetBit(kItemVisible, on); }
  virtual void SetOnSelectionPath(bool on) { SetBit(kItemOnPath, on); }
  virtual void GetAppearance(vgr::HFONT& font, vgr::TColor& text, vgr::TColor& selectedText,
                             vgr::TColor& disabledText, vgr::TColor& background, vgr::TColor& selectedBackground);
  virtual vgr::TIcon GetIcon();
  virtual void OnOpen() {}
  virtual void OnRightDoubleClick() {}
  // A key the view did not take (vcore key code); TRUE when handled.
  virtual bool HandleKey(vcore::TEvent* event);
  // Paints the row's icon and label at (x, y) into the view's open context.
  virtual void Paint(INT x, INT y, INT rowHeight, bool focused);
  virtual void OnShown() {}
  virtual INT GetWidth();
  // A new menu the caller runs and deletes; null for none.
  virtual view::CPopUpMenu* GetPopupMenu();
  virtual view::CPopUpMenu* GetOwnMenu() { return nullptr; }
  // Frees the child list and the text.
  virtual void Done();

  bool HasChildren() const { return Children != nullptr; }
  // Gives the item a child list when it has none.
  COutlineItemList& EnsureChildren();

 protected:
  // The label box's text width.
  INT TextWidth();
  // The label (text, selection box, focus frame) at x with the colours
  // of the item's state.
  void PaintLabel(INT x, INT y, INT rowHeight, bool focused);

 private:
  void SetBit(DWORD bit, bool on) { State = on ? (State | bit) : (State & ~bit); }
};

class COutlineItemList : public vlist::CList {
 public:
  // The rows of the subtree (Recount).
  INT Rows = 0;

  ~COutlineItemList() override { Clear(); }
  // Unlinks, ends and deletes every item.
  virtual void Clear();
  virtual void Recount();
};

inline COutlineItem* OutlineItemOf(vlist::CListElem* e) { return static_cast<COutlineItem*>(e); }

class COutlineView : public view::CView {
 public:
  COutlineView();
  ~COutlineView() override;

  // The view's rectangle; the row height from the font of the stock text
  // context.
  virtual void Init(const view::TRect& rect);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void PaintViewSelect() override {}

  virtual void PaintItems(COutlineItemList* list, INT x, INT& y, INT& row);
  virtual INT RowsInHeight(INT height);
  virtual void ShowVisibleItems();
  virtual void SetRoot(COutlineItemList* list);
  virtual void Reset();
  virtual void Recount();
  virtual INT GetHorzPos();
  virtual void SetHorzPos(INT position);
  virtual void SetTopRow(INT row);
  virtual void ScrollToRow(INT row);
  virtual void ScrollDown(INT rows);
  virtual void ScrollUp(INT rows);
  virtual void Expand(COutlineItem* item);
  virtual void Collapse(COutlineItem* item);
  virtual INT GetRowCount();
  virtual INT GetContentWidth();
  virtual INT GetCurrentRow();
  virtual void SelectRow(INT row);
  virtual INT GetItemRow(COutlineItem* item);
  virtual bool GetItemRect(COutlineItem* item, view::TRect& rect);
  virtual void InvalidateItem(COutlineItem* item);
  virtual void SelectItem(COutlineItem* item);
  virtual void DeselectAll();
  virtual bool GetParentItem(COutlineItem* item, COutlineItem*& parent);
  virtual void RevealCurrent();
  // Run a menu placed at a screen position; give the command chosen (0
  // none) after carrying out the expand and collapse commands.
  virtual DWORD RunPopupMenu(view::CPopUpMenu* menu, INT x, INT y);
  virtual DWORD RunItemMenu(view::CPopUpMenu* menu, INT x, INT y);
  virtual void OnTopRowChanged() {}
  virtual void OnSelectionChanged() {}
  virtual void OnViewChanged() {}

  // The item of a row, null outside the rows; its nesting level.
  COutlineItem* ItemAtRow(INT row, INT* level = nullptr);
  bool Focused() const { return IsSelected(); }

  INT HorzOffset = 0;
  INT TopMargin = 0;
  INT TopRow = 0;
  INT VisibleRows = 0;
  COutlineItemList* Root = nullptr;
  COutlineItem* CurrentItem = nullptr;
  INT RowHeight = kOutlineRowHeight;
  vgr::TIcon ExpandIcon = nullptr;
  vgr::TIcon CollapseIcon = nullptr;

 private:
  bool HandleKeyDown(vcore::TEvent* event);
  bool HandleMouse(vcore::TEvent* event);
  void SelectAndShow(INT row);
  void ToggleItem(COutlineItem* item);
  void RunMenuOf(COutlineItem* item, INT x, INT y, vcore::TEvent* event);
  INT cachedRows_ = -1;
  INT cachedWidth_ = -1;
  vgr::TGContext gc_;
};

// The view of a pane: it lays the pane out again when the tree changes
// and reports its top row.
class CPaneOutlineView : public COutlineView {
 public:
  void SetRoot(COutlineItemList* list) override;
  void Recount() override;
  void OnTopRowChanged() override;
};

class COutlinePane : public view::CNodeView {
 public:
  COutlinePane() = default;
  ~COutlinePane() override;

  virtual void Init(const view::TRect& rect);
  virtual void SetScrollBars(bool horizontal, bool vertical);
  // Makes the view (when missing) and the wanted bars that are missing.
  virtual void CreateParts();
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void Done() override;
  // Lays the view and the bars out for the current rectangle.
  void Layout();

  COutlineView* View = nullptr;
  view::CScrollBar* HBar = nullptr;
  view::CScrollBar* VBar = nullptr;
  bool WantHBar = true;
  bool WantVBar = true;
  bool HBarPlacedByOthers = false;
  bool VBarPlacedByOthers = false;
};

// The module's item icons (each in its normal and grey form); loading
// again after a release loads anew.
void InitOutlineIcons();
void DoneOutlineIcons();
// The icons loaded (null before InitOutlineIcons): item 0 or 1, grey or not.
vgr::TIcon OutlineItemIcon(INT which, bool grey);
// The box icons of the module (for the menu entries).
vgr::TIcon OutlineBoxIcon(bool expand);
// The bar width of the panes.
inline constexpr INT kOutlineBarSize = 16;
