// The login window, the change-password dialog and the user-list dialog.
#include "qk_serv/user_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_main/elements.h"
#include "qk_main/project_manager.h"
#include "qk_main/session.h"
#include "qk_serv/run_messages.h"
#include "qk_serv/user_sheet.h"
#include "qk_ipc/userlist.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vdlg.h"
#include "views/vcore.h"

namespace qk_serv {

qk::BYTE LoginDisabled = 0;

namespace {

// The error of the user-list dialog's OK while a user has no password; the
// user's name follows on the next line.
const char* const kUserWithoutPassword = "Uživatele bez hesla nelze uložit, zadejte mu heslo:"_cz;

// Geometry of the login window.
constexpr std::int32_t kLoginWidth = 500, kLoginHeight = 120;
constexpr std::uint32_t kLoginOptions = 4626 | (1u << 9);
constexpr std::int32_t kFieldX = 65, kFieldWidth = 245, kUserButtonWidth = 80, kUserButtonHeight = 23;
constexpr std::int32_t kUserLineHeight = 18;
constexpr std::int32_t kLeftButtonsX = 320, kRightButtonsX = 410;
constexpr std::int32_t kIconX = 12, kIconY = 40;
// Geometry of the dialogs.
constexpr std::int32_t kPasswordWidth = 300, kPasswordHeight = 120;
constexpr std::uint32_t kDialogOptions = 2818;
constexpr std::int32_t kListWidth = 520, kListHeight = 400, kListEditorHeight = 370;
constexpr std::int32_t kListButtonsY = 375;
// The event hook sees every key.
constexpr std::uint32_t kHookMode = vcore::evKeyDown;
// Hot-key characters of the login window's buttons that are not the first.
constexpr DWORD kLogoutHotPos = 1, kUsersHotPos = 3;
// Decimal digits of a 32-bit level.
constexpr DWORD kLevelDigitsHigh = 10;

const char* kLoginSection = "login";
const char* kCommonSection = "common";

bool SameUserText(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// What a typed password is checked against: the stored password (a hash,
// or a plaintext not yet written) of an entry, copied under the lock so
// that the slow check runs outside it.
struct TPasswordCandidate {
  std::string stored;
  DWORD level = kNoUserLevel;
  std::string name;
  bool admin = false;  // the administrator's password, not an entry's
};

void WipeCandidates(std::vector<TPasswordCandidate>& candidates) {
  for (TPasswordCandidate& c : candidates) qk_ipc::WipeUserText(c.stored);
  candidates.clear();
}

// The entries of a name, in list order; the caller holds the lock.
std::vector<TPasswordCandidate> CandidatesOf(const CUserDataStorage& storage, const char* name) {
  std::vector<TPasswordCandidate> found;
  for (vlist::CListElem* e = storage.List.first; e != nullptr; e = e->next) {
    auto* u = static_cast<CUserListElem*>(e);
    if (SameUserText(u->Name, name)) found.push_back({u->Password, u->Level, u->Name});
  }
  return found;
}

// The same of a list as the store holds it.
std::vector<TPasswordCandidate> CandidatesOf(const qk_ipc::TUserList& list, const char* name) {
  std::vector<TPasswordCandidate> found;
  for (const qk_ipc::TUserRecord& u : list.users)
    if (u.name == name) found.push_back({u.password, u.level, u.name});
  return found;
}

// The first candidate whose password typed is; null when none.
const TPasswordCandidate* Matching(const std::vector<TPasswordCandidate>& candidates, const char* typed) {
  for (const TPasswordCandidate& c : candidates)
    if (UserPasswordMatches(c.stored.c_str(), typed)) return &c;
  return nullptr;
}

void Wipe(char* text, std::size_t size) { std::memset(text, 0, size); }

// A runtime text of a section by key, with its default.
std::string RunMsgText(const char* section, const char* key, const char* defaultText) {
  qk_main::RunMsgScanner.Scanner.SetSection(DWORD(std::strlen(section)), section);
  return qk_main::RunMsgScanner.GetKeyPMsg(DWORD(std::strlen(key)), key, DWORD(std::strlen(defaultText)),
                                           defaultText);
}
std::string LoginText(const char* key, const char* defaultText) { return RunMsgText(kLoginSection, key, defaultText); }

// The caption of a button with the position of its underlined hot-key
// character (the key followed by "P"; the default when absent).
struct TCaption {
  std::string Text;
  std::int32_t HotPos;
};
TCaption RunMsgCaption(const char* section, const char* key, const char* defaultText, DWORD defaultPos) {
  TCaption c{RunMsgText(section, key, defaultText), 0};
  const std::string posKey = std::string(key) + "P";
  c.HotPos = std::int32_t(qk_main::RunMsgScanner.GetKeyHotPos(DWORD(posKey.size()), posKey.c_str(), defaultPos));
  return c;
}
TCaption LoginCaption(const char* key, const char* defaultText, DWORD defaultPos = 0) {
  return RunMsgCaption(kLoginSection, key, defaultText, defaultPos);
}
TCaption CommonCaption(const char* key, const char* defaultText) {
  return RunMsgCaption(kCommonSection, key, defaultText, 0);
}

vcont::CButton* AddUserButton(COwnedViews& views, view::CNodeView* owner, std::int32_t x, std::int32_t y, const TCaption& caption,
                          DWORD command, bool isDefault = false) {
  auto* b = new vcont::CButton;
  b->Init(vcore::TRect{x, y, kUserButtonWidth, kUserButtonHeight}, caption.Text.c_str(), command, isDefault);
  b->SetHotPos(caption.HotPos);
  return views.Add(owner, b);
}

template <class Box>
Box* AddUserField(COwnedViews& views, view::CNodeView* owner, std::int32_t x, std::int32_t y, std::int32_t width, const std::string& label,
              std::int32_t labelY) {
  auto* box = new Box;
  box->Init(vcore::TRect{x, y, width, kUserLineHeight + 2}, kEnteredHigh, "");
  auto* text = new vcont::CSelectableText;
  text->Init(vcore::TRect{x, labelY, width, kUserLineHeight}, label.c_str(), box);
  views.Add(owner, text);
  return views.Add(owner, box);
}

// The text of an edit box into a bounded buffer.
void ReadUserField(const vcont::CEditBox* box, DWORD high, char* text) {
  if (box == nullptr) {
    text[0] = 0;
    return;
  }
  const std::string& t = box->Text();
  AssignUserText(high, text, t.c_str());
}

void ClearUserField(vcont::CEditBox* box) {
  if (box != nullptr) box->SetText("");
}

// Whether a command event (either kind) with the code.
bool IsUserCommand(const vcore::TEvent* event, std::uint32_t code) {
  return (event->Kind & vcore::evAnyCommand) != 0 && event->Code == code;
}

void FreeUserList(vlist::CList& list) { list.DisposeList(); }

}  // namespace

// --- Masked edit box --------------------------------------------------------------------------

void CMaskedEditBox::PaintView() {
  // Paints the base's box with stars in place of the characters, then
  // puts the text back.
  std::string shown(text_.size(), '*');
  std::swap(shown, text_);
  vcont::CEditBox::PaintView();
  std::swap(shown, text_);
  std::fill(shown.begin(), shown.end(), '\0');
}

// --- Login window -------------------------------------------------------------------------------

CUserManager* MakeLoginWindowManager() { return new CUserManagerWindow; }

CUserManagerWindow::~CUserManagerWindow() { Done(); }

namespace {

// The login window whose list checks the peers that open local sections
// and modules, while it lives.
std::atomic<CUserManagerWindow*> validatingWindow{nullptr};

DWORD ValidateWithLoginWindow(const char* name, const char* password) {
  CUserManagerWindow* window = validatingWindow.load();
  if (window == nullptr) return kNoUserLevel;
  return window->ValidateUser(DWORD(std::strlen(name)), name, DWORD(std::strlen(password)), password);
}

}  // namespace

void CUserManagerWindow::Init(qk_comp::CCompiler*) {
  Storage = new CUserDataStorage;
  w32::InitializeCriticalSection(&Lock);
  ready_ = true;
  qk_main::LoginLevel = qk_main::kNobodyLoggedIn;
  AssignUserText(qk_main::kLoginNameHigh, qk_main::LoginName, "none");
  WipeEntered();
  {
    CUserListLock hold(&Lock);
    Storage->LoadDataFromRegistry();
  }

  std::string caption = LoginText("_UsersLogin", "Přihlášení uživatele"_cz);
  qk_main::CProjectElement* top = nullptr;
  if (qk_main::PProjectManager != nullptr && qk_main::PProjectManager->GetTopElement(top) && top != nullptr) {
    char id[qk_main::kLoginNameHigh * 8 + 1] = {};
    top->GetId(sizeof id - 1, id);
    caption += " - ";
    caption += id;
  }
  const vcore::TRect rect{vcore::ScreenWidth / 2 - kLoginWidth / 2, vcore::ScreenDepth / 2 - kLoginHeight / 2,
                          kLoginWidth, kLoginHeight};
  vwin::CWindow::Init(rect, kLoginOptions, caption.c_str());
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::LoginIconHandle), static_cast<vgr::TIcon>(qk_main::LoginIconHandleBig));

  auto* icon = new vcont::CIconView;
  icon->Init(vcore::TRect{kIconX, kIconY, 32, 32}, static_cast<vgr::TIcon>(qk_main::LoginIconHandleBig));
  Views.Add(this, icon);
  NameField = AddUserField<vcont::CEditBox>(Views, this, kFieldX, 25, kFieldWidth, LoginText("_Name", "Jméno"_cz), 5);
  PasswordField = AddUserField<CMaskedEditBox>(Views, this, kFieldX, 70, kFieldWidth, LoginText("_Password", "Heslo"_cz), 50);
  AddUserButton(Views, this, kLeftButtonsX, 8, LoginCaption("_Login", "Přihlášení"_cz), cmUserLogin);
  AddUserButton(Views, this, kLeftButtonsX, 36, LoginCaption("_Logout", "Odhlášení"_cz, kLogoutHotPos), cmUserLogout);
  AddUserButton(Views, this, kLeftButtonsX, 64, LoginCaption("_ChPass", "Změna hesla"_cz), cmUserChangePassword);
  UsersButton = AddUserButton(Views, this, kLeftButtonsX, 92, LoginCaption("_UsList", "Uživatelé"_cz, kUsersHotPos), cmUserList);
  UsersButton->SetDisable(true);
  OkButton = AddUserButton(Views, this, kRightButtonsX, 8, CommonCaption("_OK", vmsg_::_OK), vcore::cmOK, true);
  AddUserButton(Views, this, kRightButtonsX, 36, CommonCaption("_Close", vmsg_::_Close), vcore::cmClose);
  StatusLine = new vcont::CStaticText;
  AssignUserText(kStatusTextHigh, StatusText, "level: 4294967295  user: none");
  StatusLine->Init(vcore::TRect{kFieldX, 100, kFieldWidth, kUserLineHeight}, StatusText);
  Views.Add(this, StatusLine);
  view::RegisterEventHook(this, kHookMode);
  view::RegisterTimerId(this, kStoreWatchMs, kStoreWatchTimerId);
  InstallLoginLink(this);
  // Peers that open a local section or module are checked against this list.
  validatingWindow.store(this);
  qk_main::SetUserValidator(ValidateWithLoginWindow);
}

void CUserManagerWindow::ShowMinimized() {
  if (qk_main::PBackground != nullptr) qk_main::PBackground->Register(this);
  Minimize();
  Show();
}

void CUserManagerWindow::SetInvisible(bool invisible) {
  Invisible = invisible;
  if (invisible)
    Hide();
  else
    Show();
}

DWORD CUserManagerWindow::ValidateUser(DWORD nameHigh, const char* name, DWORD passwordHigh, const char* password) {
  if (!ready_ || name == nullptr || password == nullptr) return kNoUserLevel;
  const std::string n(name, rtbase::StrLength(nameHigh, name) > nameHigh ? nameHigh + 1 : rtbase::StrLength(nameHigh, name));
  std::string p(password,
                rtbase::StrLength(passwordHigh, password) > passwordHigh ? passwordHigh + 1
                                                                          : rtbase::StrLength(passwordHigh, password));
  DWORD level = kNoUserLevel;
  std::vector<TPasswordCandidate> candidates;
  // The list as the store holds it now: a change that the watch has not
  // taken yet counts already.
  qk_ipc::TUserList current;
  ReadMachineUserList(current);
  {
    CUserListLock hold(&Lock);
    const bool changed = UserListsDiffer(current, Storage->Stored);
    // "root" validates as the administrator only once an administrator
    // password is set (a fresh installation opens nothing to peers), and
    // else as the list's own "root" entries.
    candidates = changed ? CandidatesOf(current, n.c_str()) : CandidatesOf(*Storage, n.c_str());
    const std::string admin = changed ? current.admin : std::string(Storage->AdminPassword);
    if (n == "root" && !admin.empty()) candidates.insert(candidates.begin(), {admin, kAdminLevel, n, true});
  }
  current.Wipe();
  if (const TPasswordCandidate* c = Matching(candidates, p.c_str())) level = c->level;
  WipeCandidates(candidates);
  std::fill(p.begin(), p.end(), '\0');
  return level;
}

bool CUserManagerWindow::TakeStoreChanges() {
  if (!ready_ || listShown_) return false;
  qk_ipc::TUserList current;
  ReadMachineUserList(current);
  std::vector<std::string> changed;
  {
    CUserListLock hold(&Lock);
    const bool differs = UserListsDiffer(current, Storage->Stored);
    if (differs) {
      qk_ipc::TUserList before = Storage->Stored;
      Storage->LoadDataFromRegistry();
      changed = ChangedUserNames(before, Storage->Stored);
      before.Wipe();
    }
  }
  current.Wipe();
  if (changed.empty()) return false;
  SetStatusText();
  // The peers logged in as those users are checked against the new list.
  qk_main::RecheckClientLogins(changed);
  return true;
}

void CUserManagerWindow::GetActualUser(DWORD& level, DWORD nameHigh, char* name, DWORD fullHigh, char* fullName) {
  // The login name may fill its array without a terminator.
  const std::string current(qk_main::LoginName, strnlen(qk_main::LoginName, sizeof qk_main::LoginName));
  if (current == "root") {
    level = kAdminLevel;
    AssignUserText(nameHigh, name, "root");
    AssignUserText(fullHigh, fullName, "root");
    return;
  }
  if (Storage != nullptr) {
    CUserListLock hold(&Lock);
    for (vlist::CListElem* e = Storage->List.first; e != nullptr; e = e->next) {
      auto* u = static_cast<CUserListElem*>(e);
      if (current == u->Name) {
        level = u->Level;
        AssignUserText(nameHigh, name, u->Name);
        AssignUserText(fullHigh, fullName, u->FullName);
        return;
      }
    }
  }
  CUserManager::GetActualUser(level, nameHigh, name, fullHigh, fullName);
}

void CUserManagerWindow::Notify(DWORD code, DWORD nameHigh, const char* name, DWORD passwordHigh,
                                const char* password) {
  if (qk_main::PProjectManager == nullptr) return;
  std::string n(name, rtbase::StrLength(nameHigh, name) > nameHigh ? nameHigh + 1 : rtbase::StrLength(nameHigh, name));
  std::string p(password, rtbase::StrLength(passwordHigh, password) > passwordHigh
                              ? passwordHigh + 1
                              : rtbase::StrLength(passwordHigh, password));
  TLoginEvent event{n.c_str(), p.c_str()};
  qk_main::PProjectManager->NotifyEvent(kLoginNotifyEvent, code, reinterpret_cast<std::uintptr_t>(&event), 0);
  std::fill(p.begin(), p.end(), '\0');
}

void CUserManagerWindow::SetStatusText() {
  DWORD level = kNoUserLevel;
  char name[kUserFieldHigh + 1] = {};
  char full[kUserFieldHigh + 1] = {};
  GetActualUser(level, kUserFieldHigh, name, kUserFieldHigh, full);
  if (SameUserText(name, "root")) full[0] = 0;
  if (name[0] == 0) {
    AssignUserText(kUserFieldHigh, name, "none");
    full[0] = 0;
  }
  const std::string text = "level: " + std::to_string(level) + "  user: " + name + "    " + full;
  AssignUserText(kStatusTextHigh, StatusText, text.c_str());
  if (StatusLine != nullptr) StatusLine->SetText(StatusText);  // repaints when visible
}

void CUserManagerWindow::WipeEntered() {
  Wipe(EnteredName, sizeof EnteredName);
  Wipe(EnteredPassword, sizeof EnteredPassword);
}

bool CUserManagerWindow::Login() {
  ReadUserField(NameField, kEnteredHigh, EnteredName);
  ReadUserField(PasswordField, kEnteredHigh, EnteredPassword);
  const char* message = nullptr;
  bool ok = false;
  const bool admin = SameUserText(EnteredName, "root");
  std::vector<TPasswordCandidate> candidates;
  {
    CUserListLock hold(&Lock);
    if (admin)
      candidates.push_back({Storage->AdminPassword, kAdminLevel, "root", true});
    else
      candidates = CandidatesOf(*Storage, EnteredName);
  }
  if (const TPasswordCandidate* c = Matching(candidates, EnteredPassword)) {
    // For "root" also the first login at the machine itself, with the empty
    // password of a fresh installation, so that an operator can set one.
    qk_main::LoginLevel = c->level;
    AssignUserText(qk_main::kLoginNameHigh, qk_main::LoginName, c->name.c_str());
    ok = true;
  } else if (admin) {
    message = "Nesprávné heslo správce systému"_cz;
  } else {
    message = candidates.empty() ? "Nesprávné jméno uživatele"_cz : "Nesprávné heslo uživatele"_cz;
  }
  WipeCandidates(candidates);
  if (UsersButton != nullptr) UsersButton->SetDisable(qk_main::LoginLevel != kAdminLevel);
  SetStatusText();
  Notify(ok ? lnLoginSucceeded : lnLoginFailed, kEnteredHigh, EnteredName, kEnteredHigh, EnteredPassword);
  Wipe(EnteredPassword, sizeof EnteredPassword);
  ClearUserField(PasswordField);
  if (!ok) {
    vwin::MessageBeep();
    vdlg::DoMessageBox(this, "Upozornění"_cz, "Neúspěšný pokus o přihlášení uživatele"_cz, message, nullptr);
  }
  return ok;
}

void CUserManagerWindow::Logout() {
  qk_main::LoginLevel = qk_main::kNobodyLoggedIn;
  AssignUserText(qk_main::kLoginNameHigh, qk_main::LoginName, "none");
  WipeEntered();
  ClearUserField(NameField);
  ClearUserField(PasswordField);
  if (UsersButton != nullptr) UsersButton->SetDisable(true);
  SetStatusText();
  Notify(lnLogout, 0, "", 0, "");
}

void CUserManagerWindow::ChangePassword() {
  CChangePasswordWindow dialog;
  dialog.Init(Rect.x, Rect.y, EnteredName, Storage, &Lock);
  if (qk_main::PBackground != nullptr)
    qk_main::PBackground->RunModal(&dialog, view::rmAsIs);
  else
    dialog.Exec();
  dialog.Done();
  HashStoredPasswords(*Storage, &Lock);
  CUserListLock hold(&Lock);
  Storage->SaveDataToRegistry();
}

void CUserManagerWindow::ShowUserList() {
  if (qk_main::LoginLevel != kAdminLevel) return;
  CUserListWindow dialog;
  // While the dialog edits the entries, the store's changes wait.
  listShown_ = true;
  dialog.Init(Rect.x, Rect.y, Storage, &Lock);
  if (qk_main::PBackground != nullptr)
    qk_main::PBackground->RunModal(&dialog, view::rmAsIs);
  else
    dialog.Exec();
  dialog.Done();
  listShown_ = false;
}

void CUserManagerWindow::RaiseFromHotKey() {
  if (LoginDisabled) return;
  if (WinState() == vwin::wstMinimized) Restore();
  Show();
  Select();
  if (Owner != nullptr) Owner->MoveToFirst(this);
  vwin::SetForegroundWindow(this);
}

void CUserManagerWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  if (view::HookedEvent()) {
    if (event->Kind == vcore::evKeyDown && event->Code == kLoginHotKey) {
      RaiseFromHotKey();
      StopEvent(event);
    }
    return;
  }
  if (event->Kind == vcore::evKeyDown && event->Code == kLoginHotKey) {
    RaiseFromHotKey();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evTimerId && event->Code == kStoreWatchTimerId) {
    TakeStoreChanges();
    return;
  }
  if (event->Kind == kEndRequestKind && (event->Code == kEndRequestCode || event->Code == kEndSessionCode)) {
    if (!qk_main::StopAllowed(true)) StopEvent(event);
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    switch (event->Code) {
      case cmUserLogin:
        StopEvent(event);
        Login();
        return;
      case vcore::cmOK:
        StopEvent(event);
        if (Login()) Minimize();
        return;
      case cmUserLogout:
        StopEvent(event);
        Logout();
        return;
      case cmUserChangePassword:
        StopEvent(event);
        ChangePassword();
        return;
      case cmUserList:
        StopEvent(event);
        ShowUserList();
        return;
      case vcore::cmClose:
        StopEvent(event);
        Minimize();  // the login window stays for the whole run
        return;
      default: break;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CUserManagerWindow::StateChanged(std::uint32_t flags) {
  vwin::CWindow::StateChanged(flags);
  if (flags & vwin::scRestoredFromMin) {
    if (Owner != nullptr) Owner->MoveToFirst(this);
  } else if (flags & vwin::scMinimized) {
    // Selecting the name field selects its window too: the owner's current
    // view is read first. The input goes back to the view the operator
    // worked in before.
    view::CView* current = Owner != nullptr ? Owner->Current : nullptr;
    if (NameField != nullptr) NameField->Select();
    if (current != nullptr && current != this) {
      current->Select();
      vwin::SetForegroundWindow(current);
    }
    if (Invisible) Hide();
  }
}

void CUserManagerWindow::Done() {
  if (!ready_) return;
  CUserManagerWindow* self = this;
  if (validatingWindow.compare_exchange_strong(self, nullptr)) qk_main::SetUserValidator(nullptr);
  RemoveLoginLink(this);
  ready_ = false;
  view::ForgetTimerId(this, kStoreWatchTimerId);
  view::ForgetEventHook(this);
  WipeEntered();
  qk_main::LoginLevel = kAdminLevel;
  AssignUserText(qk_main::kLoginNameHigh, qk_main::LoginName, "none");
  vwin::CWindow::Done();
  Views.Clear();
  delete Storage;
  Storage = nullptr;
  w32::DeleteCriticalSection(&Lock);
}

// --- Change-password dialog ------------------------------------------------------------------------

CChangePasswordWindow::~CChangePasswordWindow() { Done(); }

void CChangePasswordWindow::Done() {
  if (ended_) return;
  ended_ = true;
  Wipe();
  vwin::CWindow::Done();
  Views.Clear();
}

void CChangePasswordWindow::Init(std::int32_t x, std::int32_t y, const char* userName, CUserDataStorage* storage,
                                 w32::CRITICAL_SECTION* lock) {
  AssignUserText(kEnteredHigh, UserName, userName != nullptr ? userName : "");
  Storage = storage;
  Lock = lock;
  vwin::CWindow::Init(vcore::TRect{x, y, kPasswordWidth, kPasswordHeight}, kDialogOptions,
                      LoginText("_ChPassword", "Změna hesla"_cz).c_str());
  OldField = AddUserField<CMaskedEditBox>(Views, this, 10, 20, 190, LoginText("_Prompt1", "Staré heslo"_cz), 5);
  NewField = AddUserField<CMaskedEditBox>(Views, this, 10, 55, 190, LoginText("_Prompt2", "Nové heslo"_cz), 40);
  RepeatField = AddUserField<CMaskedEditBox>(Views, this, 10, 90, 190, LoginText("_Prompt3", "Opakujte nové heslo"_cz), 75);
  AddUserButton(Views, this, 210, 10, CommonCaption("_OK", vmsg_::_OK), vcore::cmOK, true);
  AddUserButton(Views, this, 210, 40, CommonCaption("_Cancel", vmsg_::_Cancel), vcore::cmCancel);
  OldField->Select();
}

void CChangePasswordWindow::Wipe() {
  qk_serv::Wipe(OldPassword, sizeof OldPassword);
  qk_serv::Wipe(NewPassword, sizeof NewPassword);
  qk_serv::Wipe(RepeatedPassword, sizeof RepeatedPassword);
}

bool CChangePasswordWindow::Confirm() {
  ReadUserField(OldField, kEnteredHigh, OldPassword);
  ReadUserField(NewField, kEnteredHigh, NewPassword);
  ReadUserField(RepeatField, kEnteredHigh, RepeatedPassword);
  bool ok = false;
  if (Storage != nullptr && SameUserText(NewPassword, RepeatedPassword)) {
    // "root" is the administrator when the old password is the
    // administrator's, else one of the list's own "root" entries.
    std::vector<TPasswordCandidate> candidates;
    {
      CUserListLock hold(Lock);
      candidates = CandidatesOf(*Storage, UserName);
      if (SameUserText(UserName, "root"))
        candidates.insert(candidates.begin(), {Storage->AdminPassword, kAdminLevel, "", true});
    }
    const TPasswordCandidate* c = Matching(candidates, OldPassword);
    // A password the stored field cannot keep is refused, never cut.
    if (c != nullptr && std::strlen(NewPassword) <= (c->admin ? kAdminPasswordMax : kUserTextMax)) {
      // The entry takes the new password while it still holds the old one.
      CUserListLock hold(Lock);
      if (c->admin) {
        if (SameUserText(Storage->AdminPassword, c->stored.c_str())) {
          AssignUserText(kUserPasswordHigh, Storage->AdminPassword, NewPassword);
          ok = true;
        }
      } else {
        for (vlist::CListElem* e = Storage->List.first; e != nullptr && !ok; e = e->next) {
          auto* u = static_cast<CUserListElem*>(e);
          if (SameUserText(u->Name, UserName) && SameUserText(u->Password, c->stored.c_str())) {
            AssignUserText(kUserFieldHigh, u->Password, NewPassword);
            ok = true;
          }
        }
      }
    }
    WipeCandidates(candidates);
  }
  Wipe();
  if (!ok) {
    ClearUserField(OldField);
    ClearUserField(NewField);
    ClearUserField(RepeatField);
    if (OldField != nullptr) OldField->Select();
    vwin::MessageBeep();
  }
  return ok;
}

void CChangePasswordWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && IsUserCommand(event, vcore::cmOK)) {
    StopEvent(event);
    if (Confirm()) EndModal(cmPasswordChanged);
    return;
  }
  if (event != nullptr && IsUserCommand(event, vcore::cmCancel)) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CChangePasswordWindow::Exec() { return vwin::CWindow::Exec(); }

// --- User-list dialog -------------------------------------------------------------------------------

CUserListWindow::~CUserListWindow() { Done(); }

void CUserListWindow::Init(std::int32_t x, std::int32_t y, CUserDataStorage* storage, w32::CRITICAL_SECTION* lock) {
  Storage = storage;
  Lock = lock;
  {
    CUserListLock hold(Lock);
    for (vlist::CListElem* e = Storage->List.first; e != nullptr; e = e->next) {
      auto* u = static_cast<CUserListElem*>(e);
      Backup.Append(NewUserEntry(u->Name, u->FullName, u->Password, u->Level));
    }
  }
  vwin::CWindow::Init(vcore::TRect{x, y, kListWidth, kListHeight}, kDialogOptions,
                      LoginText("_UserList", "Seznam uživatelů"_cz).c_str());
  Editor = new CUserDataEditor;
  Editor->Init(vcore::TRect{0, 0, kListWidth, kListEditorHeight}, Storage, Lock);
  Views.Add(this, Editor);
  auto* line = new vcont::CShadedLine;
  line->Init(vcore::TRect{2, kListEditorHeight, kListWidth - 4, 2});
  Views.Add(this, line);
  AddUserButton(Views, this, kListWidth / 3 - kUserButtonWidth / 2, kListButtonsY, CommonCaption("_OK", vmsg_::_OK), vcore::cmOK, true);
  AddUserButton(Views, this, (kListWidth / 3) * 2 - kUserButtonWidth / 2, kListButtonsY, CommonCaption("_Cancel", vmsg_::_Cancel),
            vcore::cmCancel);
}

void CUserListWindow::Keep() {
  HashStoredPasswords(*Storage, Lock);
  CUserListLock hold(Lock);
  FreeUserList(Backup);
  Storage->SaveDataToRegistry();
}

void CUserListWindow::Restore() {
  CUserListLock hold(Lock);
  Storage->Clear();
  Storage->TakeEntries(Backup);
}

bool CUserListWindow::GivePasswords() {
  std::vector<std::string> names;
  {
    CUserListLock hold(Lock);
    for (vlist::CListElem* e = Storage->List.first; e != nullptr; e = e->next) {
      auto* u = static_cast<CUserListElem*>(e);
      if (u->Password[0] == '\0') names.emplace_back(u->Name);
    }
  }
  const auto passwordless = [&](const std::string& name) {
    CUserListLock hold(Lock);
    for (vlist::CListElem* e = Storage->List.first; e != nullptr; e = e->next) {
      auto* u = static_cast<CUserListElem*>(e);
      if (SameUserText(u->Name, name.c_str()) && u->Password[0] == '\0') return true;
    }
    return false;
  };
  for (const std::string& name : names) {
    // The password box of the user, whose old password is the empty one.
    CChangePasswordWindow box;
    box.Init(Rect.x, Rect.y, name.c_str(), Storage, Lock);
    if (qk_main::PBackground != nullptr)
      qk_main::PBackground->RunModal(&box, view::rmAsIs);
    else
      box.Exec();
    box.Done();
    if (!passwordless(name)) continue;
    vdlg::DoMessageBox(this, "Chyba"_cz, kUserWithoutPassword, name.c_str(), nullptr, vdlg::mbOK, vdlg::miStop);
    return false;
  }
  return true;
}

void CUserListWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && IsUserCommand(event, vcore::cmOK)) {
    StopEvent(event);
    // A user without a password is never written: the box asks for one,
    // and the list stays open when none is given.
    if (!GivePasswords()) return;
    Keep();
    EndModal(vcore::cmOK);
    return;
  }
  if (event != nullptr && IsUserCommand(event, vcore::cmCancel)) {
    StopEvent(event);
    Restore();
    EndModal(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CUserListWindow::Exec() {
  const std::uint32_t result = vwin::CWindow::Exec();
  FreeUserList(Backup);
  return result;
}

void CUserListWindow::Done() {
  if (ended_) return;
  ended_ = true;
  FreeUserList(Backup);
  vwin::CWindow::Done();
  Views.Clear();
}

bool HashStoredPasswords(CUserDataStorage& storage, w32::CRITICAL_SECTION* lock) {
  struct TPlain {
    char* field;  // the entry's password (or the administrator's)
    DWORD high;
    std::string plain, hash;
  };
  std::vector<TPlain> plains;
  {
    CUserListLock hold(lock);
    if (storage.AdminPassword[0] != 0 && !qk_ipc::IsUserPasswordHash(storage.AdminPassword))
      plains.push_back({storage.AdminPassword, kUserPasswordHigh, storage.AdminPassword, {}});
    for (vlist::CListElem* e = storage.List.first; e != nullptr; e = e->next) {
      auto* u = static_cast<CUserListElem*>(e);
      if (!qk_ipc::IsUserPasswordHash(u->Password)) plains.push_back({u->Password, kUserFieldHigh, u->Password, {}});
    }
  }
  bool ok = true;
  for (TPlain& p : plains) {
    p.hash = qk_ipc::HashUserPassword(p.plain.c_str());
    ok = ok && !p.hash.empty();
  }
  {
    CUserListLock hold(lock);
    // Only entries that are still in the list and still hold the same text.
    auto present = [&](const char* field) {
      if (field == storage.AdminPassword) return true;
      for (vlist::CListElem* e = storage.List.first; e != nullptr; e = e->next)
        if (static_cast<CUserListElem*>(e)->Password == field) return true;
      return false;
    };
    for (TPlain& p : plains)
      if (!p.hash.empty() && present(p.field) && SameUserText(p.field, p.plain.c_str()))
        AssignUserText(p.high, p.field, p.hash.c_str());
  }
  for (TPlain& p : plains) qk_ipc::WipeUserText(p.plain);
  return ok;
}

}  // namespace qk_serv
