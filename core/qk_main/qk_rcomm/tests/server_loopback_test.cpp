// The remote-data server on loopback with a real peer: a remote section of
// the project opens the project's own local section through the data port
// over TCP on 127.0.0.1 and takes its values; a raw stream that sends
// malformed open requests is refused while the server goes on serving.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

// Qt's "slots" keyword macro (from tests built beside this one) must not
// reach the network headers.
#pragma push_macro("slots")
#undef slots
#include "../../qk_data/tests/data_fixture.h"
#include "../../qk_main/tests/project_fixture.h"
#include "../../qk_main/tests/recording_project.h"
#include "../../../../net/qk_net/tests/adp_testutil.h"
#include "../../qk_serv/tests/users_fixture.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_expr/server_lists.h"
#include "qk_main/local_section.h"
#include "qk_main/remote_section.h"
#include "qk_main/stream_manager.h"
#include "qk_net/adpmsg.h"
#include "qk_net/netclient.h"
#include "qk_rcomm/server.h"
#include "qk_serv/user_manager.h"
#include "testkit/port_claim.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "w32/winsock.h"
#pragma pop_macro("slots")
#include <QTimer>

#include "qk_rcomm/ask_login.h"
#include "views/view.h"
#include "views/vview.h"

namespace {

using qk::DWORD;
using namespace qk_main;

constexpr DWORD kLoopWaiting = qk_err::ecCompileProjectWait;
const DWORD kLoopbackAddr = w32::htonl(w32::INADDR_LOOPBACK);

// A remote section whose server the network browser found on this
// machine's data port: the browser's answer to the query is the section
// entry the test describes.
class CLoopbackRemoteSection : public CRemoteSection {
 public:
  qk_clnt::CSectionTreeElem* Found = nullptr;
  DWORD Queries = 0;
  // The code the opening ended with, if it did (set on the connection
  // thread).
  std::atomic<DWORD> CloseCode{0};
  // How often the element was told that the server closed with "Chyba
  // autorizace" (a plain count: the element tree ends elements without
  // their destructors).
  DWORD AuthorizationRefusals = 0;

  void ProcessAsynchronousNetworkError(DWORD code, bool closedByServer, bool terminated) override {
    if (code == vnet::stAuthorizationRefused && closedByServer && !terminated) ++AuthorizationRefusals;
    CRemoteSection::ProcessAsynchronousNetworkError(code, closedByServer, terminated);
  }

 protected:
  DWORD rhmClosed(bool byServer, bool terminated, DWORD code) override {
    CloseCode = code;
    return CRemoteSection::rhmClosed(byServer, terminated, code);
  }
  DWORD rhmQuerySection(std::uint32_t, std::uint32_t, const char*, const char*, void*& remote) override {
    ++Queries;
    remote = Found;
    return 0;
  }
};

double LoopValueOf(qk_expr::CDataElement* e) {
  char msg[qk_test::kMsgHigh + 1] = "";
  qk_def::TValue v{};
  EXPECT_TRUE(e->GetValueErrorString(qk_test::kMsgHigh, msg, v, 0)) << msg;
  const double r = qk_def::ValueToLongReal(v, 0);
  qk_def::DoneValue(&v);
  return r;
}

qk_data::CVariable* LoopScalar(qk_test::CDataCompiler& c, qk_expr::CDataElementSection* s, const char* name,
                               double value) {
  char msg[qk_test::kMsgHigh + 1] = "";
  auto* v = c.Element<qk_data::CVariable>(s, name, qk_def::vtLongReal);
  v->InitElement(s);
  EXPECT_EQ(0u, v->CreateRunData());
  EXPECT_TRUE(v->SetValueErrorString(qk_test::kMsgHigh, msg, qk_test::Num(value), 0, qk_expr::smAssign, nullptr));
  return v;
}

// The project "pump" serving its local section "plant" on a loopback data
// port, and importing it again over the network.
class DataServerLoopback : public testkit::TOwnProcessTest {
 protected:
  pmtest::CProbeManager* manager = nullptr;
  qk_test::CDataCompiler serverCompiler;
  qk_test::CDataCompiler clientCompiler;
  qk_expr::CDataElementSection* serverData = serverCompiler.Section("plant");
  qk_expr::CDataElementSection* clientData = clientCompiler.Section("plant");
  qk_test::CTestElement clientModule;
  pmtest::CProbeModule* module = nullptr;
  CLocalSection* server = nullptr;
  CLoopbackRemoteSection* section = nullptr;
  qk_rcomm::CServerStreamManager* port = nullptr;
  qk_clnt::CServerListElem serverEntry;
  qk_clnt::CSectionTreeElem found;
  std::vector<qk_data::CVariable*> serverVars, clientVars;

  view::CBackground* background = nullptr;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    // The test plays the user at the login window.
    qk_rcomm::ShowLoginWindowHeadless(true);
    QKThreadId = w32::GetCurrentThreadId();
    background = new view::CBackground;
    PBackground = background;
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = kLoopbackAddr;
    vnet::SetListenAddress(lo);
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));

    if (manager == nullptr) manager = new pmtest::CProbeManager;
    ASSERT_TRUE(manager->Init());
    PProjectManager = manager;
    ASSERT_TRUE(manager->CreateElementSections());
    module = utilkit::StorageNew<pmtest::CProbeModule>();
    module->Init(manager, nullptr, nullptr, nullptr);
    manager->ElementTree.SetSection(manager->LocalModules);
    module->SetIdAddress("pump", 4);
    ASSERT_TRUE(manager->AddRunnableElement(module));
    clientModule.Compiler = &clientCompiler;

    ASSERT_EQ(0u, NewProjectStreamManager(manager, manager->StreamManager));
    port = dynamic_cast<qk_rcomm::CServerStreamManager*>(manager->StreamManager);
    ASSERT_NE(nullptr, port);
    ASSERT_EQ(0u, port->StartListening(0));
    manager->State |= kPmRunning;
  }
  void TearDown() override {
    // The imported section closes and its stream ends before the manager.
    if (section != nullptr && port != nullptr && port->StreamExists(kLoopbackAddr, port->ListenPort)) {
      if (section->OpeningState == reosOpened || section->OpeningState == reosConnected)
        section->clClose();
      else
        port->ReleaseStream(0, kLoopbackAddr, port->ListenPort, true);
      EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return !port->StreamExists(kLoopbackAddr, port->ListenPort); }));
    }
    if (manager != nullptr) {
      manager->State &= ~kPmRunning;
      manager->Done();  // ends its stream manager and deletes itself
    }
    PProjectManager = nullptr;
    found.server = nullptr;
    found.Done();
    serverEntry.Done();
    ipclink::StopIPCServer();
    vnet::CleanupSockets();
    PBackground = nullptr;
    if (background != nullptr) {
      background->Done();
      delete background;
    }
  }
  // The server holds v0..v(count-1) = 0..count-1; the client declares them
  // all, holding other values until the server's arrive.
  void Make(DWORD count) {
    // As compiled: the served section is exported, the client's imported
    // (once it holds its own values), and their values are guarded for the
    // connections' threads.
    serverData->Scope |= qk_expr::scExported;
    for (DWORD i = 0; i < count; ++i) {
      const std::string name = "v" + std::to_string(i);
      serverVars.push_back(LoopScalar(serverCompiler, serverData, name.c_str(), i));
      clientVars.push_back(LoopScalar(clientCompiler, clientData, name.c_str(), 1000 + i));
    }
    clientData->Scope |= qk_expr::scImported;
    // The serving application lets every client in (its access list is
    // not what is tested here).
    serverCompiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyAllow;
    server = utilkit::StorageNew<CLocalSection>();
    server->Init(manager, module, serverData, &serverCompiler);
    manager->ElementTree.SetSection(module);
    server->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(server));

    // The server list names "pump.plant" on another machine: the opening
    // queries the network and opens what the query found.
    clientData->Servers = utilkit::StorageNew<vlist::CList>();
    clientData->Scope |= qk_expr::scSelectServerAutomatically | qk_attr::sfRequiredOnStartup;
    auto* entry = utilkit::StorageNew<qk_expr::CServerListElem>();
    entry->ServerFlags |= qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
    entry->address = kLoopbackAddr;
    utilkit::DStrAssignChars(entry->ModulePath, "pump", 4);
    utilkit::DStrAssignChars(entry->RemoteSectionName, "plant", 5);
    clientData->Servers->Append(entry);

    serverEntry.address = kLoopbackAddr;
    found.kind = qk_clnt::skSection;
    found.server = &serverEntry;
    found.descriptor = {1, ProjectStreamIdentity(manager->StreamManager), port->ListenPort};
    utilkit::WDStrAssignChars(found.name, u"plant", 5);
    utilkit::WDStrAssignChars(found.ownerName, u"pump", 4);

    section = utilkit::StorageNew<CLoopbackRemoteSection>();
    section->Found = &found;
    section->Init(manager, &clientModule, clientData);
    section->DataFlow = kDataFlowServerDriven;
    manager->ElementTree.SetSection(manager->RemoteSections);
    section->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(section));
  }
};

TEST_F(DataServerLoopback, ARemoteSectionOpensTheLocalSectionOverTcpAndTakesItsValues) {
  Make(3);
  const DWORD r = section->DataCompiled();
  ASSERT_TRUE(r == 0 || r == kLoopWaiting) << std::hex << r;
  DWORD opening = kLoopWaiting;
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return (opening = section->OpeningAutomaton(1, 0)) != kLoopWaiting; }));
  ASSERT_EQ(reosOpened, section->OpeningState) << std::hex << opening << " closed with " << section->CloseCode;
  EXPECT_EQ(1u, section->Queries);
  // The peer came over TCP: the local section's client is a network stub.
  EXPECT_TRUE(port->StreamExists(kLoopbackAddr, port->ListenPort));
  ASSERT_EQ(0u, section->RemapCode());
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->IsConnected() != kLoopWaiting; }));
  ASSERT_EQ(reosConnected, section->OpeningState);

  // The server's values arrive, and so does every later change.
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return LoopValueOf(clientVars[2]) == 2.0; }));
  EXPECT_EQ(0.0, LoopValueOf(clientVars[0]));
  EXPECT_EQ(1.0, LoopValueOf(clientVars[1]));
  char msg[qk_test::kMsgHigh + 1] = "";
  ASSERT_TRUE(serverVars[1]->SetValueErrorStringInternal(qk_test::kMsgHigh, msg, qk_test::Num(-7), 0, 0, false))
      << msg;
  server->Tracker->TimeStepEnd();
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return LoopValueOf(clientVars[1]) == -7.0; }));
}

// With QK_DATA_ADDRESS the data server listens on that one address: a
// peer reaches it there and not on another address of the loopback; a
// value that is no address keeps it from listening at all.
TEST_F(DataServerLoopback, TheDataAddressSettingBindsTheDataServerToOneAddress) {
  auto reaches = [](w32::u_long address, DWORD listenPort) {
    w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    w32::sockaddr_in a{};
    a.sin_family = w32::AF_INET;
    a.sin_port = w32::htons(static_cast<w32::u_short>(listenPort));
    a.sin_addr.s_addr = address;
    const bool ok = w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a) == 0;
    w32::closesocket(s);
    return ok;
  };
  const w32::u_long second = w32::inet_addr("127.0.0.2");
  // A port of this program's own: on the default data port, or one the
  // system chose, another program's server may listen on the loopback
  // address, and a connect there may even meet itself.
  const unsigned own = testkit::ClaimFreePort();
  ASSERT_NE(0u, own);
  ::setenv("QK_DATA_ADDRESS", "127.0.0.2", 1);
  const DWORD started = port->StartListening(own);
  ::unsetenv("QK_DATA_ADDRESS");
  ASSERT_EQ(0u, started);
  w32::sockaddr_in bound{};
  int size = sizeof bound;
  ASSERT_EQ(0, w32::getsockname(port->ListenSocket, reinterpret_cast<w32::sockaddr*>(&bound), &size));
  EXPECT_EQ(second, bound.sin_addr.s_addr);
  EXPECT_TRUE(reaches(second, port->ListenPort));
  EXPECT_FALSE(reaches(kLoopbackAddr, port->ListenPort));
  ::setenv("QK_DATA_ADDRESS", "plant", 1);
  const DWORD refused = port->StartListening(0);
  ::unsetenv("QK_DATA_ADDRESS");
  EXPECT_EQ(DWORD(w32::WSAEADDRNOTAVAIL), refused);
  // The fixture's own data server on the loopback address, for the tear-down.
  w32::in_addr lo{};
  lo.s_addr = kLoopbackAddr;
  vnet::SetListenAddress(lo);
  ASSERT_EQ(0u, port->StartListening(0));
}

TEST_F(DataServerLoopback, APeerTheSectionTurnsAwayIsRefusedAndLeavesNoStub) {
  Make(2);
  // This application lets no client in: the section refuses the peer and
  // ends the stub the server made for it.
  serverCompiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyDeny;
  const DWORD r = section->DataCompiled();
  ASSERT_TRUE(r == 0 || r == kLoopWaiting) << std::hex << r;
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] {
    section->OpeningAutomaton(1, 0);
    return section->CloseCode != 0;
  }));
  EXPECT_NE(DWORD(reosOpened), section->OpeningState);
  server->Enter();
  EXPECT_TRUE(server->Clients.Empty());
  server->Leave();
  auto* auth = dynamic_cast<qk_rcomm::CServerAuthorizer*>(port->authorizer);
  ASSERT_NE(nullptr, auth);
  EXPECT_TRUE(auth->StubsAwaitingLogin().empty());
}

// An open request as a raw peer writes it: code, receiver, kind and two
// wide names of the given units (no terminator when they fill the field).
qk_adp_test::Bytes RawOpenRequest(DWORD code, DWORD kind, const std::u16string& first, const std::u16string& second) {
  qk_adp_test::Bytes m(qk_rcomm::kOpenRequestLength, 0);
  qk_adp_test::Put32(m, qk_adp::kMsgCode, code);
  qk_adp_test::Put32(m, qk_adp::kMsgReceiver, 0x51);
  qk_adp_test::Put32(m, qk_rcomm::kOpenKindOffset, kind);
  auto name = [&](DWORD at, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size() && i < qk_adp::kNameUnits; ++i) {
      m[at + 2 * i] = std::uint8_t(text[i]);
      m[at + 2 * i + 1] = std::uint8_t(text[i] >> 8);
    }
  };
  name(qk_rcomm::kOpenFirstNameOffset, first);
  name(qk_rcomm::kOpenSecondNameOffset, second);
  return m;
}

TEST_F(DataServerLoopback, MalformedOpenRequestsOfARawStreamAreRefusedAndOthersAreStillServed) {
  Make(2);
  // Well-formed messages that ask for what is not there are answered with
  // the refusal's code; the stream stays.
  const std::u16string full(qk_adp::kNameUnits, u'\x0158');  // fills the field, no terminator
  const struct {
    const char* What;
    qk_adp_test::Bytes Msg;
    DWORD Refusal;
  } refused[] = {
      {"kind 3", RawOpenRequest(qk_rcomm::kOpenRequestCode, 3, u"pump", u"plant"), qk_err::ecIllegalOpenLocalServer},
      {"unknown section", RawOpenRequest(qk_rcomm::kOpenRequestCode, kOpenSection, u"pump", u"tank"),
       qk_err::ecUnknownSection},
      {"names without terminator", RawOpenRequest(qk_rcomm::kOpenRequestCode, kOpenSection, full, full),
       qk_err::ecUnknownSection},
      {"a module that is a section", RawOpenRequest(qk_rcomm::kOpenRequestCode, kOpenModule, u"pump", u"plant"),
       qk_err::ecUnknownModule},
  };
  qk_adp_test::CaptureStream raw;
  raw.manager = port;
  for (const auto& c : refused) {
    raw.sent.clear();
    raw.Feed(c.Msg);
    EXPECT_FALSE(raw.ended) << c.What;
    ASSERT_EQ(1u, raw.sent.size()) << c.What;
    const qk_adp_test::Bytes& answer = raw.sent.back();
    ASSERT_GE(answer.size(), qk_adp::kOpenedRefusal + 4) << c.What;
    EXPECT_EQ(DWORD(qk_adp::adp_cbOpened), qk_adp_test::Get32(answer, qk_adp::kMsgCode)) << c.What;
    EXPECT_EQ(0x51u, qk_adp_test::Get32(answer, qk_adp::kMsgReceiver)) << c.What;
    EXPECT_EQ(c.Refusal, qk_adp_test::Get32(answer, qk_adp::kOpenedRefusal)) << c.What;
  }
  // A request cut short or with an unknown code ends that stream only.
  for (const DWORD length : {DWORD(12), qk_rcomm::kOpenRequestLength - 1}) {
    qk_adp_test::CaptureStream cut;
    cut.manager = port;
    qk_adp_test::Bytes m = RawOpenRequest(qk_rcomm::kOpenRequestCode, kOpenSection, u"pump", u"plant");
    m.resize(length);
    cut.Feed(m);
    EXPECT_TRUE(cut.ended) << length;
    EXPECT_TRUE(cut.sent.empty()) << length;
    cut.FriendForgetAll();
  }
  raw.FriendForgetAll();
  EXPECT_TRUE(server->Clients.Empty());

  // The real peer is served all the same.
  const DWORD r = section->DataCompiled();
  ASSERT_TRUE(r == 0 || r == kLoopWaiting) << std::hex << r;
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->OpeningAutomaton(1, 0) != kLoopWaiting; }));
  EXPECT_EQ(reosOpened, section->OpeningState);
}

// The project manager with the top compiler that sets the server's repeat
// limit; it answers requests for credentials itself.
class CCompilerProbe : public pmtest::CProbeManager {
 public:
  qk_comp::CCompiler* Compiler = nullptr;

  bool GetTopCompiler(qk_comp::CCompiler*& compiler) override {
    compiler = Compiler;
    return compiler != nullptr;
  }
};

// A stand-in for the project's answer to a server's request for
// credentials: the next name and password of a list, for every request
// posted to its window.
class CAnsweringProbe : public CCompilerProbe {
 public:
  struct TCredentials {
    std::u16string Name, Password;
  };
  std::vector<TCredentials> Answers;
  std::size_t Asked = 0, Refused = 0;
  // Takes requests but neither answers nor refuses them (a user who has
  // not answered the dialog yet).
  bool Silent = false;
  // Keeps each request open until AnswerHeld (a user who answers the
  // dialog when the test says so).
  bool Hold = false;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    if (msg != vnet::cmAuthorizationRequested && msg != vnet::cmAuthorizationRefused &&
        msg != vnet::cmAuthorizationGranted)
      return pmtest::CProbeManager::ReceiveMsg(msg, wParam, lParam, result);
    auto* record = reinterpret_cast<vnet::CAuthorizeData*>(lParam);
    vnet::CAuthorizer* auth = Authorizer();
    if (auth == nullptr) return true;
    result = 0;
    vnet::TAuthorizeData data;
    if (msg == vnet::cmAuthorizationRequested && Hold) {
      if (auth->cliGetData(record, data)) {
        Held.push_back(record);
        ++Asked;
      }
      return true;  // processed when it is answered
    }
    if (auth->cliGetData(record, data)) {
      if (msg == vnet::cmAuthorizationRefused) ++Refused;
      if (msg == vnet::cmAuthorizationRequested && Silent) {
        ++Asked;
      } else if (msg == vnet::cmAuthorizationRequested) {
        Answer(auth, data);
        ++Asked;
      }
    }
    auth->cliDataProcessed(record);
    return true;
  }
  // Answers the requests kept so far, in order, from the list; a request
  // whose connection has ended meanwhile is only let go.
  void AnswerHeld() {
    vnet::CAuthorizer* auth = Authorizer();
    std::size_t next = Asked - Held.size();
    for (vnet::CAuthorizeData* record : Held) {
      vnet::TAuthorizeData data;
      if (auth != nullptr && auth->cliGetData(record, data)) {
        AnswerWith(auth, data, next);
        auth->cliDataProcessed(record);
      }
      ++next;
    }
    Held.clear();
  }

 private:
  std::vector<vnet::CAuthorizeData*> Held;

  vnet::CAuthorizer* Authorizer() { return StreamManager != nullptr ? StreamManager->authorizer : nullptr; }
  void Answer(vnet::CAuthorizer* auth, vnet::TAuthorizeData& data) { AnswerWith(auth, data, Asked); }
  // The answer-th credentials of the list, or giving up past its end.
  void AnswerWith(vnet::CAuthorizer* auth, vnet::TAuthorizeData& data, std::size_t answer) {
    if (answer < Answers.size()) {
      const TCredentials& c = Answers[answer];
      auth->cliCheckAuthorization(data, DWORD(c.Name.size()), c.Name.c_str(), DWORD(c.Password.size()),
                                  c.Password.c_str());
    } else {
      auth->KillAuthorization(data);
    }
  }
};

class DataServerLoopbackUsers : public DataServerLoopback {
 protected:
  userstest::CUsersTempHome home;
  qk_comp::CCompiler compiler;
  CAnsweringProbe* answering = nullptr;  // null when the project answers itself

  // The project manager of the test: by default the stand-in that answers
  // from its list.
  virtual CCompilerProbe* MakeProbe() { return answering = new CAnsweringProbe; }

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    CCompilerProbe* probe = MakeProbe();
    probe->Compiler = &compiler;
    compiler.SettingsRecord.AuthorizationAttemptLimit = 2;
    manager = probe;
    qk_serv::ForgetUserManager();
    const qk_serv::TUserManagerMaker saved = qk_serv::SetUserManagerMaker(qk_serv::MakeLoginWindowManager);
    auto* users = dynamic_cast<qk_serv::CUserManagerWindow*>(qk_serv::MakeUserManager());
    qk_serv::SetUserManagerMaker(saved);
    ASSERT_NE(nullptr, users);
    users->Init(nullptr);
    users->Storage->List.Append(qk_serv::NewUserEntry("anna", "", "a1", 5));
    DataServerLoopback::SetUp();
  }
  void TearDown() override {
    qk_serv::ForgetUserManager();
    DataServerLoopback::TearDown();
  }
  // Opens the imported section; the opening's end state.
  DWORD OpenImported() {
    const DWORD r = section->DataCompiled();
    EXPECT_TRUE(r == 0 || r == kLoopWaiting) << std::hex << r;
    EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return section->OpeningAutomaton(1, 0) != kLoopWaiting; }));
    return section->OpeningState;
  }
};

TEST_F(DataServerLoopbackUsers, APeerIsAskedAgainUpToTheLimitAndTheRightPasswordOpensTheSection) {
  // "root" without an administrator password and a wrong password are
  // asked again (the compiler allows two repeats); the third answer is right.
  answering->Answers = {{u"root", u""}, {u"anna", u"spatne"}, {u"anna", u"a1"}};
  Make(2);
  EXPECT_EQ(DWORD(reosOpened), OpenImported());
  EXPECT_EQ(3u, answering->Asked);
  ASSERT_EQ(1u, server->Clients.OccupiedElements());
  CLogInADPHandler* stub = nullptr;
  ASSERT_TRUE(server->Clients.GetFirst2(stub));
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(stub->UserName, chars, length);
  EXPECT_EQ("anna", std::string(chars != nullptr ? chars : "", length));
}

TEST_F(DataServerLoopbackUsers, APeerPastTheLimitIsRefused) {
  answering->Answers = {{u"anna", u"x"}, {u"anna", u"y"}, {u"anna", u"z"}, {u"anna", u"a1"}};
  Make(2);
  section->DataCompiled();
  // Three wrong answers: the request ends with a refusal, the fourth
  // answer is never asked for, and nobody is the section's client.
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] {
    section->OpeningAutomaton(1, 0);
    return answering->Refused != 0;
  }));
  EXPECT_EQ(3u, answering->Asked);
  EXPECT_TRUE(server->Clients.Empty());
  EXPECT_NE(DWORD(reosOpened), section->OpeningState);
}

// A peer that speaks the stream's protocol but writes its open request by
// hand, on a stream of its own to the data port, and takes whatever comes
// back.
class CRawOpenPeer : public qk_adp::CADPStreamFriend {
 public:
  std::atomic<bool> Ready{false};
  std::atomic<DWORD> Received{0};
  DWORD InitFinished() override {
    Ready = true;
    return 0;
  }
  DWORD ProcessReceivedData(const std::uint8_t*, DWORD, bool& handled) override {
    handled = true;
    ++Received;
    return 0;
  }
};

class DataServerLoopbackDrops : public DataServerLoopbackUsers {
 protected:
  CRawOpenPeer peer;
  vnet::CConnection* peerStream = nullptr;  // the manager's
  qk_rcomm::CServerAuthorizer* auth = nullptr;

  // The peer connects, opens "pump.plant" and is asked to log in; the
  // handle of the stub the server keeps for it.
  DWORD OpenAndBeAsked() {
    auth = dynamic_cast<qk_rcomm::CServerAuthorizer*>(port->authorizer);
    EXPECT_NE(nullptr, auth);
    if (auth == nullptr) return 0;
    const DWORD r = port->GetStream(peer.Handle(), true, ProjectStreamIdentity(manager->StreamManager), kLoopbackAddr,
                                    port->ListenPort, peerStream);
    EXPECT_TRUE(r == 0 || r == qk_clnt::stConnecting) << std::hex << r;
    EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return peer.Ready.load(); }));
    qk_adp_test::Bytes m = RawOpenRequest(qk_rcomm::kOpenRequestCode, kOpenSection, u"pump", u"plant");
    qk_adp_test::Put32(m, qk_adp::kMsgReceiver, peer.Handle());
    EXPECT_EQ(0u, peer.ADPSend(m.data(), true));
    EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return answering->Asked == 1 && auth->StubsAwaitingLogin().size() == 1; }));
    const std::vector<DWORD> kept = auth->StubsAwaitingLogin();
    return kept.empty() ? 0 : kept.front();
  }
  // Whether the local section has no client (read under its lock: the
  // connection threads change the list).
  bool NoClient() {
    server->Enter();
    const bool none = server->Clients.Empty();
    server->Leave();
    return none;
  }
  // The peer's stream ends; the server's end of it follows.
  void Drop() {
    ASSERT_NE(nullptr, peerStream);
    peerStream->Terminate(vnet::foClose, true);
    EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return !port->StreamExists(kLoopbackAddr, port->ListenPort); }));
  }
};

TEST_F(DataServerLoopbackDrops, APeerThatLeavesBeforeAnsweringTakesItsWaitingStubWithIt) {
  answering->Silent = true;
  Make(2);
  const DWORD stub = OpenAndBeAsked();
  ASSERT_NE(0u, stub);
  ASSERT_NE(nullptr, qk_adp::FriendOfHandle(stub));
  EXPECT_TRUE(NoClient());
  Drop();
  // No answer and no refusal will come: the stub ends with the connection.
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return qk_adp::FriendOfHandle(stub) == nullptr; }));
  EXPECT_TRUE(auth->StubsAwaitingLogin().empty());
  EXPECT_TRUE(NoClient());
}

TEST_F(DataServerLoopbackDrops, APeerThatLeavesWhileItsAnswerTravelsLeavesNothingBehind) {
  // The right credentials go out and the peer leaves at once: whether the
  // server grants the login before it sees the end or not, no stub stays
  // and the section keeps no client. The answer is held until the server
  // is seen waiting for it: answered at once, the login could be granted
  // before the waiting stub is ever seen.
  answering->Answers = {{u"anna", u"a1"}};
  answering->Hold = true;
  Make(2);
  const DWORD stub = OpenAndBeAsked();
  ASSERT_NE(0u, stub);
  answering->AnswerHeld();
  Drop();
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] {
    return qk_adp::FriendOfHandle(stub) == nullptr && auth->StubsAwaitingLogin().empty() && NoClient();
  }));
}

// The project answers a server's requests for credentials itself: with
// the login its server entry gives, then from its remote login dialog.
class DataServerLoopbackLogin : public DataServerLoopbackUsers {
 protected:
  CCompilerProbe* MakeProbe() override { return new CCompilerProbe; }

  struct TDialog {
    std::string Server, Address;
  };
  std::vector<TDialog> dialogs;
  // What the user does in the dialog: types these and logs in, or cancels.
  bool confirm = true;
  std::string typedName = "anna", typedPassword = "a1";

  // The imported section's server entry logs in as given.
  void Login(const char* name, const char* password, bool interactive) {
    vlist::CListElem* e = nullptr;
    ASSERT_TRUE(clientData->Servers->GetFirst(e));
    auto* entry = static_cast<qk_expr::CServerListElem*>(e);
    utilkit::DStrAssignChars(entry->LoginName, name, DWORD(std::strlen(name)));
    utilkit::DStrAssignChars(entry->LoginPassword, password, DWORD(std::strlen(password)));
    entry->AllowInteractiveLogon = interactive ? 1 : 0;
  }
  // Runs the opening with a user at the screen who answers each login
  // dialog as the test says.
  template <class Pred>
  bool OpenWithUser(Pred done) {
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
      for (view::CView* v : background->Children()) {
        auto* w = dynamic_cast<qk_rcomm::CLoginWindow*>(v);
        if (w == nullptr || w->NameBox == nullptr) continue;
        dialogs.push_back(TDialog{w->ServerName, w->ServerAddress});
        w->NameBox->SetText(typedName.c_str());
        w->PasswordBox->SetText(typedPassword.c_str());
        vcore::TEvent event;
        event.Kind = vcore::evBroadcast;
        event.Code = confirm ? vcore::cmOK : vcore::cmCancel;
        w->ReceiveEvent(&event);
        return;
      }
    });
    user.start();
    const DWORD r = section->DataCompiled();
    EXPECT_TRUE(r == 0 || r == kLoopWaiting) << std::hex << r;
    return pmtest::PumpProjectUntil([&] {
      section->OpeningAutomaton(1, 0);
      return done();
    });
  }
  std::string ClientUser() {
    server->Enter();
    CLogInADPHandler* stub = nullptr;
    std::string user;
    if (server->Clients.GetFirst2(stub) && stub != nullptr) {
      const char* chars = nullptr;
      DWORD length = 0;
      utilkit::DStrGet(stub->UserName, chars, length);
      user.assign(chars != nullptr ? chars : "", length);
    }
    server->Leave();
    return user;
  }
};

TEST_F(DataServerLoopbackLogin, TheServerEntrysLoginComesFirstThenTheUserLogsInInTheDialog) {
  Make(2);
  Login("anna", "spatne", true);
  ASSERT_TRUE(OpenWithUser([&] { return section->OpeningState == reosOpened; })) << section->OpeningState;
  // The entry's wrong password went first; the server asked again and
  // the user logged in through the dialog, which named the server.
  ASSERT_EQ(1u, dialogs.size());
  EXPECT_EQ("127.0.0.1", dialogs[0].Address);
  EXPECT_EQ("anna", ClientUser());
  EXPECT_NE(0u, section->PhaseState & psLogonOffered);
}

TEST_F(DataServerLoopbackLogin, TheServerEntrysRightLoginOpensWithoutTheDialog) {
  Make(2);
  Login("anna", "a1", true);
  ASSERT_TRUE(OpenWithUser([&] { return section->OpeningState == reosOpened; })) << section->OpeningState;
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ("anna", ClientUser());
}

struct TLoginRefusal {
  const char* What;
  bool Interactive, Confirm;
  std::size_t Dialogs;
};

class DataServerLoopbackRefusal : public DataServerLoopbackLogin,
                                  public ::testing::WithParamInterface<TLoginRefusal> {};

TEST_P(DataServerLoopbackRefusal, TheElementHearsOfTheRefusalAndNobodyIsAClient) {
  const TLoginRefusal& c = GetParam();
  Make(2);
  Login("anna", "spatne", c.Interactive);
  confirm = c.Confirm;
  // The refusal (message 1200) reaches the element as the server's
  // closing with "Chyba autorizace", although the server also ends the
  // connection right after it.
  ASSERT_TRUE(OpenWithUser([&] { return section->AuthorizationRefusals != 0; }));
  ASSERT_GE(dialogs.size(), c.Dialogs);
  if (c.Dialogs == 0) {
    EXPECT_TRUE(dialogs.empty());
  }
  EXPECT_EQ("", ClientUser());
}

INSTANTIATE_TEST_SUITE_P(Login, DataServerLoopbackRefusal,
                         ::testing::Values(TLoginRefusal{"NoInteractiveLogin", false, true, 0},
                                           TLoginRefusal{"DialogCancelled", true, false, 1}),
                         [](const ::testing::TestParamInfo<TLoginRefusal>& info) { return std::string(info.param.What); });

}  // namespace
