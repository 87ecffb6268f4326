// gl_flag, a flag waving in the wind: the wave grid standing upright in
// the instrument's box (vi_water/wave_surface.h) in its flag model,
// textured by default with the library's flag picture, whose mask cuts
// its outline. It has no method and no pick of its own; its palette page
// is built by MakeGLFlagPalette but not offered by the library.
//
// Ownership, threads and locks: vi_water/wave_surface.h. Errors: a
// built-in picture that does not load leaves the flag in its material's
// colours.
#pragma once

#include "vi_water/wave_surface.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_flag {

using qk::DWORD;
using qk::INT;

// The built-in flag and its mask ("JPEGBINARY").
inline constexpr DWORD kFlagPicture = 111;
inline constexpr DWORD kFlagMask = 112;

class CGLFlag : public vi_water::CWaveSurface {
public:
  CGLFlag();

  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;
  void ReadFinalized() override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;

  void ResetOwn() override;
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) override;
  void DescribeOwn(qk_desc::CPropertiesEnumerator* e) override;
  void AdvanceWave() override;
  void DisposeMaterials() override;
};

qk_vinst::CInstrument* MakeGLFlag();
qk_pal::CAbstractPaletteNode* MakeGLFlagPalette(INT x, INT y, INT width, INT height);
void Init_();

// The palette page and its view: the four modes of the wave grid.
using CVariantPalette = vi_3dcommon::CPaletteContainer;
using CVariantView = vi_3dcommon::CPaletteView;

} // namespace vi_flag
