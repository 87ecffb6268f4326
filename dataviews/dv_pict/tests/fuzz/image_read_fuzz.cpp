// Fuzz target: detection and the reader dispatch of the format registry,
// over every reader it has. The first byte chooses the type hint of the
// stream (none, or one of the data ids a file name could give).
#include <iterator>

#include "codec_fuzz.h"
#include "dv_pict/registry.h"

namespace {

const char* const kHints[] = {nullptr, ".TGA", ".BMP", ".PCX", ".ICO", ".IMG", ".GIF", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char* hint = kHints[data[0] % std::size(kHints)];
  vstream::CMemoryStream s;
  s.Init(data + 1, static_cast<std::uint32_t>(size - 1));
  const vdata::TStr3_ type = img_dlg::GetImageType(&s, hint);
  QK_FUZZ_CHECK(s.GetPos() == 0);
  codec_fuzz::Result got;
  got.r = img_dlg::ReadImage(&s, codec_fuzz::kMsgHigh, got.msg, hint);
  codec_fuzz::CheckResult(got, static_cast<std::uint32_t>(size - 1));
  // Only a recognised format reads.
  QK_FUZZ_CHECK(!got.r || !vdata::SameId(type, vdata::MakeId(img_dlg::kUnknownType)));
  return 0;
}
