// The layout editor on layout.qk in the environment's test host: the work
// area with its grid, guide lines and selection frame (pictures with
// "show grid up" on and off), moving and resizing with the mouse and the
// arrow keys (snapped to the grid, the source written again), clicks and
// rubber bands, a locked instrument, drops of the drag record's kinds and
// the repaint requests of other threads; and the frame's and the
// snapping's rules on their own.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dv_note/textview.h"
#include "golden_files.h"
#include "ide_host.h"
#include "qk_comp/compiler.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/drag_record.h"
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
    SnapToGrid(r, c.handle, s, TMargins{}, false, asFree, asFree);
    EXPECT_EQ(c.want, c.handle == hTop ? r.y : r.y + r.h) << c.handle << " at " << c.edge;
    if (c.handle == hTop) EXPECT_EQ(40, r.y + r.h) << "the bottom stays";
  }
  // An axis snapped to a guide line or stepped finely is left alone.
  TRect r{0, 12, 20, 20};
  SnapToGrid(r, hTop, s, TMargins{}, false, asFree, asFine);
  EXPECT_EQ(12, r.y);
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

class LayoutEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    ASSERT_NE(nullptr, editor);
    host.OpenThroughDialog(host.CopyFixture("layout.qk"));
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
    host.Settle();
    ASSERT_NE(nullptr, editor->WorkArea);
    ASSERT_EQ(editor, editor->WorkArea->Owner);
  }
  void TearDown() override { host.Stop(); }

  CInstrument* Named(const char* name) {
    CInstrument* found = nullptr;
    std::function<void(CInstrument*)> walk = [&](CInstrument* node) {
      qk::DWORD cursor = 0;
      CInstrument* child = nullptr;
      while (node->IEnumerate(cursor, child)) {
        if (std::string(child->Name.Text) == name) found = child;
        walk(child);
      }
    };
    walk(editor->WorkArea);
    return found;
  }
  TRect InArea(CInstrument* i) {
    TRect r;
    EXPECT_TRUE(qke_lay::RectInWorkArea(editor->WorkArea, i, r));
    return r;
  }
  // A work-area point in the window's frame coordinates.
  void At(INT x, INT y, INT& fx, INT& fy) {
    INT px = 0, py = 0;
    editor->WorkArea->PosInTop(px, py);
    fx = px + x;
    fy = py + y;
  }
  void Press(INT x, INT y, std::uint32_t mods = 0) {
    INT fx, fy;
    At(x, y, fx, fy);
    vtest::MousePress(ide, fx, fy, vcore::mbLeft, mods);
  }
  void Move(INT x, INT y, std::uint32_t mods = 0) {
    INT fx, fy;
    At(x, y, fx, fy);
    vtest::MouseMove(ide, fx, fy, vcore::mbLeft, mods);
  }
  void Release(INT x, INT y, std::uint32_t mods = 0) {
    INT fx, fy;
    At(x, y, fx, fy);
    vtest::MouseRelease(ide, fx, fy, vcore::mbLeft, mods);
  }
  void Click(INT x, INT y, std::uint32_t mods = 0) {
    Press(x, y, mods);
    Release(x, y, mods);
    host.Settle();
  }
  // A press whose tracking loop takes the moves and the release that follow.
  void Drag(INT x, INT y, std::vector<std::pair<INT, INT>> path, std::uint32_t mods = 0) {
    std::vector<std::function<void()>> steps;
    for (auto [px, py] : path) steps.push_back([=, this] { Move(px, py, mods); });
    const auto [ex, ey] = path.back();
    steps.push_back([=, this] { Release(ex, ey, mods); });
    vtest::RunWithSteps([&] { Press(x, y, mods); }, steps);
    host.Settle();
  }
  void Key(std::uint32_t vk, std::uint32_t mods = 0) {
    vtest::KeyPress(ide, vk, 0, mods);
    vtest::KeyRelease(ide, vk, 0, mods);
    host.Settle();
  }
  // The centre of the frame (the move box).
  void FrameCentre(INT& x, INT& y) {
    x = editor->Frame->Rect.x + editor->Frame->Rect.w / 2;
    y = editor->Frame->Rect.y + editor->Frame->Rect.h / 2;
  }
  // The work area's part of the window's picture.
  QImage AreaPicture(INT w = 600, INT h = 260) {
    INT px = 0, py = 0;
    editor->WorkArea->PosInTop(px, py);
    return host.Picture().copy(px, py, w, h);
  }
  // The source the environment writes from the structures.
  std::string Regenerated() {
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
    host.Settle();
    const char* chars = nullptr;
    qk::DWORD length = 0;
    static_cast<dv_note::CTextView*>(ide->SourceView)->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  static bool Holds(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qke_lay::CLayoutEditor* editor = nullptr;
};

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

}  // namespace layout_tests
