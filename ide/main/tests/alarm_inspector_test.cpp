// The alarm instrument of the archiving library in the environment's
// inspector, on alarm.qk: the groups of an alarm with definitions and of
// one without any (their pictures), and a colour changed in the inspector,
// applied, saved as a colors block and read back when the file is opened
// again.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "inspector_cells.h"
#include "qk_comp/instrument_sections.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/inspector_host.h"
#include "qke_lay/layout_editor.h"
#include "views/vtest.h"

namespace alarm_inspector_tests {

using ide_test::KeywordCell;

namespace fs = std::filesystem;
using qk::INT;
using qk_vinst::CInstrument;

class AlarmInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_store.ini";
    // The library and the archive engine it links, beside it in the run
    // directory.
    host.TestPlugins = {"vi_store.so", "libqk_odbc.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    file = host.OpenThroughDialog(host.CopyFixture("alarm.qk"));
    ToPage(qke_com::pgVisual);
  }
  void TearDown() override { host.Stop(); }

  void ToPage(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  CInstrument* Named(const char* name) {
    auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    return editor != nullptr && editor->WorkArea != nullptr ? ide_test::FindBelow(editor->WorkArea, name) : nullptr;
  }
  // The inspector opened for one instrument on its properties page.
  qk_sdi::CInstrumentInspector* Inspect(CInstrument* instrument) { return ide_test::InspectInstrument(host, instrument); }
  void CloseInspector(qk_sdi::CInstrumentInspector* i) {
    view::CEventHandler::Send(i, vcore::evCommand, vcore::cmClose);
    host.Settle();
  }
  void Key(view::CView* to, std::uint32_t vk) {
    vcore::TEvent e{vcore::evKeyDown, vcore::MakeKeyCode(vk, 0, 0)};
    to->ReceiveEvent(&e);
    host.Settle();
  }
  static QImage Pages(qk_sdi::CInstrumentInspector* i) {
    INT tx = 0, ty = 0;
    i->Tabs->PosInTop(tx, ty);
    return vtest::WindowImage(i).copy(tx, ty, i->Tabs->Rect.w, i->Tabs->Rect.h);
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  fs::path file;
};

// The alarm's page: the default record structure shown but not defined,
// the definitions' groups; the bare alarm offers the three empty entries.
TEST_F(AlarmInspector, TheGroupsOfAnAlarmWithDefinitionsAndOfOneWithout) {
  for (const char* name : {"al", "bare"}) {
    SCOPED_TRACE(name);
    CInstrument* alarm = Named(name);
    ASSERT_NE(nullptr, alarm);
    qk_sdi::CInstrumentInspector* i = Inspect(alarm);
    ASSERT_NE(nullptr, i);
    // Tall enough for every row of the page.
    i->NewRect(vcore::TRect{i->Rect.x, 10, 460, 700});
    host.Settle();
    qk_sdi::CSyntaxListElem* structure = KeywordCell(i->CellTree, "record_structure");
    ASSERT_NE(nullptr, structure);
    EXPECT_FALSE(structure->IsDefined());
    ExpectGolden(std::string("alarm_inspector_") + name, Pages(i), 8, 0.01);
    CloseInspector(i);
  }
}

TEST_F(AlarmInspector, AChangedColourIsSavedAsAColorsBlockAndReadBack) {
  CInstrument* alarm = Named("al");
  ASSERT_NE(nullptr, alarm);
  qk_sdi::CInstrumentInspector* i = Inspect(alarm);
  ASSERT_NE(nullptr, i);
  qk_sdi::CSyntaxListElem* colors = KeywordCell(i->CellTree, "colors");
  ASSERT_NE(nullptr, colors);
  EXPECT_FALSE(colors->IsDefined());
  qk_sdi::CSyntaxListElem* list = ide_test::ValueCell(i->CellTree, "list_box");
  ASSERT_NE(nullptr, list);
  ide_test::EditCell(list, "red");
  Key(i, vcore::VK_F12);
  CloseInspector(i);

  // Saved from the source page: the one colour in a colors block.
  ToPage(qke_com::pgText);
  vtest::KeyPress(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
  const std::string saved = ide_test::ReadFile(file);
  const std::size_t block = saved.find("colors");
  ASSERT_NE(std::string::npos, block) << saved;
  const std::size_t end = saved.find("end_colors", block);
  ASSERT_NE(std::string::npos, end);
  const std::string inside = saved.substr(block, end - block);
  EXPECT_NE(std::string::npos, inside.find("list_box")) << inside;
  EXPECT_NE(std::string::npos, inside.find("red")) << inside;

  // Opened again, the file compiles: the alarm's colour group is defined.
  const fs::path again = host.WorkDir / "alarm_saved.qk";
  fs::copy_file(file, again, fs::copy_options::overwrite_existing);
  host.OpenThroughDialog(again);
  ToPage(qke_com::pgVisual);
  CInstrument* reopened = Named("al");
  ASSERT_NE(nullptr, reopened);
  i = Inspect(reopened);
  ASSERT_NE(nullptr, i);
  colors = KeywordCell(i->CellTree, "colors");
  ASSERT_NE(nullptr, colors);
  EXPECT_TRUE(colors->IsDefined());
  qk_sdi::CSyntaxListElem* value = ide_test::ValueCell(i->CellTree, "list_box");
  ASSERT_NE(nullptr, value);
  EXPECT_EQ("red", value->Text);
  CloseInspector(i);
}

}  // namespace alarm_inspector_tests
