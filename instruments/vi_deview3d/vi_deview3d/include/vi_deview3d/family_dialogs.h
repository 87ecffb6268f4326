// The dialogs of the viewer family that the running 3D data viewer opens
// from its commands: the time axis ("Časová osa..."), the groups and their
// series ("Skupiny...") and the value window ("Okno hodnot..."). Each works
// on the viewer's dialog chart (a clone of its chart model), so that Cancel
// leaves the viewer as it was; OK takes the dialog's result over into the
// chart.
//
// Ownership: the dialog chart is the viewer's; it is released when the
// command ends, after OK or Cancel alike. Threads: the GUI thread; the
// dialog's modal loop runs inside the call, and the series buffers that the
// render thread draws change only under the series change lock.
// Errors: none; a viewer without a group list opens no groups dialog.
#pragma once

#include "qk/types.h"

namespace vi_deview3d {

class CViewer;

inline constexpr qk::DWORD cmTimeAxisDialog = 1173;
inline constexpr qk::DWORD cmGroupsDialog = 1176;
inline constexpr qk::DWORD cmValuesWindowDialog = 1182;

// The time-axis dialog; on OK ApplyTimeAxisDialog.
void RunTimeAxisCommand(CViewer& viewer);
// The dialog chart's axis label, length, step count and time zone taken
// over: the buffers and the frame drawn anew, the window ending where it
// ended (or at the run's present when that is later) and then given back
// as it was (the browsed page read again, or the window moved to now).
// The dialog chart is released.
void ApplyTimeAxisDialog(CViewer& viewer);
// The groups dialog; on OK the dialog chart's groups replace the chart's
// and its active group is made active without storing the old one (after
// the running read, when one runs).
void RunGroupsCommand(CViewer& viewer);
// The value-window dialog; on OK the dialog chart's value window (and a
// reference of its fonts) replaces the chart's; in browse mode the view is
// drawn anew.
void RunValuesWindowCommand(CViewer& viewer);

}  // namespace vi_deview3d
