// The process-wide image list, the standard colour, grey and intensity
// tables, and the buffered reader of the decoders.
#include "dv_pict/images.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "rtbase/case.h"
#include "rtbase/storage.h"

namespace img_dlg {

// --- Image list -------------------------------------------------------------------------

namespace {

TImageElem* NewElem() {
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(TImageElem));
  // The storage is raw memory, so the element is constructed in place. Value initialisation leaves
  // the links null and the name empty, and the count of 1 stands for the caller's own use.
  auto* e = new (p) TImageElem{};
  e->useCount = 1;
  return e;
}

// The argument high is the last valid index, so up to high + 1 characters count and a full buffer
// needs no terminator.
std::size_t NameLength(std::uint32_t high, const char* name) {
  std::size_t n = 0;
  while (n <= high && name[n]) ++n;
  return n;
}

}  // namespace

CImageList& ImageList() {
  static CImageList list;
  return list;
}

TImageElem* CImageList::AddElem(std::uint32_t nameHigh, char* name) {
  const std::size_t n = name ? NameLength(nameHigh, name) : 0;
  // The caller's buffer itself is turned to upper case, so it must be writable;
  // CImageView::AddElem passes a local copy for this reason. A new element is made on every call,
  // also for a name already listed.
  if (n) rtbase::StrUpper(static_cast<qk::DWORD>(n), name);
  TImageElem* e = NewElem();
  if (n) std::memcpy(e->fileName, name, std::min<std::size_t>(n, kFileNameHigh));
  e->next = head;
  head = current = e;
  return e;
}

// Takes over the bitmap: it is released with the element by DeleteElem or Done. The element has no
// name, so SetElem cannot find it.
TImageElem* CImageList::AddBitmap(TPackedBitmap* bitmap) {
  if (!bitmap) return nullptr;
  TImageElem* e = NewElem();
  TOBitmap* r = InitBitmap();
  r->first.bitmap = bitmap;
  r->first.width = GetWidth(bitmap);
  r->first.height = GetDepth(bitmap);
  r->bitsPerPixel = GetBPP(bitmap);
  r->dataSize = GetBitmapSize(bitmap);
  e->bitmap = r;
  e->next = head;
  head = current = e;
  return e;
}

// The comparison is exact, and AddElem stores names in upper case, so a name in lower case finds
// nothing. A failed search also leaves current null.
TImageElem* CImageList::SetElem(std::uint32_t nameHigh, const char* name) {
  current = nullptr;
  const std::size_t n = name ? NameLength(nameHigh, name) : 0;
  if (n == 0) return nullptr;
  for (TImageElem* e = head; e; e = e->next)
    if (std::strlen(e->fileName) == n && std::memcmp(e->fileName, name, n) == 0) return current = e;
  return nullptr;
}

void CImageList::DeleteElem(TImageElem*& element) {
  if (!head || !element) return;
  // Each call gives up one use. While others remain, the element stays listed and the caller's
  // pointer is unchanged; only the last use unlinks and frees it.
  if (element->useCount > 0) --element->useCount;
  if (element->useCount > 0) return;
  // Walking the links instead of the elements lets the head be unlinked like any other element.
  for (TImageElem** link = &head; *link; link = &(*link)->next) {
    if (*link != element) continue;
    *link = element->next;
    break;
  }
  if (current == element) current = nullptr;
  DoneBitmap(element->bitmap);
  rtbase::StorageFree(element);
}

// Frees the elements whatever their use counts, so pointers still held by views are invalid
// afterwards.
void CImageList::Done() {
  while (head) {
    TImageElem* e = head;
    head = e->next;
    if (e->useCount != 0) DoneBitmap(e->bitmap);
    rtbase::StorageFree(e);
  }
  current = nullptr;
}

// --- Tables ----------------------------------------------------------------------------------

namespace {

constexpr vgr::TRGBQuad kBlack{0, 0, 0, 0};
constexpr vgr::TRGBQuad kWhiteQuad{255, 255, 255, 0};

vgr::TRGBQuad Grey(std::uint8_t v) { return vgr::TRGBQuad{v, v, v, 0}; }

std::uint32_t LastEntry(std::uint32_t depth) { return depth == 1 ? 1 : depth == 4 ? 15 : 255; }

std::uint8_t Gamma(std::uint8_t v, double gamma) {
  // The result is cut off, not rounded: v = 64 with gamma 0.5 gives 127.75 and so 127.
  return static_cast<std::uint8_t>(std::pow(v / 255.0, gamma) * 255.0);
}

}  // namespace

void MakeColorTable(std::uint32_t depth, TQRGBTable& table) {
  table.fill(kBlack);
  if (depth == 1) table[1] = kWhiteQuad;
  if (depth == 4) std::copy(vgr::RGB16B.begin(), vgr::RGB16B.end(), table.begin());
  if (depth == 8) table = vgr::RGB332B;
}

void MakeGrayTable(std::uint32_t depth, TQRGBTable& table) {
  table.fill(kBlack);
  if (depth == 1) table[1] = kWhiteQuad;
  // Entry 1 becomes 15 and entry 15 becomes 239. The loop starts at 1 because 16 * 0 - 1 would
  // wrap to 255, while entry 0 is to stay black.
  if (depth == 4)
    for (unsigned i = 1; i < 16; ++i) table[i] = Grey(static_cast<std::uint8_t>(16 * i - 1));
  if (depth == 8)
    for (unsigned i = 0; i < 256; ++i) table[i] = Grey(static_cast<std::uint8_t>(i));
}

std::uint8_t CalcIntensity(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The weights add up to 256, so white gives 255 * 256 >> 8 = 255 and the sum cannot exceed a
  // byte. Pure red gives 19635 >> 8 = 76.
  return static_cast<std::uint8_t>((77u * red + 153u * green + 26u * blue) >> 8);
}

std::uint8_t CalcIntensityWithGamma(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double gamma) {
  const std::uint8_t v = CalcIntensity(red, green, blue);
  // Gamma 1 returns the exact value without the floating-point round trip, whose cut-off could
  // lower it. With gamma 0 the power is 1 for every intensity, hence 255.
  if (gamma == 1.0) return v;
  if (gamma == 0.0) return 255;
  return Gamma(v, gamma);
}

void MakeIntensityTable(std::uint32_t depth, TQRGBTable table, TIntensityTable& intensities) {
  intensities.fill(0);
  for (std::uint32_t i = 0; i <= LastEntry(depth); ++i)
    intensities[i] = CalcIntensity(table[i].Red, table[i].Green, table[i].Blue);
}

void IntensityTableGammaCorrection(std::uint32_t depth, TIntensityTable& intensities, double gamma) {
  if (gamma == 1.0) return;
  if (gamma == 0.0) {
    // This fills all 256 entries, also those above the depth's last one; the loop below leaves
    // those alone.
    intensities.fill(255);
    return;
  }
  for (std::uint32_t i = 0; i <= LastEntry(depth); ++i) intensities[i] = Gamma(intensities[i], gamma);
}

void AddIntensity(std::uint32_t depth, TQRGBTable& table) {
  // The intensity goes into the fourth byte of each entry, and the colour bytes stay as they are.
  for (std::uint32_t i = 0; i <= LastEntry(depth); ++i)
    table[i].Reserved = CalcIntensity(table[i].Red, table[i].Green, table[i].Blue);
}

// --- Buffered reader --------------------------------------------------------------------------

CDataBuffer::CDataBuffer() = default;

CDataBuffer::~CDataBuffer() { Done(); }

void CDataBuffer::Init(vstream::CStream* source) {
  // Releases the buffer of an earlier Init, so a reader can be started again on another stream.
  Done();
  stream = source;
  rtbase::StorageAllocate(buffer, kBufferSize + 1);
  ClearBuffer();
  spare = 0;
  bitOrder = boMsbFirst;
  byteOrder = boLittleEndian;
  limit = kNoLimit;
}

void CDataBuffer::Done() {
  if (buffer) rtbase::StorageFree(buffer);
  ClearBuffer();
  stream = nullptr;
}

void CDataBuffer::ClearBuffer() {
  position = 0;
  // Marks that no byte is loaded, which makes the next GetBit fetch one.
  bitIndex = kNewByte;
  count = 0;
  delivered = 0;
}

std::uint8_t CDataBuffer::GetByte() {
  if (!stream || !buffer) {
    delivered = 0;
    return 0;
  }
  delivered = 1;
  if (position >= count) {
    // The buffer is marked empty before the refill, so after a failed read the next call comes
    // here again and does not return old bytes.
    position = 0;
    count = 0;
    if (limit == 0) {
      delivered = 0;
      return 0;
    }
    std::uint32_t want = kBufferSize;
    // The limit counts bytes still allowed from the stream, not from the buffer. The last request
    // asks for just the remainder and sets the limit to 0, which ends the next refill above.
    if (limit <= kBufferSize) {
      want = limit;
      limit = 0;
    } else {
      limit -= kBufferSize;
    }
    count = stream->RdBin(kBufferSize + 1, buffer, want);
    if (count == 0) {
      delivered = 0;
      return 0;
    }
  }
  current = buffer[position++];
  bitIndex = 0;
  return current;
}

std::uint32_t CDataBuffer::GetBit() {
  // GetByte resets bitIndex to 0, so a GetByte between two GetBit calls drops the unread bits of
  // the old byte, and the next bits come from the byte just fetched.
  if (bitIndex > 7) GetByte();
  const std::uint32_t shift = bitOrder == boLsbFirst ? bitIndex : 7 - bitIndex;
  ++bitIndex;
  return (current >> shift) & 1;
}

std::uint32_t CDataBuffer::GetWord() {
  // The two reads are separate statements because their order matters. Bytes 0x12, 0x34 give
  // 0x1234 in big-endian order and 0x3412 in little-endian order.
  const std::uint32_t a = GetByte();
  const std::uint32_t b = GetByte();
  return byteOrder == boBigEndian ? a * 256 + b : b * 256 + a;
}

std::uint32_t CDataBuffer::GetDWord() {
  const std::uint32_t a = GetWord();
  const std::uint32_t b = GetWord();
  return byteOrder == boBigEndian ? a * 65536 + b : b * 65536 + a;
}

void CDataBuffer::BufferRead(std::uint8_t* out, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) {
    // On a failed read this entry becomes 0 and the entries after it are not written; delivered
    // tells the caller.
    out[i] = GetByte();
    if (!delivered) return;
  }
}

void CDataBuffer::FillBuffer() {
  position = 0;
  count = stream && buffer ? stream->RdBin(kBufferSize + 1, buffer, kBufferSize) : 0;
  delivered = count > 0;
}

void CDataBuffer::SkipData(std::uint32_t n) {
  while (count - position < n) {
    // With 10 bytes left and n = 25, the 10 are dropped, the buffer is refilled and the remaining
    // 15 are skipped in it.
    n -= count - position;
    FillBuffer();
    if (!delivered) return;
  }
  position += n;
}

}  // namespace img_dlg
