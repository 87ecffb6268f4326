// The settings-file form of the chart description's grid, time_axis,
// values and title blocks: their readers, each taking the settings file
// just after the block's line and reading key lines up to the block's end
// line (or the section's end). Unknown keys are passed over; a value that
// does not convert leaves its field (a colour becomes -1, a line style
// full, an unknown title position leaves the position).
//
// The grid's grid_color and line_style set only the major grid here; the
// time axis's content value replaces the whole set.
//
// Ownership: fonts read go into the chart's font keeper. Threads: GUI
// thread. Errors: none, the readers never fail.
#pragma once

namespace vchtool {
class CSettingsFile;
}
class CDataViewerChart;
namespace qk_vinst {
class CInstrument;
}

namespace vi_deviewdl {

void ReadGridSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart);
void ReadTimeAxisSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart);
void ReadValuesSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart);
void ReadTitleSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart);

// The data viewer's section, into the current section of the file: its
// keys and blocks in their fixed order (the description's paper colour
// carries the instrument's background colour).
void WriteViewerSettings(vchtool::CSettingsFile& file, const CDataViewerChart& chart);
// The current section's key lines read into the chart (its Y axes emptied
// first); unknown keys are passed over, groups named in the section are
// made when absent.
void ReadViewerSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart, qk_vinst::CInstrument* in);

}  // namespace vi_deviewdl
