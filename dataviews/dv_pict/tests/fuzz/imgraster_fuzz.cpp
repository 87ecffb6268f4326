// Fuzz target: the own raster file reader. What it reads is a sound bitmap
// that the writer stores, plain and coded, and the reader gives back.
#include "codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codec_fuzz::Result got;
  codec_fuzz::Read(got, img_cbmp::RdIMG, data, size);
  if (got.bitmap())
    for (const std::uint32_t compression : {img_cbmp::kImgNone, img_cbmp::kImgRL})
      codec_fuzz::CheckRoundTrip(
          got.bitmap(),
          [&](vstream::CStream* s) {
            return img_cbmp::WrIMG(s, got.bitmap(), compression, codec_fuzz::kMsgHigh, nullptr);
          },
          img_cbmp::RdIMG);
  return 0;
}
