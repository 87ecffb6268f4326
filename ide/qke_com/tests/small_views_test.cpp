// The small views of the environment's window: each painting against one
// golden picture, the sample view's press and cursor, and the progress
// bar's inverted columns.
#include "golden_files.h"
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "control_fixtures.h"
#include "qke_com/small_views.h"
#include "views/view.h"

namespace small_views_tests {

using control_fixtures::Host;

// Records the broadcast commands it gets: (code, sender).
class CRecorder : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind != vcore::evBroadcast) return;
    seen.push_back({e->Code, e->Data});
    shifts.push_back(e->Y);
  }
  std::vector<std::pair<std::uint32_t, void*>> seen;
  std::vector<std::int32_t> shifts;
};

// A plain coloured view for the disable view to grey out; both paint into
// their owner's picture, and the one registered first lies on top.
class CColoured : public view::CView {
 public:
  CColoured() {
    State |= view::sfWindowLess;
    MakeOwnContext(view::gckDefault);  // the stock context stays as it was
  }
  void PaintView() override {
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(0x2060E0);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
};

class SmallViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(SmallViews, EachPaintsAsItsGolden) {
  Host host(360, 140);
  qke_view::CCornerView corner;
  qke_view::CDummyStatusView status;
  qke_view::CFrameView frame;
  CColoured coloured;
  qke_view::CDisableView disable;
  qke_view::CColorAndFontView withSample, empty;
  corner.Init(vcore::TRect{8, 8, 30, 20});
  status.Init(vcore::TRect{46, 8, 90, 22});
  frame.Init(vcore::TRect{144, 8, 60, 30});
  coloured.Init(vcore::TRect{212, 8, 60, 40});
  disable.Init(vcore::TRect{242, 8, 60, 40});  // half over the coloured view
  const char kSample[] = "AaBbYyZz, a sample longer than thirty-one characters";
  withSample.Init(vcore::TRect{8, 56, 200, 40}, sizeof kSample - 1, kSample, nullptr);
  withSample.backColor = 0xC0C0C0;
  withSample.paperColor = 0xFFFFE0;
  withSample.textColor = 0x800000;
  empty.Init(vcore::TRect{216, 56, 80, 40}, 0, "", nullptr);
  empty.backColor = 0x00C000;
  EXPECT_EQ(std::string(kSample, 31), withSample.sample);
  for (view::CView* v : std::initializer_list<view::CView*>{&corner, &status, &frame, &disable, &coloured,
                                                             &withSample, &empty})
    host.body.Register(v);
  ExpectGolden("small_views", vtest::WindowImage(&host.win), 48, 0.02);
  for (view::CView* v : std::initializer_list<view::CView*>{&corner, &status, &frame, &disable, &coloured,
                                                             &withSample, &empty})
    v->Done();
}

TEST_F(SmallViews, SamplePressSendsItsCommand) {
  Host host;
  CRecorder recorder;
  qke_view::CColorAndFontView v;
  v.Init(vcore::TRect{20, 20, 100, 40}, 1, "Ab", nullptr);
  host.body.Register(&v);
  host.Click(v, 10, 10);
  EXPECT_TRUE(recorder.seen.empty());
  v.receiver = &recorder;
  host.Click(v, 10, 10);
  ASSERT_EQ(1u, recorder.seen.size());
  EXPECT_EQ(qke_view::kCmColorAndFont, recorder.seen[0].first);
  EXPECT_EQ(&v, recorder.seen[0].second);
  std::int32_t x = 30, y = 15;
  host.At(v, x, y);
  vtest::MouseMove(&host.win, x, y);
  EXPECT_EQ(qke_view::kSampleCursor, vgr::GetStockMouse());
  v.Done();
}

// A drag of each splitter: the XOR frame in the owner follows the mouse
// along the pane's direction only, and the release sends
// the moved command with the shift; a drag of no more than 3 pixels sends
// it with no shift.
TEST_F(SmallViews, SplittersDragAFrameAndReportTheShift) {
  Host host(240, 180);
  CRecorder recorder;
  qke_view::CVSplitPane vertical;
  qke_view::CHSplitPane horizontal;
  vertical.Init(vcore::TRect{100, 10, 6, 120});
  horizontal.Init(vcore::TRect{10, 140, 200, 6});
  horizontal.SetHeight(2);
  vertical.receiver = horizontal.receiver = &recorder;
  host.body.Register(&vertical);
  host.body.Register(&horizontal);
  auto drag = [&](view::CView& pane, int dx, int dy, bool golden) {
    std::int32_t x = 3, y = 3;
    host.At(pane, x, y);
    vtest::MousePress(&host.win, x, y);
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int k = 1; k <= steps; ++k)
      vtest::MouseMove(&host.win, x + dx * k / steps, y + dy * k / steps, vcore::mbLeft);
    if (golden) {
      ASSERT_EQ(1u, host.body.XorRects().size());
      const vcore::TRect frame = host.body.XorRects()[0].first;
      EXPECT_EQ(110, frame.x) << "moved across, not along";
      EXPECT_EQ(10, frame.y);
      EXPECT_EQ(qke_view::kVSplitCursor, vgr::GetStockMouse());
    }
    vtest::MouseRelease(&host.win, x + dx, y + dy);
  };
  drag(vertical, 10, 7, true);
  ExpectGolden("split_panes", vtest::WindowImage(&host.win), 48, 0.02);
  EXPECT_TRUE(host.body.XorRects().empty());
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse()) << "the normal cursor after the release";
  drag(vertical, 2, 0, false);
  drag(horizontal, 0, -12, false);
  ASSERT_EQ(3u, recorder.seen.size());
  EXPECT_EQ(qke_view::kCmVSplitMoved, recorder.seen[0].first);
  EXPECT_EQ(&vertical, recorder.seen[0].second);
  EXPECT_EQ(10, recorder.shifts[0]);
  EXPECT_EQ(0, recorder.shifts[1]);
  EXPECT_EQ(qke_view::kCmHSplitMoved, recorder.seen[2].first);
  EXPECT_EQ(-12, recorder.shifts[2]);
  vertical.Done();
  horizontal.Done();
}

// A press with Shift held starts no drag: it sends its own command, to the
// receiver or, without one, to the owner.
TEST_F(SmallViews, AShiftPressOnASplitterSendsItsCommandToTheReceiverOrTheOwner) {
  Host host(240, 180);
  CRecorder recorder, owner;
  qke_view::CVSplitPane vertical;
  vertical.Init(vcore::TRect{100, 10, 6, 120});
  vertical.receiver = &recorder;
  host.body.Register(&vertical);
  std::int32_t x = 3, y = 3;
  host.At(vertical, x, y);
  vtest::MousePress(&host.win, x, y, vcore::mbLeft, vcore::kcShift);
  EXPECT_TRUE(host.body.XorRects().empty()) << "no drag frame";
  vtest::MouseRelease(&host.win, x, y, vcore::mbLeft, vcore::kcShift);
  ASSERT_EQ(1u, recorder.seen.size()) << "the release of a press that started no drag sends nothing";
  EXPECT_EQ(qke_view::kCmSplitShiftPressed, recorder.seen[0].first);
  EXPECT_EQ(&vertical, recorder.seen[0].second);

  // Without a receiver the owner gets it: an owner that records.
  class COwner : public view::CNodeView {
   public:
    void ReceiveEvent(vcore::TEvent* e) override {
      if (e->Kind == vcore::evBroadcast) codes.push_back(e->Code);
      view::CNodeView::ReceiveEvent(e);
    }
    std::vector<std::uint32_t> codes;
  } node;
  node.Init(vcore::TRect{0, 0, 200, 160});
  host.body.Register(&node);
  qke_view::CHSplitPane horizontal;
  horizontal.Init(vcore::TRect{10, 140, 150, 6});
  node.Register(&horizontal);
  x = 3, y = 3;
  host.At(horizontal, x, y);
  vtest::Click(&host.win, x, y, vcore::mbLeft, vcore::kcShift);
  ASSERT_EQ(1u, node.codes.size());
  EXPECT_EQ(qke_view::kCmSplitShiftPressed, node.codes[0]);
  horizontal.Done();
  node.Done();
  vertical.Done();
}

TEST_F(SmallViews, TheShadowViewFillsItselfWithTheHatch) {
  Host host(120, 80);
  qke_view::CShadowView shadow;
  shadow.Init(vcore::TRect{10, 10, 60, 40});
  host.body.Register(&shadow);
  ExpectGolden("shadow_view", vtest::WindowImage(&host.win), 48, 0.02);
  EXPECT_NE(0u, shadow.Options & qke_view::kFramedOptions);
  shadow.Done();
}

// A bar of maximum 100 and width 200: 0 -> 50 inverts columns 1 to 100,
// 50 -> 25 inverts 51 to 100 again, leaving 1 to 50 inverted.
TEST_F(SmallViews, BarInvertsTheStripBetweenItsEnds) {
  Host host;
  qke_view::CIDEBarView bar;
  bar.Init(vcore::TRect{10, 30, 200, 12}, 100);
  host.body.Register(&bar);
  std::int32_t x0 = 0, y = 5;
  host.At(bar, x0, y);
  const QImage before = vtest::WindowImage(&host.win);
  bar.SetNewPos(0);
  bar.SetNewPos(50);
  bar.SetNewPos(25);
  EXPECT_EQ(25u, bar.position);
  const QImage after = vtest::WindowImage(&host.win);
  for (int c = 0; c < 200; ++c) {
    const QRgb was = before.pixel(x0 + c, y), now = after.pixel(x0 + c, y);
    if (c >= 1 && c <= 50)
      EXPECT_EQ(~was & 0xFFFFFFu, now & 0xFFFFFFu) << c;
    else
      EXPECT_EQ(was & 0xFFFFFFu, now & 0xFFFFFFu) << c;
  }
  // Without a maximum nothing moves.
  qke_view::CIDEBarView idle;
  idle.Init(vcore::TRect{10, 60, 200, 12}, 0);
  host.body.Register(&idle);
  idle.SetNewPos(40);
  EXPECT_EQ(0u, idle.position);
  idle.Done();
  bar.Done();
}

}  // namespace small_views_tests
