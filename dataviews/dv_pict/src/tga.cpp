// Targa files: the reader of image types 1, 2 and 3 and their run-length
// forms 9, 10 and 11. Rows are placed top-down or bottom-up and mirrored
// as the descriptor says; packets stop at the end of their row.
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

// Header fields.
constexpr std::uint32_t kIdLengthAt = 0, kMapTypeAt = 1, kImageTypeAt = 2, kMapFirstAt = 3,
                        kMapLengthAt = 5, kMapEntryAt = 7, kWidthAt = 12, kHeightAt = 14,
                        kDepthAt = 16, kDescriptorAt = 17;
constexpr std::uint8_t kMapPresent = 1;
enum : std::uint8_t {
  kMapped = 1,
  kTrueColour = 2,
  kGrey = 3,
  kRleMapped = 9,
  kRleTrueColour = 10,
  kRleGrey = 11
};
constexpr std::uint8_t kRightToLeft = 0x10, kTopFirst = 0x20;
// A packet head of this value or more repeats one element.
constexpr std::uint8_t kRunHead = 128;
// Elements of the longest packet.
constexpr std::uint32_t kMaxPacket = 128;
constexpr std::uint32_t kFifteenBits = 15, kSixteenBits = 16;
constexpr std::uint32_t kEntries = 256;

// Bytes of one colour map entry by its declared size (15 and 16 bits as
// 5-5-5, 32 bits with an alpha byte that is dropped; others as 3 bytes).
std::uint32_t EntryBytes(std::uint32_t bits) {
  switch (bits) {
  case kFifteenBits:
  case kSixteenBits:
    return 2;
  case 32:
    return 4;
  default:
    return 3;
  }
}

vgr::TRGBQuad MapEntry(const std::uint8_t* p, std::uint32_t bytes) {
  if (bytes == 2) {
    const std::uint32_t v = Le16(p);
    const auto five = [](std::uint32_t f) { return static_cast<std::uint8_t>(f << 3 | f >> 2); };
    return {five(v & 0x1F), five(v >> 5 & 0x1F), five(v >> 10 & 0x1F), 0};
  }
  return {p[0], p[1], p[2], 0};
}

// Mirrors a row of width pixels of the depth in place.
void Mirror(std::uint8_t* row, std::uint32_t width, std::uint32_t bits) {
  const auto get = [&](std::uint32_t x) -> std::uint32_t {
    if (bits == 1) return row[x / 8] >> (7 - x % 8) & 1;
    return row[x / 2] >> (x & 1 ? 0 : 4) & 0x0F;
  };
  const auto set = [&](std::uint32_t x, std::uint32_t v) {
    if (bits == 1) {
      const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x % 8));
      row[x / 8] = static_cast<std::uint8_t>(v ? row[x / 8] | m : row[x / 8] & ~m);
    } else {
      const std::uint32_t shift = x & 1 ? 0 : 4;
      row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | v << shift);
    }
  };
  for (std::uint32_t a = 0, z = width - 1; a < z; ++a, --z) {
    if (bits < 8) {
      const std::uint32_t va = get(a), vz = get(z);
      set(a, vz);
      set(z, va);
    } else {
      const std::uint32_t n = bits / 8;
      for (std::uint32_t i = 0; i < n; ++i)
        std::swap(row[a * n + i], row[z * n + i]);
    }
  }
}

}  // namespace

TOBitmap* RdTGA(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  if (s->Size() <= kTgaMinFileSize) return Refuse(msgHigh, msg);
  std::uint8_t h[kTgaHeaderSize];
  if (!ReadAll(s, h, sizeof h)) return nullptr;
  const std::uint8_t type = h[kImageTypeAt];
  if (type != kMapped && type != kTrueColour && type != kGrey && type != kRleMapped &&
      type != kRleTrueColour && type != kRleGrey)
    return nullptr;
  const bool runLength = type >= kRleMapped;
  const std::uint32_t width = Le16(h + kWidthAt), height = Le16(h + kHeightAt), depth = h[kDepthAt];
  const bool map = h[kMapTypeAt] == kMapPresent;
  const std::uint32_t first = Le16(h + kMapFirstAt), length = Le16(h + kMapLengthAt);
  const std::uint32_t entryBytes = EntryBytes(h[kMapEntryAt]);
  const std::uint32_t mapBytes = map && length > first ? (length - first) * entryBytes : 0;
  if (!SeekWithin(s, std::uint64_t{kTgaHeaderSize} + h[kIdLengthAt])) return nullptr;

  const std::uint32_t bits = depth == kFifteenBits ? kSixteenBits : depth;
  // Rows: an element is a byte for depths 1 and 8, a pixel otherwise; a
  // row of depth 4 reads nothing.
  const std::uint32_t element = bits <= 8 ? 1 : bits / 8;
  const std::uint32_t rowBytes = (width * bits + 7) / 8;  // 16-bit sides: no overflow
  const bool readable = bits != 4;
  // A file too short for its rows ends with null anyway: it is told before
  // the bitmap is allocated. A run-length row takes a packet for every 128
  // elements at least.
  const std::uint64_t packets = (rowBytes / element + kMaxPacket - 1) / kMaxPacket;
  const std::uint64_t least =
      readable ? std::uint64_t{height} * (runLength ? packets * (1 + element) : rowBytes) : 0;
  if (std::uint64_t{s->GetPos()} + mapBytes + least > s->Size()) return nullptr;
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(width, height, bits);
  if (!b) return nullptr;
  const auto fail = [&]() -> TOBitmap* {
    rtbase::StorageFree(b);
    return nullptr;
  };

  // The colour table; the map of a true-colour picture is passed over.
  std::vector<std::uint8_t> mapData(mapBytes);
  if (mapBytes && !ReadAll(s, mapData.data(), mapBytes)) return fail();
  if (bits == 1 || bits == 8) {
    img_dlg::TQRGBTable table{};
    if (map) {
      const std::uint32_t room = bits == 1 ? 2 : kEntries;
      for (std::uint32_t i = first, k = 0; i < length && i < room; ++i, ++k)
        table[i] = MapEntry(mapData.data() + k * entryBytes, entryBytes);
    } else if (bits == 1) {
      img_dlg::MakeColorTable(1, table);
    } else {
      img_dlg::MakeGrayTable(8, table);
    }
    std::memcpy(img_dlg::GetColorAddr(b), table.data(), img_dlg::GetColorSize(b));
  }

  const bool topFirst = h[kDescriptorAt] & kTopFirst, mirror = h[kDescriptorAt] & kRightToLeft;
  img_dlg::CDataBuffer in;
  in.Init(s);
  img_dlg::SetBarGraph(height);
  std::uint8_t value[4] = {};
  std::uint32_t run = 0, literal = 0;  // elements of the current packet still due
  for (std::uint32_t i = 0; i < height; ++i) {
    std::uint8_t* row = TopRow(b, topFirst ? i : height - 1 - i);
    if (readable && !runLength) {
      in.BufferRead(row, rowBytes);
      if (!in.delivered) return fail();
    } else if (readable) {
      for (std::uint32_t at = 0; at < rowBytes; at += element) {
        if (run == 0 && literal == 0) {
          const std::uint8_t head = in.GetByte();
          if (!in.delivered) return fail();
          if (head >= kRunHead) {
            run = head - kRunHead + 1;
            in.BufferRead(value, element);
          } else {
            literal = head + 1u;
          }
        }
        if (run) {
          std::memcpy(row + at, value, element);
          --run;
        } else {
          in.BufferRead(row + at, element);
          --literal;
        }
        if (!in.delivered) return fail();
      }
      // A packet stops at the end of its row: the rest of a literal packet
      // is passed over.
      for (; literal > 0; --literal) {
        std::uint8_t skip[4];
        in.BufferRead(skip, element);
      }
      run = 0;
    }
    if (mirror) Mirror(row, width, bits);
    img_dlg::UpdateBarGraph();
  }
  return Result(b, depth, s, runLength ? kTgaRunLength : kTgaPlain);
}

}  // namespace img_cbmp
