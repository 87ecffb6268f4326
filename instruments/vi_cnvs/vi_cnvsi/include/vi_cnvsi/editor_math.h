// The arithmetic of the drawing editor, free of windows: the tool table and
// the kind sets of the fill-mode buttons, conversions between screen and
// drawing units, snapping to the grid and to guidelines, the zoom steps of
// the combo box, the click and the wheel, the zoom frame, the grid's 16.16
// fixed-point stepping, and the per-instrument settings text in both
// directions.
//
// Coordinates: drawing units are unzoomed; screen units are drawing units
// times the zoom. Every conversion truncates toward zero.
// Threads: pure functions and plain records, any thread.
// Errors: none; every input is limited to the ranges the editor accepts
// (a settings text from an application source gives no spacing below 2
// and no zoom outside 0.2 to 10.0), so nothing here divides by zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

// --- Tools and kinds -----------------------------------------------------------------------------
inline constexpr INT kToolSelect = 0;
inline constexpr INT kToolPicker = 1;
inline constexpr INT kToolFirstDrawing = 2;
inline constexpr INT kToolLastDrawing = 12;
inline constexpr INT kToolCount = 14;
// The kind a tool without object gives.
inline constexpr INT kNoToolKind = 31;
// Kinds that may be filled, and kinds that may show a border only.
inline constexpr DWORD kFillableKinds = 0xBF1;
inline constexpr DWORD kBorderOnlyKinds = 0xFBC;

// The object kind tool t creates (table of the palette); kNoToolKind for
// the selection, the picker and any other tool.
INT ToolKind(INT tool);
bool IsFillableKind(INT kind);
bool IsBorderOnlyKind(INT kind);

// --- Conversions -----------------------------------------------------------------------------------
// Screen to drawing: divided by the zoom, truncated; drawing to screen:
// multiplied, truncated. Results are held to the 32-bit range.
INT ToDrawing(INT screen, float zoom);
INT ToScreen(INT drawing, float zoom);

// --- Snapping ----------------------------------------------------------------------------------------
inline constexpr INT kGuidelineSnap = 3;

struct TGrid {
  INT SpacingX = 10;
  INT SpacingY = 10;
  INT OffsetX = 5;
  INT OffsetY = 5;
};

struct TGuide {
  INT Position = 0;
  bool Vertical = false;
};

// A free coordinate moves to the nearest grid line (the division truncates
// toward zero, so -11 with spacing 10 and offset 5 gives -5) and is no
// longer free. A spacing below 1 leaves the coordinate.
void SnapToGrid(const TGrid& grid, INT& x, INT& y, bool& xFree, bool& yFree);
// The guidelines in order: a vertical one within 3 units of a free x takes
// it, a horizontal one a free y.
void SnapToGuides(const std::vector<TGuide>& guides, INT& x, INT& y, bool& xFree, bool& yFree);

// --- Zoom ------------------------------------------------------------------------------------------
inline constexpr float kZoomMin = 0.2f;
inline constexpr float kZoomMax = 10.0f;
inline constexpr DWORD kZoomPercentMin = 20;
inline constexpr DWORD kZoomPercentMax = 1000;

float LimitZoom(float zoom);
// trunc(zoom * 100), the percentage the combo box shows.
INT ZoomPercent(float zoom);
// The combo box's text as a percentage: cut at the first "%", an unsigned
// decimal number (100 when there is none), limited to 20 .. 1000.
DWORD ComboTextPercent(const char* text);
// The zoom after a click in zoom mode (zoom out with Alt), limited.
float ZoomClickStep(float zoom, bool out);
// One wheel turn in zoom mode: the new zoom and the percentage shown,
// limited; false (nothing changes) when the zoom is below 1 %.
bool ZoomWheelStep(float zoom, INT wheelDelta, float& newZoom, INT& shownPercent);
// A zoom frame of screen rectangle (x0, y0, w, h) at the zoom, shown in a
// visible area: its centre in drawing units and the new zoom, limited.
void ZoomFrameTarget(INT x0, INT y0, INT w, INT h, float zoom, INT visibleW, INT visibleH, INT& centreX,
                     INT& centreY, float& newZoom);
// The scroll offset that puts a drawing coordinate in the middle of the
// visible extent: trunc(centre * zoom) - visible / 2, not below 0 and, when
// the view is wider than the visible extent, not past their difference.
INT CentreScroll(INT centre, float zoom, INT visible, INT viewSize);
// The scroll offset that keeps the drawing point at the old offset at the
// top-left after a zoom change.
INT KeepScroll(INT offset, float oldZoom, float newZoom, INT viewPos, INT viewSize, INT visible);

// --- Grid stepping -----------------------------------------------------------------------------------
// The grid dots over a repainted frame (screen units): dot (i, j) lies at
// screen ((StartX + i * StepX) >> 16, (StartY + j * StepY) >> 16) in 16.16
// fixed point, for i in FirstX .. LastX and j in FirstY .. LastY.
struct TGridPlan {
  bool Paint = false;  // false when the dots would be under two pixels apart or none lies in the frame
  std::int64_t StartX = 0, StepX = 0, StartY = 0, StepY = 0;
  INT FirstX = 0, LastX = -1, FirstY = 0, LastY = -1;
};
TGridPlan PlanGrid(const TGrid& grid, INT width, INT height, float zoom, INT frameX, INT frameY, INT frameW,
                   INT frameH);

// --- The settings text -------------------------------------------------------------------------------
inline constexpr DWORD kSettingsTextHigh = 511;
// Option bits of the editor.
inline constexpr DWORD kOptGrid = 1u << 0;
inline constexpr DWORD kOptGuides = 1u << 1;
inline constexpr DWORD kOptSnapGrid = 1u << 2;
inline constexpr DWORD kOptSnapGuides = 1u << 3;
inline constexpr DWORD kOptKeepSettings = 1u << 4;
inline constexpr DWORD kOptGridOnly = 1u << 12;
inline constexpr DWORD kDefaultOptions = kOptKeepSettings;
inline constexpr TGrid kDefaultGrid{};
inline constexpr INT kSpacingMin = 2;
inline constexpr INT kSpacingMax = 100;

// What the settings text carries.
struct TViewSettings {
  DWORD Options = kDefaultOptions;
  TGrid Grid;
  float Zoom = 1.0f;
  std::vector<TGuide> Guides;
  // The drawing point at the view's top-left corner.
  INT ScrollX = 0;
  INT ScrollY = 0;
};

// The text of the settings (empty when they are not kept per instrument),
// each item whole or not at all within high characters.
std::string WriteSettingsText(const TViewSettings& s, DWORD high = kSettingsTextHigh);

// What reading a text gave beyond the settings it changed.
struct TSettingsRead {
  bool ZoomSet = false;   // a "Z" item within 20 .. 1000
  bool ScrollSet = false; // a "P" item with a non-zero coordinate
};
// Applies a text (at most high characters are looked at) to the settings:
// the guidelines are replaced by the text's, positions at or beyond the
// drawing's width (vertical) or height (horizontal) are left out.
TSettingsRead ReadSettingsText(const char* text, DWORD high, INT drawingW, INT drawingH, TViewSettings& s);

}  // namespace vi_cnvsi
