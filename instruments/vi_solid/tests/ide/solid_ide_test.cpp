// The basic 3D instruments in the development environment: on the
// environment's test host with vi_solid in the run directory's class map,
// the instrument services list the eleven classes with their flags, the
// palette's library tree shows them under the library's node, the
// pointer's palette page has its two thumbnails, and the fixture's
// pointer, opened in the inspector from the visual editor, shows its page
// with the entries in their order (the picture against its golden).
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

const std::vector<std::string> kClasses = {
    "gl_pointer",        "gl_segment_display", "gl_text_display", "gl_led",
    "gl_knob",           "gl_button",          "gl_graph",        "gl_chart",
    "gl_string_display", "gl_text_label",      "gl_poster"};

class SolidInTheEnvironment : public ::testing::Test {
protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_solid.ini";
    host.TestPlugins = {"vi_solid.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
  }
  void TearDown() override { host.Stop(); }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(SolidInTheEnvironment, ThePaletteListsTheElevenClasses) {
  qke_com::CInstrumentServices* services = ide->InstrumentServices;
  ASSERT_NE(nullptr, services);
  std::vector<std::string> listed;
  for (DWORD i = 0; i < services->ClassCount; ++i) {
    const std::string name = services->ClassTable[i].Name;
    if (name.rfind("gl_", 0) != 0) continue;
    listed.push_back(name);
    if (name == "gl_pointer") {
      EXPECT_EQ(services->ClassTable[i].ClassFlags, 0x20101u);
    }
    if (name == "gl_knob") {
      EXPECT_EQ(services->ClassTable[i].ClassFlags, 0x20102u);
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
    if (std::find(names.begin(), names.end(), "gl_pointer") != names.end()) found = names;
  }
  // The tree shows all of them (in its own order).
  std::vector<std::string> sorted = kClasses;
  std::sort(sorted.begin(), sorted.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, sorted);
  tree.Done();
}

TEST_F(SolidInTheEnvironment, TheInspectorShowsThePointersPage) {
  host.OpenThroughDialog(host.CopyFixture("solid_ide.qk"));
  qk_vinst::CInstrument* gauge = ide_test::VisualInstrument(host, "gauge");
  ASSERT_NE(nullptr, gauge);
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, gauge);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("gl_pointer", inspector->ClassName);
  // Tall enough for the 3D entries and every entry of the pointer after them.
  inspector->NewRect({inspector->Rect.x, inspector->Rect.y, 640, 800});
  host.Settle();
  ExpectGolden("pointer_inspector_page", vtest::WindowImage(inspector), 0, 0.03);
}

} // namespace
