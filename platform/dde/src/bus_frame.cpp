// Writing and reading the frames of the user's DDE bus.
#include "dde/bus_frame.h"

#include "dde/dde.h"

namespace w32::ddebus {
namespace {

// Turns a Frame into bytes for the bus and back. Writer appends integers with the low byte first;
// Reader walks a bounded range and returns false where a read would pass its end. WriteFrame puts
// down a head of magic and body length, then the type and its fields, and ReadFrame takes them in
// the same order, so a field changed in one must change in the other. The checks sit on the
// reading side: ReadFrame refuses bad tags, sizes and links and lets MessageFits match a message's
// two values to its number.
class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(v); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // The length is one byte on the wire, so a longer name is cut to kMaxName, not refused.
  void Name(const std::string& s) {
    const std::size_t n = std::min(s.size(), kMaxName);
    U8(static_cast<std::uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  void Bytes(const std::vector<std::uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void Val(const Value& v) {
    U8(static_cast<std::uint8_t>(v.tag));
    switch (v.tag) {
      case ValueTag::kNone:
        break;
      case ValueTag::kScalar:
        U64(v.scalar);
        break;
      case ValueTag::kAtom:
        U8(static_cast<std::uint8_t>(v.link));
        U32(v.linkId);
        Name(v.name);
        break;
      case ValueTag::kBlock:
        U8(static_cast<std::uint8_t>(v.link));
        U32(v.linkId);
        U32(static_cast<std::uint32_t>(v.bytes.size()));
        Bytes(v.bytes);
        break;
    }
  }
  std::vector<std::uint8_t>& Out() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

// Borrows the bytes; p_ and n_ move together. U8, U32, U64 and Take consume nothing when they
// fail, but Name, Link and Val may stop half way, so a caller drops the whole value after a false.
class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool U8(std::uint8_t& v) {
    if (n_ < 1) return false;
    v = *p_++;
    --n_;
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (n_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
    p_ += 4;
    n_ -= 4;
    return true;
  }
  bool U64(std::uint64_t& v) {
    if (n_ < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
    p_ += 8;
    n_ -= 8;
    return true;
  }
  bool Take(std::size_t count, const std::uint8_t*& at) {
    if (n_ < count) return false;
    at = p_;
    p_ += count;
    n_ -= count;
    return true;
  }
  bool Name(std::string& s, bool mayBeEmpty) {
    std::uint8_t len;
    const std::uint8_t* at;
    if (!U8(len) || (!len && !mayBeEmpty) || !Take(len, at)) return false;
    s.assign(reinterpret_cast<const char*>(at), len);
    // A NUL inside the counted bytes is refused, as a C string made from the name would end there.
    return s.find('\0') == std::string::npos;
  }
  bool Link(Value& v) {
    std::uint8_t kind;
    // The raw byte is compared before the cast, so v.link holds one of the two known kinds. A link
    // id of 0 is refused too.
    if (!U8(kind) || (kind != static_cast<std::uint8_t>(LinkKind::kNew) &&
                      kind != static_cast<std::uint8_t>(LinkKind::kReturned)))
      return false;
    v.link = static_cast<LinkKind>(kind);
    return U32(v.linkId) && v.linkId != 0;
  }
  bool Val(Value& v) {
    std::uint8_t tag;
    if (!U8(tag)) return false;
    switch (static_cast<ValueTag>(tag)) {
      case ValueTag::kNone:
        v.tag = ValueTag::kNone;
        return true;
      case ValueTag::kScalar:
        v.tag = ValueTag::kScalar;
        return U64(v.scalar);
      case ValueTag::kAtom:
        v.tag = ValueTag::kAtom;
        return Link(v) && Name(v.name, false);
      case ValueTag::kBlock: {
        v.tag = ValueTag::kBlock;
        std::uint32_t size;
        const std::uint8_t* at;
        // The bound is tested before the bytes are copied, so a claimed size alone allocates
        // nothing. Size 0 passes here and is left to HeaderBlock where a header is needed.
        if (!Link(v) || !U32(size) || size > kMaxBlock || !Take(size, at)) return false;
        v.bytes.assign(at, at + size);
        return true;
      }
    }
    return false;
  }
  bool Done() const { return n_ == 0; }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

bool Is(const Value& v, ValueTag tag) { return v.tag == tag; }
bool Word(const Value& v) { return v.tag == ValueTag::kScalar && v.scalar <= 0xFFFF; }
// A block that starts with the flags word and the format.
bool HeaderBlock(const Value& v) { return v.tag == ValueTag::kBlock && v.bytes.size() >= DDE_BLOCK_HEADER; }

}  // namespace

std::vector<std::uint8_t> WriteFrame(const Frame& f) {
  Writer w;
  w.U32(kFrameMagic);
  w.U32(0);  // the body's length, set below
  w.U8(static_cast<std::uint8_t>(f.type));
  switch (f.type) {
    case FrameType::kMessage:
      w.U32(f.msg);
      w.U8(f.flags);
      w.U64(f.from);
      w.U64(f.to);
      w.Val(f.low);
      w.Val(f.high);
      break;
    case FrameType::kBroadcast:
      w.U32(f.seq);
      w.U64(f.from);
      w.U32(f.timeLeftMs);
      w.Name(f.application);
      w.Name(f.topic);
      break;
    case FrameType::kDone:
      w.U32(f.seq);
      break;
    case FrameType::kAtomRelease:
    case FrameType::kBlockFree:
      w.U32(f.link);
      break;
  }
  auto& out = w.Out();
  const auto body = static_cast<std::uint32_t>(out.size() - kFrameHead);
  // Patches the placeholder after the four magic bytes. The length leaves out the head: a kDone
  // frame stores 5, one type byte and four of seq.
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(body >> (8 * i));
  return out;
}

// kNeedMore means the bytes so far could still start a frame, kBad that more bytes won't help.
// *used is set only with kFrame; f may be half filled after kBad.
ReadResult ReadFrame(const std::uint8_t* data, std::size_t size, Frame& f, std::size_t* used) {
  Reader head(data, size);
  std::uint32_t magic, body;
  if (!head.U32(magic)) return ReadResult::kNeedMore;
  if (magic != kFrameMagic) return ReadResult::kBad;
  if (!head.U32(body)) return ReadResult::kNeedMore;
  if (body == 0 || body > kMaxBody) return ReadResult::kBad;
  // Both head reads succeeded, so the subtraction doesn't wrap.
  if (size - kFrameHead < body) return ReadResult::kNeedMore;
  // This reader ends with the body, so a field can't run into the next frame.
  Reader r(data + kFrameHead, body);
  // Clears what an earlier frame left in fields this type doesn't carry.
  f = Frame{};
  std::uint8_t type;
  if (!r.U8(type)) return ReadResult::kBad;
  f.type = static_cast<FrameType>(type);
  // Stays false for a type byte that matches no case.
  bool ok = false;
  switch (f.type) {
    case FrameType::kMessage:
      ok = r.U32(f.msg) && r.U8(f.flags) && (f.flags & ~kFlagSent) == 0 && r.U64(f.from) && r.U64(f.to) &&
           r.Val(f.low) && r.Val(f.high) && MessageFits(f);
      break;
    case FrameType::kBroadcast:
      ok = r.U32(f.seq) && r.U64(f.from) && r.U32(f.timeLeftMs) && r.Name(f.application, true) &&
           r.Name(f.topic, true);
      break;
    case FrameType::kDone:
      ok = r.U32(f.seq);
      break;
    case FrameType::kAtomRelease:
    case FrameType::kBlockFree:
      ok = r.U32(f.link) && f.link != 0;
      break;
  }
  // Bytes left over in the body are as bad as missing ones.
  if (!ok || !r.Done()) return ReadResult::kBad;
  *used = kFrameHead + body;
  return ReadResult::kFrame;
}

bool MessageFits(const Frame& f) {
  const bool sent = (f.flags & kFlagSent) != 0;
  const Value& lo = f.low;
  const Value& hi = f.high;
  switch (f.msg) {
    case WM_DDE_ACK:
      if (sent) return Is(lo, ValueTag::kAtom) && Is(hi, ValueTag::kAtom);  // the answer to an initiate
      // The high value is the item's atom, or the block when an execute is answered.
      return Word(lo) && (Is(hi, ValueTag::kAtom) || Is(hi, ValueTag::kBlock) || Is(hi, ValueTag::kNone));
    case WM_DDE_ADVISE:
    case WM_DDE_POKE:
      return !sent && HeaderBlock(lo) && Is(hi, ValueTag::kAtom);
    case WM_DDE_DATA:
      // No block is the notice of a deferred link: the data is there, but not sent along.
      return !sent && (HeaderBlock(lo) || Is(lo, ValueTag::kNone)) && Is(hi, ValueTag::kAtom);
    case WM_DDE_UNADVISE:
    case WM_DDE_REQUEST:
      return !sent && Word(lo) && Is(hi, ValueTag::kAtom);
    case WM_DDE_EXECUTE:
      return !sent && Is(lo, ValueTag::kNone) && Is(hi, ValueTag::kBlock);
    case WM_DDE_TERMINATE:
      return !sent && Is(lo, ValueTag::kNone) && Is(hi, ValueTag::kNone);
    default:
      return false;
  }
}

}  // namespace w32::ddebus
