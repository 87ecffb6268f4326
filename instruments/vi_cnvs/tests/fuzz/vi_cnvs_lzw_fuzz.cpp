// Fuzz target: the chunk decoder on raw bytes. The first two bytes give
// the capacity of the output buffer (up to 64 KiB), the rest is the
// stream. What must hold: the decoder never writes past the buffer nor
// reads past the stream, and what it decoded with success compresses and
// decodes back to the same bytes.
#include <cstdint>
#include <vector>

#include "drawlib/lzw.h"
#include "qk_fuzz.h"
#include "views/vstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t capacity = std::uint32_t(data[0] | (data[1] << 8)) + 1;
  vstream::CMemoryStream s;
  s.Init(data + 2, std::uint32_t(size - 2));
  std::vector<std::uint8_t> out(capacity);
  std::uint32_t produced = 0;
  const bool ok = drawlib::CLzwCodec::Decompress(s, out.data(), capacity, &produced);
  QK_FUZZ_CHECK(produced <= capacity);
  if (ok && produced > 0) {
    vstream::CMemoryStream packed;
    QK_FUZZ_CHECK(drawlib::CLzwCodec::Compress(packed, out.data(), produced));
    std::vector<std::uint8_t> back(drawlib::LzwCapacity(produced));
    std::uint32_t n = 0;
    vstream::CMemoryStream again;
    again.Init(packed.Data(), packed.Size());
    QK_FUZZ_CHECK(drawlib::CLzwCodec::Decompress(again, back.data(), std::uint32_t(back.size()), &n));
    QK_FUZZ_CHECK(n == produced);
    QK_FUZZ_CHECK(std::vector<std::uint8_t>(back.begin(), back.begin() + n) ==
                  std::vector<std::uint8_t>(out.begin(), out.begin() + n));
  }
  return 0;
}
