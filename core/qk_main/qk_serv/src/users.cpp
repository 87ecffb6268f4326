// The one user manager of the process and its maker.
#include "qk_serv/users.h"

#include <cstring>

#include "qk_main/session.h"
#include "qk_serv/user_manager.h"
#include "rtbase/str.h"

namespace qk_serv {

namespace {

// The login window of the runtime services, unless a caller enters another.
TUserManagerMaker maker = MakeLoginWindowManager;
CUserManager* manager = nullptr;

}  // namespace

DWORD CUserManager::ValidateUser(DWORD, const char*, DWORD, const char*) { return qk_main::kNobodyLoggedIn; }

void CUserManager::GetActualUser(DWORD& level, DWORD nameHigh, char* name, DWORD fullHigh, char* fullName) {
  level = qk_main::LoginLevel;
  rtbase::StrAssign(nameHigh, name, qk_main::kLoginNameHigh, qk_main::LoginName);
  rtbase::StrAssign(fullHigh, fullName, 0, "");
}

CUserManager* GetUserManager() { return manager; }

CUserManager* MakeUserManager() {
  if (manager == nullptr && maker != nullptr) manager = maker();
  return manager;
}

TUserManagerMaker SetUserManagerMaker(TUserManagerMaker m) {
  const TUserManagerMaker previous = maker;
  maker = m;
  return previous;
}

void ForgetUserManager() {
  delete manager;
  manager = nullptr;
}

}  // namespace qk_serv
