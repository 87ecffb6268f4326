// gl_knob, the 3D rotary knob the operator turns with the mouse: one real
// value within a range shown by a marker on the knob's top face, turning
// clockwise over 270 degrees through the top from range_from (225 degrees)
// to range_to (315 degrees), the dead zone at the bottom. A press or a
// drag on the top face or the bevel picks one of its named sectors, which
// gives the value. The value goes to an output data element, fires
// "OnOutput#R" and "OnOutputChanged#R", activates receivers, and follows
// the element during activation with auto_update.
//
// Ownership: the instrument owns its expressions, receivers list and
// materials ("body", "marker"); its display lists are shared through the
// display-list manager, its block of pick names comes from the names
// manager (taken once, and again only when it needs more). Threads: the
// section, activation, picks and procedures on the GUI thread; the scene
// on the render thread; the value, range, last output, colours and the
// angle under the instrument's lock; event procedures run without it.
// Errors: the section's messages end reading; a failed event procedure or
// blink expression is a run-time error with the instrument's name.
#pragma once

#include <atomic>

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "utilkit/list.h"
#include "vi_3dcommon/value.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_solidknb {

using qk::DWORD;
using qk::INT;

inline constexpr INT kDefaultSize = 80;
inline constexpr float kExtent = 20.0f;
// At most this many pick sectors in the full circle.
inline constexpr DWORD kMostSectors = 360;
// Display-list keys of the body and the marker (the even key textured).
inline constexpr DWORD kKeyBody = 1;
inline constexpr DWORD kKeyMarker = 3;
// The method SetRange#RR.
inline constexpr DWORD prSetRange = 0;
// The default backgrounds: black, and white while blinking.
inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;

// The number of pick sectors of the full circle: (to - from) / step × 4/3
// truncated, 360 at the most; a step that is 0, negative or not finite,
// or a reversed range, gives 360; an empty range none.
DWORD SectorCount(double from, double to, double step);
// The value of the pick of sector k (1 .. count) of count: the dead zone's
// left half range_from, its right half range_to, the rest linear; no
// sectors give range_from.
double SectorValue(DWORD k, DWORD count, double from, double to);
// The knob's turn (radians) for a value: range_from at 5π/4, range_to at
// -π/4 (as 7π/4); an empty range stands at its start.
double KnobAngle(double value, double from, double to);

class CGLKnob : public qk_3d::C3DInstrument {
public:
  CGLKnob();

  void Done() override;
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
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  void GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB) override;
  bool GLIsValidName(DWORD name) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  // The value road: events (callEvents, on the value before clamping),
  // the clamped value stored, the element, the receivers, the view.
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool callReceivers,
                         bool callEvents);
  // The output element's value as a real (range_from when it is none).
  virtual void GetOutputElementValue(qk_def::TValue* value);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  void ResetToDefaults();
  void SetRange(double from, double to);

  qk_expr::TExprTreeRecord* outputIndexExpr = nullptr;
  qk_expr::TExprTreeRecord* blinkExpr = nullptr;
  bool autoUpdate = false;
  DWORD rangeFromConst = qk_vinst::kLiteralConst, rangeToConst = qk_vinst::kLiteralConst;
  double realStep = 1;
  DWORD realStepConst = qk_vinst::kLiteralConst, initValueConst = qk_vinst::kLiteralConst;
  vlist::CList Receivers;
  DWORD blinkRate = 2;
  double lastOutput = 0; // under CS
  qk_expr::TDELongHandle outputRef = qk_expr::kEmptyReference;
  glview::CMaterial bodyMaterial, markerMaterial;
  DWORD bodyList = 0, markerList = 0;
  double Value = 0; // under CS
  double rangeFrom = 0, rangeTo = 100;
  vi_3dcommon::TBackgrounds Backgrounds;
  double Angle = 0;
  // The block of pick names the instrument holds and the sectors in use.
  DWORD firstPickName = 0;
  DWORD HeldPickNames = 0;
  std::atomic<DWORD> pickNameCount{0};
  INT EventIds[2] = {vi_3dcommon::kNoEvent, vi_3dcommon::kNoEvent};
  bool ShadowBuilt = false;

private:
  vi_3dcommon::TControlFields Fields();
  void AllocatePickNames();
  void RenderBody(DWORD options, bool textured);
  void RenderMarker(bool textured);
};

qk_vinst::CInstrument* MakeGLKnob();
// The knob has no palette page.
qk_pal::CAbstractPaletteNode* MakeGLKnobPalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_solidknb
