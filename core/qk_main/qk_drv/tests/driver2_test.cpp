// The out-of-process driver's packets against a peer thread that plays the
// host over the same shared block: batches and their order, compaction,
// replies and their bounds, a silent or ended host, and the operations
// that send nothing. Then the driver host program with a test driver:
// request cycles, a host killed mid-run, failed starts, and what the host
// holds open.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qk_drv/driver2.h"
#include "qk_ipc/records.h"
#include "qk_main/core.h"
#include "qk_serv/driver_manager.h"
#include "testkit/time_scale.h"
#include "w32/memory.h"
#include "w32/message.h"
#include "w32/module.h"
#include "w32/process.h"
#include "w32/sync.h"

namespace qk_drv2 {
namespace {

using qk_def::TValue;

// How long the peer waits for work before it gives up by itself.
constexpr DWORD kDrv2PeerIdleMs = 20000;
// Marks a field as not set: in the peer's options it means that the right value is written, in
// Drv2Receptor::Code that no callback has arrived.
constexpr DWORD kDrv2NoReply = 0xFFFFFFFF;

struct Drv2Packet {
  DWORD Length;
  DWORD Command;
  DWORD Channel;  // 0 when the packet has none
};

// What the peer found in the block at one hand-over. Data is a copy of the bytes from ReadOffset
// to Used, because the block is reused as soon as the peer marks idle.
struct Drv2Batch {
  DWORD Bytes = 0;  // Used - ReadOffset when the batch was handed over
  std::vector<Drv2Packet> Packets;
  std::vector<std::uint8_t> Data;
};

// The host played by a thread: takes each batch, answers the last packet
// when its command has a reply, and marks idle. Options make it a broken
// or silent host.
class Drv2Peer {
 public:
  // The reply length written into the reply's header instead of the
  // right one, and the Used it leaves (kDrv2NoReply: the right ones).
  DWORD ReplyLengthField = kDrv2NoReply;
  // May be changed while the peer thread runs, but only when it is idle; the thread reads it while
  // it builds a reply.
  DWORD ReplyUsed = kDrv2NoReply;
  // Batches answered before the peer falls silent.
  std::size_t AnswerBatches = ~std::size_t{0};
  // Read once when the thread starts, so it has to be set before Attach.
  bool SignalReady = true;

  Drv2Peer() {
    // With no file behind it the mapping is plain shared memory, and without names the driver can
    // reach these objects only through the handles Attach gives it.
    mapping_ = w32::CreateFileMappingW(w32::INVALID_HANDLE_VALUE, nullptr, w32::PAGE_READWRITE, 0, kBlockSize,
                                       nullptr);
    // The events are manual-reset and start unsignalled. A wait does not consume the signal, so
    // Idle can wait on read_ without taking it from the driver, and ended_ stays set like the
    // handle of an ended process.
    write_ = w32::CreateEventW(nullptr, qk::TRUE_, qk::FALSE_, nullptr);
    read_ = w32::CreateEventW(nullptr, qk::TRUE_, qk::FALSE_, nullptr);
    ended_ = w32::CreateEventW(nullptr, qk::TRUE_, qk::FALSE_, nullptr);
    view_ = static_cast<std::uint8_t*>(w32::MapViewOfFile(mapping_, w32::FILE_MAP_ALL_ACCESS, 0, 0, kBlockSize));
  }
  ~Drv2Peer() {
    // The thread has to be joined first, since it reads and writes the view and waits on the
    // handles released below.
    End();
    w32::UnmapViewOfFile(view_);
    for (w32::HANDLE h : {mapping_, write_, read_, ended_}) w32::CloseHandle(h);
  }

  void Start() { thread_ = std::thread([this] { Serve(); }); }
  // The host "process" ends: its handle is signalled and the thread stops.
  void End() {
    // ended_ is never reset, so a thread started after this call leaves at its first wait. Calling
    // End again is harmless: the thread is no longer joinable then.
    w32::SetEvent(ended_);
    if (thread_.joinable()) thread_.join();
  }

  // Starts the peer and attaches the driver to it (second handles, which
  // the driver owns).
  bool Attach(CDriver2& driver, char* err, DWORD errHigh, const char* name = "drvname") {
    // The thread has to run before the driver attaches, because Attach waits for the ready signal
    // and for the answer to the initialize packet. The event ended_ takes the place of the host's
    // process handle.
    Start();
    return driver.Attach(errHigh, err, Dup(ended_), Dup(mapping_), Dup(write_), Dup(read_), 63, name);
  }

  // Returns a copy made under the lock, so the caller can walk it while the peer thread adds
  // further batches.
  std::vector<Drv2Batch> Batches() {
    std::lock_guard<std::mutex> lock(mu_);
    return batches_;
  }
  // The header fields have no lock. The test may read or write them only while the peer is idle
  // and no request is under way.
  DWORD Header(DWORD offset) const { return qk_ipc::GetU32(view_, offset); }
  void SetHeader(DWORD offset, DWORD value) { qk_ipc::PutU32(view_, offset, value); }
  // ReadOffset and Used count from here, behind the header, not from the start of the view.
  std::uint8_t* Data() { return view_ + kHeaderSize; }
  // Waits (bounded) until the peer is idle, so the test may touch the block.
  bool Idle() { return w32::WaitForSingleObject(read_, kDrv2PeerIdleMs) == w32::WAIT_OBJECT_0; }

 private:
  // A second handle to the same object: the driver can close its own while the peer's stays valid
  // until the destructor.
  static w32::HANDLE Dup(w32::HANDLE h) {
    w32::HANDLE copy = nullptr;
    w32::DuplicateHandle(w32::GetCurrentProcess(), h, w32::GetCurrentProcess(), &copy, 0, qk::FALSE_,
                         w32::DUPLICATE_SAME_ACCESS);
    return copy;
  }

  void Serve() {
    if (SignalReady) w32::SetEvent(read_);
    for (;;) {
      const w32::HANDLE both[2] = {write_, ended_};
      // write_ has index 0 and gives WAIT_OBJECT_0. The end event gives the next value and silence
      // gives a timeout; both leave the loop. If both events are set, the lower index wins and the
      // waiting batch is still taken.
      if (w32::WaitForMultipleObjects(2, both, qk::FALSE_, kDrv2PeerIdleMs) != w32::WAIT_OBJECT_0) return;
      // Reset before the block is read; after the answer the driver may signal at once, and a
      // later reset would lose that batch.
      w32::ResetEvent(write_);
      const DWORD readOffset = Header(kReadOffsetOffset);
      const DWORD used = Header(kUsedOffset);
      Drv2Batch batch;
      batch.Bytes = used - readOffset;
      batch.Data.assign(Data() + readOffset, Data() + used);
      for (DWORD at = readOffset; at + kPacketHeader <= used;) {
        const DWORD length = qk_ipc::GetU32(Data() + at, kPacketLengthOffset);
        // A length of 0 would keep the loop on the same spot for ever, and one past Used would
        // read outside the batch. Parsing stops there, but the batch still counts and is still
        // answered as idle.
        if (length < kPacketHeader || at + length > used) break;
        // A packet that consists of the header alone, such as cmdInputRequestCompleted, ends
        // before the channel field, so it gets 0 instead of bytes of its neighbour.
        const DWORD channel = length >= kChannelOffset + 4 ? qk_ipc::GetU32(Data() + at, kChannelOffset) : 0;
        batch.Packets.push_back({length, qk_ipc::GetU32(Data() + at, kPacketCommandOffset), channel});
        at += length;
      }
      // The block is emptied before the reply is built. A command without a reply thus leaves Used
      // at 0, and Reply can write from the start of the data.
      SetHeader(kReadOffsetOffset, 0);
      SetHeader(kUsedOffset, 0);
      std::size_t answered;
      {
        // The batch is recorded before any event is set, so a test whose driver call has returned
        // finds it in Batches.
        std::lock_guard<std::mutex> lock(mu_);
        batches_.push_back(batch);
        answered = batches_.size();
      }
      // The done command gets no idle signal. The end event is set instead, as when a host process
      // exits.
      if (!batch.Packets.empty() && batch.Packets.back().Command == cmdDone) {
        w32::SetEvent(ended_);
        return;
      }
      // With AnswerBatches = 1 the first batch gives 1 > 1, which is false, and is answered; the
      // second gives 2 > 1 and the driver waits in vain. The thread itself keeps serving.
      if (answered > AnswerBatches) continue;
      if (!batch.Packets.empty()) Reply(batch.Packets.back());
      w32::SetEvent(read_);
    }
  }

  void Reply(const Drv2Packet& request) {
    // Length 0 stands for a command without a reply; the block then stays empty.
    const DWORD length = ReplyLength(request.Command);
    if (length == 0) return;
    TDriverPacket reply;
    // The length in the header may be made wrong on purpose, while the copy into the block below
    // uses the right length, so the peer itself stays within its record.
    reply.SetHeader(ReplyLengthField == kDrv2NoReply ? length : ReplyLengthField, request.Command);
    switch (request.Command) {
      case cmdInitialize:
        reply.PutText(kInitErrorOffset, kInitErrorChars, "host text", 9);
        reply.Bytes[kInitResultOffset] = 1;
        break;
      case cmdInputFinalized:
      case cmdOutputFinalized:
        // The status is derived from the channel, so a test can tell whose reply it got: channel 5
        // gives 105, channel 8 gives 108.
        reply.Put32(kFinalStatusOffset, request.Channel + 100);
        reply.Bytes[kFinalResultOffset] = 1;
        break;
      case cmdGetInput: {
        TValue v{};
        v.Type = qk_def::vtInteger;
        // Channel 4 gives the value 40. The aux word 321 and the stamp are fixed and differ from
        // what the tests put in beforehand.
        v.Int32 = static_cast<std::int32_t>(request.Channel * 10);
        reply.PutValue(kValueTypeOffset, v);
        reply.Put32(kValueAuxOffset, 321);
        reply.PutStamp(kValueStampOffset, {4000, 17, 12, 2026});
        break;
      }
      default: break;
    }
    std::memcpy(Data(), reply.Bytes, length);
    SetHeader(kUsedOffset, ReplyUsed == kDrv2NoReply ? length : ReplyUsed);
  }

  w32::HANDLE mapping_, write_, read_, ended_;
  std::uint8_t* view_;
  std::thread thread_;
  // Guards batches_ alone. The shared block is handed to and fro by the two events instead.
  std::mutex mu_;
  std::vector<Drv2Batch> batches_;
};

constexpr DWORD kDrv2ErrHigh = 255;

TEST(Driver2Packets, InitializeThenQueuedRequestsArriveInOneBatchInOrder) {
  Drv2Peer peer;
  CDriver2 driver;
  // Set before Attach, because the initialize packet that Attach sends already carries the file
  // name.
  std::strcpy(driver.ParameterFile, "params.par");
  char err[kDrv2ErrHigh + 1] = "";
  ASSERT_TRUE(peer.Attach(driver, err, kDrv2ErrHigh, "mydrv"));
  EXPECT_STREQ(err, "host text");
  EXPECT_EQ(peer.Header(kCapacityOffset), kCapacity);

  // Attach has returned, so its handshake is the one batch recorded so far: a single initialize
  // packet of 598 bytes.
  auto batches = peer.Batches();
  ASSERT_EQ(batches.size(), 1u);
  ASSERT_EQ(batches[0].Bytes, 598u);
  const std::uint8_t* init = batches[0].Data.data();
  EXPECT_STREQ(reinterpret_cast<const char*>(init + kInitNameOffset), "mydrv");
  EXPECT_STREQ(reinterpret_cast<const char*>(init + kInitFileOffset), "params.par");

  driver.InputRequest(5);
  driver.InputRequest(6);
  driver.InputRequest(7);
  EXPECT_EQ(peer.Batches().size(), 1u) << "queued requests wait for the flush";
  driver.InputRequestCompleted();
  batches = peer.Batches();
  ASSERT_EQ(batches.size(), 2u);
  // Three requests of 12 bytes, header and channel, and the completion of 8 bytes: 3 * 12 + 8 =
  // 44.
  EXPECT_EQ(batches[1].Bytes, 44u);
  const std::vector<std::pair<DWORD, DWORD>> want = {{cmdInputRequest, 5}, {cmdInputRequest, 6},
                                                     {cmdInputRequest, 7}, {cmdInputRequestCompleted, 0}};
  ASSERT_EQ(batches[1].Packets.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(batches[1].Packets[i].Command, want[i].first) << i;
    EXPECT_EQ(batches[1].Packets[i].Channel, want[i].second) << i;
  }
  driver.Done();
  // The last batch is read after Done has returned; the peer records it before it signals its end.
  EXPECT_EQ(peer.Batches().back().Packets.back().Command, cmdDone);
  EXPECT_EQ(driver.HostProcess, nullptr);
  EXPECT_EQ(driver.SharedBlock, nullptr);
}

TEST(Driver2Packets, RepliesCarryStatusValuesAndLeaveTheBlockEmpty) {
  Drv2Peer peer;
  CDriver2 driver;
  char err[kDrv2ErrHigh + 1] = "";
  ASSERT_TRUE(peer.Attach(driver, err, kDrv2ErrHigh));

  DWORD status = 0;
  EXPECT_TRUE(driver.InputFinalized(5, status));
  EXPECT_EQ(status, 105u);
  // The driver takes the reply out of the block and leaves both offsets at 0, so the next packet
  // starts at the front.
  EXPECT_EQ(peer.Header(kReadOffsetOffset), 0u);
  EXPECT_EQ(peer.Header(kUsedOffset), 0u);
  EXPECT_TRUE(driver.OutputFinalized(8, status));
  EXPECT_EQ(status, 108u);

  TValue v{};
  v.Type = qk_def::vtInteger;
  DWORD aux = 500;
  qk_def::TUTCStamp stamp{};
  // A value the peer never sends, so the 0 expected below has to be written by GetInput. The aux
  // word starts at 500 for the same reason and has to become 321.
  status = 99;
  ASSERT_TRUE(driver.GetInput(status, 4, v, aux, stamp));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(v.Type, DWORD{qk_def::vtInteger});
  EXPECT_EQ(v.Int32, 40);
  EXPECT_EQ(aux, 321u);
  EXPECT_EQ(stamp.Milliseconds, 4000u);
  EXPECT_EQ(stamp.Year, 2026);
  EXPECT_EQ(peer.Header(kUsedOffset), 0u);

  // An output value crosses as type, 8 data bytes, aux and stamp.
  TValue out{};
  out.Type = qk_def::vtNumber;
  out.LongReal = 2.5;
  // The request only joins the queue here. OutputRequestCompleted adds its own packet and hands
  // both over in one batch.
  ASSERT_TRUE(driver.OutputRequest(status, 3, out, 77, {1234, 1, 2, 2027}));
  EXPECT_EQ(status, 0u);
  driver.OutputRequestCompleted();
  const auto batch = peer.Batches().back();
  // 36 bytes for the output request and 8 for the completion, which is a bare header.
  ASSERT_EQ(batch.Bytes, 36u + 8u);
  TDriverPacket sent;
  // Copies just the first packet, to read it back through the packet's own accessors instead of by
  // fixed positions.
  std::memcpy(sent.Bytes, batch.Data.data(), 36);
  TValue back{};
  sent.GetValue(kValueTypeOffset, back);
  qk_def::TUTCStamp sentStamp{};
  sent.GetStamp(kValueStampOffset, sentStamp);
  EXPECT_EQ(sent.Command(), cmdOutputRequest);
  EXPECT_EQ(back.Type, DWORD{qk_def::vtNumber});
  EXPECT_EQ(back.LongReal, 2.5);
  EXPECT_EQ(sent.Get32(kValueAuxOffset), 77u);
  EXPECT_EQ(sentStamp.Milliseconds, 1234u);
  EXPECT_EQ(sentStamp.Year, 2027);
  EXPECT_EQ(batch.Packets.back().Command, cmdOutputRequestCompleted);
  driver.Done();
}

// A packet that does not fit: with more than its length already read the
// unread rest moves to the front without an exchange, otherwise the batch
// goes to the host first.
TEST(Driver2Packets, FullBlockCompactsOrHandsTheBatchOver) {
  struct Case {
    DWORD ReadOffset;
    bool Exchanged;
  };
  // The new request has 12 bytes. With 100 bytes already read it can be placed after a move, as
  // 100 > 12. With exactly 12 read the condition "more than its length" does not hold, so the
  // batch is exchanged, and so it is with 5.
  for (const Case c : {Case{100, false}, Case{12, true}, Case{5, true}}) {
    SCOPED_TRACE(c.ReadOffset);
    Drv2Peer peer;
    CDriver2 driver;
    char err[kDrv2ErrHigh + 1] = "";
    ASSERT_TRUE(peer.Attach(driver, err, kDrv2ErrHigh));
    // From here the test writes the block itself, which it may do only while the peer waits for
    // its next signal.
    ASSERT_TRUE(peer.Idle());
    // Leaves 5 free bytes at the end, too few for a packet of 12.
    const DWORD used = kCapacity - 5;
    std::memset(peer.Data(), 0, kCapacity);
    // Shows whether the unread rest was moved. Read as a packet length these letters give a number
    // far beyond Used, so in an exchange the peer records the bytes but no packet, and sends no
    // reply.
    std::memcpy(peer.Data() + c.ReadOffset, "MARK", 4);
    peer.SetHeader(kReadOffsetOffset, c.ReadOffset);
    peer.SetHeader(kUsedOffset, used);
    const std::size_t before = peer.Batches().size();

    driver.InputRequest(9);
    ASSERT_TRUE(peer.Idle());
    const auto batches = peer.Batches();
    ASSERT_FALSE(driver.HostDead());
    if (c.Exchanged) {
      ASSERT_EQ(batches.size(), before + 1);
      // For the read offset 12 these are kCapacity - 5 - 12 = kCapacity - 17 bytes: what was
      // already read is not handed over again.
      EXPECT_EQ(batches.back().Bytes, used - c.ReadOffset);
      EXPECT_EQ(peer.Header(kReadOffsetOffset), 0u);
      EXPECT_EQ(peer.Header(kUsedOffset), 12u);
    } else {
      EXPECT_EQ(batches.size(), before);
      EXPECT_EQ(peer.Header(kReadOffsetOffset), 0u);
      // For the read offset 100: the rest of kCapacity - 105 bytes moved to the front, then the
      // new packet of 12.
      EXPECT_EQ(peer.Header(kUsedOffset), used - c.ReadOffset + 12);
      EXPECT_EQ(std::memcmp(peer.Data(), "MARK", 4), 0);
      // Leave only the new request for the host.
      std::memmove(peer.Data(), peer.Data() + used - c.ReadOffset, 12);
      peer.SetHeader(kUsedOffset, 12);
    }
    TDriverPacket queued;
    // In both outcomes the new request is the last 12 bytes before Used.
    std::memcpy(queued.Bytes, peer.Data() + peer.Header(kUsedOffset) - 12, 12);
    EXPECT_EQ(queued.Command(), cmdInputRequest);
    EXPECT_EQ(queued.Get32(kChannelOffset), 9u);
    driver.Done();
  }
}

// Replies that the block cannot hold mark the host dead: finalize answers
// true with status 7, GetInput false with 7 and a cleared value, and
// nothing is sent afterwards.
TEST(Driver2Packets, BrokenRepliesMarkTheHostDead) {
  struct Case {
    const char* What;
    DWORD LengthField;
    DWORD Used;
  };
  // Each case breaks one bound. Length 40 with Used 17 claims 23 bytes that are not in the block;
  // in the last case the length itself is covered and Used alone lies outside the block.
  for (const Case c : {Case{"length 0", 0, 17}, Case{"length 605", 605, 605}, Case{"beyond Used", 40, 17},
                       Case{"Used beyond capacity", 17, kCapacity + 1}}) {
    SCOPED_TRACE(c.What);
    Drv2Peer peer;
    CDriver2 driver;
    char err[kDrv2ErrHigh + 1] = "";
    ASSERT_TRUE(peer.Attach(driver, err, kDrv2ErrHigh));
    ASSERT_TRUE(peer.Idle());
    // Set after the handshake, which needs a right reply, and while the peer is idle, so its
    // thread does not read these fields at the same time.
    peer.ReplyLengthField = c.LengthField;
    peer.ReplyUsed = c.Used;
    DWORD status = 0;
    EXPECT_TRUE(driver.InputFinalized(1, status));
    EXPECT_EQ(status, kStatusDeviceDown);
    EXPECT_TRUE(driver.HostDead());
    // The broken exchange is included in this number; from here on it must not grow.
    const std::size_t batches = peer.Batches().size();

    TValue v{};
    v.Type = qk_def::vtInteger;
    // A value other than 0, so that clearing it can be seen.
    v.Int32 = 5;
    DWORD aux = 0;
    qk_def::TUTCStamp stamp{};
    EXPECT_FALSE(driver.GetInput(status, 1, v, aux, stamp));
    EXPECT_EQ(status, kStatusDeviceDown);
    EXPECT_EQ(v.Int32, 0);
    // Requests to a dead host return nothing to the caller and must leave no trace: no batch may
    // follow, even at the completion that would otherwise flush them.
    driver.InputRequest(2);
    driver.InputRequestCompleted();
    EXPECT_TRUE(driver.OutputFinalized(1, status));
    EXPECT_EQ(status, kStatusDeviceDown);
    EXPECT_EQ(peer.Batches().size(), batches);
    driver.Done();
  }
}

TEST(Driver2Packets, SilentOrEndedHostEndsTheOperationWithinTheBound) {
  {
    Drv2Peer peer;
    peer.AnswerBatches = 1;  // the handshake only
    CDriver2 driver;
    char err[kDrv2ErrHigh + 1] = "";
    ASSERT_TRUE(peer.Attach(driver, err, kDrv2ErrHigh));
    DWORD status = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(driver.InputFinalized(1, status));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, kStatusDeviceDown);
    // The 100 ms allow for small differences between the clocks. The lower bound shows that the
    // driver really waited for the host instead of giving up early.
    EXPECT_GE(took, std::chrono::milliseconds(kExchangeTimeoutMs - 100));
    // Wide enough for a loaded machine, yet it still catches a wait without an end.
    EXPECT_LT(took, std::chrono::milliseconds(kExchangeTimeoutMs * 5));
    driver.Done();
  }
  {
    Drv2Peer peer;
    CDriver2 driver;
    char err[kDrv2ErrHigh + 1] = "";
    ASSERT_TRUE(peer.Attach(driver, err, kDrv2ErrHigh));
    // Sets the event the driver holds as its process handle. The driver has to notice it while
    // waiting, so the call ends before the exchange timeout.
    peer.End();
    DWORD status = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(driver.InputFinalized(1, status));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kExchangeTimeoutMs));
    EXPECT_EQ(status, kStatusDeviceDown);
    driver.Done();
  }
  {
    // A host that ends before it is ready.
    Drv2Peer peer;
    peer.SignalReady = false;
    CDriver2 driver;
    char err[kDrv2ErrHigh + 1] = "";
    // No thread runs yet, so this only sets the end event. The thread that Attach starts then
    // leaves at its first wait, without having signalled ready.
    peer.End();
    EXPECT_FALSE(peer.Attach(driver, err, kDrv2ErrHigh));
    EXPECT_STREQ(err, "Driver stub run timeout.");
    // Done has to work after a failed Attach as well, since the driver already owns the handles it
    // was given.
    driver.Done();
    EXPECT_EQ(driver.Mapping, nullptr);
  }
}

TEST(Driver2Packets, OperationsWithoutAPacketSendNothing) {
  Drv2Peer peer;
  CDriver2 driver;
  char err[kDrv2ErrHigh + 1] = "";
  ASSERT_TRUE(peer.Attach(driver, err, kDrv2ErrHigh));
  ASSERT_TRUE(peer.Idle());
  DWORD status = 0;
  TValue in{}, out{};
  // These operations have no packet and answer false at once; the batch count at the end of the
  // test shows that none reached the peer.
  EXPECT_FALSE(driver.BufferInfo(status, 1, 0, 16));
  EXPECT_FALSE(driver.SetBufferAddr(status, 1, &in));
  EXPECT_FALSE(driver.QueryProc(status, in, out));
  EXPECT_EQ(driver.DriverCallBack(0, nullptr), kNoCallbackAnswer);

  // Addresses of this process cannot cross.
  for (DWORD type : {DWORD{qk_def::vtString}, DWORD{qk_def::vtBuffer}, DWORD{qk_def::vtDrvString}}) {
    TValue v{};
    v.Type = type;
    status = 0;
    EXPECT_FALSE(driver.OutputRequest(status, 1, v, 0, {}));
    EXPECT_EQ(status, kStatusIncompatibleTypes);
    DWORD aux = 0;
    qk_def::TUTCStamp stamp{};
    status = 0;
    EXPECT_FALSE(driver.GetInput(status, 1, v, aux, stamp));
    EXPECT_EQ(status, kStatusIncompatibleTypes);
    // An incompatible type leaves the value as it was, unlike a dead host, where GetInput clears
    // it.
    EXPECT_EQ(v.Type, type);
  }
  // A packet longer than the record is refused.
  TDriverPacket big;
  // One byte over the record. The refusal must come before the copy into the block, so Used stays
  // 0.
  big.SetHeader(kRecordSize + 1, cmdInputRequest);
  EXPECT_FALSE(driver.SendPacket(big, true, false));
  EXPECT_EQ(peer.Header(kUsedOffset), 0u);
  // Still just the handshake, and a refused call is no reason to give up the host.
  EXPECT_EQ(peer.Batches().size(), 1u);
  EXPECT_FALSE(driver.HostDead());
  driver.Done();
}

// --- The host program ------------------------------------------------------------------------

const DWORD kDrv2CycleWaitMs = static_cast<DWORD>(testkit::ScaledMs(10000));  // times the time scale

// The host program is looked up relative to the directory of the running test, not the current
// one.
std::string Drv2HostPath() { return w32::RunDirectory() + "/../bin/drvstub"; }

// The open descriptors of a process as /proc lists them, one entry per number. Names that start
// with a dot are the directory's own entries. A process that is gone gives an empty list.
std::vector<int> Drv2Descriptors(DWORD pid) {
  std::vector<int> fds;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') fds.push_back(std::atoi(e->d_name));
    closedir(d);
  }
  // The directory is read in no fixed order, while the test compares the whole list.
  std::sort(fds.begin(), fds.end());
  return fds;
}

// Polls a finalize operation until it reports done (bounded).
template <class Final>
bool Drv2Finished(Final&& final, DWORD& status) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrv2CycleWaitMs);
  while (std::chrono::steady_clock::now() < until) {
    // True means finished, not successful: a dead host also answers true at once, with the status
    // kStatusDeviceDown. The caller has to look at the status or at HostDead.
    if (final(status)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(Driver2Process, RequestCyclesRunThroughTheHostAndDoneEndsIt) {
  CDriver2 driver;
  driver.HostPath = Drv2HostPath();
  char err[kDrv2ErrHigh + 1] = "";
  ASSERT_TRUE(driver.Initialize(kDrv2ErrHigh, err, 0, 63, "qkt_drv_narrow.dll")) << err;
  const DWORD pid = w32::GetProcessId(driver.HostProcess);
  // The three standard streams and three more, as many as the handles named on the host's command
  // line: two events and the mapping. Any further number would be a descriptor inherited from this
  // process or left open.
  EXPECT_EQ(Drv2Descriptors(pid), (std::vector<int>{0, 1, 2, 3, 4, 5}));

  // Several cycles over one block show that each leaves it fit for the next.
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    driver.InputRequest(3);
    driver.InputRequest(4);
    driver.InputRequestCompleted();
    // Preset to 1, so the 0 checked below has to come from the finalize call.
    DWORD status = 1;
    ASSERT_TRUE(Drv2Finished([&](DWORD& s) { return driver.InputFinalized(3, s); }, status));
    EXPECT_EQ(status, 0u);
    for (DWORD channel : {3u, 4u}) {
      TValue v{};
      v.Type = qk_def::vtInt32;
      DWORD aux = 0;
      qk_def::TUTCStamp stamp{};
      ASSERT_TRUE(driver.GetInput(status, channel, v, aux, stamp));
      EXPECT_EQ(v.Type, DWORD{qk_def::vtInt32});
      // The test driver derives its values from the channel: 3 gives 3000 and 4 gives 4000, each
      // with the channel as the aux word. A mix-up of the two replies would show.
      EXPECT_EQ(v.Int32, std::int32_t(channel * 1000));
      EXPECT_EQ(aux, channel);
    }
    TValue out{};
    out.Type = qk_def::vtLongReal;
    out.LongReal = 1.5 + cycle;
    ASSERT_TRUE(driver.OutputRequest(status, 7, out, 0, {}));
    driver.OutputRequestCompleted();
    ASSERT_TRUE(Drv2Finished([&](DWORD& s) { return driver.OutputFinalized(7, s); }, status));
    EXPECT_FALSE(driver.HostDead());
  }
  // Done closes the driver's process handle, so the test needs one of its own to wait for the exit
  // and to read the exit code.
  w32::HANDLE host = nullptr;
  ASSERT_TRUE(w32::DuplicateHandle(w32::GetCurrentProcess(), driver.HostProcess, w32::GetCurrentProcess(), &host, 0,
                                   qk::FALSE_, w32::DUPLICATE_SAME_ACCESS));
  driver.Done();
  EXPECT_EQ(driver.HostProcess, nullptr);
  ASSERT_EQ(w32::WaitForSingleObject(host, kDrv2CycleWaitMs), w32::WAIT_OBJECT_0);
  // Preset to a failure, so that a failed query is not taken for the exit code 0.
  DWORD code = 1;
  w32::GetExitCodeProcess(host, &code);
  EXPECT_EQ(code, 0u) << "the host ends by itself on command 1";
  w32::CloseHandle(host);
}

TEST(Driver2Process, KilledHostEndsTheNextCycleAtOnceWithDeviceDown) {
  CDriver2 driver;
  driver.HostPath = Drv2HostPath();
  char err[kDrv2ErrHigh + 1] = "";
  ASSERT_TRUE(driver.Initialize(kDrv2ErrHigh, err, 0, 63, "qkt_drv_narrow")) << err;
  ::kill(pid_t(w32::GetProcessId(driver.HostProcess)), SIGKILL);
  // Waits until the end of the process is visible through its handle; otherwise the requests below
  // could still race with the kill.
  ASSERT_EQ(w32::WaitForSingleObject(driver.HostProcess, kDrv2CycleWaitMs), w32::WAIT_OBJECT_0);

  const auto start = std::chrono::steady_clock::now();
  driver.InputRequest(3);
  driver.InputRequestCompleted();
  DWORD status = 0;
  EXPECT_TRUE(driver.InputFinalized(3, status));
  EXPECT_EQ(status, kStatusDeviceDown);
  TValue v{};
  v.Type = qk_def::vtInt32;
  DWORD aux = 0;
  qk_def::TUTCStamp stamp{};
  EXPECT_FALSE(driver.GetInput(status, 3, v, aux, stamp));
  EXPECT_EQ(status, kStatusDeviceDown);
  // The request, the finalize and the read together stay below a single exchange timeout, so none
  // of them waited for a reply.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kExchangeTimeoutMs));
  driver.Done();
}

TEST(Driver2Process, FailedStartsReportTheirText) {
  struct Case {
    const char* Host;  // null: the real host
    const char* Library;
    const char* Text;
  };
  // Has to outlive the loop, as the case keeps only a pointer to its characters.
  const std::string missing = Drv2HostPath() + "-missing";
  // In turn: a program that starts and exits before it is ready, a host name without a directory,
  // a host path that does not exist, an unknown library, and a library name with a directory part,
  // which is refused with the same text as an unknown one.
  for (const Case c : {Case{"/bin/false", "qkt_drv_narrow", "Driver stub run timeout."},
                       Case{"drvstub", "qkt_drv_narrow", "Unable to run driver stub."},
                       Case{missing.c_str(), "qkt_drv_narrow", "Unable to run driver stub."},
                       Case{nullptr, "no_such_driver.dll", "Driver library not found."},
                       Case{nullptr, "../bin/qkt_drv_narrow", "Driver library not found."}}) {
    SCOPED_TRACE(c.Library);
    CDriver2 driver;
    driver.HostPath = c.Host ? c.Host : Drv2HostPath();
    char err[kDrv2ErrHigh + 1] = "";
    EXPECT_FALSE(driver.Initialize(kDrv2ErrHigh, err, 0, 63, c.Library));
    EXPECT_STREQ(err, c.Text);
    // A failed start still needs Done; afterwards the mapping and the event handles have to be
    // null.
    driver.Done();
    EXPECT_EQ(driver.Mapping, nullptr);
    EXPECT_EQ(driver.WriteEvent, nullptr);
  }
}

TEST(Driver2Process, DoneGivesTheManagersLibrarySlotBack) {
  qk_serv::CDriverManager manager;
  // The manager is a global pointer. It is kept here and put back at the end, since this manager
  // lives on the test's stack and other tests must not find it.
  qk_main::CDriverManagerLink* previous = qk_main::PDriverManager;
  qk_main::PDriverManager = &manager;
  const std::string path = w32::RunDirectory() + "/../bin/qkt_drv_narrow.so";
  qk_serv::CDriverTreeElem* entry = manager.Tree.AddDriver(DWORD(path.size()), path.c_str());
  ASSERT_NE(entry, nullptr);
  char err[kDrv2ErrHigh + 1] = "";
  // Takes the one reference that the driver gives back in Done.
  ASSERT_TRUE(entry->AddRef(kDrv2ErrHigh, err)) << err;
  ASSERT_EQ(entry->RefCount, 1u);
  {
    CDriver2 driver;
    driver.HostPath = Drv2HostPath();
    // Links the driver to the manager's entry. It has to be set before Done, which uses it to find
    // the reference to release.
    driver.ManagerIndex = qk::INT(entry->Handle);
    ASSERT_TRUE(driver.Initialize(kDrv2ErrHigh, err, 0, 63, "qkt_drv_narrow")) << err;
    driver.Done();
    EXPECT_EQ(entry->RefCount, 0u);
    driver.Done();  // once only
  }
  // Checked again after the driver's destructor, which must not release the reference another
  // time.
  EXPECT_EQ(entry->RefCount, 0u);
  qk_main::PDriverManager = previous;
  manager.Done();
}

// A receptor that takes the callbacks itself, so that what reaches the
// window can be seen.
class Drv2Receptor : public CDriverEventHandler {
 public:
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    // Everything but the callback message keeps the handling of the base class, which the window
    // needs for its creation and its end.
    if (msg != w32::WM_USER) return CDriverEventHandler::ReceiveMsg(msg, wParam, lParam, result);
    Code = DWORD(wParam);
    Value = reinterpret_cast<void*>(lParam);
    Thread = w32::GetCurrentThreadId();
    // The answer depends on the code, 40 + 1 = 41 for code 1, so the test can tell that the result
    // of this very call came back.
    result = kDrv2Answer + qk::LRESULT(wParam);
    return qk::TRUE_;
  }
  static constexpr qk::LRESULT kDrv2Answer = 40;
  DWORD Code = kDrv2NoReply;
  void* Value = nullptr;
  DWORD Thread = 0;
};

// Calls QKDriver2Callback from another thread while this one serves its
// messages (bounded); the answer.
DWORD Drv2CallFromThread(DWORD object, DWORD code, void* value) {
  // The callback returns only when the window's thread has handled its message. This thread owns
  // the window, so it must serve messages until the flag is set; waiting in join straight away
  // would block both threads.
  std::atomic<bool> done{false};
  DWORD answer = 0;
  std::thread caller([&] {
    answer = QKDriver2Callback(object, code, value);
    // Set after the answer is stored; the answer itself is read after the join.
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrv2CycleWaitMs);
  w32::MSG m;
  while (!done && std::chrono::steady_clock::now() < until) {
    while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageW(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  caller.join();
  return answer;
}

TEST(Driver2Process, CallbacksReachTheHandlersWindowOnItsThread) {
  CDriver2 driver;
  driver.HostPath = Drv2HostPath();
  char err[kDrv2ErrHigh + 1] = "";
  ASSERT_TRUE(driver.Initialize(kDrv2ErrHigh, err, 0, 63, "qkt_drv_narrow")) << err;
  ASSERT_NE(driver.EventHandler, nullptr);
  const DWORD object = driver.DriverObject();
  ASSERT_NE(object, 0u);

  // The host's argument: the window, then the write event, the read event
  // and the mapping, in upper-case hexadecimal.
  std::ifstream cmdline("/proc/" + std::to_string(w32::GetProcessId(driver.HostProcess)) + "/cmdline");
  // Reads the raw characters: the arguments are separated by NUL, which stays in the string and
  // marks the end of the program name below.
  const std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  char window[24];
  std::snprintf(window, sizeof window, "%llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(driver.EventHandler->GetHWnd())));
  const std::string expected = std::string("drvstub_params:") + window + ":";
  ASSERT_NE(args.find('\0'), std::string::npos);
  const std::string argument = args.substr(args.find('\0') + 1);
  EXPECT_EQ(argument.compare(0, expected.size(), expected), 0) << argument;
  // sizeof counts the ending NUL and gives 15, which is also the length of "drvstub_params:". The
  // search thus starts at the first digit and skips the lower-case letters of the prefix.
  EXPECT_EQ(argument.find_first_of("abcdef", sizeof "drvstub_params"), std::string::npos) << argument;
  // One colon after the prefix and three between the four numbers.
  EXPECT_EQ(std::count(argument.begin(), argument.end(), ':'), 4) << argument;

  // The handler's own window answers with the default.
  EXPECT_EQ(Drv2CallFromThread(object, 0, nullptr), 0u);
  // Called on the window's own thread, so no message loop is needed beside it.
  EXPECT_EQ(QKDriver2Callback(object, 2, nullptr), 0u);

  // What reaches the window: WM_USER with the code and the value, run on
  // the window's thread; the window's result is the answer.
  driver.EventHandler->Done();
  // The old window and its object go first, then the driver gets the new handler. A callback looks
  // up the handler through the driver, so the same object number now leads to the receptor.
  delete driver.EventHandler;
  auto* receptor = new Drv2Receptor;
  driver.EventHandler = receptor;
  ASSERT_TRUE(receptor->CreatePeerWindow());
  int token = 0;
  EXPECT_EQ(Drv2CallFromThread(object, 1, &token), DWORD(Drv2Receptor::kDrv2Answer + 1));
  EXPECT_EQ(receptor->Code, 1u);
  EXPECT_EQ(receptor->Value, &token);
  // The call came from another thread, yet the handler ran on the one that created the window.
  EXPECT_EQ(receptor->Thread, w32::GetCurrentThreadId());

  // Codes above 2, handles of no such object or of another kind.
  receptor->Code = kDrv2NoReply;
  EXPECT_EQ(QKDriver2Callback(object, 3, nullptr), kNoCallbackAnswer);
  EXPECT_EQ(QKDriver2Callback(0, 0, nullptr), kNoCallbackAnswer);
  // Still the mark set above, so neither refused call got as far as the window.
  EXPECT_EQ(receptor->Code, kDrv2NoReply);
  driver.Done();
  // Done has let go of the handler, so the receptor must not be used from here on.
  EXPECT_EQ(driver.EventHandler, nullptr);
  EXPECT_EQ(QKDriver2Callback(object, 0, nullptr), kNoCallbackAnswer) << "a driver that is done takes none";
}

TEST(Driver2Process, CallbackWhoseWindowIsGoneAnswersNotTaken) {
  // The receptor's window lives on a thread that has ended: no window takes
  // the message (the host exited before readiness, so the start failed).
  CDriver2 driver;
  // Initialize creates the handler's window before the start fails, and does so on the thread that
  // calls it.
  driver.HostPath = "/bin/false";
  std::thread starter([&] {
    char err[kDrv2ErrHigh + 1] = "";
    EXPECT_FALSE(driver.Initialize(kDrv2ErrHigh, err, 0, 63, "qkt_drv_narrow"));
  });
  // Once the thread has ended its window is gone, while the driver object lives on in this one.
  starter.join();
  // A failed start keeps the object number valid until Done. The answer below therefore differs
  // from that for an unknown object: the driver was found, but no window took the message.
  ASSERT_NE(driver.DriverObject(), 0u);
  EXPECT_EQ(QKDriver2Callback(driver.DriverObject(), 0, nullptr), kCallbackNotTaken);
  driver.Done();
}

}  // namespace
}  // namespace qk_drv2
