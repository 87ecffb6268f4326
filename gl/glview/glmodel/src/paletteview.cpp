// The model preview view: loading and normalising its model, the three
// passes of every paint, and the paths into the window, off-screen and
// through the printing context.
#include "glmodel/paletteview.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "glview/renderinfo.h"
#include "views/vgdi.h"
#include "views/vview.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/window.h"

namespace glmodel {

namespace {

// Each CRenderInfo in this view is set up with a context and the id of the thread at work, whether
// it draws or frees.
std::int32_t ThreadQualifier() { return static_cast<std::int32_t>(w32::GetCurrentThreadId()); }

}  // namespace

// The transfer method must be set before LoadFile, since the readers copy it into the meshes they
// create.
CPaletteModelView::CPaletteModelView() {
  SceneSize = glview::TVertex{1, 1, 1};
  ClearColor = glview::TRGB{0, 0, 0};
  Projection = glview::kProjectionPerspective;
  ViewAngle = 45.0f;
  EyeDistanceFactor = 1.0f;
  // A preview builds no arrays and no buffer objects.
  model.geometryTransferMethod = globject::gtmImmediate;
}

// Releases the model's memory alone. Its context resources need a current context, so Done has to
// run before destruction.
CPaletteModelView::~CPaletteModelView() { model.DisposeModel(); }

qk::BOOLEAN CPaletteModelView::LoadFile(qk::DWORD errHigh, char* err, qk::DWORD pathHigh, const char* path) {
  // The old model goes first because the readers refuse a model that still holds a mesh. A failed
  // reading therefore leaves the view empty instead of showing the previous model.
  model.DisposeModel();
  if (!model.ReadModel(errHigh, err, pathHigh, path, nullptr)) return 0;
  // A reading can succeed without a mesh: a 3DS file that holds no triangle object does.
  if (model.mesh != nullptr) {
    model.Unitize();
    // Comes after Unitize, so the factor applies to a known size: a half-extent of 1 changes
    // nothing, 2.5 enlarges the unit model two and a half times.
    model.Scale(SceneSize.x);
    if (model.mesh->numNormals == 0) {
      // Facet normals come first because the vertex normals are averaged from them.
      model.FacetNormals();
      model.VertexNormals(kPreviewNormalAngle);
    }
  }
  return 1;
}

void CPaletteModelView::ClearFrame() {
  glClearColor(ClearColor.r, ClearColor.g, ClearColor.b, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The order matters: solid surfaces fill the depth buffer first, so the later passes are hidden
// behind them correctly. The caller has made the context current and cleared the frame.
void CPaletteModelView::RenderPasses(glview::CRenderInfo& info) {
  glPushMatrix();
  info.Options = glview::roSolid;
  model.GLLinearRender(&info);
  // Fragments with alpha above 0.5 pass and write depth as solid ones do; one of exactly 0.5 is
  // dropped.
  glAlphaFunc(GL_GREATER, 0.5f);
  glEnable(GL_ALPHA_TEST);
  info.Options = glview::roAlphaTested;
  model.GLLinearRender(&info);
  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_ALWAYS, 0.5f);
  // Transparent surfaces are still tested against depth but do not write it, so one of them cannot
  // hide another drawn after it.
  glDepthMask(GL_FALSE);
  info.Options = glview::roTransparent;
  model.GLLinearRender(&info);
  // glClear obeys the depth mask too; left off, the next ClearFrame would keep the old depths.
  glDepthMask(GL_TRUE);
  glPopMatrix();
  // Waits until the drawing is done, so the picture is complete before it is swapped or copied.
  glFinish();
}

void CPaletteModelView::GLRender() {
  w32::HWND window = GetHWnd();
  if (window == nullptr) return;
  w32::HDC dc = w32::GetDC(window);
  if (dc == nullptr) return;
  if (HRC != nullptr && w32::wglMakeCurrent(dc, HRC)) {
    ClearFrame();
    glview::CRenderInfo info;
    info.Init(glview::roSolid, HRC, ThreadQualifier());
    RenderPasses(info);
    w32::SwapBuffers(dc);
    // The context is let go before its device context is released. A failed wglMakeCurrent skips
    // the drawing but still reaches the release.
    w32::wglMakeCurrent(nullptr, nullptr);
  }
  w32::ReleaseDC(window, dc);
}

// Source stays the caller's; the device context created here is deleted here.
void CPaletteModelView::CopyToCurrentDevice(w32::HDC source) {
  w32::HDC target = w32::CreateCurrentDeviceDC();
  w32::SetStretchBltMode(target, w32::HALFTONE);
  w32::StretchBlt(target, 0, 0, Rect.w, Rect.h, source, 0, 0, Rect.w, Rect.h, w32::SRCCOPY);
  w32::DeleteDC(target);
}

void CPaletteModelView::PaintOffScreen() {
  PrintMethod = glview::kPrintBitmapInProgress;
  w32::HBITMAP dib = InitBitmapRenderingContext(1);
  if (dib == nullptr) return;
  glview::CRenderInfo info;
  info.Init(0, BitmapHRC, ThreadQualifier());
  // Resources are built for the bitmap's own context and freed below while it still exists.
  model.GLBuildRCResources(&info);
  ClearFrame();
  RenderPasses(info);
  CopyToCurrentDevice(BitmapDC);
  // RenderPasses leaves the transparent option behind, so it is reset before the resources are
  // freed.
  info.Options = 0;
  model.GLFreeRCResources(&info);
  DoneBitmapRenderingContext(dib);
}

void CPaletteModelView::PaintThroughPrintingContext() {
  w32::HDC dc = GetHDCforPrinting();
  if (dc == nullptr) return;
  w32::HGLRC rc = GetHRCforPrinting();
  w32::wglMakeCurrent(dc, rc);
  ClearFrame();
  ClearBuffersForPrinting(ClearColor.r, ClearColor.g, ClearColor.b);
  glview::CRenderInfo info;
  info.Init(glview::roSolid, rc, ThreadQualifier());
  RenderPasses(info);
  w32::SwapBuffers(dc);

  // The frame read back into a 32-bit bottom-up section and copied on.
  w32::BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(w32::BITMAPINFOHEADER);
  header.bmiHeader.biWidth = Rect.w;
  header.bmiHeader.biHeight = Rect.h;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = w32::BI_RGB;
  void* bits = nullptr;
  w32::HBITMAP dib = w32::CreateDIBSection(nullptr, &header, w32::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib != nullptr) {
    if (bits != nullptr) {
      // The section takes the pixels unconverted: a positive height stores the bottom row first,
      // as glReadPixels delivers it, and BGRA is the byte order of a 32-bit bitmap. Three pixels
      // make 12 bytes, so rows need no padding.
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glReadPixels(0, 0, Rect.w, Rect.h, GL_BGRA, GL_UNSIGNED_BYTE, bits);
    }
    w32::HDC memory = w32::CreateCompatibleDC(nullptr);
    w32::HGDIOBJ previous = w32::SelectObject(memory, dib);
    CopyToCurrentDevice(memory);
    // GDI does not delete a bitmap that is still selected, so the previous one is put back first.
    w32::SelectObject(memory, previous);
    w32::DeleteDC(memory);
    w32::DeleteObject(dib);
  }
  w32::wglMakeCurrent(nullptr, nullptr);
  ReleaseHDCforPrinting(dc);
}

void CPaletteModelView::PaintView() {
  if ((State & view::sfPrinting) == 0) {
    GLRender();
    return;
  }
  // Any other method paints nothing. The printing path also needs the view's own context to exist.
  switch (PrintMethod) {
    case glview::kPrintBitmapInProgress:
    case glview::kPrintBitmapReplacesWindow:
      PaintOffScreen();
      break;
    case glview::kPrintOwnWindow:
    case glview::kPrintDummyView:
      if (HRC != nullptr) PaintThroughPrintingContext();
      break;
    default:
      break;
  }
}

void CPaletteModelView::Done() {
  // Keeps painters that take this lock out while the context is in use here.
  if (RenderLock != nullptr) w32::EnterCriticalSection(RenderLock);
  w32::HWND window = GetHWnd();
  w32::HDC dc = window != nullptr ? w32::GetDC(window) : nullptr;
  // If the context cannot be made current, freeing its resources is skipped, but the model and the
  // view are still ended below.
  if (dc != nullptr && HRC != nullptr && w32::wglMakeCurrent(dc, HRC)) {
    glview::CRenderInfo info;
    info.Init(0, HRC, ThreadQualifier());
    model.GLFreeRCResources(&info);
    w32::wglMakeCurrent(nullptr, nullptr);
  }
  if (dc != nullptr) w32::ReleaseDC(window, dc);
  if (RenderLock != nullptr) w32::LeaveCriticalSection(RenderLock);
  model.DisposeModel();
  // The base comes last, because the steps above need the window and the context.
  glview::CGLView::Done();
}

}  // namespace glmodel
