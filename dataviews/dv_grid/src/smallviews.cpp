// The corner square of the table's headers, the separator line, the
// table's tool box and the cut frame (dv_grid/smallviews.h).
#include "dv_grid/smallviews.h"

#include <algorithm>
#include <utility>

#include "views/vgr.h"
#include "views/vscreen.h"

namespace sw_dlg {

namespace {
// These small views hold no table data: they paint themselves from Rect or pass a user's action
// on. The corner square and the tool box turn a click or a combo box change into a command for
// Notify, which may be null and then hears nothing. The separator line and the cut frame only
// paint.
constexpr std::uint32_t kHeaderContext = 18;
constexpr std::int32_t kCutFrameWidth = 2;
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
  // The fill is inset by the frame on all sides: with f = 1 a 20 by 20 corner fills 18 by 18 from
  // (1,1).
  vgr::Rectangle(f, f, Rect.w - 2 * f, Rect.h - 2 * f);
  // Gives back the context taken at the top; a return added in between would have to do so too.
  vgr::LeavePaintContext(hold);
}

void CCornerView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  view::CView::ReceiveEvent(event);
  // Kind is read again after the base class has had the event, so one it has cleared sends no
  // click.
  if (Notify == nullptr || event->Kind != vcore::evMouseDown || event->Button() != vcore::mbLeft) return;
  vcore::TEvent click;
  click.Kind = vcore::evCommand;
  click.Code = cmCornerClicked;
  Notify->ReceiveEvent(&click);
}

// --- Separator line -----------------------------------------------------------------------------

void CLineBox::Init(const vcore::TRect& rect, bool horizontal) {
  Horizontal = horizontal;
  // The given thickness is ignored: with a frame height of 1, a horizontal line asked for as 200
  // by 10 becomes 200 by 2.
  const std::int32_t groove = 2 * vcore::HeightOfFrame;
  view::CNodeView::Init(horizontal ? vcore::TRect{rect.x, rect.y, rect.w, groove}
                                   : vcore::TRect{rect.x, rect.y, groove, rect.h});
  // Init resets both colours, so SetLineColor has to be called after it.
  Dark = 0x000000;
  Light = 0xFFFFFF;
}

void CLineBox::SetLineColor(vgr::TColor dark, vgr::TColor light) {
  Dark = dark;
  Light = light;
  InvalidateView();
}

void CLineBox::PaintView() {
  const std::int32_t f = vcore::HeightOfFrame;
  vgr::SetGCPaperPattern(vgr::GetStockPattern(0));
  vgr::SetGCSolidPaper(true);
  for (const auto& [color, from] : {std::pair{Dark, 0}, std::pair{Light, f}}) {
    vgr::SetGCInkColor(color);
    for (std::int32_t i = from; i < from + f; ++i) {
      if (Horizontal)
        vgr::Line(0, i, Rect.w - 1, i);
      else
        vgr::Line(i, 0, i, Rect.h - 1);
    }
  }
}

// --- The table's tool box ------------------------------------------------------------------------

void CSWToolBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const bool report = (event->Kind & vcore::evAnyCommand) != 0 &&
                      (event->Code == vcont::ncSelectionConfirmed || event->Code == vcont::ncTextChanged);
  if (!report) {
    vtool::CToolBox::ReceiveEvent(event);
    return;
  }
  // The sender is known by its place among the box's own items before
  // anything is read through it.
  const auto& items = Children();
  const auto own = std::find(items.begin(), items.end(), static_cast<view::CView*>(event->Data));
  if (own != items.end() && dynamic_cast<vcont::CComboBox*>(*own) != nullptr && Notify != nullptr) {
    // The event is reused, so its Data still points to the combo box and Notify can tell which one
    // changed.
    event->Kind = vcore::evCommand;
    event->Code = cmToolBoxCombo;
    Notify->ReceiveEvent(event);
  }
  // Stopped even when the sender is no combo box of this box; the base class doesn't get these two
  // notifications.
  StopEvent(event);
}

// --- Cut frame -----------------------------------------------------------------------------------

void CCutFrame::Init(const vcore::TRect& rect) {
  view::CView::Init(rect);
  NewRect(rect);
}

void CCutFrame::PaintView() {
  view::CView::PaintView();
  // Drawn after the base class has painted, so that the frame lies on top.
  vgr::Frame(0, 0, Rect.w, Rect.h, kCutFrameWidth);
}

}  // namespace sw_dlg
