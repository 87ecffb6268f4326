// Fuzz target: the image cache's conversion of an opened image into a
// texture source, and the replacement of its alpha by a mask. The first
// byte chooses the image format (0, 1 or another), the second the gamma,
// the third whether a mask follows and the largest texture side; then
// come the image as a packed bitmap and, with a mask, the mask as another
// (from the next multiple of 4 bytes).
// Whatever the blocks say, the texture source has sides that are powers
// of two from 64 up to the largest side, and no block is larger than 4 ×
// the largest side squared bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dv_pict/imageview.h"
#include "glview/imagecache.h"
#include "glviewext/glviewext.h"
#include "qk_fuzz.h"
#include "rtbase/storage.h"
#include "views/view.h"

namespace {

constexpr qk::DWORD kMsgHigh = 255;
constexpr std::size_t kHeader = 3;
constexpr double kGammas[] = {1.0, 0.5, 2.2, 0.0};
constexpr std::int32_t kMaxSides[] = {64, 128, 256, 1024};

dv_pict::CImageView* View() {
  static dv_pict::CImageView* view = [] {
    setenv("QK_HEADLESS", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    view::Init_();
    dv_pict::Init_();
    auto* v = new dv_pict::CImageView;
    v->Init();
    v->DVFlags |= vdata::dfOriginalSize;
    return v;
  }();
  return view;
}

// Opens the packed bitmap at the start of data; the bytes it used, or 0.
std::size_t OpenBlock(dv_pict::CImageView* v, const std::uint8_t* data, std::size_t size) {
  if (!dv_pict::CheckPackedBitmap(data, size)) return 0;
  const std::size_t need = img_dlg::GetBitmapSize(reinterpret_cast<const w32::BITMAPINFOHEADER*>(data));
  QK_FUZZ_CHECK(need <= size);
  img_dlg::TPackedBitmap* copy = nullptr;
  rtbase::StorageAllocate(copy, need);
  std::memcpy(copy, data, need);
  char msg[kMsgHigh + 1] = {};
  return v->OpenBitmap(copy, kMsgHigh, msg) ? need : 0;
}

bool PowerSide(std::int32_t side, std::int32_t max) {
  return side >= glview::kMinTextureSide && side <= max && (side & (side - 1)) == 0;
}

std::uint64_t Bytes(std::int32_t w, std::int32_t h, std::uint32_t format) {
  const std::uint64_t row = format == glview::kImageFormatRGB ? (std::uint64_t{3} * w + 3) / 4 * 4 : std::uint64_t{4} * w;
  return row * static_cast<std::uint64_t>(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size <= kHeader || size > (4u << 20)) return 0;
  const std::uint32_t format = data[0] % 3;
  const double gamma = kGammas[data[1] % 4];
  const bool withMask = data[2] & 1;
  const std::int32_t max = kMaxSides[(data[2] >> 1) % 4];
  glviewext::MaxTextureSize = max;
  dv_pict::CImageView* v = View();
  // The blocks as the library gets them: aligned.
  std::vector<std::uint32_t> aligned((size - kHeader + 3) / 4);
  std::memcpy(aligned.data(), data + kHeader, size - kHeader);
  const auto* blocks = reinterpret_cast<const std::uint8_t*>(aligned.data());
  const std::size_t used = OpenBlock(v, blocks, size - kHeader);
  if (used == 0) {
    v->Clear();
    return 0;
  }
  glview::CImageTreeElem entry;
  glview::CImageTreeElem* e = &entry;
  e->ImageFormat = format;
  e->TransparencyGamma = gamma;
  char msg[kMsgHigh + 1] = {};
  const bool made = e->CreateTextureSource(kMsgHigh, msg, v);
  v->Clear();
  QK_FUZZ_CHECK(!made || format <= glview::kImageFormatRGBA);
  if (made) {
    QK_FUZZ_CHECK(e->TexturePixels != nullptr);
    QK_FUZZ_CHECK(PowerSide(e->TextureWidth, max) && PowerSide(e->TextureHeight, max));
    const std::uint64_t limit = std::uint64_t{4} * max * max;
    QK_FUZZ_CHECK(Bytes(e->TextureWidth, e->TextureHeight, format) <= limit);
    QK_FUZZ_CHECK(Bytes(e->UnscaledWidth, e->UnscaledHeight, format) <= limit);
    // The last byte of each block is there to read.
    volatile std::uint8_t last = e->TexturePixels[Bytes(e->TextureWidth, e->TextureHeight, format) - 1];
    last = e->UnscaledPixels[Bytes(e->UnscaledWidth, e->UnscaledHeight, format) - 1];
    (void)last;
    // The mask starts at the next aligned place after the image.
    const std::size_t at = (used + 3) / 4 * 4;
    if (withMask && at < size - kHeader && OpenBlock(v, blocks + at, size - kHeader - at)) {
      const bool replaced = e->ReplaceTextureSourceAlpha(kMsgHigh, msg, v);
      QK_FUZZ_CHECK(!replaced || format == glview::kImageFormatRGBA);
    }
    v->Clear();
  }
  e->DisposeData();
  QK_FUZZ_CHECK(e->TexturePixels == nullptr && e->UnscaledPixels == nullptr);
  return 0;
}
