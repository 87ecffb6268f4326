// The surface effects in the development environment: on the
// environment's test host with vi_solidkit in the run directory's class
// map, the instrument services list the four classes with their flags, the
// palette's library tree shows them under the library's node, the fluid
// poster, the metaballs and the water have their palette pages (five, two
// and four thumbnails; the flag none), and the fixture's water, opened in
// the inspector from the visual editor, shows its page with its entries in
// their order (the picture against its golden).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_sdi/inspector.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "qke_com/instrument_services.h"
#include "qke_main/main_ide.h"
#include "qke_pal/class_palette.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace {

using qk::DWORD;

struct TSurfaceClassPages {
  const char* Name;
  DWORD Pages;  // 0: no palette page
};
const TSurfaceClassPages kSurfaceClasses[] = {
    {"gl_fluid_poster", 5}, {"gl_metaball", 2}, {"gl_water", 4}, {"gl_flag", 0}};

class SurfacesInTheEnvironment : public ::testing::Test {
protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_solidkit.ini";
    host.TestPlugins = {"vi_solidkit.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
  }
  void TearDown() override { host.Stop(); }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(SurfacesInTheEnvironment, ThePaletteListsTheFourClassesAndTheirPages) {
  qke_com::CInstrumentServices* services = ide->InstrumentServices;
  ASSERT_NE(nullptr, services);
  std::vector<std::string> listed, expected;
  for (const TSurfaceClassPages& k : kSurfaceClasses) expected.push_back(k.Name);
  for (DWORD i = 0; i < services->ClassCount; ++i) {
    const std::string name = services->ClassTable[i].Name;
    if (name.rfind("gl_", 0) != 0) continue;
    listed.push_back(name);
    EXPECT_EQ(services->ClassTable[i].ClassFlags, 0x20810u) << name;
  }
  EXPECT_EQ(listed, expected);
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
    if (std::find(names.begin(), names.end(), "gl_water") != names.end()) found = names;
  }
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  tree.Done();
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  ASSERT_NE(manager, nullptr);
  for (const TSurfaceClassPages& k : kSurfaceClasses) {
    const std::string cls = k.Name;
    const DWORD handle = manager->GetClassHandle(DWORD(cls.size() - 1), cls.c_str());
    qk_pal::CAbstractPaletteNode* node =
        manager->MakeInstrumentPalette(handle, vcore::TRect{0, 0, 300, 200});
    if (k.Pages == 0) {
      EXPECT_EQ(node, nullptr) << cls;
      continue;
    }
    ASSERT_NE(node, nullptr) << cls;
    qk_pal::CThumbnailView* view = static_cast<qk_pal::CThumbnailContainer*>(node)->View();
    ASSERT_NE(view, nullptr) << cls;
    EXPECT_EQ(view->GetElemCount(), k.Pages) << cls;
    manager->DoneInstrumentPalette(handle, node);
  }
}

TEST_F(SurfacesInTheEnvironment, TheInspectorShowsTheWatersPage) {
  host.OpenThroughDialog(host.CopyFixture("solidkit_ide.qk"));
  qk_vinst::CInstrument* pond = ide_test::VisualInstrument(host, "pond");
  ASSERT_NE(nullptr, pond);
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, pond);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("gl_water", inspector->ClassName);
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 800});
  host.Settle();
  ExpectGolden("water_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

} // namespace
