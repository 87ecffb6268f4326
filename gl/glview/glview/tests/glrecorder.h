// For tests only: a recording seam over the OpenGL calls the primitives
// make. The test program defines these few entry points itself, so every
// call from the library reaches them first; each is recorded while a
// Recording is alive and then passed on to the real OpenGL (which does
// nothing when no context is current).
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace glview_tests {

enum class GlOp { kBegin, kEnd, kVertex, kNormal, kColor, kTexCoord, kLoadName, kFrontFace, kRotate, kMaterial };

struct GlCall {
  GlOp op;
  std::uint32_t arg;  // the mode, name, orientation or material parameter
  float v[4];         // the coordinates (a vertex: x, y, z, w; a rotation: angle, x, y, z)
};

// The calls recorded while alive (one at a time, on one thread).
class Recording {
 public:
  Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  ~Recording();
  const std::vector<GlCall>& Calls() const { return calls_; }
  std::vector<GlCall> Of(GlOp op) const;
  std::size_t Count(GlOp op) const { return Of(op).size(); }

 private:
  std::vector<GlCall> calls_;
};

}  // namespace glview_tests
