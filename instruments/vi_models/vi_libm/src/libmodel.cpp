// The library models (vi_libm/libmodel.h): construction and reset, the
// section of each kind, the inspector's entries, the value road of the
// turning kinds and of the gauge, the timer's rotation and sway steps, the
// built-in model with its per-kind preparation, the sway shaders, and the
// palette pages.
#include "vi_libm/libmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "glshader/builtin.h"
#include "glview/glmath.h"
#include "glview/group.h"
#include "glview/shadercache.h"
#include "glview/shadowvolume.h"
#include "glviewext/glviewext.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_models/builtin.h"
#include "vi_models/library.h"
#include "vi_models_/vocabulary.h"
#include "vi_pipe/pipe.h"
#include "views/view.h"

namespace vi_libm {

namespace {

using vi_3dcommon::kNoEvent;

// BindEvents fills EventIds from this array slot by slot, and SetOutput reads the slots by the le
// constants, so the order here must match theirs.
const char* const kBooleanEvents[2] = {vi_models_::procOnBooleanOutput,
                                       vi_models_::procOnBooleanOutputChanged};
// The order has to match the ge constants with which SetOutput indexes GaugeEventIds: output,
// changed, below, above.
const char* const kGaugeEvents[kGaugeEventCount] = {
    vi_models_::procOnRealOutput, vi_models_::procOnRealOutputChanged,
    vi_models_::procOnBelowRange, vi_models_::procOnAboveRange};
// The table's length is passed as a literal 1 in DescribeProcedures and GetIdOfName, so a further
// method needs both calls changed, and an id that Invoke knows as well.
const vi_3dcommon::TMethodEntry kLibraryMethods[1] = {{"SetSmoothingAngle#n", "Angle"}};
// These words go to the inspector together with NormalsMode, so they follow the order of the nm
// constants. The section reader accepts only the last two; automatic is what holds when the
// keyword is absent.
const char kNormalsWords[] = "automatic;original;computed_smooth";
// The look lists repeat the words that ReadSelf accepts. A new look has to be added here, in
// ReadSelf, in the palette table and in PrepareKind.
const char kFourLooks[] = "look_1;look_2;look_3;look_4";
const char kFiveLooks[] = "look_1;look_2;look_3;look_4;look_5";

// The system method groups, and the value groups the kinds add.
constexpr DWORD kLibrarySystemMethods = 0x2B85;
constexpr DWORD kBooleanValueMethods = 1u << 4;
constexpr DWORD kRealValueMethods = 1u << 3;
constexpr INT kLibraryViewSize = 100;
// The option bit of a group that is not drawn (its children are), the
// bit that makes its silhouette an open surface, and the option of the
// tree's new groups.
constexpr std::uint32_t kHiddenOption = glview::goNeverDrawn;
constexpr std::uint32_t kOpenOccluderOption = 20;
constexpr std::uint32_t kNewTreeOption = 19;
// The pictures of the models' textures ("JPEGBINARY").
constexpr DWORD kSpindlePicture = 902, kScalePicture = 903;
constexpr DWORD kCrownPicture = 920, kCrownMask = 921, kBranchPicture = 922, kBranchMask = 923,
                kTrunkPicture = 924;
// A plain picture is loaded as RGB; a picture with a mask needs the fourth channel, which makes it
// RGBA.
constexpr std::uint32_t kFormatRgb = 0, kFormatRgba = 1;
// The shader cache's ids of the sway shaders.
constexpr std::uint32_t kSwayShaderId = 2, kSwayShadowShaderId = 3;
// The large gauge's parts: moved down by this part of the extent, 1.8 times as large.
constexpr float kLargeGaugeDrop = 0.81f;
constexpr float kLargeGaugeScale = 1.8f;
// The tree's sway: gusts, the ramp to a new gust, the cycle, the second
// oscillation.
constexpr INT kSwayRampSteps = 40;
// AnimCounter must pass this number before it returns to 0, so one gust lasts 51 timer steps: 40
// of ramp and 11 at the full increment.
constexpr INT kSwayCycle = 50;
// From 0 the second oscillation needs about 160 steps to reach 0.8, then about 320 to fall to
// -0.8.
constexpr float kOscillationStep = 0.005f;
constexpr float kOscillationLimit = 0.8f;
constexpr float kFullTurn = 360.0f;

int gLibraryInitRuns = 0;

// The comparison is exact and distinguishes upper and lower case.
bool Word(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// Gives the length as a DWORD for the calls that take a text as a length and pointer pair. The
// text must not be null.
DWORD TextLength(const char* text) {
  return DWORD(std::strlen(text));
}

// The palette pages: thumbnail i is look i.
const DWORD kVentilatorPictures[] = {200, 201, 202, 203};
const DWORD kMixerPictures[] = {210, 211, 212, 213, 214};
const DWORD kGaugePictures[] = {290, 291, 292, 293};
// The cast is unchecked, so this may only be given instruments of this class. An index that the
// kind has no look for leaves the present look as it was; a valid one takes effect when
// ReadFinalized chooses the model text.
void SetLibraryLook(qk_vinst::CInstrument* instrument, DWORD index) {
  auto* m = static_cast<CGLLibraryModel*>(instrument);
  if (index < LookCountOf(m->Kind)) m->Section.Look = index;
}
// The count beside each picture array must equal the array's length, and the order of the pictures
// decides which look a thumbnail sets.
const vi_3dcommon::TPaletteTable kVentilatorPalette = {
    vi_models::kwGL_VENTILATOR, 4, kVentilatorPictures, 100, 100, &vi_models::HThisDLLInstance,
    vi_models_::resJPEGBINARY,  SetLibraryLook};
const vi_3dcommon::TPaletteTable kMixerPalette = {
    vi_models::kwGL_MIXER,     5, kMixerPictures, 100, 100, &vi_models::HThisDLLInstance,
    vi_models_::resJPEGBINARY, SetLibraryLook};
const vi_3dcommon::TPaletteTable kGaugePalette = {
    vi_models::kwGL_GAUGE,     4, kGaugePictures, 100, 100, &vi_models::HThisDLLInstance,
    vi_models_::resJPEGBINARY, SetLibraryLook};

} // namespace

// The range test relies on the lm constants being consecutive from lmVentilator to lmTree. The
// result is null both for a kind outside that range and when no memory can be had, so callers must
// test it.
qk_vinst::CInstrument* MakeGLLibraryModel(DWORD kind) {
  if (kind < vi_models::lmVentilator || kind > vi_models::lmTree) return nullptr;
  return new (std::nothrow) CGLLibraryModel(kind);
}

// Only the kinds with several looks have a page to choose from; the pump, the tree and unknown
// kinds give null.
qk_pal::CAbstractPaletteNode* MakeGLLibraryModelPalette(DWORD kind, INT x, INT y, INT width,
                                                        INT height) {
  switch (kind) {
  case vi_models::lmVentilator:
    return vi_3dcommon::MakePalettePage(kVentilatorPalette, x, y, width, height);
  case vi_models::lmMixer:
    return vi_3dcommon::MakePalettePage(kMixerPalette, x, y, width, height);
  case vi_models::lmGauge:
    return vi_3dcommon::MakePalettePage(kGaugePalette, x, y, width, height);
  default:
    return nullptr;
  }
}

qk_vinst::CInstrument* MakeGLVentilator() {
  return MakeGLLibraryModel(vi_models::lmVentilator);
}
qk_vinst::CInstrument* MakeGLMixer() {
  return MakeGLLibraryModel(vi_models::lmMixer);
}
qk_vinst::CInstrument* MakeGLPump() {
  return MakeGLLibraryModel(vi_models::lmPump);
}
qk_vinst::CInstrument* MakeGLGauge() {
  return MakeGLLibraryModel(vi_models::lmGauge);
}
qk_vinst::CInstrument* MakeGLTree() {
  return MakeGLLibraryModel(vi_models::lmTree);
}
qk_pal::CAbstractPaletteNode* MakeGLVentilatorPalette(INT x, INT y, INT width, INT height) {
  return MakeGLLibraryModelPalette(vi_models::lmVentilator, x, y, width, height);
}
qk_pal::CAbstractPaletteNode* MakeGLMixerPalette(INT x, INT y, INT width, INT height) {
  return MakeGLLibraryModelPalette(vi_models::lmMixer, x, y, width, height);
}
qk_pal::CAbstractPaletteNode* MakeGLGaugePalette(INT x, INT y, INT width, INT height) {
  return MakeGLLibraryModelPalette(vi_models::lmGauge, x, y, width, height);
}

// The counter lets the body run for the first caller only, so several users of the library may
// each call this. The libraries used here are initialised before the two model vocabularies.
void Init_() {
  if (!vi_frame::FirstRun(gLibraryInitRuns)) return;
  qk_3d::Init_();
  qk_3dm::Init_();
  glmodel::Init_();
  glstream::Init_();
  vi_models::Init_();
  vi_models_::Init_();
}

// Kind is set in the initialiser list because Turning() and ResetModel both depend on it.
// ResetModel also tests TimerOn, PGroupNode and the shader pointers before it assigns them, so
// they need their initial values by then.
CGLLibraryModel::CGLLibraryModel(DWORD kind) : Kind(kind) {
  const DWORD valueMethods = Turning()                       ? kBooleanValueMethods
                             : kind == vi_models::lmGauge ? kRealValueMethods
                                                           : 0;
  vi_3dcommon::SetClassDefaults(*this, kLibrarySystemMethods | valueMethods, kExtent,
                                kLibraryViewSize);
  Section.Backgrounds.DefaultNormal = 0x000000;
  Section.Backgrounds.DefaultBlink = 0xFFFFFF;
  ResetModel();
}

// Brings the object back to its defaults and is used by the constructor, by ReadSelf before each
// reading, and by Done. The timer goes first so that no further step is asked for while the model
// and its groups are taken down.
void CGLLibraryModel::ResetModel() {
  StopTimer();
  DisposeShaders();
  Model.DisposeModel();
  Model.ownerContext = this;
  if (PGroupNode != nullptr) DisposeGroups();
  // The pointer leads into the groups just disposed of and must not outlive them.
  AnimGroup = nullptr;
  vi_3dcommon::Reset(*this, Section);
  {
    // These four are also read by InstrumentGetValue, ShowPointer and the shader broadcast, which
    // take the same lock. The fields below are set without it.
    vi_3dcommon::TInstrumentLock lock(*this);
    Output = false;
    ShownValue = Value = 0;
    Sway = Oscillation = 0;
  }
  NormalsMode = nmAutomatic;
  SmoothingAngle = kDefaultSmoothingAngle;
  RangeFrom = 0;
  RangeTo = 100;
  PrevOutput = false;
  AnimState = asStopped;
  AnimCounter = 0;
  AnimAngle = 0;
  // The tree has a default step of its own. DescribeProperties compares against the same pair of
  // defaults, so a change here must reach it too.
  AngleStep = Kind == vi_models::lmTree ? kTreeAngleStep : kDefaultAngleStep;
  TimeStep = kDefaultTimeStep;
  AnimationCount = kDefaultAnimationCount;
  Amplitude = kDefaultAmplitude;
  SwayIncrement = 0;
  SwayRamp = 0;
  OscillationFalling = false;
  UseAnimationShader = false;
  SmoothingAngleConst = RangeFromConst = RangeToConst = AngleStepConst = TimeStepConst =
      AnimationCountConst = AmplitudeConst = qk_vinst::kLiteralConst;
  // An id of kNoEvent means that no procedure is bound; BindEvents replaces it later for the kinds
  // that have events.
  for (INT& id : EventIds)
    id = kNoEvent;
  for (INT& id : GaugeEventIds)
    id = kNoEvent;
}

// The instrument leaves the scene before its model is freed, so that the scene no longer refers to
// groups about to go. The base class finishes last.
void CGLLibraryModel::Done() {
  vi_3dcommon::LeaveScene(*this);
  StopTimer();
  ResetModel();
  qk_3d::C3DInstrument::Done();
}

// TimerOn records whether the timer is registered, which makes a second call harmless. ResetModel,
// Done and the end of a run-down all come here.
void CGLLibraryModel::StopTimer() {
  if (TimerOn) view::ForgetTimer(this);
  TimerOn = false;
}

// Action evaluates both the value and the blink expression, so either one alone is reason enough
// to be called regularly.
bool CGLLibraryModel::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || Section.ValueExpr != nullptr ||
         Section.BlinkExpr != nullptr;
}

// --- The section ------------------------------------------------------------------------------

bool CGLLibraryModel::ReadSelf(DWORD high, char* err) {
  // Keywords that the section leaves out keep what ResetModel sets, so an earlier reading cannot
  // leave values behind.
  ResetModel();
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  view::TRect rect{0, 0, kLibraryViewSize, kLibraryViewSize};
  const bool tree = Kind == vi_models::lmTree;
  // Reads the rest of a real entry, an equals sign, a number and a semicolon, and stops at the
  // first part that fails. The last argument records how the number was given, for the inspector
  // to show again.
  const auto real = [&](double& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadReal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  // Is offered each word of the section. The result false means an error with its text in err;
  // true with known set means the entry was consumed; true with known cleared leaves the word to
  // the shared reader.
  const auto own = [&](const char* word, bool& known) {
    known = true;
    // A kind without looks has a count of 0, so for it the look keyword is not recognised here.
    const DWORD looks = LookCountOf(Kind);
    if (looks > 0 && Word(word, qk_3d_::kwLOOK))
      return looks == 5 ? vi_3dcommon::ReadEquChoice(
                              *this, high, err, {"look_1", "look_2", "look_3", "look_4", "look_5"},
                              Section.Look, true)
                        : vi_3dcommon::ReadEquChoice(*this, high, err,
                                                     {"look_1", "look_2", "look_3", "look_4"},
                                                     Section.Look, true);
    // The gauge has no timer steps, so these two words are not its own.
    if (Kind != vi_models::lmGauge) {
      if (Word(word, vi_models_::kwANGLE_STEP)) return real(AngleStep, AngleStepConst);
      if (Word(word, vi_models_::kwTIME_STEP)) {
        double seconds = 0;
        if (!ReadEqu(high, err) || !ReadReal(high, err, true, seconds, TimeStepConst)) return false;
        // The section states seconds, while the field and RegisterTimer work in milliseconds.
        TimeStep = vi_pipe::TimeStepMs(seconds);
        return ReadSemicolon(high, err);
      }
    }
    if (Turning() && Word(word, vi_models_::kwANIMATIONS))
      return ReadEqu(high, err) &&
             ReadCardinal(high, err, true, AnimationCount, AnimationCountConst) &&
             ReadSemicolon(high, err);
    if (tree && Word(word, vi_models_::kwAMPLITUDE)) return real(Amplitude, AmplitudeConst);
    // This is a bare flag, with a semicolon and no value. Without GLSL the reading only warns and
    // keeps the flag; InstrumentRegistered tests for GLSL again before it builds any shader.
    if (tree && Word(word, vi_models_::kwUSE_ANIMATION_SHADER)) {
      UseAnimationShader = true;
      if (glviewext::glviewext_GLSL == 0)
        AddCompileWarning(qk_err::High(vi_models_::_Shaders_not_available),
                          vi_models_::_Shaders_not_available);
      return ReadSemicolon(high, err);
    }
    if (Kind == vi_models::lmGauge && Word(word, vi_models_::kwRANGE_FROM))
      return real(RangeFrom, RangeFromConst);
    if (Kind == vi_models::lmGauge && Word(word, vi_models_::kwRANGE_TO))
      return real(RangeTo, RangeToConst);
    if (Word(word, vi_models_::kwNORMALS_MODE)) {
      DWORD mode = 0;
      if (!vi_3dcommon::ReadEquChoice(*this, high, err, {"original", "computed_smooth"}, mode,
                                      false))
        return false;
      // The choice counts from 0 without "automatic", so original gives 0 + nmOriginal and
      // computed_smooth gives 1 + nmOriginal. This holds only while nmComputedSmooth directly
      // follows nmOriginal.
      NormalsMode = mode + nmOriginal;
      return true;
    }
    if (Word(word, vi_models_::kwSMOOTHING_ANGLE)) return real(SmoothingAngle, SmoothingAngleConst);
    // The tree has no value: any other word but the colours and the
    // blinking is passed over.
    if (tree && !Word(word, qk_3d_::kwCOLORS) && !Word(word, qk_3d_::kwBLINK_COLORS) &&
        !Word(word, qk_3d_::kwBLINK) && !Word(word, qk_3d_::kwBLINK_RATE))
      return true;
    known = false;
    return true;
  };
  // While this flag is up, FinalizeReadSelf does nothing. The base class must not finalise yet,
  // because the model is loaded only in ReadFinalized, which then calls the base version itself.
  readingSection_ = true;
  const bool read = vi_3dcommon::ReadValueSection(
      *this, high, err, Section,
      Kind == vi_models::lmGauge ? qk_def::vtLongReal : qk_def::vtBoolean, rect, false, own);
  readingSection_ = false;
  if (!read) return false;
  // The rectangle is applied only after a successful reading, since the section may have changed
  // it from the default 100 by 100.
  SetRectAndBindEvents(rect);
  return true;
}

bool CGLLibraryModel::FinalizeReadSelf(DWORD errHigh, char* errBuf) {
  if (readingSection_) return true;
  return qk_3d::C3DInstrument::FinalizeReadSelf(errHigh, errBuf);
}

// The turning kinds bind two procedures and the gauge four. A kind that is neither binds none and
// keeps kNoEvent in its slots.
void CGLLibraryModel::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  if (Turning()) vi_3dcommon::BindEvents(*this, kBooleanEvents, EventIds, 2);
  if (Kind == vi_models::lmGauge)
    vi_3dcommon::BindEvents(*this, kGaugeEvents, GaugeEventIds, kGaugeEventCount);
}

// Builds the picture once the section is complete: text, groups, normals, the kind's own changes,
// then passes. A model that cannot be built costs only a warning, and the instrument stays in
// place without a drawing.
void CGLLibraryModel::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  if (Kind == vi_models::lmTree && SmoothingAngle == kDefaultSmoothingAngle)
    SmoothingAngle = kTreeSmoothingAngle;
  const TLibraryModelText text = ModelTextOf(Kind, Section.Look);
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  bool read = vi_models::ReadBuiltInModel(Model, text.Obj, text.Mtl, text.Library, kExtent,
                                          sizeof err - 1, err);
  if (read) {
    // CreateGroups replaces the group tree, so the root's location and the option on every new
    // group have to be set again after it.
    CreateGroups();
    vi_models::ReapplyRootLocation(*this);
    if (PGroupNode != nullptr) PGroupNode->BitsTree(1, glview::bkOptions, kNewTreeOption);
  }
  if (read) {
    ComputeNormals(false);
    // PrepareKind reports a missing group by filling err and keeps text already there, so the
    // buffer must be empty before the call for the test below to mean anything.
    err[0] = 0;
    PrepareKind(err, sizeof err - 1);
    // A model without a group the kind moves or hides is no model of the
    // library: it draws nothing.
    read = err[0] == 0;
    // The passes are decided after PrepareKind because the textures it loads can change how a
    // material is to be drawn.
    if (read) SetPasses();
  }
  if (!read) {
    AddCompileWarning(TextLength(err), err);
    // AnimGroup is cleared before the groups are disposed of, so that neither TurnGroup nor
    // ShowPointer can reach a freed group.
    AnimGroup = nullptr;
    if (PGroupNode != nullptr) DisposeGroups();
    Model.DisposeModel();
  }
  char finalErr[qk_vinst::kErrorTextHigh + 1] = "";
  // Runs whether or not the model was built, since ReadSelf held this step back. A failure here is
  // a compile error, unlike a failed model.
  if (!qk_3d::C3DInstrument::FinalizeReadSelf(sizeof finalErr - 1, finalErr))
    AddCompileError(-1, TextLength(finalErr), finalErr);
}

// Gives the mesh's groups their place under the instrument's root node, after dropping an earlier
// structure. Without a mesh or a root it does nothing.
void CGLLibraryModel::CreateGroups() {
  if (Model.mesh == nullptr || PGroupNode == nullptr) return;
  DisposeGroups();
  Model.mesh->SetGroupDataStructure(Model.computeGroupBounds, Model.backFacesCulling, 0, &CS, this,
                                    PGroupNode, Space);
  Model.mesh->RegisterGroupsStructure(PGroupNode);
  if (Kind != vi_models::lmTree) return;
  // Crown and branch consist of open leaf surfaces, so they get their own culling setting and the
  // open silhouette. A name that is not found is passed over here, as PrepareKind reports it
  // later.
  for (const char* name : {"Crown", "Branch"})
    if (globject::CModelGroup* g = Model.FindGroup(TextLength(name), name)) {
      g->SetFacesCulling(0);
      g->SetOptionsBit(kOpenOccluderOption);
    }
}

// In automatic mode normals are computed only if the model came without them; original never
// computes, and computed_smooth does so each time. The argument overrides the mode, which is how
// SetSmoothingAngle takes effect on a model with its own normals.
void CGLLibraryModel::ComputeNormals(bool always) {
  if (Model.mesh == nullptr) return;
  // This has to be noted before the computing below, which may itself change the count.
  const bool hadNormals = Model.mesh->numNormals != 0;
  const bool compute = always || NormalsMode == nmComputedSmooth ||
                       (NormalsMode == nmAutomatic && !hadNormals);
  if (compute) {
    // The vertex normals are averaged from the facet normals, so these come first.
    Model.FacetNormals();
    Model.VertexNormals(float(SmoothingAngle));
  }
  // Tangents serve shaders only and are derived from normals, so both GLSL and some set of normals
  // are required.
  if (glviewext::glviewext_GLSL != 0 && (compute || hadNormals)) Model.TangentsAndBinormals();
}

// Adapts the loaded model to kind and look: regroups the moving parts, hides others, adds textures
// and picks AnimGroup. The name of the first missing group goes into missing, which must be empty
// on entry; later misses do not overwrite it.
void CGLLibraryModel::PrepareKind(char* missing, DWORD missingHigh) {
  const auto group = [&](const char* name) -> globject::CModelGroup* {
    globject::CModelGroup* g = Model.FindGroup(TextLength(name), name);
    if (g == nullptr && missing[0] == 0) {
      const std::string text = std::string(qk_3d_::_No_group_with_name) + name;
      rtbase::StrAssign(missingHigh, missing, DWORD(text.size()), text.c_str());
    }
    return g;
  };
  const auto hide = [&](const char* name) {
    if (globject::CModelGroup* g = group(name)) g->SetOptionsBit(kHiddenOption);
  };
  // Hangs a part below the shaft so that it turns along when only the shaft is rotated. It is
  // taken from its old parent first, as otherwise two parents would list it.
  const auto reattach = [&](globject::CModelGroup* shaft, const char* name) {
    globject::CModelGroup* g = group(name);
    if (g == nullptr || shaft == nullptr) return;
    if (g->Parent != nullptr) g->Parent->Forget(g);
    shaft->Register(g);
  };
  // A material that is absent or already has a texture is left alone. The callers do not use the
  // result, so a picture that fails to load leaves the model untextured but does not reject it.
  const auto texture = [&](const char* name, DWORD picture, DWORD mask) {
    glview::CMaterial* m = Model.FindPMaterial(TextLength(name), name);
    if (m == nullptr || m->IsTexture()) return false;
    char msg[qk_vinst::kErrorTextHigh + 1] = "";
    const DWORD high = qk_err::High(vi_models_::resJPEGBINARY);
    if (mask == 0)
      return m->LoadImageFromResource(sizeof msg - 1, msg, kFormatRgb, 1.0,
                                      vi_models::HThisDLLInstance, high,
                                      vi_models_::resJPEGBINARY, picture) != 0;
    if (!m->LoadMaskImageFromResource(sizeof msg - 1, msg, kFormatRgba, 1.0,
                                      vi_models::HThisDLLInstance, high, vi_models_::resJPEGBINARY,
                                      picture, mask))
      return false;
    // Leaves and twigs are drawn alpha-tested.
    m->RenderFlags |= glview::rfForcedClass | glview::rfAlphaTransparent;
    m->BlendingMode = glview::kBlendAlphaOnly;
    return true;
  };
  const DWORD look = Section.Look;
  switch (Kind) {
  case vi_models::lmVentilator: {
    // The shaft is the only group that gets a rotation; the twelve lines and the capsule follow as
    // its children. Looks count from 0 here, so the keyword look_2 is look 1.
    globject::CModelGroup* shaft = group("Cylinder01");
    for (int k = 1; k <= 12; ++k) {
      char name[8];
      std::snprintf(name, sizeof name, "Line%02d", k);
      reattach(shaft, name);
      // Looks 1 and 3 hide Line02, Line04 and so on up to Line12, which leaves six of the twelve
      // lines.
      if ((look == 1 || look == 3) && k % 2 == 0) hide(name);
    }
    reattach(shaft, "Capsule02");
    // The two differences combine: look 0 has all lines and the three ring parts, look 1 half the
    // lines, look 2 no ring parts, and look 3 half the lines and no ring parts.
    if (look == 2 || look == 3)
      for (const char* name : {"Torus01", "Cylinder02", "Cylinder03"})
        hide(name);
    AnimGroup = shaft;
    break;
  }
  case vi_models::lmMixer:
    // The first two looks use a model whose parts must be gathered under Cylinder01; the others
    // use one that already has a Mixer group to turn.
    if (look < 2) {
      globject::CModelGroup* shaft = group("Cylinder01");
      for (const char* name : {"Cylinder02", "Sphere01", "Sphere02", "Wing01", "Wing02"})
        reattach(shaft, name);
      // Hiding the shaft does not hide its children, so the wings and spheres are still drawn and
      // still turn with it.
      if (look == 1) hide("Cylinder01");
      AnimGroup = shaft;
    } else {
      // Look 2 shows the mixer alone, look 3 keeps the container but not the water, and look 4
      // shows everything.
      if (look == 2)
        for (const char* name : {"Water", "Container", "Bottom"})
          hide(name);
      if (look == 3) hide("Water");
      AnimGroup = group("Mixer");
    }
    break;
  case vi_models::lmPump:
    AnimGroup = group("Spindle");
    texture("mat_spindle", kSpindlePicture, 0);
    break;
  case vi_models::lmGauge:
    // Glass is hidden in looks 0 and 2, the tube in looks 2 and 3, so look 1 is the one with all
    // parts.
    if (look == 0) hide("Glass");
    if (look >= 2) {
      hide("Tube");
      if (look == 2) hide("Glass");
      // The large dial: its face moved down and enlarged, the pointer
      // turning about the enlarged centre.
      for (const char* name : {"Cover", "Glass", "Scale", "Pointer"})
        if (globject::CModelGroup* g = group(name)) {
          // With a Space.y of 10 the four parts move down by 8.1. ShowPointer uses a different
          // pivot for the same looks, so the drop, the scale and kLargeGaugePivot have to be
          // changed together.
          g->BaseTranslation = glview::TVertex{0, -kLargeGaugeDrop * Space.y, 0};
          g->Scale = glview::TVertex{kLargeGaugeScale, kLargeGaugeScale, kLargeGaugeScale};
          g->SetEmpty();
        }
    }
    AnimGroup = group("Pointer");
    texture("mat_scale", kScalePicture, 0);
    break;
  default:
    // The results are dropped; the calls serve only to report a missing group. AnimGroup stays
    // null for the tree, because its movement comes from the shaders and not from a rotated group.
    for (const char* name : {"Trunk", "Branch", "Crown"})
      group(name);
    texture("crown_mat", kCrownPicture, kCrownMask);
    texture("branch_mat", kBranchPicture, kBranchMask);
    texture("trunk_mat", kTrunkPicture, 0);
    break;
  }
  // Places the pointer for the present value before the first drawing. It needs AnimGroup, hence
  // its place after the switch.
  if (Kind == vi_models::lmGauge) ShowPointer();
}

// Limits each group to the one pass that suits its material. Needs a loaded mesh. A group without
// a material takes part in all three passes, and a material that is both alpha tested and
// transparent counts as alpha tested.
void CGLLibraryModel::SetPasses() {
  for (globject::CModelGroup* g = Model.mesh->groups; g != nullptr; g = g->nextInMesh) {
    glview::CMaterial* m = Model.mesh->numMaterials == 0 ? nullptr : g->GetPMaterial();
    if (m == nullptr)
      g->RenderPasses = glview::roSolid | glview::roAlphaTested | glview::roTransparent;
    else if (m->RenderAsAlphaTransparent())
      g->RenderPasses = glview::roAlphaTested;
    else if (m->RenderAsTransparent())
      g->RenderPasses = glview::roTransparent;
    else
      g->RenderPasses = glview::roSolid;
  }
}

// Runs once the instrument is in its scene, where textures can be shared. What follows the sharing
// concerns only a tree with the animation shader switched on and GLSL present; other trees stand
// still.
void CGLLibraryModel::InstrumentRegistered() {
  qk_3d::C3DInstrument::InstrumentRegistered();
  if (Model.mesh == nullptr) return;
  vi_models::ShareModelTextures(*this, Model);
  if (Kind != vi_models::lmTree || glviewext::glviewext_GLSL == 0 || !UseAnimationShader) return;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    Sway = Oscillation = 0;
  }
  SwayIncrement = 0;
  AnimCounter = SwayRamp = 0;
  OscillationFalling = false;
  const float h = Space.y;
  glview::CShaderManager* shaders = GetPShaderManager();
  // Trees in one scene share a shader through the manager under a fixed id. The sway values inside
  // it are therefore not one tree's own; ReceiveEvent supplies them whenever the shader asks.
  if (ModelShader == nullptr) {
    void* cached = shaders != nullptr ? shaders->GetPShader(kSwayShaderId) : nullptr;
    if (cached != nullptr) {
      ModelShader = static_cast<glshader::CSwayInTheWindShader*>(cached);
    } else {
      ModelShader = new glshader::CSwayInTheWindShader;
      ModelShader->LoadShader();
      // The shader starts with no sway over the height range -h to h; without a manager the new
      // shader belongs to this tree alone.
      ModelShader->SetShaderInputData(0, -h, h, 0);
      if (shaders != nullptr) shaders->AddPShader(ModelShader, kSwayShaderId);
    }
  }
  // The shadow volume has a shader of its own, fed with the same values, so that the shadow bends
  // with the tree.
  if (ShadowShader == nullptr) {
    void* cached = shaders != nullptr ? shaders->GetPShader(kSwayShadowShaderId) : nullptr;
    if (cached != nullptr) {
      ShadowShader = static_cast<glshader::CSwayInTheWindShadowVolumeShader*>(cached);
    } else {
      ShadowShader = new glshader::CSwayInTheWindShadowVolumeShader;
      ShadowShader->LoadShader();
      ShadowShader->SetShaderInputData(0, -h, h, 0);
      if (shaders != nullptr) shaders->AddPShader(ShadowShader, kSwayShadowShaderId);
    }
  }
  for (const char* name : {"Trunk", "Crown", "Branch"})
    if (globject::CModelGroup* g = Model.FindGroup(TextLength(name), name)) {
      g->AssignShader(ModelShader, kSwayShaderId);
      g->AssignShadowShader(ShadowShader, kSwayShadowShaderId);
    }
  // For the tree this is where the timer starts. TimerOn prevents a second registration when the
  // instrument is registered again.
  if ((StateFlags & qk_vinst::sfReady) != 0 && !TimerOn)
    TimerOn = view::RegisterTimer(this, TimeStep);
}

// A shared shader is deleted only when ForgetPShader answers true; otherwise it is left to the
// manager. Without a manager this object is the sole owner and deletes it. The pointers are
// cleared in either case.
void CGLLibraryModel::DisposeShaders() {
  glview::CShaderManager* shaders = PShaderManager;
  if (ModelShader != nullptr) {
    if (shaders == nullptr || shaders->ForgetPShader(kSwayShaderId)) delete ModelShader;
    ModelShader = nullptr;
  }
  if (ShadowShader != nullptr) {
    if (shaders == nullptr || shaders->ForgetPShader(kSwayShadowShaderId)) delete ShadowShader;
    ShadowShader = nullptr;
  }
}

// The shaders belong to the rendering context that is going away. With the pointers null, the next
// InstrumentRegistered fetches or loads them again.
void CGLLibraryModel::InstrumentGLFreeRCResources() {
  qk_3d::C3DInstrument::InstrumentGLFreeRCResources();
  DisposeShaders();
}

// --- Inspector and procedures -----------------------------------------------------------------

void CGLLibraryModel::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  // The base class describes the own part and the 3D parts; the two colour parts are handled by
  // the shared section code. Each entry carries a flag that tells whether the value differs from
  // its default, so the defaults here must agree with ResetModel.
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  using vi_frame::TextHigh;
  using namespace vi_models_;
  if (part == vi_3dcommon::kPartColors || part == vi_3dcommon::kPartBlinkColors) {
    vi_3dcommon::DescribeValueSection(*this, e, part, Section, false, nullptr);
    return;
  }
  if (part != vi_3dcommon::kPartOwn) return;
  DescribeKeywordEquIdentifier(e, TextHigh(kwNORMALS_MODE), kwNORMALS_MODE,
                               TextHigh(kwNORMALS_MODEc), kwNORMALS_MODEc,
                               NormalsMode != nmAutomatic, NormalsMode,
                               qk_err::High(kNormalsWords), kNormalsWords);
  DescribeKeywordEquReal(e, TextHigh(kwSMOOTHING_ANGLE), kwSMOOTHING_ANGLE,
                         TextHigh(kwSMOOTHING_ANGLEc), kwSMOOTHING_ANGLEc,
                         SmoothingAngle != kDefaultSmoothingAngle, SmoothingAngle,
                         SmoothingAngleConst);
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, Section.BlinkExpr);
  DescribeBlinkRate(e, 0, "", Section.BlinkRate);
  const auto look = [&](const char* words) {
    DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                                 TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc, Section.Look != 0,
                                 Section.Look, TextLength(words), words);
  };
  // The default is a parameter because the tree's differs from that of the turning kinds.
  const auto steps = [&](double defaultStep) {
    DescribeKeywordEquReal(e, TextHigh(kwANGLE_STEP), kwANGLE_STEP, TextHigh(kwANGLE_STEPc),
                           kwANGLE_STEPc, AngleStep != defaultStep, AngleStep, AngleStepConst);
  };
  const auto time = [&] {
    DescribeKeywordEquTimeMS(e, TextHigh(kwTIME_STEP), kwTIME_STEP, TextHigh(kwTIME_STEPc),
                             kwTIME_STEPc, TimeStep != kDefaultTimeStep, TimeStep, TimeStepConst);
  };
  const auto expression = [&](std::uint64_t attributes) {
    DescribeKeywordDataElementEquExpression(
        e, TextHigh(qk_3d_::kwEXPRESSION), qk_3d_::kwEXPRESSION, TextHigh(qk_3d_::kwEXPRESSIONc),
        qk_3d_::kwEXPRESSIONc, Section.OutputElement, Section.IndexExpr, attributes,
        Section.ValueExpr);
  };
  if (Kind == vi_models::lmGauge) {
    expression(vi_3dcommon::kOutputAttributes);
    DescribeKeywordEquReal(e, TextHigh(kwRANGE_FROM), kwRANGE_FROM, TextHigh(kwRANGE_FROMc),
                           kwRANGE_FROMc, RangeFrom != 0, RangeFrom, RangeFromConst);
    DescribeKeywordEquReal(e, TextHigh(kwRANGE_TO), kwRANGE_TO, TextHigh(kwRANGE_TOc),
                           kwRANGE_TOc, RangeTo != 100, RangeTo, RangeToConst);
    look(kFourLooks);
  } else if (Kind == vi_models::lmTree) {
    steps(kTreeAngleStep);
    time();
    DescribeKeywordEquReal(e, TextHigh(kwAMPLITUDE), kwAMPLITUDE, TextHigh(kwAMPLITUDEc),
                           kwAMPLITUDEc, Amplitude != kDefaultAmplitude, Amplitude,
                           AmplitudeConst);
    DescribeFlag(e, TextHigh(kwUSE_ANIMATION_SHADER), kwUSE_ANIMATION_SHADER,
                 TextHigh(kwUSE_ANIMATION_SHADERc), kwUSE_ANIMATION_SHADERc, UseAnimationShader);
  } else {
    constexpr std::uint64_t kBooleanAttributes = 0x170010;
    expression(kBooleanAttributes);
    steps(kDefaultAngleStep);
    DescribeKeywordEquCardinal(e, TextHigh(kwANIMATIONS), kwANIMATIONS, TextHigh(kwANIMATIONSc),
                               kwANIMATIONSc, AnimationCount != kDefaultAnimationCount,
                               AnimationCount, AnimationCountConst);
    time();
    // The pump is the turning kind without looks, so it gets neither list.
    if (Kind == vi_models::lmVentilator) look(kFourLooks);
    if (Kind == vi_models::lmMixer) look(kFiveLooks);
  }
  vi_3dcommon::DescribeColorGroups(*this, e, Section.Backgrounds);
}

void CGLLibraryModel::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeMethods(e, flags, kLibraryMethods, 1);
}

DWORD CGLLibraryModel::GetIdOfName(DWORD nameHigh, const char* signature, bool strict,
                                   DWORD sigHigh, char* declared) {
  const DWORD id = vi_3dcommon::MethodIdOf(*this, kLibraryMethods, 1, nameHigh, signature, strict,
                                           sigHigh, declared);
  // The value 0 stands for the first entry of the own table and is translated into the id that
  // Invoke expects; any other id is passed on unchanged.
  return id == 0 ? kSetSmoothingAngle : id;
}

bool CGLLibraryModel::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                             DWORD errHigh, char* errText) {
  bool answer = false;
  // Inherited methods are tried first, and their answer is final when the id was one of theirs.
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  if (methodId != kSetSmoothingAngle || arguments == nullptr) return false;
  // The frame must be popped again, so no return may be placed between this call and
  // PopStackFrame.
  PushStackFrame(false);
  if (Model.mesh != nullptr) {
    SmoothingAngle = qk_expr::ValueToLongReal(arguments[0]);
    // Drawing uses the normals that are being rewritten, so the render lock is held for as long as
    // they are recomputed.
    w32::EnterCriticalSection(&qk_3d::RenderCS);
    ComputeNormals(true);
    w32::LeaveCriticalSection(&qk_3d::RenderCS);
    InvalidateView();
  }
  PopStackFrame();
  return true;
}

// The length argument is ignored and the name is measured up to its terminating zero.
glview::CMaterial* CGLLibraryModel::FindMaterial(DWORD, char* name) {
  if (name == nullptr || Model.mesh == nullptr) return nullptr;
  return Model.FindPMaterial(TextLength(name), name);
}

// A model with fewer than two materials gives null, as there is nothing to choose between. The
// object is made anew for each call and no reference to it is kept here.
qk_3dm::CMaterialInfo* CGLLibraryModel::GetMaterialInfo() {
  if (Model.mesh == nullptr || Model.mesh->numMaterials < 2) return nullptr;
  auto* info = new qk_3dm::CMaterialInfo;
  for (DWORD k = 0; k < Model.mesh->numMaterials; ++k)
    info->AddMaterial(&Model.mesh->materials[k]);
  return info;
}

// --- Values and colours -----------------------------------------------------------------------

void CGLLibraryModel::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool,
                                         bool callEvents) {
  // SetOutput may change the value it is given, by event procedures or by the limits of the gauge,
  // so it works on a copy and the caller's value stays as it was.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  // The models have no receivers; the real and the boolean events both
  // follow the events flag.
  SetOutput(copy, setOutput, callEvents, callEvents);
  qk_def::DoneValue(&copy);
}

// For the gauge this gives the value shown, which can lag behind Value while a new one waits to be
// drawn. The tree leaves the argument untouched.
void CGLLibraryModel::InstrumentGetValue(qk_def::TValue* out) {
  if (out == nullptr) return;
  vi_3dcommon::TInstrumentLock lock(*this);
  if (Turning()) qk_def::SetValueBoolean(out, Output ? 1 : 0);
  if (Kind == vi_models::lmGauge) qk_def::SetValueLongReal(out, ShownValue);
}

void CGLLibraryModel::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                         DWORD color) {
  vi_3dcommon::SetColor(*this, Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLLibraryModel::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLLibraryModel::Blink(bool on) {
  vi_3dcommon::Blink(*this, Section.Backgrounds, on);
}

void CGLLibraryModel::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  // The tree has no value to evaluate, but the blink expression below applies to every kind.
  if (Section.ValueExpr != nullptr && Kind != vi_models::lmTree) {
    const DWORD type = Kind == vi_models::lmGauge ? qk_def::vtLongReal : qk_def::vtBoolean;
    qk_def::TValue v{};
    // The value starts as a zero of the right type, because SetOutput ignores a value whose type
    // does not suit the kind.
    if (type == qk_def::vtLongReal)
      qk_def::SetValueLongReal(&v, 0);
    else
      qk_def::SetValueBoolean(&v, 0);
    vi_3dcommon::Evaluate(*this, Section.ValueExpr, type, v);
    SetOutput(v, true, true, true);
    qk_def::DoneValue(&v);
  }
  vi_3dcommon::EvaluateBlink(*this, Section.BlinkExpr, Section.BlinkRate);
}

// The single road by which a value enters, from InstrumentSetValue as well as from Action. The
// order is events first, then the stored state, the data element, and at last the animation or the
// pointer.
void CGLLibraryModel::SetOutput(qk_def::TValue& value, bool writeElement, bool realEvents,
                                bool booleanEvents) {
  if (Turning()) {
    if (value.Type != qk_def::vtBoolean) return;
    if (booleanEvents) {
      vi_3dcommon::CallEvent(*this, EventIds[leOnOutput], value);
      if ((value.Boolean != 0) != PrevOutput)
        vi_3dcommon::CallEvent(*this, EventIds[leOnOutputChanged], value);
    }
    // The value is read only after the event procedures have had it in hand, which is also why its
    // type is tested once more.
    const bool on = value.Type == qk_def::vtBoolean && value.Boolean != 0;
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      Output = on;
    }
    if (writeElement) {
      qk_def::TValue out{};
      qk_def::SetValueBoolean(&out, on ? 1 : 0);
      SetDataElement(Section.OutputElement, Section.IndexExpr, out);
      qk_def::DoneValue(&out);
    }
    // Only a change of the value alters the state; repeating the same value leaves a ramp or a
    // steady run alone.
    if (on != PrevOutput) {
      if (on) {
        // The timer is registered only from standstill. If the model is still running down, say
        // with AnimCounter at 12, it keeps its timer and speeds up again from 12 instead of from
        // 0.
        if (AnimState == asStopped && !TimerOn) TimerOn = view::RegisterTimer(this, TimeStep);
        AnimState = asStarting;
      } else {
        // The timer goes on through the run-down, and AnimationStep stops it at the end.
        AnimState = asStopping;
      }
    }
    // Set only now, because both the changed event and the test for a new state compare with the
    // previous value.
    PrevOutput = on;
    InvalidateView();
    return;
  }
  if (Kind != vi_models::lmGauge || value.Type != qk_def::vtLongReal) return;
  if (realEvents) {
    vi_3dcommon::CallEvent(*this, GaugeEventIds[geOnOutput], value);
    if (value.LongReal != Value) vi_3dcommon::CallEvent(*this, GaugeEventIds[geOnOutputChanged], value);
    // A value outside the range is reported with its real size and then replaced by the limit it
    // crossed. The type is tested again because the earlier procedures had access to the value.
    if (value.Type == qk_def::vtLongReal && value.LongReal > RangeTo) {
      vi_3dcommon::CallEvent(*this, GaugeEventIds[geOnAboveRange], value);
      qk_def::SetValueLongReal(&value, RangeTo);
    } else if (value.Type == qk_def::vtLongReal && value.LongReal < RangeFrom) {
      vi_3dcommon::CallEvent(*this, GaugeEventIds[geOnBelowRange], value);
      qk_def::SetValueLongReal(&value, RangeFrom);
    }
  }
  double v = qk_expr::ValueToLongReal(value);
  // Limits the value once more, since events may be switched off or a procedure may have set
  // another value. With a range of 0 to 100, 130 becomes 100 and -5 becomes 0.
  v = v > RangeTo ? RangeTo : v < RangeFrom ? RangeFrom : v;
  const bool atOnce = !vi_3dcommon::DrawnInPasses(AnimGroup);
  // ShownValue is what the pointer is drawn from, and HandOver governs when it takes the new
  // value. Value below is set at once in any case.
  vi_3dcommon::HandOver(*this, atOnce, [&] { ShownValue = v; });
  if (writeElement) {
    qk_def::TValue out{};
    qk_def::SetValueLongReal(&out, v);
    SetDataElement(Section.OutputElement, Section.IndexExpr, out);
    qk_def::DoneValue(&out);
  }
  Value = v;
  ShowPointer();
  InvalidateView();
}

// Catches the shown value up with the latest one, then turns the pointer accordingly before the
// base class updates.
void CGLLibraryModel::UpdatePaintData(bool invalidate, bool locked) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    ShownValue = Value;
  }
  ShowPointer();
  qk_3d::C3DInstrument::UpdatePaintData(invalidate, locked);
}

// Turns the pointer group to ShownValue, under the lock because the same value is set from
// SetOutput and UpdatePaintData. It does nothing before PrepareKind has found the pointer.
void CGLLibraryModel::ShowPointer() {
  glview::CGroup* g = AnimGroup;
  if (g == nullptr || Kind != vi_models::lmGauge) return;
  vi_3dcommon::TInstrumentLock lock(*this);
  // A range of no width shows the pointer at its start.
  const double width = RangeTo - RangeFrom;
  const double a = width == 0 ? 0 : (ShownValue - RangeFrom) / width * kGaugeSweep;
  // The sign makes larger values turn clockwise seen from the front. In a range of 0 to 200 the
  // value 50 gives a quarter of kGaugeSweep, as a negative angle.
  g->RotationAngle = float(-a);
  g->RotationAxis = glview::TVertex{0, 0, 1};
  // The enlarged dial of looks 2 and 3 has its centre elsewhere, so the pointer needs the matching
  // pivot.
  g->RotationCenter = Section.Look >= 2 ? kLargeGaugePivot : kGaugePivot;
  g->SetEmpty();
}

// --- The timer --------------------------------------------------------------------------------

void CGLLibraryModel::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == vcore::evTimer) {
    if (Kind == vi_models::lmTree)
      SwayStep();
    else if (Turning())
      AnimationStep();
  }
  // The shared shader asks by broadcast for the data of the tree about to be drawn. Comparing
  // event->Data with both pointers tells whether the model or the shadow shader is asking.
  if (event != nullptr && event->Kind == vcore::evBroadcast &&
      event->Code == glview::kEvShaderData && Kind == vi_models::lmTree) {
    const float h = Space.y;
    float sway = 0, oscillation = 0;
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      // Sway is a sine between -1 and 1, and the amplitude is applied only here. Both values are
      // copied under the lock so that the shader is called without holding it.
      sway = float(Amplitude) * Sway;
      oscillation = Oscillation;
    }
    if (event->Data != nullptr && event->Data == ModelShader)
      ModelShader->SetShaderInputData(sway, -h, h, oscillation);
    if (event->Data != nullptr && event->Data == ShadowShader)
      ShadowShader->SetShaderInputData(sway, -h, h, oscillation);
  }
  // The base class receives every event, including those handled above.
  qk_3d::C3DInstrument::ReceiveEvent(event);
}

void CGLLibraryModel::AnimationStep() {
  // A count of 0 becomes 1, which avoids a division by zero and reaches full speed in one step.
  // The upper limit keeps the conversion to INT from overflowing.
  const INT n = INT(AnimationCount == 0 ? 1 : std::min<DWORD>(AnimationCount, 0x7FFFFFFF));
  const float s = float(AngleStep);
  switch (AnimState) {
  case asStarting:
    // With an AngleStep of 10 and 20 animations the model turns by 0.5, then 1.0, and so on up to
    // 10 at the twentieth step, from which on it runs steadily.
    ++AnimCounter;
    if (AnimCounter >= n) AnimState = asRunning;
    AnimAngle += s / float(n) * float(AnimCounter);
    break;
  case asRunning:
    AnimAngle += s;
    break;
  case asStopping:
    // The run-down mirrors the start: the counter is used before it is lowered, so from full speed
    // the steps are 10, 9.5 and so on down to 0.5. Switched off halfway, it begins from the speed
    // reached so far.
    AnimAngle += s / float(n) * float(AnimCounter);
    --AnimCounter;
    if (AnimCounter < 1) {
      AnimCounter = 0;
      AnimState = asStopped;
      StopTimer();
    }
    break;
  default:
    return;
  }
  // One subtraction is enough as long as a single step is no larger than a full turn.
  if (AnimAngle > kFullTurn) AnimAngle -= kFullTurn;
  TurnGroup();
}

void CGLLibraryModel::TurnGroup() {
  glview::CGroup* g = AnimGroup;
  if (g == nullptr) return;
  // The ventilator turns about z and the pump about y, each through its own pivot; the mixer turns
  // about y and keeps the centre its group already has. The changes go through WriteMovingGroup
  // because the group may be in the middle of being drawn.
  const auto write = [&] {
    g->RotationAngle = AnimAngle;
    if (Kind == vi_models::lmVentilator) {
      g->RotationAxis = glview::TVertex{0, 0, 1};
      g->RotationCenter = kVentilatorPivot;
    } else if (Kind == vi_models::lmPump) {
      g->RotationAxis = glview::TVertex{0, 1, 0};
      g->RotationCenter = kPumpPivot;
    } else {
      g->RotationAxis = glview::TVertex{0, 1, 0};
    }
    g->SetEmpty();
  };
  vi_models::WriteMovingGroup(*this, g, write);
}

void CGLLibraryModel::SwayStep() {
  const float s = float(AngleStep);
  // A counter of 0 marks the start of a gust. The increment is negative and slows the sway: with a
  // step of 2 it lies between -1.6 and -0.1, so the angle still moves forward.
  if (AnimCounter == 0) {
    const float previous = SwayIncrement;
    SwayIncrement = glview::Random(-0.8f, -0.05f) * s;
    // Softens a strong change of wind. With a step of 2, a previous -0.1 and a new -1.2 differ by
    // more than 0.4, so the new one is halved to -0.6.
    if (std::fabs(SwayIncrement - previous) > 0.2f * s) SwayIncrement /= 2;
    SwayRamp = 0;
  }
  if (++AnimCounter > kSwayCycle) AnimCounter = 0;
  if (SwayRamp < kSwayRampSteps) {
    // The increment is blended in over 40 steps; at SwayRamp 19 half of it counts, and at 39 all
    // of it.
    AnimAngle += s + SwayIncrement / float(kSwayRampSteps) * float(SwayRamp + 1);
    ++SwayRamp;
  } else {
    AnimAngle += s + SwayIncrement;
  }
  if (AnimAngle > kFullTurn) AnimAngle -= kFullTurn;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // AnimAngle is in degrees. Values very close to zero are set to exactly 0 before the broadcast
    // hands them on.
    Sway = glview::DegRSin(AnimAngle);
    if (std::fabs(Sway) < 0.0001f) Sway = 0;
    // The second oscillation climbs and falls in a straight line between the two limits,
    // independent of the gusts. The direction turns only after a limit has been passed, so the
    // value may exceed it by up to one step.
    Oscillation += OscillationFalling ? -kOscillationStep : kOscillationStep;
    if (Oscillation > kOscillationLimit) OscillationFalling = true;
    if (Oscillation < -kOscillationLimit) OscillationFalling = false;
  }
  InvalidateView();
}

} // namespace vi_libm
