// The run-project window and the plug-ins' progress bar base.
#include "qk_main/run_window.h"

#include <algorithm>
#include <string>

#include "qk/cp1250.h"
#include "qk_main/automaton.h"
#include "qk_main/core.h"
#include "qk_main/project_manager.h"
#include "rtbase/case.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace qk_main {

using namespace qk::literals;

namespace {

// Texts of the phase lines, indexed by phase.
const char* RwPhaseText(DWORD phase) {
  // Entry 0 is a filler: phases count from 1, so a phase number indexes the table directly.
  static const char* const texts[kRunWindowPhases + 1] = {
      "",
      "překlad dat"_cz,
      "kontrola dat"_cz,
      "překlad přístrojů"_cz,
      "kontrola přístrojů"_cz,
      "kontrola procedur"_cz,
      "inicializace"_cz,
      "spuštění"_cz,
      "příprava zastavení"_cz,
      "zastavení"_cz,
      "ukončení"_cz,
  };
  return phase <= kRunWindowPhases ? texts[phase] : "";
}

// The success text agrees with the phase's noun.
const char* RwSuccessText(DWORD phase) {
  // Czech grammar picks the ending: masculine for 1 and 3 ("překlad"), neuter for 7, 9 and 10
  // ("spuštění", "zastavení", "ukončení"), feminine for the rest. A phase whose text changes may
  // have to move to another case here.
  switch (phase) {
    case 1:
    case 3: return "úspěšně ukončen"_cz;
    case 7:
    case 9:
    case 10: return "úspěšně ukončeno"_cz;
    default: return "úspěšně ukončena"_cz;
  }
}

const char* const kStatusInit = "inicializace"_cz;
const char* const kStatusNetwork = "inicializace sítě"_cz;
const char* const kStatusWaiting = "čeká se na vzdálené moduly"_cz;
const char* const kPrefixPreparing = "připravuje se "_cz;
const char* const kPrefixOpening = "otevírá se "_cz;
const char* const kPrefixTranslating = "překládá se "_cz;
const char* const kInitialStatus = "...";
const char* const kEllipsis = "...";
const char* const kStopButton = "Zastavit";
const char* const kTitleStart = "Quorvik Lab - spuštění"_cz;
const char* const kTitleStop = "Quorvik Lab - zastavení"_cz;

// Start phases run from 1 to 7 and stop phases from 8 to 10; Init tells the two kinds of window
// apart by this border alone.
constexpr DWORD kRwLastStartPhase = 7;
constexpr DWORD kRwLastStopPhase = 10;
constexpr DWORD kRwFirstStopPhase = 8;
constexpr std::int32_t kRwMargin = 10;
constexpr std::int32_t kRwGap = 8;
constexpr std::int32_t kRwBarDepth = 20;
constexpr std::int32_t kRwButtonWidth = 90;
constexpr std::int32_t kRwButtonDepth = 24;
constexpr DWORD kRwWindowStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsDialog;

std::int32_t RwTextWidth(const char* text) {
  return vgr::GetTextW(vgr::DefaultFont(), static_cast<std::uint32_t>(std::char_traits<char>::length(text)), text);
}

}  // namespace

void CRunProjectWindow::Init(CMainProjectManager* manager, DWORD firstPhase) {
  vstock::Init_();  // the check icon
  manager_ = manager;
  first_ = firstPhase == 0 ? 1 : firstPhase;
  const bool stop = first_ >= kRwFirstStopPhase;
  last_ = stop ? kRwLastStopPhase : kRwLastStartPhase;
  // This can apply to a stop window alone: a first phase of 12 becomes 10, which leaves one line.
  if (first_ > last_) first_ = last_;
  baseTitle_ = stop ? kTitleStop : kTitleStart;
  AssignText(kRunWindowTitleHigh, title_, kRunWindowTitleHigh, baseTitle_);

  // Columns: the icon, the widest phase text, the status as wide as the
  // widest status text.
  std::int32_t phaseWidth = 0;
  for (DWORD p = first_; p <= last_; ++p) phaseWidth = std::max(phaseWidth, RwTextWidth(RwPhaseText(p)));
  // The column is measured by this text, and SetStatusText does not fit a text to the width. A
  // fixed status text wider than this one would need the measure changed too.
  statusWidth_ = RwTextWidth(kStatusWaiting);
  const std::int32_t phaseX = kRwMargin + kRunWindowIconSize + kRwGap;
  const std::int32_t statusX = phaseX + phaseWidth + kRwGap;
  const std::int32_t width = statusX + statusWidth_ + kRwMargin;
  const std::int32_t lineDepth = kRunWindowLineStep - 2;
  const std::int32_t linesBottom = kRunWindowLineTop + static_cast<std::int32_t>(last_ - first_ + 1) * kRunWindowLineStep;
  const std::int32_t barY = linesBottom + kRwGap;
  const std::int32_t buttonY = barY + kRwBarDepth + kRwGap;
  const std::int32_t depth = buttonY + kRwButtonDepth + kRwMargin;

  // Centred horizontally in the work area, its centre at three quarters of
  // the work area's height.
  const vcore::TRect place{(vcore::ScreenWidth - width) / 2, vcore::ScreenDepth * 3 / 4 - depth / 2, width, depth};
  vwin::CWindow::Init(place, kRwWindowStyle, title_);
  // The size worked out above is that of the client area. The window is created with it as the
  // outer size, then enlarged by what the frame took: a width of 400 that leaves 392 inside
  // becomes 408.
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  NewRect(vcore::TRect{place.x, place.y, width + (width - cw), depth + (depth - ch)});
  SetWinIcon(static_cast<vgr::TIcon>(DefaultIconHandle), static_cast<vgr::TIcon>(DefaultIconHandleBig));

  for (DWORD p = first_; p <= last_; ++p) {
    // The lines are indexed by phase, while the row on the screen counts from first_: in a stop
    // window starting at 8, phase 9 uses lines_[9] and stands on the second row. Entries outside
    // first_ to last_ stay without controls, which is why the other methods ask HasLine before
    // touching one.
    TLine& line = lines_[p];
    const std::int32_t y = kRunWindowLineTop + static_cast<std::int32_t>(p - first_) * kRunWindowLineStep;
    line.Icon.Init(vcore::TRect{kRwMargin, y + (lineDepth - kRunWindowIconSize) / 2, kRunWindowIconSize,
                                kRunWindowIconSize},
                   nullptr);
    line.PhaseText.Init(vcore::TRect{phaseX, y, phaseWidth, lineDepth}, RwPhaseText(p));
    AssignText(kRunWindowStatusHigh, line.StatusText, 3, kInitialStatus);
    line.Status.Init(vcore::TRect{statusX, y, statusWidth_, lineDepth}, line.StatusText);
    Register(&line.Icon);
    Register(&line.PhaseText);
    Register(&line.Status);
  }
  bar_.Init(vcore::TRect{kRwMargin, barY, width - 2 * kRwMargin, kRwBarDepth}, 0);
  Register(&bar_);
  button_.Init(vcore::TRect{(width - kRwButtonWidth) / 2, buttonY, kRwButtonWidth, kRwButtonDepth},
               stop ? kStopButton : vmsg::__Cancel, vcore::cmCancel, true);
  // The button's cmCancel comes back to this window, where ReceiveEvent turns it into a stop
  // request.
  button_.Receiver = this;
  Register(&button_);
  // Done deletes the peer and Finish posts to it only if this succeeded.
  peer_ = CreatePeerWindow();
}

void CRunProjectWindow::Done() {
  if (peer_) DeletePeerWindow();
  // Cleared so that a later Finish posts nothing to the deleted window.
  peer_ = false;
  vwin::CWindow::Done();
}

void CRunProjectWindow::SetTitleFile(const char* path) {
  // Built afresh from baseTitle_ each time, so a second call replaces the path and does not append
  // to it.
  const std::string title = vwin::CreateTitleString(baseTitle_, path, false, kRunWindowTitleHigh);
  AssignText(kRunWindowTitleHigh, title_, static_cast<DWORD>(title.size()), title.c_str());
  SetWinTitle(title_);
}

// Changes a line's status and repaints it, unless the text is the same as before. The new text
// first goes through a buffer of the stored text's size, and that buffer starts zeroed because the
// compare covers its full length, bytes past the terminator included.
void CRunProjectWindow::SetStatusText(TLine& line, const char* text) {
  char next[kRunWindowStatusHigh + 1] = {};
  AssignText(kRunWindowStatusHigh, next, kRunWindowStatusHigh, text);
  if (std::char_traits<char>::compare(next, line.StatusText, kRunWindowStatusHigh + 1) == 0) return;
  AssignText(kRunWindowStatusHigh, line.StatusText, kRunWindowStatusHigh, next);
  line.Status.SetText(line.StatusText);  // repaints
}

// Shows the prefix with the lower-case name of the module that owns the element, or of the element
// itself if it has no owner. Without an element the prefix stands alone.
void CRunProjectWindow::ModuleStatus(TLine& line, const char* prefix, CProjectElement* element) {
  char name[kRunWindowStatusHigh + 1] = {};
  if (element != nullptr) {
    CProjectElement* module = element->OwnerModule != nullptr ? element->OwnerModule : element;
    char id[qk_tool::kNamePartHigh + 1] = {};
    module->GetId(qk_tool::kNamePartHigh - 1, id);
    AssignText(kRunWindowStatusHigh, name, qk_tool::kNamePartHigh, id);
    rtbase::StrLower(kRunWindowStatusHigh, name);
  }
  std::string text = std::string(prefix) + name;
  if (RwTextWidth(text.c_str()) > statusWidth_) {
    // The prefix goes first; a name still too wide loses its end.
    text = name;
    if (RwTextWidth(text.c_str()) > statusWidth_) {
      while (!text.empty() && RwTextWidth((text + kEllipsis).c_str()) > statusWidth_) text.pop_back();
      text += kEllipsis;
    }
  }
  SetStatusText(line, text.c_str());
}

void CRunProjectWindow::SetPhaseStatus(DWORD phase, DWORD status, CProjectElement* element) {
  // Recorded before the line check, so the current phase is known even when this window has no
  // line for it.
  phase_ = phase;
  if (!HasLine(phase)) return;
  TLine& line = lines_[phase];
  switch (status) {
    case psInitializing: SetStatusText(line, kStatusInit); break;
    case psNetworkInit: SetStatusText(line, kStatusNetwork); break;
    case psWaitingForRemote: SetStatusText(line, kStatusWaiting); break;
    case psPreparing: ModuleStatus(line, kPrefixPreparing, element); break;
    case psOpening: ModuleStatus(line, kPrefixOpening, element); break;
    case psTranslating: ModuleStatus(line, kPrefixTranslating, element); break;
    case psSucceeded:
      // The check icon is set once per line, and a later status changes the text but leaves the
      // check in place.
      if (!line.Checked) {
        line.Checked = true;
        line.Icon.SetIcon(vstock::siconLBCheck1);
      }
      SetStatusText(line, RwSuccessText(phase));
      break;
    default: break;
  }
}

const char* CRunProjectWindow::StatusText(DWORD phase) const {
  return HasLine(phase) ? lines_[phase].StatusText : "";
}

bool CRunProjectWindow::Checked(DWORD phase) const { return HasLine(phase) && lines_[phase].Checked; }

// Starts a new bar at value 0 with its own maximum and label; a null text counts as an empty
// label. BarDone uses the same path to reset the bar.
void CRunProjectWindow::BarInit(DWORD high, const char* text, DWORD maximum) {
  AssignText(kRunWindowLabelHigh, barLabel_, high, text != nullptr ? text : "");
  bar_.SetMax(maximum);
  bar_.SetValue(0);
  bar_.SetLabel(barLabel_);
}

void CRunProjectWindow::BarUpdate(DWORD value) {
  bar_.SetValue(value);
  if (bar_.IsVisible()) bar_.InvalidateView();
}

void CRunProjectWindow::BarDone() { BarInit(0, "", 0); }

// Waits until the run finishes, is stopped or the program terminates; any other modal result
// starts the modal loop again. Without a background view there is nothing to wait in, and the
// answer is kRunWindowStopped at once.
DWORD CRunProjectWindow::RunModal(view::CNodeView* background) {
  InvalidateView();
  DWORD result = kRunWindowStopped;
  if (background != nullptr) {
    do {
      result = background->RunModal(this, view::rmAsIs);
    } while (result != kRunWindowFinished && result != kRunWindowStopped && !view::Terminating());
  }
  // A pressed stop wins over a finish that arrived in the meantime, so the caller learns of the
  // user's wish.
  if (manager_ != nullptr && (manager_->State & pmStopPressed) != 0) return kRunWindowStopped;
  return result;
}

// The end goes through the message queue: the caller returns first, and ReceiveMsg ends the modal
// loop when the message is dispatched.
void CRunProjectWindow::Finish() {
  finished_ = true;
  if (peer_) w32::PostMessageW(GetHWnd(), kMsgRunWindowFinished, 0, 0);
}

void CRunProjectWindow::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0 &&
      (event->Code == vcore::cmCancel || event->Code == vcore::cmClose)) {
    // Stop (also the close box): the manager gives up, the run ends.
    if (manager_ != nullptr) {
      // The flag outlives the window: CheckStopRequest answers true while it is set, and
      // StopProject clears it at its end. RunModal reads it as well.
      manager_->State |= pmStopPressed;
      if (manager_->ContinueEvent != nullptr) w32::ResetEvent(manager_->ContinueEvent);
    }
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  if ((event->Kind & vcore::evKeyDown) != 0 && vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE) {
    // Escape makes long compile steps give up, nothing more.
    if (manager_ != nullptr && manager_->ContinueEvent != nullptr) w32::ResetEvent(manager_->ContinueEvent);
    StopEvent(event);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

qk::BOOL CRunProjectWindow::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (msg == kMsgRunWindowFinished) {
    result = 0;
    EndModal(kRunWindowFinished);
    return 1;
  }
  return vwin::CWindow::ReceiveMsg(msg, wParam, lParam, result);
}

void CAbstractBarGraphManager::SetBarMode(DWORD mode) { BarMode = mode; }
void CAbstractBarGraphManager::BarInit(DWORD, const char*, DWORD, const char*, DWORD, const char*, DWORD) {}
void CAbstractBarGraphManager::BarUpdate(DWORD) {}
void CAbstractBarGraphManager::BarDone() {}
// Counts from IncrementBase and not from the last call: with a base of 40, a delta of 5 reports
// 45, and a following delta of 6 reports 46.
void CAbstractBarGraphManager::BarIncrement(DWORD delta) { BarUpdate(IncrementBase + delta); }

}  // namespace qk_main
