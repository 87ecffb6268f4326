// Files made by the reference libraries for the tests and the benchmark:
// JPEG by libjpeg and PNG by libpng, both in memory.
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace pict_tests {

// A JPEG of the samples fn(x, y, component) gives.
inline std::vector<std::uint8_t>
EncodeJpeg(std::uint32_t w, std::uint32_t h, int components, J_COLOR_SPACE space, int quality,
           const std::function<std::uint8_t(std::uint32_t, std::uint32_t, int)>& fn) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager is set before jpeg_create_compress, which may already report through it; the
  // standard one ends the process on a fatal error.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // A null buffer of size 0 makes jpeg_mem_dest allocate with malloc and grow the buffer itself,
  // so this function frees it at the end.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // One line of interleaved samples: with 3 components, component 1 of x = 2 stands at index 2 * 3
  // + 1 = 7.
  std::vector<JSAMPLE> row(std::size_t{w} * components);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k)
        row[x * components + k] = fn(x, y, k);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  // Flushes the last bytes and settles out and size, so the copy has to come after it.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> file(out, out + size);
  std::free(out);
  return file;
}

namespace detail {
// libpng calls this for each piece of output, in file order; the io pointer is the vector
// EncodePng registers with png_set_write_fn.
inline void PngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Empty but needed: given a null flush function, libpng would flush the io pointer as a FILE.
inline void PngFlush(png_structp) {}
}  // namespace detail

// A PNG of the packed rows given, every filter allowed; palette pictures
// take the palette entries given.
inline std::vector<std::uint8_t> EncodePng(std::uint32_t w, std::uint32_t h, int type, int depth,
                                           bool interlaced,
                                           const std::vector<const std::uint8_t*>& rows,
                                           int level = 6,
                                           const std::vector<png_color>& palette = {}) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, detail::PngWrite, detail::PngFlush);
  // IHDR goes before the palette, as libpng checks the number of entries against the colour type
  // and depth.
  png_set_IHDR(png, info, w, h, depth, type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // libpng keeps just the pointers, so rows must hold h of them, top row first, valid until
  // png_write_png returns.
  png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace pict_tests
