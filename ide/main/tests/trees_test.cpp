// The instrument trees built with the application's structures: the
// visibility and timing trees of the layout editor's fixture written out
// as indented text (element texts, flags, open branches) equal their
// goldens; an instrument the user inserts joins both trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "golden_text.h"
#include "ide_host.h"
#include "inspect.h"
#include "qk_bmp/icons.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/drag_record.h"
#include "qke_com/editor_pane.h"
#include "qke_com/file_services.h"
#include "views/vhelp.h"
#include "views/vtest.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "qke_main/main_ide.h"
#include "qk_tool/instrument_views.h"
#include "qke_com/icons.h"
#include "qke_com/help_services.h"
#include "qke_com/instrument_services.h"
#include "qke_scro/work_area.h"
#include "qke_tree/marks.h"
#include "qke_tree/tree_editor.h"
#include "qk_comp/compiler.h"
#include "qk_comp/buffers.h"
#include "qke_com/commands.h"
#include "qke_com/timed_ring.h"
#include "qke_com/status_line.h"
#include "qke_dlg/delete_instrument.h"
#include "qke_com/small_services.h"
#include "qk_vinst/builtin.h"
#include "dv_note/textview.h"
#include "utilkit/clipboard.h"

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

// A text's lines without their line ends.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) return lines;
    at = end + 1;
  }
}

// The whole text of a text view.
std::string TextOf(dv_note::CTextEngine* view) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  view->GetTextBlock(chars, length);
  return std::string(chars != nullptr ? chars : "", length);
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
  // The timing tree's head opened beside the visibility tree's.
  void OpenTimingHead() {
    page->OpenTreeHead(page->Trees[1]);
    host.Settle();
  }
  std::string MarksFile() const { return qke_tree::MarksFilePath(app); }
  void Save() { ide->Notify(qke_com::ncSaved, reinterpret_cast<std::uintptr_t>(app.c_str())); }
  qk_vinst::CInstrument* Named(const char* name) { return ide_test::FindBelow(editor->WorkArea, name); }

  // The source written from the structures (the text page shows it).
  std::string Regenerated() {
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
    host.Settle();
    return TextOf(ide->SourceView);
  }
  // Drags an element of one tree onto an element of another (or the
  // same) tree as the viewer's drag does: moved over it, then dropped.
  void DragOnto(CInstrumentTreeViewer* from, CInstrumentTreeElem* dragged, CInstrumentTreeViewer* to,
                CInstrumentTreeElem* target) {
    to->SelectItem(target);
    view::TRect r{};
    ASSERT_TRUE(to->GetItemRect(target, vcont::CTreeViewerPane::erRow, r)) << target->Text;
    std::int32_t x = r.x + 30, y = r.y + r.h / 2;
    to->ConvertToAbs(x, y);
    from->ConvertToRel(x, y);
    from->DragElement(dragged, x, y, false, false);
    from->DragElement(dragged, x, y, true, false);
    host.Settle();
  }
  // The drag message at the middle of an element's row, as the framework
  // routes it to the tree under the pointer.
  void SendDrag(CInstrumentTreeViewer* tree, CInstrumentTreeElem* e, qke_com::TDragRecord& r) {
    tree->SelectItem(e);
    view::TRect row{};
    ASSERT_TRUE(tree->GetItemRect(e, vcont::CTreeViewerPane::erRow, row)) << e->Text;
    std::int32_t x = row.x + 30, y = row.y + row.h / 2;
    tree->ConvertToAbs(x, y);
    tree->Pane->ConvertToRel(x, y);
    vcore::TEvent event;
    event.Kind = vcore::evDragDrop;
    event.Info = qke_com::kDragMessageCode;
    event.Data = &r;
    event.Code = std::uint32_t(x);
    event.Y = y;
    tree->Pane->ReceiveEvent(&event);
    host.Settle();
  }
  // Command events of the visual page (kind 0x1000).
  void Command(qk::DWORD code) {
    vcore::TEvent event;
    event.Kind = qke_com::ekPageCommand;
    event.Code = code;
    page->TreeEditor->ReceiveEvent(&event);
    host.Settle();
  }
  // Selects an element in its tree with the tree focused.
  void Pick(CInstrumentTreeViewer* tree, CInstrumentTreeElem* e) {
    tree->Select();
    tree->SelectItem(e, true);
    host.Settle();
  }
  // A timer by its name (timers stand in no panel).
  qk_vinst::CInstrument* Timer(const char* name) {
    qk_vinst::CInstrument* found = nullptr;
    ide->Compiler->TimerTree.SearchIdInstrument(qk::DWORD(std::strlen(name)), name, found);
    return found;
  }
  CInstrumentTreeElem* Child(CInstrumentTreeElem* parent, const std::string& text) {
    for (const auto& c : parent->Children())
      if (c->Text == text) return static_cast<CInstrumentTreeElem*>(c.get());
    return nullptr;
  }
  std::vector<std::string> Names(CInstrumentTreeElem* parent) {
    std::vector<std::string> out;
    for (const auto& c : parent->Children()) out.push_back(c->Text);
    return out;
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
    if (ie->Item != nullptr && (ie->Item->InstrumentOptions & qk_vinst::ioTimer)) {
      EXPECT_EQ(nullptr, trees.VisibilityElement(ie->Item)) << ie->Text;
    }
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
  // Locking the panel by its icon: the mark turns, the contents inherit;
  // the icon turns only towards the asked state (locking twice keeps the
  // lock), and unlocking by the icon frees all; unlocking again leaves
  // the unlocked panel so.
  qke_com::TNotifyPair lock{reinterpret_cast<std::uintptr_t>(main), qke_tree::lfByIcon | qke_tree::lfLock};
  qke_com::TNotifyPair unlock{reinterpret_cast<std::uintptr_t>(main), qke_tree::lfByIcon};
  for (int twice = 0; twice < 2; ++twice) {
    ide->Notify(qke_tree::kNotifyLock, reinterpret_cast<std::uintptr_t>(&lock));
    EXPECT_TRUE(main->State & qke_tree::kOwnLock);
    EXPECT_TRUE(pump->State & qke_tree::kInheritedLock);
  }
  for (int twice = 0; twice < 2; ++twice) {
    ide->Notify(qke_tree::kNotifyLock, reinterpret_cast<std::uintptr_t>(&unlock));
    EXPECT_FALSE(main->State & qke_tree::kOwnLock);
    EXPECT_FALSE(pump->State & qke_tree::kInheritedLock);
  }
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
  trees.OnNotify107(reinterpret_cast<std::uintptr_t>(second), reinterpret_cast<std::uintptr_t>(detail));
  EXPECT_TRUE(second->State & qke_tree::kInheritedLock);
  ide_test::ExpectGoldenText("trees_visibility_changed", Dump(*page->Trees[0]));
  trees.OnNotify107(reinterpret_cast<std::uintptr_t>(second), reinterpret_cast<std::uintptr_t>(main));
  EXPECT_FALSE(second->State & qke_tree::kInheritedLock);
  EXPECT_EQ(trees.VisibilityElement(main), trees.VisibilityElement(second)->Parent());
  // A panel into its own content: refused.
  trees.OnNotify107(reinterpret_cast<std::uintptr_t>(main), reinterpret_cast<std::uintptr_t>(detail));
  EXPECT_EQ(page->Trees[0]->FirstRoot, trees.VisibilityElement(main)->Parent());
}

// The value of a keyword's cell of the inspector ("owner": its second
// child), empty when there is none.
std::string InspectorValue(const vlist::CBList* list, const std::string& keyword) {
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(list); c != nullptr; c = qk_sdi::NextCell(c)) {
    if (c->Text == keyword && c->Children != nullptr && c->Children->count >= 2)
      return qk_sdi::NextCell(qk_sdi::FirstCell(c->Children))->Text;
    if (std::string inner = InspectorValue(c->Children, keyword); !inner.empty()) return inner;
  }
  return {};
}

// The window's notifications: 107 registers an instrument into a panel
// (the element follows, the inspector shows the new owner); 106 tells of
// a move the trees took already (the lock follows the new owner, the
// element stays).
TEST_F(Trees, RegisteringIntoAPanelAndAMoveReachTheTreesByTheirNotifications) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qk_vinst::CInstrument* main = Named("main");
  qk_vinst::CInstrument* detail = Named("detail");
  qk_vinst::CInstrument* second = Named("second_meter");
  ASSERT_TRUE(main && detail && second);
  qk_sdi::CInstrumentInspector* inspector = ide_test::InspectInstrument(host, second);
  ASSERT_NE(nullptr, inspector);
  EXPECT_EQ("main", InspectorValue(inspector->CellTree, "owner"));
  qke_com::TNotifyPair into{reinterpret_cast<std::uintptr_t>(second), reinterpret_cast<std::uintptr_t>(detail)};
  ide->Notify(qke_lay::kNotifyRegisterToPanel, reinterpret_cast<std::uintptr_t>(&into));
  host.Settle();
  EXPECT_EQ(trees.VisibilityElement(detail), trees.VisibilityElement(second)->Parent());
  EXPECT_EQ("detail", InspectorValue(inspector->CellTree, "owner"));
  // A move from detail to main the trees heard of: the lock of main is
  // inherited, the element keeps its place.
  qke_com::TNotifyPair lock{reinterpret_cast<std::uintptr_t>(main), qke_tree::lfLock};
  ide->Notify(qke_tree::kNotifyLock, reinterpret_cast<std::uintptr_t>(&lock));
  EXPECT_TRUE(trees.OnNotify106(reinterpret_cast<std::uintptr_t>(second), reinterpret_cast<std::uintptr_t>(detail),
                                reinterpret_cast<std::uintptr_t>(main)));
  EXPECT_TRUE(second->State & qke_tree::kInheritedLock);
  EXPECT_EQ(trees.VisibilityElement(detail), trees.VisibilityElement(second)->Parent());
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
  // A screen higher than the editor, so that there is something to scroll.
  ide->LayoutSettings.ScreenDepth = 4000;
  editor->ApplySettings();
  const std::int32_t top = editor->WorkArea->Rect.y;
  vcore::TEvent wheel;
  wheel.Kind = vcore::evMouseWheel;
  wheel.Info = std::uint32_t(-120);
  page->Scroll.ReceiveEvent(&wheel);
  EXPECT_EQ(top - 48, editor->WorkArea->Rect.y);
  EXPECT_EQ(48, page->Scroll.OffsetY());
}

// The bars span the screen's size and one step more; a scrolled work area
// keeps its place when the editor is resized.
TEST_F(Trees, TheBarsSpanTheScreenAndAScrolledWorkAreaStaysWhenResized) {
  Open();
  ide->LayoutSettings.ScreenWidth = 3000;
  ide->LayoutSettings.ScreenDepth = 4000;
  editor->ApplySettings();
  const qke_lay::TLayoutSettings& s = ide->LayoutSettings;
  const std::int32_t step = qke_scro::kScrollStep;
  EXPECT_EQ((s.ScreenWidth + step - 1) / step + 1, page->Scroll.HBar.Max());
  EXPECT_EQ((s.ScreenDepth + step - 1) / step + 1, page->Scroll.VBar.Max());
  page->Scroll.ScrollToPosition(false, 4);
  page->Scroll.ScrollToPosition(true, 2);
  ASSERT_EQ(48, page->Scroll.OffsetY());
  ASSERT_EQ(16, page->Scroll.OffsetX());
  const view::TRect r = page->Scroll.Rect;
  page->Scroll.NewRect(view::TRect{r.x, r.y, r.w - 8, r.h - 8});
  EXPECT_EQ(-page->Scroll.OffsetY(), editor->WorkArea->Rect.y);
  EXPECT_EQ(-page->Scroll.OffsetX(), editor->WorkArea->Rect.x);
  EXPECT_EQ(48, page->Scroll.OffsetY());
  // A smaller screen: the positions beyond it come back with the content.
  ide->LayoutSettings.ScreenDepth = 64;
  editor->ApplySettings();
  EXPECT_EQ(64 / step + 1, page->Scroll.VBar.Max());
  EXPECT_EQ(-page->Scroll.OffsetY(), editor->WorkArea->Rect.y);
  EXPECT_LT(page->Scroll.OffsetY(), 48);
}


// A panel's name is painted after the lock of its tag area, never under
// it: the row painted with and without the name differs only from the
// lock icon's end on.
TEST_F(Trees, ANameIsPaintedAfterTheLockOfItsTagArea) {
  Open();
  CInstrumentTreeViewer* tree = page->Trees[0];
  CInstrumentTreeElem* m = page->TreeEditor->VisibilityElement(Named("main"));
  ASSERT_NE(nullptr, m);
  tree->InvalidateView();
  const QImage with = vtest::WindowImage(ide);
  ASSERT_NE(qke_tree::kNoClick, m->TagX);
  view::TRect row{};
  ASSERT_TRUE(tree->GetItemRect(m, vcont::CTreeViewerPane::erRow, row));
  std::int32_t px = 0, py = 0;
  tree->PosInTop(px, py);
  const std::string name = m->Text;
  m->Text.clear();
  tree->InvalidateView();
  const QImage without = vtest::WindowImage(ide);
  m->Text = name;
  ASSERT_EQ(with.size(), without.size());
  int first = -1;
  for (int x = 0; x < with.width() && first < 0; ++x)
    for (int y = py + row.y; y < py + row.y + row.h && y < with.height(); ++y)
      if (with.pixel(x, y) != without.pixel(x, y)) {
        first = x;
        break;
      }
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(qke_bmp::piTreeNoLock, w, h);
  ASSERT_GT(w, 0);
  EXPECT_GE(first, px + tree->Pane->Rect.x + m->TagX + qke_tree::kLockStart + w);
}

TEST_F(Trees, APanelsIconFitsItsRowBeforeItsEyeAndGreysWhileTheEyeIsClosed) {
  Open();
  CInstrumentTreeViewer* tree = page->Trees[0];
  qk_vinst::CInstrument* main = Named("main");
  ASSERT_NE(nullptr, main);
  CInstrumentTreeElem* m = page->TreeEditor->VisibilityElement(main);
  ASSERT_NE(nullptr, m);
  // Every tree takes the first root's row, which holds the 20-pixel class
  // icons whole.
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(qk_bmp::sicPanel, iw, ih);
  ASSERT_EQ(20, ih);
  for (CInstrumentTreeViewer* t : page->Trees) EXPECT_GE(t->ItemHeight(), ih);
  // The eye of the panel, closed by a click on it in the painted tree:
  // its icon turns grey, and nothing changes outside the panel's row.
  Pick(tree, m);
  tree->InvalidateView();
  const QImage shown = vtest::WindowImage(ide);
  EXPECT_EQ(qk_bmp::sicPanel, m->Icon);
  ASSERT_NE(qke_tree::kNoClick, m->TagX);
  view::TRect row{};
  ASSERT_TRUE(tree->GetItemRect(m, vcont::CTreeViewerPane::erRow, row));
  std::int32_t px = 0, py = 0;
  tree->PosInTop(px, py);
  vtest::Click(ide, px + tree->Pane->Rect.x + m->TagX + 3, py + row.y + row.h / 2);
  host.Settle();
  ASSERT_FALSE(m->Flags & qke_tree::Bit(qke_tree::efTagSet)) << "the eye did not close";
  tree->InvalidateView();
  const QImage hidden = vtest::WindowImage(ide);
  EXPECT_EQ(qk_bmp::grsicPanel, m->Icon);
  EXPECT_EQ(qk_bmp::grsicPanel, m->SecondIcon);
  ASSERT_EQ(shown.size(), hidden.size());
  int outside = 0, iconChanged = 0;
  for (int y = py; y < py + tree->Rect.h && y < shown.height(); ++y)
    for (int x = px; x < px + tree->Rect.w && x < shown.width(); ++x) {
      if (shown.pixel(x, y) == hidden.pixel(x, y)) continue;
      if (y < py + row.y || y >= py + row.y + row.h) ++outside;
      else if (x < px + tree->Pane->Rect.x + m->TagX) ++iconChanged;
    }
  EXPECT_EQ(0, outside) << "the row's pictures reach into its neighbours";
  EXPECT_GT(iconChanged, iw * ih / 4) << "the icon before the eye did not grey";
  // Opened again, the panel's own icon comes back.
  tree->TagChange(m, qke_tree::kNoClick, true);
  tree->InvalidateView();
  (void)vtest::WindowImage(ide);
  EXPECT_EQ(qk_bmp::sicPanel, m->Icon);
}

TEST_F(Trees, TheEyeAndTheLockOfTheTagAreaFollowClicksAndCommands) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* tree = page->Trees[0];
  qk_vinst::CInstrument* detail = Named("detail");
  qk_vinst::CInstrument* main = Named("main");
  qk_vinst::CInstrument* pump = Named("pump_switch");
  ASSERT_TRUE(detail && main && pump);
  CInstrumentTreeElem* d = trees.VisibilityElement(detail);
  // A click on the eye of a shown panel hides it and records the mark;
  // a second click shows it again and the mark goes. A click 11 or 12
  // units in does nothing.
  tree->TagChange(d, 3, false);
  EXPECT_FALSE(qk_tool::GetViewFromInstr(detail)->IsVisible());
  EXPECT_EQ(1u, trees.Marks.Count());
  tree->TagChange(d, 11, true);
  EXPECT_FALSE(d->Flags & qke_tree::Bit(qke_tree::efTagSet));
  tree->TagChange(d, 3, true);
  EXPECT_TRUE(qk_tool::GetViewFromInstr(detail)->IsVisible());
  EXPECT_EQ(0u, trees.Marks.Count());
  // A press of the mouse in the painted tag area: the lock (13 units in)
  // of the panel locks it and its contents.
  Pick(tree, trees.VisibilityElement(main));
  tree->InvalidateView();
  (void)vtest::WindowImage(ide);
  CInstrumentTreeElem* m = trees.VisibilityElement(main);
  ASSERT_NE(qke_tree::kNoClick, m->TagX) << tree->Rect.w << "x" << tree->Rect.h << " vis " << tree->IsVisible()
                                         << " d " << d->TagX << " flags " << std::hex << m->Flags;
  view::TRect row{};
  ASSERT_TRUE(tree->GetItemRect(m, vcont::CTreeViewerPane::erRow, row));
  std::int32_t px = 0, py = 0;
  tree->PosInTop(px, py);
  vtest::Click(ide, px + tree->Pane->Rect.x + m->TagX + qke_tree::kLockStart + 2, py + row.y + row.h / 2);
  host.Settle();
  EXPECT_TRUE(m->Flags & qke_tree::Bit(qke_tree::efLockMark));
  EXPECT_TRUE(main->State & qke_tree::kOwnLock);
  EXPECT_TRUE(pump->State & qke_tree::kInheritedLock);
  // 3087 on a locked element changes nothing; 3088 unlocks.
  Command(qke_com::cmLock);
  EXPECT_TRUE(main->State & qke_tree::kOwnLock);
  Command(qke_com::cmUnlock);
  EXPECT_FALSE(main->State & qke_tree::kOwnLock);
  EXPECT_FALSE(pump->State & qke_tree::kInheritedLock);
  // 3076 on the switch turns the eye of its panel; 3091 on main frees
  // the lock of its contents too.
  Pick(tree, trees.VisibilityElement(pump));
  Command(qke_com::cmTogglePanel);
  EXPECT_FALSE(d->Flags & qke_tree::Bit(qke_tree::efTagSet));
  EXPECT_FALSE(qk_tool::GetViewFromInstr(detail)->IsVisible());
  Command(qke_com::cmTogglePanel);
  EXPECT_TRUE(qk_tool::GetViewFromInstr(detail)->IsVisible());
  Pick(tree, m);
  Command(qke_com::cmLock);
  qke_com::TNotifyPair own{reinterpret_cast<std::uintptr_t>(detail), qke_tree::lfLock};
  ide->Notify(qke_tree::kNotifyLock, reinterpret_cast<std::uintptr_t>(&own));
  ASSERT_TRUE(detail->State & qke_tree::kOwnLock);
  Command(qke_com::cmUnlockAll);
  EXPECT_FALSE(main->State & qke_tree::kOwnLock);
  EXPECT_FALSE(detail->State & qke_tree::kOwnLock);
  EXPECT_FALSE(m->Flags & qke_tree::Bit(qke_tree::efLockMark));
  // The mouse over an instrument's element: its place and size in the
  // status line; over a root: nothing.
  ASSERT_NE(nullptr, ide->StatusLine);
  const qke_com::TEditorStatus& status = ide->EditorStatus;
  tree->GetItemRect(m, vcont::CTreeViewerPane::erRow, row);
  vtest::MouseMove(ide, px + tree->Pane->Rect.x + 40, py + row.y + row.h / 2);
  host.Settle();
  EXPECT_NE(std::string::npos, std::string(status.Coordinates).find("w=400, d=240")) << status.Coordinates;
  ASSERT_TRUE(tree->GetItemRect(tree->FirstRoot, vcont::CTreeViewerPane::erRow, row));
  vtest::MouseMove(ide, px + tree->Pane->Rect.x + 40, py + row.y + row.h / 2);
  host.Settle();
  EXPECT_STREQ("", status.Coordinates);
}

// Two instruments of one name share their lock: locking either locks
// both; while the other keeps its own lock, unlocking one leaves both
// locked; unlocking the last frees both.
TEST_F(Trees, TwoInstrumentsOfOneNameShareTheLock) {
  std::string text = ide_test::ReadFile(app);
  const std::size_t end = text.rfind("end_instrument;");
  ASSERT_NE(std::string::npos, end);
  text.insert(end, "  label title;\n    owner = locked_panel;\n    position = 10, 8;\n    text = 'Druhy';\n"
                   "  end_label;\n");
  ide_test::WriteFile(app, text);
  Open();
  CInstrumentTreeViewer* tree = page->Trees[0];
  std::vector<CInstrumentTreeElem*> twins;
  for (vcont::CTreeViewerTreeElem* e = tree->GetFirst(); e != nullptr; e = tree->GetNext(e)) {
    auto* ie = static_cast<CInstrumentTreeElem*>(e);
    if (ie->Text == "title" && ie->Item != nullptr) twins.push_back(ie);
  }
  ASSERT_EQ(2u, twins.size()) << Dump(*tree);
  const auto locked = [&] {
    return std::vector<bool>{(twins[0]->Item->State & qke_tree::kOwnLock) != 0,
                             (twins[1]->Item->State & qke_tree::kOwnLock) != 0};
  };
  const std::vector<bool> both{true, true}, neither{false, false};
  Pick(tree, twins[0]);
  Command(qke_com::cmLock);
  EXPECT_EQ(both, locked());
  Pick(tree, twins[1]);
  Command(qke_com::cmLock);
  EXPECT_EQ(both, locked());
  Pick(tree, twins[0]);
  Command(qke_com::cmUnlock);
  EXPECT_EQ(both, locked()) << "the other keeps its lock";
  Pick(tree, twins[1]);
  Command(qke_com::cmUnlock);
  EXPECT_EQ(neither, locked());
}

TEST_F(Trees, DropsIntoTheVisibilityTreeMoveInstrumentsOrRefuseThem) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* vis = page->Trees[0];
  CInstrumentTreeViewer* tim = page->Trees[1];
  OpenTimingHead();
  qk_vinst::CInstrument* detail = Named("detail");
  qk_vinst::CInstrument* pump = Named("pump_switch");
  qk_vinst::CInstrument* level = Named("level_meter");
  qk_vinst::CInstrument* second = Named("second_meter");
  ASSERT_TRUE(detail && pump && level && second);
  // A meter dropped on another panel's instrument lands right after it.
  DragOnto(vis, trees.VisibilityElement(level), vis, trees.VisibilityElement(pump));
  DragOnto(vis, trees.VisibilityElement(second), vis, trees.VisibilityElement(pump));
  ASSERT_EQ(detail, second->PVOwner);
  EXPECT_EQ((std::vector<std::string>{"pump_switch", "second_meter", "level_meter"}),
            Names(trees.VisibilityElement(detail)));
  std::vector<std::string> order;
  qk::DWORD cursor = 0;
  qk_vinst::CInstrument* child = nullptr;
  while (detail->IEnumerate(cursor, child)) order.push_back(child->Name.Text);
  EXPECT_EQ((std::vector<std::string>{"pump_switch", "second_meter", "level_meter"}), order);
  // A timer into the visibility tree and a panel below "Neviditelné":
  // refused with their boxes, nothing moved.
  host.ScriptMessageBoxes({"ok", "ok"});
  host.BeginCapture();
  DragOnto(tim, trees.TimingElement(Timer("clock")), vis, trees.VisibilityElement(pump));
  CInstrumentTreeElem* group = static_cast<CInstrumentTreeElem*>(vis->SecondRoot);
  vis->SetExpanded(group, true, true);
  DragOnto(vis, trees.VisibilityElement(detail), vis, group);
  const std::string boxes = host.EndCapture();
  EXPECT_NE(std::string::npos, boxes.find("nemůže být umístěn do stromu viditelnosti,")) << boxes;
  EXPECT_NE(std::string::npos, boxes.find("musí být vždy pouze ve stromu časování.")) << boxes;
  EXPECT_NE(std::string::npos, boxes.find("Panel nemůže být umístěn mezi neviditelné přístroje,")) << boxes;
  EXPECT_NE(std::string::npos, boxes.find("musí být vždy viditelný.")) << boxes;
  EXPECT_EQ(Named("main"), detail->PVOwner);
  EXPECT_EQ(nullptr, trees.VisibilityElement(Timer("clock")));
  // A drop onto the information tree is refused without a word.
  qke_com::TDragRecord r;
  r.Kind = qke_com::dkTreeElement;
  r.Item = static_cast<qke_com::CDragElement*>(trees.VisibilityElement(second));
  r.Phase = qke_com::dpDropped;
  CInstrumentTreeElem* top = static_cast<CInstrumentTreeElem*>(
      page->Trees[2]->Append(nullptr, "x", nullptr, nullptr, nullptr, CInstrumentTreeElem::kDefaultTextColor, true, false));
  top->Flags = qke_tree::Bit(qke_tree::efAcceptsDrops) | qke_tree::Bit(qke_tree::efInformationTree);
  trees.Drop(page->Trees[2], r, top);
  EXPECT_EQ(detail, second->PVOwner);
  // The written source names the new owner.
  const std::string source = Regenerated();
  const std::size_t at = source.find("meter second_meter;");
  ASSERT_NE(std::string::npos, at) << source;
  EXPECT_NE(std::string::npos, source.find("owner = detail;", at)) << source;
}

TEST_F(Trees, DropsIntoTheTimingTreeRetimeInstrumentsAlongTheRing) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* tim = page->Trees[1];
  OpenTimingHead();
  qk_vinst::CInstrument* level = Named("level_meter");
  qk_vinst::CInstrument* second = Named("second_meter");
  qk_vinst::CInstrument* title = Named("title");
  auto* rate = dynamic_cast<qk_vinst::CSelector*>(Timer("rate"));
  ASSERT_TRUE(level && second && title && rate);
  // Onto the timed meter: the same case, after it along the ring, and the
  // ring numbered 1, 2.
  tim->Expand(tim->SecondRoot, true, true);
  DragOnto(tim, trees.TimingElement(second), tim, trees.TimingElement(level));
  ASSERT_EQ(rate, second->PTOwner);
  CInstrumentTreeElem* fast = Child(trees.TimingElement(rate), "fast");
  ASSERT_NE(nullptr, fast);
  EXPECT_EQ((std::vector<std::string>{"level_meter", "second_meter"}), Names(fast));
  // The order numbers along the ring: with and without renumbering, and
  // -1 for a case whose ring does not hold the instrument.
  struct TCase {
    qk_vinst::CInstrument* Instrument;
    qk::INT Case;
    bool Renumber;
    qk::INT Expected;
  };
  for (const TCase& c : {TCase{level, 0, false, 1}, TCase{second, 0, false, 2}, TCase{second, 1, false, -1},
                         TCase{second, 0, true, 2}, TCase{nullptr, 0, false, -1}})
    EXPECT_EQ(c.Expected, qke_com::TimedPosition(c.Instrument, c.Case, c.Renumber));
  EXPECT_EQ(1, level->TimerInfo.Offset);
  EXPECT_EQ(2, second->TimerInfo.Offset);
  level->TimerInfo.Offset = 7;
  rate->SetCaseIndex(0);
  qke_com::NumberTimedRing(rate);
  EXPECT_EQ(1, level->TimerInfo.Offset);
  // A new instrument dropped first into the case goes before them by its
  // order number; an own step on "Časované" changes nothing; a
  // timer-timed one on "Časované" takes the step of the nearest timer up
  // its chain (rate has none, clock 0.5).
  DragOnto(tim, trees.TimingElement(title), tim, fast);
  EXPECT_EQ((std::vector<std::string>{"title", "level_meter", "second_meter"}), Names(fast));
  CInstrumentTreeElem* timed = tim->FirstRoot;
  DragOnto(tim, trees.TimingElement(level), tim, timed);
  EXPECT_TRUE(qke_com::HasOwnTimeStep(level));
  char step[64] = {};
  level->TimerInfo.ToString(sizeof step - 1, step, ide->Compiler, false);
  EXPECT_STREQ("0.5", step);
  EXPECT_EQ(timed, trees.TimingElement(level)->Parent());
  EXPECT_EQ("level_meter (0.5)", trees.TimingElement(level)->Text);
  DragOnto(tim, trees.TimingElement(level), tim, timed);
  EXPECT_FALSE(timed->Flags & qke_tree::Bit(qke_tree::efDropsRefused));
  level->TimerInfo.ToString(sizeof step - 1, step, ide->Compiler, false);
  EXPECT_STREQ("0.5", step);
  // A timer among the untimed: refused.
  host.ScriptMessageBoxes({"ok"});
  host.BeginCapture();
  DragOnto(tim, trees.TimingElement(rate), tim, static_cast<CInstrumentTreeElem*>(tim->SecondRoot));
  EXPECT_NE(std::string::npos, host.EndCapture().find("nemůže být nečasovaný."));
  EXPECT_EQ(Timer("clock"), rate->PTOwner);
}

TEST_F(Trees, EditCommandsCutPasteAndDeleteTheCurrentInstrument) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* vis = page->Trees[0];
  qk_vinst::CInstrument* detail = Named("detail");
  ASSERT_TRUE(detail && Named("pump_switch"));
  // The switch cut from the tree and pasted into its panel's element.
  Pick(vis, trees.VisibilityElement(Named("pump_switch")));
  EXPECT_EQ(Named("pump_switch"), trees.CurrentInstrument());
  Command(qke_com::cmCut);
  EXPECT_EQ(nullptr, Named("pump_switch"));
  Pick(vis, trees.VisibilityElement(detail));
  Command(qke_com::cmPaste);
  qk_vinst::CInstrument* pasted = Named("pump_switch");
  ASSERT_NE(nullptr, pasted);
  EXPECT_EQ(detail, pasted->PVOwner);
  EXPECT_EQ(trees.VisibilityElement(detail), trees.VisibilityElement(pasted)->Parent());
  // Delete asks first, without "next" and "yes to all": cancel keeps it,
  // yes deletes it.
  Pick(vis, trees.VisibilityElement(pasted));
  std::vector<std::string> asked;
  auto answer = [&](qk::DWORD code) {
    return [&, code](qke_dlg::CDeleteInstrumentDialog& d) {
      asked.push_back(d.Text);
      EXPECT_TRUE(d.Next.IsDisabled());
      EXPECT_TRUE(d.YesForAll.IsDisabled());
      view::CEventHandler::Send(&d, vcore::evCommand, code);
    };
  };
  for (qk::DWORD code : {qk::DWORD(qke_dlg::daCancel), qk::DWORD(qke_dlg::daYes)}) {
    std::vector<std::function<void(qke_dlg::CDeleteInstrumentDialog&)>> steps{answer(code)};
    EXPECT_EQ(1u, vtest::RunWithSteps<qke_dlg::CDeleteInstrumentDialog>([&] { Command(qke_com::cmDelete); },
                                                                         std::move(steps)));
    host.Settle();
    EXPECT_EQ(code == qke_dlg::daYes, Named("pump_switch") == nullptr);
  }
  EXPECT_EQ((std::vector<std::string>{"pump_switch?", "pump_switch?"}), asked);
  EXPECT_EQ(nullptr, trees.VisibilityElement(pasted));
}

TEST_F(Trees, DuplicateCopiesTheInstrumentAsAPasteOntoItsParentAndKeepsTheCutList) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* vis = page->Trees[0];
  CInstrumentTreeViewer* tim = page->Trees[1];
  qke_com::CInstrumentServices& services = *ide->InstrumentServices;
  qk_vinst::CInstrument* main = Named("main");
  qk_vinst::CInstrument* level = Named("level_meter");
  qk_vinst::CInstrument* title = Named("title");
  ASSERT_TRUE(main && level && title);
  services.CollectForCut(title, true);
  // From the visibility tree: into the meter's panel, after the others.
  Pick(vis, trees.VisibilityElement(Named("second_meter")));
  ide->SetSaved(qke_com::edStructures, true);
  Command(qke_com::cmDuplicate);
  EXPECT_EQ((std::vector<std::string>{"detail", "level_meter", "second_meter", "title", "meter_1"}),
            Names(trees.VisibilityElement(main)));
  EXPECT_EQ(main, Named("meter_1")->PVOwner);
  EXPECT_FALSE(ide->State & qke_com::stStructuresSaved);
  ASSERT_NE(nullptr, services.CutList.first);
  EXPECT_EQ(title, static_cast<qke_com::CCutListElem*>(services.CutList.first)->Instrument);
  EXPECT_EQ(nullptr, services.CutList.first->next);
  // From the timing tree: into the case of its parent as a paste there
  // goes, untimed along the ring (first), not with the original's order
  // number.
  OpenTimingHead();
  tim->Expand(tim->SecondRoot, true, true);
  DragOnto(tim, trees.TimingElement(Named("second_meter")), tim, trees.TimingElement(level));
  CInstrumentTreeElem* rate = trees.TimingElement(Timer("rate"));
  CInstrumentTreeElem* fast = Child(rate, "fast");
  ASSERT_NE(nullptr, fast);
  ASSERT_EQ((std::vector<std::string>{"level_meter", "second_meter"}), Names(fast));
  Pick(tim, trees.TimingElement(level));
  Command(qke_com::cmDuplicate);
  EXPECT_EQ((std::vector<std::string>{"meter_2", "level_meter", "second_meter"}), Names(fast));
  auto timerOf = [this](const char* name) {
    char text[64] = {};
    if (qk_vinst::CInstrument* i = Named(name)) i->TimerInfo.ToString(sizeof text - 1, text, ide->Compiler, false);
    return std::string(text);
  };
  EXPECT_EQ("rate.fast", timerOf("meter_2"));
  EXPECT_EQ("rate.fast, 1", timerOf("level_meter"));
  EXPECT_EQ(title, static_cast<qke_com::CCutListElem*>(services.CutList.first)->Instrument);
  // A paste onto a case element puts the copy into that case.
  Pick(tim, trees.TimingElement(Named("second_meter")));
  Command(qke_com::cmCopy);
  CInstrumentTreeElem* slow = Child(trees.TimingElement(Timer("rate")), "slow");
  ASSERT_NE(nullptr, slow);
  Pick(tim, slow);
  Command(qke_com::cmPaste);
  ASSERT_EQ((std::vector<std::string>{"meter_3"}), Names(Child(trees.TimingElement(Timer("rate")), "slow")));
  EXPECT_EQ("rate.slow", timerOf("meter_3"));
}

TEST_F(Trees, ANewInstrumentDroppedOnAnElementIsMadeThereAndAQueryIsAnsweredFromIt) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* vis = page->Trees[0];
  CInstrumentTreeViewer* tim = page->Trees[1];
  OpenTimingHead();
  qke_com::CInstrumentServices& services = *ide->InstrumentServices;
  qke_com::TInstrumentClassEntry* meter = nullptr;
  for (qk::DWORD n = 0; n < services.ClassCount; ++n)
    if (std::string(services.ClassTable[n].Name) == "meter") meter = &services.ClassTable[n];
  ASSERT_NE(nullptr, meter);
  qk_vinst::CInstrument* detail = Named("detail");
  CInstrumentTreeElem* fast = Child(trees.TimingElement(Timer("rate")), "fast");
  ASSERT_TRUE(detail && fast);
  // A query: the owner an element gives, or the timer text.
  struct TQuery {
    CInstrumentTreeViewer* Tree;
    CInstrumentTreeElem* Element;
    const char* Owner;
    const char* Timer;
  };
  for (const TQuery& q : {TQuery{vis, trees.VisibilityElement(detail), "detail", ""},
                          TQuery{vis, static_cast<CInstrumentTreeElem*>(vis->FirstRoot), "background", ""},
                          TQuery{tim, fast, "", "rate.fast, 0"}}) {
    SCOPED_TRACE(q.Element->Text);
    qke_com::TDragRecord r;
    r.Kind = qke_com::dkQuery;
    r.Item = meter;
    r.LayoutAnswered = 1;
    SendDrag(q.Tree, q.Element, r);
    EXPECT_EQ(1, r.Accepted);
    EXPECT_EQ(0, r.LayoutAnswered);
    EXPECT_EQ(1, r.TreeAnswered);
    EXPECT_STREQ(q.Owner, r.OwnerName);
    EXPECT_STREQ(q.Timer, r.TimerText);
  }
  EXPECT_EQ(nullptr, Named("meter_1")) << "a query makes nothing";
  // A class dropped on the panel's element is made in the panel; on a
  // case element it is timed by that case.
  qke_com::TDragRecord drop;
  drop.Kind = qke_com::dkClass;
  drop.Item = meter;
  drop.Phase = qke_com::dpDropped;
  SendDrag(vis, trees.VisibilityElement(detail), drop);
  ASSERT_NE(nullptr, Named("meter_1"));
  EXPECT_EQ(trees.VisibilityElement(detail), trees.VisibilityElement(Named("meter_1"))->Parent());
  EXPECT_EQ(detail, Named("meter_1")->PVOwner);
  qke_com::TDragRecord timed;
  timed.Kind = qke_com::dkClass;
  timed.Item = meter;
  timed.Phase = qke_com::dpDropped;
  SendDrag(tim, Child(trees.TimingElement(Timer("rate")), "fast"), timed);
  fast = Child(trees.TimingElement(Timer("rate")), "fast");
  ASSERT_NE(nullptr, fast);
  const std::vector<std::string> inFast = Names(fast);
  EXPECT_NE(inFast.end(), std::find(inFast.begin(), inFast.end(), "meter_2"));
  const std::string text = Regenerated();
  const std::size_t at = text.find("meter meter_2;");
  ASSERT_NE(std::string::npos, at) << text;
  EXPECT_NE(std::string::npos, text.substr(at, text.find("end_meter;", at) - at).find("timer = rate.fast")) << text;
}

// A creator's drag dropped on a panel's element: the creator makes the
// instrument and finishes it there; a creator that cannot finish it is
// refused with its reason, and nothing is made.
TEST_F(Trees, ACreatorsInstrumentDroppedOnAnElementIsFinishedThereOrRefusedWithItsReason) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* vis = page->Trees[0];
  qke_com::CInstrumentServices& services = *ide->InstrumentServices;
  qke_com::TInstrumentClassEntry* meter = nullptr;
  for (qk::DWORD n = 0; n < services.ClassCount; ++n)
    if (std::string(services.ClassTable[n].Name) == "meter") meter = &services.ClassTable[n];
  ASSERT_NE(nullptr, meter);
  struct TCreator : qke_com::CDragCreator {
    qke_com::CInstrumentServices* Services = nullptr;
    const qke_com::TInstrumentClassEntry* Entry = nullptr;
    const char* Refusal = nullptr;  // the reason Finish gives, or none
    int Made = 0, Finished = 0;
    qk_vinst::CInstrument* Create(qke_com::TDragRecord&) override {
      ++Made;
      return Services->CreateInstrument(qk::DWORD(Services->ClassIndexOf(Entry)), true, false);
    }
    bool Finish(qk::DWORD high, char* message, qke_com::TDragRecord&, qk_vinst::CInstrument*) override {
      ++Finished;
      if (Refusal == nullptr) return true;
      std::snprintf(message, high + 1, "%s", Refusal);
      return false;
    }
  };
  qk_vinst::CInstrument* detail = Named("detail");
  ASSERT_NE(nullptr, detail);
  for (const char* refusal : {static_cast<const char*>("zkou\x9Aka"), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(refusal != nullptr ? "refused" : "finished");
    TCreator creator;
    creator.Services = &services;
    creator.Entry = meter;
    creator.Refusal = refusal;
    const std::vector<std::string> before = Names(trees.VisibilityElement(detail));
    qke_com::TDragRecord r;
    r.Kind = qke_com::dkCreator;
    r.Item = meter;
    r.Creator = &creator;
    r.Phase = qke_com::dpDropped;
    host.BeginCapture();
    SendDrag(vis, trees.VisibilityElement(detail), r);
    const std::string log = host.EndCapture();
    EXPECT_EQ(1, creator.Made);
    EXPECT_EQ(1, creator.Finished);
    std::vector<std::string> added;
    for (const std::string& name : Names(trees.VisibilityElement(detail)))
      if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    if (refusal != nullptr) {
      EXPECT_NE(std::string::npos, log.find("Nový přístroj nelze vytvořit:")) << log;
      EXPECT_NE(std::string::npos, log.find("zkouška")) << log;
      EXPECT_TRUE(added.empty());
    } else {
      EXPECT_EQ(std::string::npos, log.find("Nový přístroj nelze vytvořit:")) << log;
      ASSERT_EQ(1u, added.size()) << log;
      qk_vinst::CInstrument* made = Named(added[0].c_str());
      ASSERT_NE(nullptr, made);
      EXPECT_EQ(detail, made->PVOwner);
    }
  }
}

TEST_F(Trees, HelpAndTheWindowSwitchActOnTheInstrumentOfTheSelectedElement) {
  // The meter class's own help file, as the help services find it.
  const std::filesystem::path helpDir = host.RunDir / vhelp::kHelpFolder;
  std::filesystem::create_directories(helpDir / "Main" / "core");
  ide_test::WriteFile(helpDir / "Main" / "index.htm", "<html><body>Obsah</body></html>");
  std::filesystem::create_directories(helpDir / "Instruments" / "meter" / "instr");
  ide_test::WriteFile(helpDir / "Instruments" / "meter" / "instr" / "meter.htm", "<html><body>meter</body></html>");
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qk_vinst::CInstrument* level = Named("level_meter");
  ASSERT_NE(nullptr, level);
  Pick(page->Trees[0], trees.VisibilityElement(level));
  Command(qke_com::cmHelpInstruments);
  vhelp::CLegacyDocControl* control = ide->Help->Controls[qke_com::hcComponents];
  ASSERT_NE(nullptr, control);
  EXPECT_EQ("instr/meter.htm", control->LastRequest().Page);
  // The switch gives the meter a window of its own and takes it back.
  ASSERT_FALSE(level->StateFlags & qk_vinst::sfInWindow);
  Command(qke_com::cmToggleWindow);
  EXPECT_TRUE(level->StateFlags & qk_vinst::sfInWindow);
  Pick(page->Trees[0], trees.VisibilityElement(level));
  Command(qke_com::cmToggleWindow);
  EXPECT_FALSE(level->StateFlags & qk_vinst::sfInWindow);
}

TEST_F(Trees, AReplacedSelectorKeepsTheCasesThatBeginWithTheSameInstrument) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  auto* rate = dynamic_cast<qk_vinst::CSelector*>(Timer("rate"));
  ASSERT_NE(nullptr, rate);
  // The edited copy: "slow" goes, "idle" comes, "fast" stays.
  const std::string section =
      "selector rate; timer = clock; case idle = level < 0; fast = level > 50; end_case; end_selector;";
  qk_comp::CLinkBuffer text;
  text.Init(section.data(), qk::DWORD(section.size()));
  qk_vinst::CInstrument* edited = nullptr;
  qk_vinst::TErrorRecord error;
  ASSERT_TRUE(ide->Compiler->ReadInstrumentFromBuffer(error, &text, true, 27, 0, edited)) << error.Message;
  qk_vinst::CInstrument* updated = nullptr;
  ASSERT_TRUE(ide->Compiler->UpdateInstrument(error, 1, rate, edited, updated, 0)) << error.Message;
  qke_com::TNotifyPair replaced{reinterpret_cast<std::uintptr_t>(rate), reinterpret_cast<std::uintptr_t>(updated)};
  ide->Notify(qke_com::ncRenamed, reinterpret_cast<std::uintptr_t>(&replaced));
  // The compiler keeps the old selector until its structures go.
  qk_vinst::DestroyInstrument(edited);
  ide_test::ExpectGoldenText("trees_timing_replaced", Dump(*page->Trees[1]));
  EXPECT_EQ(trees.TimingElement(updated), trees.TimingElement(Named("level_meter"))->Parent()->Parent());
  EXPECT_EQ(nullptr, trees.TimingElement(rate));
}

TEST_F(Trees, TheInformationTreeDescribesTheChosenInstrument) {
  app = host.CopyFixture("information.qk").string();
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* info = page->Trees[2];
  qk_vinst::CInstrument* dial = Named("dial");
  qk_vinst::CInstrument* gauge = Named("gauge");
  ASSERT_TRUE(dial && gauge);
  // Chosen in the visibility tree: the tree turns to the instrument.
  Pick(page->Trees[0], trees.VisibilityElement(dial));
  ASSERT_EQ(dial, trees.InformationInstrument());
  ide->EditorOptions &= ~qke_com::eoSortEditorProcedures;
  Command(qke_com::cmSortProcedures);
  ASSERT_TRUE(ide->EditorOptions & qke_com::eoSortEditorProcedures);
  ide_test::ExpectGoldenText("trees_information_sorted", Dump(*info));
  Command(qke_com::cmSortProcedures);
  ide_test::ExpectGoldenText("trees_information", Dump(*info));
  trees.ShowInformation(gauge);
  ide_test::ExpectGoldenText("trees_information_gauge", Dump(*info));
  // Selecting inside the tree keeps it; a group's open state goes into
  // "opening"; copying a procedure entry puts its text on the clipboard.
  trees.ShowInformation(dial);
  CInstrumentTreeElem* top = static_cast<CInstrumentTreeElem*>(info->Roots()[0].get());
  CInstrumentTreeElem* user = Child(top, "Uživatelské procedury"_cz);
  ASSERT_NE(nullptr, user);
  ASSERT_FALSE(user->Children().empty());
  info->Expand(user, false, true);
  Pick(info, user);
  EXPECT_TRUE(ide->TreeSettings.Opening & (1u << 10));
  CInstrumentTreeElem* procedure = static_cast<CInstrumentTreeElem*>(user->Children()[0].get());
  Pick(info, procedure);
  EXPECT_EQ(dial, trees.InformationInstrument());
  EXPECT_EQ(top, info->Roots()[0].get());
  Command(qke_com::cmCopy);
  char text[1024] = {};
  ASSERT_TRUE(utilkit::GetClipboardText(sizeof text - 1, text));
  EXPECT_EQ(procedure->Text, std::string(text));
  // Deleting the instrument it shows empties it.
  ide->InstrumentServices->DeleteInstrument(dial);
  host.Settle();
  EXPECT_EQ(nullptr, trees.InformationInstrument());
}

// An information entry dragged out is dropped as text into the view under
// the pointer (a text view here); a double click on a procedure entry opens
// the text editor at that procedure of the shown instrument.
TEST_F(Trees, InformationEntriesGoOutAsTextAndAProcedureLeadsToItsSource) {
  app = host.CopyFixture("information.qk").string();
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* info = page->Trees[2];
  qk_vinst::CInstrument* dial = Named("dial");
  ASSERT_NE(nullptr, dial);
  Pick(page->Trees[0], trees.VisibilityElement(dial));
  ASSERT_EQ(dial, trees.InformationInstrument());
  auto* top = static_cast<CInstrumentTreeElem*>(info->Roots()[0].get());
  CInstrumentTreeElem* user = Child(top, "Uživatelské procedury"_cz);
  ASSERT_TRUE(user != nullptr && !user->Children().empty());
  auto* twice = static_cast<CInstrumentTreeElem*>(user->Children()[0].get());
  ASSERT_EQ(0u, twice->Text.find("Twice(")) << twice->Text;

  // A text view over the layout editor takes the drop.
  vdata::CDataView* data = dv_note::InitDataView();
  auto* target = dynamic_cast<dv_note::CTextView*>(data);
  ASSERT_NE(nullptr, target);
  const vcore::TRect interior = ide->InteriorRect();
  target->NewRect(vcore::TRect{interior.x + interior.w / 2, interior.y + 40, 300, 120});
  ide->RegisterFirst(target);
  auto textOf = [&] { return TextOf(target); };
  std::int32_t x = 20, y = 20;
  target->ConvertToAbs(x, y);
  info->ConvertToRel(x, y);
  // Moving sends nothing; the drop gives the text with a blank either side.
  info->DragElement(twice, x, y, false, false);
  EXPECT_EQ("", textOf());
  info->DragElement(twice, x, y, true, false);
  EXPECT_EQ(" " + twice->Text + " ", textOf());
  // Nothing of the application changed.
  EXPECT_EQ(dial, trees.InformationInstrument());
  ide->Forget(target);
  vdata::DoneDataView(data);

  // The double click: page 1 with the cursor on the header of dial's
  // procedure (the structures stay while the text page shows).
  qk_vinst::CInstrument* gauge = Named("gauge");
  ASSERT_NE(nullptr, gauge);
  Pick(info, twice);
  info->Report(vcont::tcSelectionConfirmed);
  host.Settle();
  ASSERT_EQ(qk::DWORD(qke_com::pgText), ide->ActivePage());
  // (Reading the text moves the cursor: the cursor first.)
  auto cursor = [&] { return std::make_pair(ide->SourceView->Line, ide->SourceView->Column); };
  const auto [line, column] = cursor();
  const std::vector<std::string> lines = LinesOf(TextOf(ide->SourceView));
  ASSERT_LT(line, lines.size());
  EXPECT_EQ(lines[line].find("procedure Twice("), column) << lines[line];
  EXPECT_EQ(lines[line].find_first_not_of(' '), column) << lines[line];
  // The nearest instrument header above it is dial's.
  std::string owner;
  for (qk::DWORD i = 0; i < line; ++i)
    if (lines[i].find("control ") != std::string::npos || lines[i].find("meter ") != std::string::npos) owner = lines[i];
  EXPECT_NE(std::string::npos, owner.find("control dial;")) << owner;
  // Another instrument's section: its own procedure, names case-blind;
  // one it lacks moves nothing.
  EXPECT_TRUE(ide->ShowInstrumentSource(gauge, qke_com::kSourceAtProcedure, 1023, " reset "));
  const auto reset = cursor();
  ASSERT_LT(reset.first, lines.size());
  EXPECT_NE(std::string::npos, lines[reset.first].find("procedure Reset(")) << lines[reset.first];
  EXPECT_FALSE(ide->ShowInstrumentSource(gauge, qke_com::kSourceAtProcedure, 1023, "Twice"));
  EXPECT_EQ(reset, cursor());
}

// What the trees lock, the layout editor's click does not select: an
// instrument locked itself and one inside a locked panel; unlocked, the
// click selects it again.
TEST_F(Trees, TheLayoutEditorsClickRefusesWhatTheTreesLocked) {
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qk_vinst::CInstrument* meter = Named("level_meter");
  qk_vinst::CInstrument* other = Named("second_meter");
  qk_vinst::CInstrument* detail = Named("detail");
  qk_vinst::CInstrument* pump = Named("pump_switch");
  ASSERT_TRUE(meter && other && detail && pump);
  auto click = [&](qk_vinst::CInstrument* i) {
    vcore::TRect r{};
    ASSERT_TRUE(qke_lay::RectInWorkArea(editor->WorkArea, i, r)) << i->Name.Text;
    std::int32_t x = 0, y = 0;
    editor->WorkArea->PosInTop(x, y);
    x += r.x + 5, y += r.y + 5;
    vtest::MousePress(ide, x, y, vcore::mbLeft, 0);
    vtest::MouseRelease(ide, x, y, vcore::mbLeft, 0);
    host.Settle();
  };
  // The lock command on an element chosen quietly (a chosen element would
  // mark its instrument in the layout editor, hiding other panels).
  auto lockCommand = [&](qk_vinst::CInstrument* i, qk::DWORD command) {
    page->Trees[0]->Select();
    page->Trees[0]->SelectItem(trees.VisibilityElement(i));
    Command(command);
  };
  for (qk_vinst::CInstrument* locked : {meter, detail}) {
    lockCommand(locked, qke_com::cmLock);
    ASSERT_TRUE(locked->State & qke_tree::kOwnLock) << locked->Name.Text;
  }
  ASSERT_TRUE(pump->State & qke_tree::kInheritedLock);
  click(other);
  ASSERT_EQ(other, editor->Frame->OnlySelected());
  click(meter);
  EXPECT_EQ(other, editor->Frame->OnlySelected());
  click(pump);
  EXPECT_EQ(other, editor->Frame->OnlySelected());
  ASSERT_TRUE(qk_tool::GetViewFromInstr(pump)->IsVisible() && qk_tool::GetViewFromInstr(detail)->IsVisible());
  lockCommand(meter, qke_com::cmUnlock);
  ASSERT_FALSE(meter->State & qke_tree::kOwnLock);
  click(other);
  click(meter);
  EXPECT_EQ(meter, editor->Frame->OnlySelected());
}

TEST_F(Trees, ARightClickWithTheMenuOptionOpensTheObjectMenuAndKeepsTheInformation) {
  app = host.CopyFixture("information.qk").string();
  Open();
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  CInstrumentTreeViewer* vis = page->Trees[0];
  qk_vinst::CInstrument* dial = Named("dial");
  qk_vinst::CInstrument* gauge = Named("gauge");
  ASSERT_TRUE(dial && gauge);
  Pick(vis, trees.VisibilityElement(dial));
  ASSERT_EQ(dial, trees.InformationInstrument());
  ide->EditorOptions |= qke_com::eoMenuAboveTrees;
  host.ScriptMessageBoxes({"0"});
  host.BeginCapture();
  vis->SelectItem(trees.VisibilityElement(gauge));
  vis->Report(vcont::tcContextClick);
  host.Settle();
  const std::string asked = host.EndCapture();
  EXPECT_NE(std::string::npos, asked.find("menu at")) << asked;
  EXPECT_EQ(dial, trees.InformationInstrument());
  // Without the option a plain selection turns the tree to the instrument.
  ide->EditorOptions &= ~qke_com::eoMenuAboveTrees;
  vis->SelectItem(trees.VisibilityElement(gauge), true);
  host.Settle();
  EXPECT_EQ(gauge, trees.InformationInstrument());
}
}  // namespace
