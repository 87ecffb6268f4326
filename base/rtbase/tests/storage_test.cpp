// Storage blocks and raw memory operations.
#include "rtbase/storage.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct FillModeGuard {
  ~FillModeGuard() { rtbase::StorageFillMode = 0; }
};

TEST(Storage, AllocateFillsAsTheModeSays) {
  FillModeGuard guard;
  void* p = reinterpret_cast<void*>(1);
  rtbase::StorageAllocate(p, 0);
  EXPECT_EQ(p, nullptr);

  struct Case {
    qk::BYTE mode, want;
  } cases[] = {{1, 0x00}, {0xCC, 0xCC}, {7, 7}};
  for (auto c : cases) {
    rtbase::StorageFillMode = c.mode;
    unsigned char* b = nullptr;
    rtbase::StorageAllocate(b, 333);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 333; ++i) ASSERT_EQ(b[i], c.want) << int(c.mode) << " at " << i;
    rtbase::StorageFree(b);
    EXPECT_EQ(b, nullptr);
  }
}

TEST(Storage, ReallocateKeepsContentsAndReleasesOnZero) {
  char* p = nullptr;
  rtbase::StorageAllocate(p, 4);
  std::memcpy(p, "abcd", 4);
  rtbase::StorageReallocate(p, 100000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  EXPECT_GE(rtbase::StorageBlockSize(p), 100000u);
  rtbase::StorageReallocate(p, 2);
  EXPECT_EQ(std::memcmp(p, "ab", 2), 0);
  rtbase::StorageReallocate(p, 0);
  EXPECT_EQ(p, nullptr);
  // A nil pointer grows into a new block.
  rtbase::StorageReallocate(p, 8);
  ASSERT_NE(p, nullptr);
  // A request no heap can satisfy gives nil.
  rtbase::StorageReallocate(p, SIZE_MAX);
  EXPECT_EQ(p, nullptr);
}

TEST(Storage, FreeOfNilReleasesNothing) {
  void* p = nullptr;
  rtbase::StorageFree(p);
  rtbase::StorageDeallocate(p, 10);
  EXPECT_EQ(p, nullptr);
}

// The heap's count follows the blocks handed out, small ones and one large
// enough that the heap maps it apart, and comes back when they go (within
// what the heap keeps of a thread's released blocks for reuse).
TEST(Storage, BytesInUseFollowTheBlocks) {
  constexpr std::size_t kSmall = 1000, kCount = 256, kLarge = 4u << 20;
  std::vector<void*> blocks(kCount + 1, nullptr);
  const std::size_t before = rtbase::StorageBytesInUse();
  for (std::size_t i = 0; i < kCount; ++i) rtbase::StorageAllocate(blocks[i], kSmall);
  rtbase::StorageAllocate(blocks[kCount], kLarge);
  EXPECT_GE(rtbase::StorageBytesInUse(), before + kCount * kSmall + kLarge);
  for (void*& p : blocks) rtbase::StorageFree(p);
  EXPECT_LE(rtbase::StorageBytesInUse(), before + (64u << 10));
}

TEST(Storage, OutOfMemoryEndsTheProcess) {
  EXPECT_EXIT(
      {
        void* p = nullptr;
        rtbase::StorageAllocate(p, SIZE_MAX);
      },
      ::testing::ExitedWithCode(255), "");
}

TEST(Memory, FillsAreByteExact) {
  std::array<unsigned char, 12> b{};
  rtbase::FillWords(b.data() + 1, 3, 0x1234);
  EXPECT_EQ(b, (std::array<unsigned char, 12>{0, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0, 0, 0, 0, 0}));
  b.fill(0);
  rtbase::FillDWords(b.data() + 3, 2, 0x11223344);
  EXPECT_EQ(b, (std::array<unsigned char, 12>{0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0}));
  b.fill(0);
  rtbase::FillBytes(b.data() + 2, 3, 9);
  rtbase::MemFill(b.data() + 6, 2, 8);
  EXPECT_EQ(b, (std::array<unsigned char, 12>{0, 0, 9, 9, 9, 0, 8, 8, 0, 0, 0, 0}));
  rtbase::MemZero(b.data(), 12);
  EXPECT_EQ(rtbase::SkipByte(b.data(), 12, 0), 12u);
}

TEST(Memory, MovesAllowOverlap) {
  unsigned char b[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  rtbase::MoveBytes(b, b + 2, 5);  // source first
  EXPECT_EQ(std::vector<unsigned char>(b, b + 10), (std::vector<unsigned char>{0, 1, 0, 1, 2, 3, 4, 7, 8, 9}));
  std::uint16_t w[5] = {1, 2, 3, 4, 5};
  rtbase::MoveWords(w + 1, w, 4);
  EXPECT_EQ(std::vector<std::uint16_t>(w, w + 5), (std::vector<std::uint16_t>{2, 3, 4, 5, 5}));
  std::uint32_t d[4] = {1, 2, 3, 4};
  rtbase::MoveDWords(d, d + 1, 3);
  EXPECT_EQ(std::vector<std::uint32_t>(d, d + 4), (std::vector<std::uint32_t>{1, 1, 2, 3}));
  char dst[4];
  rtbase::MemCopy(dst, "abc", 4);
  EXPECT_STREQ(dst, "abc");
  rtbase::MemMove("xyz", dst, 3);
  EXPECT_STREQ(dst, "xyz");
}

TEST(Memory, SearchesAndComparisons) {
  const unsigned char b[] = {5, 5, 7, 5, 9, 9};
  const unsigned char* last = b + 5;
  struct Case {
    const char* what;
    std::uint32_t got, want;
  } cases[] = {
      {"FindByte", rtbase::FindByte(b, 6, 7), 2},
      {"FindByte none", rtbase::FindByte(b, 6, 1), 6},
      {"FindByte count 0", rtbase::FindByte(b, 0, 5), 0},
      {"FindByteBack at p", rtbase::FindByteBack(last, 6, 9), 0},
      {"FindByteBack", rtbase::FindByteBack(last, 6, 7), 3},
      {"FindByteBack none", rtbase::FindByteBack(last, 6, 1), 6},
      {"SkipByte", rtbase::SkipByte(b, 6, 5), 2},
      {"SkipByteBack", rtbase::SkipByteBack(last, 6, 9), 2},
      {"SkipByteBack all", rtbase::SkipByteBack(b + 1, 2, 5), 2},
      {"CompareBytes equal", rtbase::CompareBytes(b, b, 6), 6},
      {"CompareBytes count 0", rtbase::CompareBytes(b, b + 2, 0), 0},
  };
  for (auto c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  const unsigned char other[] = {5, 5, 7, 6, 9, 9};
  EXPECT_EQ(rtbase::CompareBytes(b, other, 6), 3u);
  // Words at an odd address, little-endian.
  const unsigned char wb[] = {0, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56};
  const unsigned char wo[] = {0, 0x34, 0x12, 0x35, 0x12, 0x78, 0x56};
  EXPECT_EQ(rtbase::FindWord(wb + 1, 3, 0x5678), 2u);
  EXPECT_EQ(rtbase::FindWordBack(wb + 5, 3, 0x1234), 1u);
  EXPECT_EQ(rtbase::SkipWord(wb + 1, 3, 0x1234), 2u);
  EXPECT_EQ(rtbase::SkipWordBack(wb + 5, 3, 0x5678), 1u);
  EXPECT_EQ(rtbase::CompareWords(wb + 1, wo + 1, 3), 1u);
  EXPECT_EQ(rtbase::FindWord(wb + 1, 0, 0x1234), 0u);
}

TEST(Memory, PointerTests) {
  const long page = sysconf(_SC_PAGESIZE);
  char* m = static_cast<char*>(mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(m, MAP_FAILED);
  char* tail = m + 2 * page - 4;
  std::memcpy(tail, "abcd", 4);
  ASSERT_EQ(mprotect(m + page, page, PROT_READ), 0);
  ASSERT_EQ(mprotect(m + 2 * page, page, PROT_NONE), 0);

  EXPECT_FALSE(rtbase::TestBadReadPtr(m, 2 * page));
  EXPECT_TRUE(rtbase::TestBadReadPtr(m, 2 * page + 1));
  EXPECT_TRUE(rtbase::TestBadReadPtr(nullptr, 1));
  EXPECT_FALSE(rtbase::TestBadReadPtr(nullptr, 0));
  EXPECT_FALSE(rtbase::TestBadWritePtr(m, page));
  EXPECT_TRUE(rtbase::TestBadWritePtr(m + page - 1, 2));

  // A string that runs into the unreadable page is bad unless maxChars stops it first.
  EXPECT_TRUE(rtbase::TestBadStringPtr(tail, 100));
  EXPECT_FALSE(rtbase::TestBadStringPtr(tail, 4));
  EXPECT_FALSE(rtbase::TestBadStringPtr("hello", 100));
  munmap(m, 3 * page);

  rtbase::TMemoryStatus st{};
  rtbase::GetMemoryStatus(st);
  EXPECT_GT(st.totalPhys, 0u);
  EXPECT_LE(st.availPhys, st.totalPhys);
  EXPECT_LE(st.memoryLoad, 100u);
}

}  // namespace
