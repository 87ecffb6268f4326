// The administration server's keep-alive: a peer that stops after the
// handshake, or in the middle of a frame or a record, is ended once the
// keep-alive time has passed without an answer, as an idle peer that does
// not answer is; peers that answer the probes stay served however quiet
// they are. The keep-alive time comes from QK_ADMIN_KEEPALIVE_MS, read
// once a process, so this file is a test program of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "admin_testutil.h"
#include "ipclink/cipherer.h"
#include "ipclink/frame.h"
#include "qk_ipc/server.h"
#include "testkit/time_scale.h"

namespace {

using qk::DWORD;
using namespace qk_ipc;
using admintest::WaitFor;
using Bytes = std::vector<std::uint8_t>;

// Short, so the test is quick, and long enough that a peer's own thread
// answers every probe on a loaded machine.
constexpr DWORD kKeepAliveMs = 500;

// A peer that keeps what it gets.
class Peer : public CClientConnection {
public:
  std::mutex m;
  std::vector<Bytes> got;
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override {
    {
      std::lock_guard<std::mutex> g(m);
      got.emplace_back(record, record + RequestToSendLen(record));
    }
    return CClientConnection::ReceiveAdminRequest(record, consumed);
  }
  size_t Count(DWORD id) {
    std::lock_guard<std::mutex> g(m);
    size_t n = 0;
    for (auto& r : got)
      n += GetAdminId(r.data()) == id;
    return n;
  }
  void Raw(const Bytes& r) { SendRaw(r.data(), static_cast<DWORD>(r.size())); }
};

Bytes Record(DWORD id, TUniqueId who) {
  Bytes r(DataIdToSendLen(id), 0);
  BuildHeader(r.data(), id, who);
  return r;
}

Bytes Internal(DWORD code, const Bytes& payload = {}) {
  vnet::TInternalMessage m;
  m.Begin(code);
  if (!payload.empty()) m.PutBytes(payload.data(), static_cast<DWORD>(payload.size()));
  const DWORD n = m.Finish();
  return Bytes(m.bytes, m.bytes + n);
}

// A plain socket that speaks the connection's handshake by hand, with its
// own copy of the stream cipher, and then does only what it is told.
class RawPeer {
public:
  ~RawPeer() {
    if (s_ != w32::INVALID_SOCKET) w32::closesocket(s_);
  }

  bool Connect(DWORD port) {
    s_ = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    w32::sockaddr_in to{};
    to.sin_family = w32::AF_INET;
    to.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    to.sin_port = w32::htons(static_cast<w32::u_short>(port));
    if (w32::connect(s_, reinterpret_cast<w32::sockaddr*>(&to), sizeof to) != 0) return false;
    w32::u_long on = 1;
    w32::ioctlsocket(s_, w32::FIONBIO, &on);
    w32::sockaddr_in local{};
    int len = sizeof local;
    w32::getsockname(s_, reinterpret_cast<w32::sockaddr*>(&local), &len);
    cipher_.KeyFromPortFields(reinterpret_cast<const std::uint8_t*>(&local.sin_port),
                              reinterpret_cast<const std::uint8_t*>(&to.sin_port));
    return true;
  }

  // The client's version record as an administration tool.
  bool SendVersion() {
    vnet::TVersion v = vnet::defVersion;
    v.words[vnet::kVersionStreamClass] = scAdminTool;
    v.words[vnet::kVersionStreamParameter] = kAdminStreamParameter;
    Bytes record(vnet::kVersionBytes);
    vnet::PutVersion(v, record.data());
    return Send(Internal(vnet::imClientVersion, record));
  }
  // The server's version and its grant, then the client's ready message.
  bool FinishHandshake() {
    return ReadInternal(vnet::imServerVersion) && ReadInternal(vnet::imAuthGranted) &&
           Send(Internal(vnet::imClientReady));
  }

  bool Send(const Bytes& plain) {
    Bytes wire(plain.size());
    cipher_.CipherAndStore(plain.data(), wire.data(), static_cast<DWORD>(plain.size()));
    return w32::send(s_, reinterpret_cast<const char*>(wire.data()), static_cast<int>(wire.size()),
                     0) == static_cast<int>(wire.size());
  }

  // True once the server has closed the connection; what it sent
  // meanwhile (its probes) is read and dropped. Not waiting.
  bool Closed() {
    char buf[4096];
    for (;;) {
      const int r = w32::recv(s_, buf, sizeof buf, 0);
      if (r > 0) continue;
      return r == 0 || static_cast<DWORD>(w32::WSAGetLastError()) != w32::WSAEWOULDBLOCK;
    }
  }

private:
  w32::SOCKET s_ = w32::INVALID_SOCKET;
  vnet::CDefaultCipherer cipher_;

  bool Read(size_t n, Bytes& out) {
    out.assign(n, 0);
    size_t off = 0;
    const auto end =
        std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(admintest::kWaitMs));
    while (off < n) {
      const int r =
          w32::recv(s_, reinterpret_cast<char*>(out.data() + off), static_cast<int>(n - off), 0);
      if (r > 0) {
        off += static_cast<size_t>(r);
      } else if (r == 0 || static_cast<DWORD>(w32::WSAGetLastError()) != w32::WSAEWOULDBLOCK ||
                 std::chrono::steady_clock::now() > end) {
        return false;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    cipher_.DecryptInPlace(out.data(), static_cast<DWORD>(n));
    return true;
  }
  bool ReadInternal(DWORD code) {
    Bytes header, body;
    if (!Read(vnet::kMaxFrameHeader, header) || header[0] != vnet::ftInternal) return false;
    const DWORD length = vnet::GetLE32(header.data() + 1);
    if (length < 4 || length > vnet::kMaxInternalBody || !Read(length, body)) return false;
    return vnet::GetLE32(body.data()) == code;
  }
};

// A medium frame announcing `announced` bytes, with the first half of the
// record as what follows its header.
Bytes HalfRecord(const Bytes& record, DWORD announced) {
  Bytes b(record.begin(), record.begin() + record.size() / 2);
  b.insert(b.begin(), {vnet::ftMedium, static_cast<std::uint8_t>(announced), static_cast<std::uint8_t>(announced >> 8)});
  return b;
}

// Each test in a process of its own: its homes are settings.
class KeepAliveOfTheAdminPort : public testkit::TOwnProcessTest {
protected:
  admintest::TempHomes homes;
  qk_srv::CServer* server = nullptr;
  std::vector<Peer*> peers;

  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    const DWORD adminPort = admintest::FreeLoopbackPort();
    setenv("QK_ADMIN_PORT", std::to_string(adminPort).c_str(), 1);
    setenv("QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(adminPort)).c_str(), 1);
    setenv("QK_ADMIN_ADDRESS", "127.0.0.1", 1);
    setenv("QK_ADMIN_KEEPALIVE_MS", std::to_string(kKeepAliveMs).c_str(), 1);
    w32::in_addr lo;
    lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    vnet::SetListenAddress(lo);
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    server = utilkit::StorageNew<qk_srv::CServer>();
    ASSERT_EQ(0u, server->Init(false));
  }
  void TearDown() override {
    for (Peer* p : peers) {
      p->Done();
      vwthread::ReleaseStorage(p);
    }
    if (server != nullptr) {
      server->Done();
      vwthread::ReleaseStorage(server);
    }
    ipclink::StopIPCServer();
    vnet::CleanupSockets();
  }
  Peer* Open(DWORD streamClass, TUniqueId id) {
    return admintest::OpenPeer(peers, streamClass, id);
  }
  // Entries of the table with the class (0: all). The class of a tool is
  // the server thread's own: only an instance's is read here.
  DWORD Entries(DWORD cls = 0) {
    DWORD n = 0;
    server->table.Lock();
    if (cls == 0) {
      n = server->table.count;
    } else {
      vtree::CAVLTreeElem2* e = nullptr;
      for (bool ok = server->table.GetFirst1(e); ok; ok = server->table.GetNext1(e, e))
        n += static_cast<CConnectionElem*>(e)->connectionClass == cls;
    }
    server->table.Unlock();
    return n;
  }
};

TEST_F(KeepAliveOfTheAdminPort, StalledPeersAreEndedWhilePeersThatAnswerStayServed) {
  EXPECT_EQ(kKeepAliveMs, AdminKeepAlive());
  const TUniqueId id{0x61, 0x62};
  Peer* instance = Open(scInstance, id);
  instance->NotifyState(nullptr, 1);
  ASSERT_TRUE(WaitFor([&] { return Entries(qk_srv::ccInstance) == 1; }));
  Peer* tool = Open(scAdminTool, TUniqueId{0x63, 0x64});
  ASSERT_TRUE(WaitFor([&] { return Entries() == 2; }));
  const auto quietSince = std::chrono::steady_clock::now();

  const Bytes record = Record(aiRelayMessage, id);
  struct TCase {
    const char* name;
    bool ready;  // the handshake is finished
    Bytes then;  // sent after it, and then nothing
  };
  const TCase cases[] = {
      {"silent after the handshake", true, {}},
      {"version sent, never ready", false, {}},
      {"a frame of 0xFFFFFFFF bytes announced", true, {vnet::ftLong, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"half a record in a frame that promises all of it", true,
       HalfRecord(record, static_cast<DWORD>(record.size()))},
      {"half a record in a frame of its own", true,
       HalfRecord(record, static_cast<DWORD>(record.size() / 2))},
  };
  std::vector<RawPeer> raw(std::size(cases));
  for (size_t i = 0; i < raw.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(raw[i].Connect(AdminPort()));
    ASSERT_TRUE(raw[i].SendVersion());
    if (cases[i].ready) {
      ASSERT_TRUE(raw[i].FinishHandshake());
    }
    if (!cases[i].then.empty()) {
      ASSERT_TRUE(raw[i].Send(cases[i].then));
    }
  }

  for (size_t i = 0; i < raw.size(); ++i)
    EXPECT_TRUE(WaitFor([&] { return raw[i].Closed(); }, 20 * kKeepAliveMs)) << cases[i].name;
  // Their entries went with them.
  EXPECT_TRUE(WaitFor([&] { return Entries() == 2; }));

  // The peers that answer have been quiet for several watchdog rounds and
  // are still served.
  std::this_thread::sleep_until(quietSince + std::chrono::milliseconds(8 * kKeepAliveMs));
  EXPECT_TRUE(instance->HasConnection());
  EXPECT_TRUE(tool->HasConnection());
  EXPECT_EQ(1u, Entries(qk_srv::ccInstance));
  tool->Raw(record);
  EXPECT_TRUE(WaitFor([&] { return instance->Count(aiRelayMessage) == 1; }));
}

}  // namespace

// The keep-alive time is read once a process: a program of its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
