// Framed connections over loopback: a framed peer and a raw-socket peer in
// threads of this process (the connections live in dispatcher threads; the
// raw peers run in the test's thread).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ipclink/auth.h"
#include "ipclink/connection.h"
#include "ipclink/creator.h"
#include "ipclink/frame.h"
#include "ipclink/ipserver.h"
#include "ipclink/resolve.h"
#include "ipc_testutil.h"
#include "ipclink/sockstart.h"
#include "utilkit/storage_new.h"
#include "testkit/time_scale.h"
#include "w32/thread.h"
#include "w32/winsock.h"

using namespace vnet;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Every wait's bound, multiplied by the suite's time scale where it is used.
constexpr int kWaitMs = 10000;

// What a connection reports, kept apart from the connection (which may end
// itself).
struct Probe {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Bytes> messages;
  Bytes partial;
  bool ready = false;
  bool terminated = false;
  DWORD reason = 0;
  DWORD error = 0;
  bool foreignSeen = false;
  int keepAliveFailures = 0;
  int sendCalls = 0;
  std::uint64_t countedBytes = 0;  // bytes of the send calls counted so far
  DWORD lastSent = 0;              // bytes of the send call being counted
  int heldCalls = 0;
  std::vector<Bytes> blocks;  // caller's blocks reported full

  bool Wait(const std::function<bool()>& pred, int ms = kWaitMs) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, testkit::Scaled(std::chrono::milliseconds(ms)), pred);
  }
};

class TestConn : public CConnection {
 public:
  std::shared_ptr<Probe> probe = std::make_shared<Probe>();
  DWORD durations[7] = {0, 100, 30000, 30000, 30000, 60000, 60000};

  bool GetTimerDuration(DWORD timer, DWORD& ms) override {
    if (timer < 1 || timer > 6) return false;
    ms = durations[timer];
    return true;
  }
  // Called in the connection's thread once it is ready, before the queued
  // data are kicked.
  std::function<void()> whenReady;

  DWORD InitFinished() override {
    DWORD r = CConnection::InitFinished();
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> l(probe->m);
      call = whenReady;
    }
    if (call) call();
    std::lock_guard<std::mutex> l(probe->m);
    probe->ready = true;
    probe->cv.notify_all();
    return r;
  }
  std::atomic<int> holdBack{0};  // calls that keep their data (pause reception)

  std::atomic<int> stallMs{0};  // the next call waits this long before reading its data
  std::atomic<bool> inStall{false};

  DWORD DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder, DWORD& consumed) override {
    if (int ms = stallMs.exchange(0); ms > 0) {
      inStall = true;
      w32::Sleep(static_cast<DWORD>(ms));
      // The bytes are read only now: they must still be there.
      unsigned sum = 0;
      for (DWORD i = 0; i < length; ++i) sum += data[i];
      consumed = length;
      std::lock_guard<std::mutex> l(probe->m);
      probe->partial.push_back(static_cast<std::uint8_t>(sum));
      inStall = false;
      probe->cv.notify_all();
      return 0x21200011;
    }
    if (holdBack.load() > 0) {
      --holdBack;
      consumed = 0;
      std::lock_guard<std::mutex> l(probe->m);
      ++probe->heldCalls;
      probe->cv.notify_all();
      return 0x61200010;
    }
    consumed = length;
    std::lock_guard<std::mutex> l(probe->m);
    probe->partial.insert(probe->partial.end(), data, data + length);
    if (length == remainder) {
      probe->messages.push_back(std::move(probe->partial));
      probe->partial.clear();
    }
    probe->cv.notify_all();
    return 0x21200011;
  }
  DWORD TerminateConnection(DWORD reason, DWORD error, bool afterError, bool sameThread) override {
    bool foreign = (status.load() & csForeign) != 0;
    DWORD r = CConnection::TerminateConnection(reason, error, afterError, sameThread);
    std::lock_guard<std::mutex> l(probe->m);
    if (!probe->terminated) {
      probe->terminated = true;
      probe->reason = reason;
      probe->error = error;
      probe->foreignSeen = foreign;
    }
    probe->cv.notify_all();
    return r;
  }
  void KeepAliveFailure() override {
    std::lock_guard<std::mutex> l(probe->m);
    ++probe->keepAliveFailures;
  }
  void IncrementStatistics(DWORD kind, DWORD amount, DWORD phase) override {
    // A send call reports its bytes first, then itself.
    if (kind == skBytesSent) {
      std::lock_guard<std::mutex> l(probe->m);
      probe->lastSent = amount;
    } else if (kind == skSendCalls) {
      std::lock_guard<std::mutex> l(probe->m);
      ++probe->sendCalls;
      probe->countedBytes += probe->lastSent;
      probe->cv.notify_all();
    }
    CConnection::IncrementStatistics(kind, amount, phase);
  }
  DWORD BufferReceived2(void* block, DWORD length) override {
    std::lock_guard<std::mutex> l(probe->m);
    probe->blocks.emplace_back(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + length);
    probe->cv.notify_all();
    return 0;
  }
};

// Makes TestConn for every accepted client and hands it to the test.
class TestCreator : public CConnectionCreator {
 public:
  std::mutex m;
  std::condition_variable cv;
  std::vector<TestConn*> accepted;
  DWORD durations[7] = {0, 100, 30000, 30000, 30000, 60000, 60000};
  DWORD setOptions = 0;
  DWORD clearOptions = 0;
  int holdBack = 0;
  CAuthorizer* authorizer = nullptr;  // null: the module's default

  DWORD CreateConnection(DWORD, DWORD, const w32::sockaddr_in&, CConnection*& connection, DWORD& set,
                         DWORD& clear, DWORD& param, CCipherer*& cipherer, CAuthorizer*& authorizer) override {
    auto* c = utilkit::StorageNew<TestConn>();
    std::memcpy(c->durations, durations, sizeof durations);
    c->holdBack = holdBack;
    connection = c;
    set = setOptions;
    clear = coSelfRelease | clearOptions;  // the test ends its connections itself
    param = 0;
    cipherer = nullptr;
    authorizer = this->authorizer;
    std::lock_guard<std::mutex> l(m);
    accepted.push_back(c);
    cv.notify_all();
    return 0;
  }
  TestConn* WaitAccepted(size_t index) {
    std::unique_lock<std::mutex> l(m);
    if (!cv.wait_for(l, testkit::Scaled(std::chrono::milliseconds(kWaitMs)), [&] { return accepted.size() > index; })) {
      return nullptr;
    }
    return accepted[index];
  }
};

using ipctest::Loopback;

// --- Raw peer helpers (blocking sockets polled against a deadline) ------------------

w32::SOCKET RawConnect(DWORD port) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  w32::sockaddr_in a = Loopback(port);
  if (w32::connect(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) != 0) {
    w32::closesocket(s);
    return w32::INVALID_SOCKET;
  }
  w32::u_long one = 1;
  w32::ioctlsocket(s, w32::FIONBIO, &one);
  return s;
}

bool RawSend(w32::SOCKET s, const Bytes& b) {
  size_t off = 0;
  auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(kWaitMs));
  while (off < b.size()) {
    int n = w32::send(s, reinterpret_cast<const char*>(b.data() + off), static_cast<int>(b.size() - off), 0);
    if (n > 0) {
      off += n;
    } else if (w32::WSAGetLastError() == 10035 && std::chrono::steady_clock::now() < end) {
      w32::Sleep(1);
    } else {
      return false;
    }
  }
  return true;
}

// Reads exactly n bytes; false on close, error or time-out.
bool RawRecv(w32::SOCKET s, size_t n, Bytes& out, int ms = kWaitMs) {
  out.assign(n, 0);
  size_t off = 0;
  auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
  while (off < n) {
    int r = w32::recv(s, reinterpret_cast<char*>(out.data() + off), static_cast<int>(n - off), 0);
    if (r > 0) {
      off += r;
    } else if (r == w32::SOCKET_ERROR && w32::WSAGetLastError() == 10035 &&
               std::chrono::steady_clock::now() < end) {
      w32::Sleep(1);
    } else {
      return false;
    }
  }
  return true;
}

// True when the peer closes (or resets) within ms; received bytes are dropped.
bool RawSeesClose(w32::SOCKET s, int ms) {
  auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
  char buf[4096];
  while (std::chrono::steady_clock::now() < end) {
    int r = w32::recv(s, buf, sizeof buf, 0);
    if (r == 0) return true;
    if (r == w32::SOCKET_ERROR && w32::WSAGetLastError() != 10035) return true;
    if (r < 0) w32::Sleep(2);
  }
  return false;
}

Bytes Internal(DWORD code, const Bytes& payload = {}) {
  TInternalMessage m;
  m.Begin(code);
  if (!payload.empty()) m.PutBytes(payload.data(), static_cast<DWORD>(payload.size()));
  DWORD n = m.Finish();
  return Bytes(m.bytes, m.bytes + n);
}

Bytes VersionPayload(TStreamClass cls) {
  TVersion v = defVersion;
  v.words[kVersionStreamClass] = cls;
  Bytes b(32);
  PutVersion(v, b.data());
  return b;
}

Bytes Pattern(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return b;
}

// Reads one internal message from a raw socket: its code and payload.
bool RawReadInternal(w32::SOCKET s, DWORD& code, Bytes& payload) {
  Bytes h;
  if (!RawRecv(s, 5, h) || h[0] != 0x81) return false;
  DWORD len = GetLE32(h.data() + 1);
  if (len < 4 || len > 528) return false;
  Bytes body;
  if (!RawRecv(s, len, body)) return false;
  code = GetLE32(body.data());
  payload.assign(body.begin() + 4, body.end());
  return true;
}

// A raw client that performs the client's half of the handshake.
w32::SOCKET RawClientHandshake(DWORD port) {
  w32::SOCKET s = RawConnect(port);
  if (s == w32::INVALID_SOCKET) return s;
  DWORD code;
  Bytes payload;
  if (!RawSend(s, Internal(imClientVersion, VersionPayload(0))) || !RawReadInternal(s, code, payload) ||
      code != imServerVersion || !RawReadInternal(s, code, payload) || code != imAuthGranted ||
      !RawSend(s, Internal(imClientReady))) {
    w32::closesocket(s);
    return w32::INVALID_SOCKET;
  }
  return s;
}

class ConnectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(StartupSockets(), 0u);
    SetListenAddress(w32::in_addr{w32::htonl(w32::INADDR_LOOPBACK)});
  }
  static void TearDownTestSuite() { CleanupSockets(); }

  void SetUp() override {
    creator = utilkit::StorageNew<TestCreator>();
    ASSERT_EQ(creator->Init(0), 0u);
    ASSERT_EQ(ipclink::RegisterIPServerPort(0, lsStream, creator, 0, &listenSocket), 0u);
    vnet::CIPServer* server = nullptr;
    ipclink::RunIPCServer(true, 0, &server);
    ASSERT_NE(server, nullptr);
    port = server->PortOfSocket(listenSocket);
    ASSERT_NE(port, 0u);
  }
  void TearDown() override {
    ipclink::ForgetIPServerSocket(listenSocket);
    for (TestConn* c : clients) c->Terminate(foUser, false);
    {
      std::lock_guard<std::mutex> l(creator->m);
      for (TestConn* c : creator->accepted) c->Terminate(foUser, false);
    }
    for (auto s : rawSockets) w32::closesocket(s);
    ipclink::StopIPCServer();
    ASSERT_EQ(StartupSockets(), 0u);
    creator->DelayedDoneAndFree(false, true);
  }

  // Ends a connection for good (with foUser it releases itself) and waits
  // for its end; the fixture forgets it, as it is no longer the test's.
  void EndForGood(TestConn* c) {
    std::shared_ptr<Probe> probe = c->probe;
    std::erase(clients, c);
    {
      std::lock_guard<std::mutex> l(creator->m);
      std::erase(creator->accepted, c);
    }
    c->Terminate(foUser, false);
    EXPECT_TRUE(probe->Wait([&] { return probe->terminated; }));
  }
  TestConn* NewClient() {
    auto* c = utilkit::StorageNew<TestConn>();
    clients.push_back(c);
    return c;
  }
  DWORD Connect(TestConn* c, DWORD port_, DWORD set = 0, DWORD clear = 0, TStreamClass cls = 0) {
    w32::sockaddr_in a = Loopback(port_);
    return c->Init(nullptr, cls, 0, ifConnect, nullptr, &a, set, clear | coSelfRelease, nullptr, nullptr);
  }
  w32::SOCKET Keep(w32::SOCKET s) {
    rawSockets.push_back(s);
    return s;
  }
  // A raw listening socket on a port of its own.
  w32::SOCKET RawListen(DWORD& outPort) {
    w32::SOCKET s = Keep(w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0));
    w32::sockaddr_in a = Loopback(0);
    w32::bind(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a);
    w32::listen(s, 4);
    int len = sizeof a;
    w32::getsockname(s, reinterpret_cast<w32::sockaddr*>(&a), &len);
    outPort = w32::ntohs(a.sin_port);
    return s;
  }
  w32::SOCKET RawAccept(w32::SOCKET listener) {
    w32::SOCKET s = Keep(w32::accept(listener, nullptr, nullptr));
    w32::u_long one = 1;
    w32::ioctlsocket(s, w32::FIONBIO, &one);
    return s;
  }
  // A client connected to a raw server socket (s), which has read the
  // client's version frame: the handshake waits for the server's half.
  TestConn* ClientOfRawServer(w32::SOCKET& s) {
    DWORD rawPort;
    w32::SOCKET listener = RawListen(rawPort);
    TestConn* client = NewClient();
    if (Connect(client, rawPort) != 0) return nullptr;
    s = RawAccept(listener);
    Bytes first;
    return RawRecv(s, 41, first) ? client : nullptr;
  }
  // The raw server's half of the handshake: the client becomes ready.
  static void GrantRawClient(w32::SOCKET s) {
    ASSERT_TRUE(RawSend(s, Internal(imServerVersion, VersionPayload(0))));
    ASSERT_TRUE(RawSend(s, Internal(imAuthGranted, Bytes(12, 0))));
    DWORD code;
    Bytes payload;
    ASSERT_TRUE(RawReadInternal(s, code, payload));
    EXPECT_EQ(code, static_cast<DWORD>(imClientReady));
  }

  TestCreator* creator = nullptr;
  w32::SOCKET listenSocket = w32::INVALID_SOCKET;
  DWORD port = 0;
  std::vector<TestConn*> clients;
  std::vector<w32::SOCKET> rawSockets;
};

DWORD SendRetrying(CConnection* c, const Bytes& m) {
  auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(kWaitMs));
  for (;;) {
    DWORD r = c->Send(m.data(), static_cast<DWORD>(m.size()), static_cast<DWORD>(m.size()), false);
    if (r != stQueueFull || std::chrono::steady_clock::now() > end) return r;
    w32::Sleep(1);
  }
}

// --- Tests --------------------------------------------------------------------------------

// The sizes go out under three send disciplines: gathered by the send
// delay (the default), sent by the connection's thread as soon as queued,
// and sent by the queuing thread itself.
class SendModes : public ConnectionTest, public ::testing::WithParamInterface<std::pair<DWORD, DWORD>> {};

TEST_P(SendModes, MessagesOfEverySizeArriveIntactBothWays) {
  TestConn* client = NewClient();
  creator->setOptions = GetParam().first;
  creator->clearOptions = GetParam().second;
  ASSERT_EQ(Connect(client, port, GetParam().first, GetParam().second), 0u);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  EXPECT_TRUE(client->CStatusRequired(csConnected | csValidated | csReady));
  EXPECT_TRUE(server->CStatusRequired(csConnected | csValidated | csReady | csServerSide));

  const size_t sizes[] = {0, 1, 255, 256, 65535, 65536, 1000000};
  std::vector<Bytes> sent;
  for (size_t i = 0; i < std::size(sizes); ++i) sent.push_back(Pattern(sizes[i], static_cast<unsigned>(i)));
  for (const Bytes& m : sent) ASSERT_EQ(SendRetrying(client, m), 0u);
  for (const Bytes& m : sent) ASSERT_EQ(SendRetrying(server, m), 0u);
  for (TestConn* receiver : {server, client}) {
    ASSERT_TRUE(receiver->probe->Wait([&] { return receiver->probe->messages.size() >= sent.size(); }));
    std::lock_guard<std::mutex> l(receiver->probe->m);
    ASSERT_EQ(receiver->probe->messages.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(receiver->probe->messages[i], sent[i]) << sizes[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SendModes,
                         ::testing::Values(std::make_pair(DWORD{0}, DWORD{0}), std::make_pair(DWORD{0}, coDelayedSend),
                                           std::make_pair(coImmediateSend, coDelayedSend)));

// A resolver that keeps every answer back: the look-ups started stay
// pending, so the test can count them.
class HoldingResolver : public CResolver {
 public:
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM w, qk::LPARAM l, qk::LRESULT& result) override {
    if (msg == kResolverAnswer) {
      result = 0;
      return true;
    }
    return CResolver::ReceiveMsg(msg, w, l, result);
  }
};

// An accepted connection looks up no name of its peer by itself (whoever
// connects would make the server ask its name server for them all): only
// where its owner asks for the name, once.
TEST_F(ConnectionTest, AnAcceptedConnectionLooksUpThePeersNameOnlyWhenItsOwnerAsks) {
  auto* resolver = utilkit::StorageNew<HoldingResolver>();
  ASSERT_EQ(0u, resolver->Init());
  CResolver* previous = ExchangeSharedResolver(resolver);
  if (previous != nullptr) previous->DelayedDoneAndFree(true, true);
  w32::SOCKET raw = Keep(RawConnect(port));
  ASSERT_NE(w32::INVALID_SOCKET, raw);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  // Its set-up (where a look-up used to start) is over once it is connected.
  ASSERT_TRUE(testkit::WaitUntil([&] { return server->CStatusRequired(csConnected); }, kWaitMs));
  EXPECT_EQ(0u, resolver->PendingCount());
  server->LookUpPeerName();
  server->LookUpPeerName();
  EXPECT_EQ(1u, resolver->PendingCount());
  // The connection's end withdraws its look-up.
  EndForGood(server);
  EXPECT_EQ(0u, resolver->PendingCount());
  EXPECT_EQ(resolver, ExchangeSharedResolver(nullptr));
  resolver->DelayedDoneAndFree(true, true);
}

// A small message leaves at once at either end, not once the peer has
// acknowledged the one before it (which a delayed acknowledgement holds
// back for tens of milliseconds, a whole call's round trip).
TEST_F(ConnectionTest, BothEndsSendSmallMessagesWithoutWaitingForTheAcknowledgement) {
  TestConn* client = NewClient();
  ASSERT_EQ(Connect(client, port), 0u);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  for (TestConn* end : {client, server}) {
    int noDelay = 0, size = sizeof noDelay;
    end->Enter();
    const w32::SOCKET s = end->socket;
    end->Leave();
    ASSERT_EQ(0, w32::getsockopt(s, w32::IPPROTO_TCP, w32::TCP_NODELAY, reinterpret_cast<char*>(&noDelay), &size));
    EXPECT_NE(0, noDelay) << (end == client ? "client" : "server");
  }
}

TEST_F(ConnectionTest, ClientHandshakeAndFrameTypesOnTheWire) {
  DWORD rawPort;
  w32::SOCKET listener = RawListen(rawPort);
  TestConn* client = NewClient();
  ASSERT_EQ(Connect(client, rawPort, 0, 0, 9), 0u);
  w32::SOCKET s = RawAccept(listener);

  // The client's first frame: 0x81, length 36, code 0, its version record.
  Bytes first;
  ASSERT_TRUE(RawRecv(s, 41, first));
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 9), (Bytes{0x81, 36, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(GetVersion(first.data() + 9).words[kVersionStreamClass], 9u);

  // User data sent before the handshake ends is held back.
  const size_t sizes[] = {255, 256, 65535, 65536};
  const std::uint8_t types[] = {1, 2, 2, 3};
  for (size_t i = 0; i < 4; ++i) ASSERT_EQ(client->Send(Pattern(sizes[i], 1).data(), sizes[i], sizes[i], false), 0u);

  ASSERT_TRUE(RawSend(s, Internal(imServerVersion, VersionPayload(9))));
  Bytes grant(12, 0);
  ASSERT_TRUE(RawSend(s, Internal(imAuthGranted, grant)));
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imClientReady));
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));

  for (size_t i = 0; i < 4; ++i) {
    Bytes t;
    ASSERT_TRUE(RawRecv(s, 1, t));
    ASSERT_EQ(t[0], types[i]) << sizes[i];
    Bytes len;
    ASSERT_TRUE(RawRecv(s, types[i] == 1 ? 1 : types[i] == 2 ? 2 : 4, len));
    DWORD n = len.size() == 1 ? len[0] : len.size() == 2 ? (len[0] | (len[1] << 8)) : GetLE32(len.data());
    ASSERT_EQ(n, sizes[i]);
    Bytes body;
    ASSERT_TRUE(RawRecv(s, n, body));
    EXPECT_EQ(body, Pattern(sizes[i], 1));
  }
}

// A message queued as the connection becomes ready, while the data held for
// the handshake still wait in the queue, leaves after them.
TEST_F(ConnectionTest, DataQueuedAsTheConnectionBecomesReadyFollowTheHeldData) {
  w32::SOCKET s = w32::INVALID_SOCKET;
  TestConn* client = ClientOfRawServer(s);
  ASSERT_NE(client, nullptr);
  const Bytes held = Pattern(100, 1), early = Pattern(100, 2), late = Pattern(100, 3);
  ASSERT_EQ(client->Send(held.data(), 100, 100, false), 0u);
  {
    std::lock_guard<std::mutex> l(client->probe->m);
    client->whenReady = [&] {
      client->Send(early.data(), 100, 100, false);
      client->Send(late.data(), 100, 100, false);
    };
  }
  ASSERT_NO_FATAL_FAILURE(GrantRawClient(s));
  for (const Bytes* expected : {&held, &early, &late}) {
    Bytes h, body;
    ASSERT_TRUE(RawRecv(s, 2, h));
    ASSERT_EQ(h, (Bytes{1, 100}));
    ASSERT_TRUE(RawRecv(s, 100, body));
    EXPECT_EQ(body, *expected);
  }
}

// User data an accepted connection sends before its client is ready (the
// version exchange and the grant already sent) leave as soon as the
// client's ready message arrives, without another send behind them.
TEST_F(ConnectionTest, DataAServerSendsBeforeTheClientIsReadyLeaveWhenItIs) {
  w32::SOCKET s = Keep(RawConnect(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawSend(s, Internal(imClientVersion, VersionPayload(0))));
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  ASSERT_EQ(code, static_cast<DWORD>(imServerVersion));
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  ASSERT_EQ(code, static_cast<DWORD>(imAuthGranted));
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  const Bytes early = Pattern(100, 4);
  ASSERT_EQ(server->Send(early.data(), 100, 100, false), 0u);
  // Nothing leaves while the client is not ready; the send's own kick has
  // run meanwhile.
  Bytes none;
  EXPECT_FALSE(RawRecv(s, 1, none, 300));
  ASSERT_TRUE(RawSend(s, Internal(imClientReady)));
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  Bytes h, body;
  ASSERT_TRUE(RawRecv(s, 2, h, 3000)) << "the held data stayed queued";
  ASSERT_EQ(h, (Bytes{1, 100}));
  ASSERT_TRUE(RawRecv(s, 100, body));
  EXPECT_EQ(body, early);
}

TEST_F(ConnectionTest, KeepAliveProbeIsAnswered) {
  w32::SOCKET s = Keep(RawClientHandshake(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  ASSERT_TRUE(RawSend(s, Internal(imKeepAlive)));
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imKeepAliveAnswer));
}

TEST_F(ConnectionTest, ForeignPeerIsIgnoredUntilValidationTimeEnds) {
  creator->durations[tiValidation] = 300;
  w32::SOCKET s = Keep(RawConnect(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RawSend(s, Bytes{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '0', '\r', '\n'}));
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(RawSend(s, Pattern(5000, 3)));  // discarded as well
  ASSERT_TRUE(RawSeesClose(s, kWaitMs));
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->terminated; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  std::lock_guard<std::mutex> l(server->probe->m);
  EXPECT_EQ(server->probe->reason, static_cast<DWORD>(foValidationTimeout));
  EXPECT_TRUE(server->probe->foreignSeen);
  EXPECT_TRUE(server->probe->messages.empty());
}

TEST_F(ConnectionTest, WatchdogEndsASilentPeerButNotAnAnsweringOne) {
  // A framed pair with keep-alive and time-outs stays up for several
  // watchdog periods, because the answers reset the watchdog. Its watchdog
  // waits for many keep-alive rounds, so that a thread held up on a loaded
  // machine does not end it.
  constexpr DWORD kPairWatchDog = 800;
  creator->durations[tiKeepAlive] = 50;
  creator->durations[tiWatchDog] = kPairWatchDog;
  creator->setOptions = coTimeouts | coKeepAlive;
  TestConn* client = NewClient();
  client->durations[tiKeepAlive] = 50;
  client->durations[tiWatchDog] = kPairWatchDog;
  ASSERT_EQ(Connect(client, port, coTimeouts | coKeepAlive), 0u);
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
  const auto pairReady = std::chrono::steady_clock::now();

  // A silent raw server: handshake answered, then nothing.
  DWORD rawPort;
  w32::SOCKET listener = RawListen(rawPort);
  TestConn* lonely = NewClient();
  lonely->durations[tiKeepAlive] = 50;
  lonely->durations[tiWatchDog] = 200;
  ASSERT_EQ(Connect(lonely, rawPort, coTimeouts | coKeepAlive), 0u);
  w32::SOCKET s = RawAccept(listener);
  Bytes first;
  ASSERT_TRUE(RawRecv(s, 41, first));
  ASSERT_TRUE(RawSend(s, Internal(imServerVersion, VersionPayload(0))));
  ASSERT_TRUE(RawSend(s, Internal(imAuthGranted, Bytes(12, 0))));
  ASSERT_TRUE(lonely->probe->Wait([&] { return lonely->probe->terminated; }));
  {
    std::lock_guard<std::mutex> l(lonely->probe->m);
    EXPECT_EQ(lonely->probe->reason, static_cast<DWORD>(foWatchDog));
    EXPECT_EQ(lonely->probe->error, stTimeout);
    EXPECT_GE(lonely->probe->keepAliveFailures, 1);
  }
  EXPECT_TRUE(RawSeesClose(s, kWaitMs));
  // Two of the pair's watchdog periods pass before it is looked at.
  std::this_thread::sleep_until(pairReady + std::chrono::milliseconds(2 * kPairWatchDog));
  EXPECT_FALSE(client->probe->terminated);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(server->probe->terminated);
}

TEST_F(ConnectionTest, SendQueueRefusesBeyondItsLimitAndRecovers) {
  w32::SOCKET s = w32::INVALID_SOCKET;
  TestConn* client = ClientOfRawServer(s);
  ASSERT_NE(client, nullptr);

  // Not ready yet: user data are held and count against the limit.
  Bytes block = Pattern(10000, 5);
  size_t accepted = 0;
  DWORD r = 0;
  for (int i = 0; i < 1000; ++i) {
    r = client->Send(block.data(), static_cast<DWORD>(block.size()), static_cast<DWORD>(block.size()), false);
    if (r != 0) break;
    ++accepted;
  }
  EXPECT_EQ(r, stQueueFull);
  EXPECT_GE(accepted * (block.size() + 3), 0x100000u);
  EXPECT_LE(accepted * (block.size() + 3), 0x100000u + 2 * (block.size() + 3));

  // Ready: the held data leave and the queue takes data again.
  ASSERT_NO_FATAL_FAILURE(GrantRawClient(s));
  for (size_t i = 0; i < accepted; ++i) {
    Bytes h, body;
    ASSERT_TRUE(RawRecv(s, 3, h));
    ASSERT_EQ(h, (Bytes{2, 0x10, 0x27}));
    ASSERT_TRUE(RawRecv(s, block.size(), body));
    ASSERT_EQ(body, block) << i;
  }
  EXPECT_EQ(SendRetrying(client, block), 0u);
  Bytes h, body;
  ASSERT_TRUE(RawRecv(s, 3, h));
  ASSERT_TRUE(RawRecv(s, block.size(), body));
  EXPECT_EQ(body, block);
}

TEST_F(ConnectionTest, PeerClosingMidFrameEndsTheConnectionCleanly) {
  w32::SOCKET s = RawClientHandshake(port);
  ASSERT_NE(s, w32::INVALID_SOCKET);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  Bytes frame = {3, 0xE8, 0x03, 0, 0};  // 1000 bytes announced
  Bytes part = Pattern(300, 2);
  frame.insert(frame.end(), part.begin(), part.end());
  ASSERT_TRUE(RawSend(s, frame));
  w32::closesocket(s);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->terminated; }));
  std::lock_guard<std::mutex> l(server->probe->m);
  EXPECT_EQ(server->probe->reason, static_cast<DWORD>(foClose));
  EXPECT_EQ(server->probe->error, 0u);
  EXPECT_TRUE(server->probe->messages.empty());
  EXPECT_EQ(server->probe->partial, part);
}

TEST_F(ConnectionTest, MalformedFramesEndOnlyThatConnection) {
  // A good connection that must survive every bad one.
  TestConn* client = NewClient();
  ASSERT_EQ(Connect(client, port), 0u);
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
  TestConn* good = creator->WaitAccepted(0);
  ASSERT_NE(good, nullptr);

  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"internal length beyond the internal buffer", {0x81, 0xA0, 0x86, 0x01, 0x00}},
      {"internal length without a code", {0x81, 2, 0, 0, 0, 0, 0}},
      {"internal body shorter than its code needs", {0x81, 8, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
      {"huge internal length", {0x81, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  size_t index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w32::SOCKET s = Keep(RawClientHandshake(port));
    ASSERT_NE(s, w32::INVALID_SOCKET);
    TestConn* server = creator->WaitAccepted(index++);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
    ASSERT_TRUE(RawSend(s, c.bytes));
    ASSERT_TRUE(server->probe->Wait([&] { return server->probe->terminated; }));
    {
      std::lock_guard<std::mutex> l(server->probe->m);
      EXPECT_EQ(server->probe->reason, static_cast<DWORD>(foReceive));
      EXPECT_EQ(server->probe->error, stBadFrame);
    }
    EXPECT_TRUE(RawSeesClose(s, kWaitMs));
  }
  Bytes m = Pattern(777, 9);
  ASSERT_EQ(SendRetrying(client, m), 0u);
  ASSERT_TRUE(good->probe->Wait([&] { return !good->probe->messages.empty(); }));
  EXPECT_EQ(good->probe->messages[0], m);
  EXPECT_FALSE(good->probe->terminated);
}

TEST_F(ConnectionTest, BytesWithAnUnknownFrameTypeAreDroppedAndTheConnectionGoesOn) {
  w32::SOCKET s = Keep(RawClientHandshake(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  // The bad byte and what arrives with it (here a whole good frame) are
  // dropped together.
  ASSERT_TRUE(RawSend(s, {0x04, 1, 2, 3, 4, 1, 1, 0x55}));
  // Once a keep-alive probe sent after them is answered, they have been
  // taken; a probe that arrived with them went with them, so ask again.
  bool answered = false;
  for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
    ASSERT_TRUE(RawSend(s, Internal(imKeepAlive)));
    Bytes h;
    if (!RawRecv(s, 5, h, 100)) continue;
    Bytes body;
    ASSERT_TRUE(RawRecv(s, GetLE32(h.data() + 1), body));
    answered = GetLE32(body.data()) == imKeepAliveAnswer;
  }
  ASSERT_TRUE(answered) << "the connection no longer answers";
  Bytes m = Pattern(300, 5);
  Bytes wire = {2, 0x2C, 0x01};
  wire.insert(wire.end(), m.begin(), m.end());
  ASSERT_TRUE(RawSend(s, wire));
  ASSERT_TRUE(server->probe->Wait([&] { return !server->probe->messages.empty(); }));
  std::lock_guard<std::mutex> l(server->probe->m);
  ASSERT_EQ(server->probe->messages.size(), 1u);
  EXPECT_EQ(server->probe->messages[0], m);
  EXPECT_FALSE(server->probe->terminated);
}

TEST_F(ConnectionTest, FramesSplitAcrossReceptionsAreReassembled) {
  w32::SOCKET s = Keep(RawClientHandshake(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  Bytes body = Pattern(700, 4);
  Bytes wire = {2, 0xBC, 0x02};
  wire.insert(wire.end(), body.begin(), body.end());
  wire.push_back(1);  // a second frame: 0 bytes
  wire.push_back(0);
  // One byte at a time, then the rest.
  for (size_t i = 0; i < 6; ++i) {
    ASSERT_TRUE(RawSend(s, Bytes{wire[i]}));
    w32::Sleep(5);
  }
  ASSERT_TRUE(RawSend(s, Bytes(wire.begin() + 6, wire.end())));
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->messages.size() >= 2; }));
  std::lock_guard<std::mutex> l(server->probe->m);
  EXPECT_EQ(server->probe->messages[0], body);
  EXPECT_TRUE(server->probe->messages[1].empty());
}

// A stream far larger than what one read notification takes (and than the
// socket buffers) arrives whole and in order, also when the receiver keeps
// the first frame and pauses reception while the peer goes on sending.
TEST_F(ConnectionTest, LongStreamArrivesWholeAcrossPauseAndReadBounds) {
  creator->holdBack = 1;
  w32::SOCKET s = Keep(RawClientHandshake(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  std::vector<Bytes> sent;
  Bytes wire;
  for (unsigned i = 0; i < 60; ++i) {
    sent.push_back(Pattern(i % 3 == 2 ? 100 : 65536, i));
    std::uint8_t header[16];
    DWORD h = EncodeUserHeader(static_cast<DWORD>(sent.back().size()), header);
    wire.insert(wire.end(), header, header + h);
    wire.insert(wire.end(), sent.back().begin(), sent.back().end());
  }
  bool sentAll = false;
  std::thread sender([&] { sentAll = RawSend(s, wire); });
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->heldCalls == 1; }));
  w32::Sleep(50);  // the peer fills the socket buffers meanwhile
  {
    std::lock_guard<std::mutex> l(server->probe->m);
    EXPECT_TRUE(server->probe->messages.empty());
  }
  server->SetFlowStatus(foReceive, faResume);
  bool all = server->probe->Wait([&] { return server->probe->messages.size() >= sent.size(); });
  sender.join();
  EXPECT_TRUE(sentAll);
  ASSERT_TRUE(all);
  std::lock_guard<std::mutex> l(server->probe->m);
  ASSERT_EQ(server->probe->messages.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(server->probe->messages[i], sent[i]) << i;
  EXPECT_FALSE(server->probe->terminated);
}

TEST_F(ConnectionTest, ClientThatSkipsItsAuthorisationIsNotReady) {
  // A peer that says "ready" without having been granted stays not ready,
  // and its user data are dropped.
  creator->setOptions = coAuthorization;
  w32::SOCKET s = Keep(RawConnect(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  ASSERT_TRUE(RawSend(s, Internal(imClientVersion, VersionPayload(0))));
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imServerVersion));
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imAuthRequest));
  ASSERT_TRUE(RawSend(s, Internal(imClientReady)));
  ASSERT_TRUE(RawSend(s, Bytes{1, 3, 'a', 'b', 'c'}));
  ASSERT_TRUE(RawSend(s, Internal(imKeepAlive)));
  ASSERT_TRUE(RawReadInternal(s, code, payload));  // processed in order after the data
  EXPECT_EQ(code, static_cast<DWORD>(imKeepAliveAnswer));
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(server->probe->ready);
  EXPECT_TRUE(server->probe->messages.empty());
}

TEST_F(ConnectionTest, ConnectByNameAndFailedLookup) {
  TestConn* byName = NewClient();
  byName->remoteAddress.sin_port = w32::htons(static_cast<w32::u_short>(port));
  EXPECT_EQ(byName->Init(nullptr, 0, 0, ifConnect, u"localhost", nullptr, 0, coSelfRelease, nullptr, nullptr),
            0u);
  ASSERT_TRUE(byName->probe->Wait([&] { return byName->probe->ready; }));
  EXPECT_EQ(w32::ntohl(byName->remoteAddress.sin_addr.s_addr), w32::INADDR_LOOPBACK);

  TestConn* dotted = NewClient();
  dotted->remoteAddress.sin_port = w32::htons(static_cast<w32::u_short>(port));
  EXPECT_EQ(dotted->Init(nullptr, 0, 0, ifConnect, u"127.0.0.1", nullptr, 0, coSelfRelease, nullptr, nullptr),
            0u);
  ASSERT_TRUE(dotted->probe->Wait([&] { return dotted->probe->ready; }));

  TestConn* nowhere = NewClient();
  EXPECT_EQ(nowhere->Init(nullptr, 0, 0, ifConnect, u"no-such-host.invalid", nullptr, 0, coSelfRelease,
                          nullptr, nullptr),
            0u);
  ASSERT_TRUE(nowhere->probe->Wait([&] { return nowhere->probe->terminated; }));
  EXPECT_EQ(nowhere->probe->reason, static_cast<DWORD>(foResolve));
  EXPECT_NE(nowhere->probe->error, 0u);

  TestConn* neither = NewClient();
  EXPECT_EQ(neither->Init(nullptr, 0, 0, ifConnect, nullptr, nullptr, 0, coSelfRelease, nullptr, nullptr),
            10014u);
}

TEST_F(ConnectionTest, RefusedConnectEndsWithConnectReason) {
  DWORD rawPort;
  RawListen(rawPort);
  w32::closesocket(rawSockets.back());
  rawSockets.pop_back();
  TestConn* c = NewClient();
  ASSERT_EQ(Connect(c, rawPort), 0u);
  ASSERT_TRUE(c->probe->Wait([&] { return c->probe->terminated; }));
  EXPECT_EQ(c->probe->reason, static_cast<DWORD>(foConnect));
  EXPECT_EQ(c->probe->error, 10061u);
}

TEST_F(ConnectionTest, DelayedSendGathersMessagesIntoOneSendCall) {
  DWORD rawPort;
  w32::SOCKET listener = RawListen(rawPort);
  TestConn* client = NewClient();
  // Long enough that the three sends below fall into one period even when
  // a loaded machine holds this thread back between them.
  client->durations[tiSend] = 1000;
  ASSERT_EQ(Connect(client, rawPort), 0u);
  w32::SOCKET s = RawAccept(listener);
  Bytes first;
  ASSERT_TRUE(RawRecv(s, 41, first));
  ASSERT_TRUE(RawSend(s, Internal(imServerVersion, VersionPayload(0))));
  ASSERT_TRUE(RawSend(s, Internal(imAuthGranted, Bytes(12, 0))));
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
  // The peer has every byte the client sent so far; its thread may still be
  // counting the last send call.
  const std::uint64_t handshake = first.size() + 5 + 4 + payload.size();  // header, code, payload
  int before;
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->countedBytes == handshake; }));
  {
    std::lock_guard<std::mutex> l(client->probe->m);
    before = client->probe->sendCalls;
  }
  const Bytes a = {'a'}, b = {'b', 'b'}, c = {'c', 'c', 'c'};
  for (const Bytes* m : {&a, &b, &c}) ASSERT_EQ(client->Send(m->data(), m->size(), m->size(), false), 0u);
  Bytes wire;
  ASSERT_TRUE(RawRecv(s, 12, wire));
  EXPECT_EQ(wire, (Bytes{1, 1, 'a', 1, 2, 'b', 'b', 1, 3, 'c', 'c', 'c'}));
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->countedBytes == handshake + wire.size(); }));
  std::lock_guard<std::mutex> l(client->probe->m);
  EXPECT_EQ(client->probe->sendCalls - before, 1);
}

// Sent at once by the queuing thread, each message (header and body) goes
// out in a single send call.
TEST_F(ConnectionTest, ImmediateSendPutsEachMessageOutInOneSendCall) {
  DWORD rawPort;
  w32::SOCKET listener = RawListen(rawPort);
  TestConn* client = NewClient();
  ASSERT_EQ(Connect(client, rawPort, coImmediateSend, coDelayedSend), 0u);
  w32::SOCKET s = RawAccept(listener);
  Bytes first;
  ASSERT_TRUE(RawRecv(s, 41, first));
  ASSERT_TRUE(RawSend(s, Internal(imServerVersion, VersionPayload(0))));
  ASSERT_TRUE(RawSend(s, Internal(imAuthGranted, Bytes(12, 0))));
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
  // The peer has every byte the client sent so far; its thread may still be
  // counting the last send call.
  const std::uint64_t handshake = first.size() + 5 + 4 + payload.size();  // header, code, payload
  int before;
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->countedBytes == handshake; }));
  {
    std::lock_guard<std::mutex> l(client->probe->m);
    before = client->probe->sendCalls;
  }
  const Bytes small = Pattern(7, 1), large = Pattern(3000, 2);
  Bytes expected = {1, 7};
  expected.insert(expected.end(), small.begin(), small.end());
  expected.insert(expected.end(), {2, 0xB8, 0x0B});
  expected.insert(expected.end(), large.begin(), large.end());
  for (const Bytes* m : {&small, &large}) {
    ASSERT_EQ(client->Send(m->data(), static_cast<DWORD>(m->size()), static_cast<DWORD>(m->size()), false), 0u);
  }
  Bytes wire;
  ASSERT_TRUE(RawRecv(s, expected.size(), wire));
  EXPECT_EQ(wire, expected);
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->countedBytes == handshake + wire.size(); }));
  std::lock_guard<std::mutex> l(client->probe->m);
  EXPECT_EQ(client->probe->sendCalls - before, 2);
}

TEST_F(ConnectionTest, ReceiveIntoACallersBlockSpansFrames) {
  w32::SOCKET s = Keep(RawClientHandshake(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  static std::uint8_t block[100];
  ASSERT_EQ(server->ReceiveIntoBuffer2(block, sizeof block), 0u);
  Bytes f1 = Pattern(60, 1), f2 = Pattern(50, 2);
  Bytes wire = {1, 60};
  wire.insert(wire.end(), f1.begin(), f1.end());
  wire.push_back(1);
  wire.push_back(50);
  wire.insert(wire.end(), f2.begin(), f2.end());
  ASSERT_TRUE(RawSend(s, wire));
  ASSERT_TRUE(server->probe->Wait([&] { return !server->probe->blocks.empty() && !server->probe->messages.empty(); }));
  std::lock_guard<std::mutex> l(server->probe->m);
  Bytes expect(f1);
  expect.insert(expect.end(), f2.begin(), f2.begin() + 40);
  EXPECT_EQ(server->probe->blocks[0], expect);
  // The last 10 bytes of the second frame go to the receiver, as the end
  // of that frame.
  ASSERT_EQ(server->probe->messages.size(), 1u);
  EXPECT_EQ(server->probe->messages[0], Bytes(f2.begin() + 40, f2.end()));
}

TEST_F(ConnectionTest, RawConnectionCarriesBytesWithoutFrames) {
  DWORD rawPort;
  w32::SOCKET listener = RawListen(rawPort);
  TestConn* client = NewClient();
  ASSERT_EQ(Connect(client, rawPort, 0, coFramed), 0u);
  w32::SOCKET s = RawAccept(listener);
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
  Bytes out = Pattern(3000, 7);
  ASSERT_EQ(SendRetrying(client, out), 0u);
  Bytes got;
  ASSERT_TRUE(RawRecv(s, out.size(), got));
  EXPECT_EQ(got, out);
  // Raw bytes arrive with no frame remainder: the receiver sees pieces.
  Bytes in = Pattern(500, 8);
  ASSERT_TRUE(RawSend(s, in));
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->partial.size() >= in.size(); }));
  std::lock_guard<std::mutex> l(client->probe->m);
  EXPECT_EQ(client->probe->partial, in);
}

TEST_F(ConnectionTest, AuthorisationDialogueOverTheWire) {
  creator->setOptions = coAuthorization;
  // Stream class 7 is granted at once even with coAuthorization.
  {
    w32::SOCKET s = Keep(RawConnect(port));
    ASSERT_TRUE(RawSend(s, Internal(imClientVersion, VersionPayload(7))));
    DWORD code;
    Bytes payload;
    ASSERT_TRUE(RawReadInternal(s, code, payload));
    EXPECT_EQ(code, static_cast<DWORD>(imServerVersion));
    EXPECT_EQ(GetVersion(payload.data()).words[kVersionStreamClass], 7u);
    ASSERT_TRUE(RawReadInternal(s, code, payload));
    EXPECT_EQ(code, static_cast<DWORD>(imAuthGranted));
  }
  // Any other class is asked; the default authoriser accepts no
  // credentials: the first answer and three more, then a refusal.
  w32::SOCKET s = Keep(RawConnect(port));
  ASSERT_TRUE(RawSend(s, Internal(imClientVersion, VersionPayload(0))));
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imServerVersion));
  Bytes answer(12 + 512, 0);
  answer[12] = 'u';
  answer[12 + 256] = 'p';
  std::vector<DWORD> codes;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(RawReadInternal(s, code, payload));
    codes.push_back(code);
    if (code != imAuthRequest) break;
    ASSERT_TRUE(RawSend(s, Internal(imAuthAnswer, answer)));
  }
  EXPECT_EQ(codes, (std::vector<DWORD>{5, 5, 5, 5, 6}));
  // A client that answers on after the refusal gets its answers checked no
  // more: nothing comes back, neither a grant nor another refusal.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RawSend(s, Internal(imAuthAnswer, answer)));
  Bytes more;
  EXPECT_FALSE(RawRecv(s, 1, more, 300));
  // The client gives up: the server ends the connection.
  ASSERT_TRUE(RawSend(s, Internal(imAuthKill, Bytes(12, 0))));
  TestConn* server = creator->WaitAccepted(1);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->terminated; }));
  EXPECT_EQ(server->probe->reason, static_cast<DWORD>(foAuthorization));
  EXPECT_FALSE(server->probe->ready);
}

// A server authoriser that grants the connection at once and then asks for
// an item of its own (scope 5). It refuses every credential but would let
// the client try for ever: the connection's own limit must stop it.
class ItemAuthorizer : public CAuthorizer {
 public:
  static constexpr DWORD kItemScope = 5;
  std::atomic<int> checked{0};
  DWORD srvAuthorize(TAuthorizeData& data) override {
    return data.scope == kScopeConnection ? stAuthorized : stAskAuthorization;
  }
  void srvAuthorized(TAuthorizeData& data) override {
    if (data.scope != kScopeConnection) return;
    TAuthorizeData item = data;
    item.scope = kItemScope;
    item.item = 77;
    srvAuthorizeInternal(item);
  }
  DWORD srvCheckAuthorization(TAuthorizeData&, DWORD, const char16_t*, DWORD, const char16_t*) override {
    ++checked;
    return stAuthorizationRefused;
  }
  bool srvRepeatAuthorization(TAuthorizeData&) override { return true; }
};

TEST_F(ConnectionTest, ItemAnswersAreCheckedOnlyForOpenQuestionsAndALimitedNumberOfTimes) {
  // Outlives the connections, which the fixture ends after the test.
  static ItemAuthorizer items;
  static const bool initialised = (items.Init(nullptr), true);
  ASSERT_TRUE(initialised);
  items.checked = 0;
  creator->authorizer = &items;
  creator->setOptions = coAuthorization;
  w32::SOCKET s = Keep(RawConnect(port));
  ASSERT_TRUE(RawSend(s, Internal(imClientVersion, VersionPayload(0))));
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imServerVersion));
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imAuthGranted));
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  ASSERT_EQ(code, static_cast<DWORD>(imAuthRequest));
  EXPECT_EQ(GetLE32(payload.data()), ItemAuthorizer::kItemScope);
  EXPECT_EQ(GetLE32(payload.data() + 4), 77u);
  auto answer = [](DWORD scope) {
    Bytes a(12 + 512, 0);
    a[0] = static_cast<std::uint8_t>(scope);
    a[4] = 77;
    a[12] = 'u';
    a[12 + 256] = 'p';
    return Internal(imAuthAnswer, a);
  };
  // An answer for a scope the server never asked about is not checked.
  ASSERT_TRUE(RawSend(s, answer(9)));
  // The asked scope gets the first answer and three more, then a refusal.
  std::vector<DWORD> codes;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(RawSend(s, answer(ItemAuthorizer::kItemScope)));
    ASSERT_TRUE(RawReadInternal(s, code, payload));
    EXPECT_EQ(GetLE32(payload.data()), ItemAuthorizer::kItemScope);
    codes.push_back(code);
    if (code != imAuthRequest) break;
  }
  EXPECT_EQ(codes, (std::vector<DWORD>{5, 5, 5, 6}));
  EXPECT_EQ(items.checked.load(), 4);
  // Later answers for the refused scope are ignored.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RawSend(s, answer(ItemAuthorizer::kItemScope)));
  Bytes more;
  EXPECT_FALSE(RawRecv(s, 1, more, 300));
  EXPECT_EQ(items.checked.load(), 4);
  // The connection itself stays usable.
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(RawSend(s, Internal(imClientReady)));
  EXPECT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  EndForGood(server);
}

// A server that floods a client with requests cannot make it keep more
// than a few for its window: the rest are refused, and a request repeated
// before the window took the first one adds nothing.
TEST_F(ConnectionTest, ClientKeepsABoundedNumberOfRequestsForItsWindow) {
  // A window in the test thread that collects the requests it is posted.
  struct Inbox : vwthread::CMessageHandler {
    std::vector<CAuthorizeData*> requests;
    ~Inbox() override {
      if (Hwnd() != nullptr) Done();  // also when an assertion ended the test early
    }
    bool ReceiveMsg(UINT msg, WPARAM w, LPARAM l, LRESULT& r) override {
      if (CMessageHandler::ReceiveMsg(msg, w, l, r)) return true;
      if (msg != cmAuthorizationRequested) return false;
      requests.push_back(reinterpret_cast<CAuthorizeData*>(l));
      r = 0;
      return true;
    }
    void PumpUntil(size_t n, int ms = kWaitMs) {
      auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
      w32::MSG m;
      while (requests.size() < n && std::chrono::steady_clock::now() < end) {
        if (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE))
          w32::DispatchMessageW(&m);
        else
          w32::Sleep(2);
      }
    }
  } inbox;
  ASSERT_EQ(inbox.Init(), 0u);
  static CAuthorizer ui;  // outlives the connection, which the fixture ends
  ui.Init(inbox.Hwnd());

  DWORD rawPort;
  w32::SOCKET listener = RawListen(rawPort);
  TestConn* client = NewClient();
  w32::sockaddr_in a = Loopback(rawPort);
  ASSERT_EQ(client->Init(nullptr, 0, 0, ifConnect, nullptr, &a, 0, coSelfRelease, nullptr, &ui), 0u);
  w32::SOCKET s = RawAccept(listener);
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  ASSERT_EQ(code, static_cast<DWORD>(imClientVersion));
  ASSERT_TRUE(RawSend(s, Internal(imServerVersion, VersionPayload(0))));
  auto request = [](DWORD scope) {
    Bytes r(12 + 256, 0);
    r[0] = static_cast<std::uint8_t>(scope);
    return Internal(imAuthRequest, r);
  };
  const DWORD kFlood = kMaxPendingAuthRequests + 4;
  for (DWORD scope = 1; scope <= kFlood; ++scope) ASSERT_TRUE(RawSend(s, request(scope)));
  ASSERT_TRUE(RawSend(s, request(1)));  // the window has not taken it yet
  for (DWORD scope = kMaxPendingAuthRequests + 1; scope <= kFlood; ++scope) {
    ASSERT_TRUE(RawReadInternal(s, code, payload));
    EXPECT_EQ(code, static_cast<DWORD>(imAuthKill));
    EXPECT_EQ(GetLE32(payload.data()), scope);
  }
  Bytes more;
  EXPECT_FALSE(RawRecv(s, 1, more, 300));
  ui.pending.Lock();
  EXPECT_EQ(ui.pending.count, kMaxPendingAuthRequests);
  ui.pending.Unlock();

  // The window gets each kept request once.
  inbox.PumpUntil(kMaxPendingAuthRequests);
  inbox.PumpUntil(kMaxPendingAuthRequests + 1, 200);  // a surplus one would show here
  std::vector<DWORD> scopes;
  for (CAuthorizeData* rec : inbox.requests) {
    TAuthorizeData d;
    ASSERT_TRUE(ui.cliGetData(rec, d));
    scopes.push_back(d.scope);
  }
  std::vector<DWORD> expected;
  for (DWORD scope = 1; scope <= kMaxPendingAuthRequests; ++scope) expected.push_back(scope);
  EXPECT_EQ(scopes, expected);
  // The window hands back all but the request for scope 2. Once the window
  // has taken a request, the same question asked again is a new one and
  // reaches the window, though the first is not handed back yet.
  for (CAuthorizeData* rec : inbox.requests)
    if (rec != inbox.requests[1]) ui.cliDataProcessed(rec);
  ASSERT_TRUE(RawSend(s, request(2)));
  inbox.PumpUntil(kMaxPendingAuthRequests + 1);
  ASSERT_EQ(inbox.requests.size(), kMaxPendingAuthRequests + 1);
  TAuthorizeData d;
  ASSERT_TRUE(ui.cliGetData(inbox.requests.back(), d));
  EXPECT_EQ(d.scope, 2u);
  ui.cliDataProcessed(inbox.requests[1]);
  ui.cliDataProcessed(inbox.requests.back());
  EXPECT_TRUE(ui.pending.IsEmpty());

  EndForGood(client);
  ui.Done();
  inbox.Done();
}

TEST_F(ConnectionTest, PeerCloseWaitsUntilKeptDataAreProcessed) {
  creator->holdBack = 1;
  w32::SOCKET s = RawClientHandshake(port);
  ASSERT_NE(s, w32::INVALID_SOCKET);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  Bytes m = Pattern(200, 6);
  Bytes wire = {1, 200};
  wire.insert(wire.end(), m.begin(), m.end());
  ASSERT_TRUE(RawSend(s, wire));
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->heldCalls == 1; }));
  w32::closesocket(s);
  // Reception is paused with the frame kept: the close waits.
  EXPECT_FALSE(server->probe->Wait([&] { return server->probe->terminated; }, 300));
  EXPECT_TRUE(server->CStatusRequired(csReceivePaused | csClosePending));
  server->SetFlowStatus(foReceive, faResume);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->terminated; }));
  std::lock_guard<std::mutex> l(server->probe->m);
  EXPECT_EQ(server->probe->reason, static_cast<DWORD>(foClose));
  ASSERT_EQ(server->probe->messages.size(), 1u);
  EXPECT_EQ(server->probe->messages[0], m);
}


// Messages queued by several outside threads while the connection keeps
// draining its queue all arrive, each thread's in its own order: a send
// that lands while the queue is declared empty is not forgotten.
class ManySenders : public ConnectionTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(ManySenders, SendsDuringDrainingAllArrive) {
  TestConn* client = NewClient();
  creator->clearOptions = coDelayedSend;
  ASSERT_EQ(Connect(client, port, GetParam(), coDelayedSend), 0u);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));

  constexpr int kThreads = 6, kEach = 400;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        Bytes m(100, static_cast<std::uint8_t>(t));
        m[1] = static_cast<std::uint8_t>(i & 0xFF);
        m[2] = static_cast<std::uint8_t>(i >> 8);
        if (SendRetrying(client, m) != 0u) return;
        if (i % 50 == 0) std::this_thread::yield();
      }
    });
  }
  for (auto& s : senders) s.join();
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->messages.size() >= kThreads * kEach; }))
      << "arrived: " << server->probe->messages.size();
  std::lock_guard<std::mutex> l(server->probe->m);
  int next[kThreads] = {};
  for (const Bytes& m : server->probe->messages) {
    ASSERT_EQ(m.size(), 100u);
    ASSERT_LT(m[0], kThreads);
    EXPECT_EQ(m[1] | (m[2] << 8), next[m[0]]++) << "thread " << int(m[0]);
  }
}

// Sent by the connection's thread, and by the queuing threads themselves.
INSTANTIATE_TEST_SUITE_P(Modes, ManySenders, ::testing::Values(DWORD{0}, coImmediateSend));

// Finalising a connection from another thread while its own thread is in
// the middle of a received message waits for that message: the receive
// buffer is not released under it.
TEST_F(ConnectionTest, FinalizeFromAnotherThreadWaitsForTheMessageInHand) {
  w32::SOCKET s = Keep(RawClientHandshake(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  server->stallMs = 300;
  Bytes m = Pattern(200, 9);
  Bytes wire = {1, 200};
  wire.insert(wire.end(), m.begin(), m.end());
  ASSERT_TRUE(RawSend(s, wire));
  auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(kWaitMs));
  while (!server->inStall.load() && std::chrono::steady_clock::now() < end) w32::Sleep(1);
  ASSERT_TRUE(server->inStall.load());
  server->Finalize();
  EXPECT_FALSE(server->inStall.load()) << "finalised while a message was being handled";
  EXPECT_TRUE(RawSeesClose(s, kWaitMs));
  {
    std::lock_guard<std::mutex> l(creator->m);
    creator->accepted.clear();
  }
  server->DelayedDoneAndFree(true, true);
}

// What is queued leaves with SendQueued on the calling thread while the
// connection's own thread is busy with a message (its send kick waits
// behind it), and leaves once: the data sent after the busy spell follow
// it directly on the wire.
TEST_F(ConnectionTest, SendQueuedPutsTheQueueOnTheWireWhileTheConnectionsThreadIsBusy) {
  w32::SOCKET s = Keep(RawClientHandshake(port));
  ASSERT_NE(s, w32::INVALID_SOCKET);
  TestConn* server = creator->WaitAccepted(0);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->probe->Wait([&] { return server->probe->ready; }));
  server->stallMs = static_cast<int>(testkit::Scaled(std::chrono::milliseconds(3000)).count());
  ASSERT_TRUE(RawSend(s, {1, 1, 0}));
  auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(kWaitMs));
  while (!server->inStall.load() && std::chrono::steady_clock::now() < end) w32::Sleep(1);
  ASSERT_TRUE(server->inStall.load());

  const Bytes first = Pattern(300, 3), second = Pattern(20, 4);
  ASSERT_EQ(0u, server->Send(first.data(), DWORD(first.size()), DWORD(first.size()), false));
  ASSERT_EQ(0u, server->SendQueued());
  Bytes wire;
  // Within the stall: the bytes did not wait for the connection's thread.
  ASSERT_TRUE(RawRecv(s, 3 + first.size(), wire, 2000));
  EXPECT_TRUE(server->inStall.load()) << "the stall ended before the bytes came: nothing shown";
  EXPECT_EQ(Bytes({2, 0x2C, 0x01}), Bytes(wire.begin(), wire.begin() + 3));
  EXPECT_EQ(first, Bytes(wire.begin() + 3, wire.end()));

  ASSERT_TRUE(server->probe->Wait([&] { return !server->inStall.load(); }));
  ASSERT_EQ(0u, server->Send(second.data(), DWORD(second.size()), DWORD(second.size()), false));
  ASSERT_TRUE(RawRecv(s, 2 + second.size(), wire));
  EXPECT_EQ(Bytes({1, 20}), Bytes(wire.begin(), wire.begin() + 2));
  EXPECT_EQ(second, Bytes(wire.begin() + 2, wire.end()));
}

// Authorisation messages that arrive before the version exchange are out of
// order and ignored by both ends: a server does not start a dialogue with a
// peer that has not said who it is, and a client does not become ready on a
// grant from a server that has not answered its version.
TEST_F(ConnectionTest, AuthorisationBeforeTheVersionExchangeIsIgnored) {
  creator->setOptions = coAuthorization;
  {
    w32::SOCKET s = Keep(RawConnect(port));
    ASSERT_NE(s, w32::INVALID_SOCKET);
    Bytes answer(12 + 512, 0);
    answer[12] = 'u';
    answer[12 + 256] = 'p';
    // A first frame of user data with zeros where a code would be passes
    // the detection of a framed peer.
    ASSERT_TRUE(RawSend(s, Bytes{1, 7, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(RawSend(s, Internal(imAuthAnswer, answer)));
    ASSERT_TRUE(RawSend(s, Internal(imAuthKill, Bytes(12, 0))));
    ASSERT_TRUE(RawSend(s, Internal(imClientReady)));
    ASSERT_TRUE(RawSend(s, Internal(imClientVersion, VersionPayload(0))));
    DWORD code;
    Bytes payload;
    ASSERT_TRUE(RawReadInternal(s, code, payload));
    EXPECT_EQ(code, static_cast<DWORD>(imServerVersion));
    ASSERT_TRUE(RawReadInternal(s, code, payload));
    EXPECT_EQ(code, static_cast<DWORD>(imAuthRequest));
    TestConn* server = creator->WaitAccepted(0);
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(server->probe->ready);
    EXPECT_FALSE(server->probe->terminated);
  }
  DWORD rawPort;
  w32::SOCKET listener = RawListen(rawPort);
  TestConn* client = NewClient();
  ASSERT_EQ(Connect(client, rawPort), 0u);
  w32::SOCKET s = RawAccept(listener);
  DWORD code;
  Bytes payload;
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imClientVersion));
  ASSERT_TRUE(RawSend(s, Internal(imAuthGranted, Bytes(12, 0))));
  EXPECT_FALSE(client->probe->Wait([&] { return client->probe->ready; }, 300));
  ASSERT_TRUE(RawSend(s, Internal(imServerVersion, VersionPayload(0))));
  ASSERT_TRUE(RawSend(s, Internal(imAuthGranted, Bytes(12, 0))));
  ASSERT_TRUE(RawReadInternal(s, code, payload));
  EXPECT_EQ(code, static_cast<DWORD>(imClientReady));
  EXPECT_TRUE(client->probe->Wait([&] { return client->probe->ready; }));
}

// A manager whose termination report is held until the test lets it go.
class HoldingManager : public CConnectionCreator {
 public:
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  std::atomic<bool> left{false};
  void ConnectionTerminated(CConnection*, DWORD, DWORD, bool) override {
    inside = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!release && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    left = true;
  }
};

// A connection's end reports to its manager on the connection's thread
// while the owner lets go of the connection and ends the manager on
// another: the manager's wait for reports returns only after the report
// has left it, and a later end reports to nobody.
TEST(ConnectionManagerLink, AManagerWaitsForAReportUnderWayBeforeItGoes) {
  HoldingManager manager;
  CConnection c;
  c.options |= coNotifyManager;
  c.status.store(csConnected);
  c.AssignConnectionManager(&manager);
  std::thread ending([&] { c.TerminateConnection(foClose, 0, false, true); });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!manager.inside && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  if (!manager.inside) manager.release = true;
  ASSERT_TRUE(manager.inside.load()) << (ending.join(), "the end never reached the manager");

  std::atomic<bool> waited{false};
  std::atomic<bool> leftBefore{false};
  std::thread owner([&] {
    c.AssignConnectionManager(nullptr);
    manager.WaitForReports();
    leftBefore = manager.left.load();
    waited = true;
  });
  const auto grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (!waited && std::chrono::steady_clock::now() < grace) std::this_thread::yield();
  EXPECT_FALSE(waited.load()) << "the wait ended while the report was inside";
  manager.release = true;
  ending.join();
  owner.join();
  EXPECT_TRUE(leftBefore.load());
  manager.inside = false;
  c.status.store(csConnected);
  c.TerminateConnection(foClose, 0, false, true);
  EXPECT_FALSE(manager.inside.load());
}

}  // namespace
