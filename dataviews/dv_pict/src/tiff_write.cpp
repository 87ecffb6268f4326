// The TIFF writer (see dv_pict/tiff.h): Intel order, the texts and tables
// first, then the strips (uncompressed, LZW or PackBits), the strip arrays
// and the directory at the end.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/ccitt.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/tiff.h"
#include "lzw.h"
#include "views/vcore.h"

namespace img_cbmp {

using namespace io;

// Kept apart by name: the library is built in merged translation units.
namespace tiff_write {
namespace {

constexpr std::uint32_t kOutBufferSize = 10240;
// Compressed strips have 16, 12, 8 or 4 rows; WrTIF chooses by the size of a bitmap row.
constexpr std::uint32_t kFirstRowsPerStrip = 16, kMinRowsPerStrip = 4, kRowsPerStripStep = 4;
constexpr std::uint32_t kLzwTableEnd = 4080;
constexpr std::uint32_t kLzwMinCodeSize = 8;
// A run is written as 257 - run, so 2 gives 255 and 128 gives 129. The codes stay clear of 128,
// which the reader skips as empty.
constexpr std::uint32_t kPackBitsLongestRun = 128, kPackBitsLongestLiteral = 127, kPackBitsRunBase = 257;
constexpr std::uint32_t kSampleBits = 8;
constexpr std::uint32_t kRgbBytes = 3;
// The component goes into the high byte, 255 becoming 0xFF00, and the reader's shift by 8 gives
// the same component back.
constexpr std::uint32_t kColourScale = 256;  // an 8-bit component as a 16-bit ColorMap value
// "DD.MM.YYYY HH:MM:SS" and its zero.
constexpr std::uint32_t kDateTimeSize = 20;

// Bytes to the stream through a buffer; counts what went out.
class COut {
 public:
  explicit COut(vstream::CStream* s) : s_(s) {}
  // Sends the rest of the buffer when the object goes out of scope. The uncompressed branch relies
  // on this: the stream position is right for the next offset only after its block has ended.
  ~COut() { Flush(); }
  void operator()(std::uint8_t b) {
    buffer_[count_++] = b;
    // Flushing as soon as the buffer is full keeps count_ below the buffer size, so the store
    // above always has room.
    if (count_ == kOutBufferSize) Flush();
  }
  void Bytes(const std::uint8_t* p, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) (*this)(p[i]);
  }
  void Flush() {
    if (count_) WriteAll(s_, buffer_, count_);
    written_ += count_;
    count_ = 0;
  }
  // Includes bytes still in the buffer, so the count is right before a flush as well as after it.
  std::uint32_t Written() const { return written_ + count_; }

 private:
  vstream::CStream* s_;
  std::uint8_t buffer_[kOutBufferSize];
  std::uint32_t count_ = 0;
  std::uint32_t written_ = 0;
};

// PackBits code of one row: runs of 2 to 128 equal bytes, literals of up
// to 127 bytes.
void PackBitsRow(const std::uint8_t* p, std::uint32_t n, COut& out) {
  // Each row is coded alone, so no run crosses a row end. The bytes 5 5 5 7 8 9 9 become 254 5,
  // then 1 7 8, then 255 9.
  std::uint32_t i = 0;
  while (i < n) {
    std::uint32_t run = 1;
    while (i + run < n && run < kPackBitsLongestRun && p[i + run] == p[i]) ++run;
    if (run >= 2) {
      out(static_cast<std::uint8_t>(kPackBitsRunBase - run));
      out(p[i]);
      i += run;
      continue;
    }
    // The first byte is known to differ from the next one, or the run test would have taken it.
    // The literal grows until just before two equal bytes, which leaves them for a run, or until
    // 127 bytes.
    std::uint32_t literal = 1;
    while (i + literal < n && literal < kPackBitsLongestLiteral &&
           !(i + literal + 1 < n && p[i + literal] == p[i + literal + 1]))
      ++literal;
    out(static_cast<std::uint8_t>(literal - 1));
    out.Bytes(p + i, literal);
    i += literal;
  }
}

// One directory entry of the writer.
struct TEntry {
  // value is the value itself when it fits in four bytes, else an offset from the start of the
  // file. The caller decides which; the loop that writes the entries only looks at type and count.
  std::uint16_t tag, type;
  std::uint32_t count, value;
};

}  // namespace
}  // namespace tiff_write

// Writes front to back so that each offset is known before the entry that names it. Only the
// directory's own offset has to be filled in afterwards, in the header.
bool WrTIF(vstream::CStream* s, const TPackedBitmap* b, std::uint32_t option, std::uint32_t msgHigh, char* msg) {
  using namespace tiff_write;
  ClearMessage(msgHigh, msg);
  if (!b) return false;
  const std::uint32_t bits = img_dlg::GetBPP(b), width = img_dlg::GetWidth(b), height = img_dlg::GetDepth(b);
  const bool rgb = bits > 8;
  // A file row: the bytes as they stand, or red, green, blue. The reader
  // takes rows of at most kTiffMaxRowBytes.
  const std::uint64_t fileRowBytes = rgb ? std::uint64_t{kRgbBytes} * width : (std::uint64_t{width} * bits + 7) / 8;
  if ((bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) || width > kMaxSide16 ||
      height > kMaxSide16 || fileRowBytes > kTiffMaxRowBytes)
    return Unwritable(msgHigh, msg);
  const auto rowBytes = static_cast<std::uint32_t>(fileRowBytes);
  // Offsets count from here and not from the start of the stream, so a picture can be written
  // behind other data. at() asks the stream, so it sees nothing still held in a COut.
  const std::uint32_t base = s->GetPos();
  const auto at = [&] { return s->GetPos() - base; };

  // Bytes 4 to 7 stay zero for now and get the directory's offset at the end.
  std::uint8_t header[kTiffHeaderSize] = {'I', 'I'};
  Put16(header + 2, kTiffMagic);
  WriteAll(s, header, sizeof header);
  if (s->IOresult() != 0) return false;

  const std::uint32_t softwareAt = at();
  WriteAll(s, kTiffSoftware, sizeof kTiffSoftware);
  std::int32_t year = 0, month = 0, day = 0, dayOfWeek = 0, hour = 0, minute = 0, second = 0, ms = 0;
  vcore::GetDate(year, month, day, dayOfWeek);
  vcore::GetTime(hour, minute, second, ms);
  char dateTime[kDateTimeSize + 8] = {};
  std::snprintf(dateTime, sizeof dateTime, "%02d.%02d.%04d %02d:%02d:%02d", static_cast<int>(day),
                static_cast<int>(month), static_cast<int>(year), static_cast<int>(hour), static_cast<int>(minute),
                static_cast<int>(second));
  // The closing zero belongs to an ASCII value and its count, hence the + 1.
  const auto dateLength = static_cast<std::uint32_t>(std::strlen(dateTime)) + 1;
  const std::uint32_t dateAt = at();
  WriteAll(s, dateTime, dateLength);

  // For one sample the bit depth stands in the entry itself. For RGB three SHORTs need 6 bytes, so
  // bitsAt becomes an offset; the block written there is 8 bytes, the last two zero.
  std::uint32_t photometric = kBlackIsZero, samples = 1, bitsAt = bits;
  const bool palette = bits == 4 || bits == 8;
  if (palette) photometric = kTiffPalette;
  if (rgb) {
    photometric = kTiffRGB;
    samples = 3;
    bitsAt = at();
    std::uint8_t bps[8] = {};
    for (std::uint32_t i = 0; i < 3; ++i) Put16(bps + 2 * i, kSampleBits);
    WriteAll(s, bps, sizeof bps);
  }
  std::uint32_t mapAt = 0, mapCount = 0;
  if (palette) {
    // Written as all reds, all greens, all blues, while a bitmap entry has blue first, hence index
    // 2 - c. At 4 bits this is 48 values in 96 bytes.
    const std::uint32_t n = 1u << bits;
    mapCount = 3 * n;
    mapAt = at();
    std::vector<std::uint8_t> map(std::size_t{mapCount} * 2);
    for (std::uint32_t c = 0; c < 3; ++c)
      for (std::uint32_t i = 0; i < n; ++i) Put16(map.data() + 2 * (std::size_t{c} * n + i), Entry(b, i)[2 - c] * kColourScale);
    WriteAll(s, map.data(), static_cast<std::uint32_t>(map.size()));
  }

  const std::uint32_t bpl = img_dlg::GetBPL(b);
  // Goes down in steps of 4 while the strip's bitmap rows take more than kTiffStripBytes, but not
  // below 4, however wide the picture is.
  std::uint32_t rowsPerStrip = kFirstRowsPerStrip;
  while (rowsPerStrip > kMinRowsPerStrip && rowsPerStrip * bpl > kTiffStripBytes) rowsPerStrip -= kRowsPerStripStep;
  img_dlg::SetBarGraph(height);

  std::vector<std::uint8_t> row(rowBytes);
  const std::uint32_t* masks = PixelMasks(b);
  // For RGB the result points into row, which the next call overwrites, so it must be used up
  // first. Otherwise it points into the bitmap, and callers take only rowBytes of it, leaving out
  // any row padding.
  const auto fileRow = [&](std::uint32_t y) -> const std::uint8_t* {
    const std::uint8_t* p = TopRow(b, y);
    if (!rgb) return p;
    for (std::uint32_t x = 0; x < width; ++x) PixelRGB(p, x, bits, masks, row.data() + kRgbBytes * x);
    return row.data();
  };

  std::uint32_t compression = kTiffNoCompression;
  if (option == kTiffWriteLZW) compression = kTiffLZW;
  if (option == kTiffWritePackBits) compression = kTiffPackBits;
  std::vector<std::uint32_t> offsets, counts;
  if (compression == kTiffNoCompression) {
    // Without compression the whole picture is one strip, and the directory has to say so; the
    // value chosen above serves the compressed forms only.
    rowsPerStrip = height;
    offsets.push_back(at());
    COut out(s);
    for (std::uint32_t y = 0; y < height; ++y) {
      out.Bytes(fileRow(y), rowBytes);
      img_dlg::UpdateBarGraph();
    }
    counts.push_back(out.Written());
  } else {
    // A fresh encoder for each strip makes every strip decodable by itself. The last one may be
    // shorter: of 50 rows in sixteens it holds 2.
    for (std::uint32_t first = 0; first < height; first += rowsPerStrip) {
      offsets.push_back(at());
      COut out(s);
      const std::uint32_t last = std::min(height, first + rowsPerStrip);
      if (compression == kTiffLZW) {
        lzw::CEncoder<COut> encoder({kLzwMinCodeSize, lzw::BitOrder::kMsbFirst, 1, kLzwTableEnd}, out);
        encoder.Start();
        for (std::uint32_t y = first; y < last; ++y) {
          const std::uint8_t* p = fileRow(y);
          for (std::uint32_t i = 0; i < rowBytes; ++i) encoder.Put(p[i]);
          img_dlg::UpdateBarGraph();
        }
        // Must come before the flush and the count below, so that whatever it still puts out
        // belongs to this strip.
        encoder.Finish();
      } else {
        for (std::uint32_t y = first; y < last; ++y) {
          PackBitsRow(fileRow(y), rowBytes, out);
          img_dlg::UpdateBarGraph();
        }
      }
      out.Flush();
      counts.push_back(out.Written());
    }
  }
  const auto strips = static_cast<std::uint32_t>(offsets.size());
  // A single strip's offset and count stand in their entries. With more strips the entries point
  // to two arrays of LONGs instead, written one after the other from the same buffer.
  std::uint32_t offsetsValue = offsets[0], countsValue = counts[0];
  if (strips > 1) {
    std::vector<std::uint8_t> array(std::size_t{strips} * 4);
    offsetsValue = at();
    for (std::uint32_t i = 0; i < strips; ++i) Put32(array.data() + 4 * i, offsets[i]);
    WriteAll(s, array.data(), static_cast<std::uint32_t>(array.size()));
    countsValue = at();
    for (std::uint32_t i = 0; i < strips; ++i) Put32(array.data() + 4 * i, counts[i]);
    WriteAll(s, array.data(), static_cast<std::uint32_t>(array.size()));
  }

  // The format wants entries in rising order of tag number. ColorMap has the highest number here,
  // so adding it at the end keeps the order; a new tag must go in at its place.
  std::vector<TEntry> entries = {
      {kTagNewSubfileType, kTiffLong, 1, 0},
      {kTagImageWidth, kTiffShort, 1, width},
      {kTagImageLength, kTiffShort, 1, height},
      {kTagBitsPerSample, kTiffShort, samples, bitsAt},
      {kTagCompression, kTiffShort, 1, compression},
      {kTagPhotometric, kTiffShort, 1, photometric},
      {kTagStripOffsets, kTiffLong, strips, offsetsValue},
      {kTagSamplesPerPixel, kTiffShort, 1, samples},
      {kTagRowsPerStrip, kTiffLong, 1, rowsPerStrip},
      {kTagStripByteCounts, kTiffLong, strips, countsValue},
      {kTagSoftware, kTiffAscii, sizeof kTiffSoftware, softwareAt},
      {kTagDateTime, kTiffAscii, dateLength, dateAt},
  };
  if (palette) entries.push_back({kTagColorMap, kTiffShort, mapCount, mapAt});
  const std::uint32_t directoryAt = at();
  // Holds the entry count, the entries and four closing bytes. Those stay zero, which means that
  // no further directory follows.
  std::vector<std::uint8_t> directory(2 + entries.size() * kTiffEntrySize + 4, 0);
  Put16(directory.data(), static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::uint8_t* e = directory.data() + 2 + i * kTiffEntrySize;
    Put16(e, entries[i].tag);
    Put16(e + 2, entries[i].type);
    Put32(e + 4, entries[i].count);
    // A SHORT standing in the entry fills its first two bytes.
    if (entries[i].type == kTiffShort && entries[i].count == 1)
      Put16(e + 8, entries[i].value);
    else
      Put32(e + 8, entries[i].value);
  }
  WriteAll(s, directory.data(), static_cast<std::uint32_t>(directory.size()));
  // Remembered because filling in the header moves the stream back. Afterwards the position
  // returns here, so that the caller goes on behind the picture.
  const std::uint32_t end = s->GetPos();
  std::uint8_t offset[4];
  Put32(offset, directoryAt);
  s->Seek(base + 4);
  WriteAll(s, offset, sizeof offset);
  s->Seek(end);
  return true;
}

}  // namespace img_cbmp
