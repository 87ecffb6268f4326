// The chunk codec of the component libraries: a variable-width LZW over
// bytes with a clear and an end code and codes of 9 to 12 bits packed
// least significant bit first, as the local data and procedure texts of
// library items are stored (storage byte 1 of their chunks). The encoder
// finds strings through an open-addressing hash table of kLzwHashSlots
// slots; the decoder rebuilds strings through a byte stack. Both change
// the code width after the same code of a stream, so streams written by
// either side read on the other.
//
// Ownership: the caller's stream and buffers; the tables live for one
// call. Threads: whoever owns the stream. Errors: Compress answers false
// when a write fails; Decompress answers true only when it reached the end
// code, false for a short read, a capacity used up before the end code, and
// a damaged stream (a code above the next free code, a table that would
// pass kLzwTableEntries, a string longer than kLzwStackSize, a stream that
// does not start with a clear code); it never writes past the buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"

namespace vstream {
class CStream;
}

namespace drawlib {

using qk::BYTE;
using qk::DWORD;

// The code space.
inline constexpr DWORD kLzwClearCode = 256;
inline constexpr DWORD kLzwEndCode = 257;
inline constexpr DWORD kLzwFirstFree = 258;
inline constexpr DWORD kLzwCodeLimit = 4096;  // the table is full at this code
inline constexpr DWORD kLzwInitialWidth = 9;
inline constexpr DWORD kLzwMaxWidth = 12;
// The encoder's hash table (a prime) and the decoder's tables and stack.
inline constexpr DWORD kLzwHashSlots = 5003;
inline constexpr DWORD kLzwTableEntries = 5120;
inline constexpr DWORD kLzwStackSize = 2048;

// The buffer a reader decodes n expected bytes into: the decoder stops
// when the buffer is full, before it reads the end code, so it gets room
// beyond the text.
inline constexpr DWORD LzwCapacity(DWORD n) { return ((n - 1) & ~DWORD(31)) + 64; }

// The encoder's state for one stream.
class CLzwEncoder {
 public:
  struct TSlot {
    std::uint16_t Code = 0;  // 0: empty
    std::uint16_t Prefix = 0;
    BYTE Byte = 0;
  };

  explicit CLzwEncoder(vstream::CStream& stream);
  // Writes the whole compressed form of the bytes (at least one).
  bool Compress(const BYTE* data, DWORD length);

 private:
  bool Emit(DWORD code);
  bool Flush();
  void ClearTable();

  vstream::CStream& stream_;
  DWORD prefix_ = 0;
  bool noPrefix_ = true;
  std::uint32_t bits_ = 0;
  DWORD pending_ = 0;
  DWORD width_ = kLzwInitialWidth;
  DWORD highest_ = (1u << kLzwInitialWidth) - 1;
  DWORD nextFree_ = kLzwFirstFree;
  std::vector<TSlot> table_;
  // Bytes made but not yet written.
  BYTE out_[256] = {};
  DWORD outCount_ = 0;
};

class CLzwCodec {
 public:
  // The compressed form of length bytes (length at least 1) at the
  // stream's position.
  static bool Compress(vstream::CStream& stream, const BYTE* data, DWORD length);
  // Codes from the stream's position decoded into at most capacity bytes
  // (produced: how many, when asked). The caller seeks past the
  // compressed data itself.
  static bool Decompress(vstream::CStream& stream, BYTE* buffer, DWORD capacity, DWORD* produced = nullptr);
};

}  // namespace drawlib
