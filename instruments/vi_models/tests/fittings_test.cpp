// The pipe-fitting geometry: the shadow counts of every shape over a table
// of slice counts and side sets, the writers placing each shape on its
// side within its own index range (the elbow closed, at a first vertex
// other than 0), the elbow mesh, the texture rows of the elbow and the
// shading the screw heads leave, caught in OpenGL's feedback mode, and a
// render of each shape against its golden.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "glview/group.h"
#include "glview/shadowvolume.h"
#include "qkgl/gltest.h"
#include "vi_models/fittings.h"

namespace {

using glview::TVertex;

struct TSides {
  qk::BYTE Up, Right, Down, Left;
  int Count() const { return (Up != 0) + (Right != 0) + (Down != 0) + (Left != 0); }
};

constexpr TSides kNoSide{0, 0, 0, 0};
constexpr TSides kUp{1, 0, 0, 0};
constexpr TSides kUpLeft{1, 0, 0, 1};
constexpr TSides kRightDown{0, 1, 1, 0};
constexpr TSides kAll{1, 1, 1, 1};

struct TCounts {
  std::int32_t Vertices = -1, Triangles = -1, Edges = -1;
  bool operator==(const TCounts&) const = default;
};

TCounts FlangesCounts(TSides s, std::int32_t slices) {
  TCounts c;
  vi_models::FlangesShadowVolumeInfo(s.Up, s.Right, s.Down, s.Left, slices, &c.Vertices,
                                     &c.Triangles, &c.Edges);
  return c;
}

TCounts ScrewsCounts(TSides s) {
  TCounts c;
  vi_models::ScrewsShadowVolumeInfo(s.Up, s.Right, s.Down, s.Left, &c.Vertices, &c.Triangles,
                                    &c.Edges);
  return c;
}

TEST(FittingShadowCounts, FollowTheFormulasForEverySliceCountAndSideSet) {
  struct TCase {
    std::int32_t Slices;
    TCounts Flange, Elbow;
  };
  for (const TCase& c : {TCase{24, {50, 96, 0}, {602, 1200, 0}}, TCase{8, {18, 32, 0}, {74, 144, 0}},
                         TCase{6, {14, 24, 0}, {44, 84, 0}}, TCase{3, {8, 12, 0}, {14, 24, 0}}}) {
    SCOPED_TRACE(c.Slices);
    TCounts flange, elbow;
    vi_models::FlangeShadowVolumeInfo(c.Slices, &flange.Vertices, &flange.Triangles, &flange.Edges);
    vi_models::ElbowShadowVolumeInfo(c.Slices, &elbow.Vertices, &elbow.Triangles, &elbow.Edges);
    EXPECT_EQ(flange, c.Flange);
    EXPECT_EQ(elbow, c.Elbow);
    for (TSides s : {kNoSide, kUp, kUpLeft, kRightDown, kAll}) {
      const int k = s.Count();
      EXPECT_EQ(FlangesCounts(s, c.Slices),
                (TCounts{k * c.Flange.Vertices, k * c.Flange.Triangles, 0}))
          << k << " sides";
    }
  }
  EXPECT_EQ(ScrewsCounts(kNoSide), (TCounts{0, 0, 0}));
  EXPECT_EQ(ScrewsCounts(kUp), (TCounts{168, 288, 0}));
  EXPECT_EQ(ScrewsCounts(kUpLeft), (TCounts{336, 576, 0}));
  EXPECT_EQ(ScrewsCounts(kRightDown), (TCounts{336, 576, 0}));
  EXPECT_EQ(ScrewsCounts(kAll), (TCounts{672, 1152, 0}));
}

// A volume with room for a shape after `lead` records, every triangle
// index preset to a mark, so that a writer straying out of its range shows.
constexpr std::int32_t kMark = -77;

struct TVolume {
  glview::CShadowVolume Volume;
  TVolume(std::int32_t vertices, std::int32_t triangles) {
    Volume.AllocateVertices(vertices, 1);
    Volume.AllocateTriangles(triangles);
    for (std::int32_t i = 0; i < triangles; ++i) Volume.Triangles[i] = {kMark, kMark, kMark, 0};
    for (std::int32_t i = 0; i < vertices; ++i) Volume.SourceVertices[i] = {1e6f, 1e6f, 1e6f};
  }
  // Every triangle of [first, first + count) within [v0, v0 + vn), the
  // others untouched.
  void ExpectTrianglesWithin(std::int32_t first, std::int32_t count, std::int32_t v0,
                             std::int32_t vn) const {
    for (std::int32_t t = 0; t < Volume.NumTriangles; ++t) {
      const glview::TShadowTriangle& tr = Volume.Triangles[t];
      if (t < first || t >= first + count) {
        EXPECT_EQ(tr.A, kMark) << "triangle " << t << " outside the range was written";
        continue;
      }
      for (std::int32_t v : {tr.A, tr.B, tr.C}) {
        EXPECT_GE(v, v0) << "triangle " << t;
        EXPECT_LT(v, v0 + vn) << "triangle " << t;
      }
    }
  }
};

// Each directed edge of a closed, consistently wound mesh appears once, and
// its reverse once.
void ExpectClosedMesh(const glview::CShadowVolume& v, std::int32_t first, std::int32_t count) {
  std::map<std::pair<std::int32_t, std::int32_t>, int> edges;
  for (std::int32_t t = first; t < first + count; ++t) {
    const glview::TShadowTriangle& tr = v.Triangles[t];
    ++edges[{tr.A, tr.B}];
    ++edges[{tr.B, tr.C}];
    ++edges[{tr.C, tr.A}];
  }
  for (const auto& [e, n] : edges) {
    EXPECT_EQ(n, 1) << e.first << "-" << e.second;
    const auto reverse = edges.find({e.second, e.first});
    EXPECT_TRUE(reverse != edges.end() && reverse->second == 1) << e.first << "-" << e.second;
  }
}

constexpr float kTube = 2.0f, kBend = 5.0f;

struct TElbowMesh {
  vi_models::TVertexArray Positions = nullptr, Normals = nullptr;
  std::int32_t Slices;
  explicit TElbowMesh(std::int32_t slices) : Slices(slices) {
    vi_models::InitializeRenderElbow(&Positions, &Normals, kTube, kBend, slices);
  }
  ~TElbowMesh() {
    if (Positions != nullptr) vi_models::FinalizeRenderElbow(&Positions, &Normals);
  }
  const TVertex& At(std::int32_t ring, std::int32_t i) const {
    return Positions[ring * (Slices + 1) + i];
  }
  const TVertex& NormalAt(std::int32_t ring, std::int32_t i) const {
    return Normals[ring * (Slices + 1) + i];
  }
};

float Length(TVertex v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
TVertex Minus(TVertex a, TVertex b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TEST(ElbowMesh, RingsRunAQuarterTurnFromTheYAxisToTheXAxisAndFinalizeClearsBoth) {
  const std::int32_t n = 8;
  TElbowMesh mesh(n);
  EXPECT_NEAR(mesh.At(0, 0).x, -kBend + kTube, 1e-5f);
  EXPECT_NEAR(mesh.At(0, 0).y, 0.0f, 1e-5f);
  for (std::int32_t j = 0; j <= n; ++j) {
    const float a = float(M_PI) / 2.0f * float(j) / float(n);
    const TVertex centre = {-kBend * std::cos(a), -kBend * std::sin(a), 0.0f};
    for (std::int32_t i = 0; i <= n; ++i) {
      EXPECT_NEAR(Length(Minus(mesh.At(j, i), centre)), kTube, 1e-4f) << j << "," << i;
      EXPECT_NEAR(Length(mesh.NormalAt(j, i)), 1.0f, 1e-5f);
      // The normal points from the ring's centre to the point.
      const TVertex d = Minus(mesh.At(j, i), centre);
      EXPECT_NEAR(d.x / kTube, mesh.NormalAt(j, i).x, 1e-4f);
      EXPECT_NEAR(d.z / kTube, mesh.NormalAt(j, i).z, 1e-4f);
    }
    EXPECT_NEAR(mesh.At(j, n).x, mesh.At(j, 0).x, 1e-5f);
    EXPECT_NEAR(mesh.At(j, n).z, mesh.At(j, 0).z, 1e-5f);
  }
  // The last ring stands at (0, -bend, 0), its points in the YZ plane.
  for (std::int32_t i = 0; i <= n; ++i) EXPECT_NEAR(mesh.At(n, i).x, 0.0f, 1e-4f);
  vi_models::FinalizeRenderElbow(&mesh.Positions, &mesh.Normals);
  EXPECT_EQ(mesh.Positions, nullptr);
  EXPECT_EQ(mesh.Normals, nullptr);
}

TEST(ElbowShadowSource, AtAFirstVertexOtherThanZeroIsClosedWithinItsRangeAndPlaced) {
  for (std::int32_t n : {3, 8, 12}) {
    SCOPED_TRACE(n);
    TElbowMesh mesh(n);
    TCounts c;
    vi_models::ElbowShadowVolumeInfo(n, &c.Vertices, &c.Triangles, &c.Edges);
    const std::int32_t v0 = 17, t0 = 9;
    TVolume volume(v0 + c.Vertices + 5, t0 + c.Triangles + 4);
    const float offset = kBend, scale = 0.5f;
    vi_models::ElbowToShadowVolumeSource(mesh.Positions, nullptr, offset, scale, n, kBend,
                                         &volume.Volume, v0, t0, 0);
    volume.ExpectTrianglesWithin(t0, c.Triangles, v0, c.Vertices);
    ExpectClosedMesh(volume.Volume, t0, c.Triangles);
    const TVertex* v = volume.Volume.SourceVertices;
    // The cap centres: (-bend, 0, 0) and (0, -bend, 0), moved by the offset
    // and scaled: the two tube ends on the +Y and +X axes.
    EXPECT_NEAR(v[v0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(v[v0].y, scale * offset, 1e-5f);
    EXPECT_NEAR(v[v0 + c.Vertices - 1].x, scale * offset, 1e-5f);
    EXPECT_NEAR(v[v0 + c.Vertices - 1].y, 0.0f, 1e-5f);
    EXPECT_NEAR(v[v0 + 1].x, scale * (kTube - kBend + offset), 1e-5f);
    EXPECT_EQ(v[v0 - 1].x, 1e6f);
    EXPECT_EQ(v[v0 + c.Vertices].x, 1e6f);
  }
}

// The flanges of two sides written one after the other: each a closed
// cylinder in its own range, standing on its side.
TEST(FlangesShadowSource, EachSelectedSideInItsOrderAndRange) {
  const std::int32_t slices = 12, v0 = 4, t0 = 3;
  const float size = 2.0f, offset = 10.0f, scale = 0.5f;
  const float d = 1.5f * size * scale, h = 0.2f * 1.5f * size * scale;
  TCounts one;
  vi_models::FlangeShadowVolumeInfo(slices, &one.Vertices, &one.Triangles, &one.Edges);
  TVolume volume(v0 + 2 * one.Vertices, t0 + 2 * one.Triangles);
  vi_models::FlangesToShadowVolumeSource(1, 0, 0, 1, size, offset, scale, slices, &volume.Volume,
                                         v0, t0, 0);
  volume.ExpectTrianglesWithin(t0, 2 * one.Triangles, v0, 2 * one.Vertices);
  for (int k = 0; k < 2; ++k) ExpectClosedMesh(volume.Volume, t0 + k * one.Triangles, one.Triangles);
  const TVertex* v = volume.Volume.SourceVertices;
  for (std::int32_t i = 0; i < one.Vertices; ++i) {
    const TVertex up = v[v0 + i], left = v[v0 + one.Vertices + i];
    // Up first: across y from offset - h to offset; then left, across -x.
    EXPECT_GE(up.y, offset - h - 1e-4f);
    EXPECT_LE(up.y, offset + 1e-4f);
    EXPECT_LE(std::hypot(up.x, up.z), d + 1e-4f);
    EXPECT_GE(left.x, -offset - 1e-4f);
    EXPECT_LE(left.x, -offset + h + 1e-4f);
    EXPECT_LE(std::hypot(left.y, left.z), d + 1e-4f);
  }
}

// The screw heads stand behind the flange (its local z from -0.2 s to
// -0.3 s), on the circle of 0.8 s, turned onto the side.
TEST(ScrewsShadowSource, HeadsStandBehindTheFlangeOnItsSide) {
  const float size = 2.0f, offset = 6.0f, scale = 2.0f, s = 1.5f * size;
  const TCounts c = ScrewsCounts(kRightDown);
  const std::int32_t v0 = 2, t0 = 5;
  TVolume volume(v0 + c.Vertices, t0 + c.Triangles);
  vi_models::ScrewsToShadowVolume(0, 1, 1, 0, size, offset, scale, &volume.Volume, v0, t0, 0);
  volume.ExpectTrianglesWithin(t0, c.Triangles, v0, c.Vertices);
  const std::int32_t half = c.Vertices / 2;
  const TVertex* v = volume.Volume.SourceVertices;
  const float nearFace = offset - 0.2f * s * scale, farFace = offset - 0.3f * s * scale;
  const float inner = (0.8f * s - 0.1f * s) * scale - 1e-3f, outer = (0.8f * s + 0.1f * s) * scale + 1e-3f;
  for (std::int32_t i = 0; i < half; ++i) {
    const TVertex right = v[v0 + i], down = v[v0 + half + i];
    EXPECT_LE(right.x, nearFace + 1e-3f) << i;
    EXPECT_GE(right.x, farFace - 1e-3f) << i;
    EXPECT_GE(std::hypot(right.y, right.z), inner) << i;
    EXPECT_LE(std::hypot(right.y, right.z), outer) << i;
    EXPECT_GE(down.y, -nearFace - 1e-3f) << i;
    EXPECT_LE(down.y, -farFace + 1e-3f) << i;
    EXPECT_LE(std::hypot(down.x, down.z), outer) << i;
  }
  for (std::int32_t r = 0; r < 24; ++r)
    ExpectClosedMesh(volume.Volume, t0 + r * 24, 24);
}

// --- Drawing ------------------------------------------------------------------

constexpr int kSize = 160;

void SetUpScene(float distance) {
  glViewport(0, 0, kSize, kSize);
  glClearColor(0.2f, 0.25f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(40.0, 1.0, 1.0, 200.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(distance * 0.6, distance * 0.5, distance, 0, 0, 0, 0, 1, 0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat light[4] = {0.5f, 1.0f, 1.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  glEnable(GL_NORMALIZE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, vi_models::on_ambientMaterial.v);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, vi_models::on_diffuseMaterial.v);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, vi_models::on_specularMaterial.v);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
}

void ScrewMaterial() {
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, vi_models::screws_ambientMaterial.v);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, vi_models::screws_diffuseMaterial.v);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, vi_models::screws_specularMaterial.v);
}

struct TDrawCase {
  const char* Golden;
  float Distance;
  void (*Draw)();
};

void DrawFlange() {
  vi_models::RenderFlange(2.0f, 0, 24);
}
void DrawFlangesAndScrews() {
  glview::CGroup group;
  group.OptionsBits |= 1u << glview::goSmoothFilled;
  glShadeModel(GL_SMOOTH);
  vi_models::RenderFlanges(1, 1, 0, 1, 1.0f, 0, 4.0f, 1.0f, 24);
  ScrewMaterial();
  vi_models::RenderScrews(1, 1, 0, 1, 1.0f, 0, 4.0f, 1.0f, &group);
}
void DrawScrewHeads() {
  glview::CGroup group;
  group.OptionsBits |= 1u << glview::goSmoothFilled;
  glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
  ScrewMaterial();
  vi_models::RenderScrewHeadsSet(2.0f, 0, &group);
}
void DrawElbow() {
  TElbowMesh mesh(16);
  vi_models::RenderElbow(mesh.Positions, mesh.Normals, 0, kBend, 1.0f, 16, 0.0f, 1.0f);
}

TEST(FittingDrawing, EachShapeEqualsItsGolden) {
  for (const TDrawCase& c : {TDrawCase{"fitting_flange", 12.0f, DrawFlange},
                             TDrawCase{"fitting_flanges_screws", 12.0f, DrawFlangesAndScrews},
                             TDrawCase{"fitting_screw_heads", 7.0f, DrawScrewHeads},
                             TDrawCase{"fitting_elbow", 16.0f, DrawElbow}}) {
    SCOPED_TRACE(c.Golden);
    qkgl_test::OffscreenContext context(kSize, kSize);
    ASSERT_TRUE(context.Current());
    SetUpScene(c.Distance);
    c.Draw();
    qkgl_test::ExpectGolden3D(c.Golden, context.Frame());
  }
}

// The screw heads set flat shading; a group without the smooth-filled
// option keeps it, one with it gets smooth shading back.
TEST(FittingDrawing, ScrewHeadsLeaveAFlatGroupFlat) {
  qkgl_test::OffscreenContext context(kSize, kSize);
  ASSERT_TRUE(context.Current());
  for (bool smooth : {false, true}) {
    glview::CGroup group;
    group.OptionsBits = smooth ? (1u << glview::goSmoothFilled) : 0u;
    glShadeModel(GL_SMOOTH);
    vi_models::RenderScrewHeadsSet(1.0f, 0, &group);
    GLint model = 0;
    glGetIntegerv(GL_SHADE_MODEL, &model);
    EXPECT_EQ(model, smooth ? GL_SMOOTH : GL_FLAT) << smooth;
  }
}

// The elbow's texture rows caught in feedback mode: t runs from the start
// on the first ring to start + length on the last, s round each ring.
TEST(FittingDrawing, ElbowTextureRowsRunFromStartToStartPlusLength) {
  qkgl_test::OffscreenContext context(kSize, kSize);
  ASSERT_TRUE(context.Current());
  const std::int32_t n = 4;
  TElbowMesh mesh(n);
  std::vector<GLfloat> buffer(1 << 16);
  glFeedbackBuffer(GLsizei(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-20, 20, -20, 20, -20, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glRenderMode(GL_FEEDBACK);
  vi_models::RenderElbow(mesh.Positions, mesh.Normals, 1, 0.0f, 1.0f, n, 0.25f, 0.5f);
  const GLint used = glRenderMode(GL_RENDER);
  ASSERT_GT(used, 0);
  // Each vertex: x y z w, r g b a, s t r q.
  constexpr int kVertexFloats = 12;
  float tMin = 1e9f, tMax = -1e9f, sMin = 1e9f, sMax = -1e9f;
  int vertices = 0;
  for (GLint i = 0; i < used;) {
    if (buffer[i] != GL_POLYGON_TOKEN) {
      ++i;
      continue;
    }
    const int count = int(buffer[i + 1]);
    for (int k = 0; k < count; ++k) {
      const GLfloat* v = &buffer[i + 2 + k * kVertexFloats];
      sMin = std::min(sMin, v[8]);
      sMax = std::max(sMax, v[8]);
      tMin = std::min(tMin, v[9]);
      tMax = std::max(tMax, v[9]);
      // Only the rows 0.25 + 0.5 j / n occur.
      const float row = (v[9] - 0.25f) / 0.5f * float(n);
      EXPECT_NEAR(row, std::round(row), 1e-4f);
      ++vertices;
    }
    i += 2 + count * kVertexFloats;
  }
  EXPECT_EQ(vertices, 3 * 2 * n * n);
  EXPECT_NEAR(tMin, 0.25f, 1e-5f);
  EXPECT_NEAR(tMax, 0.75f, 1e-5f);
  EXPECT_NEAR(sMin, 0.0f, 1e-5f);
  EXPECT_NEAR(sMax, 1.0f, 1e-5f);
}

} // namespace
