// The scene of gl_chart (vi_solidcha/chart.h): the grid of the history
// graph, the unit bar of each item and zone (a block, a cylinder or a
// cone from y = -0.5 to 0.5) called under each sample's translation and
// height, and the bars' shadow. Px, Py, Pz are the plot's half extents;
// the cells are 2Px / columns wide and 2Pz / rows deep, the first item in
// front, the oldest sample at the left.
//
// Threads: the render thread with its context current.
#include <GL/gl.h>

#include <algorithm>

#include "glview/glcalls.h"
#include "glview/glcolor.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "glview/shadowvolume.h"
#include "vi_solidcha/chart.h"
#include "vi_solidgra/graph.h"

namespace vi_solidcha {

namespace {

// The bars' material: its ambient is this share of the top colour.
constexpr float kBarAmbientShare = 0.05f;
// A cone's top radius for its foot's.
constexpr float kConeTop = 0.2f;

// Relies on the looks alternating: an upright look has an even number and a sloping one an odd
// number. A look added out of that pattern would be sloped wrongly in the grid, the bars and the
// shadow alike.
bool SlopingChart(DWORD look) {
  return look % 2 == 1;
}
bool Blocks(DWORD look) {
  return look == lkBlock || look == lkBlockSloping;
}
bool Cones(DWORD look) {
  return look == lkCone || look == lkConeSloping;
}

glview::TRGB RGB(DWORD color) {
  glview::TRGB c{};
  glview::ColorToRGB(color, &c.r, &c.g, &c.b);
  return c;
}

// The box from (-wx, -0.5, -wz) to (wx, 0.5, wz), its outside the front,
// the bottom colour below and the top colour above.
void UnitBlock(float wx, float wz, const glview::TRGB* top, const glview::TRGB* bottom) {
  // One face: its outward normal and four corners listed counter-clockwise as seen from outside.
  // GLRender culls by that winding, so a face with its corners in another order would vanish from
  // the solid pass.
  struct TFace {
    float N[3];
    float V[4][3];
  };
  const TFace faces[] = {
      {{-1, 0, 0}, {{-wx, -0.5f, -wz}, {-wx, -0.5f, wz}, {-wx, 0.5f, wz}, {-wx, 0.5f, -wz}}},
      {{0, 1, 0}, {{-wx, 0.5f, -wz}, {-wx, 0.5f, wz}, {wx, 0.5f, wz}, {wx, 0.5f, -wz}}},
      {{0, -1, 0}, {{-wx, -0.5f, -wz}, {wx, -0.5f, -wz}, {wx, -0.5f, wz}, {-wx, -0.5f, wz}}},
      {{0, 0, 1}, {{-wx, -0.5f, wz}, {wx, -0.5f, wz}, {wx, 0.5f, wz}, {-wx, 0.5f, wz}}},
      {{0, 0, -1}, {{-wx, -0.5f, -wz}, {-wx, 0.5f, -wz}, {wx, 0.5f, -wz}, {wx, -0.5f, -wz}}},
      {{1, 0, 0}, {{wx, -0.5f, -wz}, {wx, 0.5f, -wz}, {wx, 0.5f, wz}, {wx, -0.5f, wz}}},
  };
  glBegin(GL_QUADS);
  for (const TFace& f : faces) {
    glNormal3fv(f.N);
    for (const auto& v : f.V) {
      // A null top means a geometry-only list: no colour is sent and bottom is not read. With a
      // top, bottom must be given too. The sign of y picks the colour of each corner, so under
      // smooth shading a side face runs from the bottom colour to the top one.
      if (top != nullptr) {
        const glview::TRGB& c = v[1] > 0 ? *top : *bottom;
        glColor3f(c.r, c.g, c.b);
      }
      glVertex3fv(v);
    }
  }
  glEnd();
}

// A cylinder (topShare 1) or a cone's frustum along y.
void UnitRound(float r, float topShare, std::int32_t slices, const glview::TRGB* top,
               const glview::TRGB* bottom) {
  glPushMatrix();
  // The ring is made along z; turning -90 degrees about x carries +z to +y, so its end at 0.5
  // becomes the bar's top.
  glRotatef(-90, 1, 0, 0);
  if (top != nullptr) {
    glview::GLColoredRing(r, -0.5f, r * topShare, 0.5f, slices, 1, *bottom, *top, 1);
    glColor3f(top->r, top->g, top->b);
  } else {
    glview::GLRing(r, -0.5f, r * topShare, 0.5f, slices, 1);
  }
  glview::GLCircle(r * topShare, 0.5f, 0.5f, slices);
  // The half turn makes local +z point down, so the same disc call that closed the top now closes
  // the foot at y = -0.5, with its face turned downwards.
  glRotatef(180, 1, 0, 0);
  if (top != nullptr) glColor3f(bottom->r, bottom->g, bottom->b);
  glview::GLCircle(r, 0.5f, 0.5f, slices);
  glPopMatrix();
}

} // namespace

// Gives the centre and height of one bar from the render copy, for DrawBars and
// GLBuildSilhouetteData alike, so a bar and its shadow agree. False means there is nothing to
// draw: no cells, a row past the items or an empty history. None of these depends on which column
// is asked for.
bool CGLChart::BarPlace(DWORD row, DWORD column, float& x, float& y, float& z,
                        float& scale) const {
  const DWORD rows = Rows(), columns = Columns();
  if (rows == 0 || columns == 0 || row >= RenderItems.size()) return false;
  const std::vector<TChartSample>& history = RenderItems[row].History;
  if (history.empty()) return false;
  const glview::TVertex p = Plot();
  const float dx = 2 * p.x / float(columns), dz = 2 * p.z / float(rows);
  // RenderStart is the slot of the oldest sample; the modulo wraps the ring, so with 50 samples
  // and a start of 48 column 3 reads slot 1.
  const TChartSample& s = history[(RenderStart + column) % history.size()];
  // Cell centres: with p.x = 100 and 4 columns dx is 50, so the columns stand at -75, -25, 25 and
  // 75. Rows go the other way, from +z towards the back.
  x = -p.x + dx / 2 + float(column) * dx;
  z = p.z - dz / 2 - float(row) * dz;
  // The bar stands on the floor at -p.y and ends at the sample's height. With p.y = 60 and a
  // height of 20 the centre is -20 and the scale 80, which spans -60 to 20.
  y = (s.Height - p.y) / 2;
  scale = s.Height + p.y;
  return true;
}

// Compiles the unit bar for one item and zone. The cell size, look and colours are frozen into the
// list, so a change to them shows only after the entry in BarLists is back at 0 and DrawBars
// builds it again. Needs the context current.
DWORD CGLChart::BuildBarList(const TChartItem& item, DWORD zone, bool selection) {
  const glview::TVertex p = Plot();
  // Never below 1, as both are divisors.
  const DWORD rows = std::max<DWORD>(1, Rows()), columns = std::max<DWORD>(1, Columns());
  const float dx = 2 * p.x / float(columns), dz = 2 * p.z / float(rows);
  // Half widths of the bar. kBarFill is the share of the cell left empty: were it 0.2, a cell 10
  // wide would give wx = 4, a bar 8 wide with a gap of 2 to its neighbour.
  const float wx = dx / 2 - dx * kBarFill / 2, wz = dz / 2 - dz * kBarFill / 2;
  const glview::TRGB top = RGB(zone == znLow    ? item.LowColor
                               : zone == znHigh ? item.HighColor
                                                : item.ValueColor);
  const glview::TRGB bottom = RGB(item.BottomColor);
  const DWORD list = glGenLists(1);
  // Without a list the entry stays 0, so the next bar that needs it tries again.
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  if (!selection) {
    // FaceMaterial leaves the colour material off, so the ambient set next is not overwritten by
    // the current colour.
    vi_solidgra::FaceMaterial(GL_FRONT_AND_BACK, 0.01f, 0.85f, 1, 65);
    const float ambient[4] = {kBarAmbientShare * top.r, kBarAmbientShare * top.g,
                              kBarAmbientShare * top.b, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    // The mode has to be chosen before the enabling: OpenGL tracks ambient and diffuse by default,
    // and would replace the dim ambient at once. From here the vertex colours drive the diffuse
    // part only.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  }
  const glview::TRGB* t = selection ? nullptr : &top;
  const glview::TRGB* b = selection ? nullptr : &bottom;
  // A round bar takes the smaller half width, so it stays circular and inside a cell that is not
  // square: wx = 4 and wz = 2.5 give a radius of 2.5.
  if (Blocks(Look))
    UnitBlock(wx, wz, t, b);
  else
    UnitRound(std::min(wx, wz), Cones(Look) ? kConeTop : 1, Slices, t, b);
  glEndList();
  return list;
}

void CGLChart::DrawGrid(DWORD options) {
  if (GridList == 0) return;
  if (!(options & glview::roGeometryOnly)) {
    vi_solidgra::LineMaterial();
    glview::TRGB c{};
    {
      // Held just for the read, because the GUI thread may change or blink the colours meanwhile;
      // the GL calls run without it.
      vi_3dcommon::TInstrumentLock lock(*this);
      c = RGB(ActiveColors()[ccGrid]);
    }
    glColor3f(c.r, c.g, c.b);
  }
  glPushMatrix();
  if (SlopingChart(Look)) vi_solidgra::Slope();
  glview::GLCallList(GridList);
  glPopMatrix();
}

void CGLChart::DrawBars(DWORD options) {
  const bool selection = (options & glview::roGeometryOnly) != 0;
  const DWORD rows = Rows(), columns = Columns();
  glPushMatrix();
  if (SlopingChart(Look)) vi_solidgra::Slope();
  for (DWORD r = 0; r < rows && r < RenderItems.size(); ++r) {
    TChartItem& item = RenderItems[r];
    for (DWORD c = 0; c < columns; ++c) {
      float x = 0, y = 0, z = 0, scale = 0;
      // Leaving the whole row is right here, since a refusal for one column holds for the others
      // too.
      if (!BarPlace(r, c, x, y, z, scale)) break;
      const DWORD zone =
          selection ? znSelection : item.History[(RenderStart + c) % item.History.size()].Zone;
      // Zones count from 1, so zone 1 uses entry 0; a zone must not be 0. A number above
      // znSelection shares the last entry. Geometry-only passes have that entry for their
      // uncoloured list.
      DWORD& list = item.BarLists[std::min<DWORD>(zone, znSelection) - 1];
      if (list == 0) list = BuildBarList(item, zone, selection);
      glPushMatrix();
      // The scale is issued last and so acts first, stretching the bar about its own centre before
      // it is moved. The other order would stretch the offset y as well.
      glTranslatef(x, y, z);
      glScalef(1, scale, 1);
      glview::GLCallList(list);
      glPopMatrix();
    }
  }
  glPopMatrix();
}

void CGLChart::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode) {
    // The old list is deleted before a new one is made, so repeated builds do not leak lists. With
    // both grid counts 0 GridList stays 0 and DrawGrid draws nothing.
    if (GridList != 0) {
      glDeleteLists(GridList, 1);
      GridList = 0;
    }
    if (VGrid != 0 || HGrid != 0)
      GridList = vi_solidgra::BuildGridList(Plot(), Space, VGrid, HGrid,
                                            Preview || RenderItems.size() > 1);
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

// Needs the context that owns the lists. Each handle is zeroed after its deletion, so that
// DrawBars compiles the bars anew instead of calling a dead list.
void CGLChart::GLFreeRCResources(glview::CRenderInfo* info) {
  if (GridList != 0) {
    glDeleteLists(GridList, 1);
    GridList = 0;
  }
  for (TChartItem& item : RenderItems)
    for (DWORD& list : item.BarLists)
      if (list != 0) {
        glDeleteLists(list, 1);
        list = 0;
      }
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLChart::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode) return;
  const bool coloured = !(options & glview::roGeometryOnly);
  if (options & glview::roLines) {
    if (coloured) vi_solidgra::BeginColouredPass(options);
    DrawGrid(options);
  }
  if (options & glview::roSolid) {
    if (coloured) vi_solidgra::BeginColouredPass(options);
    if (Blocks(Look)) {
      glEnable(GL_CULL_FACE);
      // A mirrored scene reverses the winding on screen, so the outer faces count as back faces
      // and the front ones must be culled instead.
      glCullFace((options & glview::roMirroredScene) ? GL_FRONT : GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
    // Must come before DrawBars, which reads the render copy and RenderStart without a lock.
    TakeOverHistory();
    DrawBars(options);
    glDisable(GL_CULL_FACE);
  }
}

void CGLChart::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                     glview::CShadowVolume** volumes, glview::CGroup* group) {
  const DWORD rows = Rows(), columns = Columns();
  if (group != PGroupNode || rows == 0 || columns == 0) return;
  glview::CShadowVolume& v = ShadowVolume;
  const DWORD bars = rows * columns;
  // Vertices, triangles and edges of one bar; the volume holds one such section per bar, in row
  // order.
  std::int32_t pv = 0, pt = 0, pe = 0;
  if (Blocks(Look))
    glview::BoxShadowVolumeInfo(&pv, &pt, &pe);
  else
    glview::RingShadowVolumeInfo(Slices, 0, &pv, &pt, &pe);
  // The topology follows the number of bars: made again when it changed.
  if (!ShadowBuilt || ShadowBars != bars) {
    const glview::TVertex p = Plot();
    const float dx = 2 * p.x / float(columns), dz = 2 * p.z / float(rows);
    const float wx = dx / 2 - dx * kBarFill / 2, wz = dz / 2 - dz * kBarFill / 2;
    const float r = std::min(wx, wz);
    v.DisposeData();
    v.AllocateVertices(pv * std::int32_t(bars), 1);
    v.AllocateTriangles(pt * std::int32_t(bars));
    // Source rings lie along z like those of UnitRound and are stood upright once, when the
    // topology is made.
    glview::TMatrix upright{};
    glview::MatrixIdentity(&upright);
    glview::MatrixRotateXYZ(-90, 1, 0, 0, &upright);
    for (DWORD k = 0; k < bars; ++k) {
      const std::int32_t fv = pv * std::int32_t(k), ft = pt * std::int32_t(k);
      if (Blocks(Look)) {
        glview::BoxToShadowVolumeSource(wx, -wx, 0.5f, -0.5f, wz, -wz, &v, fv, ft, 0);
      } else {
        glview::RingToShadowVolumeSource(r, -0.5f, Cones(Look) ? r * kConeTop : r, 0.5f, Slices,
                                         &v, 0, fv, ft, 0);
        v.SectionUpdateSourceVertices(fv, pv, &upright);
      }
    }
    v.SetOccluderKind(glview::kOccluderClosed);
    v.CreateEdgesArray();
    ShadowBuilt = true;
    ShadowBars = bars;
  }
  glPushMatrix();
  if (SlopingChart(Look)) vi_solidgra::Slope();
  for (DWORD row = 0; row < rows; ++row)
    for (DWORD c = 0; c < columns; ++c) {
      float x = 0, y = 0, z = 0, scale = 0;
      if (!BarPlace(row, c, x, y, z, scale)) continue;
      glview::TMatrix m{};
      glview::MatrixIdentity(&m);
      glview::MatrixTranslateXYZ(x, y, z, &m);
      glview::MatrixScaleXYZ(1, scale, 1, &m);
      // The section number matches the order of the build: with 5 columns row 1, column 2 is bar
      // 7, and were pv 8 its vertices would begin at 56.
      v.SectionUpdateVerticesFromSource(pv * std::int32_t(row * columns + c), pv, &m);
    }
  // Has to run before the pop, while the slope is still on the matrix stack.
  v.UpdateVerticesByActualMatrix();
  glPopMatrix();
  // The light position goes in before the edges are searched, as the silhouette depends on where
  // the light stands.
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_solidcha
