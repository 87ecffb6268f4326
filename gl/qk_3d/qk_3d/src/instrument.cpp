// The 3D instrument's data and lifecycle: construction and its defaults,
// InitInstrument, the GL view (CreatePeerWindow, Create3DInterior), the
// visual owner, activation, the time-step tracker of mode "lock",
// PrepareForDone and Done; the scene group class and the visual root.
#include <string>
#include <vector>

#include <GL/gl.h>

#include "glview/glsettings.h"
#include "glview/imagecache.h"
#include "glview/shadercache.h"
#include "glviewext/glviewext.h"
#include "qk_3d/instrument.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_3d {

namespace {
// The instrument's name as the log's error line takes it, and the line's
// flag (stamped with the time).
constexpr DWORD kContextNameHigh = 63;
constexpr DWORD kContextLogFlag = 1;
}  // namespace

// Counts the instruments between InitInstrument and Done. The one that raises it from 0 starts the
// render thread if none runs, and the one that brings it back to 0 stops it, so the two changes
// must stay paired.
DWORD Counter3DInstruments = 0;

// --- The visual root ------------------------------------------------------------------------------

C3DInstrument* GetP3DVisualRoot(C3DInstrument* instrument) {
  // Null comes back as null, and an instrument that is not a sub-instrument is its own root,
  // whatever panel holds it.
  if (instrument == nullptr || !instrument->HasClassOption(io3DSubInstrument)) return instrument;
  // Starts at the instrument itself, so a sub-instrument whose owner is not a 3D instrument is
  // still given a root.
  C3DInstrument* root = instrument;
  // Each step goes one owner up; the chain of owners is finite.
  for (qk_vinst::CInstrument* owner = instrument->PVOwner; owner != nullptr && (owner->InstrumentOptions & io3DInstrument);
       owner = owner->PVOwner) {
    // The option bit alone does not prove the class, hence the checked cast. For a sub-instrument
    // A in a 3D panel B in a plain panel C, the walk takes B, stops at C for want of the bit and
    // returns B.
    auto* three = dynamic_cast<C3DInstrument*>(owner);
    if (three == nullptr) break;
    root = three;
  }
  return root;
}

// --- Construction -------------------------------------------------------------------------------

C3DInstrument::C3DInstrument() {
  InstrumentOptions |= ioNoTabSelect | io3DInstrument;
  // A new instrument starts as its own root. JoinContainerScene sets this bit later and
  // LeaveContainerScene or ReleaseSceneMembers clears it.
  InstrumentOptions &= ~io3DSubInstrument;
  DepthBits = glview::initDepthBits;
  // The store replaces the whole word: these three states are on and every other one, s3Closing
  // among them, is off.
  State3D.store((1u << s3RebuildResources) | (1u << s3StretchSpace) | (1u << s3ViewportByRenderThread));
  InitializeData(false);
}

C3DInstrument::~C3DInstrument() {
  // An instrument released without Done gives back what it holds.
  if (PGroupNode != nullptr) {
    // Done ends with PGroupNode null by way of InitializeData, so after a regular Done this branch
    // is skipped and the node is not released twice.
    PGroupNode->Done();
    PGroupNode = nullptr;
  }
}

// Serves both ends of the life: the constructor passes false to get the defaults as well, Done
// passes true to give back what is held and leave Space, colours and view settings as they are.
void C3DInstrument::InitializeData(bool reinit) {
  // The false leaves the element itself in place: the loop still reads its next pointer, and
  // DisposeList frees the elements afterwards. The material list below follows the same pattern.
  for (vlist::CListElem* e = ExprList.first; e != nullptr; e = e->next)
    ClearExprListElem(static_cast<CExprListElem*>(e), false);
  ExprList.DisposeList();
  for (vlist::CListElem* e = MatList.first; e != nullptr; e = e->next)
    ClearMatListElem(static_cast<qk_3dm::CMatListElem*>(e), false);
  MatList.DisposeList();
  if (PGroupNode != nullptr) {
    PGroupNode->Done();
    PGroupNode = nullptr;
  }
  OwnerKind = okNone;
  // The mapper resolves handles against the group tree released just above, so its entries go
  // together with the tree.
  GroupMapper.DisposeStructure();
  ShadowVolume.DisposeData();
  ShadowVolume.EventReceiver = this;
  PInspectorDescription = nullptr;
  PInspectorItem = nullptr;
  FrameTime.store(0.0);
  if (!reinit) {
    // Space holds half extents: 50 means a scene from -50 to 50, which GetSpace reports as 100.
    DefaultSpace = glview::TVertex{50, 50, 50};
    Space = DefaultSpace;
    // The lights take the space too, so this must follow the assignment of Space.
    Light.SetSpace(Space);
    SpaceHandles = {qk_vinst::kLiteralConst, qk_vinst::kLiteralConst, qk_vinst::kLiteralConst};
    Origin = glview::TVertex{0, 0, 0};
    OriginHandles = {qk_vinst::kLiteralConst, qk_vinst::kLiteralConst, qk_vinst::kLiteralConst};
    BackgroundColor = glview::TRGB{0, 0, 0};
    Slices = p3d_Slices;
    DetailSlices = p3d_DetailSlices;
    Projection = glview::kProjectionOrthographic;
    ViewAngle = p3d_ViewAngle;
    EyeDistanceFactor = p3d_EyeDistanceFactor;
  }
  // kNoMethod marks an event without a procedure; DescribeProcedures compares against it to tell
  // whether the event is implemented.
  OnAnimationTimerProc = kNoMethod;
  AnimationTimerRunning = 0;
  On3DMouseClickProc = kNoMethod;
}

void C3DInstrument::InitInstrument() {
  // Comes first because it fills the module settings that the next lines copy into the instrument.
  InitSettingsFromApplication(PCompiler);
  // The constructor took the module settings before the application's
  // were known; the section, read after this, may still change them.
  Slices = p3d_Slices;
  DetailSlices = p3d_DetailSlices;
  ViewAngle = p3d_ViewAngle;
  EyeDistanceFactor = p3d_EyeDistanceFactor;
  DepthBits = glview::initDepthBits;
  qk_vinst::CNodeInstrument::InitInstrument();
  // Manual reset and signalled from the start: a wait on it passes at once while no frame has
  // reset it, and one signal lets several waiters through. A non-null handle also tells Done that
  // this part of the initialisation ran and has to be undone.
  RenderIdleEvent = w32::CreateEventW(nullptr, qk::TRUE_, qk::TRUE_, nullptr);
  // The lock must exist before the group tree is given its address below and before other code can
  // enter it.
  w32::InitializeCriticalSection(&CS);
  // The counter rises for every instrument, whether or not a thread is started, since Done lowers
  // it for every one.
  if (Counter3DInstruments++ == 0 && RenderThread == nullptr) StartRenderThread();
  glviewext::Initialize3DSystem();
  // A node left from before is released first, or the new one would overwrite the last pointer to
  // it.
  if (PGroupNode != nullptr) {
    PGroupNode->Done();
    PGroupNode = nullptr;
  }
  C3DInstrumentGroup* root = CreateGroupNode();
  PGroupNode = root;
  // Without a root group the instrument stays usable but empty; the methods that need the tree
  // test PGroupNode for null.
  if (root == nullptr) return;
  root->SetOptionsBit(glview::goGroupNode);
  root->Init(0, "", kRootRenderPasses, &CS, this);
  // The box takes maximum before minimum on each axis. With the default Space of 50 it spans 50 to
  // -50 in x, y and z.
  root->BoundingBox.SetAABB(Space.x, -Space.x, Space.y, -Space.y, Space.z, -Space.z, Space);
  // The managers are taken as they stand at this moment, so a derived class has to set its own
  // before this call if the root group is to have them.
  root->TextureManager = PTextureManager;
  root->ShaderManager = PShaderManager;
}

// --- The GL view ----------------------------------------------------------------------------------

qk::BOOL C3DInstrument::CreatePeerWindow() {
  // A sub-instrument is drawn by its container's view and gets no window of its own.
  if (HasClassOption(io3DSubInstrument)) return qk::FALSE_;
  const qk::BOOL made = qk_vinst::CNodeInstrument::CreatePeerWindow();
  // Read before the attempts below, because they may change the view's window state.
  const bool kept = PGLView != nullptr && PGLView->KeptWindow != nullptr;
  // Create3DInterior makes the view and its window in one go. The other branch serves a view that
  // outlived its window, as after DeletePeerWindow, and takes a new device context for the new
  // window.
  if (PGLView == nullptr) Create3DInterior();
  else if (PGLView->GetHWnd() == nullptr && PGLView->CreatePeerWindow()) RenewViewDC();
  // A window that got no context: its reason goes to the log as the
  // instrument's error, and the GL view is hidden, so that the instrument
  // shows the reason in its place (PaintView). A window kept from an
  // earlier attachment made no new context.
  if (!kept && PGLView != nullptr && PGLView->HRC == nullptr && !PGLView->ContextMessage.empty() &&
      (PGLView->State & view::sfVisible) != 0) {
    // An error line, not a run-time error: the rest of the application
    // runs on.
    const std::string line = PGLView->ContextMessage + ", " + std::string(Name.Text, rtbase::StrLength(kContextNameHigh + 1, Name.Text));
    // The line reads as reason, comma, instrument name; the name is measured with a limit of 64
    // characters, so a text without an end mark inside its buffer is not overrun.
    qk_main::AddLogError(kContextLogFlag, DWORD(line.size()), line.c_str());
    // Hiding the view also ends the condition above, so the same reason is not logged again at the
    // next call while the view stays hidden.
    PGLView->State &= ~view::sfVisible;
  }
  return made;
}

void C3DInstrument::InstrumentRegistered() {
  qk_vinst::CNodeInstrument::InstrumentRegistered();
  // The section's switches again over the whole tree: groups made after
  // the section was read take them too.
  if (glview::CGroup* root = PGroupNode) {
    // The switches are spread in one direction: a bit set at the root is set in the whole tree,
    // but a clear one is not pushed down, so groups that set it for themselves keep it.
    if ((root->OptionsBits >> glview::goNoOption15Passes) & 1u)
      root->BitsTree(qk::TRUE_, glview::bkOptions, glview::goNoOption15Passes);
    if ((root->OptionsBits >> glview::goCastsNoShadow) & 1u)
      root->BitsTree(qk::TRUE_, glview::bkOptions, glview::goCastsNoShadow);
    // Works the other way round from the two above: it is the cleared enable bit that is carried
    // to all groups.
    if (!((root->TexturingEnables >> kEnvironmentMappingBit) & 1u))
      root->BitsTree(qk::FALSE_, glview::bkTexturingEnables, kEnvironmentMappingBit);
  }
  // The framework makes the windows of the views inside a panel on demand;
  // the GL view needs its window and context as soon as the instrument
  // has its place.
  if (!HasClassOption(io3DSubInstrument)) CreatePeerWindow();
}

void C3DInstrument::DeletePeerWindow() {
  if (PGLView != nullptr) {
    // The device context goes back while its window still exists, since ReleaseViewDC finds the
    // window through it. The view object stays and can be given a window again by
    // CreatePeerWindow.
    ReleaseViewDC();
    PGLView->DeletePeerWindow();
  }
  qk_vinst::CNodeInstrument::DeletePeerWindow();
}

void C3DInstrument::Create3DInterior() {
  // An existing view is kept, so a repeated call changes nothing.
  if (HasClassOption(io3DSubInstrument) || PGLView != nullptr) return;
  auto* glv = new glview::CGLView;
  PGLView = glv;
  // The view covers the whole instrument: its rectangle starts at 0, 0 and takes just the width
  // and height of Rect.
  glv->Init(view::TRect{0, 0, Rect.w, Rect.h});
  glv->Resize = kGLViewMode;
  if (IsVisible()) glv->State |= view::sfVisible;
  else glv->State &= ~view::sfVisible;
  glv->PrintMethod = p3d_PrintMethod;
  glv->DepthBits = DepthBits;
  glv->AccumBits = AccumBits;
  glv->StencilBits = StencilBits;
  glv->SceneSize = Space;
  {
    // The background colour is read under the instrument's lock so that a writer holding the lock
    // cannot change it halfway through the copy.
    w32::EnterCriticalSection(&CS);
    glv->ClearColor = BackgroundColor;
    w32::LeaveCriticalSection(&CS);
  }
  glv->Projection = Projection;
  glv->ViewAngle = ViewAngle;
  glv->EyeDistanceFactor = EyeDistanceFactor;
  glv->AspectFromScene = Has3DState(s3StretchSpace) ? 1 : 0;
  glv->EnableBlend = p3d_EnableBlend;
  glv->EnableLineSmooth = p3d_EnableLineSmooth;
  glv->EnablePolygonSmooth = p3d_EnablePolygonSmooth;
  // The view is handed the addresses of the same locks this code enters, so its work and the
  // closing steps here exclude each other.
  glv->RenderLock = &RenderCS;
  glv->SelectLock = &SelectCS;
  RegisterFirst(glv);
  // A device context is taken only for a window that was really made; otherwise ViewDC keeps its
  // state.
  if (glv->CreatePeerWindow()) RenewViewDC();
}

void C3DInstrument::Done3DInterior() {
  if (PGLView == nullptr) return;
  ReleaseViewDC();
  glview::CGLView* glv = PGLView;
  // SelectCS is entered before CS, the order kept throughout these methods; taking them the other
  // way round could deadlock two threads. Whoever holds either lock sees the view or null, and the
  // destruction below runs after both are left.
  EnterSelectCS();
  w32::EnterCriticalSection(&CS);
  PGLView = nullptr;
  w32::LeaveCriticalSection(&CS);
  LeaveSelectCS();
  glv->Done();
  delete glv;
}

void C3DInstrument::RenewViewDC() {
  EnterSelectCS();
  // ReleaseViewDC enters SelectCS a second time on this thread, which works because such a lock is
  // re-entrant. If there is no window, ViewDC is left null.
  ReleaseViewDC();
  if (PGLView != nullptr && PGLView->GetHWnd() != nullptr) ViewDC = w32::GetDC(PGLView->GetHWnd());
  LeaveSelectCS();
}

void C3DInstrument::ReleaseViewDC() {
  EnterSelectCS();
  if (ViewDC != nullptr) {
    // The window is recovered from the context itself, so the release does not depend on PGLView
    // still pointing at the view.
    w32::ReleaseDC(w32::WindowFromDC(ViewDC), ViewDC);
    ViewDC = nullptr;
  }
  LeaveSelectCS();
}

// --- Simple operations ------------------------------------------------------------------------------

C3DInstrumentGroup* C3DInstrument::CreateGroupNode() { return new C3DInstrumentGroup; }
// The same class as the root node, so a group made here also passes its drawing on to its owning
// instrument.
glview::CGroup* C3DInstrument::CreateGroup() { return new C3DInstrumentGroup; }

void C3DInstrument::BackupRect() { BackupRectangle = Rect; }

void C3DInstrument::RestoreRect() {
  // Rect is set before NewRect, which thus runs with the restored rectangle already in place.
  Rect = BackupRectangle;
  NewRect(BackupRectangle);
}

// Stores the numbers and nothing more: no repaint is asked for and no resource is rebuilt here.
void C3DInstrument::SetSlices(INT slices, INT detailSlices) {
  Slices = slices;
  DetailSlices = detailSlices;
}

void C3DInstrument::SetLevelOfDetails(float level) { LevelOfDetails = level; }

glview::CTextureManager* C3DInstrument::GetPTextureManager() {
  // A sub-instrument uses the textures of the scene it is drawn in, so the root is asked. The
  // result is null if the root has no manager, and the shader manager below is found in the same
  // way.
  C3DInstrument* root = GetP3DVisualRoot(this);
  return root != nullptr ? root->PTextureManager : nullptr;
}

glview::CShaderManager* C3DInstrument::GetPShaderManager() {
  C3DInstrument* root = GetP3DVisualRoot(this);
  return root != nullptr ? root->PShaderManager : nullptr;
}

// Empty defaults of the drawing hooks. C3DInstrumentGroup forwards the scene's calls to them, so a
// derived instrument draws by filling in the ones it needs.
void C3DInstrument::GLSolveEffect(glview::CGroup*, glview::CEffectInfo*) {}
void C3DInstrument::GLBuildRCResources(glview::CRenderInfo*, glview::CGroup*) {}
void C3DInstrument::GLFreeRCResources(glview::CRenderInfo*) {}
void C3DInstrument::GLRender(glview::CRenderInfo*, glview::CGroup*) {}
void C3DInstrument::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume*, glview::CShadowVolume**,
                                          glview::CGroup*) {}
void C3DInstrument::GLProcessMousePick(vcore::TEvent*, DWORD, float, float) {}
// With this default no pick name belongs to the instrument, and the group's GLProcessMousePick
// drops the pick before it reaches the hook.
bool C3DInstrument::GLIsValidName(DWORD) { return false; }
// Carries each listed material over to the instrument's material of the same name. It stops at the
// first name not found, and the materials handled before that keep their new content.
bool C3DInstrument::CopyMatListToMaterials(DWORD errHigh, char* errBuf) {
  for (vlist::CListElem* e = MatList.first; e != nullptr; e = e->next) {
    glview::CMaterial* source = static_cast<qk_3dm::CMatListElem*>(e)->Material;
    char name[glview::kMaterialNameMax + 1] = "";
    source->GetName(sizeof name - 1, name);
    glview::CMaterial* target = FindMaterial(sizeof name - 1, name);
    if (target == nullptr) {
      const std::string text = std::string(qk_3d_::_Material) + name + qk_3d_::_not_found_in_this_instrument;
      rtbase::StrAssign(errHigh, errBuf, DWORD(text.size()), text.c_str());
      return false;
    }
    // The target is filled in place, so groups that refer to it by pointer need no change.
    target->InjectContent(source, qk::TRUE_);
  }
  return true;
}

// With this default every name is unknown: CopyMatListToMaterials then succeeds for an empty list
// and fails for any other.
glview::CMaterial* C3DInstrument::FindMaterial(DWORD, char*) { return nullptr; }
qk_3dm::CMaterialInfo* C3DInstrument::GetMaterialInfo() { return nullptr; }

// Frees the entry's material, and the entry itself only on request, so that a caller walking the
// list can leave the entries to DisposeList.
void C3DInstrument::ClearMatListElem(qk_3dm::CMatListElem* element, bool freeElement) {
  if (element == nullptr) return;
  qk_3dm::FreeEntryMaterial(element);
  if (freeElement) rtbase::StorageFree(element);
}

void C3DInstrument::UpdateRenderInfo(glview::CRenderInfo* info) {
  // The cast is unchecked: RendererData1 must hold a TFrameData or be null, in which case there is
  // nothing to fill.
  auto* frame = static_cast<TFrameData*>(info->RendererData1);
  if (frame == nullptr) return;
  frame->EnabledLights = Light.GetNumEnabledLights();
  frame->SceneRoot = PGroupNode;
}

// --- Activation and the owner ------------------------------------------------------------------------

bool C3DInstrument::NeedsTiming() { return ExprList.first != nullptr; }

void C3DInstrument::Action(DWORD) {
  // Cleared before the early return, so an instrument without expressions also stops counting as
  // prepared.
  StateFlags &= ~qk_vinst::sfPrepared;
  if (ExprList.first == nullptr) return;
  EvaluateExprList();
  // The groups changed: a new picture.
  InvalidateView();
}

bool C3DInstrument::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  // The base goes first; if it fails, no tracker is registered.
  if (!qk_vinst::CNodeInstrument::Initialize(state, errHigh, errBuf)) return false;
  // One tracker per scene: only the root makes it, and the null test keeps a repeated Initialize
  // from making a second.
  if (Has3DState(s3SyncLock) && GetP3DVisualRoot(this) == this && PTimeStepTracker == nullptr &&
      PCompiler != nullptr) {
    PTimeStepTracker = new C3DTimeStepTracker;
    // The compiler is given the pointer while the instrument stays the owner; Finalize deletes it.
    PCompiler->RegisterTimeStepTracker(PTimeStepTracker);
  }
  return true;
}

void C3DInstrument::Finalize(bool failure) {
  if (PTimeStepTracker != nullptr) {
    // The compiler must drop its pointer before the object is deleted.
    if (PCompiler != nullptr) PCompiler->ForgetTimeStepTracker(PTimeStepTracker);
    delete PTimeStepTracker;
    PTimeStepTracker = nullptr;
  }
  qk_vinst::CNodeInstrument::Finalize(failure);
}

void C3DInstrument::ISetVOwner(qk_vinst::CInstrument* owner) {
  // The root is looked up while the old owner is still in place, so the wait is for the scene the
  // instrument is leaving.
  C3DInstrument* root = GetP3DVisualRoot(this);
  if (root != nullptr && root->RenderIdleEvent != nullptr) w32::WaitForSingleObject(root->RenderIdleEvent, w32::INFINITE);
  // A null owner leaves OwnerKind as it was. An instrument taken out of an orthographic panel and
  // put into a perspective one later is thus still recognised as having changed kind.
  if (owner != nullptr) {
    const bool clear = PGroupNode != nullptr;
    // The location hierarchy is cleared only when the kind of panel changes: orthographic to
    // perspective clears it, orthographic to orthographic keeps it, and so does a first placement
    // from okNone.
    if (owner->InstrumentOptions & io3DPerspectivePanel) {
      if (OwnerKind == okOrthoPanel && clear) PGroupNode->ClearLocationHierarchy();
      OwnerKind = okPerspectivePanel;
    } else if (owner->InstrumentOptions & io3DOrthoPanel) {
      if (OwnerKind == okPerspectivePanel && clear) PGroupNode->ClearLocationHierarchy();
      OwnerKind = okOrthoPanel;
    } else {
      if ((OwnerKind == okOrthoPanel || OwnerKind == okPerspectivePanel) && clear) PGroupNode->ClearLocationHierarchy();
      OwnerKind = okOther;
    }
  }
  qk_vinst::CNodeInstrument::ISetVOwner(owner);
}

// --- Closing ------------------------------------------------------------------------------------------

void C3DInstrument::PrepareForDone() {
  // Set before anything else; Done reads this state and does not repeat the preparation.
  Set3DState(s3Closing);
  if (RenderCS.impl != nullptr) {
    w32::EnterCriticalSection(&RenderCS);
    CRenderListElem* found = nullptr;
    for (vlist::CListElem* e = RenderList.first; e != nullptr; e = e->next)
      if (static_cast<CRenderListElem*>(e)->Instrument == this) {
        found = static_cast<CRenderListElem*>(e);
        break;
      }
    if (found != nullptr) {
      // Remove takes out the list's current element, so current has to be pointed at the entry
      // first.
      RenderList.current = found;
      RenderList.Remove();
      rtbase::StorageFree(found);
    }
    w32::LeaveCriticalSection(&RenderCS);
  }
  C3DInstrument* root = GetP3DVisualRoot(this);
  // The wait follows the removal from the render list and the release of RenderCS: a frame under
  // way can finish, even if it needs that lock, and the entry is no longer there to start another.
  if (root != nullptr && root->RenderIdleEvent != nullptr) w32::WaitForSingleObject(root->RenderIdleEvent, w32::INFINITE);
  // A sub-instrument leaves the scene it draws in together with its
  // resources; the scene goes on without it.
  if (HasClassOption(io3DSubInstrument)) LeaveContainerScene();
  else InstrumentGLFreeRCResources();
}

// --- Inside a container's scene -------------------------------------------------------------------

bool C3DInstrument::JoinContainerScene(C3DInstrument* container) {
  // Refuses an instrument that does not opt in, itself as container, a missing tree on either
  // side, and one that has already joined; nothing has been changed at that point.
  if (!JoinsContainerScene || container == nullptr || container == this || PGroupNode == nullptr ||
      container->PGroupNode == nullptr || HasClassOption(io3DSubInstrument))
    return false;
  // A view made before the instrument had its place goes: the container's
  // view draws it from now on.
  Done3DInterior();
  EnterSelectCS();
  // Must precede the root lookup below: without this bit GetP3DVisualRoot would return this
  // instrument instead of the container's root.
  InstrumentOptions |= io3DSubInstrument;
  w32::EnterCriticalSection(&container->CS);
  // The container's tree links the node, but this instrument goes on holding it in PGroupNode.
  // That is why ReleaseSceneMembers unlinks such nodes before a container's tree is released.
  container->PGroupNode->Register(PGroupNode);
  w32::LeaveCriticalSection(&container->CS);
  C3DInstrument* root = GetP3DVisualRoot(this);
  // The next frame builds what the new groups need.
  if (root != nullptr) root->Set3DState(s3SubResourcesFreed);
  LeaveSelectCS();
  // The repaint is asked for after SelectCS is left.
  if (root != nullptr && root != this) root->InvalidateView();
  return true;
}

void C3DInstrument::LeaveContainerScene() {
  if (!HasClassOption(io3DSubInstrument)) return;
  // Looked up before the sub-instrument bit is cleared, since afterwards the instrument would
  // count as its own root.
  C3DInstrument* root = GetP3DVisualRoot(this);
  // Holding SelectCS, the resources are freed on this thread and no frame
  // runs until the root has left.
  EnterSelectCS();
  InstrumentGLFreeRCResources();
  if (PGroupNode != nullptr && PGroupNode->Parent != nullptr) {
    // The tree being changed belongs to the root, so it is the root's lock that is taken, if the
    // root is another instrument.
    w32::CRITICAL_SECTION* lock = root != nullptr && root != this ? &root->CS : nullptr;
    if (lock != nullptr) w32::EnterCriticalSection(lock);
    PGroupNode->Parent->Forget(PGroupNode);
    if (lock != nullptr) w32::LeaveCriticalSection(lock);
  }
  InstrumentOptions &= ~io3DSubInstrument;
  LeaveSelectCS();
  if (root != nullptr && root != this) root->InvalidateView();
}

void C3DInstrument::ReleaseSceneMembers() {
  // Children form a ring reached by its last member: for A, B, C, LastChild is C and its Next is
  // A. The loop steps before it looks, so it visits A, B, C and ends at C.
  if (PGroupNode == nullptr || PGroupNode->LastChild == nullptr) return;
  std::vector<glview::CGroup*> members;
  glview::CGroup* child = PGroupNode->LastChild;
  do {
    child = child->Next;
    auto* owner = static_cast<C3DInstrument*>(child->Owner);
    // A member is the root node of another instrument; groups this instrument made for itself fail
    // the test and stay. They are collected first because Forget relinks the ring being walked.
    if (owner != nullptr && owner != this && owner->PGroupNode == child) members.push_back(child);
  } while (child != PGroupNode->LastChild);
  EnterSelectCS();
  for (glview::CGroup* member : members) {
    PGroupNode->Forget(member);
    static_cast<C3DInstrument*>(member->Owner)->InstrumentOptions &= ~io3DSubInstrument;
  }
  LeaveSelectCS();
}

void C3DInstrument::Done() {
  // Keeps a call that comes back here during closing from running the steps twice.
  if (inDone_) return;
  // Closing code that did not prepare: the same steps first.
  if (RenderIdleEvent != nullptr && !Has3DState(s3Closing)) PrepareForDone();
  inDone_ = true;
  // The entries waiting for a mouse release hold a bare pointer to this instrument.
  if (PMouseUpManager != nullptr) PMouseUpManager->ForgetInstrument(this);
  if (AnimationTimerRunning) {
    view::ForgetTimerId(this, kAnimationTimerId);
    AnimationTimerRunning = 0;
  }
  // Has to come before InitializeData releases the tree, so that nodes still held by other
  // instruments are no longer linked into it.
  ReleaseSceneMembers();
  // Needs CS, which is deleted a few lines below.
  Done3DInterior();
  if (RenderIdleEvent != nullptr) {
    // Inside the test of RenderIdleEvent, so an instrument that never ran InitInstrument does not
    // lower the counter.
    if (Counter3DInstruments > 0 && --Counter3DInstruments == 0 && RenderThread != nullptr) StopRenderThread();
    w32::CloseHandle(RenderIdleEvent);
    RenderIdleEvent = nullptr;
    w32::DeleteCriticalSection(&CS);
  }
  InitializeData(true);
  // The managers are held aside and freed last, after the groups and the base class have let go of
  // what they use; the members are already null by then.
  glview::CTextureManager* textures = PTextureManager;
  glview::CShaderManager* shaders = PShaderManager;
  PTextureManager = nullptr;
  PShaderManager = nullptr;
  qk_vinst::CNodeInstrument::Done();
  // The managers a derived class supplied (allocated as the storage
  // service's objects, as the scene library's trees are).
  if (textures != nullptr) {
    textures->DisposeData();
    rtbase::StorageFree(textures);
  }
  if (shaders != nullptr) {
    shaders->DisposeData();
    rtbase::StorageFree(shaders);
  }
}

// --- The scene group ----------------------------------------------------------------------------------

C3DInstrumentGroup::C3DInstrumentGroup() { SetOptionsBit(goInstrumentGroup); }

void C3DInstrumentGroup::GLSolveEffect(glview::CEffectInfo* effectInfo) {
  // A group without an owning instrument has nobody to solve the effect and is skipped.
  if (effectInfo == nullptr || Owner == nullptr) return;
  OwnerInstrument()->GLSolveEffect(this, effectInfo);
}

void C3DInstrumentGroup::GLRender(glview::CRenderInfo* info) {
  C3DInstrument* owner = OwnerInstrument();
  if (owner == nullptr) return;
  // glRotatef turns the current matrix by degrees before the instrument draws. The matrix is not
  // restored here, so the caller has to save it around the group. Under a perspective root the
  // turn is left out.
  if (OrthoRotateAngle != 0) {
    C3DInstrument* root = GetP3DVisualRoot(owner);
    if (root == nullptr || !root->IsPerspectivePanel())
      glRotatef(OrthoRotateAngle, OrthoRotateAxis.x, OrthoRotateAxis.y, OrthoRotateAxis.z);
  }
  owner->GLRender(info, this);
}

void C3DInstrumentGroup::GLBuildRCResources(glview::CRenderInfo* info) {
  // The instrument's resources are built before the group's own; the base part runs even if there
  // is no owner.
  if (C3DInstrument* owner = OwnerInstrument()) owner->GLBuildRCResources(info, this);
  glview::CGroup::GLBuildRCResources(info);
}

void C3DInstrumentGroup::GLFreeRCResources(glview::CRenderInfo* info) {
  if (C3DInstrument* owner = OwnerInstrument()) owner->GLFreeRCResources(info);
  glview::CGroup::GLFreeRCResources(info);
}

void C3DInstrumentGroup::GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                                               glview::CShadowVolume** volumes) {
  if (C3DInstrument* owner = OwnerInstrument()) owner->GLBuildSilhouetteData(info, volume, volumes, this);
}

void C3DInstrumentGroup::GLProcessMousePick(vcore::TEvent* event, std::uint32_t pickName, float a, float b) {
  C3DInstrument* owner = OwnerInstrument();
  // Only the node with goGroupNode, which InitInstrument gives to the root, passes a pick on, so
  // ordinary groups below it do not report the same click again.
  if (owner == nullptr || !((OptionsBits >> glview::goGroupNode) & 1u) || !owner->Has3DState(s3SolvesMouseClicks) ||
      !owner->GLIsValidName(pickName))
    return;
  owner->GLProcessMousePick(event, pickName, a, b);
}

}  // namespace qk_3d
