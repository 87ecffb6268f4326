// The instrument palette window in the development environment: its trees,
// the icons at 40 and 20 pixels with and without labels, the procedure tab
// and a class's own page against golden pictures; the bubble after five
// ticks; copying procedure lines; a meter dragged from the palette onto
// the fixture's panel in the layout editor and the regenerated source; the
// window's state through section "instruments palette" and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "golden_files.h"
#include "layout_fixture.h"
#include "palette_fixture.h"
#include "qk_pal/palette_node.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_tool/ide_settings.h"
#include "qke_com/help_services.h"
#include "qke_com/icons.h"
#include "qke_com/instrument_services.h"
#include "qke_main/settings.h"
#include "qke_pal/palette_settings.h"
#include "qke_pal/palette_window.h"
#include "qke_pal/procedure_lines.h"
#include "utilkit/clipboard.h"
#include "views/vhelp.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace palette_window_tests {

using layout_tests::CInstrument;
using qke_pal::CPaletteWindow;
using qke_pal::INT;

std::string Utf8(const std::string& cp1250) { return w32::Cp1250ToUtf8(cp1250.c_str()); }

class PaletteWindow : public layout_tests::LayoutEditor {
 protected:
  void SetUp() override {
    palette_fixture::UsePaletteClasses(host);
    LayoutEditor::SetUp();
    if (HasFatalFailure()) return;
    window = qke_pal::CreatePaletteWindow(ide);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(window, ide->PaletteWindow);
    window->NewRect(kRect);
    view::PBackground->RegisterFirst(window);
    host.Settle();
  }
  void TearDown() override {
    if (window != nullptr) {
      view::PBackground->Forget(window);
      qke_pal::DisposePaletteWindow(ide);
      EXPECT_EQ(nullptr, ide->PaletteWindow);
    }
    LayoutEditor::TearDown();
  }
  // The palette's position of a class (-1 when it has none).
  std::int32_t ItemOf(const char* name) {
    for (std::size_t i = 0; i < window->Palette.Items.size(); ++i)
      if (window->Palette.Items[i].Visible && window->Palette.Items[i].Text == name) return std::int32_t(i);
    return -1;
  }
  // A point of the palette in the palette window's frame coordinates.
  void PaletteAt(std::int32_t position, std::int32_t& x, std::int32_t& y) {
    vcore::TRect r;
    ASSERT_TRUE(window->Palette.GetItemRect(position, r));
    x = r.x + r.w / 2;
    y = r.y + r.h / 2;
    window->Palette.ConvertToAbs(x, y);
    x -= window->Rect.x;
    y -= window->Rect.y;
  }
  // Selects the tree node reached by the texts (UTF-8) from the top level.
  qke_pal::CPaletteTreeElem* SelectPath(const std::vector<std::string>& path) {
    const auto* list = &window->Tree.Roots();
    qke_pal::CPaletteTreeElem* at = nullptr;
    for (const std::string& text : path) {
      at = nullptr;
      for (const auto& e : *list)
        if (Utf8(e->Text) == text) at = static_cast<qke_pal::CPaletteTreeElem*>(e.get());
      if (at == nullptr) return nullptr;
      window->Tree.Expand(at, false, false);
      list = &at->Children();
    }
    window->Tree.SelectItem(at);
    window->NodeSelected();
    host.Settle();
    return at;
  }
  QImage Picture() { return vtest::WindowImage(window); }
  // How many instruments lie below the owner, at any depth.
  static std::size_t AllInstruments(CInstrument* owner) {
    std::size_t n = 0;
    for (CInstrument* c : InstrumentsOf(owner)) n += 1 + AllInstruments(c);
    return n;
  }

  static constexpr vcore::TRect kRect{640, 420, 560, 420};
  CPaletteWindow* window = nullptr;
};

TEST_F(PaletteWindow, TreesAndIconsLookAsTheirGoldens) {
  // Built with the category tree, its second node ("Ploché přístroje")
  // selected and the icons at 40 pixels with labels.
  ASSERT_NE(nullptr, window->SelectedNode);
  EXPECT_EQ("Ploché přístroje", Utf8(window->SelectedNode->Text));
  EXPECT_FALSE(window->Palette.SmallIcons);
  EXPECT_TRUE(window->Palette.ShowText());
  ExpectGolden("palette_categories_40", Picture(), 8, 0.01);
  // The tool box's buttons and hints.
  const struct {
    std::uint32_t command;
    const char* hint;
  } tools[] = {{qke_pal::cmToggleIconSize, "Přepne velikost zobrazených ikon"},
               {qke_pal::cmToggleLabels, "Přepne zobrazení popisek ikon"},
               {qke_pal::cmSortProcedureNames, "Přepne abecední řazení jmen procedur"}};
  for (const auto& t : tools) {
    const vtool::CToolButton* b = window->Tools.FindTool(t.command);
    ASSERT_NE(nullptr, b) << t.command;
    EXPECT_EQ(t.hint, Utf8(b->HelpText()));
  }
  struct View {
    const char* golden;
    std::uint32_t command;
    bool small, labels;
  } views[] = {
      {"palette_categories_20", qke_pal::cmToggleIconSize, true, true},
      {"palette_categories_20_plain", qke_pal::cmToggleLabels, true, false},
      {"palette_categories_40_plain", qke_pal::cmToggleIconSize, false, false},
  };
  for (const View& v : views) {
    view::CEventHandler::Send(window, vcore::evCommand, v.command);
    host.Settle();
    EXPECT_EQ(v.small, window->Palette.SmallIcons) << v.golden;
    EXPECT_EQ(v.labels, window->Palette.ShowText()) << v.golden;
    EXPECT_EQ(v.labels, window->Tools.IsChecked(qke_pal::cmToggleLabels)) << v.golden;
    EXPECT_EQ(v.small ? qke_bmp::piToggleTo40 : qke_bmp::piToggleTo20,
              window->Tools.FindTool(qke_pal::cmToggleIconSize)->Icon)
        << v.golden;
    ExpectGolden(v.golden, Picture(), 8, 0.01);
  }
  // The library tree from the selector: "Knihovny přístrojů" selected,
  // then the library of the basic instruments.
  view::CEventHandler::Send(window, vcore::evCommand, qke_pal::cmToggleLabels);
  window->Selector.SetSel(qke_pal::kSelectorLibraries - 1);
  window->SetTree(qke_pal::kSelectorLibraries);
  host.Settle();
  ASSERT_NE(nullptr, window->SelectedNode);
  EXPECT_EQ("Knihovny přístrojů", Utf8(window->SelectedNode->Text));
  ASSERT_FALSE(window->SelectedNode->Children().empty());
  window->Tree.SelectItem(window->SelectedNode->Children().front().get());
  window->NodeSelected();
  host.Settle();
  EXPECT_NE(-1, ItemOf("meter"));
  EXPECT_EQ(-1, ItemOf("panel"));
  ExpectGolden("palette_libraries", Picture(), 8, 0.01);
}

TEST_F(PaletteWindow, AClassShowsItsProceduresAndItsOwnPageInPlaceOfTheIcons) {
  ASSERT_NE(nullptr, SelectPath({"Ploché přístroje", "Zobrazování"}));
  // A class without its own page: the procedures, the icons stay.
  const std::int32_t indicator = ItemOf("indicator");
  ASSERT_GE(indicator, 0);
  window->Palette.SetSelected(indicator, true);
  host.Settle();
  EXPECT_EQ(window->Palette.Items[std::size_t(indicator)].Id, window->CurrentClass);
  EXPECT_EQ(nullptr, window->ClassPage);
  const std::vector<std::string> native = window->NativeList.Lines();
  ASSERT_FALSE(native.empty());
  EXPECT_FALSE(window->EventList.Lines().empty());
  ExpectGolden("palette_procedures", Picture(), 8, 0.01);

  // A class with its own page, selected in the tree: the page replaces
  // the icons; a class without one brings them back.
  const auto child = [](qke_pal::CPaletteTreeElem* node, const char* name) -> qke_pal::CPaletteTreeElem* {
    if (node != nullptr)
      for (const auto& c : node->Children())
        if (c->Text == name) return static_cast<qke_pal::CPaletteTreeElem*>(c.get());
    return nullptr;
  };
  // (The control's page draws its variants live, as samples of the class.)
  qke_pal::CPaletteTreeElem* meter =
      child(SelectPath({"Ploché přístroje", "Ovládání a řízení", "Spojité"}), "control");
  qke_pal::CPaletteTreeElem* plain = child(SelectPath({"Ploché přístroje", "Zobrazování", "Binární"}), "indicator");
  ASSERT_NE(nullptr, meter);
  ASSERT_NE(nullptr, plain);
  window->Tree.SelectItem(meter);
  window->NodeSelected();
  host.Settle();
  ASSERT_NE(nullptr, window->ClassPage);
  EXPECT_FALSE(window->Palette.IsVisible());
  EXPECT_EQ(static_cast<view::CView*>(window->ClassPage), window->UpDown.FirstPane);
  // The page draws its variants one at a time in idle time; here all at
  // once, for the picture.
  auto* container = dynamic_cast<qk_pal::CThumbnailContainer*>(window->ClassPage);
  ASSERT_NE(nullptr, container);
  ASSERT_NE(nullptr, container->View());
  container->View()->StopPrepare();
  for (qk::DWORD i = 0; i < container->View()->GetElemCount(); ++i) container->View()->PrepareElem(INT(i));
  container->View()->InvalidateView();
  host.Settle();
  ExpectGolden("palette_class_page", Picture(), 8, 0.01);
  window->Tree.SelectItem(plain);
  window->NodeSelected();
  host.Settle();
  EXPECT_EQ(nullptr, window->ClassPage);
  EXPECT_TRUE(window->Palette.IsVisible());
  EXPECT_EQ(static_cast<view::CView*>(&window->Palette), window->UpDown.FirstPane);
}

TEST_F(PaletteWindow, F1OpensTheShownClasssPageAndFromTheNativeProceduresItsProcedures) {
  // The class's help (the folder that stands for meter.chm).
  const std::filesystem::path help = host.RunDir / vhelp::kHelpFolder / "Instruments" / "meter" / "instr";
  std::filesystem::create_directories(help);
  ide_test::WriteFile(help / "meter.htm", "<html><body>meter</body></html>");
  ASSERT_NE(nullptr, SelectPath({"Ploché přístroje", "Zobrazování"}));
  const std::int32_t meter = ItemOf("meter");
  ASSERT_GE(meter, 0);
  window->Palette.SetSelected(meter, true);
  window->Palette.Select();
  host.Settle();
  const auto page = [&] {
    vhelp::CLegacyDocControl* c = ide->Help->Controls[qke_com::hcComponents];
    return c != nullptr ? c->LastRequest().Page : std::string();
  };
  vtest::KeyPress(window, vcore::VK_F1, 0);
  host.Settle();
  EXPECT_EQ("instr/meter.htm", page());
  window->NativeList.Select();
  vtest::KeyPress(window, vcore::VK_F1, 0);
  host.Settle();
  EXPECT_EQ("instr/meter.htm#procNative", page());
}

TEST_F(PaletteWindow, CopyingALineWritesRealForNumberAndCopyingAllLinesDoesNot) {
  // The probe's procedures, and a line of the older spelling of the
  // number type that the copies must change.
  ASSERT_NE(nullptr, SelectPath({"Ploché přístroje", "Ostatní"}));
  window->Palette.SetSelected(ItemOf("probe"), true);
  host.Settle();
  ASSERT_FALSE(window->NativeList.Lines().empty());
  window->NativeList.Append(nullptr, "SetLimit( Limit : number; var Old : number )", nullptr, nullptr, nullptr,
                            vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false);
  window->NativeList.TreeUpdated();
  const std::vector<std::string> lines = window->NativeList.Lines();
  const std::size_t withNumber = lines.size() - 1;
  window->NativeList.SelectItem(window->NativeList.Roots()[withNumber].get());
  // Ctrl+C on the list: the line with "real".
  window->NativeList.Select();
  vtest::KeyPress(window, 'C', qke_pal::kCtrlC, vcore::kcCtrl);
  host.Settle();
  char text[512] = {};
  ASSERT_TRUE(utilkit::GetClipboardText(sizeof text - 1, text));
  EXPECT_EQ(qke_pal::LineForCopy(lines[withNumber]), text);
  EXPECT_EQ(std::string::npos, std::string(text).find("number"));
  // Ctrl+B: every line as it stands, each with CR LF.
  vtest::KeyPress(window, 'B', qke_pal::kCtrlB, vcore::kcCtrl);
  host.Settle();
  void* block = nullptr;
  qk::DWORD length = 0;
  ASSERT_TRUE(utilkit::GetClipboardTextAlloc(block, length));
  const std::string all(static_cast<const char*>(block), length);
  std::free(block);
  EXPECT_EQ(qke_pal::AllLinesForCopy(lines), all);
  EXPECT_NE(std::string::npos, all.find("number"));
}

TEST_F(PaletteWindow, TheBubbleComesAfterFiveTicksAndNotTwiceForOneDescription) {
  ASSERT_NE(nullptr, SelectPath({"Ploché přístroje", "Zobrazování"}));
  const std::int32_t indicator = ItemOf("indicator");
  ASSERT_GE(indicator, 0);
  std::int32_t x = 0, y = 0;
  PaletteAt(indicator, x, y);
  vtest::MouseMove(window, x, y);
  EXPECT_EQ(qke_pal::bpWaiting, window->Palette.Bubble.Phase);
  EXPECT_EQ(nullptr, window->Palette.BubbleView);
  // Four ticks wait, the fifth shows it.
  for (int i = 0; i < qke_pal::kBubbleWaitTicks - 1; ++i) window->Palette.BubbleTick();
  EXPECT_EQ(nullptr, window->Palette.BubbleView);
  window->Palette.BubbleTick();
  ASSERT_NE(nullptr, window->Palette.BubbleView);
  EXPECT_STREQ(window->Palette.Bubble.LastShown.c_str(), window->Palette.BubbleView->Text());
  // Off the item: gone at the next tick; back on it: not shown again.
  vcore::SetMouseXY(window->Rect.x + 1, window->Rect.y + 1);
  window->Palette.BubbleTick();
  EXPECT_EQ(nullptr, window->Palette.BubbleView);
  vtest::MouseMove(window, x + 1, y);
  EXPECT_EQ(qke_pal::bpIdle, window->Palette.Bubble.Phase);
  // The real timer runs the wait on its own for another class.
  const std::int32_t other = ItemOf("multi_label");
  ASSERT_GE(other, 0);
  PaletteAt(other, x, y);
  vtest::MouseMove(window, x, y);
  EXPECT_TRUE(ide_test::PumpUntil([&] { return window->Palette.BubbleView != nullptr; }, 3000));
  // A press in the palette takes it away.
  vtest::Click(window, x, y);
  EXPECT_EQ(nullptr, window->Palette.BubbleView);
}

TEST_F(PaletteWindow, AMeterDraggedOntoThePanelIsMadeThereAndInTheSource) {
  ide->LayoutSettings.GridStepX = ide->LayoutSettings.GridStepY = 10;
  ide->EditorOptions |= qke_com::eoDropIntoPanel;
  ASSERT_NE(nullptr, SelectPath({"Ploché přístroje", "Zobrazování"}));
  const std::int32_t meter = ItemOf("meter");
  ASSERT_GE(meter, 0);
  std::int32_t x = 0, y = 0;
  PaletteAt(meter, x, y);
  // The target: a work-area point over "main", in the palette window's
  // frame coordinates.
  INT tx = 0, ty = 0;
  editor->WorkArea->PosInTop(tx, ty);
  tx += ide->Rect.x + 33 - window->Rect.x;
  ty += ide->Rect.y + 57 - window->Rect.y;
  CInstrument* main = Named("main");
  ASSERT_NE(nullptr, main);
  const std::size_t before = InstrumentsOf(main).size();
  vtest::MousePress(window, x, y);
  vtest::MouseMove(window, x + 20, y, vcore::mbLeft);
  vtest::MouseMove(window, tx, ty, vcore::mbLeft);
  vtest::MouseRelease(window, tx, ty);
  host.Settle();
  std::vector<CInstrument*> after = InstrumentsOf(main);
  ASSERT_EQ(before + 1, after.size());
  CInstrument* made = after.back();
  EXPECT_EQ(window->Palette.Items[std::size_t(meter)].Id, made->ClassHandle);
  const std::string name = made->Name.Text;
  // The meter's node of the class tree dragged as well, a little lower.
  qke_pal::CPaletteTreeElem* leaf = SelectPath({"Ploché přístroje", "Zobrazování", "Spojité"});
  ASSERT_NE(nullptr, leaf);
  vcont::CTreeViewerTreeElem* node = leaf->Children().front().get();
  ASSERT_EQ("meter", node->Text);
  vcore::TRect row;
  ASSERT_TRUE(window->Tree.GetItemRect(node, vcont::CTreeViewerPane::erLabel, row));
  std::int32_t nx = row.x + row.w / 2, ny = row.y + row.h / 2;
  window->Tree.ConvertToAbs(nx, ny);
  nx -= window->Rect.x;
  ny -= window->Rect.y;
  vtest::MousePress(window, nx, ny);
  vtest::MouseMove(window, nx + 20, ny, vcore::mbLeft);
  vtest::MouseMove(window, tx + 20, ty + 20, vcore::mbLeft);
  vtest::MouseRelease(window, tx + 20, ty + 20);
  host.Settle();
  after = InstrumentsOf(main);
  ASSERT_EQ(before + 2, after.size());
  const std::string second = after.back()->Name.Text;
  const std::string source = Regenerated();
  EXPECT_TRUE(Holds(source, "meter " + name)) << source;
  EXPECT_TRUE(Holds(source, "meter " + second)) << source;
  EXPECT_TRUE(Holds(source, "position = 30, 60")) << source;
  EXPECT_TRUE(Holds(source, "position = 50, 80")) << source;

  // A class of flags 0xE1000000 ("system") is no draggable item, and a
  // drag of it made anyway is refused.
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  main = Named("main");
  ASSERT_NE(nullptr, main);
  ASSERT_NE(nullptr, SelectPath({"Systémové přístroje"}));
  const std::int32_t system = ItemOf("system");
  ASSERT_GE(system, 0);
  EXPECT_EQ(0xE1000000u, window->Palette.FlagsOf(window->Palette.Items[std::size_t(system)].Id));
  EXPECT_EQ(0u, window->Palette.Items[std::size_t(system)].Flags & vdlg::pfDraggable);
  const std::size_t count = InstrumentsOf(main).size();
  window->DragClass(window->Palette.Items[std::size_t(system)].Id, tx + window->Rect.x, ty + window->Rect.y, true);
  host.Settle();
  EXPECT_EQ(count, InstrumentsOf(main).size());
}

}  // namespace palette_window_tests

namespace palette_window_tests {

// Command 3050 and the window's state through the settings store.
class PaletteWindowState : public PaletteWindow {
 protected:
  // A new palette window of the environment's in place of the fixture's
  // (one window at a time shows the class table's pages).
  CPaletteWindow* NewWindow() {
    if (window != nullptr) {
      view::PBackground->Forget(window);
      qke_pal::DisposePaletteWindow(ide);
      window = nullptr;
    }
    return qke_pal::CreatePaletteWindow(ide);
  }
  static void End(CPaletteWindow* w) {
    w->Done();
    delete w;
  }
};

TEST_F(PaletteWindowState, EveryKeyWrittenAndReadBackRestoresANewPalette) {
  // The window changed in every part its state keeps.
  window->Palette.ToggleView(qke_pal::cmToggleIconSize);
  window->Palette.ToggleView(qke_pal::cmToggleLabels);
  window->Palette.SetSpares(11, 7);
  window->UpDown.Ratio = 0.6;
  window->LeftRight.Ratio = 0.4;
  window->Selector.SetSel(qke_pal::kSelectorLibraries - 1);
  window->SetTree(qke_pal::kSelectorLibraries);
  window->Tree.SelectItem(window->Tree.Roots()[1]->Children()[1].get());  // the test library
  window->NodeSelected();
  window->ProcedureTab.SelectTab(1);
  window->NewRect(vcore::TRect{100, 120, 500, 380});
  qke_pal::TPaletteState saved;
  qke_pal::SavePaletteState(ide, saved);
  EXPECT_EQ(0x0202u, saved.OpenedItems);
  EXPECT_EQ(qke_pal::psSmallIcons | qke_pal::psToolBar, saved.Flags);

  // Written into the store of the host's QK_HOME and read back.
  qk_tool::CIDERegistryScanner store;
  ASSERT_TRUE(store.Init());
  qke_pal::WritePaletteState(&store, saved);
  store.Done();
  ASSERT_TRUE(store.Init());
  qke_pal::TPaletteState read;
  qke_pal::ReadPaletteState(&store, read);
  store.Done();

  CPaletteWindow* other = NewWindow();
  other->RestoreState(read);
  qke_pal::TPaletteState again;
  other->SaveState(again);
  EXPECT_EQ((std::vector<std::int32_t>{100, 120, 500, 380}),
            (std::vector<std::int32_t>{again.Rect.x, again.Rect.y, again.Rect.w, again.Rect.h}));
  EXPECT_EQ(saved.Flags, again.Flags);
  EXPECT_EQ(11, again.SpareWidth);
  EXPECT_EQ(7, again.SpareDepth);
  EXPECT_DOUBLE_EQ(0.6, again.UpDownRatio);
  EXPECT_DOUBLE_EQ(0.4, again.LeftRightRatio);
  EXPECT_EQ(2, again.ActiveTab);
  EXPECT_EQ(qke_pal::atLibraryTree, again.ActiveTree);
  EXPECT_EQ(0x0202u, again.OpenedItems);
  ASSERT_NE(nullptr, other->SelectedNode);
  EXPECT_EQ("Zkušební knihovna editorů", Utf8(other->SelectedNode->Text));
  EXPECT_NE(-1, [&] {
    for (std::size_t i = 0; i < other->Palette.Items.size(); ++i)
      if (other->Palette.Items[i].Visible && other->Palette.Items[i].Text == "probe") return int(i);
    return -1;
  }());
  EXPECT_TRUE(other->Palette.SmallIcons);
  EXPECT_FALSE(other->Palette.ShowText());
  End(other);
}

TEST_F(PaletteWindowState, AnOffScreenRectangleComesBackAndAStalePathStopsAtTheDeepestNode) {
  std::int32_t wx = 0, wy = 0, ww = 0, wh = 0;
  vgr::GetWorkArea(wx, wy, ww, wh);
  qke_pal::TPaletteState s;
  s.Rect = vcore::TRect{wx + ww + 300, wy + wh + 200, 400, 300};
  // "Ploché přístroje", then a ninth child it does not have.
  s.OpenedItems = 0x0902;
  CPaletteWindow* other = NewWindow();
  other->RestoreState(s);
  EXPECT_EQ(wx + ww - 400, other->Rect.x);
  EXPECT_EQ(wy + wh - 300, other->Rect.y);
  ASSERT_NE(nullptr, other->SelectedNode);
  EXPECT_EQ("Zobrazování", Utf8(other->SelectedNode->Text));
  EXPECT_EQ("Ploché přístroje", Utf8(other->SelectedNode->Parent()->Text));
  End(other);
}

TEST_F(PaletteWindowState, Command3050ShowsThePaletteWithTheSavedRecordAndHidesIt) {
  NewWindow();
  qke_pal::DisposePaletteWindow(ide);
  qke_main::TPaletteSettings& record = ide->Settings.Palette;
  record.Rect.Init(300, 200, 450, 350);
  record.Flags = qke_main::plStayOnTop | qke_main::plToolBar;  // labels off
  record.ActiveTree = qke_pal::kSelectorLibraries;
  record.OpenedItems = 0x0102;
  ide->State |= qke_com::stPaletteRectPending;
  const auto command = [&] {
    view::CEventHandler::Send(ide, vcore::evCommand, qke_com::cmPalette);
    host.Settle();
  };
  command();
  auto* shown = dynamic_cast<CPaletteWindow*>(ide->PaletteWindow);
  ASSERT_NE(nullptr, shown);
  EXPECT_NE(0u, ide->State & qke_com::stPaletteShown);
  EXPECT_EQ(0u, ide->State & qke_com::stPaletteRectPending);
  EXPECT_EQ(qk_main::PBackground, shown->Owner);
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_EQ((std::vector<std::int32_t>{300, 200, 450, 350}),
            (std::vector<std::int32_t>{shown->Rect.x, shown->Rect.y, shown->Rect.w, shown->Rect.h}));
  EXPECT_FALSE(shown->Palette.ShowText());
  EXPECT_EQ(qke_pal::kSelectorLibraries, shown->TreeChoice);
  // Collected back into the record: the window's state.
  qke_main::TPaletteSettings collected;
  qke_pal::CollectPaletteSettings(ide, collected);
  EXPECT_EQ(300, collected.Rect.x);
  EXPECT_EQ(record.Flags, collected.Flags);
  EXPECT_EQ(0x0102u, collected.OpenedItems);
  ASSERT_NE(nullptr, ide->WindowMenu);
  EXPECT_TRUE(ide->WindowMenu->IsChecked(qke_com::cmPalette));
  // The second command hides it (and a bubble it shows); the third shows
  // the same window again.
  shown->Palette.Bubble.Phase = qke_pal::bpWaiting;
  command();
  EXPECT_EQ(qke_pal::bpIdle, shown->Palette.Bubble.Phase);
  EXPECT_FALSE(ide->WindowMenu->IsChecked(qke_com::cmPalette));
  EXPECT_EQ(0u, ide->State & qke_com::stPaletteShown);
  EXPECT_EQ(nullptr, shown->Owner);
  EXPECT_FALSE(shown->IsVisible());
  command();
  EXPECT_EQ(shown, ide->PaletteWindow);
  EXPECT_TRUE(shown->IsVisible());
  // The close request asks the environment to hide it.
  view::CEventHandler::Send(shown, vcore::evCommand, qke_pal::cmCloseRequest);
  host.Settle();
  EXPECT_EQ(0u, ide->State & qke_com::stPaletteShown);
  EXPECT_EQ(shown, ide->PaletteWindow);
  qke_pal::DisposePaletteWindow(ide);
}

}  // namespace palette_window_tests

namespace palette_window_tests {

// A right press at the centre of a view's rectangle (its owner's
// coordinates) in the palette window.
void RightPress(CPaletteWindow* window, view::CView* within, vcore::TRect r) {
  std::int32_t x = r.x + r.w / 2, y = r.y + r.h / 2;
  within->ConvertToAbs(x, y);
  vtest::Click(window, x - window->Rect.x, y - window->Rect.y, vcore::mbRight);
}

TEST_F(PaletteWindow, ThePopUpMenusRunTheirCommandsAndAClassThatCannotBeInsertedHasNone) {
  ASSERT_NE(nullptr, SelectPath({"Systémové přístroje"}));
  // One answer: the press on "system" (not insertable) must leave it to
  // the press on "panel", whose 3066 shows the class in the tree.
  host.ScriptDialogs({"3066", "cancel"});
  vcore::TRect r;
  ASSERT_TRUE(window->Palette.GetItemRect(ItemOf("system"), r));
  RightPress(window, &window->Palette, r);
  host.Settle();
  ASSERT_TRUE(window->Palette.GetItemRect(ItemOf("panel"), r));
  RightPress(window, &window->Palette, r);
  host.Settle();
  const auto* node = static_cast<const qke_pal::CPaletteTreeElem*>(window->Tree.GetSelectedItem());
  ASSERT_NE(nullptr, node);
  EXPECT_EQ("panel", node->Text);
  EXPECT_NE(0u, node->Flags & qke_pal::tfClass);

  // 3064 on "meter" inserts a meter into the application.
  const std::size_t before = AllInstruments(editor->WorkArea);
  ASSERT_NE(nullptr, SelectPath({"Ploché přístroje", "Zobrazování", "Spojité"}));
  host.ScriptDialogs({"3064"});
  ASSERT_TRUE(window->Palette.GetItemRect(ItemOf("meter"), r));
  RightPress(window, &window->Palette, r);
  host.Settle();
  EXPECT_EQ(before + 1, AllInstruments(editor->WorkArea));

  // Menu 16 on a procedure line: 210 copies it with "real".
  ASSERT_NE(nullptr, SelectPath({"Ploché přístroje", "Ostatní"}));
  window->Palette.SetSelected(ItemOf("probe"), true);
  auto* line = window->NativeList.Append(nullptr, "Set( Value : number )", nullptr, nullptr, nullptr,
                                         vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false);
  window->NativeList.TreeUpdated();
  window->NativeList.SelectItem(line);
  host.Settle();
  host.ScriptDialogs({"210"});
  ASSERT_TRUE(window->NativeList.GetItemRect(line, vcont::CTreeViewerPane::erLabel, r));
  RightPress(window, &window->NativeList, r);
  host.Settle();
  char text[128] = {};
  ASSERT_TRUE(utilkit::GetClipboardText(sizeof text - 1, text));
  EXPECT_STREQ("Set( Value : real )", text);
}

}  // namespace palette_window_tests

namespace palette_window_tests {

// A window that keeps the texts dropped on it.
class CDropSink : public vwin::CWindow {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evDragDrop && e->Info == vcore::ddTextDropped && e->Data != nullptr) {
      dropped.push_back(static_cast<const char*>(e->Data));
      StopEvent(e);
      return;
    }
    vwin::CWindow::ReceiveEvent(e);
  }
  std::vector<std::string> dropped;
};

TEST_F(PaletteWindow, AProcedureLineDraggedOutDropsItsTextWithRealForNumber) {
  CDropSink sink;
  sink.Init(vcore::TRect{40, 600, 300, 200}, vwin::wsFrame, "");
  view::PBackground->RegisterFirst(&sink);
  ASSERT_NE(nullptr, SelectPath({"Ploché přístroje", "Ostatní"}));
  window->Palette.SetSelected(ItemOf("probe"), true);
  auto* line = window->NativeList.Append(nullptr, "Set( Value : number )", nullptr, nullptr, nullptr,
                                         vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false);
  line->Flags |= vcont::tfDraggable;
  window->NativeList.TreeUpdated();
  window->NativeList.SelectItem(line);
  host.Settle();
  vcore::TRect r;
  ASSERT_TRUE(window->NativeList.GetItemRect(line, vcont::CTreeViewerPane::erLabel, r));
  std::int32_t x = r.x + r.w / 2, y = r.y + r.h / 2;
  window->NativeList.ConvertToAbs(x, y);
  x -= window->Rect.x;
  y -= window->Rect.y;
  // Over the sink (screen 140, 700) in the palette window's coordinates.
  const std::int32_t sx = 140 - window->Rect.x, sy = 700 - window->Rect.y;
  vtest::MousePress(window, x, y);
  vtest::MouseMove(window, x + 20, y, vcore::mbLeft);
  vtest::MouseMove(window, sx, sy, vcore::mbLeft);
  EXPECT_TRUE(sink.dropped.empty());  // nothing before the release
  vtest::MouseRelease(window, sx, sy);
  host.Settle();
  EXPECT_EQ((std::vector<std::string>{" Set( Value : real ) "}), sink.dropped);
  view::PBackground->Forget(&sink);
  sink.Done();
}

}  // namespace palette_window_tests

namespace palette_window_tests {

TEST_F(PaletteWindowState, AScanOfTheLibrariesMakesTheShownPaletteAnewWithItsState) {
  NewWindow();
  qke_pal::DisposePaletteWindow(ide);
  view::CEventHandler::Send(ide, vcore::evCommand, qke_com::cmPalette);
  host.Settle();
  auto* before = dynamic_cast<CPaletteWindow*>(ide->PaletteWindow);
  ASSERT_NE(nullptr, before);
  before->Palette.ToggleView(qke_pal::cmToggleIconSize);
  before->NewRect(vcore::TRect{150, 160, 480, 360});
  ide->PostCommand(qke_com::cmReconfigureInstruments, 0);
  host.Settle();
  auto* after = dynamic_cast<CPaletteWindow*>(ide->PaletteWindow);
  ASSERT_NE(nullptr, after);
  EXPECT_NE(0u, ide->State & qke_com::stPaletteShown);
  EXPECT_EQ(qk_main::PBackground, after->Owner);
  EXPECT_TRUE(after->IsVisible());
  EXPECT_TRUE(after->Palette.SmallIcons);
  EXPECT_EQ((std::vector<std::int32_t>{150, 160, 480, 360}),
            (std::vector<std::int32_t>{after->Rect.x, after->Rect.y, after->Rect.w, after->Rect.h}));
  // Its classes are those of the new table.
  ASSERT_FALSE(after->Palette.Items.empty());
  for (const vdlg::TPaletteItem& item : after->Palette.Items)
    EXPECT_NE(nullptr, ide->InstrumentServices->Entry(qk::DWORD(item.Id))) << item.Text;
  qke_pal::DisposePaletteWindow(ide);
}

}  // namespace palette_window_tests
