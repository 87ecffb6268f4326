// gl_flange: a pipe flange seen as a process element, a disc with six
// screw heads on its back face, drawn in the "on" material while its
// boolean value is true and in "off" while it is false. It follows a
// boolean expression (or element = expression), writes its value to the
// output element, calls "OnOutput#l" and "OnOutputChanged#l" and blinks
// by alternating the background of its view: the logical output the LED
// has (vi_3dcommon/logical.h), with the flange's geometry (the shared
// fitting functions, vi_models/fittings.h) on the left side of its space.
// The section has no "look".
//
// Ownership: the instrument owns its expressions and materials; its
// display lists are the display-list manager's, shared by every flange of
// a context. Threads: the GUI thread, display lists and textures on the
// render thread; the output and the backgrounds under the instrument's
// lock. Errors: the section's messages end reading.
#pragma once

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/logical.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_flang {

using qk::DWORD;
using qk::INT;

// The default view (15 x 60 pixels) and the half extents of the space.
inline constexpr INT kDefaultWidth = 15;
inline constexpr INT kDefaultHeight = 60;
inline constexpr glview::TVertex kSpace = {3.75f, 15.0f, 15.0f};

// The keys of the shared display lists: the disc (textured), the screws
// (textured).
inline constexpr DWORD kKeyDisc = 5;
inline constexpr DWORD kKeyDiscTextured = 6;
inline constexpr DWORD kKeyScrews = 25;
inline constexpr DWORD kKeyScrewsTextured = 26;

// The size mode of the drawing: size 20 / m, scale m / (m - 1).
inline constexpr DWORD kFlangeMode = 2;

inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;

class CGLFlange : public qk_3d::C3DInstrument {
public:
  CGLFlange();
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
  void ReadFinalized() override;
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

  void ResetFlange();

  vi_3dcommon::TLogicalState State;
  DWORD FlangeMode = kFlangeMode;
  glview::CMaterial OffMaterial, OnMaterial, ScrewsMaterial;
  DWORD FlangeList = 0, ScrewsList = 0;
  bool ShadowBuilt = false;
};

qk_vinst::CInstrument* MakeGLFlange();
qk_pal::CAbstractPaletteNode* MakeGLFlangePalette(INT x, INT y, INT width, INT height);
// Run once (vi_frame::FirstRun): the 3D support and the library's modules.
void Init_();

} // namespace vi_flang
