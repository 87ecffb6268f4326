// The viewer's table mode over scripted archives and a fixed clock: the
// live read shown as rows (its picture), the switch to table mode and
// back, the views remade for the table while the chart's first read was
// asked for; the rows of a live table (one per time stamp, the oldest dropped
// when full), the columns by the date and time columns and at design
// time; the table window's layout, title and blinking; the table tool box
// and the sheet's menu by the tool content set, EnableCommand on both;
// the group combo box choosing a group with the title following it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "reading_fixture.h"
#include "vi_deview/table.h"
#include "viewer_host.h"
#include "views/vmenu.h"
#include "vi_deview/content.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

// 2024-01-01 00:00 UTC.
constexpr double kTableDay = 2460310.5;
constexpr INT kTableWidth = 420;
constexpr INT kTableHeight = 260;

class ViewerTable : public CPluginSuite {
 protected:
  void SetUp() override {
    shown = new CShownViewer(2, kTableDay, kTableWidth, kTableHeight, [](CCountingViewer& v) {
      v.chart.TimeZone = 1;  // times shown in UTC
      std::strcpy(v.chart.Table.DateMask, "dd.MM.yyyy");
      std::strcpy(v.chart.Table.TimeMask, "HH:mm:ss");
      v.chart.Table.Decimals = 1;
    });
    f = shown->f;
    top = shown->top;
  }
  void TearDown() override { delete shown; }
  vchart::CSeries* Series(DWORD i) {
    vchart::CSeries* s = nullptr;
    f->viewer->chart.Series->GetAt(i, s);
    return s;
  }
  // Samples of both elements every 500 ms from 250 ms on.
  void Script(int count) {
    for (int i = 0; i < count; ++i) {
      f->elements[0]->Samples.emplace_back(kTableDay + (250 + 500 * i) * kMs, 50 + 40 * std::sin(0.15 * i));
      f->elements[1]->Samples.emplace_back(kTableDay + (250 + 500 * i) * kMs, 20 + i);
    }
  }
  void ToTable() {
    f->viewer->chart.ViewMode = 1;
    f->viewer->DestroyViews();
    f->viewer->CreateViews();
    ASSERT_NE(f->viewer->tablePane, nullptr);
    f->viewer->tablePane->StartRun();
  }
  CViewerTableWindow& Table() { return *f->viewer->tablePane; }
  CViewerSheet& Sheet() { return *Table().Pane->TableSheet; }
  CViewerRowBuffer& Rows() { return *Table().Buffer; }
  std::string Cell(DWORD row, DWORD column) {
    char text[256] = {};
    DWORD colour = 0;
    Sheet().DS_ReadDataString(kViewerTable, row, column, 255, text, colour);
    return text;
  }
  void Value(qk_data::CMergerValueInfo& r, CScriptedArchive* e, double value, const CUTC& at) {
    r.PDataElement = e;
    r.Index = 0;
    r.UTC = at;
    qk_def::SetValueLongReal(&r.Value, value);
  }

  CShownViewer* shown = nullptr;
  vwin::CWindow* top = nullptr;
  CReadingFixture* f = nullptr;
};

TEST_F(ViewerTable, TheLiveReadShowsAsRowsAndTheChartComesBack) {
  Script(80);
  CCountingViewer& v = *f->viewer;
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(f->PumpIdle());
  ASSERT_EQ(v.Values, 160);
  const double chartLast = f->LastBuffered(0);

  // Command 2022 switches to table mode; the window is read again as rows.
  v.chart.ToolContent = tcChangeMode;
  v.Values = 0;
  view::CEventHandler::Send(&v, vcore::evBroadcast, cmSwitchMode);
  ASSERT_TRUE(f->PumpUntil([&] { return v.chart.ViewMode == 1; }));
  ASSERT_EQ(v.chartWindow, nullptr);
  ASSERT_NE(v.tablePane, nullptr);
  ASSERT_TRUE(f->PumpIdle());
  EXPECT_EQ(v.Values, 160) << "both series' values into the rows";
  // A live buffer holds the rows shown; the newest at the bottom.
  const INT shown = Sheet().ShownRows();
  EXPECT_EQ(Rows().Capacity, shown);
  EXPECT_EQ(Rows().LastRow, shown - 1);
  EXPECT_EQ(Rows().Columns, 2);
  EXPECT_EQ(Cell(DWORD(shown), 1), "01.01.2024");
  EXPECT_EQ(Cell(DWORD(shown), 2), "00:00:39");
  EXPECT_EQ(Cell(DWORD(shown), 4), "99.0") << "the second series' newest value";
  char newest[32];
  std::snprintf(newest, sizeof newest, "%.1f", chartLast);
  EXPECT_EQ(Cell(DWORD(shown), 3), newest) << "the chart's newest value";
  v.InvalidateView();
  ExpectGolden("viewer_table_live", vtest::WindowImage(top), 8, 0.02);

  // And back: the chart window again, started at the current time (the
  // model's clock), its window read again.
  const double now = vchtool::JDFloorToStep(qk_def::GetCurrentJD(), 1000);
  for (int i = 0; i < 10; ++i) f->elements[0]->Samples.emplace_back(now - (30000 - 1000 * i) * kMs, 500 + i);
  view::CEventHandler::Send(&v, vcore::evBroadcast, cmSwitchMode);
  ASSERT_TRUE(f->PumpUntil([&] { return v.chart.ViewMode == 0; }));
  ASSERT_NE(v.chartWindow, nullptr);
  EXPECT_EQ(v.tablePane, nullptr);
  ASSERT_TRUE(f->PumpIdle());
  EXPECT_EQ(f->LastBuffered(0), 509.0);
  EXPECT_EQ(v.chartWindow->Rect.w, kTableWidth);
}

// Table mode set and the views made again while the chart's first read is
// under way: that read ends with the chart window it fed, the table reads
// the window itself, and later changes apply at once instead of queueing.
TEST_F(ViewerTable, ViewsRemadeForTheTableDuringTheChartsFirstRead) {
  Script(300);
  CCountingViewer& v = *f->viewer;
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(v.Busy()) << "the chart's read goes on in steps";
  ASSERT_NO_FATAL_FAILURE(ToTable());
  ASSERT_TRUE(f->PumpIdle());
  EXPECT_FALSE(v.Busy()) << std::hex << v.chart.FlagWord;
  EXPECT_GT(Rows().LastRow, 0) << "the table's own read";
  EXPECT_EQ(Cell(DWORD(Rows().LastRow + 1), 4), "139.0") << "the newest row of the window";
  v.SetPartVisible("title", false);
  EXPECT_TRUE(v.requestQueue->IsEmpty());
  EXPECT_FALSE(v.GetPartVisible("title")) << "applied at once";
}

// A title wanted after the window was made without one gets its view, in
// table mode as in chart mode; while a read is busy the window follows
// the title bit by the refresh request, put at the queue's front.
TEST_F(ViewerTable, ATitleShownLaterGetsItsViewInBothModes) {
  CCountingViewer& v = *f->viewer;
  std::strcpy(v.chart.Title.Text, "Kotel");
  v.chart.Content &= ~vchart::kContentTitle;
  ASSERT_NO_FATAL_FAILURE(ToTable());
  ASSERT_TRUE(f->PumpIdle());
  ASSERT_FALSE(v.Busy());
  ASSERT_EQ(Table().TitleView, nullptr);
  EXPECT_FALSE(v.TitleViewCheck());
  const INT paneTop = Table().Pane->Rect.y;
  v.SetPartVisible("title", true);
  ASSERT_NE(Table().TitleView, nullptr) << "made for the wanted title";
  EXPECT_TRUE(v.TitleViewCheck());
  EXPECT_TRUE(v.GetPartVisible("title"));
  EXPECT_GT(Table().TitleView->Rect.h, 0);
  EXPECT_GT(Table().Pane->Rect.y, paneTop) << "the rows below the title";
  v.chart.FlagWord |= csBusy;
  v.SetPartVisible("title", false);
  ASSERT_EQ(v.requestQueue->count, 1u);
  EXPECT_EQ(v.requestQueue->Head()->Command, rqRefresh);
  EXPECT_FALSE(v.GetPartVisible("title"));
  v.chart.FlagWord &= ~csBusy;
  v.ProcessRequests();
  EXPECT_TRUE(v.requestQueue->IsEmpty());
  EXPECT_EQ(Table().TitleView, nullptr);
  EXPECT_EQ(Table().Pane->Rect.y, paneTop) << "the rows up again";
  // Chart mode: the title made and dropped with the panel's view.
  v.chart.ViewMode = 0;
  v.DestroyViews();
  v.CreateViews();
  ASSERT_TRUE(f->PumpIdle());
  ASSERT_FALSE(v.Busy());
  ASSERT_NE(v.chartWindow, nullptr);
  ASSERT_NE(v.chartWindow->Panel, nullptr);
  EXPECT_EQ(v.chartWindow->Panel->Title, nullptr);
  v.SetPartVisible("title", true);
  EXPECT_NE(v.chartWindow->Panel->Title, nullptr);
  EXPECT_TRUE(v.TitleViewCheck());
  v.SetPartVisible("title", false);
  ASSERT_TRUE(f->PumpIdle());
  EXPECT_EQ(v.chartWindow->Panel->Title, nullptr);
  EXPECT_FALSE(v.TitleViewCheck());
}

// The live read of a table starts at the row after its first shown row:
// values archived late for the shown rows below it fill their cells on the
// next page read; one for the first shown row itself is not read again.
TEST_F(ViewerTable, TheNextLiveReadGoesOverTheShownRowsFromTheSecond) {
  Script(80);
  CCountingViewer& v = *f->viewer;
  // The second element's samples at the first shown row and the last three
  // come late.
  std::vector<std::pair<double, double>>& late = f->elements[1]->Samples;
  const std::vector<std::pair<double, double>> all = late;
  late.clear();
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(f->PumpIdle());
  v.chart.ToolContent = tcChangeMode;
  view::CEventHandler::Send(&v, vcore::evBroadcast, cmSwitchMode);
  ASSERT_TRUE(f->PumpUntil([&] { return v.chart.ViewMode == 1; }));
  ASSERT_NE(v.tablePane, nullptr);
  const INT shown = Sheet().ShownRows();
  ASSERT_GE(shown, 5);
  const INT firstShown = 80 - shown;
  late = all;
  late.erase(late.end() - 3, late.end());
  late.erase(late.begin() + firstShown);
  ASSERT_TRUE(f->PumpIdle());
  ASSERT_EQ(Rows().LastRow, shown - 1);
  ASSERT_EQ(Rows().FirstVisible, 0);
  EXPECT_EQ(Cell(1, 4), "");
  EXPECT_EQ(Cell(DWORD(shown), 4), "");
  qk_def::CUTC top;
  ASSERT_TRUE(Table().Pane->TableTopTime(top));
  EXPECT_DOUBLE_EQ(top.JulianDate, all[std::size_t(firstShown + 1)].first);

  late = all;
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(f->PumpIdle());
  ASSERT_EQ(Rows().LastRow, shown - 1);
  for (INT row = shown - 2; row <= shown; ++row) {
    char want[32];
    std::snprintf(want, sizeof want, "%.1f", all[std::size_t(firstShown + row - 1)].second);
    EXPECT_EQ(Cell(DWORD(row), 4), want) << "row " << row;
  }
  EXPECT_EQ(Cell(1, 4), "") << "the first shown row is not read again";

  // Without rows the answer is the last data time, and false.
  Rows().Clear();
  v.chart.Browse.LastData = AtJD(kTableDay + 5000 * kMs);
  EXPECT_FALSE(Table().Pane->TableTopTime(top));
  EXPECT_DOUBLE_EQ(top.JulianDate, kTableDay + 5000 * kMs);
}

TEST_F(ViewerTable, RowsByTimeStampInALiveBufferOfThree) {
  ToTable();
  CViewerRowBuffer& b = Rows();
  b.Resize(3, 2, false, 3 * Sheet().RowHeight(), Sheet().RowHeight());
  Table().RebuildRows();
  b.Resize(3, 2, false, 3 * Sheet().RowHeight(), Sheet().RowHeight());
  ASSERT_EQ(b.Capacity, 3);
  qk_data::CMergerValueInfo r;
  // Two series at one stamp: one row.
  Value(r, f->elements[0], 1.5, AtJD(kTableDay + 1000 * kMs));
  EXPECT_TRUE(Table().AddValue(r));
  Value(r, f->elements[1], 7, AtJD(kTableDay + 1000 * kMs));
  EXPECT_TRUE(Table().AddValue(r));
  EXPECT_EQ(b.LastRow, 0);
  EXPECT_EQ(Cell(1, 3), "1.5");
  EXPECT_EQ(Cell(1, 4), "7.0");
  // Only the sequence word differs: a row of its own.
  Value(r, f->elements[0], 2, AtJD(kTableDay + 1000 * kMs, 1));
  EXPECT_TRUE(Table().AddValue(r));
  EXPECT_EQ(b.LastRow, 1);
  // Two more stamps into the buffer of three: the fourth drops the oldest
  // row, the newest is shown last.
  Value(r, f->elements[0], 3, AtJD(kTableDay + 2000 * kMs));
  EXPECT_TRUE(Table().AddValue(r));
  Value(r, f->elements[0], 4, AtJD(kTableDay + 3000 * kMs));
  EXPECT_TRUE(Table().AddValue(r));
  EXPECT_EQ(b.LastRow, 2);
  EXPECT_EQ(b.FirstVisible, 0);
  EXPECT_EQ(Cell(1, 3), "2.0");
  EXPECT_EQ(Cell(2, 3), "3.0");
  EXPECT_EQ(Cell(3, 3), "4.0");
  EXPECT_EQ(Cell(3, 2), "00:00:03");
  EXPECT_EQ(Cell(2, 4), "") << "no value of the second series at that stamp";
  EXPECT_EQ(Cell(1, 2), "00:00:01") << "the stamp of the sequence word 1";
  // A value of an element without a column is taken without effect.
  CScriptedArchive stranger;
  Value(r, &stranger, 9, AtJD(kTableDay + 4000 * kMs));
  EXPECT_TRUE(Table().AddValue(r));
  EXPECT_EQ(Cell(3, 3), "4.0");
  // A string and a boolean are texts of their own.
  qk_def::SetValueString(&r.Value, 5, "ahoj!");
  r.PDataElement = f->elements[1];
  r.UTC = AtJD(kTableDay + 3000 * kMs);
  EXPECT_TRUE(Table().AddValue(r));
  EXPECT_EQ(Cell(3, 4), "ahoj!");
  qk_def::DoneValue(&r.Value);
  // Rows not valid: the value cells are empty, the times stay.
  Table().Pane->HideRows();
  EXPECT_EQ(Cell(3, 3), "");
  EXPECT_EQ(Cell(3, 2), "00:00:03");
}

// A browse read brings at most its row limit (the buffer's capacity):
// the stamp after it is refused, which ends the read; a live buffer has
// no limit. Then a browse read from the history stops at the limit.
TEST_F(ViewerTable, ABrowseReadEndsAtItsRowLimit) {
  ToTable();
  CViewer& v = *f->viewer;
  CViewerRowBuffer& b = Rows();
  v.chart.BrowseMode = 1;
  b.Resize(8, 2, false, 3 * Sheet().RowHeight(), Sheet().RowHeight());
  b.Clear();
  v.RowLimit = 3;
  v.RowsRead = 0;
  v.Direction = kForward;
  qk_data::CMergerValueInfo r;
  for (int i = 0; i < 3; ++i) {
    Value(r, f->elements[0], i, AtJD(kTableDay + (1000 + 1000 * i) * kMs));
    EXPECT_TRUE(Table().AddValue(r)) << i;
  }
  Value(r, f->elements[1], 9, AtJD(kTableDay + 3000 * kMs));
  EXPECT_TRUE(Table().AddValue(r)) << "a stamp already read fills its row";
  Value(r, f->elements[0], 3, AtJD(kTableDay + 4000 * kMs));
  EXPECT_FALSE(Table().AddValue(r)) << "the fourth stamp is past the limit";
  EXPECT_EQ(b.LastRow, 2);
  EXPECT_EQ(v.RowsRead, 3u);
  v.chart.BrowseMode = 0;
  b.Clear();
  for (int i = 0; i < 5; ++i) {
    Value(r, f->elements[0], i, AtJD(kTableDay + (1000 + 1000 * i) * kMs));
    EXPECT_TRUE(Table().AddValue(r)) << "live: " << i;
  }

  // From the history: more stamps than the browse buffer holds; the read
  // from the first stamp fills the buffer and stops.
  b.Clear();
  Script(80);
  v.chart.FlagWord &= ~csBusy;
  v.ApplyBrowseMode(false);
  ASSERT_TRUE(f->PumpIdle());
  const INT capacity = b.Capacity;
  ASSERT_GT(capacity, 0);
  ASSERT_LT(capacity, 80);
  b.Clear();
  v.BrowseToTime(AtJD(kTableDay), 1, 1);
  ASSERT_TRUE(f->PumpIdle());
  EXPECT_EQ(v.RowLimit, DWORD(capacity));
  EXPECT_EQ(v.RowsRead, DWORD(capacity));
  EXPECT_EQ(b.LastRow, capacity - 1);
  const TRowCell* last = b.Cell(b.LastRow, 0);
  ASSERT_NE(last, nullptr);
  EXPECT_NEAR(last->Time().JulianDate, kTableDay + (250 + 500 * (capacity - 1)) * kMs, kMs)
      << "the last row is the stamp the limit allowed";
}

TEST_F(ViewerTable, ColumnsByTheDateAndTimeColumnsAndAtDesignTime) {
  CCountingViewer& v = *f->viewer;
  ToTable();
  qk_data::CMergerValueInfo r;
  Value(r, f->elements[0], 5, AtJD(kTableDay + 1000 * kMs));
  ASSERT_TRUE(Table().AddValue(r));
  EXPECT_EQ(Sheet().GetColumnCount(), 4u);
  v.chart.ShowDateColumn = 0;
  v.chart.ShowTimeColumn = 0;
  EXPECT_EQ(Sheet().GetColumnCount(), 2u);
  EXPECT_EQ(Cell(1, 1), "5.0") << "the first series in column 1";
  char title[256];
  DWORD wm = 0, cf = 0, tj = 0, ij = 0, mc = 0, colour = 0;
  INT w = 0, uw = 0;
  vcom::TPoint is;
  vgr::HFONT font = nullptr;
  ASSERT_TRUE(Sheet().DS_GetColumnInfo(1, kViewerTable, 255, title, wm, cf, w, uw, tj, ij, mc, is, font, colour));
  EXPECT_STREQ(title, "s.e0");
  EXPECT_FALSE(Sheet().DS_GetColumnInfo(3, kViewerTable, 255, title, wm, cf, w, uw, tj, ij, mc, is, font, colour));
  v.chart.ShowDateColumn = 1;
  v.chart.ShowTimeColumn = 1;
  // At design time: five columns with the sample titles.
  v.chart.Running = 0;
  const char* titles[] = {"Datum", "Čas"_cz, "1. element", "2. element", "3. element"};
  for (DWORD c = 1; c <= kPreviewColumns; ++c) {
    ASSERT_TRUE(Sheet().DS_GetColumnInfo(c, kViewerTable, 255, title, wm, cf, w, uw, tj, ij, mc, is, font, colour));
    EXPECT_STREQ(title, titles[c - 1]);
  }
  EXPECT_FALSE(Sheet().DS_GetColumnInfo(6, kViewerTable, 255, title, wm, cf, w, uw, tj, ij, mc, is, font, colour));
  EXPECT_EQ(Cell(2, 4), "") << "row 2 leaves the second sample column empty";
  EXPECT_FALSE(Cell(2, 3).empty());
  {
    // The time column is midnight plus the row's seconds, in the table's
    // zone: two hours on in a zone of UTC+2, as they are in UTC.
    const char* old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TZ", "Etc/GMT-2", 1);
    ::tzset();
    v.chart.TimeZone = 0;
    const std::string local = Cell(3, 2);
    v.chart.TimeZone = 1;
    const std::string utc = Cell(3, 2);
    if (old != nullptr) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    v.chart.TimeZone = 0;
    EXPECT_EQ(utc.substr(0, 8), "00:00:03") << utc;
    EXPECT_EQ(local.substr(0, 8), "02:00:03") << local;
  }
  v.chart.Running = 1;
  // With the series list empty a running table has no table.
  DWORD handle = 0, parent = 0, tc = 0, reserved = 0, flags = 0, rm = 0;
  std::int32_t depth = 0;
  char name[256];
  vgr::TIcon i1 = nullptr, i2 = nullptr;
  EXPECT_TRUE(Sheet().DS_GetTableInfo(1, 0, "", handle, parent, name, i1, i2, font, tc, reserved, flags, rm, depth));
  EXPECT_EQ(handle, kViewerTable);
  EXPECT_STREQ(name, "Data");
}

TEST_F(ViewerTable, EmptyRowsAnswerTheLastAvailableTime) {
  ToTable();
  f->viewer->chart.Browse.LastData = AtJD(kTableDay + 5000 * kMs);
  CUTC t;
  EXPECT_FALSE(Table().Pane->GetFirstRowTime(t));
  EXPECT_EQ(t.JulianDate, kTableDay + 5000 * kMs);
  t = CUTC{};
  EXPECT_FALSE(Table().Pane->GetLastRowTime(t));
  EXPECT_EQ(t.JulianDate, kTableDay + 5000 * kMs);
  // Browsing: capacity from the rows shown.
  f->viewer->chart.BrowseMode = 1;
  CViewerRowBuffer b;
  b.Init(&f->viewer->chart);
  b.Resize(5, 1, false, 100, 20);
  EXPECT_EQ(b.Capacity, 20);
  CViewerRowBuffer c;
  c.Init(&f->viewer->chart);
  c.Resize(10, 1, false, 100, 20);
  EXPECT_EQ(c.Capacity, 30);
  f->viewer->chart.BrowseMode = 0;
}

TEST_F(ViewerTable, LayoutTitleAndBlinking) {
  CCountingViewer& v = *f->viewer;
  v.chart.Content &= ~(vchart::kContentToolBar | vchart::kContentTitle);
  ToTable();
  EXPECT_EQ(Table().Pane->Rect.x, kTableMargin);
  EXPECT_EQ(Table().Pane->Rect.y, kTableMargin);
  EXPECT_EQ(Table().Pane->Rect.w, kTableWidth - 2 * kTableMargin);
  EXPECT_EQ(Table().Pane->Rect.h, kTableHeight - 2 * kTableMargin);
  // A framed, opaque title of one line of 12-pixel text.
  vchart::TChartTitle& t = v.chart.Title;
  std::strcpy(t.Text, "Tlak");
  t.RefreshTitle = 0;
  t.Frame = 1;
  t.Transparent = 0;
  t.Font = vgr::GetFont2(vgr::ffSwiss, 8, 0, vgr::GetResolution());
  ASSERT_EQ(vgr::GetTextD(t.Font), 12);
  v.chart.Content |= vchart::kContentTitle;
  INT w = 0, h = 0;
  Table().GetTitleSize(w, h);
  EXPECT_EQ(h, 26);
  EXPECT_EQ(w, vgr::GetTextW(t.Font, 127, t.Text) + 14);
  // At design time the group title's line reads the sample text.
  t.RefreshTitle = 1;
  v.chart.Running = 0;
  EXPECT_TRUE(Table().HasTitle());
  EXPECT_STREQ(t.GroupText, "Titulek grupy");
  v.chart.Running = 1;
  v.chart.Content &= ~vchart::kContentTitle;
  // Blinking: the bands take the blink colour; two toggles restore them.
  v.chart.Options.BackgroundColor = 0xC0C0C0;
  v.chart.Options.BlinkColor = 0x0000FF;
  std::int32_t cx = 0, cy = 0;
  top->GetClientOffset(cx, cy);
  // The picture paints what the toggle left pending.
  const auto band = [&] { return vtest::WindowImage(top).pixel(cx + 2, cy + 2) & 0xFFFFFF; };
  Table().InvalidateView();
  EXPECT_EQ(band(), 0xC0C0C0u);
  Table().ToggleBlink();
  EXPECT_EQ(band(), 0xFF0000u) << "the blink colour (0x0000FF is red)";
  Table().ToggleBlink();
  EXPECT_EQ(band(), 0xC0C0C0u);
  // The 1000-ms timer toggles it.
  Table().SetBlinking(true);
  ASSERT_TRUE(f->PumpUntil([&] { return Table().BlinkPhase != 0; }, 5000));
  Table().SetBlinking(false);
  EXPECT_EQ(Table().BlinkPhase, 0);
  vgr::ReleaseFont(t.Font);
  t.Font = nullptr;
}

// The table's tools and menu entries of each tool content bit.
struct TTableToolCase {
  DWORD bit;
  std::vector<DWORD> tools;
  std::vector<DWORD> entries;
};

class ViewerTableTools : public ViewerTable, public ::testing::WithParamInterface<TTableToolCase> {
 protected:
  void Rebuild(DWORD tools) {
    CViewer& v = *f->viewer;
    v.chart.Content |= vchart::kContentToolBar;
    v.chart.ToolContent = tools;
    ToTable();
  }
  bool HasTool(DWORD c) { return Table().ToolBox != nullptr && Table().ToolBox->FindTool(c) != nullptr; }
  // The menu's entries: commands, 0 for a separator.
  std::vector<DWORD> Entries() {
    std::vector<DWORD> out;
    for (const view::TMenuItemRec& i : Sheet().Menu->Items()) out.push_back((i.Flags & view::misLine) != 0 ? 0 : i.Command);
    return out;
  }
};

constexpr DWORD kTableTools[] = {cmSettings, cmSaveSettings, cmLoadSettings, cmSwitchMode, cmStartTime,
                                 cmBrowse,   cmAxesArrangement, cmPrint};

TEST_P(ViewerTableTools, EachBitGivesItsToolsAndEntries) {
  const TTableToolCase& c = GetParam();
  Rebuild(1u << c.bit);
  ASSERT_NE(Table().ToolBox, nullptr);
  for (DWORD t : kTableTools)
    EXPECT_EQ(HasTool(t), std::find(c.tools.begin(), c.tools.end(), t) != c.tools.end()) << c.bit << " " << t;
  EXPECT_EQ(Table().GroupBox != nullptr, c.bit == 0);
  EXPECT_EQ(Entries(), c.entries) << "bit " << c.bit;
}

INSTANTIATE_TEST_SUITE_P(
    Bits, ViewerTableTools,
    ::testing::Values(
        TTableToolCase{0, {}, {cmGroupsOnly}}, TTableToolCase{1, {cmSwitchMode}, {cmSwitchMode}},
        TTableToolCase{2, {cmStartTime, cmBrowse}, {cmBrowse, cmStartTime}},
        TTableToolCase{3, {}, {}}, TTableToolCase{4, {cmPrint}, {cmPrint}},
        TTableToolCase{5, {cmSaveSettings, cmLoadSettings}, {cmSaveSettings, cmLoadSettings}},
        TTableToolCase{6, {cmSettings}, {cmAppearance}}, TTableToolCase{7, {}, {}}, TTableToolCase{8, {}, {}},
        TTableToolCase{9, {cmSettings}, {cmGroupsEdit}}, TTableToolCase{10, {}, {}},
        TTableToolCase{11, {cmSettings}, {cmTitlePage}}, TTableToolCase{12, {}, {}},
        TTableToolCase{13, {}, {}}, TTableToolCase{14, {cmSettings}, {cmPrintPage}}));

TEST_F(ViewerTableTools, SeparatorsTextsAndEnablingOnMenuAndToolBoxTogether) {
  CViewer& v = *f->viewer;
  Rebuild(0x7FFF);
  EXPECT_EQ(Entries(), (std::vector<DWORD>{cmSwitchMode, 0, cmBrowse, cmStartTime, 0, cmGroupsEdit, cmAppearance,
                                           cmTitlePage, cmPrintPage, 0, cmPrint, 0, cmSaveSettings, cmLoadSettings}));
  const view::TMenuItemRec* e = Sheet().Menu->FindItem(cmSwitchMode);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Text, std::string("Přepnout do módu \"Graf\""_cz));
  EXPECT_EQ(e->Shortcut, "Alt + M");
  EXPECT_EQ(Sheet().Menu->FindItem(cmPrintPage)->Mnemonic, 8);
  EXPECT_FALSE(Sheet().Menu->IsEnabled(cmStartTime)) << "the start time only while browsing";
  ExpectGolden("viewer_table_tools", vtest::WindowImage(top), 8, 0.02);
  // Bits 6 and 12: the settings tool by bit 6; bit 12 alone gives none.
  Rebuild(tcEditLook | (1u << 12));
  EXPECT_TRUE(HasTool(cmSettings));
  Rebuild(1u << 12);
  EXPECT_FALSE(HasTool(cmSettings));
  // EnableCommand acts on the menu and the tool box together.
  Rebuild(tcPrint);
  v.EnableCommand(cmPrint, false);
  EXPECT_FALSE(Table().ToolBox->IsEnabled(cmPrint));
  EXPECT_FALSE(Sheet().Menu->IsEnabled(cmPrint));
  v.EnableCommand(cmPrint, true);
  EXPECT_TRUE(Table().ToolBox->IsEnabled(cmPrint));
  EXPECT_TRUE(Sheet().Menu->IsEnabled(cmPrint));
  // A printing copy builds no tool box.
  v.chart.FlagWord |= csPrintCopy;
  Rebuild(0x7FFF);
  EXPECT_EQ(Table().ToolBox, nullptr);
  v.chart.FlagWord &= ~csPrintCopy;
  // The sheet passes its menu's commands on to the viewer.
  Rebuild(0x7FFF);
  f->viewer->Broadcasts.clear();
  // The viewer opens its content dialog, which the script cancels.
  const std::size_t ran = vtest::RunWithSteps<vi_deview::CContentDialog>(
      [&] { view::CEventHandler::Send(&Sheet(), vcore::evCommand, cmAppearance); },
      {[](vi_deview::CContentDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, d.Cancel)); }}, &shown->bg);
  EXPECT_EQ(ran, 1u) << "the viewer opened its content dialog";
  EXPECT_EQ(std::count(f->viewer->Broadcasts.begin(), f->viewer->Broadcasts.end(), cmAppearance), 1);
}

}  // namespace
}  // namespace vi_deview_test
