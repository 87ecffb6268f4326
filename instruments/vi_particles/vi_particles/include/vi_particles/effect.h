// The frame the four particle effect instruments share (gl_smoke, gl_fire,
// gl_sparkle, gl_blast): a boolean output (the "expression" or element =
// expression entry) with the "OnOutput#l" and "OnOutputChanged#l" events,
// a blink condition, the colour pair of the "colors" and "blink_colors"
// blocks (a background and the effect's colour), and an animation timer
// that runs while the output is true and, when it turns false, lets the
// effect die out over a number of ticks before it stops. Each class says
// what differs in its TEffectClass and in the four engine operations it
// overrides (set-up, tick, editor pre-run, fade-out limit).
//
// States: idle (no timer) -> running (output true, timer registered) ->
// fading out (output false; steps with fadeOut so no new particle shows)
// -> idle when the ticks counted while fading exceed the class's limit. A
// true output while fading returns to running without a restart.
//
// Ownership: the instrument owns its expressions (TLogicalState) and its
// engine. Threads: the section, activation, events, colours and timer
// ticks on the GUI thread; the engine's set-up, pre-run, disposal and
// drawing on the render thread. The instrument's lock CS guards the colour
// pairs, the output and the engine's buffers: each set-up, tick (step and
// copy into the display buffer), disposal and drawing holds it, never an
// event procedure. Errors: the section's messages end reading; a failed
// evaluation or event procedure is a run-time error with the instrument's
// name.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "glview/glmath.h"
#include "glview/renderinfo.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/logical.h"
#include "vi_3dcommon/palette.h"
#include "vi_particles/engine.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_particles {

using qk::DWORD;
using qk::INT;

// The timer of the effects: its ticks arrive as view::RegisterTimer's.
inline constexpr DWORD kTimerEvent = 0x8000;
// The default colour pairs {background, effect}.
inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultEffectColor = 0xBFBFBF;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;
inline constexpr DWORD kDefaultBlinkEffectColor = 0x0000FF;
// The largest particle and step counts an effect animates, and the most
// steps its editor's pre-run takes (the section's counts are unlimited).
inline constexpr DWORD kMaxParticles = 2048;
inline constexpr DWORD kMaxSteps = 1000;
inline constexpr DWORD kMaxPreRunSteps = 4096;
// The methods of the instrument base every effect offers.
inline constexpr DWORD kEffectSystemMethods = 0x2B95;
// The own method of gl_smoke and gl_fire ("RenderSourceParticle#l").
inline constexpr DWORD kRenderSourceMethod = 0;

// What tells one effect class from the others.
struct TEffectClass {
  const char* ClassName;
  const char* ColorKeyword;  // the effect's entry of the colour blocks
  const char* ColorHint;
  DWORD DefaultParticles;
  DWORD DefaultAnimations;
  bool HasSourceParticle;  // "render_source_particle" and its method
  glview::TVertex Box;     // the space the effect fills (half extents)
  INT Width, Height;       // the default rectangle
  DWORD PeriodMs[2];       // the timer period of look_1 and look_2
  // The output's setter switches the animation (the fire); otherwise the
  // activation does, whether or not there is an output expression.
  bool SwitchedBySetOutput;
  vi_3dcommon::TPaletteTable Palette;
};

class CEffectInstrument : public qk_3d::C3DInstrument {
public:
  explicit CEffectInstrument(const TEffectClass& cls);

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callEvents) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  glview::CGroup* CreateGroup() override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;

  // A true value starts the timer (or ends a fade-out), a false one starts
  // the fade-out of a running effect.
  virtual void SwitchAnimation(const qk_def::TValue& value);
  // The output: events (fireEvents), the output under the lock, the
  // element (writeElement), the view.
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool extra, bool fireEvents);
  virtual void BuildSelf(const view::TRect& rect);

  // The class's engine work, each called with the lock held: the set-up
  // of the look with the colour, one tick on the simulation buffer, the
  // editor's pre-run on the display buffer, and the ticks a fade-out
  // lasts (the timer stops when more have been counted).
  virtual void SetUpEngine(glview::TRGBA color) = 0;
  virtual void StepEngine() = 0;
  virtual void PreRunEngine() = 0;
  virtual DWORD FadeTickLimit() const = 0;

  void InitData();
  // Whether the pass draws particles: blended without depth writes, and
  // neither a selection pass nor the one that flattens shadow casters.
  static bool DrawsInPass(DWORD options) {
    constexpr DWORD kWithout =
        glview::roSelectRunTime | glview::roSelectGroup | glview::roShadowFlattened;
    return (options & glview::roTransparent) != 0 && (options & kWithout) == 0;
  }
  // The particle and step counts in force: 0 counts as 1, and counts
  // beyond what a scene can animate are limited.
  DWORD Particles() const { return std::min(AtLeastOne(particleCount), kMaxParticles); }
  DWORD Steps() const { return std::min(AtLeastOne(animationSteps), kMaxSteps); }
  // The editor's pre-run of n steps, limited.
  static DWORD PreRunSteps(DWORD n) { return std::min(n, kMaxPreRunSteps); }
  // The extent of the effect: the whole space.
  glview::TVertex Extent() const { return {2 * Space.x, 2 * Space.y, 2 * Space.z}; }
  bool Look2() const { return State.Section.Look == vi_3dcommon::kLook2; }
  DWORD TimerPeriod() const { return Class.PeriodMs[State.Section.Look == vi_3dcommon::kLook2]; }

  const TEffectClass& Class;
  CParticles Engine;
  vi_3dcommon::TLogicalState State;
  bool animating = false;
  bool fadingOut = false;
  DWORD fadeTicks = 0;
  DWORD particleCount = 0;
  DWORD ParticlesConst = qk_vinst::kLiteralConst;
  DWORD animationSteps = 0;
  DWORD AnimationsConst = qk_vinst::kLiteralConst;
  qk::BYTE renderSource = 0;
  DWORD RenderSourceConst = qk_vinst::kLiteralConst;
  double Gamma = 1.0;
  DWORD GammaConst = qk_vinst::kLiteralConst;
  // The effect's colour of the "colors" and the "blink_colors" block.
  DWORD EffectColor = kDefaultEffectColor;
  // Whether the instrument runs in a compiled application, taken when its
  // section is read (the render thread reads it; no pre-run then).
  std::atomic<bool> RunMode{false};
  DWORD BlinkEffectColor = kDefaultBlinkEffectColor;

private:
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known);
};

// "= real ;" limited to 0 .. 1 (below 0 or not a number 0).
bool ReadEquGamma(qk_3d::C3DInstrument& instrument, DWORD high, char* err, double& gamma,
                  DWORD& constRef);
// "colors ; background = c ; <keyword> = c ; end_colors ;" (blink: the
// "blink_colors" block) into the background pair and the colour pair of
// the keyword; another identifier in the block is passed over. Written
// under the instrument's lock; the background shown follows.
bool ReadColorPair(qk_3d::C3DInstrument& instrument, DWORD high, char* err,
                   vi_3dcommon::TBackgrounds& backgrounds, const char* keyword, DWORD& color,
                   DWORD& blinkColor, bool blink);
// The r, g, b of a colour word as the engine's source colour and the
// colour of every particle of both buffers (the caller holds the lock).
void ColorParticles(CParticles& engine, DWORD color);
// Whether the instrument runs in a compiled application (else it is being
// edited).
bool InRunMode(const qk_vinst::CInstrument& instrument);
// A real limited to 0 .. 1, below 0 or not a number giving 0.
double UnitInterval(double v);

} // namespace vi_particles
