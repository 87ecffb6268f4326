// Objects made from the storage service with StorageNew.
#include "utilkit/storage_new.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct alignas(rtbase::kCacheLineSize) TLineAligned {
  int Value;
  explicit TLineAligned(int value) : Value(value) {}
};

struct TPlain {
  char Text[40];
  int Value;
};

// A type aligned beyond the heap's guarantee starts on its alignment (every
// one of a run of them, not one by chance) and is constructed with its
// arguments; an ordinary type keeps the plain heap block. Both are released
// by StorageFree.
TEST(StorageNew, OverAlignedTypesStartOnTheirAlignment) {
  std::vector<TLineAligned*> aligned;
  for (int i = 0; i < 16; ++i) {
    TLineAligned* a = utilkit::StorageNew<TLineAligned>(i);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(TLineAligned), 0u) << i;
    EXPECT_EQ(a->Value, i);
    aligned.push_back(a);
  }
  TPlain* plain = utilkit::StorageNew<TPlain>();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plain) % alignof(TPlain), 0u);
  rtbase::StorageFree(plain);
  for (TLineAligned*& a : aligned) rtbase::StorageFree(a);
}

}  // namespace
