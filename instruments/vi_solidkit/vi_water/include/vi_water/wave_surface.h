// The part the water surface (gl_water) and the flag (gl_flag) share: an
// instrument around the wave grid glwave::CWave, drawn with its "surface"
// material in the box of its half-space. The grid sizes of the section
// ("grid_size_x", "grid_size_y"), the grid made when the section has been
// read and settled by a number of steps in the editor, the timer's step
// under the instrument's lock, the copy of the grid each pass draws, the
// surface's textures and the shadow volume of the grid. The frame of the
// surfaces is vi_solidkit/surface.h.
//
// Ownership: the instrument owns both grids and its materials. Threads:
// the section, the timer steps and the picks on the GUI thread; the
// passes on the render thread (the selection pass on the GUI thread, under
// SelectCS as the render thread's frames are). Wave is written under the
// instrument's lock CS (the water's SetRipple writes its velocities under
// SelectCS, which every pass holds); each pass takes the heights, normals
// and pick names into Shown under CS at its start and draws Shown, which
// only the passes touch. Errors: none; a grid the wave grid refuses is
// not drawn.
#pragma once

#include <cstdint>

#include "glview/material.h"
#include "glwave/wave.h"
#include "vi_solidkit/surface.h"

namespace vi_water {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kDefaultTimeStepMs = 40;
inline constexpr DWORD kDefaultGrid = 50;
// A grid size below kMinGrid gives kSmallGrid cells.
inline constexpr DWORD kMinGrid = 6;
inline constexpr DWORD kSmallGrid = 4;
// The editor settles a grid of gx cells across by gx x (gx / 8) + 1 steps,
// but by no more node updates than this (a 100 x 100 grid gets all its
// 1201 steps; a larger one fewer, so that a big grid in a section cannot
// hold the compiler up for minutes).
inline constexpr std::uint64_t kMaxSettleNodeSteps = 12500000;
// The group's option bit while which the animation does not step, beside
// the state bit of the frame.
inline constexpr DWORD kStepsHeldOptionBit = 6;
inline constexpr DWORD kLoaderHigh = 255;

// A section's grid size: below 6 it is 4; the wave grid's bound beyond.
DWORD GridSizeOf(DWORD read);
// The settling steps of a grid of columns x rows cells in the editor.
DWORD SettleSteps(DWORD columns, DWORD rows);

class CWaveSurface : public vi_solidkit::CSurfaceInstrument {
public:
  // flagForm: the grid stands upright in the box (a flag) instead of
  // lying in it (water).
  CWaveSurface(const vi_solidkit::TSurfaceClass& cls, bool flagForm);

  bool StepsHeld() override;
  void Step() override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;

  // One step of the wave grid (the class's model); the caller holds CS.
  virtual void AdvanceWave() = 0;
  // The class's textures beside the surface's, built and freed with it.
  virtual void BuildOwnTextures(glview::CRenderInfo*) {}
  virtual void FreeOwnTextures(glview::CRenderInfo*) {}

  // The shared reset: the surface material with its shininess, the grid's
  // defaults (and no grid), the constants none.
  void ResetWave(float shininess);
  // "grid_size_x" and "grid_size_y" (known false for another word).
  bool ReadGridSize(DWORD high, char* err, const char* word, bool& known);
  void DescribeGridSizes(qk_desc::CPropertiesEnumerator* e);
  // The grid in the instrument's box, made under CS.
  void CreateWaveGrid();
  // In the editor: the settling steps, under CS.
  void Settle();
  // Sets option bits of the instrument's scene group.
  void SetGroupOptions(std::initializer_list<DWORD> bits);
  // The pass's copy: the grid's heights, normals and names into Shown
  // (under CS); false when there is no grid to draw.
  bool TakePassGrid();
  // Whether the surface material is drawn in the pass of these options.
  bool SurfaceDrawnIn(DWORD options);
  // Shown drawn with the surface material's texture coordinates when it
  // has a texture.
  void DrawShown();

  glview::CMaterial surfaceMaterial;
  DWORD gridSizeXConst = qk_vinst::kLiteralConst;
  DWORD gridSizeYConst = qk_vinst::kLiteralConst;
  glwave::CWave Wave;   // under CS
  glwave::CWave Shown;  // the passes'
  const bool FlagForm;
  // How many nodes the shadow volume was made for (the passes').
  std::int32_t ShadowNodes = 0;
};

// A palette variant of the water and the flag dropped into s: the wave
// grid's mode of the index, variant 0 with the viscosity given, variant 1
// with a random drop every 5 steps.
void SetWaveVariant(CWaveSurface& s, DWORD index, float stillViscosity);

} // namespace vi_water
