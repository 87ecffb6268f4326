// The wire of the network driver: the message header, the value widths of
// the block types, the checks a received frame must pass, and the receive
// state machine that cuts a byte stream into frames.
//
// A message is a header of six little-endian 32-bit words (kind, body
// length, first channel, last channel, value type, reserved 0) followed by
// the body. There is no handshake, marker or checksum. The receiver takes a
// frame only when its header passes FrameAcceptable; any other header ends
// the connection before a byte of its body is stored, so a receiver never
// holds more than one header and 1024 bytes of body.
//
// Ownership: plain values; CFrameReceiver owns its fixed buffer. Threads:
// none of its own; a receiver is used by one thread at a time. Errors: no
// exceptions; a bad frame is a result value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "qk/types.h"

namespace qknetdrv {

using qk::DWORD;

// Kinds of messages.
enum : DWORD {
  mkRead = 0,    // read request, client to server, no body
  mkData = 1,    // values: a client's write or a server's answer
  mkNotify = 2,  // a server tells its peers that a peer wrote
};

inline constexpr std::size_t kHeaderWords = 6;
inline constexpr std::size_t kHeaderBytes = kHeaderWords * 4;
// The most value bytes one message carries.
inline constexpr std::size_t kMaxValueBytes = 1024;
// A connection's send buffer: one whole message.
inline constexpr std::size_t kSendBufferBytes = 1048;
static_assert(kSendBufferBytes == kHeaderBytes + kMaxValueBytes);
// Zero bytes kept after a received body, so that a text body (type 11, or
// 17 in 16-bit units) always ends.
inline constexpr std::size_t kBodyTerminatorBytes = 2;

struct TNetMessageHeader {
  DWORD Kind = 0;
  DWORD Length = 0;  // body bytes
  DWORD First = 0;
  DWORD Last = 0;
  DWORD Type = 0;
  DWORD Reserved = 0;
};

// The header in its wire form and back.
void PutHeader(const TNetMessageHeader& header, std::uint8_t* out);
TNetMessageHeader GetHeader(const std::uint8_t* in);

// Bytes one value of a type takes in a body (256 for the string types 11
// and 15, 512 for the UTF-16 string 17); 0 for a type no block has.
DWORD ValueBytes(DWORD type);
// The most channels one message carries for a type (1024 bytes of values).
DWORD ChannelsPerMessage(DWORD type);

// Whether a received frame may be taken:
//   - a read request or a notify has no body;
//   - a read request and a data frame have last >= first;
//   - a data frame's type has a width and its body holds exactly the values
//     first to last (counted in 64 bits), at most 1024 bytes;
//   - a frame of any other kind has at most 1024 bytes of body.
bool FrameAcceptable(const TNetMessageHeader& header);

// A whole message: the header in wire form, the body, and the terminator
// bytes (not counted in the message's size).
std::vector<std::uint8_t> BuildMessage(const TNetMessageHeader& header, const std::uint8_t* body);
// Bytes of a built message that go on the wire.
inline std::size_t MessageSize(const std::vector<std::uint8_t>& message) {
  return message.size() - kBodyTerminatorBytes;
}

// Cuts a byte stream into frames. The caller asks Wanted(), writes at most
// that many bytes at Space() and hands the count to Commit, which tells
// whether a frame is complete (then Message() holds it, built as
// BuildMessage does, until the next Commit) or the header was refused
// (then the receiver stays refused: the stream has lost its framing).
class CFrameReceiver {
 public:
  enum TResult { frMore, frMessage, frBad };

  std::size_t Wanted() const;
  std::uint8_t* Space();
  TResult Commit(std::size_t bytes);
  const std::vector<std::uint8_t>& Message() const { return message_; }
  std::vector<std::uint8_t> TakeMessage() { return std::move(message_); }
  bool Refused() const { return refused_; }

 private:
  std::uint8_t buffer_[kSendBufferBytes] = {};
  std::size_t filled_ = 0;
  DWORD bodyLength_ = 0;
  bool inBody_ = false;  // the header was taken; the body is expected
  bool refused_ = false;
  std::vector<std::uint8_t> message_;
};

}  // namespace qknetdrv
