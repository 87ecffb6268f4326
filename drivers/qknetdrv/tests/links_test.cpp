// Connections of the driver: connecting over a remote server's addresses,
// the request time-out, peers admitted by address, reads that no server
// answers, answers of another type, and shut-down with connections under
// way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "exchange_fixture.h"
#include "testkit/time_scale.h"

using namespace qknetdrv_test;

namespace {

// Most cases here need an end that misbehaves, so one of the two drivers is set against a raw
// socket that can stay silent, close, reset or answer wrongly. The other driver is then left
// unstarted.
class NetLinks : public NetTest {
 protected:
  CDriver server, client;

  // End also runs for a driver that the test did not start or has already ended, so it has to bear
  // both.
  void TearDown() override {
    client.End();
    server.End();
    NetTest::TearDown();
  }
  // A client of one remote server with the given addresses and options.
  bool StartClient(const std::string& addresses, const std::string& more, const std::string& block = "100,199,100,REAL,INPUT") {
    // The text in more stands before the block line and has to bring its own line ends. It may
    // also hold further block lines for the same remote server.
    return client.Start(File("client.par", "[options]\nlog_net_events=4\n[remote_server_1]\nserver=" + addresses +
                                               "\nserver_id=S1\n" + more + "block=" + block + "\n"));
  }
  // A failed start is reported with EXPECT, because ASSERT cannot be used in a function that
  // returns a value. The port comes back in either case.
  int StartServer(const std::string& clients, const std::string& blocks = "block=100,199,REAL,INPUT\n") {
    const int port = FreePort();
    EXPECT_TRUE(server.Start(File("server.par", "[local_server]\nport=" + std::to_string(port) + "\n" + clients + blocks)))
        << server.Message;
    return port;
  }
  static std::string At(int port) { return "127.0.0.1:" + std::to_string(port); }
  // Takes the next waiting exception, so a test has to name them in the order in which they are
  // raised. The ASSERT leaves only this function; the calling test goes on.
  static void ExpectException(const CDriver& d, double kind, double code, const std::string& name) {
    CDriver::TException e{};
    ASSERT_TRUE(d.TakeException(e)) << "no exception " << kind << "," << code;
    EXPECT_EQ(kind, e.Kind);
    EXPECT_EQ(code, e.Code);
    EXPECT_EQ(name, e.Name);
  }
};

TEST_F(NetLinks, AServerThatNeverAnswersIsAbortedAfterItsTimeout) {
  CRawSocket raw;
  const int port = raw.Listen();
  ASSERT_TRUE(StartClient(At(port), "connect_on_startup=1\ntimeout=200\n")) << client.Message;
  ASSERT_TRUE(raw.Accept());
  ASSERT_TRUE(PumpUntil([&] { return client.Connected(); }));
  ExpectException(client, 2, 0, "S1");
  TakeLogged();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ((std::vector<DWORD>{1}), client.Read({150}));
  // The bound lies 10 ms under the timeout of 200, which leaves room for the difference between a
  // timer and this clock.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  // Read has already collected the failure of channel 150. The start value 7 shows that the 0
  // expected below is written by InputFinalized and not left over.
  DWORD error = 7;
  EXPECT_TRUE(InputFinalized(client.Number, 150, &error));
  EXPECT_EQ(0u, error) << "the failure is reported once";
  EXPECT_EQ(nullptr, client.Server().Connection) << "the connection is aborted";
  EXPECT_EQ(1u, Lines("Timeout request - Abort connection").size());
  ExpectException(client, 1, 2, "S1");
  EXPECT_TRUE(raw.ClosedByOtherSide());
}

// A remote server that ends the connection: an orderly close is the
// exception (1, 2), a reset the exception with its error; either way the
// connection is cleared at once and a read after it fails.
TEST_F(NetLinks, AServerThatClosesOrResetsClearsTheConnectionWithItsCode) {
  const struct {
    bool Reset;
    double Code;
  } cases[] = {{false, 2}, {true, double(w32::WSAECONNRESET)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reset ? "reset" : "close");
    CRawSocket raw;
    const int port = raw.Listen();
    // With a timeout of a minute, the clearing awaited below can come only from the socket's own
    // event and not from the request timer.
    ASSERT_TRUE(StartClient(At(port), "connect_on_startup=1\ntimeout=60000\n")) << client.Message;
    ASSERT_TRUE(raw.Accept());
    ASSERT_TRUE(PumpUntil([&] { return client.Connected(); }));
    ExpectException(client, 2, 0, "S1");
    TakeLogged();
    if (c.Reset) raw.Abort();
    else raw.Close();
    ASSERT_TRUE(PumpUntil([&] { return client.Server().Connection == nullptr; }));
    ExpectException(client, 1, c.Code, "S1");
    EXPECT_EQ(1u, Lines("QkNetDrv: Server disconnect").size());
    EXPECT_EQ(w32::INVALID_SOCKET, client.Server().Socket);
    EXPECT_EQ((std::vector<DWORD>{1}), client.Read({150})) << "no connection, no auto_connect";
    // Each turn listens on a new port, so the client has to end before it can be started with the
    // next parameter file.
    client.End();
  }
}

// A peer that answers every block of the client but one: the answers of
// the others do not keep the unanswered request alive. Each time step ends
// with the unanswered channel failed and the others read, the connection
// is aborted with exception (1,2), and the next step connects again and
// asks for the channel again.
TEST_F(NetLinks, ARequestLeftUnansweredWhileOthersAreAnsweredTimesOut) {
  CRawSocket raw;
  const int port = raw.Listen();
  // The second block comes in through the options text. 150 and 250 thus lie in different blocks,
  // which takes two requests, and one of them can be answered without the other.
  ASSERT_TRUE(StartClient(At(port), "auto_connect=1\ntimeout=300\nblock=200,299,200,REAL,INPUT\n")) << client.Message;
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    const std::size_t before = CDriver::CountOf(qk_drv::cbInputFinalized);
    InputRequest(client.Number, 150);
    InputRequest(client.Number, 250);
    InputRequestCompleted(client.Number);
    ASSERT_TRUE(raw.Accept());
    // The two requests; only the block of 150 is served.
    std::vector<std::uint8_t> request;
    std::vector<DWORD> firsts;
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(raw.Receive(request, qknetdrv::kHeaderBytes));
      firsts.push_back(qknetdrv::GetHeader(request.data()).First);
    }
    // The order in which the blocks are asked is not part of what is tested, so the first channels
    // are sorted before they are compared.
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ((std::vector<DWORD>{150, 250}), firsts);
    const auto start = std::chrono::steady_clock::now();
    // The value depends on the step, 1.5 and then 2.5, so the second step cannot pass on what the
    // first one left in the channel.
    raw.Send(Frame(qknetdrv::mkData, 150, 150, qknetdrv::vtLongReal, RealBody({1.5 + step})));
    DWORD error = 99;
    ASSERT_TRUE(PumpUntil([&] { return InputFinalized(client.Number, 150, &error) != 0; }));
    EXPECT_EQ(0u, error);
    EXPECT_EQ(1.5 + step, client.GetReal(150));
    ASSERT_TRUE(PumpUntil([&] { return InputFinalized(client.Number, 250, &error) != 0; }, 3000))
        << "the unanswered read never ends";
    EXPECT_EQ(1u, error) << "the unanswered read fails";
    // This clock starts after the requests have arrived, when the driver's 300 ms are already
    // running, hence the lower bound of 250.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_GT(CDriver::CountOf(qk_drv::cbInputFinalized), before);
    EXPECT_EQ(nullptr, client.Server().Connection) << "the connection is aborted";
    ExpectException(client, 2, 0, "S1");  // connected
    ExpectException(client, 1, 2, "S1");
    EXPECT_TRUE(raw.ClosedByOtherSide());
    raw.Close();
  }
}

TEST_F(NetLinks, ConnectingGoesOverTheAddressesAndStartsAgainAtTheFirst) {
  const int port = StartServer("client=ANY\n");
  // Nothing listens on this port, so the loopback refuses the connect and the driver has to go on
  // to the second address. The log line names that address without its port.
  const int refused = FreePort();
  ASSERT_TRUE(StartClient(At(refused) + "," + At(port), "connect_on_startup=1\n")) << client.Message;
  ExpectException(client, 2, 0, "S1");
  EXPECT_TRUE(client.Connected());
  EXPECT_EQ(1u, Lines("QkNetDrv: Try to connect next server: 127.0.0.1").size());
}

TEST_F(NetLinks, WhenEveryAddressRefusesTheConnectionIsCanceled) {
  const int first = FreePort(), second = FreePort();
  ASSERT_TRUE(StartClient(At(first) + "," + At(second), "connect_on_startup=1\n")) << client.Message;
  ExpectException(client, 1, 103, "S1");
  EXPECT_EQ(nullptr, client.Server().Connection);
  EXPECT_EQ(1u, Lines("QkNetDrv: Connection canceled").size());

  // The next connect begins at the first address, which now listens.
  CRawSocket raw;
  // The port was free when it was chosen, but another process may hold it by now. That says
  // nothing about the driver, so the test is skipped and not failed.
  if (raw.Listen(first) == 0) GTEST_SKIP() << "the port was taken meanwhile";
  ASSERT_TRUE(client.Object().ConnectServer(client.Server()));
  ExpectException(client, 2, 0, "S1");
  // Going on from where the last attempt stopped would mean the second address, which still
  // refuses, and a line about the next server. No such line shows that the first address was tried
  // first.
  EXPECT_TRUE(Lines("QkNetDrv: Try to connect next server").empty());
}

TEST_F(NetLinks, AConnectThatHangsEndsAfterTheTimeout) {
  // The server's backlog is full: the connect neither completes nor fails.
  CRawSocket silent, filler;
  // The second argument is the backlog. With 0 the filler's connection, which is not accepted,
  // takes up the queue, and the client's connect gets neither an answer nor a refusal.
  const int port = silent.Listen(0, 0);
  ASSERT_TRUE(filler.Connect(port));
  ASSERT_TRUE(StartClient(At(port), "connect_on_startup=1\ntimeout=200\n")) << client.Message;
  const auto start = std::chrono::steady_clock::now();
  ExpectException(client, 1, 103, "S1");
  // The timeout of 200 is already running when the clock starts, so the bound is set lower. The
  // WM_TIMER line then shows that the timer ended the attempt, not a refusal.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(1u, Lines("QkNetDrv: WM_TIMER - connection").size());
  EXPECT_EQ(nullptr, client.Server().Connection);
}

TEST_F(NetLinks, ANameThatDoesNotResolveGoesOnToTheNextAddressAtOnce) {
  const int port = StartServer("client=ANY\n");
  // Names under .invalid are reserved and do not resolve. With a timeout of 60000, a driver that
  // left the failed lookup to its timer would stay unconnected for a minute.
  ASSERT_TRUE(StartClient("no-such-host.invalid:" + std::to_string(port) + "," + At(port),
                          "connect_on_startup=1\ntimeout=60000\n"))
      << client.Message;
  ExpectException(client, 2, 0, "S1");
  EXPECT_EQ(1u, Lines("QkNetDrv: Do connect2 ERR: gethostbyname").size());
}

TEST_F(NetLinks, PeersAreAdmittedByTheirAddress) {
  // The raw peer comes from 127.0.0.1. In the third case two lines match that address, and the
  // first of them gives the identifier, so "plant" is expected and not "second".
  const struct {
    const char* Clients;
    bool Admitted;
    const char* Identifier;
  } cases[] = {
      {"client=10.1.2.3,ID:far\n", false, ""},
      {"client=localhost,ID:named\n", false, ""},  // names are never resolved
      {"client=10.1.2.3,ID:far\nclient=127.0.0.1,ID:plant\nclient=127.0.0.1,ID:second\n", true, "plant"},
      {"client=ANY\n", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Clients);
    StartServer(c.Clients);
    CRawSocket raw;
    // The connect succeeds even for a peer that is not listed, because TCP completes it before the
    // driver looks at the address. The refusal shows as a close afterwards.
    ASSERT_TRUE(raw.Connect(int(server.Object().ServerPort)));
    if (!c.Admitted) {
      EXPECT_TRUE(raw.ClosedByOtherSide());
      PumpFor(20);
      EXPECT_EQ(0.0, server.GetReal(4)) << "an unlisted peer raises nothing";
    } else {
      ExpectException(server, 2, 0, c.Identifier);
      raw.Close();
      ExpectException(server, 1, 104, c.Identifier);
      EXPECT_EQ(0u, server.Object().RemoteClients.count);
    }
    server.End();
  }
}

TEST_F(NetLinks, AtMost64PeersAreConnectedAtOnce) {
  const int port = StartServer("client=ANY\n");
  std::vector<std::unique_ptr<CRawSocket>> peers;
  for (DWORD i = 0; i < qknetdrv::kMaxPeers; ++i) {
    peers.push_back(std::make_unique<CRawSocket>());
    ASSERT_TRUE(peers.back()->Connect(port));
  }
  ASSERT_TRUE(PumpUntil([&] { return server.Object().RemoteClients.count == qknetdrv::kMaxPeers; }));
  CRawSocket extra;
  ASSERT_TRUE(extra.Connect(port));
  EXPECT_TRUE(extra.ClosedByOtherSide());
  EXPECT_EQ(qknetdrv::kMaxPeers, server.Object().RemoteClients.count);
}

// Peers that connected and then said nothing for the idle bound (the
// README's 5 seconds) make room: a client that comes when all places are
// taken reads, and the one peer silent longest is closed for it.
constexpr int kIdleBoundMs = 5000;

TEST_F(NetLinks, SixtyFourIdlePeersMakeRoomForAClientThatReads) {
  const int port = StartServer("client=ANY\n");
  server.Write({{120, Real(7.5)}});
  std::vector<std::unique_ptr<CRawSocket>> peers;
  for (DWORD i = 0; i < qknetdrv::kMaxPeers; ++i) {
    peers.push_back(std::make_unique<CRawSocket>());
    ASSERT_TRUE(peers.back()->Connect(port));
    if (i == 0) PumpFor(20);  // the first is the one silent longest
  }
  ASSERT_TRUE(PumpUntil([&] { return server.Object().RemoteClients.count == qknetdrv::kMaxPeers; }));
  // 200 ms past the bound, the peers connected last have been silent long enough too. Many could
  // then be closed, and the test shows that only the one silent longest is: one goes, one comes,
  // and the count stays at kMaxPeers.
  PumpFor(kIdleBoundMs + 200);
  ASSERT_TRUE(StartClient(At(port), "auto_connect=1\n")) << client.Message;
  EXPECT_EQ((std::vector<DWORD>{0}), client.Read({120}));
  EXPECT_EQ(7.5, client.GetReal(120));
  EXPECT_EQ(qknetdrv::kMaxPeers, server.Object().RemoteClients.count);
  EXPECT_TRUE(peers.front()->ClosedByOtherSide(1000)) << "the peer silent longest";
  // The argument 0 looks at the socket without waiting. The check of the first peer before this
  // loop has already given a close its time to arrive.
  for (std::size_t i = 1; i < peers.size(); ++i) EXPECT_FALSE(peers[i]->ClosedByOtherSide(0)) << i;
}

TEST_F(NetLinks, AReadAcrossTwoServerBlocksGetsNoAnswer) {
  const int port = StartServer("client=ANY\n", "block=100,199,REAL,INPUT\nblock=200,299,REAL,INPUT\n");
  ASSERT_TRUE(StartClient(At(port), "connect_on_startup=1\ntimeout=200\n", "100,299,100,REAL,INPUT")) << client.Message;
  ASSERT_TRUE(PumpUntil([&] { return client.Connected(); }));
  // 150..250 are 101 channels of one client block, so they go out as one request. On the server
  // that range crosses the border at 200 and no single block can serve it. The server counts the
  // request as taken but sends nothing, and the reads fail by the timeout of 200.
  EXPECT_EQ((std::vector<DWORD>{1, 1}), client.Read({150, 250}));
  EXPECT_EQ(0.0, server.GetReal(2)) << "the server sent no data message";
  EXPECT_EQ(1.0, server.GetReal(1));
}

TEST_F(NetLinks, WithoutConnectionOrAutoConnectReadsFailAtOnce) {
  ASSERT_TRUE(StartClient(At(FreePort()), "")) << client.Message;
  // The 500 limits the wait. That Connection is still null afterwards shows that the read did not
  // even begin a connect.
  EXPECT_EQ((std::vector<DWORD>{1}), client.Read({120}, 500));
  EXPECT_EQ(nullptr, client.Server().Connection);
}

TEST_F(NetLinks, AutoConnectConnectsWhenAChannelIsRead) {
  const int port = StartServer("client=ANY\n");
  server.Write({{120, Real(12.5)}});
  ASSERT_TRUE(StartClient(At(port), "auto_connect=1\n")) << client.Message;
  // The read is made while there is no connection. It has to be kept through the connect and sent
  // afterwards, otherwise the channel would fail as it does without auto_connect.
  EXPECT_EQ((std::vector<DWORD>{0}), client.Read({120}));
  EXPECT_EQ(12.5, client.GetReal(120));
}

TEST_F(NetLinks, AnAnswerOfAnotherTypeFailsOnceAndTheChannelIsAskedAgain) {
  CRawSocket raw;
  const int port = raw.Listen();
  ASSERT_TRUE(StartClient(At(port), "connect_on_startup=1\n")) << client.Message;
  ASSERT_TRUE(raw.Accept());
  ASSERT_TRUE(PumpUntil([&] { return client.Connected(); }));

  // The request is made by hand and not through Read, because the raw socket has to answer between
  // sending the request and waiting for its end.
  InputRequest(client.Number, 130);
  InputRequestCompleted(client.Number);
  std::vector<std::uint8_t> request;
  ASSERT_TRUE(raw.Receive(request, qknetdrv::kHeaderBytes));
  const qknetdrv::TNetMessageHeader h = qknetdrv::GetHeader(request.data());
  EXPECT_EQ(qknetdrv::mkRead, h.Kind);
  EXPECT_EQ(130u, h.First);
  EXPECT_EQ(130u, h.Last);
  EXPECT_EQ(DWORD(qknetdrv::vtLongReal), h.Type);
  // Four bytes for one vtLongInt make a valid frame, so the connection stays open and only the
  // storing fails. That is why the second request below arrives on the same socket without a new
  // Accept.
  raw.Send(Frame(qknetdrv::mkData, 130, 130, qknetdrv::vtLongInt, {1, 0, 0, 0}));
  DWORD error = 0;
  ASSERT_TRUE(PumpUntil([&] { return InputFinalized(client.Number, 130, &error) != 0; }));
  EXPECT_EQ(1u, error);
  EXPECT_TRUE(InputFinalized(client.Number, 130, &error));
  EXPECT_EQ(0u, error) << "once";

  InputRequest(client.Number, 130);
  InputRequestCompleted(client.Number);
  ASSERT_TRUE(raw.Receive(request, qknetdrv::kHeaderBytes)) << "the channel is asked again";
  raw.Send(Frame(qknetdrv::mkData, 130, 130, qknetdrv::vtLongReal, RealBody({6.25})));
  ASSERT_TRUE(PumpUntil([&] { return InputFinalized(client.Number, 130, &error) != 0; }));
  EXPECT_EQ(0u, error);
  EXPECT_EQ(6.25, client.GetReal(130));
}

TEST_F(NetLinks, DoneWithConnectionsUnderWayEndsAtOnce) {
  // A server that takes the connection and a peer that sent half a frame.
  const int port = StartServer("client=ANY\n");
  CRawSocket half;
  ASSERT_TRUE(half.Connect(port));
  ASSERT_TRUE(PumpUntil([&] { return server.Object().RemoteClients.count == 1; }));
  std::vector<std::uint8_t> frame = Frame(qknetdrv::mkData, 100, 101, qknetdrv::vtLongReal, RealBody({1, 2}));
  // 30 of the 40 bytes are a whole header and 6 bytes of the first value, so the server's receiver
  // is left waiting in the middle of a body.
  frame.resize(30);
  half.Send(frame);
  // A client whose connect waits: the server's backlog is full.
  CRawSocket silent, filler;
  const int silentPort = silent.Listen(0, 0);
  ASSERT_TRUE(filler.Connect(silentPort));
  // The timeout of a minute keeps the connect pending, so End has to break it off. Waiting for the
  // timer would far exceed the bound checked below.
  ASSERT_TRUE(StartClient(At(silentPort), "connect_on_startup=1\ntimeout=60000\n")) << client.Message;
  PumpFor(50);
  ASSERT_NE(nullptr, client.Server().Connection);
  EXPECT_FALSE(client.Connected()) << "the connect is still under way";
  const auto start = std::chrono::steady_clock::now();
  client.End();
  server.End();
  EXPECT_LT(std::chrono::steady_clock::now() - start, testkit::Scaled(std::chrono::milliseconds(1000)));
  EXPECT_TRUE(half.ClosedByOtherSide());
}

}  // namespace
