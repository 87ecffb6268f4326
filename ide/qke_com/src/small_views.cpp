// Small views of the development environment's window
// (qke_com/small_views.h): their contexts and painting, the sample view's
// press, and the inverting progress bar.
#include "qke_com/small_views.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "views/vscreen.h"

namespace qke_view {

namespace {

// Paints small window parts and turns mouse actions on two of them, the sample view and the split
// pane, into broadcast events for a receiver. Constructors choose the graphics context, and
// painting works in the view's own coordinates, from (0, 0) to the size in Rect. While the split
// pane is dragged just an XOR frame moves in the owner; the shift is reported on release. The
// progress bar keeps its last position and inverts the strip between the old and the new end.
constexpr std::int32_t kStatusStrip = 2;
constexpr std::int32_t kRaised = 1;
constexpr std::uint32_t kFieldFrameStyle = 1;
constexpr std::int32_t kSampleMarginX = 4;
constexpr std::int32_t kSampleMarginY = 2;
constexpr std::int32_t kSplitThreshold = 3;
constexpr vgr::TColor kSplitFrameInk = 0xFFFFFF;

// The views that are painted only and never take the focus.
void Unselected(view::CView& v, std::uint32_t kind) {
  v.GCKind = kind;
  v.State &= ~view::sfSelected;
}

}  // namespace

CCornerView::CCornerView() { GCKind = view::gckStatus; }
void CCornerView::PaintView() { vgr::Rectangle(0, 0, Rect.w, Rect.h); }

CDummyStatusView::CDummyStatusView() { GCKind = view::gckStatus; }
void CDummyStatusView::PaintView() {
  vgr::Rectangle(0, 0, Rect.w, kStatusStrip);
  vgr::ShadedFrameFill(0, kStatusStrip, Rect.w, Rect.h - kStatusStrip, kRaised);
}

CShadowView::CShadowView() {
  Options |= kFramedOptions;
  MakeOwnContext(view::gckText);  // its pattern stays its own
}
void CShadowView::PaintView() {
  vgr::SetGCSolidPaper(false);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spHatch));
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

CFrameView::CFrameView() {
  Unselected(*this, view::gckStatus);
  Options |= kFramedOptions;
}
void CFrameView::PaintView() {
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, -vcore::HeightOfFieldFrame, kFieldFrameStyle);
}

CDisableView::CDisableView() {
  Unselected(*this, view::gckStatus);
  // It paints into its owner's picture, over the views below it.
  State |= view::sfWindowLess;
  MakeOwnContext(view::gckStatus);  // its pattern and write mode stay its own
}
void CDisableView::PaintView() {
  vgr::SetGCSolidPaper(false);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spDotted));
  // The pattern's foreground takes the context's current ink, so the dots follow whatever ink the
  // context holds.
  vgr::SetGCPaperFColor(vgr::GetGCInkColor());
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

CColorAndFontView::CColorAndFontView() {
  State &= ~view::sfSelected;
  MakeOwnContext(view::gckDefault);  // its colours and font stay its own
}

// Takes the font handle as it is and copies the text, so the caller may drop its string
// afterwards. A null text leaves the sample empty, and PaintView then draws the background alone.
void CColorAndFontView::Init(const view::TRect& rect, DWORD high, const char* text, vgr::HFONT sampleFont) {
  view::CView::Init(rect);
  State &= ~view::sfSelected;
  font = sampleFont;
  sample[0] = 0;
  if (text != nullptr) {
    // The argument high is the index of the last character, so up to high + 1 characters are read,
    // fewer if a zero comes first. With high 4 and "Hello" n is 5. The cut at kSampleHigh leaves a
    // place for the closing zero.
    const std::size_t n = std::min<std::size_t>(::strnlen(text, std::size_t(high) + 1), kSampleHigh);
    std::memcpy(sample, text, n);
    sample[n] = 0;
  }
}

void CColorAndFontView::PaintView() {
  vgr::SetGCInkColor(0);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(backColor);
  vgr::Box(0, 0, Rect.w, Rect.h);
  if (sample[0] == 0) return;
  vgr::SetGCFont(font);
  // The text's size plus margins is centred and kept one pixel inside the view. In a 100 by 40
  // view a text of 50 by 12 gives w 58, h 16, x 21 and y 12, and the text starts at (25, 14).
  const std::int32_t w = std::min(vgr::GetTextW(font, kSampleHigh, sample) + 2 * kSampleMarginX, Rect.w - 2);
  const std::int32_t h = std::min(vgr::GetTextD(font) + 2 * kSampleMarginY, Rect.h - 2);
  const std::int32_t x = std::max(1, (Rect.w - w) / 2);
  const std::int32_t y = std::max(1, (Rect.h - h) / 2);
  vgr::SetGCPaperColor(paperColor);
  vgr::Rectangle(x, y, w, h);
  vgr::SetGCTextColor(textColor);
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  vgr::OutTextXY(x + kSampleMarginX, y + kSampleMarginY, kSampleHigh, sample);
}

// A press is broadcast to the receiver and then still reaches the base class. A move sets the
// cursor and is stopped, so the base class doesn't see it. Without a receiver both go straight to
// the base class.
void CColorAndFontView::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && receiver != nullptr) {
    if (event->Kind == vcore::evMouseDown) {
      vcore::TEvent command;
      command.Kind = vcore::evBroadcast;
      command.Code = kCmColorAndFont;
      command.Data = this;
      receiver->ReceiveEvent(&command);
    } else if (event->Kind == vcore::evMouseMove) {
      vgr::SetStockMouse(kSampleCursor);
      StopEvent(event);
      return;
    }
  }
  view::CView::ReceiveEvent(event);
}

CSplitPane::CSplitPane(bool vertical) : vertical_(vertical) { Unselected(*this, view::gckHeader); }

void CSplitPane::PaintView() { vgr::BorderFrame(0, 0, Rect.w, Rect.h, frameDepth, vgr::bfFill); }

void CSplitPane::SetHeight(std::int32_t depth) {
  frameDepth = depth;
  InvalidateView();
}

// The frame of the pane in the owner, shifted along the pane's direction.
view::TRect CSplitPane::FrameAt(std::int32_t shift) const {
  return vertical_ ? view::TRect{Rect.x + shift, Rect.y, Rect.w, Rect.h}
                   : view::TRect{Rect.x, Rect.y + shift, Rect.w, Rect.h};
}

// The base class handles the event first; one whose Kind is zero afterwards counts as used up and
// is left alone.
void CSplitPane::ReceiveEvent(vcore::TEvent* event) {
  view::CView::ReceiveEvent(event);
  if (event == nullptr || event->Kind == 0) return;
  // Mouse positions come in the pane's own coordinates, which stay put
  // while the frame moves.
  const std::int32_t along = vertical_ ? event->X() : event->Y;
  // Shift is tested before the left button, so a press with Shift sends its command and doesn't
  // start a drag.
  if (event->Kind == vcore::evMouseDown && (event->Modifiers() & vcore::kcShift)) {
    vcore::TEvent command;
    command.Kind = vcore::evBroadcast;
    command.Code = kCmSplitShiftPressed;
    command.Data = this;
    if (view::CEventHandler* target = receiver ? receiver : Owner) target->ReceiveEvent(&command);
    StopEvent(event);
  } else if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    dragging_ = true;
    moving_ = false;
    pressAt_ = along;
    shift_ = 0;
    BeginCaptureMouse();
    // The frame is shown at shift 0 at once, so the first RemoveXorRect has a matching frame to
    // take away.
    if (Owner != nullptr) Owner->AddXorRect(FrameAt(0), kSplitFrameInk);
    StopEvent(event);
  } else if (event->Kind == vcore::evMouseMove) {
    vgr::SetStockMouse(vertical_ ? kVSplitCursor : kHSplitCursor);
    // A press at 10 ignores a move to 13 and starts at 14 with shift 4. Once moving, the frame
    // also follows back to 11, with shift 1.
    if (dragging_ && (moving_ || std::abs(along - pressAt_) > kSplitThreshold)) {
      moving_ = true;
      if (Owner != nullptr) {
        // The old frame must be removed while shift_ still holds its place; after the assignment
        // FrameAt would give another rectangle.
        Owner->RemoveXorRect(FrameAt(shift_));
        shift_ = along - pressAt_;
        Owner->AddXorRect(FrameAt(shift_), kSplitFrameInk);
      }
    }
    StopEvent(event);
  } else if (event->Kind == vcore::evMouseUp && dragging_) {
    if (Owner != nullptr) Owner->RemoveXorRect(FrameAt(shift_));
    dragging_ = false;
    EndCaptureMouse();
    vgr::SetStockMouse(vgr::smArrow);
    vcore::TEvent command;
    command.Kind = vcore::evBroadcast;
    command.Code = vertical_ ? kCmVSplitMoved : kCmHSplitMoved;
    // Y carries the shift for both directions, and the code tells which one it is. A click that
    // never passed the threshold reports 0. The pane doesn't move itself here.
    command.Y = moving_ ? shift_ : 0;
    command.Data = this;
    if (view::CEventHandler* target = receiver ? receiver : Owner) target->ReceiveEvent(&command);
    StopEvent(event);
  }
}

CIDEBarView::CIDEBarView() { MakeOwnContext(view::gckDefault); }

void CIDEBarView::Init(const view::TRect& rect, DWORD maximumValue) {
  view::CView::Init(rect);
  maximum = maximumValue;
  painting = false;
}

// Turns both positions into pixel columns and inverts those between them. With width 200 and
// maximum 100, going from 10 to 25 gives ends 20 and 50, so columns 21 to 50 are inverted; going
// back to 10 inverts the same columns again. A maximum of 0 returns before the division.
void CIDEBarView::SetNewPos(DWORD newPosition) {
  if (maximum == 0) return;
  const auto end = [&](DWORD p) { return std::int32_t(double(p) / double(maximum) * double(Rect.w)); };
  const std::int32_t from = end(position), to = end(newPosition);
  position = newPosition;
  const std::int32_t lo = std::min(from, to) + 1, hi = std::max(from, to);
  // Two positions can fall on the same column; then there is nothing to invert, but the new
  // position is already stored.
  if (hi < lo) return;
  painting = true;
  if (InitGCRect(view::TRect{lo, 0, hi - lo + 1, Rect.h})) {
    PaintView();
    DoneGC();
  }
  painting = false;
}

// Only SetNewPos paints: it inverts the area it opened.
void CIDEBarView::PaintView() {
  if (!painting || position == 0) return;
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetGCSolidPaper(false);
  // XOR with white flips each colour bit, so a second pass over the same pixels restores them.
  vgr::SetGCPaperColor(0xFFFFFF);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spEmpty));
  vgr::Rectangle(vgr::GetMinX(), vgr::GetMinY(), vgr::GetMaxX() - vgr::GetMinX() + 1, vgr::GetMaxY() - vgr::GetMinY() + 1);
}

}  // namespace qke_view
