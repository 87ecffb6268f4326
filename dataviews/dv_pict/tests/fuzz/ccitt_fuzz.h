// What the CCITT fuzz targets share: a strip decoder over any bytes, the
// picture's width, height, RowsPerStrip, FillOrder and
// PhotometricInterpretation taken from the input's first four bytes. Only
// the picture's rows may change, and no more rows are done than it has.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "dv_pict/bitmap.h"
#include "dv_pict/ccitt.h"
#include "qk_fuzz.h"
#include "rtbase/storage.h"
#include "views/vstream.h"

namespace ccitt_fuzz {

// Sides up to these, so that every input runs fast.
inline constexpr std::uint32_t kMaxWidth = 4096;
inline constexpr std::uint32_t kMaxHeight = 64;
inline constexpr std::uint32_t kHead = 4;

using TDecoder = void (*)(vstream::CStream*, std::uint32_t, img_cbmp::TFaxRows&);

inline void Run(TDecoder decode, const std::uint8_t* data, std::size_t size) {
  if (size < kHead) return;
  const std::uint32_t width = 1 + ((data[0] | data[1] << 8) % kMaxWidth);
  const std::uint32_t height = 1 + data[2] % kMaxHeight;
  img_dlg::TPackedBitmap* b = img_dlg::AllocPackedBitmap(width, height, 1);
  QK_FUZZ_CHECK(b != nullptr);
  std::memset(img_dlg::GetBitmapAddr(b), 0xFF, img_dlg::GetDataSize(b));
  const std::vector<std::uint8_t> colours(img_dlg::GetColorAddr(b), img_dlg::GetColorAddr(b) + 8);
  img_cbmp::TFaxRows rows;
  rows.bitmap = b;
  rows.rowsPerStrip = 1 + (data[3] >> 2) % (height + 1);
  rows.fillOrder = data[3] & 1 ? img_cbmp::kFillLsbFirst : img_cbmp::kFillMsbFirst;
  rows.photometric = data[3] & 2 ? img_cbmp::kBlackIsZero : img_cbmp::kWhiteIsZero;
  vstream::CMemoryStream s;
  s.Init(data + kHead, static_cast<std::uint32_t>(size - kHead));
  decode(&s, static_cast<std::uint32_t>(size - kHead), rows);
  QK_FUZZ_CHECK(rows.rowsDone <= height && rows.rowsDone <= rows.rowsPerStrip);
  QK_FUZZ_CHECK(std::memcmp(colours.data(), img_dlg::GetColorAddr(b), colours.size()) == 0);
  QK_FUZZ_CHECK(img_dlg::GetWidth(b) == width && img_dlg::GetDepth(b) == height);
  rtbase::StorageFree(b);
}

}  // namespace ccitt_fuzz
