// Live alarm events end to end: the fixture's level driven across its
// high alarm limit, the core's notifications reaching the viewer's
// DENotify through the model's registrations, the rows of the upper frame
// and the table's picture in both table types, a double click on a row
// confirming the alarm through the core (the confirm event comes back),
// and no confirmation without the access level or the confirm tool.
#include <gtest/gtest.h>

#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "alarm_host.h"
#include "qk_comp/acl.h"
#include "qk_main/session.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/viewer.h"
#include "vi_alrm_/icons.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::CAlarmViewer;
using vi_alarmview::TAlarmRow;

// Pictures hold text: a small share of pixels may differ between font
// builds.
constexpr int kTolerance = 40;
constexpr double kShare = 0.01;
constexpr INT kWidth = 420, kHeight = 200;
// The level the fixture's sequencer holds it at when it steps down.
constexpr float kRestLevel = 30;

class AlarmLive : public CAlarmHostSuite {
 protected:
  void SetUp() override {
    CAlarmHostSuite::SetUp();
    // The test program holds the plug-in's icons.
    vi_alrm_::SetIconModule(nullptr);
    vi_alrm_::LoadIcons();
    qk_vinst::CInstrument* panel = gHost->TopInstrument("main");
    Viewer = new CAlarmViewer;
    Viewer->PCompiler = panel->PCompiler;
    vi_aldlg::CAlarmViewerModel& m = Viewer->Model;
    m.Engine = panel->PCompiler;
    m.RunState |= 1u << 1;  // running
    // Columns whose texts do not depend on the clock: icon, name,
    // alarm_kind, event_kind, alarm_state, text.
    m.ListContent = 0x3F;
    m.AggregateContent = 0x37;
    m.BuildLayouts();
    auto* g = new vi_dlg::CViewerGroup;
    vchtool::SetText(g->Name, "nadrz");
    auto* item = new vchart::CGroupItem;
    vchtool::SetText(item->Name, "tank.high");
    g->EnsureItems().Append(item);
    m.Groups.Append(g);
    m.Prepare();
    Frame = new vi_alarmview::CAlarmTableFrame;
    Frame->Init(0, 0, kWidth, kHeight, &m, Viewer, 0, 0);
    Viewer->UpperFrame = Frame;
    Win = new vwin::CWindow;
    Win->Init(view::TRect{0, 0, kWidth + 20, kHeight + 20}, 0, "");
    Win->Register(Frame);
    Bg.Register(Win);
    Win->Show();
    m.RegisterAlarmList();
  }
  void TearDown() override {
    vi_aldlg::CAlarmViewerModel& m = Viewer->Model;
    // The level back to rest, the alarm finished (the table still told),
    // so that the next test's rise is its own.
    SetStep(m.Engine, -10);
    EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return Level(m.Engine) == kRestLevel && RisesFinished(); }))
        << "level " << Level(m.Engine);
    m.ForgetAlarmList();
    m.Release();
    Viewer->UpperFrame = nullptr;
    Win->Done();
    Frame->Done();
    delete Frame;
    delete Win;
    m.Clear();
    delete Viewer;
    vi_alrm_::ReleaseIcons();
    CAlarmHostSuite::TearDown();
  }
  vi_alarmview::CAlarmSheet& Table() { return *Frame->Table; }
  // The fixture's level as the core holds it.
  static float Level(qk_expr::CExpressionEngine* engine) {
    qk_expr::CDataElement* e = vi_dlg::IdentifyElement(engine, "level");
    if (e == nullptr) return -1;
    qk_def::TValue v;
    qk_def::InitValue(&v);
    const float level = e->GetValueIndex(v, 0, kValueAttribute, nullptr) ? qk_def::ValueToReal(v, 0) : -1;
    qk_def::DoneValue(&v);
    return level;
  }
  // Every rise row of the table has its finish.
  bool RisesFinished() {
    for (INT i = 1; i <= Table().Count; ++i)
      if (Table().Row(i).EventKind == vi_alarmview::kEventRise && (Table().Row(i).Flags & vi_alarmview::kRowFinished) == 0)
        return false;
    return true;
  }
  bool WaitForRows(INT n) {
    return vi_basic_test::PumpUntil([&] { return Table().Count >= n; });
  }
  // A double click in the middle of a window row's name cell.
  void DoubleClick(INT windowRow, std::uint32_t modifiers = 0) {
    dv_leaf::CColumnListElem* c = Table().ColumnAt(2);
    ASSERT_NE(c, nullptr);
    vcore::TEvent e;
    e.Kind = vcore::evMouseDown;
    e.Code = std::uint32_t(c->x + c->width / 2);
    e.Y = (windowRow - 1) * Table().rowHeight + Table().rowHeight / 2;
    e.Info = vcore::mbLeft | (vcore::mbLeft << 8) | modifiers;
    Table().ReceiveEvent(&e);
  }
  QImage Picture() {
    EXPECT_NE(Table().ColumnAt(1), nullptr) << "the table has its columns";
    Table().UpdateTable(vi_alarmview::kAlarmTableHandle);
    // The picture paints what the update left pending.
    return vtest::WindowImage(Win);
  }

  view::CBackground Bg;
  vwin::CWindow* Win = nullptr;
  CAlarmViewer* Viewer = nullptr;
  vi_alarmview::CAlarmTableFrame* Frame = nullptr;
};

TEST_F(AlarmLive, RiseFinishAndADoubleClickConfirmation) {
  vi_aldlg::CAlarmViewerModel& m = Viewer->Model;
  SetStep(m.Engine, 10);
  ASSERT_TRUE(WaitForRows(1)) << "the rise";
  SetStep(m.Engine, -10);
  ASSERT_TRUE(WaitForRows(2)) << "the finish";
  EXPECT_EQ(Table().Row(1).EventKind, vi_alarmview::kEventRise);
  EXPECT_EQ(Table().Row(2).EventKind, vi_alarmview::kEventFinish);
  EXPECT_TRUE(Table().Row(1).Flags & vi_alarmview::kRowFinished) << "the rise row is marked finished";
  EXPECT_TRUE(Table().Row(2).Flags & vi_alarmview::kRowListEvent);
  EXPECT_TRUE(Table().Row(1).AlarmKey.Equal(Table().Row(2).AlarmKey));
  EXPECT_STREQ(Table().Row(1).Name, "tank.high");
  EXPECT_EQ(Table().Row(1).AlarmKind, DWORD(qk_expr::aeHighAlarm));
  ExpectGolden("live_list", Picture(), kTolerance, kShare);

  m.TableType = vi_aldlg::kTableAggregate;
  Table().ConvertTableType(vi_aldlg::kTableAggregate);
  Frame->Refresh();
  ASSERT_EQ(Table().Count, 1);
  ExpectGolden("live_aggregate", Picture(), kTolerance, kShare);
  m.TableType = vi_aldlg::kTableList;
  Table().ConvertTableType(vi_aldlg::kTableList);
  Frame->Refresh();
  ASSERT_EQ(Table().Count, 2);

  // Below the access level, or without the confirm tool, a double click
  // changes nothing.
  qk_comp::TACL acl{0, 5};
  Viewer->PACL = &acl;
  Viewer->ACLCount = 1;
  const DWORD level = qk_main::LoginLevel;
  qk_main::LoginLevel = 10;
  DoubleClick(1);
  qk_main::LoginLevel = level;
  Viewer->PACL = nullptr;
  Viewer->ACLCount = 0;
  m.ToolContent &= ~vi_aldlg::kToolConfirm;
  DoubleClick(1);
  m.ToolContent |= vi_aldlg::kToolConfirm;
  // No confirmation may come back: a bounded window for the core's answer.
  vi_basic_test::PumpUntil([] { return false; }, 500);
  EXPECT_EQ(Table().Count, 2);
  EXPECT_EQ(Table().Row(1).Flags & (vi_alarmview::kRowRequested | vi_alarmview::kRowConfirmed), 0u);

  // A double click on the rise: requested at once, then the core's
  // confirm event adds its row and marks the alarm's rows confirmed.
  DoubleClick(1);
  EXPECT_TRUE(Table().Row(1).Flags & vi_alarmview::kRowRequested);
  ASSERT_TRUE(WaitForRows(3)) << "the confirmation";
  EXPECT_EQ(Table().Row(3).EventKind, vi_alarmview::kEventConfirm);
  for (INT i = 1; i <= 2; ++i) EXPECT_TRUE(Table().Row(i).Flags & vi_alarmview::kRowConfirmed) << i;
  ExpectGolden("live_confirmed", Picture(), kTolerance, kShare);
  // A second double click sends nothing more (a bounded window for the
  // core's answer).
  DoubleClick(1);
  vi_basic_test::PumpUntil([] { return false; }, 500);
  EXPECT_EQ(Table().Count, 3);
}

// "Potvrdit skupinu" on a risen alarm: the core's group confirmation adds
// its row, which names no alarm kind (its kind column empty, not
// lo_alarm's "LA"), as the history's rows of it do.
TEST_F(AlarmLive, AGroupConfirmationRowNamesNoAlarmKind) {
  vi_aldlg::CAlarmViewerModel& m = Viewer->Model;
  SetStep(m.Engine, 10);
  ASSERT_TRUE(WaitForRows(1)) << "the rise";
  m.ActiveGroup = 1;
  view::CEventHandler::Send(Viewer, vcore::evBroadcast, vi_alarmview::kCmdConfirmGroup);
  ASSERT_TRUE(WaitForRows(2)) << "the group confirmation";
  const TAlarmRow& row = Table().Row(2);
  EXPECT_EQ(row.EventKind, vi_alarmview::kEventConfirmGroup);
  EXPECT_EQ(row.AlarmKind, vi_alarmview::kNoAlarmKind);
  // The kind column (the layout's third) is empty, the rise's names its kind.
  char text[256] = "x";
  ASSERT_TRUE(Table().GetCellText(2, 3, 255, text));
  EXPECT_STREQ(text, "");
  ASSERT_TRUE(Table().GetCellText(1, 3, 255, text));
  EXPECT_STREQ(text, "HA");
}

// The design-time preview: five sample rows in the five colours.
TEST_F(AlarmLive, DesignTimePreview) {
  Viewer->Model.RunState = 0;
  ExpectGolden("preview", Picture(), kTolerance, kShare);
}

}  // namespace
}  // namespace vi_alarmview_test
