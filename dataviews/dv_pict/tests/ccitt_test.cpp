// The CCITT strip decoders: files of another writer read through the TIFF
// reader in both fill orders and photometric values, and hand-made strips
// for the rows the codes must get right (make-up codes at the end of a row,
// vertical mode, a coding line that overflows).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/tiff/tiff_samples.h"
#include "dv_pict/ccitt.h"
#include "tiff_fixtures.h"

namespace ccitt_tests {

using namespace img_cbmp;
using pict_tests::Bitmap;
using tiff_fixtures::Bit;
using tiff_fixtures::ReadTiff;

using tiff_samples::FaxRuns;
using tiff_samples::kFaxHeight;
using tiff_samples::kFaxWidth;

// Whether pixel x of row y is black in the files.
std::vector<bool> BlackRow(std::uint32_t y) {
  std::vector<bool> row;
  bool black = false;
  for (const std::uint32_t n : FaxRuns(y)) {
    row.insert(row.end(), n, black);
    black = !black;
  }
  return row;
}

// The file with its PhotometricInterpretation (stored white is zero) set.
std::vector<std::uint8_t> WithPhotometric(std::vector<std::uint8_t> f, std::uint32_t value) {
  const std::uint32_t dir = f[4] | f[5] << 8 | f[6] << 16 | f[7] << 24;
  const std::uint32_t count = f[dir] | f[dir + 1] << 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t e = dir + 2 + 12 * i;
    if ((f[e] | f[e + 1] << 8) == kTagPhotometric) f[e + 8] = static_cast<std::uint8_t>(value);
  }
  return f;
}

TEST(CcittFiles, BothCodersBothFillOrdersBothPhotometricValues) {
  for (const char* coder : {"mh", "g4"})
    for (const char* fill : {"1", "2"})
      for (const std::uint32_t photometric : {kWhiteIsZero, kBlackIsZero}) {
        SCOPED_TRACE(std::string(coder) + " fill " + fill + " photometric " + std::to_string(photometric));
        const auto got =
            ReadTiff(WithPhotometric(tiff_fixtures::DataFile(std::string(coder) + "_fill" + fill + ".tif"), photometric));
        ASSERT_NE(nullptr, got->bmp());
        ASSERT_EQ(kFaxWidth, img_dlg::GetWidth(got->bmp()));
        ASSERT_EQ(kFaxHeight, img_dlg::GetDepth(got->bmp()));
        ASSERT_EQ(1u, img_dlg::GetBPP(got->bmp()));
        EXPECT_EQ(std::string(coder) == "mh" ? kTiffModifiedHuffman : kTiffGroup4, got->r->compression);
        // Modified Huffman shows white runs white either way; Group 4 with
        // black is zero shows them black.
        const bool turned = std::string(coder) == "g4" && photometric == kBlackIsZero;
        for (std::uint32_t y = 0; y < kFaxHeight; ++y) {
          const std::vector<bool> black = BlackRow(y);
          for (std::uint32_t x = 0; x < kFaxWidth; ++x) {
            const bool white = pict_tests::PixelRGB(got->bmp(), x, y) == 0xFFFFFF;
            ASSERT_EQ(!black[x] != turned, white) << x << "," << y;
          }
        }
      }
}

// --- Hand-made strips ----------------------------------------------------------------

// Bytes of a text of bits ("0", "1"; blanks ignored), the last byte filled
// with fill.
std::vector<std::uint8_t> BitBytes(const std::string& bits, std::uint8_t fill = 0) {
  std::vector<std::uint8_t> out;
  std::uint32_t n = 0;
  for (const char c : bits) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<std::uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  if (n % 8) out.back() |= static_cast<std::uint8_t>(fill & (0xFF >> (n % 8)));
  return out;
}

struct Strip {
  Bitmap b;
  TFaxRows rows;
  Strip(std::uint32_t w, std::uint32_t h, std::uint32_t photometric = kBlackIsZero, std::uint32_t fill = kFillMsbFirst)
      : b(w, h, 1) {
    std::memset(img_dlg::GetBitmapAddr(b.p), 0xFF, img_dlg::GetDataSize(b.p));
    rows.bitmap = b.p;
    rows.rowsPerStrip = h;
    rows.photometric = photometric;
    rows.fillOrder = fill;
  }
  void Decode(void (*decoder)(vstream::CStream*, std::uint32_t, TFaxRows&), const std::vector<std::uint8_t>& data) {
    vstream::CMemoryStream s;
    s.Init(data.data(), static_cast<std::uint32_t>(data.size()));
    decoder(&s, static_cast<std::uint32_t>(data.size()), rows);
  }
  // The pixels of a row as "w" and "b" for set and clear bits.
  std::string Row(std::uint32_t y) const {
    std::string out;
    for (std::uint32_t x = 0; x < img_dlg::GetWidth(b.p); ++x) out += Bit(b.p, x, y) ? 'w' : 'b';
    return out;
  }
};

TEST(CcittStrips, ModifiedHuffmanRows) {
  {  // white 1728 (make-up) and white 0 (terminating), twice
    Strip s(1728, 2);
    s.Decode(DecodeModifiedHuffmanStrip, BitBytes("010011011 00110101 0000000 010011011 00110101"));
    EXPECT_EQ(2u, s.rows.rowsDone);
    EXPECT_EQ(std::string(1728, 'w'), s.Row(0));
    EXPECT_EQ(std::string(1728, 'w'), s.Row(1));
  }
  {  // a row that ends on the make-up code 64 drops the byte after it
    Strip s(64, 2);
    std::vector<std::uint8_t> data = BitBytes("11011");
    data.push_back(0xFF);  // dropped; it would read as white runs of 7
    const auto next = BitBytes("00111 000000111000");  // white 10, black 54
    data.insert(data.end(), next.begin(), next.end());
    s.Decode(DecodeModifiedHuffmanStrip, data);
    EXPECT_EQ(2u, s.rows.rowsDone);
    EXPECT_EQ(std::string(64, 'w'), s.Row(0));
    EXPECT_EQ(std::string(10, 'w') + std::string(54, 'b'), s.Row(1));
  }
  {  // white is zero: black runs set the bits; twelve zeros do nothing, and
     // a 1 after eight zeros is no code
    Strip s(8, 1, kWhiteIsZero);
    s.Decode(DecodeModifiedHuffmanStrip, BitBytes("000000000000 1011 000000001 011 0011 00110101"));
    EXPECT_EQ(1u, s.rows.rowsDone);
    EXPECT_EQ("bbbbwwww", s.Row(0));  // bits: white 4 clear, black 4 set
  }
  {  // the data end inside a row: the row stays as far as it came
    Strip s(20, 2, kWhiteIsZero);
    s.Decode(DecodeModifiedHuffmanStrip, BitBytes("1000 0"));  // white 3, then no whole code
    EXPECT_EQ(0u, s.rows.rowsDone);
    EXPECT_EQ("bbb" + std::string(17, 'w'), s.Row(0));
    EXPECT_EQ(std::string(20, 'w'), s.Row(1));
  }
}

TEST(CcittStrips, Group4Rows) {
  {  // vertical 0 against the white reference line: whole white rows
    Strip s(100, 3, kBlackIsZero);
    s.Decode(DecodeGroup4Strip, BitBytes("111 000000000001 000000000001"));
    EXPECT_EQ(3u, s.rows.rowsDone);
    for (std::uint32_t y = 0; y < 3; ++y) EXPECT_EQ(std::string(100, 'b'), s.Row(y)) << y;  // white runs clear
  }
  {  // FillOrder 2 reads the bytes' bits the other way round
    const std::string bits = "001 00111 000000111000 1 1";  // horizontal: white 10, black 54; then vertical 0, 0
    std::vector<std::uint8_t> data = BitBytes(bits);
    for (std::uint8_t& v : data) {
      std::uint8_t r = 0;
      for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r | ((v >> i) & 1) << (7 - i));
      v = r;
    }
    Strip lsb(64, 2, kBlackIsZero, kFillLsbFirst), msb(64, 2);
    lsb.Decode(DecodeGroup4Strip, data);
    msb.Decode(DecodeGroup4Strip, BitBytes(bits));
    EXPECT_EQ(std::string(10, 'b') + std::string(54, 'w'), msb.Row(0));
    EXPECT_EQ(msb.Row(0), msb.Row(1));
    EXPECT_EQ(msb.Row(0), lsb.Row(0));
    EXPECT_EQ(msb.Row(1), lsb.Row(1));
  }
  {  // vertical left 3 over and over: the changes pile up at one place until
     // the coding line is full; the strip ends there
    Strip s(8, 3);
    std::string bits;
    for (int i = 0; i < 60; ++i) bits += "0000010";
    s.Decode(DecodeGroup4Strip, BitBytes(bits));
    EXPECT_EQ(0u, s.rows.rowsDone);
    EXPECT_EQ("wwwwwwww", s.Row(1));
    EXPECT_EQ("wwwwwwww", s.Row(2));
    EXPECT_EQ(0u, img_dlg::GetColorAddr(s.b.p)[4]);  // the table stays as allocated
  }
}

}  // namespace ccitt_tests
