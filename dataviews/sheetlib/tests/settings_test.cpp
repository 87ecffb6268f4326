// The sheet's stored settings under a temporary user registry: a fresh
// sheet writes nothing, a changed sheet read into a sheet described again
// gets all of it back, the keep flags, colour words and numbers, a table
// expanded without its owner, machine names, and the font descriptions
// (with the face's closing quote and the resolution) read back.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "../src/settings_text.h"
#include "test_sheet.h"
#include "utilkit/regscan.h"
#include "views/vscreen.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;
namespace fs = std::filesystem;

constexpr char kKey[] = "Software\\Quorvik\\SheetTest";
// Names are passed with the index of their last character, not their length: sizeof counts the
// terminator too, so two are taken off. "Software\None" has 13 characters and is passed with 12.
constexpr qk::DWORD kKeyHigh = sizeof kKey - 2;

// The tests share one registry key on disk, so SetUp empties it before each of them; otherwise
// values put there by one test would be read by the next.
class SheetSettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the directory name keeps test programs that run at the same time from
    // sharing a registry.
    const fs::path home = fs::path(::testing::TempDir()) / ("qk_sheetlib_settings_" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
  }
  // Length 0 and an empty machine name mean the local registry; a name given here makes the call
  // fail, as the first test checks.
  static bool Write(TestSheet* s) { return s->RegistryWriteSettings(0, "", kKeyHigh, kKey, w32::HKEY_CURRENT_USER); }
  static bool Read(TestSheet* s) { return s->RegistryReadSettings(0, "", kKeyHigh, kKey, w32::HKEY_CURRENT_USER); }
  // Writes one text value below the key (section "" is the key itself).
  static void Put(const std::string& section, const std::string& name, const std::string& text) {
    vscan::CRegScannerA r;
    ASSERT_TRUE(r.Create(0, nullptr, kKeyHigh, kKey, w32::HKEY_CURRENT_USER));
    // An empty section must skip this call, since size() - 1 would wrap round to a huge index. The
    // value name has no such check and must not be empty.
    if (!section.empty()) {
      ASSERT_TRUE(r.CreateSection(qk::DWORD(section.size() - 1), section.c_str()));
    }
    // The name goes with its last index, but the text with its full length.
    ASSERT_TRUE(r.SetKeyStr(qk::DWORD(name.size() - 1), name.c_str(), qk::DWORD(text.size()), text.c_str()));
    r.Done();
  }
  // Like Put, but stores a number, which is how a table's "expanded" value is kept.
  static void PutCard(const std::string& section, const std::string& name, qk::DWORD value) {
    vscan::CRegScannerA r;
    ASSERT_TRUE(r.Create(0, nullptr, kKeyHigh, kKey, w32::HKEY_CURRENT_USER));
    if (!section.empty()) {
      ASSERT_TRUE(r.CreateSection(qk::DWORD(section.size() - 1), section.c_str()));
    }
    ASSERT_TRUE(r.SetKeyCard(qk::DWORD(name.size() - 1), name.c_str(), value));
    r.Done();
  }
  // A text value below the key ("" when there is none).
  static std::string Get(const std::string& section, const std::string& name) {
    // Section and name must both be non-empty here, because size() - 1 is taken of each. Init is
    // used instead of Create, so a lookup does not make the key, and the && chain stops at the
    // first step that fails. A stored empty text looks the same as a missing one.
    vscan::CRegScannerA r;
    char text[512] = {};
    const bool got = r.Init(0, nullptr, kKeyHigh, kKey, w32::HKEY_CURRENT_USER) &&
                     r.SetSection(qk::DWORD(section.size() - 1), section.c_str()) &&
                     r.GetKeyStr(qk::DWORD(name.size() - 1), name.c_str(), sizeof text - 1, text);
    r.Done();
    return got ? text : "";
  }
  static void Clear() {
    vscan::CRegScannerA r;
    if (r.Create(0, nullptr, kKeyHigh, kKey, w32::HKEY_CURRENT_USER)) r.ClearSection(0, nullptr);
    r.Done();
  }
  // A key that cannot be opened counts as empty. Otherwise the first entry is asked for in both
  // modes of EnumKey, and neither may find one.
  static bool KeyEmpty() {
    vscan::CRegScannerA r;
    if (!r.Init(0, nullptr, kKeyHigh, kKey, w32::HKEY_CURRENT_USER)) return true;
    char name[256];
    const bool empty = !r.EnumKey(sizeof name, name, true, 0) && !r.EnumKey(sizeof name, name, false, 0);
    r.Done();
    return empty;
  }
  void SetUp() override {
    sheetlib::Init_();
    Clear();
  }
};

TEST_F(SheetSettings, FreshSheetWritesNothingAndMachinesAreRefused) {
  auto s = NewTreeSheet();
  // The tree sheet hides its third column after describing it: here it is
  // taken as described hidden.
  s->C(kRoot, 3)->DescribedState = s->C(kRoot, 3)->State;
  Put("", "stale", "value");  // the key is emptied first
  EXPECT_TRUE(Write(s.get()));
  // This proves two things at once: nothing was written for the unchanged sheet, and the stale
  // value put there before was removed.
  EXPECT_TRUE(KeyEmpty());
  EXPECT_FALSE(s->RegistryWriteSettings(6, "server", kKeyHigh, kKey, w32::HKEY_CURRENT_USER));
  EXPECT_FALSE(s->RegistryReadSettings(6, "server", kKeyHigh, kKey, w32::HKEY_CURRENT_USER));
  EXPECT_FALSE(s->RegistryReadSettings(0, "", 12, "Software\\None", w32::HKEY_CURRENT_USER));
}

TEST_F(SheetSettings, ChangedSheetRestoredInSheetDescribedAgain) {
  auto s = NewTreeSheet();
  // From here on the sheet is given values that differ from a freshly described one, so that a
  // value lost in writing or reading shows up in the second sheet.
  s->Options = soDefault | soOneSubTable;
  s->CellEffect = ceRaised;
  vgr::TGContext* gc = s->GetPGContext(s->GCKind);
  gc->InkColor = 0x112233;
  gc->PaperColor = 0xBFBFBF;
  gc->TShadow = 0x7F7F7F;
  gc->BShadow = 0xFFFFFF;
  s->BorderColor = 0x445566;
  vgr::TFontInfoEx info;
  std::strcpy(info.FaceName, "Arial");
  info.Height = -16;
  info.Weight = vgr::fwBold;
  vgr::HFONT arial = vgr::GetFontEx(info);
  s->T(kRoot)->TextGC.Font = arial;
  s->T(kRoot)->TextGC.TextColor = 0x0000FF;
  s->ExpandTable(kSubB);
  CColumnListElem* name = s->C(kRoot, 1);
  name->Mode = cmUser;
  name->UserWidth = 77;
  name->Align = alRight;
  name->TextColor = 0x123456;
  name->Font = vgr::FixedFont();
  s->C(kRoot, 2)->Mode = cmMaximal;
  s->C(kRoot, 2)->IconAlign = alCenter | alVCenter;
  s->C(kSubB, 2)->State |= csHidden;
  s->PrepareSheet();
  ASSERT_TRUE(s->SelTableCell(kSubB, 2, 1));
  ASSERT_TRUE(Write(s.get()));
  EXPECT_FALSE(KeyEmpty());
  // The texts as written: the table's font with its character set (16
  // pixels at 96 dots per inch are 12 points), and the changed columns'
  // items in their order, the font last; a colour of no name as its number.
  EXPECT_EQ("'Arial (EASTEUROPE)', 12, bold", Get("1", "font"));
  // Which face stands behind the fixed font depends on the machine, so its name is asked for
  // instead of being written into the expected text.
  vgr::TFontInfoEx fixedFont;
  ASSERT_TRUE(vgr::GetFontInfoEx(vgr::FixedFont(), fixedFont));
  // The items are visibility, mode, width, text alignment, icon alignment, text colour and font.
  // The width is there because the mode is "user"; 1193046 is 0x123456 in decimal.
  EXPECT_EQ("true, user, 77, right, left, 1193046, " + sheetlib_::FontDescription(vgr::FixedFont()),
            Get("1\\columns", "Name"));
  // rfind with position 0 tests for a beginning. It checks the quoted face and the following
  // character set without relying on FontDescription, which built the expected text above.
  EXPECT_EQ(0u, Get("1\\columns", "Name").rfind("true, user, 77, right, left, 1193046, '" +
                                                 std::string(fixedFont.FaceName) + " (", 0));
  // A mode other than "user" has no width item, so the alignment follows the mode directly and the
  // list has six items instead of seven.
  EXPECT_EQ("true, maximal, left, center, default, default", Get("1\\columns", "Node"));
  // The section is the table's handle in hexadecimal, here "B", and the value name is the column's
  // title. The leading "false" is the hidden state.
  EXPECT_EQ("false, default, left, left, default, default", Get("B\\columns", "B"));

  // The second sheet is described in the same way and not changed by hand, so whatever differs
  // from a fresh sheet must have come from the registry.
  auto r = NewTreeSheet();
  ASSERT_TRUE(Read(r.get()));
  EXPECT_EQ(r->Options, s->Options);
  EXPECT_EQ(r->CellEffect, ceRaised);
  const vgr::TGContext* rgc = r->GetPGContext(r->GCKind);
  EXPECT_EQ(rgc->InkColor, 0x112233u);
  EXPECT_EQ(rgc->PaperColor, 0xBFBFBFu);
  EXPECT_EQ(rgc->TShadow, 0x7F7F7Fu);
  EXPECT_EQ(rgc->BShadow, 0xFFFFFFu);
  EXPECT_EQ(r->BorderColor, 0x445566u);
  vgr::TFontInfoEx got;
  ASSERT_TRUE(vgr::GetFontInfoEx(r->T(kRoot)->TextGC.Font, got));
  EXPECT_STREQ(got.FaceName, "Arial");
  EXPECT_EQ(got.Height, -16);
  EXPECT_EQ(got.Weight, vgr::fwBold);
  EXPECT_EQ(r->T(kRoot)->TextGC.TextColor, 0x0000FFu);
  EXPECT_TRUE(r->IsTableExpanded(kSubB));
  EXPECT_FALSE(r->IsTableExpanded(kSubA));
  const CColumnListElem* rn = r->C(kRoot, 1);
  EXPECT_EQ(rn->Mode, cmUser);
  EXPECT_EQ(rn->UserWidth, 77);
  // The width in use follows the restored user width although the test does not call PrepareSheet
  // after reading.
  EXPECT_EQ(rn->Width, 77);
  // Only the horizontal bits are compared, because the alignment words can carry vertical bits
  // such as alVCenter as well.
  EXPECT_EQ(rn->Align & (alLeft | alCenter | alRight), qk::DWORD(alRight));
  EXPECT_EQ(rn->TextColor, 0x123456u);
  ASSERT_TRUE(vgr::GetFontInfoEx(rn->Font, got));
  vgr::TFontInfoEx fixed;
  ASSERT_TRUE(vgr::GetFontInfoEx(vgr::FixedFont(), fixed));
  EXPECT_STREQ(got.FaceName, fixed.FaceName);
  EXPECT_EQ(got.Height, fixed.Height);
  EXPECT_EQ(r->C(kRoot, 2)->Mode, cmMaximal);
  EXPECT_EQ(r->C(kRoot, 2)->IconAlign & (alLeft | alCenter | alRight), qk::DWORD(alCenter));
  EXPECT_TRUE(r->C(kSubB, 2)->IsHidden());
  EXPECT_TRUE(r->C(kRoot, 3)->IsHidden());
  DWORD t = 0, row = 0, col = 0;
  r->GetSelInfo(t, row, col);
  EXPECT_EQ(t, kSubB);
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(col, 1u);
  EXPECT_TRUE(r->T(kSubB)->Status & tsCell);

  // Written again, the restored sheet stores the same values.
  ASSERT_TRUE(Write(r.get()));
  // Writing empties the key first, so this third sheet sees what the restored sheet stored and not
  // leftovers of the first one.
  auto again = NewTreeSheet();
  ASSERT_TRUE(Read(again.get()));
  EXPECT_EQ(again->C(kRoot, 1)->UserWidth, 77);
  EXPECT_TRUE(again->IsTableExpanded(kSubB));
  vgr::ReleaseFont(arial);
}

TEST_F(SheetSettings, ColumnItemsFallBackAndKeepFlags) {
  auto s = NewSheet();
  s->DescribeTable(0x2AB, kNoHandle, tfDefault, kDefaultColor);
  // Described with a user width of 30 and both keep flags, so the stored "false, user, 250" must
  // have no effect while the items after it still apply.
  s->Column(0x2AB, "kept", cmOptimal, cfKeepMode | cfKeepVisibility, 0, 30);
  s->Column(0x2AB, "gray");
  s->Column(0x2AB, "number");
  s->Column(0x2AB, "word", cmMinimal);
  s->Column(0x2AB, "short", cmOptimal);
  s->rows[0x2AB] = 2;
  const std::string cols = "2AB\\columns";
  Put(cols, "kept", "false, user, 250, center, right, lgray, default");
  // Words are read without regard to case, and "optimal" takes no width, so CENTER is already the
  // text alignment.
  Put(cols, "gray", "TRUE, optimal, CENTER, left, LGray, default");
  // The leading zero does not make the width octal: 0120 is read as 120, not as 80.
  Put(cols, "number", "true, user, 0120, right, right, 1193046, default");
  Put(cols, "word", "maybe, sideways, up, down, purple, default");
  // The list breaks off at a width that is no number. The mode then becomes cmDefault, neither the
  // stored "user" nor the described cmOptimal.
  Put(cols, "short", "true, user, wide");
  ASSERT_TRUE(Read(s.get()));
  const CColumnListElem* kept = s->C(0x2AB, 1);
  EXPECT_EQ(kept->Mode, cmOptimal);  // flag 21: mode and width items skipped
  EXPECT_EQ(kept->UserWidth, 30);
  EXPECT_FALSE(kept->IsHidden());
  EXPECT_EQ(kept->Align & (alLeft | alCenter | alRight), qk::DWORD(alCenter));
  EXPECT_EQ(kept->IconAlign & (alLeft | alCenter | alRight), qk::DWORD(alRight));
  EXPECT_EQ(kept->TextColor, 0xBFBFBFu);
  EXPECT_EQ(s->C(0x2AB, 2)->TextColor, 0xBFBFBFu);
  EXPECT_EQ(s->C(0x2AB, 2)->Mode, cmOptimal);
  EXPECT_EQ(s->C(0x2AB, 3)->TextColor, 0x123456u);
  EXPECT_EQ(s->C(0x2AB, 3)->UserWidth, 120);
  const CColumnListElem* word = s->C(0x2AB, 4);
  EXPECT_EQ(word->Mode, cmMinimal);  // an unknown mode leaves it
  EXPECT_EQ(word->Align & (alLeft | alCenter | alRight), qk::DWORD(alLeft));
  EXPECT_EQ(word->TextColor, kDefaultColor);  // another word: -1
  EXPECT_FALSE(word->IsHidden());
  EXPECT_EQ(s->C(0x2AB, 5)->Mode, cmDefault);  // "user" without a number
}

TEST_F(SheetSettings, ExpandedWithoutOwnerAndBadTableValues) {
  auto s = NewTreeSheet();
  s->DescribeTable(0x30, 0x99, tfDefault, kDefaultColor);  // its owner does not exist
  PutCard("30", "expanded", 1);
  // Nothing in this description can be used: the face is unknown, the size does not fit 32 bits
  // and the weight is no known word. The table must end up with the default font.
  Put("1", "font", "'No Such Face Anywhere', 99999999999, heavy");
  PutCard("A", "expanded", 1);
  Put("", "stray", std::string(2000, 'x'));
  // Reading succeeds as a whole despite the bad values: the table without an owner stays closed,
  // and sub-table A, whose value is good, still opens.
  ASSERT_TRUE(Read(s.get()));
  EXPECT_FALSE(s->IsTableExpanded(0x30));
  EXPECT_TRUE(s->IsTableExpanded(kSubA));
  EXPECT_EQ(s->T(kRoot)->TextGC.Font, vgr::DefaultFont());
}

TEST(SheetSettingTexts, FontDescriptionsReadBack) {
  sheetlib::Init_();
  struct Case {
    const char* face;
    std::int32_t height;
    std::int32_t weight;
    bool italic;
  };
  // The heights survive a conversion to whole points at 96 dots per inch. For example, 13 pixels
  // are 9.75 points, rounded to 10, and 10 points are 13.33 pixels, which is 13 again.
  for (const Case& c : {Case{"Arial", -13, vgr::fwNormal, false}, Case{"Times New Roman", -16, vgr::fwBold, true},
                        Case{"Courier New", -19, vgr::fwNormal, true}, Case{"Arial", -24, vgr::fwSemiBold, true}}) {
    SCOPED_TRACE(c.face);
    vgr::TFontInfoEx info;
    std::strcpy(info.FaceName, c.face);
    info.Height = c.height;
    info.Weight = c.weight;
    info.Italic = c.italic;
    vgr::HFONT font = vgr::GetFontEx(info);
    const std::string text = sheetlib_::FontDescription(font);
    vgr::HFONT back = sheetlib_::FontFromDescription(text.c_str(), text.size());
    vgr::TFontInfoEx got;
    ASSERT_TRUE(vgr::GetFontInfoEx(back, got)) << text;
    EXPECT_STREQ(got.FaceName, c.face) << text;
    EXPECT_EQ(got.Height, c.height) << text;
    EXPECT_EQ(got.Weight, c.weight) << text;
    EXPECT_EQ(got.Italic, c.italic ? 1 : 0) << text;
    vgr::ReleaseFont(back);
    vgr::ReleaseFont(font);
  }
  // A face without a character set keeps no closing quote; a size with its
  // resolution is converted with it.
  const std::string plain = "'Arial', 10 (120), bold";
  vgr::TFontInfoEx got;
  vgr::HFONT read = sheetlib_::FontFromDescription(plain.c_str(), plain.size());
  ASSERT_TRUE(vgr::GetFontInfoEx(read, got));
  vgr::ReleaseFont(read);
  EXPECT_STREQ(got.FaceName, "Arial");
  // 10 points at 120 dots per inch are 10 * 120 / 72 = 16.67 pixels, rounded to 17; at 96 dots
  // they would be 13. The negative sign marks a character height.
  EXPECT_EQ(got.Height, -17);
  // "default" and an empty text both give a null handle instead of a font.
  EXPECT_EQ(sheetlib_::FontFromDescription("default", 7), nullptr);
  EXPECT_EQ(sheetlib_::FontFromDescription("", 0), nullptr);
  // A stock font by its family name.
  const std::string stock = "'SWISS', 12, bold";
  vgr::TFontInfo want;
  want.Family = vgr::ffSwiss;
  want.Size = 12;
  want.Style = vgr::fsBold;
  vgr::TFontInfo stockInfo;
  read = sheetlib_::FontFromDescription(stock.c_str(), stock.size());
  ASSERT_TRUE(vgr::GetFontInfo(read, stockInfo));
  vgr::ReleaseFont(read);
  EXPECT_EQ(stockInfo.Family, want.Family);
  EXPECT_EQ(stockInfo.Size, want.Size);
  EXPECT_EQ(stockInfo.Style, want.Style);
  // The three forms of a colour text: a known colour by its word, kDefaultColor as "default", and
  // others as a decimal number, the same forms that the column items use.
  EXPECT_EQ(sheetlib_::ColorName(0x7F7F7F), "dgray");
  EXPECT_EQ(sheetlib_::ColorName(kDefaultColor), "default");
  EXPECT_EQ(sheetlib_::ColorName(0x123456), "1193046");
}

}  // namespace
}  // namespace sheetlib_test
