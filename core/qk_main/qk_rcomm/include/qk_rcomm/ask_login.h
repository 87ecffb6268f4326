// The login window through which the core, as a client, asks its own user
// for a name and a password when a remote server demands them: it shows
// which server asks ("Server": name and address) and takes the user's name
// and password ("Uživatel").
//
// Ownership: the window lives for the call. Threads: the GUI thread.
// Errors: anything but the confirmation answers vnet::stAuthorizationRefused
// and leaves the caller's buffers empty. The password is never logged.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_serv/user_manager.h"
#include "qk_serv/user_sheet.h"
#include "views/vwin.h"

namespace qk_rcomm {

using qk::DWORD;

// Longest server name and address shown, and longest name and password
// taken (characters).
inline constexpr DWORD kServerTextHigh = 127;
inline constexpr DWORD kLoginTextHigh = 63;

class CLoginWindow : public vwin::CWindow {
 public:
  vcont::CEditBox* NameBox = nullptr;
  qk_serv::CMaskedEditBox* PasswordBox = nullptr;
  char ServerName[kServerTextHigh + 1] = {};
  char ServerAddress[kServerTextHigh + 1] = {};
  qk_serv::COwnedViews Views;

  ~CLoginWindow() override;
  // serverName: the name the server's stream reports (UTF-16); address:
  // the address it reports, else the one written for the remote element.
  void Init(const char16_t* serverName, const char* address);
  void Done() override;
  // Command 33 (the close box) becomes Cancel.
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

 private:
  bool ended_ = false;
};

// Runs the window modally on the core's background: 0 with the name and
// password typed (at most 63 characters each, cut to the buffers), or
// vnet::stAuthorizationRefused. Without a display nobody could answer the
// window: the name and the password are the next two lines of the dialog
// script (vdlg::ScriptedAnswer), and without them the login is refused at
// once as a cancelled one, with a line in the error list.
DWORD AskLogin(const char16_t* serverName, const char* address, DWORD nameHigh, char* name, DWORD passwordHigh,
               char* password);
// Tests that play the user at the window of a headless run show it anyway.
void ShowLoginWindowHeadless(bool show);

}  // namespace qk_rcomm
