// The number format list: built-in formats, lookup and appending, the
// chunk ".FNB" on a real file against its golden, older forms written by
// hand, damaged chunks, and the INI and registry forms.
#include <cstring>
#include <string>

#include "dv_grid/gr_const.h"
#include "dv_grid/numbers.h"
#include "grid_test.h"
#include "qk/cp1250.h"
#include "utilkit/regscan.h"
#include "views/vini.h"
#include "w32/registry.h"

namespace {

using gridtest::TBytes;

// Takes the patterns in the order positive, negative, zero. Each must fit its array with the
// terminator, since strcpy checks no length.
gr_dta::TNumberListElem Elem(const char* p, const char* n, const char* z) {
  gr_dta::TNumberListElem e{};
  std::strcpy(e.positive, p);
  std::strcpy(e.negative, n);
  std::strcpy(e.zero, z);
  return e;
}

// A list with user formats in groups 0 and 3.
void AddUserFormats(gr_dta::CNumberList& list) {
  // Expects a list fresh from Init, because the indexes are fixed: group 0 has built-in formats at
  // 0 and 1, so its first user format gets 2, and group 3 starts at 7. A failing ASSERT returns
  // from this helper only, not from the calling test.
  ASSERT_EQ(2u, list.AppendElem(0, Elem("#.###", "\"(\"#.###\")\"", "\"nula\"")));
  ASSERT_EQ(7u, list.AppendElem(3, Elem("D. MMMM YYYY", "D. MMMM YYYY př.n.l."_cz, "D. MMMM YYYY")));
  ASSERT_EQ(8u, list.AppendElem(3, Elem("YYYY-MM-DD", "YYYY-MM-DD", "YYYY-MM-DD")));
}

// Compares every slot of every group, built-in and empty ones included, so two lists are equal
// only if each format also has the same index.
void ExpectSameFormats(const gr_dta::CNumberList& a, const gr_dta::CNumberList& b) {
  for (std::uint32_t g = 0; g < gr_dta::kGroups; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(a.Group(g)->firstUser, b.Group(g)->firstUser);
    EXPECT_EQ(a.Group(g)->userCount, b.Group(g)->userCount);
    for (std::uint32_t k = 0; k < gr_dta::kGroupEntries; ++k) {
      const gr_dta::TNumberListElem* x = a.Group(g)->entries[k];
      const gr_dta::TNumberListElem* y = b.Group(g)->entries[k];
      // Both slots must be empty or both filled before the strings are read; the ASSERT leaves the
      // helper on a mismatch, so a null entry is never followed.
      ASSERT_EQ(x == nullptr, y == nullptr) << k;
      if (!x) continue;
      EXPECT_STREQ(x->positive, y->positive);
      EXPECT_STREQ(x->negative, y->negative);
      EXPECT_STREQ(x->zero, y->zero);
    }
  }
}

TEST(NumberList, BuiltInFormatsLookupAndAppending) {
  gr_dta::CNumberList list;
  list.Init();
  for (std::uint32_t g = 0; g < gr_dta::kGroups; ++g) EXPECT_EQ(0u, list.GetUserCounter(g));
  // With no user formats the chunk is 12 bytes of header and six groups of 35: a name area of 29,
  // the group's end (4) and a count (2). 12 + 6 * 35 = 222.
  EXPECT_EQ(222u, list.DocSize());
  EXPECT_STREQ("Exponenciální"_cz, list.Group(1)->name);
  EXPECT_STREQ("Numerický    "_cz, list.Group(0)->name);
  EXPECT_EQ(1u, list.Find(0, Elem("#.##", "\"-\"#.##", "0")));
  // Groups run from 0 to 5. For group 6 Find answers kNoFormat, while AppendElem further down
  // answers 0.
  EXPECT_EQ(gr_dta::kNoFormat, list.Find(6, Elem("#", "#", "#")));
  // This format is not added: the next append still gets index 8, and the group's counter ends at
  // 2.
  EXPECT_EQ(gr_dta::kNoFormat, list.AppendElem(4, Elem("H:M", "H:M", "H:M")));
  EXPECT_EQ(8u, list.AppendElem(4, Elem("HH\"h\"", "HH\"h\"", "HH\"h\"")));
  EXPECT_EQ(9u, list.AppendElem(4, Elem("MM\"m\"", "MM\"m\"", "MM\"m\"")));
  EXPECT_EQ(0u, list.AppendElem(6, Elem("#", "#", "#")));
  EXPECT_EQ(2u, list.GetUserCounter(4));
  gr_dta::TNumberListElem e;
  // A format number holds the group in its high byte and the index in its low byte, so 0x0409 is
  // group 4, index 9. Group 9 does not exist and falls back to the very first format.
  list.GetElem(0x0908, e);  // a category above 5: category 0, index 0
  EXPECT_STREQ("#", e.positive);
  list.GetElem(0x0409, e);
  EXPECT_STREQ("MM\"m\"", e.positive);
  // A group takes at most 255 user formats.
  for (std::uint32_t i = list.GetUserCounter(0); i < gr_dta::kMaxUserFormats - 1; ++i)
    ASSERT_NE(gr_dta::kNoFormat, list.AppendElem(0, Elem(std::to_string(i).c_str(), "x", "y"))) << i;
  // The loop leaves kMaxUserFormats - 1 user formats in the group, and the next append is already
  // refused.
  EXPECT_EQ(gr_dta::kNoFormat, list.AppendElem(0, Elem("full", "x", "y")));
  // A copy, and the user formats of one list given to another.
  gr_dta::CNumberList* copy = list.Copy();
  ExpectSameFormats(list, *copy);
  gr_dta::CNumberList fresh;
  fresh.Init();
  fresh.CopyData(*copy);
  ExpectSameFormats(list, fresh);
  // The caller owns the list that Copy returns, and ends it with Done before deleting it.
  copy->Done();
  delete copy;
}

TEST(NumberList, ChunkMatchesItsGoldenAndReadsBack) {
  gridtest::TFolder dir("dv_grid_fnb");
  gr_dta::CNumberList list;
  list.Init();
  AddUserFormats(list);
  const TBytes bytes = gridtest::WriteThroughFile(dir.Path("fnb.bin"), [&](sw_dlg::CBFileStream& s) {
    ASSERT_TRUE(list.SaveDoc(s));
  });
  EXPECT_EQ(list.DocSize(), bytes.size());
  gridtest::ExpectGolden("fnb.bin", bytes);
  gridtest::ReadThroughFile(dir.Path("fnb.bin"), [&](sw_dlg::CBFileStream& s) {
    s.Seek(4);
    // No Init is called here. The comparison covers the built-in formats too, so OpenDoc has to
    // supply them itself.
    gr_dta::CNumberList back;
    ASSERT_TRUE(back.OpenDoc(s, gr_const::kDocVersion));
    EXPECT_EQ(bytes.size(), s.GetPos());
    ExpectSameFormats(list, back);
  });
}

// The chunk as an older writer made it.
TBytes OldChunk(std::uint32_t version, std::uint32_t group, std::uint32_t index, const std::string& pattern,
                std::uint32_t groups = 6, std::uint32_t count = 1) {
  // Writes one format, with the same pattern for all three parts, into the given group and leaves
  // the other groups empty. An out-of-range index or a wrong number of groups is written as asked,
  // which the tests for damaged chunks rely on.
  gridtest::TWriter w;
  w.Id(".FNB");
  // End positions are known only after the content is written, so a zero holds the place and Patch
  // fills it in later.
  const std::uint32_t end = w.Pos();
  w.U32(0);
  w.U32(groups);
  for (std::uint32_t g = 0; g < groups; ++g) {
    std::uint32_t groupEnd = 0;
    // The form 0x00030003 has neither a name area nor an end for each group. groupEnd then stays
    // 0, which cannot be a real position because the tag comes first.
    if (version != 0x00030003) {
      w.Text(std::string(29, 'n'));
      groupEnd = w.Pos();
      w.U32(0);
    }
    if (g != group) {
      w.U16(0);
    } else {
      // The count is stored as given, but a single format follows. A count of 300 thus promises
      // far more than the chunk contains.
      w.U16(count);
      w.U32(index);
      for (int i = 0; i < 3; ++i) w.Line(pattern);
    }
    if (groupEnd) w.Patch(groupEnd, w.Pos());
  }
  w.Patch(end, w.Pos());
  return w.b;
}

TEST(NumberList, OlderFormsAreUpgraded) {
  struct TRow {
    std::uint32_t version, group, index;
    const char* stored;
    const char* read;
  } rows[] = {
      {0x00030003, 0, 4, "#.#", "#.#"},              // no name areas
      {0x00030010, 3, 9, "dd.mm.yyyy", "dd.MM.yyyy"},  // month tokens upper-cased
      {0x00030010, 3, 9, "d. mmmm yy", "d. MMMM yy"},
      {0x00030010, 4, 9, "hh:mm", "hh:mm"},            // only dates
      {0x00030020, 3, 9, "dd.mm.yyyy", "dd.mm.yyyy"},
      {0x00030020, 0, 1, "#.#####", "#.#####"},        // below the first user index
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.stored);
    const TBytes chunk = OldChunk(r.version, r.group, r.index, r.stored);
    gridtest::TMemory m(chunk);
    m.Seek(4);
    gr_dta::CNumberList list;
    // The version passed in, not the chunk, decides on the upgrade: "dd.mm.yyyy" becomes
    // "dd.MM.yyyy" for 0x00030010 and stays as it is for 0x00030020.
    ASSERT_TRUE(list.OpenDoc(m, r.version));
    EXPECT_EQ(chunk.size(), m.GetPos());
    const gr_dta::TNumberListElem* e = list.Group(r.group)->entries[r.index];
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ(r.read, e->positive);
    EXPECT_STREQ(r.read, e->zero);
    EXPECT_EQ(1u, list.Group(r.group)->userCount);
    // Index 1 normally holds a built-in format of group 0. Loading over it lowers firstUser from 2
    // to 1, so the entry counts as a user format.
    if (r.index == 1) {
      EXPECT_EQ(1u, list.Group(0)->firstUser);
      EXPECT_EQ(1u, list.GetUserCounter(0));  // and it is saved again with the user formats
      // The format adds its index (4 bytes) and three lines, each the 7 characters of the pattern
      // and a two-byte line end: 4 + 3 * (7 + 2) = 31 bytes on top of the 222.
      EXPECT_EQ(222u + 7u * 3 + 10, list.DocSize());
    }
  }
}

TEST(NumberList, DamagedChunksAreRefusedAndLeaveTheBuiltInFormats) {
  const TBytes good = OldChunk(0x00030020, 0, 5, "#.#");
  struct TRow {
    const char* what;
    TBytes bytes;
    std::uint32_t version;
  } rows[] = {
      {"seven groups", OldChunk(0x00030020, 0, 5, "#.#", 7), 0x00030020},
      {"a count past the chunk", OldChunk(0x00030003, 0, 5, "#.#", 6, 300), 0x00030003},
      {"cut short", TBytes(good.begin(), good.end() - 40), 0x00030020},
      {"an end past the data", [&] { TBytes b = good; b[5] = 0x7F; return b; }(), 0x00030020},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.what);
    gridtest::TMemory m(r.bytes);
    m.Seek(4);
    gr_dta::CNumberList list;
    list.Init();
    // This user format is there to be lost: after a refused load the counter is 0 and only the
    // built-in formats remain, not the list's earlier content.
    list.AppendElem(0, Elem("x", "y", "z"));
    EXPECT_FALSE(list.OpenDoc(m, r.version));
    EXPECT_EQ(0u, list.GetUserCounter(0));
    EXPECT_EQ(1u, list.Find(0, Elem("#.##", "\"-\"#.##", "0")));
  }
  // An index of 256 or more skips the rest of its group.
  gridtest::TMemory m(OldChunk(0x00030020, 2, 300, "#"));
  m.Seek(4);
  gr_dta::CNumberList list;
  EXPECT_TRUE(list.OpenDoc(m, 0x00030020));
  // An unusable index is no reason to refuse the chunk; the load succeeds and the group simply
  // gets no user format.
  EXPECT_EQ(0u, list.GetUserCounter(2));
}

TEST(NumberList, IniAndRegistryForms) {
  gridtest::TFolder dir("dv_grid_fnb_ini");
  ::setenv("QK_HOME", dir.Path("home").c_str(), 1);
  // QK_HOME already points into the test's folder here, so the registry part below writes there.
  // It is unset again at the end of the test.
  gr_dta::CNumberList list;
  list.Init();
  AddUserFormats(list);
  const std::string file = dir.Path("sheet.ini");
  {
    vcore::CIniScanner ini;
    ASSERT_TRUE(ini.Open(std::uint32_t(file.size()), file.c_str()));
    ASSERT_TRUE(list.SaveIniSection(ini, 7, "Formats"));
    // The values reach the disk only with Save, so it has to come before the file is compared with
    // its golden and opened again.
    ASSERT_TRUE(ini.Save());
    ini.Done();
  }
  const TBytes text = gridtest::ReadBytes(file);
  gridtest::ExpectGolden("formats.ini", text);
  {
    vcore::CIniScanner ini;
    ASSERT_TRUE(ini.Open(std::uint32_t(file.size()), file.c_str()));
    gr_dta::CNumberList back;
    // Init supplies the built-in formats and the section is read on top of them.
    back.Init();
    ASSERT_TRUE(back.OpenIniSection(ini, 7, "Formats"));
    ExpectSameFormats(list, back);
    ini.Done();
  }
  // Loose values: one new format with an empty negative pattern; others ignored.
  {
    vcore::CIniScanner ini;
    const std::string loose = dir.Path("loose.ini");
    ASSERT_TRUE(ini.Open(std::uint32_t(loose.size()), loose.c_str()));
    ini.CreateSection(7, "Formats");
    // A key names the group, the index and the part of the format. The first argument is the key's
    // length: 15 here, 17 for the one with index 300.
    ini.SetKeyStr(15, "format_0_5_Plus", 80, "#.#");
    ini.SetKeyStr(15, "format_0_5_Zero", 80, "0");
    ini.SetKeyStr(15, "format_9_5_Plus", 80, "#");
    ini.SetKeyStr(17, "format_0_300_Plus", 80, "#");
    ini.SetKeyStr(15, "format_0_1_Plus", 80, "#");  // below the first user index
    ini.SetKeyStr(15, "format_0_6_Else", 80, "#");  // created, stays empty
    gr_dta::CNumberList l2;
    l2.Init();
    // The values are read straight from the scanner; this file is never saved.
    ASSERT_TRUE(l2.OpenIniSection(ini, 7, "Formats"));
    // Indexes 5 and 6 make the count of 2. Group 9 and index 300 are out of range, and index 1
    // keeps its built-in "#.##".
    EXPECT_EQ(2u, l2.Group(0)->userCount);
    ASSERT_NE(nullptr, l2.Group(0)->entries[5]);
    EXPECT_STREQ("#.#", l2.Group(0)->entries[5]->positive);
    EXPECT_STREQ("", l2.Group(0)->entries[5]->negative);
    EXPECT_STREQ("#.##", l2.Group(0)->entries[1]->positive);
    ini.Done();
  }
  // The registry form under the temporary home.
  {
    vscan::CRegScannerA reg;
    const std::string key = "Software\\QuorvikTest\\Sheet";
    ASSERT_TRUE(reg.Create(0, "", std::uint32_t(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(list.SaveRegSection(reg, 7, "Formats"));
    reg.Done();
    // The key is closed and opened anew, so the formats are read from what was stored under it.
    ASSERT_TRUE(reg.Init(0, "", std::uint32_t(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
    gr_dta::CNumberList back;
    back.Init();
    ASSERT_TRUE(back.OpenRegSection(reg, 7, "Formats"));
    ExpectSameFormats(list, back);
    // A list without user formats leaves no key behind.
    gr_dta::CNumberList empty;
    empty.Init();
    // The section still holds the formats saved above, so saving an empty list has to remove it,
    // not merely write nothing.
    ASSERT_TRUE(empty.SaveRegSection(reg, 7, "Formats"));
    // The search for "Formats" has to start from the key itself, hence the return to the root
    // section first.
    reg.SetRootSection();
    EXPECT_FALSE(reg.SetSection(7, "Formats"));
    reg.Done();
  }
  ::unsetenv("QK_HOME");
}

}  // namespace
