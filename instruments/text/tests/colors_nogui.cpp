// The window colours of vi_textkit in a process in which the framework
// never started: without the stock contexts (so without shared context
// 18) the fixed fallbacks answer. A program of its own over the colours'
// source, since the library's own start-up starts the framework.
#include <gtest/gtest.h>

#include "vi_textkit/colors.h"
#include "views/vscreen.h"

namespace {

TEST(TextkitColoursAlone, WithoutSharedContext18TheFallbacksAnswer) {
  ASSERT_FALSE(vcore::StockContextsReady());
  EXPECT_EQ(vi_textkit::GetWinFaceColor(), 0xBFBFBFu);
  EXPECT_EQ(vi_textkit::GetWinLightFrameColor(), 0xFFFFFFu);
  EXPECT_EQ(vi_textkit::GetWinDarkFrameColor(), 0x7F7F7Fu);
}

}  // namespace
