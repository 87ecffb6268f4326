// Fuzz target: sections of the integrators (integrator, time_integrator)
// compiled as instrument blocks with vi_basic and vi_arith loaded (the
// small libraries' shared section target, library_section_fuzz.h).
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("qk_vi_arith_section", {"vi_basic.so", "vi_arith.so"},
                                       {"integrator", "time_integrator"}, data, size);
}
