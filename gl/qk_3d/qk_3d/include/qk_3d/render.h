// The shared render thread of the 3D instruments: the module settings
// taken once from the application's "settings_3D" block, the render
// request list, the thread and its events, one frame of an instrument
// (RenderInstrument), the hand-over of freeing GL resources to the thread
// that built them, and the time-step tracker of the synchronization mode
// "lock".
//
// Requests: the GUI thread queues at most one request per visual root
// (RegisterRenderRequest); further requests of the same instrument fold
// into the pending one, so a burst of invalidations costs one frame. The
// render thread takes them oldest first.
//
// Threads and locks: SelectCS (recursive) serialises every use of a 3D
// rendering context on any thread, and is held by the render thread for a
// whole request and by the GUI thread across a time step of mode "lock";
// RenderCS guards RenderList and the viewport change; an instrument's CS
// guards its scene. Order: SelectCS, RenderCS, an instrument's CS. The
// events are w32 events; the thread is a w32 thread whose id is
// RenderThreadId. Floating-point exceptions stay masked on the render
// thread.
//
// Ownership: RenderList owns its elements. The globals live from the
// first InitInstrument to the last Done (Counter3DInstruments).
//
// Errors: a missing GL view, rendering context or device context makes a
// request, a selection or a freeing do nothing; the request is removed and
// the render-idle event set all the same.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qk_3d/instrument.h"
#include "qk_core/communicator.h"
#include "utilkit/list.h"
#include "w32/handle.h"
#include "w32/sync.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_3d {

// --- Module settings -------------------------------------------------------------------------
extern BYTE p3d_InitializedFromApplication;
extern INT p3d_Slices;
extern INT p3d_DetailSlices;
extern BYTE p3d_EnableBlend;
extern BYTE p3d_EnableLineSmooth;
extern BYTE p3d_EnablePolygonSmooth;
extern float p3d_ViewAngle;
extern float p3d_EyeDistanceFactor;
extern DWORD p3d_PrintBackgroundColor;
extern BYTE p3d_OriginalPrintBackgroundColor;
extern DWORD p3d_PrintMethod;
extern DWORD p3d_BlendingFunction;
extern float p3d_PlanarShadowsPolygonOffset;

// Print methods.
inline constexpr DWORD pmScreenInPlace = 0;
inline constexpr DWORD pmScreenOnTop = 1;
inline constexpr DWORD pmBitmapKeepContext = 2;
inline constexpr DWORD pmBitmapRemoveContext = 3;
// The fewest slices a round body has.
inline constexpr INT kMinSlices = 4;
// Weight of a new frame time in the smoothed FrameTime: 1/11.
inline constexpr double kFrameTimeDivisor = 10.0;
inline constexpr double kFrameTimeScale = 1.1;

// --- Render thread globals --------------------------------------------------------------------
class CRenderListElem : public vlist::CListElem {
 public:
  C3DInstrument* Instrument = nullptr;
  BYTE Render = 0;
  BYTE Viewport = 0;
};

// [0] request, [1] stop, [2] free resources: auto-reset events.
inline constexpr std::size_t reRequest = 0;
inline constexpr std::size_t reStop = 1;
inline constexpr std::size_t reFreeResources = 2;
using TRenderEventsArray = std::array<w32::HANDLE, 3>;

extern w32::CRITICAL_SECTION RenderCS;
extern w32::CRITICAL_SECTION SelectCS;
extern vlist::CList RenderList;
extern TRenderEventsArray RenderEventsArray;
extern w32::HANDLE RenderThread;
extern DWORD RenderThreadId;
extern w32::HANDLE FreeResourcesCompleteEvent;
extern C3DInstrument* P3DRootInstrumentToFreeResources;
extern C3DInstrument* PInstrumentToFreeResources;
extern w32::HINSTANCE HThisDLLInstance;

// The culling modes of a perspective panel.
inline constexpr DWORD cmViewFrustum = 0;
inline constexpr DWORD cmNone = 1;
using TCullingString = std::array<char, 18>;
using TCullingStringArray = std::array<std::array<char, 32>, 2>;
using TCullingCardArray = std::array<DWORD, 2>;
extern const TCullingString CullingString;
extern const TCullingStringArray CullingStringArray;
extern const TCullingCardArray CullingCardArray;

// --- Operations ----------------------------------------------------------------------------------
// The module defaults (the library's load runs it).
void Init();
// Takes the application's 3D settings once (see the Part of the module
// settings): a compiler whose settings block was read gives them and the
// scene library's initial values; a later call does nothing until the
// last instrument's Done clears p3d_InitializedFromApplication.
void InitSettingsFromApplication(qk_comp::CCompiler* compiler);
// Queues a request of a visual root (GUI thread).
void RegisterRenderRequest(C3DInstrument* root, bool render, bool viewport);
// Draws one frame of the instrument with the context the caller has made
// current; view receives the render callbacks (null: none); flags go into
// every pass mode (0 the screen, glview::roBitmapContext a bitmap context).
void RenderInstrument(C3DInstrument* instrument, glview::CGLView* view, DWORD flags, void* context);

// Whether the frames of some visual roots are in their windows' pictures,
// for a loop that runs the GUI loop between its asks: each root has
// swapped a frame, the render thread serves no request (of any root) and
// none is queued, and no frame of the roots was swapped since the ask
// before (the GUI loop has painted every frame swapped before that ask
// since, and a request it made has been served, or it would still be
// queued). The first ask is never true. An ask waits for SelectCS, so for
// a frame in progress to end. GUI thread, not holding RenderCS or an
// instrument's CS; the roots must outlive the object.
class CShownFrames {
 public:
  explicit CShownFrames(std::vector<C3DInstrument*> roots);
  bool operator()();

 private:
  std::vector<C3DInstrument*> roots_;
  std::uint64_t swapped_ = 0;
  bool asked_ = false;
};

// Whether the calling thread holds SelectCS (taken through these two).
bool HoldsSelectCS();
void EnterSelectCS();
void LeaveSelectCS();

// Starts and stops the render thread with its locks and events (the
// first InitInstrument and the last Done).
void StartRenderThread();
void StopRenderThread();

// The tracker of the synchronization mode "lock": a time step holds
// SelectCS, so frames and time steps never overlap.
class C3DTimeStepTracker : public qk_core::CTimeStepTracker {
 public:
  void TimeStepBegin() override;
  void TimeStepEnd() override;
};

}  // namespace qk_3d
