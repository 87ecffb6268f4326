// The work area's editor switch: the data each page's editor is switched
// to (stored, current, explicit), ActivateWithData on the page shown and on
// another page, a page the editor table does not know refused with every
// bar left in place, held pages refusing all but a forced change; and the
// text page's split of source and messages.
#include <gtest/gtest.h>

#include "ide_host.h"
#include "qke_com/commands.h"
#include "qke_main/main_ide.h"
#include "qke_scro/work_area.h"
#include "qke_scro/work_area_tab.h"

namespace {

using qk::DWORD;
using namespace qke_com;

class WorkAreaTab : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I")) << host.Error;
    ide = dynamic_cast<qke_main::CmainIDE*>(host.IDE);
    ASSERT_NE(nullptr, ide);
    tab = &ide->WorkAreaTab;
  }
  void ShowPage(DWORD page) {
    ide->SwitchEditor(page, true);
    host.Settle();
  }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qke_scro::CWorkAreaTab* tab = nullptr;
};

TEST_F(WorkAreaTab, AnEditorComesBackWithItsCurrentOrElseItsStoredData) {
  ShowPage(pgText);
  // Stored data is what the editor shows when it has none of its own.
  tab->StoreData(edVisual, 7);
  ShowPage(pgVisual);
  EXPECT_EQ(7u, tab->CurrentData(edVisual));
  // Leaving takes the stored data away; the current data stays and is
  // what the editor shows when it comes back, before newly stored data.
  ShowPage(pgText);
  EXPECT_EQ(0u, tab->StoredData(edVisual));
  EXPECT_EQ(7u, tab->CurrentData(edVisual));
  tab->StoreData(edVisual, 9);
  ShowPage(pgVisual);
  EXPECT_EQ(7u, tab->CurrentData(edVisual));
  // The page shown again (a forced re-activation) keeps the old editor's
  // stored data as its data.
  tab->StoreData(edVisual, 4);
  EXPECT_TRUE(ide->CheckEditorChange(pgVisual, 0));
  EXPECT_EQ(4u, tab->CurrentData(edVisual));
  EXPECT_EQ(0u, tab->StoredData(edVisual));
}

TEST_F(WorkAreaTab, ActivateWithDataSwitchesTheEditorAgainWithTheData) {
  ShowPage(pgVisual);
  view::CMenuBar* menu = ide->WindowMenu;
  EXPECT_TRUE(tab->ActivateWithData(pgVisual, 5));
  EXPECT_EQ(DWORD(pgVisual), ide->ActivePage());
  EXPECT_EQ(5u, tab->CurrentData(edVisual));
  // The editor took the bars again.
  EXPECT_NE(menu, ide->WindowMenu);
  EXPECT_FALSE(tab->Explicit);
  // Another page goes through the tab with its checks; the data goes with it.
  EXPECT_TRUE(tab->ActivateWithData(pgText, 3));
  EXPECT_EQ(DWORD(pgText), ide->ActivePage());
  EXPECT_TRUE(ide->TextMode());
  EXPECT_EQ(3u, tab->CurrentData(edText));
  EXPECT_FALSE(tab->ActivateWithData(pgVisual + 1, 1));
}

TEST_F(WorkAreaTab, ThePageTheSettingsNameStartsWithTheirContext) {
  // The settings' "active context" reaches the first page's editor.
  ide->FirstEditorSelection(pgText, 6);
  host.Settle();
  EXPECT_EQ(DWORD(pgText), ide->ActivePage());
  EXPECT_EQ(6u, tab->CurrentData(edText));
}

TEST_F(WorkAreaTab, APageWithoutAnEditorIsRefusedAndNothingMoves) {
  ShowPage(pgVisual);
  view::CView* menu = ide->MenuBar;
  view::CView* box = ide->ToolBox;
  view::CView* status = ide->StatusBar;
  EXPECT_FALSE(tab->CheckTabChange(pgVisual, pgVisual + 1));
  EXPECT_FALSE(tab->CheckTabChange(pgVisual, 0));
  EXPECT_EQ(menu, ide->MenuBar);
  EXPECT_EQ(static_cast<view::CView*>(ide->WindowMenu), menu);
  EXPECT_EQ(box, ide->ToolBox);
  EXPECT_EQ(status, ide->StatusBar);
  EXPECT_EQ(DWORD(pgVisual), ide->ActivePage());
}

// While the window holds its pages, a change asked for through the tab is
// refused and nothing moves; a forced change still passes.
TEST_F(WorkAreaTab, HeldPagesRefuseAChangeThatIsNotForced) {
  ShowPage(pgVisual);
  view::CView* menu = ide->MenuBar;
  ide->PageChangesRefused = true;
  ide->Tabs.ActivateTab(std::int32_t(pgText - 1), false);
  host.Settle();
  EXPECT_EQ(DWORD(pgVisual), ide->ActivePage());
  EXPECT_EQ(menu, ide->MenuBar);
  EXPECT_FALSE(ide->TextMode());
  EXPECT_FALSE(tab->ActivateWithData(pgText, 3));
  EXPECT_EQ(DWORD(pgVisual), ide->ActivePage());
  ShowPage(pgText);
  EXPECT_EQ(DWORD(pgText), ide->ActivePage());
  EXPECT_TRUE(ide->TextMode());
  // Released, the tab changes pages again.
  ide->PageChangesRefused = false;
  ide->Tabs.ActivateTab(std::int32_t(pgVisual - 1), false);
  host.Settle();
  EXPECT_EQ(DWORD(pgVisual), ide->ActivePage());
}

// The text page is the window's up-down split: the source view over the
// message pane, shown from the start; the window's pane services open and
// collapse the lower pane.
TEST_F(WorkAreaTab, TheTextPageSplitsTheSourceFromTheMessages) {
  ShowPage(pgText);
  qke_scro::CTextWorkArea* page = ide->TextWorkArea();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(static_cast<view::CView*>(ide->SourceView), page->FirstPane);
  EXPECT_EQ(static_cast<view::CView*>(ide->MessageView), page->SecondPane);
  EXPECT_TRUE(page->IsSecondShown());
  EXPECT_TRUE(ide->MessagePaneShown());
  EXPECT_EQ(ide->SourceView->Rect.y + ide->SourceView->Rect.h + page->Bar, ide->MessageView->Rect.y);
  ide->ShowMessagePane(false);
  EXPECT_FALSE(ide->MessagePaneShown());
  EXPECT_LE(page->Rect.h - page->Bar, ide->SourceView->Rect.h);
  EXPECT_TRUE(ide->ResetMessageSplit());
  EXPECT_TRUE(ide->MessagePaneShown());
  EXPECT_FALSE(ide->ResetMessageSplit());
}

}  // namespace
