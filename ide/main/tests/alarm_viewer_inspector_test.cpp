// The alarm viewer plug-in in the environment's inspector, on
// alarm_viewer.qk: the viewer's properties page (its picture), the print
// interval in its duration cell and the data elements in their browse
// cells, and a choice changed in the inspector, applied and saved into the
// viewer's section.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "inspector_cells.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "views/vtest.h"

namespace alarm_viewer_inspector_tests {

namespace fs = std::filesystem;
using qk::INT;
using qk_vinst::CInstrument;

class AlarmViewerInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_alarmview.ini";
    host.TestPlugins = {"vi_alarmview.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    file = host.OpenThroughDialog(host.CopyFixture("alarm_viewer.qk"));
    viewer = ide_test::VisualInstrument(host, "av");
    ASSERT_NE(nullptr, viewer);
    inspector = ide_test::InspectInstrument(host, viewer);
    ASSERT_NE(nullptr, inspector);
  }
  void TearDown() override {
    if (inspector != nullptr) {
      view::CEventHandler::Send(inspector, vcore::evCommand, vcore::cmClose);
      host.Settle();
    }
    host.Stop();
  }
  QImage Pages() const {
    INT tx = 0, ty = 0;
    inspector->Tabs->PosInTop(tx, ty);
    return vtest::WindowImage(inspector).copy(tx, ty, inspector->Tabs->Rect.w, inspector->Tabs->Rect.h);
  }
  // The text a value cell's editor writes.
  static std::string PaneText(qk_sdi::CSyntaxListElem* cell) {
    auto* pane = cell != nullptr ? dynamic_cast<qk_sdi::CCellEditPane*>(cell->EditPane) : nullptr;
    if (pane == nullptr) return "(no cell editor)";
    char text[256] = {};
    pane->GetCellString(sizeof text - 1, text);
    return text;
  }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  fs::path file;
  CInstrument* viewer = nullptr;
  qk_sdi::CInstrumentInspector* inspector = nullptr;
};

// The page as the engineer sees it: the viewer's keys in the order of its
// description, the blocks closed.
TEST_F(AlarmViewerInspector, ThePropertiesPageOfTheViewer) {
  inspector->NewRect(vcore::TRect{inspector->Rect.x, 10, 460, 700});
  host.Settle();
  for (const char* key : {"table_type", "content", "tool_content", "list_content", "aggregate_content", "sort_order",
                          "history_ratio", "active_group"})
    EXPECT_NE(nullptr, ide_test::ValueCell(inspector->CellTree, key)) << key;
  ExpectGolden("alarm_viewer_inspector", Pages(), 8, 0.01);
}

// The cells of the print interval, the list's columns and the group's
// elements hold the viewer's own editors, which write what the section
// says.
TEST_F(AlarmViewerInspector, TheViewersCellEditorsWriteItsSection) {
  EXPECT_EQ("'2m'", PaneText(ide_test::ValueCell(inspector->CellTree, "time_interval")));
  EXPECT_EQ("icon, name, alarm_kind, text", PaneText(ide_test::ValueCell(inspector->CellTree, "list_content")));
  EXPECT_EQ("tank.high", PaneText(ide_test::ValueCell(inspector->CellTree, "data_element")));
  EXPECT_EQ("'nadrz'", PaneText(ide_test::ValueCell(inspector->CellTree, "active_group")));
}

// A choice changed in the inspector, applied (F12) and saved from the
// source page: the section holds the new table type and keeps the rest.
TEST_F(AlarmViewerInspector, AChangedChoiceIsAppliedAndSaved) {
  qk_sdi::CSyntaxListElem* type = ide_test::ValueCell(inspector->CellTree, "table_type");
  ASSERT_NE(nullptr, type);
  EXPECT_EQ("list", type->Text);
  ide_test::EditCell(type, "aggregate");
  vcore::TEvent apply{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0, 0)};
  inspector->ReceiveEvent(&apply);
  host.Settle();
  view::CEventHandler::Send(inspector, vcore::evCommand, vcore::cmClose);
  host.Settle();
  inspector = nullptr;
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  vtest::KeyPress(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
  const std::string saved = ide_test::ReadFile(file);
  const std::size_t from = saved.find("alarm_viewer av");
  ASSERT_NE(std::string::npos, from) << saved;
  const std::string section = saved.substr(from, saved.find("end_alarm_viewer", from) - from);
  EXPECT_NE(std::string::npos, section.find("table_type = aggregate")) << section;
  EXPECT_NE(std::string::npos, section.find("sort_order = descend")) << section;
  EXPECT_NE(std::string::npos, section.find("time_interval = '2m'")) << section;
  EXPECT_NE(std::string::npos, section.find("print_interval_type = user")) << section;
}

}  // namespace alarm_viewer_inspector_tests
