// Packed-bitmap geometry, resizing, masks, the run-length code, the display
// depth and the band caches.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "dv_pict/bitmap.h"
#include "dv_pict/images.h"
#include "pict_fixtures.h"
#include "views/vstream.h"

namespace pict_tests {

using namespace img_dlg;

TEST(Geometry, RowLengthsAndTableSizes) {
  // The two row lengths round the same bits up to 4 bytes and to 2 bytes. A row of 33 pixels at 1
  // bit needs 5 bytes, so 8 and 6; 3 pixels at 24 bits need 9, so 12 and 10.
  struct Case {
    std::uint32_t w, b, bpl, bpl16;
  } cases[] = {{1, 1, 4, 2}, {33, 1, 8, 6}, {9, 1, 4, 2}, {17, 1, 4, 4}, {3, 24, 12, 10}, {5, 4, 4, 4}, {1, 32, 4, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.bpl, CalcBPL(c.w, c.b)) << c.w << "x" << c.b;
    EXPECT_EQ(c.bpl16, CalcBPL16(c.w, c.b)) << c.w << "x" << c.b;
  }
  // At 16 bits the only difference between the two is the compression field. With BI_BITFIELDS
  // three 4-byte masks follow the 40-byte header and push the pixels to 52. Without it there is no
  // table, and the table address is null rather than the address of the pixels.
  Bitmap fields(4, 2, 16, w32::BI_BITFIELDS), plain(4, 2, 16);
  EXPECT_EQ(12u, GetColorSize(fields.p));
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(fields.p) + 40, GetColorAddr(fields.p));
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(fields.p) + 52, GetBitmapAddr(fields.p));
  EXPECT_EQ(nullptr, GetColorAddr(plain.p));
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(plain.p) + 40, GetBitmapAddr(plain.p));
  Bitmap eight(3, 3, 8);
  // Header 40, table 256 * 4 = 1024, and three rows of 3 bytes padded to 4.
  EXPECT_EQ(40u + 1024 + 12, GetBitmapSize(eight.p));
  EXPECT_EQ(0u, GetBitmapSize(nullptr));
  EXPECT_EQ(nullptr, CopyBitmap(nullptr));
  Bitmap copy(CopyBitmap(eight.p));
  EXPECT_EQ(0, std::memcmp(copy.p, eight.p, GetBitmapSize(eight.p)));
}

TEST(Geometry, OutsideSizesAreRefusedBeforeAllocating) {
  EXPECT_EQ(nullptr, AllocPackedBitmap(0, 10, 8));
  EXPECT_EQ(nullptr, AllocPackedBitmap(10, 10, 7));
  EXPECT_EQ(nullptr, AllocPackedBitmap(0xFFFFFFFF, 0xFFFFFFFF, 32));  // overflows 32 bits
  EXPECT_EQ(nullptr, AllocPackedBitmap(16384, 16385, 8));             // just above 256 MiB
  // 16384 * 16384 is exactly 2^28 bytes, so the limit itself still counts as a valid size. One
  // more row, as in the case above, goes over it.
  EXPECT_EQ(kMaxPixelBytes, PixelBytes(16384, 16384, 8));
}

TEST(Scale, FixedPointFactorsAreTruncated) {
  TScale s;
  MakeScale(s);
  // A fresh scale holds plain ones on its diagonal, not 1024. The fixed-point factor of 1024 comes
  // in with ChangeScale: 2/3 * 1024 = 682.67 is cut to 682, and 1.5 * 1024 = 1536.
  EXPECT_EQ(1, s.m[0][0]);
  ChangeScale(s, 2.0f / 3.0f, 1.5f);
  EXPECT_EQ(682, s.m[0][0]);
  EXPECT_EQ(1536, s.m[1][1]);
  EXPECT_EQ(1, s.m[2][2]);
  TScale b;
  MakeScale(b);
  b.m[0][1] = 3;
  // The product is left in s, with s as the left factor and without dividing by 1024 again: 682 *
  // 3 + 0 * 1. With the factors exchanged the cell would be 3 * 1536.
  MakeTrans(s, b);
  EXPECT_EQ(682 * 3, s.m[0][1]);
}

TEST(Zoom, RowsAndColumnsFollowTheRules) {
  Bitmap row(4, 1, 8);
  const std::uint8_t abcd[4] = {'a', 'b', 'c', 'd'};
  std::memcpy(row.Row(0), abcd, 4);
  Bitmap wide(ZoomBitmap(row.p, 8, 2));
  ASSERT_NE(nullptr, wide.p);
  // The expected text fits a source column of x * 4 / 8 rounded half up and held at the last
  // column: 0, 0.5, 1, 1.5 and so on give 0 1 1 2 2 3 3 and then 4, which is held at 3. That is
  // why a appears once and d three times.
  for (std::uint32_t y = 0; y < 2; ++y) EXPECT_EQ(0, std::memcmp("abbccddd", wide.Row(y), 8)) << y;

  Bitmap square(4, 4, 8);
  // The value 10 * y + x names its own source, so the small picture shows which rows and columns
  // were taken: 0 and 2 in both directions.
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) square.Row(y)[x] = static_cast<std::uint8_t>(10 * y + x);
  Bitmap small(ZoomBitmap(square.p, 2, 2));
  EXPECT_EQ((std::vector<std::uint8_t>{0, 2}), std::vector<std::uint8_t>(small.Row(0), small.Row(0) + 2));
  EXPECT_EQ((std::vector<std::uint8_t>{20, 22}), std::vector<std::uint8_t>(small.Row(1), small.Row(1) + 2));
  EXPECT_EQ(0, std::memcmp(GetColorAddr(square.p), GetColorAddr(small.p), 1024));
  EXPECT_EQ(nullptr, ZoomBitmap(nullptr, 2, 2));
}

TEST(Zoom, SmallDepthsAndTrueColourPixels) {
  // 1 bit: 1 0 1 1 doubled.
  Bitmap mono(4, 1, 1);
  // The depths below 8 bits follow the same column rule as whole bytes, but pixels must be taken
  // out of and put back into shared bytes, leftmost pixel in the highest bits. 0xB0 is 1011
  // followed by four unused bits.
  mono.Row(0)[0] = 0xB0;
  Bitmap m2(ZoomBitmap(mono.p, 8, 1));
  EXPECT_EQ(0x9F, m2.Row(0)[0]);  // 1 0 0 1 1 1 1 1
  // 4 bits: 1 2 3 to six pixels.
  Bitmap nib(3, 1, 4);
  nib.Row(0)[0] = 0x12;
  nib.Row(0)[1] = 0x30;
  Bitmap n2(ZoomBitmap(nib.p, 6, 1));
  EXPECT_EQ(0x12, n2.Row(0)[0]);  // 1 2 2 3 3 3
  EXPECT_EQ(0x23, n2.Row(0)[1]);
  EXPECT_EQ(0x33, n2.Row(0)[2]);
  // 32 bits keep their four bytes (the view zooms such pictures).
  Bitmap t(2, 1, 32);
  const std::uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(t.Row(0), px, 8);
  Bitmap t2(ZoomBitmap(t.p, 4, 2));
  // Doubling two pixels gives source columns 0, 1, 1 and 1, the last being held at the edge. The
  // pixels must move as whole groups of four bytes, the fourth byte included.
  const std::uint8_t want[16] = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8};
  for (std::uint32_t y = 0; y < 2; ++y) EXPECT_EQ(0, std::memcmp(want, t2.Row(y), 16)) << y;
  EXPECT_EQ(4, t2.p->biWidth);
  EXPECT_EQ(2, t2.p->biHeight);
}

TEST(Masks, MaskMarksTheIndexAndChangeColorPaintsIt) {
  Bitmap img(10, 2, 8);
  // Index 2 falls on pixels 2, 5 and 8 of row 0. The mask has one bit per pixel with the leftmost
  // in the highest bit, so pixels 2 and 5 give 0x20 | 0x04, and pixel 8 starts the second byte.
  for (std::uint32_t x = 0; x < 10; ++x) img.Row(0)[x] = static_cast<std::uint8_t>(x % 3);
  img.Row(1)[9] = 2;
  Bitmap mask(MakeMask(img.p, 2));
  EXPECT_EQ(1, mask.p->biBitCount);
  EXPECT_EQ(0x24, mask.Row(0)[0]);  // pixels 2 and 5
  EXPECT_EQ(0x80, mask.Row(0)[1]);  // pixel 8
  EXPECT_EQ(0x40, mask.Row(1)[1]);  // pixel 9
  EXPECT_EQ(0xFF, mask.Table()[4]);  // entry 1 white
  // ChangeColor writes the new index where the mask has a set bit and leaves the other pixels
  // alone, which is why pixel 1 is still 1 below.
  ChangeColor(mask.p, img.p, 7);
  EXPECT_EQ(7, img.Row(0)[2]);
  EXPECT_EQ(1, img.Row(0)[1]);
  EXPECT_EQ(7, img.Row(1)[9]);

  Bitmap nib(3, 1, 4);
  // Pixels 5, 1, 5 at 4 bits give the mask bits 101, or 0xA0. Painting must replace single halves
  // of a byte: 0x51 becomes 0xC1, and the unused half of the second byte stays 0.
  nib.Row(0)[0] = 0x51;
  nib.Row(0)[1] = 0x50;
  Bitmap nm(MakeMask(nib.p, 5));
  EXPECT_EQ(0xA0, nm.Row(0)[0]);
  ChangeColor(nm.p, nib.p, 0xC);
  EXPECT_EQ(0xC1, nib.Row(0)[0]);
  EXPECT_EQ(0xC0, nib.Row(0)[1]);
  // A 24-bit picture has no colour indices to compare. MakeMask still gives a bitmap for it, with
  // no bit set even for index 0.
  Bitmap deep(2, 2, 24);
  Bitmap empty(MakeMask(deep.p, 0));
  EXPECT_EQ(0, empty.Row(0)[0]);
}

TEST(Swaps, RedBlueAndGamma) {
  std::uint8_t p[8] = {1, 2, 3, 128, 4, 5, 6, 0};
  // A factor of 1.0 leaves the fourth byte as it is. With 0.0 it becomes 255 for 128 and for 0
  // alike, which is what a power of zero gives.
  ChangeRB32(p, 2, 1.0);
  EXPECT_EQ((std::vector<std::uint8_t>{3, 2, 1, 128, 6, 5, 4, 0}), std::vector<std::uint8_t>(p, p + 8));
  ChangeRB32(p, 2, 0.0);
  EXPECT_EQ(255, p[3]);
  EXPECT_EQ(255, p[7]);
  std::uint8_t q[6] = {1, 2, 3, 4, 5, 6};
  ChangeRB(q, 2);
  EXPECT_EQ((std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4}), std::vector<std::uint8_t>(q, q + 6));
  // The lowest bit comes round to the top instead of being lost.
  EXPECT_EQ(0x80, ROR8(1));
}

std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& row) {
  vstream::CMemoryStream out;
  // One row needs no distance between rows, hence the 0. The size computed beforehand must equal
  // the bytes really written, and this is checked for each row encoded here.
  WrRLcode(&out, row.data(), 1, 0, static_cast<std::uint32_t>(row.size()));
  EXPECT_EQ(out.Size(), SizeRLcode(row.data(), 1, 0, static_cast<std::uint32_t>(row.size())));
  return std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size());
}

TEST(RunLength, EncodingTable) {
  // A run is 192 plus its length, then the value, so a length can be at most 63 and 70 bytes split
  // into 63 and 7. Single values are stored bare, except those from 192 up, which would read as a
  // length and so become a run of one: 193, 200.
  EXPECT_EQ((std::vector<std::uint8_t>{195, 5, 193, 200}), Encode({5, 5, 5, 200}));
  EXPECT_EQ((std::vector<std::uint8_t>{255, 7, 199, 7}), Encode(std::vector<std::uint8_t>(70, 7)));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 193, 192}), Encode({1, 2, 192}));
  // Runs stop at the row end: two rows of 9, 9 give two runs.
  const std::uint8_t rows[8] = {9, 9, 0, 0, 9, 9, 0, 0};
  vstream::CMemoryStream out;
  // The pointer names the row at the highest address and the coder steps down by 4, the order of a
  // bottom-up bitmap from top to bottom. A run carried over the row end would give 196, 9.
  WrRLcode(&out, rows + 4, 2, 4, 2);
  EXPECT_EQ((std::vector<std::uint8_t>{194, 9, 194, 9}), std::vector<std::uint8_t>(out.Data(), out.Data() + 4));
}

// Decodes data into rows of 4 bytes (rows counted from the first address
// downwards); gives the whole area, rows in decoding order.
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& code, std::uint32_t rows) {
  // The filler 0xEE shows which bytes the decoder never wrote.
  std::vector<std::uint8_t> area(4 * rows, 0xEE);
  vstream::CMemoryStream in;
  in.Init(code.data(), static_cast<std::uint32_t>(code.size()));
  RdRLcode(&in, area.data() + 4 * (rows - 1), rows, 4, 4);
  std::vector<std::uint8_t> ordered;
  for (std::uint32_t r = rows; r-- > 0;) ordered.insert(ordered.end(), area.begin() + 4 * r, area.begin() + 4 * r + 4);
  return ordered;
}

TEST(RunLength, DecodingCrossesRowsAndIsClippedAtTheEnd) {
  const std::uint8_t E = 0xEE;
  // Decoding sees the rows as one stretch of bytes: a run of six 9s fills the first row and goes
  // on for two bytes in the second. A length of 0 (192) still takes the next byte as its value and
  // writes it once.
  struct Case {
    std::vector<std::uint8_t> code;
    std::uint32_t rows;
    std::vector<std::uint8_t> want;
  } cases[] = {
      {{192, 250}, 1, {250, E, E, E}},
      {{198, 9}, 2, {9, 9, 9, 9, 9, 9, E, E}},
      {{255, 1}, 2, {1, 1, 1, 1, 1, 1, 1, 1}},  // 63 bytes into 8: clipped
      {{1, 2, 193}, 1, {1, 2, E, E}},            // the data ends inside a code
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, Decode(c.code, c.rows));
  // A round trip over several rows.
  std::vector<std::uint8_t> pic(4 * 3);
  // The first six bytes are 200, which needs the escape, and make runs of four and of two in
  // different rows; the rest are plain single values.
  for (std::size_t i = 0; i < pic.size(); ++i) pic[i] = static_cast<std::uint8_t>(i < 6 ? 200 : i);
  vstream::CMemoryStream out;
  WrRLcode(&out, pic.data() + 8, 3, 4, 4);
  std::vector<std::uint8_t> back(12, 0);
  vstream::CMemoryStream in;
  in.Init(out.Data(), out.Size());
  RdRLcode(&in, back.data() + 8, 3, 4, 4);
  EXPECT_EQ(pic, back);
}

TEST(RunLength, ThreePlanesOf16And24Bits) {
  // One 16-bit 5-5-5 pixel of pure red and an odd width's padding pixel.
  const std::uint8_t px16[4] = {0x00, 0x7C, 0, 0};
  vstream::CMemoryStream out;
  // The planes come out in the order red, green, blue. Five bits are moved to the top of the byte,
  // so full red is 31 * 8 = 248 and not 255. With six bits of green, as in the next case, full is
  // 63 * 4 = 252.
  WrRLcode3(&out, px16, 2, 1, 16, 2);
  EXPECT_EQ((std::vector<std::uint8_t>{193, 248, 0, 194, 0, 194, 0}),
            std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size()));
  // 5-6-5 by its masks: green 0x07E0 is full green.
  const std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  const std::uint8_t g16[4] = {0xE0, 0x07, 0xE0, 0x07};
  vstream::CMemoryStream out2;
  WrRLcode3(&out2, g16, 2, 1, 16, 4, masks);
  EXPECT_EQ((std::vector<std::uint8_t>{194, 0, 194, 252, 194, 0}),
            std::vector<std::uint8_t>(out2.Data(), out2.Data() + out2.Size()));
  // Pixels are stored blue, green, red, so the red plane is 3, 6 and the blue one 1, 4. The two
  // bytes of row padding do not appear in the output.
  const std::uint8_t px24[8] = {1, 2, 3, 4, 5, 6, 0, 0};
  vstream::CMemoryStream out3;
  WrRLcode3(&out3, px24, 2, 1, 24, 8);
  EXPECT_EQ((std::vector<std::uint8_t>{3, 6, 2, 5, 1, 4}),
            std::vector<std::uint8_t>(out3.Data(), out3.Data() + out3.Size()));
}

TEST(Display, DepthAndGreenBitsOfTheDisplay) {
  EXPECT_EQ(32u, GetScreenBPP());
  EXPECT_EQ(8u, GetGreenBits());
}

TEST(Records, BandCachesReleaseTheirBitmaps) {
  const w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  Bitmap small(2, 2, 24);
  TOBitmap* r = InitBitmap();
  EXPECT_EQ(1u, r->count);
  EXPECT_EQ(-1, r->first.transparentIndex);
  const w32::HBITMAP h = w32::CreateDIBitmap(dc, small.p, w32::CBM_INIT, GetBitmapAddr(small.p),
                                             reinterpret_cast<const w32::BITMAPINFO*>(small.p), 0);
  ASSERT_NE(nullptr, h);
  // Slot 3 is filled while the slots before it were not set here, so the release must not stop at
  // the first empty slot.
  r->first.bands.bands[3].bitmap = h;
  // The record gets a copy because DoneBitmap releases what the record holds, and small keeps its
  // own block.
  r->first.bitmap = CopyBitmap(small.p);
  void* frame = nullptr;
  rtbase::StorageAllocate(frame, sizeof(TBmpRec));
  // The braces initialise the fields of the raw block, so DoneBitmap does not meet stray pointers
  // in the chained record. Its mask must go with it, as well as the record itself.
  r->frames = new (frame) TBmpRec{};
  r->frames->mask = CopyBitmap(small.p);
  DoneBitmap(r);  // the sanitizer sees any block left behind
  EXPECT_EQ(nullptr, r);
  EXPECT_EQ(nullptr, w32::GetBitmapImage(h));  // deleted with the record
  w32::DeleteDC(dc);
}

}  // namespace pict_tests
