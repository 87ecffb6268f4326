// Tabs that run past one row (tfMultiRow): the rows they wrap into, each
// stretched across the width, the page area under all of them, the
// selected tab's row moved next to the page by a click, and a row that fits
// keeping the one-row layout.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "views/vtab.h"
#include "views/view.h"

using control_fixtures::Host;
using vcore::TRect;

namespace tab_rows_tests {

class TabRows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // Tabs of the titles with a page each, in the host's body.
  void Make(std::uint32_t flags, std::int32_t width, const std::vector<std::string>& titles) {
    tabs.Init(TRect{0, 0, width, 150}, flags);
    h.body.Register(&tabs);
    ASSERT_LE(titles.size(), std::size(pages));
    for (std::size_t i = 0; i < titles.size(); ++i) {
      pages[i].Init(TRect{});
      tabs.AddTab(titles[i].c_str(), nullptr, nullptr, &pages[i]);
    }
  }
  Host h{360, 240};
  vtab::CTab tabs;
  view::CView pages[6];
};

const std::vector<std::string> kSix = {"System", "Windows CE", "Files", "Text editor", "Data inspectors", "Trees"};

TEST_F(TabRows, TabsWrapIntoRowsAcrossTheWidthWithThePageBelowThemAll) {
  Make(vtab::tfTop | vtab::tfLeft | vtab::tfMultiRow, 200, kSix);
  ASSERT_GT(tabs.RowCount(), 1);
  const std::int32_t th = tabs.TabHeight();
  // Every row starts at 0 and ends at the right edge; no tab leaves the
  // width, and a row follows on the next as the tabs come.
  std::int32_t rowStart = 0;
  for (std::int32_t i = 0; i < tabs.TabCount(); ++i) {
    const TRect r = tabs.TabRect(i);
    EXPECT_LE(r.x + r.w, 200) << i;
    EXPECT_EQ(th, r.h) << i;
    EXPECT_EQ(0, r.y % th) << i;
    if (r.x == 0) rowStart = i;
    const bool lastInRow = i + 1 == tabs.TabCount() || tabs.TabRect(i + 1).x == 0;
    if (lastInRow) {
      EXPECT_EQ(200, r.x + r.w) << "row from " << rowStart;
    } else {
      EXPECT_EQ(r.x + r.w, tabs.TabRect(i + 1).x) << i;
    }
  }
  // The page area lies under every row, and the first tab's row (the
  // selected one) is next to it.
  EXPECT_EQ(tabs.RowCount() * th + 2, tabs.PageRect().y);
  EXPECT_EQ(tabs.PageRect().y - 2, tabs.TabRect(0).y + th);
  EXPECT_EQ(tabs.PageRect().y, pages[5].Rect.y);
}

TEST_F(TabRows, ClickingATabOfAnotherRowBringsThatRowNextToThePage) {
  Make(vtab::tfTop | vtab::tfLeft | vtab::tfMultiRow, 200, kSix);
  const std::int32_t last = tabs.TabCount() - 1;
  const std::int32_t firstRowY = tabs.TabRect(0).y;
  const TRect before = tabs.TabRect(last);
  ASSERT_LT(before.y, firstRowY);  // a row further from the page
  h.Click(tabs, before.x + 3, before.y + 5);
  EXPECT_EQ(last, tabs.GetSelected());
  EXPECT_TRUE(pages[static_cast<std::size_t>(last)].IsVisible());
  const TRect after = tabs.TabRect(last);
  EXPECT_EQ(firstRowY, after.y);
  EXPECT_EQ(before.x, after.x);  // the row moved, not the tab within it
  EXPECT_NE(firstRowY, tabs.TabRect(0).y);
  // A click where the tab now stands selects it again; the first tab is
  // found at its new place.
  const TRect first = tabs.TabRect(0);
  h.Click(tabs, first.x + 3, first.y + 5);
  EXPECT_EQ(0, tabs.GetSelected());
  EXPECT_EQ(firstRowY, tabs.TabRect(0).y);
}

TEST_F(TabRows, TabsAlongTheBottomWrapUpwardsAndTabsThatFitStayInOneRow) {
  Make(vtab::tfLeft | vtab::tfMultiRow, 200, kSix);
  ASSERT_GT(tabs.RowCount(), 1);
  const std::int32_t th = tabs.TabHeight();
  EXPECT_EQ(0, tabs.PageRect().y - 2);
  EXPECT_EQ(150 - tabs.RowCount() * th - 4, tabs.PageRect().h);
  // The selected row is the one next to the page, at the top of the strip.
  EXPECT_EQ(150 - tabs.RowCount() * th, tabs.TabRect(0).y);

  // Wide enough: one row, laid out as without the flag.
  tabs.NewRect(TRect{0, 0, 800, 150});
  EXPECT_EQ(1, tabs.RowCount());
  EXPECT_EQ(150 - th, tabs.TabRect(0).y);
  EXPECT_EQ(0, tabs.TabRect(0).x);
  EXPECT_LT(tabs.TabRect(5).x + tabs.TabRect(5).w, 800);
}

}  // namespace tab_rows_tests
