// Keyword records: their number and names, words shared by several
// records, exact matching, the system-colour and attribute tables.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qk_keyw/keywords.h"
#include "rtbase/str.h"

namespace {

using qk::DWORD;

// The records whose word equals the token, compared as the readers do.
std::vector<const char*> Matching(const std::string& token) {
  // The result holds record addresses in table order. Two records spelled alike are therefore
  // separate entries, and the expected lists below compare by address and order, not by spelling.
  std::vector<const char*> found;
  for (const qk_err::TRecordRef& r : qk_keyw::AllKeywords)
    if (rtbase::StrCompare(r.High, r.Text, DWORD(token.size()), token.c_str()) == 0) found.push_back(r.Text);
  return found;
}

TEST(Keywords, EveryRecordIsItsWordWithCapacityEqualToItsLength) {
  // The set orders plain pointers by address, so records that share a spelling, such as the two
  // for "data", still count separately. A record listed twice would count once and leave the size
  // below kKeywordCount.
  std::set<const char*> distinct;
  for (const qk_err::TRecordRef& r : qk_keyw::AllKeywords) {
    // A fatal check, because strlen on a null text in the next line would be undefined.
    ASSERT_NE(r.Text, nullptr);
    EXPECT_EQ(std::strlen(r.Text), r.High);
    EXPECT_GT(r.High, 0u);
    distinct.insert(r.Text);
  }
  EXPECT_EQ(distinct.size(), qk_keyw::kKeywordCount);
}

TEST(Keywords, BothNamingPatterns) {
  struct Case {
    const char* record;
    DWORD high;
    const char* word;
  };
  // The word is written out by hand while the length comes from the record itself, so a wrong text
  // and a wrong High each fail on their own.
  const Case cases[] = {
      {qk_keyw::kwBEGIN, qk_err::High(qk_keyw::kwBEGIN), "begin"},
      {qk_keyw::kwEND_PROCEDURE, qk_err::High(qk_keyw::kwEND_PROCEDURE), "end_procedure"},
      {qk_keyw::kwID_, qk_err::High(qk_keyw::kwID_), "id_"},
      {qk_keyw::kwCOLOR_3DDKSHADOW, qk_err::High(qk_keyw::kwCOLOR_3DDKSHADOW), "color_3ddkshadow"},
      {qk_keyw::kwFONT_SYMBOL, qk_err::High(qk_keyw::kwFONT_SYMBOL), "font_symbol"},
      {qk_keyw::kwENDp, qk_err::High(qk_keyw::kwENDp), "end."},
      {qk_keyw::kwSYSTEM_DLL, qk_err::High(qk_keyw::kwSYSTEM_DLL), "System"},
      {qk_keyw::kwSCHEDULER, qk_err::High(qk_keyw::kwSCHEDULER), "i SCHEDULER"},
      {qk_keyw::kwSETTINGS_3D, qk_err::High(qk_keyw::kwSETTINGS_3D), "settings_3D"},
      {qk_keyw::kwEND_DATAELEMENT, qk_err::High(qk_keyw::kwEND_DATAELEMENT), "end_data"},
      {qk_keyw::kwSCOPE_IDS_OTHER, qk_err::High(qk_keyw::kwSCOPE_IDS_OTHER),
       "private;shared_locally;shared_remotely;imported_locally;imported_remotely;synchronized_shared_remotely"},
      {qk_keyw::kwCOLOR_MENUHILIGHT, qk_err::High(qk_keyw::kwCOLOR_MENUHILIGHT), "color_menuhighlight"},
      {qk_keyw::kwWIN_TOOL, qk_err::High(qk_keyw::kwWIN_TOOL), "tool"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.record, c.word);
    EXPECT_EQ(c.high, std::strlen(c.word));
  }
  // 13 letters and the terminating zero: sizeof sees the whole array, which it would not if the
  // record were a plain pointer.
  EXPECT_EQ(sizeof(qk_keyw::kwEND_PROCEDURE), 14u);
}

TEST(Keywords, SharedWordsAndExactMatching) {
  // Both the order and the addresses count here: a reader that takes the first match for "data"
  // gets kwDATA, not kwDATAELEMENT.
  EXPECT_EQ(Matching("data"), (std::vector<const char*>{qk_keyw::kwDATA, qk_keyw::kwDATAELEMENT}));
  EXPECT_EQ(Matching("normal"),
            (std::vector<const char*>{qk_keyw::kwNORMAL, qk_keyw::kwBLINK_RATE_NORMAL, qk_keyw::kwWIN_NORMAL}));
  EXPECT_EQ(Matching("none"), (std::vector<const char*>{qk_keyw::kwSETNONE, qk_keyw::kwWIN_NONE}));
  EXPECT_EQ(Matching("begin"), (std::vector<const char*>{qk_keyw::kwBEGIN}));
  // Case counts, and a word must match in full.
  EXPECT_TRUE(Matching("Begin").empty());
  EXPECT_TRUE(Matching("END_DATA").empty());
  // Differs from the record "settings_3D" in the last letter's case only.
  EXPECT_TRUE(Matching("settings_3d").empty());
  // A prefix of "begin" must not match, and neither must a longer word that starts with it, as the
  // next check shows.
  EXPECT_TRUE(Matching("beg").empty());
  EXPECT_TRUE(Matching("begins").empty());
}

// The colour reader's search: the first of slots 0 to 30 holding the word.
int ReadColorIndex(const std::string& word) {
  for (DWORD i = 0; i <= 30; ++i) {
    const qk_err::TRecordRef& r = qk_keyw::WinColor[i];
    // The null test comes first so that an empty slot is skipped and never compared.
    if (r.Text && rtbase::StrCompare(r.High, r.Text, DWORD(word.size()), word.c_str()) == 0) return int(i);
  }
  return -1;
}

TEST(Keywords, WinColorTable) {
  EXPECT_EQ(ReadColorIndex("color_scrollbar"), 0);
  EXPECT_EQ(ReadColorIndex("color_infotext"), 23);
  EXPECT_EQ(ReadColorIndex("color_infobk"), 24);  // never 25
  EXPECT_EQ(ReadColorIndex("color_hotlight"), 26);
  EXPECT_EQ(ReadColorIndex("color_menuhighlight"), 29);
  EXPECT_EQ(ReadColorIndex("color_menubar"), 30);
  EXPECT_EQ(ReadColorIndex("white"), -1);
  EXPECT_STREQ(qk_keyw::WinColor[25].Text, "color_infobk");  // written as that word
  // Compares addresses: both slots refer to one record, so the upward search stops at 24 and
  // cannot give 25.
  EXPECT_EQ(qk_keyw::WinColor[25].Text, qk_keyw::WinColor[24].Text);
  EXPECT_EQ(qk_keyw::WinColor[31].Text, nullptr);
  // The streamed index names the slot that failed.
  for (DWORD i = 0; i <= 30; ++i) EXPECT_NE(qk_keyw::WinColor[i].Text, nullptr) << i;
}

const char* AttributeName(DWORD number) {
  // The lower bound is tested first because the subtraction is unsigned and would wrap for a
  // smaller number. Null is returned for a number outside the table and, below, also for an empty
  // slot inside it.
  if (number < qk_keyw::kFirstNamedAttribute || number - qk_keyw::kFirstNamedAttribute >= qk_keyw::kAttributeSlots)
    return nullptr;
  return qk_keyw::attributes[number - qk_keyw::kFirstNamedAttribute].Text;
}

TEST(Keywords, AttributeTable) {
  struct Case {
    DWORD number;
    const char* name;
  };
  const Case cases[] = {
      {2, "section_name"}, {15, "current_server_item"}, {23, "name"}, {24, "long_name"},
      {31, "value"},       {40, "mask"},                {66, "expression"}, {71, "table_name"},
      {73, "storage_method"}, {78, "database_timeout"}, {88, "archive_table_name"},
      {90, "archive_history"}, {97, "message"},          {139, "write_last_ack"}, {144, "value_valid"},
  };
  for (const Case& c : cases) EXPECT_STREQ(AttributeName(c.number), c.name) << c.number;
  // 72 and 89 are gaps between named neighbours (71 and 73, 88 and 90); the others lie below the
  // first or above the last name checked above.
  for (DWORD n : {0u, 1u, 72u, 89u, 145u, 146u}) EXPECT_EQ(AttributeName(n), nullptr) << n;
  int named = 0;
  for (const qk_err::TRecordRef& r : qk_keyw::attributes) named += r.Text != nullptr;
  // Agrees with the numbers 2 to 144 without the gaps 72 and 89: 143 - 2 = 141.
  EXPECT_EQ(named, 141);
  // No source word reads as an empty slot: every named slot is a keyword record.
  for (const qk_err::TRecordRef& r : qk_keyw::attributes) {
    // Matching takes a std::string, which must not be built from a null pointer, so empty slots
    // are passed over.
    if (r.Text) {
      EXPECT_FALSE(Matching(r.Text).empty()) << r.Text;
    }
  }
}

TEST(Keywords, InitialiserCountsEveryCall) {
  // The check is on the difference, since the counter may already have been raised before this
  // test runs.
  const DWORD before = qk_keyw::InitCallCount();
  qk_keyw::Init_();
  qk_keyw::Init_();
  EXPECT_EQ(qk_keyw::InitCallCount(), before + 2);
}

}  // namespace
