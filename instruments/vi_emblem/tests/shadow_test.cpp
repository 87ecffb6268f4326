// The shading generator: its ramp of three segments in 16.16 fixed point,
// for the counts that matter (3, a segment of 2; 0 and a negative count,
// a segment of 1), straight and reversed, and a copy that goes on alike.
#include <gtest/gtest.h>

#include <vector>

#include "vi_emblem/shadow.h"

namespace {

using vi_emblem::CShadowGenerator;

constexpr qk::DWORD kTop = 0x00FFFFFF;     // white
constexpr qk::DWORD kBody = 0x00000080;    // red 128
constexpr qk::DWORD kBottom = 0x00402000;  // green 32, blue 64

std::vector<qk::DWORD> Ramp(CShadowGenerator& g, int n, qk::BYTE reversed = 0) {
  std::vector<qk::DWORD> out;
  for (int i = 0; i < n; ++i) out.push_back(g.GetColor(reversed));
  return out;
}

TEST(ShadowGenerator, CountThreeRunsBodyToTopBackAndToTheBottomThenRepeatsTheLastSegment) {
  CShadowGenerator g;
  EXPECT_EQ(g.Segment, 0);
  g.Init(3, kTop, kBody, kBottom);
  EXPECT_EQ(g.Count, 6);
  EXPECT_EQ(g.Segment, 2);
  EXPECT_EQ(g.TwoSegments, 4);
  // body (128,0,0) -> top (255,255,255): increments 127/2, 255/2 in 16.16;
  // step 1 gives half the way (truncated), step 2 the end.
  const std::vector<qk::DWORD> want = {
      0x007F7FBF, 0x00FFFFFF,  // 128 + 63.5 = 191, 127, 127; then 255, 255, 255
      0x007F7FBF,              // top -> body step 1: the shift rounds -63.5 to -64 and -127.5 to -128
      0x00000080,              // step 2: the body
      0x00201040, 0x00402000,  // body -> bottom: 64, 16, 32; then 0, 32, 64
      0x00201040, 0x00402000,  // the third segment again
  };
  const std::vector<qk::DWORD> got = Ramp(g, 8);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "colour " << i;
  EXPECT_EQ(g.Given, 8);
}

TEST(ShadowGenerator, ReversedStartsFromTheBottomShadow) {
  CShadowGenerator g;
  g.Init(3, kTop, kBody, kBottom);
  const std::vector<qk::DWORD> got = Ramp(g, 6, 1);
  EXPECT_EQ(got[1], kBody);   // bottom -> body
  EXPECT_EQ(got[3], kTop);    // body -> top
  EXPECT_EQ(got[5], kBody);   // top -> body
}

TEST(ShadowGenerator, CountZeroAndBelowGiveSegmentsOfOneStep) {
  for (qk::INT count : {0, -2}) {
    SCOPED_TRACE(count);
    CShadowGenerator g;
    g.Init(count, kTop, kBody, kBottom);
    EXPECT_EQ(g.Segment, 1);
    // Each segment's one step is its end colour.
    EXPECT_EQ(Ramp(g, 4), (std::vector<qk::DWORD>{kTop, kBody, kBottom, kBottom}));
  }
}

TEST(ShadowGenerator, ACopyGoesOnWhereTheOriginalWas) {
  CShadowGenerator g;
  g.Init(9, kTop, kBody, kBottom);
  (void)Ramp(g, 5);
  CShadowGenerator copy = g;
  EXPECT_EQ(Ramp(copy, 7), Ramp(g, 7));
}

}  // namespace
