// The built-in shaders: the shadow-volume shader that receives the light
// position, the swaying shader that bends geometry between two heights
// (and its shadow-volume form), and the bump-map shader fed a tangent and
// a binormal per vertex. Each loads its fixed files from the shaders
// folder and is held by the shader manager under its GetShaderId.
//
// Ownership, threads and errors as CShader's (shader.h); a file that
// cannot be read leaves its stage empty, so the shader is never valid.
#pragma once

#include <cstdint>

#include "glshader/shader.h"
#include "glview/glmath.h"

namespace glshader {

// The fixed attribute locations of the bump-map shader's vectors.
inline constexpr GLuint kTangentAttribute = 14;
inline constexpr GLuint kBinormalAttribute = 15;
// The message buffer of LoadShader: 256 characters.
inline constexpr qk::DWORD kLoadShaderMsgHigh = 255;

class CShadowVolumeShader : public CShader {
 public:
  void GetDataLocation() override;
  void SetData(glview::CRenderInfo* info) override;
  std::uint32_t GetShaderId() override;
  // Reaches the program at the next binding.
  virtual void SetLightPos(glview::THVertex position);

  glview::THVertex lightPos{0, 0, 0, 1};
  std::int32_t lightPosLocation = -1;
};

// What the two swaying shaders hold: the angle, the heights between which
// they bend and the noise, with their uniform locations.
struct TSwayInputs {
  float angle = 0;
  float fromY = -100;
  float toY = 100;
  float noise = 0;
  std::int32_t angleLocation = -1;
  std::int32_t fromYLocation = -1;
  std::int32_t toYLocation = -1;
  std::int32_t noiseLocation = -1;
};

class CSwayInTheWindShader : public CShader {
 public:
  void GetDataLocation() override;
  void SetData(glview::CRenderInfo* info) override;
  std::uint32_t GetShaderId() override;
  // "SwayInTheWind.vsh" as the GLSL vertex shader.
  virtual qk::BOOLEAN LoadShader();
  virtual void SetShaderInputData(float angle, float fromY, float toY, float noise);

  TSwayInputs sway;
  char message[kLoadShaderMsgHigh + 1] = {};
};

class CSwayInTheWindShadowVolumeShader : public CShadowVolumeShader {
 public:
  void GetDataLocation() override;
  void SetData(glview::CRenderInfo* info) override;
  std::uint32_t GetShaderId() override;
  // "SwayInTheWindShadow.vsh" as the GLSL vertex shader.
  virtual qk::BOOLEAN LoadShader();
  virtual void SetShaderInputData(float angle, float fromY, float toY, float noise);

  TSwayInputs sway;
  char message[kLoadShaderMsgHigh + 1] = {};
};

class CBumpmapShader : public CShader {
 public:
  void GetDataLocation() override;
  void SetData(glview::CRenderInfo* info) override;
  std::uint32_t GetShaderId() override;
  // "Bumpmap.vsh" and "Bumpmap.fsh" as the GLSL stages.
  virtual qk::BOOLEAN LoadShader();
  // Per vertex, between the vertex calls of a bound bump-mapped mesh.
  virtual void SetVertexInputData(glview::TVertex tangent, glview::TVertex binormal);

  std::int32_t tangentLocation = -1;
  std::int32_t binormalLocation = -1;
  qk::BOOLEAN bindAttributes = 0;  // the vectors at locations 14 and 15
  char message[kLoadShaderMsgHigh + 1] = {};

 protected:
  void BindAttributeLocations() override;
};

}  // namespace glshader
