// Two driver instances in one process, a local server and a client that
// mirrors its blocks, driven through the exports as the kernel drives them:
// the batching of reads and writes, the buffers of bidirectional blocks,
// strings, the status channels and the exception channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange_fixture.h"

using namespace qknetdrv_test;

namespace {

// SetUp starts neither driver: a test calls StartBoth for a connected pair, or starts what it
// needs itself. The client's blocks mirror the server's one to one, so a channel number means the
// same channel on both sides.
class NetExchange : public NetTest {
 protected:
  int port = 0;
  CDriver a, b;

  // The client ends before the server it is connected to, and the base fixture's TearDown runs
  // last. A further driver that a test declares for itself is not known here, and the test has to
  // end it.
  void TearDown() override {
    b.End();
    a.End();
    NetTest::TearDown();
  }
  // A: the local server; B: its client, connected.
  void StartBoth() {
    port = FreePort();
    // The server has to listen before b starts, because connect_on_startup=1 lets the client
    // connect without waiting for a first read.
    ASSERT_TRUE(a.Start(File("a.par", "[options]\nlog_net_events=3\n[local_server]\nport=" + std::to_string(port) +
                                          "\nclient=ANY\n"
                                          "block=100,399,REAL,INPUT\nblock=1000,3999,BOOLEAN,INPUT\n"
                                          "block=500,509,REAL,BIDIRECT\nblock=600,600,LSTRING,INPUT\n")))
        << a.Message;
    // The third number of a client's block line is the server's first channel: 100,399,100 maps
    // the client's 100 to the server's 100. The server's own lines have no such number.
    ASSERT_TRUE(b.Start(File("b.par", "[options]\nlog_net_events=3\n[remote_server_1]\nserver=127.0.0.1:" +
                                          std::to_string(port) +
                                          "\nserver_id=A\nconnect_on_startup=1\ntimeout=3000\n"
                                          "block=100,399,100,REAL,INPUT\nblock=1000,3999,1000,BOOLEAN,INPUT\n"
                                          "block=500,509,500,REAL,BIDIRECT\nblock=600,600,600,LSTRING,INPUT\n")))
        << b.Message;
    // Both ends are awaited. The client can see its connection complete before the server has
    // entered the peer into RemoteClients, and a test that went on in between would depend on
    // timing.
    ASSERT_TRUE(PumpUntil([&] { return b.Connected() && a.Object().RemoteClients.count == 1; }));
  }
};

// Each channel c holds c + 0.5, so a value shows where it came from. A window reaches from the
// first requested channel to the last requested one that still fits a message, and a message holds
// 1024 / 8 = 128 long reals. Channel 1 counts the messages a driver took, channel 2 the data
// messages it sent.
TEST_F(NetExchange, ReadsTakeAWindowOfChannelsUpToTheTypesLimit) {
  StartBoth();
  std::vector<std::pair<DWORD, TValue>> values;
  for (DWORD c = 100; c <= 399; ++c) values.push_back({c, Real(c + 0.5)});
  a.Write(values);
  TakeLogged();

  // MinI and MaxI are offsets from the block's first channel: 150 - 100 = 50. The 51 channels from
  // 100 to 150 fit in one message, so one request covers both.
  EXPECT_EQ((std::vector<DWORD>{0, 0}), b.Read({100, 150}));
  EXPECT_EQ(1.0, a.GetReal(1)) << "one request reached the server";
  EXPECT_EQ((std::vector<std::string>{"ClientReadData MinI: 0 MaxI: 50 From: 100 To  : 150"}), Lines("ClientReadData"));
  EXPECT_EQ(100.5, b.GetReal(100));
  EXPECT_EQ(150.5, b.GetReal(150));
  EXPECT_EQ(120.5, b.GetReal(120)) << "a channel inside the window comes along";
  EXPECT_EQ(0.0, b.GetReal(151)) << "nothing past the last requested channel";

  // From 100 to 300 are 201 channels, more than 128. The first window shrinks back to its last
  // requested channel, which is 100 itself, and 300 opens a window of its own. The count of
  // requests goes from 1 to 3.
  EXPECT_EQ((std::vector<DWORD>{0, 0}), b.Read({100, 300}));
  EXPECT_EQ(3.0, a.GetReal(1)) << "two more requests";
  EXPECT_EQ((std::vector<std::string>{"ClientReadData MinI: 0 MaxI: 0 From: 100 To  : 100",
                                      "ClientReadData MinI: 200 MaxI: 200 From: 300 To  : 300"}),
            Lines("ClientReadData"));
  EXPECT_EQ(300.5, b.GetReal(300));
  // 228 = 100 + 128 is the first channel past a full window, and it too has to stay at zero.
  EXPECT_EQ(0.0, b.GetReal(228));
  EXPECT_EQ(3.0, a.GetReal(2)) << "the server's answers are its data messages";
}

TEST_F(NetExchange, ThreeThousandBooleansGoIn1024And1024And952) {
  StartBoth();
  // 1000 and 2023 are the two ends of the first window, 2048 lies in the second, and 3999 is the
  // last channel of the third, so a window shifted by one would show.
  a.Write({{1000, Boolean(true)}, {2023, Boolean(true)}, {2048, Boolean(true)}, {3999, Boolean(true)}});
  TakeLogged();
  std::vector<DWORD> channels;
  for (DWORD c = 1000; c <= 3999; ++c) channels.push_back(c);
  const std::vector<DWORD> errors = b.Read(channels);
  EXPECT_TRUE(std::all_of(errors.begin(), errors.end(), [](DWORD e) { return e == 0; }));
  EXPECT_EQ((std::vector<std::string>{"ClientReadData MinI: 0 MaxI: 1023 From: 1000 To  : 2023",
                                      "ClientReadData MinI: 1024 MaxI: 2047 From: 2024 To  : 3047",
                                      "ClientReadData MinI: 2048 MaxI: 2999 From: 3048 To  : 3999"}),
            Lines("ClientReadData"));
  EXPECT_EQ(3.0, a.GetReal(1));
  for (DWORD c : {1000u, 2023u, 2048u, 3999u, 1001u}) {
    // The variable starts as the opposite of what is expected: TRUE for 1001, FALSE for the
    // others. A GetInput that left it untouched would fail the check.
    TValue v = Boolean(c == 1001);
    GetInput(b.Number, c, &v);
    EXPECT_EQ(c != 1001, v.Boolean != 0) << c;
  }
}

// A write may not bridge a gap as a read does: sending 102 along would put a value on the server
// that the application did not write. So 100 and 101 share a message, and 103 goes in a second
// one.
TEST_F(NetExchange, WritesTakeRunsOfConsecutiveRequestedChannels) {
  StartBoth();
  CDriver::TException e{};
  // The exception of the connect stands ahead of the one the write raises, so it has to be taken
  // first for the check of kind 3 below to meet the right one.
  ASSERT_TRUE(a.TakeException(e));
  EXPECT_EQ(2.0, e.Kind) << "the peer connected";
  EXPECT_EQ("", e.Name) << "under ANY a peer has no identifier";
  TakeLogged();

  b.Write({{100, Real(1.25)}, {101, Real(2.5)}, {103, Real(4.75)}});
  // A write brings no answer back, so the test waits on the server's message count. At 2.0 both
  // messages are taken and their values can be checked at once.
  ASSERT_TRUE(PumpUntil([&] { return a.GetReal(1) == 2.0; }));
  EXPECT_EQ((std::vector<std::string>{"ClientWriteData MinI: 0 MaxI: 1", "ClientWriteData MinI: 3 MaxI: 3"}),
            Lines("ClientWriteData"));
  EXPECT_EQ(2.0, b.GetReal(2)) << "two data messages sent";
  EXPECT_EQ(1.25, a.GetReal(100));
  EXPECT_EQ(2.5, a.GetReal(101));
  EXPECT_EQ(0.0, a.GetReal(102));
  EXPECT_EQ(4.75, a.GetReal(103));
  ASSERT_TRUE(a.TakeException(e));
  EXPECT_EQ(3.0, e.Kind) << "a peer wrote";
  EXPECT_EQ(0.0, e.Code);
}

// A bidirectional block has two buffers. The application writes the output buffer and reads the
// data buffer; a peer's read is served from the output buffer, and what a peer sends lands in the
// data buffer.
TEST_F(NetExchange, BidirectionalBlocksKeepTheApplicationsSideApart) {
  StartBoth();
  // The server's application writes its output buffer, which its peers read.
  a.Write({{500, Real(1.5)}});
  EXPECT_EQ(0.0, a.GetReal(500)) << "the application reads the data buffer";
  EXPECT_EQ((std::vector<DWORD>{0}), b.Read({500}));
  EXPECT_EQ(1.5, b.GetReal(500));

  // The client's application writes its output buffer, which is sent; the
  // peer's values land in the server's data buffer.
  b.Write({{501, Real(7.5)}});
  ASSERT_TRUE(PumpUntil([&] { return a.GetReal(501) == 7.5; }));
  EXPECT_EQ(0.0, b.GetReal(501)) << "the client's data buffer holds only answers";
  // The server now has 7.5 in its data buffer and 0 in its output buffer for 501. The answer
  // carries the 0, so the client does not get its own value back.
  EXPECT_EQ((std::vector<DWORD>{0}), b.Read({501}));
  EXPECT_EQ(0.0, b.GetReal(501)) << "the server serves its output buffer, which its application never wrote";
}

TEST_F(NetExchange, AShorterTextEndsAtItself) {
  StartBoth();
  // The longer text goes first on purpose: without a new end, the five characters of the second
  // would leave "abcde world" in the buffer.
  a.Write({{600, LString("hello world")}});
  a.Write({{600, LString("abcde")}});
  EXPECT_EQ("abcde", a.GetText(600));
  EXPECT_EQ((std::vector<DWORD>{0}), b.Read({600}));
  EXPECT_EQ("abcde", b.GetText(600));
  TValue number = Real(3);
  OutputRequest(a.Number, 600, number);
  EXPECT_EQ("abcde", a.GetText(600)) << "a string channel takes only its own code";
}

TEST_F(NetExchange, NotifiesGoToTheOtherNotifiedPeers) {
  port = FreePort();
  ASSERT_TRUE(a.Start(File("a.par", "[local_server]\nport=" + std::to_string(port) +
                                        "\nclient=ANY,NOTIFY\nblock=100,109,REAL,INPUT\n")))
      << a.Message;
  const std::string client = "[remote_server_1]\nserver=127.0.0.1:" + std::to_string(port) +
                             "\nserver_id=A\nconnect_on_startup=1\nblock=100,109,100,REAL,INPUT\n";
  CDriver c;
  ASSERT_TRUE(b.Start(File("b.par", client))) << b.Message;
  ASSERT_TRUE(c.Start(File("c.par", client))) << c.Message;
  ASSERT_TRUE(PumpUntil([&] { return b.Connected() && c.Connected() && a.Object().RemoteClients.count == 2; }));
  CDriver::TException e{};
  for (CDriver* d : {&b, &c}) {
    ASSERT_TRUE(d->TakeException(e));
    EXPECT_EQ(2.0, e.Kind) << "connected";
  }

  // A peer's write is notified to the other peer only.
  b.Write({{101, Real(5)}});
  // By the time the notify reaches c, the server has stored the value, so channel 101 is checked
  // below without a further wait.
  ASSERT_TRUE(c.TakeException(e));
  EXPECT_EQ(3.0, e.Kind);
  EXPECT_EQ("A", e.Name);
  EXPECT_EQ(5.0, a.GetReal(101));
  // The server's own write is notified to both.
  a.Write({{102, Real(6)}});
  for (CDriver* d : {&b, &c}) {
    ASSERT_TRUE(d->TakeException(e));
    EXPECT_EQ(3.0, e.Kind);
  }
  // That no notify came can be shown only by giving it time to arrive. Channel 4 is the number of
  // exceptions waiting, and it has to be 0 on both clients.
  PumpFor(50);
  EXPECT_EQ(0.0, b.GetReal(4)) << "the writer got no notify of its own write";
  EXPECT_EQ(0.0, c.GetReal(4));
  c.End();
}

// One driver without a peer is enough. Channel 4 tells how many exceptions wait; 5, 7 and 9 give
// the kind, the code and the text of a waiting one.
TEST_F(NetExchange, StatusChannels) {
  ASSERT_TRUE(a.Start(File("s.par", "[local_server]\nport=" + std::to_string(FreePort()) +
                                        "\nclient=ANY\nblock=6,6,BOOLEAN,INPUT\nblock=100,109,REAL,INPUT\n")))
      << a.Message;
  TValue integer{};
  integer.Type = qknetdrv::vtInteger;
  integer.Int16 = 77;
  GetInput(a.Number, 1, &integer);
  EXPECT_EQ(77, integer.Int16) << "channel 1 answers only a long real";

  // An empty queue: channel 9 gives an empty text, channel 8 leaves the value.
  char buffer[256] = "old";
  TValue text{};
  text.Type = qknetdrv::vtString;
  text.DrvBuffer = buffer;
  GetInput(a.Number, 9, &text);
  EXPECT_STREQ("", buffer);
  std::strcpy(buffer, "old");
  GetInput(a.Number, 8, &text);
  EXPECT_STREQ("old", buffer);
  EXPECT_EQ("", a.GetText(9));
  EXPECT_EQ(-1.0, a.GetReal(5)) << "no kind without an exception";
  EXPECT_EQ(0.0, a.GetReal(4));

  // FALSE to channel 6 does nothing; TRUE arms the announcement.
  OutputRequest(a.Number, 6, Boolean(false));
  a.Object().AddException(qknetdrv::exPeerData, 0, "", "x");
  EXPECT_EQ(0u, CDriver::CountOf(qk_drv::cbDriverException));
  // Consume leaves the queue empty and, as the next exception shows, the announcement armed: that
  // one raises the callback, while the one before it was only queued.
  a.Consume();
  EXPECT_EQ(0.0, a.GetReal(4));
  a.Object().AddException(qknetdrv::exError, 104, "", "plant");
  EXPECT_EQ(1u, CDriver::CountOf(qk_drv::cbDriverException));
  EXPECT_EQ(1.0, a.GetReal(4));
  EXPECT_EQ(1.0, a.GetReal(5));
  EXPECT_EQ(104.0, a.GetReal(7));
  EXPECT_EQ("plant", a.GetText(9));

  // Channel 6 is read from its block like any other channel.
  TValue flag = Boolean(true);
  GetInput(a.Number, 6, &flag);
  EXPECT_EQ(0, flag.Boolean);
}

}  // namespace
