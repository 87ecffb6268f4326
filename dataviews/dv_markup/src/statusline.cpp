// The status line with its progress meter and the activity view of the
// HTML viewer's window (module dv_markupd).
#include "dv_markup/statusline.h"

#include <algorithm>

#include "dv_markup/texts.h"
#include "dv_markup/records.h"
#include "views/vcolor.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vscreen.h"
#include "views/vwin.h"
#include "views/vwin_module.h"

namespace dv_markupd {

namespace {
// Draws a text area with a progress meter at its right end, and a separate view that plays a
// series of icons. The status line owns its meter: Init creates it, NewRect places it, and after
// Done the progress methods find a null pointer and do nothing. The activity view has no timer
// here; it moves on when Animate is called and its interval has passed.
bool started = false;
}

void Init_() {
  if (started) return;
  // Set before the calls below, so a call that comes back here while they run returns at once.
  started = true;
  vcont::Init_();
  vgr::Init_();
  vcore::Init_();
  view::Init_();
  vwin::Init_();
  vcolor::Init_();
  dv_markupb::Init_();
  dv_markup_::Init_();
}

// --- Status line ---------------------------------------------------------------------------------

void CHTMLStatusLine::Init() {
  GCKind = kStatusGCKind;
  view::CNodeView::Init(kStatusLineRect);
  meter_ = new vcont::CBarMeter;
  meter_->Init(vcore::TRect{}, 100);
  meter_->SetValue(0);
  Register(meter_);
  NewRect(Rect);
}

void CHTMLStatusLine::Done() {
  if (meter_) {
    meter_->Done();
    delete meter_;
    meter_ = nullptr;
  }
  view::CNodeView::Done();
}

void CHTMLStatusLine::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  if (!meter_) return;
  const std::int32_t f = vcore::HeightOfFrame;
  meter_->NewRect(vcore::TRect{Rect.w - kMeterWidth + f, f, kMeterWidth - 2 * f, Rect.h - 2 * f});
}

void CHTMLStatusLine::PaintView() {
  const std::int32_t f = vcore::HeightOfFrame;
  const std::int32_t textW = std::max(0, Rect.w - kMeterWidth);
  vgr::ShadedFrameFill(0, 0, textW, Rect.h, f);
  vgr::ShadedFrame(textW, 0, kMeterWidth, Rect.h, f);
  if (!text_.empty()) {
    // n - 1 below is unsigned; the test for an empty text keeps it from wrapping.
    const std::size_t n = std::min(text_.size(), kStatusTextHigh);
    vgr::OutTextXYWD(f + 2, f, std::max(0, textW - 2 * f - 4), std::max(0, Rect.h - 2 * f),
                     static_cast<std::uint32_t>(n - 1), text_.c_str());
  }
}

void CHTMLStatusLine::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  InvalidateRect(vcore::TRect{0, 0, std::max(0, Rect.w - kMeterWidth), Rect.h});
}

void CHTMLStatusLine::SetProgressRange(std::uint32_t range) {
  if (meter_) meter_->SetMax(range);
}

void CHTMLStatusLine::StepProgress() {
  if (meter_) meter_->SetValue(meter_->Value() + 1);
}

void CHTMLStatusLine::ResetProgress() {
  if (meter_) meter_->SetValue(0);
}

// --- Activity view --------------------------------------------------------------------------------

void CHTMLActivityView::Init() {
  interval_ = kActivityInterval;
  lastFrame_ = kActivityLastFrame;
  view::CView::Init(kActivityRect);
  Options &= ~view::ofSelectable;
}

void CHTMLActivityView::PaintView() {
  if (vgr::TIcon icon = dv_markup_::IEArray[std::min(shown_, dv_markup_::kActivityFrames - 1)])
    vgr::PutIcon(0, 0, icon);
}

void CHTMLActivityView::Animate() {
  const std::uint32_t now = vcore::GetTimeMS();
  if (now - lastStep_ < interval_) return;
  lastStep_ = now;
  for (std::uint32_t i = 0; i < kActivityFramesPerStep; ++i) {
    // shown_ keeps the frame being drawn while frame_ moves on, so a later repaint shows the same
    // picture.
    shown_ = frame_;
    if (InitGC()) {
      PaintView();
      DoneGC();
    }
    frame_ = frame_ >= lastFrame_ ? 0 : frame_ + 1;
  }
}

void CHTMLActivityView::Rest() {
  frame_ = lastFrame_;
  // Moves the last step back so that Animate does not return early: with an interval of 100, 1000
  // becomes 800, and a call at 1010 sees 210. The clamp keeps the unsigned value from wrapping.
  lastStep_ = lastStep_ < 2 * interval_ ? 0 : lastStep_ - 2 * interval_;
  Animate();
}

}  // namespace dv_markupd
