// IPC channels and batch connections on loopback: the order of their
// reports as messages and as queued records, fetching frame bodies, frames
// too large for the receive buffer, and the stream cipher on the wire.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ipc_testutil.h"
#include "ipclink/buffers.h"
#include "ipclink/cipherer.h"
#include "ipclink/frame.h"

namespace {

using namespace ipctest;
using vnet::CBatchConnection;
using vnet::CNotifyData;

std::vector<std::uint8_t> BodyPattern(DWORD n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (DWORD k = 0; k < n; ++k) v[k] = static_cast<std::uint8_t>(seed + k * 31 + (k >> 8));
  return v;
}

// Fetches the body a neReceived announced, the way the owner does: the
// length first, then the whole body.
std::vector<std::uint8_t> Fetch(CBatchConnection* c) {
  DWORD n = 0;
  c->GetReceivedData(nullptr, 0, n);
  std::vector<std::uint8_t> body(n);
  DWORD got = 0;
  c->GetReceivedData(body.data(), n, got);
  body.resize(got);
  return body;
}

// State of a connection for failure messages.
std::string Describe(CBatchConnection* c) {
  c->Enter();
  DWORD queued = 0;
  for (vlist::CListElem* e = c->sendQueue.first; e != nullptr; e = e->next)
    queued += static_cast<vnet::CIOBuffer*>(e)->Occupied();
  char text[160];
  std::snprintf(text, sizeof text, "status %08X queued %u received %u parse %u remainder %u",
                static_cast<unsigned>(c->status.load()), queued,
                c->receiveBuffer != nullptr ? c->receiveBuffer->Occupied() : 0u, c->parseState,
                c->frameRemainder);
  c->Leave();
  return text;
}

class Channel : public LoopbackServer {};

TEST_F(Channel, ReportsAsMessagesInOrderAndDeliversFrames) {
  // Asynchronous connect (flags 4) reports neConnected before neReady; a
  // blocking one (flags 0) only neReady.
  struct Case {
    DWORD flags;
    std::vector<DWORD> start;
  } cases[] = {
      {ipclink::ocAsynchronous, {vnet::neConnected, vnet::neReady}},
      {0, {vnet::neReady}},
      {ipclink::ocAsynchronous | ipclink::ocCipher | ipclink::ocCopying,
       {vnet::neConnected, vnet::neReady}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.flags);
    creator->setOptions = (tc.flags & ipclink::ocCipher) ? vnet::coCipher : 0;
    TestWindow window;
    ASSERT_EQ(0u, window.Init());
    TReportLog log;
    window.onMessage = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM l) {
      if (msg == vnet::cmBatchNotify) log.Take(l);
    };
    CBatchConnection* ch = nullptr;
    DWORD r = ipclink::OpenLocalIPCChannel(tc.flags, 1, 0, port, nullptr, nullptr, window.Hwnd(),
                                           vnet::cmBatchNotify, nullptr, ch);
    ASSERT_TRUE(r == 0 || r == 10035) << r;
    ASSERT_NE(nullptr, ch);
    log.connection = ch;
    ASSERT_TRUE(PumpUntil([&] { return log.Has(vnet::neReady); }));
    EXPECT_EQ(tc.start, log.Main());

    CBatchConnection* srv = WaitAccepted();
    ASSERT_NE(nullptr, srv);
    CNotifyData d;
    ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neReady, d));

    // A 300-byte frame, then two frames sent back to back: each is
    // reported with its length and fetched whole, in order.
    log.reports.clear();
    auto a = BodyPattern(300, 1), b = BodyPattern(100, 2), c = BodyPattern(200, 3);
    ASSERT_EQ(0u, srv->Send(a.data(), 300, 300, false));
    ASSERT_TRUE(PumpUntil([&] { return log.Has(vnet::neReceived); }));
    ASSERT_EQ(1u, log.Main().size());
    EXPECT_EQ(300u, log.reports.back().second);
    EXPECT_EQ(a, Fetch(ch));
    log.reports.clear();
    ASSERT_EQ(0u, srv->Send(b.data(), 100, 100, false));
    ASSERT_EQ(0u, srv->Send(c.data(), 200, 200, false));
    ASSERT_TRUE(PumpUntil([&] { return log.Has(vnet::neReceived); }));
    EXPECT_EQ(100u, log.reports.back().second);
    EXPECT_EQ(b, Fetch(ch));
    log.reports.clear();
    ASSERT_TRUE(PumpUntil([&] { return log.Has(vnet::neReceived); }));
    EXPECT_EQ(200u, log.reports.back().second);
    EXPECT_EQ(c, Fetch(ch));

    // The other way: the send queue's drain is reported (neSent, or
    // neWritten for a copying channel) and the server gets the frame.
    log.reports.clear();
    std::string text = "channel to server";
    ASSERT_EQ(0u, ch->Send(text.data(), static_cast<DWORD>(text.size()), static_cast<DWORD>(text.size()),
                           false));
    const DWORD drainEvent = (tc.flags & ipclink::ocCopying) ? vnet::neWritten : vnet::neSent;
    ASSERT_TRUE(PumpUntil([&] { return log.Has(drainEvent); }));
    EXPECT_FALSE(log.Has((tc.flags & ipclink::ocCopying) ? vnet::neSent : vnet::neWritten));
    ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neReceived, d));
    EXPECT_EQ(text.size(), d.value);
    auto got = Fetch(srv);
    EXPECT_EQ(text, std::string(got.begin(), got.end()));

    // The server ends the connection: the channel reports neTerminated and
    // stays its owner's to close.
    log.reports.clear();
    srv->Terminate(vnet::foClose, false, true);
    ASSERT_TRUE(PumpUntil([&] { return log.Has(vnet::neTerminated); }));
    EXPECT_TRUE(PumpUntil([&] { return !ch->CStatusRequired(vnet::csConnected); }));
    EXPECT_EQ(0u, ipclink::CloseIPCChannel(0, ch));
    EXPECT_EQ(nullptr, ch);
    {
      std::lock_guard<std::mutex> g(creator->m);
      creator->accepted.clear();
    }
    ipclink::CloseIPCChannel(0, srv);
    // Both connections have left their threads: the records they posted
    // to the window are all queued, and are taken before it goes.
    EXPECT_TRUE(DrainMessages());
    window.Done();
  }
}

TEST_F(Channel, ReportsAsSignalledEventsInOrder) {
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  CBatchConnection* ch = nullptr;
  DWORD r = ipclink::OpenLocalIPCChannel(ipclink::ocAsynchronous, 1, 0, port, nullptr, nullptr, nullptr,
                                         0, ev, ch);
  ASSERT_TRUE(r == 0 || r == 10035) << r;
  std::vector<DWORD> seen;
  CNotifyData d;
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReady, d, &seen));
  std::vector<DWORD> main;
  for (DWORD e : seen)
    if (e != vnet::neSent) main.push_back(e);
  EXPECT_EQ((std::vector<DWORD>{vnet::neConnected, vnet::neReady}), main);
  EXPECT_EQ(ch, d.connection);

  CBatchConnection* srv = WaitAccepted();
  ASSERT_NE(nullptr, srv);
  ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neReady, d));
  auto body = BodyPattern(1000, 9);
  ASSERT_EQ(0u, srv->Send(body.data(), 1000, 1000, false));
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReceived, d)) << Describe(srv) << " / " << Describe(ch);
  EXPECT_EQ(1000u, d.value);
  // A partial fetch keeps reception paused until the rest is taken.
  std::vector<std::uint8_t> got(1000);
  DWORD n = 0;
  ch->GetReceivedData(got.data(), 400, n);
  EXPECT_EQ(400u, n);
  ch->GetReceivedData(nullptr, 0, n);
  EXPECT_EQ(600u, n);
  ch->GetReceivedData(got.data() + 400, 600, n);
  EXPECT_EQ(600u, n);
  EXPECT_EQ(body, got);
  auto next = BodyPattern(50, 4);
  ASSERT_EQ(0u, srv->Send(next.data(), 50, 50, false));
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReceived, d));
  EXPECT_EQ(next, Fetch(ch));

  srv->Terminate(vnet::foClose, false, true);
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neTerminated, d));
  ipclink::CloseIPCChannel(0, ch);
  w32::CloseHandle(ev);
}

TEST_F(Channel, FrameLargerThanTheReceiveBufferIsRefused) {
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  CBatchConnection* ch = nullptr;
  ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, nullptr, nullptr, 0, ev, ch));
  CNotifyData d;
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReady, d));
  CBatchConnection* srv = WaitAccepted();
  ASSERT_NE(nullptr, srv);
  ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neReady, d));

  // A body of the largest size taken arrives whole.
  const DWORD limit = vnet::kBatchReceiveLimit;
  auto fits = BodyPattern(limit, 5);
  ASSERT_EQ(0u, srv->Send(fits.data(), limit, limit, false));
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReceived, d)) << Describe(srv) << " / " << Describe(ch);
  EXPECT_EQ(limit, d.value);
  EXPECT_EQ(fits, Fetch(ch));

  // One byte more ends the channel with "message too long" instead of
  // stalling it or growing its buffer further.
  auto big = BodyPattern(limit + 1, 6);
  ASSERT_EQ(0u, srv->Send(big.data(), limit + 1, limit + 1, false));
  std::vector<DWORD> seen;
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neTerminated, d, &seen)) << Describe(srv) << " / " << Describe(ch);
  EXPECT_EQ(vnet::kFrameTooLarge, d.value);
  for (DWORD e : seen) EXPECT_NE(static_cast<DWORD>(vnet::neReceived), e);
  EXPECT_TRUE(PumpUntil([&] { return !ch->CStatusRequired(vnet::csConnected); }));
  DWORD n = 7;
  ch->GetReceivedData(nullptr, 0, n);
  EXPECT_EQ(0u, n);
  // The server sees the close.
  ASSERT_TRUE(WaitQueued(srv, serverEvent, vnet::neTerminated, d));
  ipclink::CloseIPCChannel(0, ch);
  w32::CloseHandle(ev);
}

TEST(BatchConnection, EventReceiverKeepsTheLast16Reports) {
  auto* c = utilkit::StorageNew<CBatchConnection>();
  w32::HANDLE ev = w32::CreateEventW(nullptr, 1, 0, nullptr);
  c->SetNotifyParameters(0x7F, nullptr, 0, ev);
  for (DWORD k = 0; k < 17; ++k) c->Notify(vnet::neTerminated, 100 + k);
  EXPECT_EQ(w32::WAIT_OBJECT_0, w32::WaitForSingleObject(ev, 0));
  CNotifyData d;
  std::vector<DWORD> values;
  while (c->GetNotifyData(d)) {
    EXPECT_EQ(c, d.connection);
    EXPECT_EQ(vnet::neTerminated, d.event);
    values.push_back(d.value);
  }
  ASSERT_EQ(16u, values.size());
  EXPECT_EQ(101u, values.front());
  EXPECT_EQ(116u, values.back());
  // Other events carry no value; without parameters nothing is reported.
  c->Notify(vnet::neReady, 55);
  ASSERT_TRUE(c->GetNotifyData(d));
  EXPECT_EQ(0u, d.value);
  c->SetNotifyParameters(0x7F, nullptr, 0, nullptr);
  EXPECT_EQ(nullptr, c->notifyParameters);
  c->Notify(vnet::neReady, 0);
  EXPECT_FALSE(c->GetNotifyData(d));
  DWORD n = 9;
  c->GetReceivedData(nullptr, 0, n);
  EXPECT_EQ(0u, n);
  c->Done();
  vwthread::ReleaseStorage(c);
  w32::CloseHandle(ev);
}

TEST(BatchConnection, WindowAndEventReceiversBothGetEachReport) {
  auto* c = utilkit::StorageNew<CBatchConnection>();
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  TestWindow window;
  ASSERT_EQ(0u, window.Init());
  TReportLog log;
  window.onMessage = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM l) {
    if (msg == vnet::cmBatchNotify) log.Take(l);
  };
  c->SetNotifyParameters(vnet::NotifyBit(vnet::neTerminated), window.Hwnd(), vnet::cmBatchNotify, ev);
  c->Notify(vnet::neTerminated, 10054);
  c->Notify(vnet::neTerminated, 10060);
  // The queue keeps its records; the window gets copies of its own.
  CNotifyData d;
  ASSERT_TRUE(c->GetNotifyData(d));
  EXPECT_EQ(10054u, d.value);
  ASSERT_TRUE(PumpUntil([&] { return log.reports.size() == 2; }));
  EXPECT_EQ(10054u, log.reports[0].second);
  EXPECT_EQ(10060u, log.reports[1].second);
  ASSERT_TRUE(c->GetNotifyData(d));
  EXPECT_EQ(10060u, d.value);
  // Changing the receivers empties the queue.
  c->Notify(vnet::neTerminated, 1);
  c->SetNotifyParameters(vnet::NotifyBit(vnet::neTerminated), nullptr, 0, ev);
  EXPECT_FALSE(c->GetNotifyData(d));
  // The window's copy of the last one came all the same.
  ASSERT_TRUE(PumpUntil([&] { return log.reports.size() == 3; }));
  EXPECT_EQ(1u, log.reports[2].second);
  c->Done();
  vwthread::ReleaseStorage(c);
  window.Done();
  w32::CloseHandle(ev);
}

TEST(ChannelOpen, ServerFlagsRunTheProcessServerOnTheChannelsPort) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  w32::in_addr lo;
  lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  vnet::SetListenAddress(lo);
  // A loopback port that was free a moment ago.
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  ASSERT_EQ(0, w32::bind(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a));
  int len = sizeof a;
  w32::getsockname(s, reinterpret_cast<w32::sockaddr*>(&a), &len);
  w32::closesocket(s);
  const DWORD port = w32::ntohs(a.sin_port);

  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  CBatchConnection* ch = nullptr;
  // Bit 0 alone starts nothing: nobody listens on the port.
  EXPECT_NE(0u, ipclink::OpenLocalIPCChannel(ipclink::ocServer, 1, 0, port, nullptr, nullptr, nullptr,
                                             0, ev, ch));
  EXPECT_EQ(nullptr, ch);
  // Bits 0 and 1: the process's server listens there with the default
  // creator, and the channel talks to the connection it accepts.
  ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(ipclink::ocServer | ipclink::ocRegisterPort, 1, 0, port,
                                             nullptr, nullptr, nullptr, 0, ev, ch));
  CNotifyData d;
  EXPECT_TRUE(WaitQueued(ch, ev, vnet::neReady, d));
  EXPECT_EQ(0u, ipclink::CloseIPCChannel(ipclink::ccStopServer, ch));
  // The accepted connection ends when it sees the close and releases
  // itself; give it the time.
  if (vwthread::DefaultDispatcherExists()) {
    vwthread::CDispatcher* dispatcher = vwthread::CreateDefaultDispatcher(false);
    PumpUntil([&] { return dispatcher->workerCount.load() <= 1; }, 2000);
  }
  w32::CloseHandle(ev);
  vnet::CleanupSockets();
}

TEST(ChannelOpen, RefusedConnectLeavesNoChannel) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  // A port nobody listens on: bind one, note it, close it.
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  ASSERT_EQ(0, w32::bind(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a));
  int len = sizeof a;
  w32::getsockname(s, reinterpret_cast<w32::sockaddr*>(&a), &len);
  w32::closesocket(s);
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  CBatchConnection* ch = reinterpret_cast<CBatchConnection*>(std::uintptr_t{1});
  DWORD r = ipclink::OpenLocalIPCChannel(0, 1, 0, w32::ntohs(a.sin_port), nullptr, nullptr, nullptr, 0,
                                         ev, ch);
  EXPECT_NE(0u, r);
  EXPECT_TRUE(vnet::IsError(r));
  EXPECT_EQ(nullptr, ch);
  w32::CloseHandle(ev);
  vnet::CleanupSockets();
}

// --- The stream cipher on the wire ---------------------------------------------------------------

// A plain socket peer that plays the server with its own copy of the
// default cipher, keyed from the ports it sees.
class RawPeer {
 public:
  w32::SOCKET listener = w32::INVALID_SOCKET, peer = w32::INVALID_SOCKET;
  DWORD port = 0;
  vnet::CDefaultCipherer cipher;

  static void NonBlocking(w32::SOCKET s) {
    w32::u_long on = 1;
    w32::ioctlsocket(s, w32::FIONBIO, &on);
  }
  bool Listen() {
    listener = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    w32::sockaddr_in a{};
    a.sin_family = w32::AF_INET;
    a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    if (w32::bind(listener, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) != 0) return false;
    int len = sizeof a;
    w32::getsockname(listener, reinterpret_cast<w32::sockaddr*>(&a), &len);
    port = w32::ntohs(a.sin_port);
    NonBlocking(listener);
    return w32::listen(listener, 1) == 0;
  }
  bool Accept() {
    w32::sockaddr_in remote{}, local{};
    int len = sizeof remote;
    const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(kWait));
    while ((peer = w32::accept(listener, reinterpret_cast<w32::sockaddr*>(&remote), &len)) ==
           w32::INVALID_SOCKET) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      len = sizeof remote;
    }
    NonBlocking(peer);
    len = sizeof local;
    w32::getsockname(peer, reinterpret_cast<w32::sockaddr*>(&local), &len);
    cipher.KeyFromPortFields(reinterpret_cast<const std::uint8_t*>(&local.sin_port),
                             reinterpret_cast<const std::uint8_t*>(&remote.sin_port));
    return true;
  }
  // Exactly n bytes as they come off the wire (fewer when the time is up).
  std::vector<std::uint8_t> ReadRaw(size_t n) {
    std::vector<std::uint8_t> v;
    const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(kWait));
    while (v.size() < n && std::chrono::steady_clock::now() < end) {
      char buf[4096];
      int want = static_cast<int>(std::min(sizeof buf, n - v.size()));
      int got = w32::recv(peer, buf, want, 0);
      if (got > 0) {
        v.insert(v.end(), buf, buf + got);
      } else if (got == 0) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    return v;
  }
  void WriteCiphered(const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> wire(plain.size());
    cipher.CipherAndStore(plain.data(), wire.data(), static_cast<DWORD>(plain.size()));
    ASSERT_EQ(static_cast<int>(wire.size()),
              w32::send(peer, reinterpret_cast<const char*>(wire.data()), static_cast<int>(wire.size()), 0));
  }
  ~RawPeer() {
    if (peer != w32::INVALID_SOCKET) w32::closesocket(peer);
    if (listener != w32::INVALID_SOCKET) w32::closesocket(listener);
  }
};

std::vector<std::uint8_t> InternalFrame(DWORD code, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> f(9 + payload.size());
  f[0] = vnet::ftInternal;
  vnet::PutLE32(f.data() + 1, static_cast<DWORD>(4 + payload.size()));
  vnet::PutLE32(f.data() + 5, code);
  std::copy(payload.begin(), payload.end(), f.begin() + 9);
  return f;
}

TEST(ChannelCipher, WireBytesDifferFromThePlainTextAndArriveIntact) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  RawPeer server;
  ASSERT_TRUE(server.Listen());
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  CBatchConnection* ch = nullptr;
  // The blocking connect completes on the listen backlog.
  ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(ipclink::ocCipher, 2, 77, server.port, nullptr, nullptr,
                                             nullptr, 0, ev, ch));
  ASSERT_TRUE(server.Accept());

  // The client's version record: 41 bytes that are not the plain frame
  // on the wire, and are it once deciphered.
  std::vector<std::uint8_t> version(32);
  const DWORD words[8] = {5, 0, 0, 5, 2, 0, 0, 77};
  for (int k = 0; k < 8; ++k) vnet::PutLE32(version.data() + 4 * k, words[k]);
  const auto hello = InternalFrame(vnet::imClientVersion, version);
  auto wire = server.ReadRaw(hello.size());
  ASSERT_EQ(hello.size(), wire.size());
  EXPECT_NE(hello, wire);
  server.cipher.DecryptInPlace(wire.data(), static_cast<DWORD>(wire.size()));
  EXPECT_EQ(hello, wire);

  // Server's version and the grant; the client answers ready (code 2).
  server.WriteCiphered(InternalFrame(vnet::imServerVersion, version));
  server.WriteCiphered(InternalFrame(vnet::imAuthGranted, std::vector<std::uint8_t>(12, 0)));
  const auto ready = InternalFrame(vnet::imClientReady, {});
  wire = server.ReadRaw(ready.size());
  server.cipher.DecryptInPlace(wire.data(), static_cast<DWORD>(wire.size()));
  EXPECT_EQ(ready, wire);
  CNotifyData d;
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReady, d));

  // User data both ways.
  const std::string text = "plain text that must not show on the wire";
  ASSERT_EQ(0u, ch->Send(text.data(), static_cast<DWORD>(text.size()), static_cast<DWORD>(text.size()),
                         true));
  std::vector<std::uint8_t> plain{vnet::ftShort, static_cast<std::uint8_t>(text.size())};
  plain.insert(plain.end(), text.begin(), text.end());
  wire = server.ReadRaw(plain.size());
  ASSERT_EQ(plain.size(), wire.size());
  EXPECT_EQ(std::string::npos, std::string(wire.begin(), wire.end()).find("plain text"));
  server.cipher.DecryptInPlace(wire.data(), static_cast<DWORD>(wire.size()));
  EXPECT_EQ(plain, wire);

  auto body = BodyPattern(500, 8);
  std::vector<std::uint8_t> frame{vnet::ftMedium, 500 & 0xFF, 500 >> 8};
  frame.insert(frame.end(), body.begin(), body.end());
  server.WriteCiphered(frame);
  ASSERT_TRUE(WaitQueued(ch, ev, vnet::neReceived, d));
  EXPECT_EQ(500u, d.value);
  EXPECT_EQ(body, Fetch(ch));

  ipclink::CloseIPCChannel(0, ch);
  w32::CloseHandle(ev);
  vnet::CleanupSockets();
}

}  // namespace
