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
  void StartRun() override;
  INT RequestData() override;
  void GroupChanged() override;
  void ResetTimeWindow() override;

  // Scrolls the window by whole scroll steps until the time is inside it.
  void ScrollStepsToTime(double jd);
  // Empties the series and asks the viewer to read the window again.
  void ClearAndReread();
  // The tools and the panel after the viewer left browsing.
  void EndBrowseDisplay();
  // The group combo box's entries, the active group selected.
  void FillGroupBox();

 private:
  bool AppendSample(const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time);
  bool SetLastValue(const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time);
  vi_deviewdl::CViewerSeries* SeriesOf(const qk_data::CMergerValueInfo& value) const;
};

}  // namespace vi_deview
