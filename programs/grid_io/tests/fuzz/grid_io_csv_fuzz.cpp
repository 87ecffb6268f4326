// Fuzz target: the reader of delimited text (CSV): any bytes, 8-bit or UTF-16, over any bytes as a file;
// what reads is written again and reads back (fuzz_harness.h).
#include "fuzz_harness.h"

namespace {
std::uint32_t ImportDelimitedCsv(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view,
                                 std::uint32_t msgHigh, char* msg) {
  return grid_io::ImportDelimited(nameHigh, name, view, ';', msgHigh, msg);
}
std::uint32_t ExportDelimitedCsv(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view,
                                 std::uint32_t msgHigh, char* msg) {
  return grid_io::ExportDelimited(nameHigh, name, view, ';', msgHigh, msg);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return gridio_fuzz::Run(data, size, "csv", ImportDelimitedCsv, ExportDelimitedCsv);
}
