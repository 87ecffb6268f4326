// PNG files: the writer. One non-interlaced image: 1-bit pictures as grey,
// 4- and 8-bit ones with their palette, 16-, 24- and 32-bit ones as 8-bit
// RGB with the row filter of the smallest sum of absolute differences;
// deflate by zlib, IDAT chunks of at most 8192 bytes.
//
// 16- and 32-bit pictures have no form of their own in the file. They are
// written as true colour rather than as a file of signature and IEND that
// answers success: the image view saves a picture at its own depth when no
// dialog asks for another, and such a file would hold nothing of it. A
// picture of any other depth is refused with the library's message before
// anything is written.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/photo_codecs.h"
#include "png_common.h"

namespace img_cbmp {

using namespace io;
using namespace png;

namespace {

// Filter sets: bit (3 + filter type) for each of the five filters.
constexpr std::uint32_t kSetNone = 0x08, kSetSub = 0x10, kSetUp = 0x20, kSetAverage = 0x40,
                        kSetPaeth = 0x80;
constexpr std::uint32_t kSetAll = kSetNone | kSetSub | kSetUp | kSetAverage | kSetPaeth;
// deflateInit2's parameters.
constexpr int kWindowBits = 15, kMemLevel = 8;
constexpr std::uint32_t kPaletteEntries4 = 16, kPaletteEntries8 = 256;
// The bits of each red, green and blue sample of deep pictures.
constexpr std::uint32_t kSampleDepth = 8;
constexpr std::uint8_t kIend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// The cost of a filtered byte: its distance from 0 as a signed value.
inline std::uint32_t Cost(std::uint8_t v) {
  return v < 128 ? v : 256u - v;
}

class CPngWriter {
public:
  CPngWriter(vstream::CStream* s, const TPackedBitmap* b, std::uint32_t msgHigh, char* msg)
      : s_(s), b_(b), msgHigh_(msgHigh), msg_(msg) {}
  ~CPngWriter() {
    if (zStarted_) deflateEnd(&z_);
  }
  CPngWriter(const CPngWriter&) = delete;
  CPngWriter& operator=(const CPngWriter&) = delete;

  bool Write() {
    width_ = img_dlg::GetWidth(b_);
    height_ = img_dlg::GetDepth(b_);
    bits_ = img_dlg::GetBPP(b_);
    const bool rgb = bits_ == 16 || bits_ == 24 || bits_ == 32;
    if (!rgb && bits_ != 1 && bits_ != 4 && bits_ != 8) return Unwritable(msgHigh_, msg_);
    samples_ = rgb ? 3 : 1;
    depth_ = rgb ? kSampleDepth : bits_;
    colourType_ = bits_ == 1 ? kPngGrey : rgb ? kPngRGB : kPngPalette;
    // The pixel data are bounded by img_dlg::kMaxPixelBytes: a row's bytes
    // fit 32 bits.
    rowBytes_ = static_cast<std::uint32_t>(rgb ? std::uint64_t{samples_} * width_
                                               : (std::uint64_t{width_} * bits_ + 7) / 8);
    if (!Combination(colourType_, depth_)) return Unwritable(msgHigh_, msg_);
    if (Header()) Rows();
    WriteAll(s_, kIend, sizeof kIend);
    return s_->IOresult() == 0;
  }

private:
  bool Ok() const { return s_->IOresult() == 0; }

  static bool Combination(std::uint8_t type, std::uint32_t depth) {
    switch (type) {
    case kPngGrey:
    case kPngPalette:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kPngRGB:
    case kPngGreyAlpha:
    case kPngRGBAlpha:
      return depth == 8 || depth == 16;
    default:
      return false;
    }
  }

  bool Header() {
    WriteAll(s_, kPngSignature, sizeof kPngSignature);
    if (!Ok()) return false;
    std::uint8_t ihdr[kHeaderDataSize] = {};
    PutBe32(ihdr, width_);
    PutBe32(ihdr + 4, height_);
    ihdr[8] = static_cast<std::uint8_t>(depth_);
    ihdr[9] = colourType_;
    if (!Chunk("IHDR", ihdr, kHeaderDataSize)) return false;

    filters_ = colourType_ == kPngPalette || depth_ < 8 ? kSetNone : kSetAll;
    z_.zalloc = ZAlloc;
    z_.zfree = ZFree;
    z_.opaque = nullptr;
    if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBits, kMemLevel,
                     filters_ != kSetNone ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK)
      return false;
    zStarted_ = true;
    out_.resize(kPngIdatSize);
    z_.next_out = out_.data();
    z_.avail_out = kPngIdatSize;

    if (colourType_ == kPngPalette) {
      const std::uint32_t n = depth_ == 4 ? kPaletteEntries4 : kPaletteEntries8;
      std::vector<std::uint8_t> rgb(3 * n);
      const std::uint8_t* table = img_dlg::GetColorAddr(b_);
      for (std::uint32_t i = 0; i < n; ++i) {
        rgb[3 * i] = table[4 * i + 2];
        rgb[3 * i + 1] = table[4 * i + 1];
        rgb[3 * i + 2] = table[4 * i];
      }
      Chunk("PLTE", rgb.data(), 3 * n);
    }
    return true;
  }

  // Length, type, data and CRC; false on a stream error.
  bool Chunk(const char* type, const std::uint8_t* data, std::uint32_t n) {
    std::uint8_t head[8];
    PutBe32(head, n);
    std::memcpy(head + 4, type, kTypeSize);
    WriteAll(s_, head, sizeof head);
    if (!Ok()) return false;
    std::uint32_t crc = Crc(kCrcStart, type, kTypeSize);
    crc = ~Crc(crc, data, n);
    if (n) WriteAll(s_, data, n);
    if (!Ok()) return false;
    std::uint8_t tail[4];
    PutBe32(tail, crc);
    WriteAll(s_, tail, sizeof tail);
    return Ok();
  }

  void Rows() {
    raw_.assign(rowBytes_ + 1, 0);
    const bool others = filters_ != kSetNone;
    if (others) {
      previous_.assign(rowBytes_ + 1, 0);
      for (std::uint8_t f = kFilterSub; f <= kFilterPaeth; ++f) {
        candidates_[f].assign(rowBytes_ + 1, 0);
        candidates_[f][0] = f;
      }
    }
    img_dlg::SetBarGraph(height_);
    for (std::uint32_t y = 0; y < height_; ++y) {
      const std::uint8_t* row = TopRow(b_, y);
      if (colourType_ == kPngRGB) {
        const std::uint32_t* masks = PixelMasks(b_);
        for (std::uint32_t x = 0; x < width_; ++x) PixelRGB(row, x, bits_, masks, raw_.data() + 1 + 3 * x);
      } else {
        std::memcpy(raw_.data() + 1, row, rowBytes_);
      }
      const std::vector<std::uint8_t>& chosen = others ? Choose() : raw_;
      if (!Compress(chosen.data(), rowBytes_ + 1, Z_NO_FLUSH)) return;
      if (others) raw_.swap(previous_);
      img_dlg::UpdateBarGraph();
    }
    if (!Compress(nullptr, 0, Z_FINISH)) return;
    if (z_.avail_out < kPngIdatSize) Chunk("IDAT", out_.data(), kPngIdatSize - z_.avail_out);
    deflateReset(&z_);
  }

  // Gives the bytes to deflate, writing each full output buffer as IDAT;
  // with Z_FINISH until the end of the stream. False on a zlib error.
  bool Compress(const std::uint8_t* data, std::uint32_t n, int flush) {
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = n;
    for (;;) {
      const int rc = deflate(&z_, flush);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
      if (z_.avail_out == 0) {
        Chunk("IDAT", out_.data(), kPngIdatSize);
        z_.next_out = out_.data();
        z_.avail_out = kPngIdatSize;
        continue;
      }
      if (flush == Z_FINISH ? rc == Z_STREAM_END : z_.avail_in == 0) return true;
      if (rc == Z_BUF_ERROR) return false;
    }
  }

  // The filtered row of the smallest cost; ties keep the earlier filter.
  const std::vector<std::uint8_t>& Choose() {
    const std::uint32_t bpp = std::max<std::uint32_t>(1, depth_ * samples_ / 8);
    const std::uint32_t n = rowBytes_, head = std::min(bpp, n);
    const std::uint8_t* r = raw_.data() + 1;
    const std::uint8_t* up = previous_.data() + 1;
    std::uint32_t best = 0;
    for (std::uint32_t i = 0; i < n; ++i)
      best += Cost(r[i]);
    const std::vector<std::uint8_t>* chosen = &raw_;

    const auto tryFilter = [&](std::uint8_t f, auto&& predict) {
      std::uint8_t* c = candidates_[f].data() + 1;
      std::uint32_t sum = 0;
      for (std::uint32_t i = 0; i < n; ++i) {
        c[i] = static_cast<std::uint8_t>(r[i] - predict(i));
        sum += Cost(c[i]);
        if (sum > best) return;
      }
      if (sum < best) {
        best = sum;
        chosen = &candidates_[f];
      }
    };
    tryFilter(kFilterSub,
              [&](std::uint32_t i) -> std::uint8_t { return i < head ? 0 : r[i - bpp]; });
    tryFilter(kFilterUp, [&](std::uint32_t i) { return up[i]; });
    tryFilter(kFilterAverage, [&](std::uint32_t i) -> std::uint8_t {
      return static_cast<std::uint8_t>(i < head ? up[i] / 2 : (up[i] + r[i - bpp]) / 2);
    });
    tryFilter(kFilterPaeth, [&](std::uint32_t i) {
      return i < head ? up[i] : Paeth(r[i - bpp], up[i], up[i - bpp]);
    });
    return *chosen;
  }

  vstream::CStream* s_;
  const TPackedBitmap* b_;
  std::uint32_t msgHigh_;
  char* msg_;
  z_stream z_{};
  bool zStarted_ = false;
  std::uint32_t width_ = 0, height_ = 0, bits_ = 0, samples_ = 1, depth_ = 0, rowBytes_ = 0;
  std::uint8_t colourType_ = 0;
  std::uint32_t filters_ = kSetNone;
  std::vector<std::uint8_t> out_;
  // The raw row and the one before it (filter byte 0 first), and one
  // candidate for each filter other than None.
  std::vector<std::uint8_t> raw_, previous_;
  std::vector<std::uint8_t> candidates_[kFilterPaeth + 1];
};

}  // namespace

bool WrPNG(vstream::CStream* s, const TPackedBitmap* b, std::uint32_t msgHigh, char* msg) {
  ClearMessage(msgHigh, msg);
  if (!b) return false;
  return CPngWriter(s, b, msgHigh, msg).Write();
}

}  // namespace img_cbmp
