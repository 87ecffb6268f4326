// The remote-data protocol on loopback: two stream managers, a client
// handler that opens, queries, connects and reads changes through the
// network request interface, and a server manager whose opened handlers
// answer through the network callback interface.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../qk_ipc/tests/admin_testutil.h"
#include "adp_testutil.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "qk_ipc/server.h"
#include "qk_net/adphandler.h"
#include "utilkit/storage_new.h"
#include "w32/winsock.h"

namespace {

using namespace qk_adp;
using namespace qk_clnt;
using qk_adp_test::Bytes;
using qk_adp_test::Get32;

constexpr DWORD kWaitMs = 20000;
bool WaitFor(const std::function<bool()>& pred) {
  return testkit::WaitUntil(pred, static_cast<int>(kWaitMs), 2);
}

const DWORD kLoopback = w32::htonl(w32::INADDR_LOOPBACK);
constexpr DWORD kRefusedSection = 0xE1200C05;
constexpr DWORD kUserId = 0x5150;
constexpr DWORD kCloseReason = 0x7C1;

// A handler that serves every operation itself, records it (under a lock:
// messages arrive on the stream's thread) and lets a subclass answer.
class LiveHandler : public CADPHandler {
 public:
  std::mutex m;
  std::vector<std::string> names;
  std::vector<TADPCall> calls;
  std::vector<Bytes> firsts, seconds;
  std::vector<Bytes> raw;
  bool onStream = false;
  std::atomic<int> initFinished{0};

  DWORD InitFinished() override {
    ++initFinished;
    return 0;
  }
  bool Got(const std::string& name) {
    std::lock_guard<std::mutex> g(m);
    for (const auto& n : names) {
      if (n == name) return true;
    }
    return false;
  }
  TADPCall Last(const std::string& name, Bytes* first = nullptr, Bytes* second = nullptr) {
    std::lock_guard<std::mutex> g(m);
    for (std::size_t i = names.size(); i-- > 0;) {
      if (names[i] != name) continue;
      if (first) *first = firsts[i];
      if (second) *second = seconds[i];
      return calls[i];
    }
    return TADPCall{};
  }
  bool GotWith(const std::string& name, DWORD word0) {
    std::lock_guard<std::mutex> g(m);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name && calls[i].words[0] == word0) return true;
    }
    return false;
  }
  // Whether the handler is on a stream, as its stream's thread set it.
  bool OnStream() {
    std::lock_guard<std::mutex> g(m);
    return onStream;
  }
  void SetStream(qk_adp::CADPStream* s) override {
    std::lock_guard<std::mutex> g(m);
    CADPHandler::SetStream(s);
    onStream = s != nullptr;
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> g(m);
    return names.size();
  }
  // The last message of a code as it arrived.
  Bytes LastMessage(DWORD code) {
    std::lock_guard<std::mutex> g(m);
    for (std::size_t i = raw.size(); i-- > 0;) {
      if (Get32(raw[i], 0) == code) return raw[i];
    }
    return Bytes();
  }
  DWORD ADPMessageToMethodCall(const std::uint8_t* msg, DWORD length) override {
    {
      std::lock_guard<std::mutex> g(m);
      raw.emplace_back(msg, msg + length);
    }
    return CADPHandler::ADPMessageToMethodCall(msg, length);
  }

#define QK_ADP_LIVE(c, n, form, params, args)                \
  DWORD r##n params override {                               \
    TADPCall call;                                           \
    CCommonStream* streams[2] = {nullptr, nullptr};          \
    TADPPacker(c, call, streams) args;                       \
    Record(#n, call, streams[0], streams[1]);                \
    Serve(call);                                             \
    return CADPHandler::r##n args;                           \
  }
  QK_ADP_MESSAGES(QK_ADP_LIVE, QK_ADP_LIVE)
#undef QK_ADP_LIVE

 protected:
  virtual void Serve(TADPCall&) {}

 private:
  void Record(const char* name, const TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
    std::lock_guard<std::mutex> g(m);
    names.push_back(name);
    calls.push_back(call);
    firsts.push_back(s1 ? Bytes(s1->Bytes(), s1->Bytes() + s1->Length()) : Bytes());
    seconds.push_back(s2 ? Bytes(s2->Bytes(), s2->Bytes() + s2->Length()) : Bytes());
  }
};

// The server end of one client: answers queries, connects and reads.
class ServerHandler : public LiveHandler {
 public:
  CADPNetworkCallbackInterface answers;
  ServerHandler() { Init(false, afSection, nullptr, &answers); }

 protected:
  void Serve(TADPCall& call) override {
    switch (call.code) {
      case adp_clQueryElements: {
        cbStartQueryElementsResponse(kUserId);
        // One element description: number type (20), name "T1" as counted text.
        CChunkedStream chunk(64);
        const std::uint8_t item[] = {20, 0, 0, 0, 2, 'T', '1'};
        std::memcpy(chunk.Bytes() + kChunkHeader, item, sizeof item);
        chunk.SetHeader(skValues, kChunkHeader + sizeof item);
        cbQueryElementsResponse(&chunk);
        cbQueryElementsResponseDone(0);
        break;
      }
      case adp_clConnect: cbConnected(0, kConnectedState); break;
      case adp_clClose:
        // The client's own close (not the end of its connection).
        if (call.words[0] == kCloseReason) cbClosed(0, true, kCloseReason);
        break;
      case adp_clCheckUpdates: {
        const DWORD user = call.words[0];
        cbStartUpdatingChangedData(user, 0);
        CValueStream values;
        values.Init(stkWord);
        CBLOBSerializer blob;
        blob.StartStoring(user, 0);
        qk_def::TValue v;
        qk_def::InitValue(&v);
        qk_def::SetValueString(&v, 2, "abc");
        values.SetIndexOfItem(0, 1);
        EncodeWireValue(v, 0, TextForm(), &blob, values.ValueOfItem(0));
        qk_def::DoneValue(&v);
        values.PrepareSelfForSend(1);
        cbUpdateChangedData(user, &values, blob.GetBLOB());
        cbChangedDataUpdated(user, 0);
        break;
      }
      default: break;
    }
  }
};

class ServerManager : public CADPStreamManager {
 public:
  std::mutex m;
  std::vector<std::unique_ptr<ServerHandler>> handlers;

  DWORD OpenLocalServer(CADPStream* stream, const std::uint8_t* msg, DWORD&, DWORD&) override {
    TADPCall open;
    ParseADPMessage(msg, adpGetLength(adp_clOpen), open);
    if (std::u16string(open.names[1]) != u"Kotel") return kRefusedSection;
    auto h = std::make_unique<ServerHandler>();
    h->answers.SetHcbReceiver(open.receiver);
    stream->FriendRegister(h.get());
    h->cbOpened(h->Handle(), 1, aoRearmNotify);
    std::lock_guard<std::mutex> g(m);
    handlers.push_back(std::move(h));
    return 0;
  }
  ServerHandler* Handler(std::size_t i) {
    std::lock_guard<std::mutex> g(m);
    return i < handlers.size() ? handlers[i].get() : nullptr;
  }
  void ForgetHandlers() {
    std::lock_guard<std::mutex> g(m);
    for (auto& h : handlers) h->Done(false);
  }
};

// Client streams of a chosen code page.
class ClientManager : public CADPStreamManager {
 public:
  DWORD codePage = kSystemCodePage;
  DWORD AllocateStream(vnet::CConnection*& connection) override {
    auto* s = utilkit::StorageNew<CADPStream>();
    s->codePage = codePage;
    connection = s;
    return 0;
  }
};

class ClientHandler : public LiveHandler {
 public:
  CADPNetworkRequestInterface requests;
  ClientHandler() { Init(true, afNetworkClient, &requests, nullptr); }
};

class AdpLoopback : public ::testing::Test {
 protected:
  ClientManager* client = nullptr;
  ServerManager* server = nullptr;
  DWORD port = 0;
  DWORD savedOptions = 0;

  void SetUp() override {
    savedOptions = ADPOptions.load();
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = kLoopback;
    vnet::SetListenAddress(lo);
    client = utilkit::StorageNew<ClientManager>();
    server = utilkit::StorageNew<ServerManager>();
    ASSERT_EQ(0u, client->Init(qk_ipc::TUniqueId{1, 0}, kADPStreamClass));
    ASSERT_EQ(0u, server->Init(qk_ipc::undefUniqueId, kADPStreamClass));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(0, vnet::lsStream, server, 0, &s));
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    port = ip->PortOfSocket(s);
    ASSERT_NE(0u, port);
  }
  void TearDown() override {
    if (server) server->ForgetHandlers();
    ipclink::StopIPCServer();
    for (qk_ipc::CStreamManager* m : {static_cast<qk_ipc::CStreamManager*>(client),
                                      static_cast<qk_ipc::CStreamManager*>(server)}) {
      if (m == nullptr) continue;
      m->Done();
      vwthread::ReleaseStorage(m);
    }
    vnet::CleanupSockets();
    SetADPOptions(savedOptions);
  }

  // Attaches the handler to the stream to the server and waits for the hello.
  CADPStream* Attach(ClientHandler& h) {
    vnet::CConnection* c = nullptr;
    EXPECT_EQ(0u, client->GetStream(h.Handle(), true, client->ownerId, kLoopback, port, c));
    auto* s = static_cast<CADPStream*>(c);
    // A handler that joins a stream after its hello is not told again:
    // the settled version flags no longer propose.
    EXPECT_TRUE(WaitFor([&] {
      return h.initFinished.load() > 0 || (s && !(s->versionFlags.load() & (vfProposeAnsi | vfProposeUnicode)));
    }));
    return s;
  }
  void Detach(ClientHandler& h) {
    h.Done(false);
    client->ReleaseStream(h.Handle(), kLoopback, port, false);
  }
  static void Open(ClientHandler& h, const std::u16string& name) {
    TWStr63 owner = {}, section = {};
    std::copy(name.begin(), name.end(), section);
    ASSERT_EQ(0u, h.clOpen(qk_srv::skSection, owner, section));
    ASSERT_TRUE(WaitFor([&] { return h.Got("cbOpened"); }));
    h.requests.SetHReceiver(h.peerHandle);
  }
};

TEST_F(AdpLoopback, TheHelloSettlesTheTextForm) {
  struct Case {
    DWORD clientCodePage, options;
    TadpVersion chosen;
  } cases[] = {
      {kSystemCodePage, 0, svSecureLevel5A},
      {1252, 0, svSecureLevel5U},
      {kSystemCodePage, aoAnswerAnsiWithUnicode, svSecureLevel5U},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clientCodePage + c.options);
    SetADPOptions(c.options);
    client->codePage = c.clientCodePage;
    ClientHandler h;
    CADPStream* s = Attach(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((TadpVersion{s->version.load(), s->versionFlags.load()}), c.chosen);
    Detach(h);
    ASSERT_TRUE(WaitFor([&] { return !client->StreamExists(kLoopback, port); }));
  }
}

TEST_F(AdpLoopback, AServerHandlerAnswersOpenQueryConnectAndCheckUpdates) {
  ClientHandler h;
  ASSERT_NE(Attach(h), nullptr);
  Open(h, u"Kotel");
  EXPECT_EQ(h.openWord, 1u);
  EXPECT_EQ(h.state & asOpened, asOpened);
  ServerHandler* sh = server->Handler(0);
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(h.peerHandle, sh->Handle());

  ASSERT_EQ(0u, h.clQueryElements());
  ASSERT_TRUE(WaitFor([&] { return h.Got("cbQueryElementsResponseDone"); }));
  Bytes chunk;
  h.Last("cbQueryElementsResponse", &chunk);
  EXPECT_EQ(chunk, (Bytes{0, 2, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 2, 'T', '1'}));
  EXPECT_EQ(h.Last("cbStartQueryElementsResponse").words[0], kUserId);

  ASSERT_EQ(0u, h.clConnect(aoRearmNotify));
  ASSERT_TRUE(WaitFor([&] { return (h.state & asConnected) != 0; }));
  EXPECT_EQ(sh->Last("clConnect").words[0] & asOptions, aoRearmNotify);
  EXPECT_EQ(h.clConnect(0), stAlreadyConnected);

  ASSERT_EQ(0u, h.clCheckUpdates(0x77));
  // Option bit 2 re-arms the notification when the check goes out and takes
  // it back when the changed values start to arrive, which may already have
  // happened here: once they have all arrived, no step of the cycle is left.
  ASSERT_TRUE(WaitFor([&] { return h.Got("cbChangedDataUpdated"); }));
  EXPECT_EQ(h.state & (asNotifyRequested | asReadingChanges | asValuesArriving), 0u);
  Bytes values, blob;
  EXPECT_EQ(h.Last("cbUpdateChangedData", &values, &blob).words[0], 0x77u);
  ASSERT_EQ(values.size(), 8u + 2u + 12u);
  CValueStream v(values.data(), static_cast<DWORD>(values.size()));
  ASSERT_EQ(v.GetNumberOfItems(), 1u);
  EXPECT_EQ(v.GetIndexOfItem(0), 1u);
  qk_def::TValue value;
  qk_def::InitValue(&value);
  ASSERT_EQ(0u, DecodeWireValue(v.ValueOfItem(0), blob.data(), static_cast<DWORD>(blob.size()), h.TextForm(), &value));
  EXPECT_EQ(std::string(value.String->Chars(), value.String->length), "abc");
  qk_def::DoneValue(&value);
  Detach(h);
}

TEST_F(AdpLoopback, ARefusedOpenLeavesTheHandlerUnableToConnect) {
  ClientHandler h;
  ASSERT_NE(Attach(h), nullptr);
  Open(h, u"Nowhere");
  // The stream's own answer: the client's handle, the refusal, zeros.
  const Bytes refused = h.LastMessage(adp_cbOpened);
  ASSERT_EQ(refused.size(), 24u);
  EXPECT_EQ(Get32(refused, 4), h.Handle());
  EXPECT_EQ(Get32(refused, 8), kRefusedSection);
  EXPECT_EQ(Bytes(refused.begin() + 12, refused.end()), Bytes(12, 0));
  EXPECT_EQ(h.openWord, 0u);
  EXPECT_EQ(h.clConnect(0), stNotOpened);
  EXPECT_EQ(h.clCheckUpdates(1), stNoStream);  // not connected: nothing is sent
  Detach(h);
}

TEST_F(AdpLoopback, TwoHandlersShareAConnectionAndMessagesForOneThatLeftAreDropped) {
  ClientHandler a, b;
  CADPStream* sa = Attach(a);
  CADPStream* sb = Attach(b);
  ASSERT_NE(sa, nullptr);
  EXPECT_EQ(sa, sb);
  Open(a, u"Kotel");
  Open(b, u"Kotel");
  ASSERT_TRUE(WaitFor([&] { return server->Handler(1) != nullptr; }));
  ServerHandler* forA = server->Handler(0);
  ServerHandler* forB = server->Handler(1);
  EXPECT_NE(forA->Handle(), forB->Handle());

  Detach(a);
  EXPECT_TRUE(client->StreamExists(kLoopback, port));
  ASSERT_EQ(0u, forA->cbDataChanged());  // for the handler that left: dropped
  ASSERT_EQ(0u, forB->cbDataChanged());
  ASSERT_TRUE(WaitFor([&] { return b.Got("cbDataChanged"); }));
  EXPECT_FALSE(a.Got("cbDataChanged"));
  // b goes on working.
  ASSERT_EQ(0u, b.clQueryElements());
  ASSERT_TRUE(WaitFor([&] { return b.Got("cbQueryElementsResponseDone"); }));
  Detach(b);
}

// A client's requests come from more than one thread (a step's writes from
// the kernel's, a read asked by a change notice from the connection's):
// each message reaches the server whole, with its own fields, in the order
// its thread sent it, and the connection stays.
TEST_F(AdpLoopback, RequestsOfTwoThreadsArriveWholeAndInTheirOrder) {
  ClientHandler h;
  CADPStream* s = Attach(h);
  ASSERT_NE(s, nullptr);
  Open(h, u"Kotel");
  ServerHandler* sh = server->Handler(0);
  ASSERT_NE(sh, nullptr);
  ASSERT_EQ(0u, h.clConnect(0));
  ASSERT_TRUE(WaitFor([&] { return (h.state & asConnected) != 0; }));
  const std::size_t before = sh->Count();
  // Two requests of different lengths, each thread its own, numbered.
  constexpr DWORD kEach = 3000, kFirstBase = 0x10000, kSecondBase = 0x20000, kResult = 0x5EED;
  std::atomic<bool> go{false};
  std::atomic<DWORD> refused{0};
  auto sender = [&](bool first) {
    while (!go.load()) std::this_thread::yield();
    for (DWORD i = 0; i < kEach; ++i) {
      const DWORD r = first ? h.clStartCheckUpdatesOfElements(kFirstBase + i)
                            : h.clCheckUpdatesOfElementsDone(kSecondBase + i, kResult);
      if (r != 0) refused.fetch_add(1);
    }
  };
  std::thread a(sender, true), b(sender, false);
  go.store(true);
  a.join();
  b.join();
  EXPECT_EQ(0u, refused.load());
  ASSERT_TRUE(WaitFor([&] { return sh->Count() >= before + 2 * kEach; })) << sh->Count() - before << " of " << 2 * kEach;
  DWORD nextFirst = kFirstBase, nextSecond = kSecondBase, wrong = 0;
  {
    std::lock_guard<std::mutex> g(sh->m);
    for (std::size_t i = before; i < sh->names.size(); ++i) {
      const TADPCall& c = sh->calls[i];
      if (sh->names[i] == "clStartCheckUpdatesOfElements" && c.words[0] == nextFirst) {
        ++nextFirst;
      } else if (sh->names[i] == "clCheckUpdatesOfElementsDone" && c.words[0] == nextSecond &&
                 c.words[1] == kResult) {
        ++nextSecond;
      } else {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(0u, wrong);
  EXPECT_EQ(kFirstBase + kEach, nextFirst);
  EXPECT_EQ(kSecondBase + kEach, nextSecond);
  EXPECT_TRUE(client->StreamExists(kLoopback, port));
  EXPECT_TRUE(sh->OnStream());
  Detach(h);
}

TEST_F(AdpLoopback, AServerHandlerThatClosesLetsGoOfItsStream) {
  ClientHandler h;
  ASSERT_NE(Attach(h), nullptr);
  Open(h, u"Kotel");
  ServerHandler* sh = server->Handler(0);
  ASSERT_NE(sh, nullptr);
  EXPECT_TRUE(sh->OnStream());
  ASSERT_EQ(0u, h.clClose(0, false, kCloseReason));
  ASSERT_TRUE(WaitFor([&] { return h.GotWith("cbClosed", kCloseReason); }));
  // The handler clears its open bit once the callback has returned.
  EXPECT_TRUE(WaitFor([&] { return (h.state.load() & asOpened) == 0; }));
  EXPECT_TRUE(WaitFor([&] { return !sh->OnStream(); }));
  Detach(h);
}

// --- Connections that end ----------------------------------------------------------------------

// Threads of this process.
std::size_t Threads() {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator counts what it has handed out (their runtime
// has it; the compiler brings no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes handed out by the allocator and not yet given back.
std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class AdpDataPort : public AdpLoopback {
 protected:
  static DWORD Streams(qk_ipc::CStreamManager* m) {
    m->Enter();
    const DWORD n = m->table.count;
    m->Leave();
    return n;
  }
  DWORD ServerStreams() { return Streams(server); }
  // Rounds of connections that end in each way a peer can end them: closed
  // at once, reset, and closed after the hello by a client that let go of
  // its stream. Each round's streams are gone before the next starts.
  void EndConnections(int rounds, int plainPerRound, int greetedPerRound) {
    for (int round = 0; round < rounds; ++round) {
      for (int i = 0; i < plainPerRound; ++i) ASSERT_TRUE(admintest::ConnectAndGo(port, i % 2 != 0));
      for (int i = 0; i < greetedPerRound; ++i) {
        ClientHandler h;
        ASSERT_NE(Attach(h), nullptr);
        Detach(h);
      }
      ASSERT_TRUE(WaitFor([&] { return ServerStreams() == 0 && Streams(client) == 0; }))
          << "round " << round << ": " << ServerStreams() << " streams left";
    }
  }
  // Threads come back as the dispatchers empty; a few may linger briefly.
  bool ThreadsBackNear(std::size_t start) {
    return WaitFor([&] { return Threads() <= start + 2; });
  }
};

TEST_F(AdpDataPort, EveryEndedConnectionLetsGoOfItsStreamAndThread) {
  EndConnections(1, 10, 2);  // the dispatchers that every later round uses
  const std::size_t threads = Threads();
  EndConnections(4, 60, 5);
  EXPECT_EQ(0u, ServerStreams());
  EXPECT_TRUE(ThreadsBackNear(threads)) << Threads() << " threads, " << threads << " at the start";
}

// 8,000 connections: threads and memory end where they started.
TEST_F(AdpDataPort, SLOW_EightThousandConnectionsLeaveThreadsAndMemoryWhereTheyStarted) {
  EndConnections(1, 20, 4);
  const std::size_t threads = Threads();
  const std::size_t bytes = AllocatedBytes();
  EndConnections(40, 190, 10);
  EXPECT_TRUE(ThreadsBackNear(threads)) << Threads() << " threads, " << threads << " at the start";
  // A stream and its buffers take some kilobytes: 8,000 kept would be tens
  // of megabytes.
  constexpr std::size_t kSlack = 2u << 20;
  EXPECT_TRUE(WaitFor([&] { return AllocatedBytes() <= bytes + kSlack; }))
      << AllocatedBytes() << " bytes in use, " << bytes << " at the start";
}

}  // namespace
