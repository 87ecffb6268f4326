// Colours and fonts as text: the colour table both ways, and font
// descriptions read back as stock fonts or made fonts, with and without
// the character set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "views/vgr.h"
#include "views/vgrtext.h"
#include "views/view.h"

namespace {

TEST(GrText, ColourTable) {
  EXPECT_STREQ("lgreen", vgr::ColorTableName(0x00FF00));
  EXPECT_STREQ("blue", vgr::ColorTableName(0x7F0000));
  EXPECT_EQ(nullptr, vgr::ColorTableName(0x123456));
  vgr::TColor c = 1;
  ASSERT_TRUE(vgr::ColorFromTableName(" LMagenta ", c));
  EXPECT_EQ(0xFF00FFu, c);
  EXPECT_FALSE(vgr::ColorFromTableName("pink", c));
  EXPECT_EQ(0xFF00FFu, c);
}

TEST(GrText, FontDescriptionsBothWays) {
  ASSERT_TRUE(view::Init_());
  EXPECT_EQ(nullptr, vgr::FontFromDescription("  "));
  EXPECT_EQ("", vgr::FontDescription(nullptr));
  struct Case {
    const char* text;
    const char* written;          // with the character set
    const char* writtenWithout;   // without it
  };
  const Case cases[] = {
      {"'Arial', 9, bolditalic", "'Arial (EASTEUROPE)', 9, bolditalic", "'Arial', 9, bolditalic"},
      {"'Courier New (BALTIC)', 11, normal", "'Courier New (BALTIC)', 11, normal", "'Courier New', 11, normal"},
      {"'Arial', 12, bold, italic", "'Arial (EASTEUROPE)', 12, bolditalic", "'Arial', 12, bolditalic"},
  };
  for (const Case& c : cases) {
    vgr::HFONT f = vgr::FontFromDescription(c.text);
    ASSERT_NE(nullptr, f) << c.text;
    EXPECT_EQ(c.written, vgr::FontDescription(f)) << c.text;
    EXPECT_EQ(c.writtenWithout, vgr::FontDescription(f, false)) << c.text;
    vgr::ReleaseFont(f);
  }
  // A stock face and size gives the framework's font of that family (its
  // own face); FIXED only at 12 normal.
  auto described = [](vgr::HFONT f) {
    std::string d = vgr::FontDescription(f);
    vgr::ReleaseFont(f);
    return d;
  };
  vgr::TFontInfo stock;
  stock.Family = vgr::ffTimes;
  stock.Size = 14;
  stock.Style = vgr::fsBold;
  const std::string times = described(vgr::GetFont(stock));
  EXPECT_EQ(times, described(vgr::FontFromDescription("'times', 14, bold")));
  EXPECT_EQ(std::string::npos, times.find("'times"));
  stock.Family = vgr::ffFixed;
  stock.Size = 12;
  stock.Style = vgr::fsNormal;
  EXPECT_EQ(described(vgr::GetFont(stock)), described(vgr::FontFromDescription("FIXED, 12, normal")));
  EXPECT_EQ(0u, described(vgr::FontFromDescription("'FIXED', 10, normal")).find("'FIXED"));
}

}  // namespace
