// Discovery on loopback: the events of successive passes against a
// scripted responder, duplicate and foreign answers, the answer to a raw
// query, and the hand-over of the administration UDP port.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "admin_testutil.h"
#include "qk_ipc/browser.h"
#include "w32/thread.h"

namespace {

using qk::DWORD;
using namespace qk_ipc;
using admintest::WaitFor;

class RecordingBrowser : public CBroadcastBrowser {
 public:
  std::mutex m;
  std::vector<DWORD> events;
  void NotifyBrowserEvent(DWORD event, CIPAddressListElem* entry) override {
    {
      std::lock_guard<std::mutex> g(m);
      events.push_back(event);
    }
    CBroadcastBrowser::NotifyBrowserEvent(event, entry);
  }
  std::vector<DWORD> Events() {
    std::lock_guard<std::mutex> g(m);
    return events;
  }
  size_t Ends() {
    std::lock_guard<std::mutex> g(m);
    size_t n = 0;
    for (DWORD e : events) n += e == beEnded;
    return n;
  }
};

w32::sockaddr_in Loopback(DWORD port) {
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  return a;
}

// A non-blocking UDP socket bound to the loopback port (0: a free one,
// which port receives).
w32::SOCKET BindUdp(DWORD port) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_DGRAM, 0);
  w32::sockaddr_in a = Loopback(port);
  w32::bind(s, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a);
  w32::u_long on = 1;
  w32::ioctlsocket(s, w32::FIONBIO, &on);
  return s;
}

w32::SOCKET OpenUdp(DWORD& port) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_DGRAM, 0);
  w32::sockaddr_in a = Loopback(0);
  w32::bind(s, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a);
  int len = sizeof a;
  w32::getsockname(s, reinterpret_cast<w32::sockaddr*>(&a), &len);
  port = w32::ntohs(a.sin_port);
  w32::u_long on = 1;
  w32::ioctlsocket(s, w32::FIONBIO, &on);
  return s;
}

// Waits (bounded) for one datagram; its length, or -1.
int Receive(w32::SOCKET s, std::uint8_t* buffer, int size, w32::sockaddr_in* from,
            DWORD ms = admintest::kWaitMs) {
  int n = -1;
  WaitFor(
      [&] {
        w32::sockaddr_in f{};
        int len = sizeof f;
        n = w32::recvfrom(s, reinterpret_cast<char*>(buffer), size, 0,
                          reinterpret_cast<w32::sockaddr*>(&f), &len);
        if (n >= 0 && from != nullptr) *from = f;
        return n >= 0;
      },
      ms);
  return n;
}

void SendRecord(w32::SOCKET s, const std::uint8_t* record, int length, const w32::sockaddr_in& to) {
  w32::sendto(s, reinterpret_cast<const char*>(record), length, 0,
              reinterpret_cast<const w32::sockaddr*>(&to), sizeof to);
}

std::vector<std::uint8_t> Discovery(DWORD id, TUniqueId browse, TUniqueId installation,
                                    DWORD kind) {
  std::vector<std::uint8_t> r(kDiscoveryLength, 0);
  BuildHeader(r.data(), id, browse);
  PutUniqueId(r.data(), kInstallationIdOffset, installation);
  PutU32(r.data(), kKindOffset, kind);
  return r;
}

// Each test in a process of its own: its homes are settings.
class BrowserTest : public testkit::TOwnProcessTest {
 protected:
  admintest::TempHomes homes;
  w32::SOCKET responder = w32::INVALID_SOCKET;
  DWORD port = 0;

  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    // The port is read once a process: the first test chooses it, the
    // others bind it again.
    static DWORD chosen = 0;
    if (chosen == 0) {
      responder = OpenUdp(chosen);
      setenv("QK_ADMIN_PORT", std::to_string(chosen).c_str(), 1);
      setenv("QK_ADMIN_ADDRESS", "127.0.0.1", 1);
    } else {
      responder = BindUdp(chosen);
    }
    port = chosen;
    ASSERT_EQ(port, AdminPort());
    w32::in_addr lo;
    lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    vnet::SetListenAddress(lo);
  }
  void TearDown() override {
    if (responder != w32::INVALID_SOCKET) w32::closesocket(responder);
    ipclink::StopIPCServer();
    vnet::CleanupSockets();
  }
  template <class B>
  void End(B*& b) {
    b->Done();
    vwthread::ReleaseStorage(b);
    b = nullptr;
  }
};

// What the responder does with the query of each pass.
enum TScript { kKind1Twice, kKind2, kSilent, kKind2MineAfterNoise, kKind1 };

TEST_F(BrowserTest, PassesReportFoundFoundAgainLostSilentFoundAndLost) {
  const TUniqueId installation{0x1234, 0x5678};
  const std::vector<TScript> script = {kKind1Twice, kKind2, kSilent, kSilent,
                                        kKind2MineAfterNoise, kKind1};
  auto* b = utilkit::StorageNew<RecordingBrowser>();
  std::atomic<bool> stop{false};
  std::atomic<bool> rangeLocalBeforeMine{true};
  std::thread answering([&] {
    for (size_t pass = 0; pass < script.size() && !stop; ++pass) {
      std::uint8_t q[kMaxDatagram];
      w32::sockaddr_in from{};
      int n = -1;
      while (n != static_cast<int>(kDiscoveryLength) && !stop)
        n = Receive(responder, q, sizeof q, &from, 200);
      if (stop) return;
      const TUniqueId browse = GetSystemId(q);
      const TUniqueId other{7, 7};
      switch (script[pass]) {
        case kKind1Twice: {
          auto a = Discovery(aiBrowseAnswer, browse, other, kBrowserKindClient);
          SendRecord(responder, a.data(), kDiscoveryLength, from);
          SendRecord(responder, a.data(), kDiscoveryLength, from);
          break;
        }
        case kKind2: {
          auto a = Discovery(aiBrowseAnswer, browse, other, kBrowserKindService);
          SendRecord(responder, a.data(), kDiscoveryLength, from);
          break;
        }
        case kSilent:
          break;
        case kKind2MineAfterNoise: {
          rangeLocalBeforeMine = b->IsRangeLocal(w32::htonl(0x7F000000), w32::htonl(0xFF000000));
          auto foreign = Discovery(aiBrowseAnswer, TUniqueId{1, 2}, other, kBrowserKindService);
          SendRecord(responder, foreign.data(), kDiscoveryLength, from);
          auto mine = Discovery(aiBrowseAnswer, browse, installation, kBrowserKindService);
          SendRecord(responder, mine.data(), kDiscoveryLength - 1, from);  // short: dropped
          SendRecord(responder, mine.data(), kDiscoveryLength, from);
          break;
        }
        case kKind1: {
          auto a = Discovery(aiBrowseAnswer, browse, other, kBrowserKindClient);
          SendRecord(responder, a.data(), kDiscoveryLength, from);
          break;
        }
      }
    }
  });
  ASSERT_EQ(0u, b->Init(false, false, 50, true, installation));
  const bool done = WaitFor([&] { return b->Ends() >= script.size(); }, 60000);
  stop = true;
  answering.join();
  ASSERT_TRUE(done);
  std::vector<DWORD> got = b->Events();
  const std::vector<DWORD> expected = {
      beStarted, beFound, beEnded,   // kind 1, answered twice: one event
      beStarted, beFound, beEnded,   // found again as kind 2
      beStarted, beLost,  beEnded,   // lost once
      beStarted, beEnded,            // silent
      beStarted, beFound, beEnded,   // found again; noise and foreign answers dropped
      beStarted, beLost,  beEnded};  // kind 1 after kind 2
  got.resize(std::min(got.size(), expected.size()));
  EXPECT_EQ(expected, got);
  EXPECT_FALSE(rangeLocalBeforeMine.load());
  EXPECT_TRUE(b->IsRangeLocal(w32::htonl(0x7F000000), w32::htonl(0xFF000000)));
  EXPECT_TRUE(b->IsAddressLocal(w32::htonl(w32::INADDR_LOOPBACK)));
  EXPECT_FALSE(b->IsAddressLocal(w32::htonl(0x0A000001)));
  End(b);
}

TEST_F(BrowserTest, ClientGivesThePortToASystemBrowserWhichAnswersQueries) {
  // The port is free again; the browsers take it.
  w32::closesocket(responder);
  responder = w32::INVALID_SOCKET;
  auto* client = utilkit::StorageNew<RecordingBrowser>();
  ASSERT_EQ(0u, client->Init(false, true, kNoPeriodicBrowsing, false, undefUniqueId));
  ASSERT_TRUE(WaitFor([&] { return (client->browserFlags.load() & bfHoldsPort) != 0; }));

  DWORD askerPort = 0;
  w32::SOCKET asker = OpenUdp(askerPort);
  const TUniqueId browse{0xAB, 0x01};
  auto query = Discovery(aiBrowseQuery, browse, TUniqueId{3, 4}, kBrowserKindClient);
  std::uint8_t answer[kMaxDatagram];
  SendRecord(asker, query.data(), kDiscoveryLength, Loopback(port));
  ASSERT_EQ(static_cast<int>(kDiscoveryLength), Receive(asker, answer, sizeof answer, nullptr));
  EXPECT_EQ(kBrowserKindClient, GetU32(answer, kKindOffset));

  auto* system = utilkit::StorageNew<RecordingBrowser>();
  ASSERT_EQ(0u, system->Init(true, false, kNoPeriodicBrowsing, false, undefUniqueId));
  ASSERT_TRUE(WaitFor([&] { return (system->browserFlags.load() & bfHoldsPort) != 0; }));
  EXPECT_EQ(0u, client->browserFlags.load() & bfHoldsPort);

  SendRecord(asker, query.data(), kDiscoveryLength, Loopback(port));
  ASSERT_EQ(static_cast<int>(kDiscoveryLength), Receive(asker, answer, sizeof answer, nullptr));
  EXPECT_EQ(static_cast<DWORD>(aiBrowseAnswer), GetAdminId(answer));
  EXPECT_EQ(browse, GetSystemId(answer));
  EXPECT_EQ(system->installationId, GetUniqueId(answer, kInstallationIdOffset));
  EXPECT_EQ(kBrowserKindService, GetU32(answer, kKindOffset));

  // A system browser keeps the port when asked to give it up.
  auto request = Discovery(aiFreePortRequest, browse, TUniqueId{3, 4}, 0);
  SendRecord(asker, request.data(), kDiscoveryLength, Loopback(port));
  SendRecord(asker, query.data(), kDiscoveryLength, Loopback(port));
  ASSERT_EQ(static_cast<int>(kDiscoveryLength), Receive(asker, answer, sizeof answer, nullptr));
  EXPECT_NE(0u, system->browserFlags.load() & bfHoldsPort);
  w32::closesocket(asker);
  End(system);
  End(client);
}

}  // namespace

// The service's port is read once a process: these tests run in a program
// of their own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
