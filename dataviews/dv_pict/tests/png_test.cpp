// The PNG reader and writer: round trips through both and through Qt's PNG
// reader, the layout of written files, every colour type and depth made by
// libpng (interlaced and not), and a table of hand-built files with the
// result each must give.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dv_pict/photo_codecs.h"
#include "photo_fixtures.h"
#include "reference_codecs.h"

namespace pict_tests {

using namespace img_cbmp;

namespace {

// Checks the PNG codec from both ends. What WrPNG writes is read back and compared pixel by pixel,
// or taken apart by Chunks and Inflated to see chunk sizes and filter bytes. Input for RdPNG alone
// comes from LibPngFile, whose pixels the test recomputes with Sample, or from PngBuilder, which
// can also make broken files. Each of these goes through ReadBytes, whose result owns the picture
// and tells a refusal with a message from a silent one.
std::vector<std::uint8_t> WritePng(const img_dlg::TPackedBitmap* b) {
  vstream::CMemoryStream s;
  EXPECT_TRUE(WrPNG(&s, b, kMsgHigh, nullptr));
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};
// The chunks of a file after its signature.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& f) {
  std::vector<Chunk> out;
  // Starts behind the 8-byte signature. A chunk takes at least 12 bytes: length, type and CRC of 4
  // bytes each, with the data between type and CRC.
  for (std::size_t at = 8; at + 12 <= f.size();) {
    const std::uint32_t n =
        std::uint32_t{f[at]} << 24 | f[at + 1] << 16 | f[at + 2] << 8 | f[at + 3];
    out.push_back({std::string(f.begin() + at + 4, f.begin() + at + 8),
                   std::vector<std::uint8_t>(f.begin() + at + 8, f.begin() + at + 8 + n)});
    at += 12 + n;
  }
  return out;
}
// The filtered rows the IDAT chunks hold.
std::vector<std::uint8_t> Inflated(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> z;
  // The IDAT chunks hold one zlib stream cut at arbitrary places, so they must be joined in file
  // order before it can be inflated.
  for (const Chunk& c : chunks)
    if (c.type == "IDAT") z.insert(z.end(), c.data.begin(), c.data.end());
  std::vector<std::uint8_t> out(1 << 20);
  uLongf n = static_cast<uLongf>(out.size());
  EXPECT_EQ(Z_OK, uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())));
  out.resize(n);
  return out;
}

// --- Files made by libpng ------------------------------------------------------------
// Sample c of pixel (x, y) of a picture of the depth.
std::uint32_t Sample(std::uint32_t x, std::uint32_t y, std::uint32_t c, std::uint32_t depth) {
  // The arithmetic wraps modulo 2^32. The value depends on the arguments alone, so the reader test
  // can compute again what LibPngFile wrote.
  const std::uint32_t v = (x * 37 + y * 101 + c * 59 + x * y * 13) * 2654435761u >> 7;
  return depth == 16 ? v & 0xFFFF : v & ((1u << depth) - 1);
}

std::uint32_t Channels(int type) {
  switch (type) {
  case PNG_COLOR_TYPE_RGB:
    return 3;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    return 2;
  case PNG_COLOR_TYPE_RGB_ALPHA:
    return 4;
  default:
    return 1;
  }
}

// A picture of every sample by Sample(), written by libpng with all its
// filters; palette pictures get the palette entry i = (i, 255 - i, 3 i).
std::vector<std::uint8_t> LibPngFile(std::uint32_t w, std::uint32_t h, int type, int depth,
                                     bool interlaced) {
  const std::uint32_t channels = Channels(type);
  std::vector<std::vector<std::uint8_t>> rows(h);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::vector<std::uint8_t>& r = rows[y];
    // Bits rounded up to bytes: 13 pixels of 1 bit take (13 + 7) / 8 = 2. The zeros matter,
    // because depths below 8 are set with OR.
    r.assign((w * channels * depth + 7) / 8, 0);
    for (std::uint32_t x = 0; x < w; ++x)
      for (std::uint32_t c = 0; c < channels; ++c) {
        const std::uint32_t v = Sample(x, y, c, depth), k = x * channels + c;
        if (depth == 16) {
          r[2 * k] = static_cast<std::uint8_t>(v >> 8);
          r[2 * k + 1] = static_cast<std::uint8_t>(v);
        } else if (depth == 8) {
          r[k] = static_cast<std::uint8_t>(v);
        } else {
          // Pixels fill a byte from its high bits. At depth 2, sample 5 starts at bit 10: byte 1,
          // shifted left by 8 - 2 - 2 = 4.
          r[k * depth / 8] |= static_cast<std::uint8_t>(v << (8 - depth - k * depth % 8));
        }
      }
  }
  std::vector<png_color> palette;
  if (type == PNG_COLOR_TYPE_PALETTE)
    for (int i = 0; i < 1 << depth; ++i)
      palette.push_back(
          {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(3 * i)});
  std::vector<const std::uint8_t*> pointers;
  for (const auto& r : rows)
    pointers.push_back(r.data());
  return EncodePng(w, h, type, depth, interlaced, pointers, 6, palette);
}

}  // namespace

// --- Round trips ----------------------------------------------------------------------

TEST(PngRoundTrip, OursAndQtReadWhatWeWrite) {
  for (const std::uint32_t bits : {1u, 4u, 8u, 24u}) {
    SCOPED_TRACE(bits);
    Bitmap b(29, 17, bits);
    Scramble(b, bits * 5 + 1);
    if (bits == 1) {  // written as grey: black and white
      // The file keeps no colour table for 1 bit, so the scrambled entries would be lost and the
      // colour comparisons below would fail.
      b.SetEntry(0, 0, 0, 0);
      b.SetEntry(1, 255, 255, 255);
    }
    const auto file = WritePng(b.p);
    const auto back = ReadBytes(RdPNG, file);
    ASSERT_NE(nullptr, back->bmp());
    ASSERT_EQ(bits, img_dlg::GetBPP(back->bmp()));
    EXPECT_EQ(file.size(), back->r->fileSize);
    QImage q;
    ASSERT_TRUE(q.loadFromData(file.data(), static_cast<int>(file.size()), "PNG"));
    for (std::uint32_t y = 0; y < 17; ++y)
      for (std::uint32_t x = 0; x < 29; ++x) {
        // Indices and colours are compared apart: two table entries could hold the same colour,
        // and a wrong index would then pass on colour alone.
        ASSERT_EQ(PixelValue(b.p, x, y), PixelValue(back->bmp(), x, y)) << x << "," << y;
        ASSERT_EQ(PixelRGB(b.p, x, y), PixelRGB(back->bmp(), x, y)) << x << "," << y;
        ASSERT_EQ(PixelRGB(b.p, x, y), q.pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF)
            << x << "," << y;
      }
  }
}

TEST(PngWriter, LayoutOfTheFile) {
  // 1 bit, 10 pixels: rows of 2 data bytes behind filter 0.
  {
    Bitmap b(10, 3, 1);
    Scramble(b, 3);
    const auto chunks = Chunks(WritePng(b.p));
    ASSERT_EQ(3u, chunks.size());
    EXPECT_EQ("IHDR", chunks[0].type);
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 10, 0, 0, 0, 3, 1, kPngGrey, 0, 0, 0}),
              chunks[0].data);
    const auto rows = Inflated(chunks);
    ASSERT_EQ(9u, rows.size());
    for (std::uint32_t y = 0; y < 3; ++y) {
      EXPECT_EQ(0, rows[3 * y]);
      EXPECT_EQ(b.Top(y)[0], rows[3 * y + 1]);
      // Pixels 8 and 9 sit in the top two bits. Scramble also fills the six unused bits, which are
      // left out of the comparison.
      EXPECT_EQ(b.Top(y)[1] & 0xC0, rows[3 * y + 2] & 0xC0);
    }
  }
  // Palettes of 16 and 256 entries whatever the picture uses.
  for (const std::uint32_t bits : {4u, 8u}) {
    Bitmap b(3, 2, bits);
    b.SetEntry(1, 10, 20, 30);
    const auto chunks = Chunks(WritePng(b.p));
    ASSERT_EQ("PLTE", chunks[1].type);
    // Three bytes an entry, 16 * 3 = 48 and 256 * 3 = 768, so entry 1 begins at byte 3. The
    // bitmap's table has blue first, the file red first.
    EXPECT_EQ(bits == 4 ? 48u : 768u, chunks[1].data.size());
    EXPECT_EQ((std::vector<std::uint8_t>{10, 20, 30}),
              std::vector<std::uint8_t>(chunks[1].data.begin() + 3, chunks[1].data.begin() + 6));
  }
  // 16- and 32-bit pictures as 8-bit RGB, each ending with IEND.
  const std::vector<std::uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  for (const std::uint32_t bits : {16u, 32u}) {
    SCOPED_TRACE(bits);
    Bitmap deep(4, 4, bits);
    const auto f = WritePng(deep.p);
    const auto chunks = Chunks(f);
    ASSERT_EQ("IHDR", chunks[0].type);
    EXPECT_EQ(8, chunks[0].data[8]);
    EXPECT_EQ(kPngRGB, chunks[0].data[9]);
    EXPECT_TRUE(std::equal(iend.begin(), iend.end(), f.end() - 12));
  }
  vstream::CMemoryStream s;
  EXPECT_FALSE(WrPNG(&s, nullptr, kMsgHigh, nullptr));
}

TEST(PngWriter, FilterChoice) {
  // One colour other than black: Sub for the first row (Paeth ties and
  // does not replace it), Up for the others; all black: None everywhere.
  struct Case {
    std::uint8_t r, g, b;
    std::vector<std::uint8_t> filters;
  };
  // A tie keeps the lower filter number. In the first row Sub and Paeth both leave 200, 100, 50
  // and then 15 zeros, so Sub (1) stays. In the later rows Up and Paeth both leave 18 zeros, so Up
  // (2) stays. In the black picture every filter leaves zeros, so None (0) stays.
  for (const Case& c : {Case{200, 100, 50, {1, 2, 2, 2}}, Case{0, 0, 0, {0, 0, 0, 0}}}) {
    Bitmap b(6, 4, 24);
    for (std::uint32_t y = 0; y < 4; ++y)
      for (std::uint32_t x = 0; x < 6; ++x) {
        b.Top(y)[3 * x] = c.b;
        b.Top(y)[3 * x + 1] = c.g;
        b.Top(y)[3 * x + 2] = c.r;
      }
    const auto rows = Inflated(Chunks(WritePng(b.p)));
    ASSERT_EQ(4u * 19, rows.size());
    for (std::uint32_t y = 0; y < 4; ++y)
      EXPECT_EQ(c.filters[y], rows[19 * y]) << "row " << y;
    // Holds under Sub as well, which leaves the first pixel as it is because nothing stands to its
    // left.
    EXPECT_EQ(c.r, rows[1]);  // the first pixel is red, green, blue in the file
  }
  // A large picture is split into IDAT chunks of 8192 bytes.
  Bitmap big(300, 200, 24);
  // Pseudo-random bytes hardly shrink: 200 rows of 901 bytes make 180,200, far more than the check
  // for over two chunks needs.
  Scramble(big, 11);
  const auto chunks = Chunks(WritePng(big.p));
  std::size_t idats = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i)
    if (chunks[i].type == "IDAT") {
      ++idats;
      // Only a chunk with another IDAT behind it must be full; the last may be shorter. Index i +
      // 1 exists because IEND follows the last IDAT.
      if (chunks[i + 1].type == "IDAT") {
        EXPECT_EQ(kPngIdatSize, chunks[i].data.size());
      }
    }
  EXPECT_GT(idats, 2u);
}

// --- The mapping of every colour type and depth ------------------------------------------

TEST(PngReader, EveryColourTypeAndDepthInterlacedAndNot) {
  struct Case {
    int type, depth;
    std::uint32_t bits;
  };
  // The third number is the depth of the bitmap the reader must give: 2-bit grey widens to 4 bits,
  // palette pictures take at least 4, 16-bit samples shrink to 8, and alpha adds nothing because
  // it is dropped.
  const Case cases[] = {
      {PNG_COLOR_TYPE_GRAY, 1, 1},        {PNG_COLOR_TYPE_GRAY, 2, 4},
      {PNG_COLOR_TYPE_GRAY, 4, 4},        {PNG_COLOR_TYPE_GRAY, 8, 8},
      {PNG_COLOR_TYPE_GRAY, 16, 8},       {PNG_COLOR_TYPE_RGB, 8, 24},
      {PNG_COLOR_TYPE_RGB, 16, 24},       {PNG_COLOR_TYPE_PALETTE, 1, 4},
      {PNG_COLOR_TYPE_PALETTE, 2, 4},     {PNG_COLOR_TYPE_PALETTE, 4, 4},
      {PNG_COLOR_TYPE_PALETTE, 8, 8},     {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 8, 24},
      {PNG_COLOR_TYPE_RGB_ALPHA, 16, 24},
  };
  // Neither side is a multiple of 8, so packed rows end inside a byte and the Adam7 passes differ
  // in size, with none of them empty.
  constexpr std::uint32_t w = 13, h = 11;
  for (const Case& c : cases)
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "type " << c.type << " depth " << c.depth << " interlaced " << interlaced);
      const auto got = ReadBytes(RdPNG, LibPngFile(w, h, c.type, c.depth, interlaced));
      ASSERT_NE(nullptr, got->bmp()) << got->msg;
      ASSERT_EQ(c.bits, img_dlg::GetBPP(got->bmp()));
      const bool palette = c.type == PNG_COLOR_TYPE_PALETTE;
      const auto high = [&](std::uint32_t v) { return c.depth == 16 ? v >> 8 : v; };
      for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
          // Below 24 bits the raw sample is expected as the index, unscaled; its brightness is in
          // the table, checked further down.
          std::uint32_t want = high(Sample(x, y, 0, c.depth));
          if (c.bits == 24)
            want =
                want << 16 | high(Sample(x, y, 1, c.depth)) << 8 | high(Sample(x, y, 2, c.depth));
          ASSERT_EQ(want, PixelValue(got->bmp(), x, y)) << x << "," << y;
        }
      if (c.bits == 24) {
        EXPECT_EQ(0u, img_dlg::GetColorSize(got->bmp()));
        continue;
      }
      // Grey levels spread over 0 to 255, or the palette's entries.
      const std::uint32_t levels = palette ? 1u << c.depth : 1u << std::min(c.depth, 8);
      for (std::uint32_t i = 0; i < levels; ++i) {
        const std::uint8_t* e = img_dlg::GetColorAddr(got->bmp()) + 4 * i;
        const std::uint32_t rgb = std::uint32_t{e[2]} << 16 | e[1] << 8 | e[0];
        const std::uint32_t k = i * 255 / (levels - 1);
        ASSERT_EQ(palette ? (i << 16 | (255 - i) << 8 | ((3 * i) & 255)) : (k << 16 | k << 8 | k),
                  rgb)
            << i;
      }
    }
}

// --- Hand-built files ----------------------------------------------------------------------

namespace {

// Adam7 rows of an 8 x 8 RGB picture, each pass's rows filtered with Up
// from the row before it in the pass (zeros before the first).
std::vector<std::uint8_t>
Adam7UpRows(const std::function<std::uint8_t(std::uint32_t, std::uint32_t, std::uint32_t)>& px) {
  // The first row and column of each pass, then the steps between its rows and columns. The first
  // pass takes only pixel (0, 0); the last takes every column of the odd rows.
  static constexpr std::uint32_t r0[7] = {0, 0, 4, 0, 2, 0, 1}, c0[7] = {0, 4, 0, 2, 0, 1, 0};
  static constexpr std::uint32_t rs[7] = {8, 8, 8, 4, 4, 2, 2}, cs[7] = {8, 8, 4, 4, 2, 2, 1};
  std::vector<std::uint8_t> raw;
  for (int p = 0; p < 7; ++p) {
    std::vector<std::uint8_t> prev;
    for (std::uint32_t y = r0[p]; y < 8; y += rs[p]) {
      std::vector<std::uint8_t> row;
      for (std::uint32_t x = c0[p]; x < 8; x += cs[p])
        for (std::uint32_t c = 0; c < 3; ++c)
          row.push_back(px(x, y, c));
      // True only for the first row of a pass, since prev is declared anew for each. Keeping it
      // would filter against a row of another pass.
      if (prev.empty()) prev.assign(row.size(), 0);
      raw.push_back(2);
      // The difference wraps modulo 256, which the reader's addition undoes: 10 - 250 is stored as
      // 16, and 250 + 16 gives 10 again.
      for (std::size_t i = 0; i < row.size(); ++i)
        raw.push_back(static_cast<std::uint8_t>(row[i] - prev[i]));
      prev = row;
    }
  }
  return raw;
}

std::uint8_t RgbAt(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
  return static_cast<std::uint8_t>(x * 30 + y * 7 + c * 80 + 1);
}

}  // namespace

TEST(PngReader, HandBuiltFiles) {
  // kInvalid is a null result with the message for an invalid image, kSilent a null result with an
  // empty message. In the table, faults in the signature or the IHDR chunk end silently, and later
  // ones give the message.
  enum Expect { kPicture, kInvalid, kSilent };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    Expect expect;
    std::function<void(const img_dlg::TPackedBitmap*)> check;
  };
  const std::vector<std::uint8_t> grey8 = {0, 10, 20, 30, 0, 40, 50, 60};  // 3 x 2 grey rows
  // A function and not a builder, because Chunk changes the builder it is called on: each case
  // must start from a new one.
  const auto grey = [&] { return PngBuilder().Header(3, 2, 8, kPngGrey); };
  const auto greyRows = [](const img_dlg::TPackedBitmap* b) {
    EXPECT_EQ(30u, PixelValue(b, 2, 0));
    EXPECT_EQ(40u, PixelValue(b, 0, 1));
  };
  auto zlib88 = PngBuilder::Zlib(grey8);
  // The header's own check still passes, so the refusal must come from the first byte: its high
  // four bits ask for a window of 65,536 bytes, and the zlib format allows at most 32,768.
  zlib88[0] = 0x88;
  zlib88[1] = 0x1C;  // 0x881C is a multiple of 31
  const std::vector<std::uint8_t> plteRgb = {1, 2, 3, 4, 5, 6};
  auto truncated =
      PngBuilder().Header(64, 64, 8, kPngGrey).Data(std::vector<std::uint8_t>(65 * 64, 7)).b;
  truncated.resize(truncated.size() - 30);
  auto badDataCrc = grey().Data(grey8).End().b;
  // The IEND chunk fills the last 12 bytes, so the byte before them ends the IDAT chunk.
  badDataCrc[badDataCrc.size() - 13] ^= 1;  // the last byte of the IDAT CRC

  // A wrong CRC is passed over only in the chunk of unknown type; in tEXt, IDAT and IHDR it
  // refuses the file. Missing IEND is accepted, and so is missing image data, which reads as 0.
  // The last two cases test size limits: 0x7FFFFFFF pixels of 8 bytes make a row of about 17
  // billion bytes, more than 32 bits can count.
  const Case cases[] = {
      {"grey 4-bit levels", PngBuilder().Header(4, 1, 4, kPngGrey).Data({0, 0x01, 0x2F}).End().b, kPicture,
       [](const img_dlg::TPackedBitmap* b) {
         EXPECT_EQ(0x0u, PixelValue(b, 0, 0));
         EXPECT_EQ(0xFu, PixelValue(b, 3, 0));
         EXPECT_EQ(0x111111u, PixelRGB(b, 1, 0));
         EXPECT_EQ(0x222222u, PixelRGB(b, 2, 0));
         EXPECT_EQ(0xFFFFFFu, PixelRGB(b, 3, 0));
       }},
      {"grey 2-bit with Sub", PngBuilder().Header(8, 1, 2, kPngGrey).Data({1, 0x1B, 0x01}).End().b, kPicture,
       [](const img_dlg::TPackedBitmap* b) {
         // Below 8 bits a pixel, Sub adds the byte before, not the pixel before. The second byte
         // becomes 0x1C, which is 00 01 11 00 in bits and so 0, 1, 3, 0.
         const std::uint32_t want[8] = {0, 1, 2, 3, 0, 1, 3, 0};  // 0x1B, then 0x01 + 0x1B
         for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(want[x], PixelValue(b, x, 0)) << x;
         EXPECT_EQ(0xAAAAAAu, PixelRGB(b, 2, 0));
       }},
      {"interlaced RGB, each pass's first row Up over zeros",
       PngBuilder().Header(8, 8, 8, kPngRGB, 1).Data(Adam7UpRows(RgbAt)).End().b, kPicture,
       [](const img_dlg::TPackedBitmap* b) {
         // A reader that kept the previous row from one pass to the next would give wrong colours
         // here.
         for (std::uint32_t y = 0; y < 8; ++y)
           for (std::uint32_t x = 0; x < 8; ++x)
             ASSERT_EQ(std::uint32_t{RgbAt(x, y, 0)} << 16 | RgbAt(x, y, 1) << 8 | RgbAt(x, y, 2),
                       PixelRGB(b, x, y))
                 << x << "," << y;
       }},
      {"RGB with a suggested palette",
       PngBuilder().Header(1, 1, 8, kPngRGB).Chunk("PLTE", plteRgb).Data({0, 9, 8, 7}).End().b, kPicture,
       [](const img_dlg::TPackedBitmap* b) {
         EXPECT_EQ(0u, img_dlg::GetColorSize(b));
         EXPECT_EQ(0x090807u, PixelRGB(b, 0, 0));
       }},
      {"gAMA after PLTE",
       PngBuilder().Header(1, 1, 8, kPngPalette).Chunk("PLTE", plteRgb).Chunk("gAMA", {0, 1, 0, 0}).Data({0, 1})
           .End().b,
       kInvalid, nullptr},
      {"gAMA before PLTE",
       PngBuilder().Header(1, 1, 8, kPngPalette).Chunk("gAMA", {0, 1, 0, 0}).Chunk("PLTE", plteRgb).Data({0, 1})
           .End().b,
       kPicture, [](const img_dlg::TPackedBitmap* b) { EXPECT_EQ(0x040506u, PixelRGB(b, 0, 0)); }},
      {"a second pHYs",
       grey().Chunk("pHYs", {0, 0, 1, 0, 0, 0, 1, 0, 1}).Chunk("pHYs", {0, 0, 1, 0, 0, 0, 1, 0, 1}).Data(grey8)
           .End().b,
       kInvalid, nullptr},
      {"pHYs unit above 1", grey().Chunk("pHYs", {0, 0, 1, 0, 0, 0, 1, 0, 2}).Data(grey8).End().b, kInvalid,
       nullptr},
      {"tRNS in grey", grey().Chunk("tRNS", {0, 20}).Data(grey8).End().b, kPicture, greyRows},
      {"tRNS in grey above the depth", grey().Chunk("tRNS", {1, 0}).Data(grey8).End().b, kInvalid, nullptr},
      {"tRNS in grey and alpha",
       PngBuilder().Header(1, 1, 8, kPngGreyAlpha).Chunk("tRNS", {0, 1}).Data({0, 5, 255}).End().b, kInvalid,
       nullptr},
      {"tRNS after IDAT", grey().Data(grey8).Chunk("tRNS", {0, 1}).End().b, kPicture, greyRows},
      {"unknown chunk with a wrong CRC", grey().Chunk("quIk", {1, 2, 3}, true).Data(grey8).End().b, kPicture,
       greyRows},
      {"tEXt with a wrong CRC", grey().Chunk("tEXt", {'a', 0, 'b'}, true).Data(grey8).End().b, kInvalid, nullptr},
      {"zlib header 0x78", grey().Data(grey8).End().b, kPicture, greyRows},
      {"a wrong Adler-32 is not checked",
       [&] {
         auto z = PngBuilder::Zlib(grey8);
         // The last byte belongs to the Adler-32 that ends the stream. Chunk computes its CRC
         // afterwards, so the CRC still matches and only the Adler-32 is wrong.
         z.back() ^= 0xFF;
         return grey().Chunk("IDAT", z).End().b;
       }(),
       kPicture, greyRows},
      {"zlib header 0x88", grey().Chunk("IDAT", zlib88).End().b, kInvalid, nullptr},
      {"ends right after the last chunk read", grey().Data(grey8).b, kPicture, greyRows},
      {"image data over two IDAT chunks",
       [&] {
         // The cut after 5 bytes falls behind the two-byte zlib header, inside the compressed
         // data, so the reader must carry its inflate state over to the next chunk.
         const auto z = PngBuilder::Zlib(grey8);
         return grey()
             .Chunk("IDAT", std::vector<std::uint8_t>(z.begin(), z.begin() + 5))
             .Chunk("IDAT", std::vector<std::uint8_t>(z.begin() + 5, z.end()))
             .End()
             .b;
       }(),
       kPicture, greyRows},
      {"ends before the image data", grey().b, kPicture,
       [](const img_dlg::TPackedBitmap* b) { EXPECT_EQ(0u, PixelValue(b, 2, 1)); }},
      {"palette picture without PLTE", PngBuilder().Header(1, 1, 8, kPngPalette).Data({0, 0}).End().b, kInvalid,
       nullptr},
      {"compressed data cut short", truncated, kInvalid, nullptr},
      {"a wrong CRC of the last IDAT", badDataCrc, kInvalid, nullptr},
      {"wrong signature", [&] { auto f = grey().Data(grey8).End().b; f[1] = 'Q'; return f; }(), kSilent, nullptr},
      {"IHDR with a wrong CRC",
       [&] { auto f = grey().Data(grey8).End().b; f[8 + 8 + 13] ^= 1; return f; }(), kSilent, nullptr},
      {"first chunk not IHDR", PngBuilder().Chunk("gAMA", {0, 1, 0, 0}).b, kSilent, nullptr},
      {"zero width", PngBuilder().Header(0, 5, 8, kPngGrey).End().b, kSilent, nullptr},
      {"depth 3", PngBuilder().Header(5, 5, 3, kPngGrey).End().b, kSilent, nullptr},
      {"RGB of depth 4", PngBuilder().Header(5, 5, 4, kPngRGB).End().b, kSilent, nullptr},
      {"interlace method 2", PngBuilder().Header(5, 5, 8, kPngGrey, 2).End().b, kSilent, nullptr},
      {"60000 x 60000 beyond the pixel limit", PngBuilder().Header(60000, 60000, 8, kPngRGB).End().b, kSilent,
       nullptr},
      {"a row longer than the limit allows", PngBuilder().Header(0x7FFFFFFF, 1, 16, kPngRGBAlpha).End().b, kSilent,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = ReadBytes(RdPNG, c.file);
    switch (c.expect) {
    case kPicture:
      ASSERT_NE(nullptr, got->bmp()) << got->msg;
      // Must be the whole length even for the files that stop before IEND.
      EXPECT_EQ(c.file.size(), got->r->fileSize);
      // The refused cases have a null check, so a new kPicture case must bring a function of its
      // own.
      c.check(got->bmp());
      break;
    case kInvalid:
      EXPECT_TRUE(got->refused()) << got->msg;
      break;
    case kSilent:
      EXPECT_TRUE(got->silent()) << got->msg;
      break;
    }
  }
}

}  // namespace pict_tests
