// Readers of the items of received element, instrument, procedure and
// history table chunks.
#include "qk_net/adpitems.h"

#include <iterator>

#include "ipclink/frame.h"
#include "rtbase/storage.h"

namespace qk_clnt {

using vnet::GetLE32;

namespace {

constexpr DWORD kU16 = 2;
// In ReadProcedureMatch a separator fills an entry of its own; it is not just dropped between
// names.
constexpr char kFieldSeparator = ':';
// Marks a nameless field, but only when it is the whole field; the dot in "a.b" stays part of the
// name.
constexpr char kFieldWord = '.';
// History record sizes of kinds 1, 2 and 3.
constexpr DWORD kRecordSizes[] = {28, 60, 116};

// count characters of the stream's form at p, as ANSI text.
std::string TextOf(const std::uint8_t* p, DWORD count, bool unicode, DWORD codePage) {
  if (!unicode) return std::string(reinterpret_cast<const char*>(p), count);
  DWORD n = 0;
  char* narrow = UnicodeToAnsi(codePage, p, count, n);
  // The string takes its own copy of the n converted bytes, so the buffer can be released before
  // returning.
  std::string text(narrow, n);
  void* q = narrow;
  rtbase::StorageFree(q);
  return text;
}

}  // namespace

// Keeps the pointer from chunk.Bytes() rather than a copy, so the chunk must outlive the reader.
// The read methods keep at_ <= end_, on which their unsigned subtraction end_ - at_ depends.
CChunkItemReader::CChunkItemReader(const CCommonStream& chunk, const TTextForm& form)
    : bytes_(chunk.Bytes()), at_(kChunkHeader), end_(chunk.Length()), form_(form) {
  if (end_ < kChunkHeader) {
    // With at_ left at kChunkHeader, end_ - at_ would wrap to a huge value on a short chunk.
    at_ = end_;
    failed_ = true;
    return;
  }
  first_ = GetLE32(bytes_ + kStreamHeader);
}

// The failure is sticky: once failed_ is set, later reads are refused, so a caller can't resume in
// the middle of a broken item.
bool CChunkItemReader::Fail() {
  failed_ = true;
  return false;
}

bool CChunkItemReader::ReadU8(BYTE& v) {
  if (failed_ || end_ - at_ < 1) return Fail();
  v = bytes_[at_++];
  return true;
}

bool CChunkItemReader::ReadU32(DWORD& v) {
  if (failed_ || end_ - at_ < 4) return Fail();
  v = GetLE32(bytes_ + at_);
  at_ += 4;
  return true;
}

// The count is two bytes for Unicode and one byte for ANSI, and counts characters, not bytes. On
// failure out keeps its old value.
bool CChunkItemReader::ReadText(std::string& out, DWORD maxChars) {
  if (failed_) return false;
  DWORD count = 0;
  const DWORD size = form_.unicode ? kU16 : 1;
  if (form_.unicode) {
    if (end_ - at_ < kU16) return Fail();
    count = DWORD{bytes_[at_]} | (DWORD{bytes_[at_ + 1]} << 8);
    at_ += kU16;
  } else {
    BYTE n = 0;
    if (!ReadU8(n)) return false;
    count = n;
  }
  // Widened to 64 bits so the product can't wrap. A Unicode count of 5 needs 10 bytes left after
  // the count.
  if (count > maxChars || std::uint64_t{count} * size > end_ - at_) return Fail();
  out = TextOf(bytes_ + at_, count, form_.unicode, form_.codePage);
  at_ += count * size;
  return true;
}

// Fills a local and moves it to out at the end, so a failed read never leaves out half filled.
bool CChunkItemReader::ReadElementDescription(TElementDescription& out) {
  const DWORD start = at_;
  DWORD word = 0;
  TElementDescription d;
  if (!ReadU32(word)) return false;
  const DWORD nameAt = at_;
  if (!ReadText(d.name, 0xFFFF)) return false;
  if (form_.unicode) {
    // Recovers the count from the distance ReadText moved: 3 units advance at_ by 2 + 6 = 8, and
    // (8 - 2) / 2 = 3. The raw units are kept because the ANSI name may not hold every character.
    const DWORD units = (at_ - nameAt - kU16) / kU16;
    const std::uint8_t* p = bytes_ + nameAt + kU16;
    d.wideName.resize(units);
    for (DWORD i = 0; i < units; ++i) d.wideName[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
  }
  d.type = word & kElementTypeMask;
  d.flags = word & ~kElementTypeMask;
  // The index bounds follow the name only when efArray is set; reading them for other elements
  // would swallow the next item.
  if ((d.flags & efArray) && (!ReadU32(d.lowIndex) || !ReadU32(d.highIndex))) {
    at_ = start;
    return false;
  }
  out = std::move(d);
  return true;
}

// An error word follows only after kNotMatched, so an item takes 4 or 8 bytes; error is 0 for a
// match.
bool CChunkItemReader::ReadMatchResult(TMatchResult& out) {
  DWORD number = 0, error = 0;
  if (!ReadU32(number)) return false;
  if (number == kNotMatched && !ReadU32(error)) return false;
  out.number = number;
  out.error = error;
  return true;
}

bool CChunkItemReader::ReadName(std::string& out) { return ReadText(out, 0xFFFF); }

bool CChunkItemReader::ReadProcedureQuery(TProcedureQuery& out) {
  BYTE mark = 0;
  TProcedureQuery q;
  if (!ReadU8(mark)) return false;
  // The mark decides whether an instrument word follows, so a value other than 0 or 1 leaves the
  // layout unknown.
  if (mark > 1) return Fail();
  q.hasInstrument = mark == 1;
  if (q.hasInstrument && !ReadU32(q.instrument)) return false;
  if (!ReadText(q.name, 0xFFFF)) return false;
  out = std::move(q);
  return true;
}

// The whole text comes first, then one word for each entry that isn't a separator. "T:." gives
// three entries: T with a word, the separator without one, and a nameless entry with a word.
bool CChunkItemReader::ReadProcedureMatch(TProcedureMatch& out) {
  TProcedureMatch m;
  // Unknown: the word alone. Otherwise the counted text begins here.
  if (!failed_ && end_ - at_ >= 4 && GetLE32(bytes_ + at_) == kNotMatched) {
    at_ += 4;
    out = std::move(m);
    return true;
  }
  std::string text;
  if (!ReadText(text, kProcedureTextMax)) return false;
  m.known = true;
  std::size_t p = 0;
  // The field limit keeps the writes inside m.fields.
  while (p < text.size() && m.fieldCount < kProcedureFieldsMax) {
    TProcedureField& f = m.fields[m.fieldCount++];
    if (text[p] == kFieldSeparator) {
      ++p;  // no word
      continue;
    }
    if (text[p] == kFieldWord && (p + 1 == text.size() || text[p + 1] == kFieldSeparator)) {
      ++p;
    } else {
      const std::size_t stop = text.find(kFieldSeparator, p);
      const std::size_t last = stop == std::string::npos ? text.size() : stop;
      f.name = text.substr(p, last - p);
      p = last;
    }
    if (!ReadU32(f.word)) return false;
  }
  out = std::move(m);
  return true;
}

// Kinds count from 1, so kind 2 gives 60; an unknown kind gives 0.
DWORD DatabaseRecordSize(DWORD recordKind) {
  return recordKind >= 1 && recordKind <= std::size(kRecordSizes) ? kRecordSizes[recordKind - 1] : 0;
}

CDatabaseChunkReader::CDatabaseChunkReader(const CCommonStream& chunk, DWORD recordKind)
    : bytes_(chunk.Bytes()), size_(DatabaseRecordSize(recordKind)) {
  const DWORD length = chunk.Length();
  // A size of 0 must be turned away before the modulo below divides by it.
  if (size_ == 0 || length < kStreamHeader) return;
  const DWORD body = length - kStreamHeader;
  // A body of 120 bytes holds two records of 60 but is no multiple of 28, so kind 1 would leave
  // count_ unset.
  if (body % size_ == 0 && body / size_ <= kDatabaseRecordsMax) count_ = body / size_;
}

// The result points into the chunk's own bytes and is valid only as long as they are.
const std::uint8_t* CDatabaseChunkReader::GetItem(DWORD position) const {
  return position < count_ ? bytes_ + kStreamHeader + position * size_ : nullptr;
}

// offset counts from the start of the stream, header included. Unlike ReadText, a failure leaves
// out empty.
bool ReadPrefixedText(const CCommonStream& blob, DWORD offset, DWORD codePage, std::string& out) {
  out.clear();
  const DWORD length = blob.Length();
  if (offset < kStreamHeader || std::uint64_t{offset} + 4 > length) return false;
  const DWORD word = GetLE32(blob.Bytes() + offset);
  const bool unicode = (word & kPrefixedUnicode) != 0;
  const DWORD count = word & ~kPrefixedUnicode;
  const std::uint64_t bytes = std::uint64_t{count} * (unicode ? kU16 : 1);
  // The count comes from the stream and can be large, so the sum is made in 64 bits to keep it
  // from wrapping past the check.
  if (std::uint64_t{offset} + 4 + bytes > length) return false;
  out = TextOf(blob.Bytes() + offset + 4, count, unicode, codePage);
  return true;
}

}  // namespace qk_clnt
