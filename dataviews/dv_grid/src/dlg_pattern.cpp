// The table dialogs' pattern: scaled geometry, the option pane and the
// dialog box with OK, Cancel, the close rule and the modal loop, the
// vertical tab container, and the run-once start of the dialogs.
#include <algorithm>
#include <cstdint>

#include "dv_grid/datatable.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/sw_dlg.h"
#include "dv_grid/texts.h"
#include "views/vcolor.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace sw_dlg {

namespace {
// Counts the calls of Init_; only the call that finds it at 0 goes on.
std::uint32_t initCount = 0;
}  // namespace

// The count goes up before any other start is called, so a call that comes back here while the
// first is still running returns at once.
void Init_() {
  if (initCount++ != 0) return;
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vwin::Init_();
  vcont::Init_();
  vcolor::Init_();
  vtool::Init_();
  vdata::Init_();
  dv_grid_::Init_();
  sw_dta::Init_();
  gr_dta::Init_();
  vdate::Init_();
  gr_const::Init_();
  vdlg::Init_();
  vstock::Init_();
  vtab::Init_();
}

// The line height stands in for a height of 0 before the scaling, so it is given in the same
// unscaled units as the rest.
vcore::TRect Scaled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t lineHeight) {
  vcom::CRect r;
  r.Init(x, y, w, h == 0 ? lineHeight : h);
  r.ScaleToDisplay();
  return ToView(r);
}

void CMadeViews::EndAll() {
  // Ended in reverse of their making, so a control made after the body that holds it is ended
  // before that body.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) (*it)->Done();
}

// --- Pane -------------------------------------------------------------------------------------

void COptionPane::Done() {
  made_.EndAll();
  view::CDBNodeView::Done();
}

// --- Box --------------------------------------------------------------------------------------

void CDialogBox::InitBox(const vcom::CRect& rect, std::int32_t w, std::int32_t h, const char* title,
                         std::uint32_t kind) {
  // Only the position is taken from rect, unscaled; the size comes from w and h, which are scaled
  // here before the window is made.
  utilkit::ScaleToDisplay(w, h);
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, w, h}, kind, title);
  // The size is the client area's: the frame and the title bar come around it.
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  // What the frame took from the first size is added back: 460 wide with a client area of 452
  // becomes 460 + 8 = 468, which leaves 460 inside.
  NewRect(vcore::TRect{rect.x, rect.y, w + (Rect.w - cw), h + (Rect.h - ch)});
}

void CDialogBox::AddButtons(view::CNodeView* holder, std::int32_t okX, std::int32_t okY, std::int32_t cancelX,
                            std::int32_t cancelY, std::int32_t w) {
  // Without a holder the buttons are registered in the box itself.
  if (!holder) holder = this;
  OK = Make<vcont::CButton>();
  OK->Init(Scaled(okX, okY, w, 0), vmsg_::_OK, vcore::cmOK, true);
  OK->SetHotPos(0);
  holder->Register(OK);
  Cancel = Make<vcont::CButton>();
  Cancel->Init(Scaled(cancelX, cancelY, w, 0), vmsg_::_Cancel, vcore::cmCancel);
  Cancel->SetHotPos(0);
  holder->Register(Cancel);
}

// The body fills the client area as measured now, so InitBox must have settled the box's size
// before.
view::CDBNodeView* CDialogBox::MakeBody() {
  auto* body = Make<view::CDBNodeView>();
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  body->Init(vcore::TRect{0, 0, w, h});
  Register(body);
  return body;
}

void CDialogBox::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) {
    // Copied before StopEvent, so the cancel command keeps the other fields of the close event.
    // Closing the window thus ends Exec with the same result as the Cancel button.
    vcore::TEvent cancel = *event;
    StopEvent(event);
    cancel.Kind = vcore::evCommand;
    cancel.Code = vcore::cmCancel;
    cancel.Target = this;
    MakeEvent(cancel);
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CDialogBox::Exec() {
  std::uint32_t result = 0;
  do {
    result = view::CView::Exec();
    // Accept runs on each OK, even when validating_ is off; its refusal keeps the box open only
    // when validating_ is on. Results other than OK and Cancel also go round again.
    if (result == vcore::cmOK && !Accept() && validating_) result = 0;
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  return result;
}

void CDialogBox::Done() {
  made_.EndAll();
  vwin::CWindow::Done();
}

// --- Box with a pane ----------------------------------------------------------------------------

vcom::CRect CPaneBox::PaneRect() {
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  vcom::CRect r;
  r.Init(0, 0, w, h);
  return r;
}

void CPaneBox::RegisterPane(bool first) {
  if (!pane_) return;
  if (first) RegisterFirst(pane_);
  else Register(pane_);
}

// A box without a pane accepts at once; otherwise a failed SaveChanges refuses the OK in Exec.
bool CPaneBox::Accept() { return pane_ == nullptr || pane_->SaveChanges(); }

// --- Vertical tab container ------------------------------------------------------------------------

void CVTabContainer::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && List && event->Data == List &&
      (event->Code == vcont::ncSelectionMoved || event->Code == vcont::ncSelectionConfirmed)) {
    // The index is read before the base class handles the notice and again after it, so the old
    // page hears that it is left before the new one hears that it is shown. A page that is null
    // gets no message.
    if (view::CView* left = Page(GetSelIndex())) Send(left, vcore::evCommand, cmPageLeave);
    vcont::CTabContainer::ReceiveEvent(event);
    if (view::CView* shown = Page(GetSelIndex())) Send(shown, vcore::evCommand, cmPageShow);
    StopEvent(event);
    return;
  }
  vcont::CTabContainer::ReceiveEvent(event);
}

}  // namespace sw_dlg
