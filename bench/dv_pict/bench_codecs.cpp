// The BMP reader against Qt's own on the same bytes: a 24-bit 2048 x 2048
// file and an 8-bit RLE8 file of the same size, both read by each side.
#include <QImage>

#include <cstring>
#include <vector>

#include "dv_pict/bitmap.h"
#include "dv_pict/codecs.h"
#include "ratio.h"
#include "views/vstream.h"

namespace {

// Two BMP files are built in memory on first use, and both readers then decode the same bytes.
// BmpFile puts the headers in front of a colour table and pixel data; Files makes one plain 24-bit
// file and one RLE8 file with it. Ours and Theirs each read both files per call, so a ratio covers
// the two formats together.
constexpr std::uint32_t kCodecSide = 2048;

// Low byte first, as BMP stores numbers; bits above the low 16 are dropped, which Put32 relies on
// for its first half.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}

// A BMP file of the headers, table and pixel data given.
std::vector<std::uint8_t> BmpFile(std::uint32_t bits, std::uint32_t compression, const std::vector<std::uint8_t>& table,
                                  const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> f = {'B', 'M'};
  // 14 bytes of file header and 40 of info header come before the table; with 256 entries of 4
  // bytes the pixels start at 54 + 1024 = 1078.
  const std::uint32_t offset = 54 + static_cast<std::uint32_t>(table.size());
  Put32(f, offset + static_cast<std::uint32_t>(pixels.size()));
  Put32(f, 0);
  Put32(f, offset);
  // A positive height means the bottom row comes first.
  for (const std::uint32_t v : {40u, kCodecSide, kCodecSide}) Put32(f, v);
  Put16(f, 1);
  Put16(f, bits);
  Put32(f, compression);
  Put32(f, static_cast<std::uint32_t>(pixels.size()));
  // Resolution and colour counts; zero colours used stands for the full 256 entries at 8 bits.
  for (int i = 0; i < 4; ++i) Put32(f, 0);
  f.insert(f.end(), table.begin(), table.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

struct Files {
  std::vector<std::uint8_t> rgb, rle;
  Files() {
    // A row takes 2048 * 3 = 6144 bytes, a multiple of four, so no padding is added.
    std::vector<std::uint8_t> px;
    for (std::uint32_t y = 0; y < kCodecSide; ++y)
      for (std::uint32_t x = 0; x < kCodecSide; ++x) {
        px.push_back(static_cast<std::uint8_t>(x / 8));
        px.push_back(static_cast<std::uint8_t>(y / 8));
        px.push_back(((x ^ y) & 64) ? 220 : 40);
      }
    rgb = BmpFile(24, img_cbmp::kBmpNone, {}, px);
    // Runs of 16 equal bytes, a literal stretch every eighth row, an end
    // of line after each row.
    std::vector<std::uint8_t> table, code;
    for (std::uint32_t i = 0; i < 256; ++i) table.insert(table.end(), {std::uint8_t(i), std::uint8_t(255 - i), 0, 0});
    for (std::uint32_t y = 0; y < kCodecSide; ++y) {
      for (std::uint32_t x = 0; x < kCodecSide; x += 16) {
        if (y % 8 == 0) {
          // A zero and a count of 3 or more open a literal stretch; 16 is even, so no pad byte
          // follows.
          code.insert(code.end(), {0, 16});
          for (std::uint32_t i = 0; i < 16; ++i) code.push_back(static_cast<std::uint8_t>(x + i + y));
        } else {
          // The colour wraps at 256: x = 2032, y = 2047 gives 127 + 255 = 382, stored as 126.
          code.insert(code.end(), {16, static_cast<std::uint8_t>(x / 16 + y / 8)});
        }
      }
      code.insert(code.end(), {0, 0});
    }
    // Marks the end of the bitmap.
    code.insert(code.end(), {0, 1});
    rle = BmpFile(8, img_cbmp::kBmpRLE8, table, code);
  }
};

const Files& F() {
  static const Files f;
  return f;
}

void Ours() {
  for (const auto* file : {&F().rgb, &F().rle}) {
    vstream::CMemoryStream s;
    s.Init(file->data(), static_cast<std::uint32_t>(file->size()));
    img_dlg::TOBitmap* r = img_cbmp::RdBMP(&s, 0, nullptr);
    qkbench::Keep(r->first.width);
    // Frees the picture on each pass, as QImage does for the other side when it leaves scope.
    img_dlg::DoneBitmap(r);
  }
}

void Theirs() {
  for (const auto* file : {&F().rgb, &F().rle}) {
    QImage q;
    q.loadFromData(file->data(), static_cast<int>(file->size()), "BMP");
    qkbench::Keep(q.width());
  }
}

}  // namespace

QK_RATIO("bmp_decode_vs_qt", Ours, Theirs);
