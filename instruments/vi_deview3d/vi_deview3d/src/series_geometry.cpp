// The geometry of the series of the 3D data viewer: one row of shapes per
// series in its buffer's display lists, by chart type (line, 3D line,
// block, cylinder, cone).
//
// The unit shapes are compiled into a buffer's lists only in a pass that
// sets colours: a list compiled in a colourless pass (selection, shadows)
// would keep no colour calls and replay its faces uncoloured until the
// buffer is reset. A colourless pass that finds the list missing draws the
// shape's geometry directly instead.
#include <GL/gl.h>

#include <cmath>
#include <functional>

#include "glview/glcolor.h"
#include "glview/glstate.h"
#include "glview/primitives.h"
#include "vi_deview3d/drawing.h"
#include "vi_deview3d/shapes.h"

namespace vi_deview3d {

namespace {

// The grey the sides of cylinders and cones start from at their base.
constexpr vgr::TColor kShapeBaseGrey = 8355711;

// What one DrawSeries call walks with.
struct TSeriesDrawContext {
  CViewer* viewer;
  DWORD options;
  bool colourless;
  float X, Y, Z;
  float r;  // the row step
  INT slot;  // rows drawn so far (the depth slot of the next one)
  float w;  // the shape width
  CSeriesBuffer* buffer;
  vi_deviewdl::CViewerSeries* series;
  TValueAxis axis;
};

glview::TRGB Rgb(vgr::TColor c, float factor = 1.0f) {
  glview::TRGB t{};
  glview::GetRGB(c, &t);
  t.r *= factor;
  t.g *= factor;
  t.b *= factor;
  return t;
}

// Ambient tracked at 0.35 of the colour, then diffuse tracking.
void TrackShapeColour(vgr::TColor color) {
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
  SetColour(color, 0.35f);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
}

// Replays the list, compiles it first in a coloured pass, or emits the
// geometry directly in a colourless one.
void CallOrEmit(std::uint32_t& list, bool colourless, const std::function<void()>& emit) {
  if (list == 0 && !colourless) {
    const GLuint name = glGenLists(1);
    if (name != 0) {
      glNewList(name, GL_COMPILE);
      emit();
      glEndList();
      list = name;
    }
  }
  if (list != 0) glCallList(list);
  else if (colourless) emit();
}

float SegmentAngle(float x1, float y1, float x2, float y2) {
  return std::atan2(y2 - y1, x2 - x1) * kDegPerRad;
}

void DrawLineSegment(TSeriesDrawContext& c, float x1, float y1, float x2, float y2, float z) {
  if (y1 == kAbsentPoint) return;
  const vgr::TColor color = vgr::TColor(c.series->Color);
  const INT width = c.series->LineWidth;
  const bool colourless = c.colourless;
  const float L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  glPushMatrix();
  if (!colourless) SetColour(color);
  glTranslatef(x1 - c.X, y1 - c.Y, z);
  glRotatef(SegmentAngle(x1, y1, x2, y2), 0, 0, 1);
  glScalef(L, 1, 1);
  const bool fresh = c.buffer->Lists[0] == 0;
  CallOrEmit(c.buffer->Lists[0], colourless, [&] { EmitUnitLine(color, width, colourless); });
  if (fresh && c.buffer->Lists[0] != 0 && c.buffer->Lists[2] == 0) {
    // The point list is kept beside the line, as the buffers expect it.
    if (const GLuint p = glGenLists(1)) {
      glNewList(p, GL_COMPILE);
      glBegin(GL_POINTS);
      glVertex3f(0, 0, 0);
      glEnd();
      glEndList();
      c.buffer->Lists[2] = p;
    }
  }
  glPopMatrix();
}

void DrawRibbonSegment(TSeriesDrawContext& c, float x1, float y1, float x2, float y2, float z0, float z1) {
  if (y1 == kAbsentPoint) return;
  float a = SegmentAngle(x1, y1, x2, y2);
  if (a < 0) a += 360;
  const float L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  glPushMatrix();
  glTranslatef(x1 - c.X, y1 - c.Y, z0 + c.Z);
  glRotatef(a, 0, 0, 1);
  glScalef(L, 1, std::fabs(z1 - z0));
  if (!c.colourless) SetRibbonMaterial(vgr::TColor(c.series->Color));
  CallOrEmit(c.buffer->Lists[0], c.colourless, [] { EmitUnitRibbon(); });
  glPopMatrix();
}

// The gap rule of line and line_3d: each sample joined to the one before
// it (the lead-in first) when they are at most 2.2 steps apart.
template <typename F>
void WalkSegments(TSeriesDrawContext& c, const TSample3D* points, INT last, const TSample3D& leadIn, F draw) {
  const double step = SeriesStepDays(c.series);
  TSample3D prev = leadIn;
  for (INT j = 0; j <= last; ++j) {
    const TSample3D& p = points[j];
    if (step > 0 && std::fabs(p.time.JulianDate - prev.time.JulianDate) <= kCloseSteps * step) {
      float x1 = prev.x, y1 = prev.y, x2 = p.x, y2 = p.y;
      if (prev.y != kAbsentPoint && ClipSegmentToBox(x1, y1, x2, y2, c.X, c.Y)) draw(x1, y1, x2, y2);
    }
    prev = p;
  }
}

// The coloured shape into the buffer's first list and the plain one into
// its second, when they are missing and the pass sets colours.
void CompileShapePair(TSeriesDrawContext& c, const std::function<void(bool)>& emit) {
  if (c.buffer->Lists[0] != 0 || c.colourless) return;
  const GLuint a = glGenLists(1);
  const GLuint b = a != 0 ? glGenLists(1) : 0;
  if (b == 0) {
    if (a != 0) glDeleteLists(a, 1);
    return;
  }
  glNewList(a, GL_COMPILE);
  emit(true);
  glEndList();
  glNewList(b, GL_COMPILE);
  emit(false);
  glEndList();
  c.buffer->Lists[0] = a;
  c.buffer->Lists[1] = b;
}

void DrawBlock(TSeriesDrawContext& c, float base, float top, float x, float z) {
  const float half = 0.3f * c.w / 2;
  if (half > x) return;
  const vgr::TColor color = vgr::TColor(c.series->Color);
  const float w = c.w, d = c.r;
  CompileShapePair(c, [&](bool coloured) { EmitUnitBlock(w, d, color, coloured); });
  glPushMatrix();
  glTranslatef(x - c.X - half, base - c.Y, z);
  if (top < base) glTranslatef(0, top - base, 0);
  glScalef(1, std::fabs(top - base), 0.5f);
  if (c.colourless) {
    if (c.buffer->Lists[1] != 0) glCallList(c.buffer->Lists[1]);
    else EmitUnitBlock(w, d, color, false);
  } else if (c.buffer->Lists[0] != 0) {
    glCallList(c.buffer->Lists[0]);
  }
  glPopMatrix();
}

void DrawRound(TSeriesDrawContext& c, bool cone, float base, float top, float x, float z0) {
  const float w = c.w, d = c.r;
  if (x < std::fabs(w) / 4) return;
  const float q = std::fabs(w) < std::fabs(d) ? std::fabs(w) / 4 : std::fabs(d) / 4;
  const vgr::TColor color = vgr::TColor(c.series->Color);
  const INT slices = c.viewer->Slices;
  auto emit = [&](bool coloured) {
    if (cone) EmitUnitCone(q, slices, color, coloured);
    else EmitUnitCylinder(q, slices, color, coloured);
  };
  CompileShapePair(c, emit);
  glPushMatrix();
  glTranslatef(x - c.X, base - c.Y, z0 + c.Z - c.r / 2);
  if (top < base) {
    if (cone) glRotatef(180, 1, 0, 0);
    else glTranslatef(0, top - base, 0);
  }
  glScalef(1, std::fabs(top - base), 1);
  if (!c.colourless) {
    SetShapeFrontMaterial();
    if (c.buffer->Lists[0] != 0) glCallList(c.buffer->Lists[0]);
  } else if (c.buffer->Lists[1] != 0) {
    glCallList(c.buffer->Lists[1]);
  } else {
    emit(false);
  }
  glPopMatrix();
}

// One row of the chart type at the context's slot.
void DrawRow(TSeriesDrawContext& c, DWORD type, const TSample3D* points, INT last, const TSample3D& leadIn) {
  const float i = float(c.slot);
  switch (type) {
    case kChartLine3D: {
      const float z0 = -i * c.r, z1 = z0 - c.r;
      WalkSegments(c, points, last, leadIn,
                   [&](float x1, float y1, float x2, float y2) { DrawRibbonSegment(c, x1, y1, x2, y2, z0, z1); });
      break;
    }
    case kChartBlock:
    case kChartCylinder:
    case kChartCone: {
      c.w = ShapeWidth(*c.viewer, c.series);
      const float base = c.axis.yOffset;
      for (INT j = 0; j <= last; ++j) {
        const float top = std::min(std::max(points[j].y, 0.0f), 2 * c.Y);
        if (type == kChartBlock) DrawBlock(c, base, top, points[j].x, c.Z - c.r / 2 - i * c.r);
        else DrawRound(c, type == kChartCone, base, top, points[j].x, -i * c.r);
      }
      break;
    }
    default: {
      const float z = c.Z - c.r / 2 - i * c.r;
      WalkSegments(c, points, last, leadIn,
                   [&](float x1, float y1, float x2, float y2) { DrawLineSegment(c, x1, y1, x2, y2, z); });
      break;
    }
  }
}

}  // namespace

void EmitUnitLine(vgr::TColor color, INT width, bool colourless) {
  if (!colourless) SetColour(color);
  glLineWidth(float(width));
  glBegin(GL_LINES);
  glNormal3f(0, 0, -1);
  glVertex3f(0, 0, 0);
  glVertex3f(1, 0, 0);
  glEnd();
  glLineWidth(1);
}

void EmitUnitRibbon() {
  glBegin(GL_QUADS);
  glNormal3f(0, 0, -1);
  glVertex3f(0, 0, 0);
  glVertex3f(1, 0, 0);
  glVertex3f(1, 0, -1);
  glVertex3f(0, 0, -1);
  glEnd();
}


void EmitBlockFaces(float x0, float x1, float y0, float y1, float z0, float z1, vgr::TColor color, bool coloured) {
  // Per vertex: 0 keeps the current colour, 1 black, 2 the series colour.
  struct TFace {
    float n[3];
    float v[4][3];
    int colour[4];
  };
  const TFace faces[6] = {
      {{0, -1, 0}, {{x1, y0, z0}, {x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}}, {1, 0, 0, 0}},
      {{0, 1, 0}, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 0, 0}},
      {{-1, 0, 0}, {{x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}}, {1, 0, 2, 0}},
      {{1, 0, 0}, {{x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}}, {2, 0, 1, 0}},
      {{0, 0, 1}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, {1, 0, 2, 0}},
      {{0, 0, -1}, {{x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}}, {0, 0, 2, 0}},
  };
  glFrontFace(GL_CCW);
  for (const TFace& f : faces) {
    glBegin(GL_QUADS);
    glNormal3f(f.n[0], f.n[1], f.n[2]);
    for (int k = 0; k < 4; ++k) {
      if (coloured && f.colour[k] == 1) glColor3f(0, 0, 0);
      if (coloured && f.colour[k] == 2) SetColour(color);
      glVertex3f(f.v[k][0], f.v[k][1], f.v[k][2]);
    }
    glEnd();
  }
}

void SetBlockTopMaterial(vgr::TColor color) {
  SetBothFacesShapeMaterial(65);
  TrackShapeColour(color);
}

void EmitUnitBlock(float w, float d, vgr::TColor color, bool coloured) {
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glPushMatrix();
  if (coloured) SetBlockTopMaterial(color);
  EmitBlockFaces(-0.3f * w, 0.3f * w, 0, 1, 0.3f * d, -0.3f * d, color, coloured);
  glPopMatrix();
}

namespace {

// A band from radius top at height 1 (the colour) to radius q at 0 (grey)
// with both discs: the cylinder (top = q) and the cone (top = q / 5).
void EmitUnitRound(float q, float top, bool cone, INT slices, vgr::TColor color, bool coloured) {
  const glview::TRGB C = Rgb(color), G = Rgb(kShapeBaseGrey);
  glDisable(GL_CULL_FACE);
  glPushMatrix();
  if (coloured) TrackShapeColour(color);
  glPushMatrix();
  glRotatef(-90, 1, 0, 0);
  if (coloured) glview::GLColoredRing(top, 1, q, 0, slices, 1, C, G, 1);
  else glview::GLRing(top, 1, q, 0, slices, 1);
  if (coloured) glColor3f(G.r, G.g, G.b);
  if (cone) {
    glPushMatrix();
    glRotatef(180, 0, 1, 0);
    glview::GLCircle(q, 0, 0, slices);
    glPopMatrix();
    if (coloured) glColor3f(C.r, C.g, C.b);
    glview::GLCircle(top, 1, 1, slices);
  } else {
    glview::GLCircle(q, 1, 1, slices);
    glPushMatrix();
    glRotatef(180, 1, 0, 0);
    if (coloured) glColor3f(C.r, C.g, C.b);
    glview::GLCircle(q, 0, 0, slices);
    glPopMatrix();
  }
  glPopMatrix();
  glPopMatrix();
}

}  // namespace

void EmitUnitCylinder(float q, INT slices, vgr::TColor color, bool coloured) {
  EmitUnitRound(q, q, false, slices, color, coloured);
}

void EmitUnitCone(float q, INT slices, vgr::TColor color, bool coloured) {
  EmitUnitRound(q, q / 5, true, slices, color, coloured);
}

void CViewer::DrawSeries(DWORD options) {
  glview::GLSetStandardRenderingParameters(options);
  const bool colourless = IsColourless(options);
  if (!IsRuntime(*this)) {
    BuildPreviewLists(*this, options);
    if (!colourless) {
      SetBothFacesShapeMaterial(90);
      glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    }
    for (TPreviewSeries& p : previewSeries)
      if (p.list != 0) glCallList(p.list);
    return;
  }
  if (seriesBuffers == nullptr || chart.Series == nullptr || chart.Series->first == nullptr) return;
  glview::GLSetStandardRenderingParameters(options);
  const INT R = seriesBuffers->count;
  if (R <= 0) return;
  TSeriesDrawContext c{};
  c.viewer = this;
  c.options = options;
  c.colourless = colourless;
  c.X = chart.View3D.Box[0];
  c.Y = chart.View3D.Box[1];
  c.Z = chart.View3D.Box[2];
  c.r = 2 * c.Z / float(R);
  const DWORD type = chart.Options.ChartType;
  // One walk over the rows serves every chart type: the rows, their depth
  // slots (a row without points leaves its slot to the next), the points
  // and their freeing are the same for all five, only a row's shapes
  // differ, and those are DrawRow's by the type. A walk of each type's own
  // would hold five copies of this loop that could drift apart.
  for (INT i = 0; i < R && IsRuntime(*this) && seriesBuffers != nullptr; ++i) {
    seriesBuffers->Select(i);
    TSample3D* points = nullptr;
    INT last = -1;
    TSample3D leadIn;
    if (!BuildRowPoints(*this, i, points, last, leadIn)) continue;
    c.buffer = seriesBuffers->BufferAt(i);
    c.series = c.buffer->series;
    const auto* axis = dynamic_cast<const vi_deviewdl::CViewerAxis*>(c.buffer->axis);
    c.axis.yOffset = axis != nullptr ? axis->YOffset : 0.0f;
    if (c.series != nullptr) DrawRow(c, type, points, last, leadIn);
    delete[] points;
    ++c.slot;
  }
}

}  // namespace vi_deview3d
