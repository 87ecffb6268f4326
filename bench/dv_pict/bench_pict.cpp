// The image library against Qt's image code on the same pixels: resizing a
// 24-bit 2048 x 2048 picture to 1333 x 1333 (nearest neighbour on both
// sides) and reducing it to black and white with error diffusion.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>

#include "dv_pict/bitmap.h"
#include "dv_pict/dither.h"
#include "ratio.h"
#include "rtbase/storage.h"

namespace {

constexpr std::uint32_t kSide = 2048;
constexpr std::uint32_t kZoomed = 1333;

// A picture with gradients and a pattern, as a packed bitmap and as a
// QImage over the same pixel rows.
struct Picture {
  img_dlg::TPackedBitmap* packed = nullptr;
  QImage image;
  Picture() {
    packed = img_dlg::AllocPackedBitmap(kSide, kSide, 24);
    std::uint8_t* bits = img_dlg::GetBitmapAddr(packed);
    const std::uint32_t bpl = img_dlg::GetBPL(packed);
    for (std::uint32_t y = 0; y < kSide; ++y)
      for (std::uint32_t x = 0; x < kSide; ++x) {
        std::uint8_t* p = bits + std::size_t{bpl} * y + 3 * x;
        p[0] = static_cast<std::uint8_t>(x / 8);
        p[1] = static_cast<std::uint8_t>(y / 8);
        p[2] = static_cast<std::uint8_t>(((x ^ y) & 64) ? 220 : 40);
      }
    // Qt's rows run top-down: the same bytes show the picture upside down,
    // which costs either side nothing.
    image = QImage(bits, kSide, kSide, bpl, QImage::Format_BGR888);
  }
};

const Picture& P() {
  static const Picture p;
  return p;
}

void OursZoom() {
  img_dlg::TPackedBitmap* z = img_dlg::ZoomBitmap(P().packed, kZoomed, kZoomed);
  qkbench::Keep(z->biWidth);
  rtbase::StorageFree(z);
}

void TheirsZoom() {
  const QImage z = P().image.scaled(kZoomed, kZoomed, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  qkbench::Keep(z.width());
}

void OursMono() {
  img_dlg::TPackedBitmap* m = img_dth::ChangeDepth(P().packed, 24, img_dth::tdMono, img_dth::dmFloydSteinberg);
  qkbench::Keep(m->biWidth);
  rtbase::StorageFree(m);
}

void TheirsMono() {
  const QImage m = P().image.convertToFormat(QImage::Format_Mono, Qt::DiffuseDither);
  qkbench::Keep(m.width());
}

}  // namespace

QK_RATIO("zoom_vs_qt", OursZoom, TheirsZoom);
QK_RATIO("dither_mono_vs_qt", OursMono, TheirsMono);
