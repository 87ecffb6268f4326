// The form record of a viewer library: what the section reader, the chart
// model's construction and the module start take from the library that
// links them. The 2D data viewer's record is the default; the 3D data
// viewer installs its own (SetViewerForm) before Init_ runs.
//
// Ownership: the record points to static texts and functions of the
// library. Threads: set once at the library's start, read on the GUI
// thread. Errors: none; null hooks are not called.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_vinst {
class CInstrument;
}
class CDataViewerChart;

namespace vi_cdeview {

using qk::DWORD;
using qk::INT;

enum class TViewerFormKind : std::uint8_t { k2D = 0, k3D = 1 };

// Viewer content words in bit order; tool content words in bit order.
inline constexpr char kContentWords[] = "title;legend;tool_bar;scroll_bar;x_axis;y_axis;values;grid;limits";
inline constexpr char kToolContentWords[] =
    "change_group;change_mode;browse;axes_arrange;print;settings;edit_look;edit_time_axis;edit_y_axes;"
    "edit_groups;edit_grid;edit_title;edit_legend;edit_values;edit_print_page";
inline constexpr DWORD kDefaultToolContent2D = 0x7FDF;
inline constexpr DWORD kDefaultToolContent3D = 0x7F7;

struct TViewerForm {
  TViewerFormKind Form = TViewerFormKind::k2D;
  const char* Content = kContentWords;
  const char* ToolContent = kToolContentWords;
  DWORD DefaultToolContent = kDefaultToolContent2D;
  // The chart's background colour before any reading.
  vgr::TColor (*DefaultBackgroundColor)() = nullptr;
  // The chart_type table (word to number; FALSE for a word outside it).
  bool (*TextToChartType)(DWORD high, const char* word, INT& type) = nullptr;
  // Section keywords of the library's own: asked for every word the
  // section does not know (with the instrument whose section it is);
  // Read reads the entry after the word.
  bool (*IsExtraKeyword)(qk_vinst::CInstrument* in, DWORD high, const char* word) = nullptr;
  bool (*ReadExtraKeyword)(qk_vinst::CInstrument* in, CDataViewerChart& chart, const char* word, DWORD errHigh,
                           char* err) = nullptr;
  // The library's icon module and further module starts, run by Init_.
  void (*InitIcons)() = nullptr;
  void (*InitModules)() = nullptr;
};

// The 2D record.
TViewerForm DefaultViewerForm();
// Installs the library's record (a copy); the current record.
void SetViewerForm(const TViewerForm& form);
const TViewerForm& ViewerForm();
// TRUE while the 3D record is installed: the dialogs then take their
// reduced forms.
inline bool Is3DViewerForm() { return ViewerForm().Form == TViewerFormKind::k3D; }

// Run once: the chart library, then StartModules of the current record.
void Init_();
// The record's icon module and further module starts.
void StartModules(const TViewerForm& form);

}  // namespace vi_cdeview
