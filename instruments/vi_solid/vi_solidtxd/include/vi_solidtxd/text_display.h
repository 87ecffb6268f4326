// gl_text_display, a 3D number readout in outline lettering: the value
// logic of the pointer gauge (range, limits, events, methods with
// SetDecPlaces#n, output element), the value written with its decimal
// places or through a picture mask, drawn as extruded glyphs aligned
// left, right or centred in the material of the value's limit zone
// ("low_limit" at or below the low limit, "high_limit" at or above the
// high one, "value" between).
//
// Ownership: the instrument owns its expressions, font and materials; the
// glyph lists are the display-list manager's. Threads: the section,
// activation and procedures on the GUI thread; the scene on the render
// thread. The value and the texts are written and read under the
// instrument's lock (or the selection lock in lock_on_collision); event
// procedures run without it. Errors: the section's messages end reading
// ("Nesprávný formát masky" for a mask without "#" or "@").
#pragma once

#include "glview/material.h"
#include "vi_solidptr/ranged.h"
#include "vi_solidstd/lettering.h"

namespace vi_solidtxd {

using qk::DWORD;
using qk::INT;

inline constexpr INT kDefaultWidth = 120;
inline constexpr INT kDefaultHeight = 20;
// The longest mask.
inline constexpr DWORD kMaskHigh = 63;

// The text of a value: through the mask when there is one, else the
// fixed-point form with the places ("?" from a magnitude of 10^18).
void FormatValue(double value, DWORD places, const char* mask, char (&text)[vi_solidstd::kTextHigh + 1]);

class CGLTextDisplay : public vi_solidptr::CRangedDisplay {
public:
  CGLTextDisplay();

  void Done() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void UpdatePaintData(bool invalidate, bool locked) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  void ResetDefaults();

  vi_solidstd::TLettering Lettering;
  char Mask[kMaskHigh + 1] = "";
  DWORD MaskConst = qk_vinst::kLiteralConst;
  char DisplayedText[vi_solidstd::kTextHigh + 1] = ""; // under CS
  char PendingText[vi_solidstd::kTextHigh + 1] = "";   // under CS
  glview::CMaterial ValueMaterial, LowMaterial, HighMaterial;

protected:
  void StoreShown(double value) override;

private:
  glview::CMaterial* ZoneMaterial(); // the caller holds CS
};

qk_vinst::CInstrument* MakeGLTextDisplay();
void Init_();

} // namespace vi_solidtxd
