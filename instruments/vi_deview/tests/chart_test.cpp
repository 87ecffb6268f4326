// The chart model: defaults from the standard contexts, the records'
// default tests and copies, measures of the title and the time axis, the
// binding of series to Y axes and the activation of data groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chart_dates.h"
#include "vchart/chart.h"
#include "vchart/defaults.h"
#include "views/view.h"
#include "views/vview.h"
#include "views/vscreen.h"

namespace {

using namespace vchart;
using chart_test::At;

// An axis view that keeps the codes of the events it receives.
class CRecordingView : public view::CView {
 public:
  std::vector<DWORD> Codes;
  // Other kinds of event are dropped, and the base class is not called, so the list holds just
  // what the axis list sends.
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == kAxisViewEvent) Codes.push_back(event->Code);
  }
};

class ChartModel : public ::testing::Test {
 protected:
  // The variables are set without overwriting, so values from the environment win, and before
  // Init_, which starts the view system.
  static void SetUpTestSuite() {
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ASSERT_TRUE(view::Init_());
  }
  void SetUp() override { chart.Init(); }
  void TearDown() override {
    chart.ClearSeries();
    chart.Done();
  }
  // EnsureItems creates the entry list, which the tests use through Items straight after this
  // call.
  CDataGroup* AddGroup(const char* name, const char* title) {
    auto* g = new CDataGroup;
    vchtool::SetText(g->Name, name);
    vchtool::SetText(g->Title, title);
    g->EnsureItems();
    chart.Groups->Append(g);
    return g;
  }
  CAxis* AddAxis(const char* name) {
    auto* a = new CAxis;
    vchtool::SetText(a->Name, name);
    chart.Axes->Append(a);
    return a;
  }
  CSeries* SeriesAt(DWORD i) {
    CSeries* s = nullptr;
    chart.Series->GetAt(i, s);
    return s;
  }
  CChart chart;
};

// The values pass through two stages: the standard contexts fill the global Defaults table, and
// the chart's records are filled from that table by Init or SetDefaults.
TEST_F(ChartModel, DefaultsComeFromTheStandardContexts) {
  const vgr::TGContext* text = vcore::GCArray(12);
  const vgr::TGContext* pane = vcore::GCArray(15);
  EXPECT_EQ(Defaults.TextColor, text->TextColor);
  EXPECT_EQ(Defaults.PaperColor, text->PaperColor);
  EXPECT_EQ(Defaults.LineColor, text->TShadow);
  EXPECT_EQ(Defaults.HighlightColor, text->BShadowAlt);
  EXPECT_EQ(Defaults.WindowColor, pane->PaperColor);
  EXPECT_EQ(Defaults.Font, vgr::DefaultFont());
  EXPECT_EQ(chart.Options.BackgroundColor, pane->PaperColor);
  EXPECT_EQ(chart.Grid.LowLimitColor, 0xFFFF00u);
  EXPECT_EQ(chart.Grid.HighLimitColor, 0x0000FFu);
  EXPECT_EQ(chart.ToolContent, 15u);
  EXPECT_EQ(chart.TimeAxis.Content, 7u);
  EXPECT_STREQ(chart.ValuesWindow.TimeMask, "HH:mm:ss,fff");
  EXPECT_EQ(chart.Browse.CursorPixel, -5);
  EXPECT_EQ(chart.Browse.LastData.Sequence, 0xFFFFFFFFu);
  EXPECT_EQ(chart.BufferSize, 100);
  EXPECT_EQ(chart.LastBrowseCommand, 2000u);

  // A viewer changes the table after Init; the records follow it.
  Defaults.TimeContent = 3;
  chart.SetDefaults();
  EXPECT_EQ(chart.TimeAxis.Content, 3u);
  // The table is shared by the whole program, so it is put back; otherwise later tests would start
  // with 3.
  InitDefaults();
  EXPECT_EQ(Defaults.TimeContent, 7u);
}

TEST_F(ChartModel, DefaultTestsAndCopies) {
  EXPECT_TRUE(chart.IsDefault());
  EXPECT_TRUE(chart.Options.IsDefault());
  EXPECT_TRUE(chart.Title.IsDefault());
  EXPECT_TRUE(chart.Legend.IsDefault());
  EXPECT_TRUE(chart.AxisStyle.IsDefault());
  EXPECT_TRUE(chart.Grid.IsDefault());
  EXPECT_TRUE(chart.ValuesWindow.IsDefault());
  EXPECT_TRUE(chart.TimeAxis.IsDefault());
  // The title's default test leaves out the refresh flag and the group line.
  chart.Title.RefreshTitle = 0;
  vchtool::SetText(chart.Title.GroupText, "skupina");
  EXPECT_TRUE(chart.Title.IsDefault());
  // The frame does count in the comparison, unlike the two fields before it.
  chart.Title.Frame = 1;
  EXPECT_FALSE(chart.Title.IsDefault());
  chart.Options.GapStyle = 2;  // not written by settings, not compared
  EXPECT_TRUE(chart.Options.IsDefault());
  chart.Options.ClusteredValues = 2;
  EXPECT_FALSE(chart.Options.IsDefault());

  chart.Content = 3;
  chart.FurtherWord = 9;
  chart.FurtherWord2 = 8;
  chart.ViewFlags = 5;
  chart.Legend.FurtherWords[0] = 42;
  chart.Legend.Position = 3;
  chart.Browse.FurtherField[15] = 0xAB;
  vchtool::SetText(chart.Browse.Text, "kept");
  vchtool::SetText(chart.ActiveGroupName, "g2");
  chart.TimeAxis.GridCount = 6;
  EXPECT_FALSE(chart.IsDefault());

  CChart copy;
  copy.Init();
  // The copy gets a series of its own while the source has none, so a copied list would show up as
  // a count of 0.
  copy.Series->AddSeries("own", "");
  chart.CopyTo(copy);
  EXPECT_EQ(copy.Content, 3u);
  EXPECT_EQ(copy.FurtherWord, 9u);
  EXPECT_EQ(copy.FurtherWord2, 0u);  // not copied
  EXPECT_EQ(copy.ViewFlags, 5u);
  EXPECT_EQ(copy.Legend.Position, 3u);
  EXPECT_EQ(copy.Legend.FurtherWords[0], -1);  // the legend copies five fields
  EXPECT_EQ(copy.Browse.FurtherField[15], 0xAB);
  EXPECT_STREQ(copy.Browse.Text, "kept");
  EXPECT_STREQ(copy.ActiveGroupName, "g2");
  EXPECT_EQ(copy.TimeAxis.GridCount, 6);
  EXPECT_EQ(copy.Series->count, 1u);  // lists are not copied
  copy.ClearSeries();
  copy.Done();

  // SetDefaults makes the chart compare as default again although FurtherWord keeps its 9, so that
  // word takes no part in IsDefault.
  chart.SetDefaults();
  EXPECT_TRUE(chart.IsDefault());
  EXPECT_EQ(chart.FurtherWord, 9u);  // set only by the constructor
}

TEST_F(ChartModel, TitleAndTimeAxisMeasures) {
  INT w = -1, h = -1;
  // A title without text takes no room at all, not even its margins.
  chart.Title.GetExtent(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  vchtool::SetText(chart.Title.Text, "X");
  const INT fontHeight = vgr::GetTextD(chart.Title.Font);
  chart.Title.GetExtent(w, h);
  EXPECT_EQ(w, vgr::GetTextW(chart.Title.Font, 1, "X") + 10);
  EXPECT_EQ(h, fontHeight + 10);
  chart.Title.Frame = 1;
  chart.Title.Transparent = 0;
  chart.Title.GetExtent(w, h);
  // A framed, opaque title needs 4 pixels more each way. The frame alone does not add them: made
  // transparent again below, the title is back at 10.
  EXPECT_EQ(w, vgr::GetTextW(chart.Title.Font, 1, "X") + 14);
  EXPECT_EQ(h, fontHeight + 14);
  vchtool::SetText(chart.Title.Text2, "WWWW");
  chart.Title.Transparent = 1;
  chart.Title.GetExtent(w, h);
  // With two lines the wider one sets the width; the height adds both fonts, the margins of 10 and
  // 5 between the lines.
  EXPECT_EQ(w, vgr::GetTextW(chart.Title.Font2, 4, "WWWW") + 10);
  EXPECT_EQ(h, fontHeight + vgr::GetTextD(chart.Title.Font2) + 15);

  const INT value = vgr::GetTextD(chart.AxisStyle.ValueFont), label = vgr::GetTextD(chart.AxisStyle.LabelFont);
  chart.TimeAxis.Content = kTimeContentTime | kTimeContentDate;
  EXPECT_EQ(chart.TimeLabelLines(), 2);
  // Each line costs its font height and 2 pixels, plus 8 for the axis: time and date give 4 + 8
  // and two value heights. A label counts as a third line in its own font.
  EXPECT_EQ(chart.TimeAxisHeight(), 2 * 2 + 2 * value + 8);
  vchtool::SetText(chart.TimeAxis.Label, "Čas");
  EXPECT_EQ(chart.TimeLabelLines(), 3);
  EXPECT_EQ(chart.TimeAxisHeight(), 2 * 3 + 2 * value + 8 + label);
  chart.TimeAxis.Label[0] = 0;
  chart.TimeAxis.Content = kTimeContentTime;
  vchtool::SetText(chart.TimeAxis.TimeMask, "HH:mm");
  EXPECT_EQ(chart.TimeAxisWidth(), vgr::GetTextW(chart.AxisStyle.ValueFont, 4, "00:00") + 10);
  EXPECT_TRUE(IsSidePosition(1));
  EXPECT_FALSE(IsSidePosition(2));
  EXPECT_TRUE(IsFarPosition(3));
  EXPECT_FALSE(IsFarPosition(2));
}

TEST_F(ChartModel, SeriesBindToTheirAxes) {
  chart.Series->AddSeries("a", "");
  chart.Series->AddSeries("b", "T");
  chart.Series->AddSeries("c", "nic");
  // Each series goes to the axis it names, and the series of one axis are chained from FirstSeries
  // through AxisSuccessor in list order.
  chart.BindSeriesToAxes();
  // No axis list entries: everything on the main axis, chained in order.
  EXPECT_EQ(chart.MainAxis->FirstSeries, SeriesAt(0));
  EXPECT_EQ(SeriesAt(0)->AxisSuccessor, SeriesAt(1));
  EXPECT_EQ(SeriesAt(2)->YAxis, chart.MainAxis);
  EXPECT_EQ(SeriesAt(2)->TimeAxis, &chart.TimeAxis);

  CAxis* p = AddAxis("P");
  CAxis* t = AddAxis("T");
  // Binding again builds the chains anew: the first series loses its successor because the second
  // now belongs to T.
  chart.BindSeriesToAxes();
  EXPECT_EQ(SeriesAt(0)->YAxis, p);  // an empty axis name: the first axis
  EXPECT_EQ(SeriesAt(1)->YAxis, t);
  EXPECT_EQ(SeriesAt(2)->YAxis, nullptr);  // an unknown name: no axis
  EXPECT_EQ(p->FirstSeries, SeriesAt(0));
  EXPECT_EQ(SeriesAt(0)->AxisSuccessor, nullptr);
  EXPECT_EQ(t->FirstSeries, SeriesAt(1));
  chart.UnbindSeries();
  EXPECT_EQ(p->FirstSeries, nullptr);
  EXPECT_EQ(t->FirstSeries, nullptr);
}

// Follows one group through activation, merging, reloading and storing. Entries are told apart by
// name and array index together, so K.T1 with 0 and with 1 are two series.
TEST_F(ChartModel, GroupActivationWithAndWithoutKeep) {
  CDataGroup* g = AddGroup("kotelna", "Kotelna 1");
  g->Items->SetItem("K.T1", 0, "", "#0.0", "teplota", 3, 0xFF);
  g->Items->SetItem("K.T2", 0, "", "", "tlak", 1, -1);
  g->Items->SetItem("K.T1", 1, "", "", "teplota 2", 1, -1);
  chart.ActiveGroup = 7;  // out of range: the first group
  chart.ApplyActiveGroup();
  EXPECT_EQ(chart.ActiveGroup, 1u);
  ASSERT_EQ(chart.Series->count, 3u);
  EXPECT_STREQ(SeriesAt(0)->Name, "K.T1");
  EXPECT_EQ(SeriesAt(0)->ArrayIndex, 0);
  EXPECT_EQ(SeriesAt(0)->LineWidth, 3);
  EXPECT_STREQ(SeriesAt(0)->Mask, "#0.0");
  EXPECT_STREQ(SeriesAt(1)->Name, "K.T2");
  EXPECT_EQ(SeriesAt(2)->ArrayIndex, 1);
  EXPECT_STREQ(SeriesAt(2)->Description, "teplota 2");
  // The buffers hold twice the chart's buffer size, here 2 * 100.
  EXPECT_EQ(SeriesAt(0)->Capacity, 200);
  EXPECT_STREQ(chart.ActiveGroupName, "kotelna");
  EXPECT_STREQ(chart.Title.GroupText, "Kotelna 1");

  // With keep the series keep their buffers; only their descriptions change.
  EXPECT_TRUE(chart.AppendValue("K.T2", At(1000), 5));
  CSeries* kept = SeriesAt(1);
  chart.Series->AddSeries("extra", "");
  // The name and index exist already, so the entry is changed in place and the group still has
  // three.
  g->Items->SetItem("K.T2", 0, "", "", "tlak v kotli", 4, 0x00FF00);
  chart.MergeGroup();
  // Merging also keeps a series that the group does not contain, hence four.
  ASSERT_EQ(chart.Series->count, 4u);
  EXPECT_EQ(SeriesAt(1), kept);
  EXPECT_EQ(kept->LastIndex, 0);
  EXPECT_EQ(kept->LineWidth, 4);
  EXPECT_STREQ(kept->Description, "tlak v kotli");
  // Without keep the list is made anew from the entries.
  chart.ReloadGroup();
  ASSERT_EQ(chart.Series->count, 3u);
  EXPECT_EQ(SeriesAt(1)->Buffer, nullptr);
  // A reloaded series has no buffer yet and takes no values; the next call fails for another
  // reason, an unknown name.
  EXPECT_FALSE(chart.AppendValue("K.T2", At(2000), 5));
  EXPECT_FALSE(chart.AppendValue("missing", At(2000), 5));

  // Storing writes the series back as the group's entries.
  SeriesAt(0)->Visible = 0;
  // The text is longer than an entry's description can hold; storing cuts it, and the check below
  // compares exactly 64 characters without relying on a terminator.
  vchtool::SetText(SeriesAt(0)->Description, std::string(200, 'x').c_str());
  chart.StoreGroup();
  ASSERT_EQ(g->Items->count, 3u);
  auto* first = static_cast<CGroupItem*>(g->Items->first);
  EXPECT_EQ(first->Visible, 0);
  EXPECT_EQ(std::string(first->Description, 64), std::string(64, 'x'));
  // Storing does not fall back to the first group as activation does, so a wrong number cannot
  // overwrite another group's entries.
  chart.ActiveGroup = 5;
  chart.StoreGroup();  // out of range: nothing
  EXPECT_EQ(g->Items->count, 3u);
}

TEST_F(ChartModel, StartRunsLiveAndStopEnds) {
  AddGroup("g", "")->Items->SetItem("S.x", 0, "", "", "", 2, -1);
  chart.TimeAxis.Layout(600);
  // Taken before Start so that the window's end, set to the current time, cannot be earlier. The
  // tolerance of 1e-6 days is about 86 ms.
  const double before = qk_def::GetCurrentJD();
  chart.Start();
  EXPECT_EQ(chart.Running, 1);
  EXPECT_EQ(chart.Series->count, 1u);
  EXPECT_GE(chart.TimeAxis.End.JulianDate, before - 1e-6);
  // The default window is a minute long, which on 600 pixels makes 100 ms a pixel.
  EXPECT_EQ(vchtool::JDDiffMs(chart.TimeAxis.Start.JulianDate, chart.TimeAxis.End.JulianDate), 60000);
  chart.Stop();
  EXPECT_EQ(chart.Running, 0);
  chart.SetCursor(chart.TimeAxis.Start.JulianDate);
  // The start of the window is pixel 0; one pixel is allowed for rounding the Julian date.
  EXPECT_LE(std::abs(chart.Browse.CursorPixel), 1);
  chart.Options.Orientation = kHorizontal;
  // An offset moves a position back in a horizontal chart and forward in a vertical one: 400 - 100
  // against 400 + 100.
  EXPECT_EQ(chart.OffsetPos(400, 100), 300);
  chart.Options.Orientation = kVertical;
  EXPECT_EQ(chart.OffsetPos(400, 100), 500);
  chart.TimeZone = vchtool::kZoneUTC;
  EXPECT_EQ(chart.ZoneBias(2460000.5), 0.0);
}

TEST_F(ChartModel, AutoRangesFollowTheCollectedData) {
  chart.MainAxis->Flags |= kAxisAutoRange;
  chart.Series->AddSeries("a", "");
  // Ranges are collected per axis through its chain of series, so the series must be bound first.
  chart.BindSeriesToAxes();
  chart.SetBufferSize(20);
  chart.TimeAxis.Layout(600);
  chart.TimeAxis.SetStart(chart_test::kJan2024);
  chart.LayoutAxes(400, true);
  chart.AppendValue("a", At(1000), 3.7);
  chart.AppendValue("a", At(9000), 37);
  // The extremes are emptied before collecting, so that data from an earlier window cannot widen
  // the range. Then 3.7 and 37 are found and rounded out to 0..40.
  chart.ResetAutoRanges();
  EXPECT_TRUE(chart.CollectAutoRanges(At(0), At(60000)));
  chart.ApplyAutoRanges(3, 400, true);
  EXPECT_DOUBLE_EQ(chart.MainAxis->RangeFrom, 0);
  EXPECT_DOUBLE_EQ(chart.MainAxis->RangeTo, 40);
  EXPECT_EQ(chart.MainAxis->Offset, 400);
  // Resizing keeps the samples and starts reading at the window.
  chart.TimeAxis.SetStart(At(5000));
  // Capacity becomes 2 * 40 and both samples move over. The window now starts at 5000 ms, so
  // reading begins at index 1, the sample at 9000 ms.
  chart.ResizeBuffers(40);
  CSeries* s = static_cast<CSeries*>(chart.Series->first);
  EXPECT_EQ(s->Capacity, 80);
  EXPECT_EQ(s->LastIndex, 1);
  EXPECT_EQ(s->ReadPos, 1);
}

TEST_F(ChartModel, LabelRoomOfTheAxes) {
  CAxis axis;
  const vgr::HFONT value = chart.AxisStyle.ValueFont, label = chart.AxisStyle.LabelFont;
  INT room = -1;
  EXPECT_TRUE(axis.MeasureLabels(&chart.AxisStyle, 0, room));
  // The room across a vertical scale is its widest number, the default tick length of 11 and 2
  // pixels on either side of the ticks.
  EXPECT_EQ(room, vgr::GetTextW(value, 6, "100.00") + 2 + 11 + 2);
  vchtool::SetText(axis.Label, "Tlak");
  EXPECT_TRUE(axis.MeasureLabels(&chart.AxisStyle, kAxisAcross, room));
  // Along a vertical plot text heights count instead of widths, and the label adds a line of its
  // own.
  EXPECT_EQ(room, vgr::GetTextD(label) + 2 + vgr::GetTextD(value) + 11 + 2);
  axis.Visible = 0;
  EXPECT_FALSE(axis.MeasureLabels(&chart.AxisStyle, 0, room));
  EXPECT_EQ(room, 0);
  // The list sums side by side, takes the widest stacked, and is bounded by the ratio.
  CAxis reference;
  INT one = 0;
  reference.MeasureLabels(&chart.AxisStyle, 0, one);
  // Before any axis is added the list still reserves the room of one default axis.
  EXPECT_EQ(chart.Axes->MeasureAll(&chart.AxisStyle, 0), one);
  AddAxis("A");
  AddAxis("B");
  EXPECT_EQ(chart.Axes->MeasureAll(&chart.AxisStyle, 0), 2 * one);
  chart.AxisStyle.Arrange = 1;
  EXPECT_EQ(chart.Axes->MeasureAll(&chart.AxisStyle, 0), one);
  chart.AxisStyle.Arrange = 0;
  // The last two arguments are the extent and the percentage of it the axes may take: at most 40
  // of 100 pixels.
  EXPECT_EQ(chart.Axes->ReserveRoom(&chart.AxisStyle, 0, 100, 40), std::min(2 * one, 40));
}

// Each axis points to its view; the list places, moves and notifies the views through these
// pointers. The test deletes none of them, as Stop does that at the end.
TEST_F(ChartModel, AxisViewsArePlacedAndReleased) {
  CRecordingView* views[3];
  for (int i = 0; i < 3; ++i) {
    CAxis* a = AddAxis(i == 0 ? "A" : i == 1 ? "B" : "C");
    views[i] = new CRecordingView;
    views[i]->Init({0, 0, 10, 10});
    a->View = views[i];
  }
  // Side by side: each view next to the one before.
  chart.Axes->PlaceViews(5, 7, 40, 300, false);
  EXPECT_EQ(views[1]->Rect.x, 45);
  EXPECT_EQ(views[2]->Rect.x, 85);
  EXPECT_EQ(views[2]->Rect.h, 300);
  // Stacked: (300 - 6 + 2) / 3 = 98 each, 2 apart, the last the rest.
  static_cast<CAxis*>(chart.Axes->first->next)->Visible = 0;
  // The invisible axis in the middle still counts as a band: the third one starts at 7 + 2 * (98 +
  // 2) = 207 and gets the remaining 300 - 200 = 100 pixels.
  chart.Axes->PlaceViews(5, 7, 40, 300, true);
  EXPECT_EQ(views[0]->Rect.y, 7);
  EXPECT_EQ(views[0]->Rect.h, 98);
  EXPECT_EQ(views[1]->Rect.x, 45);  // an invisible axis keeps its view where it was
  EXPECT_EQ(views[2]->Rect.y, 7 + 200);
  EXPECT_EQ(views[2]->Rect.h, 100);
  // Positions are asked for by number from 1, counting visible axes, so the second is the third in
  // the list.
  EXPECT_EQ(chart.Axes->ViewPos(2, false), 207);
  EXPECT_EQ(chart.Axes->ViewSize(9, false), 100);  // fewer: the last one
  EXPECT_EQ(chart.Axes->ViewSize(1, true), 40);
  chart.Axes->MoveViews(3, -2);
  EXPECT_EQ(views[0]->Rect.x, 8);
  EXPECT_EQ(views[0]->Rect.y, 5);
  vcom::CRect all;
  chart.Axes->ViewsRect(all);
  EXPECT_EQ(all.x, 8);
  EXPECT_EQ(all.y, 5);
  // The last view now ends at 205 + 100 = 305, and the enclosing rectangle starts at 5.
  EXPECT_EQ(all.height, 300);
  chart.Axes->SendShowEvent(false);
  chart.Axes->SendEvent2003();
  // Hiding sends 2002. The view of the invisible axis gets neither event.
  EXPECT_EQ(views[0]->Codes, (std::vector<DWORD>{2002, 2003}));
  EXPECT_TRUE(views[1]->Codes.empty());
  views[0]->State |= view::sfDisabled;
  chart.Axes->RepaintViews();
  // Repainting also clears the disabled state, so a view switched off before takes part again.
  EXPECT_FALSE(views[0]->IsDisabled());
  chart.Stop();  // ends and frees every view
  for (vlist::CListElem* e = chart.Axes->first; e != nullptr; e = e->next) EXPECT_EQ(AxisOf(e)->View, nullptr);
  CAxisList empty;
  EXPECT_EQ(empty.ViewPos(1, true), 0);
}

}  // namespace
