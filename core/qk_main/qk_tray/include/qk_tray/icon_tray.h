// The process's one icon in the notification area, shared by clients: the
// icon is shown while at least one client is active and removed when the
// last one becomes inactive; a mouse event on the icon reaches the tray's
// hidden window as message 1280, is posted again as 1281 (so that clients
// run outside the shell's call) and is then offered to every active
// client that wants it.
//
// Ownership: the tray owns the clients it holds and frees those whose
// FREEAllowed allows it when they are removed or at Done. Threads: the GUI
// thread, which owns the tray's hidden window. Errors: deactivating an
// active client with the active count at 0 is an internal error, reported
// as "ActiveCount > 0" on stderr; nothing else fails.
#pragma once

#include <cstdint>

#include "ipclink/wthread.h"
#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vshell.h"

namespace qk_tray {

using qk::DWORD;
using qk::UINT;

// The callback message of the icon and the one it is posted again as.
inline constexpr UINT kMsgTrayCallback = 1280;
inline constexpr UINT kMsgTrayCommand = 1281;
// Highest index of the tip (127 characters and the terminator).
inline constexpr DWORD kTipHigh = 126;
// The shell version whose behaviour the tray asks for.
inline constexpr UINT kShellVersion = 3;
inline constexpr std::uint32_t kFirstVersionedMajor = 5;

// State bits of the tray.
inline constexpr DWORD tsShown = 1u << 0;
inline constexpr DWORD tsDispatching = 1u << 1;
// State bits of a client.
inline constexpr DWORD csActive = 1u << 0;

class CIconTray;

class CTrayIcon : public vlist::CListElem {
 public:
  CIconTray* Tray = nullptr;  // none until registered
  DWORD State = 0;

  virtual ~CTrayIcon() = default;

  // The client agrees to be active (the base refuses).
  virtual bool Activate() { return false; }
  // The client became inactive; next is false when it was forced.
  virtual void Deactivate(bool next) { (void)next; }
  // Whether the tray may free the client when removing it.
  virtual bool FREEAllowed() { return true; }
  // Whether the client wants the mouse message.
  virtual bool QueryIfCommand(UINT message) {
    (void)message;
    return false;
  }
  virtual void ProcessCommand(UINT message) { (void)message; }

  bool IsActive() const { return State & csActive; }
  // Forwarded to the tray (nothing before the client is registered).
  void SetActive(bool deactivate);
  void SetTip(DWORD high, const char* text);
  void SetIcon(void* icon);
};

class CIconTray : public vwthread::CMessageHandler {
 public:
  CIconTray();

  // The hidden window.
  DWORD Init() { return vwthread::CMessageHandler::Init(); }
  void SetIcon(void* icon);
  // Appends a client not yet held and registers it; activates it at once
  // when asked.
  void AddIcon(CTrayIcon* client, bool activate);
  // Unlinks a held client, deactivates it and frees it when it allows.
  void RemoveIcon(CTrayIcon* client);
  void SetClientState(CTrayIcon* client, bool deactivate, bool force);
  void Show(bool show);
  void SetTip(DWORD high, const char* text);
  void DeactivateAll();

  bool ReceiveMsg(UINT msg, vwthread::WPARAM wParam, vwthread::LPARAM lParam, vwthread::LRESULT& result) override;
  // Removes every client (forced), frees those that allow it, then the
  // hidden window goes.
  void Done() override;

  DWORD TrayState() const { return state_; }
  DWORD ActiveCount() const { return activeCount_; }
  const char* Tip() const { return data_.szTip; }
  void* Icon() const { return data_.hIcon; }
  bool Holds(CTrayIcon* client);

 private:
  void Release(CTrayIcon* client);

  DWORD state_ = 0;
  vshell::NOTIFYICONDATAA data_{};
  vlist::CList clients_;
  DWORD activeCount_ = 0;
};

// Runs the framework modules the tray needs (once).
void Init_();

}  // namespace qk_tray

namespace qk_main {
// The process's tray icon (never destroyed: it outlives every client).
extern qk_tray::CIconTray& IconTray;
}  // namespace qk_main
