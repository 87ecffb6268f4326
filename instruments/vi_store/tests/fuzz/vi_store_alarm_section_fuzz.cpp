// Fuzz target: alarm sections (definitions, templates, code lists, the
// synchronize and colors blocks and the archive sub-sections), compiled as
// the inside of an instrument block by the real compiler with vi_basic and
// vi_store loaded; a refused source leaves a message, nothing crashes, and
// the manager keeps the alarm class.
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("vi_store_alarm_section", {"vi_basic.so", "vi_store.so"}, {"alarm"}, data,
                                       size);
}
