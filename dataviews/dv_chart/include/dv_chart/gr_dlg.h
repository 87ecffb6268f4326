// The graph's settings records and the functions its painting, its
// extremes and its settings dialogs share: the graph parameters with two
// axes, the chart title and the legend; the background and the plot area;
// the series; the chart-type classes; the decimal exponents and the axis
// scale; the automatic axis range and scaling; the styled line and the
// series markers.
//
// The records are byte-packed at fixed offsets and live in memory; the
// graph document writes them field by field (an embedded paper takes 24
// bytes here and 22 in the document). Ownership: plain records, owned by
// whoever holds them. Threads: the GUI thread (the drawing functions change
// the current graphics context); the computations keep no state. Errors:
// none; every computation ends on any input (a NaN extreme leaves an axis
// as it was, truncations saturate at the 32-bit limits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dv_grid/items.h"
#include "views/vscreen.h"

namespace gr_dlg {

// Line styles of the records.
enum : std::uint32_t { lsSolid = 0, lsDashed = 1, lsDotted = 2, lsDashDot = 3, lsDashDotDot = 4 };
// Bits of an axis's flags: the member is computed by ScaleAxis; bit 14
// marks the value axis.
enum : std::uint32_t {
  afAutoMinimum = 0x0001,
  afAutoMaximum = 0x0002,
  afAutoMajor = 0x0004,
  afAutoMinor = 0x0008,
  afValueAxis = 0x4000,
};
// scaleKind 0: logarithmic; any other value linear.
inline constexpr std::uint32_t kLogarithmic = 0;
inline constexpr std::uint32_t kLinear = 1;
// Chart types 0 to 16 (the horizontal bar types are 7, 9, 11, 14, 16).
enum : std::int32_t {
  ctPoints = 0,
  ctArea = 1,
  ctLine = 2,
  ctLineMarked = 3,
  ctXY = 4,
  ctXYLine = 5,
  ctColumns = 6,
  ctBars = 7,
  ctStackedColumns = 8,
  ctStackedBars = 9,
  ctOverlapColumns = 10,
  ctOverlapBars = 11,
  ctPie = 12,
  ctColumns3D = 13,
  ctBars3D = 14,
  ctStackedColumns3D = 15,
  ctStackedBars3D = 16,
};
inline constexpr std::uint32_t kChartTypes = 17;
inline constexpr std::uint32_t kMaxSeries = 64;
inline constexpr std::uint32_t kTitleTextHigh = 80;
inline constexpr std::uint32_t kNameBytes = 64;
inline constexpr std::uint32_t kSerieNameBytes = 33;

#pragma pack(push, 1)
// A rectangle of the records: x, y, width, height; packed, so that every
// record may be referred to at any address. It converts to the views'.
struct TRect {
  std::int32_t x;
  std::int32_t y;
  std::int32_t w;
  std::int32_t h;
  operator vcore::TRect() const { return {x, y, w, h}; }
};

// A title's orientation: a paragraph, letters stacked one under another,
// text turned by 90 degrees (reading upwards) or by 270.
enum : std::uint32_t { toParagraph = 0, toStacked = 1, toUp = 2, toDown = 3 };

// A title box: the chart title, each axis title, the legend title.
struct TTitle {
  std::uint8_t shown;
  TRect rect;
  std::uint8_t framed;
  std::uint8_t transparent;
  std::uint32_t font;
  std::uint32_t orientation;  // to*
  std::uint32_t fontExtra;
  std::uint32_t textColor;
  std::uint32_t frameColor;
  gr_dta::TPaper paper;
  char text[kTitleTextHigh + 1];
};

struct TAxis {
  std::uint32_t reserved0;
  std::uint32_t scaleKind;
  std::uint32_t zoomPercent;  // 0 is taken as 100
  double majorStep;
  double minorStep;
  double pixPerUnit;
  std::int32_t originPix;
  std::uint8_t showLabels;
  std::uint32_t font;
  std::uint32_t labelOrientation;
  std::uint32_t fontExtra;
  std::uint32_t textColor;
  std::uint16_t numFormat;
  std::uint8_t staggerLabels;
  std::uint32_t lineColor;  // main division lines: a sw_dlg::TGrid
  std::uint32_t lineStyle;
  std::uint8_t lineShown;
  TTitle title;
  double reserved1;
  std::int32_t magnitude;
  double minimum;
  double maximum;
  std::uint8_t reserved2;
  std::uint32_t flags;      // af... bits
  std::uint32_t gridColor;  // secondary division lines
  std::uint32_t gridStyle;
  std::uint8_t gridShown;
};

struct TLegend {
  std::uint8_t shown;
  TRect rect;
  TTitle title;
  std::uint32_t font;
  std::uint32_t orientation;
  std::uint32_t fontExtra;
  std::uint32_t textColor;
  std::uint8_t frame;  // shown in the legend page's sample; the legend view frames always
  std::uint32_t frameColor;
  gr_dta::TPaper paper;
};

struct TGraph {
  std::uint32_t seriesInColumns;
  std::uint8_t seriesNames;
  std::uint8_t noCategories;
  std::int32_t dataRange[4];   // first column, first row, last column, last row
  std::int32_t valueRange[4];  // the same order
  TAxis axisX;
  TAxis axisY;
  TTitle title;
  TLegend legend;
  std::uint8_t hasData;
  std::uint32_t reserved1;
  std::uint32_t chartType;
  std::uint8_t reserved2;
  std::uint8_t percent;
  char name[kNameBytes];
  std::uint32_t labelInterval;
  std::uint8_t fixedExtremes;
  double minimum;
  double maximum;
  std::uint32_t layer;  // 0: the table's current layer
  std::uint32_t emptyCells;
};

// The graph background and the margins of the plot area.
struct TBorderPar {
  std::int32_t margins[4];  // left, right, top, bottom
  std::uint32_t fcolor;
  std::uint32_t color;
  std::uint8_t pattern[8];
};

// The plot area.
struct TSheetPar {
  TRect rect;
  std::int32_t plotWidth;
  std::int32_t plotHeight;
  std::uint32_t fcolor;
  std::uint32_t color;
  std::uint8_t pattern[8];
};

struct TSerie {
  std::uint8_t shown;
  std::uint32_t color;      // dark colour: the pattern's set bits, side faces
  std::uint32_t fillColor;  // main colour: lines, fills, markers
  std::uint32_t lineStyle;
  std::uint8_t pattern[8];
  char name[kSerieNameBytes];
};

struct TSeriesTable {
  std::uint32_t count;
  TSerie series[kMaxSeries];
};
#pragma pack(pop)

inline TRect RectOf(const vcore::TRect& r) { return {r.x, r.y, r.w, r.h}; }

static_assert(sizeof(TRect) == 16 && alignof(TRect) == 1);
static_assert(sizeof(TTitle) == 144 && offsetof(TTitle, paper) == 39 && offsetof(TTitle, text) == 63);
static_assert(sizeof(TAxis) == 255 && offsetof(TAxis, title) == 69 && offsetof(TAxis, reserved1) == 213);
static_assert(offsetof(TAxis, magnitude) == 221 && offsetof(TAxis, flags) == 242 && offsetof(TAxis, gridShown) == 254);
static_assert(sizeof(TLegend) == 206 && offsetof(TLegend, font) == 161 && offsetof(TLegend, paper) == 182);
static_assert(sizeof(TGraph) == 1002 && offsetof(TGraph, axisY) == 293 && offsetof(TGraph, title) == 548);
static_assert(offsetof(TGraph, legend) == 692 && offsetof(TGraph, hasData) == 898);
static_assert(offsetof(TGraph, name) == 909 && offsetof(TGraph, labelInterval) == 973);
static_assert(offsetof(TGraph, layer) == 994 && offsetof(TGraph, emptyCells) == 998);
static_assert(sizeof(TBorderPar) == 32 && sizeof(TSheetPar) == 40 && sizeof(TSerie) == 54);
static_assert(sizeof(TSeriesTable) == 3460);

// The sides of an axis description view: bit 1 the value role, bit 2 the
// category names of a vertical view right-aligned, bit 3 the far side of
// the plot area.
enum : std::uint32_t { sdValue = 1u << 1, sdRightAligned = 1u << 2, sdFarSide = 1u << 3 };
inline constexpr std::uint32_t kSidesY = (1u << 1) | (1u << 2);
inline constexpr std::uint32_t kSidesX = 1u << 2;

// --- Defaults -----------------------------------------------------------------------------
// The default graph parameters and background (what InitGraph restores).
TGraph DefaultGraphPar();
TBorderPar DefaultBorderPar();
// The default record of series k (colours by k modulo 8).
TSerie DefaultSerie(std::uint32_t k);

// --- Chart-type classes (false outside the lists) -----------------------------------------
bool IsHorizontalGraph(std::int32_t type);    // 7, 9, 11, 14, 16, 18
bool IsPercentGraph(std::int32_t type);       // 8, 9, 12, 15, 16
bool IsLineGraph(std::int32_t type);          // 2, 3, 4, 5
bool Is3DGraph(std::int32_t type);            // 13 to 18
bool IsCumulativeGraph(std::int32_t type);    // 1, 8, 9, 12, 15, 16
bool IsCumulative2DGraph(std::int32_t type);  // 1, 8, 9, 12

// --- Numbers ----------------------------------------------------------------------------------
// The largest whole e with 10^e not above the value (not negative); 0 for 0
// (and for a NaN or a negative value, which no caller passes).
std::int32_t DecimalExponent(double value);
// 0 for values of 0 and below; else log10 of the value when whole, else
// rounded up or down.
double DecadeExponent(double value, bool roundUp);
// -1 for negative values and NaN, 0 for 0, 1 for positive values.
std::int32_t Sign(double x);
// length / (maximum - minimum), or the length when the bounds are equal.
double AxisScale(std::int32_t length, const TAxis& axis);
// The Y axis is logarithmic, or the type is horizontal and the X axis is.
bool IsLogarithmicGraph(const TGraph& graph);
// A real cut toward zero to 32 bits, saturating at the limits (NaN gives 0).
std::int32_t Trunc32(double v);

// --- Axis scaling -----------------------------------------------------------------------------
// The interval the value axis starts from, by chart type.
void AutoAxisRange(std::uint32_t chartType, bool percent, std::uint32_t linearScale, double percentLower,
                   double percentUpper, double dataLower, double dataUpper, double stackedLower,
                   double stackedUpper, double& lower, double& upper);
// Fills what automatic names (af... bits) of the axis, its scale and
// origin, and on a linear axis its magnitude.
void ScaleAxis(std::int32_t length, std::uint32_t automatic, double dataLower, double dataUpper, bool percent,
               bool reversed, bool threeD, TAxis& axis);

// --- Drawing on the current graphics context ------------------------------------------------
// One line in write mode 4 with the ink colour and style; inPoints draws in
// device units, the coordinates converted from display units.
void DrawStyledLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t inkStyle,
                    std::uint32_t inkColor, bool inPoints);
// The marker of a series centred at (x, y): the shape of kind modulo 8
// (with its sign; a negative remainder draws nothing).
void DrawSeriesMarker(std::int32_t kind, std::int32_t x, std::int32_t y, const TSerie& series);

// Run-once module initialiser.
void Init_();

}  // namespace gr_dlg
