// The alarm table's row buffer on the real sheet, headless: capacity,
// shown rows under the event filter, the window position rules, insertion
// by time into a full buffer, the conversion between the list and the
// aggregate type, marks, reversal, dropping and opening rows, cell texts
// and the column table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vi_aldlg/model.h"
#include "vi_alarmview/sheet.h"
#include "views/view.h"
#include "views/vmenu.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::CAlarmSheet;
using vi_alarmview::TAlarmRow;
using qk::DWORD;
using qk::INT;

constexpr double kDay = 2461000.5;

qk_def::CUTC At(int minute, DWORD sequence = 0) { return qk_def::CUTC{kDay + minute / 1440.0, sequence}; }

// A list row: an event of kind at a minute, of the alarm raised at key.
TAlarmRow ListRow(const char* name, DWORD kind, int minute, int key) {
  TAlarmRow r;
  vchtool::SetText(r.Name, name);
  r.EventKind = kind;
  r.AlarmKey = At(key);
  r.AlarmKind = 4;
  r.First.Present = 1;
  r.First.Time = At(minute);
  std::snprintf(r.First.Value, sizeof r.First.Value, "v%d", minute);
  return r;
}

class AlarmSheet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ASSERT_TRUE(view::Init_());
  }
  void SetUp() override {
    Sheet.Init({0, 0, 400, 300}, &Model);
    Sheet.SetData();
    ASSERT_TRUE(Sheet.ShowTable(vi_alarmview::kAlarmTableHandle));
    ASSERT_GT(Sheet.rowHeight, 0);
  }
  void TearDown() override { Sheet.Done(); }

  // The window shows rows rows; the buffer holds capacity.
  void Shape(INT rows, INT capacity) {
    Sheet.NewRect({0, 0, 400, rows * Sheet.rowHeight});
    Sheet.SetCapacity(capacity, true);
    ASSERT_EQ(Sheet.PageRows(), rows);
  }
  void Fill(const std::vector<TAlarmRow>& rows) {
    ASSERT_LE(INT(rows.size()), Sheet.Capacity);
    for (std::size_t i = 0; i < rows.size(); ++i) Sheet.Row(INT(i) + 1) = rows[i];
    Sheet.Count = INT(rows.size());
  }
  std::vector<int> Minutes() {
    std::vector<int> out;
    for (INT i = 1; i <= Sheet.Count; ++i)
      out.push_back(int((Sheet.Row(i).First.Time.JulianDate - kDay) * 1440.0 + 0.5));
    return out;
  }
  std::vector<DWORD> Kinds() {
    std::vector<DWORD> out;
    for (INT i = 1; i <= Sheet.Count; ++i) out.push_back(Sheet.Row(i).EventKind);
    return out;
  }
  // n minutes apart from 1, rising events of their own alarms.
  static std::vector<TAlarmRow> Rises(std::initializer_list<int> minutes) {
    std::vector<TAlarmRow> rows;
    for (int m : minutes) rows.push_back(ListRow("tank.high", vi_alarmview::kEventRise, m, m));
    return rows;
  }

  vi_aldlg::CAlarmViewerModel Model;
  CAlarmSheet Sheet;
};

TEST_F(AlarmSheet, CapacityIsAtLeastOneAndShrinkingKeepsTheNewestRows) {
  Sheet.SetCapacity(0, false);
  EXPECT_EQ(Sheet.Capacity, 1);
  for (DWORD order : {vi_aldlg::kSortAscending, vi_aldlg::kSortDescending}) {
    Model.SortOrder = order;
    Sheet.SetCapacity(6, false);
    ASSERT_EQ(Sheet.Capacity, 6);
    Fill(order == vi_aldlg::kSortAscending ? Rises({1, 2, 3, 4, 5}) : Rises({5, 4, 3, 2, 1}));
    Sheet.SetCapacity(3, true);
    EXPECT_EQ(Sheet.Capacity, 3);
    EXPECT_EQ(Minutes(), order == vi_aldlg::kSortAscending ? (std::vector<int>{3, 4, 5}) : (std::vector<int>{5, 4, 3}))
        << order;
    Sheet.SetCapacity(8, true);
    EXPECT_EQ(Sheet.Count, 3) << "growing keeps every row";
    Sheet.SetCapacity(4, false);
    EXPECT_EQ(Sheet.Count, 0) << "without keep the rows go";
  }
  // The current table reports the rows of its window; the history table a
  // multiple of 20.
  Sheet.NewRect({0, 0, 400, 7 * Sheet.rowHeight + 3});
  EXPECT_EQ(Sheet.DS_ReadRowsCount(1), 7u);
  Sheet.TableFlags |= vi_alarmview::kTableHistory;
  const DWORD history = Sheet.DS_ReadRowsCount(1);
  EXPECT_EQ(history % 20, 0u);
  EXPECT_GE(history, 20u);
  EXPECT_GE(history, DWORD(vcore::ScreenWidth / Sheet.rowHeight) * 6);
}

TEST_F(AlarmSheet, HiddenEventKindsStayInTheBufferAndShowAgain) {
  Shape(10, 10);
  Fill({ListRow("a", 1, 1, 1), ListRow("a", 2, 2, 1), ListRow("a", 3, 3, 1), ListRow("b", 1, 4, 4),
        ListRow("", 4, 5, 0), ListRow("c", 0, 6, 6)});
  struct Case {
    DWORD show;
    std::vector<INT> shown;  // the rows of window rows 1, 2, ...
  };
  const Case cases[] = {
      {15, {1, 2, 3, 4, 5}},  // kind 0 is never shown
      {1, {1, 4}},
      {2, {2}},
      {4 | 8, {3, 5}},
      {0, {}},
      {15, {1, 2, 3, 4, 5}},  // the bits back: the same rows again
  };
  for (const Case& c : cases) {
    Model.ShowEvents = c.show;
    std::vector<INT> got;
    INT index = 0;
    for (INT n = 1; Sheet.FindShownRecord(n, index); ++n) got.push_back(index);
    EXPECT_EQ(got, c.shown) << c.show;
    EXPECT_EQ(index, Sheet.Count + 1) << "not found: one past the count";
    EXPECT_EQ(Sheet.Count, 6) << "filtering keeps the rows";
  }
  // The aggregate type and the history table show every row.
  Model.ShowEvents = 0;
  Model.TableType = vi_aldlg::kTableAggregate;
  INT index = 0;
  EXPECT_TRUE(Sheet.FindShownRecord(6, index));
  EXPECT_EQ(index, 6);
}

TEST_F(AlarmSheet, TheThreeWindowPositionRules) {
  Shape(3, 10);
  Fill({ListRow("a", 1, 1, 1), ListRow("a", 2, 2, 1), ListRow("b", 1, 3, 3), ListRow("b", 2, 4, 3),
        ListRow("c", 1, 5, 5), ListRow("c", 2, 6, 5), ListRow("d", 2, 7, 7)});
  struct Case {
    DWORD type, order, show;
    INT start;
  };
  const Case cases[] = {
      // 1: every event shown (or aggregate): the newest page.
      {0, 0, 15, 4},
      {0, 1, 15, 0},
      {1, 0, 0, 4},
      // 2: descending, filtered: before the first shown row.
      {0, 1, 2, 1},
      {0, 1, 1, 0},
      {0, 1, 4, 7},  // none shown: the count
      // 3: ascending, filtered: before the earliest of the last P shown.
      {0, 0, 1, 0},  // rises at 1, 3, 5: all three fit
      {0, 0, 2, 3},  // finishes at 2, 4, 6, 7: the last three from row 4
      {0, 0, 4, 7},
  };
  for (const Case& c : cases) {
    Model.TableType = c.type;
    Model.SortOrder = c.order;
    Model.ShowEvents = c.show;
    Sheet.SetWindowStart(99);
    EXPECT_EQ(Sheet.WindowStart(), c.start) << c.type << " " << c.order << " " << c.show;
  }
  // The history table goes where it is asked.
  Sheet.TableFlags |= vi_alarmview::kTableHistory;
  EXPECT_TRUE(Sheet.SetWindowStart(2));
  EXPECT_EQ(Sheet.WindowStart(), 2);
  EXPECT_FALSE(Sheet.SetWindowStart(2));
}

TEST_F(AlarmSheet, InsertByTimeIntoAFullBuffer) {
  Shape(3, 4);
  INT index = 0;
  // Ascending: a middle time drops the oldest row.
  Fill(Rises({10, 20, 30, 40}));
  ASSERT_TRUE(Sheet.InsertByTime(Sheet.Rows, index, At(25)));
  Sheet.Row(index) = Rises({25})[0];
  EXPECT_EQ(Minutes(), (std::vector<int>{20, 25, 30, 40}));
  // A later time is appended, the oldest dropped.
  ASSERT_TRUE(Sheet.InsertByTime(Sheet.Rows, index, At(50)));
  Sheet.Row(index) = Rises({50})[0];
  EXPECT_EQ(Minutes(), (std::vector<int>{25, 30, 40, 50}));
  // An earlier time than every row is refused.
  EXPECT_FALSE(Sheet.InsertByTime(Sheet.Rows, index, At(5)));
  EXPECT_EQ(Minutes(), (std::vector<int>{25, 30, 40, 50}));
  // Room left: the rows move down and the count grows.
  Sheet.DropFirstRecords(2);
  ASSERT_TRUE(Sheet.InsertByTime(Sheet.Rows, index, At(1)));
  Sheet.Row(index) = Rises({1})[0];
  EXPECT_EQ(Minutes(), (std::vector<int>{1, 40, 50}));

  // Descending: the last (oldest) row is dropped.
  Model.SortOrder = vi_aldlg::kSortDescending;
  Fill(Rises({40, 30, 20, 10}));
  ASSERT_TRUE(Sheet.InsertByTime(Sheet.Rows, index, At(35)));
  Sheet.Row(index) = Rises({35})[0];
  EXPECT_EQ(Minutes(), (std::vector<int>{40, 35, 30, 20}));
  ASSERT_TRUE(Sheet.InsertByTime(Sheet.Rows, index, At(45)));
  Sheet.Row(index) = Rises({45})[0];
  EXPECT_EQ(Minutes(), (std::vector<int>{45, 40, 35, 30}));
  EXPECT_FALSE(Sheet.InsertByTime(Sheet.Rows, index, At(1))) << "older than all, no room";
  Sheet.DropFirstRecords(1);
  ASSERT_TRUE(Sheet.InsertByTime(Sheet.Rows, index, At(1)));
  EXPECT_EQ(index, 4) << "appended while there is room";
}

TEST_F(AlarmSheet, ConversionBetweenListAndAggregateBothWays) {
  Shape(5, 10);
  for (DWORD order : {vi_aldlg::kSortAscending, vi_aldlg::kSortDescending}) {
    Model.SortOrder = order;
    Model.TableType = vi_aldlg::kTableList;
    std::vector<TAlarmRow> rows = {ListRow("tank.high", 1, 1, 1), ListRow("tank.high", 2, 2, 1),
                                   ListRow("tank.high", 3, 3, 1)};
    rows[0].Flags = rows[1].Flags = rows[2].Flags = vi_alarmview::kRowFinished | vi_alarmview::kRowConfirmed;
    if (order == vi_aldlg::kSortDescending) std::swap(rows[0], rows[2]);
    Fill(rows);
    Model.TableType = vi_aldlg::kTableAggregate;
    Sheet.ConvertTableType(vi_aldlg::kTableAggregate);
    ASSERT_EQ(Sheet.Count, 1) << order;
    const TAlarmRow& a = Sheet.Row(1);
    EXPECT_TRUE(a.First.Present && a.Finish.Present && a.Confirm.Present);
    EXPECT_TRUE(a.Finish.Time.Equal(At(2)));
    EXPECT_TRUE(a.Confirm.Time.Equal(At(3)));
    EXPECT_STREQ(a.Name, "tank.high");

    Model.TableType = vi_aldlg::kTableList;
    Sheet.ConvertTableType(vi_aldlg::kTableList);
    ASSERT_EQ(Sheet.Count, 3);
    EXPECT_EQ(Kinds(), order == vi_aldlg::kSortAscending ? (std::vector<DWORD>{1, 2, 3}) : (std::vector<DWORD>{3, 2, 1}));
    for (INT i = 1; i <= 3; ++i) {
      EXPECT_STREQ(Sheet.Row(i).Name, "tank.high");
      EXPECT_TRUE(Sheet.Row(i).AlarmKey.Equal(At(1)));
      EXPECT_EQ(Sheet.Row(i).Flags, vi_alarmview::kRowFinished | vi_alarmview::kRowConfirmed);
    }
  }

  // A group confirmation confirms the earlier alarms of its name and
  // becomes one keyless row again.
  Model.SortOrder = vi_aldlg::kSortAscending;
  Model.TableType = vi_aldlg::kTableList;
  Fill({ListRow("tank.high", 1, 1, 1), ListRow("tank.low", 1, 2, 2), ListRow("tank.high", 1, 3, 3),
        ListRow("tank.high", 4, 4, 0), ListRow("tank.high", 1, 5, 5)});
  Sheet.Row(4).AlarmKey = qk_def::CUTC{};
  Model.TableType = vi_aldlg::kTableAggregate;
  Sheet.ConvertTableType(vi_aldlg::kTableAggregate);
  ASSERT_EQ(Sheet.Count, 4);
  std::vector<bool> confirmed;
  for (INT i = 1; i <= 4; ++i) confirmed.push_back(Sheet.Row(i).Flags & vi_alarmview::kRowGroupConfirmed);
  EXPECT_EQ(confirmed, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(Sheet.Row(1).Confirm.Time.Equal(At(4)));
  Model.TableType = vi_aldlg::kTableList;
  Sheet.ConvertTableType(vi_aldlg::kTableList);
  EXPECT_EQ(Kinds(), (std::vector<DWORD>{1, 1, 1, 4, 1}));
  EXPECT_TRUE(Sheet.Row(4).AlarmKey.Empty()) << "the group confirmation has no key";
  EXPECT_EQ(Minutes(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(AlarmSheet, MarksReversalDropAndOpenAtTheBounds) {
  Shape(5, 5);
  Fill({ListRow("tank.high", 1, 1, 1), ListRow("tank.low", 1, 2, 2), ListRow("tank.high", 2, 3, 1)});
  // Bit 2 with an empty key: by name.
  TAlarmRow copy = ListRow("tank.high", 1, 9, 0);
  copy.AlarmKey = qk_def::CUTC{};
  Sheet.MarkAlarm(copy, vi_alarmview::kBitConfirmed, false);
  EXPECT_EQ(Sheet.Row(1).Flags, vi_alarmview::kRowConfirmed);
  EXPECT_EQ(Sheet.Row(2).Flags, 0u);
  EXPECT_EQ(Sheet.Row(3).Flags, vi_alarmview::kRowConfirmed);
  // Another bit: by key; unmarking by key.
  TAlarmRow byKey = Sheet.Row(1);
  byKey.Flags = 0;
  Sheet.MarkAlarm(byKey, vi_alarmview::kBitRequested, false);
  EXPECT_TRUE(Sheet.Row(3).Flags & vi_alarmview::kRowRequested);
  EXPECT_FALSE(Sheet.Row(2).Flags & vi_alarmview::kRowRequested);
  EXPECT_TRUE(byKey.Flags & vi_alarmview::kRowConfirmed) << "the flags merged into the copy";
  Sheet.UnmarkAlarm(At(1), vi_alarmview::kBitRequested, false);
  EXPECT_FALSE(Sheet.Row(3).Flags & vi_alarmview::kRowRequested);

  Sheet.Reverse();
  EXPECT_EQ(Minutes(), (std::vector<int>{3, 2, 1}));
  Sheet.Count = 1;
  Sheet.Reverse();
  EXPECT_EQ(Minutes(), (std::vector<int>{3}));

  Fill(Rises({1, 2, 3, 4}));
  Sheet.DropFirstRecords(4);
  EXPECT_EQ(Sheet.Count, 0) << "exactly the count";
  Fill(Rises({1, 2, 3, 4}));
  Sheet.DropFirstRecords(5);
  EXPECT_EQ(Sheet.Count, 0);
  EXPECT_EQ(Sheet.Row(1).EventKind, 0u) << "zeroed";
  Fill(Rises({1, 2, 3, 4}));
  Sheet.DropFirstRecords(1);
  EXPECT_EQ(Minutes(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Sheet.Row(4).EventKind, 0u);

  Sheet.OpenFirstRecords(2);
  EXPECT_EQ(Sheet.Count, 5) << "min(capacity, count + n)";
  EXPECT_EQ(Sheet.Row(1).EventKind, 0u);
  EXPECT_EQ(Sheet.Row(3).First.Time.Equal(At(2)), 1);
  Sheet.OpenFirstRecords(5);
  EXPECT_EQ(Sheet.Count, 0) << "n not below the capacity empties the table";
}

TEST_F(AlarmSheet, CellTextsByKindAndTheColumnTable) {
  Shape(5, 5);
  TAlarmRow r = ListRow("tank.high", vi_alarmview::kEventRise, 90, 90);
  r.AlarmKind = 1;
  r.AlarmId = 7;
  r.Priority = 3;
  vchtool::SetText(r.Text, "Hladina");
  vchtool::SetText(r.First.Operator, "obsluha");
  r.Flags = vi_alarmview::kRowFinished;
  Fill({r});
  // Column kinds through a layout of the list type.
  const INT layout[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (std::size_t i = 0; i < std::size(layout); ++i) Model.ListLayout[i] = layout[i];
  const std::vector<std::string> want = {"tank.high", "LW", "S", "SF", "Hladina", "7", "3", "obsluha",
                                         "", "01:30:00,000", "v90", ""};
  Model.DateMask[0] = 0;
  for (DWORD c = 1; c <= want.size(); ++c) {
    char text[256] = "x";
    ASSERT_TRUE(Sheet.GetCellText(1, c, 255, text));
    if (c == 9) EXPECT_NE(std::string(text), "") << "the date";
    else EXPECT_EQ(std::string(text), want[c - 1]) << c;
  }
  char text[256];
  EXPECT_FALSE(Sheet.GetCellText(0, 1, 255, text));
  EXPECT_FALSE(Sheet.GetCellText(2, 1, 255, text));

  // The column table: titles by type, and a layout starting with -1 has
  // no columns.
  DWORD mode = 0, flags = 0, just = 0, iconJust = 0, chars = 0, colour = 0;
  std::int32_t width = 0, pixels = 0;
  vcom::TPoint iconSize{};
  vgr::HFONT font = nullptr;
  char title[256] = {};
  Model.BuildLayouts();
  ASSERT_TRUE(Sheet.DS_GetColumnInfo(1, 1, 255, title, mode, flags, width, pixels, just, iconJust, chars, iconSize,
                                     font, colour));
  EXPECT_EQ(flags, 19u) << "the icon column";
  EXPECT_EQ(pixels, 20);
  EXPECT_EQ(Model.IconColumn, 1);
  ASSERT_TRUE(Sheet.DS_GetColumnInfo(8, 1, 255, title, mode, flags, width, pixels, just, iconJust, chars, iconSize,
                                     font, colour));
  EXPECT_EQ(std::string(title), w32::Utf8ToCp1250("Operátor"));
  EXPECT_EQ(just, 0x80000008u);
  Model.TableType = vi_aldlg::kTableAggregate;
  ASSERT_TRUE(Sheet.DS_GetColumnInfo(7, 1, 255, title, mode, flags, width, pixels, just, iconJust, chars, iconSize,
                                     font, colour));
  EXPECT_EQ(std::string(title), w32::Utf8ToCp1250("Operátor-vznik"));
  EXPECT_FALSE(Sheet.DS_GetColumnInfo(19, 1, 255, title, mode, flags, width, pixels, just, iconJust, chars,
                                      iconSize, font, colour))
      << "18 aggregate columns by default";
  Model.AggregateLayout[0] = vi_aldlg::kNoColumn;
  EXPECT_FALSE(Sheet.DS_GetColumnInfo(1, 1, 255, title, mode, flags, width, pixels, just, iconJust, chars, iconSize,
                                      font, colour));
  // Every shown kind counts, the confirmation's value (bit 20 of the
  // moved set) too; the list type leaves out bit 3.
  EXPECT_EQ(Sheet.GetShownColumnCount(false), 18u);
  EXPECT_EQ(Sheet.GetShownColumnCount(true), 17u);
  Model.TableType = vi_aldlg::kTableList;
  EXPECT_EQ(Sheet.GetShownColumnCount(false), 10u);
}

// Rows filled from the history's events: a group confirmation (what
// "Potvrdit všechny" leaves in the list) names no alarm kind, so its kind
// column is empty, not lo_alarm's "LA"; its event and state are "G" and
// "SFC". A lo_alarm's rise keeps "LA".
TEST_F(AlarmSheet, AGroupConfirmationRowNamesNoAlarmKind) {
  const INT layout[] = {2, 3, 4};
  for (std::size_t i = 0; i < std::size(layout); ++i) Model.ListLayout[i] = layout[i];
  Model.ListLayout[std::size(layout)] = vi_aldlg::kNoColumn;
  struct Case {
    DWORD flags;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {qk_data::avfConfirmationOfAll | qk_data::avfConfirmed | qk_data::avfFinished, {"", "G", "SFC"}},
      {qk_data::avfSetOff | (1u << qk_expr::aeLowAlarm), {"LA", "S", "S"}},
      {qk_data::avfFinish | qk_data::avfFinished | (1u << qk_expr::aeHighAlarm), {"HA", "F", "SF"}},
  };
  for (const Case& c : cases) {
    qk_data::CMergerValueInfo info;
    info.AlarmFlags = c.flags;
    Sheet.FillRecord(&Sheet.Row(1), info);
    Sheet.Count = 1;
    for (DWORD column = 1; column <= c.texts.size(); ++column) {
      char text[256] = "x";
      ASSERT_TRUE(Sheet.GetCellText(1, column, 255, text));
      EXPECT_EQ(c.texts[column - 1], std::string(text)) << "flags " << c.flags << ", column " << column;
    }
  }
}

TEST_F(AlarmSheet, LocalMenuByTheToolContent) {
  ASSERT_NE(Sheet.Menu, nullptr);
  const auto commands = [&] {
    std::vector<DWORD> out;  // 0 for a line
    for (const view::TMenuItemRec& item : Sheet.Menu->Items()) out.push_back(item.Command);
    return out;
  };
  // The default tool content (bits 0 to 9).
  EXPECT_EQ(commands(), (std::vector<DWORD>{1177, 1176, 0, 1191, 1190, 1192, 0, 1194, 1197, 0, 1193, 0, 1204, 1205,
                                            1207, 1206, 0, 1181, 2026}));
  const view::TMenuItemRec* print = Sheet.Menu->FindItem(2026);
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->Text, "Tisknout");
  EXPECT_EQ(print->Shortcut, "Ctrl + P");
  EXPECT_EQ(print->Mnemonic, 1);
  EXPECT_EQ(Sheet.Menu->FindItem(1191)->Text, w32::Utf8ToCp1250("Zapnout/vypnout zobrazení vzniku alarmů"));
  EXPECT_EQ(Sheet.Menu->FindItem(1205)->Mnemonic, 15);
  struct Case {
    DWORD tools;
    std::vector<DWORD> want;
  };
  const Case cases[] = {
      {0, {}},
      {vi_aldlg::kToolPrint, {1205, 0, 2026}},
      {vi_aldlg::kToolChangeGroup | vi_aldlg::kToolSettings, {1176, 0, 1205, 0, 1235, 1236}},
      {vi_aldlg::kToolConfirm, {1194, 1197, 0, 1205}},
  };
  for (const Case& c : cases) {
    Model.ToolContent = c.tools;
    Sheet.BuildLocalMenu();
    EXPECT_EQ(commands(), c.want) << c.tools;
  }
}

}  // namespace
}  // namespace vi_alarmview_test
