// The plot view painted offscreen and compared with its goldens: each chart
// type with gaps of both gap styles, limits and the grid under and on top,
// a logarithmic axis with its decade lines, the preview of a chart that is
// not running, the vertical orientation; a scroll step that equals a full
// repaint; the navigation keys turned into commands; the browse click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_dates.h"
#include "chart_views.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "vchart/plot.h"
#include "vchart/plotarea.h"
#include "views/vcore.h"
#include "views/vprint_image.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace {

using namespace vchart;
using chart_test::At;

constexpr INT kW = 400;
constexpr INT kH = 200;
constexpr std::int64_t kSecond = 1000;

class Plot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.Init();
    chart.Options.PaperColor = 0x202020;
    chart.Grid.GridColor = 0x808080;
    chart.Grid.MinorGridColor = 0x404040;
    chart.Grid.MinorGrid = 1;
    chart.Grid.LowLimitColor = 0x00FFFF;
    chart.Grid.HighLimitColor = 0xFF00FF;
    chart.Content |= kContentGrid | kContentLimits;
    chart.TimeAxis.Interval = 40;  // seconds over the plot
    chart.TimeAxis.GridCount = 8;
    chart.MainAxis->RangeFrom = 0;
    chart.MainAxis->RangeTo = 100;
    chart.MainAxis->MajorIncrement = 20;
    chart.MainAxis->MinorIncrement = 5;
    chart.Series->AddSeries("a", "");
    chart.Series->AddSeries("b", "");
    chart.Series->AddSeries("c", "");
    chart.BindSeriesToAxes();
    const std::int32_t colours[] = {0x0000FF, 0x00FF00, 0xFFFF00};
    INT i = 0;
    for (vlist::CListElem* e = chart.Series->first; e; e = e->next) {
      SeriesOf(e)->Color = colours[i++];
      SeriesOf(e)->LineWidth = 2;
    }
  }
  void TearDown() override {
    if (win) win->Done();
    delete plot;
    delete win;
    chart.ClearSeries();
    chart.Done();
  }
  CSeries* S(DWORD i) {
    CSeries* s = nullptr;
    chart.Series->GetAt(i, s);
    return s;
  }
  // Lays the axes out for the plot's extent and fills fixed samples: a
  // saw, a slow wave with a gap of 6 s after 20 s, and a series with three
  // values merged on each of its columns.
  void Fill(INT length = kW, INT across = kH) {
    chart.TimeAxis.Layout(length);
    chart.Start();
    chart.TimeAxis.SetStart(chart_test::kJan2024);
    chart.LayoutAxes(across, chart.Options.Orientation != kVertical);
    chart.SetBufferSize(length);
    for (INT k = 0; k < 40; ++k) {
      chart.AppendValue("a", At(k * kSecond), 10 + (k % 8) * 10);
    }
    S(1)->GapLimit = 5.0 / 86400;
    for (INT k = 0; k < 40; ++k) {
      if (k > 20 && k < 27) continue;
      chart.AppendValue("b", At(k * kSecond), 50 + 30 * ((k % 10) < 5 ? 1 : -1));
    }
    for (INT k = 0; k < 20; ++k)
      for (INT m = 0; m < 3; ++m) chart.AppendValue("c", At(k * 2 * kSecond + m * 100), 20 + m * 15 + k);
  }
  void Show(INT w = kW, INT h = kH) {
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, w, h}, 0, "");
    plot = new CPlotView(&chart, chart.MainAxis);
    plot->Init(view::TRect{0, 0, w, h});
    win->Register(plot);
    bg.Register(win);
  }
  QImage Picture() { return vtest::WindowImage(win); }

  view::CBackground bg;
  CChart chart;
  vwin::CWindow* win = nullptr;
  CPlotView* plot = nullptr;
};

struct TTypeCase {
  const char* golden;
  DWORD type;
  DWORD gapStyle;
  DWORD cluster;
  bool gridOnTop;
};

class PlotTypes : public Plot, public ::testing::WithParamInterface<TTypeCase> {};

TEST_P(PlotTypes, EachChartTypeWithGapsLimitsAndGrid) {
  const TTypeCase& c = GetParam();
  chart.Options.ChartType = c.type;
  chart.Options.GapStyle = c.gapStyle;
  chart.Options.ClusteredValues = c.cluster;
  chart.Grid.GridOnTop = c.gridOnTop ? 1 : 0;
  Fill();
  S(0)->SetCursor(3);
  const INT cursors[] = {S(0)->Cursor, S(1)->Cursor, S(2)->Cursor};
  Show();
  ExpectGolden(c.golden, Picture());
  // Painting leaves every series' cursor where it was.
  for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(cursors[i], S(i)->Cursor);
}

INSTANTIATE_TEST_SUITE_P(Types, PlotTypes,
                         ::testing::Values(TTypeCase{"plot_line_marks", kChartLine, kGapMarks, kClusterExtMid, false},
                                           TTypeCase{"plot_marker_joined", kChartMarker, kGapJoined, kClusterExtAvg, true},
                                           TTypeCase{"plot_line_marker_joined", kChartLineMarker, kGapJoined,
                                                     kClusterAvg, false},
                                           TTypeCase{"plot_stairs_marks", kChartStairs, kGapMarks, kClusterMid, true}));

TEST_F(Plot, GridUnderOrOnTopOfTheSeries) {
  chart.Options.ChartType = kChartLine;
  Fill();
  Show();
  // A grid pixel that a curve crosses: the curve's colour with the grid
  // under, the grid's with it on top.
  const QImage under = Picture();
  chart.Grid.GridOnTop = 1;
  plot->InvalidateView();
  const QImage top = Picture();
  EXPECT_FALSE(vtest::SameImage(under, top));
  INT differ = 0;
  for (INT x = 0; x < kW; ++x)
    for (INT y = 0; y < kH; ++y)
      if (under.pixel(x, y) != top.pixel(x, y)) {
        EXPECT_EQ(qRgb(0x80, 0x80, 0x80), top.pixel(x, y) | 0xFF000000) << x << "," << y;
        if (++differ > 3) return;
      }
}

// A linear axis across zero: a major line at the origin and runs of lines
// up and down from it; no major lines (and so no minor ones) for a major
// increment of 0, no minor lines for a minor increment of a pixel or less.
TEST_F(Plot, ALinearGridAcrossZeroRunsBothWaysFromTheOrigin) {
  chart.Options.ChartType = kChartLine;
  chart.Content &= ~kContentLimits;
  chart.MainAxis->RangeFrom = -50;
  chart.MainAxis->RangeTo = 50;
  Fill();
  for (DWORD i = 0; i < 3; ++i) S(i)->Visible = 0;
  Show();
  const CAxis& a = *chart.MainAxis;
  ASSERT_GT(a.Scale * 5, 2);
  INT px = 0, py = 0;
  ASSERT_TRUE(plot->PosInTop(px, py));
  const QRgb major = qRgb(0x80, 0x80, 0x80), minor = qRgb(0x40, 0x40, 0x40);
  // What the row of value v shows between two time grid lines (a dotted
  // style leaves gaps): the major colour, the minor one, or neither (0).
  const auto at = [&](double v) -> QRgb {
    const QImage img = Picture();
    const INT y = py + a.Offset - INT(a.Scale * v + (v < 0 ? -0.5 : 0.5));
    bool sawMinor = false;
    for (INT x = px + 205; x < px + 245; ++x) {
      const QRgb c = img.pixel(x, y) | 0xFF000000;
      if (c == major) return major;
      sawMinor = sawMinor || c == minor;
    }
    return sawMinor ? minor : 0;
  };
  const struct {
    double major, minorStep;
    QRgb origin, at20, atMinus40, at5, atMinus15;
  } cases[] = {{20, 5, major, major, major, minor, minor},
               {0, 5, 0, 0, 0, 0, 0},
               {20, 0.4 / a.Scale, major, major, major, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minorStep);
    SCOPED_TRACE(c.major);
    chart.MainAxis->MajorIncrement = c.major;
    chart.MainAxis->MinorIncrement = c.minorStep;
    plot->InvalidateView();
    EXPECT_EQ(at(0), c.origin);
    EXPECT_EQ(at(20), c.at20);
    EXPECT_EQ(at(-40), c.atMinus40);
    EXPECT_EQ(at(5), c.at5);
    EXPECT_EQ(at(-15), c.atMinus15);
  }
}

TEST_F(Plot, LogarithmicAxisWithDecadeMinorLines) {
  chart.MainAxis->ScaleType = kScaleLog;
  chart.MainAxis->RangeFrom = 1;
  chart.MainAxis->RangeTo = 1000;
  chart.MainAxis->MajorIncrement = 1;
  chart.MainAxis->MinorIncrement = 1;
  chart.MainAxis->LowLimit = 5;
  chart.MainAxis->HighLimit = 500;
  Fill();
  Show();
  ExpectGolden("plot_log", Picture());
}

TEST_F(Plot, PreviewOfAChartNotRunning) {
  const DWORD types[] = {kChartLine, kChartMarker, kChartLineMarker, kChartStairs};
  const char* names[] = {"plot_preview_line", "plot_preview_marker", "plot_preview_line_marker",
                         "plot_preview_stairs"};
  chart.TimeAxis.Layout(360);
  chart.LayoutAxes(kH, true);
  const std::int32_t origin = chart.MainAxis->Offset;
  Show(360, kH);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    chart.Options.ChartType = types[i];
    plot->InvalidateView();
    ExpectGolden(names[i], Picture());
  }
  // The main axis' origin is back after the preview.
  EXPECT_EQ(origin, chart.MainAxis->Offset);
}

TEST_F(Plot, VerticalOrientation) {
  chart.Options.Orientation = kVertical;
  chart.Options.ChartType = kChartLineMarker;
  Fill(kW, kH);
  Show(kH, kW);
  ExpectGolden("plot_vertical", Picture());
}

// Each scroll step, with the grid under the series and on top, the time
// running forwards and reversed.
// The value grid is solid here: a dotted line's dots start at its first
// pixel, which moves with the grid's phase rather than with the content.
TEST_F(Plot, ScrollStepEqualsAFullRepaint) {
  chart.Options.ChartType = kChartLine;
  chart.Grid.MinorLineStyle = vgr::isSolid;
  chart.TimeAxis.ScrollStep = 2000;  // ms
  Fill();
  Show();
  for (int variant = 0; variant < 4; ++variant) {
    chart.Grid.GridOnTop = (variant & 1) != 0;
    chart.TimeAxis.Begin = (variant & 2) != 0 ? 1 : 0;
    plot->InvalidateView();
    Picture();
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(testing::Message() << "variant " << variant << " step " << step);
      INT shift = 0;
      chart.TimeAxis.ScrollSteps(true, 1, shift);
      ASSERT_GT(shift, 0);
      chart.Series->ShiftPixelsAll(-shift);
      plot->ScrollPlot(shift);
      const QImage scrolled = Picture();
      plot->InvalidateView();
      const QImage full = Picture();
      std::int64_t differ = 0;
      EXPECT_TRUE(vtest::SameImage(scrolled, full, 0, 0.0, &differ)) << differ << " pixels";
    }
  }
}

// Printed at 600 dots per inch: the plot of 200 x 100 points on a page
// of its own, lines and marks in printing units.
TEST_F(Plot, PrintedAt600DotsPerInch) {
  chart.Options.ChartType = kChartLineMarker;
  chart.Options.GapStyle = kGapMarks;
  Fill(200, 100);
  plot = new CPlotView(&chart, chart.MainAxis);
  plot->Init(view::TRect{0, 0, 200, 100});
  QImage page(200 * 600 / 72 + 1, 100 * 600 / 72 + 1, QImage::Format_RGB32);
  page.fill(Qt::white);
  ASSERT_TRUE(vgr::BeginImagePrintJob(&page, 600));
  vgr::SetPrintOrigin(0, 0);
  const vgr::TContextHold hold = vgr::EnterPaintContext(plot->GetPGContext(plot->GCKind));
  plot->SetPrinting(true);
  plot->PaintView();
  plot->SetPrinting(false);
  vgr::LeavePaintContext(hold);
  ASSERT_TRUE(vgr::EndPrintJob());
  ExpectGolden("plot_print_600dpi", page);
}

// A plot view on its own is its outermost container: a shrink asks its
// owner for data, a growth or a change of the other dimension does not, and a shown
// cursor takes its pixel again; inside a plot area it only takes its
// place.
TEST_F(Plot, ALonePlotViewAppliesTheExtentRuleToItsSize) {
  chart_test::CCommandRecorder owner;
  chart.Owner = &owner;
  Fill();
  Show();
  chart.SetCursor(chart.TimeAxis.Start.JulianDate + 10.0 / 86400);
  chart.Browse.CursorFlags |= kCursorShown;
  chart.Browse.CursorPixel = -999;
  plot->NewRect(view::TRect{0, 0, kW - 50, kH});
  EXPECT_EQ(owner.Codes, (std::vector<std::uint32_t>{kCmdNeedsData}));
  EXPECT_NE(chart.DataState & kNeedsData, 0u);
  EXPECT_EQ(chart.Browse.CursorPixel, chart.TimeAxis.TimeToPos(chart.Browse.CursorDate));
  owner.Codes.clear();
  plot->NewRect(view::TRect{0, 0, kW - 50, kH + 20});
  EXPECT_TRUE(owner.Codes.empty());
  EXPECT_EQ(chart.DataState & kNeedsData, 0u) << "cleared at the start of the resize";
  // A growth keeps the samples.
  plot->NewRect(view::TRect{0, 0, kW, kH + 20});
  EXPECT_TRUE(owner.Codes.empty());
  EXPECT_EQ(chart.DataState & kNeedsData, 0u);
  chart.ViewFlags |= kContainerPlotArea;
  chart.DataState &= ~kNeedsData;
  plot->NewRect(view::TRect{0, 0, kW - 80, kH});
  EXPECT_TRUE(owner.Codes.empty());
  EXPECT_EQ(chart.DataState & kNeedsData, 0u);
  EXPECT_EQ(plot->Rect.w, kW - 80);
  chart.ViewFlags &= ~kContainerPlotArea;
}

TEST_F(Plot, RewindAndForwardSetEveryCursor) {
  Fill();
  Show();
  plot->ForwardSeries();
  for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(S(i)->LastIndex, S(i)->Cursor);
  plot->RewindSeries();
  for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(0, S(i)->Cursor);
}

TEST_F(Plot, LeftClickInBrowseModeIsConsumed) {
  Fill();
  Show();
  vcore::TEvent e;
  e.Kind = vcore::evMouseDown;
  e.Code = 10;
  e.Y = 10;
  e.Info = vcore::mbLeft;
  chart.BrowseMode = 1;
  plot->ReceiveEvent(&e);
  EXPECT_EQ(0u, e.Kind);
  e.Kind = vcore::evMouseDown;
  e.Code = DWORD(kW + 5);
  plot->ReceiveEvent(&e);
  EXPECT_EQ(vcore::evMouseDown, e.Kind);
}

struct TKeyCase {
  std::uint32_t kind;
  std::uint32_t key;
  std::uint32_t modifiers;
  bool browse;
  bool reversed;
  std::uint32_t wantKind;
  std::uint32_t wantCode;  // 0: unchanged
};

TEST(ChartNavigationKeys, TheKeyTable) {
  using namespace vcore;
  constexpr std::uint32_t D = evKeyDown, R = evKeyRepeat, B = evBroadcast, C = evCommand;
  const TKeyCase cases[] = {
      // Browse mode: steps, pages (either Shift), jumps, ends.
      {D, VK_LEFT, 0, true, false, B, kCmdStepBack},
      {D, VK_UP, 0, true, false, B, kCmdStepBack},
      {D, VK_RIGHT, 0, true, false, B, kCmdStepOn},
      {D, VK_DOWN, 0, true, false, B, kCmdStepOn},
      {D, VK_HOME, 0, true, false, B, kCmdToBeginning},
      {D, VK_END, 0, true, false, B, kCmdToEnd},
      {D, VK_LEFT, kcShift, true, false, B, kCmdPageBack},
      {D, VK_RIGHT, kcExtend, true, false, B, kCmdPageOn},
      {D, VK_LEFT, kcCtrl, true, false, B, kCmdJumpBack},
      {D, VK_DOWN, kcCtrl, true, false, B, kCmdJumpOn},
      {D, VK_LEFT, kcShift | kcCtrl, true, false, B, kCmdPageBack},
      {D, VK_HOME, kcShift, true, false, D, 0},
      {D, VK_RETURN, 0, true, false, D, 0},
      // Held keys repeat the steps and pages.
      {R, VK_LEFT, 0, true, false, B, kCmdStepBackHeld},
      {R, VK_RIGHT, 0, true, false, B, kCmdStepOnHeld},
      {R, VK_UP, kcShift, true, false, B, kCmdPageBackHeld},
      {R, VK_DOWN, kcShift, true, false, B, kCmdPageOnHeld},
      {R, VK_HOME, 0, true, false, R, 0},
      // A reversed time axis swaps back and on; Home and End stay.
      {D, VK_LEFT, 0, true, true, B, kCmdStepOn},
      {D, VK_RIGHT, kcShift, true, true, B, kCmdPageBack},
      {D, VK_UP, kcCtrl, true, true, B, kCmdJumpOn},
      {R, VK_RIGHT, 0, true, true, B, kCmdStepBackHeld},
      {R, VK_LEFT, kcShift, true, true, B, kCmdPageOnHeld},
      {D, VK_HOME, 0, true, true, B, kCmdToBeginning},
      // Outside browse mode the arrows are left alone.
      {D, VK_LEFT, 0, false, false, D, 0},
      {D, VK_END, 0, false, false, D, 0},
      {R, VK_RIGHT, kcShift, false, false, R, 0},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " key " << c.key << " mod " << c.modifiers
                                    << " browse " << c.browse << " reversed " << c.reversed);
    TEvent e;
    e.Kind = c.kind;
    e.Code = MakeKeyCode(c.key, 0, c.modifiers);
    const std::uint32_t code = e.Code;
    TranslateNavigationKey(c.browse, c.reversed, &e);
    EXPECT_EQ(c.wantKind, e.Kind);
    EXPECT_EQ(c.wantCode != 0 ? c.wantCode : code, e.Code);
  }
  // Alt+B and Alt+C, which come as commands, browsing or not.
  static_assert(kKeyAltB == MakeKeyCode('B', 0, vcore::kcAlt) && kKeyAltC == MakeKeyCode('C', 0, vcore::kcAlt));
  for (bool browse : {true, false})
    for (std::uint32_t kind : {C, B}) {
      TEvent e;
      e.Kind = kind;
      e.Code = kKeyAltB;
      TranslateNavigationKey(browse, false, &e);
      EXPECT_EQ(kCmdFrameworkBack, e.Code);
      EXPECT_EQ(B, e.Kind);
      e.Kind = kind;
      e.Code = kKeyAltC;
      TranslateNavigationKey(browse, true, &e);
      EXPECT_EQ(kCmdFrameworkOn, e.Code);
      e.Kind = kind;
      e.Code = 0x44400;
      TranslateNavigationKey(browse, false, &e);
      EXPECT_EQ(0x44400u, e.Code);
      EXPECT_EQ(kind, e.Kind);
    }
}

}  // namespace
