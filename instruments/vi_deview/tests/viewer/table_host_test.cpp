// The data viewer in table mode in a compiled application of the test
// host, in UTC, over the real history database: two rising and falling
// signals archived every 100 ms, each in a group of its own. The live
// table follows the archive row by row, each row dated by its time stamp;
// the group combo box of the tool box chooses the other group, whose
// values and title follow; command 2022 from the tool box switches to the
// chart and back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"
#include "viewer_host.h"

namespace vi_deview_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview;

constexpr int kTableWaitMs = 180000;

class ViewerTableHistory : public CPluginSuite {};

CViewer* TableViewer() {
  return dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(qk_main::PBackground, "dv"));
}

// The text of a cell of the shown sheet (rows from 1).
std::string SheetCell(CViewer& v, DWORD row, DWORD column) {
  if (v.tablePane == nullptr || v.tablePane->Pane == nullptr) return {};
  char text[256] = {};
  DWORD colour = 0;
  v.tablePane->Pane->TableSheet->DS_ReadDataString(kViewerTable, row, column, 255, text, colour);
  return text;
}

// The date of a time stamp as the table's date column writes it in UTC:
// day.month.year, without leading zeros ("1.1.2027", "31.12.2026").
std::string DateText(const qk_def::CUTC& time) {
  using namespace std::chrono;
  constexpr double kUnixEpochJulianDate = 2440587.5;
  const year_month_day date{sys_days{days{static_cast<int>(std::floor(time.JulianDate - kUnixEpochJulianDate))}}};
  return std::to_string(unsigned(date.day())) + "." + std::to_string(unsigned(date.month())) + "." +
         std::to_string(int(date.year()));
}

// The value of the newest row's series cell, or a NaN without rows.
double NewestValue(CViewer& v) {
  if (v.tablePane == nullptr || v.tablePane->Buffer == nullptr || v.tablePane->Buffer->Empty()) return 0.0 / 0.0;
  CViewerRowBuffer& b = *v.tablePane->Buffer;
  const std::string t = SheetCell(v, DWORD(b.LastRow - b.FirstVisible + 1), 3);
  return t.empty() ? 0.0 / 0.0 : std::stod(t);
}

TEST_F(ViewerTableHistory, TheLiveTableFollowsTheArchiveAndTheGroupComboChoosesTheGroup) {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer_table");
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "table.qk", folder / "table.qk");
  ASSERT_TRUE(gHost->Run((folder / "table.qk").string())) << gHost->Error;
  CViewer* viewer = TableViewer();
  ASSERT_NE(viewer, nullptr);
  CViewer& v = *viewer;
  ASSERT_EQ(v.chart.ViewMode, 1u);
  ASSERT_NE(v.tablePane, nullptr);
  ASSERT_EQ(v.chartWindow, nullptr);
  CViewerTableWindow& w = *v.tablePane;
  ASSERT_NE(w.GroupBox, nullptr);
  ASSERT_NE(w.TitleView, nullptr);
  EXPECT_EQ(w.GroupBox->GetSelIndex(), 1) << "the first group's item shown";
  EXPECT_STREQ(v.chart.Title.GroupText, "Rostoucí"_cz);

  // Live: the rows follow the rising signal, the newest at the bottom,
  // one row a time stamp with its date and time.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return NewestValue(v) >= 30; }, kTableWaitMs)) << NewestValue(v);
  CViewerRowBuffer& rows = *w.Buffer;
  EXPECT_EQ(rows.Capacity, w.Pane->TableSheet->ShownRows());
  EXPECT_EQ(rows.LastRow, rows.Capacity - 1) << "the live buffer is full";
  const DWORD bottom = DWORD(rows.LastRow - rows.FirstVisible + 1);
  EXPECT_LT(std::stod(SheetCell(v, bottom - 1, 3)), std::stod(SheetCell(v, bottom, 3)));
  const TRowCell* stamp = rows.Cell(rows.LastRow, 0);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(SheetCell(v, bottom, 1), DateText(stamp->Time()));

  // The combo box chooses the second group: its values and its title.
  w.GroupBox->SetSelIndex(2);
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = vcont::ncSelectionConfirmed;
  ev.Data = w.GroupBox;
  w.ReceiveEvent(&ev);
  // Applied now, or after the read under way.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return v.chart.ActiveGroup == 2; }, kTableWaitMs));
  EXPECT_STREQ(v.chart.Title.GroupText, "Klesající"_cz);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return NewestValue(v) <= -30; }, kTableWaitMs)) << NewestValue(v);

  // 2022 from the tool box: the chart, then the table again.
  view::CEventHandler::Send(v.tablePane, vcore::evCommand, cmSwitchMode);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return v.chart.ViewMode == 0; }, kTableWaitMs));
  ASSERT_NE(v.chartWindow, nullptr);
  EXPECT_EQ(v.tablePane, nullptr);
  ASSERT_TRUE(vi_basic_test::PumpUntil(
      [&] {
        vchart::CSeries* s = nullptr;
        return v.chart.Series->GetAt(0, s) && !s->Empty() && s->At(s->LastIndex).Value <= -30;
      },
      kTableWaitMs));
  view::CEventHandler::Send(v.chartWindow, vcore::evCommand, cmSwitchMode);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return v.chart.ViewMode == 1; }, kTableWaitMs));
  ASSERT_NE(v.tablePane, nullptr);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return NewestValue(v) <= -30; }, kTableWaitMs)) << NewestValue(v);
  gHost->Stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace vi_deview_test
