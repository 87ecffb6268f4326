// Fuzz target: the GIF reader. What it reads is a sound bitmap with sound
// frames; the writer stores the first image and the reader gives back the
// same pixel values.
#include "codec_fuzz.h"
#include "dv_pict/gif.h"

namespace gif_fuzz {

// The frames agree with their bitmaps and stay within the pixel limit
// together.
void CheckFrames(const img_dlg::TOBitmap* r) {
  std::uint32_t count = 1;
  std::uint64_t bytes = img_dlg::GetDataSize(r->first.bitmap);
  for (const img_dlg::TBmpRec* f = r->frames; f; f = f->next) {
    ++count;
    QK_FUZZ_CHECK(f->bitmap != nullptr);
    QK_FUZZ_CHECK(f->width == img_dlg::GetWidth(f->bitmap) && f->height == img_dlg::GetDepth(f->bitmap));
    QK_FUZZ_CHECK(img_dlg::GetBPP(f->bitmap) == r->bitsPerPixel);
    bytes += img_dlg::GetDataSize(f->bitmap);
  }
  QK_FUZZ_CHECK(count == r->count);
  QK_FUZZ_CHECK(bytes <= img_dlg::kMaxPixelBytes);
}

// The pixel values of 1-, 4- and 8-bit bitmaps agree (bits past the width
// are left out: the reader leaves what it never decoded at 0xFF).
bool SamePixelValues(const img_dlg::TPackedBitmap* a, const img_dlg::TPackedBitmap* b) {
  if (!a || !b || img_dlg::GetWidth(a) != img_dlg::GetWidth(b) || img_dlg::GetDepth(a) != img_dlg::GetDepth(b) ||
      img_dlg::GetBPP(a) != img_dlg::GetBPP(b))
    return false;
  const std::uint32_t bits = img_dlg::GetBPP(a), perByte = 8 / bits, mask = (1u << bits) - 1;
  for (std::uint32_t y = 0; y < img_dlg::GetDepth(a); ++y) {
    const std::uint8_t* ra = img_dlg::GetBitmapAddr(a) + std::size_t{img_dlg::GetBPL(a)} * y;
    const std::uint8_t* rb = img_dlg::GetBitmapAddr(b) + std::size_t{img_dlg::GetBPL(b)} * y;
    for (std::uint32_t x = 0; x < img_dlg::GetWidth(a); ++x) {
      const std::uint32_t shift = (perByte - 1 - x % perByte) * bits;
      if (((ra[x / perByte] >> shift) & mask) != ((rb[x / perByte] >> shift) & mask)) return false;
    }
  }
  return true;
}

}  // namespace gif_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codec_fuzz::Result got;
  codec_fuzz::Read(got, img_cbmp::RdGIF, data, size);
  if (!got.r) return 0;
  gif_fuzz::CheckFrames(got.r);
  const img_dlg::TPackedBitmap* b = got.bitmap();
  if (img_dlg::GetDataSize(b) > codec_fuzz::kRoundTripBytes) return 0;
  vstream::CMemoryStream file;
  QK_FUZZ_CHECK(img_cbmp::WrGIF(&file, b, codec_fuzz::kMsgHigh, nullptr));
  file.Seek(0);
  codec_fuzz::Result back;
  back.r = img_cbmp::RdGIF(&file, codec_fuzz::kMsgHigh, back.msg);
  QK_FUZZ_CHECK(gif_fuzz::SamePixelValues(b, back.bitmap()));
  return 0;
}
