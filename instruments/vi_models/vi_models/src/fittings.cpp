// The pipe-fitting geometry (vi_models/fittings.h).
#include "vi_models/fittings.h"

#include <GL/gl.h>

#include <cmath>

#include "glview/group.h"
#include "glview/primitives.h"
#include "glview/shadowsources.h"
#include "rtbase/storage.h"

namespace vi_models {

// The on and off records start with equal values, so a fitting looks the same in both states until
// an instrument changes its own copy. The screws are darker in their ambient and diffuse parts,
// and the handle is red; alpha is 1 throughout.
glview::T4GLfloat on_ambientMaterial = {{0.15f, 0.15f, 0.15f, 1.0f}};
glview::T4GLfloat on_diffuseMaterial = {{0.8f, 0.8f, 0.8f, 1.0f}};
glview::T4GLfloat on_specularMaterial = {{0.8f, 0.8f, 0.8f, 1.0f}};
glview::T4GLfloat off_ambientMaterial = {{0.15f, 0.15f, 0.15f, 1.0f}};
glview::T4GLfloat off_diffuseMaterial = {{0.8f, 0.8f, 0.8f, 1.0f}};
glview::T4GLfloat off_specularMaterial = {{0.8f, 0.8f, 0.8f, 1.0f}};
glview::T4GLfloat screws_ambientMaterial = {{0.1f, 0.1f, 0.1f, 1.0f}};
glview::T4GLfloat screws_diffuseMaterial = {{0.2f, 0.2f, 0.2f, 1.0f}};
glview::T4GLfloat screws_specularMaterial = {{0.8f, 0.8f, 0.8f, 1.0f}};
glview::T4GLfloat handle_ambientMaterial = {{0.1f, 0.0f, 0.0f, 1.0f}};
glview::T4GLfloat handle_diffuseMaterial = {{0.871f, 0.256f, 0.266f, 1.0f}};
glview::T4GLfloat handle_specularMaterial = {{0.8f, 0.8f, 0.8f, 1.0f}};

namespace {

// The flange's radius and thickness as parts of its size.
constexpr float kFlangeRadius = 1.5f;
// Taken of the radius, not of the size: 0.2 * 1.5 gives the thickness of 0.3 size.
constexpr float kFlangeThickness = 0.2f;  // of the radius
// The texture of the flange: the discs' scale, the rim's height in t.
constexpr float kFlangeDiscTexture = 0.4f;
constexpr float kFlangeRimTexture = 0.05f;
// The screw heads, as parts of the flange radius: the circle they stand
// on, the top disc, the outer radius, the heights of the top and the
// chamfer; six heads of six sides each.
constexpr float kScrewCircle = 0.8f;
constexpr float kScrewTop = 0.08f;
// With the circle at 0.8, a head spans 0.7 to 0.9 of the flange radius and so stays inside the
// rim.
constexpr float kScrewOuter = 0.1f;
constexpr float kScrewHeight = 0.1f;
// The side wall runs from 0 to 0.08 and the chamfer from there to the top at 0.1, narrowing from
// the outer radius to the top disc.
constexpr float kScrewChamfer = 0.08f;
constexpr float kScrewChamferTexture = 0.8f;
constexpr std::int32_t kScrewHeads = 6;
constexpr std::int32_t kScrewSides = 6;
// The chamfer and the side wall; the shadow counts and the shadow writer both depend on this
// number.
constexpr std::int32_t kRingsPerHead = 2;
constexpr float kRightAngle = 90.0f;
constexpr float kHalfTurn = 180.0f;

constexpr int kSideCount = 4;

// The turn of a side (up, right, down, left) about X or Y, in degrees.
struct TSideTurn {
  float Angle;
  float X, Y;
};
// Indexed by side in the order up, right, down, left. The turns take +Z to +Y, +X, -Y and -X: -90
// degrees about X, for instance, carries (0, 0, 1) to (0, 1, 0). Exactly one of X and Y is 1 in a
// row, which SideMatrix uses to choose its axis.
constexpr TSideTurn kSideTurns[kSideCount] = {
    {-kRightAngle, 1.0f, 0.0f},
    {kRightAngle, 0.0f, 1.0f},
    {kRightAngle, 1.0f, 0.0f},
    {-kRightAngle, 0.0f, 1.0f},
};

// Counts non-zero bytes, not their sum, so 1 and 255 both select one side. It must agree with the
// zero test of the loops that draw and write the sides, or the allocated ranges would not fit.
int SelectedSides(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left) {
  return (up != 0) + (right != 0) + (down != 0) + (left != 0);
}

glview::TMatrix Product(const glview::TMatrix& a, const glview::TMatrix& b) {
  glview::TMatrix out;
  glview::MatrixMul_v(&a, &b, &out);
  return out;
}

glview::TMatrix Identity() {
  glview::TMatrix m;
  glview::MatrixIdentity(&m);
  return m;
}

glview::TMatrix RotationX(float degrees) {
  glview::TMatrix m = Identity();
  glview::MatrixRotateX(degrees, &m);
  return m;
}

// The side's rotation, then the move out by offset, then the scale: what
// RenderFlanges does on the matrix stack.
glview::TMatrix SideMatrix(int side, float offset, float scale) {
  glview::TMatrix m = Identity();
  // The table holds exactly 0 or 1 here, so the exact float comparison is reliable.
  if (kSideTurns[side].X != 0.0f)
    glview::MatrixRotateX(kSideTurns[side].Angle, &m);
  else
    glview::MatrixRotateY(kSideTurns[side].Angle, &m);
  glview::MatrixTranslateXYZ(0.0f, 0.0f, offset, &m);
  glview::MatrixScaleXYZ(scale, scale, scale, &m);
  return m;
}

// Runs draw once for each selected side in that side's own frame. The matrix is pushed and popped
// around each run, so a side starts from the caller's matrix and not from the previous side's.
template <typename Draw>
void OnSides(const qk::BYTE (&sides)[kSideCount], float offset, float scale, Draw draw) {
  for (int side = 0; side < kSideCount; ++side) {
    if (sides[side] == 0) continue;
    glPushMatrix();
    glRotatef(kSideTurns[side].Angle, kSideTurns[side].X, kSideTurns[side].Y, 0.0f);
    // The move comes before the scale, so offset itself is not scaled: with offset 2 and scale
    // 0.5, a point at z = -0.3 lands 2 - 0.15 = 1.85 out along the side. SideMatrix has to keep
    // the same order for the shadow to match the drawing.
    glTranslatef(0.0f, 0.0f, offset);
    glScalef(scale, scale, scale);
    draw();
    glPopMatrix();
  }
}

// The counts of one closed six-sided ring: 2 * 6 + 2 = 14 vertices and 4 * 6 = 24 triangles. The
// edge count is dropped, as the writers here report none.
void HexagonRingsInfo(std::int32_t* vertices, std::int32_t* triangles) {
  std::int32_t edges = 0;
  glview::RingShadowVolumeInfo(kScrewSides, glview::kOccluderClosed, vertices, triangles, &edges);
}

} // namespace

void RenderFlange(float size, qk::BYTE textured, std::uint32_t slices) {
  // For size 2 the radius d is 3 and the thickness h is 0.6.
  const float d = kFlangeRadius * size;
  const float h = kFlangeThickness * d;
  const std::int32_t n = std::int32_t(slices);
  glPushMatrix();
  // The half turn about X takes +Z to -Z, so the disc given at height h closes the back at z = -h
  // and faces away from the front disc. The rim and the front disc are drawn after the pop, in the
  // unturned frame.
  glRotatef(kHalfTurn, 1.0f, 0.0f, 0.0f);
  if (textured != 0)
    glview::GLTexturedCircle(d, h, h, n, kFlangeDiscTexture);
  else
    glview::GLCircle(d, h, h, n);
  glPopMatrix();
  if (textured != 0) {
    glview::GLTexturedRing(d, 0.0f, d, -h, n, 1, kFlangeRimTexture, 0.0f, 1.0f);
    glview::GLTexturedCircle(d, 0.0f, 0.0f, n, kFlangeDiscTexture);
  } else {
    glview::GLRing(d, 0.0f, d, -h, n, 1);
    glview::GLCircle(d, 0.0f, 0.0f, n);
  }
}

void RenderFlanges(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left, float size,
                   qk::BYTE textured, float offset, float scale, std::uint32_t slices) {
  OnSides({up, right, down, left}, offset, scale,
          [&] { RenderFlange(size, textured, slices); });
}

void RenderScrewHeadsSet(float size, qk::BYTE textured, glview::CGroup* group) {
  const float s = kFlangeRadius * size;
  const float top = kScrewTop * s, outer = kScrewOuter * s;
  const float height = kScrewHeight * s, chamfer = kScrewChamfer * s;
  // This attribute group holds both the light model and the shade model, which the next two calls
  // change.
  glPushAttrib(GL_LIGHTING_BIT);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glShadeModel(GL_FLAT);
  for (std::int32_t k = 0; k < kScrewHeads; ++k) {
    // The heads stand 60 degrees apart, starting on the X axis. For size 1, s is 1.5 and the
    // circle's radius 1.2, so head 0 is at (1.2, 0) and head 1 at about (0.6, 1.04).
    const float angle = float(k) * float(M_PI) / 3.0f;
    glPushMatrix();
    glTranslatef(kScrewCircle * s * std::cos(angle), kScrewCircle * s * std::sin(angle), 0.0f);
    // Moves to the flange's back face; the half turn then makes the head's heights grow away from
    // the flange. For size 1 the head reaches from z = -0.3 to z = -0.45.
    glTranslatef(0.0f, 0.0f, -kFlangeThickness * s);
    glRotatef(kHalfTurn, 1.0f, 0.0f, 0.0f);
    if (textured != 0) {
      glview::GLTexturedCircle(top, height, height, kScrewSides, 1.0f);
      glview::GLTexturedRing(top, height, outer, chamfer, kScrewSides, 1, kScrewChamferTexture,
                             1.0f, 1.0f);
      glview::GLTexturedRing(outer, chamfer, outer, 0.0f, kScrewSides, 1, 0.0f,
                             kScrewChamferTexture, 1.0f);
    } else {
      glview::GLCircle(top, height, height, kScrewSides);
      glview::GLRing(top, height, outer, chamfer, kScrewSides, 1);
      // The wall ends at height 0, on the flange's back face, so no disc is drawn for the base.
      glview::GLRing(outer, chamfer, outer, 0.0f, kScrewSides, 1);
    }
    glPopMatrix();
  }
  glPopAttrib();
  // The pop has just brought back the caller's shade model, but the call below replaces it: smooth
  // when the group has the option, flat when it has not or when there is no group. A caller that
  // needs another shade model must set it again.
  const bool smooth =
      group != nullptr && (group->OptionsBits & (1u << glview::goSmoothFilled)) != 0;
  glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
}

void RenderScrews(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left, float size,
                  qk::BYTE textured, float offset, float scale, glview::CGroup* group) {
  OnSides({up, right, down, left}, offset, scale,
          [&] { RenderScrewHeadsSet(size, textured, group); });
}

void FlangeShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                            std::int32_t* edges) {
  // The ring's own edge count is overwritten with zero, because the volumes are used here without
  // edges. For 16 slices the result is 34 vertices and 64 triangles.
  glview::RingShadowVolumeInfo(slices, glview::kOccluderClosed, vertices, triangles, edges);
  *edges = 0;
}

void FlangeToShadowVolumeSource(float size, std::uint32_t slices, glview::CShadowVolume* volume,
                                std::int32_t firstVertex, std::int32_t firstTriangle,
                                std::int32_t firstEdge) {
  const float d = kFlangeRadius * size;
  // Equal radii at both ends make the ring a cylinder, from z = 0 to the same back plane as in
  // RenderFlange. A change of the shape there has to be made here too.
  glview::RingToShadowVolumeSource(d, 0.0f, d, -kFlangeThickness * d, std::int32_t(slices), volume,
                                   glview::kOccluderClosed, firstVertex, firstTriangle, firstEdge);
}

void FlangesShadowVolumeInfo(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left,
                             std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                             std::int32_t* edges) {
  FlangeShadowVolumeInfo(slices, vertices, triangles, edges);
  // With no side selected the factor is 0, and both counts become 0.
  const int sides = SelectedSides(up, right, down, left);
  *vertices *= sides;
  *triangles *= sides;
}

void FlangesToShadowVolumeSource(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left,
                                 float size, float offset, float scale, std::uint32_t slices,
                                 glview::CShadowVolume* volume, std::int32_t firstVertex,
                                 std::int32_t firstTriangle, std::int32_t firstEdge) {
  std::int32_t vertices = 0, triangles = 0, edges = 0;
  // The counts of one flange are the stride between sides, so the ranges written add up to what
  // FlangesShadowVolumeInfo reported.
  FlangeShadowVolumeInfo(std::int32_t(slices), &vertices, &triangles, &edges);
  const qk::BYTE sides[kSideCount] = {up, right, down, left};
  for (int side = 0; side < kSideCount; ++side) {
    if (sides[side] == 0) continue;
    const glview::TMatrix m = SideMatrix(side, offset, scale);
    FlangeToShadowVolumeSource(size, slices, volume, firstVertex, firstTriangle, firstEdge);
    // The flange is written in its own frame and then placed. Just this side's vertices are given:
    // a wider range would move the sides already placed a second time.
    volume->SectionUpdateSourceVertices(firstVertex, vertices, &m);
    // With 16 slices the next selected side starts 34 vertices and 64 triangles further on. An
    // unselected side leaves no gap, and firstEdge stays, as no edges are counted.
    firstVertex += vertices;
    firstTriangle += triangles;
  }
}

void ScrewsShadowVolumeInfo(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left,
                            std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges) {
  std::int32_t ringVertices = 0, ringTriangles = 0;
  HexagonRingsInfo(&ringVertices, &ringTriangles);
  // One side has 6 * 2 = 12 rings, hence 12 * 14 = 168 vertices and 12 * 24 = 288 triangles; two
  // sides have twice that.
  const std::int32_t rings = kScrewHeads * kRingsPerHead * SelectedSides(up, right, down, left);
  *vertices = rings * ringVertices;
  *triangles = rings * ringTriangles;
  *edges = 0;
}

void ScrewsToShadowVolume(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left, float size,
                          float offset, float scale, glview::CShadowVolume* volume,
                          std::int32_t firstVertex, std::int32_t firstTriangle,
                          std::int32_t firstEdge) {
  std::int32_t ringVertices = 0, ringTriangles = 0;
  HexagonRingsInfo(&ringVertices, &ringTriangles);
  const float s = kFlangeRadius * size;
  const float top = kScrewTop * s, outer = kScrewOuter * s;
  const float height = kScrewHeight * s, chamfer = kScrewChamfer * s;
  // The move to the back face and the half turn, as RenderScrewHeadsSet makes them on the matrix
  // stack. They are the same for all heads, so the matrix is built once.
  glview::TMatrix local = Identity();
  glview::MatrixTranslateXYZ(0.0f, 0.0f, -kFlangeThickness * s, &local);
  local = Product(local, RotationX(kHalfTurn));
  const qk::BYTE sides[kSideCount] = {up, right, down, left};
  for (int side = 0; side < kSideCount; ++side) {
    if (sides[side] == 0) continue;
    // The vertices are placed in three nested ranges: a ring by local, a head by its place on the
    // circle, a side by its turn. The two start indexes remember where the head and the side began
    // while firstVertex moves on.
    const std::int32_t sideFirst = firstVertex;
    for (std::int32_t k = 0; k < kScrewHeads; ++k) {
      const std::int32_t headFirst = firstVertex;
      // Chamfer and wall are written as two closed rings that meet at the chamfer height, so each
      // has its own caps and the full count of a closed ring.
      glview::RingToShadowVolumeSource(top, height, outer, chamfer, kScrewSides, volume,
                                       glview::kOccluderClosed, firstVertex, firstTriangle,
                                       firstEdge);
      volume->SectionUpdateSourceVertices(firstVertex, ringVertices, &local);
      firstVertex += ringVertices;
      firstTriangle += ringTriangles;
      glview::RingToShadowVolumeSource(outer, chamfer, outer, 0.0f, kScrewSides, volume,
                                       glview::kOccluderClosed, firstVertex, firstTriangle,
                                       firstEdge);
      volume->SectionUpdateSourceVertices(firstVertex, ringVertices, &local);
      firstVertex += ringVertices;
      firstTriangle += ringTriangles;
      const float angle = float(k) * float(M_PI) / 3.0f;
      glview::TMatrix place = Identity();
      glview::MatrixTranslateXYZ(kScrewCircle * s * std::cos(angle),
                                 kScrewCircle * s * std::sin(angle), 0.0f, &place);
      // Applied after local, so the move on the circle is made in the flange's frame. It covers
      // both rings of this head and leaves the earlier heads where they are.
      volume->SectionUpdateSourceVertices(headFirst, kRingsPerHead * ringVertices, &place);
    }
    const glview::TMatrix m = SideMatrix(side, offset, scale);
    // All six heads are in place by now, so one transform of the side's 168 vertices takes them
    // out together.
    volume->SectionUpdateSourceVertices(sideFirst, firstVertex - sideFirst, &m);
  }
}

void InitializeRenderElbow(TVertexArray* positions, TVertexArray* normals, float tubeRadius,
                           float bendRadius, std::int32_t slices) {
  // Must be at least 1, as the angles below are divided by it.
  const std::int32_t n = slices;
  // One more ring and one more point a ring than there are slices: 8 slices give 81 vertices in
  // each array. The factors are widened before they are multiplied, so that the product is not
  // formed in 32-bit integers.
  const std::size_t count = std::size_t(n + 1) * std::size_t(n + 1);
  void* p = nullptr;
  rtbase::StorageAllocate(p, count * sizeof(glview::TVertex));
  *positions = static_cast<glview::TVertex*>(p);
  p = nullptr;
  rtbase::StorageAllocate(p, count * sizeof(glview::TVertex));
  *normals = static_cast<glview::TVertex*>(p);
  // The unit cross-section, a circle in the XZ plane from (1, 0, 0).
  p = nullptr;
  rtbase::StorageAllocate(p, std::size_t(n + 1) * sizeof(glview::TVertex));
  glview::TVertex* circle = static_cast<glview::TVertex*>(p);
  for (std::int32_t i = 0; i <= n; ++i) {
    // i runs to n inclusive, so the last point falls on the first again, up to rounding. The
    // doubled column lets the texture end at s = 1 where it began at s = 0.
    const double a = 2.0 * M_PI * double(i) / double(n);
    // For 4 slices the points are (1, 0, 0), (0, 0, -1), (-1, 0, 0), (0, 0, 1) and (1, 0, 0)
    // again. The sign of z sets the direction round the ring, and with it the winding of the
    // strips and the shadow triangles.
    circle[i] = {float(std::cos(a)), 0.0f, float(-std::sin(a))};
  }
  for (std::int32_t j = 0; j <= n; ++j) {
    glview::TMatrix turn = Identity();
    // The rings divide the quarter turn evenly: with 8 slices they stand 11.25 degrees apart, from
    // 0 to 90.
    glview::MatrixRotateZ(kRightAngle * float(j) / float(n), &turn);
    for (std::int32_t i = 0; i <= n; ++i) {
      const glview::TVertex c = circle[i];
      // The section is moved to the bend radius before the turn, so that it swings about the
      // origin. With tube radius 1 and bend radius 3, point 0 lies at x = -2 on the inside of the
      // bend and the opposite one at x = -4 on the outside.
      const glview::TVertex point = {tubeRadius * c.x - bendRadius, tubeRadius * c.y,
                                     tubeRadius * c.z};
      glview::VertexTransform_v(&turn, &point, &(*positions)[j * (n + 1) + i]);
      // The normal is the unit circle's point, turned but neither scaled nor moved, so it keeps
      // length 1.
      glview::VertexTransform_v(&turn, &c, &(*normals)[j * (n + 1) + i]);
    }
  }
  // The circle was needed just while the mesh was built; the two result arrays stay with the
  // caller.
  void* q = circle;
  rtbase::StorageFree(q);
}

void RenderElbow(const glview::TVertex* positions, const glview::TVertex* normals,
                 qk::BYTE textured, float offset, float scale, std::int32_t slices,
                 float textureStart, float textureLength) {
  const std::int32_t n = slices;
  glPushMatrix();
  // Scale before move, the opposite of the flanges' order, so the offset is scaled too: a point p
  // is drawn at scale * (p + offset), and offset 2 with scale 0.5 moves by 1.
  glScalef(scale, scale, scale);
  glTranslatef(offset, offset, 0.0f);
  for (std::int32_t j = 0; j < n; ++j) {
    glBegin(GL_TRIANGLE_STRIP);
    for (std::int32_t i = 0; i <= n; ++i) {
      // Taking the points of ring j and ring j + 1 in turn makes the zigzag of the strip: 2 (n +
      // 1) vertices and 2n triangles. The two open ends of the tube get no caps here.
      for (std::int32_t row = j; row <= j + 1; ++row) {
        const std::int32_t k = row * (n + 1) + i;
        // The normal and the texture coordinate must precede the vertex, since glVertex takes the
        // values current at its call.
        glNormal3f(normals[k].x, normals[k].y, normals[k].z);
        if (textured != 0)
          glTexCoord2f(float(i) / float(n), textureStart + textureLength * float(row) / float(n));
        glVertex3f(positions[k].x, positions[k].y, positions[k].z);
      }
    }
    glEnd();
  }
  glPopMatrix();
}

void ElbowShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                           std::int32_t* edges) {
  // n + 1 rings of n points and two cap centres; n triangles for each cap and 2n for each of the n
  // bands. With 8 slices that is 74 vertices and 144 triangles.
  const std::int32_t n = slices;
  *vertices = n * (n + 1) + 2;
  *triangles = 2 * n + 2 * n * n;
  *edges = 0;
}

void ElbowToShadowVolumeSource(const glview::TVertex* positions, const glview::TVertex* normals,
                               float offset, float scale, std::int32_t slices, float bendRadius,
                               glview::CShadowVolume* volume, std::int32_t firstVertex,
                               std::int32_t firstTriangle, std::int32_t firstEdge) {
  (void)normals;
  (void)firstEdge;
  const std::int32_t n = slices;
  glview::TMatrix m = Identity();
  // Scale and move stand in the order of RenderElbow, so that the shadow's elbow coincides with
  // the drawn one.
  glview::MatrixScaleXYZ(scale, scale, scale, &m);
  glview::MatrixTranslateXYZ(offset, offset, 0.0f, &m);
  // The source vertices are the redirector's (the volume itself unless
  // it reads another's).
  glview::TVertex* out = volume->Redirector->SourceVertices;
  std::int32_t v = firstVertex;
  const glview::TVertex start = {-bendRadius, 0.0f, 0.0f};
  glview::VertexTransform_v(&m, &start, &out[v++]);
  // The inner loop stops before the repeated point, while the index still steps by n + 1 through
  // the mesh. Neighbouring triangles can then share the ring's first vertex, which closes the
  // surface.
  for (std::int32_t j = 0; j <= n; ++j)
    for (std::int32_t i = 0; i < n; ++i)
      glview::VertexTransform_v(&m, &positions[j * (n + 1) + i], &out[v++]);
  const glview::TVertex end = {0.0f, -bendRadius, 0.0f};
  glview::VertexTransform_v(&m, &end, &out[v++]);

  const std::int32_t f = firstVertex;
  const std::int32_t count = v - firstVertex;
  glview::TShadowTriangle* t = volume->Triangles + firstTriangle;
  // Triangles are appended one after another from firstTriangle. Their indexes count from the
  // start of the volume's vertices, not of this elbow, which is why they are all built on f.
  auto add = [&t](std::int32_t a, std::int32_t b, std::int32_t c) {
    t->A = a;
    t->B = b;
    t->C = c;
    ++t;
  };
  // The start cap is a fan about its centre f, closed by the line after the loop. With 4 slices:
  // (f, f+1, f+2), (f, f+2, f+3), (f, f+3, f+4), then (f, f+4, f+1).
  for (std::int32_t u = 1; u <= n - 1; ++u) add(f, f + u, f + u + 1);
  add(f, f + n, f + 1);
  std::int32_t b = f + 1;
  for (std::int32_t row = 0; row < n; ++row, b += n) {
    for (std::int32_t u = 0; u < n; ++u) {
      // b is the first point of the current ring; a and c lie on this ring, p and q opposite them
      // on the next. The last point wraps to the ring's start: with 4 slices, row 0 and u = 3, a =
      // f+4, c = f+1, p = f+8 and q = f+5.
      const std::int32_t a = b + u, p = b + n + u;
      const std::int32_t c = u == n - 1 ? b : b + u + 1;
      const std::int32_t q = u == n - 1 ? b + n : b + n + u + 1;
      // The two triangles run along their common edge in opposite directions, as neighbours do
      // over the whole surface, caps included. Reordering the corners of one triangle would break
      // this uniform winding.
      add(a, p, c);
      add(c, p, q);
    }
  }
  const std::int32_t last = f + count - 1;
  // The end cap's fan runs the other way round because it faces the other way. With 4 slices,
  // count is 22 and the last ring is f+17 to f+20: the fan starts with (f+21, f+18, f+17) and the
  // line after it closes with (f+21, f+17, f+20).
  for (std::int32_t u = n; u >= 2; --u) add(last, f + count - u, f + count - u - 1);
  add(last, f + count - n - 1, f + count - 2);
}

void FinalizeRenderElbow(TVertexArray* positions, TVertexArray* normals) {
  // The null written after each release keeps the caller from holding the address of a freed
  // array.
  void* p = *positions;
  rtbase::StorageFree(p);
  *positions = nullptr;
  p = *normals;
  rtbase::StorageFree(p);
  *normals = nullptr;
}

} // namespace vi_models
