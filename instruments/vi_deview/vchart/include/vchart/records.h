// The description records of a chart: display options, title, legend, the
// common style of the Y axes, grid and limit colours, the values window and
// the browse state. Each record's constructor runs its SetDefaults (which
// reads the library's table of defaults, vchart/defaults.h); IsDefault lets
// settings writers leave defaults out; CopyTo copies into another record
// (the legend only its first five fields).
//
// Texts are fixed-capacity arrays (highest index = size - 1), cut when
// copied. Plain data; GUI thread only; no errors.
#pragma once

#include <cstdint>

#include "qk_net/utc.h"
#include "utilkit/rect.h"
#include "views/vgr.h"

namespace vchart {

using qk::DWORD;
using qk::INT;

struct TChartOptions {
  DWORD ChartType = 0;  // 0 line, 1 marker, 2 line_marker, 3 stairs
  DWORD FurtherWord = 0;
  DWORD Orientation = 0;  // 0 horizontal, 1 vertical
  DWORD ClusteredValues = 1;  // 0 ext_avg, 1 ext_mid, 2 avg, 3 mid
  DWORD GapStyle = 1;
  DWORD GapMarkStyle = 1;
  DWORD GapLine = 1;
  vgr::TColor BackgroundColor = 0;
  vgr::TColor BlinkColor = 0;
  vgr::TColor PaperColor = 0;
  vgr::TColor FurtherColor = 0;

  TChartOptions() { SetDefaults(); }
  void SetDefaults();
  bool IsDefault() const;
  void CopyTo(TChartOptions& other) const { other = *this; }
};

struct TChartTitle {
  DWORD Position = 2;  // 0 left, 1 right, 2 center
  std::uint8_t Transparent = 1;
  std::uint8_t RefreshTitle = 1;
  vgr::TColor TextColor = 0;
  vgr::TColor TextColor2 = 0;
  vgr::TColor GroupTextColor = 0;
  vgr::TColor PaperColor = 0;
  std::uint8_t Frame = 0;
  vgr::TColor FrameColor = 0;
  char Text[128] = {};
  char Text2[128] = {};
  char GroupText[128] = {};
  vgr::HFONT Font = nullptr;
  vgr::HFONT Font2 = nullptr;
  vgr::HFONT GroupFont = nullptr;

  TChartTitle() { SetDefaults(); }
  void SetDefaults();
  bool IsDefault() const;
  void CopyTo(TChartTitle& other) const { other = *this; }
  bool HasText() const;
  // Both 0 without text; else 5 plus each non-empty line's height + 5 by
  // the widest line + 10, a framed opaque title 4 more each way.
  void GetExtent(INT& width, INT& height) const;
};

struct TChartLegend {
  DWORD Position = 1;  // 0 left, 1 right, 2 up, 3 down
  DWORD Style = 7;     // bit 0 check boxes, bit 1 colour boxes, bit 2 columns
  vgr::HFONT Font = nullptr;
  vgr::TColor TextColor = 0;
  vgr::TColor PaperColor = 0;
  std::int32_t FurtherWords[2] = {-1, -1};

  TChartLegend() { SetDefaults(); }
  void SetDefaults();
  bool IsDefault() const;
  void CopyTo(TChartLegend& other) const;
};

struct TAxisStyle {
  DWORD TickStyle = 13;  // bit 0 major, bit 1 minor, bit 2 limit marks, bit 3 long ticks
  DWORD AreaFlags = 1;   // bit 0 transparent area, bit 1 the time axis's second layout
  DWORD Position = 0;
  DWORD Arrange = 0;     // 0 side by side, 1 stacked
  vgr::HFONT ValueFont = nullptr;
  vgr::HFONT LabelFont = nullptr;
  vgr::TColor TextColor = 0;
  vgr::TColor LabelColor = 0;
  vgr::TColor PaperColor = 0;

  TAxisStyle() { SetDefaults(); }
  void SetDefaults();
  bool IsDefault() const;
  void CopyTo(TAxisStyle& other) const { other = *this; }
};

struct TChartGrid {
  std::uint8_t GridOnTop = 0;
  vgr::TColor GridColor = 0;
  DWORD MajorLineStyle = 0;  // 0 full, 1 dash, 2 dot, 3 dash_dot, 4 dash_dot_dot
  std::uint8_t MinorGrid = 0;
  vgr::TColor MinorGridColor = 0;
  DWORD MinorLineStyle = 2;
  vgr::TColor LowLimitColor = 0;
  vgr::TColor HighLimitColor = 0;

  TChartGrid() { SetDefaults(); }
  void SetDefaults();
  bool IsDefault() const;
  void CopyTo(TChartGrid& other) const { other = *this; }
};

struct TValuesWindow {
  std::uint8_t Shown = 1;
  vgr::HFONT Font = nullptr;
  vgr::TColor TextColor = 0;
  vgr::TColor PaperColor = 0;
  vgr::TColor FrameColor = 0;
  char DateMask[256] = {};
  char TimeMask[256] = {};
  INT Decimals = 4;

  TValuesWindow() { SetDefaults(); }
  void SetDefaults();
  bool IsDefault() const;
  void CopyTo(TValuesWindow& other) const { other = *this; }
};

// The cursor flag bit of the browse state.
inline constexpr DWORD kCursorShown = 0x1;
// The cursor pixel of a browse state without cursor.
inline constexpr INT kNoCursorPixel = -5;

struct TBrowseState {
  char Text[128] = {};
  vcom::CRect ValuesRect;
  DWORD CursorFlags = 0;
  double CursorDate = -1.0;
  std::uint8_t FurtherField[16] = {};
  INT CursorPixel = kNoCursorPixel;
  qk_def::CUTC FirstData;
  qk_def::CUTC LastData;

  TBrowseState() { Clear(); }
  void Clear();
};

bool IsSidePosition(DWORD position);
bool IsFarPosition(DWORD position);

}  // namespace vchart
