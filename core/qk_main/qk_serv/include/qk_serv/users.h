// The user manager as the compiler reaches it: the one login window of a
// running application, which owns the user list and publishes the level
// and name of the user logged in (qk_main::LoginLevel, qk_main::LoginName).
// The runtime services provide the class and enter its maker; the
// compiler's login settings make the one user manager through it.
//
// Ownership: the user manager made is the process's until ForgetUserManager.
// Threads: made and set up on the GUI thread. Errors: MakeUserManager gives
// null when no maker is entered.
#pragma once

namespace qk_comp {
class CCompiler;
}

namespace qk_serv {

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
