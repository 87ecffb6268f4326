// gl_string_display, a text value in 3D outline lettering: it evaluates a
// string expression at every activation, may write the text to an output
// data element, fires OnOutput#s (every time) and OnOutputChanged#s (for
// a text other than the one shown), and draws the text as extruded glyphs
// scaled to its height, aligned left, right or centred, in its material
// "surface". While the application is edited an empty text shows "String
// Display".
//
// Ownership: the instrument owns its expressions, its font and its
// material; the glyph lists are the display-list manager's. Threads: the
// section, activation and colours on the GUI thread; the lists and the
// drawing on the render thread. The texts are written and read under the
// instrument's lock (or the selection lock in lock_on_collision); event
// procedures run without it. Errors: the section's messages end reading;
// a failed event procedure is a run-time error with the instrument's name.
#pragma once

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/value.h"
#include "vi_solidstd/lettering.h"

namespace vi_solidstd {

using qk::INT;

enum : DWORD { evOnStringOutput, evOnStringOutputChanged };
inline constexpr DWORD kStringEventCount = 2;
inline constexpr INT kDefaultWidth = 120;
inline constexpr INT kDefaultHeight = 20;
// The text shown while the application is edited and no text is set.
extern const char (&PlaceholderText)[15]; // "String Display"

class CGLStringDisplay : public qk_3d::C3DInstrument {
public:
  CGLStringDisplay();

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
  void UpdatePaintData(bool invalidate, bool locked) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  // The text update: events (callEvents), the output element
  // (writeElement), the hand-over of a changed text to the scene.
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool unused, bool callEvents);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  void ResetDefaults();

  vi_3dcommon::TValueSection Section;
  TLettering Lettering;
  char DisplayedText[kTextHigh + 1] = ""; // under CS
  char PendingText[kTextHigh + 1] = "";   // under CS
  INT EventIds[kStringEventCount] = {};
  glview::CMaterial Material;
};

qk_vinst::CInstrument* MakeGLStringDisplay();
void Init_();

} // namespace vi_solidstd
