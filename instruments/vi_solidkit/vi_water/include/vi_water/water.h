// gl_water, an animated water surface: the wave grid lying in the
// instrument's box (vi_water/wave_surface.h) with travelling waves,
// spreading ripples, a random drop every "ripple_step" steps and damping
// by "viscosity", in one of four modes, and a sphere-mapped reflection in
// the look "reflections". The application drops a ripple with
// "SetRipple#RRR"; in a running application a click on the surface drops
// one where it hits, through the grid's pick names (one a cell).
//
// Ownership, threads and locks: vi_water/wave_surface.h; SetRipple
// writes under SelectCS, a pick (which arrives under SelectCS) under the
// instrument's lock as well. The pick names are taken from the 3D
// support's name manager once, and again only when a grid needs more
// than the instrument holds. Errors: SetRipple's value is clamped to
// -1 .. 1 and its position to the grid by the wave grid.
#pragma once

#include "vi_water/wave_surface.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_water {

inline constexpr DWORD kLookReflections = 0;
inline constexpr DWORD kLookSingleMaterial = 1;
inline constexpr float kDefaultViscosity = 0.04f;
inline constexpr DWORD kDefaultRippleStep = 40;
// The method "SetRipple#RRR".
inline constexpr DWORD kSetRippleMethod = 0;
// The height of a ripple a click drops.
inline constexpr float kClickRipple = 1.0f;
// The reflection's sphere map ("JPEGBINARY").
inline constexpr DWORD kWaterSphereMap = 106;

class CGLWater : public CWaveSurface {
public:
  CGLWater();

  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void ReadFinalized() override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB) override;
  bool GLIsValidName(DWORD name) override;

  void ResetOwn() override;
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) override;
  void DescribeOwn(qk_desc::CPropertiesEnumerator* e) override;
  void AdvanceWave() override;
  void DisposeMaterials() override;
  void BuildOwnTextures(glview::CRenderInfo* info) override;
  void FreeOwnTextures(glview::CRenderInfo* info) override;

  // The names of the grid's cells: a new block only when the grid has
  // more cells than the block held.
  void AssignPickNames();
  // SetRipple: the value clamped to -1 .. 1 at the fractions of the grid
  // (under SelectCS).
  void SetRipple(float x, float y, float value);

  DWORD Look = kLookReflections;
  glview::CMaterial sphereMapMaterial;
  DWORD rippleStepConst = qk_vinst::kLiteralConst;
  DWORD viscosityConst = qk_vinst::kLiteralConst;
  DWORD FirstPickName = 0;
  DWORD HeldPickNames = 0;
};

qk_vinst::CInstrument* MakeGLWater();
qk_pal::CAbstractPaletteNode* MakeGLWaterPalette(INT x, INT y, INT width, INT height);
void Init_();

// The palette page and its view: the four modes as pictures.
using CVariantPalette = vi_3dcommon::CPaletteContainer;
using CVariantView = vi_3dcommon::CPaletteView;

} // namespace vi_water
