// The 3D data viewer's history reading through the landed history merger
// over a scripted history database, at a fixed clock in UTC: live reads in
// steps of at most 100 values that take only newer values, browse pages
// with their edge values, the page moves and the jumps over a gap, the
// values at the time cursor, the pending, empty, failing and timed-out
// answers, and the keys that drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "history_fixture.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/keys.h"
#include "vi_deview3d/paths.h"
#include "vi_deviewdl/series.h"
#include "vi_deview3d/viewer.h"
#include "vi_dlg/groups.h"
#include "viewer_host.h"
#include "views/vgr.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;

TEST_F(HistoryReading, LiveReadsTakeAtMostAHundredValuesPerCommandAndOnlyNewerOnes) {
  Fill(0, 50);  // 51 samples of each element, 102 values in time order
  Command(cmUpdate);
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(BufferedSeconds(0).size(), 51u);
  ASSERT_EQ(BufferedSeconds(1).size(), 51u);
  EXPECT_EQ(Buffer(1).At(50).value, 100);
  EXPECT_LE(viewer->MostInEvent, kValuesPerCommand);
  EXPECT_GE(viewer->Count(cmGetNextValue), 1) << "the rest went in a command of its own";
  EXPECT_EQ(viewer->Count(cmPaintData), 1);

  // The clock moves on by 5 s: the next read starts after the newest sample.
  const int readsBefore = merger->ValueReads();
  for (double s = 51; s <= 55; s += 1) {
    elements[0]->Samples.emplace_back(AtSecond(s), s);
    elements[1]->Samples.emplace_back(AtSecond(s), 2 * s);
  }
  compiler.StepJD = AtSecond(55);
  viewer->chart.CurrentTime = AtSecond(55);
  viewer->MostInEvent = 0;
  Command(cmUpdate);
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(BufferedSeconds(0).back(), 55);
  EXPECT_EQ(BufferedSeconds(0).size(), 56u);
  EXPECT_LE(viewer->MostInEvent, 12) << "only the new values and the one the read starts at";
  EXPECT_LT(merger->ValueReads() - readsBefore, 20);
  EXPECT_EQ(viewer->Count(cmPaintData), 2);

  // The clock past the window's end: the window follows the present and
  // the samples that left it are dropped.
  Fill(56, 120);
  compiler.StepJD = AtSecond(120);
  viewer->chart.CurrentTime = AtSecond(120);
  Command(cmUpdate);
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(WindowStart(), 60);
  EXPECT_EQ(WindowEnd(), 120);
  EXPECT_EQ(BufferedSeconds(0).front(), 60);
  EXPECT_EQ(BufferedSeconds(0).back(), 120);
  // The window moved before the read: the newest sample then held (55 s)
  // stands before the window, and the read starts at the window.
  EXPECT_EQ(SecondsOf(Buffer(0).leadIn.time.JulianDate), 55) << "the last sample dropped";
}

TEST_F(HistoryReading, BrowseReadsTheLastPageWithItsEdgeValuesAndTheJumpsCrossTheGap) {
  // Data from 0 s to 195 s, a gap, then 500 s to 530 s.
  Fill(0, 195);
  Fill(500, 530);
  compiler.StepJD = AtSecond(600);
  viewer->chart.CurrentTime = AtSecond(600);
  ASSERT_TRUE(Browse());
  EXPECT_EQ(WindowStart(), 470);
  EXPECT_EQ(WindowEnd(), 530);
  std::vector<double> page = BufferedSeconds(0);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.front(), 500);
  EXPECT_EQ(page.back(), 530);
  EXPECT_EQ(page.size(), 31u);
  EXPECT_EQ(SecondsOf(Buffer(0).leadIn.time.JulianDate), 195) << "the value before the window start";
  EXPECT_EQ(Buffer(1).leadIn.value, 390);
  EXPECT_EQ(SecondsOf(viewer->timeCursor), 530) << "the cursor on the latest sample of the page";
  EXPECT_NE(merger->Locks, 0);

  struct TMove {
    DWORD command;
    double start, end, cursor;
    double first, last;  // the buffered samples (-1: none)
  } moves[] = {
      {2010, 140, 200, 195, 140, 500},  // jump back over the gap: the page ends at the data
      {2011, 500, 560, 500, 500, 530},  // jump forward lands on the next data
      {2008, 440, 500, 500, 500, 501},  // page back: the plain move, onto the gap
      {2009, 500, 560, 500, 500, 530},  // page forward
      {2012, 0, 60, 0, 0, 61},          // to the first value
      {2013, 470, 530, 530, 500, 530},  // to the end
      {2007, 470, 530, 530, 500, 530},  // the cursor on the last value: a step on does nothing
      {2009, 470, 530, 530, 500, 530},  // and a page on neither
      {2012, 0, 60, 0, 0, 61},          // to the first value
      {2008, 0, 60, 0, 0, 61},          // on the first value a page back does nothing
      {2006, 0, 60, 0, 0, 61},          // and a step back neither
      {2009, 60, 120, 60, 60, 121},     // page forward: the cursor on the page's earliest sample
      {2006, 44, 104, 59, 44, 105},     // a step back before the window reads the page before it
      {2007, 44, 104, 60, 44, 105},     // a step on within the window reads nothing
  };
  for (const TMove& m : moves) {
    SCOPED_TRACE(m.command);
    Command(m.command);
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(WindowStart(), m.start);
    EXPECT_EQ(WindowEnd(), m.end);
    EXPECT_EQ(SecondsOf(viewer->timeCursor), m.cursor);
    page = BufferedSeconds(0);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.front(), m.first);
    EXPECT_EQ(page.back(), m.last) << "the value after the window end is read as well";
  }
}

TEST_F(HistoryReading, TheCursorValuesAtASampleBetweenSamplesAndAcrossAGap) {
  Fill(0, 195);
  Fill(500, 530);
  compiler.StepJD = AtSecond(600);
  viewer->chart.CurrentTime = AtSecond(600);
  ASSERT_TRUE(Browse());
  Command(2010);  // the window [140 s, 200 s], the value at 500 s after it
  ASSERT_TRUE(PumpIdle());
  ASSERT_EQ(WindowStart(), 140);
  auto* series = Buffer(1).series;

  // Steps of the cursor land on samples: mark 1 and the sample's value.
  Command(2006);
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(SecondsOf(viewer->timeCursor), 194);
  EXPECT_EQ(series->CursorState, kMarkExact);
  EXPECT_EQ(series->CursorValue, 388);

  struct TCase {
    double seconds;
    int mark;
    double value;
  } cases[] = {
      {150, kMarkInterpolated, 300},     // on a sample, as the drag sees it
      {150.25, kMarkInterpolated, 300.5},  // between two samples: linear
      {300, kMarkNone, 0},               // across the gap of 305 s
      {195.5, kMarkNone, 0},             // just after the data, already in the gap
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    viewer->timeCursor = AtSecond(c.seconds);
    viewer->reading.FindCursorValues();
    EXPECT_EQ(series->CursorState, c.mark);
    if (c.mark != kMarkNone) {
      EXPECT_NEAR(series->CursorValue, c.value, 1e-3) << "to the stamps' resolution";
    }
  }
}

TEST_F(HistoryReading, APickPlacesTheCursorWhereTheSeriesHaveValues) {
  Fill(0, 195);
  Fill(500, 530);
  compiler.StepJD = AtSecond(600);
  viewer->chart.CurrentTime = AtSecond(600);
  ASSERT_TRUE(Browse());
  ASSERT_EQ(WindowStart(), 470);
  const DWORD base = viewer->pickNameBase;
  EXPECT_TRUE(viewer->GLIsValidName(base));
  EXPECT_TRUE(viewer->GLIsValidName(base + 1023));
  EXPECT_FALSE(viewer->GLIsValidName(base + 1024));
  EXPECT_FALSE(base > 0 && viewer->GLIsValidName(base - 1));
  char series[] = "series";
  EXPECT_EQ(viewer->FindMaterial(5, series), nullptr);
  char cursor[] = "time_cursor";
  EXPECT_EQ(viewer->FindMaterial(10, cursor), &viewer->timeCursorMaterial);

  vgr::SetStockMouse(vgr::smBusy);
  vcore::TEvent press{};
  press.Kind = 0x10;
  press.Info = 1;  // the left button
  viewer->GLProcessMousePick(&press, base + 512, 0, 0);
  EXPECT_EQ(SecondsOf(viewer->timeCursor), 500) << "the middle of the window, where both series have values";
  EXPECT_EQ(viewer->cursorDragging, 1);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smColumnWidth) << "the drag pointer while the cursor is dragged";
  vcore::TEvent release{};
  release.Kind = 0x20;
  release.Info = 1;
  viewer->GLProcessMousePick(&release, base + 512, 0, 0);
  EXPECT_EQ(viewer->cursorDragging, 0);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);

  // In the gap before the data the search refuses the time: the cursor
  // stays, and the drag still shows its pointer.
  viewer->GLProcessMousePick(&press, base + 100, 0, 0);
  EXPECT_EQ(SecondsOf(viewer->timeCursor), 500);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smColumnWidth);
  viewer->GLProcessMousePick(&release, base + 100, 0, 0);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
  // A release without a drag leaves the pointer alone.
  vgr::SetStockMouse(vgr::smBusy);
  viewer->GLProcessMousePick(&release, base + 100, 0, 0);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smBusy);
  vgr::SetStockMouse(vgr::smArrow);
}

TEST_F(HistoryReading, AnAllPendingPageCompletesOneFinishPerAnswer) {
  Fill(0, 30);
  // Every read of each element is answered late once: the read is held,
  // answered through the notifier, and the retry gets the value.
  for (CScriptedArchive* e : elements) e->Holding = true;
  viewer->BrowseOn();
  int answers = 0;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    for (CScriptedArchive* e : elements)
      while (!e->Held.empty()) {
        const bool range = e->Held.front().Request == qk_expr::hrRange;
        e->Holding = false;
        e->HoldAt = e->Reads + 2;
        e->Release(qk_data::ecSuccess, vi_deview_test::AtJD(AtSecond(0)), vi_deview_test::AtJD(AtSecond(30)));
        if (!range) ++answers;
      }
    return viewer->pageState == psIdle && viewer->pendingRead == kPendingNone && viewer->chart.BrowseMode != 0 &&
           viewer->chart.RunState == kCommandIdle;
  })) << "state " << viewer->pageState << " pending " << viewer->pendingRead << " commands " << Trace();
  EXPECT_GT(answers, 0);
  EXPECT_EQ(WindowEnd(), 30);
  EXPECT_EQ(BufferedSeconds(0).back(), 30);
  EXPECT_GE(viewer->Count(cmFinishPending), 1);
  EXPECT_LE(viewer->Count(cmFinishPending), answers + 1) << "never more than one a pending read";
}

// From the range found to the end of the last page's read the pointer is
// busy: a page read that waits for its answer shows it; the finished read
// gives the arrow back.
TEST_F(HistoryReading, ThePointerIsBusyFromTheRangeFoundToTheEndOfTheLastPagesRead) {
  Fill(0, 30);
  vgr::SetStockMouse(vgr::smArrow);
  for (CScriptedArchive* e : elements) e->Holding = true;
  viewer->BrowseOn();
  int pageReadsWaited = 0, busyWhileWaiting = 0;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    for (CScriptedArchive* e : elements)
      while (!e->Held.empty()) {
        if (e->Held.front().Request != qk_expr::hrRange) {
          ++pageReadsWaited;
          if (vgr::GetStockMouse() == vgr::smBusy) ++busyWhileWaiting;
        }
        e->Holding = false;
        e->HoldAt = e->Reads + 2;
        e->Release(qk_data::ecSuccess, vi_deview_test::AtJD(AtSecond(0)), vi_deview_test::AtJD(AtSecond(30)));
      }
    return viewer->pageState == psIdle && viewer->pendingRead == kPendingNone && viewer->chart.BrowseMode != 0 &&
           viewer->chart.RunState == kCommandIdle;
  })) << "state " << viewer->pageState << " commands " << Trace();
  ASSERT_GT(pageReadsWaited, 0);
  EXPECT_EQ(busyWhileWaiting, pageReadsWaited);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
}

TEST_F(HistoryReading, AHistoryWithoutValuesEndsBrowseModeAtOnce) {
  viewer->BrowseOn();
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(viewer->chart.BrowseMode, 0);
  EXPECT_EQ(merger->Unlocks, merger->Locks) << "the snapshot is released";
  EXPECT_EQ(viewer->errorBox, nullptr);
}

TEST_F(HistoryReading, AnErrorWhileBrowsingOpensOneNoticeAndClosingItEndsBrowseMode) {
  Fill(0, 30);
  // The page's forward read fails; the page ends with its edge values.
  merger->Inject(CTestMerger::kNext, qk_data::ecDBGeneric);
  viewer->BrowseOn();
  ASSERT_TRUE(PumpIdle());
  ASSERT_NE(viewer->errorBox, nullptr);
  EXPECT_EQ(viewer->dbConnectionLost, 1);
  auto* box = dynamic_cast<CNoticeBox*>(viewer->errorBox);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->Lines().size(), 3u);
  EXPECT_EQ(box->Lines()[0], "dv");
  // Centred on the viewer, halves truncated toward zero.
  std::int32_t ownerX = viewer->Rect.x, ownerY = viewer->Rect.y;
  for (const view::CView* p = viewer->Owner; p != nullptr; p = p->Owner) {
    ownerX += p->Rect.x;
    ownerY += p->Rect.y;
  }
  EXPECT_EQ(box->Rect.x - ownerX, (viewer->Rect.w - box->Rect.w) / 2);
  EXPECT_EQ(box->Rect.y - ownerY, (viewer->Rect.h - box->Rect.h) / 2);
  EXPECT_GT(box->Rect.w, 0);
  // A second error keeps the one notice.
  viewer->ShowDBError();
  EXPECT_EQ(viewer->errorBox, box);

  vcore::TEvent ok{};
  ok.Kind = 0x2000;
  ok.Code = 4;
  box->ReceiveEvent(&ok);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return viewer->errorBox == nullptr; }));
  EXPECT_EQ(viewer->chart.BrowseMode, 0);
}

TEST_F(HistoryReading, ATimeOutEndsTheLiveReadAndTheWaitingBrowseSwitchRunsAfterIt) {
  Fill(0, 50);
  viewer->chart.ToolContent |= 1u << 1;
  Command(cmUpdate);
  ASSERT_EQ(viewer->chart.RunState, cmUpdate) << "the first hundred values read, the rest to come";
  // Alt+B while the read runs waits for its end.
  vcore::TEvent key{};
  key.Kind = 0x1;
  key.Code = 279040;
  viewer->ReceiveEvent(&key);
  EXPECT_EQ(viewer->chart.BrowseMode, 0);
  // The database does not answer the rest in time.
  merger->Inject(CTestMerger::kNext, qk_data::ecDBTimeOut);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return viewer->chart.BrowseMode != 0; }));
  const auto paint = std::find(viewer->Commands.begin(), viewer->Commands.end(), cmPaintData);
  const auto toggle = std::find(viewer->Commands.begin(), viewer->Commands.end(), DWORD(1120));
  ASSERT_NE(paint, viewer->Commands.end()) << "the timed-out read ended";
  ASSERT_NE(toggle, viewer->Commands.end());
  EXPECT_LT(paint, toggle) << "browse toggled only after the read's end";
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(viewer->dbConnectionLost, 0) << "the browse reads answered again";
  EXPECT_EQ(WindowEnd(), 50);
}

TEST_F(HistoryReading, AGroupChangeDuringAReadWaitsAsTwoWordsAndAppliesAfterTheRead) {
  AddGroups();
  Fill(0, 50);
  Command(cmUpdate);
  ASSERT_EQ(viewer->chart.RunState, cmUpdate);
  Command(1168);  // the next group, as Ctrl+PgDn gives it
  EXPECT_EQ(viewer->chart.ActiveGroup, 1u) << "not while the read runs";
  const vi_dlg::CRequest* r = viewer->requestQueue->Head();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Command, kRequestGroup);
  EXPECT_EQ(r->Card[0], 2u) << "the group number as a 32-bit value";
  EXPECT_EQ(r->Card[1], 1u) << "and the store flag as the second";
  // The read times out; its end applies the queue.
  merger->Inject(CTestMerger::kNext, qk_data::ecDBTimeOut);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return viewer->chart.ActiveGroup == 2; }));
  EXPECT_EQ(viewer->requestQueue->Head(), nullptr);
  EXPECT_EQ(viewer->chart.RunState, kCommandIdle);
  EXPECT_STREQ(viewer->chart.ActiveGroupName, "cerpadla");
}

TEST_F(HistoryReading, RangeChangesDuringAReadApplyInTheirOrderAfterIt) {
  auto* axis = new vi_deviewdl::CViewerAxis;
  axis->SetDefaults();
  viewer->chart.Axes->Append(axis);
  Fill(0, 50);
  Command(cmUpdate);
  ASSERT_EQ(viewer->chart.RunState, cmUpdate);
  SetYAxisValue(*viewer, "y_axis.range_to", 500);
  SetYAxisValue(*viewer, "y_axis.range_from", 300);  // applies after the range_to before it
  EXPECT_EQ(axis->RangeTo, 100) << "not while the read runs";
  const vi_dlg::CRequest* r = viewer->requestQueue->Head();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Command, kRequestRangeTo);
  EXPECT_EQ(r->Real[0], 500) << "a 64-bit real";
  merger->Inject(CTestMerger::kNext, qk_data::ecDBTimeOut);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return viewer->requestQueue->Head() == nullptr; }));
  EXPECT_EQ(axis->RangeTo, 500);
  EXPECT_EQ(axis->RangeFrom, 300) << "clamped to the new range_to, not the old one";
}

TEST_F(HistoryReading, ATimeOutLetsTheNextActivationReadAgain) {
  Fill(0, 50);
  merger->Inject(CTestMerger::kValueTime, qk_data::ecDBTimeOut);
  Command(cmUpdate);
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(viewer->dbConnectionLost, 1);
  EXPECT_TRUE(Buffer(0).IsEmpty());
  Command(cmUpdate);
  ASSERT_TRUE(PumpIdle());
  EXPECT_EQ(BufferedSeconds(0).size(), 51u);
  EXPECT_EQ(viewer->dbConnectionLost, 0);
}

TEST_F(HistoryReading, KeysBecomeTheirCommands) {
  struct TCase {
    bool browse;
    std::uint32_t kind, code, command;
  } cases[] = {
      // Live: presses and repeats of the accelerators; other keys and
      // releases are left alone.
      {false, 0x1, 151568, 2026},     {false, 0x1, 158464, 1168}, {false, 0x4, 158976, 1169},
      {false, 0x1, 279040, 2024},     {false, 0x1, 280320, 1175}, {false, 0x1, 290816, 1171},
      {false, 0x1, 12345, 12345},     {false, 0x2, 151568, 151568},
      // Browse: the moves by a press with the modifiers it carries, the
      // held moves by a repeat, every other press an accelerator; a
      // release (which carries no modifiers) moves nothing.
      {true, 0x1, 0x2500, 2006},      {true, 0x1, 0x2700, 2007},  {true, 0x1, 0x12500, 2008},
      {true, 0x1, 0x82700, 2009},     {true, 0x1, 0x22500, 2010}, {true, 0x1, 0x22700, 2011},
      {true, 0x1, 0x2400, 2012},      {true, 0x1, 0x2300, 2013},  {true, 0x1, 0x12400, 2020},
      {true, 0x4, 0x12500, 2014},     {true, 0x4, 0x2500, 2015},  {true, 0x4, 0x12700, 2016},
      {true, 0x4, 0x2700, 2017},      {true, 0x1, 279040, 2024},  {true, 0x1, 279552, 2023},
      {true, 0x1, 290816, 1171},      {true, 0x1, 151568, 2020},  {true, 0x2, 0x2700, 0x2700},
      {true, 0x2, 0x2400, 0x2400},
  };
  CViewer& v = *viewer;
  for (const TCase& c : cases) {
    v.chart.BrowseMode = c.browse ? 1 : 0;
    vcore::TEvent e{};
    e.Kind = c.kind;
    e.Code = c.code;
    TranslateKey(v, &e);
    EXPECT_EQ(e.Code, c.command) << c.browse << " " << c.kind << " " << c.code;
    EXPECT_EQ(e.Kind, c.command == c.code ? c.kind : kCommandEvent);
  }
  v.chart.BrowseMode = 0;
}

}  // namespace
}  // namespace vi_deview3d_test
