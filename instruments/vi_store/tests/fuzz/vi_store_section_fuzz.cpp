// Fuzz target: archiver sections (with the archive sub-sections of the
// archive engine), compiled as the inside of an instrument block by the
// real compiler with vi_basic and vi_store loaded (the small libraries'
// shared section target); a refused source leaves a message, nothing
// crashes, and the manager keeps the archiver class.
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("vi_store_section", {"vi_basic.so", "vi_store.so"}, {"archiver"}, data, size);
}
