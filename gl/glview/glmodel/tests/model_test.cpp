// One cube written as OBJ, as 3DS and as DXF reads into the same welded
// geometry and draws as one picture; a model, its library and its texture
// kept in the test program's resources; the mesh ring's organisation.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "qkgl/gltest.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/resource.h"

namespace {

using namespace glmodel_tests;

using ModelCube = ModelFiles;

const std::vector<glview::TVertex> kCubeCorners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const std::array<std::array<std::uint16_t, 4>, 6> kCubeSides = {
    {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};

// The cube as 3D Studio stores it: z up, so that the reader's turn about x
// gives the same corners as the other files.
std::string Cube3DS() {
  std::vector<glview::TVertex> stored;
  for (const glview::TVertex& p : kCubeCorners) stored.push_back({p.x, -p.z, p.y});
  std::vector<std::array<std::uint16_t, 3>> faces;
  for (const auto& q : kCubeSides) {
    faces.push_back({q[0], q[1], q[2]});
    faces.push_back({q[0], q[2], q[3]});
  }
  return File3DS({Object3DS("cube", {Vertices3DS(stored), Faces3DS(faces)})});
}

// The model's triangles in immediate mode, each in a colour of its facet
// normal, seen from above a corner.
QImage DrawCube(const glmodel::CGLModel& m) {
  qkgl_test::OffscreenContext gl(96, 96);
  EXPECT_TRUE(gl.Current());
  glViewport(0, 0, 96, 96);
  glClearColor(0.1f, 0.1f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(30, 1, 0, 0);
  glRotatef(-35, 0, 1, 0);
  const globject::CMeshObject* mesh = m.mesh;
  glBegin(GL_TRIANGLES);
  for (qk::DWORD i = 0; i < mesh->numTriangles; ++i) {
    const glview::TTriangle& t = mesh->triangles[i];
    glview::TVertex n;
    glview::VertexNormal_v(&mesh->vertices[t.w[0]], &mesh->vertices[t.w[1]], &mesh->vertices[t.w[2]], &n);
    glColor3f(0.3f + 0.7f * std::fabs(n.x), 0.3f + 0.7f * std::fabs(n.y), 0.3f + 0.7f * std::fabs(n.z));
    for (int k = 0; k < 3; ++k) glVertex3fv(&mesh->vertices[t.w[k]].x);
  }
  glEnd();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return gl.Frame();
}

TEST_F(ModelCube, ThreeFormatsReadIntoOneWeldedCubeAndOnePicture) {
  glmodel::CGLModel obj, dxf, tds;
  char err[512] = {};
  const std::string objPath = ModelData("cube.obj");
  ASSERT_TRUE(obj.ReadModel(511, err, static_cast<qk::DWORD>(objPath.size()), objPath.c_str(), nullptr)) << err;
  const std::string dxfPath = ModelData("cube.dxf");
  ASSERT_TRUE(dxf.ReadModel(511, err, static_cast<qk::DWORD>(dxfPath.size()), dxfPath.c_str(), nullptr)) << err;
  const std::string tdsPath = Write("cube.3ds", Cube3DS());
  ASSERT_TRUE(tds.ReadModel(511, err, static_cast<qk::DWORD>(tdsPath.size()), tdsPath.c_str(), nullptr)) << err;
  for (glmodel::CGLModel* m : {&obj, &dxf, &tds}) {
    EXPECT_EQ(m->mesh->numVertices, 8u);
    EXPECT_EQ(m->mesh->numTriangles, 12u);
  }
  EXPECT_EQ(TrianglesOf(obj), TrianglesOf(dxf));
  EXPECT_EQ(TrianglesOf(obj), TrianglesOf(tds));
  for (glmodel::CGLModel* m : {&obj, &dxf, &tds}) qkgl_test::ExpectGolden3D("model_cube", DrawCube(*m));
  for (glmodel::CGLModel* m : {&obj, &dxf, &tds}) m->DisposeModel();
}

// The test program's own module keeps the cube, its library and the
// library's texture ("OBJBINARY" 1 and 2, "PNGBINARY" 3; embedded by the
// build).
TEST_F(ModelCube, AResourceModelWithLibraryAndTextureLoads) {
  static const int anchor = 0;
  const w32::HMODULE self = w32::ModuleOfAddress(&anchor);
  glstream::CResourceOBJ res;
  res.SetObj(self, 8, "OBJBINARY", 1);
  res.SetMtl(7, "cube.mtl", 8, "OBJBINARY", 2);
  char texName[] = "tex.bmp";
  res.AddTex(7, texName, 8, "PNGBINARY", 3);
  EXPECT_STREQ(texName, "TEX.BMP");
  ASSERT_TRUE(model_.ReadOBJ(kErrHigh, err_, 0, "", &res)) << err_;
  EXPECT_EQ(model_.mesh->numTriangles, 12u);
  ASSERT_EQ(model_.mesh->numMaterials, 3u);
  EXPECT_TRUE(model_.mesh->materials[2].IsImage());
  EXPECT_FALSE(model_.mesh->materials[0].IsImage());
  model_.DisposeModel();

  // A library that names its texture in lower case finds nothing.
  glstream::CResourceOBJ lower;
  lower.SetObj(self, 8, "OBJBINARY", 1);
  lower.SetMtl(7, "cube.mtl", 8, "OBJBINARY", 4);
  char again[] = "tex.bmp";
  lower.AddTex(7, again, 8, "PNGBINARY", 3);
  EXPECT_FALSE(model_.ReadOBJ(kErrHigh, err_, 0, "", &lower));
  EXPECT_EQ(std::string(err_), "Nenalezena textura tex.bmp v resource, řádek 13"_cz);
  EXPECT_EQ(model_.mesh, nullptr);
  lower.DisposeData();

  glstream::CResourceOBJ missing;
  missing.SetObj(self, 8, "OBJBINARY", 77);
  EXPECT_FALSE(model_.ReadOBJ(kErrHigh, err_, 0, "", &missing));
  EXPECT_EQ(std::string(err_), "Nelze načíst data z resources"_cz);
  res.DisposeData();
}

TEST(MeshRing, ChildrenAndRootsLinkAndLeave) {
  auto* root = utilkit::StorageNew<globject::CMeshObject>();
  auto* a = utilkit::StorageNew<globject::CMeshObject>();
  auto* b = utilkit::StorageNew<globject::CMeshObject>();
  auto* c = utilkit::StorageNew<globject::CMeshObject>();
  std::strcpy(a->name.data(), "same");
  std::strcpy(b->name.data(), "same");
  root->Register(a);
  root->Register(b);
  root->AppendRootLast(c);
  EXPECT_EQ(root->lastChild, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->owner, root);
  EXPECT_EQ(c->next, root);
  EXPECT_EQ(root->next, c);
  root->Register(a);  // already a child: left alone
  EXPECT_EQ(a->next, b);
  // The last child is searched first.
  EXPECT_EQ(root->FindMeshObjectTree(4, "same"), b);
  root->Forget(b);
  EXPECT_EQ(root->lastChild, a);
  EXPECT_EQ(a->next, a);
  EXPECT_EQ(b->parent, nullptr);
  b->Done();  // no owner after Forget: frees itself
  root->DoneStructure();
  EXPECT_EQ(root->lastChild, nullptr);
  rtbase::StorageFree(root);
}

}  // namespace
