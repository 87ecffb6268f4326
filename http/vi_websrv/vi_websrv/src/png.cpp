// Packed bitmaps encoded as PNG in memory.
#include "vi_websrv/png.h"

#include <QImage>

#include <cstring>

#include "dv_pict/photo_codecs.h"
#include "views/vgdi.h"
#include "views/vstream.h"

namespace vi_websrv {

namespace {

inline constexpr std::uint16_t kBits16 = 16;
inline constexpr std::uint16_t kBits32 = 32;

// The colour table's size in bytes by the header (masks for bit fields).
std::size_t ColourTableBytes(const w32::BITMAPINFOHEADER& h) {
  if (h.biCompression == w32::BI_BITFIELDS) return 3 * sizeof(std::uint32_t);
  if (h.biBitCount > 8) return 0;
  const std::size_t entries = h.biClrUsed != 0 ? h.biClrUsed : (std::size_t(1) << h.biBitCount);
  return entries * sizeof(w32::RGBQUAD);
}

}  // namespace

bool PackedBitmapToPng(const void* block, std::size_t size, std::vector<std::uint8_t>& png) {
  png.clear();
  if (block == nullptr || !w32::PackedBitmapFits(block, size)) return false;
  // An aligned copy: the writer reads the header's fields in place.
  std::vector<std::uint8_t> packed(static_cast<const std::uint8_t*>(block),
                                   static_cast<const std::uint8_t*>(block) + size);
  w32::BITMAPINFOHEADER header{};
  std::memcpy(&header, packed.data(), sizeof header);
  if (header.biBitCount == kBits16 || header.biBitCount == kBits32) {
    const std::uint8_t* colours = packed.data() + sizeof header;
    const vgr::TImage image = w32::ImageFromPackedBitmap(&header, colours, colours + ColourTableBytes(header));
    packed = w32::PackedBitmapOfImage(image);
    if (packed.empty()) return false;
  }
  vstream::CMemoryStream out;
  const bool written = img_cbmp::WrPNG(&out, reinterpret_cast<const img_cbmp::TPackedBitmap*>(packed.data()), 0,
                                       nullptr);
  if (!written || out.Size() == 0) return false;
  png.assign(out.Data(), out.Data() + out.Size());
  return true;
}

}  // namespace vi_websrv
