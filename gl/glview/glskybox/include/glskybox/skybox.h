// The sky box: a large textured cube around a centre its owner sets,
// drawn as the background without lighting and without writing depth,
// with three ways of turning the top and bottom images (the keyword table
// BoxModeString).
//
// Ownership: the box owns its six face materials and their images.
// Threads: the GL operations on the thread that owns the rendering
// context; images may be loaded before on any one thread. Errors: image
// loading answers through the face material's result and message; a face
// number above 5 gives false and an empty message.
#pragma once

#include <array>
#include <cstdint>

#include "glview/material.h"
#include "glview/renderinfo.h"
#include "qk/types.h"

namespace glskybox {

// Turning of the top and bottom images.
inline constexpr std::uint32_t kTopBottomRotated180 = 0;
inline constexpr std::uint32_t kTopBottomRotated0 = 1;
inline constexpr std::uint32_t kTopBottomRotatedPlusMinus180 = 2;
inline constexpr int kFaceCount = 6;
inline constexpr float kDefaultHalfSize = 20000.0f;

using TStr76_1_ = std::array<char, 77>;
using TBoxModeStringArray = std::array<std::array<char, 64>, 3>;
using TBoxModeCardArray = std::array<std::uint32_t, 3>;
extern const TStr76_1_ BoxModeString;
extern const TBoxModeStringArray BoxModeStringArray;
extern const TBoxModeCardArray BoxModeCardArray;

class CSkyBox {
 public:
  // The defaults, then Initialize(0, 1, 0).
  CSkyBox();
  virtual ~CSkyBox() = default;
  CSkyBox(const CSkyBox&) = delete;
  CSkyBox& operator=(const CSkyBox&) = delete;

  // The mode, the filtering (nearest with clamping, or linear with the
  // edge inset) and the face materials' colours; before the textures are built.
  void Initialize(std::uint32_t mode, std::uint32_t nearest, float inset);

  virtual qk::BOOLEAN LoadImageFromFile(qk::DWORD msgHigh, char* msg, const char* path, FIOR::CRed2A* redirection,
                                        std::uint32_t face);
  virtual qk::BOOLEAN LoadImageFromResource(qk::DWORD msgHigh, char* msg, w32::HMODULE module, qk::DWORD typeHigh,
                                            const char* type, std::uint32_t id, std::uint32_t face);
  virtual void GLBuildRCResources(glview::CRenderInfo info, glview::CTextureManager* textureManager);
  virtual void GLFreeRCResources(glview::CRenderInfo info);
  // Faces 0 to 3, then top and bottom by the mode (none for another
  // mode); depth tested only by render option 11, never written; depth
  // writes, depth testing, lighting, blending and colour material on after.
  virtual void GLRender(glview::CRenderInfo info);
  virtual void SetCenter(glview::TVertex c);
  virtual void GetTexturePath(qk::DWORD high, char* buffer, std::uint32_t face);
  virtual void DisposeData();

  glview::TVertex center{0, 0, 0};
  float halfSize = kDefaultHalfSize;
  std::uint32_t boxMode = kTopBottomRotated180;
  std::uint32_t nearestFiltering = 1;
  float edgeInset = 0;
  float texMin = 0;
  float texMax = 1.0f;
  glview::CMaterial faces[kFaceCount];
};

// The module's run-once initialiser: glview, glviewext, glmodel and dbgcon.
void Init_();

}  // namespace glskybox
