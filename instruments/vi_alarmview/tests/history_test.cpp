// The alarm viewer browsing a stored history of 1,000 alarms (2,000
// events a minute apart) in the application's SQLite history database, in
// UTC: the newest page read in list and aggregate type and in both sort
// orders (the whole instrument against its goldens), and the navigation
// keys Home, End, Page Up, Page Down, Up and Down reading and scrolling
// the history table as the viewer's rules say, and ShowEvents reading the
// browsed history again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "stored_history.h"
#include "vi_alarmview/frame.h"
#include "viewer_host.h"
#include "views/vgr.h"
#include "views/vtest.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::CAlarmSheet;
using vi_alarmview::CAlarmViewer;

// Alarm k rises at minute 2k and finishes at minute 2k + 1: event i stands
// at minute i.
constexpr double kHistoryMinute = 1.0 / 1440;
constexpr TStoredAlarms kHistory{1000, 2461000.5, 2 * kHistoryMinute, kHistoryMinute};
constexpr int kHistoryEvents = 2 * 1000;
double EventTime(int i) { return kHistory.First + i * kHistoryMinute; }

// The keys as the framework gives them: Alt+B, Alt+S, Alt+V and the
// navigation keys.
constexpr DWORD kKeyBrowse = 0x44200, kKeySortOrder = 0x45300, kKeyTableType = 0x45600;
constexpr DWORD kKeyPageUp = 0x2100, kKeyPageDown = 0x2200, kKeyEnd = 0x2300, kKeyHome = 0x2400, kKeyUp = 0x2600,
                kKeyDown = 0x2800;
constexpr int kHistoryReadMs = 60000;

// The viewer's tools and columns.
constexpr char kHistoryViewerKeys[] =
    "    tool_content = browse, sort_order, table_type;\n"
    "    list_content = icon, name, event_kind, date, time, text;\n"
    "    aggregate_content = icon, name, rise_time, finish_time, text;\n"
    "    time_mask = 'HH:mm';\n";

class AlarmHistory : public CAlarmPluginSuite {
 protected:
  static void SetUpTestSuite() {
    CAlarmPluginSuite::SetUpTestSuite();
    std::string error;
    ASSERT_TRUE(WriteStoredAlarms((gHost->RunDir / "alarm_history.sqlite").string(), kHistory, error)) << error;
    ASSERT_TRUE(vi_basic_test::RunText(*gHost, "alarm_history", StoredHistoryApplication(kHistoryViewerKeys)))
        << gHost->Error;
  }
  void SetUp() override {
    V = dynamic_cast<CAlarmViewer*>(vi_basic_test::FindInstrument(gHost->TopInstrument("main"), "av"));
    ASSERT_NE(V, nullptr);
    ASSERT_NE(V->LowerFrame, nullptr);
    ASSERT_NE(V->LowerFrame->Table, nullptr);
  }
  void Key(DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = code;
    V->ReceiveEvent(&e);
  }
  // A page key: its read is posted, so the rows change once it has run
  // and the read has ended; the wait cursor shows meanwhile.
  bool PageRead(DWORD key) {
    const int first = EventAt(1), last = EventAt(T().Count);
    Key(key);
    EXPECT_EQ(vgr::GetStockMouse(), vgr::smBusy) << "key " << key;
    return vi_basic_test::PumpUntil([&] { return EventAt(1) != first || EventAt(T().Count) != last; },
                                    kHistoryReadMs) &&
           ReadEnded();
  }
  // The read that a key started has ended, and the normal cursor is back.
  bool ReadEnded() {
    const bool ended = vi_basic_test::PumpUntil(
        [&] {
          return (V->ReadState & vi_alarmview::kReadStateRead) != 0 &&
                 (V->ReadState & vi_alarmview::kReadStateBusy) == 0 && V->PendingOperation == vi_alarmview::poNone;
        },
        kHistoryReadMs);
    EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
    return ended;
  }
  CAlarmSheet& T() { return *V->LowerFrame->Table; }
  // The event index of a row of the list type (-1: no such time).
  int EventAt(INT row) {
    const double t = T().Row(row).First.Time.JulianDate;
    const int i = int(std::lround((t - kHistory.First) / kHistoryMinute));
    return vchtool::JDDiffMs(EventTime(i), t) == 0 ? i : -1;
  }
  // The viewer's part of its panel's picture, painted anew (the picture
  // paints what is pending first).
  QImage Picture() {
    view::CView* panel = gHost->TopInstrument("main");
    if (panel == nullptr) return QImage();
    V->InvalidateView();
    const QImage whole = vtest::WindowImage(panel);
    INT x = 0, y = 0, px = 0, py = 0;
    V->ConvertToAbs(x, y);
    panel->ConvertToAbs(px, py);
    return whole.copy(x - px, y - py, V->Rect.w, V->Rect.h);
  }
  // The plug-in's histories merged by the maker's mergers until the test
  // ends, when the maker before it comes back.
  bool InstallMergerMaker(vi_alarmview::TMergerMaker maker) {
    makerSet_ = SetPluginMergerMaker(maker, &previousMaker_);
    return makerSet_;
  }
  void TearDown() override {
    if (makerSet_) SetPluginMergerMaker(previousMaker_);
  }
  CAlarmViewer* V = nullptr;

 private:
  vi_alarmview::TMergerMaker previousMaker_ = nullptr;
  bool makerSet_ = false;
};

// Alt+B reads the newest page; the sort order and the table type, toggled
// while browsing, read it again in their form.
TEST_F(AlarmHistory, TheNewestPageInBothTypesAndOrders) {
  Key(kKeyBrowse);
  ASSERT_TRUE(V->Browsing());
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smBusy) << "the wait cursor while the range and first page are read";
  const struct {
    const char* Golden;
    DWORD Toggle;
    bool Aggregate, Descending;
  } cases[] = {
      {"history_list_ascend", 0, false, false},
      {"history_list_descend", kKeySortOrder, false, true},
      {"history_aggregate_descend", kKeyTableType, true, true},
      {"history_aggregate_ascend", kKeySortOrder, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Golden);
    if (k.Toggle != 0) Key(k.Toggle);
    ASSERT_TRUE(ReadEnded());
    EXPECT_EQ(V->Model.TableType == vi_aldlg::kTableAggregate, k.Aggregate);
    EXPECT_EQ(V->Model.SortOrder == vi_aldlg::kSortDescending, k.Descending);
    ASSERT_GT(T().Capacity, 0);
    ASSERT_LT(T().Capacity, kHistory.Count) << "the history is longer than a page";
    EXPECT_EQ(T().Count, T().Capacity) << "a full page";
    // The newest event (list) or alarm (aggregate) at the newest end.
    const vi_alarmview::TAlarmRow& newest = T().Row(k.Descending ? 1 : T().Count);
    const vi_alarmview::TAlarmRow& oldest = T().Row(k.Descending ? T().Count : 1);
    if (k.Aggregate) {
      EXPECT_EQ(vchtool::JDDiffMs(newest.AlarmKey.JulianDate, kHistory.Rise(kHistory.Count - 1)), 0);
      EXPECT_EQ(vchtool::JDDiffMs(oldest.AlarmKey.JulianDate, kHistory.Rise(kHistory.Count - T().Capacity)), 0);
      EXPECT_NE(newest.Finish.Present, 0) << "the row holds its finish";
    } else {
      EXPECT_EQ(vchtool::JDDiffMs(newest.First.Time.JulianDate, EventTime(kHistoryEvents - 1)), 0);
      EXPECT_EQ(vchtool::JDDiffMs(oldest.First.Time.JulianDate, EventTime(kHistoryEvents - T().Capacity)), 0);
      EXPECT_EQ(newest.EventKind, vi_alarmview::kEventFinish);
    }
    // The first row of the window has its icon, wherever the window starts.
    vgr::TIcon icon = nullptr;
    T().DS_ReadDataPIcon(vi_alarmview::kAlarmTableHandle, DWORD(T().WindowStart() + 1), 1, icon);
    EXPECT_NE(icon, nullptr) << "window start " << T().WindowStart();
    ExpectGolden(k.Golden, Picture(), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  }
  // Back to the list in ascending order, then browsing off.
  Key(kKeyTableType);
  ASSERT_TRUE(ReadEnded());
  Key(kKeyBrowse);
  EXPECT_FALSE(V->Browsing());
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
}

// In the list type, ascending: Home reads the oldest page, End the newest;
// Page Up reads half a page older at the top, Page Down half a page newer
// at the bottom; Up and Down scroll the window a row while it can move.
// Descending, Home and End swap. Home or End where the table already is
// only scrolls and sets the cursor row.
TEST_F(AlarmHistory, NavigationKeysReadAndScrollTheHistory) {
  ASSERT_EQ(V->Model.TableType, vi_aldlg::kTableList);
  ASSERT_EQ(V->Model.SortOrder, vi_aldlg::kSortAscending);
  Key(kKeyBrowse);
  ASSERT_TRUE(ReadEnded());
  const INT c = T().Capacity;
  const INT half = c / 2;
  ASSERT_EQ(T().Count, c);
  EXPECT_EQ(EventAt(c), kHistoryEvents - 1);
  EXPECT_EQ(EventAt(1), kHistoryEvents - c);
  // Home: the oldest events, the first at the top of the window.
  Key(kKeyHome);
  ASSERT_TRUE(ReadEnded());
  EXPECT_EQ(EventAt(1), 0);
  EXPECT_EQ(EventAt(T().Count), c - 1);
  EXPECT_EQ(T().WindowStart(), 0);
  EXPECT_NE(V->ReadState & vi_alarmview::kReadStateRangeStart, 0u) << "the range's start is known";
  // Home again only scrolls: the cursor goes to the window's first row.
  V->LowerFrame->CursorRow = 5;
  Key(kKeyHome);
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return V->LowerFrame->CursorRow == 1; }, kHistoryReadMs))
      << V->LowerFrame->CursorRow;
  ASSERT_TRUE(ReadEnded());
  EXPECT_EQ(EventAt(1), 0) << "nothing read";
  // At the range's start, Page Up reads nothing (it is there already).
  Key(kKeyPageUp);
  // No read may start: a bounded window for the posted key to run.
  (void)vi_basic_test::PumpUntil([] { return false; }, 200);
  ASSERT_TRUE(ReadEnded());
  EXPECT_EQ(EventAt(1), 0);
  EXPECT_EQ(EventAt(T().Count), c - 1);
  // Page Down first pages through the rows the table holds: a window
  // further, then (near the table's end) to its last window; only from
  // there it reads half a page newer, the oldest rows dropped.
  const INT rows = T().PageRows();
  ASSERT_LT(2 * rows, c) << "the table holds more than two windows";
  Key(kKeyPageDown);
  EXPECT_EQ(T().WindowStart(), rows);
  T().SetWindowStart(c - rows - 1);
  Key(kKeyPageDown);
  EXPECT_EQ(T().WindowStart(), c - rows);
  (void)vi_basic_test::PumpUntil([] { return false; }, 200);
  ASSERT_TRUE(ReadEnded());
  EXPECT_EQ(EventAt(1), 0) << "nothing read while the table held the rows";
  ASSERT_TRUE(PageRead(kKeyPageDown));
  EXPECT_EQ(EventAt(T().Count), c - 1 + half);
  EXPECT_EQ(EventAt(1), half);
  // End: the newest page again; Page Up then reads half a page older.
  Key(kKeyEnd);
  ASSERT_TRUE(ReadEnded());
  EXPECT_EQ(EventAt(T().Count), kHistoryEvents - 1);
  // End again only scrolls: the cursor on the newest record, at the
  // window's bottom.
  V->LowerFrame->CursorRow = 3;
  Key(kKeyEnd);
  const INT bottom = T().Count - T().WindowStart();
  ASSERT_GT(bottom, 3);
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return V->LowerFrame->CursorRow == bottom; }, kHistoryReadMs))
      << V->LowerFrame->CursorRow;
  ASSERT_TRUE(ReadEnded());
  // Page Up pages back through the rows held, and from the first window
  // it reads half a page older.
  const INT last = T().WindowStart();
  ASSERT_GE(last, rows);
  Key(kKeyPageUp);
  EXPECT_EQ(T().WindowStart(), last - rows);
  EXPECT_EQ(EventAt(T().Count), kHistoryEvents - 1) << "nothing read";
  T().SetWindowStart(rows - 1);
  ASSERT_TRUE(PageRead(kKeyPageUp));
  EXPECT_EQ(EventAt(1), kHistoryEvents - c - half);
  EXPECT_EQ(EventAt(T().Count), kHistoryEvents - 1 - half);
  // Up and Down move the cursor inside the window, and at the window's
  // edge the window a row while the table holds more rows.
  const INT start = T().WindowStart();
  ASSERT_GT(start, 0);
  ASSERT_GT(T().PageRows(), 3);
  V->LowerFrame->CursorRow = 3;
  Key(kKeyUp);
  EXPECT_EQ(V->LowerFrame->CursorRow, 2);
  EXPECT_EQ(T().WindowStart(), start) << "the cursor moved, not the window";
  V->LowerFrame->CursorRow = 1;
  Key(kKeyUp);
  EXPECT_EQ(T().WindowStart(), start - 1);
  EXPECT_EQ(V->LowerFrame->CursorRow, 1);
  Key(kKeyDown);
  EXPECT_EQ(V->LowerFrame->CursorRow, 2);
  EXPECT_EQ(T().WindowStart(), start - 1);
  V->LowerFrame->CursorRow = T().PageRows();
  Key(kKeyDown);
  EXPECT_EQ(T().WindowStart(), start);
  EXPECT_EQ(V->LowerFrame->CursorRow, T().PageRows());
  // Descending: Home is the newest page, End the oldest.
  Key(kKeySortOrder);
  ASSERT_TRUE(ReadEnded());
  ASSERT_EQ(V->Model.SortOrder, vi_aldlg::kSortDescending);
  Key(kKeyEnd);
  ASSERT_TRUE(ReadEnded());
  EXPECT_EQ(EventAt(T().Count), 0) << "the oldest event at the bottom";
  Key(kKeyHome);
  ASSERT_TRUE(ReadEnded());
  EXPECT_EQ(EventAt(1), kHistoryEvents - 1) << "the newest event at the top";
  EXPECT_EQ(T().WindowStart(), 0);
  Key(kKeySortOrder);
  ASSERT_TRUE(ReadEnded());
  Key(kKeyBrowse);
  EXPECT_FALSE(V->Browsing());
}

// The stored history's merger, noting the elements it is told to forget.
class CForgettingMerger : public qk_data::CHistoricalValueMerger {
 public:
  static inline std::vector<std::string> Forgotten;
  static inline int Made = 0;
  void ForgetDataElement(qk_expr::CDataElement* element, INT index) override {
    char name[256] = {};
    element->GetLongId(sizeof name - 1, name);
    Forgotten.push_back(name);
    qk_data::CHistoricalValueMerger::ForgetDataElement(element, index);
  }
  static qk_data::CHistoricalValueMerger* Make() {
    ++Made;
    return new CForgettingMerger;
  }
};

// ShowEvents while the history is browsed and its first read is done reads
// the history again, with the events now shown; outside browsing it only
// sets what is shown.
TEST_F(AlarmHistory, ShowEventsReadsTheBrowsedHistoryAgain) {
  if (V->Browsing()) Key(kKeyBrowse);
  ASSERT_FALSE(V->Browsing());
  ASSERT_TRUE(InstallMergerMaker(CForgettingMerger::Make));
  CForgettingMerger::Made = 0;
  char declared[64] = {};
  const DWORD showEvents = V->GetIdOfName(63, "ShowEvents#lll", false, sizeof declared - 1, declared);
  auto show = [&](bool rise, bool finish, bool confirm) {
    qk_def::TValue a[3] = {};
    const bool flags[3] = {rise, finish, confirm};
    for (int i = 0; i < 3; ++i) qk_def::SetValueBoolean(&a[i], flags[i] ? 1 : 0);
    qk_def::TValue result{};
    char err[256] = {};
    EXPECT_TRUE(V->Invoke(showEvents, a, result, sizeof err - 1, err)) << err;
    qk_def::DoneValue(&result);
  };
  show(true, true, false);
  EXPECT_EQ(CForgettingMerger::Made, 0) << "nothing is browsed";
  Key(kKeyBrowse);
  ASSERT_TRUE(V->Browsing());
  ASSERT_TRUE(ReadEnded());
  ASSERT_EQ(CForgettingMerger::Made, 1);
  show(false, true, true);
  EXPECT_EQ(V->Model.ShowEvents, vi_aldlg::kShowFinish | vi_aldlg::kShowConfirm | vi_aldlg::kShowConfirmGroup);
  EXPECT_EQ(CForgettingMerger::Made, 2) << "the history opened again";
  EXPECT_TRUE(ReadEnded());
  show(true, true, true);
  EXPECT_EQ(CForgettingMerger::Made, 3);
  EXPECT_TRUE(ReadEnded());
  Key(kKeyBrowse);
  EXPECT_FALSE(V->Browsing());
}

// An element that leaves the active group while browsing is forgotten by
// the history's merger, and the history opens again without it. (Last in
// the suite: the element stays out of the group.)
TEST_F(AlarmHistory, AnElementLeavingTheGroupWhileBrowsingIsForgotten) {
  if (V->Browsing()) Key(kKeyBrowse);
  ASSERT_FALSE(V->Browsing());
  ASSERT_TRUE(InstallMergerMaker(CForgettingMerger::Make));
  CForgettingMerger::Forgotten.clear();
  CForgettingMerger::Made = 0;
  Key(kKeyBrowse);
  ASSERT_TRUE(V->Browsing());
  ASSERT_TRUE(ReadEnded());
  ASSERT_EQ(CForgettingMerger::Made, 1);
  char name[] = "tank.high";
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = vi_alarmview::kCmdRemoveAlarmElement;
  e.Data = name;
  V->ReceiveEvent(&e);  // the plug-in's own handling
  EXPECT_EQ(CForgettingMerger::Forgotten, std::vector<std::string>{"tank.high"});
  EXPECT_EQ(CForgettingMerger::Made, 2) << "the history opened again";
  EXPECT_TRUE(ReadEnded());
  EXPECT_TRUE(V->Browsing());
  Key(kKeyBrowse);
  EXPECT_FALSE(V->Browsing());
}

}  // namespace
}  // namespace vi_alarmview_test
