// The tab container: a click on a tab of its vertical list shows that
// page and hides the others, a refusing CanChange keeps the page and puts
// the list back, a disabled tab and a tab without a page are handled.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "views/vcont.h"
#include "views/vtab.h"
#include "views/view.h"

using control_fixtures::Host;
using namespace qk::literals;
using vcore::TRect;

namespace tab_container_tests {

class TabContainer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    box.Init(TRect{5, 5, 300, 160}, 90, 2);
    h.body.Register(&box);
    for (auto& p : pages) p.Init(TRect{});
    box.AddView(&pages[0], 5, "První"_cz);
    box.AddView(&pages[1], 5, "Druhá"_cz);
    box.AddView(nullptr, 7, "Prázdná"_cz);
    box.AddView(&pages[2], 5, "Třetí"_cz);
    box.ListUpdated();
  }
  void TearDown() override { box.Done(); }
  // Clicks the tab of a page (from 1) in the list.
  void ClickTab(std::int32_t index) {
    const std::int32_t ih = box.List->ItemHeight();
    h.Click(*box.List, 10, (index - 1) * ih + ih / 2);
  }
  Host h{360, 220};
  vcont::CTabContainer box;
  view::CNodeView pages[3];
};

TEST_F(TabContainer, AClickOnATabShowsItsPageBesideTheListAndHidesTheOthers) {
  EXPECT_EQ(1, box.GetSelIndex());
  EXPECT_TRUE(pages[0].IsVisible());
  EXPECT_FALSE(pages[1].IsVisible());
  const TRect area = box.PageRect();
  EXPECT_EQ(90 + vcont::CTabContainer::kGap, area.x);
  EXPECT_EQ(area.x, pages[1].Rect.x);
  EXPECT_EQ(area.w, pages[1].Rect.w);
  ClickTab(2);
  EXPECT_EQ(2, box.GetSelIndex());
  EXPECT_FALSE(pages[0].IsVisible());
  EXPECT_TRUE(pages[1].IsVisible());
  // The tab without a page is shown as chosen; no page is visible then.
  ClickTab(3);
  EXPECT_EQ(3, box.GetSelIndex());
  EXPECT_EQ(nullptr, box.Page(3));
  for (auto& p : pages) EXPECT_FALSE(p.IsVisible());
  ClickTab(4);
  EXPECT_EQ(4, box.GetSelIndex());
  EXPECT_TRUE(pages[2].IsVisible());
}

TEST_F(TabContainer, ARefusedChangeKeepsThePageAndTheListOnIt) {
  std::vector<std::pair<std::int32_t, std::int32_t>> asked;
  bool allow = false;
  box.CanChange = [&](std::int32_t from, std::int32_t to) {
    asked.emplace_back(from, to);
    return allow;
  };
  ClickTab(2);
  EXPECT_EQ(1, box.GetSelIndex());
  EXPECT_EQ(0, box.List->GetSel());
  EXPECT_TRUE(pages[0].IsVisible());
  allow = true;
  ClickTab(2);
  EXPECT_EQ(2, box.GetSelIndex());
  // A click on the tab shown asks nothing.
  ClickTab(2);
  const std::vector<std::pair<std::int32_t, std::int32_t>> want{{1, 2}, {1, 2}};
  EXPECT_EQ(want, asked);
}

TEST_F(TabContainer, ADisabledTabIsNotShownAndTheFirstEnabledOneOpens) {
  vcont::CTabContainer other;
  other.Init(TRect{0, 0, 200, 100}, 60, 2);
  h.body.Register(&other);
  view::CView a, b;
  a.Init(TRect{});
  b.Init(TRect{});
  other.AddView(&a, 1, "A");
  other.AddView(&b, 1, "B");
  other.EnablePage(1, false);
  other.ListUpdated();
  EXPECT_EQ(2, other.GetSelIndex());
  EXPECT_FALSE(a.IsVisible());
  other.SelectPage(1);
  EXPECT_EQ(2, other.GetSelIndex());
  other.Done();
}

// A tab whose own check refuses the change, as a sheet whose page refuses
// its input does: the user's choice and ActivateTab keep the page.
class RefusingTab : public vtab::CTab {
 public:
  bool CheckTabChange(std::int32_t current, std::int32_t wanted) override {
    asked.emplace_back(current, wanted);
    return allow;
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> asked;
  bool allow = false;
};

TEST_F(TabContainer, ATabsOwnCheckKeepsItsPage) {
  RefusingTab tabs;
  tabs.Init(TRect{0, 0, 200, 100}, vtab::tfTop | vtab::tfLeft);
  h.body.Register(&tabs);
  view::CView a, b;
  a.Init(TRect{});
  b.Init(TRect{});
  tabs.AddTab("A", nullptr, nullptr, &a);
  tabs.AddTab("B", nullptr, nullptr, &b);
  tabs.SelectTab(0);
  EXPECT_FALSE(tabs.ActivateTab(1, false));
  const TRect second = tabs.TabRect(1);
  h.Click(tabs, second.x + 3, second.y + 3);
  EXPECT_EQ(0, tabs.GetSelected());
  tabs.allow = true;
  EXPECT_TRUE(tabs.ActivateTab(1, false));
  EXPECT_EQ(1, tabs.GetSelected());
  const std::vector<std::pair<std::int32_t, std::int32_t>> want{{0, 1}, {0, 1}, {0, 1}};
  EXPECT_EQ(want, tabs.asked);
  tabs.Done();
}

}  // namespace tab_container_tests
