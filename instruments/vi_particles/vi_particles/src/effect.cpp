// The frame of the four particle effect instruments (vi_particles/effect.h):
// construction and reset, the section, the inspector's entries, events and
// method, the output and its animation timer, the colours, and the scene.
#include "vi_particles/effect.h"

#include <cmath>
#include <cstring>

#include "glview/glcolor.h"
#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "qk_3d_/keywords.h"
#include "qk_comp/compiler.h"
#include "qk_expr/engine.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_particles_/vocabulary.h"
#include "views/view.h"

namespace vi_particles {

namespace {

// The signatures and the parameter lists below are matched by index, with State.EventIds as the
// third row: BindEvents fills the ids in this order and DescribeEvents reads them in the same one.
// A new event goes to the same place in both tables, and kLogicalEventCount must grow with it.
const char* const kEventSignatures[vi_3dcommon::kLogicalEventCount] = {
    vi_particles_::procOnBooleanOutput, vi_particles_::procOnBooleanOutputChanged};
const char* const kEventParameters[vi_3dcommon::kLogicalEventCount] = {
    vi_particles_::procdOnBooleanOutput, vi_particles_::procdOnBooleanOutputChanged};
// Offered when the class has a source particle. DescribeProcedures and GetIdOfName pass the
// table's length as a literal 1, so a second entry stays unseen until those two places are changed
// too.
const vi_3dcommon::TMethodEntry kSourceMethods[] = {
    {vi_particles_::procRenderSourceParticle, vi_particles_::procdRenderSourceParticle}};

// A null name matches nothing, so the colour methods treat it as a name other than the class's own
// keyword.
bool SameWord(DWORD nameHigh, const char* name, const char* word) {
  return name != nullptr &&
         rtbase::StrCompare(nameHigh, name, vi_frame::TextHigh(word), word) == 0;
}

bool IsWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

} // namespace

// Two signs count as running: the instrument's own ready flag, or the run-time flag of its
// compiler. The compiler may be absent, hence the null test before its flags are read.
bool InRunMode(const qk_vinst::CInstrument& instrument) {
  return (instrument.StateFlags & qk_vinst::sfReady) != 0 ||
         (instrument.PCompiler != nullptr && (instrument.PCompiler->Flags & qk_expr::efRunTime) != 0);
}

// The test is written as a negated comparison so that a NaN, which fails every comparison, also
// becomes 0. Thus -0.2 gives 0, 0.45 stays 0.45 and 1.7 gives 1.
double UnitInterval(double v) {
  if (!(v >= 0)) return 0.0;
  return v > 1 ? 1.0 : v;
}

// The number is read into a local and reaches gamma, clamped to 0..1, after the semicolon has been
// read. A malformed entry leaves gamma as it was; constRef has no such protection, as ReadReal
// gets it directly.
bool ReadEquGamma(qk_3d::C3DInstrument& instrument, DWORD high, char* err, double& gamma,
                  DWORD& constRef) {
  double v = 1.0;
  if (!(instrument.ReadEqu(high, err) && instrument.ReadReal(high, err, true, v, constRef) &&
        instrument.ReadSemicolon(high, err)))
    return false;
  gamma = UnitInterval(v);
  return true;
}

// Reads one colour block, normal or blinking, up to its end word. The class's own keyword and the
// background word take a colour; another word is passed over and the loop reads on. A colour set
// before a failing entry keeps its new value.
bool ReadColorPair(qk_3d::C3DInstrument& i, DWORD high, char* err,
                   vi_3dcommon::TBackgrounds& b, const char* keyword, DWORD& color,
                   DWORD& blinkColor, bool blink) {
  if (!i.ReadBlockStart(high, err)) return false;
  const char* endWord = blink ? qk_3d_::kwEND_BLINK_COLORS : qk_3d_::kwEND_COLORS;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(i, high, err, word)) return false;
    if (IsWord(word, endWord)) return i.ReadSemicolon(high, err);
    const bool own = IsWord(word, keyword);
    if (!own && !IsWord(word, qk_3d_::kwBACKGROUND)) continue;
    // Four targets from two questions. In a blink block, the class keyword leads to blinkColor and
    // the background word to b.Blink; in a normal block they lead to color and b.Normal.
    DWORD& target = own ? (blink ? blinkColor : color) : (blink ? b.Blink : b.Normal);
    DWORD read = target;
    if (!i.ReadEquColor(high, err, read)) return false;
    // Parsing is done before the lock is taken, so the render thread waits for the assignment
    // alone and a failed read changes nothing.
    vi_3dcommon::TInstrumentLock lock(i);
    target = read;
    // A background is shown at once. The effect's own colour needs no such call here, because
    // GLBuildRCResources takes it from the field when it sets up the engine.
    if (!own) vi_3dcommon::ShowColor(i, b.Current());
  }
}

// Recolours the particles already in both buffers and also the source colour, which later respawns
// use; without the latter, new particles would come out in the old colour. Alpha is left alone,
// since it carries the fading. The callers hold the instrument lock.
void ColorParticles(CParticles& engine, DWORD color) {
  float r = 0, g = 0, b = 0;
  glview::ColorToRGB(color, &r, &g, &b);
  engine.SetParticlesSourceColor(r, g, b);
  engine.SetParticlesColor(r, g, b, glpart::kParticleArray1);
  engine.SetParticlesColor(r, g, b, glpart::kParticleArray2);
}

// Class is bound before the body runs, because InitData takes the default particle and animation
// counts from it.
CEffectInstrument::CEffectInstrument(const TEffectClass& cls) : Class(cls) {
  vi_3dcommon::SetClassDefaults(*this, kEffectSystemMethods, cls.Box, cls.Width, cls.Height);
  Clear3DState(qk_3d::s3AllowsMaterials);
  State.Section.Backgrounds.DefaultNormal = kDefaultBackground;
  State.Section.Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  InitData();
}

// Brings the instrument back to its class defaults. The constructor, Done and ReadSelf all come
// through here, so a new setting that can be read from the section needs its default here too, or
// a second read would inherit the old value.
void CEffectInstrument::InitData() {
  {
    // The render thread draws from the engine under this same lock, so its buffers must not be
    // released without it.
    vi_3dcommon::TInstrumentLock lock(*this);
    Engine.DisposeData();
    EffectColor = kDefaultEffectColor;
    BlinkEffectColor = kDefaultBlinkEffectColor;
  }
  vi_3dcommon::ResetLogical(*this, State);
  // The timer has to be dropped while animating still tells that one is registered; with the flag
  // cleared first, ticks would go on arriving at a reset instrument.
  if (animating) view::ForgetTimer(this);
  animating = fadingOut = false;
  fadeTicks = 0;
  particleCount = Class.DefaultParticles;
  animationSteps = Class.DefaultAnimations;
  renderSource = 0;
  Gamma = 1.0;
  ParticlesConst = AnimationsConst = RenderSourceConst = GammaConst = qk_vinst::kLiteralConst;
}

// The instrument leaves the scene before its engine is emptied, and the base class is closed last,
// when this class's timer and buffers are gone.
void CEffectInstrument::Done() {
  vi_3dcommon::LeaveScene(*this);
  InitData();
  qk_3d::C3DInstrument::Done();
}

// --- The section ------------------------------------------------------------------------------

bool CEffectInstrument::ReadSelf(DWORD high, char* err) {
  // The general instrument's reader is called directly. The reset comes after it and before the
  // section, so that an entry missing from the section ends up with its class default.
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  InitData();
  // Starts from the class's size; what the rectangle holds after the section has been read is what
  // BuildSelf applies.
  view::TRect rect{0, 0, Class.Width, Class.Height};
  if (!vi_3dcommon::ReadValueSection(*this, high, err, State.Section, qk_def::vtBoolean, rect, true,
                                     [&](const char* word, bool& known) {
                                       return ReadOwnEntry(high, err, word, known);
                                     }))
    return false;
  BuildSelf(rect);
  return true;
}

// Gives two answers. The return value says whether reading may go on, known whether the word
// belonged to this class. An unknown word therefore returns true with known false, while a known
// word with bad syntax returns false with known true.
bool CEffectInstrument::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  using namespace vi_particles_;
  known = true;
  if (IsWord(word, kwPARTICLES))
    return ReadEqu(high, err) && ReadCardinal(high, err, true, particleCount, ParticlesConst) &&
           ReadSemicolon(high, err);
  if (IsWord(word, kwANIMATIONS))
    return ReadEqu(high, err) && ReadCardinal(high, err, true, animationSteps, AnimationsConst) &&
           ReadSemicolon(high, err);
  if (IsWord(word, kwTRANSPARENCY_GAMMA_CORRECTION))
    return ReadEquGamma(*this, high, err, Gamma, GammaConst);
  // For a class without a source particle the word falls through and is reported as unknown.
  if (Class.HasSourceParticle && IsWord(word, kwRENDER_SOURCE_PARTICLE))
    return ReadEqu(high, err) && ReadBoolean(high, err, true, renderSource, RenderSourceConst) &&
           ReadSemicolon(high, err);
  if (IsWord(word, qk_3d_::kwCOLORS) || IsWord(word, qk_3d_::kwBLINK_COLORS))
    return ReadColorPair(*this, high, err, State.Section.Backgrounds, Class.ColorKeyword,
                         EffectColor, BlinkEffectColor, IsWord(word, qk_3d_::kwBLINK_COLORS));
  known = false;
  return true;
}

// The run mode is worked out here and stored for the render thread, which loads it in
// GLBuildRCResources without asking the compiler itself.
void CEffectInstrument::BuildSelf(const view::TRect& rect) {
  RunMode.store(InRunMode(*this));
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kEventSignatures, State.EventIds,
                          vi_3dcommon::kLogicalEventCount);
}

// --- The inspector ----------------------------------------------------------------------------

void CEffectInstrument::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  using vi_frame::TextHigh;
  using namespace vi_particles_;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  vi_3dcommon::DescribeValueSection(*this, e, part, State.Section, true, [&] {
    // In these entries the condition before the value compares it with its default: with a gamma
    // of 1.0 it is false, with 0.8 true. The defaults tested here must stay equal to those
    // InitData sets.
    DescribeKeywordEquReal(e, TextHigh(kwTRANSPARENCY_GAMMA_CORRECTION),
                           kwTRANSPARENCY_GAMMA_CORRECTION,
                           TextHigh(kwTRANSPARENCY_GAMMA_CORRECTIONc),
                           kwTRANSPARENCY_GAMMA_CORRECTIONc, Gamma != 1.0, Gamma, GammaConst);
    DescribeKeywordEquCardinal(e, TextHigh(kwPARTICLES), kwPARTICLES, TextHigh(kwPARTICLESc),
                               kwPARTICLESc, particleCount != Class.DefaultParticles,
                               particleCount, ParticlesConst);
    DescribeKeywordEquCardinal(e, TextHigh(kwANIMATIONS), kwANIMATIONS, TextHigh(kwANIMATIONSc),
                               kwANIMATIONSc, animationSteps != Class.DefaultAnimations,
                               animationSteps, AnimationsConst);
    if (Class.HasSourceParticle)
      DescribeKeywordEquBoolean(e, TextHigh(kwRENDER_SOURCE_PARTICLE), kwRENDER_SOURCE_PARTICLE,
                                TextHigh(kwRENDER_SOURCE_PARTICLEc), kwRENDER_SOURCE_PARTICLEc,
                                renderSource != 0, renderSource != 0, RenderSourceConst);
  }, {EffectColor != kDefaultEffectColor, BlinkEffectColor != kDefaultBlinkEffectColor});
  // The effect's own colour joins the entries of the two colour parts. The part decides which
  // colour and which default are paired, so a blinking colour is never compared with the normal
  // default.
  if (part == vi_3dcommon::kPartColors || part == vi_3dcommon::kPartBlinkColors) {
    const bool blink = part == vi_3dcommon::kPartBlinkColors;
    DescribeKeywordEquColor(e, TextHigh(Class.ColorKeyword), Class.ColorKeyword,
                            TextHigh(Class.ColorHint), Class.ColorHint,
                            blink ? BlinkEffectColor : EffectColor,
                            blink ? kDefaultBlinkEffectColor : kDefaultEffectColor);
  }
}

void CEffectInstrument::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kEventSignatures, kEventParameters, State.EventIds,
                              vi_3dcommon::kLogicalEventCount);
  if (Class.HasSourceParticle) vi_3dcommon::DescribeMethods(e, flags, kSourceMethods, 1);
}

// A length of 0 hides the method from name lookup in classes without a source particle, in step
// with DescribeProcedures and Invoke.
DWORD CEffectInstrument::GetIdOfName(DWORD nameHigh, const char* signature, bool strict,
                                     DWORD sigHigh, char* declared) {
  return vi_3dcommon::MethodIdOf(*this, kSourceMethods, Class.HasSourceParticle ? 1 : 0, nameHigh,
                                 signature, strict, sigHigh, declared);
}

// Inherited methods are tried first and their own answer is passed on. What remains can be the
// source particle method; another id returns false and changes nothing.
bool CEffectInstrument::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                               DWORD errHigh, char* errText) {
  bool answer = false;
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  PushStackFrame(false);
  const bool own = Class.HasSourceParticle && methodId == kRenderSourceMethod;
  // The new flag takes effect at the next tick.
  if (own) renderSource = arguments != nullptr && arguments[0].Boolean != 0 ? 1 : 0;
  PopStackFrame();
  return own;
}

// --- The output and its animation -------------------------------------------------------------

bool CEffectInstrument::NeedsTiming() {
  // Output and blink expressions are evaluated in Action, so having either one is enough to ask
  // for timing.
  return qk_3d::C3DInstrument::NeedsTiming() || State.Section.ValueExpr != nullptr ||
         State.Section.BlinkExpr != nullptr;
}

void CEffectInstrument::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  qk_def::TValue v{};
  // The value starts as false. An instrument without an output expression thus hands false to
  // SwitchAnimation below, if its class is switched from here.
  qk_def::SetValueBoolean(&v, 0);
  if (State.Section.ValueExpr != nullptr) {
    vi_3dcommon::Evaluate(*this, State.Section.ValueExpr, qk_def::vtBoolean, v);
    SetOutput(v, true, true, true);
  }
  // Classes with SwitchedBySetOutput have already been switched inside SetOutput; the others are
  // switched here.
  if (!Class.SwitchedBySetOutput) SwitchAnimation(v);
  qk_def::DoneValue(&v);
  vi_3dcommon::EvaluateBlink(*this, State.Section.BlinkExpr, State.Section.BlinkRate);
}

// Values that are not boolean are dropped before they reach the output or the animation. The
// unnamed third argument has no effect in this class.
void CEffectInstrument::SetOutput(qk_def::TValue& value, bool writeElement, bool,
                                  bool fireEvents) {
  if (value.Type != qk_def::vtBoolean) return;
  vi_3dcommon::LogicalSetOutput(*this, State, value, writeElement, fireEvents);
  if (Class.SwitchedBySetOutput) SwitchAnimation(value);
}

// Moves between three states: stopped, running and fading out. Switching off does not stop the
// timer; it starts the fade, and ReceiveEvent stops the timer when the fade has lasted long
// enough. Repeating a state is harmless: a second off does not restart the fade count, and a
// second on does not register another timer.
void CEffectInstrument::SwitchAnimation(const qk_def::TValue& value) {
  const bool on = value.Type == qk_def::vtBoolean && value.Boolean != 0;
  if (on) {
    if (!animating) {
      view::RegisterTimer(this, TimerPeriod());
      animating = true;
    }
    // Switched on again during the fade, the effect carries on with the timer it still has. The
    // count is cleared so that the next fade gets its full length.
    if (fadingOut) {
      fadingOut = false;
      fadeTicks = 0;
    }
  } else if (animating) {
    fadingOut = true;
  }
}

void CEffectInstrument::InstrumentSetValue(const qk_def::TValue& value, bool setOutput,
                                           bool callReceivers, bool callEvents) {
  // SetOutput takes a value it may change, and the caller's is constant, so a copy is passed and
  // released at the end.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents);
  // Needed for classes that SetOutput does not switch. For the others it repeats the state just
  // set, which changes nothing.
  SwitchAnimation(copy);
  qk_def::DoneValue(&copy);
}

void CEffectInstrument::InstrumentGetValue(qk_def::TValue* out) {
  if (out != nullptr)
    qk_def::SetValueBoolean(out, vi_3dcommon::LogicalOutput(*this, State) ? 1 : 0);
}

void CEffectInstrument::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == kTimerEvent) {
    bool stepped = false;
    {
      // The lock covers the step and the copy together, so the render thread sees array 2 either
      // before or after a whole step. Array 1 is the working buffer, array 2 the one GLRender
      // draws.
      vi_3dcommon::TInstrumentLock lock(*this);
      if (!Engine.Empty()) {
        StepEngine();
        Engine.CopyParticles(glpart::kParticleArray1, glpart::kParticleArray2);
        stepped = true;
      }
    }
    // Ticks without an engine count nothing: the timer runs on until the
    // engine is there again.
    if (stepped && fadingOut && ++fadeTicks > FadeTickLimit()) {
      view::ForgetTimer(this);
      animating = fadingOut = false;
      fadeTicks = 0;
    }
    InvalidateView();
  }
  // The base class receives the event in any case, including timer ticks handled above.
  qk_3d::C3DInstrument::ReceiveEvent(event);
}

// --- Colours ----------------------------------------------------------------------------------

void CEffectInstrument::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                           DWORD color) {
  // Names other than the class's colour keyword are left to the shared background colours.
  if (!SameWord(nameHigh, colorName, Class.ColorKeyword)) {
    vi_3dcommon::SetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink, color);
    return;
  }
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    (blink ? BlinkEffectColor : EffectColor) = color;
    ColorParticles(Engine, color);
  }
  InvalidateView();
}

DWORD CEffectInstrument::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  if (!SameWord(nameHigh, colorName, Class.ColorKeyword))
    return vi_3dcommon::GetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink);
  vi_3dcommon::TInstrumentLock lock(*this);
  return blink ? BlinkEffectColor : EffectColor;
}

// The particles change colour under the lock, which is released before the background blinks.
void CEffectInstrument::Blink(bool on) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    ColorParticles(Engine, on ? BlinkEffectColor : EffectColor);
  }
  vi_3dcommon::Blink(*this, State.Section.Backgrounds, on);
}

// --- The scene (render thread) ----------------------------------------------------------------

glview::CGroup* CEffectInstrument::CreateGroup() {
  glview::CGroup* g = qk_3d::C3DInstrument::CreateGroup();
  if (g != nullptr) {
    // Bit 0 is the first texture unit. The enables are replaced, while the present mask keeps the
    // bits the base class may have set.
    g->TexturingEnables = 1u;
    g->TexturesPresent |= 1u;
  }
  return g;
}

void CEffectInstrument::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // The null test matters because two null pointers would compare as equal.
  if (group == PGroupNode && PGroupNode != nullptr) {
    vi_3dcommon::TInstrumentLock lock(*this);
    // An engine that still has particles is kept, so building the resources again does not restart
    // a running effect.
    if (Engine.Empty()) {
      glview::TRGBA color{0, 0, 0, glpart::colorParticle[3]};
      glview::ColorToRGB(EffectColor, &color.r, &color.g, &color.b);
      // Must come before the set-up: LoadTextures hands the manager to each material it loads.
      Engine.SetTextureManager(GetPTextureManager());
      SetUpEngine(color);
    }
    // While edited the effect is shown fully developed.
    if (!RunMode.load()) PreRunEngine();
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

// Leaves the engine empty, which GLBuildRCResources takes as its cue to set it up anew. Until then
// timer ticks neither step nor count towards the fade, and GLRender draws nothing.
void CEffectInstrument::GLFreeRCResources(glview::CRenderInfo* info) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    Engine.DisposeData();
  }
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CEffectInstrument::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group != PGroupNode || PGroupNode == nullptr || !DrawsInPass(info->Options)) return;
  glview::GLSetStandardRenderingParameters(info->Options);
  vi_3dcommon::TInstrumentLock lock(*this);
  // Array 2 holds the last completed step. The engine may be empty between freeing and rebuilding,
  // hence the test.
  if (!Engine.Empty()) Engine.GLRenderParticles(*info, glpart::kParticleArray2, PGroupNode);
}

} // namespace vi_particles
