// The viewer's user commands over scripted archives: the browse mode
// switched by the menu's or tool box's 2024 and by the values window's
// 2101, at once when no read runs and after the read when one does; the
// print command ignored while a copy prints, and the copy's end of
// printing reaching its master.
#include <gtest/gtest.h>

#include "reading_fixture.h"
#include "vi_cdeview/chooser.h"
#include "vi_deview/table.h"
#include "views/vtest.h"
#include "vchart/commands.h"
#include "vi_deview/chartwindow.h"
#include "viewer_host.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

class ViewerUserCommands : public CPluginSuite {};

TEST_F(ViewerUserCommands, TheBrowseModeNowOrAfterTheReadUnderWay) {
  CReadingFixture f(1);
  f.elements[0]->Fill(f.day0, 100, 500);
  CCountingViewer& v = *f.viewer;
  view::CEventHandler::Send(&v, vcore::evCommand, cmBrowse);
  EXPECT_EQ(v.chart.BrowseMode, 1u);
  ASSERT_TRUE(f.PumpIdle());
  view::CEventHandler::Send(&v, vcore::evBroadcast, vchart::kCmdValuesClosed);
  EXPECT_EQ(v.chart.BrowseMode, 0u);
  ASSERT_TRUE(f.PumpIdle());

  // A read under way: the switch waits in the queue, and the read starts
  // over when it has run.
  v.chart.RunState = cmPageRead;
  view::CEventHandler::Send(&v, vcore::evCommand, cmBrowse);
  EXPECT_EQ(v.chart.BrowseMode, 0u);
  ASSERT_FALSE(v.requestQueue->IsEmpty());
  EXPECT_NE(v.browseFlags & bfReread, 0u);
  v.chart.RunState = kCommandIdle;
  v.ProcessRequests();
  EXPECT_EQ(v.chart.BrowseMode, 1u);
  EXPECT_TRUE(v.requestQueue->IsEmpty());
  ASSERT_TRUE(f.PumpIdle());
}

TEST_F(ViewerUserCommands, PrintIsIgnoredWhileACopyPrints) {
  CShownViewer shown(1, 2460310.5, 300, 200);
  CCountingViewer& v = *shown.f->viewer;
  v.StartPrint();
  CViewer* copy = v.printCopy;
  ASSERT_NE(copy, nullptr);
  view::CEventHandler::Send(&v, vcore::evCommand, cmPrint);
  EXPECT_EQ(v.printCopy, copy);
  // The copy's end of printing reaches the master through the windows.
  copy->SetPrinting(true);
  copy->SetPrinting(false);
  ASSERT_TRUE(shown.f->PumpUntil([&] { return v.printCopy == nullptr; }));
}

// 1176: the series dialog over a copy of the chart. Cancel leaves the
// viewer's groups; OK gives it the copy's groups and shows the group the
// dialog made active.
TEST_F(ViewerUserCommands, TheGroupsEditedInTheSeriesDialog) {
  CShownViewer shown(1, 2460310.5, 300, 200);
  CCountingViewer& v = *shown.f->viewer;
  for (const char* name : {"prvni", "druha"}) {
    auto* g = new vchart::CDataGroup;
    vchtool::SetText(g->Name, name);
    g->EnsureItems();
    v.chart.Groups->Append(g);
  }
  v.chart.SetActiveGroup(1);
  v.chart.FlagWord &= ~csBusy;
  struct TDialogCase {
    std::uint32_t button;
    DWORD active;
  };
  for (const TDialogCase& k : {TDialogCase{vcore::cmCancel, 1}, TDialogCase{vcore::cmOK, 2}}) {
    const std::size_t ran = vtest::RunWithSteps<vi_cdeview::CSeriesDialog>(
        [&] { view::CEventHandler::Send(&v, vcore::evCommand, cmGroupsEdit); },
        {[&](vi_cdeview::CSeriesDialog& d) {
          ASSERT_EQ(d.Pane.GroupBox.Count(), 2);
          d.Pane.GroupBox.SetSelIndex(2);
          ASSERT_TRUE(vtest::ClickOn(d, k.button == vcore::cmOK ? static_cast<view::CView&>(d.OK)
                                                                 : static_cast<view::CView&>(d.Cancel)));
        }},
        &shown.bg);
    EXPECT_EQ(ran, 1u);
    // A read the dialog's loop let run takes the group change after it.
    ASSERT_TRUE(shown.f->PumpUntil([&] { return v.requestQueue->IsEmpty() && (v.chart.FlagWord & csBusy) == 0; }));
    EXPECT_EQ(v.chart.ActiveGroup, k.active) << k.button;
    EXPECT_EQ(v.chart.Groups->count, 2u);
  }
}

}  // namespace
}  // namespace vi_deview_test
