// The layer list: names and default names, fresh names, lookups, moving
// layers, and the chunk "t005" on a real file against its golden.
#include <cstring>
#include <string>

#include "dv_grid/gr_const.h"
#include "dv_grid/layers.h"
#include "grid_test.h"
#include "qk/cp1250.h"

namespace {

using gridtest::TBytes;

std::string Usr(const sw_dta::CLayerList& l, std::int32_t i) {
  char n[32];
  l.GetUsrName(i, 31, n);
  return n;
}

std::string Rel(const sw_dta::CLayerList& l, std::int32_t i) {
  char n[32];
  l.GetRelName(i, 31, n);
  return n;
}

TEST(Layers, IdentifierCheck) {
  for (const char* good : {"", "Data_1", "Kůň'", "ABC`~"}) EXPECT_TRUE(sw_dlg::ValidateName(40, good)) << good;
  for (const char* bad : {"a b", "a-b", "a.b", "x[1]", "{x}", "a@b", "a&b", "^"})
    EXPECT_FALSE(sw_dlg::ValidateName(40, bad)) << bad;
}

TEST(Layers, NamesInsertDeleteAndMove) {
  sw_dta::CLayerList l;
  EXPECT_EQ(1, l.GetLastIndex());
  EXPECT_FALSE(l.DeleteLayer(1));  // the last layer stays
  EXPECT_EQ(1, l.GetLastIndex());
  ASSERT_TRUE(l.SetName(1, 31, "X"));
  ASSERT_TRUE(l.AppendLayer(31, "Y"));
  ASSERT_TRUE(l.InsertLayer(1, 31, "A"));
  EXPECT_EQ("A", Usr(l, 1));
  EXPECT_EQ("X", Usr(l, 2));
  EXPECT_EQ("Y", Usr(l, 3));
  l.ClearName(3);
  EXPECT_EQ("List3", Usr(l, 3));
  EXPECT_EQ("List3", Rel(l, 0));  // 0 or below: the last layer
  EXPECT_EQ("A", Rel(l, 4));      // beyond the last: layer 1
  l.MoveLayer(1, 2);
  EXPECT_EQ("X", Usr(l, 1));
  ASSERT_TRUE(l.DeleteLayer(1));
  EXPECT_EQ("A", Usr(l, 1));
  EXPECT_EQ(2, l.GetLastIndex());
  EXPECT_FALSE(l.SetName(3, 31, "Z"));
  ASSERT_TRUE(l.SetName(2, 60, std::string(40, 'n').c_str()));
  EXPECT_EQ(std::string(31, 'n'), Usr(l, 2));  // cut to 31 characters
  char user[32], def[32];
  l.GetName(2, 31, user, 31, def);
  EXPECT_EQ(std::string(31, 'n'), user);
  EXPECT_STREQ("List2", def);
  l.GetName(5, 31, user, 31, def);
  EXPECT_STREQ("", def);
  while (l.GetLastIndex() < 64) ASSERT_TRUE(l.AppendLayer(0, ""));
  EXPECT_FALSE(l.AppendLayer(1, "Q"));
  EXPECT_FALSE(l.InsertLayer(1, 1, "Q"));
  char fresh[80] = "";
  EXPECT_FALSE(l.MakeLayerName(79, fresh));
}

TEST(Layers, LookupsByName) {
  sw_dta::CLayerList l;
  l.AppendLayer(4, "Data");
  EXPECT_TRUE(l.ExistLayer(5, "list2"));  // the default name counts here
  std::int32_t index = 0;
  bool flag = true;
  EXPECT_FALSE(l.GetPageIndex(5, "list2", index, flag));  // ... but not here
  EXPECT_EQ(3, index);
  EXPECT_FALSE(flag);
  EXPECT_TRUE(l.GetPageIndex(20, " \tdata  ", index, flag));
  EXPECT_EQ(2, index);
  EXPECT_TRUE(l.GetPageIndex(5, "LIST1", index, flag));
  EXPECT_EQ(1, index);
  EXPECT_FALSE(l.ValidateName(4, "DATA"));  // a user name already given
  EXPECT_TRUE(l.ValidateName(5, "List1"));  // default names are not compared here
  EXPECT_FALSE(l.ValidateName(5, "Da ta"));
}

TEST(Layers, FreshNames) {
  sw_dta::CLayerList l;
  l.SetName(1, 31, "Data12");
  l.AppendLayer(31, "Data1");
  char name[80] = "Data12";
  ASSERT_TRUE(l.MakeLayerName(79, name));
  EXPECT_STREQ("Data2", name);
  std::strcpy(name, "Nothing");  // a name no layer has gives a name from "List"
  ASSERT_TRUE(l.MakeLayerName(79, name));
  EXPECT_STREQ("List3", name);
  sw_dta::CLayerList fresh;
  fresh.Clear();
  fresh.SetLastIndex(0);
  fresh.InitList(3);
  EXPECT_EQ(3, fresh.GetLastIndex());
  EXPECT_EQ("List1", Usr(fresh, 1));
  EXPECT_EQ("List3", Usr(fresh, 3));
  sw_dta::CLayerList copy;
  copy.CopyData(l);
  EXPECT_EQ("Data1", Usr(copy, 2));
}

TEST(Layers, ChunkMatchesItsGoldenAndReadsBack) {
  gridtest::TFolder dir("dv_grid_t005");
  sw_dta::CLayerList one;
  EXPECT_EQ(16u, one.DocSize());
  const TBytes single = gridtest::WriteThroughFile(dir.Path("one.bin"), [&](sw_dlg::CBFileStream& s) {
    ASSERT_TRUE(one.SaveDoc(s));
  });
  EXPECT_EQ((TBytes{'t', '0', '0', '5', 16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), single);
  sw_dta::CLayerList l;
  l.SetName(1, 31, "Výroba"_cz);
  l.AppendLayer(0, "");
  l.AppendLayer(60, std::string(40, 'z').c_str());
  const TBytes bytes = gridtest::WriteThroughFile(dir.Path("t005.bin"), [&](sw_dlg::CBFileStream& s) {
    ASSERT_TRUE(l.SaveDoc(s));
  });
  EXPECT_EQ(l.DocSize(), bytes.size());
  EXPECT_EQ(31, bytes[bytes.size() - 35]);  // n of the cut name
  gridtest::ExpectGolden("t005.bin", bytes);
  gridtest::ReadThroughFile(dir.Path("t005.bin"), [&](sw_dlg::CBFileStream& s) {
    s.Seek(4);
    sw_dta::CLayerList back;
    ASSERT_TRUE(back.OpenDoc(s, gr_const::kDocVersion));
    EXPECT_EQ(bytes.size(), s.GetPos());
    EXPECT_EQ(3, back.GetLastIndex());
    EXPECT_EQ("Výroba"_cz, Usr(back, 1));
    EXPECT_EQ("List2", Usr(back, 2));
    EXPECT_EQ(std::string(31, 'z'), Usr(back, 3));
  });
}

TEST(Layers, OlderAndDamagedChunks) {
  // A UTF-16 file, a name longer than 31 units, and 70 layers (64 kept).
  gridtest::TWriter w;
  w.Id("t005");
  w.U32(0);
  w.U32(70);
  const std::u16string wide = u"Sklad";
  w.U32(static_cast<std::uint32_t>(wide.size()));
  for (char16_t u : wide) w.U16(u);
  for (int k = 1; k < 70; ++k) w.U32(0);
  w.Patch(4, w.Pos());
  gridtest::TMemory m(w.b);
  m.Seek(4);
  sw_dta::CLayerList l;
  ASSERT_TRUE(l.OpenDoc(m, 0x10030020));
  EXPECT_EQ(64, l.GetLastIndex());
  EXPECT_EQ("Sklad", Usr(l, 1));
  EXPECT_EQ(w.b.size(), m.GetPos());
  // A count past the end, a name past the end, a chunk cut short: refused,
  // and the list stays as it was.
  TBytes many = w.b;
  many[8] = 0xFF;
  many[9] = 0xFF;
  TBytes longName = w.b;
  longName[12] = 0xF0;
  TBytes cut(w.b.begin(), w.b.begin() + 30);
  for (const TBytes& bad : {many, longName, cut}) {
    gridtest::TMemory b(bad);
    b.Seek(4);
    EXPECT_FALSE(l.OpenDoc(b, 0x10030020));
    EXPECT_EQ(64, l.GetLastIndex());
    EXPECT_EQ("Sklad", Usr(l, 1));
  }
}

}  // namespace
