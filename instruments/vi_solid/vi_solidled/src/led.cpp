// gl_led (vi_solidled/led.h): construction and reset, the section, the
// inspector's entries and events, the value road, and the scene: the
// display lists of both looks, the pass that draws them and the shadow
// source. X, Y, Z are the half extents of the space (10 each by default),
// S the instrument's slice count.
#include "vi_solidled/led.h"

#include <GL/gl.h>

#include <cstring>

#include "glview/glcalls.h"
#include "glview/glstate.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3dm/light.h"
#include "qk_vinst/description.h"
#include "vi_3dcommon/palette.h"
#include "vi_3dcommon/shapes.h"
#include "vi_frame/frame.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidled {

namespace {

const char* const kEventSignatures[vi_3dcommon::kLogicalEventCount] = {
    vi_solid_::procOnBooleanOutput, vi_solid_::procOnBooleanOutputChanged};
const char* const kEventParameters[vi_3dcommon::kLogicalEventCount] = {
    vi_solid_::procdOnBooleanOutput, vi_solid_::procdOnBooleanOutputChanged};
constexpr DWORD kSystemMethods = 0x2B95;
constexpr INT kMinSize = 8;
constexpr INT kMaxSize = 0x7FFFFFFF;
// The lamp is drawn a little smaller than its space.
constexpr float kDrawScale = 0.95f;
// The heights of look_2 add this many scene units, whatever the size.
constexpr float kRectLift = 3.0f;

int gInitRuns = 0;

// The palette page: look_1 and look_2, pictures 101 and 102.
const DWORD kPictures[] = {101, 102};
void SetLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLLED*>(instrument)->State.Section.Look = index;
}
const vi_3dcommon::TPaletteTable kPalette = {
    vi_solid::kwGL_LED,      2,      kPictures, 100, 100, &vi_solid::HThisDLLInstance,
    vi_solid_::txJPEGBinary, SetLook};

} // namespace

qk_vinst::CInstrument* MakeGLLED() {
  return new (std::nothrow) CGLLED;
}

qk_pal::CAbstractPaletteNode* MakeGLLEDPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

CGLLED::CGLLED() {
  vi_3dcommon::SetClassDefaults(*this, kSystemMethods, kExtent, kDefaultSize);
  State.Section.Backgrounds.DefaultNormal = kDefaultBackground;
  State.Section.Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  ResetLED();
}

void CGLLED::ResetLED() {
  vi_3dcommon::ResetLogical(*this, State);
  vi_3dcommon::SetMaterialDefaults(FrameMaterial, "frame", {0.05f, 0.05f, 0.05f, 1},
                                   {0.8f, 0.8f, 0.8f, 1}, {0.8f, 0.8f, 0.8f, 1}, 65,
                                   {6, 8, 10, 11, 13, 20});
  const std::initializer_list<int> lampBits = {6, 8, 9, 10, 11, 12, 13, 20};
  vi_3dcommon::SetMaterialDefaults(LedOffMaterial, "led_off", {0.08f, 0, 0, 1},
                                   {0.6f, 0.1f, 0.25f, 1}, {1, 1, 1, 1}, 65, lampBits);
  vi_3dcommon::SetMaterialDefaults(LedOnMaterial, "led_on", {1, 0, 0, 1}, {1, 0.5f, 0.5f, 1},
                                   {0, 0, 0, 1}, 65, lampBits);
  CircleLensList = CircleFrameList = RectLensList = RectFrameList = 0;
}

void CGLLED::Done() {
  vi_3dcommon::LogicalDone(*this, State, {&FrameMaterial, &LedOffMaterial, &LedOnMaterial});
}

bool CGLLED::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kMinSize, kMinSize};
  maximum = {kMaxSize, kMaxSize};
  return true;
}

bool CGLLED::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || State.Section.ValueExpr != nullptr ||
         State.Section.BlinkExpr != nullptr;
}

bool CGLLED::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  ResetLED();
  view::TRect rect{0, 0, kDefaultSize, kDefaultSize};
  if (!vi_3dcommon::ReadValueSection(*this, high, err, State.Section, qk_def::vtBoolean, rect, true,
                                     [](const char*, bool& known) { return known = false, true; }))
    return false;
  SetRectAndBindEvents(rect);
  return true;
}

void CGLLED::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kEventSignatures, State.EventIds, vi_3dcommon::kLogicalEventCount);
}

void CGLLED::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  vi_3dcommon::DescribeValueSection(*this, e, part, State.Section, true, nullptr);
}

void CGLLED::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kEventSignatures, kEventParameters, State.EventIds,
                              vi_3dcommon::kLogicalEventCount);
}

void CGLLED::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                bool callEvents) {
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&copy);
}

void CGLLED::InstrumentGetValue(qk_def::TValue* out) {
  if (out != nullptr)
    qk_def::SetValueBoolean(out, vi_3dcommon::LogicalOutput(*this, State) ? 1 : 0);
}

void CGLLED::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_3dcommon::SetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLLED::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLLED::Blink(bool on) {
  vi_3dcommon::Blink(*this, State.Section.Backgrounds, on);
}

void CGLLED::Action(DWORD reasons) {
  vi_3dcommon::LogicalAction(*this, State, reasons,
                             [&](qk_def::TValue& v) { SetOutput(v, true, true, true); });
}

void CGLLED::SetOutput(qk_def::TValue& value, bool writeElement, bool, bool callEvents) {
  vi_3dcommon::LogicalSetOutput(*this, State, value, writeElement, callEvents);
}

glview::CMaterial* CGLLED::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&FrameMaterial, &LedOffMaterial, &LedOnMaterial});
}

qk_3dm::CMaterialInfo* CGLLED::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&FrameMaterial, &LedOffMaterial, &LedOnMaterial});
}

// --- The scene
// ------------------------------------------------------------------------------------

void CGLLED::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    vi_3dcommon::PrepareOpaqueMaterials(*this, info,
                                        {&FrameMaterial, &LedOffMaterial, &LedOnMaterial});
    BuildLists();
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLLED::BuildLists() {
  const float X = Space.x, Y = Space.y, Z = Space.z;
  const std::int32_t S = Slices;
  const bool textured = FrameMaterial.IsTexture() != 0;
  const auto list = [&](DWORD& target, DWORD key, bool clockwise, const auto& draw) {
    if (target != 0) return;
    bool created = false;
    target = qk_3d::PDisplayListManager->CreateDisplayList(this, key, &created);
    if (!created || target == 0) return;
    glNewList(target, GL_COMPILE);
    glFrontFace(clockwise ? GL_CW : GL_CCW);
    draw();
    glEndList();
  };
  if (State.Section.Look == vi_3dcommon::kLook1) {
    list(CircleLensList, kKeyCircleLens, false, [&] {
      glPushMatrix();
      glTranslatef(0, 0, 0.1f * X);
      glview::GLHalfSphere(0.8f * X, S);
      glPopMatrix();
    });
    list(CircleFrameList, textured ? kKeyCircleFrameTextured : kKeyCircleFrame, false, [&] {
      if (textured) {
        glview::GLTexturedRing(0.8f * X, 0.1f * X, 0.9f * X, 0.1f * X, S, 1, 0, 0.1f, 1);
        glview::GLTexturedRing(0.9f * X, 0.1f * X, X, 0, S, 1, 0.1f, 0.2f, 1);
        glview::GLTexturedRing(X, 0, X, -0.2f * X, S, 1, 0.2f, 0.3f, 1);
      } else {
        glview::GLRing(0.8f * X, 0.1f * X, 0.9f * X, 0.1f * X, S, 1);
        glview::GLRing(0.9f * X, 0.1f * X, X, 0, S, 1);
        glview::GLRing(X, 0, X, -0.2f * X, S, 1);
      }
      glPushMatrix();
      glRotatef(180, 1, 0, 0);
      if (textured)
        glview::GLTexturedCircle(X, 0.2f * X, 0.2f * X, S, 1);
      else
        glview::GLCircle(X, 0.2f * X, 0.2f * X, S);
      glPopMatrix();
    });
    return;
  }
  const float a = X / 8, b = Y / 8, c = Z / 8;
  const float h1 = Z / 4, h2 = 3 * Z / 8 + kRectLift, h3 = Z / 2 + kRectLift;
  list(RectLensList, kKeyRectLens, true, [&] {
    vi_3dcommon::SideStrip(X - a, Y - b, h2, X - 2 * a, Y - 2 * b, h3, vi_3dcommon::kBevelNormals,
                           nullptr);
    vi_3dcommon::SideStrip(X - a, Y - b, h1, X - a, Y - b, h2, vi_3dcommon::kWallNormals, nullptr);
    // Clockwise seen from above, as every front face of this look.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex3f(-(X - 2 * a), -(Y - 2 * b), h3);
    glVertex3f(-(X - 2 * a), Y - 2 * b, h3);
    glVertex3f(X - 2 * a, Y - 2 * b, h3);
    glVertex3f(X - 2 * a, -(Y - 2 * b), h3);
    glEnd();
  });
  list(RectFrameList, textured ? kKeyRectFrameTextured : kKeyRectFrame, true, [&] {
    const float bevelTex[2] = {0.1f, 0.2f}, sideTex[2] = {0, 0.1f};
    vi_3dcommon::SideStrip(X, Y, c, X - a, Y - b, h1, vi_3dcommon::kBevelNormals,
                           textured ? bevelTex : nullptr);
    vi_3dcommon::SideStrip(X, Y, 0, X, Y, c, vi_3dcommon::kWallNormals,
                           textured ? sideTex : nullptr);
    const float corners[4][2] = {{-X, -Y}, {X, -Y}, {X, Y}, {-X, Y}};
    const float tex[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    glBegin(GL_QUADS);
    glNormal3f(0, 0, -1);
    for (int k = 0; k < 4; ++k) {
      if (textured) glTexCoord2fv(tex[k]);
      glVertex3f(corners[k][0], corners[k][1], 0);
    }
    glEnd();
  });
}

void CGLLED::GLFreeRCResources(glview::CRenderInfo* info) {
  for (glview::CMaterial* m : {&FrameMaterial, &LedOffMaterial, &LedOnMaterial})
    m->DoneGLTexture(info->Options);
  for (DWORD* list : {&CircleLensList, &CircleFrameList, &RectLensList, &RectFrameList})
    if (*list != 0) qk_3d::PDisplayListManager->DeleteDisplayList(this, list, false);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLLED::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode || !(options & glview::roSolid)) return;
  // Passes of geometry only (selection, shadow volumes) take no colour.
  const bool coloured = vi_3dcommon::BeginScaledPass(options, kDrawScale);
  const bool on = vi_3dcommon::LogicalOutput(*this, State);
  if (coloured)
    (on ? LedOnMaterial : LedOffMaterial).SetGLMaterial(options, 0, group->TexturingEnables);
  const bool look1 = State.Section.Look == vi_3dcommon::kLook1;
  glview::GLCallList(look1 ? CircleLensList : RectLensList);
  if (coloured) FrameMaterial.SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(look1 ? CircleFrameList : RectFrameList);
  glPopMatrix();
}

void CGLLED::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                   glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  const float X = Space.x, Y = Space.y, Z = Space.z;
  const std::int32_t S = Slices;
  glPushMatrix();
  glScalef(kDrawScale, kDrawScale, kDrawScale);
  if (!ShadowBuilt) {
    if (State.Section.Look == vi_3dcommon::kLook1) {
      std::int32_t hv = 0, ht = 0, he = 0, rv = 0, rt = 0, re = 0;
      glview::HalfSphereShadowVolumeInfo(S, 0, &hv, &ht, &he);
      glview::RingShadowVolumeInfo(S, 0, &rv, &rt, &re);
      v.AllocateVertices(hv + 3 * rv, 1);
      v.AllocateTriangles(ht + 3 * rt);
      glview::HalfSphereToShadowVolumeSource(0.8f * X, S, &v, 0, 0, 0, 0);
      glview::TMatrix lift{};
      glview::MatrixIdentity(&lift);
      glview::MatrixTranslateXYZ(0, 0, 0.1f * X, &lift);
      v.SectionUpdateSourceVertices(0, hv, &lift);
      glview::RingToShadowVolumeSource(0.8f * X, 0.1f * X, 0.9f * X, 0.1f * X, S, &v, 0, hv, ht, 0);
      glview::RingToShadowVolumeSource(0.9f * X, 0.1f * X, X, 0, S, &v, 0, hv + rv, ht + rt, 0);
      glview::RingToShadowVolumeSource(X, 0, X, -0.2f * X, S, &v, 0, hv + 2 * rv, ht + 2 * rt, 0);
    } else {
      const float a = X / 8, b = Y / 8, c = Z / 8;
      const float h1 = Z / 4, h2 = 3 * Z / 8 + kRectLift, h3 = Z / 2 + kRectLift;
      v.AllocateVertices(24, 1);
      v.AllocateTriangles(40);
      const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      const auto put = [&](int i, float x, float y, float z) {
        v.SourceVertices[i] = glview::TVertex{x, y, z};
      };
      for (int k = 0; k < 4; ++k) {
        const float sx = signs[k][0], sy = signs[k][1];
        put(2 * k, sx * X, sy * Y, c);
        put(2 * k + 1, sx * (X - a), sy * (Y - b), h1);
        put(8 + k, sx * X, sy * Y, 0);
        put(12 + 2 * k, sx * (X - a), sy * (Y - b), h2);
        put(13 + 2 * k, sx * (X - 2 * a), sy * (Y - 2 * b), h3);
        put(20 + k, sx * (X - a), sy * (Y - b), h1);
      }
      v.SetButtonTriangles(0, 0);
      v.SetButtonTriangles(20, 12);
    }
    v.SetOccluderKind(0);
    v.CreateEdgesArray();
    ShadowBuilt = true;
  }
  v.UpdateVerticesFromSourceByActualMatrix();
  glPopMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_solidled
