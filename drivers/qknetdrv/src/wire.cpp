// The wire: header layout, value widths, the checks of a received frame
// and the receive state machine.
#include "qknetdrv/wire.h"

#include <cstring>

#include "qknetdrv/net_driver.h"

namespace qknetdrv {

namespace {

// Bytes of a string block's value on the wire.
constexpr DWORD kStringValueBytes = 256;
constexpr DWORD kWideStringValueBytes = 512;

// Least significant byte first, whatever the machine's own byte order: 0x01020304 goes out as 04
// 03 02 01.
void PutWord(std::uint8_t* out, DWORD v) {
  for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(v >> (8 * i));
}
// Each byte is widened to DWORD before its shift; as a plain int, a top byte of 0x80 or more would
// be shifted into the sign bit.
DWORD GetWord(const std::uint8_t* in) {
  return DWORD(in[0]) | DWORD(in[1]) << 8 | DWORD(in[2]) << 16 | DWORD(in[3]) << 24;
}

}  // namespace

void PutHeader(const TNetMessageHeader& h, std::uint8_t* out) {
  // The order of this array is the layout on the wire and has to match the offsets 0 to 20 that
  // GetHeader reads.
  const DWORD words[kHeaderWords] = {h.Kind, h.Length, h.First, h.Last, h.Type, h.Reserved};
  for (std::size_t i = 0; i < kHeaderWords; ++i) PutWord(out + 4 * i, words[i]);
}

TNetMessageHeader GetHeader(const std::uint8_t* in) {
  TNetMessageHeader h;
  h.Kind = GetWord(in);
  h.Length = GetWord(in + 4);
  h.First = GetWord(in + 8);
  h.Last = GetWord(in + 12);
  h.Type = GetWord(in + 16);
  h.Reserved = GetWord(in + 20);
  return h;
}

// 0 stands for a type without a known width; ChannelsPerMessage and FrameAcceptable test for it
// before relying on the result.
DWORD ValueBytes(DWORD type) {
  switch (type) {
    case vtBoolean:
    case vtShortCard:
    case vtShortInt: return 1;
    case vtCardinal:
    case vtInteger: return 2;
    case vtLongCard:
    case vtLongInt:
    case vtReal: return 4;
    case vtLongReal: return 8;
    case vtString:
    case vtLString: return kStringValueBytes;
    case vtWideString: return kWideStringValueBytes;
    default: return 0;
  }
}

DWORD ChannelsPerMessage(DWORD type) {
  const DWORD width = ValueBytes(type);
  return width != 0 ? DWORD(kMaxValueBytes / width) : 0;
}

bool FrameAcceptable(const TNetMessageHeader& h) {
  switch (h.Kind) {
    case mkRead: return h.Length == 0 && h.Last >= h.First;
    case mkNotify: return h.Length == 0;
    case mkData: {
      if (h.Last < h.First) return false;
      const std::uint64_t width = ValueBytes(h.Type);
      // Counted in 64 bits, because the range 0 to 0xFFFFFFFF would wrap to 0 channels in 32.
      // Channels 10 to 11 of vtReal give 2 * 4 = 8, so Length must be exactly 8.
      const std::uint64_t bytes = (std::uint64_t(h.Last) - h.First + 1) * width;
      return width != 0 && bytes <= kMaxValueBytes && bytes == h.Length;
    }
    default: return h.Length <= kMaxValueBytes;
  }
}

std::vector<std::uint8_t> BuildMessage(const TNetMessageHeader& header, const std::uint8_t* body) {
  // Zero-filled, so the terminator after the body is already in place, and a null body leaves
  // zeros.
  std::vector<std::uint8_t> message(kHeaderBytes + header.Length + kBodyTerminatorBytes, 0);
  PutHeader(header, message.data());
  if (header.Length != 0 && body != nullptr) std::memcpy(message.data() + kHeaderBytes, body, header.Length);
  return message;
}

std::size_t CFrameReceiver::Wanted() const {
  if (refused_) return 0;
  return (inBody_ ? kHeaderBytes + bodyLength_ : kHeaderBytes) - filled_;
}

std::uint8_t* CFrameReceiver::Space() { return buffer_ + filled_; }

CFrameReceiver::TResult CFrameReceiver::Commit(std::size_t bytes) {
  if (refused_) return frBad;
  // Clamped to what Wanted asked for, so a larger count can't move filled_ beyond the current
  // header or body.
  filled_ += bytes < Wanted() ? bytes : Wanted();
  if (!inBody_) {
    if (filled_ < kHeaderBytes) return frMore;
    const TNetMessageHeader h = GetHeader(buffer_);
    if (!FrameAcceptable(h)) {
      // The refusal is lasting: from here on Wanted gives 0 and Commit answers frBad.
      refused_ = true;
      return frBad;
    }
    inBody_ = true;
    bodyLength_ = h.Length;
  }
  // A frame with Length 0 passes this test in the same call that completed its header.
  if (filled_ < kHeaderBytes + bodyLength_) return frMore;
  message_ = BuildMessage(GetHeader(buffer_), buffer_ + kHeaderBytes);
  filled_ = 0;
  bodyLength_ = 0;
  inBody_ = false;
  return frMessage;
}

}  // namespace qknetdrv
