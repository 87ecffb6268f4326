// The 3D data viewer library: the record its exports answer from (one
// class, gl_data_viewer, no palette), the library's module start, and the
// 3D form record of the viewer modules that the library installs when it
// loads, before the modules start.
//
// Threads: the loading thread (the form record, the icons), then the GUI
// thread. Errors: none.
#pragma once

#include "qk/types.h"
#include "vi_cdeview/form.h"

namespace qk_vinst {
class CInstrument;
}
class CDataViewerChart;

namespace vi_deview3d {

inline constexpr qk::DWORD kClassFlags = 0x02020101;
inline constexpr qk::DWORD kIconSmall = 1001;
inline constexpr qk::DWORD kIconLarge = 1000;
// The preview kind the 3D record paints.
inline constexpr qk::DWORD kPreviewKind3D = 10;

// The content and tool-content words of the 3D form, in bit order.
inline constexpr char kContentWords3D[] = "title;x_axis;y_axis;values;grid;limits;back_side;left_side;bottom_side";
inline constexpr char kToolContentWords3D[] =
    "change_group;browse;print;settings;edit_look;edit_time_axis;edit_y_axes;edit_groups;edit_grid;edit_title;"
    "edit_values";
inline constexpr char kChartTypeWords3D[] = "line;line_3d;block;cylinder;cone";

// The 3D form record (the keyword hooks read 3D instrument sections and
// font_type; the icon start is this library's icons module).
vi_cdeview::TViewerForm ViewerForm3D();
// Installs the 3D record; puts the default one back.
void InstallViewerForm();
void RemoveViewerForm();

// The library's module start, once (a counter guard), in its order.
void Init_();
// The names of the modules Init_ started, in order (for the library's tests).
const char* const* StartedModules(qk::DWORD& count);

// The maker of the class table.
qk_vinst::CInstrument* MakeGLDataViewer();

}  // namespace vi_deview3d
