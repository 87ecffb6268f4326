// OpenGL rendering contexts under Win32's names over Mesa's EGL: the
// surfaceless display and its formats, contexts, pixel buffers of the
// memory contexts and windows they draw on, and the copy of each frame
// into the contexts' bitmaps and DIB sections and into the windows.
#include "qkgl/wgl.h"

#include "qkgl/frame.h"
#include "xpresent.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "w32/errors.h"
#include "w32/thread.h"
#include "views/vshown.h"
#include "views/vview.h"
#include "w32/window.h"

namespace w32 {
namespace {

// The names a fresh context hands out first; an object built in a context
// takes one of these, so finding none of them in use means it has built none.
constexpr GLuint kProbedNames = 256;

struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  std::vector<EGLConfig> formats;  // format n is formats[n - 1]
};

EGLint Attrib(EGLDisplay d, EGLConfig c, EGLint name) {
  EGLint v = 0;
  eglGetConfigAttrib(d, c, name, &v);
  return v;
}

const Display& TheDisplay() {
  static const Display display = [] {
    Display r;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return r;
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) return r;
    r.display = d;
    EGLint n = 0;
    eglGetConfigs(d, nullptr, 0, &n);
    std::vector<EGLConfig> all(static_cast<std::size_t>(std::max(n, 0)));
    eglGetConfigs(d, all.data(), n, &n);
    for (EGLConfig c : all) {
      if (Attrib(d, c, EGL_RED_SIZE) != 8 || Attrib(d, c, EGL_GREEN_SIZE) != 8 || Attrib(d, c, EGL_BLUE_SIZE) != 8)
        continue;
      if (!(Attrib(d, c, EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT)) continue;
      if (!(Attrib(d, c, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT)) continue;
      r.formats.push_back(c);
    }
    return r;
  }();
  return display;
}

EGLConfig FormatConfig(int format) {
  const Display& d = TheDisplay();
  if (format < 1 || static_cast<std::size_t>(format) > d.formats.size()) return nullptr;
  return d.formats[static_cast<std::size_t>(format) - 1];
}

class GLContext : public KernelObject {
 public:
  EGLContext context = EGL_NO_CONTEXT;
  int format = 0;
  DWORD owner = 0;          // the thread it is current on, 0 for none
  bool everCurrent = false; // it may have built objects
};

// The format of what a device context draws on and the pixel buffer its
// contexts draw into. A memory context keeps its own; a window keeps one
// for every context taken of it, as a window keeps its pixel format.
struct DcState {
  int format = 0;
  EGLSurface surface = EGL_NO_SURFACE;
  int width = 0, height = 0;
};

// The bits of a DIB section, and what they held when the bitmap last
// matched them (a renderer's frame copied into both, or the owner's
// writes taken into the bitmap).
struct DibBits {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> matched;
  int width = 0, height = 0, bitCount = 32;
  bool topDown = false;
};

std::recursive_mutex& Lock() {
  static std::recursive_mutex mu;
  return mu;
}
// Keyed by the memory context, or by the window of a window context.
using Drawable = const void*;
std::map<Drawable, DcState>& Dcs() {
  static std::map<Drawable, DcState> m;
  return m;
}

Drawable DrawableOf(HDC dc) {
  if (HWND window = WindowFromDC(dc)) return window;
  return dc;
}

// The pixel size a context draws on; false for a context that draws on
// nothing OpenGL can render (an information context, a bad handle).
bool ExtentOf(HDC dc, std::int32_t& width, std::int32_t& height) {
  return GetDCExtent(dc, width, height) != qk::FALSE_ && width > 0 && height > 0;
}

// Whether the state of a drawable outlived it: a memory context deleted, a
// window destroyed.
bool Gone(Drawable d) {
  HDC dc = static_cast<HDC>(const_cast<void*>(d));
  std::int32_t w = 0, h = 0;
  return !IsWindow(static_cast<HWND>(const_cast<void*>(d))) && !ExtentOf(dc, w, h);
}
std::map<HBITMAP, std::unique_ptr<DibBits>>& Dibs() {
  static std::map<HBITMAP, std::unique_ptr<DibBits>> m;
  return m;
}

thread_local HGLRC tCurrentRc = nullptr;
thread_local HDC tCurrentDc = nullptr;

std::shared_ptr<GLContext> Rc(HGLRC rc) { return ReferenceHandleAs<GLContext>(reinterpret_cast<HANDLE>(rc)); }

EGLContext MakeEglContext(int format, EGLContext share) {
  eglBindAPI(EGL_OPENGL_API);
  const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
  return eglCreateContext(TheDisplay().display, FormatConfig(format), share, attributes);
}

// The pixel buffer of dc at the size it draws on (its selected bitmap, its
// window's view), made anew when that size changed; EGL_NO_SURFACE when dc
// draws on nothing.
EGLSurface SurfaceOf(HDC dc, DcState& state) {
  std::int32_t width = 0, height = 0;
  if (!ExtentOf(dc, width, height)) return EGL_NO_SURFACE;
  if (state.surface != EGL_NO_SURFACE && state.width == width && state.height == height) return state.surface;
  if (state.surface != EGL_NO_SURFACE) eglDestroySurface(TheDisplay().display, state.surface);
  const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  state.surface = eglCreatePbufferSurface(TheDisplay().display, FormatConfig(state.format), attributes);
  state.width = width;
  state.height = height;
  return state.surface;
}

// Shows the calling thread's frame in the view of a window context: on a
// real display it is put into a native window over the view at once (the
// window is there before the GUI thread paints the frame, which fits it to
// the view's uncovered parts); it also goes through a memory context into
// the window as a blit, so the view's picture holds it and its screen
// window repaints.
void PresentFrame(HDC windowDc) {
  std::int32_t w = 0, h = 0;
  if (!ExtentOf(windowDc, w, h)) return;
  const QImage frame = qkgl::ReadFrame(w, h);
  std::uintptr_t native = 0;
  std::int32_t x = 0, y = 0;
  if (GetWindowDCPlace(windowDc, native, x, y)) qkgl::PresentOnDisplay(DrawableOf(windowDc), native, x, y, frame);
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, w, h);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  if (vgr::TImage* image = GetSelectedBitmapImage(memory)) {
    *image = frame;
    BitBlt(windowDc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// After a top window painted: the native window of each view is fitted to
// the parts of the view that show (ShownParts: what lies over the view in
// its window, an instrument or a panel in front, shows over the frame
// too); the windows of views that no longer show (a hidden panel, a tab
// switched away, a view covered whole) are unmapped. The keys are the
// windows themselves (DrawableOf).
void FollowShownViews() {
  for (const void* key : qkgl::PresentedKeys()) {
    HWND window = static_cast<HWND>(const_cast<void*>(key));
    view::CView* v = IsWindow(window)
                         ? dynamic_cast<view::CView*>(
                               reinterpret_cast<view::CEventHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                         : nullptr;
    std::vector<qkgl::TShownPart> parts;
    if (v != nullptr && v->GetHWnd() == window)
      for (const view::TRect& r : view::ShownParts(v)) parts.push_back(qkgl::TShownPart{r.x, r.y, r.w, r.h});
    qkgl::FitPresented(key, parts);
  }
}
const bool kFollowsShownViews = [] {
  view::SetTopFlushedHook(&FollowShownViews);
  return true;
}();

// Copies the calling thread's frame into dc's bitmap and, when that bitmap
// is a DIB section, into its bits.
void CopyFrame(HDC dc) {
  vgr::TImage* image = GetSelectedBitmapImage(dc);
  if (image == nullptr || image->isNull()) return;
  const int w = image->width(), h = image->height();
  const std::vector<std::uint8_t> rows = qkgl::ReadFrameRows(w, h);
  const QImage frame = qkgl::ReadFrame(w, h);
  *image = image->format() == frame.format() ? frame : frame.convertToFormat(image->format());
  auto dib = Dibs().find(GetSelectedBitmap(dc));
  if (dib == Dibs().end() || dib->second->width != w || dib->second->height != h) return;
  DibBits& bits = *dib->second;
  const std::size_t bytesPerPixel = bits.bitCount == 32 ? 4 : 3;
  const std::size_t stride = (static_cast<std::size_t>(w) * bytesPerPixel + 3) & ~std::size_t{3};
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* from = rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    std::uint8_t* to = bits.bytes.data() + static_cast<std::size_t>(bits.topDown ? h - 1 - y : y) * stride;
    for (int x = 0; x < w; ++x, from += 4, to += bytesPerPixel) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      if (bytesPerPixel == 4) to[3] = 0;
    }
  }
  bits.matched = bits.bytes;
}

// A DIB section's bits written by their owner since the bitmap last
// matched them go into the bitmap (in a section both are one memory).
// Called with Lock() held.
void TakeOwnerWrites(HBITMAP bitmap) {
  auto dib = Dibs().find(bitmap);
  if (dib == Dibs().end() || dib->second->bytes == dib->second->matched) return;
  DibBits& bits = *dib->second;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = bits.width;
  header.biHeight = bits.topDown ? -bits.height : bits.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<std::uint16_t>(bits.bitCount);
  header.biCompression = BI_RGB;
  const vgr::TImage image = ImageFromPackedBitmap(&header, nullptr, bits.bytes.data());
  if (!image.isNull() && SetBitmapPixels(bitmap, image)) bits.matched = bits.bytes;
}

// Releases the calling thread's context (the frame of a memory context
// first goes into its bitmap; a window shows only what SwapBuffers gave
// it). Called with Lock() held.
void ReleaseCurrent() {
  if (tCurrentRc == nullptr) return;
  if (tCurrentDc != nullptr && WindowFromDC(tCurrentDc) == nullptr) {
    glFinish();
    CopyFrame(tCurrentDc);
  }
  eglMakeCurrent(TheDisplay().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (auto c = Rc(tCurrentRc)) c->owner = 0;
  tCurrentRc = nullptr;
  tCurrentDc = nullptr;
}

// Whether a context has built a display list, texture or buffer. Called
// with Lock() held; the calling thread's binding is restored.
bool HoldsObjects(GLContext& c) {
  if (!c.everCurrent) return false;
  const EGLDisplay d = TheDisplay().display;
  const bool own = c.owner == GetCurrentThreadId();
  EGLContext previous = eglGetCurrentContext();
  EGLSurface draw = eglGetCurrentSurface(EGL_DRAW), read = eglGetCurrentSurface(EGL_READ);
  if (!own) eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context);
  bool found = false;
  for (GLuint name = 1; name <= kProbedNames && !found; ++name)
    found = glIsList(name) || glIsTexture(name) || glIsBuffer(name);
  if (!own) eglMakeCurrent(d, draw, read, previous);
  return found;
}

// The vendor suffix of an extension entry point ("ARB" of
// glMultiTexCoord2fARB): the upper-case letters that end the name, two or more.
std::string VendorSuffix(const std::string& name) {
  std::size_t i = name.size();
  while (i > 0 && name[i - 1] >= 'A' && name[i - 1] <= 'Z') --i;
  if (name.size() - i < 2 || i == 0) return {};
  return name.substr(i);
}

bool AdvertisesVendor(const std::string& vendor) {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (text == nullptr) return false;
  const std::string prefix = "GL_" + vendor + "_";
  const std::string all(text);
  for (std::size_t at = all.find(prefix); at != std::string::npos; at = all.find(prefix, at + 1))
    if (at == 0 || all[at - 1] == ' ') return true;
  return false;
}

// Before a blit or GetDIBits reads a bitmap that the calling thread's
// context is drawing into, the frame goes into it (as GDI waits for the
// renderer before it reads).
// Otherwise what the owner wrote into a DIB section's bits is taken.
void FlushBeforeRead(HBITMAP bitmap) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (tCurrentRc != nullptr && tCurrentDc != nullptr && GetSelectedBitmap(tCurrentDc) == bitmap) {
    glFinish();
    CopyFrame(tCurrentDc);
    return;
  }
  TakeOwnerWrites(bitmap);
}

const bool kReadHookSet = [] {
  SetBitmapReadHook(&FlushBeforeRead);
  return true;
}();

}  // namespace
}  // namespace w32

namespace qkgl {

std::vector<std::uint8_t> ReadFrameRows(int width, int height) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  return rows;
}

QImage ReadFrame(int width, int height) {
  const std::vector<std::uint8_t> rows = ReadFrameRows(width, height);
  QImage frame(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(frame.scanLine(height - 1 - y));
    std::memcpy(line, rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4,
                static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x) line[x] |= 0xFF000000u;
  }
  return frame;
}

}  // namespace qkgl

namespace w32 {

int GLPixelFormatCount() { return static_cast<int>(TheDisplay().formats.size()); }

qk::BOOL GLPixelFormatDescriptor(int format, PIXELFORMATDESCRIPTOR* descriptor) {
  EGLConfig c = FormatConfig(format);
  if (c == nullptr || descriptor == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return qk::FALSE_;
  }
  const EGLDisplay d = TheDisplay().display;
  PIXELFORMATDESCRIPTOR p{};
  p.nSize = sizeof p;
  p.nVersion = 1;
  p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  p.iPixelType = PFD_TYPE_RGBA;
  p.cRedBits = p.cGreenBits = p.cBlueBits = 8;
  p.cRedShift = 16;
  p.cGreenShift = 8;
  p.cBlueShift = 0;
  p.cAlphaBits = static_cast<std::uint8_t>(Attrib(d, c, EGL_ALPHA_SIZE));
  p.cAlphaShift = p.cAlphaBits ? 24 : 0;
  p.cColorBits = static_cast<std::uint8_t>(24 + p.cAlphaBits);
  p.cDepthBits = static_cast<std::uint8_t>(Attrib(d, c, EGL_DEPTH_SIZE));
  p.cStencilBits = static_cast<std::uint8_t>(Attrib(d, c, EGL_STENCIL_SIZE));
  p.iLayerType = PFD_MAIN_PLANE;
  *descriptor = p;
  return qk::TRUE_;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* want) {
  std::int32_t w = 0, h = 0;
  if (want == nullptr || !ExtentOf(dc, w, h)) {
    SetLastError(want == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  int best = 0;
  long bestCost = 0;
  for (int f = 1; f <= GLPixelFormatCount(); ++f) {
    PIXELFORMATDESCRIPTOR p{};
    GLPixelFormatDescriptor(f, &p);
    if ((want->cAlphaBits > 0) != (p.cAlphaBits > 0)) continue;
    const int depthShort = std::max(0, want->cDepthBits - p.cDepthBits);
    const int stencilShort = std::max(0, want->cStencilBits - p.cStencilBits);
    const int spare = std::max(0, p.cDepthBits - want->cDepthBits) + std::max(0, p.cStencilBits - want->cStencilBits);
    // Falling short weighs more than any spare bits; among formats that fall
    // short, the one with the most bits wins.
    const long cost = (depthShort + stencilShort) * 1000L + spare;
    if (best == 0 || cost < bestCost) {
      best = f;
      bestCost = cost;
    }
  }
  if (best == 0) SetLastError(ERROR_INVALID_PIXEL_FORMAT);
  return best;
}

qk::BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  std::int32_t w = 0, h = 0;
  if (!ExtentOf(dc, w, h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return qk::FALSE_;
  }
  if (FormatConfig(format) == nullptr) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return qk::FALSE_;
  }
  std::lock_guard<std::recursive_mutex> lock(Lock());
  const Drawable drawable = DrawableOf(dc);
  // The pixel buffers of contexts deleted and windows destroyed since go
  // now (EGL keeps one that is still current somewhere until it is released).
  for (auto it = Dcs().begin(); it != Dcs().end();) {
    if (it->first != drawable && Gone(it->first)) {
      if (it->second.surface != EGL_NO_SURFACE) eglDestroySurface(TheDisplay().display, it->second.surface);
      qkgl::ForgetPresented(it->first);
      it = Dcs().erase(it);
    } else {
      ++it;
    }
  }
  DcState& s = Dcs()[drawable];
  if (s.format != 0 && s.format != format) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return qk::FALSE_;
  }
  s.format = format;
  return qk::TRUE_;
}

int GetPixelFormat(HDC dc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto it = Dcs().find(DrawableOf(dc));
  return it == Dcs().end() ? 0 : it->second.format;
}

HGLRC wglCreateContext(HDC dc) {
  std::int32_t width = 0, height = 0;
  if (!ExtentOf(dc, width, height)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const int format = GetPixelFormat(dc);
  if (format == 0) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  auto c = std::make_shared<GLContext>();
  c->format = format;
  c->context = MakeEglContext(format, EGL_NO_CONTEXT);
  if (c->context == EGL_NO_CONTEXT) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  HANDLE h = AllocHandle(c);
  if (h == nullptr) eglDestroyContext(TheDisplay().display, c->context);
  return reinterpret_cast<HGLRC>(h);
}

qk::BOOL wglDeleteContext(HGLRC rc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto c = Rc(rc);
  if (!c) return qk::FALSE_;
  if (c->owner != 0 && c->owner != GetCurrentThreadId()) {
    SetLastError(ERROR_BUSY);
    return qk::FALSE_;
  }
  if (tCurrentRc == rc) ReleaseCurrent();
  eglDestroyContext(TheDisplay().display, c->context);
  c->context = EGL_NO_CONTEXT;
  return CloseHandle(reinterpret_cast<HANDLE>(rc));
}

qk::BOOL wglMakeCurrent(HDC dc, HGLRC rc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  eglBindAPI(EGL_OPENGL_API);
  if (rc == nullptr) {
    ReleaseCurrent();
    return qk::TRUE_;
  }
  auto c = Rc(rc);
  if (!c) return qk::FALSE_;
  const DWORD me = GetCurrentThreadId();
  if (c->owner != 0 && c->owner != me) {
    SetLastError(ERROR_BUSY);
    return qk::FALSE_;
  }
  auto state = Dcs().find(DrawableOf(dc));
  if (state == Dcs().end() || state->second.format != c->format) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return qk::FALSE_;
  }
  if (tCurrentRc != nullptr && (tCurrentRc != rc || tCurrentDc != dc)) ReleaseCurrent();
  EGLSurface surface = SurfaceOf(dc, state->second);
  if (surface == EGL_NO_SURFACE ||
      !eglMakeCurrent(TheDisplay().display, surface, surface, c->context)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return qk::FALSE_;
  }
  c->owner = me;
  c->everCurrent = true;
  tCurrentRc = rc;
  tCurrentDc = dc;
  return qk::TRUE_;
}

HGLRC wglGetCurrentContext() { return tCurrentRc; }
HDC wglGetCurrentDC() { return tCurrentDc; }

qk::BOOL wglShareLists(HGLRC first, HGLRC second) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto a = Rc(first);
  auto b = Rc(second);
  if (!a || !b) return qk::FALSE_;
  const DWORD me = GetCurrentThreadId();
  if ((b->owner != 0 && b->owner != me) || HoldsObjects(*b)) {
    SetLastError(ERROR_BUSY);
    return qk::FALSE_;
  }
  EGLContext fresh = MakeEglContext(b->format, a->context);
  if (fresh == EGL_NO_CONTEXT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return qk::FALSE_;
  }
  const EGLDisplay d = TheDisplay().display;
  if (b->owner == me) {
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW), read = eglGetCurrentSurface(EGL_READ);
    eglMakeCurrent(d, draw, read, fresh);
  }
  eglDestroyContext(d, b->context);
  b->context = fresh;
  return qk::TRUE_;
}

void* wglGetProcAddress(const char* name) {
  if (name == nullptr || tCurrentRc == nullptr) return nullptr;
  void* entry = reinterpret_cast<void*>(eglGetProcAddress(name));
  if (entry == nullptr) return nullptr;
  const std::string vendor = VendorSuffix(name);
  if (!vendor.empty() && !AdvertisesVendor(vendor)) return nullptr;
  return entry;
}

qk::BOOL SwapBuffers(HDC dc) {
  // Any context of the window the current context draws on will do.
  if (dc == nullptr || tCurrentDc == nullptr || DrawableOf(dc) != DrawableOf(tCurrentDc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return qk::FALSE_;
  }
  std::lock_guard<std::recursive_mutex> lock(Lock());
  glFinish();
  if (WindowFromDC(dc) != nullptr) PresentFrame(dc);
  else CopyFrame(dc);
  return qk::TRUE_;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, qk::UINT, void** bits, HANDLE, qk::DWORD) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const long height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biWidth > 65535 || height == 0 ||
      height > 65535 || h.biPlanes != 1 || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP bitmap = CreateCompatibleBitmap(dc, h.biWidth, static_cast<int>(height));
  if (bitmap == nullptr) return nullptr;
  auto d = std::make_unique<DibBits>();
  d->width = h.biWidth;
  d->height = static_cast<int>(height);
  d->bitCount = h.biBitCount;
  d->topDown = h.biHeight < 0;
  const std::size_t stride = (static_cast<std::size_t>(h.biWidth) * (h.biBitCount / 8) + 3) & ~std::size_t{3};
  d->bytes.assign(stride * static_cast<std::size_t>(height), 0);
  d->matched = d->bytes;  // both black
  if (bits) *bits = d->bytes.data();
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The bits of sections deleted since the last call go now.
  for (auto it = Dibs().begin(); it != Dibs().end();)
    it = GetBitmapImage(it->first) == nullptr ? Dibs().erase(it) : std::next(it);
  Dibs()[bitmap] = std::move(d);
  return bitmap;
}

}  // namespace w32
