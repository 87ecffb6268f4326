// The GIF codec: round trips through writer and reader, Qt's GIF reader on
// the written files, the layout the writer makes, and a table of files
// made by the test's own encoder (frames, interlace, a full table without
// clearing, streams without a clear code, hostile sizes and short data).
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dv_pict/dither.h"
#include "dv_pict/gif.h"
#include "dv_pict/texts.h"
#include "gif_fixtures.h"
#include "lzw_fixtures.h"
#include "pict_fixtures.h"
#include "views/vstream.h"

namespace gif_tests {

using lzw_fixtures::Lzw;
using lzw_fixtures::LzwOptions;
using pict_tests::Bitmap;
using pict_tests::Bytes;
using pict_tests::Control;
using pict_tests::Head;
using pict_tests::Image;
using pict_tests::SubBlocks;
using pict_tests::kMsgHigh;
using pict_tests::PixelRGB;
using pict_tests::Scramble;

// A reader result that releases itself.
struct Got {
  img_dlg::TOBitmap* r = nullptr;
  std::string msg;
  // This also runs after a refusal, when r is still null. A copied Got would release the same
  // result twice, so there must be one owner; Read hands it out in a unique_ptr.
  ~Got() { img_dlg::DoneBitmap(r); }
  // The bitmap belongs to r and is valid as long as this Got lives. Null means that the reader
  // refused the file.
  const img_dlg::TPackedBitmap* bmp() const { return r ? r->first.bitmap : nullptr; }
};

// The message buffer starts zeroed, so msg is an empty string if the reader writes nothing to it.
std::unique_ptr<Got> Read(const std::vector<std::uint8_t>& bytes) {
  auto out = std::make_unique<Got>();
  vstream::CMemoryStream s;
  s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  char msg[kMsgHigh + 1] = {};
  out->r = img_cbmp::RdGIF(&s, kMsgHigh, msg);
  out->msg = msg;
  return out;
}

std::vector<std::uint8_t> Write(const img_dlg::TPackedBitmap* b) {
  vstream::CMemoryStream s;
  // The old text shows that the writer empties the message on success, not merely that it leaves
  // it alone.
  char msg[kMsgHigh + 1] = "old";
  // EXPECT instead of ASSERT: a fatal assertion returns without a value, which a function
  // returning a vector does not allow.
  EXPECT_TRUE(img_cbmp::WrGIF(&s, b, kMsgHigh, msg));
  EXPECT_STREQ("", msg);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// The pixel value at (x, y from the top) of a 1-, 4- or 8-bit bitmap.
std::uint32_t Value(const img_dlg::TPackedBitmap* b, std::uint32_t x, std::uint32_t y) {
  // The leftmost pixel of a byte sits in its highest bits. At 4 bits, x = 3 gives byte 1 and a
  // shift of (2 - 1 - 1) * 4 = 0, the low nibble. At more than 8 bits perByte would be 0 and the
  // divisions below would fail.
  const std::uint32_t bits = img_dlg::GetBPP(b), perByte = 8 / bits;
  // Rows are stored from the bottom up, so y = 0 is the last row in memory. GetBPL is the distance
  // between rows, padding included.
  const std::uint8_t* row = img_dlg::GetBitmapAddr(b) + std::size_t{img_dlg::GetBPL(b)} * (img_dlg::GetDepth(b) - 1 - y);
  return (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1u << bits) - 1);
}

// Repeatable pixels below mod, which must be 1 to 256 to fit a byte. The i / 13 term shifts the
// pattern every 13 values. Ramp(10, 4) gives 0, 3, 2, 1, 0, 3, 2, 1, 0, 3.
std::vector<std::uint8_t> Ramp(std::size_t n, std::uint32_t mod, std::uint32_t seed = 0) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 7 + seed + i / 13) % mod);
  return v;
}

// Every pixel of the bitmap equals the values given row by row from the top.
void ExpectValues(const img_dlg::TPackedBitmap* b, const std::vector<std::uint8_t>& want) {
  // A failing ASSERT leaves this helper but not the test that called it. The length of want
  // decides how many pixels are compared: it must not exceed width times height, and a shorter one
  // leaves the remaining pixels unchecked.
  ASSERT_NE(nullptr, b);
  const std::uint32_t w = img_dlg::GetWidth(b);
  for (std::uint32_t i = 0; i < want.size(); ++i) ASSERT_EQ(want[i], Value(b, i % w, i / w)) << "pixel " << i;
}

// --- Round trips --------------------------------------------------------------------

TEST(GifRoundTrip, EveryDepthThroughOurReaderAndQts) {
  struct Case {
    std::uint32_t w, h, bits;
  };
  // Scrambled 8-bit pixels fill the table several times over (clear codes);
  // the others stay small.
  for (const Case c : {Case{1, 1, 1}, Case{37, 11, 1}, Case{29, 13, 4}, Case{300, 160, 8}, Case{5, 3, 8}}) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.w) + " wide");
    Bitmap b(c.w, c.h, c.bits);
    Scramble(b, c.w + c.bits);
    const auto file = Write(b.p);
    const auto back = Read(file);
    ASSERT_NE(nullptr, back->bmp());
    EXPECT_EQ(c.bits, img_dlg::GetBPP(back->bmp()));
    // The whole colour table must come back, including entries that no pixel uses.
    EXPECT_EQ(0, std::memcmp(img_dlg::GetColorAddr(b.p), img_dlg::GetColorAddr(back->bmp()), img_dlg::GetColorSize(b.p)));
    // Qt decodes the same bytes independently, so an error that the writer and our reader share,
    // and that cancels out between them, still shows.
    QImage q;
    ASSERT_TRUE(q.loadFromData(file.data(), static_cast<int>(file.size()), "GIF"));
    ASSERT_EQ(static_cast<int>(c.w), q.width());
    for (std::uint32_t y = 0; y < c.h; ++y)
      for (std::uint32_t x = 0; x < c.w; ++x) {
        // Our reader is compared by table index, Qt's by colour, since its image may order the
        // colours differently. The mask drops the alpha byte that QImage::pixel returns on top.
        ASSERT_EQ(Value(b.p, x, y), Value(back->bmp(), x, y)) << x << "," << y;
        ASSERT_EQ(PixelRGB(b.p, x, y), q.pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF) << x << "," << y;
      }
  }
}

TEST(GifRoundTrip, LongRunsOfOneColour) {
  // Strings grow one byte a code: 120,000 equal pixels need strings of
  // about 490 bytes.
  Bitmap b(400, 300, 8);
  // With strings of 1, 2, 3 and so on up to n pixels, n codes cover n(n + 1) / 2 pixels; n = 490
  // gives 120,295, just over the 120,000 here.
  std::memset(img_dlg::GetBitmapAddr(b.p), 7, img_dlg::GetDataSize(b.p));
  // One different pixel halfway breaks the run, so the decoder has to leave the long strings and
  // build them up again.
  b.Top(150)[200] = 9;
  const auto back = Read(Write(b.p));
  ASSERT_NE(nullptr, back->bmp());
  // Rows of 400 bytes are a multiple of four and have no padding, so the whole pixel block can be
  // compared at once.
  EXPECT_EQ(0, std::memcmp(img_dlg::GetBitmapAddr(b.p), img_dlg::GetBitmapAddr(back->bmp()), img_dlg::GetDataSize(b.p)));
}

// --- What the writer writes -----------------------------------------------------------

TEST(GifLayout, FlagsTablesCodeSizeAndSubBlocks) {
  struct Case {
    std::uint32_t bits, flags, tableBytes, minCodeSize;
  };
  // Bit 0x80 announces the global table and the low three bits its size: 0xB3 has 3 there, so 2^(3
  // + 1) = 16 entries of 3 bytes, 48 in all. A 1-bit picture still has minimum code size 2, the
  // smallest GIF allows.
  for (const Case c : {Case{1, 0x80, 6, 2}, Case{4, 0xB3, 48, 4}, Case{8, 0xF7, 768, 8}}) {
    SCOPED_TRACE(c.bits);
    Bitmap b(100, 40, c.bits);
    Scramble(b, 5);
    const auto f = Write(b.p);
    // 13 is the signature (6) and the screen descriptor (7); 12 is the image descriptor (10), the
    // code size and the first block length. Failing here keeps the fixed offsets below inside the
    // file.
    ASSERT_GT(f.size(), 13 + c.tableBytes + 12);
    EXPECT_EQ("GIF87a", std::string(f.begin(), f.begin() + 6));
    // GIF stores its 16-bit numbers with the low byte first.
    EXPECT_EQ(100, f[6] | f[7] << 8);
    EXPECT_EQ(40, f[8] | f[9] << 8);
    EXPECT_EQ(c.flags, f[10]);
    EXPECT_EQ(0, f[11]);
    EXPECT_EQ(0, f[12]);
    const std::uint8_t* e = img_dlg::GetColorAddr(b.p) + 4;  // entry 1 as red, green, blue
    // The bitmap's table holds blue, green, red and a fourth byte, the file red, green, blue. Red
    // therefore moves from e[2] to the first byte of the file's second triple, and blue from e[0]
    // to its last.
    EXPECT_EQ(e[2], f[13 + 3]);
    EXPECT_EQ(e[0], f[13 + 5]);
    std::size_t at = 13 + c.tableBytes;
    // The separator, left 0, top 0, width 100, height 40, and flags 0: no local table and no
    // interlace.
    const std::vector<std::uint8_t> descriptor = {0x2C, 0, 0, 0, 0, 100, 0, 40, 0, 0};
    EXPECT_EQ(descriptor, std::vector<std::uint8_t>(f.begin() + static_cast<std::ptrdiff_t>(at),
                                                    f.begin() + static_cast<std::ptrdiff_t>(at + 10)));
    at += 10;
    EXPECT_EQ(c.minCodeSize, f[at++]);
    std::vector<std::uint32_t> blocks;
    // Each step passes a length byte and its data, until the terminator of length 0. If a wrong
    // length leads past the end, the loop stops and the check of at against the file size fails.
    while (at < f.size() && f[at] != 0) {
      blocks.push_back(f[at]);
      at += 1 + f[at];
    }
    // With two blocks or more, the loop below has at least one full block to check and back() is
    // valid.
    ASSERT_GE(blocks.size(), 2u);
    // The writer fills its blocks to 254 bytes, one less than the format allows; the last one may
    // be shorter.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) ASSERT_EQ(254u, blocks[i]);
    EXPECT_LE(blocks.back(), 254u);
    // at stands on the terminator here, so one byte may follow it: the trailer.
    ASSERT_EQ(at + 2, f.size());
    EXPECT_EQ(0x3B, f[at + 1]);
  }
}

TEST(GifLayout, TheWriterRefusesWhatAGifCannotHold) {
  char msg[kMsgHigh + 1] = "old";
  vstream::CMemoryStream s;
  EXPECT_FALSE(img_cbmp::WrGIF(&s, nullptr, kMsgHigh, msg));
  // A refusal for a null bitmap empties the message too, as the old text shows.
  EXPECT_STREQ("", msg);
  // GIF holds width and height in 16 bits, so 70,000 does not fit, and its pixels are table
  // indices of at most 8 bits, so 24-bit colour does not either.
  Bitmap wide(70000, 1, 8), deep(4, 4, 24);
  EXPECT_FALSE(img_cbmp::WrGIF(&s, wide.p, kMsgHigh, msg));
  EXPECT_FALSE(img_cbmp::WrGIF(&s, deep.p, kMsgHigh, msg));
}

// --- Files of the test's encoder --------------------------------------------------------

TEST(GifFiles, AnAnimationKeepsItsFramesInOrder) {
  Bytes f = Head(8, 6, 7);
  f.u8(0x21).u8(0xFF).u8(11).tag("NETSCAPE2.0").u8(3).u8(1).u16(0).u8(0);  // the loop block
  // Bit 0 of the flags is clear, so the transparent index 0 written here does not count and the
  // reader has to report kNoTransparentIndex.
  Control(f, 0x04, 10, 0);
  Image(f, 0, 0, 8, 6, Ramp(48, 256), 8);
  f.u8(0x21).u8(0xFE).u8(3).tag("abc").u8(0);  // a comment
  Control(f, 0x09, 25, 5);                     // restore to background, transparent index 5
  Image(f, 2, 1, 4, 3, Ramp(12, 256, 3), 8);
  Image(f, 1, 2, 3, 2, Ramp(6, 256, 9), 8);  // no control block of its own
  f.u8(0x3B);
  const auto got = Read(f.b);
  ASSERT_NE(nullptr, got->bmp());
  const img_dlg::TOBitmap& r = *got->r;
  // count includes the first image, which is held in the result itself; the frames list holds the
  // other two.
  EXPECT_EQ(3u, r.count);
  EXPECT_EQ(8u, r.bitsPerPixel);
  EXPECT_EQ(f.size(), r.fileSize);
  EXPECT_EQ(10u, r.first.delay);
  EXPECT_EQ(0x04, r.first.flags);
  EXPECT_EQ(img_dlg::kNoTransparentIndex, r.first.transparentIndex);
  ExpectValues(r.first.bitmap, Ramp(48, 256));
  const img_dlg::TBmpRec* a = r.frames;
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(2, a->left);
  EXPECT_EQ(1, a->top);
  EXPECT_EQ(4u, a->width);
  EXPECT_EQ(3u, a->height);
  EXPECT_EQ(25u, a->delay);
  EXPECT_EQ(0x09, a->flags);
  EXPECT_EQ(5, a->transparentIndex);
  // The transparent colour is not the file's index 5 but what MapToStandardIndex makes of that
  // entry's colour.
  EXPECT_EQ(img_dth::MapToStandardIndex(8, img_dlg::GetColorAddr(a->bitmap), 5), a->transparentColour);
  ExpectValues(a->bitmap, Ramp(12, 256, 3));
  const img_dlg::TBmpRec* b = a->next;
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(1, b->left);
  // A control block serves just the image after it. The delay 25, flags 0x09 and index 5 of the
  // frame before must not carry over to this one.
  EXPECT_EQ(0u, b->delay);
  EXPECT_EQ(0, b->flags);
  EXPECT_EQ(img_dlg::kNoTransparentIndex, b->transparentIndex);
  ExpectValues(b->bitmap, Ramp(6, 256, 9));
  EXPECT_EQ(nullptr, b->next);
}

TEST(GifFiles, GeneratedCases) {
  // For a refused file the sizes are unused and check is empty, so the loop at the end must move
  // on before it calls check.
  struct Case {
    const char* name;
    Bytes file;
    bool refused;
    std::uint32_t w, h, bits, count;
    std::function<void(const img_dlg::TOBitmap&)> check;
  };
  std::vector<Case> cases;
  {  // rows come in the order 0, 2, 1
    Bytes f = Head(4, 3, 7);
    // The rows are given in file order and each holds the number of the row it belongs to. Flag
    // 0x40 marks the image as interlaced.
    Image(f, 0, 0, 4, 3, {0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 1, 1}, 8, 0x40);
    cases.push_back({"interlaced, 3 rows", f, false, 4, 3, 8, 1, [](const img_dlg::TOBitmap& r) {
                       ExpectValues(r.first.bitmap, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2});
                     }});
  }
  {  // 10 rows: passes give 0, 8, 4, 2, 6, 1, 3, 5, 7, 9
    // The four passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd
    // from 1.
    const std::uint32_t order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<std::uint8_t> px;
    for (const std::uint32_t row : order) px.insert(px.end(), 3, static_cast<std::uint8_t>(row));
    Bytes f = Head(3, 10, 3);
    Image(f, 0, 0, 3, 10, px, 4, 0x40);
    cases.push_back({"interlaced, 10 rows", f, false, 3, 10, 4, 1, [](const img_dlg::TOBitmap& r) {
                       for (std::uint32_t y = 0; y < 10; ++y) ASSERT_EQ(y, Value(r.first.bitmap, 1, y)) << y;
                     }});
  }
  {  // 128 x 128 scrambled pixels without clearing: 12-bit codes go on
    std::vector<std::uint8_t> px(128 * 128);
    std::uint32_t v = 1;
    // The top byte of the generator is used because its low bits repeat after short periods.
    for (auto& p : px) p = static_cast<std::uint8_t>((v = v * 1103515245u + 12345u) >> 24);
    Bytes f = Head(128, 128, 7);
    // 16,384 pixels that hardly repeat need far more codes than the 4,096 a table holds. Once it
    // is full the reader must stop adding strings, yet go on decoding with those it has.
    Image(f, 0, 0, 128, 128, px, 8, 0, {true, false});
    cases.push_back({"no clear at 4,096 codes", f, false, 128, 128, 8, 1,
                     [px](const img_dlg::TOBitmap& r) { ExpectValues(r.first.bitmap, px); }});
  }
  {  // a table of 4 entries gives 4 bits, its colours in the first entries
    Bytes f = Head(5, 2, 1);
    Image(f, 0, 0, 5, 2, Ramp(10, 4), 2);
    cases.push_back({"table of 4", f, false, 5, 2, 4, 1, [](const img_dlg::TOBitmap& r) {
                       ExpectValues(r.first.bitmap, Ramp(10, 4));
                       // Pixel (4, 1) is the tenth value of the ramp, 3, and entry 3 is (3, 6, 9).
                       // The 12 entries the file does not fill, 48 bytes, must be zero.
                       EXPECT_EQ(0x030609u, PixelRGB(r.first.bitmap, 4, 1));
                       EXPECT_EQ(0, std::memcmp(img_dlg::GetColorAddr(r.first.bitmap) + 4 * 4,
                                                std::vector<std::uint8_t>(48, 0).data(), 48));
                     }});
  }
  {
    Bytes f = Head(9, 4, 5);
    Image(f, 0, 0, 9, 4, Ramp(36, 64), 6);
    cases.push_back({"table of 64", f, false, 9, 4, 8, 1, [](const img_dlg::TOBitmap& r) {
                       ExpectValues(r.first.bitmap, Ramp(36, 64));
                       const std::uint8_t* e = img_dlg::GetColorAddr(r.first.bitmap) + 4 * 63;
                       // Entry 63 is red 63, green 126, blue 189, stored as blue, green, red, 0.
                       // Entry 64 is the first one beyond the file's table and stays 0.
                       EXPECT_EQ((std::vector<int>{189, 126, 63, 0}), (std::vector<int>{e[0], e[1], e[2], e[3]}));
                       EXPECT_EQ(0, img_dlg::GetColorAddr(r.first.bitmap)[4 * 64 + 2]);
                     }});
  }
  {  // the trailer after the first image, with bytes after it
    Bytes f = Head(2, 2, 0, "GIF87a");
    Image(f, 0, 0, 2, 2, {1, 0, 0, 1}, 2);
    f.u8(0x3B);
    Image(f, 0, 0, 2, 2, {1, 1, 1, 1}, 2);
    cases.push_back({"trailer after the first image", f, false, 2, 2, 1, 1, [](const img_dlg::TOBitmap& r) {
                       EXPECT_EQ(nullptr, r.frames);
                       ExpectValues(r.first.bitmap, {1, 0, 0, 1});
                     }});
  }
  {  // decoded as if a clear code came first
    Bytes f = Head(6, 2, 7);
    Image(f, 0, 0, 6, 2, Ramp(12, 256, 1), 8, 0, {false, true});
    cases.push_back({"no first clear code", f, false, 6, 2, 8, 1,
                     [](const img_dlg::TOBitmap& r) { ExpectValues(r.first.bitmap, Ramp(12, 256, 1)); }});
  }
  {  // code size 9: nothing decoded, the pixels stay 0xFF; the next frame reads
    Bytes f = Head(4, 2, 7);
    f.u8(0x2C).u16(0).u16(0).u16(4).u16(2).u8(0).u8(9);
    // The data is well formed, so the reader can still step over its sub-blocks to find the next
    // frame. The undecoded image counts as one of the two.
    SubBlocks(f, Lzw(Ramp(8, 256), 8));
    Image(f, 0, 0, 2, 1, {3, 4}, 8);
    cases.push_back({"minimum code size 9", f, false, 4, 2, 8, 2, [](const img_dlg::TOBitmap& r) {
                       ExpectValues(r.first.bitmap, std::vector<std::uint8_t>(8, 0xFF));
                       ASSERT_NE(nullptr, r.frames);
                       ExpectValues(r.frames->bitmap, {3, 4});
                     }});
  }
  {  // sub-blocks cut short: what arrived is decoded, the rest stays 0xFF
    Bytes f = Head(40, 10, 7);
    f.u8(0x2C).u16(0).u16(0).u16(40).u16(10).u8(0).u8(8);
    const auto data = Lzw(Ramp(400, 256), 8);
    // The length byte promises 255 bytes but the file ends after 100, with neither terminator nor
    // trailer. The ramp's last value would be 7, so 0xFF at (39, 9) shows that it was not decoded.
    f.u8(255);
    f.b.insert(f.b.end(), data.begin(), data.begin() + 100);
    cases.push_back({"truncated sub-block", f, false, 40, 10, 8, 1, [](const img_dlg::TOBitmap& r) {
                       EXPECT_EQ(Ramp(1, 256)[0], Value(r.first.bitmap, 0, 0));
                       EXPECT_EQ(0xFFu, Value(r.first.bitmap, 39, 9));
                     }});
  }
  {  // a frame of exactly the limit passes it together with the first
     // image: it ends the frame list, and the frame after it is not read
    Bytes f = Head(1, 1, 7);
    Image(f, 0, 0, 1, 1, {5}, 8);
    Image(f, 0, 0, 2, 1, {6, 7}, 8);
    // Each row of 65,535 pixels is padded to 65,536 bytes; times 4,096 rows this makes
    // 268,435,456. The file as a whole is still accepted, with the two images read before.
    Image(f, 0, 0, 0xFFFF, 0x1000, {1}, 8);  // 65,536 bytes a row
    Image(f, 0, 0, 1, 1, {8}, 8);
    cases.push_back({"frames over the limit", f, false, 1, 1, 8, 2, [](const img_dlg::TOBitmap& r) {
                       ASSERT_NE(nullptr, r.frames);
                       ExpectValues(r.frames->bitmap, {6, 7});
                       EXPECT_EQ(nullptr, r.frames->next);
                     }});
  }
  {  // neither table: the standard colours of the depth
    Bytes f;
    // Bit 0x80 is clear, so no table follows although the low three bits hold a size.
    f.tag("GIF89a").u16(2).u16(1).u8(0x03).u8(0).u8(0);
    Image(f, 0, 0, 2, 1, {0, 9}, 4);
    cases.push_back({"no colour table", f, false, 2, 1, 4, 1, [](const img_dlg::TOBitmap& r) {
                       img_dlg::TQRGBTable t;
                       img_dlg::MakeColorTable(4, t);
                       EXPECT_EQ(0, std::memcmp(t.data(), img_dlg::GetColorAddr(r.first.bitmap), 64));
                     }});
  }
  {  // a local table replaces the global one for its image
    Bytes f = Head(2, 1, 0);
    // Written by hand since Image puts no table between the flags and the code size. 0x80 with
    // size 0 announces two entries; pixel 0 has index 1, (40, 50, 60), which is 0x28323C.
    f.u8(0x2C).u16(0).u16(0).u16(2).u16(1).u8(0x80).raw({10, 20, 30, 40, 50, 60}).u8(2);
    SubBlocks(f, Lzw({1, 0}, 2));
    cases.push_back({"local table", f, false, 2, 1, 1, 1, [](const img_dlg::TOBitmap& r) {
                       EXPECT_EQ(0x28323Cu, PixelRGB(r.first.bitmap, 0, 0));
                       EXPECT_EQ(0x0A141Eu, PixelRGB(r.first.bitmap, 1, 0));
                     }});
  }
  cases.push_back({"wrong signature", Bytes().tag("GIF88a").fill(20), true, 0, 0, 0, 0, nullptr});
  cases.push_back({"short screen descriptor", Bytes().tag("GIF89a").u16(1), true, 0, 0, 0, 0, nullptr});
  // 0x87 announces 256 entries, 768 bytes, of which 30 are there.
  cases.push_back({"short global table", Bytes().tag("GIF89a").u16(1).u16(1).u8(0x87).u16(0).fill(30), true, 0, 0, 0,
                   0, nullptr});
  {
    Bytes f = Head(1, 1, 0);
    f.u8(0x21).u8(0x99).u8(0);
    cases.push_back({"unknown extension", f, true, 0, 0, 0, 0, nullptr});
  }
  {
    Bytes f = Head(1, 1, 0);
    // The format fixes the length of this block at 4.
    f.u8(0x21).u8(0xF9).u8(5).fill(6);
    cases.push_back({"graphic control of 5 bytes", f, true, 0, 0, 0, 0, nullptr});
  }
  {
    Bytes f = Head(1, 1, 0);
    Image(f, 0, 0, 0, 1, {}, 2);
    cases.push_back({"first image of width 0", f, true, 0, 0, 0, 0, nullptr});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = Read(c.file.b);
    if (c.refused) {
      EXPECT_EQ(nullptr, got->r);
      // Every refusal in the table gives the same message, whatever is wrong with the file.
      EXPECT_EQ(std::string(dv_pict_::_NotValidImage), got->msg);
      continue;
    }
    // A null bitmap here ends the whole test, so the cases after it do not run. A failing ASSERT
    // inside check leaves that call and the loop goes on.
    ASSERT_NE(nullptr, got->bmp());
    EXPECT_EQ("", got->msg);
    EXPECT_EQ(c.w, img_dlg::GetWidth(got->bmp()));
    EXPECT_EQ(c.h, img_dlg::GetDepth(got->bmp()));
    EXPECT_EQ(c.bits, img_dlg::GetBPP(got->bmp()));
    EXPECT_EQ(c.count, got->r->count);
    c.check(*got->r);
  }
}

}  // namespace gif_tests
