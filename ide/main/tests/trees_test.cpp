// The instrument trees built with the application's structures: the
// visibility and timing trees of the layout editor's fixture written out
// as indented text (element texts, flags, open branches) equal their
// goldens; an instrument the user inserts joins both trees.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "golden_text.h"
#include "ide_host.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/drag_record.h"
#include "qke_com/editor_pane.h"
#include "qke_com/file_services.h"
#include "views/vtest.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "qke_main/main_ide.h"
#include "qk_tool/instrument_views.h"
#include "qke_com/instrument_services.h"
#include "qke_scro/work_area.h"
#include "qke_tree/marks.h"
#include "qke_tree/tree_editor.h"

namespace {

using qke_tree::CInstrumentTreeElem;
using qke_tree::CInstrumentTreeViewer;

// One line an element: two blanks a level, the text, the flags in hex,
// and "open" for an expanded branch.
std::string Dump(const CInstrumentTreeViewer& tree) {
  std::string out;
  for (vcont::CTreeViewerTreeElem* e = tree.GetFirst(); e != nullptr; e = tree.GetNext(e)) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%08X", static_cast<CInstrumentTreeElem*>(e)->Flags);
    out += std::string(std::size_t(2 * e->Level()), ' ') + e->Text + " [" + flags + "]" +
           (e->Expanded() && !e->Children().empty() ? " open" : "") + "\n";
  }
  return out;
}

class Trees : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    page = dynamic_cast<qke_scro::CVisualWorkArea*>(ide->VisualEditor->Owner->Owner);
    ASSERT_NE(nullptr, page);
    app = host.CopyFixture("layout.qk").string();
  }
  // Opens the fixture (with a marks file beside it when given) and builds
  // the visual page.
  void Open(const std::string& marks = std::string()) {
    if (!marks.empty()) ide_test::WriteFile(MarksFile(), marks);
    host.OpenThroughDialog(app);
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
    host.Settle();
    editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, editor->WorkArea);
  }
  void TearDown() override { host.Stop(); }
  std::string MarksFile() const { return qke_tree::MarksFilePath(app); }
  void Save() { ide->Notify(qke_com::ncSaved, reinterpret_cast<std::uintptr_t>(app.c_str())); }
  qk_vinst::CInstrument* Named(const char* name) {
    qk_vinst::CInstrument* found = nullptr;
    std::function<void(qk_vinst::CInstrument*)> walk = [&](qk_vinst::CInstrument* node) {
      qk::DWORD cursor = 0;
      qk_vinst::CInstrument* child = nullptr;
      while (node->IEnumerate(cursor, child)) {
        if (std::string(child->Name.Text) == name) found = child;
        walk(child);
      }
    };
    walk(editor->WorkArea);
    return found;
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qke_scro::CVisualWorkArea* page = nullptr;
  qke_lay::CLayoutEditor* editor = nullptr;
  std::string app;
};

TEST_F(Trees, TheStructuresBuildTheVisibilityAndTimingTrees) {
  Open();
  ide_test::ExpectGoldenText("trees_visibility", Dump(*page->Trees[0]));
  ide_test::ExpectGoldenText("trees_timing", Dump(*page->Trees[1]));
  // A panel's visibility element is found again, and a timer never
  // stands in the visibility tree.
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  for (vcont::CTreeViewerTreeElem* e = page->Trees[1]->GetFirst(); e != nullptr; e = page->Trees[1]->GetNext(e)) {
    auto* ie = static_cast<CInstrumentTreeElem*>(e);
    if (ie->Item != nullptr && (ie->Item->InstrumentOptions & qk_vinst::ioTimer))
      EXPECT_EQ(nullptr, trees.VisibilityElement(ie->Item)) << ie->Text;
  }
  // The structures going leave the roots alone.
  ide->Notify(qke_com::ncInvalidate, 0);
  EXPECT_EQ(2u, page->Trees[0]->Roots().size());
  EXPECT_TRUE(page->Trees[0]->FirstRoot->Children().empty());
}

TEST_F(Trees, MarksComeBackWithTheStructuresAndStayThroughTheNextSave) {
  Open("[marked instruments]\ncount = 2\nhidden_0 = detail\nlocked_1 = main\n");
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qk_vinst::CInstrument* detail = Named("detail");
  qk_vinst::CInstrument* main = Named("main");
  qk_vinst::CInstrument* meter = Named("level_meter");
  qk_vinst::CInstrument* pump = Named("pump_switch");
  ASSERT_TRUE(detail && main && meter && pump);
  // The hidden panel: its eye is closed and the layout editor hides it.
  EXPECT_FALSE(trees.VisibilityElement(detail)->Flags & qke_tree::Bit(qke_tree::efTagSet));
  EXPECT_FALSE(qk_tool::GetViewFromInstr(detail)->IsVisible());
  // The locked panel: its own lock, the mark on its element, and its
  // contents (also inside the panel within it) inheriting.
  EXPECT_TRUE(main->State & qke_tree::kOwnLock);
  EXPECT_TRUE(trees.VisibilityElement(main)->Flags & qke_tree::Bit(qke_tree::efLockMark));
  EXPECT_TRUE(meter->State & qke_tree::kInheritedLock);
  EXPECT_TRUE(pump->State & qke_tree::kInheritedLock);
  EXPECT_FALSE(meter->State & qke_tree::kOwnLock);
  EXPECT_EQ(2u, trees.Marks.Count());
  // Saved: the file equals its golden; closed, opened again and saved:
  // the same file, the restored lock kept.
  Save();
  const std::string first = ide_test::ReadFile(MarksFile());
  ide_test::ExpectGoldenText("trees_marks_file", first);
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  Open();
  EXPECT_TRUE(Named("main")->State & qke_tree::kOwnLock);
  Save();
  EXPECT_EQ(first, ide_test::ReadFile(MarksFile()));
}

TEST_F(Trees, EyesLocksAndDeletionKeepTheMarks) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qk_vinst::CInstrument* detail = Named("detail");
  qk_vinst::CInstrument* main = Named("main");
  qk_vinst::CInstrument* pump = Named("pump_switch");
  ASSERT_TRUE(detail && main && pump);
  // Hiding a panel twice and showing what is inside it: the eyes of its
  // panels open, the answer says one of them was open already, and the
  // hidden marks go.
  ide->Notify(qke_tree::kNotifyHidePanel, reinterpret_cast<std::uintptr_t>(detail));
  EXPECT_EQ(1u, trees.Marks.Count());
  EXPECT_TRUE(trees.OnNotify102(reinterpret_cast<std::uintptr_t>(pump)));
  EXPECT_TRUE(trees.VisibilityElement(detail)->Flags & qke_tree::Bit(qke_tree::efTagSet));
  EXPECT_EQ(0u, trees.Marks.Count());
  // Locking the panel by its icon: the mark toggles, the contents inherit;
  // the second toggle unlocks all.
  qke_com::TNotifyPair lock{reinterpret_cast<std::uintptr_t>(main), qke_tree::lfByIcon};
  ide->Notify(qke_tree::kNotifyLock, reinterpret_cast<std::uintptr_t>(&lock));
  EXPECT_TRUE(main->State & qke_tree::kOwnLock);
  EXPECT_TRUE(pump->State & qke_tree::kInheritedLock);
  ide->Notify(qke_tree::kNotifyLock, reinterpret_cast<std::uintptr_t>(&lock));
  EXPECT_FALSE(main->State & qke_tree::kOwnLock);
  EXPECT_FALSE(pump->State & qke_tree::kInheritedLock);
  // A lock set by the user records a mark; deleting the instrument drops
  // it and its elements, so the next save no longer names it.
  qke_com::TNotifyPair own{reinterpret_cast<std::uintptr_t>(pump), qke_tree::lfLock};
  ide->Notify(qke_tree::kNotifyLock, reinterpret_cast<std::uintptr_t>(&own));
  ide->Notify(qke_tree::kNotifyHidePanel, reinterpret_cast<std::uintptr_t>(detail));
  EXPECT_EQ(2u, trees.Marks.Count());
  Save();
  EXPECT_NE(std::string::npos, ide_test::ReadFile(MarksFile()).find("= pump_switch"));
  ide->InstrumentServices->DeleteInstrument(pump);
  host.Settle();
  EXPECT_EQ(1u, trees.Marks.Count());
  EXPECT_EQ(nullptr, Named("pump_switch"));
  EXPECT_TRUE(trees.VisibilityElement(detail)->Children().empty());
  Save();
  const std::string saved = ide_test::ReadFile(MarksFile());
  EXPECT_EQ(std::string::npos, saved.find("pump_switch"));
  EXPECT_NE(std::string::npos, saved.find("hidden_0 = detail"));
}

TEST_F(Trees, ASelectionInTheVisibilityTreeMarksTheInstrumentInTheEditorAndTheTimingTree) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qk_vinst::CInstrument* detail = Named("detail");
  qk_vinst::CInstrument* pump = Named("pump_switch");
  ASSERT_TRUE(detail && pump);
  ASSERT_EQ(29u, ide->TreeSettings.VisualTreeSelection);
  // The switch's panel is hidden: marking the switch uncovers it.
  ide->Notify(qke_tree::kNotifyHidePanel, reinterpret_cast<std::uintptr_t>(detail));
  ASSERT_FALSE(qk_tool::GetViewFromInstr(detail)->IsVisible());
  page->Trees[0]->Select();
  ASSERT_TRUE(page->Trees[0]->IsSelected());
  page->Trees[0]->SelectItem(trees.VisibilityElement(pump), true);
  host.Settle();
  EXPECT_EQ(pump, editor->Frame->OnlySelected());
  EXPECT_TRUE(qk_tool::GetViewFromInstr(detail)->IsVisible());
  // In the timing tree: selected, its class group opened.
  CInstrumentTreeElem* timing = trees.TimingElement(pump);
  ASSERT_NE(nullptr, timing);
  EXPECT_EQ(timing, page->Trees[1]->GetSelectedItem());
  EXPECT_TRUE(timing->Parent()->Expanded());
  // A group element passes nothing on.
  page->Trees[1]->SelectItem(nullptr);
  page->Trees[0]->SelectItem(page->Trees[0]->FirstRoot, true);
  EXPECT_EQ(nullptr, page->Trees[1]->GetSelectedItem());
}

TEST_F(Trees, StackingChangesAndRegistrationsMoveTheElements) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qk_vinst::CInstrument* main = Named("main");
  qk_vinst::CInstrument* detail = Named("detail");
  qk_vinst::CInstrument* second = Named("second_meter");
  qk_vinst::CInstrument* level = Named("level_meter");
  ASSERT_TRUE(main && detail && second && level);
  auto z = [&](qk_vinst::CInstrument* i, qk::DWORD code) {
    return trees.OnNotify105(reinterpret_cast<std::uintptr_t>(i), code);
  };
  // main's children: detail, level_meter, second_meter, title.
  EXPECT_FALSE(z(detail, qke_tree::kZOrderTop));  // the first to the top: no move
  EXPECT_TRUE(z(second, qke_tree::kZOrderTop));
  EXPECT_TRUE(z(detail, qke_tree::kZOrderDown));
  EXPECT_TRUE(z(level, qke_tree::kZOrderUp));
  EXPECT_FALSE(z(Named("title"), qke_tree::kZOrderBottom));
  // Registered into the locked panel detail: first there, the lock
  // inherited; into main again: the inherited lock dropped.
  qke_com::TNotifyPair lock{reinterpret_cast<std::uintptr_t>(detail), qke_tree::lfLock};
  ide->Notify(qke_tree::kNotifyLock, reinterpret_cast<std::uintptr_t>(&lock));
  trees.OnNotify106(reinterpret_cast<std::uintptr_t>(second), reinterpret_cast<std::uintptr_t>(detail), 0);
  EXPECT_TRUE(second->State & qke_tree::kInheritedLock);
  ide_test::ExpectGoldenText("trees_visibility_changed", Dump(*page->Trees[0]));
  trees.OnNotify106(reinterpret_cast<std::uintptr_t>(second), reinterpret_cast<std::uintptr_t>(main), 0);
  EXPECT_FALSE(second->State & qke_tree::kInheritedLock);
  EXPECT_EQ(trees.VisibilityElement(main), trees.VisibilityElement(second)->Parent());
  // A panel into its own content: refused.
  trees.OnNotify106(reinterpret_cast<std::uintptr_t>(main), reinterpret_cast<std::uintptr_t>(detail), 0);
  EXPECT_EQ(page->Trees[0]->FirstRoot, trees.VisibilityElement(main)->Parent());
}

// A tree element dragged into the layout editor: the instrument it
// stands for.
struct TDragged : qke_com::CDragElement {
  qk_vinst::CInstrument* Instrument = nullptr;
  qk_vinst::CInstrument* DraggedInstrument() override { return Instrument; }
};

TEST_F(Trees, AnInstrumentTheLayoutEditorMovesIntoAPanelFollowsInTheTree) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qk_vinst::CInstrument* title = Named("title");
  qk_vinst::CInstrument* detail = Named("detail");
  ASSERT_TRUE(title && detail);
  ide->EditorOptions |= qke_com::eoDropIntoPanel;
  TDragged dragged;
  dragged.Instrument = title;
  qke_com::TDragRecord r;
  r.Kind = qke_com::dkTreeElement;
  r.Item = &dragged;
  view::TRect d;
  ASSERT_TRUE(qke_lay::RectInWorkArea(editor->WorkArea, detail, d));
  std::int32_t px = 0, py = 0;
  editor->WorkArea->PosInTop(px, py);
  for (std::uint32_t phase : {qke_com::dpOver, qke_com::dpDropped}) {
    r.Phase = phase;
    vtest::DragMessage(ide, px + d.x + 51, py + d.y + 150, &r);
  }
  host.Settle();
  ASSERT_EQ(detail, title->PVOwner);
  EXPECT_EQ(trees.VisibilityElement(detail), trees.VisibilityElement(title)->Parent());
}

TEST_F(Trees, TheWheelScrollsTheLayoutEditorsWorkArea) {
  Open();
  const std::int32_t top = editor->WorkArea->Rect.y;
  vcore::TEvent wheel;
  wheel.Kind = vcore::evMouseWheel;
  wheel.Info = std::uint32_t(-120);
  page->Scroll.ReceiveEvent(&wheel);
  EXPECT_EQ(top - 48, editor->WorkArea->Rect.y);
  EXPECT_EQ(48, page->Scroll.OffsetY());
}

}  // namespace
