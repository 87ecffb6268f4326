// Fuzz target: whole drawing files and drawing streams on raw bytes. The
// first byte picks the container's version and whether the bytes start
// with the file header. What must hold: no reader crashes, leaks or
// allocates beyond what the bytes can hold; a drawing read with success
// writes itself, reads back from what it wrote, and its bytes stay the
// same from the second round on.
#include <cstdint>
#include <vector>

#include "fuzz_draw.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/stream_format.h"
#include "views/vstream.h"

namespace {

constexpr qk::DWORD kVersions[] = {0x10000, 0x20000, 0x30001, vi_cnvso::kVersionFlagsWord,
                                   vi_cnvso::kVersionSelectable, vi_cnvso::kVersionCurrent};
constexpr std::uint8_t kHeaderSelector = 0x80;

std::vector<std::uint8_t> Written(vi_cnvso::CDrawingView& view) {
  vstream::CMemoryStream s;
  QK_FUZZ_CHECK(view.WriteDrawing(s));
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  (void)vi_cnvs_fuzz::Setup("qk_vi_cnvs_drawing");
  const qk::DWORD version = kVersions[(data[0] & 0x7F) % std::size(kVersions)];
  vstream::CMemoryStream s;
  s.Init(data + 1, std::uint32_t(size - 1));
  vi_cnvso::CDrawingView view;
  if ((data[0] & kHeaderSelector) && !view.CheckHeader(&s)) return 0;
  if (view.ReadDrawing(&s, version)) {
    QK_FUZZ_CHECK(s.GetPos() <= s.Size());
    std::vector<std::uint8_t> bytes = Written(view);
    for (int round = 0; round < 2; ++round) {
      vstream::CMemoryStream again;
      again.Init(bytes.data(), std::uint32_t(bytes.size()));
      vi_cnvso::CDrawingView back;
      QK_FUZZ_CHECK(back.ReadDrawing(&again, vi_cnvso::kVersionCurrent));
      const std::vector<std::uint8_t> next = Written(back);
      if (round == 1) QK_FUZZ_CHECK(next == bytes);
      bytes = next;
      back.Clear();
    }
  }
  view.Clear();
  return 0;
}
