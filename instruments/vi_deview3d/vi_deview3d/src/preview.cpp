// The design-mode preview of the 3D data viewer: the three rows of made-up
// data drawn instead of the series while the application is edited. Each
// row is a sine wave of seven samples across the box, shifted by 60
// degrees from the row before, compiled into its own list in a pass that
// sets colours (a colourless pass draws a missing row directly).
#include <GL/gl.h>

#include <cmath>

#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "glview/primitives.h"
#include "vi_deview3d/drawing.h"
#include "vi_deview3d/preview.h"
#include "vi_deview3d/shapes.h"

namespace vi_deview3d {

namespace {

// Angles are in degrees. One step separates neighbouring samples and also neighbouring rows.
constexpr float kAngleStep = 60.0f;
constexpr float kFirstAngle = 10.0f;

// What a shape builder needs to draw one row. The samples are borrowed from the viewer's preview
// series and are not freed here.
struct TPreviewRow {
  float w = 0;  // shape width
  float s = 0;  // row step
  float z = 0;  // row centre
  float X = 0, Y = 0;
  float baseline = 0;
  bool colourless = false;
  vgr::TColor color = 0;
  const TSample3D* samples = nullptr;
};

void Colour(const TPreviewRow& r, const glview::TRGB& c) {
  // A colourless pass must not change the current colour, so the call is left out there.
  if (!r.colourless) glColor3f(c.r, c.g, c.b);
}

void BuildPreviewLine(const TPreviewRow& r) {
  glPushMatrix();
  if (!r.colourless) SetColour(r.color);
  glLineWidth(3);
  glBegin(GL_LINES);
  glNormal3f(0, 0, -1);
  // GL_LINES takes points in pairs, so seven samples give six segments and each inner sample is
  // sent twice.
  for (int k = 1; k < kPreviewSamples; ++k) {
    glVertex3f(r.samples[k - 1].x, r.samples[k - 1].y, r.z);
    glVertex3f(r.samples[k].x, r.samples[k].y, r.z);
  }
  glEnd();
  // The line width outlasts glEnd and the matrix pop, so it is set back by hand.
  glLineWidth(1);
  glPopMatrix();
}

void BuildPreviewLine3D(const TPreviewRow& r) {
  glPushMatrix();
  if (!r.colourless) SetRibbonMaterial(r.color);
  glLineWidth(3);
  // The ribbon reaches 0.3 of the row step to either side of the row centre. With a step of 2 it
  // is 1.2 deep, and 0.8 stays free before the next row.
  const float zf = r.z + 0.3f * r.s, zb = r.z - 0.3f * r.s;
  glBegin(GL_QUADS);
  glNormal3f(0, 0, -1);
  for (int k = 1; k < kPreviewSamples; ++k) {
    const TSample3D& a = r.samples[k - 1];
    const TSample3D& b = r.samples[k];
    glVertex3f(a.x, a.y, zf);
    glVertex3f(b.x, b.y, zf);
    glVertex3f(b.x, b.y, zb);
    glVertex3f(a.x, a.y, zb);
  }
  glEnd();
  glLineWidth(1);
  glPopMatrix();
}

void BuildPreviewBlocks(const TPreviewRow& r) {
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glPushMatrix();
  if (!r.colourless) SetBlockTopMaterial(r.color);
  // With the baseline at Y this is 0. The smaller and larger of zero and sample become bottom and
  // top, so a sample of -0.5 gives a block from -0.5 to 0 and not an inverted one.
  const float zero = r.baseline - r.Y;
  for (int k = 0; k < kPreviewSamples; ++k) {
    const float x = r.samples[k].x, y = r.samples[k].y;
    EmitBlockFaces(x - 0.3f * r.w, x + 0.3f * r.w, std::min(zero, y), std::max(zero, y), r.z + 0.3f * r.s,
                   r.z - 0.3f * r.s, r.color, !r.colourless);
  }
  glPopMatrix();
}

void PreviewRound(const TPreviewRow& r, bool cone, INT slices) {
  glview::TRGB C{}, D{};
  glview::GetRGB(r.color, &C);
  // The dark tone, a fifth of the row's colour, shades the rings and the faces turned away.
  D = glview::TRGB{0.2f * C.r, 0.2f * C.g, 0.2f * C.b};
  glDisable(GL_CULL_FACE);
  glPushMatrix();
  // The radius is half the smaller of width and row step, so shapes cannot overlap their
  // neighbours in either direction.
  const float q = std::fabs(r.w) < std::fabs(r.s) ? std::fabs(r.w) / 2 : std::fabs(r.s) / 2;
  for (int k = 0; k < kPreviewSamples; ++k) {
    const float x = r.samples[k].x, y = r.samples[k].y;
    glPushMatrix();
    glTranslatef(x, cone ? r.baseline - r.Y : 0.0f, r.z);
    // A negative sample is turned upside down and then built with its absolute height, so the code
    // below deals with upward shapes alone.
    if (y < 0) glRotatef(180, 1, 0, 0);
    const float h0 = 0;
    const float h1 = cone ? std::min(std::fabs(y), r.Y) : h0 + std::fabs(y);
    glPushMatrix();
    // Rings and circles are built along z; this turn stands them upright along y.
    glRotatef(-90, 1, 0, 0);
    if (!cone) {
      if (!r.colourless) glview::GLColoredRing(q, h1, q, h0, slices, 1, C, D, 1);
      else glview::GLRing(q, h1, q, h0, slices, 1);
      Colour(r, h1 <= h0 ? D : C);
      glview::GLCircle(q, h1, h1, slices);
      glPushMatrix();
      // The same circle call is turned round so that the lower face looks outwards.
      glRotatef(180, 1, 0, 0);
      Colour(r, h1 < h0 ? C : D);
      glview::GLCircle(q, h0, h0, slices);
      glPopMatrix();
    } else {
      if (h1 != h0) {
        // The cone is cut off at the top, where its radius is a fifth of that at the base.
        if (!r.colourless) glview::GLColoredRing(q / 5, h1, q, h0, slices, 1, C, D, 1);
        else glview::GLRing(q / 5, h1, q, h0, slices, 1);
        Colour(r, h1 < h0 ? D : C);
      }
      glview::GLCircle(q, h0, h0, slices);
      glPushMatrix();
      glRotatef(180, 1, 0, 0);
      Colour(r, h1 < h0 ? C : D);
      glview::GLCircle(q, h0, h0, slices);
      glPopMatrix();
    }
    glPopMatrix();
    glPopMatrix();
  }
  glPopMatrix();
}

void BuildPreviewCylinders(const TPreviewRow& r, INT slices) { PreviewRound(r, false, slices); }
void BuildPreviewCones(const TPreviewRow& r, INT slices) { PreviewRound(r, true, slices); }

void EmitPreviewRow(const TPreviewRow& r, DWORD type, INT slices) {
  switch (type) {
    case kChartLine3D: BuildPreviewLine3D(r); break;
    case kChartBlock: BuildPreviewBlocks(r); break;
    case kChartCylinder: BuildPreviewCylinders(r, slices); break;
    case kChartCone: BuildPreviewCones(r, slices); break;
    default: BuildPreviewLine(r); break;
  }
}

}  // namespace

TPreviewLayout PreviewLayout(DWORD chartType, float X, float Z) {
  TPreviewLayout l;
  if (chartType == kChartLine) {
    // With Z = 3 the step is 2 and the three rows lie at z = 2, 0 and -2. The solid shapes reach
    // the same places through Z - s / 2.
    l.s = 2 * Z / 3;
    l.firstZ = 2 * Z / 3;
    l.zStep = -l.s;
  } else if (chartType <= kChartCone) {
    l.w = 2 * X / 12;
    l.s = 2 * Z / 3;
    l.firstZ = Z - l.s / 2;
    l.zStep = -l.s;
  } else {
    l.s = Z / 2;
    l.firstZ = Z / 2;
    l.zStep = Z / 2;
  }
  return l;
}

void PreviewSamples(INT row, float X, float Y, TSample3D* samples) {
  for (int k = 0; k < kPreviewSamples; ++k) {
    samples[k] = TSample3D{};
    // With X = 7 the seven samples lie at -6, -4, -2, 0, 2, 4 and 6, the middles of seven equal
    // cells.
    samples[k].x = -X + X / 7 + float(k) * 2 * X / 7;
    // Row 0 starts at 10 degrees and ends at 370; row 1 starts at 70. The heights stay between -Y
    // and Y.
    samples[k].y = Y * glview::DegRSin(kFirstAngle + kAngleStep * float(row) + kAngleStep * float(k));
  }
}

void BuildPreviewLists(CViewer& v, DWORD options) {
  // A compiled first row ends the call early, so repeated drawing does not build the lists again.
  if (v.previewSeries[0].list != 0) return;
  const float X = v.chart.View3D.Box[0], Y = v.chart.View3D.Box[1], Z = v.chart.View3D.Box[2];
  const DWORD type = v.chart.Options.ChartType;
  const TPreviewLayout l = PreviewLayout(type, X, Z);
  const bool colourless = IsColourless(options);
  float z = l.firstZ;
  for (INT i = 0; i < 3; ++i, z += l.zStep) {
    TPreviewSeries& p = v.previewSeries[i];
    if (p.list != 0) continue;
    v.previewBaseline = Y;
    GLuint name = 0;
    if (!colourless) {
      name = glGenLists(1);
      // Zero means that OpenGL gave no list; the row is skipped and its list stays 0.
      if (name == 0) continue;
      glNewList(name, GL_COMPILE);
    }
    // The row owns its samples. Colourless passes fill them without leaving a list, so an older
    // array may be here; deleting null does nothing.
    delete[] p.samples;
    p.samples = new TSample3D[kPreviewSamples];
    PreviewSamples(i, X, Y, p.samples);
    // The line rows sit on the baseline, which is the box's middle plane.
    if (type == kChartLine || type == kChartLine3D || type > kChartCone)
      for (int k = 0; k < kPreviewSamples; ++k) p.samples[k].y += v.previewBaseline - Y;
    TPreviewRow r;
    r.w = l.w;
    r.s = l.s;
    r.z = z;
    r.X = X;
    r.Y = Y;
    r.baseline = v.previewBaseline;
    r.colourless = colourless;
    r.color = p.color;
    r.samples = p.samples;
    EmitPreviewRow(r, type, v.Slices);
    if (!colourless) {
      glEndList();
      // The name is kept once the list is complete. After a colourless pass it stays 0, and a
      // later pass with colours still compiles the row.
      p.list = name;
    }
  }
}

}  // namespace vi_deview3d
