// The outline widget offscreen, driven by synthetic clicks, keys and the
// wheel: rows and navigation over an empty tree, a tree without a current
// item and collapsed items; expanding an empty child list; the wheel and a
// scroll past the end; the pop-up menus; a click on the selected label
// left to the owner; a three-level tree against its golden; the module's
// icons loaded and released twice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vi_dlg/outline.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace {

// A pane that keeps the mouse presses its view left to it.
class CRecordingOutlinePane : public COutlinePane {
 public:
  // The press is counted before the base class sees the event, because handling may change its
  // Kind.
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == vcore::evMouseDown) ++Presses;
    COutlinePane::ReceiveEvent(event);
  }
  int Presses = 0;
};

// The list holds the item itself, so the returned pointer stays good until the list is cleared,
// which the fixture does in TearDown.
COutlineItem* AddItem(COutlineItemList& list, const char* text) {
  auto* item = new COutlineItem;
  item->SetText(text);
  list.Append(item);
  return item;
}

// Each test builds its tree in root, hands it to the view with Show and then drives the window
// with synthetic input. The view works on root directly, so items added after Show need a Reset
// before the rows are right.
class OutlineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    win.Init(view::TRect{0, 0, 260, 240}, vwin::wsTitle | vwin::wsFrame, "Strom");
    std::int32_t w = 0, h = 0;
    win.GetClientSize(w, h);
    pane.Init(view::TRect{0, 0, w, h});
    win.Register(&pane);
    bg.Register(&win);
    // The client area's offset inside the window picture; LabelPoint and the pixel scan add it to
    // reach window coordinates.
    win.GetClientOffset(cx, cy);
  }
  void TearDown() override {
    // The view lets go of the tree before the items are cleared; in the other order it would still
    // point at freed items.
    pane.View->SetRoot(nullptr);
    root.Clear();
    pane.Done();
    win.Done();
  }
  COutlineView& View() { return *pane.View; }
  void Show() { View().SetRoot(&root); }
  void Key(std::uint32_t vk) {
    // Keys are sent to the window, so the view has to be the selected one to receive them.
    View().Select();
    vtest::KeyPress(&win, vk, 0);
  }
  // A point of an item's label in the window's frame coordinates.
  void LabelPoint(COutlineItem* item, std::int32_t& x, std::int32_t& y) {
    // The rectangle is relative to the view, so the offsets of client area, pane and view are
    // added. The point lies 4 pixels into the label at half its height. A failed assertion leaves
    // only this helper, with x and y unchanged, and the calling test runs on.
    view::TRect r;
    ASSERT_TRUE(View().GetItemRect(item, r));
    x = cx + pane.Rect.x + View().Rect.x + r.x + 4;
    y = cy + pane.Rect.y + View().Rect.y + r.y + r.h / 2;
  }
  // Thirty first-level rows in a pane of fewer.
  void ThirtyRows() {
    for (int i = 0; i < 30; ++i) AddItem(root, ("Řádek "_cz + std::to_string(i)).c_str());
    Show();
  }

  view::CBackground bg;
  vwin::CWindow win;
  CRecordingOutlinePane pane;
  COutlineItemList root;
  std::int32_t cx = 0, cy = 0;
};

TEST_F(OutlineTest, EmptyTreeAndTreeWithoutCurrentItem) {
  Show();
  EXPECT_EQ(View().GetRowCount(), 0);
  // With no rows, none of the navigation keys may find an item to make current.
  for (std::uint32_t vk : {vcore::VK_UP, vcore::VK_DOWN, vcore::VK_HOME, vcore::VK_END}) Key(vk);
  EXPECT_EQ(View().CurrentItem, nullptr);
  {
    // Nothing but the window colour over the whole view: no row, line, box
    // or focus mark for a tree that has no item.
    const QImage img = vtest::WindowImage(&win);
    ASSERT_FALSE(img.isNull());
    // Colours are 0x00BBGGRR, pixels 0xAARRGGBB.
    const vgr::TColor paper = vcore::WindowsColor[vcore::wcWindow] & 0xFFFFFF;
    const int left = cx + pane.Rect.x + View().Rect.x, top = cy + pane.Rect.y + View().Rect.y;
    ASSERT_GT(View().Rect.w, 20);
    ASSERT_GT(View().Rect.h, 20);
    int other = 0;
    // Every pixel of the view is compared after conversion to the colour order of paper. Only the
    // first stray one is reported with its position, so a wrongly painted view gives one message
    // and a total instead of thousands of lines.
    for (int y = top; y < top + View().Rect.h; ++y)
      for (int x = left; x < left + View().Rect.w; ++x)
        if (const QRgb p = img.pixel(x, y); vgr::MakeRGB(qRed(p), qGreen(p), qBlue(p)) != paper && other++ == 0)
          ADD_FAILURE() << "first pixel not in the window colour at " << x << "," << y;
    EXPECT_EQ(other, 0);
  }

  COutlineItem* a = AddItem(root, "a");
  AddItem(root, "b");
  COutlineItem* c = AddItem(root, "c");
  // The items went straight into root after Show, so the view still counts 0 rows until it is
  // reset.
  View().Reset();
  ASSERT_EQ(View().GetRowCount(), 3);
  // Rows count from 0, so 3 is one past the last. This explains the two keys below: Up steps from
  // 3 to row 2, while Down has no row to go to.
  EXPECT_EQ(View().GetCurrentRow(), 3) << "no current item: the row count";
  Key(vcore::VK_DOWN);
  EXPECT_EQ(View().CurrentItem, nullptr) << "Down without a current item does nothing";
  Key(vcore::VK_UP);
  EXPECT_EQ(View().CurrentItem, c) << "Up without a current item takes the last row";
  EXPECT_TRUE(c->IsSelected() && c->IsOnSelectionPath());
  Key(vcore::VK_HOME);
  EXPECT_EQ(View().CurrentItem, a);
  EXPECT_FALSE(c->IsSelected());
  Key(vcore::VK_END);
  EXPECT_EQ(View().CurrentItem, c);
}

TEST_F(OutlineTest, ExpandCollapseAndLeftKeys) {
  COutlineItem* empty = AddItem(root, "prázdný"_cz);
  // This gives the item a child list with nothing in it, which is not the same as a leaf that has
  // no list.
  empty->EnsureChildren();
  COutlineItem* section = AddItem(root, "sekce");
  COutlineItem* child = AddItem(section->EnsureChildren(), "prvek");
  COutlineItem* leaf = AddItem(root, "list");
  Show();
  ASSERT_EQ(View().GetRowCount(), 3);
  View().Expand(empty);
  EXPECT_TRUE(empty->IsExpanded()) << "an empty child list still takes the bit";
  EXPECT_EQ(View().GetRowCount(), 3);
  EXPECT_EQ(View().GetItemRow(leaf), 2) << "nothing moved";

  View().SelectItem(section);
  Key(vcore::VK_RIGHT);
  ASSERT_TRUE(section->IsExpanded());
  EXPECT_EQ(View().GetRowCount(), 4);
  // The rows are now the empty item 0, the section 1, its child 2 and the leaf 3.
  EXPECT_EQ(View().GetItemRow(child), 2);
  Key(vcore::VK_DOWN);
  EXPECT_EQ(View().CurrentItem, child);
  EXPECT_TRUE(section->IsOnSelectionPath()) << "the parent is on the selection path";
  // Left takes three courses, tried in turn from here: to the parent, then collapsing the expanded
  // parent, then nothing, as a first-level item has no parent to go to.
  Key(vcore::VK_LEFT);
  EXPECT_EQ(View().CurrentItem, section) << "Left on a collapsed item selects its parent";
  EXPECT_TRUE(section->IsExpanded());
  Key(vcore::VK_LEFT);
  EXPECT_FALSE(section->IsExpanded()) << "Left on an expanded item collapses it";
  EXPECT_EQ(View().CurrentItem, section);
  Key(vcore::VK_LEFT);
  EXPECT_EQ(View().CurrentItem, section) << "a first-level collapsed item keeps the selection";
  EXPECT_EQ(View().GetRowCount(), 3);
  Key(vcore::VK_RETURN);
  EXPECT_TRUE(section->IsExpanded()) << "Enter expands";
}

TEST_F(OutlineTest, WheelAndScrollingAreBounded) {
  ThirtyRows();
  const INT visible = View().VisibleRows;
  ASSERT_GT(visible, 3);
  // The cases below need row 14 to be reachable. The last top row is 30 - visible + 1, so at most
  // 15 visible rows still allow 16 and the end of the list does not cut the result.
  ASSERT_LT(visible, 16);
  ASSERT_NE(pane.VBar, nullptr);
  ASSERT_TRUE(pane.VBar->IsVisible()) << "thirty rows need the bar";
  std::int32_t x = 0, y = 0;
  // Computed once, while the list is at its top. After scrolling another row lies there, but the
  // wheel needs only a point over the view.
  LabelPoint(OutlineItemOf(root.first), x, y);
  // A wheel delta of 120 moves three rows, and a positive one moves up. From row 5, 360 would lead
  // to 5 - 9 = -4 and stops at 0, while -360 leads to 5 + 9 = 14. From row 0 a step up stays at 0.
  struct {
    INT from, delta, bar;
  } cases[] = {{5, 360, 0}, {5, -360, 14}, {0, 120, 0}};
  for (const auto& k : cases) {
    View().ScrollToRow(k.from);
    ASSERT_EQ(pane.VBar->Position(), k.from);
    vtest::Wheel(&win, x, y, k.delta);
    EXPECT_EQ(pane.VBar->Position(), k.bar) << k.from << " by " << k.delta;
    // The bar and the view keep separate positions, so both are checked to have moved together.
    EXPECT_EQ(View().TopRow, k.bar);
  }
  View().ScrollToRow(100);
  EXPECT_EQ(View().TopRow, 30 - visible + 1) << "a scroll past the end stops at count - visible + 1";
  View().ScrollUp(100);
  EXPECT_EQ(View().TopRow, 0);
}

TEST_F(OutlineTest, PopUpMenusAndTheRightClick) {
  COutlineItem* section = AddItem(root, "sekce");
  AddItem(section->EnsureChildren(), "prvek");
  COutlineItem* leaf = AddItem(root, "list");
  Show();
  EXPECT_EQ(leaf->GetPopupMenu(), nullptr) << "a leaf has no menu";
  View().Expand(section);
  // The menu is made for the item's state at the moment of the call and belongs to the caller.
  // That is why it is deleted and asked for again after the collapse.
  view::CPopUpMenu* menu = section->GetPopupMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items().size(), 1u);
  EXPECT_EQ(menu->Items()[0].Command, cmOutlineCollapse);
  EXPECT_EQ(menu->Items()[0].Text, "Skrýt"_cz);
  delete menu;
  View().Collapse(section);
  menu = section->GetPopupMenu();
  EXPECT_EQ(menu->Items()[0].Command, cmOutlineExpand);
  EXPECT_EQ(menu->Items()[0].Text, "Rozvinout"_cz);
  delete menu;

  // A right click makes the item current and runs its menu (the answer
  // from the dialog script): 92000 expands it.
  const std::string script = ::testing::TempDir() + "outline_menu_" + std::to_string(::getpid());
  // The temporary stream is closed at the end of this statement, so the answer is on disk before
  // the click needs it. The process id in the name keeps parallel runs apart.
  std::ofstream(script) << cmOutlineExpand << "\n";
  // Has to be set before the click, since the menu runs and takes its answer while the click is
  // being handled.
  ASSERT_EQ(0, ::setenv("QK_DIALOG_ANSWERS", script.c_str(), 1));
  std::int32_t x = 0, y = 0;
  LabelPoint(section, x, y);
  vtest::Click(&win, x, y, vcore::mbRight);
  ::unsetenv("QK_DIALOG_ANSWERS");
  // The variable and the file are both removed, so no later test picks up this answer.
  std::remove(script.c_str());
  EXPECT_EQ(View().CurrentItem, section);
  EXPECT_TRUE(section->IsExpanded());
  // The section, its child and the leaf: the scripted command really expanded the tree.
  EXPECT_EQ(View().GetRowCount(), 3);
}

TEST_F(OutlineTest, AClickOnTheSelectedLabelGoesOnToTheOwner) {
  COutlineItem* a = AddItem(root, "první"_cz);
  COutlineItem* b = AddItem(root, "druhý"_cz);
  Show();
  std::int32_t x = 0, y = 0;
  LabelPoint(b, x, y);
  // Nothing is selected yet, so this click selects b and the view consumes it. The same click
  // again changes nothing and reaches the pane, which raises Presses to 1.
  vtest::Click(&win, x, y);
  EXPECT_EQ(View().CurrentItem, b);
  EXPECT_EQ(pane.Presses, 0) << "a click that selects is taken";
  vtest::Click(&win, x, y);
  EXPECT_EQ(View().CurrentItem, b);
  EXPECT_EQ(pane.Presses, 1) << "a click on the selected label is not consumed";
  LabelPoint(a, x, y);
  vtest::Click(&win, x, y);
  EXPECT_EQ(View().CurrentItem, a);
  // The label of a was not the selected one, so its click was consumed and the count stays at 1.
  EXPECT_EQ(pane.Presses, 1);
}

TEST_F(OutlineTest, ThreeLevelsEqualTheirGolden) {
  // Loaded before the first painting and released only after the picture is taken, so the golden
  // shows the tree with its icons.
  InitOutlineIcons();
  COutlineItem* plant = AddItem(root, "Kotelna");
  COutlineItem* boiler = AddItem(plant->EnsureChildren(), "Kotel 1");
  AddItem(boiler->EnsureChildren(), "Teplota");
  // Children can be dereferenced directly because EnsureChildren has just created the list.
  COutlineItem* pressure = AddItem(*boiler->Children, "Tlak");
  // The tree mixes the cases that may look different: an item with an empty child list, a disabled
  // one left collapsed, and a plain leaf.
  AddItem(*plant->Children, "Kotel 2")->EnsureChildren();
  COutlineItem* off = AddItem(root, "Čerpadla"_cz);
  AddItem(off->EnsureChildren(), "Čerpadlo 1"_cz);
  off->SetDisabled(true);
  AddItem(root, "Průtok"_cz);
  Show();
  View().Expand(plant);
  View().Expand(boiler);
  // Selected after both ancestors are expanded, so the picture has the selection on the third
  // level and its path above it.
  View().SelectItem(pressure);
  EXPECT_TRUE(plant->IsOnSelectionPath() && boiler->IsOnSelectionPath());
  ExpectGolden("outline_three_levels", vtest::WindowImage(&win), chart_test::kTextTolerance, chart_test::kTextShare);
  DoneOutlineIcons();
}

// Under LSan a second load after a release leaves nothing behind.
TEST(OutlineIcons, LoadAndReleaseTwice) {
  // This test does not use the fixture, whose suite set-up would otherwise start the views, so it
  // does so itself.
  chart_test::StartViews();
  for (int round = 0; round < 2; ++round) {
    InitOutlineIcons();
    // Both kinds of item icon are asked for, each in its two states.
    for (INT k = 0; k < 2; ++k) {
      EXPECT_NE(OutlineItemIcon(k, false), nullptr) << round;
      EXPECT_NE(OutlineItemIcon(k, true), nullptr) << round;
    }
    EXPECT_NE(OutlineBoxIcon(true), nullptr);
    EXPECT_NE(OutlineBoxIcon(false), nullptr);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(OutlineItemIcon(0, false), w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 14);
    DoneOutlineIcons();
    // After the release the getters answer null instead of an old handle, and the second round
    // shows that loading works again from there.
    EXPECT_EQ(OutlineItemIcon(1, true), nullptr);
    EXPECT_EQ(OutlineBoxIcon(true), nullptr);
  }
}

}  // namespace
