// Fuzz target: the frame reader of the user's DDE bus over whatever bytes
// a peer could send. Each frame it takes lies within the input, and written
// again gives exactly the bytes it was read from (the format has one way to
// write each frame); it never reads past the input or asks for an unbounded
// allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dde/bus_frame.h"
#include "qk_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace w32::ddebus;
  std::size_t at = 0;
  while (at < size) {
    Frame f;
    std::size_t used = 0;
    const ReadResult r = ReadFrame(data + at, size - at, f, &used);
    if (r != ReadResult::kFrame) break;
    QK_FUZZ_CHECK(used >= kFrameHead && used <= size - at);
    QK_FUZZ_CHECK(f.low.bytes.size() <= kMaxBlock && f.high.bytes.size() <= kMaxBlock);
    const std::vector<std::uint8_t> again = WriteFrame(f);
    QK_FUZZ_CHECK(again.size() == used && std::equal(again.begin(), again.end(), data + at));
    at += used;
  }
  return 0;
}
