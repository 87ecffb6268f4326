// Stacked panes with headers (qke_com/stacked_panes.h): the column's
// layout by shares, the headers' painting, buttons and commands.
#include "qke_com/stacked_panes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qke_com/icons.h"

namespace qke_view {

namespace {

// Lays out a column of panes, each under a header, by dividing the space left by the headers
// according to the headers' shares. AddItem links a header and its pane into the list, and NewRect
// turns shares into rectangles. Header buttons and drags change the shares and then call the
// container's NewRect again, so the shares are the lasting state and the pane heights follow from
// them. The headers share one graphics context that lives inside the container.
constexpr std::int32_t kHeadPadding = 4;
constexpr std::int32_t kHeadWidth = 100;
constexpr std::int32_t kButtonW = 16, kButtonH = 15;
constexpr std::int32_t kMinimizeFromRight = 34, kMaximizeFromRight = 18;
constexpr std::uint32_t kPressedStyle = 12, kRaisedStyle = 4;
constexpr std::int32_t kIconX = 2, kCaptionGap = 5, kCaptionX = 3, kCaptionY = 2;
constexpr std::uint32_t kHeadCursor = vgr::smHand;
constexpr std::int32_t kDragThreshold = 3;
constexpr vgr::TColor kDragFrameInk = 0xFFFFFF;

// Rounds to the nearest pixel, with halves away from zero: 50.5 becomes 51.
std::int32_t Rounded(double v) { return std::int32_t(std::lround(v)); }

}  // namespace

// --- The header ---------------------------------------------------------------------------

void CHeadView::Init(vgr::TIcon headIcon, DWORD high, const char* text) {
  icon = headIcon;
  caption[0] = 0;
  if (text != nullptr) {
    // Reads at most high + 1 characters, stops at a zero and cuts at kCaptionHigh, which leaves
    // room for the closing zero.
    const std::size_t n = std::min<std::size_t>(::strnlen(text, std::size_t(high) + 1), kCaptionHigh);
    std::memcpy(caption, text, n);
    caption[n] = 0;
  }
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(icon, iw, ih);
  // The font is that of the context selected at the moment, so the caller must select the header's
  // context first, as AddItem does. A text 13 high with an icon 16 high gives a header of 20.
  const std::int32_t height = std::max(vgr::GetTextD(vgr::GetGCFont()), ih) + kHeadPadding;
  view::CNodeView::Init(view::TRect{0, 0, kHeadWidth, height});
  const std::int32_t y = (height - kButtonH) / 2;
  // At the starting width of 100 this button covers columns 66 to 81 and the other 82 to 97, side
  // by side. NewRect moves both when the real width is known.
  minimizeButton.Init(view::TRect{kHeadWidth - kMinimizeFromRight, y, kButtonW, kButtonH}, qke_bmp::piMinimize,
                      qke_bmp::giMinimize, kCmMinimizePane, "");
  maximizeButton.Init(view::TRect{kHeadWidth - kMaximizeFromRight, y, kButtonW, kButtonH}, qke_bmp::piMaximize,
                      qke_bmp::giMaximize, kCmMaximizePane, "");
  Register(&minimizeButton);
  Register(&maximizeButton);
}

void CHeadView::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect(rect);
  // The two buttons stay at the header's right end.
  const std::int32_t y = (Rect.h - kButtonH) / 2;
  minimizeButton.NewRect(view::TRect{Rect.w - kMinimizeFromRight, y, kButtonW, kButtonH});
  maximizeButton.NewRect(view::TRect{Rect.w - kMaximizeFromRight, y, kButtonW, kButtonH});
}

void CHeadView::SetMaximizeable(bool on) { maximizeButton.SetDisable(!on); }
// Minimising hands the share to the pane above, so the first header can't offer it whatever the
// argument says.
void CHeadView::SetMinimizeable(bool on) { minimizeButton.SetDisable(!(on && prevHead != nullptr)); }

void CHeadView::PaintView() {
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, 1, pressed ? kPressedStyle : kRaisedStyle);
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  const std::int32_t textH = vgr::GetTextD(vgr::GetGCFont());
  if (icon != nullptr) {
    std::int32_t iw = 0, ih = 0;
    vgr::GetIconSize(icon, iw, ih);
    vgr::PutIcon(kIconX, (Rect.h - ih) / 2, icon);
    vgr::OutTextXY(kIconX + iw + kCaptionGap, (Rect.h - textH) / 2, kCaptionHigh, caption);
  } else {
    vgr::OutTextXY(kCaptionX, kCaptionY, kCaptionHigh, caption);
  }
}

void CHeadView::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  if (event == nullptr || container == nullptr) return;
  if (event->Kind == vcore::evMouseMove && !dragging_) {
    // Left of the buttons: the rectangle (1, 1, width - 35, height - 2).
    const std::int32_t x = event->X(), y = event->Y;
    if (x >= 1 && x < Rect.w - kMinimizeFromRight && y >= 1 && y < Rect.h - 1) vgr::SetStockMouse(kHeadCursor);
    return;
  }
  if (event->Kind == vcore::evMouseDown && (event->Modifiers() & vcore::kcShift)) {
    // Shift and a press: a maximised pane is minimised, any other maximised.
    StopEvent(event);
    Send(this, vcore::evBroadcast, share >= 1.0 ? kCmMinimizePane : kCmMaximizePane);
    return;
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    // Adding Rect.y gives a position in the container. A proportional drag moves the header
    // itself, so positions within the header would shift under the mouse.
    StartDrag(event->Y + Rect.y);
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseMove && dragging_) {
    DragTo(event->Y + Rect.y);
    StopEvent(event);
    return;
  }
  // A press on the first header sets pressed without dragging_, and it too has to end the mouse
  // capture.
  if (event->Kind == vcore::evMouseUp && (dragging_ || pressed)) {
    EndDrag();
    StopEvent(event);
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) == 0) return;
  if (event->Code == kCmMaximizePane && share < 1.0) {
    // The other shares are cleared first, so this pane gets the whole pane space.
    for (CHeadView* h = container->firstHead; h; h = h->nextHead) h->share = 0;
    share = 1.0;
    StopEvent(event);
  } else if (event->Code == kCmMinimizePane && prevHead != nullptr && share != 0) {
    // The sum of the shares stays the same: 0.3 above and 0.2 here become 0.5 and 0.
    prevHead->share += share;
    share = 0;
    StopEvent(event);
  } else {
    return;
  }
  // The rectangle is unchanged; the call serves to lay the column out again from the new shares.
  container->NewRect(container->Rect);
  container->InvalidateView();
}

// A press selects the pane; without a header above the header only looks
// pressed, with one a drag of the boundary starts (y in the container).
void CHeadView::StartDrag(std::int32_t y) {
  if (pane != nullptr) pane->Select();
  pressed = true;
  InvalidateView();
  BeginCaptureMouse();
  // The capture is already taken here, and EndDrag gives it back for a plain press as well.
  if (prevHead == nullptr) return;
  dragging_ = true;
  moving_ = false;
  pressY_ = y;
  startTop_ = newTop_ = Rect.y;
  if (proportional) {
    // The header may move over the pane above and its own pane, no further. With its top at 140,
    // 120 pixels above and 80 of its own, the limits are 20 and 220.
    const std::int32_t above = Rounded(prevHead->share * container->paneSpace);
    const std::int32_t own = Rounded(share * container->paneSpace);
    lowTop_ = Rect.y - above;
    highTop_ = Rect.y + own;
  } else {
    // Here the limits are set by the headers alone, since panes further off can give way too. For
    // the middle one of three headers of 20 in a height of 300 they are 20 and 260.
    lowTop_ = 0;
    for (CHeadView* h = prevHead; h; h = h->prevHead) lowTop_ += h->Rect.h;
    highTop_ = container->Rect.h - Rect.h;
    for (CHeadView* h = nextHead; h; h = h->nextHead) highTop_ -= h->Rect.h;
  }
}

void CHeadView::DragTo(std::int32_t y) {
  if (!moving_ && std::abs(y - pressY_) <= kDragThreshold) return;
  moving_ = true;
  // In a column lower than its headers highTop_ can fall below lowTop_, and std::clamp needs its
  // bounds in order; the inner max sees to that.
  const std::int32_t top = std::clamp(startTop_ + (y - pressY_), lowTop_, std::max(lowTop_, highTop_));
  if (top == newTop_) return;
  if (proportional) {
    // Passes the step since the last move, not the whole shift, because the shares have already
    // taken in the earlier steps.
    ShiftBoundary(top - newTop_);
  } else {
    container->RemoveXorRect(view::TRect{0, newTop_, Rect.w, Rect.h});
    container->AddXorRect(view::TRect{0, top, Rect.w, Rect.h}, kDragFrameInk);
  }
  newTop_ = top;
}

// Moves the boundary with the pane above at once: down (shift > 0) the
// pane above grows, up this pane grows; the shares follow the heights.
void CHeadView::ShiftBoundary(std::int32_t shift) {
  // Needs a header above; StartDrag sets dragging_ only when there is one.
  CHeadNodeView* above = prevHead->pane;
  CHeadNodeView* grows = shift > 0 ? above : pane;
  CHeadNodeView* shrinks = shift > 0 ? pane : above;
  const std::int32_t n = std::abs(shift);
  for (CHeadNodeView* p : {grows, shrinks}) p->BeginMovements();
  shrinks->ScrollClientArea(n);
  grows->UncoverClientArea(n);
  for (CHeadNodeView* p : {grows, shrinks}) p->InvalidateRestOfViews();
  const double space = container->paneSpace > 0 ? container->paneSpace : 1;
  // Both shares come from the heights before the move, so this must precede NewRect. With 200
  // pixels of space, heights 120 and 80 and a shift of 10, they become 0.65 and 0.35.
  prevHead->share = (above->Rect.h + shift) / space;
  share = (pane->Rect.h - shift) / space;
  // A share of one pixel or less becomes zero, which NewRect treats as minimised.
  for (CHeadView* h : {prevHead, this})
    if (h->share <= container->minShare) h->share = 0;
  container->NewRect(container->Rect);
  container->InvalidateView();
}

void CHeadView::EndDrag() {
  if (dragging_ && !proportional) {
    if (moving_) container->RemoveXorRect(view::TRect{0, newTop_, Rect.w, Rect.h});
    const std::int32_t d = newTop_ - startTop_;
    if (d != 0) {
      // Moved up, this pane grows and the panes above give way nearest
      // first; moved down, the pane above grows and this pane and those
      // below give way.
      std::int32_t rest = std::abs(d);
      CHeadView* grows = d < 0 ? this : prevHead;
      grows->pane->Rect.h += rest;
      // With heights 50, 60 and 40, moving the third header up by 80 makes its pane 120; the
      // second gives 60 and the first 20, leaving 30, 0 and 120. The sum stays 150.
      for (CHeadView* h = d < 0 ? prevHead : this; h && rest > 0; h = d < 0 ? h->prevHead : h->nextHead) {
        const std::int32_t take = std::min(rest, h->pane->Rect.h);
        h->pane->Rect.h -= take;
        rest -= take;
      }
      // The heights above were a working copy. NewRect computes from shares, so these must be
      // renewed before it runs.
      if (container->paneSpace > 0)
        for (CHeadView* h = container->firstHead; h; h = h->nextHead)
          h->share = double(h->pane->Rect.h) / container->paneSpace;
      container->NewRect(container->Rect);
      container->InvalidateView();
    }
  }
  dragging_ = moving_ = false;
  pressed = false;
  InvalidateView();
  EndCaptureMouse();
  vgr::SetStockMouse(vgr::smArrow);
}

// --- The container ------------------------------------------------------------------------

// The context is a member that the container and its headers share: not
// marked owned, so that no view frees it.
CHeadContainer::CHeadContainer() {
  // Copies the context by value, so the font set below doesn't touch the stock one. The copy
  // brings the owned flag along, hence the next line.
  if (const vgr::TGContext* stock = GetPGContext(kHeadContext)) gc_ = *stock;
  gc_.Flags &= std::uint8_t(~vgr::gcOwned);
  gc_.Font = vgr::MessageFont();
  PGContext = &gc_;
}

CHeadContainer::~CHeadContainer() = default;

// Detaches the shared context from the container and its headers and deletes the headers, which
// AddItem created. The panes came from the caller and aren't deleted here.
void CHeadContainer::Done() {
  view::CNodeView::Done();
  PGContext = nullptr;
  for (CHeadView* h = firstHead; h;) {
    // The link must be read before the header is deleted.
    CHeadView* next = h->nextHead;
    h->Done();
    h->PGContext = nullptr;
    delete h;
    h = next;
  }
  firstHead = lastHead = nullptr;
}

// Appends a header and its pane; a null pane adds nothing. The item gets its place at the next
// NewRect, which this method doesn't call.
void CHeadContainer::AddItem(vgr::TIcon icon, DWORD high, const char* caption, CHeadNodeView* pane, double share) {
  if (pane == nullptr) return;
  auto* head = new CHeadView;
  head->PGContext = &gc_;  // shared, not owned by the header
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  // Init measures the caption's font in the selected context, so the shared one is selected for
  // the call and the former one put back.
  vgr::SetGContext(&gc_);
  head->Init(icon, high, caption);
  vgr::SetGContext(previous);
  head->container = this;
  head->pane = pane;
  head->share = share;
  head->prevHead = lastHead;
  if (lastHead != nullptr)
    lastHead->nextHead = head;
  else
    firstHead = head;
  lastHead = head;
  Register(head);
  Register(pane);
  // NewRect subtracts this sum, so it has to match the headers in the list.
  headersHeight += head->Rect.h;
}

// Walks the list from the top, placing each header and then its pane. A height of 260 with three
// headers of 20 leaves 200, and shares 0.5, 0.25 and 0.25 give 100, 50 and 50.
void CHeadContainer::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect(rect);
  paneSpace = Rect.h - headersHeight;
  // A column lower than its headers leaves no pane space: every pane gets
  // height 0 (and no share divides by zero).
  minShare = paneSpace > 0 ? 1.0 / paneSpace : 0;
  std::int32_t y = 0;
  for (CHeadView* h = firstHead; h; h = h->nextHead) {
    h->NewRect(view::TRect{0, y, Rect.w, h->Rect.h});
    y += h->Rect.h;
    std::int32_t height = 0;
    if (paneSpace > 0 && paneSpace * h->share > minShare) {
      h->pane->SetDisable(false);
      h->pane->SetVisible(true);
      height = Rounded(paneSpace * h->share);
      h->SetMinimizeable(true);
      h->SetMaximizeable(h->share < 1.0);
    } else {
      h->SetMinimizeable(false);
      h->SetMaximizeable(true);
      // A pane without height gives up the selection before it is disabled.
      h->pane->Deselect();
      h->pane->SetDisable(true);
    }
    // With 101 pixels and two shares of 0.5 the first pane rounds to 51, and the last takes the
    // remaining 50 instead of another 51.
    if (h == lastHead && paneSpace > 0) height = std::max(0, Rect.h - y);  // the rounding rest
    h->pane->NewRect(view::TRect{0, y, Rect.w, height});
    y += height;
  }
}

}  // namespace qke_view
