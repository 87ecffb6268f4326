// The corner square of the table's headers (dv_grid/smallviews.h).
#include "dv_grid/smallviews.h"

#include "views/vgr.h"
#include "views/vscreen.h"

namespace sw_dlg {

namespace {
constexpr std::uint32_t kHeaderContext = 18;
}  // namespace

CCornerView::CCornerView() { Options &= ~view::ofSelectable; }

void CCornerView::Init(const vcore::TRect& rect, view::CNodeView* notify) {
  view::CView::Init(rect);
  Notify = notify;
}

void CCornerView::PaintView() {
  const vgr::TContextHold hold = vgr::EnterPaintContext(vcore::GCArray(kHeaderContext));
  const std::int32_t f = vcore::HeightOfFrame;
  vgr::ShadedFrame(0, 0, Rect.w, Rect.h, f);
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(f, f, Rect.w - 2 * f, Rect.h - 2 * f);
  vgr::LeavePaintContext(hold);
}

void CCornerView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  view::CView::ReceiveEvent(event);
  if (Notify == nullptr || event->Kind != vcore::evMouseDown || event->Button() != vcore::mbLeft) return;
  vcore::TEvent click;
  click.Kind = vcore::evCommand;
  click.Code = cmCornerClicked;
  Notify->ReceiveEvent(&click);
}

}  // namespace sw_dlg
