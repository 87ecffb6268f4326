// Windows bitmap files and bare packed bitmaps: the reader (plain rows,
// RLE8 and RLE4) and the writer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/codecs.h"
#include "dv_pict/dialogs.h"

namespace img_cbmp {

using namespace io;
using img_dlg::TPackedBitmap;

namespace {

constexpr char kMagic[] = "BM";
constexpr std::uint32_t kInfoSize = img_dlg::kHeaderSize;
// Limits the colour count a header may claim, and so the table read from the file to 256 entries.
constexpr std::uint32_t kMaxColours = 256;
// Plain pixel data moves in pieces of this size.
constexpr std::uint32_t kPiece = 32768;
// RLE escape codes (after a 0 count).
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

bool ReadableDepth(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
// Depths above 8 have no table of their own, so an entry count of 0 stays 0 for them.
std::uint32_t FullTable(std::uint32_t bits) { return bits <= 8 ? 1u << bits : 0; }

// Reads n bytes in pieces.
void ReadPieces(vstream::CStream* s, std::uint8_t* to, std::size_t n) {
  while (n > 0) {
    const std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::size_t>(n, kPiece));
    // A short read ends the loop without an error. Rows that were not reached keep the zeros of
    // AllocPackedBitmap.
    if (s->RdBin(piece, to, piece) != piece) return;
    to += piece;
    n -= piece;
  }
}

// The run-length codes of 8 and 4 bits, writing only inside the bitmap.
class RleDecoder {
 public:
  RleDecoder(TPackedBitmap* b, vstream::CStream* s, bool nibbles)
      : bits_(img_dlg::GetBitmapAddr(b)), bpl_(img_dlg::GetBPL(b)), height_(img_dlg::GetDepth(b)),
        nibbles_(nibbles) {
    in_.Init(s);
  }
  ~RleDecoder() { in_.Done(); }

  // Reads pairs of count and value until the bitmap is full, the end code comes or the data run
  // out. With a count of 0 the value is a code: end of line, end of bitmap, a move, or from 3
  // upwards the number of literal pixels.
  void Run() {
    while (y_ < height_) {
      const std::uint8_t n = in_.GetByte();
      const std::uint8_t v = in_.GetByte();
      if (!in_.delivered) return;
      if (n > 0) {
        // In the 4-bit form the two halves of the value alternate, high half first: count 5 with
        // 0x1A gives 1, A, 1, A, 1.
        for (std::uint32_t i = 0; i < n; ++i) Put(nibbles_ ? (i & 1 ? v & 0x0F : v >> 4) : v);
        continue;
      }
      if (v == kEndOfBitmap) return;
      if (v == kEndOfLine) {
        NextRows(1);
        x_ = 0;
      } else if (v == kDelta) {
        const std::uint8_t dx = in_.GetByte();
        const std::uint8_t dy = in_.GetByte();
        if (!in_.delivered) return;
        // A move only shifts the position; the pixels it passes over keep their zeros.
        x_ += dx;
        NextRows(dy);
      } else if (!Literal(v)) {
        return;
      }
    }
  }

 private:
  // Literal pixels, padded to a 16-bit boundary in the file.
  bool Literal(std::uint32_t count) {
    // The file bytes these pixels take decide about the padding: 5 pixels of 4 bits take 3 bytes,
    // so one more is skipped, while 7 take 4 and need none.
    const std::uint32_t bytes = nibbles_ ? (count + 1) / 2 : count;
    for (std::uint32_t i = 0; i < count; ++i) {
      // In the 4-bit form a new byte is fetched only for even pixels; the odd one uses the low
      // half still held in in_.current.
      if (!nibbles_ || (i & 1) == 0) {
        in_.GetByte();
        if (!in_.delivered) return false;
      }
      Put(nibbles_ ? (i & 1 ? in_.current & 0x0F : in_.current >> 4) : in_.current);
    }
    if (bytes & 1) in_.GetByte();
    return in_.delivered;
  }
  // y_ may pass the last row after a large move. Put then drops the pixels and the loop in Run
  // ends.
  void NextRows(std::uint32_t n) {
    y_ += n;
    for (std::uint32_t i = 0; i < n; ++i) img_dlg::UpdateBarGraph();
  }
  // One pixel at the position, which moves on; pixels outside the row or
  // the bitmap are dropped.
  void Put(std::uint8_t v) {
    // x_ has 64 bits, so a long row without an end-of-line code cannot wrap round to the row's
    // start. The limit is bpl_, so surplus pixels may fall into the row's padding but not into the
    // next row.
    const std::uint64_t byte = nibbles_ ? x_ / 2 : x_;
    if (y_ < height_ && byte < bpl_) {
      std::uint8_t& p = bits_[std::size_t{bpl_} * y_ + byte];
      if (!nibbles_)
        p = v;
      else if (x_ & 1)
        p = static_cast<std::uint8_t>((p & 0xF0) | v);
      else
        p = static_cast<std::uint8_t>((p & 0x0F) | v << 4);
    }
    ++x_;
  }

  img_dlg::CDataBuffer in_;
  std::uint8_t* bits_;
  std::uint32_t bpl_, height_;
  bool nibbles_;
  std::uint64_t x_ = 0;
  std::uint32_t y_ = 0;
};

// Swaps rows from both ends towards the middle. With 5 rows, 0 changes with 4 and 1 with 3, while
// row 2 stays.
void TurnOver(TPackedBitmap* b) {
  const std::uint32_t bpl = img_dlg::GetBPL(b), h = img_dlg::GetDepth(b);
  std::vector<std::uint8_t> tmp(bpl);
  std::uint8_t* bits = img_dlg::GetBitmapAddr(b);
  for (std::uint32_t i = 0; i < h / 2; ++i) {
    std::uint8_t* a = bits + std::size_t{bpl} * i;
    std::uint8_t* z = bits + std::size_t{bpl} * (h - 1 - i);
    std::memcpy(tmp.data(), a, bpl);
    std::memcpy(a, z, bpl);
    std::memcpy(z, tmp.data(), bpl);
  }
}

}  // namespace

TOBitmap* RdBMP(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  std::uint8_t h[kBmpFileHeaderSize];
  if (!ReadAll(s, h, sizeof h) || std::memcmp(h, kMagic, 2) != 0) return Refuse(msgHigh, msg);
  // Bytes 10 to 13 of the file header give the position of the pixels, counted from the start of
  // the file.
  return RdDIB(s, Le32(h + 10), false, msgHigh, msg);
}

// A bare bitmap has no file header to name the pixel position; the 0 makes RdDIB take the pixels
// directly after the colour table.
TOBitmap* RdPackedDIB(vstream::CStream* s, std::uint32_t msgHigh, char* msg) { return RdDIB(s, 0, false, msgHigh, msg); }

// The stream must stand at the info header. With icon set, the height is halved and the pixels are
// read from where the table ends, so dataOffset is not used.
TOBitmap* RdDIB(vstream::CStream* s, std::uint32_t dataOffset, bool icon, std::uint32_t msgHigh, char* msg) {
  const std::uint32_t start = s->GetPos();
  std::uint8_t h[kInfoSize] = {};
  if (!ReadAll(s, h, 4)) return Refuse(msgHigh, msg);
  const std::uint32_t headerSize = Le32(h);
  bool core = false;
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = kBmpNone, used = 0;
  if (headerSize == kInfoSize) {
    if (!ReadAll(s, h + 4, kInfoSize - 4)) return Refuse(msgHigh, msg);
    // The sign matters: a negative height marks rows stored from the top down. The older core
    // header below has unsigned 16-bit sides and cannot express that.
    width = static_cast<std::int32_t>(Le32(h + 4));
    height = static_cast<std::int32_t>(Le32(h + 8));
    bits = Le16(h + 14);
    compression = Le32(h + 16);
    used = Le32(h + 32);
  } else if (headerSize == kBmpCoreHeaderSize) {
    if (!ReadAll(s, h + 4, kBmpCoreHeaderSize - 4)) return Refuse(msgHigh, msg);
    core = true;
    width = Le16(h + 4);
    height = Le16(h + 6);
    bits = Le16(h + 10);
  } else {
    return Refuse(msgHigh, msg);
  }
  bool topDown = false;
  if (icon) {
    // An icon's height counts the colour picture and its mask together, so 64 stands for 32 rows
    // of picture.
    height = static_cast<std::uint32_t>(height) >> 1;
  } else if (height < 0) {
    topDown = true;
    // In 64 bits even the lowest 32-bit height can be negated; AllocPackedBitmap then refuses the
    // result as too large.
    height = -height;
  }
  if (!ReadableDepth(bits) || used > kMaxColours || width <= 0 || height <= 0) return Refuse(msgHigh, msg);

  // The colour table (or the masks) as the file gives it.
  const bool masks = (bits == 16 || bits == 32) && compression == kBmpBitFields;
  // A count of 0 in the header means the full table for the depth.
  std::uint32_t entries = used ? used : FullTable(bits);
  std::uint32_t tableBytes = entries * (core ? 3 : 4);
  // For 16 and 32 bits the count is 0 even though the masks follow, so their size is set here.
  if (masks && used == 0) tableBytes = img_dlg::kMaskTableSize;
  std::vector<std::uint8_t> table(tableBytes);
  if (tableBytes && !ReadAll(s, table.data(), tableBytes)) return Refuse(msgHigh, msg);

  TPackedBitmap* b = img_dlg::AllocPackedBitmap(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                                bits, masks ? w32::BI_BITFIELDS : w32::BI_RGB);
  if (!b) return Refuse(msgHigh, msg);
  if (masks) {
    std::memcpy(img_dlg::GetColorAddr(b), table.data(), std::min<std::size_t>(table.size(), img_dlg::kMaskTableSize));
  } else if (bits <= 8) {
    // A file may list more colours than its depth can address. With 4 bits and 256 listed, all 256
    // are read, which keeps the stream position right, but only 16 fit the bitmap's table.
    entries = std::min(entries, FullTable(bits));
    for (std::uint32_t i = 0; i < entries; ++i) {
      std::uint8_t* e = Entry(b, i);
      std::memcpy(e, table.data() + i * (core ? 3 : 4), 3);
      // Core entries have three bytes in the file and four in memory; the fourth is set to 0.
      e[3] = core ? 0 : table[i * 4 + 3];
    }
  }

  if (!icon) {
    const std::uint64_t at = dataOffset ? dataOffset : std::uint64_t{start} + headerSize + tableBytes;
    if (!SeekWithin(s, at)) {
      // From here on a refusal must free the bitmap first, as Refuse is not given it.
      rtbase::StorageFree(b);
      return Refuse(msgHigh, msg);
    }
    dataOffset = static_cast<std::uint32_t>(at);
  }
  img_dlg::SetBarGraph(img_dlg::GetDepth(b));

  if (compression == kBmpRLE8 || compression == kBmpRLE4) {
    // The decoder is a temporary, so its destructor finishes with the input buffer at the end of
    // this statement, before Result gets the stream.
    RleDecoder(b, s, compression == kBmpRLE4).Run();
  } else {
    const std::uint32_t bpl = img_dlg::GetBPL(b), rows = img_dlg::GetDepth(b);
    // The row length is judged from the data left in the file, since some files have rows not
    // padded to 4 bytes. Ten rows of 3 pixels at 24 bits take 120 bytes when padded; with only 90
    // left, fileRow is 9 and the rows are read singly.
    const std::uint32_t fileRow = icon ? bpl : (s->Size() - dataOffset) / rows;
    std::uint8_t* bitsAddr = img_dlg::GetBitmapAddr(b);
    if (fileRow % 4 == 0) {
      ReadPieces(s, bitsAddr, std::size_t{bpl} * rows);
    } else {
      std::vector<std::uint8_t> row(fileRow);
      for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint32_t got = s->RdBin(fileRow, row.data(), fileRow);
        // Bytes beyond the bitmap's row are dropped, and missing ones stay zero.
        std::memcpy(bitsAddr + std::size_t{bpl} * y, row.data(), std::min({got, fileRow, bpl}));
        img_dlg::UpdateBarGraph();
        if (got < fileRow) break;
      }
    }
  }
  // The packed bitmap keeps its bottom row first with a positive height, so a top-down picture is
  // turned once all its pixels are in place.
  if (topDown) TurnOver(b);
  return Result(b, bits, s, compression);
}

bool WrBMP(vstream::CStream* s, const TPackedBitmap* b, std::uint32_t msgHigh, char* msg) {
  // The message is emptied first, so a null bitmap gives false without a text.
  ClearMessage(msgHigh, msg);
  if (!b) return false;
  const std::uint32_t bits = img_dlg::GetBPP(b);
  const bool masks = PixelMasks(b) != nullptr;
  // The offset written to the file header includes this size, so it must match the table bytes
  // written further down.
  const std::uint32_t table = bits <= 8 || masks ? img_dlg::GetColorSize(b) : 0;
  const std::uint32_t data = img_dlg::GetDataSize(b);
  const std::uint32_t offset = kBmpFileHeaderSize + kInfoSize + table;

  std::uint8_t h[kBmpFileHeaderSize] = {'B', 'M'};
  Put32(h + 2, data + offset);
  Put32(h + 10, offset);
  WriteAll(s, h, sizeof h);
  if (s->IOresult() != 0) return false;

  // Fields not set below stay 0; for the number of colours that means the full table, which is
  // what is written.
  std::uint8_t info[kInfoSize] = {};
  Put32(info, kInfoSize);
  Put32(info + 4, img_dlg::GetWidth(b));
  // The height is positive, so the rows can go out in the order they have in memory, bottom row
  // first.
  Put32(info + 8, img_dlg::GetDepth(b));
  Put16(info + 12, 1);
  Put16(info + 14, bits);
  Put32(info + 16, masks ? kBmpBitFields : kBmpNone);
  Put32(info + 20, data);
  WriteAll(s, info, sizeof info);
  if (s->IOresult() != 0) return false;

  if (table) WriteAll(s, img_dlg::GetColorAddr(b), table);
  img_dlg::SetBarGraph(img_dlg::GetDepth(b));
  const std::uint8_t* p = img_dlg::GetBitmapAddr(b);
  for (std::uint32_t done = 0; done < data;) {
    const std::uint32_t piece = std::min(kPiece, data - done);
    WriteAll(s, p + done, piece);
    done += piece;
  }
  return true;
}

}  // namespace img_cbmp
