// Property paths of the 3D data viewer: the chart's parts addressed by a
// dotted path of up to three parts of at most 63 characters, compared
// without regard to case (title.1, x_axis.label, y_axis.range_from,
// grid.minor ...), for their visibility, fonts, texts, axis values and
// value pairs. The colours by name are the viewer's InstrumentGetColor and
// InstrumentSetColor.
//
// A path that cannot be split (a fourth part, a part of 64 characters) or
// names no part of the tables does nothing and reads as the neutral value:
// FALSE, the default font, an empty text, 0. Without a Y axis the y_axis
// paths read 0 and store nothing.
//
// Range changes follow the idle rule: while a read runs or requests wait
// they are queued (requests 3, 4 and 5) and applied in order after the
// read; ApplyAxisRequest applies one of them.
//
// Threads: the GUI thread. Errors: none are reported.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_deview3d {

using qk::DWORD;

class CViewer;

// Requests of the Y axis' range: both ends, its start, its end.
inline constexpr int kRequestRange = 3;
inline constexpr int kRequestRangeFrom = 4;
inline constexpr int kRequestRangeTo = 5;

bool IsPartVisible(CViewer& v, const char* path);
void SetPartVisible(CViewer& v, const char* path, bool visible);
void SetTitleShown(CViewer& v, bool shown);
vgr::HFONT GetPartFont(CViewer& v, const char* path);
void SetPartFont(CViewer& v, const char* path, vgr::HFONT font);
void GetPartText(CViewer& v, const char* path, DWORD outHigh, char* out);
void SetPartText(CViewer& v, const char* path, const char* text);
double GetAxisValue(CViewer& v, const char* path);
void SetYAxisValue(CViewer& v, const char* path, double value);
bool GetYAxisPair(CViewer& v, const char* path, double& first, double& second);
void SetYAxisPair(CViewer& v, const char* path, double first, double second);
// A queued range request applied now (request 3 with both values, 4 or 5
// with the first).
void ApplyAxisRequest(CViewer& v, int request, double first, double second);

}  // namespace vi_deview3d
