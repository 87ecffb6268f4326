// The palette page: the container that frames the thumbnail view inside a
// sunken frame, gives it a vertical scroll bar when its content is deeper
// than the page, scrolls it (scroll bar, the view's own requests, the
// wheel) and hands the environment's requests on to it.
#include <atomic>
#include <cstdlib>

#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_vinst/instrument.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace qk_pal {

// The bar starts hidden and disabled, and the closing NewRect works out from the content whether
// it has to appear. CreateThumbnailView is the hook by which a subclass supplies its own view; if
// it leaves the pointer null, the page carries on without one, which is why the other methods test
// view_.
void CThumbnailContainer::Init(INT x, INT y, INT width, INT height) {
  view::CView::Init(TRect{x, y, width, height});
  scrollBar_ = new view::CScrollBar;
  scrollBar_->Init(TRect{0, 0, vcore::ScrollBarSize, 1}, false);
  scrollBar_->SetReceiver(this);
  scrollBar_->SetParams(0, 0, 0, 1, 1);
  scrollBar_->Hide();
  scrollBar_->SetDisable(true);
  Register(scrollBar_);
  CThumbnailView* made = nullptr;
  CreateThumbnailView(made, TRect{kContainerFrame, kContainerFrame, width - 2 * kContainerFrame,
                                  height - 2 * kContainerFrame});
  if (made) {
    view_ = made;
    view_->Container = this;
    Register(view_);
  }
  NewRect(Rect);
}

// Each member is cleared before its object is shut down, so a call that comes back into the
// container meanwhile finds null and leaves the dying child alone.
void CThumbnailContainer::Done() {
  if (view_) {
    CThumbnailView* v = view_;
    view_ = nullptr;
    v->Done();
    delete v;
  }
  if (scrollBar_) {
    view::CScrollBar* bar = scrollBar_;
    scrollBar_ = nullptr;
    bar->Done();
    delete bar;
  }
  CAbstractPaletteNode::Done();
}

bool CThumbnailContainer::ScrollBarShown() const {
  return scrollBar_ && scrollBar_->IsVisible() && !scrollBar_->IsDisabled();
}

// Lays out in two passes: the content is measured at full width, and only if it is deeper than the
// page is the width cut for the bar and the depth measured again, since a narrower view may hold
// fewer columns and so need more rows.
void CThumbnailContainer::NewRect(const TRect& rect) {
  view::CView::NewRect(rect);
  if (!view_) return;
  TRect r{kContainerFrame, kContainerFrame, Rect.w - 2 * kContainerFrame, Rect.h - 2 * kContainerFrame};
  INT depth = view_->GetMaxDepth(r);
  const bool needed = scrollBar_ && depth > r.h;
  if (needed) {
    r.w -= vcore::ScrollBarSize;
    depth = view_->GetMaxDepth(r);
  }
  view_->NewRect(r);
  if (needed) {
    INT position = scrollBar_->Position();
    // Keeps the last row at the bottom when the page grows or the content shrinks: with depth 500,
    // height 196 and position 400, the position becomes 304. If the second measurement fits the
    // page after all, the result is negative and the next line makes it 0.
    if (position + r.h > depth) position = depth - r.h;
    if (position < 0) position = 0;
    scrollBar_->NewRect(TRect{Rect.w - vcore::ScrollBarSize - kContainerFrame, kContainerFrame,
                              vcore::ScrollBarSize, Rect.h - 2 * kContainerFrame});
    INT stepX = 0, step = 0;
    view_->GetThumbnailOuterSize(stepX, step);
    if (step == 0) step = 1;
    scrollBar_->SetParams(position, 0, depth - 1, r.h, step);
    view_->SetVerticalOffs(position);
    if (!scrollBar_->IsVisible() || scrollBar_->IsDisabled()) {
      scrollBar_->SetDisable(false);
      scrollBar_->Show();
    }
  } else {
    if (scrollBar_ && scrollBar_->IsVisible()) {
      scrollBar_->Hide();
      scrollBar_->SetDisable(true);
    }
    // With no bar the user could not scroll back, so an offset left from deeper content must go.
    view_->SetVerticalOffs(0);
  }
  view_->InvalidateView();
}

void CThumbnailContainer::PaintView() {
  vgr::SetGContext(GetPGContext(view::gckDefault));
  if (view_) {
    if (view_->Rect.x != 0) vgr::Rectangle(kContainerFrame, kContainerFrame, view_->Rect.x - kContainerFrame,
                                           Rect.h - 2 * kContainerFrame);
    const INT right = view_->Rect.x + view_->Rect.w;
    // The bar's width is left out because the bar paints itself; only a gap between the view and
    // the bar or frame is filled.
    const INT inner = Rect.w - kContainerFrame - (ScrollBarShown() ? vcore::ScrollBarSize : 0);
    if (inner - right > 0) vgr::Rectangle(right, kContainerFrame, inner - right, Rect.h - 2 * kContainerFrame);
  } else {
    vgr::Rectangle(kContainerFrame, kContainerFrame, Rect.w - 2 * kContainerFrame, Rect.h - 2 * kContainerFrame);
  }
  vgr::WindowFrameSunken(0, 0, Rect.w, Rect.h);
}

// Needs a view, and leaves the bar alone, so callers must have set its position already. Going
// from offset 0 to 64 gives delta -64, which moves the picture up; a jump of more than the view's
// height leaves no pixels to reuse, so everything is repainted.
void CThumbnailContainer::ScrollViewTo(INT offset, bool paintNow) {
  const INT old = view_->GetVerticalOffs();
  view_->SetVerticalOffs(offset);
  const INT delta = old - offset;
  if (std::abs(delta) > view_->Rect.h) {
    view_->InvalidateView();
    return;
  }
  const std::uint32_t options = view_->Options;
  // Set for this one shift only; the saved options are put back right after it.
  if (paintNow) view_->Options |= view::ofShiftPaintNow;
  view_->ShiftRect(TRect{0, 0, view_->Rect.w, view_->Rect.h}, 0, delta);
  view_->Options = options;
}

// Sends the container the same command as a moved bar, so wheel and selection scrolling share one
// path. The offset is read back from the bar, which keeps the two in step.
void CThumbnailContainer::ScrolledByBar() {
  vcore::TEvent scroll;
  scroll.Kind = vcore::evCommand;
  scroll.Code = ncScrollMoved;
  scroll.Info = std::uint32_t(scrollBar_->Position());
  scroll.Data = scrollBar_;
  scroll.Target = this;
  ReceiveEvent(&scroll);
}

void CThumbnailContainer::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) && view_) {
    if (event->Code == ncScrollMoved || event->Code == ncScrollReleased) {
      ScrollViewTo(INT(event->Info), event->Code == ncScrollReleased);
      StopEvent(event);
      return;
    }
    // The Data test limits this to requests from the container's own view.
    if (event->Code == cmScrollTo && event->Data == view_) {
      INT offset = event->Y;
      if (scrollBar_) {
        scrollBar_->SetPosition(offset);
        scrollBar_->InvalidateView();
      }
      ScrollViewTo(offset, false);
      StopEvent(event);
      return;
    }
  }
  if (event->Kind == vcore::evMouseWheel) {
    if (ScrollBarShown()) {
      // The low word is a signed delta, and the division drops part notches: -60 gives 0, while
      // -120 gives minus one row, which moves the position forward.
      const INT amount = INT(std::int16_t(event->Info & 0xFFFF)) / kWheelNotch * scrollBar_->Step();
      if (amount < 0) scrollBar_->IncPosition(-amount);
      else if (amount > 0) scrollBar_->DecPosition(amount);
      ScrolledByBar();
    }
    StopEvent(event);
    return;
  }
  CAbstractPaletteNode::ReceiveEvent(event);
}

void CThumbnailContainer::CreateThumbnailView(CThumbnailView*& view, const TRect& rect) {
  view = new CThumbnailView;
  view->Init(rect);
}

void CThumbnailContainer::ContentUpdated() {
  if (!view_) return;
  view_->ContentUpdated();
  // Must come before NewRect, which takes the bar's position as the offset to keep.
  if (scrollBar_) scrollBar_->SetPosition(0);
  NewRect(Rect);
  SetSelIndex(0);
}

void CThumbnailContainer::GetThumbnailSize(INT& width, INT& height) {
  width = height = 0;
  if (view_) view_->GetThumbnailSize(width, height);
}

void CThumbnailContainer::SetThumbnailSize(INT width, INT height) {
  if (!view_) return;
  view_->SetThumbnailSize(width, height);
  NewRect(Rect);
}

void CThumbnailContainer::GetThumbnailOuterSize(INT& width, INT& height) {
  width = height = 0;
  if (view_) view_->GetThumbnailOuterSize(width, height);
}

INT CThumbnailContainer::GetSelIndex() { return view_ ? view_->GetSelIndex() : kNoSelection; }

void CThumbnailContainer::SetSelIndex(INT index) {
  if (!view_) return;
  view_->SetSelIndex(index);
  TRect r;
  // The rectangle is relative to the visible part, so a negative y means above it. In a view 196
  // high, an element at y 180 and 70 high needs 54 more.
  if (!ScrollBarShown() || !view_->GetRectOfElem2(index, r)) return;
  INT amount = 0;
  if (r.y < 0) amount = r.y;
  else if (r.y + r.h > view_->Rect.h) amount = r.y + r.h - view_->Rect.h;
  if (amount == 0) return;
  if (amount < 0) scrollBar_->DecPosition(-amount);
  else scrollBar_->IncPosition(amount);
  ScrolledByBar();
}

bool CThumbnailContainer::FillInstrumentWithSelectedData(DWORD, char*, qk_vinst::CInstrument* instrument) {
  if (view_) view_->DropCompleted(view_->GetSelIndex(), instrument);
  return true;
}

void CThumbnailContainer::SetDragDisabled(bool disabled) {
  if (view_) view_->DragEnabled = !disabled;
}

namespace {
std::atomic<int> gPaletteInitCalls{0};
}

void Init_() {
  // Only the first call finds 0 and goes on to initialise the libraries.
  if (gPaletteInitCalls.fetch_add(1) != 0) return;
  vcore::Init_();
  vgr::Init_();
  view::Init_();
}

}  // namespace qk_pal
