// Data streams, wire values, serializers and the alarm event byte of the
// remote-data protocol.
#include "qk_net/adpdata.h"

#include <atomic>
#include <cstring>

#include "ipclink/frame.h"
#include "qk_ipc/registry.h"
#include "rtbase/storage.h"

namespace qk_expr {

namespace {
constexpr std::uint8_t kEventMask = 0x0F;
constexpr DWORD kSecondShift = 4;
constexpr DWORD kSecondMax = 4;
constexpr DWORD kEventCodes = 4;
}  // namespace

void PackAlarmEventNotify(TAlarmEvent event, DWORD second, std::uint8_t* out) {
  if (event >= aeSetOff && event <= aeConfirmAll) {
    *out = static_cast<std::uint8_t>(event - aeSetOff);
  }
  if (second >= 1 && second <= kSecondMax) *out |= static_cast<std::uint8_t>(second << kSecondShift);
}

void UnpackAlarmEventNotify(std::uint8_t byte, TAlarmEvent* event, DWORD* second) {
  const DWORD low = byte & kEventMask;
  const DWORD high = byte >> kSecondShift;
  if (low < kEventCodes) *event = static_cast<TAlarmEvent>(aeSetOff + low);
  if (high <= kSecondMax) *second = high;
}

}  // namespace qk_expr

namespace qk_clnt {

using vnet::GetLE32;
using vnet::PutLE32;

namespace {

void GetUTC(const std::uint8_t* p, qk_def::CUTC& t) {
  std::memcpy(&t.JulianDate, p, 8);  // IEEE double, little-endian as the platform's
  t.Sequence = GetLE32(p + 8);
}
void PutUTC(std::uint8_t* p, const qk_def::CUTC& t) {
  std::memcpy(p, &t.JulianDate, 8);
  PutLE32(p + 8, t.Sequence);
}
DWORD KindWord(TStreamKind kind) { return skIndex | ((1u << kind) & skWidthMask); }

}  // namespace

// --- Streams ------------------------------------------------------------------------------
CCommonStream::CCommonStream(DWORD capacity) {
  if (capacity < kStreamHeader) capacity = kStreamHeader;
  void* p = nullptr;
  rtbase::StorageAllocate(p, capacity);
  std::memset(p, 0, capacity);
  bytes_ = static_cast<std::uint8_t*>(p);
  capacity_ = capacity;
  owned_ = true;
  SetHeader(0, kStreamHeader);
}
void CCommonStream::FreeBlock(std::uint8_t* bytes) {
  void* p = bytes;
  rtbase::StorageFree(p);
}
void CCommonStream::Rebind(std::uint8_t* bytes, DWORD length) {
  if (owned_) return;
  bytes_ = bytes;
  capacity_ = length;
}
void CCommonStream::SetHeader(DWORD kind, DWORD length) {
  PutLE32(bytes_, kind);
  PutLE32(bytes_ + 4, length);
}

DWORD CChunkedStream::FirstItem() const { return Length() >= kChunkHeader ? GetLE32(bytes_ + 8) : 0; }

void CBitStream::SetBit(DWORD k) {
  if (k / 8 >= kBitBytes || kChunkHeader + k / 8 >= capacity_) return;
  bytes_[kChunkHeader + k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
  if (Length() < kChunkHeader + k / 8 + 1) SetHeader(Kind(), kChunkHeader + k / 8 + 1);
}
bool CBitStream::GetBit(DWORD k) const {
  const DWORD at = kChunkHeader + k / 8;
  if (k / 8 >= kBitBytes || at >= Length()) return false;
  return (bytes_[at] >> (k % 8)) & 1;
}

void CIndexStream::Init(TStreamKind kind) { SetHeader(KindWord(kind), kStreamHeader); }
DWORD CIndexStream::GetNumberOfItems() const {
  const DWORD w = IndexWidth(Kind());
  return w == 0 ? 0 : BodyLength() / w;
}
DWORD CIndexStream::GetIndexOfItem(DWORD position) const {
  const DWORD w = IndexWidth(Kind());
  if (w == 0 || position >= (capacity_ - kStreamHeader) / w) return 0;
  return GetIndexN(bytes_ + kStreamHeader + position * w, w);
}
void CIndexStream::SetIndexOfItem(DWORD position, DWORD number) {
  const DWORD w = IndexWidth(Kind());
  if (w == 0 || position >= kIndexBytes / w || kStreamHeader + (position + 1) * w > capacity_) return;
  PutIndexN(bytes_ + kStreamHeader + position * w, w, number);
}
bool CIndexStream::PrepareSelfForSend(DWORD count) {
  const DWORD w = IndexWidth(Kind());
  if (w == 0 || count > kIndexBytes / w) return false;
  SetHeader(Kind(), kStreamHeader + count * w);
  return true;
}

void C2IndexStream::Init(TStreamKind kind) { SetHeader(KindWord(kind), kStreamHeader); }
DWORD C2IndexStream::GetNumberOfItems() const {
  const DWORD w = IndexWidth(Kind());
  if (w == 0) return 0;
  return BodyLength() / ((Kind() & skSecondWords) ? w + 4 : w);
}
void C2IndexStream::SetItemIndex1(DWORD position, DWORD number) {
  const DWORD w = IndexWidth(Kind());
  if (w == 0 || position >= kIndexBytes / w || position >= kSecondWordsMax * 4) return;
  PutIndexN(bytes_ + kStreamHeader + position * w, w, number);
}
void C2IndexStream::SetItemIndex2(DWORD position, DWORD word) {
  if (position >= kSecondWordsMax) return;
  PutLE32(bytes_ + kStreamHeader + kIndexBytes + 4 * position, word);
}
DWORD C2IndexStream::GetItemIndex1(DWORD position) const {
  const DWORD w = IndexWidth(Kind());
  if (w == 0 || kStreamHeader + (position + 1) * w > Length()) return 0;
  return GetIndexN(bytes_ + kStreamHeader + position * w, w);
}
DWORD C2IndexStream::GetData2Offset() const {
  if (!(Kind() & skSecondWords)) return 0xFFFFFFFF;
  return kStreamHeader + GetNumberOfItems() * IndexWidth(Kind());
}
DWORD C2IndexStream::GetItemIndex2(DWORD offset, DWORD position) const {
  if (offset == 0xFFFFFFFF || position >= kSecondWordsMax) return 0;
  const std::uint64_t at = std::uint64_t{offset} + 4ull * position;
  if (at + 4 > Length()) return 0;
  return GetLE32(bytes_ + at);
}
bool C2IndexStream::PrepareSelfForSend(DWORD count, bool withSecondWords) {
  const DWORD w = IndexWidth(Kind());
  if (w == 0 || count > kIndexBytes / w || (withSecondWords && count > kSecondWordsMax)) return false;
  DWORD kind = Kind() & ~skSecondWords;
  DWORD length = kStreamHeader + count * w;
  if (withSecondWords) {
    kind |= skSecondWords;
    std::memmove(bytes_ + length, bytes_ + kStreamHeader + kIndexBytes, 4 * count);
    length += 4 * count;
  }
  SetHeader(kind, length);
  return true;
}

// Packs the 80 numbers to Width bytes each, little-endian, through a block
// of its own: the loop and the copy have fixed sizes, and the compiler
// moves many numbers at a time.
template <DWORD Width>
void CValueStream::PackNumbers() {
  std::uint8_t packed[Width * kValuesMax];
  for (DWORD i = 0; i < kValuesMax; ++i) {
    if constexpr (Width == 1) {
      packed[i] = static_cast<std::uint8_t>(numbers_[i]);
    } else if constexpr (Width == 2) {
      PutLE16(packed + Width * i, numbers_[i]);
    } else {
      PutLE32(packed + Width * i, numbers_[i]);
    }
  }
  std::memcpy(bytes_ + kStreamHeader, packed, sizeof packed);
}

CValueStream::CValueStream(bool trailingWords)
    : CCommonStream(kBlockBytes), trailing_(trailingWords), numbers_() {
  Layout();
}
void CValueStream::Init(TStreamKind kind) {
  SetHeader(KindWord(kind) | skValues, kStreamHeader);
  compact_ = false;
  SetWidth(IndexWidth(Kind()));
  count_ = 0;
  Layout();
}
DWORD CValueStream::CountFilled() const {
  const DWORD w = IndexWidth(Kind());
  return w == 0 ? 0 : BodyLength() / ItemBytes(w);
}
DWORD CValueStream::GetTrailingWord(DWORD position) const {
  if (!trailing_ || position >= valueItems_) return 0;
  return GetLE32(values_ + kWireValue * valueItems_ + 4 * position);
}
void CValueStream::SetTrailingWord(DWORD position, DWORD word) {
  if (!trailing_ || position >= kValuesMax || compact_) return;
  PutLE32(values_ + kWireValue * kValuesMax + 4 * position, word);
}
bool CValueStream::PrepareSelfForSend(DWORD count) {
  const DWORD w = IndexWidth(Kind());
  if (w == 0 || count > kValuesMax || compact_) return false;
  // The numbers to their width in front of the wire forms. All 80 are
  // packed, whatever the count: the 80 × width bytes after the header hold
  // nothing else while the stream is filled (its wire forms start behind
  // them), and the words beyond the count hold earlier numbers or zeros.
  // The bytes beyond the count lie outside the length or are overwritten by
  // the wire forms below. The words keep the numbers for GetIndexOfItem.
  switch (w) {
    case 1: PackNumbers<1>(); break;
    case 2: PackNumbers<2>(); break;
    default: PackNumbers<4>();
  }
  // A chunk that is not full: its wire forms and trailing words move up.
  std::uint8_t* values = bytes_ + kStreamHeader + count * w;
  DWORD length = kStreamHeader + count * (w + kWireValue);
  if (count != kValuesMax) std::memmove(values, values_, kWireValue * count);
  if (trailing_) {
    if (count != kValuesMax) std::memmove(bytes_ + length, values_ + kWireValue * kValuesMax, 4 * count);
    length += 4 * count;
  }
  SetHeader(Kind(), length);
  compact_ = true;
  count_ = count;
  Layout();
  return true;
}

DWORD CUTCStream::GetNumberOfItems() const { return BodyLength() / kUTCItem; }
bool CUTCStream::GetItem(DWORD position, TUTCData& item) const {
  if (position >= GetNumberOfItems()) return false;
  const std::uint8_t* p = bytes_ + kStreamHeader + kUTCItem * position;
  item.code = p[0];
  GetUTC(p + 1, item.stamp);
  item.element = GetLE32(p + 13);
  return true;
}
void CUTCStream::SetItem(DWORD position, const TUTCData& item) {
  if (position >= kRecordsMax || !owned_) return;
  std::uint8_t* p = bytes_ + kStreamHeader + kUTCItem * position;
  p[0] = item.code;
  PutUTC(p + 1, item.stamp);
  PutLE32(p + 13, item.element);
}
void CUTCStream::PrepareSelfForSend(DWORD count) {
  if (count > kRecordsMax) count = kRecordsMax;
  SetHeader(skUTC, kStreamHeader + kUTCItem * count);
}

DWORD CAlarmEventStream::GetNumberOfItems() const { return BodyLength() / kAlarmItem; }
bool CAlarmEventStream::GetItem(DWORD position, TAlarmEventRecord& item) const {
  if (position >= GetNumberOfItems()) return false;
  const std::uint8_t* p = bytes_ + kStreamHeader + kAlarmItem * position;
  item.events = p[0];
  GetUTC(p + 1, item.stamp);
  item.element = GetLE32(p + 13);
  item.record[0] = GetLE32(p + 17);
  item.record[1] = GetLE32(p + 21);
  return true;
}
void CAlarmEventStream::SetItem(DWORD position, const TAlarmEventRecord& item) {
  if (position >= kRecordsMax || !owned_) return;
  std::uint8_t* p = bytes_ + kStreamHeader + kAlarmItem * position;
  p[0] = item.events;
  PutUTC(p + 1, item.stamp);
  PutLE32(p + 13, item.element);
  PutLE32(p + 17, item.record[0]);
  PutLE32(p + 21, item.record[1]);
}
void CAlarmEventStream::PrepareSelfForSend(DWORD count) {
  if (count > kRecordsMax) count = kRecordsMax;
  SetHeader(skAlarmEvents, kStreamHeader + kAlarmItem * count);
}

DWORD CValueArrayStream::GetNumberOfItems() const {
  const DWORD n = Length();
  return n < kChunkHeader ? 0 : (n - kChunkHeader) / kWireValue;
}
const std::uint8_t* CValueArrayStream::ValueOfItem(DWORD position) const {
  if (position >= GetNumberOfItems()) return nullptr;
  return bytes_ + kChunkHeader + kWireValue * position;
}

// --- Wire values -----------------------------------------------------------------------------
char16_t* AnsiToUnicode(DWORD codePage, const char* text, DWORD count, DWORD& n) {
  char16_t* wide = nullptr;
  n = 0;
  if (count != 0) qk_ipc::A2UP(codePage, text, count, wide, n);
  if (wide == nullptr) {
    void* p = nullptr;
    rtbase::StorageAllocate(p, sizeof(char16_t));
    wide = static_cast<char16_t*>(p);
    wide[0] = 0;
    n = 0;
  }
  return wide;
}

char* UnicodeToAnsi(DWORD codePage, const void* units, DWORD count, DWORD& n) {
  // Read byte by byte: text in a BLOB need not be aligned.
  void* p = nullptr;
  rtbase::StorageAllocate(p, (std::size_t{count} + 1) * sizeof(char16_t));
  auto* wide = static_cast<char16_t*>(p);
  const auto* b = static_cast<const std::uint8_t*>(units);
  for (DWORD i = 0; i < count; ++i) wide[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  char* narrow = nullptr;
  n = 0;
  if (count != 0) qk_ipc::U2AP(codePage, wide, count, narrow, n);
  rtbase::StorageFree(p);
  if (narrow == nullptr) {
    void* q = nullptr;
    rtbase::StorageAllocate(q, 1);
    narrow = static_cast<char*>(q);
    narrow[0] = 0;
    n = 0;
  }
  return narrow;
}

namespace {
std::atomic<TByReferenceResolver> byReferenceResolver{nullptr};
}  // namespace

void SetByReferenceResolver(TByReferenceResolver resolver) { byReferenceResolver.store(resolver); }

DWORD EncodeWireValueOther(const qk_def::TValue& v, DWORD extra, bool unicode, DWORD codePage,
                           CBLOBSerializer* blob, std::uint8_t* out) {
  const TTextForm form{unicode, codePage};
  const DWORD type = v.Type & wvTypeMask;
  if (v.Type & wvNotSerializable) return stBadWireValue;
  if (v.Type & wvByReference) {
    // Sent as the plain value it stands for, marked as taken from a
    // reference; a plain value never comes back here.
    const TByReferenceResolver resolve = byReferenceResolver.load();
    qk_def::TValue plain;
    qk_def::InitValue(&plain);
    DWORD r = stBadWireValue;
    if (resolve != nullptr && resolve(v, &plain) && !(plain.Type & (wvByReference | wvNotSerializable))) {
      r = EncodeWireValue(plain, extra | wvFromReference, form, blob, out);
    }
    qk_def::DoneValue(&plain);
    return r;
  }
  if (type == qk_def::vtString) {
    if (blob == nullptr) return stBadWireValue;
    const char* chars = v.String != nullptr ? v.String->Chars() : "";
    const DWORD count = v.String != nullptr ? v.String->length : 0;
    DWORD offset;
    DWORD wireType;
    if (form.unicode && count != 0) {
      DWORD n = 0;
      char16_t* wide = AnsiToUnicode(form.codePage, chars, count, n);
      offset = blob->AddBLOB(wide, 2 * n);
      void* p = wide;
      rtbase::StorageFree(p);
      PutLE32(out + 8, n);
      wireType = wvUnicodeText;
    } else {
      offset = blob->AddBLOB(chars, count);
      PutLE32(out + 8, count);
      wireType = form.unicode ? wvUnicodeText : wvAnsiText;
    }
    PutLE32(out, wireType | (extra & ~wvTypeMask));
    PutLE32(out + 4, offset);
    return 0;
  }
  if (!IsPointerFreeType(v.Type)) return stBadWireValue;
  PutLE32(out, type | (extra & ~wvTypeMask));
  std::memcpy(out + 4, v.Bytes, 8);
  return 0;
}

DWORD DecodeWireValueOther(const std::uint8_t* wire, const std::uint8_t* blob, DWORD blobLength, bool unicode,
                           DWORD codePage, qk_def::TValue* out) {
  const TTextForm form{unicode, codePage};
  const DWORD type = GetLE32(wire) & wvTypeMask;
  // A text value decoded into a text value keeps (and reuses) its string;
  // a value without owned data needs no release.
  if (OwnsData(out->Type) && !(out->Type == qk_def::vtString && (type == wvAnsiText || type == wvUnicodeText))) {
    qk_def::DoneValue(out);
    qk_def::InitValue(out);
  }
  if (IsPointerFreeType(type)) {
    out->Type = type;
    std::memcpy(out->Bytes, wire + 4, 8);
    return 0;
  }
  if (type != wvAnsiText && type != wvUnicodeText) {
    qk_def::DoneValue(out);
    qk_def::InitValue(out);
    return stBadWireValue;
  }
  const DWORD offset = GetLE32(wire + 4);
  const DWORD count = GetLE32(wire + 8);
  const std::uint64_t size = type == wvUnicodeText ? 2 : 1;
  if (blob == nullptr || offset < kStreamHeader || std::uint64_t{offset} + count * size > blobLength) {
    qk_def::DoneValue(out);
    qk_def::InitValue(out);
    return stBadWireValue;
  }
  if (type == wvAnsiText) {
    // Exactly the count characters the sender gave.
    if (out->Type != qk_def::vtString) {
      out->Type = qk_def::vtString;
      out->String = nullptr;
    }
    qk_def::SetValueStringBuffer(out, reinterpret_cast<const char*>(blob + offset), count);
    return 0;
  }
  // UTF-16 text: the units as they lie, then the code page.
  DWORD n = 0;
  char* narrow = UnicodeToAnsi(form.codePage, blob + offset, count, n);
  if (n == 0) qk_def::SetValueString(out, 0, "");
  else qk_def::SetValueString(out, n - 1, narrow);
  void* q = narrow;
  rtbase::StorageFree(q);
  return 0;
}

// --- Serializers --------------------------------------------------------------------------------
DWORD CSerializer::StartAction(DWORD, DWORD) { return stNotImplemented; }
DWORD CSerializer::DoAction(DWORD, CCommonStream*, CCommonStream*) { return stNotImplemented; }
DWORD CSerializer::StopAction(DWORD, DWORD, DWORD) { return stNotImplemented; }

DWORD CSerializer::AddData(DWORD w1, DWORD, DWORD) {
  if (stream_ == nullptr) return 0;
  std::uint8_t* base = stream_->Bytes() + itemOffset_;
  const DWORD kind = stream_->Kind();
  const DWORD w = IndexWidth(kind);
  if (w != 0 && (kind & skIndex)) {
    PutIndexN(base + w * inChunk_, w, w1);
  } else if (itemOffset_ + itemSize_ * (inChunk_ + 1) <= stream_->Capacity()) {
    PutLE32(base + itemSize_ * inChunk_, w1);
  }
  return 0;
}

void CSerializer::Init(CCommonStream* stream, DWORD itemOffset, DWORD itemSize, DWORD itemsPerChunk) {
  stream_ = stream;
  itemOffset_ = itemOffset;
  itemSize_ = itemSize;
  perChunk_ = itemsPerChunk;
}

DWORD CSerializer::StartStoring(DWORD userId, DWORD argument) {
  userId_ = userId;
  inChunk_ = 0;
  sent_ = 0;
  return StartAction(userId, argument);
}

DWORD CSerializer::AddClosingItem(DWORD w1, DWORD w2, DWORD w3, DWORD& status) {
  const DWORD n = inChunk_;
  if (n >= perChunk_) {
    status = stChunkFull;
    return n;
  }
  status = AddData(w1, w2, w3);
  if (status & kErrorBit) return n;
  inChunk_ = n + 1;
  status = SendFullChunk();
  return inChunk_;
}

DWORD CSerializer::SendFullChunk() {
  const DWORD sent = DoAction(userId_, stream_, GetBLOB());
  if (sent == 0) {
    sent_ += inChunk_;
    inChunk_ = 0;
  }
  return sent;
}

DWORD CSerializer::StopStoring(DWORD result, DWORD argument) {
  if (inChunk_ != 0) {
    if (DoAction(userId_, stream_, GetBLOB()) == 0) {
      sent_ += inChunk_;
      inChunk_ = 0;
    }
  }
  return StopAction(userId_, result, argument);
}

CBLOBSerializer::CBLOBSerializer() = default;
CBLOBSerializer::~CBLOBSerializer() { Done(); }
void CBLOBSerializer::Done() {
  if (block_ != nullptr) {
    void* p = block_;
    rtbase::StorageFree(p);
    block_ = nullptr;
  }
  capacity_ = 0;
  used_ = kStreamHeader;
  view_.Rebind(nullptr, 0);
}

DWORD CBLOBSerializer::DoAction(DWORD, CCommonStream*, CCommonStream* blob) {
  if (blob != nullptr && used_ > kStreamHeader && block_ != nullptr) {
    PutLE32(block_, skBLOB);
    PutLE32(block_ + 4, used_);
  }
  used_ = kStreamHeader;
  return 0;
}

CCommonStream* CBLOBSerializer::GetBLOB() {
  if (block_ == nullptr || used_ <= kStreamHeader) return nullptr;
  PutLE32(block_, skBLOB);
  PutLE32(block_ + 4, used_);
  view_.Rebind(block_, used_);
  return &view_;
}

DWORD CBLOBSerializer::StartStoring(DWORD userId, DWORD argument) {
  used_ = kStreamHeader;
  return CSerializer::StartStoring(userId, argument);
}

DWORD CBLOBSerializer::AddBLOBGrowing(const void* bytes, DWORD count) {
  if (count == 0) return used_;
  ReserveBLOBSpace(count);
  const DWORD at = used_;
  std::memcpy(block_ + at, bytes, count);
  used_ += count;
  return at;
}

void CBLOBSerializer::ReserveBLOBSpace(DWORD count) {
  const std::uint64_t need = std::uint64_t{used_} + count;
  if (need < capacity_) return;
  std::uint64_t grown = capacity_ == 0 ? std::uint64_t{used_} + 256 : capacity_ + capacity_ / 2;
  if (grown < need) grown = need + need / 2;
  void* p = block_;
  if (p == nullptr) {
    rtbase::StorageAllocate(p, grown);
  } else {
    rtbase::StorageReallocate(p, grown);
  }
  block_ = static_cast<std::uint8_t*>(p);
  capacity_ = static_cast<DWORD>(grown);
}

}  // namespace qk_clnt
