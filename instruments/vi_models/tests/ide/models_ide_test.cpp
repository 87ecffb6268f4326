// The 3D model instruments in the development environment: on the
// environment's test host with vi_models in the run directory's class
// map, the instrument services list the thirteen classes with their flags,
// the palette's library tree shows them under the library's node, and the
// fixture's elbow, edited, holds the arrows texture in both materials and
// lists them, and opened in the inspector from the visual editor shows its
// page with the flow's entries in their order (the picture against its
// golden); the tank lists its four materials and its page shows its look,
// range, limits and texture repeats; the valve with an actuator lists its
// three and its model's engine, and its page shows its look and animation;
// the gauge lists its model's materials and its page shows its range.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "qk_3dm/light.h"
#include "qk_sdi/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/instrument_services.h"
#include "qke_main/main_ide.h"
#include "qke_pal/class_palette.h"
#include "views/vtest.h"
#include "vi_elbow/elbow.h"
#include "vi_libm/libmodel.h"
#include "vi_tank/tank.h"
#include "vi_valve/valve.h"
#include "w32/codepage.h"

namespace {

using qk::DWORD;

const std::vector<std::string> kClasses = {
    "gl_ventilator", "gl_mixer", "gl_pump",          "gl_gauge", "gl_shape",
    "gl_tank",       "gl_bend",  "gl_flange",        "gl_pipe",  "gl_vertical_pipe",
    "gl_elbow",      "gl_valve", "gl_tree"};

class ModelsInTheEnvironment : public ::testing::Test {
protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_models.ini";
    host.TestPlugins = {"vi_models.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
  }
  void TearDown() override { host.Stop(); }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(ModelsInTheEnvironment, ThePaletteListsTheThirteenClasses) {
  qke_com::CInstrumentServices* services = ide->InstrumentServices;
  ASSERT_NE(nullptr, services);
  std::vector<std::string> listed;
  for (DWORD i = 0; i < services->ClassCount; ++i) {
    const std::string name = services->ClassTable[i].Name;
    if (name.rfind("gl_", 0) != 0) continue;
    listed.push_back(name);
    if (name == "gl_pipe" || name == "gl_elbow") {
      EXPECT_EQ(services->ClassTable[i].ClassFlags, 0x21010u) << name;
    }
    if (name == "gl_gauge") {
      EXPECT_EQ(services->ClassTable[i].ClassFlags, 0x20101u);
    }
    if (name == "gl_bend") {
      EXPECT_EQ(services->ClassTable[i].ClassFlags, 0x20810u);
    }
  }
  EXPECT_EQ(listed, kClasses);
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
    if (std::find(names.begin(), names.end(), "gl_elbow") != names.end()) found = names;
  }
  // The tree shows all of them (in its own order).
  std::vector<std::string> sorted = kClasses;
  std::sort(sorted.begin(), sorted.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, sorted);
  tree.Done();
}

// The names of a material list in its order (the list is freed); none
// for a missing list.
std::vector<std::string> MaterialNames(qk_3dm::CMaterialInfo* materials) {
  std::vector<std::string> names;
  if (materials == nullptr) return names;
  glview::CMaterial* m = nullptr;
  for (bool more = materials->GetFirstMaterial(m); more; more = materials->GetNextMaterial(m)) {
    char name[glview::kMaterialNameMax + 1] = {};
    m->GetName(glview::kMaterialNameMax, name);
    names.push_back(name);
  }
  materials->DisposeData();
  delete materials;
  return names;
}

TEST_F(ModelsInTheEnvironment, TheInspectorShowsTheElbowsPage) {
  host.OpenThroughDialog(host.CopyFixture("models_ide.qk"));
  qk_vinst::CInstrument* elbow = ide_test::VisualInstrument(host, "elbow");
  ASSERT_NE(nullptr, elbow);
  // While edited both materials show the arrows of the flow texture, and
  // the material list holds them by name.
  auto* edited = static_cast<vi_elbow::CGLElbow*>(elbow);
  EXPECT_TRUE(edited->OnMaterial.IsImage());
  EXPECT_TRUE(edited->OffMaterial.IsImage());
  EXPECT_EQ(MaterialNames(edited->GetMaterialInfo()), (std::vector<std::string>{"off", "on"}));
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, elbow);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("gl_elbow", inspector->ClassName);
  // Tall enough for the 3D entries and every entry of the elbow after them.
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 800});
  host.Settle();
  ExpectGolden("elbow_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

TEST_F(ModelsInTheEnvironment, TheInspectorShowsTheTanksPage) {
  host.OpenThroughDialog(host.CopyFixture("models_ide.qk"));
  qk_vinst::CInstrument* tank = ide_test::VisualInstrument(host, "tank");
  ASSERT_NE(nullptr, tank);
  EXPECT_EQ(MaterialNames(static_cast<vi_tank::CGLTank*>(tank)->GetMaterialInfo()),
            (std::vector<std::string>{"body", "low_limit", "center_limit", "high_limit"}));
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, tank);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("gl_tank", inspector->ClassName);
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 900});
  host.Settle();
  ExpectGolden("tank_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

TEST_F(ModelsInTheEnvironment, TheInspectorShowsTheValvesPage) {
  host.OpenThroughDialog(host.CopyFixture("models_ide.qk"));
  qk_vinst::CInstrument* valve = ide_test::VisualInstrument(host, "valve");
  ASSERT_NE(nullptr, valve);
  auto* edited = static_cast<vi_valve::CGLValve*>(valve);
  EXPECT_EQ(MaterialNames(edited->GetMaterialInfo()),
            (std::vector<std::string>{"off", "on", "screws", "mat_engine"}));
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, valve);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("gl_valve", inspector->ClassName);
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 800});
  host.Settle();
  ExpectGolden("valve_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

TEST_F(ModelsInTheEnvironment, TheInspectorShowsTheGaugesPage) {
  host.OpenThroughDialog(host.CopyFixture("models_ide.qk"));
  qk_vinst::CInstrument* gauge = ide_test::VisualInstrument(host, "gauge");
  ASSERT_NE(nullptr, gauge);
  EXPECT_EQ(MaterialNames(static_cast<vi_libm::CGLLibraryModel*>(gauge)->GetMaterialInfo()),
            (std::vector<std::string>{"mat_tube", "mat_cover", "mat_scale", "mat_glass",
                                      "mat_pointer"}));
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, gauge);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("gl_gauge", inspector->ClassName);
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 800});
  host.Settle();
  ExpectGolden("gauge_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

} // namespace
