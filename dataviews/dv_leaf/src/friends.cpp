// The friend views' making and sizes, and the table tree pane's items.
#include <algorithm>
#include <functional>

#include "dv_leaf/friends.h"
#include "dv_leaf/sheet.h"

namespace dv_leaf {

namespace {

// View settings of the header and the title view (the stock header look).
constexpr std::uint32_t kFriendContext = view::gckHeader;

std::int32_t MenuFramed(vgr::HFONT font) { return vgr::GetTextD(font) + 2 * vcore::HeightOfMenu; }

}  // namespace

// --- Column header ----------------------------------------------------------------------------------------------

void CColumnView::Init(const vcore::TRect& rect, CSheetDataView* sheet) {
  view::CNodeView::Init(rect);
  MakeOwnContext(kFriendContext)->TextJustify = kHeaderJustify;
  Sheet = sheet;
  SetFont(sheet != nullptr ? sheet->SheetFont() : vgr::DefaultFont());
}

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
  NewRect({rect.x, rect.y, rect.w, vgr::GetTextD(GetPGContext(GCKind)->Font) + 2 * vcore::HeightOfFrame});
}

void CSheetCornerView::Init(const vcore::TRect& rect, view::CEventHandler* receiver, std::uint32_t command) {
  view::CView::Init(rect);
  GCKind = kFriendContext;
  Options &= ~view::ofSelectable;
  Receiver = receiver;
  Command = command;
}

// --- Table tree pane --------------------------------------------------------------------------------------------

void CTableTreePane::Init(const vcore::TRect& rect, CSheetDataView* sheet) {
  view::CNodeView::Init(rect);
  GCKind = kFriendContext;
  Sheet = sheet;
  TitleHeight = 0;
  if (sheet != nullptr && (sheet->options & soTreeTitle) != 0) {
    std::int32_t iw = 0, ih = 0;
    vgr::GetIconSize(sheet->treeTitleIcon, iw, ih);
    TitleHeight = std::max(vgr::GetTextD(GetPGContext(GCKind)->Font), ih) + 4 * vcore::HeightOfMenu;
  }
  SplitBarRect = {rect.w - SplitBarWidth, 0, SplitBarWidth, rect.h};
  EmptyTree();
}

void CTableTreePane::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  SplitBarRect = {rect.w - SplitBarWidth, 0, SplitBarWidth, rect.h};
}

void CTableTreePane::SetItemHeight(std::int32_t height) { ItemHeight = std::uint32_t(height); }

void CTableTreePane::SetSplitBarWidth(std::int32_t width) {
  SplitBarWidth = width == -1 ? kDefaultSplitBarWidth : width;
  NewRect(Rect);
  InvalidateView();
}

void CTableTreePane::TitleChanged() {
  if (TitleHeight == 0 || Sheet == nullptr) return;
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(Sheet->treeTitleIcon, iw, ih);
  TitleHeight = std::max(vgr::GetTextD(GetPGContext(GCKind)->Font), ih) + 4 * vcore::HeightOfMenu;
  InvalidateView();
}

void CTableTreePane::EmptyTree() {
  items_.clear();
  selected_ = kNoHandle;
}

CTableTreePane::TItem* CTableTreePane::Find(DWORD id) {
  for (TItem& i : items_)
    if (i.attr.id == id) return &i;
  return nullptr;
}

void CTableTreePane::AddItem(const CTreeItemAttr& attr) {
  TItem item;
  item.attr = attr;
  if (attr.parentId != kNoHandle && Find(attr.parentId) == nullptr) item.attr.parentId = kNoHandle;
  items_.push_back(item);
}

void CTableTreePane::InsertItem(const CTreeItemAttr& attr, DWORD beforeId) {
  TItem item;
  item.attr = attr;
  if (attr.parentId != kNoHandle && Find(attr.parentId) == nullptr) item.attr.parentId = kNoHandle;
  auto at = std::find_if(items_.begin(), items_.end(), [&](const TItem& i) { return i.attr.id == beforeId; });
  items_.insert(at, item);
}

void CTableTreePane::ChangeItem(const CTreeItemAttr& attr) {
  TItem* i = Find(attr.id);
  if (i == nullptr) return;
  std::copy(std::begin(attr.name), std::end(attr.name), std::begin(i->attr.name));
  if (attr.textColour != kDefaultColour) i->attr.textColour = attr.textColour;
  if (attr.font != nullptr) i->attr.font = attr.font;
  i->attr.icon = attr.icon;
  i->attr.secondIcon = attr.secondIcon;
  InvalidateView();
}

void CTableTreePane::ChangeIcons(DWORD id, vgr::TIcon icon, vgr::TIcon secondIcon) {
  if (TItem* i = Find(id)) {
    i->attr.icon = icon;
    i->attr.secondIcon = secondIcon;
    InvalidateView();
  }
}

void CTableTreePane::RemoveItem(DWORD id) {
  // The item and, level by level, every item under it.
  std::vector<DWORD> gone{id};
  for (std::size_t k = 0; k < gone.size(); ++k)
    for (const TItem& i : items_)
      if (i.attr.parentId == gone[k] && i.attr.id != gone[k]) gone.push_back(i.attr.id);
  const auto removed = [&](const TItem& i) { return std::find(gone.begin(), gone.end(), i.attr.id) != gone.end(); };
  items_.erase(std::remove_if(items_.begin(), items_.end(), removed), items_.end());
  if (std::find(gone.begin(), gone.end(), selected_) != gone.end()) selected_ = kNoHandle;
}

void CTableTreePane::TreeUpdated() { InvalidateView(); }

void CTableTreePane::SetExpanded(DWORD id, bool on, bool wholeTree) {
  TItem* i = Find(id);
  if (i == nullptr) return;
  i->expanded = on;
  if (!wholeTree) return;
  for (TItem& c : items_)
    if (c.attr.parentId == id && c.attr.id != id) SetExpanded(c.attr.id, on, true);
}

void CTableTreePane::Expand(DWORD id, bool wholeTree) { SetExpanded(id, true, wholeTree); }
void CTableTreePane::Collapse(DWORD id, bool wholeTree) { SetExpanded(id, false, wholeTree); }

std::vector<const CTableTreePane::TItem*> CTableTreePane::ItemsInOrder() const {
  std::vector<const TItem*> out;
  std::function<void(DWORD)> walk = [&](DWORD parent) {
    for (const TItem& i : items_) {
      if (i.attr.parentId != parent || std::find(out.begin(), out.end(), &i) != out.end()) continue;
      out.push_back(&i);  // each item once, whatever its parent ids say
      walk(i.attr.id);
    }
  };
  walk(kNoHandle);
  return out;
}

bool CTableTreePane::SelectTable(DWORD id) {
  for (const TItem* i : ItemsInOrder()) {
    if (i->attr.id == id) {
      selected_ = id;
      return true;
    }
  }
  return false;
}

void CTableTreePane::ItemRect(DWORD, DWORD, vcore::TRect& rect) { rect = {}; }

}  // namespace dv_leaf
