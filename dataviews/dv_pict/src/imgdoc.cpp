// The IMG document: the form in which an image view stores itself inside
// another document's stream (the picture run-length coded, the view's
// rectangle, scroll position and cut record), its size, and its reader.
//
// Chunks are a four-character id, the absolute stream position just past
// the chunk, and the payload; ".NIL" ends the document and has no end
// position. A reader meeting an id it does not know takes the next four
// bytes as the next id.
#include <array>
#include <cstring>
#include <vector>

#include "dv_pict/imageview.h"
#include "rtbase/storage.h"

namespace dv_pict_ {
const char cImageView[5] = ".IMG";
const char cImageId[5] = ".IMG";
const char cVersion[5] = ".VER";
const char cCutSize[5] = ".CUT";
const char cDVSize[5] = ".SIZ";
const char cCompressType[5] = ".CMP";
const char cPar01[5] = ".P01";
const char cBitmap[5] = ".BMP";
const char cNilId[5] = ".NIL";
const char cColorTable[5] = ".CLR";
const char cBPP[5] = ".BPP";
}  // namespace dv_pict_

namespace dv_pict {

namespace {

constexpr std::uint32_t kIdLength = 4;
constexpr std::uint32_t kDocVersion = 0x00020000;
// Compression of the rows.
constexpr std::uint32_t kRowsPlain = 0;
constexpr std::uint32_t kRowsRunLength = 1;
// The empty document: magic, end position, end mark.
constexpr std::uint32_t kEmptyDocSize = 12;
// The fixed bytes of a document with a picture (ids, end positions,
// payloads and the header; the table and rows come on top).
constexpr std::uint32_t kFixedDocSize = 156;
// A view rectangle from a document has sides of at most this.
constexpr std::int32_t kMaxViewSide = 32767;

using Id = std::array<char, kIdLength>;

Id ToId(const char* text) {
  Id id{};
  std::memcpy(id.data(), text, kIdLength);
  return id;
}

bool Is(const Id& id, const char* text) { return std::memcmp(id.data(), text, kIdLength) == 0; }

// An id; a short read or a stream error counts as the end mark.
Id ReadId(vstream::CStream* s) {
  Id id{};
  if (s->RdBin(kIdLength, id.data(), kIdLength) != kIdLength || s->IOresult() != 0) return ToId(dv_pict_::cNilId);
  return id;
}

void WriteId(vstream::CStream* s, const char* text) { s->WrBin(kIdLength, text, kIdLength); }

void WriteHeader(vstream::CStream* s, const w32::BITMAPINFOHEADER& h) {
  s->WrCard32(h.biSize);
  s->WrInt32(h.biWidth);
  s->WrInt32(h.biHeight);
  s->WrCard16(h.biPlanes);
  s->WrCard16(h.biBitCount);
  s->WrCard32(h.biCompression);
  s->WrCard32(h.biSizeImage);
  s->WrInt32(h.biXPelsPerMeter);
  s->WrInt32(h.biYPelsPerMeter);
  s->WrCard32(h.biClrUsed);
  s->WrCard32(h.biClrImportant);
}

w32::BITMAPINFOHEADER ReadHeader(vstream::CStream* s) {
  w32::BITMAPINFOHEADER h{};
  h.biSize = s->RdCard32();
  h.biWidth = s->RdInt32();
  h.biHeight = s->RdInt32();
  h.biPlanes = s->RdCard16();
  h.biBitCount = s->RdCard16();
  h.biCompression = s->RdCard32();
  h.biSizeImage = s->RdCard32();
  h.biXPelsPerMeter = s->RdInt32();
  h.biYPelsPerMeter = s->RdInt32();
  h.biClrUsed = s->RdCard32();
  h.biClrImportant = s->RdCard32();
  return h;
}

// The colour table the document carries: the palettes of 1, 4 and 8 bits
// and the masks of 16 bits with BI_BITFIELDS.
std::uint32_t DocTableSize(std::uint32_t bits, std::uint32_t compression) {
  switch (bits) {
    case 1: case 4: case 8: return (1u << bits) * img_dlg::kEntrySize;
    case 16: return compression == w32::BI_BITFIELDS ? img_dlg::kMaskTableSize : 0;
    default: return 0;
  }
}

// Writes a chunk's id and its end position (the payload's length given).
void BeginChunk(vstream::CStream* s, const char* id, std::uint32_t payload) {
  WriteId(s, id);
  s->WrCard32(s->GetPos() + 4 + payload);
}

}  // namespace

std::uint32_t CImageView::DocSize() {
  const img_dlg::TPackedBitmap* b = ReadBitmap() ? ReadBitmap() : DisplayBitmap();
  if (DataEmpty() || !b) return kEmptyDocSize;
  const std::uint32_t bpl = img_dlg::GetBPL(b), height = img_dlg::GetDepth(b);
  const std::uint8_t* top = img_dlg::GetBitmapAddr(b) + std::uint64_t{bpl} * (height ? height - 1 : 0);
  return DocTableSize(img_dlg::GetBPP(b), b->biCompression) + img_dlg::SizeRLcode(top, height, bpl, bpl) +
         kFixedDocSize;
}

bool CImageView::SaveDoc(vstream::CStream* s) {
  if (!s) return false;
  WriteId(s, dv_pict_::cImageView);
  const std::uint32_t endField = s->GetPos();
  s->WrCard32(0);
  const img_dlg::TPackedBitmap* b = ReadBitmap() ? ReadBitmap() : DisplayBitmap();
  const bool picture = !DataEmpty() && b;
  bool ok = false;
  std::uint32_t bitmapEndField = 0;
  if (picture) {
    const TCutRec& cut = cuts[cutLevel];
    BeginChunk(s, dv_pict_::cVersion, 4);
    s->WrCard32(kDocVersion);
    BeginChunk(s, dv_pict_::cCutSize, 16);
    s->WrCard32(cut.x);
    s->WrCard32(cut.y);
    s->WrCard32(cut.width);
    s->WrCard32(cut.height);
    BeginChunk(s, dv_pict_::cDVSize, 16);
    s->WrInt32(Rect.x);
    s->WrInt32(Rect.y);
    s->WrInt32(Rect.w);
    s->WrInt32(Rect.h);
    BeginChunk(s, dv_pict_::cCompressType, 4);
    s->WrCard32(kRowsRunLength);
    BeginChunk(s, dv_pict_::cPar01, 16);
    s->WrInt32(LogPos.x);
    s->WrInt32(LogPos.y);
    s->WrCard32(cut.extra2);
    s->WrCard32(cut.extra1);
    WriteId(s, dv_pict_::cBitmap);
    bitmapEndField = s->GetPos();
    s->WrCard32(0);
    w32::BITMAPINFOHEADER h{};
    std::memcpy(&h, b, sizeof h);
    WriteHeader(s, h);
    const std::uint32_t table = DocTableSize(h.biBitCount, h.biCompression);
    if (table) s->WrBin(table, img_dlg::GetColorAddr(b), table);
    const std::uint32_t bpl = img_dlg::GetBPL(b), height = img_dlg::GetDepth(b);
    const std::uint8_t* top = img_dlg::GetBitmapAddr(b) + std::uint64_t{bpl} * (height ? height - 1 : 0);
    ok = img_dlg::WrRLcode(s, top, height, bpl, bpl);
  }
  WriteId(s, dv_pict_::cNilId);
  const std::uint32_t end = s->GetPos();
  s->Seek(endField);
  s->WrCard32(end);
  if (picture) {
    s->Seek(bitmapEndField);
    s->WrCard32(end - kIdLength);
  }
  s->Seek(end);
  return ok && s->IOresult() == 0;
}

bool CImageView::OpenDoc(vstream::CStream* s) {
  Clear();
  if (!s) return false;
  const std::uint32_t start = s->GetPos();
  if (!Is(ReadId(s), dv_pict_::cImageView)) return false;
  const std::uint32_t size = s->Size();
  const std::uint32_t end = s->RdCard32();
  // The end must lie past the smallest document and within the stream.
  if (s->IOresult() != 0 || std::uint64_t{end} < std::uint64_t{start} + kEmptyDocSize || end > size) return false;
  std::uint32_t compression = kRowsRunLength;  // what every writer writes
  std::uint32_t dataStart = 0;
  img_dlg::TPackedBitmap* bitmap = nullptr;
  bool failed = false;
  while (!failed && s->GetPos() < end) {
    const Id id = ReadId(s);
    if (Is(id, dv_pict_::cNilId)) break;
    const bool known = Is(id, dv_pict_::cVersion) || Is(id, dv_pict_::cCutSize) || Is(id, dv_pict_::cDVSize) ||
                       Is(id, dv_pict_::cCompressType) || Is(id, dv_pict_::cPar01) || Is(id, dv_pict_::cBitmap);
    if (!known) continue;
    const std::uint32_t own = s->GetPos();
    const std::uint32_t chunkEnd = s->RdCard32();
    // A chunk ends after its own position (one pointing back would loop)
    // and within the stream.
    if (s->IOresult() != 0 || chunkEnd <= own || chunkEnd > size) {
      failed = true;
      break;
    }
    TCutRec& cut = cuts[cutLevel];
    if (Is(id, dv_pict_::cVersion)) {
      s->RdCard32();
    } else if (Is(id, dv_pict_::cCutSize)) {
      cut.x = s->RdCard32();
      cut.y = s->RdCard32();
      cut.width = s->RdCard32();
      cut.height = s->RdCard32();
    } else if (Is(id, dv_pict_::cDVSize)) {
      TRect r;
      r.x = s->RdInt32();
      r.y = s->RdInt32();
      r.w = s->RdInt32();
      r.h = s->RdInt32();
      if (r.w < 0 || r.h < 0 || r.w > kMaxViewSide || r.h > kMaxViewSide) {
        failed = true;
        break;
      }
      CDataView::NewRect(r);
    } else if (Is(id, dv_pict_::cCompressType)) {
      compression = s->RdCard32();
    } else if (Is(id, dv_pict_::cPar01)) {
      LogPos.x = s->RdInt32();
      LogPos.y = s->RdInt32();
      cut.extra2 = s->RdCard32();
      cut.extra1 = s->RdCard32();
    } else {
      const w32::BITMAPINFOHEADER h = ReadHeader(s);
      if (s->IOresult() != 0 || h.biSize != img_dlg::kHeaderSize || h.biWidth <= 0 || h.biHeight <= 0) {
        failed = true;
        break;
      }
      img_dlg::TPackedBitmap* made = img_dlg::AllocPackedBitmap(static_cast<std::uint32_t>(h.biWidth),
                                                                static_cast<std::uint32_t>(h.biHeight),
                                                                h.biBitCount, h.biCompression);
      const std::uint32_t table = DocTableSize(h.biBitCount, h.biCompression);
      if (!made || std::uint64_t{s->GetPos()} + table > chunkEnd ||
          (compression != kRowsPlain && compression != kRowsRunLength)) {
        if (made) rtbase::StorageFree(made);
        failed = true;
        break;
      }
      made->biSizeImage = h.biSizeImage;
      made->biXPelsPerMeter = h.biXPelsPerMeter;
      made->biYPelsPerMeter = h.biYPelsPerMeter;
      if (table) s->RdBin(table, img_dlg::GetColorAddr(made), table);
      const std::uint32_t rowsStart = s->GetPos();
      const std::uint32_t bpl = img_dlg::GetBPL(made), height = img_dlg::GetDepth(made);
      std::uint8_t* rows = img_dlg::GetBitmapAddr(made);
      const std::uint32_t available = chunkEnd - rowsStart;
      if (compression == kRowsRunLength) {
        // The decoder reads the chunk's bytes only.
        std::vector<std::uint8_t> data(available);
        s->RdBin(available, data.data(), available);
        vstream::CMemoryStream chunk;
        chunk.Init(data.data(), available);
        img_dlg::RdRLcode(&chunk, rows + std::uint64_t{bpl} * (height - 1), height, bpl, bpl);
        chunk.Done();
      } else if (std::uint64_t{bpl} * height > available) {
        // Plain rows must fit the chunk.
        rtbase::StorageFree(made);
        failed = true;
        break;
      } else {
        // Plain rows, top row first as the coded ones.
        for (std::uint32_t i = 0; i < height; ++i)
          s->RdBin(bpl, rows + std::uint64_t{bpl} * (height - 1 - i), bpl);
      }
      if (bitmap) rtbase::StorageFree(bitmap);
      bitmap = made;
      dataStart = rowsStart;
    }
    s->Seek(chunkEnd);
  }
  if (bitmap) {
    image = img_dlg::ImageList().AddBitmap(bitmap);
    bitmap = nullptr;
    if (image) {
      image->bitmap->fileSize = end > dataStart ? end - dataStart : 0;
      const TCutRec& cut = cuts[cutLevel];
      const bool fits = static_cast<std::int32_t>(cut.width) == Rect.w &&
                        static_cast<std::int32_t>(cut.height) == Rect.h;
      MakeDisplay(OriginalSizeMode() || fits);
      if (options & opDisplayOnly) {
        DropImage();
        cutLevel = 0;
        if (display) {
          const img_dlg::TPackedBitmap* d = display->first.bitmap;
          cuts[0] = TCutRec{0, 0, display->first.width, display->first.height, img_dlg::GetBPL(d),
                            img_dlg::GetBPP(d), img_dlg::GetDataSize(d), 0, 0};
        }
      }
      CalcLogDim();
      SetItems();
    }
  }
  if (failed) return false;
  s->Seek(end);
  return true;
}

}  // namespace dv_pict
