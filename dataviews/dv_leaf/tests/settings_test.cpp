// The sheet's settings in a ".sht" settings file and in the registry:
// the default file against its golden copy, column orders, column and row
// values, the table mask and name, round trips, the expanded tree branches
// and the clear flag of the registry form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dv_leaf/fonttext.h"
#include "dv_leaf/friends.h"
#include "dv_leaf/settings.h"
#include "qk/cp1250.h"
#include "sheet_double.h"
#include "utilkit/regscan.h"
#include "utilkit/textscan.h"

using namespace qk::literals;

namespace dv_leaf::test::settings_file {

namespace {

// Node 255 is chosen so that its name in the registry differs between decimal and hexadecimal; the
// registry test looks it up as "FF".
enum : DWORD { kData = 1, kOther = 2, kBranch = 255, kLeafNode = 16 };

// Two tables: "Data" (columns A, B, C) under node 255, which is under
// node 16, and "Druhá" (X, Y) at the top.
void Describe(CRecordingSheet& s) {
  // The second field is the parent, so the branch hangs under node 16 and the two can be expanded
  // one inside the other.
  s.nodes = {{kLeafNode, kNoHandle, "Kořen"_cz}, {kBranch, kLeafNode, "Větev"_cz}};
  TTestTable data;
  data.handle = kData;
  data.parent = kBranch;
  data.name = "Data";
  data.flags = tfColumnTitles | tfCellSelect;
  data.rows = 4;
  data.columns = {Named("A"), Named("B"), Named("C")};
  TTestTable other;
  other.handle = kOther;
  other.name = "Druhá"_cz;
  other.flags = tfRowSelect;
  other.rows = 2;
  other.columns = {Named("X"), Named("Y")};
  s.source = {data, other};
}

// The process id keeps test runs that go on at the same time apart, and the name keeps the files
// of one run apart.
std::string TempPath(const std::string& name) {
  return (std::filesystem::path(::testing::TempDir()) / ("qk_dv_leaf_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// QK_UPDATE_GOLDEN=1 writes the golden files anew instead of comparing.
bool UpdateGoldenFiles() {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  return u != nullptr && std::strcmp(u, "1") == 0;
}

// Binary mode keeps the line ends as they are, so texts compare byte for byte. A file that can't
// be opened gives an empty string, which then fails the comparison instead of throwing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The handles come in the order of the list itself, whatever the position fields say, so a test
// can check the order and the numbering separately.
std::vector<DWORD> Handles(CTableListElem* t) {
  std::vector<DWORD> out;
  for (CColumnListElem* c : Elems<CColumnListElem>(t->columns)) out.push_back(c->handle);
  return out;
}

// Moves a column of a table to the front (as a drag in the header does).
void ToFront(CTableListElem* t, DWORD handle) {
  // Locate makes the column the list's current element, which Remove then takes out; the same
  // element goes back in at the front, so its settings and its handle stay with it. The position
  // fields are not touched here.
  CColumnListElem* c = nullptr;
  ASSERT_TRUE(t->FindColumnHandle(handle, c));
  t->columns.Locate(c);
  t->columns.Remove();
  t->columns.InsertFirst(c);
}

std::string FontText(vgr::HFONT font) {
  char text[kFontTextHigh + 1] = {};
  FontToText(font, kFontTextHigh, text);
  return text;
}

// A scanner in memory over a path of its own.
class CScanner : public vscan::CTextScanner {
 public:
  // A file left under this path is removed before Create, so the scanner starts with nothing in
  // it. A test that wants a file on disk must therefore write it after making the scanner.
  explicit CScanner(const std::string& name) : path(TempPath(name)) {
    std::filesystem::remove(path);
    Create(0, "", DWORD(path.size()), path.c_str());
  }
  ~CScanner() { std::filesystem::remove(path); }
  // Several calls may name the same section: the keys put there earlier must stay, as the value
  // tests build one section from three or four calls.
  void Put(const std::string& section, const std::string& key, const std::string& value) {
    ASSERT_TRUE(CreateSection(DWORD(section.size()), section.c_str()));
    ASSERT_TRUE(SetKeyStr(DWORD(key.size()), key.c_str(), DWORD(value.size()), value.c_str()));
  }
  // False stands for a missing section as well as for a missing key. The buffer holds 256
  // characters and the terminating zero.
  bool Has(const std::string& section, const std::string& key) {
    char value[257];
    return SetSection(DWORD(section.size()), section.c_str()) &&
           GetKeyStr(DWORD(key.size()), key.c_str(), 256, value);
  }
  // The two marker texts make a failed comparison tell whether the section or only the key was
  // missing.
  std::string Get(const std::string& section, const std::string& key) {
    char value[257] = {};
    if (!SetSection(DWORD(section.size()), section.c_str())) return "<no section>";
    if (!GetKeyStr(DWORD(key.size()), key.c_str(), 256, value)) return "<no key>";
    return value;
  }
  // The file as Save writes it.
  std::string Text() {
    // The scanner is marked as changed so that Save has something to write. The file must be read
    // here, while the scanner lives, because the destructor removes it.
    modified = 1;
    EXPECT_TRUE(Save());
    return ReadFile(path);
  }
  std::string path;
};

class Settings : public SheetTest {
 protected:
  // A described sheet whose tables have their columns.
  void Prepare(CRecordingSheet& s, DWORD options = 0) {
    // The order matters: the tree view is made before SetData so that it is there when the data
    // source is read, and the tables must be known before their columns can be listed.
    s.Init({0, 0, 400, 300}, options, 5, "Sheet");
    if ((options & soTableTree) != 0) {
      vcore::TRect rect{0, 0, 400, 300};
      ASSERT_EQ(s.InitFriendView(rect), s.tableTree);
    }
    Describe(s);
    s.SetData();
    // Neither table has been shown yet, so their column lists are asked for here; the tests look
    // up columns and reorder them straight away.
    ASSERT_TRUE(s.CreateTableColumnsList(kData));
    ASSERT_TRUE(s.CreateTableColumnsList(kOther));
  }
  void End(CRecordingSheet& s) {
    // The friend views are ended before the sheet they belong to.
    s.DoneFriendViews();
    s.Done();
  }
  std::string Written(CRecordingSheet& s, const char* name) {
    CScanner scanner(name);
    // The text starts as "x", so finding it empty afterwards shows that a successful write clears
    // it. The limit of 79 leaves room for the terminating zero.
    char err[80] = "x";
    EXPECT_TRUE(s.WriteSettings(scanner, 79, err));
    EXPECT_STREQ(err, "");
    return scanner.Text();
  }
};

TEST_F(Settings, TheDefaultSheetWritesItsGoldenFile) {
  CRecordingSheet s;
  Prepare(s);
  const std::string text = Written(s, "default.sht");
  const std::string golden = std::string(QK_TEST_DATA_DIR) + "/golden/default_sheet.sht";
  // In update mode the comparison below reads back what was just written, so it passes with the
  // new golden file.
  if (UpdateGoldenFiles()) {
    std::ofstream(golden, std::ios::binary) << text;
  }
  EXPECT_EQ(text, ReadFile(golden));
  // Only the four look keys in the main section, no colours.
  CScanner scanner("default_keys.sht");
  // A length of 0 with a null pointer asks for no error text.
  s.WriteSettings(scanner, 0, nullptr);
  EXPECT_FALSE(scanner.Has(sskSheetMain, sikFont));
  EXPECT_FALSE(scanner.Has(sskSheetMain, sikTableName));
  EXPECT_FALSE(scanner.Has(sskSheetMain, sikTableMask));
  EXPECT_EQ(scanner.Get(sskSheetMain, sikCellEffect), "flat");
  EXPECT_FALSE(scanner.SetSection(DWORD(std::strlen(sskSheetColors)), sskSheetColors));
  EXPECT_FALSE(scanner.Has("sheet Data", sikColumnOrder));
  // The fields are shown, width mode, text alignment, icon alignment, colour and font. In the user
  // mode the width comes as one more field after the mode.
  EXPECT_EQ(scanner.Get("sheet Data", "B"), "TRUE, default, left, left, default, default");
  End(s);
}

TEST_F(Settings, ColumnOrderIsWrittenAndReadBack) {
  CRecordingSheet s;
  Prepare(s);
  // Only "Data" is reordered, so only its section gets an order key; a table in its natural order
  // writes none.
  ToFront(s.FindTable(kData), 2);
  CScanner scanner("order.sht");
  ASSERT_TRUE(s.WriteSettings(scanner, 0, nullptr));
  EXPECT_EQ(scanner.Get("sheet Data", sikColumnOrder), "2,1,3");
  EXPECT_FALSE(scanner.Has("sheet Druhá"_cz, sikColumnOrder));

  struct TCase {
    const char* order;
    std::vector<DWORD> handles;
  };
  // Each number found moves its column behind all the others, so the named ones end up last in the
  // order given. With "3,9,x,1" the list 1,2,3 stays as it is after the 3, 9 and x are passed
  // over, and the 1 moves to the end: 2,3,1.
  const TCase cases[] = {
      {"2,1,3", {2, 1, 3}},
      {"3", {1, 2, 3}},          // the named column goes behind the others
      {"3,9,x,1", {2, 3, 1}},    // numbers naming no column are skipped
      {"2 ,\t1", {3, 2, 1}},     // items are trimmed
      {"2,,1", {1, 3, 2}},       // reading stops at an empty item
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.order);
    // A new sheet for each case, since the result depends on starting from 1,2,3.
    CRecordingSheet back;
    Prepare(back);
    CScanner in("order_in.sht");
    in.Put("sheet Data", sikColumnOrder, c.order);
    ASSERT_TRUE(back.ReadSettings(in, 0, nullptr));
    CTableListElem* t = back.FindTable(kData);
    EXPECT_EQ(Handles(t), c.handles);
    // After the moves the positions must again run from 1 without gaps, and the table must be
    // marked for measuring, as the columns' places have changed.
    DWORD n = 0;
    for (CColumnListElem* col : Elems<CColumnListElem>(t->columns)) EXPECT_EQ(col->position, ++n);
    EXPECT_NE(t->state & tsMeasureAgain, 0u);
    End(back);
  }
  End(s);
}

TEST_F(Settings, ColumnAndRowValuesAreApplied) {
  CRecordingSheet s;
  Prepare(s);
  CTableListElem* t = s.FindTable(kData);
  CColumnListElem* b = nullptr;
  ASSERT_TRUE(t->FindColumnHandle(2, b));
  // A colour of its own beforehand shows that the value read replaces it.
  b->colour = 0x123456;
  CScanner in("values.sht");
  // The width "abc" is no number, so the user mode is not taken over, yet the fields after it are
  // still applied. Colours are 0xBBGGRR, so "lred" and the plain number 255 in the next line both
  // give 0x0000FF.
  in.Put("sheet Data", "A", "FALSE, user, abc, right, left, lred, default");
  in.Put("sheet Data", "B", "TRUE, user, 120, center, right, 255, 'Arial, 10, bold'");
  in.Put("sheet Data", "C", "maybe, wide");  // neither shown nor hidden, an unknown mode: both kept
  in.Put("sheet Data", sikRow, "User, 20");
  in.Put("sheet Druhá"_cz, sikRow, "user, x");
  ASSERT_TRUE(s.ReadSettings(in, 0, nullptr));
  CColumnListElem *a = nullptr, *c = nullptr;
  ASSERT_TRUE(t->FindColumnHandle(1, a));
  ASSERT_TRUE(t->FindColumnHandle(2, b));
  ASSERT_TRUE(t->FindColumnHandle(3, c));
  EXPECT_TRUE(a->Hidden());
  EXPECT_EQ(a->widthMode, wmStandard);
  EXPECT_EQ(a->textJustify & (vgr::tjLeft | vgr::tjCenter | vgr::tjRight), vgr::tjRight);
  EXPECT_EQ(a->iconJustify, kIconJustifyDefault);  // left, the baseline bit kept
  EXPECT_EQ(a->colour, 0x0000FFu);
  EXPECT_EQ(a->font, nullptr);
  EXPECT_FALSE(b->Hidden());
  EXPECT_EQ(b->widthMode, wmUser);
  EXPECT_EQ(b->userWidth, 120);
  EXPECT_EQ(b->textJustify & (vgr::tjLeft | vgr::tjCenter | vgr::tjRight), vgr::tjCenter);
  EXPECT_EQ(b->iconJustify & (vgr::tjLeft | vgr::tjCenter | vgr::tjRight), vgr::tjRight);
  EXPECT_EQ(b->colour, 0x0000FFu);
  ASSERT_NE(b->font, nullptr);
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(b->font, info));
  EXPECT_STREQ(info.FaceName, "Arial");
  EXPECT_EQ(info.Weight, vgr::fwBold);
  char arial[] = "'Arial, 10, bold'";
  vgr::HFONT same = TextToFont(DWORD(std::strlen(arial)), arial);
  // The fonts are compared by their text form, not by their handles.
  EXPECT_EQ(FontText(b->font), FontText(same));
  vgr::ReleaseFont(same);
  EXPECT_FALSE(c->Hidden());
  EXPECT_EQ(c->widthMode, wmStandard);
  // "User" is not "user": the row mode stays; "user, x" sets the depth 0
  // and keeps the mode.
  EXPECT_EQ(t->rowMode, rmStandard);
  CTableListElem* other = s.FindTable(kOther);
  EXPECT_EQ(other->rowMode, rmStandard);
  EXPECT_EQ(other->rowDepth, 0);
  CScanner rows("rows.sht");
  rows.Put("sheet Data", sikRow, "user, 20");
  rows.Put("sheet Druhá"_cz, sikRow, "optimal");
  ASSERT_TRUE(s.ReadSettings(rows, 0, nullptr));
  EXPECT_EQ(t->rowMode, rmUser);
  EXPECT_EQ(t->rowDepth, 20);
  EXPECT_EQ(other->rowMode, rmOptimal);
  End(s);
}

TEST_F(Settings, MaskNameAndKeysThatCannotComeBack) {
  CRecordingSheet s;
  Prepare(s);
  std::strcpy(s.tableMask, "*x");
  CScanner out("mask.sht");
  s.WriteSettings(out, 0, nullptr);
  EXPECT_FALSE(out.Has(sskSheetMain, sikTableMask));
  // Another mask is set first, so that "*" after the read can only come from the reset.
  std::strcpy(s.tableMask, "abc");
  ASSERT_TRUE(s.ReadSettings(out, 0, nullptr));
  EXPECT_STREQ(s.tableMask, "*");  // missing in a main section: all tables
  std::strcpy(s.tableMask, "D*");
  s.WriteSettings(out, 0, nullptr);
  EXPECT_EQ(out.Get(sskSheetMain, sikTableMask), "D*");

  // A table name that is gone shows nothing and changes nothing else.
  CScanner gone("gone.sht");
  gone.Put(sskSheetMain, sikTableName, "Nic");
  ASSERT_TRUE(s.ReadSettings(gone, 0, nullptr));
  EXPECT_EQ(s.currentTable, nullptr);
  // A named table is shown.
  CScanner shown("shown.sht");
  shown.Put(sskSheetMain, sikTableName, "Druhá"_cz);
  ASSERT_TRUE(s.ReadSettings(shown, 0, nullptr));
  EXPECT_EQ(s.currentHandle, kOther);
  // The two rows of the table now shown.
  EXPECT_EQ(s.LogDim.y, 2);

  // A title holding "=" is not found again (the scanner keeps no such key).
  s.source[0].columns[0].title = "a=b";
  // The list is made again to take over the new title, and the column is looked up only after
  // that.
  ASSERT_TRUE(s.CreateTableColumnsList(kData));
  CColumnListElem* a = nullptr;
  ASSERT_TRUE(s.FindTable(kData)->FindColumnHandle(1, a));
  // The column is hidden for the write and shown again before the read. Had its key been found,
  // the read would hide it once more.
  a->stateFlags |= csHidden;
  CScanner eq("equals.sht");
  s.WriteSettings(eq, 0, nullptr);
  a->stateFlags &= ~csHidden;
  ASSERT_TRUE(s.ReadSettings(eq, 0, nullptr));
  EXPECT_FALSE(a->Hidden());
  End(s);
}

TEST_F(Settings, AChangedSheetWritesTheSameFileAfterReadingItBack) {
  CRecordingSheet s;
  Prepare(s);
  s.cellEffect = ceSunken;
  s.drawFlags = dfColumnLines | dfWordWrap;
  s.gc->PaperColor = 0x00FFFF;
  // This colour is written as a decimal number: 1 * 65536 + 2 * 256 + 3 = 66051. The paper above,
  // full red and green, is written by its name.
  s.gc->BShadow = 0x010203;
  char font[] = "'Arial, 12, bold'";
  vgr::HFONT arial = TextToFont(DWORD(std::strlen(font)), font);
  s.SetFont(arial, s.gc->TextColor, false);
  ASSERT_TRUE(s.ShowTable(kData));
  ToFront(s.currentTable, 3);
  s.SetRowMode(rmUser, 30);
  CColumnListElem* b = s.ColumnAt(3);
  ASSERT_NE(b, nullptr);
  b->stateFlags |= csHidden;
  b->widthMode = wmMaximal;
  const std::string first = Written(s, "changed.sht");
  EXPECT_NE(first.find("paper = lyellow"), std::string::npos);
  EXPECT_NE(first.find("bottom shadow = 66051"), std::string::npos);
  EXPECT_NE(first.find("table name = Data"), std::string::npos);

  CRecordingSheet back;
  Prepare(back);
  CScanner in("changed_in.sht");
  {
    // The block closes the stream, so the whole text is on disk before Init reads it.
    std::ofstream(in.path, std::ios::binary) << first;
  }
  ASSERT_TRUE(in.Init(DWORD(in.path.size()), in.path.c_str()));
  ASSERT_TRUE(back.ReadSettings(in, 0, nullptr));
  EXPECT_EQ(back.currentHandle, kData);
  EXPECT_EQ(back.cellEffect, ceSunken);
  EXPECT_EQ(Handles(back.currentTable), (std::vector<DWORD>{3, 1, 2}));
  // Writing the sheet again and comparing the whole text also covers the values not checked one by
  // one, such as the font, the row height and the hidden column.
  EXPECT_EQ(Written(back, "changed_again.sht"), first);
  End(back);
  End(s);
  vgr::ReleaseFont(arial);
}

TEST_F(Settings, TheRegistryFormRoundTripsWithTheClearFlag) {
  const char* key = "Software\\Quorvik\\SheetTest";
  CRecordingSheet s;
  Prepare(s, soTableTree);
  s.tableTree->Expand(kLeafNode, false);
  s.tableTree->Expand(kBranch, false);
  s.cellEffect = ceRaised;
  s.drawFlags = dfRowLines;
  s.gc->TextColor = 0x0000FF;
  ASSERT_TRUE(s.ShowTable(kOther));
  ToFront(s.currentTable, 2);
  // This table is not the one shown, so finding its mode again proves that the other tables are
  // stored too.
  s.FindTable(kData)->rowMode = rmOptimal;
  ASSERT_TRUE(s.RegistryWriteSettings(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER, true));
  EXPECT_FALSE(s.RegistryWriteSettings(4, "stroj", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER, true));
  {
    vscan::CRegScannerA r;
    ASSERT_TRUE(r.Init(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(r.SetSection(DWORD(std::strlen(sskSheetTree)), sskSheetTree));
    DWORD v = 0;
    // Node 255 is stored under its hexadecimal handle, with 1 for expanded.
    EXPECT_TRUE(r.GetKeyCard(2, "FF", v));
    EXPECT_EQ(v, 1u);
    EXPECT_FALSE(r.GetKeyCard(1, "1", v));  // a table without children has no value
    r.Done();
  }

  CRecordingSheet back;
  Prepare(back, soTableTree);
  // Collapsed first, so that its expansion after the read comes from the registry.
  back.tableTree->Collapse(kLeafNode, false);
  ASSERT_TRUE(back.RegistryReadSettings(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER));
  EXPECT_EQ(back.cellEffect, ceRaised);
  EXPECT_EQ(back.drawFlags, DWORD(dfRowLines));
  EXPECT_EQ(back.gc->TextColor, 0x0000FFu);
  EXPECT_EQ(back.currentHandle, kOther);
  EXPECT_EQ(Handles(back.currentTable), (std::vector<DWORD>{2, 1}));
  EXPECT_EQ(back.FindTable(kData)->rowMode, rmOptimal);
  for (const vcont::CTreeViewerTreeElem* i : back.tableTree->ItemsInOrder()) {
    if (i->Id == kLeafNode || i->Id == kBranch) {
      EXPECT_TRUE(i->Expanded()) << i->Id;
    }
  }

  // Without the clear flag a colour back at its default stays stored.
  s.gc->TextColor = back.gc->TextColor = vcore::GCArray(view::gckText)->TextColor;
  // The default colour is not written, and nothing removes the old value, so the next read brings
  // back 0x0000FF.
  ASSERT_TRUE(s.RegistryWriteSettings(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER, false));
  ASSERT_TRUE(back.RegistryReadSettings(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER));
  EXPECT_EQ(back.gc->TextColor, 0x0000FFu);
  ASSERT_TRUE(s.RegistryWriteSettings(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER, true));
  // Neither the default nor the colour stored before, so an unchanged value shows that the read
  // found none.
  back.gc->TextColor = 0x111111;
  ASSERT_TRUE(back.RegistryReadSettings(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER));
  EXPECT_EQ(back.gc->TextColor, 0x111111u);  // cleared: no colour stored

  // A key that is not there: false, nothing changes.
  const char* missing = "Software\\Quorvik\\NoSheet";
  back.cellEffect = ceSunken;
  // A read that got as far as the main section would reset a missing mask to "*"; "abc" staying
  // shows that it stopped before.
  std::strcpy(back.tableMask, "abc");
  EXPECT_FALSE(back.RegistryReadSettings(0, "", DWORD(std::strlen(missing)), missing, w32::HKEY_CURRENT_USER));
  EXPECT_EQ(back.cellEffect, ceSunken);
  EXPECT_STREQ(back.tableMask, "abc");
  End(back);
  End(s);
}

TEST_F(Settings, ARegistryColumnOrderOfAnotherTypeIsIgnored) {
  const char* key = "Software\\Quorvik\\SheetOrder";
  {
    vscan::CRegScannerA r;
    ASSERT_TRUE(r.Create(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(r.CreateSection(10, "sheet Data"));
    // The order is stored as a number where a text is expected. The read as a whole still succeeds
    // and the columns keep their order.
    ASSERT_TRUE(r.SetKeyCard(DWORD(std::strlen(sikColumnOrder)), sikColumnOrder, 3));
    ASSERT_TRUE(r.CreateSection(DWORD(std::strlen("sheet Druhá"_cz)), "sheet Druhá"_cz));
    // Unlike the file form, which stops at an empty item, the registry form goes on: 2 moves
    // behind 1, then 1 behind 2, giving 2,1.
    const char* order = ",,2,,1";  // runs of commas pass
    ASSERT_TRUE(r.SetKeyStr(DWORD(std::strlen(sikColumnOrder)), sikColumnOrder, DWORD(std::strlen(order)), order));
    r.Done();
  }
  CRecordingSheet s;
  Prepare(s);
  ASSERT_TRUE(s.RegistryReadSettings(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER));
  EXPECT_EQ(Handles(s.FindTable(kData)), (std::vector<DWORD>{1, 2, 3}));
  EXPECT_EQ(Handles(s.FindTable(kOther)), (std::vector<DWORD>{2, 1}));
  End(s);
}

}  // namespace

}  // namespace dv_leaf::test::settings_file
