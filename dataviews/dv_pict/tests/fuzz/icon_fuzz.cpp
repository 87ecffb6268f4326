// Fuzz target: the icon reader over every icon form (the first four bytes
// choose it). What it reads is a sound bitmap; one of 4 or 8 bits the own
// icon writer stores and the reader gives back with the same pixels.
#include "codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codec_fuzz::Result got;
  codec_fuzz::Read(got, img_cbmp::RdICO, data, size);
  const img_dlg::TPackedBitmap* b = got.bitmap();
  if (b && (img_dlg::GetBPP(b) == 4 || img_dlg::GetBPP(b) == 8) && img_dlg::GetWidth(b) <= 0xFFFF &&
      img_dlg::GetDepth(b) <= 0xFFFF)
    codec_fuzz::CheckRoundTrip(
        b, [&](vstream::CStream* s) { return img_cbmp::WrICO(s, b, codec_fuzz::kMsgHigh, nullptr); }, img_cbmp::RdICO);
  return 0;
}
