// The access-rights wizard's real window, headless, over a compiler and
// the administration service on loopback (the machine registry is written
// through it; temporary QK_HOME and QK_MACHINE_HOME): the page graph, the
// receivers kept across pages, the password checks on Next with their
// boxes, the password lines' limit, and Finish into the compiler and the
// registry, also when the service cannot be reached. Message boxes go to
// standard error headless, where the tests read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../../core/qk_main/qk_serv/tests/users_fixture.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_cont/controls.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_vinst/instrument.h"
#include "qk_wiz/texts.h"
#include "qkw_log/wizard.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vtextfit.h"
#include "wizard_input.h"
#include "w32/module.h"

using namespace qk::literals;
using namespace qkw_log;

namespace access_tests {

// Headless boxes write their text as UTF-8.
const std::string kDifferent = "[Chyba] Heslo správce je zadáno pokaždé jinak!";
const std::string kWrong = "[Chyba] Nesprávné heslo";

void Next(CAccessRightsWizard& w) { Command(w, qk_wiz::kCmNextPage); }
void Back(CAccessRightsWizard& w) { Command(w, qk_wiz::kCmPrevPage); }

// Next with the headless boxes' text collected.
std::string NextWithBoxes(CAccessRightsWizard& w) {
  ::testing::internal::CaptureStderr();
  // Runs between the start and the end of the capture, so an empty result proves that Next raised
  // no box. Tests compare with the empty string for that, and search with find where a box is
  // expected.
  Next(w);
  return ::testing::internal::GetCapturedStderr();
}

// Reads the receiver numbers in list order. A null list and an empty one both give an empty
// vector, so a caller that must tell them apart has to check the pointer itself.
std::vector<qk::INT> Receivers(const vlist::CList* list) {
  std::vector<qk::INT> out;
  if (list == nullptr) return out;
  // The walk ends at the element that is last, not at a null link, so a list whose last element
  // points back to the first is still read once.
  for (vlist::CListElem* e = list->first; e != nullptr; e = e == list->last ? nullptr : e->next)
    out.push_back(static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver);
  return out;
}
void AddReceiver(vlist::CList& list, qk::INT receiver) {
  auto* e = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
  e->Receiver = receiver;
  list.Append(e);
}

// Each test gets its own compiler with the login receivers 7 and 9 and a loaded plug-in, but no
// window: a test first stores its users and sets its login flags, then calls Start. The window and
// the receiver list are raw pointers that TearDown releases.
class Wizard : public userstest::ServiceFixture {
 protected:
  // Every test runs in a copy of the program of its own (the service
  // fixture's homes are settings), made there after its settings, before
  // the views' threads start.
  void SetUp() override {
    ServiceFixture::SetUp();
    Init_();
    plugin_ = w32::LoadLibraryA((std::string(QK_RUN_DIR) + "/qkw_log.so").c_str());
    ASSERT_NE(nullptr, plugin_);
    // The handle is set before InitIcons, and TearDown clears it only after DoneIcons, so the
    // icons' whole life lies within the time the library is loaded.
    HThisDLLInstance = plugin_;
    qkw_log_::InitIcons(plugin_);
    SetGC();
    // These two receivers are the baseline: a window starts with 7 and 9, and a Finish that must
    // not touch the application has to leave exactly them.
    compiler.SettingsRecord.LoginReceivers = new vlist::CList;
    AddReceiver(*compiler.SettingsRecord.LoginReceivers, 7);
    AddReceiver(*compiler.SettingsRecord.LoginReceivers, 9);
  }
  // Undoes SetUp in reverse: the window goes first, then the compiler's list, then the icons, then
  // the library they came from, and the service last.
  void TearDown() override {
    // Null when a test has already released its window or never called Start.
    if (w_ != nullptr) {
      w_->Done();
      delete w_;
    }
    // The pointer is read from the compiler again because Finish writes the login settings; the
    // list found here is the one to release.
    if (auto* list = compiler.SettingsRecord.LoginReceivers) {
      list->DisposeList();
      delete list;
      compiler.SettingsRecord.LoginReceivers = nullptr;
    }
    if (plugin_ != nullptr) {
      qkw_log_::DoneIcons();
      HThisDLLInstance = nullptr;
      w32::FreeLibrary(plugin_);
      plugin_ = nullptr;
    }
    ServiceFixture::TearDown();
  }
  // Stores an administrator password (empty: none) and users.
  void StoreUsers(const char* password, std::vector<std::string> names = {}) {
    // The storage starts empty and is saved whole, also for an empty password. The page graph test
    // counts on this: its third row needs the password "tajne" of the second row gone.
    qk_serv::CUserDataStorage s;
    qk_serv::AssignUserText(qk_serv::kAdminPasswordHigh, s.AdminPassword, password);
    for (const std::string& n : names) s.List.Append(qk_serv::NewUserEntry(n.c_str(), "", "", 10));
    // A failed ASSERT returns from this helper only; the calling test runs on with whatever the
    // store held before.
    ASSERT_TRUE(s.SaveDataToRegistry());
  }
  // The window is kept in w_ for TearDown, so a test that wants a second one must first call Done,
  // delete the old one and set w_ to null.
  CAccessRightsWizard& Start() {
    w_ = new CAccessRightsWizard(&compiler);
    w_->Init(vcore::TRect{0, 0, 0, 0});
    background->Register(w_);
    return *w_;
  }

  static w32::HMODULE plugin_;
  qk_comp::CCompiler compiler;
  CAccessRightsWizard* w_ = nullptr;
};
w32::HMODULE Wizard::plugin_ = nullptr;

TEST_F(Wizard, PageGraphFollowsActivationThePasswordAndTheUserListChoice) {
  // Page 2 appears only with activation, page 3 only without a stored password, and page 5 only
  // when the users are to be edited. The last row has no activation, a stored password and no
  // editing, which leaves 1, 4, 6.
  struct Case {
    bool activate;
    const char* password;
    bool editUsers;
    std::vector<qk::DWORD> pages;
  } cases[] = {
      {true, "", true, {1, 2, 3, 4, 5, 6}},
      {true, "tajne", true, {1, 2, 4, 5, 6}},
      {false, "", true, {1, 3, 4, 5, 6}},
      {false, "tajne", false, {1, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.activate ? "activate" : "keep") + " / '" + c.password + "'");
    StoreUsers(c.password);
    CAccessRightsWizard& w = Start();
    std::vector<qk::DWORD> pages{w.pageNumber};
    EXPECT_TRUE(w.backButton->IsDisabled());
    Click(w, w.Page().activate, c.activate);
    EXPECT_EQ(c.activate ? kActivePicture : kInactivePicture, w.PictureShown());
    // The second condition ends the loop when Next is refused. A window stuck on page 4 would
    // repeat 4 until eight entries are collected, and the comparison below then fails instead of
    // the test hanging.
    while (w.pageNumber != kLastPage && pages.size() < 8) {
      // Only page 4 needs input: page 3 lets two empty entries pass, and the other pages ask for
      // nothing that would stop Next.
      if (w.pageNumber == 4) {
        Click(w, w.Page().editUsers, c.editUsers);
        Type(w, w.Page().adminPassword, c.password);
      }
      Next(w);
      pages.push_back(w.pageNumber);
    }
    EXPECT_EQ(c.pages, pages);
    EXPECT_FALSE(w.backButton->IsDisabled());
    EXPECT_EQ(qk_wiz::kCmFinishWizard, w.nextButton->Command);
    // Next on the last page stays there.
    Next(w);
    EXPECT_EQ(kLastPage, w.pageNumber);
    Back(w);
    // Back returns to the page visited before, not to the number below: after 1, 4, 6 it must show
    // 4.
    EXPECT_EQ(c.pages[c.pages.size() - 2], w.pageNumber);
    EXPECT_EQ(qk_wiz::kCmNextPage, w.nextButton->Command);
    EXPECT_EQ(std::string(qk_wiz_::_Next), w.nextButton->Text());
    // The next row starts another window, so this one is released here; the null keeps TearDown
    // from releasing it again.
    w_->Done();
    delete w_;
    w_ = nullptr;
  }
}

TEST_F(Wizard, ReceiversEditedOnPage2SurviveGoingBack) {
  StoreUsers("tajne");
  CAccessRightsWizard& w = Start();
  EXPECT_EQ((std::vector<qk::INT>{7, 9}), Receivers(&w.receivers));
  Next(w);
  ASSERT_EQ(2u, w.pageNumber);
  ASSERT_NE(nullptr, w.Page().receivers);
  vlist::CList edited;
  AddReceiver(edited, 3);
  w.Page().receivers->SetData(&edited);
  edited.DisposeList();
  // The fixture's compiler holds no instruments, so the editor answers its
  // entries unresolved: the number of entries shows which list survived.
  Back(w);
  ASSERT_EQ(1u, w.pageNumber);
  // One entry is the edited list; two would mean that the compiler's 7 and 9 had come back.
  EXPECT_EQ(1u, Receivers(&w.receivers).size());
  Next(w);
  ASSERT_NE(nullptr, w.Page().receivers);
  // Leaves page 2 forwards this time, as the edit must survive both directions.
  Next(w);
  EXPECT_EQ(1u, Receivers(&w.receivers).size());
}

TEST_F(Wizard, Page3AcceptsOnlyTwoEqualEntries) {
  StoreUsers("");
  CAccessRightsWizard& w = Start();
  Click(w, w.Page().activate, false);
  Next(w);
  ASSERT_EQ(3u, w.pageNumber);
  Type(w, w.Page().newPassword, "alfa");
  // Differs from the first entry in its last letter only, so a comparison of length or beginning
  // would not be enough.
  Type(w, w.Page().newPasswordAgain, "alfb");
  const std::string boxes = NextWithBoxes(w);
  EXPECT_NE(std::string::npos, boxes.find(kDifferent)) << boxes;
  EXPECT_EQ(3u, w.pageNumber);
  EXPECT_EQ("", w.Page().newPassword->Text());
  EXPECT_EQ("", w.Page().newPasswordAgain->Text());
  EXPECT_STREQ("", w.newPassword);
  EXPECT_FALSE(w.newPasswordSet);
  // Two empty entries pass.
  EXPECT_EQ("", NextWithBoxes(w));
  EXPECT_EQ(4u, w.pageNumber);
  // The flag tells that page 3 was passed, not that a password was given: here it is set with an
  // empty one.
  EXPECT_TRUE(w.newPasswordSet);
  // After page 3 the password controls stay disabled and Next checks none.
  for (view::CView* v : std::initializer_list<view::CView*>{w.Page().adminPassword, w.Page().changePassword,
                                                            w.Page().changed, w.Page().changedAgain})
    EXPECT_TRUE(v->IsDisabled());
  // Without a pass through page 3 the administrator's line is enabled while this box is checked;
  // after page 3 the check must not enable it.
  Click(w, w.Page().editUsers, true);
  EXPECT_TRUE(w.Page().adminPassword->IsDisabled());
  EXPECT_EQ("", NextWithBoxes(w));
  EXPECT_EQ(5u, w.pageNumber);
}

TEST_F(Wizard, Page4ChecksTheAdministratorAndTheChangedPassword) {
  StoreUsers("tajne");
  CAccessRightsWizard& w = Start();
  Click(w, w.Page().activate, false);
  Next(w);
  ASSERT_EQ(4u, w.pageNumber);
  // Without the change the changed-password lines are disabled.
  EXPECT_FALSE(w.Page().adminPassword->IsDisabled());
  EXPECT_TRUE(w.Page().changed->IsDisabled());

  Type(w, w.Page().adminPassword, "spatne");
  std::string boxes = NextWithBoxes(w);
  EXPECT_NE(std::string::npos, boxes.find(kWrong)) << boxes;
  EXPECT_EQ(4u, w.pageNumber);
  EXPECT_EQ("", w.Page().adminPassword->Text());

  // The refused entry was cleared, so the right password has to be typed afresh before the changed
  // one can be tested.
  Type(w, w.Page().adminPassword, "tajne");
  Click(w, w.Page().changePassword, true);
  EXPECT_FALSE(w.Page().changed->IsDisabled());
  Type(w, w.Page().changed, "nove");
  Type(w, w.Page().changedAgain, "novee");
  boxes = NextWithBoxes(w);
  EXPECT_NE(std::string::npos, boxes.find(kDifferent)) << boxes;
  EXPECT_EQ(4u, w.pageNumber);
  EXPECT_EQ("", w.Page().changed->Text());
  EXPECT_EQ("", w.Page().changedAgain->Text());
  // A mismatch clears only the two changed lines; the administrator's password was right and
  // stays.
  EXPECT_EQ("tajne", w.Page().adminPassword->Text());

  // Neither box checked: no password is asked for.
  Type(w, w.Page().adminPassword, "");
  Click(w, w.Page().changePassword, false);
  Click(w, w.Page().editUsers, false);
  EXPECT_TRUE(w.Page().adminPassword->IsDisabled());
  EXPECT_EQ("", NextWithBoxes(w));
  // Page 5 is skipped because the users are not to be edited, although a password is stored and
  // none was typed.
  EXPECT_EQ(6u, w.pageNumber);
}

TEST_F(Wizard, PasswordLinesTakeNoMoreThanTheStoredFormKeeps) {
  StoreUsers("");
  CAccessRightsWizard& w = Start();
  Click(w, w.Page().activate, false);
  Next(w);
  ASSERT_EQ(3u, w.pageNumber);
  // Must stay longer than kAdminPasswordMax, or nothing would be cut and the checks below would
  // fail.
  const std::string longer(40, 'x');
  Type(w, w.Page().newPassword, longer.c_str());
  EXPECT_EQ(std::string(qk_serv::kAdminPasswordMax, 'x'), w.Page().newPassword->Text());
  EXPECT_EQ(std::string(qk_serv::kAdminPasswordMax, 'x'), std::string(w.newPassword));
  EXPECT_EQ(vcont::eoPassword, w.Page().newPassword->Options() & vcont::eoPassword);
}

TEST_F(Wizard, FinishWithActivationWritesTheLoginSettingsAndTheUsers) {
  StoreUsers("", {"jana"});
  compiler.SettingsRecord.LoginFlags = 0;
  CAccessRightsWizard& w = Start();
  Next(w);  // 2
  Click(w, w.Page().invisible, true);
  Next(w);  // 3
  Type(w, w.Page().newPassword, "nove-heslo");
  Type(w, w.Page().newPasswordAgain, "nove-heslo");
  Next(w);  // 4
  // Page 4 passes without a typed password because page 3 has just set one.
  Next(w);  // 5
  ASSERT_EQ(5u, w.pageNumber);
  // Added to the window's data directly, past the controls of page 5. The stored "jana" is already
  // in the list, which makes two users after Finish.
  w.userData.List.Append(qk_serv::NewUserEntry("petr", "Petr Novák", "", 20));
  Next(w);  // 6
  // Taken before Finish, which empties the window's list. The numbers are compared with this copy
  // and not with 7 and 9, since page 2 may answer its entries unresolved.
  const std::vector<qk::INT> chosen = Receivers(&w.receivers);
  EXPECT_EQ(2u, chosen.size());
  ASSERT_TRUE(w.PrepareFinish(0, nullptr));
  char message[qk_wiz::kWizardMessageHigh + 1] = {};
  qk::DWORD result = 0;
  ASSERT_TRUE(w.Finish(qk_wiz::kWizardMessageHigh, message, &result));
  EXPECT_EQ(qk_wiz::kCmFinished, result);
  EXPECT_EQ(qk_comp::kLoginGiven | qk_comp::kLoginEnabled | qk_comp::kLoginWindowInvisible,
            compiler.SettingsRecord.LoginFlags);
  EXPECT_EQ(chosen, Receivers(compiler.SettingsRecord.LoginReceivers));
  EXPECT_TRUE(Receivers(&w.receivers).empty());

  qk_serv::CUserDataStorage back;
  back.LoadDataFromRegistry();
  EXPECT_TRUE(qk_serv::IsUserPasswordHash(back.AdminPassword)) << "no password stands in the store";
  EXPECT_TRUE(qk_serv::UserPasswordMatches(back.AdminPassword, "nove-heslo"));
  ASSERT_EQ(2u, back.List.count);
  // EntryAt counts from 1.
  EXPECT_STREQ("jana", back.EntryAt(1)->Name);
  EXPECT_STREQ("petr", back.EntryAt(2)->Name);
}

TEST_F(Wizard, FinishWithoutActivationLeavesTheApplicationButSavesTheUsers) {
  StoreUsers("tajne", {"jana"});
  // Given but not enabled, a mix that activation would change, so the equality after Finish shows
  // that the flags were not written.
  compiler.SettingsRecord.LoginFlags = qk_comp::kLoginGiven | qk_comp::kLoginWindowInvisible;
  CAccessRightsWizard& w = Start();
  Click(w, w.Page().activate, false);
  Next(w);  // 4
  Type(w, w.Page().adminPassword, "tajne");
  Click(w, w.Page().changePassword, true);
  Type(w, w.Page().changed, "jine");
  Type(w, w.Page().changedAgain, "jine");
  Next(w);  // 5
  ASSERT_EQ(5u, w.pageNumber);
  // Removes the users only after page 4 has accepted the new password; the store must end with
  // "jine" and no user.
  w.userData.Clear();
  Next(w);
  qk::DWORD result = 0;
  // A Finish that succeeds needs no room for a message.
  ASSERT_TRUE(w.Finish(0, nullptr, &result));
  EXPECT_EQ(qk_comp::kLoginGiven | qk_comp::kLoginWindowInvisible, compiler.SettingsRecord.LoginFlags);
  EXPECT_EQ((std::vector<qk::INT>{7, 9}), Receivers(compiler.SettingsRecord.LoginReceivers));
  qk_serv::CUserDataStorage back;
  back.LoadDataFromRegistry();
  EXPECT_TRUE(qk_serv::IsUserPasswordHash(back.AdminPassword)) << "no password stands in the store";
  EXPECT_TRUE(qk_serv::UserPasswordMatches(back.AdminPassword, "jine"));
  EXPECT_EQ(0u, back.List.count);
}

TEST_F(Wizard, FinishWithoutTheServiceFailsAndKeepsTheApplication) {
  StoreUsers("tajne", {"jana"});
  compiler.SettingsRecord.LoginFlags = 0;
  CAccessRightsWizard& w = Start();
  Next(w);
  Next(w);
  Type(w, w.Page().adminPassword, "tajne");
  Next(w);
  Next(w);
  ASSERT_EQ(6u, w.pageNumber);
  // The service goes away before Finish.
  qk_main::PQK_IPC_Client = nullptr;
  char message[qk_wiz::kWizardMessageHigh + 1] = {};
  qk::DWORD result = 0;
  EXPECT_FALSE(w.Finish(qk_wiz::kWizardMessageHigh, message, &result));
  EXPECT_EQ(qk_wiz::kCmCancelWizard, result);
  EXPECT_NE('\0', message[0]);
  // Activation was left on, so a Finish that wrote the application before the registry would show
  // here as changed flags.
  EXPECT_EQ(0u, compiler.SettingsRecord.LoginFlags);
  EXPECT_EQ((std::vector<qk::INT>{7, 9}), Receivers(compiler.SettingsRecord.LoginReceivers));
  // Put back before TearDown runs. The checks since the client was taken away are all EXPECT, so
  // this line is reached even when one of them fails.
  qk_main::PQK_IPC_Client = client;
}

TEST_F(Wizard, PicturesOfPages1To6AndTheirTextsWhole) {
  StoreUsers("tajne");
  CAccessRightsWizard& w = Start();
  // No text of a page is cut (labels and paragraphs).
  auto textsWhole = [&w] {
    // Looks at the page shown at the moment, so it is called again after each change of page.
    for (const vcont::TCutText& t : vcont::CutTexts(&w))
      ADD_FAILURE() << "page " << w.pageNumber << ": " << vcont::Describe(t);
  };
  ExpectGolden("page_1", vtest::WindowImage(&w), 48, 0.03);
  textsWhole();
  Click(w, w.Page().activate, false);
  Next(w);
  ASSERT_EQ(4u, w.pageNumber);
  Click(w, w.Page().changePassword, true);
  ExpectGolden("page_4", vtest::WindowImage(&w), 48, 0.03);
  textsWhole();
  // With both boxes off, Next asks for no password and goes from page 4 straight to 6.
  Click(w, w.Page().changePassword, false);
  Click(w, w.Page().editUsers, false);
  Next(w);
  ASSERT_EQ(6u, w.pageNumber);
  ExpectGolden("page_6", vtest::WindowImage(&w), 48, 0.03);
  textsWhole();
}

}  // namespace access_tests
