// The viewer's event handling on the real framework: the deferred command
// channel before and after Run, the key table and the focus order, the
// commands queued while a history read runs and run when it ends, the
// pending list's coalescing, and the pop-up menu by the tool content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "vi_aldlg/content.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/menu.h"
#include "vi_alrm_/icons.h"
#include "vchart/label.h"
#include "viewer_host.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::CAlarmViewer;
namespace va = vi_alarmview;
namespace vm = vi_aldlg;

// A viewer that notes the commands reaching it.
class CNotingViewer : public CAlarmViewer {
 public:
  std::vector<DWORD> Commands;
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0) Commands.push_back(event->Code);
    CAlarmViewer::ReceiveEvent(event);
  }
};

class AlarmEvents : public CAlarmPluginSuite {
 protected:
  void SetUp() override {
    // The test program holds the plug-in's icons.
    vi_alrm_::SetIconModule(nullptr);
    vi_alrm_::LoadIcons();
    V = new CNotingViewer;
    V->InitInstrument();
    for (view::CView* p : {static_cast<view::CView*>(V->UpperFrame), static_cast<view::CView*>(V->LowerFrame)})
      p->State &= ~view::sfSelected;
    V->Commands.clear();
  }
  void TearDown() override {
    V->Done();
    delete V;
  }
  // A key event through the viewer: the command it became (0: none).
  DWORD KeyCommand(DWORD key) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = key;
    return V->TranslateKey(e) ? e.Code : 0;
  }
  CNotingViewer* V = nullptr;
};

TEST_F(AlarmEvents, APostedCommandRunsAtOnceBeforeRunAndFromTheIdleEventAfter) {
  // No receiver window yet: inside the posting call.
  V->PostCommand(V, vcore::evBroadcast, va::kCmdReadAgain);
  ASSERT_EQ(V->Commands.size(), 1u);
  EXPECT_EQ(V->Commands[0], va::kCmdReadAgain);
  // A command outside the deferred table is sent at once as well.
  V->Receiver.CreatePeerWindow();
  ASSERT_NE(V->Receiver.GetHWnd(), nullptr);
  V->Model.Running = 1;
  V->PostCommand(V, vcore::evBroadcast, va::kCmdRunPending);
  EXPECT_EQ(V->Commands.size(), 2u);
  // A deferred one waits until the framework is idle.
  V->PostCommand(V, vcore::evBroadcast, va::kCmdReadAgain);
  EXPECT_EQ(V->Commands.size(), 2u) << "not inside the posting handler";
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return V->Commands.size() == 3; }, 3000));
  ASSERT_EQ(V->Commands.size(), 3u);
  EXPECT_EQ(V->Commands[2], va::kCmdReadAgain);
  // The model stopped: a message that comes late runs nothing.
  V->PostCommand(V, vcore::evBroadcast, va::kCmdReadAgain);
  V->Model.Running = 0;
  // Nothing may come: a bounded window, idle rounds that would deliver it.
  vi_basic_test::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(V->Commands.size(), 3u);
  V->Receiver.DeletePeerWindow();
}

TEST_F(AlarmEvents, TheDeferredTablePairsCommandsAndMessages) {
  const DWORD pairs[][2] = {{1228, 3049}, {1223, 3050}, {1224, 3052}, {1225, 3053}, {1113, 3056},
                            {2007, 3057}, {1230, 3058}, {1145, 3059}, {1144, 3060}, {1143, 3061},
                            {1231, 3062}, {1232, 3063}, {1193, 3064}, {1219, 3065}};
  for (const auto& p : pairs) {
    EXPECT_EQ(va::DeferredMessageOf(p[0]), p[1]) << p[0];
    EXPECT_EQ(va::DeferredCommandOf(p[1]), p[0]) << p[1];
  }
  EXPECT_EQ(va::DeferredMessageOf(1206), 0u);
  EXPECT_EQ(va::DeferredCommandOf(3051), 0u);
}

TEST_F(AlarmEvents, KeysBecomeCommands) {
  const DWORD keys[][2] = {
      {0x43100, 1191}, {0x46100, 1191}, {0x43200, 1190}, {0x46300, 1192}, {0x44100, 1197}, {0x44200, 1193},
      {0x44300, 1194}, {0x44F00, 1205}, {0x45300, 1207}, {0x45400, 1204}, {0x45600, 1206}, {0x45800, 2000},
      {0x47000, 1171}, {0x26B00, 1168}, {0x26D00, 1169}, {0x20D0A, 1195}, {0x0D0D, 1194},  {0x2100, 1214},
      {0x2200, 1215},  {0x2300, 1213},  {0x2400, 1212},  {0x2600, 1216},  {0x2800, 1217},
      {0x20007, 1167}, {0x20013, 1198}, {0x20014, 1152},  // Ctrl+G, Ctrl+S, Ctrl+T
      {0x43131, 1191}, {0x44262, 1193},                   // with the character a keyboard gives with Alt
      {0x25010, 0},    {0x4100, 0},                       // Ctrl+P is the frames'; a plain key stays a key
  };
  for (const auto& k : keys) EXPECT_EQ(KeyCommand(k[0]), k[1]) << std::hex << k[0];
  // Alt+G: the group change dialog, or the groups editor with edit_groups.
  V->Model.ToolContent = vm::kToolChangeGroup;
  EXPECT_EQ(KeyCommand(0x44700), va::kCmdChooseGroup);
  V->Model.ToolContent = vm::kToolChangeGroup | vm::kToolEditGroups;
  EXPECT_EQ(KeyCommand(0x44700), va::kCmdEditGroups);
}

TEST_F(AlarmEvents, TheHistoryStripGivesTheNavigationCommands) {
  ASSERT_NE(V->LowerFrame, nullptr);
  ASSERT_NE(V->LowerFrame->Buttons, nullptr);
  const DWORD commands[] = {1212, 1214, 1216, 1217, 1215, 1213};
  for (INT i = 0; i < vi_dlg::kTableButtons; ++i) EXPECT_EQ(V->LowerFrame->Buttons->Buttons[i].Command, commands[i]);
  // A button's command reaches the viewer through its frame.
  view::CEventHandler::Send(V->LowerFrame, vcore::evCommand, V->LowerFrame->Buttons->Buttons[0].Command);
  ASSERT_FALSE(V->Commands.empty());
  EXPECT_EQ(V->Commands.back(), 1212u);
}

TEST_F(AlarmEvents, TabFollowsTheFocusOrder) {
  EXPECT_EQ(KeyCommand(0x0909), 0u) << "no focused pane";
  ASSERT_NE(V->LowerFrame, nullptr);
  V->LowerFrame->State |= view::sfSelected;
  V->Model.Content = vm::kContentToolBar;
  EXPECT_EQ(KeyCommand(0x0909), va::kCmdFocusCombo) << "with a tool bar, even when not browsing";
  V->Model.Content = 0;
  EXPECT_EQ(KeyCommand(0x0909), va::kCmdFocusUpperFrame);
  EXPECT_EQ(KeyCommand(0x10909), va::kCmdFocusUpperFrame);
  V->LowerFrame->State &= ~view::sfSelected;
  V->UpperFrame->State |= view::sfSelected;
  V->Model.Browsing = 1;
  EXPECT_EQ(KeyCommand(0x0909), va::kCmdFocusLowerFrame);
  V->Model.Browsing = 0;
  EXPECT_EQ(KeyCommand(0x0909), va::kCmdFocusUpperFrame);
  // Shift+Tab from the upper frame without trees shown: to the combo box
  // only while browsing with a tool bar, else to the history while
  // browsing, else to the upper frame.
  struct TBackCase {
    DWORD Content, Browsing, Command;
  };
  const TBackCase back[] = {{vm::kContentToolBar, 1, va::kCmdFocusCombo},
                            {0, 1, va::kCmdFocusLowerFrame},
                            {vm::kContentToolBar, 0, va::kCmdFocusUpperFrame},
                            {0, 0, va::kCmdFocusUpperFrame}};
  for (const TBackCase& b : back) {
    V->Model.Content = b.Content;
    V->Model.Browsing = b.Browsing;
    EXPECT_EQ(KeyCommand(0x10909), b.Command) << "content " << b.Content << " browsing " << b.Browsing;
  }
  V->Model.Content = 0;
  V->Model.Browsing = 0;
  // The focus command moves the selection.
  V->UpperFrame->State &= ~view::sfSelected;
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdFocusLowerFrame);
  EXPECT_TRUE(V->LowerFrame->IsSelected());
  EXPECT_FALSE(V->UpperFrame->IsSelected());
}

TEST_F(AlarmEvents, ToolCommandsToggleTheirStateAndTools) {
  ASSERT_NE(V->ToolBar, nullptr);
  ASSERT_TRUE(V->ToolBar->IsChecked(va::kCmdShowRise)) << "rise shown by default";
  vcore::TEvent e;
  e.Kind = vcore::evKeyDown;
  e.Code = 0x43100;  // Alt+1
  V->ReceiveEvent(&e);
  EXPECT_EQ(V->Model.ShowEvents & vm::kShowRise, 0u);
  EXPECT_FALSE(V->ToolBar->IsChecked(va::kCmdShowRise));
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdShowConfirm);
  EXPECT_EQ(V->Model.ShowEvents, vm::kShowFinish) << "confirm and confirm_group go together";
  // The table type: the tool's icon follows, the event tools are disabled.
  ASSERT_NE(V->TableTypeTool, nullptr);
  const vgr::TIcon listIcon = V->TableTypeTool->Icon;
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdTableType);
  EXPECT_EQ(V->Model.TableType, vm::kTableAggregate);
  EXPECT_NE(V->TableTypeTool->Icon, listIcon);
  EXPECT_FALSE(V->ToolBar->IsEnabled(va::kCmdShowRise));
  ASSERT_NE(V->UpperFrame->Table, nullptr) << "the tables were made anew";
  // Alt+O: the tool bar goes and the tables take the top.
  e.Kind = vcore::evKeyDown;
  e.Code = 0x44F00;
  V->ReceiveEvent(&e);
  EXPECT_EQ(V->ToolBar, nullptr);
  EXPECT_EQ(V->MainSplitter->Rect.y, 0);
  // Without the tool content bit a command changes nothing.
  V->Model.ToolContent = 0;
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdSortOrder);
  EXPECT_EQ(V->Model.SortOrder, vm::kSortAscending);
}

TEST_F(AlarmEvents, CommandsDuringAReadAreQueuedAndRunWhenItEnds) {
  DWORD position = 0;
  V->Initialize(position, 0, nullptr);
  // A read runs: browsing, not yet read.
  V->Model.Browsing = 1;
  V->ReadState = va::kReadStateBusy;
  ASSERT_FALSE(V->CanRunNow());
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdTableType);
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdTableType);
  EXPECT_EQ(V->Model.TableType, vm::kTableList) << "queued, not applied";
  ASSERT_NE(V->Pending, nullptr);
  EXPECT_EQ(V->Pending->Size(), 1u) << "a toggle asked for twice during one read is queued once";
  // The read fails: it ends, and what was queued runs.
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdReadFailed);
  EXPECT_EQ(V->ReadState & va::kReadStateBusy, 0u);
  EXPECT_EQ(V->Model.HistoryState[0], vm::kHistoryIdle);
  EXPECT_EQ(V->Model.TableType, vm::kTableAggregate);
  EXPECT_TRUE(V->Pending->Empty());
  V->Model.Browsing = 0;
}

// A merger that answers from scripts: each call takes the next code of its
// script (the last code stays); a range answer gives a range of a day.
class CScriptedMerger : public qk_data::CHistoricalValueMerger {
 public:
  static inline std::vector<DWORD> RangeCodes, TimeCodes;
  static inline int Made = 0;
  DWORD Lock() override { return 7; }
  void Unlock(DWORD) override {}
  DWORD GetRangeOfValues(DWORD, qk_data::CMergerValueInfo& info) override {
    const DWORD code = Next(RangeCodes, qk_data::ecSuccess);
    info.PrevUTC = qk_def::CUTC{2461000.0, 0};
    info.NextUTC = qk_def::CUTC{2461001.0, 0};
    return code;
  }
  DWORD GetValueTime(DWORD, const qk_def::CUTC&, qk_data::CMergerValueInfo&) override {
    return Next(TimeCodes, qk_data::ecDBNoData);
  }
  DWORD GetPrevValue(DWORD, const qk_expr::TSequentialState&, qk_data::CMergerValueInfo&) override {
    return qk_data::ecDBNoData;
  }
  DWORD GetNextValue(DWORD, const qk_expr::TSequentialState&, qk_data::CMergerValueInfo&) override {
    return qk_data::ecDBNoData;
  }
  static qk_data::CHistoricalValueMerger* Make() {
    ++Made;
    return new CScriptedMerger;
  }

 private:
  static DWORD Next(std::vector<DWORD>& script, DWORD otherwise) {
    if (script.empty()) return otherwise;
    const DWORD code = script.front();
    if (script.size() > 1) script.erase(script.begin());
    return code;
  }
};

qk_data::TMergerNotifyRecord Answer(DWORD code) {
  qk_data::TMergerNotifyRecord n;
  n.Result = code;
  n.From = qk_def::CUTC{2461000.5, 0};
  n.To = qk_def::CUTC{2461000.75, 0};
  return n;
}

TEST_F(AlarmEvents, TheReadingProtocolAgainstPendingLateAndLostAnswers) {
  DWORD position = 0;
  V->Initialize(position, 0, nullptr);
  const va::TMergerMaker previous = va::SetMergerMaker(CScriptedMerger::Make);
  CScriptedMerger::RangeCodes = {qk_data::ecDBPending, qk_data::ecSuccess};
  CScriptedMerger::TimeCodes = {qk_data::ecDBPendingAndError, qk_data::ecDBNoData};
  CScriptedMerger::Made = 0;
  // Browse: the range query waits for its answer.
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdBrowse);
  EXPECT_TRUE(V->Browsing());
  EXPECT_EQ(V->AwaitedKind, va::akRange);
  EXPECT_NE(V->LoadingNotice, nullptr) << "the loading notice while waiting";
  EXPECT_FALSE(V->CanRunNow());
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdTableType);
  EXPECT_EQ(V->Pending->Size(), 1u) << "queued while the read runs";
  // An answer of the other kind with code 0 is ignored.
  qk_data::TMergerNotifyRecord n = Answer(qk_data::ecSuccess);
  V->StartDENotifying(va::akValue, true, &n);
  EXPECT_EQ(V->AwaitedKind, va::akRange);
  EXPECT_EQ(V->LostNotice, nullptr);
  // The range arrives; the read goes on to the newest page, whose answer
  // is pending with an error mark: the blinking notice.
  n = Answer(qk_data::ecSuccess);
  V->StartDENotifying(va::akRange, true, &n);
  ASSERT_NE(V->LostNotice, nullptr);
  EXPECT_EQ(w32::Cp1250ToUtf8(V->LostNotice->Text), "Chyba databáze - ztráta spojení");
  EXPECT_EQ(V->Model.RangeEnd.JulianDate, 2461000.75);
  EXPECT_EQ(V->AwaitedKind, va::akValue);
  EXPECT_EQ(V->PendingOperation, va::poAtTime);
  const bool inverted = V->LostNotice->Inverted != 0;
  vcore::TEvent tick;
  tick.Kind = vcore::evTimer;
  V->ReceiveEvent(&tick);
  EXPECT_NE(V->LostNotice->Inverted != 0, inverted) << "the notice blinks on the timer";
  // A late failure: the read ends, and the queued table type is applied,
  // which opens the history again; that range query succeeds, and a plain
  // success removes the notice.
  n = Answer(0xE0000001);
  V->StartDENotifying(va::akValue, true, &n);
  EXPECT_EQ(V->Model.HistoryState[0], vm::kHistoryIdle);
  EXPECT_EQ(V->Model.TableType, vm::kTableAggregate) << "the queued command ran after the failed read";
  EXPECT_TRUE(V->Pending->Empty());
  EXPECT_EQ(V->ReadState & va::kReadStateBusy, 0u);
  EXPECT_EQ(V->PendingOperation, va::poNone);
  EXPECT_EQ(V->LostNotice, nullptr) << "removed by the next success";
  EXPECT_NE(V->ReadState & va::kReadStateRead, 0u) << "the reopened history was read";
  EXPECT_EQ(V->LoadingNotice, nullptr);
  EXPECT_EQ(CScriptedMerger::Made, 2);
  // A success with an error mark shows the notice and reads as success; a
  // plain one removes it.
  DWORD code = qk_data::ecSuccessAndError;
  V->TranslateResult(code);
  EXPECT_EQ(code, qk_data::ecSuccess);
  EXPECT_NE(V->LostNotice, nullptr);
  code = qk_data::ecDBTimeOut;
  V->TranslateResult(code);
  EXPECT_EQ(code, qk_data::ecDBTimeOut);
  EXPECT_NE(V->LostNotice, nullptr) << "a time-out changes nothing";
  code = qk_data::ecSuccess;
  V->TranslateResult(code);
  EXPECT_EQ(V->LostNotice, nullptr);
  // Confirming the group (1196) or the shown alarms (1197) reads the
  // history shown again, through a merger of its own.
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdConfirmGroup);
  EXPECT_EQ(CScriptedMerger::Made, 3);
  EXPECT_NE(V->ReadState & va::kReadStateRead, 0u);
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdConfirmShown);
  EXPECT_EQ(CScriptedMerger::Made, 4);
  // Browsing off.
  view::CEventHandler::Send(V, vcore::evBroadcast, va::kCmdBrowse);
  EXPECT_FALSE(V->Browsing());
  EXPECT_EQ(V->Merger, nullptr);
  va::SetMergerMaker(previous);
}

TEST(AlarmPendingList, KindsAreQueuedAndCoalescedByTheirRules) {
  va::CPendingCommands p;
  p.Queue(va::pkTableType, 0);
  p.QueueName(va::pkAddElement, "a");
  p.Queue(va::pkGroup, 2);
  p.Queue(va::pkSortOrder, 0);
  p.Queue(va::pkGroup, 3);
  p.Queue(va::pkTableType, 1);
  p.QueueName(va::pkAddElement, "b");
  ASSERT_EQ(p.Size(), 5u);
  EXPECT_EQ(p.At(0).Kind, va::pkGroup);
  EXPECT_EQ(p.At(0).Value, 3u) << "the last group, at the front, alone";
  EXPECT_EQ(p.At(1).Kind, va::pkTableType);
  EXPECT_EQ(p.At(1).Value, 1u) << "replaced in its place";
  EXPECT_EQ(p.At(2).Name, "a");
  EXPECT_EQ(p.At(3).Kind, va::pkSortOrder);
  EXPECT_EQ(p.At(4).Name, "b") << "names are always appended";
  // Of two settings loads the later is kept; the earlier is disposed of.
  auto* first = new vm::CAlarmViewerModel;
  auto* second = new vm::CAlarmViewerModel;
  p.QueueSettings(first);
  p.QueueSettings(second);
  ASSERT_EQ(p.Size(), 6u);
  EXPECT_EQ(p.At(5).Settings.get(), second);
  const std::string longName(300, 'x');
  p.QueueName(va::pkRemoveElement, longName.c_str());
  EXPECT_EQ(p.At(6).Name.size(), 255u);
  va::TPendingCommand head = p.Take();
  EXPECT_EQ(head.Kind, va::pkGroup);
  p.Clear();
  EXPECT_TRUE(p.Empty());
}

std::vector<std::string> MenuOf(DWORD tools, bool printCopy = false) {
  view::CPopUpMenu menu;
  va::TViewerMenuState s;
  s.ToolContent = tools;
  s.ShowEvents = vm::kDefaultShowEvents;
  s.ToolBarShown = true;
  s.PrintCopyOpen = printCopy;
  va::AddViewerMenuItems(menu, s);
  std::vector<std::string> items;
  for (const view::TMenuItemRec& i : menu.Items())
    items.push_back(i.Command == 0 ? "-" : std::to_string(i.Command) + (menu.IsEnabled(i.Command) ? "" : "!"));
  return items;
}

TEST(AlarmMenu, ItemsFollowTheToolContent) {
  using V = std::vector<std::string>;
  EXPECT_EQ(MenuOf(vm::kToolPrint), (V{"1205", "-", "2026"}));
  EXPECT_EQ(MenuOf(vm::kToolPrint, true), (V{"1205", "-", "2026!"})) << "no Print while a copy prints";
  EXPECT_EQ(MenuOf(vm::kToolEditPrintPage), (V{"1205", "-", "1181"}));
  EXPECT_EQ(MenuOf(vm::kToolChangeGroup | vm::kToolEditGroups), (V{"1176", "-", "1204", "1205"}));
  EXPECT_EQ(MenuOf(vm::kToolChangeGroup), (V{"1175", "-", "1205"}));
  // Its texts: the viewer's own section and the shared one.
  view::CPopUpMenu menu;
  va::TViewerMenuState s;
  s.ToolContent = vm::kToolShowEvents | vm::kToolPrint;
  s.ShowEvents = vm::kShowFinish;
  va::AddViewerMenuItems(menu, s);
  ASSERT_GE(menu.Items().size(), 3u);
  EXPECT_EQ(w32::Cp1250ToUtf8(menu.Items()[0].Text), "Zapnout zobrazení vzniku alarmů");
  EXPECT_EQ(menu.Items()[0].Shortcut, "Alt + 1");
  EXPECT_EQ(w32::Cp1250ToUtf8(menu.Items()[1].Text), "Vypnout zobrazení zániku alarmů");
}

TEST(AlarmMenu, TheMenuStaysInsideTheScreen) {
  INT x = 0, y = 0;
  va::PlaceViewerMenu(vcore::TRect{100, 50, 300, 200}, 100, 80, x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 50);
  va::PlaceViewerMenu(vcore::TRect{vcore::ScreenWidth - 60, vcore::ScreenDepth - 20, 40, 40}, 200, 100, x, y);
  EXPECT_EQ(x, vcore::ScreenWidth - 200) << "shifted left to end at the edge";
  EXPECT_EQ(y, vcore::ScreenDepth - 100);
}

// The instrument's look with its full tool bar, the tool bar alone, and
// the column content pane, each against its golden picture.
TEST_F(AlarmEvents, TheLookTheToolBarAndTheColumnPaneEqualTheirGoldens) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(view::TRect{0, 0, V->Rect.w + 20, V->Rect.h + 20}, 0, "");
  win.Register(V);
  bg.Register(&win);
  win.Show();
  ASSERT_NE(V->ToolBar, nullptr);
  // The picture paints what is pending first.
  const QImage look = vtest::WindowImage(&win);
  ExpectGolden("viewer_look", look, vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  INT x = 0, y = 0;
  V->ToolBar->ConvertToAbs(x, y);
  INT wx = 0, wy = 0;
  win.ConvertToAbs(wx, wy);
  ExpectGolden("tool_bar", look.copy(x - wx, y - wy, V->ToolBar->Rect.w, V->ToolBar->Rect.h),
               vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  win.Forget(V);
  win.Done();
  // The column content pane of the aggregate organisation with three
  // names chosen, the second selected.
  vi_aldlg::TLayout layout;
  vi_aldlg::NamesToIndexes(vi_aldlg::kAggregateNames, "name, rise_time, finish_time", layout);
  vi_aldlg::CContentEditPane pane;
  pane.Init(view::TRect{0, 0, 250, 90}, 16, "aggregate_content", sizeof vi_aldlg::kAggregateNames - 2,
            vi_aldlg::kAggregateNames, vi_aldlg::kAggregateExcluded, true, vi_aldlg::kAggregateLimit, layout);
  pane.Content.SetSelIndex(2);
  pane.UpdateButtons();
  vwin::CWindow paneWin;
  paneWin.Init(view::TRect{0, 0, pane.Rect.w + 20, pane.Rect.h + 20}, 0, "");
  paneWin.Register(&pane);
  bg.Register(&paneWin);
  paneWin.Show();
  ExpectGolden("column_pane", vtest::WindowImage(&paneWin), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
  paneWin.Forget(&pane);
  pane.Done();
  paneWin.Done();
}

}  // namespace
}  // namespace vi_alarmview_test
