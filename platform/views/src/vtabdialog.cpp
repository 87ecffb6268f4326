// The tab dialog box: a window around a tab with the OK and Cancel buttons,
// OK asking the tab to take its pages' values first.
#include <algorithm>
#include <cstring>
#include <string>

#include "views/vmsg.h"
#include "views/vtab.h"

namespace vtab {

void CTabDialogBox::Init(const TRect& rect, std::uint32_t style, std::uint32_t titleHigh, const char* title,
                         view::CView* menuBar, view::CView* toolBox, view::CView* vToolBox, view::CView* statusBar,
                         CTab* tab, std::uint32_t buttons, view::CEventHandler* handler, vgr::TIcon okIcon,
                         vgr::TIcon okGreyIcon, vgr::TIcon cancelIcon, vgr::TIcon cancelGreyIcon) {
  std::string caption;
  if (title != nullptr) caption.assign(title, strnlen(title, std::size_t(titleHigh) + 1));
  Tab = tab;
  Handler = handler;
  // The size the contents ask for: the window is made on it first, so that
  // its frame and bars are known, and then fitted.
  std::int32_t w = std::max(rect.w, 2 * kButtonWidth + 3 * kMargin);
  if (tab != nullptr) w = std::max(w, tab->Rect.x + tab->Rect.w + kMargin);
  const std::int32_t wanted = (tab != nullptr ? tab->Rect.y + tab->Rect.h : 0) + 2 * kMargin + kButtonHeight;
  vwin::CWindow::Init(TRect{rect.x, rect.y, w, std::max(rect.h, wanted)}, style, caption.c_str(), menuBar, toolBox,
                      vToolBox, statusBar);
  const TRect inside = InteriorRect();
  std::int32_t y = inside.y + kMargin;
  if (tab != nullptr) {
    Register(tab);
    y = inside.y + tab->Rect.y + tab->Rect.h + kMargin;
  }
  std::int32_t x = w - kMargin;
  if (buttons & tbCancel) {
    x -= kButtonWidth;
    Cancel.Init(TRect{x, y, kButtonWidth, kButtonHeight}, cancelIcon, cancelGreyIcon, vmsg_::_Cancel, vcore::cmCancel);
    Register(&Cancel);
    x -= kMargin;
  }
  if (buttons & tbOK) {
    x -= kButtonWidth;
    OK.Init(TRect{x, y, kButtonWidth, kButtonHeight}, okIcon, okGreyIcon, vmsg_::_OK, vcore::cmOK);
    OK.IsDefault = true;
    Register(&OK);
  }
  const std::int32_t clientH = y + kButtonHeight + kMargin;
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  NewRect(TRect{Rect.x, Rect.y, w + (Rect.w - cw), clientH + (Rect.h - ch)});
}

void CTabDialogBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == vcore::cmClose) event->Code = vcore::cmCancel;
    if (event->Code == vcore::cmOK) {
      StopEvent(event);
      if (Tab == nullptr || Tab->ProcessOKActions()) EndModal(vcore::cmOK);
      return;
    }
    if (event->Code == vcore::cmCancel) {
      StopEvent(event);
      EndModal(vcore::cmCancel);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
  if (event->Kind != 0 && Handler != nullptr) Handler->ReceiveEvent(event);
}

std::uint32_t CTabDialogBox::Exec() {
  std::uint32_t code = 0;
  do {
    code = vwin::CWindow::Exec();
  } while (code != vcore::cmOK && code != vcore::cmCancel);
  return code;
}

}  // namespace vtab
