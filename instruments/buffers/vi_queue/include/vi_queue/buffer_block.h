// The block of a buffer value (value type 12) as the buffer instruments
// read and write it: a 32-byte header, then the samples. Header, in order:
// a 16-bit word, a 16-bit word writers set to 1, the 32-bit sample count,
// the 32-bit valid count, a long real writers set to 1.0, a 16-bit word
// writers set to 0, the 16-bit element type (2 to 10), the 16-bit state
// word (2 while a writer fills the block, 4 when written; readers skip a
// block whose bit 1 is set), six reserved bytes. Fields are read and
// written byte-wise (the block is not aligned for them).
//
// Threads: the GUI thread. Errors: none; a sample of an element type
// outside 2 to 10 reads as 0 and is not written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"
#include "qk_net/value.h"

namespace vi_queue {

using qk::DWORD;

inline constexpr std::size_t kBlockHeader = 32;
inline constexpr std::size_t kOffsetWriterWord = 2;
inline constexpr std::size_t kOffsetCount = 4;
inline constexpr std::size_t kOffsetValid = 8;
inline constexpr std::size_t kOffsetScale = 12;
inline constexpr std::size_t kOffsetZeroWord = 20;
inline constexpr std::size_t kOffsetElemType = 22;
inline constexpr std::size_t kOffsetState = 24;
inline constexpr std::uint16_t kStateWriting = 2;
inline constexpr std::uint16_t kStateWritten = 4;
inline constexpr std::uint16_t kStateBusyBit = 2;

// Bytes of one sample of an element type (0 for another type).
DWORD ElementSize(DWORD type);

class CBufferBlock {
 public:
  explicit CBufferBlock(void* block) : b_(static_cast<std::uint8_t*>(block)) {}
  // The block of a buffer value (null for another value or none).
  static CBufferBlock Of(const qk_def::TValue& v);

  bool Exists() const { return b_ != nullptr; }
  DWORD Count() const;
  DWORD ElemType() const;
  std::uint16_t State() const;
  bool Busy() const { return (State() & kStateBusyBit) != 0; }
  // Sample i as a real (integer types by their signedness).
  double Real(DWORD i) const;
  // Sample i's raw integer (sign-extended for the signed types).
  std::int64_t Integer(DWORD i) const;
  // Stores a real by the element type: integers truncated toward zero to
  // 64 bits (saturated; not-a-number 0) keep their low bits; 32-bit reals
  // converted.
  void SetReal(DWORD i, double v);
  void SetInteger(DWORD i, std::int64_t v);
  std::uint8_t* Samples() const { return b_ + kBlockHeader; }
  // The writers' marks: state 2 before filling, 4 after, with the header
  // words of a written block and the element type given.
  void MarkWriting(DWORD elemType);
  void MarkWritten(DWORD elemType);

 private:
  void Mark(DWORD elemType, std::uint16_t state);
  std::uint8_t* b_;
};

// out[j] += c * in[first + j] for the samples first .. last - 1 of in (the
// summator's step): reals summed in their width, integers (signed for the
// signed types) multiplied in floating arithmetic, truncated toward zero
// (saturated, not-a-number 0) and added with wrap-around at the element
// width. Both blocks are of one element type.
void AddScaled(CBufferBlock& out, const CBufferBlock& in, double c, DWORD first, DWORD last);

}  // namespace vi_queue
