// Fuzz target: the TIFF reader. The first byte chooses the writer's
// compression (none, LZW, PackBits), the rest is the file. What the reader
// gives is a sound bitmap; one of 1, 4, 8 or 24 bits the writer stores and
// the reader gives back with the same pixels.
#include "codec_fuzz.h"
#include "dv_pict/tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint32_t option = img_cbmp::kTiffWriteNone + data[0] % 3;
  codec_fuzz::Result got;
  codec_fuzz::Read(got, img_cbmp::RdTIF, data + 1, size - 1);
  const img_dlg::TPackedBitmap* b = got.bitmap();
  if (!b || img_dlg::GetBPP(b) == 16) return 0;
  if (img_dlg::GetWidth(b) > 0xFFFF || img_dlg::GetDepth(b) > 0xFFFF) return 0;
  codec_fuzz::CheckRoundTrip(
      b, [&](vstream::CStream* s) { return img_cbmp::WrTIF(s, b, option, codec_fuzz::kMsgHigh, nullptr); },
      img_cbmp::RdTIF);
  return 0;
}
