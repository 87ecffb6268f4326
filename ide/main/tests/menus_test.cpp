// The window's menus against golden dumps (the main menu, the window's copy,
// the Arrange menu, the object pop-up menus for a table of kinds and
// flags), the recorded command states the pop-ups apply, and the recent
// files with their menu items.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "golden_text.h"
#include "ide_host.h"
#include "dv_note/textview.h"
#include "qke_com/com_ide.h"
#include "qke_com/text_views.h"
#include "qke_main/main_ide.h"
#include "views/vtool.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "w32/clipboard.h"

using namespace qke_com;

namespace menus_tests {

namespace fs = std::filesystem;

// One line an item: indentation by depth, then text | shortcut | command |
// underline | icons | states; a separator is "----".
void Dump(const view::CAbstractMenu& menu, int depth, std::string& out) {
  for (const view::TMenuItemRec& item : menu.Items()) {
    out += std::string(std::size_t(depth) * 2, ' ');
    if (item.Flags & view::misLine) {
      out += "----\n";
      continue;
    }
    out += w32::Cp1250ToUtf8(item.Text.c_str()) + " | " + item.Shortcut + " | " + std::to_string(item.Command) +
           " | " + std::to_string(item.Mnemonic) + " | " + (item.Icon ? "icon" : "-") + (item.GreyIcon ? "+grey" : "") +
           " | " + ((item.Flags & view::misDisabled) ? "disabled" : "enabled") +
           ((item.Flags & view::misChecked) ? " checked" : "") + "\n";
    if (item.Sub) Dump(*item.Sub, depth + 1, out);
  }
}

std::string Dump(const view::CAbstractMenu& menu) {
  std::string out;
  Dump(menu, 0, out);
  return out;
}

using ide_test::ExpectGoldenText;

class Menus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Start("/I")) << host.Error; }
  ide_test::CIDEHost host;
};

TEST_F(Menus, TheMainMenuItsCopyAndTheArrangeMenuEqualTheirDumps) {
  ASSERT_NE(nullptr, host.IDE->MainMenu);
  ASSERT_NE(nullptr, host.IDE->WindowMenu);
  ExpectGoldenText("main_menu", Dump(*host.IDE->MainMenu));
  // The window's copy also holds the states the set-up and the stopped set
  // gave the window (the wizard commands of kind 5, Stop).
  ExpectGoldenText("window_menu", Dump(*host.IDE->WindowMenu));
  ExpectGoldenText("arrange_menu", Dump(*host.IDE->ArrangeMenu));
  // The remembered "Konec" item of both.
  for (const TMenuPlace* place : {&host.IDE->ExitInMain, &host.IDE->ExitInWindow}) {
    ASSERT_NE(nullptr, place->Menu);
    EXPECT_EQ(cmExit, place->Menu->Items()[place->Index].Command);
  }
}

TEST_F(Menus, ObjectMenusOfEveryKindEqualTheirDump) {
  struct Case {
    qk::DWORD kind, flags;
    bool extended;
  } cases[] = {
      {10, (1u << 4) | (1u << 5) | (1u << 7), false},
      {10, 1u << 5, false},
      {11, 0, true},
      {11, (1u << 30) | (1u << 31), false},
      {12, (1u << 5) | (1u << 6), false},
      {12, 1u << 6, false},
      {13, 1u << 2, true},
      {14, 0, false},
      {15, 1u << 1, false},
      {16, 0, false},
      {17, 1u << 3, false},
      {0, 1u << 0, false},
      {257, 0, false},
      {258, 0, false},
      {259, 0, false},
  };
  host.IDE->EditorOptions |= eoSortPaletteProcedures;
  host.IDE->EditorOptions &= ~eoSortEditorProcedures;
  std::string out;
  for (const Case& c : cases) {
    view::CPopUpMenu* menu = host.IDE->CreateObjectMenu(c.kind, c.flags, c.extended);
    out += "kind " + std::to_string(c.kind) + " flags 0x" + [&] {
      char b[16];
      std::snprintf(b, sizeof b, "%X", c.flags);
      return std::string(b);
    }() + (c.extended ? " extended" : "") + "\n" + Dump(*menu);
    menu->Done();
    delete menu;
  }
  ExpectGoldenText("object_menus", out);
}

TEST_F(Menus, PopUpsApplyTheRecordedStatesExceptKind16) {
  host.IDE->Disable(edVisual, 0, cmCopy);
  host.IDE->Enable(edVisual, 0, cmCut);
  ASSERT_NE(nullptr, host.IDE->CommandState(cmCopy));
  EXPECT_TRUE(host.IDE->CommandState(cmCopy)->Disabled);
  EXPECT_FALSE(host.IDE->CommandState(cmCut)->Disabled);
  // Recorded once, updated in place.
  host.IDE->Disable(edVisual, 0, cmCut);
  std::size_t cuts = 0;
  for (const TCommandState& s : host.IDE->CommandStates) cuts += s.Command == cmCut;
  EXPECT_EQ(1u, cuts);
  EXPECT_FALSE(host.IDE->ArrangeMenu->IsEnabled(cmCopy));
  for (qk::DWORD kind : {14u, 15u, 10u, 16u}) {
    view::CPopUpMenu* menu = host.IDE->CreateObjectMenu(kind, 0, false);
    EXPECT_EQ(kind == 16, menu->IsEnabled(cmCopy)) << kind;
    menu->Done();
    delete menu;
  }
}

TEST_F(Menus, RecentFilesMoveDropAndShowTheirShortenedPaths) {
  CcomIDE& ide = *host.IDE;
  std::vector<std::string> paths;
  for (int i = 0; i < 9; ++i)
    paths.push_back("/home/engineer/applications/plant/line" + std::to_string(i) + "/screens/app.qk");
  for (int i = 0; i < 8; ++i) ide.AddRecentFile(paths[i].c_str(), i, 10 + i);
  EXPECT_EQ(8u, ide.RecentFileCount());
  // A ninth drops the oldest.
  ide.AddRecentFile(paths[8].c_str());
  EXPECT_EQ(8u, ide.RecentFileCount());
  EXPECT_EQ(paths[8], ide.RecentFiles[0].Path);
  EXPECT_EQ(paths[1], ide.RecentFiles[7].Path);
  // The third again, in other case: to the front, no duplicate, its cursor kept.
  std::string third = ide.RecentFiles[2].Path;
  std::string upper = third;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const qk::INT line = ide.RecentFiles[2].Line;
  ide.AddRecentFile(upper.c_str());
  EXPECT_EQ(8u, ide.RecentFileCount());
  EXPECT_EQ(upper, ide.RecentFiles[0].Path);
  EXPECT_EQ(line, ide.RecentFiles[0].Line);
  int same = 0;
  for (const TRecentFile& e : ide.RecentFiles) same += strcasecmp(e.Path, third.c_str()) == 0;
  EXPECT_EQ(1, same);

  // The menu after "Konec": a line, then "n - " and the shortened path,
  // "F6" on the second, commands from 3901.
  for (const TMenuPlace* place : {&ide.ExitInMain, &ide.ExitInWindow}) {
    const auto& items = place->Menu->Items();
    ASSERT_EQ(place->Index + 1 + 1 + 8, items.size());
    EXPECT_TRUE(items[place->Index + 1].Flags & view::misLine);
    const view::TMenuItemRec& second = items[place->Index + 3];
    EXPECT_EQ("2 - " + vcore::ShortenPath(ide.RecentFiles[1].Path, 40), second.Text);
    EXPECT_LE(second.Text.size(), 4u + 40u);
    EXPECT_EQ("F6", second.Shortcut);
    EXPECT_EQ(cmRecentFirst + 1, second.Command);
    EXPECT_EQ("", items[place->Index + 2].Shortcut);
  }

  // Removing the first: the rest move up, the last is empty, the menu follows.
  ide.RemoveRecentFile(0);
  EXPECT_EQ(7u, ide.RecentFileCount());
  EXPECT_EQ(third.size(), std::string(ide.RecentFiles[0].Path).size());
  EXPECT_EQ(ide.ExitInMain.Index + 1 + 1 + 7, ide.ExitInMain.Menu->Items().size());

  // A command past the list (3920 with eight entries) changes nothing.
  ide.AddRecentFile("/tmp/again.qk");
  const std::vector<TRecentFile> before = ide.RecentFiles;
  ide.PostCommand(cmRecentFirst + 19, 0);
  host.Settle();
  ASSERT_EQ(before.size(), ide.RecentFiles.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_STREQ(before[i].Path, ide.RecentFiles[i].Path);
}

// Each page gives the window a new menu bar: the main menu with the page
// editor's menus after File (the source view's Edit, Search and Options on
// page 1, the Arrange menu's on page 3, none on page 2); the bar is the
// window's, the window's states reach it, and the recent files and
// "Konec" live in its File menu. Only on page 1 does the source view point
// at the window's bar and tool box.
TEST_F(Menus, EachPageHasTheMainMenuWithItsEditorsMenusMerged) {
  auto* ide = dynamic_cast<qke_main::CmainIDE*>(host.IDE);
  ASSERT_NE(nullptr, ide);
  // Page 1's Paste follows the clipboard: an empty one, whatever ran before.
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  w32::EmptyClipboard();
  w32::CloseClipboard();
  const struct {
    qk::DWORD Page;
    const char* Golden;
  } cases[] = {{pgText, "window_menu_text"},
               {pgData, "window_menu_data"},
               {pgVisual, "window_menu_visual"},
               {pgText, "window_menu_text"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Page);
    view::CMenuBar* before = ide->WindowMenu;
    ide->SwitchEditor(c.Page, true);
    host.Settle();
    view::CMenuBar* bar = ide->WindowMenu;
    ASSERT_NE(nullptr, bar);
    EXPECT_NE(before, bar);
    EXPECT_EQ(static_cast<view::CView*>(bar), ide->MenuBar);
    EXPECT_EQ(static_cast<view::CView*>(ide), bar->Owner);
    EXPECT_TRUE(bar->IsVisible());
    // The tool box stands under the bar.
    ASSERT_NE(nullptr, ide->ToolBox);
    EXPECT_EQ(bar->Rect.y + bar->Rect.h, ide->ToolBox->Rect.y);
    ExpectGoldenText(c.Golden, Dump(*bar));
    ASSERT_NE(nullptr, ide->ExitInWindow.Menu);
    EXPECT_EQ(bar->Items().front().Sub.get(), ide->ExitInWindow.Menu);
    EXPECT_EQ(cmExit, ide->ExitInWindow.Menu->Items()[ide->ExitInWindow.Index].Command);
    // The Arrange commands are in the bar only on the visual page, the
    // source view's only on the text page.
    EXPECT_EQ(c.Page == pgVisual, bar->FindItem(cmRegisterToPanel) != nullptr);
    EXPECT_EQ(c.Page == pgText, bar->FindItem(dv_note::cmSelectAll) != nullptr);
    const bool text = c.Page == pgText;
    EXPECT_EQ(text ? bar : nullptr, ide->SourceView->FriendMenu);
    EXPECT_EQ(text ? ide->ToolBox : nullptr, static_cast<view::CView*>(ide->SourceView->FriendToolBox));
  }
  // On the visual page the window's Disable and Enable reach the merged
  // menus, and a recent file appears after "Konec".
  ide->SwitchEditor(pgVisual, true);
  host.Settle();
  ide->Disable(edVisual, 0, cmDuplicate);
  EXPECT_FALSE(ide->WindowMenu->IsEnabled(cmDuplicate));
  ide->Enable(edVisual, 0, cmDuplicate);
  EXPECT_TRUE(ide->WindowMenu->IsEnabled(cmDuplicate));
  ide->AddRecentFile("/tmp/recent.qk");
  const auto& file = ide->ExitInWindow.Menu->Items();
  ASSERT_EQ(ide->ExitInWindow.Index + 3, file.size());
  EXPECT_EQ(cmRecentFirst, file.back().Command);
  // A state recorded while another page showed is in the next page's bar.
  ide->Disable(edMain, 0, cmCalculator);
  ide->SwitchEditor(pgData, true);
  host.Settle();
  EXPECT_FALSE(ide->WindowMenu->IsEnabled(cmCalculator));
  // With the menu bar switched off the new bar stays hidden.
  ide->PostCommand(cmToggleMenuBar, 0);
  host.Settle();
  ide->SwitchEditor(pgText, true);
  host.Settle();
  EXPECT_FALSE(ide->WindowMenu->IsVisible());
}

// The source view's states follow it into page 1's bar: a selection made
// while another page shows (its bar already destroyed) touches no bar, and
// the next page 1 bar shows it; on page 1 the view's own changes reach the
// window's bar directly. The text editor's menu is the table's alone: the
// window closes without ending it twice.
TEST_F(Menus, TheSourceViewsStatesReachPageOnesBarAndNoOtherPagesBar) {
  auto* ide = dynamic_cast<qke_main::CmainIDE*>(host.IDE);
  ASSERT_NE(nullptr, ide);
  CSourceTextView* source = ide->SourceView;
  ASSERT_NE(nullptr, source);
  ide->SwitchEditor(pgText, true);
  host.Settle();
  source->InsertText("abc\ndef\n", 8);
  source->SetSelectActive(false);
  EXPECT_FALSE(ide->WindowMenu->IsEnabled(cmCut));
  // Another page: the old bar goes (deferred) and the view lets it go.
  ide->SwitchEditor(pgVisual, true);
  host.Settle();
  ASSERT_EQ(nullptr, source->FriendMenu);
  source->SetLineIndex(0, 0);
  source->SetSelectActive(true);
  EXPECT_EQ(nullptr, ide->WindowMenu->FindItem(dv_note::cmIndent));
  // Back on page 1: the new bar shows the selection.
  ide->SwitchEditor(pgText, true);
  host.Settle();
  EXPECT_TRUE(ide->WindowMenu->IsEnabled(cmCut));
  EXPECT_TRUE(ide->WindowMenu->IsEnabled(cmCopy));
  source->SetSelectActive(false);
  EXPECT_FALSE(ide->WindowMenu->IsEnabled(cmCut));
  ASSERT_NE(nullptr, ide->ToolBox);
  // The text editor's entry holds the source view's menu, not the window's.
  qke_di::TEditorControlRecord* record = nullptr;
  ASSERT_TRUE(ide->LookupEditor(edText, 0, record));
  ASSERT_NE(nullptr, record->menuBar);
  EXPECT_NE(record->menuBar, ide->WindowMenu);
  EXPECT_NE(nullptr, record->menuBar->FindItem(dv_note::cmSelectAll));
  // Taking the view's window parts down lets the window's bars go without
  // ending them: the window still has its bar and box (and ends them once).
  view::CMenuBar* bar = ide->WindowMenu;
  source->DoneFriendWinViews();
  EXPECT_EQ(nullptr, source->FriendMenu);
  EXPECT_EQ(nullptr, source->FriendToolBox);
  EXPECT_EQ(bar, ide->WindowMenu);
  EXPECT_NE(nullptr, bar->FindItem(cmExit));
}

}  // namespace menus_tests

namespace menus_tests {

// A description of a tool box from a table of items.
class CTableDescription : public CToolBoxDescription {
 public:
  explicit CTableDescription(std::vector<TToolBoxItem> items) : items_(std::move(items)) {}
  bool Item(qk::DWORD index, TToolBoxItem& item) override {
    if (index >= items_.size()) return false;
    item = items_[index];
    return true;
  }

 private:
  std::vector<TToolBoxItem> items_;
};

TEST_F(Menus, ToolBoxesTakeTheirButtonsStatesFromTheMenuAndEndWithTheClosingView) {
  CcomIDE& ide = *host.IDE;
  // The layout editor's empty selection disabled Paste; the box follows
  // whatever the menu holds.
  ide.Enable(edVisual, 0, cmPaste);
  ide.Disable(edVisual, 0, cmCut);
  ide.CheckCommand(edVisual, cmCopy);
  vtool::CToolBox box;
  box.Init(vcore::TRect{0, 0, 400, 0});
  view::CView extra;
  extra.Init(vcore::TRect{0, 0, 10, 10});
  CTableDescription description({
      {tiGap, 0, 6},  // not first unless asked
      {tiButton, cmCut, 0, nullptr, nullptr, "Vyjmout"},
      {tiButtonB, cmCopy, 0, nullptr, nullptr, nullptr},
      {tiButtonC, cmPaste, 0, nullptr, nullptr, "Vložit"},
      {tiView, 0, 50, nullptr, nullptr, nullptr, &extra},
      {tiNegativeGap, 0, 4},
  });
  ide.FillToolBox(edVisual, 0, nullptr, &box, description, false);
  ASSERT_NE(nullptr, box.FindTool(cmCut));
  EXPECT_FALSE(box.IsEnabled(cmCut));
  EXPECT_TRUE(box.IsChecked(cmCopy));
  EXPECT_TRUE(box.IsEnabled(cmPaste));
  EXPECT_EQ("", box.FindTool(cmCopy)->HelpText());
  EXPECT_EQ(50, extra.Rect.w);
  EXPECT_EQ(&box, extra.Owner);
  // The last item is the closing view: disabled, one pixel wide.
  ASSERT_FALSE(box.Children().empty());
  const view::CView* last = box.Children().back();
  EXPECT_EQ(1, last->Rect.w);
  EXPECT_TRUE(last->IsDisabled());
  // Nothing described: nothing added, no closing view.
  vtool::CToolBox empty;
  empty.Init(vcore::TRect{0, 0, 400, 0});
  CTableDescription none({{tiGap, 0, 6}});
  ide.FillToolBox(edVisual, 0, nullptr, &empty, none, false);
  EXPECT_TRUE(empty.Children().empty());
  box.Forget(&extra);
  ide.UncheckCommand(edVisual, cmCopy);
  EXPECT_FALSE(host.IDE->ArrangeMenu->IsChecked(cmCopy));
}

TEST_F(Menus, AnObjectMenuRunsAndGivesTheChosenCommand) {
  host.ScriptDialogs({"3064", "cancel"});
  EXPECT_EQ(cmInspector, host.IDE->DoObjectMenu(10, 10, nullptr, 11, 0));
  EXPECT_EQ(0u, host.IDE->DoObjectMenu(10, 10, nullptr, 11, 0));
}

TEST_F(Menus, TheTitleNamesTheFileTheRunAndTheUnsavedState) {
  CcomIDE& ide = *host.IDE;
  // The text representation: its unsaved mark is the source's.
  ide.SwitchEditor(pgText, true);
  ide.UpdateTitle("/tmp/Plant.qk", false);
  EXPECT_EQ("Quorvik Lab - /tmp/Plant.qk", std::string(ide.WindowTitle));
  EXPECT_EQ(0u, ide.RecentFileCount());
  ide.State &= ~stSourceSaved;
  ide.RunState |= rsRunning;
  ide.UpdateTitle("/tmp/Plant.qk", true);
  EXPECT_EQ(w32::Utf8ToCp1250("Quorvik Lab běží - /tmp/Plant.qk *"), std::string(ide.WindowTitle));
  EXPECT_EQ(1u, ide.RecentFileCount());
  ide.RunState &= ~rsRunning;
}

TEST_F(Menus, TheBarCommandsToggleTheirOptions) {
  CcomIDE& ide = *host.IDE;
  for (qk::DWORD command : {cmToggleMenuBar, cmToggleToolBar, cmToggleStatusLine}) ide.PostCommand(command, 0);
  host.Settle();
  EXPECT_EQ(0u, ide.Options & (opMenuBar | opToolBar | opStatusLine));
  EXPECT_FALSE(ide.WindowMenu->IsVisible());
  EXPECT_FALSE(ide.ToolBox->IsVisible());
  ide.PostCommand(cmToggleMenuBar, 0);
  ide.PostCommand(cmDevelopWinCE, 0);
  host.Settle();
  EXPECT_TRUE(ide.WindowMenu->IsVisible());
  EXPECT_TRUE(ide.Options & opDevelopWinCE);
  // The paste refresh marks the state.
  ide.MakeEvent(vcore::evSettings, qke_main::kPasteRefreshCode);
  host.Settle();
  EXPECT_TRUE(ide.State & stPasteRefresh);
}

}  // namespace menus_tests
