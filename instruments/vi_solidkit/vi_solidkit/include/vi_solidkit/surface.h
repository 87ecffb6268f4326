// The frame the four surface instruments share (gl_fluid_poster,
// gl_metaball, gl_water, gl_flag): the background pair of the "colors"
// block and of blinking, the blink condition and rate, the animation
// timer of "time_step", the section reader's and the inspector's frame,
// and the named materials. Each class says what differs in its
// TSurfaceClass and in the operations it overrides (its reset, its own
// entries and their description, the animation step, its materials).
//
// Ownership: the instrument owns its blink expression and materials.
// Threads: the section, activation, colours and timer steps on the GUI
// thread; the scene on the render thread. The background pair and the
// animation state the render thread reads are guarded by the instrument's
// lock CS. Errors: the section's messages end reading with the core's
// texts; a blink expression of another type is ignored for that
// activation.
#pragma once

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "qk_vinst/methods.h"
#include "vi_3dcommon/palette.h"
#include "vi_3dcommon/value.h"

namespace vi_solidkit {

using qk::DWORD;
using qk::INT;

// The timer of the surfaces: its ticks arrive as view::RegisterTimer's.
inline constexpr DWORD kTimerEvent = 0x8000;
// The section-keyword option words of the base the surfaces set.
inline constexpr DWORD kSurfaceSystemMethods = 0x3F85;
// The default backgrounds: black, and white while blinking.
inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;
// The position of a section without one (the size is the class's).
inline constexpr INT kDefaultX = 10;
inline constexpr INT kDefaultY = 10;
// The group's state bit while which the animation does not step.
inline constexpr DWORD kStepsHeldStateBit = 7;

// What tells one surface class from the others.
struct TSurfaceClass {
  INT Width, Height;             // the default size
  glview::TVertex Space;         // the default half-space
  DWORD Options3D;               // the 3D option bits it sets (a mask)
  DWORD DefaultTimeStepMs;
  vi_3dcommon::TPaletteTable Palette;
};

class CSurfaceInstrument : public qk_3d::C3DInstrument {
public:
  explicit CSurfaceInstrument(const TSurfaceClass& cls);

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void ReadFinalized() override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;

  virtual void BuildSelf(const view::TRect& rect);

  // The class's part: its defaults (after the shared ones), its entries
  // (known false for a word that is not one of them), their description
  // for the inspector's own page, one animation step, whether the timer
  // runs at all, and the disposal of its materials' data (FindMaterial
  // and GetMaterialInfo are the class's).
  virtual void ResetOwn() = 0;
  virtual bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) = 0;
  virtual void DescribeOwn(qk_desc::CPropertiesEnumerator* e) = 0;
  virtual void Step() = 0;
  virtual bool Animated() { return true; }
  // Whether the timer's tick leaves the animation where it is: while the
  // group's state bit 7 is set (and what the class adds).
  virtual bool StepsHeld();
  virtual void DisposeMaterials() = 0;

  // The shared reset, then the class's.
  void ResetSurface();
  // Whether the instrument runs in a compiled application (else it is
  // being edited).
  bool InRunMode() const;

  const TSurfaceClass& Class;
  qk_expr::TExprTreeRecord* blinkExpression = nullptr;
  DWORD blinkRate = qk_vinst::kBlinkNormal;
  vi_3dcommon::TBackgrounds Backgrounds;
  DWORD timeStep = 0;  // ms
  DWORD timeStepConst = qk_vinst::kLiteralConst;
  bool TimerRegistered = false;

private:
  bool ReadColors(DWORD high, char* err);
};

// The 3D support's selection lock SelectCS, held for the scope; before the
// instrument joined the render thread (its lock made by InitInstrument)
// there is nobody to share its data with and nothing is taken.
class TSelectLock {
public:
  explicit TSelectLock(const qk_3d::C3DInstrument& instrument);
  ~TSelectLock();
  TSelectLock(const TSelectLock&) = delete;
  TSelectLock& operator=(const TSelectLock&) = delete;

private:
  bool held_;
};

// The sphere-mapped reflection of the metaballs and the water: whether the
// multitexture extension is there; the map's texture current with
// sphere-map coordinates generated for s and t; and its unit switched off
// again after the surface (render thread).
bool HasMultitexture();
void BeginSphereMap(glview::CMaterial& map, DWORD options, DWORD units);
void EndSphereMap(glview::CMaterial& map);

// "= seconds ;": the magnitude in whole milliseconds, rounded.
bool ReadEquTimeStep(qk_3d::C3DInstrument& instrument, DWORD high, char* err, DWORD& ms,
                     DWORD& constRef);
// The milliseconds of a time step in seconds (its magnitude, rounded; the
// longest the timer holds when beyond it).
DWORD TimeStepMs(double seconds);

} // namespace vi_solidkit
