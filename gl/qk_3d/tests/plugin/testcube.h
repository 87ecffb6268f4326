// For tests only: the 3D instrument class of the test plug-in
// (qk3d_testcube.so), "testcube": a scene of one cube group under the
// scene root and a ball drawn with the instrument's slices beside it, both
// drawn in the solid pass (the ball is part of the cube group), that counts its frames and records
// the picks it is handed. Its section reads, beside the entries of every
// instrument and the 3D entries of every 3D instrument, "background = r, g, b ;"
// (0 .. 255), "boxes = n ;", "materials_refused ;" (the class then takes
// no "material" entry) and "effect = mirror | planar_shadow |
// stencil_shadow ;":
// the instrument then stands for a perspective panel whose camera looks
// down on a floor under the cube that mirrors it or takes its shadow (planar,
// or, in perspective, through the stencil shadow volume of the cube).
//
// Threads: frames are counted on the render thread; picks are recorded on
// the GUI thread. The tests reach the class through the instrument
// manager, not by linking the plug-in.
#pragma once

#include <atomic>
#include <vector>

#include "glview/camera.h"
#include "qk_3d/instrument.h"

namespace qk3d_test {

// Half the cube's edge, in the units of the space (50 by default).
inline constexpr float kCubeHalf = 20.0f;

struct TPick {
  std::uint32_t Kind;
  std::uint32_t Name;
  float A, B;
};

class CTestCube : public qk_3d::C3DInstrument {
 public:
  CTestCube();
  void InitInstrument() override;
  bool ReadSelf(qk::DWORD high, char* err) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLProcessMousePick(vcore::TEvent* event, qk::DWORD name, float a, float b) override;
  void UpdateRenderInfo(glview::CRenderInfo* info) override;
  void GLSolveEffect(glview::CGroup* group, glview::CEffectInfo* effectInfo) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  void Done() override;
  // Its materials "cube" and "ball", which colour the two shapes.
  glview::CMaterial* FindMaterial(qk::DWORD high, char* name) override;
  // The same two, offered to the inspector.
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  glview::CGroup* Cube = nullptr;
  glview::CGroup* Floor = nullptr;
  // "boxes = n ;": groups box1 .. boxn under the scene root, each drawn
  // as a small box where its transformations put it.
  std::vector<glview::CGroup*> Boxes;
  bool FloorMirrors = false;
  glview::CCamera Camera;
  // The cube as a closed occluder, its corners in the cube's own units.
  glview::CShadowVolume CubeVolume;
  glview::CMaterial CubeMaterial;
  glview::CMaterial BallMaterial;
  std::atomic<int> Frames{0};
  std::vector<TPick> Picks;
};

}  // namespace qk3d_test
