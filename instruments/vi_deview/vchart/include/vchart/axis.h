// The Y axes of a chart: the axis description, the mapping of values to
// pixel positions (linear, or by decades on a logarithmic axis), the
// automatic range with its rounding and increments, the label room for the
// layout, the axis caption, and the list of a chart's further axes.
//
// A position is turned into a pixel by the chart (CChart::OffsetPos).
//
// Ownership: an axis owns neither its series (the chain's head is the
// chart's) nor, until ReleaseViews or ForgetViews, more than the pointer
// to its view, which the chart views create; ReleaseViews ends and frees
// the views. The list owns its axes (CopyTo and Clear free them).
// Threads: GUI thread only. Errors: none; equal range ends give the whole
// length as scale, a value that is not a number maps to the axis' bottom.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vgr.h"

namespace view {
class CView;
}

namespace vchart {

class CSeries;
struct TAxisStyle;

using qk::DWORD;
using qk::INT;

// Axis flag bits.
inline constexpr DWORD kAxisAutoRange = 0x2;
// AutoRange flag bits.
inline constexpr DWORD kRangeLow = 0x1;         // the lower end follows the data
inline constexpr DWORD kRangeHigh = 0x2;        // the upper end follows the data
inline constexpr DWORD kRangeMajor = 0x4;       // the major increment is computed
inline constexpr DWORD kRangeMinor = 0x8;       // the minor increment is computed
inline constexpr DWORD kRangeTens = 0x40000000; // tens from zero (linear), decades 0 to 2 (log)
inline constexpr DWORD kRangeNoCap = 0x80000000;  // with kRangeTens: no cap of 100
// Scale types.
inline constexpr INT kScaleLinear = 0;
inline constexpr INT kScaleLog = 1;
// Directions of MeasureLabels.
inline constexpr INT kAxisAcross = 1;  // across a horizontal axis
// The event class and codes the axis views receive.
inline constexpr DWORD kAxisViewEvent = 4096;
inline constexpr DWORD kAxisViewShow = 2001;
inline constexpr DWORD kAxisViewHide = 2002;

class CAxis : public vlist::CListElem {
 public:
  DWORD Flags = 1;
  CSeries* FirstSeries = nullptr;
  view::CView* View = nullptr;
  std::uint8_t Visible = 1;
  char Name[32] = {};
  char Label[128] = {};
  char Units[32] = {};
  double RangeFrom = 0.0;
  double RangeTo = 100.0;
  double LowLimit = 25.0;
  double HighLimit = 75.0;
  INT RangeConstants[4] = {-1, -1, -1, -1};  // range from, range to, low limit, high limit
  INT Decimals = 2;
  INT DecimalsConstant = -1;
  INT ScaleType = kScaleLinear;
  double MajorIncrement = 10.0;
  double MinorIncrement = 1.0;
  INT IncrementConstants[2] = {-1, -1};
  double FurtherReal = 1.0;
  INT Magnitude = 1;
  double Scale = 1.0;
  std::int32_t Offset = 0;
  double DataMinimum = 0.0;
  double DataMaximum = 0.0;

  CAxis();
  virtual ~CAxis() = default;
  virtual void SetDefaults();
  virtual void CopyTo(CAxis& other) const;
  virtual bool IsDefault() const;

  INT ValueToPos(double value) const;
  void Layout(INT length, bool invert);
  void AutoRange(double dataMin, double dataMax, DWORD flags, INT length, bool invert);
  bool MeasureLabels(const TAxisStyle* style, INT direction, INT& room) const;
  void GetCaption(INT number, DWORD high, char* text) const;
  // The collected data range holds values (ResetAutoRanges leaves it
  // inverted at the extreme reals).
  bool HasDataRange() const;
  void ResetDataRange();
};

inline CAxis* AxisOf(vlist::CListElem* e) { return static_cast<CAxis*>(e); }
bool IsLogAxis(const CAxis* axis);
INT TickLength(const TAxisStyle* style);
// The element at a zero-based position; false and null beyond the count.
bool GetListItem(vlist::CList& list, DWORD position, vlist::CListElem*& out);

class CAxisList : public vlist::CList {
 public:
  TAxisStyle* Style = nullptr;
  INT ReservedRoom = 0;

  ~CAxisList() override;
  virtual void CopyPairwise(CAxisList& other);
  virtual void CopyTo(CAxisList& other);
  virtual bool IsDefault();

  void SetStyle(TAxisStyle* style) { Style = style; }
  // Frees every axis.
  void Clear();
  DWORD CountVisible();
  bool FirstVisible(CAxis*& out);
  bool NextVisible(CAxis*& out);
  bool LastVisible(CAxis*& out);
  bool FindAxis(const char* name, CAxis*& out);
  CAxis* FindByName(const char* name);
  bool Contains(const char* name);
  INT IndexOfAxis(const char* name);
  std::int32_t OffsetOf(INT i);
  double MaxDecades();
  void LayoutAll(INT length, bool invert);
  void ApplyAutoRanges(DWORD flags, INT length, bool invert);
  void ResetAutoRanges();
  INT MeasureAll(const TAxisStyle* style, INT direction);
  INT ReserveRoom(const TAxisStyle* style, INT direction, INT length, INT ratio);
  void CaptionOfCurrent(DWORD high, char* text);
  void CaptionOf(const CAxis* axis, DWORD high, char* text);
  // The views of the visible axes that have one. Side by side each takes
  // (x, y, width, length) and x moves on by its width; stacked the length
  // is parted among all axes, 2 pixels apart, the last taking the rest.
  void PlaceViews(INT x, INT y, INT width, INT length, bool stacked);
  void MoveViews(INT dx, INT dy);
  // Every view is enabled again and shown.
  void RepaintViews();
  // view invalidates the rectangle of every axis view.
  void InvalidateViews(view::CView* view);
  void ViewsRect(vcom::CRect& rect);
  // x (horizontal) or y, width or height of the view of the n-th visible
  // axis with a view from 1 (the last when fewer); 0 when none.
  INT ViewPos(INT n, bool horizontal);
  INT ViewSize(INT n, bool horizontal);
  // Events of class kAxisViewEvent to every view: 2001 shown, 2002 hidden.
  void SendShowEvent(bool show);
  void SendEvent2003();
  void SendEvent2004();
  // Every axis ends and frees its view and forgets it; every axis forgets
  // its view.
  void ReleaseViews();
  void ForgetViews();

 private:
  void SendViewEvent(DWORD code);
  view::CView* NthView(INT n);
};

}  // namespace vchart
