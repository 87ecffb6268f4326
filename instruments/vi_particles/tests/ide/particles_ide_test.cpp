// The particle effects in the development environment: on the
// environment's test host with vi_particles in the run directory's class
// map, the instrument services list the five classes with their flags, the
// palette's library tree shows them under the library's node, the four
// effects have their palette pages of two thumbnails (the billboard none),
// and the fixture's smoke, opened in the inspector from the visual editor,
// shows its page with the entries in their order (the picture against its
// golden).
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

const std::vector<std::string> kParticleClasses = {"gl_smoke", "gl_fire", "gl_sparkle",
                                                   "gl_blast", "gl_billboard"};

class ParticlesInTheEnvironment : public ::testing::Test {
protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_particles.ini";
    host.TestPlugins = {"vi_particles.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
  }
  void TearDown() override { host.Stop(); }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(ParticlesInTheEnvironment, ThePaletteListsTheFiveClassesAndTheEffectsPages) {
  qke_com::CInstrumentServices* services = ide->InstrumentServices;
  ASSERT_NE(nullptr, services);
  std::vector<std::string> listed;
  for (DWORD i = 0; i < services->ClassCount; ++i) {
    const std::string name = services->ClassTable[i].Name;
    if (name.rfind("gl_", 0) != 0) continue;
    listed.push_back(name);
    EXPECT_EQ(services->ClassTable[i].ClassFlags, name == "gl_billboard" ? 0x20810u : 0x21010u)
        << name;
  }
  EXPECT_EQ(listed, kParticleClasses);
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
    if (std::find(names.begin(), names.end(), "gl_smoke") != names.end()) found = names;
  }
  std::vector<std::string> sorted = kParticleClasses;
  std::sort(sorted.begin(), sorted.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, sorted);
  tree.Done();
  // The effects' pages through the environment's manager.
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  ASSERT_NE(manager, nullptr);
  for (const std::string& cls : kParticleClasses) {
    const DWORD handle = manager->GetClassHandle(DWORD(cls.size() - 1), cls.c_str());
    qk_pal::CAbstractPaletteNode* node =
        manager->MakeInstrumentPalette(handle, vcore::TRect{0, 0, 300, 200});
    if (cls == "gl_billboard") {
      EXPECT_EQ(node, nullptr);
      continue;
    }
    ASSERT_NE(node, nullptr) << cls;
    qk_pal::CThumbnailView* view = static_cast<qk_pal::CThumbnailContainer*>(node)->View();
    ASSERT_NE(view, nullptr) << cls;
    EXPECT_EQ(view->GetElemCount(), 2u) << cls;
    manager->DoneInstrumentPalette(handle, node);
  }
}

TEST_F(ParticlesInTheEnvironment, TheInspectorShowsTheSmokesPage) {
  host.OpenThroughDialog(host.CopyFixture("particles_ide.qk"));
  qk_vinst::CInstrument* chimney = ide_test::VisualInstrument(host, "chimney");
  ASSERT_NE(nullptr, chimney);
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, chimney);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("gl_smoke", inspector->ClassName);
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 800});
  host.Settle();
  ExpectGolden("smoke_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

} // namespace
