// The GIF and TIFF codecs against the Debian libraries on the same bytes:
// a 1024 x 768 8-bit GIF read and written, an LZW colour TIFF of the same
// size and a 2480 x 3508 Group 4 page read (libtiff reads their strips).
#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dv_pict/bitmap.h"
#include "dv_pict/gif.h"
#include "dv_pict/tiff.h"
#include "ratio.h"
#include "rtbase/storage.h"
#include "views/vstream.h"

namespace gif_tiff_bench {

// The test files are made once, on the first call of F(), and each pair of functions then works on
// the same input. The GIF and the LZW TIFF come from our own writers, the Group 4 page from
// libtiff through the Mem callbacks. ReadOurs drives our readers; ReadStripsTheirs and the giflib
// functions do the matching work on the library side. The encoders start from the 8-bit picture
// that Files keeps.
constexpr std::uint32_t kWidth = 1024, kHeight = 768;
constexpr std::uint32_t kPageWidth = 2480, kPageHeight = 3508, kPageRowsPerStrip = 64;

// A picture with smooth areas, edges and some noise, as photographs and
// drawings reduced to a palette have.
std::uint8_t Sample(std::uint32_t x, std::uint32_t y, std::uint32_t c, std::uint32_t& noise) {
  // The state wraps modulo 2^32 and advances on each call, so the pixels depend on the order of
  // calls but repeat from run to run.
  noise = noise * 1103515245u + 12345u;
  const std::uint32_t band = ((x / 96) + (y / 64)) % 3 == c ? 120 : 0;
  // With x = 96, y = 0, c = 1 the slope gives 96 * 2 / 8 = 24 and the band 120, so the sample is
  // 144 plus a noise of 0 to 3. Larger sums wrap at 256.
  return static_cast<std::uint8_t>((x * (c + 1) / 8 + y / 6 + band + ((noise >> 28) & 3)) & 0xFF);
}

// Bytes in memory as a libtiff file.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  toff_t pos = 0;
};
tsize_t MemRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  // Cuts the count to what is left: at position 90 of 100 bytes a request for 16 gives 10. At or
  // past the end it gives 0.
  const tsize_t k = std::max<tsize_t>(0, std::min<tsize_t>(n, static_cast<tsize_t>(f->bytes.size()) - f->pos));
  std::memcpy(buf, f->bytes.data() + f->pos, k);
  f->pos += k;
  return k;
}
tsize_t MemWrite(thandle_t h, tdata_t buf, tsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  // Grows the file only when the write passes its end; a write further back overwrites in place,
  // as libtiff needs when it fills in offsets later.
  if (f->pos + n > f->bytes.size()) f->bytes.resize(f->pos + n);
  std::memcpy(f->bytes.data() + f->pos, buf, n);
  f->pos += n;
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  // A position past the end is allowed and leaves the size alone; the next write fills the gap
  // with zeros.
  f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : f->bytes.size() + off;
  return f->pos;
}
// The bytes belong to the MemoryFile, so they can still be read after TIFFClose.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
// Returning 0 refuses the mapping, so libtiff reads through MemRead.
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}
// The TIFF keeps the address of f, so f has to outlive it.
TIFF* MemOpen(MemoryFile& f, const char* mode) {
  return TIFFClientOpen("memory", mode, &f, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

// giflib's input and output on memory.
struct GifBytes {
  // Set for decoding only; an encoder leaves it null and collects its bytes in out.
  const std::vector<std::uint8_t>* in = nullptr;
  std::size_t pos = 0;
  std::vector<std::uint8_t> out;
};
int GifRead(GifFileType* g, GifByteType* buf, int n) {
  auto* b = static_cast<GifBytes*>(g->UserData);
  // May return fewer bytes than asked for at the end of the data, which giflib takes as a failed
  // read.
  const std::size_t k = std::min<std::size_t>(n, b->in->size() - b->pos);
  std::memcpy(buf, b->in->data() + b->pos, k);
  b->pos += k;
  return static_cast<int>(k);
}
int GifWrite(GifFileType* g, const GifByteType* buf, int n) {
  auto* b = static_cast<GifBytes*>(g->UserData);
  b->out.insert(b->out.end(), buf, buf + n);
  return n;
}

struct Files {
  img_dlg::TPackedBitmap* picture = nullptr;  // 8 bits
  std::vector<std::uint8_t> gif, lzwTiff, g4Tiff;
  Files() {
    std::uint32_t noise = 1;
    picture = img_dlg::AllocPackedBitmap(kWidth, kHeight, 8);
    std::uint8_t* table = img_dlg::GetColorAddr(picture);
    for (std::uint32_t i = 0; i < 256; ++i) {
      // Entries are blue, green, red; GifEncodeTheirs turns them round for giflib.
      table[4 * i] = static_cast<std::uint8_t>(i);
      table[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
      table[4 * i + 2] = static_cast<std::uint8_t>(i * 3);
    }
    const std::uint32_t bpl = img_dlg::GetBPL(picture);
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x)
        img_dlg::GetBitmapAddr(picture)[std::size_t{bpl} * y + x] = Sample(x, y, 0, noise);
    vstream::CMemoryStream s;
    img_cbmp::WrGIF(&s, picture, 0, nullptr);
    // Copies the bytes out, since the stream ends with this constructor.
    gif.assign(s.Data(), s.Data() + s.Size());

    img_dlg::TPackedBitmap* colour = img_dlg::AllocPackedBitmap(kWidth, kHeight, 24);
    const std::uint32_t bpl24 = img_dlg::GetBPL(colour);
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x)
        for (std::uint32_t c = 0; c < 3; ++c)
          img_dlg::GetBitmapAddr(colour)[std::size_t{bpl24} * y + 3 * x + c] = Sample(x, y, c, noise);
    vstream::CMemoryStream t;
    img_cbmp::WrTIF(&t, colour, img_cbmp::kTiffWriteLZW, 0, nullptr);
    lzwTiff.assign(t.Data(), t.Data() + t.Size());
    rtbase::StorageFree(colour);

    // A page of text-like marks: short black strokes on white.
    MemoryFile page;
    TIFF* w = MemOpen(page, "w");
    TIFFSetField(w, TIFFTAG_IMAGEWIDTH, kPageWidth);
    TIFFSetField(w, TIFFTAG_IMAGELENGTH, kPageHeight);
    TIFFSetField(w, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(w, TIFFTAG_SAMPLESPERPIXEL, 1);
    // A 0 bit is white, so a cleared row is blank paper and the strokes are set bits.
    TIFFSetField(w, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(w, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // 3508 rows make 55 strips, the last with 3508 - 54 * 64 = 52 rows.
    TIFFSetField(w, TIFFTAG_ROWSPERSTRIP, kPageRowsPerStrip);
    std::vector<std::uint8_t> row((kPageWidth + 7) / 8);
    for (std::uint32_t y = 0; y < kPageHeight; ++y) {
      // The strokes are OR-ed in, so the marks of the row before have to be cleared first.
      std::fill(row.begin(), row.end(), 0);
      // Marks fall on 28 of 60 rows, as lines of text do, with a margin of about 200 rows at top
      // and bottom.
      const bool textLine = (y % 60) >= 20 && (y % 60) < 48 && y > 200 && y < kPageHeight - 200;
      // textLine in the condition skips blank rows entirely, so the noise does not advance there.
      for (std::uint32_t x = 200; textLine && x < kPageWidth - 200; ++x) {
        noise = noise * 1103515245u + 12345u;
        const bool word = ((x / 180) + y / 60) % 5 != 0;
        // The leftmost pixel is the highest bit: x = 203 sets 0x80 >> 3 = 0x10 in byte 25.
        if (word && (x * 7 + (y % 60) * 3 + (noise >> 30)) % 11 < 3) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      TIFFWriteScanline(w, row.data(), y, 0);
    }
    // Writes out the last strip and the directory, so it must come before the bytes are copied.
    TIFFClose(w);
    g4Tiff = page.bytes;
  }
};

const Files& F() {
  static const Files f;
  return f;
}

void ReadOurs(const std::vector<std::uint8_t>& file, img_cbmp::TReader reader) {
  vstream::CMemoryStream s;
  s.Init(file.data(), static_cast<std::uint32_t>(file.size()));
  img_dlg::TOBitmap* r = reader(&s, 0, nullptr);
  qkbench::Keep(r->first.width);
  img_dlg::DoneBitmap(r);
}

// libtiff reading every strip of the file.
void ReadStripsTheirs(const std::vector<std::uint8_t>& file) {
  MemoryFile f;
  f.bytes = file;
  TIFF* t = MemOpen(f, "r");
  // Sized for a full strip, so the shorter last one fits too.
  std::vector<std::uint8_t> strip(TIFFStripSize(t));
  // A size of -1 asks for the whole strip. Each strip overwrites the one before; no full picture
  // is put together.
  for (tstrip_t i = 0; i < TIFFNumberOfStrips(t); ++i) TIFFReadEncodedStrip(t, i, strip.data(), -1);
  qkbench::Keep(strip[0]);
  TIFFClose(t);
}

void GifDecodeOurs() { ReadOurs(F().gif, img_cbmp::RdGIF); }
void GifDecodeTheirs() {
  GifBytes b;
  b.in = &F().gif;
  int error = 0;
  GifFileType* g = DGifOpen(&b, GifRead, &error);
  // Decodes the whole file into SavedImages, which DGifCloseFile frees, so the pixel is read
  // before closing.
  DGifSlurp(g);
  qkbench::Keep(g->SavedImages[0].RasterBits[0]);
  DGifCloseFile(g, &error);
}

void GifEncodeOurs() {
  vstream::CMemoryStream s;
  img_cbmp::WrGIF(&s, F().picture, 0, nullptr);
  qkbench::Keep(s.Size());
}
void GifEncodeTheirs() {
  const img_dlg::TPackedBitmap* p = F().picture;
  GifBytes b;
  int error = 0;
  GifFileType* g = EGifOpen(&b, GifWrite, &error);
  GifColorType colours[256];
  const std::uint8_t* table = img_dlg::GetColorAddr(p);
  for (std::uint32_t i = 0; i < 256; ++i) colours[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // Chooses GIF87a; it has to come before the screen descriptor, with which the signature is
  // written.
  EGifSetGifVersion(g, false);
  EGifPutScreenDesc(g, kWidth, kHeight, 8, 0, map);
  // No local colour map, so the image uses the map of the screen.
  EGifPutImageDesc(g, 0, 0, kWidth, kHeight, false, nullptr);
  std::vector<GifPixelType> line(kWidth);
  const std::uint32_t bpl = img_dlg::GetBPL(p);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    // The bitmap holds its bottom row first and GIF starts at the top, so y = 0 reads row 767.
    const std::uint8_t* row = img_dlg::GetBitmapAddr(p) + std::size_t{bpl} * (kHeight - 1 - y);
    // EGifPutLine takes a writable line, so the shared picture is copied and stays unchanged for
    // later runs.
    std::copy(row, row + kWidth, line.begin());
    EGifPutLine(g, line.data(), kWidth);
  }
  // Flushes the last codes and writes the trailer, so the size is taken after it.
  EGifCloseFile(g, &error);
  // giflib made its own copy for the screen, so this map is still ours to free.
  GifFreeMapObject(map);
  qkbench::Keep(b.out.size());
}

// The same reader serves both TIFF pairs and finds the compression from the file itself.
void TiffLzwOurs() { ReadOurs(F().lzwTiff, img_cbmp::RdTIF); }
void TiffLzwTheirs() { ReadStripsTheirs(F().lzwTiff); }
void TiffG4Ours() { ReadOurs(F().g4Tiff, img_cbmp::RdTIF); }
void TiffG4Theirs() { ReadStripsTheirs(F().g4Tiff); }

}  // namespace gif_tiff_bench

QK_RATIO("gif_decode_vs_giflib", gif_tiff_bench::GifDecodeOurs, gif_tiff_bench::GifDecodeTheirs);
QK_RATIO("gif_encode_vs_giflib", gif_tiff_bench::GifEncodeOurs, gif_tiff_bench::GifEncodeTheirs);
QK_RATIO("tiff_lzw_decode_vs_libtiff", gif_tiff_bench::TiffLzwOurs, gif_tiff_bench::TiffLzwTheirs);
QK_RATIO("tiff_g4_decode_vs_libtiff", gif_tiff_bench::TiffG4Ours, gif_tiff_bench::TiffG4Theirs);
