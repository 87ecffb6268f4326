// The render information handed to every node operation of a rendering
// pass, and the bits of its options word: the one table of pass bits that
// every 3D part of the system uses by these names.
//
// Threads: one render information belongs to the thread that renders the
// frame.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace glview {

class CCamera;
class CGroup;

// --- Render options (bits of CRenderInfo::Options) -----------------------------------
inline constexpr std::uint32_t roSolid = 1u << 0;
inline constexpr std::uint32_t roLines = 1u << 1;
inline constexpr std::uint32_t roAlphaTested = 1u << 2;
// Blended, depth writes off.
inline constexpr std::uint32_t roTransparent = 1u << 3;
// The three kinds of selection pass; a selection pass is any of them, and
// only then are pick names loaded.
inline constexpr std::uint32_t roSelectRunTime = 1u << 4;
inline constexpr std::uint32_t roSelectGroup = 1u << 5;
inline constexpr std::uint32_t roSelectInstrument = 1u << 6;
inline constexpr std::uint32_t roSelectionPasses = roSelectRunTime | roSelectGroup | roSelectInstrument;
// Groups only solve their effects.
inline constexpr std::uint32_t roEffectSolving = 1u << 7;
// The mirrored scene of MirrorGroup (front faces culled).
inline constexpr std::uint32_t roMirroredScene = 1u << 8;
inline constexpr std::uint32_t roMirrorSurfaces = 1u << 9;
inline constexpr std::uint32_t roMirrorIntoStencil = 1u << 10;
inline constexpr std::uint32_t roMirrorMainScene = 1u << 11;
inline constexpr std::uint32_t roMirrorOverImages = 1u << 12;
inline constexpr std::uint32_t roNoShadowReceivers = 1u << 13;
// Groups with option 15 are left out.
inline constexpr std::uint32_t roNoOption15Groups = 1u << 14;
inline constexpr std::uint32_t roShadowReceiversOnly = 1u << 15;
// Culled groups drawn, groups that cast no shadow left out.
inline constexpr std::uint32_t roCulledDrawn = 1u << 16;
// No material, colour or standard state is set: every selection pass and
// the shadow passes.
inline constexpr std::uint32_t roGeometryOnly = 1u << 17;
// Shadow casters flattened onto a plane (with roNoShadowReceivers and roGeometryOnly).
inline constexpr std::uint32_t roShadowFlattened = 1u << 18;
// A bitmap context: flares read the depth back.
inline constexpr std::uint32_t roBitmapContext = 1u << 21;
inline constexpr std::uint32_t roReuseMatrices = 1u << 22;
// bounding_box selection forced where the mode is normal.
inline constexpr std::uint32_t roForceBoundingBox = 1u << 23;
inline constexpr std::uint32_t roFrustumCulling = 1u << 24;
// The passes made of several bits.
inline constexpr std::uint32_t roMirrorStencilPass = roSolid | roMirrorSurfaces | roMirrorIntoStencil;  // 0x601
inline constexpr std::uint32_t roShadowCastersPass = roCulledDrawn | roGeometryOnly;                     // 0x30000
inline constexpr std::uint32_t roFlatShadowPass = roNoShadowReceivers | roGeometryOnly | roShadowFlattened;  // 0x62000

inline bool IsSelectionPass(std::uint32_t options) { return (options & roSelectionPasses) != 0; }

class CRenderInfo {
 public:
  CRenderInfo() = default;
  // Sets the options and the context; the camera, the pass counter (1) and
  // the flags and groups of a pass start again. The renderer's two own
  // pointers stay.
  void Init(std::uint32_t options, void* rcHandle, std::int32_t rcQualifier);

  std::uint32_t Options = 0;
  void* RCHandle = nullptr;
  // A second value that identifies the context (the rendering thread's id).
  std::int32_t RCQualifier = -1;
  CCamera* Camera = nullptr;
  std::int32_t PassCounter = 1;
  qk::BYTE SkipCulled = 0;
  CGroup* UncheckedGroup = nullptr;
  // When set, resources are freed only for the groups of this owner.
  void* OwnerFilter = nullptr;
  CGroup* MirrorGroup = nullptr;
  // For the renderer's own use.
  void* RendererData1 = nullptr;
  void* RendererData2 = nullptr;
  qk::BYTE EffectVisible = 0;
  qk::BYTE RendererFlag = 0;
  // What the groups being drawn have set up, for the shaders bound inside
  // them: 1 when the group's environment texture layer is on, else 0; the
  // fog mode of the group that turned fog on (0 none, 1 linear, 2
  // exponential, 3 squared exponential).
  std::int32_t EnvMapMode = 0;
  std::int32_t FogMode = 0;
};

}  // namespace glview
