// The Y axis view: pictures of linear and logarithmic scales on both sides
// of a horizontal plot and along a vertical one, with limits, the turned
// title and the cursor marks; where the labels go; no title without a
// label; the major ticks switched off; what the view ignores.
#include <gtest/gtest.h>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vchart/axisview.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace vchart;


// The range, steps, scale type and texts from which MakeAxis builds an axis.
struct TAxisCase {
  double from, to, major, minor;
  INT scale;
  const char* label;
  const char* units;
};

// Paints single axis views in a bare window. Window must come before Place, which registers the
// view in it. Axes and views are kept in lists because the tests own them, and the colours are
// fixed here so that the pictures and pixel checks do not hang on the default contexts.
class AxisView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.Init();
    chart.Content |= kContentLimits;
    chart.AxisStyle.AreaFlags = 0;
    chart.AxisStyle.PaperColor = 0xF0F0F0;
    chart.AxisStyle.TickStyle = 0x7;
    chart.Grid.GridColor = 0x000000;
    chart.Grid.MinorGridColor = 0x808080;
    chart.Grid.LowLimitColor = 0x00A0A0;
    chart.Grid.HighLimitColor = 0xA000A0;
    chart.AxisStyle.LabelColor = 0x800000;
  }
  // The window is ended while its views still exist; the views go before the axes they were given,
  // and the chart, which the views also point to, is ended last.
  void TearDown() override {
    if (win) win->Done();
    for (CAxisView* v : views) delete v;
    for (CAxis* a : axes) delete a;
    delete win;
    chart.Done();
  }
  CAxis* MakeAxis(const TAxisCase& c, INT length, bool invert) {
    auto* a = new CAxis;
    a->RangeFrom = c.from;
    a->RangeTo = c.to;
    a->MajorIncrement = c.major;
    a->MinorIncrement = c.minor;
    a->ScaleType = c.scale;
    // The limits lie at a quarter and three quarters of the range: 25 and 75 for 0..100.
    a->LowLimit = c.from + (c.to - c.from) / 4;
    a->HighLimit = c.from + 3 * (c.to - c.from) / 4;
    a->Decimals = 0;
    vchtool::SetText(a->Label, c.label);
    vchtool::SetText(a->Units, c.units);
    // Layout derives scale and offset from the range and scale type, so it follows them. The
    // length must match the view's extent along the scale; invert puts the low end at the bottom
    // of a vertical strip.
    a->Layout(length, invert);
    axes.push_back(a);
    return a;
  }
  void Window(INT w, INT h) {
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, w, h}, 0, "");
    bg.Register(win);
  }
  CAxisView* Place(const view::TRect& r, CAxis* a) {
    auto* v = new CAxisView;
    v->Init(r, &chart, a);
    win->Register(v);
    views.push_back(v);
    return v;
  }
  view::CBackground bg;
  CChart chart;
  vwin::CWindow* win = nullptr;
  std::vector<CAxisView*> views;
  std::vector<CAxis*> axes;
};

// The last case starts at 0.5, which a logarithmic scale treats as decade 0, so it spans three
// decades; it also has a label without units.
const TAxisCase kCases[] = {
    {0, 100, 10, 1, kScaleLinear, "Teplota"_cz, "°C"_cz},
    {-50, 50, 10, 5, kScaleLinear, "Tlak", "kPa"},
    {0.5, 1000, 1, 1, kScaleLog, "Průtok"_cz, ""},
};

TEST_F(AxisView, VerticalScalesOnTheNearSide) {
  chart.AxisStyle.Position = 0;
  Window(3 * 90, 300);
  // Strips of 88 pixels at a pitch of 90 leave two pixels of the window between neighbours.
  for (int i = 0; i < 3; ++i) Place(view::TRect{i * 90, 0, 88, 300}, MakeAxis(kCases[i], 300, true));
  ExpectGolden("axis_vertical_near", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
}

TEST_F(AxisView, VerticalScalesOnTheFarSide) {
  chart.AxisStyle.Position = 1;
  Window(3 * 90, 300);
  for (int i = 0; i < 3; ++i) Place(view::TRect{i * 90, 0, 88, 300}, MakeAxis(kCases[i], 300, true));
  ExpectGolden("axis_vertical_far", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
}

TEST_F(AxisView, HorizontalScalesAlongAVerticalPlot) {
  // In a vertical chart the value scale runs left to right, hence the length 320 and no inversion.
  chart.Options.Orientation = kVertical;
  Window(320, 3 * 50);
  for (int i = 0; i < 3; ++i) Place(view::TRect{0, i * 50, 320, 48}, MakeAxis(kCases[i], 320, false));
  ExpectGolden("axis_horizontal", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
}

// Three series on one axis, each in another cursor state, have their marks at 40, 100 and 160
// pixels.
TEST_F(AxisView, CursorMarksByState) {
  Window(60, 200);
  CAxis* a = MakeAxis(kCases[0], 200, true);
  chart.Series->AddSeries("a", "");
  chart.Series->AddSeries("b", "");
  chart.Series->AddSeries("c", "");
  INT i = 0;
  const INT states[] = {kCursorExact, kCursorMerged, kCursorSingle};
  CSeries* previous = nullptr;
  for (vlist::CListElem* e = chart.Series->first; e; e = e->next, ++i) {
    CSeries* s = SeriesOf(e);
    s->Color = 0x0000C0;
    s->CursorState = states[i];
    s->CursorPixel = 40 + 60 * i;
    // The axis is not in the chart's list, so its chain of series is linked by hand here:
    // FirstSeries, then each AxisSuccessor.
    if (previous != nullptr) previous->AxisSuccessor = s;
    else a->FirstSeries = s;
    previous = s;
  }
  chart.BrowseMode = 1;
  chart.Browse.CursorFlags = kCursorShown;
  chart.Browse.CursorDate = 2460310.5;
  CAxisView* v = Place(view::TRect{0, 0, 60, 200}, a);
  const QImage img = vtest::WindowImage(win);
  ExpectGolden("axis_cursor_marks", img, chart_test::kTextTolerance, chart_test::kTextShare);
  std::int32_t cx = 0, cy = 0;
  win->GetClientOffset(cx, cy);
  // Chart colours keep red in the low byte and QImage in the high one, so the series colour
  // 0x0000C0 is read back as 0xC00000. The mask drops the alpha byte.
  auto red = [&](INT x, INT y) { return (img.pixel(cx + x, cy + y) & 0xFFFFFF) == 0xC00000; };
  // Near side: tips at W - 2; filled (exact), outlined with a filled inner
  // one (merged), outline only (single).
  EXPECT_TRUE(red(v->Rect.w - 5, 40));
  EXPECT_TRUE(red(v->Rect.w - 5, 100));
  // Four pixels further in, the merged mark shows the gap between its outline and the filled inner
  // one.
  EXPECT_FALSE(red(v->Rect.w - 9, 100));
  EXPECT_FALSE(red(v->Rect.w - 5, 160));
  // The chain is cut before teardown, where the axis and the series are released in separate
  // steps.
  a->FirstSeries = nullptr;
}

// An empty label shows no title, with units or without: both views paint
// alike, and unlike one with a label.
TEST_F(AxisView, AnEmptyLabelShowsNoTitleEvenWithUnits) {
  Window(3 * 90, 300);
  // Both variants copy the range and steps of the third strip, so a difference between the
  // pictures can come only from the title texts.
  TAxisCase units = kCases[1];
  units.label = "";
  TAxisCase bare = units;
  bare.units = "";
  const TAxisCase* three[] = {&units, &bare, &kCases[1]};
  for (int i = 0; i < 3; ++i) Place(view::TRect{i * 90, 0, 88, 300}, MakeAxis(*three[i], 300, true));
  const QImage img = vtest::WindowImage(win);
  std::int32_t cx = 0, cy = 0;
  win->GetClientOffset(cx, cy);
  const auto part = [&](int i) { return img.copy(cx + i * 90, cy, 88, 300); };
  EXPECT_EQ(part(0), part(1));
  // Guards the equality above: it would also hold if titles were never painted.
  EXPECT_NE(part(0), part(2));
}

// With tick-style bit 0 cleared a linear scale loses its major ticks, a
// logarithmic one keeps its decade ticks: its picture stays as it was.
TEST_F(AxisView, WithoutMajorTicksTheLogScaleKeepsItsDecades) {
  Window(2 * 90, 300);
  Place(view::TRect{0, 0, 88, 300}, MakeAxis(kCases[0], 300, true));
  Place(view::TRect{90, 0, 88, 300}, MakeAxis(kCases[2], 300, true));
  std::int32_t cx = 0, cy = 0;
  win->GetClientOffset(cx, cy);
  const QImage with = vtest::WindowImage(win);
  chart.AxisStyle.TickStyle &= ~1u;
  // The style was changed directly in the chart's record, so the window must be told to paint
  // again before the second picture.
  win->InvalidateView();
  const QImage without = vtest::WindowImage(win);
  EXPECT_NE(with.copy(cx, cy, 88, 300), without.copy(cx, cy, 88, 300));
  EXPECT_EQ(with.copy(cx + 90, cy, 88, 300), without.copy(cx + 90, cy, 88, 300));
}

TEST_F(AxisView, IgnoresTheTimeBoxCommands) {
  Window(60, 100);
  CAxisView* v = Place(view::TRect{0, 0, 60, 100}, MakeAxis(kCases[0], 100, true));
  for (DWORD code : {kCmdTimeBoxHide, DWORD(2003), DWORD(2004)}) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    v->ReceiveEvent(&e);
    // A view that handled the event would have cleared its kind; unchanged, it can go on to other
    // receivers.
    EXPECT_EQ(vcore::evBroadcast, e.Kind) << code;
  }
  EXPECT_NE(0u, v->State & kFlaggedAxisView);
}

}  // namespace
