// The table instrument in the development environment: on the
// environment's test host with vi_gridbox in the run directory's class
// map, the instrument services list the class "table" and the palette's
// library tree shows it under the library's node; the fixture's table,
// opened in the inspector from the visual editor, shows its page (the
// picture against its golden).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "qk_comp/instrument_sections.h"
#include "qk_sdi/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/inspector_host.h"
#include "qke_com/instrument_services.h"
#include "qke_main/main_ide.h"
#include "qke_pal/class_palette.h"
#include "utilkit/storage_new.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace {

using qk::DWORD;

class TableInTheEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_gridbox.ini";
    host.TestPlugins = {"vi_gridbox.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
  }
  void TearDown() override { host.Stop(); }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(TableInTheEnvironment, ThePaletteListsTheTable) {
  qke_com::CInstrumentServices* services = ide->InstrumentServices;
  ASSERT_NE(nullptr, services);
  bool listed = false;
  for (DWORD i = 0; i < services->ClassCount; ++i)
    if (std::string(services->ClassTable[i].Name) == "table") {
      listed = true;
      EXPECT_EQ(services->ClassTable[i].ClassFlags, 0x3000703u);
    }
  EXPECT_TRUE(listed);
  qke_pal::CClassPalette palette;
  palette.BuildTables(services);
  qke_pal::CClassTreeViewer tree;
  tree.Init(vcore::TRect{0, 0, 200, 300});
  qke_pal::BuildLibraryTree(tree, palette);
  std::vector<std::string> found;
  for (auto* e = tree.GetFirst(); e != nullptr && found.empty(); e = tree.GetNext(e)) {
    auto* node = static_cast<qke_pal::CPaletteTreeElem*>(e);
    if ((node->Flags & qke_pal::tfFilter) == 0 || node->LibraryIndex < 0) continue;
    std::vector<std::string> names;
    for (qke_pal::INT i : qke_pal::SelectNode(tree, palette, node))
      names.push_back(w32::Cp1250ToUtf8(palette.NameOf(i)));
    if (std::find(names.begin(), names.end(), "table") != names.end()) found = names;
  }
  EXPECT_EQ(std::vector<std::string>{"table"}, found);
  tree.Done();
}

TEST_F(TableInTheEnvironment, TheInspectorShowsTheTablesPage) {
  host.OpenThroughDialog(host.CopyFixture("table_run.qk"));
  qk_vinst::CInstrument* sheet = ide_test::VisualInstrument(host, "sheet");
  ASSERT_NE(nullptr, sheet);
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, sheet);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("table", inspector->ClassName);
  // Tall and wide enough for every row of the table's own groups.
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 420});
  host.Settle();
  ExpectGolden("table_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

}  // namespace
