// The legend: the entries by axis, columns when the pane is too low, the
// picture with a hidden series and the preview of a chart that does not
// run, a check box click that hides a series and tells the receiver, and
// clicks ignored without check boxes.
#include <gtest/gtest.h>

#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "vchart/legend.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace vchart;

class Legend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.Init();
    chart.Content |= kContentLegend;
    chart.Legend.Style = kLegendChecks | kLegendColours | kLegendColumns;
    chart.Legend.PaperColor = 0xFFFFF0;
    chart.Legend.TextColor = 0x202020;
    chart.Running = 1;
  }
  void TearDown() override {
    if (win) win->Done();
    delete pane;
    delete win;
    chart.ClearSeries();
    chart.Done();
  }
  void AddAxis(const char* name) {
    auto* a = new CAxis;
    vchtool::SetText(a->Name, name);
    vchtool::SetText(a->Label, name);
    chart.Axes->Append(a);
  }
  CSeries* Add(const char* name, const char* axis, const char* description, vgr::TColor colour, INT mode = 1) {
    chart.Series->AddSeries(name, axis);
    auto* s = SeriesOf(chart.Series->last);
    vchtool::SetText(s->Description, description);
    s->Color = std::int32_t(colour);
    s->LegendMode = mode;
    return s;
  }
  // Two axes with two listed series each, a third axis whose only series
  // is not listed, and unlisted series of modes 0 and 2.
  void Fill() {
    AddAxis("Teplota"_cz);
    AddAxis("Tlak");
    AddAxis("Skrytá"_cz);
    Add("t1", "Teplota"_cz, "Kotel 1", 0x0000C0);
    Add("t2", "Teplota"_cz, "Kotel 2", 0x00A000);
    Add("t3", "Teplota"_cz, "Mimo", 0x808080, 0);
    Add("p1", "Tlak", "Čerpadlo A"_cz, 0xC00000);
    Add("p2", "Tlak", "Čerpadlo B"_cz, 0xC000C0, 3);
    Add("p3", "Tlak", "Jen graf", 0x808080, 2);
    Add("h1", "Skrytá"_cz, "Nic", 0x808080, 0);
    chart.BindSeriesToAxes();
  }
  void Show(INT w, INT h) {
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, w + 20, h + 20}, 0, "");
    win->Register(&receiver);
    pane = new CLegendPane;
    pane->Init(view::TRect{10, 10, w, h}, &receiver, &chart);
    win->Register(pane);
    bg.Register(win);
  }
  std::vector<INT> Kinds() {
    std::vector<INT> k;
    pane->Legend->Entries.ForEach([&](TLegendEntry& e) { k.push_back(e.Kind); });
    return k;
  }
  // The window point of a legend point.
  void Point(INT lx, INT ly, INT& x, INT& y) {
    std::int32_t cx = 0, cy = 0;
    win->GetClientOffset(cx, cy);
    x = cx + pane->Rect.x + pane->Legend->Rect.x + lx;
    y = cy + pane->Rect.y + pane->Legend->Rect.y + ly;
  }
  view::CBackground bg;
  CChart chart;
  chart_test::CCommandRecorder receiver;
  vwin::CWindow* win = nullptr;
  CLegendPane* pane = nullptr;
};

TEST_F(Legend, EntriesByAxisWithAHiddenSeries) {
  Fill();
  SeriesOf(chart.Series->first->next)->Visible = 0;
  Show(200, 160);
  pane->Legend->BuildEntries();
  // The third axis lists nothing but still follows a spacer after the second.
  EXPECT_EQ((std::vector<INT>{kEntryHeading, kEntrySeries, kEntrySeries, kEntrySpacer, kEntryHeading, kEntrySeries,
                              kEntrySeries, kEntrySpacer}),
            Kinds());
  std::vector<std::string> texts;
  pane->Legend->Entries.ForEach([&](TLegendEntry& e) { texts.push_back(e.Text); });
  EXPECT_EQ("Kotel 2", texts[2]);
  EXPECT_EQ("Čerpadlo B"_cz, texts[6]);
  ExpectGolden("legend_hidden_series", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
}

TEST_F(Legend, SeriesShareARowWhenThePaneIsTooLow) {
  AddAxis("Teplota"_cz);
  for (const char* n : {"a", "b", "c", "d"}) Add(n, "Teplota"_cz, n, 0x0000C0);
  chart.BindSeriesToAxes();
  Show(300, 24);
  CLegendView& l = *pane->Legend;
  l.BuildEntries();
  INT mw = 0, mh = 0;
  l.Measure(mw, mh);
  ASSERT_GE((pane->Scroller->Rect.w + 2) / (mw + 8), 4);
  std::vector<INT> xs, ys;
  l.Entries.ForEach([&](TLegendEntry& e) {
    if (e.Kind == kEntrySeries) xs.push_back(e.X), ys.push_back(e.Y);
  });
  ASSERT_EQ(4u, xs.size());
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ys[0], ys[i]);
    EXPECT_EQ(3 + INT(i) * (mw + 8), xs[i]);
  }
  // Tall enough: one column.
  pane->NewRect(view::TRect{10, 10, 300, 300});
  l.BuildEntries();
  xs.clear();
  l.Entries.ForEach([&](TLegendEntry& e) {
    if (e.Kind == kEntrySeries) xs.push_back(e.X);
  });
  EXPECT_EQ(std::vector<INT>(4, 3), xs);
}

TEST_F(Legend, CheckBoxClickHidesTheSeries) {
  Fill();
  Show(200, 160);
  CLegendView& l = *pane->Legend;
  l.BuildEntries();
  TLegendEntry* target = nullptr;
  l.Entries.ForEach([&](TLegendEntry& e) {
    if (target == nullptr && e.Kind == kEntrySeries) target = &e;
  });
  ASSERT_NE(nullptr, target);
  CSeries* s = target->Series;
  INT x = 0, y = 0;
  Point(target->X + 3, target->Y + 3, x, y);
  vtest::Click(win, x, y);
  EXPECT_EQ(0, s->Visible);
  EXPECT_EQ(std::vector<std::uint32_t>{kCmdLegendToggled}, receiver.Codes);
  vtest::Click(win, x, y);
  EXPECT_EQ(1, s->Visible);

  // Without check boxes the click does nothing.
  chart.Legend.Style = kLegendColours;
  receiver.Codes.clear();
  vtest::Click(win, x, y);
  EXPECT_EQ(1, s->Visible);
  EXPECT_TRUE(receiver.Codes.empty());
}

TEST_F(Legend, PreviewOfAChartNotRunning) {
  chart.Running = 0;
  Show(160, 80);
  const QImage img = vtest::WindowImage(win);
  ExpectGolden("legend_preview", img, chart_test::kTextTolerance, chart_test::kTextShare);
  // Red, blue and green boxes, in that order from the top.
  std::vector<QRgb> seen;
  std::int32_t cx = 0, cy = 0;
  win->GetClientOffset(cx, cy);
  for (INT y = 0; y < 80; ++y)
    for (INT x = 0; x < 40; ++x) {
      const QRgb p = img.pixel(cx + 10 + x, cy + 10 + y) & 0xFFFFFF;
      if ((p == 0xFF0000 || p == 0x0000FF || p == 0x00FF00) && (seen.empty() || seen.back() != p)) seen.push_back(p);
    }
  EXPECT_EQ((std::vector<QRgb>{0xFF0000, 0x0000FF, 0x00FF00}), seen);
}

}  // namespace
