// Fuzz target: the PCX reader. What it reads is a sound bitmap that the
// writer stores and the reader gives back with the same pixels.
#include "codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codec_fuzz::Result got;
  codec_fuzz::Read(got, img_cbmp::RdPCX, data, size);
  if (got.bitmap())
    codec_fuzz::CheckRoundTrip(
        got.bitmap(), [&](vstream::CStream* s) { return img_cbmp::WrPCX(s, got.bitmap(), codec_fuzz::kMsgHigh, nullptr); },
        img_cbmp::RdPCX);
  return 0;
}
