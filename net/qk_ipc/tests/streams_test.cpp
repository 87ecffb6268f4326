// The shared stream manager on loopback: sharing one stream, failed
// connects, refused incoming connections and streams that end.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "admin_testutil.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "qk_ipc/streams.h"
#include "utilkit/storage_new.h"
#include "w32/winsock.h"

namespace {

using namespace qk_ipc;
using admintest::WaitFor;
using qk::DWORD;

// A manager whose users are counted on the stream, as subclasses do, and
// that notes every attach, detach and incoming connection.
class CountingManager : public CStreamManager {
 public:
  // Guards the three vectors below: the callbacks may append from a stream's thread while the test
  // reads. It is held just for the append, not across a call to the base class.
  std::mutex m;
  std::vector<std::tuple<DWORD, bool, bool>> attaches;  // key, new, connect now
  std::vector<std::tuple<DWORD, bool, bool>> detaches;  // key, last user, notify
  std::vector<DWORD> incoming;                          // results of CreateConnection

  // Notes the call first, then counts the user with a reference, then lets the base class attach.
  // Key 0 takes no reference, matching DetachAction, which drops none for it.
  DWORD AttachAction(DWORD key, bool isNew, bool connectNow, const TUniqueId& owner,
                     vnet::CConnection* c) override {
    {
      std::lock_guard<std::mutex> g(m);
      attaches.emplace_back(key, isNew, connectNow);
    }
    if (key != 0) c->AddRef();
    return CStreamManager::AttachAction(key, isNew, connectNow, owner, c);
  }
  // The release pairs with the AddRef of the same key in AttachAction. A detach with key 0 drops
  // nothing, so a stream that ended keeps the references of its keyed users and can still be read
  // by a test.
  DWORD DetachAction(DWORD key, bool last, bool notify, vnet::CConnection* c) override {
    {
      std::lock_guard<std::mutex> g(m);
      detaches.emplace_back(key, last, notify);
    }
    if (key != 0) c->Release();
    return 0;
  }
  DWORD CreateConnection(DWORD port, DWORD peerPort, const w32::sockaddr_in& peer,
                         vnet::CConnection*& c, DWORD& set, DWORD& clear, DWORD& parameter,
                         vnet::CCipherer*& cipherer, vnet::CAuthorizer*& auth) override {
    // The base class decides before the result is noted, so a test that sees a new entry in
    // incoming can read a finished decision.
    const DWORD r = CStreamManager::CreateConnection(port, peerPort, peer, c, set, clear, parameter,
                                                     cipherer, auth);
    std::lock_guard<std::mutex> g(m);
    incoming.push_back(r);
    return r;
  }
  // Reads the table under the manager's own lock, not m. The number may be out of date once Leave
  // has run, so tests that expect a change poll it.
  DWORD Count() {
    Enter();
    const DWORD n = table.count;
    Leave();
    return n;
  }
  // Takes a snapshot under m, so that a comparison does not run over a vector still being appended
  // to. Pass a vector of this same manager, and do not hold m: the mutex is not recursive.
  template <class T>
  std::vector<T> Copy(const std::vector<T>& v) {
    std::lock_guard<std::mutex> g(m);
    return v;
  }
};

// In network order, as s_addr needs it. Ports given to GetStream and StreamExists are in host
// order instead, hence the ntohs calls in the tests.
const DWORD kLoopback = w32::htonl(w32::INADDR_LOOPBACK);

// Gives each test two managers in one process: client opens streams, and server receives what
// arrives at port. Each has its own table, so both ends of a connection can be looked at
// separately.
class Streams : public ::testing::Test {
 protected:
  CountingManager* client = nullptr;
  CountingManager* server = nullptr;
  DWORD port = 0;

  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = kLoopback;
    // Set before the port is registered and the server runs, so that the tests listen on loopback.
    vnet::SetListenAddress(lo);
    client = utilkit::StorageNew<CountingManager>();
    server = utilkit::StorageNew<CountingManager>();
    ASSERT_EQ(0u, client->Init(TUniqueId{1, 0}, 0));
    ASSERT_EQ(0u, server->Init(TUniqueId{2, 0}, 0));
    w32::SOCKET s = w32::INVALID_SOCKET;
    // Port 0 lets the platform choose a free port; the socket handed back in s is what
    // PortOfSocket needs to find the number afterwards.
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(0, vnet::lsStream, server, 0, &s));
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    port = ip->PortOfSocket(s);
    ASSERT_NE(0u, port);
  }
  void TearDown() override {
    // The server stops first, so that no new connection is handed to a manager that is already
    // done.
    ipclink::StopIPCServer();
    for (auto* m : {client, server}) {
      // Null when SetUp stopped early or when a test released the manager itself and cleared the
      // pointer.
      if (m == nullptr) continue;
      m->Done();
      vwthread::ReleaseStorage(m);
    }
    vnet::CleanupSockets();
  }
  static bool Connected(vnet::CConnection* c) { return c->CStatusRequired(vnet::csReady); }
};

TEST_F(Streams, UsersOfOneEndpointShareOneStream) {
  vnet::CConnection* first = nullptr;
  vnet::CConnection* second = nullptr;
  ASSERT_EQ(0u, client->GetStream(1, true, client->ownerId, kLoopback, port, first));
  ASSERT_EQ(0u, client->GetStream(2, true, client->ownerId, kLoopback, port, second));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, second);
  EXPECT_EQ((std::vector<std::tuple<DWORD, bool, bool>>{{1, true, true}, {2, false, true}}),
            client->Copy(client->attaches));
  EXPECT_TRUE(client->StreamExists(kLoopback, port));
  EXPECT_EQ(1u, client->Count());
  ASSERT_TRUE(WaitFor([&] { return Connected(first); }));
  EXPECT_EQ(kStreamSetOptions, first->options & kStreamSetOptions);
  EXPECT_EQ(0u, first->options & vnet::coSelfRelease);
  // Needs a wait of its own: the platform can complete the client's connect before the server's
  // side has been through CreateConnection.
  ASSERT_TRUE(WaitFor([&] { return server->Copy(server->incoming).size() == 1; }));
  EXPECT_EQ(0u, server->Copy(server->incoming)[0]);

  // The stream stays while a user is left, and goes with the last one.
  client->ReleaseStream(2, kLoopback, port, false);
  EXPECT_TRUE(client->StreamExists(kLoopback, port));
  client->ReleaseStream(1, kLoopback, port, false);
  EXPECT_FALSE(client->StreamExists(kLoopback, port));
  EXPECT_EQ(0u, client->Count());
  // Key 2 leaves while key 1 remains, so it is not the last user; key 1 then is. The closing false
  // is the notify argument given to ReleaseStream.
  EXPECT_EQ((std::vector<std::tuple<DWORD, bool, bool>>{{2, false, false}, {1, true, false}}),
            client->Copy(client->detaches));
}

// A stream whose connect is refused by the platform at once (as a socket
// that cannot be made is).
class RefusingStream : public vnet::CConnection {
 public:
  DWORD Connect(const char16_t*, const w32::sockaddr_in*, DWORD, bool, bool) override {
    return kRefused;
  }
  static constexpr DWORD kRefused = 10047;  // WSAEAFNOSUPPORT
};

class RefusingManager : public CountingManager {
 public:
  // Puts the refusing stream into the normal GetStream path, so the error comes from Connect after
  // the user was attached and has to be undone.
  DWORD AllocateStream(vnet::CConnection*& c) override {
    c = utilkit::StorageNew<RefusingStream>();
    return 0;
  }
};

TEST_F(Streams, ConnectThatFailsAtOnceLeavesNoElement) {
  auto* refusing = utilkit::StorageNew<RefusingManager>();
  ASSERT_EQ(0u, refusing->Init(TUniqueId{3, 0}, 0));
  // A value that is not null, so the check below shows that GetStream cleared the pointer and did
  // not just leave it alone. It is not dereferenced here.
  vnet::CConnection* c = reinterpret_cast<vnet::CConnection*>(1);
  EXPECT_EQ(RefusingStream::kRefused,
            refusing->GetStream(5, true, refusing->ownerId, kLoopback, port, c));
  EXPECT_EQ(nullptr, c);
  EXPECT_EQ(0u, refusing->Count());
  EXPECT_FALSE(refusing->StreamExists(kLoopback, port));
  // The attach of key 5 is taken back as the last user, without notify.
  EXPECT_EQ((std::vector<std::tuple<DWORD, bool, bool>>{{5, true, false}}),
            refusing->Copy(refusing->detaches));
  refusing->Done();
  vwthread::ReleaseStorage(refusing);
}

TEST_F(Streams, ConnectThatFailsLaterEndsTheStream) {
  // A loopback port bound here but not listening: the refusal comes after
  // GetStream, and no other program can take the port meanwhile.
  w32::SOCKET probe = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  ASSERT_NE(w32::INVALID_SOCKET, probe);
  w32::sockaddr_in local{};
  local.sin_family = w32::AF_INET;
  local.sin_addr.s_addr = kLoopback;
  // The port in local is zero, so the platform picks one; getsockname then tells which.
  ASSERT_EQ(0, w32::bind(probe, reinterpret_cast<w32::sockaddr*>(&local), sizeof local));
  int length = sizeof local;
  ASSERT_EQ(0, w32::getsockname(probe, reinterpret_cast<w32::sockaddr*>(&local), &length));
  const DWORD closedPort = w32::ntohs(local.sin_port);
  vnet::CConnection* c = nullptr;
  ASSERT_EQ(0u, client->GetStream(4, true, client->ownerId, kLoopback, closedPort, c));
  // The result is kept so that the probe is closed before an assertion can leave the test, yet
  // holds its port for the whole wait.
  const bool ended = WaitFor([&] { return !client->StreamExists(kLoopback, closedPort); });
  w32::closesocket(probe);
  ASSERT_TRUE(ended);
  // Read without a further wait: the test relies on the report being noted by the time
  // StreamExists no longer finds the stream.
  EXPECT_EQ((std::tuple<DWORD, bool, bool>{0, true, true}), client->Copy(client->detaches).back());
}

// A manager whose detach for a stream that ended (key 0) holds the
// termination report in the stream's thread until the test lets it go.
class GatedManager : public CountingManager {
 public:
  // The flags are atomic because the stream's thread, the thread that runs Done and the test's
  // thread share them.
  std::atomic<bool> inReport{false};
  std::atomic<bool> gate{false};
  std::atomic<bool> doneReturned{false};
  std::atomic<bool> doneReturnedDuringReport{false};

  DWORD DetachAction(DWORD key, bool last, bool notify, vnet::CConnection* c) override {
    if (key == 0) {
      inReport = true;
      WaitFor([&] { return gate.load(); });
      // Sampled after the gate opens but before the report returns: true here would mean that Done
      // came back while the report was still running.
      doneReturnedDuringReport = doneReturned.load();
    }
    return CountingManager::DetachAction(key, last, notify, c);
  }
};

TEST_F(Streams, DoneWaitsForATerminationReportUnderWay) {
  auto* gated = utilkit::StorageNew<GatedManager>();
  ASSERT_EQ(0u, gated->Init(TUniqueId{4, 0}, 0));
  vnet::CConnection* c = nullptr;
  ASSERT_EQ(0u, gated->GetStream(1, true, gated->ownerId, kLoopback, port, c));
  ASSERT_TRUE(WaitFor([&] { return Connected(c); }));
  // The client can be ready before the server has its element, and GetFirst below needs one. With
  // a count of 1, the first element is the far end of c.
  ASSERT_TRUE(WaitFor([&] { return server->Count() == 1; }));
  server->Enter();
  vtree::CAVLTreeElem* e = nullptr;
  server->table.GetFirst(e);
  vnet::CConnection* serverSide = static_cast<CStreamTreeElem*>(e)->stream;
  server->Leave();
  // Ending the server's side makes the client's stream end by itself, which brings the report with
  // key 0 rather than a keyed detach.
  serverSide->Terminate(vnet::foClose, true);
  ASSERT_TRUE(WaitFor([&] { return gated->inReport.load(); }));

  // Done blocks until the report is over, so it needs a thread of its own; called here, it would
  // keep the test from opening the gate.
  std::thread ending([&] {
    gated->Done();
    gated->doneReturned = true;
  });
  // Done must not return while the report runs; without the wait it would
  // return at once.
  EXPECT_FALSE(WaitFor([&] { return gated->doneReturned.load(); }, 300));
  gated->gate = true;
  ending.join();
  EXPECT_FALSE(gated->doneReturnedDuringReport.load());
  EXPECT_EQ((std::tuple<DWORD, bool, bool>{0, true, true}), gated->Copy(gated->detaches).back());
  vwthread::ReleaseStorage(gated);
}

TEST_F(Streams, IncomingConnectionFromAnEndpointWithALiveStreamIsRefused) {
  w32::SOCKET raw = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  ASSERT_NE(w32::INVALID_SOCKET, raw);
  w32::sockaddr_in local{};
  local.sin_family = w32::AF_INET;
  local.sin_addr.s_addr = kLoopback;
  // Binding before the connect fixes the port the server will see as the peer's, so a stream to
  // that same endpoint can be set up first.
  ASSERT_EQ(0, w32::bind(raw, reinterpret_cast<w32::sockaddr*>(&local), sizeof local));
  int length = sizeof local;
  ASSERT_EQ(0, w32::getsockname(raw, reinterpret_cast<w32::sockaddr*>(&local), &length));
  const DWORD rawPort = w32::ntohs(local.sin_port);

  // The server already has a stream to that endpoint (not connected yet).
  vnet::CConnection* existing = nullptr;
  // With connectNow false the element is in the table without a connect being tried; raw is not
  // listening and could not accept one.
  ASSERT_EQ(0u, server->GetStream(7, false, server->ownerId, kLoopback, rawPort, existing));
  w32::sockaddr_in to{};
  to.sin_family = w32::AF_INET;
  to.sin_addr.s_addr = kLoopback;
  to.sin_port = w32::htons(static_cast<w32::u_short>(port));
  // Succeeds although the manager refuses: the platform completes the connect before
  // CreateConnection decides. The refusal is therefore read from incoming.
  ASSERT_EQ(0, w32::connect(raw, reinterpret_cast<w32::sockaddr*>(&to), sizeof to));
  ASSERT_TRUE(WaitFor([&] { return server->Copy(server->incoming).size() == 1; }));
  EXPECT_EQ(stAlreadyOpen, server->Copy(server->incoming)[0]);
  EXPECT_EQ(1u, server->Count());
  EXPECT_TRUE(server->StreamExists(kLoopback, rawPort));
  w32::closesocket(raw);
}

TEST_F(Streams, StreamThatEndedIsReplacedByANewOne) {
  vnet::CConnection* first = nullptr;
  ASSERT_EQ(0u, client->GetStream(1, true, client->ownerId, kLoopback, port, first));
  ASSERT_TRUE(WaitFor([&] { return Connected(first); }));
  ASSERT_TRUE(WaitFor([&] { return server->Count() == 1; }));
  // The server ends its side.
  server->Enter();
  vtree::CAVLTreeElem* e = nullptr;
  server->table.GetFirst(e);
  vnet::CConnection* serverSide = static_cast<CStreamTreeElem*>(e)->stream;
  server->Leave();
  serverSide->Terminate(vnet::foClose, true);
  ASSERT_TRUE(WaitFor([&] { return !client->StreamExists(kLoopback, port); }));
  // The server knows this stream by the client's local port. Reading first is possible because key
  // 1 still holds its reference.
  EXPECT_FALSE(server->StreamExists(kLoopback, w32::ntohs(first->localAddress.sin_port)));
  const auto detaches = client->Copy(client->detaches);
  ASSERT_EQ(1u, detaches.size());
  EXPECT_EQ((std::tuple<DWORD, bool, bool>{0, true, true}), detaches[0]);

  vnet::CConnection* again = nullptr;
  ASSERT_EQ(0u, client->GetStream(1, true, client->ownerId, kLoopback, port, again));
  // The reference still held on first also keeps its storage from being reused, so different
  // addresses do mean a different stream.
  EXPECT_NE(first, again);
  EXPECT_EQ((std::tuple<DWORD, bool, bool>{1, true, true}), client->Copy(client->attaches).back());
  ASSERT_TRUE(WaitFor([&] { return Connected(again); }));
  EXPECT_TRUE(client->StreamExists(kLoopback, port));
}

TEST_F(Streams, IncomingConnectionsThatEndLeaveNoElements) {
  // Peers that connect and go, closing or resetting: the termination report
  // of each stream takes its element out and disposes it.
  constexpr int kPeers = 40;
  // The second argument alternates, so 20 of the 40 peers go each way.
  for (int i = 0; i < kPeers; ++i) ASSERT_TRUE(admintest::ConnectAndGo(port, i % 2 != 0));
  // Waits for all 40 first: a count of 0 could otherwise be seen before the peers had even
  // arrived.
  ASSERT_TRUE(WaitFor([&] { return server->Copy(server->incoming).size() == std::size_t(kPeers); }));
  EXPECT_TRUE(WaitFor([&] { return server->Count() == 0; })) << server->Count() << " elements left";
  for (DWORD r : server->Copy(server->incoming)) EXPECT_EQ(0u, r);
}

TEST_F(Streams, ShuttingDownManagerGivesNoStreams) {
  client->Done();
  vnet::CConnection* c = nullptr;
  EXPECT_EQ(stShuttingDown, client->GetStream(1, true, client->ownerId, kLoopback, port, c));
  EXPECT_FALSE(client->StreamExists(kLoopback, port));
  // A release for a key that was never attached, on a manager that is done, has to be tolerated.
  client->ReleaseStream(1, kLoopback, port, false);
  vwthread::ReleaseStorage(client);
  // Keeps TearDown from ending and releasing the manager a second time.
  client = nullptr;
}

}  // namespace
