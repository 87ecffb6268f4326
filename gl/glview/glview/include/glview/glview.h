// The OpenGL view: a view of the framework that owns an OpenGL rendering
// context for its peer window, with the projection, the look-at matrix
// and the default lighting environment set up in it, the empty hooks the
// 3D container overrides around the passes of a frame, the contexts for
// printing and an off-screen context on a DIB section.
//
// Peer window: the owner attaches the view with CreatePeerWindow once it
// is registered (the framework makes other views' windows on demand) and
// detaches it with DeletePeerWindow before it forgets it. Detached, the
// view keeps its window (KeptWindow) and its context, unbound from the
// view; attached again it takes them back, and no new context is made.
// Done deletes the context and marks Closing, after which the window is
// destroyed with the view.
//
// Ownership: the view owns HRC, KeptWindow, the bitmap context and
// PrintView; RenderLock and SelectLock belong to the 3D container.
//
// Threads: the view lives on the GUI thread (window contexts are taken
// there). CreatePeerWindow leaves no context current; the renderer makes
// HRC current on its own thread for each frame. GLViewport and
// GLEnvironmentInit need a current context on the calling thread.
//
// Errors: a context that cannot be made leaves HRC null (the reason is
// GLCreateRenderingContext's message); a failing DIB section or bitmap
// context gives InitBitmapRenderingContext null and leaves nothing behind.
#pragma once

#include <string>

#include <cstdint>

#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "qk/types.h"
#include "qkgl/wgl.h"
#include "views/vgdi.h"
#include "views/vview.h"
#include "w32/sync.h"

namespace glview {

// Eye, centre and up of gluLookAt.
struct TLookAtRecord {
  TVertex eye, center, up;
};

// Projections.
inline constexpr std::uint32_t kProjectionOrthographic = 0;
inline constexpr std::uint32_t kProjectionPerspective = 1;
// Print methods: through the view's own window, through a temporary
// dummy view; 3 also makes bitmap rendering replace the window context.
// Other values give no printing context.
inline constexpr std::uint32_t kPrintOwnWindow = 0;
inline constexpr std::uint32_t kPrintDummyView = 1;
// Set by a view that renders off-screen for its owner's picture: the
// window context stays while the bitmap context draws.
inline constexpr std::uint32_t kPrintBitmapInProgress = 2;
inline constexpr std::uint32_t kPrintBitmapReplacesWindow = 3;
// The option bit an OpenGL view sets in the framework view's option word.
inline constexpr std::uint32_t ofGLView = 1u << 16;
// Pixel format flags of the window and of the bitmap context.
inline constexpr qk::DWORD kWindowPixelFlags =
    w32::PFD_DRAW_TO_WINDOW | w32::PFD_SUPPORT_OPENGL | w32::PFD_DOUBLEBUFFER;  // 0x25
inline constexpr qk::DWORD kBitmapPixelFlags = w32::PFD_DRAW_TO_BITMAP | w32::PFD_SUPPORT_OPENGL;  // 0x28
// π/180 as the float the view volume is computed with.
inline constexpr float kDegToRad = 0.017453292f;
// The message buffer of context creation: 256 characters, highest index 255.
inline constexpr qk::DWORD kContextMessageHigh = 255;

class CDummyGLView;

class CGLView : public view::CView {
 public:
  CGLView();
  ~CGLView() override;
  CGLView(const CGLView&) = delete;
  CGLView& operator=(const CGLView&) = delete;

  // --- The framework's operations it overrides -----------------------------------
  qk::BOOL CreatePeerWindow() override;
  void DeletePeerWindow() override;
  void Done() override;
  // The view's window, or the kept one while detached.
  w32::HWND GetWndHandle() override;

  // --- Its own operations, in order ------------------------------------------------
  // Chooses and sets the pixel format on dc and makes a context; null with
  // one of the three messages in msg (cut at msgHigh) on failure.
  virtual w32::HGLRC GLCreateRenderingContext(w32::PIXELFORMATDESCRIPTOR format, w32::HDC dc, qk::DWORD msgHigh,
                                              char* msg);
  // The eye distance at which the scene's height fills the view angle.
  virtual float GLGetNearClippingPlane();
  virtual float GLGetImmediateDistanceFromEye();
  // Half width and half height of the view volume at a distance.
  virtual void GLGetXYOnDistance(float& x, float& y, float distance);
  virtual void GLSetProjectionMatrix(bool farAtInfinity);
  // Perspective only: the eye's z from the eye distance, then gluLookAt.
  virtual void GLSetLookAtMatrix();
  // Viewport, projection (read back into ProjectionMatrix and Viewport)
  // and look-at; needs a current context.
  virtual void GLViewport(std::int32_t width, std::int32_t height);
  virtual void GLSetLookAt(TLookAtRecord lookAt);
  // Clear values, depth test, the standard state and the default light.
  virtual void GLEnvironmentInit();
  virtual void RenderCallbackBeforeCameraTransformations();
  virtual void RenderCallbackAfterCameraTransformations();
  virtual void RenderCallbackBeforeSolidSurfaces();
  virtual void RenderCallbackBeforeAlphaTransparentSurfaces();
  virtual void RenderCallbackBeforeLines();
  virtual void RenderCallbackBeforeTransparentSurfaces();
  virtual void RenderCallbackEndOfRendering();
  virtual bool EffectsEnabled();
  virtual w32::HDC GetHDCforPrinting();
  virtual w32::HGLRC GetHRCforPrinting();
  virtual void ClearBuffersForPrinting(float red, float green, float blue);
  virtual void ReleaseHDCforPrinting(w32::HDC dc);
  // An off-screen context of scale x the view's size, left current; the
  // DIB section whose bits receive the frame, or null.
  virtual w32::HBITMAP InitBitmapRenderingContext(std::int32_t scale);
  virtual void DoneBitmapRenderingContext(w32::HBITMAP dib);
  // Copies the settings of another view (formats, bits, print method,
  // scene, colours, projection, camera and the enable flags).
  virtual void InjectContent(CGLView* other);

  // --- Fields, in order --------------------------------------------------------------
  w32::PIXELFORMATDESCRIPTOR PixelFormat{};
  qk::BYTE DepthBits;
  qk::BYTE AccumBits = 0;
  qk::BYTE StencilBits = 0;
  w32::HGLRC HRC = nullptr;
  w32::HDC BitmapDC = nullptr;
  w32::HGLRC BitmapHRC = nullptr;
  w32::HGDIOBJ BitmapOldObject = nullptr;
  std::uint32_t PrintMethod = kPrintBitmapReplacesWindow;
  w32::HWND KeptWindow = nullptr;
  qk::BOOLEAN Closing = 0;
  TVertex SceneSize{50, 50, 50};
  TRGB ClearColor{0, 0, 0};
  std::uint32_t Projection = kProjectionOrthographic;
  float ViewAngle;
  float EyeDistanceFactor;
  TLookAtRecord LookAt{{0, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  qk::BOOLEAN AspectFromScene = 1;
  qk::BOOLEAN EnableBlend = 1;
  qk::BOOLEAN EnableLineSmooth;
  qk::BOOLEAN EnablePolygonSmooth = 0;
  w32::CRITICAL_SECTION* RenderLock = nullptr;
  w32::CRITICAL_SECTION* SelectLock = nullptr;
  double ProjectionMatrix[16] = {};
  std::int32_t Viewport[4] = {};
  CDummyGLView* PrintView = nullptr;
  // Why the window's context could not be made (CP1250, one of the
  // module's three texts); empty while the window has its context.
  std::string ContextMessage;

 private:
  // The window context made current with GLViewport and GLEnvironmentInit
  // at the view's size, then released (creation and the remake after
  // bitmap rendering).
  void SetUpWindowContext(w32::HDC dc);
  void DeleteWindowContext();
};

// The temporary view of print method 1: it never paints itself.
class CDummyGLView : public CGLView {
 public:
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
};

}  // namespace glview
