// The drawing helpers of the 3D data viewer shared by its frame, series,
// preview, label and shadow files: the pass tests, the value axis the frame
// and the series are laid out by, the model points of a series row, the
// segment clipping, the label layout of the value axis, the font scale and
// the chart's rotation.
//
// Coordinates: points of a row are measured from the box's left and bottom
// edges (x from 0 to 2X, y from 0 to 2Y); everything drawn is centred on
// the origin (x from -X to X, y from -Y to Y).
//
// Ownership: BuildRowPoints hands the caller a new point array (delete[]).
// Threads: the render thread with the viewer's context current, except the
// layout functions, which touch no OpenGL state. Errors: none; a row
// without samples, axis or window answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "glview/renderinfo.h"
#include "views/vgdi.h"
#include "vi_deview3d/viewer.h"

namespace vchart {
class CAxis;
}

namespace vi_deview3d {

// Samples at most this many sample steps apart are joined (lines,
// ribbons and their shadows).
inline constexpr double kCloseSteps = 2.2;
// The x and y of a lead-in that is absent (as the buffers mark it).
inline constexpr float kAbsentPoint = kNoLeadIn;

// Degrees of a radian, as the segment angles are taken.
inline constexpr float kDegPerRad = 180.0f / 3.1415927f;

// The texture units the instrument's scene group enables.
std::uint32_t TextureUnits(const CViewer& viewer);

// A pass that sets no material or colour (selection and shadow passes).
inline bool IsColourless(DWORD options) { return (options & glview::roGeometryOnly) != 0; }

// length / (to - from); the length itself when to equals from.
double ScaleForRange(double from, double to, double length);

// The value axis as the frame and the series see it at one moment.
struct TValueAxis {
  double from = 0;
  double to = 100;
  double low = 25;
  double high = 75;
  double major = 20;
  double minor = 5;
  bool log = false;
  double yScale = 1;
  float yOffset = 0;
};

// The first Y axis of the chart while the viewer runs and the list has
// one, else the design defaults (0 to 100, limits 25 and 75, increments 20
// and 5, linear) laid out for the box height 2Y.
TValueAxis SnapshotValueAxis(const CViewer& viewer);
// An axis as the drawing sees it: its range, limits, increments and scale
// type with its layout for the length (as the viewer laid it out when
// asLaidOut and the axis is the viewer's).
TValueAxis SnapshotOfAxis(const vchart::CAxis& axis, double length, bool asLaidOut);
// The height of a value above the bottom on the axis.
double ValueHeight(const TValueAxis& axis, double value);

// The layout of an axis for a length: yScale and yOffset of the viewer's
// axis (and on a linear axis the larger digit count of its range ends in
// its magnitude). An axis that is not the viewer's gets nothing.
void LayoutValueAxis(vchart::CAxis* axis, double length);

// Whether the instrument draws its run-time data (the application runs).
bool IsRuntime(const CViewer& viewer);

// The model points of the current row (Select first): a copy of the
// buffer's samples with x and y from the box's edges, the lead-in mapped
// as well; last is the index of the last sample in the window (-1 when
// none), the point right of the box moved onto its edge. False, nothing
// allocated, when the buffer is empty or has no axis.
bool BuildRowPoints(const CViewer& viewer, INT row, TSample3D*& points, INT& last, TSample3D& leadIn);

// Clips a segment into 0 <= y <= 2Y and x >= 0 (x1 <= x2); false when
// nothing of it is left.
bool ClipSegmentToBox(float& x1, float& y1, float& x2, float& y2, float X, float Y);
// Point last moved onto the right edge 2X along the segment from the
// point before it, when it lies right of the edge.
void ClipLastPointRight(TSample3D* points, INT last, float X);

// The model width of one time step of a series in the window: 2X over the
// window's length in steps (integer quotient); 0 without a step.
float ShapeWidth(const CViewer& viewer, const vi_deviewdl::CViewerSeries* series);
// A series' sample step in days and milliseconds.
double SeriesStepDays(const vi_deviewdl::CViewerSeries* series);
std::int64_t SeriesStepMs(const vi_deviewdl::CViewerSeries* series);
// The number of ribbon segments a row of points holds (pairs at most 2.2
// steps apart); the point count for the types other than line_3d.
INT CountCloseSamples(DWORD chartType, const TSample3D* points, INT count, double stepDays);

// One value label of the value axis: its value, its height in the box
// (from -Y to Y) and its text.
struct TValueLabel {
  double value = 0;
  float y = 0;
  char text[80] = {};
};
// The labels of an axis that keep a gap of 3 model units to their
// neighbours. halfHeight gives half the height of a label's text; the
// bitmap form passes half its line height for all, and its whole line
// height as edgeHeight: the room the bottom and the top label keep
// (otherwise their own half heights). The bottom and top labels come
// first, then the inner ones in the order they were tried.
std::vector<TValueLabel> LayoutValueLabels(const TValueAxis& axis, INT decimals, float hh,
                                           const std::function<float(const char*)>& halfHeight,
                                           float edgeHeight = -1);

// The font's height in points over 8; 1 when it cannot be read.
double FontScale(vgr::HFONT font);
// The chart's slope (rotation about x, y and z) when it is sloping.
void ApplyChartRotation(const CViewer& viewer);
// The label material with a text colour (front faces, and both when asked).
void SetLabelMaterial(DWORD options, vgr::TColor color, bool bothFaces);
// The two-sided material of ribbons and the front material of the shapes.
void SetRibbonMaterial(vgr::TColor color);
void SetShapeFrontMaterial();
// Both faces dark ambient and light diffuse with the shininess, tracked.
void SetBothFacesShapeMaterial(float shininess);
// The current colour from a colour word (times a factor).
void SetColour(vgr::TColor color, float factor = 1.0f);

// The chart's fonts by index (title, group line, chart font).
vgr::HFONT ChartFont(const CViewer& viewer, DWORD index);
// The device context the viewer's glyph lists are made with: the scene
// window's, else the one current with the context.
w32::HDC GlyphContext(CViewer& viewer);

// The design-mode preview's rows, built into their lists when missing
// (a colourless pass draws them without compiling).
void BuildPreviewLists(CViewer& viewer, DWORD options);

}  // namespace vi_deview3d
