// What the codec fuzz targets share: reading an input through a reader,
// the checks every reader result must pass, and a writer's round trip.
#pragma once

#include <cstdint>
#include <cstring>

#include "dv_pict/bitmap.h"
#include "dv_pict/codecs.h"
#include "dv_pict/texts.h"
#include "qk_fuzz.h"
#include "views/vstream.h"

namespace codec_fuzz {

inline constexpr std::uint32_t kMsgHigh = 127;

// A reader result, released at the end of the scope.
struct Result {
  img_dlg::TOBitmap* r = nullptr;
  char msg[kMsgHigh + 1] = {};
  ~Result() { img_dlg::DoneBitmap(r); }
  const img_dlg::TPackedBitmap* bitmap() const { return r ? r->first.bitmap : nullptr; }
};

// A result holds a bitmap that agrees with itself and the record, within
// the pixel limit; a refusal says so with the library's text (or nothing).
inline void CheckResult(const Result& got, std::uint32_t size) {
  if (!got.r) {
    QK_FUZZ_CHECK(got.msg[0] == 0 || std::strcmp(got.msg, dv_pict_::_NotValidImage) == 0);
    return;
  }
  const img_dlg::TPackedBitmap* b = got.bitmap();
  QK_FUZZ_CHECK(b != nullptr);
  QK_FUZZ_CHECK(got.r->first.width == img_dlg::GetWidth(b) && got.r->first.height == img_dlg::GetDepth(b));
  QK_FUZZ_CHECK(img_dlg::GetDataSize(b) <= img_dlg::kMaxPixelBytes);
  QK_FUZZ_CHECK(got.r->fileSize == size);
}

inline void Read(Result& out, img_cbmp::TReader reader, const std::uint8_t* data, std::size_t size) {
  vstream::CMemoryStream s;
  s.Init(data, static_cast<std::uint32_t>(size));
  out.r = reader(&s, kMsgHigh, out.msg);
  CheckResult(out, static_cast<std::uint32_t>(size));
}

// The pixel bytes of every row (without padding) agree.
inline bool SamePixels(const img_dlg::TPackedBitmap* a, const img_dlg::TPackedBitmap* b) {
  if (!a || !b || img_dlg::GetWidth(a) != img_dlg::GetWidth(b) || img_dlg::GetDepth(a) != img_dlg::GetDepth(b) ||
      img_dlg::GetBPP(a) != img_dlg::GetBPP(b))
    return false;
  const std::uint32_t bytes = (img_dlg::GetWidth(a) * img_dlg::GetBPP(a) + 7) / 8;
  for (std::uint32_t y = 0; y < img_dlg::GetDepth(a); ++y)
    if (std::memcmp(img_dlg::GetBitmapAddr(a) + std::size_t{img_dlg::GetBPL(a)} * y,
                    img_dlg::GetBitmapAddr(b) + std::size_t{img_dlg::GetBPL(b)} * y, bytes) != 0)
      return false;
  return true;
}

// Larger pictures skip the round trip (time only: the reading itself is
// checked at any size).
inline constexpr std::uint32_t kRoundTripBytes = 4u << 20;

// What the writer makes of the bitmap reads back through the reader to the
// same pixels (a writer may refuse sizes its format cannot state).
template <class Write>
void CheckRoundTrip(const img_dlg::TPackedBitmap* b, Write&& write, img_cbmp::TReader reader) {
  if (img_dlg::GetDataSize(b) > kRoundTripBytes) return;
  vstream::CMemoryStream file;
  if (!write(&file)) return;
  Result back;
  file.Seek(0);
  back.r = reader(&file, kMsgHigh, back.msg);
  QK_FUZZ_CHECK(SamePixels(b, back.bitmap()));
}

}  // namespace codec_fuzz
