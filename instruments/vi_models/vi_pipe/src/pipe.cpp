// gl_pipe and gl_vertical_pipe (vi_pipe/pipe.h): the flow (entries, timer,
// frame keys, textures), construction and reset, the section, the value
// road (the LED's logical output), and the scene: the frame lists of the
// textured tube or the one list of the plain tube, the pass that draws the
// present frame and the shadow source. L is the space's half extent along
// the pipe.
#include "vi_pipe/pipe.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "glview/glcalls.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_err/record.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_models/library.h"
#include "vi_models/materials.h"
#include "vi_models_/vocabulary.h"
#include "views/vcore.h"
#include "views/view.h"

namespace vi_pipe {

namespace {

// The position in this table is shared: BindEvents fills State.EventIds in this order, and
// DescribeEvents takes the names, the parameter texts below and those ids by the same position. A
// new event therefore goes into both tables at the same place.
const char* const kPipeEvents[vi_3dcommon::kLogicalEventCount] = {
    vi_models_::procOnBooleanOutput, vi_models_::procOnBooleanOutputChanged};
const char* const kPipeEventParameters[vi_3dcommon::kLogicalEventCount] = {
    vi_models_::procdOnBooleanOutput, vi_models_::procdOnBooleanOutputChanged};
constexpr DWORD kPipeSystemMethods = 11157;
constexpr INT kPipeMinSize = 8;
constexpr INT kPipeMaxSize = 0x7FFFFFFF;
// The default space's half extents: 60 along the pipe, 20 across.
constexpr glview::TVertex kPipeSpace{30.0f, 10.0f, 10.0f};
constexpr glview::TVertex kVerticalPipeSpace{10.0f, 30.0f, 10.0f};
constexpr std::uint32_t kPictureErrorHigh = 255;

int gPipeInitRuns = 0;

// The same order as the choices in ReadFlowEntry, because DescribeFlow passes the number stored in
// flow.Look together with these words.
QK_RECORD(PipeLookWords, "animated;static");
// The same order as the choices in ReadFlowSection and the factors in kPipeFactors, so one number
// means the same thickness to the reader, the inspector and the tube.
QK_RECORD(ThicknessWords, "thin;medium;thick");

// The palette pages: thumbnail 0 the static look, 1 the animated one, both
// thick.
const DWORD kPipePictures[] = {262, 265};
const DWORD kVerticalPipePictures[] = {266, 267};
// The cast is unchecked and holds because both palette tables that use this setter make a CGLPipe:
// the upright pipe is the same class with Vertical set.
void SetPipeVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  auto* pipe = static_cast<CGLPipe*>(instrument);
  pipe->Flow.Look = index == 0 ? lkStatic : lkAnimated;
  pipe->Thickness = thThick;
}
const vi_3dcommon::TPaletteTable kPipePalette = {
    vi_models::kwGL_PIPE,          2,           kPipePictures, 100, 100,
    &vi_models::HThisDLLInstance, vi_models_::resJPEGBINARY, SetPipeVariant};
const vi_3dcommon::TPaletteTable kVerticalPipePalette = {
    vi_models::kwGL_VERTICAL_PIPE, 2,           kVerticalPipePictures, 100, 100,
    &vi_models::HThisDLLInstance, vi_models_::resJPEGBINARY, SetPipeVariant};

// The profile of a thickness: the tube's factor f.
constexpr float kPipeFactors[3] = {8.0f, 5.0f, 2.9f};

struct TTube {
  float R; // ring radius
  float K; // cross-section scale
  float L; // half length
};

// Works out to a drawn radius R * K of 19 / (f - 1), so a larger factor gives a thinner tube: f =
// 8 gives about 2.7, f = 5 gives 4.75 and f = 2.9 gives 10, the half extent across the default
// space. The factor must stay above 1, or q would be zero or negative.
TTube TubeOf(const glview::TVertex& space, DWORD thickness, bool vertical) {
  // A thickness past the last one is drawn thick, which keeps the index inside the table.
  const float f = kPipeFactors[thickness <= thThick ? thickness : thThick];
  TTube t{};
  t.R = 20.0f / f;
  const float q = (f - 1.0f) * t.R;
  t.K = (20.0f / q) * 0.95f;
  t.L = vertical ? space.y : space.x;
  return t;
}

// The local z axis onto the pipe's axis, the cross-section scaled.
void TurnOntoAxis(const TTube& t, bool vertical) {
  // The turn takes local +z to the scene's -y when vertical and to +x when horizontal, so the
  // ring's first end, at z = L, lies at the bottom or at the right.
  if (vertical)
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  else
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  // Issued after the rotation, the scale acts on the vertices first, in the tube's own axes. Local
  // z keeps the factor 1, so the length stays exactly L on both sides.
  glScalef(t.K, t.K, 1.0f);
}

} // namespace

// Replaces the whole record, the running state (FrameIndex, TimerOn) along with the section's
// entries. The view's timer itself is not touched here.
void ResetFlow(TFlow& flow) {
  flow = TFlow{};
}

// Two answers come back: the result is false when reading failed, and known tells whether the word
// was one of the flow's. A true result with known false means nothing was consumed, and the caller
// must deal with the word itself.
bool ReadFlowEntry(qk_3d::C3DInstrument& in, DWORD high, char* err, const char* word, TFlow& flow,
                   bool& known) {
  known = true;
  if (std::strcmp(word, qk_3d_::kwLOOK) == 0)
    return vi_3dcommon::ReadEquChoice(in, high, err, {"animated", "static"}, flow.Look, true);
  if (std::strcmp(word, vi_models_::kwTIME_STEP) == 0) {
    double seconds = 0.0;
    if (!in.ReadEqu(high, err) || !in.ReadReal(high, err, true, seconds, flow.TimeStepConst))
      return false;
    // The section gives seconds and the timer wants milliseconds, rounded to the nearest: 0.25
    // becomes 250. The sign is dropped, and a value too large for a DWORD becomes the largest one.
    flow.TimeStep = TimeStepMs(seconds);
    return in.ReadSemicolon(high, err);
  }
  if (std::strcmp(word, vi_models_::kwANIMATIONS) == 0) {
    DWORD count = 0;
    if (!in.ReadEqu(high, err) ||
        !in.ReadCardinal(high, err, true, count, flow.AnimationCountConst))
      return false;
    // Brings the count into 1..kMaxAnimations. The lower bound matters: ReadFlowSection subtracts
    // 1 from it and BuildFrameLists divides by it.
    flow.AnimationCount = AnimationCountOf(count);
    return in.ReadSemicolon(high, err);
  }
  if (std::strcmp(word, vi_models_::kwY_TEX_REPEAT) == 0) {
    double repeat = 0.0;
    if (!in.ReadEqu(high, err) || !in.ReadReal(high, err, true, repeat, flow.YTexRepeatConst))
      return false;
    // A repeat of zero stands for the default, since it would stretch a single texture row along
    // the whole pipe.
    flow.YTexRepeat = repeat == 0.0 ? kDefaultYTexRepeat : repeat;
    return in.ReadSemicolon(high, err);
  }
  known = false;
  return true;
}

// The condition passed with an entry says whether it differs from its default, so the comparisons
// here must follow the defaults a reset gives. A null thickness leaves that entry out, as CGLPipe
// does.
void DescribeFlow(qk_3d::C3DInstrument& in, qk_desc::CPropertiesEnumerator* e, const TFlow& flow,
                  const DWORD* thickness, DWORD defaultThickness) {
  using vi_frame::TextHigh;
  in.DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                                  TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc,
                                  flow.Look != lkAnimated, flow.Look, qk_err::High(PipeLookWords),
                                  PipeLookWords);
  if (thickness != nullptr)
    in.DescribeKeywordEquIdentifier(e, TextHigh(vi_models_::kwTHICKNESS), vi_models_::kwTHICKNESS,
                                    TextHigh(vi_models_::kwTHICKNESSc), vi_models_::kwTHICKNESSc,
                                    *thickness != defaultThickness, *thickness,
                                    qk_err::High(ThicknessWords), ThicknessWords);
  in.DescribeKeywordEquCardinal(e, TextHigh(vi_models_::kwANIMATIONS), vi_models_::kwANIMATIONS,
                                TextHigh(vi_models_::kwANIMATIONSc), vi_models_::kwANIMATIONSc,
                                flow.AnimationCount != kDefaultAnimations, flow.AnimationCount,
                                flow.AnimationCountConst);
  in.DescribeKeywordEquTimeMS(e, TextHigh(vi_models_::kwTIME_STEP), vi_models_::kwTIME_STEP,
                              TextHigh(vi_models_::kwTIME_STEPc), vi_models_::kwTIME_STEPc,
                              flow.TimeStep != kDefaultTimeStep, flow.TimeStep, flow.TimeStepConst);
  in.DescribeKeywordEquReal(e, TextHigh(vi_models_::kwY_TEX_REPEAT), vi_models_::kwY_TEX_REPEAT,
                            TextHigh(vi_models_::kwY_TEX_REPEATc), vi_models_::kwY_TEX_REPEATc,
                            flow.YTexRepeat != kDefaultYTexRepeat, flow.YTexRepeat,
                            flow.YTexRepeatConst);
}

// Called after each output change, also when the output stays the same, so TimerOn keeps a second
// true from registering the timer again. A static look returns first and never gets a timer from
// here.
void UpdateFlowTimer(qk_3d::C3DInstrument& in, TFlow& flow, bool value) {
  if (flow.Look == lkStatic) return;
  if (!value) {
    view::ForgetTimer(&in);
    flow.TimerOn = false;
    return;
  }
  if (!flow.TimerOn) view::RegisterTimer(&in, flow.TimeStep);
  flow.TimerOn = true;
}

// One timer tick moves one frame on and wraps: with four frames the index runs 0, 1, 2, 3, 0. The
// comparison is >=, so an index beyond the count also returns to 0.
void AdvanceFlow(qk_3d::C3DInstrument& in, TFlow& flow) {
  const DWORD next = flow.FrameIndex + 1;
  flow.FrameIndex = next >= flow.AnimationCount ? 0 : next;
  in.InvalidateView();
}

void LoadFlowTextures(qk_3d::C3DInstrument& in, const TFlow& flow, glview::CMaterial& off,
                      glview::CMaterial& on, bool rootOptions) {
  // A ready instrument gets the flow texture on its "on" material only, so its "off" state is
  // drawn in a plain material. Before that, both materials receive the arrows texture, which shows
  // the direction whatever the output is.
  const bool running = (in.StateFlags & qk_vinst::sfReady) != 0;
  const DWORD id = running ? kFlowTexture : kFlowArrowsTexture;
  // The error text goes into a local buffer and is dropped with it, so a failed load does not stop
  // the instrument.
  const auto load = [&](glview::CMaterial& m) {
    char text[kPictureErrorHigh + 1] = "";
    // A texture that does not load leaves the pipe plain.
    m.LoadImageFromResource(kPictureErrorHigh, text, 0, 1.0, vi_models::HThisDLLInstance,
                            qk_err::High(vi_models_::resJPEGBINARY), vi_models_::resJPEGBINARY, id);
  };
  // A texture the section has already given to the material is kept; the built-in picture just
  // fills the gap. A static look loads nothing.
  if (flow.Look == lkAnimated && !on.IsTexture()) load(on);
  if (flow.Look == lkAnimated && !off.IsTexture() && !running) load(off);
  if (rootOptions && in.PGroupNode != nullptr) in.PGroupNode->OptionsBits |= kPipeRootOptions;
}

qk_vinst::CInstrument* MakeGLPipe() {
  return new (std::nothrow) CGLPipe;
}

// The constructor sets up the horizontal pipe, so everything that depends on the direction is
// replaced here: width and height change places, and both the default and the present space become
// the upright one. Returns null when memory runs out.
qk_vinst::CInstrument* MakeGLVerticalPipe() {
  auto* pipe = new (std::nothrow) CGLPipe;
  if (pipe == nullptr) return nullptr;
  pipe->Vertical = true;
  pipe->Rect.w = kPipeWidth;
  pipe->Rect.h = kPipeLength;
  pipe->DefaultSpace = kVerticalPipeSpace;
  pipe->Space = kVerticalPipeSpace;
  return pipe;
}

qk_pal::CAbstractPaletteNode* MakeGLPipePalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kPipePalette, x, y, width, height);
}

qk_pal::CAbstractPaletteNode* MakeGLVerticalPipePalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kVerticalPipePalette, x, y, width, height);
}

void Init_() {
  // The counter lets the registration below happen on the first call alone; later calls return
  // here.
  if (!vi_frame::FirstRun(gPipeInitRuns)) return;
  vi_models::StartClassModule(vi_models::EModuleOrder::Tube);
}

CGLPipe::CGLPipe() {
  vi_3dcommon::SetClassDefaults(*this, kPipeSystemMethods, kPipeSpace, kPipeLength, kPipeWidth);
  State.Section.Backgrounds.DefaultNormal = 0x000000;
  State.Section.Backgrounds.DefaultBlink = 0xFFFFFF;
  ResetPipe();
}

// Shared by the constructor, the section reader and Done. It restores values and materials but
// leaves the frame lists alone, since those belong to the render context and are released in
// GLFreeRCResources.
void CGLPipe::ResetPipe() {
  vi_3dcommon::ResetLogical(*this, State);
  ResetFlow(Flow);
  Thickness = DefaultThickness;
  vi_models::ResetFittingMaterial(OffMaterial, "off", vi_models::TFittingMaterial::Off);
  vi_models::ResetFittingMaterial(OnMaterial, "on", vi_models::TFittingMaterial::On);
}

// The "on" material alone decides, so an animated look whose texture is missing falls back to the
// plain tube with one list. The const_cast is there to call IsTexture from a const method.
bool CGLPipe::Animated() const {
  return Flow.Look == lkAnimated && const_cast<glview::CMaterial&>(OnMaterial).IsTexture();
}

void CGLPipe::Done() {
  vi_3dcommon::LeaveScene(*this);
  // TimerOn has to be read before ResetPipe, which replaces the flow record and with it the
  // knowledge that a timer is registered.
  if (Flow.TimerOn) view::ForgetTimer(this);
  ResetPipe();
  OffMaterial.DisposeData(0);
  OnMaterial.DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLPipe::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kPipeMinSize, kPipeMinSize};
  maximum = {kPipeMaxSize, kPipeMaxSize};
  return true;
}

// A value or a blink expression has to be evaluated again as time passes, so either is enough to
// ask for timing even when the base class needs none.
bool CGLPipe::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || State.Section.ValueExpr != nullptr ||
         State.Section.BlinkExpr != nullptr;
}

bool CGLPipe::ReadSelf(DWORD high, char* err) {
  return ReadFlowSection(high, err, view::TRect{0, 0, kPipeLength, kPipeWidth}, false);
}

bool CGLPipe::ReadFlowSection(DWORD high, char* err, const view::TRect& defaultRect,
                              bool thicknessEntry) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // The reset comes before the entries are read, so one the section leaves out has its default and
  // nothing remains from an earlier reading.
  ResetPipe();
  view::TRect rect = defaultRect;
  // With thicknessEntry false the word "thickness" falls through to ReadFlowEntry, which does not
  // know it and leaves it to ReadValueSection.
  const auto own = [&](const char* word, bool& known) {
    if (thicknessEntry && std::strcmp(word, vi_models_::kwTHICKNESS) == 0) {
      known = true;
      return vi_3dcommon::ReadEquChoice(*this, high, err, {"thin", "medium", "thick"}, Thickness,
                                        true);
    }
    return ReadFlowEntry(*this, high, err, word, Flow, known);
  };
  if (!vi_3dcommon::ReadValueSection(*this, high, err, State.Section, qk_def::vtBoolean, rect,
                                     false, own))
    return false;
  // Starts on the last frame so that the first tick wraps to frame 0. The count is at least 1
  // here, so the subtraction cannot wrap below zero.
  Flow.FrameIndex = Flow.AnimationCount - 1;
  SetRectAndBindEvents(rect);
  return true;
}

void CGLPipe::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  LoadFlowTextures(*this, Flow, OffMaterial, OnMaterial, true);
  qk_3d::C3DInstrument::ReadFinalized();
}

void CGLPipe::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kPipeEvents, State.EventIds, vi_3dcommon::kLogicalEventCount);
}

void CGLPipe::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The base class describes the instrument's own part and the 3D parts past kFirst3DPart; the
  // value section is then offered every part and picks its own.
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  vi_3dcommon::DescribeValueSection(*this, e, part, State.Section, false,
                                    [&] { DescribeFlow(*this, e, Flow, nullptr, thThick); });
}

void CGLPipe::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kPipeEvents, kPipeEventParameters, State.EventIds,
                              vi_3dcommon::kLogicalEventCount);
}

void CGLPipe::ReceiveEvent(vcore::TEvent* event) {
  // Any timer event counts as a flow tick. The event still goes on to the base class afterwards.
  if (event != nullptr && event->Kind == vcore::evTimer) AdvanceFlow(*this, Flow);
  qk_3d::C3DInstrument::ReceiveEvent(event);
}

void CGLPipe::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                 bool callEvents) {
  // SetOutput takes a value it may change, while the caller's is const, so a copy is passed and
  // ended with DoneValue after the call.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&copy);
}

void CGLPipe::InstrumentGetValue(qk_def::TValue* out) {
  if (out != nullptr)
    qk_def::SetValueBoolean(out, vi_3dcommon::LogicalOutput(*this, State) ? 1 : 0);
}

void CGLPipe::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_3dcommon::SetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLPipe::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLPipe::Blink(bool on) {
  vi_3dcommon::Blink(*this, State.Section.Backgrounds, on);
}

void CGLPipe::Action(DWORD reasons) {
  vi_3dcommon::LogicalAction(*this, State, reasons,
                             [&](qk_def::TValue& v) { SetOutput(v, true, true, true); });
}

// The third parameter, callReceivers, is accepted but has no effect here.
void CGLPipe::SetOutput(qk_def::TValue& value, bool writeElement, bool, bool callEvents) {
  vi_3dcommon::LogicalSetOutput(*this, State, value, writeElement, callEvents);
  // Reads the output back rather than using value, so the timer follows the state the instrument
  // really holds after the call.
  UpdateFlowTimer(vi_3dcommon::LogicalOutput(*this, State));
}

void CGLPipe::UpdateFlowTimer(bool value) {
  // The qualified name is needed: inside the class, the member of the same name hides the free
  // function.
  vi_pipe::UpdateFlowTimer(*this, Flow, value);
}

glview::CMaterial* CGLPipe::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&OffMaterial, &OnMaterial});
}

qk_3dm::CMaterialInfo* CGLPipe::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&OffMaterial, &OnMaterial});
}

// --- The scene -------------------------------------------------------------------

void CGLPipe::BuildFrameLists(glview::CRenderInfo* info, DWORD staticKey,
                              const std::function<void(bool, float)>& draw) {
  // The materials are prepared before Animated is asked, as that answer rests on the "on"
  // material's texture and fixes the number of lists.
  vi_3dcommon::PrepareOpaqueMaterials(*this, info, {&OffMaterial, &OnMaterial});
  const bool animated = Animated();
  const DWORD frames = animated ? Flow.AnimationCount : 1;
  // Every frame's key must fit, or the instrument draws lists of its own.
  bool own = false;
  // One frame that does not pack makes the whole set the instrument's own, so the single flag
  // Lists.Own is enough when freeing. Example: horizontal at thickness 0, frame 20 has the code 3
  // * 20 + 3 = 63 and fits, frame 21 has 66 and does not, so 22 frames get lists of their own.
  if (animated)
    for (DWORD i = 0; i < frames && !own; ++i)
      own = !FrameKey(i, Thickness, Vertical, Flow.YTexRepeat).has_value();
  Lists.Own = own;
  Lists.Ids.assign(frames, 0);
  // The plain tube has one list, so the index left at the last frame by the reader is brought back
  // to it.
  if (!animated) Flow.FrameIndex = 0;
  for (DWORD i = 0; i < frames; ++i) {
    bool build = true;
    DWORD id = 0;
    if (own) {
      id = glGenLists(1);
    } else {
      // The key can be dereferenced without a check because own is false only when the loop above
      // found a key for every frame.
      const DWORD key = animated ? *FrameKey(i, Thickness, Vertical, Flow.YTexRepeat) : staticKey;
      id = qk_3d::PDisplayListManager->CreateDisplayList(this, key, &build);
    }
    Lists.Ids[i] = id;
    // With build false the manager already holds a list under this key, compiled before, and it is
    // used as it stands. An id of 0 means no list was obtained; it stays in Ids and is skipped
    // when freeing.
    if (!build || id == 0) continue;
    glNewList(id, GL_COMPILE);
    // The start moves by an equal share per frame: four frames begin at 0, 0.25, 0.5 and 0.75. The
    // next step would be 1, which looks like 0 in a repeating texture, so the loop has no jump.
    draw(animated, float(i) / float(frames));
    glEndList();
  }
}

void CGLPipe::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // Filled Ids mean the lists exist, so a repeated call builds nothing until GLFreeRCResources has
  // emptied them. The base class is called for any group, below.
  if (group == PGroupNode && PGroupNode != nullptr && Lists.Ids.empty()) {
    const TTube t = TubeOf(Space, Thickness, Vertical);
    const std::int32_t n = Slices;
    BuildFrameLists(info, StaticKey(Thickness, Vertical), [&](bool animated, float start) {
      if (!animated) glFrontFace(GL_CCW);
      // These matrix calls are compiled into the list, so drawing it turns the tube and then
      // restores the caller's matrix.
      glPushMatrix();
      TurnOntoAxis(t, Vertical);
      // The texture window keeps its length and slides: with a repeat of 2, the second of four
      // frames covers 0.25 to 2.25.
      if (animated)
        glview::GLTexturedRing(t.R, t.L, t.R, -t.L, n, 1, start, start + float(Flow.YTexRepeat),
                               1.0f);
      else
        glview::GLRing(t.R, t.L, t.R, -t.L, n, 1);
      glPopMatrix();
    });
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLPipe::GLFreeRCResources(glview::CRenderInfo* info) {
  // Lists.Own decides who deletes: lists from glGenLists go back to OpenGL, shared ones to the
  // manager, since another instrument may still draw them. Ids must end up empty, or the next
  // build would be skipped.
  for (DWORD& id : Lists.Ids) {
    if (id == 0) continue;
    if (Lists.Own)
      glDeleteLists(id, 1);
    else
      qk_3d::PDisplayListManager->DeleteDisplayList(this, &id, false);
    id = 0;
  }
  Lists.Ids.clear();
  Lists.Own = false;
  OffMaterial.DoneGLTexture(info->Options);
  OnMaterial.DoneGLTexture(info->Options);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLPipe::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode || !(options & glview::roSolid)) return;
  // The glPopMatrix at the end belongs to the pass begun here, so no return may be added between
  // the two.
  const bool coloured = vi_3dcommon::BeginScaledPass(options, 1.0f);
  const bool on = vi_3dcommon::LogicalOutput(*this, State);
  // A pass without colours needs just the shape, so no material is set. Otherwise the output picks
  // the material, while the frame shown stays where the timer left it.
  if (coloured) (on ? OnMaterial : OffMaterial).SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(FrameList(Lists, Flow.FrameIndex));
  glPopMatrix();
}

void CGLPipe::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                    glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  const TTube t = TubeOf(Space, Thickness, Vertical);
  // The source is built once, in the tube's local axes and with the same ring measures as the
  // drawn lists. The counts from RingShadowVolumeInfo size the arrays before the ring is written
  // into them.
  if (!ShadowBuilt) {
    std::int32_t vertices = 0, triangles = 0, edges = 0;
    glview::RingShadowVolumeInfo(Slices, glview::kOccluderClosed, &vertices, &triangles, &edges);
    v.AllocateVertices(vertices, 1);
    v.AllocateTriangles(triangles);
    glview::RingToShadowVolumeSource(t.R, t.L, t.R, -t.L, Slices, &v, glview::kOccluderClosed, 0, 0,
                                     0);
    v.SetOccluderKind(glview::kOccluderClosed);
    ShadowBuilt = true;
    v.CreateEdgesArray();
  }
  // Done at each call, because the current matrix may have changed. The turn must be the one used
  // in the lists, or the shadow would part from the tube.
  glPushMatrix();
  TurnOntoAxis(t, Vertical);
  v.UpdateVerticesFromSourceByActualMatrix();
  glPopMatrix();
  // The light is set after the vertices are placed and before FindValidEdges, which needs both.
  // The caller receives a pointer to the instrument's own volume, not a new one.
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_pipe
