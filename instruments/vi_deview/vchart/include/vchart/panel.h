// The chart panel: the whole face of a chart (title, Y axes pane, time
// axis, time scroll bar and plot area) laid out by the chart's content,
// orientation and positions, with the time cursor's browsing operations
// and the setters the viewers' procedures use.
//
// Layout of a horizontal chart (W x H, S the scroll bar's thickness, t the
// title's height + 5 when shown): the Y axes pane Yw wide (what the axes
// need, capped at W x axes_ratio / 100 when the ratio is not 0) on the
// left or right from y = t (below the time axis when that is on top); the
// time axis Th high under the plot (or on top, y = t); the scroll bar
// always at the bottom edge; the plot area beside the pane. A vertical
// chart mirrors it: the pane is a strip at the top or bottom, the time
// axis and the scroll bar vertical strips on the left or right.
//
// Browsing operations answer 0 (done), 1 (nothing to do: the history has
// no more data that way) or 2 (history needed: the command is stored as
// the chart's pending command, CChart::LastBrowseCommand, and browse bit
// kBrowseRequestPending set; the owner loads history and replays it).
//
// A resize that shrinks the extent along time, or changes it while
// samples are merged, sets the chart's needs-data bit and, from the
// outermost container only, sends the owner command 2102 once.
//
// Ownership: the panel points to its chart without owning it and owns its
// child views. Threads: GUI thread only; the plot area's cursor drag is a
// nested loop during which no other chart operation runs. Errors: none;
// absent parts are skipped, a panel without chart does nothing (getters
// answer 0, the title position 2).
#pragma once

#include <cstdint>

#include "vchart/axespane.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "vchart/label.h"
#include "vchart/plotarea.h"
#include "vchart/timeaxisview.h"
#include "vchart/timescroll.h"
#include "vchart/title.h"
#include "views/vcont.h"

namespace vchart {

// Answers of the browsing operations.
inline constexpr INT kBrowseDone = 0;
inline constexpr INT kBrowseNothing = 1;
inline constexpr INT kBrowseNeedsData = 2;
// The pending time when unset.
inline constexpr double kNoPendingTime = -1.0;
// Room under the title.
inline constexpr INT kPanelTitleGap = 5;

class CChartPanel : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;

  void SetScrollReceiver(view::CView* view);
  void AxesChanged();
  void LayoutAxes();
  void ResetView();
  void SetCursorShown(bool shown);
  void HideCursorLine();
  void ShowCursorLine();
  void SetDataRange(double first, DWORD firstCount, double last, DWORD lastCount);
  void InitPendingTime();
  void InvalidateNewData();
  void ClearPendingTime() { PendingTime = kNoPendingTime; }
  bool AutoRange();
  void ShiftTime(double seconds);
  void ScrollSteps(INT count);
  void InvalidateTimeAxis();
  void InvalidateYAxes();
  void InvalidateTitle();
  void InvalidatePlotArea();
  void InvalidatePlot(INT index);
  INT CanBrowse() const { return 1; }
  INT CursorToFirst();
  INT CursorToLast();
  INT CursorPrev();
  INT CursorNext();
  INT PageBack();
  INT ScrollBack();
  INT PageForward();
  INT ScrollForward();
  INT JumpBack();
  INT JumpForward();
  bool IsTitleShown() const;
  DWORD GetTitlePosition() const;
  void ShowTitle(bool shown);
  void ShowScrollBar(bool shown);
  void ShowTimeAxis(bool shown);
  void ShowYAxes(bool shown);
  DWORD GetAxesArrangement() const;
  bool SetAxesArrangement(DWORD value);
  void ToggleAxesArrangement();
  void SetGroupText(DWORD length, const char* text);
  void UpdateTitle();
  void GroupChanged();
  void SetActiveGroup(DWORD number);
  void ToggleBlink();
  bool SetChartType(DWORD type);
  void ResetTimeWindow();
  void SetTimeInterval(double seconds, INT gridCount);
  void SetYAxesPosition(DWORD position);
  void SetTimeAxisPosition(DWORD position);
  void SetOrientation(DWORD orientation);
  void ToggleOrientation();

  void UpdateAppearance();
  // A label centred in the first plot view (null without one); HideLabel
  // ends it and clears the reference.
  CLabelView* ShowLabel(DWORD length, const char* text);
  void HideLabel(CLabelView*& label);
  // The values window at the cursor: opened at its saved place (at the
  // panel's when it has none) with the given owner and group text, told
  // the cursor time, closed with its place saved into the chart.
  void OpenValuesWindow(view::CView* owner, DWORD length, const char* text);
  void UpdateValuesWindow();
  void CloseValuesWindow();
  // Closes the values window and opens it again at its place (a change of
  // the series it lists).
  void ReopenValuesWindow();
  void SetAxisVisible(CAxis* axis, bool visible);
  void RelayoutYAxes();
  void SyncAxisViews();
  DWORD GetTimeDisplayMode() const;
  void SetTimeDisplayMode(DWORD mode);
  // The entries of the data groups by one-based group number, name and
  // array index; FALSE when there is no such entry (or axis).
  bool GetItemColor(DWORD group, const char* name, INT index, std::int32_t& colour);
  bool GetItemLineWidth(DWORD group, const char* name, INT index, INT& width);
  bool GetItemAxisName(DWORD group, const char* name, INT index, DWORD high, char* buffer);
  bool SetItemColor(DWORD group, const char* name, INT index, std::int32_t colour);
  bool SetItemLineWidth(DWORD group, const char* name, INT index, INT width);
  bool SetItemAxis(DWORD group, const char* name, INT index, DWORD axisIndex);
  void ToggleYAxesPosition();
  void ToggleTimeAxisPosition();
  void RelayoutWithTimeAxis();
  void SetTitlePosition(DWORD position);

  // Re-places every part by the layout rules (NewRect of the own rectangle).
  void Relayout();

  CChart* Chart = nullptr;
  CChartTitleView* Title = nullptr;
  CAxesPane* YAxes = nullptr;
  CTimeAxisView* TimeAxis = nullptr;
  CPlotArea* PlotArea = nullptr;
  CTimeScrollBar* ScrollBar = nullptr;
  double PendingTime = kNoPendingTime;

 private:
  INT Request(DWORD command);
  void Refresh(double cursor, bool windowMoved);
  void MoveWindow(double start);
  bool Vertical() const;
  bool Outermost() const;
  view::CView* ScrollReceiver();
  template <class V>
  void Dispose(V*& view);
  CGroupItem* Item(DWORD group, const char* name, INT index);
  CSeries* ActiveSeries(DWORD group, const char* name, INT index);
  // Stores into an entry and, for the active group, its series.
  template <class F>
  bool SetEntry(DWORD group, const char* name, INT index, F store);
  view::CView* receiver_ = nullptr;
};

// Runs the browsing operation of a cursor command (2006 to 2017) on a
// panel or a window; FALSE for any other code.
template <class T>
bool RunCursorCommand(T& target, DWORD code) {
  switch (code) {
    case kCmdStepBack:
    case kCmdStepBackHeld: target.CursorPrev(); return true;
    case kCmdStepOn:
    case kCmdStepOnHeld: target.CursorNext(); return true;
    case kCmdPageBack: target.PageBack(); return true;
    case kCmdPageOn: target.PageForward(); return true;
    case kCmdJumpBack: target.JumpBack(); return true;
    case kCmdJumpOn: target.JumpForward(); return true;
    case kCmdToBeginning: target.CursorToFirst(); return true;
    case kCmdToEnd: target.CursorToLast(); return true;
    case kCmdPageBackHeld: target.ScrollBack(); return true;
    case kCmdPageOnHeld: target.ScrollForward(); return true;
    default: return false;
  }
}

}  // namespace vchart
