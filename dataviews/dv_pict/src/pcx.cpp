// PCX files: the reader (one plane of 1, 2, 4 or 8 bits, three planes of
// 1 or 8 bits, four planes of 1 bit) and the writer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/codecs.h"
#include "dv_pict/dialogs.h"

namespace img_cbmp {

using namespace io;

namespace {

// Converts between PCX streams and packed bitmaps in both directions. RdPCX checks the header,
// derives a bitmap depth and a Layout from its plane and bit counts, fills the colour table, then
// decodes one line at a time and lets StoreLine turn it into a bitmap row. WrPCX builds the header
// in memory, refuses what its 16-bit fields cannot state before any byte goes out, and then writes
// header, run-length data and, for 8 bits, a palette at the end. Both reach the header through the
// same offsets.
constexpr std::uint32_t kEncodingRL = 1;
// The header stores the last column and row rather than a count, so a side of 0x10000 still fits
// as 0xFFFF.
constexpr std::uint32_t kMaxPcxSide = 0x10000, kMaxPcxLine = 0xFFFF;
constexpr std::uint32_t kMapEntries = 16;
constexpr std::uint32_t kPaletteEntries = 256;
// Header fields.
constexpr std::uint32_t kVersionAt = 1, kEncodingAt = 2, kBitsAt = 3, kXMinAt = 4, kYMinAt = 6, kXMaxAt = 8,
                        kYMaxAt = 10, kMapAt = 16, kPlanesAt = 65, kLineAt = 66;

// How the lines of a file become bitmap rows.
enum class Layout { kBytes, kTwoBits, kPlanes8, kBitPlanes };

// The 4-bit index whose bit k is the pixel's bit in plane k.
std::uint8_t PlaneIndex(const std::uint8_t* line, std::uint32_t bpl, std::uint32_t planes, std::uint32_t x) {
  // Pixel x = 10 lies in byte 1 of each plane at shift 5. If planes 0 and 2 have that bit set and
  // plane 1 does not, the result is 1 + 4 = 5.
  std::uint8_t v = 0;
  for (std::uint32_t k = 0; k < planes; ++k)
    v |= static_cast<std::uint8_t>(((line[k * bpl + x / 8] >> (7 - x % 8)) & 1) << k);
  return v;
}

// The line holds its planes one after another, bpl bytes each. Each layout stops at the shorter of
// the bitmap's width and the file's line, so a bpl that disagrees with the width neither reads
// past the line nor writes past the row.
void StoreLine(Layout layout, const std::uint8_t* line, std::uint32_t bpl, std::uint32_t planes, std::uint8_t* row,
               std::uint32_t width, std::uint32_t usedBytes) {
  switch (layout) {
    case Layout::kBytes:
      if (bpl) std::memcpy(row, line, std::min(bpl, usedBytes));  // no line at all for 0
      break;
    case Layout::kTwoBits:
      // Four pixels share a byte, leftmost in the high bits: x = 5 takes byte 1 shifted right by
      // 4.
      for (std::uint32_t x = 0; x < width && x / 4 < bpl; ++x)
        OrNibble(row, x, static_cast<std::uint8_t>((line[x / 4] >> (6 - 2 * (x % 4))) & 3));
      break;
    case Layout::kPlanes8:
      // The file's planes come in the order red, green, blue, while the bitmap keeps blue first in
      // each pixel.
      for (std::uint32_t x = 0; x < width && x < bpl; ++x) {
        row[3 * x] = line[2 * bpl + x];
        row[3 * x + 1] = line[bpl + x];
        row[3 * x + 2] = line[x];
      }
      break;
    case Layout::kBitPlanes:
      for (std::uint32_t x = 0; x < width && x / 8 < bpl; ++x) OrNibble(row, x, PlaneIndex(line, bpl, planes, x));
      break;
  }
}

}  // namespace

TOBitmap* RdPCX(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  std::uint8_t h[kPcxHeaderSize];
  const std::uint32_t size = s->Size();
  if (size <= kPcxHeaderSize || !ReadAll(s, h, sizeof h) || (h[0] != kPcxMaker && h[0] != kPcxMakerAlt))
    return Refuse(msgHigh, msg);
  const std::uint32_t bits = h[kBitsAt], planes = h[kPlanesAt], bpl = Le16(h + kLineAt);
  const std::uint32_t xmin = Le16(h + kXMinAt), xmax = Le16(h + kXMaxAt);
  const std::uint32_t ymin = Le16(h + kYMinAt), ymax = Le16(h + kYMaxAt);
  // The sides are unsigned differences, so reversed corners would wrap to huge values. Corners 0
  // and 639 give 640 pixels.
  if (xmax < xmin || ymax < ymin) return Refuse(msgHigh, msg);

  std::uint32_t depth = 0;
  Layout layout = Layout::kBytes;
  if (planes == 1 && (bits == 1 || bits == 4 || bits == 8)) {
    depth = bits;
  } else if (planes == 1 && bits == 2) {
    depth = 4;  // shown with the header's colours
    layout = Layout::kTwoBits;
  } else if (planes == 3 && bits == 8) {
    depth = 24;
    layout = Layout::kPlanes8;
  } else if ((planes == 3 || planes == 4) && bits == 1) {
    depth = 4;  // three planes: plane 3 stays 0
    layout = Layout::kBitPlanes;
  } else {
    return Refuse(msgHigh, msg);
  }

  TPackedBitmap* b = img_dlg::AllocPackedBitmap(xmax - xmin + 1, ymax - ymin + 1, depth);
  if (!b) return Refuse(msgHigh, msg);
  // The colours: those of the file, the standard table of the depth where
  // it has none.
  if (depth <= 8) StandardTable(b);
  if (h[kVersionAt] != kPcxVersionNoPalette) {
    if (depth == 1) {
      // A 1-bit image becomes black for 0 and white for 1; the header's colour map is not
      // consulted.
      std::memset(Entry(b, 0), 0, 4);
      std::memset(Entry(b, 1), 255, 4);
    } else if (depth == 4) {
      TriplesToTable(b, h + kMapAt, kMapEntries);
    } else if (depth == 8 && size >= kPcxHeaderSize + kPcxPaletteBytes + 1) {
      // The 256-colour palette is found by counting back from the end of the stream. Unless the
      // mark byte and the full palette are both read, the standard table stays in place.
      std::uint8_t mark = 0;
      std::vector<std::uint8_t> rgb(kPcxPaletteBytes);
      s->Seek(size - kPcxPaletteBytes - 1);
      if (ReadAll(s, &mark, 1) && mark == kPcxPaletteMark && ReadAll(s, rgb.data(), kPcxPaletteBytes))
        TriplesToTable(b, rgb.data(), kPaletteEntries);
      // The probe left the stream near its end, and the pixel data begins right after the header.
      s->Seek(kPcxHeaderSize);
    }
  }

  const std::uint32_t width = img_dlg::GetWidth(b), height = img_dlg::GetDepth(b);
  // Five pixels of 4 bits need (20 + 7) / 8 = 3 bytes.
  const std::uint32_t usedBytes = (width * depth + 7) / 8;  // the row without its padding
  img_dlg::SetBarGraph(height);
  // Lines are at most 4 planes of 65535 bytes.
  std::vector<std::uint8_t> line(std::size_t{planes} * bpl);
  img_dlg::CRLDecoder in(s);
  for (std::uint32_t y = 0; y < height; ++y) {
    // A line that breaks off early then ends in zeros instead of the previous line's pixels.
    std::fill(line.begin(), line.end(), 0);
    const bool whole = in.ReadLine(line.data(), static_cast<std::uint32_t>(line.size()));
    StoreLine(layout, line.data(), bpl, planes, TopRow(b, y), width, usedBytes);
    img_dlg::UpdateBarGraph();
    // The partial line has already been stored. A truncated file therefore still yields a bitmap
    // with the rows decoded so far.
    if (!whole) break;
  }
  return Result(b, depth, s, h[kEncodingAt]);
}

bool WrPCX(vstream::CStream* s, const TPackedBitmap* b, std::uint32_t msgHigh, char* msg) {
  ClearMessage(msgHigh, msg);
  if (!b) return false;
  const std::uint32_t bits = img_dlg::GetBPP(b), width = img_dlg::GetWidth(b), height = img_dlg::GetDepth(b);
  std::uint8_t h[kPcxHeaderSize] = {};
  h[0] = kPcxMaker;
  h[kVersionAt] = kPcxVersion;
  h[kEncodingAt] = kEncodingRL;
  Put16(h + kXMaxAt, width - 1);
  Put16(h + kYMaxAt, height - 1);
  std::uint32_t planes = 0, bpl = 0;
  if (bits == 1 || bits == 4 || bits == 8) {
    planes = 1;
    h[kBitsAt] = static_cast<std::uint8_t>(bits);
    bpl = img_dlg::CalcBPL16(width, bits);
  } else if (bits == 16 || bits == 24 || bits == 32) {
    planes = 3;
    h[kBitsAt] = 8;
    // Rounds up to an even length, so a width of 5 gives 6 bytes per plane.
    bpl = (width + 1) & ~1u;
  }
  // The header states sides and line lengths in 16 bits.
  if (planes == 0 || width > kMaxPcxSide || height > kMaxPcxSide || bpl > kMaxPcxLine)
    return Unwritable(msgHigh, msg);
  h[kPlanesAt] = static_cast<std::uint8_t>(planes);
  Put16(h + kLineAt, bpl);
  if (bits == 4)
    for (std::uint32_t i = 0; i < kMapEntries; ++i) {
      // Table entries hold blue, green, red and the file wants red first, hence the reversed
      // indexes.
      const std::uint8_t* e = Entry(b, i);
      h[kMapAt + 3 * i] = e[2];
      h[kMapAt + 3 * i + 1] = e[1];
      h[kMapAt + 3 * i + 2] = e[0];
    }
  WriteAll(s, h, sizeof h);
  if (s->IOresult() != 0) return false;

  img_dlg::SetBarGraph(height);
  const std::uint8_t* top = TopRow(b, 0);
  const std::uint32_t stride = img_dlg::GetBPL(b);
  // Stored depths go out as they are, while 16, 24 and 32 bits are written as three 8-bit planes,
  // for which the encoder also needs the pixel masks.
  if (planes == 1) {
    img_dlg::WrRLcode(s, top, height, stride, bpl);
  } else {
    img_dlg::WrRLcode3(s, top, bpl, height, bits, stride, PixelMasks(b));
  }
  if (bits == 8) {
    // This block has to be the last thing written, because RdPCX locates it from the end of the
    // stream.
    std::uint8_t tail[1 + kPcxPaletteBytes] = {kPcxPaletteMark};
    for (std::uint32_t i = 0; i < kPaletteEntries; ++i) {
      const std::uint8_t* e = Entry(b, i);
      tail[1 + 3 * i] = e[2];
      tail[2 + 3 * i] = e[1];
      tail[3 + 3 * i] = e[0];
    }
    WriteAll(s, tail, sizeof tail);
    return s->IOresult() == 0;
  }
  return true;
}

}  // namespace img_cbmp
