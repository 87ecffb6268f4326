// For tests only: the offscreen harness of the 3D tests. It makes a
// rendering context current on the calling thread over a memory context of
// a given size, depth and stencil bits, reads the frame as a picture and
// compares it with a golden within the one pair of 3D tolerances.
//
// Every test program that includes this header renders with Mesa's software
// rasteriser (llvmpipe), whatever the machine has, so goldens hold
// everywhere. The test target adds platform/views/tests to its include path
// (golden_files.h).
//
// Threads: an OffscreenContext belongs to the thread that made it.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <QImage>

#include <cstdlib>
#include <string>

#include "golden_files.h"
#include "qkgl/frame.h"
#include "qkgl/wgl.h"

namespace qkgl_test {

// Rasterisers of different Mesa builds round a few edge and blend pixels
// differently by a step or two; a larger difference, or more than a few
// per thousand pixels, is a real change of the picture.
inline constexpr int k3DChannelTolerance = 3;
inline constexpr double k3DPixelShare = 0.003;

// Chosen before Mesa is first opened (static initialisation of the program).
inline const bool kSoftwareRenderer = [] {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  return true;
}();

class OffscreenContext {
 public:
  OffscreenContext(int width, int height, int depthBits = 24, int stencilBits = 8) : width_(width), height_(height) {
    dc_ = w32::CreateCompatibleDC(nullptr);
    bitmap_ = w32::CreateCompatibleBitmap(dc_, width, height);
    previous_ = w32::SelectObject(dc_, bitmap_);
    w32::PIXELFORMATDESCRIPTOR want{};
    want.nSize = sizeof want;
    want.nVersion = 1;
    want.dwFlags = w32::PFD_DRAW_TO_BITMAP | w32::PFD_SUPPORT_OPENGL;
    want.cColorBits = 24;
    want.cDepthBits = static_cast<std::uint8_t>(depthBits);
    want.cStencilBits = static_cast<std::uint8_t>(stencilBits);
    format_ = w32::ChoosePixelFormat(dc_, &want);
    if (format_ != 0 && w32::SetPixelFormat(dc_, format_, &want)) rc_ = w32::wglCreateContext(dc_);
    if (rc_ != nullptr) current_ = w32::wglMakeCurrent(dc_, rc_) != qk::FALSE_;
  }
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  ~OffscreenContext() {
    if (rc_ != nullptr) {
      if (w32::wglGetCurrentContext() == rc_) w32::wglMakeCurrent(nullptr, nullptr);
      w32::wglDeleteContext(rc_);
    }
    w32::SelectObject(dc_, previous_);
    w32::DeleteObject(bitmap_);
    w32::DeleteDC(dc_);
  }

  bool Current() const { return current_; }
  w32::HDC Dc() const { return dc_; }
  w32::HGLRC Rc() const { return rc_; }
  int Format() const { return format_; }

  // The frame drawn so far, top row first.
  QImage Frame() const {
    glFinish();
    return qkgl::ReadFrame(width_, height_);
  }

 private:
  int width_, height_;
  w32::HDC dc_ = nullptr;
  w32::HBITMAP bitmap_ = nullptr;
  w32::HGDIOBJ previous_ = nullptr;
  w32::HGLRC rc_ = nullptr;
  int format_ = 0;
  bool current_ = false;
};

// Compares a 3D picture with its golden within the 3D tolerances.
inline void ExpectGolden3D(const std::string& name, const QImage& img) {
  ExpectGolden(name, img, k3DChannelTolerance, k3DPixelShare);
}

}  // namespace qkgl_test
