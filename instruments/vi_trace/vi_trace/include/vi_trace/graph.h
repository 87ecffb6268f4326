// The graph of the trend, CTrendGraph: a child view that draws the series
// from the trend's sample buffers, the grid and the cursor line. A full
// paint fills the view and draws every series; the incremental paint that
// follows a sample (Refresh) erases the old segments in the background
// colour and draws the new ones column by column, without clearing the
// view, and leaves the same pixels a full paint would (the segments it
// erases are those the previous paint drew, kept, or walked again from the
// moved buffers when that paint is not known). When more samples
// than columns fall into the view, each column takes one line and one
// vertical line from the column's minimum to its maximum.
//
// Scaling (W, H the view's size, N the shortest series length): buffer
// position s + 1 is drawn at column trunc(s * (W - 1) / (N - 1)), so
// position 1 stands at column 0 and position N at W - 1; a value v at row
// H - trunc((H + 1) / span * (v - from)), so the range's bottom lands on
// row H and its top on row -1, both just outside the view.
//
// Ownership: the graph never owns the buffers it draws (the trend's
// items do); it owns its registrations and paint records. Threads: the
// GUI thread. Errors: none; an index out of range is ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vview.h"

namespace vi_trace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CTrend;

// The shortest length of no series.
inline constexpr DWORD kNoLength = 0xFFFFFFFF;

// One registered series, until the paint records are built.
class CGraphSerie : public vlist::CListElem {
 public:
  double* Buffer = nullptr;
  DWORD Color = 0;
  double From = 0;
  double To = 100;
};

// The paint record of one series.
struct TSerieState {
  double* Buffer = nullptr;
  BYTE Hidden = 0;
  DWORD Color = 0;
  double From = 0, To = 100, Span = 100;
  double Previous = 0, Current = 0, Middle = 0;
  double Minimum = 0, Maximum = 0;
};

class CTrendGraph : public view::CView {
 public:
  CTrendGraph();
  ~CTrendGraph() override;

  vlist::CList Registrations;
  TSerieState* States = nullptr;
  DWORD Count = 0;
  DWORD Shortest = kNoLength;
  INT HGrid = 9;
  INT VGrid = 9;
  BYTE ShowGrid = 1;
  BYTE AdjustGrid = 0;
  BYTE FullRepaint = 1;
  DWORD Background = 0x7F7F7F;
  DWORD HGridColor = 0x7F7F7F;
  DWORD VGridColor = 0x7F7F7F;
  CTrend* Trend = nullptr;

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void NewRect(const view::TRect& rect) override;

  void AddSerie(double* buffer, double from, double to, DWORD length, DWORD color);
  void BuildSeries();
  void ClearSeries();
  void ShowSerie(DWORD index);
  void HideSerie(DWORD index);
  // Paints the newest sample at once (the incremental paint), or
  // invalidates the view when no graphics context can be had.
  void Refresh();
  // The column of buffer position s + 1 and the row of a value.
  INT Column(DWORD s) const;
  INT Row(const TSerieState& serie, double value) const;

  // The parts of PaintView.
  void PaintGraph();
  void PaintIncrement();
  // The grid, whole or between two columns (a < column <= b, and column
  // 0 too when a is below 0).
  void PaintGrid(bool whole, INT a, INT b);
  // The three-line cursor in exclusive-or (drawing it twice removes it).
  void PaintCursor();

 private:
  DWORD Length() const { return Shortest == kNoLength ? 0 : Shortest; }
  bool Adjusted() const;
  void ResetExtremes();
  void Take(TSerieState& serie, double value);
  // Each visible series' buffer position as its current value, taken into
  // the column's extremes when asked.
  void Gather(DWORD position, bool take);
  // Each visible series' segment of a column step in its colour; then its
  // extremes start again and its current value becomes the previous one.
  void DrawStep(INT x1, INT x2, bool same);
  // The line of a segment and, for several samples in the column, the
  // vertical line between the extremes.
  void Segment(const TSerieState& serie, INT x1, INT x2, double to, bool same);
  // A segment on the screen, as the incremental paint erases it.
  struct TSegment {
    INT X1, X2, Y1, Y2;
    bool Same;
    INT YMin, YMax;
  };
  std::vector<TSegment> old_;
  // The segments the last paint drew, step by step (each visible series
  // in turn); valid until the series, their visibility or the size change.
  std::vector<TSegment> drawn_;
  bool drawnValid_ = false;
  // old_ from the moved buffers, walked as the previous full walk drew it.
  void WalkOld();
};

}  // namespace vi_trace
