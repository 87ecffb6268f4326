// The alarm viewer in a running application on the test host (UTC): the
// procedures called from the application's own code with their answers in
// the log, the group change raising OnGroupChanged, and live alarms of the
// core reaching the current table of the viewer the compiler made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>
#include <unistd.h>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "vi_aldlg/alarmlist.h"
#include "vi_alarmview/frame.h"
#include "vchtool/chtool.h"
#include "vi_dlg/datetime.h"
#include "vi_dlg/names.h"
#include "viewer_host.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "../../../platform/views/tests/golden_files.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::CAlarmViewer;

class AlarmRun : public CAlarmPluginSuite {
 protected:
  static void SetUpTestSuite() {
    CAlarmPluginSuite::SetUpTestSuite();
    const std::string app = vi_basic_test::ReadFile(vi_basic_test::FixturePath("viewer_run.qk"));
    ASSERT_TRUE(vi_basic_test::RunText(*gHost, "viewer_run", w32::Cp1250ToUtf8(app))) << gHost->Error;
    ASSERT_TRUE(vi_basic_test::PumpUntil([] { return Logged("probe end"); }, 8000));
  }
  static bool Logged(const std::string& line) {
    const auto& l = gHost->DebugLines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  static CAlarmViewer* RunningViewer() {
    return dynamic_cast<CAlarmViewer*>(vi_basic_test::FindInstrument(gHost->TopInstrument("main"), "av"));
  }
};

TEST_F(AlarmRun, ProceduresAnswerInTheLog) {
  // Values are written after two blanks, booleans in lower case.
  const char* expected[] = {
      "type  0",          "aggregate  1",     "two  0",           "zone  1",          "zone name utc",
      "group 0 []",       "group 3 []",       "group 2 [cerpadlo]", "groups  2",      "after x  1",
      "header  false",    "tool bar  true",   "column 1  true",   "column 1 []",      "column 2  true",
      "column 2 [Jméno]", "column 20  false", "column 20 []",     "confirm X done",   "OnGroupChanged  2",
      "after set  2",     "active [cerpadlo]",
  };
  for (const char* e : expected) EXPECT_TRUE(Logged(e)) << e;
  // SetGroup('x') raised no event: the only one is the change to 2.
  const auto& l = gHost->DebugLines;
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("OnGroupChanged", 0) == 0; }),
            1);
  if (::testing::Test::HasFailure())
    for (const std::string& s : l) ADD_FAILURE() << "log: " << s;
}

TEST_F(AlarmRun, TheViewerListsTheGroupsAlarmsAndShowsLiveOnes) {
  CAlarmViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GroupChangedId != vi_alarmview::kNoProcedure, true) << "the section's OnGroupChanged";
  ASSERT_NE(v->UpperFrame, nullptr);
  ASSERT_NE(v->UpperFrame->Table, nullptr);
  ASSERT_NE(v->GroupBox, nullptr);
  EXPECT_EQ(v->GroupBox->Count(), 2);
  EXPECT_EQ(v->GroupBox->GetSelIndex(), 2) << "the combo box follows SetGroup(2)";
  // The level climbs over the high alarm limit.
  qk_expr::CDataElement* step = vi_dlg::IdentifyElement(v->PCompiler, "step");
  ASSERT_NE(step, nullptr);
  qk_def::TValue value;
  qk_def::InitValue(&value);
  qk_def::SetValueReal(&value, 10);
  ASSERT_TRUE(step->SetValueIndex(value, 0, 31, nullptr));
  qk_def::DoneValue(&value);
  vi_alarmview::CAlarmSheet* t = v->UpperFrame->Table;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return t->Count > 0; }, 5000)) << "no live alarm row";
  EXPECT_STREQ(t->Row(1).Name, "tank.high");
  EXPECT_EQ(t->Row(1).EventKind, vi_alarmview::kEventRise);
  // GetDataString numbers the columns as GetColumnName does: column 2 of
  // the list layout is the name, column 4 the event kind, column 1 the
  // icon column without a text.
  char declared[64] = {};
  const DWORD cellId = v->GetIdOfName(63, "GetDataString#CC&s#l", false, sizeof declared - 1, declared);
  const DWORD titleId = v->GetIdOfName(63, "GetColumnName#C&s#l", false, sizeof declared - 1, declared);
  ASSERT_EQ(v->Model.TableType, vi_aldlg::kTableList);
  const auto call = [&](DWORD id, std::initializer_list<DWORD> numbers, std::string& text) {
    qk_def::TValue a[3] = {};
    DWORD k = 0;
    for (DWORD n : numbers) qk_def::SetValueCard32(&a[k++], n);
    qk_def::SetValueString(&a[k], 0, "");
    qk_def::TValue result{};
    char err[256] = {};
    EXPECT_TRUE(v->Invoke(id, a, result, sizeof err - 1, err)) << err;
    const bool answer = qk_expr::ValueToBoolean(result) != 0;
    char out[256] = {};
    qk_expr::ValueToString(a[k], sizeof out - 1, out);
    text = w32::Cp1250ToUtf8(out);
    for (qk_def::TValue& x : a) qk_def::DoneValue(&x);
    qk_def::DoneValue(&result);
    return answer;
  };
  const struct {
    DWORD Column;
    bool Answer;
    std::string Cell, Title;
  } cells[] = {
      {1, true, "", ""},
      {2, true, "tank.high", "Jméno"},
      {4, true, v->Model.EventKindTexts[0], "Druh"},
      {0, false, "", ""},
  };
  for (const auto& c : cells) {
    std::string cell, title;
    EXPECT_EQ(call(cellId, {1, c.Column}, cell), c.Answer) << c.Column;
    EXPECT_EQ(cell, c.Cell) << c.Column;
    EXPECT_EQ(call(titleId, {c.Column}, title), c.Answer) << c.Column;
    EXPECT_EQ(title, c.Title) << c.Column;
  }
}

TEST_F(AlarmRun, BrowsingReadsTheNewestPageOfTheStoredHistory) {
  CAlarmViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  qk_expr::CDataElement* step = vi_dlg::IdentifyElement(v->PCompiler, "step");
  ASSERT_NE(step, nullptr);
  auto setStep = [&](float x) {
    qk_def::TValue value;
    qk_def::InitValue(&value);
    qk_def::SetValueReal(&value, x);
    ASSERT_TRUE(step->SetValueIndex(value, 0, 31, nullptr));
    qk_def::DoneValue(&value);
  };
  // A rise and a finish of the high alarm of group 1's element.
  setStep(10);
  vi_alarmview::CAlarmSheet* current = v->UpperFrame->Table;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    for (INT i = 1; i <= current->Count; ++i)
      if (current->Row(i).EventKind == vi_alarmview::kEventRise) return true;
    return false;
  }, 5000));
  setStep(-10);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    for (INT i = 1; i <= current->Count; ++i)
      if (current->Row(i).EventKind == vi_alarmview::kEventFinish) return true;
    return false;
  }, 5000));
  // Group 1 holds tank.high: Alt+B browses it.
  v->SetActiveGroup(1);
  vcore::TEvent e;
  e.Kind = vcore::evKeyDown;
  e.Code = 0x44200;  // Alt+B
  v->ReceiveEvent(&e);
  EXPECT_TRUE(v->Browsing());
  ASSERT_NE(v->LowerFrame, nullptr);
  vi_alarmview::CAlarmSheet* history = v->LowerFrame->Table;
  ASSERT_NE(history, nullptr);
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return (v->ReadState & vi_alarmview::kReadStateRead) != 0; }, 8000))
      << "the first read ends";
  EXPECT_EQ(v->ReadState & vi_alarmview::kReadStateBusy, 0u);
  EXPECT_EQ(v->LoadingNotice, nullptr) << "the loading notice goes with the read";
  ASSERT_GE(history->Count, 2) << "the rise and the finish from the database";
  bool rise = false, finish = false;
  for (INT i = 1; i <= history->Count; ++i) {
    EXPECT_STREQ(history->Row(i).Name, "tank.high");
    rise |= history->Row(i).EventKind == vi_alarmview::kEventRise;
    finish |= history->Row(i).EventKind == vi_alarmview::kEventFinish;
  }
  EXPECT_TRUE(rise);
  EXPECT_TRUE(finish);
  // Ascending: the newest event last.
  qk_def::CUTC first, last;
  history->GetFirstTime(first);
  history->GetLastTime(last);
  EXPECT_TRUE(first.LessOrEqual(last));
  // Another group while browsing: its history (no events of pump.dry).
  v->SetActiveGroup(2);
  EXPECT_STREQ(v->Model.ActiveGroupName, "cerpadlo");
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return (v->ReadState & vi_alarmview::kReadStateRead) != 0; }, 8000));
  EXPECT_EQ(history->Count, 0) << "the history of the new group";
  // Browsing off again: the history table is emptied.
  e.Kind = vcore::evKeyDown;
  e.Code = 0x44200;
  v->ReceiveEvent(&e);
  EXPECT_FALSE(v->Browsing());
  EXPECT_EQ(history->Count, 0);
  EXPECT_EQ(v->Merger, nullptr);
}

// Print with interval type 1 and 60 seconds: the copy reads the last
// minute of the stored history (the rise and finish written above) and
// prints it; its owner then disposes of it and enables Print again.
TEST_F(AlarmRun, PrintTheLastMinuteThroughAHiddenCopy) {
  CAlarmViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return v->UpperFrame->Table->Count >= 2; }, 5000))
      << "the events of the browsing case";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qk_vi_alarmview_copy_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string pdf = (dir / "copy.pdf").string();
  ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  v->Model.PrintSetup.IntervalType = 1;
  v->Model.PrintSetup.TimeInterval = 60;
  char declared[64] = {};
  const DWORD print = v->GetIdOfName(63, "Print#", false, sizeof declared - 1, declared);
  ASSERT_EQ(print, 0u);
  qk_def::TValue result{};
  char err[256] = {};
  ASSERT_TRUE(v->Invoke(print, nullptr, result, sizeof err - 1, err));
  ASSERT_NE(v->PrintCopy, nullptr) << "the copy";
  CAlarmViewer* copy = v->PrintCopy;
  EXPECT_NE(copy->Model.State & vi_aldlg::kStatePrintCopy, 0u);
  EXPECT_EQ(copy->Model.ListContent & 1u, 0u) << "no icon column in print";
  ASSERT_NE(v->ToolBar, nullptr);
  EXPECT_FALSE(v->ToolBar->IsEnabled(vi_alarmview::kCmdPrint));
  // A second Print while the copy exists does nothing.
  ASSERT_TRUE(v->Invoke(print, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(v->PrintCopy, copy);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return v->PrintCopy == nullptr; }, 8000)) << "the copy printed";
  EXPECT_TRUE(v->ToolBar->IsEnabled(vi_alarmview::kCmdPrint));
  ::unsetenv("QK_PRINT_FILE");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string base = (dir / "copy").string();
  const std::string cmd = "pdftoppm -r 75 -gray -f 1 -l 1 -singlefile -png '" + pdf + "' '" + base + "' 2>/dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  const QImage page = vtest::LoadPng(base + ".png");
  ASSERT_FALSE(page.isNull());
  ExpectGolden("print_copy_page", page, 64, 0.01);
  std::filesystem::remove_all(dir);
}

// A history of its own for the print copy: rises of one element at the
// given times, read at a time and backwards (the copy's reads).
class CStoredMerger : public qk_data::CHistoricalValueMerger {
 public:
  static inline std::vector<double> Times;
  static inline qk_expr::CDataElement* Element = nullptr;
  DWORD Lock() override { return 5; }
  void Unlock(DWORD) override {}
  DWORD GetRangeOfValues(DWORD, qk_data::CMergerValueInfo& info) override {
    if (Times.empty()) return qk_data::ecDBNoData;
    info.PrevUTC = qk_def::CUTC{Times.front(), 0};
    info.NextUTC = qk_def::CUTC{Times.back(), 0};
    return qk_data::ecSuccess;
  }
  DWORD GetValueTime(DWORD, const qk_def::CUTC& time, qk_data::CMergerValueInfo& info) override {
    for (std::size_t i = Times.size(); i-- > 0;)
      if (vchtool::JDDiffMs(Times[i], time.JulianDate) >= 0) return Fill(i, info);
    return qk_data::ecDBNoData;
  }
  DWORD GetPrevValue(DWORD, const qk_expr::TSequentialState& at, qk_data::CMergerValueInfo& info) override {
    return at.Position >= 2 && at.Position <= Times.size() ? Fill(at.Position - 2, info) : qk_data::ecDBNoData;
  }
  DWORD GetNextValue(DWORD, const qk_expr::TSequentialState& at, qk_data::CMergerValueInfo& info) override {
    return at.Position >= 1 && at.Position < Times.size() ? Fill(at.Position, info) : qk_data::ecDBNoData;
  }
  static qk_data::CHistoricalValueMerger* Make() { return new CStoredMerger; }

 private:
  static DWORD Fill(std::size_t i, qk_data::CMergerValueInfo& info) {
    info.AlarmFlags = qk_data::avfSetOff | (1u << qk_expr::aeHighAlarm);
    info.UTC = qk_def::CUTC{Times[i], 0};
    info.SetOffUTC = info.UTC;
    info.PDataElement = Element;
    info.SequentialState.Position = i + 1;  // 0: no position
    return qk_data::ecSuccess;
  }
};

// Print with the user's interval type asks the range in the time interval
// dialog over the viewer, offering the stored history's range. Cancelled,
// the copy closes and nothing is printed; confirmed with a later start,
// only the alarms raised since then are printed.
TEST_F(AlarmRun, PrintAsksTheRangeAndPrintsOnlyTheChosenOne) {
  CAlarmViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->ToolBar, nullptr);
  // Ten rises of tank.high a minute apart, the last half a second into its
  // minute (the dialog shows whole seconds).
  constexpr double kDay = 2461100.5, kMinute = 1.0 / 1440, kHalfSecond = 0.5 / 86400;
  CStoredMerger::Times.clear();
  for (int m = 0; m < 10; ++m) CStoredMerger::Times.push_back(kDay + m * kMinute + (m == 9 ? kHalfSecond : 0.0));
  CStoredMerger::Element = vi_dlg::IdentifyElement(v->PCompiler, "tank.high");
  ASSERT_NE(CStoredMerger::Element, nullptr);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qk_vi_alarmview_asked_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string pdf = (dir / "asked.pdf").string();
  ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  // The cases after this one print with the landed merger and the type they
  // set: both go back however this one ends.
  struct TKeep {
    vi_dlg::CPrintSetup& Setup;
    DWORD Type;
    vi_alarmview::TMergerMaker Maker;
    std::filesystem::path Dir;
    ~TKeep() {
      Setup.IntervalType = Type;
      SetPluginMergerMaker(Maker);
      ::unsetenv("QK_PRINT_FILE");
      std::filesystem::remove_all(Dir);
    }
  } keep{v->Model.PrintSetup, v->Model.PrintSetup.IntervalType, nullptr, dir};
  ASSERT_TRUE(SetPluginMergerMaker(CStoredMerger::Make, &keep.Maker));
  v->Model.PrintSetup.IntervalType = 2;
  view::CNodeView* root = v->DialogOwner();
  ASSERT_NE(root, nullptr);
  auto print = [&] {
    view::CEventHandler::Send(v, vcore::evBroadcast, vi_alarmview::kCmdPrint);
    EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return v->PrintCopy == nullptr; }, 8000)) << "the copy ended";
  };
  // The dialog, modal in the viewer's root view (found among the windows
  // of the root or of the background).
  auto dialog = [&]() -> vi_dlg::CTimeIntervalDialog* {
    if (auto* d = vtest::OpenWindow<vi_dlg::CTimeIntervalDialog>(root)) return d;
    return vtest::OpenWindow<vi_dlg::CTimeIntervalDialog>(nullptr);
  };
  auto inDialog = [&](std::function<void(vi_dlg::CTimeIntervalDialog&)> step) {
    return vtest::RunWithSteps(print, {[&, step] { step(*dialog()); }}, [&] { return dialog() != nullptr; });
  };
  // The stored range offered (the viewer shows UTC: no offset), Print
  // disabled while the copy asks.
  auto offered = [&](vi_dlg::CTimeIntervalDialog& d) {
    EXPECT_EQ(d.WinTitle(), "Časový interval"_cz);
    EXPECT_FALSE(v->ToolBar->IsEnabled(vi_alarmview::kCmdPrint));
    EXPECT_EQ(vchtool::JDDiffMs(d.From.GetValue(), kDay), 0);
    EXPECT_EQ(vchtool::JDDiffMs(d.To.GetValue(), kDay + 9 * kMinute), 0);
  };
  // Cancelled: closed without printing.
  std::size_t ran = inDialog([&](vi_dlg::CTimeIntervalDialog& d) {
    offered(d);
    vtest::KeyPress(&d, vcore::VK_ESCAPE, 27);
  });
  EXPECT_EQ(ran, 1u);
  EXPECT_EQ(v->PrintCopy, nullptr);
  EXPECT_TRUE(v->ToolBar->IsEnabled(vi_alarmview::kCmdPrint));
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "nothing printed";
  // Confirmed from the seventh minute on, up to the end offered: the last
  // four rises (the newest one too, though the end shown is its second).
  ran = inDialog([&](vi_dlg::CTimeIntervalDialog& d) {
    offered(d);
    d.From.SetValue(kDay + 6 * kMinute);
    vtest::KeyPress(&d, vcore::VK_RETURN, '\r');
  });
  EXPECT_EQ(ran, 1u);
  EXPECT_TRUE(v->ToolBar->IsEnabled(vi_alarmview::kCmdPrint));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string text = (dir / "asked.txt").string();
  ASSERT_EQ(0, std::system(("pdftotext -layout '" + pdf + "' '" + text + "' 2>/dev/null").c_str()));
  std::size_t rows = 0;
  {
    std::ifstream in(text);
    for (std::string line; std::getline(in, line);) rows += line.find("tank.high") != std::string::npos;
  }
  EXPECT_EQ(rows, 4u) << "the rises from the chosen start on";
}

// A merger whose range query fails at once, or answers later.
class CFailingMerger : public qk_data::CHistoricalValueMerger {
 public:
  static inline DWORD RangeCode = 0xE0000001;
  DWORD Lock() override { return 3; }
  void Unlock(DWORD) override {}
  DWORD GetRangeOfValues(DWORD, qk_data::CMergerValueInfo&) override { return RangeCode; }
  static qk_data::CHistoricalValueMerger* Make() { return new CFailingMerger; }
};

TEST_F(AlarmRun, APrintCopyThatMeetsAnErrorIsClosedAndPrintComesBack) {
  CAlarmViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->ToolBar, nullptr);
  vi_alarmview::TMergerMaker previous = nullptr;
  ASSERT_TRUE(SetPluginMergerMaker(CFailingMerger::Make, &previous)) << "the running viewer's merger";
  // Failed at once, and failed in a late answer; asked for with an
  // orientation (Print with an argument) or without.
  struct TCopyCase {
    DWORD code;
    bool oriented;
    std::uint8_t landscape;
  };
  for (const TCopyCase& k : {TCopyCase{0xE0000001, false, 1}, TCopyCase{qk_data::ecDBPending, true, 1},
                             TCopyCase{0xE0000001, true, 0}}) {
    const DWORD code = k.code;
    SCOPED_TRACE(::testing::Message() << code << (k.oriented ? " oriented" : ""));
    CFailingMerger::RangeCode = code;
    v->Model.Landscape = k.landscape;
    if (k.oriented)
      v->Model.State |= vi_aldlg::kStatePrintOrientation;
    else
      v->Model.State &= ~vi_aldlg::kStatePrintOrientation;
    view::CEventHandler::Send(v, vcore::evBroadcast, vi_alarmview::kCmdPrint);
    CAlarmViewer* copy = v->PrintCopy;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(v->Model.State & vi_aldlg::kStatePrintOrientation, 0u) << "the request is the copy's";
    // Off the visible area at the viewer's size, its history table the
    // printing one: marked, at least 100 rows (a history table's buffer
    // never shrinks below what its window asked), reporting to the viewer,
    // with page parameters of the asked orientation only when one was asked.
    EXPECT_EQ(copy->Rect.x, -v->Rect.w);
    EXPECT_EQ(copy->Rect.y, -v->Rect.h);
    EXPECT_EQ(copy->Rect.w, v->Rect.w);
    EXPECT_EQ(copy->Rect.h, v->Rect.h);
    ASSERT_NE(copy->LowerFrame, nullptr);
    ASSERT_NE(copy->LowerFrame->Table, nullptr);
    const vi_alarmview::CAlarmSheet& table = *copy->LowerFrame->Table;
    EXPECT_NE(table.TableFlags & vi_alarmview::kTableFrameMark, 0u);
    EXPECT_GE(table.Capacity, 100);
    EXPECT_EQ(copy->LowerFrame->Receiver, v);
    if (k.oriented) {
      ASSERT_NE(table.PrintParam, nullptr);
      EXPECT_EQ((table.PrintParam->Options & vgr::poLandscape) != 0, k.landscape != 0);
    } else {
      EXPECT_EQ(table.PrintParam, nullptr);
    }
    if (code == qk_data::ecDBPending) {
      ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return copy->AwaitedKind == vi_alarmview::akRange; }, 3000));
      EXPECT_NE(v->PrintCopy, nullptr) << "waiting for the answer";
      qk_data::TMergerNotifyRecord n;
      n.Result = 0xE0000002;
      copy->StartDENotifying(vi_alarmview::akRange, true, &n);
    }
    EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return v->PrintCopy == nullptr; }, 5000)) << "closed by its owner";
    EXPECT_TRUE(v->ToolBar->IsEnabled(vi_alarmview::kCmdPrint));
    EXPECT_FALSE(v->PrintCopyOpen);
  }
  SetPluginMergerMaker(previous);
}

// A viewer of the test program on the running application's compiler,
// named like the application's one, that keeps what it logs.
class CLoggingViewer : public CAlarmViewer {
 public:
  std::vector<std::string> Log;
  void AddLogMessage(DWORD, bool, DWORD high, const char* text) override {
    Log.push_back(w32::Cp1250ToUtf8(std::string(text, ::strnlen(text, high + 1))));
  }
};

TEST_F(AlarmRun, SettingsAreSavedAsTheGoldenFileAndLoadedIntoACopy) {
  CAlarmViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  const std::string path = v->SettingsPath(true);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(std::filesystem::path(path).extension(), ".qks");
  std::filesystem::remove(path);
  v->Model.ShowEvents = vi_aldlg::kShowRise | vi_aldlg::kShowConfirm | vi_aldlg::kShowConfirmGroup;
  v->Model.Content = vi_aldlg::kContentToolBar | vi_aldlg::kContentHistory;
  v->Model.PrintSetup.IntervalType = 0;
  ASSERT_TRUE(v->SaveSettings());
  EXPECT_EQ(std::filesystem::path(path).parent_path(), gHost->RunDir) << "beside the application";
  const std::string saved = vi_basic_test::ReadFile(path);
  const std::string golden = vi_basic_test::FixturePath("golden/viewer_run.qks");
  if (std::getenv("QK_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary) << saved;
  }
  EXPECT_EQ(saved, vi_basic_test::ReadFile(golden)) << saved;
  v->Model.Content = vi_aldlg::kContentToolBar;

  // A hand-written section: unknown keys, repeated columns, an index
  // outside its array, a word for the time zone other than locale.
  {
    std::ofstream out(path, std::ios::binary);
    out << "[av]\r\n"
           "  content = tool_bar, history, nonsense\r\n"
           "  colour = red\r\n"
           "  list_content = time, icon, time, nonsense, name\r\n"
           "  show_events = confirm\r\n"
           "  table_type = aggregate\r\n"
           "  sort_order = descend\r\n"
           "  time_zone = UTC\r\n"
           "  data_group = zasoby\r\n"
           "    item = levels[99], 0.0, osa\r\n"
           "    item = levels[2], 0.00, osa\r\n"
           "    item = tank.high, , \r\n"
           "  end_data_group\r\n"
           "  active_group = zasoby\r\n";
  }
  CLoggingViewer l;
  l.PCompiler = v->PCompiler;
  l.PRed = v->PRed;
  l.Name = v->Name;
  l.InitInstrument();
  l.Model.Engine = v->PCompiler;
  vi_aldlg::CAlarmViewerModel* copy = l.Model.Clone();
  ASSERT_TRUE(l.LoadSettings(*copy));
  EXPECT_EQ(copy->Content, vi_aldlg::kContentToolBar | vi_aldlg::kContentHistory);
  EXPECT_EQ(copy->ListLayout[0], vi_aldlg::kColTime);
  EXPECT_EQ(copy->ListLayout[1], vi_aldlg::kColIcon);
  EXPECT_EQ(copy->ListLayout[2], vi_aldlg::kColName) << "repeated and unknown names dropped";
  EXPECT_EQ(copy->ListLayout[3], -1);
  EXPECT_EQ(copy->ShowEvents, 12u);
  EXPECT_EQ(copy->TableType, vi_aldlg::kTableAggregate);
  EXPECT_EQ(copy->SortOrder, vi_aldlg::kSortDescending);
  EXPECT_EQ(copy->TimeZone, 1u);
  ASSERT_EQ(l.Log.size(), 1u);
  EXPECT_EQ(l.Log[0], "levels: Index do pole mimo definovamý rozsah");
  vchart::CDataGroup* g = copy->Groups.GroupAt(copy->ActiveGroup);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->Name, "zasoby");
  ASSERT_NE(g->Items, nullptr);
  ASSERT_EQ(g->Items->count, 2u);
  EXPECT_EQ(vchart::ItemOf(g->Items->first)->ArrayIndex, 2);
  EXPECT_STREQ(vchart::ItemOf(g->Items->first)->Mask, "0.00");
  EXPECT_STREQ(vchart::ItemOf(g->Items->first)->AxisName, "osa");
  // Taken over: the tool bar stays, the table type and groups change.
  l.ApplyModel(copy);
  EXPECT_NE(l.ToolBar, nullptr);
  EXPECT_EQ(l.Model.TableType, vi_aldlg::kTableAggregate);
  EXPECT_STREQ(l.Model.ActiveGroupName, "zasoby");
  EXPECT_NE(l.Model.Groups.GroupAt(l.Model.ActiveGroup), nullptr);
  // A missing section is logged.
  l.Log.clear();
  std::strcpy(l.Name.Text, "missing");
  vi_aldlg::CAlarmViewerModel* other = l.Model.Clone();
  EXPECT_FALSE(l.LoadSettings(*other));
  vi_alarmview::DisposeSettingsModel(other);
  ASSERT_EQ(l.Log.size(), 1u);
  EXPECT_EQ(l.Log[0], "missing: Načítání nastavení - nenalezen záznam o přístroji.");
  l.Done();
  std::filesystem::remove(path);
}

TEST_F(AlarmRun, SavingWithoutAFileToWriteAnswersFalse) {
  // A viewer compiled from a text in memory has no file beside it.
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(ViewerApplication("    content = tool_bar;\n"))) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->SaveSettings());
  CLoggingViewer none;
  EXPECT_FALSE(none.SaveSettings()) << "no expression engine before compilation";
}

// --- The alarm list and group dialog on the running viewer --------------------------------

using vi_alarmview::CAlarmListDialog;
using vi_aldlg::CCheckTreeItem;

// The element item of the dialog's tree by its section and name.
CCheckTreeItem* DialogItem(CAlarmListDialog& d, const std::string& section, const std::string& element) {
  vi_alarmview::CElementTreeView* tree = d.Pane.Tree;
  for (vlist::CListElem* s = tree->Items != nullptr ? tree->Items->first : nullptr; s != nullptr; s = s->next) {
    auto* si = vi_aldlg::CheckItemOf(s);
    if (si->Text != section) continue;
    if (element.empty()) return si;
    for (vlist::CListElem* e = si->HasChildren() ? si->Children->first : nullptr; e != nullptr; e = e->next)
      if (vi_aldlg::CheckItemOf(e)->Text == element) return vi_aldlg::CheckItemOf(e);
  }
  return nullptr;
}

// The blank key on an item of the tree.
void BlankOn(CAlarmListDialog& d, CCheckTreeItem* item) {
  vi_aldlg::CCheckTreeView* view = d.Pane.Tree->Tree();
  view->SelectItem(item);
  vcore::TEvent e;
  e.Kind = vcore::evKeyDown;
  e.Code = (vcore::VK_SPACE << 8) | ' ';
  view->ReceiveEvent(&e);
}

void EndDialog(CAlarmListDialog& d, std::uint32_t command) {
  ASSERT_TRUE(vtest::ClickOn(d, command == vcore::cmOK ? static_cast<view::CView&>(d.OK) : d.Cancel));
}

vchart::CGroupItem* GroupEntry(CAlarmViewer* v, DWORD group, const char* name) {
  vchart::CGroupItem* entry = nullptr;
  return v->Model.Groups.FindItem(group, name, 0, entry) ? entry : nullptr;
}

TEST_F(AlarmRun, TheGroupsDialogKeepsAnUncheckedEntryAndCancelChangesNothing) {
  CAlarmViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  // The fixture's tool content offers neither dialog.
  const DWORD tools = v->Model.ToolContent;
  v->Model.ToolContent |= vi_aldlg::kToolEditGroups;
  v->SetActiveGroup(1);
  ASSERT_EQ(v->Model.ActiveGroup, 1u);
  ASSERT_NE(GroupEntry(v, 1, "tank.low"), nullptr);
  vchtool::SetText(GroupEntry(v, 1, "tank.low")->Mask, "0.0");
  const auto command = [&](DWORD code) { view::CEventHandler::Send(v, vcore::evBroadcast, code); };
  // OK after unchecking tank.low: the entry stays, disabled, with its mask.
  std::size_t ran = vtest::RunWithSteps<CAlarmListDialog>(
      [&] { command(vi_alarmview::kCmdEditGroups); },
      {[](CAlarmListDialog& d) {
         EXPECT_EQ(w32::Cp1250ToUtf8(d.WinTitle()), "Skupiny");
         ASSERT_NE(d.Pane.GroupBox, nullptr);
         EXPECT_EQ(d.Pane.GroupBox->GetSelIndex(), 1);
         CCheckTreeItem* high = DialogItem(d, "tank", "high");
         CCheckTreeItem* low = DialogItem(d, "tank", "low");
         ASSERT_NE(high, nullptr);
         ASSERT_NE(low, nullptr);
         EXPECT_TRUE(high->IsChecked());
         EXPECT_TRUE(low->IsChecked());
         EXPECT_FALSE(DialogItem(d, "pump", "dry")->IsChecked()) << "not in group 1";
         // The blank key on a section does nothing.
         CCheckTreeItem* section = DialogItem(d, "tank", "");
         const DWORD state = section->State;
         BlankOn(d, section);
         EXPECT_EQ(section->State & vi_aldlg::kItemChecked, state & vi_aldlg::kItemChecked);
         EXPECT_TRUE(d.Pane.MaskBox->IsDisabled()) << "no mask for a section";
         BlankOn(d, low);
         EXPECT_FALSE(low->IsChecked());
       },
       [](CAlarmListDialog& d) { EndDialog(d, vcore::cmOK); }});
  EXPECT_EQ(ran, 2u);
  ASSERT_NE(GroupEntry(v, 1, "tank.low"), nullptr) << "an unchecked entry stays";
  EXPECT_EQ(GroupEntry(v, 1, "tank.low")->Visible, 0);
  EXPECT_EQ(GroupEntry(v, 1, "tank.high")->Visible, 1);
  // Checked again it takes its entry back, mask and all.
  ran = vtest::RunWithSteps<CAlarmListDialog>(
      [&] { command(vi_alarmview::kCmdEditGroups); },
      {[](CAlarmListDialog& d) {
         CCheckTreeItem* low = DialogItem(d, "tank", "low");
         ASSERT_NE(low, nullptr);
         EXPECT_FALSE(low->IsChecked()) << "a disabled entry shows unchecked";
         BlankOn(d, low);
         EXPECT_TRUE(low->IsChecked());
       },
       [](CAlarmListDialog& d) { EndDialog(d, vcore::cmOK); }});
  EXPECT_EQ(ran, 2u);
  ASSERT_NE(GroupEntry(v, 1, "tank.low"), nullptr);
  EXPECT_EQ(GroupEntry(v, 1, "tank.low")->Visible, 1);
  EXPECT_STREQ(GroupEntry(v, 1, "tank.low")->Mask, "0.0");
  EXPECT_EQ(v->Model.Groups.GroupAt(1)->Items->count, 2u) << "no second entry";
  // Another group chosen in the dialog keeps the marks of the first in the
  // copy; Cancel changes nothing of the viewer's.
  ran = vtest::RunWithSteps<CAlarmListDialog>(
      [&] { command(vi_alarmview::kCmdEditGroups); },
      {[](CAlarmListDialog& d) {
         BlankOn(d, DialogItem(d, "tank", "high"));
         d.Pane.GroupBox->SetSelIndex(2);
         vcore::TEvent e;
         e.Kind = vcore::evCommand;
         e.Code = vcont::ncSelectionConfirmed;
         e.Data = d.Pane.GroupBox;
         d.Pane.ReceiveEvent(&e);
         EXPECT_EQ(d.Pane.Model->ActiveGroup, 2u);
         EXPECT_TRUE(DialogItem(d, "pump", "dry")->IsChecked()) << "the marks of group 2";
         EXPECT_FALSE(DialogItem(d, "tank", "high")->IsChecked());
         vchart::CDataGroup* first = d.Pane.Model->Groups.GroupAt(1);
         ASSERT_NE(first->Items, nullptr);
         ASSERT_EQ(first->Items->count, 1u) << "the copy's group 1 holds what stayed checked";
         EXPECT_STREQ(vchart::ItemOf(first->Items->first)->Name, "tank.low");
       },
       [](CAlarmListDialog& d) { EndDialog(d, vcore::cmCancel); }});
  EXPECT_EQ(ran, 2u);
  EXPECT_EQ(v->Model.ActiveGroup, 1u);
  EXPECT_EQ(v->Model.Groups.GroupAt(1)->Items->count, 2u);
  EXPECT_EQ(GroupEntry(v, 1, "tank.high")->Visible, 1);
  // Without the tool content bit the command opens nothing.
  v->Model.ToolContent = tools;
  ran = vtest::RunWithSteps<CAlarmListDialog>([&] { command(vi_alarmview::kCmdEditGroups); },
                                              {[](CAlarmListDialog& d) { EndDialog(d, vcore::cmCancel); }});
  EXPECT_EQ(ran, 0u);
}

TEST_F(AlarmRun, TheAlarmListDialogAppliesToTheRunningViewer) {
  CAlarmViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  const DWORD tools = v->Model.ToolContent;
  v->Model.ToolContent |= vi_aldlg::kToolEditAlarmList;
  v->SetActiveGroup(2);
  vi_alarmview::CAlarmListItem* item = nullptr;
  ASSERT_TRUE(vi_alarmview::FindAlarmListItem(v->Model.AlarmList, 8, "pump.dry", item));
  const std::size_t ran = vtest::RunWithSteps<CAlarmListDialog>(
      [&] { view::CEventHandler::Send(v, vcore::evBroadcast, vi_alarmview::kCmdEditAlarmList); },
      {[](CAlarmListDialog& d) {
         EXPECT_EQ(w32::Cp1250ToUtf8(d.WinTitle()), "Seznam alarmů");
         EXPECT_EQ(d.Pane.GroupBox, nullptr);
         CCheckTreeItem* dry = DialogItem(d, "pump", "dry");
         ASSERT_NE(dry, nullptr);
         EXPECT_TRUE(dry->IsChecked());
         BlankOn(d, dry);
         EXPECT_FALSE(dry->IsChecked());
         vtest::PumpOnce();
         ExpectGolden("alarm_list_dialog", vtest::WindowImage(&d), vi_basic_test::kTextChannelDiff,
                             vi_basic_test::kTextShare);
       },
       [](CAlarmListDialog& d) { EndDialog(d, vcore::cmOK); }});
  EXPECT_EQ(ran, 2u);
  EXPECT_FALSE(vi_alarmview::FindAlarmListItem(v->Model.AlarmList, 8, "pump.dry", item)) << "left the alarm list";
  EXPECT_EQ(GroupEntry(v, 2, "pump.dry"), nullptr) << "and every group";
  EXPECT_TRUE(vi_alarmview::FindAlarmListItem(v->Model.AlarmList, 9, "tank.high", item));
  EXPECT_NE(item->ReceiverId, vi_alarmview::kNoAlarmReceiver) << "the kept elements registered again";
  v->Model.ToolContent = tools;
}

}  // namespace
}  // namespace vi_alarmview_test
