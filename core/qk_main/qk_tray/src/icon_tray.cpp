// The shared notification-area icon and its clients.
#include "qk_tray/icon_tray.h"

#include <cstdio>
#include <mutex>

#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "w32/message.h"

namespace qk_main {
qk_tray::CIconTray& IconTray = *new qk_tray::CIconTray;
}  // namespace qk_main

namespace qk_tray {

namespace {

// Only reports: the process goes on, so the caller has to leave its state usable. The flush brings
// the line out at once.
void ReportInternalError(const char* expression) {
  std::fprintf(stderr, "Assertion failed in module qk_tray: %s\n", expression);
  std::fflush(stderr);
}

}  // namespace

// Mind the sense of the argument: true makes the client inactive, false asks for it to become
// active.
void CTrayIcon::SetActive(bool deactivate) {
  if (Tray != nullptr) Tray->SetClientState(this, deactivate, false);
}

void CTrayIcon::SetTip(DWORD high, const char* text) {
  if (Tray != nullptr) Tray->SetTip(high, text);
}

void CTrayIcon::SetIcon(void* icon) {
  if (Tray != nullptr) Tray->SetIcon(icon);
}

// The shell reads the structure's size to know its layout, so it is set before any call can pass
// the data on.
CIconTray::CIconTray() { data_.cbSize = vshell::kNotifyIconDataSize; }

bool CIconTray::Holds(CTrayIcon* client) {
  vlist::CListElem* e = nullptr;
  for (bool ok = clients_.GetFirst(e); ok; ok = clients_.GetNext(e))
    if (e == client) return true;
  return false;
}

void CIconTray::SetIcon(void* icon) {
  data_.hIcon = icon;
  if (state_ & tsShown) Show(true);
}

void CIconTray::AddIcon(CTrayIcon* client, bool activate) {
  if (client == nullptr) return;
  // A client added twice is linked once, but the second call can still activate it.
  if (!Holds(client)) {
    clients_.Append(client);
    client->Tray = this;
  }
  if (activate) SetClientState(client, false, false);
}

// The client must be unlinked already, and it may not be touched after this call.
void CIconTray::Release(CTrayIcon* client) {
  if (client->FREEAllowed()) delete client;
}

void CIconTray::RemoveIcon(CTrayIcon* client) {
  // Locate also makes the client the list's current element, which is the one Remove then unlinks.
  if (client == nullptr || !clients_.Locate(client)) return;
  clients_.Remove();
  SetClientState(client, true, false);
  // A client kept by its owner no longer reaches the tray.
  client->Tray = nullptr;
  Release(client);
}

// Acts just on a change of state, so repeated calls do not disturb the count. With two clients the
// count goes 0, 1, 2 and back: the icon appears at the first step and goes at the last.
void CIconTray::SetClientState(CTrayIcon* client, bool deactivate, bool force) {
  if (client == nullptr) return;
  if (!deactivate && !client->IsActive()) {
    // A client that refuses is neither marked nor counted.
    if (!client->Activate()) return;
    client->State |= csActive;
    if (++activeCount_ == 1) Show(true);
  } else if (deactivate && client->IsActive()) {
    // The bit is cleared before the callback, so the client already sees itself as inactive there,
    // and a nested request to deactivate does nothing.
    client->State &= ~csActive;
    client->Deactivate(!force);
    if (activeCount_ == 0) {
      ReportInternalError("ActiveCount > 0");
      return;
    }
    if (--activeCount_ == 0) Show(false);
  }
}

// Adds the icon, updates it when it is already shown, or removes it. Hiding an icon that is not
// shown does nothing.
void CIconTray::Show(bool show) {
  // The shell identifies the icon by window and id, so both must be the same in each call.
  data_.hWnd = Hwnd();
  data_.uID = 0;
  if (show && !(state_ & tsShown)) {
    state_ |= tsShown;
    data_.uCallbackMessage = kMsgTrayCallback;
    data_.uFlags = vshell::NIF_MESSAGE;
    if (data_.szTip[0] != '\0') data_.uFlags |= vshell::NIF_TIP;
    if (data_.hIcon != nullptr) data_.uFlags |= vshell::NIF_ICON;
    vshell::Shell_NotifyIconA(vshell::NIM_ADD, &data_);
    // The version can be set only for an icon that exists, so this follows the add.
    if (vcore::OSInfo.Platform == vcore::kPlatformNT && vcore::OSInfo.Major >= kFirstVersionedMajor) {
      data_.uVersion = kShellVersion;
      vshell::Shell_NotifyIconA(vshell::NIM_SETVERSION, &data_);
    }
  } else if (show) {
    data_.uFlags = vshell::NIF_TIP | vshell::NIF_ICON;
    vshell::Shell_NotifyIconA(vshell::NIM_MODIFY, &data_);
  } else if (state_ & tsShown) {
    state_ &= ~tsShown;
    vshell::Shell_NotifyIconA(vshell::NIM_DELETE, &data_);
  }
}

void CIconTray::SetTip(DWORD high, const char* text) {
  rtbase::StrAssign(kTipHigh, data_.szTip, high, text == nullptr ? "" : text);
  // The tip may fill indexes 0 to 126, so the zero at 127 ends even the longest one.
  data_.szTip[kTipHigh + 1] = '\0';
  if (state_ & tsShown) Show(true);
}

// The clients stay in the list and can be activated again later.
void CIconTray::DeactivateAll() {
  vlist::CListElem* e = nullptr;
  for (bool ok = clients_.GetFirst(e); ok; ok = clients_.GetNext(e))
    SetClientState(static_cast<CTrayIcon*>(e), true, false);
}

bool CIconTray::ReceiveMsg(UINT msg, vwthread::WPARAM wParam, vwthread::LPARAM lParam, vwthread::LRESULT& result) {
  result = 0;
  if (msg == kMsgTrayCallback) {
    // The shell passes the mouse message in lParam, and that is all the second step needs.
    PostMessageA(kMsgTrayCommand, 0, lParam);
    return true;
  }
  if (msg == kMsgTrayCommand) {
    // A notification that arrives while one is dispatched (a client's
    // menu runs a loop of its own) is not dispatched again.
    if (state_ & tsDispatching) return true;
    // Stays set during the whole round, including any message loop that a client runs in
    // ProcessCommand.
    state_ |= tsDispatching;
    const UINT message = UINT(lParam);
    vlist::CListElem* e = nullptr;
    for (bool ok = clients_.GetFirst(e); ok; ok = clients_.GetNext(e)) {
      auto* client = static_cast<CTrayIcon*>(e);
      // Activity is tested at each client's turn, so one that an earlier client has just
      // deactivated is passed over.
      if (client->IsActive() && client->QueryIfCommand(message)) client->ProcessCommand(message);
    }
    state_ &= ~tsDispatching;
    return true;
  }
  return vwthread::CMessageHandler::ReceiveMsg(msg, wParam, lParam, result);
}

void CIconTray::Done() {
  vlist::CListElem* e = nullptr;
  // Starts from the head each time, because the element just handled is unlinked and may be freed.
  // Each round removes one, so the loop ends.
  while (clients_.GetFirst(e)) {
    clients_.Remove();
    auto* client = static_cast<CTrayIcon*>(e);
    SetClientState(client, true, true);
    client->Tray = nullptr;
    Release(client);
  }
  // Has to come before the base's Done, since removing the icon still needs the window's handle.
  Show(false);
  vwthread::CMessageHandler::Done();
}

void Init_() {
  static std::once_flag once;
  std::call_once(once, [] {
    vgr::Init_();
    view::Init_();
    vwthread::Init_();
  });
}

}  // namespace qk_tray
