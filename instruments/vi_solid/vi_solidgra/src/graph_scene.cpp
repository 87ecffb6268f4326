// The scene of gl_graph (vi_solidgra/graph.h): the axis and grid list, the
// line of one row, the solid and see-through surfaces of several rows,
// and the surface's shadow. Px, Py, Pz are the plot's half extents;
// column c of X lies at x = -Px + c 2Px/(X - 1) (a single column at 0),
// row r of Z at z = -Pz + r 2Pz/(Z - 1) (a single row at 0, row 0 at the
// back); the vertex of column c in row r is the sample (s + r + c) mod N
// of the render copy, s its oldest sample.
//
// Threads: the render thread with its context current, except
// CreateGroup (GUI thread).
#include <GL/gl.h>

#include <vector>

#include "glview/glcalls.h"
#include "glview/glmath.h"
#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "glviewext/glviewext.h"
#include "vi_solidgra/graph.h"

namespace vi_solidgra {

namespace {

// The sloping looks: scaled to 0.72 and turned 340 degrees about
// (-0.2, 1, 0).
constexpr float kSlopeScale = 0.72f;
constexpr float kSlopeAngle = 340;
// The grid box lies this share of the way from the plot to the space.
constexpr float kGridShare = 0.9f;

bool Sloping(DWORD look) {
  return look == lkSolidSmoothSloping || look == lkSolidFacetSloping ||
         look == lkTransparentSloping;
}
bool SeeThrough(DWORD look) {
  return look == lkTransparent || look == lkTransparentSloping;
}
} // namespace

void BeginColouredPass(DWORD options) {
  glview::GLSetStandardRenderingParameters(options);
  glEnable(GL_COLOR_MATERIAL);
  // Texturing goes off on unit 0, whichever unit an earlier material left
  // selected.
  if (glviewext::glviewext_GL_ARB_multitexture && glviewext::glActiveTextureARB != nullptr)
    glviewext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_2D);
}

void Slope() {
  glScalef(kSlopeScale, kSlopeScale, kSlopeScale);
  glRotatef(kSlopeAngle, -0.2f, 1, 0);
}

// Set with the colour material off: while it is on, the parameters it
// tracks take the current colour instead.
void FaceMaterial(unsigned face, float ambient, float diffuse, float specular, float shininess) {
  glDisable(GL_COLOR_MATERIAL);
  const float a[4] = {ambient, ambient, ambient, 1}, d[4] = {diffuse, diffuse, diffuse, 1},
              s[4] = {specular, specular, specular, 1};
  glMaterialfv(face, GL_AMBIENT, a);
  glMaterialfv(face, GL_DIFFUSE, d);
  glMaterialfv(face, GL_SPECULAR, s);
  glMaterialf(face, GL_SHININESS, shininess);
}

// The lines' material: white, the colour tracking ambient and diffuse.
void LineMaterial() {
  FaceMaterial(GL_FRONT, 1, 1, 0.5f, 0);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
}

glview::TVertex CGLGraph::VertexAt(DWORD column, DWORD row) const {
  const glview::TVertex p = Plot();
  const DWORD X = Columns(), Z = Rows(), N = DWORD(RenderBuffer.size());
  const float x = X > 1 ? -p.x + float(column) * 2 * p.x / float(X - 1) : 0;
  const float z = Z > 1 ? -p.z + float(row) * 2 * p.z / float(Z - 1) : 0;
  const float y = N > 0 ? RenderBuffer[(RenderStart + row + column) % N].Height : 0;
  return {x, y, z};
}

DWORD BuildGridList(const glview::TVertex& p, const glview::TVertex& space, DWORD vGrid,
                    DWORD hGrid, bool rows) {
  const glview::TVertex g{p.x + kGridShare * (space.x - p.x), p.y + kGridShare * (space.y - p.y),
                          p.z + kGridShare * (space.z - p.z)};
  const DWORD list = glGenLists(1);
  if (list == 0) return 0;
  const auto line = [](float x1, float y1, float z1, float x2, float y2, float z2) {
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
  };
  const auto at = [](float half, DWORD i, DWORD n) {
    return -half + float(i) * 2 * half / float(n + 1);
  };
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINES);
  glNormal3f(0, 0, 1);
  line(-g.x, -g.y, -g.z, g.x, -g.y, -g.z);
  line(-g.x, -g.y, -g.z, -g.x, g.y, -g.z);
  line(-g.x, -g.y, -g.z, -g.x, -g.y, g.z);
  for (DWORD i = 1; i <= vGrid; ++i) {
    const float y = at(g.y, i, vGrid);
    line(-g.x, y, -g.z, g.x, y, -g.z);
    if (!rows) continue;
    line(-g.x, y, -g.z, -g.x, y, g.z);
    const float z = at(g.z, i, vGrid);
    line(-g.x, -g.y, z, g.x, -g.y, z);
  }
  for (DWORD i = 1; i <= hGrid; ++i) {
    const float x = at(g.x, i, hGrid);
    line(x, -g.y, -g.z, x, g.y, -g.z);
    if (!rows) continue;
    line(x, -g.y, -g.z, x, -g.y, g.z);
    const float z = at(g.z, i, hGrid);
    line(-g.x, -g.y, z, -g.x, g.y, z);
  }
  glEnd();
  glEndList();
  return list;
}

void CGLGraph::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode) {
    if (GridList != 0) {
      glDeleteLists(GridList, 1);
      GridList = 0;
    }
    if (VGrid != 0 || HGrid != 0) GridList = BuildGridList(Plot(), Space, VGrid, HGrid, Rows() > 1);
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLGraph::GLFreeRCResources(glview::CRenderInfo* info) {
  if (GridList != 0) {
    glDeleteLists(GridList, 1);
    GridList = 0;
  }
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLGraph::DrawGrid(DWORD options) {
  if (GridList == 0) return;
  if (!(options & glview::roGeometryOnly)) {
    LineMaterial();
    TGraphSample c{};
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      glview::ColorToRGB(ActiveColors()[gcGrid], &c.R, &c.G, &c.B);
    }
    glColor3f(c.R, c.G, c.B);
  }
  glPushMatrix();
  if (Rows() > 1 && Sloping(Look)) Slope();
  glview::GLCallList(GridList);
  glPopMatrix();
}

void CGLGraph::DrawLine(DWORD options) {
  const bool coloured = !(options & glview::roGeometryOnly);
  if (coloured) {
    LineMaterial();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glLineWidth(float(LineWidth));
  const DWORD X = Columns(), N = DWORD(RenderBuffer.size());
  glBegin(GL_LINE_STRIP);
  glNormal3f(0, 0, 1);
  for (DWORD c = 0; c < X && N > 0; ++c) {
    const TGraphSample& s = RenderBuffer[(RenderStart + c) % N];
    if (coloured) glColor3f(s.R, s.G, s.B);
    const glview::TVertex v = VertexAt(c, 0);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
  glLineWidth(1);
}

void CGLGraph::DrawSurface(DWORD options, bool transparent) {
  const bool coloured = !(options & glview::roGeometryOnly);
  const DWORD X = Columns(), Z = Rows(), N = DWORD(RenderBuffer.size());
  if (N == 0 || X < 2 || Z < 2) return;
  glPushMatrix();
  if (Sloping(Look)) Slope();
  const auto sample = [&](DWORD c, DWORD r) -> const TGraphSample& {
    return RenderBuffer[(RenderStart + r + c) % N];
  };
  if (transparent) {
    glFrontFace(GL_CW);
    if (coloured) {
      FaceMaterial(GL_FRONT, 1, 1, 0, 0);
      FaceMaterial(GL_BACK, 0.1f, 0.1f, 0, 0);
      glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
    }
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, 1);
    const auto put = [&](DWORD c, DWORD r) {
      if (coloured) {
        const TGraphSample& s = sample(c, r);
        glColor4f(s.R, s.G, s.B, float(r) / float(Z - 1));
      }
      const glview::TVertex v = VertexAt(c, r);
      glVertex3f(v.x, v.y, v.z);
    };
    for (DWORD r = 0; r + 1 < Z; ++r)
      for (DWORD q = 0; q + 1 < X; ++q) {
        put(q, r + 1), put(q, r), put(q + 1, r);
        put(q, r + 1), put(q + 1, r), put(q + 1, r + 1);
      }
    glEnd();
    glPopMatrix();
    return;
  }
  glFrontFace(GL_CCW);
  if (coloured) {
    FaceMaterial(GL_FRONT, 0.1f, 1, 1, 90);
    FaceMaterial(GL_BACK, 0.05f, 0.8f, 1, 50);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  }
  const bool smooth = Look == lkSolidSmooth || Look == lkSolidSmoothSloping;
  // The face normals of the quads of this row pair and of the previous one.
  std::vector<glview::TVertex> previous(X), current(X);
  glBegin(GL_TRIANGLES);
  const auto put = [&](DWORD c, DWORD r, const glview::TVertex& normal) {
    if (coloured) {
      const TGraphSample& s = sample(c, r);
      glColor3f(s.R, s.G, s.B);
    }
    glNormal3f(normal.x, normal.y, normal.z);
    const glview::TVertex v = VertexAt(c, r);
    glVertex3f(v.x, v.y, v.z);
  };
  for (DWORD r = 0; r + 1 < Z; ++r) {
    for (DWORD q = 0; q + 1 < X; ++q) {
      glview::TVertex n{};
      glview::VertexNormal(VertexAt(q, r), VertexAt(q, r + 1), VertexAt(q + 1, r), &n);
      current[q] = n;
      glview::TVertex ac = n, b = n;
      if (smooth) {
        if (q > 0) ac = current[q - 1];
        if (r > 0) b = previous[q];
      }
      put(q, r, ac), put(q, r + 1, b), put(q + 1, r, ac);
      put(q, r + 1, n), put(q + 1, r + 1, n), put(q + 1, r, ac);
    }
    previous.swap(current);
  }
  glEnd();
  glPopMatrix();
}

void CGLGraph::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode) return;
  const bool coloured = !(options & glview::roGeometryOnly);
  const DWORD Z = Rows();
  if (options & glview::roLines) {
    if (coloured) BeginColouredPass(options);
    if (!SeeThrough(Look)) DrawGrid(options);
    if (Z == 1) {
      TakeOverHistory();
      DrawLine(options);
    }
  }
  if ((options & glview::roSolid) && Z > 1 && !SeeThrough(Look)) {
    if (coloured) BeginColouredPass(options);
    TakeOverHistory();
    DrawSurface(options, false);
  }
  if ((options & glview::roTransparent) && Z > 1 && SeeThrough(Look)) {
    if (coloured) BeginColouredPass(options);
    TakeOverHistory();
    DrawGrid(options);
    DrawSurface(options, true);
  }
  glFrontFace(GL_CCW);
}

void CGLGraph::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                     glview::CShadowVolume** volumes, glview::CGroup* group) {
  const DWORD X = Columns(), Z = Rows();
  if (group != PGroupNode || Z < 2 || X < 2 || SeeThrough(Look) || RenderBuffer.empty()) return;
  glview::CShadowVolume& v = ShadowVolume;
  // The topology follows the history's size: made again when it changed.
  if (!ShadowBuilt || ShadowColumns != X || ShadowRows != Z) {
    v.DisposeData();
    v.AllocateVertices(std::int32_t(X * Z), 1);
    v.AllocateTriangles(std::int32_t(2 * (X - 1) * (Z - 1)));
    std::int32_t t = 0;
    const auto at = [X](DWORD c, DWORD r) { return std::int32_t(r * X + c); };
    for (DWORD r = 0; r + 1 < Z; ++r)
      for (DWORD c = 1; c < X; ++c) {
        v.Triangles[t++] = {at(c - 1, r), at(c, r + 1), at(c - 1, r + 1), 0};
        v.Triangles[t++] = {at(c - 1, r), at(c, r), at(c, r + 1), 0};
      }
    v.SetOccluderKind(glview::kOccluderTriangles);
    v.CreateEdgesArray();
    ShadowBuilt = true;
    ShadowColumns = X;
    ShadowRows = Z;
  }
  for (DWORD r = 0; r < Z; ++r)
    for (DWORD c = 0; c < X; ++c)
      v.SourceVertices[r * X + c] = VertexAt(c, r);
  glPushMatrix();
  if (Sloping(Look)) Slope();
  v.UpdateVerticesFromSourceByActualMatrix();
  glPopMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_solidgra
