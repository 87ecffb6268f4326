// The codecs of the library: round trips through writer and reader, Qt's
// own BMP reader and writer on the same pixels, the file layouts the
// writers make, and a table of generated files (edge cases, mended cases
// and hostile ones) with the result or message each must give.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dv_pict/codecs.h"
#include "dv_pict/images.h"
#include "dv_pict/texts.h"
#include "pict_fixtures.h"
#include "views/vicon_format.h"
#include "views/vstream.h"

namespace pict_tests {

using namespace img_cbmp;

namespace {

// A reader result that releases itself.
struct Read {
  img_dlg::TOBitmap* r = nullptr;
  std::string msg;
  // DoneBitmap is also called with null here, when a reader gave no picture. A copy of this struct
  // would release the same record twice, so results are handed round in a unique_ptr.
  ~Read() { img_dlg::DoneBitmap(r); }
  const img_dlg::TPackedBitmap* bmp() const { return r ? r->first.bitmap : nullptr; }
};

// Runs one reader over bytes in memory. The stream ends with this function, so the record must
// stand on its own afterwards.
std::unique_ptr<Read> ReadWith(TReader reader, const std::vector<std::uint8_t>& bytes) {
  auto out = std::make_unique<Read>();
  vstream::CMemoryStream s;
  s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // kMsgHigh is the highest index, not the length, so the buffer has one more byte. It starts as
  // zeros, so a reader that writes no message leaves an empty text, which the fixtures below tell
  // apart from a refusal.
  char msg[kMsgHigh + 1] = {};
  out->r = reader(&s, kMsgHigh, msg);
  out->msg = msg;
  return out;
}

std::vector<std::uint8_t> Written(const std::function<bool(vstream::CStream*)>& write) {
  vstream::CMemoryStream s;
  // EXPECT, because the ASSERT macros of GoogleTest need a function that returns void. After a
  // failed write the bytes so far are still returned.
  EXPECT_TRUE(write(&s));
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// The rows' pixel bytes and the table (or masks) agree.
void ExpectSamePicture(const img_dlg::TPackedBitmap* a, const img_dlg::TPackedBitmap* b) {
  // The ASSERT lines leave only this helper, not the calling test. Sizes are compared first
  // because the memcmp calls below take their lengths from a alone.
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(img_dlg::GetWidth(a), img_dlg::GetWidth(b));
  ASSERT_EQ(img_dlg::GetDepth(a), img_dlg::GetDepth(b));
  ASSERT_EQ(img_dlg::GetBPP(a), img_dlg::GetBPP(b));
  ASSERT_EQ(img_dlg::GetColorSize(a), img_dlg::GetColorSize(b));
  // A picture without a table has a null table address, so memcmp must not be reached for it.
  if (img_dlg::GetColorSize(a)) {
    EXPECT_EQ(0, std::memcmp(img_dlg::GetColorAddr(a), img_dlg::GetColorAddr(b), img_dlg::GetColorSize(a)));
  }
  // Only the bytes that hold pixels are compared, since row padding may differ. 13 pixels at 4
  // bits are 52 bits, so 7 bytes of the 8 in a row. In a partly used last byte the unused bits are
  // compared too.
  const std::uint32_t bytes = (img_dlg::GetWidth(a) * img_dlg::GetBPP(a) + 7) / 8;
  for (std::uint32_t y = 0; y < img_dlg::GetDepth(a); ++y) {
    const std::uint8_t* ra = img_dlg::GetBitmapAddr(a) + std::size_t{img_dlg::GetBPL(a)} * y;
    const std::uint8_t* rb = img_dlg::GetBitmapAddr(b) + std::size_t{img_dlg::GetBPL(b)} * y;
    ASSERT_EQ(0, std::memcmp(ra, rb, bytes)) << "row " << y;
  }
}

// The seed comes from the size and depth, so two calls with the same arguments give the same
// picture and a failure can be repeated. The masks are set last, so they hold whatever the
// scrambling wrote before; they describe 5-6-5.
Bitmap Picture(std::uint32_t w, std::uint32_t h, std::uint32_t bits, bool masks = false) {
  Bitmap b(w, h, bits, masks ? w32::BI_BITFIELDS : w32::BI_RGB);
  Scramble(b, w * 31 + h * 7 + bits);
  if (masks) b.SetMasks(0xF800, 0x07E0, 0x001F);
  return b;
}

}  // namespace

// --- Round trips ----------------------------------------------------------------

TEST(CodecRoundTrip, BmpAtEveryDepth) {
  struct Case {
    std::uint32_t bits;
    bool masks;
  };
  for (const Case c : {Case{1, false}, Case{4, false}, Case{8, false}, Case{16, true}, Case{16, false},
                       Case{24, false}, Case{32, false}, Case{32, true}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, masks " << c.masks);
    // A width of 13 leaves padding in the rows at depths below 32 bits (39 bytes in 40 at 24
    // bits), so a writer or reader that confuses the two row lengths fails here.
    const Bitmap b = Picture(13, 7, c.bits, c.masks);
    const auto file = Written([&](vstream::CStream* s) { return WrBMP(s, b.p, kMsgHigh, nullptr); });
    const auto back = ReadWith(RdBMP, file);
    ExpectSamePicture(b.p, back->bmp());
    // The record keeps the compression of the file, so the masks must have gone out as a bit-field
    // file and not been turned into another layout.
    EXPECT_EQ(c.masks ? kBmpBitFields : kBmpNone, back->r->compression);
  }
}

TEST(CodecRoundTrip, PcxAtEveryDepth) {
  for (const std::uint32_t bits : {1u, 4u, 8u, 24u}) {
    SCOPED_TRACE(bits);
    const Bitmap b = Picture(13, 7, bits);
    const auto file = Written([&](vstream::CStream* s) { return WrPCX(s, b.p, kMsgHigh, nullptr); });
    const auto back = ReadWith(RdPCX, file);
    if (bits == 1) {
      // PCX keeps no two-colour table: it reads back black and white.
      Bitmap bw(13, 7, 1);
      // Builds the expected picture: the same pixel bits under a black and white table. Entry 1 is
      // byte 4 to 7 of the table, and the fourth byte is set by hand because SetEntry is given
      // only three colours.
      std::memcpy(img_dlg::GetBitmapAddr(bw.p), img_dlg::GetBitmapAddr(b.p), img_dlg::GetDataSize(b.p));
      bw.SetEntry(0, 0, 0, 0);
      bw.SetEntry(1, 255, 255, 255);
      bw.Table()[7] = 255;  // white is written with all four bytes
      ExpectSamePicture(bw.p, back->bmp());
    } else {
      ExpectSamePicture(b.p, back->bmp());
    }
  }
  // A 16-bit picture comes back as 24 bits with its colours (each field's
  // bits at the top of its byte).
  const Bitmap b16 = Picture(9, 5, 16, true);
  const auto file = Written([&](vstream::CStream* s) { return WrPCX(s, b16.p, kMsgHigh, nullptr); });
  const auto back = ReadWith(RdPCX, file);
  ASSERT_NE(nullptr, back->bmp());
  EXPECT_EQ(24u, img_dlg::GetBPP(back->bmp()));
  // Only the expected side is masked. The file holds 5, 6 and 5 bits at the top of each byte with
  // zeros below, so full red must come back as exactly 0xF8; a reader or writer that stretched it
  // to 0xFF would fail.
  for (std::uint32_t y = 0; y < 5; ++y)
    for (std::uint32_t x = 0; x < 9; ++x) ASSERT_EQ(PixelRGB(b16.p, x, y) & 0xF8FCF8, PixelRGB(back->bmp(), x, y));
}

TEST(CodecRoundTrip, RasterFileAtEveryDepthAndIcons) {
  // 32 bits is not in this list. Both compressions must give the same picture back, so the
  // run-length form is checked against the same expectations as the plain one.
  for (const std::uint32_t bits : {1u, 4u, 8u, 16u, 24u})
    for (const std::uint32_t compression : {kImgNone, kImgRL}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, compression " << compression);
      Bitmap b = Picture(11, 6, bits);
      if (bits == 1) {  // the file keeps no two-colour table: the standard one
        b.SetEntry(0, 0, 0, 0);
        b.SetEntry(1, 255, 255, 255);
      }
      const auto file =
          Written([&](vstream::CStream* s) { return WrIMG(s, b.p, compression, kMsgHigh, nullptr); });
      const auto back = ReadWith(RdIMG, file);
      ExpectSamePicture(b.p, back->bmp());
    }
  for (const std::uint32_t bits : {4u, 8u}) {
    SCOPED_TRACE(bits);
    const Bitmap b = Picture(21, 9, bits);
    const auto file = Written([&](vstream::CStream* s) { return WrICO(s, b.p, kMsgHigh, nullptr); });
    const auto back = ReadWith(RdICO, file);
    ASSERT_NE(nullptr, back->bmp());
    // The icon keeps no palette: the pixels come back with the standard table.
    img_dlg::TQRGBTable standard;
    // The table is first checked against the standard one and then copied over the table of b.
    // After that ExpectSamePicture can compare the pixels without failing on the palette that the
    // icon dropped.
    img_dlg::MakeColorTable(bits, standard);
    EXPECT_EQ(0, std::memcmp(standard.data(), img_dlg::GetColorAddr(back->bmp()), img_dlg::GetColorSize(b.p)));
    std::memcpy(img_dlg::GetColorAddr(b.p), standard.data(), img_dlg::GetColorSize(b.p));
    ExpectSamePicture(b.p, back->bmp());
  }
  // An icon can't be written from a 1-bit picture. The writers report this, and a null bitmap, by
  // returning false.
  const Bitmap two = Picture(4, 4, 1);
  vstream::CMemoryStream s;
  EXPECT_FALSE(WrICO(&s, two.p, kMsgHigh, nullptr));
  EXPECT_FALSE(WrICO(&s, nullptr, kMsgHigh, nullptr));
  EXPECT_FALSE(WrBMP(&s, nullptr, kMsgHigh, nullptr));
}

// --- Qt's BMP reader and writer ---------------------------------------------------

TEST(CodecQt, OurBmpReadsInQtAndQtBmpReadsInOurs) {
  struct Case {
    std::uint32_t bits;
    bool masks;
    // Qt and the fixture may fill the low bits differently when they widen 5 or 6 bits to 8, so at
    // 16 bits only the top five of each colour are compared. The mask also cuts off the alpha byte
    // of QImage::pixel.
    std::uint32_t care;  // the colour bits both sides agree on
  };
  for (const Case c : {Case{1, false, 0xFFFFFF}, Case{4, false, 0xFFFFFF}, Case{8, false, 0xFFFFFF},
                       Case{16, true, 0xF8F8F8}, Case{24, false, 0xFFFFFF}}) {
    SCOPED_TRACE(c.bits);
    const Bitmap b = Picture(19, 6, c.bits, c.masks);
    const auto file = Written([&](vstream::CStream* s) { return WrBMP(s, b.p, kMsgHigh, nullptr); });
    QImage q;
    ASSERT_TRUE(q.loadFromData(file.data(), static_cast<int>(file.size()), "BMP"));
    for (std::uint32_t y = 0; y < 6; ++y)
      for (std::uint32_t x = 0; x < 19; ++x)
        ASSERT_EQ(PixelRGB(b.p, x, y) & c.care, q.pixel(static_cast<int>(x), static_cast<int>(y)) & c.care)
            << x << "," << y;
  }
  for (const QImage::Format f : {QImage::Format_RGB32, QImage::Format_Indexed8, QImage::Format_Mono}) {
    SCOPED_TRACE(static_cast<int>(f));
    QImage q(23, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 23; ++x) q.setPixel(x, y, qRgb(x * 11, y * 50, (x * y * 7) & 255));
    // q itself is replaced, so our reader is compared with the picture after Qt reduced its
    // colours, which is the one that gets saved.
    if (f != QImage::Format_RGB32) q = q.convertToFormat(f);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(q.save(&buffer, "BMP"));
    const auto ours = ReadWith(RdBMP, std::vector<std::uint8_t>(data.begin(), data.end()));
    ASSERT_NE(nullptr, ours->bmp());
    for (std::uint32_t y = 0; y < 5; ++y)
      for (std::uint32_t x = 0; x < 23; ++x)
        ASSERT_EQ(q.pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF, PixelRGB(ours->bmp(), x, y))
            << x << "," << y;
  }
}

// --- What the writers write ---------------------------------------------------------

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
// Put together byte by byte, so the address needs no alignment and the result does not depend on
// the machine's byte order.
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

TEST(CodecLayout, WrittenHeaders) {
  const Bitmap b8 = Picture(10, 3, 8);
  const auto bmp = Written([&](vstream::CStream* s) { return WrBMP(s, b8.p, kMsgHigh, nullptr); });
  // The pixel offset stands at byte 10 and the file size at byte 2. For 8 bits the offset is 14 +
  // 40 + 256 * 4 = 1078.
  EXPECT_EQ(1078u, Le32(&bmp[10]));
  EXPECT_EQ(1078u + img_dlg::GetDataSize(b8.p), Le32(&bmp[2]));
  EXPECT_EQ(bmp.size(), Le32(&bmp[2]));
  // 54 bytes of headers plus the table: 2 entries give 62, 16 give 118, and 24 bits have none.
  // With masks, below, it is 54 + 12 = 66.
  for (const auto& [bits, offset] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 62}, {4, 118}, {24, 54}}) {
    const Bitmap b = Picture(5, 2, bits);
    const auto f = Written([&](vstream::CStream* s) { return WrBMP(s, b.p, kMsgHigh, nullptr); });
    EXPECT_EQ(offset, Le32(&f[10])) << bits;
  }
  const Bitmap b16 = Picture(5, 2, 16, true);
  const auto f16 = Written([&](vstream::CStream* s) { return WrBMP(s, b16.p, kMsgHigh, nullptr); });
  EXPECT_EQ(66u, Le32(&f16[10]));
  EXPECT_EQ(kBmpBitFields, Le32(&f16[30]));

  const Bitmap b1 = Picture(21, 4, 1);
  const auto pcx = Written([&](vstream::CStream* s) { return WrPCX(s, b1.p, kMsgHigh, nullptr); });
  // Byte 1 is the version, 3 the bits per pixel, 65 the planes and 66 the line length. PCX lines
  // are padded to 2 bytes: (21 + 15) / 16 * 2 = 4. Bytes 16 to 63 are the header's colour map,
  // left at zero for two colours.
  EXPECT_EQ(kPcxVersion, pcx[1]);
  EXPECT_EQ(1, pcx[3]);
  EXPECT_EQ(1, pcx[65]);
  EXPECT_EQ((21u + 15) / 16 * 2, Le16(&pcx[66]));
  EXPECT_EQ(std::vector<std::uint8_t>(48, 0), std::vector<std::uint8_t>(pcx.begin() + 16, pcx.begin() + 64));
  const auto pcx8 = Written([&](vstream::CStream* s) { return WrPCX(s, b8.p, kMsgHigh, nullptr); });
  // The 256-colour palette ends the file: one mark byte and 768 bytes of triples, so the mark is
  // 769 bytes from the end.
  EXPECT_EQ(kPcxPaletteMark, pcx8[pcx8.size() - 769]);
  // 32 bits as three planes of 8 bits, as 24 bits are.
  const Bitmap b32 = Picture(3, 3, 32);
  const auto pcx32 = Written([&](vstream::CStream* s) { return WrPCX(s, b32.p, kMsgHigh, nullptr); });
  EXPECT_EQ(8, pcx32[3]);
  EXPECT_EQ(3, pcx32[65]);

  const Bitmap b24 = Picture(3, 2, 24);
  const auto img = Written([&](vstream::CStream* s) { return WrIMG(s, b24.p, kImgNone, kMsgHigh, nullptr); });
  EXPECT_EQ(0, std::memcmp(img.data(), ".I24", 4));
  EXPECT_EQ(kImgHeadSize + 2 * 10, img.size());  // rows of 10 bytes (12 in the bitmap)
  const Bitmap b16i = Picture(3, 2, 16);
  // The 7 is no compression this format knows; the header must hold the value really used, or a
  // reader could not tell how the rows are stored.
  const auto img16 = Written([&](vstream::CStream* s) { return WrIMG(s, b16i.p, 7, kMsgHigh, nullptr); });
  EXPECT_EQ(0, std::memcmp(img16.data(), ".I16", 4));
  EXPECT_EQ(kImgNone, Le16(&img16[8]));  // compression above 1 counts as none
}

// --- Generated files ----------------------------------------------------------------

namespace {

// Builds the 14-byte file header and the 40-byte information header, so pixels without a table
// start at 54. A negative height goes through the cast to its two's complement form and marks a
// top-down file. The file size stays 0 in the fixtures below, so the reader has to manage without
// it.
Bytes BmpHead(std::uint32_t offset, std::int32_t w, std::int32_t h, std::uint32_t bits, std::uint32_t compression,
              std::uint32_t used, std::uint32_t fileSize = 0) {
  Bytes b;
  b.tag("BM").u32(fileSize).u32(0).u32(offset);
  b.u32(40).u32(static_cast<std::uint32_t>(w)).u32(static_cast<std::uint32_t>(h)).u16(1).u16(bits);
  b.u32(compression).u32(0).u32(0).u32(0).u32(used).u32(0);
  return b;
}

// Builds the 128-byte header: 16 bytes, the 48-byte colour map and 64 more. The corners are
// inclusive, so a width of 2 is stored as 0 to 1. Entry i of the map is (16 * i, 255 - i, i), easy
// to tell from the standard table: entry 3 is 48, 252, 3.
Bytes PcxHead(std::uint32_t version, std::uint32_t bits, std::uint32_t planes, std::uint32_t w, std::uint32_t h,
              std::uint32_t bpl) {
  Bytes b;
  b.u8(kPcxMaker).u8(version).u8(1).u8(bits).u16(0).u16(0).u16(w - 1).u16(h - 1).u16(0).u16(0);
  for (std::uint32_t i = 0; i < 16; ++i) b.u8(i * 16).u8(255 - i).u8(i);  // colour map
  b.u8(0).u8(planes).u16(bpl).fill(60);
  return b;
}

// The raw bytes of a PCX line written as single bytes (each escaped).
Bytes& PcxBytes(Bytes& b, std::initializer_list<std::uint8_t> v) {
  // A run of one needs no test of the value: 250 becomes 193, 250, where a bare 250 would be taken
  // for a run length.
  for (std::uint8_t x : v) b.u8(193).u8(x);
  return b;
}

// One generated file and its result. Three outcomes are possible: refused set means null with the
// message; an empty check means null with no message; otherwise the picture must have this size
// and depth and pass check.
struct Fixture {
  const char* name;
  TReader reader;
  Bytes bytes;
  bool refused;  // with "Neplatný formát obrázku."
  std::uint32_t w, h, bits;
  std::function<void(const img_dlg::TPackedBitmap*)> check;
};

std::uint8_t Byte(const img_dlg::TPackedBitmap* p, std::uint32_t topY, std::uint32_t i) {
  // topY counts from the top as seen, while rows are stored bottom row first. In a picture 2 high,
  // topY 0 is stored row 1.
  return img_dlg::GetBitmapAddr(p)[std::size_t{img_dlg::GetBPL(p)} * (img_dlg::GetDepth(p) - 1 - topY) + i];
}
std::uint8_t Nibble(const img_dlg::TPackedBitmap* p, std::uint32_t topY, std::uint32_t x) {
  const std::uint8_t b = Byte(p, topY, x / 2);
  // The left pixel of a pair is in the high half of the byte.
  return x & 1 ? b & 0x0F : b >> 4;
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> f;
  // Stands in the refused entries, where it is never called. It must not be replaced by nullptr in
  // an entry that expects a picture, as an empty check means that null is expected.
  const auto none = [](const img_dlg::TPackedBitmap*) {};
  {  // 12-byte header with 768 triples
    Bytes b;
    b.tag("BM").u32(0).u32(0).u32(14 + 12 + 768).u32(12).u16(2).u16(1).u16(1).u16(8);
    // The file stores triples of blue, green, red, and the reader must widen them to four bytes.
    // Entry 200 is 200, 55, 100 with a zero added. Index 5 is blue 5, green 250, red 2.
    for (int i = 0; i < 256; ++i) b.u8(i).u8(255 - i).u8(i / 2);
    b.raw({5, 200, 0, 0});
    f.push_back({"bmp core header", RdBMP, b, false, 2, 1, 8, [](const img_dlg::TPackedBitmap* p) {
                   const std::uint8_t* e = img_dlg::GetColorAddr(p) + 4 * 200;
                   EXPECT_EQ((std::vector<int>{200, 55, 100, 0}), (std::vector<int>{e[0], e[1], e[2], e[3]}));
                   EXPECT_EQ(std::uint32_t{2} << 16 | 250u << 8 | 5u, PixelRGB(p, 0, 0));
                 }});
  }
  {  // 24 bits with 16 colours used: the table is read and dropped
    Bytes b = BmpHead(54 + 64, 1, 1, 24, kBmpNone, 16);
    // If the 64 table bytes were taken for pixels, the colour would be 0x777777 instead of
    // 0x030201.
    b.fill(64, 0x77).raw({1, 2, 3, 0});
    f.push_back({"bmp 24 with colours used", RdBMP, b, false, 1, 1, 24, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(nullptr, img_dlg::GetColorAddr(p));
                   EXPECT_EQ(0x030201u, PixelRGB(p, 0, 0));
                 }});
  }
  // The three colour bytes are blue, green, red. Without masks in the file the bitmap must say
  // BI_RGB, since BI_BITFIELDS would promise 12 bytes of masks before the pixels.
  f.push_back({"bmp 32 bits", RdBMP, BmpHead(54, 1, 1, 32, kBmpNone, 0).raw({1, 2, 3, 0}), false, 1, 1, 32,
               [](const img_dlg::TPackedBitmap* p) {
                 EXPECT_EQ(std::uint32_t{w32::BI_RGB}, p->biCompression);
                 EXPECT_EQ(0x030201u, PixelRGB(p, 0, 0));
               }});
  f.push_back({"bmp 32 bits with masks", RdBMP,
               BmpHead(54 + 12, 1, 1, 32, kBmpBitFields, 0).u32(0xFF0000).u32(0xFF00).u32(0xFF).raw({1, 2, 3, 0}),
               false, 1, 1, 32, [](const img_dlg::TPackedBitmap* p) {
                 EXPECT_EQ(std::uint32_t{w32::BI_BITFIELDS}, p->biCompression);
                 // The masks keep their file order, red first.
                 EXPECT_EQ(0xFF0000u, Le32(img_dlg::GetColorAddr(p)));
               }});
  {  // rows of 3 bytes without padding
    Bytes b = BmpHead(54, 1, 2, 24, kBmpNone, 0);
    // Two rows of 3 bytes make 6 bytes, where padded rows would need 8. Read as padded, the second
    // row would start two bytes late and run off the end.
    b.raw({1, 2, 3, 4, 5, 6});
    f.push_back({"bmp unpadded rows", RdBMP, b, false, 1, 2, 24, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(0x060504u, PixelRGB(p, 0, 0));  // the last file row is the top
                   EXPECT_EQ(0x030201u, PixelRGB(p, 0, 1));
                 }});
  }
  {  // RLE8: an end of line on the last row ends decoding
    Bytes b = BmpHead(54 + 1024, 2, 2, 8, kBmpRLE8, 0);
    // The first pair 0, 0 moves from the bottom row to the top one. The second has no row to move
    // to, and the two runs of 9 after it must leave no trace.
    b.fill(1024).raw({2, 5, 0, 0, 2, 6, 0, 0, 2, 9, 2, 9});
    f.push_back({"bmp rle8 end of line on last row", RdBMP, b, false, 2, 2, 8, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(6, Byte(p, 0, 1));
                   EXPECT_EQ(5, Byte(p, 1, 0));
                   EXPECT_EQ(0, Byte(p, 1, 2));  // the padding is not written
                 }});
  }
  {  // RLE4 run of 5 x 0x12
    Bytes b = BmpHead(54 + 64, 5, 1, 4, kBmpRLE4, 0);
    // A run at 4 bits alternates the two halves of its byte, so five pixels of 0x12 are 1 2 1 2 1.
    // The pair 0, 1 ends the bitmap.
    b.fill(64).raw({5, 0x12, 0, 1});
    f.push_back({"bmp rle4 run", RdBMP, b, false, 5, 1, 4, [](const img_dlg::TPackedBitmap* p) {
                   std::vector<int> px;
                   for (int x = 0; x < 5; ++x) px.push_back(Nibble(p, 0, x));
                   EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 1}), px);
                 }});
  }
  {  // RLE4 literal and delta
    Bytes b = BmpHead(54 + 64, 8, 2, 4, kBmpRLE4, 0);
    // 0, 3 announces three literal pixels, A B C, held in two bytes. 0, 2, 2, 1 then moves 2 right
    // and 1 up from column 3, so the single 7 lands at column 5 of the upper row.
    b.fill(64).raw({0, 3, 0xAB, 0xC0, 0, 2, 2, 1, 1, 0x70, 0, 1});
    f.push_back({"bmp rle4 literal and delta", RdBMP, b, false, 8, 2, 4, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(0xABu, Byte(p, 1, 0));
                   EXPECT_EQ(0xC0u, Byte(p, 1, 1));
                   EXPECT_EQ(7, Nibble(p, 0, 5));  // 3 + 2 right, one row up
                 }});
  }
  {  // top-down rows are turned over
    Bytes b = BmpHead(54 + 1024, 1, -2, 8, kBmpNone, 0);
    // With a height of -2 the first row in the file is the top one, so 7 must end up in the last
    // stored row of the bottom-up bitmap. The height asked for below is the positive 2.
    b.fill(1024).raw({7, 0, 0, 0, 9, 0, 0, 0});
    f.push_back({"bmp top-down", RdBMP, b, false, 1, 2, 8, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(7, Byte(p, 0, 0));
                   EXPECT_EQ(9, Byte(p, 1, 0));
                 }});
  }
  {  // a bare packed bitmap: the pixels follow the table
    Bytes b;
    // There is no 14-byte file header and so no pixel offset. The reader has to find the pixels
    // from the header and depth: 24 bits without masks have no table, so they start at byte 40.
    b.u32(40).u32(1).u32(1).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).raw({9, 8, 7, 0});
    f.push_back({"packed bitmap", RdPackedDIB, b, false, 1, 1, 24,
                 [](const img_dlg::TPackedBitmap* p) { EXPECT_EQ(0x070809u, PixelRGB(p, 0, 0)); }});
  }
  {  // hostile: runs, literals and deltas past the bitmap
    Bytes b = BmpHead(54 + 1024, 2, 1, 8, kBmpRLE8, 0);
    // In turn: a run of 255 into a row of 2, a move 200 to the right, five literals with a pad
    // byte, a move up by 255 and another run. Only the first two pixels may be written, and the
    // literal bytes must still be consumed so that the codes after them are read in step.
    b.fill(1024).raw({255, 3, 0, 2, 200, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 2, 0, 255, 9, 9});
    f.push_back({"bmp rle8 past the bitmap", RdBMP, b, false, 2, 1, 8, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(3, Byte(p, 0, 0));
                   EXPECT_EQ(3, Byte(p, 0, 1));
                 }});
  }
  // 0x40000000 entries of 4 bytes are 2^32 bytes, which is 0 in 32-bit arithmetic, so the count
  // has to be checked before it is multiplied.
  f.push_back({"bmp colours used huge", RdBMP, BmpHead(54, 1, 1, 8, kBmpNone, 0x40000000).fill(8), true, 0, 0, 0, none});
  f.push_back({"bmp offset past the end", RdBMP, BmpHead(100000, 1, 1, 24, kBmpNone, 0).fill(4), true, 0, 0, 0, none});
  // 20000 * 20000 * 3 is 1.2 billion bytes, well over the 256 MiB limit, while the file has only 4
  // bytes of pixels.
  f.push_back({"bmp past the pixel limit", RdBMP, BmpHead(54, 20000, 20000, 24, kBmpNone, 0).fill(4), true, 0, 0, 0,
               none});
  // At 8 bits with no count given the table takes 1024 bytes, and 100 are there.
  f.push_back({"bmp short table", RdBMP, BmpHead(54, 1, 1, 8, kBmpNone, 0).fill(100), true, 0, 0, 0, none});
  f.push_back({"bmp other header size", RdBMP, Bytes().tag("BM").fill(12).u32(64).fill(60), true, 0, 0, 0, none});
  {  // PCX of 8 bits without byte 12 at size - 769: the standard table
    Bytes b = PcxHead(kPcxVersion, 8, 1, 2, 1, 2);
    // The 769 bytes at the end are as long as a mark and palette, but the mark position holds 1.
    // Size alone must not make the reader take them for a palette.
    PcxBytes(b, {3, 250}).fill(769, 1);
    f.push_back({"pcx without palette mark", RdPCX, b, false, 2, 1, 8, [](const img_dlg::TPackedBitmap* p) {
                   img_dlg::TQRGBTable t;
                   img_dlg::MakeColorTable(8, t);
                   EXPECT_EQ(0, std::memcmp(t.data(), img_dlg::GetColorAddr(p), 1024));
                   EXPECT_EQ(250, Byte(p, 0, 1));
                 }});
  }
  {  // three planes of 8 bits, odd width: the padding byte is not shown
    Bytes b = PcxHead(kPcxVersion, 8, 3, 3, 1, 4);
    // Each plane line is 4 bytes for 3 pixels: red 10 11 12, green 20 21 22, blue 30 31 32, then a
    // 99 each. Byte 9 of the row is the first after the 9 colour bytes, where a copied 99 would
    // show.
    PcxBytes(b, {10, 11, 12, 99, 20, 21, 22, 99, 30, 31, 32, 99});
    f.push_back({"pcx 3 planes odd width", RdPCX, b, false, 3, 1, 24, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(0x0A141Eu, PixelRGB(p, 0, 0));
                   EXPECT_EQ(0x0C1620u, PixelRGB(p, 2, 0));
                   EXPECT_EQ(0, Byte(p, 0, 9));
                 }});
  }
  {  // mended: three planes of 1 bit decode as four with plane 3 zero
    Bytes b = PcxHead(kPcxVersion, 1, 3, 8, 1, 1);
    // Plane n gives bit n of the index. Pixel 0 is set in all three planes, 1 + 2 + 4 = 7; pixel 1
    // in planes 1 and 2, so 6; pixel 2 only in plane 2, so 4.
    PcxBytes(b, {0x80, 0xC0, 0xE0});
    f.push_back({"pcx 3 planes of 1 bit", RdPCX, b, false, 8, 1, 4, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ((std::vector<int>{7, 6, 4, 0}),
                             (std::vector<int>{Nibble(p, 0, 0), Nibble(p, 0, 1), Nibble(p, 0, 2), Nibble(p, 0, 3)}));
                   // the header's colour map
                   EXPECT_EQ(std::uint32_t{6 * 16} << 16 | (255u - 6) << 8 | 6u, PixelRGB(p, 1, 0));
                 }});
  }
  {  // four planes of 1 bit under the other maker byte; a run crosses into the next line
    Bytes b = PcxHead(kPcxVersion, 1, 4, 8, 2, 1);
    b.b[0] = kPcxMakerAlt;
    PcxBytes(b, {0x80, 0xC0, 0xE0});
    // The decoder has to carry the second byte of this run into the next line. Plane 3 lifts
    // pixels 0 to 3 of row 0 by 8, to 15, 14, 12 and 8; plane 0 gives 1 to the same four pixels of
    // row 1.
    b.u8(194).u8(0xF0);  // plane 3 of row 0 and plane 0 of row 1
    PcxBytes(b, {0, 0, 0x01});
    f.push_back({"pcx 4 planes of 1 bit", RdPCX, b, false, 8, 2, 4, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ((std::vector<int>{15, 14, 12, 8, 0}),
                             (std::vector<int>{Nibble(p, 0, 0), Nibble(p, 0, 1), Nibble(p, 0, 2), Nibble(p, 0, 3),
                                               Nibble(p, 0, 4)}));
                   EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 0, 0, 0, 8}),
                             (std::vector<int>{Nibble(p, 1, 0), Nibble(p, 1, 1), Nibble(p, 1, 2), Nibble(p, 1, 3),
                                               Nibble(p, 1, 4), Nibble(p, 1, 5), Nibble(p, 1, 6), Nibble(p, 1, 7)}));
                 }});
  }
  {  // mended: one plane of 2 bits becomes 4 bits with the header's colours
    Bytes b = PcxHead(kPcxVersion, 2, 1, 4, 1, 2);
    // 0x1B is 00 01 10 11, the indices 0 to 3 from left to right. Widened to 4 bits they fill two
    // bytes, 0x01 and 0x23.
    PcxBytes(b, {0x1B, 0});
    f.push_back({"pcx 2 bits", RdPCX, b, false, 4, 1, 4, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(0x01u, Byte(p, 0, 0));
                   EXPECT_EQ(0x23u, Byte(p, 0, 1));
                   EXPECT_EQ(std::uint32_t{48} << 16 | 252u << 8 | 3u, PixelRGB(p, 3, 0));
                 }});
  }
  {  // mended: version 3 has no palette: the standard table
    // PcxHead still writes its colour map here, so a reader that used it in spite of the version
    // would give a different table.
    Bytes b = PcxHead(kPcxVersionNoPalette, 4, 1, 2, 1, 2);
    PcxBytes(b, {0x1F, 0});
    f.push_back({"pcx version 3", RdPCX, b, false, 2, 1, 4, [](const img_dlg::TPackedBitmap* p) {
                   img_dlg::TQRGBTable t;
                   img_dlg::MakeColorTable(4, t);
                   EXPECT_EQ(0, std::memcmp(t.data(), img_dlg::GetColorAddr(p), 64));
                 }});
  }
  {  // hostile: lines far longer than the row, runs across everything
    Bytes b = PcxHead(kPcxVersion, 8, 1, 2, 2, 3000);
    // 200 runs of 63 make 12600 bytes, more than the two lines of 3000 call for. Of each line only
    // 2 bytes belong to the picture; the rest must be counted off but not stored, which the zero
    // in byte 2 shows.
    for (int i = 0; i < 200; ++i) b.u8(255).u8(0x44);
    f.push_back({"pcx lines past the row", RdPCX, b, false, 2, 2, 8, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(0x44, Byte(p, 0, 1));
                   EXPECT_EQ(0, Byte(p, 0, 2));
                 }});
  }
  f.push_back({"pcx 2 planes of 8 bits", RdPCX, PcxHead(kPcxVersion, 8, 2, 2, 1, 2).fill(4), true, 0, 0, 0, none});
  // The 128 header bytes are complete, but no pixel data follow.
  f.push_back({"pcx header only", RdPCX, PcxHead(kPcxVersion, 8, 1, 2, 1, 2), true, 0, 0, 0, none});
  {  // ".NIC" with a 40 x 40 mask block
    Bytes b;
    // The mask takes 40 / 8 * 40 = 200 bytes and must be stepped over to reach the picture block.
    // A picture row is 20 bytes, and 0x3C begins the first row of the file, which is the top one.
    b.tag(".NIC").tag(".IBW").u16(40).u16(40).fill(200, 0xFF).tag(".I04").u16(40).u16(40);
    b.u8(0x3C).fill(19).fill(20 * 39);
    f.push_back({"own icon with mask", RdICO, b, false, 40, 40, 4, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(0x3C, Byte(p, 0, 0));
                   img_dlg::TQRGBTable t;
                   img_dlg::MakeColorTable(4, t);
                   EXPECT_EQ(0, std::memcmp(t.data(), img_dlg::GetColorAddr(p), 64));
                 }});
  }
  f.push_back({"own icon of 1 bit", RdICO, Bytes().tag(".NIC").tag(".I01").u16(2).u16(2).fill(8), true, 0, 0, 0, none});
  {  // the older icon with code -5: a mask plane; mask bit 0 gives index 7
    Bytes b;
    // 0xFFFB is -5 in 16 bits. The 14 is the place of the .DIB block: 4 bytes of tag, three 16-bit
    // fields and this 32-bit offset.
    b.tag(".ICO").u16(8).u16(1).u16(0xFFFB).u32(14).tag(".DIB").u16(0xFFFB).u16(8).u16(1);
    // The mask 0x0F comes first, then the colour planes from bit 0 up. Pixels 4 to 7 are set in
    // the mask and only in plane 0, so their index is 1. Pixels 0 to 3 would be 3 by their planes,
    // but the clear mask bits make them 7.
    b.raw({0x0F, 0xFF, 0xF0, 0x00, 0x00});
    f.push_back({"older icon with mask", RdICO, b, false, 8, 1, 4, [](const img_dlg::TPackedBitmap* p) {
                   std::vector<int> px;
                   for (int x = 0; x < 8; ++x) px.push_back(Nibble(p, 0, x));
                   EXPECT_EQ((std::vector<int>{7, 7, 7, 7, 1, 1, 1, 1}), px);
                 }});
  }
  {  // the older icon of 1 bit: rows padded to 2 bytes, top row first
    Bytes b;
    b.tag(".ICO").u16(20).u16(2).u16(1).u32(14).tag(".DIB").u16(1).u16(20).u16(2);
    // 20 pixels need 3 bytes, padded to 4 in this format. The fourth byte of each row must be
    // skipped, or the second row would begin with 0x00 instead of 0x18.
    b.raw({0x81, 0x42, 0xF0, 0x00, 0x18, 0x24, 0x30, 0x00});
    f.push_back({"older icon of 1 bit", RdICO, b, false, 20, 2, 1, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ((std::vector<int>{0x81, 0x42, 0xF0, 0x18, 0x24, 0x30}),
                             (std::vector<int>{Byte(p, 0, 0), Byte(p, 0, 1), Byte(p, 0, 2), Byte(p, 1, 0), Byte(p, 1, 1),
                                               Byte(p, 1, 2)}));
                   EXPECT_EQ(0xFFFFFFu, PixelRGB(p, 0, 0));
                 }});
  }
  // The picture is a single pixel, so its data would be enough; the length of the file alone is
  // the reason for the refusal.
  f.push_back({"older icon past 65535 bytes", RdICO,
               Bytes().tag(".ICO").u16(1).u16(1).u16(1).u32(14).tag(".DIB").u16(1).u16(1).u16(1).fill(70000), true, 0,
               0, 0, none});
  {  // a raster file of 8 bits with palette kind 0 takes the standard table
    Bytes b;
    // No table is in the file, so the two pixels follow the 12-byte head directly.
    b.tag(".I08").u16(2).u16(1).u16(kImgNone).u16(kImgStandardPalette).raw({5, 200});
    f.push_back({"raster file with the standard table", RdIMG, b, false, 2, 1, 8, [](const img_dlg::TPackedBitmap* p) {
                   img_dlg::TQRGBTable t;
                   img_dlg::MakeColorTable(8, t);
                   EXPECT_EQ(0, std::memcmp(t.data(), img_dlg::GetColorAddr(p), 1024));
                   EXPECT_EQ(200, Byte(p, 0, 1));
                 }});
  }
  f.push_back({"older icon of 8 bits", RdICO, Bytes().tag(".ICO").u16(1).u16(1).u16(8).u32(14).tag(".DIB").u16(8).fill(8),
               true, 0, 0, 0, none});
  {  // ".D01" in a container
    Bytes b;
    // The 20 leads to the .DIC entry and the 16, counted from the start of that entry, to the .D01
    // data. The first row is padded to 4 bytes; the last one has no padding. 0xA5 starts with bits
    // 1 and 0, so pixel 0 is white and pixel 1 black.
    b.tag(".MIC").u32(8).u32(2).u32(1).u32(20).tag(".DIC").u32(0).u32(0).u32(16).tag(".D01").raw({0xA5, 0, 0, 0, 0x5A});
    f.push_back({"container of 1 bit", RdICO, b, false, 8, 2, 1, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(0xA5, Byte(p, 0, 0));
                   EXPECT_EQ(0xFFFFFFu, PixelRGB(p, 0, 0));
                   EXPECT_EQ(0u, PixelRGB(p, 1, 0));
                 }});
  }
  {  // mended: a record of another kind is skipped; a long table record gives 1,024 bytes
    Bytes b;
    // Offsets count from .DIC: 16 for the records, then past them a count of 4 bytes, a record of
    // 8 + 10 and one of 8 + 2000 to the pixels. Skipping the first record must use its stored
    // length.
    b.tag(".MIC").u32(1).u32(1).u32(1).u32(20).tag(".DIC").u32(16).u32(0).u32(16 + 4 + 8 + 10 + 8 + 2000);
    b.u32(2).u32(7).u32(10).fill(10, 0xEE).u32(icf::kColourTable0).u32(2000);
    // 500 entries are offered, but an 8-bit table has room for 256. Index 3 lies in the part that
    // is kept: blue 3, green 1, red 2.
    for (int i = 0; i < 500; ++i) b.u8(i).u8(1).u8(2).u8(0);
    b.tag(".D08").raw({3, 0, 0, 0});
    f.push_back({"container with records", RdICO, b, false, 1, 1, 8,
                 [](const img_dlg::TPackedBitmap* p) { EXPECT_EQ(0x020103u, PixelRGB(p, 0, 0)); }});
  }
  // An entry the reader does not know is no error: the result is null and the message stays empty.
  // Compare the refused entries, which carry the text.
  f.push_back({"container entry of another kind", RdICO,
               Bytes().tag(".MIC").u32(1).u32(1).u32(1).u32(20).tag(".XYZ").fill(12), false, 0, 0, 0, nullptr});
  {  // a Windows icon of 32 x 32 at 4 bits, stored height 64
    Bytes b;
    // The directory is 6 bytes and its one entry 16, hence the offset 22.
    b.u16(0).u16(1).u16(1).u8(32).u8(32).u8(16).u8(0).u16(1).u16(4).u32(0).u32(22);
    // The stored height counts the picture and its mask together, so 64 must become 32. After it
    // come the rest of the header and a table of 16 colours.
    b.u32(40).u32(32).u32(64).u16(1).u16(4).fill(24).fill(64);
    // Each of the 32 rows is filled with its own number, so a wrong order or a shifted start shows
    // at once.
    for (int y = 0; y < 32; ++y) b.fill(16, static_cast<std::uint8_t>(y));
    b.fill(32 * 4, 0xFF);  // the mask, not read
    f.push_back({"windows icon", RdICO, b, false, 32, 32, 4, [](const img_dlg::TPackedBitmap* p) {
                   EXPECT_EQ(31, Byte(p, 0, 0));  // the last stored row is the top
                   EXPECT_EQ(0, Byte(p, 31, 15));
                 }});
  }
  f.push_back({"windows icon offset past the end", RdICO,
               Bytes().u16(0).u16(1).u16(1).fill(8).u32(0).u32(5000).fill(40), true, 0, 0, 0, none});
  // The two raster entries differ in kind: an unknown tag gives null silently, while a known tag
  // with a width of 0 is refused with the message.
  f.push_back({"raster file of another id", RdIMG, Bytes().tag(".I03").fill(20), false, 0, 0, 0, nullptr});
  f.push_back({"raster file of width 0", RdIMG, Bytes().tag(".I08").u16(0).u16(4).fill(20), true, 0, 0, 0, none});
  return f;
}

}  // namespace

// Runs the table above. The refused and the silent cases leave the loop body early, so the picture
// checks below are reached only when a picture is expected.
TEST(CodecFixtures, GeneratedFiles) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const auto got = ReadWith(f.reader, f.bytes.b);
    if (f.refused) {
      EXPECT_EQ(nullptr, got->r);
      EXPECT_EQ(std::string(dv_pict_::_NotValidImage), got->msg);
      continue;
    }
    if (!f.check) {  // null without a message
      EXPECT_EQ(nullptr, got->r);
      EXPECT_EQ("", got->msg);
      continue;
    }
    // Ends the whole test, not just this entry, so the fixtures after a missing picture are not
    // run.
    ASSERT_NE(nullptr, got->bmp());
    EXPECT_EQ("", got->msg);
    EXPECT_EQ(f.w, img_dlg::GetWidth(got->bmp()));
    EXPECT_EQ(f.h, img_dlg::GetDepth(got->bmp()));
    EXPECT_EQ(f.bits, img_dlg::GetBPP(got->bmp()));
    EXPECT_EQ(f.w, got->r->first.width);
    // The record gives the length of the whole file, including bytes no picture came from, such as
    // the icon's mask or the runs after the last PCX line.
    EXPECT_EQ(f.bytes.size(), got->r->fileSize);
    f.check(got->bmp());
  }
}

}  // namespace pict_tests
