// Bounding boxes: the axis-aligned box record traced point by point, and
// CBoundingBox, which bounds a triangle mesh by an axis-aligned box or by
// an oriented box along the principal axes of its vertices, gives its
// centre and draws it as lines or as a solid; CBoundingBoxTransformer
// applies a stored translation, rotation about a centre and scaling.
//
// Ownership: plain values; the mesh arrays are the caller's and are only
// read (every face index of the list and every vertex index of a face
// must lie inside the caller's arrays). Threads: the thread that owns the
// rendering context for the GL operations; no locks. Errors: a failed
// oriented computation leaves the axis-aligned box in use and writes its
// reason as one debug line; floating-point faults are masked during it and
// the caller's masks come back on every exit.
#pragma once

#include <cstdint>

#include "glview/glmath.h"
#include "qk/types.h"

namespace glview {

class CCamera;

// Bounding box modes (the mode keywords) and the kinds of box in use.
inline constexpr std::uint32_t kBBoxModeOriented = 0;
inline constexpr std::uint32_t kBBoxModeAxisAligned = 1;
inline constexpr std::uint32_t kBBoxModeAutomatic = 2;
inline constexpr std::uint32_t kBBoxKindOriented = 0;
inline constexpr std::uint32_t kBBoxKindAxisAligned = 1;
// The margin is given in thousandths per side.
inline constexpr float kBBoxMarginScale = 0.001f;

// Maximum and minimum x, y and z; empty: maxima the most negative float,
// minima the largest.
struct TAABBoxCoord {
  float MaxX, MinX, MaxY, MinY, MaxZ, MinZ;
};

// A face of a model mesh: its three vertex indices, then fields of the
// model's own (44 bytes in all).
struct XT6_ {
  std::int32_t A, B, C;
  std::uint32_t ModelData[8];
};
using XT1_ = std::int32_t;  // an entry of a face list: a face index

extern T4GLfloat bboxColorMaterial;         // (1, 0, 0, 1)
extern T4GLfloat bboxAmbientMaterial;       // (0.8, 0.8, 0.8, 0.25)
extern T4GLfloat bboxDiffuseMaterial;       // (0.4, 0.4, 0.4, 0.25)
extern T4GLfloat bboxSpecularMaterial;      // (0.1, 0.1, 0.1, 0.25)
extern T4GLfloat bboxgroupColorMaterial;    // (1, 1, 0.2, 1)
extern T4GLfloat bboxgroupAmbientMaterial;  // as the box's
extern T4GLfloat bboxgroupDiffuseMaterial;
extern T4GLfloat bboxgroupSpecularMaterial;

void InitAABoundings(TAABBoxCoord* box);
void TraceAABoundings(TAABBoxCoord* box, float x, float y, float z);
// Sets the box material (solid, or lines in the box or the group colour)
// and draws the box.
void GLAABoundingBox(TAABBoxCoord box, qk::BOOLEAN solid, qk::BOOLEAN boxColour);
// Draws what GL2DPartialDisc draws and leaves its bounds in box.
void GL2DPartialDisc_TraceBBC(float radius1, float radius2, float z, float startAngle, float sweepAngle,
                              std::int32_t slices, TAABBoxCoord* box);

class CBoundingBox {
 public:
  CBoundingBox();
  virtual ~CBoundingBox() = default;

  virtual void InitAxisAlignedBoundings();
  virtual void TraceAxisAlignedBoundings(TVertex v);
  virtual void TraceAxisAlignedBoundings_v(const float* v);
  // The box widened by margin × kBBoxMarginScale per side; kind and
  // centre unchanged.
  virtual void SetAABB(float maxX, float minX, float maxY, float minY, float maxZ, float minZ, TVertex margin);
  // The box, mean vertex and centre of the listed faces; kind axis-aligned.
  virtual void ComputeAxisAlignedBoundings(std::int32_t count, const XT6_* faces, const XT1_* list,
                                           const float* vertices, TVertex margin);
  virtual void TraceOrientedBoundings(const TVertex* v);
  // The oriented box by principal components; the axis-aligned one first.
  virtual void ComputeOrientedBoundings(std::int32_t count, const XT6_* faces, const XT1_* list,
                                        const float* vertices, TVertex margin);
  virtual TVertex GetBoundingBoxCenter();
  virtual void GLRenderLinesAABB();
  virtual void GLRenderSolidAABB();
  virtual void GLRenderLinesOBB();
  virtual void GLRenderSolidOBB();
  virtual void GLRenderBoundingBox(qk::BOOLEAN solid);
  virtual void GLRenderGroupBoundingBox(qk::BOOLEAN solid, qk::BOOLEAN boxColour);
  // False when the eight test corners, taken through the matrix, all lie
  // outside one plane of the camera's frustum but the far one. The corners
  // are chosen once, from the kind in use at the first call.
  virtual qk::BOOLEAN IsVistamereFrustum(const TMatrix* matrix, CCamera* camera);

  std::uint32_t Spare;
  std::uint32_t Mode;
  std::uint32_t Kind;
  TAABBoxCoord AABB;
  TVertex AABBCenter;
  TVertex OBBCorners[8];
  TVertex MeanVertex;
  TVertex Axes[3];
  float Extents[6];  // minimum and maximum along axis 1, 2, 3
  TVertex OBBCenter;
  TVertex TestCorners[8];
  qk::BOOLEAN TestCornersReady;

 private:
  // The kind the mode leaves: axis-aligned when the mode forces it.
  void ResolveKind();
  // Fails with text; false.
  bool Fail(const char* text);
  bool OrientedFromCovariance(std::int32_t count, const XT6_* faces, const XT1_* list, const float* vertices);
};

class CBoundingBoxTransformer {
 public:
  CBoundingBoxTransformer();
  virtual ~CBoundingBoxTransformer() = default;
  virtual void GLApplyTransformations();
  virtual void GLApplyTransformationsOnMatrix(TMatrix* m);

  TVertex Translation;
  float Angle;  // degrees
  TVertex Axis;
  TVertex Centre;
  TVertex Scale;
};

}  // namespace glview
