// A mesh of 200,000 triangles against plain code: one frame of its model
// group drawn from buffer objects against a bare OpenGL loop drawing the
// same corners from one buffer object, and its vertex normals with an
// angle threshold against a plain loop summing facet normals into shared
// vertices.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <vector>

#include "globject/meshobject.h"
#include "globject/modelgroup.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qkgl/gltest.h"
#include "ratio.h"
#include "rtbase/storage.h"

namespace meshdraw_bench {

// 317 x 317 cells of two triangles: 200,978 triangles over a wavy sheet.
constexpr int kCells = 317;
// Cells need one more vertex than their number along each side: 318 x 318 gives 101,124 vertices,
// too many for 16-bit indices.
constexpr int kSide = kCells + 1;

void FillSheet(globject::CMeshObject& m) {
  m.numVertices = kSide * kSide;
  rtbase::StorageAllocate(m.vertices, sizeof(glview::TVertex) * m.numVertices);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      // Column 0 gives x = -1 and column 317 gives x = 1; the height stays within 0.2 of zero.
      const float x = -1 + 2.0f * c / kCells, y = -1 + 2.0f * r / kCells;
      m.vertices[r * kSide + c] = glview::TVertex{x, y, 0.2f * std::sin(7 * x) * std::cos(5 * y)};
    }
  m.numTriangles = 2 * kCells * kCells;
  rtbase::StorageAllocate(m.triangles, sizeof(glview::TTriangle) * m.numTriangles);
  for (int r = 0; r < kCells; ++r)
    for (int c = 0; c < kCells; ++c) {
      // The cell's corners in the row-by-row vertex order: row 1, column 0 gives a = 318, b = 319,
      // d = 636 and e = 637.
      const std::uint32_t a = static_cast<std::uint32_t>(r * kSide + c), b = a + 1, d = a + kSide, e = d + 1;
      // Both triangles share the diagonal from a to e and wind the same way, so their normals
      // point to the same side of the sheet.
      const std::uint32_t corners[2][3] = {{a, b, e}, {a, e, d}};
      for (int k = 0; k < 2; ++k) {
        glview::TTriangle& t = m.triangles[2 * (r * kCells + c) + k];
        t = glview::TTriangle{};
        for (int j = 0; j < 3; ++j) t.w[j] = corners[k][j];
        // Slots 0 to 2 index vertices and 3 to 5 normals; the latter have no index until
        // VertexNormals has run.
        for (int j = 3; j < 9; ++j) t.w[j] = globject::kNoIndex;
      }
    }
}

struct Scene {
  // Declared first, so the context is there before the GL calls of the constructor and outlives
  // the mesh and the groups.
  qkgl_test::OffscreenContext gl{256, 256};
  w32::CRITICAL_SECTION lock;
  globject::CMeshObject mesh;
  glview::CGroup root;
  glview::CRenderInfo info;
  GLuint bareBuffer = 0;
  GLsizei bareCorners = 0;

  Scene() {
    glviewext::Init();
    glviewext::Initialize3DSystem();
    w32::InitializeCriticalSection(&lock);
    FillSheet(mesh);
    mesh.FacetNormals();
    // Has to run before the buffer below is filled, which looks up normals through slots 3 to 5 of
    // the triangles.
    mesh.VertexNormals(45);
    globject::CModelGroup* g = mesh.CreateAndAppendGroup(5, "sheet");
    g->numTriangles = mesh.numTriangles;
    rtbase::StorageAllocate(g->triangleIndices, sizeof(std::uint32_t) * g->numTriangles);
    // The group lists every triangle of the mesh in order, so drawing this one group draws the
    // whole sheet.
    for (std::uint32_t i = 0; i < g->numTriangles; ++i) g->triangleIndices[i] = i;
    mesh.geometryTransferMethod = globject::gtmServerArrays;
    // The root is a member of this struct and not a block of its own on the heap, so the flag is
    // cleared.
    root.ClearOptionsBit(glview::goHeapAllocated);
    root.Init(255, "root", glview::roSolid, &lock, nullptr);
    mesh.SetGroupData(0, 0, 0, &lock, nullptr, &root, glview::TVertex{0, 0, 0});
    mesh.RegisterGroups(&root);
    info.Init(glview::roSolid, gl.Rc(), 1);
    // Comes after RegisterGroups, so that the mesh's group is already in the hierarchy whose
    // resources are built.
    root.GLBuildRCResourcesHierarchy(&info);

    // The same corners, positions then normals, in one buffer object.
    std::vector<float> data;
    // Three corners of six floats each: 200,978 triangles take 3,617,604 floats.
    data.reserve(mesh.numTriangles * 18);
    for (qk::DWORD i = 0; i < mesh.numTriangles; ++i)
      for (int k = 0; k < 3; ++k) {
        const glview::TVertex& v = mesh.vertices[mesh.triangles[i].w[k]];
        data.insert(data.end(), {v.x, v.y, v.z});
      }
    for (qk::DWORD i = 0; i < mesh.numTriangles; ++i)
      for (int k = 0; k < 3; ++k) {
        const glview::TVertex& n = mesh.normals[mesh.triangles[i].w[3 + k]];
        data.insert(data.end(), {n.x, n.y, n.z});
      }
    bareCorners = static_cast<GLsizei>(3 * mesh.numTriangles);
    glviewext::glGenBuffersARB(1, &bareBuffer);
    glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, bareBuffer);
    glviewext::glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(data.size() * sizeof(float)), data.data(),
                               GL_STATIC_DRAW_ARB);
    // While a buffer is bound, array pointers are taken as offsets into it; unbinding keeps later
    // code with client arrays from being misread.
    glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);

    // Set once for both frames, so the two sides draw with the same viewport, depth test and
    // light.
    glViewport(0, 0, 256, 256);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
  }
};

Scene& S() {
  static Scene s;
  return s;
}

void ModelFrame() {
  Scene& s = S();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  s.info.Init(glview::roSolid, s.gl.Rc(), 1);
  s.root.GLRenderHierarchy(&s.info);
  glFinish();
}

void BareFrame() {
  Scene& s = S();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, s.bareBuffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  // With the buffer bound this is a byte offset, not an address: the normals start after all
  // positions, at 602,934 corners x 12 bytes = 7,235,208.
  glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(sizeof(float) * 3 * static_cast<std::size_t>(s.bareCorners)));
  glDrawArrays(GL_TRIANGLES, 0, s.bareCorners);
  // Leaves the arrays switched off, so the next frame, of either kind, does not inherit them.
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glFinish();
}

// Facet normals and shared normals split by the angle.
void MeshVertexNormals() {
  // Recomputes the normals of the mesh the scene draws; the bare buffer has its own copy of the
  // data and is not affected.
  globject::CMeshObject& m = S().mesh;
  m.FacetNormals();
  m.VertexNormals(45);
  benchmark::DoNotOptimize(m.normals[m.numNormals / 2]);
}

// Facet normals summed into each shared vertex and normalised.
void PlainVertexNormals() {
  const globject::CMeshObject& m = S().mesh;
  // Static so that the memory is reused between rounds; assign sets it back to zero, or the sums
  // of earlier rounds would be added in.
  static std::vector<glview::TVertex> sums;
  sums.assign(m.numVertices, glview::TVertex{0, 0, 0});
  for (qk::DWORD i = 0; i < m.numTriangles; ++i) {
    const std::uint32_t* w = m.triangles[i].w;
    const glview::TVertex &a = m.vertices[w[0]], &b = m.vertices[w[1]], &c = m.vertices[w[2]];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    glview::TVertex n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Unit length makes large and small facets count alike. A triangle without area has length 0,
    // stays a zero vector and adds nothing.
    if (len > 0) n = glview::TVertex{n.x / len, n.y / len, n.z / len};
    for (int k = 0; k < 3; ++k) {
      // Every facet at a vertex goes into one sum whatever the angle between them, so there are
      // exactly as many normals as vertices.
      glview::TVertex& s = sums[w[k]];
      s.x += n.x;
      s.y += n.y;
      s.z += n.z;
    }
  }
  for (glview::TVertex& s : sums) {
    const float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    // A sum of zero is left as it is, which avoids a division by zero.
    if (len > 0) s = glview::TVertex{s.x / len, s.y / len, s.z / len};
  }
  benchmark::DoNotOptimize(sums[sums.size() / 2]);
}

QK_RATIO("model_vbo_frame_vs_bare_gl", ModelFrame, BareFrame);
QK_RATIO("vertex_normals_vs_plain_loop", MeshVertexNormals, PlainVertexNormals);

}  // namespace meshdraw_bench
