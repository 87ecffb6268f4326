// The 3D test cube's materials in the environment's inspector: each is a
// sheet pane of fourteen rows under the "material" block, the one the
// section sets with its values; the pane's button opens the material
// editor, whose OK stores the edited value in the pane and whose close
// box leaves it; applied and saved, the material item holds the value.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ide_host.h"
#include "inspect.h"
#include "qk/cp1250.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qke_com/com_ide.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/message.h"
#include "w32/thread.h"

namespace material_inspector_tests {

// The command of the material pane's button.
constexpr std::uint32_t kMaterialButton = 11001;

class MaterialsInTheInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plug-in's 3D support library from the build's run directory (the
    // plug-in's own run path does not reach it from the host's run
    // directory); it stays loaded.
    ASSERT_NE(::dlopen((std::filesystem::path(QK_RUN_DIR) / "libqk_3d.so").c_str(), RTLD_NOW | RTLD_NODELETE),
              nullptr)
        << ::dlerror();
    host.ClassMapFixture = "instr_qk3d.ini";
    host.TestPlugins = {"../tests/plugins/qk3d_testcube.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    file = host.OpenThroughDialog(host.CopyFixture("cube_material.qk"));
  }
  void TearDown() override { host.Stop(); }

  // The material panes of the cell tree (the sheet panes of "item"
  // cells; the axes' panes are cells of their keywords), depth first.
  static void Panes(vlist::CBList* list, std::vector<qk_sdi::CSheetEditPane*>& into) {
    for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(list); c; c = qk_sdi::NextCell(c)) {
      if (c->Token == qk_desc::stSheetPane && c->Text == "item")
        if (auto* p = dynamic_cast<qk_sdi::CSheetEditPane*>(c->EditPane)) into.push_back(p);
      if (c->Children) Panes(c->Children, into);
    }
  }
  static std::string Cell(qk_sdi::CSheetEditPane* p, qk::DWORD row, qk::DWORD column) {
    char text[300] = "";
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    vgr::TColor ink = 0, paper = 0;
    if (!p->DS_ReadCellData(p->GetRootTableHandle(), row, column, sizeof text - 1, text, icon, font, ink, paper))
      return "-";
    return w32::Cp1250ToUtf8(text);
  }
  // The open material editor, or null.
  static vwin::CWindow* Editor() {
    for (view::CView* v : view::PBackground->Children())
      if (auto* w = dynamic_cast<vwin::CWindow*>(v); w && w->WinTitle().rfind("Editor materiálu"_cz, 0) == 0) return w;
    return nullptr;
  }
  template <class T>
  static std::vector<T*> Controls(view::CNodeView* window) {
    std::vector<T*> found;
    for (view::CView* v : window->Children())
      if (auto* t = dynamic_cast<T*>(v)) found.push_back(t);
    return found;
  }
  // Opens the editor from the pane and runs step in it.
  static void RunEditor(qk_sdi::CSheetEditPane* pane, const std::function<void(vwin::CWindow&)>& step) {
    vcore::TEvent press;
    press.Kind = vcore::evCommand;
    press.Code = kMaterialButton;
    const std::size_t ran = vtest::RunWithSteps([&] { pane->ReceiveEvent(&press); }, {[&] { step(*Editor()); }},
                                                [] { return Editor() != nullptr; });
    EXPECT_EQ(ran, 1u);
  }

  ide_test::CIDEHost host;
  std::filesystem::path file;
};

TEST_F(MaterialsInTheInspector, EachMaterialIsAPaneOfFourteenRowsWhoseEditorStoresOnOk) {
  qk_vinst::CInstrument* scene = ide_test::VisualInstrument(host, "scene");
  ASSERT_NE(nullptr, scene) << ::testing::PrintToString(host.MessageLines) << ::testing::PrintToString(host.DebugLines);
  qk_sdi::CInstrumentInspector* i = ide_test::InspectInstrument(host, scene);
  ASSERT_NE(nullptr, i);
  std::vector<qk_sdi::CSheetEditPane*> panes;
  Panes(i->CellTree, panes);
  ASSERT_EQ(panes.size(), 2u);
  qk_sdi::CSheetEditPane* cube = panes[0];
  char name[64] = "";
  cube->GetCellString(sizeof name - 1, name);
  EXPECT_STREQ(name, "cube");
  EXPECT_TRUE(cube->IsDefined());
  EXPECT_FALSE(panes[1]->IsDefined());
  EXPECT_EQ(cube->DS_ReadRowsCount(cube->GetRootTableHandle()), 14u);
  const std::vector<std::string> keywords = {"name",          "ambient",        "diffuse",       "specular",
                                             "emissive",      "shininess",      "image_format",  "texture_filter",
                                             "blending_mode", "transparency_gamma", "texture",   "texture_mask",
                                             "normalmap",     "heightmap"};
  for (qk::DWORD r = 1; r <= 14; ++r) EXPECT_EQ(Cell(cube, r, 1), keywords[r - 1]) << r;
  EXPECT_EQ(Cell(cube, 2, 2), "0.250, 0.500, 0.750, 1.000");
  EXPECT_EQ(Cell(cube, 6, 2), "0.500");
  EXPECT_EQ(Cell(cube, 9, 2), "all_components");
  EXPECT_EQ(Cell(cube, 6, 3), "Lesklost povrchu materiálu");

  // The close box: nothing changes.
  RunEditor(cube, [](vwin::CWindow& w) {
    const auto combos = Controls<vcont::CComboBox>(&w);
    ASSERT_EQ(combos.size(), 3u);
    combos[2]->SetSelIndex(2);
    vcont::SendNotification(&w, combos[2], vcont::ncSelectionConfirmed);
    w.MakeEvent(vcore::evCommand, vcore::cmClose);
  });
  EXPECT_FALSE(cube->IsModified());
  EXPECT_EQ(Cell(cube, 9, 2), "all_components");
  // OK: the blending mode chosen there is the pane's.
  RunEditor(cube, [](vwin::CWindow& w) {
    const auto combos = Controls<vcont::CComboBox>(&w);
    ASSERT_EQ(combos.size(), 3u);
    combos[2]->SetSelIndex(2);
    vcont::SendNotification(&w, combos[2], vcont::ncSelectionConfirmed);
    for (vcont::CButton* b : Controls<vcont::CButton>(&w))
      if (b->Command == vcore::cmOK) {
        EXPECT_TRUE(vtest::ClickOn(w, *b));
      }
  });
  EXPECT_TRUE(cube->IsModified());
  EXPECT_EQ(Cell(cube, 9, 2), "alpha_only");

  // Applied and saved: the source's material item holds it.
  vcore::TEvent apply{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0, 0)};
  i->ReceiveEvent(&apply);
  host.Settle();
  view::CEventHandler::Send(i, vcore::evCommand, vcore::cmClose);
  host.Settle();
  host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  vtest::KeyPress(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
  const std::string saved = ide_test::ReadFile(file);
  const std::size_t item = saved.find("name = 'cube'", saved.find("    material"));
  ASSERT_NE(std::string::npos, item) << saved;
  const std::string block = saved.substr(item, saved.find("end_item", item) - item);
  EXPECT_NE(std::string::npos, block.find("blending_mode = alpha_only;")) << block;
  EXPECT_NE(std::string::npos, block.find("ambient = 0.250, 0.500, 0.750, 1.000;")) << block;
  // The ball, which the source does not set, is not written.
  EXPECT_EQ(std::string::npos, saved.find("'ball'")) << saved;
}

// The window ends while a scene's instruments still stand: their end waits
// for the render thread and dispatches what comes meanwhile, here a paint
// of the source view, which paints in the settings' text font. The render
// thread may end before its end waits at all (on a loaded machine): the
// window is opened and ended again until one end dispatched.
TEST_F(MaterialsInTheInspector, TheSourceViewPaintsInItsFontWhileTheScenesEndAtTheWindowsEnd) {
  constexpr int kAttempts = 20;
  bool paintedWhileEnding = false;
  for (int attempt = 0; attempt < kAttempts && !paintedWhileEnding; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
    if (attempt > 0) {
      ASSERT_TRUE(host.Start("/I /T")) << host.Error;
      file = host.OpenThroughDialog(host.CopyFixture("cube_material.qk"));
    }
    ASSERT_NE(nullptr, ide_test::VisualInstrument(host, "scene"));
    host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
    host.Settle();
    ASSERT_NE(nullptr, host.IDE->SourceView);
    ASSERT_TRUE(host.IDE->SourceView->IsShown());
    // Asked again at each turn of the loop until the window is ending:
    // then a loop that dispatches is the scenes' end. What is still asked
    // when the window is gone goes with the guard.
    QObject guard;
    std::function<void()> paint = [&] {
      if (host.IDE == nullptr || host.IDE->SourceView == nullptr) return;
      if (!(host.IDE->RunState & qke_com::rsDestroying)) {
        QTimer::singleShot(0, &guard, paint);
        return;
      }
      view::CView* source = host.IDE->SourceView;
      source->InvalidateRectEx(vcore::TRect{0, 0, source->Rect.w, source->Rect.h}, view::ivNow);
      paintedWhileEnding = true;
    };
    QTimer::singleShot(0, &guard, paint);
    // A message in the thread's queue wakes the scenes' wait for their
    // render thread, which then dispatches.
    ASSERT_TRUE(w32::PostThreadMessageW(w32::GetCurrentThreadId(), w32::WM_NULL, 0, 0));
    host.Stop();
  }
  EXPECT_TRUE(paintedWhileEnding) << "no end of the window dispatched in " << kAttempts << " attempts";
}

}  // namespace material_inspector_tests
