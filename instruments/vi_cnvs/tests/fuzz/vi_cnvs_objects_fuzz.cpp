// Fuzz target: the object records of the drawing stream (a kind code, the
// common header and the kind's tail) on raw bytes, with an instrument that
// compiles expression texts with the real compiler. The first byte picks
// the stream version and whether expressions are bound. What must hold: no
// reader crashes, leaks or allocates beyond what the bytes can hold; every
// expression a record took is given back; a record read with success
// reads back from what it writes, and the bytes stay the same from the
// second round on; bounds and hits of whatever was read stay defined.
#include <cstdint>
#include <vector>

#include "fuzz_draw.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vstream.h"

namespace {

constexpr qk::DWORD kVersions[] = {0x10001, 0x20000, 0x30001, vi_cnvso::kVersionFlagsWord, vi_cnvso::kVersionSelectable,
                                   vi_cnvso::kVersionCurrent};

// The record read from the stream (its kind first), or null.
vi_cnvso::CDrawObject* ReadRecord(vstream::CStream& s, qk::DWORD version, bool bound, vi_cnvs::CDrawHost* draw) {
  qk::DWORD kind = 0;
  if (!vi_cnvso::ReadStreamWord(s, kind)) return nullptr;
  vi_cnvso::CDrawObject* o = vi_cnvso::CreateDrawObject(qk::INT(kind), draw);
  if (!o) return nullptr;
  o->SetBindExpressions(bound);
  if (o->ReadStream(s, version)) {
    o->CalcScreenCoords();
    return o;
  }
  vi_cnvso::DisposeDrawObject(o);
  return nullptr;
}

std::vector<std::uint8_t> Written(vi_cnvso::CDrawObject* o) {
  vstream::CMemoryStream s;
  QK_FUZZ_CHECK(o->WriteStream(s));
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  vi_cnvs_fuzz::TSetup& setup = vi_cnvs_fuzz::Setup("qk_vi_cnvs_objects");
  const qk::DWORD version = kVersions[(data[0] & 0x7F) % std::size(kVersions)];
  const bool bound = (data[0] & 0x80) != 0;
  const qk::DWORD entries = setup.Table.count;
  vstream::CMemoryStream s;
  s.Init(data + 1, std::uint32_t(size - 1));
  if (vi_cnvso::CDrawObject* o = ReadRecord(s, version, bound, &setup.Draw)) {
    vcore::TRect r;
    o->GetPaintBounds(r);
    o->HitTest(r.x, r.y);
    o->HitHandle(r.x + r.w, r.y + r.h);
    std::vector<std::uint8_t> bytes = Written(o);
    for (int round = 0; round < 2; ++round) {
      vstream::CMemoryStream again;
      again.Init(bytes.data(), std::uint32_t(bytes.size()));
      vi_cnvso::CDrawObject* back = ReadRecord(again, vi_cnvso::kVersionCurrent, bound, &setup.Draw);
      QK_FUZZ_CHECK(back != nullptr);
      const std::vector<std::uint8_t> next = Written(back);
      if (round == 1) QK_FUZZ_CHECK(next == bytes);
      bytes = next;
      vi_cnvso::DisposeDrawObject(back);
    }
    vi_cnvso::DisposeDrawObject(o);
  }
  QK_FUZZ_CHECK(setup.Table.count == entries);
  return 0;
}
