// The standard rendering state of the passes and the setting of one light.
#include "glview/glstate.h"

#include <GL/gl.h>

#include "glview/renderinfo.h"

namespace glview {

T4GLfloat lightAmbient = {{1.0f, 1.0f, 1.0f, 1.0f}};
T4GLfloat light0Ambient = {{0.6f, 0.6f, 0.6f, 1.0f}};
T4GLfloat light0Diffuse = {{0.5f, 0.5f, 0.5f, 1.0f}};
T4GLfloat light0Specular = {{1.0f, 1.0f, 1.0f, 1.0f}};
T3GLfloat light0ShadowColor = {{0.5f, 0.5f, 0.5f}};
T4GLfloat light0Pos = {{-10.0f, 5.0f, 10.0f, 1.0f}};
T4GLfloat light0InvertedPos = {{10.0f, -5.0f, -10.0f, 1.0f}};

void GLSetStandardRenderingParameters(std::uint32_t options) {
  // Selection walks set roGeometryOnly, so the call DoneGL makes after a node leaves the state of
  // such a pass as it is.
  if (options & roGeometryOnly) return;
  // Equal depth passes, so a later pass can draw over a surface at exactly the depth an earlier
  // one wrote.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_AUTO_NORMAL);
  glEnable(GL_NORMALIZE);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
}

void GLSetLightParameters(std::uint32_t index, T4GLfloat ambient, T4GLfloat diffuse, T4GLfloat specular,
                          T4GLfloat position, TVertex scale) {
  if (index >= kLightCount) return;
  // The light model belongs to the whole context and not to one light, so it is set once, together
  // with light 0.
  if (index == 0) {
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, lightAmbient.v);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
  }
  const GLenum light = GL_LIGHT0 + index;
  glLightfv(light, GL_AMBIENT, ambient.v);
  glLightfv(light, GL_DIFFUSE, diffuse.v);
  glLightfv(light, GL_SPECULAR, specular.v);
  // The fourth component is not scaled: (-1, 1, 2, 0) with scale (2, 3, 4) gives (-2, 3, 8, 0),
  // still directional. GL transforms it by the modelview matrix current at this call.
  const GLfloat scaled[4] = {position[0] * scale.x, position[1] * scale.y, position[2] * scale.z, position[3]};
  glLightfv(light, GL_POSITION, scaled);
  glEnable(light);
}

}  // namespace glview
