// The mesh's geometry operations on small meshes built here: facet
// normals of a degenerate triangle, vertex normals of a cube at 30 and 180
// degrees, a corner named twice, a vertex of more clusters than the steps,
// winding reversed twice, welding, tangents, the texture mappings and the
// unit box of a structure.
#include "globject/meshobject.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "rtbase/storage.h"

namespace {

using globject::CMeshObject;
using glview::TVertex;

// A mesh of these vertices and triangles (vertex indices only).
void Fill(CMeshObject& m, const std::vector<TVertex>& v, const std::vector<std::array<std::uint32_t, 3>>& t) {
  m.DisposeData();
  m.numVertices = static_cast<qk::DWORD>(v.size());
  rtbase::StorageAllocate(m.vertices, sizeof(TVertex) * v.size());
  for (std::size_t i = 0; i < v.size(); ++i) m.vertices[i] = v[i];
  m.numTriangles = static_cast<qk::DWORD>(t.size());
  rtbase::StorageAllocate(m.triangles, sizeof(glview::TTriangle) * t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    m.triangles[i] = glview::TTriangle{};
    for (int k = 0; k < 3; ++k) m.triangles[i].w[k] = t[i][k];
    for (int k = 3; k < 9; ++k) m.triangles[i].w[k] = globject::kNoIndex;
    m.triangles[i].material = -1;
  }
}

// A cube of eight shared corners and twelve triangles, outward.
void Cube(CMeshObject& m) {
  Fill(m, {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
       {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
        {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}});
}

std::uint32_t NormalOf(const CMeshObject& m, std::uint32_t t, int k) { return m.triangles[t].w[globject::kTriNormal + k]; }

TEST(MeshGeometry, FacetAndVertexNormals) {
  CMeshObject m;
  Fill(m, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 3}});
  m.FacetNormals();
  ASSERT_EQ(m.numFacetNorms, 2u);
  EXPECT_EQ(m.facetNorms[0].z, 1);  // degenerate: (0, 0, 1)
  EXPECT_EQ(m.facetNorms[1].z, 1);
  EXPECT_EQ(m.triangles[1].w[globject::kTriFacet], 1u);

  // A cube: at 30 degrees each corner keeps one normal a face (three a
  // corner), at 180 one averaged normal a corner.
  struct Case {
    float angle;
    qk::DWORD normals;
  } cases[] = {{0, 36}, {30, 24}, {45, 24}, {180, 8}};
  for (const Case& c : cases) {
    Cube(m);
    m.FacetNormals();
    m.VertexNormals(c.angle);
    EXPECT_EQ(m.numNormals, c.normals) << c.angle;
    for (std::uint32_t t = 0; t < 12; ++t)
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t n = NormalOf(m, t, k);
        ASSERT_LT(n, m.numNormals);
        const TVertex& v = m.vertices[m.triangles[t].w[k]];
        const TVertex& nv = m.normals[n];
        if (c.angle < 90) {
          EXPECT_NEAR(nv.x * m.facetNorms[t].x + nv.y * m.facetNorms[t].y + nv.z * m.facetNorms[t].z, 1, 1e-5);
        } else {
          // The mean of every facet around the corner (a face counts once
          // for each of its triangles there), pointing outward.
          TVertex sum{0, 0, 0};
          for (std::uint32_t u = 0; u < 12; ++u)
            for (int j = 0; j < 3; ++j)
              if (m.triangles[u].w[j] == m.triangles[t].w[k])
                sum = TVertex{sum.x + m.facetNorms[u].x, sum.y + m.facetNorms[u].y, sum.z + m.facetNorms[u].z};
          const float len = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
          EXPECT_NEAR(nv.x, sum.x / len, 1e-5);
          EXPECT_NEAR(nv.z, sum.z / len, 1e-5);
          EXPECT_GT(nv.x * v.x + nv.y * v.y + nv.z * v.z, 0);
        }
      }
  }

  // A sphere of 16 segments and 12 rings: at 45 degrees every vertex
  // keeps one normal, close to its position; at 0 every corner its facet's.
  {
    std::vector<TVertex> points;
    std::vector<std::array<std::uint32_t, 3>> faces;
    constexpr int kSegments = 16, kRings = 12;
    points.push_back({0, 1, 0});
    for (int r = 1; r < kRings; ++r)
      for (int s = 0; s < kSegments; ++s) {
        const float phi = glview::kPiF * static_cast<float>(r) / kRings;
        const float theta = 2 * glview::kPiF * static_cast<float>(s) / kSegments;
        points.push_back({std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta)});
      }
    points.push_back({0, -1, 0});
    const auto at = [&](int r, int s) { return static_cast<std::uint32_t>(1 + (r - 1) * kSegments + s % kSegments); };
    const auto bottom = static_cast<std::uint32_t>(points.size() - 1);
    for (int s = 0; s < kSegments; ++s) {
      faces.push_back({0, at(1, s), at(1, s + 1)});
      for (int r = 1; r + 1 < kRings; ++r) {
        faces.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
        faces.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
      }
      faces.push_back({at(kRings - 1, s), bottom, at(kRings - 1, s + 1)});
    }
    for (float angle : {45.0f, 0.0f}) {
      Fill(m, points, faces);
      m.FacetNormals();
      m.VertexNormals(angle);
      // (At 0 a corner shares a normal only with a facet whose dot product
      // with its own rounds above 1.)
      if (angle > 0) EXPECT_EQ(m.numNormals, m.numVertices);
      else EXPECT_GT(m.numNormals, 2 * m.numTriangles);
      for (std::uint32_t t = 0; t < m.numTriangles; ++t)
        for (int k = 0; k < 3; ++k) {
          const TVertex& nv = m.normals[NormalOf(m, t, k)];
          const TVertex& v = m.vertices[m.triangles[t].w[k]];
          if (angle > 0) EXPECT_GT(nv.x * v.x + nv.y * v.y + nv.z * v.z, 0.99f) << t;
          else EXPECT_NEAR(nv.x * m.facetNorms[t].x + nv.y * m.facetNorms[t].y + nv.z * m.facetNorms[t].z, 1, 1e-5);
        }
    }
  }

  // Without facet normals they are made first.
  Cube(m);
  m.VertexNormals(30);
  EXPECT_EQ(m.numFacetNorms, 12u);
  EXPECT_EQ(m.numNormals, 24u);

  // A triangle naming one vertex twice gets a normal at every corner.
  Fill(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 1}, {0, 1, 2}});
  m.FacetNormals();
  m.VertexNormals(45);
  for (int k = 0; k < 3; ++k) EXPECT_LT(NormalOf(m, 0, k), m.numNormals);

  // No triangles: the normals stay as they were.
  Fill(m, {{0, 0, 0}}, {});
  m.numNormals = 1;
  rtbase::StorageAllocate(m.normals, sizeof(TVertex));
  m.normals[0] = TVertex{0, 1, 0};
  m.VertexNormals(45);
  EXPECT_EQ(m.numNormals, 1u);
  EXPECT_EQ(m.normals[0].y, 1);
  m.DisposeData();
}

TEST(MeshGeometry, MoreClustersThanStepsKeepTheirOwnFacets) {
  // A fan of 60 triangles around vertex 0, each facing its own way.
  CMeshObject m;
  std::vector<TVertex> v{{0, 0, 0}};
  std::vector<std::array<std::uint32_t, 3>> t;
  for (int i = 0; i < 60; ++i) {
    const float a = 0.1f * static_cast<float>(i);
    v.push_back(TVertex{std::cos(a), std::sin(a), 0.2f * static_cast<float>(i % 7) - 0.6f});
    v.push_back(TVertex{std::cos(a + 0.05f), std::sin(a + 0.05f), 0.3f - 0.1f * static_cast<float>(i % 5)});
    t.push_back({0, static_cast<std::uint32_t>(2 * i + 1), static_cast<std::uint32_t>(2 * i + 2)});
  }
  Fill(m, v, t);
  m.FacetNormals();
  m.VertexNormals(0);  // nothing within 0 degrees of another facet but itself
  std::set<std::uint32_t> apex;
  for (std::uint32_t i = 0; i < 60; ++i) {
    const std::uint32_t n = NormalOf(m, i, 0);
    ASSERT_LT(n, m.numNormals);
    apex.insert(n);
    EXPECT_NEAR(m.normals[n].x, m.facetNorms[i].x, 1e-6);
    EXPECT_NEAR(m.normals[n].z, m.facetNorms[i].z, 1e-6);
  }
  EXPECT_EQ(apex.size(), 60u);
  m.DisposeData();
}

TEST(MeshGeometry, WindingWeldingAndTangents) {
  CMeshObject m;
  Cube(m);
  m.FacetNormals();
  m.VertexNormals(30);
  const std::vector<glview::TTriangle> before(m.triangles, m.triangles + 12);
  const TVertex n0 = m.normals[0];
  m.ReverseWinding();
  EXPECT_EQ(m.triangles[0].w[0], before[0].w[2]);
  EXPECT_EQ(m.normals[0].x, -n0.x);
  m.ReverseWinding();
  for (std::uint32_t i = 0; i < 12; ++i)
    for (int k = 0; k < 10; ++k) EXPECT_EQ(m.triangles[i].w[k], before[i].w[k]);
  EXPECT_EQ(m.normals[0].x, n0.x);

  // Welding: epsilon 0 merges nothing, identical positions merge, the
  // triangles follow and the normals stay.
  Fill(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1.0000001f, 1, 0}}, {{0, 1, 2}, {3, 4, 2}});
  m.numNormals = 2;
  rtbase::StorageAllocate(m.normals, 2 * sizeof(TVertex));
  m.Weld(0);
  EXPECT_EQ(m.numVertices, 5u);
  m.WeldIdenticals();
  EXPECT_EQ(m.numVertices, 4u);
  EXPECT_EQ(m.triangles[1].w[0], 1u);
  EXPECT_EQ(m.triangles[1].w[1], 3u);
  EXPECT_EQ(m.numNormals, 2u);
  m.Weld(0.001f);
  EXPECT_EQ(m.numVertices, 4u);  // (1.0000001, 1) is not within 0.001 of any other on every axis

  // A square in the x-y plane, textured along x and y: tangent x, binormal y.
  Fill(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  m.numTexCoords = 4;
  rtbase::StorageAllocate(m.texCoords, 4 * sizeof(glview::TVec2));
  for (int i = 0; i < 4; ++i) m.texCoords[i] = glview::TVec2{m.vertices[i].x, m.vertices[i].y};
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) m.triangles[t].w[globject::kTriTexture + k] = m.triangles[t].w[k];
  m.FacetNormals();
  m.VertexNormals(30);
  m.TangentsAndBinormals();
  ASSERT_NE(m.tangents, nullptr);
  for (qk::DWORD i = 0; i < m.numNormals; ++i) {
    EXPECT_NEAR(m.tangents[i].x, 1, 1e-5);
    EXPECT_NEAR(m.binormals[i].y, 1, 1e-5);
  }
  m.DisposeData();
}

TEST(MeshGeometry, TextureMappingsAndTheUnitBox) {
  CMeshObject m;
  // Sphere map: (1, 0, 0) gives (0, 0), (0, 1, 0) gives (1, 0.5).
  Fill(m, {{0, 0, 0}}, {});
  m.numNormals = 2;
  rtbase::StorageAllocate(m.normals, 2 * sizeof(TVertex));
  m.normals[0] = TVertex{1, 0, 0};
  m.normals[1] = TVertex{0, 1, 0};
  m.SpheremapTexture();
  ASSERT_EQ(m.numTexCoords, 2u);
  EXPECT_FLOAT_EQ(m.texCoords[0].s, 0);
  EXPECT_FLOAT_EQ(m.texCoords[0].t, 0);
  EXPECT_FLOAT_EQ(m.texCoords[1].s, 1);
  EXPECT_FLOAT_EQ(m.texCoords[1].t, 0.5f);

  // Linear: extents (2, 1, 4) give s = 0.5, so (-2, 0, 2) maps to (0, 1).
  Fill(m, {{-2, 0, 2}, {0, 1, -2}, {0, 0, 0}}, {{0, 1, 2}});
  m.LinearTexture();
  EXPECT_FLOAT_EQ(m.texCoords[0].s, 0);
  EXPECT_FLOAT_EQ(m.texCoords[0].t, 1);

  // The unit box of a structure spanning x from 2 to 6.
  Fill(m, {{2, 0, 0}, {6, 1, 1}, {4, 0.5f, 0.5f}}, {{0, 1, 2}});
  EXPECT_FLOAT_EQ(m.UnitizeStructure(), 0.5f);
  EXPECT_FLOAT_EQ(m.vertices[0].x, -1);
  EXPECT_FLOAT_EQ(m.vertices[1].x, 1);
  const TVertex d = m.GetDimensionsStructure();
  EXPECT_FLOAT_EQ(d.x, 2);
  EXPECT_FLOAT_EQ(d.y, 0.5f);
  m.ScaleStructure(3);
  EXPECT_FLOAT_EQ(m.vertices[1].x, 3);
  // One point: no extent, nothing changes.
  Fill(m, {{5, 5, 5}}, {});
  EXPECT_FLOAT_EQ(m.UnitizeStructure(), 1);
  EXPECT_FLOAT_EQ(m.vertices[0].x, 5);
  m.DisposeData();
}

}  // namespace
