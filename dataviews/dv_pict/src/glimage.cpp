// The screen copy of an image and the OpenGL forms of its pixels: RGB and
// RGBA blocks with the alpha taken from the brightness, and the alpha
// rewritten in a caller's RGBA block.
#include <QImage>

#include <array>
#include <cstring>

#include "dv_pict/dither.h"
#include "dv_pict/imageview.h"
#include "dv_pict/images.h"
#include "rtbase/storage.h"
#include "views/vpalette.h"

namespace dv_pict {

namespace {

// One source pixel as red, green, blue, and its colour-table entry (-1 for
// the direct depths).
struct PixelReader {
  const img_dlg::TPackedBitmap* bitmap;
  std::uint32_t bits, width, height, stride;
  const std::uint8_t* table;
  const std::uint8_t* rows;
  QImage wide;  // 16-bit sources, read as the device bitmaps read them

  explicit PixelReader(const img_dlg::TPackedBitmap* b)
      : bitmap(b),
        bits(img_dlg::GetBPP(b)),
        width(img_dlg::GetWidth(b)),
        height(img_dlg::GetDepth(b)),
        stride(img_dlg::GetBPL(b)),
        table(img_dlg::GetColorAddr(b)),
        rows(img_dlg::GetBitmapAddr(b)) {
    if (bits == 16) wide = w32::ImageFromPackedBitmap(b, table, rows);
  }
  bool Known() const { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32 || !wide.isNull(); }
  // Row y counts from the bottom, as the packed bitmap stores it.
  int Entry(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* row = rows + std::uint64_t{y} * stride;
    switch (bits) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
      case 8: return row[x];
      default: return -1;
    }
  }
  void Colour(std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) const {
    const int e = Entry(x, y);
    if (e >= 0) {
      rgb[0] = table ? table[4 * e + 2] : 0;
      rgb[1] = table ? table[4 * e + 1] : 0;
      rgb[2] = table ? table[4 * e] : 0;
      return;
    }
    const std::uint8_t* row = rows + std::uint64_t{y} * stride;
    if (bits == 24 || bits == 32) {
      const std::uint8_t* p = row + std::uint64_t{x} * (bits / 8);
      rgb[0] = p[2];
      rgb[1] = p[1];
      rgb[2] = p[0];
      return;
    }
    const QRgb c = wide.pixel(static_cast<int>(x), static_cast<int>(height - 1 - y));
    rgb[0] = static_cast<std::uint8_t>(qRed(c));
    rgb[1] = static_cast<std::uint8_t>(qGreen(c));
    rgb[2] = static_cast<std::uint8_t>(qBlue(c));
  }
  // The gamma-shaped intensities of the table's entries.
  img_dlg::TIntensityTable Intensities(double gamma) const {
    img_dlg::TQRGBTable quads{};
    if (table) std::memcpy(quads.data(), table, (std::size_t{1} << bits) * 4);
    img_dlg::TIntensityTable out{};
    img_dlg::MakeIntensityTable(bits, quads, out);
    img_dlg::IntensityTableGammaCorrection(bits, out, gamma);
    return out;
  }
};

// The gamma-shaped value of every intensity (a grey pixel's intensity is
// its level).
std::array<std::uint8_t, 256> GammaTable(double gamma) {
  std::array<std::uint8_t, 256> t{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    const auto level = static_cast<std::uint8_t>(v);
    t[v] = img_dlg::CalcIntensityWithGamma(level, level, level, gamma);
  }
  return t;
}

// Intensity weights of red, green and blue (img_dlg::CalcIntensity).
constexpr std::uint32_t kRedWeight = 77, kGreenWeight = 153, kBlueWeight = 26;
constexpr int kWeightShift = 8;

// A block for the pixels; zeroed when not every byte will be written.
std::uint8_t* NewBlock(std::uint64_t size, bool zeroed = true) {
  std::uint8_t* p = nullptr;
  rtbase::StorageAllocate(p, static_cast<std::size_t>(size ? size : 1));
  if (zeroed) std::memset(p, 0, static_cast<std::size_t>(size ? size : 1));
  return p;
}

}  // namespace

const std::uint8_t* StandardColorTable() { return reinterpret_cast<const std::uint8_t*>(vgr::RGB332B.data()); }

img_dlg::TPackedBitmap* ScreenCopy(const img_dlg::TPackedBitmap* bitmap, std::uint32_t screenBits) {
  if (!bitmap) return nullptr;
  const std::uint32_t bits = img_dlg::GetBPP(bitmap);
  const bool standard8 = bits == 8 && screenBits == 8 &&
                         std::memcmp(img_dlg::GetColorAddr(bitmap), StandardColorTable(), 1024) == 0;
  if (bits == 1 || screenBits > 8 || standard8) return img_dlg::CopyBitmap(bitmap);
  return img_dth::ChangeDepth(bitmap, bits, screenBits, img_dth::dmFloydSteinberg);
}

std::uint8_t* MakeGLImageRGB(const img_dlg::TPackedBitmap* bitmap) {
  if (!bitmap) return nullptr;
  const PixelReader in(bitmap);
  const std::uint64_t line = (std::uint64_t{in.width} * 3 + 3) & ~std::uint64_t{3};
  std::uint8_t* out = NewBlock(line * in.height);
  if (!in.Known()) return out;
  for (std::uint32_t y = 0; y < in.height; ++y) {
    std::uint8_t* row = out + line * y;
    for (std::uint32_t x = 0; x < in.width; ++x) in.Colour(x, y, row + 3 * x);
  }
  return out;
}

std::uint8_t* MakeGLImageRGBA(const img_dlg::TPackedBitmap* bitmap, double gamma) {
  if (!bitmap) return nullptr;
  const PixelReader in(bitmap);
  const std::uint64_t line = std::uint64_t{in.width} * 4;
  // Rows of whole pixels: every byte is written for the depths known.
  std::uint8_t* out = NewBlock(line * in.height, !in.Known());
  if (!in.Known()) return out;
  if (in.bits == 32) {
    // The bytes with red and blue swapped; the fourth byte shaped by gamma.
    for (std::uint32_t y = 0; y < in.height; ++y) {
      std::uint8_t* row = out + line * y;
      std::memcpy(row, in.rows + std::uint64_t{y} * in.stride, line);
      img_dlg::ChangeRB32(row, in.width, gamma);
    }
    return out;
  }
  if (in.bits == 24) {
    // One pass over the rows: the bytes reordered and the alpha computed
    // (looked up when gamma shapes it), each pixel stored as one word.
    const bool plain = gamma == 1.0;
    const std::array<std::uint8_t, 256> shaped = GammaTable(plain ? 1.0 : gamma);
    for (std::uint32_t y = 0; y < in.height; ++y) {
      const std::uint8_t* src = in.rows + std::uint64_t{y} * in.stride;
      std::uint8_t* p = out + line * y;
      if (plain) {
        for (std::uint32_t x = 0; x < in.width; ++x) {
          const std::uint32_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
          const std::uint32_t a = (kRedWeight * r + kGreenWeight * g + kBlueWeight * b) >> kWeightShift;
          const std::uint32_t word = r | g << 8 | b << 16 | a << 24;
          std::memcpy(p + 4 * x, &word, 4);
        }
        continue;
      }
      for (std::uint32_t x = 0; x < in.width; ++x) {
        const std::uint32_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
        const std::uint32_t a = shaped[(kRedWeight * r + kGreenWeight * g + kBlueWeight * b) >> kWeightShift];
        const std::uint32_t word = r | g << 8 | b << 16 | a << 24;
        std::memcpy(p + 4 * x, &word, 4);
      }
    }
    return out;
  }
  img_dlg::TIntensityTable intensities{};
  if (in.bits <= 8) intensities = in.Intensities(gamma);
  for (std::uint32_t y = 0; y < in.height; ++y) {
    std::uint8_t* row = out + line * y;
    for (std::uint32_t x = 0; x < in.width; ++x) {
      std::uint8_t* p = row + 4 * x;
      in.Colour(x, y, p);
      const int e = in.Entry(x, y);
      p[3] = e >= 0 ? intensities[e] : img_dlg::CalcIntensityWithGamma(p[0], p[1], p[2], gamma);
    }
  }
  return out;
}

void SetGLAlpha(const img_dlg::TPackedBitmap* bitmap, std::uint8_t* pixels, double gamma) {
  if (!bitmap || !pixels) return;
  const PixelReader in(bitmap);
  if (!in.Known()) return;
  img_dlg::TIntensityTable intensities{};
  if (in.bits <= 8) intensities = in.Intensities(gamma);
  for (std::uint32_t y = 0; y < in.height; ++y) {
    std::uint8_t* row = pixels + std::uint64_t{in.width} * 4 * y;
    for (std::uint32_t x = 0; x < in.width; ++x) {
      const int e = in.Entry(x, y);
      if (e >= 0) {
        row[4 * x + 3] = intensities[e];
        continue;
      }
      std::uint8_t rgb[3];
      in.Colour(x, y, rgb);
      row[4 * x + 3] = img_dlg::CalcIntensityWithGamma(rgb[0], rgb[1], rgb[2], gamma);
    }
  }
}

// --- The view's operations --------------------------------------------------------------------

namespace {
// The source of the GL forms: the display bitmap while it exists, else the
// read bitmap.
const img_dlg::TPackedBitmap* GLSource(CImageView& view, std::uint32_t& width, std::uint32_t& height) {
  if (const img_dlg::TPackedBitmap* d = view.DisplayBitmap()) {
    width = view.display->first.width;
    height = view.display->first.height;
    return d;
  }
  std::int32_t w = 0, h = 0;
  view.GetOriginalSize(w, h);
  width = static_cast<std::uint32_t>(w);
  height = static_cast<std::uint32_t>(h);
  return view.ReadBitmap();
}
}  // namespace

bool CImageView::GetGLImageRGB(std::uint32_t& width, std::uint32_t& height, std::uint8_t*& pixels) {
  width = height = 0;
  pixels = nullptr;
  if (DataEmpty()) return false;
  const img_dlg::TPackedBitmap* source = GLSource(*this, width, height);
  if (!source) {
    width = height = 0;
    return false;
  }
  pixels = MakeGLImageRGB(source);
  return true;
}

bool CImageView::GetGLImageRGBA(std::uint32_t& width, std::uint32_t& height, std::uint8_t*& pixels, double gamma) {
  width = height = 0;
  pixels = nullptr;
  if (DataEmpty()) return false;
  const img_dlg::TPackedBitmap* source = GLSource(*this, width, height);
  if (!source) {
    width = height = 0;
    return false;
  }
  pixels = MakeGLImageRGBA(source, gamma);
  return true;
}

bool CImageView::SetAlpha(std::uint8_t* pixels, double gamma) {
  if (DataEmpty() || !pixels) return false;
  std::uint32_t w = 0, h = 0;
  const img_dlg::TPackedBitmap* source = GLSource(*this, w, h);
  if (!source) return false;
  SetGLAlpha(source, pixels, gamma);
  return true;
}

}  // namespace dv_pict
