// The data viewer's input: the key table by mode, history mode and a
// reversed time axis; hot keys through a shown viewer, swallowed by an
// unselected one and by one with access denied; the run-time pop-up menu
// on a right click and Alt+F1, answered by the dialog script, and refused
// in a viewer that is not running, in a print copy and with access
// denied, the Y-axis views shown again after it; the menu kept on the
// screen; the group steps at the ends of the list and the group pop-up;
// the pointer's shape over the time cursor's line and the busy cursor while a read runs; and
// the time cursor dragged in the viewer's chart, clamped to its pane.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "../dialog_script.h"
#include "qk_comp/instrument_sections.h"
#include "qk_main/session.h"
#include "reading_fixture.h"
#include "vchart/commands.h"
#include "vchart/panel.h"
#include "vchart/plotarea.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/viewer.h"
#include "viewer_host.h"
#include "views/vcont.h"
#include "views/vtest.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;
using vcore::kcAlt;
using vcore::kcCtrl;
using vcore::kcShift;

std::uint32_t K(std::uint32_t vk, std::uint32_t modifiers = 0, std::uint32_t character = 0) {
  return vcore::MakeKeyCode(vk, character, modifiers);
}

TEST(ViewerKeys, TheKeyTable) {
  constexpr std::uint32_t down = vcore::evKeyDown, up = vcore::evKeyUp, held = vcore::evKeyRepeat;
  struct TCase {
    std::uint32_t Kind;
    std::uint32_t Code;
    bool Table, History, Reversed;
    DWORD Command;
  };
  const TCase cases[] = {
      // Chart mode, history mode on: the arrows act on release, swapped on
      // a reversed axis; Shift pages, Ctrl jumps; held keys repeat.
      {up, K(vcore::VK_LEFT), false, true, false, 2006},
      {up, K(vcore::VK_LEFT), false, true, true, 2007},
      {up, K(vcore::VK_RIGHT), false, true, true, 2006},
      {up, K(vcore::VK_UP, kcShift), false, true, false, 2008},
      {up, K(vcore::VK_DOWN, vcore::kcExtend), false, true, false, 2009},
      {up, K(vcore::VK_RIGHT, kcCtrl), false, true, false, 2011},
      {up, K(vcore::VK_LEFT, kcCtrl), false, true, true, 2011},
      {up, K(vcore::VK_HOME), false, true, false, 2012},
      {up, K(vcore::VK_END), false, true, false, 2013},
      {up, K('A'), false, true, false, 0},
      {held, K(vcore::VK_LEFT, kcShift), false, true, false, 2014},
      {held, K(vcore::VK_LEFT), false, true, false, 2015},
      {held, K(vcore::VK_RIGHT, kcShift), false, true, false, 2016},
      {held, K(vcore::VK_RIGHT), false, true, true, 2015},
      {down, K('B', kcAlt), false, true, false, 2024},
      {down, K('C', kcAlt), false, true, false, 2025},
      {down, K('D', kcAlt), false, true, false, 2023},
      {down, K('G', kcAlt), false, true, false, 1175},
      {down, K(vcore::VK_F1, kcAlt), false, true, false, 1171},
      // Every other press in history mode is 2020, these too.
      {down, K('M', kcAlt), false, true, false, 2020},
      {down, K('P', kcCtrl, 0x10), false, true, false, 2020},
      {down, K(0x6B, kcCtrl), false, true, false, 2020},
      {down, K(vcore::VK_LEFT), false, true, false, 2020},
      // Chart mode, history mode off.
      {down, K('P', kcCtrl, 0x10), false, false, false, 2026},
      {held, K(0x6B, kcCtrl), false, false, false, 1168},
      {down, K(0x6D, kcCtrl), false, false, false, 1169},
      {down, K('M', kcAlt), false, false, false, 2022},
      {down, K('P', kcAlt), false, false, false, 1123},
      {down, K('D', kcAlt), false, false, false, 0},
      {up, K('M', kcAlt), false, false, false, 0},
      {down, K(vcore::VK_LEFT), false, false, false, 0},
      // Table mode, history mode on: presses, the axis's direction ignored.
      {down, K(vcore::VK_LEFT), true, true, true, 2006},
      {down, K(vcore::VK_DOWN), true, true, false, 2007},
      {down, K(vcore::VK_PRIOR), true, true, false, 2008},
      {down, K(vcore::VK_NEXT), true, true, false, 2009},
      {down, K(vcore::VK_LEFT, kcShift), true, true, false, 2008},
      {held, K(vcore::VK_RIGHT, kcShift), true, true, false, 2009},
      {down, K(vcore::VK_UP, kcShift), true, true, false, 0},
      {down, K(vcore::VK_END), true, true, false, 2013},
      {down, K('D', kcAlt), true, true, false, 2023},
      {up, K(vcore::VK_LEFT), true, true, false, 0},
      // Table mode, history mode off.
      {down, K('M', kcAlt), true, false, false, 2022},
      {down, K('P', kcAlt), true, false, false, 1123},
      {down, K(0x6D, kcCtrl), true, false, false, 1169},
      {down, K('P', kcCtrl, 0x10), true, false, false, 0},
      {down, K('C', kcAlt), true, false, false, 0},
  };
  for (const TCase& t : cases)
    EXPECT_EQ(ViewerKeyCommand(t.Kind, t.Code, t.Table, t.History, t.Reversed), t.Command)
        << "kind " << t.Kind << " code " << std::hex << t.Code << std::dec << " table " << t.Table << " history "
        << t.History << " reversed " << t.Reversed;
}

class ViewerInput : public CPluginSuite {
 protected:
  void SetUp() override {
    shown = new CShownViewer(1, 2460310.5, 300, 200);
    f = shown->f;
    f->viewer->chart.ToolContent = tcBrowse | tcChangeGroup | tcPrint;
    // A minute of values, one a second, so that history mode has data.
    for (int i = 0; i < 60; ++i) f->elements[0]->Samples.emplace_back(2460310.5 + (500 + 1000 * i) * kMs, 10 + i);
    f->viewer->SendCommand(cmPageRead);
    ASSERT_TRUE(f->PumpIdle());
  }
  void TearDown() override {
    delete shown;
    ::unsetenv("QK_DIALOG_ANSWERS");
  }
  CCountingViewer& V() { return *f->viewer; }
  // A key event handed to the viewer; whether it was stopped.
  bool KeyStopped(std::uint32_t kind, std::uint32_t code) {
    vcore::TEvent e{kind, code};
    V().ReceiveEvent(&e);
    return e.Kind == 0;
  }
  void RightClick() {
    INT x = 0, y = 0;
    V().ConvertToAbs(x, y);
    shown->top->ConvertToRel(x, y);
    vtest::Click(shown->top, x + 40, y + 40, vcore::mbRight);
  }
  CShownViewer* shown = nullptr;
  CReadingFixture* f = nullptr;
};

TEST_F(ViewerInput, AnUnselectedViewerSwallowsItsHotKeys) {
  CCountingViewer& v = V();
  v.Commands.clear();
  ASSERT_FALSE(v.IsSelected());
  // Alt+B would switch the history mode on.
  EXPECT_TRUE(KeyStopped(vcore::evKeyDown, K('B', kcAlt)));
  ASSERT_TRUE(f->PumpIdle());
  EXPECT_EQ(v.chart.BrowseMode, 0);
  // A key that is none of the viewer's goes on.
  EXPECT_FALSE(KeyStopped(vcore::evKeyDown, K('X', 0, 'x')));
  // Selected, the same key is the viewer's command.
  v.Select();
  ASSERT_TRUE(v.IsSelected());
  KeyStopped(vcore::evKeyDown, K('B', kcAlt));
  ASSERT_TRUE(f->PumpUntil([&] { return v.chart.BrowseMode != 0; }));
}

TEST_F(ViewerInput, APressSelectsTheViewer) {
  ASSERT_FALSE(V().IsSelected());
  INT x = 0, y = 0;
  V().ConvertToAbs(x, y);
  shown->top->ConvertToRel(x, y);
  vtest::Click(shown->top, x + 5, y + 5);
  EXPECT_TRUE(V().IsSelected());
}

TEST_F(ViewerInput, TheMenuOpensOnARightClickAndOnAltF1AndItsChoiceIsPosted) {
  chart_test::CDialogScript script("viewer_menu");
  script.Answers("2024\n2024\n");
  CCountingViewer& v = V();
  // A Y-axis view the menu's time left disabled and hidden is shown again.
  vchart::CAxis* axis = v.chart.MainAxis;
  ASSERT_NE(axis->View, nullptr);
  axis->View->State |= view::sfDisabled;
  axis->View->Hide();
  v.MenuPlace = view::TRect{};
  RightClick();
  EXPECT_GT(v.MenuPlace.w, 0) << "the menu was shown";
  EXPECT_TRUE(axis->View->IsVisible());
  EXPECT_EQ(axis->View->State & view::sfDisabled, 0u);
  ASSERT_TRUE(f->PumpUntil([&] { return v.chart.BrowseMode != 0; })) << "its choice 2024 ran";
  ASSERT_TRUE(f->PumpIdle());
  // Alt+F1 on the selected viewer: the same menu, and history mode off.
  v.Select();
  v.MenuPlace = view::TRect{};
  vtest::KeyPress(shown->top, vcore::VK_F1, 0, kcAlt);
  EXPECT_GT(v.MenuPlace.w, 0);
  ASSERT_TRUE(f->PumpUntil([&] { return v.chart.BrowseMode == 0; }));
}

TEST_F(ViewerInput, NoMenuWhenNotRunningInAPrintCopyOrWithAccessDenied) {
  chart_test::CDialogScript script("viewer_no_menu");
  script.Answers("2024\n2024\n2024\n2024\n");
  CCountingViewer& v = V();
  v.Select();
  qk_comp::TACL acl{0, 5};
  const DWORD level = qk_main::LoginLevel;
  struct TCase {
    const char* What;
    std::function<void()> Set, Reset;
  };
  const TCase cases[] = {
      {"not running", [&] { v.StateFlags &= ~qk_vinst::sfRunning; }, [&] { v.StateFlags |= qk_vinst::sfRunning; }},
      {"a print copy", [&] { v.chart.FlagWord |= csPrintCopy; }, [&] { v.chart.FlagWord &= ~csPrintCopy; }},
      {"access denied",
       [&] {
         v.PACL = &acl;
         v.ACLCount = 1;
         qk_main::LoginLevel = 10;
       },
       [&] {
         v.PACL = nullptr;
         v.ACLCount = 0;
         qk_main::LoginLevel = level;
       }},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.What);
    t.Set();
    v.MenuPlace = view::TRect{};
    RightClick();
    vtest::KeyPress(shown->top, vcore::VK_F1, 0, kcAlt);
    EXPECT_EQ(v.MenuPlace.w, 0) << "no menu";
    t.Reset();
    ASSERT_TRUE(f->PumpIdle());
    EXPECT_EQ(v.chart.BrowseMode, 0);
  }
}

// With access denied (the viewer's access list against the user's level)
// the hot keys of the live chart and of history mode all stay unanswered;
// allowed again, the same keys act.
TEST_F(ViewerInput, WithAccessDeniedNoHotKeyActs) {
  CCountingViewer& v = V();
  v.Select();
  v.chart.ToolContent |= tcChangeMode;
  qk_comp::TACL acl{0, 5};
  const DWORD level = qk_main::LoginLevel;
  auto deny = [&](bool denied) {
    v.PACL = denied ? &acl : nullptr;
    v.ACLCount = denied ? 1 : 0;
    qk_main::LoginLevel = denied ? 10 : level;
    ASSERT_EQ(v.AccessAllowed(), !denied);
  };
  struct TKey {
    std::uint32_t Vk, Modifiers;
  };
  auto press = [&](std::initializer_list<TKey> keys) {
    for (const TKey& k : keys) {
      vtest::KeyPress(shown->top, k.Vk, 0, k.Modifiers);
      vtest::KeyRelease(shown->top, k.Vk, 0, k.Modifiers);
    }
    ASSERT_TRUE(f->PumpIdle());
  };

  // Live: history mode and the mode switch.
  deny(true);
  press({{'B', kcAlt}, {'M', kcAlt}});
  EXPECT_EQ(v.chart.BrowseMode, 0);
  EXPECT_EQ(DWORD(v.chart.ViewMode), 0u);

  // History mode: the cursor's keys and leaving it.
  deny(false);
  press({{'B', kcAlt}});
  ASSERT_NE(v.chart.BrowseMode, 0) << "allowed, Alt+B enters history mode";
  deny(true);
  press({{vcore::VK_RIGHT, 0}, {vcore::VK_LEFT, kcShift}, {vcore::VK_HOME, 0}, {'B', kcAlt}});
  EXPECT_NE(v.chart.BrowseMode, 0);

  // Allowed again, the same keys act.
  deny(false);
  press({{'B', kcAlt}});
  EXPECT_EQ(v.chart.BrowseMode, 0);
  press({{'M', kcAlt}});
  EXPECT_NE(DWORD(v.chart.ViewMode), 0u);
}

TEST_F(ViewerInput, TheMenuIsKeptOnTheScreen) {
  chart_test::CDialogScript script("viewer_menu_edge");
  script.Answers("cancel\n");
  CCountingViewer& v = V();
  // The viewer's window at the screen's bottom right corner.
  shown->top->MoveView(vcore::ScreenWidth - 60, vcore::ScreenDepth - 30);
  v.MenuPlace = view::TRect{};
  EXPECT_EQ(v.RunContextMenu(), 0u) << "cancelled";
  ASSERT_GT(v.MenuPlace.w, 0);
  EXPECT_LE(v.MenuPlace.x + v.MenuPlace.w, vcore::ScreenWidth);
  EXPECT_LE(v.MenuPlace.y + v.MenuPlace.h, vcore::ScreenDepth);
  EXPECT_GE(v.MenuPlace.x, 0);
}

TEST_F(ViewerInput, GroupStepsStopAtTheEndsOfTheList) {
  CCountingViewer& v = V();
  v.chart.StoreGroup();
  for (const char* name : {"a", "b"}) {
    auto* g = new vchart::CDataGroup;
    std::snprintf(g->Name, sizeof g->Name, "%s", name);
    v.chart.Groups->Append(g);
  }
  const DWORD count = DWORD(v.chart.Groups->count);
  ASSERT_GE(count, 2u);
  // Busy, a step is queued as request 9; at the ends there is none.
  v.chart.FlagWord |= csBusy;
  v.chart.ActiveGroup = count;
  view::CEventHandler::Send(&v, vcore::evCommand, cmNextGroup);
  EXPECT_TRUE(v.requestQueue->IsEmpty()) << "no group after the last";
  v.chart.ActiveGroup = 1;
  view::CEventHandler::Send(&v, vcore::evCommand, cmPrevGroup);
  EXPECT_TRUE(v.requestQueue->IsEmpty()) << "no group before the first";
  view::CEventHandler::Send(&v, vcore::evCommand, cmNextGroup);
  EXPECT_FALSE(v.requestQueue->IsEmpty()) << "group 2 queued";
  // Without change_group nothing steps.
  v.requestQueue->Clear();
  v.chart.ToolContent &= ~tcChangeGroup;
  view::CEventHandler::Send(&v, vcore::evCommand, cmNextGroup);
  EXPECT_TRUE(v.requestQueue->IsEmpty());
  v.chart.FlagWord &= ~csBusy;
}

// Command 1167: the groups in a pop-up over the viewer, the active one
// selected; a confirmed other group is shown. Without change_group the
// command opens nothing.
TEST_F(ViewerInput, TheGroupPopupShowsTheChosenGroup) {
  CCountingViewer& v = V();
  v.chart.StoreGroup();
  for (const char* name : {"a", "b", "c"}) {
    auto* g = new vchart::CDataGroup;
    std::snprintf(g->Name, sizeof g->Name, "%s", name);
    v.chart.Groups->Append(g);
  }
  v.chart.ActiveGroup = 1;
  auto* root = dynamic_cast<view::CNodeView*>(v.GetRoot());
  ASSERT_NE(root, nullptr);
  // The pop-up's window and its combo box, once it is open.
  const auto comboOf = [](view::CView* w) -> vcont::CComboBox* {
    if (auto* window = dynamic_cast<vwin::CWindow*>(w))
      for (view::CView* c : window->Children())
        if (auto* box = dynamic_cast<vcont::CComboBox*>(c)) return box;
    return nullptr;
  };
  const auto popupWindow = [&]() -> vwin::CWindow* {
    for (view::CView* w : root->Children())
      if (comboOf(w) != nullptr) return static_cast<vwin::CWindow*>(w);
    return nullptr;
  };
  const auto popup = [&](std::function<void(vwin::CWindow&, vcont::CComboBox&)> step) {
    return vtest::RunWithSteps([&] { view::CEventHandler::Send(&v, vcore::evCommand, cmGroupPopup); },
                               {[&, step] {
                                 vwin::CWindow* w = popupWindow();
                                 step(*w, *comboOf(w));
                               }},
                               [&] { return popupWindow() != nullptr; });
  };
  const std::size_t ran = popup([&](vwin::CWindow& w, vcont::CComboBox& box) {
    EXPECT_EQ(box.GetSelIndex(), 1) << "the active group selected";
    box.SetSelIndex(3);
    vtest::KeyPress(&w, vcore::VK_RETURN, '\r');
  });
  EXPECT_EQ(ran, 1u);
  ASSERT_TRUE(f->PumpUntil([&] { return v.chart.ActiveGroup == 3; }));
  v.chart.ToolContent &= ~tcChangeGroup;
  EXPECT_EQ(popup([](vwin::CWindow& w, vcont::CComboBox&) { vtest::KeyPress(&w, vcore::VK_ESCAPE, 0x1B); }), 0u);
  EXPECT_EQ(v.chart.ActiveGroup, 3u);
}

// In history mode the pointer over the cursor line shows arrows across
// it; while a read is under way it shows the busy cursor and a press
// drags nothing.
TEST_F(ViewerInput, TheCursorLinesShapeAndTheBusyCursorWhileAReadRuns) {
  CCountingViewer& v = V();
  v.ApplyBrowseMode(false);
  ASSERT_TRUE(f->PumpIdle());
  ASSERT_NE(v.chart.BrowseMode, 0);
  vchart::CChartWindow& w = *v.chartWindow;
  w.Panel->CursorToFirst();
  for (int k = 0; k < 10; ++k) w.Panel->CursorNext();
  vchart::CPlotArea* area = w.Panel->PlotArea;
  const INT line = area->CursorLine();
  INT ox = 0, oy = 0;
  area->ConvertToAbs(ox, oy);
  shown->top->ConvertToRel(ox, oy);
  const INT y = area->Rect.h / 2;
  vgr::SetStockMouse(vgr::smArrow);
  vtest::MouseMove(shown->top, ox + line + 2, oy + y, 0);
  EXPECT_EQ(vgr::GetStockMouse(), DWORD(vgr::smSizeWE));

  // The window read again, its first read held by the database.
  CScriptedArchive& e = *f->elements[0];
  e.HoldAt = e.Reads + 1;
  v.BrowseToTime(v.chart.TimeAxis.Start, 1, 1);
  ASSERT_NE(v.readState, rsIdle);
  vgr::SetStockMouse(vgr::smArrow);
  vtest::MouseMove(shown->top, ox + line + 1, oy + y, 0);
  EXPECT_EQ(vgr::GetStockMouse(), DWORD(vgr::smBusy));
  const INT pixel = v.chart.Browse.CursorPixel;
  vtest::MousePress(shown->top, ox + line + 30, oy + y);
  vtest::MouseRelease(shown->top, ox + line + 30, oy + y);
  EXPECT_EQ(v.chart.Browse.CursorPixel, pixel) << "no drag while reading";
  e.Holding = false;
  e.Release(qk_data::ecSuccess);
  ASSERT_TRUE(f->PumpIdle());
}

// The connection-lost notice blinks by the viewer's own timer: each tick
// swaps its paper and text colours (the text takes the paper's), the next
// one brings them back.
TEST_F(ViewerInput, TheConnectionLostNoticeBlinksWithTheTimer) {
  CCountingViewer& v = V();
  v.ShowConnectionLost();
  ASSERT_NE(v.lostMessage, nullptr);
  CNoticeLabel* notice = v.lostMessage;
  INT x = 0, y = 0;
  notice->ConvertToAbs(x, y);
  shown->top->ConvertToRel(x, y);
  const auto picture = [&] {
    return vtest::WindowImage(shown->top).copy(x, y, notice->Rect.w, notice->Rect.h);
  };
  // A point of the paper, right of the text.
  const auto paper = [&] { return picture().pixel(notice->Rect.w - 6, notice->Rect.h / 2) & 0xFFFFFF; };
  const QImage steady = picture();
  const QRgb normal = paper();
  ASSERT_TRUE(f->PumpUntil([&] { return paper() != normal; }, 10000)) << "a tick inverts it";
  const QImage inverted = picture();
  bool paperInk = false;
  for (INT px = 4; px < notice->Rect.w / 2 && !paperInk; ++px)
    for (INT py = 4; py < notice->Rect.h - 4 && !paperInk; ++py)
      paperInk = (inverted.pixel(px, py) & 0xFFFFFF) == normal;
  EXPECT_TRUE(paperInk);
  ASSERT_TRUE(f->PumpUntil([&] { return picture() == steady; }, 10000)) << "the next tick turns it back";
  v.HideLostMessage();
  EXPECT_EQ(v.lostMessage, nullptr);
}

// In history mode a press beside the cursor line in the viewer's chart
// drags it; positions beyond the pane are ignored.
TEST_F(ViewerInput, TheTimeCursorDragIsClampedToItsPane) {
  CCountingViewer& v = V();
  ASSERT_NE(v.chartWindow, nullptr);
  vchart::CChartWindow& w = *v.chartWindow;
  w.SetCursorShown(true);
  w.Panel->CursorToFirst();
  for (int k = 0; k < 10; ++k) w.Panel->CursorNext();
  vchart::CPlotArea* area = w.Panel->PlotArea;
  ASSERT_NE(area, nullptr);
  const INT line = area->CursorLine();
  INT ox = 0, oy = 0;
  area->ConvertToAbs(ox, oy);
  shown->top->ConvertToRel(ox, oy);
  const INT y = area->Rect.h / 2;
  std::vector<INT> seen;
  vtest::RunWithSteps([&] { vtest::MousePress(shown->top, ox + line + 2, oy + y); },
                      {[&] { seen.push_back(v.chart.Browse.CursorPixel); },
                       [&] { vtest::MouseMove(shown->top, ox + line + 25, oy + y, vcore::mbLeft); },
                       [&] { seen.push_back(v.chart.Browse.CursorPixel); },
                       [&] { vtest::MouseMove(shown->top, ox + area->Rect.w + 30, oy + y, vcore::mbLeft); },
                       [&] { seen.push_back(v.chart.Browse.CursorPixel); },
                       [&] { vtest::MouseRelease(shown->top, ox + area->Rect.w + 30, oy + y); }});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], line) << "no jump on a press beside the line";
  EXPECT_NEAR(seen[1], line + 25, 1);
  EXPECT_EQ(seen[2], seen[1]) << "a position past the pane is ignored";
  EXPECT_LT(seen[2], area->Rect.w);
}

}  // namespace
}  // namespace vi_deview_test
