// The running 3D data viewer's Y-axis, title and grid commands, each
// dialog driven from inside its modal loop: OK during a live read applies
// the Y axis only after the read, keeping what the read's end applied
// first and the run's buffers bound, while the title and the grid apply at
// once; Cancel leaves the chart as it was; the title takes its copy with
// the glyphs of a changed font only released, the grid its colour and
// minor lines; a dialog opened while the Y axis waits drops that apply.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../vi_deview/tests/dialog_script.h"
#include "history_fixture.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/chart_edits.h"
#include "vi_deview3d/procedures.h"
#include "vi_deview3d/title_grid_dialogs.h"
#include "vi_deview3d/yaxis_dialog.h"
#include "views/vtest.h"

namespace vi_deview3d_test {
namespace {

// The reading viewer of the history tests in a background of its own, the
// dialogs' root, with one Y axis.
class ChartEdits : public HistoryReading {
 protected:
  void SetUp() override {
    HistoryReading::SetUp();
    bg.Register(viewer);
    axis = new vi_deviewdl::CViewerAxis;
    axis->SetDefaults();
    vchtool::SetText(axis->Label, "Teplota");
    viewer->chart.Axes->Append(axis);
    viewer->seriesBuffers->RefreshAxes();
  }
  void TearDown() override {
    bg.Forget(viewer);
    HistoryReading::TearDown();
  }
  // The command given as the menu gives it, its dialog driven by the steps.
  template <class TDialog>
  void Dialog(DWORD command, std::vector<std::function<void(TDialog&)>> steps) {
    const std::size_t count = steps.size();
    EXPECT_EQ(vtest::RunWithSteps<TDialog>([&] { Command(command); }, std::move(steps), &bg), count)
        << "the dialog ended before its script";
  }
  static void Press(view::CView& top, view::CView& button) { ASSERT_TRUE(vtest::ClickOn(top, button)); }
  // Holds the elements' reads until Answer.
  void HoldReads() {
    for (CScriptedArchive* e : elements) e->Holding = true;
  }
  // Answers every held read.
  void ReleaseHeld() {
    for (CScriptedArchive* e : elements) {
      e->Holding = false;
      while (!e->Held.empty()) e->Release(qk_data::ecSuccess);
    }
  }
  bool ReadEnded() const {
    return viewer->pageState == psIdle && viewer->pendingRead == kPendingNone &&
           viewer->chart.RunState == kCommandIdle && viewer->deferredCommand == kNoCommand;
  }
  // Answers the held reads and lets the reading end.
  bool AnswerReads() {
    return vi_basic_test::PumpUntil([&] {
      ReleaseHeld();
      return ReadEnded();
    });
  }
  // Stand-ins for built frame and limit-plane display lists (set and read
  // under the 3D lock, as the render thread builds them under it).
  void MarkLists() {
    const vi_deview3d::CSeriesChangeLock change;
    viewer->valueGridList = kSomeList;
    viewer->highLimitPlaneList = kSomeList;
  }
  // Deleted (a paint since may have built them again, never as the stand-ins).
  bool ListsDeleted() const {
    const vi_deview3d::CSeriesChangeLock change;
    return viewer->valueGridList != kSomeList && viewer->highLimitPlaneList != kSomeList;
  }

  static constexpr std::uint32_t kSomeList = 77;
  view::CBackground bg;
  vi_deviewdl::CViewerAxis* axis = nullptr;
  chart_test::CDialogScript script{"dv3d_chart_edits"};
};

TEST_F(ChartEdits, YAxisOKDuringALiveReadAppliesAfterTheReadAndKeepsTheQueuedGroup) {
  AddGroups();
  Fill(0, 50);
  HoldReads();
  Command(cmUpdate);
  ASSERT_NE(viewer->chart.RunState, kCommandIdle) << "the read waits for the database";
  Command(1168);  // the next group, queued while the read runs
  ASSERT_TRUE(SetChartType(*viewer, kChartBlock));  // queued as well
  MarkLists();
  Dialog<CYAxisDialog>(cmYAxisDialog, {[](CYAxisDialog& d) {
                                         EXPECT_EQ(d.Page.labelEdit.Text(), "Teplota");
                                         d.Page.labelEdit.SetText("Tlak");
                                         d.Page.toBox.SetValue(500);
                                       },
                                       [](CYAxisDialog& d) { Press(d, d.OK); }});
  EXPECT_STREQ(axis->Label, "Teplota") << "not while the read runs";
  EXPECT_FALSE(ListsDeleted());
  EXPECT_EQ(viewer->deferredCommand, cmApplyYAxis);
  ASSERT_NE(viewer->dialogChart, nullptr) << "the copy waits";
  ASSERT_TRUE(AnswerReads()) << Trace();
  const vchart::CAxis* now = vchart::AxisOf(viewer->chart.Axes->first);
  EXPECT_STREQ(now->Label, "Tlak");
  EXPECT_EQ(now->RangeTo, 500);
  EXPECT_EQ(viewer->dialogChart, nullptr);
  EXPECT_EQ(viewer->chart.ActiveGroup, 2u) << "the group change applied first stays";
  EXPECT_STREQ(viewer->chart.ActiveGroupName, "cerpadla");
  EXPECT_EQ(viewer->chart.Options.ChartType, kChartBlock) << "the chart type applied first stays";
  EXPECT_TRUE(ListsDeleted());
  const auto paint = std::find(viewer->Commands.begin(), viewer->Commands.end(), cmPaintData);
  const auto apply = std::find(viewer->Commands.begin(), viewer->Commands.end(), cmApplyYAxis);
  ASSERT_NE(apply, viewer->Commands.end());
  EXPECT_LT(paint, apply) << "applied after the read's end";
}

// After the apply the run's buffers still stand on the chart's own series
// and take the next read, now on the new axis.
TEST_F(ChartEdits, YAxisOKWhileIdleAppliesAtOnceAndTheBuffersReadOn) {
  Dialog<CYAxisDialog>(cmYAxisDialog, {[](CYAxisDialog& d) {
                                         d.Page.toBox.SetValue(250);
                                         d.Page.logCheck.SetChecked(true);
                                       },
                                       [](CYAxisDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(viewer->dialogChart, nullptr);
  EXPECT_EQ(viewer->deferredCommand, kNoCommand);
  const vchart::CAxis* now = vchart::AxisOf(viewer->chart.Axes->first);
  EXPECT_EQ(now->RangeTo, 250);
  EXPECT_EQ(now->ScaleType, vchart::kScaleLog);
  ASSERT_EQ(viewer->seriesBuffers->count, 2);
  EXPECT_EQ(Buffer(0).axis, now) << "the buffers take the new axis";
  EXPECT_EQ(Buffer(0).series, vi_deviewdl::ViewerSeriesOf(viewer->chart.Series->first));
  EXPECT_TRUE(viewer->seriesBuffers->IsSeriesVisible(0));
  Fill(0, 30);
  Command(cmUpdate);
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(BufferedSeconds(0).size(), 31u);
}

TEST_F(ChartEdits, CancelLeavesTheChartAsItWas) {
  const vgr::TColor gridColor = viewer->chart.Grid.GridColor;
  const std::uint8_t minor = viewer->chart.Grid.MinorGrid;
  viewer->chart.Title.RefreshTitle = 1;
  Fill(0, 50);
  HoldReads();
  Command(cmUpdate);
  Dialog<CYAxisDialog>(cmYAxisDialog, {[](CYAxisDialog& d) { d.Page.labelEdit.SetText("Tlak"); },
                                       [](CYAxisDialog& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(viewer->deferredCommand, kNoCommand);
  EXPECT_EQ(viewer->dialogChart, nullptr);
  Dialog<CGridDialog>(cmGridDialog, {[](CGridDialog& d) {
                                       Press(d, d.Page.colorBox);
                                       Press(d, d.Page.minorGridCheck);
                                     },
                                     [](CGridDialog& d) { Press(d, d.Cancel); }});
  Dialog<CTitleDialog>(cmTitleDialog, {[](CTitleDialog& d) { Press(d, d.Page.refreshCheck); },
                                       [](CTitleDialog& d) { Press(d, d.Cancel); }});
  ASSERT_TRUE(AnswerReads()) << Trace();
  EXPECT_STREQ(vchart::AxisOf(viewer->chart.Axes->first)->Label, "Teplota");
  EXPECT_EQ(viewer->chart.Grid.GridColor, gridColor);
  EXPECT_EQ(viewer->chart.Grid.MinorGrid, minor);
  EXPECT_EQ(viewer->chart.Title.RefreshTitle, 1);
  EXPECT_EQ(viewer->dialogChart, nullptr);
}

// Both apply at once, while the read still runs.
TEST_F(ChartEdits, TitleOKDuringAReadTakesTheCopyAndReleasesOnlyTheChangedFontsGlyphs) {
  viewer->chart.Title.RefreshTitle = 1;
  vchtool::SetText(viewer->chart.Title.Text, "Kotelna");
  const vgr::HFONT groupFont = viewer->chart.Title.GroupFont;
  viewer->fontListsBuilt = 0x7;
  Fill(0, 50);
  HoldReads();
  Command(cmUpdate);
  script.Answers("Arial, 20, bold, #0000FF\n");
  Dialog<CTitleDialog>(cmTitleDialog, {[](CTitleDialog& d) {
                                         Press(d, d.Page.refreshCheck);
                                         d.Page.textEdit.SetText("Strojovna");
                                         Press(d, d.Page.lineFontButton);
                                       },
                                       [](CTitleDialog& d) { Press(d, d.OK); }});
  EXPECT_NE(viewer->chart.RunState, kCommandIdle) << "the read still runs";
  EXPECT_EQ(viewer->chart.Title.RefreshTitle, 0);
  EXPECT_STREQ(viewer->chart.Title.Text, "Strojovna");
  EXPECT_EQ(viewer->chart.Title.TextColor, 0xFF0000u);
  EXPECT_GT(vgr::GetTextD(viewer->chart.Title.Font), vgr::GetTextD(groupFont)) << "the 20-point font taken";
  EXPECT_EQ(viewer->chart.Title.GroupFont, groupFont);
  EXPECT_EQ(viewer->fontListsBuilt, 0x6u) << "the first line's glyphs only";
  EXPECT_EQ(viewer->dialogChart, nullptr);
  ASSERT_TRUE(AnswerReads()) << Trace();
  EXPECT_STREQ(viewer->chart.Title.Text, "Strojovna") << "the read's end keeps the title";
}

TEST_F(ChartEdits, GridOKDuringAReadTakesTheColourAndTheMinorLinesAndDropsTheFrameLists) {
  viewer->chart.Grid.MinorGrid = 0;
  viewer->chart.Grid.GridColor = 0x808080;
  MarkLists();
  Fill(0, 50);
  HoldReads();
  Command(cmUpdate);
  vgr::TColor chosen = 0;
  Dialog<CGridDialog>(cmGridDialog, {[&](CGridDialog& d) {
                                       Press(d, d.Page.minorGridCheck);
                                       Press(d, d.Page.colorBox);
                                       chosen = d.Page.colorBox.GetSelColor();
                                     },
                                     [](CGridDialog& d) { Press(d, d.OK); }});
  EXPECT_NE(viewer->chart.RunState, kCommandIdle) << "the read still runs";
  EXPECT_EQ(viewer->chart.Grid.MinorGrid, 1);
  ASSERT_NE(chosen, vcolor::CColorBoxWin::kNoColor);
  EXPECT_EQ(viewer->chart.Grid.GridColor, chosen);
  EXPECT_TRUE(ListsDeleted());
  EXPECT_EQ(viewer->dialogChart, nullptr);
  ASSERT_TRUE(AnswerReads()) << Trace();
  EXPECT_EQ(viewer->chart.Grid.GridColor, chosen);
}

// A browsing view is not repainted by reads: the title and the grid repaint
// it themselves; a live one waits for its next read.
TEST_F(ChartEdits, TheTitleAndTheGridRepaintOnlyABrowsingView) {
  Fill(0, 50);
  for (const bool browsing : {false, true}) {
    SCOPED_TRACE(browsing ? "browsing" : "live");
    if (browsing) {
      ASSERT_TRUE(Browse());
    }
    int before = viewer->Invalidated;
    Dialog<CTitleDialog>(cmTitleDialog, {[](CTitleDialog& d) {
                                           d.Page.textEdit.SetText("Strojovna");
                                           Press(d, d.OK);
                                         }});
    EXPECT_EQ(viewer->Invalidated > before, browsing) << "after the title";
    before = viewer->Invalidated;
    Dialog<CGridDialog>(cmGridDialog, {[](CGridDialog& d) {
                                         Press(d, d.Page.minorGridCheck);
                                         Press(d, d.OK);
                                       }});
    EXPECT_EQ(viewer->Invalidated > before, browsing) << "after the grid";
  }
}

// Another dialog opened while the Y axis waits for the read takes the only
// copy: the waiting apply is dropped, and when its command comes inside the
// new dialog it leaves that dialog's copy alone.
TEST_F(ChartEdits, ADialogOpenedWhileTheYAxisWaitsDropsThatApply) {
  Fill(0, 50);
  HoldReads();
  Command(cmUpdate);
  Dialog<CYAxisDialog>(cmYAxisDialog, {[](CYAxisDialog& d) {
                                         d.Page.labelEdit.SetText("Tlak");
                                         Press(d, d.OK);
                                       }});
  ASSERT_EQ(viewer->deferredCommand, cmApplyYAxis);
  // The read ends inside the title dialog's modal loop.
  bool answering = false;
  const auto open = [&] { return vtest::OpenWindow<CTitleDialog>(&bg); };
  const std::size_t ran = vtest::RunWithSteps(
      [&] { Command(cmTitleDialog); },
      {[&] { answering = true; },
       [&] {
         EXPECT_EQ(viewer->Count(cmApplyYAxis), 1) << Trace();
         open()->Page.textEdit.SetText("Strojovna");
       },
       [&] { Press(*open(), open()->OK); }},
      [&] {
        if (open() == nullptr) return false;
        if (!answering) return true;
        w32::SetEvent(view::IdleEvent);
        ReleaseHeld();
        return ReadEnded() && viewer->Count(cmApplyYAxis) == 1;
      });
  EXPECT_EQ(ran, 3u) << Trace();
  EXPECT_STREQ(viewer->chart.Title.Text, "Strojovna");
  EXPECT_STREQ(vchart::AxisOf(viewer->chart.Axes->first)->Label, "Teplota");
  EXPECT_EQ(viewer->dialogChart, nullptr);
  EXPECT_EQ(viewer->chart.FlagWord & kFlagCommandWaits, 0u);
}

}  // namespace
}  // namespace vi_deview3d_test
