// The viewer's settings dialogs opened by its commands over a copy of its
// chart: Cancel leaves the viewer as it was, OK hands the copy over, at
// once when no read runs and after the read when one does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "reading_fixture.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/timeaxis.h"
#include "vi_dlg/datetime.h"
#include "vi_deview/chartwindow.h"
#include "views/vtest.h"
#include "viewer_host.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

class ViewerDialogs : public CPluginSuite {};

// 1173: the time-axis dialog.
TEST_F(ViewerDialogs, TheTimeAxisDialogNowOrAfterTheRead) {
  CShownViewer shown(1, 2460310.5, 300, 200);
  CCountingViewer& v = *shown.f->viewer;
  vchtool::SetText(v.chart.TimeAxis.Label, "puvodni");
  const double interval = v.chart.TimeAxis.Interval;
  struct TDialogCase {
    std::uint32_t button;
    bool busy;
    const char* label;
    double interval;
    DWORD begin;  // the beginning chosen (0 or 1) and so kept
  };
  const TDialogCase cases[] = {{vcore::cmCancel, false, "puvodni", interval, 0},
                               {vcore::cmOK, false, "osa", 7200.0, 1},
                               {vcore::cmOK, true, "pozdeji", 600.0, 0}};
  for (const TDialogCase& k : cases) {
    ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0 && v.requestQueue->IsEmpty(); }));
    if (k.busy) v.chart.FlagWord |= csBusy;
    const std::size_t ran = vtest::RunWithSteps<vi_cdeview::CTimeAxisDialog>(
        [&] { view::CEventHandler::Send(&v, vcore::evCommand, cmTimeAxisPage); },
        {[&](vi_cdeview::CTimeAxisDialog& d) {
          EXPECT_STREQ(d.Pane.Chart->TimeAxis.Label, v.chart.TimeAxis.Label);
          EXPECT_NE(d.Pane.Chart, static_cast<vchart::CChart*>(&v.chart)) << "a copy";
          d.Pane.Label.SetText(k.button == vcore::cmOK ? k.label : "zahozeno");
          d.Pane.Duration.SetText(k.busy ? "10m" : "2h");
          // The other beginning unless the case keeps it.
          d.Pane.Begin.SetSelIndex(INT(k.button == vcore::cmOK ? k.begin : 1 - v.chart.TimeAxis.Begin) + 1);
          ASSERT_TRUE(vtest::ClickOn(d, k.button == vcore::cmOK ? static_cast<view::CView&>(d.OK)
                                                                 : static_cast<view::CView&>(d.Cancel)));
        }},
        &shown.bg);
    EXPECT_EQ(ran, 1u);
    if (k.busy) {
      // The read under way keeps the old axis; the queue holds the copy.
      EXPECT_STRNE(v.chart.TimeAxis.Label, k.label);
      EXPECT_FALSE(v.requestQueue->IsEmpty());
      v.chart.FlagWord &= ~csBusy;
      v.ProcessRequests();
      EXPECT_TRUE(v.requestQueue->IsEmpty());
    }
    EXPECT_STREQ(v.chart.TimeAxis.Label, k.label) << k.button << " " << k.busy;
    EXPECT_DOUBLE_EQ(v.chart.TimeAxis.Interval, k.interval) << k.button << " " << k.busy;
    EXPECT_EQ(v.chart.TimeAxis.Begin, k.begin) << k.button << " " << k.busy;
  }
}

// 2023: the start time dialog while browsing; Cancel and the close box
// keep the window, OK moves it to the chosen start within the data.
TEST_F(ViewerDialogs, TheStartTimeDialogMovesTheWindow) {
  CShownViewer shown(1, 2460310.5, 300, 200);
  CCountingViewer& v = *shown.f->viewer;
  // Ten minutes of data up to the kernel's time, browsed.
  shown.f->elements[0]->Fill(shown.f->day0 - 540000 * kMs, 6000, 100);
  v.chart.TimeZone = vchtool::kZoneUTC;
  v.ApplyBrowseMode(false);
  ASSERT_TRUE(shown.f->PumpIdle());
  ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0 && v.HistoryReady(); }));
  const double start = v.chart.TimeAxis.Start.JulianDate;
  const double first = v.chart.Browse.FirstData.JulianDate, last = v.chart.Browse.LastData.JulianDate;
  ASSERT_LT(first, last);
  const double chosen = vchtool::JDFloorToStep(first + (last - first) / 2, v.chart.TimeAxis.ScrollStep);
  enum { kCancel, kClose, kOK };
  for (const int end : {kCancel, kClose, kOK}) {
    const std::size_t ran = vtest::RunWithSteps<vi_dlg::CStartTimeDialog>(
        [&] { view::CEventHandler::Send(&v, vcore::evCommand, cmStartTime); },
        {[&](vi_dlg::CStartTimeDialog& w) {
          vi_dlg::CDateTimeBox* box = &w.Box;
          // The box shows whole seconds.
          EXPECT_LT(std::llabs(vchtool::JDDiffMs(box->GetValue(), start)), 1000) << "the window's start shown";
          box->SetValue(chosen);
          if (end == kOK) {
            vtest::KeyPress(&w, vcore::VK_RETURN, '\r');
            return;
          }
          if (end == kCancel) {
            ASSERT_TRUE(vtest::ClickOn(w, w.Cancel));
            return;
          }
          vcore::TEvent ev;
          ev.Kind = vcore::evCommand;
          ev.Code = vcore::cmClose;
          w.ReceiveEvent(&ev);
        }},
        &shown.bg);
    EXPECT_EQ(ran, 1u);
    ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0; }));
    EXPECT_EQ(vchtool::JDDiffMs(v.chart.TimeAxis.Start.JulianDate, end == kOK ? chosen : start), 0) << end;
  }
}

}  // namespace
}  // namespace vi_deview_test
