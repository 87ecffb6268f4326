// The list box with check boxes and the tree with check marks, in a real
// window: a press on a line's box toggles its mark (not on a disabled
// line, not elsewhere on the line), the space bar toggles the selected
// line, and a press on a tree element's box toggles its mark unless the
// element shows none.
#include <gtest/gtest.h>

#include "qkw_http/check_views.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vkeys.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace check_views_tests {

using namespace qkw_http;

class CNoMark : public CCheckTreeElem {
 public:
  bool ShowsCheckMark() const override { return false; }
};

class CMixedTree : public vcont::CTreeViewer {
 public:
  void CreatePane() override {
    if (Pane == nullptr) {
      Pane = new CCheckTreePane;
      Pane->Init(vcore::TRect{}, this);
      RegisterFirst(Pane);
    }
    CTreeViewer::CreatePane();
  }
  std::unique_ptr<vcont::CTreeViewerTreeElem> NewElement() override {
    if (nextWithoutMark) return std::make_unique<CNoMark>();
    return std::make_unique<CCheckTreeElem>();
  }
  bool nextWithoutMark = false;
};

class CheckViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    window_.Init(vcore::TRect{0, 0, 300, 240}, 0, "t");
    bg_.Register(&window_);
  }
  void TearDown() override {
    bg_.Forget(&window_);
    window_.Done();
  }
  view::CBackground bg_;
  vwin::CWindow window_;
};

TEST_F(CheckViews, ALinesBoxTogglesItsMarkUnlessTheLineIsDisabled) {
  auto* list = new CCheckListBox;
  list->Init(vcore::TRect{10, 10, 200, 100});
  window_.Register(list);
  list->AddString("a");
  list->AddString("b");
  list->AddString("c");
  list->DisableIndex(3);
  list->SetSelectionStatus(2, true);
  list->ListUpdated();
  EXPECT_EQ(3, list->GetLastIndex());
  EXPECT_FALSE(list->GetSelectionStatus(1));
  EXPECT_TRUE(list->GetSelectionStatus(2));
  EXPECT_FALSE(list->GetSelectionStatus(0));
  EXPECT_FALSE(list->GetSelectionStatus(4));
  const std::int32_t h = list->Pane->ItemHeight();
  const std::int32_t x0 = list->Rect.x + list->Pane->Rect.x, y0 = list->Rect.y + list->Pane->Rect.y;
  const auto press = [&](std::int32_t x, std::int32_t line) { vtest::Click(&window_, x0 + x, y0 + line * h + h / 2); };
  press(5, 0);  // on line 1's box
  EXPECT_TRUE(list->GetSelectionStatus(1));
  press(5, 1);
  EXPECT_FALSE(list->GetSelectionStatus(2));
  press(60, 0);  // on the text: selects, keeps the mark
  EXPECT_TRUE(list->GetSelectionStatus(1));
  EXPECT_EQ(0, list->GetSel());
  press(5, 2);  // disabled
  EXPECT_FALSE(list->GetSelectionStatus(3));
  list->Pane->SetSel(1);
  list->Pane->Select();
  vtest::KeyPress(&window_, vcore::VK_SPACE, ' ');
  EXPECT_TRUE(list->GetSelectionStatus(2));
  list->DeleteAll();
  EXPECT_EQ(0, list->GetLastIndex());
  EXPECT_FALSE(list->GetSelectionStatus(1));
}

TEST_F(CheckViews, ATreeElementsBoxTogglesItsMarkUnlessItShowsNone) {
  auto* tree = new CMixedTree;
  tree->Init(vcore::TRect{10, 10, 250, 150});
  window_.Register(tree);
  auto* marked = static_cast<CCheckTreeElem*>(tree->Append(nullptr, "first", nullptr, nullptr, nullptr,
                                                           vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false));
  tree->nextWithoutMark = true;
  auto* plain = static_cast<CCheckTreeElem*>(tree->Append(nullptr, "second", nullptr, nullptr, nullptr,
                                                          vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false));
  tree->TreeUpdated();
  const auto pressBox = [&](CCheckTreeElem* e) {
    vcore::TRect label{};
    ASSERT_TRUE(tree->GetItemRect(e, vcont::CTreeViewerPane::erLabel, label));
    vtest::Click(&window_, tree->Rect.x + label.x + e->IconWidth() + kCheckBoxSide / 2,
                 tree->Rect.y + label.y + label.h / 2);
  };
  pressBox(marked);
  EXPECT_TRUE(marked->Marked());
  pressBox(marked);
  EXPECT_FALSE(marked->Marked());
  pressBox(plain);
  EXPECT_FALSE(plain->Marked());
  EXPECT_EQ(plain, tree->GetSelectedItem());  // a plain press selects
}

}  // namespace check_views_tests
