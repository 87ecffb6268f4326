// The chart frame of the 3D data viewer: the walls, the box edges with the
// value grid and its ticks, the time grid, the limit lines, the limit
// planes and the time cursor plane, each compiled once into its display
// list and rebuilt when a setting that shapes it deleted the list.
#include <GL/gl.h>

#include <cfenv>
#include <cmath>

#include "glview/glcolor.h"
#include "glview/glstate.h"
#include "glview/group.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/drawing.h"

namespace vi_deview3d {

namespace {

// Walls sit this much outside the box, planes this much inside it.
constexpr float kWallOut = 1.002f;
// Edges at the full box size would share their depth with the walls. The untextured limit planes
// shrink in X and Z only, so their height stays that of the limit value; the cursor plane shrinks
// in Y and Z.
constexpr float kPlaneIn = 0.995f;
// The length of a tick out of the front left edge.
constexpr float kTick = 2.0f;
// Log grid lines sit this far above the exact decade heights.
constexpr double kLogLineLift = 0.5;

// One frame build: the box, the content and the value axis of the moment.
struct TFrameBuild {
  // Half sizes: the box runs from -X to X and likewise in Y and Z, so a full side is 2 * X.
  // FrameBuildOf fills this struct by position, so the order of the fields matters.
  float X, Y, Z;
  DWORD content;
  bool minorGrid;
  TValueAxis axis;

  bool Grid() const { return (content & kContentGrid) != 0; }
  bool Minor() const { return Grid() && minorGrid; }
  // Emits bare vertices, so this and the methods built on it must run between glBegin(GL_LINES)
  // and glEnd.
  void Line(float x1, float y1, float z1, float x2, float y2, float z2) const {
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
  }
  void WallLines(float y) const {
    Line(-X, y, -Z, -X, y, Z);
    Line(-X, y, -Z, X, y, -Z);
  }
  void Tick(float y) const { Line(-X, y, Z, -X - kTick, y, Z); }
  // With the grid switched off the tick remains, so the value axis keeps its marks without lines
  // on the walls.
  void EmitValueLine(float y, bool withTick) const {
    if (Grid()) WallLines(y);
    if (withTick) Tick(y);
  }
  // The minor lines at whole multiples of the increment (a sum of
  // increments would drift onto the next major line).
  void EmitMinorLinesUp(double span, double minor, double scale, float y0) const {
    // A zero increment would keep f at 0 and the loop would not end. With span 10 and minor 2 the
    // lines stand at 2, 4, 6 and 8; the one at 10 belongs to the next major line.
    if (minor <= 0) return;
    for (double k = 1, f = minor; f < span; f = ++k * minor) EmitValueLine(y0 + float(f * scale), false);
  }
  void EmitMinorLinesDown(double span, double minor, double scale, float y0) const {
    if (minor <= 0) return;
    for (double k = 1, f = minor; f < span; f = ++k * minor) EmitValueLine(y0 - float(f * scale), false);
  }
  // With Y = 30, yScale = 20 and yOffset = 0 the value 100 lands at -30 + 2 * 20 + 0.5 = 10.5.
  float LogY(double v) const { return float(-Y + (std::log10(v) * axis.yScale + kLogLineLift) + axis.yOffset); }
  void EmitLogMinorLines(double limit, double m) const {
    // With m = 0 the value v would stay 0 and the loop could run for ever.
    if (m <= 0) return;
    int c = 1;
    double s = m;
    for (;;) {
      // The digit c runs from 2 to 10, then the step grows tenfold. From m = 1 the lines are 2, 3
      // up to 10, then 20, 30 and so on, until one reaches the limit, which itself gets no line
      // here.
      if (c == 10) {
        c = 1;
        s *= 10;
      }
      ++c;
      const double v = c * s;
      if (v >= limit) break;
      WallLines(LogY(v));
    }
  }
};

TFrameBuild FrameBuildOf(const CViewer& v) {
  return TFrameBuild{v.chart.View3D.Box[0], v.chart.View3D.Box[1], v.chart.View3D.Box[2], v.chart.Content,
                     v.chart.Grid.MinorGrid != 0, SnapshotValueAxis(v)};
}

// The list in the field deleted and a new one opened; false (field 0)
// when no name is left.
bool BeginList(std::uint32_t& list) {
  // The old list goes first, so the field is 0 if no new name can be had and a later frame can try
  // again.
  CViewer::DeleteDisplayList(list);
  const GLuint name = glGenLists(1);
  if (name == 0) return false;
  list = name;
  // From here GL commands are recorded and not drawn. A caller that got true must close the list
  // with glEndList; one that got false must not.
  glNewList(name, GL_COMPILE);
  return true;
}

void EmitLogGrid(const TFrameBuild& f) {
  const TValueAxis& a = f.axis;
  // The walk starts no lower than 1, where the logarithm is 0. prev is the last decade passed, cur
  // the next one, and m the minor step that fits the stretch between them.
  double prev = std::max(1.0, a.from);
  double cur = std::pow(10.0, vchtool::DecadeExponent(true, a.from));
  double m = std::pow(10.0, vchtool::DigitExponent(a.minor));
  // A decade of a range that reaches far would take a long time: the
  // range holds reals, so bound the walk by the exponents a double has.
  for (int guard = 0; cur <= a.to && guard < 700; ++guard) {
    const float y = f.LogY(cur);
    f.EmitValueLine(y, true);
    // Fills the stretch below the decade just drawn. With prev = 1, cur = 10 and m = 1 the lines
    // are 2 to 9, then m becomes 10 for the stretch up to 100. When the first decade equals prev,
    // there is no stretch and m stays as it is.
    if (f.Minor() && prev + m < cur) {
      f.EmitLogMinorLines(std::min(cur, a.to), m);
      m *= 10;
    }
    prev = cur;
    cur *= 10;
  }
  if (f.Grid()) f.WallLines(f.Y);
  f.Tick(f.Y);
  // The last stretch ends at the top of the range and not at a decade: with prev = 100, m = 100
  // and a.to = 500 it gets lines at 200, 300 and 400.
  if (f.Minor() && prev + m < cur) f.EmitLogMinorLines(std::min(cur, a.to), m);
  if (f.Grid() && a.from <= 0 && 0 <= a.to) {
    f.WallLines(-f.Y);
    f.Tick(-f.Y);
  }
}

// The walk of major lines from y towards the far end, with the minor lines
// of every interval and of the last partial one.
void EmitLinearWalk(const TFrameBuild& f, float y, double v, bool up) {
  const TValueAxis& a = f.axis;
  const float d = float(a.major * a.yScale);
  // Without a positive step neither y nor v would move towards its end.
  if (a.major <= 0 || d <= 0) return;
  if (up) {
    // Height and value advance together, and the loop stops at whichever end comes first. The line
    // at the far edge itself is drawn by EmitLinearGrid.
    for (; y < f.Y && v < a.to; v += a.major, y += d) {
      f.EmitValueLine(y, true);
      if (f.Minor()) f.EmitMinorLinesUp(a.major, a.minor, a.yScale, y - d);
    }
    // Here v has stepped past the end, so the last interval is cut short. With major 10, minor 2
    // and a.to = 25 the walk stops at v = 30, the span is 10 - (30 - 25) = 5, and minor lines come
    // at 22 and 24.
    if (v >= a.to && f.Minor()) f.EmitMinorLinesUp(a.major - (v - a.to), a.minor, a.yScale, y - d);
  } else {
    for (; y > -f.Y && v > a.from; v -= a.major, y -= d) {
      f.EmitValueLine(y, true);
      if (f.Minor()) f.EmitMinorLinesDown(a.major, a.minor, a.yScale, y + d);
    }
    if (v <= a.from && f.Minor())
      f.EmitMinorLinesDown(a.major - (std::fabs(v) - std::fabs(a.from)), a.minor, a.yScale, y + d);
  }
}

void EmitLinearGrid(const TFrameBuild& f) {
  const TValueAxis& a = f.axis;
  const float d = float(a.major * a.yScale);
  f.EmitValueLine(-f.Y, true);
  f.EmitValueLine(f.Y, true);
  // When zero lies inside the range, the major lines are counted from it in both directions, so
  // they fall on multiples of the step. Otherwise they are counted from the lower end, or, for a
  // negative range, down from the upper end: from 5 to 30 with major 10 they stand at 15 and 25.
  if (a.from < 0 && 0 < a.to) {
    const float y0 = -f.Y + a.yOffset;
    f.EmitValueLine(y0, true);
    EmitLinearWalk(f, y0 - d, -a.major, false);
    EmitLinearWalk(f, y0 + d, a.major, true);
  } else if (a.from >= 0) {
    EmitLinearWalk(f, -f.Y + d, a.from + a.major, true);
  } else {
    EmitLinearWalk(f, f.Y - d, a.to - a.major, false);
  }
}

// The limit line at L, when the axis holds it.
void EmitLimitLine(const TFrameBuild& f, double limit) {
  if ((f.content & kContentLimits) == 0) return;
  const TValueAxis& a = f.axis;
  if (a.log) {
    // A limit below 1 has a negative logarithm and is left out. Written as a negation, the test
    // also turns away a limit that is not a number, as does the linear one.
    if (!(limit >= 1 && a.from < limit && limit < a.to)) return;
    const float y = float(-f.Y + std::log10(limit) * a.yScale + a.yOffset);
    f.WallLines(y);
    f.Tick(y);
  } else {
    if (!(a.from <= limit && limit <= a.to)) return;
    f.EmitValueLine(float(-f.Y + limit * a.yScale + a.yOffset), true);
  }
}

// Compiles the grid list and both limit line lists from one axis snapshot. DrawFrame calls this
// only when valueGridList is 0, so a changed limit shows only after that list has been deleted
// too.
void BuildValueGridLists(CViewer& v) {
  const TFrameBuild f = FrameBuildOf(v);
  const float X = f.X, Y = f.Y, Z = f.Z;
  if (BeginList(v.valueGridList)) {
    glNormal3f(0, 0, -1);
    glBegin(GL_LINES);
    f.Line(-X, -Y, -Z, X, -Y, -Z);
    f.Line(-X, -Y, -Z, -X, Y, -Z);
    f.Line(-X, -Y, -Z, -X, -Y, Z);
    if (f.axis.log) EmitLogGrid(f);
    else EmitLinearGrid(f);
    f.Line(-X, Y, Z, -X, Y, -Z);
    f.Line(-X, Y, -Z, X, Y, -Z);
    f.Line(X, Y, -Z, X, -Y, -Z);
    f.Line(X, -Y, -Z, X, -Y, Z);
    if ((f.content & kContentYAxis) != 0) {
      f.Tick(-Y);
      f.Tick(Y);
    }
    f.Line(-X, -Y, Z, X, -Y, Z);
    f.Line(-X, -Y, Z, -X, Y, Z);
    glEnd();
    glEndList();
  }
  const double limits[2] = {f.axis.low, f.axis.high};
  std::uint32_t* lists[2] = {&v.lowLimitLineList, &v.highLimitLineList};
  for (int i = 0; i < 2; ++i) {
    if (!BeginList(*lists[i])) continue;
    glNormal3f(0, 0, -1);
    glBegin(GL_LINES);
    // A limit outside the axis leaves a list that is valid but empty, and calling it draws
    // nothing.
    EmitLimitLine(f, limits[i]);
    glEnd();
    glEndList();
  }
}

void BuildTimeGridList(CViewer& v) {
  // The field stays 0 while the grid is off, so DrawFrame comes here in each frame and skips the
  // drawing.
  if ((v.chart.Content & kContentGrid) == 0) {
    CViewer::DeleteDisplayList(v.timeGridList);
    return;
  }
  if (!BeginList(v.timeGridList)) return;
  const float X = v.chart.View3D.Box[0], Y = v.chart.View3D.Box[1], Z = v.chart.View3D.Box[2];
  const INT n = v.chart.TimeAxis.GridCount;
  if (n > 0) {
    v.timeGridStepWidth = 2 * X / float(n);
    glNormal3f(0, 0, -1);
    glBegin(GL_LINES);
    for (INT i = 1; i <= n; ++i) {
      const float x = -X + float(i) * v.timeGridStepWidth;
      glVertex3f(x, -Y, -Z);
      glVertex3f(x, Y, -Z);
      glVertex3f(x, -Y, -Z);
      glVertex3f(x, -Y, Z);
    }
    glEnd();
  }
  glEndList();
}

// The material's texture made for the pass when it holds an image; true
// when the texture exists.
bool PrepareTexture(CViewer& v, glview::CMaterial& m, DWORD options) {
  m.SetTextureManager(v.GetPTextureManager());
  if (m.IsImage()) {
    m.InitGLTexture(options);
    if (v.PGroupNode != nullptr) v.PGroupNode->SetTexturingEnablesBit(0);
  }
  return m.TextureName != 0;
}

void Triangles(const float (&p)[6][3]) {
  glNormal3f(0, 0, -1);
  glBegin(GL_TRIANGLES);
  for (const auto& q : p) glVertex3f(q[0], q[1], q[2]);
  glEnd();
}

enum class EWall { Back, Left, Bottom };

void BuildWallList(CViewer& v, EWall wall, DWORD options) {
  glview::CMaterial& m = wall == EWall::Back ? v.backSideMaterial
                         : wall == EWall::Left ? v.leftSideMaterial
                                               : v.bottomSideMaterial;
  std::uint32_t& list = wall == EWall::Back ? v.backWallList : wall == EWall::Left ? v.leftWallList : v.bottomWallList;
  // The texture is prepared before BeginList, because GL commands issued while a list is open are
  // recorded into it. The choice between textured quad and plain triangles is fixed in the list
  // until it is rebuilt.
  const bool textured = PrepareTexture(v, m, options);
  if (!BeginList(list)) return;
  const float X = v.chart.View3D.Box[0], Y = v.chart.View3D.Box[1], Z = v.chart.View3D.Box[2];
  const float k = kWallOut;
  glNormal3f(0, 0, -1);
  switch (wall) {
    case EWall::Back:
      if (textured) m.GLRenderTexturedQuadXYZ(-X, -Y, -k * Z, X, -Y, -k * Z, X, Y, -k * Z, -X, Y, -k * Z, 1, 1);
      else
        Triangles({{-k * X, -k * Y, -k * Z}, {X, -k * Y, -k * Z}, {-k * X, Y, -k * Z},
                   {X, -k * Y, -k * Z}, {X, Y, -k * Z}, {-k * X, Y, -k * Z}});
      break;
    case EWall::Left:
      if (textured) m.GLRenderTexturedQuadXYZ(-X, -Y, Z, -X, -Y, -Z, -X, Y, -Z, -X, Y, Z, 1, 1);
      else
        Triangles({{-k * X, -k * Y, -k * Z}, {-k * X, Y, -k * Z}, {-k * X, Y, Z},
                   {-k * X, Y, Z}, {-k * X, -k * Y, Z}, {-k * X, -k * Y, -k * Z}});
      break;
    case EWall::Bottom:
      if (textured) m.GLRenderTexturedQuadXYZ(-X, -k * Y, Z, X, -k * Y, Z, X, -k * Y, -Z, -X, -k * Y, -Z, 1, 1);
      else
        Triangles({{-k * X, -k * Y, -k * Z}, {X, -k * Y, Z}, {X, -k * Y, -k * Z},
                   {X, -k * Y, Z}, {-k * X, -k * Y, -k * Z}, {-k * X, -k * Y, Z}});
      break;
  }
  glEndList();
}

void BuildLimitPlaneLists(CViewer& v, DWORD options) {
  const TValueAxis a = SnapshotValueAxis(v);
  const float X = v.chart.View3D.Box[0], Y = v.chart.View3D.Box[1], Z = v.chart.View3D.Box[2];
  glview::CMaterial* materials[2] = {&v.lowLimitMaterial, &v.highLimitMaterial};
  std::uint32_t* lists[2] = {&v.lowLimitPlaneList, &v.highLimitPlaneList};
  const double limits[2] = {a.low, a.high};
  for (int i = 0; i < 2; ++i) {
    const bool textured = PrepareTexture(v, *materials[i], options);
    if (!BeginList(*lists[i])) continue;
    const double L = limits[i];
    // The same range test as in EmitLimitLine, so line and plane of a limit appear together. When
    // it fails, the list is still compiled, empty, and its nonzero name keeps DrawLimitPlanes from
    // building it again in each frame.
    const bool shown = (v.chart.Content & kContentLimits) != 0 &&
                       (a.log ? (L >= 1 && a.from < L && L < a.to) : (a.from <= L && L <= a.to));
    if (shown) {
      const double h = a.log ? std::log10(L) * a.yScale : L * a.yScale;
      const float y = float(-Y + h + a.yOffset);
      glNormal3f(0, 0, -1);
      if (textured) {
        materials[i]->GLRenderTexturedQuadXYZ(-X, y, Z, X, y, Z, X, y, -Z, -X, y, -Z, 1, 1);
      } else {
        const float k = kPlaneIn;
        glBegin(GL_QUADS);
        glVertex3f(-k * X, y, -k * Z);
        glVertex3f(-k * X, y, k * Z);
        glVertex3f(k * X, y, k * Z);
        glVertex3f(k * X, y, -k * Z);
        glEnd();
      }
    }
    glEndList();
  }
}

void BuildTimeCursorList(CViewer& v, DWORD options) {
  const bool textured = PrepareTexture(v, v.timeCursorMaterial, options);
  if (!BeginList(v.timeCursorList)) return;
  const float Y = v.chart.View3D.Box[1], Z = v.chart.View3D.Box[2];
  const float a = kPlaneIn * Y, b = kPlaneIn * Z;
  // The number of series rows is compiled into the list, so a change of it shows only once
  // timeCursorList has been deleted.
  const INT R = v.seriesBuffers != nullptr ? v.seriesBuffers->count : 0;
  glNormal3f(0, 0, -1);
  if (textured) {
    v.timeCursorMaterial.GLRenderTexturedQuadXYZ(0, -a, b, 0, -a, -b, 0, a, -b, 0, a, b, 1, 1);
  } else {
    glBegin(GL_QUADS);
    glVertex3f(0, a, -b);
    glVertex3f(0, a, b);
    glVertex3f(0, -a, b);
    glVertex3f(0, -a, -b);
    glEnd();
  }
  glBegin(GL_LINES);
  // Taken in pairs, the points give the bottom, top, front and back edges of the plane.
  const float outline[8][3] = {{0, -a, b}, {0, -a, -b}, {0, a, b}, {0, a, -b},
                               {0, -a, b}, {0, a, b},   {0, -a, -b}, {0, a, -b}};
  for (const auto& p : outline) glVertex3f(p[0], p[1], p[2]);
  if (R > 0) {
    // Lines between neighbouring rows: with Z = 20 and four rows a row is 10 deep and the lines
    // stand at z = 10, 0 and -10. One row needs none.
    const float r = 2 * Z / float(R);
    for (INT i = 1; i < R; ++i) {
      const float z = Z - float(i) * r;
      glVertex3f(0, -Y, z);
      glVertex3f(0, Y, z);
    }
  }
  glEnd();
  glEndList();
}

// The material of a plane with its ambient colour and alpha as the colour.
void ApplyPlaneMaterial(glview::CMaterial& m, DWORD options, std::uint32_t units) {
  m.SetGLMaterial(options, 1, units);
  glColor4f(m.Ambient[0], m.Ambient[1], m.Ambient[2], m.Ambient[3]);
}


}  // namespace

void CViewer::DrawFrame(DWORD options) {
  const bool colourless = IsColourless(options);
  if (valueGridList == 0) BuildValueGridLists(*this);
  if (timeGridList == 0) BuildTimeGridList(*this);
  struct TWall {
    DWORD bit;
    EWall wall;
    std::uint32_t* list;
    glview::CMaterial* material;
  };
  const TWall walls[3] = {{kContentBackSide, EWall::Back, &backWallList, &backSideMaterial},
                          {kContentLeftSide, EWall::Left, &leftWallList, &leftSideMaterial},
                          {kContentBottomSide, EWall::Bottom, &bottomWallList, &bottomSideMaterial}};
  // Lists are built before the drawing loop below, and only for the walls switched on. A wall
  // whose list could not be made is passed over there and tried again in the next frame.
  for (const TWall& w : walls)
    if ((chart.Content & w.bit) != 0 && *w.list == 0) BuildWallList(*this, w.wall, options);
  const std::uint32_t units = TextureUnits(*this);
  for (const TWall& w : walls) {
    if ((chart.Content & w.bit) == 0) continue;
    if (!colourless) w.material->SetGLMaterial(options, 1, units);
    if (*w.list != 0) glCallList(*w.list);
  }
  if (!colourless) lowLimitMaterial.SetGLMaterial(options, 1, units);
  if (lowLimitLineList != 0) glCallList(lowLimitLineList);
  if (!colourless) highLimitMaterial.SetGLMaterial(options, 1, units);
  if (highLimitLineList != 0) glCallList(highLimitLineList);
  glview::GLSetStandardRenderingParameters(options);
  if (!colourless) SetColour(chart.Grid.GridColor);
  if (valueGridList != 0) glCallList(valueGridList);
  if (timeGridList != 0) {
    const std::int64_t step = chart.TimeAxis.GridStep;
    // Moves the compiled grid by the phase's share of one step, so a sliding window needs no new
    // list. With a step of 60, a phase of 15 and a width of 20 the grid shifts left by 5. A step
    // of 0 gives no shift.
    const float shift = step != 0 ? float(double(chart.TimeAxis.Phase) * timeGridStepWidth / double(step)) : 0.0f;
    glPushMatrix();
    glTranslatef(-shift, 0, 0);
    glCallList(timeGridList);
    glPopMatrix();
  }
}

void CViewer::DrawLimitPlanes(DWORD options) {
  // Both planes are built together; BeginList deletes the one that still existed, so it does not
  // leak.
  if (lowLimitPlaneList == 0 || highLimitPlaneList == 0) BuildLimitPlaneLists(*this, options);
  const bool colourless = IsColourless(options);
  const std::uint32_t units = TextureUnits(*this);
  if (!colourless) ApplyPlaneMaterial(lowLimitMaterial, options, units);
  if (lowLimitPlaneList != 0) glCallList(lowLimitPlaneList);
  if (!colourless) ApplyPlaneMaterial(highLimitMaterial, options, units);
  if (highLimitPlaneList != 0) glCallList(highLimitPlaneList);
}

void CViewer::DrawTimeCursor(DWORD options) {
  if (chart.BrowseMode == 0) return;
  if (timeCursorList == 0) BuildTimeCursorList(*this, options);
  const float X = chart.View3D.Box[0];
  // The cursor's distance from the left edge, from 0 to 2 * X inside the window. With X = 50,
  // start 100, end 102 and cursor 101.5 it is 1.5 * 100 / 2 = 75, and the translation below puts
  // the plane at x = 25.
  const double start = chart.TimeAxis.Start.JulianDate, end = chart.TimeAxis.End.JulianDate;
  // A window of no length puts the cursor on the left edge.
  timeCursorX = end != start ? float((timeCursor - start) * 2 * X / (end - start)) : 0.0f;
  // Clears the floating-point exception flags that the division may have left set.
  std::feclearexcept(FE_ALL_EXCEPT);
  glPushMatrix();
  // The list holds the plane at x = 0, so moving the cursor costs a translation and no rebuild.
  glTranslatef(timeCursorX - X, 0, 0);
  if (!IsColourless(options)) ApplyPlaneMaterial(timeCursorMaterial, options, TextureUnits(*this));
  if (timeCursorList != 0) glCallList(timeCursorList);
  glPopMatrix();
}

}  // namespace vi_deview3d
