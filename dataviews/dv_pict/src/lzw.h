// The LZW string table of the GIF and TIFF codecs: the decoder's prefix,
// suffix and output stack, and the encoder's 5,003-slot hash of strings.
// The two formats differ only in how codes are packed into bytes, when the
// code size grows and where the table is full; those are parameters here.
//
// Ownership: each object owns its tables (storage blocks) and belongs to
// the one codec call that made it.
// Threads: none of its own.
// Errors: codes out of range and endless or cyclic strings end decoding
// (the decoded bytes so far stay); nothing is reported.
#pragma once

#include <cstdint>

namespace img_cbmp::lzw {

// Codes of at most 12 bits: 4,096 of them.
inline constexpr std::uint32_t kMaxCodeSize = 12;
inline constexpr std::uint32_t kMaxCodes = 4096;
// The decoder's prefix and suffix tables, and its output stack: a longer
// string ends the image.
inline constexpr std::uint32_t kTableSize = 5120;
inline constexpr std::uint32_t kStackSize = 2048;
// The encoder's hash of strings.
inline constexpr std::int32_t kHashSlots = 5003;
inline constexpr std::uint32_t kHashShift = 4;

// Where a code is read from the gathered bytes.
enum class BitOrder { kLsbFirst, kMsbFirst };

// How one image's or strip's codes are decoded.
struct TDecodeRules {
  std::uint32_t minCodeSize;  // the literal codes are 0 .. 2^min - 1
  BitOrder order;
  // The code size grows when the next free code reaches 2^size minus this
  // (GIF 0, TIFF new style 1).
  std::uint32_t earlyChange;
  std::uint8_t pixelMask;  // the literals' bits, cut to a byte
};

// Decodes data[0 .. length) (readable up to length + kReadPad: the caller
// pads with zeros) and hands the decoded bytes, a string at a time, to
// sink(bytes, count), which answers false when it wants no more. Ends at the end code, at a code whose bits
// would pass the data, when the sink stops, or at a string longer than the
// stack. Once 4,096 codes are defined no entry is added until a clear code.
inline constexpr std::uint32_t kReadPad = 4;
class CDecoder {
 public:
  CDecoder();
  ~CDecoder();
  CDecoder(const CDecoder&) = delete;
  CDecoder& operator=(const CDecoder&) = delete;

  template <class Sink>
  void Decode(const std::uint8_t* data, std::uint32_t length, const TDecodeRules& rules, Sink&& sink);

 private:
  void Reset();
  std::uint16_t* prefix_ = nullptr;
  std::uint8_t* suffix_ = nullptr;
  std::uint8_t* stack_ = nullptr;
  std::uint32_t nextFree_ = 0;
};

// The hash string table of the encoders: strings as (prefix code, byte),
// found by their slot and probed onwards on a collision.
class CEncoderTable {
 public:
  CEncoderTable();
  ~CEncoderTable();
  CEncoderTable(const CEncoderTable&) = delete;
  CEncoderTable& operator=(const CEncoderTable&) = delete;

  // Empties every slot.
  void Clear();
  // The slot of (prefix, byte): a hit leaves its code in code; a miss gives
  // the empty slot where the string would go.
  bool Find(std::uint32_t prefix, std::uint8_t byte, std::int32_t& slot, std::uint32_t& code) const;
  void Add(std::int32_t slot, std::uint32_t code, std::uint32_t prefix, std::uint8_t byte);

 private:
  std::uint16_t* codes_ = nullptr;  // 0: empty slot
  std::uint16_t* prefixes_ = nullptr;
  std::uint8_t* bytes_ = nullptr;
};

// How a picture's bytes are encoded.
struct TEncodeRules {
  std::uint32_t minCodeSize;
  BitOrder order;
  std::uint32_t earlyChange;  // as in TDecodeRules
  // Entries are added while the next free code is below this; at it the
  // table is cleared (GIF 4,096, TIFF 4,080).
  std::uint32_t tableEnd;
};

// Encodes bytes given one at a time and hands the packed code bytes to
// out. Start writes the clear code; Finish the last string, the end code
// and the held bits.
template <class Out>
class CEncoder {
 public:
  CEncoder(const TEncodeRules& rules, Out& out) : rules_(rules), out_(out) {}
  void Start();
  void Put(std::uint8_t byte);
  void Finish();

 private:
  void Output(std::uint32_t code);
  // Outputs a string's code, then lets the size follow the table.
  void OutputString(std::uint32_t code);
  TEncodeRules rules_;
  Out& out_;
  CEncoderTable table_;
  std::uint32_t clear_ = 0, end_ = 0, nextFree_ = 0, size_ = 0, prefix_ = 0;
  std::uint32_t accumulator_ = 0, bits_ = 0;
  bool firstPixel_ = true;
};

// --- Decoder template -------------------------------------------------------

template <class Sink>
void CDecoder::Decode(const std::uint8_t* data, std::uint32_t length, const TDecodeRules& rules, Sink&& sink) {
  const std::uint32_t clear = 1u << rules.minCodeSize, end = clear + 1, firstFree = clear + 2;
  const std::uint32_t initialSize = rules.minCodeSize + 1;
  std::uint32_t size = initialSize;
  std::uint32_t mask = (1u << size) - 1;
  std::uint64_t bitPos = 0;
  std::uint32_t previous = 0;
  std::uint8_t first = 0;
  // A stream that does not begin with a clear code is decoded as if it did.
  bool afterClear = true;
  Reset();
  nextFree_ = firstFree;
  const auto grow = [&] {
    if (size < kMaxCodeSize && nextFree_ >= (1u << size) - rules.earlyChange) {
      ++size;
      mask = (1u << size) - 1;
    }
  };
  for (;;) {
    // A code is read only where all its bits lie within the data.
    if (bitPos + size > std::uint64_t{length} * 8) return;
    const std::uint8_t* p = data + (bitPos >> 3);
    std::uint32_t code;
    if (rules.order == BitOrder::kLsbFirst) {
      const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                              std::uint32_t{p[3]} << 24;
      code = (v >> (bitPos & 7)) & 0xFFFF & mask;
    } else {
      const std::uint32_t v = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
      code = (v >> (32 - size - (bitPos & 7))) & 0xFFFF & mask;
    }
    bitPos += size;
    if (code == end) return;
    if (code == clear) {
      Reset();
      nextFree_ = firstFree;
      size = initialSize;
      mask = (1u << size) - 1;
      afterClear = true;
      continue;
    }
    if (afterClear) {
      afterClear = false;
      previous = code;
      first = static_cast<std::uint8_t>(code & rules.pixelMask);
      if (!sink(&first, 1)) return;
      continue;
    }
    // The string is built backwards from the stack's end, so that it stands
    // in order in stack_[top, kStackSize).
    const std::uint32_t incoming = code;
    std::uint32_t top = kStackSize;
    std::uint32_t current = code;
    if (code >= nextFree_) {
      current = previous;
      stack_[--top] = first;
    }
    while (current > rules.pixelMask) {
      if (top <= 1) return;  // the string is longer than the stack
      stack_[--top] = suffix_[current];
      current = prefix_[current];
    }
    first = static_cast<std::uint8_t>(current & rules.pixelMask);
    stack_[--top] = first;
    if (!sink(stack_ + top, kStackSize - top)) return;
    if (nextFree_ < kMaxCodes) {
      prefix_[nextFree_] = static_cast<std::uint16_t>(previous);
      suffix_[nextFree_] = first;
      ++nextFree_;
      grow();
    }
    previous = incoming;
  }
}

// --- Encoder template -------------------------------------------------------

template <class Out>
void CEncoder<Out>::Start() {
  clear_ = 1u << rules_.minCodeSize;
  end_ = clear_ + 1;
  nextFree_ = clear_ + 2;
  size_ = rules_.minCodeSize + 1;
  accumulator_ = bits_ = prefix_ = 0;
  firstPixel_ = true;
  table_.Clear();
  Output(clear_);
}

template <class Out>
void CEncoder<Out>::Output(std::uint32_t code) {
  if (rules_.order == BitOrder::kLsbFirst) {
    accumulator_ |= code << bits_;
    bits_ += size_;
    while (bits_ >= 8) {
      out_(static_cast<std::uint8_t>(accumulator_));
      accumulator_ >>= 8;
      bits_ -= 8;
    }
  } else {
    accumulator_ = accumulator_ << size_ | code;
    bits_ += size_;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_(static_cast<std::uint8_t>(accumulator_ >> bits_));
    }
    accumulator_ &= (1u << bits_) - 1;
  }
}

template <class Out>
void CEncoder<Out>::OutputString(std::uint32_t code) {
  Output(code);
  if (size_ < kMaxCodeSize && nextFree_ >= (1u << size_) - rules_.earlyChange) ++size_;
}

template <class Out>
void CEncoder<Out>::Put(std::uint8_t byte) {
  if (firstPixel_) {
    firstPixel_ = false;
    prefix_ = byte;
    return;
  }
  std::int32_t slot = 0;
  std::uint32_t code = 0;
  if (table_.Find(prefix_, byte, slot, code)) {
    prefix_ = code;
    return;
  }
  OutputString(prefix_);
  if (nextFree_ < rules_.tableEnd) {
    table_.Add(slot, nextFree_++, prefix_, byte);
  } else {
    table_.Clear();
    nextFree_ = clear_ + 2;
    Output(clear_);
    size_ = rules_.minCodeSize + 1;
  }
  prefix_ = byte;
}

template <class Out>
void CEncoder<Out>::Finish() {
  if (!firstPixel_) OutputString(prefix_);
  Output(end_);
  if (bits_ > 0) {
    const std::uint32_t last = rules_.order == BitOrder::kLsbFirst ? accumulator_ : accumulator_ << (8 - bits_);
    out_(static_cast<std::uint8_t>(last));
  }
  accumulator_ = bits_ = 0;
}

}  // namespace img_cbmp::lzw
