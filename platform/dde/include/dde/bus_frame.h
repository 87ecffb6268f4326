// The frames of the user's DDE bus: one DDE message, an initiate broadcast
// and its end, and the release of an atom or a block linked with a copy in
// the other process. Written and read field by field, little-endian.
//
//   u32 magic "QDDE", u32 length of the body, then the body:
//   u8 type, then by type:
//   message:   u32 msg, u8 flags (bit 0: sent), u64 from, u64 to, value low, value high
//   broadcast: u32 seq, u64 from, u32 time left (ms), name application, name topic
//   done:      u32 seq
//   release:   u32 link (an atom), free: u32 link (a block)
//   value:     u8 tag; none: nothing; scalar: u64; atom: u8 link kind, u32 link,
//              name; block: u8 link kind, u32 link, u32 size, bytes
//   name:      u8 length (0 to 255), bytes
//
// The reader checks every length against what arrived and every field
// against what its message may carry; a frame that fails is refused whole.
// Threads: plain functions, no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace w32::ddebus {

inline constexpr std::uint32_t kFrameMagic = 0x45444451;  // "QDDE"
inline constexpr std::size_t kFrameHead = 8;               // magic and length
// The largest block a frame carries, and so the largest body.
inline constexpr std::uint32_t kMaxBlock = 1u << 20;
inline constexpr std::uint32_t kMaxBody = kMaxBlock + 4096;
inline constexpr std::size_t kMaxName = 255;

enum class FrameType : std::uint8_t { kMessage = 1, kBroadcast = 2, kDone = 3, kAtomRelease = 4, kBlockFree = 5 };
enum class ValueTag : std::uint8_t { kNone = 0, kScalar = 1, kAtom = 2, kBlock = 3 };
// A new link: the receiver makes its own copy. A returned link: the value
// the receiver itself once sent under that link.
enum class LinkKind : std::uint8_t { kNew = 1, kReturned = 2 };
inline constexpr std::uint8_t kFlagSent = 0x01;

struct Value {
  ValueTag tag = ValueTag::kNone;
  std::uint64_t scalar = 0;
  LinkKind link = LinkKind::kNew;
  std::uint32_t linkId = 0;
  std::string name;                // an atom's
  std::vector<std::uint8_t> bytes;  // a block's
};

struct Frame {
  FrameType type = FrameType::kMessage;
  std::uint32_t msg = 0;
  std::uint8_t flags = 0;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  Value low, high;
  std::uint32_t seq = 0;
  std::uint32_t timeLeftMs = 0;
  std::string application, topic;
  std::uint32_t link = 0;
};

// The whole frame, head included.
std::vector<std::uint8_t> WriteFrame(const Frame& frame);

enum class ReadResult { kFrame, kNeedMore, kBad };
// Reads one frame from the front of data. kFrame: *used bytes were taken;
// kNeedMore: the frame is not complete yet; kBad: the peer must be dropped.
ReadResult ReadFrame(const std::uint8_t* data, std::size_t size, Frame& frame, std::size_t* used);

// Whether a message frame carries what its message may carry: the message
// numbers of the protocol only, and for each the kinds of its two values.
bool MessageFits(const Frame& frame);

}  // namespace w32::ddebus
