// gl_button, the square 3D push button: a bevelled frame with a body that
// sinks when pressed and rises when released (animated in steps by view
// timer 1 every 30 ms), one boolean value set by the mouse according to
// its logic (set_true, set_false, set_flip_flop, set_true_on_press,
// set_false_on_press), shown by the body's material ("true_body",
// "false_body"; the frame "frame"). It writes an output data element,
// fires "OnOutput#l", activates receivers, plays a wave file, and can fall
// back after a monostable time (view timer 2).
//
// Ownership: the instrument owns its expressions, receivers and materials;
// its frame list is shared through the display-list manager; its one pick
// name comes from the names manager once. Threads: mouse, timers, section
// and procedures on the GUI thread, the scene on the render thread; the
// value and colours under the instrument's lock, the animation step under
// SelectCS when the synchronisation asks for it. Errors: the section's
// messages end reading; a failed event procedure is a run-time error.
#pragma once

#include <atomic>

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "utilkit/list.h"
#include "vi_3dcommon/value.h"

namespace vi_solidbut {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr INT kDefaultSize = 40;
inline constexpr float kExtent = 10.0f;
// The logics, in the order of their words.
enum : DWORD { lgSetTrue, lgSetFalse, lgSetFlipFlop, lgSetTrueOnPress, lgSetFalseOnPress };
inline constexpr DWORD kLogicCount = 5;
// The view timers: the animation and the end of the monostable time.
inline constexpr DWORD kAnimationTimer = 1;
inline constexpr DWORD kMonostableTimer = 2;
inline constexpr DWORD kAnimationPeriodMs = 30;
inline constexpr DWORD kDefaultAnimations = 8;
// Display-list keys of the frame (2 textured).
inline constexpr DWORD kKeyFrame = 1;
inline constexpr DWORD kFileHigh = 259;
inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;

class CGLButton : public qk_3d::C3DInstrument {
public:
  CGLButton();

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callEvents) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentUpdate(bool setOutput, bool callReceivers, bool callEvents) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  void GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB) override;
  bool GLIsValidName(DWORD name) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  // The value road: the event (callEvents), the value stored, the element
  // (writeOutput), the monostable time re-armed, the receivers
  // (callReceivers).
  virtual void SetOutput(qk_def::TValue& value, bool writeOutput, bool callReceivers,
                         bool callEvents, bool restartMono);
  virtual void GetOutputElementValue(qk_def::TValue* value);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  void ResetToDefaults();

  qk_expr::TExprTreeRecord* outputIndexExpr = nullptr;
  qk_expr::TExprTreeRecord* blinkExpr = nullptr;
  bool autoUpdate = false;
  vlist::CList Receivers;
  DWORD blinkRate = 2;
  DWORD initValueConst = qk_vinst::kLiteralConst;
  bool lastOutput = false;
  char soundFile[kFileHigh + 1] = {};
  DWORD soundConst = qk_vinst::kLiteralConst;
  DWORD monoTime = 0; // milliseconds
  BYTE monoLevel = 0;
  DWORD monoTimeConst = qk_vinst::kLiteralConst, monoLevelConst = qk_vinst::kLiteralConst;
  DWORD Logic = lgSetFlipFlop;
  qk_expr::TDELongHandle outputRef = qk_expr::kEmptyReference;
  bool Pressed = false;
  std::atomic<bool> animatingDown{false};
  std::atomic<DWORD> animStep{kDefaultAnimations - 1};
  DWORD animations = kDefaultAnimations;
  DWORD animationsConst = qk_vinst::kLiteralConst;
  glview::CMaterial frameMaterial, trueBodyMaterial, falseBodyMaterial;
  DWORD frameList = 0;
  bool Value = false; // under CS
  vi_3dcommon::TBackgrounds Backgrounds;
  DWORD pickName = 0;
  INT onOutputId = vi_3dcommon::kNoEvent;
  // Fixed from the default space: the bevel, the frame's height and top.
  float bevelX = 0, bevelY = 0, frameHeight = 0, frameTop = 0;
  bool ShadowBuilt = false;
  // The steps the animation timer made (for tests).
  DWORD AnimationTicks = 0;

  // The height of the body's top face for the current step.
  float TopZ() const;

private:
  void RearmMonostable();
  void Send(bool value, bool restartMono);
  void RenderBody(DWORD options, bool value, float topZ);
};

qk_vinst::CInstrument* MakeGLButton();
void Init_();

} // namespace vi_solidbut
