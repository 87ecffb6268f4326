// Graphs inside the table instrument: the fixture table_graph.qk, run by
// the compiler and kernel on the test host, fills cells, creates a graph
// over them and turns it into a column chart and a pie, the panel's
// picture after each step equal to its golden; procedures called from an
// application reach a real graph view with the commands of their table
// (type modulo 17, legend, series, axes, area, frame rectangle); a made
// name, an area whose last row is before its first, a negative type and
// a name too long for a graph are answered as the table says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dv_chart/dv_chart.h"
#include "golden_files.h"
#include "table_host.h"
#include "views/vtest.h"
#include "vi_gridbox/table_procedures.h"

namespace {

using vi_gridbox_test::CTestHost;

dv_chart::CGraphView* FirstGraph(vi_gridbox::CTableInstrument& t) {
  auto& frames = t.TableView->FrameList.Elements();
  if (frames.empty() || !frames.front()) return nullptr;
  return static_cast<dv_chart::CGraphView*>(frames.front()->DataView());
}

TEST(TableGraphs, AGraphOverFilledCellsTurnsColumnsThenPie) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  const auto dir = vi_basic_test::NewTempFolder("table_graph");
  ASSERT_TRUE(host.Run(vi_gridbox_test::CopyFixture("table_graph.qk", dir))) << host.Error;
  vi_gridbox::CTableInstrument* t = nullptr;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    t = vi_gridbox_test::Table(host, "main", "sheet");
    return t != nullptr && t->TableView != nullptr;
  }));
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  // Each step waits for the test's number in AD200; its lines (two for
  // the first, one each then) tell that it ran.
  const struct {
    std::size_t lines;
    const char* golden;
    std::uint32_t chartType;
  } steps[] = {{2, "table_graph_created", 0xFFFFFFFF}, {3, "table_graph_columns", 6}, {4, "table_graph_pie", 12}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    ASSERT_TRUE(vi_gridbox_test::PutNumber(*t->TableView, 1, 199, 29, double(i + 1)));
    ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return host.DebugLines.size() >= steps[i].lines; })) << i;
    ASSERT_FALSE(host.StoppedAfterError());
    dv_chart::CGraphView* graph = FirstGraph(*t);
    ASSERT_NE(graph, nullptr) << testing::PrintToString(host.DebugLines);
    if (steps[i].chartType != 0xFFFFFFFF) {
      EXPECT_EQ(graph->graphPar.chartType, steps[i].chartType);
    }
    ExpectGolden(steps[i].golden, vtest::WindowImage(main), vi_basic_test::kTextChannelDiff,
                 vi_basic_test::kTextShare);
  }
  ASSERT_GE(host.DebugLines.size(), 2u);
  EXPECT_EQ(host.DebugLines[0].rfind("graf GRA", 0), 0u) << host.DebugLines[0];
  EXPECT_EQ(host.DebugLines[1], "vytvořen true");
  // The graph reads the cells it was given: rows 2 to 5, columns B to D.
  gr_dta::TGraphArea area;
  gr_dta::SendGraphEvent(FirstGraph(*t), gr_dta::kEvGraphGetArea, &area);
  EXPECT_EQ((std::vector<int>{area.layer, area.firstRow, area.firstCol, area.lastRow, area.lastCol}),
            (std::vector<int>{1, 1, 1, 4, 3}));
  host.Stop();
  std::filesystem::remove_all(dir);
}

TEST(TableGraphs, ProceduresSteerARealGraphView) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "graph calls",
      "        sheet.SetRealValue(1, 2, 2, 1, false, false); sheet.SetRealValue(1, 3, 2, 2, false, false);\n"
      "        sheet.SetRealValue(1, 2, 3, 3, false, false); sheet.SetRealValue(1, 3, 3, 4, false, false);\n"
      "        core.DebugOutput('made', sheet.CreateGraph(1, 2, 5, n)); s = n;\n"
      "        core.DebugOutput('exists', sheet.ExistGraph(s)); core.DebugOutput('none', sheet.ExistGraph('gra9999'));\n"
      "        sheet.SetGraphType(s, 20);\n"
      "        sheet.SetGraphArea(s, 1, 2, 2, 3, 3);\n"
      "        core.DebugOutput('got', sheet.GetGraphArea(s, c, c2, c3, c4, c5));\n"
      "        core.DebugOutput('layer', c); core.DebugOutput('rows', c2 * 100 + c4);\n"
      "        core.DebugOutput('cols', c3 * 100 + c5);\n"
      "        sheet.SetGraphPos(s, 30, 40); sheet.SetGraphSize(s, 200, 120);\n"
      "        core.DebugOutput('rect', sheet.GetGraphRect(s, i1, i2, i3, i4));\n"
      "        core.DebugOutput('x', i1); core.DebugOutput('y', i2); core.DebugOutput('w', i3);\n"
      "        core.DebugOutput('d', i4);\n"
      "        sheet.GraphLegendVisible(s, false); sheet.GraphTitleVisible(s, true);\n"
      "        sheet.GraphSerieVisible(s, 2, false); sheet.SetGraphSerieColor(s, 1, 'lgreen');\n"
      "        sheet.SetUserDepAxis(s, 1, 250); sheet.SetAutoIndepAxis(s, 0);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_FALSE(host.StoppedAfterError());
  ASSERT_GE(host.DebugLines.size(), 2u);
  const std::vector<std::string> lines = {"made true", "exists true", "none false", "got true", "layer 1",
                                          "rows 203",  "cols 203",    "rect true",  "x 30",     "y 40",
                                          "w 200",     "d 120",       "end"};
  EXPECT_EQ(host.DebugLines, lines);
  dv_chart::CGraphView* graph = FirstGraph(*t);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->graphPar.chartType, 3u);  // 20 modulo 17
  EXPECT_EQ(graph->graphPar.legend.shown, 0);
  EXPECT_EQ(graph->graphPar.axisY.maximum, 250.0);
  // The graph's name as the graph view gives it.
  char made[dv_chart::kNameBufferBytes] = "";
  gr_dta::SendGraphEvent(graph, dv_chart::ccGetName, made, sizeof made);
  EXPECT_EQ(std::string(made).rfind("GRA", 0), 0u) << made;

  // A negative type, a name longer than 63 characters: FALSE with the
  // message, and the graph as it was; a name of 40 characters names no
  // graph (never cut into another's).
  using vi_gridbox_test::Call;
  using vi_gridbox_test::Text;
  qk_def::TValue minusOne{};
  qk_def::SetValueInt32(&minusOne, -1);
  const vi_gridbox_test::TCall negative = Call(*t, vi_gridbox::prSetGraphType, {Text(made), minusOne});
  EXPECT_FALSE(negative.Succeeded);
  EXPECT_EQ(negative.Error, "Špatný typ parametru procedury.");
  EXPECT_EQ(graph->graphPar.chartType, 3u);
  // An area whose last row is before its first: FALSE, the graph's area
  // as it was.
  const auto area = [&] {
    gr_dta::TGraphArea got;
    gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphGetArea, &got);
    return std::vector<int>{got.layer, got.firstRow, got.firstCol, got.lastRow, got.lastCol};
  };
  const std::vector<int> before = area();
  EXPECT_EQ(before, (std::vector<int>{1, 1, 1, 2, 2}));
  using vi_gridbox_test::Number;
  const vi_gridbox_test::TCall reversed =
      Call(*t, vi_gridbox::prSetGraphArea, {Text(made), Number(1), Number(3), Number(2), Number(2), Number(3)});
  EXPECT_FALSE(reversed.Succeeded);
  EXPECT_EQ(reversed.Error, "Odkaz na neexistující řádek.");
  EXPECT_EQ(area(), before);
  const vi_gridbox_test::TCall tooLong = Call(*t, vi_gridbox::prExistGraph, {Text(std::string(made) + std::string(64, 'X'))});
  EXPECT_FALSE(tooLong.Succeeded);
  EXPECT_EQ(tooLong.Error, "Špatný typ parametru procedury.");
  const vi_gridbox_test::TCall longer =
      Call(*t, vi_gridbox::prExistGraph, {Text(std::string(made) + std::string(40 - std::strlen(made), 'X'))});
  EXPECT_TRUE(longer.Succeeded);
  EXPECT_FALSE(longer.Result);
  EXPECT_TRUE(Call(*t, vi_gridbox::prExistGraph, {Text(made)}).Result);
  host.Stop();
}

}  // namespace
