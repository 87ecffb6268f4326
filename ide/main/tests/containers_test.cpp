// The work area's containers: the split layout by ratio with its rounding
// and collapsing panes, the splitter dragged and reset through its own
// mouse input, the scroll container's wheel steps, clamping, shifting and
// repainting, and the trees' head view keeping its tree in step.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "qke_scro/containers.h"
#include "views/view.h"

namespace {

using qke_scro::ComputeSplit;
using qke_scro::TSplitLayout;
using view::TRect;

// A rectangle as its four numbers, to compare and print.
std::array<std::int32_t, 4> Box(const TRect& r) { return {r.x, r.y, r.w, r.h}; }

// A pane that records what the container does to it.
class CProbe : public view::CNodeView {
 public:
  CProbe() { Init(TRect{0, 0, 10, 10}); }
  void NewRect(const TRect& r) override {
    ++Resized;
    view::CNodeView::NewRect(r);
  }
  void InvalidateRect(const TRect& r) override {
    if (!shifting_) Invalidated.push_back(r);
    view::CNodeView::InvalidateRect(r);
  }
  void ShiftView(std::int32_t dx, std::int32_t dy) override {
    Shifts.push_back({dx, dy});
    shifting_ = true;
    view::CNodeView::ShiftView(dx, dy);
    shifting_ = false;
  }
  void Clear() {
    Resized = 0;
    Invalidated.clear();
    Shifts.clear();
  }
  int Resized = 0;
  std::vector<TRect> Invalidated;
  std::vector<std::pair<std::int32_t, std::int32_t>> Shifts;

 private:
  bool shifting_ = false;
};

class Containers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Containers, TheSplitLayoutRoundsTheSecondPaneAndCollapses) {
  struct Case {
    std::int32_t total, bar;
    double ratio;
    qke_scro::TSplitCollapse collapse;
    std::int32_t first, splitter, secondAt, second;
  } cases[] = {
      // 194 x 0.8 = 155.2 gives 155 for the second pane.
      {200, 6, 0.2, qke_scro::scNone, 39, 39, 45, 155},
      // 195 x 0.5 = 97.5: halves go up.
      {201, 6, 0.5, qke_scro::scNone, 97, 97, 103, 98},
      {200, 6, 0.0, qke_scro::scFirst, 0, 0, 6, 194},
      // First 31 is below the minimum of 32.
      {200, 6, 0.16, qke_scro::scFirst, 0, 0, 6, 194},
      {200, 6, 1.0, qke_scro::scSecond, 194, 194, 0, 0},
      // First 170 leaves less than the reserve of 32 (170 > 168).
      {200, 6, 0.876, qke_scro::scSecond, 194, 194, 0, 0},
      {200, 4, 0.84, qke_scro::scNone, 165, 165, 169, 31},
  };
  for (const Case& c : cases) {
    const TSplitLayout l = ComputeSplit(c.total, c.bar, c.ratio, 32, 32);
    SCOPED_TRACE(c.ratio);
    EXPECT_EQ(c.collapse, l.Collapse);
    EXPECT_EQ(c.first, l.FirstSize);
    EXPECT_EQ(c.splitter, l.SplitterAt);
    if (c.collapse != qke_scro::scSecond) {
      EXPECT_EQ(c.secondAt, l.SecondAt);
      EXPECT_EQ(c.second, l.SecondSize);
    }
  }
}

TEST_F(Containers, PanesTakeTheLayoutAndCollapsedOnesAreHidden) {
  qke_scro::CLRSplitContainer lr;
  CProbe left, right;
  lr.Init(TRect{0, 0, 200, 120});
  lr.SetFirstPane(&left);
  lr.SetSecondPane(&right);
  EXPECT_EQ(Box(TRect{0, 0, 39, 120}), Box(left.Rect));
  EXPECT_EQ(Box(TRect{45, 0, 155, 120}), Box(right.Rect));
  EXPECT_EQ(Box(TRect{39, 0, 6, 120}), Box(lr.Splitter().Rect));
  // Reset collapses the left pane; the right one fills all behind the bar.
  lr.ResetRatio();
  EXPECT_TRUE(lr.FirstCollapsed());
  EXPECT_FALSE(left.IsVisible());
  EXPECT_TRUE(left.IsDisabled());
  EXPECT_EQ(Box(TRect{6, 0, 194, 120}), Box(right.Rect));
  EXPECT_EQ(0, lr.Splitter().Rect.x);
  // The ratio survives a resize; a bar given as "keep" keeps its width.
  lr.Ratio = 0.5;
  lr.NewRect(TRect{0, 0, 306, 80});
  EXPECT_TRUE(left.IsVisible());
  EXPECT_FALSE(left.IsDisabled());
  EXPECT_EQ(Box(TRect{0, 0, 150, 80}), Box(left.Rect));
  EXPECT_EQ(Box(TRect{156, 0, 150, 80}), Box(right.Rect));
  // A pane its owner hid stays hidden at its size through layouts; a
  // moved splitter shows it again.
  right.Hide();
  right.Clear();
  lr.NewRect(TRect{0, 0, 206, 80});
  EXPECT_FALSE(right.IsVisible());
  EXPECT_EQ(0, right.Resized);
  EXPECT_EQ(Box(TRect{156, 0, 150, 80}), Box(right.Rect));
  vcore::TEvent moved;
  moved.Kind = vcore::evCommand;
  moved.Code = qke_view::kCmVSplitMoved;
  moved.Y = -20;
  lr.ReceiveEvent(&moved);
  EXPECT_TRUE(right.IsVisible());
  EXPECT_EQ(Box(TRect{0, 0, 80, 80}), Box(left.Rect));
  EXPECT_EQ(Box(TRect{86, 0, 120, 80}), Box(right.Rect));

  qke_scro::CUDSplitContainer ud;
  CProbe upper, lower;
  ud.Init(TRect{0, 0, 100, 200}, qke_scro::kKeepValueB, qke_scro::kKeepValue);
  EXPECT_EQ(qke_scro::kUDBar, ud.Bar);
  ud.SetFirstPane(&upper);
  ud.SetSecondPane(&lower);
  // Ratio 1.0: only the upper pane is seen.
  EXPECT_TRUE(ud.SecondCollapsed());
  EXPECT_FALSE(lower.IsVisible());
  EXPECT_EQ(Box(TRect{0, 0, 100, 196}), Box(upper.Rect));
  EXPECT_EQ(Box(TRect{0, 196, 100, 4}), Box(ud.Splitter().Rect));
  ud.Done();
  lr.Done();
}

TEST_F(Containers, ALostSelectionLeavesTheChainBelowSoItCanBeSelectedAgain) {
  // A page with a plain pane beside a split container whose second pane
  // scrolls a client: the client selected, then the plain pane, then the
  // client again, as a page change away and back does.
  view::CNodeView page;
  page.Init(TRect{0, 0, 300, 200});
  CProbe other, left, client;
  qke_scro::CLRSplitContainer split;
  qke_scro::CScrollContainer scroll;
  split.Init(TRect{0, 0, 300, 200});
  scroll.Init(TRect{0, 0, 10, 10});
  scroll.SetClient(&client);
  split.SetFirstPane(&left);
  split.SetSecondPane(&scroll);
  page.Register(&other);
  page.Register(&split);
  client.Select();
  ASSERT_EQ(&split, page.Current);
  ASSERT_TRUE(scroll.IsSelected());
  other.Select();
  EXPECT_FALSE(split.IsSelected());
  EXPECT_FALSE(scroll.IsSelected());
  EXPECT_FALSE(client.IsSelected());
  client.Select();
  EXPECT_EQ(&split, page.Current);
  EXPECT_FALSE(other.IsSelected());
  EXPECT_TRUE(split.IsSelected() && scroll.IsSelected() && client.IsSelected());
  // The container selected again hands the selection down to the client it
  // had (the page shown again).
  other.Select();
  split.Select();
  EXPECT_TRUE(scroll.IsSelected() && client.IsSelected());
  EXPECT_FALSE(left.IsSelected());
  page.Forget(&split);
  page.Forget(&other);
  scroll.SetClient(nullptr);
  scroll.Done();
  split.Done();
  page.Done();
}

TEST_F(Containers, TheSplitterMovesTheRatioAndShiftPressResets) {
  qke_scro::CLRSplitContainer lr;
  CProbe left, right;
  lr.Init(TRect{0, 0, 200, 120});
  lr.SetFirstPane(&left);
  lr.SetSecondPane(&right);
  qke_view::CSplitPane& bar = lr.Splitter();
  auto mouse = [&](std::uint32_t kind, std::int32_t x, std::uint32_t info) {
    vcore::TEvent e;
    e.Kind = kind;
    e.Code = std::uint32_t(x);
    e.Y = 10;
    e.Info = info;
    bar.ReceiveEvent(&e);
  };
  // A press and release in place: nothing changes, nothing is repainted.
  left.Clear();
  right.Clear();
  mouse(vcore::evMouseDown, 2, vcore::mbLeft);
  mouse(vcore::evMouseUp, 2, 0);
  EXPECT_DOUBLE_EQ(0.2, lr.Ratio);
  EXPECT_EQ(0, left.Resized + right.Resized);
  EXPECT_TRUE(left.Invalidated.empty() && right.Invalidated.empty());
  // Dragged 58 to the right: the bar lies at 97 of 194.
  mouse(vcore::evMouseDown, 2, vcore::mbLeft);
  mouse(vcore::evMouseMove, 30, vcore::mbLeft);
  mouse(vcore::evMouseMove, 60, vcore::mbLeft);
  mouse(vcore::evMouseUp, 60, 0);
  EXPECT_DOUBLE_EQ(0.5, lr.Ratio);
  EXPECT_EQ(Box(TRect{0, 0, 97, 120}), Box(left.Rect));
  EXPECT_EQ(97, bar.Rect.x);
  EXPECT_FALSE(left.Invalidated.empty());
  // Dragged far to the left: kept at 0, the left pane collapses.
  mouse(vcore::evMouseDown, 2, vcore::mbLeft);
  mouse(vcore::evMouseMove, -300, vcore::mbLeft);
  mouse(vcore::evMouseUp, -300, 0);
  EXPECT_DOUBLE_EQ(0.0, lr.Ratio);
  EXPECT_TRUE(lr.FirstCollapsed());
  // A press with Shift asks for the reset.
  lr.Ratio = 0.5;
  lr.Layout();
  mouse(vcore::evMouseDown, 2, std::uint32_t(vcore::mbLeft) | vcore::kcShift);
  EXPECT_DOUBLE_EQ(0.0, lr.Ratio);
  EXPECT_TRUE(lr.FirstCollapsed());
  // Without both panes the commands are not the container's.
  lr.SetSecondPane(nullptr);
  lr.Ratio = 0.5;
  mouse(vcore::evMouseDown, 2, std::uint32_t(vcore::mbLeft) | vcore::kcShift);
  EXPECT_DOUBLE_EQ(0.5, lr.Ratio);
  lr.Done();
}

TEST_F(Containers, TheScrollContainerStepsClampsShiftsAndRepaints) {
  qke_scro::CScrollContainer sc;
  sc.Init(TRect{0, 0, 216, 176});
  CProbe client;
  view::CView content;
  content.Init(TRect{0, 0, 1000, 1000});
  client.Register(&content);
  TRect given{};
  sc.SetClient(&client, [&](view::CView* v, const TRect& r) {
    given = r;
    v->NewRect(r);
  });
  EXPECT_EQ(Box(TRect{0, 0, 200, 160}), Box(given));
  EXPECT_EQ(&sc, client.Owner);
  EXPECT_EQ(Box(TRect{0, 160, 200, 16}), Box(sc.HBar.Rect));
  EXPECT_EQ(Box(TRect{200, 0, 16, 160}), Box(sc.VBar.Rect));
  EXPECT_EQ(10, sc.VBar.Page());
  EXPECT_EQ(12, sc.HBar.Page());

  auto wheel = [&](std::int32_t delta) {
    vcore::TEvent e;
    e.Kind = vcore::evMouseWheel;
    e.Info = std::uint32_t(delta);
    sc.ReceiveEvent(&e);
    return e.Kind == 0;
  };
  // One notch down: three steps of 16, a shift of the picture.
  client.Clear();
  EXPECT_TRUE(wheel(-120));
  EXPECT_EQ(4, sc.VPosition());
  EXPECT_EQ(48, sc.OffsetY());
  EXPECT_EQ(-48, content.Rect.y);
  ASSERT_EQ(1u, client.Shifts.size());
  EXPECT_EQ((std::pair<std::int32_t, std::int32_t>{0, -48}), client.Shifts[0]);
  EXPECT_EQ(4, sc.VBar.Position());
  // Two notches up: back at the first position, not below it.
  EXPECT_TRUE(wheel(240));
  EXPECT_EQ(1, sc.VPosition());
  EXPECT_EQ(0, content.Rect.y);
  // Less than a notch scrolls nothing.
  client.Clear();
  wheel(-119);
  EXPECT_EQ(1, sc.VPosition());
  EXPECT_TRUE(client.Shifts.empty());

  // The bar's notification far past the client's width repaints instead.
  client.Clear();
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = view::ncScrolled;
  e.Data = &sc.HBar;
  e.Info = 100;
  sc.ReceiveEvent(&e);
  EXPECT_EQ(0u, e.Kind);
  EXPECT_EQ(100, sc.HPosition());
  EXPECT_EQ(-99 * 16, content.Rect.x);
  EXPECT_TRUE(client.Shifts.empty());
  EXPECT_FALSE(client.Invalidated.empty());
  // Positions stay within the bar's range.
  sc.ScrollToPosition(true, 40000);
  EXPECT_EQ(sc.HBar.Last(), sc.HPosition());
  sc.ScrollToPosition(false, -5);
  EXPECT_EQ(1, sc.VPosition());

  // A larger container gives the bars larger pages.
  sc.NewRect(TRect{0, 0, 336, 336});
  EXPECT_EQ(Box(TRect{0, 0, 320, 320}), Box(client.Rect));
  EXPECT_EQ(20, sc.HBar.Page());
  EXPECT_EQ(20, sc.VBar.Page());
  sc.SetClient(nullptr);
  EXPECT_EQ(nullptr, client.Owner);
  EXPECT_TRUE(client.IsDisabled());
  client.Forget(&content);
  sc.Done();
}

// A head that records what it repaints of itself.
class CRecordingHead : public qke_scro::CTreeHeadView {
 public:
  void InvalidateRect(const TRect& r) override {
    Invalidated.push_back(r);
    qke_scro::CTreeHeadView::InvalidateRect(r);
  }
  std::vector<TRect> Invalidated;
};

TEST_F(Containers, TheHeadViewRepaintsOnlyWhatTheMovementUncovers) {
  CRecordingHead head;
  head.Init(TRect{0, 0, 120, 90});
  CProbe tree;
  head.SetTree(&tree);
  EXPECT_EQ(Box(TRect{0, 0, 120, 90}), Box(tree.Rect));
  // The tree stays where it was: only the strip at the bottom.
  head.BeginMovements();
  head.UncoverClientArea(12);
  ASSERT_EQ(1u, head.Invalidated.size());
  EXPECT_EQ(Box(TRect{0, 78, 120, 12}), Box(head.Invalidated[0]));
  tree.Clear();
  head.InvalidateRestOfViews();
  ASSERT_EQ(1u, tree.Invalidated.size());
  EXPECT_EQ(Box(TRect{0, 78, 120, 12}), Box(tree.Invalidated[0]));
  // A hidden tree: the whole head.
  tree.Hide();
  head.Invalidated.clear();
  head.BeginMovements();
  head.UncoverClientArea(5);
  ASSERT_FALSE(head.Invalidated.empty());
  EXPECT_EQ(Box(TRect{0, 0, 120, 90}), Box(head.Invalidated.back()));
  tree.Show();
  // The tree moved: it is shifted, then repainted whole.
  head.BeginMovements();
  tree.Rect.y = 4;
  tree.Clear();
  head.UncoverClientArea(4);
  EXPECT_EQ(1u, tree.Shifts.size());
  head.InvalidateRestOfViews();
  ASSERT_FALSE(tree.Invalidated.empty());
  EXPECT_EQ(Box(TRect{0, 0, 120, 90}), Box(tree.Invalidated.back()));
  head.Forget(&tree);
  head.Done();
}

}  // namespace
