// The driver manager against an administration server on loopback, over a
// temporary run directory and drivers folder holding copies of the test
// drivers: the driver list in the registry, the scan, the look-up by file
// name and on demand, driver objects and their library references, the
// component sections, and the export reader over damaged library files.
// A program of its own: it sets the registry homes, the run directory and
// the core's connection for the whole process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../../net/qk_ipc/tests/admin_testutil.h"
#include "../../qk_comp/tests/test_compiler.h"
#include "plugins/instr_loads.h"
#include "qk/cp1250.h"
#include "qk_drv_impl/core_driver.h"
#include "qk_main/core.h"
#include "qk_serv/driver_manager.h"
#include "views/vcore.h"
#include "views/view.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/msgbox.h"
#include "w32/registry.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk_serv::CDriverManager;

// Compared whole with err_, so the text has to fit the 255 characters the tests allow for a
// message. The _cz suffix puts it in the code page the manager writes.
const std::string kSaveError =
    "Nelze zapsat konfiguraci do systémového registru. Ověřte, zda běží služba Quorvik Lab Service. Pokud problém "
    "přetrvá, přihlaste se jako uživatel s administrativním oprávněním a dokončete konfiguraci."_cz;

// The libraries are taken from the build's run directory and copied before use, so a test may
// place or rename a driver without touching the built one.
std::string BuiltLibrary(const std::string& name) { return std::string(QK_RUN_DIR) + "/" + name + ".so"; }

// One listed driver as GetDrvInfo2 reports it.
struct TListed {
  DWORD Handle;
  std::string Path, FileVersion, Description;
  DWORD Version;
  bool Disabled, Invalid, OnDemand;
};

// Receiver for the manager's two listing calls. GetDrvInfo2 fills All with every detail and
// GetDrvInfo fills Usable with path and description. The strings are copied, so a listing stays
// readable after the tree changes.
class CListing : public qk_serv::CExportDrvInfo {
 public:
  std::vector<TListed> All;
  std::vector<std::pair<std::string, std::string>> Usable;
  void AddDrvInfo(DWORD, const char* path, DWORD, const char* description) override {
    Usable.emplace_back(path, description);
  }
  void AddDrvInfo2(DWORD handle, DWORD, const char* path, DWORD, const char* fileVersion, DWORD version, DWORD,
                   const char* description, qk::BYTE disabled, qk::BYTE invalid, qk::BYTE onDemand) override {
    // The braces fill TListed by position, so the order here has to follow the order of its
    // fields: the description comes before the version, unlike in the parameter list. The byte
    // flags become bools.
    All.push_back({handle, path, fileVersion, description, version, disabled != 0, invalid != 0, onDemand != 0});
  }
};

CListing List(CDriverManager& m) {
  CListing l;
  m.GetDrvInfo2(&l);
  m.GetDrvInfo(&l);
  return l;
}

// The values of a machine-store key, read directly.
std::map<std::string, std::string> MachineValues(const std::string& key) {
  std::map<std::string, std::string> values;
  w32::HKEY k = nullptr;
  // A key that cannot be opened gives an empty map, so callers cannot tell a missing key from one
  // without values.
  if (w32::RegOpenKeyExA(w32::HKEY_LOCAL_MACHINE, key.c_str(), 0, w32::KEY_READ, &k) != 0) return values;
  // The loop has no count to go by. It ends at the first index for which the enumeration returns
  // an error, which is normally the end of the values.
  for (DWORD i = 0;; ++i) {
    char name[256] = {};
    qk::BYTE data[1024] = {};
    // Both sizes are in-out parameters, so they are set again for each value. Each is one less
    // than its buffer, and with the zeroed buffers this leaves a terminator after the longest name
    // or text.
    DWORD nameSize = 255, type = 0, size = sizeof data - 1;
    if (w32::RegEnumValueA(k, i, name, &nameSize, nullptr, &type, data, &size) != 0) break;
    // A number is put together from its bytes, lowest first, and kept as decimal text: the bytes
    // 9, 0, 0, 0 give "9". Data of other types is read as text up to its first zero.
    values[name] = type == w32::REG_DWORD ? std::to_string(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24)
                                          : std::string(reinterpret_cast<char*>(data));
  }
  w32::RegCloseKey(k);
  return values;
}

// Message boxes shown while a test runs (headless: text and caption).
std::vector<std::pair<std::string, std::string>> gBoxes;
// Installed with SetMessageBoxHook in place of a real box. It stores text and caption in the order
// the tests read them, first and second, and answers OK at once so that nothing waits for a user.
int RecordBox(w32::HWND, const qk::WCHAR* text, const qk::WCHAR* caption, qk::UINT) {
  gBoxes.emplace_back(w32::Utf16ToCp1250(text), w32::Utf16ToCp1250(caption));
  return w32::IDOK;
}

// Gives each test a running server, a connected client, empty Run and Drivers folders and a fresh
// manager. The inherited constructors let a derived fixture pass settings that have to be in place
// when the process's parts first read them.
class DriverManagerTest : public admintest::ServerFixture {
 protected:
  using ServerFixture::ServerFixture;
  // Owned by the fixture: made with StorageNew and so given back with ReleaseStorage, not delete.
  // The core only borrows it through PQK_IPC_Client.
  qk_ipc::CClientConnection* client = nullptr;
  fs::path root_, run_, folder_;
  std::string savedRunPath_;
  std::unique_ptr<CDriverManager> m_;
  char err_[256] = {};

  // The order matters. The server has to run before its address is taken, the client has to be
  // connected before the core gets it, and the run path has to be set before the manager is made.
  void SetUp() override {
    view::Init_();
    StartServer();
    client = utilkit::StorageNew<qk_ipc::CClientConnection>();
    const w32::sockaddr_in a = Address();
    ASSERT_EQ(0u, client->Init(false, qk_ipc::undefUniqueId, 0, &a, true, true));
    qk_main::PQK_IPC_Client = client;
    // The process number and the test's name keep the directories of parallel runs apart. The
    // removal below clears what an aborted run with the same number may have left.
    root_ = fs::temp_directory_path() / ("qk_drvman_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    run_ = root_ / "Run";  // upper case: the manager keeps paths lower case
    folder_ = root_ / "Drivers";
    fs::create_directories(run_);
    fs::create_directories(folder_);
    savedRunPath_ = vcore::RunPath();
    vcore::SetRunPath(run_.string() + "/");
    m_ = std::make_unique<CDriverManager>();
    gBoxes.clear();
  }
  // Undoes SetUp from the user down to what it uses: the manager ends while the connection still
  // exists, and the core's pointer is cleared before the client is released, so it never points to
  // freed storage. Done also runs here after a test that has called it already, so it has to bear
  // a second call.
  void TearDown() override {
    m_->Done();
    m_.reset();
    w32::SetMessageBoxHook(nullptr);
    vcore::SetRunPath(savedRunPath_);
    qk_main::PQK_IPC_Client = nullptr;
    if (client != nullptr) {
      client->Done();
      vwthread::ReleaseStorage(client);
    }
    // With an error code the removal cannot throw, so a file that stays behind does not keep the
    // base TearDown from running.
    std::error_code ec;
    fs::remove_all(root_, ec);
    ServerFixture::TearDown();
  }

  // A copy of a built test library in a folder, under a name of choice.
  std::string Copy(const std::string& library, const fs::path& dir, const std::string& as = {}) {
    const fs::path to = dir / ((as.empty() ? library : as) + ".so");
    fs::copy_file(BuiltLibrary(library), to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  // Expected paths go through this because the manager reports them in lower case. It uses the
  // code page's own conversion, byte by byte, so letters above ASCII are covered too.
  static std::string Lower(std::string s) {
    for (char& c : s) c = w32::ToLower1250(c);
    return s;
  }
  // A value below HKEY_LOCAL_MACHINE written through the service.
  static void SetText(const std::string& key, const std::string& name, const std::string& text) {
    // The size counts the terminating zero, as registry text does. A failing ASSERT leaves only
    // this helper, so the calling test goes on and fails at its own checks.
    ASSERT_EQ(0u, qk_main::SetLMRegistryData(DWORD(key.size()), key.c_str(), DWORD(name.size()), name.c_str(),
                                             w32::REG_SZ, text.c_str(), DWORD(text.size() + 1)));
  }
  static void SetCard(const std::string& key, const std::string& name, DWORD value) {
    ASSERT_EQ(0u, qk_main::SetLMRegistryData(DWORD(key.size()), key.c_str(), DWORD(name.size()), name.c_str(),
                                             w32::REG_DWORD, &value, sizeof value));
  }
  static std::string ListKey() { return vcore::GetRegistryIniPath(qk_serv::kRegDriverList); }
};

// --- The driver list in the registry -------------------------------------------------------

TEST_F(DriverManagerTest, DriverListValuesGiveADriverOrNothing) {
  const std::string narrow = Copy("qkt_drv_narrow", run_);
  const std::string wide = Copy("qkt_drv_wide", run_);
  struct TValue {
    std::string Name;
    bool Card;
    std::string Text;
    DWORD Number;
  };
  struct TRow {
    const char* What;
    std::vector<TValue> Values;
    std::vector<std::pair<std::string, DWORD>> Expected;  // path, flags in handle order
  };
  // Indexes are hexadecimal and need no leading zeros. In the third row Drv_000A is 10 and drv_2
  // is 2, so the narrow driver comes first with handle 0, and the wide one gets handle 1 and the
  // state 8 of Sta_000a. In the last row no value yields a driver.
  const TRow rows[] = {
      {"state without path", {{"sta_0001", true, "", 5}}, {}},
      {"state before path", {{"STA_0002", true, "", 1}, {"DRV_0002", false, narrow, 0}}, {{narrow, 1}}},
      {"path before state, hexadecimal order",
       {{"Drv_000A", false, wide, 0}, {"drv_2", false, narrow, 0}, {"Sta_000a", true, "", 8}},
       {{narrow, 0}, {wide, 8}}},
      {"bad names and data",
       {{"Drv_100000000", false, narrow, 0}, {"Drv_xyz", false, narrow, 0}, {"Drv_", false, narrow, 0},
        {"Drv_0003", true, "", 7}, {"Other", false, narrow, 0}, {"Drv_0004", false, std::string(300, 'a'), 0},
        {"Drv_0005", false, "/" + std::string(90, 'b') + ".so", 0}},
       {}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    const std::string key = ListKey();
    // Removes what the previous row left, since the rows share one key and a leftover path would
    // show up as an extra driver.
    for (const auto& [name, value] : MachineValues(key)) qk_ipc::DeleteLMRawRegistryData(BS(key), BS(name));
    for (const TValue& v : row.Values) {
      if (v.Card)
        SetCard(key, v.Name, v.Number);
      else
        SetText(key, v.Name, v.Text);
    }
    // Emptying the tree also starts the handles again at 0, which the comparison of handle and
    // position below relies on.
    m_->Tree.DisposeTree();
    m_->LoadRegistryEntries();
    const CListing l = List(*m_);
    // An ASSERT, because the loop below uses the same index for both lists.
    ASSERT_EQ(row.Expected.size(), l.All.size());
    for (std::size_t i = 0; i < l.All.size(); ++i) {
      EXPECT_EQ(Lower(row.Expected[i].first), l.All[i].Path);
      EXPECT_EQ(row.Expected[i].second, m_->Tree.SearchHandle(l.All[i].Handle)->StateFlags);
      EXPECT_EQ(DWORD(i), l.All[i].Handle);
    }
  }
}

// Three drivers get the indexes 1 to 3. The invalid second one is not written, yet the third keeps
// index 3 rather than moving up. A state of 0 gets no Sta_ value, so Sta_0003 is absent. Old Drv_
// and Sta_ values are deleted whatever their case, while a value with another name stays.
TEST_F(DriverManagerTest, SaveWritesTheSavedDriversUnderTheirIndexes) {
  const std::string key = ListKey();
  SetText(key, "drv_0009", "/old/driver.so");
  SetCard(key, "STA_0009", 1);
  SetText(key, "Other", "kept");
  const std::string a = Copy("qkt_drv_narrow", run_), b = Copy("qkt_drv_wide", run_), c = Copy("qkt_drv_both", run_);
  m_->Tree.AddDriver(DWORD(a.size()), a.c_str())->StateFlags = qk_serv::dsDisabled | qk_serv::dsUserAdded;
  m_->Tree.AddDriver(DWORD(b.size()), b.c_str())->StateFlags = qk_serv::dsInvalid;
  m_->Tree.AddDriver(DWORD(c.size()), c.c_str());
  // Forgets the requests made by SetText and SetCard above, so that whatever Seen holds afterwards
  // comes from the save.
  server->Clear();
  ASSERT_TRUE(m_->SaveRegistryEntries(255, err_)) << err_;
  EXPECT_FALSE(server->Seen().empty());  // written through the service
  const std::map<std::string, std::string> expected = {
      {"Drv_0001", Lower(a)}, {"Sta_0001", "9"}, {"Drv_0003", Lower(c)}, {"Other", "kept"}};
  EXPECT_EQ(expected, MachineValues(key));
}

// The scanner's own connection goes to the service's port of the setting
// the process starts with: port 1, where nothing listens.
class DriverManagerWithoutService : public DriverManagerTest {
 protected:
  DriverManagerWithoutService() : DriverManagerTest({{"QK_ADMIN_PORT", "1"}}) {}
};

TEST_F(DriverManagerWithoutService, SaveWithoutTheServiceFailsWithTheMessage) {
  const std::string a = Copy("qkt_drv_narrow", run_);
  m_->Tree.AddDriver(DWORD(a.size()), a.c_str());
  // Without the core's connection the save has to open one of its own, which goes to port 1 and
  // fails. The fixture still holds the client in its own member, so TearDown releases it as usual.
  qk_main::PQK_IPC_Client = nullptr;
  EXPECT_FALSE(m_->SaveRegistryEntries(255, err_));
  EXPECT_EQ(kSaveError, err_);
  EXPECT_TRUE(MachineValues(ListKey()).empty());
}

// --- The scan -------------------------------------------------------------------------------

TEST_F(DriverManagerTest, ScanTakesExactlyTheDriversOfTheRunDirectoryAndTheDriversFolder) {
  // Clears the count of instrument loads, so the zero checked at the end speaks for this scan
  // alone.
  instrloads::Forget();
  const std::string narrow = Copy("qkt_drv_narrow", run_), wide = Copy("qkt_drv_wide", run_);
  fs::copy_file(fs::path(QK_RUN_DIR) / "instr_test_plugins" / "instr_good.so", run_ / "instr_good.so");
  std::ofstream(run_ / "notes.so") << "not a library";
  const std::string outside = Copy("qkt_drv_forms12", folder_);
  // The scan finds the second folder through this setting, so it has to be written before
  // ScanDrivers runs.
  SetText(vcore::GetRegistryIniPath(qk_serv::kRegShared), vcore::nameDriversFolder, folder_.string());

  ASSERT_TRUE(m_->ScanDrivers(255, err_)) << err_;
  const CListing l = List(*m_);
  std::map<std::string, DWORD> flags;
  for (const TListed& d : l.All) {
    SCOPED_TRACE(d.Path);
    EXPECT_EQ("Test driver", d.Description);
    EXPECT_EQ(0x40002u, d.Version);
    EXPECT_EQ("5.2.0.7", d.FileVersion);
    // Joins the flags as listed with those stored in the tree. For a driver expected to have 0, a
    // bit from either source makes the comparison fail, so the two views are checked at once.
    flags[d.Path] = (d.Disabled ? 1 : 0) | (d.Invalid ? 4 : 0);
    const qk_serv::CDriverTreeElem* e = m_->Tree.SearchHandle(d.Handle);
    ASSERT_NE(nullptr, e);
    flags[d.Path] |= e->StateFlags;
  }
  const std::map<std::string, DWORD> expected = {
      {Lower(outside), qk_serv::dsOutside}, {Lower(narrow), 0}, {Lower(wide), 0}};
  EXPECT_EQ(expected, flags);
  EXPECT_EQ(0, instrloads::Count());  // the instrument library never ran
  const auto saved = MachineValues(ListKey());
  // The two drivers of the run directory have state 0 and so get a path only. The one from the
  // folder has a path and a Sta_ value: 2 + 2 = 4.
  EXPECT_EQ(4u, saved.size());  // three paths and the folder driver's state
  EXPECT_EQ(std::to_string(qk_serv::dsOutside), saved.at("Sta_0001"));
}

// The question of the installed driver answered Yes, the setting the
// process starts with.
class DriverManagerAnsweringYes : public DriverManagerTest {
 protected:
  DriverManagerAnsweringYes() : DriverManagerTest({{"QK_MSGBOX_ANSWERS", "yes"}}) {}
};

// First Init alone: it reports the difference through changed but leaves the list empty. Then the
// core's start-up: it asks the question, gets Yes from the setting and scans, so the manager it
// hands back lists the driver.
TEST_F(DriverManagerAnsweringYes, InitReportsAnInstalledDriverTheListLacksAndTheAnsweredQuestionScans) {
  const std::string outside = Copy("qkt_drv_wide", folder_);
  SetText(vcore::GetRegistryIniPath(qk_serv::kRegInstalledDrivers), "Anything", outside);
  bool changed = false;
  ASSERT_TRUE(m_->Init(255, err_, changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(List(*m_).All.empty());

  qk_main::CDriverManagerLink* link = nullptr;
  char message[256] = {}, detail[256] = {};
  ASSERT_TRUE(qk_main::InitializeDriverManager(255, message, 255, detail, &link, false)) << detail;
  auto* made = dynamic_cast<CDriverManager*>(link);
  ASSERT_NE(nullptr, made);  // the core's own manager
  const CListing l = List(*made);
  ASSERT_EQ(1u, l.All.size());
  EXPECT_EQ(Lower(outside), l.All[0].Path);
  EXPECT_EQ(qk_serv::dsOutside, made->Tree.SearchHandle(l.All[0].Handle)->StateFlags);
  // Set to true beforehand, so that the false expected below proves Init writes the result and
  // does not merely leave it alone.
  changed = true;
  ASSERT_TRUE(made->Init(255, err_, changed));
  EXPECT_FALSE(changed);  // saved by the scan
  // The caller owns the manager it was given: Done comes first, then delete, in the same order as
  // for m_ in TearDown.
  link->Done();
  delete link;
}

// --- Look-up --------------------------------------------------------------------------------

TEST_F(DriverManagerTest, FileNameLookUpTakesTheNearestUsableDriver) {
  fs::create_directories(root_ / "a");
  fs::create_directories(root_ / "b");
  const std::string a = Copy("qkt_drv_narrow", root_ / "a"), b = Copy("qkt_drv_narrow", root_ / "b");
  ASSERT_TRUE(m_->AddDriver(DWORD(a.size()), a.c_str(), 0));
  ASSERT_TRUE(m_->AddDriver(DWORD(b.size()), b.c_str(), 0));
  const DWORD ha = m_->Tree.GetHandle(DWORD(a.size()), a.c_str()), hb = m_->Tree.GetHandle(DWORD(b.size()), b.c_str());
  ASSERT_NE(ha, hb);
  struct TRow {
    bool DisableA, DisableB;
    DWORD Expected;
  };
  // Both copies have the same file name, so only the disabled flags decide. With the first
  // disabled the second is found, and the other way round; with both disabled there is no driver,
  // even though the name is listed.
  for (const TRow& row : {TRow{true, false, hb}, TRow{false, true, ha}, TRow{true, true, qk_serv::kNoDriver}}) {
    m_->SetDriverDisabled(ha, row.DisableA);
    m_->SetDriverDisabled(hb, row.DisableB);
    // The name is given in capitals and with .DLL, though the files are lower case and end in .so:
    // neither case nor that extension takes part in the match.
    EXPECT_EQ(row.Expected, m_->GetDriverHandle(BS("QKT_DRV_NARROW.DLL"), nullptr));
  }
  EXPECT_FALSE(m_->AddDriver(DWORD(a.size()), a.c_str(), 0));  // listed already
  const std::string text = (root_ / "text.so").string();
  std::ofstream(text) << "no";
  EXPECT_FALSE(m_->AddDriver(DWORD(text.size()), text.c_str(), 0));
}

TEST_F(DriverManagerTest, AnUnlistedDriverIsAddedOnDemandMakesObjectsAndIsNotSaved) {
  const std::string listed = Copy("qkt_drv_wide", run_);
  ASSERT_TRUE(m_->AddDriver(DWORD(listed.size()), listed.c_str(), 0));
  const std::string dir = (root_ / "App").string();
  fs::create_directories(dir);
  const std::string path = Copy("qkt_drv_narrow", dir, "Plant");
  qk_test::CTestCompiler compiler;
  const std::string named = dir + "/plant.dll";
  // Without a compiler the call only searches the list, so the file next to the asked name is not
  // picked up. The same call with a compiler adds it, finding Plant.so for plant.dll, and a
  // repeated call returns the handle already given.
  EXPECT_EQ(qk_serv::kNoDriver, m_->GetDriverHandle(DWORD(named.size()), named.c_str(), nullptr));
  const DWORD h = m_->GetDriverHandle(DWORD(named.size()), named.c_str(), &compiler);
  ASSERT_NE(qk_serv::kNoDriver, h);
  EXPECT_EQ(h, m_->GetDriverHandle(DWORD(named.size()), named.c_str(), &compiler));
  const qk_serv::CDriverTreeElem* e = m_->Tree.SearchHandle(h);
  EXPECT_EQ(qk_serv::dsOnDemand, e->StateFlags);
  EXPECT_EQ(Lower(path), e->GetPath());
  // A local object, so its reference to the library is dropped before TearDown calls Done, which
  // reports references still held.
  std::unique_ptr<qk_drv_impl::CCoreDriver> driver(m_->MakeDriver(255, err_, h));
  ASSERT_NE(nullptr, driver) << err_;
  EXPECT_EQ(0x40002u, driver->DriverVersion);
  // Only the listed driver is written. The on-demand entry stays in the tree for this run and
  // leaves no trace in the registry.
  ASSERT_TRUE(m_->SaveRegistryEntries(255, err_)) << err_;
  const std::map<std::string, std::string> saved = {{"Drv_0001", Lower(listed)}};
  EXPECT_EQ(saved, MachineValues(ListKey()));
  EXPECT_EQ(qk_serv::kNoDriver, m_->GetDriverHandle(BS("/nowhere/none.dll"), &compiler));
}

// --- Driver objects and references -----------------------------------------------------------

TEST_F(DriverManagerTest, DriverObjectsShareOneLoadAndTheLastReleaseUnloads) {
  const std::string path = Copy("qkt_drv_narrow", run_);
  ASSERT_TRUE(m_->AddDriver(DWORD(path.size()), path.c_str(), 0));
  const DWORD h = m_->Tree.GetHandle(DWORD(path.size()), path.c_str());
  qk_serv::CDriverTreeElem* e = m_->Tree.SearchHandle(h);
  EXPECT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));  // loaded only while probed
  std::unique_ptr<qk_drv_impl::CCoreDriver> first(m_->MakeDriver(255, err_, h));
  std::unique_ptr<qk_drv_impl::CCoreDriver> second(m_->MakeDriver(255, err_, h));
  ASSERT_TRUE(first && second) << err_;
  EXPECT_EQ(2u, e->RefCount);
  EXPECT_EQ(first->Module, second->Module);
  EXPECT_EQ(first->Module, w32::GetModuleHandleA(path.c_str()));
  first.reset();
  EXPECT_EQ(1u, e->RefCount);
  EXPECT_NE(nullptr, w32::GetModuleHandleA(path.c_str()));
  second.reset();
  EXPECT_EQ(0u, e->RefCount);
  EXPECT_EQ(nullptr, e->Module);
  EXPECT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));

  // No object from an unknown handle or a disabled driver.
  m_->SetDriverDisabled(h, true);
  // One driver is listed, so h + 7 belongs to none. The message is emptied before each call, so
  // the text found afterwards was written by that call.
  for (DWORD handle : {h, h + 7}) {
    err_[0] = 0;
    EXPECT_EQ(nullptr, m_->MakeDriver(255, err_, handle));
    EXPECT_STREQ("Nelze vytvořit ovladač zařízení"_cz, err_);
  }
}

// The object is kept alive across Done on purpose. Done shows one box, with the driver's path as
// text, and empties the tree all the same.
TEST_F(DriverManagerTest, DoneWithALiveReferenceShowsTheBoxAndDisposesTheTree) {
  const std::string path = Copy("qkt_drv_narrow", run_);
  ASSERT_TRUE(m_->AddDriver(DWORD(path.size()), path.c_str(), 0));
  // Handle 0 is the first driver added to an empty tree.
  std::unique_ptr<qk_drv_impl::CCoreDriver> live(m_->MakeDriver(255, err_, 0));
  ASSERT_NE(nullptr, live) << err_;
  w32::SetMessageBoxHook(&RecordBox);
  m_->Done();
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ(Lower(path), gBoxes[0].first);
  EXPECT_EQ("DriverManager.Done: Error - reference count <> 0", gBoxes[0].second);
  EXPECT_EQ(0u, m_->Tree.count);
  // The element the object was counted in is gone by now, so the release has to cope with finding
  // none. The count of 0 below shows that it brings no entry back.
  live.reset();  // its reference goes to no tree
  EXPECT_EQ(0u, m_->Tree.count);
}

TEST_F(DriverManagerTest, CheckDriverValidAnswersForAnyLibrary) {
  const std::string path = Copy("qkt_drv_wide", root_);
  char fileVersion[32] = {}, description[256] = {};
  DWORD version = 0;
  // Each length is one less than its array, leaving room for the terminator: 255 for 256 and 31
  // for 32.
  ASSERT_TRUE(m_->CheckDriverValid(DWORD(path.size()), path.c_str(), 255, err_, 31, fileVersion, version, 255,
                                   description))
      << err_;
  EXPECT_STREQ("5.2.0.7", fileVersion);
  EXPECT_EQ(0x40002u, version);
  EXPECT_STREQ("Test driver", description);
  const std::string instrument = (fs::path(QK_RUN_DIR) / "instr_test_plugins" / "instr_good.so").string();
  EXPECT_FALSE(m_->CheckDriverValid(DWORD(instrument.size()), instrument.c_str(), 255, err_, 31, fileVersion, version,
                                    255, description));
  EXPECT_STREQ("Nelze zavést DLL"_cz, err_);
  // Checking a library does not list it, whether it passes or fails.
  EXPECT_EQ(0u, m_->Tree.count);
}

// --- Configurators and documentation ------------------------------------------------------

TEST_F(DriverManagerTest, ComponentSectionsGiveConfiguratorsAndDocumentation) {
  const std::string program = (root_ / "setup.sh").string(), pdt = (root_ / "params.pdt").string();
  std::ofstream(program) << "#";
  std::ofstream(pdt) << "#";
  const std::string installation = vcore::GetRegistryIniPath(qk_serv::kRegInstallation) + "\\Components";
  const std::string shared = vcore::GetRegistryIniPath(qk_serv::kRegShared) + "\\Components";
  SetText(installation + "\\alpha.so", "Config", program);
  SetText(installation + "\\alpha.so", "Doc", "/doc/alpha.html");
  // The empty name writes the key's default value. It holds a driver path in Windows form, of
  // which only the file name BETA.DLL counts in the look-up.
  SetText(shared + "\\Beta Driver", "", "C:\\Drivers\\BETA.DLL");
  SetText(shared + "\\Beta Driver", "ConfigPDT", pdt);
  SetText(shared + "\\gamma", "Config", "#PDT");
  SetText(shared + "\\gamma", "ConfigPDT", pdt);
  SetText(shared + "\\delta", "Config", (root_ / "missing").string());
  const std::string beside = Copy("qkt_drv_narrow", root_, "x");
  std::ofstream(root_ / "x.pdt") << "#";

  struct TRow {
    std::string Driver;
    DWORD Type;
    std::string Config;
  };
  // The drivers under /any/where do not exist: the look-up goes by name, while the configurator
  // files it returns have to be there. The delta row shows this, since its section is found but
  // its program is missing.
  const TRow rows[] = {
      {"/any/where/Alpha.so", qk_serv::dctProgram, program},       // by the subkey's name
      {"/any/where/beta.dll", qk_serv::dctParameterFile, pdt},     // by the default value's file name
      {"/any/where/beta.so", qk_serv::dctParameterFile, pdt},      // ... without extension
      {"gamma.so", qk_serv::dctParameterFile, pdt},                // name without extension; "#pdt" falls through
      {"delta", qk_serv::dctNone, ""},                             // a section whose files are missing
      {root_.string() + "/x.dll", qk_serv::dctParameterFile, (root_ / "x.pdt").string()},  // beside the driver
      {root_.string() + "/x", qk_serv::dctNone, ""},               // no "." in the path
  };
  ASSERT_TRUE(fs::exists(beside));
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Driver);
    // A value outside the expected results, so the rows without a configurator prove that the type
    // is set to dctNone even when the call returns false.
    DWORD type = 99;
    char config[260] = {};
    EXPECT_EQ(row.Type != qk_serv::dctNone,
              qk_serv::GetDriverConfigurator(DWORD(row.Driver.size()), row.Driver.c_str(), type, 259, config));
    EXPECT_EQ(row.Type, type);
    EXPECT_EQ(row.Config, config);
  }
  char doc[260] = {};
  EXPECT_TRUE(qk_serv::GetComponentDocumentation(BS("ALPHA.SO"), 259, doc));
  EXPECT_STREQ("/doc/alpha.html", doc);
  // The gamma section exists but has no Doc value; the next name has no section at all. Both give
  // false.
  EXPECT_FALSE(qk_serv::GetComponentDocumentation(BS("gamma.so"), 259, doc));
  EXPECT_FALSE(qk_serv::GetComponentDocumentation(BS("unknown.so"), 259, doc));
}

// A build registers its drivers in its run directory's own hive: the
// programs of that directory find a section there before the machine
// store's (which an install wrote), a section the tree lacks in the
// machine store, and never another tree's own.
TEST_F(DriverManagerTest, TheRunDirectorysOwnRegistrationComesBeforeTheMachineStore) {
  const std::string installation = vcore::GetRegistryIniPath(qk_serv::kRegInstallation) + "\\Components";
  const std::string site = "SYSTEM:/opt/site/bin/help/Main.chm", own = "SYSTEM:" + run_.string() + "/help/Main.chm";
  const std::string program = (root_ / "setup.sh").string();
  std::ofstream(program) << "#";
  // All three drivers start with the same entry in the machine store, so a different answer below
  // can only come from a hive file.
  for (const char* driver : {"simdrv", "qknetdrv", "ddeclient"}) SetText(installation + "\\" + driver, "Doc", site);
  // As `qk_regsvr --tree` writes them: the machine's paths in a hive file.
  const auto registerInTree = [&](const fs::path& run, const std::string& driver, const char* name,
                                  const std::string& text) {
    w32::HKEY hive = nullptr, key = nullptr;
    ASSERT_EQ(w32::ERROR_SUCCESS, w32::RegLoadAppKeyA((run / qk_serv::kTreeComponentsFile).c_str(), &hive,
                                                      w32::KEY_ALL_ACCESS, 0, 0));
    // The key path inside the hive is the same as the one below HKEY_LOCAL_MACHINE, so one section
    // path serves for both places.
    ASSERT_EQ(w32::ERROR_SUCCESS, w32::RegCreateKeyExA(hive, (installation + "\\" + driver).c_str(), 0, nullptr, 0,
                                                       w32::KEY_WRITE, nullptr, &key, nullptr));
    EXPECT_EQ(w32::ERROR_SUCCESS, w32::RegSetValueExA(key, name, 0, w32::REG_SZ,
                                                      reinterpret_cast<const qk::BYTE*>(text.c_str()),
                                                      DWORD(text.size() + 1)));
    w32::RegCloseKey(key);
    w32::RegCloseKey(hive);
  };
  registerInTree(run_, "simdrv", "Doc", own);
  registerInTree(run_, "simdrv", "Config", program);
  // Written to the hive of another directory than the run path. The qknetdrv row expects the
  // machine store's text, which shows that this hive is not consulted.
  registerInTree(folder_, "qknetdrv", "Doc", "SYSTEM:/another/tree/help/Main.chm");

  const struct {
    const char* Driver;
    std::string Doc;
  } rows[] = {{"simdrv.so", own}, {"QKNETDRV.DLL", site}, {"ddeclient", site}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Driver);
    char doc[260] = {};
    EXPECT_TRUE(qk_serv::GetComponentDocumentation(BS(row.Driver), 259, doc));
    EXPECT_EQ(row.Doc, doc);
  }
  DWORD type = 0;
  char config[260] = {};
  EXPECT_TRUE(qk_serv::GetDriverConfigurator(BS("/any/where/simdrv.so"), type, 259, config));
  EXPECT_EQ(qk_serv::dctProgram, type);
  EXPECT_EQ(program, config);
}

// --- The export reader over damaged files -----------------------------------------------------

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads size bytes from at, lowest first: the bytes 02 01 give 0x0102, or 258. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended into the higher ones. The caller
// has to keep at + size within the data.
std::uint64_t Field(const std::string& b, std::size_t at, unsigned size) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) v |= std::uint64_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// The reverse of Field, with the same byte order and the same demand on the range. It overwrites
// in place, so the length of the data never changes.
void SetField(std::string& b, std::size_t at, unsigned size, std::uint64_t v) {
  for (unsigned i = 0; i < size; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

TEST(LibraryExports, DamagedCopiesOfADriverAreNoDriver) {
  const std::string good = ReadFile(BuiltLibrary("qkt_drv_narrow"));
  std::vector<std::string> names;
  ASSERT_TRUE(w32::ParseLibraryExports(good, names));
  for (const char* name : {"GetDriverInfo", "Version", "Check", "MakeDriver"})
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "QKDriverCallback"));  // imported only

  // The section table and the dynamic symbol table's header.
  const std::size_t table = Field(good, 40, 8), count = Field(good, 60, 2);
  std::size_t dynsym = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (Field(good, table + i * 64 + 4, 4) == 11) dynsym = table + i * 64;
  ASSERT_NE(0u, dynsym);
  // The link field at 40 of a section entry is an index, here of the string table holding the
  // symbol names. Times 64 it gives the place of that entry, not of the strings themselves.
  const std::size_t strtab = table + Field(good, dynsym + 40, 4) * 64;
  // The first exported symbol: defined (section not 0) and global.
  std::size_t exported = 0;
  // Symbols are 24 bytes each, with the binding in the upper half of byte 4 and the section number
  // at 6. The loop stops only at a match, so it relies on the driver exporting something, as the
  // name checks above expect.
  for (std::size_t at = Field(good, dynsym + 24, 8); exported == 0; at += 24)
    if (Field(good, at + 6, 2) != 0 && (Field(good, at + 4, 1) >> 4) == 1) exported = at;

  struct TRow {
    const char* What;
    std::size_t At;
    unsigned Size;
    std::uint64_t Value;
  };
  // Each row spoils one field of an otherwise whole copy, so a refusal can be put down to that
  // field. The huge values aim at overflow: an offset of ~0ull - 8 plus one 64-byte entry wraps
  // round to 55, which a plain check of the sum would accept. A size of 25 is no multiple of 24.
  const TRow patches[] = {
      {"magic", 1, 1, 'X'},
      {"32-bit class", 4, 1, 1},
      {"big-endian", 5, 1, 2},
      {"executable", 16, 2, 2},
      {"other machine", 18, 2, 3},
      {"section entry size", 58, 2, 40},
      {"section count", 60, 2, 0xFFFF},
      {"section table offset", 40, 8, ~0ull - 8},
      {"symbols offset", dynsym + 24, 8, good.size()},
      {"symbols size", dynsym + 32, 8, ~0ull},
      {"symbols size not whole", dynsym + 32, 8, 25},
      {"string table link", dynsym + 40, 4, 0xFFFF},
      {"string table offset", strtab + 24, 8, good.size() - 1},
      {"string table size", strtab + 32, 8, ~0ull},
      {"name offset", exported, 4, 0xFFFFFFF0},
  };
  for (const TRow& p : patches) {
    SCOPED_TRACE(p.What);
    std::string bad = good;
    SetField(bad, p.At, p.Size, p.Value);
    EXPECT_FALSE(w32::ParseLibraryExports(bad, names));
    // The list still holds the good library's names when the first row runs, so a failed parse has
    // to clear it.
    EXPECT_TRUE(names.empty());
  }
  // Cuts at the borders: nothing, part of the magic, one byte short of the 64-byte header, the
  // header alone, one byte into the section table, and all but the last byte.
  for (std::size_t length : {std::size_t(0), std::size_t(3), std::size_t(63), std::size_t(64), table + 1,
                             good.size() - 1}) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(w32::ParseLibraryExports(good.substr(0, length), names));
  }
  // A string table without a terminator at its end.
  std::string open = good;
  // The position and size come from the string table's own entry. Every zero within them becomes a
  // letter, so a name read from there would run past the table's end; the file's length and its
  // other fields stay as they were.
  const std::size_t strings = Field(good, strtab + 24, 8), size = Field(good, strtab + 32, 8);
  for (std::size_t i = strings; i < strings + size; ++i)
    if (open[i] == 0) open[i] = 'z';
  EXPECT_FALSE(w32::ParseLibraryExports(open, names));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
