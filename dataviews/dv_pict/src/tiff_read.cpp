// The TIFF reader (see dv_pict/tiff.h): the header and directory in either
// byte order, the strip list, and the uncompressed, LZW and PackBits strips
// through one row output; CCITT strips go to ccitt.cpp.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/ccitt.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/images.h"
#include "dv_pict/tiff.h"
#include "lzw.h"

namespace img_cbmp {

using namespace io;

// Kept apart by name: the library is built in merged translation units.
namespace tiff_read {
namespace {

constexpr std::uint32_t kSinglePieceBytes = 65280;  // row groups of a single uncompressed strip
// Buffer size for strips of a multi-strip or tiled file, and the read step in DecodeLzw. Strips
// longer than this arrive over several reads.
constexpr std::uint32_t kPieceBytes = 32768;        // pieces of other strip data
constexpr std::uint32_t kColours = 256;
constexpr std::uint32_t kCmykSamples = 4;
constexpr std::uint32_t kRgbBytes = 3;
constexpr std::uint8_t kPackBitsSkip = 0x80;
constexpr std::uint8_t kPackBitsLiteralLast = 0x7F;
// A run code n above 0x80 stands for 257 - n copies of the next byte: 255 gives 2 and 129 gives
// 128.
constexpr std::uint32_t kPackBitsRunBase = 257;
// The first byte of an old-style LZW strip, and the bit its second has.
constexpr std::uint8_t kOldLzwFirst = 0x00;
constexpr std::uint8_t kOldLzwSecondBit = 0x01;
constexpr std::uint32_t kLzwMinCodeSize = 8;
constexpr std::uint8_t kByteMask = 0xFF;
// Grey ramps of 16 and 256 levels.
constexpr std::uint32_t kGreyStep16 = 16;
constexpr std::uint32_t kSmallRampTop = 16;

// Byte order of the file.
struct TOrder {
  // Set once from the header's first two bytes. Every multi-byte number of the header and
  // directory has to go through U16 or U32, since Le16 and Le32 alone would misread a Motorola
  // file.
  bool motorola = false;
  std::uint32_t U16(const std::uint8_t* p) const { return motorola ? (p[0] << 8 | p[1]) : Le16(p); }
  std::uint32_t U32(const std::uint8_t* p) const {
    return motorola ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                    : Le32(p);
  }
};

// Gives 0 for a type it does not know. Values asks it only about BYTE and SHORT and takes 4 bytes
// for the rest, so its step through the data is never 0.
std::uint32_t TypeSize(std::uint32_t type) {
  switch (type) {
    case kTiffByte:
    case kTiffAscii:
      return 1;
    case kTiffShort:
      return 2;
    case kTiffLong:
      return 4;
    case kTiffRational:
      return 8;
    default:
      return 0;
  }
}

// One directory entry; absent tags have present false.
struct TTag {
  bool present = false;
  std::uint32_t type = 0;
  std::uint32_t count = 0;
  // The entry's last four bytes, kept in file order: either the value itself or the offset of the
  // values. Which of the two depends on type and count, so decoding waits for Scalar or Values.
  std::uint8_t raw[4] = {};
};

// The tags the reader uses.
struct TTags {
  TTag width, length, bitsPerSample, compression, photometric, fillOrder, stripOffsets, samplesPerPixel,
      rowsPerStrip, stripByteCounts, planar, predictor, colorMap, tileWidth, tileLength, tileOffsets,
      tileByteCounts;
  // Maps a tag number to its slot, or to null for tags the reader ignores. The caller fills the
  // slot in place, so if a tag occurs twice the later entry replaces the earlier one.
  TTag* Find(std::uint32_t tag) {
    switch (tag) {
      case kTagImageWidth: return &width;
      case kTagImageLength: return &length;
      case kTagBitsPerSample: return &bitsPerSample;
      case kTagCompression: return &compression;
      case kTagPhotometric: return &photometric;
      case kTagFillOrder: return &fillOrder;
      case kTagStripOffsets: return &stripOffsets;
      case kTagSamplesPerPixel: return &samplesPerPixel;
      case kTagRowsPerStrip: return &rowsPerStrip;
      case kTagStripByteCounts: return &stripByteCounts;
      case kTagPlanarConfiguration: return &planar;
      case kTagPredictor: return &predictor;
      case kTagColorMap: return &colorMap;
      case kTagTileWidth: return &tileWidth;
      case kTagTileLength: return &tileLength;
      case kTagTileOffsets: return &tileOffsets;
      case kTagTileByteCounts: return &tileByteCounts;
      default: return nullptr;
    }
  }
};

// Reads the values of a tag (BYTE, SHORT or LONG; other types give their
// 32-bit words), from the entry itself when they fit in it, else from the
// file. False when they lie outside the stream.
bool Values(vstream::CStream* s, const TOrder& o, const TTag& t, std::vector<std::uint32_t>& out) {
  out.clear();
  const std::uint32_t size = t.type == kTiffByte || t.type == kTiffShort ? TypeSize(t.type) : 4;
  // Counted in 64 bits because count comes from the file: 0x40000000 LONGs would wrap to 0 in 32
  // bits and pass for values held in the entry.
  const std::uint64_t bytes = std::uint64_t{t.count} * size;
  std::vector<std::uint8_t> data;
  const std::uint8_t* p = t.raw;
  // Four BYTEs, two SHORTs or one LONG fit in the entry. Three SHORTs take 6 bytes, so raw is then
  // an offset from the start of the stream. The range check comes before the resize, so a huge
  // count cannot ask for more memory than the stream has bytes.
  if (bytes > sizeof t.raw) {
    const std::uint64_t at = o.U32(t.raw);
    if (at + bytes > s->Size()) return false;
    data.resize(bytes);
    s->Seek(static_cast<std::uint32_t>(at));
    if (!ReadAll(s, data.data(), static_cast<std::uint32_t>(bytes))) return false;
    p = data.data();
  }
  out.resize(t.count);
  for (std::uint32_t i = 0; i < t.count; ++i, p += size)
    out[i] = size == 1 ? *p : size == 2 ? o.U16(p) : o.U32(p);
  return true;
}

// The first value of a scalar tag, or the default when it is absent.
std::uint32_t Scalar(const TOrder& o, const TTag& t, std::uint32_t absent) {
  // The type has to be respected because short values stand at the left of the field: a Motorola
  // SHORT 5 is 00 05 00 00, which U32 would give as 327680. The field is taken as the value
  // itself, so a tag whose values lie elsewhere needs Values instead.
  if (!t.present || t.count == 0) return absent;
  if (t.type == kTiffByte) return t.raw[0];
  if (t.type == kTiffShort) return o.U16(t.raw);
  return o.U32(t.raw);
}

bool StripType(const TTag& t) { return t.type == kTiffShort || t.type == kTiffLong; }

// Where decoded bytes go: rows of the bitmap from the top, or the rows of
// one tile; CMYK pixels become red, green, blue.
class CRowOutput {
 public:
  // Starts in strip mode, with rows running on from the top across strip ends. Follow has to run
  // here, because until then wanted_ is false and Put would refuse the first byte.
  CRowOutput(img_dlg::TPackedBitmap* b, std::uint32_t rowBytes, bool cmyk, bool predictor)
      : b_(b),
        width_(img_dlg::GetWidth(b)),
        height_(img_dlg::GetDepth(b)),
        bpl_(img_dlg::GetBPL(b)),
        fileRowBytes_(rowBytes),
        rowBytes_(rowBytes),
        cut_(std::min(rowBytes, img_dlg::GetBPL(b))),
        cmyk_(cmyk),
        predictor_(predictor) {
    Follow();
  }

  // The next bytes go to the tile at tile column and row.
  void StartTile(std::uint32_t column, std::uint32_t row, std::uint32_t tileWidth, std::uint32_t tileLength,
                 std::uint32_t tileRowBytes) {
    // Places the output for one tile and restarts its row count. The position fields must be set
    // before the closing Follow, which works out the row pointers from them.
    tiled_ = true;
    rowBytes_ = tileRowBytes;
    tileLength_ = tileLength;
    tileRowsDone_ = 0;
    line_ = std::uint64_t{row} * tileLength;
    pixelStart_ = std::uint64_t{column} * tileWidth;
    byteStart_ = std::uint64_t{column} * tileRowBytes;
    // Only the bytes of pixels inside the picture are stored.
    const std::uint64_t inside = byteStart_ < fileRowBytes_ ? fileRowBytes_ - byteStart_ : 0;
    // Tiles at the right edge reach past the picture. With 8-bit pixels, width 100 and tile width
    // 64, column 1 starts at byte 64, so inside is 36 and at most 36 of each 64 bytes are stored.
    // A tile wholly outside gets 0, and its bytes are counted but dropped.
    const std::uint64_t room = byteStart_ < bpl_ ? bpl_ - byteStart_ : 0;
    cut_ = static_cast<std::uint32_t>(std::min<std::uint64_t>({tileRowBytes, inside, room}));
    column_ = 0;
    ClearPixel();
    Follow();
  }

  // One decoded byte; false when no more are wanted.
  bool Put(std::uint8_t v) {
    // After the last row row_ is null, so this test must come before any store.
    if (!wanted_) return false;
    if (cmyk_) {
      PutCmyk(v);
    } else if (column_ < cut_) {
      row_[column_] = v;
    }
    // The column advances for dropped bytes too, since the row end is found by counting file
    // bytes, not stored ones.
    if (++column_ == rowBytes_) NextRow();
    return wanted_;
  }
  // Bytes as they stand; gives how many were taken.
  std::uint32_t PutBytes(const std::uint8_t* p, std::uint32_t n) {
    std::uint32_t taken = 0;
    // Each turn copies up to the end of the current row. column_ stays below rowBytes_ between
    // calls, so k is at least 1 and the loop moves on. CMYK goes through Put, because four file
    // bytes become three stored ones.
    while (taken < n && wanted_) {
      if (cmyk_) {
        Put(p[taken++]);
        continue;
      }
      const std::uint32_t k = std::min(n - taken, rowBytes_ - column_);
      // Testing column_ against cut_ first keeps the unsigned difference cut_ - column_ from
      // wrapping when the row has already passed its stored part.
      if (column_ < cut_) std::memcpy(row_ + column_, p + taken, std::min(k, cut_ - column_));
      column_ += k;
      taken += k;
      if (column_ == rowBytes_) NextRow();
    }
    return taken;
  }
  // A decoded string: copied at once while it ends within the row, else
  // byte by byte through the row ends. False when no more are wanted.
  bool PutString(const std::uint8_t* p, std::uint32_t n) {
    // The comparison with rowBytes_ is strict: a string that ends exactly at the row end must take
    // the PutBytes way, which calls NextRow. The fast way never changes rows.
    if (wanted_ && !cmyk_ && column_ + n < rowBytes_ && column_ + n <= cut_) {
      std::uint8_t* q = row_ + column_;
      for (std::uint32_t i = 0; i < n; ++i) q[i] = p[i];
      column_ += n;
      return true;
    }
    PutBytes(p, n);
    return wanted_;
  }
  bool Wanted() const { return wanted_; }
  // Counts rows of strips only and stays 0 for tiles, where NextRow counts tileRowsDone_ instead.
  std::uint32_t RowsDone() const { return rowsDone_; }

 private:
  // Whether bytes are still wanted, and where the current row's bytes go
  // (from the tile's first byte).
  void Follow() {
    // A tile stops at its own length or at the bottom of the picture, whichever comes first;
    // strips stop at the picture's height. This has to run after each change of line_, byteStart_
    // or the row counts, or the pointers go stale.
    wanted_ = tiled_ ? tileRowsDone_ < tileLength_ && line_ < height_ : rowsDone_ < height_;
    lineStart_ = wanted_ ? TopRow(b_, static_cast<std::uint32_t>(line_)) : nullptr;
    row_ = wanted_ ? lineStart_ + byteStart_ : nullptr;
  }
  void ClearPixel() {
    // The horizontal predictor starts anew with each row, so the left neighbour of the first pixel
    // counts as 0. Dropping a partly gathered pixel also keeps the samples in step.
    std::memset(previous_, 0, sizeof previous_);
    sample_ = 0;
  }
  void PutCmyk(std::uint8_t v) {
    // Gathers four samples before doing anything. The predictor is undone here because the
    // differences are between CMYK samples and could not be undone after the change to RGB. The
    // sums wrap at 256: 250 + 10 gives 4.
    samples_[sample_++] = v;
    if (sample_ < kCmykSamples) return;
    sample_ = 0;
    if (predictor_)
      for (std::uint32_t i = 0; i < kCmykSamples; ++i) samples_[i] = static_cast<std::uint8_t>(samples_[i] + previous_[i]);
    std::memcpy(previous_, samples_, sizeof previous_);
    // column_ still points at the pixel's fourth byte, so 3 / 4 gives pixel 0 and 7 / 4 gives
    // pixel 1. Pixels past the picture's width, as in an edge tile, are decoded but not stored.
    const std::uint64_t x = pixelStart_ + column_ / kCmykSamples;
    if (x >= width_) return;
    const std::uint32_t k = samples_[3];
    std::uint8_t* q = lineStart_ + kRgbBytes * x;
    // Black is added to each ink and the sum held at 255: cyan 100 with black 50 gives red 105,
    // while 200 with 100 gives 0 instead of wrapping. The order is red, green, blue, as in an RGB
    // file, and RdTIF swaps it for both alike.
    q[0] = static_cast<std::uint8_t>(255 - std::min<std::uint32_t>(255, samples_[0] + k));
    q[1] = static_cast<std::uint8_t>(255 - std::min<std::uint32_t>(255, samples_[1] + k));
    q[2] = static_cast<std::uint8_t>(255 - std::min<std::uint32_t>(255, samples_[2] + k));
  }
  void NextRow() {
    column_ = 0;
    ClearPixel();
    ++line_;
    // Only strip rows move the bar graph, because a picture row of a tiled file is met once for
    // each tile across.
    if (tiled_) {
      ++tileRowsDone_;
    } else {
      ++rowsDone_;
      img_dlg::UpdateBarGraph();
    }
    Follow();
  }

  img_dlg::TPackedBitmap* b_;
  std::uint32_t width_, height_, bpl_;
  std::uint32_t fileRowBytes_;  // of the picture
  std::uint32_t rowBytes_;      // of a strip row or tile row
  std::uint32_t cut_;           // bytes of a row that are stored
  bool cmyk_, predictor_;
  bool tiled_ = false;
  std::uint64_t line_ = 0;  // bitmap row from the top
  bool wanted_ = false;
  std::uint8_t* lineStart_ = nullptr;
  std::uint8_t* row_ = nullptr;
  std::uint32_t rowsDone_ = 0;
  std::uint32_t tileLength_ = 0, tileRowsDone_ = 0;
  // The tile's left edge, in pixels for CMYK and in file bytes for the rest. Both stay 0 for
  // strips.
  std::uint64_t pixelStart_ = 0, byteStart_ = 0;
  std::uint32_t column_ = 0;
  std::uint8_t samples_[kCmykSamples] = {};
  // The previous pixel's samples with the predictor already undone.
  std::uint8_t previous_[kCmykSamples] = {};
  std::uint32_t sample_ = 0;
};

// One strip or one tile; ReadLayout cuts count so that the data ends within the stream.
struct TStrip {
  std::uint32_t offset;
  std::uint32_t count;
};

// What the directory says, once checked.
struct TLayout {
  // The defaults are mostly overwritten by ReadLayout, which gives Scalar its own value for each
  // absent tag.
  std::uint32_t width = 0, height = 0, bitsPerSample = 1, samples = 1, compression = 1, photometric = 1;
  std::uint32_t fillOrder = 1, planar = 1, predictor = 1, rowsPerStrip = 0;
  // bits is the depth of the bitmap, rowBytes the size of a row in the file. They differ for CMYK,
  // where the bitmap has 24 bits but a file row takes 4 bytes per pixel.
  std::uint32_t bits = 0, rowBytes = 0;
  bool cmyk = false;
  bool tiled = false;
  std::uint32_t tileWidth = 0, tileRowBytes = 0;
  std::uint8_t table[kColours * img_dlg::kEntrySize] = {};  // blue, green, red, 0
  std::vector<TStrip> strips;
};

// Reads and checks the directory; false for a file the reader does not
// support (the message stays as it was).
bool ReadLayout(vstream::CStream* s, const TOrder& o, std::uint32_t directory, TLayout& l) {
  // Works in stages: gather the entries, take the scalar values, check the sizes, build the
  // palette, then list the strips. The size checks come before the products and shifts that rely
  // on them. l may be partly filled when it gives false.
  const std::uint32_t size = s->Size();
  std::uint8_t countBytes[2];
  if (std::uint64_t{directory} + sizeof countBytes > size || !SeekWithin(s, directory) ||
      !ReadAll(s, countBytes, sizeof countBytes))
    return false;
  // No more entries than the file holds.
  const std::uint32_t fit = (size - directory - 2) / kTiffEntrySize;
  // The count in the file is cut to the whole entries that fit after it, so a truncated directory
  // is read as far as it goes.
  const std::uint32_t count = std::min(o.U16(countBytes), fit);
  std::vector<std::uint8_t> entries(std::size_t{count} * kTiffEntrySize);
  if (count && !ReadAll(s, entries.data(), static_cast<std::uint32_t>(entries.size()))) return false;
  TTags tags;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = entries.data() + std::size_t{i} * kTiffEntrySize;
    TTag* t = tags.Find(o.U16(e));
    if (!t) continue;
    t->present = true;
    t->type = o.U16(e + 2);
    t->count = o.U32(e + 4);
    std::memcpy(t->raw, e + 8, sizeof t->raw);
  }

  l.width = Scalar(o, tags.width, 1);
  l.height = Scalar(o, tags.length, 1);
  l.compression = Scalar(o, tags.compression, 1);
  l.photometric = Scalar(o, tags.photometric, 1);
  l.fillOrder = Scalar(o, tags.fillOrder, 1);
  l.samples = Scalar(o, tags.samplesPerPixel, 1);
  l.planar = Scalar(o, tags.planar, 1);
  l.predictor = Scalar(o, tags.predictor, 1);
  // Without the tag the whole picture is one strip.
  l.rowsPerStrip = Scalar(o, tags.rowsPerStrip, l.height);
  std::vector<std::uint32_t> values;
  l.bitsPerSample = Scalar(o, tags.bitsPerSample, 1);
  // Bits of 8, 8, 8 take 6 bytes and lie outside the entry, so Scalar would have given half of an
  // offset. Only the first value is used, for all samples.
  if (tags.bitsPerSample.present && tags.bitsPerSample.count > 1) {
    if (!Values(s, o, tags.bitsPerSample, values)) return false;
    l.bitsPerSample = values[0];
  }
  if (tags.tileWidth.present) {
    l.tiled = true;
    l.tileWidth = Scalar(o, tags.tileWidth, 0);
    if (l.tileWidth == 0) return false;
  }
  // From here on rowsPerStrip is the tile's length in a tiled file, and a zero is refused by the
  // check below.
  if (tags.tileLength.present) l.rowsPerStrip = Scalar(o, tags.tileLength, 0);
  // Tiles take the place of the strips, so the list at the end is built by the same code for both.
  if (tags.tileOffsets.present && tags.tileByteCounts.present) {
    tags.stripOffsets = tags.tileOffsets;
    tags.stripByteCounts = tags.tileByteCounts;
  }
  // The zeros are refused here because later code divides by rowBytes and by the tile counts, and
  // a strip of no rows would bring no progress.
  if (l.width == 0 || l.height == 0 || l.rowsPerStrip == 0) return false;
  // These limits keep samples * bitsPerSample within 32 bits (65535 * 32 is 2097120) and the shift
  // for the largest sample value within 64.
  if (l.bitsPerSample == 0 || l.bitsPerSample > 32 || l.samples == 0 || l.samples > 0xFFFF) return false;

  // With separate planes a row holds one sample per pixel, so only one sample's bits count towards
  // the row and the bitmap depth.
  const bool separate = l.planar == kTiffPlanesSeparate;
  l.bits = separate ? l.bitsPerSample : l.samples * l.bitsPerSample;
  l.cmyk = l.photometric == kTiffSeparated && l.samples == kCmykSamples && l.bitsPerSample == 8;
  if (l.cmyk) l.bits = 24;
  const std::uint64_t sampleBits = separate ? l.bitsPerSample : std::uint64_t{l.samples} * l.bitsPerSample;
  // Rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2. The file's rows have no
  // further padding, while the bitmap's row length comes from GetBPL.
  const std::uint64_t rowBytes = (std::uint64_t{l.width} * sampleBits + 7) / 8;
  const std::uint64_t tileRowBytes = (std::uint64_t{l.tileWidth} * sampleBits + 7) / 8;
  if (rowBytes > kTiffMaxRowBytes || tileRowBytes > kTiffMaxRowBytes) return false;
  l.rowBytes = static_cast<std::uint32_t>(rowBytes);
  l.tileRowBytes = static_cast<std::uint32_t>(tileRowBytes);

  // The palette: a grey ramp, or the ColorMap's high bytes.
  const std::uint64_t largest = (std::uint64_t{1} << l.bitsPerSample) - 1;
  if (!tags.colorMap.present) {
    if (largest < kSmallRampTop)
      for (std::uint32_t i = 0; i < kSmallRampTop; ++i) std::memset(l.table + 4 * i, static_cast<int>(kGreyStep16 * i), 3);
    else if (largest == kByteMask)
      for (std::uint32_t i = 0; i < kColours; ++i) std::memset(l.table + 4 * i, static_cast<int>(i), 3);
  } else {
    // The map holds all reds, then all greens, then all blues, per entries each. The table wants
    // blue first, so red (c = 0) goes to byte 2 of its entry. A SHORT component gives its high
    // byte: 0xFF00 becomes 255.
    if (!Values(s, o, tags.colorMap, values)) return false;
    const std::uint32_t per = tags.colorMap.count / 3;
    const bool words = tags.colorMap.type == kTiffShort;
    for (std::uint32_t c = 0; c < 3; ++c)
      for (std::uint32_t i = 0; i < per && i < kColours; ++i) {
        const std::uint32_t v = values[std::size_t{c} * per + i];
        l.table[4 * i + 2 - c] = static_cast<std::uint8_t>(words ? v >> 8 : v);
      }
  }

  // Any other depth is refused before a bitmap is asked for. CMYK passes as 24.
  if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24) return false;
  if (l.compression != kTiffNoCompression && l.compression != kTiffModifiedHuffman && l.compression != kTiffGroup4 &&
      l.compression != kTiffLZW && l.compression != kTiffPackBits)
    return false;

  // The strips.
  const TTag& offsets = tags.stripOffsets;
  const TTag& counts = tags.stripByteCounts;
  if (!offsets.present || offsets.count == 0 || !StripType(offsets)) return false;
  if (counts.present && !StripType(counts)) return false;
  // With several strips both arrays are needed and must be of equal length, since entry i of one
  // belongs to entry i of the other.
  if (offsets.count > 1) {
    if (!counts.present) return false;
    std::vector<std::uint32_t> at, bytes;
    if (!Values(s, o, offsets, at) || !Values(s, o, counts, bytes)) return false;
    if (at.size() != bytes.size()) return false;
    l.strips.resize(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) l.strips[i] = {at[i], bytes[i]};
  } else {
    // The count of a single strip is used only for compressed data. An uncompressed strip takes
    // its size from the rows, held to the stream's size, so its byte count tag does not matter.
    if (counts.present && counts.count != offsets.count) return false;
    // A compressed strip may be longer than its rows: its own count holds
    // then; without one, the rows' size.
    const std::uint64_t whole = std::uint64_t{l.rowBytes} * l.height;
    const std::uint64_t bytes =
        counts.present && l.compression != kTiffNoCompression ? Scalar(o, counts, 0) : std::min<std::uint64_t>(whole, size);
    l.strips.push_back({Scalar(o, offsets, 0), static_cast<std::uint32_t>(bytes)});
  }
  // Strip data stops at the end of the stream.
  for (TStrip& strip : l.strips) strip.count = strip.offset > size ? 0 : std::min(strip.count, size - strip.offset);
  return true;
}

// Reads n bytes from the strip's place in pieces into the output.
void FeedPlain(vstream::CStream* s, std::uint32_t offset, std::uint64_t n, std::uint32_t piece, CRowOutput& out) {
  // Copies until n bytes are done, the output is full or the stream runs short. A short read ends
  // the strip but keeps what came, and rows never reached keep the fill that RdTIF gave them.
  if (!SeekWithin(s, offset) || piece == 0) return;
  std::vector<std::uint8_t> buffer(piece);
  while (n > 0 && out.Wanted()) {
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, piece));
    const std::uint32_t got = s->RdBin(piece, buffer.data(), want);
    out.PutBytes(buffer.data(), got);
    if (got < want) return;
    n -= got;
  }
}

// data is the strips' buffer, kept from strip to strip.
void DecodeLzw(vstream::CStream* s, const TStrip& strip, lzw::CDecoder& decoder, std::vector<std::uint8_t>& data,
               CRowOutput& out) {
  if (!SeekWithin(s, strip.offset)) return;
  // The buffer only grows and is shared by the strips, which saves an allocation for each. Bytes
  // of an earlier strip can therefore stand behind the current data, which is why the pad is
  // cleared again below.
  if (data.size() < std::size_t{strip.count} + lzw::kReadPad) data.resize(std::size_t{strip.count} + lzw::kReadPad);
  std::uint32_t length = 0;
  while (length < strip.count) {
    const std::uint32_t want = std::min(strip.count - length, kPieceBytes);
    const std::uint32_t got = s->RdBin(want, data.data() + length, want);
    length += got;
    if (got < want) break;
  }
  std::fill_n(data.begin() + length, lzw::kReadPad, 0);
  // The two styles pack their codes from opposite ends of the byte. A strip opens with the 9-bit
  // clear code 256: packed from the high bit its first byte is 0x80, packed from the low bit the
  // bytes are 0x00 and then one with bit 0 set.
  const bool oldStyle = length >= 2 && data[0] == kOldLzwFirst && (data[1] & kOldLzwSecondBit);
  const lzw::TDecodeRules rules{kLzwMinCodeSize, oldStyle ? lzw::BitOrder::kLsbFirst : lzw::BitOrder::kMsbFirst,
                                oldStyle ? 0u : 1u, kByteMask};
  // Only the bytes really read are given as the length. The callback hands on PutString's answer,
  // which turns false once the last wanted row is full.
  decoder.Decode(data.data(), length, rules, [&](const std::uint8_t* p, std::uint32_t n) { return out.PutString(p, n); });
}

// bytes is the decoded size of the strip or tile. Both loops stop there, so a run that goes past
// the end is cut off and does not spill into the next strip's rows.
void DecodePackBits(vstream::CStream* s, const TStrip& strip, std::uint64_t bytes, CRowOutput& out) {
  if (!SeekWithin(s, strip.offset)) return;
  img_dlg::CDataBuffer in;
  in.Init(s);
  in.limit = strip.count;
  std::uint64_t done = 0;
  while (done < bytes && out.Wanted()) {
    const std::uint8_t n = in.GetByte();
    // delivered must be checked after each GetByte and before the byte is used. The skip code adds
    // nothing to done, so for a strip that ends early this test is what ends the loop.
    if (!in.delivered) return;
    if (n == kPackBitsSkip) continue;
    if (n <= kPackBitsLiteralLast) {
      // A literal code n is followed by n + 1 bytes, so code 0 means one byte.
      for (std::uint32_t i = 0; i <= n && done < bytes; ++i, ++done) {
        const std::uint8_t v = in.GetByte();
        if (!in.delivered || !out.Put(v)) return;
      }
    } else {
      const std::uint8_t v = in.GetByte();
      if (!in.delivered) return;
      for (std::uint32_t i = 0; i < kPackBitsRunBase - n && done < bytes; ++i, ++done)
        if (!out.Put(v)) return;
    }
  }
}

}  // namespace
}  // namespace tiff_read

// Reads a picture in this order: header, directory, bitmap and palette, strips, then corrections
// on the whole bitmap. The offsets of the file count from the start of the stream.
TOBitmap* RdTIF(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  using namespace tiff_read;
  std::uint8_t h[kTiffHeaderSize];
  if (!ReadAll(s, h, sizeof h)) return Refuse(msgHigh, msg);
  TOrder o;
  if (h[0] == 'M' && h[1] == 'M') {
    o.motorola = true;
  } else if (!(h[0] == 'I' && h[1] == 'I' && o.U16(h + 2) == kTiffMagic)) {
    return Refuse(msgHigh, msg);
  }
  // The place just after the header. The stream is put back here on success and on each failure
  // that follows, whatever strips were visited.
  const std::uint32_t resume = s->GetPos();
  TLayout l;
  if (!ReadLayout(s, o, o.U32(h + 4), l)) {
    s->Seek(resume);
    return nullptr;
  }
  img_dlg::TPackedBitmap* b = img_dlg::AllocPackedBitmap(l.width, l.height, l.bits);
  if (!b) {
    s->Seek(resume);
    return Refuse(msgHigh, msg);
  }
  // A two-colour picture gets white for entry 1 and does not use the table. For 4 and 8 bits the
  // table is copied as far as the bitmap's own palette goes.
  if (l.bits == 1) {
    std::memset(Entry(b, 1), 0xFF, 3);
  } else if (l.bits <= 8) {
    std::memcpy(img_dlg::GetColorAddr(b), l.table, img_dlg::GetColorSize(b));
  }
  // Filled beforehand so that rows missing from a short or damaged strip have a defined value.
  std::memset(img_dlg::GetBitmapAddr(b), 0xFF, img_dlg::GetDataSize(b));

  // Deeper pictures are left alone; up to 8 bits the pixel bits are turned over at the end.
  const bool invert = l.photometric == kWhiteIsZero && l.bits <= 8;
  const bool predictor = l.predictor == kTiffHorizontalPredictor;
  img_dlg::SetBarGraph(l.height + (invert ? s->Size() / kPieceBytes : 0) + (predictor && !l.cmyk ? l.height : 0));

  if (l.compression == kTiffModifiedHuffman || l.compression == kTiffGroup4) {
    // rows is shared by all strips and carries rowsDone from one to the next, so it must be set up
    // outside the loop.
    TFaxRows rows;
    rows.bitmap = b;
    rows.rowsPerStrip = l.rowsPerStrip;
    rows.fillOrder = l.fillOrder;
    rows.photometric = l.photometric;
    for (const TStrip& strip : l.strips) {
      if (rows.rowsDone >= l.height) break;
      if (!SeekWithin(s, strip.offset)) continue;
      if (l.compression == kTiffModifiedHuffman)
        DecodeModifiedHuffmanStrip(s, strip.count, rows);
      else
        DecodeGroup4Strip(s, strip.count, rows);
    }
  } else {
    // One output serves all strips, because the current row must carry on from strip to strip.
    // Tiles are placed anew each time by StartTile.
    CRowOutput out(b, l.rowBytes, l.cmyk, predictor);
    lzw::CDecoder decoder;
    std::vector<std::uint8_t> data;
    // Rounded up so that a partial tile at the right edge counts: width 100 with tiles of 64 gives
    // 2.
    const std::uint32_t tilesAcross = l.tiled ? (l.width + l.tileWidth - 1) / l.tileWidth : 1;
    const std::uint32_t rowBytes = l.tiled ? l.tileRowBytes : l.rowBytes;
    for (std::size_t k = 0; k < l.strips.size(); ++k) {
      const TStrip& strip = l.strips[k];
      // Tiles run left to right, then down: with 2 across, tile 5 is column 1 of tile row 2. For
      // strips, Wanted is tested before the row count below, so height - RowsDone() is at least 1;
      // the last strip of 100 rows in sixteens gets 4.
      if (l.tiled) {
        const std::uint64_t tileRow = k / tilesAcross;
        if (tileRow * l.rowsPerStrip >= l.height) break;
        out.StartTile(static_cast<std::uint32_t>(k % tilesAcross), static_cast<std::uint32_t>(tileRow), l.tileWidth,
                      l.rowsPerStrip, l.tileRowBytes);
      } else if (!out.Wanted()) {
        break;
      }
      // The rows this strip or tile holds.
      const std::uint64_t rows =
          l.tiled ? l.rowsPerStrip : std::min<std::uint64_t>(l.rowsPerStrip, l.height - out.RowsDone());
      switch (l.compression) {
        // A lone strip is read in whole rows: with 300-byte rows, 65280 / 300 = 217 rows make a
        // piece of 65100 bytes. Otherwise pieces may end inside a row, which PutBytes allows.
        case kTiffNoCompression:
          if (l.strips.size() == 1 && !l.tiled)
            FeedPlain(s, strip.offset, std::uint64_t{l.rowBytes} * l.height,
                      (kSinglePieceBytes / l.rowBytes) * l.rowBytes, out);
          else
            FeedPlain(s, strip.offset, rows * rowBytes, kPieceBytes, out);
          break;
        case kTiffLZW:
          DecodeLzw(s, strip, decoder, data, out);
          break;
        // This can only be PackBits: ReadLayout refused unknown methods, and the CCITT ones took
        // the other branch.
        default:
          DecodePackBits(s, strip, rows * rowBytes, out);
          break;
      }
    }
  }

  const std::uint32_t bpl = img_dlg::GetBPL(b);
  std::uint8_t* pixels = img_dlg::GetBitmapAddr(b);
  // Rows were stored red first, as in the file, and are swapped in place here. CMYK pixels were
  // written in the same order and need it too.
  if (l.bits == 24)
    for (std::uint32_t y = 0; y < l.height; ++y) img_dlg::ChangeRB(pixels + std::size_t{bpl} * y, l.width);
  s->Seek(resume);
  // The differences are undone on the stored samples, before a white-is-zero
  // picture is turned over.
  if (predictor && !l.cmyk && (l.bits == 8 || l.bits == 24)) {
    // The distance to the same component of the pixel on the left, 1 or 3 bytes. The swap of red
    // and blue does not disturb it, since each component keeps its place within the pixel.
    const std::uint32_t step = l.bits / 8;
    for (std::uint32_t y = 0; y < l.height; ++y) {
      std::uint8_t* line = pixels + std::size_t{bpl} * y;
      // Must run from left to right, because each sum needs its left neighbour already restored.
      // Sums wrap at 256: 250 followed by a difference of 10 gives 4.
      for (std::uint32_t i = step; i < bpl; ++i) line[i] = static_cast<std::uint8_t>(line[i] + line[i - step]);
      img_dlg::UpdateBarGraph();
    }
  }
  // Turning over all bits mirrors the index within its range: in a 4-bit picture 3 becomes 12, and
  // in an 8-bit one 0 becomes 255. The palette itself stays as it is.
  if (invert) {
    const std::uint32_t n = img_dlg::GetDataSize(b);
    for (std::uint32_t i = 0; i < n; ++i) pixels[i] = static_cast<std::uint8_t>(~pixels[i]);
  }

  TOBitmap* r = Result(b, l.bits, s, l.compression);
  r->dataSize = img_dlg::GetDataSize(b);
  return r;
}

}  // namespace img_cbmp
