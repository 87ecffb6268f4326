// Biased coordinates, unit conversion, the projection onto an ellipse, and
// the counted-text and font records against their bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dv_sketch/draw_pro.h"

namespace draw_pro {
namespace {

TEST(Coordinates, RelAndAbsAroundTheOrigin) {
  const struct {
    std::uint32_t a;
    std::int32_t b;
    std::int32_t rel;
  } rel[] = {{0x7FFFFFFF, 0, 0},    {0x80000000, 0, 1},   {0x7FFFFFFE, 0, -1},
             {0x7FFFFFFF + 100u, 40, 60}, {0x7FFFFFFF - 10u, -5, -5}, {0, 0, -0x7FFFFFFF},
             {0xFFFFFFFF, 0, static_cast<std::int32_t>(0x80000000u)}};
  for (const auto& c : rel) EXPECT_EQ(RelCoord(c.a, c.b), c.rel) << std::hex << c.a << " " << c.b;
  // Each undoes the other on both sides of the origin.
  for (std::int32_t v : {-2147483647 - 1, -100000, -2, -1, 0, 1, 2, 100000, 2147483647}) {
    EXPECT_EQ(RelCoord(AbsCoord(v, 0), 0), v);
    EXPECT_EQ(RelCoord(AbsCoord(v, 7), 7), v);
  }
  EXPECT_EQ(AbsCoord(-1, 0), 0x7FFFFFFEu);
  EXPECT_EQ(AbsCoord(0, 0), 0x7FFFFFFFu);
  EXPECT_EQ(AbsCoord(100, 20), 0x7FFFFFFFu + 120u);
  EXPECT_EQ(AbsCoord(0x7FFFFFFF, 0x7FFFFFFF), 0x7FFFFFFDu);  // wraps modulo 2^32
}

TEST(Coordinates, CoordToUnitByCode) {
  const struct {
    std::uint32_t v;
    std::uint8_t unit;
    double want;
  } cases[] = {{kBias + 100, unCentimetres, 2.54}, {kBias + 100, unInches, 1.0}, {kBias + 250, unInches, 2.5},
               {kBias + 250, 7, 250.0},            {kBias + 250, unPoints, 250.0}, {kBias - 1, unPoints, -1.0}};
  for (const auto& c : cases) EXPECT_NEAR(CoordToUnit(c.v, c.unit), c.want, 1e-9) << int(c.unit);
}

TEST(Coordinates, CoordToPixelsTakesThePlainDifference) {
  vgr::Init_();
  EXPECT_EQ(CoordToPixels(kBias + 100, 0, 1), vgr::PtToPxH(100));
  EXPECT_EQ(CoordToPixels(kBias - 1, 0, 0), vgr::PtToPxV(-1));
}

TEST(Coordinates, SnapToEllipse) {
  const std::uint32_t cx = kBias + 1000, cy = kBias + 500;
  std::uint32_t x = cx + 7, y = cy + 9;
  SnapToEllipse(x, y, cx, cy, 0, 40);
  EXPECT_EQ(x, cx);
  EXPECT_EQ(y, cy);
  // Straight above or below the centre: distance ry on the same side.
  x = cx, y = cy - 3;
  SnapToEllipse(x, y, cx, cy, 100, 40);
  EXPECT_EQ(x, cx);
  EXPECT_EQ(y, cy - 40);
  x = cx, y = cy + 3;
  SnapToEllipse(x, y, cx, cy, 100, 40);
  EXPECT_EQ(y, cy + 40);
  // On the horizontal axis, left of the centre: distance rx.
  x = cx - 5, y = cy;
  SnapToEllipse(x, y, cx, cy, 100, 40);
  EXPECT_EQ(x, cx - 100);
  EXPECT_EQ(y, cy + 1);  // dy = |0 + 0.5|, rounded once more away from the centre
  // On the diagonal of a circle: r / sqrt 2 each way.
  x = cx + 10, y = cy + 10;
  SnapToEllipse(x, y, cx, cy, 100, 100);
  EXPECT_EQ(x, cx + 71);
  EXPECT_EQ(y, cy + 71);
  // The point lies on the ellipse afterwards (within a pixel).
  x = cx - 30, y = cy + 80;
  SnapToEllipse(x, y, cx, cy, 200, 50);
  const double dx = RelCoord(x, 0) - RelCoord(cx, 0), dy = RelCoord(y, 0) - RelCoord(cy, 0);
  EXPECT_LT(x, cx);
  EXPECT_GT(y, cy);
  EXPECT_NEAR(dx * dx / (200.0 * 200.0) + dy * dy / (50.0 * 50.0), 1.0, 0.05);
}

std::vector<std::uint8_t> Bytes(vstream::CMemoryStream& s) { return {s.Data(), s.Data() + s.Size()}; }

vstream::CMemoryStream StreamOf(const std::vector<std::uint8_t>& b) {
  vstream::CMemoryStream s;
  s.Init(b.data(), static_cast<std::uint32_t>(b.size()));
  return s;
}

TEST(CountedText, EmptyTextIsFourZeroBytes) {
  vstream::CMemoryStream s;
  char text[8] = "";
  ASSERT_TRUE(WriteCountedText(s, 7, text, 0));
  EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  char back[8] = "xyz";
  s.Seek(4);
  EXPECT_TRUE(ReadText(s, ffNative, 7, back, 0));
  EXPECT_STREQ(back, "");
}

TEST(CountedText, RoundTripAndTheMark) {
  vstream::CMemoryStream s;
  const char text[] = "Pump 3";
  ASSERT_TRUE(WriteCountedText(s, sizeof text - 1, text, 6));
  EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{6, 0, 0, 0, 'P', 'u', 'm', 'p', ' ', '3'}));
  s.Seek(4);
  char back[16];
  ASSERT_TRUE(ReadText(s, ffNative, 15, back, 6));
  EXPECT_STREQ(back, "Pump 3");
  EXPECT_EQ(s.GetPos(), 10u);

  // FF FE and "A" in UTF-16: text with code 4, raw bytes with code 1.
  const std::vector<std::uint8_t> wide = {0xFF, 0xFE, 'A', 0};
  auto w = StreamOf(wide);
  ASSERT_TRUE(ReadText(w, ffNative, 15, back, 4));
  EXPECT_STREQ(back, "A");
  w.Seek(0);
  ASSERT_TRUE(ReadText(w, ffOlderNative, 15, back, 4));
  EXPECT_EQ(std::memcmp(back, "\xFF\xFE" "A", 4), 0);
  // UTF-16 letters outside ASCII become code page 1250.
  auto cz = StreamOf({0xFF, 0xFE, 0x0D, 0x01, 'a', 0});  // "ča"
  ASSERT_TRUE(ReadText(cz, ffNative, 15, back, 6));
  EXPECT_STREQ(back, "\xE8" "a");
}

TEST(CountedText, ShortOrOversizedReadsFailWithinTheBuffer) {
  char back[6];
  auto shortStream = StreamOf({'a', 'b'});
  EXPECT_FALSE(ReadText(shortStream, ffNative, 5, back, 4));
  EXPECT_STREQ(back, "");
  // More than the destination holds: a failed read, nothing past the buffer.
  auto longStream = StreamOf({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
  std::memset(back, 0x55, sizeof back);
  EXPECT_FALSE(ReadText(longStream, ffOlderNative, 4, back, 8));
  EXPECT_EQ(back[5], 0x55);
  // A mark without its text, and a UTF-16 count beyond the 4,096-byte buffer.
  auto markOnly = StreamOf({0xFF, 0xFE});
  EXPECT_FALSE(ReadText(markOnly, ffNative, 5, back, 10));
  std::vector<std::uint8_t> big(2 + 5000, 'x');
  big[0] = 0xFF, big[1] = 0xFE;
  auto bigStream = StreamOf(big);
  EXPECT_FALSE(ReadText(bigStream, ffNative, 5, back, 5002));
}

TEST(FontRecord, NativeRoundTripAndByteLayout) {
  vgr::Init_();
  vgr::TFontInfoEx info;
  info.Height = -13;
  info.Weight = vgr::fwBold;
  info.Italic = 1;
  info.CharSet = vgr::csEastEurope;
  std::strcpy(info.FaceName, "Liberation Sans");
  vgr::HFONT font = vgr::GetFontEx(info);
  vgr::TFontInfoEx made;
  ASSERT_TRUE(vgr::GetFontInfoEx(font, made));

  vstream::CMemoryStream s;
  ASSERT_TRUE(WriteFont(s, ffNative, font));
  const std::uint32_t faceLength = static_cast<std::uint32_t>(std::strlen(made.FaceName));
  ASSERT_EQ(s.Size(), 20u + 8u + 4u + faceLength + 4u);
  const std::uint8_t* d = s.Data();
  EXPECT_EQ(static_cast<std::int32_t>(d[0] | d[1] << 8 | d[2] << 16 | d[3] << 24), made.Height);
  EXPECT_EQ(d[16] | d[17] << 8, made.Weight);
  EXPECT_EQ(d[20], made.Italic);
  EXPECT_EQ(d[23], made.CharSet);
  EXPECT_EQ(d[28], faceLength);
  EXPECT_EQ(std::memcmp(d + 32, made.FaceName, faceLength), 0);

  s.Seek(0);
  vgr::HFONT back = nullptr;
  ASSERT_TRUE(ReadFont(s, ffNative, &back));
  ASSERT_NE(back, nullptr);
  vgr::TFontInfoEx got;
  ASSERT_TRUE(vgr::GetFontInfoEx(back, got));
  EXPECT_EQ(got.Height, made.Height);
  EXPECT_EQ(got.Weight, made.Weight);
  EXPECT_STREQ(got.FaceName, made.FaceName);
  EXPECT_EQ(s.GetPos(), s.Size());

  // The draw instrument's record: a fixed 32-byte face name.
  vstream::CMemoryStream fixed;
  ASSERT_TRUE(WriteFont(fixed, ffDrawInstrument, font));
  EXPECT_EQ(fixed.Size(), 20u + 8u + 32u + 4u);
  EXPECT_EQ(std::memcmp(fixed.Data() + 28, made.FaceName, faceLength), 0);
  EXPECT_EQ(fixed.Data()[28 + faceLength], 0);
  // The older native record has the same fixed layout and reads back.
  fixed.Seek(0);
  vgr::HFONT older = nullptr;
  ASSERT_TRUE(ReadFont(fixed, ffOlderNative, &older));
  ASSERT_TRUE(vgr::GetFontInfoEx(older, got));
  EXPECT_STREQ(got.FaceName, made.FaceName);
  vgr::ReleaseFont(older);
  vgr::ReleaseFont(back);
  vgr::ReleaseFont(font);
}

// A record another program wrote, its extension word set, read and saved
// again: the same bytes, in the native and in the fixed-name layout.
TEST(FontRecord, ARecordReadAndSavedAgainKeepsItsBytes) {
  vgr::Init_();
  auto u32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  std::vector<std::uint8_t> record;
  for (std::uint32_t v : {0xFFFFFFF0u, 0u, 0u, 0u, 700u}) u32(record, v);
  for (std::uint8_t b : {0, 1, 0, 238, 3, 2, 1, 34}) record.push_back(b);
  u32(record, 5);
  for (char c : std::string("Arial")) record.push_back(static_cast<std::uint8_t>(c));
  u32(record, 0xA1B2C3D4u);

  auto in = StreamOf(record);
  vgr::HFONT font = nullptr;
  ASSERT_TRUE(ReadFont(in, ffNative, &font));
  vstream::CMemoryStream out;
  ASSERT_TRUE(WriteFont(out, ffNative, font));
  EXPECT_EQ(std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size()), record);

  vstream::CMemoryStream fixed;
  ASSERT_TRUE(WriteFont(fixed, ffDrawInstrument, font));
  ASSERT_EQ(fixed.Size(), 20u + 8u + 32u + 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(fixed.Data() + 60, fixed.Data() + 64),
            std::vector<std::uint8_t>(record.end() - 4, record.end()));
  vgr::ReleaseFont(font);
}

TEST(FontRecord, WrongCodesAndShortRecordsFail) {
  vgr::Init_();
  vstream::CMemoryStream s;
  EXPECT_FALSE(WriteFont(s, ffOlderNative, vgr::DefaultFont()));
  EXPECT_FALSE(WriteFont(s, 3, vgr::DefaultFont()));
  EXPECT_EQ(s.Size(), 0u);
  ASSERT_TRUE(WriteFont(s, ffNative, vgr::DefaultFont()));
  vgr::HFONT font = reinterpret_cast<vgr::HFONT>(&s);  // must be cleared
  s.Seek(0);
  EXPECT_FALSE(ReadFont(s, ffDrawInstrument, &font));
  EXPECT_EQ(font, nullptr);
  // Every cut of the record fails and leaves the handle null.
  for (std::uint32_t cut = 0; cut < s.Size(); ++cut) {
    std::vector<std::uint8_t> part(s.Data(), s.Data() + cut);
    auto p = StreamOf(part);
    font = reinterpret_cast<vgr::HFONT>(&s);
    EXPECT_FALSE(ReadFont(p, ffNative, &font)) << cut;
    EXPECT_EQ(font, nullptr) << cut;
  }
}

}  // namespace
}  // namespace draw_pro
