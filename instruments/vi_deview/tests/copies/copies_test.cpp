// Two viewer plug-ins that link the chart library, loaded side by side:
// each keeps its own module state.
#include <gtest/gtest.h>

#include "w32/module.h"

namespace {

using TTimeContent = unsigned (*)(unsigned);

TTimeContent Load(const char* path) {
  w32::HMODULE module = w32::LoadLibraryA(path);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<TTimeContent>(reinterpret_cast<void*>(w32::GetProcAddress(module, "ViewerTimeContent")));
}

TEST(ChartLibraryCopies, ViewersLoadedSideBySideKeepTheirOwnDefaults) {
  TTimeContent a = Load(QK_VIEWER_COPY_A);
  TTimeContent b = Load(QK_VIEWER_COPY_B);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a(0), 7u);
  EXPECT_EQ(a(3), 3u);  // the data viewer's change of its table
  EXPECT_EQ(b(0), 7u);
  EXPECT_EQ(b(5), 5u);
  EXPECT_EQ(a(0), 3u);
}

}  // namespace
