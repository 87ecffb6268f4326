// Fuzz target: the hidden-data chunks of a library item (".EXP" and then
// ".CLR") read by a draw instrument whose real compiler compiles the
// expression texts (a real variable x). The first byte picks the item's
// version and whether the instrument has embedded content. What must
// hold: no reader crashes, leaks or reads past the end; tables read with
// success write chunks that read back to the same bytes; the instrument
// ends clean.
#include <cstdint>
#include <vector>

#include "fuzz_draw.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/stream_format.h"
#include "views/vstream.h"

namespace {

constexpr qk::DWORD kVersions[] = {0x30001, vi_cnvso::kVersionFlagsWord, vi_cnvso::kVersionSelectable,
                                   vi_cnvso::kVersionCurrent};
constexpr std::uint8_t kEmbeddedSelector = 0x80;

// A draw instrument of the setup's compiler with no tables yet.
struct TChunkDraw {
  vi_cnvs::CDraw* Draw = new vi_cnvs::CDraw;
  explicit TChunkDraw(vi_cnvs_fuzz::TSetup& setup, bool embedded) {
    Draw->PCompiler = &setup.Compiler;
    Draw->InitInstrument();
    if (embedded) Draw->ContentFlags |= vi_cnvs::kContentEmbedded;
  }
  ~TChunkDraw() {
    Draw->Done();
    delete Draw;
  }
  bool Read(vstream::CStream& s, qk::DWORD version) {
    return Draw->ReadExpressionChunk(s, version) && Draw->ReadColorChunk(s, version);
  }
  std::vector<std::uint8_t> Written() {
    vstream::CMemoryStream s;
    QK_FUZZ_CHECK(Draw->WriteExpressionChunk(s) && Draw->WriteColorChunk(s));
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  vi_cnvs_fuzz::TSetup& setup = vi_cnvs_fuzz::Setup("qk_vi_cnvs_chunks");
  const qk::DWORD version = kVersions[(data[0] & 0x7F) % std::size(kVersions)];
  const bool embedded = (data[0] & kEmbeddedSelector) != 0;
  vstream::CMemoryStream s;
  s.Init(data + 1, std::uint32_t(size - 1));
  TChunkDraw draw(setup, embedded);
  if (!draw.Read(s, version)) return 0;
  QK_FUZZ_CHECK(s.GetPos() <= s.Size());
  std::vector<std::uint8_t> bytes = draw.Written();
  for (int round = 0; round < 2; ++round) {
    TChunkDraw back(setup, false);
    vstream::CMemoryStream again;
    again.Init(bytes.data(), std::uint32_t(bytes.size()));
    QK_FUZZ_CHECK(back.Read(again, vi_cnvso::kVersionCurrent));
    const std::vector<std::uint8_t> next = back.Written();
    if (round == 1) QK_FUZZ_CHECK(next == bytes);
    bytes = next;
  }
  return 0;
}
