// The editor views of the inspector's parameter cells on the compiled
// fixture of the editors' test host, with the inspector opened on a probe
// as the environment opens it: the view each kind and token makes with its
// lists, what each reads back (quoting of string cells, constants left
// bare, "<smazat>" emptying a number, the bit set's names), the count box's
// bounds from the syntax, the kinds that open nothing, and the cells of
// cell and sheet panes, whose pane is the view (activated with a clone of
// the edited instrument when the pane asks for one).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "inspector_suite.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_desc/property_views.h"
#include "qk_iprc/proc_browser.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_sdiv/history_gravity.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_vinst/inspector.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"

namespace {

using qk::DWORD;
using qk_sdi::CInstrumentInspector;
using qk_edit_host::ValueCell;
using qk_sdi::CSyntaxListElem;
using qk_sdi::FirstCell;
using qk_sdi::NextCell;

constexpr vcore::TRect kCell{10, 10, 160, 18};
constexpr int kCellHeight = 18;


std::vector<std::string> Lines(vcont::CComboBox* box) {
  std::vector<std::string> lines;
  for (std::int32_t i = 1; i <= box->Count(); ++i) lines.push_back(box->GetString(i));
  return lines;
}

// What a pane saw of its activation: how often it was activated, whether
// it got an instrument, that instrument's count as it describes it and
// whether it was out of any owner view, the height it was given, and
// whether the pane has ended.
struct TActivation {
  int Count = 0;
  bool GotInstrument = false;
  bool Unowned = false;
  std::string InstrumentCount;
  int Height = 0;
  bool Ended = false;
};

// A cell or sheet pane that records its activation into seen; refusing,
// it answers the refusal's message.
constexpr char kRefusal[] = "not now";
template <typename Base>
class CRecordingPane : public Base {
 public:
  CRecordingPane(bool clone, bool refuse, TActivation& seen) : refuse_(refuse), seen_(seen) {
    if (clone) this->Options |= qk_sdi::poNeedsClone;
  }
  ~CRecordingPane() override { seen_.Ended = true; }
  qk::BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override {
    ++seen_.Count;
    seen_.GotInstrument = instrument != nullptr;
    if (instrument) {
      seen_.Unowned = instrument->Owner == nullptr;
      qk_sdi::CSyntaxTreeBuilder builder;
      vlist::CBList* tree = builder.Collect(instrument);
      if (CSyntaxListElem* count = ValueCell(tree, "count")) seen_.InstrumentCount = count->Text;
      qk_sdi::DisposeTree(tree);
    }
    if (!refuse_) return Base::Activate(instrument, high, message);
    rtbase::StrAssign(high, message, DWORD(sizeof kRefusal - 1), kRefusal);
    return false;
  }
  void SetHeight(int height) override { seen_.Height = height; }

 private:
  bool refuse_;
  TActivation& seen_;
};

class CellViews : public qk_edit_host::CInspectorSuite {
 protected:
  // The value cell of a property of the inspector's tree with its view made.
  CSyntaxListElem* Opened(CInstrumentInspector* i, const std::string& keyword) {
    CSyntaxListElem* cell = ValueCell(i->CellTree, keyword);
    EXPECT_NE(nullptr, cell) << keyword;
    if (!cell) return nullptr;
    char message[256] = "x";
    EXPECT_TRUE(cell->CreateView(kCell, kCellHeight, i, sizeof message - 1, message)) << keyword;
    EXPECT_STREQ("", message);
    return cell;
  }
};

TEST_F(CellViews, EachKindAndTokenOpensItsView) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  struct TCase {
    const char* Keyword;
    const std::type_info& View;
  };
  const TCase cases[] = {
      {"caption", typeid(qk_sdiv::CDelComboBox)},         // a string with constants
      {"count", typeid(qk_sdiv::CDelComboBox)},           // a number with constants
      {"mode", typeid(qk_sdiv::CDelComboBox)},            // an identifier
      {"bits", typeid(qk_sdiv::CButtonGroup)},
      {"delay", typeid(qk_sdiv::CDelComboBox)},           // milliseconds
      {"most", typeid(qk_sdiv::CDelComboBox)},            // a cardinal
      {"partner", typeid(qk_sdiv::CInstrumentPopUpBox)},
      {"listeners", typeid(qk_sdiv::CReceiversPopUpBox)},
      {"on_change", typeid(qk_iprc::CProcedureBrowserPopUpBox)},
      {"level", typeid(qk_sdiv::CExpressionBox)},
      {"color", typeid(qk_sdiv::CColorPopUpBox)},
      {"owner", typeid(qk_sdiv::COwnerBox)},
      {"gravity", typeid(qk_sdiv::CGravityCombo)},
      {"access", typeid(qk_sdiv::CAccessPopUpBox)},
      {"timer", typeid(qk_sdiv::CTimerView)},
      {"driver_exception", typeid(qk_sdiv::CDriverBox)},
      {"call_procedures", typeid(qk_sdiv::CDelComboBox)},  // a boolean
  };
  for (const TCase& c : cases) {
    CSyntaxListElem* cell = Opened(i, c.Keyword);
    ASSERT_NE(nullptr, cell);
    ASSERT_NE(nullptr, cell->PView) << c.Keyword;
    EXPECT_EQ(c.View, typeid(*cell->PView)) << c.Keyword;
    // Read back unchanged, nothing is modified.
    const std::string before = cell->Text;
    cell->ReadDataFromView(i);
    EXPECT_EQ(before, cell->Text) << c.Keyword;
    EXPECT_FALSE(cell->State & qk_sdi::csModified) << c.Keyword;
    cell->DoneView();
    EXPECT_EQ(nullptr, cell->PView);
  }

  // The lists: milliseconds offer "infinite" first, then the numeric
  // constants; a cardinal "<smazat>", a separator, the constants; a boolean
  // "false", "true", then the boolean constants; an identifier its items.
  CSyntaxListElem* delay = Opened(i, "delay");
  std::vector<std::string> lines = Lines(static_cast<vcont::CComboBox*>(delay->PView));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("infinite", lines[0]);
  const vcont::TListItem* infinite = static_cast<vcont::CComboBox*>(delay->PView)->List->Item(0);
  ASSERT_NE(nullptr, infinite);
  EXPECT_EQ(qk_bmp::sicInfinite, infinite->Icon);
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "limit_high"));
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "step"));  // the probe's own constant
  EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "greeting"));  // a string
  delay->DoneView();

  CSyntaxListElem* most = Opened(i, "most");
  lines = Lines(static_cast<vcont::CComboBox*>(most->PView));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::string(qk_sdi_::_CB_DELETE), lines[0]);
  EXPECT_EQ("-", lines[1]);
  EXPECT_EQ("7", static_cast<vcont::CComboBox*>(most->PView)->GetText());
  most->DoneView();

  CSyntaxListElem* startup = Opened(i, "call_procedures");
  lines = Lines(static_cast<vcont::CComboBox*>(startup->PView));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ("false", lines[0]);
  EXPECT_EQ("true", lines[1]);
  startup->DoneView();

  CSyntaxListElem* mode = Opened(i, "mode");
  lines = Lines(static_cast<vcont::CComboBox*>(mode->PView));
  EXPECT_EQ((std::vector<std::string>{"fast", "slow", "off"}), lines);
  EXPECT_EQ("slow", static_cast<vcont::CComboBox*>(mode->PView)->GetText());
  mode->DoneView();
}

TEST_F(CellViews, AStringOpensUnquotedAndReadsBackQuotedOrAsAConstantsName) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  CSyntaxListElem* caption = Opened(i, "caption");
  ASSERT_NE(nullptr, caption);
  const std::string stored = caption->Text;  // 'první'
  auto* box = static_cast<vcont::CComboBox*>(caption->PView);
  EXPECT_EQ(stored.substr(1, stored.size() - 2), box->GetText());
  // The string constants are offered, the numeric ones are not.
  const std::vector<std::string> lines = Lines(box);
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "greeting"));
  EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "limit_high"));

  struct TCase {
    const char* Typed;
    const char* Stored;
    bool Defined;
  };
  const TCase cases[] = {
      {"it's", "'it's'", true},       // the enclosed form: the writer makes the literal
      {"a;b", "'a;b'", true},         // a semicolon stays inside
      {"greeting", "greeting", true}, // a constant's name stays bare
      {"'", "'''", true},             // a lone apostrophe
      {"", "", false},                // empty: not quoted, undefined
  };
  for (const TCase& c : cases) {
    box->SetTextString(c.Typed);
    caption->ReadDataFromView(i);
    EXPECT_EQ(c.Stored, caption->Text) << c.Typed;
    EXPECT_TRUE(caption->State & qk_sdi::csModified) << c.Typed;
    EXPECT_EQ(c.Defined, caption->IsDefined()) << c.Typed;
    // Shown again through WriteDataToView without its apostrophes.
    box->SetTextString("other");
    caption->WriteDataToView(i);
    EXPECT_EQ(std::string(c.Typed) == "'" ? std::string("'") : std::string(c.Typed), box->GetText()) << c.Typed;
  }
  caption->DoneView();
}

TEST_F(CellViews, DeletingANumberEmptiesItAndMakesItUndefined) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  CSyntaxListElem* count = Opened(i, "count");
  ASSERT_NE(nullptr, count);
  ASSERT_NE(nullptr, count->Head);
  ASSERT_TRUE(count->Head->IsDefined());
  auto* box = static_cast<vcont::CComboBox*>(count->PView);
  EXPECT_EQ(std::string(qk_sdi_::_CB_DELETE), box->GetString(1));
  box->SetSelIndex(1);  // choosing "<smazat>" empties the field
  count->ReadDataFromView(i);
  EXPECT_EQ("", count->Text);
  EXPECT_FALSE(count->Head->IsDefined());
  EXPECT_TRUE(count->State & qk_sdi::csModified);
  count->DoneView();
}

TEST_F(CellViews, ACountBoxSpinsWithinTheSyntaxBoundsOrTheWholeRange) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  struct TCase {
    const char* Keyword;  // range has min{0};max{100};step{5}; count none
    std::int32_t Min, Max, Step;
  };
  for (const TCase& c : {TCase{"range", 0, 100, 5}, TCase{"count", -2147483647 - 1, 2147483647, 1}}) {
    CSyntaxListElem* cell = ValueCell(i->CellTree, c.Keyword);
    ASSERT_NE(nullptr, cell);
    cell->Attributes |= qk_desc::kAttrCountBox;
    char message[256] = "";
    ASSERT_TRUE(cell->CreateView(kCell, kCellHeight, i, sizeof message - 1, message));
    auto* box = dynamic_cast<qk_desc::CWildIntegerCountBox*>(cell->PView);
    ASSERT_NE(nullptr, box) << c.Keyword;
    EXPECT_EQ(c.Min, box->Min);
    EXPECT_EQ(c.Max, box->Max);
    EXPECT_EQ(c.Step, box->Step);
    if (c.Step == 5) {
      box->SetValue(0);
      for (int k = 0; k < 25; ++k) box->StepUp();
      EXPECT_EQ(100, box->GetValue());  // stops at the maximum
      box->SetValue(0);
      box->StepUp();
      EXPECT_EQ("5", box->Text());
      box->StepDown();
      box->StepDown();
      EXPECT_EQ(0, box->GetValue());  // stops at the minimum
    }
    // Letters typed into the box are refused; the number reads back.
    box->SetText("");
    for (char ch : std::string("4x2")) {
      vcore::TEvent key;
      key.Kind = vcore::evKeyDown;
      key.Code = vcore::MakeKeyCode('A', std::uint8_t(ch));
      box->ReceiveEvent(&key);
    }
    cell->ReadDataFromView(i);
    EXPECT_EQ("42", cell->Text) << c.Keyword;
    cell->DoneView();
  }
}

// In a group a differing value shows "*"; opened and closed unchanged it
// stays "*" (not quoted, not a number), so that no instrument's own value
// is overwritten.
TEST_F(CellViews, AGroupsDifferingValueReadsBackAsTheStar) {
  CInstrumentInspector* i = Open({"first", "second"});
  ASSERT_NE(nullptr, i);
  for (const char* keyword : {"caption", "count"}) {
    CSyntaxListElem* cell = ValueCell(i->CellTree, keyword);
    ASSERT_NE(nullptr, cell) << keyword;
    ASSERT_EQ(qk_sdi::kDiffering, cell->Text) << keyword;
    if (std::string(keyword) == "count") cell->Attributes |= qk_desc::kAttrCountBox;
    char message[256] = "";
    ASSERT_TRUE(cell->CreateView(kCell, kCellHeight, i, sizeof message - 1, message)) << keyword;
    ASSERT_NE(nullptr, cell->PView) << keyword;
    cell->ReadDataFromView(i);
    EXPECT_EQ(qk_sdi::kDiffering, cell->Text) << keyword;
    EXPECT_FALSE(cell->State & qk_sdi::csModified) << keyword;
    cell->DoneView();
  }
}

TEST_F(CellViews, ABitSetChecksTheNamedItemsAndReadsBackTheirNames) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  // win_disable: checkb{move};checkb{zoom};checkb{minimize};checkb{maximize}.
  CSyntaxListElem* cell = ValueCell(i->CellTree, "win_disable");
  ASSERT_NE(nullptr, cell);
  cell->Text = "zoom";
  char message[256] = "";
  ASSERT_TRUE(cell->CreateView(kCell, kCellHeight, i, sizeof message - 1, message));
  auto* group = dynamic_cast<vcont::CButtonGroup*>(cell->PView);
  ASSERT_NE(nullptr, group);
  std::size_t boxes = 0;
  for (view::CView* v : group->Children()) boxes += dynamic_cast<vcont::CCheckBox*>(v) ? 1 : 0;
  EXPECT_EQ(4u, boxes);
  EXPECT_EQ(2u, group->GetValue());  // the second checked
  cell->ReadDataFromView(i);
  EXPECT_EQ("zoom", cell->Text);
  EXPECT_FALSE(cell->State & qk_sdi::csModified);
  group->SetValue(3);
  cell->ReadDataFromView(i);
  EXPECT_EQ("move, zoom", cell->Text);
  EXPECT_TRUE(cell->State & qk_sdi::csModified);
  // Written back into the view: exactly the named items.
  cell->Text = "maximize, move";
  cell->WriteDataToView(i);
  EXPECT_EQ(9u, group->GetValue());
  cell->DoneView();
}

// Kinds and attribute bits the probe does not describe, on cells of their
// own: the view each makes, and a value read back unchanged (quoted again
// for the string-like kinds) without making the cell modified.
TEST_F(CellViews, KindsAndBitsBeyondTheProbeOpenTheirViews) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  using qk_desc::TExclusiveAttributes;
  struct TCase {
    qk_desc::TSyntaxToken Token;
    TExclusiveAttributes Kind;
    std::uint64_t Attributes;
    const char* Text;
    const std::type_info& View;
  };
  const TCase cases[] = {
      {qk_desc::stValue, qk_desc::eaFont, 0, "'Arial', 10", typeid(qk_sdiv::CFontPopUpBox)},
      {qk_desc::stString, qk_desc::eaDataViewId, 0, "", typeid(qk_sdiv::CDelComboBox)},
      {qk_desc::stString, qk_desc::eaDirectory, 0, "'data'", typeid(qk_sdiv::CDirNameBox)},
      {qk_desc::stString, qk_desc::eaFile, 0, "'a.txt'", typeid(qk_sdiv::CFilePathBox)},
      {qk_desc::stString, qk_desc::eaFilePlain, 0, "'b.txt'", typeid(qk_sdiv::CFilePathBox)},
      {qk_desc::stString, qk_desc::eaIcon, 0, "'i.ico'", typeid(qk_sdiv::CIconBox)},
      {qk_desc::stString, qk_desc::eaSound, 0, "'s.wav'", typeid(qk_sdiv::CSoundBox)},
      {qk_desc::stString, qk_desc::eaDSN, 0, "'source'", typeid(qk_sdiv::CDataSourceNameBox)},
      {qk_desc::stValue, qk_desc::eaHistory, 0, "", typeid(qk_sdiv::CHistoryEditor)},
      // Bit 19: no constants, a plain edit box; bit 22: free text.
      {qk_desc::stNumber, qk_desc::eaNone, qk_desc::kAttrNoConstants, "4", typeid(vcont::CEditBox)},
      {qk_desc::stString, qk_desc::eaNone, qk_desc::kAttrFreeText, "'x'", typeid(vcont::CEditBox)},
      {qk_desc::stChoice, qk_desc::eaNone, qk_desc::kAttrFreeText, "a", typeid(vcont::CEditBox)},
      {qk_desc::stExpression, qk_desc::eaNone, 0, "1 + 2", typeid(qk_sdiv::CExpressionBox)},
      {qk_desc::stExpression, qk_desc::eaNone, qk_desc::kAttrExpressionDefault, "1", typeid(qk_sdiv::CExpressionBox)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.Kind << " token " << c.Token << " text " << c.Text);
    CSyntaxListElem cell;
    cell.Token = c.Token;
    cell.Kind = c.Kind;
    cell.Attributes = c.Attributes | qk_sdi::abDefined;
    cell.Text = c.Text;
    char message[256] = "";
    ASSERT_TRUE(cell.CreateView(kCell, kCellHeight, i, sizeof message - 1, message));
    ASSERT_NE(nullptr, cell.PView);
    EXPECT_EQ(c.View, typeid(*cell.PView));
    if (auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(cell.PView)) {
      EXPECT_EQ((c.Attributes & qk_desc::kAttrExpressionDefault) != 0, box->DefaultButton != nullptr);
    }
    if (c.Kind == qk_desc::eaDataViewId) {
      EXPECT_GT(static_cast<vcont::CComboBox*>(cell.PView)->Count(), 0);
    }
    cell.ReadDataFromView(i);
    EXPECT_EQ(c.Text, cell.Text);
    EXPECT_FALSE(cell.State & qk_sdi::csModified);
    cell.DoneView();
  }
  // Milliseconds with bit 19: "infinite" and no constants.
  CSyntaxListElem delay;
  delay.Token = qk_desc::stNumber;
  delay.Kind = qk_desc::eaTimeMS;
  delay.Attributes = qk_desc::kAttrNoConstants;
  char message[256] = "";
  ASSERT_TRUE(delay.CreateView(kCell, kCellHeight, i, sizeof message - 1, message));
  EXPECT_EQ((std::vector<std::string>{"infinite"}), Lines(static_cast<vcont::CComboBox*>(delay.PView)));
  delay.DoneView();
}

TEST_F(CellViews, APanesCellShowsItsPaneActivatedWithACloneWhenItAsks) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  // An edit not yet applied: the clone carries it.
  CSyntaxListElem* count = ValueCell(i->CellTree, "count");
  ASSERT_NE(nullptr, count);
  count->Text = "12";
  count->State |= qk_sdi::csModified;
  struct TCase {
    qk_desc::TSyntaxToken Token;
    bool Clone, Refuse;
  };
  for (const TCase& c : {TCase{qk_desc::stCellPane, false, false}, TCase{qk_desc::stCellPane, true, false},
                         TCase{qk_desc::stSheetPane, true, false}, TCase{qk_desc::stSheetPane, false, false},
                         TCase{qk_desc::stCellPane, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "token " << c.Token << " clone " << c.Clone << " refuse " << c.Refuse);
    TActivation seen;
    view::CView* pane = nullptr;
    if (c.Token == qk_desc::stCellPane) pane = new CRecordingPane<qk_sdi::CCellEditPane>(c.Clone, c.Refuse, seen);
    else pane = new CRecordingPane<qk_sdi::CSheetEditPane>(c.Clone, c.Refuse, seen);
    {
      CSyntaxListElem cell;
      cell.Token = c.Token;
      cell.Text = "pane";
      cell.EditPane = pane;
      cell.PaneOwned = true;
      char message[256] = "x";
      EXPECT_EQ(!c.Refuse, cell.CreateView(kCell, kCellHeight + 5, i, sizeof message - 1, message));
      EXPECT_EQ(1, seen.Count);
      EXPECT_EQ(c.Clone, seen.GotInstrument);
      EXPECT_EQ(c.Clone, seen.Unowned);                          // out of its owner view
      EXPECT_EQ(c.Clone ? "12" : "", seen.InstrumentCount);     // the current parameters
      EXPECT_EQ(kCellHeight + 5, seen.Height);
      if (c.Refuse) {
        EXPECT_STREQ(kRefusal, message);
        EXPECT_EQ(nullptr, cell.PView);
      } else {
        EXPECT_STREQ("", message);
        ASSERT_EQ(pane, cell.PView);
        EXPECT_EQ(kCell.x, pane->Rect.x);
        EXPECT_EQ(kCell.y, pane->Rect.y);
        EXPECT_EQ(kCell.w, pane->Rect.w);
        EXPECT_EQ(kCell.h, pane->Rect.h);
        // The pane keeps its own data; a second open reuses the view.
        cell.ReadDataFromView(i);
        EXPECT_EQ("pane", cell.Text);
        EXPECT_FALSE(cell.State & qk_sdi::csModified);
        EXPECT_TRUE(cell.CreateView(kCell, kCellHeight, i, sizeof message - 1, message));
        EXPECT_EQ(1, seen.Count);
        // Closing the view leaves the pane to its cell.
        cell.DoneView();
        EXPECT_EQ(nullptr, cell.PView);
      }
      EXPECT_FALSE(seen.Ended);
    }
    EXPECT_TRUE(seen.Ended);  // the cell ends its pane
  }
  // A pane's cell without a pane opens nothing.
  CSyntaxListElem bare;
  bare.Token = qk_desc::stSheetPane;
  char message[256] = "";
  EXPECT_TRUE(bare.CreateView(kCell, kCellHeight, i, sizeof message - 1, message));
  EXPECT_EQ(nullptr, bare.PView);
}

TEST_F(CellViews, KindsWithoutAnEditorOpenNothing) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  for (DWORD kind : {4u, 21u, 22u, 23u}) {
    CSyntaxListElem cell;
    cell.Token = qk_desc::stValue;
    cell.Kind = qk_desc::TExclusiveAttributes(kind);
    cell.Text = "x";
    char message[256] = "";
    EXPECT_TRUE(cell.CreateView(kCell, kCellHeight, i, sizeof message - 1, message)) << kind;
    EXPECT_EQ(nullptr, cell.PView) << kind;
    cell.ReadDataFromView(i);  // nothing without a view
    EXPECT_EQ("x", cell.Text);
  }
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
