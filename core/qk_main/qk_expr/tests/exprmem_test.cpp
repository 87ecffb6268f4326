// Expression memory pages and value areas.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qk_core/communicator.h"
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

// Value memory grows on the engine's thread while driver and network
// threads store into slots handed out before: a slot keeps its address
// through every growth (a store through an address taken before a growth
// is kept), the stores of the other threads are all kept, and the look-ups
// see the slots allocated while they run.
TEST(ExprMemory, SlotsKeepTheirAddressWhileOtherThreadsStoreAndTheMemoryGrows) {
  qk_expr::CExpressionEngine e;
  constexpr DWORD kThreads = 3;
  constexpr DWORD kRounds = 20000;
  DWORD s = 0, c = 0;
  e.ValueMemAllocS(kThreads, s);
  e.ValueMemAllocC(kThreads, c);
  qk_def::TValue* sBefore = e.ValueMemGetS2(s);
  void* cBefore = e.ValueMemGetC2(c);
  ASSERT_NE(sBefore, nullptr);
  ASSERT_NE(cBefore, nullptr);

  std::atomic<bool> go{false};
  std::atomic<DWORD> seen{0};  // the highest slot a store thread found allocated
  std::vector<std::thread> stores;
  for (DWORD t = 0; t < kThreads; ++t) {
    stores.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (DWORD r = 1; r <= kRounds; ++r) {
        qk_def::TValue* v = nullptr;
        void* p = nullptr;
        ASSERT_TRUE(e.ValueMemGetS(s + t, v));
        ASSERT_TRUE(e.ValueMemGetC(c + t, p));
        v->Type = qk_def::vtInt32;
        v->Int32 = static_cast<std::int32_t>(r);
        static_cast<qk_core::CCommunicatedValue*>(p)->Requests = r;
        // A slot allocated meanwhile is found as soon as it is published.
        DWORD probe = 0;
        for (DWORD i = seen.load() + 1; e.ValueMemGetC2(i) != nullptr; ++i) probe = i;
        if (probe > seen.load()) seen.store(probe);
      }
    });
  }
  go.store(true);
  std::vector<DWORD> grown;
  for (int i = 0; i < 400; ++i) {
    DWORD a = 0;
    e.ValueMemAllocC(97, a);
    ASSERT_NE(a, qk_expr::kNoArea);
    e.ValueMemAllocS(97, a);
    ASSERT_NE(a, qk_expr::kNoArea);
    grown.push_back(a);
  }
  for (std::thread& t : stores) t.join();

  EXPECT_EQ(sBefore, e.ValueMemGetS2(s)) << "the S slot moved";
  EXPECT_EQ(cBefore, e.ValueMemGetC2(c)) << "the C slot moved";
  for (DWORD t = 0; t < kThreads; ++t) {
    EXPECT_EQ(std::int32_t(kRounds), e.ValueMemGetS2(s + t)->Int32) << t;
    EXPECT_EQ(kRounds, static_cast<qk_core::CCommunicatedValue*>(e.ValueMemGetC2(c + t))->Requests) << t;
  }
  // Stores through an address taken before the growth land in the slot.
  sBefore->Int32 = -7;
  EXPECT_EQ(-7, e.ValueMemGetS2(s)->Int32);
  EXPECT_NE(nullptr, e.ValueMemGetS2(grown.back() + 96));
  EXPECT_EQ(nullptr, e.ValueMemGetS2(grown.back() + 97)) << "never handed out";
}

// The memory refuses what its reservation cannot hold and keeps serving
// what it handed out.
TEST(ExprMemory, AnAllocationBeyondTheLimitFails) {
  qk_expr::CExpressionEngine e;
  DWORD a = 0, b = 0;
  e.ValueMemAllocS(10, a);
  e.ValueMemAllocS(qk_expr::kValueMemSlotLimit, b);
  EXPECT_EQ(qk_expr::kNoArea, b);
  EXPECT_NE(nullptr, e.ValueMemGetS2(a + 9));
  e.ValueMemAllocS(1, b);
  EXPECT_EQ(a + 10, b);
}

}  // namespace
