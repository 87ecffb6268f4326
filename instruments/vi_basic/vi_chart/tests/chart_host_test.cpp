// Charts of compiled applications in the test host: the graph modes in
// content min and max and a line disabled for a while against their
// goldens, the events of a line with its position and its output, the
// procedures on a running chart (with pictures of the sweep position),
// a clear condition that stays true, the mode menu, and the reading of
// sections (the real compiler in the development environment's mode)
// with its clamps and messages.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_vinst/error_record.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_chart/chart.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace chart_host_tests {
namespace {

using vi_basic_test::CTestHost;
using vi_chart::CLineChart;
using vi_chart::TChartLine;

// Runs procedure `signature` (as a call gives it) with real arguments.
bool Call(CLineChart* c, const char* signature, std::initializer_list<double> args) {
  char declared[256] = "";
  const qk::DWORD id = c->GetIdOfName(qk::DWORD(std::strlen(signature)), signature, false, sizeof declared - 1, declared);
  if (id == qk_vinst::kNoMethod) return false;
  qk_def::TValue values[4]{};
  int i = 0;
  for (double a : args) qk_def::SetValueLongReal(&values[i++], a);
  qk_def::TValue result{};
  char err[256] = "";
  const bool ok = c->Invoke(id, values, result, sizeof err - 1, err);
  qk_def::DoneValue(&result);
  for (qk_def::TValue& v : values) qk_def::DoneValue(&v);
  return ok;
}

std::vector<double> History(const CLineChart* c, qk::DWORD line) {
  const TChartLine* l = c->Line(line);
  if (l == nullptr || l->Buffer == nullptr) return {};
  return std::vector<double>(l->Buffer, l->Buffer + c->History + 1);
}

bool AllAt(const CLineChart* c, double v) {
  for (qk::DWORD i = 0; c->Line(i) != nullptr; ++i)
    for (double x : History(c, i))
      if (x != v) return false;
  return true;
}

bool PumpUntilLine(CTestHost& host, const std::string& line) {
  return vi_basic_test::PumpUntil([&] { return vi_basic_test::HasLine(host, line); });
}

CLineChart* RunningChart(CTestHost&, const std::string& name) {
  return dynamic_cast<CLineChart*>(vi_basic_test::FindInstrument(qk_main::PBackground, name));
}

TEST(ChartHost, TheGraphModesInContentMinAndMaxPaintTheirGolden) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("chart_modes.qk")) << host.Error;
  ASSERT_TRUE(PumpUntilLine(host, "konec"));
  qk_vinst::CInstrument* panel = host.TopInstrument("charts");
  ASSERT_NE(panel, nullptr);
  CLineChart* flow = RunningChart(host, "flow_min");
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->Lines.count, 3u);
  EXPECT_EQ(flow->Painter.Count, 3);
  // The last stored value of the first line (the 30th activation) is what
  // the meter's displays show.
  EXPECT_EQ(flow->Value, 100.0);
  EXPECT_EQ(History(flow, 0).back(), 100.0);
  // The value boxes of content max carry texts.
  ExpectGolden("chart_modes", vtest::WindowImage(panel), vi_basic_test::kTextChannelDiff, 0.01);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

TEST(ChartHost, ALineDisabledForAWhileLeavesAGapInTheFlowingGraph) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("chart_disabled.qk")) << host.Error;
  ASSERT_TRUE(PumpUntilLine(host, "konec"));
  CLineChart* gap = RunningChart(host, "gap");
  ASSERT_NE(gap, nullptr);
  ASSERT_EQ(gap->Painter.Count, 2);
  EXPECT_EQ(gap->Painter.Records[1].Disabled, 0) << "enabled again";
  ExpectGolden("chart_disabled", vtest::WindowImage(host.TopInstrument("frame")));
  host.Stop();
}

TEST(ChartHost, EventsCarryTheLinesPositionAndTheLineStoresWhatOnIndexOutputLeaves) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("chart_events.qk")) << host.Error;
  const std::vector<std::string> want = {
      "krok  1",        "zapsáno  -1",    "výstup  2",     "hodnota  25",     "pod limitem  2",
      "hodnota  25",    "krok  2",        "zapsáno  25",   "výstup  2",       "hodnota  100",
      "nad limitem  2", "hodnota  100",   "krok  3",       "zapsáno  100",    "výstup  2",
      "hodnota  60",    "nad limitem  2", "hodnota  500",  "nad rozsahem  2", "hodnota  500",
      "krok  4",        "zapsáno  100",   "výstup  2",     "hodnota  50",     "krok  5",
      "zapsáno  50",
  };
  ASSERT_TRUE(host.WaitForDebugLines(want.size())) << host.DebugLines.size();
  EXPECT_EQ(std::vector<std::string>(host.DebugLines.begin(), host.DebugLines.begin() + long(want.size())), want);
  CLineChart* c = RunningChart(host, "lines");
  ASSERT_NE(c, nullptr);
  // The static line holds only what SetLineValue gave it, the newest last.
  const std::vector<double> fed = History(c, 0);
  ASSERT_EQ(fed.size(), 11u);
  EXPECT_EQ(std::vector<double>(fed.end() - 5, fed.end()), (std::vector<double>{10, 20, 30, 40, 50}));
  const std::vector<double> second = History(c, 1);
  EXPECT_EQ(std::vector<double>(second.end() - 4, second.end()), (std::vector<double>{25, 100, 100, 50}));
  EXPECT_EQ(c->Value, 50.0) << "the first line stored sets the shown value";
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// A chart that nothing activates: the test runs its procedures and its
// activations itself.
constexpr char kStill[] = R"(var
  out : real {init_value = 0};
end_var;
instrument
  panel frame;
    owner = background;
    position = 0, 0, 180, 130;
    colors; color = white; end_colors;
  end_panel;
  chart still;
    owner = frame;
    position = 5, 5, 170, 120;
    mode = sweep_graph;
    history = 20;
    h_grid = 1;
    item; static; color = yellow; out = 0; end_item;
    item; static; color = lred; expression = 0; end_item;
    procedure OnIndexOutput(Index : integer; Output : real);
    begin
      core.DebugOutput('událost')
    end_procedure;
  end_chart;
end_instrument;
)";

void Wave(CLineChart* c) {
  for (int i = 0; i <= 20; ++i) {
    Call(c, "SetLineValue#nR", {0, double(i * 5)});
    Call(c, "SetLineValue#nR", {1, double(100 - i * 4)});
  }
}

TEST(ChartHost, TheProceduresFeedLinesAndPositionsAndChangeTheLook) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "still", kStill)) << host.Error;
  CLineChart* c = RunningChart(host, "still");
  ASSERT_NE(c, nullptr);
  qk_vinst::CInstrument* frame = host.TopInstrument("frame");
  ASSERT_NE(frame, nullptr);
  Wave(c);
  EXPECT_EQ(History(c, 0).back(), 100.0);
  EXPECT_EQ(History(c, 1).back(), 20.0);

  // Sweep positions: -1 and 0 give the first, past the history its end + 1.
  for (const auto& [argument, position] : {std::pair{-1.0, 1}, std::pair{0.0, 1}, std::pair{7.0, 8}}) {
    ASSERT_TRUE(Call(c, "SetIndex#n", {argument}));
    EXPECT_EQ(c->Painter.Position, position) << argument;
  }
  ASSERT_TRUE(Call(c, "SetIndex#n", {-1}));
  ASSERT_TRUE(Call(c, "Paint#", {}));
  ExpectGolden("chart_sweep_first", vtest::WindowImage(frame));
  ASSERT_TRUE(Call(c, "SetIndex#n", {50}));
  EXPECT_EQ(c->Painter.Position, 21);
  ASSERT_TRUE(Call(c, "Paint#", {}));
  ExpectGolden("chart_sweep_past", vtest::WindowImage(frame));

  // One entry overwritten, clamped into the range, without events or shift.
  const std::size_t linesBefore = host.DebugLines.size();
  const std::vector<double> before = History(c, 1);
  ASSERT_TRUE(Call(c, "SetLineIndexValue#nnR", {1, 3, 142}));
  ASSERT_TRUE(Call(c, "SetLineIndexValue#nnR", {1, -1, 7}));
  std::vector<double> expected = before;
  expected[3] = 100;
  expected[0] = 7;
  EXPECT_EQ(History(c, 1), expected);
  EXPECT_EQ(host.DebugLines.size(), linesBefore) << "no events";
  // A line past the last changes nothing.
  ASSERT_TRUE(Call(c, "SetLineValue#nR", {2, 50}));
  ASSERT_TRUE(Call(c, "DisableLine#n", {9}));
  EXPECT_EQ(History(c, 1), expected);

  // SetMode: 0 the flowing graph, anything else the sweeping one.
  ASSERT_TRUE(Call(c, "SetMode#n", {2}));
  EXPECT_EQ(c->Mode, vi_meter::mdSweepGraph);
  ASSERT_TRUE(Call(c, "SetMode#n", {0}));
  EXPECT_EQ(c->Mode, vi_meter::mdFlowGraph);
  EXPECT_EQ(c->Painter.Mode, vi_basic::bpFlowGraph);
  ASSERT_TRUE(Call(c, "SetMode#n", {1}));
  EXPECT_EQ(c->Mode, vi_meter::mdSweepGraph);

  ASSERT_TRUE(Call(c, "SetDecPlaces#n", {9}));
  EXPECT_EQ(c->DecPlaces, 4u);
  ASSERT_TRUE(Call(c, "SetGrid#nn", {-1, 3}));
  EXPECT_EQ(c->Painter.HGridLines, -1);
  EXPECT_EQ(c->Painter.VGridLines, 3);
  ASSERT_TRUE(Call(c, "SetGrid#nn", {1, 0}));

  // The static line with an element writes what it is fed.
  ASSERT_TRUE(Call(c, "SetLineValue#nR", {0, 250}));
  EXPECT_EQ(History(c, 0).back(), 100.0);

  // Clear: every entry at range_from and the first position, not shown
  // until the next paint.
  ASSERT_TRUE(Call(c, "Paint#", {}));
  const QImage shown = vtest::WindowImage(frame);
  ASSERT_TRUE(Call(c, "Clear#", {}));
  EXPECT_TRUE(AllAt(c, 0.0));
  EXPECT_EQ(c->Painter.Position, 1);
  EXPECT_EQ(vtest::WindowImage(frame), shown);
  ASSERT_TRUE(Call(c, "Paint#", {}));
  EXPECT_NE(vtest::WindowImage(frame), shown);

  // Limits and ranges: the limits are clamped both ways; unordered ends
  // are kept as given, equal ones change nothing.
  ASSERT_TRUE(Call(c, "SetLowLimit#R", {-20}));
  EXPECT_EQ(c->LowLimit, 0.0);
  ASSERT_TRUE(Call(c, "SetHighLimit#R", {130}));
  EXPECT_EQ(c->HighLimit, 100.0);
  ASSERT_TRUE(Call(c, "SetRange#RR", {10, 10}));
  EXPECT_EQ(c->RangeFrom, 0.0);
  EXPECT_EQ(c->RangeTo, 100.0);
  ASSERT_TRUE(Call(c, "SetRange#RR", {50, 0}));
  EXPECT_EQ(c->RangeFrom, 50.0);
  EXPECT_EQ(c->RangeTo, 0.0);
  EXPECT_EQ(c->HighLimit, 50.0);
  EXPECT_TRUE(AllAt(c, 0.0));
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

constexpr char kCleared[] = R"(instrument
  panel frame;
    owner = background;
    position = 0, 0, 180, 130;
    colors; color = white; end_colors;
  end_panel;
  chart cleared;
    owner = frame;
    position = 5, 5, 170, 120;
    mode = sweep_graph;
    history = 20;
    clear = true;
    item; static; color = yellow; expression = 0; end_item;
    item; static; color = lred; expression = 0; end_item;
  end_chart;
end_instrument;
)";

TEST(ChartHost, AClearConditionThatStaysTrueKeepsTheBuffersAtRangeFrom) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "cleared", kCleared)) << host.Error;
  CLineChart* c = RunningChart(host, "cleared");
  ASSERT_NE(c, nullptr);
  qk_vinst::CInstrument* frame = host.TopInstrument("frame");
  Wave(c);
  Call(c, "Paint#", {});
  const QImage wave = vtest::WindowImage(frame);
  c->Action(qk_vinst::rsByTimer);
  EXPECT_TRUE(AllAt(c, 0.0));
  EXPECT_EQ(c->ClearedLastPass, 1);
  const QImage cleared = vtest::WindowImage(frame);
  EXPECT_NE(cleared, wave) << "the first clearing activation shows the cleared graph";
  for (int pass = 0; pass < 3; ++pass) {
    Wave(c);
    c->Action(qk_vinst::rsByTimer);
    EXPECT_TRUE(AllAt(c, 0.0)) << pass;
    EXPECT_EQ(c->ClearedLastPass, 1) << pass;
  }

  // The wave painted again, then one more activation with the condition
  // still true: only the flowing step is painted, so most of the wave stays
  // on the screen. A whole repaint would give the flat picture again.
  Wave(c);
  Call(c, "Paint#", {});
  const QImage waveAgain = vtest::WindowImage(frame);
  c->Action(qk_vinst::rsByTimer);
  EXPECT_TRUE(AllAt(c, 0.0));
  const QImage stepped = vtest::WindowImage(frame);
  const auto differing = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
  };
  EXPECT_NE(stepped, cleared) << "a clear condition that stays true repaints the whole graph only once";
  EXPECT_LT(differing(stepped, waveAgain), differing(cleared, waveAgain))
      << "only the step's column changed after the repeated clear";
  host.Stop();
}

TEST(ChartHost, TheWindowMenuOffersTheTwoGraphModes) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "still", kStill)) << host.Error;
  CLineChart* c = RunningChart(host, "still");
  ASSERT_NE(c, nullptr);
  auto* bar = static_cast<view::CMenuBar*>(c->InitWinMenu());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->Items().size(), 1u);
  EXPECT_EQ(bar->Items()[0].Text, w32::Utf8ToCp1250("Mód"));
  const view::CAbstractMenu* modes = bar->Items()[0].Sub.get();
  ASSERT_NE(modes, nullptr);
  ASSERT_EQ(modes->Items().size(), 2u);
  EXPECT_EQ(modes->Items()[0].Text, w32::Utf8ToCp1250("Rolující graf"));
  EXPECT_EQ(modes->Items()[0].Command, 12007u);
  EXPECT_EQ(modes->Items()[1].Text, w32::Utf8ToCp1250("Přebíhající graf"));
  EXPECT_EQ(modes->Items()[1].Command, 12008u);
  EXPECT_TRUE(c->NeedsTiming());
  host.Stop();
}

}  // namespace
}  // namespace chart_host_tests
