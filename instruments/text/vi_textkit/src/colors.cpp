// The library's window colours (vi_textkit/colors.h).
#include "vi_textkit/colors.h"

#include "qk_tool/instrument_views.h"
#include "views/vscreen.h"

namespace vi_textkit {

namespace {

// The shared context, or null before the framework has made its contexts.
const vgr::TGContext* WindowColors() {
  return vcore::StockContextsReady() ? qk_tool::GetPQKGContext(kWindowColorsContext) : nullptr;
}

}  // namespace

vgr::TColor GetWinFaceColor() {
  const vgr::TGContext* gc = WindowColors();
  return gc != nullptr ? gc->PaperColor : kFallbackFaceColor;
}

vgr::TColor GetWinLightFrameColor() {
  const vgr::TGContext* gc = WindowColors();
  return gc != nullptr ? gc->TShadow : kFallbackLightFrameColor;
}

vgr::TColor GetWinDarkFrameColor() {
  const vgr::TGContext* gc = WindowColors();
  return gc != nullptr ? gc->BShadow : kFallbackDarkFrameColor;
}

}  // namespace vi_textkit
