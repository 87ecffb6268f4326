// What an application's main window asks of the framework beside its
// plain controls: tabs whose owner may refuse a page change and re-process
// the current page, further views and parameter words per tab, menus cut
// after an item, paths shortened for menus, and the depth of nested loops.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/vcore.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vtab.h"

using control_fixtures::NotifySink;
using vcore::TRect;

namespace owner_hooks_tests {

class OwnerHooks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(OwnerHooks, TheTabsOwnerIsAskedAndMayRefuseOrForceAPage) {
  vtab::CTab tabs;
  tabs.Init(TRect{0, 0, 300, 200}, vtab::tfTop);
  NotifySink sink;
  tabs.Receiver = &sink;
  view::CView pages[3], extra;
  for (auto& p : pages) {
    p.Init(TRect{});
    tabs.AddTab("t", nullptr, nullptr, &p);
  }
  extra.Init(TRect{7, 9, 20, 20});
  // A view registered to a tab is shown and hidden together with that tab's page. Tab 0 is
  // selected at this point, so the view is hidden at once.
  tabs.RegisterToTabIndex(2, &extra);
  EXPECT_FALSE(extra.IsVisible());
  EXPECT_EQ(7, extra.Rect.x);  // its place stays its creator's

  std::vector<std::pair<int, int>> asked;
  bool allow = false;
  // The flag is captured by reference, so setting it later changes the owner's answer without a
  // new callback.
  tabs.CanChange = [&](std::int32_t from, std::int32_t to) {
    asked.push_back({from, to});
    return allow;
  };
  // A refused change returns false, keeps the old selection and sends the receiver nothing.
  EXPECT_FALSE(tabs.ActivateTab(2, false));
  EXPECT_EQ(0, tabs.GetSelected());
  EXPECT_TRUE(sink.seen.empty());
  allow = true;
  EXPECT_TRUE(tabs.ActivateTab(2, false));
  EXPECT_TRUE(extra.IsVisible());
  EXPECT_TRUE(pages[2].IsVisible());
  EXPECT_EQ(1u, sink.seen.size());
  // The current page: nothing without force, asked and reported with it.
  EXPECT_TRUE(tabs.ActivateTab(2, false));
  EXPECT_EQ(1u, sink.seen.size());
  EXPECT_TRUE(tabs.ActivateTab(2, true));
  EXPECT_EQ(2u, sink.seen.size());
  // The refused attempt is in the list too: 0 to 2 refused, 0 to 2 allowed, then 2 to 2 by force.
  // The unforced call on the current page left no entry.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {0, 2}, {2, 2}}), asked);
  tabs.EnableTab(1, false);
  // Force does not open a disabled tab; it only repeats the current page.
  EXPECT_FALSE(tabs.ActivateTab(1, true));
  EXPECT_EQ(2, tabs.GetSelected());
  tabs.ActivateTab(0, false);
  EXPECT_FALSE(extra.IsVisible());

  // The second array starts with nines, so the zero sum below shows that a new tab's three words
  // are really written as zeros.
  std::uint32_t p[3] = {1, 2, 3}, q[3] = {9, 9, 9};
  EXPECT_TRUE(tabs.GetTabParameters(1, q));
  EXPECT_EQ(0u, q[0] + q[1] + q[2]);
  EXPECT_TRUE(tabs.SetTabParameters(1, p));
  EXPECT_TRUE(tabs.GetTabParameters(1, q));
  EXPECT_EQ(3u, q[2]);
  // With three tabs the valid indexes are 0 to 2; both 3 and -1 are refused.
  EXPECT_FALSE(tabs.SetTabParameters(3, p));
  EXPECT_FALSE(tabs.GetTabParameters(-1, q));
}

TEST_F(OwnerHooks, ARemovedTabForgetsItsViewsAndTheSelectionStaysOnItsTab) {
  vtab::CTab tabs;
  tabs.Init(TRect{0, 0, 300, 200}, vtab::tfTop);
  view::CView pages[3], extra;
  const char* titles[3] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    pages[i].Init(TRect{});
    tabs.AddTab(titles[i], nullptr, nullptr);
    // These pages are tied to their tabs by index, not passed to AddTab, and must be let go in the
    // same way when the tab is removed.
    tabs.RegisterToTabIndex(i, &pages[i]);
  }
  extra.Init(TRect{});
  tabs.RegisterToTabIndex(1, &extra);
  tabs.SelectTab(2);
  tabs.RemoveTab(1);
  EXPECT_EQ(2, tabs.TabCount());
  // The views are detached, not destroyed: they are the test's own locals.
  EXPECT_EQ(nullptr, pages[1].Owner);
  EXPECT_EQ(nullptr, extra.Owner);
  EXPECT_STREQ("c", tabs.Title(1));
  // Tab "c" moved from index 2 to 1 when the tab before it went, and the selected index moved with
  // it, so the same page stays in view.
  EXPECT_EQ(1, tabs.GetSelected());
  EXPECT_TRUE(pages[2].IsVisible());
  // The selected last tab goes: the one before it is selected.
  tabs.RemoveTab(1);
  EXPECT_EQ(0, tabs.GetSelected());
  EXPECT_TRUE(pages[0].IsVisible());
  // An index past the end is ignored.
  tabs.RemoveTab(5);
  EXPECT_EQ(1, tabs.TabCount());
  tabs.RemoveTab(0);
  EXPECT_EQ(0, tabs.TabCount());
  // With no tab left the selection is -1.
  EXPECT_EQ(-1, tabs.GetSelected());
}

TEST_F(OwnerHooks, AMenuLosesTheItemsAfterAGivenOne) {
  view::CPopUpMenu menu;
  menu.AddItem("a", nullptr, -1, nullptr, nullptr, 1);
  menu.AddItem("b", nullptr, -1, nullptr, nullptr, 2);
  menu.AddLine();
  auto* sub = new view::CPopUpMenu;
  sub->AddItem("c", nullptr, -1, nullptr, nullptr, 3);
  menu.AddMenu("s", -1, nullptr, nullptr, sub);
  menu.RemoveItemsAfter(5);  // past the end: nothing
  EXPECT_EQ(4u, menu.Items().size());
  // The index names the last item kept, counted from zero: 1 keeps "a" and "b", while the line and
  // the submenu go. Command 3 was in the submenu, so it can no longer be found.
  menu.RemoveItemsAfter(1);
  ASSERT_EQ(2u, menu.Items().size());
  EXPECT_EQ(2u, menu.Items()[1].Command);
  EXPECT_EQ(nullptr, menu.FindItem(3));
  ASSERT_NE(nullptr, menu.MutableItem(0));
  EXPECT_EQ(nullptr, menu.MutableItem(2));
}

TEST_F(OwnerHooks, PathsAreShortenedKeepingTheirFirstFolderAndTheirEnd) {
  // Whole folders are dropped from the middle first: the second path comes to 39 characters, and
  // keeping "/projects" as well would make 48, over the 40 allowed. If the file name alone is too
  // long, three dots and its last 17 characters fill the 20. A length of 2 has no room for dots,
  // so just the last two characters remain.
  struct Case {
    const char* path;
    std::size_t length;
    const char* expected;
  } cases[] = {
      {"/tmp/a.qk", 40, "/tmp/a.qk"},
      {"/home/user/projects/plant/screens/overview/app.qk", 40, "/home/.../plant/screens/overview/app.qk"},
      {"C:\\Apps\\Quorvik\\Examples\\Demo\\Screens\\main.qk", 30, "C:\\...\\Demo\\Screens\\main.qk"},
      {"/x/averyveryveryverylongfilenamethatcannotfit.qk", 20, "...ethatcannotfit.qk"},
      {"abcdef", 2, "ef"},
  };
  for (const Case& c : cases) {
    const std::string s = vcore::ShortenPath(c.path, c.length);
    EXPECT_EQ(c.expected, s) << c.path;
    EXPECT_LE(s.size(), c.length) << c.path;
  }
}

TEST_F(OwnerHooks, TheDepthOfNestedLoopsIsCounted) {
  // The count is shared by all callers, so each Enter needs its own Leave for the depth to come
  // back to zero.
  EXPECT_EQ(0, view::DispatchLoopDepth());
  view::EnterDispatchLoop();
  view::EnterDispatchLoop();
  EXPECT_EQ(2, view::DispatchLoopDepth());
  view::LeaveDispatchLoop();
  view::LeaveDispatchLoop();
  view::LeaveDispatchLoop();  // one too many: stays at the top
  EXPECT_EQ(0, view::DispatchLoopDepth());
}

}  // namespace owner_hooks_tests
