// The driver manager dialog over the core's driver manager, with an
// administration server on loopback carrying the manager's registry
// writes into a temporary machine store and copies of the test drivers in
// a temporary run directory: adding (twice, a file that is no driver),
// removing before "Apply", "Apply" with the values it leaves in the
// machine store, a search or an "Apply" whose save finds no service and
// is saved by a click on "Apply" once the service runs, the details of an
// entry, the states an unavailable driver keeps, and the library's export
// opening the same dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "texts_whole.h"
#include "../../../net/qk_ipc/tests/admin_testutil.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_ide/qk_ide.h"
#include "qk_main/core.h"
#include "qk_serv/driver_manager.h"
#include "qke_com/icons.h"
#include "qke_dlg/driver_manager_dialog.h"
#include "qke_dlg/options.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "w32/msgbox.h"
#include "w32/registry.h"

using namespace qk::literals;

namespace driver_dialog_tests {

namespace fs = std::filesystem;
using qk::DWORD;

// The registry homes of the process, kept while a test uses temporary
// ones and given back afterwards (the environment's other tests use
// theirs).
class CSavedHomes {
 public:
  CSavedHomes() {
    for (const char* name : {"QK_HOME", "QK_MACHINE_HOME"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~CSavedHomes() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The message boxes shown (caption, text).
std::vector<std::pair<std::string, std::string>> gBoxes;
int RecordBox(w32::HWND, const qk::WCHAR* text, const qk::WCHAR* caption, qk::UINT) {
  gBoxes.emplace_back(w32::Utf16ToCp1250(caption), w32::Utf16ToCp1250(text));
  return w32::IDOK;
}

// The manager's message when its list cannot be saved.
const std::string kCannotSave =
    "Nelze zapsat konfiguraci do systémového registru. Ověřte, zda běží služba Quorvik Lab Service. Pokud "
    "problém přetrvá, přihlaste se jako uživatel s administrativním oprávněním a dokončete konfiguraci."_cz;

class DriverDialog : private CSavedHomes, public admintest::ServerFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    qke_dlg::Init_();
    if (qke_bmp::piNewApp == nullptr) {
      qke_bmp::InitModule();
      qke_bmp::InitIcons();
    }
    StartServer();
    client_ = utilkit::StorageNew<qk_ipc::CClientConnection>();
    const w32::sockaddr_in a = Address();
    ASSERT_EQ(0u, client_->Init(false, qk_ipc::undefUniqueId, 0, &a, true, true));
    savedClient_ = qk_main::PQK_IPC_Client;
    qk_main::PQK_IPC_Client = client_;
    run_ = fs::path(homes.Path("Run"));
    fs::create_directories(run_);
    savedRunPath_ = vcore::RunPath();
    vcore::SetRunPath(run_.string() + "/");
    manager_ = std::make_unique<qk_serv::CDriverManager>();
    savedManager_ = qk_main::PDriverManager;
    qk_main::PDriverManager = manager_.get();
    gBoxes.clear();
    w32::SetMessageBoxHook(RecordBox);
  }
  void TearDown() override {
    EndServiceAtClosedPort();
    w32::SetMessageBoxHook(nullptr);
    ::unsetenv("QK_DIALOG_ANSWERS");
    if (dialog_ != nullptr) {
      background_.Forget(dialog_.get());
      dialog_->Done();
      dialog_.reset();
    }
    qk_main::PDriverManager = savedManager_;
    manager_->Done();
    manager_.reset();
    vcore::SetRunPath(savedRunPath_);
    qk_main::PQK_IPC_Client = savedClient_;
    if (client_ != nullptr) {
      client_->Done();
      vwthread::ReleaseStorage(client_);
    }
    ServerFixture::TearDown();
  }

  // Makes the core's client one whose service is not running: its channel
  // goes to a loopback port nobody listens on.
  void UseServiceAtClosedPort() {
    closed_ = Address();
    closed_.sin_port = w32::htons(static_cast<w32::u_short>(admintest::FreeLoopbackPort(port)));
    alone_ = utilkit::StorageNew<qk_ipc::CClientConnection>();
    alone_->Init(false, qk_ipc::undefUniqueId, 0, &closed_, true, true);
    ASSERT_FALSE(alone_->HasConnection());
    qk_main::PQK_IPC_Client = alone_;
  }
  // The service starts at that port: a second registry server of the
  // process's IP server, writing into the same machine store.
  void StartServiceAtClosedPort() {
    late_ = utilkit::StorageNew<admintest::RegistryServer>();
    ASSERT_EQ(0u, late_->Init(false));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(w32::ntohs(closed_.sin_port), vnet::lsStream, late_, 0, &s));
  }
  void EndServiceAtClosedPort() {
    qk_main::PQK_IPC_Client = client_;
    if (alone_ != nullptr) {
      alone_->Done();
      vwthread::ReleaseStorage(alone_);
      alone_ = nullptr;
    }
    if (late_ != nullptr) {
      ipclink::ForgetIPServerPort(w32::ntohs(closed_.sin_port), vnet::lsStream);
      late_->Done();
      vwthread::ReleaseStorage(late_);
      late_ = nullptr;
    }
  }
  // A real click on the dialog's "Apply", and the framework's events until
  // the store holds the driver list.
  bool ApplyByClickUntilStored() {
    if (!vtest::ClickOn(*dialog_, dialog_->Apply)) return false;
    return vtest::PumpUntil([&] { return !MachineValues().empty(); }, admintest::kWaitMs);
  }
  // A copy of a built test driver in the run directory.
  std::string Copy(const std::string& library) {
    const fs::path to = run_ / (library + ".so");
    fs::copy_file(fs::path(QK_RUN_DIR) / (library + ".so"), to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  // The answers of the file dialogs, one a line.
  void Script(const std::vector<std::string>& answers) {
    const fs::path file = run_ / ("answers" + std::to_string(++scripts_) + ".txt");
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    ide_test::WriteFile(file, text);
    ::setenv("QK_DIALOG_ANSWERS", file.c_str(), 1);
  }
  qke_dlg::CDriverManagerDialog& Open() {
    dialog_ = std::make_unique<qke_dlg::CDriverManagerDialog>(manager_.get(), nullptr, 0, 0);
    background_.Register(dialog_.get());
    return *dialog_;
  }
  void Command(std::uint32_t code) { view::CEventHandler::Send(dialog_.get(), vcore::evBroadcast, code); }
  // The manager's drivers as paths.
  std::vector<std::string> Listed() {
    std::vector<std::string> paths;
    manager_->Tree.ForEach([&](qk_serv::CDriverTreeElem& e) { paths.push_back(e.GetPath()); });
    return paths;
  }
  static std::string Lower(std::string s) {
    for (char& c : s) c = w32::ToLower1250(c);
    return s;
  }
  // The values of the driver list in the machine store.
  std::map<std::string, std::string> MachineValues() {
    std::map<std::string, std::string> values;
    const std::string key = vcore::GetRegistryIniPath(qk_serv::kRegDriverList);
    w32::HKEY k = nullptr;
    if (w32::RegOpenKeyExA(w32::HKEY_LOCAL_MACHINE, key.c_str(), 0, w32::KEY_READ, &k) != 0) return values;
    for (DWORD i = 0;; ++i) {
      char name[256] = {};
      qk::BYTE data[512] = {};
      DWORD nameSize = sizeof name, size = sizeof data, type = 0;
      if (w32::RegEnumValueA(k, i, name, &nameSize, nullptr, &type, data, &size) != 0) break;
      values[name] = type == w32::REG_DWORD ? std::to_string(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24)
                                            : std::string(reinterpret_cast<char*>(data));
    }
    w32::RegCloseKey(k);
    return values;
  }

  view::CBackground background_;
  std::unique_ptr<qk_serv::CDriverManager> manager_;
  std::unique_ptr<qke_dlg::CDriverManagerDialog> dialog_;
  qk_ipc::CClientConnection* client_ = nullptr;
  qk_ipc::CClientConnection* savedClient_ = nullptr;
  qk_ipc::CClientConnection* alone_ = nullptr;  // the client of the service not running
  admintest::RegistryServer* late_ = nullptr;    // the service once it runs
  w32::sockaddr_in closed_{};
  qk_main::CDriverManagerLink* savedManager_ = nullptr;
  fs::path run_;
  std::string savedRunPath_;
  int scripts_ = 0;
};

TEST_F(DriverDialog, ALibraryIsAddedOnceAndAFileThatIsNoDriverIsRefusedWithTheManagersMessage) {
  const std::string narrow = Copy("qkt_drv_narrow");
  const fs::path text = run_ / "notes.so";
  ide_test::WriteFile(text, "not a library");
  std::string upper = narrow;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  auto& d = Open();
  EXPECT_TRUE(d.Apply.IsDisabled());
  Script({narrow, narrow, text.string(), "cancel"});
  for (int i = 0; i < 4; ++i) Command(qke_dlg::kCmAddDriver);
  ASSERT_EQ(1, d.List.Count());
  ASSERT_EQ(1u, d.Entries.size());
  EXPECT_EQ(qke_dlg::kNewDriverHandle, d.Entries[0]->Handle);
  EXPECT_EQ(Lower(narrow), d.Entries[0]->Path);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("Správce ovladačů - konfigurace"_cz, gBoxes[0].first);
  EXPECT_EQ("Nelze zavést DLL"_cz, gBoxes[0].second);
  EXPECT_FALSE(d.Apply.IsDisabled());
  // The same library named in other letter case is the same entry.
  Script({upper});
  Command(qke_dlg::kCmAddDriver);
  EXPECT_EQ(1, d.List.Count());
  EXPECT_EQ(1u, gBoxes.size());
  EXPECT_TRUE(Listed().empty());
}

// "Prohledat" with no administration service (the client's connection
// goes to a loopback port nobody listens on): the search still finds the
// run directory's driver, and the box that tells why its list is not kept
// says that the service is needed; nothing reaches the machine store, and
// the list stays unsaved with "Apply" enabled. Once the service runs, a
// click on "Apply" saves what the search found.
TEST_F(DriverDialog, ASearchWithoutTheServiceSaysTheServiceIsNeededAndApplySavesItsListOnceItRuns) {
  const std::string narrow = Copy("qkt_drv_narrow");
  ASSERT_NO_FATAL_FAILURE(UseServiceAtClosedPort());
  auto& d = Open();
  Command(qke_dlg::kCmSearchDrivers);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("Správce ovladačů zařízení"_cz, gBoxes[0].first);
  EXPECT_EQ(kCannotSave, gBoxes[0].second);
  EXPECT_EQ(std::vector<std::string>{Lower(narrow)}, Listed());
  EXPECT_EQ(1, d.List.Count());
  EXPECT_TRUE(MachineValues().empty());
  EXPECT_TRUE(d.Modified());
  EXPECT_FALSE(d.Apply.IsDisabled());

  ASSERT_NO_FATAL_FAILURE(StartServiceAtClosedPort());
  ASSERT_TRUE(ApplyByClickUntilStored());
  EXPECT_EQ(1u, gBoxes.size());
  EXPECT_EQ(Lower(narrow), MachineValues().at("Drv_0001"));
  EXPECT_EQ(std::vector<std::string>{Lower(narrow)}, Listed());
  EXPECT_FALSE(d.Modified());
  EXPECT_TRUE(d.Apply.IsDisabled());
}

// "Apply" with no service: the manager takes the changes (a driver
// removed, one added disabled), the save's box says why the store did not,
// and "Apply" stays enabled over the manager's new list; once the service
// runs, "Apply" again writes exactly that list.
TEST_F(DriverDialog, AnApplyWhoseSaveFailsKeepsTheChangesForTheNextApply) {
  const std::string wide = Copy("qkt_drv_wide"), narrow = Copy("qkt_drv_narrow");
  ASSERT_TRUE(manager_->AddDriver(DWORD(wide.size()), wide.c_str(), 0));
  ASSERT_NO_FATAL_FAILURE(UseServiceAtClosedPort());
  auto& d = Open();
  Command(qke_dlg::kCmRemoveDriver);
  Script({narrow});
  Command(qke_dlg::kCmAddDriver);
  Command(qke_dlg::kCmDisableDriver);
  Command(qke_dlg::kCmApply);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("Správce ovladačů - konfigurace"_cz, gBoxes[0].first);
  EXPECT_EQ(kCannotSave, gBoxes[0].second);
  EXPECT_TRUE(MachineValues().empty());
  EXPECT_EQ(std::vector<std::string>{Lower(narrow)}, Listed());
  ASSERT_EQ(1u, d.Entries.size());
  EXPECT_NE(qke_dlg::kNewDriverHandle, d.Entries[0]->Handle);
  EXPECT_TRUE(d.Entries[0]->Disabled);
  EXPECT_TRUE(d.Modified());
  EXPECT_FALSE(d.Apply.IsDisabled());

  ASSERT_NO_FATAL_FAILURE(StartServiceAtClosedPort());
  ASSERT_TRUE(ApplyByClickUntilStored());
  EXPECT_EQ(1u, gBoxes.size());
  const std::map<std::string, std::string> values = MachineValues();
  EXPECT_EQ((std::map<std::string, std::string>{{"Drv_0001", Lower(narrow)}, {"Sta_0001", "9"}}), values);
  EXPECT_TRUE(d.Apply.IsDisabled());
}

TEST_F(DriverDialog, AddingAndRemovingBeforeApplyLeavesTheManagersList) {
  const std::string wide = Copy("qkt_drv_wide"), narrow = Copy("qkt_drv_narrow");
  ASSERT_TRUE(manager_->AddDriver(DWORD(wide.size()), wide.c_str(), 0));
  const std::vector<std::string> before = Listed();
  auto& d = Open();
  ASSERT_EQ(1, d.List.Count());
  Script({narrow});
  Command(qke_dlg::kCmAddDriver);
  ASSERT_EQ(2, d.List.Count());
  EXPECT_EQ(1, d.List.GetSel());
  Command(qke_dlg::kCmRemoveDriver);
  EXPECT_EQ(1, d.List.Count());
  ASSERT_EQ(2u, d.Entries.size());  // the removed entry stays until the dialog ends
  EXPECT_TRUE(d.Entries[1]->Removed);
  Command(qke_dlg::kCmApply);
  EXPECT_EQ(before, Listed());
  EXPECT_EQ(1u, d.Entries.size());
}

TEST_F(DriverDialog, ApplyHandsTheChangesToTheManagerWhichSavesThemAndTheListShowsItsNewView) {
  const std::string narrow = Copy("qkt_drv_narrow");
  auto& d = Open();
  Script({narrow});
  Command(qke_dlg::kCmAddDriver);
  EXPECT_FALSE(d.Disable.IsDisabled());
  EXPECT_TRUE(d.Enable.IsDisabled());
  Command(qke_dlg::kCmDisableDriver);
  EXPECT_TRUE(d.Entries[0]->Disabled);
  EXPECT_NE(std::string::npos, d.DetailsText().find("Stav: zakázán"_cz));
  Command(qke_dlg::kCmApply);
  ASSERT_EQ(1u, d.Entries.size());
  EXPECT_NE(qke_dlg::kNewDriverHandle, d.Entries[0]->Handle);
  EXPECT_TRUE(d.Entries[0]->Disabled);
  EXPECT_TRUE(d.Apply.IsDisabled());
  EXPECT_TRUE(gBoxes.empty());
  // Written through the service: the driver and its state (added by the
  // user, disabled).
  const std::map<std::string, std::string> values = MachineValues();
  EXPECT_EQ(Lower(narrow), values.at("Drv_0001"));
  EXPECT_EQ("9", values.at("Sta_0001"));
  // Enabled again.
  Command(qke_dlg::kCmEnableDriver);
  Command(qke_dlg::kCmApply);
  EXPECT_EQ("8", MachineValues().at("Sta_0001"));
}

TEST_F(DriverDialog, TheDetailsNameTheEntryAndAnUnavailableDriverKeepsItsState) {
  auto& d = Open();
  EXPECT_EQ("Nejsou k dispozici"_cz, d.DetailsText());
  d.AddEntry(3, "/Opt/Drivers/Plant.so", "", 0x1A2B, "Plant driver", false, true, false);
  d.UpdateDetails();
  EXPECT_EQ("Cesta: /opt/drivers/plant.so\r\nVerze souboru: neznámá\r\nVerze ovladače: 0x00001A2B\r\n"
            "Stav: aktivní, neznámý\r\n"_cz,
            d.DetailsText());
  d.AddEntry(4, "/opt/drivers/gone.so", "1.2.0.0", 5, "Gone", true, false, true);
  d.UpdateDetails();
  EXPECT_TRUE(d.Enable.IsDisabled());
  EXPECT_TRUE(d.Disable.IsDisabled());
  Command(qke_dlg::kCmEnableDriver);
  Command(qke_dlg::kCmDisableDriver);
  EXPECT_TRUE(d.Entries[1]->Disabled);
  EXPECT_FALSE(d.Modified());
  EXPECT_NE(std::string::npos, d.DetailsText().find("Verze souboru: 1.2.0.0\r\n"));
  ide_test::ExpectTextsWhole(&d, "driver manager");
}

TEST_F(DriverDialog, TheLibrarysExportOpensTheDialogOverTheCoresManager) {
  const std::string narrow = Copy("qkt_drv_narrow");
  ASSERT_TRUE(manager_->AddDriver(DWORD(narrow.size()), narrow.c_str(), 0));
  view::CNodeView* savedBackground = qk_main::PBackground;
  qk_main::PBackground = &background_;
  std::size_t listed = 0;
  std::string title;
  const std::size_t steps = vtest::RunWithSteps<qke_dlg::CDriverManagerDialog>(
      [] { qk_ide::ConfigureDrivers(); },
      {[&](qke_dlg::CDriverManagerDialog& d) {
         listed = d.Entries.size();
         title = d.WinTitle();
         vtest::ClickOn(d, d.Close);
       }},
      &background_);
  qk_main::PBackground = savedBackground;
  EXPECT_EQ(1u, steps);
  EXPECT_EQ(1u, listed);
  EXPECT_EQ("Správce ovladačů - konfigurace"_cz, title);
}

}  // namespace driver_dialog_tests
