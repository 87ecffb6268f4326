// The small views of the HTML viewer's window (module dv_markupd): the
// status line with its progress meter and the animated activity view at
// the right end of the tool box.
//
// The status line is a shaded text field and, in its right 100 pixels,
// a progress meter; its text is repainted only when it changes. The
// activity view shows one frame of the library's activity icons
// (dv_markup_::IEArray); Animate moves it on two frames at most every
// 90 ms, Rest puts the first frame back at once.
//
// Ownership: the status line owns its meter (a child view); the viewer
// that builds these views owns them and ends them in DoneFriendWinViews.
// Threads: GUI thread only. Errors: none; painting without a graphics
// context does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "views/vcont.h"
#include "views/vview.h"

namespace dv_markupd {

inline constexpr vcore::TRect kStatusLineRect{0, 0, 500, 20};
// The meter's part at the right end of the status line.
inline constexpr std::int32_t kMeterWidth = 100;
// The status line's graphics context kind.
inline constexpr std::uint32_t kStatusGCKind = 15;
// The longest text shown.
inline constexpr std::size_t kStatusTextHigh = 255;

class CHTMLStatusLine : public view::CNodeView {
 public:
  void Init();
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  // Stores a text that differs from the shown one and repaints its field.
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }
  void SetProgressRange(std::uint32_t range);
  void StepProgress();
  void ResetProgress();
  vcont::CBarMeter* Meter() const { return meter_; }

 private:
  std::string text_;
  vcont::CBarMeter* meter_ = nullptr;
};

inline constexpr vcore::TRect kActivityRect{0, 0, 28, 24};
inline constexpr std::uint32_t kActivityInterval = 90;  // ms between steps
inline constexpr std::uint32_t kActivityLastFrame = 49;
// Frames a step moves on.
inline constexpr std::uint32_t kActivityFramesPerStep = 2;

class CHTMLActivityView : public view::CView {
 public:
  void Init();
  void PaintView() override;
  // One step when the interval has passed since the last one.
  void Animate();
  // The first frame, shown at once.
  void Rest();
  std::uint32_t Frame() const { return frame_; }
  // The frame painted last, which a repaint shows again.
  std::uint32_t Shown() const { return shown_; }

 private:
  std::uint32_t lastStep_ = 0;
  std::uint32_t interval_ = kActivityInterval;
  std::uint32_t frame_ = 0;
  std::uint32_t shown_ = 0;
  std::uint32_t lastFrame_ = kActivityLastFrame;
};

// Run once: the framework modules the views use and the library's icons
// and texts.
void Init_();

}  // namespace dv_markupd
