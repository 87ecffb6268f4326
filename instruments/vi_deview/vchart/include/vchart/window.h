// The chart window: the top container of a viewer's chart. An optional
// tool box along the top edge (data group choice, time settings and
// browse mode, axes arrangement, print) and below it a splitter holding
// the chart panel and the legend, side by side (legend left or right) or
// one above the other (legend up or down), with a 6-pixel bar between
// them (none while printing). The window answers the tool and cursor
// commands and turns a browsing answer of 2 (history needed) into
// RequestData, which a viewer overrides to load history; DataArrived then
// replays the pending command.
//
// The legend keeps its size when the window is resized: the splitter's
// bar follows from the legend's saved width (side by side) or height
// (above or below): for the legend second, bar = length - legend - bar
// thickness; for the legend first, bar = legend. A window made for
// printing (printing state set before Init) has neither the gap nor the
// tool box.
//
// Ownership: the window points to its chart without owning it and owns
// the splitter, the tool box, the panel, the legend and its eight tool
// icons (Done frees them). Threads: GUI thread only. Errors: operations
// without a panel or chart do nothing and answer their neutral value (0,
// false, 2 for the title position, 1 for browsing).
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "vchart/legend.h"
#include "vchart/panel.h"
#include "views/vcont.h"
#include "views/vsplit.h"
#include "views/vtool.h"

namespace vchart {

// The window's tool commands.
inline constexpr DWORD kCmdTimeSettings = 2023;
inline constexpr DWORD kCmdBrowseMode = 2024;
inline constexpr DWORD kCmdAxesArrangement = 2025;
inline constexpr DWORD kCmdPrint = 2026;
// The pending command after a layout that needs data.
inline constexpr DWORD kCmdRelayoutData = 2018;
// Bits of the tool set (CChart::ToolContent).
inline constexpr DWORD kToolGroups = 0x1;
inline constexpr DWORD kToolTime = 0x2;
inline constexpr DWORD kToolAxes = 0x4;
inline constexpr DWORD kToolPrint = 0x8;
// The icons of the window's tools (resource numbers), in the order time
// settings, browse mode, one plot per axis, one common plot.
inline constexpr DWORD kToolIcons = 3831;
inline constexpr INT kToolIconCount = 4;
// The splitter bar, and the panel's share of the splitter.
inline constexpr INT kSplitterBar = 6;
inline constexpr double kPanelShare = 0.8;
// Legend positions.
inline constexpr DWORD kLegendLeft = 0;
inline constexpr DWORD kLegendRight = 1;
inline constexpr DWORD kLegendUp = 2;
inline constexpr DWORD kLegendDown = 3;

// The tool box of the chart window and the viewer dialogs: the
// framework's tool box with a raised frame; nothing while printed.
class CChartToolBox : public vtool::CToolBox {
 public:
  void PaintView() override;
};

class CChartWindow;

// A press on the bar drags a grey ghost of it (the pane holds the mouse
// in a loop of its own) between the two drag limits; the release moves
// the bar there.
class CChartSplitter : public vsplit::CSplitterPane {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintBar(const view::TRect& bar) override;
  void SetDragLimits(INT first, INT second);
  // Shows the legend or not by the chart's content and gives the panel the
  // room of a hidden legend.
  void UpdateVisibility();
  // The bar position that gives the legend its size.
  void SetLegendSize(INT size);
  bool LegendFirst() const;

  CChart* Chart = nullptr;
  CChartWindow* Window = nullptr;
  // While a window shown in the instrument's place stands over the pane
  // (vchtool::FirstMarkedChildHasState) the bar stays where it is; when
  // it goes, the bar and the length of that moment come back.
  bool Frozen = false;
  INT FrozenBar = 0;
  INT FrozenLength = 0;
  INT DragLimits[2] = {0, 0};
};

class CChartWindow : public view::CNodeView {
 public:
  CChartWindow();

  void Init(const view::TRect& rect, CChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;

  virtual void InitToolBox();
  virtual void UpdateToolState() {}
  virtual void StartRun();
  virtual INT ScrollToTime(double date, bool downwards);
  virtual void SetCursorShown(bool shown);
  virtual INT DataArrived(INT result, bool recursing);
  // Loads history for the pending command; the window itself has none.
  virtual INT RequestData() { return kBrowseNothing; }
  // Whether the time cursor takes the mouse now: its hover shape and its
  // drag (a window whose owner is reading refuses, and the owner's own
  // handling gets the mouse).
  virtual bool TakesCursorMouse() { return true; }
  // Forwarded to the panel (nothing without one; getters answer the
  // neutral value).
  void SetScrollReceiver(view::CView* view);
  void AxesChanged();
  void LayoutAxes();
  // The panel's and the legend's appearance after a change of colours or
  // fonts.
  void UpdateAppearance();
  CLabelView* ShowLabel(DWORD length, const char* text);
  void HideLabel(CLabelView*& label);
  void HideCursorLine();
  void ShowCursorLine();
  void InvalidateTimeAxis();
  void InvalidateYAxes();
  void InvalidateTitle();
  void InvalidatePlotArea();
  void InvalidatePlot(INT index);
  void InvalidateLegend();
  void UpdateTitle();
  void RelayoutWithTimeAxis();
  void ToggleBlink();
  void SetOrientation(DWORD orientation);
  void ToggleOrientation();
  DWORD GetTimeDisplayMode() const;
  // Without a panel the mode is only stored in the chart.
  void SetTimeDisplayMode(DWORD mode);
  DWORD GetAxesArrangement() const;
  bool SetAxesArrangement(DWORD value);
  void ToggleAxesArrangement();
  void SetGroupText(DWORD length, const char* text);
  // The name of the active group, or of the group of a one-based number;
  // an empty text when there is none.
  void GetActiveGroupName(DWORD high, char* buffer) const;
  void GetGroupName(DWORD number, DWORD high, char* buffer) const;
  bool GetItemColor(DWORD group, const char* name, INT index, std::int32_t& colour);
  bool GetItemLineWidth(DWORD group, const char* name, INT index, INT& width);
  bool GetItemAxisName(DWORD group, const char* name, INT index, DWORD high, char* buffer);
  // A colour stored for the active group repaints the legend too.
  bool SetItemColor(DWORD group, const char* name, INT index, std::int32_t colour);
  bool SetItemLineWidth(DWORD group, const char* name, INT index, INT width);
  bool SetItemAxis(DWORD group, const char* name, INT index, DWORD axisIndex);
  void ShowYAxes(bool shown);
  void SetAxisVisible(CAxis* axis, bool visible);
  void RelayoutYAxes();
  void SyncAxisViews();
  void SetYAxesPosition(DWORD position);
  void ToggleYAxesPosition();
  void ShowTimeAxis(bool shown);
  void SetTimeAxisPosition(DWORD position);
  void ToggleTimeAxisPosition();
  virtual void ResetTimeWindow();
  void SetTimeInterval(double seconds, INT gridCount);
  void ShowTitle(bool shown);
  void SetTitlePosition(DWORD position);
  void ShowScrollBar(bool shown);
  // The plot area's sample positions: times only, or values, minima and
  // maxima.
  void UpdateTimePositions();
  void UpdateValuePositions();
  void SetDataRange(double first, DWORD firstCount, double last, DWORD lastCount);
  void InitPendingTime();
  void InvalidateNewData();
  void ClearPendingTime();
  void ShiftTime(double seconds);
  void ScrollSteps(INT count);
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
  virtual void OpenValuesWindow();
  void UpdateValuesWindow();
  // The element-text forms of the entry operations: "name[index]" (index
  // 0 without brackets); 0 (false) for a malformed text.
  bool GetItemColorOf(DWORD group, const char* element, std::int32_t& colour);
  bool GetItemLineWidthOf(DWORD group, const char* element, INT& width);
  bool GetItemAxisNameOf(DWORD group, const char* element, DWORD high, char* buffer);
  bool SetItemColorOf(DWORD group, const char* element, std::int32_t colour);
  bool SetItemLineWidthOf(DWORD group, const char* element, INT width);
  bool SetItemAxisOf(DWORD group, const char* element, DWORD axisIndex);
  bool IsYAxesShown() const;
  bool IsTimeAxisShown() const;
  bool IsTitleShown() const;
  bool IsScrollBarShown() const;
  DWORD GetChartType() const;
  bool SetChartType(DWORD type);
  DWORD GetTitlePosition() const;
  DWORD GetActiveGroup() const;
  DWORD GetGroupCount() const;
  void SetActiveGroup(DWORD number);
  virtual void GroupChanged();
  bool IsLegendShown() const;
  void ShowLegend(bool shown);
  bool IsToolBarShown() const;
  void ShowToolBar(bool shown);
  void SaveLegendSize();
  void UpdateScrollBar();

  CChart* Chart = nullptr;
  CChartSplitter* Splitter = nullptr;
  CChartToolBox* ToolBox = nullptr;
  CChartPanel* Panel = nullptr;
  CLegendPane* Legend = nullptr;
  double PanelShare = kPanelShare;
  INT SplitterGap = kSplitterBar;
  vcont::CComboBox* GroupBox = nullptr;
  vgr::TIcon Icons[kToolIconCount] = {};
  vgr::TIcon GrayIcons[kToolIconCount] = {};

 private:
  INT Browse(INT (CChartPanel::*op)(), bool keepAnswer);
  // The panel's entry operation for an element text.
  template <class F>
  bool OnElement(const char* element, F f);
  void PlaceSplitter();
  vcont::CStaticText* groupText_ = nullptr;
};

}  // namespace vchart
