// The viewers' outline widget: items, item lists, the view with its row
// walks, painting, keys, mouse and menu, the pane with its scroll bars, and
// the module's item icons.
#include "vi_dlg/outline.h"

#include <algorithm>
#include <climits>

#include "qk/cp1250.h"
#include "views/vcore.h"
#include "views/vscreen.h"
#include "w32/resource.h"

namespace {

// The stock contexts the view paints with: the text views' and, for the
// font, the one of the tree views.
constexpr std::uint32_t kTextContext = 12;
constexpr std::uint32_t kFontContext = 16;
constexpr std::uint32_t kPaneContext = 5;
// The icon box the label is centred against.
constexpr INT kIconRow = 16;
// Counted from kConnectorX, so a leaf's line covers x + 4 to x + 14, eleven pixels; a box's line
// starts at the box's right edge instead.
constexpr INT kLeafConnector = 11;
constexpr INT kBoxConnector = 7;
constexpr INT kConnectorX = 4;
// Marks that no row of the list has come before the current one. No pixel position reaches
// INT_MIN, so it can't be mistaken for a real y.
constexpr INT kNoConnector = INT_MIN;

// The icons shared by all items. Index 0 of Item and Grey is the plain state and 1 the selected
// one; in Box, 0 is the expand icon and 1 the collapse icon. They are null until InitOutlineIcons
// has run.
struct TOutlineIcons {
  vgr::TIcon Item[2] = {};
  vgr::TIcon Grey[2] = {};
  vgr::TIcon Box[2] = {};
};
TOutlineIcons gIcons;

// Finds the module by the address of a function compiled into it, so the icons load from the
// module that holds this code, even when that is not the program's main executable.
void* OutlineModule() { return w32::ModuleOfAddress(reinterpret_cast<const void*>(&InitOutlineIcons)); }

const char* ExpandText() { return "Rozvinout"_cz; }
const char* CollapseText() { return "Skrýt"_cz; }

// Dotted lines: every other pixel of the view, so that pieces drawn
// separately join into one dotted line.
void DottedHorizontal(INT x, INT y, INT length) {
  // The parity test uses the absolute position, not the distance from x: at y = 3 from x = 4 with
  // length 4, pixels 5 and 7 are drawn. Starting the same line elsewhere gives the same dots.
  for (INT i = x; i < x + length; ++i)
    if (((i + y) & 1) == 0) vgr::Plot(i, y);
}
// Unlike the horizontal one, this takes its end point, inclusive; y1 above y0 draws nothing.
void DottedVertical(INT x, INT y0, INT y1) {
  for (INT j = y0; j <= y1; ++j)
    if (((x + j) & 1) == 0) vgr::Plot(x, j);
}
void DottedFrame(INT x, INT y, INT w, INT h) {
  DottedHorizontal(x, y, w);
  DottedHorizontal(x, y + h - 1, w);
  DottedVertical(x, y, y + h - 1);
  DottedVertical(x + w - 1, y, y + h - 1);
}

vgr::HFONT FontOr(vgr::HFONT font) { return font != nullptr ? font : vgr::DefaultFont(); }

// Walks the visible rows from row 0: f(item, row, level) answers false to
// stop; the answer tells whether f stopped the walk.
template <class F>
bool WalkRows(COutlineItemList* list, INT level, INT& row, F& f) {
  // A null list counts as an empty one, so items without children need no check by the caller.
  if (list == nullptr) return false;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    COutlineItem* item = OutlineItemOf(e);
    // A hidden item takes no row number and hides its whole subtree as well, expanded or not.
    if (!item->IsVisible()) continue;
    if (!f(item, row, level)) return true;
    // row is shared by reference through the recursion and is raised before the descent. An
    // expanded item at row 0 with two leaf children gives them rows 1 and 2, and its next sibling
    // row 3.
    ++row;
    if (item->IsExpanded() && item->HasChildren() && WalkRows(item->Children, level + 1, row, f)) return true;
  }
  return false;
}

// Every item of the tree, visible or not, with its parent (null at the
// first level); f answers false to stop.
template <class F>
bool WalkAll(COutlineItemList* list, COutlineItem* parent, F& f) {
  if (list == nullptr) return false;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    COutlineItem* item = OutlineItemOf(e);
    // A parent is visited before its children, and the Expanded and Visible flags play no part,
    // unlike in WalkRows.
    if (!f(item, parent)) return true;
    if (WalkAll(item->Children, item, f)) return true;
  }
  return false;
}

}  // namespace

// --- Items ----------------------------------------------------------------------------------

COutlineItem::~COutlineItem() { delete Children; }

void COutlineItem::SetText(const char* text) { Text = text != nullptr ? text : ""; }

// The child list is made on first demand, so leaves carry none. The item owns it and deletes it in
// Done or in its destructor.
COutlineItemList& COutlineItem::EnsureChildren() {
  if (Children == nullptr) Children = new COutlineItemList;
  return *Children;
}

void COutlineItem::GetAppearance(vgr::HFONT& font, vgr::TColor& text, vgr::TColor& selectedText,
                                 vgr::TColor& disabledText, vgr::TColor& background,
                                 vgr::TColor& selectedBackground) {
  font = vgr::DefaultFont();
  text = vcore::WindowsColor[vcore::wcWindowText];
  selectedText = vcore::WindowsColor[vcore::wcHighlightText];
  disabledText = vcore::WindowsColor[vcore::wcGrayText];
  background = vcore::WindowsColor[vcore::wcWindow];
  selectedBackground = vcore::WindowsColor[vcore::wcHighlight];
}

// An enabled item shows the second icon when it lies anywhere on the selection path: with C
// selected under B under A, all three show it. A disabled item goes by its own selection only, so
// a disabled B would show the plain grey icon.
vgr::TIcon COutlineItem::GetIcon() {
  if (IsDisabled()) return OutlineItemIcon(IsSelected() ? 1 : 0, true);
  return OutlineItemIcon(IsOnSelectionPath() ? 1 : 0, false);
}

// False means the key was not used; the view then leaves the event running.
bool COutlineItem::HandleKey(vcore::TEvent*) { return false; }

// Measures with the font PaintLabel would choose: the current graphics context's, or the item's
// own when kItemOwnLook is set. The result therefore depends on the context in force at the call,
// which is why GetContentWidth installs one first.
INT COutlineItem::TextWidth() {
  vgr::HFONT font = vgr::GetGCFont();
  if ((Options & kItemOwnLook) != 0) {
    vgr::TColor a, b, c, d, e;
    GetAppearance(font, a, b, c, d, e);
  }
  return vgr::GetTextW2(FontOr(font), DWORD(Text.size()), Text.c_str());
}

// Has to add up the same gaps that Paint and PaintLabel use, since mouse hits and the scroll range
// rest on it. A 16 pixel icon and 40 pixels of text give 16 + 2 + 40 + 4 = 62; without an icon its
// gap goes too.
INT COutlineItem::GetWidth() {
  INT w = 0;
  if (vgr::TIcon icon = GetIcon(); icon != nullptr) {
    INT iw = 0, ih = 0;
    vgr::GetIconSize(icon, iw, ih);
    w += iw + 2;
  }
  if (!Text.empty()) w += TextWidth() + 4;
  return w;
}

void COutlineItem::PaintLabel(INT x, INT y, INT rowHeight, bool focused) {
  if (Text.empty()) return;
  vgr::HFONT font = vgr::GetGCFont();
  vgr::TColor text, selText, disText, back, selBack;
  // The qualified call fills in the stock colours whatever the item's own version does. Its font
  // is dropped on the next line for the context's, so only an item with kItemOwnLook departs from
  // the view's font.
  COutlineItem::GetAppearance(font, text, selText, disText, back, selBack);
  font = vgr::GetGCFont();
  if ((Options & kItemOwnLook) != 0) GetAppearance(font, text, selText, disText, back, selBack);
  font = FontOr(font);
  vgr::TColor ink = text;
  vgr::TColor paper = back;
  // The order of the cases matters: a disabled item keeps grey ink and the plain background even
  // when selected. A selected item in a view without focus keeps its normal ink, on button-face
  // paper.
  if (IsDisabled()) ink = disText;
  else if (IsSelected() && focused) ink = selText, paper = selBack;
  else if (IsSelected()) paper = vcore::WindowsColor[vcore::wcBtnFace];
  const INT t = vgr::GetTextD(font);
  const INT w = vgr::GetTextW2(font, DWORD(Text.size()), Text.c_str()) + 4;
  // With a text height of 13 and a row height of 16 the box starts at y + 1 and is 15 high, and
  // the text starts at y + 1 + 1 = y + 2, one pixel inside it.
  const INT top = y + (kIconRow - t) / 2;
  vgr::SetGCFont(font);
  // Only a selected item fills its box; the others stand on the background PaintView has already
  // laid down.
  if (IsSelected()) {
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(paper);
    vgr::Rectangle(x, top, w, t + 2);
  }
  // Drawn after the fill, which would otherwise cover the dots.
  if (IsFocused()) {
    vgr::SetGCInkColor(0);
    DottedFrame(x, top, w, t + 2);
  }
  vgr::SetGCTextColor(ink);
  vgr::SetGCTextJustify(0);
  vgr::OutTextXY2(x + 2, y + (kIconRow - t) / 2 + (rowHeight - t) / 2, DWORD(Text.size()), Text.c_str());
}

void COutlineItem::Paint(INT x, INT y, INT rowHeight, bool focused) {
  if (vgr::TIcon icon = GetIcon(); icon != nullptr) {
    INT iw = 0, ih = 0;
    vgr::GetIconSize(icon, iw, ih);
    vgr::PutIcon(x, y + (rowHeight - ih) / 2, icon);
    x += iw + 2;
  }
  PaintLabel(x, y, rowHeight, focused);
}

// The caller owns the returned menu and deletes it, as RunMenuOf does. An item without children
// has no menu, and RunPopupMenu takes that null as no command.
view::CPopUpMenu* COutlineItem::GetPopupMenu() {
  if (!HasChildren()) return nullptr;
  auto* menu = new view::CPopUpMenu;
  if (IsExpanded()) menu->AddItem(CollapseText(), nullptr, -1, OutlineBoxIcon(false), nullptr, cmOutlineCollapse);
  else menu->AddItem(ExpandText(), nullptr, -1, OutlineBoxIcon(true), nullptr, cmOutlineExpand);
  return menu;
}

// Clears the subtree depth first, since Clear calls Done on each child. Children is set to null so
// that the destructor finds nothing left to delete.
void COutlineItem::Done() {
  if (Children != nullptr) {
    Children->Clear();
    delete Children;
    Children = nullptr;
  }
  Text.clear();
}

void COutlineItemList::Clear() {
  while (first != nullptr) {
    COutlineItem* item = OutlineItemOf(first);
    // Remove takes no argument, so the element to unlink is chosen through current. Unlinking
    // comes before the delete so that the list never holds a freed item; the items must have been
    // made with new.
    current = first;
    Remove();
    item->Done();
    delete item;
  }
  Reset();
  Rows = 0;
}

// Rows is the number of rows the list takes up, expanded descendants included: three visible
// items, one of them expanded with two leaves, make 5. Lists under a collapsed item are not
// visited and keep their old count, so Expand recounts before it reads one.
void COutlineItemList::Recount() {
  Rows = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    COutlineItem* item = OutlineItemOf(e);
    if (!item->IsVisible()) continue;
    ++Rows;
    if (item->IsExpanded() && item->HasChildren()) {
      item->Children->Recount();
      Rows += item->Children->Rows;
    }
  }
}

// --- The view -------------------------------------------------------------------------------

COutlineView::COutlineView() {
  Options |= view::ofSelectable | view::ofFirstClick;
  Options &= ~view::ofShiftPaintNow;
  GCKind = kTextContext;
  void* module = OutlineModule();
  ExpandIcon = vgr::InitResIconNum(module, kOutlineIconExpand);
  CollapseIcon = vgr::InitResIconNum(module, kOutlineIconCollapse);
}

COutlineView::~COutlineView() {
  vgr::DoneIcon(ExpandIcon);
  vgr::DoneIcon(CollapseIcon);
}

void COutlineView::Init(const view::TRect& rect) {
  view::CView::Init(rect);
  // A copy of the stock context, so that the font change and the colours set while painting stay
  // in this view. PGContext points at this member, and Done takes the pointer back.
  gc_ = *vcore::GCArray(kTextContext);
  gc_.Flags = 0;
  if (vgr::HFONT f = vcore::GCArray(kFontContext)->Font; f != nullptr) gc_.Font = f;
  PGContext = &gc_;
  // The default font counts too, because items with their own look start from it. Text heights of
  // 13 give 17, cut to 16. An even height puts the middle on a whole pixel and keeps the dot
  // pattern in step from row to row.
  const INT h = std::max(vgr::GetTextD(FontOr(gc_.Font)), vgr::GetTextD(vgr::DefaultFont())) + 4;
  RowHeight = h & ~1;
  // Run once RowHeight is known: with no row height RowsInHeight answers 0, and VisibleRows would
  // stay empty.
  NewRect(rect);
}

void COutlineView::Done() {
  vgr::DoneIcon(ExpandIcon);
  vgr::DoneIcon(CollapseIcon);
  PGContext = nullptr;
  view::CView::Done();
}

// Counts whole rows only: 100 pixels below the margin with rows of 16 give 6, and the partly shown
// seventh is left out.
INT COutlineView::RowsInHeight(INT height) { return RowHeight > 0 ? (height - TopMargin) / RowHeight : 0; }

// Walks from the top on every call. A row below 0 or past the end gives null, and level is then
// left untouched, so callers set it beforehand.
COutlineItem* COutlineView::ItemAtRow(INT wanted, INT* level) {
  COutlineItem* found = nullptr;
  INT row = 0;
  auto f = [&](COutlineItem* item, INT r, INT l) {
    if (r != wanted) return true;
    found = item;
    if (level != nullptr) *level = l;
    return false;
  };
  if (wanted >= 0) WalkRows(Root, 0, row, f);
  return found;
}

// Answers -1 for an item that has no row: hidden, under a collapsed or hidden ancestor, or not in
// this tree.
INT COutlineView::GetItemRow(COutlineItem* item) {
  INT found = -1, row = 0;
  auto f = [&](COutlineItem* i, INT r, INT) {
    if (i != item) return true;
    found = r;
    return false;
  };
  WalkRows(Root, 0, row, f);
  return found;
}

void COutlineView::ShowVisibleItems() {
  for (INT r = TopRow; r < TopRow + VisibleRows; ++r)
    if (COutlineItem* item = ItemAtRow(r)) item->OnShown();
}

// The list is borrowed: neither this method nor the view's destructor deletes it or the one it
// replaces.
void COutlineView::SetRoot(COutlineItemList* list) {
  Root = list;
  if (list == nullptr) CurrentItem = nullptr;
  Reset();
}

void COutlineView::Reset() {
  // Kept only as an address to compare with. The old item may no longer exist after a change of
  // tree, so it is not dereferenced unless the walk below finds it in the present one.
  COutlineItem* previous = CurrentItem;
  // Must come before SelectItem is called again: it clears CurrentItem, and SelectItem returns at
  // once for an item that is already current.
  DeselectAll();
  cachedRows_ = cachedWidth_ = -1;
  if (Root != nullptr) Root->Recount();
  bool held = false;
  auto f = [&](COutlineItem* item, COutlineItem*) {
    held = item == previous;
    return !held;
  };
  if (previous != nullptr) WalkAll(Root, nullptr, f);
  if (held) {
    SelectItem(previous);
    const INT row = GetItemRow(previous);
    if (row >= 0 && (row < TopRow || row >= TopRow + VisibleRows)) SetTopRow(row);
  }
  const INT count = GetRowCount();
  // One row past the last full page is tolerated, matching the limit in ScrollDown. With 20 rows
  // and 6 visible, a TopRow of 15 stays, while 16 or more goes back to 14.
  if (TopRow > std::max(0, count - VisibleRows + 1)) SetTopRow(std::max(0, count - VisibleRows));
  InvalidateView();
  // The event lives on the stack and is handled within this call; COutlinePane answers it by
  // laying out its bars again.
  if (Owner != nullptr) {
    vcore::TEvent ev;
    ev.Kind = vcore::evBroadcast;
    ev.Code = kOutlineWasReset;
    ev.Data = this;
    Owner->ReceiveEvent(&ev);
  }
}

// To be called after items are added, removed, shown or hidden while the root stays the same. The
// cached sizes and the Rows counts that painting relies on are otherwise out of date.
void COutlineView::Recount() {
  cachedRows_ = cachedWidth_ = -1;
  if (Root != nullptr) Root->Recount();
  InvalidateView();
  OnViewChanged();
}

// The position counts pixels scrolled to the right, while HorzOffset is what is added to x when
// painting: position 30 is offset -30.
INT COutlineView::GetHorzPos() { return -HorzOffset; }

void COutlineView::SetHorzPos(INT position) {
  if (-position == HorzOffset) return;
  HorzOffset = -position;
  InvalidateView();
  OnViewChanged();
}

// Doesn't check the range; that is left to the callers. An unchanged row sends no notice, so a
// scroll bar handing back the position it was just given changes nothing.
void COutlineView::SetTopRow(INT row) {
  if (row == TopRow) return;
  TopRow = row;
  InvalidateView();
  OnTopRowChanged();
}

void COutlineView::ScrollToRow(INT row) {
  if (row < TopRow) ScrollUp(TopRow - row);
  else ScrollDown(row - TopRow);
}

void COutlineView::ScrollDown(INT rows) {
  // The last top row is one beyond the last full page, which brings a row cut off at the bottom
  // fully into view. With 20 rows, 6 visible and TopRow at 10, at most 5 rows are scrolled. A tree
  // that fits gives a negative limit when rows are to spare, and nothing moves.
  rows = std::min(rows, GetRowCount() - VisibleRows + 1 - TopRow);
  if (rows <= 0) return;
  SetTopRow(TopRow + rows);
}

void COutlineView::ScrollUp(INT rows) {
  rows = std::min(rows, TopRow);
  if (rows <= 0) return;
  SetTopRow(TopRow - rows);
}

void COutlineView::Expand(COutlineItem* item) {
  if (item == nullptr || item->IsExpanded()) return;
  // Rows above the item don't depend on its own state, so this number holds before and after the
  // expansion.
  const INT row = GetItemRow(item);
  // The flag is set even on an item without children; it shows no change until children are added
  // and the view is recounted.
  item->SetExpanded(true);
  if (!item->HasChildren()) return;
  item->Children->Recount();
  const INT added = item->Children->Rows;
  if (added == 0) return;
  // Opening an item above the window pushes the shown rows down, so TopRow moves along and the
  // same rows stay in sight: item at row 3, four rows added, TopRow goes from 10 to 14. The
  // Recount that follows repaints.
  if (row >= 0 && row < TopRow) TopRow += added;
  Recount();
}

void COutlineView::Collapse(COutlineItem* item) {
  if (item == nullptr || !item->IsExpanded()) return;
  const INT row = GetItemRow(item);
  // Read while the item is still expanded, when its children's count is being kept up to date.
  const INT removed = item->HasChildren() ? item->Children->Rows : 0;
  item->SetExpanded(false);
  // The reverse of the shift in Expand. If the top row was itself among the removed children, the
  // subtraction can go past the start, hence the floor at 0.
  if (row >= 0 && row < TopRow) TopRow = std::max(0, TopRow - removed);
  Recount();
}

INT COutlineView::GetRowCount() {
  if (Root == nullptr) return 0;
  // -1 stands for unknown; Recount and Reset set it, and the next request counts afresh.
  if (cachedRows_ < 0) {
    Root->Recount();
    cachedRows_ = Root->Rows;
  }
  return cachedRows_;
}

INT COutlineView::GetContentWidth() {
  if (Root == nullptr) return 0;
  if (cachedWidth_ < 0) {
    INT widest = 0, row = 0;
    // The width may be asked for outside painting, so the text is measured under a copy of the
    // view's own context, and the caller's context is put back afterwards.
    vgr::TGContext* saved = vgr::GetPGraphicsContext();
    vgr::TGContext look = gc_;
    vgr::SetGContext(&look);
    // Only rows now on show are measured, so expanding or collapsing can change the width; it is
    // dropped together with the row count.
    auto f = [&](COutlineItem* item, INT, INT level) {
      widest = std::max(widest, kIconRow + kOutlineIndent * level + item->GetWidth());
      return true;
    };
    WalkRows(Root, 0, row, f);
    vgr::SetGContext(saved);
    cachedWidth_ = widest + kOutlineLeft;
  }
  return cachedWidth_;
}

INT COutlineView::GetCurrentRow() {
  INT found = -1, row = 0;
  auto f = [&](COutlineItem* item, INT r, INT) {
    if (!item->IsSelected()) return true;
    found = r;
    return false;
  };
  WalkRows(Root, 0, row, f);
  // With nothing selected, or the selected item under a collapsed parent, the answer is the row
  // count, not -1. The Up key then lands on the last row, and Down does nothing.
  return found >= 0 ? found : GetRowCount();
}

void COutlineView::SelectRow(INT row) {
  if (row == GetCurrentRow()) return;
  if (COutlineItem* item = ItemAtRow(row)) SelectItem(item);
}

bool COutlineView::GetItemRect(COutlineItem* item, view::TRect& rect) {
  INT level = 0;
  const INT row = GetItemRow(item);
  if (row < 0) return false;
  ItemAtRow(row, &level);
  // The rectangle covers the icon and label, not the box or the dotted lines. For an item scrolled
  // off the top, y comes out above the margin.
  rect.x = HorzOffset + kOutlineLeft + kOutlineIndent * level + kOutlineLabelX;
  rect.y = TopMargin + (row - TopRow) * RowHeight;
  rect.w = item->GetWidth();
  rect.h = RowHeight;
  return true;
}

void COutlineView::InvalidateItem(COutlineItem* item) {
  view::TRect r;
  if (GetItemRect(item, r)) InvalidateRect(r);
}

void COutlineView::SelectItem(COutlineItem* item) {
  if (Root == nullptr || item == nullptr || item == CurrentItem) return;
  DeselectAll();
  // The path from the first level down to the item.
  COutlineItem* path[64] = {};
  INT depth = 0;
  bool found = false;
  // A lambda can't name itself, so it is handed itself as the first argument. Each sibling tried
  // overwrites path[level], so on success path[0] to path[depth] are the ancestors followed by the
  // item.
  auto walk = [&](auto& self, COutlineItemList* list, INT level) -> bool {
    if (list == nullptr || level >= 64) return false;
    for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
      COutlineItem* i = OutlineItemOf(e);
      path[level] = i;
      if (i == item) {
        depth = level;
        return true;
      }
      if (self(self, i->Children, level + 1)) return true;
    }
    return false;
  };
  found = walk(walk, Root, 0);
  if (!found) return;
  for (INT k = 0; k < depth; ++k) path[k]->SetOnSelectionPath(true);
  item->SetSelected(true);
  item->SetOnSelectionPath(true);
  // The focus mark follows the view's own focus; SetSelect brings it up to date when that changes
  // later.
  if (Focused()) item->SetFocused(true);
  CurrentItem = item;
  InvalidateView();
  OnSelectionChanged();
}

void COutlineView::DeselectAll() {
  // Goes through the whole tree, not just the rows, because a selected item may sit under a
  // collapsed parent. OnSelectionChanged is not called from here.
  auto f = [](COutlineItem* item, COutlineItem*) {
    item->State &= ~(kItemSelected | kItemFocused | kItemOnPath);
    return true;
  };
  WalkAll(Root, nullptr, f);
  CurrentItem = nullptr;
  InvalidateView();
}

// False, with parent null, both for a first-level item and for one not in the tree. That is what
// ends the climb in RevealCurrent.
bool COutlineView::GetParentItem(COutlineItem* item, COutlineItem*& parent) {
  parent = nullptr;
  bool found = false;
  auto f = [&](COutlineItem* i, COutlineItem* p) {
    if (i != item) return true;
    found = true;
    parent = p;
    return false;
  };
  WalkAll(Root, nullptr, f);
  return found && parent != nullptr;
}

void COutlineView::RevealCurrent() {
  if (CurrentItem == nullptr) return;
  bool changed = false;
  // Climbs from the item to the first level and sets the flags directly. One Recount after the
  // loop then replaces a recount, repaint and layout for each ancestor.
  for (COutlineItem *i = CurrentItem, *p = nullptr; GetParentItem(i, p); i = p)
    if (!p->IsExpanded()) {
      p->SetExpanded(true);
      changed = true;
    }
  if (changed) Recount();
  const INT row = GetCurrentRow();
  // Puts the row at the top unless that would pass the scroll limit: with 20 rows and 6 visible,
  // row 8 becomes the top row, but row 18 gives a top row of 15.
  if (row != 0 && (row < TopRow || row >= TopRow + VisibleRows))
    ScrollToRow(std::min(row, GetRowCount() - VisibleRows + 1));
}

DWORD COutlineView::RunPopupMenu(view::CPopUpMenu* menu, INT x, INT y) {
  if (menu == nullptr) return 0;
  menu->InitItems();
  const DWORD command = menu->DoMenu(x, y);
  // Both commands act on CurrentItem, so the clicked item has to be selected before the menu runs,
  // as HandleMouse does. The command is returned even when it was carried out here.
  if (command == cmOutlineExpand) Expand(CurrentItem);
  else if (command == cmOutlineCollapse) Collapse(CurrentItem);
  return command;
}

DWORD COutlineView::RunItemMenu(view::CPopUpMenu* menu, INT x, INT y) { return COutlineView::RunPopupMenu(menu, x, y); }

void COutlineView::SetSelect(bool on) {
  view::CView::SetSelect(on);
  if (CurrentItem != nullptr) CurrentItem->SetFocused(on && CurrentItem->IsSelected());
  InvalidateView();
}

void COutlineView::NewRect(const view::TRect& rect) {
  view::CView::NewRect(rect);
  // Uses the Rect that the base class has just set, so the base call must stay first.
  VisibleRows = RowsInHeight(Rect.h);
  const INT count = GetRowCount();
  // A taller view must not show blank space below the last row while rows are hidden above: with
  // 20 rows and TopRow at 14, growing from 6 to 10 visible rows sets TopRow to 10.
  if (TopRow > 0 && count - TopRow < VisibleRows) SetTopRow(std::max(0, count - VisibleRows));
  if (Root != nullptr && GetContentWidth() + HorzOffset < Rect.w) {
    // The same for the width: content of 300 at offset -100 in a view 250 wide moves to -50, and
    // content narrower than the view goes back to 0.
    const INT offset = std::min(0, Rect.w - GetContentWidth());
    if (offset != HorzOffset) {
      HorzOffset = offset;
      InvalidateView();
    }
  }
}

void COutlineView::PaintView() {
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(vcore::WindowsColor[vcore::wcWindow]);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  INT y = TopMargin, row = 0;
  vgr::SetGCInkColor(vcore::WindowsColor[vcore::wcBtnShadow]);
  PaintItems(Root, HorzOffset + kOutlineLeft, y, row);
}

// y and row run on through the recursion by reference: row counts every row from the start of the
// tree, y only moves for rows actually painted. connector is kept per list and holds the y from
// which the line down to the next sibling starts.
void COutlineView::PaintItems(COutlineItemList* list, INT x, INT& y, INT& row) {
  if (list == nullptr) return;
  INT connector = kNoConnector;
  const bool focused = Focused();
  const vgr::TColor lines = vcore::WindowsColor[vcore::wcBtnShadow];
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    COutlineItem* item = OutlineItemOf(e);
    if (!item->IsVisible()) continue;
    if (row < TopRow) {
      // An earlier sibling lies above the window, so the line to the next one comes in from the
      // top edge.
      connector = TopMargin;
    } else {
      if (y >= Rect.h) return;
      const INT mid = y + RowHeight / 2;
      // Set again for each row, because the previous item's Paint may have changed the ink in the
      // same context.
      vgr::SetGCInkColor(lines);
      if (connector != kNoConnector)
        DottedVertical(x + kConnectorX, connector, item->HasChildren() ? mid - kConnectorX : mid);
      if (item->HasChildren()) {
        vgr::PutIcon(x, mid - kOutlineBox / 2, item->IsExpanded() ? CollapseIcon : ExpandIcon);
        vgr::SetGCInkColor(lines);
        DottedHorizontal(x + kOutlineBox, mid, kBoxConnector);
        connector = mid + kConnectorX;
      } else {
        DottedHorizontal(x + kConnectorX, mid, kLeafConnector);
        connector = mid;
      }
      item->Paint(x + kOutlineLabelX, y, RowHeight, focused);
      y += RowHeight;
    }
    ++row;
    if (item->IsExpanded() && item->HasChildren()) {
      // A subtree wholly above the window is passed over by its count: at row 5 with 10 rows below
      // and TopRow at 20, row jumps to 15. This needs Rows to be current, or every later row would
      // be painted in the wrong place.
      if (row + item->Children->Rows <= TopRow) {
        row += item->Children->Rows;
      } else {
        PaintItems(item->Children, x + kOutlineIndent, y, row);
        if (y >= Rect.h) return;
      }
    }
  }
}

void COutlineView::SelectAndShow(INT row) {
  const INT count = GetRowCount();
  // The check lets callers pass a row of -1 from GetItemRow or from an empty tree.
  if (count == 0 || row < 0 || row >= count) return;
  SelectRow(row);
  if (row < TopRow) ScrollToRow(row);
  else if (row >= TopRow + VisibleRows) ScrollToRow(row - VisibleRows + 1);
}

bool COutlineView::HandleKeyDown(vcore::TEvent* event) {
  const DWORD code = event->Code;
  // Keys that produce a printable character go straight to the current item and never reach the
  // navigation below.
  if (vcore::KeyChar(code) >= 32) return CurrentItem != nullptr && CurrentItem->HandleKey(event);
  const INT count = GetRowCount();
  const INT current = GetCurrentRow();
  COutlineItem* item = CurrentItem;
  const DWORD modifiers = code & (vcore::kcShift | vcore::kcCtrl | vcore::kcAlt);
  // Shift makes no difference to navigation; with Ctrl or Alt the key goes to the item.
  if (modifiers == 0 || modifiers == vcore::kcShift) {
    switch (vcore::KeyVirtual(code)) {
      case vcore::VK_UP:
        if (current > 0) SelectAndShow(current - 1);
        return true;
      case vcore::VK_DOWN:
        if (current + 1 < count) SelectAndShow(current + 1);
        return true;
      case vcore::VK_HOME:
        SelectAndShow(0);
        return true;
      case vcore::VK_END:
        SelectAndShow(count - 1);
        return true;
      case vcore::VK_PRIOR:
        // A page is one row less than is visible, so one row stays as a landmark: from row 10 with
        // 6 visible to row 5.
        SelectAndShow(std::max(0, std::min(current, count) - (VisibleRows - 1)));
        return true;
      case vcore::VK_NEXT:
        SelectAndShow(std::min(count - 1, current + VisibleRows - 1));
        return true;
      case vcore::VK_LEFT:
        if (item != nullptr && item->IsExpanded() && item->HasChildren()) {
          Collapse(item);
          // The item is already current, so this only scrolls it back into view.
          SelectAndShow(GetItemRow(item));
          return true;
        }
        // With nothing to collapse, Left acts like Backspace and moves to the parent; on a
        // first-level item both do nothing but still use up the key.
        [[fallthrough]];
      case vcore::VK_BACK: {
        COutlineItem* parent = nullptr;
        if (item != nullptr && GetParentItem(item, parent)) SelectAndShow(GetItemRow(parent));
        return true;
      }
      case vcore::VK_RIGHT:
        if (item == nullptr || item->IsExpanded() || !item->HasChildren()) return true;
        [[fallthrough]];
      case vcore::VK_RETURN:
        // Right and Enter only open; an item already expanded stays as it is, and Expand returns
        // at once.
        if (item != nullptr && item->HasChildren()) Expand(item);
        return true;
      default:
        break;
    }
  }
  return CurrentItem != nullptr && CurrentItem->HandleKey(event);
}

void COutlineView::ToggleItem(COutlineItem* item) {
  if (item->IsExpanded()) Collapse(item);
  else Expand(item);
}

void COutlineView::RunMenuOf(COutlineItem* item, INT x, INT y, vcore::TEvent* event) {
  if (!IsSelected()) Select();
  INT sx = x, sy = y;
  ConvertToAbs(sx, sy);
  DWORD command = 0;
  // Whichever way the menu is obtained, it belongs to this method and is deleted as soon as it
  // closes.
  if ((item->Options & kItemOwnMenu) != 0) {
    view::CPopUpMenu* menu = item->GetOwnMenu();
    command = RunItemMenu(menu, sx, sy);
    delete menu;
  } else {
    view::CPopUpMenu* menu = item->GetPopupMenu();
    command = RunPopupMenu(menu, sx, sy);
    delete menu;
  }
  if (command != 0) {
    // The mouse event is turned into the chosen command in place and goes on to whoever handles
    // the event next, with this view as its sender.
    event->Kind = vcore::evCommand;
    event->Code = command;
    event->Data = this;
  } else {
    StopEvent(event);
  }
}

bool COutlineView::HandleMouse(vcore::TEvent* event) {
  if (event->Kind != vcore::evMouseDown) return false;
  const INT px = event->X(), py = event->Y;
  // Must precede the division, which rounds towards zero: a click just inside the margin would
  // otherwise count as the top row.
  if (py < TopMargin) return false;
  const INT row = TopRow + (py - TopMargin) / RowHeight;
  INT level = 0;
  COutlineItem* item = ItemAtRow(row, &level);
  if (item == nullptr) return false;
  const INT x = HorzOffset + kOutlineLeft + kOutlineIndent * level;
  const INT top = TopMargin + (row - TopRow) * RowHeight;
  const INT mid = top + RowHeight / 2;
  const std::uint8_t button = event->Button();
  // The box is tested before the label. A press on it toggles the item without selecting it, and
  // the area matches where PaintItems puts the icon.
  if (button == vcore::mbLeft && item->HasChildren() && px >= x && px < x + kOutlineBox &&
      py >= mid - kOutlineBox / 2 && py < mid - kOutlineBox / 2 + kOutlineBox) {
    ToggleItem(item);
    return true;
  }
  const INT lx = x + kOutlineLabelX;
  if (px < lx || px >= lx + item->GetWidth()) return false;
  auto makeCurrent = [&] {
    SelectItem(item);
    const INT bottom = top + RowHeight;
    // True only when the row is partly cut off at the bottom: with a view height of 100 and top at
    // 96, a 16 pixel row ends at 112, 12 pixels short, and one row is scrolled.
    if (bottom > Rect.h && bottom - Rect.h < RowHeight) ScrollDown(1);
  };
  if (button == vcore::mbLeft) {
    if (event->DoubleClick()) {
      if (item->HasChildren()) ToggleItem(item);
      item->OnOpen();
      return true;
    }
    // Nothing to change, so the press is left unhandled and can be used further on.
    if (item->IsSelected()) return false;
    makeCurrent();
    return true;
  }
  if (button == vcore::mbRight) {
    if (event->DoubleClick()) {
      item->OnRightDoubleClick();
      return true;
    }
    makeCurrent();
    RunMenuOf(item, px, py, event);
    return false;  // the menu's command, or nothing, is already in the event
  }
  return false;
}

void COutlineView::ReceiveEvent(vcore::TEvent* event) {
  view::CView::ReceiveEvent(event);
  if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    // The base class has already had the event; it is stopped only when the view made use of it,
    // so other keys stay available.
    if (HandleKeyDown(event)) StopEvent(event);
    return;
  }
  if ((event->Kind & vcore::evMouse) != 0 && HandleMouse(event)) StopEvent(event);
}

// --- The pane's view ------------------------------------------------------------------------

void CPaneOutlineView::SetRoot(COutlineItemList* list) {
  COutlineView::SetRoot(list);
  // The view also works under another kind of owner, or none; the cast then gives null and no
  // layout is done.
  if (auto* pane = dynamic_cast<COutlinePane*>(Owner)) {
    pane->Layout();
    pane->InvalidateView();
  }
}

void CPaneOutlineView::Recount() {
  // Counts come first, since Layout sizes the bars from them. Expand and Collapse arrive here too,
  // which is how the bars follow the tree.
  COutlineView::Recount();
  if (auto* pane = dynamic_cast<COutlinePane*>(Owner)) pane->Layout();
}

void CPaneOutlineView::OnTopRowChanged() {
  if (Owner == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = kOutlineTopRowChanged;
  ev.Data = this;
  Owner->ReceiveEvent(&ev);
}

// --- The pane -------------------------------------------------------------------------------

COutlinePane::~COutlinePane() {
  delete View;
  delete HBar;
  delete VBar;
}

void COutlinePane::Init(const view::TRect& rect) {
  view::CView::Init(rect);
  // Must come before NewRect, because Layout does nothing while there is no View.
  CreateParts();
  NewRect(rect);
}

void COutlinePane::CreateParts() {
  // Only missing parts are made, so the method can be called again whenever a bar is switched on.
  // New bars start hidden and disabled, and Layout decides when they show.
  if (View == nullptr) {
    View = new CPaneOutlineView;
    View->Init(view::TRect{0, 0, Rect.w, Rect.h});
    Register(View);
    View->Show();
  }
  auto make = [this](view::CScrollBar*& bar, bool horizontal) {
    if (bar != nullptr) return;
    bar = new view::CScrollBar;
    bar->Init(view::TRect{0, 0, kOutlineBarSize, kOutlineBarSize}, horizontal);
    bar->SetReceiver(this);
    bar->SetVisible(false);
    bar->SetDisable(true);
    RegisterFirst(bar);
  };
  if (WantHBar) make(HBar, true);
  if (WantVBar) make(VBar, false);
}

void COutlinePane::SetScrollBars(bool horizontal, bool vertical) {
  // Hidden here because Layout skips a bar that is no longer wanted and would leave it on screen.
  // The bar object is kept for later use.
  if (!horizontal && HBar != nullptr) HBar->SetVisible(false);
  if (!vertical && VBar != nullptr) VBar->SetVisible(false);
  WantHBar = horizontal;
  WantVBar = vertical;
  CreateParts();
  Layout();
}

void COutlinePane::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect(rect);
  Layout();
}

void COutlinePane::Layout() {
  if (View == nullptr) return;
  const bool hOn = WantHBar && HBar != nullptr, vOn = WantVBar && VBar != nullptr;
  INT vw = Rect.w, vh = Rect.h;
  const INT width = View->GetContentWidth(), rows = View->GetRowCount();
  bool needH = hOn && width > vw;
  bool needV = vOn && rows > View->RowsInHeight(vh);
  // Each bar takes room from the other. With bars 16 wide, content 195 wide fits a pane of 200,
  // but once a vertical bar leaves 184 a horizontal one is needed too.
  if (needV) {
    vw -= kOutlineBarSize;
    needH = hOn && width > vw;
  }
  if (needH) {
    vh -= kOutlineBarSize;
    // The opposite case: the horizontal bar's height can push the last row out and call for the
    // vertical one. No third check is needed, since both are then on.
    if (!needV && vOn && rows > View->RowsInHeight(vh)) {
      needV = true;
      vw -= kOutlineBarSize;
    }
  }
  // Done before the bars are set, because it may correct TopRow and the horizontal offset, and
  // both are read just below as bar positions.
  View->NewRect(view::TRect{0, 0, std::max(0, vw), std::max(0, vh)});
  auto place = [](view::CScrollBar* bar, bool need, bool others, const view::TRect& r, INT pos, INT max, INT page) {
    if (bar == nullptr) return;
    if (!need) {
      bar->SetVisible(false);
      bar->SetDisable(true);
      return;
    }
    // A bar placed by others keeps its rectangle; only its range, position and state are handled
    // here.
    if (!others) bar->NewRect(r);
    bar->SetParams(pos, 0, max, std::max(1, page), 1);
    bar->SetDisable(false);
    bar->SetVisible(true);
  };
  if (hOn)
    place(HBar, needH, HBarPlacedByOthers, view::TRect{0, vh, vw, kOutlineBarSize}, View->GetHorzPos(), width - 1, vw);
  if (vOn)
    place(VBar, needV, VBarPlacedByOthers, view::TRect{vw, 0, kOutlineBarSize, vh}, View->TopRow, rows - 1,
          View->VisibleRows);
  InvalidateView();
}

void COutlinePane::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  if (View == nullptr) return;
  if (event->Kind == vcore::evCommand) {
    // Data tells which bar sent the notice. The null test matters because an event without data
    // would otherwise match a bar that doesn't exist.
    if (event->Code == view::ncScrolled && event->Data == VBar && VBar != nullptr) {
      View->ScrollToRow(VBar->Position());
      StopEvent(event);
    } else if (event->Code == view::ncScrolled && event->Data == HBar && HBar != nullptr) {
      View->SetHorzPos(HBar->Position());
      StopEvent(event);
    } else if (event->Code == kOutlineTopRowChanged && event->Data == View) {
      // Keeps the bar in step when the view scrolled by itself, and leaves it alone when the bar
      // was the one that moved.
      if (VBar != nullptr && !VBar->IsDisabled() && VBar->Position() != View->TopRow) VBar->SetPosition(View->TopRow);
      StopEvent(event);
    }
  } else if (event->Kind == vcore::evBroadcast && event->Code == kOutlineWasReset && event->Data == View) {
    Layout();
    StopEvent(event);
  } else if (event->Kind == vcore::evMouseWheel && VBar != nullptr && !VBar->IsDisabled()) {
    // Info is read as signed, since turning the wheel the other way gives a negative delta. A
    // positive one scrolls up, and less than a full notch divides to 0 and moves nothing.
    const INT delta = static_cast<std::int32_t>(event->Info);
    const INT value = std::max(0, VBar->Position() - delta / kOutlineWheelNotch * kOutlineWheelRows);
    VBar->SetPosition(value);
    // The position is read back from the bar, so the view follows what the bar accepted rather
    // than what was asked for.
    View->ScrollToRow(VBar->Position());
    StopEvent(event);
  }
}

void COutlinePane::PaintView() {
  // Only with both bars showing is there a square in the corner that none of the three parts
  // covers.
  if (HBar == nullptr || VBar == nullptr || !HBar->IsVisible() || !VBar->IsVisible()) return;
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::TGContext look = *vcore::GCArray(kPaneContext);
  vgr::SetGContext(&look);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(vcore::WindowsColor[vcore::wcBtnFace]);
  vgr::Rectangle(Rect.w - kOutlineBarSize, Rect.h - kOutlineBarSize, kOutlineBarSize, kOutlineBarSize);
  vgr::SetGContext(saved);
}

void COutlinePane::Done() {
  // The parts are shut down before the pane itself, but stay allocated until the destructor
  // deletes them.
  for (view::CView* v : {static_cast<view::CView*>(View), static_cast<view::CView*>(HBar),
                         static_cast<view::CView*>(VBar)})
    if (v != nullptr) v->Done();
  view::CNodeView::Done();
}

// --- The module's icons ---------------------------------------------------------------------

void InitOutlineIcons() {
  // Releases what an earlier call loaded, so initialising again doesn't leave the old icons
  // behind.
  DoneOutlineIcons();
  void* module = OutlineModule();
  vgr::InitResIconsNum(module, kOutlineIconFirst, &gIcons.Item[0], &gIcons.Grey[0]);
  vgr::InitResIconsNum(module, kOutlineIconSecond, &gIcons.Item[1], &gIcons.Grey[1]);
  gIcons.Box[0] = vgr::InitResIconNum(module, kOutlineIconExpand);
  gIcons.Box[1] = vgr::InitResIconNum(module, kOutlineIconCollapse);
}

void DoneOutlineIcons() {
  for (INT k = 0; k < 2; ++k) {
    vgr::DoneIcons(gIcons.Item[k], gIcons.Grey[k]);
    vgr::DoneIcon(gIcons.Box[k]);
  }
}

vgr::TIcon OutlineItemIcon(INT which, bool grey) {
  // Any value other than 0 picks the second icon, which keeps the index inside the arrays.
  const INT k = which != 0 ? 1 : 0;
  return grey ? gIcons.Grey[k] : gIcons.Item[k];
}

vgr::TIcon OutlineBoxIcon(bool expand) { return gIcons.Box[expand ? 0 : 1]; }
