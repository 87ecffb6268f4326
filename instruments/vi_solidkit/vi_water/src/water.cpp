// gl_water (vi_water/water.h): the class's description and reset, its
// entries and method, the pick names and the clicks, and the scene: the
// surface with its reflection, and the grid's cells in the pick pass.
#include "vi_water/water.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solidkit/library.h"
#include "vi_solidkit_/vocabulary.h"

namespace vi_water {

namespace {

// Turns the shared wave grid into water that ripples from the timer, the mouse and the SetRipple
// method. Section words set the parameters in Wave; ReadFinalized then makes the grid, gives its
// cells pick names and, in the editor, settles it. From then on timer steps reach AdvanceWave, and
// a click travels from its pick name back to a grid position where a ripple is dropped. GLRender
// works on the copy that TakePassGrid fills, drawing either the named cells for picking or the
// visible surface with an optional sphere map.
int gWaterInitRuns = 0;

constexpr DWORD kWaterPictures[] = {107, 108, 109, 110};
constexpr float kWaterShininess = 65;
// The mouse events that drop a ripple (press, double click, move with a
// button down).
constexpr DWORD kRippleEvents = 0xD0;
// The texture unit the sphere map takes.
constexpr std::uint32_t kWaterSphereMapOrder = 3;
// The palette's variant 0 beside its mode.
constexpr float kStillViscosity = 0.005f;
const vi_3dcommon::TMethodEntry kWaterMethods[] = {
    {vi_solidkit_::procSetRipple, vi_solidkit_::procdSetRipple}};

// The cast is unchecked, so the instrument must be a CGLWater; the function is handed out only in
// the palette entry of kWaterClass.
void SetWaterVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  SetWaveVariant(*static_cast<CGLWater*>(instrument), index, kStillViscosity);
}

// The initialisers are positional and must follow the member order of TSurfaceClass. The 4 equals
// the length of kWaterPictures. The constructor and MakeGLWaterPalette use this same object, so a
// change here reaches both the instruments and their palette page.
const vi_solidkit::TSurfaceClass kWaterClass = {
    200,
    20,
    {100, 10, 100},
    (1u << qk_3d::s3SolvesMouseClicks) | (1u << qk_3d::s3AllowsMaterials),
    kDefaultTimeStepMs,
    {vi_solidkit::kwGL_WATER, 4, kWaterPictures, 100, 100, &vi_solidkit::HThisDLLInstance,
     vi_solidkit_::txJPEGBinary, SetWaterVariant},
};

bool IsWaterWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// The value clamped to -1 .. 1 in single precision; not a number is 0.
float ClampedRipple(float v) {
  if (v > 1.0f) return 1.0f;
  if (v < -1.0f) return -1.0f;
  // Not a number fails both comparisons above and arrives here, where it is the one value that
  // differs from itself.
  return v == v ? v : 0.0f;
}

} // namespace

qk_vinst::CInstrument* MakeGLWater() {
  // A failed allocation gives a null pointer instead of an exception.
  return new (std::nothrow) CGLWater;
}

qk_pal::CAbstractPaletteNode* MakeGLWaterPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kWaterClass.Palette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gWaterInitRuns)) return;
  vi_solidkit::StartClassModules();
  glviewext::Init_();
  glwave::Init_();
  vi_solidkit::Init_();
  vi_solidkit_::Init_();
}

CGLWater::CGLWater() : CWaveSurface(kWaterClass, false) {
  // Virtual calls made during this reset reach the overrides of CGLWater, because its own
  // constructor body is already running; from a base constructor they would stop at the base's
  // versions.
  ResetSurface();
}

void CGLWater::ResetOwn() {
  Look = kLookReflections;
  // The names are counted on the sizes Wave holds at this moment, before ResetWave disposes of the
  // grid. ReadFinalized assigns them again for the section's sizes.
  AssignPickNames();
  ResetWave(kWaterShininess);
  sphereMapMaterial.DisposeData(0);
  sphereMapMaterial.SetName(10, "sphere_map");
  rippleStepConst = viscosityConst = qk_vinst::kLiteralConst;
}

void CGLWater::DisposeMaterials() {
  surfaceMaterial.DisposeData(0);
  sphereMapMaterial.DisposeData(0);
}

void CGLWater::AssignPickNames() {
  vi_3dcommon::TInstrumentLock lock(*this);
  Wave.GLComputeNames();
  // The block of names is replaced only when the grid needs more than it holds. With 2500 names
  // held, a count of 1600 keeps the block, while a count of 3000 fetches 3000 names and moves
  // FirstPickName to the new start.
  if (Wave.nameCount > HeldPickNames && qk_3d::PNamesManager != nullptr) {
    FirstPickName = qk_3d::PNamesManager->GetNames(Wave.nameCount);
    HeldPickNames = Wave.nameCount;
  }
  // A grid beyond the names held has none (the manager was not there).
  if (Wave.nameCount > HeldPickNames) Wave.nameCount = 0;
  // TakePassGrid copies firstName and nameCount into Shown, so the pick pass draws with the same
  // range that GLIsValidName checks in Wave.
  Wave.firstName = FirstPickName;
}

glview::CMaterial* CGLWater::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&surfaceMaterial, &sphereMapMaterial});
}

qk_3dm::CMaterialInfo* CGLWater::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&surfaceMaterial, &sphereMapMaterial});
}

// --- The section, the inspector and the method ------------------------------------------------

bool CGLWater::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  using namespace vi_solidkit_;
  // Two answers are kept apart: known tells whether the word belongs here, the return value
  // whether reading succeeded. A foreign word therefore ends with known false and true returned,
  // which is no error.
  const bool grid = ReadGridSize(high, err, word, known);
  if (known) return grid;
  known = true;
  if (IsWaterWord(word, kwRIPPLE_STEP)) {
    DWORD n = kDefaultRippleStep;
    if (!(ReadEqu(high, err) && ReadCardinal(high, err, true, n, rippleStepConst) &&
          ReadSemicolon(high, err)))
      return false;
    // The lock covers only the store, not the parsing, and a failed entry has returned before it,
    // leaving the interval in Wave unchanged.
    vi_3dcommon::TInstrumentLock lock(*this);
    Wave.rippleInterval = n;
    return true;
  }
  if (IsWaterWord(word, qk_3d_::kwLOOK))
    return vi_3dcommon::ReadEquChoice(*this, high, err, {"reflections", "single_material"}, Look,
                                      true);
  if (IsWaterWord(word, kwMODE)) {
    // The reader yields a position among the four names, and ModeCardArray turns it into the
    // grid's mode value, so both arrays must keep the same order.
    const auto& names = glwave::ModeStringArray;
    DWORD index = 0;
    if (!vi_3dcommon::ReadEquChoice(
            *this, high, err, {names[0].data(), names[1].data(), names[2].data(), names[3].data()},
            index, true))
      return false;
    vi_3dcommon::TInstrumentLock lock(*this);
    Wave.mode = glwave::ModeCardArray[index];
    return true;
  }
  // The viscosity is limited to 0 .. 1 before it becomes the grid's damping: 1.7 is stored as 1
  // and -0.2 as 0.
  if (IsWaterWord(word, kwVISCOSITY)) {
    double v = kDefaultViscosity;
    if (!(ReadEqu(high, err) && ReadReal(high, err, true, v, viscosityConst) &&
          ReadSemicolon(high, err)))
      return false;
    // Not a number counts as 0.
    const double clamped = v >= 0 ? (v <= 1 ? v : 1) : 0;
    vi_3dcommon::TInstrumentLock lock(*this);
    Wave.damping = float(clamped);
    return true;
  }
  known = false;
  return true;
}

// Each entry carries a comparison with its default beside the value, so a timeStep of 40 is passed
// as unchanged and one of 50 as changed. Look and mode count 0 as their default.
void CGLWater::DescribeOwn(qk_desc::CPropertiesEnumerator* e) {
  using vi_frame::TextHigh;
  using namespace vi_solidkit_;
  DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                               TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc, Look != 0, Look,
                               qk_err::High(MetaLookWords), MetaLookWords);
  DescribeKeywordEquIdentifier(e, TextHigh(kwMODE), kwMODE, TextHigh(kwMODEc), kwMODEc,
                               Wave.mode != 0, Wave.mode, TextHigh(glwave::ModeString.data()),
                               glwave::ModeString.data());
  DescribeKeywordEquTimeMS(e, TextHigh(kwTIME_STEP), kwTIME_STEP, TextHigh(kwTIME_STEPc),
                           kwTIME_STEPc, timeStep != kDefaultTimeStepMs, timeStep, timeStepConst);
  DescribeKeywordEquCardinal(e, TextHigh(kwRIPPLE_STEP), kwRIPPLE_STEP, TextHigh(kwRIPPLE_STEPc),
                             kwRIPPLE_STEPc, Wave.rippleInterval != kDefaultRippleStep,
                             Wave.rippleInterval, rippleStepConst);
  DescribeGridSizes(e);
  DescribeKeywordEquGLReal(e, TextHigh(kwVISCOSITY), kwVISCOSITY, TextHigh(kwVISCOSITYc),
                           kwVISCOSITYc, Wave.damping != kDefaultViscosity, Wave.damping,
                           viscosityConst);
}

void CGLWater::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  // The 1 here and in GetIdOfName is the length of kWaterMethods and has to grow with that table.
  vi_3dcommon::DescribeMethods(e, flags, kWaterMethods, 1);
}

DWORD CGLWater::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                            char* declared) {
  return vi_3dcommon::MethodIdOf(*this, kWaterMethods, 1, nameHigh, signature, strict, sigHigh,
                                 declared);
}

// Only the height is limited, so a value of 3 acts as 1; x and y go to the grid as they come.
void CGLWater::SetRipple(float x, float y, float value) {
  vi_solidkit::TSelectLock select(*this);
  Wave.SetRemappedWaterRipple(x, y, ClampedRipple(value));
}

bool CGLWater::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                      DWORD errHigh, char* errText) {
  bool answer = false;
  // Inherited methods have precedence: when one of them takes the call, its answer is returned and
  // the code below does not run.
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  // This push needs the pop below on every path, so no return may be placed between them.
  PushStackFrame(false);
  // Three values are read from arguments, in the order x, y, height, so the caller must supply
  // that many. Another method id, or null arguments, gives false without touching the grid.
  const bool own = methodId == kSetRippleMethod && arguments != nullptr;
  if (own) {
    const auto real = [&](int k) { return qk_expr::ValueToLongReal(arguments[k]); };
    // The next step shows the ripple: nothing is repainted here.
    SetRipple(float(real(0)), float(real(1)), float(real(2)));
  }
  PopStackFrame();
  return own;
}

// --- Lifecycle, the timer and the mouse -------------------------------------------------------

void CGLWater::ReadFinalized() {
  vi_solidkit::CSurfaceInstrument::ReadFinalized();
  // The grid can be made only now, when both sizes have been read; the naming and the settling
  // below work on it.
  CreateWaveGrid();
  // The grid of the section may need more names than the reset counted.
  AssignPickNames();
  // A picture given in the section is kept, and the built-in one is loaded only for the look that
  // needs it. The error text stays in the local buffer; after a failed load BuildOwnTextures finds
  // no image and makes no texture.
  if (Look == kLookReflections && !sphereMapMaterial.IsImage()) {
    char error[kLoaderHigh + 1] = "";
    sphereMapMaterial.LoadImageFromResource(kLoaderHigh, error, 0, 1.0,
                                            vi_solidkit::HThisDLLInstance,
                                            qk_err::High(vi_solidkit_::txJPEGBinary),
                                            vi_solidkit_::txJPEGBinary, kWaterSphereMap);
  }
  // In run mode the surface starts as created and the timer moves it.
  if (!InRunMode()) Settle();
  {
    // The first random drop comes at the second step.
    vi_3dcommon::TInstrumentLock lock(*this);
    // Set after the settling, so that those steps cannot alter the starting count.
    Wave.rippleCounter = Wave.rippleInterval;
  }
  SetGroupOptions({glview::goBoxPickPass6, glview::goBoxPickPass5});
}

void CGLWater::AdvanceWave() {
  Wave.UpdateWaterGrid();
}

void CGLWater::GLProcessMousePick(vcore::TEvent* event, DWORD name, float, float) {
  if (event == nullptr || (event->Kind & kRippleEvents) == 0 ||
      (event->Button() & qk_3d::kLeftButton) == 0)
    return;
  // One lock spans the check, the conversion and the ripple, so the grid cannot be replaced
  // between them. The name must be checked first, because only a valid one stands for a position.
  vi_3dcommon::TInstrumentLock lock(*this);
  std::int32_t x = 0, y = 0;
  if (!Wave.GLIsValidName(name)) return;
  Wave.NameToPosition(name, x, y);
  Wave.SetWaterRipple(x, y, kClickRipple);
}

bool CGLWater::GLIsValidName(DWORD name) {
  vi_3dcommon::TInstrumentLock lock(*this);
  return Wave.GLIsValidName(name) != 0;
}

// --- The scene (render thread) ----------------------------------------------------------------

void CGLWater::BuildOwnTextures(glview::CRenderInfo* info) {
  sphereMapMaterial.SetTextureManager(GetPTextureManager());
  if (!sphereMapMaterial.IsImage()) return;
  sphereMapMaterial.SetTextureOrder(kWaterSphereMapOrder);
  sphereMapMaterial.InitGLTexture(info->Options);
  // The surface material's picture sets this same bit in GLBuildRCResources, so either picture
  // alone is enough to enable texturing for the group.
  PGroupNode->SetTexturingEnablesBit(0);
}

void CGLWater::FreeOwnTextures(glview::CRenderInfo* info) {
  sphereMapMaterial.DoneGLTexture(info->Options);
}

void CGLWater::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group != PGroupNode || PGroupNode == nullptr) return;
  const DWORD o = info->Options;
  // The pick pass is handled before the material is asked, so the cells can be picked whatever
  // kind of pass the material is drawn in.
  if (o & glview::roSelectRunTime) {
    if (!TakePassGrid()) return;
    glPushMatrix();
    Shown.GLRuntimeSelectRender();
    glPopMatrix();
    return;
  }
  // The material is asked first, which spares the copy of the grid in passes that do not draw it.
  if (!SurfaceDrawnIn(o) || !TakePassGrid()) return;
  glview::GLSetStandardRenderingParameters(o);
  glPushMatrix();
  // Without multitexture the reflections are left out and the surface material alone is drawn.
  const bool multitexture = vi_solidkit::HasMultitexture();
  if (Look == kLookReflections && multitexture && sphereMapMaterial.IsTexture())
    vi_solidkit::BeginSphereMap(sphereMapMaterial, o, group->TexturingEnables);
  surfaceMaterial.SetGLMaterial(o, 0, group->TexturingEnables);
  DrawShown();
  if (Look == kLookReflections && multitexture) vi_solidkit::EndSphereMap(sphereMapMaterial);
  glPopMatrix();
}

} // namespace vi_water
