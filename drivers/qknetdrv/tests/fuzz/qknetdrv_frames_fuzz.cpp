// Fuzz target: the network driver's receive state machine and the apply
// step. The first byte of the input gives the size of the pieces in which
// the rest, a byte stream as a peer sends it, is handed to the receiver;
// every frame it gives is stored into a fixed set of blocks of every kind.
// What must hold: the receiver never asks for more than one header and
// 1024 bytes of body, every frame it gives passed the frame checks and is
// built as its header says, a refused stream stays refused, and storing
// sets no flag but final, failed and the cleared in-progress bit.
#include <cstdint>
#include <cstring>

#include "qk_fuzz.h"
#include "qknetdrv/net_driver.h"
#include "qknetdrv/wire.h"

namespace {

struct TBlockLine {
  qk::DWORD First, Last, RemoteFirst;
  std::int32_t Type;
  qk::DWORD Width;  // 0: a string block's one buffer
};
constexpr TBlockLine kBlocks[] = {
    {100, 227, 100, qknetdrv::vtLongReal, 8},   {300, 1323, 0, qknetdrv::vtBoolean, 1},
    {2000, 2000, 50, qknetdrv::vtString, 0},    {2001, 2001, 51, qknetdrv::vtLString, 0},
    {3000, 3511, 0xFFFFFE00, qknetdrv::vtInteger, 2}, {4000, 4003, 7, qknetdrv::vtReal, 4},
};

void MakeBlocks(vlist::CList& blocks) {
  for (const TBlockLine& l : kBlocks) {
    auto* b = new qknetdrv::CBlockListElem;
    b->FirstChannel = l.First;
    b->LastChannel = l.Last;
    b->RemoteFirstChannel = l.RemoteFirst;
    b->Type = l.Type;
    b->Size = l.Width != 0 ? (l.Last - l.First + 1) * l.Width : qknetdrv::kStringBlockBytes;
    b->Data = new std::uint8_t[b->Size]();
    b->ChannelFlags = new std::uint32_t[l.Last - l.First + 1]();
    blocks.Append(b);
  }
}

bool FlagsSound(const vlist::CList& blocks) {
  constexpr std::uint32_t kStored = qknetdrv::cfFinal | qknetdrv::cfFailed;
  for (const vlist::CListElem* e = blocks.first; e != nullptr; e = e->next) {
    const auto* b = static_cast<const qknetdrv::CBlockListElem*>(e);
    for (qk::DWORD i = 0; i <= b->LastChannel - b->FirstChannel; ++i)
      if ((b->ChannelFlags[i] & ~kStored) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = std::size_t(data[0]) + 1;
  ++data;
  --size;
  vlist::CList blocks;
  MakeBlocks(blocks);
  qknetdrv::CFrameReceiver receiver;
  std::size_t at = 0;
  bool refused = false;
  while (at < size && !refused) {
    const std::size_t wanted = receiver.Wanted();
    QK_FUZZ_CHECK(wanted > 0 && wanted <= qknetdrv::kSendBufferBytes);
    const std::size_t n = std::min({piece, wanted, size - at});
    std::memcpy(receiver.Space(), data + at, n);
    at += n;
    switch (receiver.Commit(n)) {
      case qknetdrv::CFrameReceiver::frBad: refused = true; break;
      case qknetdrv::CFrameReceiver::frMore: break;
      case qknetdrv::CFrameReceiver::frMessage: {
        const std::vector<std::uint8_t> message = receiver.TakeMessage();
        QK_FUZZ_CHECK(message.size() >= qknetdrv::kHeaderBytes + qknetdrv::kBodyTerminatorBytes);
        const qknetdrv::TNetMessageHeader h = qknetdrv::GetHeader(message.data());
        QK_FUZZ_CHECK(qknetdrv::FrameAcceptable(h));
        QK_FUZZ_CHECK(qknetdrv::MessageSize(message) == qknetdrv::kHeaderBytes + h.Length);
        if (h.Kind == qknetdrv::mkData) qknetdrv::ApplyData(blocks, h, message.data() + qknetdrv::kHeaderBytes);
        break;
      }
    }
  }
  if (refused) {
    QK_FUZZ_CHECK(receiver.Wanted() == 0);
    QK_FUZZ_CHECK(receiver.Commit(0) == qknetdrv::CFrameReceiver::frBad);
  }
  QK_FUZZ_CHECK(FlagsSound(blocks));
  qknetdrv::FreeList<qknetdrv::CBlockListElem>(blocks);
  return 0;
}
