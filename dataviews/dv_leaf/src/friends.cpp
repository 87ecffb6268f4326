// The friend views' making and sizes, and the table tree pane's items.
#include <algorithm>
#include <functional>

#include "dv_leaf/friends.h"
#include "dv_leaf/sheet.h"

namespace dv_leaf {

namespace {

// View settings of the header and the title view (the stock header look).
constexpr std::uint32_t kFriendContext = view::gckHeader;
// The tree viewer paints with the stock text look.
constexpr std::uint32_t kTreeContext = view::gckText;

// Leaves one vcore::HeightOfMenu above and one below the text, the width of the frame that the
// header's painting draws.
std::int32_t MenuFramed(vgr::HFONT font) { return vgr::GetTextD(font) + 2 * vcore::HeightOfMenu; }

}  // namespace

// --- Column header ----------------------------------------------------------------------------------------------

void CColumnView::Init(const vcore::TRect& rect, CSheetDataView* sheet) {
  // The order matters: MakeOwnContext provides the context that SetFont writes to, so a changed
  // font stays with this view.
  view::CNodeView::Init(rect);
  MakeOwnContext(kFriendContext)->TextJustify = kHeaderJustify;
  Sheet = sheet;
  SetFont(sheet != nullptr ? sheet->SheetFont() : vgr::DefaultFont());
}

// While the view is not visible the font is not stored and the height is kPlainFriendSize, so a
// header shown later needs another SetFont call to take up its font and full height. Position and
// width are kept.
void CColumnView::SetFont(vgr::HFONT font) {
  std::int32_t h = kPlainFriendSize;
  if (IsVisible()) {
    PGContext->Font = font;
    h = MenuFramed(font);
  }
  NewRect({Rect.x, Rect.y, Rect.w, h});
  InvalidateView();
}

// --- Row numbers ------------------------------------------------------------------------------------------------

void CNumberView::Init(const vcore::TRect& rect, CSheetDataView* sheet) {
  view::CView::Init(rect);
  MakeOwnContext(kFriendContext)->TextJustify = kNumberJustify;
  Sheet = sheet;
  SetFont(sheet != nullptr ? sheet->SheetFont() : vgr::DefaultFont());
}

// The width depends on the current table's tfRowNumbers flag, so this has to run again when the
// table or that flag changes. With numbers on, the width comes from kRowNumberSample and not from
// the real row count; without them the font is not stored.
void CNumberView::SetFont(vgr::HFONT font) {
  std::int32_t w = kPlainFriendSize;
  if (Sheet != nullptr && Sheet->currentTable != nullptr && (Sheet->currentTable->flags & tfRowNumbers) != 0) {
    PGContext->Font = font;
    w = vgr::GetTextW(font, 0xFFFFFFFF, kRowNumberSample) + 2 * vcore::HeightOfMenu + kRowNumberMargin;
  }
  NewRect({Rect.x, Rect.y, w, Rect.h});
  InvalidateView();
}

// --- Title view, status bar, corners ----------------------------------------------------------------------------

void CSheetTitleView::Init(const vcore::TRect& rect, CSheetDataView* sheet) {
  view::CView::Init(rect);
  MakeOwnContext(kFriendContext)->TextJustify = kTitleJustify;
  Sheet = sheet;
  SetFont(sheet != nullptr ? sheet->SheetFont() : vgr::DefaultFont());
}

void CSheetTitleView::SetFont(vgr::HFONT font) {
  PGContext->Font = font;
  NewRect({Rect.x, Rect.y, Rect.w, MenuFramed(font)});
  InvalidateView();
}

void CSheetStatusBar::Init(const vcore::TRect& rect, CSheetDataView* sheet) {
  view::CView::Init(rect);
  GCKind = view::gckStatus;
  Sheet = sheet;
  // The height follows the font of the context chosen by GCKind, so GCKind must be set before this
  // line.
  NewRect({rect.x, rect.y, rect.w, vgr::GetTextD(GetPGContext(GCKind)->Font) + 2 * vcore::HeightOfFrame});
}

void CSheetCornerView::Init(const vcore::TRect& rect, view::CEventHandler* receiver, std::uint32_t command) {
  view::CView::Init(rect);
  GCKind = kFriendContext;
  // Without this bit a press on the corner does not make it the selected view.
  Options &= ~view::ofSelectable;
  Receiver = receiver;
  Command = command;
}

// --- Table tree pane --------------------------------------------------------------------------------------------

CTableTreePane::~CTableTreePane() {
  if (Tree != nullptr) {
    Forget(Tree);
    delete Tree;
    Tree = nullptr;
  }
}

// The taller of title text and icon decides: text of 13 and an icon of 16 with a HeightOfMenu of 2
// give 16 + 8 = 24. Sheet is used without a test, so callers must have checked it.
std::int32_t CTableTreePane::TitleBarHeight() const {
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(Sheet->treeTitleIcon, iw, ih);
  vgr::HFONT font = const_cast<CTableTreePane*>(this)->GetPGContext(GCKind)->Font;
  return std::max(vgr::GetTextD(font != nullptr ? font : vgr::DefaultFont()), ih) + 4 * vcore::HeightOfMenu;
}

// The area below the title and left of the split bar, never negative in size. A pane of 200 by 300
// with a title of 24 and a bar of 4 leaves {0, 24, 196, 276}.
vcore::TRect CTableTreePane::TreeRect() const {
  return {0, TitleHeight, std::max(0, Rect.w - SplitBarWidth), std::max(0, Rect.h - TitleHeight)};
}

// GCKind and Sheet are set before TitleBarHeight reads them, and TitleHeight before TreeRect needs
// it. A repeated Init keeps the existing tree viewer and only empties it.
void CTableTreePane::Init(const vcore::TRect& rect, CSheetDataView* sheet) {
  view::CNodeView::Init(rect);
  GCKind = kFriendContext;
  Sheet = sheet;
  TitleHeight = sheet != nullptr && (sheet->options & soTreeTitle) != 0 ? TitleBarHeight() : 0;
  if (Tree == nullptr) {
    Tree = new vcont::CTreeViewer;
    Tree->Init(TreeRect());
    Tree->GCKind = kTreeContext;
    Tree->Receiver = this;
    // 0xFFFFFFFF means that no height has been asked for; one given through SetItemHeight before
    // the tree existed is applied here.
    if (ItemHeight != 0xFFFFFFFF) Tree->SetHeight(std::int32_t(ItemHeight));
    // The tree's lines and boxes in the line colour of its context.
    vcont::TTreeParameters p;
    // Must come before the changes below, which or a bit into the options and leave the other
    // parameters as filled in.
    Tree->FillParameters(p);
    p.Words[vcont::tpOptions] |= vcont::tpoOwnLineColours;
    p.Words[vcont::tpLineColour] = p.Words[vcont::tpButtonColour] = Tree->GetPGContext(Tree->GCKind)->InkColor;
    Tree->SetParameters(p);
    Register(Tree);
  }
  SplitBarRect = {rect.w - SplitBarWidth, 0, SplitBarWidth, rect.h};
  EmptyTree();
}

void CTableTreePane::Done() {
  // The drag ends before the base class takes the view down.
  EndDrag();
  view::CNodeView::Done();
}

// The base call comes first because TreeRect works from the stored Rect. The tree is tested
// because the pane can be resized before Init has made it.
void CTableTreePane::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  SplitBarRect = {rect.w - SplitBarWidth, 0, SplitBarWidth, rect.h};
  if (Tree != nullptr) Tree->NewRect(TreeRect());
}

void CTableTreePane::SetItemHeight(std::int32_t height) {
  ItemHeight = std::uint32_t(height);
  if (Tree != nullptr) Tree->SetHeight(height);
}

// A width of -1 restores the default. NewRect is called with the unchanged rectangle just to lay
// out the split bar and the tree anew.
void CTableTreePane::SetSplitBarWidth(std::int32_t width) {
  SplitBarWidth = width == -1 ? kDefaultSplitBarWidth : width;
  NewRect(Rect);
  InvalidateView();
}

void CTableTreePane::TitleChanged() {
  // A TitleHeight of 0 means that Init found the title switched off, so a changed title does not
  // bring the bar up; only Init decides that.
  if (TitleHeight == 0 || Sheet == nullptr) return;
  TitleHeight = TitleBarHeight();
  if (Tree != nullptr) Tree->NewRect(TreeRect());
  InvalidateView();
}

void CTableTreePane::EmptyTree() {
  if (Tree != nullptr) Tree->DeleteTree(true);
}

// Gives null without a tree, so a caller that gets an element back may use Tree without testing
// it.
vcont::CTreeViewerTreeElem* CTableTreePane::Find(DWORD id) const {
  return Tree != nullptr ? Tree->GetElementOfId(id) : nullptr;
}

// The id is set only after the element exists, and Find goes by that id, so a parent has to be
// added before its children. An unknown parentId ends up as a null parent, just like kNoHandle.
void CTableTreePane::AddItem(const CTreeItemAttr& attr) {
  if (Tree == nullptr) return;
  vcont::CTreeViewerTreeElem* parent = attr.parentId == kNoHandle ? nullptr : Find(attr.parentId);
  vcont::CTreeViewerTreeElem* e =
      Tree->Append(parent, attr.name, attr.icon, attr.secondIcon, attr.font, attr.textColour, false, true);
  if (e != nullptr) e->Id = attr.id;
}

// As in AddItem, an unknown parent becomes null, and so does a beforeId that is not in the tree.
void CTableTreePane::InsertItem(const CTreeItemAttr& attr, DWORD beforeId) {
  if (Tree == nullptr) return;
  vcont::CTreeViewerTreeElem* parent = attr.parentId == kNoHandle ? nullptr : Find(attr.parentId);
  vcont::CTreeViewerTreeElem* e =
      Tree->Insert(parent, Find(beforeId), attr.name, attr.icon, attr.secondIcon, attr.font, attr.textColour, true);
  if (e != nullptr) e->Id = attr.id;
}

void CTableTreePane::ChangeItem(const CTreeItemAttr& attr) {
  vcont::CTreeViewerTreeElem* e = Find(attr.id);
  if (e == nullptr) return;
  // The old size is kept because CountDimension below overwrites it, and the comparison decides
  // how much is painted.
  const std::int32_t w = e->Width, h = e->Height;
  Tree->SetText(e, attr.name);
  // kDefaultColour and a null font mean "leave as it is", so this method cannot set an item back
  // to the defaults. The text and both icons are replaced in every case.
  if (attr.textColour != kDefaultColour) Tree->SetTextColor(e, attr.textColour);
  if (attr.font != nullptr) Tree->SetFont(e, attr.font);
  Tree->SetIcons(e, attr.icon, attr.secondIcon);
  e->CountDimension();
  // Only the element's row while its size stays, else the whole tree.
  if (e->Width == w && e->Height == h) Tree->PaintElement(e);
  else Tree->TreeUpdated();
}

void CTableTreePane::ChangeIcons(DWORD id, vgr::TIcon icon, vgr::TIcon secondIcon) {
  if (vcont::CTreeViewerTreeElem* e = Find(id)) Tree->SetIcons(e, icon, secondIcon);
}

void CTableTreePane::RemoveItem(DWORD id) {
  if (vcont::CTreeViewerTreeElem* e = Find(id)) Tree->Delete(e, false, true);
}

void CTableTreePane::TreeUpdated() {
  if (Tree != nullptr) Tree->TreeUpdated();
}

void CTableTreePane::Expand(DWORD id, bool wholeTree) {
  if (vcont::CTreeViewerTreeElem* e = Find(id)) Tree->Expand(e, wholeTree, true);
}

void CTableTreePane::Collapse(DWORD id, bool wholeTree) {
  if (vcont::CTreeViewerTreeElem* e = Find(id)) Tree->Collapse(e, wholeTree, true);
}

// Acts on this one level only, and unlike Expand and Collapse passes false as the last argument to
// the tree.
void CTableTreePane::SetExpanded(DWORD id, bool on) {
  vcont::CTreeViewerTreeElem* e = Find(id);
  if (e == nullptr) return;
  if (on) Tree->Expand(e, false, false);
  else Tree->Collapse(e, false, false);
}

// kNoHandle stands both for no selection and for no tree.
DWORD CTableTreePane::SelectedItemId() const {
  const vcont::CTreeViewerTreeElem* e = Tree != nullptr ? Tree->GetSelectedItem() : nullptr;
  return e != nullptr ? e->Id : kNoHandle;
}

// The pointers still belong to the tree, so the list must not be used after items are removed or
// the tree is emptied.
std::vector<const vcont::CTreeViewerTreeElem*> CTableTreePane::ItemsInOrder() const {
  std::vector<const vcont::CTreeViewerTreeElem*> out;
  if (Tree == nullptr) return out;
  for (vcont::CTreeViewerTreeElem* e = Tree->GetFirst(); e != nullptr; e = Tree->GetNext(e)) out.push_back(e);
  return out;
}

// An id that is not found leaves the selection as it was and returns false.
bool CTableTreePane::SelectTable(DWORD id) {
  if (Tree == nullptr) return false;
  for (vcont::CTreeViewerTreeElem* e = Tree->GetFirst(); e != nullptr; e = Tree->GetNext(e)) {
    if (e->Id == id) {
      Tree->SelectItem(e);
      return true;
    }
  }
  return false;
}

// An unknown id or a tree without its Pane leaves the rectangle empty. Otherwise the element's
// place in the tree is shifted by the tree's own place in the pane, so an element at y 10 under a
// title of 24 is reported at 34.
void CTableTreePane::ItemRect(DWORD id, DWORD flag, vcore::TRect& rect) {
  rect = {};
  vcont::CTreeViewerTreeElem* e = Find(id);
  if (e == nullptr || Tree->Pane == nullptr || !Tree->Pane->GetElementRect(e, flag, rect)) return;
  rect.x += Tree->Rect.x;
  rect.y += Tree->Rect.y;  // below the title bar
}

}  // namespace dv_leaf
