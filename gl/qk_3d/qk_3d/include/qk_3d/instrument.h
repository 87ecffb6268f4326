// The 3D instrument: the base class of every instrument that draws an
// OpenGL scene (a scene root group, a GL view child with its own rendering
// context, lights, shadow volume, space, projection and state flags), the
// scene group class its groups are made of, and the visual root.
//
// Lifecycle: constructed -> InitInstrument (instrument lock, render-idle
// event, the shared render thread for the first instrument, scene root)
// -> section read -> CreatePeerWindow (the GL view, for an instrument that
// is not a 3D sub-instrument) -> running (render requests, picking,
// activation) -> PrepareForDone (no new requests, the pending one removed,
// render-idle awaited, GL resources freed) -> Done (the last one stops the
// render thread).
//
// Ownership: the instrument owns PGroupNode (and the tree below it),
// PGLView, PTextureManager, PShaderManager and PTimeStepTracker. A group
// does not own its instrument.
//
// Threads: everything here runs on the GUI thread except what the render
// thread does with a visual root (render.h): it reads the scene under the
// instrument's lock CS while it checks the effects and swaps, and draws
// the rest of a frame holding SelectCS. The GUI thread changes the scene
// under CS. State3D, FrameTime and FramesSwapped are read by both threads
// and are atomic; BackgroundColor is written and read under CS. Lock order: SelectCS, then RenderCS, then an
// instrument's CS.
//
// Errors: a missing GL view, rendering context or device context makes
// painting, size changes and picking do nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "glview/glmath.h"
#include "glview/glview.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "qk/types.h"
#include "qk_3de/values.h"
#include "qk_3dm/light.h"
#include "qk_core/communicator.h"
#include "qk_vinst/builtin.h"
#include "utilkit/list.h"
#include "views/vcore.h"
#include "w32/sync.h"

namespace glview {
class CEffectInfo;
class CMaterial;
class CTextureManager;
class CShaderManager;
}  // namespace glview

namespace qk_3d {

using qk::BOOLEAN;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

class C3DInstrument;
class C3DInstrumentGroup;
class C3DTimeStepTracker;

// --- Class options (bits of InstrumentOptions) -----------------------------------------
// Instruments of the class own other instruments (the container and panels).
inline constexpr DWORD ioOwnsInstruments = 1u << 1;
inline constexpr DWORD ioNoTabSelect = qk_vinst::ioNoTabSelect;  // 18
inline constexpr DWORD io3DInstrument = qk_vinst::ioThreeD;       // 24
inline constexpr DWORD io3DOrthoPanel = 1u << 25;
inline constexpr DWORD io3DPerspectivePanel = 1u << 26;
inline constexpr DWORD io3DSubInstrument = 1u << 27;
inline constexpr DWORD io3DClearLocationsOnShow = 1u << 28;

// --- State3D flags (bit numbers) ----------------------------------------------------------
inline constexpr DWORD s3RebuildResources = 0;
inline constexpr DWORD s3SubResourcesFreed = 1;
inline constexpr DWORD s3StretchSpace = 2;
inline constexpr DWORD s3SolvesMouseClicks = 3;
inline constexpr DWORD s3AllowsMaterials = 4;
inline constexpr DWORD s3DataViewer = 5;
inline constexpr DWORD s3Rendering = 6;
inline constexpr DWORD s3ViewportByRenderThread = 8;
inline constexpr DWORD s3PlanarWithVolumetric = 9;
inline constexpr DWORD s3SyncLockOnCollision = 10;
inline constexpr DWORD s3SyncLock = 11;
inline constexpr DWORD s3Printing = 12;
inline constexpr DWORD s3Closing = 13;
inline constexpr DWORD s3DisableLaunchRepaint = 14;
inline constexpr DWORD s3SolveMouseClicksGiven = 15;

// --- Owner kinds ----------------------------------------------------------------------------
inline constexpr DWORD okNone = 25000;
inline constexpr DWORD okOrthoPanel = 25;
inline constexpr DWORD okPerspectivePanel = 26;
inline constexpr DWORD okOther = 25001;

// --- Values of the view and its events ----------------------------------------------------------
// The framework value the GL view gets: it follows its owner's size.
inline constexpr std::uint32_t kGLViewMode = 12;
// The view option that asks for message kPaintNotifyMessage after a frame.
inline constexpr std::uint32_t kPaintNotifyOption = 1u << 13;
// Posted to the instrument's peer window after a frame.
inline constexpr qk::UINT kPaintNotifyMessage = 2049;
// Event kinds and codes read here.
inline constexpr std::uint32_t evMousePress = 0x10;
inline constexpr std::uint32_t evMouseRelease = 0x20;
inline constexpr std::uint32_t evMouseMask = 0xF0;
inline constexpr std::uint32_t evCommand = 0x4000;
inline constexpr std::uint32_t evTimerId = 0x20000;
inline constexpr std::uint32_t kLeftButton = 0x1;
// The compiler's command to an instrument it is about to replace.
inline constexpr std::uint32_t cmReplacing = 607;
// The animation timer's id.
inline constexpr std::uint32_t kAnimationTimerId = 610222;
// A move of more than this many pixels from the press picks again.
inline constexpr INT kPickMoveSlack = 1;
// The root group's passes: all four surface passes.
inline constexpr std::uint32_t kRootRenderPasses = 15;
// The instrument group's own glview option.
inline constexpr std::uint32_t goInstrumentGroup = 0;
// The group option that keeps a group itself from being drawn (kind 3 bits).
inline constexpr std::uint32_t gsNotDrawn = 8;
// The state bit (kind 3) the render thread sets on the groups of a scene
// it draws in passes (a frame with effects), cleared after the frame.
inline constexpr std::uint32_t gsRenderMark = 7;
// The option of a scene root that has volumetric shadows.
inline constexpr std::uint32_t goVolumetricShadows = 17;
// No method.
inline constexpr INT kNoMethod = -1;
// The first id of the 3D methods (GetIdOfName, Invoke) and the first
// description part of the 3D entries after the instrument's own (16).
inline constexpr DWORD kFirst3DMethod = 4096;
inline constexpr DWORD kFirst3DPart = 4096;

// --- Selection ------------------------------------------------------------------------------
// Room for a record (count, two depths, one name) of each of 1024 names
// under one pixel: a plug-in's names stacked along the pointer's ray (the
// data viewer's cursor slices seen in perspective) would otherwise fill a
// smaller buffer, and a full buffer picks nothing.
inline constexpr std::uint32_t kSelectBufferSize = 4096;
using TSelectBuffer = std::array<std::uint32_t, kSelectBufferSize>;
// Window depths of the selection buffer to floats.
inline constexpr float kSelectDepthScale = 2147483648.0f;

// Attribute words of the description items of the 3D entries.
inline constexpr std::uint64_t kAttrLoneValue = 1;
inline constexpr std::uint64_t kAttrDefined = 2;
inline constexpr std::uint64_t kAttrComponent = 0x480000;
inline constexpr std::uint64_t kAttrLastComponent = 0x480001;
inline constexpr std::uint64_t kAttrVertexComponent = 0x800000;
inline constexpr std::uint64_t kAttrLastVertexComponent = 0x800001;
inline constexpr std::uint64_t kAttrAliasCaption = 0x20000000;
inline constexpr std::uint64_t kAttrGroupName = 0x6000000;

// The selection passes of the run-time, instrument and group selection
// modes, and the longest instrument name a scene root takes.
inline constexpr std::uint32_t kRuntimePass = 4;
inline constexpr std::uint32_t kInstrumentPass = 6;
inline constexpr std::uint32_t kGroupPass = 5;
inline constexpr DWORD kRootNameHigh = 63;
// The texturing-enable bit of environment mapping.
inline constexpr DWORD kEnvironmentMappingBit = 1;

// The three unsigned components of a named-constant handle triple.
struct TCardVertex {
  DWORD x, y, z;
};

// The thirteen transformation components of a group, by index: the
// translation x, y, z; the rotation angle (degrees) and axis x, y, z; the
// rotation centre x, y, z; the scale x, y, z.
inline constexpr DWORD kComponents = 13;
inline constexpr DWORD ciTranslateX = 0;
inline constexpr DWORD ciRotateAngle = 3;
inline constexpr DWORD ciRotateAxisX = 4;
inline constexpr DWORD ciRotateCenterX = 7;
inline constexpr DWORD ciScaleX = 10;
// The initial values of an item's components.
inline constexpr std::array<double, kComponents> kInitComponents = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1};
// The "automatic" codes of an item's modes: the group keeps its own.
inline constexpr INT kAutomaticSelectionMode = 3;
inline constexpr INT kAutomaticBoundingBoxMode = 2;
// Kind bits of DisabledTransformations: evaluator translate, rotate,
// rotation centre, scale (0 .. 3); the same of the QCL set (4 .. 7).
inline constexpr DWORD kQCLDisabledShift = 4;

// One item of a "group" entry: the group it names and the expressions,
// initial values, switches and modes it gives that group.
// Ownership: the element owns Visibility (the instrument's FreeExpression)
// and its value objects (their Release); it does not own PGroup. A copy
// shares them: only one copy may be cleared.
class CExprListElem : public vlist::CListElem {
 public:
  CExprListElem();

  char Name[256] = {};
  INT NameConst = -1;
  INT RuntimeSelectionMode = kAutomaticSelectionMode;
  INT InstrumentSelectionMode = kAutomaticSelectionMode;
  INT GroupSelectionMode = kAutomaticSelectionMode;
  INT BoundingBoxMode = kAutomaticBoundingBoxMode;
  qk_expr::TExprTreeRecord* Visibility = nullptr;
  std::array<qk_3de::CValueObject*, kComponents> Values{};
  std::array<double, kComponents> InitValues = kInitComponents;
  std::array<INT, kComponents> InitConsts{};
  DWORD DisabledTransformations = 0;
  glview::CGroup* PGroup = nullptr;
};

// The handle table of an instrument's groups: a handle is a group's place
// in the pre-order walk of the scene root (0 the root itself). Built at
// its first use and kept until DisposeStructure.
// Threads: no lock; the threads that run the instrument's procedures.
class CGroupMapper {
 public:
  struct TEntry {
    const char* PName;
    glview::CGroup* PGroup;
  };
  virtual ~CGroupMapper() { DisposeStructure(); }
  virtual bool IsEmpty() const { return PEntries == nullptr; }
  virtual void CreateStructure(glview::CGroup* group);
  virtual void DisposeStructure();
  // The handle of the first group of the name, or kNoHandle.
  virtual DWORD GetHandleOfName(DWORD nameHigh, const char* name, glview::CGroup* group);
  // The group of a handle; null above LastHandle.
  virtual glview::CGroup* GetGroupAddress(DWORD handle, glview::CGroup* group);

  static constexpr DWORD kNoHandle = 0xFFFFFFFFu;
  DWORD LastHandle = 0;
  TEntry* PEntries = nullptr;
};

// What a frame keeps beside the scene library's render information (its
// RendererData1 points to it while the frame is drawn).
struct TFrameData {
  C3DInstrument* Instrument = nullptr;
  glview::CGroup* SceneRoot = nullptr;
  INT EnabledLights = 0;
  bool LightInFrustum = false;
  // The instrument whose resources are freed (null: the whole scene).
  C3DInstrument* ToFree = nullptr;
  // The two words a container hands to every pass of its frame (0 unless
  // a derived container set them).
  std::uint32_t RenderWord1 = 0;
  std::uint32_t RenderWord2 = 0;
};

class C3DInstrument : public qk_vinst::CNodeInstrument {
 public:
  C3DInstrument();
  ~C3DInstrument() override;
  C3DInstrument(const C3DInstrument&) = delete;
  C3DInstrument& operator=(const C3DInstrument&) = delete;

  // --- Inherited operations it overrides ------------------------------------------------------
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  qk::BOOL CreatePeerWindow() override;
  void DeletePeerWindow() override;
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Show() override;
  void Hide() override;
  void SetVisible(bool visible) override;
  void NewRect(const view::TRect& rect) override;
  void InvalidateRect(const view::TRect& rect) override;
  void InvalidateView() override;
  void PaintView() override;
  void Render(vgr::TImage* image, std::int32_t x, std::int32_t y) override;
  void InitInstrument() override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Finalize(bool failure) override;
  void ISetVOwner(qk_vinst::CInstrument* owner) override;
  // Registered with its owner: the peer window and the GL view.
  void InstrumentRegistered() override;
  // The events "On3DMouseClick#s" and "OnAnimationTimer#" and the 3D
  // methods (methods.cpp): ids from 4096; Invoke answers false with an
  // empty message for an id that names no method.
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // The 3D entries to the inspector and the source writer (describe.cpp):
  // the instrument's own section (16), the location (4097) and the lights
  // (4106 .. 4114).
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;

  // --- Its own operations, in order --------------------------------------------------------
  virtual void PrepareForDone();
  virtual void InstrumentGLFreeRCResources();
  virtual void InstrumentGLFreeRCBitmapResources();
  virtual void Create3DInterior();
  virtual void Done3DInterior();
  virtual C3DInstrumentGroup* CreateGroupNode();
  virtual glview::CGroup* CreateGroup();
  virtual void BackupRect();
  virtual void RestoreRect();
  virtual void SetSlices(INT slices, INT detailSlices);
  virtual void SetLevelOfDetails(float level);
  virtual glview::CTextureManager* GetPTextureManager();
  virtual glview::CShaderManager* GetPShaderManager();
  // Hooks of the groups; empty here.
  virtual void GLSolveEffect(glview::CGroup* group, glview::CEffectInfo* effectInfo);
  virtual void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group);
  virtual void GLFreeRCResources(glview::CRenderInfo* info);
  virtual void GLRender(glview::CRenderInfo* info, glview::CGroup* group);
  virtual void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                                     glview::CShadowVolume** volumes, glview::CGroup* group);
  // Picking (GUI thread, painting.cpp).
  virtual void GLProcessSelection(vcore::TEvent* event);
  virtual void GLProcessHits(vcore::TEvent* event, INT hits, TSelectBuffer* buffer);
  // One selection pass of the scene in a render mode at the event's
  // position into buffer (the caller holds SelectCS; no context current
  // afterwards): the hits, 0 without a view, window or context.
  INT GLSelectionPass(vcore::TEvent* event, std::uint32_t mode, TSelectBuffer& buffer);
  virtual void GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB);
  virtual bool GLIsValidName(DWORD name);
  // Mapped expressions and materials; what the section's readers build.
  virtual bool ConnectExprListToGroups(DWORD errHigh, char* errBuf);
  virtual void EvaluateExprList();
  virtual void CreateGroups();
  virtual void DisposeGroups();
  virtual bool CopyMatListToMaterials(DWORD errHigh, char* errBuf);
  virtual glview::CMaterial* FindMaterial(DWORD high, char* name);
  virtual qk_3dm::CMaterialInfo* GetMaterialInfo();
  virtual bool FinalizeReadSelf(DWORD errHigh, char* errBuf);
  virtual void ClearExprListElem(CExprListElem* element, bool reinit);
  virtual void ClearMatListElem(qk_3dm::CMatListElem* element, bool reinit);
  // The number of enabled lights and the scene root into the render
  // information; called once a frame.
  virtual void UpdateRenderInfo(glview::CRenderInfo* info);

  // --- The 3D entries of the section (section.cpp) -----------------------------------------------
  // Whether word is a 3D keyword this instrument takes (its id in id).
  bool Is3DSystemKeyword(DWORD high, const char* word, DWORD& id);
  // The rest of the entry of id through its ";"; false ends the section
  // with the message in errBuf (stepped-over faults are compile errors).
  bool Read3DSystemKeyword(DWORD errHigh, char* errBuf, DWORD id);
  void ReadFinalized() override;
  // "= x, y, z ;", "= a, b, c, d ;": faults of a step are stepped over to
  // the next ";" (false only when the text ends first).
  bool ReadEquVertex(DWORD errHigh, char* errBuf, glview::TVertex& v);
  bool ReadEquVertexCHandle(DWORD errHigh, char* errBuf, glview::TVertex& v, TCardVertex& handles);
  bool ReadEquRGBA(DWORD errHigh, char* errBuf, glview::TRGBA& v);
  // Description items of the 3D values: reals with 6 significant digits.
  void DescribeKeywordEquGLReal(qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* keyword,
                                DWORD hintHigh, const char* hint, bool defined, double value, DWORD handle);
  void DescribeKeywordEquGLRealIAttr(qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* keyword,
                                     DWORD hintHigh, const char* hint, bool defined, std::uint64_t attributes,
                                     double value, DWORD handle);
  void DescribeKeywordEquEditPane(qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* keyword,
                                  DWORD hintHigh, const char* hint, DWORD valueHigh, const char* value,
                                  bool defined, view::CView* pane);
  void DescribeKeywordEquVertex(qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* keyword,
                                DWORD hintHigh, const char* hint, bool defined, const glview::TVertex& vertex,
                                const TCardVertex& handles);
  // "keyword = n1, n2, ..." with the components labelled (the last one
  // marked last), numbers as the describing helpers write them.
  void DescribeKeywordEquComponents(qk_desc::CPropertiesEnumerator* e, const char* keyword, const char* hint,
                                    bool defined, const float* values, const char* const* labels, int count);
  // "keyword = angle, x, y, z" and "keyword = x, y, z" (always defined),
  // their components labelled as the location and rotation entries are.
  void DescribeAngleAxis(qk_desc::CPropertiesEnumerator* e, const char* keyword, const char* hint, bool defined,
                         float angle, const glview::TVertex& axis);
  void DescribeXYZ(qk_desc::CPropertiesEnumerator* e, const char* keyword, const char* hint, const glview::TVertex& v);
  // The group section (one item sub-section per scene group, the cursor
  // set for each), the group item under the cursor and one of its
  // transform blocks (0 translate, 1 rotate, 2 rotate_center, 3 scale).
  void DescribeGroups(qk_desc::CPropertiesEnumerator* e);
  void DescribeGroupItem(qk_desc::CPropertiesEnumerator* e);
  void DescribeTransformBlock(DWORD block, qk_desc::CPropertiesEnumerator* e);
  // The material section: one item with its edit pane per material of
  // GetMaterialInfo, defined when the material list names it.
  void DescribeMaterials(qk_desc::CPropertiesEnumerator* e);
  // A number of a 3D value as the describing helpers write it.
  void GLRealText(double value, DWORD handle, DWORD high, char* text);

  // --- Helpers ----------------------------------------------------------------------------------
  void InitializeData(bool reinit);
  bool Has3DState(DWORD flag) const { return (State3D.load() >> flag) & 1u; }
  void Set3DState(DWORD flag) { State3D.fetch_or(1u << flag); }
  void Clear3DState(DWORD flag) { State3D.fetch_and(~(1u << flag)); }
  bool HasClassOption(DWORD option) const { return (InstrumentOptions & option) != 0; }
  bool IsPerspectivePanel() const { return HasClassOption(io3DPerspectivePanel); }
  // The camera of a perspective panel (the panel class sets it); null
  // for every other instrument.
  glview::CCamera* PanelCamera = nullptr;
  // The culling mode of a perspective panel (0 "view_frustum", 1 "none").
  DWORD CullingMode = 0;

  // --- Fields, in order ---------------------------------------------------------------------------
  vlist::CList ExprList;
  glview::CGroup* PGroupNode = nullptr;
  // The description cursor: the group whose item the inspector or the
  // source writer is describing, and its group item (null without one).
  glview::CGroup* DescribedGroup = nullptr;
  CExprListElem* DescribedItem = nullptr;
  CGroupMapper GroupMapper;
  vlist::CList MatList;
  glview::CTextureManager* PTextureManager = nullptr;
  glview::CShaderManager* PShaderManager = nullptr;
  qk_3dm::CInstrumentLight Light;
  glview::CShadowVolume ShadowVolume;
  glview::CGLView* PGLView = nullptr;
  BYTE DepthBits = 0;
  BYTE AccumBits = 0;
  BYTE StencilBits = 0;
  glview::TVertex DefaultSpace{50, 50, 50};
  glview::TVertex Space{50, 50, 50};
  TCardVertex SpaceHandles{qk_vinst::kLiteralConst, qk_vinst::kLiteralConst, qk_vinst::kLiteralConst};
  glview::TVertex Origin{0, 0, 0};
  TCardVertex OriginHandles{qk_vinst::kLiteralConst, qk_vinst::kLiteralConst, qk_vinst::kLiteralConst};
  glview::TRGB BackgroundColor{0, 0, 0};  // written under CS
  INT Slices = 0;
  INT DetailSlices = 0;
  float LevelOfDetails = 0;
  DWORD Projection = glview::kProjectionOrthographic;
  float ViewAngle = 0;
  float EyeDistanceFactor = 0;
  std::atomic<DWORD> State3D{0};
  w32::CRITICAL_SECTION CS{};
  w32::HANDLE RenderIdleEvent = nullptr;
  DWORD OwnerKind = okNone;
  view::TRect BackupRectangle{0, 0, 0, 0};
  void* PInspectorDescription = nullptr;
  void* PInspectorItem = nullptr;
  std::atomic<double> FrameTime{0.0};
  // Frames the render thread swapped into the view's window, each counted
  // once its paint has been handed to the GUI thread.
  std::atomic<std::uint32_t> FramesSwapped{0};
  INT MouseDownX = 0;
  INT MouseDownY = 0;
  C3DTimeStepTracker* PTimeStepTracker = nullptr;
  // Inside a 3D container (GUI thread). An instrument of a class that set
  // JoinsContainerScene joins the container's scene when the container
  // registers it: it becomes a sub-instrument (io3DSubInstrument) without
  // a GL view of its own, its scene root a group of the container's
  // scene, drawn and picked in the container's frames; false for an
  // instrument that keeps its own view. LeaveContainerScene undoes it: the
  // instrument's resources are freed in the container's context and its
  // root leaves the scene under SelectCS, so no frame sees it half gone;
  // nothing for an instrument that is not a sub-instrument.
  bool JoinContainerScene(C3DInstrument* container);
  void LeaveContainerScene();
  // Set by the constructors of the classes whose instruments draw inside
  // a 3D container's scene.
  bool JoinsContainerScene = false;
  INT OnAnimationTimerProc = kNoMethod;
  BYTE AnimationTimerRunning = 0;
  INT On3DMouseClickProc = kNoMethod;
  // The window context of the GL view, taken on the GUI thread (window
  // contexts are the GUI thread's to take) and used by the render thread:
  // renewed under SelectCS when the view's size changes, given back in
  // Done3DInterior.
  w32::HDC ViewDC = nullptr;

 private:
  // Takes (or renews) ViewDC for the GL view's window; under SelectCS.
  void RenewViewDC();
  void ReleaseViewDC();
  // The methods' parts (methods.cpp): the group a variant names (null for
  // none), one method of the table, a QCL kind written on the path the
  // synchronization mode and the group's render mark choose, and the
  // group's own matrix from an array argument.
  glview::CGroup* MethodGroup(DWORD variant, const qk_def::TValue* arguments);
  bool RunMethod(DWORD index, qk_def::TValue* arguments, qk_def::TValue* result, DWORD errHigh, char* errText);
  void WriteTransformation(glview::CGroup* group, DWORD first, const float* values, DWORD count, DWORD pendingBit);
  void SetGroupMatrix(glview::CGroup* group, const qk_def::TValue& matrix);
  // The GL view's size into the OpenGL viewport now, on this thread.
  void ApplyViewport();
  // Draws one frame for printing by the print method (PaintView).
  void PrintFrame();
  void CopyBitmapToFramework(w32::HDC source, std::int32_t width, std::int32_t height);
  // The scene roots of sub-instruments that are still groups of this
  // instrument's scene leave it (Done: the scene is ended with its own
  // groups only).
  void ReleaseSceneMembers();
  bool inDone_ = false;
};

// The scene group of a 3D instrument: forwards the scene library's hooks
// to the instrument that owns it, and carries the instrument's orthographic
// rotation on the root.
class C3DInstrumentGroup : public glview::CGroup {
 public:
  C3DInstrumentGroup();

  void GLSolveEffect(glview::CEffectInfo* effectInfo) override;
  void GLRender(glview::CRenderInfo* info) override;
  void GLBuildRCResources(glview::CRenderInfo* info) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes) override;
  void GLProcessMousePick(vcore::TEvent* event, std::uint32_t pickName, float a, float b) override;

  C3DInstrument* OwnerInstrument() const { return static_cast<C3DInstrument*>(Owner); }

  float OrthoRotateAngle = 0;
  glview::TVertex OrthoRotateAxis{0, 1, 0};
};

// The last pick name of the nearest hit record (the smaller of its two
// depths; of equally near records the first), its depths in nearest and
// farthest; 0 without one.
DWORD NearestPickName(INT hits, const TSelectBuffer& buffer, float& nearest, float& farthest);

// The instrument whose GL view draws the given one: itself unless it is a
// 3D sub-instrument, else the outermost 3D instrument of its owner chain.
C3DInstrument* GetP3DVisualRoot(C3DInstrument* instrument);

// The 3D instruments past InitInstrument and not yet Done (GUI thread).
extern DWORD Counter3DInstruments;

}  // namespace qk_3d
