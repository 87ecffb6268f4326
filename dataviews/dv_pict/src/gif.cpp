// GIF files: the reader (first image and animation frames) and the
// "GIF87a" writer (see dv_pict/gif.h).
#include "dv_pict/gif.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/dither.h"
#include "lzw.h"

namespace img_cbmp {

using namespace io;

// Kept apart by name: the library is built in merged translation units.
namespace gif_file {
namespace {

constexpr std::uint32_t kTableEntries = 256;
constexpr std::uint32_t kRgbTableBytes = 3 * kTableEntries;
// Image descriptor fields.
constexpr std::uint32_t kLeftAt = 0, kTopAt = 2, kWidthAt = 4, kHeightAt = 6, kFlagsAt = 8;
// Screen descriptor fields.
constexpr std::uint32_t kScreenFlagsAt = 4;
// Graphic control fields after its size byte.
constexpr std::uint32_t kControlFlagsAt = 1, kDelayAt = 2, kTransparentAt = 4;
// These lengths include the block's size byte. It lands in block[0] to be checked, and the field
// offsets above start from there.
constexpr std::uint32_t kGraphicControlRead = 5, kPlainTextRead = 13, kApplicationRead = 12;
// The interlace passes: first row and step.
constexpr std::uint32_t kPasses = 4;
// For 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
constexpr std::uint32_t kPassStart[kPasses] = {0, 4, 2, 1};
constexpr std::uint32_t kPassStep[kPasses] = {8, 8, 4, 2};

// The depth of a bitmap for a colour table of 2^(size field + 1) entries.
std::uint32_t DepthOfTable(std::uint32_t sizeField) {
  // The table size is rounded up to a depth of 1, 4 or 8 bits: a size field of 0 gives 1 bit, 1 to
  // 3 give 4 bits, and 4 to 7 give 8. A file with 8 colours (field 2) becomes a 4-bit bitmap.
  const std::uint32_t bits = sizeField + 1;
  if (bits >= 5) return 8;
  if (bits >= 2) return 4;
  return 1;
}

// The file's red, green, blue triples as a table of blue, green, red, 0.
void TriplesToQuads(const std::uint8_t* rgb, std::uint32_t n, std::uint8_t* quads) {
  // The whole table is cleared first, so entries beyond n are black and nothing is left from an
  // earlier image's local table.
  std::memset(quads, 0, kTableEntries * img_dlg::kEntrySize);
  for (std::uint32_t i = 0; i < n && i < kTableEntries; ++i) {
    quads[4 * i] = rgb[3 * i + 2];
    quads[4 * i + 1] = rgb[3 * i + 1];
    quads[4 * i + 2] = rgb[3 * i];
  }
}

// ReadHead must succeed before the first ReadImage, because it sets the depth and sizes the buffer
// that Gather fills. Each ReadImage then continues where the last one left the stream, so images
// come out in file order.
class CReader {
 public:
  explicit CReader(vstream::CStream* s) : s_(s) {}
  // Signature, screen descriptor and global table; false when the file is
  // refused.
  bool ReadHead();
  // The next image into rec (its bitmap, place, size, delay, flags and
  // transparent index); false when there is none or it cannot be read.
  bool ReadImage(img_dlg::TBmpRec& rec);
  std::uint32_t Bits() const { return bits_; }

 private:
  std::uint8_t Byte();
  bool WalkBlocks(img_dlg::TBmpRec& rec);
  bool SkipSubBlocks();
  void Gather();
  void Decode(img_dlg::TPackedBitmap* b, std::uint32_t minCodeSize, bool interlaced);

  vstream::CStream* s_;
  std::uint32_t bits_ = 0;
  bool hasGlobal_ = false;
  std::uint8_t global_[kTableEntries * img_dlg::kEntrySize] = {};
  std::uint8_t local_[kTableEntries * img_dlg::kEntrySize] = {};
  std::vector<std::uint8_t> data_;  // the gathered sub-blocks of one image
  std::uint32_t dataLength_ = 0;
  // Raised only after a bitmap has been allocated, and compared with the limit before the next one
  // is.
  std::uint64_t pixelBytes_ = 0;  // of all images read so far
  lzw::CDecoder decoder_;
};

// A failed read gives 0, which also ends a chain of sub-blocks and is neither an extension nor an
// image mark. The loops built on this therefore stop at the end of the stream.
std::uint8_t CReader::Byte() {
  std::uint8_t b = 0;
  return ReadAll(s_, &b, 1) ? b : 0;
}

bool CReader::ReadHead() {
  std::uint8_t sig[kGifSignatureSize];
  if (!ReadAll(s_, sig, sizeof sig) ||
      (std::memcmp(sig, kGif87a, kGifSignatureSize) != 0 && std::memcmp(sig, kGif89a, kGifSignatureSize) != 0))
    return false;
  std::uint8_t screen[kGifScreenSize];
  if (!ReadAll(s_, screen, sizeof screen)) return false;
  const std::uint32_t sizeField = screen[kScreenFlagsAt] & kGifTableSizeMask;
  // The depth comes from the size field even if the file has no global table, and it holds for
  // every image, including those with a local table.
  bits_ = DepthOfTable(sizeField);
  if (screen[kScreenFlagsAt] & kGifTableFlag) {
    // The field has at most three bits, so n runs from 2 to 256 and 3 * n fits the buffer.
    const std::uint32_t n = 2u << sizeField;
    std::uint8_t rgb[kRgbTableBytes];
    if (!ReadAll(s_, rgb, 3 * n)) return false;
    TriplesToQuads(rgb, n, global_);
    hasGlobal_ = true;
  }
  // One image's data cannot be longer than the whole stream, so this buffer serves all images
  // without growing. The pad lies behind the space that Gather may fill.
  data_.assign(std::size_t{s_->Size()} + lzw::kReadPad, 0);
  return true;
}

// Reads up to and including the zero length byte. A length byte is at most 255, which the buffer
// holds.
bool CReader::SkipSubBlocks() {
  for (;;) {
    const std::uint8_t n = Byte();
    if (n == 0) return true;
    std::uint8_t skip[255];
    if (!ReadAll(s_, skip, n)) return false;
  }
}

// Passes over the extensions in front of an image and keeps the graphic control values in rec. On
// success the stream stands at the image descriptor. The trailer, the end of the stream or an
// unknown label gives false.
bool CReader::WalkBlocks(img_dlg::TBmpRec& rec) {
  std::uint8_t b = Byte();
  while (b == kGifExtension) {
    const std::uint8_t label = Byte();
    std::uint8_t block[kPlainTextRead];
    switch (label) {
      case kGifGraphicControl:
        if (!ReadAll(s_, block, kGraphicControlRead) || block[0] != kGifGraphicControlSize) return false;
        // The index is taken only when the flag says it is in use. Otherwise rec keeps the "none"
        // value that ReadImage stored before the walk.
        if (block[kControlFlagsAt] & kGifTransparent) rec.transparentIndex = block[kTransparentAt];
        rec.delay = Le16(block + kDelayAt);
        rec.flags = block[kControlFlagsAt];
        break;
      case kGifPlainText:
        if (!ReadAll(s_, block, kPlainTextRead) || block[0] != kGifPlainTextSize) return false;
        break;
      case kGifApplication:
        if (!ReadAll(s_, block, kApplicationRead) || block[0] != kGifApplicationSize) return false;
        break;
      // A comment has no fixed part, so its sub-blocks start at once and the skip below deals with
      // all of it.
      case kGifComment:
        break;
      default:
        return false;
    }
    // Needed after the known blocks too: it consumes their data sub-blocks and the closing zero,
    // so that the next byte read is a block mark.
    if (!SkipSubBlocks()) return false;
    b = Byte();
  }
  return b == kGifImage;
}

// Joins the sub-blocks without their length bytes, since codes may run across a boundary. Data
// that breaks off is kept as far as it came, and Decode works with dataLength_ bytes.
void CReader::Gather() {
  dataLength_ = 0;
  const std::uint32_t room = static_cast<std::uint32_t>(data_.size()) - lzw::kReadPad;
  for (;;) {
    const std::uint8_t n = Byte();
    if (n == 0 || dataLength_ + n > room) return;
    const std::uint32_t got = s_->RdBin(n, data_.data() + dataLength_, n);
    dataLength_ += got;
    if (got < n) return;
  }
}

// Every return of false comes before rec.bitmap is set, so a failed call adds no bitmap to rec,
// although delay and flags may have changed.
bool CReader::ReadImage(img_dlg::TBmpRec& rec) {
  rec.transparentIndex = img_dlg::kNoTransparentIndex;
  if (!WalkBlocks(rec)) return false;
  std::uint8_t d[kGifDescriptorSize] = {};
  s_->RdBin(sizeof d, d, sizeof d);  // short: the fields read as 0
  const std::uint8_t* table = hasGlobal_ ? global_ : nullptr;
  if (d[kFlagsAt] & kGifTableFlag) {
    const std::uint32_t n = 2u << (d[kFlagsAt] & kGifTableSizeMask);
    std::uint8_t rgb[kRgbTableBytes];
    // A local table that came short is not used.
    if (ReadAll(s_, rgb, 3 * n)) {
      TriplesToQuads(rgb, n, local_);
      table = local_;
    }
  }
  // Code size and data are read before the size is judged, following the order in the file:
  // descriptor, local table, code size, sub-blocks.
  const std::uint32_t minCodeSize = Byte();
  Gather();

  const std::uint32_t width = Le16(d + kWidthAt), height = Le16(d + kHeightAt);
  // The frames of one file share the limit of one picture.
  const std::uint64_t bytes = img_dlg::PixelBytes(width, height, bits_);
  // The limit covers the sum, so many small frames are stopped just like one large picture.
  if (pixelBytes_ + bytes > img_dlg::kMaxPixelBytes) return false;
  img_dlg::TPackedBitmap* b = img_dlg::AllocPackedBitmap(width, height, bits_);
  if (!b) return false;
  pixelBytes_ += bytes;
  if (table)
    std::memcpy(img_dlg::GetColorAddr(b), table, img_dlg::GetColorSize(b));
  else
    StandardTable(b);
  // Pixels that the data does not reach keep the highest index of the depth: 255, 15 or 1.
  std::memset(img_dlg::GetBitmapAddr(b), 0xFF, img_dlg::GetDataSize(b));
  rec.bitmap = b;
  rec.left = Le16(d + kLeftAt);
  rec.top = Le16(d + kTopAt);
  rec.width = width;
  rec.height = height;
  // With a larger code size the image is not decoded but still counts as read, with each pixel at
  // the fill value.
  if (minCodeSize <= kGifMaxMinCodeSize) Decode(b, minCodeSize, (d[kFlagsAt] & kGifInterlaced) != 0);
  if (rec.transparentIndex != img_dlg::kNoTransparentIndex) {
    const auto index = static_cast<std::uint32_t>(rec.transparentIndex);
    // An index past the bitmap's table stands for itself.
    rec.transparentColour = index < img_dlg::GetColorSize(b) / img_dlg::kEntrySize
                                ? img_dth::MapToStandardIndex(bits_, img_dlg::GetColorAddr(b), index)
                                : index;
  }
  return true;
}

// Turns the code stream into pixels, going through columns and rows in file order. Missing data
// leaves the remaining rows as ReadImage filled them.
void CReader::Decode(img_dlg::TPackedBitmap* b, std::uint32_t minCodeSize, bool interlaced) {
  const std::uint32_t width = img_dlg::GetWidth(b), height = img_dlg::GetDepth(b);
  const std::uint32_t bits = bits_;
  img_dlg::SetBarGraph(height);
  std::uint32_t column = 0, row = 0, rowsDone = 0, pass = 0;
  std::uint8_t* line = TopRow(b, 0);
  const auto pixel = [&](std::uint8_t v) {
    if (line) {
      if (bits == 8) {
        line[column] = v;
      } else if (bits == 4) {
        std::uint8_t& byte = line[column >> 1];
        // The left pixel sits in the high half. Writing it clears the low half, which still holds
        // the fill value, and the right pixel then keeps the high half.
        byte = column & 1 ? static_cast<std::uint8_t>((byte & 0xF0) | (v & 0x0F)) : static_cast<std::uint8_t>(v << 4);
      } else {
        // The leftmost pixel is the top bit: column 10 is byte 1, mask 0x20.
        const auto bit = static_cast<std::uint8_t>(0x80 >> (column & 7));
        std::uint8_t& byte = line[column >> 3];
        byte = v & 1 ? byte | bit : byte & ~bit;
      }
    }
    if (++column < width) return true;
    column = 0;
    ++rowsDone;
    img_dlg::UpdateBarGraph();
    if (!interlaced) {
      ++row;
    } else {
      // A pass that runs past the last row gives way to the next one.
      row += kPassStep[pass];
      while (row >= height && pass + 1 < kPasses) row = kPassStart[++pass];
    }
    line = row < height ? TopRow(b, row) : nullptr;
    // Finished rows are counted apart from row, because in an interlaced image the last row of the
    // bitmap is reached long before the data ends.
    return rowsDone < height;
  };
  const lzw::TDecodeRules rules{minCodeSize, lzw::BitOrder::kLsbFirst, 0,
                                static_cast<std::uint8_t>((1u << minCodeSize) - 1)};
  decoder_.Decode(data_.data(), dataLength_, rules, [&](const std::uint8_t* p, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i)
      if (!pixel(p[i])) return false;
    return true;
  });
}

// The writer's sub-blocks: bytes gathered and written kGifSubBlock at a time
// behind their length byte.
class CBlockOut {
 public:
  explicit CBlockOut(vstream::CStream* s) : s_(s) {}
  void operator()(std::uint8_t b) {
    // Data starts at index 1, which leaves the first byte free for the length that is known only
    // at the flush.
    block_[1 + count_++] = b;
    if (count_ == kGifSubBlock) Flush();
  }
  void Flush() {
    // An empty block must not be written: its length byte of 0 would read as the end of the image
    // data.
    if (count_ == 0) return;
    block_[0] = static_cast<std::uint8_t>(count_);
    WriteAll(s_, block_, count_ + 1);
    count_ = 0;
  }

 private:
  vstream::CStream* s_;
  std::uint8_t block_[kGifSubBlock + 1] = {};
  std::uint32_t count_ = 0;
};

}  // namespace
}  // namespace gif_file

// The first image must be readable or the file is refused. After that, the first image that fails
// simply ends the list, so a file cut off in a later frame still gives the earlier ones.
TOBitmap* RdGIF(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  gif_file::CReader reader(s);
  if (!reader.ReadHead()) return Refuse(msgHigh, msg);
  TOBitmap* r = img_dlg::InitBitmap();
  if (!reader.ReadImage(r->first)) {
    img_dlg::DoneBitmap(r);
    return Refuse(msgHigh, msg);
  }
  r->bitsPerPixel = reader.Bits();
  r->fileSize = s->Size();
  img_dlg::TBmpRec** tail = &r->frames;
  for (;;) {
    void* p = nullptr;
    rtbase::StorageAllocate(p, sizeof(img_dlg::TBmpRec));
    auto* frame = new (p) img_dlg::TBmpRec{};
    if (!reader.ReadImage(*frame)) {
      // The failed record has not been linked yet, so it is released alone and the list stays
      // intact.
      img_dlg::DoneBMPList(frame);
      break;
    }
    ++r->count;
    *tail = frame;
    // tail points at the link to fill next, which keeps the frames in file order without a walk
    // through the list.
    tail = &frame->next;
  }
  return r;
}

// Writes one image with a global table. A null bitmap gives false with the message cleared, and a
// depth other than 1, 4 or 8 or a side too long for a 16-bit field is reported as unwritable.
bool WrGIF(vstream::CStream* s, const TPackedBitmap* b, std::uint32_t msgHigh, char* msg) {
  ClearMessage(msgHigh, msg);
  if (!b) return false;
  const std::uint32_t bits = img_dlg::GetBPP(b), width = img_dlg::GetWidth(b), height = img_dlg::GetDepth(b);
  if ((bits != 1 && bits != 4 && bits != 8) || width > kMaxSide16 || height > kMaxSide16)
    return Unwritable(msgHigh, msg);
  const std::uint32_t entries = 1u << bits;
  std::uint8_t rgb[gif_file::kRgbTableBytes] = {};
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint8_t* e = Entry(b, i);
    rgb[3 * i] = e[2];
    rgb[3 * i + 1] = e[1];
    rgb[3 * i + 2] = e[0];
  }
  WriteAll(s, kGif87a, kGifSignatureSize);
  if (s->IOresult() != 0) return false;
  std::uint8_t screen[kGifScreenSize] = {};
  Put16(screen, width);
  Put16(screen + 2, height);
  // bits - 1 goes in twice, as colour resolution and as table size. For 4 bits the size field is
  // 3, which ReadHead turns back into 2 << 3 = 16 entries.
  screen[gif_file::kScreenFlagsAt] = static_cast<std::uint8_t>(kGifTableFlag + (bits - 1) * 16 + (bits - 1));
  WriteAll(s, screen, sizeof screen);
  if (s->IOresult() != 0) return false;
  WriteAll(s, rgb, 3 * entries);
  if (s->IOresult() != 0) return false;
  // The fields not set below stay 0: the image lies at the top left, has no local table and is not
  // interlaced.
  std::uint8_t d[1 + kGifDescriptorSize] = {kGifImage};
  Put16(d + 1 + gif_file::kWidthAt, width);
  Put16(d + 1 + gif_file::kHeightAt, height);
  WriteAll(s, d, sizeof d);
  if (s->IOresult() != 0) return false;

  // GIF has no code size of 1, so two-colour pictures use a larger one than their depth.
  const std::uint32_t minCodeSize = bits == 1 ? kGifMinCodeSize1Bit : bits;
  const auto codeSizeByte = static_cast<std::uint8_t>(minCodeSize);
  WriteAll(s, &codeSizeByte, 1);
  gif_file::CBlockOut out(s);
  lzw::CEncoder<gif_file::CBlockOut> encoder({minCodeSize, lzw::BitOrder::kLsbFirst, 0, lzw::kMaxCodes}, out);
  encoder.Start();
  img_dlg::SetBarGraph(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = TopRow(b, y);
    if (bits == 8) {
      for (std::uint32_t x = 0; x < width; ++x) encoder.Put(row[x]);
    } else if (bits == 4) {
      for (std::uint32_t x = 0; x < width; ++x)
        encoder.Put(static_cast<std::uint8_t>(x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4));
    } else {
      // The shift brings the pixel down to bit 0, leftmost first: x = 10 takes byte 1 shifted
      // right by 5.
      for (std::uint32_t x = 0; x < width; ++x) encoder.Put(static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1));
    }
    img_dlg::UpdateBarGraph();
  }
  // The order matters: Finish passes the encoder's last bytes to out, Flush writes the block they
  // leave partly filled, and only then may the zero length and the trailer follow.
  encoder.Finish();
  out.Flush();
  static constexpr std::uint8_t kClose[2] = {0x00, kGifTrailer};
  WriteAll(s, kClose, sizeof kClose);
  return true;
}

}  // namespace img_cbmp
