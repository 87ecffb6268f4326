// The configuration of an application's drivers in the test host: the
// network driver with its description file beside it is configured from
// the data inspector's driver page through the real driver inspector
// (window, the files the callback answers, a save reaching the
// application and the data inspector, the inspector closing itself), one
// configurator at a time, and a configuration program named by a second
// driver's component section, which gets exactly its argument vector and
// whose end removes its entry.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ide_host.h"
#include "machine_settings.h"
#include "qk/cp1250.h"
#include "qk_data/channel.h"
#include "qk_di/drivers_editor.h"
#include "qk_di/inspector.h"
#include "qk_drv/driver.h"
#include "qk_main/core.h"
#include "qk_serv/driver_manager.h"
#include "qke_com/com_ide.h"
#include "qke_com/driver_configurator.h"
#include "qke_com/file_services.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/path.h"

using namespace qk::literals;
using namespace qke_com;

namespace driver_configurator_tests {

namespace fs = std::filesystem;

constexpr char kInspectorLibrary[] = "qk_pdt.so";
constexpr char kNetworkDriver[] = "qknetdrv.so";
// The second driver: the network driver under another name, whose
// component section names a configuration program.
constexpr char kProgramDriver[] = "cfgnet.so";
// The inspector window's save and close commands.
constexpr std::uint32_t kInspectorSave = 1100;
constexpr std::uint32_t kInspectorClose = 33;

// A configurator that refuses to close (freed by the entry's Done).
class CRefusingConfigurator : public vpdt::CAbstractDriverConfigurator {
 public:
  bool QueryClose() override { return false; }
};

class DriverConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    // The inspector, the driver and the library the inspector links that
    // the environment does not.
    for (const char* f : {kInspectorLibrary, kNetworkDriver, "libsheetlib.so"})
      fs::create_symlink(fs::path(QK_RUN_DIR) / f, host.RunDir / f);
    fs::create_symlink(fs::path(QK_RUN_DIR) / kNetworkDriver, host.RunDir / kProgramDriver);
    // The description file beside the network driver.
    fs::copy_file(ide_test::FixturePath("drivers/network.pdt"), host.RunDir / "qknetdrv.pdt");
    // The driver files in the application's "params" folder, which its
    // directories block names.
    for (const char* f : {"network.par", "network.dmf"})
      host.CopyFixture(ide_test::FixturePath(std::string("drivers/") + f), std::string("params/") + f);
    // An application being edited has no module file of its own: its
    // relative directories are the current folder's, here its own.
    savedDirectory = fs::current_path();
    fs::current_path(host.WorkDir);
  }
  void TearDown() override {
    DeleteComponent();
    fs::current_path(savedDirectory);
  }

  // The application with the two drivers (file names as written), opened
  // and built for the data inspector.
  void OpenApplication(const std::string& map = "network.dmf", const std::string& parameters = "network.par",
                       const std::string& programMap = "network.dmf", const std::string& programParameters = "network.par") {
    const fs::path app = host.WorkDir / "net.qk";
    ide_test::WriteFile(app, "directories\r\n  '*.par' = 'params';\r\n  '*.dmf' = 'params';\r\nend_directories;\r\n"
                             "driver\r\n  net = '" + (host.RunDir / kNetworkDriver).string() + "', '" + map + "', '" +
                                 parameters + "';\r\n  cfg = '" + (host.RunDir / kProgramDriver).string() + "', '" +
                                 programMap + "', '" + programParameters + "';\r\nend_driver;\r\n");
    ASSERT_EQ(0u, ide->FileServices->OpenFile(kDialogOpenFlags, ide, nullptr, nullptr, app.c_str()));
    // The window's own inspector, page 2 of its tabs.
    inspector = dynamic_cast<qk_di::CDataInspector*>(ide->DataInspector);
    ASSERT_NE(nullptr, inspector);
    const bool built = ide->ChangeEditorMode(qke_com::pgText, qke_com::pgData);
    std::string messages;
    for (qk::DWORD i = 0; i < ide->MessageView->LineCount(); ++i) {
      char line[256] = {};
      ide->MessageView->GetLine(255, line, i);
      messages += w32::Cp1250ToUtf8(line) + "\n";
    }
    ASSERT_TRUE(built) << messages;
  }
  // The driver page of a driver, shown in the data inspector.
  qk_didrv::CDriverEditor* ShowDriver(const std::string& name) {
    const std::string path = "Ovladače\\"_cz + name;
    inspector->tree->SetSelPath(qk::DWORD(path.size()), path.c_str());
    inspector->tree->SelectItem(inspector->tree->GetSelectedItem(), true);
    return dynamic_cast<qk_didrv::CDriverEditor*>(inspector->currentEditor);
  }
  // The driver page's Configure command.
  qk_data::CDriversTreeElem* Configure(const std::string& name) {
    qk_didrv::CDriverEditor* page = ShowDriver(name);
    EXPECT_NE(nullptr, page) << name;
    if (page == nullptr) return nullptr;
    // The page asked the host whether the driver can be configured.
    const TCommandState* state = ide->CommandState(qk_didrv::cmConfigureDriver);
    EXPECT_TRUE(state != nullptr && !state->Disabled) << name;
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = qk_didrv::cmConfigureDriver;
    page->ReceiveEvent(&ev);
    host.Settle();
    return page->sheet.driver;
  }
  // The second driver's component section names the program.
  void NameProgram(const fs::path& program) { ide_test::SetMachineText(Component(), "Config", program.string()); }
  static std::string Component() {
    return vcore::GetRegistryIniPath(qk_serv::kRegInstallation) + "\\Components\\" + kProgramDriver;
  }
  void DeleteComponent() { ide_test::DeleteMachineKey(Component()); }
  // A program that writes its arguments one a line beside itself.
  fs::path AddArgumentsProgram() {
    const fs::path program = host.RunDir / "cfg setup";
    ide_test::WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    fs::permissions(program, fs::perms::owner_all);
    return program;
  }
  std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  CDriverConfiguratorHost* Host() { return ide->DriverConfigurator; }
  // Whether the environment has given its reference of the inspector
  // library back: freeing it once more is refused then.
  static bool Released(w32::HMODULE library) { return library != nullptr && !w32::FreeLibrary(library); }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qk_di::CDataInspector* inspector = nullptr;
  fs::path savedDirectory;
};

TEST_F(DriverConfiguration, TheInspectorConfiguresTheNetworkDriverFromTheDriverPage) {
  OpenApplication();
  qk_didrv::CDriverEditor* page = ShowDriver("net");
  ASSERT_NE(nullptr, page);
  qk_data::CDriversTreeElem* net = page->sheet.driver;
  ASSERT_NE(nullptr, net);
  ASSERT_TRUE(ide->DriverIsConfigurable(net));
  // The data inspector's map lacks the block the parameters describe.
  char msg[256] = {};
  qk::DWORD type = 0, direction = 0;
  EXPECT_FALSE(net->PReadData->Map->Get(255, msg, 20, type, direction));

  Configure("net");
  CDriverConfiguratorEntry* entry = Host()->OpenEntry();
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(qk::DWORD(ckDescription), entry->Kind);
  EXPECT_EQ(net, entry->Driver);
  EXPECT_STREQ("net", entry->DriverName);
  ASSERT_NE(nullptr, entry->Window);
  ASSERT_NE(nullptr, entry->Control);
  EXPECT_EQ(entry->Window, qk_main::PBackground->Children().front());
  const w32::HMODULE library = entry->Library;
  ASSERT_NE(nullptr, library);

  // What the callback answers: the existing files through the redirection,
  // the driver and its description file.
  char path[kConfiguratorPathHigh + 1] = {};
  const auto same = [&](const fs::path& want) {
    std::error_code ec;
    return fs::equivalent(w32::MapPathA(path), want, ec);
  };
  entry->CallBack.GetParameterFile(3, "net", kConfiguratorPathHigh, path);
  EXPECT_TRUE(same(host.WorkDir / "params" / "network.par")) << path;
  entry->CallBack.GetChannelMapFile(3, "net", kConfiguratorPathHigh, path);
  EXPECT_TRUE(same(host.WorkDir / "params" / "network.dmf")) << path;
  entry->CallBack.GetDriverFile(3, "net", kConfiguratorPathHigh, path);
  EXPECT_TRUE(same(host.RunDir / kNetworkDriver)) << path;
  entry->CallBack.GetConfiguratorFile(3, "net", kConfiguratorPathHigh, path);
  EXPECT_TRUE(same(host.RunDir / "qknetdrv.pdt")) << path;
  // By a driver's file: its configurator, and nothing for a file without.
  const std::string driverFile = (host.RunDir / kNetworkDriver).string();
  entry->CallBack.GetDriverConfiguratorFile(qk::DWORD(driverFile.size()), driverFile.c_str(), kConfiguratorPathHigh,
                                            path);
  EXPECT_TRUE(same(host.RunDir / "qknetdrv.pdt")) << path;
  const std::string none = (host.RunDir / "no_such_driver.so").string();
  entry->CallBack.GetDriverConfiguratorFile(qk::DWORD(none.size()), none.c_str(), kConfiguratorPathHigh, path);
  EXPECT_STREQ("", path);
  // Without a parameter file: the driver's module name with "par" where
  // the directories place a new one.
  char written[qk_data::kDriverFileHigh + 1] = {};
  std::strcpy(written, net->PReadData->ParameterFile);
  net->PReadData->ParameterFile[0] = '\0';
  entry->CallBack.GetParameterFile(3, "net", kConfiguratorPathHigh, path);
  const fs::path placed = fs::absolute(w32::MapPathA(path));
  EXPECT_EQ("qknetdrv.par", placed.filename().string()) << path;
  EXPECT_TRUE(fs::equivalent(placed.parent_path(), host.WorkDir / "params")) << path;
  std::strcpy(net->PReadData->ParameterFile, written);
  qk::DWORD language = 99;
  entry->CallBack.GetLanguage(language);
  EXPECT_EQ(0u, language);
  EXPECT_TRUE(entry->CallBack.GetDriversDirectory(kConfiguratorPathHigh, path));
  EXPECT_TRUE(fs::exists(fs::path(w32::MapPathA(path)) / "libviews.so")) << path;

  // A save in the inspector writes the map, and the application's driver
  // and its map in the data inspector follow.
  view::CEventHandler::Send(entry->Window, vcore::evCommand, kInspectorSave);
  host.Settle();
  EXPECT_NE(std::string::npos, ide_test::ReadFile(host.WorkDir / "params" / "network.dmf").find("20"));
  std::strcpy(path, net->PReadData->MapFile);
  EXPECT_TRUE(same(host.WorkDir / "params" / "network.dmf")) << path;
  EXPECT_TRUE(net->PReadData->Map->Get(255, msg, 20, type, direction)) << msg;

  // The inspector closes itself: its window goes at once, the library
  // after its callback has returned.
  view::CEventHandler::Send(entry->Window, vcore::evCommand, kInspectorClose);
  ASSERT_TRUE(ide_test::RunLoopUntil([&] { return Host()->Entries.IsEmpty(); }, 20000));
  host.Settle();
  EXPECT_TRUE(Released(library));
}

TEST_F(DriverConfiguration, OneConfiguratorAtATime) {
  NameProgram(AddArgumentsProgram());
  OpenApplication();
  qk_data::CDriversTreeElem* net = Configure("net");
  CDriverConfiguratorEntry* entry = Host()->OpenEntry();
  ASSERT_NE(nullptr, entry);
  vwin::CWindow* window = entry->Window;
  const w32::HMODULE library = entry->Library;
  // The same driver again: nothing happens.
  EXPECT_TRUE(Host()->ConfigureDriver(net));
  EXPECT_EQ(entry, Host()->OpenEntry());
  EXPECT_EQ(window, entry->Window);
  // Another driver while the open one refuses to close: the first stays.
  vpdt::CAbstractDriverConfigurator* own = entry->Control;
  entry->Control = utilkit::StorageNew<CRefusingConfigurator>();
  Configure("cfg");
  EXPECT_EQ(entry, Host()->OpenEntry());
  EXPECT_EQ(window, entry->Window);
  EXPECT_EQ(entry, static_cast<CDriverConfiguratorEntry*>(Host()->Entries.first));
  EXPECT_EQ(nullptr, entry->next);
  // Nor does leaving the data inspectors for the text editor close it.
  EXPECT_FALSE(ide->ChangeEditorMode(qke_com::pgData, qke_com::pgText));
  EXPECT_EQ(entry, Host()->OpenEntry());
  EXPECT_EQ(window, entry->Window);
  void* refusing = entry->Control;
  rtbase::StorageFree(refusing);
  entry->Control = own;
  // It agrees now: its window goes, the program's entry comes; the
  // inspector's library goes with the posted release.
  Configure("cfg");
  ASSERT_TRUE(ide_test::RunLoopUntil([&] { return Host()->Entries.IsEmpty(); }, 20000));
  EXPECT_TRUE(Released(library));
}

TEST_F(DriverConfiguration, AProgramGetsItsArgumentVectorAndItsEndRemovesTheEntry) {
  const fs::path program = AddArgumentsProgram();
  NameProgram(program);
  OpenApplication();
  qk_didrv::CDriverEditor* page = ShowDriver("cfg");
  ASSERT_NE(nullptr, page);
  qk_data::CDriversTreeElem* cfg = page->sheet.driver;
  ASSERT_NE(nullptr, cfg);
  // The driver's file names as the application holds them: each one is
  // one whole argument, whatever it holds.
  struct TCase {
    const char* Map;
    const char* Parameters;
  };
  const TCase cases[] = {
      {"network.dmf", "network.par"},
      {"my map \"x\".dmf", "a b'; rm -rf x.par"},
      {"", "network.par"},
  };
  const fs::path args = program.string() + ".args";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Map);
    std::strcpy(cfg->PReadData->MapFile, c.Map);
    std::strcpy(cfg->PReadData->ParameterFile, c.Parameters);
    fs::remove(args);
    Configure("cfg");
    // The program ends at once; 2049 removes its entry.
    ASSERT_TRUE(ide_test::RunLoopUntil([&] { return Host()->Entries.IsEmpty() && fs::exists(args); }, 20000));
    host.Settle();
    EXPECT_EQ((std::vector<std::string>{std::string("/dmf:") + c.Map, std::string("/par:") + c.Parameters}),
              Lines(args));
  }
  // A program that cannot be started closes its entry.
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(Host()->ConfigureDriver(cfg));
  EXPECT_TRUE(Host()->Entries.IsEmpty());
}

TEST_F(DriverConfiguration, AnInspectorThatCannotOpenClosesItsEntry) {
  OpenApplication();
  qk_data::CDriversTreeElem* net = ShowDriver("net")->sheet.driver;
  ASSERT_NE(nullptr, net);
  // No library, then a library without the factory: nothing stays open.
  fs::remove(host.RunDir / kInspectorLibrary);
  EXPECT_FALSE(Host()->ConfigureDriver(net));
  EXPECT_TRUE(Host()->Entries.IsEmpty());
  fs::create_symlink(fs::path(QK_RUN_DIR) / "simdrv.so", host.RunDir / kInspectorLibrary);
  EXPECT_FALSE(Host()->ConfigureDriver(net));
  EXPECT_EQ(nullptr, Host()->OpenEntry());
  ASSERT_TRUE(ide_test::RunLoopUntil([&] { return Host()->Entries.IsEmpty(); }, 20000));
}

TEST(DriverConfigurationProgram, APlainProgramTakesNoArguments) {
  CDriverConfiguratorEntry entry;
  std::strcpy(entry.ConfiguratorFile, "/opt/cfg/setup");
  entry.Kind = ckPlainProgram;
  EXPECT_EQ(std::vector<std::string>{"/opt/cfg/setup"}, CDriverConfiguratorHost::ProgramArguments(entry));
}

TEST(DriverConfigurationProgram, TheInstalledDriversLeaveOutDisabledAndInvalidOnes) {
  CPdtIdeCallBack callBack;
  CDriverInfoCollector& c = callBack.Collector;
  const struct {
    const char* Path;
    const char* Name;
    qk::BYTE Disabled, Invalid, OnDemand;
  } drivers[] = {
      {"/d/alpha.so", "Alpha", 0, 0, 0},
      {"/d/beta.so", "Beta", 1, 0, 0},
      {"/d/gamma.so", "Gamma", 0, 1, 0},
      {"/d/delta.so", "Delta", 0, 0, 1},
  };
  for (const auto& d : drivers)
    c.AddDrvInfo2(0, qk::DWORD(std::strlen(d.Path)), d.Path, 0, "", 0, qk::DWORD(std::strlen(d.Name)), d.Name,
                  d.Disabled, d.Invalid, d.OnDemand);
  // The records one by one, then the end, which empties the list.
  char name[kDriverNameHigh + 1] = {}, path[kConfiguratorPathHigh + 1] = {};
  std::vector<std::string> listed;
  while (callBack.GetNextDriver(kDriverNameHigh, name, kConfiguratorPathHigh, path))
    listed.push_back(std::string(name) + " " + path);
  EXPECT_EQ((std::vector<std::string>{"Alpha /d/alpha.so", "Delta /d/delta.so"}), listed);
  EXPECT_TRUE(c.Records.empty());
  EXPECT_STREQ("", name);
}

}  // namespace driver_configurator_tests
