// Fuzz target: the JPEG reader. Whatever it is given, it answers with a
// sound bitmap within the pixel limit or a refusal.
#include "codec_fuzz.h"
#include "dv_pict/photo_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codec_fuzz::Result got;
  codec_fuzz::Read(got, img_cbmp::RdJPG, data, size);
  return 0;
}
