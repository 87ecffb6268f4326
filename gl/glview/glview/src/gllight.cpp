// The lights of a scene and their setting into OpenGL.
#include "glview/gllight.h"

#include "glview/camera.h"
#include "glview/glspecial.h"

namespace glview {

namespace {
// The float nearest to one third.
constexpr float kThird = 0.33333334f;
constexpr float kDefaultDiffuseSpace = 0.1f;
}  // namespace

// Space is the scale applied to light positions when they are read; with the initial 10 a stored
// (1, 2, 3) stands at (10, 20, 30).
CLight::CLight() : Space{10.0f, 10.0f, 10.0f}, Lights{}, Current(0) { LightParametersInit(); }

void CLight::LightParametersInit() {
  for (std::uint32_t i = 0; i < kLightCount; ++i) ClearLight(i);
  // Clearing leaves each light undefined, so light 0 is switched on afterwards to give a new scene
  // one light with the default values.
  Lights[0].Defined = 1;
}

// Stored positions are not changed; the new scale takes effect the next time they are read or set
// into OpenGL.
void CLight::SetSpace(TVertex space) { Space = space; }

void CLight::SetLight(std::uint32_t index, T4GLfloat ambient, T4GLfloat diffuse, T4GLfloat specular,
                      T3GLfloat shadowColor, T4GLfloat position, std::uint32_t diffuseNumber, float diffuseSpace,
                      qk::BOOLEAN flaresDisabled) {
  // An index out of range is ignored without a report. FrustumVisible is not set below and keeps
  // its value until the next frustum solve.
  if (index >= kLightCount) return;
  TLightEntry& l = Lights[index];
  l.Defined = 1;
  l.Ambient = ambient;
  l.Diffuse = diffuse;
  l.Specular = specular;
  l.ShadowColor = shadowColor;
  l.Position = position;
  l.DiffuseNumber = diffuseNumber;
  l.DiffuseSpace = diffuseSpace;
  l.FlaresDisabled = flaresDisabled;
}

void CLight::ClearLight(std::uint32_t index) {
  if (index >= kLightCount) return;
  TLightEntry& l = Lights[index];
  l.Defined = 0;
  l.Ambient = light0Ambient;
  l.Diffuse = light0Diffuse;
  l.Specular = light0Specular;
  l.ShadowColor = light0ShadowColor;
  l.Position = light0Pos;
  l.DiffuseNumber = 0;
  l.DiffuseSpace = kDefaultDiffuseSpace;
  l.FlaresDisabled = 0;
  l.FrustumVisible = 0;
}

qk::BOOLEAN CLight::IsDefined(std::uint32_t index) { return index < kLightCount && Lights[index].Defined ? 1 : 0; }

qk::BOOLEAN CLight::IsFlaresDisabled(std::uint32_t index) {
  return index < kLightCount && Lights[index].FlaresDisabled ? 1 : 0;
}

// Starts a walk over the defined lights. The place is kept in Current, so an object supports one
// walk at a time. GetNext searches from light 1, which is why light 0 is tested here.
qk::BOOLEAN CLight::GetFirst(std::uint32_t* index) {
  Current = 0;
  if (Lights[0].Defined) {
    *index = 0;
    return 1;
  }
  return GetNext(index);
}

qk::BOOLEAN CLight::GetNext(std::uint32_t* index) {
  for (std::uint32_t i = Current + 1; i < kLightCount; ++i) {
    if (Lights[i].Defined) {
      Current = i;
      *index = i;
      return 1;
    }
  }
  // The end of the walk resets the place: with lights 0 and 2 defined the walk gives 0, 2, then
  // returns 0. A further GetNext would start again behind light 0.
  Current = 0;
  *index = 0;
  return 0;
}

// The index must be below kLightCount. With Space 10 a stored (1, 2, 3, 2) becomes (10, 20, 30,
// 2), and homogenized (5, 10, 15, 1). A w of 0, a directional light, is not divided.
T4GLfloat CLight::GetLightPosition(std::uint32_t index, qk::BOOLEAN homogenize) {
  const T4GLfloat& p = Lights[index].Position;
  T4GLfloat r = {{Space.x * p[0], Space.y * p[1], Space.z * p[2], p[3]}};
  if (homogenize && r[3] != 0.0f) {
    for (int i = 0; i < 3; ++i) r[i] /= r[3];
    r[3] = 1.0f;
  }
  return r;
}

void CLight::SolveLightsVistamereFrustum(CCamera* camera) {
  for (std::uint32_t i = 0; i < kLightCount; ++i)
    if (Lights[i].Defined) SolveLightVistamereFrustum(i, camera);
}

qk::BOOLEAN CLight::SolveLightVistamereFrustum(std::uint32_t index, CCamera* camera) {
  const T4GLfloat p = GetLightPosition(index, 1);
  TVertex q{p[0], p[1], p[2]};
  // The planes are tested in eye space, so the camera's modelview matrix has to be current when
  // this is called.
  GLTransformVertexByActualModelviewMatrix(&q);
  Lights[index].FrustumVisible = camera->PointInFrustum(kFrustumPlanesButFar, q);
  return Lights[index].FrustumVisible;
}

TRGBA CLight::GetAverageLightColor(std::uint32_t index) {
  const TLightEntry& l = Lights[index];
  // Mean of the three colours per channel, alpha included: 0.2, 0.8 and 0.5 give 0.5. Values are
  // not clamped.
  auto mean = [&](int i) { return (l.Ambient[i] + l.Diffuse[i] + l.Specular[i]) * kThird; };
  return InitRGBA(mean(0), mean(1), mean(2), mean(3));
}

TRGB CLight::GetShadowColor(std::uint32_t index) {
  const T3GLfloat& c = Lights[index].ShadowColor;
  return TRGB{c[0], c[1], c[2]};
}

std::int32_t CLight::GetNumEnabledLights() {
  // Counts the unbroken run from light 0: with 0, 1 and 3 defined the result is 2.
  std::int32_t n = 0;
  while (n < static_cast<std::int32_t>(kLightCount) && Lights[n].Defined) ++n;
  return n;
}

void CLight::GLSetLights() {
  for (std::uint32_t i = 0; i < kLightCount; ++i) {
    const TLightEntry& l = Lights[i];
    if (l.Defined) GLSetLightParameters(i, l.Ambient, l.Diffuse, l.Specular, l.Position, Space);
  }
}

void CLight::GLSetInvertedLights() {
  for (std::uint32_t i = 0; i < kLightCount; ++i) {
    const TLightEntry& l = Lights[i];
    if (!l.Defined) continue;
    // Reflects the position through the origin. The w stays as it is, so a directional light
    // remains one.
    const T4GLfloat mirrored = {{-l.Position[0], -l.Position[1], -l.Position[2], l.Position[3]}};
    GLSetLightParameters(i, l.Ambient, l.Diffuse, l.Specular, mirrored, Space);
  }
}

}  // namespace glview
