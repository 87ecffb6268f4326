// The container views of the work area (qke_scro/containers.h): the split
// layout by ratio with its collapsing panes and the splitter's commands,
// the scroll container's bars, steps and wheel, and the trees' head view.
#include "qke_scro/containers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "views/vscreen.h"

namespace qke_scro {

namespace {

// Divides a rectangle between two panes, scrolls one client in whole steps, and keeps a tree's
// picture right while its head moves. A change of a split's size or ratio ends in Layout, which
// takes its numbers from ComputeSplit and applies them through PlacePane; the ratio is what is
// stored, the rectangles are derived. Scrolling runs through ScrollToPosition, which keeps the
// bar, the stored position and the content together. The head view relies on an order of calls:
// BeginMovements records, shifts and uncovered strips follow, InvalidateRestOfViews finishes.
int initCalls = 0;

// Halves upward, as the layout rounds the second pane.
std::int32_t RoundHalfUp(double v) { return std::int32_t(std::floor(v + 0.5)); }

// The chain of current children below a container follows its selection:
// lost, the selected ones lose it too; taken again, the shown and enabled
// ones that lost it take it back, so a page left and shown again is as it
// was.
void SelectBelow(view::CNodeView& node, bool on) {
  view::CView* v = node.Current;
  // Stops at the first view already in the wanted state; whatever lies below that one is not
  // visited.
  while (v != nullptr && v->IsSelected() != on) {
    if (on && (!v->IsVisible() || v->IsDisabled())) return;
    v->SetSelect(on);
    auto* below = dynamic_cast<view::CNodeView*>(v);
    v = below != nullptr ? below->Current : nullptr;
  }
}

}  // namespace

// --- Split containers -----------------------------------------------------------------------

TSplitLayout ComputeSplit(std::int32_t total, std::int32_t bar, double ratio, std::int32_t firstMinimum,
                          std::int32_t secondReserve) {
  TSplitLayout out;
  // With total 1000, bar 6 and ratio 0.2, space is 994, second 795 (from 795.2) and first 199; the
  // second pane starts at 205 and ends exactly at 1000. Taking first as the remainder keeps
  // rounding from opening a gap.
  const std::int32_t space = total - bar;
  const std::int32_t second = RoundHalfUp(double(space) * (1.0 - ratio));
  const std::int32_t first = space - second;
  // A total smaller than the bar would make this negative, and it is used as a pane size.
  const std::int32_t rest = std::max(0, total - bar);
  if (first < firstMinimum) {
    // Tested before the second pane's limit, so an extent too small for both panes collapses the
    // first.
    out.Collapse = scFirst;
    out.SplitterAt = 0;
    out.SecondAt = bar;
    out.SecondSize = rest;
  } else if (first > total - secondReserve) {
    // The limit counts the bar: with total 500, bar 4 and reserve 32, a first pane of 469
    // collapses the second, while 468 keeps it at 28. SecondAt and SecondSize stay 0 here, which
    // PlacePane does not read for a collapsed pane.
    out.Collapse = scSecond;
    out.FirstSize = rest;
    out.SplitterAt = rest;
  } else {
    out.FirstSize = first;
    out.SplitterAt = first;
    out.SecondAt = first + bar;
    out.SecondSize = second;
  }
  return out;
}

// The ratio is kept twice: Ratio follows the splitter, defaultRatio_ lets Init return to the start
// value. With the default limits either reset ratio collapses a pane: 0.0 makes the first one 0
// wide, 1.0 leaves the second one nothing.
CSplitContainer::CSplitContainer(bool upDown, std::int32_t splitterParameter, std::int32_t bar, double ratio)
    : SplitterParameter(splitterParameter),
      Bar(bar),
      Ratio(ratio),
      upDown_(upDown),
      defaultRatio_(ratio),
      resetRatio_(upDown ? 1.0 : 0.0),
      movedCommand_(upDown ? qke_view::kCmHSplitMoved : qke_view::kCmVSplitMoved),
      splitter_(!upDown) {}

CLRSplitContainer::CLRSplitContainer() : CSplitContainer(false, kLRSplitterParameter, kLRBar, kLRRatio) {}
CUDSplitContainer::CUDSplitContainer() : CSplitContainer(true, kUDSplitterParameter, kUDBar, kUDRatio) {}

void CSplitContainer::Init(const TRect& rect, std::int32_t splitterParameter, std::int32_t bar) {
  view::CNodeView::Init(rect);
  Ratio = defaultRatio_;
  // The pointers are cleared without Forget, so panes have to be set after Init; one set earlier
  // would no longer be laid out.
  FirstPane = nullptr;
  SecondPane = nullptr;
  hidCollapsed_[0] = hidCollapsed_[1] = false;
  collapse_ = scNone;
  Options &= ~kContainerClearedOption;
  if (splitterParameter != kKeepValue && splitterParameter != kKeepValueB) SplitterParameter = splitterParameter;
  if (bar != kKeepValue && bar != kKeepValueB) Bar = bar;
  splitter_.Init(upDown_ ? TRect{0, 0, rect.w, Bar} : TRect{0, 0, Bar, rect.h});
  splitter_.SetHeight(SplitterParameter);
  Register(&splitter_);
}

void CSplitContainer::ReplacePane(view::CView*& slot, view::CView* pane) {
  // Handing over the pane already in the slot skips Forget and leaves its collapse flag alone, but
  // still lays out and registers it again.
  if (slot != nullptr && slot != pane) Forget(slot);
  // A pane handed over is laid out and shown, hidden or not (the palette
  // hands over the pages it hid).
  if (slot != pane) hidCollapsed_[&slot == &FirstPane ? 0 : 1] = true;
  // The slot is filled before Layout, which works on the members; registering comes last, when an
  // uncollapsed pane already has its rectangle.
  slot = pane;
  Layout();
  if (pane != nullptr) Register(pane);
}

void CSplitContainer::SetFirstPane(view::CView* pane) { ReplacePane(FirstPane, pane); }
void CSplitContainer::SetSecondPane(view::CView* pane) { ReplacePane(SecondPane, pane); }

void CSplitContainer::SetSelect(bool on) {
  view::CNodeView::SetSelect(on);
  SelectBelow(*this, on);
}

void CSplitContainer::NewRect(const TRect& rect) {
  view::CNodeView::NewRect(rect);
  Layout();
}

void CSplitContainer::PlacePane(int slot, view::CView* pane, bool collapsed, std::int32_t at, std::int32_t size) {
  if (pane == nullptr) return;
  if (collapsed) {
    pane->SetDisable(true);
    // The flag is set only if the pane was visible until now. One its owner had hidden earlier is
    // thus not brought back when the collapse ends.
    if (pane->IsVisible()) {
      pane->Hide();
      hidCollapsed_[slot] = true;
    }
    return;
  }
  pane->SetDisable(false);
  // A pane its owner hid stays hidden at the size it had; only one this
  // container hid for a collapse comes back.
  if (!pane->IsVisible()) {
    if (!hidCollapsed_[slot]) return;
    pane->Show();
  }
  // Cleared once the pane shows, so that a later Hide by its owner is respected by the next
  // layout.
  hidCollapsed_[slot] = false;
  const std::int32_t across = upDown_ ? Rect.w : Rect.h;
  pane->NewRect(upDown_ ? TRect{0, at, across, size} : TRect{at, 0, size, across});
}

void CSplitContainer::Layout() {
  // Only places the views; callers that need a repaint, such as ResetRatio, invalidate afterwards.
  const TSplitLayout l = ComputeSplit(Along(Rect), Bar, Ratio, FirstMinimum, SecondReserve);
  collapse_ = l.Collapse;
  PlacePane(0, FirstPane, l.Collapse == scFirst, l.FirstAt, l.FirstSize);
  PlacePane(1, SecondPane, l.Collapse == scSecond, l.SecondAt, l.SecondSize);
  splitter_.NewRect(upDown_ ? TRect{0, l.SplitterAt, Rect.w, Bar} : TRect{l.SplitterAt, 0, Bar, Rect.h});
}

void CSplitContainer::ResetRatio() {
  Ratio = resetRatio_;
  Layout();
  InvalidateView();
}

void CSplitContainer::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  if (event == nullptr || (event->Kind & vcore::evAnyCommand) == 0) return;
  if (FirstPane == nullptr || SecondPane == nullptr) return;
  if (event->Code == movedCommand_) {
    StopEvent(event);
    // Example: width 1006 and bar 6 give space 1000; a bar at 200 moved by 50 lands at 250, ratio
    // 0.25. The distance comes in the event's Y for both directions.
    const std::int32_t space = Along(Rect) - Bar;
    const std::int32_t was = upDown_ ? splitter_.Rect.y : splitter_.Rect.x;
    // The inner max keeps the upper bound from falling below 0, as std::clamp needs ordered
    // bounds.
    const std::int32_t position = std::clamp(was + event->Y, 0, std::max(0, space));
    // A release where the bar lies already changes nothing (the ratio it
    // would give differs from the stored one only by the rounding).
    if (position == was || space <= 0) return;
    const double ratio = double(position) / double(space);
    if (ratio == Ratio) return;
    // Stored as released, even if it collapses a pane: position 20 of 1000 gives 0.02, the first
    // pane falls below its minimum of 32 and the bar goes to 0.
    Ratio = ratio;
    // A moved splitter makes both panes visible again, also one its owner
    // had hidden.
    hidCollapsed_[0] = hidCollapsed_[0] || !FirstPane->IsVisible();
    hidCollapsed_[1] = hidCollapsed_[1] || !SecondPane->IsVisible();
    // Must follow the two flags, because PlacePane shows a hidden pane only when its flag is set.
    Layout();
    if (!FirstCollapsed()) FirstPane->InvalidateView();
    if (!SecondCollapsed()) SecondPane->InvalidateView();
    splitter_.InvalidateView();
  } else if (event->Code == qke_view::kCmSplitShiftPressed) {
    StopEvent(event);
    ResetRatio();
  }
}

// --- Scroll container -----------------------------------------------------------------------

TRect CScrollContainer::InsideRect() const {
  // Clamped at 0, so a container smaller than its bars yields an empty inside instead of negative
  // sizes.
  return TRect{0, 0, std::max(0, Rect.w - vcore::ScrollBarSize), std::max(0, Rect.h - vcore::ScrollBarSize)};
}

void CScrollContainer::PlaceBars() {
  const TRect inside = InsideRect();
  HBar.NewRect(TRect{0, inside.h, inside.w, vcore::ScrollBarSize});
  VBar.NewRect(TRect{inside.w, 0, vcore::ScrollBarSize, inside.h});
  Corner.NewRect(TRect{inside.w, inside.h, vcore::ScrollBarSize, vcore::ScrollBarSize});
}

void CScrollContainer::Init(const TRect& rect) {
  view::CNodeView::Init(rect);
  Options &= ~kContainerClearedOption;
  hStep_ = vStep_ = kScrollStep;
  hPos_ = vPos_ = kScrollFirst;
  const TRect inside = InsideRect();
  HBar.Init(TRect{0, inside.h, inside.w, vcore::ScrollBarSize}, true);
  // The page is counted in steps, not units: an inside 480 wide with steps of 16 gives 30.
  HBar.SetParams(kScrollFirst, kScrollFirst, kScrollLast, inside.w / hStep_, 1);
  VBar.Init(TRect{inside.w, 0, vcore::ScrollBarSize, inside.h}, false);
  VBar.SetParams(kScrollFirst, kScrollFirst, kScrollLast, inside.h / vStep_, 1);
  Corner.Init(TRect{inside.w, inside.h, vcore::ScrollBarSize, vcore::ScrollBarSize});
  for (view::CView* v : {static_cast<view::CView*>(&HBar), static_cast<view::CView*>(&VBar),
                         static_cast<view::CView*>(&Corner)}) {
    v->Options &= ~kContainerClearedOption;
    RegisterFirst(v);
  }
  // Makes the container the receiver of both bars, whose notifications ReceiveEvent turns into
  // scrolling.
  HBar.SetReceiver(this);
  VBar.SetReceiver(this);
}

void CScrollContainer::SetClient(view::CView* client, const TClientInit& init) {
  bool wasSelected = false;
  if (client_ != nullptr) {
    // Read before Deselect below, which would lose the answer; the new client takes the selection
    // over from it.
    wasSelected = client_->IsSelected();
    Forget(client_);
    client_->Deselect();
    client_->SetDisable(true);
    client_ = nullptr;
  }
  if (client == nullptr) return;
  client_ = client;
  client->SetDisable(false);
  client->Options &= ~kContainerClearedOption;
  client->Resize = view::rsFill;
  // The initialiser replaces NewRect, so it has to give the client the rectangle itself.
  if (init) init(client, InsideRect());
  else client->NewRect(InsideRect());
  Register(client);
  // Comes after Register, since selecting climbs through the owners and the client needs its owner
  // for that.
  if (wasSelected) client->Select();
  client->Show();
  client->InvalidateView();
}

void CScrollContainer::SetSelect(bool on) {
  view::CNodeView::SetSelect(on);
  SelectBelow(*this, on);
}

void CScrollContainer::NewRect(const TRect& rect) {
  view::CNodeView::NewRect(rect);
  PlaceBars();
  if (client_ != nullptr) client_->NewRect(InsideRect());
  const TRect inside = client_ != nullptr ? client_->Rect : InsideRect();
  // The ranges are set before the two scroll calls below. These compare the bars' positions with
  // hPos_ and vPos_, which still hold the old values, so a position that was pulled back moves the
  // content by the difference.
  HBar.SetParams(HBar.Position(), HBar.Min(), HBar.Max(), inside.w / hStep_, HBar.Step());
  VBar.SetParams(VBar.Position(), VBar.Min(), VBar.Max(), inside.h / vStep_, VBar.Step());
  // Positions kept within a shorter range come back to the content.
  ScrollToPosition(true, HBar.Position());
  ScrollToPosition(false, VBar.Position());
}

void CScrollContainer::MoveContent(std::int32_t dx, std::int32_t dy) {
  // Moves the children and not the client, which keeps filling the inside. Their rectangles are
  // changed directly, without NewRect, so no child lays itself out anew; painting is left to the
  // caller.
  auto* node = dynamic_cast<view::CNodeView*>(client_);
  if (node == nullptr) return;
  for (view::CView* c : node->Children()) {
    c->Rect.x += dx;
    c->Rect.y += dy;
  }
}

void CScrollContainer::ScrollToPosition(bool horizontal, std::int32_t position) {
  view::CScrollBar& bar = horizontal ? HBar : VBar;
  position = std::clamp(position, bar.Min(), bar.Last());
  bar.SetPosition(position);
  std::int32_t& current = horizontal ? hPos_ : vPos_;
  // Going from position 1 to 4 with steps of 16 is a distance of 48; the content then moves by
  // -48, up or to the left.
  const std::int32_t distance = (position - current) * (horizontal ? hStep_ : vStep_);
  // Updated before the early return, so the offsets stay right without a client too.
  current = position;
  if (distance == 0 || client_ == nullptr) return;
  const std::int32_t extent = horizontal ? client_->Rect.w : client_->Rect.h;
  const std::int32_t dx = horizontal ? -distance : 0, dy = horizontal ? 0 : -distance;
  scrolling_ = true;
  MoveContent(dx, dy);
  // An extent of 300 shifted by 48 keeps most of its pixels; when the distance reaches the extent,
  // nothing shown could be reused.
  if (std::abs(distance) < extent) client_->ShiftView(dx, dy);
  else client_->InvalidateView();
  scrolling_ = false;
}

void CScrollContainer::SetContentSize(std::int32_t width, std::int32_t depth) {
  const TRect inside = client_ != nullptr ? client_->Rect : InsideRect();
  // Rounds up, then adds one: width 100 gives 7 steps and a last position of 8, width 0 gives 1,
  // equal to kScrollFirst.
  const std::int32_t across = (std::max(0, width) + hStep_ - 1) / hStep_ + 1;
  const std::int32_t down = (std::max(0, depth) + vStep_ - 1) / vStep_ + 1;
  HBar.SetParams(HBar.Position(), kScrollFirst, across, inside.w / hStep_, HBar.Step());
  VBar.SetParams(VBar.Position(), kScrollFirst, down, inside.h / vStep_, VBar.Step());
  ScrollToPosition(true, HBar.Position());
  ScrollToPosition(false, VBar.Position());
}

void CScrollContainer::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseWheel) {
    // The low 16 bits are read as signed: 0xFF88 is -120, one notch back, and raises the position
    // by 3. The division below drops part notches, so 60 scrolls nothing, yet the event is
    // stopped.
    const std::int32_t delta = std::int16_t(event->Info & 0xFFFF);
    const std::int32_t lines = (delta / kWheelNotch) * kWheelLines;
    ScrollToPosition(false, vPos_ - lines);
    StopEvent(event);
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) == 0) return;
  bool horizontal = false;
  // The bar in Data decides the direction first; the codes decide only when Data is neither bar.
  if (event->Data == &HBar) horizontal = true;
  else if (event->Data == &VBar) horizontal = false;
  else if (event->Code == kNcHScrollA || event->Code == kNcHScrollB) horizontal = true;
  else if (event->Code != kNcVScrollA && event->Code != kNcVScrollB) return;
  // Still needed after a match by Data, which has not looked at the code.
  if (event->Code < kNcHScrollA || event->Code > kNcVScrollB) return;
  ScrollToPosition(horizontal, std::int32_t(event->Info));
  StopEvent(event);
}

// --- Head view ------------------------------------------------------------------------------

void CTreeHeadView::SetTree(view::CView* tree) {
  // Setting the same tree again does not forget it, but sizes and registers it once more.
  if (tree_ != nullptr && tree_ != tree) Forget(tree_);
  tree_ = tree;
  if (tree == nullptr) return;
  tree->Resize = view::rsFill;
  tree->NewRect(TRect{0, 0, Rect.w, Rect.h});
  Register(tree);
}

void CTreeHeadView::SetSelect(bool on) {
  qke_view::CHeadNodeView::SetSelect(on);
  SelectBelow(*this, on);
}

void CTreeHeadView::NewRect(const TRect& rect) {
  qke_view::CHeadNodeView::NewRect(rect);
  if (tree_ != nullptr) tree_->NewRect(TRect{0, 0, rect.w, rect.h});
}

void CTreeHeadView::BeginMovements() {
  uncovered_ = 0;
  // Decided once for the whole movement; the later calls go by this record and do not ask for
  // visibility again.
  recordedVisible_ = tree_ != nullptr && tree_->IsVisible() && !IsDisabled() && Rect.h > 0;
  recorded_ = tree_ != nullptr ? tree_->Rect : TRect{};
}

void CTreeHeadView::ScrollClientArea(std::int32_t pixels) {
  if (tree_ != nullptr && recordedVisible_) tree_->ShiftView(0, pixels);
}

void CTreeHeadView::UncoverClientArea(std::int32_t pixels) {
  if (pixels < 1) return;
  // Summed over the calls, so that InvalidateRestOfViews can cover all strips at once.
  uncovered_ += pixels;
  if (tree_ == nullptr || !recordedVisible_) {
    InvalidateView();
  } else if (tree_->Rect.x == recorded_.x && tree_->Rect.y == recorded_.y && tree_->Rect.w == recorded_.w) {
    // Example: a head 300 high with 40 uncovered repaints from 260 down. The height is not
    // compared, so a tree that only grew or shrank still counts as unmoved.
    InvalidateRect(TRect{0, std::max(0, Rect.h - pixels), Rect.w, pixels});
  } else {
    tree_->ShiftView(0, pixels);
  }
}

void CTreeHeadView::InvalidateRestOfViews() {
  if (tree_ == nullptr) return;
  if (tree_->Rect.x != recorded_.x || tree_->Rect.y != recorded_.y || !recordedVisible_) {
    tree_->InvalidateView();
  } else if (uncovered_ > 0) {
    // Strips of 40 and 20 in a tree 300 high make one of 60, starting at 240.
    tree_->InvalidateRect(TRect{0, std::max(0, tree_->Rect.h - uncovered_), tree_->Rect.w, uncovered_});
  }
  // Starts the sum afresh, so a repeated call does not repaint the same strip.
  uncovered_ = 0;
}

void Init_() { ++initCalls; }

}  // namespace qke_scro
