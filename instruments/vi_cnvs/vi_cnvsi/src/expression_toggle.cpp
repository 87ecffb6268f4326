// The expression box with the "relative" toggle (vi_cnvsi/expression_toggle.h).
#include "vi_cnvsi/expression_toggle.h"

#include <algorithm>
#include <string>

#include "rtbase/str.h"
#include "views/vtool.h"
#include "w32/resource.h"

namespace vi_cnvsi {

using qk::INT;
using vcore::TRect;

namespace {
// Highest index read from the initial text, so at most 256 characters get through. ToggleIcon also
// passes its address to find the module that holds the icons, so it has to remain an object with
// storage in this module.
inline constexpr DWORD kTextHigh = 255;

// The toggle: a press flips it and tells the box, not the window.
class CRelativeToggle : public vtool::CToolButton {
 public:
  void Fire() override {
    // The state flips before the command goes out, because the box reads Checked() to choose the
    // icon when the command reaches it.
    SetChecked(!Checked());
    if (Owner) view::CEventHandler::Send(Owner, vcore::evCommand, Command);
  }
};

vgr::TIcon ToggleIcon(bool on) {
  // The icons are shared by every box and loaded on first use. An entry that is still null is
  // tried again on the next call.
  static vgr::TIcon icons[2] = {};
  vgr::TIcon& icon = icons[on ? 1 : 0];
  if (!icon) vgr::InitResIconsNum(w32::ModuleOfAddress(&kTextHigh), on ? kIconRelativeOn : kIconRelativeOff, &icon, nullptr);
  return icon;
}
}  // namespace

CExpressionToggleBox::~CExpressionToggleBox() {
  if (!Toggle) return;
  // Undoes the Register of Init before the delete, so the box holds no reference to a freed button
  // while its base class is torn down.
  Forget(Toggle);
  delete Toggle;
  Toggle = nullptr;
}

void CExpressionToggleBox::Init(const TRect& rect, DWORD textLength, const char* text, bool pressed,
                                qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame) {
  const std::string t = text ? std::string(text, rtbase::StrLength(std::min(textLength, kTextHigh), text)) : std::string();
  // The base part is set up first, since the toggle takes its height from Edit.
  qk_sdiv::CExpressionBox::Init(rect, DWORD(t.size()), t.c_str(), compiler, stackFrame, false);
  Toggle = new CRelativeToggle;
  Toggle->Init(TRect{0, 0, kToggleWidth, Edit ? Edit->Rect.h : rect.h}, ToggleIcon(false), nullptr, kCmdRelativeToggle,
               nullptr);
  Toggle->SetChecked(pressed);
  Register(Toggle);
  // Init gave the button the off icon whatever pressed says; this swaps in the one that matches
  // the state.
  ShowToggleIcon();
  PlaceToggle();
}

// Every call takes kToggleWidth off the line's present width, so it must follow a base layout that
// has given Edit its full width again, as Init and NewRect do. Calling it twice in a row would
// narrow the line twice.
void CExpressionToggleBox::PlaceToggle() {
  if (!Toggle || !Edit) return;
  // The line gives up the toggle's width; the toggle sits between it and
  // the editor's button.
  const INT w = std::max(0, Edit->Rect.w - kToggleWidth);
  Edit->NewRect(TRect{0, 0, w, Edit->Rect.h});
  Toggle->NewRect(TRect{w, 0, kToggleWidth, Edit->Rect.h});
}

void CExpressionToggleBox::NewRect(const TRect& rect) {
  qk_sdiv::CExpressionBox::NewRect(rect);
  PlaceToggle();
}

bool CExpressionToggleBox::Pressed() const { return Toggle && Toggle->Checked(); }

void CExpressionToggleBox::ShowToggleIcon() {
  if (!Toggle) return;
  Toggle->Icon = ToggleIcon(Toggle->Checked());
  Toggle->InvalidateView();
}

void CExpressionToggleBox::ReceiveEvent(vcore::TEvent* event) {
  // The toggle's own command ends here; everything else goes to the base box.
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code == kCmdRelativeToggle) {
    StopEvent(event);
    ShowToggleIcon();
    return;
  }
  qk_sdiv::CExpressionBox::ReceiveEvent(event);
}

}  // namespace vi_cnvsi
