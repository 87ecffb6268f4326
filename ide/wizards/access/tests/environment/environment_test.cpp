// The access-rights wizard as the environment runs it: the plug-in copied
// into the run directory of the environment's test host, an application
// of tests/data opened in the visual editor, the wizard started by command
// 3117 and driven inside its modal run. The administration service runs
// on the loopback port the host gives the core (the machine registry is
// written through it; QK_HOME and QK_MACHINE_HOME are the host's
// temporary stores). Finish writes the login settings that the source
// generation then writes as the settings block's "login" section, and
// the users into the registry; "Zrušit" changes neither.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../../../net/qk_ipc/tests/admin_testutil.h"
#include "dv_note/textview.h"
#include "golden_text.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_serv/user_data.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/wizard.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qkw_log/wizard.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "w32/module.h"
#include "wizard_input.h"

using namespace qk::literals;

namespace access_environment_tests {

namespace fs = std::filesystem;
using access_tests::Click;
using access_tests::Command;
using access_tests::Type;
using qkw_log::CAccessRightsWizard;

// The administration service of the core's user tests on a loopback port,
// and the core's connection to it in place of the host's for the time of
// a test.
class CService {
 public:
  void Start() {
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    vnet::SetListenAddress(lo);
    server_ = utilkit::StorageNew<admintest::RegistryServer>();
    ASSERT_EQ(0u, server_->Init(false));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(0, vnet::lsStream, server_, 0, &s));
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    port_ = ip->PortOfSocket(s);
    ASSERT_NE(0u, port_);
  }
  // The core's connection (after the core started).
  void Connect() {
    w32::sockaddr_in a{};
    a.sin_family = w32::AF_INET;
    a.sin_port = w32::htons(static_cast<w32::u_short>(port_));
    a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    client_ = utilkit::StorageNew<qk_ipc::CClientConnection>();
    ASSERT_EQ(0u, client_->Init(false, qk_ipc::undefUniqueId, 0, &a, true, true));
    saved_ = qk_main::PQK_IPC_Client;
    qk_main::PQK_IPC_Client = client_;
  }
  // The core's own connection back (before the core ends).
  void Disconnect() {
    if (client_ == nullptr) return;
    qk_main::PQK_IPC_Client = saved_;
    client_->Done();
    vwthread::ReleaseStorage(client_);
    client_ = nullptr;
  }
  void Stop() {
    Disconnect();
    if (server_ == nullptr) return;
    ipclink::StopIPCServer();
    server_->Done();
    vwthread::ReleaseStorage(server_);
    server_ = nullptr;
    vnet::CleanupSockets();
  }
  ~CService() { Stop(); }

 private:
  admintest::RegistryServer* server_ = nullptr;
  qk_ipc::CClientConnection* client_ = nullptr;
  qk_ipc::CClientConnection* saved_ = nullptr;
  qk::DWORD port_ = 0;
};

std::string TextOf(dv_note::CTextEngine* view) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  view->GetTextBlock(chars, length);
  return std::string(chars != nullptr ? chars : "", length);
}

// The "login" section of a source's settings block (empty when none).
std::string LoginSection(const std::string& source) {
  const std::size_t from = source.find("  login");
  if (from == std::string::npos) return "";
  const std::size_t to = source.find("end_login;", from);
  return to == std::string::npos ? source.substr(from) : source.substr(from, to + 10 - from);
}

class AccessInEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    service.Start();
    host.RunDirFiles = {fs::path(QK_RUN_DIR) / "qkw_log.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    service.Connect();
    host.ScriptMessageBoxes({"ok", "ok", "ok", "ok"});
    app = host.OpenThroughDialog(host.CopyFixture("access.qk"));
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
    host.Settle();
    ASSERT_EQ(qk::DWORD(qke_com::pgVisual), ide->ActivePage());
  }
  void TearDown() override {
    service.Disconnect();
    host.Stop();
    service.Stop();
  }
  // The source generated from the visual page.
  std::string Regenerated() {
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
    host.Settle();
    return TextOf(static_cast<dv_note::CTextEngine*>(ide->SourceView));
  }
  static CAccessRightsWizard* Running() {
    // The class is the plug-in's: found through the library's base, a
    // window of the desktop of its own.
    return static_cast<CAccessRightsWizard*>(vtest::OpenWindow<qk_wiz::CWizard>());
  }
  // Command 3117 with the steps run on the open wizard; the number run.
  std::size_t Run(std::vector<std::function<void(CAccessRightsWizard&)>> steps) {
    std::vector<std::function<void()>> plain;
    // A step that failed cancels the wizard, so the run ends.
    for (auto& s : steps)
      plain.push_back([this, s = std::move(s)] {
        s(*Running());
        if (::testing::Test::HasFailure() && Running() != nullptr) Command(*Running(), qk_wiz::kCmCancelWizard);
      });
    const std::size_t ran = vtest::RunWithSteps(
        [&] { view::CEventHandler::Send(ide, vcore::evCommand, qke_com::cmRightsWizard); }, std::move(plain),
        [this] { return Running() != nullptr; });
    // The library is released after its run.
    EXPECT_EQ(nullptr, Running());
    EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_log.so"));
    return ran;
  }
  static void StoreUsers(const char* password, const std::vector<std::string>& names) {
    qk_serv::CUserDataStorage s;
    qk_serv::AssignUserText(qk_serv::kAdminPasswordHigh, s.AdminPassword, password);
    for (const std::string& n : names) s.List.Append(qk_serv::NewUserEntry(n.c_str(), "", "", 10));
    ASSERT_TRUE(s.SaveDataToRegistry());
  }
  // The names of the stored list, and the administrator's stored password
  // (a hash).
  static std::vector<std::string> StoredUsers(std::string& password) {
    qk_serv::CUserDataStorage s;
    s.LoadDataFromRegistry();
    password = s.AdminPassword;
    std::vector<std::string> names;
    for (qk::DWORD i = 1; i <= s.List.count; ++i) names.push_back(s.EntryAt(i)->Name);
    return names;
  }

  CService service;
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  fs::path app;
};

TEST_F(AccessInEnvironment, Command3117FinishesIntoTheSettingsBlockAndTheRegistry) {
  StoreUsers("", {"jana"});
  const std::string original = Regenerated();
  EXPECT_EQ("", LoginSection(original));
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  std::vector<qk::DWORD> pages;
  const std::size_t ran = Run({
      [&](CAccessRightsWizard& w) {
        pages.push_back(w.pageNumber);
        // The environment gave the wizard the application's compiler.
        EXPECT_EQ(ide->Compiler, w.compiler);
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        pages.push_back(w.pageNumber);
        Click(w, w.Page().invisible, true);
        // The application's label activated at each login attempt.
        ASSERT_NE(nullptr, w.Page().receivers);
        w.Page().receivers->SetReceivers(5, "title");
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        pages.push_back(w.pageNumber);
        Type(w, w.Page().newPassword, "nove-heslo");
        Type(w, w.Page().newPasswordAgain, "nove-heslo");
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        pages.push_back(w.pageNumber);
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        pages.push_back(w.pageNumber);
        w.userData.List.Append(qk_serv::NewUserEntry("petr", "Petr Novák"_cz, "", 20));
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        pages.push_back(w.pageNumber);
        Command(w, w.nextButton->Command);
      },
  });
  EXPECT_EQ(6u, ran);
  EXPECT_EQ((std::vector<qk::DWORD>{1, 2, 3, 4, 5, 6}), pages);
  EXPECT_EQ(qk_comp::kLoginGiven | qk_comp::kLoginEnabled | qk_comp::kLoginWindowInvisible,
            ide->Compiler->SettingsRecord.LoginFlags);
  ASSERT_NE(nullptr, ide->Compiler->SettingsRecord.LoginReceivers);
  EXPECT_EQ(1u, ide->Compiler->SettingsRecord.LoginReceivers->count);

  const std::string source = Regenerated();
  ide_test::ExpectGoldenText("login_section", LoginSection(source));
  // The wizard's block is written with the file's own line ends.
  EXPECT_EQ(std::string::npos, source.find('\r')) << source;
  std::string password;
  EXPECT_EQ((std::vector<std::string>{"jana", "petr"}), StoredUsers(password));
  EXPECT_TRUE(qk_serv::IsUserPasswordHash(password.c_str())) << "no password stands in the store";
  EXPECT_TRUE(qk_serv::UserPasswordMatches(password.c_str(), "nove-heslo"));
  // The generated text compiles and keeps its settings.
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  EXPECT_EQ(qk::DWORD(qke_com::pgVisual), ide->ActivePage());
  EXPECT_EQ(source, Regenerated());
}

TEST_F(AccessInEnvironment, CancelLeavesTheApplicationAndTheRegistryAsTheyWere) {
  StoreUsers("tajne", {"jana"});
  const std::string original = Regenerated();
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  const std::size_t ran = Run({
      [&](CAccessRightsWizard& w) {
        ASSERT_EQ(1u, w.pageNumber);
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        ASSERT_EQ(2u, w.pageNumber);
        Click(w, w.Page().invisible, true);
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        ASSERT_EQ(4u, w.pageNumber);
        Type(w, w.Page().adminPassword, "tajne");
        Click(w, w.Page().changePassword, true);
        Type(w, w.Page().changed, "jine");
        Type(w, w.Page().changedAgain, "jine");
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        ASSERT_EQ(5u, w.pageNumber);
        w.userData.Clear();
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) {
        ASSERT_EQ(6u, w.pageNumber);
        Command(w, qk_wiz::kCmCancelWizard);
      },
  });
  EXPECT_EQ(5u, ran);
  EXPECT_EQ(0u, ide->Compiler->SettingsRecord.LoginFlags);
  EXPECT_EQ(original, Regenerated());
  std::string password;
  EXPECT_EQ((std::vector<std::string>{"jana"}), StoredUsers(password));
  EXPECT_TRUE(qk_serv::IsUserPasswordHash(password.c_str())) << "no password stands in the store";
  EXPECT_TRUE(qk_serv::UserPasswordMatches(password.c_str(), "tajne"));
}

TEST_F(AccessInEnvironment, WithoutTheServiceFinishShowsTheFailureAndKeepsTheApplication) {
  StoreUsers("tajne", {"jana"});
  const std::string original = Regenerated();
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  // Finish's box comes after the modal loop, when the run finishes.
  std::string shown;
  host.BeginCapture();
  const std::size_t ran = Run({
      [&](CAccessRightsWizard& w) { Command(w, qk_wiz::kCmNextPage); },
      [&](CAccessRightsWizard& w) { Command(w, qk_wiz::kCmNextPage); },
      [&](CAccessRightsWizard& w) {
        ASSERT_EQ(4u, w.pageNumber);
        Type(w, w.Page().adminPassword, "tajne");
        Command(w, qk_wiz::kCmNextPage);
      },
      [&](CAccessRightsWizard& w) { Command(w, qk_wiz::kCmNextPage); },
      [&](CAccessRightsWizard& w) {
        ASSERT_EQ(6u, w.pageNumber);
        // The core's own connection, which reaches no service.
        service.Disconnect();
        Command(w, w.nextButton->Command);
      },
  });
  shown = host.EndCapture();
  EXPECT_EQ(5u, ran);
  EXPECT_NE(std::string::npos, shown.find("[Chyba] Seznam uživatelů nebylo možno uložit")) << shown;
  EXPECT_EQ(0u, ide->Compiler->SettingsRecord.LoginFlags);
  EXPECT_EQ(original, Regenerated());
}

}  // namespace access_environment_tests
