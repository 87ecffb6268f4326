// Lens flares of the camera: the glow sprite at each light, the chain of
// flare sprites through the centre of the view, faded by how much of the
// light source is visible, and the visibility tests (occlusion queries,
// the HP occlusion test, a depth value read back).
#include "glview/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <cmath>
#include <iterator>

#include "glview/glcolor.h"
#include "glview/glsettings.h"
#include "glview/glspecial.h"
#include "glview/glstate.h"
#include "glview/gllight.h"
#include "glview/group.h"
#include "glview/imagecache.h"
#include "glview/renderinfo.h"
#include "glview_/texts.h"
#include "glviewext/glviewext.h"

namespace glview {

namespace {

// The pictures of the flare textures ("PNGBINARY" resources of the library).
constexpr std::uint32_t kGlowPictures[] = {101, 102, 103, 104, 105};
// Stands in when glowTexture lies outside kGlowPictures.
constexpr std::uint32_t kDefaultGlowPicture = 102;
// Pictures of material slots 1 to 6, so slot k takes entry k - 1: slot 3 gets picture 107. Slot 0
// belongs to the glow.
constexpr std::uint32_t kChainPictures[kFlareMaterialCount - 1] = {101, 106, 107, 118, 119, 110};
constexpr qk::DWORD kFlareMessageHigh = 255;

// One element of the flare chain: texture, colour (averaged with the
// light's flare colour), place along the chain and size.
struct TChainElement {
  // Index into flareMaterials, where 0 is the glow and the chain pictures start at 1.
  std::uint32_t texture;
  TRGBA color;
  // Place on the line from the light through the view centre: 0 is the light, 0.5 the centre, 1
  // the point mirrored behind the centre.
  float k;
  float size;
  bool ownColor;  // the light's colour itself
  bool fixedSize; // not multiplied by the base size
};
constexpr TChainElement kChain[] = {
    {1, {0, 0, 0, 0}, 0.0f, 12.0f, true, false},
    {3, {0.9f, 0.6f, 0.4f, 0.95f}, 0.1f, 0.6f, false, false},
    {4, {0.8f, 0.5f, 0.6f, 1.0f}, 0.15f, 1.7f, false, true},
    {5, {0.9f, 0.2f, 0.1f, 1.0f}, 0.175f, 0.83f, false, false},
    {6, {0.7f, 0.7f, 0.4f, 0.8f}, 0.285f, 1.6f, false, false},
    {3, {0.9f, 0.9f, 0.2f, 1.0f}, 0.2755f, 0.8f, false, false},
    {3, {0.93f, 0.82f, 0.73f, 1.0f}, 0.4775f, 1.0f, false, false},
    {4, {0.7f, 0.6f, 0.5f, 1.0f}, 0.49f, 1.4f, false, false},
    {5, {0.7f, 0.8f, 0.3f, 1.0f}, 0.65f, 1.8f, false, false},
    {3, {0.4f, 0.3f, 0.2f, 1.0f}, 0.63f, 1.4f, false, false},
    {6, {0.7f, 0.5f, 0.5f, 1.0f}, 0.8f, 1.4f, false, false},
    {2, {0.8f, 0.5f, 0.1f, 1.0f}, 0.7825f, 0.6f, false, false},
    {4, {0.5f, 0.5f, 0.7f, 1.0f}, 1.0f, 1.7f, false, false},
    {2, {0.4f, 0.1f, 0.9f, 1.0f}, 0.975f, 2.0f, false, false},
};

constexpr int kQuadCorners = 4;

// The entry points are tested as well as the extension flag, because the calls go through pointers
// that may still be null.
bool HasARBQuery() {
  return glviewext::glviewext_GL_ARB_occlusion_query && glviewext::glBeginQueryARB != nullptr &&
         glviewext::glEndQueryARB != nullptr && glviewext::glGetQueryObjectivARB != nullptr &&
         glviewext::glGetQueryObjectuivARB != nullptr;
}

bool HasNVQuery() {
  return glviewext::glviewext_GL_NV_occlusion_query && glviewext::glBeginOcclusionQueryNV != nullptr &&
         glviewext::glEndOcclusionQueryNV != nullptr && glviewext::glGetOcclusionQueryivNV != nullptr;
}

// The samples of one ARB query around draw; false when the result did not
// come within the wait.
template <class Draw>
bool ARBSamples(GLuint query, Draw draw, GLuint* samples) {
  // Everything drawn between begin and end is counted, so draw must issue just the test geometry.
  // The caller sets the masks and the depth state beforehand.
  glviewext::glBeginQueryARB(GL_SAMPLES_PASSED_ARB, query);
  draw();
  glviewext::glEndQueryARB(GL_SAMPLES_PASSED_ARB);
  // Pushes the commands out to the driver; without it the loop below could poll for a result whose
  // work has not been submitted.
  glFlush();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOcclusionQueryWaitMs);
  GLint available = 0;
  for (;;) {
    glviewext::glGetQueryObjectivARB(query, GL_QUERY_RESULT_AVAILABLE_ARB, &available);
    if (available != 0) break;
    // The wait is bounded so that a slow driver cannot stall the frame. On this exit samples has
    // not been written and must not be read.
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
  glviewext::glGetQueryObjectuivARB(query, GL_QUERY_RESULT_ARB, samples);
  return true;
}

// Whether the stored depth at the point's window position is nearer than
// the point.
bool DepthHidesPoint(TVertex p) {
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  glEnable(GL_DEPTH_TEST);
  GLint viewport[4];
  GLdouble modelview[16], projection[16];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  GLdouble wx = 0, wy = 0, wz = 0;
  // Turns the point into window coordinates; wz is its depth on the same scale as the depth
  // buffer, under the default depth range.
  gluProject(p.x, p.y, p.z, modelview, projection, viewport, &wx, &wy, &wz);
  // Starts at the far depth, so a read that fails and writes nothing does not make a point inside
  // the depth range count as hidden.
  GLfloat stored = 1;
  glReadPixels(static_cast<GLint>(wx), static_cast<GLint>(wy), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &stored);
  if (!depthTest) glDisable(GL_DEPTH_TEST);
  // Smaller depth is nearer: a stored 0.4 hides a point at 0.7, while an equal depth leaves it
  // visible.
  return stored < wz;
}

// The HP occlusion test of one point: true when nothing of it passed.
bool HPHidesPoint(TVertex p) {
  // With both masks off the point leaves no trace in the picture or the depth buffer. The caller
  // has to enable the depth test first, or nothing could hide the point. On return both masks are
  // fully on, whatever they were before.
  glDepthMask(GL_FALSE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_OCCLUSION_TEST_HP);
  glBegin(GL_POINTS);
  glVertex3f(p.x, p.y, p.z);
  glEnd();
  glDisable(GL_OCCLUSION_TEST_HP);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLboolean result = GL_FALSE;
  glGetBooleanv(GL_OCCLUSION_TEST_RESULT_HP, &result);
  return result == GL_FALSE;
}

void CopyQuad(const TVertex* from, TVertex* to) {
  for (int i = 0; i < kQuadCorners; ++i) to[i] = from[i];
}

}  // namespace

// The group is what later lets LightSourceIsOccluded ask whether the context is the scene's own;
// while it is null that method falls back to reading the depth buffer.
void CCamera::GLBuildRCResources(CGroup* sceneGroup) {
  if (flareMode != kFlaresNone) GLBuildFlaresResources();
  group = sceneGroup;
}

void CCamera::GLFreeRCResources() {
  GLFreeFlaresResources();
  group = nullptr;
}

void CCamera::GLBuildFlaresResources() {
  char msg[kFlareMessageHigh + 1] = {};
  for (int k = 0; k < kFlareMaterialCount; ++k) {
    // Slot 0 is given a valid index here just to keep k - 1 from going below zero; the next line
    // replaces its picture.
    std::uint32_t picture = kChainPictures[k == 0 ? 0 : k - 1];
    if (k == 0) picture = glowTexture < std::size(kGlowPictures) ? kGlowPictures[glowTexture] : kDefaultGlowPicture;
    CMaterial& m = flareMaterials[k];
    // A picture that does not load skips the texture setup of its slot and the loop goes on, so
    // one missing resource does not stop the others.
    if (!m.LoadImageFromResource(kFlareMessageHigh, msg, kImageFormatRGBA, 1.0, HThisDLLInstance,
                                 static_cast<qk::DWORD>(glview_::txPNGBINARY.size() - 1), glview_::txPNGBINARY.data(),
                                 picture))
      continue;
    m.SetTextureManager(nullptr);
    if (m.IsImage()) m.InitializeGLTexture(GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR);
  }
  // Starts from the stored name, so occlusionQuery keeps its value when neither extension can
  // generate one.
  GLuint query = occlusionQuery;
  if (glviewext::glviewext_GL_ARB_occlusion_query && glviewext::glGenQueriesARB != nullptr) {
    glviewext::glGenQueriesARB(1, &query);
  } else if (glviewext::glviewext_GL_NV_occlusion_query && glviewext::glGenOcclusionQueriesNV != nullptr) {
    glviewext::glGenOcclusionQueriesNV(1, &query);
  }
  occlusionQuery = query;
}

void CCamera::GLFreeFlaresResources() {
  for (CMaterial& m : flareMaterials) m.DisposeData(0);
  GLuint query = occlusionQuery;
  // Tests the extensions in the order used for building, ARB before NV, so that a name is deleted
  // through the interface that made it.
  if (glviewext::glviewext_GL_ARB_occlusion_query && glviewext::glDeleteQueriesARB != nullptr) {
    if (occlusionQuery != kNoOcclusionQuery) glviewext::glDeleteQueriesARB(1, &query);
  } else if (glviewext::glviewext_GL_NV_occlusion_query && glviewext::glDeleteOcclusionQueriesNV != nullptr) {
    if (occlusionQuery != kNoOcclusionQuery) glviewext::glDeleteOcclusionQueriesNV(1, &query);
  } else {
    return;
  }
  // Forgetting the name keeps a second call from deleting it again.
  occlusionQuery = kNoOcclusionQuery;
}

// Scales the four corners and moves them to position, writing the result back into quad. A caller
// that needs the unit corners again must pass a copy. A corner (-1, -1, 0) with size 6 at (10, 0,
// 0) becomes (4, -6, 0).
void CCamera::GLRenderFlare(std::uint32_t texture, TRGBA color, TVertex position, float size, TVertex* quad) {
  for (int i = 0; i < kQuadCorners; ++i) {
    VertexMulNumber(&quad[i], size);
    VertexAdd(quad[i], position, &quad[i]);
  }
  // An index past the last material leaves the texture bound before in place.
  if (texture < static_cast<std::uint32_t>(kFlareMaterialCount))
    glBindTexture(GL_TEXTURE_2D, flareMaterials[texture].GetTextureId());
  glColor4f(color.r, color.g, color.b, color.a);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(quad[0].x, quad[0].y, quad[0].z);
  glTexCoord2f(1, 0);
  glVertex3f(quad[1].x, quad[1].y, quad[1].z);
  glTexCoord2f(1, 1);
  glVertex3f(quad[2].x, quad[2].y, quad[2].z);
  glTexCoord2f(0, 1);
  glVertex3f(quad[3].x, quad[3].y, quad[3].z);
  glEnd();
}

// Answers for a single point with the HP test if the extension is there, otherwise by comparing
// depths. The depth test is enabled for the query and put back to the state found on entry.
qk::BOOLEAN CCamera::PointIsOccluded(TVertex point) {
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  glEnable(GL_DEPTH_TEST);
  if (glviewext::glviewext_GL_HP_occlusion_test) {
    const bool hidden = HPHidesPoint(point);
    if (!depthTest) glDisable(GL_DEPTH_TEST);
    return hidden ? 1 : 0;
  }
  const bool hidden = DepthHidesPoint(point);
  if (!depthTest) glDisable(GL_DEPTH_TEST);
  return hidden ? 1 : 0;
}

qk::BOOLEAN CCamera::LightSourceIsOccluded(CRenderInfo info, TVertex lightPosition, float size, TVertex* quad,
                                           float* fraction) {
  *fraction = 1.0f;
  if (group == nullptr) {
    // A camera without its scene group cannot tell whose context this is:
    // the depth read-back answers.
    return DepthHidesPoint(lightPosition) ? 1 : 0;
  }
  // Queries are used just in the scene's own context and not while drawing into a bitmap;
  // otherwise the depth read-back at the end answers.
  const bool ownContext = group->RCHandleRCConvenient(&info) && (info.Options & roBitmapContext) == 0;
  const TRGBA white{1, 1, 1, 1};
  // The test sprite is drawn from a fresh copy of the corners, since GLRenderFlare changes them
  // and the sprite is needed twice. With lightSourceSize 4 the caller passes 2 and the sprite is
  // scaled by 1, half the width of the glow.
  auto sprite = [&] {
    TVertex q[kQuadCorners];
    CopyQuad(quad, q);
    GLRenderFlare(0, white, lightPosition, size * 0.5f, q);
  };
  const bool arb = ownContext && HasARBQuery();
  const bool nv = ownContext && !arb && HasNVQuery();
  if (arb || nv) {
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    // The sprites are drawn for counting alone, so neither colour nor depth may be written; a
    // depth written by the first would also spoil the second count.
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLuint total = 0, visible = 0;
    bool answered = true;
    if (arb) {
      glEnable(GL_DEPTH_TEST);
      // The first count lets each fragment pass and gives the full size of the sprite on screen.
      // The second, with GL_LESS, counts what the scene leaves visible.
      glDepthFunc(GL_ALWAYS);
      answered = ARBSamples(occlusionQuery, sprite, &total);
      glDepthFunc(GL_LESS);
      if (answered) answered = ARBSamples(occlusionQuery, sprite, &visible);
    } else {
      // Here the full size comes from switching the depth test off. The test is enabled again
      // before the second sprite, which counts the visible part.
      glDisable(GL_DEPTH_TEST);
      glviewext::glBeginOcclusionQueryNV(occlusionQuery);
      sprite();
      glviewext::glEndOcclusionQueryNV();
      GLint count = 0;
      // Asking for the NV pixel count waits until the query has finished, so this path needs no
      // polling loop.
      glviewext::glGetOcclusionQueryivNV(occlusionQuery, GL_PIXEL_COUNT_NV, &count);
      total = static_cast<GLuint>(count);
      glEnable(GL_DEPTH_TEST);
      glviewext::glBeginOcclusionQueryNV(occlusionQuery);
      sprite();
      glviewext::glEndOcclusionQueryNV();
      glviewext::glGetOcclusionQueryivNV(occlusionQuery, GL_PIXEL_COUNT_NV, &count);
      visible = static_cast<GLuint>(count);
    }
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!depthTest) glDisable(GL_DEPTH_TEST);
    if (!answered) return 0;  // no answer in time: counted as visible
    // A fully hidden light is reported through the return value and fraction stays 1. Otherwise
    // fraction is the visible share: 25 of 100 samples give 0.25. A total of 0 is caught to avoid
    // a division by zero.
    if (visible == 0) return 1;
    *fraction = total == 0 ? 1.0f : static_cast<float>(visible) / static_cast<float>(total);
    return 0;
  }
  // This test knows just hidden or not hidden, so fraction stays 1.
  if (ownContext && glviewext::glviewext_GL_HP_occlusion_test) {
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glEnable(GL_DEPTH_TEST);
    const bool hidden = HPHidesPoint(lightPosition);
    if (!depthTest) glDisable(GL_DEPTH_TEST);
    return hidden ? 1 : 0;
  }
  return DepthHidesPoint(lightPosition) ? 1 : 0;
}

// Draws the flares of each defined light that allows them and lies in view. The current modelview
// matrix must be the camera's, because the sprite axes and the frustum test are taken from it.
void CCamera::GLRenderFlares(CRenderInfo info, CLight* lights, float flareDistance) {
  if (flareMode == kFlaresNone) return;
  GLSetStandardRenderingParameters(0);
  if (glviewext::glviewext_GL_ARB_multitexture && glviewext::glActiveTextureARB != nullptr)
    glviewext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glFrontFace(GL_CCW);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // Additive blending: sprites brighten what is behind them, weighted by their alpha, and their
  // order does not matter until a channel saturates.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);

  // Base size of the chain sprites, 0.2 * flareDistance * flareScale: distance 50 and scale 1 give
  // 10.
  const float b = (flareDistance + flareDistance) * 0.1f * flareScale;
  TMatrix m, t;
  glGetFloatv(GL_MODELVIEW_MATRIX, m.e);
  // OpenGL stores the matrix by columns; after transposing, each row of the rotation lies in
  // consecutive elements and can be read as a vector.
  MatrixTranspose_v(&m, &t);
  // The rows of the rotation: the camera's right and up vectors.
  const TVertex right{t[0], t[1], t[2]};
  const TVertex up{t[4], t[5], t[6]};
  // Corners run counter-clockwise as the camera sees them, matching the GL_CCW front face and the
  // texture coordinates in GLRenderFlare.
  const TVertex quad[kQuadCorners] = {{-right.x - up.x, -right.y - up.y, -right.z - up.z},
                                      {right.x - up.x, right.y - up.y, right.z - up.z},
                                      {right.x + up.x, right.y + up.y, right.z + up.z},
                                      {-right.x + up.x, -right.y + up.y, -right.z + up.z}};
  const bool glow = flareMode == kFlaresGlow || flareMode == kFlaresGlowAndChain ||
                    flareMode == kFlaresGlowAndGrowingChain;
  // The range test relies on the chain modes lying between these two values in the enumeration.
  const bool chain = flareMode >= kFlaresChain && flareMode <= kFlaresGlowAndGrowingChain;
  const bool growing = flareMode == kFlaresGrowingChain || flareMode == kFlaresGlowAndGrowingChain;

  std::uint32_t index = 0;
  // The walk keeps its place inside lights, so the body must not start another walk on the same
  // object.
  for (bool ok = lights->GetFirst(&index); ok; ok = lights->GetNext(&index)) {
    if (lights->IsFlaresDisabled(index)) continue;
    const T4GLfloat p = lights->GetLightPosition(index, 1);
    const TVertex light{p[0], p[1], p[2]};
    const TRGBA average = lights->GetAverageLightColor(index);
    TRGBA c{average.r, average.g, average.b, flareAlpha};
    TVertex eye = light;
    GLTransformVertexByActualModelviewMatrix(&eye);
    // The far plane is left out, so a light beyond it can still flare. Half the source size as
    // radius keeps a light whose centre is just outside the view.
    if (!SphereInFrustum(kFrustumPlanesButFar, eye, lightSourceSize * 0.5f)) continue;
    TVertex q[kQuadCorners];
    CopyQuad(quad, q);
    float fraction = 1.0f;
    const bool occluded = LightSourceIsOccluded(info, light, lightSourceSize * 0.5f, q, &fraction) != 0;
    c.a *= fraction;
    // The glow is drawn even for a hidden light, because the depth test clips it against the scene
    // by itself. It takes full alpha rather than the faded one.
    if (glow) {
      glEnable(GL_DEPTH_TEST);
      CopyQuad(quad, q);
      GLRenderFlare(0, TRGBA{c.r, c.g, c.b, 1.0f}, light, lightSourceSize * 0.5f, q);
      glDisable(GL_DEPTH_TEST);
    }
    // The chain is drawn without a depth test, so a hidden light has to be dropped here.
    if (occluded || !chain) continue;
    // Runs from the light to the camera; just its length is used.
    const TVertex toLight{position.x - light.x, position.y - light.y, position.z - light.z};
    const float L = std::sqrt(toLight.x * toLight.x + toLight.y * toLight.y + toLight.z * toLight.z);
    // Growing chains scale with the distance of the light: with flareDistance 50, b 10 and L 200
    // the size is 200 / 100 * 10 = 20.
    const float bLight = growing ? L / (flareDistance + flareDistance) * b : b;
    // The point on the view axis as far from the camera as the light; the chain runs from the
    // light through it.
    const TVertex centre{position.x + viewDir.x * L, position.y + viewDir.y * L, position.z + viewDir.z * L};
    TVertex dir{centre.x - light.x, centre.y - light.y, centre.z - light.z};
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // A light exactly on the view axis has no direction to normalize; dir stays zero and the chain
    // collapses onto the light.
    if (len > 0) VertexNormalize(&dir);
    for (const TChainElement& e : kChain) {
      CopyQuad(quad, q);
      // The colours are averaged, alpha included: a light faded to 0.5 and an element alpha of
      // 0.95 give 0.725.
      const TRGBA color = e.ownColor ? c : GetModulatedColor(c, e.color);
      const float along = 2 * e.k * len;
      const TVertex at{light.x + dir.x * along, light.y + dir.y * along, light.z + dir.z * along};
      GLRenderFlare(e.texture, color, at, e.fixedSize ? e.size : e.size * bLight, q);
    }
  }
  // Both are switched on whatever the state was on entry. With kFlaresNone the method returns
  // before touching any state.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
}

}  // namespace glview
