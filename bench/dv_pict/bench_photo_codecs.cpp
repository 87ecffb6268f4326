// The PNG, JPEG and Targa codecs against the libraries that read and write
// the same formats: a 1024 x 768 RGB picture decoded and encoded beside
// libpng, decoded from JPEG beside libjpeg driven directly, and read from a
// run-length Targa file beside Qt's Targa reader on the same picture stored
// plain (the only Targa type Qt reads).
#include <jpeglib.h>
#include <png.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "dv_pict/bitmap.h"
#include "dv_pict/photo_codecs.h"
#include "ratio.h"
#include "rtbase/storage.h"
#include "views/vstream.h"
#include "../../dataviews/dv_pict/tests/reference_codecs.h"

namespace {

// Both sides of each ratio draw on one synthetic picture held in memory. The first call to In
// builds it as RGB rows, as a packed bitmap and as PNG, JPEG and two Targa files, and later calls
// return the same object. The decoding functions of the library go through Read, while the
// reference side calls libpng, libjpeg or Qt directly. The PNG and JPEG decoders get identical
// bytes on both sides; the Targa pair shares only the pixels. Results are handed to qkbench::Keep,
// and the QK_RATIO lines pair the functions.
constexpr std::uint32_t kWidth = 1024, kHeight = 768;
constexpr int kPngLevel = 6;
constexpr int kJpegQuality = 90;

// Gradients with a pattern and a little noise, as rows of red, green, blue.
std::vector<std::uint8_t> Pixels() {
  std::vector<std::uint8_t> px(std::size_t{kWidth} * kHeight * 3);
  std::uint32_t noise = 1;
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      // The fixed seed gives the same picture in every run. The top four bits add 0 to 15 to red:
      // the first step yields 1103527590, whose top bits are 4, so the first red value is 4. Near
      // the right edge the sum can pass 255 and wraps in the cast.
      noise = noise * 1103515245u + 12345u;
      std::uint8_t* p = &px[(std::size_t{y} * kWidth + x) * 3];
      p[0] = static_cast<std::uint8_t>(x / 4 + (noise >> 28));
      p[1] = static_cast<std::uint8_t>(y / 3);
      p[2] = ((x / 32 + y / 32) & 1) ? 200 : 60;
    }
  return px;
}

// --- libpng in memory -------------------------------------------------------------------
struct MemoryIn {
  const std::uint8_t* p;
  std::size_t left;
};
void ReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<MemoryIn*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below never runs past the end of the input.
  if (n > in->left) png_error(png, "short");
  std::memcpy(out, in->p, n);
  in->p += n;
  in->left -= n;
}
std::vector<std::uint8_t> LibPngWrite(const std::vector<std::uint8_t>& px) {
  std::vector<const std::uint8_t*> rows(kHeight);
  for (std::uint32_t y = 0; y < kHeight; ++y)
    rows[y] = &px[std::size_t{y} * kWidth * 3];
  return pict_tests::EncodePng(kWidth, kHeight, PNG_COLOR_TYPE_RGB, 8, false, rows, kPngLevel);
}

void LibPngRead(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& rows) {
  // libpng keeps only the address of this object, so it has to outlive every read call below.
  MemoryIn in{file.data(), file.size()};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &in, ReadFn);
  png_read_info(png, info);
  // No transformations are requested, so the stride follows the file's own format: 8-bit RGB at
  // 1024 pixels gives 3072 bytes.
  const std::size_t stride = png_get_rowbytes(png, info);
  rows.resize(stride * png_get_image_height(png, info));
  for (std::uint32_t y = 0; y < png_get_image_height(png, info); ++y)
    png_read_row(png, &rows[y * stride], nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

// --- The inputs ---------------------------------------------------------------------------
struct Inputs {
  std::vector<std::uint8_t> rgb;
  img_dlg::TPackedBitmap* bitmap = nullptr;
  std::vector<std::uint8_t> png, jpeg, tga, tgaPlain;
  Inputs() : rgb(Pixels()) {
    bitmap = img_dlg::AllocPackedBitmap(kWidth, kHeight, 24);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      // Picture row 0 goes to the last row in memory, as the bitmap is filled bottom row first.
      // The step is GetBPL rather than width times 3, so any row padding is respected.
      std::uint8_t* row =
          img_dlg::GetBitmapAddr(bitmap) + std::size_t{img_dlg::GetBPL(bitmap)} * (kHeight - 1 - y);
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const std::uint8_t* p = &rgb[(std::size_t{y} * kWidth + x) * 3];
        row[3 * x] = p[2];
        row[3 * x + 1] = p[1];
        row[3 * x + 2] = p[0];
      }
    }
    // The encoders below read rgb, which the initializer list has already filled.
    png = LibPngWrite(rgb);
    jpeg = JpegFile();
    tga = TgaFile(true);
    tgaPlain = TgaFile(false);
  }

  std::vector<std::uint8_t> JpegFile() const {
    return pict_tests::EncodeJpeg(kWidth, kHeight, 3, JCS_RGB, kJpegQuality,
                                  [&](std::uint32_t x, std::uint32_t y, int k) {
                                    return rgb[(std::size_t{y} * kWidth + x) * 3 + k];
                                  });
  }

  // 24 bits, bottom row first; type 10 with runs where the pattern is
  // flat and literal packets of up to 128 pixels elsewhere, or type 2
  // (Qt's Targa reader takes no other type).
  std::vector<std::uint8_t> TgaFile(bool runLength) const {
    std::vector<std::uint8_t> f(img_cbmp::kTgaHeaderSize, 0);
    f[2] = runLength ? 10 : 2;
    // Sizes are stored low byte first: 1024 becomes 0, 4 and 768 becomes 0, 3.
    f[12] = kWidth & 255;
    f[13] = kWidth >> 8;
    f[14] = kHeight & 255;
    f[15] = kHeight >> 8;
    f[16] = 24;
    for (std::uint32_t y = kHeight; y-- > 0;) {
      const std::uint8_t* row = &rgb[std::size_t{y} * kWidth * 3];
      if (!runLength) {
        for (std::uint32_t x = 0; x < kWidth; ++x)
          f.insert(f.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        continue;
      }
      for (std::uint32_t x = 0; x < kWidth;) {
        std::uint32_t n = 1;
        // A run is measured against its first pixel and ends at the row's end, so no packet
        // crosses rows.
        while (x + n < kWidth && n < 128 && std::memcmp(row + 3 * x, row + 3 * (x + n), 3) == 0)
          ++n;
        if (n > 1) {
          // The high bit marks a run and the low seven bits hold its length less one: 2 pixels
          // give 129, 128 give 255.
          f.push_back(static_cast<std::uint8_t>(127 + n));
          f.insert(f.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        } else {
          // The literal grows while neighbours differ. For A B B it takes A and B, and the second
          // B starts the next packet.
          while (x + n < kWidth && n < 128 &&
                 std::memcmp(row + 3 * (x + n - 1), row + 3 * (x + n), 3) != 0)
            ++n;
          f.push_back(static_cast<std::uint8_t>(n - 1));
          for (std::uint32_t i = 0; i < n; ++i)
            f.insert(f.end(), {row[3 * (x + i) + 2], row[3 * (x + i) + 1], row[3 * (x + i)]});
        }
        x += n;
      }
    }
    // The footer of the newer form, without which Qt does not take the file.
    static constexpr char kFooter[] = "TRUEVISION-XFILE.";
    f.insert(f.end(), 8, 0);
    // sizeof counts the terminating zero, which belongs to the footer: 8 zero bytes for the two
    // absent offsets plus 18 make 26.
    f.insert(f.end(), kFooter, kFooter + sizeof kFooter);
    return f;
  }
};

const Inputs& In() {
  static const Inputs in;
  return in;
}

void Read(img_cbmp::TReader reader, const std::vector<std::uint8_t>& file) {
  vstream::CMemoryStream s;
  s.Init(file.data(), static_cast<std::uint32_t>(file.size()));
  img_dlg::TOBitmap* r = reader(&s, 0, nullptr);
  // A failed decode ends the run instead of passing as a very fast one.
  if (!r) std::abort();
  qkbench::Keep(r->first.width);
  img_dlg::DoneBitmap(r);
}

void PngDecodeOurs() {
  Read(img_cbmp::RdPNG, In().png);
}
void PngDecodeTheirs() {
  std::vector<std::uint8_t> rows;
  LibPngRead(In().png, rows);
  if (rows.empty()) std::abort();
  qkbench::Keep(rows.size());
}

void PngEncodeOurs() {
  vstream::CMemoryStream s;
  img_cbmp::WrPNG(&s, In().bitmap, 0, nullptr);
  qkbench::Keep(s.Size());
}
void PngEncodeTheirs() {
  qkbench::Keep(LibPngWrite(In().rgb).size());
}

void JpegDecodeOurs() {
  Read(img_cbmp::RdJPG, In().jpeg);
}
void JpegDecodeTheirs() {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  // The error manager must be in place before jpeg_create_decompress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, In().jpeg.data(), In().jpeg.size());
  jpeg_read_header(&c, TRUE);
  jpeg_start_decompress(&c);
  std::vector<std::uint8_t> pixels(std::size_t{c.output_width} * c.output_height * 3);
  while (c.output_scanline < c.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the target row is worked out afresh before
    // each call.
    JSAMPROW row = &pixels[std::size_t{c.output_scanline} * c.output_width * 3];
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  qkbench::Keep(pixels.size());
}

void TgaDecodeOurs() {
  Read(img_cbmp::RdTGA, In().tga);
}
void TgaDecodeTheirs() {
  QImage q;
  // The format is named because a Targa file has no signature at its start to be recognised by.
  if (!q.loadFromData(In().tgaPlain.data(), static_cast<int>(In().tgaPlain.size()), "TGA"))
    std::abort();
  qkbench::Keep(q.width());
}

}  // namespace

QK_RATIO("png_decode_vs_libpng", PngDecodeOurs, PngDecodeTheirs);
QK_RATIO("png_encode_vs_libpng", PngEncodeOurs, PngEncodeTheirs);
QK_RATIO("jpeg_decode_vs_libjpeg", JpegDecodeOurs, JpegDecodeTheirs);
QK_RATIO("tga_rle_decode_vs_qt", TgaDecodeOurs, TgaDecodeTheirs);
