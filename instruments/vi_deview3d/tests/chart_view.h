// For the tests and the benchmark: the one view of the chart box the
// offscreen pictures are drawn in (an orthographic view of the box turned
// a little towards the viewer, white background, the scene's default light
// 0), and the viewer's passes of one frame drawn into it.
//
// Threads: the thread whose rendering context is current.
#pragma once

#include <GL/gl.h>

#include <cstddef>

#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d_test {

// The box seen from the front, the model view cleared.
inline void ChartProjection(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-135, 135, -90, 90, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The view turned, cleared and lit.
inline void ChartView(int width, int height) {
  ChartProjection(width, height);
  glRotatef(20, 1, 0, 0);
  glRotatef(-25, 0, 1, 0);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glview::GLSetLightParameters(0, glview::light0Ambient, glview::light0Diffuse, glview::light0Specular,
                               glview::light0Pos, glview::TVertex{10, 10, 10});
}

// The passes in their order, translucent ones without depth writes.
inline void DrawPasses(vi_deview3d::CViewer& v, const qk::DWORD* passes, std::size_t n) {
  glview::CRenderInfo info;
  for (std::size_t k = 0; k < n; ++k) {
    info.Options = passes[k];
    glDepthMask((passes[k] & glview::roTransparent) != 0 ? GL_FALSE : GL_TRUE);
    v.GLRender(&info, nullptr);
  }
  glDepthMask(GL_TRUE);
}

}  // namespace vi_deview3d_test
