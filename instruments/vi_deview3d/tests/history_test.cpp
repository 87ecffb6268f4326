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

#include "data_fixture.h"
#include "scripted_history.h"
#include "test_host.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/keys.h"
#include "vi_deview3d/paths.h"
#include "vi_deviewdl/series.h"
#include "vi_deview3d/viewer.h"
#include "vi_dlg/groups.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;
using vi_deview_test::CScriptedArchive;
using vi_deview_test::CTestMerger;
using vi_deview_test::kMs;

// 2026-06-01 00:00 UTC, the origin of the scripted histories.
constexpr double kHistoryOrigin = 2461192.5;
constexpr double kSecondJD = 1000 * kMs;

double AtSecond(double seconds) { return kHistoryOrigin + seconds * kSecondJD; }
// Seconds from the origin, to the millisecond.
double SecondsOf(double jd) { return std::round((jd - kHistoryOrigin) / kSecondJD * 1000) / 1000; }

// The viewer, counting the values it stores in each command event and the
// commands it receives.
class CCountingViewer : public CViewer {
 public:
  int InEvent = 0;
  int MostInEvent = 0;
  std::vector<DWORD> Commands;
  bool StoreHistoryValue(bool asLeadIn, const qk_data::CMergerValueInfo& info) override {
    if (!asLeadIn && ++InEvent > MostInEvent) MostInEvent = InEvent;
    return CViewer::StoreHistoryValue(asLeadIn, info);
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    const int outer = InEvent;
    if (event->Kind == kCommandEvent || event->Kind == kDeferredEvent) Commands.push_back(event->Code);
    InEvent = 0;
    CViewer::ReceiveEvent(event);
    InEvent = outer;
  }
  int Count(DWORD command) const { return int(std::count(Commands.begin(), Commands.end(), command)); }
};

// A running viewer over archived elements s.e0, s.e1 of one group, its
// window the minute [0 s, 60 s] with a scroll step of 10 s, the clock at
// the window's end; the commands come back through the handler's window.
class HistoryReading : public CPluginSuite {
 protected:
  void SetUp() override {
    compiler.Links.HistoryServer = &server;
    compiler.Links.Kernel = &kernel;
    compiler.StepJD = AtSecond(60);
    viewer = new CCountingViewer;
    viewer->PCompiler = &compiler;
    std::strcpy(viewer->Name.Text, "dv");
    viewer->InitInstrument();
    vchart::CTimeAxis& axis = viewer->chart.TimeAxis;
    axis.Interval = 60;
    axis.CalcSteps();
    axis.ScrollStep = 10000;
    axis.Start = vi_deview_test::AtJD(AtSecond(0));
    axis.End = vi_deview_test::AtJD(AtSecond(60));
    viewer->chart.CurrentTime = compiler.StepJD;
    merger = new CTestMerger;
    merger->Init(viewer, qk_data::hvkValues);
    viewer->historyMerger = merger;
    qk_expr::CDataElementSection* section = compiler.Section("s");
    for (int i = 0; i < 2; ++i) {
      const std::string name = "e" + std::to_string(i);
      auto* e = compiler.Element<CScriptedArchive>(section, name.c_str(), qk_def::vtLongReal);
      e->PExpressionEngine = &compiler;
      elements.push_back(e);
      auto* s = new vi_deviewdl::CViewerSeries;
      s->Element = e;
      std::snprintf(s->Name, sizeof s->Name, "s.%s", name.c_str());
      s->TimeStep = 1000;
      viewer->chart.Series->Append(s);
      EXPECT_TRUE(merger->RegisterDataElement(e, 0, false, 0));
    }
    viewer->seriesBuffers->Rebuild();
    viewer->chart.Running = 1;
    viewer->StateFlags |= qk_vinst::sfRunning;
    viewer->requestQueue = new vi_dlg::CRequestQueue;
    viewer->deferredHandler.CreatePeerWindow();
  }
  void TearDown() override {
    viewer->Done();
    delete viewer;
    for (CScriptedArchive* e : elements) {
      std::vector<std::pair<double, double>>().swap(e->Samples);
      std::vector<CScriptedArchive::THeld>().swap(e->Held);
    }
  }
  // Samples at each whole second from..to of both elements: e0 the
  // second, e1 twice it.
  void Fill(double from, double to) {
    for (double s = from; s <= to; s += 1) {
      elements[0]->Samples.emplace_back(AtSecond(s), s);
      elements[1]->Samples.emplace_back(AtSecond(s), 2 * s);
    }
  }
  // A command given at once, as a key or the menu gives it; what it posts
  // comes back through the handler's window.
  void Command(DWORD command) {
    vcore::TEvent e{};
    e.Kind = kCommandEvent;
    e.Code = command;
    viewer->ReceiveEvent(&e);
  }
  // Pumps until the reading is idle: no read state, no pending answer, the
  // command word idle and no live read.
  bool PumpIdle() {
    return vi_basic_test::PumpUntil([&] {
      return viewer->pageState == psIdle && viewer->pendingRead == kPendingNone &&
             viewer->chart.RunState == kCommandIdle && (viewer->chart.FlagWord & kFlagLiveRead) == 0 &&
             viewer->deferredCommand == kNoCommand;
    });
  }
  bool Browse() {
    viewer->BrowseOn();
    return PumpIdle() && viewer->chart.BrowseMode != 0;
  }
  CSeriesBuffer& Buffer(int i) { return *viewer->seriesBuffers->BufferAt(i); }
  std::vector<double> BufferedSeconds(int i) {
    std::vector<double> out;
    CSeriesBuffer& b = Buffer(i);
    for (INT k = 0; k <= b.Last; ++k) out.push_back(SecondsOf(b.At(k).time.JulianDate));
    return out;
  }
  std::string Trace() const {
    std::string out;
    const std::size_t from = viewer->Commands.size() > 40 ? viewer->Commands.size() - 40 : 0;
    for (std::size_t i = from; i < viewer->Commands.size(); ++i) out += std::to_string(viewer->Commands[i]) + " ";
    return out;
  }
  double WindowStart() { return SecondsOf(viewer->chart.TimeAxis.Start.JulianDate); }
  double WindowEnd() { return SecondsOf(viewer->chart.TimeAxis.End.JulianDate); }

  qk_test::CDataCompiler compiler;
  vi_deview_test::CHistoryServerStub server;
  vi_deview_test::CKernelStub kernel;
  std::vector<CScriptedArchive*> elements;
  CCountingViewer* viewer = nullptr;
  CTestMerger* merger = nullptr;
};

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

  vcore::TEvent press{};
  press.Kind = 0x10;
  press.Info = 1;  // the left button
  viewer->GLProcessMousePick(&press, base + 512, 0, 0);
  EXPECT_EQ(SecondsOf(viewer->timeCursor), 500) << "the middle of the window, where both series have values";
  EXPECT_EQ(viewer->cursorDragging, 1);
  vcore::TEvent release{};
  release.Kind = 0x20;
  release.Info = 1;
  viewer->GLProcessMousePick(&release, base + 512, 0, 0);
  EXPECT_EQ(viewer->cursorDragging, 0);

  // In the gap before the data the search refuses the time: the cursor stays.
  viewer->GLProcessMousePick(&press, base + 100, 0, 0);
  EXPECT_EQ(SecondsOf(viewer->timeCursor), 500);
  viewer->GLProcessMousePick(&release, base + 100, 0, 0);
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
  for (const char* name : {"kotel", "cerpadla"}) {
    auto* g = new vi_dlg::CViewerGroup;
    vchtool::SetText(g->Name, name);
    viewer->chart.Groups->Append(g);
  }
  viewer->chart.ActiveGroup = 1;
  viewer->chart.ToolContent |= 1u << 0;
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
      {false, 0x1, 151568, 2026},     {false, 0x1, 158464, 1168}, {false, 0x4, 158976, 1169},
      {false, 0x1, 279040, 2024},     {false, 0x1, 280320, 1175}, {false, 0x1, 290816, 1171},
      {false, 0x1, 12345, 12345},     {true, 0x2, 0x2500, 2006},  {true, 0x2, 0x2700, 2007},
      {true, 0x2, 0x12500, 2008},     {true, 0x2, 0x82700, 2009}, {true, 0x2, 0x22500, 2010},
      {true, 0x2, 0x22700, 2011},     {true, 0x2, 0x2400, 2012},  {true, 0x2, 0x2300, 2013},
      {true, 0x4, 0x12500, 2014},     {true, 0x4, 0x2500, 2015},  {true, 0x4, 0x12700, 2016},
      {true, 0x4, 0x2700, 2017},      {true, 0x1, 279040, 2024},  {true, 0x1, 279552, 2023},
      {true, 0x1, 290816, 1171},      {true, 0x1, 151568, 2020},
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
