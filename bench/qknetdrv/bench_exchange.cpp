// The network driver's exchange against a plain socket loop, in the same
// run. Ours: a server instance and a client instance of the driver in this
// process, driven as the kernel drives them; each round the client reads a
// remote REAL block of 1024 channels (eight requests of 128 values) until
// callback 0 has come and every channel is final. The reference: two
// blocking loopback sockets in one loop that write the same eight 24-byte
// requests and answer each with the same 24 + 1024 bytes. Both sides send
// without delay (TCP_NODELAY), as the driver's connections do.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk_drv/driver_abi.h"
#include "qknetdrv/net_driver.h"
#include "qknetdrv/wire.h"
#include "ratio.h"
#include "views/view.h"
#include "w32/winsock.h"

extern "C" {
qk::DWORD MakeDriver();
void DisposeDriver(qk::DWORD instance);
qk::BOOL Init(qk::DWORD instance, qk::DWORD fileHigh, const char* file, qk::DWORD messageHigh, char* message,
              qk::DWORD accessLevel, qk::BOOL flag, qk::DWORD context, qk_drv::TDriverCallback callback);
void Done(qk::DWORD instance);
void InputRequest(qk::DWORD instance, qk::DWORD channel);
void InputRequestCompleted(qk::DWORD instance);
qk::BOOL InputFinalized(qk::DWORD instance, qk::DWORD channel, qk::DWORD* status);
}

namespace {

namespace fs = std::filesystem;
using qk::DWORD;

constexpr DWORD kFirst = 100, kChannels = 1024;
constexpr DWORD kRequests = kChannels / 128;
constexpr int kRounds = 50;
constexpr DWORD kTextHigh = 255;

std::atomic<int> gInputReady{0};
DWORD Callback(DWORD, DWORD code, void*) {
  if (code == qk_drv::cbInputFinalized) gInputReady.fetch_add(1);
  return qk_drv::kCallbackDone;
}

w32::sockaddr_in Loopback(int port) {
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(w32::u_short(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  return a;
}

void Pump() {
  w32::MSG m{};
  while (view::PeekMessageA(&m, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&m);
}

// --- Ours: two driver instances -----------------------------------------------------------------
class CDriverPair {
 public:
  CDriverPair() {
    view::Init_();
    dir_ = fs::temp_directory_path() / ("bench_qknetdrv_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    w32::WSADATA data{};
    w32::WSAStartup(w32::MAKEWORD(1, 1), &data);
    const int port = FreePort();
    const std::string block = std::to_string(kFirst) + "," + std::to_string(kFirst + kChannels - 1);
    server_ = Start("server.par", "[local_server]\nport=" + std::to_string(port) + "\nclient=ANY\nblock=" + block +
                                      ",REAL,INPUT\n");
    client_ = Start("client.par", "[remote_server_1]\nserver=127.0.0.1:" + std::to_string(port) +
                                      "\nconnect_on_startup=1\nblock=" + block + "," + std::to_string(kFirst) +
                                      ",REAL,INPUT\n");
    qknetdrv::CNetDriver* c = qknetdrv::Instances().Find(client_);
    while (c != nullptr) {
      Pump();
      auto* s = static_cast<qknetdrv::CRemoteServerListElem*>(c->RemoteServers.first);
      if (s->Connection != nullptr && s->Connection->Connected.load()) break;
    }
  }
  ~CDriverPair() {
    for (DWORD d : {client_, server_}) {
      Done(d);
      DisposeDriver(d);
    }
    w32::WSACleanup();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // One read of the whole block, until every channel is final.
  void Round() {
    const int before = gInputReady.load();
    for (DWORD c = kFirst; c < kFirst + kChannels; ++c) InputRequest(client_, c);
    InputRequestCompleted(client_);
    for (;;) {
      Pump();
      if (gInputReady.load() == before) continue;
      DWORD error = 0;
      bool all = true;
      for (DWORD c = kFirst; c < kFirst + kChannels && all; c += 127) all = InputFinalized(client_, c, &error) != 0;
      if (all && InputFinalized(client_, kFirst + kChannels - 1, &error)) break;
    }
  }

 private:
  static int FreePort() {
    const w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
    w32::sockaddr_in a = Loopback(0);
    int n = sizeof a;
    w32::bind(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a);
    w32::getsockname(s, reinterpret_cast<w32::sockaddr*>(&a), &n);
    w32::closesocket(s);
    return w32::ntohs(a.sin_port);
  }
  DWORD Start(const char* name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    const std::string path = (dir_ / name).string();
    const DWORD d = MakeDriver();
    char message[kTextHigh + 1] = "net";
    if (!Init(d, DWORD(path.size()), path.c_str(), kTextHigh, message, 0, 1, 1, Callback))
      std::fprintf(stderr, "bench_qknetdrv: %s\n", message);
    return d;
  }
  fs::path dir_;
  DWORD server_ = 0, client_ = 0;
};

CDriverPair& Pair() {
  static CDriverPair pair;
  return pair;
}

// --- The reference: a plain blocking loop -------------------------------------------------------
class CPlainPair {
 public:
  CPlainPair() {
    w32::WSADATA data{};
    w32::WSAStartup(w32::MAKEWORD(1, 1), &data);
    const w32::SOCKET l = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
    w32::sockaddr_in a = Loopback(0);
    int n = sizeof a;
    w32::bind(l, reinterpret_cast<w32::sockaddr*>(&a), sizeof a);
    w32::listen(l, 1);
    w32::getsockname(l, reinterpret_cast<w32::sockaddr*>(&a), &n);
    client_ = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
    w32::connect(client_, reinterpret_cast<w32::sockaddr*>(&a), sizeof a);
    server_ = w32::accept(l, nullptr, nullptr);
    w32::closesocket(l);
    // Like the driver's connections, each message goes out at once.
    const int noDelay = 1;
    for (w32::SOCKET s : {client_, server_})
      w32::setsockopt(s, w32::IPPROTO_TCP, w32::TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    answer_.assign(qknetdrv::kSendBufferBytes, 0);
  }
  ~CPlainPair() {
    w32::closesocket(client_);
    w32::closesocket(server_);
    w32::WSACleanup();
  }
  void Round() {
    std::uint8_t request[qknetdrv::kHeaderBytes];
    for (DWORD i = 0; i < kRequests; ++i) {
      qknetdrv::TNetMessageHeader h;
      h.First = kFirst + 128 * i;
      h.Last = h.First + 127;
      h.Type = qknetdrv::vtLongReal;
      qknetdrv::PutHeader(h, request);
      Exactly(client_, request, sizeof request, true);
    }
    for (DWORD i = 0; i < kRequests; ++i) {
      Exactly(server_, request, sizeof request, false);
      qknetdrv::TNetMessageHeader h = qknetdrv::GetHeader(request);
      h.Kind = qknetdrv::mkData;
      h.Length = DWORD(qknetdrv::kMaxValueBytes);
      qknetdrv::PutHeader(h, answer_.data());
      Exactly(server_, answer_.data(), answer_.size(), true);
    }
    std::vector<std::uint8_t> in(qknetdrv::kSendBufferBytes);
    for (DWORD i = 0; i < kRequests; ++i) Exactly(client_, in.data(), in.size(), false);
    qkbench::Keep(in[30]);
  }

 private:
  static void Exactly(w32::SOCKET s, std::uint8_t* data, std::size_t n, bool sending) {
    for (std::size_t at = 0; at < n;) {
      const int k = sending ? w32::send(s, reinterpret_cast<const char*>(data + at), int(n - at), 0)
                            : w32::recv(s, reinterpret_cast<char*>(data + at), int(n - at), 0);
      if (k <= 0) return;
      at += std::size_t(k);
    }
  }
  w32::SOCKET client_ = w32::INVALID_SOCKET, server_ = w32::INVALID_SOCKET;
  std::vector<std::uint8_t> answer_;
};

CPlainPair& Plain() {
  static CPlainPair pair;
  return pair;
}

void BM_ExchangeRound(benchmark::State& state) {
  for (auto _ : state) Pair().Round();
  state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_ExchangeRound);

void BM_PlainRound(benchmark::State& state) {
  for (auto _ : state) Plain().Round();
  state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_PlainRound);

QK_RATIO(
    "qknetdrv_exchange",
    [] {
      for (int i = 0; i < kRounds; ++i) Pair().Round();
    },
    [] {
      for (int i = 0; i < kRounds; ++i) Plain().Round();
    });

}  // namespace
