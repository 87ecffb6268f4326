// gl_metaball (vi_metab/metaball.h): the class's description and reset,
// its entries and method, the demo's paths, and the scene: the surface of
// the field, its reflection and its shadow source. The balls and the grid
// live in the cube -1 .. 1, mapped to the half-space and turned about z by
// the third phase.
#include "vi_metab/metaball.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "views/view.h"
#include "glviewext/glviewext.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_expr/convert.h"
#include "qk_main/log.h"
#include "qk_vinst/description.h"
#include "vi_flpos/fluid_poster.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solidkit/library.h"
#include "vi_solidkit_/vocabulary.h"

namespace vi_metab {

namespace {

// Init_ hands this counter to FirstRun, which decides whether the modules below are started.
int gMetaBallInitRuns = 0;

constexpr DWORD kMetaPictures[] = {119, 120};
constexpr DWORD kMetaLoaderHigh = 255;
constexpr float kMetaPi = 3.1415927f;
// The occluder kind of a closed body.
constexpr std::uint32_t kBodyOccluder = 1;
// The pass bit that makes the body cull its front faces.
constexpr DWORD kCullFrontPass = 1u << 8;
// The texture unit the sphere map takes.
constexpr std::uint32_t kSphereMapOrder = 3;
const vi_3dcommon::TMethodEntry kMetaMethods[] = {
    {vi_solidkit_::procSetMetaBall, vi_solidkit_::procdSetMetaBall}};

// Index 0 gives the timed demo, index 1 the programmable body with four balls instead of the
// default three. Only the count is set here; the balls themselves are made in ReadFinalized.
void SetMetaVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  auto* m = static_cast<CGLMetaBall*>(instrument);
  m->Mode = index == 0 ? kModeTimeDemo : kModeProgrammable;
  if (index == 1) m->numBalls = 4;
}

const vi_solidkit::TSurfaceClass kMetaBallClass = {
    200,
    200,
    {100, 100, 100},
    1u << qk_3d::s3AllowsMaterials,
    kDefaultTimeStepMs,
    {vi_solidkit::kwGL_METABALL, 2, kMetaPictures, 100, 100, &vi_solidkit::HThisDLLInstance,
     vi_solidkit_::txJPEGBinary, SetMetaVariant},
};

// An exact match of the whole word, case included.
bool IsMetaWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

} // namespace

using vi_solidkit::TSelectLock;

// Places only as many of the three demo balls as count allows, and leaves Z and any further balls
// as they were. With all phases 0, f is 0.55 and the balls stand at (-0.65, -0.55), (0.55, -0.35)
// and (-0.3, 0). Balls 0 and 1 swing with f, so phase[2] carries them through the middle, where
// the bodies merge.
void PlaceDemoBalls(TBall* balls, DWORD count, const float (&phase)[3]) {
  const float f = std::cos(phase[2]) * 0.55f;
  if (count > 0) {
    balls[0].Radius = 0.3f;
    // The distance from 0 is at most 0.1 + 0.55 = 0.65. A ball alone has its surface at its
    // radius, so this one reaches 0.95 and stays inside the grid, where the surface is closed.
    // Larger swings or radii would need this sum checked again.
    balls[0].X = -(std::cos(phase[0]) * 0.1f) - f;
    balls[0].Y = std::sin(phase[0]) * 0.1f - f;
  }
  if (count > 1) {
    balls[1].Radius = 0.22f;
    balls[1].X = std::sin(phase[1]) * 0.2f + f;
    balls[1].Y = std::cos(phase[1]) * 0.2f - f;
  }
  if (count > 2) {
    balls[2].Radius = 0.25f;
    balls[2].X = -(std::cos(phase[0]) * 0.3f) - std::sin(phase[0]) * 0.1f;
    balls[2].Y = std::sin(phase[0]) * 0.3f - std::sin(phase[0]) * 0.1f;
  }
}

qk_vinst::CInstrument* MakeGLMetaBall() {
  // Answers null when there is no memory for the object.
  return new (std::nothrow) CGLMetaBall;
}

qk_pal::CAbstractPaletteNode* MakeGLMetaBallPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kMetaBallClass.Palette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gMetaBallInitRuns)) return;
  vi_solidkit::StartClassModules();
  glviewext::Init_();
  vi_solidkit::Init_();
  vi_solidkit_::Init_();
}

CGLMetaBall::CGLMetaBall() : vi_solidkit::CSurfaceInstrument(kMetaBallClass) {
  // Called from this constructor's body, when the materials and vectors exist and a virtual call
  // reaches the overrides of this class; during the base constructor it would not.
  ResetSurface();
}

// Leaves the body without balls until ReadFinalized makes them. A pass in between finds the field
// 0 everywhere, so every cube has all corners below the level and yields no triangle. gridPoints
// and GridCells stay untouched, as they belong to the render thread.
void CGLMetaBall::ResetOwn() {
  Look = kLookReflections;
  Mode = kModeTimeDemo;
  vi_3dcommon::SetMaterialDefaults(surfaceMaterial, "surface", {0.15f, 0.15f, 0.15f, 1},
                                   {0.8f, 0.65f, 0.85f, 1}, {0.85f, 0.85f, 0.85f, 1}, 65, {6});
  sphereMapMaterial.DisposeData(0);
  sphereMapMaterial.SetName(10, "sphere_map");
  {
    // The render thread copies the phases under this same lock, so it sees either the old three or
    // three zeros.
    vi_3dcommon::TInstrumentLock lock(*this);
    Phase[0] = Phase[1] = Phase[2] = 0;
  }
  gridSize = kDefaultGrid;
  numBalls = kDefaultBalls;
  gridSizeConst = numBallsConst = qk_vinst::kLiteralConst;
  {
    TSelectLock select(*this);
    Balls.clear();
  }
}

// The grid's points depend on gridSize alone, and every pass evaluates
// the field and the inner normals anew (the outer normals stay 0): the
// first pass builds the grid, later ones keep it until the size changes.
void CGLMetaBall::FitGrid() {
  // GridCells is the size the points were built for, gridSize the size asked for. The passes loop
  // over GridCells, so the loops and the array agree even if gridSize is changed during a pass.
  if (GridCells == gridSize) return;
  GridCells = gridSize;
  // One point more than cells on each side: 50 cells need 51 * 51 * 51 = 132651 points. The cast
  // comes first so that the whole product is taken in size_t.
  gridPoints.assign(std::size_t(GridCells + 1) * (GridCells + 1) * (GridCells + 1), TGridPoint{});
  BuildGrid(gridPoints.data(), GridCells);
}

void CGLMetaBall::DisposeMaterials() {
  surfaceMaterial.DisposeData(0);
  sphereMapMaterial.DisposeData(0);
}

glview::CMaterial* CGLMetaBall::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&surfaceMaterial, &sphereMapMaterial});
}

qk_3dm::CMaterialInfo* CGLMetaBall::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&surfaceMaterial, &sphereMapMaterial});
}

// --- The section, the inspector and the method ------------------------------------------------

bool CGLMetaBall::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  using namespace vi_solidkit_;
  // Two answers leave this method: known tells whether the word belongs to this class, the result
  // whether reading went well. An unknown word therefore ends with known false and the result
  // true, which is no error.
  known = true;
  if (IsMetaWord(word, qk_3d_::kwLOOK))
    return vi_3dcommon::ReadEquChoice(*this, high, err, {"reflections", "single_material"}, Look,
                                      true);
  if (IsMetaWord(word, kwMODE))
    return vi_3dcommon::ReadEquChoice(*this, high, err, {"time_demo", "programmable"}, Mode,
                                      true);
  if (IsMetaWord(word, kwGRID_SIZE)) {
    // Read into a local first, so that a failed read leaves gridSize as it was.
    DWORD n = kDefaultGrid;
    if (!(ReadEqu(high, err) && ReadCardinal(high, err, true, n, gridSizeConst) &&
          ReadSemicolon(high, err)))
      return false;
    // Values out of range are moved to the nearest limit without an error: 2 becomes 4, 80 becomes
    // 50. The lower limit also keeps BuildGrid from dividing by zero.
    gridSize = n < kMinGrid ? kMinGrid : n > kMaxGrid ? kMaxGrid : n;
    return true;
  }
  // The number is stored as read; ReadFinalized limits the balls it makes, not this value.
  if (IsMetaWord(word, kwNUM_BALLS))
    return ReadEqu(high, err) && ReadCardinal(high, err, true, numBalls, numBallsConst) &&
           ReadSemicolon(high, err);
  known = false;
  return true;
}

void CGLMetaBall::DescribeOwn(qk_desc::CPropertiesEnumerator* e) {
  using vi_frame::TextHigh;
  using namespace vi_solidkit_;
  // The comparison in each call tells whether the value differs from its default. These defaults
  // must stay the same as those set by ResetOwn, or a reset instrument would be described as
  // changed.
  DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                               TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc, Look != 0, Look,
                               qk_err::High(MetaLookWords), MetaLookWords);
  DescribeKeywordEquIdentifier(e, TextHigh(kwMODE), kwMODE, TextHigh(kwMODEc), kwMODEc, Mode != 0,
                               Mode, qk_err::High(MetaModeWords), MetaModeWords);
  DescribeKeywordEquTimeMS(e, TextHigh(kwTIME_STEP), kwTIME_STEP, TextHigh(kwTIME_STEPc),
                           kwTIME_STEPc, timeStep != kDefaultTimeStepMs, timeStep, timeStepConst);
  DescribeKeywordEquCardinal(e, TextHigh(kwGRID_SIZE), kwGRID_SIZE, TextHigh(kwGRID_SIZEc),
                             kwGRID_SIZEc, gridSize != kDefaultGrid, gridSize, gridSizeConst);
  DescribeKeywordEquCardinal(e, TextHigh(kwNUM_BALLS), kwNUM_BALLS, TextHigh(kwNUM_BALLSc),
                             kwNUM_BALLSc, numBalls != kDefaultBalls, numBalls, numBallsConst);
}

void CGLMetaBall::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  // The 1 is the length of kMetaMethods, here and in GetIdOfName. A new method needs a table
  // entry, both counts and a branch in Invoke.
  vi_3dcommon::DescribeMethods(e, flags, kMetaMethods, 1);
}

DWORD CGLMetaBall::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                               char* declared) {
  return vi_3dcommon::MethodIdOf(*this, kMetaMethods, 1, nameHigh, signature, strict, sigHigh,
                                 declared);
}

bool CGLMetaBall::SetMetaBall(DWORD order, float radius, float x, float y, float z) {
  // The high 16 bits of the order are ignored: 0x10002 means ball 2.
  const DWORD index = order & kBallIndexMask;
  bool placed = false;
  {
    // The bounds test and the write share one lock, because ResetOwn and ReadFinalized change the
    // vector's size under it. The lock ends before the view is invalidated.
    TSelectLock select(*this);
    if (index < Balls.size()) {
      // In the demo a call on balls 0 to 2 lasts only in Z, since PrepareField replaces their
      // radius, X and Y in the pass's copy.
      Balls[index] = TBall{radius, x, y, z};
      placed = true;
    }
  }
  if (placed) InvalidateView();
  return placed;
}

bool CGLMetaBall::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                         DWORD errHigh, char* errText) {
  bool answer = false;
  // Inherited methods are tried first. This return comes before PushStackFrame, so it owes no
  // PopStackFrame; a new return further down would have to keep the pair balanced.
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  PushStackFrame(false);
  // Also becomes the answer, so a ball out of range still counts as a handled call.
  const bool own = methodId == kSetMetaBallMethod && arguments != nullptr;
  if (own) {
    DWORD order = 0;
    qk_expr::ValueToType(arguments[0], qk_def::vtCard32, &order);
    // The arguments follow the signature CRRRR: 0 is the order, 1 the radius, 2 to 4 are x, y and
    // z.
    const auto real = [&](int k) { return float(qk_expr::ValueToLongReal(arguments[k])); };
    // A ball the instrument does not have stops nothing, but is logged.
    if (!SetMetaBall(order, real(1), real(2), real(3), real(4))) {
      const std::string line = std::string(Name.Text) + ": " + vi_solidkit_::_Ball_out_of_range;
      // The second argument is the index of the last character, not the length. The line is never
      // empty, as it holds at least the colon and the space.
      qk_main::AddLogError(0, qk::DWORD(line.size() - 1), line.c_str());
    }
  }
  PopStackFrame();
  return own;
}

// --- Lifecycle and the timer ------------------------------------------------------------------

void CGLMetaBall::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  {
    TSelectLock select(*this);
    // Every ball starts in the centre with the default radius. Their fields add up, so four
    // unplaced balls look like one of twice the radius, 0.44: there 4 * 0.22 * 0.22 / (0.44 *
    // 0.44) is 1. A count of 300 gives 256 balls.
    Balls.assign(numBalls < kMaxBalls ? numBalls : kMaxBalls, TBall{kDefaultRadius, 0, 0, 0});
  }
  // The built-in picture is loaded only when the reflections need it and the material has no image
  // yet, so an image set earlier is kept.
  if (Look == kLookReflections && !sphereMapMaterial.IsImage()) {
    // kMetaLoaderHigh is the highest index, hence one character more for the array.
    char error[kMetaLoaderHigh + 1] = "";
    sphereMapMaterial.LoadImageFromResource(kMetaLoaderHigh, error, 0, 1.0,
                                            vi_solidkit::HThisDLLInstance,
                                            qk_err::High(vi_solidkit_::txJPEGBinary),
                                            vi_solidkit_::txJPEGBinary, kSphereMapPicture);
  }
  if (Mode != kModeTimeDemo) return;
  if (InRunMode()) {
    view::RegisterTimer(this, timeStep);
    TimerRegistered = true;
  } else {
    // Without a timer the phases advance here and then rest, so the editor shows a still picture
    // from within the motion.
    for (DWORD k = 0; k < kEditorSteps; ++k) Step();
  }
}

void CGLMetaBall::Step() {
  // All three phases advance under one lock, so a pass never copies a half-made step.
  vi_3dcommon::TInstrumentLock lock(*this);
  vi_flpos::StepPhases(Phase);
}

// --- The scene (render thread) ----------------------------------------------------------------

void CGLMetaBall::PrepareField(float& turn) {
  // Has to come before EvaluateField, which writes to the points and relies on their coordinates.
  FitGrid();
  float phase[3];
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    std::memcpy(phase, Phase, sizeof phase);
  }
  {
    // The two locks are taken one after the other, never nested, and held only for the copies. The
    // costly field runs without a lock, so the GUI thread does not wait for it.
    TSelectLock select(*this);
    PassBalls = Balls;
  }
  // The demo moves the copy, not Balls, so the render thread never writes to what the GUI thread
  // owns.
  if (Mode == kModeTimeDemo) PlaceDemoBalls(PassBalls.data(), DWORD(PassBalls.size()), phase);
  EvaluateField(gridPoints.data(), GridCells, PassBalls.data(), DWORD(PassBalls.size()));
  // Radians to degrees for glRotatef: half of kMetaPi becomes 90. In the programmable mode no
  // timer moves the phases, so the turn stays 0.
  turn = phase[2] / kMetaPi * 180;
}

// Expects the field from PrepareField and the matrix set by the caller; the vertices it sends are
// still in the cube -1 .. 1.
void CGLMetaBall::DrawSurface() {
  triangleCount = 0;
  glBegin(GL_TRIANGLES);
  // The loops count cells, not points, because PolygoniseCube also reads the points at i + 1, j +
  // 1 and k + 1.
  for (DWORD i = 0; i < GridCells; ++i)
    for (DWORD j = 0; j < GridCells; ++j)
      for (DWORD k = 0; k < GridCells; ++k)
        triangleCount += PolygoniseCube(gridPoints.data(), GridCells, i, j, k,
                                        [](const float* const (&v)[3], const float* const (&n)[3]) {
                                          for (int c = 0; c < 3; ++c) {
                                            // The normal goes first: glVertex takes the normal
                                            // current at that moment.
                                            glNormal3fv(n[c]);
                                            glVertex3fv(v[c]);
                                          }
                                        });
  glEnd();
}

void CGLMetaBall::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // The materials are prepared only for the instrument's own group, while the base class is called
  // for any group.
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&surfaceMaterial);
    surfaceMaterial.SetTextureManager(GetPTextureManager());
    sphereMapMaterial.SetTextureManager(GetPTextureManager());
    if (surfaceMaterial.IsImage()) {
      surfaceMaterial.InitGLTexture(info->Options);
      PGroupNode->SetTexturingEnablesBit(0);
    }
    if (sphereMapMaterial.IsImage()) {
      // The unit is chosen before the texture is made, and keeps the sphere map apart from the
      // surface's own texture.
      sphereMapMaterial.SetTextureOrder(kSphereMapOrder);
      sphereMapMaterial.InitGLTexture(info->Options);
      PGroupNode->SetTexturingEnablesBit(0);
    }
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLMetaBall::GLFreeRCResources(glview::CRenderInfo* info) {
  surfaceMaterial.DoneGLTexture(info->Options);
  sphereMapMaterial.DoneGLTexture(info->Options);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLMetaBall::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group != PGroupNode || PGroupNode == nullptr) return;
  const DWORD o = info->Options;
  glview::GLSetStandardRenderingParameters(o);
  // A pass draws the body only if its option bit fits the kind of the surface material. The test
  // stands before the field is evaluated, so passes that do not fit cost almost nothing.
  const bool drawn = ((o & glview::roSolid) && surfaceMaterial.RenderAsSolid()) ||
                     ((o & glview::roAlphaTested) && surfaceMaterial.RenderAsAlphaTransparent()) ||
                     ((o & glview::roTransparent) && surfaceMaterial.RenderAsTransparent());
  if (!drawn) return;
  const bool multitexture = vi_solidkit::HasMultitexture();
  if (Look == kLookReflections && multitexture && sphereMapMaterial.IsTexture())
    vi_solidkit::BeginSphereMap(sphereMapMaterial, o, group->TexturingEnables);
  surfaceMaterial.SetGLMaterial(o, 0, group->TexturingEnables);
  // The triangles run clockwise seen from outside. With OpenGL's default of counter-clockwise
  // fronts the culling below would remove the outer side.
  glFrontFace(GL_CW);
  glCullFace((o & kCullFrontPass) ? GL_FRONT : GL_BACK);
  glEnable(GL_CULL_FACE);
  float turn = 0;
  PrepareField(turn);
  glPushMatrix();
  // OpenGL applies the last matrix first: a point is scaled to the box, then turned. With Space.x
  // = 2 and a turn of 90 degrees, (1, 0, 0) goes to (2, 0, 0) and then to (0, 2, 0). In the other
  // order a box with unequal sides would distort the body as it turns.
  glRotatef(turn, 0, 0, 1);
  glScalef(Space.x, Space.y, Space.z);
  DrawSurface();
  glPopMatrix();
  if (Look == kLookReflections && multitexture) vi_solidkit::EndSphereMap(sphereMapMaterial);
}

void CGLMetaBall::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                        glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  // The volume is a member used again in each call, so the last surface is dropped first.
  v.DisposeData();
  float turn = 0;
  PrepareField(turn);
  // The first walk only counts, as the arrays must have their size before they are filled.
  const auto none = [](const float* const (&)[3], const float* const (&)[3]) {};
  std::uint32_t count = 0;
  for (DWORD i = 0; i < GridCells; ++i)
    for (DWORD j = 0; j < GridCells; ++j)
      for (DWORD k = 0; k < GridCells; ++k)
        count += PolygoniseCube(gridPoints.data(), GridCells, i, j, k, none);
  if (count > 0) {
    // Each triangle gets three vertices of its own, and corners are not shared. A cube yields at
    // most five triangles, so even 50 cells a side give at most 1875000 vertices, well within
    // int32.
    v.AllocateVertices(std::int32_t(3 * count), 0);
    v.AllocateTriangles(std::int32_t(count));
    std::uint32_t t = 0;
    for (DWORD i = 0; i < GridCells; ++i)
      for (DWORD j = 0; j < GridCells; ++j)
        for (DWORD k = 0; k < GridCells; ++k)
          PolygoniseCube(gridPoints.data(), GridCells, i, j, k,
                         [&](const float* const (&p)[3], const float* const (&)[3]) {
                           for (int c = 0; c < 3; ++c)
                             v.SourceVertices[3 * t + c] = glview::TVertex{p[c][0], p[c][1], p[c][2]};
                           // Triangle t owns the vertices 3t to 3t + 2: triangle 2 has 6, 7 and 8.
                           v.Triangles[t].A = std::int32_t(3 * t);
                           v.Triangles[t].B = std::int32_t(3 * t + 1);
                           v.Triangles[t].C = std::int32_t(3 * t + 2);
                           ++t;
                         });
    triangleCount = t;
    v.SetOccluderKind(kBodyOccluder);
    v.CreateEdgesArray();
    glPushMatrix();
    // The same turn and scale as in GLRender, so that the shadow's source matches the drawn body.
    // They must be in force when UpdateVerticesByActualMatrix runs, hence the pop only after it.
    glRotatef(turn, 0, 0, 1);
    glScalef(Space.x, Space.y, Space.z);
    v.UpdateVerticesByActualMatrix();
    glPopMatrix();
  }
  // Done for an empty surface too: the caller then receives a volume without triangles, not a null
  // pointer. The light's place is set before the valid edges are sought.
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_metab
