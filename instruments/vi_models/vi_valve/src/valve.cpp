// gl_valve (vi_valve/valve.h): construction and reset, the section, the
// inspector's entries and events, the value road and the handle's phase
// machine, the built-in model and its groups, and the scene: the shared
// lists of the flanges and their screws, the pass that draws them and
// places the model, and the flanges' shadow source.
#include "vi_valve/valve.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "dbgcon/dbgcon.h"
#include "dv_pict/imageview.h"
#include "globject/meshobject.h"
#include "glview/glcalls.h"
#include "glview/glsettings.h"
#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/icons.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/description.h"
#include "qk_vinst/module.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_models/builtin.h"
#include "vi_models/fittings.h"
#include "vi_models/library.h"
#include "vi_models/materials.h"
#include "vi_models_/vocabulary.h"
#include "vi_pipe/pipe.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace vi_valve {

namespace {

// Index i here, in kValveEventParameters and in State.EventIds means the same event, so a change
// of order must be made in both tables. BindEvents and DescribeEvents walk them with the shared
// count.
const char* const kValveEvents[vi_3dcommon::kLogicalEventCount] = {
    vi_models_::procOnBooleanOutput, vi_models_::procOnBooleanOutputChanged};
const char* const kValveEventParameters[vi_3dcommon::kLogicalEventCount] = {
    vi_models_::procdOnBooleanOutput, vi_models_::procdOnBooleanOutputChanged};
// The words stand in the order of the lk values, because State.Section.Look is an index into them.
// ReadSelf gives the same three words to its choice reader, so a new look has to be added in both
// places and in kValveModels.
const char kValveLookWords[] = "look_1;look_2;look_3";

constexpr DWORD kValveSystemMethods = 0x2B95;
constexpr float kValveExtent = 20.0f;
constexpr INT kValveViewSize = 80;
constexpr INT kValveMinSize = 8;
constexpr INT kValveMaxSize = 0x7FFFFFFF;
// The flanges stand on the right and the left side, lowered by a fifth
// of the space; their size is a third of it, drawn half again as large.
constexpr qk::BYTE kUp = 0, kRight = 1, kDown = 0, kLeft = 1;
constexpr float kFlangeDrop = 0.2f;
constexpr float kFlangeSize = 1.0f / 3.0f;
// The model's normals are smoothed up to this angle between faces.
constexpr float kSmoothingAngle = 89.0f;
// Model groups and the model holder are drawn in the solid pass only.
constexpr std::uint32_t kModelPasses = glview::roSolid;
// The holder's selection-render bits (21 to 23), cleared.
constexpr std::uint32_t kHolderBoxPickBits = 0x7u << 21;
// The model's look materials offered beside the instrument's own: the
// lever valve's asks for a material its built-in model has none of.
const char kLeverModelMaterial[] = "mat_handle2";
const char kEngineMaterial[] = "mat_engine";
constexpr float kFullTurn = 360.0f;

int gValveInitRuns = 0;

// The palette page: thumbnail i is look i.
const DWORD kValvePictures[] = {280, 281, 282};
// The palette's callback. An index past the last look leaves the instrument's look as it was. The
// cast relies on the page making its instruments under this table's keyword.
void SetValveVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  if (index < kLookCount) static_cast<CGLValve*>(instrument)->State.Section.Look = index;
}
const vi_3dcommon::TPaletteTable kValvePalette = {
    vi_models::kwGL_VALVE,         kLookCount,   kValvePictures, 100, 100,
    &vi_models::HThisDLLInstance, vi_models_::resJPEGBINARY, SetValveVariant};

bool ValveWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

DWORD TextLength(const char* text) {
  return DWORD(std::strlen(text));
}

} // namespace

qk_vinst::CInstrument* MakeGLValve() {
  // A failed allocation gives a null pointer instead of an exception.
  return new (std::nothrow) CGLValve;
}

qk_pal::CAbstractPaletteNode* MakeGLValvePalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kValvePalette, x, y, width, height);
}

void Init_() {
  // The counter lets the first call through; later calls return here without running the modules'
  // initializers again.
  if (!vi_frame::FirstRun(gValveInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  qk_desc::Init_();
  qk_pal::Init_();
  glviewext::Init_();
  glview::Init_();
  dv_pict::Init_();
  glstream::Init_();
  globject::Init_();
  glmodel::Init_();
  qk_keyw::Init_();
  qk_msg_::Init_();
  qk_proc::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_3d::Init_();
  qk_3dm::Init_();
  qk_3d_::Init_();
  vi_models::Init_();
  vi_models_::Init_();
  dbgcon::Init_();
}

CGLValve::CGLValve() {
  vi_3dcommon::SetClassDefaults(*this, kValveSystemMethods, kValveExtent, kValveViewSize);
  State.Section.Backgrounds.DefaultNormal = kDefaultBackground;
  State.Section.Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  ResetValve();
}

// Brings the valve back to its state before any section was read. It runs from the constructor, at
// the start of each ReadSelf and from Done, so it has to work on a valve that has no model, no
// groups and no timer.
void CGLValve::ResetValve() {
  Model.DisposeModel();
  Model.SetBackFacesCulling(1);
  Model.ownerContext = this;
  if (PGroupNode != nullptr) DisposeGroups();
  // Both pointers lead into groups that have just been disposed of. ApplyHandle and the drawing
  // methods take null as "no model", so a leftover pointer here would be followed.
  ModelHolder = nullptr;
  HandleGroup = nullptr;
  StopTimer();
  vi_3dcommon::ResetLogical(*this, State);
  vi_models::ResetFittingMaterial(OffMaterial, "off", vi_models::TFittingMaterial::Off);
  vi_models::ResetFittingMaterial(OnMaterial, "on", vi_models::TFittingMaterial::On);
  vi_models::ResetFittingMaterial(ScrewsMaterial, "screws", vi_models::TFittingMaterial::Screws);
  vi_models::ResetFittingMaterial(HandleMaterial, "handle", vi_models::TFittingMaterial::Handle);
  {
    // The render thread reads StateMaterial while it draws the body, so the pointer changes under
    // the instrument's lock, as it does in SetOutput.
    vi_3dcommon::TInstrumentLock lock(*this);
    StateMaterial = &OffMaterial;
  }
  HandleMaterialRef = &HandleMaterial;
  FlangesList = ScrewsList = 0;
  AnimPhase = phIdle;
  AnimStep = 0;
  HandleAngle = HandleLift = 0;
  AngleStep = kDefaultAngleStep;
  TimeStep = kDefaultTimeStep;
  Animations = kDefaultAnimations;
  AngleStepConst = TimeStepConst = AnimationsConst = qk_vinst::kLiteralConst;
}

void CGLValve::Done() {
  // The valve leaves the scene before ResetValve takes the model and the groups apart. The base
  // class's Done comes last because the steps before it still use base members such as PGroupNode.
  vi_3dcommon::LeaveScene(*this);
  ResetValve();
  for (glview::CMaterial* m : {&OffMaterial, &OnMaterial, &ScrewsMaterial, &HandleMaterial})
    m->DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLValve::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kValveMinSize, kValveMinSize};
  maximum = {kValveMaxSize, kValveMaxSize};
  return true;
}

bool CGLValve::NeedsTiming() {
  // Either expression is reason enough to be timed, since its value can change without anyone
  // calling InstrumentSetValue. A valve with neither leaves the answer to the base class.
  return qk_3d::C3DInstrument::NeedsTiming() || State.Section.ValueExpr != nullptr ||
         State.Section.BlinkExpr != nullptr;
}

// --- The section ------------------------------------------------------------------------------

bool CGLValve::ReadSelf(DWORD high, char* err) {
  // Resetting first makes a second reading start from the defaults, so a keyword missing from the
  // new section does not keep the value of the old one.
  ResetValve();
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  view::TRect rect{10, 10, kValveViewSize, kValveViewSize};
  // Handles the keywords special to this valve. The result tells whether reading may go on, and
  // known tells whether the word was one of these; an unknown word therefore gives known = false
  // together with true, which is not an error.
  const auto own = [&](const char* word, bool& known) {
    known = true;
    if (ValveWord(word, qk_3d_::kwLOOK))
      return vi_3dcommon::ReadEquChoice(*this, high, err, {"look_1", "look_2", "look_3"},
                                        State.Section.Look, true);
    if (ValveWord(word, vi_models_::kwANGLE_STEP))
      return ReadEqu(high, err) && ReadReal(high, err, true, AngleStep, AngleStepConst) &&
             ReadSemicolon(high, err);
    if (ValveWord(word, vi_models_::kwTIME_STEP)) {
      double seconds = 0;
      if (!ReadEqu(high, err) || !ReadReal(high, err, true, seconds, TimeStepConst)) return false;
      // The section gives the step in seconds while the view timer is registered in milliseconds,
      // so the default of 40 corresponds to 0.04 in the section.
      TimeStep = vi_pipe::TimeStepMs(seconds);
      return ReadSemicolon(high, err);
    }
    if (ValveWord(word, vi_models_::kwANIMATIONS))
      return ReadEqu(high, err) && ReadCardinal(high, err, true, Animations, AnimationsConst) &&
             ReadSemicolon(high, err);
    known = false;
    return true;
  };
  readingSection_ = true;
  const bool read = vi_3dcommon::ReadValueSection(*this, high, err, State.Section,
                                                  qk_def::vtBoolean, rect, false, own);
  // Cleared before the result is looked at, so that a failed reading does not leave
  // FinalizeReadSelf switched off.
  readingSection_ = false;
  if (!read) return false;
  SetRectAndBindEvents(rect);
  return true;
}

bool CGLValve::FinalizeReadSelf(DWORD errHigh, char* errBuf) {
  // During the reading this reports success without doing anything: the material blocks may name
  // materials of the built-in model, which is loaded later. ReadFinalized then calls the base
  // version itself.
  if (readingSection_) return true;
  return qk_3d::C3DInstrument::FinalizeReadSelf(errHigh, errBuf);
}

void CGLValve::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  // The look indexes kValveModels, so a value outside the table falls back to the hand wheel
  // instead of reading past the end. PlaceModel applies the same rule, which keeps the model and
  // its placement matched.
  const DWORD look = State.Section.Look < kLookCount ? State.Section.Look : lkHandWheel;
  const TValveModel& builtIn = kValveModels[look];
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  const bool read =
      vi_models::ReadBuiltInModel(Model, builtIn.ObjResource, builtIn.ObjResource + 1,
                                  builtIn.Library, Space.x, sizeof err - 1, err);
  if (!read) {
    // A damaged library: the reader's message, and a valve without body.
    AddCompileWarning(TextLength(err), err);
  } else {
    // The groups must exist before the handle can be reconnected below. The order of the normals
    // matters too: smoothed vertex normals are computed from the facet normals, and the tangents
    // are needed just for shaders.
    CreateGroups();
    vi_models::ReapplyRootLocation(*this);
    Model.FacetNormals();
    Model.VertexNormals(kSmoothingAngle);
    if (glviewext::glviewext_GLSL != 0) Model.TangentsAndBinormals();
    // The model's own groups by name (not the scene's: the scene root
    // bears the instrument's name, which may be any of them).
    const auto find = [&](const char* name) { return Model.FindGroup(TextLength(name), name); };
    // The group receives the address of the pointer, not the material itself. SetOutput can thus
    // change the body's look by pointing StateMaterial elsewhere, without connecting the group
    // again. A group the model does not have is skipped.
    const auto connect = [&](globject::CModelGroup* g, glview::CMaterial** material) {
      if (g != nullptr) g->ConnectToExternalMaterial(material);
    };
    globject::CModelGroup* handle = nullptr;
    if (look == lkLever) {
      // The grip turns with the lever.
      globject::CModelGroup* grip = find("Handle1");
      handle = find("Handle0");
      char moved[qk_vinst::kErrorTextHigh + 1] = "";
      if (grip != nullptr && handle != nullptr && ModelHolder != nullptr &&
          !grip->ReconnectGroup(sizeof moved - 1, moved, ModelHolder, 6, "Handle0"))
        AddCompileWarning(TextLength(moved), moved);
    } else if (look == lkHandWheel) {
      handle = find("Handle");
    }
    // Stays null for the actuator look, or when the model has no group of the expected name.
    // ApplyHandle then returns without touching the scene.
    HandleGroup = handle;
    connect(find("Body"), &StateMaterial);
    connect(handle, &HandleMaterialRef);
    for (globject::CModelGroup* g = Model.mesh->groups; g != nullptr; g = g->nextInMesh)
      g->RenderPasses = kModelPasses;
  }
  char finalErr[qk_vinst::kErrorTextHigh + 1] = "";
  // Applies the material blocks that were held back. It comes after the model is loaded because
  // FindMaterial looks up "mat_engine" in the mesh, and it also runs when the model could not be
  // read, so the valve's own materials still get their settings.
  if (!qk_3d::C3DInstrument::FinalizeReadSelf(sizeof finalErr - 1, finalErr))
    AddCompileError(-1, TextLength(finalErr), finalErr);
}

void CGLValve::CreateGroups() {
  // Without a mesh there is nothing to hang in the scene, and without the root group nowhere to
  // hang it. ModelHolder then keeps its value, which is null after ResetValve.
  if (Model.mesh == nullptr || PGroupNode == nullptr) return;
  // Old groups go first, so a repeated call replaces the holder instead of adding a second one.
  DisposeGroups();
  const glview::TVertex s = Space;
  auto* holder = static_cast<qk_3d::C3DInstrumentGroup*>(CreateGroup());
  holder->Init(11, "model_holder", kModelPasses, &CS, this);
  holder->BoundingBox.SetAABB(s.x, -s.x, s.y, -s.y, s.z, -s.z, glview::TVertex{0, 0, 0});
  holder->OptionsBits &= ~kHolderBoxPickBits;
  PGroupNode->Register(holder);
  ModelHolder = holder;
  // The model's groups get their bounds, culling and owner here, and are then registered under the
  // holder rather than the root. That is what lets the transform set by PlaceModel for the holder
  // carry over to them.
  Model.mesh->SetGroupDataStructure(Model.computeGroupBounds, Model.backFacesCulling, 0, &CS, this,
                                    PGroupNode, s);
  Model.mesh->RegisterGroupsStructure(ModelHolder);
}

void CGLValve::InstrumentRegistered() {
  qk_3d::C3DInstrument::InstrumentRegistered();
  vi_models::ShareModelTextures(*this, Model);
}

void CGLValve::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kValveEvents, State.EventIds, vi_3dcommon::kLogicalEventCount);
}

void CGLValve::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  using vi_frame::TextHigh;
  using namespace vi_models_;
  vi_3dcommon::DescribeValueSection(*this, e, part, State.Section, false, [&] {
    DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                                 TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc,
                                 State.Section.Look != lkHandWheel, State.Section.Look,
                                 qk_err::High(kValveLookWords), kValveLookWords);
    DescribeKeywordEquReal(e, TextHigh(kwANGLE_STEP), kwANGLE_STEP, TextHigh(kwANGLE_STEPc),
                           kwANGLE_STEPc, AngleStep != kDefaultAngleStep, AngleStep,
                           AngleStepConst);
    DescribeKeywordEquCardinal(e, TextHigh(kwANIMATIONS), kwANIMATIONS, TextHigh(kwANIMATIONSc),
                               kwANIMATIONSc, Animations != kDefaultAnimations, Animations,
                               AnimationsConst);
    DescribeKeywordEquTimeMS(e, TextHigh(kwTIME_STEP), kwTIME_STEP, TextHigh(kwTIME_STEPc),
                             kwTIME_STEPc, TimeStep != kDefaultTimeStep, TimeStep, TimeStepConst);
  });
}

void CGLValve::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kValveEvents, kValveEventParameters, State.EventIds,
                              vi_3dcommon::kLogicalEventCount);
}

// --- Values and colours -----------------------------------------------------------------------

void CGLValve::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                  bool callEvents) {
  // SetOutput takes a value it may change, while the caller's is const, so it works on a copy that
  // is released at the end.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&copy);
}

void CGLValve::InstrumentGetValue(qk_def::TValue* out) {
  if (out != nullptr)
    qk_def::SetValueBoolean(out, vi_3dcommon::LogicalOutput(*this, State) ? 1 : 0);
}

void CGLValve::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                  DWORD color) {
  vi_3dcommon::SetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLValve::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLValve::Blink(bool on) {
  vi_3dcommon::Blink(*this, State.Section.Backgrounds, on);
}

void CGLValve::Action(DWORD reasons) {
  // The value that comes out of the expressions takes the same road as one set from outside, with
  // the element written and the events called.
  vi_3dcommon::LogicalAction(*this, State, reasons,
                             [&](qk_def::TValue& v) { SetOutput(v, true, true, true); });
}

void CGLValve::SetOutput(qk_def::TValue& value, bool writeElement, bool, bool callEvents) {
  // A value of another type is dropped whole: no event, no change of state or material, no
  // animation.
  if (value.Type != qk_def::vtBoolean) return;
  // Has to be taken before LogicalSetOutput, which updates PrevOutput. The comparison below starts
  // the handle on a real change, so TRUE given twice in a row does not start it again.
  const bool previous = State.PrevOutput;
  vi_3dcommon::LogicalSetOutput(*this, State, value, writeElement, callEvents);
  const bool open = State.PrevOutput;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    StateMaterial = open ? &OnMaterial : &OffMaterial;
  }
  if (open != previous && State.Section.Look != lkActuator) StartAnimation(open);
}

glview::CMaterial* CGLValve::FindMaterial(DWORD high, char* name) {
  if (name == nullptr) return nullptr;
  switch (State.Section.Look) {
  case lkHandWheel:
    return vi_3dcommon::FindNamed(high, name,
                                  {&OffMaterial, &OnMaterial, &ScrewsMaterial, &HandleMaterial});
  case lkLever:
    if (glview::CMaterial* m = vi_3dcommon::FindNamed(
            high, name, {&OffMaterial, &OnMaterial, &ScrewsMaterial, &HandleMaterial}))
      return m;
    return std::strcmp(name, kLeverModelMaterial) == 0 && Model.mesh != nullptr
               ? Model.FindPMaterial(TextLength(name), name)
               : nullptr;
  case lkActuator:
    // "handle" is left out because this look has no moving part, so a material block of that name
    // finds nothing here. The engine's material belongs to the model and can be found once the
    // mesh is loaded.
    if (glview::CMaterial* m =
            vi_3dcommon::FindNamed(high, name, {&OffMaterial, &OnMaterial, &ScrewsMaterial}))
      return m;
    return std::strcmp(name, kEngineMaterial) == 0 && Model.mesh != nullptr
               ? Model.FindPMaterial(TextLength(name), name)
               : nullptr;
  default:
    return nullptr;
  }
}

qk_3dm::CMaterialInfo* CGLValve::GetMaterialInfo() {
  // Gives null before the model is loaded or when it lacks the material; the cases below then
  // leave the entry out instead of listing a null pointer. Each look's list should match the names
  // FindMaterial accepts for it.
  const auto model = [&](const char* name) {
    return Model.mesh != nullptr ? Model.FindPMaterial(TextLength(name), name) : nullptr;
  };
  switch (State.Section.Look) {
  case lkHandWheel:
    return vi_3dcommon::MaterialInfoOf(
        {&OffMaterial, &OnMaterial, &ScrewsMaterial, &HandleMaterial});
  case lkLever:
    if (glview::CMaterial* m = model(kLeverModelMaterial))
      return vi_3dcommon::MaterialInfoOf(
          {&OffMaterial, &OnMaterial, &ScrewsMaterial, &HandleMaterial, m});
    return vi_3dcommon::MaterialInfoOf(
        {&OffMaterial, &OnMaterial, &ScrewsMaterial, &HandleMaterial});
  case lkActuator:
    if (glview::CMaterial* m = model(kEngineMaterial))
      return vi_3dcommon::MaterialInfoOf({&OffMaterial, &OnMaterial, &ScrewsMaterial, m});
    return vi_3dcommon::MaterialInfoOf({&OffMaterial, &OnMaterial, &ScrewsMaterial});
  default:
    return vi_3dcommon::MaterialInfoOf({});
  }
}

// --- The handle's animation -------------------------------------------------------------------

void CGLValve::StopTimer() {
  // The flag makes a second call harmless, which ResetValve and the branch without steps in
  // StartAnimation rely on.
  if (TimerOn) view::ForgetTimer(this);
  TimerOn = false;
}

// AnimStep is a position between 0 (closed) and 3n (open), not a count of ticks. Opening walks it
// up and closing walks it down, so turning round means picking the other direction's phase for the
// same position. With n = 25 and the handle at 40, a flip to closed gives phCloseFull, and the
// next tick moves to 39.
void CGLValve::StartAnimation(bool open) {
  const std::int64_t n = Animations;
  if (n == 0) {
    // No steps: the handle stands at once where the animation would end.
    StopTimer();
    AnimPhase = phIdle;
    AnimStep = 0;
    const float turn = State.Section.Look == lkLever ? kLeverTurn : 0.0f;
    // The lever's open position is -90 + 360 = 270 degrees, the form in which AnimationStep also
    // leaves it after wrapping a negative angle.
    HandleAngle = open && turn < 0 ? turn + kFullTurn : 0.0f;
    HandleLift = 0;
    ApplyHandle();
    return;
  }
  // A flip in the middle of a run finds the timer already going and keeps it; just the phase
  // changes. Registering happens when the handle sets off from rest.
  if (AnimPhase == phIdle && !TimerOn) TimerOn = view::RegisterTimer(this, TimeStep);
  const std::int64_t k = AnimStep;
  if (open)
    AnimPhase = k <= n ? phOpenStart : k <= 2 * n ? phOpenFull : phOpenEnd;
  else
    AnimPhase = k <= n ? phCloseEnd : k <= 2 * n ? phCloseFull : phCloseStart;
}

void CGLValve::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == vcore::evTimer) AnimationStep();
  qk_3d::C3DInstrument::ReceiveEvent(event);
}

void CGLValve::AnimationStep() {
  // A tick that arrives while the handle rests changes nothing. The test for zero also protects
  // the divisions by n below.
  if (AnimPhase == phIdle || Animations == 0) return;
  // Counted wide: a section may give any cardinal.
  const std::int64_t n = Animations;
  const float nf = float(n);
  // The full-speed step in degrees. Opening adds up to d * ((n + 1) / 2 + n + (n - 1) / 2) = 2n *
  // d, so the lever's step is its whole turn over 2n: -90 / 50 = -1.8 for n = 25. The hand wheel
  // takes the section's step, and 11 degrees make 550 in all.
  const float d =
      State.Section.Look == lkLever ? kLeverTurn / (2.0f * nf) : float(AngleStep);
  std::int64_t k = AnimStep;
  float t = 0;
  bool ended = false;
  switch (AnimPhase) {
  case phOpenStart:
    ++k;
    // The step grows in proportion to the position: with d = 11 and n = 25 the first tick turns
    // 0.44 degrees and the 25th the full 11. A phase change made here takes effect on the next
    // tick.
    t = d / nf * float(k);
    if (k >= n) AnimPhase = phOpenFull;
    break;
  case phOpenFull:
    ++k;
    t = d;
    if (k >= 2 * n) AnimPhase = phOpenEnd;
    break;
  case phOpenEnd:
    ++k;
    // The mirror of the start: tick 51 of 75 turns 24/25 of d, which is 10.56 degrees, and the
    // last one turns nothing. The position stays at 3n afterwards, so the next closing begins in
    // phCloseStart.
    t = d / nf * float(3 * n - k);
    if (k >= 3 * n) ended = true;
    break;
  case phCloseStart:
    --k;
    // The position has already gone down, so the first tick from 75 stands at 74 and turns back by
    // 1/25 of d. The signs of d and t together let the same formulas serve the wheel and the
    // lever, whose d is negative.
    t = -(d / nf * float(3 * n - k));
    if (k < 2 * n) AnimPhase = phCloseFull;
    break;
  case phCloseFull:
    --k;
    t = -d;
    if (k < n) AnimPhase = phCloseEnd;
    break;
  default:
    --k;
    t = -(d / nf * float(k));
    ended = k < 1;
    break;
  }
  AnimStep = INT(k);
  HandleAngle += t;
  // Keeps the angle within one turn: the wheel's 550 degrees end at 190. The lift is summed from
  // the unwrapped steps, so it still counts the whole way.
  if (HandleAngle > kFullTurn) HandleAngle -= kFullTurn;
  if (HandleAngle < 0) HandleAngle += kFullTurn;
  // With the defaults a full opening lifts the wheel by 550 * 0.008 = 4.4, far below the upper
  // limit of 2n = 50. For the lever the sum is kept as well, but ApplyHandle does not use it.
  HandleLift += kLiftPerDegree * t;
  if (HandleLift < 0) HandleLift = 0;
  if (HandleLift > 2.0f * nf) HandleLift = 2.0f * nf;
  if (ended) {
    // The closing steps do not add up to exactly the opening ones (550.88 against 550 degrees with
    // the defaults), and floats round besides. Setting the closed position outright keeps such
    // differences from piling up over many cycles.
    if (AnimPhase == phCloseEnd) HandleAngle = HandleLift = 0, AnimStep = 0;
    AnimPhase = phIdle;
    StopTimer();
  }
  // Comes after the end has been handled, so the last tick shows the exact closed position too.
  ApplyHandle();
}

void CGLValve::ApplyHandle() {
  glview::CGroup* g = HandleGroup;
  if (g == nullptr) return;
  const DWORD look = State.Section.Look;
  // The writes are gathered in one function so that WriteMovingGroup can run them together under
  // the lock the synchronization mode asks for; the render thread then does not see a new angle
  // with an old lift.
  const auto write = [&] {
    g->RotationAngle = HandleAngle;
    g->RotationAxis = glview::TVertex{0, 1, 0};
    if (look == lkHandWheel) g->Translation.y = HandleLift;
    if (look == lkLever) g->RotationCenter.z = kLeverPivot * Space.x;
    g->SetEmpty();
  };
  vi_models::WriteMovingGroup(*this, g, write);
}

// --- The scene --------------------------------------------------------------------------------

void CGLValve::PlaceModel() {
  const DWORD look = State.Section.Look < kLookCount ? State.Section.Look : lkHandWheel;
  const TValveModel& builtIn = kValveModels[look];
  const float s = Space.x;
  // The scale comes first, so it also applies to the move. For look_1 the model goes up by 0.93 *
  // 0.24 = 0.2232 of Space.x, which against the flanges' drop of 0.2 leaves it 0.0232 above the
  // centre.
  glScalef(builtIn.Scale, builtIn.Scale, builtIn.Scale);
  glTranslatef(0, builtIn.Up * s, -builtIn.Back * s);
}

void CGLValve::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    vi_3dcommon::PrepareOpaqueMaterials(
        *this, info, {&OffMaterial, &OnMaterial, &ScrewsMaterial, &HandleMaterial});
    const float s = Space.x, sy = Space.y;
    const float f = s * kFlangeSize;
    // Since f is a third of s, this is 1.5 for a space of any size.
    const float p = s / (2.0f * f);
    const auto list = [&](DWORD& target, DWORD key, const auto& draw) {
      if (target != 0) return;
      bool created = false;
      target = qk_3d::PDisplayListManager->CreateDisplayList(this, key, &created);
      // The manager reports created for a list that is new; a valve that gets a list another one
      // has built takes over its name and compiles nothing. A target of 0 means there is no list
      // to fill.
      if (!created || target == 0) return;
      glNewList(target, GL_COMPILE);
      glFrontFace(GL_CCW);
      draw();
      glEndList();
    };
    // One list serves both states, so texture coordinates are needed as soon as either material
    // has a texture.
    const bool bodyTextured = OffMaterial.IsTexture() != 0 || OnMaterial.IsTexture() != 0;
    list(FlangesList, bodyTextured ? kKeyFlangesTextured : kKeyFlanges, [&] {
      vi_models::RenderFlanges(kUp, kRight, kDown, kLeft, f, bodyTextured ? 1 : 0, sy, p,
                               std::uint32_t(Slices));
    });
    const bool screwsTextured = ScrewsMaterial.IsTexture() != 0;
    list(ScrewsList, screwsTextured ? kKeyScrewsTextured : kKeyScrews, [&] {
      vi_models::RenderScrews(kUp, kRight, kDown, kLeft, f, screwsTextured ? 1 : 0, sy, p,
                              PGroupNode);
    });
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLValve::GLFreeRCResources(glview::CRenderInfo* info) {
  for (glview::CMaterial* m : {&OffMaterial, &OnMaterial, &ScrewsMaterial, &HandleMaterial})
    m->DoneGLTexture(info->Options);
  // The lists go back through the manager instead of being deleted directly, because other valves
  // of the context may still draw with them.
  for (DWORD* list : {&FlangesList, &ScrewsList})
    if (*list != 0) qk_3d::PDisplayListManager->DeleteDisplayList(this, list, false);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLValve::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD mode = info->Options;
  if (!(mode & glview::roSolid)) return;
  if (group == ModelHolder && ModelHolder != nullptr) {
    // The holder has no geometry of its own; its turn in the pass sets the matrix for the model's
    // groups below it.
    PlaceModel();
    return;
  }
  if (group != PGroupNode || PGroupNode == nullptr) return;
  const bool coloured = !(mode & glview::roGeometryOnly);
  if (coloured) glview::GLSetStandardRenderingParameters(mode);
  // A mirrored scene reverses the winding of the faces, so the side to be culled changes as well.
  glCullFace((mode & glview::roMirroredScene) ? GL_FRONT : GL_BACK);
  glEnable(GL_CULL_FACE);
  const bool open = vi_3dcommon::LogicalOutput(*this, State);
  // The flanges pick their material from the logical output at drawing time, while the model's
  // body follows StateMaterial. A geometry-only pass skips materials but still needs the same
  // matrix and lists.
  if (coloured) (open ? OnMaterial : OffMaterial).SetGLMaterial(mode, 0, group->TexturingEnables);
  // Not pushed: the model holder below stands on the same ground.
  glTranslatef(0, -kFlangeDrop * Space.x, 0);
  glview::GLCallList(FlangesList);
  if (coloured) ScrewsMaterial.SetGLMaterial(mode, 0, group->TexturingEnables);
  glview::GLCallList(ScrewsList);
}

void CGLValve::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                     glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group == ModelHolder && ModelHolder != nullptr) {
    PlaceModel();
    return;
  }
  if (group != PGroupNode || PGroupNode == nullptr) return;
  glview::CShadowVolume& v = ShadowVolume;
  *volumes = &v;
  // The same drop as in GLRender, so that the shadow lines up with the flanges and the model's
  // groups below start from the same place.
  glTranslatef(0, -kFlangeDrop * Space.x, 0);
  // The source geometry is built once and kept; the calls after this block run every time, since
  // the matrix and the light may have moved.
  if (!ShadowBuilt) {
    const std::int32_t slices = Slices;
    const float s = Space.x, sy = Space.y;
    const float f = s * kFlangeSize;
    const float p = s / (2.0f * f);
    std::int32_t fv = 0, ft = 0, fe = 0, sv = 0, st = 0, se = 0;
    vi_models::FlangesShadowVolumeInfo(kUp, kRight, kDown, kLeft, slices, &fv, &ft, &fe);
    vi_models::ScrewsShadowVolumeInfo(kUp, kRight, kDown, kLeft, &sv, &st, &se);
    v.AllocateVertices(fv + sv, 1);
    v.AllocateTriangles(ft + st);
    vi_models::FlangesToShadowVolumeSource(kUp, kRight, kDown, kLeft, f, sy, p,
                                           std::uint32_t(slices), &v, 0, 0, 0);
    // The screws follow the flanges in the same arrays, so they start at vertex fv and triangle
    // ft. The counts used for the allocation must come from the same sides and slices as the
    // filling.
    vi_models::ScrewsToShadowVolume(kUp, kRight, kDown, kLeft, f, sy, p, &v, fv, ft, 0);
    v.SetOccluderKind(glview::kOccluderClosed);
    ShadowBuilt = true;
    v.CreateEdgesArray();
  }
  // The vertices are brought to their present place first, because which edges form the silhouette
  // depends on where the faces stand towards the light.
  v.UpdateVerticesFromSourceByActualMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
}

} // namespace vi_valve
