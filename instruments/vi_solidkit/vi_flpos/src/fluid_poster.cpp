// gl_fluid_poster (vi_flpos/fluid_poster.h): the class's description and
// reset, its entries, the phases, and the scene: the poster's rectangle,
// the eleven quads of the effect, the clip planes of its edges, the
// planar-shadow plane and the shadow source. sx and sy are the
// half-space's x and y.
#include "vi_flpos/fluid_poster.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <new>

#include "glview/effects.h"
#include "glview/glspecial.h"
#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "glview/shadowvolume.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_comp/redirection.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solidkit/library.h"
#include "vi_solidkit_/vocabulary.h"

namespace vi_flpos {

namespace {

// Handed to FirstRun, which lets the body of Init_ run on the first call only.
int gFluidPosterInitRuns = 0;

constexpr DWORD kFluidPictures[] = {114, 115, 116, 117, 118};
constexpr DWORD kFluidLoaderHigh = 255;
constexpr float kPi = 3.1415927f;
// The occluder kind of a flat shadow caster.
constexpr std::uint32_t kFlatOccluder = 2;
// GL_CLAMP of the fixed pipeline.
constexpr GLenum kFluidClampWrap = 0x2900;
// The pictures the material's loaders read: the file dialog's filter.
constexpr char kFluidImageExtensions[] = "*.jpg;*.bmp;*.gif;*.tif;*.tga;*.png;*.pcx;*.xbm;*.cel";

// The cast is unchecked, so this setter may be given only a CGLFluidPoster. The index is stored as
// it comes; DrawEffect compares it with kLookCount before using it as an array index.
void SetFluidLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLFluidPoster*>(instrument)->Look = index;
}

const vi_solidkit::TSurfaceClass kFluidPosterClass = {
    160,
    160,
    {80, 80, 5},
    1u << qk_3d::s3AllowsMaterials,
    kDefaultTimeStepMs,
    {vi_solidkit::kwGL_FLUID_POSTER, kLookCount, kFluidPictures, 100, 100,
     &vi_solidkit::HThisDLLInstance, vi_solidkit_::txJPEGBinary, SetFluidLook},
};

bool IsFluidWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

} // namespace

// The value goes into a local first, so a failed read leaves repeat as it was, although constRef
// may already have been written. A 0 becomes 1, while other values, negative ones included, pass
// unchanged: 0 gives 1, 2.5 stays 2.5.
bool ReadEquRepeat(qk_3d::C3DInstrument& i, DWORD high, char* err, double& repeat,
                   DWORD& constRef) {
  double v = 1.0;
  if (!(i.ReadEqu(high, err) && i.ReadReal(high, err, true, v, constRef) &&
        i.ReadSemicolon(high, err)))
    return false;
  repeat = v == 0 ? 1.0 : v;
  return true;
}

// Returns null when memory runs out instead of throwing, so the caller has to test the result.
qk_vinst::CInstrument* MakeGLFluidPoster() {
  return new (std::nothrow) CGLFluidPoster;
}

qk_pal::CAbstractPaletteNode* MakeGLFluidPosterPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kFluidPosterClass.Palette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gFluidPosterInitRuns)) return;
  vi_solidkit::StartClassModules();
  vi_solidkit::Init_();
  vi_solidkit_::Init_();
}

CGLFluidPoster::CGLFluidPoster() : vi_solidkit::CSurfaceInstrument(kFluidPosterClass) {
  // Called from this body and not from the base constructor, because a virtual call made during
  // base construction would not reach the overrides of this class.
  ResetSurface();
}

// Restores the section's values to the defaults that DescribeOwn compares against, so the two must
// be changed together. The clip planes, colour tables and built-in textures are left alone, as
// GLBuildRCResources fills them.
void CGLFluidPoster::ResetOwn() {
  Look = 0;
  std::memset(imagePath, 0, sizeof imagePath);
  imageConst = imageTransparencyConst = xTexRepeatConst = yTexRepeatConst =
      qk_vinst::kLiteralConst;
  imageTransparency = kDefaultTransparency;
  vi_3dcommon::SetMaterialDefaults(surfaceMaterial, "surface", {0.04f, 0.02f, 0.08f, 1},
                                   {0.04f, 0.02f, 0.08f, 0}, {0, 0, 0, 1}, 15, {6});
  imageMaterial.DisposeData(0);
  {
    // The render thread copies the phases under the same lock, so it cannot see a half-reset set
    // of three.
    vi_3dcommon::TInstrumentLock lock(*this);
    Phase[0] = Phase[1] = Phase[2] = 0;
  }
  xTexRepeat = yTexRepeat = 1.0;
  disableBorderClipping = 0;
  // Makes the next GLBuildSilhouetteData build the shadow source again from the size then in
  // force.
  ShadowBuilt = false;
}

// The built-in look textures are not disposed of here, since they belong to the rendering context
// and go in GLFreeRCResources.
void CGLFluidPoster::DisposeMaterials() {
  surfaceMaterial.DisposeData(0);
  imageMaterial.DisposeData(0);
}

glview::CMaterial* CGLFluidPoster::FindMaterial(DWORD high, char* name) {
  // Only the surface material can be reached by name; the image material is filled through the
  // "image" entry alone.
  return vi_3dcommon::FindNamed(high, name, {&surfaceMaterial});
}

qk_3dm::CMaterialInfo* CGLFluidPoster::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&surfaceMaterial});
}

// --- The section and the inspector ------------------------------------------------------------

bool CGLFluidPoster::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  using namespace vi_solidkit_;
  // Set in advance for all the branches below. A word that matches none resets it at the end and
  // still returns true, so an unknown word is distinguished from a failed read.
  known = true;
  if (IsFluidWord(word, qk_3d_::kwLOOK))
    return vi_3dcommon::ReadEquChoice(*this, high, err,
                                      {"look_1", "look_2", "look_3", "look_4", "look_5"}, Look,
                                      true);
  if (IsFluidWord(word, kwIMAGE)) {
    char name[kPathHigh + 1] = "";
    if (!ReadEquFile(high, err, kPathHigh, name, imageConst)) return false;
    name[kPathHigh] = '\0';
    char found[kPathHigh + 1] = "";
    const DWORD length = rtbase::StrLength(kPathHigh, name);
    // The redirection is asked only if there is one and the name is not empty. If it finds
    // nothing, the name is kept as written, and the loader below decides whether it can be opened.
    if (PRed != nullptr && name[0] != '\0' && PRed->GetFullPath(length, name, kPathHigh, found))
      rtbase::StrAssign(kPathHigh, imagePath, rtbase::StrLength(kPathHigh, found), found);
    else
      rtbase::StrAssign(kPathHigh, imagePath, length, name);
    // imagePath has been replaced by this point, so it holds the new name even when the load fails
    // and the entry is refused.
    return imageMaterial.LoadImageFromFile(high, err, 1, 1.0, imagePath, PRed) != 0;
  }
  if (IsFluidWord(word, kwIMAGE_TRANSPARENCY)) {
    double v = kDefaultTransparency;
    if (!(ReadEqu(high, err) && ReadReal(high, err, true, v, imageTransparencyConst) &&
          ReadSemicolon(high, err)))
      return false;
    // The test is written as !(v >= 0) so that a NaN also ends up as 0; with v < 0 it would slip
    // through both comparisons. Thus -0.5 gives 0, 1.7 gives 1 and 0.3 stays 0.3.
    imageTransparency = !(v >= 0) ? 0.0 : v > 1 ? 1.0 : v;
    return true;
  }
  if (IsFluidWord(word, kwX_TEX_REPEAT))
    return ReadEquRepeat(*this, high, err, xTexRepeat, xTexRepeatConst);
  if (IsFluidWord(word, kwY_TEX_REPEAT))
    return ReadEquRepeat(*this, high, err, yTexRepeat, yTexRepeatConst);
  if (IsFluidWord(word, kwDISABLE_BORDER_CLIPPING)) {
    // The keyword takes no value: its presence alone sets the flag, before the semicolon is
    // checked.
    disableBorderClipping = 1;
    return ReadSemicolon(high, err);
  }
  known = false;
  return true;
}

void CGLFluidPoster::DescribeOwn(qk_desc::CPropertiesEnumerator* e) {
  using vi_frame::TextHigh;
  using namespace vi_solidkit_;
  DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                               TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc, Look != 0, Look,
                               qk_err::High(FluidLookWords), FluidLookWords);
  DescribeKeywordEquFile(e, TextHigh(kwIMAGE), kwIMAGE, TextHigh(kwIMAGEc), kwIMAGEc, kPathHigh,
                         imagePath, TextHigh(kFluidImageExtensions), kFluidImageExtensions,
                         imageConst);
  DescribeKeywordEquReal(e, TextHigh(kwIMAGE_TRANSPARENCY), kwIMAGE_TRANSPARENCY,
                         TextHigh(kwIMAGE_TRANSPARENCYc), kwIMAGE_TRANSPARENCYc,
                         imageTransparency != kDefaultTransparency, imageTransparency,
                         imageTransparencyConst);
  DescribeKeywordEquReal(e, TextHigh(kwY_TEX_REPEAT), kwY_TEX_REPEAT, TextHigh(kwY_TEX_REPEATc),
                         kwY_TEX_REPEATc, yTexRepeat != 1.0, yTexRepeat, yTexRepeatConst);
  DescribeKeywordEquReal(e, TextHigh(kwX_TEX_REPEAT), kwX_TEX_REPEAT, TextHigh(kwX_TEX_REPEATc),
                         kwX_TEX_REPEATc, xTexRepeat != 1.0, xTexRepeat, xTexRepeatConst);
  DescribeKeywordEquTimeMS(e, TextHigh(kwTIME_STEP), kwTIME_STEP, TextHigh(kwTIME_STEPc),
                           kwTIME_STEPc, timeStep != kDefaultTimeStepMs, timeStep, timeStepConst);
  DescribeFlag(e, TextHigh(kwDISABLE_BORDER_CLIPPING), kwDISABLE_BORDER_CLIPPING,
               TextHigh(kwDISABLE_BORDER_CLIPPINGc), kwDISABLE_BORDER_CLIPPINGc,
               disableBorderClipping != 0);
}

void CGLFluidPoster::Step() {
  vi_3dcommon::TInstrumentLock lock(*this);
  StepPhases(Phase);
}

// --- The scene (render thread) ----------------------------------------------------------------

void CGLFluidPoster::GLSolveEffect(glview::CGroup* group, glview::CEffectInfo* effectInfo) {
  if (group == nullptr || effectInfo == nullptr) return;
  const float sx = Space.x, sy = Space.y;
  glview::TMatrix m{};
  // The plane is computed in the space of the current modelview matrix, so the group's matrix must
  // be in force when this is called.
  glGetFloatv(GL_MODELVIEW_MATRIX, reinterpret_cast<GLfloat*>(&m));
  glview::TVertex origin{}, left{}, right{};
  glview::VertexTransform(m, glview::TVertex{0, 0, 0}, &origin);
  // Origin, left and right run counterclockwise seen from positive z: the cross product of the two
  // edges has z = 2 * sx * sy. If sx or sy were 0 the three points would lie on one line and
  // define no plane.
  glview::VertexTransform(m, glview::TVertex{-sx, -sy, 0}, &left);
  glview::VertexTransform(m, glview::TVertex{sx, -sy, 0}, &right);
  glview::T4GLfloat plane{};
  glview::ComputePlaneEquation(&plane, origin, left, right, 1);
  // goShadowReceiver is a bit number, not a mask, hence the shift.
  if ((group->OptionsBits >> glview::goShadowReceiver) & 1u)
    effectInfo->RegisterPlanarShadow(origin, plane, group);
}

void CGLFluidPoster::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // Resources are built for the poster's own group only, but the base class is called at the end
  // for whichever group came in.
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&surfaceMaterial);
    for (glview::CMaterial* m : {&surfaceMaterial, &imageMaterial}) {
      // The manager is set before the texture is created, here and for the built-in looks below.
      m->SetTextureManager(GetPTextureManager());
      if (m->IsImage()) {
        m->InitGLTexture(info->Options);
        PGroupNode->SetTexturingEnablesBit(0);
      }
    }
    // The edges' planes, their normals facing the poster's inside.
    const float sx = Space.x, sy = Space.y;
    // Each triple holds two corners of an edge and a point raised along z, so the plane stands
    // upright on that edge. The 10 only gives a direction; another positive height yields the same
    // plane. For the first triple, (0, 0, 10) x (2sx, 0, 0) points to positive y, so points with y
    // >= -sy are kept. The point order of each triple matters: reversing it would keep the
    // outside. The planes hold the size of this moment and follow a new one only when rebuilt.
    const glview::TVertex edges[4][3] = {
        {{-sx, -sy, 0}, {-sx, -sy, 10}, {sx, -sy, 0}},
        {{sx, -sy, 0}, {sx, -sy, 10}, {sx, sy, 0}},
        {{-sx, sy, 0}, {sx, sy, 0}, {sx, sy, 10}},
        {{-sx, -sy, 0}, {-sx, sy, 0}, {-sx, sy, 10}},
    };
    for (int k = 0; k < 4; ++k) {
      glview::T4GLfloat plane{};
      glview::ComputePlaneEquation(&plane, edges[k][0], edges[k][1], edges[k][2], 0);
      // Widened to double because glClipPlane takes doubles.
      for (int c = 0; c < 4; ++c) clipPlanes[k][c] = plane[c];
    }
    // Sixteen steps of pi/8 make one full sine period, with green and blue shifted by 5 and 10
    // steps. The values run from -0.1 to 0.3: red is 0.1 at k = 0, 0.3 at k = 4 and -0.1 at k =
    // 12. Negative ones are clamped to 0 by GL when drawn.
    for (DWORD k = 0; k < kColorSteps; ++k) {
      quadRed[k] = std::sin(float(k) * kPi / 8) * 0.2f + 0.1f;
      quadGreen[k] = std::sin(float(k + 5) * kPi / 8) * 0.2f + 0.1f;
      quadBlue[k] = std::sin(float(k + 10) * kPi / 8) * 0.2f + 0.1f;
    }
    // An array left from an earlier build is freed before the pointer is overwritten, otherwise it
    // would leak.
    glview::FreeMaterialsArray(&lookMaterials, kLookCount);
    lookMaterials = glview::CreateMaterialsArray(kLookCount);
    // A failed allocation skips the loop, and a picture that does not load skips only its own
    // entry, so the other looks stay usable.
    for (DWORD j = 0; j < kLookCount && lookMaterials != nullptr; ++j) {
      glview::CMaterial& m = lookMaterials[j];
      char error[kFluidLoaderHigh + 1] = "";
      if (!m.LoadImageFromResource(kFluidLoaderHigh, error, 1, 1.0, vi_solidkit::HThisDLLInstance,
                                   qk_err::High(vi_solidkit_::txJPEGBinary),
                                   vi_solidkit_::txJPEGBinary, kFirstLookTexture + j))
        continue;
      m.SetTextureManager(GetPTextureManager());
      if (m.IsImage()) {
        // The quads' texture coordinates run exactly from 0 to 1; with a repeating wrap, linear
        // filtering would mix in colour from the opposite edge.
        m.InitializeGLTexture(kFluidClampWrap, kFluidClampWrap, GL_LINEAR, GL_LINEAR);
        PGroupNode->SetTexturingEnablesBit(0);
      }
    }
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLFluidPoster::GLFreeRCResources(glview::CRenderInfo* info) {
  surfaceMaterial.DoneGLTexture(info->Options);
  imageMaterial.DoneGLTexture(info->Options);
  // The array goes as a whole, pictures included; GLBuildRCResources loads them again for the next
  // context.
  glview::FreeMaterialsArray(&lookMaterials, kLookCount);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

// Sets no material, because GLRender also uses it for selection and for shadow receivers. The
// repeats matter only when the surface has a texture.
void CGLFluidPoster::DrawRectangle() {
  const float sx = Space.x, sy = Space.y;
  glNormal3f(0, 0, 1);
  if (surfaceMaterial.IsTexture())
    glview::GLTexturedRectangle(sx, -sx, sy, -sy, 0, float(xTexRepeat), float(yTexRepeat));
  else
    glview::GLRectangle(sx, -sx, sy, -sy, 0);
}

void CGLFluidPoster::DrawEffect(glview::CRenderInfo* info, glview::CGroup* group,
                                const float (&phase)[3]) {
  const DWORD o = info->Options;
  const float sx = Space.x, sy = Space.y;
  glFrontFace(GL_CW);
  glEnable(GL_BLEND);
  // Each quad adds its colour times alpha to what is already there, so the drawing order does not
  // matter. With the default alpha of 0.85 and the highest table value of 0.3, one quad adds at
  // most 0.255 to a channel.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // Depth is still tested but not written, so the quads do not hide whatever is drawn after them.
  glDepthMask(GL_FALSE);
  glDisable(GL_LIGHTING);
  // An image from the section takes precedence over the chosen look.
  if (imageMaterial.IsImage())
    imageMaterial.BindGLTexture(o, group->TexturingEnables);
  else if (lookMaterials != nullptr && Look < kLookCount)
    lookMaterials[Look].BindGLTexture(o, group->TexturingEnables);
  const bool clipped = disableBorderClipping == 0;
  if (clipped)
    for (int k = 0; k < 4; ++k) {
      // GL transforms a clip plane by the modelview matrix current at this call. It therefore has
      // to come before the loop, or the planes would move and turn with the quads instead of
      // staying at the poster's edges.
      glClipPlane(GLenum(GL_CLIP_PLANE0 + k), clipPlanes[k]);
      glEnable(GLenum(GL_CLIP_PLANE0 + k));
    }
  static const GLfloat kNoShine = 0;
  for (DWORD i = 0; i < kQuadCount; ++i) {
    // Neighbouring quads are 0.42 or 0.18 radians apart in the same motion, so they follow one
    // another at a distance.
    const float a = float(i) * 0.42f + phase[0];
    const float b = float(i) * 0.18f + phase[1];
    const float c = float(i) * 0.18f + phase[2];
    glPushMatrix();
    // GL applies these calls to the vertices in reverse: scale, then turn, then move. Scaling
    // after the turn would shear the quads when sx and sy differ.
    glTranslatef(std::sin(a) * 0.4f * sx, std::cos(b) * 0.25f * sy, 0);
    // The angle is in radians and glRotatef wants degrees: pi/2 becomes 90.
    glRotatef(c / kPi * 180, 0, 0, 1);
    // The factors stay between 0.5 and 2.5, so a quad never collapses or flips. With all phases 0,
    // quad 0 is 2.5 times the poster's size and centred at (0, 0.25 * sy), far over the edges,
    // which is why clipping is needed.
    glScalef((std::cos(a) + 1.5f) * sx, (std::cos(b) + 1.5f) * sy, 1);
    // imageTransparency is used as alpha, so it works as strength: 0 makes the quads vanish, 1
    // adds them in full.
    const GLfloat color[4] = {quadRed[i % kColorSteps], quadGreen[i % kColorSteps],
                              quadBlue[i % kColorSteps], float(imageTransparency)};
    glColor4fv(color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &kNoShine);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 1);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 1);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 1);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 1);
    glEnd();
    glPopMatrix();
  }
  // Planes left enabled would cut whatever is drawn afterwards.
  if (clipped)
    for (int k = 0; k < 4; ++k) glDisable(GLenum(GL_CLIP_PLANE0 + k));
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_LIGHTING);
}

void CGLFluidPoster::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group != PGroupNode || PGroupNode == nullptr) return;
  const DWORD o = info->Options;
  // Selection needs only the outline, so the quads, which may reach past the edges, do not take
  // part in picking.
  if (o & glview::roSelectionPasses) {
    DrawRectangle();
    return;
  }
  glview::GLSetStandardRenderingParameters(o);
  const bool receiver = ((group->OptionsBits >> glview::goShadowReceiver) & 1u) != 0;
  // A receiver draws its rectangle in the solid pass only, whatever its material's transparency,
  // and without setting the material here. In the other passes it skips the rectangle but still
  // reaches the effect below.
  if (receiver) {
    if (o & glview::roSolid) {
      DrawRectangle();
      return;
    }
  } else if (((o & glview::roSolid) && surfaceMaterial.RenderAsSolid()) ||
             ((o & glview::roAlphaTested) && surfaceMaterial.RenderAsAlphaTransparent()) ||
             ((o & glview::roTransparent) && surfaceMaterial.RenderAsTransparent())) {
    surfaceMaterial.SetGLMaterial(o, 0, group->TexturingEnables);
    DrawRectangle();
  }
  // The effect blends with the picture already drawn, so it belongs to the transparent pass alone.
  if (!(o & glview::roTransparent)) return;
  // Working from a copy gives all quads of a pass the same step and keeps the lock from being held
  // during the GL calls, where it would block the timer.
  float phase[3];
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    std::memcpy(phase, Phase, sizeof phase);
  }
  DrawEffect(info, group, phase);
}

void CGLFluidPoster::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                           glview::CShadowVolume** volumes,
                                           glview::CGroup* group) {
  // For a foreign group the function returns without writing to volumes.
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  const float sx = Space.x, sy = Space.y;
  // The source geometry is in the poster's own space and is built once, then reused until a reset.
  // The counts are fetched first because the arrays must be allocated before they are filled.
  if (!ShadowBuilt) {
    std::int32_t vertices = 0, triangles = 0, edges = 0;
    glview::RectangleShadowVolumeInfo(&vertices, &triangles, &edges);
    v.AllocateVertices(vertices, 1);
    v.AllocateTriangles(triangles);
    v.AllocateEdges(edges);
    glview::RectangleToShadowVolumeSource(sx, -sx, sy, -sy, 0, &v, 0, 0, 0);
    v.SetOccluderKind(kFlatOccluder);
    ShadowBuilt = true;
  }
  // Done on each call, since the poster or the light may have moved. The edges come last because
  // they depend on both the transformed vertices and the light's position. The caller then
  // receives a pointer to the instrument's own volume, which it must not free.
  v.UpdateVerticesFromSourceByActualMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_flpos
