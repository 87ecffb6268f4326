// The chart library's table of defaults, which the description records'
// SetDefaults read: the colours and the font taken from the framework's
// standard graphics contexts, the default tool content, the default
// content of the time axis and the limit colours. One table a copy of the
// library (each viewer plug-in carries its own); InitDefaults fills it
// anew, and a viewer that wants other defaults changes it after its
// chart's Init. GUI thread only.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vchart {

struct TChartDefaults {
  vgr::TColor TextColor = 0;         // texts of title, legend, axes, values window
  vgr::TColor PaperColor = 0xFFFFFF; // their paper and the chart paper
  vgr::TColor LineColor = 0;         // title frame, grid, values-window frame
  vgr::TColor HighlightColor = 0;    // blink background
  vgr::TColor WindowColor = 0xFFFFFF;  // chart background, the further option colour
  vgr::HFONT Font = nullptr;
  qk::DWORD ToolContent = 15;
  qk::DWORD TimeContent = 7;
  vgr::TColor LowLimitColor = 0xFFFF00;
  vgr::TColor HighLimitColor = 0x0000FF;
};

extern TChartDefaults Defaults;

// Text, paper, line and highlight colours from standard context 12, the
// window colour from context 15, the framework's default font, and the
// fixed values.
void InitDefaults();

}  // namespace vchart
