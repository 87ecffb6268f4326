// gl_metaball, blobby bodies that merge and split: balls define a field on
// a grid of the cube -1 .. 1 (grid_size cells a side, 4 .. 50), and the
// surface where it is 1 is drawn as triangles (vi_metab/marching.h),
// mapped to the instrument's box and turned about z by the third phase,
// with a sphere-mapped reflection in the look "reflections". In the mode
// "time_demo" three balls move on fixed paths driven by the timer; in
// "programmable" the application places each ball with
// "SetMetaBall#CRRRR" and no timer runs. The same triangles feed the
// instrument's shadow volume. The frame is vi_solidkit/surface.h.
//
// Ownership: the instrument owns its balls, its grid and its materials.
// Threads: the section, the method and the timer steps on the GUI thread;
// the field, the surface and the shadow on the render thread, which takes
// a copy of the balls (written under SelectCS) and of the phases (under
// the instrument's lock) at the start of each pass. Errors: "SetMetaBall"
// for a ball the instrument does not have changes nothing, answers TRUE
// and writes an error line to the log with the instrument's name.
#pragma once

#include <vector>

#include "glview/material.h"
#include "vi_metab/marching.h"
#include "vi_solidkit/surface.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_metab {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kLookReflections = 0;
inline constexpr DWORD kLookSingleMaterial = 1;
inline constexpr DWORD kModeTimeDemo = 0;
inline constexpr DWORD kModeProgrammable = 1;
inline constexpr DWORD kMinGrid = 4;
inline constexpr DWORD kDefaultGrid = 50;
inline constexpr DWORD kDefaultBalls = 3;
inline constexpr DWORD kDefaultTimeStepMs = 40;
inline constexpr float kDefaultRadius = 0.22f;
// The most balls a body holds (the section's count is unlimited; each
// ball costs a field term at every grid point of every pass).
inline constexpr DWORD kMaxBalls = 256;
// The editor's steps of the demo before it is first shown.
inline constexpr DWORD kEditorSteps = 23;
// The method "SetMetaBall#CRRRR" and the ball index in its Order.
inline constexpr DWORD kSetMetaBallMethod = 0;
inline constexpr DWORD kBallIndexMask = 0xFFFF;
// The sphere map ("JPEGBINARY").
inline constexpr DWORD kSphereMapPicture = 113;

class CGLMetaBall : public vi_solidkit::CSurfaceInstrument {
public:
  CGLMetaBall();

  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void ReadFinalized() override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;

  void ResetOwn() override;
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) override;
  void DescribeOwn(qk_desc::CPropertiesEnumerator* e) override;
  void Step() override;
  bool Animated() override { return Mode == kModeTimeDemo; }
  void DisposeMaterials() override;

  // SetMetaBall: the ball of the low 16 bits of order (under SelectCS);
  // false for a ball the instrument does not have.
  bool SetMetaBall(DWORD order, float radius, float x, float y, float z);
  // The balls and the field of a pass (render thread): the balls copied,
  // in the demo placed by the phases, the field evaluated on the grid.
  void PrepareField(float& turn);

  DWORD Look = kLookReflections;
  DWORD Mode = kModeTimeDemo;
  glview::CMaterial surfaceMaterial, sphereMapMaterial;
  float Phase[3] = {0, 0, 0};  // under CS
  DWORD gridSize = kDefaultGrid;
  DWORD gridSizeConst = qk_vinst::kLiteralConst;
  DWORD numBalls = kDefaultBalls;
  DWORD numBallsConst = qk_vinst::kLiteralConst;
  std::vector<TBall> Balls;             // written under SelectCS
  std::vector<TGridPoint> gridPoints;   // the render thread's
  DWORD GridCells = 0;                  // the render thread's: the cells of gridPoints
  std::vector<TBall> PassBalls;         // the render thread's copy
  DWORD triangleCount = 0;

private:
  // The grid of gridSize cells (render thread), built by the first pass
  // and again only when its size changed.
  void FitGrid();
  void DrawSurface();
};

// The demo's places of the balls that exist (0, 1 and 2) for the phases.
void PlaceDemoBalls(TBall* balls, DWORD count, const float (&phase)[3]);

qk_vinst::CInstrument* MakeGLMetaBall();
qk_pal::CAbstractPaletteNode* MakeGLMetaBallPalette(INT x, INT y, INT width, INT height);
void Init_();

// The palette page and its view: the two modes as pictures.
using CVariantPalette = vi_3dcommon::CPaletteContainer;
using CVariantView = vi_3dcommon::CPaletteView;

} // namespace vi_metab
