// What the tests of connections and of the exchange share: driver
// instances started from a parameter text and driven through the exports
// as the kernel drives them, the driver windows' messages pumped on the
// test thread, values of the channel types, and a raw loopback socket that
// plays a peer or a server byte by byte.
//
// The raw socket is non-blocking: every wait for it pumps the drivers'
// messages, since the drivers run on the test thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "netdrv_testutil.h"
#include "qknetdrv/net_driver.h"
#include "qknetdrv/wire.h"
#include "testkit/time_scale.h"
#include "views/view.h"
#include "w32/thread.h"
#include "w32/winsock.h"

extern "C" {
void InputRequest(qk::DWORD instance, qk::DWORD channel);
void InputRequestCompleted(qk::DWORD instance);
void OutputRequestCompleted(qk::DWORD instance);
}

namespace qknetdrv_test {

using qk::DWORD;
using qk_def::TValue;

// Handles the messages waiting on the test thread (the drivers' windows).
inline void PumpOnce() {
  w32::MSG m{};
  while (view::PeekMessageA(&m, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&m);
}
// Pumps until the condition holds or ms have passed; the condition's last answer.
inline bool PumpWithin(const std::function<bool()>& done, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    PumpOnce();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    w32::Sleep(1);
  }
}
// The same with the limit times the suite's time scale.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
  return PumpWithin(done, testkit::ScaledMs(ms));
}
inline void PumpFor(int ms) {
  PumpWithin([] { return false; }, ms);
}

// --- Values ------------------------------------------------------------------------------------
inline TValue Real(double v) {
  TValue value{};
  value.Type = qknetdrv::vtLongReal;
  value.LongReal = v;
  return value;
}
inline TValue Boolean(bool v) {
  TValue value{};
  value.Type = qknetdrv::vtBoolean;
  value.Boolean = v ? 1 : 0;
  return value;
}
inline TValue LongInt(std::int32_t v) {
  TValue value{};
  value.Type = qknetdrv::vtLongInt;
  value.Int32 = v;
  return value;
}
inline TValue LString(const std::string& text) {
  TValue value{};
  value.Type = qknetdrv::vtLString;
  value.DrvCount = DWORD(text.size());
  value.DrvChars = const_cast<char*>(text.data());
  return value;
}

// --- A driver instance -----------------------------------------------------------------------
class CDriver {
 public:
  CDriver() = default;
  CDriver(const CDriver&) = delete;
  ~CDriver() { End(); }
  // Makes and starts an instance on the parameter file; false with Message.
  bool Start(const fs::path& file) {
    Number = MakeDriver();
    std::strcpy(Message, "net");
    const std::string path = file.string();
    return Init(Number, kFileHigh, path.c_str(), kMessageHigh, Message, 0, 1, kContext, RecordingCallback) != 0;
  }
  void End() {
    if (Number == 0) return;
    Done(Number);
    DisposeDriver(Number);
    Number = 0;
  }
  qknetdrv::CNetDriver& Object() const { return *qknetdrv::Instances().Find(Number); }
  qknetdrv::CRemoteServerListElem& Server(DWORD n = 1) const {
    vlist::CListElem* e = Object().RemoteServers.first;
    while (--n != 0) e = e->next;
    return *static_cast<qknetdrv::CRemoteServerListElem*>(e);
  }
  bool Connected(DWORD server = 1) const {
    const qknetdrv::CNetConnection* c = Server(server).Connection;
    return c != nullptr && c->Connected.load();
  }

  // One time step of reads as the kernel makes it: the requests, then the
  // completion; waits for callback 0 and answers the channels' errors.
  std::vector<DWORD> Read(const std::vector<DWORD>& channels, int ms = 5000) {
    const std::size_t before = CountOf(qk_drv::cbInputFinalized);
    for (DWORD c : channels) InputRequest(Number, c);
    InputRequestCompleted(Number);
    std::vector<DWORD> errors;
    PumpUntil([&] { return CountOf(qk_drv::cbInputFinalized) > before && AllFinal(channels); }, ms);
    for (DWORD c : channels) {
      DWORD error = 99;
      errors.push_back(InputFinalized(Number, c, &error) ? error : 99);
    }
    return errors;
  }
  void Write(const std::vector<std::pair<DWORD, TValue>>& values) {
    for (const auto& [c, v] : values) OutputRequest(Number, c, v);
    OutputRequestCompleted(Number);
  }
  double GetReal(DWORD channel, double otherwise = -1) const {
    TValue v = Real(otherwise);
    GetInput(Number, channel, &v);
    return v.LongReal;
  }
  std::string GetText(DWORD channel) const {
    TValue v{};
    v.Type = qknetdrv::vtLString;
    GetInput(Number, channel, &v);
    return v.DrvChars != nullptr ? std::string(static_cast<const char*>(v.DrvChars), v.DrvCount) : "<none>";
  }
  // The oldest exception through the status channels, and its consumption.
  struct TException {
    double Kind, Code;
    std::string Name;
  };
  TException Oldest() const { return {GetReal(5), GetReal(7), GetText(9)}; }
  void Consume() const { OutputRequest(Number, 6, Boolean(true)); }
  // Waits for a queued exception and takes it.
  bool TakeException(TException& e, int ms = 5000) const {
    if (!PumpUntil([&] { return GetReal(4) > 0; }, ms)) return false;
    e = Oldest();
    Consume();
    return true;
  }

  static std::size_t CountOf(DWORD code) {
    std::size_t n = 0;
    for (DWORD c : CallbackCodes) n += c == code;
    return n;
  }

  DWORD Number = 0;
  char Message[kMessageHigh + 1] = {};

 private:
  // Whether every channel's answer came, without taking its error.
  bool AllFinal(const std::vector<DWORD>& channels) const {
    for (DWORD c : channels) {
      const std::uint32_t* flags = Flags(c);
      if (flags != nullptr && (*flags & qknetdrv::cfFinal) == 0) return false;
    }
    return true;
  }
  // The flag word of a channel of a remote block; null for any other.
  const std::uint32_t* Flags(DWORD channel) const {
    for (vlist::CListElem* s = Object().RemoteServers.first; s != nullptr; s = s->next)
      for (vlist::CListElem* e = static_cast<qknetdrv::CRemoteServerListElem*>(s)->Blocks.first; e; e = e->next) {
        const auto* b = static_cast<const qknetdrv::CBlockListElem*>(e);
        if (channel >= b->FirstChannel && channel <= b->LastChannel) return &b->ChannelFlags[channel - b->FirstChannel];
      }
    return nullptr;
  }
};

// --- Raw loopback sockets ----------------------------------------------------------------------
inline w32::sockaddr_in Loopback(int port) {
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(w32::u_short(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  return a;
}

class CRawSocket {
 public:
  CRawSocket() {
    w32::WSADATA data{};
    w32::WSAStartup(w32::MAKEWORD(1, 1), &data);
  }
  ~CRawSocket() {
    Close();
    if (listener_ != w32::INVALID_SOCKET) w32::closesocket(listener_);
    w32::WSACleanup();
  }
  // Listens on a port of the loopback (0: one the system chooses); its
  // number, 0 when the port is taken. With a backlog of 0 the system takes
  // one connection and leaves later connects waiting.
  int Listen(int port = 0, int backlog = 4) {
    listener_ = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
    w32::sockaddr_in a = Loopback(port);
    if (w32::bind(listener_, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) != 0) return 0;
    int n = sizeof a;
    w32::listen(listener_, backlog);
    w32::getsockname(listener_, reinterpret_cast<w32::sockaddr*>(&a), &n);
    NonBlocking(listener_);
    return w32::ntohs(a.sin_port);
  }
  // Takes the waiting connection, pumping meanwhile.
  bool Accept(int ms = 5000) {
    return PumpUntil(
        [&] {
          socket_ = w32::accept(listener_, nullptr, nullptr);
          if (socket_ == w32::INVALID_SOCKET) return false;
          NonBlocking(socket_);
          return true;
        },
        ms);
  }
  bool Connect(int port) {
    socket_ = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
    const w32::sockaddr_in a = Loopback(port);
    if (w32::connect(socket_, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a) != 0) return false;
    NonBlocking(socket_);
    return true;
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    PumpUntil([&] {
      const int n = w32::send(socket_, reinterpret_cast<const char*>(bytes.data() + at), int(bytes.size() - at), 0);
      if (n > 0) at += std::size_t(n);
      return at == bytes.size() || (n < 0 && w32::WSAGetLastError() != w32::WSAEWOULDBLOCK);
    });
  }
  // Receives exactly n bytes, pumping meanwhile; false when the other side
  // closed or the time is up.
  bool Receive(std::vector<std::uint8_t>& bytes, std::size_t n, int ms = 5000) {
    bytes.assign(n, 0);
    std::size_t at = 0;
    bool closed = false;
    PumpUntil(
        [&] {
          const int got = w32::recv(socket_, reinterpret_cast<char*>(bytes.data() + at), int(n - at), 0);
          if (got > 0) at += std::size_t(got);
          closed = got == 0 || (got < 0 && w32::WSAGetLastError() != w32::WSAEWOULDBLOCK);
          return at == n || closed;
        },
        ms);
    return at == n;
  }
  // Whether the other side closed within the time.
  bool ClosedByOtherSide(int ms = 5000) {
    return PumpUntil(
        [&] {
          char c;
          const int got = w32::recv(socket_, &c, 1, 0);
          return got == 0 || (got < 0 && w32::WSAGetLastError() != w32::WSAEWOULDBLOCK);
        },
        ms);
  }
  void StopListening() {
    if (listener_ != w32::INVALID_SOCKET) w32::closesocket(listener_);
    listener_ = w32::INVALID_SOCKET;
  }
  void Close() {
    if (socket_ != w32::INVALID_SOCKET) w32::closesocket(socket_);
    socket_ = w32::INVALID_SOCKET;
  }
  // Closes with a reset rather than an orderly end.
  void Abort() {
    const w32::linger now{1, 0};
    if (socket_ != w32::INVALID_SOCKET)
      w32::setsockopt(socket_, w32::SOL_SOCKET, w32::SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
    Close();
  }

 private:
  static void NonBlocking(w32::SOCKET s) {
    w32::u_long on = 1;
    w32::ioctlsocket(s, w32::FIONBIO, &on);
  }
  w32::SOCKET listener_ = w32::INVALID_SOCKET;
  w32::SOCKET socket_ = w32::INVALID_SOCKET;
};

// A port of the loopback that was free a moment ago.
inline int FreePort() {
  CRawSocket held;
  return held.Listen();
}

// A test's folder of parameter files, the loopback as the listening
// address, and the recorded callbacks and log lines cleared.
class NetTest : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    ::setenv("QK_NETDRV_ADDRESS", "127.0.0.1", 1);
    view::Init_();
    dir = TestFolder("net");
    CallbackCodes.clear();
    TakeLogged();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path File(const std::string& name, const std::string& text) {
    WriteAll(dir / name, text);
    return dir / name;
  }
  // The lines of the debug log since the last look that begin with the text.
  static std::vector<std::string> Lines(const std::string& start) {
    std::vector<std::string> lines;
    for (const std::string& l : TakeLogged().Debug)
      if (l.rfind(start, 0) == 0) lines.push_back(l);
    return lines;
  }
};

// A frame: the header and the body.
inline std::vector<std::uint8_t> Frame(DWORD kind, DWORD first, DWORD last, DWORD type,
                                       const std::vector<std::uint8_t>& body, DWORD length = 0xFFFFFFFE) {
  qknetdrv::TNetMessageHeader h;
  h.Kind = kind;
  h.Length = length == 0xFFFFFFFE ? DWORD(body.size()) : length;
  h.First = first;
  h.Last = last;
  h.Type = type;
  std::vector<std::uint8_t> bytes(qknetdrv::kHeaderBytes);
  qknetdrv::PutHeader(h, bytes.data());
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}
inline std::vector<std::uint8_t> RealBody(const std::vector<double>& values) {
  std::vector<std::uint8_t> body(values.size() * sizeof(double));
  std::memcpy(body.data(), values.data(), body.size());
  return body;
}

}  // namespace qknetdrv_test
