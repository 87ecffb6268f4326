// The base of controls that paint themselves.
#include "views/vviewctl.h"

namespace vcont {

void CViewControl::Init(const TRect& rect) {
  CView::Init(rect);
  State &= ~view::sfDisabled;
}

void CViewControl::Enable() {
  SetDisable(false);
  InvalidateView();
}

void CViewControl::Disable() {
  SetDisable(true);
  InvalidateView();
}

}  // namespace vcont
