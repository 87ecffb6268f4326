// Fuzz target: a whole component library read from a memory stream, then
// written again. What must hold: no reader crashes, leaks or allocates
// beyond what the bytes can hold; a library read with success and without
// a dropped item writes itself (current version), and what it wrote reads
// back to the same bytes.
#include <cstdint>
#include <vector>

#include "drawlib/library.h"
#include "fuzz_draw.h"
#include "views/vstream.h"

namespace {

std::vector<std::uint8_t> WrittenLibrary(drawlib::CLibrary& library) {
  vstream::CMemoryStream s;
  QK_FUZZ_CHECK(library.Write(s));
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)vi_cnvs_fuzz::Setup("qk_vi_cnvs_library");
  vstream::CMemoryStream s;
  s.Init(data, std::uint32_t(size));
  drawlib::CLibrary library;
  if (library.Read(s) && !library.Partial && !library.NeedsConversion()) {
    const std::vector<std::uint8_t> bytes = WrittenLibrary(library);
    vstream::CMemoryStream again;
    again.Init(bytes.data(), std::uint32_t(bytes.size()));
    drawlib::CLibrary back;
    QK_FUZZ_CHECK(back.Read(again));
    QK_FUZZ_CHECK(!back.Partial);
    QK_FUZZ_CHECK(WrittenLibrary(back) == bytes);
  }
  return 0;
}
