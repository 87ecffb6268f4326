// The camera: its transformations, moves and turns, and the view frustum.
#include "glview/camera.h"

// Keeps a camera as a position and three angles in degrees, and turns them into OpenGL or
// in-memory transformations, a view direction and frustum planes. Moves and turns change the pose
// and raise the changed flags, while the planes have a separate valid flag and are read from the
// current OpenGL matrices. The frustum tests use the stored planes, so these must be updated first
// and invalidated when the matrices change.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "glview/glview.h"
#include "glview/renderinfo.h"

namespace glview {
namespace {

constexpr float kCameraFullTurn = 360.0f;
constexpr float kCameraQuarterTurn = 90.0f;

float PlaneDistance(const T4GLfloat& p, const TVertex& v) { return p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3]; }

bool Selected(std::uint32_t mask, int plane) { return (mask >> plane) & 1u; }

// Compares bits, not values: 0 and −0 count as different, and identical NaNs as equal.
bool SameBytes(const TVertex& a, const TVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

CCamera::CCamera()
    : initialPosition{0, 0, 0},
      position{0, 0, 0},
      rotation{0, 0, 0},
      viewDir{0, 0, -1},
      viewDirStale(0),
      changed(1),
      moved(1),
      frustumValid(0),
      frustumPlanes{},
      flareMode(0),
      glowTexture(1),
      flareAlpha(1.0f),
      flareScale(1.0f),
      lightSourceSize(60.0f),
      occlusionQuery(kNoOcclusionQuery),
      group(nullptr) {}

void CCamera::Init(TVertex p, TVertex r) {
  initialPosition = p;
  position = p;
  rotation = r;
  GetViewDir();
  viewDirStale = 1;
  MarkChanged();
}

// Rotation (0, 0, 0) gives a = 90 degrees and the direction (0, 0, −1); rotation.y = 90 gives (−1,
// 0, 0). rotation.z has no influence, as a roll keeps the direction.
void CCamera::GetViewDir() {
  const float a = (rotation.y + kCameraQuarterTurn) * kCameraDegToRad;
  const float b = rotation.x * kCameraDegToRad;
  viewDir.x = std::cos(a) * std::cos(b);
  viewDir.y = std::sin(b);
  viewDir.z = -std::sin(a) * std::cos(b);
}

void CCamera::MarkChanged() {
  changed = 1;
  moved = 1;
}

void CCamera::GLRender(CRenderInfo* info) {
  // If the planes are not valid they are read here, before the camera's own rotation and
  // translation reach the modelview, so they belong to the space in force on entry.
  if ((info != nullptr && (info->Options & roFrustumCulling) != 0) || flareMode != 0)
    UpdateFrustumIfItIsNecessary(kFrustumPlanesButFar, 0);
  GLRenderRotations(info);
  glTranslatef(-position.x, -position.y, -position.z);
}

void CCamera::GLRenderRotations(CRenderInfo*) {
  glRotatef(-rotation.x, 1, 0, 0);
  glRotatef(-rotation.y, 0, 1, 0);
  glRotatef(-rotation.z, 0, 0, 1);
}

void CCamera::GLInvertedRender(CRenderInfo*, qk::BOOLEAN withTranslation) {
  // The exact inverse of GLRender needs the opposite signs and the reverse order: translation
  // first, then z, y, x.
  if (withTranslation) glTranslatef(position.x, position.y, position.z);
  glRotatef(rotation.z, 0, 0, 1);
  glRotatef(rotation.y, 0, 1, 0);
  glRotatef(rotation.x, 1, 0, 0);
}

void CCamera::GLRenderFaceToCamera(CRenderInfo* info, float distance) {
  glTranslatef(position.x, position.y, position.z);
  glTranslatef(distance * viewDir.x, distance * viewDir.y, distance * viewDir.z);
  GLInvertedRender(info, 0);
}

void CCamera::GLRenderQuadInFrontOfCamera(CRenderInfo* info, CGLView* view) {
  const float e = view->GLGetImmediateDistanceFromEye();
  float x = 0, y = 0;
  view->GLGetXYOnDistance(x, y, 2 * e);
  x *= 2;
  y *= 2;
  glPushMatrix();
  GLRenderFaceToCamera(info, 2 * e);
  glBegin(GL_QUADS);
  glVertex3f(-x, -y, 0);
  glVertex3f(x, -y, 0);
  glVertex3f(x, y, 0);
  glVertex3f(-x, y, 0);
  glEnd();
  glPopMatrix();
}

// The product alternates between m and t, so a multiplication does not write to its own input.
// After three turns it is in t, hence the copy when no translation follows.
void CCamera::ApplyCameraOnMatrix(TMatrix* m, qk::BOOLEAN withTranslation) {
  TMatrix r, t;
  MatrixIdentity(&r);
  MatrixRotateX(-rotation.x, &r);
  MatrixMul_v(&r, m, &t);
  MatrixIdentity(&r);
  MatrixRotateY(-rotation.y, &r);
  MatrixMul_v(&r, &t, m);
  MatrixIdentity(&r);
  MatrixRotateZ(-rotation.z, &r);
  MatrixMul_v(&r, m, &t);
  if (withTranslation) {
    MatrixIdentity(&r);
    MatrixTranslateXYZ(-position.x, -position.y, -position.z, &r);
    MatrixMul_v(&r, &t, m);
  } else {
    *m = t;
  }
}

void CCamera::ApplyCameraOnLongMatrix(TLongMatrix* m, qk::BOOLEAN withTranslation) {
  TLongMatrix r, t;
  LongMatrixIdentity(&r);
  LongMatrixRotateX(-static_cast<double>(rotation.x), &r);
  LongMatrixMul_v(&r, m, &t);
  LongMatrixIdentity(&r);
  LongMatrixRotateY(-static_cast<double>(rotation.y), &r);
  LongMatrixMul_v(&r, &t, m);
  LongMatrixIdentity(&r);
  LongMatrixRotateZ(-static_cast<double>(rotation.z), &r);
  LongMatrixMul_v(&r, m, &t);
  if (withTranslation) {
    LongMatrixIdentity(&r);
    LongMatrixTranslateXYZ(-static_cast<double>(position.x), -static_cast<double>(position.y),
                           -static_cast<double>(position.z), &r);
    LongMatrixMul_v(&r, &t, m);
  } else {
    *m = t;
  }
}

TVertex CCamera::ApplyCameraOnVertex(TVertex v) {
  TMatrix m;
  MatrixIdentity(&m);
  ApplyCameraOnMatrix(&m, 1);
  TVertex out;
  VertexTransform_v(&m, &v, &out);
  return out;
}

void CCamera::ApplyCameraOnLightPosition(T4GLfloat* p) {
  T4GLfloat& l = *p;
  TMatrix m;
  TVertex v;
  TVertex out;
  // A positional light is divided by w, so (2, 4, 6, 2) becomes (1, 2, 3) with w 1, and goes
  // through the current modelview. With w 0 it is a direction, which a translation must not shift,
  // so just the camera's rotation applies.
  if (l[3] != 0) {
    v = TVertex{l[0] / l[3], l[1] / l[3], l[2] / l[3]};
    l[3] = 1;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.e);
  } else {
    v = TVertex{l[0], l[1], l[2]};
    MatrixIdentity(&m);
    ApplyCameraOnMatrix(&m, 0);
  }
  VertexTransform_v(&m, &v, &out);
  l[0] = out.x;
  l[1] = out.y;
  l[2] = out.z;
}

void CCamera::Move(TVertex offset) {
  MarkChanged();
  position.x += offset.x;
  position.y += offset.y;
  position.z += offset.z;
}

void CCamera::Turn(float* component, float angle) {
  if (angle != 0) MarkChanged();
  *component += angle;
  // One turn is added or removed at most: 350 + 20 becomes 10 and 10 − 30 becomes 340, but a step
  // beyond a full turn can leave the angle out of range.
  if (*component > kCameraFullTurn)
    *component -= kCameraFullTurn;
  else if (*component < 0)
    *component += kCameraFullTurn;
  GetViewDir();
}

void CCamera::RotateX(float angle) { Turn(&rotation.x, angle); }
void CCamera::RotateY(float angle) { Turn(&rotation.y, angle); }
void CCamera::RotateZ(float angle) { Turn(&rotation.z, angle); }

void CCamera::RotateXYZ(float x, float y, float z) {
  RotateX(x);
  RotateY(y);
  RotateZ(z);
}

void CCamera::MoveForward(float d) {
  if (d != 0) MarkChanged();
  if (viewDirStale) {
    GetViewDir();
    viewDirStale = 0;
  }
  // A positive d moves against viewDir: with viewDir (0, 0, −1), d = 2 adds 2 to position.z.
  position.x -= d * viewDir.x;
  position.y -= d * viewDir.y;
  position.z -= d * viewDir.z;
}

void CCamera::Sidestep(float d) {
  if (d != 0) MarkChanged();
  if (viewDirStale) {
    GetViewDir();
    viewDirStale = 0;
  }
  // The step stays level, whatever the pitch: at rotation.y = 0 it goes along +x, at 90 along −z.
  const float a = (rotation.y + kCameraQuarterTurn) * kCameraDegToRad;
  position.x += d * std::sin(a);
  position.z += d * std::cos(a);
}

void CCamera::GetCameraParameters(TVertex* p, TVertex* r) {
  *p = position;
  *r = rotation;
}

void CCamera::SetCameraParameters(TVertex p, TVertex r) {
  if (!SameBytes(p, position) || !SameBytes(r, rotation)) MarkChanged();
  position = p;
  rotation = r;
  GetViewDir();
}

qk::BOOLEAN CCamera::CameraChanged() {
  // Reading clears the flag, so a change is reported to one caller; moved is left as it is.
  if (!changed) return 0;
  changed = 0;
  return 1;
}

void CCamera::CopyCamera(CCamera* target) {
  target->position = position;
  target->rotation = rotation;
  target->viewDir = viewDir;
  target->viewDirStale = viewDirStale;
}

void CCamera::UpdateFrustum(std::uint32_t planeMask, qk::BOOLEAN normalize) {
  TMatrix projection, modelview, clip;
  glGetFloatv(GL_PROJECTION_MATRIX, projection.e);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview.e);
  MatrixMul_v(&projection, &modelview, &clip);
  // Row k of the clip matrix is clip[4i + k], i = 0 .. 3. Plane 2j is
  // row 3 − row j and plane 2j + 1 is row 3 + row j for j = 0, 1; the near
  // plane is row 3 + row 2 and the far plane row 3 − row 2.
  static constexpr int kRow[kFrustumPlaneCount] = {0, 0, 1, 1, 2, 2};
  static constexpr float kSign[kFrustumPlaneCount] = {-1, 1, -1, 1, 1, -1};
  for (int p = 0; p < kFrustumPlaneCount; ++p) {
    if (!Selected(planeMask, p)) continue;
    T4GLfloat& plane = frustumPlanes[p];
    // A point is inside when −w ≤ x, y, z ≤ w in clip space, so the planes face inward. With an
    // identity clip matrix plane 0 is (−1, 0, 0, 1): x = 0.5 gives 0.5, x = 2 gives −1.
    for (int i = 0; i < 4; ++i) plane[i] = clip.e[4 * i + 3] + kSign[p] * clip.e[4 * i + kRow[p]];
    if (normalize) {
      const float k = 1.0f / std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
      for (int i = 0; i < 4; ++i) plane[i] *= k;
    }
  }
}

void CCamera::InvalidateFrustum() { frustumValid = 0; }

void CCamera::UpdateFrustumIfItIsNecessary(std::uint32_t planeMask, qk::BOOLEAN normalize) {
  // Until InvalidateFrustum is called, the stored planes stay and the mask and normalize arguments
  // are ignored.
  if (frustumValid) return;
  UpdateFrustum(planeMask, normalize);
  frustumValid = 1;
}

// Comparing with radius needs normalized planes. A sphere of radius 2 at distance −1.5 still
// counts as inside, at −2 it is out.
qk::BOOLEAN CCamera::SphereInFrustum(std::uint32_t planeMask, TVertex centre, float radius) {
  for (int p = 0; p < kFrustumPlaneCount; ++p)
    if (Selected(planeMask, p) && PlaneDistance(frustumPlanes[p], centre) <= -radius) return 0;
  return 1;
}

qk::BOOLEAN CCamera::PointInFrustum(std::uint32_t planeMask, TVertex point) {
  for (int p = 0; p < kFrustumPlaneCount; ++p)
    if (Selected(planeMask, p) && PlaneDistance(frustumPlanes[p], point) <= 0) return 0;
  return 1;
}

qk::BOOLEAN CCamera::VertexArrayInFrustum(std::uint32_t planeMask, const TVertex* vertices, std::uint32_t count) {
  if (count == 0) return 0;
  for (int p = 0; p < kFrustumPlaneCount; ++p) {
    if (!Selected(planeMask, p)) continue;
    std::uint32_t i = 0;
    while (i < count && PlaneDistance(frustumPlanes[p], vertices[i]) <= 0) ++i;
    // Rejected just when all points are on or behind the same plane; points outside different
    // planes still pass.
    if (i == count) return 0;
  }
  return 1;
}

}  // namespace glview
