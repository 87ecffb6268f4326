// The seven-segment display: cells, segments and colours (its own or a
// material's) read through the recording seam, its shadow-volume counts against what its writer fills,
// and the display of 12.5 and −3.04 with unlit outlines against a golden.
#include "glview/segdisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "glrecorder.h"
#include "glview/material.h"
#include "qkgl/gltest.h"

namespace {

using namespace glview;
using namespace glview_tests;

// The polygons drawn: the number of points of each and its leftmost x.
struct Polygon {
  std::size_t points;
  float left;
};
std::vector<Polygon> Polygons(const Recording& r) {
  std::vector<Polygon> out;
  for (const GlCall& c : r.Calls()) {
    if (c.op == GlOp::kBegin) {
      EXPECT_EQ(c.arg, static_cast<std::uint32_t>(GL_POLYGON));
      out.push_back({0, 1e9f});
    }
    if (c.op == GlOp::kVertex) {
      ++out.back().points;
      out.back().left = std::min(out.back().left, c.v[0]);
    }
  }
  return out;
}

// The cell (1 = rightmost) of a polygon of a display at rightX 0, width 20.
int CellOf(const Polygon& p) { return static_cast<int>(std::floor(-p.left / 20.0f)) + 1; }

TEST(SegmentDisplay, CellsRunRightToLeftWithThePointInTheCellToItsLeft) {
  Recording r;
  GLRenderSegmentDisplay(12.5, 1, 0, 24, 20, 24, 0, 0, nullptr, 1, 0, 0, 1);
  const auto polys = Polygons(r);
  // "5" (5 segments) in cell 1, the point, then "2" (5) in cell 2, "1" (2) in cell 3.
  ASSERT_EQ(polys.size(), 5u + 1 + 5 + 2);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(CellOf(polys[k]), 1);
  EXPECT_EQ(polys[5].points, 4u);
  EXPECT_EQ(CellOf(polys[5]), 2);
  EXPECT_FLOAT_EQ(polys[5].left, -40.0f + 18.0f);
  for (int k = 6; k < 11; ++k) EXPECT_EQ(CellOf(polys[k]), 2);
  for (int k = 11; k < 13; ++k) EXPECT_EQ(CellOf(polys[k]), 3);
  EXPECT_EQ(r.Calls().front().arg, static_cast<std::uint32_t>(GL_CW));
  // The bottom segment of "5" comes first, at its table points.
  const auto v = r.Of(GlOp::kVertex);
  EXPECT_FLOAT_EQ(v[0].v[0], -20.0f + 4.0f);
  EXPECT_FLOAT_EQ(v[0].v[1], 2.0f);
  EXPECT_FLOAT_EQ(v[1].v[0], -20.0f + 6.0f);
  EXPECT_FLOAT_EQ(v[1].v[1], 0.0f);
}

TEST(SegmentDisplay, MinusUnlitOutlinesAndColours) {
  {
    Recording r;
    GLRenderSegmentDisplay(-3, 0, 0, 24, 20, 24, 0, 0, nullptr, 1, 0, 0, 1);
    const auto polys = Polygons(r);
    ASSERT_EQ(polys.size(), 5u + 1);
    EXPECT_EQ(CellOf(polys[5]), 2);
    const auto v = r.Of(GlOp::kVertex);
    EXPECT_FLOAT_EQ(v[v.size() - 6].v[0], -40.0f + 5.0f);  // the middle segment
    EXPECT_FLOAT_EQ(v[v.size() - 6].v[1], 12.0f);
  }
  {  // "8" has no unlit segment, "1" has five, the point none.
    Recording r;
    GLRenderSegmentDisplay(1.8, 1, 0, 24, 20, 24, 1, 0, nullptr, 1, 0, 0, 0.5f);
    EXPECT_EQ(Polygons(r).size(), 7u + 1 + 2 + 5);
    // Lit red, the unlit colour 0.15 × red + 0.05 for "1" only, and back.
    const auto colours = r.Of(GlOp::kColor);
    ASSERT_EQ(colours.size(), 5u);
    for (std::size_t k : {0u, 2u, 4u}) EXPECT_EQ(colours[k].v[0], 1.0f);
    EXPECT_FLOAT_EQ(colours[3].v[0], 0.2f);
    EXPECT_FLOAT_EQ(colours[3].v[1], 0.05f);
    EXPECT_FLOAT_EQ(colours[3].v[2], 0.05f);
    EXPECT_FLOAT_EQ(colours[3].v[3], 0.5f);
  }
  EXPECT_TRUE([] {
    Recording r;
    GLRenderSegmentDisplay(1e18, 0, 0, 24, 20, 24, 1, 0, nullptr, 1, 0, 0, 1);
    GLRenderSegmentDisplay(-2e18, 0, 0, 24, 20, 24, 1, 0, nullptr, 1, 0, 0, 1);
    return r.Calls().empty();
  }());
}

// With a material: its own colours (no glColor), the lit segments in its
// diffuse colour and, for every digit, the unlit ones in that colour with
// the alpha given, and back.
TEST(SegmentDisplay, AMaterialLightsTheSegmentsAndItsDiffuseWithTheAlphaDimsTheUnlitOnes) {
  qkgl_test::OffscreenContext gl(4, 4);
  ASSERT_TRUE(gl.Current());
  CMaterial m;
  m.Diffuse = T4GLfloat{{0.2f, 0.6f, 0.4f, 1.0f}};
  Recording r;
  GLRenderSegmentDisplay(1.8, 1, 0, 24, 20, 24, 1, 0, &m, 1, 0, 0, 0.5f);
  EXPECT_EQ(r.Count(GlOp::kColor), 0u) << "the material gives the colours";
  EXPECT_EQ(Polygons(r).size(), 7u + 1 + 2 + 5);
  std::vector<float> alphas;
  for (const GlCall& c : r.Of(GlOp::kMaterial)) {
    if (c.arg != static_cast<std::uint32_t>(GL_DIFFUSE)) continue;
    EXPECT_FLOAT_EQ(c.v[0], 0.2f);
    EXPECT_FLOAT_EQ(c.v[1], 0.6f);
    EXPECT_FLOAT_EQ(c.v[2], 0.4f);
    alphas.push_back(c.v[3]);
  }
  // The material's own, then for "8" and for "1" the unlit colour and back
  // (the point has none).
  EXPECT_EQ(alphas, (std::vector<float>{1.0f, 0.5f, 1.0f, 0.5f, 1.0f}));
}

TEST(SegmentDisplay, ShadowCountsAndWriter) {
  std::int32_t v = -1, t = -1, e = -1;
  SegmentDisplayShadowVolumeInfo(12.5, 1, &v, &t, &e);
  EXPECT_EQ(v, 72 + 4);
  EXPECT_EQ(t, 48 + 2);
  EXPECT_EQ(e, 72 + 4);
  SegmentDisplayShadowVolumeInfo(1e18, 1, &v, &t, &e);
  EXPECT_EQ(v + t + e, 0);
  for (double value : {12.5, -3.04, 8.0, -0.001, 987654.321}) {
    SegmentDisplayShadowVolumeInfo(value, 2, &v, &t, &e);
    CShadowVolume vol;
    vol.AllocateVertices(2 + v, 1);
    vol.AllocateTriangles(3 + t);
    vol.AllocateEdges(1 + e);
    for (std::int32_t i = 0; i < vol.NumTriangles; ++i) vol.Triangles[i] = {-9, -9, -9, 0};
    for (std::int32_t i = 0; i < vol.NumEdges; ++i) vol.Edges[i] = {-9, -9, -9, -9, -9};
    SegmentDisplayToShadowVolume(value, 2, 0, 1, 1, 1, &vol, 2, 3, 1);
    for (std::int32_t i = 3; i < vol.NumTriangles; ++i) {
      ASSERT_GE(vol.Triangles[i].A, 2) << value;
      ASSERT_LT(vol.Triangles[i].C, 2 + v) << value;
    }
    for (std::int32_t i = 1; i < vol.NumEdges; ++i) {
      EXPECT_EQ(vol.Edges[i].Kind, kEdgeBoundary);
      ASSERT_GE(vol.Edges[i].T1, 3);
      const TShadowTriangle& tri = vol.Triangles[vol.Edges[i].T1];
      int on = 0;
      for (std::int32_t k : {tri.A, tri.B, tri.C}) on += (k == vol.Edges[i].V1) + (k == vol.Edges[i].V2);
      EXPECT_EQ(on, 2) << value << " edge " << i;
    }
    EXPECT_EQ(vol.Triangles[2].A, -9);
    EXPECT_EQ(vol.Edges[0].V1, -9);
  }
  // An outline is its first point, then the drawing order backwards: the
  // bottom segment of the last "0" of "8.00" in cell 1 of a unit cell.
  SegmentDisplayShadowVolumeInfo(8, 2, &v, &t, &e);
  CShadowVolume vol;
  vol.AllocateVertices(v, 1);
  vol.AllocateTriangles(t);
  vol.AllocateEdges(e);
  SegmentDisplayToShadowVolume(8, 2, 0, 24, 20, 24, &vol, 0, 0, 0);
  const float want[6][2] = {{4, 2}, {6, 4}, {12, 4}, {14, 2}, {12, 0}, {6, 0}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(vol.SourceVertices[k].x, -20.0f + want[k][0]) << k;
    EXPECT_FLOAT_EQ(vol.SourceVertices[k].y, want[k][1]) << k;
    EXPECT_EQ(vol.SourceVertices[k].z, 0.0f);
  }
  EXPECT_EQ(vol.Edges[5].V1, 5);
  EXPECT_EQ(vol.Edges[5].V2, 0);
  EXPECT_EQ(vol.Edges[5].T1, 3);
}

TEST(SegmentDisplay, TwelvePointFiveAndMinusThreePointZeroFourMatchTheirGolden) {
  qkgl_test::OffscreenContext gl(200, 80);
  ASSERT_TRUE(gl.Current());
  glViewport(0, 0, 200, 80);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 200, 0, 80, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  GLRenderSegmentDisplay(12.5, 1, 190, 76, 24, 32, 1, 0, nullptr, 1, 0.2f, 0.1f, 1);
  GLRenderSegmentDisplay(-3.04, 2, 190, 38, 24, 32, 1, 0, nullptr, 0.2f, 1, 0.3f, 0.8f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  qkgl_test::ExpectGolden3D("segment_display", gl.Frame());
}

}  // namespace
