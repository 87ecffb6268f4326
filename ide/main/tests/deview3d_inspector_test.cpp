// The 3D data viewer in the environment's inspector, on dataviewer3d.qk:
// the viewer's tree with a row of each of its levels, the print setup's
// among them without the zooming the 3D viewer does not offer; history
// changed from 1000 to 999, applied and saved, the rest of the section
// kept and the saved source read back; and the active group's editor
// filled by the real inspector from its clone of the viewer, its choice
// saved.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ide_host.h"
#include "inspect.h"
#include "inspector_cells.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qke_com/com_ide.h"
#include "views/vcont.h"

namespace deview3d_inspector_tests {

namespace fs = std::filesystem;
using ide_test::KeywordCell;

class DataViewer3DInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 3D support library from the build's run directory, which the
    // plug-in linked into the host's run directory does not find on its
    // own; it stays loaded.
    ASSERT_NE(::dlopen((fs::path(QK_RUN_DIR) / "libqk_3d.so").c_str(), RTLD_NOW | RTLD_NODELETE), nullptr)
        << ::dlerror();
    host.ClassMapFixture = "instr_vi_deview3d.ini";
    host.TestPlugins = {"vi_deview3d.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    file = host.OpenThroughDialog(host.CopyFixture("dataviewer3d.qk"));
    ToPage(qke_com::pgVisual);
  }
  void TearDown() override { host.Stop(); }

  void ToPage(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  fs::path file;
};

TEST_F(DataViewer3DInspector, TheTreeHoldsThePrintSetupAndHistoryIsWrittenWhenChanged) {
  qk_sdi::CInstrumentInspector* i = ide_test::InspectNamed(host, "dv3");
  ASSERT_NE(nullptr, i);
  // A row of each level: the instrument's, the chart's and its blocks',
  // the title's, the print setup's with its header and parts, a group's
  // and its item's, the masks' and the colours'.
  for (const char* row : {"history", "content", "tool_content", "user_rights", "chart_description", "chart_type",
                          "sloping_chart", "grid", "minor_grid", "time_axis", "grid_count", "axis_element",
                          "scale_type", "values", "title", "refresh_title", "print_setup", "print_interval_type",
                          "first_page_number", "header", "left_part", "text_2", "footer", "data_group",
                          "group_name", "item", "data_element", "line_width", "active_group", "mask_element",
                          "section_mask", "colors", "background_color", "blink_colors", "background_blink_color"})
    EXPECT_NE(nullptr, KeywordCell(i->CellTree, row)) << row;
  // The 2D viewer's rows are not the 3D viewer's.
  for (const char* row : {"zooming", "viewer_mode", "table_description", "legend", "orientation", "axis_name"})
    EXPECT_EQ(nullptr, KeywordCell(i->CellTree, row)) << row;
  qk_sdi::CSyntaxListElem* print = KeywordCell(i->CellTree, "print_setup");
  ASSERT_NE(nullptr, print);
  EXPECT_TRUE(print->IsDefined());
  qk_sdi::CSyntaxListElem* page = ide_test::ValueCell(print->Children, "first_page_number");
  ASSERT_NE(nullptr, page);
  EXPECT_EQ("2", page->Text);
  EXPECT_NE(nullptr, KeywordCell(print->Children, "time_interval"));

  qk_sdi::CSyntaxListElem* history = KeywordCell(i->CellTree, "history");
  ASSERT_NE(nullptr, history);
  EXPECT_FALSE(history->IsDefined()) << "1000 is the default";
  qk_sdi::CSyntaxListElem* value = ide_test::ValueCell(i->CellTree, "history");
  ASSERT_NE(nullptr, value);
  EXPECT_EQ("1000", value->Text);
  ide_test::EditCell(value, "999");
  ide_test::ApplyInspector(host, i);
  ide_test::CloseInspector(host, i);
  const std::string saved = ide_test::SaveFromSourcePage(host, file);
  const std::size_t at = saved.find("gl_data_viewer dv3");
  ASSERT_NE(std::string::npos, at) << saved;
  const std::string section = saved.substr(at);
  EXPECT_NE(std::string::npos, section.find("history = 999;")) << section;
  // The rest of the section is kept.
  for (const char* kept : {"chart_type = block", "time_interval = '2m'", "range_to = 200", "first_page_number = 2",
                           "text = 'Kotelna'", "group_name = 'pece'", "line_width = 3", "active_group = 'pece'"})
    EXPECT_NE(std::string::npos, section.find(kept)) << kept << " in\n" << section;

  // The written source compiles, and the viewer reads back what was
  // written.
  const fs::path again = host.WorkDir / "dataviewer3d_saved.qk";
  fs::copy_file(file, again, fs::copy_options::overwrite_existing);
  host.BeginCapture();
  host.OpenThroughDialog(again);
  ToPage(qke_com::pgVisual);
  const std::string boxes = host.EndCapture();
  EXPECT_EQ(std::string::npos, boxes.find("Chyba překladu")) << boxes << section;
  i = ide_test::InspectNamed(host, "dv3");
  ASSERT_NE(nullptr, i);
  value = ide_test::ValueCell(i->CellTree, "history");
  ASSERT_NE(nullptr, value);
  EXPECT_EQ("999", value->Text);
  EXPECT_TRUE(KeywordCell(i->CellTree, "history")->IsDefined());
  page = ide_test::ValueCell(i->CellTree, "first_page_number");
  ASSERT_NE(nullptr, page);
  EXPECT_EQ("2", page->Text);
  ide_test::CloseInspector(host, i);
}

// The active group's editor is made as the sheet makes it, through the
// inspector, which hands the pane its clone of the viewer and disposes it
// after the activation.
TEST_F(DataViewer3DInspector, TheActiveGroupEditorIsFilledFromTheInspectorsClone) {
  qk_sdi::CInstrumentInspector* i = ide_test::InspectNamed(host, "dv3");
  ASSERT_NE(nullptr, i);
  qk_sdi::CSyntaxListElem* value = ide_test::ValueCell(i->CellTree, "active_group");
  ASSERT_NE(nullptr, value);
  qk_sdi::CCellEditPane* pane = ide_test::CellPane(value);
  ASSERT_NE(nullptr, pane);
  EXPECT_TRUE(pane->Options & qk_sdi::poNeedsClone);
  std::string made;
  vcont::CComboBox* combo = ide_test::PaneCombo(value, i, made);
  ASSERT_NE(nullptr, combo) << made;
  EXPECT_EQ((std::vector<std::string>{"kotle", "pece"}), ide_test::ComboEntries(combo));
  EXPECT_EQ("pece", combo->GetText());
  combo->SetSelIndex(1);
  bool left = false;
  EXPECT_EQ("'kotle'", ide_test::LeftPaneSource(pane, left));
  EXPECT_TRUE(left);
  value->DoneView();
  ide_test::ApplyInspector(host, i);
  ide_test::CloseInspector(host, i);
  const std::string saved = ide_test::SaveFromSourcePage(host, file);
  EXPECT_NE(std::string::npos, saved.find("active_group = 'kotle'")) << saved;
}

}  // namespace deview3d_inspector_tests
