// JPEG files: the reader, which drives libjpeg one scanline at a time and
// builds the bitmap from its rows.
//
// libjpeg reports errors through an error exit that must not return. Ours
// marks the decompression failed and jumps back into Decode with longjmp;
// Decode therefore holds no object with a destructor, and no C++
// exception ever crosses libjpeg's frames.
#include <immintrin.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, whose types it uses.
#include <jerror.h>

#include "codec_io.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/photo_codecs.h"

namespace img_cbmp {

using namespace io;

namespace {

// The stream is read in pieces of this size.
constexpr std::uint32_t kSourcePiece = 32768;
constexpr std::uint32_t kGreyBits = 8, kColourBits = 24;
constexpr std::uint32_t kRgbSamples = 3;
// The value of the bytes no row has written.
constexpr std::uint8_t kWhite = 0xFF;
// The row of samples has room for two more than the widest output.
constexpr std::uint32_t kRowSlack = 2;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool failed;
};

struct SourceManager {
  jpeg_source_mgr pub;
  vstream::CStream* stream;
  JOCTET piece[kSourcePiece];
};

// Everything a decoding touches, plain data only (it lives across longjmp).
struct JpegRead {
  jpeg_decompress_struct cinfo;
  ErrorManager error;
  SourceManager source;
  bool created;
  TOBitmap* result;
  std::uint32_t rows;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  e->failed = true;
  std::longjmp(e->jump, 1);
}
// Warnings and traces are not shown.
void NoMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The end of the stream is an error: the rows not yet decoded stay white.
boolean FillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  const std::uint32_t got = src->stream->RdBin(kSourcePiece, src->piece, kSourcePiece);
  if (got == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
  src->pub.next_input_byte = src->piece;
  src->pub.bytes_in_buffer = got;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long n) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  if (n <= 0) return;
  while (static_cast<std::size_t>(n) > src->pub.bytes_in_buffer) {
    n -= static_cast<long>(src->pub.bytes_in_buffer);
    FillInput(cinfo);
  }
  src->pub.next_input_byte += n;
  src->pub.bytes_in_buffer -= static_cast<std::size_t>(n);
}

void SetSource(JpegRead& r, vstream::CStream* s) {
  r.source.stream = s;
  r.source.pub.init_source = InitSource;
  r.source.pub.fill_input_buffer = FillInput;
  r.source.pub.skip_input_data = SkipInput;
  r.source.pub.resync_to_restart = jpeg_resync_to_restart;
  r.source.pub.term_source = TermSource;
  r.source.pub.bytes_in_buffer = 0;
  r.source.pub.next_input_byte = nullptr;
  r.cinfo.src = &r.source.pub;
}

// The bitmap depth of the output: 8 for grey, 24 for RGB; 0 for any other
// output and for a picture above the pixel limit.
std::uint32_t OutputBits(const jpeg_decompress_struct& c) {
  std::uint32_t bits = 0;
  if (c.out_color_space == JCS_GRAYSCALE)
    bits = kGreyBits;
  else if (c.out_color_space == JCS_RGB)
    bits = kColourBits;
  if (img_dlg::PixelBytes(c.image_width, c.image_height, bits) > img_dlg::kMaxPixelBytes) return 0;
  return bits;
}

// Red, green, blue from the decoder become blue, green, red in the
// bitmap: four pixels at a time with byte shuffles where the processor has
// them, one at a time for the rest.
__attribute__((target("ssse3"))) std::uint32_t
CopySwappedWide(std::uint8_t* to, const std::uint8_t* from, std::uint32_t width) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  std::uint32_t x = 0;
  // 16 bytes are read and written where 12 are meant: the last group
  // stays 6 pixels from the row's end.
  for (; x + 6 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * x), _mm_shuffle_epi8(v, order));
  }
  return x;
}

void CopySwapped(std::uint8_t* to, const std::uint8_t* from, std::uint32_t width) {
  static const bool wide = __builtin_cpu_supports("ssse3");
  for (std::uint32_t x = wide ? CopySwappedWide(to, from, width) : 0; x < width; ++x) {
    to[3 * x] = from[3 * x + 2];
    to[3 * x + 1] = from[3 * x + 1];
    to[3 * x + 2] = from[3 * x];
  }
}

// Returns after the last row or after an error (through the jump). The
// result exists once decompression has started; r.rows counts the rows
// in place.
void Decode(JpegRead& r, vstream::CStream* s) {
  jpeg_decompress_struct& c = r.cinfo;
  c.err = jpeg_std_error(&r.error.pub);
  r.error.pub.error_exit = ErrorExit;
  r.error.pub.output_message = NoMessage;
  r.error.failed = false;
  if (setjmp(r.error.jump) != 0) return;

  jpeg_create_decompress(&c);
  r.created = true;
  SetSource(r, s);
  jpeg_read_header(&c, TRUE);
  // Told before the decompressor sizes its own buffers by the header.
  const std::uint32_t bits = OutputBits(c);
  if (bits == 0) return;
  jpeg_start_decompress(&c);
  const int samples = bits == kColourBits ? static_cast<int>(kRgbSamples) : 1;
  if (c.output_components != samples) return;
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(c.output_width, c.output_height, bits);
  if (!b) return;
  if (bits == kGreyBits) {
    img_dlg::TQRGBTable grey;
    img_dlg::MakeGrayTable(kGreyBits, grey);
    std::memcpy(img_dlg::GetColorAddr(b), grey.data(), img_dlg::GetColorSize(b));
  }
  r.result = SizeResult(b, s);
  JSAMPARRAY row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                          c.output_width * kRgbSamples + kRowSlack, 1);
  const std::uint32_t width = c.output_width, bytes = width * static_cast<std::uint32_t>(samples);
  const std::uint32_t bpl = img_dlg::GetBPL(b);

  img_dlg::ClearBarGraph();
  img_dlg::SetBarGraph(c.output_height);
  while (c.output_scanline < c.output_height && r.rows < c.output_height) {
    if (jpeg_read_scanlines(&c, row, 1) != 1) return;
    std::uint8_t* to = TopRow(b, r.rows);
    const std::uint8_t* from = row[0];
    if (bits == kColourBits) {
      CopySwapped(to, from, width);
      to += bytes;
    } else {
      std::memcpy(to, from, bytes);
      to += bytes;
    }
    std::memset(to, kWhite, bpl - bytes);
    ++r.rows;
    img_dlg::UpdateBarGraph();
  }
}

}  // namespace

TOBitmap* RdJPG(vstream::CStream* s, std::uint32_t, char*) {
  static_assert(std::is_trivially_destructible_v<JpegRead>);
  JpegRead r{};
  Decode(r, s);
  if (r.created) jpeg_destroy_decompress(&r.cinfo);
  // The rows an error left undecoded are white.
  if (TPackedBitmap* b = r.result ? r.result->first.bitmap : nullptr)
    for (std::uint32_t y = r.rows; y < img_dlg::GetDepth(b); ++y)
      std::memset(TopRow(b, y), kWhite, img_dlg::GetBPL(b));
  return r.result;
}

}  // namespace img_cbmp
