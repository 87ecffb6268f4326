// The administration server on loopback: instance registration, publication
// and enumeration, duplicates, relays, address requests, registry writes,
// and the gates for peers that are not on this computer.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "admin_testutil.h"
#include "qk_ipc/sync.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/refusals.h"
#include "qk_ipc/server.h"
#include "tunnel_ends.h"

namespace {

using qk::DWORD;
using namespace qk_ipc;
using admintest::WaitFor;
using Bytes = std::vector<std::uint8_t>;

const char kRoot[] = "SOFTWARE\\Brindlecote Instruments\\Test";

// An administration peer of a given stream class that keeps what it gets.
class Peer : public CClientConnection {
 public:
  std::mutex m;
  std::vector<Bytes> got;
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override {
    const DWORD n = RequestToSendLen(record);
    {
      std::lock_guard<std::mutex> g(m);
      got.emplace_back(record, record + n);
    }
    return CClientConnection::ReceiveAdminRequest(record, consumed);
  }
  std::vector<Bytes> Got() {
    std::lock_guard<std::mutex> g(m);
    return got;
  }
  std::vector<Bytes> Of(DWORD id) {
    std::vector<Bytes> out;
    for (auto& r : Got())
      if (GetAdminId(r.data()) == id) out.push_back(r);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    got.clear();
  }
  void Raw(const Bytes& r) { SendRaw(r.data(), static_cast<DWORD>(r.size())); }
  // The port of the channel's own end (network order).
  w32::u_short LocalPort() {
    std::lock_guard<std::mutex> g(connectionLock_);
    return connection_ != nullptr ? connection_->localAddress.sin_port : 0;
  }
};

// The server of the tests; with toolsRemote every peer but an instance
// counts as remote.
class TestServer : public qk_srv::CServer {
 public:
  std::atomic<bool> toolsRemote{false};
  // With pauseMs, the server's thread stops that long after each ready
  // report and record it handled, so that a connection it ended meanwhile
  // is gone before its termination report is read; heldEntry tells
  // whether the connection still had its table entry as the pause began.
  std::atomic<int> pauseMs{0};
  std::atomic<bool> heldEntry{false};
  bool IsPeerLocal(vnet::CBatchConnection* c) override {
    if (toolsRemote && PeerStreamClass(c) != scInstance) return false;
    return CServer::IsPeerLocal(c);
  }
  void InitFinished(vnet::CBatchConnection* c) override {
    CServer::InitFinished(c);
    Pause(c);
  }
  void DataReceived(vnet::CBatchConnection* c, std::uint8_t* record, DWORD& consumed) override {
    CServer::DataReceived(c, record, consumed);
    Pause(c);
  }

 private:
  void Pause(vnet::CBatchConnection* c) {
    if (pauseMs.load() == 0) return;
    table.Lock();
    CConnectionElem* e = nullptr;
    heldEntry = FindConnection(c, e);
    table.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs.load()));
  }
};

Bytes Record(DWORD id, TUniqueId who) {
  Bytes r(DataIdToSendLen(id), 0);
  BuildHeader(r.data(), id, who);
  return r;
}

Bytes Section(DWORD id, TUniqueId who, DWORD attributes, DWORD kind, DWORD value,
              const std::u16string& name, const std::u16string& owner, DWORD handle) {
  Bytes r = Record(id, who);
  PutU32(r.data(), 12, attributes);
  PutU32(r.data(), 16, kind);
  PutU32(r.data(), 20, value);
  PutWStr(r.data(), 24, 64, name);
  PutWStr(r.data(), 152, 64, owner);
  if (id == aiPublishSection) PutU32(r.data(), 280, handle);
  return r;
}

// One server for the program: the port and address are read once a
// process. Every test uses ids of its own. The settings are made when the
// suite starts, the program's thread alone, and kept to the program's end.
class Server : public ::testing::Test {
 protected:
  static admintest::TempHomes* homes;
  static testkit::TScopedSettings* settings;
  static TestServer* server;
  std::vector<Peer*> peers;

  static void SetUpTestSuite() {
    homes = new admintest::TempHomes;
    settings = new testkit::TScopedSettings;
    // Ports free for UDP; TCP on the same numbers is free on a quiet loopback.
    const DWORD adminPort = admintest::FreeLoopbackPort();
    settings->Set("QK_ADMIN_PORT", std::to_string(adminPort));
    // The peer controller listens on a port of its own.
    settings->Set("QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(adminPort)));
    settings->Set("QK_ADMIN_ADDRESS", "127.0.0.1");
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    vnet::SetListenAddress(lo);
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    server = utilkit::StorageNew<TestServer>();
    ASSERT_EQ(0u, server->Init(false));
  }
  static void TearDownTestSuite() {
    if (server != nullptr) {
      server->Done();
      vwthread::ReleaseStorage(server);
      server = nullptr;
    }
    ipclink::StopIPCServer();
    vnet::CleanupSockets();
    std::filesystem::remove_all(homes->Path(""));  // the settings stay: the system's threads run
  }
  void TearDown() override {
    for (Peer* p : peers) {
      p->Done();
      vwthread::ReleaseStorage(p);
    }
    server->toolsRemote = false;
  }
  Peer* Open(DWORD streamClass, TUniqueId id) {
    return admintest::OpenPeer(peers, streamClass, id);
  }
  // Entries of the table with the class (and the id, when defined).
  DWORD Entries(DWORD cls, TUniqueId id = undefUniqueId) {
    DWORD n = 0;
    server->table.Lock();
    vtree::CAVLTreeElem2* e = nullptr;
    for (bool ok = server->table.GetFirst1(e); ok; ok = server->table.GetNext1(e, e)) {
      auto* entry = static_cast<CConnectionElem*>(e);
      n += entry->connectionClass == cls && (!IsDefined(id) || entry->id == id);
    }
    server->table.Unlock();
    return n;
  }
  // Every entry of the table.
  DWORD AllEntries() {
    DWORD n = 0;
    server->table.Lock();
    vtree::CAVLTreeElem2* e = nullptr;
    for (bool ok = server->table.GetFirst1(e); ok; ok = server->table.GetNext1(e, e)) ++n;
    server->table.Unlock();
    return n;
  }
  Peer* Instance(TUniqueId id) {
    Peer* p = Open(scInstance, id);
    p->NotifyState(nullptr, 1);
    EXPECT_TRUE(WaitFor([&] { return Entries(qk_srv::ccInstance, id) == 1; }));
    return p;
  }
};

admintest::TempHomes* Server::homes = nullptr;
testkit::TScopedSettings* Server::settings = nullptr;
TestServer* Server::server = nullptr;

// The connection that the entry of an id is bound to (its own end's port,
// network order; 0 when none).
w32::u_short BoundPort(TestServer* server, TUniqueId id) {
  server->table.Lock();
  CConnectionElem* e = nullptr;
  const w32::u_short port = server->FindConnectionId(id, e) && e->connection != nullptr
                                ? e->connection->remoteAddress.sin_port
                                : 0;
  server->table.Unlock();
  return port;
}

TEST_F(Server, ASecondRegistrationOfALiveInstancesIdIsRefused) {
  const TUniqueId id{0x11, 0x22};
  Peer* first = Instance(id);
  Peer* tool = Open(scAdminTool, TUniqueId{0x13, 0x14});
  Peer* second = Open(scInstance, id);
  second->NotifyState(nullptr, 1);
  // The claimant is let go; the entry stays the first's.
  ASSERT_TRUE(WaitFor([&] { return !second->HasConnection(); }));
  EXPECT_EQ(first->LocalPort(), BoundPort(server, id));
  EXPECT_EQ(1u, Entries(qk_srv::ccInstance, id));
  // Relays for the id still reach the first, and the claimant's leaving
  // reported nothing about the instance.
  tool->Raw(Record(aiRelayMessage, id));
  ASSERT_TRUE(WaitFor([&] { return first->Of(aiRelayMessage).size() == 1; }));
  EXPECT_TRUE(tool->Of(aiNotifyState10).empty());
  EXPECT_TRUE(tool->Of(aiNotifyState1).empty());

  // Once the first has ended, the id may be registered anew.
  first->Done();
  vwthread::ReleaseStorage(first);
  peers.erase(std::find(peers.begin(), peers.end(), first));
  ASSERT_TRUE(WaitFor([&] { return Entries(qk_srv::ccInstance, id) == 0; }));
  Peer* third = Instance(id);
  EXPECT_EQ(third->LocalPort(), BoundPort(server, id));
  // The set-state record of an instance sets its own state only.
  third->Raw(Record(aiSetState4, id));
  ASSERT_TRUE(WaitFor([&] {
    server->table.Lock();
    CConnectionElem* e = nullptr;
    const bool four = server->FindConnectionId(id, e) && e->state == 4;
    server->table.Unlock();
    return four;
  }));
  EXPECT_TRUE(third->Of(aiSetState4).empty());
}

// A peer the server lets go as soon as it is ready (a stream class it does
// not serve) or as soon as it speaks (an id another instance holds) leaves
// the table with its end: no walk of the table, and no termination report
// that comes after the connection has released itself, reaches it.
TEST_F(Server, APeerTheServerEndsLeavesTheTableAtOnce) {
  const TUniqueId held{0x1A, 0x1B};
  Instance(held);
  const DWORD before = AllEntries();
  struct TCase {
    const char* what;
    DWORD streamClass;
    TUniqueId id;
    bool speaks;
  };
  const TCase cases[] = {
      {"a stream class the server does not serve", 77, TUniqueId{0x1C, 0x1D}, false},
      {"a second claim of a registered id", scInstance, held, true},
  };
  server->pauseMs = 300;
  for (const TCase& c : cases) {
    server->heldEntry = true;
    Peer* p = Open(c.streamClass, c.id);
    if (c.speaks) p->NotifyState(nullptr, 1);
    ASSERT_TRUE(WaitFor([&] { return !p->HasConnection(); })) << c.what;
    EXPECT_FALSE(server->heldEntry.load()) << c.what;
    // The report of its end has been read (under ASan a freed connection
    // read there is reported) and the table is as it was.
    EXPECT_TRUE(WaitFor([&] { return AllEntries() == before; })) << c.what;
  }
  server->pauseMs = 0;
  EXPECT_EQ(1u, Entries(qk_srv::ccInstance, held));
}

TEST_F(Server, AnInstanceSpeaksOnlyForItsOwnId) {
  const TUniqueId id{0x15, 0x16}, other{0x17, 0x18};
  Peer* owner = Instance(id);
  Peer* intruder = Instance(other);
  Peer* tool = Open(scAdminTool, TUniqueId{0x19, 0x1A});
  // States and sections under another's id are not taken.
  intruder->Raw(Record(aiNotifyState10, id));
  intruder->Raw(Section(aiPublishSection, id, 0, 1, 0, u"Cizi", u"", 5));
  // Its own state goes through, after the others.
  intruder->NotifyState(nullptr, 6);
  ASSERT_TRUE(WaitFor([&] { return tool->Of(aiNotifyState1 + 5).size() == 1; }));
  EXPECT_TRUE(tool->Of(aiNotifyState10).empty());
  server->table.Lock();
  CConnectionElem* e = nullptr;
  ASSERT_TRUE(server->FindConnectionId(id, e));
  EXPECT_EQ(nullptr, static_cast<qk_srv::CQuorvikLabServerElem*>(e)->items.first);
  EXPECT_EQ(1u, e->state);
  server->table.Unlock();
  EXPECT_TRUE(owner->HasConnection());
}

TEST_F(Server, PublishedSectionsAreEnumeratedByteForByteAndDuplicatesAnswered) {
  const TUniqueId id{0x31, 0x32};
  Peer* inst = Instance(id);
  Bytes info = Record(aiApplicationInfo, id);
  PutU32(info.data(), 12, 40001);
  PutUniqueId(info.data(), 16, TUniqueId{0xA1, 0xA2});
  PutWStr(info.data(), 24, 64, u"Kotelna");
  inst->Raw(info);
  const DWORD shared = 1u << 13, remote = 1u << 14;
  Bytes s1 = Section(aiPublishSection, id, shared | remote, 1, 7, u"Čerpadla", u"Hala", 100);
  Bytes s2 = Section(aiPublishSection, id, shared | remote, 1, 8, u"Kotle", u"Hala", 101);
  Bytes m1 = Section(aiPublishSection, id, shared | remote, 2, 9, u"Výpočty", u"Hala", 102);
  inst->Raw(s1);
  inst->Raw(s2);
  inst->Raw(m1);
  ASSERT_TRUE(WaitFor([&] {
    server->table.Lock();
    CConnectionElem* e = nullptr;
    const bool ready = server->FindConnectionId(id, e) && e->items.count == 3;
    server->table.Unlock();
    return ready;
  }));

  Peer* client = Open(scBrowsingClient, TUniqueId{0x41, 0x42});
  Bytes enumerate = Record(aiEnumerateSections, TUniqueId{0x41, 0x42});
  PutU32(enumerate.data(), 12, (1u << 1) | (1u << 2));
  client->Raw(enumerate);
  ASSERT_TRUE(WaitFor([&] { return client->Of(aiEnumerationBracket).size() == 2; }));

  Bytes begin = Record(aiEnumerationBracket, undefUniqueId);
  PutU32(begin.data(), 12, 1);
  Bytes end = Record(aiEnumerationBracket, undefUniqueId);
  PutU32(end.data(), 12, 2);
  Bytes found = info;
  PutU32(found.data(), 0, aiInstanceFound);
  auto asFound = [](Bytes r) {
    r.resize(DataIdToSendLen(aiSectionFound));
    PutU32(r.data(), 0, aiSectionFound);
    return r;
  };
  const std::vector<Bytes> expected = {begin, found, asFound(s1), asFound(s2), asFound(m1), end};
  EXPECT_EQ(expected, client->Got());

  // Duplicates: a plain one is published with a warning, a synchronised
  // one refused.
  const TUniqueId other{0x51, 0x52};
  Peer* second = Instance(other);
  second->Raw(Section(aiPublishSection, other, shared, 1, 1, u"Kotle", u"Hala", 200));
  second->Raw(Section(aiPublishSection, other, shared | (1u << 25), 1, 1, u"Čerpadla", u"Hala", 201));
  second->Raw(Section(aiPublishSection, other, shared, 2, 1, u"Výpočty", u"Hala", 202));
  ASSERT_TRUE(WaitFor([&] { return second->Of(aiPublishError).size() == 3; }));
  const auto errors = second->Of(aiPublishError);
  EXPECT_EQ(200u, GetU32(errors[0].data(), 12));
  EXPECT_EQ(stSectionPublished, GetU32(errors[0].data(), 16));
  EXPECT_EQ(201u, GetU32(errors[1].data(), 12));
  EXPECT_EQ(stSyncSectionPublished, GetU32(errors[1].data(), 16));
  EXPECT_EQ(stModulePublished, GetU32(errors[2].data(), 16));
  server->table.Lock();
  CConnectionElem* e = nullptr;
  ASSERT_TRUE(server->FindConnectionId(other, e));
  EXPECT_EQ(2u, e->items.count);  // the synchronised duplicate is not published
  server->table.Unlock();
}

TEST_F(Server, ToolRelaysStateRecordsAndMessagesToTheInstance) {
  const TUniqueId id{0x61, 0x62};
  Peer* inst = Instance(id);
  Peer* tool = Open(scAdminTool, TUniqueId{0x71, 0x72});
  Bytes set = Record(aiSetState6, id);
  Bytes message = Record(aiRelayMessage, id);
  for (DWORD i = 12; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i);
  tool->Raw(set);
  tool->Raw(message);
  ASSERT_TRUE(WaitFor([&] { return inst->Of(aiRelayMessage).size() == 1; }));
  ASSERT_EQ(1u, inst->Of(aiSetState6).size());
  EXPECT_EQ(set, inst->Of(aiSetState6)[0]);
  EXPECT_EQ(message, inst->Of(aiRelayMessage)[0]);
  // The instance's notifications reach the tool.
  inst->NotifyState(nullptr, 6);
  ASSERT_TRUE(WaitFor([&] { return tool->Of(aiNotifyState1 + 5).size() == 1; }));
}

TEST_F(Server, AddressRequestsAreAnsweredAtOnceOrAfterThePass) {
  Peer* tool = Open(scAdminTool, TUniqueId{0x81, 0x82});
  const TUniqueId requester{0x91, 0x92};
  Bytes now = Record(aiFetchFoundAddresses, requester);
  PutUniqueId(now.data(), 12, requester);
  tool->Raw(now);
  // The addresses found so far (a pass may have run before) come first, then
  // the closing record; wait for the whole answer.
  auto closed = [&] {
    auto list = tool->Of(aiFoundAddress);
    return !list.empty() && GetU32(list.back().data(), 20) == 0xFFFFFFFFu;
  };
  ASSERT_TRUE(WaitFor(closed));
  {
    auto list = tool->Of(aiFoundAddress);
    EXPECT_EQ(0u, GetU32(list.back().data(), 24));
    EXPECT_EQ(requester, GetUniqueId(list.back().data(), 12));
  }
  tool->Clear();
  Bytes after = now;
  PutU32(after.data(), 20, ffAfterPass);
  tool->Raw(after);
  // The pass lasts two seconds; the server's own answer is found in it.
  ASSERT_TRUE(WaitFor(closed));
  auto list = tool->Of(aiFoundAddress);
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(w32::htonl(w32::INADDR_LOOPBACK), GetU32(list[0].data(), 20));
  EXPECT_EQ(afAnswered | afMine | afKind2, GetU32(list[0].data(), 24));
  // Answered once: the request is gone after the next pass.
  tool->Clear();
  tool->Raw(Record(aiBrowseNow, requester));
  ASSERT_TRUE(WaitFor([&] {
    server->fetching.Lock();
    const bool empty = server->fetching.count == 0;
    server->fetching.Unlock();
    return empty && !(server->browser->browserFlags.load() & bfPassRunning);
  }));
  ASSERT_TRUE(WaitFor([&] { return (server->browser->browserFlags.load() & bfPassRunning) == 0; }));
  EXPECT_TRUE(tool->Of(aiFoundAddress).empty());
}

TEST_F(Server, RegistryWriteOf2000BytesLandsInTheMachineStore) {
  Peer* inst = Instance(TUniqueId{0xA1, 0xA2});
  std::vector<std::uint8_t> data(2000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  EXPECT_EQ(0u, inst->SetLMRegistryData(BS(kRoot), BS("Blob"), w32::REG_BINARY, data.data(),
                                        static_cast<DWORD>(data.size())));
  std::vector<std::uint8_t> back(4096);
  DWORD type = 0, size = static_cast<DWORD>(back.size());
  ASSERT_EQ(0u, GetLMRawRegistryData(BS(kRoot), BS("Blob"), type, back.data(), size));
  back.resize(size);
  EXPECT_EQ(data, back);
  EXPECT_EQ(w32::REG_BINARY, type);

  std::string text(1000, 'x');
  text[0] = '\x8a';  // Š in code page 1250
  EXPECT_EQ(0u, inst->SetLMRegistryData(BS(kRoot), BS("Text"), w32::REG_SZ, text.c_str(),
                                        static_cast<DWORD>(text.size() + 1)));
  size = static_cast<DWORD>(back.size());
  back.assign(4096, 0);
  ASSERT_EQ(0u, GetLMRawRegistryData(BS(kRoot), BS("Text"), type, back.data(), size));
  EXPECT_EQ(text, std::string(reinterpret_cast<char*>(back.data())));
}

// Broken block sequences write nothing and answer the commit with failure.
TEST_F(Server, BrokenRegistryWritesAreDiscarded) {
  Peer* inst = Instance(TUniqueId{0xB1, 0xB2});
  const TUniqueId id{0xB1, 0xB2};
  auto begin = [&](const char* name) {
    Bytes r(DataIdToSendLen(aiRegistrySetBegin));
    BuildRegistrySetBegin(r.data(), id, u"SOFTWARE\\Brindlecote Instruments\\Test",
                          w32::Cp1250ToUtf16(name), w32::REG_BINARY);
    return r;
  };
  auto block = [&](DWORD number, DWORD count) {
    Bytes r(kBlockDataOffset + 512, 0xCC);
    BuildRegistryDataBlock(r.data(), id, number, std::min<DWORD>(count, 512), r.data() + 20);
    r.resize(kBlockDataOffset + std::min<DWORD>(count, 512));
    return r;
  };
  Bytes commit(DataIdToSendLen(aiRegistrySetCommit));
  BuildRegistrySetCommit(commit.data(), id);
  struct TCase {
    const char* name;
    std::vector<Bytes> records;
  };
  const std::vector<TCase> cases = {
      {"BlockZero", {begin("BlockZero"), block(0, 10), commit}},
      {"Gap", {begin("Gap"), block(1, 512), block(3, 10), commit}},
      {"Repeat", {begin("Repeat"), block(1, 10), block(1, 10), commit}},
      {"NoBegin", {block(1, 10), commit}},
  };
  for (const TCase& c : cases) {
    inst->Clear();
    for (const Bytes& r : c.records) inst->Raw(r);
    ASSERT_TRUE(WaitFor([&] { return inst->Of(aiRegistrySetResult).size() == 1; })) << c.name;
    EXPECT_EQ(stRegistryFailed, GetU32(inst->Of(aiRegistrySetResult)[0].data(), 12)) << c.name;
    DWORD type = 0, size = 0;
    EXPECT_NE(0u, GetLMRawRegistryData(BS(kRoot), BS(c.name), type, nullptr, size)) << c.name;
  }
  // A key outside the system's root is refused.
  std::uint8_t b = 1;
  EXPECT_EQ(stRegistryFailed, inst->SetLMRegistryData(BS("SOFTWARE\\Other"), BS("V"),
                                                      w32::REG_BINARY, &b, 1));
  EXPECT_EQ(stRegistryFailed,
            inst->CreateLMRegistryKey(BS("SYSTEM\\CurrentControlSet"), BS("Evil")));
  EXPECT_EQ(stRegistryFailed,
            inst->CreateLMRegistryKey(BS("SOFTWARE\\Brindlecote InstrumentsX"), BS("")));
  EXPECT_EQ(0u, inst->CreateLMRegistryKey(BS(kRoot), BS("Sub")));
  // A write belongs to the connection that began it: another instance's
  // commit, handled between its blocks and its commit, neither takes it
  // over nor ends it.
  Peer* other = Instance(TUniqueId{0xB3, 0xB4});
  inst->Clear();
  inst->Raw(begin("Owned"));
  inst->Raw(block(1, 10));
  inst->Raw(Record(aiEnumerateSections, id));  // answered after the two above
  ASSERT_TRUE(WaitFor([&] { return inst->Of(aiEnumerationBracket).size() == 2; }));
  other->Raw(commit);
  ASSERT_TRUE(WaitFor([&] { return other->Of(aiRegistrySetResult).size() == 1; }));
  EXPECT_EQ(stRegistryFailed, GetU32(other->Of(aiRegistrySetResult)[0].data(), 12));
  inst->Raw(commit);
  ASSERT_TRUE(WaitFor([&] { return inst->Of(aiRegistrySetResult).size() == 1; }));
  EXPECT_EQ(0u, GetU32(inst->Of(aiRegistrySetResult)[0].data(), 12));
  {
    DWORD type = 0, size = 0;
    EXPECT_EQ(0u, GetLMRawRegistryData(BS(kRoot), BS("Owned"), type, nullptr, size));
    EXPECT_EQ(10u, size);
  }
  // The server still serves after a count above 512, which ends that connection.
  Peer* rogue = Instance(TUniqueId{0xC1, 0xC2});
  Bytes big(kBlockDataOffset + 513, 0);
  BuildHeader(big.data(), aiRegistryDataBlock, id);
  PutU32(big.data(), kBlockNumberOffset, 1);
  PutU32(big.data(), kBlockCountOffset, 513);
  rogue->Raw(begin("Big"));
  rogue->Raw(big);
  EXPECT_TRUE(WaitFor([&] { return Entries(qk_srv::ccInstance, TUniqueId{0xC1, 0xC2}) == 0; }));
  DWORD type = 0, size = 0;
  EXPECT_NE(0u, GetLMRawRegistryData(BS(kRoot), BS("Big"), type, nullptr, size));
}

// The inode of the peer's end of its connection to the service, as the
// kernel's own table names it (0 when it does not).
unsigned long long RealInodeOf(w32::u_short peerPort, w32::u_short servicePort) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    unsigned slot = 0, local = 0, remote = 0, user = 0;
    unsigned long long inode = 0;
    char localAddress[9] = {}, remoteAddress[9] = {};
    if (std::sscanf(line.c_str(), " %u: %8[0-9A-F]:%X %8[0-9A-F]:%X %*X %*X:%*X %*X:%*X %*X %u %*u %llu", &slot,
                    localAddress, &local, remoteAddress, &remote, &user, &inode) == 7 &&
        local == w32::ntohs(peerPort) && remote == w32::ntohs(servicePort))
      return inode;
  }
  return 0;
}

// A socket table in which the peer's end of its connection to the service
// belongs to a user; the socket is the peer's own (its inode), so the
// process that holds it is this program.
std::string SocketTableWith(w32::u_short peerPort, w32::u_short servicePort, unsigned user) {
  const unsigned long long inode = RealInodeOf(peerPort, servicePort);
  char line[256];
  std::snprintf(line, sizeof line,
                "   0: 0100007F:%04X 0100007F:%04X 01 00000000:00000000 00:00000000 00000000 %5u        0 %llu 1\n",
                unsigned(w32::ntohs(peerPort)), unsigned(w32::ntohs(servicePort)), user, inode);
  return std::string("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n") +
         line;
}

// The machine store is everyone's on the computer: a peer of another local
// user neither writes nor deletes there; the service's own user does.
TEST_F(Server, MachineStoreChangesOfAnotherLocalUserAreRefused) {
  Peer* tool = Open(scAdminTool, TUniqueId{0xC5, 0xC6});
  std::uint8_t b = 1;
  ASSERT_EQ(0u, tool->SetLMRegistryData(BS(kRoot), BS("Kept"), w32::REG_BINARY, &b, 1));
  const std::string table = homes->Path("sockets");
  std::ofstream(table) << SocketTableWith(tool->LocalPort(), LocalServiceAddress().sin_port, 65534);
  qk_srv::SetSocketTableFile(table);
  std::uint8_t other = 2;
  EXPECT_EQ(stRegistryFailed, tool->SetLMRegistryData(BS(kRoot), BS("Kept"), w32::REG_BINARY, &other, 1));
  EXPECT_EQ(stRegistryFailed, tool->DeleteLMRegistryData(BS(kRoot), BS("Kept")));
  EXPECT_EQ(stRegistryFailed, tool->CreateLMRegistryKey(BS(kRoot), BS("K")));
  // The same peer as the service's own user.
  std::ofstream(table) << SocketTableWith(tool->LocalPort(), LocalServiceAddress().sin_port, geteuid());
  EXPECT_EQ(0u, tool->CreateLMRegistryKey(BS(kRoot), BS("K")));
  qk_srv::SetSocketTableFile("/proc/net/tcp");
  DWORD type = 0, size = 1;
  std::uint8_t back = 0;
  ASSERT_EQ(0u, GetLMRawRegistryData(BS(kRoot), BS("Kept"), type, &back, size));
  EXPECT_EQ(1, back);
}

// A socket table of several peers' ends, each with its user.
std::string SocketTableOf(std::initializer_list<std::pair<w32::u_short, unsigned>> peers) {
  std::string table;
  for (const auto& [port, user] : peers) {
    const std::string one = SocketTableWith(port, LocalServiceAddress().sin_port, user);
    table += table.empty() ? one : one.substr(one.find('\n') + 1);
  }
  return table;
}

// An instance's state is changed only by root, the service's own user and
// the instance's own user; another local user's request is dropped and
// leaves a line in the service's log.
TEST_F(Server, AStateChangeFromAnotherLocalUserIsRefusedAndLogged) {
  std::mutex lines;
  std::vector<std::string> logged;
  qk_ipc::ServiceRefusals().SetSink([&](const std::string& line) {
    std::lock_guard<std::mutex> g(lines);
    logged.push_back(line);
  });
  const TUniqueId id{0xC7, 0xC8};
  Peer* inst = Instance(id);
  Peer* tool = Open(scAdminTool, TUniqueId{0xC9, 0xCA});
  const std::string table = homes->Path("sockets-state");
  auto users = [&](unsigned toolUser, unsigned instanceUser) {
    std::ofstream(table) << SocketTableOf({{tool->LocalPort(), toolUser}, {inst->LocalPort(), instanceUser}});
  };
  qk_srv::SetSocketTableFile(table);
  // Another user's tool: refused, logged with its user.
  users(65534, 1000);
  tool->Raw(Record(aiSetState8, id));
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(lines);
    return !logged.empty();
  }));
  {
    std::lock_guard<std::mutex> g(lines);
    EXPECT_NE(std::string::npos, logged[0].find("127.0.0.1")) << logged[0];
    EXPECT_NE(std::string::npos, logged[0].find("uid 65534")) << logged[0];
  }
  // The instance's own user and root reach it (the order on the
  // connection shows the refused one never came).
  users(1000, 1000);
  tool->Raw(Record(aiSetState6, id));
  ASSERT_TRUE(WaitFor([&] { return inst->Of(aiSetState6).size() == 1; }));
  users(0, 1000);
  tool->Raw(Record(aiSetState4, id));
  ASSERT_TRUE(WaitFor([&] { return inst->Of(aiSetState4).size() == 1; }));
  EXPECT_TRUE(inst->Of(aiSetState8).empty());
  qk_srv::SetSocketTableFile("/proc/net/tcp");
  qk_ipc::ServiceRefusals().SetSink(nullptr);
}

// The lines of the README's example that follows the line ending with
// heading (the block indented by four), without the indent.
std::vector<std::string> ReadmeExample(const std::string& heading) {
  const std::filesystem::path root = std::filesystem::path(QK_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path();
  std::ifstream in(root / "README.md");
  std::vector<std::string> lines;
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (!found) {
      found = line.size() >= heading.size() && line.compare(line.size() - heading.size(), heading.size(), heading) == 0;
      continue;
    }
    if (line.empty()) {
      if (lines.empty()) continue;
      break;
    }
    if (line.rfind("    ", 0) != 0) break;
    lines.push_back(line.substr(4));
  }
  return lines;
}

// A stunnel configuration of the README moved to the test's loopback: its
// files in dir, each port it names by the test's own (the ports of the
// far end's TLS side are shared by both configurations, the service's
// admin port is the test service's), with or without its setuid and
// setgid lines.
std::string TunnelConfiguration(const std::vector<std::string>& lines, const std::filesystem::path& dir,
                                std::map<std::string, DWORD>& tlsPorts, std::map<std::string, DWORD>& ownPorts,
                                bool ownUser) {
  std::string out;
  for (std::string l : lines) {
    if (!ownUser && (l.rfind("setuid", 0) == 0 || l.rfind("setgid", 0) == 0)) continue;
    for (std::size_t at; (at = l.find("/etc/stunnel/")) != std::string::npos;)
      l.replace(at, 13, dir.string() + "/");
    if (l.rfind("accept = ", 0) == 0 || l.rfind("connect = ", 0) == 0) {
      const std::size_t value = l.find("= ") + 2;
      const std::string port = l.substr(l.rfind(':') == std::string::npos ? value : l.rfind(':') + 1);
      // The far end's TLS ports are five digits, the system's four.
      std::map<std::string, DWORD>& ports = port.size() == 5 ? tlsPorts : ownPorts;
      if (ports.count(port) == 0) ports[port] = tunneltest::UnusedPort();
      l = l.substr(0, value) + "127.0.0.1:" + std::to_string(ports[port]);
    }
    out += l + "\n";
  }
  return out;
}

// The effective user a process runs as (its status), or -1.
long EffectiveUserOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Uid:", 0) == 0) {
      std::istringstream fields(line.substr(4));
      long real = -1, effective = -1;
      fields >> real >> effective;
      return effective;
    }
  return -1;
}

// A client that comes through the README's tunnel gets no more than a
// client of another computer: it neither writes the machine store nor
// changes an instance's state, whether the far end runs as its own user as
// the README's lines say or as root (the package's unit, those lines left
// out), and the service's log names the refusal. In a process of its own
// that starts with the site key the tunnel needs.
TEST_F(Server, AClientThroughTheTunnelGetsNoRightsOfTheMachine) {
  if (const std::string missing = tunneltest::RelayMissing("stunnel4"); !missing.empty()) GTEST_SKIP() << missing;
  if (geteuid() != 0) GTEST_SKIP() << "stunnel changes to its own user only when started by root";
  if (::getpwnam("stunnel4") == nullptr) GTEST_SKIP() << "the user stunnel4 of the package stunnel4 is missing";
  if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", "xYDf/n6UGnGM/8H49UHgR9dGAC32sL5oPdr+oKCCq8M="}})) return;
  const std::vector<std::string> plant = ReadmeExample("the plant's `/etc/stunnel/plant.conf`:");
  const std::vector<std::string> client = ReadmeExample("and the client's `/etc/stunnel/client.conf`:");
  ASSERT_FALSE(plant.empty());
  ASSERT_FALSE(client.empty());
  const std::filesystem::path dir = homes->Path("tunnel");
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(tunneltest::MakeCertificate(dir, "plant", "plant"));
  ASSERT_TRUE(tunneltest::MakeCertificate(dir, "client", "client"));
  std::mutex lines;
  std::vector<std::string> logged;
  qk_ipc::ServiceRefusals().SetSink([&](const std::string& line) {
    std::lock_guard<std::mutex> g(lines);
    logged.push_back(line);
  });
  const DWORD adminPort = w32::ntohs(LocalServiceAddress().sin_port);
  std::uint8_t id = 0xA0;
  for (const bool ownUser : {true, false}) {
    SCOPED_TRACE(ownUser ? "the far end as the README writes it" : "the far end as root");
    std::map<std::string, DWORD> tls, farPorts, nearPorts;
    farPorts["9037"] = adminPort;
    std::ofstream(dir / "plant.conf") << TunnelConfiguration(plant, dir, tls, farPorts, ownUser);
    std::ofstream(dir / "client.conf") << TunnelConfiguration(client, dir, tls, nearPorts, true);
    const DWORD entry = nearPorts["9037"];
    tunneltest::RelayProcess far({"stunnel4", (dir / "plant.conf").string()});
    tunneltest::RelayProcess near({"stunnel4", (dir / "client.conf").string()});
    ASSERT_TRUE(WaitFor([&] {
      return !far.Running() || !near.Running() || (tunneltest::Accepts(tls["19037"]) && tunneltest::Accepts(entry));
    }));
    ASSERT_TRUE(far.Running() && near.Running()) << "stunnel did not start";
    if (ownUser) {
      const long farUser = EffectiveUserOf(far.Pid());
      EXPECT_EQ(long(::getpwnam("stunnel4")->pw_uid), farUser);
      EXPECT_NE(0, farUser);
    } else {
      EXPECT_EQ(0, EffectiveUserOf(far.Pid()));
    }
    const TUniqueId instanceId{id++, 0x01};
    Peer* inst = Instance(instanceId);
    Peer* tool = utilkit::StorageNew<Peer>();
    const w32::sockaddr_in through = tunneltest::LoopbackAt(entry);
    peers.push_back(tool);
    const TUniqueId toolId{id++, 0x02};
    ASSERT_EQ(0u, tool->Init(false, toolId, scAdminTool, &through, true, true));
    // The requests go out as records and their answers are waited for by
    // the suite's time scale (the connection's own operations wait a fixed
    // time, which the tunnel's two ends outlast at a sanitizer's pace).
    const std::uint8_t b = 1;
    Bytes set(DataIdToSendLen(aiRegistrySetBegin));
    BuildRegistrySetBegin(set.data(), toolId, w32::Cp1250ToUtf16(kRoot), u"Tunnelled", w32::REG_BINARY);
    tool->Raw(set);
    Bytes block(kBlockDataOffset + 1);
    BuildRegistryDataBlock(block.data(), toolId, 1, 1, &b);
    tool->Raw(block);
    Bytes commit(DataIdToSendLen(aiRegistrySetCommit));
    BuildRegistrySetCommit(commit.data(), toolId);
    tool->Raw(commit);
    Bytes key(DataIdToSendLen(aiRegistryCreateKey));
    BuildRegistryKeyRecord(key.data(), aiRegistryCreateKey, toolId, w32::Cp1250ToUtf16(kRoot), u"TunnelKey");
    tool->Raw(key);
    ASSERT_TRUE(WaitFor([&] {
      return tool->Of(aiRegistrySetResult).size() == 1 && tool->Of(aiRegistryCreateKeyResult).size() == 1;
    }));
    EXPECT_EQ(stRegistryFailed, GetU32(tool->Of(aiRegistrySetResult)[0].data(), kResultStatusOffset));
    EXPECT_EQ(stRegistryFailed, GetU32(tool->Of(aiRegistryCreateKeyResult)[0].data(), kResultStatusOffset));
    DWORD type = 0, size = 0;
    EXPECT_NE(0u, GetLMRawRegistryData(BS(kRoot), BS("Tunnelled"), type, nullptr, size));
    tool->Raw(Record(aiSetState8, instanceId));
    // Answered after the request above, which the server has then handled.
    tool->Raw(Record(aiEnumerateSections, instanceId));
    ASSERT_TRUE(WaitFor([&] { return tool->Of(aiEnumerationBracket).size() == 2; }));
    if (ownUser) {
      // The first refusal of the address is written at once (the next ones
      // of the minute are folded into one line).
      ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> g(lines);
        return !logged.empty();
      }));
      std::lock_guard<std::mutex> g(lines);
      EXPECT_NE(std::string::npos, logged[0].find("state change of an instance of another user")) << logged[0];
    }
    // A tool of this program on the computer itself still reaches the
    // instance, after the refused request (the order shows it never came).
    Peer* local = Open(scAdminTool, TUniqueId{id++, 0x03});
    local->Raw(Record(aiSetState6, instanceId));
    ASSERT_TRUE(WaitFor([&] { return inst->Of(aiSetState6).size() == 1; }));
    EXPECT_TRUE(inst->Of(aiSetState8).empty());
  }
  qk_ipc::ServiceRefusals().SetSink(nullptr);
}

// The kernel's table names the user that made the peer's socket.
TEST(PeerUser, TheKernelNamesTheOwnerOfAPeersSocket) {
  if (geteuid() != 0) GTEST_SKIP() << "a socket of another user needs root";
  ASSERT_EQ(0u, vnet::StartupSockets());
  w32::SOCKET listener = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  w32::sockaddr_in at{};
  at.sin_family = w32::AF_INET;
  at.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  ASSERT_EQ(0, w32::bind(listener, reinterpret_cast<w32::sockaddr*>(&at), sizeof at));
  int length = sizeof at;
  ASSERT_EQ(0, w32::getsockname(listener, reinterpret_cast<w32::sockaddr*>(&at), &length));
  ASSERT_EQ(0, w32::listen(listener, 4));
  // A socket made by a thread that acts as another user for files.
  w32::SOCKET peer = w32::INVALID_SOCKET;
  std::thread([&] {
    setfsuid(65534);
    peer = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    setfsuid(0);
  }).join();
  ASSERT_NE(w32::INVALID_SOCKET, peer);
  ASSERT_EQ(0, w32::connect(peer, reinterpret_cast<w32::sockaddr*>(&at), sizeof at));
  w32::sockaddr_in mine{};
  length = sizeof mine;
  ASSERT_EQ(0, w32::getsockname(peer, reinterpret_cast<w32::sockaddr*>(&mine), &length));
  std::uint32_t user = 0;
  ASSERT_TRUE(qk_srv::LocalPeerUser(mine.sin_addr.s_addr, mine.sin_port, at.sin_addr.s_addr, at.sin_port, user));
  EXPECT_EQ(65534u, user);
  EXPECT_FALSE(qk_srv::MayChangeMachine(user));
  EXPECT_TRUE(qk_srv::MayChangeMachine(0));
  w32::closesocket(peer);
  w32::closesocket(listener);
  vnet::CleanupSockets();
}

TEST_F(Server, RemotePeersGetNoRegistryWritesAndNoRelays) {
  server->toolsRemote = true;
  const TUniqueId id{0xD1, 0xD2};
  Peer* inst = Instance(id);
  Peer* tool = Open(scAdminTool, TUniqueId{0xE1, 0xE2});
  std::uint8_t b = 1;
  EXPECT_EQ(stRegistryFailed, tool->SetLMRegistryData(BS(kRoot), BS("V"), w32::REG_BINARY, &b, 1));
  EXPECT_EQ(stRegistryFailed, tool->CreateLMRegistryKey(BS(kRoot), BS("K")));
  EXPECT_EQ(stRegistryFailed, tool->DeleteLMRegistryKey(BS(kRoot), BS("K")));
  EXPECT_EQ(stRegistryFailed, tool->DeleteLMRegistryData(BS(kRoot), BS("V")));
  tool->Raw(Record(aiSetState8, id));
  tool->Raw(Record(aiRelayMessage, id));
  // Read-only requests still work: the enumeration is answered.
  tool->Raw(Record(aiEnumerateSections, id));
  ASSERT_TRUE(WaitFor([&] { return tool->Of(aiEnumerationBracket).size() == 2; }));
  // The relays went before the enumeration and were dropped.
  inst->NotifyState(nullptr, 3);
  ASSERT_TRUE(WaitFor([&] { return tool->Of(aiNotifyState1 + 2).size() == 1; }));
  EXPECT_TRUE(inst->Of(aiSetState8).empty());
  EXPECT_TRUE(inst->Of(aiRelayMessage).empty());
}


TEST_F(Server, ASynchronisedSectionIsNegotiatedThroughTheServerAndShownOnlyWhileActive) {
  const TUniqueId id{0x71, 0x72};
  Peer* inst = Instance(id);
  Bytes info = Record(aiApplicationInfo, id);
  PutU32(info.data(), 12, 40002);
  PutWStr(info.data(), 24, 64, u"Redundance");
  inst->Raw(info);
  const DWORD handle = 300;
  inst->Raw(Section(aiPublishSection, id, qk_srv::saSynchronised, 1, 0, u"Pump", u"Plant", handle));
  // Its peer: a computer that never answers.
  const std::uint32_t peer = w32::htonl(0x7F000009);  // 127.0.0.9, not this service's address
  Bytes named = Record(aiPublishSyncServer, id);
  PutU32(named.data(), 12, handle);
  std::memcpy(named.data() + 16, &peer, sizeof peer);
  PutWStr(named.data(), 20, 64, u"Pump");
  PutWStr(named.data(), 148, 64, u"Plant");
  inst->Raw(named);
  // A plain section published after them shows when they were handled.
  inst->Raw(Section(aiPublishSection, id, 0, 1, 0, u"Marker", u"Plant", handle + 1));

  const TUniqueId toolId{0x73, 0x74};
  Peer* tool = Open(scAdminTool, toolId);
  auto shown = [&](const std::u16string& name) {
    tool->Clear();
    Bytes enumerate = Record(aiEnumerateSections, toolId);
    PutU32(enumerate.data(), 12, 1u << 1);
    tool->Raw(enumerate);
    EXPECT_TRUE(WaitFor([&] { return tool->Of(aiEnumerationBracket).size() == 2; }));
    for (const Bytes& r : tool->Of(aiSectionFound))
      if (GetWStr(r.data(), 24, 64) == name) return true;
    return false;
  };
  ASSERT_TRUE(WaitFor([&] { return shown(u"Marker"); }));
  EXPECT_FALSE(shown(u"Pump")) << "not negotiated yet";

  // Registered and started: no peer answers, so the time-out makes it active.
  Bytes registered = Record(aiSectionRegistered, id);
  PutU32(registered.data(), 12, handle);
  inst->Raw(registered);
  Bytes started = Record(aiSectionStarted, id);
  PutU32(started.data(), 12, handle);
  inst->Raw(started);
  ASSERT_TRUE(WaitFor([&] { return inst->Of(aiBecomeActive).size() == 1; }));
  EXPECT_EQ(handle, GetU32(inst->Of(aiBecomeActive)[0].data(), 12));
  Bytes ack = Record(aiActiveAcknowledged, id);
  PutU32(ack.data(), 12, handle);
  inst->Raw(ack);
  EXPECT_TRUE(WaitFor([&] { return shown(u"Pump"); }));
  // Keep-alives reach the instance.
  EXPECT_TRUE(WaitFor([&] { return !inst->Of(aiKeepAlive).empty(); }));
  EXPECT_NE(nullptr, server->peers->PeerEntry(peer));

  // The instance goes: its synchronised section fails critically and leaves
  // the peer controller.
  inst->Done();
  EXPECT_TRUE(WaitFor([&] { return server->peers->PeerEntry(peer) == nullptr; }));
}
}  // namespace

// The service's port and address are read once a process: the tests share
// one server in a program of their own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
