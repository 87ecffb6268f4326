// gl_bend: a flanged pipe fitting, an elbow (look_1), a T-piece (look_2) or
// a cross (look_3) in three profiles (thin, medium, thick), each arm ending
// in a flange with six screw heads. Its boolean value switches the pipe
// between the "off" and "on" materials; it follows a boolean expression
// (or element = expression), writes its value to the output element and
// calls "OnOutput#l" and "OnOutputChanged#l": the logical output the LED
// has (vi_3dcommon/logical.h), with the shared fitting geometry
// (vi_models/fittings.h). Tube, arms and flange size follow the space's x
// half extent, the flanges stand at its y half extent from the centre.
//
// Ownership: the instrument owns its expressions and materials; its two
// display lists are the display-list manager's, shared by the bends of a
// context with the same key and space. Threads: the GUI thread, lists and
// textures on the render thread; the output and the backgrounds under
// the instrument's lock. Errors: the section's messages end reading.
#pragma once

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/logical.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_bend {

using qk::DWORD;
using qk::INT;

inline constexpr INT kDefaultSize = 80;
inline constexpr float kExtent = 20.0f;

// The looks and the profiles.
enum : DWORD { lkElbow, lkTee, lkCross };
enum : DWORD { thThin, thMedium, thThick };

// The first keys of the shared lists: 1 + 6 look + 2 thickness (+ 1
// textured) for the pipe, 21 + ... for the screws.
inline constexpr DWORD kFirstPipeKey = 1;
inline constexpr DWORD kFirstScrewsKey = 21;

inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;

// The pipe and screws list keys of a look, a profile and whether the
// material is textured.
inline constexpr DWORD kKeysPerLook = 6;
inline constexpr DWORD kKeysPerThickness = 2;
constexpr DWORD PipeKey(DWORD look, DWORD thickness, bool textured) {
  return kFirstPipeKey + kKeysPerLook * look + kKeysPerThickness * thickness + (textured ? 1 : 0);
}
constexpr DWORD ScrewsKey(DWORD look, DWORD thickness, bool textured) {
  return kFirstScrewsKey + kKeysPerLook * look + kKeysPerThickness * thickness +
         (textured ? 1 : 0);
}

class CGLBend : public qk_3d::C3DInstrument {
public:
  CGLBend();
  void Done() override;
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
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool unused, bool callEvents);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  void ResetBend();

  vi_3dcommon::TLogicalState State;
  DWORD Look = lkElbow;
  DWORD Thickness = thMedium;
  glview::CMaterial OffMaterial, OnMaterial, ScrewsMaterial;
  DWORD PipeList = 0, ScrewsList = 0;
  bool ShadowBuilt = false;
};

qk_vinst::CInstrument* MakeGLBend();
qk_pal::CAbstractPaletteNode* MakeGLBendPalette(INT x, INT y, INT width, INT height);
// Run once (vi_frame::FirstRun): the 3D support and the library's modules.
void Init_();

} // namespace vi_bend
