// The viewer's user commands over scripted archives: the browse mode
// switched by the menu's or tool box's 2024 and by the values window's
// 2101, at once when no read runs and after the read when one does; the
// print command ignored while a copy prints, and the copy's end of
// printing reaching its master.
#include <gtest/gtest.h>

#include "reading_fixture.h"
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

}  // namespace
}  // namespace vi_deview_test
