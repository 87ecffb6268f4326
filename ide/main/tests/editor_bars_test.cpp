// The window's bars per page: the status view and the tool box that each
// page's editor takes when the page changes, the window's status services
// reaching the visual editor's status line, and the pictures of the tool
// box and of the visual page with its status line.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "golden_files.h"
#include "dv_note/textview.h"
#include "ide_host.h"
#include "qke_com/commands.h"
#include "qke_com/status_line.h"
#include "qke_com/toolbox_query.h"
#include "qke_main/main_ide.h"
#include "views/vtest.h"
#include "views/vtool.h"

namespace {

using qk::DWORD;
using namespace qke_com;

vcom::CRect Rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  vcom::CRect r;
  r.Init(x, y, w, h);
  return r;
}

class EditorBars : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I")) << host.Error;
    ide = dynamic_cast<qke_main::CmainIDE*>(host.IDE);
    ASSERT_NE(nullptr, ide);
  }
  void ShowPage(DWORD page) {
    ide->SwitchEditor(page, true);
    host.Settle();
  }
  vtool::CToolBox* Box() { return dynamic_cast<vtool::CToolBox*>(ide->ToolBox); }
  // The commands of the query's places of the page's tool box, in order.
  std::vector<DWORD> Expected(DWORD kind) {
    const std::pair<DWORD, DWORD> places[] = {{kToolBoxPartOwn, kind},  {kToolBoxPartEdit, edMain},
                                              {kToolBoxPartEdit, kind}, {kToolBoxPartEdit, edWindowA},
                                              {kToolBoxPartMode, kind}, {kToolBoxPartMode, edWindowB}};
    std::vector<DWORD> out;
    for (const auto& [part, editor] : places) {
      qke_di::TAnswer a;
      for (DWORD i = 0; ide->ToolBoxQuery->GetView(part, editor, 0, i, a); ++i, a = qke_di::TAnswer{})
        if (a.kind != qke_di::akGap) out.push_back(a.value);
    }
    return out;
  }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(EditorBars, EachPageGivesItsEditorTheStatusViewAndAToolBoxOfItsOwn) {
  view::CView* const source = ide->SourceView->FriendStatusBar;
  struct TCase {
    DWORD Page, Kind;
    view::CView* Status;
  } cases[] = {
      {pgText, edText, source},
      {pgData, edData, ide->DummyStatus},
      {pgVisual, edVisual, ide->StatusLine},
      {pgText, edText, source},
  };
  ASSERT_NE(nullptr, ide->StatusLine);
  ASSERT_NE(nullptr, source);
  // The previous page's tool box by its serial: a box made anew may take
  // the address of one that went.
  std::uint64_t previous = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    ShowPage(c.Page);
    ASSERT_EQ(c.Page, ide->ActivePage());
    EXPECT_EQ(c.Status, ide->StatusBar);
    if (c.Status != nullptr) {
      EXPECT_EQ(static_cast<view::CView*>(ide), c.Status->Owner);
      EXPECT_TRUE(c.Status->IsVisible());
    }
    // The status line and the source's status bar are nobody's while
    // another page shows.
    if (c.Status != ide->StatusLine) {
      EXPECT_EQ(nullptr, ide->StatusLine->Owner);
    }
    if (c.Status != source) {
      EXPECT_EQ(nullptr, source->Owner);
    }
    vtool::CToolBox* box = Box();
    ASSERT_NE(nullptr, box);
    EXPECT_NE(static_cast<vtool::CToolBox*>(ide->MainToolBox), box);
    EXPECT_NE(previous, box->Serial());
    EXPECT_EQ(static_cast<view::CView*>(ide), box->Owner);
    // The editor's entry holds the tool box, so the window's Enable and
    // Disable of its kind reach it.
    qke_di::TEditorControlRecord* record = nullptr;
    ASSERT_TRUE(ide->LookupEditor(c.Kind, 0, record));
    EXPECT_EQ(box, record->toolBox);
    for (DWORD command : Expected(c.Kind)) EXPECT_NE(nullptr, box->FindTool(command)) << command;
    // The interior lies between the tool box and the status view.
    const vcore::TRect interior = ide->InteriorRect();
    EXPECT_EQ(box->Rect.y + box->Rect.h, interior.y);
    if (c.Status != nullptr) {
      EXPECT_EQ(c.Status->Rect.y, interior.y + interior.h);
    }
    EXPECT_EQ(interior.h, ide->Tabs.Rect.h);
    previous = box->Serial();
  }
  // The main tool box stays its entry's, outside the window.
  qke_di::TEditorControlRecord* main = nullptr;
  ASSERT_TRUE(ide->LookupEditor(edMain, 0, main));
  EXPECT_EQ(static_cast<vtool::CToolBox*>(ide->MainToolBox), main->toolBox);
  EXPECT_NE(static_cast<view::CView*>(ide), ide->MainToolBox->Owner);
}

TEST_F(EditorBars, PageOneShowsTheSourcesLineAndColumnAndPageTwoKeepsTheBarsHeight) {
  ShowPage(pgText);
  dv_note::CStatusBar* bar = ide->SourceView->FriendStatusBar;
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(static_cast<view::CView*>(bar), ide->StatusBar);
  ASSERT_GT(bar->Rect.h, 0);
  // Keys through the window move the source's cursor; its bar follows.
  for (char c : std::string("ab\rcde")) {
    const DWORD vk = c == '\r' ? vcore::VK_RETURN : DWORD(std::toupper(static_cast<unsigned char>(c)));
    vtest::KeyPress(ide, vk, static_cast<std::uint8_t>(c));
    vtest::KeyRelease(ide, vk, static_cast<std::uint8_t>(c));
  }
  vtest::KeyPress(ide, vcore::VK_LEFT, 0);
  vtest::KeyRelease(ide, vcore::VK_LEFT, 0);
  host.Settle();
  EXPECT_EQ(2u, bar->Line);
  EXPECT_EQ(3u, bar->Column);
  // Page 2's stand-in has the bar's height, so the pages do not move.
  const vcore::TRect interior = ide->InteriorRect();
  ShowPage(pgData);
  EXPECT_EQ(ide->DummyStatus, ide->StatusBar);
  EXPECT_EQ(bar->Rect.h, ide->DummyStatus->Rect.h);
  EXPECT_EQ(interior.h, ide->InteriorRect().h);
  // Page 3 shows the visual editor's status line instead.
  ShowPage(pgVisual);
  EXPECT_EQ(static_cast<view::CView*>(ide->StatusLine), ide->StatusBar);
  EXPECT_EQ(nullptr, bar->Owner);
}

TEST_F(EditorBars, TheWindowsCommandStateReachesTheShownToolBox) {
  ShowPage(pgText);
  // Without a selection in the source the edit tools are disabled; the
  // window's Enable of the text editor's kind reaches the box.
  ASSERT_NE(nullptr, Box()->FindTool(cmCopy));
  EXPECT_FALSE(Box()->IsEnabled(cmCopy));
  ide->Enable(edText, 0, cmCopy);
  EXPECT_TRUE(Box()->IsEnabled(cmCopy));
  // The tool-bar command hides and shows the box, the pages following.
  const std::int32_t top = ide->Tabs.Rect.y;
  ide->PostCommand(cmToggleToolBar, 0);
  host.Settle();
  EXPECT_FALSE(Box()->IsVisible());
  EXPECT_LT(ide->Tabs.Rect.y, top);
  ide->PostCommand(cmToggleToolBar, 0);
  host.Settle();
  EXPECT_TRUE(Box()->IsVisible());
  EXPECT_EQ(top, ide->Tabs.Rect.y);
}

TEST_F(EditorBars, APageWithoutAKnownEditorChangesNothing) {
  ShowPage(pgVisual);
  view::CView* box = ide->ToolBox;
  EXPECT_FALSE(ide->ExchangeEditorViews(pgVisual, pgVisual + 1));
  EXPECT_FALSE(ide->ExchangeEditorViews(pgVisual, 0));
  EXPECT_EQ(box, ide->ToolBox);
  EXPECT_EQ(static_cast<view::CView*>(ide->StatusLine), ide->StatusBar);
}

TEST_F(EditorBars, TheWindowsStatusServicesReachTheStatusLine) {
  ShowPage(pgVisual);
  CEditorStatusView& line = *ide->StatusLine;
  EXPECT_EQ(&ide->EditorStatus, line.Status);
  EXPECT_EQ(ide->VisualEditor, line.Editor);
  ide->SetStatusInstrument(2);
  const vcom::CRect r = Rect(10, 20, 100, 50);
  ide->ShowStatusRects(&r, nullptr, true);
  EXPECT_STREQ("(2) x=10, y=20, w=100, d=50", ide->EditorStatus.Coordinates);
  ide->ShowGuideLinePosition(120, true);
  EXPECT_STREQ("y = [120]", ide->EditorStatus.Coordinates);
  ide->ClearGuideLinePosition();
  EXPECT_STREQ("(2) x=10, y=20, w=100, d=50", ide->EditorStatus.Coordinates);
  // The DataView boxes: shown and enabled with the ranges 0 to count - 1,
  // the values kept inside them; hidden again.
  ide->HideDataViewBoxes();
  EXPECT_FALSE(line.XBox->IsVisible() || line.YBox->IsVisible() || line.XLabel->IsVisible());
  EXPECT_TRUE(line.XBox->IsDisabled() && line.YBox->IsDisabled() && line.YLabel->IsDisabled());
  ide->SetDataViewRanges(1, 5, 3, 2);
  EXPECT_TRUE(line.XBox->IsVisible() && line.YBox->IsVisible() && line.XLabel->IsVisible());
  EXPECT_FALSE(line.XBox->IsDisabled() || line.YBox->IsDisabled());
  EXPECT_EQ(0, line.XBox->Min);
  EXPECT_EQ(2, line.XBox->Max);
  EXPECT_EQ(1, line.XBox->GetValue());
  EXPECT_EQ(1, line.YBox->Max);
  EXPECT_EQ(1, line.YBox->GetValue());
  // No instrument: no name and no icon.
  ide->EditorStatus.Name = "stale";
  ide->SetStatusName(nullptr);
  EXPECT_EQ(nullptr, ide->EditorStatus.Name);
  EXPECT_EQ(nullptr, ide->EditorStatus.ClassIcon);
}

TEST_F(EditorBars, TheToolBoxAndTheVisualPageWithItsStatusLineEqualTheirGoldens) {
  ShowPage(pgVisual);
  ide->SetStatusInstrument(2);
  const vcom::CRect r = Rect(10, 20, 100, 50);
  ide->ShowStatusRects(&r, nullptr, true);
  host.Settle();
  const QImage window = host.Picture();
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(Box()->PosInTop(x, y));
  ExpectGolden("toolbox_visual", window.copy(x, y, Box()->Rect.w, Box()->Rect.h), 8, 0.01);
  ExpectGolden("window_visual_status", window, 8, 0.01);
}

}  // namespace
