// The core's small progress window.
#include "qk_tool/bar_graph.h"

#include <string>

#include "qk_main/logo.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qk_tool {

namespace {

constexpr std::int32_t kBelowLogo = 10;
constexpr std::int32_t kRoomBelowLogo = 72;
constexpr std::int32_t kAboveBottom = 62;
constexpr std::int32_t kHalfDepth = 31;

std::int32_t FrameSize() { return 2 * (vcore::NoZoomFrameWidth + 2 * vcore::HeightOfFrame); }
std::int32_t TitleSize() { return vcore::WinTitleSize + 2 * vcore::HeightOfTitle; }

}  // namespace

std::int32_t BarGraphTop(const vcore::TRect& logo, std::int32_t screenDepth) {
  if (vcore::IsEmpty(logo)) return screenDepth / 2 - kHalfDepth;
  const std::int32_t bottom = logo.y + logo.h;
  if (screenDepth - bottom < FrameSize() + TitleSize() + kRoomBelowLogo)
    return screenDepth - (FrameSize() + TitleSize() + kAboveBottom);
  return bottom + kBelowLogo;
}

void CBarGraph::Init(qk::DWORD titleHigh, const char* title, qk::DWORD leftHigh, const char* leftText,
                     qk::DWORD rightHigh, const char* rightText, qk::DWORD maximum) {
  rtbase::StrAssign(kBarGraphTextHigh, left_, leftHigh, leftText);
  rtbase::StrAssign(kBarGraphTextHigh, right_, rightHigh, rightText);
  std::string caption(title, rtbase::StrLength(titleHigh, title));
  const std::int32_t x = vcore::ScreenWidth / 2 - (FrameSize() + kBarGraphWidth) / 2;
  const std::int32_t y = BarGraphTop(qk_main::LogoRect);
  vwin::CWindow::Init(vcore::TRect{x, y, kBarGraphWidth, kBarGraphDepth}, kBarGraphStyle, caption.c_str());
  // The client area is 400 x 62: the frame grows by what the frame takes.
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  NewRect(vcore::TRect{x, y, kBarGraphWidth + (kBarGraphWidth - cw), kBarGraphDepth + (kBarGraphDepth - ch)});

  // Both lines share the row above the bar; the right one ends at 394.
  const vcore::TRect row{kBarGraphTextMargin, kBarGraphTextMargin, kBarGraphRightEdge - kBarGraphTextMargin,
                         kBarTop - kBarGraphTextMargin};
  leftView_.Init(row);
  leftView_.Text = left_;
  rightView_.Init(row);
  rightView_.Text = right_;
  rightView_.AlignRight = true;
  bar_.Init(vcore::TRect{kBarLeft, kBarTop, kBarWidth, kBarDepth}, maximum);
  Register(&leftView_);
  Register(&rightView_);
  Register(&bar_);
}

void CBarGraphText::PaintView() {
  const std::int32_t x = AlignRight ? Rect.w - vgr::GetTextW(vgr::GetGCFont(), kBarGraphTextHigh, Text) : 0;
  vgr::OutTextXY(x, 0, kBarGraphTextHigh, Text);
}

void CBarGraph::Update(qk::DWORD value) { bar_.SetValue(value); }

}  // namespace qk_tool
