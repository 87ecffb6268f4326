// One OBJ model drawn through its groups by every geometry transfer
// method into one picture (solid and alpha-tested passes), built once
// however often it is asked to, rebuilt in a second context after being
// freed in the first, and never freed from a thread that did not build it.
#include "glmodel/model.h"

#include <gtest/gtest.h>

#include <thread>

#include "glshader/shader.h"
#include "glview/renderinfo.h"
#include "model_fixture.h"
#include "qkgl/gltest.h"
#include "views/vcore.h"

namespace {

using glmodel_tests::kErrHigh;

// A box of three groups: red and green solid sides, and blue ones that
// only the alpha-tested pass draws.
constexpr char kBoxObj[] =
    "mtllib box.mtl\n"
    "v -1 -0.6 -0.8\nv 1 -0.6 -0.8\nv 1 0.6 -0.8\nv -1 0.6 -0.8\n"
    "v -1 -0.6 0.8\nv 1 -0.6 0.8\nv 1 0.6 0.8\nv -1 0.6 0.8\n"
    "g front_back\nusemtl red\nf 1 4 3 2\nf 5 6 7 8\n"
    "g bottom_right\nusemtl green\nf 1 2 6 5\nf 2 3 7 6\n"
    "g top_left\nusemtl blue\nf 3 4 8 7\nf 4 1 5 8\n";
constexpr char kBoxMtl[] =
    "newmtl red\nKa 0.3 0 0\nKd 0.9 0.1 0.1\n"
    "newmtl green\nKa 0 0.3 0\nKd 0.1 0.8 0.2\n"
    "newmtl blue\nKa 0 0 0.3\nKd 0.2 0.3 0.9\n";

class ModelDrawing : public glmodel_tests::ModelFiles {
 protected:
  void SetUp() override {
    ModelFiles::SetUp();
    w32::InitializeCriticalSection(&lock_);
    Write("box.mtl", kBoxMtl);
    path_ = Write("box.obj", kBoxObj);
  }
  void TearDown() override {
    w32::DeleteCriticalSection(&lock_);
    ModelFiles::TearDown();
  }

  // The box read with a method, its blue material drawn by the
  // alpha-tested pass, its groups hung under root.
  void Load(glmodel::CGLModel& model, std::uint32_t method, glview::CGroup& root) {
    model.geometryTransferMethod = method;
    char err[kErrHigh + 1] = {};
    ASSERT_TRUE(model.ReadModel(kErrHigh, err, static_cast<qk::DWORD>(path_.size()), path_.c_str(), nullptr)) << err;
    model.FacetNormals();
    model.VertexNormals(30);
    ASSERT_EQ(model.mesh->numMaterials, 3u);
    glview::CMaterial* blue = model.FindPMaterial(3, "blue");
    ASSERT_NE(blue, nullptr);
    blue->RenderFlags = glview::rfForcedClass | glview::rfAlphaTransparent;
    root.ClearOptionsBit(glview::goHeapAllocated);
    root.Init(255, "root", glview::roSolid | glview::roAlphaTested, &lock_, nullptr);
    model.mesh->SetGroupDataStructure(0, 0, 0, &lock_, nullptr, &root, glview::TVertex{0, 0, 0});
    model.mesh->RegisterGroupsStructure(&root);
  }
  static void Unhang(glmodel::CGLModel& model, glview::CGroup& root) {
    for (globject::CModelGroup* g = model.mesh->groups; g != nullptr; g = g->nextInMesh) root.Forget(g);
    model.DisposeModel();
  }

  // Both passes through the model's hierarchical drawing in the current
  // context of 96 x 96, seen from above a corner.
  static QImage Draw(glmodel::CGLModel& model, glview::CGroup& root, qkgl_test::OffscreenContext& gl) {
    glViewport(0, 0, 96, 96);
    glClearColor(0.05f, 0.05f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.8, 1.8, -1.8, 1.8, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {0.3f, 0.5f, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glRotatef(30, 1, 0, 0);
    glRotatef(-35, 0, 1, 0);
    glview::CRenderInfo info;
    info.Init(glview::roSolid, gl.Rc(), 1);
    model.GLHierarchicalRender(&info, &root);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    info.Init(glview::roAlphaTested, gl.Rc(), 1);
    model.GLHierarchicalRender(&info, &root);
    glDisable(GL_ALPHA_TEST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return gl.Frame();
  }

  w32::CRITICAL_SECTION lock_;
  std::string path_;
};

TEST_F(ModelDrawing, EveryTransferMethodGivesOnePictureInBothPasses) {
  for (std::uint32_t method : {globject::gtmImmediate, globject::gtmClientArrays, globject::gtmServerArrays}) {
    SCOPED_TRACE(method);
    qkgl_test::OffscreenContext gl(96, 96);
    ASSERT_TRUE(gl.Current());
    glmodel::CGLModel model;
    glview::CGroup root;
    Load(model, method, root);
    glview::CRenderInfo build;
    build.Init(glview::roSolid, gl.Rc(), 1);
    root.GLBuildRCResourcesHierarchy(&build);
    EXPECT_EQ(model.mesh->geometryTransferMethod, method);
    qkgl_test::ExpectGolden3D("model_box_passes", Draw(model, root, gl));
    root.GLFreeRCResourcesHierarchy(&build);
    Unhang(model, root);
  }
}

TEST_F(ModelDrawing, BuiltOnceRebuiltInASecondContextAndFreedOnlyWhereBuilt) {
  glmodel::CGLModel model;
  glview::CGroup root;
  {
    qkgl_test::OffscreenContext first(96, 96);
    ASSERT_TRUE(first.Current());
    Load(model, globject::gtmServerArrays, root);
    glview::CRenderInfo build;
    build.Init(glview::roSolid, first.Rc(), 1);
    root.GLBuildRCResourcesHierarchy(&build);
    const std::uint32_t vertices = model.mesh->vboVertices;
    const std::uint32_t indices = model.mesh->groups->indexBuffer;
    ASSERT_NE(vertices, 0u);
    ASSERT_NE(indices, 0u);
    // Asked again, nothing is made anew.
    root.GLBuildRCResourcesHierarchy(&build);
    model.GLBuildRCResources(&build);
    EXPECT_EQ(model.mesh->vboVertices, vertices);
    EXPECT_EQ(model.mesh->groups->indexBuffer, indices);
    EXPECT_TRUE(glIsBuffer(vertices));

    // Another thread may not free them: everything stays, and the building
    // thread frees them afterwards.
    std::thread([&] {
      glview::CRenderInfo other;
      other.Init(0, nullptr, 2);
      root.GLFreeRCResourcesHierarchy(&other);
      model.mesh->GLFreeRCResources(&other);
      model.mesh->DisposeVBOs();
    }).join();
    EXPECT_EQ(model.mesh->vboVertices, vertices);
    EXPECT_EQ(model.mesh->groups->indexBuffer, indices);
    EXPECT_EQ(model.mesh->rcResourcesBuilt, 1);
    EXPECT_TRUE(glIsBuffer(vertices));
    root.GLFreeRCResourcesHierarchy(&build);
    EXPECT_EQ(model.mesh->vboVertices, 0u);
    EXPECT_EQ(model.mesh->groups->indexBuffer, 0u);
    EXPECT_FALSE(glIsBuffer(vertices));
  }
  // A second context builds and draws the same picture.
  qkgl_test::OffscreenContext second(96, 96);
  ASSERT_TRUE(second.Current());
  glview::CRenderInfo build;
  build.Init(glview::roSolid, second.Rc(), 2);
  root.GLBuildRCResourcesHierarchy(&build);
  EXPECT_NE(model.mesh->vboVertices, 0u);
  qkgl_test::ExpectGolden3D("model_box_passes", Draw(model, root, second));
  root.GLFreeRCResourcesHierarchy(&build);
  Unhang(model, root);
}

TEST_F(ModelDrawing, AMeshReferringOutsideItsArraysBuildsNoArraysAndDrawsTheRest) {
  for (int fault = 0; fault < 3; ++fault) {
    SCOPED_TRACE(fault);
    qkgl_test::OffscreenContext gl(96, 96);
    ASSERT_TRUE(gl.Current());
    glmodel::CGLModel model;
    glview::CGroup root;
    Load(model, globject::gtmServerArrays, root);
    ASSERT_TRUE(model.mesh->IndicesInside());
    if (fault == 0) model.mesh->triangles[0].w[globject::kTriVertex + 1] = 99;
    if (fault == 1) model.mesh->triangles[2].w[globject::kTriNormal] = model.mesh->numNormals;
    if (fault == 2) model.mesh->groups->triangleIndices[0] = model.mesh->numTriangles + 5;
    EXPECT_FALSE(model.mesh->IndicesInside());
    glview::CRenderInfo build;
    build.Init(glview::roSolid, gl.Rc(), 1);
    root.GLBuildRCResourcesHierarchy(&build);
    EXPECT_EQ(model.mesh->geometryTransferMethod, globject::gtmImmediate);
    EXPECT_EQ(model.mesh->vboVertices, 0u);
    EXPECT_EQ(model.mesh->seqVertices, nullptr);
    const QImage picture = Draw(model, root, gl);
    // Something of the box is still drawn.
    EXPECT_NE(picture.pixel(48, 48), qRgb(13, 13, 26));
    root.GLFreeRCResourcesHierarchy(&build);
    Unhang(model, root);
  }
}

// A group given the bump-map shader for a material of its own with bump
// textures but no bump images: the mesh has moved its arrays into buffers
// before the group asks for client arrays, and the group's drawing
// material (the mesh's) has no bump textures: the box is drawn as without
// the shader.
TEST_F(ModelDrawing, AGroupGivenTheBumpShaderForAnotherMaterialDrawsAsWithoutIt) {
  const std::string saved = vcore::RunPath();
  vcore::SetRunPath(std::string(QK_RUN_DIR) + "/");
  {
    qkgl_test::OffscreenContext gl(96, 96);
    ASSERT_TRUE(gl.Current());
    glviewext::Init();
    glviewext::Initialize3DSystem();
    ASSERT_TRUE(glviewext::glviewext_GLSL);
    glmodel::CGLModel model;
    glview::CGroup root;
    Load(model, globject::gtmServerArrays, root);
    model.LinearTexture();
    model.TangentsAndBinormals();
    ASSERT_NE(model.mesh->tangents, nullptr);
    glview::CMaterial bumpy;
    bumpy.TextureName = 1;
    bumpy.NormalmapTextureName = 2;
    bumpy.HeightmapTextureName = 3;
    ASSERT_TRUE(bumpy.IsBumpmapTexture());
    ASSERT_FALSE(bumpy.IsBumpmapImage());
    for (globject::CModelGroup* g = model.mesh->groups; g != nullptr; g = g->nextInMesh) g->SetPMaterial(&bumpy);
    glview::CRenderInfo build;
    build.Init(glview::roSolid, gl.Rc(), 1);
    root.GLBuildRCResourcesHierarchy(&build);
    EXPECT_NE(model.mesh->groups->BumpShader, nullptr);
    EXPECT_NE(model.mesh->vboVertices, 0u);
    EXPECT_EQ(model.mesh->seqVertices, nullptr);
    qkgl_test::ExpectGolden3D("model_box_passes", Draw(model, root, gl));
    root.GLFreeRCResourcesHierarchy(&build);
    for (globject::CModelGroup* g = model.mesh->groups; g != nullptr; g = g->nextInMesh) g->SetPMaterial(nullptr);
    bumpy.TextureName = bumpy.NormalmapTextureName = bumpy.HeightmapTextureName = 0;
    Unhang(model, root);
  }
  vcore::SetRunPath(saved);
}

TEST(GLBuildingThread, AShaderIsFreedOnlyWhereItWasBuilt) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  glshader::CShader shader;
  static const char vertex[] = "void main() { gl_Position = ftransform(); }";
  shader.ConnectVertexShaderToSource(vertex, sizeof vertex - 1);
  shader.GLBuildRCShader();
  ASSERT_EQ(shader.valid, 1);
  std::thread([&] { shader.GLFreeRCShader(); }).join();
  EXPECT_EQ(shader.built, 1);
  EXPECT_EQ(shader.valid, 1);
  shader.GLFreeRCShader();
  EXPECT_EQ(shader.built, 0);
}

}  // namespace
