// The network browser: queries over sections filled through the fetch
// path, user addresses and the events they give, fetches from a raw peer
// whose records are short, long or unknown, and the browser against a
// running administration service (a qksvc child) in service and broadcast
// mode.
//
// The administration port and address are read once a process, so this
// program has its own main, which picks a free loopback port first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "admin_testutil.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "qk_ipc/module.h"
#include "qk_ipc/server.h"
#include "qk/cp1250.h"
#include "qk_net/netbrowser.h"
#include "testkit/reaper.h"
#include "utilkit/storage_new.h"
#include "w32/winsock.h"

namespace {

using namespace qk_net;
using admintest::WaitFor;
using qk::DWORD;
using qk_ipc::TUniqueId;
using Bytes = std::vector<std::uint8_t>;

constexpr UINT kNotifyMessage = 2001;

std::uint32_t Ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return w32::htonl((DWORD{a} << 24) | (DWORD{b} << 16) | (DWORD{c} << 8) | d);
}
const std::uint32_t kLocal = Ip(127, 0, 0, 1);
const std::uint32_t kRemote = Ip(10, 1, 2, 3);

// --- Records ------------------------------------------------------------------------------------
Bytes Record(DWORD id, TUniqueId who = qk_ipc::undefUniqueId) {
  Bytes r(qk_ipc::DataIdToSendLen(id), 0);
  qk_ipc::BuildHeader(r.data(), id, who);
  return r;
}
Bytes Bracket(DWORD value) {
  Bytes r = Record(qk_ipc::aiEnumerationBracket);
  qk_ipc::PutU32(r.data(), qk_srv::kBracketOffset, value);
  return r;
}
Bytes Instance(DWORD port, TUniqueId id) {
  Bytes r = Record(qk_ipc::aiInstanceFound, id);
  qk_ipc::PutU32(r.data(), qk_srv::kAppKeyOffset, port);
  qk_ipc::PutUniqueId(r.data(), qk_srv::kAppIdOffset, id);
  return r;
}
Bytes Section(DWORD id, DWORD kind, DWORD value, const std::u16string& name, const std::u16string& owner,
              TUniqueId who = qk_ipc::undefUniqueId, DWORD handle = 0) {
  Bytes r = Record(id, who);
  qk_ipc::PutU32(r.data(), qk_srv::kSectionAttributesOffset, qk_srv::saShared | qk_srv::saRemote);
  qk_ipc::PutU32(r.data(), qk_srv::kSectionKindOffset, kind);
  qk_ipc::PutU32(r.data(), qk_srv::kSectionValueOffset, value);
  qk_ipc::PutWStr(r.data(), qk_srv::kSectionNameOffset, qk_srv::kNameUnits, name);
  qk_ipc::PutWStr(r.data(), qk_srv::kSectionOwnerOffset, qk_srv::kNameUnits, owner);
  if (id == qk_ipc::aiPublishSection) qk_ipc::PutU32(r.data(), qk_srv::kPublishHandleOffset, handle);
  return r;
}
Bytes Found(DWORD kind, DWORD value, const std::u16string& name, const std::u16string& owner = u"") {
  return Section(qk_ipc::aiSectionFound, kind, value, name, owner);
}

// --- A window that records the browser's notifications --------------------------------------------
class Receiver : public vwthread::CWorker {
 public:
  struct Event {
    DWORD event;
    void* object;
  };
  std::mutex m;
  std::vector<Event> events;

  bool ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    if (vwthread::CWorker::ReceiveMsg(msg, wParam, lParam, result)) return true;
    if (msg != kNotifyMessage) return false;
    std::lock_guard<std::mutex> g(m);
    events.push_back({static_cast<DWORD>(wParam), reinterpret_cast<void*>(lParam)});
    result = 0;
    return true;
  }
  std::size_t Count(DWORD event, const void* object = nullptr) {
    std::lock_guard<std::mutex> g(m);
    std::size_t n = 0;
    for (const Event& e : events) n += e.event == event && (object == nullptr || e.object == object);
    return n;
  }
  std::vector<DWORD> Kinds() {
    std::lock_guard<std::mutex> g(m);
    std::vector<DWORD> k;
    for (const Event& e : events) k.push_back(e.event);
    return k;
  }
  void* Last(DWORD event) {
    std::lock_guard<std::mutex> g(m);
    for (std::size_t i = events.size(); i-- > 0;)
      if (events[i].event == event) return events[i].object;
    return nullptr;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    events.clear();
  }
};

// Each test in a process of its own: its homes are settings.
class Browser : public testkit::TOwnProcessTest {
 protected:
  admintest::TempHomes homes;
  CNetworkBrowser* browser = nullptr;
  Receiver* receiver = nullptr;

  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = kLocal;
    vnet::SetListenAddress(lo);
    receiver = utilkit::StorageNew<Receiver>();
    ASSERT_EQ(0u, receiver->Init(nullptr, 0));
  }
  DWORD Make(DWORD options) {
    browser = utilkit::StorageNew<CNetworkBrowser>();
    const DWORD r = browser->Init(options, nullptr, nullptr);
    browser->RegisterNotifyReceiver(receiver->Hwnd(), kNotifyMessage);
    return r;
  }
  void EndBrowser() {
    if (browser == nullptr) return;
    browser->Done();
    vwthread::ReleaseStorage(browser);
    browser = nullptr;
  }
  void TearDown() override {
    EndBrowser();
    ipclink::StopIPCServer();
    receiver->Done();
    vwthread::ReleaseStorage(receiver);
    vnet::CleanupSockets();
  }
  CNetServer* Entry(std::uint32_t address) {
    CNetServer* e = nullptr;
    CNetServer* found = nullptr;
    for (bool ok = browser->GetFirstServer(e); ok; ok = browser->GetNextServer(e, e))
      if (e->address == address) found = e;
    return found;
  }
  CNetSection* Find(DWORD kind, const std::u16string& name, CNetServer* server) {
    browser->Lock();
    CNetSection* found = nullptr;
    vtree::CAVLTreeElem* t = nullptr;
    for (bool ok = browser->sections.GetFirst(t); ok; ok = browser->sections.GetNext(t, t)) {
      auto* s = static_cast<CNetSection*>(t);
      if (s->kind == kind && s->GetId() == name && s->server == server) found = s;
    }
    browser->Unlock();
    return found;
  }
  DWORD StateOf(CNetSection* s) {
    browser->Lock();
    const DWORD st = s->state & qk_clnt::ssFetchMask;
    browser->Unlock();
    return st;
  }
};

// --- Queries --------------------------------------------------------------------------------------------
TEST_F(Browser, QueriesChooseAmongFetchedSections) {
  Make(0);
  browser->AddScannedIP(kLocal, false);
  browser->AddScannedIP(kRemote, false);
  CNetServer* local = Entry(kLocal);
  CNetServer* remote = Entry(kRemote);
  ASSERT_NE(local, nullptr);
  ASSERT_NE(remote, nullptr);
  const DWORD value = 0x100;
  // The local server: Kotel, Tlak, Teplota and a module; the remote one:
  // Kotel (reported twice), Ventil with other properties.
  TFetchedInstance fromLocal, fromRemote;
  browser->NewFetchedQKServer(local, Instance(4001, TUniqueId{1, 1}).data(), fromLocal);
  for (const Bytes& r : {Found(1, value, u"Kotel", u"Hala"), Found(1, value, u"Tlak", u"Hala"),
                         Found(1, value, u"Teplota", u"Hala"), Found(2, 0, u"Vypocty")})
    browser->AddFetchedSection(fromLocal, r.data());
  browser->NewFetchedQKServer(remote, Instance(4002, TUniqueId{2, 2}).data(), fromRemote);
  for (const Bytes& r : {Found(1, value, u"Kotel", u"Hala"), Found(1, value, u"Kotel", u"Hala"),
                         Found(1, 0x200, u"Ventil", u"Hala")})
    browser->AddFetchedSection(fromRemote, r.data());
  CNetSection* lost = Find(1, u"Tlak", local);
  CNetSection* unconfirmed = Find(1, u"Teplota", local);
  ASSERT_NE(lost, nullptr);
  ASSERT_NE(unconfirmed, nullptr);
  lost->SetStateFlag(qk_clnt::kStateLost);
  unconfirmed->SetStateFlag(qk_clnt::kStateUnconfirmed);
  EXPECT_EQ(4001u, Find(1, u"Kotel", local)->descriptor.port);
  EXPECT_EQ(2u, Find(1, u"Kotel", remote)->fetchCount);

  struct Case {
    const char* what;
    bool module;
    std::uint32_t address, mask;
    DWORD value;
    const char* owner;
    const char* name;
    bool preferLocal, mostFetched, unconfirmed;
    DWORD status;
    CNetServer* server;
  };
  const std::uint32_t net24 = Ip(255, 255, 255, 0), host = Ip(255, 255, 255, 255);
  const Case cases[] = {
      {"prefer local", false, 0, 0, value, "*", "KOT*", true, false, false, 0, local},
      {"prefer most fetched", false, 0, 0, value, "*", "kotel", false, true, false, 0, remote},
      {"local before most fetched", false, 0, 0, value, "*", "Kotel", true, true, false, 0, local},
      {"address and mask", false, Ip(10, 1, 2, 0), net24, value, "*", "K?tel", false, false, false, 0, remote},
      {"address of the host", false, kLocal, host, value, "", "kotel", false, false, false, 0, local},
      {"uncompared value bits", false, 0, 0, value | 0x1 | 0x1000, "hala", "KOTEL", true, false, false, 0, local},
      {"other owner", false, 0, 0, value, "Jina", "Kotel", false, false, false, stNoMatch, nullptr},
      {"lost", false, 0, 0, value, "*", "Tlak", false, false, false, stNoMatch, nullptr},
      {"lost accepted", false, 0, 0, value, "*", "Tlak", false, false, true, 0, local},
      {"unconfirmed", false, 0, 0, value, "*", "Teplota", false, false, false, stNoMatch, nullptr},
      {"unconfirmed accepted", false, 0, 0, value, "*", "Teplota", false, false, true, 0, local},
      {"name with other properties", false, 0, 0, value, "*", "Ventil", false, false, false, stOtherProperties,
       nullptr},
      {"other properties wanted", false, 0, 0, 0x200, "*", "ventil", false, false, false, 0, remote},
      {"no such name", false, 0, 0, value, "*", "Zasobnik", false, false, false, stNoMatch, nullptr},
      {"a module is no section", false, 0, 0, 0, "*", "Vypocty", false, false, false, stNoMatch, nullptr},
      {"module", true, 0, 0, 0, nullptr, "VYP*", false, false, false, 0, local},
      {"a section is no module", true, 0, 0, 0, nullptr, "Kotel", false, false, false, stNoMatch, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CNetSection* out = nullptr;
    const DWORD r = c.module ? browser->QueryModule(c.address, c.mask, BS(c.name), out, false, c.preferLocal,
                                                    c.mostFetched, c.unconfirmed)
                             : browser->QuerySection(c.address, c.mask, c.value, BS(c.owner), BS(c.name), out, false,
                                                     c.preferLocal, c.mostFetched, c.unconfirmed);
    EXPECT_EQ(c.status, r);
    EXPECT_EQ(c.server, out != nullptr ? out->server : nullptr);
  }

  // While an address list arrives nothing is answered.
  qk_ipc::CIPAddressListElem none;
  browser->IPAddressEvent(false, qk_ipc::beStarted, &none);
  CNetSection* out = nullptr;
  EXPECT_EQ(stListArriving, browser->QuerySection(0, 0, value, BS("*"), BS("Kotel"), out, false, true, false, false));
  none.address = kEndOfList;
  browser->IPAddressEvent(false, qk_ipc::beEnded, &none);
  EXPECT_EQ(0u, browser->QuerySection(0, 0, value, BS("*"), BS("Kotel"), out, false, true, false, false));
  // Reported once although fetched twice (the notifications are posted).
  CNetSection* remoteKotel = Find(1, u"Kotel", remote);
  EXPECT_TRUE(WaitFor([&] { return receiver->Count(neSectionFound) == 6; }));
  EXPECT_EQ(1u, receiver->Count(neSectionFound, remoteKotel));
}

// --- User addresses and events ---------------------------------------------------------------------------
TEST_F(Browser, UserAddressesAndDiscoveryGiveTheirCodesAndEvents) {
  Make(0);
  EXPECT_EQ(stNotSupported, browser->StartScanFQDN());
  // A scan without addresses ends at once.
  EXPECT_EQ(0u, browser->StartScan(true, true, false));
  EXPECT_EQ(nfScanFinished, browser->state.load() & (nfScanFinished | nfBusy));
  EXPECT_TRUE(WaitFor([&] { return receiver->Count(neScanFinished) == 1; }));

  const std::uint32_t user = Ip(192, 0, 2, 1), both = Ip(192, 0, 2, 2), unknown = Ip(192, 0, 2, 3);
  qk_ipc::CIPAddressListElem found, lostReport, unknownLost;
  found.address = both;
  found.flags = qk_ipc::afAnswered | qk_ipc::afKind2;
  lostReport.address = both;
  lostReport.flags = qk_ipc::afLost;
  unknownLost.address = unknown;
  unknownLost.flags = qk_ipc::afLost;

  struct Step {
    const char* what;
    std::function<DWORD()> run;
    DWORD status;
    bool known;
    std::uint32_t address;
  };
  auto add = [&](std::uint32_t a) {
    return [&, a] {
      browser->AddScannedIP(a, false);
      return DWORD{0};
    };
  };
  auto remove = [&](std::uint32_t a) { return [&, a] { return browser->RemoveScannedIP(a); }; };
  auto report = [&](DWORD event, qk_ipc::CIPAddressListElem* r) {
    return [&, event, r] {
      browser->IPAddressEvent(false, event, r);
      return DWORD{0};
    };
  };
  const Step steps[] = {
      {"user address", add(user), 0, true, user},
      {"removed", remove(user), 0, false, user},
      {"removing an unknown address", remove(user), 0, false, user},
      {"found by discovery", report(qk_ipc::beFound, &found), 0, true, both},
      {"only discovered", remove(both), stOnlyDiscovered, true, both},
      {"added by the user too", add(both), 0, true, both},
      {"still discovered", remove(both), stStillDiscovered, true, both},
      {"only discovered again", remove(both), stOnlyDiscovered, true, both},
      {"lost", report(qk_ipc::beLost, &lostReport), 0, true, both},
      {"lost again", report(qk_ipc::beLost, &lostReport), 0, true, both},
      {"unknown address lost", report(qk_ipc::beLost, &unknownLost), 0, true, unknown},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.status, s.run());
    EXPECT_EQ(s.known, browser->IsScannedIP(s.address));
  }
  CNetServer* b = Entry(both);
  CNetServer* u = Entry(unknown);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(WaitFor([&] { return receiver->Count(neServerFound, u) == 1; }));
  EXPECT_TRUE(WaitFor([&] { return receiver->Count(neServerLost, b) == 1; }));
  EXPECT_EQ(1u, receiver->Count(neServerFound, b));
  EXPECT_EQ(0u, receiver->Count(neServerLost, u)) << "an unknown address reported lost is not lost";

  // Host names: one that resolves and one the resolver refuses.
  EXPECT_EQ(qk_clnt::stConnecting, browser->AddScannedFQDN(BS("localhost"), false, false));
  EXPECT_TRUE(WaitFor([&] { return receiver->Count(neNameResolved) == 1; }));
  auto* resolved = static_cast<CNetServer*>(receiver->Last(neNameResolved));
  EXPECT_EQ(kLocal, resolved->address);
  EXPECT_TRUE(browser->IsScannedIP(kLocal));
  EXPECT_EQ(qk_clnt::stConnecting, browser->AddScannedFQDN(BS("nowhere.invalid"), false, false));
  EXPECT_TRUE(WaitFor([&] { return receiver->Count(neNameFailed) == 1; }));
  EXPECT_EQ(0u, browser->AddScannedFQDN(BS("localhost"), false, true)) << "synchronous: the resolver's status";
  EXPECT_NE(0u, browser->AddScannedFQDN(BS("nowhere.invalid"), false, true));
}

// --- Host names of new addresses ------------------------------------------------------------------------
// With option bit 5 a new entry, added by the user or found by discovery,
// gets its address's host name from the resolver (event 1); its wide name
// stays the dotted address (the entry has no flag 8).
TEST_F(Browser, NewAddressesGetTheirHostNamesLookedUp) {
  qk_ipc::CIPAddressListElem found;
  found.address = kLocal;
  found.flags = qk_ipc::afAnswered | qk_ipc::afKind2;
  const struct {
    const char* what;
    std::function<void()> add;
  } cases[] = {
      {"added by the user", [&] { browser->AddScannedIP(kLocal, false); }},
      {"found by discovery", [&] { browser->IPAddressEvent(false, qk_ipc::beFound, &found); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    receiver->Clear();
    Make(noLookUpNames);
    c.add();
    CNetServer* entry = Entry(kLocal);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(WaitFor([&] { return receiver->Count(neNameResolved, entry) == 1; }))
        << ::testing::PrintToString(receiver->Kinds());
    browser->Lock();
    const std::string name(entry->hostName->Chars(), entry->hostName->length);
    browser->Unlock();
    EXPECT_EQ(name, "localhost");
    EXPECT_EQ(entry->GetId(), u"127.0.0.1");
    EndBrowser();
  }
}

// --- Fetching from a raw peer ---------------------------------------------------------------------------
// An administration peer on the administration port that answers every
// enumeration with the records of its script and keeps what it got.
class RawPeer : public admintest::RegistryServer {
 public:
  std::vector<Bytes> script;
  void DataReceived(vnet::CBatchConnection* c, std::uint8_t* record, DWORD& consumed) override {
    admintest::RegistryServer::DataReceived(c, record, consumed);
    if (qk_ipc::GetAdminId(record) != qk_ipc::aiEnumerateSections) return;
    std::lock_guard<std::mutex> g(m);
    for (const Bytes& r : script) c->Send(r.data(), static_cast<DWORD>(r.size()), 0, true);
  }
};

class RawFetch : public Browser {
 protected:
  RawPeer* peer = nullptr;
  void StartPeer() {
    peer = utilkit::StorageNew<RawPeer>();
    ASSERT_EQ(0u, peer->Init(false));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(qk_ipc::AdminPort(), vnet::lsStream, peer, 0, &s));
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
  }
  void TearDown() override {
    EndBrowser();
    ipclink::StopIPCServer();
    if (peer != nullptr) {
      peer->Done();
      vwthread::ReleaseStorage(peer);
    }
    Browser::TearDown();
  }
  // One scan of the loopback entry; true when it ended.
  bool Scan() {
    const std::size_t before = receiver->Count(neScanFinished) + receiver->Count(neScanChanged);
    EXPECT_EQ(0u, browser->StartScanIP(kLocal, false, true));
    return WaitFor([&] { return receiver->Count(neScanFinished) + receiver->Count(neScanChanged) > before; });
  }
};

TEST_F(RawFetch, ShortLongOrUnknownRecordsFailThatFetchOnly) {
  StartPeer();
  Make(0);
  const Bytes good[] = {Bracket(qk_srv::kBracketBegin), Instance(4711, TUniqueId{5, 6}), Found(1, 0, u"Kotel"),
                        Bracket(qk_srv::kBracketEnd)};
  peer->script.assign(std::begin(good), std::end(good));
  ASSERT_TRUE(Scan());
  CNetServer* entry = Entry(kLocal);
  ASSERT_NE(entry, nullptr);
  CNetSection* kotel = Find(1, u"Kotel", entry);
  ASSERT_NE(kotel, nullptr);
  EXPECT_EQ(qk_clnt::ssFound, StateOf(kotel));
  EXPECT_EQ(4711u, kotel->descriptor.port);
  // What the fetcher asked: record 11 with the browse id and kind mask 6.
  const auto seen = peer->Seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(static_cast<DWORD>(qk_ipc::aiEnumerateSections), seen.back().id());
  EXPECT_EQ(browser->browseId, qk_ipc::GetSystemId(seen.back().bytes.data()));
  EXPECT_EQ(kFetchKindMask, qk_ipc::GetU32(seen.back().bytes.data(), qk_srv::kKindMaskOffset));

  Bytes shortRecord = Found(1, 0, u"Kotel");
  shortRecord.resize(shortRecord.size() - 8);
  Bytes longRecord = Instance(4711, TUniqueId{5, 6});
  longRecord.resize(longRecord.size() + 4);
  Bytes unknown = Record(qk_ipc::kHighestAdminId + 4);
  struct Case {
    const char* what;
    Bytes bad;
  } cases[] = {{"short", shortRecord}, {"long", longRecord}, {"unknown", unknown}};
  receiver->Clear();
  std::size_t serverLost = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer->script = {Bracket(qk_srv::kBracketBegin), Instance(4711, TUniqueId{5, 6}), c.bad, Found(1, 0, u"Kotel"),
                    Bracket(qk_srv::kBracketEnd)};
    ASSERT_TRUE(Scan());
    // The server is lost (reported the first time only), its section too.
    EXPECT_EQ(qk_ipc::afLost, entry->flags & qk_ipc::afLost);
    EXPECT_EQ(1u, receiver->Count(neSectionLost, kotel));
    EXPECT_EQ(qk_clnt::ssLost, StateOf(kotel));
    serverLost += receiver->Count(neServerLost, entry);
    // The next fetch of the same server works again.
    receiver->Clear();
    peer->script.assign(std::begin(good), std::end(good));
    ASSERT_TRUE(Scan());
    EXPECT_EQ(qk_clnt::ssFound, StateOf(kotel));
    EXPECT_EQ(1u, receiver->Count(neSectionFound, kotel)) << "its instance is known again";
    receiver->Clear();
  }
  EXPECT_EQ(1u, serverLost);
}

// A server that takes the fetch and never answers is given up after the
// scan's look-up time, not after the fetcher's longest wait; the next scan
// finds its sections once it answers.
TEST_F(RawFetch, ASilentServerIsGivenUpAfterTheScansLookUpTime) {
  StartPeer();
  Make(0);
  browser->AddScannedIP(kLocal, false);
  const std::size_t ended = receiver->Count(neScanFinished) + receiver->Count(neScanChanged);
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(0u, browser->StartScan(true, true, false, kShortestLookUpMs));
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neScanFinished) + receiver->Count(neScanChanged) > ended; }));
  const auto waited = static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
  ASSERT_FALSE(peer->Seen().empty()) << "the server was not asked";
  EXPECT_EQ(static_cast<DWORD>(qk_ipc::aiEnumerateSections), peer->Seen().back().id());
  EXPECT_GE(waited, kShortestLookUpMs / 2);
  EXPECT_LT(waited, kLongestLookUpMs);
  CNetServer* entry = Entry(kLocal);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(qk_ipc::afLost, entry->flags & qk_ipc::afLost);

  peer->script = {Bracket(qk_srv::kBracketBegin), Instance(4711, TUniqueId{5, 6}), Found(1, 0, u"Kotel"),
                  Bracket(qk_srv::kBracketEnd)};
  receiver->Clear();
  ASSERT_EQ(0u, browser->StartScan(true, true, false, kShortestLookUpMs));
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neScanFinished) + receiver->Count(neScanChanged) > 0; }));
  CNetSection* kotel = Find(1, u"Kotel", entry);
  ASSERT_NE(kotel, nullptr);
  EXPECT_EQ(qk_clnt::ssFound, StateOf(kotel));
}

// A server that takes the fetch and never answers holds no other server's
// fetch: the round fetches both at once, the answering server's end is
// told at once and its section is found, while a query of the silent
// server's address waits (pending) until that fetch is given up.
TEST_F(RawFetch, ASilentServerHoldsNoOtherServersFetch) {
  StartPeer();
  peer->script = {Bracket(qk_srv::kBracketBegin), Instance(4711, TUniqueId{5, 6}), Found(1, 0, u"Kotel"),
                  Bracket(qk_srv::kBracketEnd)};
  // The silent server: its port takes connections (its backlog) and
  // nothing ever reads them.
  const std::uint32_t silent = Ip(127, 0, 0, 2), host = Ip(255, 255, 255, 255);
  const w32::SOCKET mute = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  ASSERT_NE(w32::INVALID_SOCKET, mute);
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(qk_ipc::AdminPort()));
  a.sin_addr.s_addr = silent;
  ASSERT_EQ(0, w32::bind(mute, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a));
  ASSERT_EQ(0, w32::listen(mute, 8));
  Make(0);
  // The silent server first in the list.
  browser->AddScannedIP(silent, false);
  browser->AddScannedIP(kLocal, false);
  CNetServer* local = Entry(kLocal);
  ASSERT_NE(local, nullptr);
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(0u, browser->StartScan(true, true, false, kLongestLookUpMs));
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neServerFetched, local) == 1; }));
  const auto fetched = static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
  EXPECT_LT(fetched, kLongestLookUpMs / 2) << "the answering server waited for the silent one";
  EXPECT_EQ(0u, receiver->Count(neScanFinished) + receiver->Count(neScanChanged)) << "the round ended early";
  CNetSection* out = nullptr;
  EXPECT_EQ(0u, browser->QuerySection(kLocal, host, 0, BS("*"), BS("Kotel"), out, false, false, false, false));
  EXPECT_EQ(stListArriving, browser->QuerySection(silent, host, 0, BS("*"), BS("Kotel"), out, false, false, false, false));
  EXPECT_TRUE(browser->LookUpPending(silent, host));
  EXPECT_FALSE(browser->LookUpPending(kLocal, host));
  // The silent fetch given up, the round ends: its server has nothing.
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neScanFinished) + receiver->Count(neScanChanged) == 1; }));
  EXPECT_EQ(stNoMatch, browser->QuerySection(silent, host, 0, BS("*"), BS("Kotel"), out, false, false, false, false));
  EXPECT_FALSE(browser->LookUpPending(silent, host));
  w32::closesocket(mute);
}

// A poll's fetch beside one that still waits for a slow server: the later
// fetch's answer finds the section while the earlier waits on, and the
// earlier one's failure after it tells nothing (the section stays found,
// the server is not lost). A fetch asked while the server's fetch is yet
// to start is not made.
class SlowFirstPeer : public RawPeer {
 public:
  std::atomic<int> asked{0};
  void DataReceived(vnet::CBatchConnection* c, std::uint8_t* record, DWORD& consumed) override {
    // The first enumeration is never answered.
    if (qk_ipc::GetAdminId(record) == qk_ipc::aiEnumerateSections && ++asked == 1) {
      admintest::RegistryServer::DataReceived(c, record, consumed);
      return;
    }
    RawPeer::DataReceived(c, record, consumed);
  }
};

TEST_F(RawFetch, AnAnswerToALaterFetchCountsAndTheEarliersFailureTellsNothing) {
  auto* slow = utilkit::StorageNew<SlowFirstPeer>();
  peer = slow;
  ASSERT_EQ(0u, peer->Init(false));
  w32::SOCKET socket = w32::INVALID_SOCKET;
  ASSERT_EQ(0u, ipclink::RegisterIPServerPort(qk_ipc::AdminPort(), vnet::lsStream, peer, 0, &socket));
  vnet::CIPServer* ip = nullptr;
  ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
  peer->script = {Bracket(qk_srv::kBracketBegin), Instance(4711, TUniqueId{5, 6}), Found(1, 0, u"Kotel"),
                  Bracket(qk_srv::kBracketEnd)};
  const std::uint32_t host = Ip(255, 255, 255, 255);
  Make(0);
  browser->AddScannedIP(kLocal, false);
  CNetServer* entry = Entry(kLocal);
  ASSERT_NE(entry, nullptr);
  constexpr DWORD kFirstWaitMs = 4000;
  ASSERT_EQ(0u, browser->StartScan(true, true, false, kFirstWaitMs));
  EXPECT_EQ(0u, browser->FetchAgain(kLocal, host, kLongestLookUpMs)) << "made beside a fetch yet to start";
  ASSERT_TRUE(WaitFor([&] { return slow->asked.load() == 1; }));
  EXPECT_TRUE(browser->LookUpPending(kLocal, host));
  // The poll's fetch, once the spacing allows it.
  ASSERT_TRUE(WaitFor([&] { return browser->FetchAgain(kLocal, host, kLongestLookUpMs) == 1; }));
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neServerFetched, entry) == 1; }));
  EXPECT_EQ(2, slow->asked.load());
  CNetSection* out = nullptr;
  EXPECT_FALSE(browser->LookUpPending(kLocal, host)) << "a query waits for the slow fetch";
  EXPECT_EQ(0u, browser->QuerySection(kLocal, host, 0, BS("*"), BS("Kotel"), out, false, false, false, false));
  CNetSection* kotel = Find(1, u"Kotel", entry);
  ASSERT_NE(kotel, nullptr);
  // The first fetch is given up after its wait.
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neServerFetched, entry) == 2; }));
  EXPECT_EQ(qk_clnt::ssFound, StateOf(kotel));
  EXPECT_EQ(0u, receiver->Count(neSectionLost, kotel));
  EXPECT_EQ(0u, receiver->Count(neServerLost, entry));
  EXPECT_EQ(0u, entry->flags & qk_ipc::afLost);
  EXPECT_EQ(0u, browser->QuerySection(kLocal, host, 0, BS("*"), BS("Kotel"), out, false, false, false, false));
}

// --- Against the administration service -------------------------------------------------------------------
std::string g_qksvcPath;

struct Child {
  pid_t pid = -1;
  std::filesystem::path errFile;
  std::string Err() const {
    std::stringstream s;
    s << std::ifstream(errFile).rdbuf();
    return s.str();
  }
  int Stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    testkit::ForgetGroup(pid);
    pid = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

Child StartService(const std::filesystem::path& errFile) {
  Child c;
  c.errFile = errFile;
  std::string program = g_qksvcPath;
  char* argv[] = {program.data(), nullptr};
  // A process group of its own, watched by the reaper: the service ends
  // with the test program however it ends.
  c.pid = testkit::ForkInGroup();
  if (c.pid == 0) {
    const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
    execv(argv[0], argv);
    _exit(127);
  }
  return c;
}

class Service : public Browser {
 protected:
  Child service;
  qk_ipc::CSingleConnection* instance = nullptr;
  const TUniqueId instanceId{0x71, 0x72};
  std::filesystem::path errFile = std::filesystem::temp_directory_path() /
                                  ("qk_net_service_" + std::to_string(getpid()) + ".err");

  void Start() {
    service = StartService(errFile);
    ASSERT_TRUE(WaitFor([&] { return service.Err().find("spuštěna") != std::string::npos; })) << service.Err();
  }
  void Publish() {
    instance = utilkit::StorageNew<qk_ipc::CSingleConnection>();
    const w32::sockaddr_in a = qk_ipc::LocalServiceAddress();
    ASSERT_EQ(0u, instance->Init(false, instanceId, qk_ipc::scInstance, &a, true, true));
    instance->NotifyState(nullptr, 1);
    Bytes info = Record(qk_ipc::aiApplicationInfo, instanceId);
    qk_ipc::PutU32(info.data(), qk_srv::kAppKeyOffset, 4711);
    qk_ipc::PutUniqueId(info.data(), qk_srv::kAppIdOffset, instanceId);
    qk_ipc::PutWStr(info.data(), qk_srv::kAppNameOffset, qk_srv::kNameUnits, u"Kotelna");
    instance->SendRaw(info.data(), static_cast<DWORD>(info.size()));
    for (const Bytes& r : {Section(qk_ipc::aiPublishSection, 1, 0, u"Kotel", u"Hala", instanceId, 1),
                           Section(qk_ipc::aiPublishSection, 1, 0, u"Čerpadla", u"Hala", instanceId, 2),
                           Section(qk_ipc::aiPublishSection, 2, 0, u"Výpočty", u"", instanceId, 3)})
      instance->SendRaw(r.data(), static_cast<DWORD>(r.size()));
  }
  void TearDown() override {
    EndBrowser();
    if (instance != nullptr) {
      instance->Done();
      vwthread::ReleaseStorage(instance);
    }
    service.Stop();
    std::filesystem::remove(errFile);
    Browser::TearDown();
  }
};

TEST_F(Service, TheBrowserFollowsPublishedSectionsAndALostService) {
  Start();
  Publish();
  ASSERT_EQ(0u, Make(noUseService | noFetchListAtOnce | noAlwaysFetch));
  EXPECT_EQ(nfFromService, browser->state.load() & nfFromService);
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neScanChanged) == 1; })) << ::testing::PrintToString(receiver->Kinds());
  // Address list, then one section event each, then the end with changes.
  const std::vector<DWORD> kinds = receiver->Kinds();
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(neServerFound, kinds.front());
  EXPECT_EQ(3, std::count(kinds.begin(), kinds.end(), neSectionFound));
  EXPECT_EQ(neScanChanged, kinds.back());
  CNetServer* entry = Entry(kLocal);
  ASSERT_NE(entry, nullptr);

  CNetSection* out = nullptr;
  ASSERT_EQ(0u, browser->QuerySection(0, 0, 0, BS("h*"), BS("KOT*"), out, false, true, false, false));
  EXPECT_EQ(u"Kotel", out->GetId());
  EXPECT_EQ(4711u, out->descriptor.port);
  EXPECT_EQ(instanceId, out->descriptor.id);
  CNetSection* kotel = out;
  ASSERT_EQ(0u, browser->QuerySection(0, 0, 0, BS(""), BS("?erpadla"), out, false, false, false, false));
  CNetSection* cerpadla = out;
  ASSERT_EQ(0u, browser->QueryModule(0, 0, BS("výp*"_cz), out, false, false, false, false));
  CNetSection* module = out;
  EXPECT_EQ(u"Výpočty", module->GetLongId());
  EXPECT_EQ(u"Hala.Kotel", kotel->GetLongId());

  // Unpublished: the next scan makes it lost.
  Bytes unpublish = Record(qk_ipc::aiUnpublishSection, instanceId);
  qk_ipc::PutU32(unpublish.data(), qk_srv::kSectionHandleOffset, 2);
  instance->SendRaw(unpublish.data(), static_cast<DWORD>(unpublish.size()));
  receiver->Clear();
  ASSERT_TRUE(WaitFor([&] {
    if (receiver->Count(neSectionLost, cerpadla) == 1) return true;
    if (receiver->Count(neScanFinished) + receiver->Count(neScanChanged) > 0 || !(browser->state & nfScanning)) {
      receiver->Clear();
      browser->StartScan(true, true, false);
    }
    return false;
  }));
  // A scan the loop started may still be fetching (its sections count as
  // unconfirmed until it ends): the states are read after it.
  ASSERT_TRUE(WaitFor([&] { return !(browser->state & nfScanning); }));
  EXPECT_EQ(qk_clnt::ssLost, StateOf(cerpadla));
  EXPECT_EQ(qk_clnt::ssFound, StateOf(kotel));
  EXPECT_EQ(qk_clnt::ssFound, StateOf(module));

  // The service stops: the fetch fails, the server and its sections are lost.
  EXPECT_EQ(0, service.Stop()) << service.Err();
  ASSERT_TRUE(WaitFor([&] { return !(browser->state & nfScanning); }));
  receiver->Clear();
  ASSERT_EQ(0u, browser->StartScan(true, true, false));
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neScanChanged) == 1; })) << ::testing::PrintToString(receiver->Kinds());
  EXPECT_EQ(1u, receiver->Count(neServerLost, entry));
  EXPECT_EQ(1u, receiver->Count(neSectionLost, kotel));
  EXPECT_EQ(1u, receiver->Count(neSectionLost, module));
  EXPECT_EQ(qk_clnt::ssLost, StateOf(kotel));
  EXPECT_EQ(stNoMatch, browser->QuerySection(0, 0, 0, BS("*"), BS("Kotel"), out, false, false, false, false));

  // Without the service the browser turns to discovery.
  EndBrowser();
  EXPECT_NE(0u, Make(noUseService | noUseBroadcast));
  EXPECT_EQ(0u, browser->state.load() & nfFromService);
  EXPECT_NE(nullptr, browser->broadcast);
}

// The administration connection closes: the browser forgets its friend
// there and the connection, so that the next address list comes by
// discovery; a connection the caller gave keeps no friend of the browser.
TEST_F(Service, AClosedAdministrationConnectionIsForgotten) {
  for (bool given : {false, true}) {
    SCOPED_TRACE(given ? "a given connection" : "the browser's own connection");
    std::filesystem::remove(errFile);  // the start is read from it
    Start();
    qk_ipc::CSingleConnection* connection = nullptr;
    if (given) {
      connection = utilkit::StorageNew<qk_ipc::CSingleConnection>();
      const w32::sockaddr_in a = qk_ipc::LocalServiceAddress();
      ASSERT_EQ(0u, connection->Init(false, qk_ipc::undefUniqueId, qk_ipc::scBrowsingClient, &a, true, false));
      ASSERT_TRUE(WaitFor([&] { return connection->HasConnection(); }));
    }
    browser = utilkit::StorageNew<CNetworkBrowser>();
    ASSERT_EQ(0u, browser->Init(noUseService, connection, nullptr));
    ASSERT_TRUE(WaitFor([&] { return (browser->state.load() & nfServiceReady) != 0; }));
    EXPECT_EQ(0, service.Stop()) << service.Err();
    auto forgotten = [&] {
      browser->Lock();
      const bool none = browser->admin == nullptr;
      browser->Unlock();
      return none;
    };
    ASSERT_TRUE(WaitFor(forgotten));
    EXPECT_EQ(0u, browser->state.load() & nfServiceReady);
    if (connection != nullptr) {
      connection->friends.Lock();
      EXPECT_EQ(0u, connection->friends.count);
      connection->friends.Unlock();
    }
    browser->FetchServers();
    EXPECT_NE(nullptr, browser->broadcast) << "the next list comes by discovery";
    EndBrowser();
    if (connection != nullptr) {
      connection->Done();
      vwthread::ReleaseStorage(connection);
    }
  }
}

TEST_F(Service, InBroadcastModeTheBrowserFindsTheService) {
  Start();
  EXPECT_EQ(stNotSupported, Make(noUseBroadcast | noFetchListAtOnce));
  EXPECT_EQ(0u, browser->state.load() & nfFromService);
  ASSERT_TRUE(WaitFor([&] { return receiver->Count(neServerFound) >= 1; })) << ::testing::PrintToString(receiver->Kinds());
  CNetServer* entry = Entry(kLocal);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(qk_ipc::afKind2, entry->flags & qk_ipc::afKind2);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  g_qksvcPath = QKSVC_PATH;
  // Ports free on loopback for the service this program starts (its
  // administration port and its peer synchronisation port), before anything
  // reads the settings: other test programs run services at the same time.
  vnet::StartupSockets();
  const DWORD adminPort = admintest::FreeLoopbackPort();
  const DWORD syncPort = admintest::FreeLoopbackPort(adminPort);
  vnet::CleanupSockets();
  setenv("QK_ADMIN_PORT", std::to_string(adminPort).c_str(), 1);
  setenv("QK_SYNC_PORT", std::to_string(syncPort).c_str(), 1);
  setenv("QK_ADMIN_ADDRESS", "127.0.0.1", 1);
  return RUN_ALL_TESTS();
}
