// Fuzz target: sections of the XY recorder (crt) compiled as instrument
// blocks with vi_basic and vi_xyplot loaded (the small libraries' shared
// section target, library_section_fuzz.h).
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("qk_vi_xyplot_section", {"vi_basic.so", "vi_xyplot.so"}, {"crt"}, data, size);
}
