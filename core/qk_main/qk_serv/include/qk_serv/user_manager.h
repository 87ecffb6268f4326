// The login window of a running application and its two dialogs: the user
// manager (log in, log out, change a password, open the user list), the
// change-password dialog and the user-list dialog. The manager owns the
// user list, publishes the current user in qk_main::LoginLevel and
// qk_main::LoginName and validates names and passwords for other parts of
// the system (remote peers, distributed sections, the HTTP server).
//
// Passwords never reach a log, a status line, a box or the sheet; the
// entered password is wiped after every attempt.
//
// The list follows the machine store: a peer's login (ValidateUser) is
// checked against the list the store holds at that moment, and a timer
// takes a change of the store into the manager's own list within
// kStoreWatchMs (never while the user-list dialog edits it), after which
// the clients of the served elements that logged in as a user the change
// concerns are validated again and closed when the list no longer admits
// them (qk_main::RecheckClientLogins). A change made here and not yet
// written (the store could not be reached) stays until the store changes.
//
// Ownership: the manager owns its storage and its child views; the dialogs
// own their children and, for the user-list dialog, the backup entries.
// Threads: everything runs on the GUI thread except ValidateUser, which any
// thread may call. Every change of the list (dialogs, editor, imports,
// registry loads) holds the storage's lock, as ValidateUser does.
// Errors: a failed login keeps the previous user and shows a box.
#pragma once

#include <cstdint>

#include "qk_serv/user_data.h"
#include "qk_serv/user_sheet.h"
#include "qk_serv/users.h"
#include "views/vcont.h"
#include "views/vwin.h"
#include "w32/sync.h"

namespace qk_serv {

// Commands of the login window and its dialogs.
enum : DWORD {
  cmUserLogin = 4767,
  cmUserLogout = 4768,
  cmUserChangePassword = 4769,
  cmUserList = 4770,
  cmPasswordChanged = 305,
  cmInsertUserRow = 12590,
  cmDeleteUserRow = 12591,
  cmImportUsers = 12592,
  cmExportUsers = 12593,
};
// The login hot key (Alt+Ctrl+Space) as a key event's code.
inline constexpr std::uint32_t kLoginHotKey = 0x62000;
// The framework's question whether the program may end: kind and codes.
inline constexpr std::uint32_t kEndRequestKind = 0x4000;
inline constexpr std::uint32_t kEndRequestCode = 1;
inline constexpr std::uint32_t kEndSessionCode = 800;
// The period (ms) and the timer's id of the watch over the machine store.
inline constexpr std::uint32_t kStoreWatchMs = 1000;
inline constexpr std::uint32_t kStoreWatchTimerId = 1;
// Highest index of the entered texts and the status text.
inline constexpr DWORD kEnteredHigh = 63;
inline constexpr DWORD kStatusTextHigh = 79;

// While set, the hot key and the system instrument's login procedures do
// nothing.
extern qk::BYTE LoginDisabled;

// An edit box that shows a star for every character (a password field).
class CMaskedEditBox : public vcont::CEditBox {
 public:
  void PaintView() override;
};

// The storage's lock, held for the lifetime of the object.
class CUserListLock {
 public:
  explicit CUserListLock(w32::CRITICAL_SECTION* lock) : lock_(lock) {
    if (lock_ != nullptr) w32::EnterCriticalSection(lock_);
  }
  ~CUserListLock() {
    if (lock_ != nullptr) w32::LeaveCriticalSection(lock_);
  }
  CUserListLock(const CUserListLock&) = delete;
  CUserListLock& operator=(const CUserListLock&) = delete;

 private:
  w32::CRITICAL_SECTION* lock_;
};

// Hashes the plaintext passwords of a storage that lock guards, the
// hashing done outside the lock: each password still as it was when its
// hash is ready takes it. FALSE when one could not be hashed.
bool HashStoredPasswords(CUserDataStorage& storage, w32::CRITICAL_SECTION* lock);

class CUserManagerWindow : public vwin::CWindow, public CUserManager {
 public:
  CUserDataStorage* Storage = nullptr;  // owned
  bool Invisible = false;
  vcont::CEditBox* NameField = nullptr;
  CMaskedEditBox* PasswordField = nullptr;
  vcont::CButton* UsersButton = nullptr;
  vcont::CButton* OkButton = nullptr;
  vcont::CStaticText* StatusLine = nullptr;
  char StatusText[kStatusTextHigh + 1] = {};
  char EnteredName[kEnteredHigh + 1] = {};
  char EnteredPassword[kEnteredHigh + 1] = {};
  // Guards the storage against ValidateUser on other threads.
  w32::CRITICAL_SECTION Lock{};
  COwnedViews Views;

  CUserManagerWindow() = default;
  ~CUserManagerWindow() override;

  // --- The user manager ----------------------------------------------------------------------
  void Init(qk_comp::CCompiler* compiler) override;
  void ShowMinimized() override;
  void SetInvisible(bool invisible) override;
  DWORD ValidateUser(DWORD nameHigh, const char* name, DWORD passwordHigh, const char* password) override;
  void GetActualUser(DWORD& level, DWORD nameHigh, char* name, DWORD fullHigh, char* fullName) override;
  // Passes a login event (lnLoginSucceeded, lnLoginFailed, lnLogout) to
  // the project manager.
  void Notify(DWORD code, DWORD nameHigh, const char* name, DWORD passwordHigh, const char* password);
  virtual void SetStatusText();

  // --- The window ----------------------------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void StateChanged(std::uint32_t flags) override;

  // The commands (also reached through ReceiveEvent). Login answers
  // whether it succeeded.
  bool Login();
  void Logout();
  void ChangePassword();
  void ShowUserList();
  // Takes a change of the machine store's list (the watch's tick); false
  // when there was none to take.
  bool TakeStoreChanges();

 private:
  bool ready_ = false;
  bool listShown_ = false;  // the user-list dialog edits the entries
  void RaiseFromHotKey();
  void WipeEntered();
};

// The change-password dialog for one user (the name entered at the last
// login attempt). Exec ends with cmPasswordChanged or cmCancel.
class CChangePasswordWindow : public vwin::CWindow {
 public:
  char UserName[kEnteredHigh + 1] = {};
  char OldPassword[kEnteredHigh + 1] = {};
  char NewPassword[kEnteredHigh + 1] = {};
  char RepeatedPassword[kEnteredHigh + 1] = {};
  CUserDataStorage* Storage = nullptr;  // not owned
  w32::CRITICAL_SECTION* Lock = nullptr;
  CMaskedEditBox* OldField = nullptr;
  CMaskedEditBox* NewField = nullptr;
  CMaskedEditBox* RepeatField = nullptr;
  COwnedViews Views;

  ~CChangePasswordWindow() override;
  void Done() override;

  void Init(std::int32_t x, std::int32_t y, const char* userName, CUserDataStorage* storage,
            w32::CRITICAL_SECTION* lock);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  // OK: the check and the change; TRUE when the password was changed.
  bool Confirm();

 private:
  bool ended_ = false;
  void Wipe();
};

// The user-list dialog: the editor on the storage; OK keeps the changes,
// Cancel puts the entries back as they were when the dialog opened.
class CUserListWindow : public vwin::CWindow {
 public:
  CUserDataStorage* Storage = nullptr;  // not owned
  w32::CRITICAL_SECTION* Lock = nullptr;
  vlist::CList Backup;                  // copies of the entries, owned
  CUserDataEditor* Editor = nullptr;
  COwnedViews Views;

  ~CUserListWindow() override;
  void Init(std::int32_t x, std::int32_t y, CUserDataStorage* storage, w32::CRITICAL_SECTION* lock);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  void Done() override;
  // OK and Cancel without ending a modal run.
  void Keep();
  void Restore() override;
  // Before OK writes the list: each user without a password is given one
  // in the user's password box (the old password empty); false, after a
  // box naming the user, when one is left without.
  bool GivePasswords();

 private:
  bool ended_ = false;
};

// The maker entered by default: a new login window manager.
CUserManager* MakeLoginWindowManager();

// The system instrument's login procedures reach the window through a link
// (qk_sys::SetLoginLink): Init installs it, Done removes it. One window at
// a time; a second one is not linked. GUI thread.
void InstallLoginLink(CUserManagerWindow* window);
void RemoveLoginLink(CUserManagerWindow* window);

}  // namespace qk_serv
