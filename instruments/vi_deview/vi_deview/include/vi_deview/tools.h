// The tool boxes of the data viewer's two windows: the tools the viewer's
// tool content set asks for, in their groups, with the group combo box;
// their state by the run and the browsing; the combo box's group names.
// The chart window and the table window build theirs through these.
//
// Ownership: the tool box made belongs to the window that registers it;
// the label and the combo box are views of the tool box. Threads: GUI
// thread only. Errors: none; a tool missing from the box is not an error.
#pragma once

#include "qk/types.h"
#include "vchart/chart.h"
#include "vchart/window.h"
#include "views/vcont.h"

namespace vi_deview {

using qk::DWORD;
using qk::INT;

// What differs between the two windows' tool boxes.
struct TViewerTools {
  DWORD Content = 0;       // the tool content set
  DWORD SettingsMask = 0;  // the bits that offer the settings tool
  bool AxesTool = false;   // tool 2025 (a chart with more than one Y axis)
  // The icon pairs of 2023, 2024 and 2025.
  vgr::TIcon TimeIcon = nullptr, TimeGrey = nullptr;
  vgr::TIcon BrowseIcon = nullptr, BrowseGrey = nullptr;
  vgr::TIcon AxesIcon = nullptr, AxesGrey = nullptr;
};

// The tool box of width, laid out at its minimal height; groupBox is the
// combo box made for bit 0 (null without it).
vchart::CChartToolBox* BuildViewerToolBox(const TViewerTools& tools, INT width, vcont::CComboBox*& groupBox);
// Running: 2022, 1123, 2026, 2024 (and 2025) enabled, 2023 enabled and
// 2024 checked while browsing, else 2023 disabled and both unchecked;
// 1235 and 1236 enabled. Not running: all of them disabled.
void UpdateViewerTools(vtool::CToolBox& box, bool running, bool browsing);
// The combo box's entries are the group names (63 characters), the active
// group selected.
void FillGroupCombo(vcont::CComboBox* box, const vchart::CChart& chart);

}  // namespace vi_deview
