// For tests only: a camera whose frustum planes are set by hand to the
// eye-space box x in (-2, 2), y in (-1, 1), z in (-10, -1), normalised,
// with a far plane that refuses everything (the library's callers test
// every plane but the far one).
#pragma once

#include "glview/camera.h"

namespace glview_tests {

inline void SetBoxFrustum(glview::CCamera* cam) {
  using glview::Init4GLfloat;
  cam->frustumPlanes[glview::kPlaneRight] = Init4GLfloat(-1, 0, 0, 2);
  cam->frustumPlanes[glview::kPlaneLeft] = Init4GLfloat(1, 0, 0, 2);
  cam->frustumPlanes[glview::kPlaneTop] = Init4GLfloat(0, -1, 0, 1);
  cam->frustumPlanes[glview::kPlaneBottom] = Init4GLfloat(0, 1, 0, 1);
  cam->frustumPlanes[glview::kPlaneNear] = Init4GLfloat(0, 0, -1, -1);
  cam->frustumPlanes[glview::kPlaneFar] = Init4GLfloat(0, 0, 0, -1);
}

}  // namespace glview_tests
