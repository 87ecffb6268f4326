// The model viewer in the development environment: on the environment's
// test host with vi_objmodel in the run directory's class map, the
// instrument services list gl_model with its flags, the palette's library
// tree shows it under the library's node, its palette page is the model
// folder's thumbnails (the folder from the user's settings), and the
// fixture's model, opened in the inspector from the visual editor, shows
// its page with the entries in their order (the picture against its
// golden).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_sdi/inspector.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "qke_com/instrument_services.h"
#include "qke_main/main_ide.h"
#include "qke_pal/class_palette.h"
#include "utilkit/regscan.h"
#include "vi_mod/model.h"
#include "vi_mod/palette.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "w32/codepage.h"
#include "w32/registry.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;

class ObjmodelInTheEnvironment : public ::testing::Test {
protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_objmodel.ini";
    host.TestPlugins = {"vi_objmodel.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
  }
  void TearDown() override { host.Stop(); }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(ObjmodelInTheEnvironment, ThePaletteListsTheModelAndItsFolderPage) {
  qke_com::CInstrumentServices* services = ide->InstrumentServices;
  ASSERT_NE(nullptr, services);
  DWORD index = 0;
  bool listed = false;
  for (DWORD i = 0; i < services->ClassCount; ++i) {
    if (std::string(services->ClassTable[i].Name) != "gl_model") continue;
    listed = true;
    index = i;
    EXPECT_EQ(services->ClassTable[i].ClassFlags, 0x1021010u);
  }
  ASSERT_TRUE(listed);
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
    if (std::find(names.begin(), names.end(), "gl_model") != names.end()) found = names;
  }
  EXPECT_EQ(found, std::vector<std::string>{"gl_model"});
  tree.Done();

  // The page the palette window shows for the class: the folder of the
  // user's settings.
  const fs::path folder = host.RunDir / "models";
  fs::create_directories(folder);
  for (const char* name : {"house.obj", "house.mtl", "pyramid.3ds"})
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "models" / name, folder / name);
  const std::string path = vcore::GetRegistryIniPath(0);
  vscan::CRegScannerA s;
  ASSERT_TRUE(s.Create(0, nullptr, DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
  ASSERT_TRUE(s.CreateSection(14, "UserPreferences"));
  const std::string text = folder.string();
  s.SetKeyStr(10, "glModelPath", DWORD(text.size()), text.c_str());
  s.Done();
  qk_pal::CAbstractPaletteNode* page = nullptr;
  ASSERT_TRUE(services->GetClassPalette(index, vcore::TRect{0, 0, 300, 400}, page));
  auto* models = static_cast<vi_mod::CModelPalette*>(page);
  ASSERT_NE(models->Container, nullptr);
  vi_mod::CModelThumbnailView* view = models->Container->ModelView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetElemCount(), 2u);
  EXPECT_EQ(view->GetElemClassHandle(0),
            qk_main::PInstrumentManager->GetClassHandle(7, "gl_model"));
  services->ReleaseClassPalette(index);
}

TEST_F(ObjmodelInTheEnvironment, TheInspectorShowsTheModelsPage) {
  host.OpenThroughDialog(host.CopyFixture("objmodel_ide.qk"));
  qk_vinst::CInstrument* viewer = ide_test::VisualInstrument(host, "viewer");
  ASSERT_NE(nullptr, viewer);
  // Edited, the section without a file shows the empty model.
  EXPECT_TRUE(static_cast<vi_mod::CGLModel*>(viewer)->ModelLoaded());
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, viewer);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("gl_model", inspector->ClassName);
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 800});
  host.Settle();
  ExpectGolden("model_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

} // namespace
