// A project's compile, run and stop against the administration service
// program of this tree, run as a child process on loopback: an
// administration tool connected to the service sees the runtime states the
// project reports, in order, and the notification of a failed start; the
// service's table follows the data server and the published module and
// section as the project announces and withdraws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../../../net/qk_ipc/tests/admin_table.h"
#include "../../../../net/qk_ipc/tests/admin_testutil.h"
#include "../../../../net/qk_ipc/tests/program_child.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_expr/idtree.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/records.h"
#include "qk_ipc/server.h"
#include "qk_main/automaton.h"
#include "run_fixture.h"
#include "w32/message.h"

namespace {

using namespace runtest;
using admintest::Bytes;

constexpr char kCycleTopPath[] = "/tmp/quorvik_admin_cycle/anlage.qk";
const qk_ipc::TUniqueId kCycleInstance{0x4A11, 0x0C1C};
const qk_ipc::TUniqueId kCycleTool{0x7001, 0x0C1C};
// The data server's port the project announces (event 12).
constexpr DWORD kCycleDataPort = 4711;
// Runtime states the project reports: compile started, compiled, stopped.
constexpr DWORD kCycleCompileStarted = 3;
constexpr DWORD kCycleCompiled = 4;
constexpr DWORD kCycleStopped = 8;
// The value of a start that failed by an error (not given up by the user).
constexpr DWORD kCycleFailedByError = 1;

using admintest::CRecordingTool;
using admintest::TTableView;

class AdminCycle : public RunFixture {
 protected:
  std::filesystem::path errFile =
      std::filesystem::temp_directory_path() / ("qk_main_admin_cycle_" + std::to_string(getpid()) + ".err");
  admintest::ChildProgram service;
  CRecordingTool* tool = nullptr;
  qk_ipc::CClientConnection* client = nullptr;
  CLogDouble log;

  void SetUp() override {
    RunFixture::SetUp();
    service = admintest::ChildProgram(QKSVC_PATH, {}, errFile);
    ASSERT_TRUE(admintest::WaitFor([&] { return service.Err().find("spuštěna") != std::string::npos; }))
        << service.Err();
    tool = utilkit::StorageNew<CRecordingTool>();
    ASSERT_EQ(0u, tool->Init(false, kCycleTool, qk_ipc::scAdminTool, nullptr, true, false));
    // One answered enumeration: the service has taken the tool as a tool.
    Enumerate();
    // The instance's administration connection, as a runtime host opens it.
    client = utilkit::StorageNew<qk_ipc::CClientConnection>();
    ASSERT_EQ(0u, client->Init(false, kCycleInstance, qk_ipc::scInstance, nullptr, true, false));
    client->NotifyState(nullptr, qk_ipc::kFirstState);
    // A host's first state is long known when it compiles: the service
    // relays the instance's records to the tool in the order it took them.
    ASSERT_TRUE(ToolSaw(NotifyIdOf(qk_ipc::kFirstState)));
    PQK_IPC_Client = client;
    SetProjectManager(manager);
    PLog = &log;
  }
  void TearDown() override {
    PQK_IPC_Client = nullptr;
    for (qk_ipc::CSingleConnection* c : {static_cast<qk_ipc::CSingleConnection*>(client),
                                          static_cast<qk_ipc::CSingleConnection*>(tool)}) {
      if (c == nullptr) continue;
      c->Done();
      vwthread::ReleaseStorage(c);
    }
    service.Signal(SIGTERM);
    EXPECT_EQ(0, service.Wait()) << service.Err();
    std::filesystem::remove(errFile);
    RunFixture::TearDown();
  }

  // The admin ids of the state and notification records of the instance
  // that reached the tool, in their order (the answers of enumerations
  // left out).
  std::vector<DWORD> InstanceRecordIds() {
    std::vector<DWORD> ids;
    for (const Bytes& r : tool->Records()) {
      const DWORD id = qk_ipc::GetAdminId(r.data());
      if (qk_ipc::GetSystemId(r.data()) == kCycleInstance && id >= qk_ipc::aiNotifyState1 &&
          id <= qk_ipc::aiNotification)
        ids.push_back(id);
    }
    return ids;
  }
  static DWORD NotifyIdOf(DWORD state) {
    DWORD id = 0;
    EXPECT_TRUE(qk_ipc::StateToNotifyId(state, id));
    return id;
  }
  bool ToolSaw(DWORD adminId) {
    return admintest::WaitFor([&] {
      for (DWORD id : InstanceRecordIds())
        if (id == adminId) return true;
      return false;
    });
  }

  TTableView Enumerate() { return admintest::Enumerate(*tool, kCycleInstance); }
  TTableView EnumerateUntil(const std::function<bool(const TTableView&)>& pred) {
    return admintest::EnumerateUntil(*tool, kCycleInstance, pred);
  }

  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    for (const CLogDouble::TLine& l : log.Lines) texts.push_back(l.Text);
    return texts;
  }
};

TEST_F(AdminCycle, CompileRunAndStopReachTheServiceInOrder) {
  AddElement("a");
  ASSERT_EQ(0u, manager->CompileProject(0, sizeof kCycleTopPath - 1, kCycleTopPath));
  ASSERT_EQ(0u, manager->RunProject());
  CProjectElement* top = manager->TopElement;
  ASSERT_NE(nullptr, top);

  // The running project's data server and what it publishes.
  qk_expr::CDataElementSection section;
  section.SetId(6, "teplot");
  section.Scope = qk_attr::sfScopeShared;
  manager->NotifyEvent(neServerListens, 0, kCycleDataPort, 0);
  manager->NotifyEvent(neModulePublished, 0, reinterpret_cast<std::uintptr_t>(top), 0);
  manager->NotifyEvent(neSectionPublished, 0, reinterpret_cast<std::uintptr_t>(&section), 0);
  TTableView table = EnumerateUntil([](const TTableView& t) { return t.Sections.size() == 2; });
  ASSERT_EQ(1u, table.Instances.size());
  EXPECT_EQ(kCycleDataPort, table.Instances[0].first);
  EXPECT_EQ(u"anlage", table.Instances[0].second);
  const std::vector<TTableView::TSection> published = {{qk_srv::skModule, u"anlage", u"anlage"},
                                                       {qk_srv::skSection, u"teplot", u"anlage"}};
  EXPECT_EQ(published, table.Sections);

  // Withdrawn again: first the section, then the module, then the server.
  manager->NotifyEvent(neSectionWithdrawn, 0, reinterpret_cast<std::uintptr_t>(&section), 0);
  table = EnumerateUntil([](const TTableView& t) { return t.Sections.size() == 1; });
  EXPECT_EQ((std::vector<TTableView::TSection>{published[0]}), table.Sections);
  manager->NotifyEvent(neModuleWithdrawn, 0, reinterpret_cast<std::uintptr_t>(top), 0);
  manager->NotifyEvent(neServerStopped, 0, kCycleDataPort, 0);
  table = EnumerateUntil([](const TTableView& t) { return t.Instances.empty(); });
  EXPECT_TRUE(table.Instances.empty()) << "an instance without a data server is not listed";

  manager->StopProject(smImmediate, false, false);
  ASSERT_TRUE(ToolSaw(NotifyIdOf(kCycleStopped)));
  // The host's first state, then compile started, compiled, run started,
  // running, stop started, stopped.
  std::vector<DWORD> states;
  for (DWORD state : {qk_ipc::kFirstState, kCycleCompileStarted, kCycleCompiled, 5u, 6u, 7u, kCycleStopped}) states.push_back(NotifyIdOf(state));
  EXPECT_EQ(states, InstanceRecordIds());
  const std::vector<std::string> lines = {"Správa modulů - spuštění projektu"_cz,
                                          "Správa modulů - projekt je úspěšně spuštěn"_cz,
                                          "Správa modulů - zastavení projektu"_cz};
  EXPECT_EQ(lines, LogTexts());
}

TEST_F(AdminCycle, AFailedStartSendsItsNotificationWithFlagsCodeAndValue) {
  CScriptedElement* a = AddElement("a");
  a->RealizeAnswer[phCompileCode] = qk_err::ecGenericCompileError;
  EXPECT_EQ(qk_err::ecGenericCompileError, manager->CompileProject(0, sizeof kCycleTopPath - 1, kCycleTopPath));
  ASSERT_TRUE(ToolSaw(qk_ipc::aiNotification));
  const std::vector<DWORD> ids = InstanceRecordIds();
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(NotifyIdOf(qk_ipc::kFirstState), ids[0]);
  EXPECT_EQ(NotifyIdOf(kCycleCompileStarted), ids[1]);
  EXPECT_EQ(DWORD{qk_ipc::aiNotification}, ids[2]) << "the failure comes before anything compiled";
  EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), NotifyIdOf(kCycleCompiled)));
  for (const Bytes& r : tool->Records()) {
    if (qk_ipc::GetAdminId(r.data()) != qk_ipc::aiNotification) continue;
    EXPECT_EQ(0x200002u, qk_ipc::GetU32(r.data(), qk_ipc::kNotificationCodeOffset));  // a failed start
    EXPECT_EQ(qk_err::ecGenericCompileError, qk_ipc::GetU32(r.data(), qk_ipc::kNotificationValueOffset));
    EXPECT_EQ(kCycleFailedByError, qk_ipc::GetU32(r.data(), qk_ipc::kNotificationValue2Offset));
  }
  const std::vector<std::string> texts = LogTexts();
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "Správa modulů - chyba během spouštění projektu"_cz))
      << ::testing::PrintToString(texts);
}

// The manager's window tells its timers by their ids: the tick of the
// watch on waiting openings leaves the service alone, while the tick of the
// service's reconnection announces the instance again (its first state
// first). A watch that ran the reconnection's work announced the instance,
// and registered its synchronised sections anew, ten times a second.
TEST_F(AdminCycle, OnlyTheReconnectionsTimerAnnouncesTheInstanceToItsService) {
  const auto tick = [&](DWORD id) {
    qk::LRESULT result = 0;
    EXPECT_TRUE(manager->ReceiveMsg(w32::WM_TIMER, id, 0, result)) << id;
  };
  const auto firstStates = [&] {
    const std::vector<DWORD> ids = InstanceRecordIds();
    return std::count(ids.begin(), ids.end(), NotifyIdOf(qk_ipc::kFirstState));
  };
  tick(kOpeningWatchTimerId);
  // A later record of the instance: the service relays in order, so once
  // the tool has it, an announcement of the tick would be there before it.
  client->NotifyState(nullptr, kCycleCompileStarted);
  ASSERT_TRUE(ToolSaw(NotifyIdOf(kCycleCompileStarted)));
  EXPECT_EQ((std::vector<DWORD>{NotifyIdOf(qk_ipc::kFirstState), NotifyIdOf(kCycleCompileStarted)}),
            InstanceRecordIds());

  tick(kServiceRetryTimerId);
  EXPECT_TRUE(admintest::WaitFor([&] { return firstStates() == 2; })) << ::testing::PrintToString(InstanceRecordIds());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The service this program starts takes ports free on loopback (its
  // administration port and its peer synchronisation port), set before
  // anything reads the settings: other test programs run services at the
  // same time. The homes and the ports are the program's, set while its
  // thread is alone and kept to its end (the system's threads run then).
  static auto* const homes = new admintest::TempHomes;
  static auto* const settings = new testkit::TScopedSettings;
  const DWORD adminPort = admintest::FreeLoopbackPort();
  const DWORD syncPort = admintest::FreeLoopbackPort(adminPort);
  settings->Set("QK_ADMIN_PORT", std::to_string(adminPort));
  settings->Set("QK_SYNC_PORT", std::to_string(syncPort));
  settings->Set("QK_ADMIN_ADDRESS", "127.0.0.1");
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(homes->Path(""));
  return result;
}
