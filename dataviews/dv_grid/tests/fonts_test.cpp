// Table fonts: names, handles and usage counts, the font objects made from
// names, the chunk ".FON" in its full and packed forms against goldens,
// older forms, damaged chunks, and the settings values.
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/fonts.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "grid_test.h"
#include "qk/cp1250.h"
#include "views/vgr.h"
#include "views/vini.h"

namespace {

using gridtest::TBytes;

// The script list is process-wide state, so the suite empties it and fills it with two known
// scripts once, before its first test. Later tests look scripts up in it and never restore it, so
// a test that changes it would alter the results of those after it. Each test then builds its own
// font list, drives it through handles and names, and in the file tests saves it and loads it into
// a second list to compare.
class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gr_dta::Init_();
    // What the font dialogs' enumeration would list, whatever tests of the
    // font dialogs that ran before left in the process' list.
    gr_dta::CharSetList.DisposeList();
    gr_dta::CharSetList.Add(vgr::csEastEurope, "Středoevropské"_cz);
    gr_dta::CharSetList.Add(vgr::csAnsi, "Západní"_cz);
  }
  static std::string Script() { return std::string(" (") + "Středoevropské"_cz + ")"; }
};

// The buffer holds 80 characters and the terminator, the same limit to which a loaded name is cut
// further down.
std::string Name(const char* face, std::uint32_t size, std::uint32_t style) {
  char n[81];
  gr_dta::MakeFontName(face, size, style, n);
  return n;
}

TEST_F(Fonts, NamesPackSizeStyleRotationAndFace) {
  EXPECT_EQ("010BI_Arial", Name("Arial", 10, gr_dta::fbBold | gr_dta::fbItalic));
  EXPECT_EQ("010BIO270_Arial", Name("Arial", 10, gr_dta::fbBold | gr_dta::fbItalic | gr_dta::fbTurned270));
  // 0x10C already contains the 90 degree turn, so both turn bits are set here, while a name has
  // room for one turn.
  EXPECT_EQ("012USO090_Arial", Name("Arial", 12, 0x10C | gr_dta::fbTurned270));  // 90 before 270
  EXPECT_EQ("008_Arial", Name("Arial", 8, 0));
  // The size field is three digits wide and keeps the last three: 1234 becomes 234, so such a size
  // can't be read back.
  EXPECT_EQ("234_Arial", Name("Arial", 1234, 0));
  char face[81];
  std::uint32_t size = 0, style = 0;
  // Parsing leaves the script in the face. Separating the two is the work of SplitName, which also
  // trims the blanks around both parts.
  gr_dta::GetFontName("012BUSO090_Arial (x)", face, size, style);
  EXPECT_STREQ("Arial (x)", face);
  EXPECT_EQ(12u, size);
  EXPECT_EQ(0x10Du, style);
  gr_dta::GetFontName("junk", face, size, style);
  EXPECT_EQ(0u, size);
  char plain[81], script[81];
  gr_dta::SplitName("Times New Roman ( Západní ) ", plain, script);
  EXPECT_STREQ("Times New Roman", plain);
  EXPECT_STREQ("Západní", script);
}

TEST_F(Fonts, HandlesCountsAndLookups) {
  gr_dta::CFontList list;
  list.Init();
  ASSERT_EQ(1u, list.CountFonts());
  char name[81];
  ASSERT_TRUE(list.GetName(0, name));
  EXPECT_EQ("008_Arial" + Script(), name);
  const std::uint32_t a = list.PackedFont("Arial", 10, gr_dta::fbBold);
  EXPECT_EQ(1u, a);
  ASSERT_NE(nullptr, list.FindName("010b_arial"));
  // The lookup ignores case, and the entry it finds is the current one afterwards.
  EXPECT_EQ(1u, list.Current()->handle);
  const std::uint32_t b = list.PackedFont("Courier New", 12, 0);
  EXPECT_EQ(2u, b);
  // Deleting goes by handle and doesn't renumber: Courier New keeps 2 while 1 becomes free. A
  // handle kept after its entry is deleted can therefore soon name another font.
  list.DeleteFontIndex(a);
  EXPECT_EQ(1u, list.PackedFont("Times New Roman", 9, 0));  // the lowest free handle again
  list.DeleteFontIndex(0);
  EXPECT_EQ(3u, list.CountFonts());  // handle 0 stays
  // Cells and styles.
  list.IncFont(b);
  // Cell and style uses are counted apart, and an entry goes only when both reach zero. Here two
  // cell uses and one style use are added; the cells drop to 0, and the last style use then
  // removes the entry.
  list.IncFont(b);
  list.IncStyle(b);
  list.DecFont(b);
  list.DecFont(b);
  EXPECT_NE(nullptr, list.FindName("012_Courier New"));  // a style still uses it
  list.DecStyle(b);
  EXPECT_EQ(nullptr, list.FindName("012_Courier New"));
  list.IncFont(1);
  // A new entry with no uses stays in the list; it is the decrement to zero that removes it.
  list.DecFont(1);
  EXPECT_EQ(nullptr, list.FindName("009_Times New Roman"));
  list.DecFont(0);
  list.DecStyle(0);
  EXPECT_EQ(1u, list.CountFonts());  // never the default entry
  list.IncFont(gr_dta::kNoFontHandle);
  list.DecFont(77);  // unknown handles change nothing
  EXPECT_EQ(1u, list.CountFonts());
  // One attribute changed.
  const std::uint32_t h = list.PackedFont("Arial", 10, 0);
  // The first argument picks the one attribute to replace: 1 the face, 2 the size, 3 the style.
  // The other values are ignored, so the zero size here does no harm, and "ARIAL" matches the
  // existing name regardless of case.
  EXPECT_EQ(h, list.GetNewFontHandle(1, h, "ARIAL", 0, 0));
  const std::uint32_t bigger = list.GetNewFontHandle(2, h, nullptr, 14, 0);
  ASSERT_TRUE(list.GetName(bigger, name));
  EXPECT_STREQ("014_Arial", name);
  // The change starts from the entry passed in, not from the last one made, so the result has 10
  // points and not 14.
  const std::uint32_t bold = list.GetNewFontHandle(3, h, nullptr, 0, gr_dta::fbBold);
  ASSERT_TRUE(list.GetName(bold, name));
  EXPECT_STREQ("010B_Arial", name);
  // An unknown selector returns the handle it was given and adds nothing.
  EXPECT_EQ(h, list.GetNewFontHandle(9, h, "x", 1, 1));
  // An unknown handle yields the default entry rather than null, so a caller that must know
  // whether the handle exists has to compare the entry's own handle.
  EXPECT_EQ(list.FindIndex(999), list.Default());
}

TEST_F(Fonts, FontObjectsFromNames) {
  gr_dta::CFontList list;
  list.Init();
  const std::uint32_t h = list.PackedFont(("Arial" + Script()).c_str(), 10, gr_dta::fbBold | gr_dta::fbUnderline);
  struct TRow {
    // These bits turn the object without a separate entry in the list. Escapement counts tenths of
    // a degree, and with both bits set 90 degrees wins, as it does in names.
    std::uint32_t variant;
    std::int32_t turn;
  } rows[] = {{0, 0}, {0x0800, 900}, {0x1000, 2700}, {0x1800, 900}};
  for (const TRow& r : rows) {
    vgr::TFontInfoEx info;
    ASSERT_TRUE(vgr::GetFontInfoEx(list.GetPackFont(h, r.variant), info));
    EXPECT_EQ(r.turn, info.Escapement) << r.variant;
    // 10 * 96 / 72 is 13.3, rounded to 13; the negative sign asks for character height rather than
    // cell height.
    EXPECT_EQ(-13, info.Height);  // 10 points at 96 pixels an inch
    EXPECT_EQ(vgr::fwBold, info.Weight);
    EXPECT_EQ(1, info.Underline);
    EXPECT_EQ(vgr::csEastEurope, info.CharSet);
    EXPECT_STREQ("Arial", info.FaceName);
    EXPECT_EQ(4, info.OutPrecision);
    EXPECT_EQ(2, info.Quality);
  }
  // A framework font described and found again.
  char face[81];
  std::uint32_t size = 0, style = 0;
  // The turn belongs to the object, so it comes back as a style bit although the entry's name has
  // none. The search by object below uses the unturned variant, which matches the entry exactly.
  gr_dta::ExpandFont(list.GetPackFont(h, 0x0800), face, size, style);
  EXPECT_EQ("Arial" + Script(), face);
  EXPECT_EQ(10u, size);
  EXPECT_EQ(gr_dta::fbBold | gr_dta::fbUnderline | gr_dta::fbTurned90, style);
  EXPECT_EQ(h, list.GetFontHandle(list.GetPackFont(h, 0)));
  // A packed font number of older files.
  const std::uint32_t dos = list.PackedDOSFont(0x0A0C, true);  // Swiss, bold, 12 points
  char name[81];
  ASSERT_TRUE(list.GetName(dos, name));
  EXPECT_EQ("012BU_SWISS" + Script(), name);  // the framework's face of the Swiss family
  // The result depends on the calls before it: the Swiss font is still the current entry here.
  EXPECT_EQ(dos, list.PackedDOSFont(0x0700, false));  // none: the current entry
  vgr::HFONT none = nullptr;
  gr_dta::GetFont(nullptr, 5, 0, none);
  EXPECT_EQ(vgr::DefaultFont(), none);
}

// The uses are chosen to tell the forms apart: handle 0 has a style use, 1 two cell uses, 2 a
// style use and 3 none. The full form keeps 0, 1 and 2; the packed form keeps 0 and 2. Changing
// the order of the calls changes the handles, and with them the goldens.
gr_dta::CFontList& Sample(gr_dta::CFontList& list) {
  list.Init();
  const std::uint32_t cells = list.PackedFont("Arial", 10, gr_dta::fbBold);
  const std::uint32_t styles = list.PackedFont("Courier New", 12, gr_dta::fbItalic);
  list.PackedFont("Times New Roman", 14, 0);  // used by nothing
  list.IncFont(cells);
  list.IncFont(cells);
  list.IncStyle(styles);
  list.IncStyle(0);
  return list;
}

TEST_F(Fonts, ChunkInFullAndPackedFormsMatchesItsGoldens) {
  gridtest::TFolder dir("dv_grid_fon");
  gr_dta::CFontList list;
  Sample(list);
  std::uint32_t count = 0;
  const std::uint32_t full = list.DocSize(count, false);
  EXPECT_EQ(3u, count);
  const TBytes fullBytes = gridtest::WriteThroughFile(dir.Path("full.bin"), [&](sw_dlg::CBFileStream& s) {
    ASSERT_TRUE(list.SaveDoc(s, false, nullptr));
  });
  EXPECT_EQ(full, fullBytes.size());
  gridtest::ExpectGolden("fon_full.bin", fullBytes);
  // The table is indexed by old handle, hence the last handle plus one. 0xEEEE marks the slots
  // that saving leaves untouched: handle 2 becomes 1, while 1 and 3 aren't written and keep the
  // mark.
  std::vector<std::uint32_t> remap(list.GetLastHandle() + 1, 0xEEEE);
  const TBytes packedBytes = gridtest::WriteThroughFile(dir.Path("packed.bin"), [&](sw_dlg::CBFileStream& s) {
    ASSERT_TRUE(list.SaveDoc(s, true, remap.data()));
  });
  EXPECT_EQ(list.DocSize(count, true), packedBytes.size());
  EXPECT_EQ(2u, count);
  gridtest::ExpectGolden("fon_packed.bin", packedBytes);
  EXPECT_EQ((std::vector<std::uint32_t>{0, 0xEEEE, 1, 0xEEEE}), remap);
  gridtest::ReadThroughFile(dir.Path("full.bin"), [&](sw_dlg::CBFileStream& s) {
    // OpenDoc expects the four bytes of the chunk's id to have been read already, and leaves the
    // stream at the chunk's end.
    s.Seek(4);
    gr_dta::CFontList back;
    ASSERT_TRUE(back.OpenDoc(s, gr_const::kDocVersion));
    EXPECT_EQ(fullBytes.size(), s.GetPos());
    EXPECT_EQ(3u, back.CountFonts());
    char name[81];
    ASSERT_TRUE(back.GetName(1, name));
    EXPECT_STREQ("010B_Arial", name);
    EXPECT_EQ(2u, back.FindIndex(1)->cellCount);
    EXPECT_EQ(1u, back.FindIndex(2)->styleCount);
    EXPECT_EQ(0u, back.Default()->handle);
  });
}

// Builds a chunk by hand: id at 0, end position at 4, entry count at 8, then from 12 the entries,
// each with its handle, name length, name and two more numbers. Without handles an entry starts at
// its name length. The damage done below relies on these offsets.
TBytes OldFonts(const std::vector<std::pair<std::uint32_t, std::string>>& entries, bool handles = true) {
  gridtest::TWriter w;
  w.Id(".FON");
  w.U32(0);
  w.U32(static_cast<std::uint32_t>(entries.size()));
  for (const auto& [handle, name] : entries) {
    if (handles) w.U32(handle);
    w.U32(static_cast<std::uint32_t>(name.size()));
    w.Text(name);
    w.U32(1);
    w.U32(0);
  }
  // The end position is known only once all entries are written, so the zero put there first is
  // replaced now.
  w.Patch(4, w.Pos());
  return w.b;
}

TEST_F(Fonts, OlderFormsAndDamagedChunks) {
  struct TRow {
    std::uint32_t version;
    TBytes bytes;
    std::uint32_t handle;
    std::string name;
  } rows[] = {
      {0x00030001, OldFonts({{0, "010_Arial"}}), 0, "010_Arial" + Script()},
      {0x00030001, OldFonts({{0, "010_Arial (Jiné)"_cz}}), 0, "010_Arial (Jiné)"_cz},
      {0x00030000, OldFonts({{0, "008_Arial"}, {0, "009_Arial"}}, false), 1, "009_Arial" + Script()},
      {0x00030004, OldFonts({{0, "010_Arial (Západní) navíc"_cz}}), 0, "010_Arial (Západní)"_cz},
      {0x00030020, OldFonts({{0, "010_Arial (Západní) navíc"_cz}}), 0, "010_Arial (Západní) navíc"_cz},
      // A second entry of a handle replaces the first; handles above 16 bits are skipped.
      {0x00030020, OldFonts({{3, "011_A"}, {3, "012_B"}, {0x10000, "013_C"}}), 3, "012_B"},
      {0x00030020, OldFonts({{1, std::string(100, 'x')}}), 1, std::string(80, 'x')},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    gridtest::TMemory m(r.bytes);
    m.Seek(4);
    gr_dta::CFontList list;
    ASSERT_TRUE(list.OpenDoc(m, r.version));
    // The whole chunk must be consumed even when a name is cut to 80 characters or an entry is
    // skipped, or whatever follows would be read from the wrong place.
    EXPECT_EQ(r.bytes.size(), m.GetPos());
    char name[81];
    // Comparing the handle matters because a missing one would give the default entry.
    ASSERT_EQ(r.handle, list.FindIndex(r.handle)->handle);
    ASSERT_TRUE(list.GetName(r.handle, name));
    EXPECT_EQ(r.name, name);
    // Holds also for chunks without an entry 0: loading supplies the default.
    EXPECT_EQ(0u, list.Default()->handle);
    EXPECT_LE(list.GetLastHandle(), gr_dta::kMaxFontHandle);
  }
  // Refused: a count past the chunk, a name past it, an end past the data.
  TBytes good = OldFonts({{1, "010_Arial"}});
  TBytes many = good;
  // The low byte of the count: 200 entries claimed where one is present. Likewise the name length
  // below grows from 9 to 255, and the end position by 65536.
  many[8] = 200;
  TBytes longName = good;
  longName[16] = 0xFF;
  TBytes farEnd = good;
  farEnd[6] = 1;
  for (const TBytes& bad : {many, longName, farEnd}) {
    gridtest::TMemory m(bad);
    m.Seek(4);
    gr_dta::CFontList list;
    list.Init();
    // This entry shows that a refused chunk also clears what the list held before.
    list.PackedFont("Arial", 30, 0);
    EXPECT_FALSE(list.OpenDoc(m, gr_const::kDocVersion));
    EXPECT_EQ(1u, list.CountFonts());  // the default font
    EXPECT_EQ(0u, list.Default()->handle);
  }
}

TEST_F(Fonts, ScriptAndFamilyLists) {
  std::uint8_t code = 0;
  char name[32];
  std::strcpy(name, "středoevropské"_cz);
  EXPECT_TRUE(gr_dta::GetCharSetFromName(name, code));
  EXPECT_EQ(vgr::csEastEurope, code);
  char unknown[32] = "Klingon";
  EXPECT_FALSE(gr_dta::GetCharSetFromName(unknown, code));
  // A failed lookup overwrites the code with 0, so the earlier result doesn't survive it.
  EXPECT_EQ(0, code);
  char script[32];
  gr_dta::GetCharSetName(vgr::csRussian, script);
  EXPECT_STREQ("", script);
  gr_dta::CFamilyList families;
  EXPECT_FALSE(families.AddCharSet(238));  // no family yet
  ASSERT_TRUE(families.AddFont("Arial"));
  for (std::uint8_t c = 0; c < 10; ++c) ASSERT_TRUE(families.AddCharSet(c));  // grows past 8
  ASSERT_TRUE(families.AddFont("Arial"));  // an existing family becomes current
  EXPECT_EQ(1u, families.count);
  EXPECT_EQ(10u, families.Current()->scriptCount);
  EXPECT_EQ(9, families.Current()->scripts[9]);
  // The sizes come with the family; nothing here adds them.
  EXPECT_EQ(72u, families.Current()->sizes[16]);
  EXPECT_FALSE(families.FindString("arial"));  // exact comparison
  families.DisposeList();
  EXPECT_EQ(0u, families.count);
}

TEST_F(Fonts, SettingsValues) {
  gridtest::TFolder dir("dv_grid_fon_ini");
  gr_dta::CFontList list;
  Sample(list);
  std::vector<std::uint32_t> remap(list.GetLastHandle() + 1, 0xEEEE);
  const std::string file = dir.Path("fonts.ini");
  vcore::CIniScanner ini;
  ASSERT_TRUE(ini.Open(std::uint32_t(file.size()), file.c_str()));
  // Saving to settings packs and renumbers like the packed chunk, so the same table of new handles
  // is expected.
  ASSERT_TRUE(list.SaveIniSection(ini, 5, "Fonts", remap.data()));
  EXPECT_EQ((std::vector<std::uint32_t>{0, 0xEEEE, 1, 0xEEEE}), remap);
  ASSERT_TRUE(ini.Save());
  const TBytes text = gridtest::ReadBytes(file);
  const std::string want = "[Fonts]\r\nfont_0 = 008_Arial" + Script() + "\r\nfont_1 = 012I_Courier New\r\n";
  EXPECT_EQ(want, std::string(text.begin(), text.end()));
  ini.SetKeyStr(6, "font_1", 80, "013_Replaced");
  // A key counts only if a number within the handle range follows the prefix, so this one and the
  // next add no entry.
  ini.SetKeyStr(9, "font_x_no", 80, "014_Skipped");
  ini.SetKeyStr(11, "font_70000", 80, "015_TooHigh");
  gr_dta::CFontList back;
  ASSERT_TRUE(back.OpenIniSection(ini, 5, "Fonts"));
  EXPECT_EQ(2u, back.CountFonts());
  char name[81];
  ASSERT_TRUE(back.GetName(1, name));
  EXPECT_STREQ("013_Replaced", name);
  // The settings hold names only, so a loaded entry starts without uses.
  EXPECT_EQ(0u, back.FindIndex(1)->styleCount);
  // A missing section gives the default font.
  ASSERT_TRUE(back.OpenIniSection(ini, 5, "Other"));
  // Loading replaces the list: the two entries read before are gone.
  EXPECT_EQ(1u, back.CountFonts());
  ini.Done();
}

}  // namespace
