// Expression memory pages and value areas.
#include <gtest/gtest.h>

#include <vector>

#include "qk_expr/engine.h"

namespace {

using qk::DWORD;

TEST(ExprMemory, PagesOpenAndTidy) {
  qk_expr::CExpressionEngine e;
  std::vector<qk_expr::TExprTreeRecord*> nodes(qk_expr::kExprPageBlocks + 1);
  for (auto& n : nodes) e.ExprMemAlloc(n);
  EXPECT_EQ(e.ExprPageCount(), 2u);
  EXPECT_NE(nodes.front()->Page, nodes.back()->Page);
  EXPECT_EQ(nodes.back()->Kind, DWORD(qk_expr::etNone));
  for (DWORD i = 0; i < qk_expr::kExprPageBlocks; ++i) e.ExprMemFree(nodes[i]);
  EXPECT_EQ(nodes[0], nullptr);
  e.ExprMemTidy();
  EXPECT_EQ(e.ExprPageCount(), 1u);
  // The remaining node is still usable and the next one comes from its page.
  qk_expr::TExprTreeRecord* next = nullptr;
  e.ExprMemAlloc(next);
  EXPECT_EQ(next->Page, nodes.back()->Page);
  e.ExprMemFree(next);
  e.ExprMemFree(nodes.back());
}

TEST(ExprMemory, ValueAreasInSequence) {
  qk_expr::CExpressionEngine e;
  DWORD a = 0, b = 0;
  e.ValueMemAllocS(5, a);
  e.ValueMemAllocS(1, b);
  EXPECT_EQ(b, a + 5);
  qk_def::TValue* first = e.ValueMemGetS2(a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Type, 0u);
  EXPECT_EQ(e.ValueMemGetS2(a + 4), first + 4);  // one allocation is consecutive
  EXPECT_EQ(e.ValueMemGetS2(b + 1), nullptr);    // never handed out
  e.ValueMemFreeS(a);
  EXPECT_EQ(a, qk_expr::kNoArea);
  // Growing past the first 256 blocks keeps the earlier areas.
  DWORD big = 0;
  e.ValueMemAllocS(300, big);
  EXPECT_EQ(big, b + 1);
  EXPECT_NE(e.ValueMemGetS2(big + 299), nullptr);
  DWORD c1 = 0, c2 = 0;
  e.ValueMemAllocC(200, c1);
  e.ValueMemAllocC(1, c2);
  EXPECT_EQ(c2, c1 + 200);
  EXPECT_NE(e.ValueMemGetC2(c2), nullptr);
}

}  // namespace
