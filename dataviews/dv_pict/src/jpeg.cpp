// JPEG files: the reader, which drives libjpeg one scanline at a time and
// builds the bitmap from its rows.
//
// libjpeg reports errors through an error exit that must not return. Ours
// marks the decompression failed and jumps back into Decode with longjmp;
// Decode therefore holds no object with a destructor, and no C++
// exception ever crosses libjpeg's frames.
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
constexpr std::uint32_t kSourcePiece = 4096;
constexpr std::uint32_t kGreyBits = 8, kColourBits = 24;
constexpr std::uint32_t kRgbSamples = 3;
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

// The bitmap of the output, all pixels white; null when the output is
// neither grey nor RGB or exceeds the pixel limit.
TPackedBitmap* NewBitmap(const jpeg_decompress_struct& c) {
  std::uint32_t bits = 0;
  if (c.out_color_space == JCS_GRAYSCALE)
    bits = kGreyBits;
  else if (c.out_color_space == JCS_RGB)
    bits = kColourBits;
  if (bits == 0 ||
      img_dlg::PixelBytes(c.image_width, c.image_height, bits) > img_dlg::kMaxPixelBytes)
    return nullptr;
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(c.image_width, c.image_height, bits);
  if (!b) return nullptr;
  if (bits == kGreyBits) {
    img_dlg::TQRGBTable grey;
    img_dlg::MakeGrayTable(kGreyBits, grey);
    std::memcpy(img_dlg::GetColorAddr(b), grey.data(), img_dlg::GetColorSize(b));
  }
  std::memset(img_dlg::GetBitmapAddr(b), 0xFF, img_dlg::GetDataSize(b));
  return b;
}

// Returns after the last row or after an error (through the jump).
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
  // Checked before the decompressor sizes its own buffers by the header.
  TPackedBitmap* b = NewBitmap(c);
  if (!b) return;
  r.result = SizeResult(b, s);
  jpeg_start_decompress(&c);
  const int samples = img_dlg::GetBPP(b) == kColourBits ? static_cast<int>(kRgbSamples) : 1;
  if (c.output_width != img_dlg::GetWidth(b) || c.output_height != img_dlg::GetDepth(b) ||
      c.output_components != samples) {
    img_dlg::DoneBitmap(r.result);
    return;
  }
  JSAMPARRAY row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                          c.output_width * kRgbSamples + kRowSlack, 1);
  const std::uint32_t bytes = c.output_width * static_cast<std::uint32_t>(c.output_components);
  const bool colour = img_dlg::GetBPP(b) == kColourBits;

  img_dlg::ClearBarGraph();
  img_dlg::SetBarGraph(c.output_height);
  for (std::uint32_t y = 0; c.output_scanline < c.output_height && y < img_dlg::GetDepth(b); ++y) {
    if (jpeg_read_scanlines(&c, row, 1) != 1) return;
    std::uint8_t* to = TopRow(b, y);
    std::memcpy(to, row[0], bytes);
    if (colour) img_dlg::ChangeRB(to, c.output_width);
    img_dlg::UpdateBarGraph();
  }
}

} // namespace

TOBitmap* RdJPG(vstream::CStream* s, std::uint32_t, char*) {
  static_assert(std::is_trivially_destructible_v<JpegRead>);
  JpegRead r{};
  Decode(r, s);
  if (r.created) jpeg_destroy_decompress(&r.cinfo);
  return r.result;
}

} // namespace img_cbmp
