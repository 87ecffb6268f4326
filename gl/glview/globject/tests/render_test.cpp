// The mesh in a rendering context on llvmpipe: the per-corner arrays, the
// geometry transfer method resolved with and without buffer objects and a
// bump-mapped material, the buffers' contents, and the immediate drawing
// of the groups by their materials' classes.
#include "globject/meshobject.h"

#include <gtest/gtest.h>

#include <string>

#include "globject/modelgroup.h"
#include "glview/shadowvolume.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qkgl/gltest.h"
#include "rtbase/storage.h"

namespace {

using globject::CMeshObject;
using glview::TVertex;

// Two squares side by side (left x -0.9 .. -0.1, right 0.1 .. 0.9), a
// group each, with smooth normals.
void TwoSquares(CMeshObject& m) {
  m.DisposeData();
  // With identity matrices and the 64 x 32 viewport, x maps to (x + 1) * 32 and y to (y + 1) * 16.
  // The left square covers columns 3.2 to 28.8, the right one 35.2 to 60.8, so the pixels (16, 16)
  // and (48, 16) probed below lie well inside.
  const TVertex v[8] = {{-0.9f, -0.4f, 0}, {-0.1f, -0.4f, 0}, {-0.1f, 0.4f, 0}, {-0.9f, 0.4f, 0},
                        {0.1f, -0.4f, 0},  {0.9f, -0.4f, 0},  {0.9f, 0.4f, 0},  {0.1f, 0.4f, 0}};
  m.numVertices = 8;
  rtbase::StorageAllocate(m.vertices, sizeof v);
  for (int i = 0; i < 8; ++i) m.vertices[i] = v[i];
  // Both squares run counter-clockwise seen from +z, which the face culling test below depends on.
  // Triangles 0 and 1 make the left square, 2 and 3 the right one.
  const std::uint32_t t[4][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
  m.numTriangles = 4;
  rtbase::StorageAllocate(m.triangles, 4 * sizeof(glview::TTriangle));
  for (int i = 0; i < 4; ++i) {
    m.triangles[i] = glview::TTriangle{};
    for (int k = 0; k < 3; ++k) m.triangles[i].w[k] = t[i][k];
    // Entries 3 to 5 index the corners' normals, which the sequential array test looks up, so the
    // normals must be computed before a mesh is used there.
    for (int k = 3; k < 9; ++k) m.triangles[i].w[k] = globject::kNoIndex;
  }
  m.FacetNormals();
  m.VertexNormals(30);
  for (int g = 0; g < 2; ++g) {
    // Despite the call's name the newest group becomes the head of the list, so m.groups is
    // "right" and its nextInMesh is "left".
    globject::CModelGroup* group = m.CreateAndAppendGroup(255, g == 0 ? "left" : "right");
    group->numTriangles = 2;
    rtbase::StorageAllocate(group->triangleIndices, 2 * sizeof(std::uint32_t));
    group->triangleIndices[0] = 2 * static_cast<std::uint32_t>(g);
    group->triangleIndices[1] = 2 * static_cast<std::uint32_t>(g) + 1;
    group->materialIndex = static_cast<std::uint32_t>(g);
  }
}

class MeshRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Current());
    glviewext::Init();
    glviewext::Initialize3DSystem();
  }
  // An empty black frame with identity matrices and no lighting.
  void Blank() {
    glViewport(0, 0, 64, 32);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
  }
  qkgl_test::OffscreenContext gl_{64, 32};
};

TEST_F(MeshRender, SequentialArraysAndTheTransferMethod) {
  CMeshObject m;
  TwoSquares(m);
  m.geometryTransferMethod = globject::gtmImmediate;
  m.BuildSequentialArrays();
  EXPECT_EQ(m.seqVertices, nullptr);  // the immediate method builds none
  m.geometryTransferMethod = globject::gtmClientArrays;
  m.BuildSequentialArrays();
  ASSERT_NE(m.seqVertices, nullptr);
  ASSERT_NE(m.seqNormals, nullptr);
  EXPECT_EQ(m.seqTexCoords, nullptr);
  // Corner k of triangle i lands at element 3 * i + k, with shared vertices repeated. Triangle 3
  // is {4, 6, 7}, so its corner 1 is element 10 and repeats vertex 6, at x 0.9.
  for (std::uint32_t i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(m.seqVertices[3 * i + k].x, m.vertices[m.triangles[i].w[k]].x);
      EXPECT_EQ(m.seqNormals[3 * i + k].z, m.normals[m.triangles[i].w[3 + k]].z);
    }
  glview::CRenderInfo info;
  m.BuildVBOs(&info);  // client arrays stay client arrays
  EXPECT_EQ(m.vboVertices, 0u);

  ASSERT_TRUE(glviewext::glviewext_GL_ARB_vertex_buffer_object);
  // In these rows automatic and server arrays both end as server arrays when the extension is
  // there and no bump mapping is asked for, and as client arrays otherwise. Immediate stays as it
  // is.
  struct Case {
    std::uint32_t before;
    bool extension, bump;
    std::uint32_t after;
  } cases[] = {{globject::gtmAutomatic, false, false, globject::gtmClientArrays},
               {globject::gtmAutomatic, true, false, globject::gtmServerArrays},
               {globject::gtmAutomatic, true, true, globject::gtmClientArrays},
               {globject::gtmServerArrays, false, false, globject::gtmClientArrays},
               {globject::gtmServerArrays, true, true, globject::gtmClientArrays},
               {globject::gtmServerArrays, true, false, globject::gtmServerArrays},
               {globject::gtmImmediate, true, false, globject::gtmImmediate}};
  // The extension flag is a global. It is changed only around BuildVBOs and put back before the
  // first check, so a failing ASSERT cannot leave it altered for other tests and the buffer calls
  // below see the real value.
  const qk::BOOLEAN saved = glviewext::glviewext_GL_ARB_vertex_buffer_object;
  for (const Case& c : cases) {
    // BuildVBOs can rewrite the transfer method and release the client arrays, so each row starts
    // from a new mesh.
    CMeshObject n;
    TwoSquares(n);
    n.geometryTransferMethod = c.before;
    n.BuildSequentialArrays();
    glviewext::glviewext_GL_ARB_vertex_buffer_object = c.extension ? 1 : 0;
    info.RendererFlag = c.bump ? 1 : 0;
    n.BuildVBOs(&info);
    glviewext::glviewext_GL_ARB_vertex_buffer_object = saved;
    EXPECT_EQ(n.geometryTransferMethod, c.after) << c.before << c.extension << c.bump;
    if (c.after == globject::gtmServerArrays) {
      // The buffers hold the arrays, and the client copies are gone.
      ASSERT_NE(n.vboVertices, 0u);
      EXPECT_NE(n.vboNormals, 0u);
      EXPECT_EQ(n.seqVertices, nullptr);
      // The first element of the vertex buffer is corner 0 of triangle 0, which is vertex 0 at x
      // -0.9. The value is copied and not computed, hence the exact comparison.
      float first[3] = {};
      glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, n.vboVertices);
      glviewext::glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof first, first);
      // While a buffer stays bound, OpenGL takes array pointers as offsets into it, so the binding
      // is cleared before a client array is used again.
      glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
      EXPECT_EQ(first[0], -0.9f);
      n.DisposeVBOs();
      EXPECT_EQ(n.vboVertices, 0u);
    } else {
      EXPECT_EQ(n.vboVertices, 0u);
    }
    n.DisposeData();
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  m.DisposeData();
}

TEST_F(MeshRender, GroupsDrawnByTheirMaterialsClasses) {
  // Draws one pass into a cleared frame without a scene graph and tells whether the centres of the
  // left and the right square are lit. Red or green above zero is enough, so the exact shade does
  // not matter.
  auto frame = [&](CMeshObject& m, std::uint32_t pass) {
    Blank();
    glColor3f(1, 1, 1);
    glview::CRenderInfo info;
    info.Init(pass, nullptr, 0);
    m.GLLinearRenderStructure(&info);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const QImage f = gl_.Frame();
    return std::pair<bool, bool>{qRed(f.pixel(16, 16)) > 0 || qGreen(f.pixel(16, 16)) > 0,
                                 qRed(f.pixel(48, 16)) > 0 || qGreen(f.pixel(48, 16)) > 0};
  };
  // Without materials every group draws in the solid pass, none in the
  // transparent one.
  CMeshObject plain;
  TwoSquares(plain);
  plain.geometryTransferMethod = globject::gtmImmediate;
  EXPECT_EQ(frame(plain, glview::roSolid), (std::pair<bool, bool>{true, true}));
  EXPECT_EQ(frame(plain, glview::roTransparent), (std::pair<bool, bool>{false, false}));
  EXPECT_EQ(frame(plain, glview::roLines), (std::pair<bool, bool>{false, false}));  // not a pass it draws
  plain.DisposeData();

  // A solid material on the left, a transparent one on the right.
  CMeshObject m;
  TwoSquares(m);
  m.geometryTransferMethod = globject::gtmImmediate;
  m.numMaterials = 2;
  m.materials = glview::CreateMaterialsArray(2);
  // Group "right" has material index 1, so only it moves to the transparent pass. Material 0 keeps
  // the opacity it was created with.
  m.materials[1].Opacity = 0.5f;
  EXPECT_EQ(frame(m, glview::roSolid), (std::pair<bool, bool>{true, false}));
  EXPECT_EQ(frame(m, glview::roTransparent), (std::pair<bool, bool>{false, true}));
  EXPECT_TRUE(m.rcResourcesBuilt);
  glview::CRenderInfo info;
  m.GLFreeRCResourcesStructure(&info);
  EXPECT_FALSE(m.rcResourcesBuilt);
  m.DisposeData();
}

TEST_F(MeshRender, GroupsPreparedAndHungIntoTheSceneGraph) {
  CMeshObject m;
  TwoSquares(m);
  w32::CRITICAL_SECTION lock;
  w32::InitializeCriticalSection(&lock);
  glview::CGroup parent, other;
  for (glview::CGroup* g : {&parent, &other}) g->ClearOptionsBit(glview::goHeapAllocated);
  // The two selection modes differ, so a mix-up between the fields would show in the checks below.
  // They are set before SetGroupDataStructure, through which the mesh's groups take them over.
  parent.SelectionMode4 = glview::smBoundingBox;
  parent.SelectionMode6 = glview::smSkip;
  parent.BoundingBox.Mode = glview::kBBoxModeAxisAligned;
  int instrument = 0;
  m.SetGroupDataStructure(1, 1, 0, &lock, &instrument, &parent, TVertex{0, 0, 0});
  for (globject::CModelGroup* g = m.groups; g != nullptr; g = g->nextInMesh) {
    EXPECT_EQ(g->Lock, &lock);
    EXPECT_EQ(g->Owner, &instrument);
    EXPECT_EQ(g->RenderPasses, globject::kModelGroupKind);
    EXPECT_EQ(g->SelectionMode4, glview::smBoundingBox);
    EXPECT_EQ(g->SelectionMode6, glview::smSkip);
    EXPECT_EQ(g->BoundingBox.Mode, glview::kBBoxModeAxisAligned);
    EXPECT_TRUE(g->facesCulling);
    // The box of its own square only.
    const bool left = std::string(g->Name.data()) == "left";
    EXPECT_NEAR(g->BoundingBox.AABB.MaxX, left ? -0.1f : 0.9f, 1e-5);
    EXPECT_NEAR(g->BoundingBox.AABB.MinX, left ? -0.9f : 0.1f, 1e-5);
  }
  // Groups without a parent go under the given one; one that has a parent stays.
  other.Register(m.groups);
  m.RegisterGroupsStructure(&parent);
  // The head, "right", already hangs under other and keeps that parent; "left" had none and goes
  // under parent.
  EXPECT_EQ(m.groups->Parent, &other);
  EXPECT_EQ(m.groups->nextInMesh->Parent, &parent);
  // Each group leaves its own parent before the mesh disposes of its data, so neither parent keeps
  // a link to it.
  other.Forget(m.groups);
  parent.Forget(m.groups->nextInMesh);
  m.DisposeData();
  w32::DeleteCriticalSection(&lock);
}

// The groups drawn through the scene graph by each transfer method, by
// their materials in the passes, every group in a selection pass, face
// culling, and their silhouettes.
TEST_F(MeshRender, ModelGroupsInTheSceneGraphByEveryMethod) {
  w32::CRITICAL_SECTION lock;
  w32::InitializeCriticalSection(&lock);
  auto lit = [&](glview::CGroup& root, std::uint32_t pass) {
    Blank();
    glview::CRenderInfo info;
    info.Init(pass, nullptr, 0);
    root.GLRenderHierarchy(&info);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << pass;
    const QImage f = gl_.Frame();
    return std::pair<bool, bool>{qGreen(f.pixel(16, 16)) > 0, qGreen(f.pixel(48, 16)) > 0};
  };
  for (std::uint32_t method : {globject::gtmImmediate, globject::gtmClientArrays, globject::gtmServerArrays}) {
    CMeshObject m;
    TwoSquares(m);
    m.geometryTransferMethod = method;
    m.numMaterials = 2;
    m.materials = glview::CreateMaterialsArray(2);
    m.materials[1].Opacity = 0.5f;
    glview::CGroup root;
    root.ClearOptionsBit(glview::goHeapAllocated);
    root.Init(255, "root", glview::roSolid | glview::roAlphaTested | glview::roTransparent, &lock, nullptr);
    m.SetGroupDataStructure(0, 0, 0, &lock, nullptr, &root, TVertex{0, 0, 0});
    m.RegisterGroupsStructure(&root);
    int context = 0;
    glview::CRenderInfo build;
    build.Init(glview::roSolid, &context, 1);
    root.GLBuildRCResourcesHierarchy(&build);
    EXPECT_EQ(m.geometryTransferMethod, method);
    if (method == globject::gtmServerArrays) {
      EXPECT_NE(m.groups->indexBuffer, 0u);
      EXPECT_EQ(m.groups->seqIndices, nullptr);
    } else if (method == globject::gtmClientArrays) {
      ASSERT_NE(m.groups->seqIndices, nullptr);
      // Indices point into the sequential arrays, not the shared vertices. Entry 4 is corner 1 of
      // the group's second triangle; for "right" that is triangle 3, so 3 * 3 + 1 = 10.
      EXPECT_EQ(m.groups->seqIndices[4], 3 * m.groups->triangleIndices[1] + 1);
    }
    EXPECT_EQ(lit(root, glview::roSolid), (std::pair<bool, bool>{true, false})) << method;
    EXPECT_EQ(lit(root, glview::roTransparent), (std::pair<bool, bool>{false, true})) << method;
    // A selection pass draws every group.
    GLuint names[16];
    // OpenGL wants the select buffer set before select mode is entered. The 0 pushed below gives
    // glLoadName an entry to replace, as loading into an empty name stack is an error.
    glSelectBuffer(16, names);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glview::CRenderInfo select;
    select.Init(glview::roSelectGroup, nullptr, 0);
    root.GLSelectionRenderHierarchy(&select);
    // Leaving select mode returns the number of hit records, here one for each group, the solid
    // and the transparent alike; an overflowing buffer would give a negative number.
    EXPECT_EQ(glRenderMode(GL_RENDER), 2) << method;
    // Culled from the back: the squares face the viewer, turned around
    // they disappear.
    m.SetGroupDataStructure(0, 1, 0, &lock, nullptr, &root, TVertex{0, 0, 0});
    // Half a turn about y makes the counter-clockwise corners run clockwise on the screen, which
    // turns them into back faces.
    m.groups->QCLRotationAngle = 180;
    m.groups->QCLRotationAxis = TVertex{0, 1, 0};
    m.groups->nextInMesh->QCLRotationAngle = 180;
    m.groups->nextInMesh->QCLRotationAxis = TVertex{0, 1, 0};
    root.UpdatePaintDataHierarchy();
    m.groups->SetEmpty();
    m.groups->nextInMesh->SetEmpty();
    // The left square is the one that tells: it was lit in this pass before the turn, while the
    // right one is transparent and was dark already.
    EXPECT_EQ(lit(root, glview::roSolid), (std::pair<bool, bool>{false, false})) << method;
    root.GLFreeRCResourcesHierarchy(&build);
    EXPECT_EQ(m.groups->indexBuffer, 0u);
    // Forget must leave nextInMesh alone, because the loop reads it afterwards; the mesh's list
    // and the graph's links are separate.
    for (globject::CModelGroup* g = m.groups; g != nullptr; g = g->nextInMesh) root.Forget(g);
    m.DisposeData();
  }

  // The silhouette of one group: its own triangles over the mesh's shared
  // source vertices, only its vertices keyed.
  CMeshObject m;
  TwoSquares(m);
  globject::CModelGroup* right = m.groups;  // the last made is first
  glview::CShadowVolume light;
  light.SetLightPos(glview::T4GLfloat{{0, 0, 5, 1}});
  glview::CShadowVolume* own = nullptr;
  right->GLBuildSilhouetteData(nullptr, &light, &own);
  ASSERT_EQ(own, right->silhouetteVolume);
  ASSERT_NE(m.shadowVolume, nullptr);
  EXPECT_EQ(own->NumTriangles, 2);
  // Keys are numbered over all eight vertices of the mesh: vertex 0 belongs to the left square and
  // has 0, vertex 5 to the right one and has 1.
  EXPECT_EQ(own->VerticesKeys[0], 0);
  EXPECT_EQ(own->VerticesKeys[5], 1);
  EXPECT_EQ(own->LightPos[2], 5);
  EXPECT_TRUE(own->Built);
  int shadowShader = 0;
  right->AssignShadowShader(&shadowShader, 9);
  EXPECT_EQ(static_cast<void*>(own->ShadowShader), static_cast<void*>(&shadowShader));
  EXPECT_EQ(own->ShaderId, 9u);
  // The shader is a plain int on the stack, so both pointers to it are cleared before the mesh is
  // disposed of.
  own->ShadowShader = nullptr;
  right->ShadowShader = nullptr;
  m.DisposeData();
  w32::DeleteCriticalSection(&lock);
}

}  // namespace
