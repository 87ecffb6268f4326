// The login window headless, its input scripted: logging in and out, the
// status line, the login events, the hot key and the end requests, the
// change-password and user-list dialogs, and validation on other threads
// while the GUI thread changes the list.
#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "qk_main/project_manager.h"
#include "qk_main/session.h"
#include "qk_serv/busy_window.h"
#include "qk_serv/run_messages.h"
#include "qk_serv/user_manager.h"
#include "qk_serv/user_sheet.h"
#include "qk_sys/procedure_groups.h"
#include "qk_sys/system.h"
#include "users_fixture.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using qk::DWORD;
using qk_serv::CUserManagerWindow;

// The project manager as the login window reaches it: the login events it
// is told, with the name and password they carry.
class CLoginEventProbe : public qk_main::CMainProjectManager {
 public:
  // Name and password are copied into strings, so what was seen can be checked after the
  // notification has returned.
  struct TSeen {
    DWORD Code;
    std::string Name, Password;
  };
  std::vector<TSeen> Seen;
  // The object is the address of a TLoginEvent only for kLoginNotifyEvent, so the cast has to stay
  // inside the check. Every event still goes on to the base class.
  void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) override {
    if (event == qk_serv::kLoginNotifyEvent) {
      const auto* e = reinterpret_cast<const qk_serv::TLoginEvent*>(object);
      Seen.push_back(TSeen{value, e->Name, e->Password});
    }
    qk_main::CMainProjectManager::NotifyEvent(event, value, object, further);
  }
};

// The log of a piece of work (standard error, where headless boxes and
// beeps are written), as UTF-8.
template <class F>
std::string LogOf(F&& work) {
  ::testing::internal::CaptureStderr();
  // googletest allows one capture of standard error at a time, so the work passed in must not call
  // LogOf itself.
  work();
  return ::testing::internal::GetCapturedStderr();
}

// The tests drive a real login window by filling its fields and sending it commands. The login
// level and the switch that disables logging in are global, so both are reset around each test.
class LoginWindow : public userstest::ServiceFixture {
 protected:
  using ServiceFixture::ServiceFixture;
  CUserManagerWindow* manager = nullptr;

  void SetUp() override {
    ServiceFixture::SetUp();
    qk_serv::LoginDisabled = 0;
    // The window is made after the base fixture has set up its services, and TearDown deletes it
    // before the base takes them down again.
    manager = new CUserManagerWindow;
    manager->Init(nullptr);
  }
  void TearDown() override {
    delete manager;  // its Done
    qk_main::LoginLevel = 0;
    qk_serv::LoginDisabled = 0;
    ServiceFixture::TearDown();
  }
  // The entry goes straight into the window's list in memory. Nothing is written to the machine
  // store, which several tests depend on. Entries are counted from 1 in the order they are added.
  void AddUser(const char* name, const char* full, const char* password, DWORD level) {
    manager->Storage->List.Append(qk_serv::NewUserEntry(name, full, password, level));
  }
  void Type(const char* name, const char* password) {
    manager->NameField->SetText(name);
    manager->PasswordField->SetText(password);
  }
  // The event goes directly to the target, as if its button had been pressed, and is handled
  // before the call returns. For a command that opens a modal dialog, this means the call returns
  // only after the dialog has ended.
  void Command(view::CEventHandler* target, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    target->ReceiveEvent(&e);
  }
  std::string Status() const { return manager->StatusText; }
  bool UsersEnabled() const { return !manager->UsersButton->IsDisabled(); }
};

TEST_F(LoginWindow, FirstLocalLoginOfRootStatusTextsAndLogout) {
  // kNobodyLoggedIn is the highest 32-bit value, which is why the status line below shows
  // 4294967295 as the level.
  EXPECT_EQ(qk_main::kNobodyLoggedIn, qk_main::LoginLevel);
  EXPECT_STREQ("none", qk_main::LoginName);
  EXPECT_EQ("level: 4294967295  user: none", Status());
  EXPECT_FALSE(UsersEnabled());

  // Nothing stored: "root" with the empty password logs in at the machine.
  Type("root", "");
  Command(manager, qk_serv::cmUserLogin);
  EXPECT_EQ(0u, qk_main::LoginLevel);
  EXPECT_STREQ("root", qk_main::LoginName);
  // After a login or a logout the name is followed by four spaces and the full name. "root" has no
  // full name here, so the text ends in the spaces, while the status of a fresh window has none.
  EXPECT_EQ("level: 0  user: root    ", Status());
  // The button for the user list follows the level: it is enabled at level 0 and disabled again
  // both after the logout and for a user of level 5.
  EXPECT_TRUE(UsersEnabled());

  Command(manager, qk_serv::cmUserLogout);
  EXPECT_EQ(qk_main::kNobodyLoggedIn, qk_main::LoginLevel);
  EXPECT_EQ("level: 4294967295  user: none    ", Status());
  EXPECT_FALSE(UsersEnabled());
  EXPECT_EQ("", manager->NameField->Text());

  // OK logs in and minimises the window; a user's full name follows.
  AddUser("anna", "Anna Nováková"_cz, "heslo-a", 5);
  Type("anna", "heslo-a");
  Command(manager, vcore::cmOK);
  EXPECT_EQ(5u, qk_main::LoginLevel);
  EXPECT_EQ(vwin::wstMinimized, manager->WinState());
  EXPECT_EQ(std::string("level: 5  user: anna    ") + "Anna Nováková"_cz, Status());
  EXPECT_FALSE(UsersEnabled());
  EXPECT_EQ("", manager->PasswordField->Text());
  // The password is wiped in two places, the visible field and the window's own buffer.
  EXPECT_STREQ("", manager->EnteredPassword);
}

TEST_F(LoginWindow, FailedLoginsShowTheirReasonAndKeepTheUser) {
  AddUser("anna", "", "heslo-a", 5);
  // Set directly in memory, without a dialog or the store. Once an administrator password exists,
  // "root" can no longer log in with an empty one, which the last case checks.
  std::strcpy(manager->Storage->AdminPassword, "spravce");
  Type("root", "spravce");
  Command(manager, qk_serv::cmUserLogin);
  // The failures below are tried on top of a working login. These checks make sure there is one,
  // or "keeps the user" would prove nothing.
  ASSERT_STREQ("root", qk_main::LoginName);
  ASSERT_TRUE(UsersEnabled());

  const struct {
    const char* Name;
    const char* Password;
    const char* Reason;
  } cases[] = {
      {"nikdo", "zkouska-1", "Nesprávné jméno uživatele"},
      {"anna", "zkouska-2", "Nesprávné heslo uživatele"},
      {"root", "zkouska-3", "Nesprávné heslo správce systému"},
      {"root", "", "Nesprávné heslo správce systému"},
  };
  for (const auto& c : cases) {
    Type(c.Name, c.Password);
    const std::string log = LogOf([&] { Command(manager, qk_serv::cmUserLogin); });
    EXPECT_NE(std::string::npos, log.find("QK beep")) << c.Name;
    // The box is logged with its title, its text and the answer it was given. The expected text
    // has no _cz suffix because the captured stream is UTF-8.
    EXPECT_NE(std::string::npos, log.find(std::string("[Upozornění] Neúspěšný pokus o přihlášení uživatele\n") + c.Reason + " -> ok"))
        << log;
    // Searching for an empty string finds it at position 0, so the check makes sense only for a
    // password that is not empty.
    if (c.Password[0] != 0) {
      EXPECT_EQ(std::string::npos, log.find(c.Password)) << log;
    }
    EXPECT_STREQ("root", qk_main::LoginName);
    EXPECT_EQ(0u, qk_main::LoginLevel);
    EXPECT_TRUE(UsersEnabled());  // the earlier level-0 login stays
    EXPECT_EQ("", manager->PasswordField->Text());
  }
}

TEST_F(LoginWindow, DuplicateNamesAndTheShortenedLoginName) {
  AddUser("anna", "Prvni", "a1", 5);
  AddUser("anna", "Druha", "a2", 7);
  Type("anna", "a2");
  Command(manager, qk_serv::cmUserLogin);
  // All entries with the name are tried, not just the first: the password fits the second "anna",
  // so the login gets level 7.
  EXPECT_EQ(7u, qk_main::LoginLevel);
  DWORD level = 0;
  char name[256], full[256];
  manager->GetActualUser(level, 255, name, 255, full);
  // GetActualUser knows only the name that is logged in, not which entry matched, so it reports
  // level 5 and the full name of the first entry while level 7 is in force.
  EXPECT_EQ(5u, level);  // the first entry of that name
  EXPECT_STREQ("Prvni", full);
  EXPECT_EQ(7u, manager->ValidateUser(63, "anna", 63, "a2"));

  // LoginName keeps 31 characters. The login is checked with all 40, and only the name kept
  // afterwards is cut.
  const std::string longName(40, 'x');
  AddUser(longName.c_str(), "Dlouhý", "p", 9);
  Type(longName.c_str(), "p");
  Command(manager, qk_serv::cmUserLogin);
  EXPECT_EQ(std::string(31, 'x'), qk_main::LoginName);
  // The entry now differs from the name kept: the stored level stays in
  // force and no full name is known.
  manager->Storage->EntryAt(3)->Level = 11;
  manager->GetActualUser(level, 255, name, 255, full);
  EXPECT_EQ(std::string(31, 'x'), name);
  EXPECT_STREQ("", full);
  EXPECT_EQ(9u, level);
}

// Three commands are sent, a login, a failed login and a logout, and each must reach the project
// manager as one event in that order. The events carry the password, but the log must not.
TEST_F(LoginWindow, LoginEventsReachTheProjectManagerAndNoPasswordTheLog) {
  auto* probe = new CLoginEventProbe;
  ASSERT_TRUE(probe->Init());
  qk_main::PProjectManager = probe;
  AddUser("anna", "", "heslo-tajne", 5);
  const std::string log = LogOf([&] {
    Type("anna", "heslo-tajne");
    Command(manager, qk_serv::cmUserLogin);
    Type("anna", "heslo-spatne");
    Command(manager, qk_serv::cmUserLogin);
    Command(manager, qk_serv::cmUserLogout);
  });
  // The global pointer is cleared before the probe's Done, which deletes the object, so no later
  // event can reach it.
  qk_main::PProjectManager = nullptr;
  ASSERT_EQ(3u, probe->Seen.size());
  EXPECT_EQ(qk_serv::lnLoginSucceeded, probe->Seen[0].Code);
  EXPECT_EQ("anna", probe->Seen[0].Name);
  EXPECT_EQ("heslo-tajne", probe->Seen[0].Password);
  EXPECT_EQ(qk_serv::lnLoginFailed, probe->Seen[1].Code);
  EXPECT_EQ("heslo-spatne", probe->Seen[1].Password);
  EXPECT_EQ(qk_serv::lnLogout, probe->Seen[2].Code);
  // A logout event carries neither the name of the user who left nor a password.
  EXPECT_EQ("", probe->Seen[2].Name);
  EXPECT_EQ("", probe->Seen[2].Password);
  // Both passwords begin with this text, so one search covers the accepted and the refused one.
  EXPECT_EQ(std::string::npos, log.find("heslo-"));
  probe->Done();  // deletes it
}

TEST_F(LoginWindow, HotKeyRaisesTheWindowUnlessLoginIsDisabled) {
  manager->ShowMinimized();
  // The second window is put in front, so the test can see the login window come forward and later
  // give the input back.
  auto* other = new vwin::CWindow;
  other->Init(vcore::TRect{0, 0, 100, 50}, vwin::wsTitle | vwin::wsFrame, "jiné");
  background->Register(other);
  background->MoveToFirst(other);
  ASSERT_EQ(vwin::wstMinimized, manager->WinState());

  // The key goes through the event hooks and not to a window, so it works whichever window has the
  // input.
  auto hotKey = [] {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = qk_serv::kLoginHotKey;
    view::CallEventHooks(&e);
  };
  qk_serv::LoginDisabled = 1;
  hotKey();
  EXPECT_EQ(vwin::wstMinimized, manager->WinState());
  qk_serv::LoginDisabled = 0;
  hotKey();
  EXPECT_EQ(vwin::wstNormal, manager->WinState());
  // The first child of the background is the topmost window, so this checks the stacking order and
  // the next line the input.
  EXPECT_EQ(manager, background->Children().front());
  EXPECT_EQ(manager, vwin::ForegroundWindow());

  // Minimised again, the window hands the input back to the view the
  // operator works in.
  other->Select();
  manager->Minimize();
  EXPECT_EQ(vwin::wstMinimized, manager->WinState());
  EXPECT_EQ(other, vwin::ForegroundWindow());
  EXPECT_EQ(other, background->Current);

  // The test made this window itself and must end it before the fixture takes the background down.
  other->Done();
  delete other;
}

// The boxes of the two refusals answered.
class LoginWindowRefusals : public LoginWindow {
 protected:
  // The answers are handed to the base fixture's constructor, one for each of the two boxes that
  // the test below makes the window show.
  LoginWindowRefusals() : LoginWindow({{"QK_MSGBOX_ANSWERS", "ok,ok"}}) {}
};

TEST_F(LoginWindowRefusals, EndRequestsAreRefusedWhileTheApplicationMayNotStop) {
  auto* probe = new CLoginEventProbe;
  ASSERT_TRUE(probe->Init());
  qk_main::PProjectManager = probe;
  // The window refuses a request by consuming it, which sets Kind to 0. An event that comes back
  // unchanged means the application may end.
  auto endRequest = [&](std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = qk_serv::kEndRequestKind;
    e.Code = code;
    manager->ReceiveEvent(&e);
    return e.Kind == 0;  // consumed: refused
  };
  EXPECT_TRUE(endRequest(qk_serv::kEndRequestCode));  // nobody logged in
  EXPECT_TRUE(endRequest(qk_serv::kEndSessionCode));
  Type("root", "");
  Command(manager, qk_serv::cmUserLogin);
  // With "root" logged in at level 0 both requests pass untouched and no box appears, so the two
  // scripted answers are enough.
  EXPECT_FALSE(endRequest(qk_serv::kEndRequestCode));
  EXPECT_FALSE(endRequest(qk_serv::kEndSessionCode));
  qk_main::PProjectManager = nullptr;
  probe->Done();  // deletes it
}

TEST_F(LoginWindow, ValidationNeedsAnAdministratorPasswordForRoot) {
  AddUser("anna", "", "a1", 5);
  AddUser("root", "", "lokalni", 3);
  // Without an administrator password, ValidateUser refuses "root" with an empty password,
  // although the window's own login accepts it. The other rows show that passwords are
  // case-sensitive, that names must match whole ("ann" is not "anna") and that an empty name finds
  // nobody.
  const struct {
    const char* Name;
    const char* Password;
    DWORD Level;
  } before[] = {{"root", "", qk_serv::kNoUserLevel},
                {"root", "lokalni", 3},  // the list's own "root" entry
                {"anna", "a1", 5},
                {"anna", "A1", qk_serv::kNoUserLevel},
                {"ann", "a1", qk_serv::kNoUserLevel},
                {"", "", qk_serv::kNoUserLevel}};
  for (const auto& c : before) EXPECT_EQ(c.Level, manager->ValidateUser(63, c.Name, 63, c.Password)) << c.Name;
  // From here "root" is checked against the administrator password and gets level 0. The empty
  // password stays refused.
  std::strcpy(manager->Storage->AdminPassword, "spravce");
  EXPECT_EQ(0u, manager->ValidateUser(63, "root", 63, "spravce"));
  EXPECT_EQ(qk_serv::kNoUserLevel, manager->ValidateUser(63, "root", 63, ""));
  EXPECT_EQ(qk_main::kNobodyLoggedIn, qk_main::LoginLevel);  // validation logs nobody in
}

// The list follows the machine store: a list another instance wrote there
// holds for a peer's login at once, and the watch takes it into the
// manager's own list once; a change made here and not written stays while
// the store does not change.
TEST_F(LoginWindow, TheMachineStoresListHoldsForPeersAtOnceAndTheWatchTakesItOnce) {
  AddUser("anna", "", "a1", 5);
  ASSERT_TRUE(manager->Storage->SaveDataToRegistry());
  EXPECT_FALSE(manager->TakeStoreChanges()) << "its own write is no change";
  {
    // A second storage object on the same store plays the other instance: it reads the list,
    // changes one password, adds a user and writes everything back.
    qk_serv::CUserDataStorage other;
    other.LoadDataFromRegistry();
    ASSERT_EQ(1u, other.List.count);
    qk_serv::AssignUserText(qk_serv::kUserFieldHigh, other.EntryAt(1)->Password, "a2");
    other.List.Append(qk_serv::NewUserEntry("petr", "", "p1", 7));
    ASSERT_TRUE(other.SaveDataToRegistry());
  }
  // The manager's own list still has the old password, yet it is refused at once, because
  // validation goes by the changed store.
  EXPECT_EQ(qk_serv::kNoUserLevel, manager->ValidateUser(63, "anna", 63, "a1"));
  EXPECT_EQ(5u, manager->ValidateUser(63, "anna", 63, "a2"));
  EXPECT_EQ(7u, manager->ValidateUser(63, "petr", 63, "p1"));
  EXPECT_EQ(1u, manager->Storage->List.count) << "taken only by the watch";
  // The first call takes the list in and reports a change. The second finds nothing new, which
  // shows that the manager remembers the state it has taken.
  EXPECT_TRUE(manager->TakeStoreChanges());
  EXPECT_FALSE(manager->TakeStoreChanges());
  EXPECT_EQ(2u, manager->Storage->List.count);
  // This user exists only in memory. Since the store has not changed, the watch must leave the
  // list alone, otherwise the entry would be lost before anyone saved it.
  AddUser("jana", "", "j1", 3);
  EXPECT_EQ(3u, manager->ValidateUser(63, "jana", 63, "j1"));
  EXPECT_FALSE(manager->TakeStoreChanges());
  EXPECT_EQ(3u, manager->ValidateUser(63, "jana", 63, "j1"));
}

TEST_F(LoginWindow, ChangePasswordDialog) {
  AddUser("anna", "", "stare", 5);
  std::strcpy(manager->Storage->AdminPassword, "spravce");
  // 31 characters is the longest password accepted for "root", and 32 is one too many. The longer
  // one is refused rather than cut, because a cut password would differ from the one typed.
  const std::string r31(31, 'r'), r32(32, 'r');
  const struct {
    const char* User;
    const char* Old;
    const char* New;
    const char* Repeated;
    bool Changes;
  } cases[] = {
      {"anna", "stare", "nove", "jine", false},             // repetition differs
      {"anna", "spatne", "nove", "nove", false},            // wrong old password
      {"root", "spravce", r32.c_str(), r32.c_str(), false},  // longer than kept
      {"anna", "stare", "nove", "nove", true},
      {"root", "spravce", r31.c_str(), r31.c_str(), true},
  };
  // The order of the cases matters: those that fail come first and must leave the old password
  // valid, since the later cases that succeed still use it.
  for (const auto& c : cases) {
    qk_serv::CChangePasswordWindow d;
    d.Init(0, 0, c.User, manager->Storage, &manager->Lock);
    d.OldField->SetText(c.Old);
    d.NewField->SetText(c.New);
    d.RepeatField->SetText(c.Repeated);
    const std::string log = LogOf([&] { EXPECT_EQ(c.Changes, d.Confirm()) << c.User << " " << c.New; });
    EXPECT_EQ(!c.Changes, log.find("QK beep") != std::string::npos) << log;
    if (!c.Changes) {
      // The three texts are joined, so one comparison shows that all the fields were emptied.
      EXPECT_EQ("", d.OldField->Text() + d.NewField->Text() + d.RepeatField->Text());
    }
    d.Done();
  }
  EXPECT_EQ(5u, manager->ValidateUser(63, "anna", 63, "nove"));
  EXPECT_EQ(0u, manager->ValidateUser(63, "root", 63, r31.c_str()));

  // Run modally from the login window: OK ends with 305 and the change
  // reaches the registry; then Cancel changes nothing.
  Type("anna", "nove");
  // The dialog opened by the command changes the password of the user who is logged in, so "anna"
  // logs in first with the password set by the loop above.
  Command(manager, qk_serv::cmUserLogin);
  // An ASSERT inside the timer's lambda leaves only the lambda. The flag shows that the script ran
  // to its end.
  bool scripted = false;
  // The script has to be queued before the command is sent. The command blocks in the dialog's
  // modal loop, and the timer fires inside that loop.
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<qk_serv::CChangePasswordWindow*>(background->Children().front());
    ASSERT_NE(nullptr, d);
    ExpectGolden("login_change_password", vtest::WindowImage(d), 48, 0.03);
    d->OldField->SetText("nove");
    d->NewField->SetText("nejnovejsi");
    d->RepeatField->SetText("nejnovejsi");
    Command(d, vcore::cmOK);
    scripted = true;
  });
  Command(manager, qk_serv::cmUserChangePassword);
  EXPECT_TRUE(scripted);
  // A fresh storage reads back what was really written, independently of the window's list in
  // memory.
  qk_serv::CUserDataStorage stored;
  stored.LoadDataFromRegistry();
  ASSERT_NE(nullptr, stored.EntryAt(1));
  EXPECT_TRUE(qk_serv::IsUserPasswordHash(stored.EntryAt(1)->Password)) << "no password stands in the store";
  EXPECT_TRUE(qk_serv::UserPasswordMatches(stored.EntryAt(1)->Password, "nejnovejsi"));
  EXPECT_FALSE(qk_serv::UserPasswordMatches(stored.EntryAt(1)->Password, "nove"));

  // The fields are filled with a change that would be valid, so only Cancel can be the reason that
  // the old password still holds afterwards.
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<qk_serv::CChangePasswordWindow*>(background->Children().front());
    ASSERT_NE(nullptr, d);
    d->OldField->SetText("nejnovejsi");
    d->NewField->SetText("x");
    d->RepeatField->SetText("x");
    Command(d, vcore::cmCancel);
  });
  Command(manager, qk_serv::cmUserChangePassword);
  EXPECT_EQ(5u, manager->ValidateUser(63, "anna", 63, "nejnovejsi"));
}

TEST_F(LoginWindow, UserListDialogOnlyAtLevelZeroOkSavesCancelRestores) {
  AddUser("anna", "", "a1", 5);
  // Not logged in at level 0: the command does nothing.
  bool opened = false;
  // If the dialog opened in spite of the level, its modal loop would run this timer while the
  // dialog is among the background's children, and the flag would be set.
  QTimer::singleShot(0, [&] {
    for (view::CView* v : background->Children()) opened |= dynamic_cast<qk_serv::CUserListWindow*>(v) != nullptr;
  });
  // This second timer tells the test that the event loop has run, so that not finding a dialog
  // means something.
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  Command(manager, qk_serv::cmUserList);
  ASSERT_TRUE(vtest::PumpUntil([&] { return fired; }));
  EXPECT_FALSE(opened);

  Type("root", "");
  Command(manager, qk_serv::cmUserLogin);
  // closing: the command that ends the dialog; password: what the box
  // that OK opens for the new user is given (null: it is cancelled, the
  // dialog stays open and is cancelled then).
  auto runDialog = [&](std::uint32_t closing, const char* golden, const char* password = nullptr) {
    QTimer::singleShot(0, [&, closing, golden, password] {
      auto* d = dynamic_cast<qk_serv::CUserListWindow*>(background->Children().front());
      ASSERT_NE(nullptr, d);
      ExpectGolden(golden, vtest::WindowImage(d), 48, 0.03);
      // The row buttons carry the module's insert-row and delete-row icons.
      std::map<std::uint32_t, vgr::TIcon> icons;
      for (view::CView* v : d->Editor->Children())
        if (auto* b = dynamic_cast<vcont::CIconButton*>(v)) icons[b->Command] = b->Icon;
      // Checked first, because a missing icon and a button without one would both be null and
      // compare as equal.
      EXPECT_NE(nullptr, qk_serv::UserInsertRowIcon);
      EXPECT_EQ(qk_serv::UserInsertRowIcon, icons[qk_serv::cmInsertUserRow]);
      EXPECT_EQ(qk_serv::UserDeleteRowIcon, icons[qk_serv::cmDeleteUserRow]);
      qk_serv::CUserDataSheet& sheet = d->Editor->Sheet;
      // The new row goes in at 1 and moves "anna" to row 2, which is then deleted. The edited list
      // thus holds only "new_user", and the checks after each run can tell an edited list from a
      // restored one.
      ASSERT_TRUE(sheet.DS_InsertRowNumber(qk_serv::kUserTable, 1));
      ASSERT_TRUE(sheet.DS_DeleteRowNumber(qk_serv::kUserTable, 2));
      // OK opens the password box inside its own modal loop, so this script too must be queued
      // before the command is sent to the dialog.
      if (closing == vcore::cmOK) {
        // The new user's password box, over the dialog.
        QTimer::singleShot(0, [&, password] {
          qk_serv::CChangePasswordWindow* box = nullptr;
          for (view::CView* v : background->Children())
            if (auto* b = dynamic_cast<qk_serv::CChangePasswordWindow*>(v)) box = b;
          // The box is searched for among the children, because the dialog below it is a window of
          // the background as well.
          ASSERT_NE(nullptr, box);
          EXPECT_STREQ("new_user", box->UserName);
          if (password == nullptr) {
            Command(box, vcore::cmCancel);
            return;
          }
          box->NewField->SetText(password);
          box->RepeatField->SetText(password);
          Command(box, vcore::cmOK);
        });
      }
      Command(d, closing);
      // Without a password the dialog is still open: it is cancelled.
      if (closing == vcore::cmOK && password == nullptr) Command(d, vcore::cmCancel);
    });
    Command(manager, qk_serv::cmUserList);
  };
  // Cancel must bring back the deleted "anna" and drop the new user, although both edits were made
  // on the window's own list.
  runDialog(vcore::cmCancel, "login_user_list");
  ASSERT_NE(nullptr, manager->Storage->EntryAt(1));
  EXPECT_STREQ("anna", manager->Storage->EntryAt(1)->Name);
  EXPECT_EQ(1u, manager->Storage->List.count);

  // OK with a new user whose box is left without a password writes
  // nothing: the list and the store stay as they were.
  const std::string log = LogOf([&] { runDialog(vcore::cmOK, "login_user_list"); });
  EXPECT_NE(std::string::npos, log.find("[Chyba] Uživatele bez hesla nelze uložit, zadejte mu heslo:\nnew_user -> ok")) << log;
  EXPECT_STREQ("anna", manager->Storage->EntryAt(1)->Name);
  // AddUser wrote nothing to the store, so a count of 0 shows that the refused OK did not write
  // either.
  qk_serv::CUserDataStorage before;
  before.LoadDataFromRegistry();
  EXPECT_EQ(0u, before.List.count) << "nothing was written";

  runDialog(vcore::cmOK, "login_user_list", "nove-heslo");
  EXPECT_STREQ("new_user", manager->Storage->EntryAt(1)->Name);
  qk_serv::CUserDataStorage stored;
  stored.LoadDataFromRegistry();
  ASSERT_EQ(1u, stored.List.count);
  EXPECT_STREQ("new_user", stored.EntryAt(1)->Name);
  // The script sets no level, so 100 is the one a newly inserted user starts with.
  EXPECT_EQ(100u, stored.EntryAt(1)->Level);
  EXPECT_TRUE(qk_serv::UserPasswordMatches(stored.EntryAt(1)->Password, "nove-heslo"));
  EXPECT_EQ(qk_serv::kNoUserLevel, manager->ValidateUser(63, "new_user", 63, ""));
}

// Four threads validate while the GUI thread imports, edits and cancels
// changes: every answer is one the list held at some moment.
// Twenty imports of the list file, each confirmed: the scripts' settings.
std::string TwentyYes() {
  // The answers are joined as "yes,yes,yes" with no comma in front. Their number must match the 20
  // rounds of the test and the 20 lines of its script file.
  std::string yes;
  for (int i = 0; i < 20; ++i) yes += i ? ",yes" : "yes";
  return yes;
}
// The fixture's constructor passes this path on before the test has written the file, so both get
// it from one function.
std::string ImportScript() { return ::testing::TempDir() + "qk_serv_users_script.txt"; }

class LoginWindowImports : public LoginWindow {
 protected:
  LoginWindowImports() : LoginWindow({{"QK_DIALOG_ANSWERS", ImportScript()}, {"QK_MSGBOX_ANSWERS", TwentyYes()}}) {}
};

TEST_F(LoginWindowImports, ValidationOnOtherThreadsWhileTheListChanges) {
  const std::string script = ImportScript();
  // The list in memory gives "anna" level 5 and the file written below gives level 6 with the same
  // password, so an answer shows which list it came from.
  AddUser("anna", "", "a1", 5);
  char err[256];
  const std::string file = ::testing::TempDir() + "qk_serv_users_import.log";
  {
    qk_serv::CUserDataStorage other;
    other.List.Append(qk_serv::NewUserEntry("anna", "", "a1", 6));
    ASSERT_TRUE(other.SaveDataToFile(255, err, DWORD(file.size()), file.c_str()));
  }
  {
    // Each import asks for a file once and takes one line as its answer, hence 20 lines with the
    // same name.
    std::ofstream out(script);
    for (int i = 0; i < 20; ++i) out << file << "\n";
  }

  std::atomic<bool> stop{false};
  // The threads only count, and the results are checked on the main thread after they have been
  // joined.
  std::atomic<int> unexpected{0}, answers{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      while (!stop.load()) {
        const DWORD level = manager->ValidateUser(63, "anna", 63, "a1");
        // 5 is the original entry, 6 the imported one and 100 the level typed into the sheet.
        // kNoUserLevel is the answer when nothing matches. Any other value would come from an
        // entry read while it was being changed.
        if (level != 5 && level != 6 && level != 100 && level != qk_serv::kNoUserLevel) ++unexpected;
        ++answers;
      }
    });
  // The editor works on the window's own list and lock, the same ones the validating threads go
  // through.
  qk_serv::CUserDataEditor editor;
  editor.Init(vcore::TRect{0, 0, 520, 370}, manager->Storage, &manager->Lock);
  for (int round = 0; round < 20; ++round) {
    // The window has to exist before the import, because its Restore goes back to the list as it
    // was when the window was set up. That is how each round ends at level 5 again.
    qk_serv::CUserListWindow list;
    list.Init(0, 0, manager->Storage, &manager->Lock);
    editor.Import();
    ASSERT_TRUE(editor.Sheet.DS_InsertRowNumber(qk_serv::kUserTable, 1));
    view::CView* cell = nullptr;
    ASSERT_TRUE(editor.Sheet.DS_CreateCellEditor(qk_serv::kUserTable, 1, qk_serv::ucLevel, cell));
    static_cast<vcont::CEditBox*>(cell)->SetText("100");
    editor.Sheet.DS_DoneCellEditor(qk_serv::kUserTable, 1, qk_serv::ucLevel, cell, false);
    list.Restore();
    list.Done();
  }
  stop = true;
  // The threads use the window and its list, so they are joined before anything is taken down. A
  // std::thread destroyed without a join would end the program.
  for (auto& w : workers) w.join();
  editor.Done();
  EXPECT_EQ(0, unexpected.load());
  // Without this check the test would also pass if no thread had ever got to validate.
  EXPECT_GT(answers.load(), 0);
  EXPECT_EQ(5u, manager->ValidateUser(63, "anna", 63, "a1"));  // the last cancel restored the list
}

// The system instrument's login procedures reach this window.
TEST_F(LoginWindow, LoginProceduresWorkOnTheWindow) {
  auto* system = new qk_sys::CSystem;
  qk_sys::RegisterSystemProcedures();
  std::vector<qk_def::TValue> args;
  qk_def::TValue result{};
  char errors[256] = "";
  // The value holds its own copy of the text in a buffer, so each one made here has to be released
  // with DoneValue.
  const auto text = [](const char* t) {
    qk_def::TValue v{};
    qk_def::SetValueString(&v, 0, "");
    qk_def::SetValueStringBuffer(&v, t, DWORD(std::strlen(t)));
    return v;
  };
  // The values of the previous call are released before the new ones are taken over, so a result
  // is valid only until the next call. The last set is released at the end of the test.
  const auto call = [&](DWORD id, std::vector<qk_def::TValue> given) {
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
    qk_def::DoneValue(&result);
    result = qk_def::TValue{};
    args = std::move(given);
    EXPECT_TRUE(system->InvokeProcedure(id, args.data(), &result, sizeof errors - 1, errors)) << id;
    return qk_def::ValueToCard32(result, 0);
  };
  AddUser("anna", "Anna", "heslo-a", 5);

  EXPECT_EQ(5u, call(qk_sys::kIdGetUserLevel, {text("anna"), text("heslo-a")}));
  // A wrong password gives the level that stands for nobody, not 0, since 0 is the administrator's
  // level.
  EXPECT_EQ(qk_main::kNobodyLoggedIn, call(qk_sys::kIdGetUserLevel, {text("anna"), text("jine")}));
  // Unlike the query above, this procedure logs the user in: it returns 1, and the global level,
  // the name and the status line all follow.
  EXPECT_EQ(1u, call(qk_sys::kIdSetNewUserPassword, {text("anna"), text("heslo-a")}));
  EXPECT_EQ(5u, qk_main::LoginLevel);
  EXPECT_STREQ("anna", qk_main::LoginName);
  EXPECT_EQ("level: 5  user: anna    Anna", Status());

  // DisableLogin is the window's switch too: the hot key and the
  // procedures do nothing until EnableLogin.
  call(qk_sys::kIdDisableLogin, {});
  EXPECT_EQ(1, qk_serv::LoginDisabled);
  // The return value 0 means that nothing was done, and level 5 of the earlier login stays in
  // force.
  EXPECT_EQ(0u, call(qk_sys::kIdSetNewUserPassword, {text("root"), text("")}));
  EXPECT_EQ(5u, qk_main::LoginLevel);
  call(qk_sys::kIdEnableLogin, {});
  EXPECT_EQ(0, qk_serv::LoginDisabled);

  manager->ShowMinimized();
  call(qk_sys::kIdShowLoginWindow, {});
  EXPECT_EQ(vwin::wstNormal, manager->WinState());
  EXPECT_EQ(manager, background->Children().front());
  call(qk_sys::kIdHideLoginWindow, {});
  EXPECT_EQ(vwin::wstMinimized, manager->WinState());

  // Done removes the link: the procedures act as without a user manager.
  manager->Done();
  // The name and password are still right, but with the window gone the result is 0, not the 5 of
  // the first call.
  EXPECT_EQ(0u, call(qk_sys::kIdGetUserLevel, {text("anna"), text("heslo-a")}));
  for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  qk_def::DoneValue(&result);
  qk_vinst::DestroyInstrument(system);
}

}  // namespace

namespace {

TEST_F(LoginWindow, ButtonsUnderlineTheHotKeysOfTheRuntimeTexts) {
  // These are the positions used without a texts file. They are the baseline for the changed ones
  // below.
  EXPECT_EQ(3, manager->UsersButton->HotPos);
  EXPECT_EQ(0, manager->OkButton->HotPos);

  // The texts file of the run directory moves them.
  const std::string savedRun = vcore::RunPath();
  const std::string dir = ::testing::TempDir() + "qk_login_runmsg/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + qk_serv::fileQKRunMsg) << "[login]\r\n_UsListP = 5\r\n[common]\r\n_OKP = 1\r\n";
  // The run path has to point to the new folder before the scanner is started, since that is where
  // the texts file lies.
  vcore::SetRunPath(dir);
  ASSERT_TRUE(qk_main::RunMsgScanner.Init());
  // The positions are read while a window is being set up, so the existing one is replaced.
  // TearDown deletes the new one.
  delete manager;
  manager = new CUserManagerWindow;
  manager->Init(nullptr);
  EXPECT_EQ(5, manager->UsersButton->HotPos);
  EXPECT_EQ(1, manager->OkButton->HotPos);
  // The scanner is global like the run path, so both are put back, or the changed positions would
  // show up in later tests.
  qk_main::RunMsgScanner.Done();
  vcore::SetRunPath(savedRun);
  std::filesystem::remove_all(dir);
}

}  // namespace
