// The modal run of the procedure editors' windows (modal_run.h).
#include "modal_run.h"

#include "qk_main/core.h"

namespace qk_iprc {

// Turns an owner's coordinates into screen coordinates, runs a window modally on a root view, and
// keeps chosen views at a fixed distance from the right edge.
vcom::CRect ScreenRect(const vcom::CRect& rect, view::CView* owner) {
  std::int32_t x = rect.x, y = rect.y;
  if (owner != nullptr) owner->ConvertToAbs(x, y);
  vcom::CRect at;
  at.Init(x, y, rect.width, rect.height);
  return at;
}

std::uint32_t RunTopModal(view::CView* owner, vwin::CWindow* window) {
  view::CNodeView* root = nullptr;
  for (view::CView* v = owner; v != nullptr; v = v->Owner)
    if (auto* node = dynamic_cast<view::CNodeView*>(v)) root = node;
  // An owner that is itself the outermost node view does not serve as root; a background does.
  if (root == nullptr || root == owner)
    root = qk_main::PBackground != nullptr ? qk_main::PBackground : view::PBackground;
  return root != nullptr ? root->RunModal(window, view::rmAsIs) : window->Exec();
}

void KeepFromRight(TRightEdgeViews& views, view::CView* view, std::int32_t cw) {
  if (view != nullptr) views.emplace_back(view, cw - view->Rect.x);
}

void PlaceFromRight(const TRightEdgeViews& views, std::int32_t cw) {
  // With cw 500, a view recorded at distance 85 moves to x 415.
  for (const auto& [view, fromRight] : views)
    view->NewRect(vcore::TRect{cw - fromRight, view->Rect.y, view->Rect.w, view->Rect.h});
}

}  // namespace qk_iprc
