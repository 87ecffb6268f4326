// gl_led, the 3D logical indicator: a lamp lit while a boolean expression
// is true and dark while it is false, in two looks (look_1 a half sphere
// in a round bezel, look_2 a bevelled block in a rectangular bezel), with
// the materials "frame", "led_off" and "led_on". It may write its state
// to a data element, fires "OnOutput#l" and "OnOutputChanged#l", and a
// blink condition alternates its view's background between the "colors"
// and "blink_colors" backgrounds.
//
// Ownership: the instrument owns its expressions and materials; its
// display lists are shared through the display-list manager. Threads: the
// section, activation and procedures on the GUI thread, the scene on the
// render thread; the lamp's state and the backgrounds under the
// instrument's lock. Errors: the section's messages end reading; a failed
// evaluation or event procedure is a run-time error with its name.
#pragma once

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/logical.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_solidled {

using qk::DWORD;
using qk::INT;

inline constexpr INT kDefaultSize = 40;
inline constexpr float kExtent = 10.0f;
// Display-list keys: the lens and bezel of each look (3 and 5 the bezels
// with a texture on the frame material).
inline constexpr DWORD kKeyCircleLens = 1;
inline constexpr DWORD kKeyCircleFrame = 2;
inline constexpr DWORD kKeyCircleFrameTextured = 3;
inline constexpr DWORD kKeyRectLens = 4;
inline constexpr DWORD kKeyRectFrameTextured = 5;
inline constexpr DWORD kKeyRectFrame = 6;
// The default backgrounds: black, and white while blinking.
inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;

class CGLLED : public qk_3d::C3DInstrument {
public:
  CGLLED();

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

  // The output: events (callEvents), the lamp, the element (writeElement).
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool unused, bool callEvents);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  void ResetLED();

  vi_3dcommon::TLogicalState State;
  glview::CMaterial FrameMaterial, LedOffMaterial, LedOnMaterial;
  DWORD CircleLensList = 0, CircleFrameList = 0, RectLensList = 0, RectFrameList = 0;
  // The shadow volume's source (the base's ShadowVolume) is built.
  bool ShadowBuilt = false;

private:
  void BuildLists();
};

qk_vinst::CInstrument* MakeGLLED();
// The palette page: two thumbnails of 100 x 100, look_1 and look_2.
qk_pal::CAbstractPaletteNode* MakeGLLEDPalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_solidled
