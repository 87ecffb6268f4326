// The layout editor on layout.qk in the environment's test host: the work
// area with its grid, guide lines and selection frame (pictures with
// "show grid up" on and off), moving and resizing with the mouse and the
// arrow keys (snapped to the grid, the source written again), clicks and
// rubber bands, undo and redo of the frame's steps, the keys typed during
// a drag, a locked instrument, drops
// of the drag record's kinds (a trend with and without the run directory's
// default texts, which give it its archive file) and the repaint requests
// of other threads;
// and the frame's and the snapping's rules on their own.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dv_note/textview.h"
#include "golden_files.h"
#include "ide_host.h"
#include "layout_fixture.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/drag_record.h"
#include "qke_com/inspector_host.h"
#include "qke_com/instrument_services.h"
#include "qke_lay/layout_editor.h"
#include "qke_main/main_ide.h"
#include "qke_zoom/selection_frame.h"
#include "views/vtest.h"

namespace layout_tests {

using qk_vinst::CInstrument;
using qke_lay::CGuideLine;
using qke_lay::TLayoutSettings;
using view::TRect;
using namespace qke_zoom;
using namespace qk::literals;


// --- The rules ---------------------------------------------------------------------------

TEST(SelectionFrameRules, FrameHandlesAndHits) {
  TLayoutSettings s;  // corner 7, outside corners, move box
  const TRect f = GrowForCorners(TRect{10, 10, 50, 30}, s);
  EXPECT_TRUE(SameRect(TRect{7, 7, 56, 36}, f));
  // The move box: its centre square only; elsewhere inside no hit.
  EXPECT_EQ(hMove, HitTestFrame(28, 17, f.w, f.h, true, s));
  EXPECT_EQ(hNone, HitTestFrame(15, 17, f.w, f.h, true, s));
  EXPECT_EQ(hBottomRight, HitTestFrame(52, 32, f.w, f.h, true, s));
  EXPECT_EQ(hNone, HitTestFrame(52, 32, f.w, f.h, false, s));
  EXPECT_EQ(hNone, HitTestFrame(56, 0, f.w, f.h, true, s));
  // A frame narrower than two corners: the corner wins over the middle.
  EXPECT_EQ(hTopLeft, HitTestFrame(4, 1, 10, 40, true, s));
  EXPECT_EQ(hBottomRight, HitTestFrame(6, 38, 10, 40, true, s));
  // Without the move box the inner rectangle moves the frame.
  s.Flags &= ~(1u << qke_lay::lfUseMoveBox);
  EXPECT_EQ(hMove, HitTestFrame(15, 17, f.w, f.h, true, s));
  EXPECT_EQ(hNone, HitTestFrame(1, 17, f.w, f.h, false, s));
}

TEST(SelectionFrameRules, ShowingTheFrameRepaintsItsHandlesAndSidesOnly) {
  TLayoutSettings s;  // corner 7, line 1, outside corners, move box
  const TRect f{7, 7, 56, 36};
  const std::vector<TRect> areas = ShownAreas(f, true, s);
  ASSERT_EQ(13u, areas.size());  // eight handles, the move box, four sides
  auto covered = [&](INT x, INT y) {
    for (const TRect& a : areas)
      if (InRect(a, x, y)) return true;
    return false;
  };
  // Each handle square and the centre square in full; the line inset by
  // corner / 2 on every side.
  for (THandle k : {hTopLeft, hTop, hTopRight, hRight, hBottomRight, hBottom, hBottomLeft, hLeft, hMove}) {
    const TRect q = HandleSquare(k, f.w, f.h, s.CornerWidth);
    EXPECT_TRUE(covered(f.x + q.x, f.y + q.y) && covered(f.x + q.x + q.w - 1, f.y + q.y + q.h - 1)) << k;
  }
  EXPECT_TRUE(covered(f.x + 20, f.y + 3));           // the top line
  EXPECT_TRUE(covered(f.x + 3, f.y + 28));           // the left line
  EXPECT_TRUE(covered(f.x + f.w - 4, f.y + 28));     // the right line
  EXPECT_TRUE(covered(f.x + 20, f.y + f.h - 4));     // the bottom line
  // Never the instruments inside, nor the corners' outer halves' gaps.
  EXPECT_FALSE(covered(f.x + 15, f.y + 12));
  EXPECT_FALSE(covered(f.x + 40, f.y + 25));
  // Without handles nor move box: the four sides only; inside corners put
  // the line on the frame's edge.
  s.Flags &= ~((1u << qke_lay::lfUseMoveBox) | (1u << qke_lay::lfCornerOutside));
  const std::vector<TRect> sides = ShownAreas(f, false, s);
  ASSERT_EQ(4u, sides.size());
  EXPECT_TRUE(SameRect(TRect{7, 7, 56, 1}, sides[0]));
  EXPECT_TRUE(SameRect(TRect{7, 42, 56, 1}, sides[1]));
  EXPECT_TRUE(SameRect(TRect{7, 7, 1, 36}, sides[2]));
  EXPECT_TRUE(SameRect(TRect{62, 7, 1, 36}, sides[3]));
}

TEST(SelectionFrameRules, GridSnapsEachEdgeItsOwnWay) {
  TLayoutSettings s;
  s.Flags = 1u << qke_lay::lfSnapToGrid;  // inside corners, no guides
  struct Case {
    THandle handle;
    INT edge;  // where the edge was dragged
    INT want;
  } cases[] = {{hTop, 12, 15}, {hTop, 13, 15}, {hTop, 11, 10}, {hBottom, 12, 10}, {hBottom, 13, 15}};
  for (const Case& c : cases) {
    TRect r = c.handle == hTop ? TRect{0, c.edge, 20, 40 - c.edge} : TRect{0, 0, 20, c.edge};
    SnapToGrid(r, c.handle, s, TMargins{}, 0, 0, false, asFree, asFree);
    EXPECT_EQ(c.want, c.handle == hTop ? r.y : r.y + r.h) << c.handle << " at " << c.edge;
    if (c.handle == hTop) {
      EXPECT_EQ(40, r.y + r.h) << "the bottom stays";
    }
  }
  // "Snap instrument interior": the interior's edge lands on the grid, the
  // frame keeps its distance from it (insets 4 at the top, 3 at the bottom).
  const TMargins insets{0, 4, 0, 3};
  TRect top{0, 12, 20, 28};
  SnapToGrid(top, hTop, s, insets, 0, 0, false, asFree, asFree);
  EXPECT_EQ(15, top.y + insets.Top);
  EXPECT_EQ(40, top.y + top.h);
  TRect bottom{0, 0, 20, 16};
  SnapToGrid(bottom, hBottom, s, insets, 0, 0, false, asFree, asFree);
  EXPECT_EQ(15, bottom.y + bottom.h - insets.Bottom);
  // An axis snapped to a guide line or stepped finely is left alone.
  TRect r{0, 12, 20, 20};
  SnapToGrid(r, hTop, s, TMargins{}, 0, 0, false, asFree, asFine);
  EXPECT_EQ(12, r.y);
  // The grid starts where the owner's coordinates do: an owner at 24 keeps
  // an edge at 64 (40 in the owner) where the origin 0 takes it to 65.
  for (const auto& [origin, want] : {std::pair{24, 64}, std::pair{0, 65}, std::pair{-1, 64}}) {
    TRect moved{0, 64, 20, 20};
    SnapToGrid(moved, hMove, s, TMargins{}, 0, origin, false, asFree, asFree);
    EXPECT_EQ(want, moved.y) << origin;
  }
}

TEST(SelectionFrameRules, FirstGuideLineInListOrderWins) {
  TLayoutSettings s;
  s.Flags = 1u << qke_lay::lfSnapToGuides;
  s.AddLine(new CGuideLine(true, true, 100));
  s.AddLine(new CGuideLine(true, true, 103));
  TRect r{0, 104, 20, 20};
  INT xs = asFree, ys = asFree;
  SnapToGuides(r, hMove, s, xs, ys);
  EXPECT_EQ(100, r.y);
  EXPECT_EQ(asGuide, ys);
  EXPECT_EQ(asFree, xs);
  // A bottom edge near a line: the size follows for a resize.
  TRect b{0, 0, 20, 98};
  xs = ys = asFree;
  SnapToGuides(b, hBottom, s, xs, ys);
  EXPECT_EQ(100, b.y + b.h);
  // Beyond the sensitivity nothing snaps; templates never do.
  TLayoutSettings t;
  t.Flags = 1u << qke_lay::lfSnapToGuides;
  t.AddLine(new CGuideLine(true, true, 100));
  TRect far{0, 117, 20, 20};
  xs = ys = asFree;
  SnapToGuides(far, hMove, t, xs, ys);
  EXPECT_EQ(117, far.y);
  TRect templ{0, 0, 20, 20};  // the templates lie at -1
  SnapToGuides(templ, hMove, t, xs, ys);
  EXPECT_EQ(0, templ.y);
}

TEST(SelectionFrameRules, EdgesMinimumSizeAndScale) {
  TRect r{10, 10, 40, 20};
  MoveEdges(r, hBottom, 0, -30);  // dragged above the top
  KeepMinimumSize(r, hBottom);
  EXPECT_TRUE(SameRect(TRect{10, 10, 40, 2}, r));
  TRect t{10, 10, 40, 20};
  MoveEdges(t, hTop, 0, 25);
  KeepMinimumSize(t, hTop);
  EXPECT_TRUE(SameRect(TRect{10, 28, 40, 2}, t));
  TLayoutSettings s;  // b = 6 with outside corners
  EXPECT_DOUBLE_EQ(0.5, ScaleFactor(206, 106, s));
  EXPECT_DOUBLE_EQ(1.0, ScaleFactor(6, 50, s));
  EXPECT_EQ(5, ScaleCoordinate(0.5, 10));
  EXPECT_EQ(4, ScaleCoordinate(0.5, 9));   // 4.5 toward zero below a scale of 1
  EXPECT_EQ(15, ScaleCoordinate(1.5, 10));
  EXPECT_EQ(14, ScaleCoordinate(1.5, 9));  // 13.5 away from zero from 1 on
}

// --- The editor in the window ----------------------------------------------------------------


TEST_F(LayoutEditor, StructuresBuiltInTheWorkArea) {
  CInstrument* main = Named("main");
  CInstrument* meter = Named("level_meter");
  ASSERT_NE(nullptr, main);
  ASSERT_NE(nullptr, meter);
  EXPECT_EQ(editor->WorkArea, main->PVOwner);
  EXPECT_TRUE(SameRect(TRect{10, 40, 110, 180}, InArea(meter)));
  // Overlays: the frame first, the mark frame next; the grid view below
  // the instruments by default ("show grid up" off).
  const auto& c = editor->WorkArea->Children();
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(editor->Frame, c[0]);
  EXPECT_EQ(editor->Mark, c[1]);
  EXPECT_EQ(editor->Grid, c.back());
  EXPECT_TRUE(editor->Frame->Hidden());
  EXPECT_EQ(0u, editor->Frame->Count());
}

// Events other than mouse moves take the instrument base's way: a
// broadcast goes down to the work area's views.
TEST_F(LayoutEditor, TheWorkAreaPassesOtherEventsToItsViews) {
  struct CProbe : view::CView {
    void ReceiveEvent(vcore::TEvent* event) override {
      if (event != nullptr && event->Kind == vcore::evBroadcast) ++Broadcasts;
      view::CView::ReceiveEvent(event);
    }
    int Broadcasts = 0;
  };
  auto* probe = new CProbe;
  probe->Init(TRect{0, 0, 4, 4});
  editor->WorkArea->Register(probe);
  constexpr std::uint32_t kProbeCommand = 0x7E51;
  vcore::TEvent broadcast;
  broadcast.Kind = vcore::evBroadcast;
  broadcast.Code = kProbeCommand;
  editor->WorkArea->ReceiveEvent(&broadcast);
  EXPECT_EQ(1, probe->Broadcasts);
  // A mouse move stays the work area's.
  vcore::TEvent move;
  move.Kind = vcore::evMouseMove;
  editor->WorkArea->ReceiveEvent(&move);
  EXPECT_EQ(1, probe->Broadcasts);
  editor->WorkArea->Forget(probe);
  probe->Done();
  delete probe;
}

TEST_F(LayoutEditor, DragOfAMeterLandsOnTheGridAndInTheSource) {
  CInstrument* meter = Named("level_meter");
  ASSERT_NE(nullptr, meter);
  const TRect before = InArea(meter);
  Click(before.x + 20, before.y + 20);
  ASSERT_EQ(meter, editor->Frame->OnlySelected());
  EXPECT_TRUE(SameRect(GrowForCorners(before, ide->LayoutSettings), editor->Frame->Rect));
  INT cx = 0, cy = 0;
  FrameCentre(cx, cy);
  // 23, 17 with grid 5: 33 and 57, whose edges snap to 35 and 60 (the
  // top and left edges add step / 2 + step mod 2).
  Drag(cx, cy, {{cx + 10, cy + 5}, {cx + 23, cy + 17}});
  EXPECT_TRUE(SameRect(TRect{35, 60, 110, 180}, InArea(meter)));
  EXPECT_TRUE(SameRect(GrowForCorners(TRect{35, 60, 110, 180}, ide->LayoutSettings), editor->Frame->Rect));
  ExpectGolden("layout_moved", AreaPicture());
  EXPECT_TRUE(Holds(Regenerated(), "position = 35, 60, 110, 180;")) << Regenerated();
}

TEST_F(LayoutEditor, ASmallMoveIsAPlainClick) {
  CInstrument* meter = Named("level_meter");
  const TRect before = InArea(meter);
  Click(before.x + 20, before.y + 20);
  INT cx = 0, cy = 0;
  FrameCentre(cx, cy);
  Drag(cx, cy, {{cx + 2, cy + 2}});
  EXPECT_TRUE(SameRect(before, InArea(meter)));
  EXPECT_EQ(meter, editor->Frame->OnlySelected());
}

TEST_F(LayoutEditor, ResizingTwoMetersScalesThemProportionally) {
  CInstrument* a = Named("level_meter");
  CInstrument* b = Named("second_meter");
  ASSERT_NE(nullptr, b);
  Click(InArea(a).x + 20, InArea(a).y + 20);
  Click(InArea(b).x + 20, InArea(b).y + 20, vcore::kcShift);
  ASSERT_EQ(2u, editor->Frame->Count());
  // The union (10, 40, 180, 180): its bottom-right handle to half the
  // size, off the grid so that nothing snaps.
  ide->LayoutSettings.Flags &= ~(1u << qke_lay::lfSnapToGrid);
  const TRect f = editor->Frame->Rect;
  const INT hx = f.x + f.w - 3, hy = f.y + f.h - 3;
  Drag(hx, hy, {{hx - 30, hy - 30}, {hx - 90, hy - 90}});
  // Widths, heights and distances from the left edge halved; a meter is
  // never narrower than its class allows.
  qk_vinst::TPoint least{}, most{};
  const INT narrowest = b->GetMinMaxSize(least, most) ? std::max(30, least.x) : 30;
  EXPECT_TRUE(SameRect(TRect{10, 40, 55, 90}, InArea(a))) << Str(InArea(a));
  EXPECT_TRUE(SameRect(TRect{70, 40, narrowest, 90}, InArea(b))) << Str(InArea(b));
  ExpectGolden("layout_resized", AreaPicture());
  const std::string source = Regenerated();
  EXPECT_TRUE(Holds(source, "position = 10, 40, 55, 90;")) << source;
  EXPECT_TRUE(Holds(source, "position = 70, 40, " + std::to_string(narrowest) + ", 90;")) << source;
}

TEST_F(LayoutEditor, ArrowKeysStepTheSelection) {
  CInstrument* meter = Named("level_meter");
  Click(InArea(meter).x + 20, InArea(meter).y + 20);
  struct Case {
    std::uint32_t vk, mods;
    INT dx, dy;
  } cases[] = {{vcore::VK_RIGHT, 0, 5, 0},
               {vcore::VK_DOWN, vcore::kcCtrl, 0, 25},
               {vcore::VK_LEFT, vcore::kcShift, -1, 0},
               {vcore::VK_UP, vcore::kcShift | vcore::kcCtrl, 0, -5}};
  for (const Case& c : cases) {
    const TRect before = InArea(meter);
    Key(c.vk, c.mods);
    const TRect after = InArea(meter);
    EXPECT_EQ(before.x + c.dx, after.x) << c.vk << " " << c.mods;
    EXPECT_EQ(before.y + c.dy, after.y) << c.vk << " " << c.mods;
  }
  EXPECT_TRUE(SameRect(TRect{14, 60, 110, 180}, InArea(meter)));
  EXPECT_TRUE(Holds(Regenerated(), "position = 14, 60, 110, 180;"));
}

TEST_F(LayoutEditor, RubberBandWithAndWithoutCtrl) {
  // From the empty work area below "main" around both meters inside it:
  // the panel is not inside the band, so the second pass selects the
  // meters.
  Drag(200, 250, {{150, 200}, {5, 35}});
  ASSERT_EQ(2u, editor->Frame->Count());
  EXPECT_TRUE(editor->Frame->IsSelected(Named("level_meter")));
  EXPECT_TRUE(editor->Frame->IsSelected(Named("second_meter")));
  ExpectGolden("layout_band", AreaPicture());
  // With Ctrl every instrument the band touches at the top level.
  Drag(200, 250, {{150, 200}, {5, 35}}, vcore::kcCtrl);
  std::string names;
  for (vlist::CBListElem* e = editor->Frame->Selection.first; e != nullptr; e = e->next)
    names += std::string(static_cast<qke_com::CInstrBListElem*>(e)->Instrument->Name.Text) + " ";
  ASSERT_EQ(1u, editor->Frame->Count()) << names;
  EXPECT_EQ(Named("main"), editor->Frame->OnlySelected());
}

// Keys typed while the button is held, before the release and after it,
// reach the window in their order once the button is up, and each drag
// does what it does without them: a move of the selection, a rubber band,
// a guide line pulled from its template.
TEST_F(LayoutEditor, KeysTypedDuringADragReachTheWindowAfterIt) {
  CInstrument* meter = Named("level_meter");
  Click(InArea(meter).x + 20, InArea(meter).y + 20);
  INT cx = 0, cy = 0;
  FrameCentre(cx, cy);
  const std::size_t lines = ide->LayoutSettings.Lines().size();
  struct TCase {
    const char* what;
    INT x, y;
    std::vector<std::pair<INT, INT>> path;
    std::function<bool()> done;
  };
  const TCase cases[] = {
      {"a move", cx, cy, {{cx + 10, cy + 5}, {cx + 23, cy + 17}},
       [&] { return SameRect(TRect{35, 60, 110, 180}, InArea(meter)); }},
      {"a rubber band", 200, 250, {{150, 200}, {5, 35}}, [&] { return editor->Frame->Count() == 2; }},
      {"a guide line", 100, 0, {{100, 10}, {100, 60}},
       [&] { return ide->LayoutSettings.Lines().size() == lines + 1; }},
  };
  views_test::CKeyLog log;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    log.Keys.clear();
    Drag(c.x, c.y, c.path, 0, true);
    EXPECT_EQ(view::MouseCapture(), nullptr);
    EXPECT_TRUE(vtest::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
    EXPECT_EQ(log.Keys, "qw");
    EXPECT_TRUE(c.done());
  }
}

TEST_F(LayoutEditor, ALockedInstrumentIsNeverSelected) {
  CInstrument* locked = Named("locked_panel");
  ASSERT_NE(nullptr, locked);
  locked->State |= 1u << 10;
  const TRect r = InArea(locked);
  Click(r.x + 10, r.y + 10);
  EXPECT_EQ(0u, editor->Frame->Count());
  EXPECT_TRUE(editor->Frame->Hidden());
  Move(r.x + 12, r.y + 12);
  host.Settle();
  EXPECT_EQ(qke_lay::kLockedCursor, vgr::GetStockMouse());
}

TEST_F(LayoutEditor, WorkAreaPicturesWithTheGridUpAndDown) {
  TLayoutSettings& s = ide->LayoutSettings;
  s.AddLine(new CGuideLine(true, true, 120));
  s.AddLine(new CGuideLine(true, false, 300));
  s.Flags |= 1u << qke_lay::lfShowGrid;  // as points (bit 2)
  editor->ApplySettings();
  Click(InArea(Named("level_meter")).x + 20, InArea(Named("level_meter")).y + 20);
  ExpectGolden("layout_grid_down", AreaPicture());
  s.Flags |= 1u << qke_lay::lfGridUp;
  editor->ApplySettings();
  EXPECT_EQ(editor->Grid, editor->WorkArea->Children()[2]);
  ExpectGolden("layout_grid_up", AreaPicture());
}

TEST_F(LayoutEditor, TemplateGuideLineDraggedInAndOut) {
  TLayoutSettings& s = ide->LayoutSettings;
  const std::size_t lines = s.Lines().size();
  // The horizontal template stands one pixel above the visible part.
  ASSERT_EQ(-1, s.Lines()[0]->Position);
  Drag(100, 0, {{100, 10}, {100, 60}});
  ASSERT_EQ(lines + 1, s.Lines().size());
  EXPECT_TRUE(s.Lines().back()->Enabled);
  EXPECT_TRUE(s.Lines().back()->Horizontal);
  EXPECT_EQ(59, s.Lines().back()->Position);
  EXPECT_EQ(-1, s.Lines()[0]->Position);
  // Dragged out above the work area it goes again.
  Drag(100, 59, {{100, 40}, {100, -5}});
  EXPECT_EQ(lines, s.Lines().size());
}

// While the frame is dragged the status line follows it: the selection in
// its owner's coordinates and the instrument's source position moved with
// it (here a meter whose position has an origin of its own).
TEST_F(LayoutEditor, TheStatusLineShowsTheMovingPositionDuringADrag) {
  ide->LayoutSettings.Flags &= ~(1u << qke_lay::lfSnapToGrid);
  CInstrument* meter = Named("level_meter");
  meter->PositionOrigin = qk_vinst::TPoint{10, 0};
  meter->Position.x += 10;
  const qk_vinst::TPoint start = meter->Position;
  Click(InArea(meter).x + 20, InArea(meter).y + 20);
  ASSERT_EQ(meter, editor->Frame->OnlySelected());
  EXPECT_EQ(start.x, ide->EditorStatus.Second.x);
  INT cx = 0, cy = 0;
  FrameCentre(cx, cy);
  vcom::CRect first, second;
  vtest::RunWithSteps([&] { Press(cx, cy); },
                      {[&] { Move(cx + 10, cy + 5); }, [&] { Move(cx + 23, cy + 17); },
                       [&] {
                         first = ide->EditorStatus.First;
                         second = ide->EditorStatus.Second;
                         Release(cx + 23, cy + 17);
                       }});
  host.Settle();
  EXPECT_EQ(10 + 23, first.x);  // level_meter lies at 10, 40 in main
  EXPECT_EQ(40 + 17, first.y);
  EXPECT_EQ(start.x + 23, second.x);
  EXPECT_EQ(start.y + 17, second.y);
  // The selection itself: the frame less half a corner on every side.
  EXPECT_EQ(110, first.width);
  EXPECT_EQ(180, first.height);
  EXPECT_EQ(first.width, second.width);
  // After the release the position is the instrument's.
  EXPECT_EQ(start.x + 23, meter->Position.x);
  EXPECT_EQ(meter->Position.x, ide->EditorStatus.Second.x);
}

// A press that the pointer has already left by more than 3 pixels to the
// left or upward is an old one: the frame leaves it alone (no tracking
// loop); right of it or below it tracks.
TEST_F(LayoutEditor, AStalePressLeftOrAboveThePointerIsLeftAlone) {
  CInstrument* meter = Named("level_meter");
  Click(InArea(meter).x + 20, InArea(meter).y + 20);
  const TRect f = editor->Frame->Rect;
  const INT px = f.w / 2, py = f.h / 2;  // the move box, in frame coordinates
  const struct {
    INT dx, dy;
    bool tracked;
  } cases[] = {{-4, 0, false}, {0, -4, false}, {-3, -3, true}, {6, 6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    INT fx = 0, fy = 0;
    At(f.x + px + c.dx, f.y + py + c.dy, fx, fy);
    vcore::SetMouseXY(ide->Rect.x + fx, ide->Rect.y + fy);
    vcore::TEvent press;
    press.Kind = vcore::evMouseDown;
    press.Code = std::uint32_t(px);
    press.Y = py;
    press.Info = vcore::mbLeft;
    editor->Frame->ReleaseTaken = false;
    const std::size_t ran = vtest::RunWithSteps([&] { editor->Frame->ReceiveEvent(&press); },
                                                {[&] { Release(f.x + px, f.y + py); }});
    host.Settle();
    EXPECT_EQ(c.tracked ? 1u : 0u, ran);
    EXPECT_EQ(vcore::evMouseDown, press.Kind);  // a plain click either way
    EXPECT_TRUE(SameRect(f, editor->Frame->Rect));
  }
}

// The modifiers of a drag: Ctrl keeps a move on its larger axis and a
// corner on the diagonal, Alt resizes about the centre and keeps a move
// where it was; the owner's limits stop a move.
TEST_F(LayoutEditor, CtrlAltAndTheOwnersLimitsShapeADrag) {
  ide->LayoutSettings.Flags &= ~(1u << qke_lay::lfSnapToGrid);
  CInstrument* meter = Named("level_meter");
  const TRect home = InArea(meter);  // 10, 40, 110, 180 in main at 0, 0
  const struct {
    const char* what;
    bool corner;  // the bottom-right handle, else the move box
    INT dx, dy;
    std::uint32_t mods;
    TRect want;
  } cases[] = {
      {"Ctrl move", false, 30, 8, vcore::kcCtrl, {home.x + 30, home.y, home.w, home.h}},
      {"Ctrl move, vertical", false, 6, 20, vcore::kcCtrl, {home.x, home.y + 20, home.w, home.h}},
      {"Ctrl corner", true, 20, 4, vcore::kcCtrl, {home.x, home.y, home.w + 20, home.h + 20}},
      {"Alt corner", true, 10, 6, vcore::kcAlt, {home.x - 5, home.y - 3, home.w + 10, home.h + 6}},
      {"Alt move", false, 30, 30, vcore::kcAlt, home},
      {"owner's left limit", false, -300, 0, 0, {home.x - 115, home.y, home.w, home.h}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    meter->NewRect(TRect{home.x, home.y, home.w, home.h});
    Click(home.x + 20, home.y + 20);
    ASSERT_EQ(meter, editor->Frame->OnlySelected());
    const TRect f = editor->Frame->Rect;
    INT x = 0, y = 0;
    if (c.corner) {
      x = f.x + f.w - 3;
      y = f.y + f.h - 3;
    } else {
      FrameCentre(x, y);
    }
    Drag(x, y, {{x + c.dx / 2, y + c.dy / 2}, {x + c.dx, y + c.dy}}, c.mods);
    EXPECT_TRUE(SameRect(c.want, InArea(meter))) << Str(InArea(meter));
  }
}

// An instrument of a fixed-size class: clicked alone its frame has no
// handles; resized with another it keeps its size and only moves.
// A panel one point off the grid (moved by Shift+Right) and its switch
// dragged by 10: the switch lands on the grid of the panel, in whose
// coordinates its position is given, not one point beside it.
TEST_F(LayoutEditor, AMovedInstrumentLandsOnTheGridOfItsOwner) {
  CInstrument* detail = Named("detail");
  CInstrument* pump = Named("pump_switch");
  ASSERT_NE(nullptr, detail);
  ASSERT_NE(nullptr, pump);
  Click(InArea(detail).x + 100, InArea(detail).y + 150);
  ASSERT_EQ(detail, editor->Frame->OnlySelected());
  Key(vcore::VK_RIGHT, vcore::kcShift);
  ASSERT_EQ(201, InArea(detail).x);
  Click(InArea(pump).x + 5, InArea(pump).y + 5);
  ASSERT_EQ(pump, editor->Frame->OnlySelected());
  INT cx = 0, cy = 0;
  FrameCentre(cx, cy);
  Drag(cx, cy, {{cx + 6, cy}, {cx + 10, cy}});
  EXPECT_EQ(InArea(detail).x + 20, InArea(pump).x) << Str(InArea(pump));
  EXPECT_EQ(InArea(detail).y + 40, InArea(pump).y) << Str(InArea(pump));
  const std::string source = Regenerated();
  EXPECT_TRUE(Holds(source, "position = 20, 40,")) << source;
}

// Each step of the frame (a move, a resize, an arrow step) taken back by
// Ctrl+Z in turn and made again by Ctrl+Y, the instrument selected where
// it lands; Undo and Redo usable in the window's menu only while there is
// a step for them; a new step drops the undone ones; the structures built
// again have no steps.
TEST_F(LayoutEditor, UndoAndRedoWalkTheFramesStepsOneAtATime) {
  auto enabled = [&](qk::DWORD command) { return ide->WindowMenu->IsEnabled(command); };
  EXPECT_FALSE(enabled(qke_com::cmUndoLayout));
  EXPECT_FALSE(enabled(qke_com::cmRedoLayout));
  CInstrument* meter = Named("level_meter");
  const TRect start = InArea(meter);
  Click(start.x + 20, start.y + 20);
  Key('Z', vcore::kcCtrl);
  EXPECT_TRUE(SameRect(start, InArea(meter)));
  INT cx = 0, cy = 0;
  FrameCentre(cx, cy);
  Drag(cx, cy, {{cx + 10, cy + 5}, {cx + 23, cy + 17}});
  const TRect moved = InArea(meter);
  const TRect f = editor->Frame->Rect;
  const INT hx = f.x + f.w - 3, hy = f.y + f.h - 3;
  Drag(hx, hy, {{hx + 10, hy + 10}, {hx + 20, hy + 20}});
  const TRect resized = InArea(meter);
  Key(vcore::VK_RIGHT);
  ASSERT_FALSE(SameRect(start, moved));
  ASSERT_FALSE(SameRect(moved, resized));
  ASSERT_FALSE(SameRect(resized, InArea(meter)));
  EXPECT_TRUE(enabled(qke_com::cmUndoLayout));
  EXPECT_FALSE(enabled(qke_com::cmRedoLayout));
  for (const TRect& back : {resized, moved, start}) {
    Key('Z', vcore::kcCtrl);
    EXPECT_TRUE(SameRect(back, InArea(meter))) << Str(back) << " wanted, " << Str(InArea(meter));
    EXPECT_EQ(meter, editor->Frame->OnlySelected());
    EXPECT_TRUE(SameRect(GrowForCorners(back, ide->LayoutSettings), editor->Frame->Rect));
  }
  EXPECT_FALSE(enabled(qke_com::cmUndoLayout));
  EXPECT_TRUE(enabled(qke_com::cmRedoLayout));
  Key('Z', vcore::kcCtrl);
  EXPECT_TRUE(SameRect(start, InArea(meter)));
  Key('Y', vcore::kcCtrl);
  EXPECT_TRUE(SameRect(moved, InArea(meter)));
  EXPECT_TRUE(enabled(qke_com::cmUndoLayout));
  EXPECT_TRUE(enabled(qke_com::cmRedoLayout));
  Key(vcore::VK_DOWN);
  EXPECT_FALSE(enabled(qke_com::cmRedoLayout));
  const TRect last = InArea(meter);
  EXPECT_TRUE(Holds(Regenerated(), "position = " + std::to_string(last.x) + ", " + std::to_string(last.y) + ", " +
                                       std::to_string(last.w) + ", " + std::to_string(last.h) + ";"));
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  EXPECT_FALSE(enabled(qke_com::cmUndoLayout));
  EXPECT_FALSE(enabled(qke_com::cmRedoLayout));
}

// F7 on the visual page, after a move: the source page shows with the
// moved position in the source, and the message list tells the compile's
// result there.
TEST_F(LayoutEditor, F7OnTheVisualPageCompilesWhatItShowsAndTellsItOnTheSourcePage) {
  CInstrument* meter = Named("level_meter");
  Click(InArea(meter).x + 20, InArea(meter).y + 20);
  Key(vcore::VK_RIGHT);
  Key(vcore::VK_F7);
  EXPECT_EQ(qke_com::pgText, ide->ActivePage());
  const char* chars = nullptr;
  qk::DWORD length = 0;
  static_cast<dv_note::CTextView*>(ide->SourceView)->GetTextBlock(chars, length);
  EXPECT_TRUE(Holds(std::string(chars != nullptr ? chars : "", length), "position = 15, 40, 110, 180;"));
  EXPECT_EQ("Úspěšně přeloženo."_cz, LastMessage());
}

TEST_F(LayoutEditor, AFixedSizeInstrumentKeepsItsSize) {
  ide->LayoutSettings.Flags &= ~(1u << qke_lay::lfSnapToGrid);
  CInstrument* a = Named("level_meter");
  CInstrument* b = Named("second_meter");
  a->InstrumentOptions |= qk_vinst::ioFixedSize;
  Click(InArea(a).x + 20, InArea(a).y + 20);
  EXPECT_FALSE(editor->Frame->FrameState & fsResizable);
  INT dx = 0, dy = 0;
  const TRect f = editor->Frame->Rect;
  EXPECT_EQ(hNone, editor->Frame->HitTest(f.w - 3, f.h - 3, dx, dy));
  Click(InArea(b).x + 20, InArea(b).y + 20, vcore::kcShift);
  ASSERT_EQ(2u, editor->Frame->Count());
  ASSERT_TRUE(editor->Frame->FrameState & fsResizable);
  const TRect both = editor->Frame->Rect;
  const INT hx = both.x + both.w - 3, hy = both.y + both.h - 3;
  Drag(hx, hy, {{hx - 30, hy - 30}, {hx - 90, hy - 90}});
  EXPECT_TRUE(SameRect(TRect{10, 40, 110, 180}, InArea(a))) << Str(InArea(a));
  EXPECT_EQ(70, InArea(b).x);
  EXPECT_EQ(90, InArea(b).h);
}

// The inspector replacing an instrument (notification 3, old and new): the
// cut list and the status line that named the old one name the new one.
TEST_F(LayoutEditor, AReplacedInstrumentIsReplacedInTheCutListAndTheStatusLine) {
  CInstrument* meter = Named("level_meter");
  CInstrument* other = Named("second_meter");
  qke_com::CInstrumentServices* services = ide->InstrumentServices;
  services->CollectForCut(meter, true);
  ASSERT_EQ(1u, services->CutList.count);
  services->StatusInstrument = meter;
  ide->SetStatusName(meter);
  qke_com::TNotifyPair pair{reinterpret_cast<std::uintptr_t>(meter), reinterpret_cast<std::uintptr_t>(other)};
  ide->Notify(qke_com::ncRenamed, reinterpret_cast<std::uintptr_t>(&pair));
  EXPECT_EQ(other, static_cast<qke_com::CCutListElem*>(services->CutList.first)->Instrument);
  EXPECT_EQ(other, services->StatusInstrument);
  EXPECT_STREQ("second_meter", ide->EditorStatus.Name);
  services->ClearCutList();
}

TEST_F(LayoutEditor, PaintNotifyFromFourThreadsGivesOneRepaintOverTheUnion) {
  editor->OverlayRepaints = 0;
  std::vector<std::thread> threads;
  std::atomic<int> go{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      while (go.load() == 0) std::this_thread::yield();
      for (int k = 0; k < 50; ++k) editor->PaintNotify(TRect{10 * i, 10 * i, 20, 20});
    });
  go = 1;
  // The GUI thread paints meanwhile.
  for (int k = 0; k < 20; ++k) editor->WorkArea->InvalidateView(), vtest::PumpOnce();
  for (auto& t : threads) t.join();
  host.Settle();
  EXPECT_GE(editor->OverlayRepaints, 1u);
  // Two calls before the event: one repaint over their union.
  editor->OverlayRepaints = 0;
  editor->PaintNotify(TRect{5, 5, 10, 10});
  editor->PaintNotify(TRect{40, 30, 10, 10});
  host.Settle();
  EXPECT_EQ(1u, editor->OverlayRepaints);
  EXPECT_TRUE(SameRect(TRect{5, 5, 45, 35}, editor->LastRepaint));
}

// --- Drops -----------------------------------------------------------------------------

class LayoutDrops : public LayoutEditor {
 protected:
  const qke_com::TInstrumentClassEntry* ClassEntry(const char* name) {
    qke_com::CInstrumentServices* s = ide->InstrumentServices;
    for (qk::DWORD i = 0; i < s->ClassCount; ++i)
      if (std::string(s->ClassTable[i].Name) == name) return &s->ClassTable[i];
    return nullptr;
  }
  void Send(qke_com::TDragRecord& r, INT x, INT y) {
    INT fx, fy;
    At(x, y, fx, fy);
    vtest::DragMessage(ide, fx, fy, &r);
  }
  // A drag of a class over the point and its drop there.
  void DropClass(const char* name, INT x, INT y, std::uint32_t mods = 0) {
    qke_com::TDragRecord r;
    r.Kind = qke_com::dkClass;
    r.Item = const_cast<qke_com::TInstrumentClassEntry*>(ClassEntry(name));
    ASSERT_NE(nullptr, r.Item) << name;
    r.MouseState = mods;
    r.Phase = qke_com::dpOver;
    Send(r, x, y);
    r.Phase = qke_com::dpDropped;
    Send(r, x, y);
    host.Settle();
  }
  CInstrument* NewestIn(CInstrument* owner) {
    CInstrument* last = nullptr;
    qk::DWORD cursor = 0;
    CInstrument* child = nullptr;
    while (owner->IEnumerate(cursor, child)) last = child;
    return last;
  }
};

TEST_F(LayoutDrops, IntoThePanelByOptionAndShift) {
  ide->EditorOptions &= ~qke_com::eoDropIntoPanel;
  ide->LayoutSettings.GridStepX = ide->LayoutSettings.GridStepY = 10;
  // Over "main", the option off: into the work area, snapped (23, 47) -> (20, 50).
  DropClass("meter", 23, 47);
  CInstrument* placed = NewestIn(editor->WorkArea);
  ASSERT_NE(nullptr, placed);
  EXPECT_STREQ("background", placed->OwnerName);
  EXPECT_EQ(20, InArea(placed).x);
  EXPECT_EQ(50, InArea(placed).y);
  // With Shift into the panel under the pointer.
  CInstrument* main = Named("main");
  DropClass("meter", 23, 47, vcore::kcShift);
  EXPECT_EQ(main, NewestIn(main)->PVOwner);
  EXPECT_STREQ("main", NewestIn(main)->OwnerName);
  // With the option on, over a meter inside "detail"'s sibling: the
  // meter's owner.
  ide->EditorOptions |= qke_com::eoDropIntoPanel;
  const TRect m = InArea(Named("second_meter"));
  DropClass("label", m.x + 10, m.y + 10);
  EXPECT_EQ(main, NewestIn(main)->PVOwner);
  const std::string source = Regenerated();
  EXPECT_TRUE(Holds(source, "position = 20, 50")) << source;
}

TEST_F(LayoutDrops, ADroppedInstrumentIsSelectedOrInspectedByTheOptions) {
  using namespace qke_com;
  struct Case {
    qk::DWORD options;
    bool selected;
    bool inspected;
  };
  const Case cases[] = {
      {eoSelectNew, true, false},
      {eoSelectNew | eoOpenWithNew, false, true},  // the inspector only
      {0, false, false},
  };
  for (const Case& c : cases) {
    ide->EditorOptions = (ide->EditorOptions & ~(eoSelectNew | eoOpenWithNew | eoInspectorLeftClick)) | c.options;
    ASSERT_TRUE(ide->InspectorHost->CloseInspector(false));
    host.Settle();
    editor->Frame->Empty();
    ide->SetSaved(edStructures, true);
    // Below the panels, in the work area.
    DropClass("meter", 420, 260);
    CInstrument* placed = NewestIn(editor->WorkArea);
    ASSERT_NE(nullptr, placed);
    EXPECT_EQ(c.selected, editor->Frame->Count() == 1 && editor->Frame->OnlySelected() == placed) << c.options;
    if (!c.selected) {
      EXPECT_EQ(0u, editor->Frame->Count()) << c.options;
    }
    qk_vinst::CInspector* inspector = ide->OpenInspector();
    EXPECT_EQ(c.inspected, inspector != nullptr && inspector->IsEdited(placed)) << c.options;
    EXPECT_FALSE(ide->State & stStructuresSaved) << c.options;
  }
}

TEST_F(LayoutDrops, AnOpenInspectorFollowingLeftClicksTakesNewAndClickedInstruments) {
  using namespace qke_com;
  ide->EditorOptions = (ide->EditorOptions & ~eoOpenWithNew) | eoSelectNew | eoInspectorLeftClick;
  CInstrument* level = Named("level_meter");
  CInstrument* second = Named("second_meter");
  ide->InspectorHost->InspectInstrument(level, true);
  host.Settle();
  ASSERT_NE(nullptr, ide->OpenInspector());
  auto edited = [&] {
    std::vector<CInstrument*> out;
    qk_vinst::CInspector* i = ide->OpenInspector();
    for (vlist::CListElem* e = i != nullptr && i->PEdited ? i->PEdited->first : nullptr; e; e = e->next)
      out.push_back(static_cast<qk_vinst::CEditedElem*>(e)->Instrument);
    return out;
  };
  // A new instrument: selected, and the inspector takes it.
  DropClass("meter", 420, 260);
  CInstrument* placed = NewestIn(editor->WorkArea);
  EXPECT_EQ(placed, editor->Frame->OnlySelected());
  EXPECT_EQ(std::vector<CInstrument*>{placed}, edited());
  // A click on another instrument, then Shift+click adding one: the
  // inspector follows the one, then the selection of the two.
  TRect r = InArea(second);
  Click(r.x + r.w / 4, r.y + r.h / 2);
  EXPECT_EQ(std::vector<CInstrument*>{second}, edited());
  r = InArea(level);
  Click(r.x + r.w / 4, r.y + r.h / 2, vcore::kcShift);
  EXPECT_EQ((std::vector<CInstrument*>{level, second}), edited());
  // Without the option the inspector stays.
  ide->EditorOptions &= ~eoInspectorLeftClick;
  Click(r.x + r.w / 4, r.y + r.h / 2);
  EXPECT_EQ((std::vector<CInstrument*>{level, second}), edited());
}

TEST_F(LayoutDrops, ATimerIsRefusedWithItsBox) {
  const std::size_t before = editor->WorkArea->Children().size();
  host.ScriptMessageBoxes({"ok"});
  host.BeginCapture();
  DropClass("sequencer", 100, 300);
  const std::string boxes = host.EndCapture();
  EXPECT_NE(std::string::npos, boxes.find("musí být vždy pouze ve stromu časování.")) << boxes;
  EXPECT_NE(std::string::npos, boxes.find("Přístroj sequencer")) << boxes;
  EXPECT_EQ(before, editor->WorkArea->Children().size());
  EXPECT_FALSE(Holds(Regenerated(), "sequencer sequencer"));
}

TEST_F(LayoutDrops, AHoverThatLeavesIsErasedWithinTwoTicks) {
  qke_com::TDragRecord r;
  r.Kind = qke_com::dkClass;
  r.Item = const_cast<qke_com::TInstrumentClassEntry*>(ClassEntry("meter"));
  r.Phase = qke_com::dpOver;
  Send(r, 50, 50);
  EXPECT_TRUE(editor->Mark->Shown);
  EXPECT_EQ(qke_lay::dtRunning, editor->DropTimer);
  const std::int64_t start = vtest::NowMs();
  EXPECT_TRUE(ide_test::PumpUntil([&] { return !editor->Mark->Shown; }, 3000));
  EXPECT_LE(vtest::NowMs() - start, 3 * std::int64_t(qke_lay::kDropTimerMs) + 400);
  EXPECT_EQ(qke_lay::dtIdle, editor->DropTimer);
}

// Outside the selected state a shown mark frame moves to the next
// instrument; a hidden one stays hidden unless forced.
TEST_F(LayoutDrops, AShownMarkFrameMovesAlsoWhileTheWorkAreaIsUnselected) {
  CInstrument* title = Named("title");
  CInstrument* detail = Named("detail");
  ASSERT_TRUE(title != nullptr && detail != nullptr);
  editor->Mark->Erase(false);
  editor->WorkArea->State &= ~view::sfSelected;
  editor->Mark->Mark(title, false);
  EXPECT_FALSE(editor->Mark->Shown);
  EXPECT_EQ(title, editor->Mark->Marked);
  editor->Mark->Mark(detail, true);
  ASSERT_TRUE(editor->Mark->Shown);
  editor->Mark->Mark(title, false);
  EXPECT_TRUE(editor->Mark->Shown);
  EXPECT_EQ(title, editor->Mark->Marked);
  const TRect t = InArea(title);
  EXPECT_EQ(t.x, editor->Mark->Rect.x);
  EXPECT_EQ(t.y, editor->Mark->Rect.y);
  EXPECT_EQ(t.w, editor->Mark->Rect.w);
}

TEST_F(LayoutDrops, AQueryIsAnsweredWithTheOwnerAndThePosition) {
  ide->LayoutSettings.GridStepX = ide->LayoutSettings.GridStepY = 10;
  qke_com::TDragRecord r;
  r.Kind = qke_com::dkQuery;
  r.Item = const_cast<qke_com::TInstrumentClassEntry*>(ClassEntry("meter"));
  r.Phase = qke_com::dpOver;
  r.TreeAnswered = 1;
  std::strcpy(r.TimerText, "x");
  // Without Shift a query goes into the panel under the pointer.
  Send(r, 23, 47);
  EXPECT_EQ(1, r.Accepted);
  EXPECT_EQ(1, r.LayoutAnswered);
  EXPECT_EQ(0, r.TreeAnswered);
  EXPECT_STREQ("main", r.OwnerName);
  EXPECT_EQ(20, r.PositionX);
  EXPECT_EQ(50, r.PositionY);
  EXPECT_STREQ("", r.TimerText);
  // With Shift the work area.
  r.MouseState = vcore::kcShift;
  Send(r, 23, 47);
  EXPECT_STREQ("background", r.OwnerName);
  // Nothing was made.
  EXPECT_FALSE(Holds(Regenerated(), "meter meter"));
}

// A tree element that is dragged: the instrument it stands for.
struct TElement : qke_com::CDragElement {
  CInstrument* Instrument = nullptr;
  CInstrument* DraggedInstrument() override { return Instrument; }
};

TEST_F(LayoutDrops, AnExistingInstrumentMovesIntoAnotherPanel) {
  CInstrument* title = Named("title");
  CInstrument* detail = Named("detail");
  ASSERT_NE(nullptr, title);
  ide->EditorOptions |= qke_com::eoDropIntoPanel;
  TElement element;
  element.Instrument = title;
  qke_com::TDragRecord r;
  r.Kind = qke_com::dkTreeElement;
  r.Item = &element;
  r.Phase = qke_com::dpOver;
  const TRect d = InArea(detail);
  Send(r, d.x + 51, d.y + 150);
  EXPECT_EQ(detail, editor->Mark->Marked);
  r.Phase = qke_com::dpDropped;
  Send(r, d.x + 51, d.y + 150);
  host.Settle();
  EXPECT_EQ(detail, title->PVOwner);
  EXPECT_STREQ("detail", title->OwnerName);
  EXPECT_FALSE(editor->Mark->Shown);
  const std::string source = Regenerated();
  const std::string title_section = source.substr(source.find("label title"), 80);
  EXPECT_TRUE(Holds(title_section, "owner = detail;")) << title_section;
  EXPECT_TRUE(Holds(title_section, "position = 50, 150;")) << title_section;
}

// A creator that makes a label and refuses to finish it.
struct TRefusingCreator : qke_com::CDragCreator {
  qke_main::CmainIDE* IDE = nullptr;
  const qke_com::TInstrumentClassEntry* Entry = nullptr;
  int Made = 0;
  CInstrument* Create(qke_com::TDragRecord&) override {
    ++Made;
    return IDE->InstrumentServices->CreateInstrument(IDE->InstrumentServices->ClassIndexOf(Entry), true, false);
  }
  bool Finish(qk::DWORD high, char* message, qke_com::TDragRecord&, CInstrument*) override {
    std::snprintf(message, high + 1, "%s", "bez dat");
    return false;
  }
};

TEST_F(LayoutDrops, ACreatorThatFailsLeavesNothing) {
  TRefusingCreator creator;
  creator.IDE = ide;
  creator.Entry = ClassEntry("label");
  qke_com::TDragRecord r;
  r.Kind = qke_com::dkCreator;
  r.Item = const_cast<qke_com::TInstrumentClassEntry*>(creator.Entry);
  r.Creator = &creator;
  r.Phase = qke_com::dpDropped;
  const std::size_t before = editor->WorkArea->Children().size();
  host.ScriptMessageBoxes({"ok"});
  host.BeginCapture();
  Send(r, 100, 300);
  host.Settle();
  const std::string boxes = host.EndCapture();
  EXPECT_EQ(1, creator.Made);
  EXPECT_NE(std::string::npos, boxes.find("Nový přístroj nelze vytvořit:")) << boxes;
  EXPECT_NE(std::string::npos, boxes.find("bez dat")) << boxes;
  EXPECT_EQ(before, editor->WorkArea->Children().size());
}

}  // namespace layout_tests

namespace layout_tests {

// The run directory's default source texts of new instruments give a
// trend the palette places its archive file, so that the environment's
// compile takes it as the run will; without them, the compile names what
// the trend lacks, as the run does.
class TrendDrops : public LayoutDrops {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_trace.ini";
    host.TestPlugins = {"vi_trace.so", "libqk_odbc.so", "libodbclink.so", "dv_trend.so"};
    LayoutDrops::SetUp();
  }
};

TEST_F(TrendDrops, ATrendThePalettePlacesCompilesWithTheShippedDefaults) {
  namespace fs = std::filesystem;
  fs::copy_file(QK_DEFAULT_INSTRUMENTS, host.RunDir / "def_inst.ini", fs::copy_options::overwrite_existing);
  ide->EditorOptions &= ~qke_com::eoDropIntoPanel;
  DropClass("trend", 23, 47);
  CInstrument* placed = NewestIn(editor->WorkArea);
  ASSERT_NE(nullptr, placed);
  EXPECT_EQ("trend", std::string(placed->Name.Text).substr(0, 5)) << placed->Name.Text;
  const std::string source = Regenerated();
  EXPECT_TRUE(Holds(source, "name = 'trend'")) << source;
  Key(vcore::VK_F7);
  EXPECT_EQ("Úspěšně přeloženo."_cz, LastMessage());
}

TEST_F(TrendDrops, WithoutTheDefaultsTheCompileNamesTheTrendsMissingFile) {
  std::filesystem::remove(host.RunDir / "def_inst.ini");
  ide->EditorOptions &= ~qke_com::eoDropIntoPanel;
  DropClass("trend", 23, 47);
  CInstrument* placed = NewestIn(editor->WorkArea);
  ASSERT_NE(nullptr, placed);
  const std::string name = placed->Name.Text;
  EXPECT_EQ("trend", name.substr(0, 5)) << name;
  Key(vcore::VK_F7);
  EXPECT_NE("Úspěšně přeloženo."_cz, LastMessage());
  const std::vector<std::string> lines = ide_test::MessagePaneLines(ide);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find("objekt: " + name + ", chyba: Parametr file_name nebyl nadefinován") != std::string::npos;
  })) << ::testing::PrintToString(lines);
}

}  // namespace layout_tests
