// The legend of a chart: the series grouped by Y axis (a heading per axis,
// one line per series with an optional visibility check box, an optional
// colour box and the series' description), in one column or in several
// when the place is too low; a click on a check box shows or hides the
// series (command 2021 to the receiver). The legend pane puts the legend
// into a framework scroller.
//
// Ownership: the views point to their chart and receiver without owning
// them; the legend owns its entry list (Done frees it), the pane owns the
// legend and the scroller as its children. Threads: GUI thread only.
// Errors: none; texts are cut at 127 characters.
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "vchart/entries.h"
#include "views/vscroll.h"
#include "views/vview.h"

namespace vchart {

// Legend style bits.
inline constexpr DWORD kLegendChecks = 0x1;
inline constexpr DWORD kLegendColours = 0x2;
inline constexpr DWORD kLegendColumns = 0x4;

struct TLegendEntry final : vlist::CListElem {
  INT Kind = 0;
  INT X = 0, Y = 0;
  vgr::TColor Colour = 0;
  CSeries* Series = nullptr;
  char Text[128] = {};
};

class CLegendView : public view::CNodeView {
 public:
  void Init(const view::TRect& rect, view::CView* receiver, CChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  virtual void Rebuild() { BuildEntries(); }
  virtual void LegendHook() {}
  virtual void RebuildAndRepaint();

  void BuildEntries();
  void Measure(INT& width, INT& height);
  void NaturalSize(INT& width, INT& height);
  bool HitTest(INT x, INT y, TLegendEntry*& entry);
  void GetNaturalRect(view::TRect& rect);

  view::CView* Receiver = nullptr;
  CChart* Chart = nullptr;
  CEntryList<TLegendEntry> Entries;
  view::CView* Container = nullptr;

 private:
  struct TMetrics;
  TMetrics Metrics() const;
};

class CLegendPane : public view::CNodeView {
 public:
  void Init(const view::TRect& rect, view::CView* receiver, CChart* chart);
  // Ends and frees the legend and the scroller.
  void Done() override;
  void NewRect(const view::TRect& rect) override;
  virtual void Rebuild();
  virtual void LegendHook() {
    if (Legend != nullptr) Legend->LegendHook();
  }
  virtual void RebuildAndRepaint() {
    if (Legend != nullptr) Legend->RebuildAndRepaint();
  }
  void NaturalRect(view::TRect& rect);

  view::CView* Receiver = nullptr;
  CLegendView* Legend = nullptr;
  view::CScroller* Scroller = nullptr;

 private:
  void Fit();
};

}  // namespace vchart
