// FLI and FLC animations and CEL pictures: the reader of the first frame.
// A frame's sub-chunks are read whole (bounded by the stream) and decoded
// from memory; every packet stops at the end of its line and every colour
// packet at the last table entry.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/images.h"
#include "dv_pict/photo_codecs.h"

namespace img_cbmp {

using namespace io;

namespace {

// The file is first read only this far, enough to tell a CEL from an animation, and the head of
// each chunk in front of the first frame has the same length.
constexpr std::uint32_t kHeadSize = 16;
constexpr std::uint32_t kFliHeaderSize = 128, kCelHeaderSize = 32;
constexpr std::uint32_t kSubHeadSize = 6;
constexpr std::uint32_t kEntries = 256;
// Header fields.
constexpr std::uint32_t kFliWidthAt = 8, kFliHeightAt = 10;
constexpr std::uint32_t kCelWidthAt = 2, kCelHeightAt = 4;
// An offset inside the frame chunk's own head. The value found there is the number of sub-chunks
// in that frame, not the number of frames in the file.
constexpr std::uint32_t kFrameCountAt = 6;
// Sub-chunk types.
enum : std::uint16_t {
  kColour256 = 4,
  kDeltaFlc = 7,
  kColour64 = 11,
  kDeltaFli = 12,
  kBlack = 13,
  kByteRun = 15,
  kCopy = 16,
  kStamp = 18,
};
// 64-level colours become 256-level ones by this factor.
constexpr std::uint32_t kLevelFactor = 4;
// Word-delta line codes: the top two bits of the word.
constexpr std::uint16_t kOpMask = 0xC000, kOpSkipLines = 0xC000, kOpLastByte = 0x8000;

// The data of one sub-chunk.
class Cursor {
public:
  // The cursor borrows the bytes. U8, U16 and Take move on without a check of their own, so a
  // caller must ask Has for the full amount first.
  Cursor(const std::uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
  // Comparing with the bytes left, instead of forming p_ + n, keeps the pointer from being moved
  // past the end by a large count.
  bool Has(std::size_t n) const { return static_cast<std::size_t>(end_ - p_) >= n; }
  std::uint8_t U8() { return *p_++; }
  std::uint16_t U16() {
    const std::uint16_t v = Le16(p_);
    p_ += 2;
    return v;
  }
  // The result points into the sub-chunk's buffer and holds only until DecodeFrame resizes that
  // buffer for the next sub-chunk.
  const std::uint8_t* Take(std::size_t n) {
    const std::uint8_t* at = p_;
    p_ += n;
    return at;
  }

private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// Writes pixels straight into the bitmap and colours into the caller's table. It owns neither, so
// both must outlive it, and RdFLI copies the table into the bitmap afterwards.
class CFliDecoder {
public:
  CFliDecoder(TPackedBitmap* b, img_dlg::TQRGBTable& table)
      : b_(b), table_(table), width_(img_dlg::GetWidth(b)), height_(img_dlg::GetDepth(b)) {}

  // False refuses the file. colour and pixels are set for the chunks that
  // count as such.
  bool Decode(std::uint16_t type, const std::vector<std::uint8_t>& data, bool& colour,
              bool& pixels) {
    Cursor in(data.data(), data.size());
    switch (type) {
    case kColour256:
    case kColour64:
      colour = true;
      return Colours(in, type == kColour64 ? kLevelFactor : 1);
    // Clearing does not count as pixels: the flag stays unset, so DecodeFrame goes on looking for
    // a sub-chunk that draws on the black picture.
    case kBlack:
      std::memset(img_dlg::GetBitmapAddr(b_), 0, img_dlg::GetDataSize(b_));
      return true;
    case kByteRun:
      pixels = true;
      return ByteRun(in);
    case kCopy:
      pixels = true;
      return Copy(in);
    // A line delta that breaks off keeps what was drawn so far and still counts as success, while
    // a word delta that breaks off refuses the file.
    case kDeltaFli:
      pixels = true;
      DeltaLines(in);
      return true;
    case kDeltaFlc:
      pixels = true;
      return DeltaWords(in);
    // Accepted without being decoded. An unknown type, by contrast, refuses the file.
    case kStamp:
      return true;
    default:
      return false;
    }
  }

private:
  // The one bounds check for packet output. Runs may overshoot the line or name a row below the
  // image, and those pixels are dropped here while the packet's bytes are still consumed.
  void Put(std::uint32_t y, std::uint32_t x, std::uint8_t v) {
    if (y < height_ && x < width_) TopRow(b_, y)[x] = v;
  }

  // The index carries over from packet to packet, and each skip is added to it. Skip 2 with count
  // 3 sets entries 2, 3 and 4, and a following skip of 1 continues at entry 6.
  bool Colours(Cursor& in, std::uint32_t factor) {
    if (!in.Has(2)) return false;
    std::uint32_t index = 0;
    for (std::uint32_t packets = in.U16(); packets > 0; --packets) {
      if (!in.Has(2)) return false;
      index += in.U8();
      std::uint32_t n = in.U8();
      // A count byte cannot hold 256, so 0 stands for the full table.
      if (n == 0) n = kEntries;
      if (!in.Has(3 * n)) return false;
      for (std::uint32_t i = 0; i < n; ++i, ++index) {
        const std::uint8_t* rgb = in.Take(3);
        // The triple has been taken already, so surplus colours are passed over and the next
        // packet is still read from the right place.
        if (index >= kEntries) continue;
        vgr::TRGBQuad& e = table_[index];
        // The file holds red, green, blue and the table entry blue first. With the 64-level factor
        // the top level 63 becomes 252.
        e = {static_cast<std::uint8_t>(rgb[2] * factor), static_cast<std::uint8_t>(rgb[1] * factor),
             static_cast<std::uint8_t>(rgb[0] * factor), 0};
      }
    }
    return true;
  }

  // Each line ends when width_ pixels are filled, whatever its packet count says. A positive count
  // repeats one byte and a negative one copies bytes: 03 07 gives three pixels of 7, FE 01 02
  // gives the pixels 1 and 2. A count of 0 uses up its byte and draws nothing.
  bool ByteRun(Cursor& in) {
    for (std::uint32_t y = 0; y < height_; ++y) {
      if (!in.Has(1)) return false;
      in.U8();  // the packet count, not used
      for (std::uint32_t x = 0; x < width_;) {
        if (!in.Has(1)) return false;
        const auto count = static_cast<std::int8_t>(in.U8());
        if (count > 0) {
          if (!in.Has(1)) return false;
          const std::uint8_t v = in.U8();
          for (int i = 0; i < count && x < width_; ++i)
            Put(y, x++, v);
        } else if (count < 0) {
          const std::uint32_t n = static_cast<std::uint32_t>(-count);
          if (!in.Has(n)) return false;
          const std::uint8_t* from = in.Take(n);
          // All n bytes are already taken, so a packet longer than the line loses its tail and the
          // next line starts at the following packet.
          for (std::uint32_t i = 0; i < n && x < width_; ++i)
            Put(y, x++, from[i]);
        }
      }
    }
    return true;
  }

  // Rows lie in the data without padding, while TopRow finds each one's place in the bitmap. Data
  // short by even one row refuses the file.
  bool Copy(Cursor& in) {
    for (std::uint32_t y = 0; y < height_; ++y) {
      if (!in.Has(width_)) return false;
      std::memcpy(TopRow(b_, y), in.Take(width_), width_);
    }
    return true;
  }

  // Line-compressed delta: ends with success where its data or the image
  // ends.
  void DeltaLines(Cursor& in) {
    if (!in.Has(4)) return;
    // The data opens with the first changed line and the number of lines. Lines outside that range
    // keep what the bitmap already holds.
    std::uint32_t y = in.U16();
    for (std::uint32_t lines = in.U16(); lines > 0 && y < height_; --lines, ++y) {
      if (!in.Has(1)) return;
      std::uint32_t x = 0;
      for (std::uint32_t packets = in.U8(); packets > 0; --packets) {
        if (!in.Has(2)) return;
        // The skip counts from the end of the previous packet. A gap of 300 pixels takes two
        // packets: skip 255 with count 0, then skip 45.
        x += in.U8();
        const auto count = static_cast<std::int8_t>(in.U8());
        // The sign has the opposite sense to ByteRun: here a positive count copies bytes and a
        // negative one repeats a single byte.
        if (count >= 0) {
          if (!in.Has(static_cast<std::size_t>(count))) return;
          const std::uint8_t* from = in.Take(static_cast<std::size_t>(count));
          for (int i = 0; i < count; ++i)
            Put(y, x++, from[i]);
        } else {
          if (!in.Has(1)) return;
          const std::uint8_t v = in.U8();
          for (int i = 0; i < -count; ++i)
            Put(y, x++, v);
        }
      }
    }
  }

  // Word-oriented delta.
  bool DeltaWords(Cursor& in) {
    if (!in.Has(2)) return false;
    std::uint32_t y = 0;
    // Only lines that carry packets count towards the total, so the step is left to the end of the
    // body, and a skip word moves y without using up a line.
    for (std::uint32_t lines = in.U16(); lines > 0 && y < height_;) {
      if (!in.Has(2)) return false;
      const std::uint16_t word = in.U16();
      if ((word & kOpMask) == kOpSkipLines) {
        // The word is at least 0xC000 here, so the step lies between 1 and 16384: 0xFFFE moves
        // down 2 lines. A step past the image ends the loop with success.
        y += 0x10000u - word;  // minus the word as a signed value
        continue;
      }
      std::uint32_t packets = word;
      if ((word & kOpMask) == kOpLastByte) {
        // The low byte is the line's last pixel. The packet count then follows in a word of its
        // own, whose top two bits must be clear.
        Put(y, width_ - 1, static_cast<std::uint8_t>(word));
        if (!in.Has(2)) return false;
        packets = in.U16();
        if ((packets & kOpMask) != 0) return false;
      } else if ((word & kOpMask) != 0) {
        return false;
      }
      std::uint32_t x = 0;
      for (; packets > 0; --packets) {
        if (!in.Has(2)) return false;
        x += in.U8();
        const auto count = static_cast<std::int8_t>(in.U8());
        if (count >= 0) {
          // Counts are in words of two pixels: 3 copies six bytes, and -2 writes the pair twice,
          // four pixels in all.
          if (!in.Has(2 * static_cast<std::size_t>(count))) return false;
          const std::uint8_t* from = in.Take(2 * static_cast<std::size_t>(count));
          for (int i = 0; i < 2 * count; ++i)
            Put(y, x++, from[i]);
        } else {
          if (!in.Has(2)) return false;
          const std::uint8_t* pair = in.Take(2);
          for (int i = 0; i < -count; ++i) {
            Put(y, x++, pair[0]);
            Put(y, x++, pair[1]);
          }
        }
      }
      ++y;
      --lines;
    }
    return true;
  }

  TPackedBitmap* b_;
  img_dlg::TQRGBTable& table_;
  std::uint32_t width_, height_;
};

// The sub-chunks of the first frame, until both colours and pixels are in.
bool DecodeFrame(vstream::CStream* s, std::uint32_t subChunks, CFliDecoder& decoder) {
  bool colour = false, pixels = false;
  std::vector<std::uint8_t> data;
  for (std::uint32_t i = 0; i < subChunks && !(colour && pixels); ++i) {
    const std::uint32_t start = s->GetPos();
    std::uint8_t head[kSubHeadSize];
    // Running out of sub-chunks is no failure: the remaining rounds fail the same way and the
    // picture stands as decoded so far.
    if (!ReadAll(s, head, sizeof head)) continue;  // nothing more to read
    // The size includes these six bytes, so a smaller one cannot be right, and the subtraction
    // below would wrap.
    const std::uint32_t size = Le32(head);
    if (size < kSubHeadSize) return false;
    // The data, as far as the stream holds it; the decoders check each read.
    const std::uint32_t n = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(size - kSubHeadSize, s->Size() - std::min(s->Size(), s->GetPos())));
    // The length is already cut to what the stream still holds, so a huge size field cannot ask
    // for a huge buffer.
    data.resize(n);
    if (n && !ReadAll(s, data.data(), n)) return false;
    if (!decoder.Decode(Le16(head + 4), data, colour, pixels)) return false;
    // The sum is formed in 64 bits so that it cannot wrap. If the target cannot be reached, the
    // stream goes to its end and later reads find nothing.
    if (!SeekWithin(s, std::uint64_t{start} + size)) s->Seek(s->Size());
  }
  return true;
}

}  // namespace

// Gives the first frame as an 8-bit bitmap. Until SizeResult receives the bitmap it belongs to
// this function, so a failure after the allocation must free it.
TOBitmap* RdFLI(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  std::uint8_t h[kFliHeaderSize] = {};
  if (!ReadAll(s, h, kHeadSize)) return Refuse(msgHigh, msg);
  const bool cel = Le16(h) == kCelMagic;
  std::uint32_t width = 0, height = 0, subChunks = 0;
  if (cel) {
    // The rest of the header goes behind the bytes already read, so the field offsets count from
    // the start of the file.
    if (!ReadAll(s, h + kHeadSize, kCelHeaderSize - kHeadSize)) return Refuse(msgHigh, msg);
    width = Le16(h + kCelWidthAt);
    height = Le16(h + kCelHeightAt);
  } else {
    if (!ReadAll(s, h + kHeadSize, kFliHeaderSize - kHeadSize)) return Refuse(msgHigh, msg);
    width = Le16(h + kFliWidthAt);
    height = Le16(h + kFliHeightAt);
    // Chunks in front of the first frame are stepped over by their size.
    for (;;) {
      const std::uint32_t start = s->GetPos();
      std::uint8_t head[kHeadSize];
      if (!ReadAll(s, head, sizeof head)) return Refuse(msgHigh, msg);
      if (Le16(head + 4) == kFliFrameType) {
        subChunks = Le16(head + kFrameCountAt);
        break;
      }
      const std::uint32_t size = Le32(head);
      // A size below the head's own length is refused, since a size of 0 would lead back to the
      // same chunk for ever.
      if (size < kHeadSize || !SeekWithin(s, std::uint64_t{start} + size))
        return Refuse(msgHigh, msg);
    }
  }
  // Every header depth is read as 8 bits: the decoders write a byte a pixel.
  constexpr std::uint32_t kBits = 8;
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(width, height, kBits);
  if (!b) return Refuse(msgHigh, msg);
  img_dlg::TQRGBTable table;
  // The table is filled before either path runs, so entries that no colour packet sets still have
  // a value.
  img_dlg::MakeColorTable(kBits, table);

  bool ok = true;
  if (cel) {
    std::uint8_t rgb[3 * kEntries];
    // A CEL has its 256 colours directly behind the header, in 64 levels. A short table refuses
    // the file, whereas short pixel rows do not.
    ok = ReadAll(s, rgb, sizeof rgb);
    for (std::uint32_t i = 0; ok && i < kEntries; ++i)
      table[i] = {static_cast<std::uint8_t>(rgb[3 * i + 2] * kLevelFactor),
                  static_cast<std::uint8_t>(rgb[3 * i + 1] * kLevelFactor),
                  static_cast<std::uint8_t>(rgb[3 * i] * kLevelFactor), 0};
    for (std::uint32_t y = 0; ok && y < height; ++y)
      if (s->RdBin(width, TopRow(b, y), width) != width) break;  // short pixel data stays 0
  } else {
    CFliDecoder decoder(b, table);
    ok = DecodeFrame(s, subChunks, decoder);
  }
  if (!ok) {
    rtbase::StorageFree(b);
    return Refuse(msgHigh, msg);
  }
  // Done last, because both paths change only the separate table while they read.
  std::memcpy(img_dlg::GetColorAddr(b), table.data(), img_dlg::GetColorSize(b));
  return SizeResult(b, s);
}

}  // namespace img_cbmp
