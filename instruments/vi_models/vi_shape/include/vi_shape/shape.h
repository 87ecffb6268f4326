// gl_shape: a plain solid of the model library, one of ten kinds (box,
// sphere, half sphere, cylinder, cone, truncated cone, each curved one
// also open, without its caps) in the material "surface", and for the half
// sphere a ground disc in "ground" when the section defines that material.
// The surface's texture repeats along x and y, the ground's by its own
// count. It blinks its view's background under a boolean condition, as
// the poster does, and has no value, events or procedures.
//
// Ownership: the instrument owns its blink expression and its materials;
// its display lists are the display-list manager's, shared by the shapes
// of a context with equal space and key (a key whose repeats do not pack
// gives the shape lists of its own). Threads: the GUI thread reads the
// section and blinks; the render thread builds and draws the lists and
// the shadow source. The colours under the instrument's lock. Errors: the
// section's messages end reading.
#pragma once

#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/value.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_shape {

using qk::DWORD;
using qk::INT;

// The kinds, in the order of the look list.
enum : DWORD {
  skBox,
  skSphere,
  skHalfSphere,
  skOpenHalfSphere,
  skCylinder,
  skOpenCylinder,
  skCone,
  skOpenCone,
  skCutCone,
  skOpenCutCone
};
inline constexpr DWORD kKindCount = 10;
// The ground disc's list kind (beside the ten kinds).
inline constexpr DWORD kGroundKind = 10;
// The truncated cone's top radius, a part of its base's.
inline constexpr float kCutConeTop = 0.4f;
inline constexpr float kDefaultExtent = 10.0f;
inline constexpr INT kDefaultViewSize = 50;

// The open kinds (their shadows are open occluders, their caps left out).
constexpr bool IsOpenKind(DWORD kind) {
  return kind == skOpenHalfSphere || kind == skOpenCylinder || kind == skOpenCone ||
         kind == skOpenCutCone;
}
// Whether the sphere is drawn by the GLU quadric (both repeats 1).
constexpr bool QuadricSphere(double xRepeat, double yRepeat) {
  return xRepeat == 1.0 && yRepeat == 1.0;
}

class CGLShape : public qk_3d::C3DInstrument {
public:
  CGLShape();
  void Done() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;
  virtual void SetRect(const view::TRect& rect);

  void ResetShape();
  // The material of the ground disc: "ground" when the section gave it.
  glview::CMaterial& GroundDiscMaterial() { return GroundDefined ? GroundMaterial : SurfaceMaterial; }

  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  DWORD BlinkRate = 2;
  vi_3dcommon::TBackgrounds Backgrounds;
  glview::CMaterial SurfaceMaterial, GroundMaterial;
  bool GroundDefined = false;
  DWORD Kind = skBox;
  double YTexRepeat = 1, XTexRepeat = 1, GroundTexRepeat = 1;
  DWORD YTexRepeatConst = qk_vinst::kLiteralConst, XTexRepeatConst = qk_vinst::kLiteralConst,
        GroundTexRepeatConst = qk_vinst::kLiteralConst;
  DWORD BodyList = 0, GroundList = 0;
  // The lists are the shape's own (their key would not pack).
  bool OwnBodyList = false, OwnGroundList = false;
  bool ShadowBuilt = false;

private:
  void BuildList(DWORD& list, bool& own, DWORD kind, bool textured, double a, double b,
                 const std::function<void()>& draw);
  void DrawBody(bool textured);
};

qk_vinst::CInstrument* MakeGLShape();
qk_pal::CAbstractPaletteNode* MakeGLShapePalette(INT x, INT y, INT width, INT height);
// Run once (vi_frame::FirstRun): the 3D support and the library's modules.
void Init_();

} // namespace vi_shape
