// gl_valve: a pipe valve between two flanges with their screw heads, whose
// body is a built-in model of the library ("OBJBINARY"), one a look: a
// hand-wheel valve whose wheel turns and rises like a spindle (look_1), a
// lever valve whose lever makes a quarter turn (look_2) and a valve with
// an actuator, which has no moving part (look_3). A boolean expression
// (or element = expression, InstrumentSetValue) gives the state, TRUE
// open: the body and the flanges take "on" or "off", and a change of
// state runs the handle's animation on a view timer, three phases of N
// steps that speed up, run at full speed and slow down, reversed from
// wherever it stands when the state flips back. The value road is the
// LED's logical output (vi_3dcommon/logical.h): "OnOutput#l",
// "OnOutputChanged#l", the output element, blinking.
//
// Ownership: the instrument owns its expressions, its materials and the
// model (whose groups hang under the scene group "model_holder"); its
// display lists are the display-list manager's, shared by the valves of a
// context with equal space. Threads: the GUI thread reads the section,
// loads the model, handles values and the timer; the render thread builds
// and draws the lists and the model's groups. The state, the state's
// material and the colours under the instrument's lock; the handle's
// transform under the lock the synchronization mode prescribes. Errors:
// the section's messages end reading; a material block that names no
// material of the look is a compile error; a built-in model that cannot
// be read is the reader's message as a compile warning, and the valve
// then draws its flanges only.
#pragma once

#include "glmodel/model.h"
#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/logical.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_valve {

using qk::DWORD;
using qk::INT;

// The looks.
enum : DWORD { lkHandWheel, lkLever, lkActuator };
inline constexpr DWORD kLookCount = 3;

// The phases of the handle's animation: opening (speeding up, full speed,
// slowing down), closing (the same), idle.
enum : INT {
  phOpenStart = 1,
  phOpenFull,
  phOpenEnd,
  phCloseStart,
  phCloseFull,
  phCloseEnd,
  phIdle
};

inline constexpr double kDefaultAngleStep = 11.0;
inline constexpr DWORD kDefaultTimeStep = 40;
inline constexpr DWORD kDefaultAnimations = 25;
// The hand wheel rises this much a degree turned.
inline constexpr float kLiftPerDegree = 0.008f;
// The lever's whole turn (degrees, in the negative sense).
inline constexpr float kLeverTurn = -90.0f;

// The built-in model of each look: the OBJ text's resource (its material
// library the next one), the library's file name, and how the model sits
// between the flanges: a uniform scale, then a move up and back by parts
// of the space's x half extent.
struct TValveModel {
  DWORD ObjResource;
  const char* Library;
  float Scale, Up, Back;
};
inline constexpr TValveModel kValveModels[kLookCount] = {
    {107, "valve01.mtl", 0.93f, 0.24f, 0.0f},
    {109, "valve02.mtl", 1.01f, 0.255f, 0.3f},
    {111, "valve03.mtl", 1.14f, 0.38f, 0.0f},
};
// The lever's pivot: its distance behind the model's centre, as a part of
// the space's x half extent.
inline constexpr float kLeverPivot = 0.31f;

// The display-list keys: the flanges (textured), the screws (textured).
inline constexpr DWORD kKeyFlanges = 5;
inline constexpr DWORD kKeyFlangesTextured = 6;
inline constexpr DWORD kKeyScrews = 14;
inline constexpr DWORD kKeyScrewsTextured = 15;

inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;

class CGLValve : public qk_3d::C3DInstrument {
public:
  CGLValve();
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
  void InstrumentRegistered() override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  void CreateGroups() override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;
  // While the section is read the material blocks wait for the model:
  // ReadFinalized applies them once its materials exist.
  bool FinalizeReadSelf(DWORD errHigh, char* errBuf) override;

  // The state: the events (callEvents), the state and its material, the
  // element (writeElement), the animation started or turned round.
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool unused, bool callEvents);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  // One step of the handle's animation (the view timer's tick).
  void AnimationStep();
  void ResetValve();

  glmodel::CGLModel Model;
  qk_3d::C3DInstrumentGroup* ModelHolder = nullptr;
  glview::CGroup* HandleGroup = nullptr;
  vi_3dcommon::TLogicalState State;
  glview::CMaterial OffMaterial, OnMaterial, ScrewsMaterial, HandleMaterial;
  // The materials the model's body and handle draw with (the body's
  // follows the state; written under the lock, the groups' lock, under
  // which the render thread reads it).
  glview::CMaterial* StateMaterial = &OffMaterial;
  glview::CMaterial* HandleMaterialRef = &HandleMaterial;
  DWORD FlangesList = 0, ScrewsList = 0;
  bool ShadowBuilt = false;
  INT AnimPhase = phIdle;
  INT AnimStep = 0;
  float HandleAngle = 0, HandleLift = 0;
  double AngleStep = kDefaultAngleStep;
  DWORD TimeStep = kDefaultTimeStep, Animations = kDefaultAnimations;
  DWORD AngleStepConst = qk_vinst::kLiteralConst, TimeStepConst = qk_vinst::kLiteralConst,
        AnimationsConst = qk_vinst::kLiteralConst;
  // The view timer of the animation is registered.
  bool TimerOn = false;

private:
  void StartAnimation(bool open);
  void StopTimer();
  // The handle's turn and rise into its group, by the synchronization mode.
  void ApplyHandle();
  // The model's place between the flanges on the current matrix.
  void PlaceModel();
  bool readingSection_ = false;
};

qk_vinst::CInstrument* MakeGLValve();
qk_pal::CAbstractPaletteNode* MakeGLValvePalette(INT x, INT y, INT width, INT height);
// Run once (vi_frame::FirstRun): the 3D support and the library's modules.
void Init_();

} // namespace vi_valve
