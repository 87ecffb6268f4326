// The layered attributes of top-level windows (views/vlayered.h).
#include "views/vlayered.h"

#include "view_internal.h"

namespace view {

namespace {
constexpr double kFullAlpha = 255.0;
}

// Takes exactly one of the two flags; both combined are refused. Opaque stores 255 whatever alpha
// says, and alpha 128 gives an opacity of about 0.502. The colour key is stored but does not
// affect the opacity.
bool SetLayeredWindowAttributes(CView* window, std::uint32_t colorKey, std::uint8_t alpha, std::uint32_t flags) {
  TopWindow* t = TopOf(window);
  if (!t || (flags != kLayeredOpaque && flags != kLayeredUseAlpha)) return false;
  t->layeredKey = colorKey;
  t->layeredAlpha = flags == kLayeredUseAlpha ? alpha : std::uint8_t(255);
  if (t->widget) t->widget->setWindowOpacity(double(t->layeredAlpha) / kFullAlpha);
  return true;
}

bool GetLayeredWindowAttributes(CView* window, std::uint8_t& alpha) {
  TopWindow* t = TopOf(window);
  if (!t) return false;
  alpha = t->layeredAlpha;
  return true;
}

// Asks the widget itself, not the stored alpha; without a widget the answer is fully opaque.
double WindowOpacity(CView* window) {
  TopWindow* t = TopOf(window);
  return t && t->widget ? t->widget->windowOpacity() : 1.0;
}

}  // namespace view
