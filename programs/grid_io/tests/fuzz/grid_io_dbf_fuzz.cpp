// Fuzz target: the reader of dBase tables, over any bytes as a file;
// what reads is written again and reads back (fuzz_harness.h).
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return gridio_fuzz::Run(data, size, "dbf", grid_io::ImportDBF, grid_io::ExportDBF);
}
