// A headless host entering and leaving the core against an administration
// server on loopback: the run-once initialiser and the system classes, the
// version, the registry through the service, the reconfiguration request,
// the instrument manager and the database server the start-up makes, and
// Init's failure paths (the driver manager over a double). A program of
// its own: the core's start-up sets process-wide state once.

#include <unistd.h>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../../net/qk_ipc/tests/admin_testutil.h"
#include "qk/cp1250.h"
#include "w32/registry.h"
#include "qk_err/status.h"
#include "qk_bmp/icons.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_tray/icon_tray.h"
#include "qk_main/log.h"
#include "qk_main/project.h"
#include "qk_serv/run_messages.h"
#include "qk_serv/user_manager.h"
#include "qk_serv/wave_player.h"
#include "../../qk_serv/tests/wave_fixture.h"
#include "qk_db/server.h"
#include "qk_vinst/neighbours.h"
#include "qk_tool/instrument_views.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vgr.h"

namespace {

using qk::DWORD;

// --- A double of the driver manager: what it answers is set per test -----------------------
struct TDriverScript {
  bool InitOk = true;
  bool Changed = false;
  bool ScanOk = true;
  const char* Detail = "";
  std::vector<std::string> Calls;
  int Ended = 0;
};
TDriverScript gDrivers;

void PutText(DWORD high, char* buf, const char* text) { std::strncpy(buf, text, high), buf[high] = 0; }

class CDriverDouble : public qk_main::CDriverManagerLink {
 public:
  bool Init(DWORD high, char* detail, bool& changed) override {
    gDrivers.Calls.push_back("Init");
    changed = gDrivers.Changed;
    if (!gDrivers.InitOk) PutText(high, detail, gDrivers.Detail);
    return gDrivers.InitOk;
  }
  bool ScanDrivers(DWORD high, char* detail) override {
    gDrivers.Calls.push_back("Scan");
    if (!gDrivers.ScanOk) PutText(high, detail, gDrivers.Detail);
    return gDrivers.ScanOk;
  }
  void Done() override { ++gDrivers.Ended; }
};

qk_main::CDriverManagerLink* MakeDriverDouble() { return new CDriverDouble; }

// --- Without a host ------------------------------------------------------------------------

TEST(CoreEntry, InitializerRunsOnceAndFillsTheSystemClasses) {
  qk_main::Init_();
  qk_main::SystemClassInfo[3].ClassHandle = 17;  // as the instrument manager registers a class
  qk_main::Init_();
  EXPECT_EQ(17u, qk_main::SystemClassInfo[3].ClassHandle);

  struct TRow {
    const char* Name;
    const char* Description;
    DWORD Flags;
    const vgr::TIcon* SmallIcon;  // the system icons of the class, or none
    const vgr::TIcon* Icon;
  };
  const TRow rows[qk_main::kSystemClassCount] = {
      {"i SCHEDULER", nullptr, 0x83000000, nullptr, nullptr},
      {"i ARCHIVING SCHEDULER", nullptr, 0x83000000, nullptr, nullptr},
      {"i REMOTE CALL HANDLER", nullptr, 0x83000000, nullptr, nullptr},
      {"sequencer", "Časovač zajišťující sekvenční aktivaci přístrojů"_cz, 0x22000000, &qk_bmp::sicSequencer,
       &qk_bmp::icSequencer},
      {"iterator", "Časovač zajišťující cyklickou aktivaci přístrojů"_cz, 0x22000000, &qk_bmp::sicIterator,
       &qk_bmp::icIterator},
      {"selector", "Časovač zajišťující podmíněnou aktivaci přístrojů"_cz, 0x22000000, &qk_bmp::sicSelector,
       &qk_bmp::icSelector},
      {qk_keyw::kwSYSTEM_PANEL, "Panel sdružující na své ploše ostatní přístroje a zobrazující podkladové obrázky"_cz,
       0x00000008, &qk_bmp::sicPanel, &qk_bmp::icPanel},
      {"system", nullptr, 0xE1000000, &qk_bmp::sicSystem, &qk_bmp::icSystem},
      {"core", nullptr, 0xE1000000, &qk_bmp::sicCore, &qk_bmp::icCore},
      {"files", nullptr, 0xE1000000, &qk_bmp::sicFileSystem, &qk_bmp::icFileSystem},
      {"printer", nullptr, 0xE1000000, &qk_bmp::sicPrinter, &qk_bmp::icPrinter},
      {"date", nullptr, 0xE1000000, &qk_bmp::sicDate, &qk_bmp::icDate},
  };
  // The start-up loaded the system icons.
  ASSERT_TRUE(qk_bmp::IconsLoaded());
  for (DWORD i = 0; i < qk_main::kSystemClassCount; ++i) {
    SCOPED_TRACE(i);
    const qk_main::TSystemClassInfo& r = qk_main::SystemClassInfo[i];
    EXPECT_STREQ(rows[i].Name, r.Name);
    if (rows[i].Description == nullptr)
      EXPECT_EQ(nullptr, r.Description);
    else
      EXPECT_STREQ(rows[i].Description, r.Description);
    EXPECT_EQ(rows[i].Flags, r.ClassFlags);
    EXPECT_EQ(i == 3 ? 17u : qk_serv::kNoClassHandle, r.ClassHandle);
    if (rows[i].Icon == nullptr) {
      EXPECT_EQ(nullptr, r.Icon());
      EXPECT_EQ(nullptr, r.SmallIcon());
    } else {
      EXPECT_NE(nullptr, r.Icon());
      EXPECT_EQ(*rows[i].Icon, r.Icon());
      EXPECT_EQ(*rows[i].SmallIcon, r.SmallIcon());
    }
  }
  EXPECT_EQ(1, qk_main::ShowBubble);
  EXPECT_EQ(nullptr, qk_main::PProjectManager);
}

TEST(CoreEntry, VersionAndRegistryWithoutAConnection) {
  DWORD v[8];
  std::memset(v, 0xAB, sizeof v);
  qk_main::GetVersion(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  EXPECT_EQ((std::vector<DWORD>{0, 5, 2, 5, 2, 0, 0, 0}), std::vector<DWORD>(v, v + 8));

  ASSERT_EQ(nullptr, qk_main::PQK_IPC_Client);
  DWORD value = 1, type = 0, size = 4;
  EXPECT_EQ(0xE1200801u, qk_main::SetLMRegistryData(BS("SOFTWARE\\X"), BS("V"), w32::REG_DWORD, &value, 4));
  EXPECT_EQ(0xE1200801u, qk_main::GetLMRegistryData(BS("SOFTWARE\\X"), BS("V"), type, &value, size));
  EXPECT_FALSE(qk_main::StopAllowed(false));
}

// --- A host against the administration server on loopback -------------------------------

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

DWORD ClassHandleOf(const char* name) {
  return qk_main::PInstrumentManager->GetClassHandle(static_cast<DWORD>(std::strlen(name)), name);
}

// The run directory of the host is a temporary folder holding one
// instrument library (the product's folder never gets a class map from a
// test).
class CoreHost : public admintest::ServerFixture {
 protected:
  using ServerFixture::ServerFixture;
  qk_ipc::CClientConnection* client = nullptr;
  char message[256] = {};
  char detail[256] = {};
  fs::path run;
  std::string savedRunPath;

  void SetUp() override {
    StartServer();
    client = utilkit::StorageNew<qk_ipc::CClientConnection>();
    const w32::sockaddr_in a = Address();
    ASSERT_EQ(0u, client->Init(false, qk_ipc::undefUniqueId, 0, &a, true, true));
    gDrivers = TDriverScript{};
    savedRunPath = vcore::RunPath();
    run = fs::temp_directory_path() / ("qk_core_run_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(run);
    fs::create_directories(run);
    fs::copy_file(fs::path(QK_RUN_DIR) / "instr_test_plugins" / "instr_good.so", run / "instr_good.so");
    vcore::SetRunPath(run.string() + "/");
    qk_main::Init_();
    qk_main::PreInit(nullptr);
    (void)qk_main::TakeLogEntries();
  }
  void TearDown() override {
    qk_main::Done();
    qk_main::SetDriverManagerMaker(nullptr);
    qk_main::PQK_IPC_Client = nullptr;
    if (client != nullptr) {
      client->Done();
      vwthread::ReleaseStorage(client);
    }
    vcore::SetRunPath(savedRunPath);
    std::error_code ec;
    fs::remove_all(run, ec);
    ServerFixture::TearDown();
  }
  bool Init(qk_ipc::CClientConnection* c) {
    std::memset(message, 'x', sizeof message - 1);
    std::memset(detail, 0, sizeof detail);
    message[sizeof message - 1] = 0;
    return qk_main::Init(sizeof detail - 1, detail, sizeof message - 1, message, c, nullptr);
  }
  static std::string ReconfigurationKey(int which) {
    return which == 0 ? vcore::GetRegistryIniRoot() + "\\CurrentVersion" : vcore::GetRegistryIniPath(1);
  }
  static DWORD ReadBack(const std::string& key) {
    DWORD value = 0xFFFFFFFF, type = 0, size = sizeof value;
    EXPECT_EQ(0u, qk_main::GetLMRegistryData(static_cast<DWORD>(key.size()), key.c_str(), BS("Reconfiguration"),
                                             type, &value, size));
    return value;
  }
  // The database server's settings version in the user's registry, or -1.
  static long long StoredDatabaseVersion() {
    const std::string path = vcore::GetRegistryIniPath(0);
    vscan::CRegScannerA s;
    long long version = -1;
    DWORD v = 0;
    if (s.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER) && s.SetSection(BS("Database")) &&
        s.GetKeyCard(BS("vid"), v))
      version = v;
    s.Done();
    return version;
  }
};

// A question would be answered No: no scan.
class CoreHostAnsweringNo : public CoreHost {
 protected:
  CoreHostAnsweringNo() : CoreHost({{"QK_MSGBOX_ANSWERS", "no"}}) {}
};

TEST_F(CoreHostAnsweringNo, ReconfigurationInEitherKeyIsResetAndRescansWithoutAsking) {
  for (int which : {0, 1}) {
    SCOPED_TRACE(which);
    const std::string key = ReconfigurationKey(which);
    const DWORD on = 1;
    ASSERT_EQ(0u, qk_ipc::SetLMRawRegistryData(static_cast<DWORD>(key.size()), key.c_str(), BS("Reconfiguration"),
                                               w32::REG_DWORD, &on, sizeof on));
    gDrivers = TDriverScript{};
    gDrivers.Changed = true;
    qk_main::SetDriverManagerMaker(MakeDriverDouble);

    ASSERT_TRUE(Init(client)) << message;
    EXPECT_TRUE(qk_main::ReconfigurationRequested());
    EXPECT_EQ((std::vector<std::string>{"Scan", "Init"}), gDrivers.Calls);
    EXPECT_STREQ("", message);
    EXPECT_EQ(0u, ReadBack(key));  // FALSE written back
    EXPECT_NE(nullptr, qk_main::PProjectManager);
    EXPECT_NE(nullptr, qk_main::GetProjectManager());

    qk_main::Done();
    EXPECT_EQ(nullptr, qk_main::PProjectManager);
    EXPECT_EQ(nullptr, qk_main::GetProjectManager());
    EXPECT_EQ(nullptr, qk_main::PDriverManager);
    EXPECT_EQ(1, gDrivers.Ended);
  }
}

TEST_F(CoreHost, RegistryValueRoundTripsThroughTheService) {
  ASSERT_TRUE(Init(client)) << message;
  const char* key = "SOFTWARE\\Brindlecote Instruments\\Core Test";
  const DWORD written = 0x12345678;
  server->Clear();
  ASSERT_EQ(0u, qk_main::SetLMRegistryData(BS(key), BS("Hodnota"), w32::REG_DWORD, &written, sizeof written));
  EXPECT_FALSE(server->Seen().empty());  // the write went through the service
  DWORD read = 0, type = 0, size = sizeof read;
  ASSERT_EQ(0u, qk_main::GetLMRegistryData(BS(key), BS("Hodnota"), type, &read, size));
  EXPECT_EQ(written, read);
  EXPECT_EQ(w32::REG_DWORD, type);
  EXPECT_EQ(4u, size);
}

TEST_F(CoreHost, WithoutTheLaterServicesInitSucceedsAndNamesThem) {
  qk_main::SetDriverManagerMaker(nullptr);  // the core's own manager is made by default
  qk_tool::ResetMinWindowSizes();
  qk_serv::LoginDisabled = 1;  // a flag left by an earlier run
  ASSERT_TRUE(Init(client)) << message;
  EXPECT_EQ(0, qk_serv::LoginDisabled);
  // The window metrics were read: a tool window's client may be smaller
  // than the size kept before the start-up.
  qk_tool::TSize toolClient;
  qk_tool::GetMinClientSize(true, toolClient);
  EXPECT_LT(toolClient.Width, qk_tool::kDefaultMinInnerSize.Width);
  EXPECT_FALSE(qk_main::ReconfigurationRequested());
  const std::string missing = qk_main::UnavailableServices();
  for (const char* what : {"driver manager", "compiler"})
    EXPECT_NE(std::string::npos, missing.find(what)) << what;
  for (const char* what : {"instrument manager", "log window"})
    EXPECT_EQ(std::string::npos, missing.find(what)) << what;
  EXPECT_NE(nullptr, qk_main::PLog);  // the message log window is made
  // The notice names them after a readable head (never an empty status text).
  bool logged = false;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    if (e.Text == "Služby, které nejsou k dispozici: "_cz + missing) logged = true;
  EXPECT_TRUE(logged);
  EXPECT_EQ(nullptr, qk_main::PDriverManager);
  EXPECT_NE(0u, qk_main::QKThreadId);
  EXPECT_EQ(client, qk_main::PQK_IPC_Client);
}

TEST_F(CoreHost, TheStartUpMakesTheInstrumentManagerTheCompilerReaches) {
  ASSERT_FALSE(fs::exists(run / "instr.ini"));
  ASSERT_TRUE(Init(client)) << message;
  ASSERT_NE(nullptr, qk_main::PInstrumentManager);
  EXPECT_EQ(static_cast<qk_vinst::IInstrumentManager*>(qk_main::PInstrumentManager), qk_vinst::GetInstrumentManager());
  // The missing class map was written from the run directory and read.
  EXPECT_EQ(0u, ReadWholeFile(run / "instr.ini").rfind("virtual instruments INI file\r\n", 0));
  EXPECT_EQ(qk_main::scPanel, ClassHandleOf("panel"));
  EXPECT_EQ(12u, ClassHandleOf("gauge"));
  EXPECT_EQ(12, qk_vinst::GetInstrumentManager()->FindClass(5, "gauge"));

  // The environment's rescan rewrites the map with the same manager.
  qk_serv::CInstrumentManager* made = qk_main::PInstrumentManager;
  fs::remove(run / "instr.ini");
  EXPECT_TRUE(qk_main::InitializeInstrumentManager(sizeof message - 1, message, sizeof detail - 1, detail,
                                                   &qk_main::PInstrumentManager, true));
  EXPECT_EQ(made, qk_main::PInstrumentManager);
  EXPECT_TRUE(fs::exists(run / "instr.ini"));

  qk_main::Done();
  EXPECT_EQ(nullptr, qk_main::PInstrumentManager);
  EXPECT_EQ(nullptr, qk_vinst::GetInstrumentManager());
}

// The host's icons (the test program carries them as a host does): the
// start-up makes the default icon at 16 pixels and gives it to the tray;
// Init makes the large one and the panel, driver, login, wizard,
// redirection and log window icons at both sizes; Done lets them go.
TEST_F(CoreHost, TheHostsIconsLiveFromTheStartUpToDone) {
  const auto side = [](qk_main::TIconHandle handle) {
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(static_cast<vgr::TIcon>(handle), w, h);
    return w == h ? w : -1;
  };
  ASSERT_NE(nullptr, qk_main::DefaultIconHandle);
  EXPECT_EQ(16, side(qk_main::DefaultIconHandle));
  EXPECT_EQ(qk_main::DefaultIconHandle, qk_main::IconTray.Icon());
  EXPECT_EQ(nullptr, qk_main::DefaultIconHandleBig);
  ASSERT_TRUE(Init(client)) << message;
  const qk_main::TIconHandle small[] = {qk_main::DefaultIconHandle, qk_main::PanelIconHandle,
                                        qk_main::DriverIconHandle,  qk_main::LoginIconHandle,
                                        qk_main::WizardIconHandle,  qk_main::RedIconHandle,
                                        qk_main::LogWBlackIconHandle, qk_main::LogWRedIconHandle};
  const qk_main::TIconHandle big[] = {qk_main::DefaultIconHandleBig, qk_main::PanelIconHandleBig,
                                      qk_main::DriverIconHandleBig,  qk_main::LoginIconHandleBig,
                                      qk_main::WizardIconHandleBig,  qk_main::RedIconHandleBig,
                                      qk_main::LogWBlackIconHandleBig, qk_main::LogWRedIconHandleBig};
  for (std::size_t k = 0; k < std::size(small); ++k) {
    EXPECT_EQ(16, side(small[k])) << k;
    EXPECT_EQ(32, side(big[k])) << k;
  }
  // The small form is the large one's picture at half the size, and the log
  // window's two icons differ.
  const QImage* s = vgr::IconImage(static_cast<vgr::TIcon>(qk_main::DefaultIconHandle));
  const QImage* b = vgr::IconImage(static_cast<vgr::TIcon>(qk_main::DefaultIconHandleBig));
  ASSERT_TRUE(s && b);
  EXPECT_EQ(b->scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation), *s);
  EXPECT_NE(*vgr::IconImage(static_cast<vgr::TIcon>(qk_main::LogWBlackIconHandleBig)),
            *vgr::IconImage(static_cast<vgr::TIcon>(qk_main::LogWRedIconHandleBig)));
  qk_main::Done();
  for (qk_main::TIconHandle h : {qk_main::DefaultIconHandle, qk_main::DefaultIconHandleBig, qk_main::LogWRedIconHandle})
    EXPECT_EQ(nullptr, h);
}

TEST_F(CoreHost, RuntimeMessageTextsLiveFromInitToDone) {
  // The texts file of the run directory: its first section is current.
  std::ofstream(run / "qkrunmsg.ini") << "[common]\r\n_OK = Dobre\r\n";
  ASSERT_TRUE(Init(client)) << message;
  EXPECT_STREQ("Dobre", qk_main::RunMsgScanner.GetKeyPMsg(3, "_OK", 2, "OK"));
  qk_main::Done();
  EXPECT_STREQ("OK", qk_main::RunMsgScanner.GetKeyPMsg(3, "_OK", 2, "OK"));
}

TEST_F(CoreHost, TheWavePlayerPlaysFromInitAndStopsAtDone) {
  ASSERT_EQ(nullptr, qk_main::WavePlayer);
  ASSERT_TRUE(Init(client)) << message;
  qk_serv::CDWWavePlayer* player = qk_main::WavePlayer;
  ASSERT_NE(nullptr, player);
  const std::vector<std::uint8_t> wave = wavetest::WaveBytes(20000);
  const std::string path = (run / "long.wav").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
  ASSERT_TRUE(player->PlayWaveFile(qk::DWORD(path.size()), path.c_str(), nullptr));
  EXPECT_EQ(vsound::kPlayerPlaying, player->GetPlayerStatus());
  // Stop-on-play is on: a second sound replaces the first.
  EXPECT_TRUE(player->PlayWaveFile(qk::DWORD(path.size()), path.c_str(), nullptr));
  qk_main::Done();
  EXPECT_EQ(vsound::kPlayerIdle, player->GetPlayerStatus()) << "the end stops the sound";
  EXPECT_EQ(nullptr, qk_main::WavePlayer);
}

TEST_F(CoreHost, TheDatabaseServerLivesFromInitToDone) {
  ASSERT_EQ(nullptr, qk_db::PDBServer);
  ASSERT_EQ(-1, StoredDatabaseVersion());
  ASSERT_TRUE(Init(client)) << message;
  ASSERT_NE(nullptr, qk_db::PDBServer);
  EXPECT_NE(nullptr, qk_db::PDBServer->GetHWnd());  // its window receives the workers' messages
  EXPECT_EQ(qk_db::kDefaultTimeoutMs, qk_db::PDBServer->Timeout);
  EXPECT_FALSE(qk_db::PDBServer->Acting());
  qk_main::Done();
  EXPECT_EQ(nullptr, qk_db::PDBServer);
  EXPECT_EQ(3, StoredDatabaseVersion());  // its settings were written when it ended
}

enum TInitMap { mapNone, mapWithoutBegin, mapUnwritableFolder, mapNowhereToWrite };
struct TInitRow {
  const char* Name;
  bool UnconnectedClient;
  TInitMap Map;
  bool DriverInit, DriverChanged;
  bool Result;
  std::string Message, Detail;
  std::vector<std::string> DriverCalls;
};

// A start of the core and its end, for one row; the answers to its
// questions are the settings its process started with.
class CoreHostInit : public CoreHost {
 protected:
  using CoreHost::CoreHost;
  const std::string missingDriver = "Ovladač XY chybí"_cz;

  void ExpectInit(const TInitRow& row) {
    SCOPED_TRACE(row.Name);
    fs::remove(run / "instr.ini");
    if (row.Map == mapWithoutBegin) std::ofstream(run / "instr.ini") << "instr_good gauge end end.\n";
    // A run directory that does not exist: no map to read, none can be
    // written there; the user's own map goes to the user's folder, unless
    // a folder stands in its place.
    const fs::path ownMap = fs::path(w32::UserSettingsFolder()) / "instr.ini";
    fs::remove_all(ownMap);
    if (row.Map == mapNowhereToWrite) fs::create_directories(ownMap);
    const bool noRunDirectory = row.Map == mapUnwritableFolder || row.Map == mapNowhereToWrite;
    vcore::SetRunPath(noRunDirectory ? (run / "missing" / "").string() : run.string() + "/");
    gDrivers = TDriverScript{};
    gDrivers.InitOk = row.DriverInit;
    gDrivers.Changed = row.DriverChanged;
    gDrivers.Detail = missingDriver.c_str();
    qk_main::SetDriverManagerMaker(MakeDriverDouble);
    qk_ipc::CClientConnection* unconnected =
        row.UnconnectedClient ? utilkit::StorageNew<qk_ipc::CClientConnection>() : nullptr;

    EXPECT_EQ(row.Result, Init(unconnected != nullptr ? unconnected : client));
    EXPECT_EQ(row.Message, std::string(message));
    EXPECT_EQ(row.Detail, std::string(detail));
    EXPECT_EQ(row.DriverCalls, gDrivers.Calls);
    if (row.Map == mapWithoutBegin) {
      EXPECT_EQ(0u, ReadWholeFile(run / "instr.ini").rfind("virtual instruments INI file\r\n", 0));
      EXPECT_EQ(12u, ClassHandleOf("gauge"));
    }
    if (row.Map == mapUnwritableFolder) {
      EXPECT_EQ(0u, ReadWholeFile(ownMap).rfind("virtual instruments INI file\r\n", 0));
    }
    fs::remove_all(ownMap);

    // Done after a failure releases what was made and skips the rest.
    qk_main::Done();
    EXPECT_EQ(nullptr, qk_main::PProjectManager);
    EXPECT_EQ(nullptr, qk_main::PInstrumentManager);
    EXPECT_EQ(nullptr, qk_db::PDBServer);
    if (unconnected != nullptr) {
      unconnected->Done();
      vwthread::ReleaseStorage(unconnected);
    }
  }
};

TEST_F(CoreHostInit, FailurePathsFillTheMessageAndTheDetail) {
  const std::string instrIni = "Chyba v souboru INSTR.INI, nelze vytvořit server přístrojů"_cz;
  const std::string drivers = "Správce ovladačů zařízení"_cz;
  const TInitRow rows[] = {
      // Without a live administration service the browser works by
      // broadcast and the start goes on.
      {"no service: browsing by broadcast", true, mapNone, true, false, true, "", "", {"Init"}},
      {"instr.ini missing: written anew", false, mapNone, true, false, true, "", "", {"Init"}},
      {"instr.ini without begin: written anew", false, mapWithoutBegin, true, false, true, "", "", {"Init"}},
      {"instr.ini unwritable in the run directory: kept in the user's folder", false, mapUnwritableFolder, true, false,
       true, "", "", {"Init"}},
      {"instr.ini unusable and its scan fails", false, mapNowhereToWrite, true, false, false, instrIni, "", {}},
      {"driver manager fails", false, mapNone, false, false, false, drivers, missingDriver, {"Init"}},
  };
  for (const TInitRow& row : rows) ExpectInit(row);
}

// Changed drivers ask whether to scan them; each answer in a process of
// its own that starts with it.
class CoreHostAnsweringYes : public CoreHostInit {
 protected:
  CoreHostAnsweringYes() : CoreHostInit({{"QK_MSGBOX_ANSWERS", "yes"}}) {}
};
class CoreHostInitAnsweringNo : public CoreHostInit {
 protected:
  CoreHostInitAnsweringNo() : CoreHostInit({{"QK_MSGBOX_ANSWERS", "no"}}) {}
};

TEST_F(CoreHostAnsweringYes, ChangedDriversAnsweredYesAreScanned) {
  ExpectInit({"changes, answered yes", false, mapNone, true, true, true, "", "", {"Init", "Scan"}});
}

TEST_F(CoreHostInitAnsweringNo, ChangedDriversAnsweredNoAreNotScanned) {
  ExpectInit({"changes, answered no", false, mapNone, true, true, true, "", "", {"Init"}});
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
