// The inspectors' vocabulary and value texts: the kinds table, the kind
// words mapped back, fresh identifiers against a real identifier tree, the
// time, timeout and boolean texts, the literal and access-level
// corrections, the separator set and the registry key.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_bmp/icons.h"
#include "qk_di/kinds.h"
#include "qk_di/texts.h"
#include "qk_di/values.h"
#include "qk_expr/element.h"
#include "rtbase/sets.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"

using namespace qk::literals;
using qk::DWORD;

namespace vocabulary_tests {

// The buffer starts uninitialised and is read back as a C string, so GetDataElementKindText has to
// write the terminator even for a kind that has no text. The capacity passed is 63, which leaves
// one byte for it.
std::string KindText(DWORD kind) {
  char buf[64];
  qk_dicom::GetDataElementKindText(kind, sizeof buf - 1, buf);
  return buf;
}

TEST(Kinds, TableGivesTextsCreationBitsAndMasksAndMapsWordsBack) {
  struct Row {
    DWORD kind;
    const char* text;
    DWORD create, any, none, all;
  };
  // Kinds 6 to 9 are built on 0x100800: kind 7 adds 0x200000, kind 8 adds 0x400000, and kind 9
  // adds both, giving 0x700800. The masks keep them apart. Kind 7 has 0x200000 in any and 0x400000
  // in none, kind 8 has it the other way round, and kind 9 lists 0x600000 in all, so both bits are
  // required.
  const Row rows[] = {
      {2, "Konstanta"_cz, 0x100, 0x100, 0x2000000, 0},
      {3, "Proměnná"_cz, 0x80200, 0x80200, 0x2000000, 0},
      {4, "Kanál"_cz, 0x400, 0x400, 0x2000000, 0},
      {5, "Výraz"_cz, 0x800, 0x800, 0x2700000, 0},
      {6, "Plánovaný datový element"_cz, 0x100800, 0x100000, 0x2600000, 0},
      {7, "Archivovaný datový element"_cz, 0x300800, 0x200000, 0x2400000, 0},
      {8, "Sledovaný datový element"_cz, 0x500800, 0x400000, 0x2200000, 0},
      {9, "Archivovaný a sledovaný datový element"_cz, 0x700800, 0x600000, 0x2000000, 0x600000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(r.text, KindText(r.kind));
    // The start values differ from every expected result. A column that expects 0 therefore passes
    // when the call really stores 0, and fails when it leaves the argument alone.
    DWORD bits = 0xDEAD, any = 1, none = 1, all = 1, back = 99;
    qk_dicom::GetCreateDEKindOfDEK(r.kind, bits);
    qk_dicom::GetEnumerateDEKindsOfDEK(r.kind, any, none, all);
    EXPECT_EQ(r.create, bits);
    EXPECT_EQ(std::vector<DWORD>({r.any, r.none, r.all}), std::vector<DWORD>({any, none, all}));
    // Every creation word maps back to its kind, also with bits outside the
    // kind mask (an element's other kind bits).
    qk_dicom::GetDEKOfKind(bits, back);
    EXPECT_EQ(r.kind, back);
    qk_dicom::GetDEKOfKind(bits | 0x1000C000u | qk_expr::kKindQualifiedName, back);
    EXPECT_EQ(r.kind, back);
  }
  // Kinds 0 and 1: no text; "all" enumerates every kind bit; creation
  // leaves the caller's value, and a kind above 9 leaves the masks.
  EXPECT_EQ("", KindText(0));
  EXPECT_EQ("", KindText(1));
  EXPECT_EQ("", KindText(10));
  DWORD bits = 0x1234, any = 7, none = 7, all = 7;
  qk_dicom::GetCreateDEKindOfDEK(1, bits);
  EXPECT_EQ(0x1234u, bits);
  qk_dicom::GetEnumerateDEKindsOfDEK(1, any, none, all);
  EXPECT_EQ(std::vector<DWORD>({0x700F00, 0, 0}), std::vector<DWORD>({any, none, all}));
  // The call for kind 1 has overwritten all three masks, so they get a known value again before
  // the check that kind 10 leaves them as they were.
  any = none = all = 7;
  qk_dicom::GetEnumerateDEKindsOfDEK(10, any, none, all);
  EXPECT_EQ(std::vector<DWORD>({7, 7, 7}), std::vector<DWORD>({any, none, all}));
  // A word of no kind (a system word, a bare 0x200) gives 0.
  DWORD back = 5;
  // The word must match as a whole, not by a single bit. 0x200 and 0x80000 are the two halves of
  // the variable's 0x80200 and neither is enough alone, while 0x100900 is kind 6's 0x100800 with
  // 0x100 added and fits no row.
  for (DWORD word : {0u, 0x200u, 0x80000u, 0x2000000u, 0x100900u}) {
    qk_dicom::GetDEKOfKind(word, back);
    EXPECT_EQ(0u, back) << std::hex << word;
  }
}

// Each test gets its own fixture object, and so a compiler whose GlobalTree holds just the names
// that test has put there with Hold.
class FreshIds : public ::testing::Test {
 protected:
  // Puts a name into the compiler's global tree so that the generators find it taken. The section
  // is made at the first call and shared by later ones. The tree takes the index of the last
  // character, not the length: "nová_1" is 6 bytes in CP1250, so high is 5. The name must not be
  // empty, or high would wrap round.
  void Hold(const char* name) {
    if (section == nullptr) section = compiler.GlobalTree.AddSection(0, 0x20, 0, 2, "sec");
    auto* e = utilkit::StorageNew<qk_expr::CDataElement>();
    const DWORD high = DWORD(std::string(name).size()) - 1;
    e->SetId(high, name);
    ASSERT_TRUE(compiler.GlobalTree.AddElementToSection(high, name, section, e));
  }
  std::string ElemId(DWORD kind) {
    char buf[64];
    qk_dicom::GetNewDataElemIdOfDEK(&compiler, kind, sizeof buf - 1, buf);
    return buf;
  }
  std::string Id(DWORD tik) {
    char buf[64];
    qk_dicom::GetNewIdentifierOfTIK(&compiler, tik, sizeof buf - 1, buf);
    return buf;
  }
  qk_comp::CCompiler compiler;
  qk_expr::CIdSection* section = nullptr;
};

// Asking for a name reserves nothing, which is why kinds 2 and 3 both get "nová_1" at first. They
// share one stem, so a name held for one is taken for the other too. The search starts from 1 each
// time: with 1 and 3 held it gives 2, with 1 to 3 held it gives 4, and after 2 is deleted it gives
// 2 again.
TEST_F(FreshIds, FirstFreeNumberFromOneOnEveryCall) {
  EXPECT_EQ("nová_1"_cz, ElemId(2));
  EXPECT_EQ("nová_1"_cz, ElemId(3));
  EXPECT_EQ("nový_kanál_1"_cz, ElemId(4));
  EXPECT_EQ("nový_1"_cz, ElemId(7));
  EXPECT_EQ("nový_datový_element_1"_cz, ElemId(1));
  EXPECT_EQ("nový_modul_1"_cz, Id(qk_dicom::tikModule));
  EXPECT_EQ("nový_ovladač_1"_cz, Id(qk_dicom::tikDriver));
  EXPECT_EQ("nový_1"_cz, Id(qk_dicom::tikSection));
  // Held: 1, 3 (2 was deleted): the gap is taken before 4.
  Hold("nová_1"_cz);
  Hold("nová_3"_cz);
  EXPECT_EQ("nová_2"_cz, ElemId(2));
  Hold("nová_2"_cz);
  EXPECT_EQ("nová_4"_cz, ElemId(3));
  compiler.GlobalTree.DeleteId(DWORD(std::string("nová_2"_cz).size()) - 1, "nová_2"_cz);
  EXPECT_EQ("nová_2"_cz, ElemId(2));
  // A buffer too small for the name gets it cut.
  char small[5];
  qk_dicom::GetNewDataElemIdOfDEK(&compiler, 2, sizeof small - 1, small);
  // Four bytes are compared by explicit length, so the check doesn't depend on where a terminator
  // is put. In CP1250 "á" is a single byte, and the cut name is "nová".
  EXPECT_EQ(std::string("nová_2"_cz).substr(0, 4), std::string(small, 4));
}

// The two writers differ in their decimals: 1500 ms is "1.5" as a time and "1.500" as a timeout.
std::string TimeText(DWORD ms, bool timeout) {
  char buf[64];
  if (timeout) qk_dicom::TimeoutToString(ms, sizeof buf - 1, buf);
  else qk_dicom::TimeToString(ms, sizeof buf - 1, buf);
  return buf;
}

TEST(ValueTexts, TimesTimeoutsAndBooleans) {
  EXPECT_EQ("1.5", TimeText(1500, false));
  EXPECT_EQ("1.500", TimeText(1500, true));
  EXPECT_EQ("0", TimeText(0, false));
  EXPECT_EQ("nekonečný"_cz, TimeText(0xFFFFFFFF, false));
  EXPECT_EQ("nedefinován"_cz, TimeText(0xFFFFFFFE, true));
  // The two highest values are taken by the words for endless and undefined, so 0xFFFFFFFD, or
  // 4294967293 ms, is the largest value written as a number.
  EXPECT_EQ("4294967.293", TimeText(0xFFFFFFFD, true));

  struct Read {
    const char* text;
    DWORD time, timeout;
  };
  // Seconds are turned into milliseconds and truncated, and the range is judged on the result.
  // "4294967.2935" gives 4294967293.5 and still fits as 0xFFFFFFFD, while "4294967.295" would give
  // 0xFFFFFFFF, the mark for endless, and is refused. Text that is no number reads as 0 for a time
  // but as undefined for a timeout, so "-0.0001" giving 0 in both columns shows that it was
  // accepted.
  const Read reads[] = {
      {"1.5", 1500, 1500},
      {"0.0015", 1, 1},          // 1.5 ms truncated
      {"abc", 0, 0xFFFFFFFE},    // not a number
      {"nekonečný"_cz, 0xFFFFFFFF, 0xFFFFFFFF},
      {"nedefinován"_cz, 0xFFFFFFFE, 0xFFFFFFFE},
      // Out of the range of a time: counted as no number.
      {"-1", 0, 0xFFFFFFFE},
      {"1e30", 0, 0xFFFFFFFE},
      {"nan", 0, 0xFFFFFFFE},
      {"4294967.2935", 0xFFFFFFFD, 0xFFFFFFFD},  // the largest time
      {"4294967.295", 0, 0xFFFFFFFE},            // would be above it
      {"-0.0001", 0, 0},                        // truncates to 0
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.text);
    // These readers take the length of the text, unlike the identifier tree, which takes the index
    // of the last character.
    EXPECT_EQ(r.time, qk_dicom::StringToTime(DWORD(std::string(r.text).size()), r.text));
    EXPECT_EQ(r.timeout, qk_dicom::StringToTimeout(DWORD(std::string(r.text).size()), r.text));
  }

  char buf[8];
  qk_dicom::BooleanToString(true, sizeof buf - 1, buf);
  EXPECT_STREQ("ano", buf);
  qk_dicom::BooleanToString(false, sizeof buf - 1, buf);
  EXPECT_STREQ("ne", buf);
  EXPECT_TRUE(qk_dicom::StringToBoolean(3, "ano"));
  // The word is compared exactly. Another case or a trailing blank makes it false, and no error is
  // reported.
  EXPECT_FALSE(qk_dicom::StringToBoolean(3, "Ano"));
  EXPECT_FALSE(qk_dicom::StringToBoolean(4, "ano "));
  EXPECT_STREQ("ne", qk_dicom::arrNoYes[0]);
  EXPECT_STREQ("ano", qk_dicom::arrNoYes[1]);
}

// The correction is done in place, so the text is copied into a buffer that is already zeroed;
// copy writes no terminator itself. The parameter high is the last index that may be used, 63 for
// the whole buffer. The result is measured against the same limit, because a text that fills its
// capacity has no room for a terminator.
std::string Corrected(const std::string& in, bool literal, DWORD high = 63) {
  char buf[64] = {};
  in.copy(buf, sizeof buf - 1);
  if (literal) qk_dicom::CorrectStringLiteral(high, buf);
  else qk_dicom::CorrectAccessLevel(high, buf);
  return std::string(buf, rtbase::StrLength(high, buf));
}

TEST(ValueTexts, LiteralsAndAccessLevelsAreCorrected) {
  // Enclosing quotes are kept or added, and inside them a single quote is doubled while a pair
  // stays as it is. In "a'''b" the first two quotes form a pair and the third is doubled, which
  // makes four.
  const std::pair<const char*, const char*> literals[] = {
      {"abc", "'abc'"}, {"'it's'", "'it''s'"}, {"'a''b'", "'a''b'"}, {"", "''"}, {"'", "''"},
      {"it's", "'it''s'"}, {"''", "''"}, {"a'''b", "'a''''b'"},
  };
  for (const auto& [in, out] : literals) EXPECT_EQ(out, Corrected(in, true)) << in;
  // Cut at the caller's capacity.
  EXPECT_EQ("'abc", Corrected("abcdef", true, 3));

  // Blanks and tabs around the level are dropped, and each bracket is added only where it is
  // missing, so "[2" and "2]" both become "[2]".
  const std::pair<const char*, const char*> levels[] = {
      {"2", "[2]"}, {"", "[]"}, {" \t2 ", "[2]"}, {"[2", "[2]"}, {"2]", "[2]"}, {"[1,2]", "[1,2]"}, {"[", "[]"},
  };
  for (const auto& [in, out] : levels) EXPECT_EQ(out, Corrected(in, false)) << in;
}

TEST(ValueTexts, SeparatorSetHoldsExactlyItsMembers) {
  // The explicit length 6 is needed because the literal begins with a zero byte; without it the
  // string would be empty and the control characters and the blank would be missing.
  const std::string members = std::string("\0\t\n\r\x1a ", 6) + "#&()*+,-./:;<=>[\\]^{|}~";
  // All 256 byte values are tried, so a character wrongly added to the set fails the test just as
  // a missing one does. The underscore is not a member.
  for (int c = 0; c < 256; ++c) {
    const bool in = members.find(char(c)) != std::string::npos;
    EXPECT_EQ(in, BitsTest(std::uint32_t(c), qk_dicom::cSeparatorsAndDelimiters.data(), qk_dicom::kCharSetBytes))
        << c;
  }
}

TEST(ValueTexts, RegistryPathIsTheApplicationKeyAndInspectors) {
  const std::string base = vcore::GetRegistryIniPath(4);
  // An empty name adds no trailing backslash. The base is asked for at run time because it belongs
  // to the running application.
  EXPECT_EQ(base + "\\data inspectors", qk_dicom::GetRegistryPath(0, "").Text);
  EXPECT_EQ(base + "\\data inspectors\\tree", qk_dicom::GetRegistryPath(3, "tree").Text);
}

// The dot is written only when the section has a name. A null section and an unnamed one both give
// the bare element name.
TEST(ValueTexts, LongNamesJoinSectionAndElement) {
  char buf[64];
  qk_dicom::CreateDataElemLongName2(nullptr, 3, "temp", sizeof buf - 1, buf);
  EXPECT_STREQ("temp", buf);
  qk_expr::CIdSection named, unnamed;
  named.SetId(5, "Kotel");
  qk_dicom::CreateDataElemLongName2(&named, 3, "temp", sizeof buf - 1, buf);
  EXPECT_STREQ("Kotel.temp", buf);
  qk_dicom::CreateDataElemLongName2(&unnamed, 3, "temp", sizeof buf - 1, buf);
  EXPECT_STREQ("temp", buf);
}

// The list is compared as one string, so the order of the records counts as well as their names
// and bytes. The file is opened in binary mode to keep line ends from being translated. If it
// can't be opened it reads as empty, and the comparison fails.
TEST(Texts, EveryTextIsItsCp1250BytesAsTheGoldenListHoldsThem) {
  std::size_t count = 0;
  const qk_di_::TTextRecord* texts = qk_di_::TextRecords(count);
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += std::string(texts[i].Name) + "=" + texts[i].Text + "\n";
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/texts.golden", std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(golden, list);
  EXPECT_STREQ("<bezejm\xE9na>", qk_di_::_NoName);
}

}  // namespace vocabulary_tests

namespace vocabulary_tests {

// The key is the attribute number plus 65536 times the index, so the second value of attribute 12
// gets 12 + 65536 = 65548 and doesn't collide with the first. The column counts the records kept,
// in the order they were described; the refused repeat of 28 uses up none.
TEST(AttributeRecords, RepeatedValuesTakeTheNextIndexAndEveryRecordItsColumn) {
  vtree::CAVLTree2 tree;
  qk_dicom::CAttributeEnumerator e;
  e.Init(&tree);
  const auto describe = [&](qk::DWORD attribute, qk::DWORD flags, const char* text) {
    e.Attribute(attribute, flags, "n", text, nullptr, 0, qk_desc::stValue, 0, qk_desc::TExclusiveAttributes(0),
                nullptr);
  };
  describe(12, 1u << 21, "first");
  describe(12, 1u << 21, "second");
  describe(28, 0, "note");
  describe(28, 0, "again");  // not repeatable: described again, not kept
  ASSERT_EQ(3u, tree.count);
  const struct {
    qk::DWORD column, key, index;
    const char* text;
  } expected[] = {{1, 12, 0, "first"}, {2, 12 + 65536, 1, "second"}, {3, 28, 0, "note"}};
  vtree::CAVLTreeElem2* at = nullptr;
  // This walk follows the columns, not the keys: by key, 28 would come before 65548.
  bool more = tree.GetFirst1(at);
  for (const auto& x : expected) {
    ASSERT_TRUE(more);
    auto* r = static_cast<qk_ild::CAttributeTreeElem*>(at);
    EXPECT_EQ(x.column, r->column);
    EXPECT_EQ(x.key, r->key);
    EXPECT_EQ(x.index, r->index);
    EXPECT_EQ(x.text, qk_ild::CAttributeTreeElem::View(r->text));
    more = tree.GetNext1(at, at);
  }
  EXPECT_EQ(qk_dicom::CreateAttributeKey2(12, 1), 12u + 65536u);
  tree.DisposeTree();
}

}  // namespace vocabulary_tests

namespace vocabulary_tests {

// The numbers 0, 1 and 10 lie just outside the range of kinds and 99 far outside it, and all four
// lookups must answer null for them.
TEST(KindIcons, OnlyTheEightKindsHaveIconsAndEachTableItsOwn) {
  for (qk::DWORD k : {0u, 1u, 10u, 99u}) {
    EXPECT_EQ(nullptr, qk_dicom::GetNewDataSectionIcon(k)) << k;
    EXPECT_EQ(nullptr, qk_dicom::GetNewDataElementIcon(k)) << k;
    EXPECT_EQ(nullptr, qk_dicom::GetDataElementsListIcon(k)) << k;
    EXPECT_EQ(nullptr, qk_dicom::GetDataElementKindIcon(k)) << k;
  }
  // The core's icons are loaded with the core (the test host starts it).
  EXPECT_EQ(qk_bmp::piDEVarGloSectionNew, qk_dicom::GetNewDataSectionIcon(qk_dicom::dekVariable));
  EXPECT_EQ(qk_bmp::piDEChanNew, qk_dicom::GetNewDataElementIcon(qk_dicom::dekChannel));
  EXPECT_EQ(qk_bmp::piDEArchAlarmList, qk_dicom::GetDataElementsListIcon(qk_dicom::dekArchivedAndAlarmed));
  EXPECT_EQ(qk_bmp::piDEConstGlo, qk_dicom::GetDataElementKindIcon(qk_dicom::dekConstant));
  for (qk::DWORD k = qk_dicom::dekConstant; k <= qk_dicom::dekArchivedAndAlarmed; ++k) {
    // Comparing two pointers for equality would also pass if both were null, so the section icons
    // are checked here to be really present.
    EXPECT_NE(nullptr, qk_dicom::GetNewDataSectionIcon(k)) << k;
    EXPECT_NE(qk_dicom::GetNewDataSectionIcon(k), qk_dicom::GetDataElementsListIcon(k)) << k;
  }
}

}  // namespace vocabulary_tests
