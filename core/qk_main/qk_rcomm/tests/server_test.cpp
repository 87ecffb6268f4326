// The remote-data server: the data port, the open requests of peers and the
// authorisation of their stubs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipclink/ipserver.h"
#include "ipclink/netstatus.h"
#include "ipclink/sockstart.h"
#include "ipclink/wthread.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_main/client_stubs.h"
#include "qk_main/core.h"
#include "qk_main/elements.h"
#include "qk_main/project_manager.h"
#include "qk_net/adpstream.h"
#include "qk_rcomm/server.h"
#include "qk_serv/user_manager.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/winsock.h"

#include "../../qk_serv/tests/users_fixture.h"

namespace {

using qk::DWORD;
using qk_rcomm::CServerAuthorizer;
using qk_rcomm::CServerStreamManager;

// The project manager as the server reaches it: whether it serves, what a
// peer asked it to open, and the top compiler with its repeat limit.
class CServingProbe : public qk_main::CMainProjectManager {
 public:
  // One call of OpenLocalServer as the probe saw it. Receiver holds the call's last number, which
  // the requests below set to 9.
  struct TOpen {
    DWORD Kind;
    std::string Name;
    DWORD Receiver;
  };
  // Grows by one entry per call, so its size tells how often the server asked, and an empty list
  // proves that a request was stopped earlier.
  std::vector<TOpen> Opened;
  // Not owned. While it is null, GetTopCompiler returns false, which is how a test takes the top
  // compiler away.
  qk_comp::CCompiler* Compiler = nullptr;
  // Refuses every request after recording it and leaves the element pointer unwritten. The status
  // depends on the kind alone: a section gives ecUnknownSection, anything else ecUnknownModule.
  DWORD OpenLocalServer(DWORD kind, const qk_expr::TStr128_& name, DWORD argument, qk_main::CLogInADPHandler*,
                        qk_main::CLocalElement**) override {
    Opened.push_back(TOpen{kind, name.Text, argument});
    return kind == qk_main::kOpenSection ? qk_err::ecUnknownSection : qk_err::ecUnknownModule;
  }
  bool GetTopCompiler(qk_comp::CCompiler*& compiler) override {
    compiler = Compiler;
    return compiler != nullptr;
  }
};

// A local section that records who it was opened for.
class CRecordingSection : public qk_main::CLocalElement {
 public:
  std::vector<std::pair<DWORD, qk_main::CLogInADPHandler*>> Opens;
  DWORD Open(DWORD argument, qk_main::CLogInADPHandler* client) override {
    Opens.emplace_back(argument, client);
    return 0;
  }
};

// An open request as a peer sends it.
std::vector<std::uint8_t> OpenRequest(DWORD code, DWORD receiver, DWORD kind, const std::u16string& first,
                                      const std::u16string& second) {
  // The zero fill ends every name shorter than 64 units and makes an unset name read as empty.
  std::vector<std::uint8_t> m(qk_rcomm::kOpenRequestLength, 0);
  // Low byte first whatever the host's byte order: 9 at offset 4 becomes the bytes 9, 0, 0, 0.
  auto put32 = [&](DWORD at, DWORD v) {
    for (int i = 0; i < 4; ++i) m[at + i] = std::uint8_t(v >> (8 * i));
  };
  // Writes UTF-16 units low byte first and at most 64 of them, so a 64-unit name fills its field
  // and leaves no zero behind it.
  auto putName = [&](DWORD at, const std::u16string& s) {
    for (std::size_t i = 0; i < s.size() && i < 64; ++i) {
      m[at + 2 * i] = std::uint8_t(s[i]);
      m[at + 2 * i + 1] = std::uint8_t(s[i] >> 8);
    }
  };
  put32(0, code);
  put32(4, receiver);
  put32(8, kind);
  putName(qk_rcomm::kOpenFirstNameOffset, first);
  putName(qk_rcomm::kOpenSecondNameOffset, second);
  return m;
}

class DataServer : public testkit::TOwnProcessTest {
 protected:
  view::CBackground* background = nullptr;
  CServingProbe* probe = nullptr;
  // The same object as server, seen through its base type; it is made and ended through this
  // pointer, so server must not be released separately.
  qk_main::CProjectStreamManager* made = nullptr;
  CServerStreamManager* server = nullptr;

  // Order matters: sockets come up before the IP server, and the probe is initialised and
  // published in PProjectManager before the stream manager is made for it.
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    vnet::SetListenAddress(lo);
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    qk_main::QKThreadId = w32::GetCurrentThreadId();
    background = new view::CBackground;
    qk_main::PBackground = background;
    probe = new CServingProbe;
    ASSERT_TRUE(probe->Init());
    qk_main::PProjectManager = probe;
    ASSERT_EQ(0u, qk_main::NewProjectStreamManager(probe, made));
    // The factory returns the base type; the cast checks that it made the data server and gives
    // the tests its port, authorizer and open call.
    server = dynamic_cast<CServerStreamManager*>(made);
    ASSERT_NE(nullptr, server);
  }
  // Undoes SetUp backwards: the stream manager ends while its project manager still exists, the
  // global pointer is cleared before the probe goes, and the sockets are cleaned up last.
  void TearDown() override {
    qk_main::EndProjectStreamManager(made);
    qk_main::PProjectManager = nullptr;
    probe->Done();  // deletes it
    qk_main::PBackground = nullptr;
    background->Done();
    delete background;
    ipclink::StopIPCServer();
    vnet::CleanupSockets();
  }
  CServerAuthorizer* Authorizer() { return dynamic_cast<CServerAuthorizer*>(server->authorizer); }
  // Only the address of the bytes is passed on, no length, so msg must hold a whole request of
  // kOpenRequestLength bytes. The values left in a and b are dropped; tests look at the status.
  DWORD Open(const std::vector<std::uint8_t>& msg, qk_adp::CADPStream* stream) {
    DWORD a = 0, b = 0;
    return server->OpenLocalServer(stream, msg.data(), a, b);
  }
};

// Makes a bare TCP connection on loopback and closes it without sending anything, so it shows that
// something listens there, not that it is the data server.
bool ConnectsTo(DWORD port) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(w32::u_short(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  const bool ok = w32::connect(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) == 0;
  w32::closesocket(s);
  return ok;
}

TEST_F(DataServer, ListensOnTheDefaultPortOrAnyFreeOneWhenItIsTaken) {
  // Hold 9034 (or find it held by someone else already).
  w32::SOCKET holder = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(w32::u_short(qk_rcomm::kDefaultDataPort));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  // A failed bind is no error here: the port is then taken by another holder, which serves the
  // test equally well.
  if (w32::bind(holder, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) == 0) w32::listen(holder, 1);

  // Port 0 leaves the choice to the server. With the default port occupied it must still succeed,
  // on a port that is neither zero nor the default.
  ASSERT_EQ(0u, server->StartListening(0));
  EXPECT_NE(0u, server->ListenPort);
  EXPECT_NE(qk_rcomm::kDefaultDataPort, server->ListenPort);
  EXPECT_TRUE(ConnectsTo(server->ListenPort));
  // Held until now so that the default port stayed taken through all the checks above.
  w32::closesocket(holder);

  // A port the application gives is the one used.
  const DWORD wanted = admintest::FreeLoopbackPort();
  // Started again without a stop in between: the given port must replace the one chosen before.
  ASSERT_EQ(0u, qk_main::StartProjectStreamListening(made, wanted));
  EXPECT_EQ(wanted, server->ListenPort);
  EXPECT_TRUE(ConnectsTo(wanted));
  server->StopListening();
  EXPECT_EQ(0u, server->ListenPort);
}

TEST_F(DataServer, OpenRequestsGiveTheirCodesAndTheElementName) {
  qk_adp::CADPStream stream;
  const std::u16string longName(64, u'x');  // no terminator: 63 units are read
  // Each name is cut to 63 units, so the expected text has 63 + 1 + 63 = 127 characters; reading
  // the 64th unit would give 129.
  const std::string longOpened = std::string(63, 'x') + "." + std::string(63, 'x');
  // Code 2 is an open request, kind 1 a section and kind 2 a module. Names are joined as
  // "first.second", but a section with an empty first name gives an empty text, and a module whose
  // first name is empty or equals the second gives the second alone.
  const struct {
    const char* What;
    bool Serving;
    std::vector<std::uint8_t> Msg;
    DWORD Status;
    const char* Name;  // what the project manager was asked for, null: not asked
  } cases[] = {
      {"not an open request", true, OpenRequest(3, 9, 1, u"a", u"b"), qk_err::ecIllegalOpenLocalServer, nullptr},
      {"section, not serving", false, OpenRequest(2, 9, 1, u"a", u"b"), qk_err::ecUnknownSection, nullptr},
      {"module, not serving", false, OpenRequest(2, 9, 2, u"a", u"b"), qk_err::ecUnknownModule, nullptr},
      {"kind 3", true, OpenRequest(2, 9, 3, u"a", u"b"), qk_err::ecIllegalOpenLocalServer, nullptr},
      {"section", true, OpenRequest(2, 9, 1, u"modul", u"sekce"), qk_err::ecUnknownSection, "modul.sekce"},
      {"empty first name", true, OpenRequest(2, 9, 1, u"", u"sekce"), qk_err::ecUnknownSection, ""},
      {"module", true, OpenRequest(2, 9, 2, u"modul", u""), qk_err::ecUnknownModule, "modul."},
      {"module as published", true, OpenRequest(2, 9, 2, u"modul", u"modul"), qk_err::ecUnknownModule, "modul"},
      {"module without owner", true, OpenRequest(2, 9, 2, u"", u"modul"), qk_err::ecUnknownModule, "modul"},
      {"names without terminator", true, OpenRequest(2, 9, 1, longName, longName), qk_err::ecUnknownSection,
       longOpened.c_str()},
  };
  for (const auto& c : cases) {
    probe->Opened.clear();
    // Switches only the running bit and keeps the other state bits as Init left them.
    probe->State = c.Serving ? (probe->State | qk_main::kPmRunning) : (probe->State & ~qk_main::kPmRunning);
    EXPECT_EQ(c.Status, Open(c.Msg, &stream)) << c.What;
    // The status cannot tell a server that is not serving from a probe that refused, since both
    // give the same code; the record of calls can.
    if (c.Name == nullptr) {
      EXPECT_TRUE(probe->Opened.empty()) << c.What;
    } else {
      ASSERT_EQ(1u, probe->Opened.size()) << c.What;
      EXPECT_EQ(c.Name, probe->Opened[0].Name) << c.What;
      EXPECT_EQ(9u, probe->Opened[0].Receiver) << c.What;
    }
  }
  probe->State &= ~qk_main::kPmRunning;
  stream.FriendForgetAll();
}

// Two connections with a stub each, both for the same section, so that one peer's records can be
// tried against the other's.
class DataServerUsers : public DataServer {
 protected:
  userstest::CUsersTempHome home;
  qk_adp::CADPStream streamA, streamB;
  qk_main::CNetworkClientDataStub stubA, stubB;
  CRecordingSection section;
  qk_comp::CCompiler compiler;

  void SetUp() override {
    DataServer::SetUp();
    // This name is the realm a peer is shown when asked for credentials; 5 is its length.
    section.SetIdAddress("sekce", 5);
    stubA.Init(&section, nullptr, nullptr);
    stubB.Init(&section, nullptr, nullptr);
    // Ties each stub to its own stream. The refusal of a stub named on the other connection rests
    // on this pairing.
    streamA.FriendRegister(&stubA);
    streamB.FriendRegister(&stubB);
    // Counts repeated questions, not answers: with 2, a peer may answer three times.
    compiler.SettingsRecord.AuthorizationAttemptLimit = 2;
    probe->Compiler = &compiler;
  }
  void TearDown() override {
    qk_serv::ForgetUserManager();
    stubA.Done(true);  // as the element that admitted them ends them
    stubB.Done(true);
    streamA.FriendForgetAll();
    streamB.FriendForgetAll();
    DataServer::TearDown();
  }
  // Builds the record as it is before the question, with the stub's handle as context.
  // srvAuthorize then puts the challenge there, so a record made afresh no longer answers an open
  // question.
  vnet::TAuthorizeData Record(qk_adp::CADPStream& s, qk_main::CLogInADPHandler& stub, DWORD item = 7) {
    vnet::TAuthorizeData d;
    d.connection = &s;
    d.scope = 1;
    d.item = item;
    d.context = stub.Handle();
    return d;
  }
  DWORD Check(vnet::TAuthorizeData d, const char16_t* name, const char16_t* password) {
    return Authorizer()->srvCheckAuthorization(d, 63, name, 63, password);
  }
  // The question asked again, as the connection does: the record then
  // carries the new question's challenge.
  bool AskAgain(vnet::TAuthorizeData& d) {
    // The repeat must be granted first; if it is not, srvAuthorize is skipped and false comes
    // back.
    return Authorizer()->srvRepeatAuthorization(d) && Authorizer()->srvAuthorize(d) == vnet::stAskAuthorization;
  }
  // A text that yields no characters reads as "", so comparing with "" checks that no user name
  // was stored.
  static std::string Text(const vdstr::TDStringA* s) {
    const char* chars = nullptr;
    DWORD length = 0;
    utilkit::DStrGet(s, chars, length);
    return chars != nullptr ? std::string(chars, length) : std::string();
  }
};

TEST_F(DataServerUsers, ConnectionsAreAdmittedAndStubsAskWithTheSectionsRealm) {
  // With scope, item and context all zero the record stands for the connection itself, which is
  // admitted without a question.
  vnet::TAuthorizeData connection{&streamA, 0, 0, 0};
  EXPECT_EQ(vnet::stAuthorized, Authorizer()->srvAuthorize(connection));
  auto d = Record(streamA, stubA);
  EXPECT_EQ(vnet::stAskAuthorization, Authorizer()->srvAuthorize(d));
  EXPECT_TRUE(Authorizer()->RequestOpen(&streamA, stubA.Handle()));
  // 127 is the last index of this 128-unit buffer.
  char16_t realm[128] = {};
  Authorizer()->srvGetRealm(d, 127, realm);
  EXPECT_EQ(u"sekce", std::u16string(realm));
}

TEST_F(DataServerUsers, ForgedRequestersAreRefused) {
  auto d = Record(streamA, stubA);
  ASSERT_EQ(vnet::stAskAuthorization, Authorizer()->srvAuthorize(d));
  // B's stub named on A's connection, A's stub on B's, an unknown handle,
  // another item than the one asked for.
  auto foreign = Record(streamA, stubB);
  auto otherConnection = Record(streamB, stubA);
  // Copied after the question, so it is right in everything but the context set next.
  auto unknown = d;
  unknown.context = 0x7FFFFFF0;
  auto otherItem = Record(streamA, stubA, 8);
  EXPECT_EQ(vnet::stAuthorizationRefused, Authorizer()->srvAuthorize(foreign));
  // Each record is a copy, so a call that changes it leaves the genuine d fit for the answer
  // below.
  for (auto forged : {foreign, otherConnection, unknown, otherItem}) {
    EXPECT_EQ(vnet::stAuthorizationRefused, Check(forged, u"petr", u"heslo"));
    EXPECT_FALSE(Authorizer()->srvRepeatAuthorization(forged));
  }
  EXPECT_TRUE(section.Opens.empty());
  EXPECT_EQ("", Text(stubA.UserName));
  // Once granted, the request is closed: the same record is refused.
  EXPECT_EQ(vnet::stAuthorized, Check(d, u"petr", u"heslo"));
  Authorizer()->srvAuthorized(d);
  ASSERT_EQ(1u, section.Opens.size());
  // The item of the record, 7 by default, arrives as the section's open argument.
  EXPECT_EQ(7u, section.Opens[0].first);
  EXPECT_EQ(&stubA, section.Opens[0].second);
  EXPECT_FALSE(Authorizer()->RequestOpen(&streamA, stubA.Handle()));
  EXPECT_EQ(vnet::stAuthorizationRefused, Check(d, u"petr", u"heslo"));
}

// Each question carries a challenge of its own in its context, which the
// answer must echo: the stub's handle, an earlier question's challenge and
// another connection's are refused (an answer recorded and sent again
// answers an earlier question).
TEST_F(DataServerUsers, EachQuestionHasAFreshChallengeThatOnlyItsAnswerEchoes) {
  auto d = Record(streamA, stubA);
  auto e = Record(streamB, stubB);
  ASSERT_EQ(vnet::stAskAuthorization, Authorizer()->srvAuthorize(d));
  ASSERT_EQ(vnet::stAskAuthorization, Authorizer()->srvAuthorize(e));
  // Kept aside because AskAgain overwrites d.context with the next challenge.
  const DWORD first = d.context;
  EXPECT_EQ(first, Authorizer()->ChallengeOf(&streamA, stubA.Handle()));
  EXPECT_NE(stubA.Handle(), first);
  EXPECT_NE(first, e.context);
  EXPECT_EQ(vnet::stAuthorizationRefused, Check(Record(streamA, stubA), u"petr", u"heslo")) << "the handle";
  ASSERT_TRUE(AskAgain(d));
  EXPECT_NE(first, d.context);
  auto earlier = d;
  earlier.context = first;
  auto crossed = d;
  crossed.context = e.context;
  EXPECT_EQ(vnet::stAuthorizationRefused, Check(earlier, u"petr", u"heslo")) << "an earlier question's";
  EXPECT_EQ(vnet::stAuthorizationRefused, Check(crossed, u"petr", u"heslo")) << "another connection's";
  EXPECT_EQ("", Text(stubA.UserName));
  // Three wrong echoes came before this one, yet the current challenge still works: a refused
  // answer alone does not close the request.
  EXPECT_EQ(vnet::stAuthorized, Check(d, u"petr", u"heslo"));
  EXPECT_EQ("petr", Text(stubA.UserName));
}

TEST_F(DataServerUsers, WithoutUsersAnyCredentialsAreStoredInTheStub) {
  auto d = Record(streamA, stubA);
  ASSERT_EQ(vnet::stAskAuthorization, Authorizer()->srvAuthorize(d));
  EXPECT_EQ(vnet::stAuthorized, Check(d, u"kdokoli", u"cokoli"));
  EXPECT_EQ("kdokoli", Text(stubA.UserName));
  EXPECT_EQ("cokoli", Text(stubA.Password));
}

TEST_F(DataServerUsers, UsersAreValidatedAndAskedAgainUpToTheCompilersLimit) {
  qk_serv::ForgetUserManager();
  // The maker is swapped only for the one call below and put back at once, before any assertion
  // can leave the test.
  const qk_serv::TUserManagerMaker saved = qk_serv::SetUserManagerMaker(qk_serv::MakeLoginWindowManager);
  auto* users = dynamic_cast<qk_serv::CUserManagerWindow*>(qk_serv::MakeUserManager());
  qk_serv::SetUserManagerMaker(saved);
  ASSERT_NE(nullptr, users);
  users->Init(nullptr);
  users->Storage->List.Append(qk_serv::NewUserEntry("anna", "", "a1", 5));

  auto d = Record(streamA, stubA);
  ASSERT_EQ(vnet::stAskAuthorization, Authorizer()->srvAuthorize(d));
  EXPECT_EQ(vnet::stAuthorizationRefused, Check(d, u"root", u""));  // no administrator password yet
  EXPECT_TRUE(AskAgain(d));                                         // 1 of 2
  EXPECT_EQ(vnet::stAuthorizationRefused, Check(d, u"anna", u"spatne"));
  EXPECT_TRUE(AskAgain(d));  // 2 of 2
  // The third answer is still accepted, after two repeats under a limit of 2.
  EXPECT_EQ(vnet::stAuthorized, Check(d, u"anna", u"a1"));
  EXPECT_EQ("anna", Text(stubA.UserName));

  // The second stub gets its own two repeats although the first has used up its own, so the count
  // belongs to the request.
  auto e = Record(streamB, stubB);
  ASSERT_EQ(vnet::stAskAuthorization, Authorizer()->srvAuthorize(e));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(vnet::stAuthorizationRefused, Check(e, u"anna", u"spatne"));
    EXPECT_TRUE(AskAgain(e));
  }
  EXPECT_EQ(vnet::stAuthorizationRefused, Check(e, u"anna", u"spatne"));
  EXPECT_FALSE(Authorizer()->srvRepeatAuthorization(e));  // past the limit: the request ends
  EXPECT_FALSE(Authorizer()->RequestOpen(&streamB, stubB.Handle()));
  // Even the right password is refused now, because the request is closed.
  EXPECT_EQ(vnet::stAuthorizationRefused, Check(e, u"anna", u"a1"));

  // Without a top compiler nobody is asked again (a new question for the
  // stub, as its element asks it).
  probe->Compiler = nullptr;
  // Rebuilt because e still carries an old challenge, while a new question starts from the stub's
  // handle.
  e = Record(streamB, stubB);
  ASSERT_EQ(vnet::stAskAuthorization, Authorizer()->srvAuthorize(e));
  EXPECT_FALSE(Authorizer()->srvRepeatAuthorization(e));
}

}  // namespace
