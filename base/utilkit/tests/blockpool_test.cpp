#include "utilkit/blockpool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

using utilkit::CBlockArray;
using utilkit::CBlockPool;
using utilkit::CBlockPoolEx;

namespace {
std::vector<qk::DWORD> TakeAll(CBlockPool& p) {
  std::vector<qk::DWORD> got;
  qk::DWORD i = 0;
  void* ptr = nullptr;
  while (p.Allocate(i, ptr)) got.push_back(i);
  return got;
}
}  // namespace

TEST(BlockPool, ReusesFreedBlocksMostRecentFirst) {
  CBlockPoolEx pool;
  ASSERT_TRUE(pool.Create(8, 3));
  EXPECT_EQ(TakeAll(pool), (std::vector<qk::DWORD>{0, 1, 2}));
  EXPECT_EQ(pool.array.Count(), 3u);
  ASSERT_TRUE(pool.Free(1));
  ASSERT_TRUE(pool.Free(0));
  EXPECT_EQ(pool.array.FreeCount(), 2u);
  EXPECT_EQ(TakeAll(pool), (std::vector<qk::DWORD>{0, 1}));

  // Freeing twice and reading a free block fail.
  ASSERT_TRUE(pool.Free(2));
  EXPECT_FALSE(pool.Free(2));
  void* p = nullptr;
  EXPECT_FALSE(pool.GetPtr(2, p));
  EXPECT_FALSE(pool.Free(3));
  EXPECT_FALSE(pool.GetPtr(3, p));
}

TEST(BlockPool, GrowChainsNewBlocksFirstAndKeepsData) {
  CBlockPool pool;
  ASSERT_TRUE(pool.Create(sizeof(int), 3));
  for (int v : {10, 11, 12}) {
    qk::DWORD i = 0;
    ASSERT_TRUE(pool.Add(&v, i));
  }
  void* before = nullptr;
  ASSERT_TRUE(pool.GetPtr(1, before));
  ASSERT_TRUE(pool.Grow(5));
  EXPECT_EQ(pool.array.Capacity(), 8u);
  EXPECT_EQ(pool.array.FreeCount(), 5u);
  // The same index gives the block at its (possibly new) address.
  void* after = nullptr;
  ASSERT_TRUE(pool.GetPtr(1, after));
  int v = 0;
  std::memcpy(&v, after, sizeof v);
  EXPECT_EQ(v, 11);
  ASSERT_TRUE(pool.Get(2, &v));
  EXPECT_EQ(v, 12);
  EXPECT_EQ(TakeAll(pool), (std::vector<qk::DWORD>{3, 4, 5, 6, 7}));

  // Growing with free blocks left chains the new ones before the old chain.
  ASSERT_TRUE(pool.Free(0));
  ASSERT_TRUE(pool.Grow(3));
  EXPECT_EQ(pool.array.Capacity(), 10u);
  EXPECT_EQ(TakeAll(pool), (std::vector<qk::DWORD>{8, 9, 0}));
  ASSERT_TRUE(pool.Grow(0));  // enough free: nothing
  EXPECT_EQ(pool.array.Capacity(), 10u);
}

TEST(BlockPool, NoStorageAndBadSizes) {
  CBlockPool pool;
  EXPECT_FALSE(pool.Create(0, 4));
  ASSERT_TRUE(pool.Create(4, 0));
  EXPECT_EQ(pool.array.data, nullptr);
  EXPECT_FALSE(pool.Grow(1));
  qk::DWORD i = 0;
  void* p = nullptr;
  EXPECT_FALSE(pool.Allocate(i, p));
  EXPECT_FALSE(pool.Free(0));
  pool.Done();
  EXPECT_EQ(pool.array.Capacity(), 0u);
  // Created again after Done.
  ASSERT_TRUE(pool.Create(4, 1));
  EXPECT_TRUE(pool.Allocate(i, p));
}

TEST(BlockArray, HandsOutInOrderAndGrows) {
  CBlockArray a;
  EXPECT_FALSE(a.Create(0, 2));
  ASSERT_TRUE(a.Create(2, 2));
  void* p = nullptr;
  EXPECT_FALSE(a.GetPtr(0, p));  // not handed out yet
  qk::DWORD i = 0;
  ASSERT_TRUE(a.Add("ab", i));
  EXPECT_EQ(i, 0u);
  ASSERT_TRUE(a.Add("cd", i));
  EXPECT_EQ(i, 1u);
  EXPECT_FALSE(a.Allocate(i, p));
  qk::DWORD added = 9;
  ASSERT_TRUE(a.ExpandFor(3, added));
  EXPECT_EQ(added, 3u);
  EXPECT_EQ(a.Capacity(), 2u);  // counts unchanged by ExpandFor
  ASSERT_TRUE(a.Grow(3));
  EXPECT_EQ(a.Capacity(), 5u);
  EXPECT_EQ(a.FreeCount(), 3u);
  ASSERT_TRUE(a.Allocate(i, p));
  EXPECT_EQ(i, 2u);
  char buf[2];
  ASSERT_TRUE(a.Get(1, buf));
  EXPECT_EQ(std::memcmp(buf, "cd", 2), 0);
  EXPECT_FALSE(a.Get(3, buf));
  EXPECT_EQ(a.Count(), 3u);

  CBlockArray empty;
  ASSERT_TRUE(empty.Create(4, 0));
  EXPECT_FALSE(empty.Grow(1));
}

// A fixed array grows in place: blocks keep their addresses and contents,
// new blocks read as zero, and growth stops at the reserved limit.
TEST(BlockArray, FixedStorageGrowsInPlaceUpToItsLimit) {
  CBlockArray a;
  EXPECT_FALSE(a.CreateFixed(0, 1, 8));
  EXPECT_FALSE(a.CreateFixed(16, 9, 8));
  const qk::DWORD limit = 100000;
  ASSERT_TRUE(a.CreateFixed(16, 2, limit));
  qk::DWORD i = 0;
  ASSERT_TRUE(a.Add("0123456789abcdef", i));
  void* first = nullptr;
  ASSERT_TRUE(a.GetPtr(0, first));
  ASSERT_TRUE(a.Grow(limit - 1));  // one block in use: the whole reservation
  EXPECT_EQ(a.Capacity(), limit);
  void* again = nullptr;
  ASSERT_TRUE(a.GetPtr(0, again));
  EXPECT_EQ(first, again);
  EXPECT_EQ(std::memcmp(again, "0123456789abcdef", 16), 0);
  a.freeCount = 1;  // hand out all but the last block
  a.nextIndex = limit - 1;
  void* last = nullptr;
  ASSERT_TRUE(a.Allocate(i, last));
  EXPECT_EQ(i, limit - 1);
  EXPECT_EQ(static_cast<qk::BYTE*>(last) - static_cast<qk::BYTE*>(first), std::ptrdiff_t(limit - 1) * 16);
  const qk::BYTE zero[16] = {};
  EXPECT_EQ(std::memcmp(last, zero, 16), 0);
  EXPECT_FALSE(a.Grow(1)) << "beyond the reservation";
  EXPECT_EQ(a.Capacity(), limit);
  a.Done();
  EXPECT_EQ(a.Capacity(), 0u);
  EXPECT_FALSE(a.GetPtr(0, first));
}
