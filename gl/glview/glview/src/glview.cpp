// The OpenGL view: its window and context, projection, look-at and
// default environment, the printing contexts and the bitmap context.
#include "glview/glview.h"

#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "glview/glsettings.h"
#include "glview/glspecial.h"
#include "glview/glstate.h"
#include "glview_/texts.h"
#include "glviewext/glviewext.h"
#include "rtbase/str.h"

namespace glview {

namespace {

// The screen bitmap's header and 256 colours.
constexpr std::size_t kBitmapInfoBytes = 1064;
// The default light's direction, scaled by the scene's size (w 0: directional).
constexpr T4GLfloat kDefaultLightDirection{{-1, 1, 2, 0}};

// N comes from the text array, and StrAssign takes highest indexes, hence N - 1. A null msg means
// that the caller wants no text.
template <std::size_t N>
void CopyMessage(qk::DWORD msgHigh, char* msg, const std::array<char, N>& text) {
  if (msg != nullptr) rtbase::StrAssign(msgHigh, msg, N - 1, text.data());
}

w32::PIXELFORMATDESCRIPTOR MakeFormat(qk::DWORD flags, qk::BYTE accum, qk::BYTE depth, qk::BYTE stencil) {
  w32::PIXELFORMATDESCRIPTOR f{};
  f.nSize = sizeof f;
  f.nVersion = 1;
  f.dwFlags = flags;
  f.iPixelType = w32::PFD_TYPE_RGBA;
  f.cColorBits = 0;
  f.cAccumBits = accum;
  f.cDepthBits = depth;
  f.cStencilBits = stencil;
  f.iLayerType = w32::PFD_MAIN_PLANE;
  return f;
}

// Takes the lock for a scope when there is one.
class TOptionalLock {
 public:
  // With a null lock both constructor and destructor do nothing. Otherwise the section is left on
  // every way out of the scope, early returns included.
  explicit TOptionalLock(w32::CRITICAL_SECTION* cs) : cs_(cs) {
    if (cs_ != nullptr) w32::EnterCriticalSection(cs_);
  }
  ~TOptionalLock() {
    if (cs_ != nullptr) w32::LeaveCriticalSection(cs_);
  }
  TOptionalLock(const TOptionalLock&) = delete;
  TOptionalLock& operator=(const TOptionalLock&) = delete;

 private:
  w32::CRITICAL_SECTION* cs_;
};

}  // namespace

CGLView::CGLView()
    : DepthBits(initDepthBits),
      ViewAngle(initViewAngle),
      EyeDistanceFactor(initEyeDistanceFactor),
      EnableLineSmooth(initEnableLineSmooth) {
  Options |= ofGLView;
}

CGLView::~CGLView() {
  // A view ended without Done still gives back what it holds.
  if (PrintView != nullptr) {
    // Done runs before delete, so the print view gives back its context and window while it is
    // still a whole object.
    PrintView->Done();
    delete PrintView;
    PrintView = nullptr;
  }
  DeleteWindowContext();
  // Closing must be set before the next call; without it DeletePeerWindow would only park the
  // window in KeptWindow and leave it alive.
  Closing = 1;
  DeletePeerWindow();
}

// HRC is cleared at the end, so a second call returns at once: Done followed by the destructor
// deletes the context a single time. A context that is current on this thread is released first.
void CGLView::DeleteWindowContext() {
  if (HRC == nullptr) return;
  if (w32::wglGetCurrentContext() == HRC) w32::wglMakeCurrent(nullptr, nullptr);
  w32::wglDeleteContext(HRC);
  HRC = nullptr;
}

// Success means that there is a window, not that there is a context. When the context fails, the
// result is still 1, HRC stays null and ContextMessage holds the reason.
qk::BOOL CGLView::CreatePeerWindow() {
  if (KeptWindow != nullptr) {
    // Attached again: the kept window and its context come back.
    if (Owner == nullptr || Owner->GetWndHandle() == nullptr) return 0;
    view::RegisterViewHWnd(this, KeptWindow);
    if (IsVisible()) InvalidateView();
    return GetHWnd() == KeptWindow ? 1 : 0;
  }
  if (!view::CView::CreatePeerWindow() || GetHWnd() == nullptr) return 0;
  KeptWindow = GetHWnd();
  // Held until the function returns, so choosing the pixel format, making the context and setting
  // it up happen under one lock.
  TOptionalLock lock(SelectLock);
  PixelFormat = MakeFormat(kWindowPixelFlags, AccumBits, DepthBits, StencilBits);
  w32::HDC dc = w32::GetDC(GetHWnd());
  if (dc == nullptr) return 1;
  // kContextMessageHigh is the highest index, so the buffer needs one character more.
  char msg[kContextMessageHigh + 1] = {};
  HRC = GLCreateRenderingContext(PixelFormat, dc, kContextMessageHigh, msg);
  ContextMessage = HRC != nullptr ? std::string() : std::string(msg);
  if (HRC != nullptr) SetUpWindowContext(dc);
  w32::ReleaseDC(GetHWnd(), dc);
  return 1;
}

// Needs HRC to be made for dc. On return no context is current on the thread, whether or not the
// set-up succeeded.
void CGLView::SetUpWindowContext(w32::HDC dc) {
  if (w32::wglMakeCurrent(dc, HRC)) {
    if (w32::wglGetCurrentContext() == HRC) glviewext::Initialize3DSystem();
    // The viewport comes first because it loads the look-at matrix, and GLEnvironmentInit sets a
    // light whose position is transformed by that matrix.
    GLViewport(Rect.w, Rect.h);
    GLEnvironmentInit();
  }
  w32::wglMakeCurrent(nullptr, nullptr);
}

// Has two outcomes. With Closing set the window is really deleted; otherwise it is parked with its
// context, and CreatePeerWindow brings it back.
void CGLView::DeletePeerWindow() {
  if (Closing) {
    const w32::HWND hwnd = GetHWnd() != nullptr ? GetHWnd() : KeptWindow;
    KeptWindow = nullptr;
    if (hwnd == nullptr) return;
    // A parked window has left the view, so it is registered again before the base class is asked
    // to delete the view's window.
    view::RegisterViewHWnd(this, hwnd);
    view::CView::DeletePeerWindow();
    return;
  }
  if (GetHWnd() == nullptr) return;
  // Parked: the window leaves the view and stays in KeptWindow with the
  // context made for it. A window of no view shows nothing and gives no
  // window context, which is what hiding it off the screen comes to here.
  KeptWindow = GetHWnd();
  view::ForgetViewHWnd(KeptWindow);
}

// The context goes while its window still exists, and Closing is set before the base class runs,
// so that a DeletePeerWindow from there deletes instead of parking.
void CGLView::Done() {
  DeleteWindowContext();
  Closing = 1;
  view::CView::Done();
}

w32::HWND CGLView::GetWndHandle() { return GetHWnd() != nullptr ? GetHWnd() : KeptWindow; }

// The order is fixed by WGL: a format is chosen, set on the device context, and only then can a
// context be made. Each failing step leaves its own text in msg and gives null.
w32::HGLRC CGLView::GLCreateRenderingContext(w32::PIXELFORMATDESCRIPTOR format, w32::HDC dc, qk::DWORD msgHigh,
                                             char* msg) {
  const int chosen = w32::ChoosePixelFormat(dc, &format);
  if (chosen == 0) {
    CopyMessage(msgHigh, msg, glview_::_Unable_to_make_RC_incorrect_pixel_format);
    return nullptr;
  }
  if (!w32::SetPixelFormat(dc, chosen, &format)) {
    CopyMessage(msgHigh, msg, glview_::_Unable_to_make_RC_unable_to_set_pixel_format);
    return nullptr;
  }
  w32::HGLRC rc = w32::wglCreateContext(dc);
  if (rc == nullptr) CopyMessage(msgHigh, msg, glview_::_Unable_to_create_RC);
  return rc;
}

// The eye distance at which half the scene's height fills half the view angle, times the factor.
// With SceneSize.y 1, ViewAngle 90 degrees and factor 1 it is 1 / tan(45) = 1. SceneSize holds
// half extents, as the orthographic bounds -W .. W show.
float CGLView::GLGetNearClippingPlane() {
  return SceneSize.y / std::tan(ViewAngle / 2 * kDegToRad) * EyeDistanceFactor;
}

float CGLView::GLGetImmediateDistanceFromEye() { return GLGetNearClippingPlane() * 0.01f; }

// Gives half the visible height and width at a distance. With ViewAngle 90, distance 2 and a scene
// of 4 x 2, y is 2 and x is 4 / 2 * 2 = 4. SceneSize.y must not be 0.
void CGLView::GLGetXYOnDistance(float& x, float& y, float distance) {
  y = std::tan(ViewAngle / 2 * kDegToRad) * distance;
  x = SceneSize.x / SceneSize.y * y;
}

// glOrtho and gluPerspective multiply onto the current matrix, while the branch with the far plane
// at infinity replaces it. Callers therefore select the projection matrix and load the identity
// first, as GLViewport does.
void CGLView::GLSetProjectionMatrix(bool farAtInfinity) {
  const double W = SceneSize.x, H = SceneSize.y, D = SceneSize.z;
  const double w = Rect.w, h = Rect.h;
  if (Projection == kProjectionOrthographic) {
    if (AspectFromScene) {
      glOrtho(-W, W, -H, H, -10 * D, 10 * D);
    } else if (w <= h) {
      // The longer side of the window gets the larger range, which keeps shapes undistorted: with
      // W = H = 1 in a window of 100 x 200 the ranges are -1 .. 1 across and -2 .. 2 up.
      glOrtho(-W, W, -H * h / w, H * h / w, -10 * D, 10 * D);
    } else {
      glOrtho(-W * w / h, W * w / h, -H, H, -10 * D, 10 * D);
    }
    return;
  }
  if (Projection != kProjectionPerspective) return;
  const float E = GLGetNearClippingPlane();
  if (farAtInfinity) {
    TMatrix m;
    ProjectionMatrixFarAtInfinity(&m, ViewAngle, AspectFromScene ? static_cast<float>(W / H) : 1.0f, E * 0.01f);
    glLoadMatrixf(m.e);
  } else if (AspectFromScene) {
    gluPerspective(ViewAngle, W / H, E * 0.01, (2 * D + E) * 2);
  } else {
    // The far plane just reaches the back of the scene. With E 3 and D 1 the eye stands at z 4,
    // the front at z 1 is 3 away and the back at z -1 is 5 away, which is 2 * D + E.
    gluPerspective(ViewAngle, 1, E, 2 * D + E);
  }
}

void CGLView::GLSetLookAtMatrix() {
  if (Projection != kProjectionPerspective) return;
  // In perspective the eye's z is computed here on each call, so a z given through GLSetLookAt is
  // overwritten. An orthographic view returns above and keeps the modelview matrix as it is.
  LookAt.eye.z = GLGetNearClippingPlane() + SceneSize.z;
  gluLookAt(LookAt.eye.x, LookAt.eye.y, LookAt.eye.z, LookAt.center.x, LookAt.center.y, LookAt.center.z,
            LookAt.up.x, LookAt.up.y, LookAt.up.z);
}

// Needs a current context. It saves the projection and viewport as GL reports them, and leaves
// GL_MODELVIEW selected with the look-at matrix loaded, which GLEnvironmentInit and the drawing
// after it build on.
void CGLView::GLViewport(std::int32_t width, std::int32_t height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  GLSetProjectionMatrix(true);
  glGetDoublev(GL_PROJECTION_MATRIX, ProjectionMatrix);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (int i = 0; i < 4; ++i) Viewport[i] = viewport[i];
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  GLSetLookAtMatrix();
}

void CGLView::GLSetLookAt(TLookAtRecord lookAt) { LookAt = lookAt; }

void CGLView::GLEnvironmentInit() {
  glClearColor(ClearColor.r, ClearColor.g, ClearColor.b, 1);
  glClearDepth(1);
  glEnable(GL_DEPTH_TEST);
  GLSetStandardRenderingParameters(0);
  GLSetLightParameters(0, light0Ambient, light0Diffuse, light0Specular, kDefaultLightDirection, SceneSize);
  glEnable(GL_LIGHTING);
}

void CGLView::RenderCallbackBeforeCameraTransformations() {}
void CGLView::RenderCallbackAfterCameraTransformations() {}
void CGLView::RenderCallbackBeforeSolidSurfaces() {}
void CGLView::RenderCallbackBeforeAlphaTransparentSurfaces() {}
void CGLView::RenderCallbackBeforeLines() {}
void CGLView::RenderCallbackBeforeTransparentSurfaces() {}
void CGLView::RenderCallbackEndOfRendering() {}
bool CGLView::EffectsEnabled() { return true; }

// Starts a print: the caller takes the device context here and the GL context from
// GetHRCforPrinting, and ends with ReleaseHDCforPrinting. The bitmap method has no device context
// here and gets null.
w32::HDC CGLView::GetHDCforPrinting() {
  if (PrintMethod == kPrintOwnWindow) return GetHWnd() != nullptr ? w32::GetDC(GetHWnd()) : nullptr;
  if (PrintMethod != kPrintDummyView) return nullptr;
  if (PrintView == nullptr) {
    PrintView = new CDummyGLView;
    PrintView->Init(vcore::TRect{0, 0, Rect.w, Rect.h});
    // The settings are copied before the window is made, because CreatePeerWindow builds its pixel
    // format from the accumulation, depth and stencil bits.
    PrintView->InjectContent(this);
    if (view::PBackground != nullptr) view::PBackground->RegisterFirst(PrintView);
    // Registering may have made the window already; a second one must not be made.
    if (PrintView->GetHWnd() == nullptr) PrintView->CreatePeerWindow();
  }
  w32::HDC dc = PrintView->GetHWnd() != nullptr ? w32::GetDC(PrintView->GetHWnd()) : nullptr;
  if (dc != nullptr && PrintView->HRC != nullptr) {
    if (w32::wglMakeCurrent(dc, PrintView->HRC)) {
      // Sharing makes the context again in the view's share group, so its
      // state is set up afterwards. A failure only costs the shared lists.
      if (HRC != nullptr) w32::wglShareLists(HRC, PrintView->HRC);
      glviewext::Initialize3DSystem();
      PrintView->GLViewport(PrintView->Rect.w, PrintView->Rect.h);
      PrintView->GLEnvironmentInit();
    }
    // Nothing stays current, so the caller has to make the returned dc current with the context
    // from GetHRCforPrinting before it draws.
    w32::wglMakeCurrent(nullptr, nullptr);
  }
  PrintView->Show();  // registered first, it is in front already
  return dc;
}

w32::HGLRC CGLView::GetHRCforPrinting() {
  if (PrintMethod == kPrintDummyView) return PrintView != nullptr ? PrintView->HRC : nullptr;
  if (PrintMethod == kPrintOwnWindow) return HRC;
  return nullptr;
}

// Clears whatever context is current, so the print context must be made current before. Here the
// dummy view, shown by GetHDCforPrinting, is hidden again.
void CGLView::ClearBuffersForPrinting(float red, float green, float blue) {
  if (PrintMethod != kPrintDummyView) return;
  glClearColor(red, green, blue, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (PrintView != nullptr) PrintView->Hide();
}

void CGLView::ReleaseHDCforPrinting(w32::HDC dc) {
  if (PrintMethod == kPrintDummyView) {
    if (PrintView == nullptr) return;
    // The device context is released while its window still exists; Done and delete follow.
    w32::ReleaseDC(PrintView->GetHWnd(), dc);
    PrintView->Done();
    delete PrintView;
    PrintView = nullptr;
  } else if (PrintMethod == kPrintOwnWindow) {
    w32::ReleaseDC(GetHWnd(), dc);
  }
}

// On success the bitmap context is current and the caller owns the returned bitmap until it passes
// it to DoneBitmapRenderingContext. On failure null comes back and what was made for the bitmap is
// undone.
w32::HBITMAP CGLView::InitBitmapRenderingContext(std::int32_t scale) {
  if (PrintMethod == kPrintBitmapReplacesWindow) DeleteWindowContext();
  // The screen's bitmap header, read from a 1 x 1 bitmap compatible with it.
  alignas(w32::BITMAPINFO) unsigned char infoBytes[kBitmapInfoBytes] = {};
  auto* info = reinterpret_cast<w32::BITMAPINFO*>(infoBytes);
  info->bmiHeader.biSize = sizeof(w32::BITMAPINFOHEADER);
  w32::HDC screen = w32::CreateCompatibleDC(nullptr);
  w32::HBITMAP probe = w32::CreateCompatibleBitmap(screen, 1, 1);
  // With a bit count of 0 GetDIBits fills in only the header. When that reports BI_BITFIELDS, a
  // second call with the header now filled fetches the colour masks behind it.
  w32::GetDIBits(screen, probe, 0, 1, nullptr, info, w32::DIB_RGB_COLORS);
  if (info->bmiHeader.biCompression == w32::BI_BITFIELDS)
    w32::GetDIBits(screen, probe, 0, 1, nullptr, info, w32::DIB_RGB_COLORS);
  w32::DeleteObject(probe);
  w32::DeleteDC(screen);
  // A scale of 2 turns a view of 800 x 600 into a bitmap of 1600 x 1200. The proportions stay
  // those of Rect, from which GLSetProjectionMatrix takes its aspect.
  info->bmiHeader.biWidth = scale * Rect.w;
  info->bmiHeader.biHeight = scale * Rect.h;

  BitmapDC = w32::CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  w32::HBITMAP dib = w32::CreateDIBSection(BitmapDC, info, w32::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr) {
    w32::DeleteDC(BitmapDC);
    BitmapDC = nullptr;
    return nullptr;
  }
  // The bitmap has to be selected before a pixel format is set on its device context. The old
  // object is kept because it must be selected back before the bitmap can be deleted.
  BitmapOldObject = w32::SelectObject(BitmapDC, dib);
  BitmapHRC = GLCreateRenderingContext(MakeFormat(kBitmapPixelFlags, AccumBits, DepthBits, StencilBits), BitmapDC,
                                       0, nullptr);
  if (BitmapHRC == nullptr || !w32::wglMakeCurrent(BitmapDC, BitmapHRC)) {
    if (BitmapHRC != nullptr) w32::wglDeleteContext(BitmapHRC);
    BitmapHRC = nullptr;
    w32::SelectObject(BitmapDC, BitmapOldObject);
    BitmapOldObject = nullptr;
    w32::DeleteDC(BitmapDC);
    BitmapDC = nullptr;
    w32::DeleteObject(dib);
    return nullptr;
  }
  glviewext::Initialize3DSystem();
  GLViewport(scale * Rect.w, scale * Rect.h);
  GLEnvironmentInit();
  return dib;
}

// Takes down in a fixed order: no context current, the bitmap out of its device context, the
// context deleted, and the bitmap last. Null handles are skipped.
void CGLView::DoneBitmapRenderingContext(w32::HBITMAP dib) {
  w32::wglMakeCurrent(nullptr, nullptr);
  if (BitmapDC != nullptr) {
    w32::SelectObject(BitmapDC, BitmapOldObject);
    BitmapOldObject = nullptr;
    w32::DeleteDC(BitmapDC);
    BitmapDC = nullptr;
  }
  if (BitmapHRC != nullptr) {
    w32::wglDeleteContext(BitmapHRC);
    BitmapHRC = nullptr;
  }
  if (dib != nullptr) w32::DeleteObject(dib);
  // Only the method that gave up the window's context in InitBitmapRenderingContext gets one made
  // anew here.
  if (PrintMethod == kPrintBitmapReplacesWindow && GetHWnd() != nullptr && HRC == nullptr) {
    w32::HDC dc = w32::GetDC(GetHWnd());
    if (dc != nullptr) {
      // A window keeps the pixel format it was first given, so the new context is asked for with
      // the same PixelFormat.
      HRC = GLCreateRenderingContext(PixelFormat, dc, 0, nullptr);
      if (HRC != nullptr) SetUpWindowContext(dc);
      w32::ReleaseDC(GetHWnd(), dc);
    }
  }
  InvalidateView();
}

// Copies settings only. The window, HRC and Rect stay each view's own; a shared HRC would be
// deleted by both views.
void CGLView::InjectContent(CGLView* other) {
  if (other == nullptr || other == this) return;
  PixelFormat = other->PixelFormat;
  DepthBits = other->DepthBits;
  AccumBits = other->AccumBits;
  StencilBits = other->StencilBits;
  PrintMethod = other->PrintMethod;
  SceneSize = other->SceneSize;
  ClearColor = other->ClearColor;
  Projection = other->Projection;
  ViewAngle = other->ViewAngle;
  EyeDistanceFactor = other->EyeDistanceFactor;
  LookAt = other->LookAt;
  AspectFromScene = other->AspectFromScene;
  EnableBlend = other->EnableBlend;
  EnableLineSmooth = other->EnableLineSmooth;
  EnablePolygonSmooth = other->EnablePolygonSmooth;
}

// Paint messages are reported as handled without drawing, so a repaint does not disturb what the
// printing code has drawn in this window.
qk::BOOL CDummyGLView::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (msg == w32::WM_PAINT) {
    result = 0;
    return 1;
  }
  return CGLView::ReceiveMsg(msg, wParam, lParam, result);
}

}  // namespace glview
