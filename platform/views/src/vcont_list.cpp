// Lists: the list pane, the list box that frames it, the combo box that
// drops one, and the vertical tab list.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "views/vcont.h"
#include "views/vgr.h"
#include "w32/codepage.h"

namespace vcont {

namespace {

constexpr std::int32_t kItemInset = 3;    // text and icon from an item's left edge
constexpr std::int32_t kItemSpacing = 2;  // added to the font's line height
constexpr std::int32_t kWheelNotch = 120;
constexpr std::uint32_t kDefaultDropLines = 8;
constexpr std::int32_t kComboFrame = 2;

// A CP1250 text of highest index high: up to high + 1 bytes, ending at a NUL.
std::string Bounded(std::uint32_t high, const char* text) {
  if (!text) return std::string();
  // The cast comes before the addition, so where size_t is wider than 32 bits a high of 0xFFFFFFFF
  // does not wrap to 0. With high 4, "abcdefg" gives "abcde" and "abc" gives "abc"; the source
  // need not end in a NUL when it fills all high + 1 bytes.
  return std::string(text, ::strnlen(text, static_cast<std::size_t>(high) + 1));
}

void ItemText(std::int32_t x, std::int32_t y, const std::string& text) {
  vgr::OutTextXY2(x, y, static_cast<std::uint32_t>(text.size()), text.data());
}

// The parts a list box or combo box makes itself paint with the contexts
// their box answers, so a box whose class overrides GetPGContext takes its
// parts along.
class CBoxPane : public CListPane {
 public:
  vgr::TGContext* GetPGContext(std::uint32_t kind) override {
    return Owner ? Owner->GetPGContext(kind) : CListPane::GetPGContext(kind);
  }
};

// The text field of a combo box. With Locked set it turns away edits but still passes navigation
// keys on to CEditBox, so one field serves both the editable and the fixed form.
class CComboField : public CEditBox {
 public:
  vgr::TGContext* GetPGContext(std::uint32_t kind) override {
    return Owner ? Owner->GetPGContext(kind) : CEditBox::GetPGContext(kind);
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    // A field whose box was made not editable keeps its text: typed
    // characters, Backspace and Delete go no further (the other keys,
    // Enter among them, do). A press goes on to the box, which drops its
    // list.
    if (Locked && event && event->Kind == vcore::evMouseDown) return;
    if (Locked && event && (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat)) {
      const std::uint32_t vk = vcore::KeyVirtual(event->Code);
      const auto ch = static_cast<unsigned char>(vcore::KeyChar(event->Code));
      const bool command = (event->Code & (vcore::kcCtrl | vcore::kcAlt)) != 0;
      if (vk == vcore::VK_BACK || vk == vcore::VK_DELETE || (!command && ch >= 0x20 && ch != 0x7F)) {
        StopEvent(event);
        return;
      }
    }
    CEditBox::ReceiveEvent(event);
  }
  bool Locked = false;
};

// The drop-down list of a combo box. While dropped it is registered with the top node of the
// window, not with the combo box, so it cannot find its contexts through Owner and keeps a direct
// pointer instead. The combo box owns the list and deletes it, so combo_ stays valid for the
// list's life.
class CComboList : public CListBox {
 public:
  explicit CComboList(CComboBox* combo) : combo_(combo) {}
  vgr::TGContext* GetPGContext(std::uint32_t kind) override { return combo_->GetPGContext(kind); }

 private:
  CComboBox* combo_;
};

}  // namespace

// --- CListPane -----------------------------------------------------------------------------------

void CListPane::Init(const TRect& rect) { CView::Init(rect); }

std::int32_t CListPane::ItemHeight() const {
  // A set height is final unless FontMinimum is on; then it is only a lower bound. With
  // itemHeight_ 16 and a font line of 17, FontMinimum gives max(16, 17 + 2) = 19, while
  // itemHeight_ 24 stays 24.
  if (itemHeight_ > 0 && !FontMinimum) return itemHeight_;
  // The font of the items' context decides the height.
  auto* self = const_cast<CListPane*>(this);
  vgr::TGContext* gc = self->GetPGContext(gckList);
  const std::int32_t natural = vgr::GetTextD(gc->Font ? gc->Font : vgr::DefaultFont()) + kItemSpacing;
  return std::max(itemHeight_, natural);
}

namespace {

// Case-insensitive order of CP1250 texts (ASCII letters folded).
bool SortsAfter(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x > y;
  }
  return a.size() > b.size();
}

}  // namespace

// Each change to the items asks for a repaint through here, so SetRedraw(false) silences them all
// in one place during a bulk fill.
void CListPane::InvalidateView() {
  if (!noRedraw_) CControl::InvalidateView();
}

void CListPane::SetRedraw(bool on) {
  // Only a change from off to on repaints, once for everything altered meanwhile; switching on a
  // list that was already on does nothing.
  const bool resumed = noRedraw_ && on;
  noRedraw_ = !on;
  if (resumed) InvalidateView();
}

std::int32_t CListPane::AddString(const char* text, vgr::TIcon icon, std::uintptr_t data) {
  // The scan stops at the first item that sorts after the new text, so a text equal to present
  // ones lands behind them. Adding "c" to "b", "d" gives index 1. It presumes the items are
  // already in order, which holds only if they were all added this way.
  if (AddMethod == amSorted) {
    const std::string t = text ? text : "";
    std::int32_t at = 0;
    while (at < Count() && !SortsAfter(items_[static_cast<std::size_t>(at)].Text, t)) ++at;
    return InsertString(at, text, icon, data);
  }
  TListItem item;
  item.Text = text ? text : "";
  item.Icon = icon;
  item.Data = data;
  items_.push_back(std::move(item));
  InvalidateView();
  return Count() - 1;
}

std::int32_t CListPane::InsertString(std::int32_t index, const char* text, vgr::TIcon icon, std::uintptr_t data) {
  // An index out of range means append, so the returned index, not the one passed in, tells where
  // the item went.
  if (index < 0 || index > Count()) index = Count();
  TListItem item;
  item.Text = text ? text : "";
  item.Icon = icon;
  item.Data = data;
  items_.insert(items_.begin() + index, std::move(item));
  // The selection follows its item: with item 2 selected, an insert at 1 makes sel_ 3. No
  // selection, -1, is below any index and stays as it is.
  if (sel_ >= index) ++sel_;
  InvalidateView();
  return index;
}

void CListPane::DeleteIndex(std::int32_t index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  // Deleting the selected item leaves nothing selected; deleting one above it moves sel_ up by one
  // so that it still names the same item. No notification is sent.
  if (sel_ == index) sel_ = -1;
  else if (sel_ > index) --sel_;
  top_ = std::min(top_, std::max(0, Count() - 1));
  InvalidateView();
}

void CListPane::DeleteAll() {
  items_.clear();
  sel_ = -1;
  top_ = 0;
  InvalidateView();
}

// The pointer goes into the item vector, so it must not be kept across an insertion or deletion.
// An index out of range, -1 included, gives null, which callers use as the test for no selection.
const TListItem* CListPane::Item(std::int32_t index) const {
  return index >= 0 && index < Count() ? &items_[static_cast<std::size_t>(index)] : nullptr;
}

// An exact, case-sensitive comparison; of duplicates the first one is found.
std::int32_t CListPane::Find(const char* text) const {
  if (!text) return -1;
  for (std::int32_t i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].Text == text) return i;
  return -1;
}

// Selects by program: an index out of range clears the selection, and no notification goes out,
// unlike MoveSel. With multiple selection the marks are reset too, because IsItemSelected then
// reads Marked and not sel_.
void CListPane::SetSel(std::int32_t index) {
  sel_ = index >= 0 && index < Count() ? index : -1;
  if (MultipleSelection)
    for (std::int32_t i = 0; i < Count(); ++i) items_[static_cast<std::size_t>(i)].Marked = i == sel_;
  ShowSel();
  InvalidateView();
}

bool CListPane::IsItemSelected(std::int32_t index) const {
  if (index < 0 || index >= Count()) return false;
  return MultipleSelection ? items_[static_cast<std::size_t>(index)].Marked : index == sel_;
}

void CListPane::SetItemSelected(std::int32_t index, bool on) {
  if (!MultipleSelection || index < 0 || index >= Count()) return;
  items_[static_cast<std::size_t>(index)].Marked = on;
  InvalidateView();
}

// Going through IsItemSelected makes this work in both modes: with single selection the result
// holds one index or none. The indexes come out ascending.
std::vector<std::int32_t> CListPane::SelectedItems() const {
  std::vector<std::int32_t> selected;
  for (std::int32_t i = 0; i < Count(); ++i)
    if (IsItemSelected(i)) selected.push_back(i);
  return selected;
}

void CListPane::EnableItem(std::int32_t index, bool on) {
  if (index < 0 || index >= Count()) return;
  items_[static_cast<std::size_t>(index)].Disabled = !on;
  InvalidateView();
}

void CListPane::SetItemText(std::int32_t index, const char* text) {
  if (index < 0 || index >= Count()) return;
  items_[static_cast<std::size_t>(index)].Text = text ? text : "";
  InvalidateView();
}

std::int32_t CListPane::InsertColorString(std::int32_t index, const char* text, vgr::TIcon icon, vgr::TColor color) {
  // SetItemColor must get the index InsertString returns, since an index out of range was turned
  // into an append.
  const std::int32_t at = InsertString(index, text, icon);
  SetItemColor(at, color);
  return at;
}

void CListPane::SetItemIcon(std::int32_t index, vgr::TIcon icon) {
  if (index < 0 || index >= Count()) return;
  items_[static_cast<std::size_t>(index)].Icon = icon;
  InvalidateView();
}

void CListPane::SetItemColor(std::int32_t index, vgr::TColor color) {
  if (index < 0 || index >= Count()) return;
  TListItem& item = items_[static_cast<std::size_t>(index)];
  item.Colored = true;
  item.Color = color;
  InvalidateView();
}

void CListPane::SetHScroller(bool on) {
  hScroller_ = on;
  // Without the bar there is no way to scroll back, so the lines return to the left edge.
  if (!on) left_ = 0;
  InvalidateView();
}

std::int32_t CListPane::LinesHeight() const { return hScroller_ ? std::max(0, Rect.h - kHBarHeight) : Rect.h; }

// Measures every item on each call, so the cost grows with the list. The widths add up as
// PaintView lays them out: a 16-pixel icon and 50 pixels of text take 3 + 16 + 3 + 50 + 3 = 75.
std::int32_t CListPane::ContentWidth() {
  vgr::TGContext* gc = GetPGContext(gckList);
  const vgr::HFONT font = gc->Font ? gc->Font : vgr::DefaultFont();
  std::int32_t widest = 0;
  for (const TListItem& item : items_) {
    std::int32_t w = kItemInset;
    if (item.Icon) {
      std::int32_t iw = 0, ih = 0;
      vgr::GetIconSize(item.Icon, iw, ih);
      w += iw + kItemInset;
    }
    w += vgr::GetTextW2(font, static_cast<std::uint32_t>(item.Text.size()), item.Text.data()) + kItemInset;
    widest = std::max(widest, w);
  }
  return widest;
}

void CListPane::ScrollH(std::int32_t to) {
  // The offset runs from 0 to what the view cannot show: content 300 in a width of 200 allows 0 to
  // 100. Content that fits allows only 0.
  const std::int32_t most = std::max(0, ContentWidth() - Rect.w);
  const std::int32_t left = std::clamp(to, 0, most);
  if (left == left_) return;
  left_ = left;
  InvalidateView();
}

void CListPane::PaintHBar() {
  // The track and a thumb as wide as the share of the lines shown.
  const std::int32_t y = LinesHeight();
  vgr::TGContext* gc = UseContext(gckList);
  vgr::SetGCInkColor(gc->BShadow);
  vgr::Rectangle(0, y, Rect.w, kHBarHeight);
  const std::int32_t content = std::max(Rect.w, ContentWidth());
  // The thumb is to the width as the width is to the content, but never below kHBarHeight. Width
  // 200 and content 400 give a thumb of 100 if kHBarHeight is no larger; left_ 50 then puts it at
  // (200 - 100) * 50 / 200 = 25. When all fits, x is fixed at 0, which also avoids a division by
  // zero.
  const std::int32_t thumb = std::max(kHBarHeight, Rect.w * Rect.w / std::max(1, content));
  const std::int32_t x = content > Rect.w ? (Rect.w - thumb) * left_ / (content - Rect.w) : 0;
  vgr::BorderFrame(x, y, std::min(thumb, Rect.w), kHBarHeight, 1, vgr::bfFill);
}

void CListPane::ShowSel() {
  // Scrolls no further than needed to bring the selection into view. With 5 rows, top_ 0 and sel_
  // 7, top_ becomes 7 - 5 + 1 = 3 and rows 3 to 7 show. The final clamp also applies without a
  // selection, so a shorter list or a taller view leaves no needless gap at the end.
  const std::int32_t rows = std::max(1, LinesHeight() / std::max(1, ItemHeight()));
  if (sel_ >= 0 && sel_ < top_) top_ = sel_;
  else if (sel_ >= top_ + rows) top_ = sel_ - rows + 1;
  top_ = std::clamp(top_, 0, std::max(0, Count() - rows));
}

void CListPane::NewRect(const TRect& rect) {
  // The base call comes first because ShowSel works out the visible rows from the new Rect.
  CControl::NewRect(rect);
  ShowSel();
}

// The common path of clicks, keys and typed initials. It clamps the index, so callers may pass
// sel_ - 1 or sel_ + page unchecked, and it is the one place that reports a moved selection.
void CListPane::MoveSel(std::int32_t index, bool confirm, std::uint32_t modifiers) {
  if (Count() == 0) return;
  index = std::clamp(index, 0, Count() - 1);
  // A disabled target ends the call before anything changes: no move, no repaint and no
  // notification, even with confirm set.
  if (items_[static_cast<std::size_t>(index)].Disabled) return;
  bool moved = index != sel_;
  if (MultipleSelection) {
    // Shift marks the stretch from the present selection to the new one: from sel_ 2 to index 5 it
    // marks 2 to 5 and leaves out disabled items. The anchor is read here because sel_ is
    // overwritten below.
    const std::int32_t anchor = sel_ < 0 ? index : sel_;
    for (std::int32_t i = 0; i < Count(); ++i) {
      TListItem& item = items_[static_cast<std::size_t>(i)];
      const bool was = item.Marked;
      if (modifiers & vcore::kcCtrl) {
        if (i == index) item.Marked = !item.Marked;
      } else if (modifiers & vcore::kcShift) {
        item.Marked = i >= std::min(anchor, index) && i <= std::max(anchor, index) && !item.Disabled;
      } else {
        item.Marked = i == index;
      }
      // A changed mark counts as a move even when sel_ stays, as when a Ctrl click toggles the
      // item already selected.
      moved = moved || was != item.Marked;
    }
  }
  sel_ = index;
  ShowSel();
  InvalidateView();
  // The notifications come last, when sel_, the marks and the scroll position are settled, so a
  // receiver can read the list at once. Confirming the item already selected sends only
  // ncSelectionConfirmed.
  if (moved) Notify(ncSelectionMoved);
  if (confirm) Notify(ncSelectionConfirmed);
}

void CListPane::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  const std::int32_t h = std::max(1, ItemHeight());
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    if (Options & view::ofSelectable) Select();
    StopEvent(event);
    // The strip below the lines belongs to the scroll bar, so a press there must not reach the
    // item arithmetic underneath. It scrolls by one full width to the side of the thumb that was
    // pressed; ScrollH limits the result.
    if (hScroller_ && event->Y >= LinesHeight()) {
      const std::int32_t content = std::max(Rect.w, ContentWidth());
      const std::int32_t thumbX = content > Rect.w ? (Rect.w - kHBarHeight) * left_ / (content - Rect.w) : 0;
      ScrollH(left_ + (event->X() < thumbX ? -Rect.w : Rect.w));
      return;
    }
    // With top_ 4, a height of 18 and Y 40 this gives 4 + 40 / 18 = 6.
    const std::int32_t index = top_ + event->Y / h;
    // Integer division rounds toward zero, so without the test for Y a press just above the pane
    // would hit the top row. The click also confirms when ClickConfirms is set, as it is for a
    // combo box's list, or when Info carries the left button shifted by eight bits.
    if (event->Y >= 0 && index < Count())
      MoveSel(index, ClickConfirms || (event->Info & (vcore::mbLeft << 8)) != 0,
              vcore::FoldShift(event->Info & (vcore::kcShift | vcore::kcCtrl | vcore::kcExtend)));
    return;
  }
  if (event->Kind == vcore::evMouseUp) {
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseWheel) {
    // The cast makes the turn signed. Info 240 is two notches, which takes top_ from 5 to 3; a
    // negative value scrolls down. Only the view moves: sel_ stays, even out of sight.
    const std::int32_t notches = static_cast<std::int32_t>(event->Info) / kWheelNotch;
    const std::int32_t rows = std::max(1, Rect.h / h);
    top_ = std::clamp(top_ - notches, 0, std::max(0, Count() - rows));
    InvalidateView();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    const std::int32_t page = std::max(1, Rect.h / h - 1);
    switch (vcore::KeyVirtual(event->Code)) {
      // With nothing selected, Up starts at the first item, and Down does too, since -1 + 1 is 0.
      // At either end MoveSel clamps to the same item and reports no move.
      case vcore::VK_UP: MoveSel(sel_ < 0 ? 0 : sel_ - 1, false); break;
      case vcore::VK_DOWN: MoveSel(sel_ + 1, false); break;
      case vcore::VK_HOME: MoveSel(0, false); break;
      case vcore::VK_END: MoveSel(Count() - 1, false); break;
      case vcore::VK_PRIOR: MoveSel(sel_ - page, false); break;
      case vcore::VK_NEXT: MoveSel(sel_ + page, false); break;
      case vcore::VK_LEFT:
      case vcore::VK_RIGHT:
        // Left and Right mean something here only with a horizontal bar; otherwise they go to the
        // base class unstopped.
        if (!hScroller_) {
          view::CView::ReceiveEvent(event);
          return;
        }
        ScrollH(left_ + (vcore::KeyVirtual(event->Code) == vcore::VK_LEFT ? -kHStep : kHStep));
        break;
      case vcore::VK_RETURN:
        // Enter with nothing selected has nothing to confirm, so it is passed on rather than
        // consumed.
        if (sel_ < 0) {
          view::CView::ReceiveEvent(event);
          return;
        }
        Notify(ncSelectionConfirmed);
        break;
      default: {
        const auto typed = static_cast<unsigned char>(vcore::KeyChar(event->Code));
        // Only a printable character without Ctrl or Alt can search. Space is left out, as
        // JumpToInitial skips leading spaces and could never match it. A key that finds nothing
        // goes to the base class.
        if ((event->Code & (vcore::kcCtrl | vcore::kcAlt)) != 0 || typed <= 0x20 || typed == 0x7F ||
            !JumpToInitial(static_cast<char>(typed))) {
          view::CView::ReceiveEvent(event);
          return;
        }
        break;
      }
    }
    StopEvent(event);
    return;
  }
  view::CView::ReceiveEvent(event);
}

// Moves to the next enabled item with the typed initial, ignoring case by CP1250. Typing the same
// letter again steps through all such items.
bool CListPane::JumpToInitial(char typed) {
  const char wanted = w32::ToUpper1250(typed);
  const std::int32_t n = Count();
  // The search starts after the selection and wraps round to end on it: with 5 items and sel_ 2 it
  // tries 3, 4, 0, 1, 2. Without a selection it starts at 0, and an empty list skips the loop, so
  // there is no remainder by zero.
  for (std::int32_t step = 1; step <= n; ++step) {
    const std::int32_t i = ((sel_ < 0 ? -1 : sel_) + step) % n;
    const TListItem& item = items_[static_cast<std::size_t>(i)];
    // An indented line is found by its first letter, not by its indent.
    const std::size_t initial = item.Text.find_first_not_of(' ');
    if (!item.Disabled && initial != std::string::npos && w32::ToUpper1250(item.Text[initial]) == wanted) {
      MoveSel(i, false);
      return true;
    }
  }
  return false;
}

void CListPane::PaintView() {
  UseContext(gckList);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t h = std::max(1, ItemHeight());
  // Asked once before the loop. Only a stock selection takes the system colours; a context set for
  // the selection keeps its own.
  const bool stockSelection = StockContext(gckSelected);
  const std::int32_t lines = LinesHeight();
  for (std::int32_t i = top_, y = 0; i < Count() && y < lines; ++i, y += h) {
    const TListItem& item = items_[static_cast<std::size_t>(i)];
    const bool selected = IsItemSelected(i);
    // A copy, so that the colours of one item do not leak into the shared context and the rows
    // after it.
    vgr::TGContext look = *GetPGContext(selected ? gckSelected : gckList);
    if (selected && stockSelection) {
      // The stock selection is the system's highlight.
      look.PaperColor = vcore::WindowsColor[vcore::wcHighlight];
      look.TextColor = vcore::WindowsColor[vcore::wcHighlightText];
    }
    // The order decides which colour wins: an item's own colour gives way to the selection, and
    // the grey of a disabled item overrides both.
    if (item.Colored && !selected) look.TextColor = item.Color;
    if (item.Disabled) look.TextColor = vcore::WindowsColor[vcore::wcGrayText];
    vgr::SetGContext(&look);
    vgr::Rectangle(0, y, Rect.w, std::min(h, lines - y));
    std::int32_t x = kItemInset - left_;
    if (item.Icon) {
      std::int32_t iw = 0, ih = 0;
      vgr::GetIconSize(item.Icon, iw, ih);
      vgr::PutIcon(x, y + (h - ih) / 2, item.Icon);
      x += iw + kItemInset;
    }
    ItemText(x, y + (h - vgr::GetTextD(vgr::GetGCFont())) / 2, item.Text);
  }
  // Drawn after the rows so that it covers whatever text of a cut last row runs into the strip.
  if (hScroller_) PaintHBar();
  // The contexts used in the loop were locals of each pass, so the current context is set back to
  // a lasting one before returning.
  UseContext(gckList);
}

// --- CListBox ------------------------------------------------------------------------------------

CListBox::~CListBox() {
  if (Pane) {
    // The pane is taken out of the node before it is freed, so the node keeps no pointer to a dead
    // child.
    Forget(Pane);
    delete Pane;
    Pane = nullptr;
  }
}

void CListBox::Init(const TRect& rect) {
  CView::Init(rect);
  CreateListBox();
}

// May be called again: the pane is made once and afterwards only placed anew. CComboBox::Drop
// counts on this when it runs Init on the list at each drop, as the items and the selection must
// survive.
void CListBox::CreateListBox() {
  if (!Pane) {
    Pane = new CBoxPane;
    Pane->Init(TRect{});
    RegisterFirst(Pane);
  }
  Pane->Receiver = this;
  Pane->NewRect(TRect{kFrame, kFrame, std::max(0, Rect.w - 2 * kFrame), std::max(0, Rect.h - 2 * kFrame)});
}

void CListBox::Select() {
  CNodeView::Select();
  // The box has no keyboard handling of its own, so selecting it hands the focus to the pane.
  if (Pane && Current != Pane) Pane->Select();
}

void CListBox::NewRect(const TRect& rect) {
  CNodeView::NewRect(rect);
  // The pane lies inside the frame on all sides. A box smaller than two frames gives it a size of
  // 0 instead of a negative one.
  if (Pane) Pane->NewRect(TRect{kFrame, kFrame, std::max(0, rect.w - 2 * kFrame), std::max(0, rect.h - 2 * kFrame)});
}

void CListBox::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && Pane && event->Data == Pane) {
    // The pane's notifications go out as the box's.
    const std::uint32_t code = event->Code;
    StopEvent(event);
    // The box names itself as the sender, because receivers recognise a notification by its Data;
    // CComboBox, for one, compares that with its List.
    SendNotification(ReportTarget(this, Receiver), this, code);
    return;
  }
  CNodeView::ReceiveEvent(event);
}

void CListBox::PaintView() {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  vgr::TGContext look = *GetPGContext(gckList);
  vgr::SetGContext(&look);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, -kFrame, vgr::bfFill);
  vgr::SetGContext(gc);
}

std::int32_t CListBox::AddString(const char* text, vgr::TIcon icon, std::uintptr_t data) {
  // Indexes here are the pane's, from 0, with -1 for none. InsertString, DeleteIndex, SetSelIndex,
  // GetSelIndex, GetString and the string and colour calls below count from 1, with 0 for none.
  return Pane ? Pane->AddString(text, icon, data) : -1;
}
void CListBox::DeleteAll() {
  if (Pane) Pane->DeleteAll();
}
std::int32_t CListBox::Count() const { return Pane ? Pane->Count() : 0; }
std::int32_t CListBox::GetSel() const { return Pane ? Pane->GetSel() : -1; }
void CListBox::SetSel(std::int32_t index) {
  if (Pane) Pane->SetSel(index);
}
const TListItem* CListBox::Item(std::int32_t index) const { return Pane ? Pane->Item(index) : nullptr; }
void CListBox::SetMultipleSelection(bool on) {
  if (Pane) Pane->MultipleSelection = on;
}
bool CListBox::IsItemSelected(std::int32_t index) const { return Pane && Pane->IsItemSelected(index); }
std::vector<std::int32_t> CListBox::SelectedItems() const {
  return Pane ? Pane->SelectedItems() : std::vector<std::int32_t>();
}
void CListBox::SetAddMethod(std::uint32_t method) {
  if (Pane) Pane->AddMethod = method;
}
std::int32_t CListBox::InsertString(std::int32_t index, const char* text, vgr::TIcon icon, std::uintptr_t data) {
  if (!Pane) return 0;
  // Index 1 inserts before the first item and returns 1. Anything below 1 appends: with 3 items,
  // index 0 returns 4.
  return Pane->InsertString(index >= 1 ? index - 1 : Count(), text, icon, data) + 1;
}
void CListBox::DeleteIndex(std::int32_t index) {
  if (Pane && index >= 1) Pane->DeleteIndex(index - 1);
}
void CListBox::SetSelIndex(std::int32_t index) { SetSel(index >= 1 && index <= Count() ? index - 1 : -1); }
std::int32_t CListBox::GetSelIndex() const { return GetSel() + 1; }
std::string CListBox::GetString(std::int32_t index) const {
  const TListItem* item = index >= 1 ? Item(index - 1) : nullptr;
  return item ? item->Text : std::string();
}

std::int32_t CListBox::InsertColorString(std::uint32_t high, const char* text, vgr::TIcon icon, vgr::TColor color,
                                         std::int32_t line) {
  if (!Pane) return 0;
  const std::string t = Bounded(high, text);
  return Pane->InsertColorString(line >= 1 ? line - 1 : Count(), t.c_str(), icon, color) + 1;
}

std::int32_t CListBox::AddColorString(std::uint32_t high, const char* text, vgr::TIcon icon, vgr::TColor color) {
  return InsertColorString(high, text, icon, color, 0);
}

void CListBox::GetSelString(std::uint32_t high, char* out) const {
  if (!out) return;
  const TListItem* item = Item(GetSel());
  // At most high bytes are copied and the NUL follows them, so out must hold high + 1 bytes. With
  // high 4, "Hello" comes back as "Hell" with the NUL at out[4]. Without a selection the result is
  // an empty string.
  const std::size_t n = item ? std::min(item->Text.size(), static_cast<std::size_t>(high)) : 0;
  if (n > 0) std::memcpy(out, item->Text.data(), n);
  out[n] = '\0';
}

void CListBox::SetSelString(std::uint32_t high, const char* text) {
  // Without a selection GetSel gives -1, which SetItemText ignores. The new text keeps its place,
  // even in a sorted list.
  if (Pane) Pane->SetItemText(GetSel(), Bounded(high, text).c_str());
}

void CListBox::SetSelIcon(vgr::TIcon icon) {
  if (Pane) Pane->SetItemIcon(GetSel(), icon);
}

void CListBox::SetSelColor(vgr::TColor color) {
  if (Pane) Pane->SetItemColor(GetSel(), color);
}

std::int32_t CListBox::FindString(std::uint32_t high, const char* text) const {
  // A miss is -1 in the pane and so becomes 0 here, which is no valid index when counting from 1.
  return Pane ? Pane->Find(Bounded(high, text).c_str()) + 1 : 0;
}

void CListBox::DeleteList() { DeleteAll(); }

void CListBox::DisplayUpdate() {
  if (Pane) Pane->InvalidateView();
  InvalidateView();
}

void CListBox::SetHScroller(bool on) {
  if (Pane) Pane->SetHScroller(on);
}

// --- CComboBox -----------------------------------------------------------------------------------

CComboBox::~CComboBox() {
  // A dropped list is registered with the top node, not with this box, so it is removed from its
  // own Owner. That and the release of the mouse must come before the delete, or the window would
  // keep a pointer to a freed view.
  if (List) {
    List->EndCaptureMouse();
    if (List->Owner) List->Owner->Forget(List);
    delete List;
    List = nullptr;
  }
  if (Edit) {
    Forget(Edit);
    delete Edit;
    Edit = nullptr;
  }
}

void CComboBox::Init(const TRect& rect, std::uint32_t style, std::uint32_t dropLines) {
  CView::Init(rect);
  style_ = style;
  dropLines_ = dropLines ? dropLines : kDefaultDropLines;
  // A list-only box has no field; it keeps its text in shown_ and paints it itself. Code below
  // tells the two forms apart by whether Edit is null.
  if ((style_ & kListOnly) == 0 && !Edit) {
    Edit = new CComboField;
    Edit->Init(TRect{}, 255, "");
    Edit->FieldKind = gckList;
    Edit->Receiver = this;
    Register(Edit);
  }
  // The field was made with an empty rectangle, so this call, which gives it its place, has to
  // follow its creation.
  NewRect(rect);
  CreateComboBox();
}

void CComboBox::Select() {
  CNodeView::Select();
  if (Edit && Current != Edit) Edit->Select();
}

void CComboBox::CreateComboBox() {
  if (!List) {
    List = new CComboList(this);
    // Init makes the pane, so it must run before ClickConfirms can be set on it. The list is not
    // registered anywhere yet; Drop does that each time it opens.
    List->Init(TRect{});
  }
  List->Receiver = this;
  if (List->Pane) List->Pane->ClickConfirms = true;
  List->Hide();
}

void CComboBox::NewRect(const TRect& rect) {
  CNodeView::NewRect(rect);
  if (Edit)
    Edit->NewRect(TRect{0, 0, std::max(0, rect.w - buttonWidth_), rect.h});
}

// Brings the box in line with its list after the items change; AddString, DeleteIndex and the like
// do not do so themselves. A list-only box takes its text anew from the selection, while the text
// of an edit field is left alone.
void CComboBox::ListUpdated() {
  if (List && List->GetSel() >= List->Count()) List->SetSel(-1);
  if (!Edit) {
    const TListItem* item = List ? List->Item(List->GetSel()) : nullptr;
    shown_ = item ? item->Text : "";
  }
  InvalidateView();
}

void CComboBox::SetRedraw(bool on) {
  if (List && List->Pane) List->Pane->SetRedraw(on);
}

std::int32_t CComboBox::AddString(const char* text, vgr::TIcon icon, std::uintptr_t data) {
  return List ? List->AddString(text, icon, data) : -1;
}

std::int32_t CComboBox::InsertString(std::int32_t index, const char* text, vgr::TIcon icon, std::uintptr_t data) {
  if (!List || !List->Pane) return 0;
  return List->Pane->InsertString(index >= 1 ? index - 1 : Count(), text, icon, data) + 1;
}

void CComboBox::SetAddMethod(std::uint32_t method) {
  if (List) List->SetAddMethod(method);
}

void CComboBox::DeleteIndex(std::int32_t index) {
  if (List && List->Pane && index >= 1) List->Pane->DeleteIndex(index - 1);
}

void CComboBox::DeleteList() {
  if (List) List->DeleteAll();
}

void CComboBox::SetSelIndex(std::int32_t index) {
  if (!List) return;
  if (index < 1 || index > Count()) {
    List->SetSel(-1);
    InvalidateView();
    return;
  }
  SetSel(index - 1);
}

std::int32_t CComboBox::GetSelIndex() const { return GetSel() + 1; }

std::string CComboBox::GetString(std::int32_t index) const {
  const TListItem* item = List && index >= 1 ? List->Item(index - 1) : nullptr;
  return item ? item->Text : std::string();
}

void CComboBox::DisplayUpdate() {
  if (Edit) Edit->InvalidateView();
  InvalidateView();
}

void CComboBox::SetPermanentSelect(bool on) {
  if (Edit) Edit->SetPermanentSelect(on);
}

void CComboBox::SetEditable(bool on) {
  // Only a box with a field can be locked. The flag is copied into the field, since keys reach the
  // field before the box.
  locked_ = !on && Edit != nullptr;
  if (auto* field = dynamic_cast<CComboField*>(Edit)) field->Locked = locked_;
  InvalidateView();
}

void CComboBox::SetButtonWidth(std::int32_t width) {
  buttonWidth_ = std::max(0, width);
  // The field takes the width the button leaves, so it must be laid out again: a box 120 wide with
  // a button of 18 has a field of 102.
  NewRect(Rect);
  InvalidateView();
}

void CComboBox::SetTextWidth(std::int32_t width) {
  textWidth_ = std::max(0, width);
  InvalidateView();
}

void CComboBox::DeleteAll() {
  DeleteList();
  ListUpdated();
}

std::int32_t CComboBox::Count() const { return List ? List->Count() : 0; }
std::int32_t CComboBox::GetSel() const { return List ? List->GetSel() : -1; }

void CComboBox::SetSel(std::int32_t index) {
  if (!List) return;
  List->SetSel(index);
  // The selection is read back because the list turns an index out of range into -1. In that case
  // ListUpdated empties the text of a list-only box. No notification is sent; callers such as the
  // arrow keys send their own.
  const TListItem* item = List->Item(List->GetSel());
  if (item) SetTextString(item->Text.c_str());
  else ListUpdated();
}

std::string CComboBox::GetText() const { return Edit ? Edit->Text() : shown_; }

void CComboBox::SetTextString(const char* text) {
  if (Edit) Edit->SetText(text);
  else shown_ = text ? text : "";
  DisplayUpdate();
}

void CComboBox::DoListBox() { Drop(true); }

void CComboBox::DropButton() {
  if (dropped_) Drop(false);
  else DoListBox();
}

void CComboBox::Drop(bool on) {
  // Opening an open list or closing a closed one does nothing, so callers need not check first.
  if (on == dropped_ || !List) return;
  view::CView* top = GetTop();
  auto* node = dynamic_cast<view::CNodeView*>(top);
  if (on) {
    if (!node || Count() == 0) return;
    // The list lies under the field, in front of everything in the window.
    std::int32_t x = 0, y = Rect.h;
    ConvertToAbs(x, y);
    node->ConvertToRel(x, y);
    // With 8 drop lines and 3 items the list is 3 rows high; at an item height of 18 that makes 54
    // plus the frame at top and bottom.
    const std::int32_t rows = std::min<std::int32_t>(static_cast<std::int32_t>(dropLines_), Count());
    const std::int32_t h = rows * (List->Pane ? List->Pane->ItemHeight() : 16) + 2 * CListBox::kFrame;
    // Running Init again keeps the pane and its items. Placing the pane calls its NewRect, which
    // also scrolls the selection into view.
    List->Init(TRect{x, y, Rect.w, h});
    List->Show();
    node->RegisterFirst(List);
    // Set before the capture and the hook, because ListMouse turns away all events while dropped_
    // is false.
    dropped_ = true;
    if (List->Pane) List->Pane->Select();
    List->BeginCaptureMouse();
    // The hook lets the box see mouse and key input before its target does, which is how a press
    // elsewhere in the window closes the list.
    view::RegisterEventHook(this, vcore::evMouse | vcore::evKeyDown);
  } else {
    // Cleared first, so that a nested Drop(false) set off by the steps below returns at once.
    dropped_ = false;
    view::ForgetEventHook(this);
    List->EndCaptureMouse();
    List->Hide();
    if (List->Owner) List->Owner->Forget(List);
    // The pane held the focus while the list was open; it goes back to the field, or to the box
    // when there is none.
    if (Edit) Edit->Select();
    else Select();
  }
  InvalidateView();
}

bool CComboBox::ListMouse(vcore::TEvent* event) {
  // While dropped, the list holds the mouse: a press inside its pane goes
  // to the pane, one anywhere else closes the list, as Escape does.
  if (!dropped_ || !List || !view::HookedEvent()) return false;
  if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE) {
    Drop(false);
    return true;
  }
  if (!(event->Kind & vcore::evMouse) || view::MouseCapture() != List) return false;
  CListPane* pane = List->Pane;
  const std::int32_t x = event->X(), y = event->Y;
  if (pane && vcore::Contains(pane->Rect, x, y)) {
    // The pane gets a copy moved into its own coordinates: with the pane at (2, 2), a press at
    // (12, 7) arrives as (10, 5). The original stays unchanged for the caller, which stops it.
    vcore::TEvent copy = *event;
    copy.Code = static_cast<std::uint32_t>(x - pane->Rect.x);
    copy.Y = y - pane->Rect.y;
    copy.Target = pane;
    // A click on an item confirms, and that notification travels through the list to ReceiveEvent,
    // which closes the list. On return the box may therefore no longer be dropped.
    pane->ReceiveEvent(&copy);
  } else if (event->Kind == vcore::evMouseDown) {
    Drop(false);
  }
  // Other mouse input is taken as well, wherever it falls, so nothing beneath an open list reacts
  // to it. The press that closes the list is used up too.
  return true;
}

void CComboBox::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (ListMouse(event)) {
    StopEvent(event);
    return;
  }
  // Hooked input the list did not take goes on to its target (the
  // notifications of the list's pane arrive while a hook runs, too).
  if (view::HookedEvent() && (event->Kind & (vcore::evMouse | vcore::evKeyDown))) return;
  if (event->Kind == vcore::evCommand && List && event->Data == List) {
    StopEvent(event);
    const std::uint32_t code = event->Code;
    const TListItem* item = List->Item(List->GetSel());
    // The text follows the selection while the user moves through the open list, but the receiver
    // hears nothing until an item is confirmed.
    if (item) SetTextString(item->Text.c_str());
    if (code == ncSelectionConfirmed) {
      // The list closes before the receiver is told, so its handler finds the box in its resting
      // state. It gets the move first and then the confirmation.
      Drop(false);
      SendNotification(ReportTarget(this, Receiver), this, ncSelectionMoved);
      SendNotification(ReportTarget(this, Receiver), this, ncSelectionConfirmed);
    }
    return;
  }
  if (event->Kind == vcore::evCommand && Edit && event->Data == Edit) {
    StopEvent(event);
    SendNotification(ReportTarget(this, Receiver), this, event->Code);
    return;
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    StopEvent(event);
    // In a box 120 wide with a button of 18, a press from X 102 on drops the list. When the text
    // cannot be edited, the whole box acts as the button.
    if (event->X() >= Rect.w - buttonWidth_ || !Editable()) {
      buttonDown_ = true;
      InvalidateView();
      DropButton();
      // A pop-up run in DoListBox has taken the release.
      if (!dropped_) buttonDown_ = false;
    } else if (Edit) {
      Edit->Select();
    }
    return;
  }
  if (event->Kind == vcore::evMouseUp) {
    buttonDown_ = false;
    InvalidateView();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    const bool alt = (event->Code & vcore::kcAlt) != 0;
    // Plain arrows step through the items without opening the list. Alt is left out because
    // Alt+Down opens or closes it below.
    if ((vk == vcore::VK_UP || vk == vcore::VK_DOWN) && !alt && Count() > 0) {
      StopEvent(event);
      const std::int32_t sel = GetSel();
      const std::int32_t next = std::clamp(vk == vcore::VK_UP ? sel - 1 : sel + 1, 0, Count() - 1);
      // At either end the clamp gives back the same index, so the key is consumed but no move is
      // reported.
      if (next != sel || sel < 0) {
        SetSel(next);
        SendNotification(ReportTarget(this, Receiver), this, ncSelectionMoved);
      }
      return;
    }
    if ((vk == vcore::VK_F4 && !alt) || (vk == vcore::VK_DOWN && alt)) {
      StopEvent(event);
      DropButton();
      return;
    }
    if (vk == vcore::VK_ESCAPE && dropped_) {
      StopEvent(event);
      Drop(false);
      return;
    }
    // Only a fixed text is confirmed here; with an editable one Enter goes on to the base class.
    if (vk == vcore::VK_RETURN && !Editable()) {
      StopEvent(event);
      SendNotification(ReportTarget(this, Receiver), this, ncSelectionConfirmed);
      return;
    }
  }
  CNodeView::ReceiveEvent(event);
}

void CComboBox::PaintView() {
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::TGContext field = *GetPGContext(gckList);
  vgr::SetGContext(&field);
  vgr::Rectangle(0, 0, Rect.w - buttonWidth_, Rect.h);
  if (!Edit) {
    // A list-only field shows the chosen item with its icon.
    std::int32_t x = kComboFrame + 2;
    const TListItem* item = List ? List->Item(List->GetSel()) : nullptr;
    // The text can be set apart from the selection through SetTextString, so the icon is drawn
    // only while the two still agree.
    if (item && item->Icon && item->Text == shown_) {
      std::int32_t iw = 0, ih = 0;
      vgr::GetIconSize(item->Icon, iw, ih);
      vgr::PutIcon(x, (Rect.h - ih) / 2, item->Icon);
      x += iw + kItemInset;
    }
    ItemText(x, (Rect.h - vgr::GetTextD(vgr::GetGCFont())) / 2, shown_);
  }
  if (buttonWidth_ > 0) {
    vgr::TGContext border = *GetPGContext(buttonDown_ ? gckRaisedPressed : gckRaised);
    vgr::SetGContext(&border);
    const std::int32_t bx = Rect.w - buttonWidth_;
    vgr::BorderFrame(bx, 0, buttonWidth_, Rect.h, buttonDown_ ? -1 : 1, vgr::bfFill);
    // The change comes after SetGContext, on the context already in use, so that the frame above
    // keeps its own ink and only the arrow takes the text colour.
    border.InkColor = border.TextColor;
    const std::int32_t cx = bx + buttonWidth_ / 2, cy = Rect.h / 2 - 1;
    // Four lines, each one pixel shorter at both ends, form an arrow pointing down: with cx 111
    // the first runs from 108 to 114 and the last is the single point 111.
    for (std::int32_t i = 0; i < 4; ++i) vgr::Line(cx - 3 + i, cy + i, cx + 3 - i, cy + i);
  }
  // The outer frame is drawn last, over the edges of both the field and the button.
  vgr::TGContext frame = *GetPGContext(gckDropFrame);
  frame.InkColor = frame.BShadow;
  vgr::SetGContext(&frame);
  vgr::Frame(0, 0, Rect.w, Rect.h, 1);
  // The contexts set above are locals, so the caller's context must be back in place before they
  // go out of scope.
  vgr::SetGContext(saved);
}

// --- CTabListBox ---------------------------------------------------------------------------------

void CTabListBox::PaintView() {
  // The base class fills each row over its full width, so the edge and the separators have to be
  // drawn afterwards.
  CListPane::PaintView();
  // A raised edge on the right: the tabs stand out of the page beside them.
  vgr::TGContext* gc = UseContext(gckList);
  vgr::SetGCInkColor(gc->BShadow);
  vgr::Line(Rect.w - 1, 0, Rect.w - 1, Rect.h - 1);
  const std::int32_t h = std::max(1, ItemHeight());
  // Walks the rows as the base class does and draws on the last pixel line of each: with h 20 at
  // 19, 39 and so on. The lines end at Rect.w - 2, just short of the edge on the right.
  for (std::int32_t i = Top(), y = 0; i < Count() && y < Rect.h; ++i, y += h) vgr::Line(0, y + h - 1, Rect.w - 2, y + h - 1);
}

}  // namespace vcont
