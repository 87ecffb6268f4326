// The viewer worked by scripted input in its own window: the key table,
// Backspace without and after a zoom, zooms that do nothing, the legend
// click with and without the left axis, the split-bar drag, the value box
// on the cursor line, the items of the menus and the tool box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "dv_trend/childviews.h"
#include "dv_trend/trendview.h"
#include "trend_window.h"
#include "views/vcore.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vtool.h"

namespace dv_trend_commands_test {

using dv_trend::CSerieDescriptor;
using qk::DWORD;
using TrendCommands = dv_trend_window_test::TrendViewerWindow;

// Every code is passed through TrendKeyCommand, and the modifiers count in the match: plain 's'
// and Ctrl+Left give 0, although Ctrl+S and Left alone have commands. A result of 0 means that the
// key has no command in this viewer.
TEST(TrendKeys, KeyTable) {
  using vcore::MakeKeyCode;
  struct Case {
    std::uint32_t code;
    std::uint32_t command;
  };
  // Ctrl+S gives 195, and either kcShift or kcExtend added to it gives 196, so both flags have to
  // lead to the same command.
  const Case cases[] = {
      {MakeKeyCode(vcore::VK_BACK, 8), dv_trend::cmUndo},
      {MakeKeyCode(vcore::VK_PRIOR, 0), dv_trend::cmCursorPageLeft},
      {MakeKeyCode(vcore::VK_NEXT, 0), dv_trend::cmCursorPageRight},
      {MakeKeyCode(vcore::VK_LEFT, 0), dv_trend::cmCursorLeft},
      {MakeKeyCode(vcore::VK_RIGHT, 0), dv_trend::cmCursorRight},
      {MakeKeyCode('C', 3, vcore::kcCtrl), dv_trend::cmClipCopy},
      {MakeKeyCode('N', 14, vcore::kcCtrl), vdata::cmFileNew},
      {MakeKeyCode('O', 15, vcore::kcCtrl), vdata::cmFileOpen},
      {MakeKeyCode('P', 16, vcore::kcCtrl), vdata::cmFilePrint},
      {MakeKeyCode('S', 19, vcore::kcCtrl), 195},
      {MakeKeyCode('S', 19, vcore::kcCtrl | vcore::kcShift), 196},
      {MakeKeyCode('S', 19, vcore::kcCtrl | vcore::kcExtend), 196},
      {MakeKeyCode('V', 22, vcore::kcCtrl), dv_trend::cmClipPaste},
      {MakeKeyCode('S', 's'), 0},
      {MakeKeyCode(vcore::VK_LEFT, 0, vcore::kcCtrl), 0},
      {MakeKeyCode('X', 24, vcore::kcCtrl), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.command, dv_trend::TrendKeyCommand(c.code)) << std::hex << c.code;
}

// The expected numbers rest on the fixture's start: a window of 20 samples, the first series
// ranging from 0 to 50, and nothing saved for undo.
TEST_F(TrendCommands, BackspaceUndoesAZoomAndOnlyRefreshesWithoutOne) {
  const CSerieDescriptor* t1 = v_->SerieAt(0);
  auto* box = dynamic_cast<vtool::CToolBox*>(v_->friendToolBox);
  ASSERT_NE(nullptr, box);
  ASSERT_NE(nullptr, v_->friendMenu);
  EXPECT_FALSE(box->IsEnabled(dv_trend::cmUndo));
  EXPECT_TRUE(box->IsEnabled(dv_trend::cmShowCursor)) << "a window was read";
  EXPECT_TRUE(v_->friendMenu->IsEnabled(dv_trend::cmTimeInterval)) << "the archive has a date and a time";

  // Backspace with nothing saved: the window stays.
  v_->Select();
  vtest::KeyPress(win_, vcore::VK_BACK, 8);
  vtest::KeyRelease(win_, vcore::VK_BACK, 8);
  EXPECT_EQ(20u, v_->graphLength);
  EXPECT_EQ(50.0, t1->rangeTo);
  EXPECT_TRUE(v_->Saved);

  // A drag over the middle of the graph: a shorter window, narrower ranges.
  const vcore::TRect g = v_->graphView->Rect;
  // The corners lie at a quarter and three quarters of the graph, so the drag covers half of each
  // direction. Half of 20 samples is 10, and the lower bound of 9 below leaves one sample for
  // rounding at the edges.
  std::int32_t x0 = g.w / 4, y0 = g.h / 4, x1 = 3 * g.w / 4, y1 = 3 * g.h / 4;
  // At turns a point of the view into a point of the window, in place. The mouse calls below take
  // window coordinates, so it has to run before them and once only for each point.
  At(v_->graphView, x0, y0);
  At(v_->graphView, x1, y1);
  vtest::MousePress(win_, x0, y0);
  vtest::MouseMove(win_, (x0 + x1) / 2, (y0 + y1) / 2, vcore::mbLeft);
  vtest::MouseMove(win_, x1, y1, vcore::mbLeft);
  vtest::MouseRelease(win_, x1, y1);
  EXPECT_LT(v_->graphLength, 20u);
  EXPECT_GE(v_->graphLength, 9u);
  EXPECT_LT(t1->rangeTo, 50.0);
  EXPECT_GT(t1->rangeFrom, 0.0);
  EXPECT_FALSE(v_->Saved);
  EXPECT_TRUE(box->IsEnabled(dv_trend::cmUndo));
  // A default TStamp carries the position of an unfilled entry, so a different value shows that
  // the first stamp was read for the new window.
  EXPECT_NE(dv_trend::TStamp().position, v_->stamps[0].position);

  vtest::KeyPress(win_, vcore::VK_BACK, 8);
  vtest::KeyRelease(win_, vcore::VK_BACK, 8);
  // The series is fetched again after the undo, so the checks do not depend on the old pointer
  // still naming the current series.
  t1 = v_->SerieAt(0);
  EXPECT_EQ(20u, v_->graphLength);
  EXPECT_EQ(50.0, t1->rangeTo);
  EXPECT_EQ(0.0, t1->rangeFrom);
  // The first stamp is back at position 1, so the undo restored the samples as well as the length
  // and the ranges.
  EXPECT_EQ(1u, v_->stamps[0].position);
  EXPECT_FALSE(box->IsEnabled(dv_trend::cmUndo));
}

// Undo keeps one state: a second save before an undo keeps the first, so
// the undo goes back past both changes, and a further undo changes nothing.
TEST_F(TrendCommands, UndoGoesBackToTheFirstSavedState) {
  const DWORD length = v_->graphLength;
  const double to = v_->SerieAt(0)->rangeTo;
  v_->AddUndo();
  // With the fixture's values the range end goes 50, 25, 12.5 and the length 20, 15, 12. The undo
  // has to give 50 and 20; an undo of one step would give 25 and 15.
  v_->SerieAt(0)->rangeTo = to / 2;
  v_->graphLength = length - 5;
  v_->AddUndo();
  v_->SerieAt(0)->rangeTo = to / 4;
  v_->graphLength = length - 8;
  v_->Undo();
  EXPECT_EQ(length, v_->graphLength);
  EXPECT_EQ(to, v_->SerieAt(0)->rangeTo);
  EXPECT_TRUE(v_->undoSeries.IsEmpty());
  // A third of the range differs from each value used before, so a second undo that restored
  // anything would show.
  v_->SerieAt(0)->rangeTo = to / 3;
  v_->Undo();
  EXPECT_EQ(to / 3, v_->SerieAt(0)->rangeTo) << "nothing saved: nothing undone";
}

// A refused zoom must leave the length, the ranges and the undo state alone. An undo entry left
// behind would make the next Backspace restore a state that never changed.
TEST_F(TrendCommands, ZoomsThatDoNothing) {
  const vcore::TRect g = v_->graphView->Rect;
  // The points are taken by value, so At converts the lambda's own copies and the callers' numbers
  // stay in graph coordinates.
  auto drag = [&](std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
    At(v_->graphView, ax, ay);
    At(v_->graphView, bx, by);
    vtest::MousePress(win_, ax, ay);
    vtest::MouseMove(win_, bx, by, vcore::mbLeft);
    vtest::MouseRelease(win_, bx, by);
  };
  const QImage before = Picture();
  // No height: the values at the top and the bottom are equal.
  drag(g.w / 4, g.h / 2, 3 * g.w / 4, g.h / 2);
  EXPECT_EQ(20u, v_->graphLength);
  EXPECT_TRUE(v_->undoSeries.IsEmpty());
  // One sample wide.
  drag(g.w / 2, g.h / 4, g.w / 2 + 1, 3 * g.h / 4);
  EXPECT_EQ(20u, v_->graphLength);
  // A series of no range blocks every series.
  v_->SerieAt(2)->rangeTo = v_->SerieAt(2)->rangeFrom;
  // This is the same drag that zooms in the Backspace test, so only the empty range of series 2
  // can be what stops it.
  drag(g.w / 4, g.h / 4, 3 * g.w / 4, 3 * g.h / 4);
  EXPECT_EQ(20u, v_->graphLength);
  EXPECT_TRUE(v_->undoSeries.IsEmpty());
  EXPECT_EQ(50.0, v_->SerieAt(0)->rangeTo);
  // The range goes back to its first value before the repaint; otherwise the picture would differ
  // for a reason that has nothing to do with the drag rectangle.
  v_->SerieAt(2)->rangeTo = 100;
  v_->InvalidateView();
  EXPECT_TRUE(vtest::SameImage(before, Picture())) << "the exclusive-or rectangle is gone";
}

TEST_F(TrendCommands, LegendClickSelectsOnlyWithTheLeftAxis) {
  // The legend rows are one text height each, below a heading of one text height and 4 pixels.
  // With a height of 16 the middle of the third row is 16 + 4 + 32 + 8 = 60 pixels below the
  // legend's top.
  const int th = vgr::GetTextD(v_->PGContext->Font);
  // The third row (Hladina).
  std::int32_t x = v_->legendRect.x + 4, y = v_->legendRect.y + th + 4 + 2 * th + th / 2;
  At(v_, x, y);
  vtest::Click(win_, x, y);
  EXPECT_EQ(0u, v_->SerieAt(0)->status & dv_trend::ssSelected);
  EXPECT_NE(0u, v_->SerieAt(2)->status & dv_trend::ssSelected);

  v_->content &= ~dv_trend::ctLeftAxis;
  // The content changed, so the layout is made anew and the click point is worked out again from
  // legendRect. The click goes to the first row, while the selection has to stay on the third.
  Relayout();
  x = v_->legendRect.x + 4;
  y = v_->legendRect.y + th + 4 + th / 2;
  At(v_, x, y);
  vtest::Click(win_, x, y);
  EXPECT_EQ(0u, v_->SerieAt(0)->status & dv_trend::ssSelected) << "no left axis: no selection";
  EXPECT_NE(0u, v_->SerieAt(2)->status & dv_trend::ssSelected);
}

TEST_F(TrendCommands, SplitBarDragMovesTheTable) {
  ASSERT_TRUE(v_->splitBar->IsVisible());
  const std::int32_t barY = v_->splitBar->Rect.y;
  std::int32_t top = 0, bottom = 0;
  // Limits gives the highest and the lowest place the bar may take. The checks use them because
  // the fixture's layout decides whether 30 pixels upwards are available.
  static_cast<dv_trend::CTrendSplitBar*>(v_->splitBar)->Limits(top, bottom);
  std::int32_t x = 40, y = 2;
  At(v_->splitBar, x, y);
  vtest::MousePress(win_, x, y);
  vtest::MouseMove(win_, x, y - 30, vcore::mbLeft);
  vtest::MouseRelease(win_, x, y - 30);
  EXPECT_EQ(std::max(top, barY - 30), v_->splitBar->Rect.y);
  // The three parts stay joined after the drag: the table starts where the bar ends, and the bar
  // starts where the x axis ends.
  EXPECT_EQ(v_->splitBar->Rect.y + v_->splitBar->Rect.h, v_->statsScroller->Rect.y);
  EXPECT_EQ(v_->splitBar->Rect.y, v_->graphView->Rect.y + v_->graphView->Rect.h + v_->xAxisRect.height);
  // Past the bottom limit the bar stops 5 pixels above the viewer's end.
  x = 40, y = 2;
  // The point is set afresh and converted again, because the first conversion overwrote x and y
  // and the bar has moved since.
  At(v_->splitBar, x, y);
  vtest::MousePress(win_, x, y);
  vtest::MouseMove(win_, x, y + 1000, vcore::mbLeft);
  vtest::MouseRelease(win_, x, y + 1000);
  EXPECT_EQ(bottom, v_->splitBar->Rect.y);
}

TEST_F(TrendCommands, ValueBoxOnTheCursorLineWhileTheButtonIsHeld) {
  v_->SetCursor(true);
  v_->cursorPos = 10;
  v_->InvalidateView();
  vtest::PumpOnce();
  auto* graph = static_cast<dv_trend::CTrendGraphView*>(v_->graphView);
  const std::int32_t cx = graph->CursorColumn();
  const dv_trend::TPlot& p = v_->plots[1];
  const std::int32_t h = graph->Rect.h;
  // The pixel row of sample 10 on the second curve. A value equal to the offset falls on row h,
  // and larger values go upwards. With h 200, scale 100, offset 0 and value 40 it is 200 - 2.01 *
  // 40 = 119.6, so row 119.
  const std::int32_t cy = std::int32_t(std::floor(h - (h + 1.0) / p.scale * (p.values[10] - p.offset)));
  // Away from every curve nothing opens.
  EXPECT_EQ(nullptr, v_->OpenValueBox(cx + 5, cy));
  std::int32_t x = cx, y = cy;
  At(graph, x, y);
  vtest::MousePress(win_, x, y);
  // The box does not have to be there when the press returns. Events are pumped for up to 3
  // seconds with the button still down, and the test stops here without a box because the lines
  // below read its fields.
  ASSERT_TRUE(vtest::PumpUntil([&] { return v_->valueBox != nullptr; }, 3000)) << "the box opens while held";
  auto* box = static_cast<dv_trend::CTrendValueBox*>(v_->valueBox);
  EXPECT_EQ(v_->SerieAt(1), box->serie) << "the curve under the pointer";
  EXPECT_EQ("Tlak", box->label);
  EXPECT_EQ("40kPa", box->value);
  // Sample index 10 is the eleventh record; the archive starts at 08:00 with one record a minute,
  // hence 08:10.
  EXPECT_EQ("08:10:00", box->time);
  EXPECT_EQ("05.03.2004", box->date);
  // Five text heights and 16 pixels besides: 96 for a text height of 16.
  EXPECT_EQ(5 * vgr::GetTextD(v_->PGContext->Font) + 16, box->Rect.h);
  vtest::MouseRelease(win_, x, y);
  EXPECT_EQ(nullptr, v_->valueBox) << "closed on release";
  EXPECT_EQ(10u, v_->cursorPos) << "the press put the cursor where it was";
}

TEST_F(TrendCommands, PopUpMenuItemsAndStates) {
  ASSERT_NE(nullptr, v_->Menu);
  for (std::uint32_t c : std::initializer_list<std::uint32_t>{dv_trend::cmInPlaceEdit, 193u, 195u, 196u, 197u, 198u, 199u, dv_trend::cmGraphDimensions,
                          dv_trend::cmUndo, dv_trend::cmClipCopy, dv_trend::cmClipPaste, dv_trend::cmProperties,
                          dv_trend::cmTimeInterval, dv_trend::cmShowCursor, dv_trend::cmAboutTrend})
    EXPECT_NE(nullptr, v_->Menu->FindItem(c)) << c;
  EXPECT_EQ(nullptr, v_->Menu->FindItem(vdata::cmFileNew)) << "New is the window's";
  EXPECT_NE(nullptr, v_->friendMenu->FindItem(vdata::cmFileNew));
  EXPECT_NE(nullptr, v_->friendMenu->FindItem(vdata::cmFileExit));
  EXPECT_EQ("Ctrl+Shift+S", v_->Menu->FindItem(196)->Shortcut);
  EXPECT_EQ("BkSpace", v_->Menu->FindItem(dv_trend::cmUndo)->Shortcut);

  // The cursor command checks the tool button and the menu item.
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = dv_trend::cmShowCursor;
  // The command goes straight to the viewer as an event, without a click. The flag, the menu item
  // and the tool button must then agree.
  v_->ReceiveEvent(&ev);
  EXPECT_TRUE(v_->showCursor);
  EXPECT_TRUE(v_->Menu->IsChecked(dv_trend::cmShowCursor));
  EXPECT_TRUE(dynamic_cast<vtool::CToolBox*>(v_->friendToolBox)->IsChecked(dv_trend::cmShowCursor));

  // A copy enables paste.
  v_->ClipCopy();
  EXPECT_TRUE(v_->Menu->IsEnabled(dv_trend::cmClipPaste));

  // Without a window the cursor and the time interval are off.
  v_->Clear();
  // Clear has to take away the check mark as well as the enabled state, since the cursor was
  // switched on above.
  EXPECT_FALSE(v_->Menu->IsEnabled(dv_trend::cmShowCursor));
  EXPECT_FALSE(v_->Menu->IsEnabled(dv_trend::cmTimeInterval));
  EXPECT_FALSE(v_->Menu->IsChecked(dv_trend::cmShowCursor));
}

}  // namespace dv_trend_commands_test
