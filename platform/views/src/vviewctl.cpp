// The base of controls that paint themselves and of controls made of
// child views.
#include "views/vviewctl.h"

#include "view_internal.h"
#include "views/vview.h"

namespace vcont {

void CViewControl::Init(const TRect& rect) {
  CView::Init(rect);
  // Whatever the base Init leaves in State, the control starts out enabled.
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

void CNodeViewControl::Init(const TRect& rect) {
  CView::Init(rect);
  State &= ~view::sfDisabled;
}

void CNodeViewControl::SetSelect(bool on) {
  view::CNodeView::SetSelect(on);
  // Deselecting ends here, and so does selecting while Current is still alive, which keeps the
  // child chosen earlier.
  if (!on || (Current != nullptr && view::Alive(Current))) return;
  // The first live, visible and enabled child in list order is selected; if none qualifies, the
  // loop selects nothing.
  for (view::CView* child : Children())
    if (view::Alive(child) && child->IsVisible() && !child->IsDisabled()) {
      child->Select();
      return;
    }
}

void CNodeViewControl::Notify(std::uint32_t code) { SendNotification(ReportTarget(this, Receiver), this, code); }

}  // namespace vcont
