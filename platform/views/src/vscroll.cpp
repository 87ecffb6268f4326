// Scroll bars and scrollers.
#include "views/vscroll.h"

#include <algorithm>

#include "view_internal.h"
#include "views/vcont.h"
#include "views/vgr.h"

namespace view {

namespace {
// Turns mouse input on a scroll bar into a position and moves a content view to match. A
// CScrollBar keeps its position between min_ and Last(), and MoveBy, which mouse input goes
// through, reports each real change to the receiver as an ncScrolled command. CScroller is the
// receiver of its two bars: it reads their positions back and places the content at the negative
// offset. SetPosition and SetParams send no report, so the scroller can write to its bars while
// handling one without starting a loop. Layout must run after a change of size, extent or step,
// since it carries those values into the bars.
constexpr std::int32_t kMinThumb = 8;
constexpr std::int32_t kScrollWheelNotch = 120;
constexpr std::int32_t kWheelRows = 3;  // steps for one wheel notch
}  // namespace

// --- CScrollBar ----------------------------------------------------------------------------------

void CScrollBar::Init(const TRect& rect, bool horizontal) {
  CView::Init(rect);
  horizontal_ = horizontal;
  Options &= ~ofSelectable;
}

// The highest position is the one where the last page just fits, as max_ is inclusive: with min 0,
// max 99 and page 20 it is 80. A page larger than the range gives min_, so the result is a valid
// upper bound for std::clamp.
std::int32_t CScrollBar::Last() const { return std::max(min_, max_ - page_ + 1); }

void CScrollBar::SetParams(std::int32_t position, std::int32_t min, std::int32_t max, std::int32_t page,
                           std::int32_t step) {
  // The limits and the page are stored before the position because Last() reads them.
  min_ = min;
  max_ = std::max(min, max);
  page_ = std::max(1, page);
  step_ = std::max(1, step);
  pos_ = std::clamp(position, min_, Last());
  InvalidateView();
}

void CScrollBar::SetPosition(std::int32_t position) {
  position = std::clamp(position, min_, Last());
  if (position == pos_) return;
  pos_ = position;
  InvalidateView();
}

void CScrollBar::MoveBy(std::int32_t amount) {
  const std::int32_t old = pos_;
  // The sum is taken in 64 bits and clamped before it is narrowed, so a large amount stops at an
  // end instead of wrapping round.
  SetPosition(static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(pos_) + amount, min_, Last())));
  // A move against an end changes nothing and is not reported.
  if (pos_ != old) Notify();
}

void CScrollBar::Notify() {
  vcore::TEvent ev;
  CEventHandler* target = receiver_ ? receiver_ : vcont::ReportTarget(this, nullptr);
  if (!target) return;
  ev.Kind = vcore::evCommand;
  ev.Code = ncScrolled;
  ev.Data = this;
  // The position travels as unsigned, so a negative one has to be cast back to signed by the
  // reader.
  ev.Info = static_cast<std::uint32_t>(pos_);
  ev.Target = target;
  target->ReceiveEvent(&ev);
}

void CScrollBar::IncPosition(std::int32_t amount) { MoveBy(amount); }
void CScrollBar::DecPosition(std::int32_t amount) { MoveBy(-amount); }

std::int32_t CScrollBar::ArrowSize() const {
  const std::int32_t across = horizontal_ ? Rect.h : Rect.w;
  const std::int32_t along = horizontal_ ? Rect.w : Rect.h;
  // Half the length is the limit, so the two arrows cannot overlap on a short bar: one 16 across
  // and 20 long gets arrows of 10.
  return std::min(across, along / 2);
}

// Works out where the thumb lies along the bar, for painting and hit tests alike. Example: a bar
// 16 by 200 has arrows of 16 and a track of 168; with min 0, max 99, page 20 and position 40 the
// length is 168 * 20 / 100 = 33 and the start is 16 + 135 * 40 / 80 = 83.
void CScrollBar::Thumb(std::int32_t& start, std::int32_t& length) const {
  const std::int32_t a = ArrowSize();
  const std::int32_t track = std::max(0, (horizontal_ ? Rect.w : Rect.h) - 2 * a);
  const std::int64_t total = static_cast<std::int64_t>(max_) - min_ + 1;
  length = total <= page_ ? track : std::max<std::int32_t>(kMinThumb, static_cast<std::int32_t>(track * page_ / total));
  // The minimum length may exceed a very short track, so the track has the last word.
  length = std::min(length, track);
  const std::int64_t range = static_cast<std::int64_t>(Last()) - min_;
  start = a + (range <= 0 ? 0 : static_cast<std::int32_t>((track - length) * (static_cast<std::int64_t>(pos_) - min_) / range));
}

void CScrollBar::PressArrow(bool first) {
  // 0 means no arrow is held, 1 the arrow at the start and 2 the one at the end; the painting and
  // the repeat both read this.
  pressedArrow_ = first ? 1 : 2;
  InvalidateView();
  MoveBy(first ? -step_ : step_);
}

void CScrollBar::ReleaseArrow(bool) {
  pressedArrow_ = 0;
  InvalidateView();
}

void CScrollBar::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  const std::int32_t at = horizontal_ ? event->X() : event->Y;
  const std::int32_t along = horizontal_ ? Rect.w : Rect.h;
  const std::int32_t a = ArrowSize();
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    StopEvent(event);
    // A disabled bar still consumes the press, so it does not go on to the base class.
    if (IsDisabled()) return;
    BeginCaptureMouse();
    std::int32_t start = 0, length = 0;
    Thumb(start, length);
    // The arrows are tested before the thumb. A press on the track moves by one page and sets
    // neither pressedArrow_ nor thumbDrag_, so the repeat branch below does not act on it.
    if (at < a) PressArrow(true);
    else if (at >= along - a) PressArrow(false);
    else if (at < start) MoveBy(-page_);
    else if (at >= start + length) MoveBy(page_);
    else {
      thumbDrag_ = true;
      // Remembering where the thumb was gripped keeps it from jumping under the pointer at the
      // first move.
      grab_ = at - start;
    }
    return;
  }
  if (event->Kind == vcore::evMouseAuto && pressedArrow_) {
    StopEvent(event);
    MoveBy(pressedArrow_ == 1 ? -step_ : step_);
    return;
  }
  if (event->Kind == vcore::evMouseMove && thumbDrag_) {
    StopEvent(event);
    std::int32_t start = 0, length = 0;
    Thumb(start, length);
    const std::int32_t track = std::max(1, along - 2 * a - length);
    const std::int64_t range = static_cast<std::int64_t>(Last()) - min_;
    // The inverse of Thumb(), rounded to the nearest position. In the example there, a thumb at 83
    // gives (67 * 80 + 67) / 135 = 40; without the added half track it would give 39 and the
    // position would slip. Results outside the range are clamped by MoveBy.
    const std::int32_t want = min_ + static_cast<std::int32_t>((static_cast<std::int64_t>(at - grab_ - a) * range + track / 2) / track);
    MoveBy(want - pos_);
    return;
  }
  if (event->Kind == vcore::evMouseUp) {
    StopEvent(event);
    EndCaptureMouse();
    if (pressedArrow_) ReleaseArrow(pressedArrow_ == 1);
    if (thumbDrag_) {
      // Cleared before the report, so that the receiver finds the drag already over.
      thumbDrag_ = false;
      // The receiver learns that the drag ended (one not in track mode
      // scrolls now).
      Notify();
    }
    return;
  }
  CView::ReceiveEvent(event);
}

// Selects a context that lives on its own stack and does not restore the previous one, so the
// caller must select another before it draws again.
void CScrollBar::PaintArrow(bool first, bool pressed) {
  const std::int32_t a = ArrowSize();
  const std::int32_t along = horizontal_ ? Rect.w : Rect.h;
  const std::int32_t p = first ? 0 : along - a;
  const TRect r = horizontal_ ? TRect{p, 0, a, Rect.h} : TRect{0, p, Rect.w, a};
  vgr::TGContext look = *GetPGContext(pressed ? vcont::gckRaisedPressed : vcont::gckRaised);
  vgr::SetGContext(&look);
  vgr::BorderFrame(r.x, r.y, r.w, r.h, pressed ? -1 : 1, vgr::bfFill);
  look.InkColor = IsDisabled() ? vcore::WindowsColor[vcore::wcGrayText] : look.TextColor;
  const std::int32_t cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  for (std::int32_t i = 0; i < 4; ++i) {
    // The half width of each of the four lines grows 0 to 3 for the first arrow and shrinks 3 to 0
    // for the second, so each points to its own end.
    const std::int32_t d = first ? i : 3 - i;
    if (horizontal_) vgr::Line(cx - 2 + i, cy - d, cx - 2 + i, cy + d);
    else vgr::Line(cx - d, cy - 2 + i, cx + d, cy - 2 + i);
  }
}

void CScrollBar::PaintView() {
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::TGContext track = *GetPGContext(vcont::gckRaised);
  vgr::SetGContext(&track);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  PaintArrow(true, pressedArrow_ == 1);
  PaintArrow(false, pressedArrow_ == 2);
  std::int32_t start = 0, length = 0;
  Thumb(start, length);
  vgr::TGContext thumb = *GetPGContext(vcont::gckRaised);
  vgr::SetGContext(&thumb);
  // A disabled bar, or one with no room between its arrows, shows no thumb.
  if (!IsDisabled() && length > 0) {
    if (horizontal_) vgr::BorderFrame(start, 0, length, Rect.h, 1, vgr::bfFill);
    else vgr::BorderFrame(0, start, Rect.w, length, 1, vgr::bfFill);
  }
  vgr::SetGContext(saved);
}

// --- CScroller -----------------------------------------------------------------------------------

CScroller::~CScroller() {
  // The loop goes over the addresses of the members so that the members themselves become null,
  // which Layout and ScrollTo test for. The content is not deleted here.
  for (CScrollBar** b : {&HBar, &VBar}) {
    if (!*b) continue;
    Forget(*b);
    delete *b;
    *b = nullptr;
  }
}

void CScroller::Init(const TRect& rect, std::int32_t extentW, std::int32_t extentH, std::int32_t stepX,
                     std::int32_t stepY) {
  CView::Init(rect);
  extentW_ = std::max(0, extentW);
  extentH_ = std::max(0, extentH);
  stepX_ = std::max(1, stepX);
  stepY_ = std::max(1, stepY);
  Options &= ~ofSelectable;
  // Bars that exist already are kept, so a repeated Init does not create a second pair.
  if (!HBar) {
    HBar = new CScrollBar;
    HBar->Init(TRect{}, true);
    HBar->SetReceiver(this);
    Register(HBar);
  }
  if (!VBar) {
    VBar = new CScrollBar;
    VBar->Init(TRect{}, false);
    VBar->SetReceiver(this);
    Register(VBar);
  }
  Layout();
}

void CScroller::SetContent(CView* content) {
  // The old content is taken out if it still lives and still belongs here; it is not deleted.
  if (content_ && Alive(content_) && content_->Owner == this) Forget(content_);
  content_ = content;
  if (content_) Register(content_);
  Layout();
}

void CScroller::SetExtent(std::int32_t w, std::int32_t h) {
  extentW_ = std::max(0, w);
  extentH_ = std::max(0, h);
  Layout();
}

TRect CScroller::ViewRect() const {
  const std::int32_t s = vcore::ScrollBarSize;
  return TRect{0, 0, std::max(0, Rect.w - s), std::max(0, Rect.h - s)};
}

// The bars clamp the old offset to the new limits and ScrollTo takes the result back. With a view
// 200 wide at offset 300, shrinking the extent from 500 to 400 makes the highest position 200, and
// the content moves there.
void CScroller::Layout() {
  const TRect v = ViewRect();
  const std::int32_t s = vcore::ScrollBarSize;
  if (HBar) {
    HBar->NewRect(TRect{0, v.h, v.w, s});
    HBar->SetParams(x_, 0, std::max(0, extentW_ - 1), std::max(1, v.w), stepX_);
  }
  if (VBar) {
    VBar->NewRect(TRect{v.w, 0, s, v.h});
    VBar->SetParams(y_, 0, std::max(0, extentH_ - 1), std::max(1, v.h), stepY_);
  }
  ScrollTo(HBar ? HBar->Position() : 0, VBar ? VBar->Position() : 0);
}

void CScroller::NewRect(const TRect& rect) {
  CNodeView::NewRect(rect);
  Layout();
}

// Expects offsets already in range: x_ and y_ take them as given, while the bars clamp their own
// copies.
void CScroller::ScrollTo(std::int32_t x, std::int32_t y) {
  x_ = x;
  y_ = y;
  if (HBar) HBar->SetPosition(x);
  if (VBar) VBar->SetPosition(y);
  // Alive is asked first, because Owner may not be read from a view that has ended.
  if (content_ && (!Alive(content_) || content_->Owner != this)) content_ = nullptr;
  if (!content_) return;
  const TRect v = ViewRect();
  // The content is at least as large as the visible area, so a small extent leaves no uncovered
  // strip.
  content_->NewRect(TRect{-x_, -y_, std::max(v.w, extentW_), std::max(v.h, extentH_)});
}

void CScroller::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // Comparing Data with the own bars lets the reports of other scroll bars pass on to the base
  // class.
  if (event->Kind == vcore::evCommand && event->Code == ncScrolled && (event->Data == HBar || event->Data == VBar)) {
    StopEvent(event);
    auto* bar = static_cast<CScrollBar*>(event->Data);
    // Without TrackMode the content waits; the bar reports once more when the drag ends.
    if (bar->Dragging() && !TrackMode) return;
    ScrollTo(HBar ? HBar->Position() : 0, VBar ? VBar->Position() : 0);
    return;
  }
  if (event->Kind == vcore::evMouseWheel && VBar) {
    StopEvent(event);
    const std::int32_t notches = static_cast<std::int32_t>(event->Info) / kScrollWheelNotch;
    // A positive notch count scrolls towards the start. The content is not moved here but by the
    // ncScrolled report that the bar sends back.
    VBar->DecPosition(notches * kWheelRows * stepY_);
    return;
  }
  CNodeView::ReceiveEvent(event);
}

void CScroller::ScrollBy(std::int32_t dx, std::int32_t dy) {
  const TRect v = ViewRect();
  // The upper limit equals the bar's Last(), extent less visible size, and is held at 0 because
  // std::clamp needs ordered bounds.
  const std::int32_t x = std::clamp(x_ + dx, 0, std::max(0, extentW_ - v.w));
  const std::int32_t y = std::clamp(y_ + dy, 0, std::max(0, extentH_ - v.h));
  ScrollTo(x, y);
}

void CScroller::SetSteps(std::int32_t stepX, std::int32_t stepY) {
  stepX_ = std::max(1, stepX);
  stepY_ = std::max(1, stepY);
  Layout();
}

}  // namespace view
