// Fuzz target: the archive sections (file, date_item, time_item, odbc and
// the obsolete keywords) read by the archiving instruments of the test
// library, compiled as instrument blocks with vi_basic and qkt_archive
// loaded (the small libraries' shared section target).
#include "library_section_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("qk_odbc_sections", {"vi_basic.so", "qkt_archive.so"},
                                       {"archive_probe", "trend_probe"}, data, size);
}
