// Shader programs: include pieces expanded as the loader's rules say and
// the expanded copy written, the kinds of the loads, sources used once,
// GLSL compiled, linked and fed its uniforms on llvmpipe, and a broken
// shader left invalid with its log.
#include "glshader/shader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "debuglines.h"
#include "qk/cp1250.h"
#include "qkgl/gltest.h"
#include "views/vcore.h"

using namespace qk::literals;

namespace {

namespace fs = std::filesystem;
using glshader::CShader;

constexpr qk::DWORD kShaderMsgHigh = 511;

class Shaders : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = vcore::RunPath();
    run_ = fs::path(::testing::TempDir()) / ("qk_shaders_" + std::to_string(::getpid()));
    fs::remove_all(run_);
    fs::create_directories(run_ / "shaders");
    vcore::SetRunPath(run_.string() + "/");
    const char* home = std::getenv("QK_HOME");
    savedHome_ = home != nullptr ? home : "";
    setenv("QK_HOME", (run_ / "home").c_str(), 1);
  }
  void TearDown() override {
    vcore::SetRunPath(saved_);
    if (savedHome_.empty()) unsetenv("QK_HOME");
    else setenv("QK_HOME", savedHome_.c_str(), 1);
    fs::remove_all(run_);
  }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(run_ / "shaders" / name, std::ios::binary) << text;
  }
  // An expanded copy, from the user's cache.
  std::string Get(const std::string& name) {
    std::ifstream f(run_ / "home" / "cache" / "shaders" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // The vertex source a file gives.
  std::string Loaded(CShader& s, const std::string& name, bool* ok = nullptr) {
    const bool loaded = s.LoadVertexShaderFromFile(kShaderMsgHigh, msg_, name.c_str());
    if (ok) *ok = loaded;
    return loaded ? std::string(s.vertexSource, s.vertexSourceLength) : std::string();
  }
  std::string saved_, savedHome_;
  fs::path run_;
  char msg_[kShaderMsgHigh + 1] = {};
};

TEST_F(Shaders, IncludePiecesAndTheExpandedCopy) {
  Put("p.sin", "P");
  Put("q.sin", "Q");
  Put("r.sin", "R#include p\n");
  struct Case {
    const char* main;
    const char* want;
  } cases[] = {
      {"X#include p q\nY", "XPQ\nY"},
      {"A#include p\nmiddle#include q\nB", "APQ\nB"},  // the text between two directives goes
      {"#include r\nZ", "R#include p\n\nZ"},           // a piece's own directive stays
      {"tail #include", "tail #include"},              // too short to be a directive
      {"end #include p", "end #include p"},            // a name running into the end is not used
      {"none at all", "none at all"},
  };
  for (const Case& c : cases) {
    Put("main.vsh", c.main);
    CShader s;
    bool ok = false;
    EXPECT_EQ(Loaded(s, "main.vsh", &ok), c.want) << c.main;
    EXPECT_TRUE(ok) << msg_;
    EXPECT_EQ(Get("main.vsh_$$$"), c.want);
    EXPECT_TRUE(s.options & glshader::soOwnsVertex);
  }
  Put("plain", "text");
  CShader s;
  EXPECT_EQ(Loaded(s, "plain"), "text");
  EXPECT_EQ(Get("plain._$$$"), "text");

  // Nothing is written into the installation's folder.
  EXPECT_FALSE(fs::exists(run_ / "shaders" / "main.vsh_$$$"));
  // A piece is a plain name of the shaders folder.
  for (const char* directive : {"X#include ../x\nY", "X#include sub/x\nY", "X#include a\\..\\x\nY"}) {
    Put("x.sin", "escaped");
    Put("main.vsh", directive);
    CShader s2;
    bool loaded = true;
    EXPECT_EQ(Loaded(s2, "main.vsh", &loaded), "") << directive;
    EXPECT_FALSE(loaded) << directive;
    EXPECT_EQ(std::string(msg_).rfind(std::string("Nelze otevřít soubor"_cz), 0), 0u) << msg_;
  }
  // A source of more than 1 MiB is refused.
  Put("huge.vsh", std::string((1u << 20) + 1, 'a'));
  CShader huge;
  EXPECT_FALSE(huge.LoadVertexShaderFromFile(kShaderMsgHigh, msg_, "huge.vsh"));
  EXPECT_EQ(std::string(msg_).rfind(std::string("Soubor poškozen"_cz), 0), 0u) << msg_;

  // A missing piece fails the whole load with its path.
  Put("main.vsh", "X#include missing\nY");
  CShader failed;
  bool ok = true;
  EXPECT_EQ(Loaded(failed, "main.vsh", &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(std::string(msg_), std::string("Nelze otevřít soubor"_cz) + " : " + vcore::RunPath() + "shaders\\missing.sin");
  EXPECT_EQ(failed.vertexSource, nullptr);
  CShader none;
  EXPECT_FALSE(none.LoadFragmentShaderFromFile(kShaderMsgHigh, msg_, "nothing.fsh"));
  EXPECT_EQ(std::string(msg_), std::string("Nelze otevřít soubor"_cz) + " : " + vcore::RunPath() + "shaders\\nothing.fsh");
  EXPECT_EQ(none.kind, glshader::skFragmentShader);  // the kind stays
}

TEST_F(Shaders, KindsAndSourcesUsedOnce) {
  static const char kText[] = "void main() { gl_Position = ftransform(); }";
  CShader s;
  s.ConnectFragmentShaderToSource(kText, sizeof kText - 1);
  EXPECT_EQ(s.kind, glshader::skFragmentShader);
  s.ConnectVertexProgramToSource(kText, sizeof kText - 1);
  EXPECT_EQ(s.kind, glshader::skVFPrograms);  // the other stage's presence, not its kind
  CShader v;
  v.ConnectVertexProgramToSource(kText, sizeof kText - 1);
  EXPECT_EQ(v.kind, glshader::skVertexProgram);
  CShader r;
  EXPECT_FALSE(r.LoadVertexShaderFromResource(kShaderMsgHigh, msg_, nullptr, 9, "PNGBINARY", 4711));
  EXPECT_EQ(std::string(msg_), "Nelze načíst data z resources"_cz);

  // An ARB kind builds valid where the extensions are and binds nothing;
  // the connected text is never freed (the sanitizer would see it).
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  glviewext::Init();
  glviewext::Initialize3DSystem();
  v.GLBuildRCShader();
  EXPECT_EQ(v.valid, glviewext::glviewext_GL_ARB_vertex_program);
  EXPECT_TRUE(v.built);
  EXPECT_EQ(v.vertexSource, nullptr);
  EXPECT_EQ(v.vertexSourceLength, 0u);
  glview::CRenderInfo info;
  v.GLBindShader(&info);
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  // Built again without new sources: nothing is handed to the GL.
  CShader again;
  again.ConnectVertexShaderToSource(kText, sizeof kText - 1);
  again.GLBuildRCShader();
  EXPECT_TRUE(again.valid);
  again.GLFreeRCShader();
  EXPECT_FALSE(again.built);
  again.GLBuildRCShader();
  EXPECT_FALSE(again.valid);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Shaders, GlslCompiledLinkedAndFed) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  glviewext::Init();
  glviewext::Initialize3DSystem();
  ASSERT_TRUE(glviewext::glviewext_GLSL);
  Put("fog.sin", "uniform int FogMode;\nuniform int EnvMapMode;\n");
  Put("test.fsh",
      "uniform sampler2D TexChan0;\nuniform sampler2D TexChan3;\n#include fog\n"
      "uniform int NumEnabledLights;\n"
      "void main() { gl_FragColor = texture2D(TexChan0, vec2(0.5)) + texture2D(TexChan3, vec2(0.5)) "
      "+ vec4(float(FogMode + EnvMapMode + NumEnabledLights)); }\n");
  Put("test.vsh", "void main() { gl_Position = ftransform(); }\n");
  CShader s;
  s.texChannels = (1u << 0) | (1u << 3);
  s.standardUniforms = glshader::suNumEnabledLights | glshader::suEnvMapMode | glshader::suFogMode;
  s.numEnabledLights = 2;
  ASSERT_TRUE(s.LoadFragmentShaderFromFile(kShaderMsgHigh, msg_, "test.fsh")) << msg_;
  ASSERT_TRUE(s.LoadVertexShaderFromFile(kShaderMsgHigh, msg_, "test.vsh")) << msg_;
  EXPECT_EQ(s.kind, glshader::skVFShaders);
  {
    glview_tests::DebugLines log;
    s.GLBuildRCShader();
    ASSERT_TRUE(s.valid);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "BEGIN Vertex and Fragment Shader Linker ---------"),
              log.lines.end());
  }
  EXPECT_EQ(s.vertexSource, nullptr);
  EXPECT_EQ(s.fragmentSource, nullptr);
  EXPECT_GE(s.texChanLocations[3], 0);
  EXPECT_EQ(s.texChanLocations[1], -1);
  EXPECT_GE(s.fogModeLocation, 0);
  // The modes come from the render information, not from the context's
  // state (fog is off in the context here).
  glview::CRenderInfo info;
  info.FogMode = 3;
  info.EnvMapMode = 1;
  s.GLBindShader(&info);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<GLhandleARB>(current), s.programObject);
  GLint value = -1;
  glviewext::glGetUniformivARB(s.programObject, s.texChanLocations[3], &value);
  EXPECT_EQ(value, 3);
  glviewext::glGetUniformivARB(s.programObject, s.fogModeLocation, &value);
  EXPECT_EQ(value, 3);
  glviewext::glGetUniformivARB(s.programObject, s.envMapModeLocation, &value);
  EXPECT_EQ(value, 1);
  glviewext::glGetUniformivARB(s.programObject, s.numEnabledLightsLocation, &value);
  EXPECT_EQ(value, 2);
  s.GLUnbindShader();
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  s.GLFreeRCShader();
  EXPECT_FALSE(s.valid);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A broken shader: invalid, its log framed, nothing left; without the
  // log option no line at all.
  for (bool logs : {true, false}) {
    Put("broken.vsh", "void main() { this is not a shader }\n");
    CShader b;
    if (!logs) b.options &= ~glshader::soLogs;
    ASSERT_TRUE(b.LoadVertexShaderFromFile(kShaderMsgHigh, msg_, "broken.vsh"));
    glview_tests::DebugLines log;
    b.GLBuildRCShader();
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(b.programObject, 0u);
    if (logs) {
      ASSERT_FALSE(log.lines.empty());
      EXPECT_EQ(log.lines.front(), "BEGIN Vertex Shader Compiler ---------");
      EXPECT_EQ(log.lines.back(), "END Vertex Shader Compiler ---------");
    } else {
      EXPECT_TRUE(log.lines.empty());
    }
    b.GLBindShader(&info);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
  }
}

}  // namespace
