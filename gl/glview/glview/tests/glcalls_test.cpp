// OpenGL call wrappers on an offscreen context: error texts, display lists
// with masked faults, trace lines through dbgcon and ";"-separated lists.
#include "glview/glcalls.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "glview/glspecial.h"
#include "qkgl/gltest.h"
#include "rtbase/fpu.h"

namespace {

using namespace glview;

// The sink keeps a pointer to this object, so it must outlive every debug write made while it is
// installed and must not be moved or copied. Output written before it is constructed is not
// collected.
struct Lines {
  std::vector<std::string> got;
  Lines() {
    dbgcon::Enable(true);
    dbgcon::SetSink([this](const std::string& l) { got.push_back(l); });
  }
  ~Lines() {
    // The sink goes first, so nothing can call the lambda once `got` is destroyed.
    dbgcon::SetSink({});
    dbgcon::Enable(false);
  }
};

TEST(GlCalls, ErrorTextsAndPendingErrors) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  // The texts are looked up by code alone, before any context exists.
  for (const Case& c : {Case{0, "No error has been recorded"},
                        Case{0x0500, "An unacceptable value is specified for an enumerated argument"},
                        Case{0x0501, "A numeric argument is out of range"},
                        Case{0x0502, "The specified operation is not allowed in the current state"},
                        Case{0x0503, "This function would cause a stack overflow"},
                        Case{0x0504, "This function would cause a stack underflow"},
                        Case{0x0505, "There is not enough memory left to execute the function"},
                        Case{0x0506, "Unknown error"}})
    EXPECT_STREQ(GLErrorText(c.code), c.text);

  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  char text[80];
  // The size argument is the highest index of the buffer, not its length: 79 for 80 places. Text
  // is written even when the answer is 0.
  EXPECT_EQ(IsGLError(sizeof text - 1, text), 0);
  EXPECT_STREQ(text, "No error has been recorded");
  glEnable(0x1234);  // not a capability
  EXPECT_EQ(IsGLError(sizeof text - 1, text), 1);
  EXPECT_STREQ(text, "An unacceptable value is specified for an enumerated argument");
  // An incomplete framebuffer: 0x0506, which has no text of its own.
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(IsGLError(sizeof text - 1, text), 1);
  EXPECT_STREQ(text, "Unknown error");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fb);
  // Cut at the capacity (a full text has no terminator).
  char small[6];
  glEnable(0x1234);
  // Highest index 5 means six places, all filled with "An una", so the check passes an explicit
  // length instead of looking for a terminator.
  EXPECT_EQ(IsGLError(sizeof small - 1, small), 1);
  EXPECT_EQ(std::string(small, sizeof small), "An una");

  Lines lines;
  CheckGLError(0);  // nothing pending: nothing written
  glEnable(0x1234);
  CheckGLError(1);  // read and dropped
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glEnable(0x1234);
  CheckGLError(0);
  // Exactly one line proves that the first two calls wrote nothing; only the last had an error to
  // report and was not told to drop it.
  EXPECT_EQ(lines.got, std::vector<std::string>{"An unacceptable value is specified for an enumerated argument"});
}

TEST(GlCalls, CallListMasksFaultsAndLeavesMasksAndFlags) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  // Scaling by infinity multiplies the identity's zeros by it: an invalid
  // operation of the processor while the list runs.
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glMatrixMode(GL_MODELVIEW);
  // The push and pop belong to the list, so the NaNs it produces never stay in the context's
  // modelview matrix between runs.
  glPushMatrix();
  glScalef(std::numeric_limits<float>::infinity(), 1.0f / 0.0f, 1);
  glPopMatrix();
  glEndList();
  std::feclearexcept(FE_ALL_EXCEPT);
  // Run bare first, with faults still masked: if the list raised nothing, the checks of the
  // wrappers below would pass without proving anything.
  glCallList(list);
  ASSERT_NE(std::fetestexcept(FE_INVALID), 0) << "the list raises nothing here";

  // From here an invalid operation that a wrapper let through would trap and end the process
  // rather than fail an expectation.
  const std::uint32_t before = rtbase::EnableFloatExceptions();
  const std::uint32_t unmasked = rtbase::GetFloatControl();
  GLCallList(list);
  EXPECT_EQ(rtbase::GetFloatControl(), unmasked);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  const GLuint names[2] = {list, list};
  GLCallLists(2, GL_UNSIGNED_INT, names);
  EXPECT_EQ(rtbase::GetFloatControl(), unmasked);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  // The floating-point control state belongs to the thread, so it is put back before later tests
  // inherit it.
  rtbase::RestoreFloatExceptions(before);
  glDeleteLists(list, 1);
  ChkMem();
}

TEST(GlCalls, TransformByTheCurrentModelview) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  // The scale, issued last, reaches the vertex first: x gives 1·2 + 1 = 3. The opposite order
  // would give (1 + 1)·2 = 4.
  glScalef(2, 2, 2);
  TVertex v{1, 1, 1};
  GLTransformVertexByActualModelviewMatrix(&v);
  EXPECT_EQ(v.x, 3.0f);
  EXPECT_EQ(v.y, 4.0f);
  EXPECT_EQ(v.z, 5.0f);
}

TEST(GlCalls, TraceLines) {
  Lines lines;
  WrVertex(10, "pos", {1, -2.5f, 0.125f});
  WrIndexedVertex(10, "v", -3, 10, "of", {1, 2, 3});
  WrTriangle(3, "tri", {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  WrColorRGB(10, "rgb", {0.5f, 0.25f, 1});
  WrColorRGBA(10, "rgba", {0.5f, 0.25f, 1, 0});
  char full[4] = {'a', 'b', 'c', 'd'};  // no terminator
  // Highest index 1 lets two characters be read, hence "ab". The shorter literals above end at
  // their terminator before index 10.
  WrVertex(1, full, {0, 0, 0});
  const std::vector<std::string> want{
      "pos 1.00 -2.50 0.12",  // ties to even
      "v -3 of 1.00 2.00 3.00",
      "tri v1 1.00 2.00 3.00 v2 4.00 5.00 6.00 v3 7.00 8.00 9.00",
      "rgb 0.50 0.25 1.00",
      "rgba 0.50 0.25 1.00 0.00",
      "ab 0.00 0.00 0.00"};
  EXPECT_EQ(lines.got, want);
}

TEST(GlCalls, SemicolonSeparatedLists) {
  const char list[] = "a;b;;c";
  // Three separators make four items, the empty one between the adjacent semicolons included.
  EXPECT_EQ(GetSSLNumItems(sizeof list - 1, list), 4u);
  struct Case {
    const char* text;
    qk::DWORD index;
    const char* want;
  };
  // An index past the last item yields the same empty text as an empty item; only the count tells
  // them apart. Spaces are kept.
  for (const Case& c : {Case{"a;b;;c", 0, "a"}, Case{"a;b;;c", 1, "b"}, Case{"a;b;;c", 2, ""},
                        Case{"a;b;;c", 3, "c"}, Case{"a;b;;c", 4, ""}, Case{"a; b", 1, " b"}, Case{"a;", 1, ""},
                        Case{"", 0, ""}, Case{"", 3, ""}, Case{";x", 1, "x"}}) {
    char dst[16];
    // The filler makes sure an empty result comes from a terminator that was really written.
    std::memset(dst, 'Z', sizeof dst);
    GetSSLItem(static_cast<qk::DWORD>(std::strlen(c.text)), c.text, sizeof dst - 1, dst, c.index);
    EXPECT_STREQ(dst, c.want) << c.text << " #" << c.index;
  }
  // An empty list still counts as one item.
  EXPECT_EQ(GetSSLNumItems(0, ""), 1u);
  EXPECT_EQ(GetSSLNumItems(3, "a; b"), 2u);
  // A full text array has no terminator: its length is its capacity.
  const char packed[3] = {'x', ';', 'y'};
  EXPECT_EQ(GetSSLNumItems(2, packed), 2u);
  // A destination of four places takes the first four characters, unterminated.
  char four[5] = {'-', '-', '-', '-', '#'};
  GetSSLItem(9, "abcdefg;h", 3, four, 0);
  // The untouched '#' shows that nothing was written past index 3.
  EXPECT_EQ(std::string(four, 5), "abcd#");
}

TEST(GlCalls, MissingIconResource) {
  // A resource that can't be found is reported by a null result.
  EXPECT_EQ(GetAdrResIcon(nullptr, 0xFFF0), nullptr);
  EXPECT_EQ(GetInitializedResIcon(nullptr, 0xFFF0), nullptr);
}

}  // namespace
