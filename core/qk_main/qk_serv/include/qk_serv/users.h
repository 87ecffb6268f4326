// The user manager as the compiler reaches it: the one login window of a
// running application, which owns the user list and publishes the level
// and name of the user logged in (qk_main::LoginLevel, qk_main::LoginName).
// The runtime services provide the class and enter its maker; the
// compiler's login settings make the one user manager through it.
//
// Ownership: the user manager made is the process's until ForgetUserManager.
// Threads: made and set up on the GUI thread; ValidateUser may be called
// from any thread. Errors: MakeUserManager gives null when no maker is
// entered.
#pragma once

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_serv {

using qk::DWORD;

// The login event the user manager passes to the project manager's
// NotifyEvent: event kLoginNotifyEvent, value the code, object the address
// of a TLoginEvent that lives for the call.
inline constexpr DWORD kLoginNotifyEvent = 25;
enum : DWORD {
  lnLoginSucceeded = 2,
  lnLoginFailed = 3,
  lnLogout = 4,
};
struct TLoginEvent {
  const char* Name;
  const char* Password;
};

class CUserManager {
 public:
  virtual ~CUserManager() = default;
  // Builds the login window and loads the user list (the compiler is not
  // used beyond that).
  virtual void Init(qk_comp::CCompiler* compiler) = 0;
  // Registers the login window with the background view, minimised, and
  // shows it.
  virtual void ShowMinimized() = 0;
  // True hides the window and keeps it hidden; false shows it.
  virtual void SetInvisible(bool invisible) = 0;
  // The access level of the user with this name and password, 0 for the
  // administrator, 0xFFFFFFFF for none (the base knows no users). Does not
  // change who is logged in. Thread-safe.
  virtual DWORD ValidateUser(DWORD nameHigh, const char* name, DWORD passwordHigh, const char* password);
  // The user logged in: level, name and full name (the base: LoginName,
  // no full name and LoginLevel). GUI thread.
  virtual void GetActualUser(DWORD& level, DWORD nameHigh, char* name, DWORD fullHigh, char* fullName);
};

// The user manager that exists, null when none does.
CUserManager* GetUserManager();
// Makes the user manager with the maker entered and keeps it as the one
// that exists; null without a maker.
CUserManager* MakeUserManager();
// The maker of the user manager (null: none); the previous one is returned.
using TUserManagerMaker = CUserManager* (*)();
TUserManagerMaker SetUserManagerMaker(TUserManagerMaker maker);
// Forgets (and deletes) the user manager that exists.
void ForgetUserManager();

}  // namespace qk_serv
