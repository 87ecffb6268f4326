// The window colours of a process in which the framework never started:
// without the stock contexts the fixed fallbacks answer. A program of its
// own, so that no other test has started the framework first.
#include <gtest/gtest.h>

#include "vi_basic/shared.h"
#include "views/vscreen.h"

namespace {

TEST(SharedColours, WithoutTheStockContextsTheFallbacksAnswer) {
  ASSERT_FALSE(vcore::StockContextsReady());
  EXPECT_EQ(vi_basic::GetWinFaceColor(), 0xBFBFBFu);
  EXPECT_EQ(vi_basic::GetWinLightFrameColor(), 0xFFFFFFu);
  EXPECT_EQ(vi_basic::GetWinDarkFrameColor(), 0x7F7F7Fu);
  EXPECT_EQ(vi_basic::GetWinEditBoxPaperColor(), 0xFFFFFFu);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
