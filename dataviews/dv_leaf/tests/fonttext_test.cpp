// Font description texts: the cases of reading a text into a font (stock
// or by description, character sets, weights, bad sizes and items), the
// texts written for fonts, and stock-size round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dv_leaf/fonttext.h"
#include "sheet_double.h"

namespace dv_leaf::test {

namespace {

std::string ToText(vgr::HFONT font, DWORD high = kFontTextHigh) {
  std::vector<char> buffer(high + 1, 'x');
  FontToText(font, high, buffer.data());
  return buffer.data();
}

vgr::HFONT FromText(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return TextToFont(DWORD(buffer.size() - 1), buffer.data());
}

std::int32_t PixelsOf(std::int32_t points) { return vgr::MulDiv(points, vgr::GetResolution(), vgr::kPointsPerInch); }

}  // namespace

using FontText = SheetTest;

TEST_F(FontText, DefaultIsTheNullFont) {
  EXPECT_EQ(ToText(nullptr), "default");
  EXPECT_EQ(FromText("default"), nullptr);
  // Only the exact word: anything else is a description.
  vgr::HFONT f = FromText("'default'");
  EXPECT_NE(f, nullptr);
  vgr::ReleaseFont(f);
}

// One text each: what the framework is asked for.
struct TFontCase {
  const char* text;
  bool stock;              // a stock font (GetFontInfo answers)
  std::uint32_t family;    // stock: family and style
  std::uint32_t style;
  const char* face;        // otherwise: face, points, weight, italic, character set
  std::int32_t points;
  std::int32_t weight;
  bool italic;
  std::uint8_t charSet;
};

TEST_F(FontText, TextsGiveStockOrDescribedFonts) {
  const std::uint8_t def = vgr::DefaultCharSet();
  const TFontCase cases[] = {
      {"'COURIER, 10, normal'", true, vgr::ffCourier, vgr::fsNormal, "", 0, 0, false, 0},
      {"'SWISS, 12, italic'", true, vgr::ffSwiss, vgr::fsItalic, "", 0, 0, false, 0},
      {"'SYSTEM, 14, bolditalic'", true, vgr::ffSystem, vgr::fsBoldItalic, "", 0, 0, false, 0},
      {"'TIMES ,  24 , bold '", true, vgr::ffTimes, vgr::fsBold, "", 0, 0, false, 0},
      {"'FIXED, 12, normal'", true, vgr::ffFixed, vgr::fsNormal, "", 0, 0, false, 0},
      // An opening parenthesis without its closing one: cut there, still stock.
      {"'SWISS (EASTEUROPE, 9, bold'", true, vgr::ffSwiss, vgr::fsBold, "", 0, 0, false, 0},
      {"'TIMES, 11, normal'", false, 0, 0, "TIMES", 11, 400, false, def},
      {"'COURIER, 10, normal, italic'", false, 0, 0, "COURIER", 10, 400, true, def},
      {"'FIXED, 10, normal'", false, 0, 0, "FIXED", 10, 400, false, def},
      {"'FIXED, 12, bold'", false, 0, 0, "FIXED", 12, 700, false, def},
      {"'SYSTEM, 9, bold'", false, 0, 0, "SYSTEM", 9, 700, false, def},
      {"'Arial (ANSI), 10, bold'", false, 0, 0, "Arial", 10, 700, false, vgr::csAnsi},
      // A character set in parentheses is never stock; an unknown one is the default.
      {"'COURIER (NOWHERE), 10, normal'", false, 0, 0, "COURIER", 10, 400, false, def},
      // A third item that is no weight word gives the normal weight.
      {"'Arial, 16, heavyish'", false, 0, 0, "Arial", 16, 400, false, def},
      {"'Arial, 16, semibold'", false, 0, 0, "Arial", 16, 600, false, def},
      {"'Arial, 8, BoldItalic'", false, 0, 0, "Arial", 8, 700, true, def},
  };
  for (const TFontCase& c : cases) {
    SCOPED_TRACE(c.text);
    vgr::HFONT f = FromText(c.text);
    ASSERT_NE(f, nullptr);
    vgr::TFontInfo shortInfo;
    ASSERT_EQ(vgr::GetFontInfo(f, shortInfo), c.stock);
    if (c.stock) {
      EXPECT_EQ(shortInfo.Family, c.family);
      EXPECT_EQ(shortInfo.Style, c.style);
    } else {
      vgr::TFontInfoEx info;
      ASSERT_TRUE(vgr::GetFontInfoEx(f, info));
      EXPECT_STREQ(info.FaceName, c.face);
      EXPECT_EQ(info.Height, -PixelsOf(c.points));
      EXPECT_EQ(info.Weight, c.weight);
      EXPECT_EQ(info.Italic != 0, c.italic);
      EXPECT_EQ(info.CharSet, c.charSet);
    }
    vgr::ReleaseFont(f);
  }
}

TEST_F(FontText, BadTextsStayInsideTheirItemsAndGiveTheDefaultFont) {
  // A size whose height does not fit gives the default font.
  EXPECT_EQ(FromText("'Arial, 99999999999, bold'"), vgr::DefaultFont());
  EXPECT_EQ(FromText("'Arial, 4000000000, bold'"), vgr::DefaultFont());
  // A face longer than a face name is cut to 31 characters, items to 79.
  const std::string longFace(100, 'Q');
  vgr::HFONT f = FromText("'" + longFace + ", 10, normal'");
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(f, info));
  EXPECT_EQ(std::string(info.FaceName), std::string(31, 'Q'));
  vgr::ReleaseFont(f);
  // The apostrophes go in place; nothing beyond the text's end is touched.
  char text[] = "'SWISS, 10, normal'#####";
  text[19] = '\0';
  vgr::HFONT g = TextToFont(18, text);
  EXPECT_STREQ(text, "SWISS, 10, normal");
  EXPECT_STREQ(text + 20, "####");
  vgr::ReleaseFont(g);
  // A text without a terminator within its highest index.
  char bare[4] = {'\'', 'A', ',', '1'};
  vgr::HFONT h = TextToFont(3, bare);
  EXPECT_NE(h, nullptr);
  vgr::ReleaseFont(h);
}

TEST_F(FontText, FontsAreWrittenAsQuotedDescriptions) {
  vgr::TFontInfoEx info;
  std::strcpy(info.FaceName, "Arial");
  info.Height = -PixelsOf(10);
  struct TCase {
    std::int32_t weight;
    bool italic;
    std::uint8_t charSet;
    const char* text;
  } cases[] = {
      {700, false, vgr::DefaultCharSet(), "'Arial, 10, bold'"},
      {400, true, vgr::DefaultCharSet(), "'Arial, 10, italic'"},
      {700, true, vgr::DefaultCharSet(), "'Arial, 10, bolditalic'"},
      {300, true, vgr::DefaultCharSet(), "'Arial, 10, light, italic'"},
      {400, false, vgr::csAnsi, "'Arial (ANSI), 10, normal'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    info.Weight = c.weight;
    info.Italic = c.italic;
    info.CharSet = c.charSet;
    vgr::HFONT f = vgr::GetFontEx(info);
    EXPECT_EQ(ToText(f), c.text);
    vgr::ReleaseFont(f);
  }
  // Cut at the capacity, always terminated.
  vgr::HFONT f = FromText("'COURIER, 10, normal'");
  EXPECT_EQ(ToText(f, 5), "'COUR");
  vgr::ReleaseFont(f);
}

TEST_F(FontText, StockSizesReadBackAsTheSameFont) {
  for (const char* face : {"COURIER", "SWISS", "TIMES", "SYSTEM"}) {
    for (std::int32_t points : {9, 10, 12, 14, 18, 24, 36}) {
      for (std::int32_t weight : {400, 700}) {
        for (bool italic : {false, true}) {
          vgr::TFontInfoEx info;
          std::strcpy(info.FaceName, face);
          info.Height = -PixelsOf(points);
          info.Weight = weight;
          info.Italic = italic;
          vgr::HFONT f = vgr::GetFontEx(info);
          const std::string text = ToText(f);
          SCOPED_TRACE(text);
          vgr::HFONT back = FromText(text);
          vgr::TFontInfoEx got;
          ASSERT_TRUE(vgr::GetFontInfoEx(back, got));
          EXPECT_STREQ(got.FaceName, face);
          EXPECT_EQ(got.Height, info.Height);
          EXPECT_EQ(got.Weight, weight);
          EXPECT_EQ(got.Italic != 0, italic);
          EXPECT_EQ(ToText(back), text);
          vgr::ReleaseFont(back);
          vgr::ReleaseFont(f);
        }
      }
    }
  }
}

}  // namespace dv_leaf::test
