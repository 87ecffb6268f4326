// The authorisation dialogue on loopback: the default authoriser refuses
// after its retries, an authoriser that checks credentials grants the
// right ones only, and a client without a window is refused at once; a
// client of a site key logs in, writes and reads through the encrypted
// tunnels of socat and stunnel, started by the test. Also the layout of
// the dialogue's messages and the retry count.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ipc_testutil.h"
#include "ipclink/frame.h"
#include "rtbase/str.h"
#include "testkit/own_process.h"
#include "testkit/reaper.h"
#include "tunnel_ends.h"
#include "utilkit/dstring.h"

namespace {

using namespace ipctest;
using vnet::CBatchConnection;
using vnet::CNotifyData;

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

// --- Through relays ------------------------------------------------------------------------------

using tunneltest::Accepts;
using tunneltest::RelayProcess;
using tunneltest::UnusedPort;

// The two ends of an encrypted tunnel made by the relay programs, as the
// README writes them: the client's end listens on entry and carries what
// it takes over TLS to the far end, which hands it to the server's port.
// Each end shows its certificate (a file NAME.pem holding the key and the
// certificate) and takes only the other side's (NAME.crt): the far end
// the client's, the near end the plant's, for the name "plant".
struct TCertificates {
  std::string far = "plant";    // the certificate the far end shows
  std::string near = "client";  // the certificate the near end shows
};
struct TTunnel {
  const char* name;
  std::vector<std::vector<std::string>> (*ends)(const std::filesystem::path& dir, DWORD entry, DWORD tls, DWORD server,
                                                const TCertificates& shown);
};

std::vector<std::vector<std::string>> SocatEnds(const std::filesystem::path& dir, DWORD entry, DWORD tls,
                                                DWORD server, const TCertificates& shown) {
  const std::string t = std::to_string(tls);
  return {{"socat", "OPENSSL-LISTEN:" + t + ",bind=127.0.0.1,reuseaddr,fork,cert=" +
                        (dir / (shown.far + ".pem")).string() + ",cafile=" + (dir / "client.crt").string(),
           "TCP:127.0.0.1:" + std::to_string(server)},
          {"socat", "TCP-LISTEN:" + std::to_string(entry) + ",bind=127.0.0.1,reuseaddr,fork",
           "OPENSSL:127.0.0.1:" + t + ",cert=" + (dir / (shown.near + ".pem")).string() +
               ",cafile=" + (dir / "plant.crt").string() + ",commonname=plant"}};
}

std::vector<std::vector<std::string>> StunnelEnds(const std::filesystem::path& dir, DWORD entry, DWORD tls,
                                                  DWORD server, const TCertificates& shown) {
  const std::string t = std::to_string(tls);
  // The settings before the section hold for each of its sections.
  std::ofstream(dir / "far.conf") << "foreground = yes\npid =\ncert = " << (dir / (shown.far + ".pem")).string()
                                  << "\nCAfile = " << (dir / "client.crt").string()
                                  << "\nverifyPeer = yes\n[link]\naccept = 127.0.0.1:" << t
                                  << "\nconnect = 127.0.0.1:" << server << "\n";
  std::ofstream(dir / "near.conf") << "foreground = yes\npid =\nclient = yes\ncert = "
                                   << (dir / (shown.near + ".pem")).string()
                                   << "\nCAfile = " << (dir / "plant.crt").string()
                                   << "\nverifyPeer = yes\ncheckHost = plant\n[link]\naccept = 127.0.0.1:" << entry
                                   << "\nconnect = 127.0.0.1:" << t << "\n";
  return {{"stunnel4", (dir / "far.conf").string()}, {"stunnel4", (dir / "near.conf").string()}};
}

class ThroughTunnels : public Authorization {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    Authorization::SetUp();
    // scripts/bootstrap installs both relays; only a machine without them
    // leaves the tunnels untried.
    for (const char* relay : {"stunnel4", "socat"})
      if (const std::string missing = tunneltest::RelayMissing(relay); !missing.empty()) GTEST_SKIP() << missing;
    char tmpl[] = "/tmp/qk_relay_XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(tmpl));
    dir = tmpl;
    // The plant's, the client's and a stranger's certificate, made as the
    // README makes them; the stranger's names the plant too.
    for (const auto& [file, name] : {std::pair{"plant", "plant"}, {"client", "client"}, {"stranger", "plant"}})
      ASSERT_TRUE(tunneltest::MakeCertificate(dir, file, name)) << "openssl could not make the certificate " << file;
    creator->authorizer = &checking;
    // Scrambled as the system's connections are.
    creator->setOptions |= vnet::coCipher;
  }
  void TearDown() override {
    Authorization::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The tunnel's ends, once its entry accepts; the entry port in entry.
  std::vector<std::unique_ptr<RelayProcess>> Start(const TTunnel& t, DWORD& entry, const TCertificates& shown = {}) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      entry = UnusedPort();
      const DWORD tls = UnusedPort();
      std::vector<std::unique_ptr<RelayProcess>> ends;
      for (const auto& argv : t.ends(dir, entry, tls, port, shown)) ends.push_back(std::make_unique<RelayProcess>(argv));
      const bool up = PumpUntil([&] {
        for (const auto& e : ends)
          if (!e->Running()) return true;
        return Accepts(tls) && Accepts(entry);
      });
      bool running = up;
      for (const auto& e : ends) running = running && e->Running();
      if (running) return ends;  // a port another test took meanwhile: new ones
    }
    ADD_FAILURE() << t.name << " did not start";
    return {};
  }
  // Opens a channel to the entry, logs in and has the server accept it.
  CBatchConnection* LogIn(ClientUI& ui, DWORD entry, CBatchConnection*& srv) {
    CBatchConnection* ch = nullptr;
    EXPECT_EQ(0u, ipclink::OpenLocalIPCChannel(ipclink::ocCipher, 1, 0, entry, nullptr, &ui.auth, nullptr, 0, ev, ch));
    PumpUntil([&] { return ui.granted + ui.refused > 0; });
    // The probes of the tunnel's start reached the server too: its
    // connection is the one that becomes ready.
    srv = nullptr;
    PumpUntil([&] {
      std::lock_guard<std::mutex> g(creator->m);
      for (auto* c : creator->accepted)
        if (c->CStatusRequired(vnet::csReady)) srv = c;
      return srv != nullptr;
    });
    return ch;
  }
};

const TTunnel kTunnels[] = {{"socat", SocatEnds}, {"stunnel", StunnelEnds}};

// Behind a relay each end sees other ports: with the site key both ends
// key their cipher alike, and the client logs in, writes and reads. In a
// process of its own that starts with the site key.
TEST_F(ThroughTunnels, AClientOfASiteKeyLogsInWritesAndReadsThroughEachTunnel) {
  if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", "xYDf/n6UGnGM/8H49UHgR9dGAC32sL5oPdr+oKCCq8M="}})) return;
  for (const TTunnel& t : kTunnels) {
    SCOPED_TRACE(t.name);
    DWORD entry = 0;
    const auto ends = Start(t, entry);
    ASSERT_FALSE(ends.empty());
    ClientUI ui(TScript{{u"operator", u"s3cret"}});
    CBatchConnection* srv = nullptr;
    CBatchConnection* ch = LogIn(ui, entry, srv);
    ASSERT_NE(nullptr, ch);
    EXPECT_EQ(1, ui.granted) << "requests " << ui.requests;
    ASSERT_NE(nullptr, srv);
    CNotifyData d;
    ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReady, d));
    const char up[] = "write through the tunnel";
    ASSERT_EQ(0u, ch->Send(up, sizeof up, sizeof up, true));
    ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neReceived, d));
    EXPECT_EQ(srv, d.connection);
    EXPECT_EQ(sizeof up, d.value);
    const char down[] = "and read the answer";
    ASSERT_EQ(0u, srv->Send(down, sizeof down, sizeof down, true));
    ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReceived, d));
    EXPECT_EQ(sizeof down, d.value);
    ipclink::CloseIPCChannel(0, ch);
    std::vector<CBatchConnection*> done;
    {
      std::lock_guard<std::mutex> g(creator->m);
      done.swap(creator->accepted);
    }
    for (auto* c : done) ipclink::CloseIPCChannel(0, c);
  }
}

// A stranger's certificate, on either side, carries nothing: the far end
// refuses a client's end that shows one, the client's end refuses a far
// end that shows one (though it names the plant), and no connection of
// the server becomes ready or takes a byte of the client's.
TEST_F(ThroughTunnels, AStrangersCertificateIsRefusedOnEachSide) {
  if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", "xYDf/n6UGnGM/8H49UHgR9dGAC32sL5oPdr+oKCCq8M="}})) return;
  struct TCase {
    const char* side;
    TCertificates shown;
  };
  for (const TTunnel& t : kTunnels) {
    for (const TCase& c : {TCase{"client", {"plant", "stranger"}}, TCase{"server", {"stranger", "client"}}}) {
      SCOPED_TRACE(std::string(t.name) + ", a stranger as the " + c.side);
      DWORD entry = 0;
      const auto ends = Start(t, entry, c.shown);
      ASSERT_FALSE(ends.empty());
      ClientUI ui(TScript{{u"operator", u"s3cret"}});
      CBatchConnection* ch = nullptr;
      CNotifyData d;
      // The near end may refuse so soon that the opening itself fails (the
      // connection reset): a refusal as well as an end after the opening.
      if (ipclink::OpenLocalIPCChannel(ipclink::ocCipher, 1, 0, entry, nullptr, &ui.auth, nullptr, 0, ev, ch) == 0) {
        const char text[] = "for the plant only";
        ch->Send(text, sizeof text, sizeof text, true);
        std::vector<DWORD> seen;
        ASSERT_TRUE(WaitQueued(ch, ev, vnet::neTerminated, d, &seen));
        for (DWORD e : seen) EXPECT_NE(static_cast<DWORD>(vnet::neReady), e);
        ipclink::CloseIPCChannel(0, ch);
      }
      EXPECT_EQ(0, ui.granted);
      std::vector<CBatchConnection*> done;
      {
        std::lock_guard<std::mutex> g(creator->m);
        done.swap(creator->accepted);
      }
      for (auto* srv : done) {
        EXPECT_FALSE(srv->CStatusRequired(vnet::csReady));
        while (srv->GetNotifyData(d)) EXPECT_NE(static_cast<DWORD>(vnet::neReceived), d.event);
        ipclink::CloseIPCChannel(0, srv);
      }
    }
  }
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
