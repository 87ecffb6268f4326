// The device interface of the image code (information contexts, the pixel
// format, device bitmaps of packed bitmaps, checked handles) and the
// standard colour tables.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <vector>

#include "views/vgdi.h"
#include "views/vpalette.h"
#include "w32/errors.h"

namespace gdi_tests {

using namespace w32;

TEST(Palettes, SixteenAndTwoHundredFiftySixColours) {
  // Reads the members by name, so these checks hold the colours but not their order in memory; the
  // byte check at the end does that.
  auto rgb = [](const vgr::TRGBQuad& q) { return std::vector<int>{q.Red, q.Green, q.Blue, q.Reserved}; };
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), rgb(vgr::RGB16B[0]));
  EXPECT_EQ((std::vector<int>{128, 0, 0, 0}), rgb(vgr::RGB16B[4]));
  EXPECT_EQ((std::vector<int>{0, 128, 128, 0}), rgb(vgr::RGB16B[3]));
  EXPECT_EQ((std::vector<int>{192, 192, 192, 0}), rgb(vgr::RGB16B[7]));
  EXPECT_EQ((std::vector<int>{128, 128, 128, 0}), rgb(vgr::RGB16B[8]));
  EXPECT_EQ((std::vector<int>{0, 0, 255, 0}), rgb(vgr::RGB16B[9]));
  EXPECT_EQ((std::vector<int>{255, 255, 255, 0}), rgb(vgr::RGB16B[15]));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), rgb(vgr::RGB332B[0]));
  // The index packs red in 3 bits, green in 3 and blue in 2, each scaled to 255: 1 * 255 / 7 = 36,
  // 2 * 255 / 7 = 73 and 2 * 255 / 3 = 170.
  EXPECT_EQ((std::vector<int>{36, 73, 170, 0}), rgb(vgr::RGB332B[(1 << 5) | (2 << 2) | 2]));
  // Entries 109 and 182 depart from that rule. By their bits they would be (109, 109, 85) and
  // (182, 182, 170), but the table has the two standard greys there.
  EXPECT_EQ((std::vector<int>{128, 128, 128, 0}), rgb(vgr::RGB332B[109]));
  EXPECT_EQ((std::vector<int>{192, 192, 192, 0}), rgb(vgr::RGB332B[182]));
  EXPECT_EQ((std::vector<int>{255, 255, 255, 0}), rgb(vgr::RGB332B[255]));
  const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(vgr::RGB332B.data());
  EXPECT_EQ(255, bytes[4 * 3]);  // entry 3: blue first
}

TEST(Gdi, DisplayContextAnswersItsDepthAndFormat) {
  EXPECT_EQ(nullptr, CreateICA("PRINTER", nullptr, nullptr, nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  // Lower case is accepted too, so the device name is compared without regard to case.
  const HDC dc = CreateICA("display", nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, dc);
  EXPECT_EQ(kDisplayBitsPerPixel, GetDeviceCaps(dc, BITSPIXEL));
  EXPECT_EQ(1, GetDeviceCaps(dc, PLANES));
  PIXELFORMATDESCRIPTOR pfd{};
  // The answer is the number of formats, which is 1; asking for format 2 therefore fails with 0.
  EXPECT_EQ(1, DescribePixelFormat(dc, 1, sizeof pfd, &pfd));
  EXPECT_EQ(8, pfd.cGreenBits);
  EXPECT_EQ(0, DescribePixelFormat(dc, 2, sizeof pfd, &pfd));
  EXPECT_TRUE(DeleteDC(dc));
  // A deleted or made-up handle is refused, never used.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_EQ(0, GetDeviceCaps(dc, BITSPIXEL));
  EXPECT_EQ(0, DescribePixelFormat(reinterpret_cast<HDC>(std::uintptr_t{0x12345678}), 1, sizeof pfd, &pfd));
  EXPECT_EQ(nullptr, CreateDIBitmap(dc, nullptr, 0, nullptr, nullptr, DIB_RGB_COLORS));
}

// A packed bitmap in a vector: header, table, rows.
struct Packed {
  std::vector<std::uint8_t> bytes;
  // Worked out anew at each call, so it points into this object's own bytes even after the struct
  // was copied.
  BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
  const BITMAPINFO* Info() { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
  Packed(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t compression, std::size_t table) {
    // Rows are rounded up to whole 32-bit words: 3 pixels of 4 bits are 12 bits, and (12 + 31) >>
    // 5 is one word, so 4 bytes.
    const std::size_t bpl = ((static_cast<std::size_t>(w) * bits + 31) >> 5) << 2;
    // A negative height means rows from the top down; only its size counts for the space. The
    // bytes start at zero, so a test sets just the ones it needs.
    bytes.assign(40 + table + bpl * static_cast<std::size_t>(h < 0 ? -h : h), 0);
    BITMAPINFOHEADER hd{40, w, h, 1, bits, compression, 0, 0, 0, 0, 0};
    std::memcpy(bytes.data(), &hd, 40);
    tableSize = table;
  }
  std::uint8_t* Bits() { return bytes.data() + 40 + tableSize; }
  std::size_t tableSize;
};

TEST(Gdi, DeviceBitmapsShowEveryDepth) {
  const HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  // 4 bits, two rows bottom-up: the top row is the second in memory.
  Packed p4(3, 2, 4, BI_RGB, 64);
  std::memcpy(p4.bytes.data() + 40 + 4 * 2, "\x00\x00\xFF\x00", 4);  // entry 2 red
  // Byte 4 begins the second row in memory. Its high four bits are the left pixel, here colour 2.
  p4.Bits()[4] = 0x20;
  HBITMAP b = CreateDIBitmap(dc, p4.Header(), CBM_INIT, p4.Bits(), p4.Info(), DIB_RGB_COLORS);
  ASSERT_NE(nullptr, b);
  const QImage* img = GetBitmapImage(b);
  ASSERT_NE(nullptr, img);
  EXPECT_EQ(qRgb(255, 0, 0), img->pixel(0, 0));
  EXPECT_EQ(qRgb(0, 0, 0), img->pixel(0, 1));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(nullptr, GetBitmapImage(b));

  // 16 bits: without masks 5-5-5, with masks by the masks.
  Packed p16(2, 1, 16, BI_RGB, 0);
  p16.Bits()[1] = 0x7C;  // 0x7C00: red in 5-5-5
  p16.Bits()[2] = 0xE0;
  p16.Bits()[3] = 0x07;  // 0x07E0: green in 5-5-5 and 5-6-5 alike
  b = CreateDIBitmap(dc, p16.Header(), CBM_INIT, p16.Bits(), p16.Info(), DIB_RGB_COLORS);
  EXPECT_EQ(qRgb(255, 0, 0), GetBitmapImage(b)->pixel(0, 0));
  // Read as 5-5-5, 0x07E0 has all five green bits and also the lowest red bit, and 1 * 255 / 31
  // gives the red of 8.
  EXPECT_EQ(qRgb(8, 255, 0), GetBitmapImage(b)->pixel(1, 0));
  DeleteObject(b);
  Packed m16(2, 1, 16, BI_BITFIELDS, 12);
  const std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  // With BI_BITFIELDS the three masks stand where a colour table would, which is why this bitmap
  // was made with 12 bytes there.
  std::memcpy(m16.bytes.data() + 40, masks, 12);
  std::memcpy(m16.Bits(), p16.Bits(), 4);
  b = CreateDIBitmap(dc, m16.Header(), CBM_INIT, m16.Bits(), m16.Info(), DIB_RGB_COLORS);
  // Red is 15 of 31, which gives 123, and green is 32 of 63, which gives 130: the bit that
  // belonged to red in 5-5-5 is now the top bit of green.
  EXPECT_EQ(qRgb(123, 130, 0), GetBitmapImage(b)->pixel(0, 0));  // 0x7C00 as 5-6-5
  EXPECT_EQ(qRgb(0, 255, 0), GetBitmapImage(b)->pixel(1, 0));
  DeleteObject(b);

  // 24 and 32 bits, a top-down 1-bit bitmap, and no bits at all.
  Packed p24(1, 1, 24, BI_RGB, 0);
  std::memcpy(p24.Bits(), "\x01\x02\x03", 3);
  b = CreateDIBitmap(dc, p24.Header(), CBM_INIT, p24.Bits(), p24.Info(), DIB_RGB_COLORS);
  EXPECT_EQ(qRgb(3, 2, 1), GetBitmapImage(b)->pixel(0, 0));
  DeleteObject(b);
  Packed p1(9, -2, 1, BI_RGB, 8);
  // Entry 1 of the two-colour table, 4 bytes after the header. Entry 0 stays black.
  std::memcpy(p1.bytes.data() + 44, "\xFF\xFF\xFF\x00", 4);
  // Pixel 8 is the top bit of the second byte. The negative height makes the first row in memory
  // the top one.
  p1.Bits()[1] = 0x80;  // pixel 8 of the top row
  b = CreateDIBitmap(dc, p1.Header(), CBM_INIT, p1.Bits(), p1.Info(), DIB_RGB_COLORS);
  EXPECT_EQ(qRgb(255, 255, 255), GetBitmapImage(b)->pixel(8, 0));
  EXPECT_EQ(qRgb(0, 0, 0), GetBitmapImage(b)->pixel(8, 1));
  DeleteObject(b);
  b = CreateDIBitmap(dc, p24.Header(), 0, nullptr, nullptr, DIB_RGB_COLORS);
  EXPECT_EQ(qRgb(0, 0, 0), GetBitmapImage(b)->pixel(0, 0));
  DeleteObject(b);

  // Headers the layer cannot show are refused.
  for (const auto& bad : {Packed(0, 1, 8, BI_RGB, 1024), Packed(1, 1, 7, BI_RGB, 0), Packed(1, 1, 8, BI_RLE8, 1024),
                          Packed(70000, 1, 1, BI_RGB, 8)}) {
    // Header and Bits are not const, so the loop works on a copy. The four cases are a width of 0,
    // a depth of 7 bits, a compressed bitmap and a width beyond 65535.
    Packed copy = bad;
    EXPECT_EQ(nullptr, CreateDIBitmap(dc, copy.Header(), CBM_INIT, copy.Bits(), copy.Info(), DIB_RGB_COLORS));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  }
  // A bitmap handle is no context and a context no bitmap.
  b = CreateDIBitmap(dc, p24.Header(), 0, nullptr, nullptr, DIB_RGB_COLORS);
  // Each delete call checks the kind of handle as well as its existence. The refused calls leave
  // both objects alive, so the proper deletion below still succeeds.
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(static_cast<HGDIOBJ>(b))));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc)));
  EXPECT_TRUE(DeleteObject(b));
  DeleteDC(dc);
}

}  // namespace gdi_tests
