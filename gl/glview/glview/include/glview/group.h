// The node of the scene graph: a name, the expression and QCL sets of
// transformations, a free matrix, the location, the bit sets that switch
// transformations, options, passes and texturing, fog, an embedded
// bounding box, the shared material and managers, and the links of the
// tree (siblings form a ring; a node knows its last child).
//
// Ownership: a group owns its children; it does not own Material, the
// managers, Owner, Lock or EffectInfo. Copying copies every field, links
// included (shallow).
// Threads: the transformation and location fields are guarded by Lock,
// which the owner gives in Init and holds while writing them when a render
// thread may read them; ModelviewTransformations reads them under it and
// needs the rendering context current. Bit sets and links are plain words.
// Errors: transforming a node that was never given a lock is a programming
// error: it is reported as a failed assertion on the debug output and the
// node's transformations are not read.
#pragma once

#include <cstdint>

#include "glview/bbox.h"
#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "glviewext/glviewext.h"
#include "qk/types.h"
#include "w32/sync.h"

namespace glview {

class CEffectInfo;
class CMaterial;
class CRenderInfo;
class CShaderManager;
class CTextureManager;

// DEOBits: the switches of the transformations.
inline constexpr std::uint32_t deoTranslationOff = 0;
inline constexpr std::uint32_t deoRotationOff = 1;
inline constexpr std::uint32_t deoRotationCenterOff = 2;
inline constexpr std::uint32_t deoScaleOff = 3;
inline constexpr std::uint32_t deoQCLTranslationOff = 4;
inline constexpr std::uint32_t deoQCLRotationOff = 5;
inline constexpr std::uint32_t deoQCLRotationCenterOff = 6;
inline constexpr std::uint32_t deoQCLScaleOff = 7;
inline constexpr std::uint32_t deoMatrixOff = 8;
inline constexpr std::uint32_t deoTranslationEmpty = 9;
inline constexpr std::uint32_t deoRotationEmpty = 10;
inline constexpr std::uint32_t deoRotationCenterEmpty = 11;
inline constexpr std::uint32_t deoScaleEmpty = 12;
inline constexpr std::uint32_t deoQCLTranslationEmpty = 13;
inline constexpr std::uint32_t deoQCLRotationEmpty = 14;
inline constexpr std::uint32_t deoQCLRotationCenterEmpty = 15;
inline constexpr std::uint32_t deoQCLScaleEmpty = 16;
inline constexpr std::uint32_t deoNoLocation = 17;
inline constexpr std::uint32_t kDEODefault = (1u << deoMatrixOff) | (1u << deoNoLocation);
inline constexpr std::uint32_t kDEOExprMask = 0x0Fu;
inline constexpr std::uint32_t kDEOQCLMask = 0xF0u;

// OptionsBits.
inline constexpr std::uint32_t goGroupNode = 1;
inline constexpr std::uint32_t goHeapAllocated = 2;
inline constexpr std::uint32_t goDisposeChildrenOnly = 3;
inline constexpr std::uint32_t goHidden = 4;
inline constexpr std::uint32_t goNeverDrawn = 5;
inline constexpr std::uint32_t goCulled = 6;
inline constexpr std::uint32_t goSmoothFilled = 10;

// PendingMask: bits 0 .. 12 take one value each (x, y, z of Translation,
// RotationAngle, x, y, z of RotationAxis, RotationCenter and Scale); the
// QCL set and the matrix take one bit each.
inline constexpr std::uint32_t pendQCLTranslation = 13;
inline constexpr std::uint32_t pendQCLRotation = 14;  // angle and axis
inline constexpr std::uint32_t pendQCLRotationCenter = 15;
inline constexpr std::uint32_t pendQCLScale = 16;
inline constexpr std::uint32_t pendMatrix = 17;
inline constexpr std::uint32_t kPendingBits = 18;

// The fog colour of a new group.
extern TRGB fogcolor;

// The eleven fields of the two transformation sets and the matrix, as
// they wait in Pending.
struct TGroupTransformations {
  TVertex Translation;
  float RotationAngle;
  TVertex RotationAxis;
  TVertex RotationCenter;
  TVertex Scale;
  TVertex QCLTranslation;
  float QCLRotationAngle;
  TVertex QCLRotationAxis;
  TVertex QCLRotationCenter;
  TVertex QCLScale;
  TMatrix Matrix;
};

class CGroup {
 public:
  // The defaults, then InitData(true).
  CGroup();
  CGroup(const CGroup&) = default;
  CGroup& operator=(const CGroup&) = default;

  // Name (cut at 255 characters; high is the caller's buffer's highest
  // index), passes, lock and owner.
  virtual void Init(qk::DWORD nameHigh, const char* name, std::uint32_t renderPasses, w32::CRITICAL_SECTION* lock,
                    void* owner);
  // Links child as the last child; a child that has a parent is left
  // alone, and registering the node with itself is refused.
  virtual void Register(CGroup* child);
  // Unlinks child; nothing when it is not a child.
  virtual void Forget(CGroup* child);
  // The node itself when its name matches exactly, else the first hit in
  // depth-first ring order; null when none.
  virtual CGroup* FindGroup(qk::DWORD nameHigh, const char* name);
  virtual void SetDisabled(std::uint32_t mask);
  // DEOBits 0 .. 3 from the mask's bits 0 .. 3.
  virtual void SetDisabledExpr(std::uint32_t mask);
  // DEOBits 4 .. 7 from the mask's bits 4 .. 7.
  virtual void SetDisabledQCL(std::uint32_t mask);
  // DEOBits 9 .. 16 from the current values, compared exactly.
  virtual void SetEmpty();
  // UpdatePaintData on the node; true when anything changed.
  virtual qk::BOOLEAN UpdatePaintDataHierarchy();
  // Each field whose PendingMask bit is set takes its Pending value (bits
  // 0 .. 17 in order, under Lock when there is one) and changed becomes
  // true; then SetEmpty, then the same on every child.
  virtual void UpdatePaintData(qk::BOOLEAN* changed);
  virtual void GetAggregateScale(TVertex* out);
  // Applies the location, both sets and the matrix to the current OpenGL
  // matrix under Lock, reads the result back into ModelviewMatrix and
  // decides option 6 (culled) by the bounding box when culling is on.
  virtual void ModelviewTransformations(CRenderInfo* info);
  // The six location fields; with option 1 the location is switched on.
  virtual void SetLocation(TVertex position, float angle, TVertex axis, TVertex center, TVertex scale,
                           TVertex offset);
  virtual void GetLocation(TVertex* position, float* angle, TVertex* axis, TVertex* center, TVertex* scale,
                           TVertex* offset);
  virtual void SetLocationTree(TVertex position, float angle, TVertex axis, TVertex center, TVertex scale,
                               TVertex offset);
  virtual void SetLocationHierarchy(TVertex position, float angle, TVertex axis, TVertex center, TVertex scale,
                                    TVertex offset);
  // The location to its defaults and switched off.
  virtual void ClearLocation();
  virtual void ClearLocationTree();
  virtual void ClearLocationHierarchy();
  // Resets the data fields; full resets the location and base translation.
  virtual void InitData(qk::BOOLEAN full);

  glviewext::TStr255_ Name;
  TVertex Translation;
  float RotationAngle;
  TVertex RotationAxis;
  TVertex RotationCenter;
  TVertex Scale;
  TVertex QCLTranslation;
  float QCLRotationAngle;
  TVertex QCLRotationAxis;
  TVertex QCLRotationCenter;
  TVertex QCLScale;
  TMatrix Matrix;
  std::uint32_t PendingMask;
  TGroupTransformations Pending;
  TVertex LocationPosition;
  float LocationAngle;
  TVertex LocationAxis;
  TVertex LocationCenter;
  TVertex LocationScale;
  TVertex LocationOffset;
  TVertex BaseTranslation;
  TVertex BaseScale;
  TMatrix ModelviewMatrix;
  qk::BOOLEAN BoundingBoxRendered;
  CBoundingBox BoundingBox;
  CBoundingBoxTransformer* BoundingBoxTransformer;
  std::uint32_t DEOBits;
  std::uint32_t OptionsBits;
  std::uint32_t RenderPasses;
  std::uint32_t StateBits;
  std::uint32_t TexturingEnables;
  std::uint32_t TexturesPresent;
  w32::CRITICAL_SECTION* Lock;
  std::uint32_t FogMode;
  TRGB FogColor;
  float FogDensity;
  float FogStart;
  float FogEnd;
  CEffectInfo* EffectInfo;
  std::uint32_t SelectionMode4;
  std::uint32_t SelectionMode6;
  std::uint32_t SelectionMode5;
  CGroup* Parent;
  CGroup* Next;
  CGroup* LastChild;
  void* Owner;
  CTextureManager* TextureManager;
  CShaderManager* ShaderManager;
  CMaterial* Material;
  void* Shader;
  std::int32_t ShaderId;
  void* ShadowShader;
  std::int32_t ShadowShaderId;
  void* BumpShader;
  qk::BOOLEAN RCBuilt;
  void* RCHandle;
  std::uint32_t RCQualifier;

 private:
  // Calls visit on each child in ring order from the first while it
  // answers true.
  template <class F>
  void ForEachChild(F visit) {
    if (LastChild == nullptr) return;
    CGroup* c = LastChild;
    do {
      c = c->Next;
      if (!visit(c)) return;
    } while (c != LastChild);
  }
  bool Deo(std::uint32_t bit) const { return (DEOBits >> bit) & 1u; }
  void SetDeo(std::uint32_t bit, bool on);
  // The six location fields to their defaults.
  void DefaultLocation();
  // The fields of the two sets and the matrix copied into Pending.
  void CopyToPending();
};

}  // namespace glview
