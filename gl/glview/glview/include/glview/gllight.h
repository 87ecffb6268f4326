// The lights of a scene: up to eight OpenGL lights with their colours,
// positions, shadow colour, soft-shadow parameters and lens-flare switch,
// set into the current rendering context as they are or mirrored through
// the origin (for reflections).
//
// Ownership: a CLight is a plain value; copying it copies every light.
// Threads: one object is used by one thread at a time; the GLSet and
// Solve operations run on the thread whose rendering context is current.
// Errors: none; an index above 7 is ignored by the setters and reads as
// false from the predicates.
#pragma once

#include <cstdint>

#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "glview/glstate.h"
#include "qk/types.h"

namespace glview {

class CCamera;

// One light. A cleared entry holds the library's default light, undefined.
struct TLightEntry {
  qk::BOOLEAN Defined;          // the light exists and is switched on
  T4GLfloat Ambient;
  T4GLfloat Diffuse;
  T4GLfloat Specular;
  T3GLfloat ShadowColor;        // colour of the shadows this light casts
  T4GLfloat Position;           // w 1: a position, w 0: a direction; before Space
  std::uint32_t DiffuseNumber;  // interpolation steps of soft shadows
  float DiffuseSpace;           // distance of the soft shadows' sources
  qk::BOOLEAN FlaresDisabled;   // no lens flares for this light
  qk::BOOLEAN FrustumVisible;   // inside the view frustum when last solved
};

class CLight {
 public:
  // Space (10, 10, 10), every light cleared, light 0 defined.
  CLight();
  CLight(const CLight&) = default;
  CLight& operator=(const CLight&) = default;

  virtual void SetSpace(TVertex space);
  // Defines the light and gives it these values (FrustumVisible stays).
  virtual void SetLight(std::uint32_t index, T4GLfloat ambient, T4GLfloat diffuse, T4GLfloat specular,
                        T3GLfloat shadowColor, T4GLfloat position, std::uint32_t diffuseNumber,
                        float diffuseSpace, qk::BOOLEAN flaresDisabled);
  // FrustumVisible of every defined light: its homogenised position, taken
  // through the current modelview matrix, strictly inside every plane of
  // the camera's frustum but the far one. The frustum must be up to date.
  virtual void SolveLightsVistamereFrustum(CCamera* camera);
  // The same for one light, defined or not (index 0 .. 7), returned.
  virtual qk::BOOLEAN SolveLightVistamereFrustum(std::uint32_t index, CCamera* camera);
  // Every field of the entry to its default, undefined.
  virtual void ClearLight(std::uint32_t index);
  virtual qk::BOOLEAN IsDefined(std::uint32_t index);
  virtual qk::BOOLEAN IsFlaresDisabled(std::uint32_t index);
  // Iteration over the defined lights in index order: GetFirst gives the
  // lowest, GetNext the next after the one reached. When none is left the
  // index becomes 0, the iteration starts again and the result is false.
  virtual qk::BOOLEAN GetFirst(std::uint32_t* index);
  virtual qk::BOOLEAN GetNext(std::uint32_t* index);
  // The position scaled by Space, w as stored; with homogenize and w not
  // 0 divided by w (w then 1). The index must be 0 .. 7.
  virtual T4GLfloat GetLightPosition(std::uint32_t index, qk::BOOLEAN homogenize);
  // The mean of ambient, diffuse and specular, alpha too.
  virtual TRGBA GetAverageLightColor(std::uint32_t index);
  virtual TRGB GetShadowColor(std::uint32_t index);
  // The defined lights counted from light 0 up to the first undefined one.
  virtual std::int32_t GetNumEnabledLights();
  // Sets and enables every defined light in the current context (the
  // mirrored form negates x, y and z of the positions); undefined lights
  // are neither set nor switched off.
  virtual void GLSetLights();
  virtual void GLSetInvertedLights();

  // Clears every light, then defines light 0.
  void LightParametersInit();

  TVertex Space;
  TLightEntry Lights[kLightCount];
  std::uint32_t Current;
};

}  // namespace glview
