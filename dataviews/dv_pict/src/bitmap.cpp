// Packed bitmaps: their geometry, the scale matrix, nearest-neighbour
// resizing, masks, the byte run-length code, red/blue swapping, the
// display's depth, the band caches of frame records and the module's
// initialiser.
#include "dv_pict/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "codec_io.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/images.h"
#include "rtbase/storage.h"
#include "views/vcont.h"

namespace img_dlg {

namespace {

// The leftmost pixel of a 1-bit row is the highest bit of its byte, so pixel x is kMaskFirst >> (x
// & 7) in byte x >> 3.
constexpr std::uint8_t kMaskFirst = 0x80;
constexpr std::uint32_t kMonoTableSize = 2 * kEntrySize;
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// The colour table lies between header and pixels and its size follows from depth and compression,
// so both fields must be set before this is called. The bitmap must not be null.
std::uint8_t* Pixels(const TPackedBitmap* b) {
  return reinterpret_cast<std::uint8_t*>(const_cast<TPackedBitmap*>(b)) + kHeaderSize + GetColorSize(b);
}

bool KnownDepth(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

// --- Geometry -------------------------------------------------------------------

std::uint32_t CalcBPL(std::uint32_t width, std::uint32_t bits) { return ((width * bits + 31) >> 5) << 2; }
// Rounds up to 16-bit units, where CalcBPL rounds to 32: 9 pixels of 1 bit take 2 bytes here and 4
// there. The rows of a packed bitmap in memory use CalcBPL.
std::uint32_t CalcBPL16(std::uint32_t width, std::uint32_t bits) { return ((width * bits + 15) >> 4) << 1; }
std::uint32_t CalcDataSize(std::uint32_t width, std::uint32_t height, std::uint32_t bits) {
  return height * CalcBPL(width, bits);
}

// CalcDataSize in 64 bits, so that a size can be compared with a limit before it is cut to 32
// bits: 65536 x 65536 pixels of 32 bits give 2^34 bytes, which a 32-bit product would turn into 0.
std::uint64_t PixelBytes(std::uint32_t width, std::uint32_t height, std::uint32_t bits) {
  return ((std::uint64_t{width} * bits + 31) >> 5 << 2) * height;
}

// The getters from here to GetBitmapSize accept a null bitmap and give 0 for it.
std::uint32_t GetBPP(const TPackedBitmap* b) { return b ? b->biBitCount : 0; }
std::uint32_t GetWidth(const TPackedBitmap* b) { return b ? static_cast<std::uint32_t>(b->biWidth) : 0; }
std::uint32_t GetDepth(const TPackedBitmap* b) { return b ? static_cast<std::uint32_t>(b->biHeight) : 0; }
std::uint32_t GetBPL(const TPackedBitmap* b) { return b ? CalcBPL(GetWidth(b), b->biBitCount) : 0; }
std::uint32_t GetBPL16(const TPackedBitmap* b) { return b ? CalcBPL16(GetWidth(b), b->biBitCount) : 0; }
std::uint32_t GetDataSize(const TPackedBitmap* b) { return b ? GetBPL(b) * GetDepth(b) : 0; }

// Indexed bitmaps carry the full table for their depth, whatever number of colours the header
// names: 4 bits mean 16 entries. With 16 and 32 bits there is a table only for BI_BITFIELDS, and
// it holds the channel masks.
std::uint32_t ColorTableSize(std::uint32_t bits, std::uint32_t compression) {
  if (bits == 1 || bits == 4 || bits == 8) return (1u << bits) * kEntrySize;
  if ((bits == 16 || bits == 32) && compression == w32::BI_BITFIELDS) return kMaskTableSize;
  return 0;
}

std::uint32_t GetColorSize(const TPackedBitmap* b) { return b ? ColorTableSize(b->biBitCount, b->biCompression) : 0; }
std::uint32_t GetBitmapSize(const TPackedBitmap* b) { return b ? kHeaderSize + GetColorSize(b) + GetDataSize(b) : 0; }

// Null also for a bitmap without a table, such as one of 24 bits, so callers must test the result
// before they use it.
std::uint8_t* GetColorAddr(const TPackedBitmap* b) {
  if (!b || GetColorSize(b) == 0) return nullptr;
  return reinterpret_cast<std::uint8_t*>(const_cast<TPackedBitmap*>(b)) + kHeaderSize;
}

std::uint8_t* GetBitmapAddr(const TPackedBitmap* b) { return b ? Pixels(b) : nullptr; }

// Header, table and pixels are one block without inner pointers, so a byte copy is complete. The
// caller owns the copy, which comes from rtbase storage.
TPackedBitmap* CopyBitmap(const TPackedBitmap* b) {
  if (!b) return nullptr;
  TPackedBitmap* copy = nullptr;
  rtbase::StorageAllocate(copy, GetBitmapSize(b));
  std::memcpy(copy, b, GetBitmapSize(b));
  return copy;
}

// Refuses a bad size or depth with null before anything is allocated. The whole block is zeroed,
// so pixels a decoder never reaches, the colour table and the header fields not set below read as
// 0.
TPackedBitmap* AllocPackedBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                 std::uint32_t compression) {
  // The header keeps both sides as signed 32-bit numbers, hence the upper bound.
  if (width == 0 || height == 0 || !KnownDepth(bits) || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return nullptr;
  const std::uint64_t data = PixelBytes(width, height, bits);
  if (data > kMaxPixelBytes) return nullptr;
  const std::uint32_t table = ColorTableSize(bits, compression);
  TPackedBitmap* b = nullptr;
  rtbase::StorageAllocate(b, kHeaderSize + table + data);
  std::memset(b, 0, kHeaderSize + table + data);
  b->biSize = kHeaderSize;
  b->biWidth = static_cast<std::int32_t>(width);
  b->biHeight = static_cast<std::int32_t>(height);
  b->biPlanes = 1;
  b->biBitCount = static_cast<std::uint16_t>(bits);
  b->biCompression = compression;
  return b;
}

// --- Scale matrices --------------------------------------------------------------

void MakeScale(TScale& a) {
  // The diagonal is the plain integer 1, not kScaleOne. MakeTrans does not shift its products
  // back, so one ChangeScale on this matrix leaves the bare fixed-point factor in the cell, which
  // is what ZoomBitmap reads.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a.m[i][j] = i == j ? 1 : 0;
}

// Replaces a by the product a * b. The result is collected in r because each row of a is still
// needed while its cells are worked out.
void MakeTrans(TScale& a, TScale b) {
  TScale r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The sums and products go through unsigned arithmetic, where an overflow wraps round
      // instead of being undefined.
      std::int32_t s = 0;
      for (int k = 0; k < 3; ++k)
        s = static_cast<std::int32_t>(static_cast<std::uint32_t>(s) +
                                      static_cast<std::uint32_t>(a.m[i][k]) * static_cast<std::uint32_t>(b.m[k][j]));
      r.m[i][j] = s;
    }
  a = r;
}

// Multiplies a by a diagonal matrix of the two factors in fixed point; the cast cuts off what is
// finer than 1 / kScaleOne.
void ChangeScale(TScale& a, float sx, float sy) {
  TScale d{};
  MakeScale(d);
  d.m[0][0] = static_cast<std::int32_t>(sx * static_cast<float>(kScaleOne));
  d.m[1][1] = static_cast<std::int32_t>(sy * static_cast<float>(kScaleOne));
  MakeTrans(a, d);
}

// --- Resizing ------------------------------------------------------------------------

namespace {

// Reads and writes one pixel of a row of 1 or 4 bits.
std::uint32_t GetSmall(const std::uint8_t* row, std::uint32_t x, std::uint32_t bits) {
  // For x = 10 this takes byte 1 and shifts it right by 5, which brings the third bit from the
  // left down to bit 0. With 4 bits the even pixel is the high half of the byte.
  if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}
// Changes only the bits of pixel x and keeps its neighbours in the same byte. With 1 bit, any v
// other than 0 sets the pixel; with 4 bits only the low four bits of v count.
void PutSmall(std::uint8_t* row, std::uint32_t x, std::uint32_t bits, std::uint32_t v) {
  if (bits == 1) {
    const std::uint8_t m = static_cast<std::uint8_t>(kMaskFirst >> (x & 7));
    row[x >> 3] = v ? (row[x >> 3] | m) : (row[x >> 3] & ~m);
  } else if (x & 1) {
    row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F));
  } else {
    row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
  }
}

// The source column of each destination column: the first source pixel
// mapped to it; columns after the last mapped one repeat the row's last
// pixel. The same for every row, so it is worked out once.
std::vector<std::uint32_t> ColumnMap(std::uint32_t srcW, std::uint32_t dstW, std::uint32_t sx) {
  // Needs srcW > 0; ZoomBitmap returns before the call when the source is empty. The start value
  // is what the columns after the last mapped one keep.
  std::vector<std::uint32_t> map(dstW, srcW - 1);
  std::uint32_t col = 0;
  for (std::uint32_t k = 0; k < srcW && col < dstW; ++k) {
    const std::uint64_t c = (std::uint64_t{k} * sx) >> kScaleShift;
    // Fills every column up to c that has no source yet. Widening 2 pixels to 4 gives c = 0 and 2,
    // so the map is 0, 1, 1, 1. Narrowing 4 to 2 gives c = 0, 0, 1: pixel 1 finds its column taken
    // and the map is 0, 2.
    for (; col <= c && col < dstW; ++col) map[col] = k;
  }
  return map;
}

// The pixel size is a template argument so that each memcpy has a constant length. The two rows
// must not overlap, and the map entries must lie below the source width, as those of ColumnMap do.
template <std::uint32_t kBytes>
void ZoomRowBytes(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, const std::uint32_t* map,
                  std::uint32_t dstW) {
  for (std::uint32_t col = 0; col < dstW; ++col) std::memcpy(dst + col * kBytes, src + map[col] * kBytes, kBytes);
}

void ZoomRowSmall(const std::uint8_t* src, std::uint8_t* dst, const std::uint32_t* map, std::uint32_t dstW,
                  std::uint32_t bits) {
  for (std::uint32_t col = 0; col < dstW; ++col) PutSmall(dst, col, bits, GetSmall(src, map[col], bits));
}

}  // namespace

// Returns a new bitmap of the same depth and colours, owned by the caller; null for a null source
// or a zero target size. Columns are chosen once through ColumnMap, and rows by the same rule in
// the loop below.
TPackedBitmap* ZoomBitmap(const TPackedBitmap* b, std::uint32_t width, std::uint32_t height) {
  if (!b || width == 0 || height == 0) return nullptr;
  const std::uint32_t bits = b->biBitCount;
  const std::uint32_t table = GetColorSize(b);
  const std::uint32_t dstBpl = CalcBPL(width, bits);
  const std::size_t size = kHeaderSize + table + std::size_t{dstBpl} * height;
  TPackedBitmap* out = nullptr;
  rtbase::StorageAllocate(out, size);
  // The table goes along with the header, so indexed pixels and channel masks keep their meaning
  // and pixel values can be copied unconverted.
  std::memcpy(out, b, kHeaderSize + table);
  std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out) + kHeaderSize + table;
  std::memset(dst, 0, size - kHeaderSize - table);
  out->biWidth = static_cast<std::int32_t>(width);
  out->biHeight = static_cast<std::int32_t>(height);

  const std::uint32_t srcW = GetWidth(b), srcH = GetDepth(b);
  // An empty source or an unknown depth gives a bitmap of zero pixels, not null. Leaving here also
  // keeps the divisions below from dividing by zero.
  if (!KnownDepth(bits) || srcW == 0 || srcH == 0) return out;
  TScale s;
  MakeScale(s);
  ChangeScale(s, static_cast<float>(static_cast<double>(width) / srcW),
              static_cast<float>(static_cast<double>(height) / srcH));
  const std::uint32_t sx = static_cast<std::uint32_t>(s.m[0][0]);
  const std::uint32_t sy = static_cast<std::uint32_t>(s.m[1][1]);
  const std::uint8_t* src = Pixels(b);
  const std::uint32_t srcBpl = GetBPL(b);
  const std::vector<std::uint32_t> map = ColumnMap(srcW, width, sx);

  // The first target row not yet filled; rows before it are final.
  std::uint32_t next = 0;
  for (std::uint32_t j = 0; j < srcH && next < height; ++j) {
    // The last target row that source row j covers, held inside the bitmap because the copy loop
    // below runs up to and including r.
    const std::uint32_t r = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((std::uint64_t{j} * sy) >> kScaleShift, height - 1));
    // When shrinking, several source rows fall on one target row and the first wins: from 4 rows
    // to 2, r is 0, 0, 1, so source rows 0 and 2 are used.
    if (r < next) continue;
    const std::uint8_t* srow = src + std::size_t{srcBpl} * j;
    std::uint8_t* drow = dst + std::size_t{dstBpl} * next;
    switch (bits) {
      case 1: case 4: ZoomRowSmall(srow, drow, map.data(), width, bits); break;
      case 8: ZoomRowBytes<1>(srow, drow, map.data(), width); break;
      case 16: ZoomRowBytes<2>(srow, drow, map.data(), width); break;
      case 24: ZoomRowBytes<3>(srow, drow, map.data(), width); break;
      default: ZoomRowBytes<4>(srow, drow, map.data(), width); break;
    }
    // When enlarging, the finished row is repeated down to r. From 2 rows to 4, source row 1 has r
    // = 2 and fills target rows 1 and 2; row 3 is left to the loop after this one.
    for (std::uint32_t y = next + 1; y <= r; ++y) std::memcpy(dst + std::size_t{dstBpl} * y, drow, dstBpl);
    next = r + 1;
  }
  // Rows after the last mapped one repeat it, as the columns do in ColumnMap.
  if (next > 0)
    for (std::uint32_t y = next; y < height; ++y)
      std::memcpy(dst + std::size_t{dstBpl} * y, dst + std::size_t{dstBpl} * (next - 1), dstBpl);
  return out;
}

// --- Masks ------------------------------------------------------------------------------

TPackedBitmap* MakeMask(const TPackedBitmap* b, std::uint32_t index) {
  // A set mask bit marks a pixel whose colour index equals the given one. ChangeColor takes such a
  // mask and paints the marked pixels.
  if (!b) return nullptr;
  const std::uint32_t w = GetWidth(b), h = GetDepth(b);
  const std::size_t size = kHeaderSize + kMonoTableSize + std::size_t{CalcBPL(w, 1)} * h;
  TPackedBitmap* m = nullptr;
  rtbase::StorageAllocate(m, size);
  std::memset(m, 0, size);
  std::memcpy(m, b, kHeaderSize);
  // Depth and compression must be changed before Pixels(m) is called below, because the place of
  // the mask's pixels is worked out from them. The copied header still describes the source until
  // then.
  m->biBitCount = 1;
  m->biCompression = w32::BI_RGB;
  std::uint8_t* table = reinterpret_cast<std::uint8_t*>(m) + kHeaderSize;
  // Entry 0 stays black from the memset; entry 1, the marked pixels, becomes white.
  std::memcpy(table + kEntrySize, &kWhite, sizeof kWhite);
  const std::uint32_t bits = b->biBitCount;
  // Only 4- and 8-bit pixels are compared here; for other depths the mask comes back with no pixel
  // marked.
  if (bits != 4 && bits != 8) return m;
  const std::uint8_t* src = Pixels(b);
  std::uint8_t* dst = Pixels(m);
  const std::uint32_t srcBpl = GetBPL(b), dstBpl = CalcBPL(w, 1);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* srow = src + std::size_t{srcBpl} * y;
    std::uint8_t* drow = dst + std::size_t{dstBpl} * y;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t v = bits == 8 ? srow[x] : GetSmall(srow, x, 4);
      if (v == index) drow[x >> 3] |= static_cast<std::uint8_t>(kMaskFirst >> (x & 7));
    }
  }
  return m;
}

// Writes index into each pixel of image whose mask bit is set and leaves the others alone. Does
// nothing unless the mask has 1 bit and the image 4 or 8.
void ChangeColor(const TPackedBitmap* mask, TPackedBitmap* image, std::uint32_t index) {
  if (!mask || !image || mask->biBitCount != 1) return;
  const std::uint32_t bits = image->biBitCount;
  if (bits != 4 && bits != 8) return;
  // The two may differ in size; only the area common to both, counted from the first row in
  // memory, is touched.
  const std::uint32_t w = std::min(GetWidth(mask), GetWidth(image));
  const std::uint32_t h = std::min(GetDepth(mask), GetDepth(image));
  const std::uint8_t* m = Pixels(mask);
  std::uint8_t* p = Pixels(image);
  const std::uint32_t mBpl = GetBPL(mask), pBpl = GetBPL(image);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      if (!GetSmall(m + std::size_t{mBpl} * y, x, 1)) continue;
      std::uint8_t* row = p + std::size_t{pBpl} * y;
      if (bits == 8)
        row[x] = static_cast<std::uint8_t>(index);
      else
        PutSmall(row, x, 4, index);
    }
}

// The lowest bit comes back as the highest: 0x01 becomes 0x80.
std::uint8_t ROR8(std::uint8_t b) { return static_cast<std::uint8_t>((b >> 1) | (b << 7)); }

// n counts pixels of three bytes, not bytes. The swap is its own inverse, so the same call
// converts either way.
void ChangeRB(std::uint8_t* p, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i, p += 3) std::swap(p[0], p[2]);
}

// Besides the swap, passes the fourth byte through a power curve. A gamma of 1 leaves it as it is
// and 0 makes it 255; with 2, a value of 128 becomes 64 (0.502 squared, times 255, cut to a whole
// number).
void ChangeRB32(std::uint8_t* p, std::uint32_t n, double gamma) {
  for (std::uint32_t i = 0; i < n; ++i, p += 4) {
    std::swap(p[0], p[2]);
    if (gamma == 1.0) continue;
    p[3] = gamma == 0.0 ? 255 : static_cast<std::uint8_t>(std::pow(p[3] / 255.0, gamma) * 255.0);
  }
}

// --- Run-length code ---------------------------------------------------------------------

namespace {

// Collects code bytes and writes them in blocks of kRLBufferSize.
class CodeSink {
 public:
  explicit CodeSink(vstream::CStream* s) : stream_(s) {}
  // The last, partly filled block is written here, so the output is complete only once the sink
  // has gone out of scope.
  ~CodeSink() { Flush(); }
  void Put(std::uint8_t b) {
    buf_[n_++] = b;
    if (n_ == kRLBufferSize) Flush();
  }
  void Flush() {
    // Without a stream the bytes are dropped, but the buffer is still emptied, so Put cannot run
    // past its end.
    if (n_ && stream_) stream_->WrBin(kRLBufferSize + 1, buf_, n_);
    n_ = 0;
  }

 private:
  vstream::CStream* stream_;
  std::uint8_t buf_[kRLBufferSize + 1];
  std::uint32_t n_ = 0;
};

// Encodes count bytes of one row into put(byte); runs never leave the row.
template <class Put>
void EncodeRow(const std::uint8_t* row, std::uint32_t count, Put&& put) {
  // A run of three bytes v becomes kRLEscape + 3, v, while a single v below kRLEscape is written
  // as itself.
  std::uint32_t i = 0;
  while (i < count) {
    const std::uint8_t v = row[i];
    std::uint32_t n = 1;
    while (i + n < count && row[i + n] == v && n < kRLMaxRun) ++n;
    // A single byte from kRLEscape upwards needs a count of 1 in front, or CRLDecoder::ReadLine
    // would take it for a count.
    if (n > 1 || v >= kRLEscape) put(static_cast<std::uint8_t>(kRLEscape + n));
    put(v);
    i += n;
  }
}

}  // namespace

// firstRow is the row at the highest address; each following row lies stride bytes lower. That is
// the top row of a bitmap stored bottom row first. Of each row only count bytes are encoded, which
// may be fewer than the stride.
bool WrRLcode(vstream::CStream* stream, const std::uint8_t* firstRow, std::uint32_t rows, std::uint32_t stride,
              std::uint32_t count) {
  CodeSink sink(stream);
  for (std::uint32_t y = 0; y < rows; ++y) {
    EncodeRow(firstRow - std::ptrdiff_t{stride} * y, count, [&](std::uint8_t b) { sink.Put(b); });
    UpdateBarGraph();
  }
  return true;
}

// Uses the same encoder as WrRLcode, so for equal arguments the result is the number of code bytes
// that function produces. It steps the progress bar once per row as well, so measuring and then
// writing takes two steps for each row.
std::uint32_t SizeRLcode(const std::uint8_t* firstRow, std::uint32_t rows, std::uint32_t stride,
                         std::uint32_t count) {
  std::uint32_t n = 0;
  for (std::uint32_t y = 0; y < rows; ++y) {
    EncodeRow(firstRow - std::ptrdiff_t{stride} * y, count, [&](std::uint8_t) { ++n; });
    UpdateBarGraph();
  }
  return n;
}

// Splits each row into three component planes and encodes them one after another, so a run never
// crosses from one component to the next. The rows run downwards in memory as in WrRLcode.
bool WrRLcode3(vstream::CStream* stream, const std::uint8_t* firstRow, std::uint32_t lineLength,
               std::uint32_t rows, std::uint32_t bits, std::uint32_t stride, const std::uint32_t* masks) {
  const std::uint32_t bytes = bits / 8;
  CodeSink sink(stream);
  std::uint8_t* planes = nullptr;
  if (lineLength) rtbase::StorageAllocate(planes, std::size_t{lineLength} * 3);
  // With a lineLength of 0 there is no plane buffer and nothing is written.
  for (std::uint32_t y = 0; y < rows && planes; ++y) {
    const std::uint8_t* row = firstRow - std::ptrdiff_t{stride} * y;
    for (std::uint32_t x = 0; x < lineLength; ++x) {
      std::uint8_t rgb[3] = {};
      // A padding pixel past the row's bytes (an odd width) is zero.
      if (std::uint64_t{x + 1} * bytes <= stride) img_cbmp::io::PixelRGB(row, x, bits, masks, rgb);
      // The planes lie end to end: with a lineLength of 4, the components of pixel 1 go to bytes
      // 1, 5 and 9.
      for (std::uint32_t k = 0; k < 3; ++k) planes[std::size_t{k} * lineLength + x] = rgb[k];
    }
    for (std::uint32_t k = 0; k < 3; ++k)
      EncodeRow(planes + std::size_t{k} * lineLength, lineLength, [&](std::uint8_t c) { sink.Put(c); });
  }
  if (planes) rtbase::StorageFree(planes);
  return true;
}

CRLDecoder::CRLDecoder(vstream::CStream* source) { in_.Init(source); }

// The open run is kept in run_ and value_ between calls, so a run may cross the end of a line:
// with a run of 5 and 3 bytes left, 3 are written now and 2 start the next line. On false the rest
// of the line is untouched.
bool CRLDecoder::ReadLine(std::uint8_t* line, std::uint32_t length) {
  std::uint32_t col = 0;
  while (col < length) {
    if (run_ == 0) {
      const std::uint8_t c = in_.GetByte();
      if (!in_.delivered) return false;
      run_ = 1;
      value_ = c;
      if (c >= kRLEscape) {
        // A count byte equal to kRLEscape would mean a run of 0; it is taken as 1, so each pass of
        // the loop makes progress.
        run_ = c == kRLEscape ? 1 : c - kRLEscape;
        value_ = in_.GetByte();
        if (!in_.delivered) {
          // Drops the run whose value never arrived, so that a later call does not write it.
          run_ = 0;
          return false;
        }
      }
    }
    const std::uint32_t take = std::min(run_, length - col);
    std::memset(line + col, value_, take);
    run_ -= take;
    col += take;
  }
  return true;
}

void RdRLcode(vstream::CStream* stream, std::uint8_t* firstRow, std::uint32_t rows, std::uint32_t count,
              std::uint32_t stride) {
  if (rows == 0 || count == 0) return;
  // Rows of more bytes than their stride would overlap and run past the
  // last row in memory.
  if (rows > 1 && count > stride) count = stride;
  // The cut above can bring count down to 0 when the stride is 0.
  if (count == 0) return;
  CRLDecoder in(stream);
  std::uint8_t* p = firstRow;
  // Stops at the first line that is not complete; the rows after it keep what the caller put
  // there.
  for (std::uint32_t row = 0; row < rows && in.ReadLine(p, count); ++row) p -= std::ptrdiff_t{stride};
}

// --- Display ------------------------------------------------------------------------------

std::uint32_t GetScreenBPP() {
  // An information context is enough to ask for device properties; nothing is drawn with it.
  const w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return 0;
  // The depth is the bits of one plane times the number of planes, so a display with 4 planes of 1
  // bit counts as 4.
  const int bpp = w32::GetDeviceCaps(dc, w32::BITSPIXEL) * w32::GetDeviceCaps(dc, w32::PLANES);
  w32::DeleteDC(dc);
  return static_cast<std::uint32_t>(bpp);
}

std::uint32_t GetGreenBits() {
  constexpr std::uint32_t kAssumedGreenBits = 6;
  const w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return kAssumedGreenBits;
  w32::PIXELFORMATDESCRIPTOR pfd{};
  // Returns 0 on failure; the assumed value is then used instead of the zeros in pfd.
  const int formats = w32::DescribePixelFormat(dc, 1, sizeof pfd, &pfd);
  w32::DeleteDC(dc);
  return formats ? pfd.cGreenBits : kAssumedGreenBits;
}

// --- Records ------------------------------------------------------------------------------

void ClearBMPHandle(TABMPHandle& cache) { cache = TABMPHandle{}; }

// Deletes the band bitmaps and then clears the cache, so a second call finds no handle to delete
// again. ClearBMPHandle alone only forgets the handles.
void DoneBMPHandle(TABMPHandle& cache) {
  for (TBand& b : cache.bands)
    if (b.bitmap) w32::DeleteObject(b.bitmap);
  ClearBMPHandle(cache);
}

// Frees what the record owns but not the record itself, since the first one is a part of TOBitmap.
// DoneBMPList frees the later ones after this call.
void ClearBMPRec(TBmpRec* rec) {
  if (!rec) return;
  DoneBMPHandle(rec->bands);
  DoneBMPHandle(rec->maskBands);
  if (rec->palette) w32::DeleteObject(rec->palette);
  rec->palette = nullptr;
  if (rec->logPalette) rtbase::StorageFree(rec->logPalette);
  if (rec->mask) rtbase::StorageFree(rec->mask);
  if (rec->bitmap) rtbase::StorageFree(rec->bitmap);
}

// Gives back only the cached band bitmaps of the list; pictures, masks and palettes stay.
void DoneBMPHandleList(TBmpRec* rec) {
  for (; rec; rec = rec->next) {
    DoneBMPHandle(rec->bands);
    DoneBMPHandle(rec->maskBands);
  }
}

void DoneBMPList(TBmpRec* rec) {
  while (rec) {
    // The link must be read before the record that holds it is freed.
    TBmpRec* next = rec->next;
    ClearBMPRec(rec);
    rtbase::StorageFree(rec);
    rec = next;
  }
}

TOBitmap* InitBitmap() {
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(TOBitmap));
  // The object is built in rtbase storage, so it has to be released through DoneBitmap and not
  // with delete.
  return new (p) TOBitmap{};
}

void DoneBitmap(TOBitmap*& b) {
  if (!b) return;
  // The first record lies inside the object and is only cleared; the frames are blocks of their
  // own and are freed one by one. Both must happen before the object's storage goes.
  ClearBMPRec(&b->first);
  DoneBMPList(b->frames);
  rtbase::StorageFree(b);
}

void Init_() {
  static int runs = 0;
  // Only the first call goes on to vcont::Init_; later calls just count.
  if (runs++ != 0) return;
  vcont::Init_();
}

}  // namespace img_dlg
