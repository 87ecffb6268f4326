// Data streams of the remote-data protocol: the byte layouts of the bulk
// data that travels beside a message (element numbers, values, time
// stamps, alarm events, chunks of names, BLOB text), the 12-byte wire form
// of a tagged value, the chunking serializers, and the packing of two
// alarm events into one byte.
//
// Every stream is one byte block that begins with an 8-byte header {u32
// kind word, u32 length of the whole stream}. A stream made by its own
// constructor owns a zero-filled block of its class's full capacity (made
// from the storage service once, so that a chunk is filled without
// allocation); a stream made over received bytes is a view that owns
// nothing and must not outlive them. Streams are not copied.
//
// All multi-byte numbers are little-endian and written field by field.
// Nothing here has state shared between threads; a stream or serializer is
// used by one thread at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "ipclink/frame.h"
#include "qk/types.h"
#include "qk_net/alarm_event.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"

namespace qk_expr {

using qk::DWORD;

// Writes event 5..8 as 0..3 into the whole byte (bits 4-7 cleared; any
// other event leaves the byte), then ORs a second value of 1..4 into bits
// 4-7 (any other second value adds nothing).
void PackAlarmEventNotify(TAlarmEvent event, DWORD second, std::uint8_t* out);
// Bits 0-3 of 0..3 give the event 5..8, bits 4-7 of 0..4 the second value;
// other values leave their output unwritten.
void UnpackAlarmEventNotify(std::uint8_t byte, TAlarmEvent* event, DWORD* second);

}  // namespace qk_expr

namespace qk_clnt {

using qk::DWORD;

// --- Kind words and sizes ---------------------------------------------------------
inline constexpr DWORD kStreamHeader = 8;
inline constexpr DWORD skIndex = 0x10;         // index-bearing stream
inline constexpr DWORD skWidth1 = 0x20;        // 1-byte element numbers
inline constexpr DWORD skWidth2 = 0x40;        // 2-byte element numbers
inline constexpr DWORD skWidth4 = 0x80;        // 4-byte element numbers
inline constexpr DWORD skWidthMask = 0xE0;
inline constexpr DWORD skSecondWords = 0x100;  // second words follow the numbers
inline constexpr DWORD skValues = 0x200;       // value stream (with skIndex); element chunk alone
inline constexpr DWORD skNameChunk = 0x400;    // instrument and procedure name chunks
inline constexpr DWORD skValueArray = 0x1800;
inline constexpr DWORD skBLOB = 0x2800;
inline constexpr DWORD skUTC = 0x8800;
inline constexpr DWORD skAlarmEvents = 0x10800;
inline constexpr DWORD skDatabase = 0x20800;
// The error-code stream of failed writes: 4-byte numbers.
inline constexpr DWORD skWriteErrors = skIndex | skWidth4;

// A set of attribute numbers (bit k of byte k / 8), as clStartConnectAttributes
// carries it.
inline constexpr DWORD kAttributeSetBytes = 32;
struct TAttributeSet {
  std::uint8_t bits[kAttributeSetBytes] = {};
};

// Index widths given to Init (the width bit is 1 << kind).
enum TStreamKind : DWORD { stkByte = 5, stkWord = 6, stkDWord = 7 };

inline constexpr DWORD kIndexBytes = 1024;      // area of element numbers
inline constexpr DWORD kSecondWordsMax = 256;
inline constexpr DWORD kValuesMax = 80;         // values of one chunk
inline constexpr DWORD kWireValue = 12;         // TValue wire form
inline constexpr DWORD kBitBytes = 8192;
inline constexpr DWORD kUTCItem = 17;
inline constexpr DWORD kAlarmItem = 25;
inline constexpr DWORD kRecordsMax = 256;       // UTC and alarm items
inline constexpr DWORD kChunkHeader = 12;       // header and first-item number
inline constexpr DWORD kDatabaseRecordsMax = 16;
// One bound for every stream whose size its class does not fix (element
// and name chunks, BLOBs): no peer makes us hold more for one stream.
inline constexpr DWORD kProtocolStreamLimit = 16u << 20;

// Wire value type codes of text.
inline constexpr DWORD wvAnsiText = 16;
inline constexpr DWORD wvUnicodeText = 17;
// Type word bits.
inline constexpr DWORD wvTypeMask = 0xFF;
inline constexpr DWORD wvByReference = 0x10000;
inline constexpr DWORD wvNotSerializable = 0x20000;
inline constexpr DWORD wvFromReference = 0x40000;

// Status codes.
inline constexpr DWORD stChunkFull = 0xE120100C;
inline constexpr DWORD stBadWireValue = 0xE120100D;
inline constexpr DWORD stNotImplemented = 0x80004001;  // E_NOTIMPL

// The width in bytes of the element numbers of an index-bearing kind, or 0
// when the kind has not exactly one width bit.
inline DWORD IndexWidth(DWORD kind) {
  switch (kind & skWidthMask) {
    case skWidth1: return 1;
    case skWidth2: return 2;
    case skWidth4: return 4;
    default: return 0;
  }
}

// Element numbers of 1, 2 or 4 bytes, little-endian. A 2-byte number
// moves as one word: read back soon after it was written, it is then
// taken from the one store that wrote it.
inline DWORD GetLE16(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    return DWORD{p[0]} | (DWORD{p[1]} << 8);
  }
}
inline void PutLE16(std::uint8_t* p, DWORD v) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto w = static_cast<std::uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
  }
}
inline DWORD GetIndexN(const std::uint8_t* p, DWORD width) {
  switch (width) {
    case 1: return p[0];
    case 2: return GetLE16(p);
    default: return vnet::GetLE32(p);
  }
}
inline void PutIndexN(std::uint8_t* p, DWORD width, DWORD v) {
  switch (width) {
    case 1: p[0] = static_cast<std::uint8_t>(v); break;
    case 2: PutLE16(p, v); break;
    default: vnet::PutLE32(p, v);
  }
}

// Copies n bytes; the short texts of values are copied inline (two moves
// that may overlap), longer ones by memcpy.
inline void CopyBytes(std::uint8_t* to, const std::uint8_t* from, DWORD n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n != 0) {
    std::memcpy(to, from, n);
  }
}

// --- Streams ------------------------------------------------------------------------
class CCommonStream {
 public:
  // A zero-filled owned block of capacity bytes (at least the header).
  explicit CCommonStream(DWORD capacity);
  // A view of a received stream: bytes hold header and length bytes.
  CCommonStream(std::uint8_t* bytes, DWORD length) : bytes_(bytes), capacity_(length) {}
  // The header accessors and the life of a view are inline: a view made
  // for one received chunk then lives in registers, and its bounds are
  // known once for the whole chunk.
  ~CCommonStream() {
    if (owned_) FreeBlock(bytes_);
  }
  CCommonStream(const CCommonStream&) = delete;
  CCommonStream& operator=(const CCommonStream&) = delete;

  DWORD Kind() const { return capacity_ >= kStreamHeader ? vnet::GetLE32(bytes_) : 0; }
  // The header's length; a length beyond the block is never believed.
  DWORD Length() const {
    if (capacity_ < kStreamHeader) return 0;
    const DWORD n = vnet::GetLE32(bytes_ + 4);
    return n <= capacity_ ? n : capacity_;
  }
  // The bytes after the header (none when the length is below it).
  DWORD BodyLength() const {
    const DWORD n = Length();
    return n < kStreamHeader ? 0 : n - kStreamHeader;
  }
  void SetHeader(DWORD kind, DWORD length);
  std::uint8_t* Bytes() { return bytes_; }
  const std::uint8_t* Bytes() const { return bytes_; }
  DWORD Capacity() const { return capacity_; }
  // Points a view at other bytes (an owned block stays owned).
  void Rebind(std::uint8_t* bytes, DWORD length);

 protected:
  static void FreeBlock(std::uint8_t* bytes);
  std::uint8_t* bytes_ = nullptr;
  DWORD capacity_ = 0;
  bool owned_ = false;
};

// User-set kind; u32 first-item number at 8, items from 12.
class CChunkedStream : public CCommonStream {
 public:
  explicit CChunkedStream(DWORD capacity) : CCommonStream(capacity) {}
  CChunkedStream(std::uint8_t* b, DWORD n) : CCommonStream(b, n) {}
  DWORD FirstItem() const;
};

// u32 at 8; bit array from 12.
class CBitStream : public CCommonStream {
 public:
  CBitStream() : CCommonStream(kChunkHeader + kBitBytes) {}
  CBitStream(std::uint8_t* b, DWORD n) : CCommonStream(b, n) {}
  void SetBit(DWORD k);
  bool GetBit(DWORD k) const;  // false beyond the length
};

// Element numbers from 8, 1, 2 or 4 bytes each.
class CIndexStream : public CCommonStream {
 public:
  CIndexStream() : CCommonStream(kStreamHeader + kIndexBytes) {}
  CIndexStream(std::uint8_t* b, DWORD n) : CCommonStream(b, n) {}
  void Init(TStreamKind kind);
  DWORD GetNumberOfItems() const;
  DWORD GetIndexOfItem(DWORD position) const;
  void SetIndexOfItem(DWORD position, DWORD number);
  // Length := 8 + count × width; false without a width bit.
  bool PrepareSelfForSend(DWORD count);
};

// Numbers from 8, and in memory the second words at 8 + 1024; on the wire
// the second words follow the numbers when skSecondWords is set.
class C2IndexStream : public CCommonStream {
 public:
  C2IndexStream() : CCommonStream(kStreamHeader + kIndexBytes + 4 * kSecondWordsMax) {}
  C2IndexStream(std::uint8_t* b, DWORD n) : CCommonStream(b, n) {}
  void Init(TStreamKind kind);
  DWORD GetNumberOfItems() const;
  void SetItemIndex1(DWORD position, DWORD number);
  void SetItemIndex2(DWORD position, DWORD word);
  DWORD GetItemIndex1(DWORD position) const;
  // 0xFFFFFFFF without second words.
  DWORD GetData2Offset() const;
  DWORD GetItemIndex2(DWORD offset, DWORD position) const;
  bool PrepareSelfForSend(DWORD count, bool withSecondWords);
};

// While it is filled, the wire forms (12 bytes each) and trailing words
// (CValueStream2) already lie where a full chunk of the kind's width sends
// them: the wire forms at 8 + 80 × width, the trailing words after the 80
// wire forms. The element numbers are kept as words in the stream object
// itself (whatever the kind's width). PrepareSelfForSend packs them to the
// kind's width in front of the wire forms and, for a chunk that is not
// full, moves the wire forms and trailing words up to them: a full chunk is
// sent where it was filled. A view of received bytes reads its numbers into
// the same words once, when it is made, so that every stream gives the
// number of an item with one indexed load.
class CValueStream : public CCommonStream {
 public:
  explicit CValueStream(bool trailingWords = false);
  // A view of received bytes; its items are counted here, once.
  CValueStream(std::uint8_t* b, DWORD n, bool trailingWords = false)
      : CCommonStream(b, n), trailing_(trailingWords), compact_(true) {
    Measure();
  }
  void Init(TStreamKind kind);
  bool HasTrailingWords() const { return trailing_; }
  DWORD GetNumberOfItems() const { return compact_ ? count_ : CountFilled(); }
  // Read and written on every item of a chunk: inline, each with one
  // bound. In a loop over the items of a view the bound is the loop's own
  // and the compiler drops it. The words of a stream being filled hold the
  // numbers as they were given: the bytes beyond the kind's width are
  // masked off when they are read (and are never sent).
  DWORD GetIndexOfItem(DWORD position) const {
    return position < readItems_ ? numbers_[position] & indexMask_ : 0;
  }
  void SetIndexOfItem(DWORD position, DWORD number) {
    if (position < writeItems_) numbers_[position] = number;
  }
  // The 12-byte wire form of an item; null beyond the items.
  std::uint8_t* ValueOfItem(DWORD position) {
    return const_cast<std::uint8_t*>(static_cast<const CValueStream*>(this)->ValueOfItem(position));
  }
  const std::uint8_t* ValueOfItem(DWORD position) const {
    return position < valueItems_ ? values_ + kWireValue * position : nullptr;
  }
  DWORD GetTrailingWord(DWORD position) const;
  void SetTrailingWord(DWORD position, DWORD word);
  bool PrepareSelfForSend(DWORD count);
  // The items as a walk over them reads them, without a bound per item:
  // item p (p < Count) has the number Numbers[p] & Mask (what
  // GetIndexOfItem answers) and its wire form at Values + kWireValue * p
  // (what ValueOfItem answers). Count is the items both accessors answer
  // for; beyond it the accessors give their own answers. Valid while the
  // stream is not changed.
  struct TItems {
    const DWORD* Numbers;
    const std::uint8_t* Values;
    DWORD Mask;
    DWORD Count;
  };
  TItems Items() const {
    return {numbers_, values_, indexMask_, readItems_ < valueItems_ ? readItems_ : valueItems_};
  }

 private:
  // Counts the items of a dense stream once (none below the header) and
  // reads their numbers into the words.
  void Measure() {
    SetWidth(IndexWidth(Kind()));
    count_ = width_ == 0 ? 0 : BodyLength() / ItemBytes(width_);
    if (count_ > kValuesMax) count_ = kValuesMax;
    const std::uint8_t* p = bytes_ + kStreamHeader;
    switch (width_) {
      case 1:
        for (DWORD i = 0; i < count_; ++i) numbers_[i] = p[i];
        break;
      case 2:
        for (DWORD i = 0; i < count_; ++i) numbers_[i] = GetLE16(p + 2 * i);
        break;
      case 4:
        for (DWORD i = 0; i < count_; ++i) numbers_[i] = vnet::GetLE32(p + 4 * i);
        break;
      default: break;
    }
    Layout();
  }
  // Sets the bounds and the place of the wire forms from the form, the
  // count and the width.
  void Layout() {
    if (compact_) {
      // Dense: numbers, then the wire forms right after them.
      readItems_ = count_;
      writeItems_ = 0;
      valueItems_ = count_;
      values_ = bytes_ + kStreamHeader + count_ * width_;
    } else {
      // Being filled: the wire forms where a full chunk sends them.
      readItems_ = width_ == 0 ? 0 : kValuesMax;
      writeItems_ = readItems_;
      valueItems_ = kValuesMax;
      values_ = bytes_ + kStreamHeader + kValuesMax * width_;
    }
  }
  void SetWidth(DWORD width) {
    width_ = width;
    indexMask_ = width == 4 ? 0xFFFFFFFFu : width == 2 ? 0xFFFFu : 0xFFu;
  }
  // The owned block: a full chunk of the widest numbers, its wire forms
  // and trailing words.
  static constexpr DWORD kBlockBytes = kStreamHeader + kValuesMax * (4 + kWireValue + 4);
  // Bytes of one item on the wire: number, wire form, trailing word.
  DWORD ItemBytes(DWORD width) const { return width + kWireValue + (trailing_ ? 4 : 0); }
  // The items the length of a stream being filled gives.
  DWORD CountFilled() const;
  // Packs the 80 numbers to Width bytes each in front of the wire forms.
  template <DWORD Width>
  void PackNumbers();
  bool trailing_ = false;
  bool compact_ = false;  // a received or prepared stream: areas are dense
  DWORD count_ = 0;       // items of a dense stream
  DWORD width_ = 0;       // width of its element numbers
  DWORD indexMask_ = 0;   // the bits of a number of that width
  // Items whose numbers can be read and written, and items with a wire form.
  DWORD readItems_ = 0;
  DWORD writeItems_ = 0;
  DWORD valueItems_ = 0;
  // The first wire form (within the bytes).
  std::uint8_t* values_ = nullptr;
  // The element numbers of the items, one word each: zeros in a stream
  // that owns its block, and the received numbers (only those) in a view.
  DWORD numbers_[kValuesMax];
};
class CValueStream2 : public CValueStream {
 public:
  CValueStream2() : CValueStream(true) {}
  CValueStream2(std::uint8_t* b, DWORD n) : CValueStream(b, n, true) {}
};

struct TUTCData {
  std::uint8_t code = 0;
  qk_def::CUTC stamp;
  DWORD element = 0;
};
struct TAlarmEventRecord {
  std::uint8_t events = 0;  // PackAlarmEventNotify
  qk_def::CUTC stamp;
  DWORD element = 0;
  DWORD record[2] = {0, 0};
};

class CUTCStream : public CCommonStream {
 public:
  CUTCStream() : CCommonStream(kStreamHeader + kUTCItem * kRecordsMax) { SetHeader(skUTC, kStreamHeader); }
  CUTCStream(std::uint8_t* b, DWORD n) : CCommonStream(b, n) {}
  DWORD GetNumberOfItems() const;
  bool GetItem(DWORD position, TUTCData& item) const;
  void SetItem(DWORD position, const TUTCData& item);
  void PrepareSelfForSend(DWORD count);
};

class CAlarmEventStream : public CCommonStream {
 public:
  CAlarmEventStream() : CCommonStream(kStreamHeader + kAlarmItem * kRecordsMax) {
    SetHeader(skAlarmEvents, kStreamHeader);
  }
  CAlarmEventStream(std::uint8_t* b, DWORD n) : CCommonStream(b, n) {}
  DWORD GetNumberOfItems() const;
  bool GetItem(DWORD position, TAlarmEventRecord& item) const;
  void SetItem(DWORD position, const TAlarmEventRecord& item);
  void PrepareSelfForSend(DWORD count);
};

// u32 first-item number at 8; up to 80 wire forms from 12.
class CValueArrayStream : public CCommonStream {
 public:
  CValueArrayStream() : CCommonStream(kChunkHeader + kWireValue * kValuesMax) {
    SetHeader(skValueArray, kChunkHeader);
  }
  CValueArrayStream(std::uint8_t* b, DWORD n) : CCommonStream(b, n) {}
  DWORD GetNumberOfItems() const;
  const std::uint8_t* ValueOfItem(DWORD position) const;
};

// --- Wire form of a value -------------------------------------------------------------
class CBLOBSerializer;

// How text is written: the character size and whether it is converted to
// UTF-16 with the code page (the connection's negotiated text form).
struct TTextForm {
  bool unicode = false;
  DWORD codePage = 1250;
};

// Text between this computer's code page and UTF-16. Each gives a new
// block (terminated; the caller releases it with rtbase::StorageFree) and
// its count of characters in n. UTF-16 units are read as they lie on the
// wire (little-endian, any alignment).
char16_t* AnsiToUnicode(DWORD codePage, const char* text, DWORD count, DWORD& n);
char* UnicodeToAnsi(DWORD codePage, const void* units, DWORD count, DWORD& n);

// Codes whose 8 data bytes hold no pointer (bit t for type t).
inline constexpr DWORD kPointerFreeTypes = 0x7FF | (1u << qk_def::vtUnknown) | (1u << qk_def::vtNumber) |
                                           (1u << qk_def::vtInteger) | (1u << qk_def::vtDate);
inline bool IsPointerFreeType(DWORD type) { return type < 32 && ((kPointerFreeTypes >> type) & 1) != 0; }
// Pointer-free codes whose data take 1, 2 or 4 of the 8 bytes: the rest of
// their wire form is sent as zeros, never as whatever the value held
// before (the other codes send all 8 bytes as they stand).
inline constexpr DWORD kShortWireDataTypes = 0x3FC | (1u << qk_def::vtInteger);
// The data bytes each code below 32 sends, as a mask over the 8 data
// bytes read as one number in this computer's byte order: the encoder
// copies every pointer-free value with one load, one AND (none for a
// number, whose 8 bytes all count) and one store.
inline constexpr auto kWireDataMasks = [] {
  struct {
    std::uint64_t of[32];
  } masks{};
  for (DWORD t = 0; t < 32; ++t) {
    DWORD n = 8;
    if ((kShortWireDataTypes >> t) & 1) {
      n = t == qk_def::vtBoolean || t == qk_def::vtCard8 || t == qk_def::vtInt8    ? 1
          : t == qk_def::vtCard16 || t == qk_def::vtInt16                            ? 2
                                                                                      : 4;
    }
    const std::uint64_t low = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    masks.of[t] = std::endian::native == std::endian::little ? low : ~(~std::uint64_t{0} >> (8 * n));
  }
  return masks;
}();
// Values that own data a decoded value must release or may reuse.
inline bool OwnsData(DWORD type) {
  return type == qk_def::vtString || type == qk_def::vtData || type == qk_def::vtBuffer;
}

// Writes the 12-byte wire form of v with extra ORed into the type word
// (bits 8-31). Text (14) goes into the BLOB as type 16 or 17. A value by
// reference (bit 16) is resolved first (SetByReferenceResolver) and sent
// as its plain value with bit 18 set. 0, or stBadWireValue for a type that
// cannot travel (pointers other than text, bit 17, a reference nobody
// resolves) or text without a BLOB.
// The out-of-line halves take the text form as its two words, so that
// the inline halves build no form on the path of numbers.
DWORD EncodeWireValueOther(const qk_def::TValue& v, DWORD extra, bool unicode, DWORD codePage,
                           CBLOBSerializer* blob, std::uint8_t* out);
inline DWORD EncodeWireValue(const qk_def::TValue& v, DWORD extra, TTextForm form, CBLOBSerializer* blob,
                             std::uint8_t* out);
// Turns a received wire form into a value (the caller's value is released
// first, except that a text value receiving text reuses its string; it is
// left empty on error). Accepts the pointer-free codes and text
// (16 ANSI in the form's code page, 17 UTF-16) whose offset is at least 8
// and whose characters lie within the BLOB (blob: the BLOB stream's bytes,
// header included). stBadWireValue for anything else.
DWORD DecodeWireValueOther(const std::uint8_t* wire, const std::uint8_t* blob, DWORD blobLength, bool unicode,
                           DWORD codePage, qk_def::TValue* out);
// A wire form of a pointer-free type (IsPointerFreeType) into a value that
// owns no data: the type and the 8 data bytes (the aux word is left).
inline void DecodePointerFreeWireValue(DWORD type, const std::uint8_t* wire, qk_def::TValue* out) {
  out->Type = type;
  std::memcpy(out->Bytes, wire + 4, 8);
}
inline DWORD DecodeWireValue(const std::uint8_t* wire, const std::uint8_t* blob, DWORD blobLength,
                             TTextForm form, qk_def::TValue* out) {
  const DWORD type = vnet::GetLE32(wire) & wvTypeMask;
  // Numbers, the commonest values, are known at one compare, ANSI text at
  // the next; the pointer-free test is left to the rest.
  if (type != qk_def::vtNumber) [[unlikely]] {
    // ANSI text into a text value whose string has room: copied in place.
    // Its characters lie within the BLOB when offset - 8, taken as an
    // unsigned word (an offset below 8 wraps beyond any length), plus the
    // count stays within the length - 8 (no BLOB: no length).
    if (type == wvAnsiText && out->Type == qk_def::vtString) {
      qk_def::TDStringA* const text = out->String;
      const DWORD offset = vnet::GetLE32(wire + 4);
      const DWORD count = vnet::GetLE32(wire + 8);
      const DWORD length = blob != nullptr ? blobLength : 0;
      if (text != nullptr &&
          std::uint64_t{static_cast<DWORD>(offset - kStreamHeader)} + count + kStreamHeader <= length &&
          count <= text->capacity) {
        CopyBytes(reinterpret_cast<std::uint8_t*>(text->Chars()), blob + offset, count);
        text->length = count;
        return 0;
      }
    }
    if (!IsPointerFreeType(type)) return DecodeWireValueOther(wire, blob, blobLength, form.unicode, form.codePage, out);
  }
  // A pointer-free value into a value that owns no data: most often one of
  // the same type (an element keeps its type from one chunk to the next),
  // which owns nothing since the type is pointer-free, known at one compare.
  const DWORD had = out->Type;
  if (had == type || !OwnsData(had)) [[likely]] {
    DecodePointerFreeWireValue(type, wire, out);
    return 0;
  }
  return DecodeWireValueOther(wire, blob, blobLength, form.unicode, form.codePage, out);
}
// Turns a value by reference into the plain value it stands for (plain
// is initialised by the caller and released by it); false when it cannot.
// References point into the core, which installs the resolver.
using TByReferenceResolver = bool (*)(const qk_def::TValue& reference, qk_def::TValue* plain);
void SetByReferenceResolver(TByReferenceResolver resolver);

// --- Serializers ----------------------------------------------------------------------------
class CSerializer {
 public:
  virtual ~CSerializer() = default;
  virtual void Done() {}
  // The handler whose text form applies (null here).
  virtual void* OfHandler() { return nullptr; }
  virtual DWORD StartAction(DWORD userId, DWORD argument);
  virtual DWORD DoAction(DWORD userId, CCommonStream* stream, CCommonStream* blob);
  virtual DWORD StopAction(DWORD userId, DWORD result, DWORD argument);
  virtual DWORD AddData(DWORD w1, DWORD w2, DWORD w3);
  virtual CCommonStream* GetBLOB() { return nullptr; }
  virtual void ReserveStreamSpace(DWORD) {}

  void Init(CCommonStream* stream, DWORD itemOffset, DWORD itemSize, DWORD itemsPerChunk);
  virtual DWORD StartStoring(DWORD userId, DWORD argument);
  // Called on every item. An item that leaves room in its chunk is counted
  // inline with one compare; the item that fills the chunk (and one that
  // finds the chunk still full because it could not be sent) goes out of
  // line. Both paths store the count from a register, so a run of Adds
  // keeps it there instead of waiting for its own store to read it again.
  // AddData stores the item and leaves the counts alone.
  DWORD Add(DWORD w1, DWORD w2, DWORD w3) {
    const DWORD n = inChunk_;
    DWORD r;
    if (n + 1 < perChunk_) {
      r = AddData(w1, w2, w3);
      const bool failed = (r & kErrorBit) != 0;
      inChunk_ = failed ? n : n + 1;
      return failed ? r : 0;
    }
    inChunk_ = AddClosingItem(w1, w2, w3, r);
    return r;
  }
  DWORD StopStoring(DWORD result, DWORD argument);

  DWORD ItemsInChunk() const { return inChunk_; }
  DWORD ItemsSent() const { return sent_; }

 protected:
  static constexpr DWORD kErrorBit = 0x80000000u;
  // Adds the item that fills the chunk and sends the chunk (stChunkFull
  // when it is still full); status gets the result, the count left is
  // returned.
  DWORD AddClosingItem(DWORD w1, DWORD w2, DWORD w3, DWORD& status);
  DWORD SendFullChunk();
  CCommonStream* stream_ = nullptr;
  DWORD itemOffset_ = 0;
  DWORD itemSize_ = 0;
  DWORD perChunk_ = 0;
  DWORD userId_ = 0;
  DWORD inChunk_ = 0;
  DWORD sent_ = 0;
};

class CBLOBSerializer : public CSerializer {
 public:
  CBLOBSerializer();
  ~CBLOBSerializer() override;
  void Done() override;
  DWORD DoAction(DWORD userId, CCommonStream* stream, CCommonStream* blob) override;
  CCommonStream* GetBLOB() override;
  DWORD StartStoring(DWORD userId, DWORD argument) override;
  // Copies count bytes and gives the offset (from the BLOB's start, header
  // included) at which they start. Bytes that fit the block are copied
  // inline after one compare: the block always keeps one byte to spare,
  // and an empty text, whose count less one wraps to the highest word,
  // goes out of line too (as does any text while there is no block),
  // where nothing is copied for it.
  DWORD AddBLOB(const void* bytes, DWORD count) {
    const DWORD at = used_;
    if (std::uint64_t{at} + static_cast<DWORD>(count - 1) + 1 >= capacity_) [[unlikely]] {
      return AddBLOBGrowing(bytes, count);
    }
    CopyBytes(block_ + at, static_cast<const std::uint8_t*>(bytes), count);
    used_ = at + count;
    return at;
  }
  void ReserveBLOBSpace(DWORD count);
  DWORD Used() const { return used_; }
  DWORD BLOBCapacity() const { return capacity_; }

 private:
  DWORD AddBLOBGrowing(const void* bytes, DWORD count);
  std::uint8_t* block_ = nullptr;
  DWORD capacity_ = 0;
  DWORD used_ = kStreamHeader;
  // The view GetBLOB hands out over the block.
  CCommonStream view_{nullptr, 0};
};

// Numbers, the other pointer-free codes and ANSI text inline; everything
// else out of line. Numbers, the commonest values, are known at one
// compare, text at the next: the pointer-free test is left to the rest.
inline DWORD EncodeWireValue(const qk_def::TValue& v, DWORD extra, TTextForm form, CBLOBSerializer* blob,
                             std::uint8_t* out) {
  const DWORD type = v.Type;
  const DWORD marks = extra & ~wvTypeMask;
  if (type != qk_def::vtNumber) [[unlikely]] {
    if (type == qk_def::vtString && !form.unicode && blob != nullptr) {
      const qk_def::TDStringA* text = v.String;
      DWORD count = 0;
      const char* chars = nullptr;
      if (text != nullptr) {
        count = text->length;
        chars = text->Chars();
      }
      const DWORD offset = blob->AddBLOB(chars, count);
      vnet::PutLE32(out, wvAnsiText | marks);
      vnet::PutLE32(out + 4, offset);
      vnet::PutLE32(out + 8, count);
      return 0;
    }
    if (!IsPointerFreeType(type)) return EncodeWireValueOther(v, extra, form.unicode, form.codePage, blob, out);
  }
  // A pointer-free value: all 8 bytes of a number, the data bytes of the
  // others with the rest as zeros.
  std::uint64_t data;
  std::memcpy(&data, v.Bytes, 8);
  if (type != qk_def::vtNumber) data &= kWireDataMasks.of[type];
  vnet::PutLE32(out, type | marks);
  std::memcpy(out + 4, &data, 8);
  return 0;
}

}  // namespace qk_clnt
