// The table frame, headless: live events at the edges (a full ascending
// table, a finish of an alarm not in the aggregate table, the marks of the
// list type), history records of a print copy and of browsing, the paging
// buttons by the position of the history, and the print header macros.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qk_data/alarm_info.h"
#include "qk_data/merger.h"
#include "vi_aldlg/model.h"
#include "vi_alarmview/frame.h"
#include "views/view.h"
#include "views/vtest.h"
#include "../../../platform/views/tests/golden_files.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::TAlarmRow;
using qk::DWORD;
using qk::INT;

constexpr double kFrameDay = 2461100.5;
qk_def::CUTC Minute(int m) { return qk_def::CUTC{kFrameDay + m / 1440.0, 0}; }

TAlarmRow EventRow(DWORD kind, int minute, int key) {
  TAlarmRow r;
  vchtool::SetText(r.Name, "tank.high");
  r.EventKind = kind;
  r.AlarmKey = Minute(key);
  vi_alarmview::TAlarmEventPart part;
  part.Present = 1;
  part.Time = Minute(minute);
  if (kind == vi_alarmview::kEventFinish) r.Finish = part;
  else if (kind == vi_alarmview::kEventConfirm) r.Confirm = part;
  r.First = part;
  return r;
}

class AlarmFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ASSERT_TRUE(view::Init_());
  }
  void Make(bool history) {
    Frame.Init(0, 0, 400, 200, &Model, nullptr, 1, history ? 1 : 0);
    ASSERT_NE(Frame.Table, nullptr);
    ASSERT_GT(Frame.Table->rowHeight, 0);
  }
  void TearDown() override { Frame.Done(); }
  vi_alarmview::CAlarmSheet& T() { return *Frame.Table; }
  std::vector<DWORD> Kinds() {
    std::vector<DWORD> out;
    for (INT i = 1; i <= T().Count; ++i) out.push_back(T().Row(i).EventKind);
    return out;
  }
  vi_aldlg::CAlarmViewerModel Model;
  vi_alarmview::CAlarmTableFrame Frame;
};

TEST_F(AlarmFrame, LiveEventsAtTheEdges) {
  Make(false);
  T().SetCapacity(3, false);
  // List type: a finish is its own row and marks the earlier rows.
  ASSERT_TRUE(Frame.AddEvent(EventRow(vi_alarmview::kEventRise, 1, 1)));
  ASSERT_TRUE(Frame.AddEvent(EventRow(vi_alarmview::kEventFinish, 2, 1)));
  EXPECT_EQ(Kinds(), (std::vector<DWORD>{1, 2}));
  EXPECT_TRUE(T().Row(1).Flags & vi_alarmview::kRowFinished);
  EXPECT_TRUE(T().Row(2).Flags & vi_alarmview::kRowListEvent);
  EXPECT_TRUE(T().Row(2).First.Time.Equal(Minute(2))) << "the finish's time in the rise part";
  // A full ascending table drops row 1, appends and moves the cursor up.
  ASSERT_TRUE(Frame.AddEvent(EventRow(vi_alarmview::kEventRise, 3, 3)));
  Frame.CursorRow = 2;
  ASSERT_TRUE(Frame.AddEvent(EventRow(vi_alarmview::kEventConfirm, 4, 3)));
  EXPECT_EQ(T().Count, 3);
  EXPECT_EQ(Kinds(), (std::vector<DWORD>{2, 1, 3}));
  EXPECT_EQ(Frame.CursorRow, 1);
  EXPECT_TRUE(T().Row(2).Flags & vi_alarmview::kRowConfirmed) << "the confirmed alarm's rise";
  EXPECT_FALSE(T().Row(1).Flags & vi_alarmview::kRowConfirmed) << "another alarm";

  // Aggregate type: a finish of an alarm that is not in the table is a
  // new row with only its finish part.
  T().ClearRows();
  Frame.CursorRow = 0;
  Model.TableType = vi_aldlg::kTableAggregate;
  ASSERT_TRUE(Frame.AddEvent(EventRow(vi_alarmview::kEventRise, 10, 10)));
  TAlarmRow lone = EventRow(vi_alarmview::kEventFinish, 12, 11);
  lone.First = vi_alarmview::TAlarmEventPart{};
  ASSERT_TRUE(Frame.AddEvent(lone));
  ASSERT_EQ(T().Count, 2);
  EXPECT_FALSE(T().Row(2).First.Present);
  EXPECT_TRUE(T().Row(2).Finish.Present);
  // The finish of a listed alarm goes into its row.
  EXPECT_FALSE(Frame.AddEvent(EventRow(vi_alarmview::kEventFinish, 13, 10)));
  EXPECT_EQ(T().Count, 2);
  EXPECT_TRUE(T().Row(1).Finish.Present);
  EXPECT_TRUE(T().Row(1).Flags & vi_alarmview::kRowFinished);
  // A group confirmation confirms every unconfirmed row of its name.
  TAlarmRow group = EventRow(vi_alarmview::kEventConfirmGroup, 14, 0);
  group.Confirm = group.First;
  EXPECT_TRUE(Frame.AddEvent(group));
  EXPECT_EQ(T().Count, 2);
  for (INT i = 1; i <= 2; ++i)
    EXPECT_EQ(T().Row(i).Flags & (vi_alarmview::kRowConfirmed | vi_alarmview::kRowGroupConfirmed),
              vi_alarmview::kRowConfirmed | vi_alarmview::kRowGroupConfirmed);
  // Without a row buffer nothing is added.
  T().Release();
  EXPECT_FALSE(Frame.AddEvent(EventRow(vi_alarmview::kEventRise, 20, 20)));
}

qk_data::CMergerValueInfo* HistoryRecord(DWORD flags, int minute, int key) {
  auto* r = new qk_data::CMergerValueInfo;
  r->AlarmFlags = flags | (1u << qk_expr::aeHighAlarm);
  r->UTC = Minute(minute);
  r->SetOffUTC = Minute(key);
  qk_def::SetValueLongReal(&r->Value, 55.5);
  return r;
}

TEST_F(AlarmFrame, PrintCopyRecordsGrowTheTableAndEndAtTheRange) {
  Make(true);
  Model.State |= vi_aldlg::kStatePrintCopy;
  Model.PrintSetup.IntervalType = 1;
  Model.RangeStart = Minute(0);
  Model.SortOrder = vi_aldlg::kSortDescending;
  T().Release();
  T().SetCapacity(vi_alarmview::kPrintCopyFirstRows, false);
  INT added = 0;
  for (int m = 1000; m > 0; m -= 4) {
    std::unique_ptr<qk_data::CMergerValueInfo> r(HistoryRecord(qk_data::avfSetOff, m, m));
    ASSERT_TRUE(Frame.AddHistoryRecord(*r));
    ++added;
  }
  EXPECT_EQ(T().Count, added);
  EXPECT_GE(T().Capacity, added);
  EXPECT_EQ(T().Capacity, 400) << "100, doubled twice";
  EXPECT_STREQ(T().Row(1).First.Value, "55.50");
  // A record read a second time refills its row and adds none.
  std::unique_ptr<qk_data::CMergerValueInfo> again(HistoryRecord(qk_data::avfSetOff, 1000, 1000));
  qk_def::SetValueLongReal(&again->Value, 7);
  ASSERT_TRUE(Frame.AddHistoryRecord(*again));
  EXPECT_EQ(T().Count, added);
  EXPECT_STREQ(T().Row(1).First.Value, "7.00");
  // An alarm older than the range start ends the read.
  std::unique_ptr<qk_data::CMergerValueInfo> old(HistoryRecord(qk_data::avfSetOff, 5, -5));
  EXPECT_FALSE(Frame.AddHistoryRecord(*old));
  EXPECT_EQ(T().Count, added);
}

TEST_F(AlarmFrame, BrowsingRecordsUntilTheRequestedCount) {
  Make(true);
  Model.Browsing = 1;
  Frame.RequestedCount = 3;
  Frame.Forward = false;  // backward in ascending order: each goes to the top
  Model.RangeStart = Minute(0);
  Model.RangeEnd = Minute(100000);
  T().SetCapacity(20, false);
  std::vector<bool> more;
  for (int m : {50, 40, 30, 20}) {
    std::unique_ptr<qk_data::CMergerValueInfo> r(HistoryRecord(qk_data::avfSetOff, m, m));
    more.push_back(Frame.AddHistoryRecord(*r));
  }
  EXPECT_EQ(more, (std::vector<bool>{true, true, false, false}));
  ASSERT_EQ(T().Count, 3);
  EXPECT_TRUE(T().Row(1).First.Time.Equal(Minute(30)));
  EXPECT_TRUE(T().Row(3).First.Time.Equal(Minute(50)));
  // A record already shown, or any while not browsing, adds nothing.
  Frame.RequestedCount = 10;
  std::unique_ptr<qk_data::CMergerValueInfo> shown(HistoryRecord(qk_data::avfSetOff, 40, 40));
  EXPECT_TRUE(Frame.AddHistoryRecord(*shown));
  Model.Browsing = 0;
  std::unique_ptr<qk_data::CMergerValueInfo> off(HistoryRecord(qk_data::avfSetOff, 10, 10));
  EXPECT_TRUE(Frame.AddHistoryRecord(*off));
  EXPECT_EQ(T().Count, 3);
}

TEST_F(AlarmFrame, PagingButtonsFollowThePositionOfTheHistory) {
  Make(true);
  ASSERT_NE(Frame.Buttons, nullptr);
  const auto enabled = [&] {
    std::vector<bool> e;
    for (const auto& b : Frame.Buttons->Buttons) e.push_back(b.Enabled);
    return e;
  };
  T().SetCapacity(20, false);
  for (int i = 0; i < 3; ++i) T().Row(i + 1) = EventRow(1, 10 + i, 10 + i);
  T().Count = 3;
  Model.RangeStart = Minute(10);
  Model.RangeEnd = Minute(12);
  Frame.CursorRow = 1;
  // Both ends in the table, ascending: the top and the bottom stop.
  Frame.UpdatePaging();
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, true, false, false}));
  // Older records exist: only the bottom stops.
  Model.RangeStart = Minute(1);
  Frame.UpdatePaging();
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, false, false}));
  // An empty table keeps the first and last page.
  T().ClearRows();
  Frame.UpdatePaging();
  EXPECT_TRUE(enabled()[0]);
  EXPECT_TRUE(enabled()[5]);
}

// A handler that keeps the commands it is sent.
class CCommandKeeper : public view::CEventHandler {
 public:
  std::vector<DWORD> Codes;
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind & vcore::evAnyCommand) Codes.push_back(event->Code);
  }
};

TEST_F(AlarmFrame, SelectionCornerCommandsAndAConfirmationWithoutItsElement) {
  CCommandKeeper viewer;
  Model.Viewer = nullptr;
  Frame.Receiver = &viewer;
  Make(false);
  Frame.Receiver = &viewer;
  // The table's companion views: the alarm row numbers and the corner.
  auto* corner = dynamic_cast<vi_alarmview::CTableCornerButton*>(T().cornerView);
  ASSERT_NE(corner, nullptr);
  EXPECT_NE(dynamic_cast<vi_alarmview::CAlarmRowNumbers*>(T().numberView), nullptr);
  EXPECT_EQ(corner->Command, vi_alarmview::kCmdCorner);
  Frame.SetSelect(true);
  EXPECT_EQ(corner->FlagByte, 1) << "the black square while selected";
  EXPECT_EQ(viewer.Codes, (std::vector<DWORD>{vi_alarmview::kCmdFrameSelected}));
  Frame.SetSelect(false);
  EXPECT_EQ(corner->FlagByte, 0);

  // Ctrl+P and the navigation commands go to the viewer.
  viewer.Codes.clear();
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::MakeKeyCode('P', 0x10, vcore::kcCtrl);
  Frame.ReceiveEvent(&key);
  EXPECT_EQ(key.Kind, 0u);
  for (DWORD code : {1212u, 1217u}) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    Frame.ReceiveEvent(&e);
  }
  EXPECT_EQ(viewer.Codes, (std::vector<DWORD>{vi_alarmview::kCmdPrint, 1212, 1217}));

  // Rows beyond the count are not selected.
  T().SetCapacity(5, false);
  Frame.AddEvent(EventRow(vi_alarmview::kEventRise, 1, 1));
  EXPECT_TRUE(T().SelRowNumber(1));
  EXPECT_EQ(T().SelectedRowIndex, 1);
  EXPECT_FALSE(T().SelRowNumber(2));
  EXPECT_EQ(T().SelectedWindowRow, 0);

  // A confirmation of an element the engine does not know takes its mark
  // away again, by either code and by the confirm command.
  for (DWORD code : {vi_alarmview::kNotifyConfirmAlarm, vi_alarmview::kNotifyConfirmAll}) {
    T().DS_Notify(code, vi_alarmview::kAlarmTableHandle, 1, 1);
    EXPECT_EQ(T().Row(1).Flags & vi_alarmview::kRowRequested, 0u) << code;
  }
  Frame.CursorRow = 1;
  vcore::TEvent confirm;
  confirm.Kind = vcore::evBroadcast;
  confirm.Code = vi_alarmview::kCmdConfirmEvent;
  Frame.ReceiveEvent(&confirm);
  EXPECT_EQ(confirm.Kind, 0u);
  EXPECT_EQ(T().Row(1).Flags & vi_alarmview::kRowRequested, 0u);
}

// The selected row stays selected when rows of a hidden kind come and the
// window moves; a selected row that is no longer shown gives up its place.
TEST_F(AlarmFrame, RestoreSelectionKeepsTheSelectedRow) {
  Make(false);
  T().SetCapacity(10, false);
  for (int i = 0; i < 4; ++i) Frame.AddEvent(EventRow(i % 2 ? vi_alarmview::kEventFinish : vi_alarmview::kEventRise, i, i));
  ASSERT_TRUE(T().SelRowNumber(3));
  EXPECT_EQ(T().SelectedRowIndex, 3);
  // Finish rows hidden: the rise of row 3 is the second shown row.
  Model.ShowEvents = vi_aldlg::kShowRise;
  T().RestoreSelection();
  EXPECT_EQ(T().SelectedWindowRow, 2);
  // The selected row itself hidden: the selection is cut to the shown rows.
  Model.ShowEvents = vi_aldlg::kShowFinish;
  T().SelectedWindowRow = 4;
  T().RestoreSelection();
  EXPECT_EQ(T().SelectedWindowRow, 2);
  Model.ShowEvents = 0;
  T().RestoreSelection();
  EXPECT_EQ(T().SelectedWindowRow, 0);
}

// A printed page of the current table between its header and footer,
// through the print job of views, rasterised and compared with its golden.
TEST_F(AlarmFrame, PrintedPageEqualsItsGolden) {
  Make(false);
  Model.RunState |= 1u << 1;  // running
  Model.ListContent = 0x3F;    // no columns that depend on the clock
  Model.BuildLayouts();
  Frame.Refresh();
  T().SetCapacity(10, false);
  const char* names[] = {"tank.high", "tank.low", "pump.dry"};
  for (int i = 0; i < 3; ++i) {
    TAlarmRow r = EventRow(vi_alarmview::kEventRise, 10 + i, 10 + i);
    vchtool::SetText(r.Name, names[i]);
    vchtool::SetText(r.Text, "Hladina");
    r.AlarmKind = 4;
    Frame.AddEvent(r);
  }
  vi_dlg::CPrintSetup& p = Model.PrintSetup;
  p.FirstPageNumber = 4;
  p.Header.Visible = 1;
  vchtool::SetText(p.Header.Parts[0].Lines[0].Text, "Strana # z #");
  vchtool::SetText(p.Header.Parts[1].Lines[0].Text, "@N");
  vchtool::SetText(p.Header.Parts[2].Lines[0].Text, "Alarmy");
  vchtool::SetText(p.Header.Parts[2].Lines[1].Text, "druhy radek");
  p.Footer.Visible = 1;
  vchtool::SetText(p.Footer.Parts[1].Lines[0].Text, "Konec strany #");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qk_vi_alarmview_print_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::snprintf(T().FileName, sizeof T().FileName, "%s", (dir / "alarmy.qks").c_str());
  vgr::TPrintParam param;
  ASSERT_TRUE(T().InitDefaultPrintParam(&param));
  param.FileName = (dir / "page.pdf").string();
  ASSERT_TRUE(T().Print(&param));
  EXPECT_EQ(p.PageCounter, 5u) << "one page printed from page 4";
  const std::string base = (dir / "page").string();
  const std::string cmd = "pdftoppm -r 75 -gray -f 1 -l 1 -singlefile -png '" + param.FileName + "' '" + base +
                          "' 2>/dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  const QImage page = vtest::LoadPng(base + ".png");
  ASSERT_FALSE(page.isNull());
  ExpectGolden("printed_page", page, 64, 0.01);
  std::filesystem::remove_all(dir);
}

TEST(AlarmPrintHeader, MacrosAtTheirFirstOccurrence) {
  vi_dlg::CPrintSetup setup;
  setup.PageCounter = 3;
  vchtool::SetText(setup.DateText, "30.12.2026");
  vchtool::SetText(setup.TimeText, "11:00");
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"Strana # z #", "Strana 3 z #"},
      {"@N", "alarmy.qks"},
      {"@D @T @D", "30.12.2026 11:00 @D"},
      {"bez maker", "bez maker"},
  };
  for (const Case& c : cases) {
    char out[256];
    ASSERT_TRUE(vi_alarmview::ExpandHeaderMacros(c.text, setup, "/data/app/alarmy.qks", 255, out));
    EXPECT_STREQ(out, c.want) << c.text;
  }
  char out[256];
  EXPECT_FALSE(vi_alarmview::ExpandHeaderMacros("", setup, "x", 255, out));
  // The result is cut at 255 characters.
  const std::string longText(250, 'a');
  ASSERT_TRUE(vi_alarmview::ExpandHeaderMacros((longText + "@N").c_str(), setup, "/x/abcdefghij.qks", 255, out));
  EXPECT_EQ(std::string(out).size(), 255u);
}

}  // namespace
}  // namespace vi_alarmview_test
