// Bounding boxes: tracing, the axis-aligned and the oriented box of a
// mesh, centres, drawing, and the transformer.
#include "glview/bbox.h"

#include <GL/gl.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "dbgcon/dbgcon.h"
#include "glview/camera.h"
#include "glview/primitives.h"
#include "rtbase/fpu.h"
#include "rtbase/math.h"
#include "slicemath.h"

namespace glview {

// Computes two bounding boxes for a mesh, draws them, and tests them against the camera frustum.
// The axis-aligned box is traced first and also yields the mean vertex; the oriented box is then
// built from the covariance around that mean, and if this fails the axis-aligned box stays in use.
// Kind records which box the centre, drawing and frustum test take, and Mode can force the
// axis-aligned one. A separate transformer applies translation, turn and scale to the OpenGL
// matrix or one in memory.
T4GLfloat bboxColorMaterial = {{1.0f, 0.0f, 0.0f, 1.0f}};
T4GLfloat bboxAmbientMaterial = {{0.8f, 0.8f, 0.8f, 0.25f}};
T4GLfloat bboxDiffuseMaterial = {{0.4f, 0.4f, 0.4f, 0.25f}};
T4GLfloat bboxSpecularMaterial = {{0.1f, 0.1f, 0.1f, 0.25f}};
T4GLfloat bboxgroupColorMaterial = {{1.0f, 1.0f, 0.2f, 1.0f}};
T4GLfloat bboxgroupAmbientMaterial = {{0.8f, 0.8f, 0.8f, 0.25f}};
T4GLfloat bboxgroupDiffuseMaterial = {{0.4f, 0.4f, 0.4f, 0.25f}};
T4GLfloat bboxgroupSpecularMaterial = {{0.1f, 0.1f, 0.1f, 0.25f}};

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr double kThirdTurn = 2.0943951023931953;
constexpr double kOrthogonalityTolerance = 0.001;
constexpr float kSolidShininess = 20.0f;
constexpr qk::DWORD kTextHigh = 0xFFFF;

// Two separate tests without an else, because on a freshly reset box the first value has to set
// both ends: v = 5 gives max 5 and min 5. A NaN fails both and changes nothing.
void Widen(float& maxV, float& minV, float v) {
  if (v > maxV) maxV = v;
  if (v < minV) minV = v;
}

TVertex Add(TVertex a, TVertex b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVertex Sub(TVertex a, TVertex b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVertex Mul(TVertex a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// The three vertices of listed face k.
template <typename F>
void ForEachVertex(std::int32_t count, const XT6_* faces, const XT1_* list, const float* vertices, F f) {
  for (std::int32_t k = 0; k < count; ++k) {
    // list holds face numbers, and a face holds vertex numbers into packed x, y, z floats: vertex
    // 4 is floats 12 to 14. A vertex shared by several listed faces is visited once per face
    // corner.
    const XT6_& face = faces[list[k]];
    for (std::int32_t i : {face.A, face.B, face.C}) {
      const float* p = vertices + 3 * static_cast<std::ptrdiff_t>(i);
      f(TVertex{p[0], p[1], p[2]});
    }
  }
}

double Det3(const double m[9]) {
  TLongMatrix3x3 l;
  for (int i = 0; i < 9; ++i) l.e[i] = m[i];
  return LongMatrix3x3Determinant(&l);
}

// The box material: solid, or lines in the box or the group colour.
void SetBoxMaterial(qk::BOOLEAN solid, qk::BOOLEAN boxColour) {
  if (solid) {
    const T4GLfloat& c = bboxColorMaterial;
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
    glColor4f(c[0] / 2, c[1] / 2, c[2] / 2, c[3]);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glColor4f(c[0], c[1], c[2], c[3]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, bboxAmbientMaterial.v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, bboxDiffuseMaterial.v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, bboxSpecularMaterial.v);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, kSolidShininess);
    return;
  }
  const T4GLfloat& c = boxColour ? bboxColorMaterial : bboxgroupColorMaterial;
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glColor3f(c[0], c[1], c[2]);
  glMaterialfv(GL_FRONT, GL_AMBIENT, c.v);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, c.v);
  glMaterialfv(GL_FRONT, GL_SPECULAR, c.v);
  glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
}

void Vertex(TVertex v) { glVertex3f(v.x, v.y, v.z); }
void Normal(TVertex n) { glNormal3f(n.x, n.y, n.z); }

}  // namespace

// The box starts inside out, maxima at the lowest float and minima at the highest, so the first
// traced point replaces all six values.
void InitAABoundings(TAABBoxCoord* box) { *box = {-kFloatMax, kFloatMax, -kFloatMax, kFloatMax, -kFloatMax, kFloatMax}; }

void TraceAABoundings(TAABBoxCoord* box, float x, float y, float z) {
  Widen(box->MaxX, box->MinX, x);
  Widen(box->MaxY, box->MinY, y);
  Widen(box->MaxZ, box->MinZ, z);
}

void GLAABoundingBox(TAABBoxCoord box, qk::BOOLEAN solid, qk::BOOLEAN boxColour) {
  SetBoxMaterial(solid, boxColour);
  if (solid)
    GLBox(box.MaxX, box.MinX, box.MaxY, box.MinY, box.MaxZ, box.MinZ);
  else
    GLWiredBox(box.MaxX, box.MinX, box.MaxY, box.MinY, box.MaxZ, box.MinZ);
}

void GL2DPartialDisc_TraceBBC(float radius1, float radius2, float z, float startAngle, float sweepAngle,
                              std::int32_t slices, TAABBoxCoord* box) {
  glFrontFace(GL_CCW);
  glBegin(GL_TRIANGLE_STRIP);
  InitAABoundings(box);
  glNormal3f(0.0f, 0.0f, 1.0f);
  for (std::int32_t i = 0; i <= slices; ++i) {
    // The first angle needs no division, so slices = 0 emits one vertex pair instead of dividing
    // by zero. slices = 4 gives 5 angles and 10 vertices.
    const float a = i == 0 ? startAngle : startAngle + sweepAngle / static_cast<float>(slices) * static_cast<float>(i);
    const float c = slices::Cos(a), s = slices::Sin(a);
    for (float r : {radius2, radius1}) {
      glVertex3f(r * c, r * s, z);
      TraceAABoundings(box, r * c, r * s, z);
    }
  }
  glEnd();
}

CBoundingBox::CBoundingBox()
    : Spare(0),
      Mode(kBBoxModeOriented),
      Kind(kBBoxKindAxisAligned),
      AABBCenter{0, 0, 0},
      OBBCorners{},
      MeanVertex{0, 0, 0},
      Axes{},
      Extents{},
      OBBCenter{0, 0, 0},
      TestCorners{},
      TestCornersReady(0) {
  InitAABoundings(&AABB);
}

void CBoundingBox::InitAxisAlignedBoundings() { InitAABoundings(&AABB); }
void CBoundingBox::TraceAxisAlignedBoundings(TVertex v) { TraceAABoundings(&AABB, v.x, v.y, v.z); }
void CBoundingBox::TraceAxisAlignedBoundings_v(const float* v) { TraceAABoundings(&AABB, v[0], v[1], v[2]); }

// The scaled margin goes on both sides, so the midpoint stays put. The bounds arrive by value,
// which lets ComputeAxisAlignedBoundings pass the fields of AABB while they are overwritten.
void CBoundingBox::SetAABB(float maxX, float minX, float maxY, float minY, float maxZ, float minZ, TVertex margin) {
  AABB = {maxX + margin.x * kBBoxMarginScale, minX - margin.x * kBBoxMarginScale,
          maxY + margin.y * kBBoxMarginScale, minY - margin.y * kBBoxMarginScale,
          maxZ + margin.z * kBBoxMarginScale, minZ - margin.z * kBBoxMarginScale};
}

void CBoundingBox::ComputeAxisAlignedBoundings(std::int32_t count, const XT6_* faces, const XT1_* list,
                                               const float* vertices, TVertex margin) {
  InitAxisAlignedBoundings();
  MeanVertex = {0, 0, 0};
  ForEachVertex(count, faces, list, vertices, [&](TVertex v) {
    TraceAxisAlignedBoundings(v);
    MeanVertex = Add(MeanVertex, v);
  });
  // Up to here MeanVertex is a sum; the divisor is the number of face corners, 6 for two faces.
  // With count 0 the mean stays at the origin and the box stays inverted.
  if (count > 0) MeanVertex = Mul(MeanVertex, 1.0f / (3.0f * static_cast<float>(count)));
  SetAABB(AABB.MaxX, AABB.MinX, AABB.MaxY, AABB.MinY, AABB.MaxZ, AABB.MinZ, margin);
  AABBCenter = {(AABB.MaxX + AABB.MinX) / 2, (AABB.MaxY + AABB.MinY) / 2, (AABB.MaxZ + AABB.MinZ) / 2};
  Kind = kBBoxKindAxisAligned;
}

// Extents holds minimum and maximum per axis: entries 0 and 1 for Axes[0], 2 and 3 for Axes[1], 4
// and 5 for Axes[2].
void CBoundingBox::TraceOrientedBoundings(const TVertex* v) {
  for (int k = 0; k < 3; ++k) {
    const float d = VertexDot_v(v, &Axes[k]);
    Widen(Extents[2 * k + 1], Extents[2 * k], d);
  }
}

bool CBoundingBox::Fail(const char* text) {
  dbgcon::WrStr(kTextHigh, text);
  dbgcon::WrLn();
  return false;
}

// Takes the eigenvectors of the covariance matrix of the face corners as box axes. MeanVertex must
// already be set for the same faces. After a false return Axes and Extents may be partly
// overwritten, but Kind is untouched.
bool CBoundingBox::OrientedFromCovariance(std::int32_t count, const XT6_* faces, const XT1_* list,
                                          const float* vertices) {
  if (count <= 0) return Fail("covariance - one real root only");
  double xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
  ForEachVertex(count, faces, list, vertices, [&](TVertex v) {
    const double dx = static_cast<double>(v.x) - MeanVertex.x, dy = static_cast<double>(v.y) - MeanVertex.y,
                 dz = static_cast<double>(v.z) - MeanVertex.z;
    xx += dx * dx;
    yy += dy * dy;
    zz += dz * dz;
    xy += dx * dy;
    xz += dx * dz;
    yz += dy * dz;
  });
  const double n = 3.0 * count;
  const double C[9] = {xx / n, xy / n, xz / n, xy / n, yy / n, yz / n, xz / n, yz / n, zz / n};
  // Coefficients of the characteristic polynomial λ³ + aλ² + bλ + c. For variances 1, 2, 3 and no
  // covariance, a = −6, b = 11, c = −6, so Q = −1/3, R = 0 and D = −1/27.
  const double a = -(C[0] + C[4] + C[8]);
  const double b = C[0] * C[4] + C[0] * C[8] + C[4] * C[8] - C[1] * C[1] - C[2] * C[2] - C[5] * C[5];
  const double c = -Det3(C);
  const double Q = b / 3 - a * a / 9;
  const double R = a * a * a / 27 - a * b / 6 + c / 2;
  const double D = Q * Q * Q + R * R;
  // D below 0 means three distinct real roots. A mesh with equal spread in all directions ends
  // here: variances 1, 1, 1 give D = 0, and no set of axes stands out.
  if (D >= 0) return Fail("covariance - one real root only");
  if (Q > 0) return Fail("covariance - p > 0");
  // D < 0 implies Q < 0 and R² < −Q³, so both square roots get positive arguments and the arc
  // cosine a value between −1 and 1.
  const double theta = rtbase::ArcCos(-R / rtbase::Sqrt(-Q * Q * Q)) / 3;
  const double s = 2 * rtbase::Sqrt(-Q);
  // The roots come out from largest to smallest, so Axes[0] follows the greatest spread. For
  // variances 1, 2, 3, theta is 30 degrees and the roots are 3, 2 and 1.
  const double lambda[3] = {s * rtbase::Cos(theta) - a / 3, s * rtbase::Cos(theta - kThirdTurn) - a / 3,
                            s * rtbase::Cos(theta + kThirdTurn) - a / 3};
  static const char* const kZeroDeterminant[3] = {"covariance - zero determinant 0", "covariance - zero determinant 1",
                                                  "covariance - zero determinant 2"};
  for (int k = 0; k < 3; ++k) {
    double M[9];
    for (int i = 0; i < 9; ++i) M[i] = C[i] - ((i % 4 == 0) ? lambda[k] : 0.0);
    const double det = Det3(M);
    // M is singular in exact arithmetic, but rounding in lambda usually leaves a tiny determinant.
    // Solving M·x = (1, 1, 1) then gives a long vector dominated by the eigenvector, whose length
    // the normalization removes. An exact 0 cannot be divided by.
    if (det == 0) return Fail(kZeroDeterminant[k]);
    double x[3];
    for (int col = 0; col < 3; ++col) {  // Cramer: column col replaced by ones
      double Mc[9];
      // i / 3 selects a row of M; because M is symmetric, the determinant equals the one with that
      // column replaced.
      for (int i = 0; i < 9; ++i) Mc[i] = (i / 3 == col) ? 1.0 : M[i];
      x[col] = Det3(Mc) / det;
    }
    TLongVertex v{x[0], x[1], x[2]};
    LongVertexNormalize(&v);
    Axes[k] = TVertex{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
  }
  static const char* const kOrthogonality[3] = {"covariance - orthogonality 0", "covariance - orthogonality 1",
                                                "covariance - orthogonality 2"};
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int p = 0; p < 3; ++p) {
    TVertex cross;
    VertexCross_v(&Axes[pairs[p][0]], &Axes[pairs[p][1]], &cross);
    // The cross product of two unit vectors is as long as the sine of their angle, so 1 means
    // perpendicular. The tolerance admits a deviation of about 2.5 degrees.
    if (std::fabs(std::sqrt(static_cast<double>(VertexDot_v(&cross, &cross))) - 1.0) > kOrthogonalityTolerance)
      return Fail(kOrthogonality[p]);
  }
  for (int k = 0; k < 3; ++k) {
    Extents[2 * k] = kFloatMax;
    Extents[2 * k + 1] = -kFloatMax;
  }
  ForEachVertex(count, faces, list, vertices, [&](TVertex v) { TraceOrientedBoundings(&v); });
  // The centre from its coordinates along the axes.
  TMatrix3x3 rows, inverse;
  // rows maps a point to its coordinates along the axes (axes as rows).
  for (int k = 0; k < 3; ++k) {
    rows.e[3 * 0 + k] = Axes[k].x;
    rows.e[3 * 1 + k] = Axes[k].y;
    rows.e[3 * 2 + k] = Axes[k].z;
  }
  if (!Matrix3x3Inverse(&rows, &inverse)) return Fail("covariance - zero determinant 0");
  const TVertex mid{(Extents[0] + Extents[1]) * 0.5f, (Extents[2] + Extents[3]) * 0.5f,
                    (Extents[4] + Extents[5]) * 0.5f};
  // mid is in axis coordinates and has to return to mesh coordinates. The inverse is right even
  // for axes slightly off perpendicular, where a transpose would not be.
  VertexTransform3x3(&inverse, &mid, &OBBCenter);
  const float e1 = Extents[1] - Extents[0], e2 = Extents[3] - Extents[2], e3 = Extents[5] - Extents[4];
  const TVertex h1 = Mul(Axes[0], e1 / 2), h2 = Mul(Axes[1], e2 / 2), h3 = Mul(Axes[2], e3 / 2);
  // The drawing methods rely on this numbering: corners 0 to 3 lie at the maximum of Axes[0], and
  // corner i + 4 is corner i moved to its minimum. Corners 0 and 1 are at the minimum of Axes[1],
  // corners 0 and 3 at the maximum of Axes[2]. No margin is added.
  OBBCorners[3] = Add(Add(Add(OBBCenter, h1), h3), h2);
  OBBCorners[0] = Sub(OBBCorners[3], Mul(Axes[1], e2));
  OBBCorners[1] = Sub(OBBCorners[0], Mul(Axes[2], e3));
  OBBCorners[2] = Sub(OBBCorners[3], Mul(Axes[2], e3));
  for (int i = 0; i < 4; ++i) OBBCorners[4 + i] = Sub(OBBCorners[i], Mul(Axes[0], e1));
  return true;
}

void CBoundingBox::ComputeOrientedBoundings(std::int32_t count, const XT6_* faces, const XT1_* list,
                                            const float* vertices, TVertex margin) {
  // Floating-point exceptions are masked because dividing by a nearly zero determinant can
  // overflow. The axis-aligned pass must come before the covariance: it sets MeanVertex and leaves
  // a usable box and Kind if the oriented one fails.
  const std::uint32_t masks = rtbase::DisableFloatExceptions();
  std::feclearexcept(FE_ALL_EXCEPT);
  ComputeAxisAlignedBoundings(count, faces, list, vertices, margin);
  if (OrientedFromCovariance(count, faces, list, vertices)) Kind = kBBoxKindOriented;
  rtbase::RestoreFloatExceptions(masks);
  std::feclearexcept(FE_ALL_EXCEPT);
}

void CBoundingBox::ResolveKind() {
  // This overwrites Kind, so changing Mode back does not restore the oriented box until
  // ComputeOrientedBoundings succeeds again.
  if (Mode == kBBoxModeAxisAligned) Kind = kBBoxKindAxisAligned;
}

TVertex CBoundingBox::GetBoundingBoxCenter() {
  ResolveKind();
  return Kind == kBBoxKindOriented ? OBBCenter : AABBCenter;
}

void CBoundingBox::GLRenderLinesAABB() {
  const TAABBoxCoord& b = AABB;
  glNormal3f(0.0f, 0.0f, 1.0f);
  for (float y : {b.MinY, b.MaxY}) {
    glBegin(GL_LINE_STRIP);
    glVertex3f(b.MinX, y, b.MinZ);
    glVertex3f(b.MinX, y, b.MaxZ);
    glVertex3f(b.MaxX, y, b.MaxZ);
    glVertex3f(b.MaxX, y, b.MinZ);
    glVertex3f(b.MinX, y, b.MinZ);
    glEnd();
  }
  const float xz[4][2] = {{b.MinX, b.MinZ}, {b.MinX, b.MaxZ}, {b.MaxX, b.MaxZ}, {b.MaxX, b.MinZ}};
  glBegin(GL_LINES);
  for (const auto& c : xz) {
    glVertex3f(c[0], b.MinY, c[1]);
    glVertex3f(c[0], b.MaxY, c[1]);
  }
  glEnd();
}

void CBoundingBox::GLRenderSolidAABB() {
  const TAABBoxCoord& b = AABB;
  glFrontFace(GL_CW);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, -1);
  glVertex3f(b.MaxX, b.MinY, b.MinZ);
  glVertex3f(b.MinX, b.MinY, b.MinZ);
  glVertex3f(b.MinX, b.MaxY, b.MinZ);
  glVertex3f(b.MaxX, b.MaxY, b.MinZ);
  glNormal3f(-1, 0, 0);
  glVertex3f(b.MinX, b.MinY, b.MinZ);
  glVertex3f(b.MinX, b.MinY, b.MaxZ);
  glVertex3f(b.MinX, b.MaxY, b.MaxZ);
  glVertex3f(b.MinX, b.MaxY, b.MinZ);
  glNormal3f(1, 0, 0);
  glVertex3f(b.MaxX, b.MinY, b.MaxZ);
  glVertex3f(b.MaxX, b.MinY, b.MinZ);
  glVertex3f(b.MaxX, b.MaxY, b.MinZ);
  glVertex3f(b.MaxX, b.MaxY, b.MaxZ);
  glNormal3f(0, 1, 0);
  glVertex3f(b.MinX, b.MaxY, b.MinZ);
  glVertex3f(b.MinX, b.MaxY, b.MaxZ);
  glVertex3f(b.MaxX, b.MaxY, b.MaxZ);
  glVertex3f(b.MaxX, b.MaxY, b.MinZ);
  glNormal3f(0, -1, 0);
  glVertex3f(b.MaxX, b.MinY, b.MinZ);
  glVertex3f(b.MaxX, b.MinY, b.MaxZ);
  glVertex3f(b.MinX, b.MinY, b.MaxZ);
  glVertex3f(b.MinX, b.MinY, b.MinZ);
  glNormal3f(0, 0, 1);
  glVertex3f(b.MinX, b.MinY, b.MaxZ);
  glVertex3f(b.MaxX, b.MinY, b.MaxZ);
  glVertex3f(b.MaxX, b.MaxY, b.MaxZ);
  glVertex3f(b.MinX, b.MaxY, b.MaxZ);
  glEnd();
}

void CBoundingBox::GLRenderLinesOBB() {
  const TVertex* c = OBBCorners;
  glNormal3f(0.0f, 0.0f, 1.0f);
  // The two loops are the faces across Axes[0]; the pairs below join corner i + 4 to corner i
  // along that axis.
  for (const auto& strip : {std::initializer_list<int>{0, 1, 2, 3, 0}, std::initializer_list<int>{4, 7, 6, 5, 4}}) {
    glBegin(GL_LINE_STRIP);
    for (int i : strip) Vertex(c[i]);
    glEnd();
  }
  glBegin(GL_LINES);
  for (const auto& l : {std::pair{4, 0}, std::pair{7, 3}, std::pair{6, 2}, std::pair{5, 1}}) {
    Vertex(c[l.first]);
    Vertex(c[l.second]);
  }
  glEnd();
}

void CBoundingBox::GLRenderSolidOBB() {
  const TVertex* c = OBBCorners;
  glBegin(GL_QUADS);
  Normal(Axes[0]);
  for (int i : {0, 1, 2, 3}) Vertex(c[i]);
  glEnd();
  glBegin(GL_QUADS);
  Normal(Mul(Axes[0], -1));
  for (int i : {4, 7, 6, 5}) Vertex(c[i]);
  glEnd();
  // The strip runs round the other four sides by the pairs 4-0, 7-3, 6-2, 5-1 and 4-0. A side's
  // normal is set before its closing pair, since flat shading lights a strip quad from its last
  // vertex.
  glBegin(GL_QUAD_STRIP);
  Normal(Axes[2]);
  for (int i : {4, 0, 7, 3}) Vertex(c[i]);
  Normal(Axes[1]);
  for (int i : {6, 2}) Vertex(c[i]);
  Normal(Mul(Axes[2], -1));
  for (int i : {5, 1}) Vertex(c[i]);
  Normal(Mul(Axes[1], -1));
  for (int i : {4, 0}) Vertex(c[i]);
  glEnd();
}

void CBoundingBox::GLRenderBoundingBox(qk::BOOLEAN solid) {
  ResolveKind();
  if (Kind == kBBoxKindOriented) {
    if (solid)
      GLRenderSolidOBB();
    else
      GLRenderLinesOBB();
  } else if (Kind == kBBoxKindAxisAligned) {
    if (solid)
      GLRenderSolidAABB();
    else
      GLRenderLinesAABB();
  }
}

void CBoundingBox::GLRenderGroupBoundingBox(qk::BOOLEAN solid, qk::BOOLEAN boxColour) {
  SetBoxMaterial(solid, boxColour);
  if (!solid) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  GLRenderBoundingBox(solid);
}

CBoundingBoxTransformer::CBoundingBoxTransformer()
    : Translation{0, 0, 0}, Angle(0), Axis{0, 1, 0}, Centre{0, 0, 0}, Scale{1, 1, 1} {}

void CBoundingBoxTransformer::GLApplyTransformations() {
  // OpenGL multiplies on the right, so a vertex is scaled first, then turned about Centre, then
  // translated. With Centre (1, 0, 0), scale 1 and 90 degrees about z, point (2, 0, 0) becomes (1,
  // 1, 0) before the translation.
  glTranslatef(Translation.x, Translation.y, Translation.z);
  if (Angle != 0.0f) {
    glTranslatef(Centre.x, Centre.y, Centre.z);
    glRotatef(Angle, Axis.x, Axis.y, Axis.z);
    glTranslatef(-Centre.x, -Centre.y, -Centre.z);
  }
  glScalef(Scale.x, Scale.y, Scale.z);
}

void CBoundingBoxTransformer::GLApplyTransformationsOnMatrix(TMatrix* m) {
  // These steps mirror GLApplyTransformations in the same order; change both together or drawn and
  // computed positions will differ.
  MatrixTranslate(Translation, m);
  if (Angle != 0.0f) {
    MatrixTranslate(Centre, m);
    TMatrix r;
    MatrixIdentity(&r);
    MatrixRotateXYZ(Angle, Axis.x, Axis.y, Axis.z, &r);
    TMatrix product;
    MatrixMul(*m, r, &product);
    *m = product;
    MatrixTranslate(TVertex{-Centre.x, -Centre.y, -Centre.z}, m);
  }
  MatrixScale(Scale, m);
}

qk::BOOLEAN CBoundingBox::IsVistamereFrustum(const TMatrix* matrix, CCamera* camera) {
  // The corners are taken over on the first call and then reused, so the box must be computed
  // before it. They stay untransformed, which allows a different matrix per call.
  if (!TestCornersReady) {
    ResolveKind();
    if (Kind == kBBoxKindOriented) {
      for (int i = 0; i < 8; ++i) TestCorners[i] = OBBCorners[i];
    } else {
      const float yz[4][2] = {{AABB.MinY, AABB.MaxZ}, {AABB.MinY, AABB.MinZ}, {AABB.MaxY, AABB.MinZ}, {AABB.MaxY, AABB.MaxZ}};
      for (int i = 0; i < 4; ++i) {
        TestCorners[i] = TVertex{AABB.MaxX, yz[i][0], yz[i][1]};
        TestCorners[i + 4] = TVertex{AABB.MinX, yz[i][0], yz[i][1]};
      }
    }
    TestCornersReady = 1;
  }
  TVertex corners[8];
  for (int i = 0; i < 8; ++i) VertexTransform_v(matrix, &TestCorners[i], &corners[i]);
  // The camera's planes must be current, and matrix must lead into their space. A box fails only
  // when all eight corners lie on or behind one plane, so a box outside near a frustum edge can
  // still pass.
  return camera->VertexArrayInFrustum(kFrustumPlanesButFar, corners, 8);
}

}  // namespace glview
