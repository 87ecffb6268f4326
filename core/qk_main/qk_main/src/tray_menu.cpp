// The project manager's client of the process's tray icon and the pop-up
// menu a click on the icon opens: the about box, log-in, stopping the
// application, the message log window and the modules' timing windows.
#include <cstring>
#include <memory>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_core/status_window.h"
#include "qk_log/log_window.h"
#include "qk_main/core.h"
#include "qk_main/logo.h"
#include "qk_main/project_manager.h"
#include "qk_serv/user_manager.h"
#include "qk_serv/users.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vshell.h"

namespace qk_main {

namespace {

const char* const kLoginItem = "Přihlásit uživatele..."_cz;
const char* const kLoginShortcut = "Alt+Ctrl+Space";
const char* const kStopItem = "Zastavit aplikaci"_cz;
const char* const kLogItem = "Okno zpráv"_cz;
const char* const kStopQuestion = "Skutečně si přejete zastavit běžící aplikaci?"_cz;
const char* const kStopTitle = "Quorvik Lab";
const char* const kTimingMenu = "Okna časování"_cz;

// The longest module name a timing item shows.
constexpr DWORD kTimingNameHigh = 63;

// The menu stands this many pixels above the mouse.
constexpr std::int32_t kMenuAboveMouse = 2;

}  // namespace

// --- The tray client --------------------------------------------------------------------------

bool CQKTrayIcon::QueryIfCommand(qk::UINT message) {
  // Only the press of the left or right button counts, so one click opens one menu and its release
  // is ignored. Both buttons lead to the same menu.
  return message == vshell::WM_LBUTTONDOWN || message == vshell::WM_RBUTTONDOWN;
}

void CQKTrayIcon::ProcessCommand(qk::UINT message) {
  if (Owner != nullptr) Owner->ProcessTrayIconCommand(message);
}

// --- The menu ------------------------------------------------------------------------------------

bool CMainProjectManager::LogWindowOffered() {
  // Without a log window there is nothing to offer. With one, it is offered when there is no top
  // compiler to ask, and otherwise as that compiler's settings say.
  if (qk_log::PLogWindow == nullptr) return false;
  qk_comp::CCompiler* compiler = nullptr;
  return !GetTopCompiler(compiler) || compiler->SettingsRecord.LogWindowEnabled != 0;
}

// Runs anew for each click, so captions, check marks and disabled items show the state of that
// moment. Until the project is compiled the about item stands alone.
void CMainProjectManager::BuildTrayMenu(view::CAbstractMenu& menu) {
  menu.AddItem(vmsg::_sAbout, nullptr, -1, nullptr, nullptr, kTrayAbout);
  if ((State & pmCompiled) == 0) return;
  menu.AddLine();
  menu.AddItem(kLoginItem, kLoginShortcut, -1, nullptr, nullptr, kTrayLogin);
  std::string stop = kStopItem;
  if (TopElement != nullptr) {
    // The array is zeroed and one longer than the limit passed to GetId. A top element named Plant
    // gives the caption "Zastavit aplikaci Plant".
    char id[kOpenNameHigh + 1] = {};
    TopElement->GetId(kOpenNameHigh, id);
    stop += ' ';
    stop += id;
  }
  menu.AddItem(stop.c_str(), nullptr, -1, nullptr, nullptr, kTrayStop);
  // Log-in and stop remain visible but disabled when they cannot be used.
  if (qk_serv::GetUserManager() == nullptr) menu.Disable(kTrayLogin);
  if (!StopProjectAllowed(false)) menu.Disable(kTrayStop);
  if (LogWindowOffered()) {
    menu.AddLine();
    menu.AddItem(kLogItem, nullptr, -1, nullptr, nullptr, kTrayLogWindow);
    if (!qk_log::PLogWindow->Disabled) menu.Check(kTrayLogWindow);
  }
  // Held by the unique_ptr until it proves to have items; the early return below then frees an
  // empty submenu, and release() hands a filled one to the menu.
  auto timing = std::make_unique<view::CPopUpMenu>();
  for (DWORD i = 0; i < Runnable.count; ++i) {
    CProjectElement* module = RunnableAt(i);
    // Asks the same lookup that DoTrayCommand uses, so an item appears only if its command will
    // find this very module. It also guarantees a compiler that is not null, which the PCore
    // access below relies on.
    if (TimingModuleOf(kTrayTimingFirst + module->ElementIndex) != module) continue;
    char id[kTimingNameHigh + 1] = {};
    module->GetId(kTimingNameHigh, id);
    const DWORD command = kTrayTimingFirst + module->ElementIndex;
    timing->AddItem(id, nullptr, -1, nullptr, nullptr, command);
    const qk_core::CCore* core = module->GetCompiler()->PCore;
    if (core != nullptr && core->StatusWindow != nullptr && !core->StatusWindow->IsDisabled()) timing->Check(command);
  }
  if (timing->Items().empty()) return;
  menu.AddLine();
  menu.AddMenu(kTimingMenu, -1, nullptr, nullptr, timing.release());
}

// Turns a command back into its module: kTrayTimingFirst + 4 means the local module whose
// ElementIndex is 4. The result is null if there is none, or if its settings do not show timing.
CProjectElement* CMainProjectManager::TimingModuleOf(DWORD command) {
  // The subtraction below is unsigned, so a smaller command would wrap to a huge index.
  if (command < kTrayTimingFirst) return nullptr;
  const DWORD index = command - kTrayTimingFirst;
  for (DWORD i = 0; i < Runnable.count; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e->ElementIndex != index || e->GetKind() != pekLocalModule) continue;
    qk_comp::CCompiler* compiler = e->GetCompiler();
    // The first local module with the index decides; the search does not go on when its timing is
    // switched off.
    return compiler != nullptr && compiler->SettingsRecord.ShowTimingInfo != 0 ? e : nullptr;
  }
  return nullptr;
}

void CMainProjectManager::DoTrayCommand(DWORD command) {
  switch (command) {
    case kTrayLogin: {
      // The user manager's login key, as if pressed.
      vcore::TEvent key{};
      key.Kind = vcore::evKeyDown;
      key.Code = qk_serv::kLoginHotKey;
      // Log-in is not opened from here; the key event goes in through MakeEvent.
      MakeEvent(key);
      break;
    }
    case kTrayStop:
      // Asked again although the menu disables the item, since the answer may have changed while
      // the menu was open.
      if (!StopProjectAllowed(false)) break;
      if (vdlg::DoMessageBox(PBackground, kStopTitle, kStopQuestion, nullptr, nullptr, vdlg::mbYesNo,
                             vdlg::miQuestion) == vdlg::cmYes)
        StopProject(smNormal, false, false);
      break;
    case kTrayLogWindow: {
      // Read afresh, because the window may have gone since the menu was built.
      qk_log::CLogWindow* log = qk_log::PLogWindow;
      if (log == nullptr) break;
      if (!log->Disabled) {
        // Disabled is the flag BuildTrayMenu reads for the check mark, so it must change together
        // with the window's visibility.
        log->Disabled = true;
        log->Hide();
      } else {
        log->Disabled = false;
        log->Restore();
        log->Show();
        log->Select();
      }
      break;
    }
    case kTrayAbout: DoLogoBox(PBackground); break;
    default: {
      // A module's timing window (its kernel's), switched as the log
      // window is; a module without one has nothing to switch.
      CProjectElement* module = TimingModuleOf(command);
      // A null at any step, whether module, kernel or window, ends in the break below. A command
      // under kTrayTimingFirst with no case of its own also lands here and does nothing.
      qk_core::CCore* core = module != nullptr ? module->GetCompiler()->PCore : nullptr;
      qk_core::CKernelStatusWindow* window = core != nullptr ? core->StatusWindow : nullptr;
      if (window == nullptr) break;
      if (!window->IsDisabled()) {
        window->SetDisable(true);
        window->Hide();
      } else {
        window->SetDisable(false);
        window->Restore();
        window->Show();
        window->Select();
      }
      break;
    }
  }
}

void CMainProjectManager::ProcessTrayIconCommand(qk::UINT message) {
  (void)message;
  view::CPopUpMenu menu;
  BuildTrayMenu(menu);
  // Must come before menu.Rect is read for the placement below.
  menu.InitItems();
  // Its bottom just above the mouse, kept inside the work area.
  std::int32_t mx = 0, my = 0, ax = 0, ay = 0, aw = 0, ah = 0;
  vcore::GetMouseXY(mx, my);
  vgr::GetWorkArea(ax, ay, aw, ah);
  const std::int32_t w = menu.Rect.w, h = menu.Rect.h;
  // For example, with the mouse at y 1060, a menu 200 high and a work area from 0 to 1040, y
  // starts as 858. The bottom would be at 1058, so y becomes 840.
  std::int32_t x = mx, y = my - kMenuAboveMouse - h;
  if (x + w > ax + aw) x = ax + aw - w;
  if (y + h > ay + ah) y = ay + ah - h;
  // These tests come last, so a menu larger than the work area keeps its top left corner in view
  // and overflows at the right or bottom.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  const DWORD command = menu.DoMenu(x, y);
  // The items are released before the command runs, since a command may open a message box or stop
  // the project.
  menu.DeallocateItems();
  DoTrayCommand(command);
}

}  // namespace qk_main
