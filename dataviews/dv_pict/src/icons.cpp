// The icon forms: the own single icon (".NIC", read and written), the
// older own icon (".ICO" with a ".DIB" block), the icon container
// (".MIC") and the first image of a Windows icon.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/codecs.h"
#include "dv_pict/dialogs.h"
#include "views/vicon_format.h"

namespace img_cbmp {

using namespace io;

namespace {

constexpr char kOldIconTag[] = ".ICO";
constexpr char kOldBlockTag[] = ".DIB";
// Read as little-endian words, these are the reserved 0 and the type 1 that open a Windows icon
// directory.
constexpr std::uint8_t kWinIconHead[4] = {0, 0, 1, 0};
constexpr std::uint32_t kWinDirHeadBytes = 6, kWinEntryBytes = 16, kWinOffsetAt = 12;
// The 14 head bytes include the 4-byte id that RdICO has already consumed, so ReadOld reads 10
// more. The block head is a tag, the signed depth code, the width and the height.
constexpr std::uint32_t kOldHeadBytes = 14, kOldBlockHeadBytes = 10;
constexpr std::uint32_t kOldPlanes = 4;
// A pixel whose mask bit is 0 in an older icon takes this index.
constexpr std::uint8_t kOldMaskedIndex = 7;

// The depth of an older icon's signed code: 1 or 4, or -(depth + 1) when a
// mask plane is present; 0 for anything else.
std::uint32_t OldDepth(std::int16_t code) {
  // Code -5 gives 5 - 1 = 4 and -2 gives 1. Code -1 gives 0, which the next line turns into the
  // same refusal value as any other depth.
  const std::int32_t d = code < 0 ? -code - 1 : code;
  return d == 1 || d == 4 ? static_cast<std::uint32_t>(d) : 0;
}

// Reads rows of fileRow bytes from the top row down; short data stop it.
void ReadTopRows(vstream::CStream* s, TPackedBitmap* b, std::uint64_t fileRow) {
  // A file row may be longer than the bitmap's own row; the surplus is read to keep the stream in
  // step but not copied.
  const std::uint32_t keep = static_cast<std::uint32_t>(std::min<std::uint64_t>(fileRow, img_dlg::GetBPL(b)));
  std::vector<std::uint8_t> row(fileRow);
  for (std::uint32_t y = 0; y < img_dlg::GetDepth(b); ++y) {
    const std::uint32_t got = s->RdBin(static_cast<std::uint32_t>(fileRow), row.data(), static_cast<std::uint32_t>(fileRow));
    // Only the bytes just delivered are copied, because the vector still holds the previous row
    // behind them. A short row is kept as far as it goes, so a cut-off icon still yields a bitmap.
    std::memcpy(TopRow(b, y), row.data(), std::min(got, keep));
    if (got < fileRow) return;
  }
}

TOBitmap* ReadSingle(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  std::uint8_t p[icf::kSingleBlockHeadBytes];
  if (!ReadAll(s, p, sizeof p)) return Refuse(msgHigh, msg);
  icf::SingleBlockHead head = icf::ParseSingleBlockHead(p);
  // A mask block, when present, comes before the colour block. Its rows are skipped and the next
  // head replaces the mask's, so the size and depth used below are those of the colour block.
  if (icf::HasTag(head, icf::kSingleMaskTag)) {
    if (!SeekWithin(s, s->GetPos() + icf::SingleMaskRowBytes(head.width) * head.height) || !ReadAll(s, p, sizeof p))
      return Refuse(msgHigh, msg);
    head = icf::ParseSingleBlockHead(p);
  }
  const std::uint32_t bits = icf::SingleColourBits(head);
  if (!bits) return Refuse(msgHigh, msg);
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(head.width, head.height, bits);
  if (!b) return Refuse(msgHigh, msg);
  // The colour block carries no colour table, so the pixels are indexes into the standard one.
  StandardTable(b);
  ReadTopRows(s, b, icf::SingleRowBytes(head.width, bits));
  return Result(b, bits, s);
}

TOBitmap* ReadOld(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  // After the id: width, height, depth code, block offset.
  std::uint8_t h[kOldHeadBytes - 4];
  if (s->Size() > kOldIconMaxSize || !ReadAll(s, h, sizeof h) || !OldDepth(static_cast<std::int16_t>(Le16(h + 4))))
    return Refuse(msgHigh, msg);
  std::uint8_t k[kOldBlockHeadBytes];
  // Bytes 6 to 9 after the id hold the block's offset. The width and height in the icon head are
  // not used; the bitmap takes its size from the block head.
  if (!SeekWithin(s, Le32(h + 6)) || !ReadAll(s, k, sizeof k) || !SameTag(k, kOldBlockTag))
    return Refuse(msgHigh, msg);
  const auto code = static_cast<std::int16_t>(Le16(k + 4));
  const std::uint32_t bits = OldDepth(code);
  if (!bits) return Refuse(msgHigh, msg);
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(Le16(k + 6), Le16(k + 8), bits);
  if (!b) return Refuse(msgHigh, msg);
  StandardTable(b);
  const std::uint32_t width = img_dlg::GetWidth(b), height = img_dlg::GetDepth(b);
  if (bits == 1) {
    ReadTopRows(s, b, img_dlg::CalcBPL16(width, 1));
    return Result(b, bits, s);
  }
  // Whole bit planes: the mask first when present, then planes 0 to 3.
  // The stream is small, so only what it still holds is read; the rest
  // counts as 0.
  const bool mask = code < 0;
  // For a width of 33 a plane row is 5 bytes, and with 32 rows a plane is 160. With a mask, want
  // is 5 * 160 = 800 bytes; without one it is 640.
  const std::uint64_t planeRow = (std::uint64_t{width} + 7) / 8, plane = planeRow * height;
  const std::uint64_t want = plane * (kOldPlanes + (mask ? 1 : 0));
  std::vector<std::uint8_t> planes(static_cast<std::size_t>(std::min<std::uint64_t>(want, s->Size() - s->GetPos())));
  if (!planes.empty())
    s->RdBin(static_cast<std::uint32_t>(planes.size()), planes.data(), static_cast<std::uint32_t>(planes.size()));
  // The offset at is that of a row's first byte, and the leftmost pixel is the top bit: x = 10
  // reads bit 5 of the second byte.
  const auto bit = [&](std::uint64_t at, std::uint32_t x) -> std::uint8_t {
    at += x / 8;
    return at < planes.size() ? (planes[at] >> (7 - x % 8)) & 1 : 0;
  };
  const std::uint64_t first = mask ? plane : 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = TopRow(b, y);
    const std::uint64_t line = planeRow * y;
    // Past the stream's data every row is the same: copy the first such.
    if (y > 0 && line - planeRow >= planes.size()) {
      // Offsets only grow from plane to plane, so once the previous row starts past the data in
      // the first plane, both rows read as 0 in every plane. This spares the pixel loop for large
      // sizes backed by few bytes.
      std::memcpy(row, TopRow(b, y - 1), img_dlg::GetBPL(b));
      continue;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t v = 0;
      // Plane k supplies bit k of the index, so a pixel set in planes 0 and 2 only gets index 5.
      for (std::uint32_t k = 0; k < kOldPlanes; ++k) v |= static_cast<std::uint8_t>(bit(first + k * plane + line, x) << k);
      if (mask && !bit(line, x)) v = kOldMaskedIndex;
      OrNibble(row, x, v);
    }
  }
  return Result(b, bits, s);
}

TOBitmap* ReadContainer(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  // After the id: width, height, entry count, the first entry's offset.
  std::uint8_t h[12];
  // Only the first entry is used; the count just has to be other than 0.
  if (!ReadAll(s, h, sizeof h) || Le32(h + 8) == 0) return Refuse(msgHigh, msg);
  const std::uint32_t width = Le32(h), height = Le32(h + 4);
  if (width > icf::kMaxSide || height > icf::kMaxSide) return Refuse(msgHigh, msg);
  std::uint8_t at[4];
  std::uint8_t e[icf::kEntryHeadBytes];
  if (!ReadAll(s, at, sizeof at)) return Refuse(msgHigh, msg);
  const std::uint32_t entry = Le32(at);
  if (!SeekWithin(s, entry) || !ReadAll(s, e, sizeof e)) return Refuse(msgHigh, msg);
  // This exit returns null without going through Refuse, so msg is left as the caller set it.
  if (!SameTag(e, icf::kEntryTag)) return nullptr;

  img_dlg::TQRGBTable table{};
  bool hasTable = false;
  // The record list's offset counts from the start of the entry, and 0 means there is none. A list
  // that cannot be reached only costs the colour table; the image is still read.
  if (const std::uint32_t records = Le32(e + 4); records != 0 && SeekWithin(s, std::uint64_t{entry} + records)) {
    std::uint8_t n[4];
    const std::uint32_t count = ReadAll(s, n, sizeof n) ? std::min(Le32(n), icf::kMaxRecords) : 0;
    for (std::uint32_t i = 0; i < count && !hasTable; ++i) {
      std::uint8_t r[8];
      if (!ReadAll(s, r, sizeof r)) break;
      const std::uint32_t kind = Le32(r), size = Le32(r + 4);
      if (kind == icf::kColourTable0 || kind == icf::kColourTable1) {
        // A longer record gives its first 1,024 bytes.
        s->RdBin(icf::kColourTableBytes, table.data(), std::min(size, icf::kColourTableBytes));
        // The first colour table found ends the search. Entries beyond the bytes read stay zero
        // from the table's initialisation.
        hasTable = true;
      } else if (!SeekWithin(s, std::uint64_t{s->GetPos()} + size)) {
        break;
      }
    }
  }
  std::uint8_t tag[4];
  if (!SeekWithin(s, std::uint64_t{entry} + Le32(e + 12)) || !ReadAll(s, tag, sizeof tag))
    return Refuse(msgHigh, msg);
  const std::uint32_t bits = SameTag(tag, icf::kTag1) ? 1 : SameTag(tag, icf::kTag4) ? 4 : SameTag(tag, icf::kTag8) ? 8 : 0;
  if (!bits) return Refuse(msgHigh, msg);
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(width, height, bits);
  if (!b) return Refuse(msgHigh, msg);
  // A 1-bit image takes the standard table even when the entry has one of its own. GetColorSize
  // limits the copy to what the depth holds, so a 4-bit image does not take all 256 entries.
  if (bits > 1 && hasTable)
    std::memcpy(img_dlg::GetColorAddr(b), table.data(), img_dlg::GetColorSize(b));
  else
    StandardTable(b);
  ReadTopRows(s, b, img_dlg::GetBPL(b));
  return Result(b, bits, s);
}

TOBitmap* ReadWindowsIcon(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  std::uint8_t d[kWinDirHeadBytes + kWinEntryBytes];
  // RdICO has already taken the first 4 bytes, which belong to the directory head read here, so
  // the reading starts over. Only the first directory entry is used; its image offset lies at
  // bytes 18 to 21.
  s->Seek(0);
  if (!ReadAll(s, d, sizeof d)) return Refuse(msgHigh, msg);
  const std::uint32_t offset = Le32(d + kWinDirHeadBytes + kWinOffsetAt);
  if (offset >= s->Size()) return Refuse(msgHigh, msg);
  s->Seek(offset);
  return RdDIB(s, 0, true, msgHigh, msg);
}

}  // namespace

TOBitmap* RdICO(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  std::uint8_t id[4];
  if (!ReadAll(s, id, sizeof id)) return nullptr;
  if (SameTag(id, icf::kSingleTag)) return ReadSingle(s, msgHigh, msg);
  if (SameTag(id, kOldIconTag)) return ReadOld(s, msgHigh, msg);
  if (SameTag(id, icf::kContainerTag)) return ReadContainer(s, msgHigh, msg);
  if (std::memcmp(id, kWinIconHead, 4) == 0) return ReadWindowsIcon(s, msgHigh, msg);
  // An unknown id is no error of this reader: null is returned and msg stays untouched.
  return nullptr;
}

// Writes the form that ReadSingle reads back, without a mask block or colour table, so the indexes
// must already refer to the standard table. True does not prove that the bytes arrived: the
// results of WriteAll are not used here, and CImageView::Save asks the stream's IOresult as well.
bool WrICO(vstream::CStream* s, const TPackedBitmap* b, std::uint32_t msgHigh, char* msg) {
  ClearMessage(msgHigh, msg);
  if (!b) return false;
  const std::uint32_t bits = img_dlg::GetBPP(b), width = img_dlg::GetWidth(b), height = img_dlg::GetDepth(b);
  if ((bits != 4 && bits != 8) || width > kMaxSide16 || height > kMaxSide16) return Unwritable(msgHigh, msg);
  std::uint8_t h[4 + icf::kSingleBlockHeadBytes];
  std::memcpy(h, icf::kSingleTag, 4);
  std::memcpy(h + 4, bits == 4 ? icf::kSingleTag4 : icf::kSingleTag8, 4);
  Put16(h + 8, width);
  Put16(h + 10, height);
  WriteAll(s, h, sizeof h);
  const auto row = static_cast<std::uint32_t>(icf::SingleRowBytes(width, bits));
  for (std::uint32_t y = 0; y < height; ++y) WriteAll(s, TopRow(b, y), row);
  return true;
}

}  // namespace img_cbmp
