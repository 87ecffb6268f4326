// Converted and zoomed bitmaps drawn as device bitmaps of the layer and
// compared with their goldens (QK_UPDATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_pict/dither.h"
#include "pict_fixtures.h"
#include "views/vgdi.h"

namespace pict_tests {

// The picture of a packed bitmap as a device bitmap shows it.
QImage Shown(const img_dlg::TPackedBitmap* b) {
  const w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const w32::HBITMAP h = w32::CreateDIBitmap(dc, b, w32::CBM_INIT, img_dlg::GetBitmapAddr(b),
                                             reinterpret_cast<const w32::BITMAPINFO*>(b), w32::DIB_RGB_COLORS);
  const QImage* img = w32::GetBitmapImage(h);
  QImage out = img ? img->copy() : QImage();
  w32::DeleteObject(h);
  w32::DeleteDC(dc);
  return out;
}

// The test picture: red grows to the right, green downwards, blue to the left.
Bitmap Gradient() {
  constexpr std::uint32_t kW = 64, kH = 48;
  Bitmap b(kW, kH, 24);
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      std::uint8_t* p = b.Top(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(255 - 4 * x);
      p[1] = static_cast<std::uint8_t>(5 * y);
      p[2] = static_cast<std::uint8_t>(4 * x);
    }
  return b;
}

TEST(Goldens, GradientInBlackAndWhiteByEveryMethod) {
  Bitmap src = Gradient();
  for (std::uint32_t method = img_dth::dmShort; method <= img_dth::dmMatrix8; ++method) {
    Bitmap mono(img_dth::ChangeDepth(src.p, 24, img_dth::tdMono, method));
    ExpectGolden("gradient_mono_" + std::to_string(method), Shown(mono.p));
  }
}

TEST(Goldens, GradientInEightSixteenAnd256Colours) {
  Bitmap src = Gradient();
  // Eight colours carry no table: shown with the eight colours of the search.
  Bitmap c3(img_dth::ChangeDepth(src.p, 24, img_dth::tdColors8, 1));
  Bitmap view(64, 48, 4);
  const std::uint8_t eight[8][3] = {{0, 0, 0},   {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                    {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  for (std::uint32_t i = 0; i < 8; ++i) view.SetEntry(i, eight[i][0], eight[i][1], eight[i][2]);
  std::memcpy(img_dlg::GetBitmapAddr(view.p), img_dlg::GetBitmapAddr(c3.p), img_dlg::GetDataSize(view.p));
  ExpectGolden("gradient_colours_8", Shown(view.p));
  Bitmap c4(img_dth::ChangeDepth(src.p, 24, img_dth::tdColors16, 1));
  ExpectGolden("gradient_colours_16", Shown(c4.p));
  Bitmap c8(img_dth::ChangeDepth(src.p, 24, img_dth::tdColors256, 1));
  ExpectGolden("gradient_colours_256", Shown(c8.p));
}

TEST(Goldens, TrueColourZoomedAndPalettesOntoTheStandardOnes) {
  Bitmap t(16, 12, 32);
  for (std::uint32_t y = 0; y < 12; ++y)
    for (std::uint32_t x = 0; x < 16; ++x) {
      std::uint8_t* p = t.Top(y) + 4 * x;
      p[0] = static_cast<std::uint8_t>(((x / 4 + y / 3) & 1) ? 200 : 30);
      p[1] = static_cast<std::uint8_t>(16 * x);
      p[2] = static_cast<std::uint8_t>(20 * y);
      p[3] = 0x55;
    }
  Bitmap zoomed(img_dlg::ZoomBitmap(t.p, 40, 30));
  ExpectGolden("zoom_32bit", Shown(zoomed.p));

  // A grey 8-bit and a sepia 4-bit picture in their own depth.
  Bitmap g8(48, 24, 8);
  for (std::uint32_t i = 0; i < 256; ++i) g8.SetEntry(i, i, i, i);
  for (std::uint32_t y = 0; y < 24; ++y)
    for (std::uint32_t x = 0; x < 48; ++x) g8.Top(y)[x] = static_cast<std::uint8_t>(5 * x + 2 * y);
  Bitmap own8(img_dth::ChangeDepth(g8.p, 8, 8, 1));
  ExpectGolden("own_depth_8", Shown(own8.p));
  Bitmap s4(48, 24, 4);
  for (std::uint32_t i = 0; i < 16; ++i) s4.SetEntry(i, 16 * i + 15, 12 * i + 10, 8 * i);
  for (std::uint32_t y = 0; y < 24; ++y)
    for (std::uint32_t x = 0; x < 48; x += 2) s4.Top(y)[x / 2] = static_cast<std::uint8_t>(((x / 3) & 15) << 4 | ((y / 2) & 15));
  Bitmap own4(img_dth::ChangeDepth(s4.p, 4, 4, 1));
  ExpectGolden("own_depth_4", Shown(own4.p));
}

}  // namespace pict_tests
