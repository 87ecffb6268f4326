// Fuzz target: the reader of the older DOS table format (no writer), over any bytes as a file;
// what reads is written again and reads back (fuzz_harness.h).
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return gridio_fuzz::Run(data, size, "tbl", grid_io::ImportTBL, nullptr);
}
