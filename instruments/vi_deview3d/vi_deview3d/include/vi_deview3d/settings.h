// The 3D data viewer's section of the viewers' settings file: its keys and
// blocks written in their fixed order into the file's current section,
// and the key lines of the current section read into a chart model.
//
// Texts are written on one line each (each CR and LF as a blank). The
// reader passes over unknown keys and content names; the keys
// sloping_chart, colors and blink_colors are written but not read, and
// axes_arrange, paper_color, label_font and label_color of the chart
// description are read though not written.
//
// Ownership: fonts read go into the chart's font keeper. Threads: the GUI
// thread. Errors: none; the reader never fails on what the file holds.
#pragma once

class CDataViewerChart;
namespace vchtool {
class CSettingsFile;
}
namespace qk_vinst {
class CInstrument;
}

namespace vi_deview3d {

void WriteSettings3D(vchtool::CSettingsFile& file, const CDataViewerChart& chart);
// The chart's Y-axis list is emptied first; data groups are read through
// the instrument (null: groups are passed over).
void ReadSettings3D(vchtool::CSettingsFile& file, CDataViewerChart& copy, qk_vinst::CInstrument* instrument);

}  // namespace vi_deview3d
