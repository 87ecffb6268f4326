// The label view: a framed text, normal or inverted.
#include "vchart/label.h"

#include <algorithm>
#include <cstring>

#include "views/vgr.h"

namespace vchart {

namespace {

constexpr std::uint32_t kLabelContext = view::gckText;
constexpr vgr::TColor kLabelInk = 0x7F7F7F;
constexpr std::int32_t kLabelFrame = 2;
constexpr std::int32_t kLabelTextX = 7;
constexpr std::int32_t kLabelTextY = 6;
// Twice kLabelTextX, which leaves 7 pixels on either side of the text.
constexpr std::int32_t kLabelGrowW = 14;
constexpr std::int32_t kLabelGrowH = 10;

}  // namespace

CLabelView::CLabelView() { MakeOwnContext(kLabelContext); }

// Cuts the text to the given length, its real length or the buffer, whichever is least; a null
// text counts as empty. The view keeps its position but is sized anew: a text 50 wide in a font 12
// high gives 64 by 22.
void CLabelView::SetText(qk::DWORD length, const char* text) {
  const std::size_t n = std::min<std::size_t>({length, sizeof Text - 1, text ? ::strnlen(text, sizeof Text) : 0});
  std::memcpy(Text, text, n);
  Text[n] = 0;
  const vgr::HFONT font = PGContext != nullptr ? PGContext->Font : nullptr;
  view::CView::Init(view::TRect{Rect.x, Rect.y, vgr::GetTextW(font, sizeof Text - 1, Text) + kLabelGrowW,
                                vgr::GetTextD(font) + kLabelGrowH});
}

// Only marks the view for painting; PaintView reads the flag.
void CLabelView::Toggle() {
  Inverted = Inverted == 0 ? 1 : 0;
  InvalidateView();
}

// Inverting swaps paper and text colour, while the frame keeps its ink in both states.
void CLabelView::PaintView() {
  const vgr::TColor paper = Inverted != 0 ? TextColor : PaperColor;
  const vgr::TColor ink = Inverted != 0 ? PaperColor : TextColor;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkColor(kLabelInk);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCPaperColor(paper);
  vgr::SetGCPaperFColor(paper);
  vgr::SetGCTextColor(ink);
  vgr::FrameFill(0, 0, Rect.w, Rect.h, kLabelFrame);
  vgr::SetGCTextJustify(0);
  vgr::OutTextXY(kLabelTextX, kLabelTextY, sizeof Text - 1, Text);
}

}  // namespace vchart
