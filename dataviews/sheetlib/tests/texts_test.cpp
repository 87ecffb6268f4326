// The library's texts and icons: the texts are code page 1250 as written,
// every icon resource gives a plain and a grey form.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

#include "qk/cp1250.h"
#include "sheetlib/sheetview.h"
#include "sheetlib/texts.h"
#include "views/vgr.h"

namespace sheetlib_test {
namespace {

TEST(SheetTexts, TextsAndIcons) {
  sheetlib::Init_();
  EXPECT_STREQ(sheetlib_::_Black, "černá"_cz);
  EXPECT_STREQ(sheetlib_::_SetSelFontForAllColumns, "Nastavit zvolené písmo pro všechny sloupce?"_cz);
  EXPECT_EQ(std::strlen(sheetlib_::_FrameSunken), 9u);  // one byte a character
  const vgr::TIcon icons[][2] = {
      {sheetlib_::PiconColumnDefaultWidth, sheetlib_::GiconColumnDefaultWidth},
      {sheetlib_::PiconColumnOptimalWidth, sheetlib_::GiconColumnOptimalWidth},
      {sheetlib_::PiconColumnAlignLeft, sheetlib_::GiconColumnAlignLeft},
      {sheetlib_::PiconColumnAlignRight, sheetlib_::GiconColumnAlignRight},
      {sheetlib_::PiconRedCheck, sheetlib_::GiconRedCheck},
      {sheetlib_::PiconBlack, sheetlib_::GiconBlack},
      {sheetlib_::PiconLGray, sheetlib_::GiconLGray},
      {sheetlib_::PiconWhite, sheetlib_::GiconWhite},
  };
  for (const auto& pair : icons) {
    ASSERT_NE(pair[0], nullptr);
    ASSERT_NE(pair[1], nullptr);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(pair[0], w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
  }
  // The grey form is lighter than the plain one.
  const vgr::TImage* plain = vgr::IconImage(sheetlib_::PiconBlack);
  const vgr::TImage* grey = vgr::IconImage(sheetlib_::GiconBlack);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(grey, nullptr);
  EXPECT_NE(*plain, *grey);
}

}  // namespace
}  // namespace sheetlib_test
