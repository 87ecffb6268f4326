// Fuzz target: sql sections (keywords, the command, recordset and colors
// blocks, event procedures) compiled as the inside of an instrument block
// by the real compiler with vi_basic and vi_query loaded (the small
// libraries' shared section target); a refused source leaves a message,
// nothing crashes, and the manager keeps the class.
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("vi_query_section", {"vi_basic.so", "vi_query.so"}, {"sql"}, data, size);
}
