// Fuzz target: trend sections (with the archive sub-sections of the
// archive engine and procedures that call the trend's own) and trend
// viewer sections, compiled as the inside of an instrument block by the
// real compiler with vi_basic and vi_trace loaded and the trend viewer
// DataView beside them (the small libraries' shared section target); a
// refused source leaves a message, nothing crashes, and the manager keeps
// both classes.
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("vi_trace_section", {"vi_basic.so", "vi_trace.so", "dv_trend.so"},
                                       {"trend", "trend_viewer"}, data, size);
}
