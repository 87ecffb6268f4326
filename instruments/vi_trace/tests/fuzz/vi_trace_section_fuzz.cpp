// Fuzz target: trend sections (with the archive sub-sections of the
// archive engine), compiled as the inside of an instrument block by the
// real compiler with vi_basic and vi_trace loaded (the small libraries'
// shared section target); a refused source leaves a message, nothing
// crashes, and the manager keeps the trend class.
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("vi_trace_section", {"vi_basic.so", "vi_trace.so"}, {"trend"}, data, size);
}
