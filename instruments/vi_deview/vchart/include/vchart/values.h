// The values at the browse cursor: the cursor tooltip, a framed note for
// one series (date, time, axis, series and value) placed near the mouse by
// its caller, and the values window "Hodnoty", whose values view lists the
// cursor's date and time and, grouped by Y axis, every visible series with
// its value and units. Also the series mark both draw: a triangle pointing
// right, filled, marked or outlined by the series' cursor state.
//
// Texts use the chart's values-window description (font, colours, masks,
// decimals); dates are local by the chart's zone; a cursor date of -1 is
// no cursor.
//
// Ownership: the views point to their chart and series without owning
// them; the values view owns its entry list (Done frees it), the window
// owns the values view and its scroller as children and lives until its
// receiver ends it after command 2101. Threads: GUI thread only. Errors:
// none; texts are cut at their capacities.
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "vchart/entries.h"
#include "views/vscroll.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace vchart {

// The window's close command, and the window style the values window takes.
inline constexpr DWORD kCmdCloseWindow = 33;
inline constexpr std::uint32_t kValuesWindowStyle = 119;

// The mark of a series at (x, y): its left side at x, its tip at (x + 9, y).
void PaintSeriesMark(INT x, INT y, INT cursorState, vgr::TColor colour);
// The series' cursor value as the values window shows it: by the series'
// mask when it has one, else in fixed point with the window's decimals.
void FormatCursorValue(const CChart& chart, const CSeries& series, DWORD high, char* text);

class CCursorTip : public view::CView {
 public:
  CCursorTip();
  void Init(const view::TRect& rect, CChart* chart, CSeries* series, double date);
  // False, and nothing done, for the same series at the same x; else the
  // texts anew and the size; true when there is a value to show.
  bool Update(const view::TRect& rect, CSeries* series, double date);
  void PaintView() override;

  char DateLine[64] = {};
  char TimeLine[64] = {};
  char AxisLine[64] = {};
  char SeriesText[64] = {};
  char ValueLine[64] = {};
  CSeries* Series = nullptr;
  CChart* Chart = nullptr;
  vgr::TColor Colour = 0;

 private:
  void BuildTexts(double date);
  void Size(INT& w, INT& h) const;
};

struct TValuesEntry final : vlist::CListElem {
  INT Kind = 0;
  char Text[128] = {};
  char Value[32] = {};
  vgr::TColor Colour = 0;
  CSeries* Series = nullptr;
  CAxis* Axis = nullptr;
};

class CValuesView : public view::CView {
 public:
  CValuesView();
  void Init(const view::TRect& rect, CChart* chart, double date);
  void Done() override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  virtual void InvalidateValues();

  void Update(const view::TRect& rect, double date);
  void BuildEntries(double date);
  void Measure();

  CChart* Chart = nullptr;
  CEntryList<TValuesEntry> Entries;
  INT NameRight = 0;
  INT ValueRight = 0;
  INT AreaW = 0, AreaH = 0;
  // The measured size.
  INT MeasuredW = 0, MeasuredH = 0;
};

class CValuesWindow : public vwin::CWindow {
 public:
  static CValuesWindow* Open(view::CNodeView* owner, INT x, INT y, INT w, INT h, const char* group, DWORD length,
                             CChart* chart, view::CView* receiver);
  void Init(INT x, INT y, INT w, INT h, const char* group, DWORD length, CChart* chart, double date,
            view::CView* receiver);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void Update(double date);

  CChart* Chart = nullptr;
  CValuesView* Values = nullptr;
  view::CScroller* Scroller = nullptr;
  view::CView* Receiver = nullptr;

 private:
  view::TRect ClientArea();
};

}  // namespace vchart
