// The tab container: a vertical tab list beside the pages it switches.
#include <algorithm>
#include <string>

#include "views/vcont.h"
#include "views/vgr.h"

namespace vcont {

CTabContainer::~CTabContainer() { delete List; }

void CTabContainer::Init(const TRect& rect, std::int32_t tabWidth, std::uint32_t) {
  view::CNodeView::Init(rect);
  tabWidth_ = std::max(0, tabWidth);
  Options &= ~view::ofSelectable;
  if (!List) List = new CTabListBox;
  List->Init(TRect{0, 0, tabWidth_, rect.h});
  List->Receiver = this;
  Register(List);
}

void CTabContainer::Done() {
  for (view::CView* page : pages_)
    if (page && page->Owner == this) Forget(page);
  pages_.clear();
  shown_ = 0;
  if (List && List->Owner == this) Forget(List);
  view::CNodeView::Done();
}

std::int32_t CTabContainer::AddView(view::CView* page, std::uint32_t titleLength, const char* title,
                                    vgr::TIcon icon) {
  std::string text = title ? std::string(title, std::min<std::size_t>(titleLength, std::char_traits<char>::length(title)))
                           : std::string();
  pages_.push_back(page);
  if (List) List->AddString(text.c_str(), icon);
  if (page) {
    Register(page);
    page->Hide();
  }
  PlacePages();
  return static_cast<std::int32_t>(pages_.size());
}

void CTabContainer::ListUpdated() {
  if (shown_ == 0)
    for (std::int32_t i = 1; i <= PageCount(); ++i)
      if (IsPageEnabled(i)) {
        SelectPage(i);
        break;
      }
  if (List) List->InvalidateView();
}

view::CView* CTabContainer::Page(std::int32_t index) const {
  if (index < 1 || index > PageCount()) return nullptr;
  return pages_[static_cast<std::size_t>(index - 1)];
}

void CTabContainer::EnablePage(std::int32_t index, bool on) {
  if (index < 1 || index > PageCount() || !List) return;
  List->EnableItem(index - 1, on);
  List->InvalidateView();
}

bool CTabContainer::IsPageEnabled(std::int32_t index) const {
  if (index < 1 || index > PageCount() || !List) return false;
  const TListItem* item = List->Item(index - 1);
  return item && !item->Disabled;
}

void CTabContainer::SelectPage(std::int32_t index) {
  if (!IsPageEnabled(index)) return;
  for (std::int32_t i = 1; i <= PageCount(); ++i)
    if (view::CView* page = Page(i)) {
      if (i == index) page->Show();
      else page->Hide();
    }
  shown_ = index;
  if (List && List->GetSel() != index - 1) List->SetSel(index - 1);
  InvalidateView();
}

TRect CTabContainer::PageRect() const {
  const std::int32_t x = tabWidth_ + kGap;
  return TRect{x, 0, std::max(0, Rect.w - x), Rect.h};
}

void CTabContainer::PlacePages() {
  if (List) List->NewRect(TRect{0, 0, tabWidth_, Rect.h});
  const TRect area = PageRect();
  for (view::CView* page : pages_)
    if (page) page->NewRect(TRect{area.x, area.y, area.w, area.h});
}

void CTabContainer::NewRect(const TRect& rect) {
  view::CNodeView::NewRect(rect);
  PlacePages();
}

void CTabContainer::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && List && event->Data == List &&
      (event->Code == ncSelectionMoved || event->Code == ncSelectionConfirmed)) {
    StopEvent(event);
    const std::int32_t wanted = List->GetSel() + 1;
    if (wanted == shown_) return;
    if (!IsPageEnabled(wanted) || (CanChange && !CanChange(shown_, wanted))) {
      List->SetSel(shown_ - 1);
      List->InvalidateView();
      return;
    }
    SelectPage(wanted);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

}  // namespace vcont
