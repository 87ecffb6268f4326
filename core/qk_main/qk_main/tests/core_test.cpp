// A headless host entering and leaving the core against an administration
// server on loopback: the run-once initialiser and the system classes, the
// version, the registry through the service, the reconfiguration request,
// and Init's failure paths over doubles of the managers. A program of its
// own: the core's start-up sets process-wide state once.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../../../net/qk_ipc/tests/admin_testutil.h"
#include "qk/cp1250.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/project.h"
#include "views/vcore.h"

namespace {

using qk::DWORD;

// The network browser's status when the administration service does not
// answer (its header cannot join this file's).
constexpr DWORD kBrowserServiceNotLive = 0xE1201003;

// --- Doubles of the managers: what they answer is set per test --------------------------
struct TInstrumentScript {
  bool InitOk = true;
  bool ScanOk = true;
  int Inits = 0, Scans = 0, Disposed = 0, Ended = 0;
};
struct TDriverScript {
  bool InitOk = true;
  bool Changed = false;
  bool ScanOk = true;
  const char* Detail = "";
  std::vector<std::string> Calls;
  int Ended = 0;
};
TInstrumentScript gInstruments;
TDriverScript gDrivers;

void PutText(DWORD high, char* buf, const char* text) { std::strncpy(buf, text, high), buf[high] = 0; }

class CInstrumentDouble : public qk_main::CInstrumentManagerLink {
 public:
  bool Init(DWORD, char*, DWORD, char*, const char* classMap) override {
    ++gInstruments.Inits;
    EXPECT_STREQ("instr.ini", classMap);
    return gInstruments.InitOk;
  }
  bool ScanInstrumentsWriteIni(DWORD high, char* message) override {
    ++gInstruments.Scans;
    if (!gInstruments.ScanOk) PutText(high, message, "sken selhal");
    return gInstruments.ScanOk;
  }
  void DisposeData() override { ++gInstruments.Disposed; }
  void Done() override { ++gInstruments.Ended; }
};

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

qk_main::CInstrumentManagerLink* MakeInstrumentDouble() { return new CInstrumentDouble; }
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
  };
  const TRow rows[qk_main::kSystemClassCount] = {
      {"i SCHEDULER", nullptr, 0x83000000},
      {"i ARCHIVING SCHEDULER", nullptr, 0x83000000},
      {"i REMOTE CALL HANDLER", nullptr, 0x83000000},
      {"sequencer", "Časovač zajišťující sekvenční aktivaci přístrojů"_cz, 0x22000000},
      {"iterator", "Časovač zajišťující cyklickou aktivaci přístrojů"_cz, 0x22000000},
      {"selector", "Časovač zajišťující podmíněnou aktivaci přístrojů"_cz, 0x22000000},
      {qk_keyw::kwSYSTEM_PANEL, "Panel sdružující na své ploše ostatní přístroje a zobrazující podkladové obrázky"_cz,
       0x00000008},
      {"system", nullptr, 0xE1000000},
      {"core", nullptr, 0xE1000000},
      {"files", nullptr, 0xE1000000},
      {"printer", nullptr, 0xE1000000},
      {"date", nullptr, 0xE1000000},
  };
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
    EXPECT_EQ(nullptr, r.Icon);  // no system icons yet
    EXPECT_EQ(nullptr, r.SmallIcon);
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

class CoreHost : public admintest::ServerFixture {
 protected:
  qk_ipc::CClientConnection* client = nullptr;
  char message[256] = {};
  char detail[256] = {};

  void SetUp() override {
    StartServer();
    client = utilkit::StorageNew<qk_ipc::CClientConnection>();
    const w32::sockaddr_in a = Address();
    ASSERT_EQ(0u, client->Init(false, qk_ipc::undefUniqueId, 0, &a, true, true));
    gInstruments = TInstrumentScript{};
    gDrivers = TDriverScript{};
    qk_main::Init_();
    qk_main::PreInit(nullptr);
    (void)qk_main::TakeLogEntries();
  }
  void TearDown() override {
    qk_main::Done();
    qk_main::SetInstrumentManagerMaker(nullptr);
    qk_main::SetDriverManagerMaker(nullptr);
    unsetenv("QK_MSGBOX_ANSWERS");
    qk_main::PQK_IPC_Client = nullptr;
    if (client != nullptr) {
      client->Done();
      vwthread::ReleaseStorage(client);
    }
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
};

TEST_F(CoreHost, ReconfigurationInEitherKeyIsResetAndRescansWithoutAsking) {
  for (int which : {0, 1}) {
    SCOPED_TRACE(which);
    const std::string key = ReconfigurationKey(which);
    const DWORD on = 1;
    ASSERT_EQ(0u, qk_ipc::SetLMRawRegistryData(static_cast<DWORD>(key.size()), key.c_str(), BS("Reconfiguration"),
                                               w32::REG_DWORD, &on, sizeof on));
    gDrivers = TDriverScript{};
    gDrivers.Changed = true;
    gInstruments = TInstrumentScript{};
    setenv("QK_MSGBOX_ANSWERS", "no", 1);  // a question would be answered No: no scan
    qk_main::SetDriverManagerMaker(MakeDriverDouble);
    qk_main::SetInstrumentManagerMaker(MakeInstrumentDouble);

    ASSERT_TRUE(Init(client)) << message;
    EXPECT_TRUE(qk_main::ReconfigurationRequested());
    EXPECT_EQ((std::vector<std::string>{"Scan", "Init"}), gDrivers.Calls);
    EXPECT_STREQ("", message);
    EXPECT_EQ(0u, ReadBack(key));  // FALSE written back
    EXPECT_NE(nullptr, qk_main::PProjectManager);
    EXPECT_NE(nullptr, qk_main::GetProjectManager());
    EXPECT_EQ(1, gInstruments.Inits);

    qk_main::Done();
    EXPECT_EQ(nullptr, qk_main::PProjectManager);
    EXPECT_EQ(nullptr, qk_main::GetProjectManager());
    EXPECT_EQ(nullptr, qk_main::PInstrumentManagerLink);
    EXPECT_EQ(nullptr, qk_main::PDriverManager);
    EXPECT_EQ(1, gInstruments.Disposed);
    EXPECT_EQ(1, gInstruments.Ended);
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
  ASSERT_TRUE(Init(client)) << message;
  EXPECT_FALSE(qk_main::ReconfigurationRequested());
  const std::string missing = qk_main::UnavailableServices();
  for (const char* what : {"instrument manager", "driver manager", "compiler", "log window"})
    EXPECT_NE(std::string::npos, missing.find(what)) << what;
  char notImplemented[256] = {};
  qk_err::GetErrorMessage(0x80004001, 255, notImplemented);
  bool logged = false;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    if (e.Text == std::string(notImplemented) + ": " + missing) logged = true;
  EXPECT_TRUE(logged);
  EXPECT_EQ(nullptr, qk_main::PInstrumentManagerLink);
  EXPECT_EQ(nullptr, qk_main::PDriverManager);
  EXPECT_NE(0u, qk_main::QKThreadId);
  EXPECT_EQ(client, qk_main::PQK_IPC_Client);
}

TEST_F(CoreHost, FailurePathsFillTheMessageAndTheDetail) {
  char browserText[256] = {};
  qk_err::GetErrorMessage(kBrowserServiceNotLive, 255, browserText);
  ASSERT_NE(0, browserText[0]);
  struct TRow {
    const char* Name;
    bool UnconnectedClient;
    bool InstrumentInit, InstrumentScan;
    bool DriverInit, DriverChanged;
    const char* Answer;
    bool Result;
    std::string Message, Detail;
    std::vector<std::string> DriverCalls;
  };
  const std::string instrIni = "Chyba v souboru INSTR.INI, nelze vytvořit server přístrojů"_cz;
  const std::string drivers = "Správce ovladačů zařízení"_cz;
  const std::string missingDriver = "Ovladač XY chybí"_cz;
  const TRow rows[] = {
      {"browser error", true, true, true, true, false, nullptr, false, browserText, "", {}},
      {"instr.ini unusable", false, false, true, true, false, nullptr, false, instrIni, "", {}},
      {"instr.ini and its scan fail", false, false, false, true, false, nullptr, false, instrIni, "", {}},
      {"driver manager fails", false, true, true, false, false, nullptr, false, drivers, missingDriver, {"Init"}},
      {"changes, answered yes", false, true, true, true, true, "yes", true, "", "", {"Init", "Scan"}},
      {"changes, answered no", false, true, true, true, true, "no", true, "", "", {"Init"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    gInstruments = TInstrumentScript{};
    gInstruments.InitOk = row.InstrumentInit;
    gInstruments.ScanOk = row.InstrumentScan;
    gDrivers = TDriverScript{};
    gDrivers.InitOk = row.DriverInit;
    gDrivers.Changed = row.DriverChanged;
    gDrivers.Detail = missingDriver.c_str();
    qk_main::SetInstrumentManagerMaker(MakeInstrumentDouble);
    qk_main::SetDriverManagerMaker(MakeDriverDouble);
    if (row.Answer != nullptr)
      setenv("QK_MSGBOX_ANSWERS", row.Answer, 1);
    else
      unsetenv("QK_MSGBOX_ANSWERS");
    qk_ipc::CClientConnection* unconnected =
        row.UnconnectedClient ? utilkit::StorageNew<qk_ipc::CClientConnection>() : nullptr;

    EXPECT_EQ(row.Result, Init(unconnected != nullptr ? unconnected : client));
    EXPECT_EQ(row.Message, std::string(message));
    EXPECT_EQ(row.Detail, std::string(detail));
    EXPECT_EQ(row.DriverCalls, gDrivers.Calls);
    if (std::string(row.Name).rfind("instr.ini", 0) == 0) EXPECT_EQ(2, gInstruments.Inits);

    // Done after a failure releases what was made and skips the rest.
    qk_main::Done();
    EXPECT_EQ(nullptr, qk_main::PProjectManager);
    if (unconnected != nullptr) {
      unconnected->Done();
      vwthread::ReleaseStorage(unconnected);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
