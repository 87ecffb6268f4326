// The extension loader over synthetic driver strings and over Mesa.
#include "glviewext/glviewext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "glview/glsettings.h"
#include "qkgl/gltest.h"
#include "views/vview.h"

namespace {

using namespace glviewext;

// A driver of given strings; every entry point resolves except those listed.
struct Synthetic {
  std::map<GLenum, std::string> strings;
  std::set<std::string> missing;
  // Each requested name is recorded in order, including those in missing, so a test can check the
  // exact spelling the loader asked for.
  std::vector<std::string> asked;
  // Only its address matters: it is the non-null pointer handed out for every name that resolves,
  // so tests can compare entry points with null but must not call them.
  char stub = 0;
};

// Runs one full load against s. The lambdas hold s by reference and the strings returned point
// into its map, so s must outlive the load. Init comes before Initialize3DSystem because a second
// Initialize3DSystem on its own does not load again, and the state of the previous case would
// remain.
void Load(Synthetic& s) {
  TDriver d;
  d.hasCurrentContext = [] { return true; };
  d.getString = [&s](GLenum name) -> const char* {
    // find keeps an absent name absent and gives null; operator[] would insert an empty string,
    // which is a different case.
    auto it = s.strings.find(name);
    return it == s.strings.end() ? nullptr : it->second.c_str();
  };
  d.getProcAddress = [&s](const char* name) -> void* {
    s.asked.push_back(name);
    return s.missing.count(name) ? nullptr : &s.stub;
  };
  d.maxTextureSize = [] { return 2048; };
  SetDriver(d);
  Init();
  Initialize3DSystem();
  // Clearing the driver drops the lambdas that refer to s, so later tests do not reach a destroyed
  // object.
  SetDriver({});
}

Synthetic Driver(const std::string& vendor, const std::string& renderer, const std::string& version,
                 const std::string& extensions) {
  Synthetic s;
  s.strings[GL_VENDOR] = vendor;
  s.strings[GL_RENDERER] = renderer;
  s.strings[GL_VERSION] = version;
  s.strings[GL_EXTENSIONS] = extensions;
  return s;
}

TEST(GlViewExt, VendorsVersionsAndWorkarounds) {
  struct Case {
    const char* vendor;
    const char* renderer;
    const char* version;
    std::uint32_t vendorId, major, minor, release;
    bool v12, bufferShortcut, intelFake, s3Crash, nvFaulty;
  };
  // Rows come in near pairs that pin down a boundary. Build 4.14.10.3509 sets the Intel flag and
  // 3510 does not; one trailing space in the S3 renderer name turns its flag off; "NVIDIAx" gets
  // id 1 rather than 2. An unreadable part of the version counts as zero, so "x.2" gives 0 and 2,
  // and a missing release, as in "1.1", gives 0.
  const Case cases[] = {
      {"NVIDIA Corporation", "GeForce4 MX 440", "1.4.0", 2, 1, 4, 0, true, true, false, false, true},
      {"NVIDIA Corporation", "GeForce4 Ti", "2.0.1 NVIDIA 96", 2, 2, 0, 1, true, false, false, false, false},
      {"NVIDIAx", "GeForce4 420", "1.1", 1, 1, 1, 0, false, false, false, false, false},
      {"Intel", "i845", "1.1.2 - Build 4.14.10.3509", 4, 1, 1, 2, false, false, true, false, false},
      {"Intel", "i845", "1.1.2 - Build 4.14.10.3510", 4, 1, 1, 2, false, false, false, false, false},
      {"Intel", "i845", "1.3.0", 4, 1, 3, 0, true, true, false, false, false},
      {"S3 Graphics", "CLE266/MMX/K3D", "1.2.7", 5, 1, 2, 7, true, false, false, true, false},
      {"S3 Graphics", "CLE266/MMX/K3D ", "1.2", 5, 1, 2, 0, true, false, false, false, false},
      {"ATI Technologies", "Radeon", "x.2", 3, 0, 2, 0, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Every row advertises multitexturing, so a zero flag below can come only from a workaround.
    Synthetic s = Driver(c.vendor, c.renderer, c.version, "GL_ARB_multitexture");
    Load(s);
    SCOPED_TRACE(std::string(c.vendor) + " / " + c.renderer + " / " + c.version);
    EXPECT_EQ(Initialized, 1);
    EXPECT_STREQ(VendorString.data(), c.vendor);
    EXPECT_EQ(VendorId, c.vendorId);
    EXPECT_EQ(MajorVersion, c.major);
    EXPECT_EQ(MinorVersion, c.minor);
    EXPECT_EQ(ReleaseVersion, c.release);
    EXPECT_EQ(glviewext_GL_VERSION_1_2, c.v12);
    EXPECT_EQ(DriverError01_BufferFillShortcut, c.bufferShortcut);
    EXPECT_EQ(DriverError02_Intel_MultitextureFake, c.intelFake);
    EXPECT_EQ(DriverError03_S3_MultitextureCrash, c.s3Crash);
    EXPECT_EQ(DriverError04_NV_FaultyVBOs, c.nvFaulty);
    // Multitexturing is off on both multitexturing workarounds although advertised.
    EXPECT_EQ(glviewext_GL_ARB_multitexture, !(c.intelFake || c.s3Crash));
    // The pointer has to be cleared as well as left unset: the "NVIDIAx" row fills it, and the
    // Intel row after it expects null.
    EXPECT_EQ(glviewext::glActiveTextureARB != nullptr, !(c.intelFake || c.s3Crash));
    EXPECT_EQ(MaxTextureSize, 2048);
  }
  // Missing strings read "unknown" with zero numbers.
  Synthetic none;
  Load(none);
  EXPECT_STREQ(VendorString.data(), "unknown");
  EXPECT_STREQ(RendererString.data(), "unknown");
  EXPECT_STREQ(VersionString.data(), "unknown");
  EXPECT_EQ(VendorId, 0u);
  EXPECT_EQ(MajorVersion, 0u);
  EXPECT_EQ(glviewext_GL_ARB_multitexture, 0);
  EXPECT_EQ(glviewext::glActiveTextureARB, nullptr);
  // A vendor without a renderer string is no vendor.
  Synthetic noRenderer = Driver("NVIDIA", "", "1.2", "");
  // Driver stored an empty string here; erasing the entry makes getString return null instead.
  noRenderer.strings.erase(GL_RENDERER);
  Load(noRenderer);
  EXPECT_EQ(VendorId, 0u);
}

TEST(GlViewExt, WholeNamesOnlyAndEntryPointRules) {
  // A prefix of a longer name does not count; names anywhere in a long string do.
  std::string ext = "GL_ARB_multitexture_extra GL_NV_occlusion_query2";
  // The fillers add 15890 characters, so the two names appended next start well past the 8196
  // checked below.
  for (int i = 0; i < 1000; ++i) ext += " GL_X_filler_" + std::to_string(i);
  ext += " GL_ARB_vertex_buffer_object GL_EXT_stencil_wrap";
  Synthetic s = Driver("ATI", "Radeon", "2.1", ext);
  ASSERT_GT(ext.size(), 8196u);
  Load(s);
  EXPECT_EQ(glviewext_GL_ARB_multitexture, 0);
  EXPECT_EQ(glviewext_GL_NV_occlusion_query, 0);
  EXPECT_EQ(glviewext_GL_EXT_stencil_wrap, 1);
  EXPECT_EQ(glviewext_GL_ARB_vertex_buffer_object, 1);
  EXPECT_NE(glviewext::glBindBufferARB, nullptr);
  EXPECT_EQ(DriverError05_ATI_ShareVBOs, 1);
  EXPECT_EQ(DriverError05_NV_DisposeVBOsDeadlock, 0);
  // Version 2.1 alone does not turn this on when the extension string lists no shader extensions.
  EXPECT_EQ(glviewext_GLSL, 0);
  // glviewext::glPointPprameteriNV holds glPointParameteriNV.
  Synthetic sprite = Driver("X", "Y", "1.5", "GL_NV_point_sprite");
  Load(sprite);
  EXPECT_NE(glviewext::glPointPprameteriNV, nullptr);
  EXPECT_NE(std::find(sprite.asked.begin(), sprite.asked.end(), "glPointParameteriNV"), sprite.asked.end());
  // Off again: "null when off" pointers go, "keep" pointers stay.
  Synthetic plain = Driver("X", "Y", "1.5", "");
  Load(plain);
  EXPECT_EQ(glviewext::glPointPprameteriNV, nullptr);
  // This pointer is left from the first Load in this test, so a non-null pointer does not prove
  // the extension is present; the flag does.
  EXPECT_NE(glviewext::glBindBufferARB, nullptr);
  EXPECT_EQ(glviewext_GL_ARB_vertex_buffer_object, 0);
}

TEST(GlViewExt, VertexBuffersWithoutAnEntryPointStopLoading) {
  dbgcon::Enable(true);
  std::vector<std::string> lines;
  dbgcon::SetSink([&](const std::string& l) { lines.push_back(l); });
  Synthetic s = Driver("NVIDIA", "Quadro", "1.5", "GL_ARB_vertex_buffer_object GL_ARB_shader_objects");
  // One unresolved name out of the buffer entry points is enough to end the load with Initialized
  // at 0.
  s.missing.insert("glMapBufferARB");
  Load(s);
  // The sink writes into the local lines, so it is removed before that vector goes away.
  dbgcon::SetSink({});
  dbgcon::Enable(false);
  EXPECT_EQ(Initialized, 0);
  EXPECT_EQ(glviewext_GL_ARB_vertex_buffer_object, 0);
  ASSERT_FALSE(lines.empty());
  // Being the last line also shows that nothing more was reported after the failure.
  EXPECT_EQ(lines.back(), "Internal error - GL_ARB_vertex_buffer_object without glMapBufferARB");
  // The version report came before it.
  const std::vector<std::string> report{"", "", " ---- OpenGL version ---- ", "", "", "NVIDIA", "Quadro", "1.5", ""};
  // The range built next would run past the end of a shorter vector.
  ASSERT_GE(lines.size(), report.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + report.size()), report);
}

TEST(GlViewExt, LoadsOnceAndOnMesa) {
  qkgl_test::OffscreenContext gl(16, 16);
  ASSERT_TRUE(gl.Current());
  Init();
  // Taken after Init and compared as a difference, so loads by earlier tests or by creating the
  // context do not count.
  const std::uint32_t before = LoadCount();
  Initialize3DSystem();
  Initialize3DSystem();
  EXPECT_EQ(LoadCount(), before + 1);
  EXPECT_EQ(Initialized, 1);
  EXPECT_STREQ(VendorString.data(), "Mesa/X.org");
  EXPECT_EQ(VendorId, kVendorOther);
  EXPECT_EQ(MajorVersion, 4u);
  EXPECT_EQ(MinorVersion, 5u);
  EXPECT_EQ(glviewext_GLSL, 1);
  EXPECT_EQ(glviewext_GL_ARB_vertex_buffer_object, 1);
  EXPECT_NE(glviewext::glGenBuffersARB, nullptr);
  EXPECT_GT(MaxTextureSize, 0);
  EXPECT_EQ(w32::wglGetCurrentContext(), gl.Rc());
}

// Without a current context: on the GUI thread a hidden temporary OpenGL
// view loads the state (twice: once as its context is made, once made
// current again) and is gone afterwards; on another thread a hidden
// memory context loads it once. Neither leaves a context current.
TEST(GlViewExt, WithoutACurrentContextBorrowsATemporaryView) {
  ASSERT_TRUE(view::Init_());
  std::unique_ptr<view::CBackground> background;
  // A background is made only if none exists, and only that one is destroyed at the end of the
  // test.
  if (view::PBackground == nullptr) background = std::make_unique<view::CBackground>();
  const std::size_t tops = view::PBackground->Children().size();
  // A context left current by an earlier test would bypass the temporary view.
  ASSERT_EQ(w32::wglGetCurrentContext(), nullptr);
  Init();
  std::uint32_t before = LoadCount();
  Initialize3DSystem();
  EXPECT_EQ(Initialized, 1);
  EXPECT_EQ(LoadCount(), before + 2);
  EXPECT_EQ(w32::wglGetCurrentContext(), nullptr);
  EXPECT_EQ(view::PBackground->Children().size(), tops);
  EXPECT_STREQ(VendorString.data(), "Mesa/X.org");

  // Without this the state would still count as loaded and the thread would have nothing to do.
  Init();
  before = LoadCount();
  // Starts as true so that the final check passes only if the thread has really written false.
  bool current = true;
  std::thread render([&] {
    Initialize3DSystem();
    // The current context belongs to a thread, so it has to be queried inside this one.
    current = w32::wglGetCurrentContext() != nullptr;
  });
  // The join must come before the checks, which read values the thread writes.
  render.join();
  EXPECT_EQ(Initialized, 1);
  EXPECT_EQ(LoadCount(), before + 1);
  EXPECT_FALSE(current);
}

}  // namespace
