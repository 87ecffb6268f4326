// What the basic instruments share beyond the instrument base, and other
// instrument libraries import: the default window colours, the dotted
// overlay of a disabled instrument and the list element of a text line.
//
// Colour words are 0x00BBGGRR. The window colours come from the stock
// graphics contexts of the runtime (qk_tool::GetPQKGContext); before the
// framework has made them the fixed fallbacks answer.
//
// Ownership: a CTextListElem's text block belongs to the element's owner,
// who allocates it with the runtime base's allocator (text length + 1
// bytes) and frees it with the element. Threads: the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace vi_basic {

// The stock contexts the colours come from.
inline constexpr std::uint32_t kFrameContext = 18;
inline constexpr std::uint32_t kEditBoxContext = 27;
// The colours without them.
inline constexpr vgr::TColor kDefaultFaceColor = 0xBFBFBF;
inline constexpr vgr::TColor kDefaultLightFrameColor = 0xFFFFFF;
inline constexpr vgr::TColor kDefaultDarkFrameColor = 0x7F7F7F;
inline constexpr vgr::TColor kDefaultEditBoxPaperColor = 0xFFFFFF;
// The points of the dotted overlay.
inline constexpr vgr::TColor kDottedInk = 0xBFBFBF;

vgr::TColor GetWinFaceColor();
vgr::TColor GetWinLightFrameColor();
vgr::TColor GetWinDarkFrameColor();
vgr::TColor GetWinEditBoxPaperColor();

// A checkerboard of single light grey points over the rectangle, in the
// current graphics context: rows y to y + depth and columns x to x + width
// (bounds included), the first row from column x + 1, the next from x,
// every second column.
void PaintDottedRectangle(qk::INT x, qk::INT y, qk::INT width, qk::INT depth);

// One line of a text list.
class CTextListElem : public vlist::CListElem {
 public:
  vgr::HFONT Font;
  qk::INT ConstantId = -1;  // the named constant that gave the text, -1 none
  char* Text = nullptr;     // the text and its terminator, or null
  qk::DWORD TextSize = 0;   // the block's size (text length + 1), 0 none

  CTextListElem();
};

// The overlay a disabled instrument registers as its topmost child.
class CDisabledView : public view::CView {
 public:
  void PaintView() override;
};

}  // namespace vi_basic
