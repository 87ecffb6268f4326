// Fonts and text: the face table, whole-pixel measuring, bounds on font
// requests, wrapping, and golden pictures of text in every mapped family.
#include "golden_files.h"
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace {

// Text pictures may differ by a little hinting between library versions.
constexpr int kTextChannelDiff = 48;
constexpr double kTextShare = 0.01;



vgr::HFONT Face(const char* face, std::int32_t height = -16, std::int32_t escapement = 0) {
  vgr::TFontInfoEx info;
  std::strncpy(info.FaceName, face, sizeof info.FaceName - 1);
  info.Height = height;
  info.Escapement = escapement;
  return vgr::GetFontEx(info);
}

struct Family {
  const char* face;
  const char* file;  // the file name the face must resolve to
};
const Family kFamilies[] = {
    {"Arial", "LiberationSans-Regular.ttf"},
    {"Times New Roman", "LiberationSerif-Regular.ttf"},
    {"Courier New", "LiberationMono-Regular.ttf"},
    {"COURIER", "LiberationMono-Regular.ttf"},
    {"FIXED", "LiberationMono-Regular.ttf"},
    {"TIMES", "LiberationSerif-Regular.ttf"},
    {"Wingdings Of Nowhere", "DejaVuSans.ttf"},
};

class Text : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Text, EachFamilyResolvesToItsFontFile) {
  for (const Family& f : kFamilies) {
    const std::string file = vgr::FontFileOfFace(f.face, false, false);
    ASSERT_FALSE(file.empty()) << f.face << ": font package missing";
    EXPECT_EQ(f.file, file.substr(file.rfind('/') + 1)) << f.face;
  }
  const std::string bold = vgr::FontFileOfFace("Arial", true, false);
  EXPECT_NE(std::string::npos, bold.find("LiberationSans-Bold")) << bold;
}

TEST_F(Text, TextWidthIsTheSumOfItsCharacterWidths) {
  const char* samples[] = {"Příliš žluťoučký kůň úpěl ďábelské ódy"_cz, "WAVE AV To 1234567890"_cz,
                           "Šťastný Řízek, Ťukání Ďolíku"_cz, "iiiiWWWW...,,,;;;"};
  for (const Family& f : kFamilies) {
    vgr::HFONT font = Face(f.face, -13);
    for (const char* s : samples) {
      std::int32_t sum = 0;
      for (const char* p = s; *p; ++p) {
        const std::int32_t w = vgr::GetCharW(font, static_cast<std::uint8_t>(*p));
        EXPECT_GT(w, 0) << f.face << " char " << int(static_cast<std::uint8_t>(*p));
        sum += w;
      }
      EXPECT_EQ(sum, vgr::GetTextW(font, 0xFFFF, s)) << f.face << ": " << s;
      EXPECT_EQ(sum, vgr::GetTextW2(font, static_cast<std::uint32_t>(std::strlen(s)), s));
    }
    vgr::ReleaseFont(font);
  }
  // A monospaced face gives every character the same width.
  vgr::HFONT mono = Face("Courier New", -13);
  EXPECT_EQ(vgr::GetCharW(mono, 'i'), vgr::GetCharW(mono, 'W'));
  vgr::ReleaseFont(mono);
}

// Every character's width and the line height of a font.
std::vector<std::int32_t> Measures(vgr::HFONT font) {
  std::vector<std::int32_t> m;
  for (int c = 0; c < 256; ++c) m.push_back(vgr::GetCharW(font, static_cast<std::uint8_t>(c)));
  m.push_back(vgr::GetTextD(font));
  return m;
}

// A text drawn in a font on a white image.
QImage Drawn(vgr::HFONT font) {
  QImage img(200, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  gc.TextColor = 0;
  gc.Font = font;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  vgr::OutTextXY(2, 2, 0xFFFF, "Žluťoučký kůň"_cz);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  return img;
}

TEST_F(Text, AFontMadeAgainMeasuresAsTheFirstOnEveryThreadAndOutlivesIt) {
  for (std::int32_t height : {-13, -20, 18}) {
    vgr::HFONT first = Face("Times New Roman", height);
    const std::vector<std::int32_t> measured = Measures(first);
    const QImage picture = Drawn(first);
    vgr::ReleaseFont(first);
    vgr::HFONT again = Face("Times New Roman", height);
    EXPECT_EQ(measured, Measures(again)) << height;
    EXPECT_TRUE(vtest::SameImage(Drawn(again), picture, 0, 0)) << height;
    std::vector<std::int32_t> onThread;
    std::thread([&] {
      vgr::HFONT f = Face("Times New Roman", height);
      onThread = Measures(f);
      vgr::ReleaseFont(f);
    }).join();
    EXPECT_EQ(measured, onThread) << height;
    vgr::TFontInfoEx bold;
    std::strncpy(bold.FaceName, "Times New Roman", sizeof bold.FaceName - 1);
    bold.Height = height;
    bold.Weight = vgr::fwBold;
    vgr::HFONT other = vgr::GetFontEx(bold);
    EXPECT_NE(measured, Measures(other)) << "a bold font is measured on its own";
    vgr::ReleaseFont(other);
    vgr::ReleaseFont(again);
  }
}

TEST_F(Text, HighLimitsTheTextAndCaretsFallBetweenCharacters) {
  vgr::HFONT font = Face("Arial");
  const char* s = "abcdef";
  EXPECT_EQ(vgr::GetTextW2(font, 3, s), vgr::GetTextW(font, 2, s));
  const std::int32_t ab = vgr::GetTextW2(font, 2, s);
  EXPECT_EQ(2u, vgr::GetPosTextW2(font, 6, s, ab));
  EXPECT_EQ(0u, vgr::GetPosTextW2(font, 6, s, -5));
  EXPECT_EQ(6u, vgr::GetPosTextW2(font, 6, s, 10000));
  vgr::ReleaseFont(font);
}

TEST_F(Text, FontRequestsAreBoundedAndBadOnesGiveTheDefault) {
  vgr::HFONT huge = Face("Arial", -100000, 123456);
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(huge, info));
  EXPECT_GE(info.Height, -500);
  EXPECT_GT(info.Escapement, -3600);
  EXPECT_LT(info.Escapement, 3600);
  EXPECT_LE(vgr::GetTextD(huge), 1000);
  vgr::ReleaseFont(huge);
  EXPECT_EQ(vgr::DefaultFont(), vgr::GetFont2(99, 10, vgr::fsNormal, 96));
  EXPECT_EQ(vgr::DefaultFont(), vgr::GetFont2(vgr::ffTimes, 0, vgr::fsNormal, 96));
  // Stock fonts are the system's; a font made from a description is not.
  for (vgr::HFONT stock : {vgr::DefaultFont(), vgr::CaptionFont(), vgr::SmallFont(), vgr::FixedFont(),
                           vgr::SymbolFont(), vgr::MenuFont(), vgr::MessageFont()})
    EXPECT_TRUE(vgr::IsSystemFont(stock));
  vgr::HFONT own = Face("Arial", -12, 0);
  EXPECT_FALSE(vgr::IsSystemFont(own));
  vgr::ReleaseFont(own);
  EXPECT_FALSE(vgr::IsSystemFont(nullptr));
  // A null font measures as the default font.
  EXPECT_EQ(vgr::GetTextW(vgr::DefaultFont(), 10, "Hello"), vgr::GetTextW(nullptr, 10, "Hello"));
}

TEST_F(Text, StandardFontsKeepTheirShortDescription) {
  vgr::HFONT f = vgr::GetFont2(vgr::ffTimes, 12, vgr::fsBold, 0);
  vgr::TFontInfo info;
  ASSERT_TRUE(vgr::GetFontInfo(f, info));
  EXPECT_EQ(vgr::ffTimes, info.Family);
  EXPECT_EQ(12u, info.Size);
  vgr::TFontInfoEx ex;
  ASSERT_TRUE(vgr::GetFontInfoEx(f, ex));
  EXPECT_EQ(-16, ex.Height);  // 12 points at 96 dots per inch
  EXPECT_EQ(vgr::fwBold, ex.Weight);
  vgr::ReleaseFont(f);
  EXPECT_EQ(vgr::csEastEurope, vgr::GetCharSetFromName("easteurope"));
  EXPECT_EQ(vgr::DefaultCharSet(), vgr::GetCharSetFromName("klingon"));
  EXPECT_EQ(vgr::fwBold, vgr::GetWeightFromName("Bold"));
  EXPECT_EQ(0, vgr::GetWeightFromName("italic"));
}

TEST_F(Text, PackedFontNumbersGiveTheirFamilySizeAndStyle) {
  struct TRow {
    std::uint32_t Number;
    std::uint32_t Family, Style, Size;
  };
  const TRow rows[] = {
      {0x040C, vgr::ffTimes, vgr::fsNormal, 12},
      {0x0A0A, vgr::ffSwiss, vgr::fsBold, 10},
      {0x1008, vgr::ffCourier, vgr::fsItalic, 8},
      {0x1B09, vgr::ffSystem, vgr::fsBoldItalic, 9},
      {0xE10A, vgr::ffFixed, vgr::fsNormal, 10},  // bits above 12 are ignored
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Number);
    vgr::HFONT f = vgr::GetPackFont(row.Number);
    vgr::TFontInfo info;
    ASSERT_TRUE(vgr::GetFontInfo(f, info));
    EXPECT_EQ(row.Family, info.Family);
    EXPECT_EQ(row.Style, info.Style);
    EXPECT_EQ(row.Size, info.Size);
    vgr::ReleaseFont(f);
  }
  EXPECT_EQ(nullptr, vgr::GetPackFont(0x0400));  // size 0
  EXPECT_EQ(nullptr, vgr::GetPackFont(0x050A));  // family 5
  EXPECT_EQ(nullptr, vgr::GetPackFont(0x070A));
}

TEST_F(Text, ParagraphsWrapAtWords) {
  vgr::HFONT font = Face("Arial", -12);
  const char* s = "one two three four five six";
  const std::int32_t line = vgr::GetTextD(font);
  EXPECT_EQ(line, vgr::GetParagraphD(font, 10000, 0xFFFF, s));
  const std::int32_t narrow = vgr::GetTextW(font, 0xFFFF, "three four");
  EXPECT_EQ(3 * line, vgr::GetParagraphD(font, narrow, 0xFFFF, s));
  EXPECT_EQ(2 * line, vgr::GetParagraphD(font, 10000, 0xFFFF, "a\nb"));
  vgr::ReleaseFont(font);
}

// With the baseline justification the text's baseline lies at y: its
// lowest ink of letters without descenders is the row above y.
TEST_F(Text, BaselineJustificationPutsTheBaselineAtY) {
  QImage img(120, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  gc.TextColor = 0;
  vgr::HFONT font = Face("Arial", -20);
  gc.Font = font;
  gc.TextJustify = vgr::tjTextBaseline | (1u << 6);
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  vgr::OutTextXY(5, 40, 0xFFFF, "HEH");
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  vgr::ReleaseFont(font);
  int lowest = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) lowest = y;
  EXPECT_EQ(39, lowest);
}

// A text clipped to a rectangle: ink only inside it, a turned text too.
TEST_F(Text, ClippedTextStaysInsideItsRectangle) {
  for (std::int32_t escapement : {0, 900, 2700}) {
    SCOPED_TRACE(escapement);
    QImage img(120, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    vgr::TGContext gc;
    gc.TextColor = 0;
    vgr::HFONT font = Face("Arial", -20, escapement);
    gc.Font = font;
    gc.TextJustify = 0;
    vgr::SetGContext(&gc);
    vgr::InitDeviceGC(&img);
    const std::int32_t x = escapement == 900 ? 40 : escapement == 2700 ? 80 : 10;
    const std::int32_t y = escapement == 900 ? 110 : 10;
    vgr::OutTextXYClip(x, y, 20, 20, 80, 80, 0xFFFF, "HEHEHEHEHE");
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    vgr::ReleaseFont(font);
    int inside = 0, outside = 0;
    for (int py = 0; py < img.height(); ++py)
      for (int px = 0; px < img.width(); ++px)
        if (qGray(img.pixel(px, py)) < 128) (px >= 20 && px < 100 && py >= 20 && py < 100 ? inside : outside)++;
    EXPECT_GT(inside, 50);
    EXPECT_EQ(0, outside);
  }
}

// Each mapped family with each justification, and one turned line.
TEST_F(Text, TextMatchesItsGoldens) {
  const std::uint32_t justify[] = {vgr::tjLeft | vgr::tjTop, vgr::tjCenter | vgr::tjBaseline,
                                   vgr::tjRight | vgr::tjBottom};
  const char* faces[] = {"Arial", "Times New Roman", "Courier New", "Verdana"};
  QImage img(360, 200, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  gc.TextColor = vgr::MakeRGB(0, 0, 0);
  gc.InkColor = vgr::MakeRGB(255, 0, 0);
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  std::int32_t y = 4;
  for (const char* face : faces) {
    vgr::HFONT font = Face(face, -13);
    gc.Font = font;
    for (std::size_t j = 0; j < std::size(justify); ++j) {
      gc.TextJustify = justify[j];
      const std::int32_t ax = 10 + static_cast<std::int32_t>(j) * 120 + (j == 1 ? 50 : j == 2 ? 100 : 0);
      const std::int32_t ay = y + (j == 1 ? 8 : j == 2 ? 16 : 0);
      vgr::Plot(ax, ay);
      vgr::OutTextXY(ax, ay, 0xFFFF, "Žluťoučký"_cz);
    }
    vgr::ReleaseFont(font);
    y += 30;
  }
  vgr::HFONT turned = Face("Arial", -14, 450);
  gc.Font = turned;
  gc.TextJustify = vgr::tjLeft | vgr::tjTop;
  vgr::OutTextXY(20, 190, 0xFFFF, "Otočený řádek"_cz);
  gc.Font = vgr::DefaultFont();
  gc.TextJustify = vgr::tjCenter;
  vgr::OutParagraph(180, 130, 160, 60, 0xFFFF, "Text zalomený do odstavce po slovech."_cz);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  vgr::ReleaseFont(turned);
  if (UpdateGoldens()) {
    ASSERT_TRUE(vtest::SavePng(img, Golden("text")));
    return;
  }
  const QImage want = vtest::LoadPng(Golden("text"));
  ASSERT_FALSE(want.isNull());
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(img, want, kTextChannelDiff, kTextShare, &differ)) << differ << " pixels differ";
}

}  // namespace
