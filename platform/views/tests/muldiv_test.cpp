// The platform's scaled division: a * b / c to the nearest whole number,
// halves away from zero, and -1 where the platform answers -1.
#include <gtest/gtest.h>

#include <cstdint>

#include "views/vgr.h"

namespace {

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesWhatDoesNotFit) {
  struct TCase {
    std::int32_t a, b, c, result;
  } cases[] = {
      {10, 96, 72, 13},        // 13.33
      {11, 96, 72, 15},        // 14.67
      {3, 1, 2, 2},            // 1.5 up
      {-3, 1, 2, -2},          // -1.5 away from zero
      {-13, 72, 96, -10},      // -9.75
      {5, 7, 0, -1},           // no divisor
      {INT32_MAX, 4, 2, -1},   // beyond 32 bits
      {INT32_MAX, 2, 2, INT32_MAX},
      {0, 5, 3, 0},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(::testing::Message() << t.a << " * " << t.b << " / " << t.c);
    EXPECT_EQ(vgr::MulDiv(t.a, t.b, t.c), t.result);
  }
}

}  // namespace
