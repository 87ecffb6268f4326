// The TIFF codec: round trips at every compression and depth (also read by
// Qt's TIFF reader), the directory and strips the writer makes, a golden
// file under a fixed clock, files of another writer (LZW with the
// predictor), and a table of built files: byte orders, photometric
// values, palettes, CMYK, planes, old-style LZW, PackBits, tiles, and the
// files the reader refuses.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "data/tiff/tiff_samples.h"
#include "dv_pict/ccitt.h"
#include "dv_pict/texts.h"
#include "lzw_fixtures.h"
#include "tiff_fixtures.h"
#include "views/vtest.h"

namespace tiff_tests {

using namespace img_cbmp;
using pict_tests::Bitmap;
using pict_tests::kMsgHigh;
using pict_tests::PixelRGB;
using pict_tests::Scramble;
using tiff_fixtures::Got;
using tiff_fixtures::ReadTiff;
using tiff_fixtures::Tiff;

// Writes the bitmap with WrTIF and returns a copy of the file, since the stream ends with this
// function. The old text in msg shows that success empties the message. The checks are EXPECTs, so
// a failed write still returns whatever the stream holds.
std::vector<std::uint8_t> Write(const img_dlg::TPackedBitmap* b, std::uint32_t option) {
  vstream::CMemoryStream s;
  char msg[kMsgHigh + 1] = "old";
  EXPECT_TRUE(WrTIF(&s, b, option, kMsgHigh, msg));
  EXPECT_STREQ("", msg);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// Reads two bytes, low byte first, so 2A 00 gives 42. The caller sees to it that both bytes lie
// within the file.
std::uint32_t U16(const std::vector<std::uint8_t>& f, std::size_t at) { return f[at] | f[at + 1] << 8; }
// U16 returns an unsigned 32-bit value, so the high half can be shifted by 16 without touching a
// sign bit.
std::uint32_t U32(const std::vector<std::uint8_t>& f, std::size_t at) { return U16(f, at) | U16(f, at + 2) << 16; }

// The entries of the written (Intel-order) file: tag, type, count, value.
struct Entry {
  // The value is the raw four-byte field: the value itself when it fits there, otherwise the
  // offset of the data in the file. The tests have to know from type and count which of the two
  // they hold.
  std::uint32_t tag, type, count, value;
};
// Follows the offset at byte 4 to the directory: a two-byte count, then 12 bytes an entry. Entry
// 3, for example, starts 2 + 36 = 38 bytes into the directory.
std::vector<Entry> Directory(const std::vector<std::uint8_t>& f) {
  const std::uint32_t at = U32(f, 4);
  std::vector<Entry> out;
  for (std::uint32_t i = 0; i < U16(f, at); ++i) {
    const std::size_t e = at + 2 + 12 * i;
    out.push_back({U16(f, e), U16(f, e + 2), U32(f, e + 4), U32(f, e + 8)});
  }
  return out;
}
std::uint32_t ValueOf(const std::vector<Entry>& d, std::uint32_t tag) {
  for (const Entry& e : d)
    if (e.tag == tag) return e.value;
  // Records the failure and goes on with 0, so a test that uses the result as an offset then looks
  // at the start of the file.
  ADD_FAILURE() << "no tag " << tag;
  return 0;
}

// The colours agree in the bits of care (a 16-bit field becomes its value
// times 8 or 4, the low bits 0).
void ExpectSameColours(const img_dlg::TPackedBitmap* a, const img_dlg::TPackedBitmap* b,
                       std::uint32_t care = 0xFFFFFF) {
  // An ASSERT in a helper leaves only the helper; the calling test runs on after it.
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(img_dlg::GetWidth(a), img_dlg::GetWidth(b));
  ASSERT_EQ(img_dlg::GetDepth(a), img_dlg::GetDepth(b));
  // The mask is put on a alone. The pixels of b are compared whole, so their bits outside care
  // must really be 0, not merely be ignored.
  for (std::uint32_t y = 0; y < img_dlg::GetDepth(a); ++y)
    for (std::uint32_t x = 0; x < img_dlg::GetWidth(a); ++x)
      ASSERT_EQ(PixelRGB(a, x, y) & care, PixelRGB(b, x, y)) << x << "," << y;
}

// --- Round trips --------------------------------------------------------------------

TEST(TiffRoundTrip, EveryCompressionAndDepthThroughOurReaderAndQts) {
  struct Case {
    std::uint32_t w, h, bits;
  };
  // 700 bytes a line give strips of 16 rows; scrambled bytes fill the LZW
  // table to its end within a strip.
  for (const Case c : {Case{37, 11, 1}, Case{29, 40, 4}, Case{700, 50, 8}, Case{120, 45, 24}})
    for (const std::uint32_t option : {kTiffWriteNone, kTiffWriteLZW, kTiffWritePackBits}) {
      // Names the case in every failure message below, as the checks are shared by all twelve
      // combinations.
      SCOPED_TRACE(std::to_string(c.bits) + " bits, option " + std::to_string(option));
      Bitmap b(c.w, c.h, c.bits);
      Scramble(b, c.w + option);
      if (c.bits == 1) {  // the file's 1-bit pictures are black and white
        b.SetEntry(0, 0, 0, 0);
        b.SetEntry(1, 255, 255, 255);
      }
      // Runs for PackBits and LZW's long strings.
      std::memset(b.Top(3), 0x5A, img_dlg::GetBPL(b.p));
      // One file goes through both readers, so an error that our writer and our reader had in
      // common would still show up in Qt's.
      const auto file = Write(b.p, option);
      const auto back = ReadTiff(file);
      ASSERT_NE(nullptr, back->bmp());
      // Palette depths come back as they were, not widened to 24 bits; the colours are compared in
      // the next step.
      EXPECT_EQ(c.bits, img_dlg::GetBPP(back->bmp()));
      ExpectSameColours(b.p, back->bmp());
      QImage q;
      // The format is named, so Qt does not guess it. This needs Qt's TIFF plug-in at run time;
      // without it the load fails and so does the test.
      ASSERT_TRUE(q.loadFromData(file.data(), static_cast<int>(file.size()), "TIFF"));
      ASSERT_EQ(static_cast<int>(c.w), q.width());
      // QImage counts rows from the top, as PixelRGB does here. The mask takes off the alpha byte
      // that pixel() puts above the colour.
      for (std::uint32_t y = 0; y < c.h; ++y)
        for (std::uint32_t x = 0; x < c.w; ++x)
          ASSERT_EQ(PixelRGB(b.p, x, y), q.pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF)
              << x << "," << y;
    }
}

TEST(TiffRoundTrip, SixteenBitPicturesComeBackAsTwentyFourWithTheirColours) {
  for (const bool masks : {false, true}) {
    SCOPED_TRACE(masks ? "5-6-5" : "5-5-5");
    // With BI_RGB a 16-bit pixel has five bits for each colour; BI_BITFIELDS lets the bitmap state
    // its own masks, set below to give green six.
    Bitmap b(13, 7, 16, masks ? w32::BI_BITFIELDS : w32::BI_RGB);
    Scramble(b, 16);
    if (masks) b.SetMasks(0xF800, 0x07E0, 0x001F);
    const auto back = ReadTiff(Write(b.p, kTiffWriteLZW));
    ASSERT_NE(nullptr, back->bmp());
    EXPECT_EQ(24u, img_dlg::GetBPP(back->bmp()));
    // Five bits at the top of a byte are 0xF8 and six are 0xFC, so only the green byte of the mask
    // differs between the two layouts.
    ExpectSameColours(b.p, back->bmp(), masks ? 0xF8FCF8 : 0xF8F8F8);
  }
}

// --- What the writer writes -----------------------------------------------------------

TEST(TiffLayout, EntriesTagsAndStrips) {
  // The five depths cover the three kinds of picture the writer makes: black and white, palette,
  // and true colour, into which 16 bits are turned.
  for (const std::uint32_t bits : {1u, 4u, 8u, 16u, 24u}) {
    SCOPED_TRACE(bits);
    Bitmap b(50, 40, bits);
    Scramble(b, bits);
    const auto f = Write(b.p, kTiffWritePackBits);
    EXPECT_EQ("II", std::string(f.begin(), f.begin() + 2));
    EXPECT_EQ(42u, U16(f, 2));
    const auto d = Directory(f);
    std::vector<std::uint32_t> tags;
    for (const Entry& e : d) tags.push_back(e.tag);
    // The order counts as well: TIFF wants ascending tags, and the checks below pick entries by
    // their index in this list. Tag 320, the ColorMap, is the highest, so it comes last where it
    // exists; 1-bit files have none.
    std::vector<std::uint32_t> want = {254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 305, 306};
    if (bits == 4 || bits == 8) want.push_back(320);
    EXPECT_EQ(want, tags);
    // The link to a next directory follows the last entry: with 12 entries it stands 2 + 144 = 146
    // bytes into the directory.
    EXPECT_EQ(0u, U32(f, U32(f, 4) + 2 + 12 * d.size()));  // no next directory
    // 1 is black-is-zero, 3 a palette and 2 RGB.
    EXPECT_EQ(bits == 1 ? 1u : bits <= 8 ? 3u : 2u, ValueOf(d, kTagPhotometric));
    EXPECT_EQ(kTiffPackBits, ValueOf(d, kTagCompression));
    EXPECT_EQ(16u, ValueOf(d, kTagRowsPerStrip));
    const std::uint32_t software = ValueOf(d, kTagSoftware);
    // With its zero the text takes 16 bytes, too many for the entry, so the entry holds an offset.
    // The string is read up to that zero.
    EXPECT_EQ("Vistamere v2.xx", std::string(reinterpret_cast<const char*>(f.data() + software)));
    if (bits > 8) {
      // d[3] is tag 258, BitsPerSample. Three SHORT values need six bytes, so they too stand
      // outside the entry; the two bytes after them are expected to be 0.
      EXPECT_EQ(3u, d[3].count);
      EXPECT_EQ((std::vector<std::uint32_t>{8, 8, 8, 0}),
                (std::vector<std::uint32_t>{U16(f, d[3].value), U16(f, d[3].value + 2), U16(f, d[3].value + 4),
                                            U16(f, d[3].value + 6)}));
    }
    if (bits == 4) {  // ColorMap: reds, greens, blues as 16-bit values
      // 16 entries times three colours. The map holds all reds, then all greens, then all blues,
      // so the blue of entry 5 is value 32 + 5 = 37.
      EXPECT_EQ(48u, d.back().count);
      // The bitmap's own table has four bytes an entry with blue first, so e[2] is red and e[0] is
      // blue. Each byte goes to the high half of its 16-bit value.
      const std::uint8_t* e = img_dlg::GetColorAddr(b.p) + 4 * 5;
      EXPECT_EQ(e[2] * 256u, U16(f, d.back().value + 2 * 5));
      EXPECT_EQ(e[0] * 256u, U16(f, d.back().value + 2 * (32 + 5)));
    }
    // 40 rows in strips of 16: offsets and counts stand in arrays.
    const Entry& offsets = d[6];
    // Rows 0 to 15, 16 to 31 and 32 to 39 make three strips, the last one short.
    EXPECT_EQ(3u, offsets.count);
    // The second strip starts where the first one ends: its offset is the first offset plus the
    // first byte count, with no gap between.
    EXPECT_EQ(U32(f, offsets.value) + U32(f, ValueOf(d, kTagStripByteCounts)), U32(f, offsets.value + 4));
  }
}

TEST(TiffLayout, RowsPerStripFollowTheLineLength) {
  struct Case {
    std::uint32_t width;  // 8 bits: the line is the width padded to 4
    std::uint32_t rows;
  };
  // The widths stand on both sides of each step. They fit strips of 16, 12, 8 or 4 rows that stay
  // within 30000 bytes: 16 lines of 1872 are 29952 bytes, of 1876 already 30016, so 12 rows are
  // taken. Below 4 rows it does not go: 4 lines of 9000 are 36000 bytes.
  for (const Case c : {Case{1872, 16}, Case{1876, 12}, Case{2500, 12}, Case{2504, 8}, Case{3748, 8}, Case{3752, 4},
                       Case{9000, 4}}) {
    SCOPED_TRACE(c.width);
    Bitmap b(c.width, 20, 8);
    const auto d = Directory(Write(b.p, kTiffWriteLZW));
    EXPECT_EQ(c.rows, ValueOf(d, kTagRowsPerStrip));
    // The division rounds up: 20 rows in strips of 12 give 31 / 12 = 2 strips, in strips of 8 give
    // 27 / 8 = 3.
    EXPECT_EQ((20 + c.rows - 1) / c.rows, d[6].count);
  }
  // Uncompressed: one strip of all rows, its count the bytes of the rows.
  Bitmap b(30, 20, 4);
  const auto d = Directory(Write(b.p, kTiffWriteNone));
  EXPECT_EQ(20u, ValueOf(d, kTagRowsPerStrip));
  EXPECT_EQ(1u, d[6].count);
  // 30 pixels of 4 bits are 15 bytes. The bitmap pads its lines to 16, and that padding is left
  // out of the file. With a single strip the count stands in the entry itself, so ValueOf gives it
  // directly.
  EXPECT_EQ(15u * 20, ValueOf(d, kTagStripByteCounts));
}

TEST(TiffLayout, WrittenFileMatchesItsGolden) {
  // The file carries the time of writing, so the clock has to be fixed before Write and stay in
  // force until the file is made; otherwise no two runs would give the same bytes.
  vtest::CFixedClock clock;
  clock.At(2026, 3, 7, 9, 5, 2);
  Bitmap b(23, 9, 4);
  Scramble(b, 41);
  const auto f = Write(b.p, kTiffWriteLZW);
  const std::string date(reinterpret_cast<const char*>(f.data() + ValueOf(Directory(f), kTagDateTime)));
  EXPECT_EQ("07.03.2026 09:05:02", date);
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/tiff_lzw_4bit.tif";
  // In update mode the golden is replaced before it is read back, so the comparison below then
  // holds by construction; it tests something only in a normal run.
  if (UpdateGoldens()) std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
  // DataFile starts from the tiff directory, hence the step up. A file that cannot be opened comes
  // back empty and so fails the comparison.
  EXPECT_EQ(tiff_fixtures::DataFile("../golden/tiff_lzw_4bit.tif"), f);
}

TEST(TiffLayout, TheWriterRefusesWhatItCannotWrite) {
  char msg[kMsgHigh + 1] = "old";
  vstream::CMemoryStream s;
  // Without a bitmap the writer fails but still empties the message, unlike the refusals below,
  // which set one.
  EXPECT_FALSE(WrTIF(&s, nullptr, kTiffWriteNone, kMsgHigh, msg));
  EXPECT_STREQ("", msg);
  // Sides past 16 bits, and rows longer than the reader takes, before
  // anything is written.
  Bitmap wide(70000, 1, 1), long8(65281, 1, 8), long24(21761, 1, 24);
  // Each picture is one step past a limit: 70000 does not fit in 16 bits, 65281 bytes exceed the
  // 65280 of a row, and 21761 pixels of three bytes make 65283.
  for (const Bitmap* b : {&wide, &long8, &long24}) {
    EXPECT_FALSE(WrTIF(&s, b->p, kTiffWriteNone, kMsgHigh, msg));
    EXPECT_STREQ(dv_pict_::_UnsupportedFormat, msg);
    // All the calls share this stream, so a size still at 0 shows that none of them wrote a byte.
    EXPECT_EQ(0u, s.Size());
  }
}

// --- Files of another writer ------------------------------------------------------------

using tiff_samples::LzwSample;

TEST(TiffFiles, LzwWithThePredictorFromAnotherWriter) {
  for (const std::uint32_t samples : {1u, 3u}) {
    SCOPED_TRACE(samples);
    const auto got = ReadTiff(tiff_fixtures::DataFile(samples == 1 ? "lzw_predictor_8.tif" : "lzw_predictor_24.tif"));
    ASSERT_NE(nullptr, got->bmp());
    EXPECT_EQ(8 * samples, img_dlg::GetBPP(got->bmp()));
    // The result keeps the compression of the file it was read from, though its pixels are
    // unpacked.
    EXPECT_EQ(kTiffLZW, got->r->compression);
    for (std::uint32_t y = 0; y < tiff_samples::kLzwHeight; ++y)
      for (std::uint32_t x = 0; x < tiff_samples::kLzwWidth; ++x) {
        // A grey sample is spread over the three colour bytes by the product, so 0x12 becomes
        // 0x121212. With three samples the first one is red and goes to the top byte.
        const std::uint32_t want = samples == 1 ? LzwSample(x, y, 0) * 0x010101u
                                                : std::uint32_t{LzwSample(x, y, 0)} << 16 |
                                                      std::uint32_t{LzwSample(x, y, 1)} << 8 | LzwSample(x, y, 2);
        ASSERT_EQ(want, PixelRGB(got->bmp(), x, y)) << x << "," << y;
      }
  }
}

// --- Built files ----------------------------------------------------------------------------

// The pixel bytes of row y from the top.
std::vector<int> RowBytes(const img_dlg::TPackedBitmap* b, std::uint32_t y, std::uint32_t n) {
  // Bitmap rows are stored bottom up: of two rows, row 0 from the top is the second one in memory.
  // The lines are GetBPL apart, padding included, so n may run into the padding but not past it.
  const std::uint8_t* row = img_dlg::GetBitmapAddr(b) + std::size_t{img_dlg::GetBPL(b)} * (img_dlg::GetDepth(b) - 1 - y);
  return std::vector<int>(row, row + n);
}

TEST(TiffFiles, BuiltCases) {
  // kRead expects a picture; kMessage expects none, with the library's text in the message;
  // kUntouched expects none, with the message left as the caller had it.
  enum class Want { kRead, kMessage, kUntouched };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    Want want;
    std::uint32_t w = 0, h = 0, bits = 0;
    // Called without a test for null, so a kRead case must bring its own check; the other kinds
    // never reach the call.
    std::function<void(const img_dlg::TPackedBitmap*)> check = nullptr;
  };
  const std::vector<std::uint8_t> px8 = {1, 2, 3, 4, 5, 6};  // 3 x 2 at 8 bits
  // Builds the same palette picture in either byte order and with any number in the header, so
  // that the first four cases differ in nothing else.
  const auto palette8 = [&](bool motorola, std::uint32_t magic) {
    Tiff t = Tiff::Of(3, 2, 8);
    t.motorola = motorola;
    t.magic = magic;
    t.Short(kTagPhotometric, kTiffPalette);
    std::vector<std::uint32_t> map(768);
    // Three runs of 256 values: reds, greens, blues. The low byte 0xAB is there to be dropped; a
    // reader that took it for the colour would fail the check.
    for (std::uint32_t i = 0; i < 256; ++i) map[i] = map[256 + i] = map[512 + i] = i * 256 + 0xAB;
    map[5] = 0xC800;  // entry 5 red 200
    t.Set(kTagColorMap, kTiffShort, map).Strip(px8);
    return t.Build();
  };
  const auto sameRows = [](const img_dlg::TPackedBitmap* p) {
    EXPECT_EQ((std::vector<int>{1, 2, 3}), RowBytes(p, 0, 3));
    EXPECT_EQ((std::vector<int>{4, 5, 6}), RowBytes(p, 1, 3));
  };
  const auto sameAsBuilt = [&](const img_dlg::TPackedBitmap* p) {
    sameRows(p);
    // Pixel (1, 1) is byte 5, the entry whose red was changed to 200, so a mixed-up order of the
    // three runs would show here.
    EXPECT_EQ(0xC80505u, PixelRGB(p, 1, 1));  // the high bytes of the 16-bit values
    EXPECT_EQ(0x020202u, PixelRGB(p, 1, 0));
  };
  std::vector<Case> cases;
  cases.push_back({"Intel order", palette8(false, 42), Want::kRead, 3, 2, 8, sameAsBuilt});
  cases.push_back({"Motorola order", palette8(true, 42), Want::kRead, 3, 2, 8, sameAsBuilt});
  // The number 42 is asked for only in Intel order: with 41 the Motorola file is still read, while
  // the Intel one below is refused.
  cases.push_back({"Motorola order, number not tested", palette8(true, 41), Want::kRead, 3, 2, 8, sameAsBuilt});
  cases.push_back({"Intel order, number 41", palette8(false, 41), Want::kMessage});
  cases.push_back({"short header", {'I', 'I', 42, 0}, Want::kMessage});
  cases.push_back({"no byte order", {'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0}, Want::kMessage});
  {  // 1 bit, white is zero: always black and white, the bits turned over
    // Ten pixels take two bytes a row. F0 3F turns into 0F C0, the unused low bits of the second
    // byte turning over with the rest; pixel 4 is then the first white one.
    Tiff t = Tiff::Of(10, 2, 1);
    t.Short(kTagPhotometric, kWhiteIsZero).Strip({0xF0, 0x3F, 0x00, 0xC0});
    cases.push_back({"1 bit white is zero", t.Build(), Want::kRead, 10, 2, 1, [](const img_dlg::TPackedBitmap* p) {
                       EXPECT_EQ((std::vector<int>{0x0F, 0xC0}), RowBytes(p, 0, 2));
                       EXPECT_EQ(0xFFFFFFu, PixelRGB(p, 4, 0));
                       EXPECT_EQ(0u, PixelRGB(p, 0, 0));
                     }});
  }
  {  // 8 bits, white is zero, no ColorMap: the grey ramp, the bytes turned over
    // Each byte v becomes 255 - v, so 1, 2, 3 are stored as 254, 253, 252 and the plain grey ramp
    // shows them rightly.
    Tiff t = Tiff::Of(3, 2, 8);
    t.Short(kTagPhotometric, kWhiteIsZero).Strip(px8);
    cases.push_back({"8 bits white is zero", t.Build(), Want::kRead, 3, 2, 8, [](const img_dlg::TPackedBitmap* p) {
                       EXPECT_EQ((std::vector<int>{254, 253, 252}), RowBytes(p, 0, 3));
                       EXPECT_EQ(0xFDFDFDu, PixelRGB(p, 1, 0));
                     }});
  }
  {  // 4 bits without ColorMap: sixteen greys 0, 16 ... 240
    // The two bytes are the pixels 0, 1, 14 and 15; the last gives 15 * 16 = 240, so the ramp does
    // not reach full white.
    Tiff t = Tiff::Of(4, 1, 4);
    t.Short(kTagPhotometric, kBlackIsZero).Strip({0x01, 0xEF});
    cases.push_back({"4 bits grey ramp", t.Build(), Want::kRead, 4, 1, 4, [](const img_dlg::TPackedBitmap* p) {
                       EXPECT_EQ(0u, PixelRGB(p, 0, 0));
                       EXPECT_EQ(0x101010u, PixelRGB(p, 1, 0));
                       EXPECT_EQ(0xF0F0F0u, PixelRGB(p, 3, 0));
                     }});
  }
  {  // CMYK: pure black ink, pure cyan, nothing
    Tiff t = Tiff::Of(3, 1, 8, 4);
    // Of puts in a single BitsPerSample value; Set removes that entry and adds one with a value
    // for each ink.
    t.Set(kTagBitsPerSample, kTiffShort, {8, 8, 8, 8}).Short(kTagPhotometric, kTiffSeparated);
    t.Strip({0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0});
    cases.push_back({"CMYK", t.Build(), Want::kRead, 3, 1, 24, [](const img_dlg::TPackedBitmap* p) {
                       EXPECT_EQ(0x000000u, PixelRGB(p, 0, 0));
                       EXPECT_EQ(0x00FFFFu, PixelRGB(p, 1, 0));
                       EXPECT_EQ(0xFFFFFFu, PixelRGB(p, 2, 0));
                     }});
  }
  {  // 16 bits: the bytes as they stand
    // Unlike the writer, which turns 16-bit pictures into 24 bits, the reader keeps such a file at
    // 16 bits.
    Tiff t = Tiff::Of(2, 1, 16);
    t.Short(kTagPhotometric, kBlackIsZero).Strip({0x1F, 0x7C, 0xE0, 0x03});
    cases.push_back({"16 bits", t.Build(), Want::kRead, 2, 1, 16, [](const img_dlg::TPackedBitmap* p) {
                       EXPECT_EQ((std::vector<int>{0x1F, 0x7C, 0xE0, 0x03}), RowBytes(p, 0, 4));
                     }});
  }
  {  // separate planes: the first one in grey; the others find every row done
    Tiff t = Tiff::Of(3, 2, 8, 3);
    t.Set(kTagBitsPerSample, kTiffShort, {8, 8, 8}).Short(kTagPhotometric, kTiffRGB);
    // With two rows a strip each plane is one strip. The 9s and 8s of the later planes must not
    // show up in the result.
    t.Short(kTagPlanarConfiguration, kTiffPlanesSeparate).Short(kTagRowsPerStrip, 2);
    t.Strip(px8).Strip({9, 9, 9, 9, 9, 9}).Strip({8, 8, 8, 8, 8, 8});
    cases.push_back({"PlanarConfiguration 2", t.Build(), Want::kRead, 3, 2, 8, [](const img_dlg::TPackedBitmap* p) {
                       EXPECT_EQ((std::vector<int>{4, 5, 6}), RowBytes(p, 1, 3));
                       EXPECT_EQ(0x060606u, PixelRGB(p, 2, 1));
                     }});
  }
  {  // old-style LZW: codes least significant bit first, first bytes 0x00 and odd
    std::vector<std::uint8_t> px(20 * 6);
    // The largest value is 6 * 30 + 2 = 182, so the cast to a byte loses nothing.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i % 7 * 30 + i / 40);
    const auto code = lzw_fixtures::Lzw(px, 8);
    Tiff t = Tiff::Of(20, 6, 8, 1, kTiffLZW);
    t.Strip(code);
    // The pixels are captured by value because px ends with this block, while the check runs in
    // the loop at the end of the test.
    cases.push_back({"old-style LZW", t.Build(), Want::kRead, 20, 6, 8, [px](const img_dlg::TPackedBitmap* p) {
                       for (std::uint32_t y = 0; y < 6; ++y)
                         EXPECT_EQ(std::vector<int>(px.begin() + 20 * y, px.begin() + 20 * (y + 1)), RowBytes(p, y, 20));
                     }});
  }
  {  // PackBits: 0x80 skipped, a run of 4 and a literal of 2 across the rows
    Tiff t = Tiff::Of(3, 2, 8, 1, kTiffPackBits);
    // 0xFD is -3 as a signed byte and repeats the next byte 1 + 3 = 4 times; 0x01 copies two
    // bytes. The run fills row 0 and the first pixel of row 1.
    t.Strip({0x80, 0xFD, 7, 0x01, 8, 9});
    cases.push_back({"PackBits across rows", t.Build(), Want::kRead, 3, 2, 8, [](const img_dlg::TPackedBitmap* p) {
                       EXPECT_EQ((std::vector<int>{7, 7, 7}), RowBytes(p, 0, 3));
                       EXPECT_EQ((std::vector<int>{7, 8, 9}), RowBytes(p, 1, 3));
                     }});
  }
  {  // one compressed strip longer than its rows: its byte count holds
    Tiff t = Tiff::Of(3, 2, 8, 1, kTiffPackBits);
    // 17 bytes of code for 6 pixels: ten bytes that do nothing, then a literal of six. A reader
    // that took only as many bytes as the rows hold would find no pixel at all.
    std::vector<std::uint8_t> code = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 1, 2, 3, 4, 5, 6};
    t.Strip(code);
    cases.push_back({"single strip longer than its rows", t.Build(), Want::kRead, 3, 2, 8, sameRows});
  }
  // Tiles of 4 x 2, tile k holding the bytes 10k + row.
  const auto tiles = [](std::uint32_t width, std::uint32_t across) {
    Tiff t = Tiff::Of(width, 4, 8);
    t.Short(kTagTileWidth, 4).Short(kTagTileLength, 2);
    // The data is kept as strips in the builder, but the file must describe it by the tile tags,
    // so the automatic strip tags are turned off.
    t.autoOffsets = t.autoCounts = false;
    std::vector<std::uint32_t> offsets, counts;
    // Four rows of picture are two rows of tiles, so there are 2 * across of them, counted left to
    // right and then down.
    for (std::uint32_t k = 0; k < 2 * across; ++k) {
      t.Strip({std::uint8_t(10 * k), std::uint8_t(10 * k), std::uint8_t(10 * k), std::uint8_t(10 * k),
               std::uint8_t(10 * k + 1), std::uint8_t(10 * k + 1), std::uint8_t(10 * k + 1), std::uint8_t(10 * k + 1)});
      // Build puts the data straight after the 8-byte header, and each tile has 4 * 2 = 8 bytes,
      // so tile 3 starts at 32.
      offsets.push_back(8 + 8 * k);
      counts.push_back(8);
    }
    t.Set(kTagTileOffsets, kTiffLong, offsets).Set(kTagTileByteCounts, kTiffLong, counts);
    return t.Build();
  };
  cases.push_back({"tiles that fit", tiles(8, 2), Want::kRead, 8, 4, 8, [](const img_dlg::TPackedBitmap* p) {
                     EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 10, 10, 10, 10}), RowBytes(p, 0, 8));
                     // Row 3 is the second line of tiles 2 and 3, hence 10 * 2 + 1 and 10 * 3 + 1.
                     EXPECT_EQ((std::vector<int>{21, 21, 21, 21, 31, 31, 31, 31}), RowBytes(p, 3, 8));
                   }});
  // Two of the second tile's four columns lie beyond the width of 6 and are dropped.
  cases.push_back({"tiles cut at the width", tiles(6, 2), Want::kRead, 6, 4, 8, [](const img_dlg::TPackedBitmap* p) {
                     // the padding bytes of the line keep their 0xFF
                     EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 10, 10, 255, 255}), RowBytes(p, 0, 8));
                     EXPECT_EQ((std::vector<int>{21, 21, 21, 21, 31, 31, 255, 255}), RowBytes(p, 3, 8));
                   }});
  {  // strip data past the end of the file: nothing read, no failure
    Tiff t = Tiff::Of(2, 2, 8);
    t.autoOffsets = false;
    // The offset is set by hand to a place far behind the file's end. The picture is still made,
    // with its pixels at 0xFF.
    t.Long(kTagStripOffsets, 5000).Strip({1, 2, 3, 4});
    cases.push_back({"strip past the end", t.Build(), Want::kRead, 2, 2, 8, [](const img_dlg::TPackedBitmap* p) {
                       EXPECT_EQ((std::vector<int>{255, 255}), RowBytes(p, 0, 2));
                     }});
  }

  // Files refused with the message left as it was.
  const auto refused = [&](const char* name, Tiff t) { cases.push_back({name, t.Build(), Want::kUntouched}); };
  refused("RowsPerStrip 0", Tiff::Of(2, 2, 8).Long(kTagRowsPerStrip, 0).Strip({1, 2, 3, 4}));
  refused("TileWidth 0", Tiff::Of(2, 2, 8).Short(kTagTileWidth, 0).Strip({1, 2, 3, 4}));
  refused("TileLength 0", Tiff::Of(2, 2, 8).Short(kTagTileWidth, 4).Short(kTagTileLength, 0).Strip({1, 2, 3, 4}));
  refused("width 0", Tiff::Of(0, 2, 8).Strip({1, 2, 3, 4}));
  refused("height 0", Tiff::Of(2, 0, 8).Strip({1, 2, 3, 4}));
  // One byte above the limit that the writer keeps to as well, so no file of ours is refused by
  // this rule.
  refused("rows above 65,280 bytes", Tiff::Of(65281, 1, 8).Strip({1}));
  refused("depth 2", Tiff::Of(2, 2, 2).Strip({1, 2}));
  refused("compression 7", Tiff::Of(2, 2, 8, 1, 7).Strip({1, 2, 3, 4}));
  {
    Tiff t = Tiff::Of(2, 2, 8);
    t.autoOffsets = false;
    refused("no StripOffsets", t.Strip({1, 2, 3, 4}));
  }
  {
    Tiff t = Tiff::Of(2, 2, 8).Long(kTagRowsPerStrip, 1);
    t.autoCounts = false;
    refused("several strips without counts", t.Strip({1, 2}).Strip({3, 4}));
  }
  {
    Tiff t = Tiff::Of(2, 2, 8).Long(kTagRowsPerStrip, 1).Strip({1, 2}).Strip({3, 4});
    // Two strips but three byte counts: the test's own entry keeps Build from adding the right
    // one.
    t.Set(kTagStripByteCounts, kTiffLong, {2, 2, 2});
    refused("counts that differ", t);
  }
  // The offset 8 is the right place for the strip; it is the BYTE type alone that gets the file
  // refused.
  refused("strip offsets as BYTE", Tiff::Of(2, 2, 8).Set(kTagStripOffsets, kTiffByte, {8}).Strip({1, 2, 3, 4}));
  {
    Tiff t = Tiff::Of(2, 2, 8).Short(kTagPhotometric, kTiffPalette).Set(kTagColorMap, kTiffShort,
                                                                        std::vector<std::uint32_t>(768, 1));
    // The ColorMap was set last, so it is the back entry; this must stay ahead of any further Set.
    // Build then writes an offset far outside the file for it.
    t.entries.back().offsetOutside = true;
    refused("ColorMap outside the file", t.Strip({1, 2, 3, 4}));
  }
  {
    auto f = Tiff::Of(2, 2, 8).Strip({1, 2, 3, 4}).Build();
    // Byte 4 is the low byte of the directory's offset in Intel order. The file is only 102 bytes
    // long, so 0xF0 = 240 points behind it.
    f[4] = 0xF0;  // the directory's place past the end
    cases.push_back({"directory outside the file", f, Want::kUntouched});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text put in beforehand tells a refusal that leaves the message alone from one that
    // empties it.
    const auto got = ReadTiff(c.file, "before");
    switch (c.want) {
      case Want::kMessage:
        EXPECT_EQ(nullptr, got->r);
        EXPECT_EQ(std::string(dv_pict_::_NotValidImage), got->msg);
        break;
      case Want::kUntouched:
        EXPECT_EQ(nullptr, got->r);
        EXPECT_EQ("before", got->msg);
        break;
      case Want::kRead:
        ASSERT_NE(nullptr, got->bmp());
        EXPECT_EQ(c.w, img_dlg::GetWidth(got->bmp()));
        EXPECT_EQ(c.h, img_dlg::GetDepth(got->bmp()));
        EXPECT_EQ(c.bits, img_dlg::GetBPP(got->bmp()));
        // The result reports the size of the whole file, directory and header included, not that
        // of the pixel data.
        EXPECT_EQ(c.file.size(), got->r->fileSize);
        c.check(got->bmp());
        break;
    }
  }
}

}  // namespace tiff_tests
