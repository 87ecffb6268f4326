// The chart: a line graph of several quantities ("lines", one `item` of
// the section each) over one scale, scrolling (flow graph) or with a
// sweeping cursor (sweep graph). On every activation each line evaluates
// its expression, keeps the newest value at the end of its history
// buffer, clamps it into the scale, writes it to its output element and
// reports limit and range crossings through the application's event
// procedures; procedures let the application feed lines and history
// positions directly.
//
// CLineChart is a meter running in one of its graph modes: the scale,
// limit marks and limit boxes, colour blocks, grid, blinking, layout,
// painting and the mode menu commands are the meter's, unchanged. The
// chart registers one history buffer a line with the meter's buffer
// painter, in source order, so that painter buffer i is line i.
//
// Ownership: the chart owns its lines (their expressions and buffers), its
// two conditions and its window menu. Threads: the GUI thread. Errors:
// reading answers the compiler's messages in the caller's buffer and
// stops at the first; a condition or line expression of the wrong type
// ends the activation silently; a failing event procedure is a runtime
// error titled by the chart's name and the pass goes on; a procedure
// given a line past the last does nothing.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "utilkit/list.h"
#include "vi_basic/buffer_painter.h"
#include "vi_meter/meter.h"

namespace view {
class CMenuBar;
}

namespace vi_chart {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The instrument base's method groups of the chart (show and hide,
// geometry, colours, blink colours, window, z-order, blinking), its
// default size and the trace colour of a line.
inline constexpr DWORD kChartSystemMethods = 0x2B85;
inline constexpr INT kChartWidth = 100;
inline constexpr INT kChartHeight = 80;
inline constexpr vgr::TColor kDefaultLineColor = 0x00FF00;
// The mode menu's commands (the meter carries them out).
inline constexpr DWORD cmFlowGraph = vi_meter::cmFirstMode + vi_meter::mdFlowGraph;    // 12007
inline constexpr DWORD cmSweepGraph = vi_meter::cmFirstMode + vi_meter::mdSweepGraph;  // 12008

// Procedures, ids 0 to 14.
enum : DWORD {
  prSetLowLimit,
  prSetHighLimit,
  prSetRange,
  prSetDecPlaces,
  prSetMode,
  prSetLineValue,
  prSetLineValuePaint,
  prSetLineIndexValue,
  prSetLineIndexValuePaint,
  prDisableLine,
  prEnableLine,
  prPaint,
  prClear,
  prSetIndex,
  prSetGrid,
};
inline constexpr DWORD kProcedureCount = 15;
struct TChartProcedure {
  const char* Signature;
  const char* Parameters;
};
extern const TChartProcedure ChartProcedures[kProcedureCount];

// Events, in the order of their ids; each gets (Index, Output) as two
// long reals, Index the line's position from 1.
enum : DWORD { evOnIndexOutput, evOnIndexBelowLowLimit, evOnIndexAboveHighLimit, evOnIndexBelowRange, evOnIndexAboveRange };
inline constexpr DWORD kEventCount = 5;
enum : DWORD { argIndex, argOutput, kEventArguments };
extern const char* const ChartEventSignatures[kEventCount];

// One line: its expression (mandatory, even for a static line), the
// index expression of its output element, its trace colour, whether only
// procedures feed it, its history (History + 1 values, oldest first, the
// newest at index History) and its output element. A record of the
// runtime base's storage (utilkit::StorageNew), freed by the chart.
class TChartLine : public vlist::CListElem {
 public:
  qk_expr::TExprTreeRecord* Expression = nullptr;
  qk_expr::TExprTreeRecord* IndexExpression = nullptr;
  vgr::TColor Color = kDefaultLineColor;
  BYTE IsStatic = 0;
  vi_basic::XT1_* Buffer = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
};

class CLineChart : public vi_meter::CMeter {
 public:
  CLineChart();
  ~CLineChart() override;

  // --- Fields added to the meter's ----------------------------------------------------------
  vlist::CList Lines;  // of TChartLine, in source order
  qk_expr::TExprTreeRecord* Activity = nullptr;
  qk_expr::TExprTreeRecord* Clear = nullptr;
  BYTE ClearedLastPass = 0;
  INT IndexEventIds[kEventCount] = {vi_meter::kNoEvent, vi_meter::kNoEvent, vi_meter::kNoEvent,
                                    vi_meter::kNoEvent, vi_meter::kNoEvent};

  // --- The meter's operations the chart overrides, in slot order ------------------------------
  void Done() override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void* InitWinMenu() override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // --- Non-virtual ---------------------------------------------------------------------------
  // Frees the conditions, the blink condition and every line, runs the
  // meter's reset and selects the flow graph.
  void Reset();
  // Line i (0 first, static lines counted), or null.
  TChartLine* Line(DWORD i) const;
  // Lays the chart out at the position as the meter does, keeping the
  // limits as they are, and builds the lines' buffers anew (BuildLines).
  void BuildChart(const view::TRect& position);
  // The painter's structure anew from the lines: a buffer of History + 1
  // values filled with range_from for each, in order.
  void BuildLines();
  // Every entry of every line := range_from, the sweep position 1.
  void ClearBuffers();

 private:
  bool ReadEntry(DWORD high, char* err, const char* word);
  bool ReadItem(DWORD high, char* err);
  bool ReadItemEntry(DWORD high, char* err, const char* word, TChartLine* line);
  void FreeLine(TChartLine* line);
  void FreeLines();
  // Calls an event procedure with (index, value); the value as the
  // procedure left it is given back.
  void CallEvent(DWORD event, DWORD index, double& value);
  // The newest value of a line: shifted in, clamped, written to its output.
  void FeedLine(TChartLine* line, double value);
  void SetChartLimit(bool low, double value);
  void SetChartRange(double from, double to);
  // Draws the graph now: whole, or one step (an invalidation when no
  // context can be had).
  void PaintGraphNow(bool full);
  view::CMenuBar* menuBar_ = nullptr;
  TChartLine* describedLine_ = nullptr;  // the line the inspector's item group describes
};

// Allocates and constructs a chart (the class table's maker).
qk_vinst::CInstrument* MakeChart();

// Run once: the modules the chart builds on.
void Init_();

}  // namespace vi_chart
