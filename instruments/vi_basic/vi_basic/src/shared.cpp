// The shared elements of the basic instruments (vi_basic/shared.h).
#include "vi_basic/shared.h"

#include "qk_tool/instrument_views.h"
#include "views/vscreen.h"

namespace vi_basic {

namespace {

// The stock context of the runtime, or null before the framework has made
// the stock contexts.
const vgr::TGContext* StockContext(std::uint32_t index) {
  return vcore::StockContextsReady() ? qk_tool::GetPQKGContext(index) : nullptr;
}

}  // namespace

vgr::TColor GetWinFaceColor() {
  const vgr::TGContext* gc = StockContext(kFrameContext);
  return gc ? gc->PaperColor : kDefaultFaceColor;
}

vgr::TColor GetWinLightFrameColor() {
  const vgr::TGContext* gc = StockContext(kFrameContext);
  return gc ? gc->TShadow : kDefaultLightFrameColor;
}

vgr::TColor GetWinDarkFrameColor() {
  const vgr::TGContext* gc = StockContext(kFrameContext);
  return gc ? gc->BShadow : kDefaultDarkFrameColor;
}

vgr::TColor GetWinEditBoxPaperColor() {
  const vgr::TGContext* gc = StockContext(kEditBoxContext);
  return gc ? gc->PaperColor : kDefaultEditBoxPaperColor;
}

void PaintDottedRectangle(qk::INT x, qk::INT y, qk::INT width, qk::INT depth) {
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCInkColor(kDottedInk);
  vgr::SetGCInkStyle(vgr::isDot);
  for (qk::INT row = 0; row <= depth; ++row) {
    for (qk::INT col = x + ((row & 1) == 0 ? 1 : 0); col <= x + width; col += 2) vgr::Plot(col, y + row);
  }
}

CTextListElem::CTextListElem() : Font(vgr::DefaultFont()) {}

void CDisabledView::PaintView() { PaintDottedRectangle(0, 0, Rect.w, Rect.h); }

}  // namespace vi_basic
