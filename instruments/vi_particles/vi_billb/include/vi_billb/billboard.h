// gl_billboard, a picture in the 3D scene: one camera-facing square that
// shows a picture file ("image", with an optional transparency mask
// "image_mask" and the gamma correction of its alpha channel) with a
// transparency from 0 (transparent) to 1 (opaque) given by the
// "transparency" expression (or element = expression), the
// "SetTransparency#R" method or a value. It fires "OnOutput#R" and
// "OnOutputChanged#R", and a blink condition alternates the background and
// the square's colour between the "colors" and "blink_colors" pairs. While
// it is edited without a picture it shows the library's default picture.
//
// Pictures are outside input: they are loaded while the section is read,
// through the landed codecs and the image cache with its size bound, and a
// picture that does not load is a compile error at its keyword.
//
// Ownership: the instrument owns its expressions, its engine (one
// particle) and its picture material. Threads: the section, activation,
// procedures and colours on the GUI thread; the particle and the texture
// on the render thread. The transparency, the colour pairs and the
// particle's buffers are guarded by the instrument's lock CS, which event
// procedures are never called under. Errors: the section's messages end
// reading; a failed evaluation or event procedure is a run-time error with
// the instrument's name.
#pragma once

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/value.h"
#include "vi_particles/engine.h"

namespace vi_billb {

using qk::DWORD;
using qk::INT;

// The file names' buffers (the highest index).
inline constexpr DWORD kPathHigh = 259;
// The paint methods of the picture's texture.
inline constexpr DWORD pmNearestTexture = 0;
inline constexpr DWORD pmLinearTexture = 1;
// The library's picture while edited without one ("JPEGBINARY").
inline constexpr DWORD kDefaultPicture = 300;
// The events of the output, in the order of their ids.
enum : DWORD { beOnOutput, beOnOutputChanged };
inline constexpr DWORD kEventCount = 2;
// The own method "SetTransparency#R".
inline constexpr DWORD kSetTransparencyMethod = 0;
// The default colour pairs {background, billboard}.
inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultColor = 0xBFBFBF;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;
inline constexpr DWORD kDefaultBlinkColor = 0x0000FF;

class CGLBillboard : public qk_3d::C3DInstrument {
public:
  CGLBillboard();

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
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  glview::CGroup* CreateGroup() override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;

  // The output: events (fireEvents), the transparency as given under the
  // lock, the element (writeElement), the view.
  virtual void SetOutput(qk_def::TValue& value, bool writeElement, bool extra, bool fireEvents);
  virtual void BuildSelf(const view::TRect& rect);

  void InitData();
  // The transparency under the lock; the drawn square's alpha follows it,
  // limited to 0 .. 1.
  void SetTransparencyValue(float value);

  vi_particles::CParticles Engine;
  vi_3dcommon::TValueSection Section;
  double lastOutput = 1.0;
  char imagePath[kPathHigh + 1] = {};
  DWORD ImageConst = qk_vinst::kLiteralConst;
  char maskPath[kPathHigh + 1] = {};
  DWORD MaskConst = qk_vinst::kLiteralConst;
  DWORD paintMethod = pmLinearTexture;
  glview::CMaterial billboardMaterial;
  double Gamma = 1.0;
  DWORD GammaConst = qk_vinst::kLiteralConst;
  float transparencyValue = 1.0f;  // under CS
  DWORD Color = kDefaultColor;
  DWORD BlinkColor = kDefaultBlinkColor;
  INT EventIds[kEventCount] = {vi_3dcommon::kNoEvent, vi_3dcommon::kNoEvent};

private:
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known);
  bool ReadPicturePath(DWORD high, char* err, char* path, DWORD& constRef);
  bool LoadPicture(DWORD high, char* err);
  INT imagePosition_ = -1;
  INT maskPosition_ = -1;
};

qk_vinst::CInstrument* MakeGLBillboard();
void Init_();

} // namespace vi_billb
