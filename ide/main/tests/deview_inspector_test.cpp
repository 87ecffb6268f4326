// The data viewer in the environment's inspector, on dataviewer.qk: the
// rows of every level of its description; history changed from 1000 to
// 999, applied and saved; the time axis's position words by orientation;
// and the viewer's own cell editors activated by the real inspector (its
// clone handed to them and disposed by it): the Y-axis name chosen from
// the viewer's axes, and a time interval typed as 90 in its cell of the
// properties sheet, written '90s' and saved as the viewer's 1m, 30s, and
// one typed back to its default left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ide_host.h"
#include "inspect.h"
#include "inspector_cells.h"
#include "qk_comp/instrument_sections.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/inspector_host.h"
#include "qke_lay/layout_editor.h"
#include "views/vcont.h"
#include "views/vtest.h"

namespace deview_inspector_tests {

using ide_test::KeywordCell;

namespace fs = std::filesystem;

class DataViewerInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_deview.ini";
    host.TestPlugins = {"vi_deview.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    file = host.OpenThroughDialog(host.CopyFixture("dataviewer.qk"));
    ToPage(qke_com::pgVisual);
  }
  void TearDown() override { host.Stop(); }

  void ToPage(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  qk_sdi::CInstrumentInspector* Inspect(const char* name) { return ide_test::InspectNamed(host, name); }
  void CloseInspector(qk_sdi::CInstrumentInspector* i) { ide_test::CloseInspector(host, i); }
  void Apply(qk_sdi::CInstrumentInspector* i) { ide_test::ApplyInspector(host, i); }
  std::string Save() { return ide_test::SaveFromSourcePage(host, file); }
  static qk_sdi::CPropertiesEditor* PropertiesPage(qk_sdi::CInstrumentInspector* i) {
    qk_sdi::CInspectorEditor* editor = nullptr;
    return i->GetIndexPEditor(1, editor) ? dynamic_cast<qk_sdi::CPropertiesEditor*>(editor) : nullptr;
  }
  // The cell editor of a keyword's row opened by the sheet: its pane's
  // combo box (the plug-in's editors are seen through the views they are
  // made of).
  static vcont::CComboBox* OpenPane(qk_sdi::CPropertiesEditor* page, qk_sdi::CSyntaxListElem* keyword,
                                    view::CView*& pane) {
    qk_sdi::CSyntaxListElem* value = qk_sdi::FirstCell(keyword->Children);
    while (value != nullptr && value->Token == qk_desc::stEqual) value = qk_sdi::NextCell(value);
    if (value == nullptr || value->Token != qk_desc::stCellPane) return nullptr;
    page->Sheet.ShowCellEditor(keyword->SheetTable, keyword->SheetRow, 2);
    pane = value->EditPane;

    auto* node = dynamic_cast<view::CNodeView*>(pane);
    if (page->Sheet.CellEditor == nullptr || node == nullptr || pane->Owner == nullptr) return nullptr;
    for (view::CView* v : node->Children())
      if (auto* combo = dynamic_cast<vcont::CComboBox*>(v)) return combo;
    return nullptr;
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  fs::path file;

  // Types into the time interval's cell of the viewer's time axis (90 when
  // not said), applies and saves; answers the saved source from the
  // viewer's section on. The cell holds what the editor writes into the
  // applied text; the row is defined after it, the default duration as
  // well.
  std::string TypeNinetySecondsInto(const char* viewer, bool defined, const char* shown, const char* typed = "90",
                                    const char* written = "'90s'", bool definedAfter = true) {
    qk_sdi::CInstrumentInspector* i = Inspect(viewer);
    EXPECT_NE(nullptr, i);
    if (i == nullptr) return {};
    qk_sdi::CPropertiesEditor* page = PropertiesPage(i);
    qk_sdi::CSyntaxListElem* axis = page ? KeywordCell(i->CellTree, "time_axis") : nullptr;
    qk_sdi::CSyntaxListElem* interval = axis ? KeywordCell(axis->Children, "time_interval") : nullptr;
    EXPECT_NE(nullptr, interval);
    if (interval == nullptr) return {};
    EXPECT_EQ(defined, interval->IsDefined());
    view::CView* pane = nullptr;
    vcont::CComboBox* combo = OpenPane(page, interval, pane);
    EXPECT_NE(nullptr, combo);
    if (combo == nullptr) return {};
    EXPECT_EQ(shown, combo->GetText());
    combo->SetTextString(typed);
    page->Sheet.HideCellEditor(false);
    host.Settle();
    EXPECT_EQ(nullptr, pane->Owner) << "the pane stays the cell's";
    qk_sdi::CSyntaxListElem* value = ide_test::ValueCell(axis->Children, "time_interval");
    EXPECT_NE(nullptr, value);
    if (value != nullptr) {
      EXPECT_EQ(written, value->Text);
    }
    EXPECT_EQ(definedAfter, interval->IsDefined());
    Apply(i);
    CloseInspector(i);
    const std::string saved = Save();
    const std::size_t at = saved.find(std::string("data_viewer ") + viewer);
    EXPECT_NE(std::string::npos, at) << saved;
    return at == std::string::npos ? std::string{} : saved.substr(at);
  }
};

TEST_F(DataViewerInspector, EveryLevelIsShownAndHistoryIsWrittenWhenChanged) {
  qk_sdi::CInstrumentInspector* i = Inspect("dv");
  ASSERT_NE(nullptr, i);
  // A row of each level: the instrument's, the chart's and its blocks',
  // the table's, the title's, the print setup's with its header and parts,
  // a group's and its item's, the masks' and the colours'.
  for (const char* row : {"history", "user_rights", "chart_description", "orientation", "grid", "time_axis",
                          "grid_count", "y_axes", "axis_element", "scale_type", "legend", "values",
                          "table_description", "title", "print_setup", "zooming", "header", "righ_part", "text_2",
                          "data_group", "group_name", "item", "data_element", "axis_name", "line_width",
                          "mask_element", "colors", "background_color", "blink_colors", "background_blink_color"})
    EXPECT_NE(nullptr, KeywordCell(i->CellTree, row)) << row;
  qk_sdi::CSyntaxListElem* history = KeywordCell(i->CellTree, "history");
  ASSERT_NE(nullptr, history);
  EXPECT_FALSE(history->IsDefined()) << "1000 is the default";
  qk_sdi::CSyntaxListElem* value = ide_test::ValueCell(i->CellTree, "history");
  ASSERT_NE(nullptr, value);
  EXPECT_EQ("1000", value->Text);
  ide_test::EditCell(value, "999");
  Apply(i);
  CloseInspector(i);
  const std::string saved = Save();
  EXPECT_NE(std::string::npos, saved.find("history = 999;")) << saved;
  // The rest of the section is kept.
  EXPECT_NE(std::string::npos, saved.find("group_name = 'pece'")) << saved;
  EXPECT_NE(std::string::npos, saved.find("zooming = maximize")) << saved;
}

TEST_F(DataViewerInspector, TheTimeAxisOffersThePositionWordsOfItsOrientation) {
  struct TCase {
    const char* Viewer;
    const char* Position;
    const char* Begin;
  };
  for (const TCase& t : {TCase{"dv", "down;up", "left;right"}, TCase{"upright", "left;right", "up;down"}}) {
    SCOPED_TRACE(t.Viewer);
    qk_sdi::CInstrumentInspector* i = Inspect(t.Viewer);
    ASSERT_NE(nullptr, i);
    qk_sdi::CSyntaxListElem* axis = KeywordCell(i->CellTree, "time_axis");
    ASSERT_NE(nullptr, axis);
    qk_sdi::CSyntaxListElem* position = ide_test::ValueCell(axis->Children, "position");
    qk_sdi::CSyntaxListElem* begin = ide_test::ValueCell(axis->Children, "begin_axis");
    ASSERT_NE(nullptr, position);
    ASSERT_NE(nullptr, begin);
    EXPECT_EQ(t.Position, position->Syntax);
    EXPECT_EQ(t.Begin, begin->Syntax);
    CloseInspector(i);
  }
}

// The item's rows sit in the groups' nested lists, which the sheet shows
// on their own; the cell's editor is made as the sheet makes it, through
// the inspector, which hands the pane its clone of the viewer and disposes
// it after the activation.
TEST_F(DataViewerInspector, TheAxisNameEditorIsFilledFromTheInspectorsClone) {
  qk_sdi::CInstrumentInspector* i = Inspect("dv");
  ASSERT_NE(nullptr, i);
  // The first group's item names no axis: its editor offers both axes and
  // takes the first.
  qk_sdi::CSyntaxListElem* value = ide_test::ValueCell(i->CellTree, "axis_name");
  ASSERT_NE(nullptr, value);
  qk_sdi::CCellEditPane* pane = ide_test::CellPane(value);
  ASSERT_NE(nullptr, pane);
  EXPECT_TRUE(pane->Options & qk_sdi::poNeedsClone);
  std::string made;
  vcont::CComboBox* combo = ide_test::PaneCombo(value, i, made);
  ASSERT_NE(nullptr, combo) << made;
  EXPECT_EQ((std::vector<std::string>{"Teplota", "Tlak"}), ide_test::ComboEntries(combo));
  EXPECT_EQ("Teplota", combo->GetText());
  // Left as the list showed it, the first axis is the item's and is
  // written.
  bool left = false;
  EXPECT_EQ("'Teplota'", ide_test::LeftPaneSource(pane, left));
  EXPECT_TRUE(value->IsDefined()) << "the first axis is taken";
  combo->SetSelIndex(2);
  EXPECT_TRUE(pane->IsModified());
  EXPECT_EQ("'Tlak'", ide_test::LeftPaneSource(pane, left));
  EXPECT_TRUE(left);
  EXPECT_TRUE(value->IsDefined()) << "chosen";
  value->DoneView();
  // Activated again (the inspector's second clone), it keeps its choice.
  vcont::CComboBox* again = ide_test::PaneCombo(value, i, made);
  ASSERT_NE(nullptr, again) << made;
  EXPECT_EQ("Tlak", again->GetText());
  value->DoneView();
  CloseInspector(i);
}

TEST_F(DataViewerInspector, ATimeIntervalTypedAsSecondsIsWrittenWithItsUnitAndSaved) {
  // 2 minutes, not the default: the section written anew holds the 90 s.
  const std::string section = TypeNinetySecondsInto("dv", true, "2m");
  const std::size_t block = section.find("time_axis");
  ASSERT_NE(std::string::npos, block) << section;
  EXPECT_NE(std::string::npos, section.find("time_interval = '1m, 30s'", block)) << section;
}

TEST_F(DataViewerInspector, ATimeIntervalSetBackToItsDefaultStaysDefined) {
  // The viewer's 2 minutes typed back to the default minute: the cell
  // stays defined and hands '1m' to the viewer, whose own section form
  // leaves its default duration out of the source saved.
  const std::string section = TypeNinetySecondsInto("dv", true, "2m", "1m", "'1m'", true);
  const std::size_t end = section.find("end_data_viewer");
  ASSERT_NE(std::string::npos, end) << section;
  EXPECT_EQ(std::string::npos, section.substr(0, end).find("time_interval")) << section;
}

TEST_F(DataViewerInspector, ATimeIntervalThatHeldItsDefaultIsWrittenOnceEdited) {
  // The vertical viewer's time axis is not in its source: its cell holds
  // the viewer's duration and so is defined; edited through its pane it
  // is written with its block.
  const std::string section = TypeNinetySecondsInto("upright", true, "1m");
  const std::size_t end = section.find("end_data_viewer");
  ASSERT_NE(std::string::npos, end) << section;
  const std::size_t value = section.find("time_interval = '1m, 30s'");
  EXPECT_LT(value, end) << section;
}

}  // namespace deview_inspector_tests
