// The standard OpenGL state of the scene library's passes and the setting
// of one OpenGL light, with the library's default light.
//
// The default light's colours (light0Ambient, light0Diffuse,
// light0Specular), its shadow colour (light0ShadowColor) and positions are the start values of the view's
// environment and of a scene's light 0; lightAmbient is the light model's
// ambient term. They are written only at start-up.
//
// Threads: the functions run on the thread whose rendering context is
// current and touch no shared data but the globals above. Errors: none.
#pragma once

#include <cstdint>

#include "glview/glmath.h"

namespace glview {

// The lights OpenGL has at the least: GL_LIGHT0 .. GL_LIGHT0 + 7.
inline constexpr std::uint32_t kLightCount = 8;

extern T4GLfloat lightAmbient;        // (1, 1, 1, 1)
extern T4GLfloat light0Ambient;       // (0.6, 0.6, 0.6, 1)
extern T4GLfloat light0Diffuse;       // (0.5, 0.5, 0.5, 1)
extern T4GLfloat light0Specular;      // (1, 1, 1, 1)
extern T3GLfloat light0ShadowColor;   // (0.5, 0.5, 0.5)
extern T4GLfloat light0Pos;           // (-10, 5, 10, 1), before the scene's scale
extern T4GLfloat light0InvertedPos;   // (10, -5, -10, 1), mirrored through the origin

// The state every pass starts from, unless the options word (the render
// options of the render information) asks for geometry only
// (roGeometryOnly): depth function GL_LEQUAL, automatic and normalised
// normals, counter-clockwise front faces, no face culling, colour
// material for ambient and diffuse on both faces, alpha blending, smooth
// lines. The depth test itself is left as it is.
void GLSetStandardRenderingParameters(std::uint32_t options);

// Sets and enables light GL_LIGHT0 + index (0 .. 7; a higher index does
// nothing): its three colours and its position scaled component-wise by
// scale (w as given). Light 0 first sets the light model: the ambient
// term lightAmbient, both faces lit, the viewer at infinity.
void GLSetLightParameters(std::uint32_t index, T4GLfloat ambient, T4GLfloat diffuse, T4GLfloat specular,
                          T4GLfloat position, TVertex scale);

}  // namespace glview
