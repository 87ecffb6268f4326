// The network forms of strings and values (see qk_rcomm/serialize.h).
#include "qk_rcomm/serialize.h"

#include <cstring>

#include "ipclink/frame.h"
#include "rtbase/storage.h"

namespace qk_rcomm {

namespace {

using vnet::GetLE32;
using vnet::PutLE32;

// Largest count a length prefix of the width holds.
constexpr DWORD kMaxCount1 = 0xFF;
// Limit for the two-byte prefix; SerializeString refuses a longer text instead of cutting it.
constexpr DWORD kMaxCount2 = 0xFFFF;

// Converted text that frees what the conversion allocated.
struct TConverted {
  // Either borrowed from the caller's text, which must then outlive this object, or allocated by
  // the handler, with owned set. Pass it by reference only: a copy of an owning object would free
  // the same block twice.
  const void* wire = nullptr;
  DWORD count = 0;  // characters (units)
  DWORD bytes = 0;
  DWORD kind = 0;
  bool owned = false;
  ~TConverted() {
    if (owned) {
      void* p = const_cast<void*>(wire);
      rtbase::StorageFree(p);
    }
  }
};
// The same ownership rule for the opposite direction: text may point straight into the received
// bytes, or at an allocated block that the destructor frees.
struct TNarrow {
  const char* text = nullptr;
  DWORD count = 0;
  bool owned = false;
  ~TNarrow() {
    if (owned) {
      void* p = const_cast<char*>(text);
      rtbase::StorageFree(p);
    }
  }
};

// A null handler: one byte a character, unconverted.
class THandlerText {
 public:
  explicit THandlerText(const qk_clnt::CADPHandler* handler) : handler_(handler) {}
  // Anything the handler reports other than 2 counts as one byte a character. Outgoing and
  // incoming widths are asked separately, so neither may stand in for the other.
  DWORD WidthOut() const {
    DWORD width = 1;
    if (handler_ != nullptr) handler_->HToNInfo(width);
    return width == 2 ? 2 : 1;
  }
  DWORD WidthIn() const {
    DWORD width = 1;
    if (handler_ != nullptr) handler_->NToHInfo(width);
    return width == 2 ? 2 : 1;
  }
  qk_clnt::TTextForm Form() const { return handler_ != nullptr ? handler_->TextForm() : qk_clnt::TTextForm{}; }
  // The kind is set before the early return, so an empty text comes out as ANSI with a null wire
  // pointer and zero counts; callers must check the byte count before copying.
  void ToNetwork(const char* text, DWORD length, TConverted& out) const {
    out.kind = qk_clnt::wvAnsiText;
    if (length == 0) return;
    if (handler_ != nullptr) {
      out.owned = handler_->HToN(text, length, out.wire, out.count, out.bytes, out.kind);
    } else {
      out.wire = text;
      out.count = out.bytes = length;
    }
  }
  void ToHost(const void* wire, DWORD count, TNarrow& out) const {
    if (handler_ != nullptr) {
      DWORD bytes = 0;
      out.owned = handler_->NToH(wire, count, out.text, out.count, bytes);
    } else {
      out.text = static_cast<const char*>(wire);
      out.count = count;
    }
  }

 private:
  const qk_clnt::CADPHandler* handler_;
};

}  // namespace

// The end is summed in 64 bits, so a large offset cannot wrap past the limit check. Null means the
// stream limit would be exceeded, and the buffer is unchanged. The size is rounded up to whole
// granules: needing one byte more than a granule gives two. Growing may move the block, so callers
// keep offsets, not pointers from earlier calls.
std::uint8_t* CChunkBuffer::Reserve(DWORD offset, DWORD count) {
  const std::uint64_t need = std::uint64_t{offset} + count;
  if (need > qk_clnt::kProtocolStreamLimit) return nullptr;
  if (need > block_.size()) block_.resize((need + kChunkGranule - 1) / kChunkGranule * kChunkGranule);
  return block_.data() + offset;
}

// Writes a count prefix as wide as one character, then the characters, without a terminator. Three
// characters at width 2 take 2 * (3 + 1) = 8 bytes: 2 of prefix, 6 of text. The offset moves only
// on success, so a failed call leaves the caller's position valid.
bool SerializeString(const qk_clnt::CADPHandler* handler, CChunkBuffer& buffer, DWORD& offset, const char* text,
                     DWORD length) {
  const THandlerText h(handler);
  const DWORD width = h.WidthOut();
  TConverted c;
  h.ToNetwork(text, length, c);
  // Checked on the converted count, which may differ from length, and before the size is computed,
  // which keeps that product small.
  if (c.count > (width == 1 ? kMaxCount1 : kMaxCount2)) return false;
  std::uint8_t* p = buffer.Reserve(offset, width * (c.count + 1));
  if (p == nullptr) return false;
  // Low byte first: a count of 300 is written as 2C 01 at width 2.
  p[0] = static_cast<std::uint8_t>(c.count);
  if (width == 2) p[1] = static_cast<std::uint8_t>(c.count >> 8);
  if (c.bytes != 0) std::memcpy(p + width, c.wire, c.bytes);
  offset += width * (c.count + 1);
  return true;
}

// Reads what SerializeString wrote, at the handler's incoming width. buf needs high + 1 bytes. On
// failure it holds an empty string and pos stays where it was.
bool DeserializeString(const qk_clnt::CADPHandler* handler, const std::uint8_t*& pos, const std::uint8_t* end,
                       DWORD high, char* buf) {
  buf[0] = 0;
  const THandlerText h(handler);
  const DWORD width = h.WidthIn();
  if (pos == nullptr || end < pos || static_cast<std::size_t>(end - pos) < width) return false;
  const DWORD count = width == 1 ? pos[0] : (DWORD{pos[0]} | (DWORD{pos[1]} << 8));
  const std::uint64_t bytes = std::uint64_t{count} * width;
  // Compares against the bytes left after the prefix, which the check above proved present. At
  // width 2 the prefix 05 00 announces 5 characters, so 10 more bytes must follow, and pos then
  // advances by 12.
  if (static_cast<std::uint64_t>(end - pos) - width < bytes) return false;
  TNarrow n;
  if (count != 0) h.ToHost(pos + width, count, n);
  // The limit applies to the converted text; one that is too long is refused, not shortened.
  if (n.count > high) return false;
  if (n.count != 0) std::memcpy(buf, n.text, n.count);
  buf[n.count] = 0;
  pos += width + bytes;
  return true;
}

// Returns the blob offset of the string, or 0 for a null or empty one, which DeserializeDString
// reads back as empty.
DWORD SerializeDString(const qk_clnt::CADPHandler* handler, qk_clnt::CBLOBSerializer& blob,
                       const vdstr::TDStringA* text) {
  if (text == nullptr || text->length == 0) return 0;
  TConverted c;
  THandlerText(handler).ToNetwork(text->Chars(), text->length, c);
  std::uint8_t length[4];
  // The width travels in a flag bit of the length word, so the reader can tell it without knowing
  // what this side negotiated.
  PutLE32(length, c.count | (c.kind == qk_clnt::wvUnicodeText ? kBLOBStringWide : 0));
  // Room for both parts is reserved up front; the reader expects the characters directly behind
  // the four-byte length word.
  blob.ReserveBLOBSpace(4 + c.bytes);
  const DWORD at = blob.AddBLOB(length, 4);
  blob.AddBLOB(c.wire, c.bytes);
  return at;
}

// Offset 0 and a zero count are valid empty strings and return true. An offset inside the stream
// header, or a length word or text reaching past the blob, returns false; text is emptied then
// too, so no old value survives.
bool DeserializeDString(const qk_clnt::CADPHandler* handler, const std::uint8_t* blob, DWORD blobLength,
                        DWORD offset, vdstr::TDStringA*& text) {
  if (offset == 0) {
    utilkit::DStrAssignChars(text, nullptr, 0);
    return true;
  }
  if (blob == nullptr || offset < qk_clnt::kStreamHeader || std::uint64_t{offset} + 4 > blobLength) {
    utilkit::DStrAssignChars(text, nullptr, 0);
    return false;
  }
  const DWORD word = GetLE32(blob + offset);
  const DWORD count = word & ~kBLOBStringWide;
  const DWORD width = (word & kBLOBStringWide) != 0 ? 2 : 1;
  if (count == 0) {
    utilkit::DStrAssignChars(text, nullptr, 0);
    return true;
  }
  if (std::uint64_t{offset} + 4 + std::uint64_t{count} * width > blobLength) {
    utilkit::DStrAssignChars(text, nullptr, 0);
    return false;
  }
  // The handler converts what its stream negotiated; a string whose
  // width differs from that is converted here.
  const THandlerText h(handler);
  TNarrow n;
  if (width == h.WidthIn()) {
    h.ToHost(blob + offset + 4, count, n);
  } else if (width == 2) {
    // The conversion's result is handed to n to free, and the code page comes from the handler's
    // form, or the default form without a handler.
    n.text = qk_clnt::UnicodeToAnsi(h.Form().codePage, blob + offset + 4, count, n.count);
    n.owned = true;
  } else {
    n.text = reinterpret_cast<const char*>(blob + offset + 4);
    n.count = count;
  }
  // Has to run while n is alive, since its destructor may free the characters.
  utilkit::DStrAssignChars(text, n.text, n.count);
  return true;
}

// Without a handler the value is encoded with a default text form.
DWORD SerializeValue(const qk_def::TValue& value, const qk_clnt::CADPHandler* handler, qk_clnt::CBLOBSerializer* blob,
                     DWORD extra, std::uint8_t* wire) {
  return qk_clnt::EncodeWireValue(value, extra, THandlerText(handler).Form(), blob, wire);
}

DWORD DeserializeStringValue(const qk_clnt::CADPHandler* handler, const std::uint8_t* wire, const std::uint8_t* blob,
                             DWORD blobLength, qk_def::TValue& value, bool& wasReference) {
  // Taken from the value's first word before decoding, so it is set even when the decoding returns
  // an error; wire must hold at least four bytes.
  wasReference = (GetLE32(wire) & qk_clnt::wvFromReference) != 0;
  return qk_clnt::DecodeWireValue(wire, blob, blobLength, THandlerText(handler).Form(), &value);
}

}  // namespace qk_rcomm
