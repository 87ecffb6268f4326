// Administration connections against a small server on loopback: records
// as they go out, registry writes through the service, late answers, the
// end of the channel told once, friends, and peers that break the record
// format.

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "admin_testutil.h"
#include "ipclink/ipc.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"

namespace {

using namespace qk_ipc;
using admintest::TSeen;
using admintest::WaitFor;
using qk::DWORD;

const char* const kKey = "SOFTWARE\\Quorvik Test";

class Connections : public admintest::ServerFixture {
 protected:
  CClientConnection* client = nullptr;

  void SetUp() override {
    StartServer();
    client = utilkit::StorageNew<CClientConnection>();
    const w32::sockaddr_in a = Address();
    ASSERT_EQ(0u, client->Init(false, TUniqueId{0x1234, 0x5678}, 0, &a, true, true));
    ASSERT_TRUE(WaitFor([&] { return server->Count() == 1; }));
  }
  void TearDown() override {
    if (client != nullptr) {
      client->Done();
      vwthread::ReleaseStorage(client);
    }
    ServerFixture::TearDown();
  }
  std::vector<std::uint8_t> ReadBack(const char* path, const char* name, DWORD& type) {
    std::vector<std::uint8_t> data(4096);
    DWORD size = static_cast<DWORD>(data.size());
    EXPECT_EQ(0u, client->GetLMRegistryData(BS(path), BS(name), type, data.data(), size));
    data.resize(size);
    return data;
  }
  // Ids and counts of the records of one write as the server got them.
  static std::vector<std::pair<DWORD, DWORD>> Shape(const std::vector<TSeen>& seen) {
    std::vector<std::pair<DWORD, DWORD>> v;
    for (const auto& s : seen)
      v.emplace_back(s.id(), s.id() == aiRegistryDataBlock
                                 ? GetU32(s.bytes.data(), kBlockCountOffset)
                                 : static_cast<DWORD>(s.bytes.size()));
    return v;
  }
};

TEST_F(Connections, BinaryWriteGoesOutInBlocksAndReadsBack) {
  std::vector<std::uint8_t> value(2000);
  for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(i * 31 + 7);
  ASSERT_EQ(0u, client->SetLMRegistryData(BS(kKey), BS("Blob"), w32::REG_BINARY, value.data(),
                                          static_cast<DWORD>(value.size())));
  const auto seen = server->Seen();
  const std::vector<std::pair<DWORD, DWORD>> expected = {
      {53, 1048}, {55, 512}, {55, 512}, {55, 512}, {55, 464}, {57, 16}};
  EXPECT_EQ(expected, Shape(seen));
  DWORD block = 1;
  for (const auto& s : seen) {
    EXPECT_EQ((TUniqueId{0x1234, 0x5678}), GetSystemId(s.bytes.data()));
    if (s.id() == aiRegistryDataBlock) {
      EXPECT_EQ(block++, GetU32(s.bytes.data(), kBlockNumberOffset));
    }
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(std::u16string(u"SOFTWARE\\Quorvik Test"),
            GetWStr(seen[0].bytes.data(), kRegKeyPathOffset, kRegKeyPathUnits));
  EXPECT_EQ(w32::REG_BINARY, GetU32(seen[0].bytes.data(), kRegValueTypeOffset));
  DWORD type = 0;
  EXPECT_EQ(value, ReadBack(kKey, "Blob", type));
  EXPECT_EQ(w32::REG_BINARY, type);
}

TEST_F(Connections, SmallAndEmptyWrites) {
  std::vector<std::uint8_t> value(513, 0x5A);
  ASSERT_EQ(0u, client->SetLMRegistryData(BS(kKey), BS("Odd"), w32::REG_BINARY, value.data(), 513));
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{53, 1048}, {55, 512}, {55, 1}, {57, 16}}),
            Shape(server->Seen()));
  server->Clear();
  ASSERT_EQ(0u, client->SetLMRegistryData(BS(kKey), BS("Empty"), w32::REG_BINARY, nullptr, 0));
  EXPECT_EQ((std::vector<DWORD>{53, 57}), server->Ids());
  DWORD type = 0;
  EXPECT_TRUE(ReadBack(kKey, "Empty", type).empty());
}

TEST_F(Connections, StringTravelsAsUtf16AndIsStoredInTheCodePage) {
  const std::string text = "Příliš žluťoučký kůň"_cz;
  ASSERT_EQ(0u, client->SetLMRegistryData(BS(kKey), BS("Jméno"_cz), w32::REG_SZ, text.c_str(),
                                          static_cast<DWORD>(text.size() + 1)));
  std::u16string onWire;
  for (const auto& s : server->Seen())
    if (s.id() == aiRegistryDataBlock)
      for (size_t i = kBlockDataOffset; i + 1 < s.bytes.size(); i += 2)
        onWire += static_cast<char16_t>(s.bytes[i] | (s.bytes[i + 1] << 8));
  EXPECT_EQ(std::u16string(u"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148") +
                u'\0',
            onWire);
  DWORD type = 0;
  const auto back = ReadBack(kKey, "Jméno"_cz, type);
  EXPECT_EQ(w32::REG_SZ, type);
  EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(back.data())));
}

TEST_F(Connections, KeysAndValuesThroughTheService) {
  EXPECT_EQ(stRegistryFailed, client->TestIfExistsLMRegistryKey(BS(kKey), BS("A")));
  ASSERT_EQ(0u, client->CreateLMRegistryKey(BS(kKey), BS("A\\B")));
  EXPECT_EQ(0u, client->TestIfExistsLMRegistryKey(BS(kKey), BS("A\\B")));
  const DWORD one = 1;
  ASSERT_EQ(0u, client->SetLMRegistryData(BS("SOFTWARE\\Quorvik Test\\A"), BS("V"), w32::REG_DWORD,
                                          &one, 4));
  ASSERT_EQ(0u, client->DeleteLMRegistryData(BS("SOFTWARE\\Quorvik Test\\A"), BS("V")));
  EXPECT_EQ(stRegistryFailed, client->DeleteLMRegistryData(BS("SOFTWARE\\Quorvik Test\\A"), BS("V")));
  ASSERT_EQ(0u, client->DeleteLMRegistryKey(BS(kKey), BS("A")));
  EXPECT_EQ(stRegistryFailed, client->TestIfExistsLMRegistryKey(BS(kKey), BS("A")));
  const std::vector<DWORD> ids = server->Ids();
  EXPECT_EQ((std::vector<DWORD>{62, 53, 55, 57, 60, 60, 64}), ids);
}

TEST_F(Connections, LateAnswerTimesOutAndDoesNotEndTheNextOperation) {
  server->holdNextCommit = true;
  const DWORD v = 7;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stNoAnswer, client->SetLMRegistryData(BS(kKey), BS("Late"), w32::REG_DWORD, &v, 4));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(kRegistryAnswerTimeout));
  // The held answer (a failure) comes first, then the real one.
  EXPECT_EQ(0u, client->SetLMRegistryData(BS(kKey), BS("Next"), w32::REG_DWORD, &v, 4));
  // And an answer of another kind ends no operation either.
  server->holdNextCommit = true;
  EXPECT_EQ(stNoAnswer, client->SetLMRegistryData(BS(kKey), BS("Late2"), w32::REG_DWORD, &v, 4));
  EXPECT_EQ(0u, client->CreateLMRegistryKey(BS(kKey), BS("After")));
}

TEST_F(Connections, OperationsFromSeveralThreadsTakeTurns) {
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (DWORD i = 0; i < 5; ++i) {
        const DWORD v = t * 100 + i;
        const std::string name = "T" + std::to_string(t) + "_" + std::to_string(i);
        if (client->SetLMRegistryData(BS(kKey), BS(name), w32::REG_DWORD, &v, 4) == 0) ++ok;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(20, ok.load());
  DWORD type = 0;
  const auto back = ReadBack(kKey, "T3_4", type);
  ASSERT_EQ(4u, back.size());
  EXPECT_EQ(304u, vnet::GetLE32(back.data()));
}

TEST_F(Connections, StateRecordsAndRenewal) {
  client->SetState(nullptr, 4);
  const TUniqueId other{0xAB, 0x01};
  client->NotifyState(&other, 6);
  client->NotifyState(&undefUniqueId, 9);
  client->SetState(nullptr, 3);  // no record
  client->SetState(nullptr, 2);  // record 6 with its 16 bytes
  client->NotifyState(nullptr, 10);
  ASSERT_TRUE(WaitFor([&] { return server->Seen().size() == 5; }));
  const auto seen = server->Seen();
  const TUniqueId own{0x1234, 0x5678};
  const std::vector<std::pair<DWORD, TUniqueId>> expected = {
      {17, own}, {26, other}, {29, own}, {6, own}, {30, own}};
  for (size_t i = 0; i < expected.size(); ++i) {
    // The header only; record 6 with its four zero bytes.
    std::vector<std::uint8_t> bytes(expected[i].first == aiSetState2 ? 16 : 12, 0);
    vnet::PutLE32(bytes.data(), expected[i].first);
    vnet::PutLE32(bytes.data() + 4, expected[i].second.low);
    vnet::PutLE32(bytes.data() + 8, expected[i].second.high);
    EXPECT_EQ(bytes, seen[i].bytes) << i;
  }

  std::uint8_t notification[24] = {};
  PutU32(notification, kAdminIdOffset, aiNotification);
  PutU32(notification, kNotificationCodeOffset, 5);
  EXPECT_EQ(0u, client->SendAdminRequest(notification));
  ASSERT_TRUE(WaitFor([&] { return server->Seen().size() == 6; }));
  EXPECT_EQ(own, GetSystemId(server->Seen()[5].bytes.data()));

  EXPECT_EQ(stAlreadyOpen, client->CheckAndRenewConnection());
  // The server ends the connection: the client forgets it, tells its
  // receiver once that the service is lost, and can open anew.
  struct TLosses : CSectionRequestReceiver {
    std::atomic<int> lost{0};
    void SectionRequested(DWORD, DWORD) override {}
    void ServiceLost() override { ++lost; }
  } losses;
  client->SetSectionRequestReceiver(&losses);
  server->table.Lock();
  vtree::CAVLTreeElem2* e = nullptr;
  server->table.GetFirst1(e);
  vnet::CBatchConnection* c = static_cast<CConnectionElem*>(e)->connection;
  server->table.Unlock();
  c->Terminate(vnet::foClose, true);
  ASSERT_TRUE(WaitFor([&] { return !client->HasConnection(); }));
  EXPECT_EQ(1, losses.lost.load());
  EXPECT_EQ(stNoConnection, client->SendAdminRequest(notification));
  EXPECT_EQ(stNoConnection, client->CreateLMRegistryKey(BS(kKey), BS("X")));
  EXPECT_EQ(0u, client->CheckAndRenewConnection());
  EXPECT_TRUE(client->HasConnection());
  EXPECT_EQ(0u, client->CreateLMRegistryKey(BS(kKey), BS("X")));
  EXPECT_EQ(1, losses.lost.load()) << "an open is no loss";
  client->SetSectionRequestReceiver(nullptr);
}

TEST_F(Connections, ConnectionTableFindsByIdAndConnection) {
  CConnectionElem* entry = nullptr;
  // Every entry of the test server is anonymous.
  EXPECT_FALSE(server->FindConnectionId(undefUniqueId, entry));
  EXPECT_EQ(nullptr, entry);
  server->table.Lock();
  vtree::CAVLTreeElem2* e = nullptr;
  ASSERT_TRUE(server->table.GetFirst1(e));
  auto* first = static_cast<CConnectionElem*>(e);
  EXPECT_TRUE(server->FindConnection(first->connection, entry));
  EXPECT_EQ(first, entry);
  EXPECT_FALSE(server->FindConnection(nullptr, entry));
  // Give the entry an id: it is found by it.
  vtree::CAVLTreeElem2* out = nullptr;
  server->table.Extract2(first, out);
  first->id = TUniqueId{9, 9};
  server->table.Insert(first);
  server->table.Unlock();
  EXPECT_TRUE(server->FindConnectionId(TUniqueId{9, 9}, entry));
  EXPECT_EQ(first, entry);
  EXPECT_FALSE(server->FindConnectionId(TUniqueId{9, 8}, entry));
}

// A friend that keeps what it was given and then spoils its copy.
class RecordingFriend : public CQKAdminProtocolFriend {
 public:
  std::mutex m;
  std::vector<std::vector<std::uint8_t>> records;
  void DataReceived(vnet::CBatchConnection*, std::uint8_t* record) override {
    std::lock_guard<std::mutex> g(m);
    records.emplace_back(record, record + RequestToSendLen(record));
    std::memset(record, 0xEE, RequestToSendLen(record));
  }
  size_t Count() {
    std::lock_guard<std::mutex> g(m);
    return records.size();
  }
};

// A client that spoils the record in the buffer too.
class SpoilingAdmin : public qk_srv::CAdmin {
 public:
  std::atomic<int> notifications{0};
  std::atomic<DWORD> lastState{0};
  void NotificationOccurred(DWORD code, DWORD, DWORD) override {
    if (code == 77) ++notifications;
  }
  void StateOfIdChanged(const TUniqueId&, DWORD, DWORD state) override { lastState = state; }
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override {
    const DWORD r = qk_srv::CAdmin::ReceiveAdminRequest(record, consumed);
    PutU32(record, kNotificationCodeOffset, 0xDEAD);
    return r;
  }
};

TEST_F(Connections, FriendsGetTheRecordAsItArrived) {
  auto* admin = utilkit::StorageNew<SpoilingAdmin>();
  auto* f1 = utilkit::StorageNew<RecordingFriend>();
  auto* f2 = utilkit::StorageNew<RecordingFriend>();
  const w32::sockaddr_in a = Address();
  ASSERT_EQ(0u, admin->Init(false, TUniqueId{1, 1}, 0, &a, true, true));
  admin->RegisterFriend(f1);
  admin->RegisterFriend(f2);
  // A round trip first: both ends of the new channel are ready then.
  std::uint8_t hello[kHeaderLength];
  BuildHeader(hello, aiBrowseNow, undefUniqueId);
  ASSERT_EQ(0u, admin->SendAdminRequest(hello));
  ASSERT_TRUE(WaitFor([&] { return server->Seen().size() == 1; }));

  std::uint8_t record[24];
  BuildHeader(record, aiNotification, TUniqueId{1, 1});
  PutU32(record, kNotificationCodeOffset, 77);
  PutU32(record, kNotificationValueOffset, 0x01020304);
  std::uint8_t state[12];
  BuildHeader(state, aiNotifyState1 + 5, TUniqueId{1, 1});
  server->SendToAll(record, 24);
  server->SendToAll(state, 12);
  ASSERT_TRUE(WaitFor([&] { return f2->Count() == 2; }));
  const std::vector<std::uint8_t> original(record, record + 24);
  for (auto* f : {f1, f2}) {
    ASSERT_EQ(2u, f->Count());
    EXPECT_EQ(original, f->records[0]);
    EXPECT_EQ(std::vector<std::uint8_t>(state, state + 12), f->records[1]);
  }
  EXPECT_EQ(1, admin->notifications.load());
  EXPECT_EQ(6u, admin->lastState.load());
  EXPECT_EQ(6u, admin->ownState);

  admin->ForgetFriend(f1);
  admin->ForgetFriend(f2);
  for (auto* f : {f1, f2}) {
    f->~RecordingFriend();
    rtbase::StorageFree(f);
  }
  qk_srv::CAdmin* done = admin;
  qk_srv::DoneAdmin(done);
  EXPECT_EQ(nullptr, done);
}

// --- Raw framed peers -------------------------------------------------------------------------

class RawPeers : public admintest::ServerFixture {
 protected:
  w32::HANDLE event = nullptr;
  std::vector<vnet::CBatchConnection*> peers;

  void SetUp() override {
    StartServer();
    event = w32::CreateEventW(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    for (auto* p : peers) ipclink::CloseIPCChannel(0, p);
    ServerFixture::TearDown();
    w32::CloseHandle(event);
  }
  vnet::CBatchConnection* Open() {
    vnet::CBatchConnection* c = nullptr;
    EXPECT_EQ(0u, ipclink::OpenLocalIPCChannel(ipclink::ocCipher, 0, kAdminStreamParameter, port,
                                               nullptr, nullptr, nullptr, 0, event, c));
    if (c == nullptr) return nullptr;
    peers.push_back(c);
    // Data sent before the handshake ends may wait in the channel's queue
    // until the next send: a raw peer starts once the channel is ready.
    bool ready = false;
    EXPECT_TRUE(WaitFor([&] {
      vnet::CNotifyData d;
      while (c->GetNotifyData(d)) ready = ready || d.event == vnet::neReady;
      return ready;
    }));
    return c;
  }
  static bool Ended(vnet::CBatchConnection* c) {
    vnet::CNotifyData d;
    while (c->GetNotifyData(d))
      if (d.event == vnet::neTerminated) return true;
    return false;
  }
  std::vector<TSeen> SeenFrom(vnet::CBatchConnection* serverSide) {
    std::vector<TSeen> v;
    for (auto& s : server->Seen())
      if (s.connection == serverSide) v.push_back(s);
    return v;
  }
};

TEST_F(RawPeers, OversizedCountEndsOnlyThatConnection) {
  vnet::CBatchConnection* bad = Open();
  vnet::CBatchConnection* good = Open();
  ASSERT_TRUE(bad && good);
  ASSERT_TRUE(WaitFor([&] { return server->Count() == 2; }));

  std::uint8_t block[kBlockDataOffset + 600] = {};
  BuildHeader(block, aiRegistryDataBlock, TUniqueId{3, 3});
  PutU32(block, kBlockNumberOffset, 1);
  PutU32(block, kBlockCountOffset, 600);
  ASSERT_EQ(0u, bad->Send(block, sizeof block, 0, false));
  bool badEnded = false;
  ASSERT_TRUE(WaitFor([&] { return badEnded = badEnded || Ended(bad); }));
  ASSERT_TRUE(WaitFor([&] { return server->Closed() == 1 && server->Count() == 1; }))
      << server->Closed() << " " << server->Count();
  EXPECT_TRUE(server->Seen().empty());

  std::uint8_t ok[16];
  BuildRegistryAnswer(ok, aiEnumerateSections, TUniqueId{4, 4}, 0);
  ASSERT_EQ(0u, good->Send(ok, 16, 0, false));
  ASSERT_TRUE(WaitFor([&] { return server->Seen().size() == 1; }));
  EXPECT_EQ(aiEnumerateSections, server->Seen()[0].id());
  EXPECT_EQ(1u, server->Closed());
  EXPECT_EQ(1u, server->Count());
}

TEST_F(RawPeers, RecordWaitsForAllItsDataBytes) {
  vnet::CBatchConnection* a = Open();
  vnet::CBatchConnection* b = Open();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(WaitFor([&] { return server->Count() == 2; }));

  std::uint8_t block[kBlockDataOffset + 100];
  BuildRegistryDataBlock(block, TUniqueId{5, 5}, 1, 100, std::vector<std::uint8_t>(100, 0x42).data());
  std::uint8_t other[24];
  BuildHeader(other, aiNotification, TUniqueId{6, 6});
  // a: the fixed part and half the data; b: a whole record; then a: the rest.
  ASSERT_EQ(0u, a->Send(block, kBlockDataOffset + 50, 0, true));
  ASSERT_EQ(0u, b->Send(other, 24, 0, true));
  ASSERT_TRUE(WaitFor([&] { return server->Seen().size() == 1; }));
  EXPECT_EQ(aiNotification, server->Seen()[0].id());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(1u, server->Seen().size());  // the half record is not handed over
  ASSERT_EQ(0u, a->Send(block + kBlockDataOffset + 50, 50, 0, true));
  ASSERT_TRUE(WaitFor([&] { return server->Seen().size() == 2; }));
  const TSeen got = server->Seen()[1];
  EXPECT_EQ(std::vector<std::uint8_t>(block, block + sizeof block), got.bytes);
  EXPECT_EQ(0u, server->Closed());
}

TEST_F(RawPeers, SeveralRecordsInOneMessageAndUnknownIdentifiers) {
  vnet::CBatchConnection* a = Open();
  ASSERT_TRUE(a);
  std::vector<std::uint8_t> message;
  std::uint8_t r[kMaxFixedLength];
  BuildHeader(r, 99, TUniqueId{7, 7});  // unknown: 12 bytes
  message.insert(message.end(), r, r + 12);
  BuildRegistryDataBlock(r, TUniqueId{7, 7}, 1, 3, reinterpret_cast<const std::uint8_t*>("abc"));
  message.insert(message.end(), r, r + 23);
  BuildHeader(r, aiSectionRegistered, TUniqueId{7, 7});
  message.insert(message.end(), r, r + 16);
  ASSERT_EQ(0u, a->Send(message.data(), static_cast<DWORD>(message.size()), 0, true));
  ASSERT_TRUE(WaitFor([&] { return server->Seen().size() == 3; }));
  EXPECT_EQ((std::vector<DWORD>{99, 55, 38}), server->Ids());
  EXPECT_EQ(23u, server->Seen()[1].bytes.size());
}

// --- A handler's end with its connections still running ---------------------------------------

// What a connection that reports from its own thread does just after the
// handler released the records queued for its window: a report of it
// posted there now would go down with the window, never released. True
// when a record got into the queue (it is released here).
bool LateReportQueued(w32::HWND window, vnet::CBatchConnection* connection) {
  if (connection == nullptr) return false;
  std::thread other([connection] { connection->Notify(vnet::neConnected, 0); });
  other.join();
  w32::MSG m;
  bool queued = false;
  while (w32::PeekMessageW(&m, window, vnet::cmBatchNotify, vnet::cmBatchNotify, w32::PM_REMOVE)) {
    auto* n = reinterpret_cast<vnet::CNotifyData*>(m.lParam);
    if (n != nullptr) rtbase::StorageFree(n);
    queued = true;
  }
  return queued;
}

class LateClient : public CClientConnection {
 public:
  bool reached = false;
  bool queued = false;
  void ThreadFinalize() override {
    CClientConnection::ThreadFinalize();
    std::lock_guard<std::mutex> g(connectionLock_);
    reached = connection_ != nullptr;
    queued = LateReportQueued(Hwnd(), connection_);
  }
};

class LateServer : public admintest::RegistryServer {
 public:
  bool reached = false;
  bool queued = false;
  void ThreadFinalize() override {
    RegistryServer::ThreadFinalize();
    table.Lock();
    vtree::CAVLTreeElem2* e = nullptr;
    vnet::CBatchConnection* c =
        table.GetFirst1(e) ? static_cast<CConnectionElem*>(e)->connection : nullptr;
    reached = c != nullptr;
    queued = LateReportQueued(Hwnd(), c);
    table.Unlock();
  }
};

class HandlerEnd : public admintest::ServerFixture {};

TEST_F(HandlerEnd, ConnectionsPostNothingPastTheLastDrain) {
  StartServer<LateServer>();
  auto* client = utilkit::StorageNew<LateClient>();
  const w32::sockaddr_in a = Address();
  ASSERT_EQ(0u, client->Init(false, TUniqueId{0x1234, 0x5678}, 0, &a, true, true));
  ASSERT_TRUE(WaitFor([&] { return server->Count() == 1; }));

  // The client's end, its connection to the server still open.
  client->Done();
  EXPECT_TRUE(client->reached);
  EXPECT_FALSE(client->queued);
  vwthread::ReleaseStorage(client);

  // The server's end, with the client's connection still in its table
  // (a second client keeps one there).
  ASSERT_TRUE(WaitFor([&] { return server->Closed() == 1 && server->Count() == 0; }));
  auto* other = utilkit::StorageNew<CClientConnection>();
  ASSERT_EQ(0u, other->Init(false, TUniqueId{0x4321, 0x8765}, 0, &a, true, true));
  ASSERT_TRUE(WaitFor([&] { return server->Count() == 1; }));
  ipclink::StopIPCServer();
  auto* late = static_cast<LateServer*>(server);
  server->Done();
  EXPECT_TRUE(late->reached);
  EXPECT_FALSE(late->queued);
  vwthread::ReleaseStorage(server);
  server = nullptr;
  other->Done();
  vwthread::ReleaseStorage(other);
}

}  // namespace
