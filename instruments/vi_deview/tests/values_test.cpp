// The cursor tooltip and the values window over a chart whose cursor
// values the model computes: pictures at a cursor on a merged sample,
// "-----" without a value or a cursor, the tooltip left as it is within
// one series and column, the window's title, its place at the screen's
// edge and its close command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_dates.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "vchart/values.h"
#include "views/vcore.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace vchart;
using chart_test::At;

class Values : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.Init();
    chart.TimeZone = vchtool::kZoneUTC;
    TValuesWindow& v = chart.ValuesWindow;
    v.TextColor = 0x000000;
    v.PaperColor = 0xE0FFFF;
    v.FrameColor = 0x404040;
    v.Decimals = 2;
    vchtool::SetText(v.DateMask, "dd.MM.yyyy");
    vchtool::SetText(v.TimeMask, "HH:mm:ss");
    chart.TimeAxis.Layout(800);
    chart.TimeAxis.SetStart(chart_test::kJan2024);
    auto* t = new CAxis;
    vchtool::SetText(t->Name, "Teplota"_cz);
    vchtool::SetText(t->Label, "Teplota"_cz);
    vchtool::SetText(t->Units, "°C"_cz);
    chart.Axes->Append(t);
    auto* p = new CAxis;
    vchtool::SetText(p->Name, "Tlak");
    vchtool::SetText(p->Label, "Tlak");
    vchtool::SetText(p->Units, "kPa");
    chart.Axes->Append(p);
    Add("a", "Teplota"_cz, "Kotel", 0x0000C0);
    Add("b", "Tlak", "Čerpadlo"_cz, 0xC00000);
    Add("c", "Tlak", "Ventil", 0x008000);
    chart.BindSeriesToAxes();
    chart.LayoutAxes(400, true);
    chart.SetBufferSize(50);
    chart.Options.ClusteredValues = kClusterAvg;
    // a: three values merged on one column (their mean at the cursor); b:
    // one value; c: none.
    chart.AppendValue("a", At(1000), 10);
    chart.AppendValue("a", At(1001), 30);
    chart.AppendValue("a", At(1002), 20.25);
    chart.AppendValue("b", At(1002), 101.5);
    chart.BrowseMode = 1;
    chart.SetCursor(At(1002));
    chart.Series->SeekTime(At(1002), kTimeAfter);
    chart.UpdateCursorValues(true);
  }
  void TearDown() override {
    delete tip;
    if (win) win->Done();
    delete win;
    chart.ClearSeries();
    chart.Done();
  }
  CSeries* Add(const char* name, const char* axis, const char* description, vgr::TColor colour) {
    chart.Series->AddSeries(name, axis);
    auto* s = SeriesOf(chart.Series->last);
    vchtool::SetText(s->Description, description);
    s->Color = std::int32_t(colour);
    return s;
  }
  CSeries* S(DWORD i) {
    CSeries* s = nullptr;
    chart.Series->GetAt(i, s);
    return s;
  }
  std::vector<std::string> Texts(CValuesView& v, INT kind, bool values) {
    std::vector<std::string> out;
    v.Entries.ForEach([&](TValuesEntry& e) {
      if (e.Kind == kind) out.push_back(values ? e.Value : e.Text);
    });
    return out;
  }
  view::CBackground bg;
  CChart chart;
  chart_test::CCommandRecorder receiver;
  vwin::CWindow* win = nullptr;
  CCursorTip* tip = nullptr;
};

TEST_F(Values, TooltipOnAMergedSample) {
  ASSERT_EQ(kCursorMerged, S(0)->CursorState);
  win = new vwin::CWindow;
  win->Init(view::TRect{0, 0, 220, 130}, 0, "");
  tip = new CCursorTip;
  tip->Init(view::TRect{10, 10, 0, 0}, &chart, S(0), chart.Browse.CursorDate);
  win->Register(tip);
  bg.Register(win);
  EXPECT_STREQ("Datum: 01.01.2024", tip->DateLine);
  EXPECT_STREQ("Čas: 00:00:01"_cz, tip->TimeLine);
  EXPECT_STREQ("Hodnota: 20.08 °C"_cz, tip->ValueLine);
  const INT th = vgr::GetTextD(chart.ValuesWindow.Font);
  EXPECT_EQ(5 * th + 16, tip->Rect.h);
  ExpectGolden("values_tooltip_merged", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
  // The same series at the same x: nothing to do; another x: moved.
  EXPECT_FALSE(tip->Update(view::TRect{10, 40, 0, 0}, S(0), chart.Browse.CursorDate));
  EXPECT_TRUE(tip->Update(view::TRect{20, 40, 0, 0}, S(0), chart.Browse.CursorDate));
  EXPECT_EQ(20, tip->Rect.x);
  // A series without a cursor value: no text, the frame alone.
  EXPECT_FALSE(tip->Update(view::TRect{20, 40, 0, 0}, S(2), chart.Browse.CursorDate));
  EXPECT_STREQ("", tip->ValueLine);
  win->Forget(tip);
}

TEST_F(Values, WindowListsTheSeriesByAxis) {
  auto* w = CValuesWindow::Open(&bg, 40, 40, 0, 0, "Skupina A", 9, &chart, &receiver);
  win = w;
  EXPECT_EQ("Hodnoty[Skupina A]", w->WinTitle());
  CValuesView& v = *w->Values;
  EXPECT_EQ((std::vector<std::string>{"Kotel: ", "Čerpadlo: "_cz, "Ventil: "}), Texts(v, kEntrySeries, false));
  EXPECT_EQ((std::vector<std::string>{"20.08", "101.50", "-----"}), Texts(v, kEntrySeries, true));
  EXPECT_EQ((std::vector<std::string>{"Datum: 01.01.2024"}), Texts(v, kEntryDate, false));
  // Sized to its values.
  std::int32_t cw = 0, ch = 0;
  w->GetClientSize(cw, ch);
  EXPECT_EQ(v.MeasuredW, cw);
  EXPECT_EQ(v.MeasuredH, ch);
  ExpectGolden("values_window", vtest::WindowImage(w), chart_test::kTextTolerance, chart_test::kTextShare);

  // Without a cursor every value is "-----" and the lines keep their prefixes.
  w->Update(-1);
  EXPECT_EQ((std::vector<std::string>(3, "-----")), Texts(v, kEntrySeries, true));
  EXPECT_EQ((std::vector<std::string>{"Datum: "}), Texts(v, kEntryDate, false));
  EXPECT_EQ((std::vector<std::string>{"Čas: "_cz}), Texts(v, kEntryTime, false));

  // The close command keeps the place and tells the receiver.
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = kCmdCloseWindow;
  w->ReceiveEvent(&e);
  EXPECT_EQ(std::vector<std::uint32_t>{kCmdValuesClosed}, receiver.Codes);
  EXPECT_EQ(w->Rect.x, chart.Browse.ValuesRect.x);
  EXPECT_EQ(w->Rect.w, chart.Browse.ValuesRect.width);
}

TEST_F(Values, WindowAtTheScreenEdgeMovesLeft) {
  receiver.Rect = view::TRect{0, 0, 300, 200};
  auto* w = CValuesWindow::Open(&bg, vcore::ScreenWidth - 100, vcore::ScreenDepth - 10, 0, 0, "", 0, &chart, &receiver);
  win = w;
  EXPECT_EQ("Hodnoty", w->WinTitle());
  EXPECT_EQ(vcore::ScreenWidth - w->Rect.w, w->Rect.x);
  EXPECT_EQ(vcore::ScreenDepth - w->Rect.h, w->Rect.y);
}

}  // namespace
