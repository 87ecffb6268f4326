// Keys and sections written back as PAR text into a text view: the aligned
// key line, a missing value, a bare name, an unrecognised key, a section
// without a name pattern; and the tabular layout of section instances.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/items.h"
#include "qk_pdt/containers.h"
#include "qk_pdt/document.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/match.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"
#include "qk_pdt/writer.h"
#include "text_view_fixture.h"
#include "views/vcont.h"
#include "views/view.h"

namespace qk_pdt {
namespace write_test {

CValueItem* Literal(const char* text) {
  auto* l = new CLiteralItem;
  l->SetText(static_cast<DWORD>(std::strlen(text)), text);
  return l;
}

// A number that has no value: optional and undefined, so it writes nothing.
CValueItem* Missing() {
  auto* n = new CNumberItem;
  n->SetAttribute(kwOptional, vkIdentifier, 7, "optional", nullptr);
  return n;
}

// A number with a value: one sheet row.
CValueItem* Number(DWORD value) {
  auto* n = new CNumberItem;
  n->SetAttribute(kwRangeTo, vkNumber, 9, "4294967295", nullptr);
  n->value = value;
  n->undefined = 0;
  return n;
}

CValuePattern* PatternOf(CValueItem* item) {
  auto* p = new CValuePattern;
  p->group.AppendItem(item);
  return p;
}

CParDef* Par(CValueItem* item, const char* separator = ",") {
  auto* par = new CParDef;
  par->pattern = PatternOf(item);
  par->SetSeparator(static_cast<DWORD>(std::strlen(separator)) - 1, separator);
  return par;
}

// A key named by a literal (no name when name is null) with parameters.
CKeyDef* Key(const char* name, std::vector<CParDef*> pars, DWORD flags = 0) {
  auto* key = new CKeyDef;
  key->flags |= flags;
  if (name) key->namePattern = PatternOf(Literal(name));
  for (CParDef* p : pars) key->AppendPar(p);
  return key;
}

using Writing = TextViewTest;

TEST_F(Writing, KeyLinesOfASection) {
  CSectionDef section;
  section.namePattern = PatternOf(Literal("Com1"));
  // Widest name 8 characters, widest first value 3.
  section.AppendKey(Key("Port", {Par(Literal("1")), Par(Literal("9600"))}));
  section.AppendKey(Key("Timeouts", {Par(Literal("500")), Par(Literal("2"))}));
  section.AppendKey(Key("Gap", {Par(Literal("7")), Par(Missing()), Par(Literal("3"), ";")}));
  section.AppendKey(Key("Enabled", {}));
  section.AppendKey(Key("Raw", {Par(Literal("1")), Par(Literal("9600"))}, nfUnrecognised));
  section.AppendKey(Key("Silent", {Par(Missing())}));
  section.WritePar(&writer_);
  EXPECT_EQ(
      "[Com1]\r\n"
      "  Port      = 1,   9600\r\n"
      "  Timeouts  = 500, 2\r\n"
      "  Gap       = 7;   3\r\n"
      "Enabled\r\n"
      "  Raw = 1,9600\r\n"
      "\r\n",
      Text());
  section.Done();
}

// A column 255 characters wide next to an empty value asks for 256 filling
// blanks: the fill is cut at the 255 characters a text holds.
TEST_F(Writing, OverlongFillIsCut) {
  const std::string wide(255, 'w');
  CSectionDef section;
  section.AppendKey(Key("A", {Par(Literal(wide.c_str())), Par(Literal("1"))}));
  section.AppendKey(Key("B", {Par(Literal("")), Par(Literal("2"))}));
  section.WritePar(&writer_);
  EXPECT_EQ("  A  = " + wide + ", 1\r\n  B  = ," + std::string(255, ' ') + "2\r\n\r\n", Text());
  section.Done();
}

TEST_F(Writing, SectionWithoutNamePatternWritesNoHeader) {
  CSectionDef section;
  section.AppendKey(Key("A", {Par(Literal("1"))}));
  section.AppendKey(Key(nullptr, {Par(Literal("x"))}));
  section.WritePar(&writer_);
  EXPECT_EQ("  A  = 1\r\n   = x\r\n\r\n", Text());
  section.Done();
}

// Row 1 of a key is its label without an editor; then the name pattern's
// values, then the parameters' - also for a key without a name pattern,
// whose parameter rows show and edit their values like any key's.
TEST(KeyRows, LabelNameAndParameterRows) {
  ASSERT_TRUE(view::Init_());
  for (bool named : {true, false}) {
    SCOPED_TRACE(named);
    CKeyDef* key = Key(nullptr, {Par(Number(9600))});
    rtbase::StrAssign(kTextHigh, key->label, 8, "Rychlost");
    if (named) key->namePattern = PatternOf(Number(2));
    const DWORD parRow = named ? 3 : 2;
    EXPECT_EQ(parRow, key->GetRowCount());
    char text[kTextHigh + 1];
    bool disabled = true;
    key->GetCellText(1, kTextHigh, text, disabled);
    EXPECT_STREQ("Rychlost", text);
    CCellEditContext* context = nullptr;
    view::CView* editor = nullptr;
    key->CreateCellEditor(1, context, editor);
    EXPECT_EQ(nullptr, editor);
    if (named) {
      key->GetCellText(2, kTextHigh, text, disabled);
      EXPECT_STREQ("2", text);
    }
    key->GetCellText(parRow, kTextHigh, text, disabled);
    EXPECT_STREQ("9600", text);
    key->CreateCellEditor(parRow, context, editor);
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(ekCountBox, context->editorKind);
    EXPECT_EQ(static_cast<view::CView*>(context->countBox), editor);
    DestroyCellEditor(context);
    delete context;
    key->Done();
    delete key;
  }
}

// The parameter rows after the name's: each parameter's rows counted from
// 1 within it; past the last parameter nothing.
TEST(KeyRows, ParametersByTheirRows) {
  ASSERT_TRUE(view::Init_());
  CParDef* one = Par(Number(1));
  CParDef* two = Par(Number(2));
  two->pattern->group.AppendItem(Number(3));
  CKeyDef* key = Key("Port", {one, two});
  const struct {
    DWORD row;
    CParDef* par;
    DWORD rowInPar;
  } cases[] = {{1, one, 1}, {2, two, 1}, {3, two, 2}, {4, nullptr, 0}};
  for (const auto& c : cases) {
    DWORD rowInPar = 99;
    CParDef* par = nullptr;
    EXPECT_EQ(c.par != nullptr, key->FindParByRow(c.row, rowInPar, par)) << c.row;
    EXPECT_EQ(c.par, par) << c.row;
    EXPECT_EQ(c.rowInPar, rowInPar) << c.row;
  }
  // The sheet's rows: the label, then the parameters' values (a literal
  // name has none of its own).
  EXPECT_EQ(4u, key->GetRowCount());
  char text[kTextHigh + 1];
  bool disabled = false;
  for (const auto& [row, expected] : std::vector<std::pair<DWORD, const char*>>{{2, "1"}, {3, "2"}, {4, "3"}}) {
    key->GetCellText(row, kTextHigh, text, disabled);
    EXPECT_STREQ(expected, text) << row;
  }
  key->Done();
  delete key;
}

// The scopes of a match or an edit: A's linked before B's, B's unlinked
// before A's, each Lock paired with one Unlock.
class CScopeLog : public CParDocument {
 public:
  std::vector<CVarScope*> linked;
  std::vector<std::string> log;
  DWORD AllocateChannel(DWORD, DWORD) override { return 0; }
  CDefNode* VariableChanged(CVariable*, const TParValue&, bool&) override { return nullptr; }
  bool ChangeChannelBlock(DWORD, DWORD, const TParValue&, const TParValue&) override { return true; }
  void LinkScope(CVarScope* s) override {
    linked.push_back(s);
    log.push_back("link " + Name(s));
  }
  void UnlinkScope() override {
    log.push_back("unlink " + Name(linked.back()));
    linked.pop_back();
  }
  bool ReserveBlock(DWORD, DWORD, DWORD, DWORD) override { return true; }
  void ReportBadChannelNumber() override {}
  void LoadLibraryPdt(CLoadedSectionList*, DWORD, const char*) override {}
  void ReleaseBlock(DWORD) override {}
  void AppendSingleChannel(DWORD, DWORD, DWORD&, DWORD&, bool) override {}
  void AddError(DWORD, const char*, DWORD, const char*, DWORD) override {}
  CVarScope* a = nullptr;
  std::string Name(CVarScope* s) { return s == a ? "A" : "B"; }
};

TEST(Scopes, EnteredAThenBLeftBThenA) {
  CScopeLog doc;
  CSectionDef section;
  CKeyDef key;
  section.document = key.document = &doc;
  section.DeclareVariable(1, "x");
  key.DeclareVariable(1, "y");
  ASSERT_NE(nullptr, section.scope);
  ASSERT_NE(nullptr, key.scope);
  doc.a = section.scope;
  const std::vector<std::string> want = {"link A", "link B", "unlink B", "unlink A"};
  CCellEditContext context;
  context.SetNodes(&section, &key);
  context.EnterScopes();
  context.LeaveScopes();
  EXPECT_EQ(want, doc.log);
  doc.log.clear();
  CMatchState state;
  state.nodeA = &section;
  state.nodeB = &key;
  state.EnterScopes();
  state.LeaveScopes();
  EXPECT_EQ(want, doc.log);
  EXPECT_TRUE(doc.linked.empty());
  key.Done();
  section.Done();
}

// Layout facts of section instances: the first key's rows, and whether all
// keys have as many rows.
TEST(SectionLayout, TabularCases) {
  struct Case {
    const char* what;
    std::vector<DWORD> parsPerKey;  // numbers (one row each) of every key
    bool nameValue;                 // the section's name pattern has a sheet value
    DWORD keyRows;
    BYTE tabular;
  };
  const Case cases[] = {
      {"rows 2, 2, 2", {1, 1, 1}, false, 2, 1},
      {"rows 2 and 3", {1, 2}, false, 2, 0},
      {"2-row keys under a name value", {1, 1}, true, 2, 0},
      {"1-row keys under a name value", {0, 0}, true, 1, 1},
      {"no keys", {}, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSectionDef definition;
    CSectionDef instance;
    instance.definition = &definition;
    if (c.nameValue) instance.namePattern = PatternOf(Number(3));
    for (DWORD n : c.parsPerKey) {
      std::vector<CParDef*> pars;
      for (DWORD i = 0; i < n; ++i) pars.push_back(Par(Number(i)));
      instance.AppendKey(Key("K", pars));
    }
    EXPECT_EQ(c.keyRows, instance.GetKeyRowCount());
    EXPECT_EQ(c.tabular, instance.tabular);
    instance.Done();
    definition.Done();
  }
}

}  // namespace write_test
}  // namespace qk_pdt
