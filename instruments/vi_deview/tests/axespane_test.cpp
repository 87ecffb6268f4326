// The Y axes pane: pictures of two axes side by side and stacked and of
// three axes with the scroller; the band and scroll arithmetic; the
// scroller's buttons pressed, held and released through the window's
// mouse input, and the notification when the scroller appears or goes.
#include <gtest/gtest.h>

#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vchart/axespane.h"
#include "vchart/axisview.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace vchart;

// A pane that keeps the commands its scroller gives it.
class CRecordingPane : public CAxesPane {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if ((event->Kind & vcore::evAnyCommand) != 0 && event->Data == Scroller) Codes.push_back(event->Code);
    CAxesPane::ReceiveEvent(event);
  }
  std::vector<DWORD> Codes;
};

class AxesPane : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.Init();
    chart.Content |= kContentYAxis | kContentLimits;
    chart.Options.BackgroundColor = 0xE0E0E0;
    chart.AxisStyle.AreaFlags = 0;
    chart.AxisStyle.PaperColor = 0xF8F8F8;
    chart.Grid.GridColor = 0x000000;
    chart.Grid.LowLimitColor = 0x00A0A0;
    chart.Grid.HighLimitColor = 0xA000A0;
  }
  void TearDown() override {
    if (win) win->Done();
    delete pane;
    delete win;
    chart.Done();
  }
  void AddAxis(const char* name, double from, double to, double major) {
    auto* a = new CAxis;
    vchtool::SetText(a->Name, name);
    vchtool::SetText(a->Label, name);
    a->RangeFrom = from;
    a->RangeTo = to;
    a->MajorIncrement = major;
    a->MinorIncrement = major / 2;
    a->Decimals = 0;
    chart.Axes->Append(a);
  }
  void ThreeAxes() {
    AddAxis("Teplota"_cz, 0, 100, 20);
    AddAxis("Tlak", -50, 50, 25);
    AddAxis("Průtok"_cz, 0, 1000, 200);
  }
  // The strip extent of the i-th axis (from 0) and of all.
  INT Room(DWORD i) {
    vlist::CListElem* e = nullptr;
    GetListItem(*chart.Axes, i, e);
    INT room = 0;
    AxisOf(e)->MeasureLabels(&chart.AxisStyle, 0, room);
    return room;
  }
  INT Total() { return chart.Axes->MeasureAll(&chart.AxisStyle, 0); }
  void Show(INT w, INT h) {
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, w == 0 ? 340 : w + 20, h == 0 ? 340 : h + 20}, 0, "");
    win->Register(&receiver);
    pane = new CRecordingPane;
    pane->Init(view::TRect{10, 10, w, h}, &chart, &receiver);
    win->Register(pane);
    bg.Register(win);
  }
  INT Offset(INT n) { return chart.Axes->ViewPos(n, true); }
  // A point of a scroller button in the window's frame coordinates.
  void ButtonPoint(INT i, INT& x, INT& y) {
    std::int32_t cx = 0, cy = 0;
    win->GetClientOffset(cx, cy);
    const view::TRect& r = pane->Scroller->Buttons[i].Rect;
    x = cx + pane->Rect.x + pane->Scroller->Rect.x + r.x + r.w / 2;
    y = cy + pane->Rect.y + pane->Scroller->Rect.y + r.y + r.h / 2;
  }
  view::CBackground bg;
  CChart chart;
  chart_test::CCommandRecorder receiver;
  vwin::CWindow* win = nullptr;
  CRecordingPane* pane = nullptr;
};

TEST_F(AxesPane, TwoAxesSideBySideFitWithoutScroller) {
  AddAxis("Teplota"_cz, 0, 100, 20);
  AddAxis("Tlak", -50, 50, 25);
  Show(0, 240);  // width 0: the total strip extent
  EXPECT_EQ(chart.Axes->MeasureAll(&chart.AxisStyle, 0), pane->Rect.w);
  EXPECT_EQ(nullptr, pane->Scroller);
  EXPECT_EQ(0, Offset(1));
  EXPECT_EQ(Room(0), Offset(2));
  ExpectGolden("axes_side_by_side", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
}

TEST_F(AxesPane, ThreeAxesStackedInBands) {
  chart.AxisStyle.Arrange = kAxesStacked;
  ThreeAxes();
  Show(0, 302);
  EXPECT_EQ(nullptr, pane->Scroller);  // stacked axes never scroll
  const INT tops[] = {0, 101, 202}, heights[] = {99, 99, 100};
  INT i = 0;
  for (vlist::CListElem* e = chart.Axes->first; e != nullptr; e = e->next, ++i) {
    EXPECT_EQ(tops[i], AxisOf(e)->View->Rect.y) << i;
    EXPECT_EQ(heights[i], AxisOf(e)->View->Rect.h) << i;
  }
  ExpectGolden("axes_stacked", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
}

TEST_F(AxesPane, ScrollerPagesTheAxes) {
  ThreeAxes();
  const INT T = Total(), P = T / 2, r0 = Room(0), r2 = Room(2);
  ASSERT_LT(r0, T - P);
  Show(P, 240);
  ASSERT_NE(nullptr, pane->Scroller);
  EXPECT_EQ(vcore::ScrollBarSize, pane->ScrollerThickness());
  EXPECT_EQ(240 - vcore::ScrollBarSize, chart.Axes->ViewSize(1, false));
  const CAxisScroller::TButton* b = pane->Scroller->Buttons;
  EXPECT_FALSE(b[0].Enabled);
  EXPECT_FALSE(b[1].Enabled);
  EXPECT_TRUE(b[2].Enabled);
  EXPECT_TRUE(b[3].Enabled);
  ExpectGolden("axes_scroller", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);

  auto command = [&](DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    pane->ReceiveEvent(&e);
  };
  command(kCmdToEnd);  // the last axis ends at the pane's edge
  EXPECT_EQ(P - T, Offset(1));
  EXPECT_EQ(P, Offset(3) + r2);
  EXPECT_EQ(3, pane->FirstAxis);
  EXPECT_TRUE(b[0].Enabled);
  EXPECT_FALSE(b[3].Enabled);
  command(kCmdStepBack);
  EXPECT_EQ(-r0, Offset(1));
  EXPECT_EQ(2, pane->FirstAxis);
  command(kCmdToBeginning);
  EXPECT_EQ(0, Offset(1));
  EXPECT_EQ(1, pane->FirstAxis);
  command(kCmdStepOn);
  EXPECT_EQ(-r0, Offset(1));
  command(kCmdStepOn);  // not past the end
  EXPECT_EQ(P - T, Offset(1));
}

TEST_F(AxesPane, HeldButtonRepeatsAndReleaseOutsideSendsNothing) {
  ThreeAxes();
  const INT T = Total(), P = T / 2;
  Show(P, 240);
  ASSERT_NE(nullptr, pane->Scroller);
  INT x = 0, y = 0;
  ButtonPoint(2, x, y);
  vtest::MousePress(win, x, y);
  EXPECT_TRUE(pane->Scroller->Buttons[2].Pressed);
  // The window repeats the held button; each repeat is a step on.
  ASSERT_TRUE(vtest::PumpUntil([&] { return pane->Codes.size() >= 2; }, 5000));
  for (DWORD c : pane->Codes) EXPECT_EQ(kCmdStepOn, c);
  vtest::MouseRelease(win, x, y);
  EXPECT_FALSE(pane->Scroller->Buttons[2].Pressed);
  EXPECT_EQ(kCmdStepOn, pane->Codes.back());
  EXPECT_EQ(P - T, Offset(1));

  // Pressed on "to the first axis", released outside: nothing is sent.
  pane->Codes.clear();
  ButtonPoint(0, x, y);
  vtest::MousePress(win, x, y);
  vtest::MouseMove(win, x + 200, y, vcore::mbLeft);
  EXPECT_FALSE(pane->Scroller->Buttons[0].Pressed);
  vtest::MouseRelease(win, x + 200, y);
  EXPECT_TRUE(pane->Codes.empty());
  EXPECT_EQ(P - T, Offset(1));
}

// The scroller of a horizontal chart shows its own mouse cursor while the
// mouse moves over it; making the scroller leaves the application's cursor.
TEST_F(AxesPane, TheScrollersCursorShowsOverItOnly) {
  ThreeAxes();
  vgr::SetStockMouse(vgr::smArrow);
  Show(Total() / 2, 240);
  ASSERT_NE(nullptr, pane->Scroller);
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse());
  INT x = 0, y = 0;
  ButtonPoint(1, x, y);
  vtest::MouseMove(win, x, y, 0);
  EXPECT_EQ(6u, vgr::GetStockMouse());
  vgr::SetStockMouse(vgr::smArrow);
}

TEST_F(AxesPane, ScrollerShownAndRemovedIsNotified) {
  ThreeAxes();
  const INT total = chart.Axes->MeasureAll(&chart.AxisStyle, 0);
  Show(0, 240);
  EXPECT_EQ(nullptr, pane->Scroller);
  receiver.Codes.clear();
  pane->NewRect(view::TRect{10, 10, total - 10, 240});
  EXPECT_NE(nullptr, pane->Scroller);
  EXPECT_EQ(std::vector<DWORD>{kCmdAxesScroller}, receiver.Codes);
  pane->NewRect(view::TRect{10, 10, total, 240});
  EXPECT_EQ(nullptr, pane->Scroller);
  EXPECT_EQ((std::vector<DWORD>{kCmdAxesScroller, kCmdAxesScroller}), receiver.Codes);
  // Printing never shows a scroller.
  pane->State |= view::sfPrinting;
  pane->NewRect(view::TRect{10, 10, total - 10, 240});
  EXPECT_EQ(nullptr, pane->Scroller);
  pane->State &= ~view::sfPrinting;
}

TEST_F(AxesPane, VerticalChartStacksBandsFromTheRight) {
  chart.Options.Orientation = kVertical;
  chart.AxisStyle.Arrange = kAxesStacked;
  ThreeAxes();
  Show(302, 0);
  const INT lefts[] = {203, 102, 0}, widths[] = {99, 99, 100};
  INT i = 0;
  for (vlist::CListElem* e = chart.Axes->first; e != nullptr; e = e->next, ++i) {
    EXPECT_EQ(lefts[i], AxisOf(e)->View->Rect.x) << i;
    EXPECT_EQ(widths[i], AxisOf(e)->View->Rect.w) << i;
  }
  EXPECT_EQ(chart.Axes->MeasureAll(&chart.AxisStyle, kAxisAcross), pane->Rect.h);
}

}  // namespace
