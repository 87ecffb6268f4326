// gl_poster, the textured board of the basic 3D set: a flat rectangle
// (look_1) or disc (look_2) in the instrument's x-y plane covered with the
// material "surface", its texture repeated along x and y (the library's
// built-in picture when the section gives no image). The board can be a
// mirror of the whole scene (blended over its reflection, additive or
// subtractive) and a receiver of planar shadows, both registered with
// the scene through GLSolveEffect; a blink condition alternates the
// view's background and the mirror's background between two pairs.
//
// Ownership: the instrument owns its blink expression and material; the
// board's list is shared through the display-list manager (or, when its
// repeats do not fit the list key, owned by the instrument). Threads: the
// section, activation, colours and procedures on the GUI thread, the scene
// on the render thread; the colours, the mirror's state and the root
// group's mirror and shadow options under the instrument's lock. Errors:
// the section's messages end reading; an unknown method id answers false.
#pragma once

#include "glview/group.h"
#include "glview/material.h"
#include "qk_3d/instrument.h"
#include "qk_expr/reference.h"
#include "vi_3dcommon/board.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_solidpos {

using qk::DWORD;
using qk::INT;

// The root group's options that make the board a mirror and a receiver
// of planar shadows.
inline constexpr std::uint32_t goReflections = 13;
inline constexpr std::uint32_t goPlanarShadows = 14;
// How the board is blended over its reflection.
inline constexpr DWORD kAdditive = 0;
inline constexpr DWORD kSubtractive = 1;
// The default colours: the view's background and the mirror's, normal
// and alternative.
inline constexpr DWORD kDefaultBackground = 0x000000;
inline constexpr DWORD kDefaultMirrorBackground = 0x7F7F7F;
inline constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;
inline constexpr DWORD kDefaultBlinkMirrorBackground = 0x00007F;
// The mirror's background before a colour is read, set or shown.
inline constexpr float kInitialMirrorGrey = 0.25f;
// The diffuse alpha of a mirror board of an opaque material.
inline constexpr float kMirrorAlpha = 0.8f;
// The library's built-in picture of the board ("JPEGBinary").
inline constexpr DWORD kBoardPictureId = 125;
// The methods, by id.
enum : DWORD {
  prReflections,
  prSetAdditive,
  prSetSubtractive,
  prTransparentMirror,
  prPlanarShadows,
  kPosterMethodCount
};

// A colour pair: the view's background and the mirror's.
struct TColourPair {
  DWORD Background;
  DWORD MirrorBackground;
};

class CGLPoster : public qk_3d::C3DInstrument {
public:
  CGLPoster();

  void Done() override;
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
  void GLSolveEffect(glview::CGroup* group, glview::CEffectInfo* effectInfo) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  virtual void SetRect(const view::TRect& rect);

  void ResetPoster();
  // Whether the root group carries the option (goReflections,
  // goPlanarShadows); the caller holds the lock where it matters.
  bool RootOption(std::uint32_t bit) const {
    return PGroupNode != nullptr && ((PGroupNode->OptionsBits >> bit) & 1u) != 0;
  }
  // The board's list key: look_1 (kind 0) keys the two repeats, look_2
  // (kind 1) the x repeat; untextured boards 0 and 1. False when it cannot
  // be shared (the list is then the instrument's own): repeats outside
  // the key, or a textured look_1 key of 0 or 1, which is an untextured
  // board's.
  bool ListKey(DWORD& key) {
    const bool textured = SurfaceMaterial.IsTexture() != 0;
    if (Look == 0) {
      if (!textured) return key = 0, true;
      return vi_3dcommon::MakeListKey(0, XTexRepeat, YTexRepeat, key) && key > 1;
    }
    if (!textured) return key = 1, true;
    return vi_3dcommon::MakeListKey(1, 0, XTexRepeat, key);
  }

  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  DWORD BlinkRate = 2;
  TColourPair Normal{kDefaultBackground, kDefaultMirrorBackground};
  TColourPair Alternative{kDefaultBlinkBackground, kDefaultBlinkMirrorBackground};
  const TColourPair* CurrentColours = &Normal;
  DWORD Look = 0;
  DWORD ReflectionsType = kAdditive;
  bool TransparentMirror = false;
  glview::CMaterial SurfaceMaterial;
  float MirrorRGB[3] = {kInitialMirrorGrey, kInitialMirrorGrey, kInitialMirrorGrey};
  bool UseMirrorBackgroundColor = false;
  double YTexRepeat = 1.0;
  DWORD YTexRepeatConst = qk_vinst::kLiteralConst;
  double XTexRepeat = 1.0;
  DWORD XTexRepeatConst = qk_vinst::kLiteralConst;
  DWORD SurfaceList = 0;
  // The list is the instrument's own, not the manager's.
  bool OwnList = false;
  // The shadow volume's source (the base's ShadowVolume) is built.
  bool ShadowBuilt = false;

private:
  void SetOption(std::uint32_t bit, bool on);
  void ShowMirrorColour(DWORD color);
  void DrawList(glview::CRenderInfo* info, glview::CGroup* group);
  bool ReadColours(DWORD high, char* err, TColourPair& pair, bool blink);
};

qk_vinst::CInstrument* MakeGLPoster();
// The palette page: two thumbnails of 100 x 100, look_1 and look_2.
qk_pal::CAbstractPaletteNode* MakeGLPosterPalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_solidpos
