// The scene library's start-up settings, its keyword tables and its
// run-once initialiser.
//
// Start-up: when the library is loaded a static object fills the settings
// in this order: HThisDLLInstance, ImageCS, the six init defaults,
// glviewext::Init, BlendingFunction. The initialisers below are not
// called by it. The default font needs the framework's fonts, which exist
// only once the framework is up: Init_ makes it after the framework's
// modules.
//
// Keyword tables: each is the value names joined by ";" (no trailing ";"),
// the same names in slots of 32 characters (name and terminator) and the
// code of each name in the same order. The 3D instruments offer the joined
// string as a keyword property's choices and store the codes.
//
// Threads: the settings are written at load time and by the 3D support
// library before it creates views (GUI thread); ImageCS guards the image
// cache from any thread. BlendingFunction is atomic: a material takes it
// when it is made, on any thread (a palette reads its models' materials
// on a worker thread while an instrument is made).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "qk/types.h"
#include "views/vgr.h"
#include "w32/handle.h"

namespace glview {

extern w32::HINSTANCE HThisDLLInstance;
extern std::recursive_mutex ImageCS;
extern qk::BYTE initDepthBits;
extern qk::BYTE initStencilBits;
extern float initViewAngle;
extern float initEyeDistanceFactor;
extern qk::BYTE initEnableLineSmooth;
extern float initShadowVolumeFrontCapPolygonOffset;
extern std::atomic<std::uint32_t> BlendingFunction;
// The font of text in the 3D scenes: 10 points of the face lettering is
// made from (platform/gl's bundled face), antialiased. Null until Init_.
extern vgr::HFONT DefaultTTFont;
// Point size and quality byte of the default font.
inline constexpr std::int32_t kDefaultTTFontPoints = 10;
inline constexpr std::uint8_t kAntialiasedQuality = 4;

// A keyword slot: a name and its terminator.
using TKeywordSlot = std::array<char, 32>;

using TSelectionModeString = std::array<char, 25>;
using TSelectionModeStringArray = std::array<TKeywordSlot, 3>;
using TSelectionModeCardArray = std::array<std::uint32_t, 3>;
using TSelectionModeStringGr = std::array<char, 35>;
using TSelectionModeStringArrayGr = std::array<TKeywordSlot, 4>;
using TSelectionModeCardArrayGr = std::array<std::uint32_t, 4>;
using TBoundingBoxModeString = std::array<char, 22>;
using TBoundingBoxModeStringArray = std::array<TKeywordSlot, 2>;
using TBoundingBoxModeCardArray = std::array<std::uint32_t, 2>;
using TBoundingBoxModeStringGr = std::array<char, 32>;
using TBoundingBoxModeStringArrayGr = std::array<TKeywordSlot, 3>;
using TBoundingBoxModeCardArrayGr = std::array<std::uint32_t, 3>;
using TBlendingModeString = std::array<char, 26>;
using TBlendingModeStringArray = std::array<TKeywordSlot, 2>;
using TBlendingModeCardArray = std::array<std::uint32_t, 2>;
using TTextureFilterString = std::array<char, 15>;
using TTextureFilterStringArray = std::array<TKeywordSlot, 2>;
using TTextureFilterCardArray = std::array<std::uint32_t, 2>;
using TImageFormatString = std::array<char, 9>;
using TImageFormatStringArray = std::array<TKeywordSlot, 2>;
using TImageFormatCardArray = std::array<std::uint32_t, 2>;

extern const TSelectionModeString SelectionModeString;
extern const TSelectionModeStringArray SelectionModeStringArray;
extern const TSelectionModeCardArray SelectionModeCardArray;
extern const TSelectionModeStringGr SelectionModeStringGr;
extern const TSelectionModeStringArrayGr SelectionModeStringArrayGr;
extern const TSelectionModeCardArrayGr SelectionModeCardArrayGr;
extern const TBoundingBoxModeString BoundingBoxModeString;
extern const TBoundingBoxModeStringArray BoundingBoxModeStringArray;
extern const TBoundingBoxModeCardArray BoundingBoxModeCardArray;
extern const TBoundingBoxModeStringGr BoundingBoxModeStringGr;
extern const TBoundingBoxModeStringArrayGr BoundingBoxModeStringArrayGr;
extern const TBoundingBoxModeCardArrayGr BoundingBoxModeCardArrayGr;
extern const TBlendingModeString BlendingModeString;
extern const TBlendingModeStringArray BlendingModeStringArray;
extern const TBlendingModeCardArray BlendingModeCardArray;
extern const TTextureFilterString TextureFilterString;
extern const TTextureFilterStringArray TextureFilterStringArray;
extern const TTextureFilterCardArray TextureFilterCardArray;
extern const TImageFormatString ImageFormatString;
extern const TImageFormatStringArray ImageFormatStringArray;
extern const TImageFormatCardArray ImageFormatCardArray;

// Makes DefaultTTFont (once; later calls keep it). GUI thread, with the
// framework up.
void CreateDefaultTTFont();

// The module's run-once initialiser: the framework's modules, the image
// library, the default font, glviewext, glview_, glshader, dbgcon and the
// worker threads, in that order; the counter is raised first, so the
// mutual calls from glviewext::Init_ and glshader::Init_ stop at once.
void Init_();
// For tests: how many times Init_ was called.
qk::DWORD InitCallCount();

}  // namespace glview
