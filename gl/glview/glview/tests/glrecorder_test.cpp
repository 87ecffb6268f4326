// The recording seam of the primitive tests, and a check that it sees the
// library's calls and passes them on to a real context.
#include "glrecorder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "glview/primitives.h"
#include "qkgl/gltest.h"

namespace glview_tests {
namespace {

// Puts its own versions of a few OpenGL functions in front of the real ones. Each wrapper passes
// its arguments to Record and then calls the next definition found through Real. The two sides
// share this one pointer: a Recording's constructor aims it at its own list and its destructor
// sets it to null. Ending one Recording therefore stops all recording and does not return to an
// earlier one.
std::vector<GlCall>* active = nullptr;

void Record(GlOp op, std::uint32_t arg, float a = 0, float b = 0, float c = 0, float d = 0) {
  // With no Recording alive nothing is stored, but the wrappers still forward the call.
  if (active != nullptr) active->push_back(GlCall{op, arg, {a, b, c, d}});
}

template <typename F>
F Real(const char* name) {
  // RTLD_NEXT starts the search after the object that holds this code. An ordinary lookup could
  // find the wrapper itself, which would then call itself without end.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

Recording::Recording() { active = &calls_; }
Recording::~Recording() { active = nullptr; }

// The result keeps the order of the calls and is a copy, so it stays valid after the Recording
// ends.
std::vector<GlCall> Recording::Of(GlOp op) const {
  std::vector<GlCall> out;
  for (const GlCall& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

}  // namespace glview_tests

using glview_tests::GlOp;
using glview_tests::Record;

extern "C" {

void glBegin(GLenum mode) {
  // The lookup runs once, on the first call, and its result is kept. The other wrappers do the
  // same.
  static const auto real = glview_tests::Real<void (*)(GLenum)>("glBegin");
  Record(GlOp::kBegin, mode);
  real(mode);
}
void glEnd() {
  static const auto real = glview_tests::Real<void (*)()>("glEnd");
  Record(GlOp::kEnd, 0);
  real();
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  static const auto real = glview_tests::Real<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
  // OpenGL sets w to 1 for a three-coordinate vertex, so recording 1 makes it comparable with a
  // glVertex4f call.
  Record(GlOp::kVertex, 0, x, y, z, 1.0f);
  real(x, y, z);
}
void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  static const auto real = glview_tests::Real<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glVertex4f");
  Record(GlOp::kVertex, 0, x, y, z, w);
  real(x, y, z, w);
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
  static const auto real = glview_tests::Real<void (*)(GLfloat, GLfloat, GLfloat)>("glNormal3f");
  Record(GlOp::kNormal, 0, x, y, z);
  real(x, y, z);
}
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
  static const auto real = glview_tests::Real<void (*)(GLfloat, GLfloat, GLfloat)>("glColor3f");
  Record(GlOp::kColor, 0, r, g, b, 1.0f);
  real(r, g, b);
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  static const auto real = glview_tests::Real<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glColor4f");
  Record(GlOp::kColor, 0, r, g, b, a);
  real(r, g, b, a);
}
void glTexCoord2f(GLfloat s, GLfloat t) {
  static const auto real = glview_tests::Real<void (*)(GLfloat, GLfloat)>("glTexCoord2f");
  Record(GlOp::kTexCoord, 0, s, t);
  real(s, t);
}
void glLoadName(GLuint name) {
  static const auto real = glview_tests::Real<void (*)(GLuint)>("glLoadName");
  Record(GlOp::kLoadName, name);
  real(name);
}
void glFrontFace(GLenum mode) {
  static const auto real = glview_tests::Real<void (*)(GLenum)>("glFrontFace");
  Record(GlOp::kFrontFace, mode);
  real(mode);
}
// A material's colour parameters (four values; the others are not read).
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
  static const auto real = glview_tests::Real<void (*)(GLenum, GLenum, const GLfloat*)>("glMaterialfv");
  // Only these names are read as four floats. GL_SHININESS, for example, points to a single value,
  // and reading three more would run past it. Other names are forwarded unrecorded.
  if (pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR || pname == GL_EMISSION)
    Record(GlOp::kMaterial, pname, params[0], params[1], params[2], params[3]);
  real(face, pname, params);
}
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  static const auto real = glview_tests::Real<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glRotatef");
  Record(GlOp::kRotate, 0, angle, x, y, z);
  real(angle, x, y, z);
}

}  // extern "C"

namespace {

using namespace glview_tests;

TEST(GlRecorder, SeesTheLibrarysCallsAndPassesThemOn) {
  qkgl_test::OffscreenContext gl(4, 4);
  ASSERT_TRUE(gl.Current());
  {
    // The inner scope ends the recording before the state queries below.
    Recording r;
    glview::GLRectangle(1, -1, 1, -1, 0.5f);
    ASSERT_EQ(r.Count(GlOp::kVertex), 4u);
    EXPECT_EQ(r.Calls().front().op, GlOp::kFrontFace);
  }
  // The real context got the calls too: its current normal and front face.
  GLfloat n[4] = {};
  glGetFloatv(GL_CURRENT_NORMAL, n);
  EXPECT_FLOAT_EQ(n[2], 1.0f);
  GLint face = 0;
  glGetIntegerv(GL_FRONT_FACE, &face);
  EXPECT_EQ(face, GL_CCW);
  // No Recording is alive here, so the changed front face shows that forwarding does not depend on
  // one.
  glview::GLRing(1, 0, 2, 0, 4, 0);
  glGetIntegerv(GL_FRONT_FACE, &face);
  EXPECT_EQ(face, GL_CW);
}

}  // namespace
