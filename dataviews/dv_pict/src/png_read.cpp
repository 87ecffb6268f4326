// PNG files: the reader. Chunks are read through a buffered reader that
// keeps each chunk's CRC and unread length; the image data is inflated
// while it is read, its rows unfiltered and placed (Adam7 passes included)
// as soon as they are complete.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/images.h"
#include "dv_pict/photo_codecs.h"
#include "png_common.h"

namespace img_cbmp {

using namespace io;
using namespace png;

namespace {

// The chunk types the reader tells apart, by their counter.
enum ChunkId : std::uint32_t {
  kIHDR,
  kPLTE,
  kIDAT,
  kIEND,
  kgAMA,
  ksBIT,
  kcHRM,
  ktRNS,
  kbKGD,
  khIST,
  ktEXt,
  kzTXt,
  kpHYs,
  koFFs,
  ktIME,
  kOther,
  kChunkIds
};
constexpr const char* kChunkNames[kOther] = {"IHDR", "PLTE", "IDAT", "IEND", "gAMA",
                                             "sBIT", "cHRM", "tRNS", "bKGD", "hIST",
                                             "tEXt", "zTXt", "pHYs", "oFFs", "tIME"};

constexpr std::uint32_t kCrcSize = 4;
constexpr std::uint32_t kMaxPaletteBytes = 768;
constexpr std::uint32_t kTripleSize = 3;
constexpr std::uint32_t kMaxUnit = 1;
// zlib header: compression method 8 in the low nibble, the high bit clear
// (a window of at most 32 KiB), the 16-bit value a multiple of 31.
constexpr std::uint8_t kZlibMethodMask = 0x0F, kZlibDeflate = 8, kZlibWindowHigh = 0x80;
constexpr std::uint32_t kZlibCheck = 31;
constexpr int kRawDeflate = -15;
// Inflated data is taken in pieces of at most this many bytes.
constexpr std::uint32_t kWindowSize = 32768;

// Adam7, by pass.
constexpr std::uint32_t kFirstRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr std::uint32_t kFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr std::uint32_t kRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr std::uint32_t kColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr std::uint32_t kPasses = 7;

// The buffered reader of the chunks, big-endian. Every byte delivered
// through GetByte (and so GetWord and GetDWord) joins the current chunk's
// CRC and lowers its unread count.
class CChunkBuffer : public img_dlg::CDataBuffer {
public:
  void Init(vstream::CStream* source) override {
    CDataBuffer::Init(source);
    byteOrder = boBigEndian;
    std::fill(std::begin(counters_), std::end(counters_), 0);
  }
  std::uint8_t GetByte() override {
    const std::uint8_t b = CDataBuffer::GetByte();
    if (delivered) {
      crc_ = Crc(crc_, &b, 1);
      --remaining_;
    }
    return b;
  }

  // The length and type of the next chunk; false when a byte did not arrive.
  bool ReadChunkHeader() {
    const std::uint32_t length = GetDWord();
    if (!delivered) return false;
    std::uint8_t type[kTypeSize];
    for (std::uint8_t& t : type) {
      t = CDataBuffer::GetByte();
      if (!delivered) return false;
    }
    remaining_ = length;
    crc_ = Crc(kCrcStart, type, kTypeSize);
    id_ = kOther;
    for (std::uint32_t i = 0; i < kOther; ++i)
      if (std::memcmp(type, kChunkNames[i], kTypeSize) == 0) id_ = static_cast<ChunkId>(i);
    ++counters_[id_];
    return true;
  }

  // Passes over the rest of the data (or goes back over what was read past
  // it) and compares the stored CRC.
  bool FinishChunk() {
    if (remaining_ < 0) {
      const std::uint64_t back = static_cast<std::uint64_t>(-remaining_);
      if (back <= position) {
        position -= static_cast<std::uint32_t>(back);
      } else {
        const std::uint64_t at = std::uint64_t{stream->GetPos()} - (count - position);
        if (back > at) return false;
        stream->Seek(static_cast<std::uint32_t>(at - back));
        ClearBuffer();
      }
      remaining_ = 0;
    }
    while (remaining_ > 0) {
      const std::uint8_t* p = nullptr;
      if (Take(p, kWindowSize) == 0) return false;
    }
    const std::uint32_t computed = ~crc_;
    std::uint8_t stored[kCrcSize];
    for (std::uint8_t& s : stored) {
      s = CDataBuffer::GetByte();
      if (!delivered) return false;
    }
    return Be32(stored) == computed;
  }

  // The data and CRC of a chunk passed over unchecked.
  void SkipChunk() {
    std::uint64_t n = static_cast<std::uint64_t>(std::max<std::int64_t>(remaining_, 0)) + kCrcSize;
    while (n > 0) {
      const std::uint32_t piece =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(n, 0x7FFFFFFF));
      SkipData(piece);
      n -= piece;
      if (!delivered && count == 0) return;
    }
    remaining_ = 0;
  }

  // Up to max data bytes of the current chunk as they lie in the buffer,
  // counted and checksummed as GetByte does; 0 at the end of the chunk or
  // of the stream.
  std::uint32_t Take(const std::uint8_t*& p, std::uint32_t max) {
    if (remaining_ <= 0) return 0;
    if (position >= count) {
      CDataBuffer::GetByte();  // refills the buffer
      if (!delivered) return 0;
      --position;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(
        std::min<std::int64_t>({std::int64_t{count - position}, remaining_, std::int64_t{max}}));
    p = buffer + position;
    crc_ = Crc(crc_, p, n);
    position += n;
    remaining_ -= n;
    return n;
  }

  bool IsRepeated() const { return counters_[id_] > 1; }
  bool Seen(ChunkId id) const { return counters_[id] > 0; }
  std::int64_t Remaining() const { return remaining_; }
  ChunkId Id() const { return id_; }

private:
  std::uint32_t crc_ = kCrcStart;
  std::int64_t remaining_ = 0;
  ChunkId id_ = kOther;
  std::uint32_t counters_[kChunkIds] = {};
};

class TPNGReader {
public:
  explicit TPNGReader(vstream::CStream* s) { in_.Init(s); }
  ~TPNGReader() {
    if (zStarted_) inflateEnd(&z_);
    if (bitmap_) rtbase::StorageFree(bitmap_);
  }
  TPNGReader(const TPNGReader&) = delete;
  TPNGReader& operator=(const TPNGReader&) = delete;

  enum class Outcome { kRefused, kInvalid, kDone };

  Outcome Read() {
    std::uint8_t sig[sizeof kPngSignature];
    for (std::uint8_t& b : sig)
      b = in_.CDataBuffer::GetByte();
    if (!in_.delivered || std::memcmp(sig, kPngSignature, sizeof sig) != 0)
      return Outcome::kRefused;
    if (!ReadHeader()) return Outcome::kRefused;
    img_dlg::ClearBarGraph();
    img_dlg::SetBarGraph(height_);
    if (!ReadChunks()) return Outcome::kInvalid;
    if (colourType_ == kPngGrey || colourType_ == kPngGreyAlpha) GreyTable();
    return Outcome::kDone;
  }

  TPackedBitmap* Release() {
    TPackedBitmap* b = bitmap_;
    bitmap_ = nullptr;
    return b;
  }

private:
  // Bytes of a filtered row of n pixels, its filter byte included.
  std::uint64_t RowLength(std::uint64_t n) const {
    switch (colourType_) {
    case kPngRGB:
      return depth_ / 8 * 3 * n + 1;
    case kPngGreyAlpha:
      return n * (depth_ / 4) + 1;
    case kPngRGBAlpha:
      return n * (depth_ / 2) + 1;
    default:
      return (n * depth_ + 7) / 8 + 1;
    }
  }

  // The bitmap depth of a colour type and bit depth; 0 for a combination
  // the format does not define.
  static std::uint32_t BitmapBits(std::uint8_t type, std::uint8_t depth) {
    switch (type) {
    case kPngGrey:
      return depth == 1 ? 1 : depth == 2 || depth == 4 ? 4 : depth == 8 || depth == 16 ? 8 : 0;
    case kPngPalette:
      return depth == 1 || depth == 2 || depth == 4 ? 4 : depth == 8 ? 8 : 0;
    case kPngGreyAlpha:
      return depth == 8 || depth == 16 ? 8 : 0;
    case kPngRGB:
    case kPngRGBAlpha:
      return depth == 8 || depth == 16 ? 24 : 0;
    default:
      return 0;
    }
  }

  bool ReadHeader() {
    if (!in_.ReadChunkHeader() || in_.Id() != kIHDR) return false;
    width_ = in_.GetDWord();
    height_ = in_.GetDWord();
    depth_ = in_.GetByte();
    colourType_ = in_.GetByte();
    const std::uint8_t compression = in_.GetByte();
    const std::uint8_t filter = in_.GetByte();
    interlace_ = in_.GetByte();
    if (!in_.delivered || compression != kMethodZero || filter != kMethodZero ||
        interlace_ > kInterlaceAdam7)
      return false;
    if (!in_.FinishChunk() || width_ == 0 || height_ == 0) return false;
    bits_ = BitmapBits(colourType_, depth_);
    if (bits_ == 0) return false;
    channels_ = colourType_ == kPngRGB         ? 3
                : colourType_ == kPngGreyAlpha ? 2
                : colourType_ == kPngRGBAlpha  ? 4
                                               : 1;
    distance_ = std::max<std::uint32_t>(1, channels_ * depth_ / 8);
    // The two filtered rows and the bitmap are bounded before anything is
    // allocated.
    const std::uint64_t rowLength = RowLength(width_);
    if (2 * rowLength > img_dlg::kMaxPixelBytes) return false;
    bitmap_ = img_dlg::AllocPackedBitmap(width_, height_, bits_);
    if (!bitmap_) return false;
    bpl_ = img_dlg::GetBPL(bitmap_);
    current_.assign(rowLength, 0);
    previous_.assign(rowLength, 0);
    return true;
  }

  bool ReadChunks() {
    while (in_.ReadChunkHeader()) {
      switch (in_.Id()) {
      case kIEND:
        return true;
      case kIDAT:
        return DecodeImage();
      case kPLTE:
      case kgAMA:
      case ksBIT:
      case kcHRM:
      case ktRNS:
      case kbKGD:
      case kpHYs:
      case koFFs:
      case ktIME:
        if (!Ancillary() || !in_.FinishChunk()) return false;
        break;
      case kOther:
        in_.SkipChunk();
        break;
      default:
        if (!in_.FinishChunk()) return false;
        break;
      }
    }
    return true;
  }

  bool Length(std::int64_t n) const { return in_.Remaining() == n; }
  bool Above(std::int64_t n) const { return in_.Remaining() > n; }
  std::uint32_t MaxSample() const { return (1u << depth_) - 1; }

  // The order rules and values of the palette and the ancillary chunks.
  bool Ancillary() {
    const bool idat = in_.Seen(kIDAT), plte = in_.Seen(kPLTE);
    const bool noPalette = colourType_ == kPngPalette && !plte;
    switch (in_.Id()) {
    case kPLTE:
      return Palette();
    case kgAMA:
      if (idat || plte) return false;
      if (Above(3)) gamma_ = in_.GetDWord();
      return true;
    case ksBIT: {
      if (in_.IsRepeated() || idat || plte) return false;
      const std::uint32_t want = colourType_ == kPngGrey        ? 1
                                 : colourType_ == kPngGreyAlpha ? 2
                                 : colourType_ == kPngRGBAlpha  ? 4
                                                                : 3;
      if (Length(want)) in_.BufferRead(significant_, want);
      return true;
    }
    case kcHRM:
      if (in_.IsRepeated() || idat || plte) return false;
      if (!Above(31)) return true;
      for (std::uint32_t& v : chromaticity_)
        v = in_.GetDWord();
      return true;
    case ktRNS:
      if (in_.IsRepeated() || idat || noPalette || colourType_ == kPngGreyAlpha ||
          colourType_ == kPngRGBAlpha)
        return false;
      return SampleValues(transparent_, true);
    case kbKGD:
      if (in_.IsRepeated() || idat || noPalette) return false;
      return SampleValues(background_, false);
    case kpHYs:
    case koFFs: {
      if (in_.IsRepeated() || idat) return false;
      if (!Above(8)) return true;
      std::uint32_t* v = in_.Id() == kpHYs ? physical_ : offset_;
      v[0] = in_.GetDWord();
      v[1] = in_.GetDWord();
      v[2] = in_.GetByte();
      return v[2] <= kMaxUnit;
    }
    case ktIME:
      if (in_.IsRepeated()) return false;
      if (Above(6)) {
        time_[0] = in_.GetWord();
        for (std::uint32_t i = 1; i < 6; ++i)
          time_[i] = in_.GetByte();
      }
      return true;
    default:
      return true;
    }
  }

  // tRNS and bKGD: a grey or RGB sample value bounded by the depth, or the
  // palette's alpha bytes (tRNS) or index (bKGD).
  bool SampleValues(std::uint32_t* v, bool alphaTable) {
    const bool grey = colourType_ == kPngGrey || colourType_ == kPngGreyAlpha;
    if (grey) {
      if (!Above(1)) return true;
      v[0] = in_.GetWord();
      return v[0] <= MaxSample();
    }
    if (colourType_ == kPngPalette) {
      if (alphaTable) {
        std::fill(std::begin(alpha_), std::end(alpha_), 0xFF);
        const std::uint32_t n =
            static_cast<std::uint32_t>(std::min<std::int64_t>(in_.Remaining(), paletteEntries_));
        in_.BufferRead(alpha_, n);
      } else if (Above(0)) {
        v[0] = in_.GetByte();
      }
      return true;
    }
    if (in_.Remaining() < 6) return true;
    for (std::uint32_t i = 0; i < 3; ++i) {
      v[i] = in_.GetWord();
      if (v[i] > MaxSample()) return false;
    }
    return true;
  }

  bool Palette() {
    const std::int64_t length = in_.Remaining();
    if (length < kTripleSize || length % kTripleSize != 0 || length > kMaxPaletteBytes) return true;
    const std::uint32_t n = static_cast<std::uint32_t>(length / kTripleSize);
    if (colourType_ == kPngPalette && n > (1u << depth_)) return true;
    std::uint8_t rgb[kMaxPaletteBytes];
    in_.BufferRead(rgb, n * kTripleSize);
    paletteEntries_ = n;
    for (std::uint32_t i = 0; i < n; ++i) {
      palette_[4 * i] = rgb[3 * i + 2];
      palette_[4 * i + 1] = rgb[3 * i + 1];
      palette_[4 * i + 2] = rgb[3 * i];
      palette_[4 * i + 3] = 0;
    }
    if (std::uint8_t* table = img_dlg::GetColorAddr(bitmap_))
      std::memcpy(table, palette_,
                  std::min(n * img_dlg::kEntrySize, img_dlg::GetColorSize(bitmap_)));
    return true;
  }

  void GreyTable() {
    std::uint8_t* table = img_dlg::GetColorAddr(bitmap_);
    const std::uint32_t levels = 1u << std::min<std::uint32_t>(depth_, 8);
    const std::uint32_t step = 255 / (levels - 1);
    std::memset(table, 0, img_dlg::GetColorSize(bitmap_));
    for (std::uint32_t k = 0; k < levels; ++k)
      std::memset(table + 4 * k, static_cast<int>(k * step), 3);
  }

  // --- Image data ---------------------------------------------------------------
  // The next input of the inflater: the rest of the current chunk, running
  // on into the chunks that follow (whatever their type) until IEND.
  bool NextInput() {
    const std::uint8_t* p = nullptr;
    for (;;) {
      if (const std::uint32_t n = in_.Take(p, kWindowSize)) {
        z_.next_in = const_cast<Bytef*>(p);
        z_.avail_in = n;
        return true;
      }
      if (in_.Seen(kIEND)) return false;
      if (in_.Remaining() > 0) return false;  // the stream ended inside the chunk
      in_.FinishChunk();
      if (!in_.ReadChunkHeader() || in_.Seen(kIEND)) return false;
    }
  }

  std::uint8_t NextByte(bool& ok) {
    if (z_.avail_in == 0 && !NextInput()) {
      ok = false;
      return 0;
    }
    --z_.avail_in;
    return *z_.next_in++;
  }

  bool DecodeImage() {
    if (colourType_ == kPngPalette && !in_.Seen(kPLTE)) return false;
    bool ok = true;
    const std::uint8_t b1 = NextByte(ok), b2 = NextByte(ok);
    if (!ok || (b1 * 256u + b2) % kZlibCheck != 0 || (b1 & kZlibMethodMask) != kZlibDeflate ||
        (b1 & kZlibWindowHigh) != 0)
      return false;
    z_.zalloc = ZAlloc;
    z_.zfree = ZFree;
    z_.opaque = nullptr;
    const Bytef* pending = z_.next_in;
    const uInt pendingCount = z_.avail_in;
    if (inflateInit2(&z_, kRawDeflate) != Z_OK) return false;
    zStarted_ = true;
    z_.next_in = const_cast<Bytef*>(pending);
    z_.avail_in = pendingCount;
    StartPass(0);

    std::vector<std::uint8_t> window(kWindowSize);
    // More input is fetched only once the inflater has left room in its
    // output: a full window may hide output that needs no further input.
    bool drained = true;
    for (;;) {
      if (z_.avail_in == 0 && drained && !NextInput()) return in_.Seen(kIEND);
      z_.next_out = window.data();
      z_.avail_out = kWindowSize;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      Assemble(window.data(), kWindowSize - z_.avail_out);
      drained = z_.avail_out != 0;
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
    }
    if (in_.Seen(kIEND)) return true;
    return in_.FinishChunk();
  }

  // --- Rows -------------------------------------------------------------------------
  std::uint32_t PassColumns(std::uint32_t p) const {
    return interlace_ ? (width_ + kColumnStep[p] - kFirstColumn[p] - 1) / kColumnStep[p] : width_;
  }
  std::uint32_t PassRows(std::uint32_t p) const {
    return interlace_ ? (height_ + kRowStep[p] - kFirstRow[p] - 1) / kRowStep[p] : height_;
  }

  // Moves to the first pass from p on that has pixels; past the last one
  // the image is complete.
  void StartPass(std::uint32_t p) {
    if (!interlace_) {
      pass_ = p;
      if (p > 0) pass_ = kPasses;
    } else {
      while (p < kPasses && (PassColumns(p) == 0 || PassRows(p) == 0))
        ++p;
      pass_ = p;
    }
    if (pass_ >= kPasses) return;
    row_ = interlace_ ? kFirstRow[pass_] : 0;
    columns_ = PassColumns(pass_);
    rowLength_ = static_cast<std::uint32_t>(RowLength(columns_));
    gathered_ = 0;
    std::fill(previous_.begin(), previous_.begin() + rowLength_, 0);
  }

  void Assemble(const std::uint8_t* data, std::uint32_t n) {
    while (n > 0 && pass_ < kPasses) {
      const std::uint32_t take = std::min(rowLength_ - gathered_, n);
      std::memcpy(current_.data() + gathered_, data, take);
      gathered_ += take;
      data += take;
      n -= take;
      if (gathered_ < rowLength_) return;
      Unfilter();
      Place();
      img_dlg::UpdateBarGraph();
      gathered_ = 0;
      current_.swap(previous_);
      row_ += interlace_ ? kRowStep[pass_] : 1;
      if (row_ >= height_) StartPass(pass_ + 1);
    }
  }

  void Unfilter() {
    std::uint8_t* r = current_.data() + 1;
    const std::uint8_t* up = previous_.data() + 1;
    const std::uint32_t n = rowLength_ - 1, d = std::min(distance_, n);
    switch (current_[0]) {
    case kFilterSub:
      for (std::uint32_t i = d; i < n; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + r[i - d]);
      break;
    case kFilterUp:
      for (std::uint32_t i = 0; i < n; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + up[i]);
      break;
    case kFilterAverage:
      for (std::uint32_t i = 0; i < d; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + up[i] / 2);
      for (std::uint32_t i = d; i < n; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + (r[i - d] + up[i]) / 2);
      break;
    case kFilterPaeth:
      for (std::uint32_t i = 0; i < d; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + up[i]);
      for (std::uint32_t i = d; i < n; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + Paeth(r[i - d], up[i], up[i - d]));
      break;
    default:
      break;
    }
  }

  // Sample k of the row: a sub-byte value, or the high byte of channel c.
  std::uint32_t Small(const std::uint8_t* r, std::uint32_t k) const {
    const std::uint32_t bit = k * depth_;
    return (r[bit / 8] >> (8 - depth_ - bit % 8)) & MaxSample();
  }
  std::uint8_t Channel(const std::uint8_t* r, std::uint32_t k, std::uint32_t c) const {
    return r[(k * channels_ + c) * (depth_ / 8)];
  }

  void Place() {
    const std::uint8_t* r = current_.data() + 1;
    std::uint8_t* out = TopRow(bitmap_, row_);
    const std::uint32_t first = interlace_ ? kFirstColumn[pass_] : 0,
                        step = interlace_ ? kColumnStep[pass_] : 1;
    // Rows whose file form is the bitmap's own form are copied.
    if (!interlace_ && ((bits_ == 8 && depth_ == 8 && channels_ == 1) || (bits_ == 1) ||
                        (bits_ == 4 && depth_ == 4))) {
      std::memcpy(out, r, rowLength_ - 1);
      return;
    }
    if (!interlace_ && bits_ == 24 && depth_ == 8 && channels_ == 3) {
      for (std::uint32_t k = 0; k < columns_; ++k) {
        out[3 * k] = r[3 * k + 2];
        out[3 * k + 1] = r[3 * k + 1];
        out[3 * k + 2] = r[3 * k];
      }
      return;
    }
    for (std::uint32_t k = 0, x = first; k < columns_ && x < width_; ++k, x += step) {
      switch (bits_) {
      case 1:
        if (Small(r, k)) out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        break;
      case 4:
        OrNibble(out, x, static_cast<std::uint8_t>(Small(r, k)));
        break;
      case 8:
        out[x] = depth_ < 8 ? static_cast<std::uint8_t>(Small(r, k)) : Channel(r, k, 0);
        break;
      default:
        out[3 * x] = Channel(r, k, 2);
        out[3 * x + 1] = Channel(r, k, 1);
        out[3 * x + 2] = Channel(r, k, 0);
        break;
      }
    }
  }

  CChunkBuffer in_;
  z_stream z_{};
  bool zStarted_ = false;
  TPackedBitmap* bitmap_ = nullptr;
  std::uint32_t width_ = 0, height_ = 0, bits_ = 0, bpl_ = 0;
  std::uint8_t depth_ = 0, colourType_ = 0, interlace_ = 0;
  std::uint32_t channels_ = 1, distance_ = 1;
  // The row being gathered and the one before it, filter byte first.
  std::vector<std::uint8_t> current_, previous_;
  std::uint32_t pass_ = 0, row_ = 0, columns_ = 0, rowLength_ = 0, gathered_ = 0;
  std::uint32_t paletteEntries_ = 0;
  std::uint8_t palette_[4 * 256] = {};
  // Ancillary values: read and checked, never applied.
  std::uint32_t gamma_ = 0, chromaticity_[8] = {}, transparent_[3] = {}, background_[3] = {};
  std::uint32_t physical_[3] = {}, offset_[3] = {}, time_[6] = {};
  std::uint8_t significant_[4] = {}, alpha_[256] = {};
};

}  // namespace

TOBitmap* RdPNG(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  TPNGReader reader(s);
  switch (reader.Read()) {
  case TPNGReader::Outcome::kRefused:
    return nullptr;
  case TPNGReader::Outcome::kInvalid:
    return Refuse(msgHigh, msg);
  case TPNGReader::Outcome::kDone:
    break;
  }
  return SizeResult(reader.Release(), s);
}

}  // namespace img_cbmp
