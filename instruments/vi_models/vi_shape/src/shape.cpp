// gl_shape (vi_shape/shape.h): construction and reset, the section, the
// inspector's entries, the colours and blinking, and the scene: the body's
// and the ground disc's lists by kind, the pass that draws them and the
// body's shadow source.
#include "vi_shape/shape.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "glview/glcalls.h"
#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_vinst/description.h"
#include "vi_3dcommon/board.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_models/library.h"
#include "vi_models_/vocabulary.h"

namespace vi_shape {

namespace {

// The same order as the kind enumeration and the choices in ReadSelf: the inspector receives Kind
// as a number together with these words, so a kind added in one place must be added in all three.
const char kShapeKinds[] =
    "box;sphere;half_sphere;open_half_sphere;cylinder;open_cylinder;cone;open_cone;cut_cone;"
    "open_cut_cone";
constexpr DWORD kShapeSystemMethods = 0x2F85;
constexpr INT kShapeMinSize = 10;
constexpr INT kShapeMaxSize = 0x7FFFFFFF;
// Where the half sphere's texture rows start.
constexpr float kHalfSphereTexStart = 0.008f;
// Must equal the name ResetShape gives GroundMaterial, because ReadSelf looks for it in the
// material list to learn whether the section defined the ground.
const char kGroundName[] = "ground";

int gShapeInitRuns = 0;

// The palette page: thumbnail n is kind n.
const DWORD kShapePictures[] = {220, 221, 222, 223, 224, 225, 226, 227, 228, 229};
// An index outside the ten kinds is ignored, and the shape stays the kind it was, a box when it
// has just been constructed.
void SetShapeKind(qk_vinst::CInstrument* instrument, DWORD index) {
  if (index < kKindCount) static_cast<CGLShape*>(instrument)->Kind = index;
}
// The table announces kKindCount thumbnails, so kShapePictures needs one picture per kind, in the
// order of the kinds.
const vi_3dcommon::TPaletteTable kShapePalette = {
    vi_models::kwGL_SHAPE,     kKindCount, kShapePictures, 100, 100, &vi_models::HThisDLLInstance,
    vi_models_::resJPEGBINARY, SetShapeKind};

bool ShapeWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// The curved kinds stand on the scene's y axis: their z axis turned up.
void TurnUp() {
  // Turning by -90 about x takes local +z to the scene's +y. What is built at z = Z therefore ends
  // up on top, and Space.z gives half the height of the turned kinds.
  glRotatef(-90, 1, 0, 0);
}

} // namespace

qk_vinst::CInstrument* MakeGLShape() {
  return new (std::nothrow) CGLShape;
}

qk_pal::CAbstractPaletteNode* MakeGLShapePalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kShapePalette, x, y, width, height);
}

void Init_() {
  // Later calls end here, so the class module is started once.
  if (!vi_frame::FirstRun(gShapeInitRuns)) return;
  vi_models::StartClassModule(vi_models::EModuleOrder::Vessel);
}

CGLShape::CGLShape() {
  vi_3dcommon::SetClassDefaults(*this, kShapeSystemMethods, kDefaultExtent, kDefaultViewSize);
  Backgrounds.DefaultNormal = 0x000000;
  Backgrounds.DefaultBlink = 0xFFFFFF;
  ResetShape();
}

// Brings every entry of the section back to its default, for the constructor, the reader and Done
// alike. The expression is freed before its pointer is cleared, as the shape owns it.
void CGLShape::ResetShape() {
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  BlinkExpr = nullptr;
  vi_3dcommon::ResetBackgrounds(*this, Backgrounds);
  BlinkRate = qk_vinst::kBlinkNormal;
  for (auto [m, name] : {std::pair{&SurfaceMaterial, "surface"}, std::pair{&GroundMaterial, "ground"}}) {
    m->DisposeData(0);
    m->SetName(DWORD(std::strlen(name)), name);
    m->MaterialWord |= 1u << 6;
  }
  GroundDefined = false;
  Kind = skBox;
  YTexRepeat = XTexRepeat = GroundTexRepeat = 1.0;
  YTexRepeatConst = XTexRepeatConst = GroundTexRepeatConst = qk_vinst::kLiteralConst;
  // The list numbers are forgotten here, not deleted. Deleting is the work of GLFreeRCResources,
  // which skips a number that is already 0.
  BodyList = GroundList = 0;
  OwnBodyList = OwnGroundList = false;
}

void CGLShape::Done() {
  // Leaving the scene comes first, while the materials, the expression and the list numbers are
  // still in place; ResetShape then clears them.
  vi_3dcommon::LeaveScene(*this);
  ResetShape();
  SurfaceMaterial.DisposeData(0);
  GroundMaterial.DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLShape::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kShapeMinSize, kShapeMinSize};
  maximum = {kShapeMaxSize, kShapeMaxSize};
  return true;
}

bool CGLShape::NeedsTiming() {
  // The blink condition is the one thing of the shape's own that has to be evaluated as time
  // passes, so without it the base class decides alone.
  return qk_3d::C3DInstrument::NeedsTiming() || BlinkExpr != nullptr;
}

// The reasons are not looked at: any call evaluates the blink condition at its rate.
void CGLShape::Action(DWORD) {
  vi_3dcommon::Action(*this, BlinkExpr, BlinkRate);
}

void CGLShape::Blink(bool on) {
  vi_3dcommon::Blink(*this, Backgrounds, on);
}

void CGLShape::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_3dcommon::SetColor(*this, Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLShape::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Backgrounds, nameHigh, colorName, blink);
}

// --- The section ------------------------------------------------------------------------------

bool CGLShape::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Reset before the entries are read, so that one the section leaves out takes its default. It
  // also frees the expression of an earlier reading, which the check for a repeated blink entry
  // relies on.
  ResetShape();
  view::TRect rect{0, 0, kDefaultViewSize, kDefaultViewSize};
  // Shared by the three repeat entries. A repeat of 0 is taken as 1, the default, while the
  // constant read with it is kept for the inspector.
  const auto repeat = [&](double& v, DWORD& constant) {
    if (!ReadEqu(high, err) || !ReadReal(high, err, true, v, constant)) return false;
    if (v == 0) v = 1.0;
    return ReadSemicolon(high, err);
  };
  const bool read = ReadSectionEntries(
      high, err, [&] { return ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        DWORD id = 0;
        // The words common to 3D instruments are tried before the shape's own, so a word found
        // there does not reach the comparisons below.
        if (Is3DSystemKeyword(vi_frame::TextHigh(word), word, id))
          return Read3DSystemKeyword(high, err, id);
        if (ShapeWord(word, qk_3d_::kwBLINK_RATE)) return ReadEquBlinkRate(high, err, BlinkRate);
        if (ShapeWord(word, qk_3d_::kwLOOK))
          return vi_3dcommon::ReadEquChoice(*this, high, err,
                                            {"box", "sphere", "half_sphere", "open_half_sphere",
                                             "cylinder", "open_cylinder", "cone", "open_cone",
                                             "cut_cone", "open_cut_cone"},
                                            Kind, false);
        if (ShapeWord(word, qk_3d_::kwBLINK)) {
          // A second blink entry is an error: BlinkExpr holds one expression, and the first must
          // stay reachable to be freed.
          if (BlinkExpr != nullptr) return vi_frame::RefuseRedefined(high, err);
          return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
        }
        if (ShapeWord(word, vi_models_::kwY_TEX_REPEAT)) return repeat(YTexRepeat, YTexRepeatConst);
        if (ShapeWord(word, vi_models_::kwX_TEX_REPEAT)) return repeat(XTexRepeat, XTexRepeatConst);
        if (ShapeWord(word, vi_models_::kwGROUND_TEX_REPEAT))
          return repeat(GroundTexRepeat, GroundTexRepeatConst);
        if (ShapeWord(word, qk_3d_::kwCOLORS))
          return vi_3dcommon::ReadColorBlock(*this, high, err, Backgrounds, false);
        if (ShapeWord(word, qk_3d_::kwBLINK_COLORS))
          return vi_3dcommon::ReadColorBlock(*this, high, err, Backgrounds, true);
        return vi_frame::RefuseUnknownIdentifier(high, err);
      });
  // The steps below run after the whole section has been accepted; on a failure the rectangle is
  // not applied.
  if (!read || !FinalizeReadSelf(high, err)) return false;
  // GroundDefined records that the section named the material "ground", in exactly this spelling.
  // Without it GroundDiscMaterial gives the surface's material, so the disc matches the dome.
  for (vlist::CListElem* e = MatList.first; e != nullptr; e = e->next) {
    const glview::CMaterial* m = static_cast<qk_3dm::CMatListElem*>(e)->Material;
    if (m != nullptr && std::strcmp(m->Name, kGroundName) == 0) GroundDefined = true;
  }
  SetRect(rect);
  return true;
}

void CGLShape::SetRect(const view::TRect& rect) {
  NewRect(rect);
}

void CGLShape::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The base class describes the own part and the 3D parts past kFirst3DPart. For the latter the
  // shape has nothing to add and returns further down.
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  using vi_frame::TextHigh;
  using namespace vi_models_;
  // Both colour groups share this code: the part picks the normal or the blinking background, and
  // with it the default it is compared to.
  if (part == vi_3dcommon::kPartColors || part == vi_3dcommon::kPartBlinkColors) {
    const bool blink = part == vi_3dcommon::kPartBlinkColors;
    DescribeKeywordEquColor(e, TextHigh(qk_3d_::kwBACKGROUND), qk_3d_::kwBACKGROUND,
                            TextHigh(qk_3d_::kwBACKGROUNDc), qk_3d_::kwBACKGROUNDc,
                            blink ? Backgrounds.Blink : Backgrounds.Normal,
                            blink ? Backgrounds.DefaultBlink : Backgrounds.DefaultNormal);
    return;
  }
  if (part != vi_3dcommon::kPartOwn) return;
  DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                               TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc, Kind != skBox, Kind,
                               qk_err::High(kShapeKinds), kShapeKinds);
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, BlinkExpr);
  DescribeBlinkRate(e, 0, "", BlinkRate);
  // The default is the fixed value 1, which must stay the same as in ResetShape, or an untouched
  // repeat would be shown as changed.
  const auto real = [&](const char* kw, const char* hint, double v, DWORD ref) {
    DescribeKeywordEquReal(e, TextHigh(kw), kw, TextHigh(hint), hint, v != 1.0, v, ref);
  };
  real(kwY_TEX_REPEAT, kwY_TEX_REPEATc, YTexRepeat, YTexRepeatConst);
  real(kwX_TEX_REPEAT, kwX_TEX_REPEATc, XTexRepeat, XTexRepeatConst);
  real(kwGROUND_TEX_REPEAT, kwGROUND_TEX_REPEATc, GroundTexRepeat, GroundTexRepeatConst);
  vi_3dcommon::DescribeColorGroups(*this, e, Backgrounds);
}

glview::CMaterial* CGLShape::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&SurfaceMaterial, &GroundMaterial});
}

qk_3dm::CMaterialInfo* CGLShape::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&SurfaceMaterial, &GroundMaterial});
}

// --- The scene --------------------------------------------------------------------------------

void CGLShape::BuildList(DWORD& list, bool& own, DWORD kind, bool textured, double a, double b,
                         const std::function<void()>& draw) {
  // A number already set means the list exists, so building again does nothing until
  // GLFreeRCResources has run.
  if (list != 0) return;
  // Without a texture the repeats do not matter, so the kind alone is the key: all plain cylinders
  // of equal space share key 4. With a texture the two repeats are packed in as well, and when
  // they do not fit, the shape takes a list of its own.
  DWORD key = kind;
  own = textured && !vi_3dcommon::MakeListKey(kind, a, b, key);
  bool created = false;
  if (own) {
    list = glGenLists(1);
    created = list != 0;
  } else {
    list = qk_3d::PDisplayListManager->CreateDisplayList(this, key, &created);
  }
  // The manager leaves created false when it already has a list under this key; that list must not
  // be compiled again. A list number of 0 means none was obtained, and nothing is recorded.
  if (!created || list == 0) return;
  glNewList(list, GL_COMPILE);
  glFrontFace(GL_CCW);
  draw();
  glEndList();
}

void CGLShape::DrawBody(bool textured) {
  const float X = Space.x, Y = Space.y, Z = Space.z;
  const std::int32_t S = Slices;
  const float xr = float(XTexRepeat), yr = float(YTexRepeat);
  // The wall between radius r1 at z = Z and r2 at z = -Z; after TurnUp, r1 is the upper one.
  const auto ring = [&](float r1, float r2) {
    if (textured)
      glview::GLTexturedRing(r1, Z, r2, -Z, S, 0, 0, yr, xr);
    else
      glview::GLRing(r1, Z, r2, -Z, S, 0);
  };
  // A flat cap at z = Z: centre and rim get the same height. The lower cap is this one drawn after
  // a half turn.
  const auto disc = [&](float r) {
    if (textured)
      glview::GLTexturedCircle(r, Z, Z, S, xr);
    else
      glview::GLCircle(r, Z, Z, S);
  };
  // The box lies along the scene's axes already, so it is drawn and left before the matrix is
  // pushed.
  if (Kind == skBox) {
    if (textured)
      glview::GLTexturedBox(X, -X, Y, -Y, Z, -Z, xr, yr);
    else
      glview::GLBox(X, -X, Y, -Y, Z, -Z);
    return;
  }
  glPushMatrix();
  TurnUp();
  switch (Kind) {
  case skSphere:
    if (QuadricSphere(XTexRepeat, YTexRepeat)) {
      GLUquadric* q = gluNewQuadric();
      // gluNewQuadric gives null when memory runs out; the list then holds no sphere, and the
      // matrix is still restored below.
      if (q != nullptr) {
        gluQuadricOrientation(q, GLU_OUTSIDE);
        gluQuadricNormals(q, GLU_SMOOTH);
        gluQuadricDrawStyle(q, GLU_FILL);
        gluQuadricTexture(q, textured ? GL_TRUE : GL_FALSE);
        gluSphere(q, X, S, S);
        gluDeleteQuadric(q);
      }
    } else if (textured) {
      glview::GLTexturedSphere(X, S, 0, xr);
    } else {
      glview::GLSphere(X, S);
    }
    break;
  // Both kinds draw the same open dome. The closed one gets its floor from the ground disc's
  // separate list, so that it can have another material.
  case skHalfSphere:
  case skOpenHalfSphere:
    if (textured)
      glview::GLTexturedHalfSphere(X, S, kHalfSphereTexStart, yr, xr);
    else
      glview::GLHalfSphere(X, S);
    break;
  case skCylinder:
  case skOpenCylinder:
  case skCutCone:
  case skOpenCutCone: {
    const bool cut = Kind == skCutCone || Kind == skOpenCutCone;
    // The cut cone is a cylinder with a narrower top: with X = 10 the upper radius is 4 and the
    // lower stays 10.
    const float top = cut ? kCutConeTop * X : X;
    ring(top, X);
    if (IsOpenKind(Kind)) break;
    disc(top);
    // The half turn about x takes z = Z to z = -Z and turns the cap's face over, so the lower disc
    // also faces outwards.
    glRotatef(180, 1, 0, 0);
    disc(X);
    break;
  }
  // The cone's side is a circle whose centre is raised: the tip is at z = Z and the rim at z = -Z,
  // where the cap, drawn after the half turn, closes it.
  default: // the cones
    if (textured)
      glview::GLTexturedCircle(X, Z, -Z, S, xr);
    else
      glview::GLCircle(X, Z, -Z, S);
    if (Kind == skOpenCone) break;
    glRotatef(180, 1, 0, 0);
    disc(X);
    break;
  }
  glPopMatrix();
}

void CGLShape::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    // The group gets the surface's material, and the textures are set up before the lists are
    // built. One image on either material is enough to enable texturing for the group.
    PGroupNode->SetPMaterial(&SurfaceMaterial);
    for (glview::CMaterial* m : {&SurfaceMaterial, &GroundMaterial}) {
      m->SetTextureManager(GetPTextureManager());
      if (m->IsImage()) {
        m->InitGLTexture(info->Options);
        PGroupNode->SetTexturingEnablesBit(0);
      }
    }
    // Taken once, so that the list's key and the drawing inside it agree.
    const bool textured = SurfaceMaterial.IsTexture() != 0;
    BuildList(BodyList, OwnBodyList, Kind, textured, XTexRepeat, YTexRepeat,
              [&] { DrawBody(textured); });
    // The half sphere alone has a ground disc; for the other kinds GroundList stays 0. The disc's
    // key uses kGroundKind, which lies beside the ten kinds, so it cannot be mistaken for a
    // body's.
    if (Kind == skHalfSphere) {
      const bool groundTextured = GroundDiscMaterial().IsTexture() != 0;
      BuildList(GroundList, OwnGroundList, kGroundKind, groundTextured, 0, GroundTexRepeat, [&] {
        glPushMatrix();
        // A turn of +90 about x takes local +z to the scene's -y, opposite to TurnUp, so the disc
        // faces down and closes the dome from below at height 0.
        glRotatef(90, 1, 0, 0);
        if (groundTextured)
          glview::GLTexturedCircle(Space.x, 0, 0, Slices, float(GroundTexRepeat));
        else
          glview::GLCircle(Space.x, 0, 0, Slices);
        glPopMatrix();
      });
    }
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLShape::GLFreeRCResources(glview::CRenderInfo* info) {
  SurfaceMaterial.DoneGLTexture(info->Options);
  GroundMaterial.DoneGLTexture(info->Options);
  // Both lists are treated alike through pointers to the number and its flag. A shared list goes
  // back to the manager, since other shapes may draw it; an own one is deleted directly.
  for (auto [list, own] : {std::pair{&BodyList, &OwnBodyList}, std::pair{&GroundList, &OwnGroundList}}) {
    if (*list == 0) continue;
    if (*own) {
      // OpenGL is asked first whether the number still names a list; the number is cleared in
      // either case.
      if (glIsList(*list)) glDeleteLists(*list, 1);
      *list = 0;
    } else {
      qk_3d::PDisplayListManager->DeleteDisplayList(this, list, false);
    }
    *own = false;
  }
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLShape::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group != PGroupNode || PGroupNode == nullptr) return;
  const DWORD mode = info->Options;
  // The surface's material decides which pass the shape belongs to: it is drawn when the pass and
  // the way the material renders agree, and is skipped otherwise.
  const bool pass = ((mode & glview::roSolid) && SurfaceMaterial.RenderAsSolid()) ||
                    ((mode & glview::roAlphaTested) && SurfaceMaterial.RenderAsAlphaTransparent()) ||
                    ((mode & glview::roTransparent) && SurfaceMaterial.RenderAsTransparent());
  if (!pass) return;
  glview::GLSetStandardRenderingParameters(mode);
  SurfaceMaterial.SetGLMaterial(mode, 0, group->TexturingEnables);
  glview::GLCallList(BodyList);
  // The disc follows in the same pass, after its own material is set; this is the surface's again
  // when the section gave no ground.
  if (Kind == skHalfSphere) {
    GroundDiscMaterial().SetGLMaterial(mode, 0, group->TexturingEnables);
    glview::GLCallList(GroundList);
  }
  // Texturing is switched off at the end so that it does not carry over to whatever is drawn next.
  glDisable(GL_TEXTURE_2D);
}

void CGLShape::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                     glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  const float X = Space.x, Y = Space.y, Z = Space.z;
  const std::int32_t S = Slices;
  // The source geometry is built once, in local axes; later calls go straight to placing it under
  // the current matrix.
  if (!ShadowBuilt) {
    // Must be the same value in the size query, the source and SetOccluderKind, because an open
    // kind without caps has other counts than a closed one.
    const std::uint32_t kind = IsOpenKind(Kind) ? glview::kOccluderTriangles : glview::kOccluderClosed;
    std::int32_t vertices = 0, triangles = 0, edges = 0;
    switch (Kind) {
    case skBox:
      glview::BoxShadowVolumeInfo(&vertices, &triangles, &edges);
      break;
    case skSphere:
      glview::SphereShadowVolumeInfo(S, &vertices, &triangles, &edges);
      break;
    case skHalfSphere:
    case skOpenHalfSphere:
      glview::HalfSphereShadowVolumeInfo(S, kind, &vertices, &triangles, &edges);
      break;
    case skCone:
    case skOpenCone:
      glview::CircleShadowVolumeInfo(S, kind, &vertices, &triangles, &edges);
      break;
    // Cylinders and cut cones have the same counts, as these depend on the slices and the occluder
    // kind and not on the radii. They part in the second switch, where the upper radius is needed.
    default:
      glview::RingShadowVolumeInfo(S, kind, &vertices, &triangles, &edges);
      break;
    }
    // The arrays are allocated from the counts above before the second switch fills them, so both
    // switches must treat a kind as the same solid.
    v.AllocateVertices(vertices, 1);
    v.AllocateTriangles(triangles);
    switch (Kind) {
    case skBox:
      glview::BoxToShadowVolumeSource(X, -X, Y, -Y, Z, -Z, &v, 0, 0, 0);
      break;
    case skSphere:
      glview::SphereToShadowVolumeSource(X, S, &v, 0, 0, 0);
      break;
    case skHalfSphere:
    case skOpenHalfSphere:
      glview::HalfSphereToShadowVolumeSource(X, S, &v, kind, 0, 0, 0);
      break;
    case skCone:
    case skOpenCone:
      glview::CircleToShadowVolumeSource(X, Z, -Z, S, &v, kind, 0, 0, 0);
      break;
    case skCutCone:
    case skOpenCutCone:
      glview::RingToShadowVolumeSource(kCutConeTop * X, Z, X, -Z, S, &v, kind, 0, 0, 0);
      break;
    default:
      glview::RingToShadowVolumeSource(X, Z, X, -Z, S, &v, kind, 0, 0, 0);
      break;
    }
    v.SetOccluderKind(kind);
    v.CreateEdgesArray();
    ShadowBuilt = true;
  }
  glPushMatrix();
  // Has to repeat the choice made in DrawBody, where the box alone is not turned; otherwise the
  // shadow would lie across the body.
  if (Kind != skBox) TurnUp();
  v.UpdateVerticesFromSourceByActualMatrix();
  glPopMatrix();
  // Edges are found last, as they depend on the placed vertices and the light. The caller gets a
  // pointer to the shape's own volume, which the shape keeps.
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_shape
