// Stacked panes: the layout by shares with the rounding rest in the last
// pane, maximising and minimising through the header's commands and the
// button states they leave, a column lower than its headers, and the
// column's picture.
#include "golden_files.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "control_fixtures.h"
#include "qke_com/icons.h"
#include "qke_com/stacked_panes.h"
#include "views/view.h"

namespace stacked_panes_tests {

using control_fixtures::Host;
using qke_view::CHeadContainer;
using qke_view::CHeadNodeView;
using qke_view::CHeadView;

class CPane : public CHeadNodeView {
 public:
  explicit CPane(vgr::TColor c) : colour(c) { MakeOwnContext(view::gckDefault); }
  void BeginMovements() override { calls.push_back("begin"); }
  void ScrollClientArea(std::int32_t n) override { calls.push_back("scroll " + std::to_string(n)); }
  void UncoverClientArea(std::int32_t n) override { calls.push_back("uncover " + std::to_string(n)); }
  void InvalidateRestOfViews() override { calls.push_back("rest"); }
  std::vector<std::string> calls;
  void PaintView() override {
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(colour);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
  vgr::TColor colour;
};

class StackedPanes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_bmp::Init_();
    qke_bmp::InitIcons();
  }
  // Three panes over 300 pixels of pane space.
  void Make(double a, double b, double c) {
    column.Init(view::TRect{0, 0, 160, 100});
    const char* names[] = {"Moduly", "Data", "Text"};
    vgr::TIcon icons[] = {qke_bmp::piModules, qke_bmp::piData, nullptr};
    const double shares[] = {a, b, c};
    for (int i = 0; i < 3; ++i) column.AddItem(icons[i], 31, names[i], &panes[i], shares[i]);
    column.NewRect(view::TRect{0, 0, 160, column.headersHeight + 300});
  }
  void Command(CHeadView* head, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    head->ReceiveEvent(&e);
  }
  std::vector<std::int32_t> Heights() {
    std::vector<std::int32_t> out;
    for (auto& p : panes) out.push_back(p.Rect.h);
    return out;
  }
  void TearDown() override { column.Done(); }

  CPane panes[3] = {CPane(0xE0C0A0), CPane(0xA0E0C0), CPane(0xC0A0E0)};
  CHeadContainer column;
};

TEST_F(StackedPanes, SharesGiveHeightsAndTheLastTakesTheRest) {
  Make(0.5, 0.25, 0.25);
  EXPECT_EQ(300, column.paneSpace);
  EXPECT_EQ((std::vector<std::int32_t>{150, 75, 75}), Heights());
  // Headers and panes follow one another from the top.
  const CHeadView* second = column.firstHead->nextHead;
  EXPECT_EQ(column.firstHead->Rect.h + 150, second->Rect.y);
  EXPECT_EQ(second->Rect.y + second->Rect.h, panes[1].Rect.y);
  // Thirds do not round to 300: the last pane takes the rest.
  column.firstHead->share = column.firstHead->nextHead->share = column.lastHead->share = 1.0 / 3;
  column.NewRect(column.Rect);
  EXPECT_EQ((std::vector<std::int32_t>{100, 100, 100}), Heights());
  column.firstHead->share = 0.335;
  column.firstHead->nextHead->share = 0.335;
  column.NewRect(column.Rect);
  EXPECT_EQ((std::vector<std::int32_t>{101, 101, 98}), Heights());
}

TEST_F(StackedPanes, MaximisingAndMinimisingMoveTheShares) {
  Make(0.5, 0.25, 0.25);
  CHeadView* first = column.firstHead;
  CHeadView* second = first->nextHead;
  Command(second, qke_view::kCmMaximizePane);
  EXPECT_EQ((std::vector<std::int32_t>{0, 300, 0}), Heights());
  EXPECT_TRUE(panes[0].IsDisabled());
  EXPECT_TRUE(panes[2].IsDisabled());
  EXPECT_FALSE(panes[1].IsDisabled());
  EXPECT_TRUE(second->maximizeButton.IsDisabled());
  EXPECT_FALSE(second->minimizeButton.IsDisabled());
  EXPECT_FALSE(first->maximizeButton.IsDisabled());

  // Minimising the second gives its share to the first; the first has no
  // header above and cannot be minimised.
  Command(second, qke_view::kCmMinimizePane);
  EXPECT_DOUBLE_EQ(1.0, first->share);
  EXPECT_DOUBLE_EQ(0.0, second->share);
  EXPECT_EQ((std::vector<std::int32_t>{300, 0, 0}), Heights());
  EXPECT_TRUE(first->minimizeButton.IsDisabled());
  Command(first, qke_view::kCmMinimizePane);
  EXPECT_DOUBLE_EQ(1.0, first->share);
}

TEST_F(StackedPanes, ColumnLowerThanItsHeadersGivesEveryPaneHeightZero) {
  Make(0.5, 0.25, 0.25);
  column.NewRect(view::TRect{0, 0, 160, column.headersHeight - 5});
  EXPECT_LT(column.paneSpace, 0);
  EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0}), Heights());
  for (auto& p : panes) EXPECT_TRUE(p.IsDisabled());
}

// Drags of a header in a window: by its own mouse events.
class StackedPanesDrag : public StackedPanes {
 protected:
  void SetUp() override {
    host = std::make_unique<Host>(200, 420);
    column.Init(view::TRect{0, 0, 160, 100});
    const char* names[] = {"Moduly", "Data", "Text"};
    const double shares[] = {0.5, 0.25, 0.25};
    for (int i = 0; i < 3; ++i) column.AddItem(nullptr, 31, names[i], &panes[i], shares[i]);
    host->body.Register(&column);
    column.NewRect(view::TRect{0, 0, 160, column.headersHeight + 300});
  }
  void TearDown() override {
    host->body.Forget(&column);
    StackedPanes::TearDown();
    host.reset();
  }
  // Presses a header at (20, 5), moves by dy in steps of 1 and releases.
  void Drag(CHeadView* head, int dy) {
    std::int32_t x = 20, y = 5;
    host->At(*head, x, y);
    vtest::MousePress(&host->win, x, y);
    for (int k = 1; k <= std::abs(dy); ++k) vtest::MouseMove(&host->win, x, y + (dy < 0 ? -k : k), vcore::mbLeft);
    vtest::MouseRelease(&host->win, x, y + dy);
  }
  std::unique_ptr<Host> host;
};

TEST_F(StackedPanesDrag, ReleaseMovesTheBoundaryAndShortDragsDoNothing) {
  CHeadView* second = column.firstHead->nextHead;
  Drag(second, 3);
  EXPECT_EQ((std::vector<std::int32_t>{150, 75, 75}), Heights());
  Drag(column.firstHead, 30);  // no header above: no drag
  EXPECT_EQ((std::vector<std::int32_t>{150, 75, 75}), Heights());
  Drag(second, -30);
  EXPECT_EQ((std::vector<std::int32_t>{120, 105, 75}), Heights());
  EXPECT_DOUBLE_EQ(0.35, second->share);
  EXPECT_TRUE(column.XorRects().empty()) << "the frame is gone after the release";
  // Far down: this pane and the one below give way, nearest first.
  Drag(second, 150);
  EXPECT_EQ((std::vector<std::int32_t>{270, 0, 30}), Heights());
  EXPECT_TRUE(panes[1].IsDisabled());
  for (auto& p : panes) EXPECT_TRUE(p.calls.empty());
}

// Shift and a press on a header: maximise, and on the maximised pane
// minimise; no drag starts.
TEST_F(StackedPanesDrag, AShiftPressMaximisesOrMinimisesThePane) {
  CHeadView* second = column.firstHead->nextHead;
  std::int32_t x = 20, y = 5;
  host->At(*second, x, y);
  vtest::Click(&host->win, x, y, vcore::mbLeft, vcore::kcShift);
  EXPECT_EQ((std::vector<std::int32_t>{0, 300, 0}), Heights());
  EXPECT_TRUE(column.XorRects().empty());
  x = 20, y = 5;
  host->At(*second, x, y);  // the header moved up with the first pane
  vtest::Click(&host->win, x, y, vcore::mbLeft, vcore::kcShift);
  EXPECT_EQ((std::vector<std::int32_t>{300, 0, 0}), Heights());
}

TEST_F(StackedPanesDrag, ProportionalDragTellsThePanes) {
  CHeadView* second = column.firstHead->nextHead;
  second->proportional = true;
  Drag(second, 20);
  EXPECT_EQ((std::vector<std::int32_t>{170, 55, 75}), Heights());
  // Each step after the threshold: the growing pane above, this one shrinking.
  ASSERT_FALSE(panes[0].calls.empty());
  EXPECT_EQ("begin", panes[0].calls[0]);
  EXPECT_NE(std::find(panes[0].calls.begin(), panes[0].calls.end(), "uncover 1"), panes[0].calls.end());
  EXPECT_NE(std::find(panes[1].calls.begin(), panes[1].calls.end(), "scroll 1"), panes[1].calls.end());
  EXPECT_EQ("rest", panes[1].calls.back());
  EXPECT_TRUE(panes[2].calls.empty());
}

TEST_F(StackedPanes, ColumnPaintsAsItsGolden) {
  Host host(200, 240);
  column.Init(view::TRect{0, 0, 160, 100});
  const char* names[] = {"Moduly", "Data", "Text"};
  vgr::TIcon icons[] = {qke_bmp::piModules, qke_bmp::piData, nullptr};
  const double shares[] = {0.5, 0.3, 0.2};
  for (int i = 0; i < 3; ++i) column.AddItem(icons[i], 31, names[i], &panes[i], shares[i]);
  host.body.Register(&column);
  column.NewRect(view::TRect{8, 8, 160, 200});
  ExpectGolden("stacked_panes", vtest::WindowImage(&host.win), 48, 0.02);
  host.body.Forget(&column);
}

}  // namespace stacked_panes_tests
