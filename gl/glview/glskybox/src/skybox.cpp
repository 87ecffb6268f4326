// The sky box: its keyword tables, face set-up, images and drawing.
#include "glskybox/skybox.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>

#include "dbgcon/dbgcon.h"
#include "glmodel/model.h"
#include "glview/glsettings.h"
#include "glview/glstate.h"
#include "glview_/texts.h"
#include "glviewext/glviewext.h"

namespace glskybox {

namespace {

// A face: four corners (in units of the half size) and, for the sides,
// the texture coordinates min/max of each corner (0 min, 1 max).
struct TFace {
  float corner[4][3];
};
// The index is the face number callers pass: 0 is z = -1, 1 is x = -1, 2 is x = 1, 3 is z = 1, 4
// the top and 5 the bottom. The corners of a side run bottom left, bottom right, top right, top
// left as seen from the centre, which is what kSideCoords expects.
constexpr TFace kFaces[kFaceCount] = {
    {{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},
    {{{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}},
    {{{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {{{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}},
    {{{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},
    {{{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}},
};
// Texture coordinates as (s, t) picks of min (0) and max (1).
using TCoords = int[4][2];
constexpr TCoords kSideCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Each pick is the opposite of the one in kSideCoords, which turns the image by half a turn.
constexpr TCoords kRotated180 = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
// The kSideCoords list moved by one corner, a quarter turn; the bottom's list is moved by one
// corner the other way, so the two images turn in opposite senses.
constexpr TCoords kTopPlusMinus = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
constexpr TCoords kBottomPlusMinus = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};

std::atomic<qk::DWORD> g_initCalls{0};

}  // namespace

// The keywords stand in the order of the mode values 0, 1 and 2. The two arrays below pair up by
// index, so a new mode has to be added to all three in the same place.
const TStr76_1_ BoxModeString =
    glview_::MakeText<76>("top_bottom_rotated_180;top_bottom_rotated_0;top_bottom_rotated_plusminus_180");
const TBoxModeStringArray BoxModeStringArray = {glview_::MakeText<63>("top_bottom_rotated_180"), glview_::MakeText<63>("top_bottom_rotated_0"),
                                                glview_::MakeText<63>("top_bottom_rotated_plusminus_180")};
const TBoxModeCardArray BoxModeCardArray = {kTopBottomRotated180, kTopBottomRotated0, kTopBottomRotatedPlusMinus180};

CSkyBox::CSkyBox() { Initialize(kTopBottomRotated180, 1, 0); }

void CSkyBox::Initialize(std::uint32_t mode, std::uint32_t nearest, float inset) {
  boxMode = mode;
  nearestFiltering = nearest;
  edgeInset = inset;
  // With linear filtering the coordinates are drawn in from the border: an inset of 0.01 gives
  // 0.01 to 0.99. Nearest filtering ignores the inset and uses the whole image.
  texMin = nearest != 0 ? 0 : inset;
  texMax = nearest != 0 ? 1 : 1 - inset;
  const glview::T4GLfloat black{{0, 0, 0, 1}};
  for (glview::CMaterial& m : faces) {
    if (nearest != 0) {
      m.SetTextureFiltering(glview::kFilterNearest);
      m.SetTextureWrapping(GL_CLAMP);
    } else {
      m.SetTextureFiltering(glview::kFilterLinear);
      // Clamping to the edge exists from OpenGL 1.2 on. Under GL_REPEAT a linear sample at the
      // border blends in the opposite edge, and only the inset keeps the samples away from it.
      m.SetTextureWrapping(glviewext::glviewext_GL_VERSION_1_2 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    }
    m.SetMipmapping(0);
    m.SetMaterialComponent(glview::kComponentAmbient, glview::T4GLfloat{{0.5f, 0.5f, 0.5f, 1}});
    m.SetMaterialComponent(glview::kComponentDiffuse, black);
    m.SetMaterialComponent(glview::kComponentSpecular, black);
    m.SetMaterialComponent(glview::kComponentEmissive, black);
    m.Shininess = 0;
    m.Opacity = 1;
  }
}

qk::BOOLEAN CSkyBox::LoadImageFromFile(qk::DWORD msgHigh, char* msg, const char* path, FIOR::CRed2A* redirection,
                                       std::uint32_t face) {
  // The number is unsigned, so a negative value passed by a caller turns into a large one and is
  // refused here too.
  if (face >= static_cast<std::uint32_t>(kFaceCount)) {
    if (msg != nullptr) msg[0] = 0;
    return 0;
  }
  return faces[face].LoadImageFromFile(msgHigh, msg, 0, 1.0, path, redirection);
}

qk::BOOLEAN CSkyBox::LoadImageFromResource(qk::DWORD msgHigh, char* msg, w32::HMODULE module, qk::DWORD typeHigh,
                                           const char* type, std::uint32_t id, std::uint32_t face) {
  if (face >= static_cast<std::uint32_t>(kFaceCount)) {
    if (msg != nullptr) msg[0] = 0;
    return 0;
  }
  return faces[face].LoadImageFromResource(msgHigh, msg, 0, 1.0, module, typeHigh, type, id);
}

void CSkyBox::GLBuildRCResources(glview::CRenderInfo info, glview::CTextureManager* textureManager) {
  for (glview::CMaterial& m : faces) {
    // Every face gets the manager, even one without an image, and gets it before its texture is
    // built.
    m.SetTextureManager(textureManager);
    if (m.IsImage()) m.InitGLTexture(info.Options);
  }
}

void CSkyBox::GLFreeRCResources(glview::CRenderInfo info) {
  for (glview::CMaterial& m : faces) m.DoneGLTexture(info.Options);
}

void CSkyBox::GLRender(glview::CRenderInfo info) {
  // Sets the common state first; the calls after it then change what the box needs otherwise, so
  // the order matters.
  glview::GLSetStandardRenderingParameters(info.Options);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  // With no depth written, whatever is drawn later covers the box, however near or far its faces
  // lie.
  glDepthMask(GL_FALSE);
  if (info.Options & glview::roMirrorMainScene) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  // Lighting is off, so the current colour tints the texture; white leaves the image as it is.
  glColor4f(1, 1, 1, 1);
  glDisable(GL_BLEND);
  glDisable(GL_COLOR_MATERIAL);
  glPushMatrix();
  glTranslatef(center.x, center.y, center.z);
  const float t[2] = {texMin, texMax};
  const float S = halfSize;
  auto draw = [&](int face, const TCoords& coords) {
    // Comes before glBegin, because textures and most other state cannot be changed between
    // glBegin and glEnd.
    faces[face].SetGLMaterial(info.Options, 0, 1);
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
      // The picks index t: with an inset of 0.01, the pick {1, 0} gives s = 0.99 and t = 0.01.
      glTexCoord2f(t[coords[k][0]], t[coords[k][1]]);
      glVertex3f(S * kFaces[face].corner[k][0], S * kFaces[face].corner[k][1], S * kFaces[face].corner[k][2]);
    }
    glEnd();
  };
  for (int face = 0; face < 4; ++face) draw(face, kSideCoords);
  if (boxMode == kTopBottomRotated180) {
    draw(4, kRotated180);
    draw(5, kRotated180);
  } else if (boxMode == kTopBottomRotated0) {
    draw(4, kSideCoords);
    draw(5, kSideCoords);
  } else if (boxMode == kTopBottomRotatedPlusMinus180) {
    draw(4, kTopPlusMinus);
    draw(5, kBottomPlusMinus);
  }
  glPopMatrix();
  // These are set to fixed values, not to what the caller had before; only the matrix is really
  // restored.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glEnable(GL_COLOR_MATERIAL);
}

void CSkyBox::SetCenter(glview::TVertex c) { center = c; }

void CSkyBox::GetTexturePath(qk::DWORD high, char* buffer, std::uint32_t face) {
  if (face >= static_cast<std::uint32_t>(kFaceCount)) {
    if (buffer != nullptr) buffer[0] = 0;
    return;
  }
  faces[face].GetTexturePath(high, buffer);
}

// Resets the centre and the faces' data; the mode, the filtering, the texture range and the half
// size stay as they were.
void CSkyBox::DisposeData() {
  center = glview::TVertex{0, 0, 0};
  for (glview::CMaterial& m : faces) m.DisposeData(0);
}

void Init_() {
  // The count goes up before the other modules are initialised, so a call that comes back here
  // from one of them returns at once.
  if (g_initCalls.fetch_add(1) != 0) return;
  glview::Init_();
  glviewext::Init_();
  glmodel::Init_();
  dbgcon::Init_();
}

}  // namespace glskybox
