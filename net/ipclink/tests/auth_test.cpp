// The authorisation dialogue on loopback: the default authoriser refuses
// after its retries, an authoriser that checks credentials grants the
// right ones only, and a client without a window is refused at once. Also
// the layout of the dialogue's messages and the retry count.

#include <string>

#include "ipc_testutil.h"
#include "ipclink/frame.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace {

using namespace ipctest;
using vnet::CBatchConnection;
using vnet::CNotifyData;

// The user-interface side of a client authoriser: a window in the test
// thread that answers each request from a script (the last answer
// repeats) and counts what it was told.
using TScript = std::vector<std::pair<std::u16string, std::u16string>>;

class ClientUI {
 public:
  vnet::CAuthorizer auth;
  TestWindow window;
  std::vector<std::pair<std::u16string, std::u16string>> answers;
  int requests = 0, granted = 0, refused = 0;
  std::u16string realm;
  vnet::CAuthorizeData* lastRecord = nullptr;

  explicit ClientUI(std::vector<std::pair<std::u16string, std::u16string>> script)
      : answers(std::move(script)) {
    window.Init();
    auth.Init(window.Hwnd());
    window.onMessage = [this](qk::UINT msg, qk::WPARAM, qk::LPARAM l) { Handle(msg, l); };
  }
  ~ClientUI() {
    auth.Done();
    window.Done();
  }

  void Handle(qk::UINT msg, qk::LPARAM l) {
    auto* rec = reinterpret_cast<vnet::CAuthorizeData*>(l);
    if (msg == vnet::cmAuthorizationRequested) {
      ++requests;
      vnet::TAuthorizeData d;
      if (auth.cliGetData(rec, d)) {
        d.connection->Enter();
        const char16_t* chars = nullptr;
        DWORD n = 0;
        utilkit::WDStrGet(d.connection->realm, chars, n);
        realm.assign(chars != nullptr ? chars : u"", n);
        d.connection->Leave();
        const auto& a = answers[std::min<size_t>(requests - 1, answers.size() - 1)];
        auth.cliCheckAuthorization(d, static_cast<DWORD>(a.first.size()), a.first.c_str(),
                                   static_cast<DWORD>(a.second.size()), a.second.c_str());
      }
    } else if (msg == vnet::cmAuthorizationGranted) {
      ++granted;
    } else if (msg == vnet::cmAuthorizationRefused) {
      ++refused;
    } else {
      return;
    }
    auth.cliDataProcessed(rec);
    lastRecord = rec;
  }
};

// A server authoriser that accepts one user name and password (given to
// it, as a real one would read them from its settings).
class CheckingAuthorizer : public vnet::CAuthorizer {
 public:
  std::u16string user, password;
  void srvGetRealm(vnet::TAuthorizeData&, DWORD n, char16_t* realm) override {
    rtbase::StrAssignW(n, realm, 18, u"Quorvik test realm");
  }
  DWORD srvCheckAuthorization(vnet::TAuthorizeData&, DWORD nu, const char16_t* u, DWORD np,
                              const char16_t* p) override {
    bool ok = rtbase::StrCompareW(nu, u, static_cast<DWORD>(user.size()), user.c_str()) == 0 &&
              rtbase::StrCompareW(np, p, static_cast<DWORD>(password.size()), password.c_str()) == 0;
    return ok ? vnet::stAuthorized : vnet::stAuthorizationRefused;
  }
};

class Authorization : public LoopbackServer {
 protected:
  CheckingAuthorizer checking;  // outlives the connections TearDown closes
  w32::HANDLE ev = nullptr;

  void SetUp() override {
    LoopbackServer::SetUp();
    checking.Init(nullptr);
    checking.user = u"operator";
    checking.password = u"s3cret";
    creator->setOptions = vnet::coAuthorization;
    ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    LoopbackServer::TearDown();
    checking.Done();
    w32::CloseHandle(ev);
  }
  // True when a report of that event is queued for the channel (the
  // reports are taken).
  static bool Queued(CBatchConnection* ch, DWORD event) {
    CNotifyData d;
    bool found = false;
    while (ch->GetNotifyData(d)) found = found || d.event == event;
    return found;
  }
};

TEST_F(Authorization, DefaultAuthorizerRefusesAfterItsRetries) {
  ClientUI ui(TScript{{u"user", u"any password"}});
  CBatchConnection* ch = nullptr;
  ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, &ui.auth, nullptr, 0, ev, ch));
  ASSERT_TRUE(PumpUntil([&] { return ui.refused > 0; }));
  // Nothing more may come: a bounded window, as that cannot be waited for
  // (the refusal is the server's last word).
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(4, ui.requests);  // the first answer and three more
  EXPECT_EQ(1, ui.refused);
  EXPECT_EQ(0, ui.granted);
  EXPECT_EQ(u"<unknown>", ui.realm);
  EXPECT_FALSE(Queued(ch, vnet::neReady));
  EXPECT_FALSE(ch->CStatusRequired(vnet::csReady));
  CBatchConnection* srv = creator->First();
  ASSERT_NE(nullptr, srv);
  EXPECT_FALSE(srv->CStatusRequired(vnet::csReady));
  // Every record went back to the authoriser; a processed one is gone.
  vnet::TAuthorizeData d;
  EXPECT_FALSE(ui.auth.cliGetData(ui.lastRecord, d));
  EXPECT_TRUE(ui.auth.pending.IsEmpty());
  ipclink::CloseIPCChannel(0, ch);
}

TEST_F(Authorization, CheckingAuthorizerGrantsOnlyTheRightCredentials) {
  struct Case {
    std::vector<std::pair<std::u16string, std::u16string>> answers;
    int requests;
    bool granted;
  } cases[] = {
      {{{u"operator", u"s3cret"}}, 1, true},
      {{{u"operator", u"wrong"}, {u"operator", u"s3cret"}}, 2, true},
      {{{u"intruder", u"s3cret"}}, 4, false},
      {{{u"operator", u"s3cret!"}}, 4, false},
      {{{u"operator", u""}}, 4, false},
  };
  creator->authorizer = &checking;
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.answers.back().first.begin(), tc.answers.back().first.end()));
    std::vector<CBatchConnection*> earlier;
    {
      std::lock_guard<std::mutex> g(creator->m);
      earlier.swap(creator->accepted);
    }
    // Closed outside the creator's lock, which their threads take when
    // they end.
    for (auto* c : earlier) ipclink::CloseIPCChannel(0, c);
    ClientUI ui(tc.answers);
    CBatchConnection* ch = nullptr;
    ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, &ui.auth, nullptr, 0, ev, ch));
    ASSERT_TRUE(PumpUntil([&] { return ui.granted + ui.refused > 0; }))
        << "requests " << ui.requests << ", channel status " << std::hex << ch->status.load()
        << ", server status " << (creator->First() ? creator->First()->status.load() : 0);
    EXPECT_EQ(u"Quorvik test realm", ui.realm);
    EXPECT_EQ(tc.requests, ui.requests);
    EXPECT_EQ(tc.granted ? 1 : 0, ui.granted);
    CBatchConnection* srv = creator->First();
    ASSERT_NE(nullptr, srv);
    if (tc.granted) {
      CNotifyData d;
      ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReady, d));
      ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neReady, d));
      const char text[] = "after log-in";
      ASSERT_EQ(0u, ch->Send(text, sizeof text, sizeof text, true));
      ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neReceived, d));
      EXPECT_EQ(sizeof text, d.value);
    } else {
      // Neither side becomes ready after the refusal: a bounded window, as
      // that cannot be waited for.
      PumpUntil([] { return false; }, 100);
      EXPECT_FALSE(Queued(ch, vnet::neReady));
      EXPECT_FALSE(srv->CStatusRequired(vnet::csReady));
      // User data of a refused client never reach the server's owner: the
      // client closes after sending them, and what the server reports up
      // to the end of its connection is looked at (the data would come
      // before the end).
      const char text[] = "sneaking in";
      ch->Send(text, sizeof text, sizeof text, true);
      ipclink::CloseIPCChannel(0, ch);
      CNotifyData d;
      std::vector<DWORD> seen;
      ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neTerminated, d, &seen));
      for (DWORD e : seen) EXPECT_NE(static_cast<DWORD>(vnet::neReceived), e);
    }
    // Every record the window was given went back to the authoriser (the
    // close waits for those that did not).
    ui.auth.pending.Lock();
    EXPECT_TRUE(ui.auth.pending.IsEmpty());
    ui.auth.pending.Unlock();
    ipclink::CloseIPCChannel(0, ch);
  }
}

TEST_F(Authorization, ClientWithoutWindowIsRefusedAndTheServerEnds) {
  CBatchConnection* ch = nullptr;
  ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, nullptr, nullptr, 0, ev, ch));
  CNotifyData d;
  std::vector<DWORD> seen;
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neTerminated, d, &seen));
  for (DWORD e : seen) EXPECT_NE(static_cast<DWORD>(vnet::neReady), e);
  ASSERT_TRUE(PumpUntil([&] { return creator->Terminated(vnet::foAuthorization); }));
  ipclink::CloseIPCChannel(0, ch);
}

TEST_F(Authorization, StreamClassSevenIsNeverAsked) {
  creator->authorizer = &checking;
  ClientUI ui(TScript{{u"nobody", u"nothing"}});
  CBatchConnection* ch = nullptr;
  ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, vnet::scNoAuthorization, 0, port, nullptr, &ui.auth,
                                             nullptr, 0, ev, ch));
  CNotifyData d;
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReady, d));
  PumpUntil([&] { return ui.granted > 0; });
  EXPECT_EQ(0, ui.requests);
  EXPECT_EQ(1, ui.granted);  // the grant is still told to the window
  ipclink::CloseIPCChannel(0, ch);
}

// --- Messages and the retry count, without a network ----------------------------------------------

TEST(AuthorizationMessages, LayoutAndTextLimits) {
  vnet::TAuthorizeData d;
  d.scope = 0x01020304;
  d.item = 5;
  d.context = 0xFFFFFFFF;
  std::u16string longName(200, u'x');
  vnet::TInternalMessage m;

  EXPECT_EQ(5u + 528u, vnet::BuildAuthAnswer(m, d, static_cast<DWORD>(longName.size()), longName.c_str(),
                                             2, u"pw"));
  EXPECT_EQ(vnet::ftInternal, m.bytes[0]);
  EXPECT_EQ(528u, vnet::GetLE32(m.bytes + 1));
  EXPECT_EQ(static_cast<DWORD>(vnet::imAuthAnswer), m.Code());
  EXPECT_EQ(0x01020304u, vnet::GetLE32(m.bytes + 9));
  EXPECT_EQ(5u, vnet::GetLE32(m.bytes + 13));
  EXPECT_EQ(0xFFFFFFFFu, vnet::GetLE32(m.bytes + 17));
  char16_t text[127];
  EXPECT_EQ(127u, vnet::GetTextField(m.bytes + 21, text));  // cut to 127
  EXPECT_EQ(0, m.bytes[21 + 254]);
  EXPECT_EQ(0, m.bytes[21 + 255]);
  EXPECT_EQ(2u, vnet::GetTextField(m.bytes + 21 + 256, text));
  EXPECT_EQ(u'p', text[0]);

  EXPECT_EQ(5u + 272u, vnet::BuildAuthRequest(m, d, 126, u"<unknown>"));
  EXPECT_EQ(static_cast<DWORD>(vnet::imAuthRequest), m.Code());
  EXPECT_EQ(9u, vnet::GetTextField(m.bytes + 21, text));

  for (DWORD code : {DWORD{vnet::imAuthKill}, DWORD{vnet::imAuthGranted}}) {
    EXPECT_EQ(5u + 16u, vnet::BuildAuthReply(m, code, d));
    EXPECT_EQ(code, m.Code());
    EXPECT_EQ(16u, vnet::GetLE32(m.bytes + 1));
  }
}

TEST(AuthorizationMessages, RepeatOnlyForTheConnectionScopeAndThreeTimes) {
  auto* c = utilkit::StorageNew<vnet::CConnection>();
  vnet::CAuthorizer a;
  a.Init(nullptr);
  vnet::TAuthorizeData d;
  d.connection = c;
  d.scope = 1;
  EXPECT_FALSE(a.srvRepeatAuthorization(d));
  d.scope = 0;
  EXPECT_TRUE(a.srvRepeatAuthorization(d));
  EXPECT_TRUE(a.srvRepeatAuthorization(d));
  EXPECT_TRUE(a.srvRepeatAuthorization(d));
  EXPECT_FALSE(a.srvRepeatAuthorization(d));
  EXPECT_EQ(3u, c->attempts);
  // The base refuses every credential and asks every client.
  EXPECT_EQ(vnet::stAuthorizationRefused, a.srvCheckAuthorization(d, 0, u"", 0, u""));
  EXPECT_EQ(vnet::stAskAuthorization, a.srvAuthorize(d));
  a.Done();
  c->Done();
  vwthread::ReleaseStorage(c);
}

}  // namespace
