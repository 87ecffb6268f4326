// The viewers' cell editors and describing rows as the inspector and the
// source generator meet them: the duration cell's written texts, the
// list editors filled from an activated viewer (the group chooser and the
// Y-axis name editor), and the defined rules of the shared rows checked
// in the rows and in the source written from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk_desc/enumerators.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "vi_cdeview/form.h"
#include "vi_deview/celledits.h"
#include "vi_deview/viewer.h"
#include "vi_dlg/celledit.h"
#include "vi_dlg/describe.h"
#include "vi_dlg/names.h"
#include "vi_dlg/print.h"
#include "viewer_host.h"
#include "views/view.h"
#include "w32/codepage.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;
using qk::DWORD;

std::string CellTextOf(qk_sdi::CCellEditPane& pane) {
  char text[qk_sdi::kSourceTextHigh + 1] = {};
  pane.GetCellString(qk_sdi::kSourceTextHigh, text);
  return text;
}

// The rows one describing call gives, a line each: token, text, entry,
// flags and attribute text; and the editors handed over, disposed.
class CSharedRows : public qk_vinst::IRuleReceiver {
 public:
  std::vector<std::string> Lines;
  std::vector<std::string> EditorTexts;
  void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD, const char* text, DWORD, const char*, std::uint64_t flags,
            qk_desc::TExclusiveAttributes, DWORD, const char* list, view::CView* pane) override {
    if (auto* cell = dynamic_cast<qk_sdi::CCellEditPane*>(pane)) EditorTexts.push_back(CellTextOf(*cell));
    if (pane != nullptr) {
      pane->Done();
      delete pane;
    }
    char state[32] = "";
    std::snprintf(state, sizeof state, "%llx", static_cast<unsigned long long>(flags));
    Lines.push_back(std::to_string(token) + " [" + w32::Cp1250ToUtf8(text) + "] " + std::to_string(part) + " " + state +
                    " {" + w32::Cp1250ToUtf8(list) + "}");
  }
  bool Has(const std::string& piece) const {
    for (const std::string& l : Lines)
      if (l.find(piece) != std::string::npos) return true;
    return false;
  }
};

std::string CellFixture(const std::string& body) {
  return "var\n  t1 : real;\n  t2 : real;\nend_var;\n"
         "instrument\n  data_viewer dv;\n    owner = background;\n    position = 10, 20, 400, 300;\n" +
         body + "\n  end_data_viewer;\nend_instrument;\n";
}

const char kTwoGroups[] =
    "    chart_description; y_axes;\n"
    "      axis_element; name = 'Teplota'; end_axis_element;\n"
    "      axis_element; name = 'Tlak'; end_axis_element;\n"
    "    end_y_axes; end_chart_description;\n"
    "    data_group; group_name = 'kotle'; item data_element = t1; end_item; end_data_group;\n"
    "    data_group; group_name = 'pece'; item data_element = t2; end_item; end_data_group;\n";

class ViewerCellEditors : public CPluginSuite {};

TEST_F(ViewerCellEditors, TheDurationCellWritesSecondsAndFallsBackToItsDefault) {
  struct TCase {
    const char* Typed;
    const char* Written;   // the cell's text before the cell is left
    const char* Kept;      // the value after it is left
  };
  const TCase cases[] = {
      {"90", "'90s'", "1m, 30s"},
      {"2m", "'2m'", "2m"},
      {"1d, 2h", "'1d, 2h'", "1d, 2h"},
      // An emptied box falls back to the default.
      {"", "'1m'", "1m"},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Typed);
    vi_dlg::CChoiceCellEdit cell;
    cell.Init(12, "time_interval", 11, "Rozsah tisku", 5, "5m", 1, "1m");
    char message[256] = "x";
    ASSERT_TRUE(cell.Activate(nullptr, sizeof message - 1, message));
    EXPECT_STREQ(message, "");
    EXPECT_FALSE(cell.IsModified()) << "nothing typed yet";
    cell.Combo.vcont::CComboBox::SetTextString(t.Typed);
    EXPECT_EQ(CellTextOf(cell), t.Written);
    EXPECT_TRUE(cell.IsModified());
    ASSERT_TRUE(cell.Deactivate(sizeof message - 1, message));
    EXPECT_STREQ(cell.Value, t.Kept);
    EXPECT_TRUE(cell.IsDefined()) << "the default is written as well";
    cell.Done();
  }
  // The same duration written otherwise is no change.
  vi_dlg::CChoiceCellEdit same;
  same.Init(12, "time_interval", 11, "Rozsah tisku", 6, "1h, 30m", 1, "1m");
  same.Activate(nullptr, 0, nullptr);
  same.Combo.vcont::CComboBox::SetTextString("90m");
  EXPECT_FALSE(same.IsModified());
  // A clone carries the value and the default.
  qk_sdi::CEditPane* clone = nullptr;
  same.CreateClone(clone);
  auto* copy = dynamic_cast<vi_dlg::CChoiceCellEdit*>(clone);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->Value, "1h, 30m");
  EXPECT_STREQ(copy->DefaultText, "1m");
  clone->Done();
  delete clone;
  same.Done();
}

TEST_F(ViewerCellEditors, TheListEditorsTakeTheirNamesFromTheActivatedViewer) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(CellFixture(kTwoGroups))) << c.FirstMessage();
  auto* v = dynamic_cast<CViewer*>(c.Instrument("dv"));
  ASSERT_NE(v, nullptr);

  // The group chooser without a name takes the first group; it asks for a
  // clone, reports itself modified without a choice, and writes a literal.
  CGroupListCellEdit groups;
  groups.Init(nullptr, 11, "active_group", 0, "");
  EXPECT_TRUE(groups.Options & qk_sdi::poNeedsClone);
  EXPECT_TRUE(groups.IsModified()) << "modified even without a choice";
  EXPECT_FALSE(groups.IsDefined());
  ASSERT_TRUE(groups.Activate(v, 0, nullptr));
  EXPECT_EQ(groups.Combo.Count(), 2);
  EXPECT_STREQ(groups.Value, "kotle");
  EXPECT_TRUE(groups.IsDefined()) << "the first group taken is written";
  EXPECT_EQ(CellTextOf(groups), "'kotle'");
  groups.Combo.SetSelIndex(2);
  groups.Deactivate(0, nullptr);
  EXPECT_EQ(CellTextOf(groups), "'pece'");
  groups.Done();

  // The axis name editor keeps a name it is given and selects it; the
  // activated viewer stays its owner's (it is used afterwards).
  CAxisNameCellEdit axis;
  axis.Init(nullptr, 8, "axis_name", 3, "Tlak");
  ASSERT_TRUE(axis.Activate(v, 0, nullptr));
  EXPECT_EQ(axis.Combo.Count(), 2);
  EXPECT_EQ(axis.Combo.GetSelIndex(), 2);
  EXPECT_EQ(axis.Combo.GetText(), "Tlak");
  ASSERT_NE(v->chart.Axes, nullptr);
  EXPECT_NE(v->chart.Axes->first, nullptr);
  axis.Clear();
  EXPECT_EQ(axis.Combo.Count(), 0);
  EXPECT_FALSE(axis.IsDefined());
  // Emptied, it takes the first axis name again.
  ASSERT_TRUE(axis.Activate(v, 0, nullptr));
  EXPECT_STREQ(axis.Value, "Teplota");
  axis.Done();

  // A clone is of the same class, marked modified, with the value.
  CAxisNameCellEdit original;
  original.Init(v, 8, "axis_name", 3, "Tlak");
  qk_sdi::CEditPane* clone = nullptr;
  original.CreateClone(clone);
  auto* copy = dynamic_cast<CAxisNameCellEdit*>(clone);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->Value, "Tlak");
  EXPECT_TRUE(copy->Modified);
  EXPECT_EQ(copy->Combo.Count(), 2);
  clone->Done();
  delete clone;
  original.Done();
}

// The inspector's rows and the generator's text of the shared rows.
class ViewerSharedRows : public CPluginSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Compile(CellFixture(""))) << c.FirstMessage();
    v = dynamic_cast<CViewer*>(c.Instrument("dv"));
    ASSERT_NE(v, nullptr);
    e.Init(&rows);
  }
  vi_basic_test::CSectionCompiler c;
  CViewer* v = nullptr;
  CSharedRows rows;
  qk_vinst::CInspectorEnumerator e;
};

TEST_F(ViewerSharedRows, ARangeIsOfferedInOrderAndAConstantShowsItsName) {
  vi_dlg::TRangeProperty p;
  p.Key = "axes_ratio";
  p.KeyHigh = 9;
  p.Value = 40;
  p.Minimum = 50;
  p.Maximum = 10;
  vi_dlg::DescribeRangeProperty(v, &e, p);
  EXPECT_TRUE(rows.Has("10 [40] 0 800001 {min{10};max{50}}")) << rows.Lines.back();
  EXPECT_TRUE(rows.Has("4 [axes_ratio] 0 0 ")) << "not defined";
  rows.Lines.clear();
  vi_dlg::DescribeIntProperty(v, &e, 4, "width", 0, "", true, -3, 2, vi_dlg::kNoConstId);
  vi_dlg::DescribeRealProperty(v, &e, 4, "range", 0, "", false, 0.5, 100, vi_dlg::kNoConstId);
  vi_dlg::DescribeChoiceProperty(v, &e, 3, "side", 0, "", true, 1, 10, "left;right");
  EXPECT_EQ(rows.Lines, (std::vector<std::string>{
                            "4 [width] 0 2 {}", "12 [ = ] 0 0 {}", "10 [-3] 0 1 {defval{2}}",
                            "4 [range] 0 0 {}", "12 [ = ] 0 0 {}", "10 [0.5] 0 1 {defval{100}}",
                            "4 [side] 0 40000002 {}", "12 [ = ] 0 0 {}", "3 [right] 0 1 {left;right}"}));
}

TEST_F(ViewerSharedRows, ThePrintSetupRowsAndTheirDefinedRules) {
  vi_dlg::CPrintSetup setup;
  vi_dlg::DescribePrintSetupProperties(v, &e, setup);
  // 60 s is the default: the editor's row is there for the inspector but
  // not defined; an empty header that is switched off is not defined.
  EXPECT_TRUE(rows.Has("14 ['1m'] 43 1 {}")) << "time_interval";
  EXPECT_TRUE(rows.Has("4 [time_interval] 0 0 {}"));
  EXPECT_TRUE(rows.Has("0 [header] 22 0 {}"));
  EXPECT_TRUE(rows.Has("0 [footer] 26 0 {}"));
  EXPECT_TRUE(rows.Has("4 [first_page_number] 0 0 {}"));
  EXPECT_EQ(rows.EditorTexts, (std::vector<std::string>{"'1m'"}));

  rows.Lines.clear();
  setup.TimeInterval = 61;
  setup.FirstPageNumber = 0;
  setup.Header.Visible = 1;
  vi_dlg::DescribePrintSetupProperties(v, &e, setup);
  EXPECT_TRUE(rows.Has("14 ['1m, 1s'] 43 3 {}"));
  EXPECT_TRUE(rows.Has("4 [first_page_number] 0 2 {}"));
  EXPECT_TRUE(rows.Has("0 [header] 22 2 {}"));

  // Parts: the third spelt righ_part, defined when not empty.
  rows.Lines.clear();
  std::snprintf(setup.Header.Parts[2].Lines[0].Text, sizeof setup.Header.Parts[2].Lines[0].Text, "Strana");
  vi_dlg::DescribePrintPartProperties(v, &e, setup.Header, vi_dlg::kHeaderEntry, "visible");
  EXPECT_TRUE(rows.Has("0 [left_part] 23 0 {}"));
  EXPECT_TRUE(rows.Has("0 [righ_part] 25 2 {}"));

  // The 3D viewer's form offers no zooming, even when the setup has one.
  setup.Zooming = 1;
  rows.Lines.clear();
  vi_dlg::DescribePrintSetupProperties(v, &e, setup);
  EXPECT_TRUE(rows.Has("[zooming]"));
  vi_cdeview::TViewerForm form3D = vi_cdeview::DefaultViewerForm();
  form3D.Form = vi_cdeview::TViewerFormKind::k3D;
  vi_cdeview::SetViewerForm(form3D);
  rows.Lines.clear();
  vi_dlg::DescribePrintSetupProperties(v, &e, setup);
  vi_cdeview::SetViewerForm(vi_cdeview::DefaultViewerForm());
  EXPECT_FALSE(rows.Has("[zooming]"));
  EXPECT_TRUE(rows.Has("[first_page_number]"));
  EXPECT_TRUE(rows.Has("[print_interval_type]"));
}

TEST_F(ViewerSharedRows, MasksAreDefinedOnlyForAnExistingEntry) {
  vi_dlg::CMaskList masks;
  vi_dlg::DescribeMaskProperties(v, &e, masks);
  EXPECT_TRUE(rows.Has("4 [section_mask] 0 0 {}"));
  EXPECT_TRUE(rows.Has("11 [''] 0 1 {}"));
  rows.Lines.clear();
  masks.Add("kotel*", "t?");
  masks.Locate(masks.first);
  vi_dlg::DescribeMaskProperties(v, &e, masks);
  EXPECT_TRUE(rows.Has("4 [section_mask] 0 2 {}"));
  EXPECT_TRUE(rows.Has("11 ['kotel*'] 0 1 {}"));
  EXPECT_TRUE(rows.Has("11 ['t?'] 0 1 {}"));
}

// The source the generator writes from the rows, read back.
class ViewerGeneratedSource : public CPluginSuite {};

TEST_F(ViewerGeneratedSource, TheDefinedRulesDecideWhatIsWritten) {
  struct TCase {
    const char* Body;
    const char* Written;  // in the written section ("" for none)
    const char* Absent;   // not in it
  };
  const TCase cases[] = {
      {"print_setup; first_page_number = 1; end_print_setup;", "", "first_page_number"},
      {"print_setup; first_page_number = 0; end_print_setup;", "first_page_number = 0", ""},
      {"print_setup; time_interval = '1m'; zooming = maximize; end_print_setup;", "zooming", "time_interval"},
      {"print_setup; time_interval = '61s'; end_print_setup;", "time_interval = '1m, 1s'", ""},
      {"chart_description; time_axis; time_interval = '2h'; end_time_axis; end_chart_description;",
       "time_interval = '2h'", ""},
      {"active_group = 'kotle';", "active_group = 'kotle'", ""},
      {"print_setup; header; visible = false; end_header; zooming = maximize; end_print_setup;", "zooming",
       "header"},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Body);
    const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(CellFixture(std::string(kTwoGroups) + t.Body));
    ASSERT_TRUE(trip.Ok) << trip.Message;
    EXPECT_EQ(trip.First, trip.Second);
    if (t.Written[0] != 0) {
      EXPECT_NE(trip.First.find(t.Written), std::string::npos) << trip.First;
    }
    if (t.Absent[0] != 0) {
      EXPECT_EQ(trip.First.find(t.Absent), std::string::npos) << trip.First;
    }
  }
}

}  // namespace
}  // namespace vi_deview_test
