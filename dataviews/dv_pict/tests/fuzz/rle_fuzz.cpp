// Fuzz target: the run-length decoder. The first three bytes give the
// geometry (rows, bytes a row, the stride's padding), the rest is the code.
// The decoder writes only the rows' bytes (the padding keeps its mark,
// nothing outside the block is touched), and what it decoded encodes and
// decodes back to itself.
#include <cstdint>
#include <cstring>
#include <vector>

#include "dv_pict/bitmap.h"
#include "qk_fuzz.h"
#include "views/vstream.h"

namespace {

constexpr std::uint8_t kMark = 0xA5;

std::vector<std::uint8_t> Decode(const std::uint8_t* code, std::size_t size, std::uint32_t rows, std::uint32_t count,
                                 std::uint32_t stride) {
  std::vector<std::uint8_t> area(std::size_t{rows} * stride, kMark);
  vstream::CMemoryStream in;
  in.Init(code, static_cast<std::uint32_t>(size));
  // Rows go downwards in memory from the last one, as for a bottom-up bitmap.
  img_dlg::RdRLcode(&in, area.data() + std::size_t{rows - 1} * stride, rows, count, stride);
  return area;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint32_t rows = data[0] % 64 + 1;
  const std::uint32_t count = data[1] % 96 + 1;
  const std::uint32_t stride = count + data[2] % 8;
  const std::vector<std::uint8_t> area = Decode(data + 3, size - 3, rows, count, stride);
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t i = count; i < stride; ++i) QK_FUZZ_CHECK(area[std::size_t{r} * stride + i] == kMark);

  vstream::CMemoryStream code;
  img_dlg::WrRLcode(&code, area.data() + std::size_t{rows - 1} * stride, rows, stride, count);
  QK_FUZZ_CHECK(code.Size() == img_dlg::SizeRLcode(area.data() + std::size_t{rows - 1} * stride, rows, stride, count));
  const std::vector<std::uint8_t> again = Decode(code.Data(), code.Size(), rows, count, stride);
  QK_FUZZ_CHECK(again == area);
  return 0;
}
