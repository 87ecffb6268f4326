// The work area's pages in the environment's window: the visual page with
// its three heads and trees beside the layout editor in a scroll
// container, the reset that collapses the trees with and without "tree on
// right", the trees swapping sides when the settings are applied, opening
// a tree's head by thirds, the text page's second view, and the page's
// picture.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qke_com/com_ide.h"
#include "qke_com/editor_pane.h"
#include "qke_lay/layout_editor.h"
#include "qke_main/main_ide.h"
#include "qke_scro/work_area.h"
#include "qke_tree/tree_editor.h"

namespace {

using qke_scro::CVisualWorkArea;
using view::TRect;

// A rectangle as its four numbers, to compare and print.
std::array<std::int32_t, 4> Box(const TRect& r) { return {r.x, r.y, r.w, r.h}; }

class WorkArea : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, editor->Owner);
    page = dynamic_cast<CVisualWorkArea*>(editor->Owner->Owner);
    ASSERT_NE(nullptr, page);
  }
  void TearDown() override { host.Stop(); }
  void ShowVisualPage() {
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
    host.Settle();
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (qke_view::CHeadView* h = page->HeadContainer.firstHead; h != nullptr; h = h->nextHead)
      out.push_back(h->caption);
    return out;
  }
  std::vector<double> Shares() {
    std::vector<double> out;
    for (qke_view::CHeadView* h = page->HeadContainer.firstHead; h != nullptr; h = h->nextHead)
      out.push_back(h->share);
    return out;
  }
  void SetShares(double a, double b, double c) {
    qke_view::CHeadView* h = page->HeadContainer.firstHead;
    for (double s : {a, b, c}) {
      h->share = s;
      h = h->nextHead;
    }
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  CVisualWorkArea* page = nullptr;
};

TEST_F(WorkArea, TheVisualPageHoldsTheHeadsTreesAndTheEditorInItsScrollContainer) {
  EXPECT_EQ((std::vector<std::string>{"Vzhled"_cz, "Časování"_cz, "Vybraný přístroj"_cz}), Captions());
  EXPECT_EQ((std::vector<double>{1.0, 0.0, 0.0}), Shares());
  EXPECT_EQ(&page->HeadContainer, page->FirstPane);
  EXPECT_EQ(&page->Scroll, page->SecondPane);
  EXPECT_EQ(ide->VisualEditor, page->Scroll.Client());
  const qk::DWORD kinds[3] = {28, 29, 31};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(nullptr, page->Trees[i]);
    EXPECT_EQ(kinds[i], page->Trees[i]->Kind);
    EXPECT_EQ(page->TreeEditor, page->Trees[i]->Editor);
    EXPECT_EQ(&page->Heads[i], page->Trees[i]->Owner);
  }
  // The fixed roots with their flags; the information tree has none.
  struct Root {
    const qke_tree::CInstrumentTreeViewer* tree;
    std::string first, second;
    qk::DWORD firstFlags, secondFlags;
  } roots[] = {
      {page->Trees[0], "Viditelné"_cz, "Neviditelné"_cz, 0x10040210, 0x50040210},
      {page->Trees[1], "Časované"_cz, "Nečasované"_cz, 0x20040210, 0x60040210},
  };
  for (const Root& r : roots) {
    ASSERT_EQ(2u, r.tree->Roots().size());
    EXPECT_EQ(r.first, r.tree->FirstRoot->Text);
    EXPECT_EQ(r.firstFlags, r.tree->FirstRoot->Flags);
    EXPECT_EQ(r.second, r.tree->SecondRoot->Text);
    EXPECT_EQ(r.secondFlags, r.tree->SecondRoot->Flags);
  }
  EXPECT_TRUE(page->Trees[2]->Roots().empty());
  // The structures going make the roots again (the old ones are gone).
  page->Trees[0]->Append(page->Trees[0]->FirstRoot, "x", nullptr, nullptr, nullptr, 0, false, false);
  ide->Notify(qke_com::ncInvalidate, 0);
  ASSERT_EQ(2u, page->Trees[0]->Roots().size());
  EXPECT_TRUE(page->Trees[0]->FirstRoot->Children().empty());
  // The editor is stored in the tree editor's links.
  EXPECT_EQ(ide->VisualEditor, page->TreeEditor->LayoutEditor);
  EXPECT_EQ(&ide->TreeSettings, page->TreeEditor->Settings);
}

TEST_F(WorkArea, ResetCollapsesTheTreesOnEitherSide) {
  ShowVisualPage();
  const std::int32_t total = page->Rect.w;
  page->ResetRatio();
  EXPECT_DOUBLE_EQ(0.0, page->Ratio);
  EXPECT_TRUE(page->FirstCollapsed());
  EXPECT_FALSE(page->HeadContainer.IsVisible());
  EXPECT_EQ(Box(TRect{page->Bar, 0, total - page->Bar, page->Rect.h}), Box(page->Scroll.Rect));

  // "tree on right": applying the settings swaps the panes and the ratio.
  page->Ratio = 0.3;
  page->Layout();
  ide->Options |= qke_com::opTreeOnRight;
  ide->Notify(qke_com::ncSettingsChanged, 0);
  EXPECT_TRUE(page->TreesOnRight());
  EXPECT_EQ(&page->Scroll, page->FirstPane);
  EXPECT_DOUBLE_EQ(0.7, page->Ratio);
  EXPECT_EQ(0, page->Scroll.Rect.x);
  EXPECT_LT(page->Scroll.Rect.w, page->HeadContainer.Rect.x);
  EXPECT_EQ(total, page->HeadContainer.Rect.x + page->HeadContainer.Rect.w);
  page->ResetRatio();
  EXPECT_DOUBLE_EQ(1.0, page->Ratio);
  EXPECT_TRUE(page->SecondCollapsed());
  EXPECT_FALSE(page->HeadContainer.IsVisible());
  EXPECT_EQ(Box(TRect{0, 0, total - page->Bar, page->Rect.h}), Box(page->Scroll.Rect));
  // Cleared again: back to the left, the ratio turned back.
  ide->Options &= ~qke_com::opTreeOnRight;
  ide->Notify(qke_com::ncSettingsChanged, 0);
  EXPECT_EQ(&page->HeadContainer, page->FirstPane);
  EXPECT_DOUBLE_EQ(0.0, page->Ratio);
}

TEST_F(WorkArea, OpeningAHeadTakesAThird) {
  ShowVisualPage();
  const double third = 1.0 / 3.0;
  struct Case {
    int tree;
    double before[3];
    double after[3];
  } cases[] = {
      // The visibility head takes its third from the timing head...
      {0, {0, 0.5, 0.5}, {third, 0.5 - third, 0.5}},
      // ... which closes when it has less, the information head widening.
      {0, {0, 0.2, 0.8}, {third, 0, 2 * third}},
      // The timing head takes from the information head, or widens the
      // visibility head.
      {1, {0.5, 0, 0.5}, {0.5, third, 0.5 - third}},
      {1, {0.8, 0, 0.2}, {2 * third, third, 0}},
      // An open head and the information tree change nothing.
      {0, {1, 0, 0}, {1, 0, 0}},
      {2, {1, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    SetShares(c.before[0], c.before[1], c.before[2]);
    page->OpenTreeHead(page->Trees[c.tree]);
    const std::vector<double> got = Shares();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.after[i], got[i], 1e-12) << i;
  }
  // A tree that takes the focus opens its head, and the heads follow.
  SetShares(1, 0, 0);
  page->HeadContainer.NewRect(page->HeadContainer.Rect);
  EXPECT_EQ(0, page->Heads[1].Rect.h);
  page->Trees[1]->Select();
  EXPECT_NEAR(third, Shares()[1], 1e-12);
  EXPECT_GT(page->Heads[1].Rect.h, 0);
}

TEST_F(WorkArea, TheVisualPagePicture) {
  ShowVisualPage();
  page->Ratio = 0.25;
  page->Layout();
  SetShares(0.5, 0.25, 0.25);
  page->HeadContainer.NewRect(page->HeadContainer.Rect);
  page->InvalidateView();
  host.Settle();
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(page->PosInTop(x, y));
  ExpectGolden("visual_page", host.Picture().copy(x, y, page->Rect.w, page->Rect.h), 8, 0.01);
}

// A text page of two plain views.
class CPlainView : public view::CView {
 public:
  CPlainView() { Init(TRect{0, 0, 10, 10}); }
};

TEST_F(WorkArea, TheTextPageShowsItsSecondViewOnDemand) {
  qke_scro::CTextWorkArea text;
  CPlainView upper, lower;
  text.Init(TRect{0, 0, 300, 400}, &upper, &lower, ide);
  EXPECT_EQ(vcore::ScrollBarSize + 4 + 12, text.SecondReserve);
  EXPECT_FALSE(text.IsSecondShown());
  EXPECT_EQ(Box(TRect{0, 0, 300, 396}), Box(upper.Rect));
  EXPECT_TRUE(text.ShowSecond());
  EXPECT_TRUE(text.IsSecondShown());
  EXPECT_DOUBLE_EQ(0.75, text.Ratio);
  // 396 x 0.25 = 99 for the lower view.
  EXPECT_EQ(Box(TRect{0, 301, 300, 99}), Box(lower.Rect));
  // Asked again: FALSE and nothing changes.
  EXPECT_FALSE(text.ShowSecond());
  EXPECT_EQ(Box(TRect{0, 301, 300, 99}), Box(lower.Rect));
  text.HideSecond();
  EXPECT_FALSE(text.IsSecondShown());
  EXPECT_FALSE(lower.IsVisible());
  // Broadcast commands end at the page.
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = 4711;
  text.ReceiveEvent(&e);
  EXPECT_EQ(0u, e.Kind);
  text.Done();
}

}  // namespace
