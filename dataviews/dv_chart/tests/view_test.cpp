// The graph view through the DataView registry: made by its type id from
// the run directory's dv_chart.so, a graph document opened from a file,
// the layout and zoom, the document ids and exports, the read-only
// setting, attaching a three-layer table of the real engine (the data
// scan, its extremes, the layer the table keeps, the font references),
// the picture's extremes, clearing and copying.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "chart_start.h"
#include "dv_chart/dv_chart_.h"
#include "dv_grid/fonts.h"
#include "views/vdata.h"
#include "views/vini.h"
#include "views/vmenu.h"
#include "views/view.h"

namespace {

using dv_chart::CGraphView;

class GraphView : public ::testing::Test {
 protected:
  void SetUp() override {
    dv_chart_test::StartChartSuite();
    ASSERT_GT(registry_.Scan(QK_RUN_DIR), 0u);
  }
  void TearDown() override {
    for (vdata::CDataView*& v : made_) vdata::DoneDataView(v);
    vcore::IniBase.DeleteKey("qk_setup", "dv_read_only");
    registry_.Done();
  }
  CGraphView* Make() {
    vdata::CDataView* v = registry_.InitDataView(".GRA");
    made_.push_back(v);
    return dynamic_cast<CGraphView*>(v);
  }
  vdata::CDataViewBase registry_;
  std::vector<vdata::CDataView*> made_;
};

TEST_F(GraphView, RegistryListsTheLibraryAndOpensAGraphDocumentFile) {
  char name[80] = {};
  vgr::TIcon icon = nullptr;
  ASSERT_TRUE(registry_.GetDataViewProp(dv_chart::kGraphId, 79, name, &icon));
  EXPECT_STREQ(name, "Vadurerer arazi");
  EXPECT_NE(icon, nullptr);
  // The library's 19 icons, each with its grey form.
  for (std::uint32_t i = 0; i < dv_chart_::kIconCount; ++i) {
    EXPECT_NE(dv_chart_::Picons[i], nullptr) << i;
    EXPECT_NE(dv_chart_::Gicons[i], nullptr) << i;
  }
  EXPECT_EQ(dv_chart::Version(), 1024u);
  vdata::TStr3_ id{};
  dv_chart::ScanDataId(id);
  EXPECT_EQ(id, dv_chart::kGraphId);

  CGraphView* g = Make();
  ASSERT_NE(g, nullptr);
  const std::string file = std::string(QK_TEST_DATA_DIR) + "/marked.grw";
  char err[128] = {};
  ASSERT_TRUE(g->Open(static_cast<std::uint32_t>(file.size()), file.c_str(), 127, err)) << err;
  EXPECT_EQ(g->graphPar.chartType, 6u);
  EXPECT_EQ(g->seriesCount, 3u);
  EXPECT_TRUE(g->Saved);
  g->CreateTitle();
  EXPECT_EQ(g->WinTitle, "Vadurerer arazi - marked.grw");
  // A graph document alone shows no data.
  EXPECT_TRUE(g->DataEmpty());
  const std::string bad = std::string(QK_TEST_DATA_DIR) + "/version_30000.grw";
  EXPECT_FALSE(g->Open(static_cast<std::uint32_t>(bad.size()), bad.c_str(), 127, err));
  EXPECT_NE(err[0], '\0');
}

TEST_F(GraphView, IdsOfTheOneTypeItOpensAndSaves) {
  CGraphView* g = Make();
  char id[8] = {};
  char desc[32] = "x";
  g->GetOpenId(7, id, 31, desc);
  EXPECT_STREQ(id, ".GRA");
  EXPECT_STREQ(desc, "");
  g->GetOpenId(7, id, 31, desc);
  EXPECT_EQ(std::memcmp(id, vdata::NilId.data(), 4), 0);
  std::memset(id, 0, sizeof id);
  g->GetSaveId(7, id, 31, desc);
  EXPECT_STREQ(id, ".GRA");
  EXPECT_TRUE(g->AbleOpen(3, ".GRA"));
  EXPECT_TRUE(g->AbleSave(3, ".GRA"));
  EXPECT_FALSE(g->AbleOpen(3, ".TBW"));
  EXPECT_FALSE(g->AbleSave(3, ".GRW"));
  EXPECT_EQ(g->GetDataId(), dv_chart::kGraphId);
}

TEST_F(GraphView, LayoutAfterInitAndNewRectWithZoom) {
  CGraphView* g = Make();
  EXPECT_EQ(g->Rect.w, 120);
  EXPECT_EQ(g->Rect.h, 90);
  const gr_dlg::TRect& plot = g->sheetPar.rect;
  EXPECT_EQ(plot.x, 50);
  EXPECT_EQ(plot.y, 40);
  EXPECT_EQ(plot.w, 50);
  EXPECT_EQ(plot.h, 0);
  EXPECT_EQ(g->graphPar.axisX.title.rect.y, 52);
  g->NewRect({0, 0, 400, 300});
  EXPECT_EQ(plot.w, 330);
  EXPECT_EQ(plot.h, 210);
  EXPECT_EQ(g->sheetPar.plotWidth, 330);
  EXPECT_EQ(g->vScroll, 0);
  EXPECT_EQ(g->sheet->Rect.w, 330);
  g->graphPar.axisX.zoomPercent = 50;
  g->graphPar.axisY.zoomPercent = 0;
  g->NewRect({0, 0, 400, 300});
  EXPECT_EQ(g->sheetPar.plotWidth, 660);
  EXPECT_EQ(g->hScroll, 0);
  EXPECT_EQ(g->graphPar.axisY.zoomPercent, 100u);
  g->graphPar.axisY.zoomPercent = 50;
  g->NewRect({0, 0, 400, 300});
  EXPECT_EQ(g->sheetPar.plotHeight, 420);
  EXPECT_EQ(g->vScroll, 210);
}

TEST_F(GraphView, GrowingMovesTheLegendAndTheAxisTitleNotTheChartTitle) {
  CGraphView* g = Make();
  g->NewRect({0, 0, 300, 200});
  const std::string file = std::string(QK_TEST_DATA_DIR) + "/marked.grw";
  char err[128] = {};
  ASSERT_TRUE(g->Open(static_cast<std::uint32_t>(file.size()), file.c_str(), 127, err)) << err;
  ASSERT_NE(g->legendView, nullptr);
  ASSERT_NE(g->axisXTitleView, nullptr);
  ASSERT_NE(g->titleView, nullptr);
  const vcore::TRect legend = g->legendView->Rect, xTitle = g->axisXTitleView->Rect, title = g->titleView->Rect;
  g->NewRect({0, 0, g->Rect.w + 100, g->Rect.h + 30});
  EXPECT_EQ(g->legendView->Rect.x, legend.x + 100);
  EXPECT_EQ(g->legendView->Rect.y, legend.y);
  EXPECT_EQ(g->axisXTitleView->Rect.x, xTitle.x + 100);
  EXPECT_EQ(g->axisXTitleView->Rect.y, xTitle.y + 30);
  EXPECT_EQ(g->titleView->Rect.x, title.x);
  EXPECT_EQ(g->titleView->Rect.y, title.y);
}

TEST_F(GraphView, ReadOnlySettingKeepsTheViewSavedAndNotEditable) {
  view::CNodeView owner;
  owner.Init({0, 0, 500, 400});
  vcore::TEvent ev;
  while (owner.GetEvent(ev)) {
  }
  struct Case {
    const char* value;  // null: no key
    bool readOnly;
  };
  for (const Case c : {Case{nullptr, false}, Case{"TRUE", true}, Case{"1", true}, Case{"0", false},
                       Case{"FALSE", false}, Case{"2", false}}) {
    if (c.value) ASSERT_TRUE(vcore::IniBase.WriteString("qk_setup", "dv_read_only", c.value));
    else vcore::IniBase.DeleteKey("qk_setup", "dv_read_only");
    CGraphView* g = Make();
    owner.Register(g);
    EXPECT_EQ((g->options & dv_chart::kReadOnly) != 0, c.readOnly) << (c.value ? c.value : "none");
    EXPECT_EQ(g->Editable, !c.readOnly);
    g->SetEditable(true);
    EXPECT_EQ(g->Editable, !c.readOnly);
    g->SetSaved(false);
    EXPECT_EQ(g->Saved, c.readOnly);
    const bool sent = owner.GetEvent(ev);
    EXPECT_EQ(sent, !c.readOnly);
    if (sent) {
      EXPECT_EQ(ev.Kind, dv_chart::kEventNotify);
      EXPECT_EQ(ev.Code, dv_chart::kCmDocumentChanged);
      EXPECT_EQ(ev.Data, static_cast<void*>(g));
      EXPECT_EQ(ev.Target, &owner);
    }
    // Clear reads the setting again.
    g->Clear();
    EXPECT_EQ(g->Editable, !c.readOnly);
    owner.Forget(g);
    while (owner.GetEvent(ev)) {
    }
  }
  owner.Done();
}

// The table of the attaching tests: layer 2 holds categories 1 to 3 in
// column 0 and three series in columns 1 to 3; the table stands on layer 3.
struct ThreeLayers : dv_chart_test::Table {
  ThreeLayers() {
    const double values[3][3] = {{3, -1, 2}, {5, -1, 0}, {0, 0, 0}};
    for (int r = 0; r < 3; ++r) {
      Number(2, r, 0, r + 1);
      for (int c = 0; c < 3; ++c) Number(2, r, c + 1, values[r][c]);
    }
    Number(1, 0, 0, 99);
    t.SeekLayer(3);
  }
};

TEST_F(GraphView, AttachedToAThreeLayerTable) {
  ThreeLayers table;
  CGraphView* g = Make();
  EXPECT_EQ(g->DocSize(), 1235u);
  ASSERT_NE(g->Menu, nullptr);
  // The graph's context menu offers no file to open.
  EXPECT_EQ(g->Menu->FindItem(vdata::cmFileOpen), nullptr);
  g->SetGraph(&table.t, 2, 0, 0, 2, 3);
  EXPECT_EQ(g->Menu->FindItem(vdata::cmFileOpen), nullptr);
  EXPECT_EQ(table.t.GetActualLayer(), 3);
  EXPECT_FALSE(g->DataEmpty());
  EXPECT_EQ(table.t.GetActualLayer(), 3);
  EXPECT_EQ(g->graphPar.hasData, 1);
  EXPECT_EQ(g->seriesCount, 3u);
  EXPECT_EQ(g->categoryCount, 3u);
  EXPECT_EQ(g->dataMax, 5);
  EXPECT_EQ(g->dataMin, -1);
  EXPECT_EQ(g->stackMax, 5);
  EXPECT_EQ(g->stackMin, -1);
  EXPECT_NEAR(g->percentMax, 83.33, 0.005);
  EXPECT_NEAR(g->percentMin, -16.67, 0.005);
  EXPECT_EQ(g->xMin, 1);
  EXPECT_EQ(g->xMax, 3);
  EXPECT_EQ(g->xNumeric, 1);
  EXPECT_EQ(g->seriesSum[0], 8);
  EXPECT_EQ(g->seriesSum[1], -2);
  EXPECT_EQ(g->seriesSum[2], 2);
  EXPECT_EQ(g->graphPar.minimum, -1);
  EXPECT_EQ(g->graphPar.maximum, 5);
  EXPECT_EQ(g->DocSize(), 1397u);
  // The title views made to match their records.
  ASSERT_NE(g->titleView, nullptr);
  ASSERT_NE(g->axisXTitleView, nullptr);
  ASSERT_NE(g->axisYTitleView, nullptr);
  // In a pie chart the chart title and the Y axis title hide and the X
  // axis title stays, as when the title boxes make the views.
  EXPECT_EQ(g->titleView->pieMark, 1);
  EXPECT_EQ(g->axisXTitleView->pieMark, 0);
  EXPECT_EQ(g->axisYTitleView->pieMark, 1);

  // Layer 0 is the table's current layer (3, empty), which it keeps.
  g->SetGraph(&table.t, 0, 0, 0, 2, 3);
  EXPECT_TRUE(g->DataEmpty());
  EXPECT_EQ(g->graphPar.hasData, 0);
  EXPECT_EQ(table.t.GetActualLayer(), 3);
  // Layer 1 holds one number in the range.
  g->SetGraph(&table.t, 1, 0, 0, 2, 3);
  EXPECT_FALSE(g->DataEmpty());
  EXPECT_EQ(g->xMax, 99);
  EXPECT_EQ(table.t.GetActualLayer(), 3);
}

TEST_F(GraphView, ScanRulesHiddenSeriesTextCellsFixedExtremesRows) {
  ThreeLayers table;
  table.Text(2, 1, 0, "text");
  table.Text(2, 0, 2, "-1 as text");
  CGraphView* g = Make();
  g->series[0].shown = 0;
  g->graphPar.fixedExtremes = 1;
  g->graphPar.minimum = -50;
  g->graphPar.maximum = 50;
  g->SetGraph(&table.t, 2, 0, 0, 2, 3);
  EXPECT_EQ(g->xNumeric, 0);
  EXPECT_EQ(g->seriesSum[0], 0);
  EXPECT_EQ(g->seriesSum[1], -1);  // the text counts as 0
  EXPECT_EQ(g->dataMax, 2);
  EXPECT_EQ(g->dataMin, -1);
  EXPECT_EQ(g->graphPar.minimum, -50);
  EXPECT_EQ(g->graphPar.maximum, 50);
  // Every series hidden: the start values stay.
  for (auto& s : g->series) s.shown = 0;
  g->graphPar.fixedExtremes = 0;
  g->SetDataExtremes();
  EXPECT_EQ(g->seriesCount, 3u);
  EXPECT_EQ(g->categoryCount, 3u);
  EXPECT_EQ(g->graphPar.maximum, 100);
  EXPECT_EQ(g->graphPar.minimum, 0);
  // Series in rows: rows 1 and 2 are series over the columns 0 to 3.
  for (auto& s : g->series) s.shown = 1;
  g->graphPar.seriesInColumns = 0;
  g->SetGraph(&table.t, 2, 0, 0, 2, 3);
  EXPECT_EQ(g->xNumeric, 0);
  EXPECT_EQ(g->seriesCount, 2u);
  EXPECT_EQ(g->categoryCount, 4u);
  EXPECT_EQ(g->seriesSum[0], 4);  // text, 5, -1, 0
  EXPECT_EQ(g->seriesSum[1], 3);  // 3, 0, 0, 0
  // A range far beyond the table is cut to it.
  g->graphPar.seriesInColumns = 1;
  g->SetGraph(&table.t, 2, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_EQ(g->categoryCount, 8192u);
  EXPECT_EQ(g->seriesCount, 64u);
  // No data source: hasData 0 and the earlier results stay.
  g->data = nullptr;
  g->SetDataExtremes();
  EXPECT_EQ(g->graphPar.hasData, 0);
  EXPECT_EQ(g->categoryCount, 8192u);
}

TEST_F(GraphView, PictureExtremesOfTheValueAndCategoryAxes) {
  ThreeLayers table;
  CGraphView* g = Make();
  g->NewRect({0, 0, 400, 300});
  g->SetGraph(&table.t, 2, 0, 0, 2, 3);
  g->graphPar.chartType = gr_dlg::ctColumns;
  g->SetPictureExtremes();
  const gr_dlg::TAxis& x = g->graphPar.axisX;
  const gr_dlg::TAxis& y = g->graphPar.axisY;
  EXPECT_EQ(y.minimum, -1);
  EXPECT_EQ(y.maximum, 5);
  EXPECT_DOUBLE_EQ(y.pixPerUnit, 210.0 / 6);
  EXPECT_EQ(y.originPix, 210 - 35);
  EXPECT_DOUBLE_EQ(x.pixPerUnit, 110);
  EXPECT_EQ(x.originPix, 55);
  // Horizontal bars: the value axis is X, the categories run down Y.
  g->graphPar.chartType = gr_dlg::ctBars;
  g->SetPictureExtremes();
  EXPECT_DOUBLE_EQ(y.pixPerUnit, 70);
  EXPECT_EQ(y.originPix, 210 - 35);
  EXPECT_DOUBLE_EQ(x.pixPerUnit, 330.0 / 6);
  EXPECT_EQ(x.originPix, 55);
  // Stacked percent columns.
  g->graphPar.chartType = gr_dlg::ctStackedColumns;
  g->graphPar.percent = 1;
  g->SetPictureExtremes();
  EXPECT_EQ(y.maximum, 90);
  EXPECT_EQ(y.minimum, -20);
  // A line chart: categories as points, the first at the edge.
  g->graphPar.chartType = gr_dlg::ctLine;
  g->SetPictureExtremes();
  EXPECT_EQ(x.originPix, 0);
  EXPECT_DOUBLE_EQ(x.pixPerUnit, 165);
  // Without data nothing changes.
  g->graphPar.hasData = 0;
  const gr_dlg::TGraph before = g->graphPar;
  g->graphPar.chartType = gr_dlg::ctColumns;
  g->SetPictureExtremes();
  EXPECT_EQ(std::memcmp(&g->graphPar.axisX, &before.axisX, sizeof before.axisX), 0);
}

TEST_F(GraphView, OneReferenceAFontWhateverTheTableSends) {
  ThreeLayers table;
  gr_dta::CFontList* fonts = table.t.fontList;
  ASSERT_NE(fonts, nullptr);
  const std::uint32_t big = fonts->PackedFont("Arial", 14, gr_dta::fbBold);
  ASSERT_NE(big, 0u);
  auto count = [&](std::uint32_t h) {
    gr_dta::CFontTreeElem* e = fonts->FindIndex(h);
    return e != nullptr ? e->cellCount : 0u;
  };
  const std::uint32_t before = count(0);
  CGraphView* g = Make();
  g->graphPar.title.font = big;
  g->graphPar.axisX.font = big;
  fonts->IncFont(big);  // the table's own cell in that font
  g->SetGraph(&table.t, 2, 0, 0, 2, 3);
  EXPECT_EQ(count(0), before + 5);
  EXPECT_EQ(count(big), 3u);
  dv_chart::CTitleView* title = g->titleView;
  g->SetGraph(&table.t, 2, 0, 0, 2, 3);
  EXPECT_EQ(g->titleView, title);  // reused, not made anew
  EXPECT_EQ(count(0), before + 5);
  EXPECT_EQ(count(big), 3u);
  g->Clear();
  EXPECT_EQ(count(0), before);
  EXPECT_EQ(count(big), 1u);
  EXPECT_EQ(g->data, nullptr);
  // A second Clear gives nothing back twice.
  g->Clear();
  EXPECT_EQ(count(0), before);
  EXPECT_EQ(count(big), 1u);
  // The table's cells are untouched.
  table.t.SeekLayer(2);
  ASSERT_TRUE(table.t.SeekElem(0, 1));
  ASSERT_TRUE(table.t.GetElem());
  EXPECT_EQ(gr_dta::ItemReal(table.t.item), 3);
}

TEST_F(GraphView, ClearRestoresTheDefaultsAndPlacesThePartsBySize) {
  CGraphView* g = Make();
  g->NewRect({0, 0, 400, 300});
  const std::string file = std::string(QK_TEST_DATA_DIR) + "/marked.grw";
  char err[128] = {};
  ASSERT_TRUE(g->Open(static_cast<std::uint32_t>(file.size()), file.c_str(), 127, err)) << err;
  g->NewRect({0, 0, 400, 300});
  g->Clear();
  EXPECT_EQ(g->legendView, nullptr);
  EXPECT_EQ(g->titleView, nullptr);
  EXPECT_EQ(g->axisXTitleView, nullptr);
  const gr_dlg::TRect& plot = g->sheetPar.rect;
  EXPECT_EQ(plot.x, 50);
  EXPECT_EQ(plot.y, 40);
  EXPECT_EQ(plot.w, 330);
  EXPECT_EQ(plot.h, 210);
  EXPECT_EQ(g->graphPar.axisX.title.rect.y, 275);
  EXPECT_EQ(g->graphPar.axisY.title.rect.x, 5);
  EXPECT_EQ(g->graphPar.axisY.title.rect.y, 40);
  EXPECT_EQ(g->graphPar.title.rect.y, 10);
  EXPECT_EQ(g->graphPar.chartType, 0u);
  EXPECT_EQ(g->borderPar.margins[0], 50);
  EXPECT_EQ(g->userColors[3], 0xFFFFFFu);
  // The series are not reset.
  EXPECT_EQ(g->seriesCount, 3u);
  EXPECT_TRUE(g->Saved);
}

TEST_F(GraphView, CopyDataTakesTheDocumentAndFitsItToTheOwnSize) {
  CGraphView* source = Make();
  source->NewRect({0, 0, 300, 200});
  const std::string file = std::string(QK_TEST_DATA_DIR) + "/marked.grw";
  char err[128] = {};
  ASSERT_TRUE(source->Open(static_cast<std::uint32_t>(file.size()), file.c_str(), 127, err)) << err;
  CGraphView* target = Make();
  target->NewRect({10, 20, 500, 400});
  target->CopyData(source);
  EXPECT_EQ(target->Rect.x, 10);
  EXPECT_EQ(target->Rect.w, 500);
  EXPECT_EQ(target->graphPar.chartType, 6u);
  EXPECT_EQ(std::memcmp(target->series, source->series, sizeof source->series), 0);
  ASSERT_NE(target->legendView, nullptr);
  EXPECT_EQ(target->legendView->Rect.y, source->legendView->Rect.y);
  EXPECT_EQ(target->legendView->Rect.x, source->legendView->Rect.x + 500 - source->Rect.w);
  ASSERT_NE(target->titleView, nullptr);
  EXPECT_EQ(target->sheetPar.rect.w, source->sheetPar.rect.w + 500 - source->Rect.w);
  EXPECT_EQ(target->axisYDescript->sides, source->axisYDescript->sides);
  // The series count and the user colours are not copied.
  EXPECT_EQ(target->seriesCount, 0u);
  EXPECT_EQ(target->userColors[1], 0xFFFFFFu);

  // A source without legend and chart title: the target's views go.
  source->graphPar.legend.shown = 0;
  source->graphPar.title.shown = 0;
  target->CopyData(source);
  EXPECT_EQ(target->legendView, nullptr);
  EXPECT_EQ(target->titleView, nullptr);
  ASSERT_NE(target->axisXTitleView, nullptr);

  vdata::CDataView* copy = source->Copy();
  made_.push_back(copy);
  auto* c = dynamic_cast<CGraphView*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Rect.w, source->Rect.w);
  EXPECT_EQ(c->graphPar.legend.shown, 0);
  EXPECT_EQ(std::memcmp(&c->borderPar, &source->borderPar, sizeof c->borderPar), 0);
}

}  // namespace
