// The drawing helpers of the 3D data viewer (vi_deview3d/drawing.h): the
// value axis snapshot and layout, the model points of a row and their
// clipping, the shape width and the sample steps, the chart's rotation
// and the materials of the labels, ribbons and shapes.
#include "vi_deview3d/drawing.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "glview/glcolor.h"
#include "glview/group.h"
#include "qk_vinst/instrument.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_deviewdl/series.h"

namespace vi_deview3d {

namespace {

// Linear samples below the top are laid a hundred-thousandth lower, so
// that a value just under the range's end stays inside the box.
constexpr float kBelowTop = 0.99999f;
// The instrument option that keeps a sub-instrument from sloping.
constexpr DWORD kNoSlopeOption = 1u << 27;

// Null when the chart has no axes or the first one is of another class; SnapshotValueAxis then
// falls back to its 0 to 100 scale.
const vi_deviewdl::CViewerAxis* FirstViewerAxis(const CViewer& v) {
  if (v.chart.Axes == nullptr || v.chart.Axes->first == nullptr) return nullptr;
  return dynamic_cast<const vi_deviewdl::CViewerAxis*>(vchart::AxisOf(v.chart.Axes->first));
}

}  // namespace

// Model units per value. An empty range returns the length itself, which avoids a division by
// zero; 20 to 120 over a length of 2 gives 0.02.
double ScaleForRange(double from, double to, double length) { return to == from ? length : length / (to - from); }

std::uint32_t TextureUnits(const CViewer& viewer) {
  return viewer.PGroupNode != nullptr ? viewer.PGroupNode->TexturingEnables.Get() : 0u;
}

namespace {

// yScale and yOffset of an axis for a length: model units per value (per
// decade on a log axis) and the height of value 0 (of log10 = 0).
void AxisLayout(const vchart::CAxis& a, double length, double& yScale, float& yOffset) {
  if (vchart::IsLogAxis(&a)) {
    // A lower end below 1 counts as 1, so the decades start at 0 or higher. For 10 to 1000 over a
    // length of 2, m is 1 and M is 3, the scale is 1 and the offset -1, which puts the value 100
    // at height 1.
    const double m = std::log10(std::max(a.RangeFrom, 1.0));
    const double M = a.RangeTo > 0 ? std::log10(a.RangeTo) : 0.0;
    yScale = M == m ? length : length / (M - m);
    yOffset = float(-(m * yScale));
  } else {
    yScale = ScaleForRange(a.RangeFrom, a.RangeTo, length);
    // Brings RangeFrom to height 0. With 20 to 120 over 2 the offset is -0.4, and the value 70
    // lies at 1.
    yOffset = float(-(a.RangeFrom * yScale));
  }
}

}  // namespace

// With asLaidOut set, a viewer axis supplies the scale and offset that LayoutValueAxis stored in
// it, and length is not used; callers that pass 0 rely on this. Otherwise the layout is computed
// afresh and the axis stays unchanged.
TValueAxis SnapshotOfAxis(const vchart::CAxis& a, double length, bool asLaidOut) {
  TValueAxis s;
  s.from = a.RangeFrom;
  s.to = a.RangeTo;
  s.low = a.LowLimit;
  s.high = a.HighLimit;
  s.major = a.MajorIncrement;
  s.minor = a.MinorIncrement;
  s.log = vchart::IsLogAxis(&a);
  const auto* va = dynamic_cast<const vi_deviewdl::CViewerAxis*>(&a);
  if (asLaidOut && va != nullptr) {
    s.yScale = va->YScale;
    s.yOffset = va->YOffset;
  } else {
    AxisLayout(a, length, s.yScale, s.yOffset);
  }
  return s;
}

bool IsRuntime(const CViewer& viewer) { return (viewer.StateFlags & qk_vinst::sfRunning) != 0; }

TValueAxis SnapshotValueAxis(const CViewer& viewer) {
  if (IsRuntime(viewer)) {
    if (const vi_deviewdl::CViewerAxis* a = FirstViewerAxis(viewer)) return SnapshotOfAxis(*a, 0, true);
  }
  // Outside a running instrument, or without a viewer axis, 0 to 100 fills the whole box height,
  // which is twice Box[1].
  TValueAxis s;
  s.yScale = ScaleForRange(0, 100, 2 * viewer.chart.View3D.Box[1]);
  return s;
}

double ValueHeight(const TValueAxis& axis, double value) {
  return (axis.log ? vchtool::Log10Pos(value) : value) * axis.yScale + axis.yOffset;
}

void LayoutValueAxis(vchart::CAxis* axis, double length) {
  auto* a = dynamic_cast<vi_deviewdl::CViewerAxis*>(axis);
  if (a == nullptr) return;
  AxisLayout(*a, length, a->YScale, a->YOffset);
  if (!vchart::IsLogAxis(a)) {
    // Absolute values let a negative end count by its size, so the larger end decides. A log axis
    // keeps the Magnitude it had.
    a->Magnitude = std::max(vchtool::DigitExponent(std::fabs(a->RangeFrom)),
                            vchtool::DigitExponent(std::fabs(a->RangeTo))) + 1;
  }
}

// Turns the samples of a row into model points. On true the caller owns the new array and must
// free it with delete[]; on false points is null and last is -1. True can also come with last at
// -1, when the first sample is already later than the window's end.
bool BuildRowPoints(const CViewer& viewer, INT row, TSample3D*& points, INT& last, TSample3D& leadIn) {
  points = nullptr;
  last = -1;
  CSeriesBuffer* b = viewer.seriesBuffers != nullptr ? viewer.seriesBuffers->BufferAt(row) : nullptr;
  if (b == nullptr || b->Last < 0) return false;
  // A series without its axis has no heights: it draws nothing.
  const auto* axis = dynamic_cast<const vi_deviewdl::CViewerAxis*>(b->axis);
  if (axis == nullptr) return false;
  const TValueAxis a = SnapshotOfAxis(*axis, 0, true);
  const float X = viewer.chart.View3D.Box[0], Y = viewer.chart.View3D.Box[1];
  const double start = viewer.chart.TimeAxis.Start.JulianDate, end = viewer.chart.TimeAxis.End.JulianDate;
  // Rejects an empty or reversed window before the division below and before anything is
  // allocated.
  if (end <= start) return false;
  // Spreads the window over 0 to 2X. With X at 1 and a window of half a day, k is 4, so a sample a
  // quarter of a day after the start gets x = 1.
  const double k = 2 * X / (end - start);
  points = new TSample3D[std::size_t(b->Last) + 1];
  for (INT i = 0; i <= b->Last; ++i) points[i] = b->samples[i];
  leadIn = b->leadIn;
  // The height doubles as the marker for a missing lead-in, so it is tested before being
  // overwritten. A lead-in earlier than the window gets a negative x.
  if (leadIn.y != kAbsentPoint) {
    leadIn.x = float((leadIn.time.JulianDate - start) * k);
    leadIn.y = a.log ? float(leadIn.minimum >= 1 ? std::log10(leadIn.minimum) * a.yScale + a.yOffset : a.yOffset)
                     : float(leadIn.minimum * a.yScale + a.yOffset);
  }
  INT j = -1;
  // Stops at the first sample past the end, which relies on the samples being in time order.
  // Entries after last keep their copied coordinates and are not laid out.
  while (j < b->Last && points[j + 1].time.JulianDate <= end) {
    ++j;
    TSample3D& p = points[j];
    const double t = p.time.JulianDate;
    // A sample without a time would otherwise land far to the left of the box.
    p.x = t == 0.0 ? 0.0f : float((t - start) * k);
    if (a.log) {
      p.y = float(p.minimum >= 1 ? std::log10(p.minimum) * a.yScale + a.yOffset : a.yOffset);
    } else if (p.minimum == a.to) {
      p.y = 2 * Y;
    } else if (p.minimum == a.from) {
      p.y = 0;
    } else {
      p.y = float(p.minimum * a.yScale) * kBelowTop + a.yOffset;
    }
  }
  last = j;
  if (j > 0) ClipLastPointRight(points, j, X);
  return true;
}

// Cuts the last segment at the right edge by interpolation. With X at 1, a line from (1.5, 0) to
// (2.5, 1) ends at (2, 0.5). If both points share the same x, the height is kept and only x moves.
void ClipLastPointRight(TSample3D* points, INT last, float X) {
  if (last < 1) return;
  TSample3D& p = points[last];
  const TSample3D& q = points[last - 1];
  if (p.x <= 2 * X) return;
  if (p.x != q.x) p.y = q.y + (p.y - q.y) * (2 * X - q.x) / (p.x - q.x);
  p.x = 2 * X;
}

// Trims a segment at the bottom, the top and the left, changing its ends in place. It returns
// false, with the ends untouched, when both lie above or both below the box. The right edge is
// left to ClipLastPointRight.
bool ClipSegmentToBox(float& x1, float& y1, float& x2, float& y2, float X, float Y) {
  const float top = 2 * Y;
  if ((y1 > top && y2 > top) || (y1 < 0 && y2 < 0)) return false;
  if (x1 >= 0 && x1 <= 2 * X && x2 >= 0 && x2 <= 2 * X && y1 >= 0 && y1 <= top && y2 >= 0 && y2 <= top) return true;
  if (y1 < 0 && 0 < y2) {
    // x is computed first because it needs the old y1. From (0, -1) to (2, 1) the start moves to
    // (1, 0).
    x1 = x1 + (x2 - x1) * std::fabs(y1) / (y2 - y1);
    y1 = 0;
  } else if (y1 > 0 && 0 > y2) {
    x2 = x1 + (x2 - x1) * y1 / (y1 - y2);
    y2 = 0;
  }
  // Works on the ends already trimmed at the bottom. With a top of 1, (0, -1) to (3, 2) first
  // starts at (1, 0) and then ends at (2, 1).
  if (y1 > top && top > y2) {
    x1 = x1 + (x2 - x1) * (y1 - top) / (y1 - y2);
    y1 = top;
  } else if (y1 < top && top < y2) {
    x2 = x1 + (x2 - x1) * (top - y1) / (y2 - y1);
    y2 = top;
  }
  if (x1 < 0 && 0 <= x2) {
    y1 = y1 + (y2 - y1) * std::fabs(x1) / (x2 - x1);
    x1 = 0;
  }
  return true;
}

std::int64_t SeriesStepMs(const vi_deviewdl::CViewerSeries* series) {
  if (series == nullptr || series->TimeStep == vi_deviewdl::kStepUndefined) return 0;
  return std::int64_t(series->TimeStep);
}

double SeriesStepDays(const vi_deviewdl::CViewerSeries* series) { return double(SeriesStepMs(series)) / kMsPerDay; }

float ShapeWidth(const CViewer& viewer, const vi_deviewdl::CViewerSeries* series) {
  const std::int64_t step = SeriesStepMs(series);
  // Whole steps only: a window of 10000 ms with a step of 3000 gives 3 shapes, each a third of the
  // box wide. An undefined step counts as 0 and gives one shape.
  const std::int64_t steps = step > 0 ? viewer.chart.TimeAxis.IntervalMs / step : 0;
  // A step longer than the window makes one shape as wide as the box.
  return 2 * viewer.chart.View3D.Box[0] / float(steps > 0 ? steps : 1);
}

// For the 3D line chart this counts neighbouring pairs close enough in time, so n points yield at
// most n - 1. The other chart types get count back unchanged.
INT CountCloseSamples(DWORD chartType, const TSample3D* points, INT count, double stepDays) {
  if (chartType != kChartLine3D) return count;
  if (count < 2) return 0;
  INT n = 0;
  for (INT j = 1; j < count; ++j)
    if (std::fabs(points[j].time.JulianDate - points[j - 1].time.JulianDate) <= kCloseSteps * stepDays) ++n;
  return n;
}

void ApplyChartRotation(const CViewer& viewer) {
  if (viewer.chart.slopingChart == 0 || (viewer.InstrumentOptions & kNoSlopeOption) != 0) return;
  // Each call multiplies the current matrix, so a vertex is turned about Z first, then Y, then X.
  // Changing the order changes the view for the same three angles.
  glRotatef(viewer.chart.View3D.Eye[0], 1, 0, 0);
  glRotatef(viewer.chart.View3D.Eye[1], 0, 1, 0);
  glRotatef(viewer.chart.View3D.Eye[2], 0, 0, 1);
}

void SetColour(vgr::TColor color, float factor) {
  float r = 0, g = 0, b = 0;
  glview::ColorToRGB(color, &r, &g, &b);
  glColor3f(r * factor, g * factor, b * factor);
}

namespace {

void Material(GLenum face, const float (&ambient)[4], const float (&diffuse)[4], float shininess) {
  static const float kSpecular[4] = {1, 1, 1, 1};
  glMaterialfv(face, GL_AMBIENT, ambient);
  glMaterialfv(face, GL_DIFFUSE, diffuse);
  glMaterialfv(face, GL_SPECULAR, kSpecular);
  glMaterialf(face, GL_SHININESS, shininess);
}

constexpr float kDarkAmbient[4] = {0.01f, 0.01f, 0.01f, 1};
constexpr float kLightDiffuse[4] = {0.85f, 0.85f, 0.85f, 1};

}  // namespace

void SetLabelMaterial(DWORD options, vgr::TColor color, bool bothFaces) {
  if (IsColourless(options)) return;
  const GLenum face = bothFaces ? GL_FRONT_AND_BACK : GL_FRONT;
  glColorMaterial(face, GL_AMBIENT_AND_DIFFUSE);
  Material(face, kDarkAmbient, kLightDiffuse, 90);
  // With GL_COLOR_MATERIAL enabled, narrowing the tracking to ambient makes the colour set next
  // reach the ambient part alone, at 0.8 of its strength.
  glColorMaterial(face, GL_AMBIENT);
  SetColour(color, 0.8f);
}

void SetRibbonMaterial(vgr::TColor color) {
  static constexpr float kBackAmbient[4] = {0.05f, 0.05f, 0.05f, 1};
  static constexpr float kBackDiffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  Material(GL_FRONT, kDarkAmbient, kLightDiffuse, 90);
  Material(GL_BACK, kBackAmbient, kBackDiffuse, 70);
  float c[4] = {0, 0, 0, 1};
  glview::ColorToRGB(color, &c[0], &c[1], &c[2]);
  // The back face is not tracked by glColor, so its ambient colour has to be given directly; it
  // replaces the value set just above, while the grey back diffuse stays.
  glMaterialfv(GL_BACK, GL_AMBIENT, c);
  glMaterialfv(GL_FRONT, GL_AMBIENT, c);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glColor3f(c[0], c[1], c[2]);
}

// Sets no colour of its own: front ambient and diffuse follow the current GL colour when colour
// tracking is enabled.
void SetShapeFrontMaterial() {
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  Material(GL_FRONT, kDarkAmbient, kLightDiffuse, 90);
}

void SetBothFacesShapeMaterial(float shininess) {
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  Material(GL_FRONT_AND_BACK, kDarkAmbient, kLightDiffuse, shininess);
}

}  // namespace vi_deview3d
