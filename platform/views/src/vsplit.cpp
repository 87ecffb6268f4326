// Splitters: two views and the bar between them.
#include "views/vsplit.h"

#include <algorithm>
#include <cmath>

#include "view_internal.h"
#include "views/vgr.h"
#include "views/view.h"

namespace vsplit {

// Divides a pane between two views with a bar that the mouse can drag. split_ is the first view's
// length along the divided direction, and Ratio is the same as a share of Length(), kept so that
// resizing can restore the proportion. Dragging goes through SetSplit, which clamps, records the
// ratio and calls Layout; Layout gives both views their rectangles. NewRect recomputes the split
// from the ratio or clamps the old one.
void CSplitterPane::Init(const TRect& rect, std::uint32_t mode) {
  CView::Init(rect);
  mode_ = mode == smStacked ? smStacked : smSideBySide;
  Options &= ~view::ofSelectable;
}

void CSplitterPane::SetViews(view::CView* first, view::CView* second) {
  first_ = first;
  second_ = second;
  if (first_) Register(first_);
  if (second_) Register(second_);
  Layout();
}

// The space the two views share: a width of 300 with a frame of 2 and a bar of 4 leaves 292.
std::int32_t CSplitterPane::Length() const {
  return std::max(0, (mode_ == smStacked ? Rect.h : Rect.w) - 2 * FrameSize - BarThickness);
}

std::int32_t CSplitterPane::Clamp(std::int32_t pos) const {
  const std::int32_t length = Length();
  // With too little room for two minimum panes the minimum is given up; the bounds below would be
  // reversed, which std::clamp does not allow.
  if (length < 2 * kMinPane) return std::clamp(pos, 0, length);
  return std::clamp(pos, kMinPane, length - kMinPane);
}

void CSplitterPane::SetSplit(std::int32_t pos) {
  split_ = Clamp(pos);
  const std::int32_t length = Length();
  // Taken from the clamped split, and left as it was when there is no length to divide by.
  if (length > 0) Ratio = static_cast<double>(split_) / length;
  Layout();
  InvalidateView();
}

void CSplitterPane::Layout() {
  const std::int32_t length = Length();
  // A negative split counts as not yet placed and is derived from Ratio.
  if (split_ < 0) split_ = Clamp(static_cast<std::int32_t>(std::lround(Ratio * length)));
  const std::int32_t f = FrameSize;
  // Views that ended or were taken out are left alone.
  if (first_ && (!view::Alive(first_) || first_->Owner != this)) first_ = nullptr;
  if (second_ && (!view::Alive(second_) || second_->Owner != this)) second_ = nullptr;
  if (mode_ == smStacked) {
    const std::int32_t w = std::max(0, Rect.w - 2 * f);
    if (first_) first_->NewRect(TRect{f, f, w, split_});
    if (second_) second_->NewRect(TRect{f, f + split_ + BarThickness, w, std::max(0, length - split_)});
  } else {
    const std::int32_t h = std::max(0, Rect.h - 2 * f);
    if (first_) first_->NewRect(TRect{f, f, split_, h});
    if (second_) second_->NewRect(TRect{f + split_ + BarThickness, f, std::max(0, length - split_), h});
  }
}

void CSplitterPane::NewRect(const TRect& rect) {
  // Read before the base class changes Rect.
  const std::int32_t old = Length();
  CNodeView::NewRect(rect);
  // Resizing does not write Ratio, so shrinking and growing again brings back the same proportion.
  // A pane that had no length has no useful split to keep, so it takes the ratio too.
  if (KeepRatio || old <= 0) split_ = Clamp(static_cast<std::int32_t>(std::lround(Ratio * Length())));
  else split_ = Clamp(split_);
  Layout();
}

void CSplitterPane::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  const std::int32_t at = mode_ == smStacked ? event->Y : event->X();
  const std::int32_t bar = FrameSize + split_;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) && at >= bar &&
      at < bar + BarThickness) {
    dragging_ = true;
    // With a frame of 2 and a split of 100 the bar starts at 102; a press at 104 gives a grab of
    // 2, and a move to 124 then sets the split to 124 - 2 - 2 = 120.
    grab_ = at - bar;
    BeginCaptureMouse();
    StopEvent(event);
    return;
  }
  if ((event->Kind == vcore::evMouseMove || event->Kind == vcore::evMouseAuto) && dragging_) {
    SetSplit(at - grab_ - FrameSize);
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseUp && dragging_) {
    dragging_ = false;
    EndCaptureMouse();
    SetSplit(at - grab_ - FrameSize);
    StopEvent(event);
    return;
  }
  CNodeView::ReceiveEvent(event);
}

void CSplitterPane::PaintView() {
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::TGContext look = *GetPGContext(view::gckStatus);
  vgr::SetGContext(&look);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t b = FrameSize + split_;
  // The bar spans the full cross size, over the frame as well.
  if (mode_ == smStacked) PaintBar(TRect{0, b, Rect.w, BarThickness});
  else PaintBar(TRect{b, 0, BarThickness, Rect.h});
  vgr::SetGContext(saved);
}

void CSplitterPane::PaintBar(const TRect& bar) { vgr::BorderFrame(bar.x, bar.y, bar.w, bar.h, 1, vgr::bfFill); }

void Init_() { view::Init_(); }

}  // namespace vsplit
