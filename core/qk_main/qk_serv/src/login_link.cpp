// The login procedures' link to the login window: the system instrument's
// `system` procedures reach the user manager of a running application
// through qk_sys::ILoginLink, which the login window installs while it is
// set up and removes when it is done.
#include <cstring>

#include "qk_serv/user_manager.h"
#include "qk_sys/procedure_groups.h"

namespace qk_serv {

namespace {

class CLoginWindowLink : public qk_sys::ILoginLink {
 public:
  CUserManagerWindow* Window = nullptr;
  qk_sys::ILoginLink* Previous = nullptr;

  bool HasUserManager() override { return Window != nullptr; }
  DWORD ValidateUser(const char* name, const char* password) override {
    return Window->ValidateUser(DWORD(std::strlen(name)), name, DWORD(std::strlen(password)), password);
  }
  void GetActualUser(DWORD& level, DWORD nameHigh, char* name, DWORD fullHigh, char* fullName) override {
    Window->GetActualUser(level, nameHigh, name, fullHigh, fullName);
  }
  void SetStatusText() override { Window->SetStatusText(); }
  void Notify(DWORD code, const char* name, const char* password) override {
    Window->Notify(code, DWORD(std::strlen(name)), name, DWORD(std::strlen(password)), password);
  }
  void ShowLoginWindow() override {
    Window->Restore();
    Window->Show();
    if (Window->Owner != nullptr) Window->Owner->MoveToFirst(Window);
    Window->Select();
  }
  void HideLoginWindow() override {
    Window->Hide();
    Window->Minimize();
  }
};

// The one login window of the process has the one link.
CLoginWindowLink gWindowLink;

}  // namespace

void InstallLoginLink(CUserManagerWindow* window) {
  if (gWindowLink.Window != nullptr) return;
  gWindowLink.Window = window;
  gWindowLink.Previous = qk_sys::SetLoginLink(&gWindowLink);
}

void RemoveLoginLink(CUserManagerWindow* window) {
  if (gWindowLink.Window != window) return;
  qk_sys::ILoginLink* current = qk_sys::SetLoginLink(gWindowLink.Previous);
  if (current != &gWindowLink) qk_sys::SetLoginLink(current);  // another link came later: keep it
  gWindowLink.Window = nullptr;
  gWindowLink.Previous = nullptr;
}

}  // namespace qk_serv
