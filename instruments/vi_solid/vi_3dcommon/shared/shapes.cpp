// Shapes of the 3D instruments (vi_3dcommon/shapes.h).
#include "vi_3dcommon/shapes.h"

#include <GL/gl.h>

namespace vi_3dcommon {

namespace {

// Draws the band between two rectangles as one triangle strip in immediate-mode OpenGL, with unit
// normals for upright and for 45-degree sides.
constexpr float kHalfSqrt2 = 0.70710677f;

} // namespace

const float kWallNormals[4][3] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
const float kBevelNormals[4][3] = {{0, -kHalfSqrt2, kHalfSqrt2},
                                   {kHalfSqrt2, 0, kHalfSqrt2},
                                   {0, kHalfSqrt2, kHalfSqrt2},
                                   {-kHalfSqrt2, 0, kHalfSqrt2}};

void SideStrip(float x1, float y1, float z1, float x2, float y2, float z2,
               const float (&normals)[4][3], const float* tex) {
  const float a[5][2] = {{-x1, -y1}, {x1, -y1}, {x1, y1}, {-x1, y1}, {-x1, -y1}};
  const float b[5][2] = {{-x2, -y2}, {x2, -y2}, {x2, y2}, {-x2, y2}, {-x2, -y2}};
  glBegin(GL_TRIANGLE_STRIP);
  for (int k = 0; k < 5; ++k) {
    // Corner k ends face k - 1, so corners 0 to 4 take normals 0, 0, 1, 2, 3. Under flat shading a
    // strip's triangle is coloured by its last vertex, which gives each face its own normal.
    glNormal3fv(normals[k == 0 ? 0 : k - 1]);
    if (tex) glTexCoord2f(float(k), tex[0]);
    glVertex3f(a[k][0], a[k][1], z1);
    if (tex) glTexCoord2f(float(k), tex[1]);
    glVertex3f(b[k][0], b[k][1], z2);
  }
  glEnd();
}

} // namespace vi_3dcommon
