// The FLI/FLC/CEL, XBM and Targa readers on files the tests build: the
// chunk types and their order, the text forms of XBM, the Targa image types
// and row orders, the cases whose bounds the readers set, and bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dv_pict/photo_codecs.h"
#include "photo_fixtures.h"

namespace pict_tests {

using namespace img_cbmp;

namespace {

// --- FLI and FLC --------------------------------------------------------------------
constexpr std::uint16_t kFliMagic = 0xAF11, kFlcMagic = 0xAF12, kPrefixType = 0xF100;

// One sub-chunk of the frame. `data` holds the payload alone, since Fli() writes the 6-byte head
// of size and type in front of it.
struct Sub {
  std::uint16_t type;
  std::vector<std::uint8_t> data;
};

// A file of the header, chunks before the frame, and one frame.
std::vector<std::uint8_t> Fli(std::uint16_t magic, std::uint32_t w, std::uint32_t h,
                              std::uint32_t depth, const std::vector<Sub>& subs,
                              std::uint32_t prefixBytes = 0) {
  Bytes f;
  // The size field stays 0. Four bytes and five words make 14, and the fill brings the header to
  // 128 bytes, so the next chunk always starts at offset 128.
  f.u32(0).u16(magic).u16(1).u16(w).u16(h).u16(depth).fill(128 - 14);
  // The chunk's size counts its own 16-byte head, so 20 prefix bytes give 36. A reader stepping by
  // that size lands exactly on the frame.
  if (prefixBytes) f.u32(16 + prefixBytes).u16(kPrefixType).fill(10).fill(prefixBytes, 0xEE);
  // The frame size covers its 16-byte head and, for each sub-chunk, a 6-byte head plus payload. It
  // has to be summed first because it is written ahead of the sub-chunks.
  std::size_t frameSize = 16;
  for (const Sub& s : subs)
    frameSize += 6 + s.data.size();
  f.u32(static_cast<std::uint32_t>(frameSize))
      .u16(kFliFrameType)
      .u16(static_cast<std::uint32_t>(subs.size()))
      .fill(8);
  for (const Sub& s : subs) {
    f.u32(static_cast<std::uint32_t>(6 + s.data.size())).u16(s.type);
    f.b.insert(f.b.end(), s.data.begin(), s.data.end());
  }
  return f.b;
}

// One colour packet setting entries from `skip` on.
Sub Colours(std::uint16_t type, std::uint8_t skip, const std::vector<std::uint8_t>& rgb,
            std::uint8_t count = 0) {
  Bytes d;
  // The packet count comes first, then the entries to skip and the entries that follow. Six bytes
  // of `rgb` make a count of 2.
  d.u16(1).u8(skip).u8(count ? count : static_cast<std::uint8_t>(rgb.size() / 3));
  d.b.insert(d.b.end(), rgb.begin(), rgb.end());
  return {type, d.b};
}

std::uint32_t Entry(const img_dlg::TPackedBitmap* b, std::uint32_t i) {
  // A colour table entry is four bytes, stored blue, green, red and one unused. The result is put
  // together as 0xRRGGBB, so expected colours read in the usual order.
  const std::uint8_t* e = img_dlg::GetColorAddr(b) + 4 * i;
  return std::uint32_t{e[2]} << 16 | e[1] << 8 | e[0];
}

// The pixel values of one row, y counted from the top. In a palette picture these are indices, not
// colours.
std::vector<std::uint32_t> Row(const img_dlg::TPackedBitmap* b, std::uint32_t y) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t x = 0; x < img_dlg::GetWidth(b); ++x)
    out.push_back(PixelValue(b, x, y));
  return out;
}

using V = std::vector<std::uint32_t>;

}  // namespace

TEST(FliReader, FirstFrameChunks) {
  // Byte runs of a 4 x 2 picture: a run of 4, then a literal of 2 and a run of 2.
  const Sub byteRun{15, {0, 4, 9, /*line 2*/ 0, 0xFE, 1, 2, 2, 3}};
  {
    SCOPED_TRACE("prefix chunk, 256-level colours, byte run");
    const auto got = ReadBytes(
        RdFLI, Fli(kFlcMagic, 4, 2, 8, {Colours(4, 1, {10, 20, 30, 40, 50, 60}), byteRun}, 20));
    ASSERT_NE(nullptr, got->bmp()) << got->msg;
    EXPECT_EQ(8u, img_dlg::GetBPP(got->bmp()));
    EXPECT_EQ(V({9, 9, 9, 9}), Row(got->bmp(), 0));
    EXPECT_EQ(V({1, 2, 3, 3}), Row(got->bmp(), 1));
    // The packet skips one entry, so the first triple 10, 20, 30 lands in entry 1 and not in entry
    // 0.
    EXPECT_EQ(0x0A141Eu, Entry(got->bmp(), 1));
    EXPECT_EQ(0x28323Cu, Entry(got->bmp(), 2));
    EXPECT_EQ(4u, got->r->first.width);
  }
  {
    SCOPED_TRACE("64-level colours and byte run: later chunks are not read");
    // The type 14 chunk comes after both colours and picture, so it does no harm here. In the next
    // case it comes first and the file is refused.
    const auto got = ReadBytes(
        RdFLI, Fli(kFliMagic, 4, 2, 16, {Colours(11, 0, {63, 1, 32}), byteRun, {14, {1, 2}}}));
    ASSERT_NE(nullptr, got->bmp()) << got->msg;
    EXPECT_EQ(8u, img_dlg::GetBPP(got->bmp()));  // depth 16 is read as 8
    // Type 11 colours run from 0 to 63 and are multiplied by 4: 63, 1, 32 become 252, 4, 128,
    // which is 0xFC0480.
    EXPECT_EQ(0xFC0480u, Entry(got->bmp(), 0));
    EXPECT_EQ(V({1, 2, 3, 3}), Row(got->bmp(), 1));
  }
  {
    SCOPED_TRACE("chunk type 14 refused");
    EXPECT_TRUE(ReadBytes(RdFLI, Fli(kFliMagic, 4, 2, 8, {{14, {1, 2}}, byteRun}))->refused());
  }
  {
    SCOPED_TRACE("depth 1 read as 8, copied pixels, line delta over them, black chunk");
    const Sub copy{16, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Skip 1 line, 1 line: one packet, skip 1, copy 2 bytes.
    const Sub delta{12, {1, 0, 1, 0, 1, 1, 2, 0xAA, 0xBB}};
    // The colours stand last on purpose: the case above shows that chunks after both colours and
    // picture go unread, and the delta must still be applied over the copied pixels.
    const auto got =
        ReadBytes(RdFLI, Fli(kFliMagic, 4, 2, 1, {copy, delta, Colours(4, 0, {1, 1, 1})}));
    ASSERT_NE(nullptr, got->bmp()) << got->msg;
    EXPECT_EQ(8u, img_dlg::GetBPP(got->bmp()));
    EXPECT_EQ(V({1, 2, 3, 4}), Row(got->bmp(), 0));
    // Only columns 1 and 2 change. The 5 and the 8 come from the copy chunk, which shows that the
    // delta keeps the pixels it skips.
    EXPECT_EQ(V({5, 0xAA, 0xBB, 8}), Row(got->bmp(), 1));
    // The empty type 13 chunk sets the pixels copied just before it back to 0.
    const auto black =
        ReadBytes(RdFLI, Fli(kFliMagic, 4, 2, 8, {copy, {13, {}}, Colours(4, 0, {1, 1, 1})}));
    ASSERT_NE(nullptr, black->bmp());
    EXPECT_EQ(V({0, 0, 0, 0}), Row(black->bmp(), 0));
  }
  {
    SCOPED_TRACE("word delta: a skipped line, a last byte, a word run and a word copy");
    const Sub copy{16, std::vector<std::uint8_t>(15, 1)};
    Bytes d;
    // The line count takes in only lines that carry packets. The skip word 0xFFFF, -1 as a signed
    // word, moves down one line without using up that count.
    d.u16(2)         // two lines with packets
        .u16(0xFFFF)  // skip one line
        .u16(0x8000 | 0x77)
        .u16(1)
        .u8(0)
        .u8(0xFF)
        .u8(5)
        .u8(6)  // last byte, then run of one word
        .u16(1)
        .u8(2)
        .u8(1)
        .u8(8)
        .u8(9);  // skip 2, copy one word
    const auto got =
        ReadBytes(RdFLI, Fli(kFlcMagic, 5, 3, 8, {copy, {7, d.b}, Colours(4, 0, {1, 1, 1})}));
    ASSERT_NE(nullptr, got->bmp()) << got->msg;
    EXPECT_EQ(V({1, 1, 1, 1, 1}), Row(got->bmp(), 0));
    // The width of 5 is odd, so word packets reach columns 0 to 3 and the last byte comes from the
    // low half of 0x8077. The count 0xFF is -1, a single repeat of the word 5, 6.
    EXPECT_EQ(V({5, 6, 1, 1, 0x77}), Row(got->bmp(), 1));
    EXPECT_EQ(V({1, 1, 8, 9, 1}), Row(got->bmp(), 2));
  }
}

TEST(FliReader, PacketsStopAtTheirBounds) {
  // A run of 6 on a line of 4 and a literal of 3 with one place left stop
  // at the line's end; the next line starts at its own first packet.
  const Sub byteRun{15, {0, 6, 7, /*line 2*/ 0, 3, 1, 0xFD, 2, 3, 4}};
  // Colours from entry 250 on, ten of them: those past 255 are dropped.
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t i = 0; i < 10; ++i)
    rgb.insert(rgb.end(), {i, i, i});
  // Ten colours from entry 250 on would reach entry 259. Entry 255 takes the sixth, grey 5, and
  // the last four have no place in the table.
  const auto got = ReadBytes(RdFLI, Fli(kFliMagic, 4, 2, 8, {Colours(4, 250, rgb), byteRun}));
  ASSERT_NE(nullptr, got->bmp()) << got->msg;
  EXPECT_EQ(V({7, 7, 7, 7}), Row(got->bmp(), 0));
  // The run of three 1s leaves one place, so the literal 2, 3, 4 gives only its 2.
  EXPECT_EQ(V({1, 1, 1, 2}), Row(got->bmp(), 1));
  EXPECT_EQ(0x050505u, Entry(got->bmp(), 255));
  // A line delta that runs past the image's width and height is cut there.
  const Sub delta{12, {1, 0, 5, 0, 1, 3, 0xFA, 9, 1, 0, 1, 2, 1}};
  const auto cut = ReadBytes(RdFLI, Fli(kFliMagic, 4, 2, 8, {delta}));
  ASSERT_NE(nullptr, cut->bmp()) << cut->msg;
  EXPECT_EQ(V({0, 0, 0, 9}), Row(cut->bmp(), 1));
}

TEST(FliReader, CelAndBadInput) {
  Bytes cel;
  // The CEL header takes 32 bytes. After it come 256 colour triples, 768 bytes, and then the rows,
  // stored without padding even at width 3.
  cel.u16(kCelMagic).u16(3).u16(2).u16(0).u16(0).u8(8).u8(0).u32(6).fill(16);
  for (std::uint32_t i = 0; i < 256; ++i)
    cel.u8(i & 63).u8(1).u8(2);
  cel.raw({0, 1, 2, 3, 4, 5});
  const auto got = ReadBytes(RdFLI, cel.b);
  ASSERT_NE(nullptr, got->bmp()) << got->msg;
  EXPECT_EQ(V({0, 1, 2}), Row(got->bmp(), 0));
  EXPECT_EQ(V({3, 4, 5}), Row(got->bmp(), 1));
  // CEL colours use the 64-level scale too: 31, 1, 2 times 4 give 0x7C, 0x04, 0x08.
  EXPECT_EQ(0x7C0408u, Entry(got->bmp(), 31));

  Bytes noFrame;
  // A full 128-byte header and a 20-byte prefix chunk, after which the file ends where the frame
  // should start.
  noFrame.u32(0)
      .u16(kFliMagic)
      .u16(1)
      .u16(4)
      .u16(2)
      .u16(8)
      .fill(114)
      .u32(20)
      .u16(kPrefixType)
      .fill(14);
  auto shortRun = Fli(kFliMagic, 4, 2, 8, {{15, {0, 4, 9, 0}}});
  auto shortCopy = Fli(kFliMagic, 4, 2, 8, {{16, {1, 2, 3}}});
  auto tinySub = Fli(kFliMagic, 4, 2, 8, {{16, {}}});
  // Offset 128 + 16 is the first sub-chunk, just past the file header and the frame head. The low
  // byte of its size changes from 6 to 2.
  tinySub[128 + 16] = 2;  // a sub-chunk smaller than its own head
  // 300 bytes hold the 32-byte header and 268 of the 768 colour bytes.
  std::vector<std::uint8_t> shortCel(cel.b.begin(), cel.b.begin() + 300);
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> bad = {
      {"no frame", noFrame.b},
      {"byte run cut short", shortRun},
      {"copy chunk cut short", shortCopy},
      {"sub-chunk smaller than its head", tinySub},
      {"65535 x 65535 beyond the pixel limit", Fli(kFliMagic, 65535, 65535, 8, {})},
      {"zero width", Fli(kFliMagic, 0, 2, 8, {})},
      {"CEL colours cut short", shortCel},
      {"header cut short", std::vector<std::uint8_t>(60, 0)},
  };
  for (const auto& [name, file] : bad)
    EXPECT_TRUE(ReadBytes(RdFLI, file)->refused()) << name;
}

// --- XBM ----------------------------------------------------------------------------

namespace {
std::vector<std::uint8_t> Text(const std::string& s) {
  // No terminating zero is added, so the file is as long as the string, which the fileSize check
  // relies on.
  return std::vector<std::uint8_t>(s.begin(), s.end());
}
}  // namespace

TEST(XbmReader, TextForms) {
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t width, height;
    std::vector<V> rows;  // pixel indices: 0 black (a set bit of the file), 1 white
  };
  // The lowest bit of a byte is the leftmost pixel, and each row starts on a new byte. At width 10
  // the bytes 0x01, 0x02 set pixels 0 and 9, and the upper six bits of the second byte are
  // dropped. The word 0x8001 is taken as 0x01 then 0x80, setting pixels 0 and 15.
  const Case cases[] = {
      {"8-bit values, CR LF lines",
       "#define t_width 10\r\n#define t_height 2\r\n#define t_x_hot 1\r\nstatic unsigned char "
       "t_bits[] = {\r\n"
       "  0x01, 0x02, 0x80, 0xff };\r\n",
       10,
       2,
       {V{0, 1, 1, 1, 1, 1, 1, 1, 1, 0}, V{1, 1, 1, 1, 1, 1, 1, 0, 0, 0}}},
      {"line feeds only, values on the static line not read",
       "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = { 0x0f,\n0x0F };\n",
       8,
       1,
       {V{0, 0, 0, 0, 1, 1, 1, 1}}},
      {"16-bit values give their low byte first",
       "#define s_width 16\r\n#define s_height 1\r\nstatic unsigned short s_bits[] = {\r\n 0x8001 "
       "};\r\n",
       16,
       1,
       {V{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = ReadBytes(RdXBM, Text(c.text));
    ASSERT_NE(nullptr, got->bmp()) << got->msg;
    ASSERT_EQ(1u, img_dlg::GetBPP(got->bmp()));
    ASSERT_EQ(c.width, img_dlg::GetWidth(got->bmp()));
    ASSERT_EQ(c.height, img_dlg::GetDepth(got->bmp()));
    EXPECT_EQ(c.text.size(), got->r->fileSize);
    // XBM carries no colours, so this black and white table comes from the reader.
    EXPECT_EQ(0x000000u, Entry(got->bmp(), 0));
    EXPECT_EQ(0xFFFFFFu, Entry(got->bmp(), 1));
    for (std::uint32_t y = 0; y < c.height; ++y)
      EXPECT_EQ(c.rows[y], Row(got->bmp(), y)) << y;
  }
  const std::pair<const char*, std::string> bad[] = {
      {"no height", "#define t_width 8\r\nstatic char t_bits[] = {\r\n0x00 };\r\n"},
      {"width not a number",
       "#define t_width x8\r\n#define t_height 1\r\nstatic char t_bits[] = {\r\n0x00};\r\n"},
      {"no static line", "#define t_width 8\r\n#define t_height 1\r\n"},
      {"beyond the pixel limit",
       "#define t_width 4000000\n#define t_height 4000000\nstatic char t_bits[] = {\n"},
      {"empty", ""},
  };
  for (const auto& [name, text] : bad)
    EXPECT_TRUE(ReadBytes(RdXBM, Text(text))->refused()) << name;
}

// --- Targa --------------------------------------------------------------------------

namespace {

// Bits of the descriptor byte. With neither set, the first stored pixel is the bottom left one.
constexpr std::uint8_t kTopFirst = 0x20, kRightToLeft = 0x10;

Bytes TgaHeader(std::uint8_t type, std::uint32_t w, std::uint32_t h, std::uint8_t depth,
                std::uint8_t descriptor, std::uint8_t mapType = 0, std::uint32_t mapLength = 0,
                std::uint8_t entryBits = 0, std::uint8_t idLength = 0) {
  // Writes the 18-byte header and the image id. The caller appends the colour map, if there is
  // one, and then the pixels, in that order.
  Bytes f;
  f.u8(idLength)
      .u8(mapType)
      .u8(type)
      .u16(0)
      .u16(mapLength)
      .u8(entryBits)
      .u16(0)
      .u16(0)
      .u16(w)
      .u16(h)
      .u8(depth)
      .u8(descriptor);
  f.fill(idLength, 'i');
  return f;
}

// Pads a file past the shortest size the reader takes.
std::vector<std::uint8_t> Padded(Bytes f) {
  // The added zeros could pass for pixel data, so the cases that test missing pixels or a missing
  // id must not go through here.
  f.fill(200);
  return f.b;
}

// Pixel (x, y from the top) of the test's 24-bit picture: blue, green, red.
std::uint32_t Rgb(std::uint32_t x, std::uint32_t y) {
  // Columns 0 to 2 share one colour, which lets a row begin with a run of 3. Adding y makes the
  // rows differ, so a wrong row order shows: Rgb(0, 2) is 0x102032.
  return (x < 3 ? 0x102030u : 0x405060u) + y;
}
void PutPixel(Bytes& f, std::uint32_t rgb) {
  f.u8(rgb & 255).u8(rgb >> 8 & 255).u8(rgb >> 16);
}

}  // namespace

TEST(TgaReader, ImageTypesAndRowOrders) {
  constexpr std::uint32_t w = 7, h = 3;
  // Type 2, rows bottom-up.
  Bytes plain = TgaHeader(2, w, h, 24, 0);
  // The decrement sits in the condition so that the unsigned y visits h - 1 down to 0 and stops
  // without wrapping.
  for (std::uint32_t y = h; y-- > 0;)
    for (std::uint32_t x = 0; x < w; ++x)
      PutPixel(plain, Rgb(x, y));
  // Type 10 of the same picture: a run of 3 and a literal of 4 per row.
  Bytes packed = TgaHeader(10, w, h, 24, 0);
  for (std::uint32_t y = h; y-- > 0;) {
    // The high bit marks a run and the low seven bits hold the length less one: 128 + 2 is 3 equal
    // pixels. The plain 3 below starts 4 literal ones, completing the row of 7.
    packed.u8(128 + 2);
    PutPixel(packed, Rgb(0, y));
    packed.u8(3);
    for (std::uint32_t x = 3; x < w; ++x)
      PutPixel(packed, Rgb(x, y));
  }
  const auto a = ReadBytes(RdTGA, Padded(plain));
  const auto b = ReadBytes(RdTGA, Padded(packed));
  ASSERT_NE(nullptr, a->bmp());
  ASSERT_NE(nullptr, b->bmp());
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      ASSERT_EQ(Rgb(x, y), PixelRGB(a->bmp(), x, y)) << x << "," << y;
      ASSERT_EQ(Rgb(x, y), PixelRGB(b->bmp(), x, y)) << x << "," << y;
    }
  EXPECT_EQ(kTgaPlain, a->r->compression);
  EXPECT_EQ(kTgaRunLength, b->r->compression);
  EXPECT_EQ(24u, b->r->bitsPerPixel);
  // The reported size is that of the whole file, padding included, not where the pixels end.
  EXPECT_EQ(Padded(packed).size(), b->r->fileSize);

  // Top-down and right-to-left: the first stored pixel is the top right one.
  Bytes turned = TgaHeader(2, w, h, 24, kTopFirst | kRightToLeft);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = w; x-- > 0;)
      PutPixel(turned, Rgb(x, y));
  const auto c = ReadBytes(RdTGA, Padded(turned));
  ASSERT_NE(nullptr, c->bmp());
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      ASSERT_EQ(Rgb(x, y), PixelRGB(c->bmp(), x, y)) << x << "," << y;

  // 1 bit mirrored: bits change places across the row.
  Bytes mono = TgaHeader(3, 10, 1, 1, kRightToLeft);
  // The stored bits are 1100000001, then six unused ones. Mirroring must turn only the 10 bits of
  // the width; reversing whole bytes would bring the unused bits into the row.
  mono.raw({0xC0, 0x40});
  const auto m = ReadBytes(RdTGA, Padded(mono));
  ASSERT_NE(nullptr, m->bmp());
  EXPECT_EQ(V({1, 0, 0, 0, 0, 0, 0, 0, 1, 1}), Row(m->bmp(), 0));
}

TEST(TgaReader, DepthsAndColourMaps) {
  {
    SCOPED_TRACE("grey type 3 without a map: the grey table");
    Bytes f = TgaHeader(3, 2, 1, 8, 0);
    f.raw({7, 200});
    const auto got = ReadBytes(RdTGA, Padded(f));
    ASSERT_NE(nullptr, got->bmp());
    for (std::uint32_t i = 0; i < 256; ++i)
      ASSERT_EQ(i * 0x010101u, Entry(got->bmp(), i));
    EXPECT_EQ(V({7, 200}), Row(got->bmp(), 0));
  }
  {
    SCOPED_TRACE("15 bits, width 100: a 16-bit bitmap of 200-byte rows");
    Bytes f = TgaHeader(2, 100, 2, 15, kTopFirst);
    for (std::uint32_t i = 0; i < 200; ++i)
      f.u16(i * 321);
    const auto got = ReadBytes(RdTGA, Padded(f));
    ASSERT_NE(nullptr, got->bmp());
    EXPECT_EQ(16u, img_dlg::GetBPP(got->bmp()));
    EXPECT_EQ(200u, img_dlg::GetBPL(got->bmp()));
    EXPECT_EQ(15u, got->r->bitsPerPixel);
    // The bitmap keeps its bottom row first, so of two 200-byte rows the top one is the second.
    const std::uint8_t* top = img_dlg::GetBitmapAddr(got->bmp()) + 200;
    for (std::uint32_t x = 0; x < 100; ++x)
      ASSERT_EQ(static_cast<std::uint16_t>(x * 321), top[2 * x] | top[2 * x + 1] << 8);
  }
  // Colour maps by their entry size: 5-5-5 words, triples, quads.
  struct MapCase {
    std::uint8_t entryBits;
    std::vector<std::uint8_t> entry1;  // the second entry as stored
    std::uint32_t rgb;
  };
  // The word 0x7C1F has red and blue at 31 and green at 0, and 31 widens to 255. Triples and quads
  // are stored blue first, and the fourth byte of a quad does not show in the colour.
  for (const MapCase& c : {MapCase{16, {0x1F, 0x7C}, 0xFF00FF}, MapCase{24, {1, 2, 3}, 0x030201},
                           MapCase{32, {1, 2, 3, 4}, 0x030201}}) {
    SCOPED_TRACE(static_cast<int>(c.entryBits));
    // The two id bytes lie between header and map, so a reader that did not pass over them would
    // take every entry from the wrong place.
    Bytes f = TgaHeader(1, 3, 1, 8, 0, 1, 3, c.entryBits, 2);
    const std::size_t bytes = c.entry1.size();
    f.fill(bytes);
    f.b.insert(f.b.end(), c.entry1.begin(), c.entry1.end());
    f.fill(bytes, 0xFF);
    f.raw({1, 0, 2});
    const auto got = ReadBytes(RdTGA, Padded(f));
    ASSERT_NE(nullptr, got->bmp());
    EXPECT_EQ(c.rgb, Entry(got->bmp(), 1));
    EXPECT_EQ(V({1, 0, 2}), Row(got->bmp(), 0));
  }
  {
    SCOPED_TRACE("a true-colour picture passes over its map");
    Bytes f = TgaHeader(2, 1, 1, 24, 0, 1, 2, 16);
    // Two 16-bit entries make 4 bytes of map. Read as pixels they would give 0x090909 instead of
    // the expected colour.
    f.raw({9, 9, 9, 9});
    PutPixel(f, 0x123456);
    const auto got = ReadBytes(RdTGA, Padded(f));
    ASSERT_NE(nullptr, got->bmp());
    EXPECT_EQ(0x123456u, PixelRGB(got->bmp(), 0, 0));
  }
}

TEST(TgaReader, PacketsStopAtTheRowAndBadInput) {
  // A run of 5 and a literal of 3 on rows of 2 (8 bits): each row keeps its
  // own packets.
  Bytes f = TgaHeader(11, 2, 2, 8, kTopFirst);
  // The run still has 3 pixels left when row 1 is full, and they are dropped, not carried into row
  // 2. The literal's 8 is dropped in the same way.
  f.raw({128 + 4, 5, /*row 2*/ 2, 6, 7, 8});
  const auto got = ReadBytes(RdTGA, Padded(f));
  ASSERT_NE(nullptr, got->bmp());
  EXPECT_EQ(V({5, 5}), Row(got->bmp(), 0));
  EXPECT_EQ(V({6, 7}), Row(got->bmp(), 1));

  // A file this short ends in refused(), while the longer bad files below are expected to end in
  // silent().
  EXPECT_TRUE(ReadBytes(RdTGA, std::vector<std::uint8_t>(128, 0))->refused());
  Bytes cut = TgaHeader(2, 100, 100, 24, 0);
  // The picture needs 100 * 100 * 3 = 30000 bytes and gets 300.
  cut.fill(300);
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> silent = {
      {"image type 4", Padded(TgaHeader(4, 2, 2, 8, 0))},
      {"pixels cut short", cut.b},
      {"run-length pixels cut short",
       [] {
         Bytes t = TgaHeader(10, 200, 1, 24, 0);
         // Each 3 read as a packet head announces 4 literal pixels, 13 bytes in all. The 150 bytes
         // hold 11 such packets, 44 of the 200 pixels.
         t.fill(150, 3);
         return t.b;
       }()},
      {"65535 x 65535 beyond the pixel limit", Padded(TgaHeader(2, 65535, 65535, 32, 0))},
      {"depth 7", Padded(TgaHeader(2, 4, 4, 7, 0))},
      {"image id past the end",
       [] {
         Bytes t = TgaHeader(2, 1, 1, 24, 0);
         // The id length is set after the header is built, so no id bytes are written. The id
         // would end at 18 + 255 = 273, past the file's 200 bytes.
         t.b[0] = 255;
         t.fill(182);
         return t.b;
       }()},
  };
  for (const auto& [name, file] : silent) {
    const auto r = ReadBytes(RdTGA, file);
    EXPECT_TRUE(r->silent()) << name << ": " << r->msg;
  }
}

}  // namespace pict_tests
