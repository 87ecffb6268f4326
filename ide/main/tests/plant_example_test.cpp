// The plant example (examples/plant) in the environment with every
// instrument library it uses: F7 compiles it without an error, each tab's
// panel shows on the visual page with its instruments (the other panels
// hidden, as the instruments tree hides them), and the text written back
// from the visual page compiles and comes back the same from a second
// trip.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "plant_fixture.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_lay/layout_editor.h"
#include "qke_main/main_ide.h"
#include "qke_scro/work_area.h"
#include "qke_tree/tree_editor.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace plant_example_tests {

namespace fs = std::filesystem;

// The tab switch's panels in the order of its tabs.
const char* const kTabPanels[] = {"operation", "settings", "schema", "history_panel", "trend_panel", "shift", "view3d"};

using PlantExample = plant_tests::PlantFixture;

TEST_F(PlantExample, F7CompilesItAndEachTabsPanelShowsOnTheVisualPage) {
  Key(vcore::VK_F7);
  const std::vector<std::string> lines = Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Úspěšně přeloženo.", lines.back()) << ::testing::PrintToString(lines);

  ToPage(qke_com::pgVisual);
  ASSERT_EQ(qk::DWORD(qke_com::pgVisual), ide->ActivePage());
  auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
  ASSERT_NE(nullptr, editor);
  ASSERT_NE(nullptr, editor->WorkArea);
  std::vector<qk_vinst::CInstrument*> panels;
  for (const char* name : kTabPanels) {
    panels.push_back(Named(editor->WorkArea, name));
    ASSERT_NE(nullptr, panels.back()) << name;
  }
  // Each panel alone: the others hidden as the tree hides them, its own
  // eye opened again by showing one of its instruments.
  for (std::size_t k = 0; k < panels.size(); ++k) {
    SCOPED_TRACE(kTabPanels[k]);
    for (qk_vinst::CInstrument* other : panels)
      if (other != panels[k]) ide->Notify(qke_tree::kNotifyHidePanel, reinterpret_cast<std::uintptr_t>(other));
    qk::DWORD cursor = 0;
    qk_vinst::CInstrument* first = nullptr;
    ASSERT_TRUE(panels[k]->IEnumerate(cursor, first));
    ide->Notify(qke_lay::kNotifyReveal, reinterpret_cast<std::uintptr_t>(first));
    host.Settle();
    EXPECT_TRUE(panels[k]->IsVisible());
    for (qk_vinst::CInstrument* other : panels)
      if (other != panels[k]) {
        EXPECT_FALSE(other->IsVisible()) << other->Name.Text;
      }
    // The 3D views' frames come from the render thread: the picture is
    // taken once each of them shows one (its middle no longer the white
    // of a view without a frame).
    if (std::string(kTabPanels[k]) == "view3d") {
      for (const char* name : {"temperature_3d", "tank_3d", "pipe_3d"}) {
        qk_vinst::CInstrument* shown = Named(editor->WorkArea, name);
        ASSERT_NE(nullptr, shown) << name;
        std::int32_t x = 0, y = 0;
        ASSERT_TRUE(shown->PosInTop(x, y));
        x += shown->Rect.w / 2;
        y += shown->Rect.h / 2;
        EXPECT_TRUE(vtest::PumpUntil([&] { return vtest::WindowImage(ide).pixel(x, y) != qRgb(255, 255, 255); }, 20000))
            << name << " shows no frame";
      }
    }
    ExpectGolden(std::string("plant_example_") + kTabPanels[k], vtest::WindowImage(ide), 8, 0.01);
  }

  // The text written back from the visual page compiles and is written
  // the same by a second trip.
  const std::string first = TextPage();
  for (const char* line : {"level = 50 + 4 * swing", "panel = schema;", "data_viewer history_viewer;",
                           "gl_pointer temperature_3d;", "gl_tank tank_3d;", "box_fill TankLevel"})
    EXPECT_NE(std::string::npos, first.find(line)) << line << "\n" << first;
  Key(vcore::VK_F7);
  const std::vector<std::string> again = Messages();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ("Úspěšně přeloženo.", again.back()) << ::testing::PrintToString(again) << "\n" << first;
  ToPage(qke_com::pgVisual);
  EXPECT_EQ(first, TextPage());
}

// A row of an instrument in a panel the other panels of the tab switch
// cover, chosen in the instruments' tree: the covering panels are hidden
// (a change of the application) and listed once among the marks; choosing
// rows of that panel again hides nothing more, lists nothing more and
// changes nothing.
TEST_F(PlantExample, ARowOfACoveredPanelHidesTheCoveringPanelsOnce) {
  ToPage(qke_com::pgVisual);
  auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
  ASSERT_TRUE(editor != nullptr && editor->WorkArea != nullptr);
  auto* page = dynamic_cast<qke_scro::CVisualWorkArea*>(ide->VisualEditor->Owner->Owner);
  ASSERT_NE(nullptr, page);
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  // A panel of the tab switch that the panels before it in the source
  // cover.
  qk_vinst::CInstrument* covered = Named(editor->WorkArea, "shift");
  ASSERT_NE(nullptr, covered);
  std::vector<qk_vinst::CInstrument*> inside;
  qk::DWORD cursor = 0;
  for (qk_vinst::CInstrument* i = nullptr; covered->IEnumerate(cursor, i);) inside.push_back(i);
  ASSERT_GE(inside.size(), 2u);
  // Every panel shown, as a save of the shown state leaves them.
  for (const char* name : kTabPanels) ide->Notify(qke_lay::kNotifyReveal, reinterpret_cast<std::uintptr_t>(
                                          Named(editor->WorkArea, name)));
  ide->SetSaved(qke_com::edStructures, true);
  const std::size_t before = trees.Marks.Count();
  page->Trees[0]->Select();
  page->Trees[0]->SelectItem(trees.VisibilityElement(inside[0]), true);
  host.Settle();
  EXPECT_TRUE(covered->IsVisible());
  const std::size_t hidden = trees.Marks.Count();
  EXPECT_GT(hidden, before);
  EXPECT_FALSE(ide->State & qke_com::stStructuresSaved) << "hiding the covering panels is a change";
  ide->SetSaved(qke_com::edStructures, true);
  for (qk_vinst::CInstrument* again : {inside[1], inside[0], inside[1]}) {
    page->Trees[0]->SelectItem(trees.VisibilityElement(again), true);
    host.Settle();
    EXPECT_EQ(hidden, trees.Marks.Count()) << again->Name.Text;
    EXPECT_TRUE(ide->State & qke_com::stStructuresSaved) << again->Name.Text << " changed the application";
  }
}

}  // namespace plant_example_tests
