// The library models: five instruments that show a model built into the
// library ("OBJBINARY" texts, read after the section is compiled), one
// class told apart by its kind: the ventilator, the mixer and the pump
// turn their moving part while their boolean value is TRUE (speeding up
// over "animations" steps after a rise, slowing down as many after a
// fall), the gauge turns its pointer through 270 degrees over its range,
// and the tree sways in the wind through the sway shaders where the
// driver has GLSL. The kinds' groups and materials are named by the
// models; the palette pages of the ventilator, the mixer and the gauge
// show their looks.
//
// Ownership: the instrument owns its expressions, the model (whose groups
// hang under the scene root) and its references to the sway shaders in
// the 3D view's shader cache. Threads: the GUI thread reads the section,
// loads the model, handles values and the timer; the render thread draws
// the model's groups and asks for the shaders' data. Output, ShownValue,
// the moving group's turn, Sway and Oscillation are written under the
// instrument's lock (or the selection lock, by the synchronization mode).
// Errors: the section's messages end reading; a built-in model that cannot
// be read or lacks a group the kind moves or hides is the reader's
// message (or the group's) as a compile warning, and the instrument then
// draws nothing; a material block naming no material of the model is a
// compile error.
#pragma once

#include "glmodel/model.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/value.h"

namespace glshader {
class CSwayInTheWindShader;
class CSwayInTheWindShadowVolumeShader;
} // namespace glshader
namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_libm {

using qk::DWORD;
using qk::INT;

// The animation states of the turning kinds.
enum : DWORD { asStarting = 1, asRunning, asStopping, asStopped };
// The normals modes.
enum : DWORD { nmAutomatic, nmOriginal, nmComputedSmooth };
// The events of the boolean kinds and of the gauge, in the order of their ids.
enum : DWORD { leOnOutput, leOnOutputChanged };
enum : DWORD { geOnOutput, geOnOutputChanged, geOnBelowRange, geOnAboveRange };
inline constexpr DWORD kGaugeEventCount = 4;
// The method SetSmoothingAngle#n.
inline constexpr DWORD kSetSmoothingAngle = 1;

// The built-in model of a kind and look: OBJ and MTL resources and the
// MTL's file name.
struct TLibraryModelText {
  DWORD Obj, Mtl;
  const char* Library;
};
// Of the kind (1 to 5) and the look.
TLibraryModelText ModelTextOf(DWORD kind, DWORD look);
// The looks of a kind (0 for the pump and the tree: no "look").
DWORD LookCountOf(DWORD kind);

inline constexpr float kExtent = 100.0f;
inline constexpr double kDefaultSmoothingAngle = 60.0;
inline constexpr double kTreeSmoothingAngle = 80.0;
inline constexpr double kDefaultAngleStep = 11.0, kTreeAngleStep = 2.2;
inline constexpr DWORD kDefaultTimeStep = 30;
inline constexpr DWORD kDefaultAnimationCount = 50;
inline constexpr double kDefaultAmplitude = 0.1;
// The gauge's sweep, and the pivots of the moving parts (model units).
inline constexpr double kGaugeSweep = 270.0;
inline constexpr glview::TVertex kGaugePivot{0, 44.75f, 0};
inline constexpr glview::TVertex kLargeGaugePivot{0, 80.5f, 0};
inline constexpr glview::TVertex kVentilatorPivot{0.4f, 0.6f, 0};
inline constexpr glview::TVertex kPumpPivot{0, 0, 9};

class CGLLibraryModel : public qk_3d::C3DInstrument {
public:
  explicit CGLLibraryModel(DWORD kind);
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
  void UpdatePaintData(bool invalidate, bool locked) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void InstrumentGLFreeRCResources() override;
  void CreateGroups() override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;
  // The material blocks wait for the model (ReadFinalized applies them).
  bool FinalizeReadSelf(DWORD errHigh, char* errBuf) override;

  // The value: booleans for the turning kinds, long reals for the gauge.
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool realEvents,
                         bool booleanEvents);
  virtual void SetRectAndBindEvents(const view::TRect& rect);
  virtual void DisposeShaders();

  void ResetModel();
  // One timer step: the turning kinds' rotation, the tree's sway.
  void AnimationStep();
  void SwayStep();

  DWORD Kind;
  glmodel::CGLModel Model;
  DWORD NormalsMode = nmAutomatic;
  double SmoothingAngle = kDefaultSmoothingAngle;
  DWORD SmoothingAngleConst = qk_vinst::kLiteralConst;
  vi_3dcommon::TValueSection Section; // expressions, element, look, blink, backgrounds
  double RangeFrom = 0, RangeTo = 100;
  DWORD RangeFromConst = qk_vinst::kLiteralConst, RangeToConst = qk_vinst::kLiteralConst;
  double Value = 0;
  INT GaugeEventIds[kGaugeEventCount] = {};
  bool PrevOutput = false;
  INT EventIds[2] = {};
  DWORD AnimState = asStopped;
  INT AnimCounter = 0;
  float AnimAngle = 0;
  glview::CGroup* AnimGroup = nullptr;
  double AngleStep = kDefaultAngleStep;
  DWORD AngleStepConst = qk_vinst::kLiteralConst;
  DWORD TimeStep = kDefaultTimeStep, TimeStepConst = qk_vinst::kLiteralConst;
  DWORD AnimationCount = kDefaultAnimationCount, AnimationCountConst = qk_vinst::kLiteralConst;
  double Amplitude = kDefaultAmplitude;
  DWORD AmplitudeConst = qk_vinst::kLiteralConst;
  float SwayIncrement = 0;
  INT SwayRamp = 0;
  bool OscillationFalling = false;
  bool UseAnimationShader = false;
  glshader::CSwayInTheWindShader* ModelShader = nullptr;
  glshader::CSwayInTheWindShadowVolumeShader* ShadowShader = nullptr;
  float Sway = 0, Oscillation = 0;
  bool Output = false;
  double ShownValue = 0;
  bool TimerOn = false;

private:
  bool Turning() const { return Kind >= 1 && Kind <= 3; }
  void PrepareKind(char* missing, DWORD missingHigh);
  void SetPasses();
  void ComputeNormals(bool always);
  void TurnGroup();
  void ShowPointer();
  void StopTimer();
  bool readingSection_ = false;
};

qk_vinst::CInstrument* MakeGLLibraryModel(DWORD kind);
qk_pal::CAbstractPaletteNode* MakeGLLibraryModelPalette(DWORD kind, INT x, INT y, INT width,
                                                        INT height);
// The class table's makers of the five kinds, and the palette pages of
// the three that have one.
qk_vinst::CInstrument* MakeGLVentilator();
qk_vinst::CInstrument* MakeGLMixer();
qk_vinst::CInstrument* MakeGLPump();
qk_vinst::CInstrument* MakeGLGauge();
qk_vinst::CInstrument* MakeGLTree();
qk_pal::CAbstractPaletteNode* MakeGLVentilatorPalette(INT x, INT y, INT width, INT height);
qk_pal::CAbstractPaletteNode* MakeGLMixerPalette(INT x, INT y, INT width, INT height);
qk_pal::CAbstractPaletteNode* MakeGLGaugePalette(INT x, INT y, INT width, INT height);
// Run once (vi_frame::FirstRun): the 3D support, the model readers and
// the library's modules.
void Init_();

} // namespace vi_libm
