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
// needs the rendering context current. The bit sets are shared words
// (utilkit::TSharedBits): the render thread marks the nodes it culls and the frames
// it draws in passes while the GUI thread switches options, each change a
// single atomic operation on its bits. Links are plain words.
// Errors: transforming a node that was never given a lock is a programming
// error: it is reported as a failed assertion on the debug output and the
// node's transformations are not read.
#pragma once

#include <cstdint>

#include "glview/bbox.h"
#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "glview/shadowvolume.h"
#include "glviewext/glviewext.h"
#include "qk/types.h"
#include "utilkit/shared_bits.h"
#include "views/vcore.h"
#include "w32/sync.h"

namespace glview {

class CEffectInfo;
class CShadowVolume;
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
inline constexpr std::uint32_t goFlatPoints = 7;
inline constexpr std::uint32_t goFlatLines = 8;
inline constexpr std::uint32_t goFlatFilled = 9;
inline constexpr std::uint32_t goSmoothFilled = 10;
inline constexpr std::uint32_t goBoxLines = 11;   // bounding box as lines in the lines pass
inline constexpr std::uint32_t goBoxSolid = 12;   // bounding box solid in the transparent pass
inline constexpr std::uint32_t goMirror = 13;
inline constexpr std::uint32_t goShadowReceiver = 14;
inline constexpr std::uint32_t goNoOption15Passes = 15;
inline constexpr std::uint32_t goOverride = 16;   // overrides hiding and the exclusions of render options 8, 9, 15
inline constexpr std::uint32_t goCastsNoShadow = 18;
// In selection pass 4, 6 or 5, the bounding_box mode draws the box instead of the node.
inline constexpr std::uint32_t goBoxPickPass4 = 21;
inline constexpr std::uint32_t goBoxPickPass6 = 22;
inline constexpr std::uint32_t goBoxPickPass5 = 23;
// StateBits read here: bit 1 (tangent attributes at fixed locations),
// bit 8 (neither transformed nor drawn; the children are).
inline constexpr std::uint32_t gsFixedTangentAttributes = 1;
inline constexpr std::uint32_t gsSkipped = 8;
// Bit-set kinds of BitsTree and TestBitsTree.
inline constexpr std::uint32_t bkDEO = 0;
inline constexpr std::uint32_t bkOptions = 1;
inline constexpr std::uint32_t bkRenderPasses = 2;
inline constexpr std::uint32_t bkState = 3;
inline constexpr std::uint32_t bkTexturingEnables = 4;
inline constexpr std::uint32_t bkTexturesPresent = 5;
// Selection modes (the codes of the selection keyword tables).
inline constexpr std::uint32_t smNormal = 0;
inline constexpr std::uint32_t smBoundingBox = 1;
inline constexpr std::uint32_t smSkip = 2;
// The shader id of the bump-map shader in the root's shader manager.
inline constexpr std::uint32_t kBumpShaderId = 4;


// PendingMask: bits 0 .. 12 take one value each (x, y, z of Translation,
// RotationAngle, x, y, z of RotationAxis, RotationCenter and Scale); the
// QCL set and the matrix take one bit each.
inline constexpr std::uint32_t pendQCLTranslation = 13;
inline constexpr std::uint32_t pendQCLRotation = 14;  // angle and axis
inline constexpr std::uint32_t pendQCLRotationCenter = 15;
inline constexpr std::uint32_t pendQCLScale = 16;
inline constexpr std::uint32_t pendMatrix = 17;
inline constexpr std::uint32_t kPendingBits = 18;

// The groups' pick names are this number and above. The names below it
// are the instruments' own, for the sub-objects they draw (the 3D
// instruments' names counter): the two never meet, so a hit on a group is
// never read as an instrument's sub-object, nor the other way round.
inline constexpr std::uint32_t kFirstGroupPickName = 0x80000000u;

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
  // The defaults, then InitData(true); the node takes its pick name.
  CGroup();
  // A copy has every field of the original, links included, and a pick
  // name of its own; assignment keeps the node's own pick name.
  CGroup(const CGroup&) = default;
  CGroup& operator=(const CGroup&) = default;
  virtual ~CGroup();

  // --- Operations in slot order ----------------------------------------------------
  // Name (cut at 255 characters; high is the caller's buffer's highest
  // index), passes, lock and owner.
  virtual void Init(qk::DWORD nameHigh, const char* name, std::uint32_t renderPasses, w32::CRITICAL_SECTION* lock,
                    void* owner);
  // Disposes the children (each unlinks itself; one with option 3 stays
  // linked and is unlinked here), then, unless option 3 is set, leaves the
  // parent and is freed (option 2) or reset (InitData(false)); the pick
  // name is given back.
  virtual void Done();
  // Links child as the last child; a child that has a parent is left
  // alone, and registering the node with itself is refused.
  virtual void Register(CGroup* child);
  // Unlinks child; nothing when it is not a child.
  virtual void Forget(CGroup* child);
  // The node itself when its name matches exactly, else the first hit in
  // depth-first ring order; null when none.
  virtual CGroup* FindGroup(qk::DWORD nameHigh, const char* name);
  // The root.
  virtual CGroup* FindGroupNode();
  // The nearest node upwards (the node first) with option 1, else the root.
  virtual CGroup* FindFirstGroupNode();
  virtual CTextureManager* GetPTextureManager();
  virtual CShaderManager* GetPShaderManager();
  virtual void SetPMaterial(CMaterial* material);
  virtual CMaterial* GetPMaterial();
  // The material's name, or "default" without one.
  virtual glviewext::TStr255_ GetMaterialName();
  // Dissolves the tree below: each node without option 1 goes to the first
  // group node of its owner (when it has no parent), then every group node
  // leaves its parent. No node is freed.
  virtual void ForgetAllNodes();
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
  // Sets or clears one bit of the bit set of a kind (bkDEO, bkOptions,
  // bkState, bkTexturingEnables; other kinds change nothing) on the node
  // and its whole subtree.
  virtual void BitsTree(qk::BOOLEAN set, std::uint32_t kind, std::uint32_t bit);
  virtual void SetDEOBit(std::uint32_t bit);
  virtual void SetDEOBitHierarchy(std::uint32_t bit);
  virtual void ClearDEOBit(std::uint32_t bit);
  virtual void ClearDEOBitHierarchy(std::uint32_t bit);
  virtual void SetOptionsBit(std::uint32_t bit);
  virtual void SetOptionsBitHierarchy(std::uint32_t bit);
  virtual void ClearOptionsBit(std::uint32_t bit);
  virtual void ClearOptionsBitHierarchy(std::uint32_t bit);
  virtual void SetTexturingEnablesBit(std::uint32_t bit);
  virtual void SetTexturingEnablesBitHierarchy(std::uint32_t bit);
  virtual void ClearTexturingEnablesBit(std::uint32_t bit);
  virtual void ClearTexturingEnablesBitHierarchy(std::uint32_t bit);
  // The selection mode of pass 4, 5 or 6 (another pass changes nothing) on
  // the node and every descendant.
  virtual void SetSelectionModeHierarchy(std::uint32_t pass, std::uint32_t mode);
  virtual void SetBoundingBoxModeHierarchy(std::uint32_t mode);
  // Nothing here; subclasses register their mirrors and planar shadows.
  virtual void GLSolveEffect(CEffectInfo* effectInfo);
  // For the node and every descendant whose bit set of the kind meets the
  // mask: EffectInfo := effectInfo and those bits go into found. Kinds
  // above 5 only recurse.
  virtual void TestBitsTree(std::uint32_t* found, CEffectInfo* effectInfo, std::uint32_t kind, std::uint32_t mask);
  // TestBitsTree over the options with the mask; true when any was found.
  virtual qk::BOOLEAN IsEffectsInHierarchy(std::uint32_t* found, std::uint32_t mask, CEffectInfo* effectInfo);
  virtual void SetFog(std::uint32_t mode, TRGB color, float density, float start, float end);
  virtual void GetAggregateScale(TVertex* out);
  // 2D texturing on each unit enabled for the node that holds a texture on
  // the node or the root, off on the others (unit 0 left active).
  virtual void GLSetTexturingEnables();
  virtual void GLDisableTexturing();
  // Applies the location, both sets and the matrix to the current OpenGL
  // matrix under Lock, reads the result back into ModelviewMatrix and
  // decides option 6 (culled) by the bounding box when culling is on.
  virtual void ModelviewTransformations(CRenderInfo* info);
  // Transforms the node and decides whether it draws in the pass of info:
  // the effect, culling, hiding, pass and selection rules; fog, texturing
  // and shading set up when it does.
  virtual qk::BOOLEAN InitGL(CRenderInfo* info);
  // The standard state back, and the bounding box drawn by options 11/12.
  virtual void DoneGL(CRenderInfo* info);
  // Fog off when the node has fog.
  virtual void FinishGL(CRenderInfo* info);
  // Nothing here; subclasses draw.
  virtual void GLRender(CRenderInfo* info);
  // One pass over the subtree, each node inside a pushed matrix; a node
  // with state bit 8 neither transforms nor draws, its children are walked.
  virtual void GLRenderTree(CRenderInfo* info);
  virtual void GLRenderHierarchy(CRenderInfo* info);
  // The node drawn for the selection pass of info by its selection mode.
  virtual void GLSelectionRender(CRenderInfo* info);
  virtual void GLSelectionRenderTree(CRenderInfo* info);
  // Entry of a selection pass: sets render options 23 (by this node's
  // modes), 17 and 0 .. 3, then walks the subtree.
  virtual void GLSelectionRenderHierarchy(CRenderInfo* info);
  virtual qk::BOOLEAN RCResourcesConvenient(CRenderInfo* info);
  virtual qk::BOOLEAN RCHandleRCConvenient(CRenderInfo* info);
  // Records the context the resources belong to (a bump-map shader joins
  // them once shader programs are built).
  virtual void GLBuildRCResources(CRenderInfo* info);
  virtual void GLBuildRCResourcesTree(CRenderInfo* info);
  virtual void GLBuildRCResourcesHierarchy(CRenderInfo* info);
  // Forgets the context and the assigned shaders.
  virtual void GLFreeRCResources(CRenderInfo* info);
  // Frees the nodes of the owner filter of info (all without one).
  virtual void GLFreeRCResourcesTree(CRenderInfo* info);
  virtual void GLFreeRCResourcesHierarchy(CRenderInfo* info);
  // Nothing here; subclasses fill the shared volume or give one of their own.
  virtual void GLBuildSilhouetteData(CRenderInfo* info, CShadowVolume* volume, CShadowVolume** own);
  virtual void GLRenderSilhouetteShadowVolumeTree(CRenderInfo* info, CShadowVolume* volume);
  // Entry of a shadow-volume pass for one light.
  virtual void GLRenderSilhouetteShadowVolumeHierarchy(CRenderInfo* info, T4GLfloat lightPosition);
  virtual void AssignShader(void* shader, std::int32_t id);
  virtual void AssignShadowShader(void* shader, std::int32_t id);
  // Hands the assigned shader to the owner: an event of kind 0x2000, code
  // kEvShaderData, Data the shader and Info its id.
  virtual void SetShaderData();
  // Nothing here; subclasses react to a pick.
  virtual void GLProcessMousePick(vcore::TEvent* event, std::uint32_t pickName, float a, float b);
  virtual void GLProcessMousePickTree(vcore::TEvent* event, std::uint32_t pickName, float a, float b);
  virtual void GLProcessMousePickHierarchy(vcore::TEvent* event, std::uint32_t pickName, float a, float b);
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
  // Moves the node under the group of that name in the tree of root;
  // FALSE with "Nenalezena skupina <name>" in msg when there is none.
  virtual qk::BOOLEAN ReconnectGroup(qk::DWORD msgHigh, char* msg, CGroup* root, qk::DWORD nameHigh,
                                     const char* name);
  // Resets the data fields; full resets the location and base translation.
  virtual void InitData(qk::BOOLEAN full);

  // The node's selection name: loaded in selection passes and handed back
  // by the selection buffer; GroupOfPickName finds the node by it.
  std::uint32_t PickName();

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
  utilkit::TSharedBits DEOBits;
  utilkit::TSharedBits OptionsBits;
  std::uint32_t RenderPasses;
  utilkit::TSharedBits StateBits;
  utilkit::TSharedBits TexturingEnables;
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
  // The pick name: taken from the process's table when the node is made;
  // a copy starts without one and takes its own when first asked. Done and
  // the destructor give it back; a name given back is never handed out
  // again.
  class TPickName {
   public:
    TPickName() = default;
    TPickName(const TPickName&) {}
    TPickName& operator=(const TPickName&) { return *this; }
    ~TPickName() { GiveBack(); }
    std::uint32_t Get(CGroup* node);
    void GiveBack();

   private:
    std::uint32_t name_ = 0;
  };
  TPickName pickName_;
  // The fields of the two sets and the matrix copied into Pending.
  void CopyToPending();
};

// The live node of a pick name, or null (a name given back, or a number
// no node has). Any thread.
CGroup* GroupOfPickName(std::uint32_t name);

}  // namespace glview
