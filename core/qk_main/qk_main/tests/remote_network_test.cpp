// An imported section over TCP on the loopback address: the project's data
// server listens, the network browser knows the server's published section,
// and the section finds it through the browser, opens, matches, connects,
// takes the server's values and changes, writes values that the server
// confirms, and notices the server going away.
//
// Both sides live in this process but meet only over the socket: the
// serving side is the project's remote-data stream manager, the client
// side a second stream manager that the project's sections use.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "../../../../net/qk_ipc/tests/admin_testutil.h"
#include "../../qk_comp/tests/test_compiler.h"
#include "../../qk_data/tests/data_fixture.h"
#include "adp_recorder.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "project_fixture.h"
#include "recording_project.h"
#include "served_module.h"
#include "testkit/tcp_segments.h"
#include "testkit/time_scale.h"
#include "qk_attr/attributes.h"
#include "qk_comp/settings.h"
#include "qk_data/communicators.h"
#include "qk_err/codes.h"
#include "qk_expr/server_lists.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_ipc/server.h"
#include "qk_main/client_stubs.h"
#include "qk_main/core.h"
#include "qk_main/history_cache.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk/cp1250.h"
#include "qk_main/remote_module.h"
#include "qk_main/remote_section.h"
#include "qk_main/serializers.h"
#include "qk_net/adpdata.h"
#include "qk_net/netbrowser.h"
#include "qk_rcomm/server.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/winsock.h"

#include "history_served.h"

namespace {

using qk::DWORD;
using namespace qk_main;

constexpr DWORD kNetWaiting = qk_err::ecCompileProjectWait;
constexpr double kNetClientStart = 1000;
constexpr int kNetWaitMs = 20000;
constexpr DWORD kNetPollingMs = 50;

const std::uint32_t kNetLoopback = w32::htonl(w32::INADDR_LOOPBACK);

// --- Records of the browser's fetch: the server's instance and a section --------------------
std::vector<std::uint8_t> NetRecord(DWORD id, qk_ipc::TUniqueId who) {
  std::vector<std::uint8_t> r(qk_ipc::DataIdToSendLen(id), 0);
  qk_ipc::BuildHeader(r.data(), id, who);
  return r;
}
std::vector<std::uint8_t> NetInstanceRecord(DWORD port, qk_ipc::TUniqueId id) {
  auto r = NetRecord(qk_ipc::aiInstanceFound, id);
  qk_ipc::PutU32(r.data(), qk_srv::kAppKeyOffset, port);
  qk_ipc::PutUniqueId(r.data(), qk_srv::kAppIdOffset, id);
  return r;
}
std::vector<std::uint8_t> NetSectionRecord(DWORD value, const std::u16string& name, const std::u16string& owner,
                                           DWORD kind = qk_clnt::skSection) {
  auto r = NetRecord(qk_ipc::aiSectionFound, qk_ipc::undefUniqueId);
  qk_ipc::PutU32(r.data(), qk_srv::kSectionAttributesOffset, qk_srv::saShared | qk_srv::saRemote);
  qk_ipc::PutU32(r.data(), qk_srv::kSectionKindOffset, kind);
  qk_ipc::PutU32(r.data(), qk_srv::kSectionValueOffset, value);
  qk_ipc::PutWStr(r.data(), qk_srv::kSectionNameOffset, qk_srv::kNameUnits, name);
  qk_ipc::PutWStr(r.data(), qk_srv::kSectionOwnerOffset, qk_srv::kNameUnits, owner);
  return r;
}

std::vector<DWORD> NetRange(DWORD n) {
  std::vector<DWORD> r;
  for (DWORD i = 0; i < n; ++i) r.push_back(i);
  return r;
}

// --- Values -----------------------------------------------------------------------------------
std::vector<qk_data::CVariable*> NetScalars(qk_test::CDataCompiler& c, qk_expr::CDataElementSection* s,
                                            const std::vector<DWORD>& numbers, double start) {
  std::vector<qk_data::CVariable*> vars;
  char msg[qk_test::kMsgHigh + 1] = "";
  for (DWORD i : numbers) {
    const std::string name = "v" + std::to_string(i);
    auto* v = c.Element<qk_data::CVariable>(s, name.c_str(), qk_def::vtLongReal);
    v->InitElement(s);
    EXPECT_EQ(0u, v->CreateRunData());
    EXPECT_TRUE(v->SetValueErrorString(qk_test::kMsgHigh, msg, qk_test::Num(start + i), 0, qk_expr::smAssign, nullptr));
    vars.push_back(v);
  }
  return vars;
}

double NetValueOf(qk_expr::CDataElement* e) {
  char msg[qk_test::kMsgHigh + 1] = "";
  qk_def::TValue v{};
  if (!e->GetValueErrorString(qk_test::kMsgHigh, msg, v, 0)) return -1e300;
  const double r = qk_def::ValueToLongReal(v, 0);
  qk_def::DoneValue(&v);
  return r;
}

void NetSetValue(qk_expr::CDataElement* e, double x) {
  char msg[qk_test::kMsgHigh + 1] = "";
  ASSERT_TRUE(e->SetValueErrorStringInternal(qk_test::kMsgHigh, msg, qk_test::Num(x), 0, 0, false)) << msg;
}

// The project manager of these tests, which keeps the errors its elements
// report from their connections' threads.
class CNetErrorProbe : public pmtest::CProbeManager {
 public:
  std::mutex ErrorLock;
  std::vector<DWORD> Errors;
  void NotifyAsynchronousError(CProjectElement* element, DWORD code) override {
    {
      std::lock_guard<std::mutex> g(ErrorLock);
      Errors.push_back(code);
    }
    pmtest::CProbeManager::NotifyAsynchronousError(element, code);
  }
  bool HasError(DWORD code) {
    std::lock_guard<std::mutex> g(ErrorLock);
    for (DWORD e : Errors)
      if (e == code) return true;
    return false;
  }
  std::string ErrorText() {
    std::lock_guard<std::mutex> g(ErrorLock);
    std::string t;
    char hex[16];
    for (DWORD e : Errors) {
      std::snprintf(hex, sizeof hex, "%08X ", static_cast<unsigned>(e));
      t += hex;
    }
    return t;
  }
};

// A local section "pump.plant" served on a loopback port, and an imported
// section "plant" whose only server entry is that port's computer.
// Published, opened and connected by the tests themselves.
class RemoteNetworkTest : public testkit::TOwnProcessTest {
 protected:
  view::CBackground* background = nullptr;
  CNetErrorProbe* manager = nullptr;
  CProjectStreamManager* serving = nullptr;
  qk_net::CNetworkBrowser* browser = nullptr;
  qk_test::CDataCompiler serverCompiler;
  qk_test::CDataCompiler clientCompiler;
  qk_expr::CDataElementSection* serverData = serverCompiler.Section("plant");
  qk_expr::CDataElementSection* clientData = clientCompiler.Section("plant");
  qk_test::CTestElement clientModule;
  pmtest::CProbeModule* module = nullptr;
  CLocalSection* server = nullptr;
  CRemoteSection* section = nullptr;
  // The importing element whose connection the tear-down closes first.
  CRemoteElement* importer = nullptr;
  qk_expr::CServerListElem* entry = nullptr;
  std::vector<qk_data::CVariable*> serverVars, clientVars;
  DWORD port = 0;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = kNetLoopback;
    vnet::SetListenAddress(lo);
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    QKThreadId = w32::GetCurrentThreadId();
    background = new view::CBackground;
    PBackground = background;

    manager = new CNetErrorProbe;
    ASSERT_TRUE(manager->Init());
    PProjectManager = manager;
    ASSERT_TRUE(manager->CreateElementSections());
    module = utilkit::StorageNew<pmtest::CProbeModule>();
    module->Init(manager, nullptr, nullptr, nullptr);
    manager->ElementTree.SetSection(manager->LocalModules);
    module->SetIdAddress("pump", 4);
    ASSERT_TRUE(manager->AddRunnableElement(module));
    clientModule.Compiler = &clientCompiler;

    // The serving side listens; the sections' connections go through a
    // stream manager of their own.
    ASSERT_EQ(0u, NewProjectStreamManager(manager, serving));
    port = admintest::FreeLoopbackPort();
    ASSERT_EQ(0u, StartProjectStreamListening(serving, port));
    CProjectStreamManager* client = nullptr;
    ASSERT_EQ(0u, NewProjectStreamManager(manager, client));
    manager->StreamManager = client;
    manager->State |= kPmRunning;

    browser = utilkit::StorageNew<qk_net::CNetworkBrowser>();
    // Without the administration service or discovery the browser answers
    // that it cannot scan, and holds only what the test tells it.
    browser->Init(0, nullptr, nullptr);
    PQK_IPC_Browser = browser;
  }
  void TearDown() override {
    // The section closes and its stream ends first, as a project that
    // stops does; then the server, whose stubs belong to the local section
    // that the manager ends.
    CProjectStreamManager* client = manager != nullptr ? manager->StreamManager : nullptr;
    if (importer != nullptr && client != nullptr && client->StreamExists(kNetLoopback, port)) {
      if (importer->OpeningState == reosOpened || importer->OpeningState == reosConnected)
        importer->clClose();
      else
        client->ReleaseStream(0, kNetLoopback, port, true);
      EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return !client->StreamExists(kNetLoopback, port); }, kNetWaitMs));
    }
    EndServing();
    if (manager != nullptr) {
      manager->State &= ~kPmRunning;
      manager->Done();
    }
    PProjectManager = nullptr;
    PQK_IPC_Browser = nullptr;
    if (browser != nullptr) {
      browser->Done();
      vwthread::ReleaseStorage(browser);
    }
    PBackground = nullptr;
    if (background != nullptr) {
      background->Done();
      delete background;
    }
    ipclink::StopIPCServer();
    vnet::CleanupSockets();
  }
  void EndServing() {
    if (serving != nullptr) EndProjectStreamManager(serving);
  }

  // The browser learns that the served computer publishes "pump.plant"
  // with the given identifier flags on the serving port.
  void Publish(DWORD value) {
    browser->AddScannedIP(kNetLoopback, false);
    qk_net::CNetServer* found = nullptr;
    for (bool ok = browser->GetFirstServer(found); ok && found->address != kNetLoopback;
         ok = browser->GetNextServer(found, found)) {
    }
    ASSERT_NE(nullptr, found);
    ASSERT_EQ(kNetLoopback, found->address);
    qk_net::TFetchedInstance fetched;
    browser->NewFetchedQKServer(found, NetInstanceRecord(port, ProjectStreamIdentity(serving)).data(), fetched);
    browser->AddFetchedSection(fetched, NetSectionRecord(value, u"plant", u"pump").data());
  }
  // The browser learns that the served computer publishes the module
  // "plant" (a module carries its name as owner too, and no value).
  void PublishModule() {
    browser->AddScannedIP(kNetLoopback, false);
    qk_net::CNetServer* found = nullptr;
    for (bool ok = browser->GetFirstServer(found); ok && found->address != kNetLoopback;
         ok = browser->GetNextServer(found, found)) {
    }
    ASSERT_NE(nullptr, found);
    qk_net::TFetchedInstance fetched;
    browser->NewFetchedQKServer(found, NetInstanceRecord(port, ProjectStreamIdentity(serving)).data(), fetched);
    browser->AddFetchedSection(fetched, NetSectionRecord(0, u"plant", u"plant", qk_clnt::skModule).data());
  }

  // The server holds count scalars; the client declares the given ones.
  void Make(DWORD count, const std::vector<DWORD>& declared) {
    serverVars = NetScalars(serverCompiler, serverData, NetRange(count), 0);
    // The client holds values of its own until the server's arrive.
    clientVars = NetScalars(clientCompiler, clientData, declared, kNetClientStart);
    ASSERT_NO_FATAL_FAILURE(Serve(serverData, serverCompiler));
    ASSERT_NO_FATAL_FAILURE(Import());
  }
  // The local section "pump.plant" serving the data section.
  void Serve(qk_expr::CDataElementSection* data, qk_comp::CCompiler& compiler) {
    // The section takes project clients from other computers: the test's
    // browser knows no local addresses, so the loopback peer is one. As
    // compiled, the served section is exported and the client's imported,
    // so that their values are guarded for the connections' threads.
    data->Scope |= afRemoteInProcessClients | qk_expr::scExported;
    // The serving application lets every peer in unless a rule says otherwise.
    compiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyAllow;
    server = utilkit::StorageNew<CLocalSection>();
    server->Init(manager, module, data, &compiler);
    manager->ElementTree.SetSection(module);
    server->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(server));
  }
  // The remote section "plant" of the client's data section, whose only
  // server entry is the served computer.
  void Import() {
    clientData->Scope |= qk_expr::scImported;
    // A lost server is tried again at the next polling tick, soon.
    clientCompiler.SettingsRecord.RecoverDelay = 0;
    clientCompiler.SettingsRecord.PollingDelay = kNetPollingMs;
    clientData->Servers = utilkit::StorageNew<vlist::CList>();
    clientData->Scope |= qk_expr::scSelectServerAutomatically | qk_attr::sfRequiredOnStartup;
    entry = utilkit::StorageNew<qk_expr::CServerListElem>();
    entry->ServerFlags |= qk_attr::sfScopeRemote;
    entry->address = kNetLoopback;
    entry->AddressValid = true;
    utilkit::DStrAssignChars(entry->ModulePath, "pump", 4);
    utilkit::DStrAssignChars(entry->RemoteSectionName, "plant", 5);
    clientData->Servers->Append(entry);

    section = utilkit::StorageNew<CRemoteSection>();
    importer = section;
    section->Init(manager, &clientModule, clientData);
    section->DataFlow = kDataFlowServerDriven;
    manager->ElementTree.SetSection(manager->RemoteSections);
    section->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(section));
  }
  // Phase 1 (opened) and phase 4 (connected), each pumped until done.
  void OpenAndConnect() {
    const DWORD r = section->DataCompiled();
    ASSERT_TRUE(r == 0 || r == kNetWaiting) << std::hex << r;
    DWORD opened = kNetWaiting;
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return (opened = section->OpeningAutomaton(1, 0)) != kNetWaiting; },
                                         kNetWaitMs));
    ASSERT_EQ(reosOpened, section->OpeningState) << manager->ErrorText();
    ASSERT_EQ(0u, section->RemapCode());
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->IsConnected() != kNetWaiting; }, kNetWaitMs));
    ASSERT_EQ(reosConnected, section->OpeningState);
    ASSERT_TRUE(section->IsMarkedConnected());
  }
  // The serving side's stub of the section's connection: the far end
  // that the malformed answers come from.
  CNetworkClientDataStub* ServingStub() {
    CNetworkClientDataStub* stub = nullptr;
    w32::EnterCriticalSection(server->Lock);
    if (server->Clients.count == 1)
      stub = dynamic_cast<CNetworkClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(server->Clients.items[0]));
    w32::LeaveCriticalSection(server->Lock);
    return stub;
  }
  bool WaitForValue(qk_expr::CDataElement* e, double x) {
    return pmtest::PumpProjectUntil([&] { return NetValueOf(e) == x; }, kNetWaitMs);
  }
};

TEST_F(RemoteNetworkTest, ASectionFoundThroughTheBrowserTakesTheServersValuesOverTcp) {
  Make(6, {4, 1});
  Publish(clientData->Kind);
  OpenAndConnect();
  EXPECT_NE(nullptr, dynamic_cast<qk_clnt::CNetworkClient*>(section->Handler));
  EXPECT_EQ(4u, section->ServerIndexOf(clientVars[0]));
  EXPECT_EQ(1u, section->ServerIndexOf(clientVars[1]));
  EXPECT_TRUE(WaitForValue(clientVars[0], 4));
  EXPECT_TRUE(WaitForValue(clientVars[1], 1));

  NetSetValue(serverVars[4], 40);
  NetSetValue(serverVars[1], 10);
  server->Tracker->TimeStepEnd();
  EXPECT_TRUE(WaitForValue(clientVars[0], 40));
  EXPECT_TRUE(WaitForValue(clientVars[1], 10));
}

TEST_F(RemoteNetworkTest, WrittenValuesTravelToTheServerAndComeBackConfirmed) {
  Make(4, {2, 3});
  Publish(clientData->Kind);
  OpenAndConnect();
  qk_core::CCommunicatedValue records[2];
  records[0].Element = clientVars[0];
  records[0].Value = qk_test::Num(22);
  records[0].VStatus = qk_core::vsOutputRequested;
  records[1].Element = clientVars[1];
  records[1].Value = qk_test::Num(33);
  records[1].VStatus = qk_core::vsOutputRequested;
  qk_data::CRemoteClientCommunicator* c = section->Communicator();
  ASSERT_TRUE(c->OutputRequestStart());
  DWORD error = 0;
  for (auto& rec : records) ASSERT_TRUE(c->OutputRequest(error, &rec, false));
  c->OutputRequestCompleted();
  EXPECT_TRUE(WaitForValue(serverVars[2], 22));
  EXPECT_TRUE(WaitForValue(serverVars[3], 33));
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return section->PendingWrites() == 0; }, kNetWaitMs));
  for (auto& rec : records) {
    DWORD code = 1;
    EXPECT_TRUE(c->OutputFinalized(&rec, code));
    EXPECT_EQ(0u, code);
  }
}

TEST_F(RemoteNetworkTest, ASectionPublishedWithOtherPropertiesIsNotChosen) {
  Make(2, {0, 1});
  // Bits the browser compares differ: the query finds no server, and the
  // section required on start-up fails its opening.
  Publish(clientData->Kind ^ 0x100);
  DWORD r = section->DataCompiled();
  if (r == kNetWaiting) {
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->OpeningAutomaton(1, 0) != kNetWaiting; }, kNetWaitMs));
  }
  EXPECT_NE(reosOpened, section->OpeningState);
  EXPECT_EQ(nullptr, entry->RemoteObject);
  EXPECT_EQ(kNetClientStart, NetValueOf(clientVars[0]));
}

TEST_F(RemoteNetworkTest, LosingTheServerEndsTheConnectionAndForgetsWaitingWrites) {
  Make(3, {0, 1, 2});
  Publish(clientData->Kind);
  OpenAndConnect();
  ASSERT_TRUE(WaitForValue(clientVars[2], 2));
  EndServing();
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return !section->IsMarkedConnected(); }, kNetWaitMs));
  EXPECT_NE(0u, entry->ServerFlags & qk_expr::svFailed);
  EXPECT_EQ(0u, section->PendingWrites());
  // The values kept are the last ones the server sent.
  EXPECT_EQ(2.0, NetValueOf(clientVars[2]));
}

// A value stream as a server sends it: 1-byte indexes, then 12-byte
// values; the length field as given (0: the true length).
adprec::Bytes NetValueStream(const std::vector<std::pair<DWORD, adprec::Bytes>>& items, DWORD kind,
                             DWORD length = 0) {
  adprec::Bytes b;
  adprec::Put32(b, kind);
  adprec::Put32(b, length != 0 ? length : DWORD(qk_clnt::kStreamHeader + items.size() * (1 + qk_clnt::kWireValue)));
  adprec::Put32(b, 0);
  for (const auto& i : items) b.push_back(static_cast<std::uint8_t>(i.first));
  for (const auto& i : items) b.insert(b.end(), i.second.begin(), i.second.end());
  return b;
}
adprec::Bytes NetWireReal(double x, DWORD offset = 0) {
  adprec::Bytes b;
  adprec::Put32(b, qk_def::vtLongReal | (offset << kValueOffsetShift));
  std::uint8_t data[8];
  std::memcpy(data, &x, 8);
  b.insert(b.end(), data, data + 8);
  return b;
}

// Sends a value update as the far end's protocol layer would, but with
// the stream length the message announces given by the caller: the
// sending side's own serializer never announces more than it sends.
DWORD NetSendUpdateAnnouncing(CNetworkClientDataStub* stub, adprec::Bytes bytes, DWORD announced) {
  qk_adp::TADPCall call;
  call.code = qk_adp::adp_cbUpdateChangedData;
  call.receiver = stub->NetworkCallback.receiver;
  call.words[0] = 1;  // the user id
  call.streamKind[0] = adprec::Get32(bytes, 0);
  call.streamLength[0] = announced;
  std::uint8_t msg[qk_adp::kMessageArea] = {};
  if (qk_adp::BuildADPMessage(call, msg, sizeof msg) == 0) return qk_adp::stProtocolError;
  qk_clnt::CValueStream stream(bytes.data(), DWORD(bytes.size()));
  return stub->stream.load()->ADPSendStreams(msg, &stream, nullptr, true);
}

// Answers the section cannot take, sent by the far end over the socket:
// the section's values stay as they were, the connection stays, and a
// good change afterwards still arrives.
TEST_F(RemoteNetworkTest, MalformedAnswersFromThePeerChangeNothingAndCrashNothing) {
  Make(2, {0, 1});
  Publish(clientData->Kind);
  OpenAndConnect();
  ASSERT_TRUE(WaitForValue(clientVars[0], 0));
  ASSERT_TRUE(WaitForValue(clientVars[1], 1));
  CNetworkClientDataStub* stub = ServingStub();
  ASSERT_NE(nullptr, stub);
  const DWORD values = qk_clnt::skIndex | qk_clnt::skValues | qk_clnt::skWidth1;
  const struct {
    const char* What;
    adprec::Bytes Stream;
  } cases[] = {
      {"not a value stream", NetValueStream({{0, NetWireReal(9)}}, qk_clnt::skIndex | qk_clnt::skWidth1)},
      {"client index beyond the connection", NetValueStream({{2, NetWireReal(9)}}, values)},
      {"array offset on a scalar", NetValueStream({{1, NetWireReal(9, 1)}}, values)},
      {"unknown value type", NetValueStream({{0, adprec::Bytes(12, 0xEE)}}, values)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    adprec::Bytes bytes = c.Stream;
    qk_clnt::CValueStream stream(bytes.data(), DWORD(bytes.size()));
    stub->NetworkCallback.cbUpdateChangedData(1, &stream, nullptr);
    stub->NetworkCallback.cbChangedDataUpdated(1, 0);
  }
  // Then hints and confirmations that name nothing, and a section answer
  // out of turn.
  const std::uint8_t three[3] = {1, 2, 3};
  stub->NetworkCallback.cbOpenedHint(1, three, 3);
  adprec::Bytes ids;
  adprec::Put32(ids, qk_clnt::skWriteErrors);
  adprec::Put32(ids, 16);
  adprec::Put32(ids, 0);
  adprec::Put32(ids, 77);
  qk_clnt::CIndexStream unknown(ids.data(), DWORD(ids.size()));
  stub->NetworkCallback.cbStartConfirmWrittenData(1, 0);
  stub->NetworkCallback.cbConfirmWrittenData(1, &unknown, nullptr);
  stub->NetworkCallback.cbWrittenDataConfirmed(1, 0);
  adprec::Bytes query = adprec::Chunk(qk_clnt::skIndex, {0, 0, 0, 0});
  qk_clnt::CChunkedStream outOfTurn(query.data(), DWORD(query.size()));
  stub->NetworkCallback.cbQueryElementsResponse(&outOfTurn);

  // A good change travels behind them: once it arrived, everything before
  // it has been handled.
  NetSetValue(serverVars[1], 11);
  server->Tracker->TimeStepEnd();
  EXPECT_TRUE(WaitForValue(clientVars[1], 11));
  EXPECT_EQ(0.0, NetValueOf(clientVars[0]));
  EXPECT_TRUE(section->IsMarkedConnected());
  EXPECT_EQ(0u, section->PendingWrites());
  EXPECT_TRUE(manager->Errors.empty()) << manager->ErrorText();
}

// Streams that break the protocol end the connection they came on, and
// nothing else: the values stay, the server keeps serving, and the
// section, back at the next polling tick, takes the server's values again.
TEST_F(RemoteNetworkTest, StreamsThatBreakTheProtocolEndOnlyThatConnection) {
  Make(2, {0, 1});
  Publish(clientData->Kind);
  OpenAndConnect();
  ASSERT_TRUE(WaitForValue(clientVars[1], 1));
  // The project runs: a lost server is opened and connected again.
  section->PhaseState |= psRunning;
  const DWORD values = qk_clnt::skIndex | qk_clnt::skValues | qk_clnt::skWidth1;
  const adprec::Bytes one = NetValueStream({{0, NetWireReal(9)}}, values);
  const struct {
    const char* What;
    adprec::Bytes Stream;
    DWORD Announced;  // the length the message gives
  } cases[] = {
      {"longer than what follows it", one, 4096},
      {"a value cut short", one, DWORD(one.size()) - 5},
      {"the header alone", one, qk_clnt::kStreamHeader},
  };
  double expected = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->IsMarkedConnected() && ServingStub() != nullptr; },
                                         kNetWaitMs))
        << "opening state " << section->OpeningState << ", errors " << manager->ErrorText();
    CNetworkClientDataStub* stub = ServingStub();
    ASSERT_NE(nullptr, stub);
    // One good change first, to know the connection works.
    expected += 10;
    NetSetValue(serverVars[1], expected);
    server->Tracker->TimeStepEnd();
    ASSERT_TRUE(WaitForValue(clientVars[1], expected));
    EXPECT_EQ(0u, NetSendUpdateAnnouncing(stub, c.Stream, c.Announced));
    EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return !section->IsMarkedConnected(); }, kNetWaitMs));
    EXPECT_EQ(0.0, NetValueOf(clientVars[0]));
    EXPECT_EQ(expected, NetValueOf(clientVars[1]));
    EXPECT_NE(0u, dynamic_cast<qk_rcomm::CServerStreamManager*>(serving)->ListenPort);
  }
  // Back once more: the server's values arrive as at the start.
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->IsMarkedConnected(); }, kNetWaitMs));
  NetSetValue(serverVars[0], 5);
  server->Tracker->TimeStepEnd();
  EXPECT_TRUE(WaitForValue(clientVars[0], 5));
}

// The serving side's "pump.plant" is the archive section "trend", whose x
// keeps its rows in an SQLite history table; the client's imported section
// declares x, is connected over TCP, and asks for x's history through its
// history cache, as a viewer of x does.
class RemoteNetworkHistoryTest : public RemoteNetworkTest, protected rhtest::CHistoryViewer {
 protected:
  qk_test::CTempHome home;
  qk_test::Connected db{home.Path};
  rhtest::CInstalledHistoryServer installed{&db.server};
  qk_test::CWriteSections sections;
  qk_expr::TElementCreator previousArchived = nullptr, previousAlarmed = nullptr;

  void SetUp() override {
    RemoteNetworkTest::SetUp();
    if (HasFatalFailure()) return;
    previousArchived = qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, nullptr);
    previousAlarmed = qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, nullptr);
    qk_db::RegisterExpressionCreators();
    ASSERT_NO_FATAL_FAILURE(sections.Make(db.c));
    ASSERT_TRUE(db.Connect()) << db.error;
    ASSERT_NO_FATAL_FAILURE(rhtest::FillHistoryRows(sections, home.Path));
    // Both sides declare the section archived.
    sections.Trend->SectionKind |= dskArchive;
    ASSERT_NO_FATAL_FAILURE(Serve(sections.Trend, db.c));
    clientData->SectionKind |= dskArchive;
    ASSERT_NO_FATAL_FAILURE(rhtest::ImportArchivedX(clientCompiler, clientData, sections, x));
    ASSERT_NO_FATAL_FAILURE(Import());
    clientData->PRemoteSection = section->SectionLink();
    ASSERT_NE(nullptr, clientData->PRemoteSection);
    ASSERT_NO_FATAL_FAILURE(Publish(clientData->Kind));
    ASSERT_NO_FATAL_FAILURE(OpenAndConnect());
    Watch(clientCompiler);
  }
  void TearDown() override {
    Unwatch(clientCompiler);
    clientData->PRemoteSection = nullptr;
    RemoteNetworkTest::TearDown();
    sections.Restore();
    if (previousArchived != nullptr || previousAlarmed != nullptr) {
      qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, previousArchived);
      qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, previousAlarmed);
    }
  }
};

// Each question goes over the socket to the serving side's database, or is
// answered by the cache from an earlier answer: the value is the row's,
// and the server is asked only when the cache cannot answer.
TEST_F(RemoteNetworkHistoryTest, ValuesAtBeforeAndAfterATimeComeFromTheServersDatabase) {
  using qk_test::ReaderRowTime;
  constexpr int kLast = rhtest::kHistoryRows - 1;
  int pendings = 0;
  ASSERT_EQ(0u, Ask(qk_db::hvrTimeRange, qk_def::CUTC{}, pendings));
  EXPECT_EQ(1, pendings);
  EXPECT_TRUE(info.PrevUTC.Equal(ReaderRowTime(0)));
  EXPECT_TRUE(info.NextUTC.Equal(ReaderRowTime(kLast)));

  const qk_def::CUTC before{ReaderRowTime(0).JulianDate - 1, 0};
  const qk_def::CUTC after{ReaderRowTime(kLast).JulianDate + 1, 0};
  CheckCases({
      {"at a row's time", qk_db::hvrExactTimeValue, ReaderRowTime(300), 300, true},
      {"previous of that row, from the cache", qk_db::hvrPreviousValue, ReaderRowTime(300), 299, false},
      {"next of that row, from the cache", qk_db::hvrNextValue, ReaderRowTime(300), 301, false},
      {"next from before the first row", qk_db::hvrNextValue, before, 0, true},
      {"previous from after the last row", qk_db::hvrPreviousValue, after, kLast, true},
      {"previous from before the first row", qk_db::hvrPreviousValue, before, kNoRow, true},
  });
  EXPECT_TRUE(section->IsMarkedConnected());
}

// A request the serving side holds, unanswered, when the server goes away
// is answered at the loss with the reset code, and only once.
TEST_F(RemoteNetworkHistoryTest, LosingTheServerReleasesAWaitingRequestWithTheResetCode) {
  ASSERT_EQ(qk_err::ecCompileProjectWait, AskOnce(qk_db::hvrExactTimeValue, qk_test::ReaderRowTime(7)));
  // The serving side queues the request for its window, which does not run
  // here: the request waits there until the server is gone.
  testkit::WaitFor("the request queued on the serving side",
                   [&] { return manager->Queues.QueuedHistoryRequests() != 0; }, kNetWaitMs, {}, 1);
  ASSERT_EQ(1u, manager->Queues.QueuedHistoryRequests()) << "the request reached the serving side";
  EndServing();
  const qk_expr::THistoryNotify* n = Answer();
  ASSERT_NE(nullptr, n) << "the waiting viewer is released";
  EXPECT_EQ(kHistoryConnectionLost, n->Result);
  EXPECT_TRUE(n->From.Empty() && n->To.Empty());
  // The serving side's queue empties without answering anyone again.
  const std::size_t notes = receiver.Notes.size();
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Queues.QueuedHistoryRequests() == 0; }, kNetWaitMs));
  EXPECT_EQ(notes, receiver.Notes.size());
  EXPECT_FALSE(section->IsMarkedConnected());
}

// The module "plant" of the serving side, with its instrument "pump",
// and a remote module "r1" whose only server entry is the served
// computer: the module is found through the browser and reached over TCP.
class RemoteNetworkModuleTest : public RemoteNetworkTest {
 protected:
  qk_test::CTestCompiler* servingCompiler = new qk_test::CTestCompiler;
  qk_test::CTestCompiler importingCompiler;
  std::vector<qk_vinst::CInstrument*> instruments;
  rmtest::TServedCalls served;
  rmtest::CServingModule* plant = nullptr;
  CRemoteModule* remote = nullptr;
  qk_expr::CDataElementSection* imported = nullptr;
  qk::INT pumpOnServer = -1;

  void SetUp() override {
    RemoteNetworkTest::SetUp();
    if (HasFatalFailure()) return;
    servingCompiler->SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyAllow;
    plant = utilkit::StorageNew<rmtest::CServingModule>();
    plant->Calls = &served;
    plant->Init(manager, nullptr, nullptr, servingCompiler);
    manager->ElementTree.SetSection(manager->LocalModules);
    plant->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(plant));
    auto* pump = new rmtest::CServedTable;
    std::strcpy(pump->Name.Text, "pump");
    pump->Procedures = {{"Swap#ll", {0x301, "Swap#**"}}, {"Get##R", {0x201, "Get##R"}}};
    servingCompiler->Administrator.AddSystemInstrument(pump);
    instruments.push_back(pump);
    pumpOnServer = servingCompiler->Administrator.FindEntry(4, "pump")->Handle;

    imported = utilkit::StorageNew<qk_expr::CDataElementSection>();
    imported->Servers = utilkit::StorageNew<vlist::CList>();
    imported->Scope |= qk_expr::scSelectServerAutomatically | qk_attr::sfRequiredOnStartup;
    entry = utilkit::StorageNew<qk_expr::CServerListElem>();
    entry->ServerFlags |= qk_attr::sfScopeRemote;
    entry->address = kNetLoopback;
    entry->AddressValid = true;
    utilkit::DStrAssignChars(entry->ModulePath, "plant", 5);
    imported->Servers->Append(entry);
    remote = utilkit::StorageNew<CRemoteModule>();
    importer = remote;
    remote->Init(manager, nullptr, imported);
    manager->ElementTree.SetSection(manager->RemoteModules);
    remote->SetIdAddress("r1", 2);
    ASSERT_TRUE(manager->AddRunnableElement(remote));
    importingCompiler.Flags |= qk_comp::kModeRunBuild;
    remote->Instruments->PCompiler = &importingCompiler;
    PublishModule();
  }
  void TearDown() override {
    RemoteNetworkTest::TearDown();
    for (auto* c : served.Queue) FreeRPCServerStackElem(c);
    for (auto* i : instruments) qk_vinst::DestroyInstrument(i);
    if (imported != nullptr) {
      imported->Done();
      void* p = imported;
      rtbase::StorageFree(p);
    }
  }
  // The application's call of the imported module's instrument and its
  // procedures, as its compilation registers them.
  void Calls(const std::vector<std::string>& procedures) {
    qk::INT handle = -1;
    ASSERT_EQ(0u, importingCompiler.Administrator.RegisterReceiver(nullptr, nullptr, 0, "", -1, remote, 4, "pump",
                                                                    true, false, handle));
    for (const std::string& p : procedures)
      ASSERT_EQ(0u, importingCompiler.Administrator.RegisterCalledMethod(handle, DWORD(p.size()), p.c_str()));
  }
  // Opening in the data phase, connecting in the code-remapping phase.
  void Connect() {
    const DWORD r = remote->OpeningAutomaton(0, reosStart);
    ASSERT_TRUE(r == 0 || r == kNetWaiting) << std::hex << r;
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return remote->OpeningState == reosOpened; }, kNetWaitMs))
        << remote->OpeningState << " " << manager->ErrorText();
    ASSERT_NE(nullptr, dynamic_cast<qk_clnt::CNetworkClient*>(remote->Handler));
    ASSERT_EQ(0u, remote->StartConnect());
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return remote->OpeningState == reosConnected; }, kNetWaitMs))
        << remote->OpeningState;
  }
  // The caller of Get#, connected with the input time-out (none by
  // default).
  void ConnectCaller(DWORD inputTimeout = qk_expr::kUndefinedTime) {
    Calls({"Get#"});
    remote->PCompiler = &importingCompiler;
    importingCompiler.DefaultInputTimeout = inputTimeout;
    Connect();
  }
  // A call of the procedure (method) that the server answers with the
  // result 2.5: its code at the caller.
  DWORD CallAnswered(DWORD method, DWORD count, qk_def::TValue* params, qk_def::TValue* result) {
    rmtest::TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), method, count, params, result); });
    CRPCServerStackElem* c = served.Next();
    EXPECT_NE(nullptr, c) << "the call did not reach the server";
    if (c != nullptr) {
      qk_def::SetValueLongReal(&c->Result, 2.5);
      plant->PerformCall(c, 0);
    }
    call.Thread.join();
    FreeRPCServerStackElem(c);
    return call.Code;
  }
  // A call the server holds unanswered until the caller gives it up.
  // The held call is freed, or kept in held (the caller frees it).
  void CallLeftUnanswered(CRPCServerStackElem** held = nullptr) {
    qk_def::TValue result{};
    rmtest::TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x201, 0, nullptr, &result); });
    CRPCServerStackElem* c = served.Next();
    ASSERT_NE(nullptr, c);
    call.Thread.join();
    EXPECT_EQ(qk_err::ecCallOutcomeUnknown, call.Code);
    if (held != nullptr)
      *held = c;
    else
      FreeRPCServerStackElem(c);
  }
};

// A server that answers none of its calls for the application's input
// time-out is left as lost, as a silent server of a section is; without a
// time-out a call's own time-out leaves the connection as it is.
TEST_F(RemoteNetworkModuleTest, AServerSilentForTheInputTimeOutIsLeft) {
  ConnectCaller(kCallTimeoutMs / 2);
  ASSERT_NO_FATAL_FAILURE(CallLeftUnanswered());
  EXPECT_TRUE(pmtest::PumpProjectUntil(
      [&] {
        return remote->Handler != nullptr && (remote->Handler->state.load() & qk_clnt::asOpened) == 0 &&
               !remote->IsMarkedConnected();
      },
      kNetWaitMs));
}

TEST_F(RemoteNetworkModuleTest, WithoutAnInputTimeOutAnUnansweredCallKeepsTheConnection) {
  ConnectCaller();
  ASSERT_NO_FATAL_FAILURE(CallLeftUnanswered());
  // The next call goes over the same connection and is answered.
  qk_def::TValue result{};
  EXPECT_EQ(0u, CallAnswered(0x201, 0, nullptr, &result));
  EXPECT_EQ(2.5, result.LongReal);
  EXPECT_TRUE(remote->IsMarkedConnected());
}

// A caller that leaves while its call waits in the server's queue (here:
// it gives the call up and leaves the server as silent) ends its
// connection, and the server's connection thread frees the client: the
// call, performed after that, is answered by nobody (a freed client is
// never touched).
TEST_F(RemoteNetworkModuleTest, ACallWhoseCallerLeftBeforeItRanIsAnsweredByNobody) {
  ConnectCaller(kCallTimeoutMs / 2);
  CRPCServerStackElem* c = nullptr;
  ASSERT_NO_FATAL_FAILURE(CallLeftUnanswered(&c));
  const auto clients = [&] {
    plant->Enter();
    const DWORD n = plant->Clients.count;
    plant->Leave();
    return n;
  };
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return clients() == 0; }, kNetWaitMs));
  qk_def::SetValueLongReal(&c->Result, 2.5);
  plant->PerformCall(c, 0);
  FreeRPCServerStackElem(c);
}

TEST_F(RemoteNetworkModuleTest, ACallOverTcpBringsItsByReferenceParametersBack) {
  Calls({"Swap#ll"});
  Connect();
  qk_def::TValue params[2] = {};
  qk_def::SetValueInt32(&params[0], 1);
  qk_def::SetValueInt32(&params[1], 2);
  qk_def::TValue result{};
  rmtest::TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x301, 2, params, &result); });
  CRPCServerStackElem* c = served.Next();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(2u, c->Count());
  EXPECT_EQ(1, c->Parameters[0].Int32);
  EXPECT_EQ(2, c->Parameters[1].Int32);
  c->Parameters[0].Int32 = 2;
  c->Parameters[1].Int32 = 1;
  qk_def::SetValueBoolean(&c->Result, 1);
  plant->PerformCall(c, 0);
  call.Thread.join();
  EXPECT_EQ(0u, call.Code);
  EXPECT_EQ(2, params[0].Int32);
  EXPECT_EQ(1, params[1].Int32);
  EXPECT_EQ(qk_def::vtBoolean, result.Type);
  EXPECT_EQ(0u, remote->Calls->Pending());
  FreeRPCServerStackElem(c);
}

// A call leaves in one write, its deadline and the call's messages (its
// start, its values and its end) together, and its answer leaves in one
// write with the server's clock: a run of calls costs one data segment a
// call each way. A second small write of a call would wait for the peer's
// delayed acknowledgement, a round trip of tens of milliseconds.
TEST_F(RemoteNetworkModuleTest, EachCallAndEachAnswerLeaveInOneWrite) {
  Calls({"Swap#ll", "Get#"});
  Connect();
  const auto socketOf = [](qk_clnt::CADPHandler* h) {
    qk_adp::CHeldStream s(h->stream);
    if (!s) return -1;
    s->Enter();
    const int fd = static_cast<int>(s->socket);
    s->Leave();
    return fd;
  };
  plant->Enter();
  const DWORD clients = plant->Clients.count;
  auto* client = clients == 1 ? reinterpret_cast<CLogInADPHandler*>(plant->Clients.items[0]) : nullptr;
  plant->Leave();
  ASSERT_EQ(1u, clients);
  const int callerSocket = socketOf(remote->Handler), serverSocket = socketOf(client);
  std::uint64_t callerBefore = 0, serverBefore = 0, callerAfter = 0, serverAfter = 0;
  ASSERT_TRUE(testkit::DataSegmentsSent(callerSocket, callerBefore));
  ASSERT_TRUE(testkit::DataSegmentsSent(serverSocket, serverBefore));
  constexpr int kRounds = 8;
  for (int i = 0; i < kRounds; ++i) {
    // One call with values, one without.
    qk_def::TValue params[2] = {};
    qk_def::SetValueInt32(&params[0], i);
    qk_def::SetValueInt32(&params[1], i + 1);
    qk_def::TValue result{};
    EXPECT_EQ(0u, CallAnswered(0x301, 2, params, &result));
    EXPECT_EQ(0u, CallAnswered(0x201, 0, nullptr, &result));
  }
  ASSERT_TRUE(testkit::DataSegmentsSent(callerSocket, callerAfter));
  ASSERT_TRUE(testkit::DataSegmentsSent(serverSocket, serverAfter));
  // A keep-alive probe of the connection may fall into the run.
  EXPECT_LE(callerAfter - callerBefore, 2u * kRounds + 1) << "segments of the caller's " << 2 * kRounds << " calls";
  EXPECT_LE(serverAfter - serverBefore, 2u * kRounds + 1) << "segments of the server's " << 2 * kRounds << " answers";
}

TEST_F(RemoteNetworkModuleTest, TheCallHandlersInvokeReachesTheModuleOverTcp) {
  Calls({"Get#"});
  Connect();
  // The application's call through the remote call handler: its method
  // number (index × result kinds + result kind) selects it.
  remote->CallHandler->SetCurrentReceiver(-1);
  qk_def::TValue result{};
  rmtest::TCallThread call([&] {
    char error[256] = {};
    return remote->CallHandler->Invoke2(0 * qk_sys::kResultKinds + qk_sys::rkLongReal, 0, nullptr, result,
                                        sizeof error - 1, error);
  });
  CRPCServerStackElem* c = served.Next();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(0x201u, c->MethodId);
  qk_def::SetValueLongReal(&c->Result, 2.5);
  plant->PerformCall(c, 0);
  call.Thread.join();
  EXPECT_EQ(0u, call.Code);
  EXPECT_EQ(qk_def::vtLongReal, result.Type);
  EXPECT_EQ(2.5, result.LongReal);
  FreeRPCServerStackElem(c);
}

// A peer's call whose values are not what the procedure declares is
// answered with the fault and never queued, the log names it once for the
// client, and the next right call runs with its own value.
TEST_F(RemoteNetworkModuleTest, ACallThatDoesNotFitItsDeclarationIsRefusedAndTheNextRuns) {
  static_cast<rmtest::CServedTable*>(instruments[0])->Procedures["Twice#R#R"] = {0x401, "Twice#R#R"};
  Calls({"Twice#R"});
  Connect();
  qk_def::TValue text{}, number{}, right{};
  qk_def::SetValueString(&text, 0, "a");
  qk_def::SetValueLongReal(&number, 1000072);
  qk_def::SetValueLongReal(&right, 1000073);
  struct TCase {
    const char* What;
    std::vector<const qk_def::TValue*> Values;
    DWORD Announced;
    DWORD Code;
  };
  const TCase cases[] = {
      {"another type", {&text}, 1, qk_err::ecTypeMismatch},
      {"two values", {&number, &number}, 2, qk_err::ecBadNumberOfParametersReceived},
      {"no value", {}, 0, qk_err::ecBadNumberOfParametersReceived},
      {"more values than announced", {&number, &number}, 1, qk_err::ecBadNumberOfParametersReceived},
      {"fewer values than announced", {&number}, 2, qk_err::ecBadNumberOfParametersReceived},
  };
  for (const TCase& c : cases) {
    // Sent as a peer may send it: the count word, then the values.
    auto* call = new CRPCClientStackElem;
    qk_def::TValue result{};
    call->Init(DWORD(pumpOnServer), 0x401, c.Announced, nullptr, &result);
    call->State = ccsWaiting;
    DWORD id = 0;
    ASSERT_TRUE(remote->Calls->Add(call, id));
    DWORD sent = 0;
    if (c.Announced == 0) {
      sent = remote->Handler->cliCall(id, DWORD(pumpOnServer), 0x401, 1);
    } else {
      sent = remote->Values->StartCall(remote->Handler, id, DWORD(pumpOnServer), 0x401, c.Announced, true);
      for (const qk_def::TValue* v : c.Values)
        if (sent == 0) sent = remote->Values->AddValue(*v);
      if (sent == 0) sent = remote->Values->Stop(0);
    }
    EXPECT_EQ(0u, sent) << c.What;
    EXPECT_EQ(w32::WAIT_OBJECT_0, w32::WaitForSingleObject(call->Event, DWORD(testkit::ScaledMs(kNetWaitMs))))
        << c.What;
    ASSERT_EQ(call, remote->Calls->Take(id));
    EXPECT_EQ(c.Code, call->Result) << c.What << std::hex << " " << call->Result;
    call->Done();
    delete call;
  }
  // Through the module's own call, as the application makes it.
  qk_def::TValue wrong[1] = {};
  qk_def::SetValueString(&wrong[0], 0, "a");
  qk_def::TValue result{};
  EXPECT_EQ(qk_err::ecTypeMismatch, remote->cliCall(DWORD(pumpOnServer), 0x401, 1, wrong, &result));

  // None of them reached the queue: the first call there is the right one.
  qk_def::TValue params[1] = {};
  qk_def::CopyValue(&params[0], right);
  rmtest::TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x401, 1, params, &result); });
  CRPCServerStackElem* c = served.Next();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(0x401u, c->MethodId);
  ASSERT_EQ(1u, c->Count());
  EXPECT_EQ(qk_def::vtLongReal, c->Parameters[0].Type);
  EXPECT_EQ(1000073.0, c->Parameters[0].LongReal);
  qk_def::SetValueLongReal(&c->Result, 2 * c->Parameters[0].LongReal);
  plant->PerformCall(c, 0);
  call.Thread.join();
  EXPECT_EQ(0u, call.Code);
  EXPECT_EQ(2000146.0, result.LongReal);
  FreeRPCServerStackElem(c);

  // The log, as the manager's sink holds it.
  std::vector<std::string> lines;
  const auto mismatches = [&] {
    for (const TLogEntry& e : TakeLogEntries()) lines.push_back(e.Text);
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("Volání procedury nesouhlasí s její deklarací"_cz) != std::string::npos;
    });
  };
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return mismatches() >= 1; }, kNetWaitMs));
  EXPECT_EQ(1, mismatches());
  const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Volání procedury nesouhlasí"_cz) != std::string::npos;
  });
  ASSERT_NE(lines.end(), line);
  EXPECT_NE(std::string::npos, line->find("pump.Twice#R#R")) << *line;
  for (qk_def::TValue* v : {&text, &number, &right, &wrong[0], &params[0], &result}) qk_def::DoneValue(v);
}

TEST_F(RemoteNetworkModuleTest, LosingTheServerMidCallTellsTheOutcomeUnknown) {
  Calls({"Get#"});
  Connect();
  qk_def::TValue result{};
  qk_def::SetValueLongReal(&result, -1.0);
  rmtest::TCallThread call([&] { return remote->cliCall(DWORD(pumpOnServer), 0x201, 0, nullptr, &result); });
  CRPCServerStackElem* c = served.Next();
  ASSERT_NE(nullptr, c);
  EndServing();
  call.Thread.join();
  EXPECT_EQ(qk_err::ecCallOutcomeUnknown, call.Code);
  EXPECT_LT(call.Millis(), long(kCallTimeoutMs));
  EXPECT_EQ(-1.0, result.LongReal);
  EXPECT_EQ(0u, remote->Calls->Pending());
  FreeRPCServerStackElem(c);
  // The call was answered at the disconnection; the close follows it on
  // the connection's thread. The module is done with it once its handler
  // is no longer opened and the loss has reached the module.
  EXPECT_TRUE(pmtest::PumpProjectUntil(
      [&] {
        return remote->Handler != nullptr && (remote->Handler->state.load() & qk_clnt::asOpened) == 0 &&
               !remote->IsMarkedConnected();
      },
      kNetWaitMs));
}

}  // namespace
