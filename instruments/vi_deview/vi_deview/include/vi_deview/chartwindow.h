// The data viewer's chart window: the chart library's window specialised
// for the viewer. Values of the viewer's reads become samples of the
// series buffers with their pixel positions; the user's commands go on to
// the viewer instead of being acted on here; the group combo box follows
// the active group; a changed time window empties the buffers and asks the
// viewer to read the window again. The viewer loads its history itself,
// so a data request of the base only clears the pending bit.
//
// Ownership: the viewer creates the window in its rectangle when it enters
// chart mode or starts in it and destroys it when it leaves; the window
// points to the viewer's chart model and the viewer without owning them;
// the group combo box belongs to the tool box (valid while it exists).
// Threads: GUI thread only. Errors: a value of an unknown element or of a
// type that is not drawn is taken without effect; a live value answers
// false then.
#pragma once

#include <cstdint>

#include "qk_data/merger.h"
#include "vchart/window.h"
#include "vi_deviewdl/series.h"

namespace vi_deview {

using qk::DWORD;
using qk::INT;

class CViewer;

// The value kinds of AddValue's flag: a history sample, or the live value.
inline constexpr std::uint8_t kAddHistory = 0;
// The direction of a backward read, whose samples go before the first.
inline constexpr DWORD kReadBackward = 2;
// The legend's share of the splitter at the start of a run: a tenth.
inline constexpr INT kLegendTenths = 10;

// Bits of the viewer's tool content set (CChart::ToolContent).
inline constexpr DWORD tcChangeGroup = 1u << 0;
inline constexpr DWORD tcChangeMode = 1u << 1;
inline constexpr DWORD tcBrowse = 1u << 2;
inline constexpr DWORD tcAxesArrange = 1u << 3;
inline constexpr DWORD tcPrint = 1u << 4;
inline constexpr DWORD tcSettings = 1u << 5;
inline constexpr DWORD tcEditLook = 1u << 6;
inline constexpr DWORD tcEditTimeAxis = 1u << 7;
inline constexpr DWORD tcEditYAxes = 1u << 8;
inline constexpr DWORD tcEditGroups = 1u << 9;
inline constexpr DWORD tcEditGrid = 1u << 10;
inline constexpr DWORD tcEditTitle = 1u << 11;
inline constexpr DWORD tcEditLegend = 1u << 12;
inline constexpr DWORD tcEditValues = 1u << 13;
inline constexpr DWORD tcEditPrintPage = 1u << 14;
// The settings dialog of a mode is offered when any bit of its mask is set.
inline constexpr DWORD kChartSettingsMask = 0x7FC0;
inline constexpr DWORD kTableSettingsMask = 0x4A40;
// The commands of the tools.
inline constexpr DWORD cmSettings = 1123;
inline constexpr DWORD cmGroupPopup = 1167;
inline constexpr DWORD cmNextGroup = 1168;
inline constexpr DWORD cmPrevGroup = 1169;
inline constexpr DWORD cmChooseGroup = 1170;
inline constexpr DWORD cmContextMenu = 1171;
inline constexpr DWORD cmTimeAxisPage = 1173;
inline constexpr DWORD cmYAxesPage = 1174;
inline constexpr DWORD cmGridPage = 1178;
inline constexpr DWORD cmLegendPage = 1180;
inline constexpr DWORD cmValuesPage = 1182;
inline constexpr DWORD cmSaveSettings = 1235;
inline constexpr DWORD cmLoadSettings = 1236;
inline constexpr DWORD cmSwitchMode = 2022;
inline constexpr DWORD cmStartTime = 2023;
inline constexpr DWORD cmBrowse = 2024;
inline constexpr DWORD cmAxesArrangement = 2025;
inline constexpr DWORD cmPrint = 2026;

// Booleans and numbers are drawn; a value of another type is not.
bool IsDrawnValue(const qk_def::TValue& v);

class CViewerChartWindow : public vchart::CChartWindow {
 public:
  CViewer* Viewer = nullptr;

  // The value of the merger's record at time: flag kAddHistory appends a
  // history sample (false: it lies right of the time axis' right edge,
  // which ends a forward read); any other flag sets the series' live value.
  virtual bool AddValue(std::uint8_t flag, const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time);
  // Switches between the common Y axis and one plot per axis.
  virtual void ToggleAxesArrangement();

  void ReceiveEvent(vcore::TEvent* event) override;
  // The tool box by the viewer's tool content set (none in a printing
  // copy, without the tool box bit or without tools); the tools' state
  // follows the run and the browsing.
  void InitToolBox() override;
  void UpdateToolState() override;
  void StartRun() override;
  // The legend's extent a tenth of the window's width (legend at a side)
  // or height (above or below), when the legend is shown.
  void LegendToTenth();
  // The base's, then the values window reports to the viewer.
  void OpenValuesWindow() override;
  INT RequestData() override;
  // Not while the viewer reads: it shows its busy cursor then.
  bool TakesCursorMouse() override;
  void GroupChanged() override;
  void ResetTimeWindow() override;

  // Whether a browsing command (2006, 2007, 2012, 2013 and their held
  // forms) is left to the viewer's read: the window's own cursor step for
  // it runs first, and only a step that needs history the window does not
  // hold (the cursor at the edge of the samples read) answers true. A
  // step over the samples read moves the cursor and the scroll bar here.
  bool AgreesToBrowse(DWORD command);
  // The samples' places, the plot, the time axis and the scroll bar after
  // the time axis moved.
  void TimeAxisMoved();
  // Scrolls the window by whole scroll steps until the time is inside it.
  void ScrollStepsToTime(double jd);
  // Empties the series and asks the viewer to read the window again.
  void ClearAndReread();
  // The tools and the panel after the viewer left browsing.
  void EndBrowseDisplay();
  // The group combo box's entries, the active group selected.
  void FillGroupBox();
  // Tool 2025 gets the icons of the present axes arrangement.
  void UpdateAxesTool();

 private:
  bool AppendSample(const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time);
  bool SetLastValue(const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time);
  vi_deviewdl::CViewerSeries* SeriesOf(const qk_data::CMergerValueInfo& value) const;
};

}  // namespace vi_deview
