// Fuzz target: sections of the multiplexer and demultiplexer compiled as
// instrument blocks with vi_basic and vi_mux loaded (the small libraries'
// shared section target, library_section_fuzz.h).
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("qk_vi_mux_section", {"vi_basic.so", "vi_mux.so"},
                                       {"meter", "multiplexer", "demultiplexer"}, data, size);
}
