// The model's groups of several materials split into one child a
// material, the hierarchical drawing's walk, and an empty model.
#include "glmodel/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glview/renderinfo.h"
#include "qkgl/gltest.h"
#include "rtbase/storage.h"

namespace {

using glmodel::CGLModel;

// A model of one mesh whose triangles carry the given materials, six
// named materials m0 .. m5, and one group of all the triangles under top.
globject::CModelGroup* SplitFixture(CGLModel& model, glview::CGroup& top, const std::vector<std::int32_t>& materials,
                                    std::uint32_t switches) {
  globject::CMeshObject* mesh = model.CreateRootMesh();  // released by DisposeModel
  model.mesh = mesh;
  mesh->numVertices = 3;
  rtbase::StorageAllocate(mesh->vertices, 3 * sizeof(glview::TVertex));
  mesh->vertices[0] = {0, 0, 0};
  mesh->vertices[1] = {1, 0, 0};
  mesh->vertices[2] = {0, 1, 0};
  mesh->numTriangles = static_cast<qk::DWORD>(materials.size());
  rtbase::StorageAllocate(mesh->triangles, materials.size() * sizeof(glview::TTriangle));
  for (std::size_t i = 0; i < materials.size(); ++i) {
    mesh->triangles[i] = glview::TTriangle{};
    mesh->triangles[i].w[1] = 1;
    mesh->triangles[i].w[2] = 2;
    mesh->triangles[i].material = materials[i];
  }
  mesh->numMaterials = 6;
  mesh->materials = glview::CreateMaterialsArray(6);
  for (int i = 0; i < 6; ++i) {
    const std::string name = "m" + std::to_string(i);
    mesh->materials[i].SetName(static_cast<qk::DWORD>(name.size()), name.c_str());
  }
  globject::CModelGroup* g = model.AppendGroup(1, "g");
  g->numTriangles = static_cast<std::uint32_t>(materials.size());
  rtbase::StorageAllocate(g->triangleIndices, materials.size() * sizeof(std::uint32_t));
  for (std::size_t i = 0; i < materials.size(); ++i) g->triangleIndices[i] = static_cast<std::uint32_t>(i);
  g->materialSwitches = switches;
  top.Register(g);
  return g;
}

// The children of g from the first: name and triangle indices.
std::vector<std::pair<std::string, std::vector<std::uint32_t>>> Children(glview::CGroup* g) {
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> out;
  if (g->LastChild == nullptr) return out;
  glview::CGroup* c = g->LastChild;
  do {
    c = c->Next;
    auto* m = static_cast<globject::CModelGroup*>(c);
    out.emplace_back(m->Name.data(), std::vector<std::uint32_t>(m->triangleIndices, m->triangleIndices + m->numTriangles));
  } while (c != g->LastChild);
  return out;
}

TEST(ModelSplit, GroupsOfSeveralMaterialsGetAChildAMaterial) {
  using TChildren = std::vector<std::pair<std::string, std::vector<std::uint32_t>>>;
  struct Case {
    std::vector<std::int32_t> materials;
    std::uint32_t switches;
    TChildren want;
  } cases[] = {
      {{3, 5, 3, 5}, 2, {{"g__m3", {0, 2}}, {"g__m5", {1, 3}}}},
      {{4, 4, 4}, 2, {{"g__m4", {0, 1, 2}}, {"g__1", {}}}},
      {{-1, 2, -1}, 2, {{"g__m2", {0, 1}}, {"g__1", {2}}}},  // no material: the first slot without one
      {{1, 2, 3}, 2, {{"g__m1", {0}}, {"g__m2", {1}}}},       // the third material finds no slot
      {{9, 1}, 2, {{"g__0", {0}}, {"g__m1", {1}}}},           // beyond the materials: the numbered name stays
  };
  for (const Case& c : cases) {
    CGLModel model;
    glview::CGroup top;
    top.ClearOptionsBit(glview::goHeapAllocated);
    globject::CModelGroup* g = SplitFixture(model, top, c.materials, c.switches);
    model.SplitMultiMaterialGroups(&top);
    EXPECT_EQ(g->numTriangles, 0u);
    EXPECT_EQ(g->triangleIndices, nullptr);
    EXPECT_EQ(g->materialSwitches, 0u);
    EXPECT_EQ(Children(g), c.want) << c.materials.size();
    // Once split, nothing splits again.
    model.SplitMultiMaterialGroups(&top);
    EXPECT_EQ(Children(g).size(), c.want.size());
    top.ForgetAllNodes();
    for (globject::CModelGroup* m = model.mesh->groups; m != nullptr; m = m->nextInMesh)
      if (m->Parent != nullptr) m->Parent->Forget(m);
    model.DisposeModel();
    EXPECT_EQ(model.mesh, nullptr);
  }
}

// A node that does not draw still gets its DoneGL, and its children are drawn.
class TCountingGroup : public glview::CGroup {
 public:
  explicit TCountingGroup(w32::CRITICAL_SECTION* lock) {
    ClearOptionsBit(glview::goHeapAllocated);
    Init(255, "n", glview::roSolid, lock, nullptr);
  }
  void GLRender(glview::CRenderInfo*) override { ++renders; }
  void DoneGL(glview::CRenderInfo* info) override {
    ++dones;
    glview::CGroup::DoneGL(info);
  }
  int renders = 0, dones = 0;
};

TEST(ModelSplit, HierarchicalDrawingAndAnEmptyModel) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  w32::CRITICAL_SECTION lock;
  w32::InitializeCriticalSection(&lock);
  TCountingGroup top(&lock), hidden(&lock), child(&lock);
  hidden.SetOptionsBit(glview::goHidden);
  top.Register(&hidden);
  hidden.Register(&child);
  CGLModel model;
  model.SetBackFacesCulling(1);
  glview::CRenderInfo info;
  info.Init(glview::roSolid, nullptr, 0);
  model.GLHierarchicalRender(&info, &top);
  EXPECT_EQ(top.renders, 1);
  EXPECT_EQ(hidden.renders, 0);
  EXPECT_EQ(hidden.dones, 1);
  EXPECT_EQ(child.renders, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Back faces culled, front ones in the mirrored scene.
  for (std::uint32_t mode : {glview::roSolid, glview::roSolid | glview::roMirroredScene}) {
    glDisable(GL_CULL_FACE);
    info.Init(mode, nullptr, 0);
    model.GLPrepareRender(&info);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, mode & glview::roMirroredScene ? GL_FRONT : GL_BACK);
  }
  hidden.Forget(&child);
  top.Forget(&hidden);

  // An empty model does nothing.
  EXPECT_EQ(model.Unitize(), 1.0f);
  EXPECT_EQ(model.GetDimensions().x, 0);
  model.Scale(2);
  model.FacetNormals();
  model.GLBuildRCResources(&info);
  model.GLLinearRender(&info);
  model.DisposeModel();
  EXPECT_EQ(model.mesh, nullptr);
  w32::DeleteCriticalSection(&lock);
}

}  // namespace
