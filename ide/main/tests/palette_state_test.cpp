// The instrument palette's state in section "instruments palette" of a
// private settings store: every key written and read back, the defaults
// kept for absent and bad values, a rectangle beyond the work area moved
// back, and the opened-items path over a category tree, a stale path
// stopping at the deepest node that still exists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ide_host.h"
#include "qk_tool/ide_settings.h"
#include "qke_pal/class_palette.h"
#include "qke_pal/module.h"
#include "qke_pal/palette_state.h"
#include "qke_pal_/module.h"

namespace {

using qk_tool::CIDERegistryScanner;
using qke_pal::TPaletteState;

constexpr char kSection[] = "instruments palette";

class PaletteState : public ::testing::Test {
 protected:
  void SetUp() override {
    ide_test::PrivateEnvironment();
    ASSERT_TRUE(store.Init());
    store.DeleteSection(qk::DWORD(std::strlen(kSection)), kSection);
  }
  void TearDown() override { store.Done(); }
  void Put(const char* key, const std::string& text) {
    ASSERT_TRUE(store.ISetSection(qk::DWORD(std::strlen(kSection)), kSection));
    ASSERT_TRUE(store.ISetKeyStr(qk::DWORD(std::strlen(key)), key, qk::DWORD(text.size()), text.c_str()));
  }
  CIDERegistryScanner store;
};

TEST_F(PaletteState, EveryKeyWrittenIsReadBack) {
  TPaletteState s;
  s.Rect = vcore::TRect{30, 40, 500, 320};
  s.Flags = qke_pal::psMaximized | qke_pal::psSmallIcons | qke_pal::psToolBar;
  s.SpareWidth = 7;
  s.SpareDepth = 9;
  s.UpDownRatio = 0.5;
  s.LeftRightRatio = 0.25;
  s.ActiveTab = 2;
  s.ActiveTree = qke_pal::atLibraryTree;
  s.OpenedItems = 0x030201;
  qke_pal::WritePaletteState(&store, s);
  store.Done();
  ASSERT_TRUE(store.Init());
  TPaletteState r;
  qke_pal::ReadPaletteState(&store, r);
  EXPECT_EQ(30, r.Rect.x);
  EXPECT_EQ(40, r.Rect.y);
  EXPECT_EQ(500, r.Rect.w);
  EXPECT_EQ(320, r.Rect.h);
  EXPECT_EQ(s.Flags, r.Flags);
  EXPECT_EQ(7, r.SpareWidth);
  EXPECT_EQ(9, r.SpareDepth);
  EXPECT_DOUBLE_EQ(0.5, r.UpDownRatio);
  EXPECT_DOUBLE_EQ(0.25, r.LeftRightRatio);
  EXPECT_EQ(2, r.ActiveTab);
  EXPECT_EQ(qke_pal::atLibraryTree, r.ActiveTree);
  EXPECT_EQ(0x030201u, r.OpenedItems);
}

TEST_F(PaletteState, AbsentAndBadValuesKeepTheDefaults) {
  TPaletteState r;
  qke_pal::ReadPaletteState(&store, r);
  const TPaletteState d;
  EXPECT_EQ(d.Flags, r.Flags);
  EXPECT_EQ(qke_pal::psStayOnTop | qke_pal::psToolBar | qke_pal::psShowText, r.Flags);
  EXPECT_EQ(19, r.SpareWidth);
  EXPECT_EQ(4, r.SpareDepth);
  Put("ud_ratio", "seven");
  Put("lr_ratio", "4.5");
  Put("active tree", "9");
  Put("spare width", "-3");
  Put("opened items", "x1");
  qke_pal::ReadPaletteState(&store, r);
  EXPECT_DOUBLE_EQ(0.75, r.UpDownRatio);
  EXPECT_DOUBLE_EQ(0.33, r.LeftRightRatio);
  EXPECT_EQ(qke_pal::atCategoryTree, r.ActiveTree);
  EXPECT_EQ(19, r.SpareWidth);
  EXPECT_EQ(1u, r.OpenedItems);
}

TEST(PaletteRect, ARectangleBeyondTheWorkAreaComesBack) {
  const vcore::TRect work{0, 0, 1280, 1000};
  struct {
    vcore::TRect in;
    int x, y;
  } cases[] = {
      {{100, 100, 300, 200}, 100, 100},   // inside: unchanged
      {{5000, 100, 300, 200}, 980, 100},  // beyond the right edge
      {{100, 4000, 300, 200}, 100, 800},  // beyond the bottom
      {{9000, 9000, 2000, 2000}, 0, 0},   // wider than the area: at its origin
  };
  for (const auto& c : cases) {
    const vcore::TRect r = qke_pal::MoveIntoWorkArea(c.in, work);
    EXPECT_EQ(c.x, r.x) << c.in.x;
    EXPECT_EQ(c.y, r.y) << c.in.y;
    EXPECT_EQ(c.in.w, r.w);
  }
}

TEST(PaletteModule, ASecondInitialiserCallDoesNothing) {
  qke_pal::Init_();
  const int first = qke_pal::InitCount(), second = qke_pal_::InitCount();
  EXPECT_GE(second, 1);
  qke_pal::Init_();
  EXPECT_EQ(first + 1, qke_pal::InitCount());
  EXPECT_EQ(second, qke_pal_::InitCount());
}

class PalettePath : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    tree.Init(vcore::TRect{0, 0, 200, 300});
    qke_pal::BuildCategoryTree(tree);
  }
  void TearDown() override { tree.Done(); }
  ide_test::CIDEHost host;
  qke_pal::CClassTreeViewer tree;
};

TEST_F(PalettePath, APathLeadsBackToItsNodeAndAStaleOneStopsAtTheDeepest) {
  // "Ploché přístroje" (2) / "Popisy a symboly" (5) / "Dynamické" (2).
  const auto* flat = tree.Roots()[1].get();
  const auto* symbols = flat->Children()[4].get();
  auto* dynamic = static_cast<qke_pal::CPaletteTreeElem*>(symbols->Children()[1].get());
  ASSERT_EQ("Dynamické", w32::Cp1250ToUtf8(dynamic->Text.c_str()));
  const std::uint64_t path = qke_pal::OpenedPathOf(dynamic);
  EXPECT_EQ(0x020502u, path);
  bool stopped = true;
  EXPECT_EQ(dynamic, qke_pal::FollowOpenedPath(tree, path, &stopped));
  EXPECT_FALSE(stopped);
  // A third level that no longer exists: that level's first child.
  EXPECT_EQ(symbols->Children()[0].get(), qke_pal::FollowOpenedPath(tree, 0x090502u, &stopped));
  EXPECT_TRUE(stopped);
  // Below a leaf with no children: the leaf itself.
  const auto* data = flat->Children()[2].get();
  EXPECT_EQ(data, qke_pal::FollowOpenedPath(tree, 0x010302u, &stopped));
  EXPECT_TRUE(stopped);
  // A top level out of range: the first top-level node.
  EXPECT_EQ(tree.Roots()[0].get(), qke_pal::FollowOpenedPath(tree, 0x40u, &stopped));
  EXPECT_EQ(nullptr, qke_pal::FollowOpenedPath(tree, 0, &stopped));
}

}  // namespace
