// gl_tank: a closed vessel whose liquid rises and falls with a real value.
// The value (an expression, element = expression, InstrumentSetValue or
// the application's procedures) is clamped into range_from .. range_to;
// the fraction of the range it fills sets the liquid's height, and the
// liquid takes "low_limit" at or below the low limit, "high_limit" at or
// above the high limit and "center_limit" between them. The vessel body
// ("body") is slightly transparent by default, so it is drawn in the
// transparent pass over the liquid of the solid pass. Eight looks: four
// shapes (capsule, conical bottom with a lid, conical bottom with a dome,
// sphere), plain (look_1 .. look_4) and textured (look_5 .. look_8).
// Events: OnOutput, OnOutputChanged, the limit events (decided on the value
// before the update) and the range events; methods SetLowLimit#R,
// SetHighLimit#R and SetRange#RR.
//
// Ownership: the instrument owns its expressions and materials; its
// display lists are the display-list manager's, shared by the tanks of a
// context with equal space (a textured body whose texture repeats are not
// the defaults draws a list of its own). Threads: the GUI thread; display
// lists and textures on the render thread, which reads Value and the limits
// under the instrument's lock and Fill without it. Errors: the section's
// messages end reading; a failed evaluation or event procedure is a
// run-time error with the instrument's name.
#pragma once

#include <atomic>

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/value.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_tank {

using qk::DWORD;
using qk::INT;

// Events, in the order of their ids.
enum : DWORD {
  evOnOutput,
  evOnOutputChanged,
  evOnBelowLowLimit,
  evOnAboveHighLimit,
  evOnBelowRange,
  evOnAboveRange
};
inline constexpr DWORD kTankEventCount = 6;
// Methods, ids 0 to 2.
enum : DWORD { prSetLowLimit, prSetHighLimit, prSetRange };
inline constexpr DWORD kTankMethodCount = 3;

// Looks 0 .. 7 ("look_1" .. "look_8"): the family is look mod 4, the
// second half textured.
enum : DWORD { fmCapsule, fmLid, fmDome, fmSphere };
inline constexpr DWORD kLookCount = 8;
inline constexpr DWORD kFamilyCount = 4;
inline constexpr DWORD FamilyOf(DWORD look) {
  return look % kFamilyCount;
}
// look_6 is drawn raised by 29 and enlarged 1.295 times.
inline constexpr DWORD kRaisedLook = 5;
inline constexpr float kRaisedOffset = 29.0f;
inline constexpr float kRaisedScale = 1.295f;

// The display-list keys: body of family f (f + 10 textured), the liquid's
// surface (sphere: its own), column, bottom cap (sphere: its own), cone.
inline constexpr DWORD kKeyBody = 0;
inline constexpr DWORD kKeyTexturedBody = 10;
inline constexpr DWORD kKeySurface = 20;
inline constexpr DWORD kKeySphereSurface = 21;
inline constexpr DWORD kKeyColumn = 22;
inline constexpr DWORD kKeyBottom = 23;
inline constexpr DWORD kKeySphereBottom = 24;
inline constexpr DWORD kKeyCone = 25;

// The vessel's picture and its mask ("JPEGBINARY").
inline constexpr DWORD kTexturePicture = 910;
inline constexpr DWORD kTextureMask = 911;

inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;
inline constexpr double kDefaultRangeFrom = 0, kDefaultRangeTo = 100;
inline constexpr double kDefaultLowLimit = 25, kDefaultHighLimit = 75;

// The filled fraction of the range: 0 for a range of no width.
float FillOf(double value, double from, double to);

class CGLTank : public qk_3d::C3DInstrument {
public:
  CGLTank();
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
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  // The value update: events (callEvents), the clamp into the range, the
  // fill, the output element (writeElement), the previous output.
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool callEvents, bool unused);
  virtual void SetRectAndBindEvents(const view::TRect& rect);

  void ResetTank();

  vi_3dcommon::TValueSection Section;
  DWORD RangeFromConst = qk_vinst::kLiteralConst, RangeToConst = qk_vinst::kLiteralConst,
        LowLimitConst = qk_vinst::kLiteralConst, HighLimitConst = qk_vinst::kLiteralConst;
  double YTexRepeat = 1.0, XTexRepeat = 1.0;
  DWORD YTexRepeatConst = qk_vinst::kLiteralConst, XTexRepeatConst = qk_vinst::kLiteralConst;
  double Value = 0; // under CS, as the range and the limits
  double RangeFrom = kDefaultRangeFrom, RangeTo = kDefaultRangeTo;
  double LowLimit = kDefaultLowLimit, HighLimit = kDefaultHighLimit;
  double PrevOutput = 0;
  std::atomic<float> Fill{0.0f};
  glview::CMaterial BodyMaterial, LowLimitMaterial, CenterLimitMaterial, HighLimitMaterial;
  DWORD BodyList = 0, LiquidColumnList = 0, LiquidSurfaceList = 0, LiquidBottomList = 0,
        LiquidConeList = 0;
  // The body's list is the instrument's own (not the manager's).
  bool OwnBodyList = false;
  bool ShadowBuilt = false;
  INT EventIds[kTankEventCount] = {};

  // The liquid's material by the zone of the value (the caller holds CS).
  glview::CMaterial& LiquidMaterial() {
    if (Value <= LowLimit) return LowLimitMaterial;
    if (Value >= HighLimit) return HighLimitMaterial;
    return CenterLimitMaterial;
  }

private:
  void SetLimit(double& limit, double value);
  void ApplyRange(double from, double to);
  bool TexturedBody();
  void RenderLiquid(float f);
};

qk_vinst::CInstrument* MakeGLTank();
qk_pal::CAbstractPaletteNode* MakeGLTankPalette(INT x, INT y, INT width, INT height);
// Run once (vi_frame::FirstRun): the 3D support and the library's modules.
void Init_();

} // namespace vi_tank
