// Channel group items read from definition texts over a real channel
// table: reserving the block, following a variable as one change of the
// whole block, refusing reversed bounds, type conditions that all fail,
// a bound turned undefined, and releasing only a block the group holds.
#include <gtest/gtest.h>

#include <string>

#include "qk/cp1250.h"
#include "qk_pdt/defnode.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/pdt_parser.h"
#include "table_document.h"

namespace qk_pdt {
namespace chgroup_test {

std::string Blocks(CChannelTable& t) {
  std::string s;
  for (DWORD row = 0; CChannelBlock* b = t.GetBlock(row); row++) {
    if (!s.empty()) s += "; ";
    s += std::to_string(b->first) + ".." + std::to_string(b->last) + " " + KeywordText(b->type) + " " +
         KeywordText(b->direction);
  }
  return s;
}

// One section read from a text; its first channel group and variables.
class Groups : public ::testing::Test {
 protected:
  CTableDocument doc;
  CVarScope root;
  vlist::CList sections, keywords;
  CSectionDef* section = nullptr;
  CChannelGroupItem* group = nullptr;

  void Read(const std::string& text) {
    root.SetOwner(&doc);
    doc.root = &root;
    CPdtParser parser;
    parser.Init(&doc, text, &root, &sections);
    char message[kTextHigh + 1] = {};
    DWORD line = 0, position = 0;
    bool multiple = false, noChannels = false;
    ASSERT_TRUE(parser.Parse(&doc.table, &keywords, kTextHigh, message, line, position, multiple, noChannels))
        << message;
    parser.Done();
    section = static_cast<CSectionDef*>(sections.first);
    ASSERT_NE(nullptr, section);
    group = static_cast<CChannelGroupItem*>(section->channelGroups.first);
    ASSERT_NE(nullptr, group);
    // The group's expressions find the section's variables while its
    // scope is entered, as every caller of the group has it.
    section->Lock();
    locked = true;
  }
  bool locked = false;
  // The variable takes a new value and the group is told.
  bool Change(const char* name, const TParValue& value) {
    CVariable* v = section->scope->FindVariable(kTextHigh, name);
    EXPECT_NE(nullptr, v);
    v->value = value;
    bool ok = true;
    group->VariableChanged(v, value, ok);
    return ok;
  }
  // Leaves the section's scope and ends the section.
  void EndSection() {
    if (section == nullptr) return;
    if (locked) section->Unlock();
    locked = false;
    section->Done();
    delete section;
    section = nullptr;
  }
  void TearDown() override {
    EndSection();
    sections.Reset();
    keywords.DisposeList();
    root.Clear();
  }
};

TEST_F(Groups, FollowTheirVariableAsOneChange) {
  Read("def_section var %a% { init_value = 10; };"
       " channels_group { ch_from = %a%; ch_to = %a% + 3; type true, integer; direction true, input };"
       " end_section");
  bool ok = false;
  group->AllocateBlock(ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ("10..13 integer input", Blocks(doc.table));
  EXPECT_TRUE(Change("a", NumberValue(20)));
  EXPECT_EQ("20..23 integer input", Blocks(doc.table));
  EXPECT_EQ(1, doc.changes) << "the whole block moves in one change";
  // Released with its section.
  EndSection();
  EXPECT_EQ("", Blocks(doc.table));
}

TEST_F(Groups, ReversedBoundsAreRefusedAndTheBlockKept) {
  Read("def_section var %a% { init_value = 5; };"
       " channels_group { ch_from = %a%; ch_to = 7; type true, real; direction true, output }; end_section");
  bool ok = false;
  group->AllocateBlock(ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(Change("a", NumberValue(9)));
  EXPECT_EQ(1, doc.badNumbers);
  EXPECT_EQ("5..7 real output", Blocks(doc.table));
}

TEST_F(Groups, AllocationFailures) {
  struct Case {
    const char* clause;
    std::string error;
  };
  const Case cases[] = {
      {"ch_from = 1; ch_to = 4; type false, integer; type 1 = 2, real; direction true, input", ""},
      {"ch_from = 1; ch_to = 4; type true, integer; direction false, input", ""},
      {"ch_from = 9; ch_to = 4; type true, integer; direction true, input",
       "Horní index bloku kanálů je větší než dolní index."_cz},
      {"ch_from = 'x'; ch_to = 4; type true, integer; direction true, input", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clause);
    TearDown();
    section = nullptr;
    doc.errors.clear();
    Read(std::string("def_section channels_group { ") + c.clause + " }; end_section");
    bool ok = true;
    group->AllocateBlock(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(0u, doc.table.GetBlockCount());
    EXPECT_EQ(c.error.empty() ? 0u : 1u, doc.errors.size());
    if (!c.error.empty() && !doc.errors.empty()) {
      EXPECT_EQ(c.error, doc.errors[0]);
    }
  }
}

TEST_F(Groups, AnUndefinedBoundChangesNothing) {
  Read("def_section var %b% { init_value = 13; };"
       " channels_group { ch_from = 10; ch_to = %b%; type true, integer; direction true, input }; end_section");
  bool ok = false;
  group->AllocateBlock(ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(Change("b", TypedValue(ptUndefined)));
  EXPECT_EQ("10..13 integer input", Blocks(doc.table));
  EXPECT_EQ(0, doc.changes);
  EXPECT_TRUE(Change("b", NumberValue(15)));
  EXPECT_EQ("10..15 integer input", Blocks(doc.table));
}

TEST_F(Groups, TheTypeFollowsItsConditions) {
  Read("def_section var %t% { init_value = 1; };"
       " channels_group { ch_from = 3; ch_to = 4; type %t% = 1, integer; type %t% = 2, real; direction true, input };"
       " end_section");
  bool ok = false;
  group->AllocateBlock(ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(Change("t", NumberValue(2)));
  EXPECT_EQ("3..4 real input", Blocks(doc.table));
}

TEST_F(Groups, AGroupWithoutABlockReleasesNothing) {
  Read("def_section var %a% { init_value = 10; };"
       " channels_group { ch_from = %a%; ch_to = 12; type true, integer; direction true, input }; end_section");
  // The block at 10 belongs to someone else: the group never reserved it.
  ASSERT_TRUE(doc.table.InsertBlockIfFree(10, 12, kwInteger, kwInput));
  // A copy reserves and releases its own block only.
  CValueItem* copy = nullptr;
  group->Clone(copy);
  auto* clone = static_cast<CChannelGroupItem*>(copy);
  ASSERT_NE(nullptr, clone->fromExpr);
  bool ok = true;
  clone->AllocateBlock(ok);
  EXPECT_FALSE(ok) << "the table refuses a second definition of 10..12";
  clone->Done();
  delete clone;
  EndSection();
  EXPECT_EQ("10..12 integer input", Blocks(doc.table));
}

}  // namespace chgroup_test
}  // namespace qk_pdt
