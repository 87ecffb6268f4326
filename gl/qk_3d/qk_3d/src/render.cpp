// The shared render thread: module settings, the request list, the thread
// and its events, the hand-over of freeing GL resources, one frame of an
// instrument and the time-step tracker of mode "lock".
#include "qk_3d/render.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <utility>

#include "glview/camera.h"
#include "glview/effects.h"
#include "glview/glcalls.h"
#include "glview/glcolor.h"
#include "glview/glsettings.h"
#include "glview/glspecial.h"
#include "glview/glstate.h"
#include "glviewext/glviewext.h"
#include "qk_comp/compiler.h"
#include "qkgl/wgl.h"
#include "utilkit/storage_new.h"
#include "rtbase/fpu.h"
#include "rtbase/storage.h"
#include "rtbase/timing.h"
#include "rtbase/trace.h"
#include "views/view.h"
#include "w32/message.h"
#include "w32/thread.h"

namespace qk_3d {

// --- Globals ------------------------------------------------------------------------------------------

BYTE p3d_InitializedFromApplication = 0;
// These defaults are written out a second time in Init, so a changed default has to be changed in
// both places.
INT p3d_Slices = 16;
INT p3d_DetailSlices = 8;
BYTE p3d_EnableBlend = 1;
BYTE p3d_EnableLineSmooth = 1;
BYTE p3d_EnablePolygonSmooth = 0;
float p3d_ViewAngle = 45.0f;
float p3d_EyeDistanceFactor = 1.0f;
DWORD p3d_PrintBackgroundColor = 0xFFFFFF;
BYTE p3d_OriginalPrintBackgroundColor = 1;
DWORD p3d_PrintMethod = pmBitmapRemoveContext;
DWORD p3d_BlendingFunction = 0;
float p3d_PlanarShadowsPolygonOffset = 2.0f;

// Where the locks nest, the order is SelectCS, then RenderCS, then an instrument's CS.
// DrainRequests and FreeOnRenderThread follow it, and taking them the other way round on another
// thread could deadlock with the render thread.
w32::CRITICAL_SECTION RenderCS{};
w32::CRITICAL_SECTION SelectCS{};
// Guarded by RenderCS. It holds at most one element per root, because RegisterRenderRequest merges
// a repeated request into the element already queued. An element belongs to the list until
// DrainRequests removes and frees it.
vlist::CList RenderList;
TRenderEventsArray RenderEventsArray{nullptr, nullptr, nullptr};
w32::HANDLE RenderThread = nullptr;
DWORD RenderThreadId = 0;
w32::HANDLE FreeResourcesCompleteEvent = nullptr;
// The arguments of a hand-over to the render thread, written and read under SelectCS. A null
// PInstrumentToFreeResources beside a non-null root means the whole scene.
C3DInstrument* P3DRootInstrumentToFreeResources = nullptr;
C3DInstrument* PInstrumentToFreeResources = nullptr;
w32::HINSTANCE HThisDLLInstance = nullptr;

const TCullingString CullingString{"view_frustum;none"};
// Runs parallel to CullingCardArray: the text at an index names the mode at the same index, so
// both change together.
const TCullingStringArray CullingStringArray{{{"view_frustum"}, {"none"}}};
const TCullingCardArray CullingCardArray{cmViewFrustum, cmNone};

namespace {

// The "lock" of the calling thread on SelectCS, counted (recursive).
thread_local int gSelectDepth = 0;

// The internal error of freeing with another context's resources.
constexpr char kNotSameRC[] = "Not the same hRC during FreeRCResources";
constexpr char kRootRC[] = "P3DVisualRoot^.PGroupNode^.RCResourcesHandleRC = ";
constexpr char kViewRC[] = "P3DVisualRoot^.PGLView^.hRC                    = ";

// The stop of the render thread waits in slices of this length, dispatching
// messages between them.
constexpr DWORD kStopWaitSliceMs = 50;

void Trace(const char* text) { rtbase::TraceStr(DWORD(std::char_traits<char>::length(text)), text); }

}  // namespace

// Answers for the calling thread alone, since the counter is thread_local; it can't tell whether
// another thread holds the section.
bool HoldsSelectCS() { return gSelectDepth > 0; }

// SelectCS has to be entered through this function and not directly. An uncounted entry would make
// HoldsSelectCS return false, and InstrumentGLFreeRCResources would then wait for a render thread
// that is itself waiting for SelectCS.
void EnterSelectCS() {
  w32::EnterCriticalSection(&SelectCS);
  ++gSelectDepth;
}

void LeaveSelectCS() {
  --gSelectDepth;
  w32::LeaveCriticalSection(&SelectCS);
}

// --- Settings -----------------------------------------------------------------------------------------

void Init() {
  // With the flag cleared, the next InitSettingsFromApplication takes the application's values
  // again.
  p3d_InitializedFromApplication = 0;
  p3d_Slices = 16;
  p3d_DetailSlices = 8;
  p3d_EnableBlend = 1;
  p3d_EnableLineSmooth = 1;
  p3d_EnablePolygonSmooth = 0;
  p3d_ViewAngle = 45.0f;
  p3d_EyeDistanceFactor = 1.0f;
  p3d_PrintBackgroundColor = 0xFFFFFF;
  p3d_OriginalPrintBackgroundColor = 1;
  p3d_PrintMethod = pmBitmapRemoveContext;
  p3d_BlendingFunction = 0;
  p3d_PlanarShadowsPolygonOffset = 2.0f;
  glview::BlendingFunction = 0;
}

// The first compiler wins: once the flag is set, later calls change nothing until Init or
// StopRenderThread clears it.
void InitSettingsFromApplication(qk_comp::CCompiler* compiler) {
  if (compiler == nullptr || p3d_InitializedFromApplication) return;
  // The compiler's record holds the block's values, or its defaults when
  // the application has no settings_3D block.
  const qk_comp::TSettings3D& s = compiler->SettingsRecord.Settings3D;
  // The cast comes before the comparison, so the limit is applied to a signed value and anything
  // below kMinSlices is raised to it.
  p3d_Slices = std::max<INT>(INT(s.Slices), kMinSlices);
  p3d_DetailSlices = std::max<INT>(INT(s.DetailSlices), kMinSlices);
  // Blending, polygon smoothing and the blending function get fixed values here, whatever the
  // settings record holds.
  p3d_EnableBlend = 1;
  p3d_EnableLineSmooth = s.LineSmooth;
  p3d_EnablePolygonSmooth = 0;
  p3d_ViewAngle = float(s.ViewAngle);
  p3d_EyeDistanceFactor = float(s.EyeDistanceFactor);
  p3d_PrintBackgroundColor = s.PrintBackgroundColor;
  p3d_OriginalPrintBackgroundColor = s.OriginalPrintBackgroundColor;
  p3d_PrintMethod = s.PrintMethod;
  p3d_BlendingFunction = 0;
  p3d_PlanarShadowsPolygonOffset = float(s.PlanarShadowsPolygonOffset);
  // glview works with its own start values, so the ones it shares with this module are passed on
  // here. The depths are narrowed to BYTE.
  glview::initDepthBits = BYTE(s.ZBufferDepth);
  glview::initStencilBits = BYTE(s.StencilBufferDepth);
  glview::initViewAngle = p3d_ViewAngle;
  glview::initEyeDistanceFactor = p3d_EyeDistanceFactor;
  glview::initEnableLineSmooth = p3d_EnableLineSmooth;
  glview::initShadowVolumeFrontCapPolygonOffset = float(s.ShadowVolumeFrontCapPolygonOffset);
  glview::BlendingFunction = 0;
  p3d_InitializedFromApplication = 1;
}

// --- Requests ------------------------------------------------------------------------------------------

void RegisterRenderRequest(C3DInstrument* root, bool render, bool viewport) {
  // RenderCS starts with a null impl, so a request made before StartRenderThread is dropped
  // instead of entering a section that isn't initialised.
  if (root == nullptr || RenderCS.impl == nullptr) return;
  w32::EnterCriticalSection(&RenderCS);
  CRenderListElem* found = nullptr;
  for (vlist::CListElem* e = RenderList.first; e != nullptr; e = e->next)
    if (static_cast<CRenderListElem*>(e)->Instrument == root) {
      found = static_cast<CRenderListElem*>(e);
      break;
    }
  if (found != nullptr) {
    // Flags are only raised, never cleared: a render request followed by a viewport request
    // becomes one element with both set, served by one viewport call and one frame. No event is
    // needed, because an element still in the list hasn't been taken yet and DrainRequests runs
    // until the list is empty.
    if (render) found->Render = 1;
    if (viewport) found->Viewport = 1;
  } else if (!root->Has3DState(s3Closing)) {
    // Only a root that isn't closing gets a new element; one that was queued before closing began
    // stays in the list and can still gain flags above.
    auto* e = utilkit::StorageNew<CRenderListElem>();
    e->Instrument = root;
    e->Render = render;
    e->Viewport = viewport;
    // A root whose resources are to be rebuilt also gets its viewport set from the window's extent
    // before the frame. A plain render request on such a root is therefore queued with both flags,
    // unless it is a sub-instrument.
    if (root->Has3DState(s3RebuildResources) && !root->HasClassOption(io3DSubInstrument) && !viewport) e->Viewport = 1;
    RenderList.Append(e);
    // The event resets itself and doesn't count, so several requests may cause a single wake-up.
    // That is enough, as the thread empties the whole list each time.
    w32::SetEvent(RenderEventsArray[reRequest]);
  }
  w32::LeaveCriticalSection(&RenderCS);
}

namespace {

// One request: the viewport first when asked, then a frame swapped into the
// view's window; the paint notification after it. The caller holds
// SelectCS, which keeps the GL view and its window context; RenderCS and
// the instrument's lock are taken one at a time, RenderCS never inside
// the lock.
void ServeRequest(CRenderListElem* e) {
  C3DInstrument* inst = e->Instrument;
  glview::CGLView* view = inst->PGLView;
  w32::HGLRC rc = view != nullptr ? view->HRC : nullptr;
  w32::HDC dc = inst->ViewDC;
  // Without a context or a window DC the request is used up with no frame; DrainRequests still
  // signals the idle event and frees the element.
  if (rc == nullptr || dc == nullptr) return;
  if (e->Viewport) {
    w32::EnterCriticalSection(&RenderCS);
    if (w32::wglMakeCurrent(dc, rc)) {
      std::int32_t w = 0, h = 0;
      w32::GetDCExtent(dc, w, h);
      view->GLViewport(w, h);
      // The context is released before RenderCS is left, and made current again below for the
      // frame. A GL context can be current on only one thread at a time, so one left current here
      // would make wglMakeCurrent fail elsewhere.
      w32::wglMakeCurrent(nullptr, nullptr);
    }
    w32::LeaveCriticalSection(&RenderCS);
  }
  if (!e->Render || !w32::wglMakeCurrent(dc, rc)) return;
  w32::EnterCriticalSection(&inst->CS);
  // What the frame needs from the instrument is copied under its lock, so neither the clear colour
  // nor the later notification has to take it again.
  const glview::TRGB back = inst->BackgroundColor;
  const bool notify = (inst->Options & kPaintNotifyOption) != 0;
  const w32::HWND peer = inst->GetHWnd();
  w32::LeaveCriticalSection(&inst->CS);
  glClearColor(back.r, back.g, back.b, 1.0f);
  // Drawn without inst->CS, so a thread that needs the lock doesn't wait for the whole frame;
  // RenderInstrument takes it for short sections only. The null view means that no view callbacks
  // run on this path.
  RenderInstrument(inst, nullptr, 0, rc);
  glFinish();
  w32::EnterCriticalSection(&inst->CS);
  const bool swapped = w32::SwapBuffers(dc) != qk::FALSE_;
  w32::LeaveCriticalSection(&inst->CS);
  w32::wglMakeCurrent(nullptr, nullptr);
  // Counted only after a successful swap, since CShownFrames takes this counter as proof that a
  // frame reached the window.
  if (swapped) inst->FramesSwapped.fetch_add(1);
  // Posted, not sent: the render thread still holds SelectCS here, and waiting for a GUI thread
  // that itself waits for SelectCS would block both.
  if (notify && peer != nullptr) w32::PostMessageW(peer, kPaintNotifyMessage, 0, 0);
}

void DrainRequests() {
  for (;;) {
    // Taken anew for each request, which gives other threads a chance to get SelectCS between two
    // frames.
    EnterSelectCS();
    w32::EnterCriticalSection(&RenderCS);
    if (RenderList.first == nullptr) {
      w32::LeaveCriticalSection(&RenderCS);
      LeaveSelectCS();
      return;
    }
    auto* e = static_cast<CRenderListElem*>(RenderList.first);
    RenderList.current = e;
    RenderList.Remove();
    // Reset before RenderCS is left, so there is no moment at which the request is gone from the
    // list while the idle event still reports the instrument as idle.
    w32::ResetEvent(e->Instrument->RenderIdleEvent);
    w32::LeaveCriticalSection(&RenderCS);
    ServeRequest(e);
    // Set whatever ServeRequest did, even if it returned early without a frame; otherwise a thread
    // waiting for idle would never wake.
    w32::SetEvent(e->Instrument->RenderIdleEvent);
    rtbase::StorageFree(e);
    LeaveSelectCS();
  }
}

// The driver work-around: one complete frame before VBOs are disposed, on
// drivers that deadlock otherwise.
struct TWorkAround {
  C3DInstrument* root;
  w32::HGLRC rc;
  DWORD savedCulling = cmViewFrustum;
  bool active = false;
  TWorkAround(C3DInstrument* r, w32::HGLRC c) : root(r), rc(c) {
    if (!glviewext::DriverError05_NV_DisposeVBOsDeadlock) return;
    active = true;
    if (root->IsPerspectivePanel()) {
      // With cmNone, RenderInstrument doesn't add frustum culling, so groups outside the view are
      // drawn too and the frame is complete.
      savedCulling = root->CullingMode;
      root->CullingMode = cmNone;
    }
    RenderInstrument(root, nullptr, 0, rc);
  }
  // Runs when FreeSceneResources returns, so the culling mode comes back only after the resources
  // have been freed.
  ~TWorkAround() {
    if (active && root->IsPerspectivePanel()) root->CullingMode = savedCulling;
  }
};

// Frees the scene of root (toFree null) or of one sub-instrument, with rc
// current on the calling thread; the flag the next frame reads is set on
// the visual root.
void FreeSceneResources(C3DInstrument* root, C3DInstrument* toFree, w32::HGLRC rc) {
  // Has to stand before the state is set. The work-around draws through RenderInstrument, which
  // rebuilds resources and clears both flags; drawn afterwards, it would wipe out the request to
  // rebuild.
  TWorkAround workAround(root, rc);
  root->Set3DState(toFree != nullptr ? s3SubResourcesFreed : s3RebuildResources);
  glview::CRenderInfo info;
  TFrameData frame;
  frame.Instrument = root;
  frame.ToFree = toFree;
  // Points to a local of this function, so the frame data are valid only during the call below.
  info.RendererData1 = &frame;
  info.Init(0, rc, std::int32_t(w32::GetCurrentThreadId()));
  // Null lets the walk free the resources of the whole scene; otherwise it is limited to the given
  // sub-instrument.
  info.OwnerFilter = toFree;
  root->PGroupNode->GLFreeRCResourcesHierarchy(&info);
}

// The render thread's part of a hand-over.
void FreeOnRenderThread() {
  // The counterpart of the waiting half of InstrumentGLFreeRCResources, which must have left
  // SelectCS before it waits, or this line would never return.
  EnterSelectCS();
  w32::EnterCriticalSection(&RenderCS);
  C3DInstrument* root = P3DRootInstrumentToFreeResources;
  if (root != nullptr && root->PGLView != nullptr && root->PGLView->HRC != nullptr && root->PGroupNode != nullptr) {
    // The work-around frame inside FreeSceneResources enters this lock again on the same thread,
    // which works because a critical section lets its owner re-enter.
    w32::EnterCriticalSection(&root->CS);
    w32::HDC dc = root->ViewDC;
    w32::HGLRC rc = root->PGLView->HRC;
    if (dc != nullptr && w32::wglMakeCurrent(dc, rc)) {
      FreeSceneResources(root, PInstrumentToFreeResources, rc);
      w32::wglMakeCurrent(nullptr, nullptr);
    }
    w32::LeaveCriticalSection(&root->CS);
  }
  w32::LeaveCriticalSection(&RenderCS);
  LeaveSelectCS();
  // Signalled even when there was nothing to free or the context couldn't be made current, because
  // the caller waits without a time limit.
  w32::SetEvent(FreeResourcesCompleteEvent);
}

DWORD RenderThreadMain(void*) {
  // The floating-point control state belongs to each thread, so it is set here for the render
  // thread. Flags already raised are cleared so that an old one can't cause an exception later.
  rtbase::DisableFloatExceptions();
  std::feclearexcept(FE_ALL_EXCEPT);
  for (;;) {
    const DWORD r = w32::WaitForMultipleObjects(DWORD(RenderEventsArray.size()), RenderEventsArray.data(), qk::FALSE_,
                                                w32::INFINITE);
    if (r == w32::WAIT_OBJECT_0 + reRequest) {
      // A stop goes before queued requests. This zero-length wait also consumes the event, which
      // is why the loop has to be left at once.
      if (w32::WaitForSingleObject(RenderEventsArray[reStop], 0) == w32::WAIT_OBJECT_0) break;
      DrainRequests();
    } else if (r == w32::WAIT_OBJECT_0 + reStop) {
      break;
    } else if (r == w32::WAIT_OBJECT_0 + reFreeResources) {
      // Requests that are already signalled are served before the resources go. The wait consumes
      // their event, so they have to be drained here.
      if (w32::WaitForSingleObject(RenderEventsArray[reRequest], 0) == w32::WAIT_OBJECT_0) DrainRequests();
      FreeOnRenderThread();
    } else if (r == w32::WAIT_FAILED) {
      break;  // the events are gone: nothing can wake the thread again
    }
  }
  // A hand-over signalled just before the stop is still answered; its caller would otherwise wait
  // forever for FreeResourcesCompleteEvent.
  if (w32::WaitForSingleObject(RenderEventsArray[reFreeResources], 0) == w32::WAIT_OBJECT_0) FreeOnRenderThread();
  return 0;
}

}  // namespace

// --- The thread ------------------------------------------------------------------------------------------

void StartRenderThread() {
  // The sections and events must exist before the thread is created, since it waits on the events
  // as soon as it runs.
  w32::InitializeCriticalSection(&RenderCS);
  w32::InitializeCriticalSection(&SelectCS);
  // Auto-reset and initially not signalled: a successful wait consumes the signal, which
  // RenderThreadMain relies on when it polls single events.
  for (w32::HANDLE& h : RenderEventsArray) h = w32::CreateEventW(nullptr, qk::FALSE_, qk::FALSE_, nullptr);
  FreeResourcesCompleteEvent = w32::CreateEventW(nullptr, qk::FALSE_, qk::FALSE_, nullptr);
  DWORD id = 0;
  // If this fails, RenderThread stays null and InstrumentGLFreeRCResources frees on the calling
  // thread instead.
  RenderThread = w32::CreateThread(nullptr, 0, RenderThreadMain, nullptr, 0, &id);
  RenderThreadId = id;
  if (RenderThread != nullptr) w32::SetThreadPriority(RenderThread, w32::THREAD_PRIORITY_NORMAL);
}

void StopRenderThread() {
  w32::SetEvent(RenderEventsArray[reStop]);
  // Messages that come while the thread finishes are dispatched, but for
  // no window that is being destroyed: the instruments that are in Done
  // have stopped taking them (ReceiveMsg, ReceiveEvent), and framework
  // events stay queued until the loop is left.
  const bool gui = view::IsGuiThread();
  if (gui) view::EnterDispatchLoop();
  for (;;) {
    // WAIT_OBJECT_0 means the thread has ended; a waiting message or the end of a slice only leads
    // to another round. If the thread needs 120 ms more and no message comes, two slices of 50 ms
    // run out and the third wait ends after about 20 ms. MWMO_INPUTAVAILABLE makes messages that
    // were already queued end the wait too.
    const DWORD r = w32::MsgWaitForMultipleObjectsEx(1, &RenderThread, kStopWaitSliceMs, w32::QS_ALLINPUT,
                                                     w32::MWMO_INPUTAVAILABLE);
    if (r == w32::WAIT_OBJECT_0 || r == w32::WAIT_FAILED) break;
    if (!gui) continue;
    w32::MSG msg{};
    while (view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&msg);
  }
  if (gui) view::LeaveDispatchLoop();
  // From here on the render thread no longer uses the list, the events or the sections, so they
  // can be taken down. Requests still queued are dropped without a frame.
  RenderList.DisposeList();
  for (w32::HANDLE& h : RenderEventsArray) {
    w32::CloseHandle(h);
    h = nullptr;
  }
  w32::CloseHandle(RenderThread);
  RenderThread = nullptr;
  RenderThreadId = 0;
  w32::CloseHandle(FreeResourcesCompleteEvent);
  FreeResourcesCompleteEvent = nullptr;
  w32::DeleteCriticalSection(&RenderCS);
  w32::DeleteCriticalSection(&SelectCS);
  // Lets the settings be read from an application again after the next start.
  p3d_InitializedFromApplication = 0;
}

// --- Freeing ------------------------------------------------------------------------------------------

void C3DInstrument::InstrumentGLFreeRCResources() {
  C3DInstrument* root = GetP3DVisualRoot(this);
  if (root == nullptr || root->PGroupNode == nullptr) return;
  glview::CGroup* scene = root->PGroupNode;
  // What the render thread builds it writes under SelectCS: read there.
  EnterSelectCS();
  // The three values are copied in one go under the lock, so they describe the same build; the
  // decisions below use only the copies.
  const bool built = scene->RCBuilt != 0;
  const auto sceneRC = scene->RCHandle;
  const std::uint32_t builder = scene->RCQualifier;
  LeaveSelectCS();
  if (!built) return;
  w32::HGLRC viewRC = root->PGLView != nullptr ? root->PGLView->HRC : nullptr;
  // GL names mean something only in the context that made them, so resources recorded for a
  // different context are left alone. If the scene recorded no context at all, the mismatch is
  // traced and the freeing goes on with the view's context.
  if (sceneRC != viewRC) {
    Trace(kNotSameRC);
    Trace(kRootRC);
    rtbase::TraceCard(DWORD(reinterpret_cast<std::uintptr_t>(sceneRC)));
    Trace(kViewRC);
    rtbase::TraceCard(DWORD(reinterpret_cast<std::uintptr_t>(viewRC)));
    if (sceneRC != nullptr) return;
  }
  // Null stands for the whole scene, which is what calling this on the root itself asks for.
  C3DInstrument* toFree = this == root ? nullptr : this;
  // Resources built here, or a caller that holds SelectCS (a time step of
  // mode "lock", printing, command 607, closing): freed on this thread,
  // since the render thread waits for SelectCS and could not answer.
  const bool here = builder == w32::GetCurrentThreadId() || HoldsSelectCS() || RenderThread == nullptr;
  if (here) {
    if (root->PGLView == nullptr || viewRC == nullptr) return;
    // May be a nested entry when the caller already holds SelectCS; the counter in EnterSelectCS
    // allows for that.
    EnterSelectCS();
    w32::HDC dc = root->ViewDC;
    if (dc != nullptr && w32::wglMakeCurrent(dc, viewRC)) {
      FreeSceneResources(root, toFree, viewRC);
      // Leaves the thread with no current context, so a caller that had one current must make it
      // current again before its next GL call.
      w32::wglMakeCurrent(nullptr, nullptr);
    }
    LeaveSelectCS();
    return;
  }
  // The arguments are stored before the event is set, so the render thread finds them complete
  // when it wakes. SelectCS is left before the wait, because FreeOnRenderThread needs it to
  // answer.
  EnterSelectCS();
  P3DRootInstrumentToFreeResources = root;
  PInstrumentToFreeResources = toFree;
  LeaveSelectCS();
  w32::SetEvent(RenderEventsArray[reFreeResources]);
  w32::WaitForSingleObject(FreeResourcesCompleteEvent, w32::INFINITE);
  EnterSelectCS();
  // Cleared once the answer has come, so no pointer to an instrument that may soon be destroyed
  // stays behind.
  P3DRootInstrumentToFreeResources = nullptr;
  PInstrumentToFreeResources = nullptr;
  LeaveSelectCS();
}

// The variant for the view's bitmap context. It makes no context current, takes no SelectCS and
// draws no work-around frame, so the caller must have BitmapHRC current on this thread.
void C3DInstrument::InstrumentGLFreeRCBitmapResources() {
  C3DInstrument* root = GetP3DVisualRoot(this);
  if (root == nullptr || root->PGroupNode == nullptr || root->PGLView == nullptr || !root->PGroupNode->RCBuilt) return;
  C3DInstrument* toFree = this == root ? nullptr : this;
  root->Set3DState(toFree != nullptr ? s3SubResourcesFreed : s3RebuildResources);
  glview::CRenderInfo info;
  TFrameData frame;
  frame.Instrument = root;
  frame.ToFree = toFree;
  info.RendererData1 = &frame;
  info.Init(0, root->PGLView->BitmapHRC, std::int32_t(w32::GetCurrentThreadId()));
  info.OwnerFilter = toFree;
  root->PGroupNode->GLFreeRCResourcesHierarchy(&info);
}

// --- One frame ------------------------------------------------------------------------------------------

namespace {

using glview::CRenderInfo;

// The surface passes of a base mode (each mode = base | flags | pass bits).
void SurfacePasses(glview::CGroup* scene, CRenderInfo& info, glview::CGLView* view, DWORD base, DWORD flags,
                   bool callbacks, bool leaveOutTransparent) {
  // The opaque surfaces come first, then alpha-tested ones, lines and transparent ones, so that
  // blending finds the finished background. The flags in a are repeated in each pass, because
  // info.Options is overwritten every time.
  const DWORD a = base | flags;
  // Depends only on the view, unlike the later callbacks, which also need the callbacks argument.
  if (view != nullptr) view->RenderCallbackBeforeSolidSurfaces();
  info.Options = a | glview::roSolid;
  scene->GLRenderHierarchy(&info);
  if (a & glview::roMirrorSurfaces) return;
  const bool calls = callbacks && view != nullptr;
  if (calls) view->RenderCallbackBeforeAlphaTransparentSurfaces();
  glEnable(GL_ALPHA_TEST);
  // Fragments with an alpha of 0.5 or less are discarded: 0.4 leaves no trace, 0.6 is drawn and
  // writes depth. Cut-out textures therefore need no sorting.
  glAlphaFunc(GL_GREATER, 0.5f);
  info.Options = a | glview::roReuseMatrices | glview::roAlphaTested;
  scene->GLRenderHierarchy(&info);
  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_ALWAYS, 0.5f);
  if (calls) view->RenderCallbackBeforeLines();
  info.Options = a | glview::roReuseMatrices | glview::roLines;
  scene->GLRenderHierarchy(&info);
  if (calls) view->RenderCallbackBeforeTransparentSurfaces();
  // Left out when volumetric shadows are on: RenderInstrument then draws the transparent surfaces
  // after the shadows, so that they aren't darkened by shadows on what lies behind them.
  if (!leaveOutTransparent) {
    // Transparent surfaces are still hidden by nearer opaque ones, but don't hide each other.
    // Depth writing must be turned on again afterwards, since glClear obeys the mask and the next
    // frame's depth clear would otherwise do nothing.
    glDepthMask(GL_FALSE);
    info.Options = a | glview::roReuseMatrices | glview::roTransparent;
    scene->GLRenderHierarchy(&info);
    glDepthMask(GL_TRUE);
  }
  if (calls) view->RenderCallbackEndOfRendering();
}

// The samples of a light for soft shadows.
struct TLightSamples {
  std::uint32_t count = 1;  // N + 1
  glview::TRGB shadow{0, 0, 0};
  float w0 = 1;
  float step = 0;
  bool normalise = false;
};

TLightSamples SamplesOf(glview::CLight& light, std::uint32_t index, bool volumetric) {
  TLightSamples s;
  const glview::TLightEntry& entry = light.Lights[index];
  const glview::T4GLfloat pos = light.GetLightPosition(index, qk::FALSE_);
  const bool positional = pos.v[3] != 0;
  // A directional light, with w equal to 0, gets a single sample whatever DiffuseNumber says.
  const std::uint32_t n = positional ? entry.DiffuseNumber : 0;
  s.count = n + 1;
  s.step = entry.DiffuseSpace;
  s.normalise = n > 0;
  glview::TRGB c = light.GetShadowColor(index);
  if (n > 0) {
    // Each sample multiplies the picture by its shadow colour, so the darkening is divided among
    // the samples. With n = 3 and a component of 0.2, k is 4 and each sample uses 1 - 0.8 / 4 =
    // 0.8; where all four overlap, 0.8 to the fourth power leaves about 0.41, and the edges are
    // lighter.
    const float k = float(n + 1);
    c = glview::TRGB{1 - (1 - c.r) / k, 1 - (1 - c.g) / k, 1 - (1 - c.b) / k};
  }
  s.shadow = c;
  s.w0 = (volumetric && n > 0) ? light.GetLightPosition(index, qk::TRUE_).v[3] : pos.v[3];
  return s;
}

// Sample k's light position: 0, -d, +d, -2d, +2d ... added to w0.
glview::T4GLfloat SamplePosition(glview::CLight& light, std::uint32_t index, const TLightSamples& s, std::uint32_t k) {
  glview::T4GLfloat p = light.GetLightPosition(index, s.normalise ? qk::TRUE_ : qk::FALSE_);
  // With w0 = 1 and a step of 0.1, samples 0 to 4 get w = 1, 0.9, 1.1, 0.8 and 1.2. As the real
  // position is xyz divided by w, the samples lie along the line from the origin through the
  // light: z = 10 with w = 0.8 is at 12.5.
  const float m = float((k + 1) / 2);
  const float o = k == 0 ? 0.0f : (k % 2 == 1 ? -m * s.step : m * s.step);
  p.v[3] = s.w0 + o;
  return p;
}

void BeforeCamera(glview::CGLView* view) {
  if (view != nullptr) view->RenderCallbackBeforeCameraTransformations();
}
void AfterCamera(glview::CGLView* view) {
  if (view != nullptr) view->RenderCallbackAfterCameraTransformations();
}

// A group drawn alone along its path; whether it was drawn.
bool DrawOnPath(glview::CEffectListElem* entry, CRenderInfo& info, DWORD mode) {
  info.Options = mode;
  // Set before the call so that the walk along the path can clear it; a false result spares the
  // caller a pass over the whole scene.
  info.EffectVisible = 1;
  entry->RenderGroupOnPath(&info);
  return info.EffectVisible != 0;
}

void PlanarShadows(C3DInstrument* inst, glview::CEffectInfo& effects, CRenderInfo& info, glview::CGLView* view,
                   DWORD flags, bool volumetric, GLint& ref) {
  glview::CCamera* camera = inst->PanelCamera;
  glview::CGroup* scene = inst->PGroupNode;
  glview::CEffectListElem* plane = nullptr;
  // For each plane, light and sample, the visible receiver is first marked in the stencil buffer,
  // then the scene is drawn again, flattened onto the plane and limited to the marked pixels.
  for (bool more = effects.GetFirstPlanarShadow(plane); more; more = effects.GetNextPlanarShadow(plane)) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    BeforeCamera(view);
    if (camera != nullptr) camera->GLRender(&info);
    AfterCamera(view);
    std::uint32_t light = 0;
    for (bool lit = inst->Light.GetFirst(&light); lit; lit = inst->Light.GetNext(&light)) {
      const TLightSamples s = SamplesOf(inst->Light, light, false);
      for (std::uint32_t k = 0; k < s.count; ++k) {
        glDisable(GL_DEPTH_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        // Counts on from the value the mirrors reached: after two mirrors the first shadow sample
        // uses 3. It is never 0, the value that stands for an unmarked pixel.
        ++ref;
        glStencilFunc(GL_ALWAYS, ref, GLuint(ref));
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        if (DrawOnPath(plane, info, flags | glview::roShadowReceiversOnly | glview::roSolid | glview::roAlphaTested |
                                        glview::roTransparent)) {
          glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
          glEnable(GL_POLYGON_OFFSET_FILL);
          glPolygonOffset(1.0f, p3d_PlanarShadowsPolygonOffset);
          glDisable(GL_LIGHTING);
          glEnable(GL_BLEND);
          // Multiplies what is already in the picture by the shadow colour: 0.5 under a shadow of
          // 0.8 becomes 0.4. Lighting and textures are off so that glColor3f alone decides the
          // factor.
          glBlendFunc(GL_DST_COLOR, GL_ZERO);
          glDisable(GL_TEXTURE_2D);
          glEnable(GL_COLOR_MATERIAL);
          glColor3f(s.shadow.r, s.shadow.g, s.shadow.b);
          glDisable(GL_CULL_FACE);
          glStencilFunc(GL_EQUAL, ref, GLuint(ref));
          // The first shadow fragment on a pixel sets its mark to zero, so further casters over
          // the same pixel fail the test and it is darkened only once per sample.
          glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
          glview::TMatrix m;
          glview::ComputePlanarShadowMatrix(&m, plane->Plane, SamplePosition(inst->Light, light, s, k), qk::FALSE_);
          glPushMatrix();
          glMultMatrixf(m.e);
          SurfacePasses(scene, info, nullptr, glview::roFlatShadowPass, flags, false, volumetric);
          glPopMatrix();
        }
        info.EffectVisible = 0;
      }
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // The main pass of a frame with planar shadows drew the receivers only. The other groups follow
  // here, with the depth test on again, so they cover the shadows that lie behind them.
  SurfacePasses(scene, info, nullptr, glview::roNoShadowReceivers | glview::roNoOption15Groups, flags, false,
                volumetric);
}

void EffectFrame(C3DInstrument* inst, glview::CEffectInfo& effects, CRenderInfo& info, glview::CGLView* view,
                 DWORD flags, bool planar, bool volumetric) {
  glview::CCamera* camera = inst->PanelCamera;
  glview::CGroup* scene = inst->PGroupNode;
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  BeforeCamera(view);
  glEnable(GL_STENCIL_TEST);
  // Every fragment fails this test, so the collecting pass below walks the scene but leaves colour
  // and depth untouched.
  glStencilFunc(GL_NEVER, 0, 0);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilMask(0xFFFFFFFFu);
  // Collect the mirrors and shadow planes: one solid pass.
  info.Options = flags | glview::roEffectSolving | glview::roMirrorSurfaces | glview::roShadowReceiversOnly |
                 glview::roSolid;
  scene->GLRenderHierarchy(&info);
  GLint ref = 0;
  if (effects.IsMirrors()) {
    glview::CEffectListElem* mirror = nullptr;
    for (bool more = effects.GetFirstMirror(mirror); more; more = effects.GetNextMirror(mirror)) {
      ++ref;
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glview::TMatrix mirrorMatrix;
      const glview::TVertex normal{mirror->Plane.v[0], mirror->Plane.v[1], mirror->Plane.v[2]};
      glview::ComputeMirrorMatrix(&mirrorMatrix, mirror->Point, normal);
      // The negated plane keeps only what lies behind the mirror. For a mirror at z = 0 facing +z,
      // a point at z = 2 is reflected to -2 and kept, while an object behind the mirror at -1
      // lands at +1 and is cut away.
      const GLdouble clip[4] = {-mirror->Plane.v[0], -mirror->Plane.v[1], -mirror->Plane.v[2], -mirror->Plane.v[3]};
      if (camera != nullptr) camera->GLRender(&info);
      AfterCamera(view);
      glDisable(GL_DEPTH_TEST);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glStencilFunc(GL_ALWAYS, ref, GLuint(ref));
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      if (DrawOnPath(mirror, info, flags | glview::roMirrorStencilPass)) {
        // GL transforms a clip plane by the modelview matrix of this moment, so it is set after
        // the camera and before mirrorMatrix is multiplied in; later it would be mirrored as well.
        glClipPlane(GL_CLIP_PLANE0, clip);
        glEnable(GL_CLIP_PLANE0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glStencilFunc(GL_EQUAL, ref, GLuint(ref));
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glPushMatrix();
        glMultMatrixf(mirrorMatrix.e);
        // The reflected scene needs lights to match; GLSetLights after the loop brings back the
        // normal ones.
        inst->Light.GLSetInvertedLights();
        info.MirrorGroup = mirror->Group;
        SurfacePasses(scene, info, nullptr, glview::roMirroredScene, flags, false, false);
        info.MirrorGroup = nullptr;
        glPopMatrix();
        glDisable(GL_CLIP_PLANE0);
      }
      info.EffectVisible = 0;
    }
    glDisable(GL_STENCIL_TEST);
    inst->Light.GLSetLights();
    for (bool more = effects.GetFirstMirror(mirror); more; more = effects.GetNextMirror(mirror))
      DrawOnPath(mirror, info, flags | glview::roMirrorOverImages | glview::roSolid |
                                   (planar ? glview::roShadowReceiversOnly : 0u));
    // With planar shadows only the receivers are drawn now, and PlanarShadows adds the rest of the
    // scene after the shadows.
    SurfacePasses(scene, info, view, planar ? glview::roShadowReceiversOnly | glview::roMirrorMainScene
                                            : glview::roMirrorMainScene,
                  flags, true, volumetric);
  } else {
    // The test is still set to GL_NEVER from the collecting pass, so nothing would appear if it
    // stayed on.
    glDisable(GL_STENCIL_TEST);
    BeforeCamera(view);
    if (camera != nullptr) camera->GLRender(&info);
    AfterCamera(view);
    inst->Light.GLSetLights();
    SurfacePasses(scene, info, view, planar ? glview::roShadowReceiversOnly : 0u, flags, true, volumetric);
  }
  if (planar) PlanarShadows(inst, effects, info, view, flags, volumetric, ref);
  // Comes last, since PlanarShadows still walks the collected planes.
  effects.DisposeData();
}

void VolumetricShadows(C3DInstrument* inst, CRenderInfo& info, glview::CGLView* view, DWORD flags,
                       TFrameData& frame) {
  glview::CCamera* camera = inst->PanelCamera;
  glview::CGroup* scene = inst->PGroupNode;
  const bool twoSidedExt = glviewext::glviewext_GL_EXT_stencil_two_side && glviewext::glviewext_GL_EXT_stencil_wrap &&
                           glviewext::glActiveStencilFaceEXT != nullptr;
  std::uint32_t light = 0;
  for (bool lit = inst->Light.GetFirst(&light); lit; lit = inst->Light.GetNext(&light)) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    BeforeCamera(view);
    if (camera != nullptr) camera->GLRender(&info);
    AfterCamera(view);
    const TLightSamples s = SamplesOf(inst->Light, light, true);
    // The shadow volume walk can reach this through info, whose RendererData1 points to the same
    // frame data.
    frame.LightInFrustum = camera != nullptr && inst->Light.SolveLightVistamereFrustum(light, camera);
    for (std::uint32_t k = 0; k < s.count; ++k) {
      // Cleared for every sample, because the counts of one shadow volume must not carry over into
      // the next.
      glClearStencil(0);
      glClear(GL_STENCIL_BUFFER_BIT);
      glview::T4GLfloat lp = SamplePosition(inst->Light, light, s, k);
      if (lp.v[3] != 0) {
        GLfloat mv[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        glview::T4GLfloat t{};
        // Multiplies the position by the modelview matrix, which GL stores by columns: row r is
        // made of elements r, 4 + r, 8 + r and 12 + r. With a pure shift of 5 along x, a light at
        // (1, 2, 3) with w = 1 gets x = 1 + 5 = 6.
        for (int r = 0; r < 4; ++r)
          t.v[r] = mv[r] * lp.v[0] + mv[4 + r] * lp.v[1] + mv[8 + r] * lp.v[2] + mv[12 + r] * lp.v[3];
        lp = t;
      } else if (camera != nullptr) {
        camera->ApplyCameraOnLightPosition(&lp);
      }
      glDisable(GL_LIGHTING);
      glEnable(GL_DEPTH_TEST);
      // The volumes are tested against the depth of the drawn scene but must not change it, as the
      // next sample and the transparent pass still need it.
      glDepthMask(GL_FALSE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glEnable(GL_STENCIL_TEST);
      const DWORD mode = flags | glview::roShadowCastersPass;
      info.Options = mode;
      if (twoSidedExt) {
        glDisable(GL_CULL_FACE);
        glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        glviewext::glActiveStencilFaceEXT(GL_BACK);
        // Counting happens where the depth test fails: back faces behind the visible surface add
        // one, front faces behind it take one away. A surface inside a volume has only the back
        // face behind it and ends at 1; one outside ends at 0. The wrapping operations make the
        // order of the faces irrelevant.
        glStencilOp(GL_KEEP, GL_INCR_WRAP_EXT, GL_KEEP);
        glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
        glviewext::glActiveStencilFaceEXT(GL_FRONT);
        glStencilOp(GL_KEEP, GL_DECR_WRAP_EXT, GL_KEEP);
        glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
        scene->GLRenderSilhouetteShadowVolumeHierarchy(&info, lp);
        glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
      } else {
        glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
        glEnable(GL_CULL_FACE);
        // Without the extensions two passes are needed, back faces first. GL_DECR stops at 0, so
        // taking away before adding would lose counts and leave shadows where there are none.
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
        // Records the volume while it is drawn, so the second pass can replay it without computing
        // the silhouettes again. If no list can be had, the volume is simply drawn twice.
        const GLuint list = glGenLists(1);
        if (list != 0) glNewList(list, GL_COMPILE_AND_EXECUTE);
        scene->GLRenderSilhouetteShadowVolumeHierarchy(&info, lp);
        if (list != 0) glEndList();
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
        if (list != 0) {
          glCallList(list);
          glDeleteLists(list, 1);
        } else {
          scene->GLRenderSilhouetteShadowVolumeHierarchy(&info, lp);
        }
      }
      glDisable(GL_DEPTH_TEST);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      glDisable(GL_TEXTURE_2D);
      glEnable(GL_COLOR_MATERIAL);
      glColor3f(s.shadow.r, s.shadow.g, s.shadow.b);
      // One quad over the whole view darkens every pixel with a count other than zero, with the
      // same multiplying blend as the planar shadows.
      glStencilFunc(GL_NOTEQUAL, 0, 0xFFFFFFFFu);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glFrontFace(GL_CCW);
      glDisable(GL_CULL_FACE);
      if (camera != nullptr) camera->GLRenderQuadInFrontOfCamera(&info, inst->PGLView);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
      glEnable(GL_LIGHTING);
      glDisable(GL_STENCIL_TEST);
      glview::GLSetStandardRenderingParameters(info.Options);
    }
  }
}

}  // namespace

// The context must already be current on the calling thread and the clear colour set; nothing here
// does either. Frames to the window come from ServeRequest, and TWorkAround uses this for its
// extra frame.
void RenderInstrument(C3DInstrument* instrument, glview::CGLView* view, DWORD flags, void* context) {
  rtbase::DisableFloatExceptions();
  std::feclearexcept(FE_ALL_EXCEPT);
  if (instrument == nullptr || instrument->PGroupNode == nullptr || instrument->PGLView == nullptr) return;
  glview::CGroup* scene = instrument->PGroupNode;
  qk::LONGLONG start = rtbase::ReadCounter();
  CRenderInfo info;
  TFrameData frame;
  frame.Instrument = instrument;
  info.RendererData1 = &frame;
  info.Init(flags, context, std::int32_t(w32::GetCurrentThreadId()));
  instrument->UpdateRenderInfo(&info);
  const bool panel = instrument->IsPerspectivePanel();
  if (panel && instrument->CullingMode == cmViewFrustum) {
    // Set in both places: info.Options serves the calls before the first pass, while the passes
    // rebuild info.Options from flags.
    info.Options |= glview::roFrustumCulling;
    flags |= glview::roFrustumCulling;
  }
  info.Camera = instrument->PanelCamera;
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  bool rebuilt = false;
  if (instrument->Has3DState(s3RebuildResources) || instrument->Has3DState(s3SubResourcesFreed)) {
    // Happens inside the frame because the GL resources have to be made in the context that is
    // current now. Freeing only sets the state, and the next frame does the rebuilding.
    scene->GLBuildRCResourcesHierarchy(&info);
    instrument->Clear3DState(s3RebuildResources);
    instrument->Clear3DState(s3SubResourcesFreed);
    // A frame that has just rebuilt is drawn without frustum culling, so groups outside the view
    // are drawn once as well.
    info.Options &= ~glview::roFrustumCulling;
    flags &= ~glview::roFrustumCulling;
    rebuilt = true;
  }
  glview::CEffectInfo effects;
  std::uint32_t found = 0;
  bool marked = false;
  const bool volumetric = (scene->OptionsBits >> goVolumetricShadows) & 1u;
  w32::EnterCriticalSection(&instrument->CS);
  // Each effect found sets the bit of its option number in found, which the two shifts below read
  // back.
  scene->IsEffectsInHierarchy(&found, glview::roNoShadowReceivers | glview::roNoOption15Groups, &effects);
  const bool mirrors = (found >> glview::goMirror) & 1u;
  const bool planarFound = (found >> glview::goShadowReceiver) & 1u;
  if ((mirrors || planarFound || volumetric) && !instrument->Has3DState(s3SyncLock)) {
    scene->BitsTree(qk::TRUE_, glview::bkState, gsRenderMark);
    marked = true;
  }
  w32::LeaveCriticalSection(&instrument->CS);
  // Where both kinds of shadow are present, the volumetric ones win unless the instrument's state
  // asks for both.
  const bool planar = planarFound && (!volumetric || instrument->Has3DState(s3PlanarWithVolumetric));
  const bool effectsOn = instrument->PGLView->EffectsEnabled();
  if (effectsOn && panel && (mirrors || planar)) {
    EffectFrame(instrument, effects, info, view, flags, planar, volumetric);
  } else {
    BeforeCamera(view);
    if (panel && instrument->PanelCamera != nullptr) instrument->PanelCamera->GLRender(&info);
    AfterCamera(view);
    instrument->Light.GLSetLights();
    SurfacePasses(scene, info, view, 0, flags, true, volumetric);
  }
  if (effectsOn && volumetric) {
    if (panel) VolumetricShadows(instrument, info, view, flags, frame);
    // The transparent surfaces that SurfacePasses left out, drawn over the finished shadows and
    // again without writing depth.
    glDepthMask(GL_FALSE);
    info.Options = flags | glview::roTransparent;
    scene->GLRenderHierarchy(&info);
    glDepthMask(GL_TRUE);
  }
  if (panel && instrument->PanelCamera != nullptr)
    instrument->PanelCamera->GLRenderFlares(info, &instrument->Light, instrument->Space.x);
  if (marked) {
    // The scene's pending changes of the marked frame are applied under the
    // lock; the instrument's own paint data are the GUI thread's.
    w32::EnterCriticalSection(&instrument->CS);
    scene->BitsTree(qk::FALSE_, glview::bkState, gsRenderMark);
    scene->UpdatePaintDataHierarchy();
    w32::LeaveCriticalSection(&instrument->CS);
  }
  const double t = rtbase::CounterToSeconds(rtbase::CounterElapsed(start));
  // A rebuilding frame takes unusually long and is stored as it is; the others are blended with
  // the previous value to even out jumps. The time covers this function only, not the glFinish and
  // buffer swap in ServeRequest.
  if (rebuilt) instrument->FrameTime.store(t);
  else instrument->FrameTime.store((t / kFrameTimeDivisor + instrument->FrameTime.load()) / kFrameTimeScale);
}

// --- Frames shown -----------------------------------------------------------------------------------

CShownFrames::CShownFrames(std::vector<C3DInstrument*> roots) : roots_(std::move(roots)) {}

bool CShownFrames::operator()() {
  // Idle first: the render thread serves every request holding SelectCS,
  // so while it is held here none is in progress, of these roots or of
  // any other; every request queued before is served then, and its frame
  // counted in what is read next.
  EnterSelectCS();
  w32::EnterCriticalSection(&RenderCS);
  bool settled = RenderList.first == nullptr;
  w32::LeaveCriticalSection(&RenderCS);
  LeaveSelectCS();
  std::uint64_t swapped = 0;
  for (C3DInstrument* root : roots_) {
    const std::uint32_t frames = root->FramesSwapped.load();
    swapped += frames;
    settled = settled && frames > 0;
  }
  // True only if the list was empty, every root has shown a frame and the total hasn't changed
  // since the last call. Totals of 4, 5 and 5 give false, false and true; the first call always
  // gives false, having nothing to compare with.
  settled = settled && asked_ && swapped == swapped_;
  asked_ = true;
  swapped_ = swapped;
  return settled;
}

// --- Time steps of mode "lock" ------------------------------------------------------------------------

void C3DTimeStepTracker::TimeStepBegin() { EnterSelectCS(); }
// Must run on the thread that called TimeStepBegin, since that thread owns the section and its
// count. Between the two calls the render thread can't serve a request.
void C3DTimeStepTracker::TimeStepEnd() { LeaveSelectCS(); }

}  // namespace qk_3d
