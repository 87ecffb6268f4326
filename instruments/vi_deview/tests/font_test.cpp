// Font descriptions of the viewers: the line form both ways, the stock
// font rules, and the three parts for procedures.
#include <gtest/gtest.h>

#include <string>

#include "chart_views.h"
#include "vchtool/font.h"
#include "views/vgr.h"

namespace {

using namespace vchtool;

class FontText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }

  static std::string Text(vgr::HFONT font) {
    char text[256] = "?";
    return FontToText(font, sizeof text - 1, text) ? std::string(text) : std::string("<none:") + text + ">";
  }
  static vgr::TFontInfoEx Info(vgr::HFONT font) {
    vgr::TFontInfoEx info;
    EXPECT_TRUE(vgr::GetFontInfoEx(font, info));
    return info;
  }
  static vgr::HFONT Stock(std::uint32_t family, std::uint32_t style, std::uint32_t size) {
    vgr::TFontInfo info;
    info.Family = family;
    info.Style = style;
    info.Size = size;
    return vgr::GetFont(info);
  }
  // Stock fonts are handed out anew each time: the same font has the same
  // description (a made font also asks for its precision and quality,
  // which tells it from a stock font of the same face).
  static bool SameFont(vgr::HFONT a, vgr::HFONT b) {
    const vgr::TFontInfoEx x = Info(a), y = Info(b);
    return std::string(x.FaceName) == y.FaceName && x.Height == y.Height && x.Weight == y.Weight &&
           x.Italic == y.Italic && x.CharSet == y.CharSet && x.OutPrecision == y.OutPrecision &&
           x.Quality == y.Quality;
  }
  static vgr::HFONT Made(const char* face, std::int32_t points, std::int32_t weight, bool italic, bool underline,
                         bool strikeOut) {
    vgr::TFontInfoEx info;
    info.Height = -vgr::MulDiv(points, vgr::GetResolution(), 72);
    info.Weight = weight;
    info.Italic = italic;
    info.Underline = underline;
    info.StrikeOut = strikeOut;
    std::snprintf(info.FaceName, sizeof info.FaceName, "%s", face);
    return vgr::GetFontEx(info);
  }
};

// Fonts written and read back: the text, then the same fields.
TEST_F(FontText, WrittenAndReadBack) {
  struct Row {
    const char* face;
    std::int32_t points, weight;
    bool italic, underline, strikeOut;
    const char* text;
  } rows[] = {
      {"Arial", 10, 700, false, false, false, "'Arial', 10, bold"},
      {"Arial", 12, 400, true, true, false, "'Arial', 12, italic, underline"},
      {"Arial", 14, 700, true, false, true, "'Arial', 14, bolditalic, strikeout"},
      {"Times New Roman", 11, 600, true, false, false, "'Times New Roman', 11, semibold, italic"},
      {"Courier New", 9, 400, false, true, true, "'Courier New', 9, normal, underline, strikeout"},
  };
  for (const Row& r : rows) {
    vgr::HFONT font = Made(r.face, r.points, r.weight, r.italic, r.underline, r.strikeOut);
    const std::string text = Text(font);
    EXPECT_EQ(text, r.text);
    vgr::HFONT back = TextToFont(text.c_str());
    const vgr::TFontInfoEx a = Info(font), b = Info(back);
    EXPECT_STREQ(a.FaceName, b.FaceName) << text;
    EXPECT_EQ(a.Height, b.Height) << text;
    EXPECT_EQ(a.Weight, b.Weight) << text;
    EXPECT_EQ(a.Italic, b.Italic) << text;
    EXPECT_EQ(a.Underline, b.Underline) << text;
    EXPECT_EQ(a.StrikeOut, b.StrikeOut) << text;
    EXPECT_EQ(Text(back), text);
    vgr::ReleaseFont(back);
    vgr::ReleaseFont(font);
  }
  // A font the framework does not know gives no text.
  EXPECT_EQ(Text(nullptr), "<none:>");
  // A face longer than 31 characters is cut there, and a blank left at
  // the cut goes too, so that the text reads back as the same face.
  vgr::HFONT cut = TextToFont("'ABCDEFGHIJKLMNOPQRSTUVWXYZ1234 5678', 10, normal");
  EXPECT_STREQ(Info(cut).FaceName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
  const std::string written = Text(cut);
  EXPECT_EQ(written, "'ABCDEFGHIJKLMNOPQRSTUVWXYZ1234', 10, normal");
  vgr::HFONT again = TextToFont(written.c_str());
  EXPECT_EQ(Text(again), written);
  vgr::ReleaseFont(again);
  vgr::ReleaseFont(cut);
}

// Which texts are stock fonts: the face, size and weight decide, and a
// character set or any item after the style makes a font of its own.
TEST_F(FontText, StockFontRules) {
  struct Row {
    const char* text;
    std::uint32_t family, style, size;  // family 9: not a stock font
  } rows[] = {
      {"SWISS, 12, bold", vgr::ffSwiss, vgr::fsBold, 12},
      {"'swiss', 12, bolditalic", vgr::ffSwiss, vgr::fsBoldItalic, 12},
      {"SWISS, 11, bold", 9, 0, 0},
      {"TIMES, 36, italic", vgr::ffTimes, vgr::fsItalic, 36},
      {"COURIER, 10, normal", vgr::ffCourier, vgr::fsNormal, 10},
      {"FIXED, 12, normal", vgr::ffFixed, vgr::fsNormal, 12},
      {"FIXED, 10, normal", 9, 0, 0},
      {"FIXED, 12, bold", 9, 0, 0},
      {"SYSTEM, 9, normal", vgr::ffSystem, vgr::fsNormal, 9},
      {"SYSTEM, 9, bold", 9, 0, 0},
      {"SYSTEM, 10, bold", vgr::ffSystem, vgr::fsBold, 10},
      {"SYSTEM, 24, italic", vgr::ffSystem, vgr::fsItalic, 24},
      {"SYSTEM, 11, normal", 9, 0, 0},
      {"'SWISS (EASTEUROPE)', 12, bold", 9, 0, 0},
      {"SWISS, 12, bold, underline", 9, 0, 0},
      {"SWISS, 12, semibold", 9, 0, 0},
  };
  for (const Row& r : rows) {
    vgr::HFONT font = TextToFont(r.text);
    ASSERT_NE(font, nullptr) << r.text;
    if (r.family != 9) {
      vgr::HFONT stock = Stock(r.family, r.style, r.size);
      EXPECT_TRUE(SameFont(font, stock)) << r.text;
      vgr::ReleaseFont(stock);
    } else {
      // Made of the fields: the face as written, not a stock family's.
      const std::string face = Info(font).FaceName;
      EXPECT_TRUE(face == "SWISS" || face == "FIXED" || face == "SYSTEM") << r.text << ": " << face;
    }
    vgr::ReleaseFont(font);
  }
  // A text that makes no font gives the default font.
  EXPECT_EQ(TextToFont(""), vgr::DefaultFont());
  EXPECT_EQ(TextToFont("'Arial', many, bold"), vgr::DefaultFont());
}

TEST_F(FontText, PartsForProcedures) {
  vgr::HFONT font = Made("Arial", 12, 600, true, true, false);
  char face[32], style[64];
  INT points = 0;
  ASSERT_TRUE(FontToParts(font, sizeof face - 1, face, sizeof style - 1, style, points));
  EXPECT_STREQ(face, "Arial");
  EXPECT_STREQ(style, "semibold, italic");
  EXPECT_EQ(points, 12);
  EXPECT_FALSE(FontToParts(nullptr, sizeof face - 1, face, sizeof style - 1, style, points));

  struct Row {
    const char* face;
    const char* style;
    INT points;
    std::int32_t weight;
    bool italic;
  } rows[] = {{"Arial", "bold italic", 10, 700, true},
              {"Arial", "Italic", 10, 400, true},
              {"Arial", "bold", 10, 700, false},
              {"Arial (BALTIC)", "semibold", 14, 600, false},
              {"'Arial'", "", 10, 400, false}};
  for (const Row& r : rows) {
    vgr::HFONT made = PartsToFont(r.face, r.style, r.points);
    const vgr::TFontInfoEx info = Info(made);
    EXPECT_EQ(info.Weight, r.weight) << r.face << "/" << r.style;
    EXPECT_EQ(info.Italic != 0, r.italic) << r.face << "/" << r.style;
    EXPECT_EQ(info.Underline, 0) << r.style;
    vgr::ReleaseFont(made);
  }
  // The face is taken as given: no quotes removed.
  vgr::HFONT quoted = PartsToFont("'Arial'", "", 10);
  EXPECT_STREQ(Info(quoted).FaceName, "'Arial'");
  vgr::ReleaseFont(quoted);
  vgr::HFONT baltic = PartsToFont("Arial (BALTIC)", "", 14);
  EXPECT_EQ(Info(baltic).CharSet, vgr::csBaltic);
  EXPECT_STREQ(Info(baltic).FaceName, "Arial");
  vgr::ReleaseFont(baltic);
  // Without a style a stock face is a stock font; any style makes its own.
  vgr::HFONT parts = PartsToFont("SWISS", "", 12);
  vgr::HFONT stock = Stock(vgr::ffSwiss, vgr::fsNormal, 12);
  EXPECT_TRUE(SameFont(parts, stock));
  vgr::ReleaseFont(stock);
  vgr::ReleaseFont(parts);
  vgr::HFONT own = PartsToFont("SWISS", "normal", 12);
  EXPECT_STREQ(Info(own).FaceName, "SWISS");
  vgr::ReleaseFont(own);
  vgr::ReleaseFont(font);
}

}  // namespace
