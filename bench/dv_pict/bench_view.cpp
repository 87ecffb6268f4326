// The image view against Qt on the same pixels: painting a 1600 x 1200
// 24-bit picture at its own size into a window image (QPainter::drawImage
// of the same rows on Qt's side), and the OpenGL RGBA form of a 2048 x 2048
// 24-bit picture (QImage::convertToFormat to RGBA8888 and mirroring).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "dv_pict/imageview.h"
#include "ratio.h"
#include "rtbase/storage.h"
#include "views/vgr.h"
#include "views/view.h"
#include "scene.h"

namespace {

constexpr std::uint32_t kPaintW = 1600, kPaintH = 1200;
constexpr std::uint32_t kGLSide = 2048;

img_dlg::TPackedBitmap* Gradient(std::uint32_t w, std::uint32_t h) {
  img_dlg::TPackedBitmap* b = img_dlg::AllocPackedBitmap(w, h, 24);
  std::uint8_t* bits = img_dlg::GetBitmapAddr(b);
  const std::uint32_t bpl = img_dlg::GetBPL(b);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = bits + std::size_t{bpl} * y + 3 * x;
      p[0] = static_cast<std::uint8_t>(x / 8);
      p[1] = static_cast<std::uint8_t>(y / 8);
      p[2] = static_cast<std::uint8_t>(((x ^ y) & 64) ? 220 : 40);
    }
  return b;
}

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchViewSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
});

// A view showing a picture at its own size, and Qt's image of the same rows.
struct Shown {
  dv_pict::CImageView* view = nullptr;
  img_dlg::TPackedBitmap* copy = nullptr;
  QImage image;
  QImage window;
  Shown(std::uint32_t w, std::uint32_t h) {
    view::Init_();
    dv_pict::Init_();
    view = new dv_pict::CImageView;
    view->Init();
    view->DVFlags |= vdata::dfOriginalSize;
    view->NewRect(vcore::TRect{0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
    img_dlg::TPackedBitmap* b = Gradient(w, h);
    copy = img_dlg::CopyBitmap(b);
    char msg[128] = {};
    view->OpenBitmap(b, 127, msg);
    image = QImage(img_dlg::GetBitmapAddr(copy), static_cast<int>(w), static_cast<int>(h),
                   static_cast<int>(img_dlg::GetBPL(copy)), QImage::Format_BGR888);
    window = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  }
};

Shown& Paint() {
  static Shown s(kPaintW, kPaintH);
  return s;
}

Shown& GL() {
  static Shown s(kGLSide, kGLSide);
  return s;
}

void OursPaint() {
  Shown& s = Paint();
  vgr::InitDeviceGC(&s.window);
  s.view->PaintView();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  qkbench::Keep(s.window.constBits()[0]);
}

void TheirsPaint() {
  Shown& s = Paint();
  QPainter p(&s.window);
  p.drawImage(0, 0, s.image);
  p.end();
  qkbench::Keep(s.window.constBits()[0]);
}

void OursRGBA() {
  std::uint32_t w = 0, h = 0;
  std::uint8_t* pixels = nullptr;
  GL().view->GetGLImageRGBA(w, h, pixels, 1.0);
  qkbench::Keep(pixels[0]);
  rtbase::StorageFree(pixels);
}

void TheirsRGBA() {
  const QImage rgba = GL().image.convertToFormat(QImage::Format_RGBA8888).mirrored();
  qkbench::Keep(rgba.constBits()[0]);
}

}  // namespace

QK_RATIO("paint_vs_qpainter", OursPaint, TheirsPaint);
QK_RATIO("gl_rgba_vs_qt", OursRGBA, TheirsRGBA);
