// The built-in shaders from the files installed in the run directory:
// each compiles and links on llvmpipe, the swaying shaders' first values,
// the standard uniforms each feeds, the bump-map shader's fixed
// attributes, the shadow-volume shader's light position, and a scene
// group with a bump material sharing one shader through its manager.
#include "glshader/builtin.h"

#include <gtest/gtest.h>

#include "glview/group.h"
#include "glview/material.h"
#include "glview/shadercache.h"
#include "qkgl/gltest.h"
#include "views/vcore.h"

namespace {

using namespace glshader;

// The run path is process-wide, so the fixture puts it back after each test. gl_ is a member, so
// the context is still there when TearDown runs and when a test body frees its shaders.
class BuiltinShaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context has to be current first, because the extension set-up below asks the GL what it
    // offers.
    ASSERT_TRUE(gl_.Current());
    glviewext::Init();
    glviewext::Initialize3DSystem();
    ASSERT_TRUE(glviewext::glviewext_GLSL);
    saved_ = vcore::RunPath();
    // The path ends in a slash because file names are appended to it directly.
    vcore::SetRunPath(std::string(QK_RUN_DIR) + "/");
  }
  void TearDown() override { vcore::SetRunPath(saved_); }
  // The GL leaves v untouched when the query fails, so a location of -1 shows up as -12345 and
  // cannot pass for a real 0. Only for scalar uniforms: a vec4 would write four floats into v.
  static float Uniform(CShader& s, std::int32_t location) {
    float v = -12345;
    glviewext::glGetUniformfvARB(s.programObject, location, &v);
    return v;
  }
  qkgl_test::OffscreenContext gl_{8, 8};
  std::string saved_;
  glview::CRenderInfo info_;
};

TEST_F(BuiltinShaders, SwayingShadersAndTheirFirstValues) {
  CSwayInTheWindShader sway;
  ASSERT_TRUE(sway.LoadShader()) << sway.message;
  EXPECT_EQ(sway.kind, skVertexShader);
  sway.GLBuildRCShader();
  ASSERT_TRUE(sway.valid);
  EXPECT_EQ(sway.GetShaderId(), 2u);
  EXPECT_TRUE(sway.standardUniforms & suNumEnabledLights);
  EXPECT_GE(sway.numEnabledLightsLocation, 0);
  // Nothing was set before this binding, so the values read next are the class's own defaults: no
  // angle, a range of -100 to 100 and no noise.
  sway.GLBindShader(&info_);
  EXPECT_EQ(Uniform(sway, sway.sway.angleLocation), 0);
  EXPECT_EQ(Uniform(sway, sway.sway.fromYLocation), -100);
  EXPECT_EQ(Uniform(sway, sway.sway.toYLocation), 100);
  EXPECT_EQ(Uniform(sway, sway.sway.noiseLocation), 0);
  sway.SetShaderInputData(15, -2, 8, 0.5f);
  EXPECT_EQ(Uniform(sway, sway.sway.angleLocation), 0);  // at the next binding
  sway.GLBindShader(&info_);
  EXPECT_EQ(Uniform(sway, sway.sway.angleLocation), 15);
  EXPECT_EQ(Uniform(sway, sway.sway.noiseLocation), 0.5f);
  sway.GLUnbindShader();
  sway.GLFreeRCShader();

  CSwayInTheWindShadowVolumeShader shadow;
  ASSERT_TRUE(shadow.LoadShader()) << shadow.message;
  shadow.GLBuildRCShader();
  ASSERT_TRUE(shadow.valid);
  EXPECT_EQ(shadow.GetShaderId(), 3u);
  // This variant does not ask for the light count, so its location stays -1 even after a
  // successful link.
  EXPECT_FALSE(shadow.standardUniforms & suNumEnabledLights);
  EXPECT_EQ(shadow.numEnabledLightsLocation, -1);
  EXPECT_GE(shadow.lightPosLocation, 0);
  // Stored now and uploaded by the binding that follows. A w of 0 differs from the default of 1,
  // so reading 0 back proves that the set value arrived.
  shadow.SetLightPos(glview::THVertex{1, 2, 3, 0});
  shadow.GLBindShader(&info_);
  float light[4] = {};
  glviewext::glGetUniformfvARB(shadow.programObject, shadow.lightPosLocation, light);
  EXPECT_EQ(light[1], 2);
  EXPECT_EQ(light[3], 0);
  EXPECT_EQ(Uniform(shadow, shadow.sway.toYLocation), 100);
  shadow.GLUnbindShader();
  shadow.GLFreeRCShader();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BuiltinShaders, ShadowVolumeShaderStartsWithTheLightAtW1) {
  // The source has to use LightPos in an output; the linker may drop an unused uniform, and its
  // location would then be -1.
  static const char kSource[] =
      "uniform vec4 LightPos;\nvoid main() { gl_FrontColor = LightPos; gl_Position = ftransform(); }\n";
  CShadowVolumeShader s;
  // The length leaves out the terminating zero. The text is static, so it outlives the build that
  // reads it.
  s.ConnectVertexShaderToSource(kSource, sizeof kSource - 1);
  s.GLBuildRCShader();
  ASSERT_TRUE(s.valid);
  EXPECT_EQ(s.GetShaderId(), 1u);
  s.GLBindShader(&info_);
  // Filled with -1 so that the expected 0 and 1 can only come from the program.
  float light[4] = {-1, -1, -1, -1};
  glviewext::glGetUniformfvARB(s.programObject, s.lightPosLocation, light);
  EXPECT_EQ(light[0], 0);
  EXPECT_EQ(light[3], 1);
  s.GLUnbindShader();
  s.GLFreeRCShader();
}

TEST_F(BuiltinShaders, BumpmapShaderWithFixedOrChosenAttributes) {
  for (bool fixed : {true, false}) {
    CBumpmapShader bump;
    // Set before the build, since attribute locations take effect only when the program is linked.
    bump.bindAttributes = fixed ? 1 : 0;
    ASSERT_TRUE(bump.LoadShader()) << bump.message;
    EXPECT_EQ(bump.kind, skVFShaders);
    bump.GLBuildRCShader();
    ASSERT_TRUE(bump.valid);
    EXPECT_EQ(bump.GetShaderId(), 4u);
    // Bit n stands for the sampler of texture channel n, so 0x0F means channels 0 to 3.
    EXPECT_EQ(bump.texChannels, 0x0Fu);
    EXPECT_EQ(bump.standardUniforms, suEnvMapMode | suFogMode);
    // Asked from the GL itself, to check the locations the shader object keeps against the linked
    // program. Without fixed attributes the linker chooses, so only agreement is tested, not a
    // number.
    const GLint tangent = glviewext::glGetAttribLocationARB(bump.programObject, "Tangent");
    const GLint binormal = glviewext::glGetAttribLocationARB(bump.programObject, "Binormal");
    EXPECT_EQ(bump.tangentLocation, tangent);
    EXPECT_EQ(bump.binormalLocation, binormal);
    if (fixed) {
      EXPECT_EQ(tangent, 14);
      EXPECT_EQ(binormal, 15);
    }
    bump.GLBindShader(&info_);
    GLint unit = -1;
    // Each sampler is fed its own channel number as its texture unit, so channel 2 reads unit 2.
    glviewext::glGetUniformivARB(bump.programObject, bump.texChanLocations[2], &unit);
    EXPECT_EQ(unit, 2);
    bump.SetVertexInputData(glview::TVertex{1, 0, 0}, glview::TVertex{0, 1, 0});
    bump.GLUnbindShader();
    bump.GLFreeRCShader();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// Two groups of a root with a shader manager share one bump-map shader;
// the last to free it ends it.
TEST_F(BuiltinShaders, GroupsShareTheBumpmapShaderOfTheirRoot) {
  // Declared before the groups, so it is destroyed after them; the root keeps a plain pointer to
  // it.
  glview::CShaderManager manager;
  glview::CMaterial bumpy;
  // Any non-zero names will do to make this a bump-map material; no GL textures stand behind them.
  bumpy.TextureName = 1;
  bumpy.NormalmapTextureName = 2;
  bumpy.HeightmapTextureName = 3;
  ASSERT_TRUE(bumpy.IsBumpmapTexture());
  glview::CGroup root, a, b;
  // The groups are locals, so they must not be marked as living on the heap.
  for (glview::CGroup* g : {&root, &a, &b}) g->ClearOptionsBit(glview::goHeapAllocated);
  root.ShaderManager = &manager;
  root.Register(&a);
  root.Register(&b);
  a.SetPMaterial(&bumpy);
  b.SetPMaterial(&bumpy);
  // Only the first group asks for fixed attributes. The shader is shared, so locations 14 and 15
  // then hold for the second group too.
  a.StateBits |= 1u << glview::gsFixedTangentAttributes;
  int context = 0;
  glview::CRenderInfo info;
  info.Init(glview::roSolid, &context, 1);
  root.GLBuildRCResourcesHierarchy(&info);
  ASSERT_NE(a.BumpShader, nullptr);
  EXPECT_EQ(a.BumpShader, b.BumpShader);
  // This look-up counts as a use of the shader. Unless it is given back, the manager would still
  // hold the shader after both groups free theirs.
  EXPECT_EQ(manager.GetPShader(kBumpmapShaderId), a.BumpShader);
  manager.ForgetPShader(kBumpmapShaderId);  // the look just taken
  auto* shader = static_cast<CBumpmapShader*>(a.BumpShader);
  EXPECT_TRUE(shader->valid);
  EXPECT_TRUE(shader->bindAttributes);
  EXPECT_EQ(shader->tangentLocation, 14);
  EXPECT_EQ(root.BumpShader, nullptr);  // no material
  root.GLFreeRCResourcesHierarchy(&info);
  EXPECT_EQ(a.BumpShader, nullptr);
  EXPECT_EQ(b.BumpShader, nullptr);
  EXPECT_EQ(manager.GetPShader(kBumpmapShaderId), nullptr);  // ended with its last user
  // The names were never generated, so they are cleared before the material goes.
  bumpy.TextureName = bumpy.NormalmapTextureName = bumpy.HeightmapTextureName = 0;
}

}  // namespace
