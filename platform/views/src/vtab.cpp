// Tabs: the tab row, its alignment and edge, the pages it shows and hides,
// and the notifications of a user's choice.
#include "views/vtab.h"

#include <algorithm>

#include "view_internal.h"
#include "views/vgr.h"
#include "views/view.h"

namespace vtab {

namespace {
constexpr std::int32_t kTabPadX = 6;     // text and icon inside a tab
// Between icon and title. PlaceTabs measures with these values and PaintView draws with them, so
// both must use the same ones.
constexpr std::int32_t kTabIconGap = 3;
constexpr std::int32_t kTabPadY = 4;     // above and below the text
constexpr std::int32_t kTabRise = 2;     // the selected tab stands out by this much
// Kept free on each side of a page, so that the page does not cover the frame PaintView draws.
constexpr std::int32_t kPageFrame = 2;
}  // namespace

void CTab::Init(const TRect& rect, std::uint32_t flags) {
  CView::Init(rect);
  // Set before Layout, which reads the flags for the edge, the alignment and the rows.
  flags_ = flags;
  Layout();
}

// The new tab goes last and its index is returned. Its page is hidden until the tab is selected;
// the first tab added becomes the selected one, and later ones leave the selection where it is.
std::int32_t CTab::AddTab(const char* title, vgr::TIcon smallIcon, vgr::TIcon largeIcon, view::CView* page) {
  Tab t;
  t.title = title ? title : "";
  t.smallIcon = smallIcon;
  t.largeIcon = largeIcon;
  t.page = page;
  tabs_.push_back(t);
  if (page) {
    Register(page);
    page->Hide();
  }
  if (sel_ < 0) sel_ = TabCount() - 1;
  // Gives the page its rectangle before SelectTab may show it. SelectTab reports nothing, so
  // adding tabs sends no notification.
  Layout();
  SelectTab(sel_);
  return TabCount() - 1;
}

void CTab::RemoveTab(std::int32_t index) {
  if (index < 0 || index >= TabCount()) return;
  Tab& t = tabs_[static_cast<std::size_t>(index)];
  // The page and the further views are given up while the entry still lists them; t is no longer
  // valid after the erase.
  if (view::CView* p = PageOf(index)) Forget(p);
  for (view::CView* v : t.views)
    if (view::Alive(v) && v->Owner == this) Forget(v);
  tabs_.erase(tabs_.begin() + index);
  // Keeps sel_ on the same tab, or on a neighbour when the selected one goes. With tabs 0 to 3 and
  // 2 selected, removing 0 gives 1, and removing 2 keeps 2, which is now the former tab 3.
  // Removing the only tab gives -1.
  if (sel_ > index || sel_ >= TabCount()) --sel_;
  Layout();
  if (sel_ >= 0) SelectTab(sel_);
  else InvalidateView();
}

// The selection itself, without asking CanChange and without a notification; ActivateTab and
// UserSelect add those. A disabled tab or an index out of range changes nothing. Selecting the
// current tab again is useful: it sets the visibility of all pages and views anew.
void CTab::SelectTab(std::int32_t index) {
  if (index < 0 || index >= TabCount() || !tabs_[static_cast<std::size_t>(index)].enabled) return;
  // Stored first, since PlaceTabs reads it to order the rows. The number of rows does not depend
  // on the selection, so the page area stays and no full Layout is needed.
  sel_ = index;
  // The selected tab's row comes next to the page area.
  if (rows_ > 1) PlaceTabs();
  for (std::int32_t i = 0; i < TabCount(); ++i) {
    view::CView* p = PageOf(i);
    if (p) {
      if (i == sel_) p->Show();
      else p->Hide();
    }
    for (view::CView* v : tabs_[static_cast<std::size_t>(i)].views) {
      // Alive comes first, as Owner may not be read from a view that has ended. A view moved to
      // another owner is no longer this control's to show or hide.
      if (!view::Alive(v) || v->Owner != this) continue;
      if (i == sel_) v->Show();
      else v->Hide();
    }
  }
  InvalidateView();
}

bool CTab::CheckTabChange(std::int32_t current, std::int32_t wanted) {
  return !CanChange || CanChange(current, wanted);
}

// The result tells whether index is the selected tab in the end, not whether anything changed: a
// disabled tab that is already selected gives true. force repeats the question and the
// notification for the current tab.
bool CTab::ActivateTab(std::int32_t index, bool force) {
  if (!IsTabEnabled(index)) return sel_ == index;
  if (index == sel_ && !force) return true;
  if (!CheckTabChange(sel_, index)) return sel_ == index;
  SelectTab(index);
  vcont::SendNotification(vcont::ReportTarget(this, Receiver), this, vcont::ncTabSelected);
  // Compared again, because a receiver may have selected another tab during the notification.
  return sel_ == index;
}

// For views beside the tab's page. They follow the tab's visibility but keep their own rectangles,
// as Layout resizes pages only.
void CTab::RegisterToTabIndex(std::int32_t index, view::CView* view) {
  if (index < 0 || index >= TabCount() || view == nullptr) return;
  tabs_[static_cast<std::size_t>(index)].views.push_back(view);
  Register(view);
  if (index == sel_) view->Show();
  else view->Hide();
}

// On a bad index params is left untouched. The three values are only kept for the caller; nothing
// in the control reads them.
bool CTab::GetTabParameters(std::int32_t index, std::uint32_t (&params)[3]) const {
  if (index < 0 || index >= TabCount()) return false;
  for (int i = 0; i < 3; ++i) params[i] = tabs_[static_cast<std::size_t>(index)].params[i];
  return true;
}

bool CTab::SetTabParameters(std::int32_t index, const std::uint32_t (&params)[3]) {
  if (index < 0 || index >= TabCount()) return false;
  for (int i = 0; i < 3; ++i) tabs_[static_cast<std::size_t>(index)].params[i] = params[i];
  return true;
}

// Disabling the selected tab neither deselects it nor hides its page; it only stops later
// selections.
void CTab::EnableTab(std::int32_t index, bool on) {
  if (index < 0 || index >= TabCount()) return;
  tabs_[static_cast<std::size_t>(index)].enabled = on;
  InvalidateView();
}

bool CTab::IsTabEnabled(std::int32_t index) const {
  return index >= 0 && index < TabCount() && tabs_[static_cast<std::size_t>(index)].enabled;
}

void CTab::SetTitle(std::int32_t index, const char* title) {
  if (index < 0 || index >= TabCount()) return;
  tabs_[static_cast<std::size_t>(index)].title = title ? title : "";
  // The title's width moves the tabs after it and can change the number of rows, and with it the
  // page area.
  Layout();
  InvalidateView();
}

// The pointer leads into the tab's own string: it is good only until the title changes or tabs are
// added or removed.
const char* CTab::Title(std::int32_t index) const {
  return index >= 0 && index < TabCount() ? tabs_[static_cast<std::size_t>(index)].title.c_str() : nullptr;
}

void CTab::SetTabHeight(std::int32_t height) {
  height_ = height;
  Layout();
  InvalidateView();
}

// height_ is a minimum. A font 13 high needs 13 + 8 + 2 = 23, so a height_ of 10 gives 23 and one
// of 30 gives 30.
std::int32_t CTab::TabHeight() const {
  auto* self = const_cast<CTab*>(this);
  vgr::TGContext* gc = self->GetPGContext(vcont::gckToolButton);
  const std::int32_t natural = vgr::GetTextD(gc->Font ? gc->Font : vgr::DefaultFont()) + 2 * kTabPadY + kTabRise;
  return std::max(height_, natural);
}

// Depends on rows_, so PlaceTabs must have run. With tabs 23 high in one row at the top, a control
// of 200 by 100 leaves 196 by 73 at (2, 25). A control too small gives 0, not a negative size.
TRect CTab::PageRect() const {
  const std::int32_t strip = TabHeight() * rows_;
  const std::int32_t y = (flags_ & tfTop) ? strip : 0;
  return TRect{kPageFrame, y + kPageFrame, std::max(0, Rect.w - 2 * kPageFrame),
               std::max(0, Rect.h - strip - 2 * kPageFrame)};
}

// What the control needs in height beyond its page.
std::int32_t CTab::TabsHeight() const { return TabHeight() * rows_ + 2 * kPageFrame; }

TRect CTab::TabRect(std::int32_t index) const {
  return index >= 0 && index < TabCount() ? tabs_[static_cast<std::size_t>(index)].rect : TRect{};
}

// Sets rows_, rowOf_ and the tabs' rectangles, but not the pages, which are Layout's part.
void CTab::PlaceTabs() {
  auto* self = const_cast<CTab*>(this);
  vgr::TGContext* gc = self->GetPGContext(vcont::gckToolButton);
  const vgr::HFONT font = gc->Font ? gc->Font : vgr::DefaultFont();
  const std::int32_t th = TabHeight();
  std::vector<std::int32_t> widths;
  std::int32_t total = 0;
  for (const Tab& t : tabs_) {
    std::int32_t w = 2 * kTabPadX + vgr::GetTextW2(font, static_cast<std::uint32_t>(t.title.size()), t.title.data());
    if (t.smallIcon) {
      std::int32_t iw = 0, ih = 0;
      vgr::GetIconSize(t.smallIcon, iw, ih);
      w += iw + kTabIconGap;
    }
    widths.push_back(w);
    total += w;
  }
  const std::int32_t n = TabCount();
  // The rows: a tab that would run past the right edge starts the next one.
  rows_ = 1;
  rowOf_.assign(static_cast<std::size_t>(n), 0);
  if ((flags_ & tfMultiRow) && total > Rect.w && Rect.w > 0) {
    std::int32_t used = 0, row = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t w = widths[static_cast<std::size_t>(i)];
      // used > 0 lets a tab wider than the control stay in the row it starts, instead of leaving
      // an empty row before it. Widths 60, 50 and 40 in a control 100 wide give the rows 60 and 50
      // + 40.
      if (used > 0 && used + w > Rect.w) {
        ++row;
        used = 0;
      }
      rowOf_[static_cast<std::size_t>(i)] = row;
      used += w;
    }
    rows_ = row + 1;
  }
  if (rows_ > 1) {
    // Each row across the whole width, the selected tab's row next to the
    // page area and the others beyond it in their cyclic order.
    const std::int32_t selRow = sel_ >= 0 && sel_ < n ? rowOf_[static_cast<std::size_t>(sel_)] : 0;
    for (std::int32_t first = 0; first < n;) {
      const std::int32_t row = rowOf_[static_cast<std::size_t>(first)];
      std::int32_t last = first, sum = 0;
      while (last < n && rowOf_[static_cast<std::size_t>(last)] == row) sum += widths[static_cast<std::size_t>(last++)];
      // extra is negative only for a single tab wider than the control, which is thereby cut to
      // the control's width.
      const std::int32_t count = last - first, extra = Rect.w - sum;
      // 0 is the row at the pages. With 3 rows and row 1 selected, rows 1, 2 and 0 get 0, 1 and 2.
      // Adding rows_ keeps the remainder from going negative.
      const std::int32_t fromPage = (row - selRow + rows_) % rows_;
      const std::int32_t y = (flags_ & tfTop) ? (rows_ - 1 - fromPage) * th : Rect.h - (rows_ - fromPage) * th;
      std::int32_t x = 0;
      for (std::int32_t i = first; i < last; ++i) {
        const std::int32_t k = i - first;
        // The pixels that do not divide evenly go to the first tabs: 10 over 3 tabs are 4, 3 and
        // 3.
        const std::int32_t w = widths[static_cast<std::size_t>(i)] + extra / count + (k < extra % count ? 1 : 0);
        tabs_[static_cast<std::size_t>(i)].rect = TRect{x, y, w, th};
        x += w;
      }
      first = last;
    }
    return;
  }
  std::int32_t x = 0;
  if (flags_ & tfFull) {
    total = Rect.w;
  } else if (flags_ & tfRight) {
    x = Rect.w - total;
  } else if (flags_ & tfCenter) {
    x = (Rect.w - total) / 2;
  }
  const std::int32_t y = (flags_ & tfTop) ? 0 : Rect.h - th;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t w = widths[static_cast<std::size_t>(i)];
    // Equal shares whatever the titles: 100 over 3 tabs gives 34, 33 and 33.
    if (flags_ & tfFull) w = Rect.w / n + (i < Rect.w % n ? 1 : 0);
    tabs_[static_cast<std::size_t>(i)].rect = TRect{x, y, w, th};
    x += w;
  }
}

// PlaceTabs goes first because PageRect reads rows_. Hidden pages are resized too, so that
// SelectTab only has to show them.
void CTab::Layout() {
  PlaceTabs();
  const TRect page = PageRect();
  for (std::int32_t i = 0; i < TabCount(); ++i)
    if (view::CView* p = PageOf(i)) p->NewRect(page);
}

void CTab::NewRect(const TRect& rect) {
  CNodeView::NewRect(rect);
  Layout();
}

// index is not checked here; callers pass valid ones.
view::CView* CTab::PageOf(std::int32_t index) {
  view::CView* p = tabs_[static_cast<std::size_t>(index)].page;
  // A page that ended or was taken out of the control is left alone.
  return p && view::Alive(p) && p->Owner == this ? p : nullptr;
}

// Disabled tabs are found too, and -1 means none. The rectangles are the full ones, without the
// step back that PaintView gives unselected tabs.
std::int32_t CTab::TabAt(std::int32_t x, std::int32_t y) const {
  for (std::int32_t i = 0; i < TabCount(); ++i)
    if (vcore::Contains(tabs_[static_cast<std::size_t>(i)].rect, x, y)) return i;
  return -1;
}

// A choice by mouse or key. Choosing the selected tab again skips CanChange but is still reported,
// unlike in ActivateTab without force. For the arrow keys ncSelectionMoved goes out before
// ncTabSelected.
void CTab::UserSelect(std::int32_t index, bool moved) {
  if (!IsTabEnabled(index)) return;
  if (index != sel_ && !CheckTabChange(sel_, index)) return;
  SelectTab(index);
  view::CEventHandler* target = vcont::ReportTarget(this, Receiver);
  if (moved) vcont::SendNotification(target, this, vcont::ncSelectionMoved);
  vcont::SendNotification(target, this, vcont::ncTabSelected);
}

void CTab::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    const std::int32_t i = TabAt(event->X(), event->Y);
    if (i >= 0) {
      // A click on a tab ends here, even on a disabled one; clicks elsewhere go on to the base
      // class.
      StopEvent(event);
      if (Options & view::ofSelectable) {
        // The control takes the focus for the arrow keys without taking it
        // from a page's view.
        if (Owner && Owner->Current != this) Select();
      }
      UserSelect(i, false);
      // i == sel_ holds back the confirmation when the tab was disabled or CanChange refused it.
      if ((event->Info & (vcore::mbLeft << 8)) && i == sel_)
        vcont::SendNotification(vcont::ReportTarget(this, Receiver), this, vcont::ncSelectionConfirmed);
      return;
    }
  }
  if (event->Kind == vcore::evKeyDown && (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    if ((vk == vcore::VK_LEFT || vk == vcore::VK_RIGHT) && TabCount() > 0) {
      StopEvent(event);
      const std::int32_t dir = vk == vcore::VK_LEFT ? -1 : 1;
      // Passes over disabled tabs and stops at the ends without wrapping: from tab 0 with tab 1
      // disabled, the right arrow chooses tab 2. If CanChange refuses that tab, no further one is
      // tried. The key is used up in each case.
      for (std::int32_t i = sel_ + dir; i >= 0 && i < TabCount(); i += dir)
        if (IsTabEnabled(i)) {
          UserSelect(i, true);
          break;
        }
      return;
    }
  }
  CNodeView::ReceiveEvent(event);
}

void CTab::PaintView() {
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  // A copy, so that the colours changed below do not reach the shared context.
  vgr::TGContext look = *GetPGContext(vcont::gckToolButton);
  vgr::SetGContext(&look);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t strip = TabHeight() * rows_;
  const bool top = (flags_ & tfTop) != 0;
  // The page area's frame; its edge along the tabs loses the highlight
  // with tfNoEdge.
  const TRect page{0, top ? strip : 0, Rect.w, Rect.h - strip};
  vgr::BorderFrame(page.x, page.y, page.w, page.h, 1, 0);
  if (flags_ & tfNoEdge) {
    look.InkColor = look.PaperColor;
    const std::int32_t ey = top ? page.y : page.y + page.h - 1;
    vgr::Line(page.x + 1, ey, page.x + page.w - 2, ey);
  }
  const vgr::HFONT font = vgr::GetGCFont();
  for (std::int32_t i = 0; i < TabCount(); ++i) {
    const Tab& t = tabs_[static_cast<std::size_t>(i)];
    const bool selected = i == sel_;
    TRect r = t.rect;
    // Unselected tabs stand back from the page by kTabRise.
    if (!selected) {
      if (top) { r.y += kTabRise; r.h -= kTabRise; }
      else r.h -= kTabRise;
    }
    vgr::TGContext face = *GetPGContext(selected ? vcont::gckToolButton : vcont::gckToolButton);
    if (!t.enabled) face.TextColor = vcore::WindowsColor[vcore::wcGrayText];
    vgr::SetGContext(&face);
    // A selected tab at the top is filled one pixel further down, over the page frame's line drawn
    // before it.
    vgr::Rectangle(r.x, r.y, r.w, r.h + (selected ? 1 : 0) * (top ? 1 : 0));
    face.InkColor = face.TShadow;
    // The last pixels inside the tab. The lines below stop short of the outer corners, which
    // rounds them.
    const std::int32_t x2 = r.x + r.w - 1, y2 = r.y + r.h - 1;
    if (top) {
      vgr::Line(r.x, r.y + 1, r.x, y2);
      vgr::Line(r.x + 1, r.y, x2 - 1, r.y);
      face.InkColor = face.BShadow;
      vgr::Line(x2, r.y + 1, x2, y2);
      if (selected) {
        // The selected tab opens into the page: no line under it.
        face.InkColor = face.PaperColor;
        vgr::Line(r.x + 1, y2 + 1, x2 - 1, y2 + 1);
      }
    } else {
      vgr::Line(r.x, r.y, r.x, y2 - 1);
      face.InkColor = face.BShadow;
      vgr::Line(r.x + 1, y2, x2 - 1, y2);
      vgr::Line(x2, r.y, x2, y2 - 1);
      if (selected) {
        face.InkColor = face.PaperColor;
        // The row above the tab is the bottom line of the page's frame, as the selected tab's row
        // lies next to the page.
        vgr::Line(r.x + 1, r.y - 1, x2 - 1, r.y - 1);
      }
    }
    // Icon and title start at the left even in a tab that was stretched to fill its row.
    std::int32_t tx = r.x + kTabPadX;
    if (t.smallIcon) {
      std::int32_t iw = 0, ih = 0;
      vgr::GetIconSize(t.smallIcon, iw, ih);
      vgr::PutIcon(tx, r.y + (r.h - ih) / 2, t.smallIcon);
      tx += iw + kTabIconGap;
    }
    vgr::OutTextXY2(tx, r.y + (r.h - vgr::GetTextD(font)) / 2, static_cast<std::uint32_t>(t.title.size()),
                    t.title.data());
  }
  // look and the tabs' contexts are locals, so the caller's context must be back before they end.
  vgr::SetGContext(saved);
}

void Init_() { view::Init_(); }

}  // namespace vtab
