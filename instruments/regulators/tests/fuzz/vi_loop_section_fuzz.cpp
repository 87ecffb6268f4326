// Fuzz target: sections of the regulators (pid_regulator,
// boolean_regulator, step_regulator) compiled as instrument blocks with
// vi_basic and vi_loop loaded (library_section_fuzz.h).
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("qk_vi_loop_section", {"vi_basic.so", "vi_loop.so"},
                                       {"meter", "pid_regulator", "boolean_regulator", "step_regulator"}, data, size);
}
