// The core's small progress window: a title, a text on the left and one on
// the right above a bar that fills from the left up to value / maximum.
// It stands centred on the screen horizontally, below the start-up logo
// when there is one and otherwise at the middle of the screen.
//
// Ownership: the window owns its texts and the bar; whoever made the window
// registers it in a background view and ends it with Close or Done.
// Threads: GUI thread only (other threads reach it through messages of a
// subclass's peer window).
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_tool {

// The client area of the window and the places in it.
inline constexpr std::int32_t kBarGraphWidth = 400;
inline constexpr std::int32_t kBarGraphDepth = 62;
inline constexpr std::int32_t kBarGraphTextMargin = 6;
inline constexpr std::int32_t kBarGraphRightEdge = 394;
inline constexpr std::int32_t kBarLeft = 5;
inline constexpr std::int32_t kBarTop = 28;
inline constexpr std::int32_t kBarWidth = 390;
inline constexpr std::int32_t kBarDepth = 20;
inline constexpr std::uint32_t kBarGraphStyle = 2816 | vwin::wsTitle | vwin::wsFrame;
// Characters of each text kept.
inline constexpr qk::DWORD kBarGraphTextHigh = 63;

// One line of text of the progress window, on the window's paper; a text
// aligned right ends at the view's right edge (measured in the font it is
// painted with).
class CBarGraphText : public view::CView {
 public:
  const char* Text = "";
  bool AlignRight = false;
  void PaintView() override;
};

class CBarGraph : public vwin::CWindow {
 public:
  // Places the window (its top-left corner) and its views, with the
  // maximum as the bar's largest value.
  void Init(qk::DWORD titleHigh, const char* title, qk::DWORD leftHigh, const char* leftText, qk::DWORD rightHigh,
            const char* rightText, qk::DWORD maximum);
  // Moves the bar.
  void Update(qk::DWORD value);

  const char* LeftText() const { return left_; }
  const char* RightText() const { return right_; }
  const vcont::CBarMeter& Bar() const { return bar_; }

 private:
  char left_[kBarGraphTextHigh + 1] = "";
  char right_[kBarGraphTextHigh + 1] = "";
  CBarGraphText leftView_;
  CBarGraphText rightView_;
  vcont::CBarMeter bar_;
};

// The top of the progress window: below the logo rectangle (10 pixels)
// when one is set and enough room remains, else near the screen's bottom;
// without a logo the middle of the screen (of the given height).
std::int32_t BarGraphTop(const vcore::TRect& logo, std::int32_t screenDepth = vcore::ScreenDepth);

}  // namespace qk_tool
