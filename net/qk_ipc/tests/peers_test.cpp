// Two peer controllers over loopback, each with a section of its own that
// names the other as its peer, and a test instance that acknowledges the
// requests and answers keep-alives: they agree on one active copy, hand
// activity over when the active instance stops answering, and the passive
// copy takes over when the active controller goes; a copy whose peer's
// section is known there but not yet registered is answered at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "admin_testutil.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "program_child.h"
#include "qk_ipc/registry.h"
#include "qk_ipc/sync.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace qk_srv {
namespace {

using admintest::WaitFor;

// A controller whose instance is played by the test.
class LoopController : public CPeerController {
 public:
  CProjectElementListElem* section = nullptr;
  std::atomic<bool> answering{true};

  // Plays the instance: acknowledges the requests and answers keep-alives.
  void Serve() {
    std::vector<DWORD> fresh;
    {
      std::lock_guard<std::mutex> guard(m_);
      fresh.assign(told_.begin() + static_cast<long>(served_), told_.end());
      served_ = told_.size();
    }
    for (DWORD id : fresh) {
      if (id == qk_ipc::aiBecomeActive) NotifySyncEvent(seActiveAcknowledged, section, 0);
      if (id == qk_ipc::aiBecomePassive) NotifySyncEvent(sePassiveAcknowledged, section, 0);
      if (id == qk_ipc::aiKeepAlive && answering.load())
        NotifySyncEvent(seKeepAliveAnswer, section, 0);
    }
  }
  DWORD State() {
    Lock();
    const DWORD s = section->negotiationState;
    Unlock();
    return s;
  }
  // The requests to become active or passive, in order.
  std::vector<DWORD> Requests() {
    std::lock_guard<std::mutex> guard(m_);
    std::vector<DWORD> r;
    for (DWORD id : told_)
      if (id == qk_ipc::aiBecomeActive || id == qk_ipc::aiBecomePassive) r.push_back(id);
    return r;
  }

 protected:
  void SendToInstance(CProjectElementListElem*, DWORD adminId, DWORD) override {
    std::lock_guard<std::mutex> guard(m_);
    told_.push_back(adminId);
  }
  bool FindOwnSection(const std::u16string& name, const std::u16string& ownerName,
                      CProjectElementListElem*& s) override {
    s = section != nullptr && NameOf(section->name) == name && NameOf(section->ownerName) == ownerName
            ? section
            : nullptr;
    return s != nullptr;
  }

 private:
  std::mutex m_;
  std::vector<DWORD> told_;
  std::size_t served_ = 0;
};

// Each test in a process of its own: its homes are settings.
class PeerControllers : public testkit::TOwnProcessTest {
 protected:
  void SetUp() override {
    // Fast ticks and a quick takeover check.
    const DWORD tick = 100, resume = 10;
    qk_ipc::SetCURdkRegistryData(BS("Service"), BS("Sync timer tick period"), 3, &tick);
    qk_ipc::SetCURdkRegistryData(BS("Service"), BS("Sync resume ticks"), 3, &resume);
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    vnet::SetListenAddress(lo);
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
  }
  void TearDown() override {
    for (LoopController* c : {a, b}) Stop(c);
    for (CProjectElementListElem* s : sections) {
      s->Done();
      rtbase::StorageFree(s);
    }
    ipclink::StopIPCServer();
    vnet::CleanupSockets();
  }
  void Stop(LoopController*& c) {
    if (c == nullptr) return;
    c->Done();
    vwthread::ReleaseStorage(c);
    c = nullptr;
  }
  CProjectElementListElem* Section(DWORD rank) {
    auto* s = utilkit::StorageNew<CProjectElementListElem>();
    s->attributes = saSynchronised | rank;
    s->kind = skSection;
    s->handle = 1;
    SetName(s->name, u"Pump");
    SetName(s->ownerName, u"Plant");
    auto* peer = utilkit::StorageNew<CSyncServerListElem>();
    peer->address = w32::htonl(w32::INADDR_LOOPBACK);
    SetName(peer->name, u"Pump");
    SetName(peer->ownerName, u"Plant");
    s->servers.Append(peer);
    sections.push_back(s);
    return s;
  }
  // Both controllers on their own ports, each section registered and
  // started (b's only when registerB). Both are registered before either
  // starts: a copy whose peer is not registered yet is answered as one that
  // is not there, and would take over before its peer joins.
  void StartPair(DWORD rankA, DWORD rankB, bool registerB = true) {
    const DWORD pa = admintest::FreeLoopbackPort();
    const DWORD pb = admintest::FreeLoopbackPort(pa);
    a = utilkit::StorageNew<LoopController>();
    b = utilkit::StorageNew<LoopController>();
    a->listenPort = b->peerPort = pa;
    b->listenPort = a->peerPort = pb;
    ASSERT_EQ(0u, a->Init(nullptr));
    ASSERT_EQ(0u, b->Init(nullptr));
    ASSERT_EQ(100u, a->settings.tickPeriod);
    a->section = Section(rankA);
    b->section = Section(rankB);
    for (const DWORD event : {seRegistered, seStarted})
      for (LoopController* c : {a, b})
        if (c != b || registerB) c->NotifySyncEvent(event, c->section, 0);
  }
  // Serves both instances until pred holds (bounded).
  bool Until(const std::function<bool()>& pred, DWORD ms = admintest::kWaitMs) {
    return WaitFor([&] {
      for (LoopController* c : {a, b})
        if (c != nullptr) c->Serve();
      return pred();
    }, ms);
  }
  bool OneActive() {
    const DWORD sa = a->State(), sb = b->State();
    return (sa == nsActive && sb == nsPassive) || (sa == nsPassive && sb == nsActive);
  }

  admintest::TempHomes homes;
  LoopController* a = nullptr;
  LoopController* b = nullptr;
  std::vector<CProjectElementListElem*> sections;
};

TEST_F(PeerControllers, OneCopyActiveThenActivityMovesOnFailures) {
  StartPair(0, 0);
  ASSERT_TRUE(Until([&] { return OneActive(); })) << a->State() << " " << b->State();
  LoopController* active = a->State() == nsActive ? a : b;
  LoopController* passive = active == a ? b : a;
  EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomeActive}, active->Requests());
  EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomePassive}, passive->Requests());

  // The active instance stops answering keep-alives: it is told to become
  // passive, and the other copy to become active.
  active->answering = false;
  ASSERT_TRUE(Until([&] { return passive->State() == nsActive; }))
      << active->State() << " " << passive->State();
  EXPECT_EQ(qk_ipc::aiBecomePassive, active->Requests().back());
  EXPECT_EQ(qk_ipc::aiBecomeActive, passive->Requests().back());
  active->answering = true;
  ASSERT_TRUE(Until([&] { return active->State() == nsPassive; }));

  // The controller of the active copy goes: the passive one takes over.
  LoopController* survivor = active;
  LoopController*& gone = passive == a ? a : b;
  Stop(gone);
  EXPECT_TRUE(Until([&] { return survivor->State() == nsActive; })) << survivor->State();
}

TEST_F(PeerControllers, APrimaryWinsAgainstABackup) {
  StartPair(saBackup, saPrimary);
  ASSERT_TRUE(Until([&] { return OneActive(); })) << a->State() << " " << b->State();
  EXPECT_EQ(nsActive, b->State());
  EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomePassive}, a->Requests());
}

// The peer's section is in its server but not yet registered with its
// controller, so it has no pairing for the asking copy: it is answered as
// a copy that is not there, at once, instead of being left to wait for an
// answer that never comes while the peer, seeing no active copy, takes
// over. Registered next, the peer gives way to the active copy.
TEST_F(PeerControllers, ACopyWhosePeersSectionIsNotRegisteredYetIsAnsweredAtOnce) {
  // A negotiation time-out that no wait of the case reaches.
  const DWORD negotiation = 3000;
  qk_ipc::SetCURdkRegistryData(BS("Service"), BS("Sync negotiation timeout ticks"), 3, &negotiation);
  StartPair(0, 0, false);
  ASSERT_TRUE(Until([&] { return a->State() == nsActive; }, 20000)) << a->State();
  b->NotifySyncEvent(seRegistered, b->section, 0);
  b->NotifySyncEvent(seStarted, b->section, 0);
  ASSERT_TRUE(Until([&] { return b->State() == nsPassive; }, 20000)) << b->State();
  EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomeActive}, a->Requests());
  EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomePassive}, b->Requests());
}

}  // namespace
}  // namespace qk_srv

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
