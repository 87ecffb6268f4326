// gl_pipe and gl_vertical_pipe: a straight pipe segment along x (gl_pipe)
// or y (gl_vertical_pipe) whose boolean value switches it between the
// "off" and "on" materials. In the animated look a flow texture runs along
// the pipe while the value is TRUE: N frames compiled once into display
// lists that differ only in the texture offset, a view timer stepping the
// frame shown. The value road is the LED's logical output
// (vi_3dcommon/logical.h); the flow timer and the frame keys are here, for
// the elbow too.
//
// Ownership: the instrument owns its expressions, materials and the array
// of its list ids; the lists are the display-list manager's, shared by the
// pipes of a context with the same key and space (lists whose key would
// not fit are the instrument's own). Threads: the GUI thread reads the
// section and handles values and the timer; the render thread builds and
// draws the lists. The output and the backgrounds under the instrument's
// lock; FrameIndex, which the GUI thread's timer steps and the render
// thread reads for the list it draws, is one atomic word.
// Errors: the section's messages end reading.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "utilkit/shared_bits.h"
#include "vi_3dcommon/logical.h"
#include "views/view.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_pipe {

using qk::DWORD;
using qk::INT;

enum : DWORD { lkAnimated, lkStatic };
enum : DWORD { thThin, thMedium, thThick };

inline constexpr INT kPipeLength = 120;
inline constexpr INT kPipeWidth = 38;
inline constexpr DWORD kDefaultTimeStep = 80;
inline constexpr DWORD kDefaultAnimations = 10;
inline constexpr DWORD kMaxAnimations = 50;
inline constexpr double kDefaultYTexRepeat = 1.0;
// The flow textures ("JPEGBINARY"): the plain band of a running
// application, the band with arrows while it is edited.
inline constexpr DWORD kFlowTexture = 900;
inline constexpr DWORD kFlowArrowsTexture = 901;
// The root group's options the pipe sets once its textures are loaded.
inline constexpr DWORD kPipeRootOptions = (1u << 21) | (1u << 22) | (1u << 23);

// The milliseconds of a "time_step" in seconds: |x| x 1000, rounded.
DWORD TimeStepMs(double seconds);
// The frame count of an "animations" entry: 0 is 1, at most 50.
DWORD AnimationCountOf(DWORD entry);
// The static list key: the thickness, + 4 when vertical.
constexpr DWORD StaticKey(DWORD thickness, bool vertical) {
  return thickness + (vertical ? 4u : 0u);
}
// The shared key of animation frame i: ((3i + b) << 26) + trunc(repeat x
// 1000), b = 3 + thickness (+ 4 vertical). None when the frame or the
// repeat would not fit its bits (the instrument then makes lists of its
// own, so no two pipes draw each other's frames).
std::optional<DWORD> FrameKey(DWORD frame, DWORD thickness, bool vertical, double repeat);

// The flow of an animated pipe or elbow: the look, the timer, the frame.
struct TFlow {
  DWORD Look = lkAnimated;
  DWORD TimeStep = kDefaultTimeStep, TimeStepConst = qk_vinst::kLiteralConst;
  DWORD AnimationCount = kDefaultAnimations, AnimationCountConst = qk_vinst::kLiteralConst;
  double YTexRepeat = kDefaultYTexRepeat;
  DWORD YTexRepeatConst = qk_vinst::kLiteralConst;
  bool TimerOn = false;
  utilkit::TSharedBits FrameIndex = kDefaultAnimations - 1;
};
void ResetFlow(TFlow& flow);
// The flow's entries of a section ("look", "time_step", "animations",
// "y_tex_repeat"); known false for other words.
bool ReadFlowEntry(qk_3d::C3DInstrument& instrument, DWORD high, char* err, const char* word,
                   TFlow& flow, bool& known);
// The flow's inspector lines: the look, then the elbow's thickness when
// given, the frame count, the time step and the repeat, each defined when
// it differs from its default.
void DescribeFlow(qk_3d::C3DInstrument& instrument, qk_desc::CPropertiesEnumerator* e,
                  const TFlow& flow, const DWORD* thickness, DWORD defaultThickness);
// The timer for a new value: a static look has none; FALSE forgets it,
// TRUE registers it once.
void UpdateFlowTimer(qk_3d::C3DInstrument& instrument, TFlow& flow, bool value);
// A timer tick: the next frame, back to 0 after the last; the view redrawn.
void AdvanceFlow(qk_3d::C3DInstrument& instrument, TFlow& flow);
// The flow textures of the materials once the section is read: the plain
// band in a running application, the arrows while edited (both materials
// then); the root group's options set when rootOptions.
void LoadFlowTextures(qk_3d::C3DInstrument& instrument, const TFlow& flow, glview::CMaterial& off,
                      glview::CMaterial& on, bool rootOptions);

// The display lists of one instrument in one context: shared lists by key,
// or the instrument's own when a key does not fit.
struct TFrameLists {
  std::vector<DWORD> Ids;
  bool Own = false;
};
// The list of frame i that a draw may use (within the built lists).
DWORD FrameList(const TFrameLists& lists, DWORD frame);

class CGLPipe : public qk_3d::C3DInstrument {
public:
  CGLPipe();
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
  void ReadFinalized() override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  virtual void UpdateFlowTimer(bool value);
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool unused, bool callEvents);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  void ResetPipe();
  // The section with the flow's entries (and "thickness" when the class
  // has it), the rectangle given when the section has no position.
  bool ReadFlowSection(DWORD high, char* err, const view::TRect& rect, bool thicknessEntry);
  // The frame lists of an animated look (or the one list under staticKey),
  // each compiled by draw (animated, texture start) when the display-list
  // manager asks for it; lists of the instrument's own when a frame key
  // does not fit.
  void BuildFrameLists(glview::CRenderInfo* info, DWORD staticKey,
                       const std::function<void(bool, float)>& draw);
  // Whether the lists carry the flow (an animated look with a textured
  // "on" material).
  bool Animated() const;

  vi_3dcommon::TLogicalState State;
  TFlow Flow;
  DWORD Thickness = thThick;
  // The thickness a reset gives (the pipes are thick, the elbow medium).
  DWORD DefaultThickness = thThick;
  bool Vertical = false;
  glview::CMaterial OffMaterial, OnMaterial;
  TFrameLists Lists;
  bool ShadowBuilt = false;
};

qk_vinst::CInstrument* MakeGLPipe();
qk_vinst::CInstrument* MakeGLVerticalPipe();
// The palette pages: two thumbnails each, the static and the animated look
// of the thick pipe (pictures 262 and 265, 266 and 267).
qk_pal::CAbstractPaletteNode* MakeGLPipePalette(INT x, INT y, INT width, INT height);
qk_pal::CAbstractPaletteNode* MakeGLVerticalPipePalette(INT x, INT y, INT width, INT height);
// Run once (vi_frame::FirstRun): the 3D support and the library's modules.
void Init_();

} // namespace vi_pipe
