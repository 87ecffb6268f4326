// The chunk codec (lzw.h): the encoder with its hash table and bit
// accumulator, and the decoder that reads each code from the stream.
#include "drawlib/lzw.h"

#include <array>

#include "views/vstream.h"

namespace drawlib {

namespace {

// Bytes the decoder reads for one code: a code of 12 bits at any bit
// offset lies in these.
constexpr DWORD kCodeWindow = 4;

}  // namespace

// --- Encoder ------------------------------------------------------------------------------------

CLzwEncoder::CLzwEncoder(vstream::CStream& stream) : stream_(stream), table_(kLzwHashSlots) {}

void CLzwEncoder::ClearTable() {
  // Code 0 marks a free slot. Codes given to strings start at kLzwFirstFree, so clearing this one
  // member is enough, and Prefix and Byte may keep old values.
  for (TSlot& s : table_) s.Code = 0;
}

bool CLzwEncoder::Flush() {
  if (outCount_ == 0) return true;
  const DWORD n = outCount_;
  // The count is reset before the write, so the buffer counts as empty even if the stream fails.
  outCount_ = 0;
  return stream_.WrBin(n, out_, n) == n && stream_.IOresult() == 0;
}

bool CLzwEncoder::Emit(DWORD code) {
  // Codes are packed from the low bit up: a new code goes above the bits still waiting. With 3
  // bits waiting, a 9-bit code makes 12; one byte goes out and 4 bits stay.
  bits_ |= std::uint32_t(code) << pending_;
  pending_ += width_;
  while (pending_ > 7) {
    out_[outCount_++] = BYTE(bits_ & 0xFF);
    if (outCount_ == sizeof out_ && !Flush()) return false;
    bits_ >>= 8;
    pending_ -= 8;
  }
  // The check follows the output, so a greater width applies from the next code on. At width 9
  // highest_ is 511: once nextFree_ is 512, this code still goes out with 9 bits and the next with
  // 10.
  if (nextFree_ > highest_) {
    if (width_ < kLzwMaxWidth) {
      ++width_;
      highest_ = (1u << width_) - 1;
    } else {
      highest_ = kLzwCodeLimit;
    }
  }
  return true;
}

// With F as the first free code, the bytes A B A B A give: clear, A, B, F, A, end. F was assigned
// to AB when A went out, so the second AB needs a single code.
bool CLzwEncoder::Compress(const BYTE* data, DWORD length) {
  width_ = kLzwInitialWidth;
  highest_ = (1u << width_) - 1;
  nextFree_ = kLzwFirstFree;
  bits_ = 0;
  pending_ = 0;
  noPrefix_ = true;
  ClearTable();
  // The decoder accepts no data code before a clear code, so the stream must begin with one.
  if (!Emit(kLzwClearCode)) return false;
  for (DWORD i = 0; i < length; ++i) {
    const DWORD c = data[i];
    if (noPrefix_) {
      noPrefix_ = false;
      prefix_ = c;
      continue;
    }
    std::int32_t h = std::int32_t((c << 4) + prefix_);
    if (h >= std::int32_t(kLzwHashSlots)) h -= kLzwHashSlots;
    bool found = false;
    if (table_[h].Code != 0) {
      if (table_[h].Prefix == prefix_ && table_[h].Byte == c) {
        found = true;
      } else {
        // The probe step depends on the first slot. Slot 0 needs its own step of 1: a step of the
        // whole table would lead back to slot 0 forever.
        const std::int32_t d = h == 0 ? 1 : std::int32_t(kLzwHashSlots) - h;
        for (;;) {
          h -= d;
          if (h < 0) h += kLzwHashSlots;
          if (table_[h].Code == 0) break;
          if (table_[h].Prefix == prefix_ && table_[h].Byte == c) {
            found = true;
            break;
          }
        }
      }
    }
    if (found) {
      prefix_ = table_[h].Code;
      continue;
    }
    if (!Emit(prefix_)) return false;
    if (nextFree_ < kLzwCodeLimit) {
      // After a failed search h stands on the free slot where the probing ended, so the new string
      // goes where a later search will find it.
      table_[h] = {std::uint16_t(nextFree_), std::uint16_t(prefix_), BYTE(c)};
      ++nextFree_;
    } else {
      // The table is full: the clear code still at the current width.
      ClearTable();
      // The reset must precede Emit, which compares nextFree_ with highest_ and could otherwise
      // change the width. The width itself is reset only after the clear code is out.
      nextFree_ = kLzwFirstFree;
      if (!Emit(kLzwClearCode)) return false;
      width_ = kLzwInitialWidth;
      highest_ = (1u << width_) - 1;
    }
    // The byte that did not extend the string starts the next one, also after a clear.
    prefix_ = c;
  }
  if (!noPrefix_ && !Emit(prefix_)) return false;
  if (!Emit(kLzwEndCode)) return false;
  // The last incomplete byte is filled up with zero bits. There is room for it, because Emit
  // flushes as soon as the buffer is full.
  if (pending_ > 0) {
    out_[outCount_++] = BYTE(bits_ & 0xFF);
    bits_ = 0;
    pending_ = 0;
  }
  return Flush();
}

bool CLzwCodec::Compress(vstream::CStream& stream, const BYTE* data, DWORD length) {
  if (!data || length == 0) return false;
  CLzwEncoder encoder(stream);
  return encoder.Compress(data, length);
}

// --- Decoder ------------------------------------------------------------------------------------

bool CLzwCodec::Decompress(vstream::CStream& stream, BYTE* buffer, DWORD capacity, DWORD* produced) {
  if (produced) *produced = 0;
  if (!buffer) return false;
  const std::uint32_t start = stream.GetPos();
  const std::uint32_t size = stream.Size();
  std::uint64_t bitPos = 0;
  DWORD width = kLzwInitialWidth;
  // limit is the first code that no longer fits the width: 512 for 9 bits.
  DWORD limit = 1u << width;
  DWORD mask = limit - 1;
  DWORD nextFree = kLzwFirstFree;
  std::vector<std::uint16_t> prefixes(kLzwTableEntries);
  std::vector<BYTE> suffixes(kLzwTableEntries);
  std::array<BYTE, kLzwStackSize> stack{};
  DWORD out = 0;

  auto readCode = [&](DWORD& code) {
    // Each code is fetched anew from its bit position. The second 9-bit code starts at bit 9, so
    // it is read from byte 1 and shifted right by 1.
    const std::uint64_t at = start + bitPos / 8;
    if (at >= size) return false;
    // Near the end fewer bytes remain than the window holds; the missing ones stay zero.
    const DWORD n = DWORD(size - at < kCodeWindow ? size - at : kCodeWindow);
    BYTE b[kCodeWindow] = {};
    stream.Seek(std::uint32_t(at));
    if (stream.RdBin(n, b, n) != n) return false;
    const std::uint32_t word = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                               (std::uint32_t(b[3]) << 24);
    code = (word >> (bitPos % 8)) & mask;
    bitPos += width;
    return true;
  };

  bool haveOld = false;
  DWORD oldCode = 0;
  BYTE firstChar = 0;
  bool ended = false;
  while (out < capacity) {
    DWORD code = 0;
    if (!readCode(code)) break;
    if (code == kLzwEndCode) {
      ended = true;
      break;
    }
    if (code == kLzwClearCode) {
      width = kLzwInitialWidth;
      limit = 1u << width;
      mask = limit - 1;
      nextFree = kLzwFirstFree;
      if (!readCode(code)) break;
      if (code == kLzwEndCode) {
        ended = true;
        break;
      }
      if (code > 0xFF) break;  // damaged: a string right after a clear
      // The first code after a clear goes straight to the output. It adds no string, as there is
      // no earlier one to extend.
      buffer[out++] = BYTE(code);
      oldCode = code;
      firstChar = BYTE(code);
      haveOld = true;
      continue;
    }
    // A stream starts with a clear code; a code beyond the next free one
    // names no string.
    if (!haveOld || code > nextFree) break;
    DWORD sp = 0;
    DWORD current = code;
    // The encoder may use a string right after making it, before it exists here. For A A A it
    // sends A, F: F equals nextFree, so the string is the old one plus its own first byte, AA.
    // That byte is pushed first because it comes out last.
    if (code == nextFree) {
      stack[sp++] = firstChar;
      current = oldCode;
    }
    bool damaged = false;
    // The chain yields a string from its last byte to its first, hence the stack. The size check
    // also ends a chain that a damaged stream has made too long.
    while (current > 0xFF) {
      if (sp >= kLzwStackSize || current < kLzwFirstFree) {
        damaged = true;
        break;
      }
      stack[sp++] = suffixes[current];
      current = prefixes[current];
    }
    if (damaged || sp >= kLzwStackSize) break;
    firstChar = BYTE(current);
    stack[sp++] = firstChar;
    while (sp > 0 && out < capacity) buffer[out++] = stack[--sp];
    if (nextFree >= kLzwTableEntries) break;  // damaged: no clear where one belongs
    // The new string is the previous one plus the first byte of this one, known only now. The
    // table therefore runs one entry behind the encoder's.
    prefixes[nextFree] = std::uint16_t(oldCode);
    suffixes[nextFree] = firstChar;
    ++nextFree;
    oldCode = code;
    // Because of that lag the test is for equality with limit: it comes true on the same code
    // after which the encoder widens, so both change width together.
    if (nextFree == limit && width < kLzwMaxWidth) {
      ++width;
      limit <<= 1;
      mask = limit - 1;
    }
  }
  if (produced) *produced = out;
  // Only an end code counts as success. Input that runs out, damage, or a buffer filled before the
  // end code gives false, though produced still tells how many bytes were stored.
  return ended;
}

}  // namespace drawlib
