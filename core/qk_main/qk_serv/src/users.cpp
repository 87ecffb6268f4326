// The one user manager of the process and its maker.
#include "qk_serv/users.h"

namespace qk_serv {

namespace {

TUserManagerMaker maker = nullptr;
CUserManager* manager = nullptr;

}  // namespace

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
