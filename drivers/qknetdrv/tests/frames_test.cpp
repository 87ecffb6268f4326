// The wire: which frames are taken, the receive state machine over split
// and joined frames, storing a data message into blocks, and a raw peer
// whose good frames apply and whose bad frames close its connection with
// nothing stored.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exchange_fixture.h"

using namespace qknetdrv_test;
using qknetdrv::mkData;
using qknetdrv::mkNotify;
using qknetdrv::mkRead;
using qknetdrv::TNetMessageHeader;

namespace {

// Length is taken as given and not worked out from the range, so that a case can state a length
// which contradicts its channels.
TNetMessageHeader Header(DWORD kind, DWORD length, DWORD first, DWORD last, DWORD type) {
  TNetMessageHeader h;
  h.Kind = kind;
  h.Length = length;
  h.First = first;
  h.Last = last;
  h.Type = type;
  return h;
}

// The header takes 24 bytes: kind, length, first, last, type and a sixth word that is zero here.
// First, 0x01020304, goes out as 4, 3, 2, 1. Last is made of bytes above 0x7F, which must not be
// sign-extended when GetHeader puts the word together again.
TEST(NetWire, TheHeaderIsSixLittleEndianWords) {
  TNetMessageHeader h = Header(1, 16, 0x01020304, 0xA0B0C0D0, 10);
  std::uint8_t bytes[qknetdrv::kHeaderBytes];
  qknetdrv::PutHeader(h, bytes);
  const std::uint8_t expected[] = {1, 0, 0, 0, 16, 0, 0, 0, 4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0, 10, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof bytes));
  const TNetMessageHeader back = qknetdrv::GetHeader(bytes);
  EXPECT_EQ(h.Last, back.Last);
  EXPECT_EQ(h.First, back.First);
}

TEST(NetWire, WhichFramesAreTaken) {
  // A data frame's Length has to be its channel count times the width of its type, and at most
  // 1024: 5..6 of type 10 gives 2 * 8 = 16. A text takes 256 bytes a channel, a wide text 512. The
  // range 0..0xFFFFFFFF counts 0 channels in 32 bits, which would agree with its Length of 0 if
  // the wrap were not noticed.
  const struct {
    TNetMessageHeader H;
    bool Taken;
    const char* What;
  } cases[] = {
      {Header(mkRead, 0, 5, 9, 10), true, "a read request"},
      {Header(mkRead, 8, 5, 9, 10), false, "a read request with a body"},
      {Header(mkRead, 0, 9, 5, 10), false, "a read request with last < first"},
      {Header(mkNotify, 0, 0, 0, 0), true, "a notify"},
      {Header(mkNotify, 4, 0, 0, 0), false, "a notify with a body"},
      {Header(mkData, 16, 5, 6, 10), true, "two long reals"},
      {Header(mkData, 1024, 0, 127, 10), true, "128 long reals"},
      {Header(mkData, 1032, 0, 128, 10), false, "129 long reals"},
      {Header(mkData, 1024, 0, 1023, 2), true, "1024 booleans"},
      {Header(mkData, 0xFFFFFFFF, 5, 6, 10), false, "a huge length"},
      {Header(mkData, 8, 5, 6, 10), false, "a body shorter than its range"},
      {Header(mkData, 24, 5, 6, 10), false, "a body longer than its range"},
      {Header(mkData, 8, 6, 5, 10), false, "last < first"},
      {Header(mkData, 0, 0, 0xFFFFFFFF, 2), false, "a range whose count wraps in 32 bits"},
      {Header(mkData, 4, 0, 0, 33), false, "an unknown type"},
      {Header(mkData, 0, 3, 3, 0), false, "type 0"},
      {Header(mkData, 256, 3, 3, 11), true, "a text"},
      {Header(mkData, 256, 3, 3, 15), true, "a counted text"},
      {Header(mkData, 512, 3, 3, 17), true, "a wide text"},
      {Header(mkData, 1024, 3, 4, 17), true, "two wide texts"},
      {Header(mkData, 100, 3, 3, 11), false, "a short text"},
      {Header(7, 1024, 1, 2, 3), true, "another kind, read and ignored"},
      {Header(7, 1025, 1, 2, 3), false, "another kind with too long a body"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Taken, qknetdrv::FrameAcceptable(c.H)) << c.What;
}

// Feeds a stream in pieces of the given size; the frames it gave, or -1 at
// a refused header.
int Feed(qknetdrv::CFrameReceiver& r, const std::vector<std::uint8_t>& stream, std::size_t piece,
         std::vector<std::vector<std::uint8_t>>& frames) {
  std::size_t at = 0;
  while (at < stream.size()) {
    // Three bounds hold for a copy: the piece size, what the receiver wants next, and the rest of
    // the stream. Going past Wanted would write bytes the receiver has not made room for. Until a
    // refusal each turn copies at least one byte, so the loop ends.
    std::size_t n = std::min({piece, r.Wanted(), stream.size() - at});
    std::memcpy(r.Space(), stream.data() + at, n);
    at += n;
    const auto result = r.Commit(n);
    if (result == qknetdrv::CFrameReceiver::frBad) return -1;
    if (result == qknetdrv::CFrameReceiver::frMessage) frames.push_back(r.TakeMessage());
  }
  return int(frames.size());
}

TEST(NetWire, TheReceiverCutsAStreamIntoFramesWhateverItsPieces) {
  std::vector<std::uint8_t> stream = Frame(mkData, 7, 8, qknetdrv::vtLongReal, RealBody({1.5, -2}));
  const std::vector<std::uint8_t> read = Frame(mkRead, 1, 3, 10, {});
  const std::vector<std::uint8_t> text = Frame(mkData, 9, 9, qknetdrv::vtString, std::vector<std::uint8_t>(256, 'x'));
  stream.insert(stream.end(), read.begin(), read.end());
  stream.insert(stream.end(), text.begin(), text.end());
  // The stream is 40 + 24 + 280 = 344 bytes long. Pieces of 1 and 5 cut through the header's
  // words, 24 is just a header, and 4096 exceeds the whole stream, so there only Wanted divides
  // the frames.
  for (std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(24), std::size_t(4096)}) {
    SCOPED_TRACE(piece);
    qknetdrv::CFrameReceiver r;
    std::vector<std::vector<std::uint8_t>> frames;
    ASSERT_EQ(3, Feed(r, stream, piece, frames));
    // A finished message is longer than its frame: terminator bytes follow the body, which the
    // wire does not carry. The third frame needs them, since its 256 characters contain no zero of
    // their own.
    EXPECT_EQ(qknetdrv::kHeaderBytes + 16 + qknetdrv::kBodyTerminatorBytes, frames[0].size());
    double second = 0;
    std::memcpy(&second, frames[0].data() + qknetdrv::kHeaderBytes + 8, 8);
    EXPECT_EQ(-2.0, second);
    EXPECT_EQ(mkRead, qknetdrv::GetHeader(frames[1].data()).Kind);
    EXPECT_EQ(0, frames[2][qknetdrv::kHeaderBytes + 256]) << "a text body ends";
  }
  // A refused header stops the stream for good.
  qknetdrv::CFrameReceiver r;
  std::vector<std::vector<std::uint8_t>> frames;
  // The range 5..4 is refused on its header alone. A good read request follows in the same stream,
  // and a receiver that went on looking for the next header would take it; a Wanted of 0 shows
  // that it asks for nothing more.
  std::vector<std::uint8_t> bad = Frame(mkData, 5, 4, 10, {});
  bad.insert(bad.end(), read.begin(), read.end());
  EXPECT_EQ(-1, Feed(r, bad, 4096, frames));
  EXPECT_EQ(0u, r.Wanted());
}

// Blocks of a client: REAL 100..104 mirroring 1000..1004, BOOLEAN 200..201
// mirroring 5..6, and a STRING channel 300 mirroring 50.
class NetApply : public ::testing::Test {
 protected:
  vlist::CList blocks;
  void SetUp() override {
    // Local and remote numbers differ in each block, so a lookup by the wrong one misses. Remote
    // channel 1003 is index 1003 - 1000 = 3, which is the local channel 103.
    Add(100, 104, 1000, qknetdrv::vtLongReal, 8);
    Add(200, 201, 5, qknetdrv::vtBoolean, 1);
    Add(300, 300, 50, qknetdrv::vtString, 0);
  }
  void TearDown() override { qknetdrv::FreeList<qknetdrv::CBlockListElem>(blocks); }
  // Both ends of a range belong to it: 100..104 with width 8 gives 5 * 8 = 40 bytes. Width 0 marks
  // a string block with its one buffer of fixed size. The buffers and flags start zeroed, so a
  // channel that nothing was stored to can be told by its 0.
  void Add(DWORD first, DWORD last, DWORD remote, std::int32_t type, DWORD width) {
    auto* b = new qknetdrv::CBlockListElem;
    b->FirstChannel = first;
    b->LastChannel = last;
    b->RemoteFirstChannel = remote;
    b->Type = type;
    b->Size = width != 0 ? (last - first + 1) * width : qknetdrv::kStringBlockBytes;
    b->Data = new std::uint8_t[b->Size]();
    b->ChannelFlags = new std::uint32_t[last - first + 1]();
    blocks.Append(b);
  }
  // The index follows the order of the Add calls in SetUp: 0 the reals, 1 the booleans, 2 the
  // text. It is not checked against the end of the list, so it has to stay below 3.
  qknetdrv::CBlockListElem& Block(int n) {
    vlist::CListElem* e = blocks.first;
    while (n-- > 0) e = e->next;
    return *static_cast<qknetdrv::CBlockListElem*>(e);
  }
  // The index counts from the start of the block and is no channel number. The value is copied out
  // because Data is a plain byte buffer.
  double RealAt(int index) {
    double v = 0;
    std::memcpy(&v, Block(0).Data + 8 * index, 8);
    return v;
  }
  // Follows the path of a received frame: the header is read back from the bytes and checked, then
  // the message is built with its terminator. ApplyData gets the body inside that message, not the
  // one in the frame, so a text without a zero still ends. The result tells whether a block took
  // the data.
  bool Apply(DWORD first, DWORD last, DWORD type, const std::vector<std::uint8_t>& body) {
    const std::vector<std::uint8_t> frame = Frame(mkData, first, last, type, body);
    const TNetMessageHeader h = qknetdrv::GetHeader(frame.data());
    EXPECT_TRUE(qknetdrv::FrameAcceptable(h));
    std::vector<std::uint8_t> message = qknetdrv::BuildMessage(h, frame.data() + qknetdrv::kHeaderBytes);
    return qknetdrv::ApplyData(blocks, h, message.data() + qknetdrv::kHeaderBytes);
  }
};

TEST_F(NetApply, ValuesLandAtTheMappedChannelAndAreCutAtTheBlocksEnd) {
  // The flag is set beforehand to show that storing clears it: below, the flags have to equal
  // cfFinal exactly.
  Block(0).ChannelFlags[3] = qknetdrv::cfReadInProgress;
  // 1003..1006 are indexes 3 to 6, but the block ends at index 4. The values 3 and 4 are stored, 5
  // and 6 are dropped, and the call still counts as taken.
  EXPECT_TRUE(Apply(1003, 1006, qknetdrv::vtLongReal, RealBody({3, 4, 5, 6})));
  EXPECT_EQ(3.0, RealAt(3));
  EXPECT_EQ(4.0, RealAt(4));
  EXPECT_EQ(unsigned(qknetdrv::cfFinal), Block(0).ChannelFlags[3]);
  EXPECT_EQ(unsigned(qknetdrv::cfFinal), Block(0).ChannelFlags[4]);
  EXPECT_EQ(0.0, Block(1).Data[0] + Block(1).Data[1]) << "nothing past the block";
  EXPECT_EQ(0u, Block(1).ChannelFlags[0]);

  // A first channel below a block's remote first maps nowhere (no wrap).
  EXPECT_FALSE(Apply(4, 4, qknetdrv::vtBoolean, {1}));
  // The channel 4 above is one below the remote first 5, and 4 - 5 wraps to 0xFFFFFFFF. Here the
  // danger is a sum: 0xFFFFFFF0 + 100 would come round to 84 in 32 bits. Neither may end up inside
  // a block.
  EXPECT_FALSE(Apply(0xFFFFFFF0, 0xFFFFFFF0, qknetdrv::vtLongReal, RealBody({9})));
  EXPECT_TRUE(Apply(6, 6, qknetdrv::vtBoolean, {1}));
  EXPECT_EQ(1, Block(1).Data[1]);
}

TEST_F(NetApply, TextsAndValuesOfAnotherType) {
  std::vector<std::uint8_t> text(256, 'y');
  // Four bytes are copied, so the zero after "abc" comes along; the y's behind it must not become
  // part of the text.
  std::memcpy(text.data(), "abc", 4);
  EXPECT_TRUE(Apply(50, 50, qknetdrv::vtString, text));
  EXPECT_STREQ("abc", reinterpret_cast<const char*>(Block(2).Data));
  std::vector<std::uint8_t> wide(512, 0);
  const char16_t hello[] = u"čas";
  std::memcpy(wide.data(), hello, sizeof hello);
  EXPECT_TRUE(Apply(50, 50, qknetdrv::vtWideString, wide));
  // The first letter is U+010D in UTF-16 and the single byte 0xE8 in code page 1250. The literal
  // is split after \xE8 because the "a" that follows would otherwise be read as another
  // hexadecimal digit.
  EXPECT_STREQ("\xE8" "as", reinterpret_cast<const char*>(Block(2).Data)) << "UTF-16 to code page 1250";
  std::vector<std::uint8_t> full(256, 'z');
  EXPECT_TRUE(Apply(50, 50, qknetdrv::vtString, full));
  EXPECT_EQ(255u, std::strlen(reinterpret_cast<const char*>(Block(2).Data))) << "cut at 255 characters";

  // Another type stores nothing; the channels become final and failed.
  Block(0).ChannelFlags[1] = qknetdrv::cfReadInProgress;
  // Four bytes are the right length for a vtLongInt, so the frame itself is acceptable and the
  // mismatch shows only against the block's type. The result is still true, because the channel
  // maps into a block.
  EXPECT_TRUE(Apply(1001, 1001, qknetdrv::vtLongInt, {1, 2, 3, 4}));
  EXPECT_EQ(0.0, RealAt(1));
  EXPECT_EQ(unsigned(qknetdrv::cfFinal | qknetdrv::cfFailed), Block(0).ChannelFlags[1]);
}

// A raw peer of a local server on the loopback.
class NetFrames : public NetTest {
 protected:
  CDriver server;
  CRawSocket peer;
  void SetUp() override {
    NetTest::SetUp();
    const int port = FreePort();
    ASSERT_TRUE(server.Start(File("s.par", "[local_server]\nport=" + std::to_string(port) +
                                               "\nclient=ANY\nblock=100,199,REAL,INPUT\n")))
        << server.Message;
    ASSERT_TRUE(peer.Connect(port));
    // The socket can be connected before the driver has entered the peer into its list, so the
    // tests begin only when the server counts it.
    ASSERT_TRUE(PumpUntil([&] { return server.Object().RemoteClients.count == 1; }));
  }
  void TearDown() override {
    server.End();
    NetTest::TearDown();
  }
};

TEST_F(NetFrames, BadFramesCloseTheConnectionWithNothingStored) {
  // The extra argument of the first frame replaces the length in the header, while the body stays
  // at 8 bytes. The second case names three channels, 24 bytes, and brings 16.
  const struct {
    std::vector<std::uint8_t> Bytes;
    const char* What;
  } cases[] = {
      {Frame(mkData, 100, 100, qknetdrv::vtLongReal, RealBody({1}), 0xFFFFFFFF), "length 0xFFFFFFFF"},
      {Frame(mkData, 100, 102, qknetdrv::vtLongReal, RealBody({1, 2})), "a body that does not match its range"},
      {Frame(mkData, 101, 100, qknetdrv::vtLongReal, RealBody({1, 2})), "last < first"},
      {Frame(mkData, 100, 100, 99, RealBody({1})), "an unknown type"},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The first case uses the peer that SetUp connected. A bad frame costs the peer its
    // connection, so each later case has to bring a new socket.
    if (!first) {
      CRawSocket fresh;
      ASSERT_TRUE(fresh.Connect(int(server.Object().ServerPort)));
      ASSERT_TRUE(PumpUntil([&] { return server.Object().RemoteClients.count == 1; }));
      fresh.Send(c.Bytes);
      EXPECT_TRUE(fresh.ClosedByOtherSide());
    } else {
      peer.Send(c.Bytes);
      EXPECT_TRUE(peer.ClosedByOtherSide());
    }
    first = false;
    CDriver::TException e{};
    ASSERT_TRUE(server.TakeException(e));  // the peer connected
    // The first exception taken belongs to this case's connect and the second to its closing.
    // Leaving either in the queue would shift the checks of the next case.
    ASSERT_TRUE(server.TakeException(e));
    EXPECT_EQ(1.0, e.Kind);
    EXPECT_EQ(104.0, e.Code);
    EXPECT_EQ(0.0, server.GetReal(100));
    EXPECT_EQ(0.0, server.GetReal(101));
    EXPECT_EQ(0.0, server.GetReal(1)) << "no message was taken";
    EXPECT_EQ(0u, server.Object().RemoteClients.count);
  }
  EXPECT_EQ(4u, Lines("QkNetDrv: Bad message - connection closed").size());
}

TEST_F(NetFrames, AFrameSplitOverManySegmentsAndManyFramesInOne) {
  const std::vector<std::uint8_t> frame = Frame(mkData, 110, 112, qknetdrv::vtLongReal, RealBody({1.5, 2.5, 3.5}));
  // 24 bytes of header and 24 of body go out singly, with the driver pumped after each, so the
  // receiver has to keep its place within a word from one receive to the next.
  for (std::uint8_t byte : frame) {
    peer.Send({byte});
    PumpFor(1);
  }
  ASSERT_TRUE(PumpUntil([&] { return server.GetReal(112) == 3.5; }));
  EXPECT_EQ(1.5, server.GetReal(110));

  std::vector<std::uint8_t> joined;
  for (DWORD c = 120; c < 130; ++c) {
    const std::vector<std::uint8_t> f = Frame(mkData, c, c, qknetdrv::vtLongReal, RealBody({c * 2.0}));
    joined.insert(joined.end(), f.begin(), f.end());
  }
  // The unknown kind has the largest body allowed. If only its header were skipped, the 1024 bytes
  // of 7 would be taken for headers and the read request behind them would be lost.
  const std::vector<std::uint8_t> other = Frame(9, 0, 0, 0, std::vector<std::uint8_t>(1024, 7));
  joined.insert(joined.end(), other.begin(), other.end());
  const std::vector<std::uint8_t> read = Frame(mkRead, 110, 111, qknetdrv::vtLongReal, {});
  joined.insert(joined.end(), read.begin(), read.end());
  peer.Send(joined);

  std::vector<std::uint8_t> answer;
  // The answer is a header and two long reals, 24 + 16 = 40 bytes. The read request stands last in
  // the joined bytes, so its answer shows that the frames before it are done, and the channels 120
  // to 129 need no wait.
  ASSERT_TRUE(peer.Receive(answer, qknetdrv::kHeaderBytes + 16));
  const TNetMessageHeader h = qknetdrv::GetHeader(answer.data());
  EXPECT_EQ(mkData, h.Kind);
  EXPECT_EQ(16u, h.Length);
  EXPECT_EQ(110u, h.First);
  EXPECT_EQ(111u, h.Last);
  double second = 0;
  std::memcpy(&second, answer.data() + qknetdrv::kHeaderBytes + 8, 8);
  EXPECT_EQ(2.5, second);
  for (DWORD c = 120; c < 130; ++c) EXPECT_EQ(c * 2.0, server.GetReal(c));
  // 1 split frame + 10 data frames + 1 of the unknown kind + 1 read request = 13.
  EXPECT_EQ(13.0, server.GetReal(1)) << "every frame was taken, the unknown kind too";
  EXPECT_EQ(1u, server.Object().RemoteClients.count) << "the connection stays";
}

}  // namespace
