// Fuzz target: the readers of attribute chunks (".OCM"), gradient records
// (".G") and colour records on raw bytes, with an instrument that holds a
// small colour table and compiles condition texts with the real compiler.
// The first byte picks the stream version and whether expressions are
// bound. What must hold: no reader crashes or leaks; every expression a
// reader took is given back; a chunk read with success reads back from
// what it writes, and the bytes stay the same from the second round on.
#include <cstdint>
#include <vector>

#include "fuzz_draw.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/gradient.h"
#include "vi_cnvso/stream_format.h"
#include "views/vstream.h"

namespace {

constexpr qk::DWORD kVersions[] = {0x10001, 0x20000, 0x30001, vi_cnvso::kVersionFlagsWord, vi_cnvso::kVersionCurrent};

std::vector<std::uint8_t> Written(vi_cnvso::CObjectCommon& r, vi_cnvs::CDrawHost* draw, bool bound) {
  vstream::CMemoryStream s;
  QK_FUZZ_CHECK(r.WriteStream(s, draw, bound));
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  vi_cnvs_fuzz::TSetup& setup = vi_cnvs_fuzz::Setup("qk_vi_cnvs_attributes");
  const qk::DWORD version = kVersions[data[0] % std::size(kVersions)];
  const bool bound = (data[0] & 0x80) != 0;
  vi_cnvs::CDrawHost* draw = &setup.Draw;
  const qk::DWORD entries = setup.Table.count;

  vstream::CMemoryStream s;
  s.Init(data + 1, std::uint32_t(size - 1));
  {
    vi_cnvso::CObjectCommon r;
    if (r.ReadStream(s, version, draw, bound)) {
      // What was read goes round: the chunk it writes reads back, and from
      // the second round on the bytes stay the same (the first may drop
      // members the writer leaves out, such as colours of another paper).
      std::vector<std::uint8_t> bytes = Written(r, draw, bound);
      for (int round = 0; round < 2; ++round) {
        vstream::CMemoryStream again;
        again.Init(bytes.data(), std::uint32_t(bytes.size()));
        vi_cnvso::CObjectCommon back;
        QK_FUZZ_CHECK(back.ReadStream(again, vi_cnvso::kVersionCurrent, draw, bound));
        const std::vector<std::uint8_t> next = Written(back, draw, bound);
        if (round == 1) QK_FUZZ_CHECK(next == bytes);
        bytes = next;
        back.FreeAttributes(draw);
      }
    }
    r.FreeAttributes(draw);
  }
  s.Seek(0);
  {
    vi_cnvso::CGradient g;
    const bool marked = size >= 3 && data[1] == '.' && data[2] == 'G';
    const bool ok = g.ReadStream(s, version, draw, bound);
    // Without the marker the stream stays where it was.
    if (!marked) QK_FUZZ_CHECK(ok && s.GetPos() == 0 && g.Stops.count == 0);
    g.Clear(draw);
  }
  s.Seek(0);
  {
    vi_cnvso::CColorRecord c;
    c.ReadStream(s, version, draw, bound);
    c.Evaluate(draw);
    c.FreeChanges(draw);
  }
  QK_FUZZ_CHECK(setup.Table.count == entries);
  return 0;
}
