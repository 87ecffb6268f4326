// The one user manager of the process and its maker.
#include "qk_serv/users.h"

#include <cstring>
#include <string>

#include "qk_main/session.h"
#include "qk_serv/user_data.h"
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
  const std::string current(qk_main::LoginName, strnlen(qk_main::LoginName, sizeof qk_main::LoginName));
  AssignUserText(nameHigh, name, current.c_str());
  AssignUserText(fullHigh, fullName, "");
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
