// Cell styles: the default style, handles, names and hot keys, the font
// style counts, the chunk "t002" against its golden, damaged chunks, and
// the settings text form.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/gr_const.h"
#include "dv_grid/styles.h"
#include "grid_test.h"
#include "qk/cp1250.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vini.h"

namespace {

using gridtest::TBytes;

// Starts from CDefaultStyle but replaces its font 0xFFFF with handle 0 unless a font is given. The
// name field is cleared to its end because TextForm compares whole TStyle structures with memcmp,
// where bytes left behind a shorter name would count as a difference. strcpy needs room for the
// name and its terminator; the longest name passed here has 32 characters.
sw_dta::TStyle Style(const char* name, std::uint16_t font = 0) {
  sw_dta::TStyle s = sw_dta::CDefaultStyle;
  std::memset(s.name, 0, sizeof s.name);
  std::strcpy(s.name, name);
  s.font = font;
  return s;
}

class Styles : public ::testing::Test {
 protected:
  // The style list counts Standard's font in the font list as soon as it is set up, so the fonts
  // are initialised first and torn down last.
  void SetUp() override {
    fonts.Init();
    list.Init(&fonts);
  }
  void TearDown() override {
    list.Done();
    fonts.Done();
  }
  gr_dta::CFontList fonts;
  sw_dta::CStyleList list;
};

TEST_F(Styles, AFreshListHoldsStandard) {
  EXPECT_EQ(1u, list.CountStyles());
  ASSERT_NE(nullptr, list.FindIndex(0));
  EXPECT_STREQ("Standard", list.FindIndex(0)->style.name);
  EXPECT_EQ(0u, list.hotKeys[0]);
  for (std::uint32_t k = 1; k < sw_dta::kHotKeys; ++k) EXPECT_EQ(sw_dta::kNoStyle, list.hotKeys[k]);
  EXPECT_EQ(0xFFFF, sw_dta::CDefaultStyle.font);
  EXPECT_EQ(0xFFFFFFu, sw_dta::CDefaultStyle.paper.paperColor);
  EXPECT_EQ(1, sw_dta::CDefaultStyle.numberFormat);
  EXPECT_EQ(0, list.FindIndex(0)->style.font);  // the font list's default font
  EXPECT_EQ(1u, fonts.Default()->styleCount);
  // The first argument is the length of the name without its terminator, and the lookup ignores
  // case.
  EXPECT_EQ(list.FindIndex(0), list.FindName(8, "standard"));
}

TEST_F(Styles, CopyToComboListsTheStylesByHandleAndSelectsTheFirst) {
  ASSERT_TRUE(view::Init_());
  const std::string longest(32, 'x');
  ASSERT_TRUE(list.AppendStyle(Style("Nadpis")));
  ASSERT_TRUE(list.AppendStyle(Style(longest.c_str())));
  ASSERT_TRUE(list.AppendStyle(Style("Součet"_cz)));
  // Handles are now 0 Standard, 1 Nadpis, 2 the long name and 3 Součet. Freeing 1 for the next
  // style makes the order by handle differ from the order of appending, so the rows below can tell
  // the two apart.
  list.DeleteStyleIndex(1);
  ASSERT_TRUE(list.AppendStyle(Style("Poznámka"_cz)));  // takes handle 1 again
  vcont::CComboBox combo;
  combo.Init(vcore::TRect{0, 0, 120, 20});
  // An entry from earlier use of the box: the count of 4 below, not 5, shows that the copy
  // replaces the old contents.
  combo.AddString("stará"_cz);
  combo.ListUpdated();
  list.CopyToCombo(&combo);
  ASSERT_EQ(4, combo.Count());
  EXPECT_EQ("Standard", combo.GetString(1));
  EXPECT_EQ("Poznámka"_cz, combo.GetString(2));
  EXPECT_EQ(longest, combo.GetString(3));
  EXPECT_EQ("Součet"_cz, combo.GetString(4));
  EXPECT_EQ(1, combo.GetSelIndex());
  EXPECT_EQ("Standard", combo.GetText());
  list.CopyToCombo(nullptr);  // no box, nothing to do
}

TEST_F(Styles, HandlesNamesAndTheCurrentStyle) {
  ASSERT_TRUE(list.AppendStyle(Style("A")));
  ASSERT_TRUE(list.AppendStyle(Style("B")));
  ASSERT_TRUE(list.AppendStyle(Style("C")));
  EXPECT_FALSE(list.AppendStyle(Style("b")));  // names unique without regard to case
  // A, B and C hold the handles 1 to 3, so this removes B and leaves a gap that D fills; E then
  // finds 0 to 3 taken and gets 4.
  list.DeleteStyleIndex(2);
  EXPECT_EQ(list.FindIndex(0), list.currentElem);  // Standard is current again
  ASSERT_TRUE(list.AppendStyle(Style("D")));
  EXPECT_EQ(2u, list.currentHandle);  // 0, 1 and 3 in use
  ASSERT_TRUE(list.AppendStyle(Style("E")));
  EXPECT_EQ(4u, list.currentHandle);
  list.SetStyleIndex(3);
  EXPECT_STREQ("C", list.current.name);
  list.SetStyleIndex(3);
  EXPECT_STREQ("C", list.current.name);
  // An unknown handle selects Standard instead of keeping C current.
  list.SetStyleIndex(77);
  EXPECT_STREQ("Standard", list.current.name);
  EXPECT_EQ(0u, list.currentHandle);
  // Standard can be removed neither by handle nor by name, whatever the case of the letters.
  list.DeleteStyleIndex(0);
  list.DeleteStyleName(8, "STANDARD");
  EXPECT_NE(nullptr, list.FindIndex(0));
  list.SetStyleName(1, "e");
  EXPECT_EQ(4u, list.currentHandle);
  // current is a working copy: the edit reaches the stored element of handle 4 only through
  // PutStyle.
  list.current.textColor = 0x0000FF;
  list.PutStyle();
  EXPECT_EQ(0x0000FFu, list.FindIndex(4)->style.textColor);
  sw_dta::CStyleList copy;
  copy.CopyData(list);
  EXPECT_EQ(list.CountStyles(), copy.CountStyles());
  EXPECT_STREQ("Standard", copy.standardElem->style.name);
}

TEST_F(Styles, FontStyleCountsFollowTheStyles) {
  const std::uint32_t arial = fonts.PackedFont("Arial", 12, 0);
  const std::uint32_t times = fonts.PackedFont("Times New Roman", 12, 0);
  ASSERT_TRUE(list.AppendStyle(Style("A", static_cast<std::uint16_t>(arial))));
  EXPECT_EQ(1u, fonts.FindIndex(arial)->styleCount);
  list.ChangeStyle(Style("a", static_cast<std::uint16_t>(times)));
  EXPECT_EQ(1u, fonts.FindIndex(times)->styleCount);
  // Asked by name, because the font list's FindIndex answers a handle that is gone with the
  // default font's element, not with null. The name key is the size in three digits, an underscore
  // and the font name.
  EXPECT_EQ(nullptr, fonts.FindName("012_Arial"));  // nothing uses it any more
  list.DeleteStyleName(1, "A");
  EXPECT_EQ(nullptr, fonts.FindName("012_Times New Roman"));
}

// Expects a list holding only Standard, so that the new style gets handle 1, the value put into
// the hot key below.
sw_dta::CStyleList& Sample(sw_dta::CStyleList& list) {
  sw_dta::TStyle s = Style("Nadpis", 0);
  s.mask = 0x23;
  s.justify = 0x24;
  s.textColor = 0x0000C0;
  s.borders.side[1] = {1, 2, 0x112233, 3, 17};
  std::memcpy(s.paper.pattern, "\x55\xAA\x55\xAA\x55\xAA\x55\xAA", 8);
  s.paper.styleWord2[0] = 0x1234;
  s.numberFormat = 0x0301;
  list.AppendStyle(s);
  list.hotKeys[1] = 1;
  return list;
}

TEST_F(Styles, ChunkMatchesItsGoldenAndReadsBack) {
  gridtest::TFolder dir("dv_grid_t002");
  Sample(list);
  // The chunk has 52 bytes before the styles (id 4, end field 4, 40 more, count 4) and 133 for
  // each style: 318 bytes for the two here.
  EXPECT_EQ(52u + 2 * 133u, list.DocSize());
  const TBytes bytes = gridtest::WriteThroughFile(dir.Path("t002.bin"), [&](sw_dlg::CBFileStream& s) {
    // A failed assertion leaves only this lambda; the test goes on with whatever was written.
    ASSERT_TRUE(list.SaveDoc(s, nullptr));
  });
  EXPECT_EQ(list.DocSize(), bytes.size());
  gridtest::ExpectGolden("t002.bin", bytes);
  gridtest::ReadThroughFile(dir.Path("t002.bin"), [&](sw_dlg::CBFileStream& s) {
    // SaveDoc writes the four-byte id, while OpenDoc starts behind it.
    s.Seek(4);
    sw_dta::CStyleList back;
    back.Init(nullptr);
    ASSERT_TRUE(back.OpenDoc(s, gr_const::kDocVersion));
    EXPECT_EQ(bytes.size(), s.GetPos());
    ASSERT_EQ(2u, back.CountStyles());
    const sw_dta::TStyle& a = list.FindIndex(1)->style;
    const sw_dta::TStyle& b = back.FindIndex(1)->style;
    EXPECT_EQ(0, std::memcmp(&a, &b, offsetof(sw_dta::TStyle, paper) + 20));  // up to the paper's two words
    EXPECT_EQ(0x34, b.paper.styleWord2[0]);  // of which only the low bytes are stored
    EXPECT_EQ(a.textColor, b.textColor);
    EXPECT_EQ(a.numberFormat, b.numberFormat);
    EXPECT_EQ(1u, back.hotKeys[1]);
  });
  // A longer chunk of a later version is skipped to its end; a handle given
  // twice keeps the later style; a count past the end is refused.
  TBytes longer = bytes;
  longer.insert(longer.end(), 20, 0xCC);
  // Raises the low byte of the end field to cover the 20 added bytes: 318 is 0x13E, and 0x3E + 20
  // = 0x52 gives no carry into the next byte.
  longer[4] += 20;
  TBytes twice = bytes;
  // Offset 185, where the second style's record begins with its handle.
  const std::size_t second = 4 + 4 + 40 + 4 + 133;
  twice[second] = 0;  // both styles handle 0
  TBytes many = bytes;
  // The count lies at 4 + 4 + 40 = 48. Nine styles would need 1197 bytes, but only 266 follow.
  many[48] = 9;
  gridtest::TMemory a(longer);
  a.Seek(4);
  sw_dta::CStyleList l;
  l.Init(nullptr);
  ASSERT_TRUE(l.OpenDoc(a, gr_const::kDocVersion));
  EXPECT_EQ(longer.size(), a.GetPos());
  gridtest::TMemory b(twice);
  b.Seek(4);
  // The same list is read into again: one style instead of the earlier two shows that opening
  // replaces the old contents.
  ASSERT_TRUE(l.OpenDoc(b, gr_const::kDocVersion));
  EXPECT_EQ(1u, l.CountStyles());
  EXPECT_STREQ("Nadpis", l.current.name);
  gridtest::TMemory c(many);
  c.Seek(4);
  EXPECT_FALSE(l.OpenDoc(c, gr_const::kDocVersion));
  EXPECT_EQ(1u, l.CountStyles());
}

TEST_F(Styles, TextForm) {
  gridtest::TFolder dir("dv_grid_styles_ini");
  Sample(list);
  char text[1024];
  sw_dta::CStyleList::StyleToText(list.FindIndex(1)->style, text);
  // The fields mix bases: mask, justify, colours and pattern are hexadecimal, the others decimal,
  // so 0x1234 appears as 4660 and 0x0301 as 769. The pattern bytes 55 AA 55 AA are taken as a
  // little-endian 32-bit word, AA55AA55.
  EXPECT_STREQ("Nadpis,23,0,0,24,0,0,0,0,0,1,2,112233,3,17,0,0,0,0,0,0,0,0,0,0,FFFFFF,FFFFFF,AA55AA55,AA55AA55,4660,0,C0,769",
               text);
  const sw_dta::TStyle back = sw_dta::CStyleList::StyleFromText(text);
  // Unlike the chunk, the text keeps the whole of styleWord2, so the complete structure can be
  // compared.
  EXPECT_EQ(0, std::memcmp(&back, &list.FindIndex(1)->style, sizeof back));  // the format as decimal
  // Missing fields do not all take CDefaultStyle's values: the paper colours become white, but the
  // number format becomes 0, not 1.
  const sw_dta::TStyle few = sw_dta::CStyleList::StyleFromText("Kratky,1,x");
  EXPECT_EQ(1u, few.mask);
  EXPECT_EQ(0, few.font);  // does not parse
  EXPECT_EQ(0xFFFFFFu, few.paper.paperColor);
  EXPECT_EQ(0xFFFFFFu, few.paper.patternColor);
  EXPECT_EQ(0, few.numberFormat);
  const std::string file = dir.Path("styles.ini");
  vcore::CIniScanner ini;
  ASSERT_TRUE(ini.Open(std::uint32_t(file.size()), file.c_str()));
  ASSERT_TRUE(list.SaveIniSection(ini, 6, "Styles", nullptr));
  ASSERT_TRUE(ini.Save());
  gridtest::ExpectGolden("styles.ini", gridtest::ReadBytes(file));
  gr_dta::CFontList fonts2;
  fonts2.Init();
  sw_dta::CStyleList again;
  again.Init(&fonts2);
  ASSERT_TRUE(again.OpenIniSection(ini, 6, "Styles"));
  EXPECT_EQ(2u, again.CountStyles());
  EXPECT_EQ(0x0301, again.FindIndex(1)->style.numberFormat);
  EXPECT_EQ(17u, again.FindIndex(1)->style.borders.side[1].third);
  // Init counted one use for the first Standard. Reading releases it and adds one each for the new
  // Standard and Nadpis, giving 2; a missed release would give 3.
  EXPECT_EQ(2u, fonts2.Default()->styleCount);  // both styles; the replaced Standard's count moved
  again.Done();
  fonts2.Done();
  ini.Done();
}

}  // namespace
