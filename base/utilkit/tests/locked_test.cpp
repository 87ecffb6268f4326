#include "utilkit/locked.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "utilkit/storage_new.h"

using vlist::CLockedBList;
using vlist::CLockedList;
using vlist::CListElem;
using vtree::CAVLTreeElem;
using vtree::CAVLTreeElem2;
using vtree::CLockedAVLTree;
using vtree::CLockedAVLTree2;

namespace {

// The inserting thread starts once a walker has walked, so that walks and
// insertions overlap however the threads are scheduled (bounded wait).
// Walkers pause a moment between walks: a lock taken again at once by the
// thread that just left it may starve the inserter on a loaded machine.
void AwaitFirstWalk(const std::atomic<int>& walks) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (walks.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

void PauseBetweenWalks() { std::this_thread::sleep_for(std::chrono::microseconds(20)); }

struct Counted : CListElem {
  int v;
  explicit Counted(int x) : v(x) {}
};

std::atomic<int> g_done{0};

struct Num : CAVLTreeElem {
  int key;
  explicit Num(int k) : key(k) {}
  qk::INT Compare(CAVLTreeElem* o) override {
    const int x = static_cast<Num*>(o)->key;
    return key < x ? -1 : (key > x ? 1 : 0);
  }
  void Done() override { ++g_done; }
};

struct Pair : CAVLTreeElem2 {
  int a, b;
  Pair(int x, int y) : a(x), b(y) {}
  qk::INT Compare1(CAVLTreeElem2* o) override {
    const int x = static_cast<Pair*>(o)->a;
    return a < x ? -1 : (a > x ? 1 : 0);
  }
  qk::INT Compare2(CAVLTreeElem2* o) override {
    const int y = static_cast<Pair*>(o)->b;
    return b < y ? -1 : (b > y ? 1 : 0);
  }
  void Done() override { ++g_done; }
};

constexpr int kInserts = 2000;

}  // namespace

// Two threads walk under Lock while a third appends: every walk sees a
// consistent list (as many elements as the count says, in append order).
TEST(LockedList, WalksUnderLockWhileAnotherThreadAppends) {
  CLockedList list;
  list.InitLock(nullptr);
  ASSERT_NE(list.lock, nullptr);
  EXPECT_TRUE(list.ownsLock);
  std::atomic<bool> stop{false};
  std::atomic<int> badWalks{0}, walks{0};

  auto walker = [&] {
    while (!stop) {
      list.Lock();
      int n = 0, prev = -1;
      CListElem* e = nullptr;
      for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e)) {
        const int v = static_cast<Counted*>(e)->v;
        if (v != prev + 1) ++badWalks;
        prev = v;
        ++n;
      }
      if (static_cast<qk::DWORD>(n) != list.count) ++badWalks;
      list.Unlock();
      ++walks;
      PauseBetweenWalks();
    }
  };
  std::thread w1(walker), w2(walker);
  std::thread ins([&] {
    AwaitFirstWalk(walks);
    for (int i = 0; i < kInserts; ++i) list.Append(utilkit::StorageNew<Counted>(i));
  });
  ins.join();
  stop = true;
  w1.join();
  w2.join();
  EXPECT_EQ(badWalks, 0);
  EXPECT_GT(walks, 0);
  EXPECT_EQ(list.count, static_cast<qk::DWORD>(kInserts));
  list.DisposeList();
  list.DoneLock();
  EXPECT_EQ(list.lock, nullptr);
  EXPECT_FALSE(list.ownsLock);
}

TEST(LockedTree, WalksUnderLockWhileAnotherThreadInserts) {
  CLockedAVLTree tree;
  tree.InitLock(nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> badWalks{0}, walks{0};
  auto walker = [&] {
    while (!stop) {
      tree.Lock();
      qk::DWORD n = 0;
      int prev = -1;
      CAVLTreeElem* e = nullptr;
      for (bool ok = tree.GetFirst(e); ok; ok = tree.GetNext(e, e)) {
        const int k = static_cast<Num*>(e)->key;
        if (k <= prev) ++badWalks;
        prev = k;
        ++n;
      }
      if (n != tree.count) ++badWalks;
      tree.Unlock();
      ++walks;
      PauseBetweenWalks();
    }
  };
  std::thread w1(walker), w2(walker);
  std::thread ins([&] {
    AwaitFirstWalk(walks);
    // Keys in a scattered order so that insertions rotate everywhere.
    for (int i = 0; i < kInserts; ++i) tree.Insert(utilkit::StorageNew<Num>((i * 7919) % kInserts));
  });
  ins.join();
  stop = true;
  w1.join();
  w2.join();
  EXPECT_EQ(badWalks, 0);
  EXPECT_GT(walks, 0);
  EXPECT_EQ(tree.count, static_cast<qk::DWORD>(kInserts));
  g_done = 0;
  tree.DisposeTree();
  EXPECT_EQ(g_done, kInserts);
  tree.DoneLock();
}

// The lock holder finds and deletes without blocking; another thread's
// Insert waits until Unlock.
TEST(LockedTree, HolderDeletesWhileOtherInsertWaits) {
  CLockedAVLTree tree;
  tree.InitLock(nullptr);
  tree.Insert(utilkit::StorageNew<Num>(1));
  tree.Insert(utilkit::StorageNew<Num>(2));

  tree.Lock();
  std::atomic<bool> inserted{false};
  std::thread other([&] {
    tree.Insert(utilkit::StorageNew<Num>(3));
    inserted = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(inserted);
  Num key(1);
  CAVLTreeElem* e = nullptr;
  ASSERT_TRUE(tree.Find(&key, e));
  g_done = 0;
  tree.Delete(&key);  // re-enters the lock through the guarded Remove
  EXPECT_EQ(g_done, 1);
  EXPECT_EQ(tree.count, 1u);
  tree.Unlock();
  other.join();
  EXPECT_TRUE(inserted);
  EXPECT_EQ(tree.count, 2u);
  tree.DisposeTree();
  tree.DoneLock();
}

TEST(LockedList, HolderLocatesAndRemovesWhileOtherAppendWaits) {
  CLockedBList list;
  list.InitLock(nullptr);
  struct D : vlist::CBListElem {};
  D a, b, c;
  list.Append(&a);
  list.Append(&b);
  list.Lock();
  std::atomic<bool> appended{false};
  std::thread other([&] {
    list.Append(&c);
    appended = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(appended);
  ASSERT_TRUE(list.Locate(&a));
  list.Remove();
  EXPECT_EQ(list.count, 1u);
  list.Unlock();
  other.join();
  EXPECT_EQ(list.count, 2u);
  EXPECT_EQ(list.last, &c);
  list.DoneLock();
}

TEST(Locked, WithoutLockBehavesLikeTheBase) {
  CLockedList list;
  Counted a(1);
  list.Append(&a);
  CListElem* e = nullptr;
  ASSERT_TRUE(list.GetFirst(e));
  EXPECT_EQ(e, &a);
  list.DoneLock();  // no lock: only the fields are cleared
  EXPECT_EQ(list.lock, nullptr);

  CLockedAVLTree2 tree;
  tree.Insert(utilkit::StorageNew<Pair>(1, 20));
  tree.Insert(utilkit::StorageNew<Pair>(2, 10));
  CAVLTreeElem2* f = nullptr;
  ASSERT_TRUE(tree.GetFirst2(f));
  EXPECT_EQ(static_cast<Pair*>(f)->a, 2);
  g_done = 0;
  Pair key(0, 10);
  tree.Delete2(&key);
  EXPECT_EQ(g_done, 1);
  EXPECT_EQ(tree.count, 1u);
  tree.DisposeTree();
}

TEST(Locked, SharedCriticalSectionStaysWithItsOwner) {
  w32::CRITICAL_SECTION cs;
  w32::InitializeCriticalSection(&cs);
  CLockedList list;
  CLockedAVLTree2 tree;
  list.InitLock(&cs);
  tree.InitLock(&cs);
  EXPECT_FALSE(list.ownsLock);

  // One object's Lock excludes the other's operations from other threads.
  list.Lock();
  std::atomic<bool> inserted{false};
  std::thread other([&] {
    tree.Insert(utilkit::StorageNew<Pair>(1, 1));
    inserted = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(inserted);
  list.Unlock();
  other.join();
  EXPECT_TRUE(inserted);

  list.DoneLock();
  tree.DoneLock();
  EXPECT_EQ(list.lock, nullptr);
  // Still usable by its owner.
  w32::EnterCriticalSection(&cs);
  w32::LeaveCriticalSection(&cs);
  w32::DeleteCriticalSection(&cs);
  tree.DisposeTree();
}

TEST(LockedDeathTest, LockWithoutALockIsAProgrammingError) {
  CLockedAVLTree tree;
  EXPECT_DEBUG_DEATH(tree.Lock(), "module locked");
}
