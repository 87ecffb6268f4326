// The palette's painting from its page of cached pictures, beside drawing
// the same visible elements at each paint (the element's own drawing into
// an image of its size and the halftone scaled copy into its place), on one
// thumbnail view of 200 variants of 100 x 100: ratio
// palette_paint_vs_render.
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "qk_pal/thumbnail_view.h"
#include "ratio.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;

constexpr DWORD kVariants = 200;
constexpr INT kThumbnail = 100;
constexpr INT kNaturalWidth = 240, kNaturalHeight = 180;
constexpr INT kViewWidth = 720, kViewHeight = 480;

// Variants drawn the way a library draws an instrument: a gradient face,
// a dial of rings and ticks, a needle and a label.
class CBenchThumbs : public qk_pal::CThumbnailView {
 public:
  DWORD GetElemCount() override { return kVariants; }
  void GetElemSize(INT, INT& w, INT& h, bool& stretch) override {
    w = kNaturalWidth;
    h = kNaturalHeight;
    stretch = true;
  }
  void RenderElem(INT index) override {
    vgr::TGContext gc;
    vgr::SetGContext(&gc);
    vgr::GradientRectangle(0, 0, kNaturalWidth, kNaturalHeight, vgr::TColor(0x203040 + index), 0xE0E0F0, false);
    const INT cx = kNaturalWidth / 2, cy = kNaturalHeight / 2;
    for (INT r = 80; r > 10; r -= 10) {
      gc.PaperColor = vgr::TColor((r * 3 + index) & 0xFF) << 8;
      vgr::SetGContext(&gc);
      vgr::CircleFill(cx, cy, r, true);
    }
    for (INT a = 0; a < 360; a += 15) {
      const double t = a * 3.14159265358979 / 180;
      vgr::Line(cx, cy, cx + INT(85 * std::cos(t)), cy + INT(85 * std::sin(t)));
    }
    vgr::OutTextXY(8, 8, 6, "Sonda");
  }
};

struct TPaletteBench {
  CBenchThumbs view;
  QImage target{kViewWidth, kViewHeight, QImage::Format_RGB32};

  TPaletteBench() {
    if (!view::Init_()) {
      std::fprintf(stderr, "bench_palette: no GUI thread\n");
      std::exit(1);
    }
    view.Init(vcore::TRect{0, 0, kViewWidth, kViewHeight});
    view.SetThumbnailSize(kThumbnail, kThumbnail);
    view.ContentUpdated();
    for (INT i = 0; i < INT(kVariants); ++i) view.PrepareElem(i);
    view.StopPrepare();
  }
  ~TPaletteBench() { view.Done(); }

  // A paint of the view from its page.
  void Cached() {
    vgr::InitDeviceGC(&target);
    view.PaintView();
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    qkbench::Keep(target.constBits());
  }
  // The same visible elements drawn and scaled at the paint.
  void Rendered() {
    vgr::InitDeviceGC(&target);
    vgr::SetGContext(view.GetPGContext(qk_pal::kViewContext));
    vgr::Rectangle(0, 0, kViewWidth, kViewHeight);
    w32::HDC device = w32::CreateCurrentDeviceDC();
    w32::SetStretchBltMode(device, w32::HALFTONE);
    for (INT i = 0; i < INT(kVariants); ++i) {
      vcore::TRect r;
      if (!view.GetRectOfElem(i, r) || r.y >= kViewHeight) break;
      vgr::SetGContext(view.GetPGContext(qk_pal::kViewContext));
      vgr::ShadedFrame(r.x, r.y, r.w, r.h, qk_pal::kBorderWidth);
      INT w = 0, h = 0;
      bool stretch = true;
      view.InitElem(i);
      view.GetElemSize(i, w, h, stretch);
      w32::HBITMAP picture = w32::CreateCompatibleBitmap(nullptr, w, h);
      w32::HDC element = w32::CreateCompatibleDC(nullptr);
      w32::HGDIOBJ previous = w32::SelectObject(element, picture);
      vgr::InitDeviceGC(w32::GetSelectedBitmapImage(element));
      view.RenderElem(i);
      vgr::ReleaseResources();
      vgr::DoneDeviceGC();
      view.DoneElem(i);
      const INT fw = kThumbnail, fh = h * kThumbnail / w;
      const INT inset = qk_pal::kFrameWidth + qk_pal::kBorderWidth;
      w32::StretchBlt(device, r.x + inset, r.y + inset + ((kThumbnail - fh) >> 1), fw, fh, element, 0, 0, w, h,
                      w32::SRCCOPY);
      w32::SelectObject(element, previous);
      w32::DeleteDC(element);
      w32::DeleteObject(picture);
    }
    w32::DeleteDC(device);
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    qkbench::Keep(target.constBits());
  }
};

TPaletteBench& Bench() {
  static TPaletteBench bench;
  return bench;
}

QK_RATIO("palette_paint_vs_render", [] { for (int i = 0; i < 20; ++i) Bench().Cached(); },
         [] { for (int i = 0; i < 20; ++i) Bench().Rendered(); });

}  // namespace
