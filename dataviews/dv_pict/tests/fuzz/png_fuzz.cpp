// Fuzz target: the PNG reader. What it reads is a sound bitmap that the
// writer stores and the reader gives back with the same pixels.
#include "codec_fuzz.h"
#include "dv_pict/photo_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codec_fuzz::Result got;
  codec_fuzz::Read(got, img_cbmp::RdPNG, data, size);
  if (got.bitmap())
    codec_fuzz::CheckRoundTrip(
        got.bitmap(),
        [&](vstream::CStream* s) {
          return img_cbmp::WrPNG(s, got.bitmap(), codec_fuzz::kMsgHigh, nullptr);
        },
        img_cbmp::RdPNG);
  return 0;
}
