// The history reading over the landed merger with scripted archives: the
// live page read in steps of at most 100 values through the idle queue,
// pending answers resumed in the state they left, the merger's failures
// (one connection-lost notice, the read ended), unknown and misdirected
// answers, the refresh decisions of the activations, and the browse read
// page by page over a locked snapshot.
#include <gtest/gtest.h>

#include <algorithm>

#include "reading_fixture.h"
#include "viewer_host.h"
#include "w32/codepage.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

class ViewerReading : public CPluginSuite {};

// 250 samples every 100 ms, all inside the window.
void FillLive(CReadingFixture& f, int count = 250) { f.elements[0]->Fill(f.day0 + 500 * kMs, count, 100); }

TEST_F(ViewerReading, TheLivePageReadStepsThroughTheIdleQueue) {
  CReadingFixture f;
  FillLive(f);
  f.viewer->SendCommand(cmPageRead);
  EXPECT_NE(f.viewer->chart.FlagWord & csBusy, 0u) << "reading";
  EXPECT_EQ(f.viewer->Values, 100) << "from the first value after the window start; the rest posted";
  EXPECT_EQ(f.viewer->receiver.InFlight, 1);
  ASSERT_TRUE(f.PumpIdle());
  EXPECT_EQ(f.viewer->Values, 250);
  EXPECT_LE(f.viewer->MostInEvent, 100);
  EXPECT_EQ(f.LastBuffered(), 249.0);
  EXPECT_EQ(f.viewer->chart.FlagWord & csBusy, 0u);
  EXPECT_GE(f.Traced("#>> Send: dv BEC, "), 2) << "1224 deferred as 3052";
  EXPECT_EQ(f.Traced("#>> Send: "), f.Traced("#>> ReceiveMsg: "));

  // The next refresh reads on from just after the newest sample.
  f.elements[0]->Fill(f.day0 + 25500 * kMs, 30, 100);
  f.viewer->Values = 0;
  f.viewer->SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  EXPECT_EQ(f.viewer->Values, 30) << "only the new samples";
  EXPECT_EQ(f.LastBuffered(), 29.0);
}

// A read held by the database waits with bit 20 in the state of its step,
// and the database's late answer through the engine's notifier resumes it
// there (1228) until every value is read.
TEST_F(ViewerReading, PendingAnswersResumeTheReadInTheStateItLeft) {
  struct TCase {
    const char* name;
    int holdAt;  // the database's read that it holds
    INT state;   // the step that waits
  };
  const TCase cases[] = {{"the first value at the read start", 1, rsPageFromStart},
                         {"a forward step", 150, rsForward}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CReadingFixture f;
    FillLive(f);
    CScriptedArchive& e = *f.elements[0];
    e.HoldAt = c.holdAt;
    f.viewer->SendCommand(cmPageRead);
    ASSERT_TRUE(f.PumpUntil([&] { return (f.viewer->browseFlags & bfPending) != 0; }));
    EXPECT_NE(f.viewer->browseFlags & bfPending, 0u);
    EXPECT_EQ(f.viewer->pendingRequest, prValues);
    EXPECT_EQ(f.viewer->readState, c.state);
    // Nothing moves while the answer is awaited.
    const int held = f.viewer->Values;
    ASSERT_FALSE(f.PumpUntil([&] { return f.viewer->Values != held; }, 200));
    e.Holding = false;
    e.Release(qk_data::ecSuccess);
    EXPECT_EQ(f.viewer->browseFlags & bfPending, 0u);
    ASSERT_TRUE(f.PumpIdle());
    EXPECT_EQ(f.viewer->Values, 250);
    EXPECT_LE(f.viewer->MostInEvent, 100);
  }
}

// A live read repaints the chart after every thousand values, not after
// each: the 1001st posts the repaint and the count starts again.
TEST_F(ViewerReading, EveryThousandValuesPostOneRepaint) {
  CReadingFixture f;
  f.elements[0]->Fill(f.day0 + 500 * kMs, 2500, 10);
  f.viewer->SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  ASSERT_EQ(f.viewer->Values, 2500);
  const auto repaints = std::count(f.viewer->Commands.begin(), f.viewer->Commands.end(), cmRepaintMany);
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(f.viewer->valueCount, 2500u - 2002u);
}

// A failure of the database shows the connection-lost notice once and ends
// the read; the next read that succeeds removes it.
TEST_F(ViewerReading, ADatabaseErrorShowsTheNoticeOnceAndEndsTheRead) {
  CReadingFixture f;
  FillLive(f);
  f.elements[0]->FailFrom = 1;
  f.viewer->SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  ASSERT_NE(f.viewer->lostMessage, nullptr);
  EXPECT_EQ(w32::Cp1250ToUtf8(f.viewer->lostMessage->Text), "Chyba databáze - ztráta spojení");
  EXPECT_EQ(f.viewer->chart.FlagWord & csBusy, 0u) << "the read ended";
  EXPECT_EQ(f.viewer->Values, 0);
  const CNoticeLabel* shown = f.viewer->lostMessage;
  f.viewer->SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  EXPECT_EQ(f.viewer->lostMessage, shown) << "one notice an episode";
  int notices = 0;
  for (view::CView* child : f.viewer->Children()) notices += dynamic_cast<CNoticeLabel*>(child) != nullptr ? 1 : 0;
  EXPECT_EQ(notices, 1);

  f.elements[0]->FailFrom = 0;
  f.viewer->SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  EXPECT_EQ(f.viewer->lostMessage, nullptr);
  EXPECT_EQ(f.viewer->Values, 250);
}

// The answers the merger passes on: of the awaited kind or another, with
// the codes of success, no data, pending, their error variants and an
// unknown code.
TEST_F(ViewerReading, AnswersOfTheWrongKindAndUnknownCodes) {
  struct TCase {
    DWORD awaited, kind, result;
    bool notice;
    DWORD command;  // sent to the viewer; 0 none
  };
  const TCase cases[] = {
      {prValues, prRange, qk_data::ecSuccess, false, 0},
      {prValues, prRange, qk_data::ecDBNoData, false, 0},
      {prValues, prRange, qk_data::ecDBPending, false, 0},
      {prValues, prRange, 0x12345678, true, 0},
      {prValues, prValues, qk_data::ecSuccess, false, cmFinishPending},
      {prValues, prValues, qk_data::ecSuccessAndError, false, cmFinishPending},
      {prValues, prValues, qk_data::ecDBNoData, false, cmFinishPending},
      {prValues, prValues, 0x12345678, true, cmPaintData},
      {prRange, prRange, qk_data::ecDBNoDataAndError, false, cmPaintData},
      {prValues, qk_data::denkMergerValueFailure, qk_data::ecDBGeneric, true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "awaited " << c.awaited << ", kind " << c.kind << ", result " << std::hex
                                    << c.result);
    CReadingFixture f;
    f.viewer->pendingRequest = c.awaited;
    qk_data::TMergerNotifyRecord n;
    n.Result = c.result;
    f.viewer->StartDENotifying(c.kind, true, &n);
    EXPECT_EQ(f.viewer->lostMessage != nullptr, c.notice);
    if (c.command == 0) {
      EXPECT_TRUE(f.viewer->Commands.empty());
    } else {
      ASSERT_FALSE(f.viewer->Commands.empty());
      EXPECT_EQ(f.viewer->Commands.front(), c.command);
    }
    // A notification without its flag changes nothing.
    CReadingFixture g;
    g.viewer->pendingRequest = c.awaited;
    g.viewer->StartDENotifying(c.kind, false, &n);
    EXPECT_TRUE(g.viewer->Commands.empty());
    EXPECT_EQ(g.viewer->lostMessage, nullptr);
  }
}

// Prepared for a step, the viewer marks each series' element that is
// read on demand, at the series' index and attribute, and only those.
TEST_F(ViewerReading, PreparingMarksTheSeriesElementsReadOnDemand) {
  CReadingFixture f(3);
  f.elements[0]->Kind |= qk_expr::dkReadableOnDemand;
  f.elements[2]->Kind |= qk_expr::dkReadableOnDemand;
  vchart::CSeries* s = nullptr;
  ASSERT_TRUE(f.viewer->chart.Series->GetAt(0, s));
  qk_expr::CreateDELongHandle(static_cast<vi_deviewdl::CViewerSeries*>(s)->ElementHandle, 0, 0);
  ASSERT_TRUE(f.viewer->chart.Series->GetAt(2, s));
  auto* third = static_cast<vi_deviewdl::CViewerSeries*>(s);
  third->ArrayIndex = 4;
  qk_expr::CreateDELongHandle(third->ElementHandle, 7, 0);
  f.viewer->StateFlags &= ~qk_vinst::sfPrepared;
  f.viewer->Prepare(0);
  EXPECT_TRUE(f.viewer->StateFlags & qk_vinst::sfPrepared);
  using TMarks = std::vector<std::pair<INT, DWORD>>;
  EXPECT_EQ(f.elements[0]->Marks, (TMarks{{0, 0}}));
  EXPECT_EQ(f.elements[1]->Marks, TMarks{});
  EXPECT_EQ(f.elements[2]->Marks, (TMarks{{4, 7}}));
}

// Following the present takes the series' step limits again, also when
// the window already reaches the present and does not move.
TEST_F(ViewerReading, FollowingThePresentTakesTheSeriesStepLimitsAgain) {
  for (const bool behind : {true, false}) {
    SCOPED_TRACE(behind);
    CReadingFixture f(2);
    auto* list = f.viewer->chart.ViewerSeries();
    ASSERT_NE(list, nullptr);
    const DWORD steps[] = {5000, 2000};
    for (int i = 0; i < 2; ++i) {
      vchart::CSeries* s = nullptr;
      ASSERT_TRUE(f.viewer->chart.Series->GetAt(i, s));
      static_cast<vi_deviewdl::CViewerSeries*>(s)->TimeStep = steps[i];
    }
    list->MinStep = list->MaxStep = 1;
    vchart::CTimeAxis& axis = f.viewer->chart.TimeAxis;
    if (!behind) axis.End.JulianDate = qk_def::GetCurrentJD() + 3600000 * kMs;
    const double end = axis.End.JulianDate;
    f.viewer->FollowCurrentTime();
    EXPECT_EQ(list->MinStep, 2000u);
    EXPECT_EQ(list->MaxStep, 5000u);
    if (behind) EXPECT_GT(axis.End.JulianDate, end);
    else EXPECT_EQ(axis.End.JulianDate, end);
  }
}

// Two activations at one kernel time make one refresh decision; with a
// series of current values every timer activation refreshes.
TEST_F(ViewerReading, TwoActivationsAtOneKernelTimeRefreshOnce) {
  CReadingFixture f;
  vchart::CSeries* s = nullptr;
  ASSERT_TRUE(f.viewer->chart.Series->GetAt(0, s));
  static_cast<vi_deviewdl::CViewerSeries*>(s)->SourceKind = 1;
  EXPECT_EQ(f.viewer->RefreshPeriod(), 0u);
  const auto pageReads = [&] {
    int n = 0;
    for (DWORD c : f.viewer->Commands) n += c == cmPageRead ? 1 : 0;
    return n;
  };
  f.viewer->Action(1);
  f.viewer->Action(1);
  EXPECT_EQ(pageReads(), 1);
  f.compiler.StepJD += 100 * kMs;
  f.viewer->Action(1);
  EXPECT_EQ(pageReads(), 2) << "a new kernel time";
  // With a step of its own a timer activation before the refresh is due
  // only follows the current time.
  static_cast<vi_deviewdl::CViewerSeries*>(s)->SourceKind = 0;
  static_cast<vi_deviewdl::CViewerSeries*>(s)->TimeStep = 5000;
  f.viewer->nextRefreshTime = f.viewer->KernelTime() + 5000;
  f.compiler.StepJD += 100 * kMs;
  f.viewer->Action(1);
  EXPECT_EQ(pageReads(), 2);
  EXPECT_EQ(f.viewer->Commands.back(), cmFollowTime);
  f.compiler.StepJD += 100 * kMs;
  f.viewer->Action(0);
  EXPECT_EQ(pageReads(), 3) << "any other reason refreshes";
}

// The deferral: before the handler's window exists a command is sent at
// once, as is a command outside the table; 3066 delivers 1139 at once.
TEST_F(ViewerReading, DeferralBeforeTheWindowOutsideTheTableAndMessage3066) {
  CReadingFixture f;
  FillLive(f);
  f.viewer->receiver.DeletePeerWindow();
  f.viewer->PostCommand(f.viewer, vcore::evCommand, cmGetNextValue);
  EXPECT_EQ(f.merger->Calls[CTestMerger::kNext], 1) << "1224 ran at once";
  EXPECT_EQ(f.Traced("#>> Send: "), 0);
  EXPECT_EQ(f.viewer->receiver.InFlight, 0);

  CReadingFixture g;
  // No settings page offered: the command opens no dialog.
  g.viewer->chart.ToolContent &= ~kChartSettingsMask;
  g.viewer->PostCommand(g.viewer, vcore::evCommand, 1123);
  ASSERT_EQ(g.viewer->Commands.size(), 1u);
  EXPECT_EQ(g.viewer->Commands[0], 1123u) << "sent at once";
  EXPECT_EQ(g.Traced("#>> Send: "), 0);

  g.viewer->chart.FlagWord |= csBusy;
  g.viewer->chart.RunState = cmPaintData;
  g.viewer->receiver.InFlight = 1;
  qk::LRESULT result = 0;
  EXPECT_EQ(g.viewer->receiver.ReceiveMsg(kMsgPaintData, 0, 0, result), 1);
  EXPECT_EQ(g.viewer->Commands.back(), cmPaintData);
  EXPECT_EQ(g.viewer->chart.RunState, kCommandIdle) << "the read painted and ended";
  EXPECT_EQ(g.viewer->receiver.InFlight, 0);
  EXPECT_EQ(g.Traced("#>> ReceiveMsg: dv BFA, 1"), 1);
}

// A registration the worker library refuses does not lose the command:
// the read still completes and nothing stays in flight.
TEST_F(ViewerReading, ARefusedIdleRegistrationStillCompletesTheRead) {
  CReadingFixture f;
  FillLive(f);
  const TIdleWaitRegistration previous =
      SetIdleWaitRegistration([](w32::HANDLE, const void*, w32::HWND, qk::UINT) -> DWORD { return 8; });
  f.viewer->SendCommand(cmPageRead);
  const bool idle = f.PumpIdle(5000);
  SetIdleWaitRegistration(previous);
  ASSERT_TRUE(idle);
  EXPECT_EQ(f.viewer->Values, 250);
  EXPECT_EQ(f.viewer->receiver.InFlight, 0);
  EXPECT_EQ(f.viewer->chart.FlagWord & csBusy, 0u);
}

}  // namespace
}  // namespace vi_deview_test
