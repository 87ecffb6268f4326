// The inspector's parameter cells on the compiled fixture of the editors'
// test host: the collected trees of a sequencer, a selector with cases, a
// panel and a probe against golden dumps, the flag's expansion, the cell
// operations (Clear, Copy and Compare, IsModified), the intersection of a
// group (values that differ show "*", storing a group cell), and a
// 6,000-character expression kept whole.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "editors_fixture.h"
#include "golden_files.h"
#include "qk_expr/engine.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/local_data.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdi_/sdi_.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "w32/codepage.h"

namespace {

using qk_sdi::CSyntaxListElem;
using qk_sdi::CSyntaxTreeBuilder;
using qk_sdi::FirstCell;
using qk_sdi::NextCell;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A dump against its golden under tests/data/golden/editors (written anew
// with QK_UPDATE_GOLDEN=1).
void ExpectDump(const std::string& name, const std::string& dump) {
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/editors/" + name + ".txt";
  if (UpdateGoldens()) {
    std::ofstream(path, std::ios::binary) << dump;
    return;
  }
  EXPECT_EQ(ReadText(path), dump) << name;
}

// The first cell of a list with the text, and its child list.
CSyntaxListElem* Find(vlist::CBList* list, const std::string& text) {
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c))
    if (c->Text == text) return c;
  return nullptr;
}

// The value cell of a property (the first part after its equal sign).
CSyntaxListElem* ValueOf(vlist::CBList* list, const std::string& keyword) {
  CSyntaxListElem* k = Find(list, keyword);
  CSyntaxListElem* v = k && k->Children ? FirstCell(k->Children) : nullptr;
  while (v && v->Token == qk_desc::stEqual) v = NextCell(v);
  return v;
}

class SyntaxCells : public qk_edit_host::CEditorsSuite {
 protected:
  vlist::CBList* Tree(const char* instrument) {
    qk_vinst::CInstrument* i = host->Instrument(instrument);
    EXPECT_NE(nullptr, i) << instrument;
    return builder.Collect(i);
  }
  CSyntaxTreeBuilder builder;
};

TEST_F(SyntaxCells, TreesOfASequencerASelectorAPanelAndAProbeEqualTheirDumps) {
  for (const char* name : {"clock", "choice", "left", "first"}) {
    vlist::CBList* tree = Tree(name);
    ASSERT_NE(nullptr, FirstCell(tree)) << name;
    // The class keyword first, its last child the instrument's name; then
    // the block of the common properties.
    EXPECT_EQ(qk_desc::stKeyword, FirstCell(tree)->Token) << name;
    EXPECT_EQ(name, qk_sdi::GetInstrumentName(tree));
    CSyntaxListElem* common = NextCell(FirstCell(tree));
    ASSERT_NE(nullptr, common) << name;
    EXPECT_EQ(qk_desc::stBlock, common->Token);
    EXPECT_EQ(std::string(qk_sdi_::_CommonParams), common->Text);
    ExpectDump(std::string("cells_") + name, w32::Cp1250ToUtf8(qk_sdi::DumpTree(tree)));
    qk_sdi::DisposeTree(tree);
    EXPECT_EQ(nullptr, tree);
  }
}

TEST_F(SyntaxCells, AFlagShowsItsKeywordAnEqualSignAndTrueOrFalse) {
  for (const auto& [name, value] : {std::pair{"second", "true"}, std::pair{"first", "false"}}) {
    vlist::CBList* tree = Tree(name);
    CSyntaxListElem* flag = Find(tree, "flag");
    ASSERT_NE(nullptr, flag) << name;
    EXPECT_TRUE(flag->State & qk_sdi::csFlagExpanded);
    ASSERT_NE(nullptr, flag->Children);
    ASSERT_EQ(2u, flag->Children->count);
    CSyntaxListElem* equal = FirstCell(flag->Children);
    CSyntaxListElem* choice = NextCell(equal);
    EXPECT_EQ(" = ", equal->Text);
    EXPECT_EQ(qk_desc::stChoice, choice->Token);
    EXPECT_EQ(qk_desc::eaIdentifier, choice->Kind);
    EXPECT_EQ("true;false", choice->Syntax);
    EXPECT_EQ(value, choice->Text) << name;
    qk_sdi::DisposeTree(tree);
  }
}

TEST_F(SyntaxCells, ClearCopyCompareAndModifiedState) {
  // Clear: the braced default, "0" for a number without one, a list keeps
  // its first item cleared and loses the added ones.
  CSyntaxListElem block;
  block.Token = qk_desc::stBlock;
  block.Text = "list";
  auto add = [&](qk_desc::TSyntaxToken token, const char* text, const char* syntax, std::uint64_t attributes) {
    auto* c = new CSyntaxListElem;
    c->Token = token;
    c->Text = text;
    c->Syntax = syntax;
    c->Attributes = attributes | qk_sdi::abDefined;
    block.AddChild(c);
    return c;
  };
  CSyntaxListElem* named = add(qk_desc::stString, "abc", "defval{xyz}", 0);
  CSyntaxListElem* number = add(qk_desc::stNumber, "12", "", 0);
  add(qk_desc::stRepeatBlock, "item", "", qk_sdi::abAddedItem);

  CSyntaxListElem copy;
  copy.Copy(block, false);
  EXPECT_TRUE(copy.Compare(block));
  NextCell(FirstCell(copy.Children))->Text = "13";
  EXPECT_FALSE(copy.Compare(block));

  block.Clear();
  EXPECT_EQ("xyz", named->Text);
  EXPECT_EQ("0", number->Text);
  EXPECT_EQ(2u, block.Children->count);
  EXPECT_FALSE(named->Attributes & qk_sdi::abDefined);
  EXPECT_TRUE(block.IsModified());

  // A modified leaf deep inside a block makes the block modified.
  CSyntaxListElem outer;
  outer.Token = qk_desc::stBlock;
  auto* inner = new CSyntaxListElem;
  inner->Token = qk_desc::stBlock;
  outer.AddChild(inner);
  auto* leaf = new CSyntaxListElem;
  inner->AddChild(leaf);
  EXPECT_FALSE(outer.IsModified());
  leaf->State |= qk_sdi::csModified;
  EXPECT_TRUE(outer.IsModified());
  EXPECT_TRUE(outer.State & qk_sdi::csModified);
}

// A cell of an edit pane: Clear clears the pane and the cell's defined
// bit; the pane's answer is the cell's defined state.
TEST_F(SyntaxCells, APaneCellIsClearedThroughItsPane) {
  struct CKeptPane : qk_sdi::CEditPane {
    bool Defined = true;
    int Cleared = 0;
    void Clear() override {
      ++Cleared;
      Defined = false;
    }
    qk::BOOLEAN IsDefined() override { return Defined; }
  };
  for (qk_desc::TSyntaxToken token : {qk_desc::stCellPane, qk_desc::stSheetPane, qk_desc::stTabPane}) {
    SCOPED_TRACE(int(token));
    CKeptPane pane;
    CSyntaxListElem cell;
    cell.Token = token;
    cell.Text = "kept";
    cell.EditPane = &pane;  // not owned
    cell.Attributes = qk_sdi::abDefined;
    cell.Clear();
    EXPECT_EQ(1, pane.Cleared);
    EXPECT_EQ("kept", cell.Text);
    EXPECT_FALSE(cell.IsDefined());
    pane.Defined = true;
    EXPECT_TRUE(cell.IsDefined());
    EXPECT_TRUE(cell.Attributes & qk_sdi::abDefined);
    pane.Defined = false;
    EXPECT_FALSE(cell.IsDefined());
    EXPECT_FALSE(cell.Attributes & qk_sdi::abDefined);
    cell.EditPane = nullptr;
  }
}

TEST_F(SyntaxCells, AGroupShowsDifferingValuesAsAStarAndStoresIntoItsInstances) {
  vlist::CBList* first = Tree("first");
  vlist::CBList* third = Tree("third");  // same caption length, another text and count
  vlist::CBList* shown = qk_sdi::CopyTree(first);
  qk_sdi::Intersect(*shown, *first);
  qk_sdi::Intersect(*shown, *third);
  CSyntaxListElem* value = ValueOf(shown, "count");
  ASSERT_NE(nullptr, value);
  // Both probes have count = 3: the same value, no star.
  EXPECT_EQ("3", value->Text);
  CSyntaxListElem* text = ValueOf(shown, "caption");
  ASSERT_NE(nullptr, text);
  EXPECT_EQ("*", text->Text);
  EXPECT_TRUE(text->State & qk_sdi::csDiffers);
  ASSERT_EQ(2u, text->Instances.count);
  // Storing "*" keeps each value; a value goes into both and defines them.
  qk_sdi::StoreGroupCell(*text);
  auto* a = static_cast<qk_sdi::CInstanceRef*>(text->Instances.first)->Cell;
  auto* b = static_cast<qk_sdi::CInstanceRef*>(text->Instances.first->next)->Cell;
  EXPECT_NE(a->Text, b->Text);
  text->Text = "'shared'";
  qk_sdi::StoreGroupCell(*text);
  EXPECT_EQ("'shared'", a->Text);
  EXPECT_EQ("'shared'", b->Text);
  EXPECT_TRUE(a->Attributes & qk_sdi::abDefined);
  EXPECT_TRUE(b->Attributes & qk_sdi::abDefined);
  qk_sdi::DisposeTree(shown);
  qk_sdi::DisposeTree(first);
  qk_sdi::DisposeTree(third);
}

TEST_F(SyntaxCells, EditPanesNeverMatchAndListsOfBlocksAreMarked) {
  CSyntaxListElem pane, other;
  pane.Token = other.Token = qk_desc::stCellPane;
  EXPECT_FALSE(qk_sdi::Match(pane, other));
  CSyntaxListElem number, another;
  number.Token = another.Token = qk_desc::stNumber;
  number.Text = "1";
  another.Text = "2";
  EXPECT_TRUE(qk_sdi::Match(number, another));

  auto* tree = new vlist::CBList;
  auto* top = new CSyntaxListElem;
  top->Token = qk_desc::stBlock;
  tree->Append(top);
  for (int i = 0; i < 2; ++i) {
    auto* b = new CSyntaxListElem;
    b->Token = qk_desc::stRepeatBlock;
    top->AddChild(b);
  }
  qk_sdi::MarkBlockLists(*tree, false);
  EXPECT_FALSE(top->State & qk_sdi::csBlockList);
  for (CSyntaxListElem* c = FirstCell(top->Children); c; c = NextCell(c))
    EXPECT_TRUE(c->State & qk_sdi::csBlockList);
  qk_sdi::DisposeTree(tree);
}

TEST_F(SyntaxCells, TheProbesLocalDataFrameHoldsItsConstantsAndVariables) {
  qk_expr::CStackFrame* frame = qk_sdi::ReadLocalData(host->Instrument("first"));
  ASSERT_NE(nullptr, frame);
  for (const char* name : {"step", "local_sum"}) {
    qk_expr::CIdTreeElem* found = nullptr;
    EXPECT_TRUE(frame->Identifiers.SearchId(qk::DWORD(std::strlen(name)), name, found)) << name;
  }
  qk_expr::CIdTreeElem* found = nullptr;
  EXPECT_FALSE(frame->Identifiers.SearchId(5, "level", found));  // a global, not in the frame
  qk_sdi::DisposeLocalData(frame);
  EXPECT_EQ(nullptr, frame);
  EXPECT_EQ(nullptr, qk_sdi::ReadLocalData(nullptr));
}

// An instrument whose own description is one expression of 6,000
// characters (longer than the compiler's expressions, so it is described
// here directly, as a plug-in may describe itself).
class CLongDescription : public qk_vinst::CInstrument {
 public:
  std::string Expression = std::string(6000, 'x');
  void DescribeProperties(qk::DWORD part, qk_desc::CPropertiesEnumerator* e) override {
    if (part != qk_vinst::kFirstClassPart) return;
    Rule(qk_desc::stKeyword, 0, 4, "level", 0, "", qk_sdi::abDefined, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, 2, " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stExpression, 0, qk::DWORD(Expression.size() - 1), Expression.c_str(), 0, "",
         qk_sdi::abLast, qk_desc::eaNone, 0, "", nullptr, e);
  }
};

TEST_F(SyntaxCells, ASixThousandCharacterExpressionSurvivesCollectionWhole) {
  CLongDescription instrument;
  vlist::CBList* tree = builder.Collect(&instrument);
  CSyntaxListElem* level = Find(tree, "level");
  ASSERT_NE(nullptr, level);
  CSyntaxListElem* value = FirstCell(level->Children);
  while (value && value->Token != qk_desc::stExpression) value = NextCell(value);
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(instrument.Expression, value->Text);
  qk_sdi::DisposeTree(tree);
}

// A description that ends inside a property and names a token above 16
// and a kind without an editor.
class CFaultyDescription : public qk_vinst::CInstrument {
 public:
  void DescribeProperties(qk::DWORD part, qk_desc::CPropertiesEnumerator* e) override {
    if (part != qk_vinst::kFirstClassPart) return;
    Rule(qk_desc::stKeyword, 0, 3, "odd", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::TSyntaxToken(40), 0, 2, "abc", 0, "", qk_sdi::abLast, qk_desc::TExclusiveAttributes(22), 0, "",
         nullptr, e);
    Rule(qk_desc::stKeyword, 0, 3, "open", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, 2, " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
  }
};

TEST_F(SyntaxCells, AFaultyDescriptionGivesCellsForWhatItDescribed) {
  CFaultyDescription instrument;
  vlist::CBList* tree = builder.Collect(&instrument);
  CSyntaxListElem* odd = Find(tree, "odd");
  ASSERT_NE(nullptr, odd);
  ASSERT_NE(nullptr, odd->Children);
  EXPECT_EQ(40u, qk::DWORD(FirstCell(odd->Children)->Token));
  CSyntaxListElem* open = Find(tree, "open");
  ASSERT_NE(nullptr, open);
  ASSERT_NE(nullptr, open->Children);
  EXPECT_EQ(1u, open->Children->count);
  // Such cells match nothing in a group.
  vlist::CBList* shown = qk_sdi::CopyTree(tree);
  qk_sdi::Intersect(*shown, *tree);
  EXPECT_EQ(nullptr, Find(shown, "odd"));
  qk_sdi::DisposeTree(shown);
  qk_sdi::DisposeTree(tree);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
