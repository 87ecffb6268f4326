// Painting, printing, size changes, picking and mouse clicks of a 3D
// instrument: painting and resizing only queue render requests; printing
// and rendering into a framework context draw a frame off-screen under
// SelectCS and copy it; a press runs a selection pass on the GUI thread
// and hands the nearest hit to the instrument.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "glview/camera.h"
#include "glview/glcolor.h"
#include "qk_3d/container.h"
#include "qk_3d/instrument.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "qkgl/wgl.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "views/view.h"

namespace qk_3d {

namespace {

// The error text of a failing animation-timer procedure.
constexpr DWORD kProcedureErrorHigh = 255;
constexpr DWORD kInstrumentNameHigh = 63;
// Bottom-up 32-bit pixels for the printing copy.
constexpr std::uint16_t kPrintBits = 32;
// The mode of the selection pass of a mouse press.
constexpr std::uint32_t kRunTimeSelection = glview::roSelectRunTime | glview::roSelectGroup;

// The clear colour of a printed frame.
glview::TRGB PrintClearColor(C3DInstrument* inst) {
  if (p3d_OriginalPrintBackgroundColor) {
    w32::EnterCriticalSection(&inst->CS);
    const glview::TRGB c = inst->BackgroundColor;
    w32::LeaveCriticalSection(&inst->CS);
    return c;
  }
  glview::TRGB c{};
  glview::GetRGB(p3d_PrintBackgroundColor, &c);
  return c;
}

// The face of an instrument without a context: the reason in black,
// centred on white.
constexpr vgr::TColor kMissingContextPaper = 0xFFFFFF, kMissingContextInk = 0x000000;
constexpr std::int32_t kMissingContextMargin = 4;

void PaintMissingContext(const std::string& reason, std::int32_t w, std::int32_t h) {
  vgr::SetGCPaperColor(kMissingContextPaper);
  vgr::Rectangle(0, 0, w, h);
  vgr::SetGCTextColor(kMissingContextInk);
  vgr::SetGCTextJustify(vgr::tjCenter | vgr::tjTop);
  const std::int32_t inner = std::max(w - 2 * kMissingContextMargin, 1);
  const std::int32_t lines = vgr::GetParagraphD(vgr::GetGCFont(), inner, std::uint32_t(reason.size()), reason.c_str());
  vgr::OutParagraph(kMissingContextMargin, std::max((h - lines) / 2, 0), inner, h, std::uint32_t(reason.size()),
                    reason.c_str());
}

}  // namespace

// --- Painting ----------------------------------------------------------------------------------------

void C3DInstrument::PaintView() {
  // A GL view whose window got no context: the instrument shows why.
  if (PGLView != nullptr && PGLView->HRC == nullptr && !PGLView->ContextMessage.empty()) {
    PaintMissingContext(PGLView->ContextMessage, Rect.w, Rect.h);
    return;
  }
  if (!(State & view::sfPrinting) && !Has3DState(s3Rendering)) {
    // A closing instrument makes no window again (its render thread and
    // locks are going).
    if (!IsVisible() || Has3DState(s3DisableLaunchRepaint) || Has3DState(s3Closing)) return;
    // A view that paints has its window: the GL view takes its own.
    if (!HasClassOption(io3DSubInstrument) && (PGLView == nullptr || PGLView->GetHWnd() == nullptr))
      CreatePeerWindow();
    C3DInstrument* root = GetP3DVisualRoot(this);
    if (root == nullptr || root->PGLView == nullptr || root->PGLView->GetHWnd() == nullptr) return;
    // The part of the view that shows: nothing when it is covered.
    view::TRect shown{};
    if (root->PGLView->GetExposedRect(shown) && shown.w > 0 && shown.h > 0) RegisterRenderRequest(root, true, false);
    return;
  }
  Set3DState(s3Printing);
  PrintFrame();
  Clear3DState(s3Printing);
}

void C3DInstrument::PrintFrame() {
  const DWORD method = p3d_PrintMethod;
  if (method == pmScreenInPlace || method == pmScreenOnTop) {
    EnterSelectCS();
    if (PGLView != nullptr && PGLView->HRC != nullptr && PGroupNode != nullptr) {
      w32::HDC dc = PGLView->GetHDCforPrinting();
      w32::HGLRC rc = PGLView->GetHRCforPrinting();
      if (dc != nullptr && rc != nullptr && w32::wglMakeCurrent(dc, rc)) {
        const glview::TRGB c = PrintClearColor(this);
        glClearColor(c.r, c.g, c.b, 1.0f);
        PGLView->ClearBuffersForPrinting(c.r, c.g, c.b);
        RenderInstrument(this, nullptr, 0, rc);
        glFinish();
        w32::SwapBuffers(dc);
        const std::int32_t w = PGLView->Rect.w, h = PGLView->Rect.h;
        w32::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(w32::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = kPrintBits;
        void* bits = nullptr;
        w32::HBITMAP dib = w32::CreateDIBSection(dc, &info, w32::DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dib != nullptr && bits != nullptr) {
          glPixelStorei(GL_PACK_ALIGNMENT, 4);
          glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bits);
          w32::HDC memory = w32::CreateCompatibleDC(nullptr);
          w32::HGDIOBJ old = w32::SelectObject(memory, dib);
          CopyBitmapToFramework(memory, w, h);
          w32::SelectObject(memory, old);
          w32::DeleteDC(memory);
        }
        if (dib != nullptr) w32::DeleteObject(dib);
        w32::wglMakeCurrent(nullptr, nullptr);
      }
      if (dc != nullptr) PGLView->ReleaseHDCforPrinting(dc);
    }
    LeaveSelectCS();
  } else if (method == pmBitmapKeepContext || method == pmBitmapRemoveContext) {
    if (PGLView == nullptr || PGroupNode == nullptr) return;
    EnterSelectCS();
    InstrumentGLFreeRCResources();
    w32::HBITMAP dib = PGLView->InitBitmapRenderingContext(1);
    if (dib != nullptr) {
      const glview::TRGB c = PrintClearColor(this);
      glClearColor(c.r, c.g, c.b, 1.0f);
      RenderInstrument(this, nullptr, glview::roBitmapContext, PGLView->BitmapHRC);
      InstrumentGLFreeRCBitmapResources();
      glFinish();
      CopyBitmapToFramework(PGLView->BitmapDC, PGLView->Rect.w, PGLView->Rect.h);
      PGLView->DoneBitmapRenderingContext(dib);
      // The window context may have been made anew: the scene builds its
      // resources again in the next frame.
      Set3DState(s3RebuildResources);
    }
    LeaveSelectCS();
  }
  // Any other print method draws nothing.
}

void C3DInstrument::CopyBitmapToFramework(w32::HDC source, std::int32_t width, std::int32_t height) {
  w32::HDC target = w32::CreateCurrentDeviceDC();
  if (target == nullptr) return;
  w32::SetStretchBltMode(target, w32::HALFTONE);
  w32::StretchBlt(target, 0, 0, width, height, source, 0, 0, width, height, w32::SRCCOPY);
  w32::DeleteDC(target);
}

void C3DInstrument::Render(vgr::TImage* image, std::int32_t x, std::int32_t y) {
  Set3DState(s3Rendering);
  // The frame PaintView draws is the GL view's picture: the view itself
  // does not paint over it.
  const bool shown = PGLView != nullptr && PGLView->IsVisible();
  if (shown) PGLView->State &= ~view::sfVisible;
  qk_vinst::CNodeInstrument::Render(image, x, y);
  if (shown) PGLView->State |= view::sfVisible;
  Clear3DState(s3Rendering);
}

void C3DInstrument::InvalidateView() { InvalidateRect(view::TRect{0, 0, Rect.w, Rect.h}); }

void C3DInstrument::InvalidateRect(const view::TRect& rect) {
  if (HasClassOption(io3DSubInstrument) || !IsVisible()) {
    C3DInstrument* root = GetP3DVisualRoot(this);
    if (root != nullptr && root != this && root->IsVisible()) root->InvalidateRect(rect);
    return;
  }
  qk_vinst::CNodeInstrument::InvalidateRect(rect);
}

void C3DInstrument::SetVisible(bool visible) {
  qk_vinst::CNodeInstrument::SetVisible(visible);
  if (PGroupNode == nullptr || RenderIdleEvent == nullptr) return;
  w32::EnterCriticalSection(&CS);
  PGroupNode->BitsTree(visible ? qk::FALSE_ : qk::TRUE_, glview::bkOptions, glview::goHidden);
  w32::LeaveCriticalSection(&CS);
}

void C3DInstrument::Show() {
  if (HasClassOption(io3DClearLocationsOnShow) && PGroupNode != nullptr) {
    w32::EnterCriticalSection(&CS);
    PGroupNode->ClearLocationHierarchy();
    w32::LeaveCriticalSection(&CS);
  }
  qk_vinst::CNodeInstrument::Show();
  SetVisible(true);
  InvalidateView();
}

void C3DInstrument::Hide() {
  qk_vinst::CNodeInstrument::Hide();
  SetVisible(false);
  InvalidateView();
}

void C3DInstrument::NewRect(const view::TRect& rect) {
  qk_vinst::CNodeInstrument::NewRect(rect);
  // A sub-instrument draws in its root's scene; an orthographic panel
  // hears of its sub-instruments' new rectangles.
  if (HasClassOption(io3DSubInstrument)) {
    if (PVOwner != nullptr && (PVOwner->InstrumentOptions & io3DOrthoPanel))
      if (auto* panel = dynamic_cast<C3DOrthographicPanel*>(PVOwner)) panel->InstrumentRectChangedNotify(this);
    return;
  }
  if (Owner == nullptr || PGLView == nullptr) return;
  // The window context keeps the size it was taken with.
  RenewViewDC();
  if (Has3DState(s3ViewportByRenderThread)) {
    RegisterRenderRequest(this, false, true);
    return;
  }
  EnterSelectCS();
  ApplyViewport();
  LeaveSelectCS();
  RegisterRenderRequest(this, true, false);
}

void C3DInstrument::ApplyViewport() {
  if (ViewDC == nullptr || PGLView->HRC == nullptr || !w32::wglMakeCurrent(ViewDC, PGLView->HRC)) return;
  std::int32_t w = 0, h = 0;
  w32::GetDCExtent(ViewDC, w, h);
  PGLView->GLViewport(w, h);
  w32::wglMakeCurrent(nullptr, nullptr);
}

// --- Messages and events --------------------------------------------------------------------------------

qk::BOOL C3DInstrument::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (inDone_) return qk::FALSE_;
  if (msg == kPaintNotifyMessage) PaintNotify();
  return qk_vinst::CNodeInstrument::ReceiveMsg(msg, wParam, lParam, result);
}

void C3DInstrument::ReceiveEvent(vcore::TEvent* event) {
  if (inDone_ || event == nullptr) return;
  if ((StateFlags & qk_vinst::sfReady) && Has3DState(s3SolvesMouseClicks) && !HasClassOption(io3DSubInstrument)) {
    if (event->Kind == evMousePress) {
      if (!PMouseUpManager->Empty()) BeginCaptureMouse();
      MouseDownX = event->X();
      MouseDownY = event->Y;
    }
    // The left button held: a press or a move (a release names the button
    // it lets go, which is no longer down).
    if ((event->Kind & evMouseMask) != 0 && event->Kind != evMouseRelease && (event->Button() & kLeftButton)) {
      if (event->Kind & evMousePress) {
        GLProcessSelection(event);
      } else if (std::abs(MouseDownX - event->X()) > kPickMoveSlack ||
                 std::abs(MouseDownY - event->Y) > kPickMoveSlack) {
        GLProcessSelection(event);
      }
    }
    if (event->Kind == evMouseRelease && !PMouseUpManager->Empty()) {
      PMouseUpManager->SendMouseUpToInstruments();
      EndCaptureMouse();
      return;
    }
  }
  if (event->Kind == evCommand && event->Code == cmReplacing && PGroupNode != nullptr) {
    w32::EnterCriticalSection(&CS);
    PGroupNode->BitsTree(qk::TRUE_, glview::bkState, gsNotDrawn);
    w32::LeaveCriticalSection(&CS);
    InstrumentGLFreeRCResources();
  }
  if (event->Kind == evTimerId && event->Code == kAnimationTimerId && OnAnimationTimerProc != kNoMethod) {
    qk_def::TValue result{};
    char error[kProcedureErrorHigh + 1] = {};
    if (!Invoke(DWORD(OnAnimationTimerProc), nullptr, result, kProcedureErrorHigh, error))
      qk_main::RuntimeError(PCompiler, kInstrumentNameHigh, Name.Text, kProcedureErrorHigh, error);
    view::CEventHandler::StopEvent(event);
  }
  qk_vinst::CNodeInstrument::ReceiveEvent(event);
}

// --- Picking --------------------------------------------------------------------------------------------

INT C3DInstrument::GLSelectionPass(vcore::TEvent* event, std::uint32_t mode, TSelectBuffer& buffer) {
  if (PGLView == nullptr) return 0;
  INT hits = 0;
  const w32::HWND hwnd = PGLView->GetHWnd();
  w32::HDC dc = hwnd != nullptr ? w32::GetDC(hwnd) : nullptr;
  if (dc != nullptr) {
    if (PGLView->HRC != nullptr && PGroupNode != nullptr && w32::wglMakeCurrent(dc, PGLView->HRC)) {
      GLint viewport[4] = {};
      glGetIntegerv(GL_VIEWPORT, viewport);
      buffer.fill(0);
      glSelectBuffer(GLsizei(buffer.size()), buffer.data());
      glRenderMode(GL_SELECT);
      glInitNames();
      glPushName(0);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      gluPickMatrix(GLdouble(event->X()), GLdouble(viewport[3] - event->Y), 1.0, 1.0, viewport);
      PGLView->GLSetProjectionMatrix(false);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      PGLView->GLSetLookAtMatrix();
      glClearColor(0, 0, 0, 1);
      glClearDepth(1.0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      // The winding and culling a frame starts from: a pass before this
      // one (a frame or a selection) may have left an instrument's (its
      // clockwise faces, its culled back faces), which would cull the
      // faces of the groups drawn first here, so that they gave no hits.
      glFrontFace(GL_CCW);
      glDisable(GL_CULL_FACE);
      glLoadIdentity();
      if (IsPerspectivePanel() && PanelCamera != nullptr) {
        glview::CRenderInfo cameraInfo;
        PanelCamera->GLRender(&cameraInfo);
      }
      glview::CRenderInfo info;
      TFrameData frame;
      frame.Instrument = this;
      info.RendererData1 = &frame;
      info.Init(mode, PGLView->HRC, std::int32_t(w32::GetCurrentThreadId()));
      PGroupNode->GLSelectionRenderHierarchy(&info);
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glFinish();
      hits = glRenderMode(GL_RENDER);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      PGLView->GLSetProjectionMatrix(true);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      PGLView->GLSetLookAtMatrix();
      w32::wglMakeCurrent(nullptr, nullptr);
    }
    w32::ReleaseDC(hwnd, dc);
  }
  return hits;
}

void C3DInstrument::GLProcessSelection(vcore::TEvent* event) {
  if (PGLView == nullptr) return;
  EnterSelectCS();
  TSelectBuffer buffer{};
  // The run-time selection pass, in which the scene library also loads
  // every group's pick name (its group selection bit). The pick is handed
  // on with no context current and SelectCS still held, as the selection
  // pass ran.
  const INT hits = GLSelectionPass(event, kRunTimeSelection, buffer);
  if (hits > 0) GLProcessHits(event, hits, &buffer);
  LeaveSelectCS();
  InvalidateView();
}

DWORD NearestPickName(INT hits, const TSelectBuffer& buffer, float& nearest, float& farthest) {
  float best = std::numeric_limits<float>::max();
  DWORD name = 0;
  std::size_t at = 0;
  const std::size_t size = buffer.size();
  // Every record is read inside the buffer; a record that would run past
  // its end ends the walk. Of equally near records the first wins.
  for (INT i = 0; i < hits && at + 3 <= size; ++i) {
    const DWORD count = buffer[at];
    if (count > size - at - 3) break;
    const float a = float(buffer[at + 1]) / kSelectDepthScale;
    const float b = float(buffer[at + 2]) / kSelectDepthScale;
    const float m = a < b ? a : b;
    if (m < best) {
      best = m;
      if (count > 0) {
        name = buffer[at + 2 + count];
        nearest = m;
        farthest = a < b ? b : a;
      }
    }
    at += 3 + count;
  }
  return name;
}

void C3DInstrument::GLProcessHits(vcore::TEvent* event, INT hits, TSelectBuffer* buffer) {
  float bestMin = 0, bestMax = 0;
  const DWORD name = NearestPickName(hits, *buffer, bestMin, bestMax);
  if (name == 0) return;
  // A name that maps to nothing is dropped: a group of this instrument's
  // scene, or a sub-object name the instrument answers for.
  bool ours = false;
  for (glview::CGroup* g = glview::GroupOfPickName(name); g != nullptr && !ours; g = g->Parent) ours = g == PGroupNode;
  if (!ours && !GLIsValidName(name)) return;
  GLProcessMousePick(event, name, bestMin, bestMax);
}

}  // namespace qk_3d
