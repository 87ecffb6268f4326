// The data viewer's section in the application source: the instrument
// base's keywords, the viewer's own keys and the blocks of its chart
// description (title, chart_description with grid, time_axis, y_axes,
// axis_element, legend and values, table_description, statistics with
// head, colors, blink_colors, data_group, mask_element, print_setup), each
// closed by "end_" and its name, up to end_data_viewer. The keyword tables
// of the blocks.
//
// Errors: FALSE with the message in the buffer. A message with a code is
// the code ("E002: " ... "E016: "), the base text, " - " and the token,
// at most 1023 characters. Values the instrument base reads with recovery
// (colours, fonts, sets, rectangles, the blink rate) never fail a block:
// their faults become compile errors.
//
// Threads: GUI thread (the compile). Ownership: the readers fill the chart
// (fonts into its keeper, groups, axes and mask entries into its lists).
#pragma once

#include "qk/types.h"

namespace qk_desc {
class CPropertiesEnumerator;
}
namespace qk_vinst {
class CInstrument;
}
namespace vchart {
struct TChartTitle;
}
class CDataViewerChart;

namespace vi_cdeview {

using qk::DWORD;
using qk::INT;

// The whole section after its name up to "end_data_viewer ;".
bool ReadViewerSection(qk_vinst::CInstrument* in, CDataViewerChart& chart, DWORD errHigh, char* err);
// The content key: words of the viewer content, with time_stamp setting
// the chart's time-stamp flag.
bool ReadContentSet(qk_vinst::CInstrument* in, CDataViewerChart& chart, DWORD& set, DWORD errHigh, char* err);

// The title block's keys to the inspector through the instrument's
// describe operations, in the block's order; a key counts as set when it
// differs from its default (position: not center; fonts: not the default
// font; colours: not the scheme's).
void DescribeTitleProperties(const vchart::TChartTitle& title, qk_vinst::CInstrument* in,
                             qk_desc::CPropertiesEnumerator* e);

// Keyword tables: the number of a word; the answer tells whether the word
// is in the table (the value then follows the table's rule for others).
bool TextToViewerMode(const char* word, DWORD& mode);            // 0 for others
bool TextToOrientation(const char* word, DWORD& orientation);    // 0 for others
bool TextToClusteredValues(const char* word, DWORD& mode);       // unchanged for others
bool TextToTitlePosition(const char* word, DWORD& position);     // unchanged, FALSE for others
bool TextToLegendPosition(const char* word, DWORD& position);    // 1 for others
bool TextToAxisPosition(const char* word, DWORD& position);      // 0 for others
bool TextToTimeAxisPosition(const char* word, DWORD& position);  // 0 for others
bool TextToScaleType(const char* word, INT& type);               // 1 for log, else 0
bool TextToChart3DType(DWORD high, const char* word, INT& type);  // -1, FALSE for others
bool Chart3DTypeToText(DWORD type, DWORD high, char* word);       // "line", FALSE beyond 4

}  // namespace vi_cdeview
