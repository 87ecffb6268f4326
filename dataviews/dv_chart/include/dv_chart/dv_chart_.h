// The graph library's constants module: its texts (CP1250) and its icons,
// the DataView's icon (resource 1000), the percent button's (1001) and one
// for each chart type (1002 + type), each with its grey form.
//
// Ownership: the library owns the icons; InitIcons makes them once (the
// library's load does it) and DoneIcons ends them. Threads: the GUI thread.
// Errors: a missing resource gives a null icon, which draws nothing.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace dv_chart_ {

extern const char* const _DataViewName;      // the DataView's name and window title
extern const char* const _ChartTitle;        // the default chart title
extern const char* const _AxisXTitle;        // the default title of the independent axis
extern const char* const _AxisYTitle;        // the default title of the dependent axis
extern const char* const _LegendTitle;       // the default legend title
extern const char* const _DefaultGraphName;  // the default graph name
// The labels of the chart types 0 to 16.
extern const char* const _ChartTypeNames[17];
// The clipboard format's name.
extern const char* const idGraphClipboard;
// Menu texts: save as image, the settings item, the help pop-up and its
// items, the About box's title, its version line and the word before the
// build's version.
extern const char* const _SaveAsImage;
extern const char* const _Options;
extern const char* const _Help;
extern const char* const _Contents;
extern const char* const _Register;
extern const char* const _About;
extern const char* const _About_Title;
extern const char* const _Version;
extern const char* const _Build;
// The build's version, shown in the About box.
extern const char* const kBuildVersion;
// The captions of the settings sheets.
extern const char* const _AxisXSheet;
extern const char* const _AxisYSheet;
// The settings dialogs' shared texts: the font button, the colour and
// pattern groups, the show box, the grid tab, the chart sheet and the
// legend sheet.
extern const char* const _Font;
extern const char* const _Color;
extern const char* const _Pattern;
extern const char* const _Show;
extern const char* const _GridTitle;
extern const char* const _GraphSheet;
extern const char* const _LegendSheet;

enum : std::uint32_t {
  riDataView = 1000,
  riPercent = 1001,
  riChartType0 = 1002,  // + chart type, 0 to 16
  kIconCount = 19,
};
// Both forms of the icons, by resource number - 1000; null until loaded.
extern vgr::TIcon Picons[kIconCount];
extern vgr::TIcon Gicons[kIconCount];

void InitIcons();
void DoneIcons();
bool IconsLoaded();

// Run-once module initialiser.
void Init_();

}  // namespace dv_chart_
