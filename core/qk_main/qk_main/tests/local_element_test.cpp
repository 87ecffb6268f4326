// Admission of remote-data clients by a local element (stubs of this
// process, user validation, connection kinds, access lists in order),
// closing and disconnecting, login hints in both directions, display
// names, and the client list under four opening threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "adp_recorder.h"
#include "qk_comp/acl.h"
#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/server_lists.h"
#include "qk_expr/tree.h"
#include "qk_main/client_stubs.h"
#include "qk_main/elements.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk_net/adpstream.h"
#include "recording_project.h"
#include "w32/sync.h"

namespace {

using adprec::Bytes;
using adprec::CRecorder;
using adprec::CRecordingCallback;
using qk::DWORD;
using namespace qk_main;

constexpr std::uint32_t kAddress = 0x0500000A;  // 10.0.0.5, network order

// A network client over a scripted connection; counts its freeing.
class CNetClient : public CLogInADPHandler {
 public:
  TClientPeer Peer;
  bool HasPeer = true;
  std::atomic<int>* Freed = nullptr;
  CNetClient(qk_clnt::CADPCallbackInterface* callback, DWORD kind, bool local, std::atomic<int>* freed)
      : Freed(freed) {
    Peer.address = kAddress;
    Peer.kind = kind;
    Peer.local = local;
    Init(false, qk_clnt::afNetworkClient, nullptr, callback);
  }
  ~CNetClient() override {
    if (Freed != nullptr) ++*Freed;
  }
  bool GetPeer(TClientPeer& peer) override {
    peer = Peer;
    return HasPeer;
  }
};

// The access flags are the test's; the last-client call is counted.
class CTestElement : public CLocalElement {
 public:
  DWORD Flags = 0;
  std::atomic<int> LastDisconnected{0};
  DWORD AccessFlags() override { return Flags; }
  void rhmLastClientDisconnected() override { ++LastDisconnected; }
};

// A client-access list of items (kind, address text, levels or null).
class CAccessList {
 public:
  struct TItem {
    DWORD kind;
    const char* address;
    const char* levels = nullptr;
  };
  vlist::CList List;
  explicit CAccessList(const std::vector<TItem>& items) {
    for (const TItem& i : items) {
      auto item = std::make_unique<qk_expr::CAccessListElem>();
      item->flags |= i.kind;
      vdstr::TDStringA* text = nullptr;
      utilkit::DStrAssignChars(text, i.address, DWORD(std::strlen(i.address)));
      item->SetAddress(text);
      utilkit::DStrAssignChars(text, nullptr, 0);
      if (i.levels != nullptr) {
        char err[80] = "";
        EXPECT_TRUE(qk_comp::StringToACL(79, err, item->Levels, item->LevelCount, 63, i.levels)) << err;
      }
      List.Append(item.get());
      items_.push_back(std::move(item));
    }
  }
  ~CAccessList() {
    for (auto& i : items_) i->Done();
    List.Reset();
  }

 private:
  std::vector<std::unique_ptr<qk_expr::CAccessListElem>> items_;
};

// Users for the validator: "anna"/"pw" level 3, "root" with an empty
// password level 0 (as while no administrator password is stored).
DWORD ValidateForTest(const char* name, const char* password) {
  if (std::strcmp(name, "anna") == 0 && std::strcmp(password, "pw") == 0) return 3;
  if (std::strcmp(name, "root") == 0 && password[0] == 0) return kAdministratorLevel;
  return kNoUserLevel;
}

class LocalElementTest : public ::testing::Test {
 protected:
  qk_test::CRecordingProject project;
  qk_test::CTestElement top;
  qk_test::CTestCompiler topCompiler;
  qk_test::CTestCompiler compiler;
  CRecorder rec;
  CRecordingCallback callback{&rec};
  CTestElement element;
  std::atomic<int> freed{0};

  void SetUp() override {
    top.Compiler = &topCompiler;
    project.Top = &top;
    compiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyAllow;
    element.Init(&project, nullptr, nullptr, &compiler);
  }
  void TearDown() override {
    element.Done();
    SetUserValidator(nullptr);
    compiler.SettingsRecord.ClientAccess = nullptr;
    topCompiler.SettingsRecord.ClientAccess = nullptr;
  }
  CNetClient* Net(DWORD kind = kConnectionProject, bool local = true) {
    return new CNetClient(&callback, kind, local, &freed);
  }
};

TEST_F(LocalElementTest, AStubOfThisProcessIsAdmittedWithoutAnyCheck) {
  SetUserValidator(ValidateForTest);
  compiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyDeny;
  CClientCodeStub stub;
  stub.Init(qk_clnt::afModule, nullptr, nullptr, &callback);
  EXPECT_EQ(0u, element.Open(1, &stub));
  EXPECT_TRUE(element.LookupClient(&stub));
  EXPECT_EQ(qk_err::ecClientAlreadyExists, element.Open(1, &stub));
  EXPECT_TRUE(rec.Named("cbAuthorize").empty());
  EXPECT_EQ(0u, element.Close(&stub, false, 0, false, false));
  EXPECT_FALSE(element.LookupClient(&stub));
}

TEST_F(LocalElementTest, AdmissionTable) {
  CAccessList denyAll({{qk_expr::aiDeny, "any"}});
  CAccessList levelsTwoToFour({{qk_expr::aiAllow, "any", "[2..4]"}, {qk_expr::aiDeny, "any"}});
  struct TCase {
    const char* name;
    bool userManager;
    const char* user;
    const char* password;
    DWORD kind;
    bool local;
    DWORD flags;
    vlist::CList* list;
    DWORD want;
    bool listed;
    bool askedToLogIn;
  };
  const TCase cases[] = {
      {"no user manager, lists allow", false, "", "", kConnectionProject, true, 0, nullptr, 0, true, false},
      {"no user manager, a list refuses: closed with 5", false, "", "", kConnectionProject, true, 0,
       &denyAll.List, kAccessDenied, false, false},
      {"unknown user is asked to log in before any list", true, "eve", "x", kConnectionProject, true, 0,
       &denyAll.List, vnet::stAskAuthorization, false, true},
      {"root with an empty password gets no level 0", true, "root", "", kConnectionProject, true, 0,
       &levelsTwoToFour.List, vnet::stAskAuthorization, false, true},
      {"a validated user within the levels", true, "anna", "pw", kConnectionProject, true, 0,
       &levelsTwoToFour.List, 0, true, false},
      {"a validated user a list refuses is closed with 5", true, "anna", "pw", kConnectionProject, true, 0,
       &denyAll.List, kAccessDenied, false, false},
      {"kind 13 is refused even from this computer", false, "", "", kConnectionRefused, true, ~0u, nullptr,
       kAccessDenied, false, false},
      {"kind 12 from elsewhere without its flag", false, "", "", kConnectionBrowsing, false, 0, nullptr,
       kAccessDenied, false, false},
      {"kind 12 from elsewhere with its flag", false, "", "", kConnectionBrowsing, false, afRemoteBrowsingClients,
       nullptr, 0, true, false},
      {"kind 10 from elsewhere with its flag", false, "", "", kConnectionProject, false, afRemoteInProcessClients,
       nullptr, 0, true, false},
      {"a kind nobody names is refused", false, "", "", 99, true, ~0u, nullptr, kAccessDenied, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    rec.Calls.clear();
    freed = 0;
    SetUserValidator(c.userManager ? ValidateForTest : nullptr);
    compiler.SettingsRecord.ClientAccess = c.list;
    element.Flags = c.flags;
    CNetClient* client = Net(c.kind, c.local);
    client->SetCredentials(c.user, DWORD(std::strlen(c.user)), c.password, DWORD(std::strlen(c.password)));
    EXPECT_EQ(c.want, element.Open(7, client));
    EXPECT_EQ(c.askedToLogIn, !rec.Named("cbAuthorize").empty());
    if (c.listed) {
      EXPECT_TRUE(element.LookupClient(client));
      element.Close(client, false, 0, false, false);
    } else if (c.askedToLogIn) {
      // Pending: neither listed nor closed; nobody got level 0.
      EXPECT_FALSE(element.LookupClient(client));
      EXPECT_EQ(kNoUserLevel, client->LevelAtOpen());
      delete client;
    } else {
      // Refused: closed with the verdict and freed.
      ASSERT_EQ(1u, rec.Named("cbClosed").size());
      EXPECT_EQ(c.want, rec.Named("cbClosed")[0]->Words.at(2));
    }
    EXPECT_EQ(1, freed.load());
  }
}

// Every refusal leaves a line in the server's error list with the peer's
// address, the user name it gave and the reason, never the password; a
// hundred guesses from one address leave one line, not a hundred.
TEST_F(LocalElementTest, EveryRefusalIsLoggedWithAddressUserAndReasonAndGuessesAreFolded) {
  CAccessList denyAll({{qk_expr::aiDeny, "any"}});
  CAccessList levelsFourToSix({{qk_expr::aiAllow, "any", "[4..6]"}, {qk_expr::aiDeny, "any"}});
  struct TCase {
    const char* name;
    std::uint32_t address;  // network order; one of its own, as refusals are folded per address
    const char* user;
    const char* password;
    vlist::CList* list;
    const char* line;
  } cases[] = {
      {"wrong password", 0x0101000A, "anna", "secret-guess", nullptr,
       "refused 10.0.1.1 user \"anna\": unknown user or wrong password"},
      {"unknown user", 0x0201000A, "mallory", "pw", nullptr,
       "refused 10.0.1.2 user \"mallory\": unknown user or wrong password"},
      {"level outside the list", 0x0301000A, "anna", "pw", &levelsFourToSix.List,
       "refused 10.0.1.3 user \"anna\": access level not allowed from this address"},
      {"denied address", 0x0401000A, "", "", &denyAll.List, "refused 10.0.1.4: address not allowed"},
  };
  TakeLogEntries();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUserValidator(c.list == &denyAll.List ? nullptr : ValidateForTest);
    compiler.SettingsRecord.ClientAccess = c.list;
    // Only the default refuses a level the list does not name.
    compiler.SettingsRecord.DefaultAccessPolicy =
        c.list == &levelsFourToSix.List ? qk_comp::kAccessPolicyDeny : qk_comp::kAccessPolicyAllow;
    CNetClient* client = Net();
    client->Peer.address = c.address;
    client->SetCredentials(c.user, DWORD(std::strlen(c.user)), c.password, DWORD(std::strlen(c.password)));
    const DWORD verdict = element.Open(7, client);
    if (verdict == vnet::stAskAuthorization) delete client;  // pending: neither listed nor closed
    const std::vector<TLogEntry> log = TakeLogEntries();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(c.line, log[0].Text);
    EXPECT_EQ(std::string::npos, log[0].Text.find("secret")) << "a password in the log";
  }
  // A hundred wrong passwords from one address: the first is written, the
  // others are counted for the line of the next minute.
  SetUserValidator(ValidateForTest);
  compiler.SettingsRecord.ClientAccess = nullptr;
  compiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyAllow;
  for (int i = 0; i < 100; ++i) {
    CNetClient* client = Net();
    client->Peer.address = 0x0501000A;
    client->SetCredentials("anna", 4, "nope", 4);
    if (element.Open(7, client) == vnet::stAskAuthorization) delete client;
  }
  const std::vector<TLogEntry> log = TakeLogEntries();
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ("refused 10.0.1.5 user \"anna\": unknown user or wrong password", log[0].Text);
}

TEST_F(LocalElementTest, AccessListsAreConsultedInTheOrderDefaultModuleSection) {
  CAccessList deny({{qk_expr::aiDeny, "any"}});
  CAccessList allow({{qk_expr::aiAllow, "any"}});
  qk_expr::CDataElementSection section;
  CTestElement withSection;
  withSection.Init(&project, nullptr, &section, &compiler);
  compiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyNone;
  topCompiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyAllow;
  struct {
    vlist::CList* top;
    vlist::CList* module;
    vlist::CList* section;
    DWORD want;
  } cases[] = {
      {nullptr, nullptr, nullptr, 0},                    // the top module's default
      {&deny.List, nullptr, nullptr, kAccessDenied},     // its own list refines it
      {&deny.List, &allow.List, nullptr, 0},             // the module's list comes after
      {&deny.List, &allow.List, &deny.List, kAccessDenied},  // the section's list last
      {&allow.List, &deny.List, &allow.List, 0},
  };
  for (const auto& c : cases) {
    topCompiler.SettingsRecord.ClientAccess = c.top;
    compiler.SettingsRecord.ClientAccess = c.module;
    section.Servers = c.section;
    CNetClient client(&callback, kConnectionProject, true, nullptr);
    bool needLogin = true;
    EXPECT_EQ(c.want, withSection.CheckAccessToSection(&client, 0, needLogin));
    EXPECT_FALSE(needLogin);
  }
  // A module with a policy of its own does not ask the top module.
  compiler.SettingsRecord.DefaultAccessPolicy = qk_comp::kAccessPolicyAllow;
  topCompiler.SettingsRecord.ClientAccess = &deny.List;
  compiler.SettingsRecord.ClientAccess = nullptr;
  section.Servers = nullptr;
  CNetClient client(&callback, kConnectionProject, true, nullptr);
  bool needLogin = false;
  EXPECT_EQ(0u, withSection.CheckAccessToSection(&client, 0, needLogin));
  withSection.Done();
}

TEST_F(LocalElementTest, APassiveSynchronisedSectionRefusesClients) {
  CLocalSection section;
  section.Init(&project, nullptr, nullptr, &compiler);
  section.SyncSetPassive(0);
  CNetClient client(&callback, kConnectionProject, true, nullptr);
  bool needLogin = false;
  EXPECT_EQ(qk_err::ecUnableToConnectPassiveSynchronizedSection,
            section.CheckAccessToSection(&client, afSynchronizedSection, needLogin));
  section.SyncSetActive();
  EXPECT_EQ(0u, section.CheckAccessToSection(&client, afSynchronizedSection, needLogin));
  section.Done();
}

TEST_F(LocalElementTest, DisconnectOfTheLastConnectedClientKeepsItListed) {
  CClientCodeStub a, b;
  a.Init(qk_clnt::afModule, nullptr, nullptr, &callback);
  b.Init(qk_clnt::afModule, nullptr, nullptr, &callback);
  ASSERT_EQ(0u, element.Open(0, &a));
  ASSERT_EQ(0u, element.Open(0, &b));
  a.state |= qk_clnt::asConnected;
  b.state |= qk_clnt::asConnected;
  EXPECT_EQ(0u, element.Disconnect(&a));
  EXPECT_EQ(0, element.LastDisconnected.load());  // b is still connected
  EXPECT_EQ(0u, element.Disconnect(&b));
  EXPECT_EQ(1, element.LastDisconnected.load());
  EXPECT_TRUE(element.LookupClient(&b));
  EXPECT_EQ(2u, rec.Named("cbDisconnected").size());

  CClientCodeStub stranger;
  EXPECT_EQ(qk_err::ecUnknownClient, element.Disconnect(&stranger));
  EXPECT_EQ(qk_err::ecUnknownClient, element.Close(&stranger, false, 0, false, false));
  // CloseAllClients: every client disconnected, the last-client call once,
  // then each closed.
  element.LastDisconnected = 0;
  element.CloseAllClients(0x1234);
  EXPECT_EQ(1, element.LastDisconnected.load());
  EXPECT_FALSE(element.LookupClient(&a));
  EXPECT_EQ(2u, rec.Named("cbClosed").size());
  EXPECT_EQ(0x1234u, rec.Named("cbClosed")[1]->Words.at(2));
}

TEST_F(LocalElementTest, DisplayNames) {
  SetUserValidator(ValidateForTest);
  CClientCodeStub stub;
  char buf[200] = {};
  stub.GetDisplayUserName(sizeof buf - 1, buf);
  EXPECT_STREQ(kNoConnectionUser, buf);
  EXPECT_EQ(21u, std::strlen(buf));

  std::unique_ptr<CNetClient> client(Net());
  client->GetDisplayUserName(sizeof buf - 1, buf);
  EXPECT_STREQ("none@10.0.0.5", buf);
  std::strcpy(client->Peer.name, "host");
  client->SetCredentials("anna", 4, "pw", 2);
  client->GetDisplayUserName(sizeof buf - 1, buf);
  EXPECT_STREQ("anna@host", buf);
  // A name that failed validation is not the client's identity.
  client->SetCredentials("mallory", 7, "x", 1);
  EXPECT_EQ(vnet::stAskAuthorization, element.Open(0, client.get()));
  client->GetDisplayUserName(sizeof buf - 1, buf);
  EXPECT_STREQ("none@host", buf);
  client->Peer.name[0] = 0;
  client->Peer.address = 0;
  client->GetDisplayUserName(sizeof buf - 1, buf);
  EXPECT_STREQ("none@<unknown client>", buf);
}

// The log names a peer's computer by its address, and by the name its
// connection gives where that is not the address itself.
TEST_F(LocalElementTest, DisplayPeers) {
  std::unique_ptr<CNetClient> client(Net());
  struct TCase {
    std::uint32_t Address;
    const char* Name;
    const char* Shown;
  };
  const TCase cases[] = {{kAddress, "", "10.0.0.5"},
                         {kAddress, "localhost", "10.0.0.5 (localhost)"},
                         {kAddress, "10.0.0.5", "10.0.0.5"},
                         {0, "host", kUnknownPeer}};
  char buf[200] = {};
  for (const TCase& c : cases) {
    client->Peer.address = c.Address;
    std::snprintf(client->Peer.name, sizeof client->Peer.name, "%s", c.Name);
    client->GetDisplayPeer(sizeof buf - 1, buf);
    EXPECT_STREQ(c.Shown, buf) << c.Name;
  }
  client->HasPeer = false;
  client->Peer.address = kAddress;
  client->GetDisplayPeer(sizeof buf - 1, buf);
  EXPECT_STREQ(kUnknownPeer, buf);
}

// A login hint: code, the name in UTF-16 with its terminator, then the
// password's characters (counted without a terminator).
Bytes Hint(DWORD code, const std::string& name, const std::string& password, bool terminate = true) {
  Bytes b;
  adprec::Put32(b, code);
  for (char c : name) {
    b.push_back(std::uint8_t(c));
    b.push_back(0);
  }
  if (terminate) {
    b.push_back(0);
    b.push_back(0);
  }
  for (char c : password) {
    b.push_back(std::uint8_t(c));
    b.push_back(0);
  }
  return b;
}

TEST_F(LocalElementTest, LoginHintsFromClients) {
  SetUserValidator(ValidateForTest);
  CClientCodeStub stub;
  stub.Init(qk_clnt::afModule, nullptr, nullptr, &callback);
  ASSERT_EQ(0u, element.Open(0, &stub));
  auto send = [&](const Bytes& h) { return element.DataHint(&stub, kLoginHintKind, h.data(), DWORD(h.size())); };

  EXPECT_EQ(0u, send(Hint(lhLoggedIn, "anna", "pw")));
  EXPECT_EQ(3u, stub.CurrentLevel());
  char name[64] = {};
  utilkit::DStrToArray(63, name, stub.UserName);
  EXPECT_STREQ("anna", name);
  // root with an empty password does not become the administrator.
  EXPECT_EQ(0u, send(Hint(lhLoggedIn, "root", "")));
  EXPECT_EQ(kNoUserLevel, stub.CurrentLevel());
  // An empty name validates an empty name and password.
  EXPECT_EQ(0u, send(Hint(lhLoggedIn, "", "")));
  EXPECT_EQ(kNoUserLevel, stub.CurrentLevel());
  EXPECT_EQ(0u, send(Hint(lhLoggedIn, "anna", "pw")));
  EXPECT_EQ(0u, send(Hint(lhLoggedOut, "", "")));
  EXPECT_EQ(kNoUserLevel, stub.CurrentLevel());
  EXPECT_TRUE(utilkit::DStrIsEmpty(stub.UserName));

  // Malformed hints change nothing.
  EXPECT_EQ(0u, send(Hint(lhLoggedIn, "anna", "pw")));
  const struct {
    const char* what;
    Bytes hint;
    DWORD kind;
  } bad[] = {
      {"shorter than its code", Bytes{2, 0}, kLoginHintKind},
      {"a name without its terminator", Hint(lhLoggedIn, "eve", "", false), kLoginHintKind},
      {"a name of 64 characters", Hint(lhLoggedIn, std::string(64, 'n'), "x"), kLoginHintKind},
      {"another hint kind", Hint(lhLoggedOut, "", ""), 2},
      {"an unknown code", Hint(9, "eve", "x"), kLoginHintKind},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(0u, element.DataHint(&stub, b.kind, b.hint.data(), DWORD(b.hint.size())));
    EXPECT_EQ(3u, stub.CurrentLevel());
  }
  element.Close(&stub, false, 0, false, false);
}

TEST_F(LocalElementTest, LoginHintsToClientsCarryCodeAndName) {
  CClientCodeStub a, b;
  a.Init(qk_clnt::afModule, nullptr, nullptr, &callback);
  b.Init(qk_clnt::afModule, nullptr, nullptr, &callback);
  ASSERT_EQ(0u, element.Open(0, &a));
  ASSERT_EQ(0u, element.Open(0, &b));
  element.NotifyClientsAboutLogin(lhLoggedIn, nullptr, "anna");
  ASSERT_EQ(2u, rec.Named("cbDataHint").size());
  const auto* hint = rec.Named("cbDataHint")[0];
  EXPECT_EQ(kLoginHintKind, hint->Words.at(0));
  EXPECT_EQ(Hint(lhLoggedIn, "anna", ""), hint->Streams.at(0));
  EXPECT_EQ(4u + 2 * 5, hint->Words.at(1));
  element.NotifyClientsAboutLogin(lhCurrentUser, &b, "x");
  EXPECT_EQ(3u, rec.Named("cbDataHint").size());
  element.CloseAllClients(0);
}

// Sends a hint the way a network client's callback does: under its
// connection's lock. The lock is waited for with a deadline, so that a
// sender holding a lock the connection's holder waits for shows as a
// hint that could not be sent instead of a hang.
class CConnectionLockCallback : public qk_clnt::CADPCallbackInterface {
 public:
  w32::CRITICAL_SECTION* ConnectionLock = nullptr;
  std::atomic<bool> Waiting{false};
  std::atomic<int> Sent{0}, Stuck{0};
  void SetOwningHandler(qk_clnt::CADPHandler*) override {}
  void Done() override {}
  DWORD cbDataHint(DWORD, const qk::BYTE*, DWORD) override {
    Waiting = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!w32::TryEnterCriticalSection(ConnectionLock)) {
      if (std::chrono::steady_clock::now() > deadline) {
        ++Stuck;
        return 0;
      }
      std::this_thread::yield();
    }
    ++Sent;
    w32::LeaveCriticalSection(ConnectionLock);
    return 0;
  }
};

// A connection's thread holds its lock while it serves a request that
// takes the element's lock; meanwhile the element sends that client a
// login hint. The connection's thread asks for the element's lock once
// the sender holds it (or is already waiting for the connection), so the
// two orders meet every time.
TEST_F(LocalElementTest, LoginHintsMeetAConnectionThreadThatWantsTheElement) {
  struct TCase {
    const char* what;
    bool toOne;
  };
  for (const TCase c : {TCase{"one client", true}, TCase{"every client", false}}) {
    SCOPED_TRACE(c.what);
    qk_adp::CADPStream stream;
    CConnectionLockCallback hints;
    hints.ConnectionLock = stream.lock;
    auto* client = new CNetClient(&hints, kConnectionProject, true, nullptr);
    ASSERT_EQ(0u, element.Open(0, client));
    stream.FriendRegister(client);
    std::atomic<bool> holding{false};
    std::thread connection([&] {
      stream.Enter();
      holding = true;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!hints.Waiting && std::chrono::steady_clock::now() < deadline) {
        if (!w32::TryEnterCriticalSection(element.Lock)) break;  // the sender holds it
        w32::LeaveCriticalSection(element.Lock);
        std::this_thread::yield();
      }
      element.LookupClient(client);
      stream.Leave();
    });
    while (!holding) std::this_thread::yield();
    element.NotifyClientsAboutLogin(lhLoggedIn, c.toOne ? client : nullptr, "anna");
    connection.join();
    EXPECT_EQ(1, hints.Sent.load());
    EXPECT_EQ(0, hints.Stuck.load());
    stream.FriendForget(client);
    element.Close(client, true, 0, false, false);
  }
}

// A call of the connection's thread inside a client wants the element
// (as every request does) while the window thread closes every client:
// the close ends the client only after it let the element go, so the
// call gets the element, finds the client gone, and ends; then the
// client is freed.
TEST_F(LocalElementTest, ClosingEveryClientLetsACallOfTheConnectionThreadIntoTheElementFirst) {
  qk_adp::CADPStream stream;
  auto* client = Net();
  ASSERT_EQ(0u, element.Open(0, client));
  stream.FriendRegister(client);
  std::atomic<bool> inCall{false};
  std::atomic<bool> listedInCall{true};
  std::thread connection([&] {
    qk_adp::CADPStreamFriend::CCall call(client);
    inCall = true;
    // The request comes while the close holds the element, when it does
    // so in time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline && w32::TryEnterCriticalSection(element.Lock)) {
      w32::LeaveCriticalSection(element.Lock);
      std::this_thread::yield();
    }
    listedInCall = element.LookupClient(client);
  });
  while (!inCall) std::this_thread::yield();
  element.CloseAllClients(0);
  connection.join();
  EXPECT_FALSE(listedInCall);
  EXPECT_EQ(1, freed.load());
  EXPECT_EQ(0u, element.Clients.count);
}

// An element whose value at an index is ten times the index; an array
// from 5 to 9 when told so.
class CIndexedElement : public qk_expr::CDataElement {
 public:
  bool Array = false;
  bool GetValueErrorString(DWORD, char*, qk_def::TValue& value, qk::INT index) override {
    qk_def::SetValueInt32(&value, index * 10);
    return true;
  }
  void GetArrayRange(qk::INT& low, qk::INT& high) override {
    if (Array) {
      low = 5;
      high = 9;
    }
  }
};

TEST_F(LocalElementTest, AnUpdateSendsOneValuePerElementWithItsArrayOffset) {
  CClientDataStub stub;
  stub.Init(qk_clnt::afModule, &element, nullptr, &callback);
  CIndexedElement scalar, array;
  array.Array = true;
  ASSERT_EQ(0u, stub.StartUpdate(7, 3, 1));
  EXPECT_NE(0u, stub.state.load() & kStubUpdating);
  const DWORD assertions = qk_expr::AssertionCount();
  EXPECT_EQ(qk_err::ecGenericCompileError, stub.StartUpdate(8, 3, 1));
  EXPECT_EQ(assertions + 1, qk_expr::AssertionCount());
  ASSERT_EQ(0u, stub.ProcessSingleElementUpdate(&scalar, 0, 0));
  stub.MoveToUpdateNextElement();
  ASSERT_EQ(0u, stub.ProcessSingleElementUpdate(&array, 0, 7));
  ASSERT_EQ(0u, stub.StopUpdate(0));
  EXPECT_EQ(7u, stub.LastVUpdateIn);
  EXPECT_EQ(0u, stub.PendingUpdateOf);
  EXPECT_EQ(0u, stub.state.load() & kStubUpdating);
  EXPECT_EQ((std::vector<std::string>{"cbStartUpdatingChangedData", "cbUpdateChangedData", "cbChangedDataUpdated"}),
            rec.Names());
  const Bytes& values = rec.Named("cbUpdateChangedData")[0]->Streams.at(0);
  ASSERT_EQ(8u + 2 * (1 + 12), values.size());
  EXPECT_EQ((Bytes{0, 1}), Bytes(values.begin() + 8, values.begin() + 10));
  EXPECT_EQ(DWORD(qk_def::vtInt32), adprec::Get32(values, 10));
  EXPECT_EQ(DWORD(qk_def::vtInt32) | (2u << kValueOffsetShift), adprec::Get32(values, 22));
  EXPECT_EQ(70u, adprec::Get32(values, 26));
  // The client's index of a server element is its rank among the client's.
  stub.ClientElements.Init(64);
  stub.ClientElements.Incl(3);
  stub.ClientElements.Incl(40);
  stub.ClientElements.AdjustBitsCount();  // the section does this once the client is connected
  DWORD index = 0;
  EXPECT_TRUE(stub.ElementToClientIndex(40, index));
  EXPECT_EQ(1u, index);
  EXPECT_FALSE(stub.ElementToClientIndex(41, index));
}

// Clients of four threads open and close while the GUI thread walks the
// list; every callback only counts.
class CCountingCallback : public qk_clnt::CADPCallbackInterface {
 public:
  std::atomic<int> Hints{0}, Closed{0};
  void SetOwningHandler(qk_clnt::CADPHandler*) override {}
  void Done() override {}
  DWORD cbDataHint(DWORD, const qk::BYTE*, DWORD) override {
    ++Hints;
    return 0;
  }
  DWORD cbClosed(qk::BYTE, bool, DWORD) override {
    ++Closed;
    return 0;
  }
};

TEST_F(LocalElementTest, ClientsOpenAndCloseOnFourThreadsWhileTheListIsWalked) {
  CCountingCallback counting;
  constexpr int kRounds = 200;
  std::atomic<int> running{4};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        auto* client = new CNetClient(&counting, kConnectionProject, true, nullptr);
        if (element.Open(0, client) == 0) {
          element.LookupClient(client);
          element.Close(client, false, 0, false, false);
        }
      }
      --running;
    });
  }
  while (running.load() > 0) element.NotifyClientsAboutLogin(lhCurrentUser, nullptr, "gui");
  for (auto& t : threads) t.join();
  EXPECT_EQ(4 * kRounds, counting.Closed.load());
  EXPECT_EQ(0u, element.Clients.count);
}

}  // namespace
