// The chart model: the whole description of one history chart and its
// live state — display options, title, legend, Y-axis style, time axis,
// grid, values window, the main Y axis and the list of further axes, the
// series with their buffers, the data groups the series are made from,
// and the browse and time-cursor state. The chart views paint from it,
// the viewers' readers fill it and their dialogs edit a copy (CopyTo).
//
// Life: construct, Init (creates the lists), fill the description and the
// groups, ApplyActiveGroup or ReloadGroup, SetBufferSize; Start and Stop
// a live run. Before destruction ClearSeries and the list operations
// release the elements; Done frees the lists, the main axis and the time
// axis's cell table (the destructor runs Done when it was not called).
//
// Ownership: the chart owns its main axis and its three lists. Threads:
// GUI thread only; no locks. Errors: operations on a missing list do
// nothing; value operations by name answer false when no series has the
// name; an active group number of 0 or beyond the count means the first.
#pragma once

#include <cstdint>

#include "qk_net/utc.h"
#include "vchart/axis.h"
#include "vchart/groups.h"
#include "vchart/records.h"
#include "vchart/series.h"
#include "vchart/timeaxis.h"

namespace view {
class CEventHandler;
class CView;
}

namespace vchart {

// Content bits of the chart.
inline constexpr DWORD kContentTitle = 0x1;
inline constexpr DWORD kContentLegend = 0x2;
inline constexpr DWORD kContentToolBar = 0x4;
inline constexpr DWORD kContentScrollBar = 0x8;
inline constexpr DWORD kContentXAxis = 0x10;
inline constexpr DWORD kContentYAxis = 0x20;
inline constexpr DWORD kContentValues = 0x40;
inline constexpr DWORD kContentGrid = 0x80;
inline constexpr DWORD kContentLimits = 0x100;
inline constexpr DWORD kDefaultContent = 177;
inline constexpr DWORD kDefaultAxesRatio = 40;
inline constexpr INT kDefaultBufferSize = 100;
// The last browse command when there was none.
inline constexpr DWORD kNoBrowseCommand = 2000;
// Orientations and clustered-value modes of the options.
inline constexpr DWORD kHorizontal = 0;
inline constexpr DWORD kVertical = 1;
inline constexpr DWORD kClusterExtAvg = 0;
inline constexpr DWORD kClusterExtMid = 1;
inline constexpr DWORD kClusterAvg = 2;
inline constexpr DWORD kClusterMid = 3;
// TextExtent flags: bits 11 or 12 the font's height, bit 10 the width of "W".
inline constexpr DWORD kExtentHeight = 0x1800;
inline constexpr DWORD kExtentWideChar = 0x400;

INT TextExtent(vgr::HFONT font, DWORD high, const char* text, DWORD flags);

class CChart {
 public:
  DWORD FurtherWord = 0;
  std::uint8_t Running = 0;
  DWORD Content = kDefaultContent;
  DWORD ToolContent = 15;
  DWORD AxesRatio = kDefaultAxesRatio;
  DWORD TimeZone = 0;
  TChartOptions Options;
  TChartTitle Title;
  TChartLegend Legend;
  TAxisStyle AxisStyle;
  CTimeAxis TimeAxis;
  TChartGrid Grid;
  TValuesWindow ValuesWindow;
  CAxis* MainAxis = nullptr;
  CAxisList* Axes = nullptr;
  CSeriesList* Series = nullptr;
  CGroupList* Groups = nullptr;
  char ActiveGroupName[64] = {};
  DWORD LastBrowseCommand = kNoBrowseCommand;
  DWORD ActiveGroup = 0;
  INT BufferSize = kDefaultBufferSize;
  DWORD ViewFlags = 0;
  DWORD FurtherWord2 = 0;
  std::uint8_t BrowseMode = 0;
  TBrowseState Browse;
  view::CView* AuxWindow = nullptr;
  qk_def::CUTC Stamp;
  std::uint8_t BlinkState = 0;
  // The views' shared state: the data-state set (bit 0 the buffered
  // samples need reloading), the plot's extent along time, and the
  // handler that receives the chart's notifications (not owned).
  DWORD DataState = 0;
  INT PlotExtent = 100;
  view::CEventHandler* Owner = nullptr;

  CChart();
  virtual ~CChart();
  CChart(const CChart&) = delete;
  CChart& operator=(const CChart&) = delete;

  virtual void Done();
  virtual void SetDefaults();
  virtual bool IsDefault() const;
  virtual void CopyTo(CChart& other) const;
  virtual void ClearSeries();
  virtual void ActivateGroup(bool keep);
  virtual void ReloadGroup();
  virtual void MergeGroup();
  virtual void StoreGroup();
  virtual void BindSeriesToAxes();
  virtual void UnbindSeries();
  virtual void ResetAutoRanges();
  virtual bool CollectAutoRanges(double from, double to);
  virtual void Start();
  virtual void Stop();
  virtual void ApplyActiveGroup();
  virtual bool AppendValue(const char* name, double date, double value);
  virtual bool PrependValue(const char* name, double date, double value);

  void Init();
  void SetMainAxis(CAxis* axis);
  // The views of the visible Y axes (the main axis's and the list's)
  // enabled again and shown.
  void ShowAxisViews();
  void SetBufferSize(INT n);
  void ResizeBuffers(INT n);
  void LayoutAxes(INT length, bool invert);
  void ApplyAutoRanges(DWORD flags, INT length, bool invert);
  void SetCursor(double date);
  INT OffsetPos(INT offset, INT position) const;
  // The zone offset (vchtool::GetZoneBias) of the chart's zone at a date.
  double ZoneBias(double jd) const;
  INT TimeLabelLines() const;
  INT TimeAxisHeight() const;
  INT TimeAxisWidth() const;
  void UpdateCursorValues(bool interpolate);
  void CursorValuesAt(INT pixel);
  void TakeCursorSample(CSeries& series, const TSample& sample);

 private:
  // The clustered-values mode's value and pixel of a sample.
  double ModeValue(const TSample& s) const;
  INT ModePixel(const CSeries& series, const TSample& s) const;
  INT AxisOffset(const CSeries& series) const;
  bool done_ = false;
};

}  // namespace vchart
