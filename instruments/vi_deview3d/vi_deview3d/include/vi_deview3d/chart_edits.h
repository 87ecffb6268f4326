// The viewer's commands of its Y-axis, title and grid dialogs: each opens
// its dialog on a copy of the chart (CViewer::BeginDialogChart) and takes
// the copy's result after OK. The title and the grid are taken at once;
// the Y axis changes the scale the buffered samples are drawn on, so its
// apply (cmApplyYAxis) waits for the end of a running read.
//
// Ownership: the copy is the viewer's dialogChart, released after the
// result is taken or the dialog cancelled. Threads: GUI thread; the
// dialogs run modally inside the command. Errors: none.
#pragma once

#include "qk/types.h"

namespace vi_deview3d {

class CViewer;

inline constexpr qk::DWORD cmYAxisDialog = 1174;
inline constexpr qk::DWORD cmGridDialog = 1178;
inline constexpr qk::DWORD cmTitleDialog = 1179;
inline constexpr qk::DWORD cmApplyYAxis = 1185;

// The Y-axis dialog; on OK its apply now or, during a read, cmApplyYAxis
// after it.
void RunYAxisCommand(CViewer& viewer);
// The grid dialog; on OK the copy's grid taken at once.
void RunGridCommand(CViewer& viewer);
// The title dialog; on OK the copy's title taken at once.
void RunTitleCommand(CViewer& viewer);
// The Y axes of the Y-axis dialog's copy taken into the chart; nothing
// when that copy is gone (another dialog opened since dropped it).
void ApplyYAxisDialog(CViewer& viewer);

}  // namespace vi_deview3d
