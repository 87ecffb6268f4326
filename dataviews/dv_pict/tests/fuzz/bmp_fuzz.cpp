// Fuzz target: the BMP reader, on a file (first byte even) or a bare packed
// bitmap (odd). What it reads is a sound bitmap that the writer stores and
// the reader gives back unchanged.
#include "codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  codec_fuzz::Result got;
  codec_fuzz::Read(got, data[0] & 1 ? img_cbmp::RdPackedDIB : img_cbmp::RdBMP, data + 1, size - 1);
  if (got.bitmap())
    codec_fuzz::CheckRoundTrip(
        got.bitmap(), [&](vstream::CStream* s) { return img_cbmp::WrBMP(s, got.bitmap(), codec_fuzz::kMsgHigh, nullptr); },
        img_cbmp::RdBMP);
  return 0;
}
