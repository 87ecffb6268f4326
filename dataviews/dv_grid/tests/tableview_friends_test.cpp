// The friend views of a table in a window of its own: the menu bar's tree
// and first state as golden dumps, the tool box's rows and first state,
// the status bar's fields, and the enabling of Cut, Copy, Paste, Sort and
// Series by SetToolBar.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "dv_grid/status.h"
#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "qk/cp1250.h"
#include "utilkit/storage_new.h"
#include "views/vini.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "views/view.h"
#include "w32/clipboard.h"

namespace dv_grid_friends {

using namespace qk::literals;

using dv_grid::CTableView;

// Builds table views without a real window around them, has them create their menu bar, tool box
// and status bar, and compares the result with golden dumps or with direct queries. The menu bar
// and tool box take their first state from the ini settings, the clipboard and the view's own
// fields, so the tests set those up before calling the InitFriend methods. Later changes reach the
// existing friends through SetToolBar, CreateTitle or ClearAllLayers. Ini settings and clipboard
// are shared by the whole process, which is why the fixture resets both before a test.
constexpr vdata::TRect kRect{0, 0, 600, 280};
constexpr char kSection[] = "qk_setup";
constexpr char kReadOnly[] = "dv_read_only";
constexpr char kOtherKey[] = "dv_other";

// One line an item: depth, text, shortcut, mnemonic, command and the
// states; "-" for a separator.
void Dump(const view::CAbstractMenu& menu, int depth, std::string& out) {
  // Walks the items depth first, so a submenu's lines follow directly below its own item, indented
  // two spaces further. An item at depth 2 starts with four spaces.
  for (const view::TMenuItemRec& item : menu.Items()) {
    out += std::string(std::size_t(depth) * 2, ' ');
    // The indent is already written here, so a separator shows its depth too. Its other fields are
    // left out of the dump.
    if (item.Flags & view::misLine) {
      out += "-\n";
      continue;
    }
    // snprintf cuts a line longer than the buffer, and such a line would lose its newline as well.
    char line[512];
    std::snprintf(line, sizeof line, "%s | %s | %d | %u%s%s\n", item.Text.c_str(), item.Shortcut.c_str(),
                  item.Mnemonic, item.Command, (item.Flags & view::misDisabled) ? " disabled" : "",
                  (item.Flags & view::misChecked) ? " checked" : "");
    out += line;
    if (item.Sub) Dump(*item.Sub, depth + 1, out);
  }
}

// The same text serves the golden files and the comparisons of two bars within a test, so a change
// of the format changes the golden files too.
std::string MenuDump(view::CMenuBar& bar) {
  std::string out;
  Dump(bar, 0, out);
  return out;
}

void ExpectMenuGolden(const std::string& name, view::CMenuBar& bar) {
  const std::string text = MenuDump(bar);
  gridtest::ExpectGolden(name, gridtest::TBytes(text.begin(), text.end()));
}

// The return type has to stay void, because ASSERT_TRUE leaves the function with a plain return.
void EmptyTheClipboard() {
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  w32::EmptyClipboard();
  w32::CloseClipboard();
}

void PutText(const char* text) {
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  w32::EmptyClipboard();
  // The count includes the terminating zero, which CF_TEXT needs to mark the end of the text: "x"
  // takes 2 bytes.
  const std::size_t n = std::strlen(text) + 1;
  w32::HGLOBAL mem = w32::GlobalAlloc(0, n);
  std::memcpy(w32::GlobalLock(mem), text, n);
  w32::GlobalUnlock(mem);
  // After a successful call the memory belongs to the clipboard, so it is not freed here.
  w32::SetClipboardData(w32::CF_TEXT, mem);
  w32::CloseClipboard();
}

// Gives a test a known start: neither ini key set and an empty clipboard. A test that needs other
// conditions must set them before it makes the friend it checks.
class TableFriends : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static runs StartViews once, at the first test, and keeps its answer. If the start
    // failed, the later tests stop in SetUp as well.
    static const bool started = gridtest::StartViews("dv_grid_friends");
    ASSERT_TRUE(started);
    ClearSettings();
    EmptyTheClipboard();
  }
  void TearDown() override { ClearSettings(); }
  static void ClearSettings() {
    vcore::IniBase.DeleteKey(kSection, kReadOnly);
    vcore::IniBase.DeleteKey(kSection, kOtherKey);
  }
  // The view's friends are freed as its window frees them.
  struct TView : CTableView {
    TView() { Init(100, 20, kRect); }
    // Releases the friends while the table still exists, then the table itself. Being in the
    // destructor, this also runs when an ASSERT leaves the test early.
    ~TView() override {
      DoneFriendWinViews();
      Done();
    }
  };
};

TEST_F(TableFriends, MenuBarOfANewViewIsBuiltOnce) {
  TView v;
  view::CMenuBar* bar = v.InitFriendMenu();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(v.PMenuBar, bar);
  ASSERT_NE(v.PFileMenu, nullptr);
  EXPECT_EQ(bar->Items()[0].Sub.get(), v.PFileMenu);
  // PFramesMenuItem is a position in the bar's items and not a pointer, hence the cast to an
  // index.
  EXPECT_EQ(bar->Items()[std::size_t(v.PFramesMenuItem)].Text, "Rámce"_cz);
  ExpectMenuGolden("menu_new_view.txt", *bar);
  // A second call answers null and keeps the bar as it is.
  const std::string before = MenuDump(*bar);
  EXPECT_EQ(v.InitFriendMenu(), nullptr);
  EXPECT_EQ(v.PMenuBar, bar);
  // The same pointer alone would not show that the second call left the items alone, so the dump
  // is compared too.
  EXPECT_EQ(MenuDump(*bar), before);
}

TEST_F(TableFriends, MenuBarFollowsTheReadOnlySettingAndTheInstrument) {
  // readOnlyKey says whether the key is written at all, readOnly which mode the menu must show. A
  // missing key counts as not read-only.
  struct TCase {
    const char* golden;
    bool readOnlyKey, readOnly, instrument;
  };
  for (const TCase& c : {TCase{"menu_read_only.txt", true, true, false},
                         TCase{"menu_section_without_key.txt", false, false, false},
                         TCase{"menu_instrument.txt", false, false, true}}) {
    // Without this the key written by the first case would still be there for the second, which
    // expects it missing.
    ClearSettings();
    // The section exists in every case; only the first has the key.
    if (c.readOnlyKey) ASSERT_TRUE(vcore::IniBase.WriteBool(kSection, kReadOnly, c.readOnly));
    else ASSERT_TRUE(vcore::IniBase.WriteBool(kSection, kOtherKey, true));
    TView v;
    v.InstrumentMode = c.instrument ? 1 : 0;
    view::CMenuBar* bar = v.InitFriendMenu();
    ASSERT_NE(bar, nullptr);
    ExpectMenuGolden(c.golden, *bar);
    EXPECT_EQ(bar->FindItem(dv_grid::cmSave) != nullptr, !c.readOnly) << c.golden;
    // Either condition removes this item. In the instrument case Save is present but
    // cmSaveWithLock is not.
    EXPECT_EQ(bar->FindItem(dv_grid::cmSaveWithLock) != nullptr, !c.readOnly && !c.instrument) << c.golden;
  }
}

TEST_F(TableFriends, DataViewKindsMakeTheirPopUp) {
  {
    TView v;
    view::CMenuBar* bar = v.InitFriendMenu();
    const view::TMenuItemRec& insert = bar->Items()[5];
    ASSERT_TRUE(insert.Sub);
    // With no kinds registered, the last entry of this menu is the plain graph command and no
    // command of the kinds' range is in the bar.
    EXPECT_EQ(insert.Sub->Items().back().Command, dv_grid::cmGraph);
    EXPECT_EQ(bar->FindItem(dv_grid::cmFirstDataViewKind), nullptr);
  }
  TView v;
  for (const char* name : {"Graf DataView", "Obrázek"_cz, "Poznámky"_cz}) {
    auto* e = utilkit::StorageNew<dv_grid::CTextElem>();
    std::snprintf(e->text, sizeof e->text, "%s", name);
    v.DataViewKinds.Append(e);
  }
  view::CMenuBar* bar = v.InitFriendMenu();
  ExpectMenuGolden("menu_three_kinds.txt", *bar);
  // The kinds take consecutive commands from cmFirstDataViewKind on: three kinds give offsets 0 to
  // 2, and offset 3 must not exist.
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_NE(bar->FindItem(dv_grid::cmFirstDataViewKind + i), nullptr) << i;
  EXPECT_EQ(bar->FindItem(dv_grid::cmFirstDataViewKind + 3), nullptr);
}

TEST_F(TableFriends, UndoStartsDisabledAfterHistoryAndAPrintAreaIsChecked) {
  std::string fresh;
  {
    TView v;
    // The dump of a view without any edit is the reference for the view with history below.
    fresh = MenuDump(*v.InitFriendMenu());
  }
  TView v;
  // Undo is set up before the value is put, and the event asking for the undo state is sent before
  // the menu bar exists. The bar built afterwards must still equal the fresh one.
  v.PDTA->UndoInit();
  sw_expr::TValue value;
  value.type = 9;
  value.real = 7;
  ASSERT_TRUE(v.PutValue(1, 2, 1, value));
  vcore::TEvent e;
  e.Kind = dv_grid::evCommand;
  e.Code = dv_grid::cmUndoState;
  v.ReceiveEvent(&e);
  view::CMenuBar* bar = v.InitFriendMenu();
  EXPECT_EQ(MenuDump(*bar), fresh);
  EXPECT_FALSE(bar->IsEnabled(dv_grid::cmUndo));
  EXPECT_FALSE(bar->IsEnabled(dv_grid::cmRedo));
  EXPECT_TRUE(bar->Items()[std::size_t(v.PFramesMenuItem)].Flags & view::misDisabled);
  // With a print area set the marks swap.
  TView area;
  // Set before InitFriendMenu, since the check marks are read from the bar as first built.
  area.PrintAreaSet = 1;
  view::CMenuBar* areaBar = area.InitFriendMenu();
  EXPECT_TRUE(areaBar->IsChecked(dv_grid::cmMarkPrintArea));
  EXPECT_FALSE(areaBar->IsChecked(dv_grid::cmCancelPrintArea));
}

TEST_F(TableFriends, ToolBoxRowsAndFirstState) {
  std::vector<std::uint32_t> firstTools;
  // Asks for four file tools in a fixed order and returns those found. The result therefore tells
  // which of them exist, not where they stand in the box.
  auto commands = [](vtool::CToolBox& box) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t c : {std::uint32_t(vdata::cmFileNew), std::uint32_t(vdata::cmFileOpen),
                            std::uint32_t(vdata::cmFileSave), std::uint32_t(vdata::cmFilePrintTool)})
      if (box.FindTool(c) != nullptr) out.push_back(c);
    return out;
  };
  {
    // The text must be there before the view and its box are made, as Paste is checked in its
    // first state, with no SetToolBar call in between.
    PutText("x");
    TView v;
    auto* box = dynamic_cast<vtool::CToolBox*>(v.InitFriendToolBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(v.InitFriendToolBox(), nullptr);
    EXPECT_EQ(commands(*box), (std::vector<std::uint32_t>{vdata::cmFileNew, vdata::cmFileOpen, vdata::cmFileSave,
                                                          vdata::cmFilePrintTool}));
    for (std::uint32_t c : {dv_grid::cmCut, dv_grid::cmCopy, dv_grid::cmFrameUp, dv_grid::cmFrameDown,
                            dv_grid::cmUndo, dv_grid::cmRedo})
      EXPECT_FALSE(box->IsEnabled(c)) << c;
    EXPECT_TRUE(box->IsEnabled(dv_grid::cmPaste));  // a text on the clipboard
    for (std::uint32_t c : {dv_grid::cmBold, dv_grid::cmMultiLine, dv_grid::cmBorderButton, dv_grid::cmTextColorButton,
                            dv_grid::cmBackColorButton, dv_grid::cmToolInsertRow, dv_grid::cmToolDeleteCol})
      EXPECT_NE(box->FindTool(c), nullptr) << c;
    ASSERT_NE(v.PStyleCombo, nullptr);
    EXPECT_EQ(v.PStyleCombo->Owner, box);
    EXPECT_EQ(v.PStyleCombo->Count(), std::int32_t(v.PDTA->styleList->CountStyles()));
    // Row 3: the edit line across the box, below the other rows, its
    // buttons disabled until editing starts.
    ASSERT_NE(v.PEditLine, nullptr);
    EXPECT_EQ(v.PEditLine->Owner, box);
    EXPECT_GT(v.PEditLine->Rect.y, v.PStyleCombo->Rect.y);
    EXPECT_EQ(v.PEditLine->Rect.w, v.Rect.w);
    for (std::uint32_t c : {dv_grid::cmELineCancel, dv_grid::cmELineOK, dv_grid::cmELineFunction}) {
      ASSERT_NE(v.PEditLine->Button(c), nullptr) << c;
      EXPECT_TRUE(v.PEditLine->Button(c)->IsDisabled()) << c;
    }
  }
  // The second half changes two conditions at once: the read-only key takes away the Save tool,
  // and the empty clipboard leaves Paste disabled.
  EmptyTheClipboard();
  ASSERT_TRUE(vcore::IniBase.WriteBool(kSection, kReadOnly, true));
  TView v;
  auto* box = dynamic_cast<vtool::CToolBox*>(v.InitFriendToolBox());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(commands(*box), (std::vector<std::uint32_t>{vdata::cmFileNew, vdata::cmFileOpen, vdata::cmFilePrintTool}));
  EXPECT_FALSE(box->IsEnabled(dv_grid::cmPaste));
}

TEST_F(TableFriends, StatusBarShowsTheLayerAndTheFileName) {
  TView v;
  const std::string layerName = "Tržby"_cz;
  // The length argument is the index of the last character, so a name of five bytes passes 4. An
  // empty name would wrap round to the largest 32-bit value.
  ASSERT_TRUE(v.LayerList.SetName(v.ActualLayer, std::uint32_t(layerName.size()) - 1, layerName.c_str()));
  std::snprintf(v.FileName, sizeof v.FileName, "%s", "C:\\Data\\sales.tbw");
  auto* bar = dynamic_cast<sw_dlg::CStatus*>(v.InitFriendStatusBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(v.InitFriendStatusBar(), nullptr);
  EXPECT_TRUE(bar->Is3DTable());
  EXPECT_EQ(bar->LayerName(), layerName);
  EXPECT_EQ(bar->FileName(), "C:\\Data\\sales.tbw");
}

TEST_F(TableFriends, TheStatusBarFollowsTheDocumentAndItsLayer) {
  TView v;
  auto* bar = dynamic_cast<sw_dlg::CStatus*>(v.InitFriendStatusBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->FileName(), "");
  // Here the bar exists before the name and the layer change. Both are written straight into the
  // view's fields, and the bar is checked after CreateTitle has passed them on.
  std::snprintf(v.FileName, sizeof v.FileName, "%s", "/data/plan.tbw");
  const std::string second = "Druhá"_cz;
  ASSERT_TRUE(v.LayerList.SetName(2, std::uint32_t(second.size()) - 1, second.c_str()));
  v.ActualLayer = 2;
  v.CreateTitle();
  EXPECT_EQ(bar->FileName(), "/data/plan.tbw");
  EXPECT_EQ(bar->LayerName(), second);
  v.ClearAllLayers(false);
  EXPECT_EQ(bar->FileName(), "");
}

// Cut, Copy, Paste, Sort and Series in the pick menu, the menu bar and the
// tool box, by the table's data, its marked areas and the clipboard.
TEST_F(TableFriends, SetToolBarTable) {
  // The first three fields are the conditions, the last two the expected states. In these rows cut
  // equals data and marked together, and also stands for Copy, Sort and Series; paste equals clip
  // alone.
  struct TCase {
    bool data, marked, clip;
    bool cut, paste;
  };
  for (const TCase& c : {TCase{false, false, false, false, false}, TCase{false, true, true, false, true},
                         TCase{true, false, false, false, false}, TCase{true, true, false, true, false},
                         TCase{true, true, true, true, true}}) {
    // Names the failing row by its conditions: "011" is no data, a marked area and text on the
    // clipboard.
    SCOPED_TRACE(std::to_string(c.data) + std::to_string(c.marked) + std::to_string(c.clip));
    if (c.clip) PutText("x");
    else EmptyTheClipboard();
    TView v;
    v.InitFriendMenu();
    v.InitFriendToolBox();
    if (c.data) {
      sw_expr::TValue value;
      value.type = 9;
      value.real = 7;
      ASSERT_TRUE(v.PutValue(1, 2, 1, value));
    }
    if (c.marked) v.SelectAreas.AddArea(sw_dlg::TTableArea{0, 0, 3, 3});
    // The area was added directly to SelectAreas, so the test asks for the update itself.
    v.SetToolBar();
    for (std::uint32_t cmd : {dv_grid::cmCut, dv_grid::cmCopy}) {
      EXPECT_EQ(v.PMenuBar->IsEnabled(cmd), c.cut) << cmd;
      EXPECT_EQ(v.PToolBox->IsEnabled(cmd), c.cut) << cmd;
      EXPECT_EQ(v.Menu->IsEnabled(cmd), c.cut) << cmd;
    }
    EXPECT_EQ(v.PMenuBar->IsEnabled(dv_grid::cmSort), c.cut);
    EXPECT_EQ(v.PMenuBar->IsEnabled(dv_grid::cmSeries), c.cut);
    EXPECT_EQ(v.PMenuBar->IsEnabled(dv_grid::cmPaste), c.paste);
    EXPECT_EQ(v.PToolBox->IsEnabled(dv_grid::cmPaste), c.paste);
    EXPECT_EQ(v.Menu->IsEnabled(dv_grid::cmPaste), c.paste);
  }
  // A new view and a view whose layers were cleared follow the clipboard
  // and their data without being asked.
  for (const bool clip : {false, true}) {
    SCOPED_TRACE(clip);
    if (clip) PutText("x");
    else EmptyTheClipboard();
    TView fresh;
    EXPECT_EQ(fresh.Menu->IsEnabled(dv_grid::cmPaste), clip);
    EXPECT_FALSE(fresh.Menu->IsEnabled(dv_grid::cmCut));
    fresh.InitFriendMenu();
    sw_expr::TValue value;
    value.type = 9;
    value.real = 7;
    ASSERT_TRUE(fresh.PutValue(1, 2, 1, value));
    fresh.SelectAreas.AddArea(sw_dlg::TTableArea{0, 0, 3, 3});
    fresh.SetToolBar();
    // Cut has to be on at this point, or finding it off after the clearing would prove nothing.
    ASSERT_TRUE(fresh.PMenuBar->IsEnabled(dv_grid::cmCut));
    // No SetToolBar call follows: clearing the layers must itself turn off Cut and Copy, while
    // Paste keeps following the clipboard.
    fresh.ClearAllLayers(false);
    EXPECT_FALSE(fresh.PMenuBar->IsEnabled(dv_grid::cmCut));
    EXPECT_FALSE(fresh.Menu->IsEnabled(dv_grid::cmCopy));
    EXPECT_EQ(fresh.PMenuBar->IsEnabled(dv_grid::cmPaste), clip);
  }
  // Before the bar and the box exist only the pick menu changes.
  PutText("x");
  TView v;
  // Called with neither InitFriendMenu nor InitFriendToolBox before it, so SetToolBar must work
  // without a bar and a box.
  v.SetToolBar();
  EXPECT_TRUE(v.Menu->IsEnabled(dv_grid::cmPaste));
  EXPECT_FALSE(v.Menu->IsEnabled(dv_grid::cmCut));
}

}  // namespace dv_grid_friends
