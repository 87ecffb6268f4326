// The camera of a scene: eye position, rotation angles in degrees and the
// view direction derived from them; applying itself to the OpenGL
// modelview matrix and to matrices, vertices and light positions on the
// side; moves and turns with a change flag the scene polls; the planes of
// the view frustum taken from the current OpenGL matrices, and sphere,
// point and vertex-array tests against them.
//
// Ownership: a plain value, copied field by field (materials included); the
// group it points to is not owned.
// Threads: used by the thread that renders its view; the operations that
// read OpenGL matrices (GLRender, UpdateFrustum, ApplyCameraOnLightPosition)
// need that view's rendering context current. No lock: a caller that moves
// the camera from another thread serialises with the rendering itself.
// Errors: none are reported; nothing is validated.
#pragma once

#include <cstdint>

#include "glview/glmath.h"
#include "glview/material.h"
#include "qk/types.h"

namespace glview {

class CGLView;
class CGroup;
class CLight;
class CRenderInfo;

// Frustum planes, their order in CCamera::frustumPlanes and their mask bits.
inline constexpr int kPlaneRight = 0;
inline constexpr int kPlaneLeft = 1;
inline constexpr int kPlaneTop = 2;
inline constexpr int kPlaneBottom = 3;
inline constexpr int kPlaneNear = 4;
inline constexpr int kPlaneFar = 5;
inline constexpr int kFrustumPlaneCount = 6;
// Every plane but the far one: the mask the library's callers test with.
inline constexpr std::uint32_t kFrustumPlanesButFar = 31;
// Degrees to radians, in single precision.
inline constexpr float kCameraDegToRad = 0.017453292f;
inline constexpr std::uint32_t kNoOcclusionQuery = 0xFFFFFFFFu;
inline constexpr int kFlareMaterialCount = 7;
// Flare styles (flareMode): none, glows, chains, chains growing with the
// light's distance, glows and chains, glows and growing chains.
inline constexpr std::uint32_t kFlaresNone = 0;
inline constexpr std::uint32_t kFlaresGlow = 1;
inline constexpr std::uint32_t kFlaresChain = 2;
inline constexpr std::uint32_t kFlaresGrowingChain = 3;
inline constexpr std::uint32_t kFlaresGlowAndChain = 4;
inline constexpr std::uint32_t kFlaresGlowAndGrowingChain = 5;
// How long an occlusion query is waited for before the light counts as visible.
inline constexpr std::uint32_t kOcclusionQueryWaitMs = 100;

class CCamera {
 public:
  CCamera();
  CCamera(const CCamera&) = default;
  CCamera& operator=(const CCamera&) = default;

  // Position as initial and current position, rotation; view direction
  // recomputed; stale, changed and moved set.
  void Init(TVertex position, TVertex rotation);
  void GetViewDir();

  // Updates the frustum first (mask 31, unnormalised) when the options ask
  // for frustum culling or flares are on, then rotates by −x, −y, −z and
  // translates by −position.
  virtual void GLRender(CRenderInfo* info);
  virtual void GLRenderRotations(CRenderInfo* info);
  virtual void GLInvertedRender(CRenderInfo* info, qk::BOOLEAN withTranslation);
  virtual void GLRenderFaceToCamera(CRenderInfo* info, float distance);
  // A quad that covers the whole view, facing the camera just in front of
  // it (colour, blending and texturing are the caller's).
  virtual void GLRenderQuadInFrontOfCamera(CRenderInfo* info, CGLView* view);
  // M ← T(−position)·Rz(−z)·Ry(−y)·Rx(−x)·M (without T when withTranslation is 0).
  virtual void ApplyCameraOnMatrix(TMatrix* m, qk::BOOLEAN withTranslation);
  virtual void ApplyCameraOnLongMatrix(TLongMatrix* m, qk::BOOLEAN withTranslation);
  virtual TVertex ApplyCameraOnVertex(TVertex v);
  // A positional light is homogenised and transformed by the current
  // modelview matrix; a directional one is turned by the camera's rotations.
  virtual void ApplyCameraOnLightPosition(T4GLfloat* position);
  virtual void Move(TVertex offset);
  // Adds the angle; a result above 360 loses 360, below 0 gains 360 (once).
  virtual void RotateX(float angle);
  virtual void RotateY(float angle);
  // Rolls about the view axis, with the same rule.
  virtual void RotateZ(float angle);
  // X, then Y, then Z.
  virtual void RotateXYZ(float x, float y, float z);
  // A positive distance moves against the view direction.
  virtual void MoveForward(float distance);
  // A positive distance moves to the camera's right.
  virtual void Sidestep(float distance);
  virtual void GetCameraParameters(TVertex* position, TVertex* rotation);
  virtual void SetCameraParameters(TVertex position, TVertex rotation);
  // 1 once after a change (the flag is cleared), else 0.
  virtual qk::BOOLEAN CameraChanged();
  // Position, rotation, view direction and its stale flag only.
  virtual void CopyCamera(CCamera* target);
  // The selected planes from the current projection and modelview matrices.
  virtual void UpdateFrustum(std::uint32_t planeMask, qk::BOOLEAN normalize);
  virtual void InvalidateFrustum();
  virtual void UpdateFrustumIfItIsNecessary(std::uint32_t planeMask, qk::BOOLEAN normalize);
  // 0 when the sphere lies wholly outside one selected plane (touching from
  // outside counts as outside).
  virtual qk::BOOLEAN SphereInFrustum(std::uint32_t planeMask, TVertex centre, float radius);
  // 1 when the point is strictly inside every selected plane.
  virtual qk::BOOLEAN PointInFrustum(std::uint32_t planeMask, TVertex point);
  // 0 when every vertex lies outside one selected plane; 0 for no vertices.
  virtual qk::BOOLEAN VertexArrayInFrustum(std::uint32_t planeMask, const TVertex* vertices, std::uint32_t count);
  // 1 when the point lies behind what the depth buffer holds (the HP
  // occlusion test where the driver has it, else one depth value read back).
  virtual qk::BOOLEAN PointIsOccluded(TVertex point);
  // 1 when the light source is hidden; the visible share goes to *fraction
  // (1 when hidden or when only a yes or no is known). Occlusion queries
  // (ARB, then NV) where the scene group's resources belong to this
  // context and the options do not ask for read-back, then the HP test,
  // else one depth value. A query without a result after
  // kOcclusionQueryWaitMs counts as fully visible and is given up.
  virtual qk::BOOLEAN LightSourceIsOccluded(CRenderInfo info, TVertex lightPosition, float size, TVertex* quad,
                                            float* fraction);
  // Glows and flare chains of every light in view, by flareMode, with the
  // camera's transformation in the modelview matrix.
  virtual void GLRenderFlares(CRenderInfo info, CLight* lights, float flareDistance);
  // One sprite of texture 0 .. 6 (another binds none); the four corners are
  // scaled and moved in place.
  virtual void GLRenderFlare(std::uint32_t texture, TRGBA color, TVertex position, float size, TVertex* quad);
  // The seven textures from the library's pictures and the occlusion query.
  virtual void GLBuildFlaresResources();
  virtual void GLFreeFlaresResources();
  // Stores the scene group; builds the flare resources when flares are on.
  virtual void GLBuildRCResources(CGroup* sceneGroup);
  virtual void GLFreeRCResources();

  TVertex initialPosition;
  TVertex position;
  TVertex rotation;
  TVertex viewDir;
  qk::BOOLEAN viewDirStale;
  qk::BOOLEAN changed;
  qk::BOOLEAN moved;
  qk::BOOLEAN frustumValid;
  T4GLfloat frustumPlanes[kFrustumPlaneCount];
  std::uint32_t flareMode;
  std::uint32_t glowTexture;
  float flareAlpha;
  float flareScale;
  float lightSourceSize;
  CMaterial flareMaterials[kFlareMaterialCount];
  std::uint32_t occlusionQuery;
  CGroup* group;

 private:
  void MarkChanged();
  // Adds the angle to one rotation component by the wrap rule.
  void Turn(float* component, float angle);
};

}  // namespace glview
