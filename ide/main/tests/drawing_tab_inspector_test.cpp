// The draw plug-in's "Kresba" tab in the environment's inspector, on
// drawing.qk: the inspector opened on the draw instrument shows the tab
// with the editor, its tool palette and colour strip (its picture), also
// in a host that follows an earlier host of the same process; by mouse
// and key input through the inspector window a box and an ellipse
// are drawn with their tools, grouped, duplicated, the copy mirrored from
// the merged tool bar and dragged down, the grid and a guideline switched
// on; applied (F12) and saved, the instrument's section holds the drawing
// with the editor's settings (its golden text); the saved application then
// runs and the running instrument's picture equals its golden.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "golden_files.h"
#include "golden_text.h"
#include "ide_host.h"
#include "inspect.h"
#include "qk_main/project_manager.h"
#include "qk_sdi/editor_pages.h"
#include "qk_sdi/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qk_sdi/edit_panes.h"
#include "views/vscroll.h"
#include "views/vtest.h"
#include "views/vtool.h"

namespace drawing_tab_inspector_tests {

namespace fs = std::filesystem;
using qk::INT;

// The palette button of the box tool ("Obdélník").
constexpr std::size_t kBoxToolButton = 6;
// ... of the ellipse tool ("Elipsa").
constexpr std::size_t kEllipseToolButton = 10;
// The tool bar's "Zrcadlit vodorovně", "Zobrazit rastr" and the guides' check.
constexpr qk::DWORD kMirrorCommand = 6214;
constexpr qk::DWORD kShowGridCommand = 6219;
constexpr qk::DWORD kShowGuidesCommand = 6221;
// How long the run may take to come up and paint.
constexpr int kRunWaitMs = 20000;

class DrawingTabInInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_draw.ini";
    host.TestPlugins = {"vi_cnvs.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    file = host.OpenThroughDialog(host.CopyFixture("drawing.qk"));
    draw = ide_test::VisualInstrument(host, "d");
    ASSERT_NE(nullptr, draw) << ::testing::PrintToString(host.MessageLines);
    inspector = ide_test::InspectInstrument(host, draw);
    ASSERT_NE(nullptr, inspector);
  }
  void TearDown() override {
    if (host.IDE != nullptr && host.IDE->Running()) {
      vtest::KeyPress(host.IDE, vcore::VK_F5, 0, vcore::kcShift);
      vtest::KeyRelease(host.IDE, vcore::VK_F5, 0, vcore::kcShift);
      ide_test::PumpUntil([] { return !qk_main::PProjectManager->IsRunning(); }, kRunWaitMs);
    }
    if (inspector != nullptr) {
      view::CEventHandler::Send(inspector, vcore::evCommand, vcore::cmClose);
      host.Settle();
    }
    host.Stop();
  }

  // The pane of the inspector's tab page titled "Kresba".
  qk_sdi::CTabEditPane* DrawingPane() const {
    for (const auto& e : inspector->Editors)
      if (auto* page = dynamic_cast<qk_sdi::CTabPaneEditor*>(e.Editor); page && page->Pane) {
        char title[64] = "";
        vgr::TIcon icon = nullptr;
        page->Pane->GetTabInfo(sizeof title - 1, title, icon);
        if (std::string(title) == "Kresba") return page->Pane;
      }
    return nullptr;
  }
  // The first child of a class of a pane.
  template <class V>
  static V* Child(view::CNodeView* node) {
    for (view::CView* c : node->Children())
      if (auto* v = dynamic_cast<V*>(c)) return v;
    return nullptr;
  }
  // A point of a view in the inspector window's client coordinates.
  void InWindow(view::CView& v, INT& x, INT& y) const {
    v.ConvertToAbs(x, y);
    INT dx = 0, dy = 0;
    inspector->ConvertToAbs(dx, dy);
    INT cx = 0, cy = 0;
    inspector->GetClientOffset(cx, cy);
    x += cx - dx;
    y += cy - dy;
  }
  // A drag of the left button between two points of a view; the moves
  // and the release go from inside the loop the press may start.
  void Drag(view::CView& v, INT x0, INT y0, INT x1, INT y1) {
    InWindow(v, x0, y0);
    InWindow(v, x1, y1);
    vtest::MouseMove(inspector, x0, y0, 0);
    std::vector<std::function<void()>> steps{
        [&] { vtest::MouseMove(inspector, (x0 + x1) / 2, (y0 + y1) / 2, vcore::mbLeft); },
        [&] { vtest::MouseMove(inspector, x1, y1, vcore::mbLeft); },
        [&] { vtest::MouseRelease(inspector, x1, y1, vcore::mbLeft, 0); }};
    const std::size_t ran = vtest::RunWithSteps([&] { vtest::MousePress(inspector, x0, y0, vcore::mbLeft, 0); }, steps);
    for (std::size_t i = ran; i < steps.size(); ++i) steps[i]();
    host.Settle();
  }
  void ClickCentre(view::CView& v) {
    INT x = v.Rect.w / 2, y = v.Rect.h / 2;
    InWindow(v, x, y);
    vtest::Click(inspector, x, y);
    host.Settle();
  }
  // The pages area of the inspector window.
  QImage Pages() const {
    INT tx = 0, ty = 0;
    inspector->Tabs->PosInTop(tx, ty);
    return vtest::WindowImage(inspector).copy(tx, ty, inspector->Tabs->Rect.w, inspector->Tabs->Rect.h);
  }
  // The tab shown at the test's size; its pane, palette and scroller.
  void ShowTab(qk_sdi::CTabEditPane*& pane, vtool::CToolBox*& palette, view::CScroller*& scroller) {
    inspector->NewRect(vcore::TRect{inspector->Rect.x, 10, 640, 560});
    host.Settle();
    pane = DrawingPane();
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(pane->IsDefined());
    ASSERT_TRUE(inspector->ShowEditor(qk_sdi::ekTabPane));
    host.Settle();
    ASSERT_TRUE(pane->IsVisible());
    // The palette at the left, the editor in its scroller.
    palette = Child<vtool::CToolBox>(pane);
    scroller = Child<view::CScroller>(pane);
    ASSERT_NE(nullptr, palette);
    ASSERT_NE(nullptr, scroller);
    ASSERT_NE(nullptr, scroller->Content());
  }
  // A key (a letter with Ctrl, or a virtual key) typed in the inspector.
  void Key(std::uint32_t key, std::uint32_t modifiers) {
    const bool letter = key >= 'A' && key <= 'Z';
    const std::uint8_t character = letter && (modifiers & vcore::kcCtrl) ? std::uint8_t(key - 'A' + 1) : 0;
    vtest::KeyPress(inspector, key, character, modifiers);
    vtest::KeyRelease(inspector, key, character, modifiers);
    host.Settle();
  }
  ide_test::CIDEHost host;
  fs::path file;
  qk_vinst::CInstrument* draw = nullptr;
  qk_sdi::CInstrumentInspector* inspector = nullptr;
};

TEST_F(DrawingTabInInspector, ADrawingEditedInTheTabIsSavedAndPaintedByTheRunningApplication) {
  qk_sdi::CTabEditPane* pane = nullptr;
  vtool::CToolBox* palette = nullptr;
  view::CScroller* scroller = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowTab(pane, palette, scroller));
  ExpectGolden("drawing_tab_inspector", Pages(), 8, 0.01);
  EXPECT_FALSE(pane->IsModified());

  // The box tool from the palette, a box dragged out in the editor.
  std::vector<vtool::CToolButton*> buttons;
  for (view::CView* c : palette->Children())
    if (auto* b = dynamic_cast<vtool::CToolButton*>(c)) buttons.push_back(b);
  ASSERT_GT(buttons.size(), kBoxToolButton);
  ClickCentre(*buttons[kBoxToolButton]);
  view::CView& editor = *scroller->Content();
  Drag(editor, 30, 30, 110, 80);
  EXPECT_TRUE(pane->IsModified());
  // An ellipse beside it; both grouped (Ctrl+A, Ctrl+G), the group
  // duplicated (Ctrl+D), the copy mirrored from the merged tool bar and
  // moved down by keys; the grid switched on and a guideline dragged out of
  // the editor's top edge.
  ClickCentre(*buttons[kEllipseToolButton]);
  Drag(editor, 130, 20, 170, 60);
  Key('A', vcore::kcCtrl);
  Key('G', vcore::kcCtrl);
  Key('D', vcore::kcCtrl);
  auto* bar = dynamic_cast<vtool::CToolBox*>(inspector->ToolBox);
  ASSERT_NE(nullptr, bar);
  for (qk::DWORD command : {kMirrorCommand, kShowGridCommand, kShowGuidesCommand}) {
    vtool::CToolButton* b = bar->FindTool(command);
    ASSERT_NE(nullptr, b) << command;
    ClickCentre(*b);
  }
  ClickCentre(*buttons[0]);
  // The copy by the bottom border of its box (the mirror put it at 170,
  // 40 to 250, 90), 30 down.
  Drag(editor, 200, 90, 200, 120);
  Drag(editor, 280, 1, 280, 150);

  // Applied, closed, saved from the source page.
  vcore::TEvent apply{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0, 0)};
  inspector->ReceiveEvent(&apply);
  host.Settle();
  view::CEventHandler::Send(inspector, vcore::evCommand, vcore::cmClose);
  host.Settle();
  inspector = nullptr;
  host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  vtest::KeyPress(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
  const std::string saved = ide_test::ReadFile(file);
  const std::size_t from = saved.find("draw d;");
  ASSERT_NE(std::string::npos, from) << saved;
  const std::size_t to = saved.find("end_draw;", from);
  ASSERT_NE(std::string::npos, to) << saved;
  ide_test::ExpectGoldenText("drawing_tab_inspector_section", saved.substr(from, to - from));

  // The saved application runs; its draw instrument paints the drawing.
  vtest::KeyPress(host.IDE, vcore::VK_F5, 0);
  vtest::KeyRelease(host.IDE, vcore::VK_F5, 0);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return host.IDE->Running(); }, kRunWaitMs))
      << ::testing::PrintToString(host.MessageLines);
  qk_vinst::CInstrument* running = nullptr;
  ASSERT_TRUE(ide_test::PumpUntil(
      [&] {
        for (view::CView* v : view::PBackground->Children())
          if (auto* top = dynamic_cast<qk_vinst::CInstrument*>(v); top && top != draw && top->IsVisible())
            if ((running = ide_test::FindBelow(top, "d")) != nullptr && running != draw) return true;
        running = nullptr;
        return false;
      },
      kRunWaitMs));
  host.Settle();
  INT rx = 0, ry = 0;
  running->PosInTop(rx, ry);
  ExpectGolden("drawing_tab_inspector_run",
               vtest::WindowImage(running).copy(rx, ry, running->Rect.w, running->Rect.h), 8, 0.01);
}

// The plug-in stays loaded when a host ends, and the next host of the
// process loads it again from a run directory of its own: the tab's
// pictures are still found.
class DrawingTabAfterAnotherHost : public DrawingTabInInspector {
 protected:
  void SetUp() override {
    {
      ide_test::CIDEHost earlier;
      earlier.ClassMapFixture = "instr_draw.ini";
      earlier.TestPlugins = {"vi_cnvs.so"};
      ASSERT_TRUE(earlier.Start("/I /T")) << earlier.Error;
      earlier.OpenThroughDialog(earlier.CopyFixture("drawing.qk"));
      ASSERT_NE(nullptr, ide_test::VisualInstrument(earlier, "d"));
      earlier.Stop();
    }
    DrawingTabInInspector::SetUp();
  }
};

TEST_F(DrawingTabAfterAnotherHost, TheTabShowsItsPictures) {
  qk_sdi::CTabEditPane* pane = nullptr;
  vtool::CToolBox* palette = nullptr;
  view::CScroller* scroller = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowTab(pane, palette, scroller));
  std::size_t buttons = 0;
  for (view::CView* c : palette->Children())
    if (auto* b = dynamic_cast<vtool::CToolButton*>(c)) {
      ++buttons;
      EXPECT_NE(nullptr, b->Icon) << buttons;
    }
  EXPECT_GT(buttons, kEllipseToolButton);
  ExpectGolden("drawing_tab_inspector", Pages(), 8, 0.01);
}

}  // namespace drawing_tab_inspector_tests
