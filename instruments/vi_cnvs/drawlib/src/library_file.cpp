// The library file (library.h): reading and writing the header, the
// items and their records, and the item's drawing view made from its
// bytes.
#include <algorithm>
#include <cstring>
#include <string>

#include "drawlib/library.h"
#include "drawlib/lzw.h"
#include "rtbase/codepage.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/stream_text.h"
#include "views/vstream.h"

namespace drawlib {

namespace {

// A position at or past the end gives 0, so the unsigned subtraction cannot wrap to a huge count
// and let the length checks below pass.
std::uint64_t Remaining(vstream::CStream& s) {
  const std::uint32_t size = s.Size(), pos = s.GetPos();
  return pos < size ? size - pos : 0;
}

bool ReadWord(vstream::CStream& s, DWORD& v) { return vi_cnvso::ReadStreamWord(s, v); }

// A length of zero succeeds without touching the stream, so an empty buffer, whose data pointer
// may be null, is not handed to RdBin. A short read counts as a failure.
bool ReadExact(vstream::CStream& s, void* buf, DWORD n) {
  if (n == 0) return true;
  return s.RdBin(n, buf, n) == n && s.IOresult() == 0;
}

// Writing nothing still reports the stream's status, so an error left by an earlier write is not
// lost when an optional part is empty.
bool WriteBytes(vstream::CStream& s, const void* buf, DWORD n) {
  if (n == 0) return s.IOresult() == 0;
  return s.WrBin(n, buf, n) == n && s.IOresult() == 0;
}

// The tag at the position when at least need bytes remain: true with the
// stream after it; otherwise the stream stands where it stood.
bool TagFollows(vstream::CStream& s, DWORD need, const char* tag, bool& fault) {
  // Callers need two kinds of false: with fault clear the optional part is absent, which is no
  // error; with fault set, bytes that should be there could not be read.
  fault = false;
  if (Remaining(s) < need) return false;
  const std::uint32_t at = s.GetPos();
  char read[kTagSize];
  if (!ReadExact(s, read, kTagSize)) {
    fault = true;
    return false;
  }
  if (std::memcmp(read, tag, kTagSize) == 0) return true;
  s.Seek(at);
  return false;
}

// UTF-16LE code units (after their mark) as ANSI of the system's code page.
std::string WideToAnsi(const std::uint8_t* p, DWORD bytes, DWORD keepUnits) {
  // An odd last byte is dropped: 5 bytes make 2 units. The cap by keepUnits comes before the
  // allocation.
  DWORD units = bytes / 2;
  if (units > keepUnits) units = keepUnits;
  std::u16string wide(units, u'\0');
  // Each unit is put together low byte first, so the result depends neither on the host's byte
  // order nor on the alignment of p.
  for (DWORD i = 0; i < units; ++i) wide[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
  // The spare zero byte gives strlen an end even if the conversion fills all units bytes. A zero
  // inside the text therefore ends it early.
  std::string out(units + 1, '\0');
  rtbase::StrWideToAnsi(units, wide.data(), units, out.data());
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool StartsWithWideMark(const std::uint8_t* p, DWORD n) {
  return n >= 2 && (p[0] | (p[1] << 8)) == kWideMark;
}

// One text of an item header from the variable part at pos: UTF-16 up to
// a zero word, or ANSI up to a zero byte; to the end without terminator.
void ParseItemText(const TBytes& part, std::size_t& pos, DWORD high, char* text) {
  // The text is emptied first, so a variable part that ends before this text gives an empty string
  // and leaves pos alone.
  text[0] = '\0';
  const std::size_t n = part.size();
  if (pos >= n) return;
  if (n - pos >= 2 && StartsWithWideMark(part.data() + pos, 2)) {
    // Example with pos 0: after the mark come 41 00 00 00. The scan starts at 2, steps over 41 00
    // and stops at 4, so 2 bytes are converted and pos becomes 6, past the zero word.
    std::size_t i = pos + 2;
    while (i + 1 < n && (part[i] | part[i + 1]) != 0) i += 2;
    const std::size_t end = i;
    // kWideTextKeep limits what is converted, not how far pos moves. An overlong name is cut, yet
    // the note after it is still found at its right place.
    const std::string ansi = WideToAnsi(part.data() + pos + 2, DWORD(end - pos - 2), kWideTextKeep);
    PutText(high, text, ansi.c_str(), ansi.size());
    pos = end + 2 <= n ? end + 2 : n;
    return;
  }
  std::size_t i = pos;
  while (i < n && part[i] != 0) ++i;
  // As with wide text, the cut applies to the copy only; pos below goes past the whole text and
  // its zero byte.
  const DWORD length = DWORD(std::min<std::size_t>(i - pos, kAnsiTextKeep));
  PutText(high, text, reinterpret_cast<const char*>(part.data() + pos), length);
  pos = i < n ? i + 1 : n;
}

// A text of a ".LOC" or ".PRO" record after its storage byte (and name):
// n, c or n again, and the compressed or stored bytes; the stream ends
// after them. A text that starts with the wide mark is made ANSI.
bool ReadChunkText(vstream::CStream& s, BYTE storage, TBytes& text) {
  text.clear();
  DWORD n = 0, c = 0;
  // Both words are present for either storage kind, so both are read before the kind is looked at;
  // stored text then uses n alone.
  if (!ReadWord(s, n) || !ReadWord(s, c)) return false;
  if (storage == kCompressed) {
    // The length is checked against what the stream still holds before it is used as an allocation
    // size.
    if (c > Remaining(s)) return false;
    // Every code has at least 9 bits and gives at most a stack of bytes:
    // a longer text cannot be in c bytes.
    if (std::uint64_t(n) > std::uint64_t(c) * kLzwStackSize) return false;
    const std::uint32_t data = s.GetPos();
    if (n > 0) {
      // The packed bytes are decoded from a stream of their own. The decoder takes the stream's
      // size as its limit, so on the library stream it could run on into the records that follow.
      TBytes packed(c);
      if (!ReadExact(s, packed.data(), c)) return false;
      vstream::CMemoryStream m;
      m.Init(packed.data(), c);
      // Decompress succeeds only when it meets the end code while the buffer still has room. A
      // buffer of exactly n bytes would be full before that code is read, so the size comes from
      // LzwCapacity and is cut to n afterwards.
      text.assign(LzwCapacity(n), 0);
      if (!CLzwCodec::Decompress(m, text.data(), DWORD(text.size()))) return false;
      text.resize(n);
    }
    // The position is set from the record's own length. This also steps over the packed bytes when
    // n is 0 and nothing was decoded.
    s.Seek(data + c);
  } else if (storage == kStored) {
    if (n > Remaining(s)) return false;
    text.resize(n);
    if (!ReadExact(s, text.data(), n)) return false;
  } else {
    return false;
  }
  // The conversion replaces text, so from here its size may differ from the n in the record. The
  // two bytes of the mark are left out.
  if (StartsWithWideMark(text.data(), DWORD(text.size()))) {
    const std::string ansi = WideToAnsi(text.data() + 2, DWORD(text.size() - 2), DWORD(text.size()));
    text.assign(ansi.begin(), ansi.end());
  }
  return s.IOresult() == 0;
}

// n, a placeholder for c, the compressed text, and c patched.
bool WriteChunkText(vstream::CStream& s, const TBytes& text) {
  s.WrCard32(DWORD(text.size()));
  const std::uint32_t at = s.GetPos();
  s.WrCard32(0);
  if (s.IOresult() != 0) return false;
  // Compress refuses an empty text, so callers must filter those out before they write a record's
  // tag; WriteLocalData and WriteProcedures both do.
  if (!CLzwCodec::Compress(s, text.data(), DWORD(text.size()))) return false;
  const std::uint32_t end = s.GetPos();
  s.Seek(at);
  // The 4 bytes of the placeholder itself are not counted: with at 100 and end 150, the packed
  // bytes start at 104 and c is 46.
  s.WrCard32(end - at - 4);
  s.Seek(end);
  return s.IOresult() == 0;
}

}  // namespace

// --- Items ------------------------------------------------------------------------------------------

CLibraryItem::~CLibraryItem() {
  // The item owns both its view and the elements in Procedures, so both are freed here.
  ReleaseView();
  ClearProcedures();
}

void CLibraryItem::GetName(DWORD high, char* text) const { PutText(high, text, Name); }
// high is the last index of the caller's array, so high + 1 bounds how many characters are taken
// from text. SetNote does the same.
void CLibraryItem::SetName(DWORD high, const char* text) { PutText(kNameHigh, Name, text, std::size_t(high) + 1); }
void CLibraryItem::GetNote(DWORD high, char* text) const { PutText(high, text, Note); }
void CLibraryItem::SetNote(DWORD high, const char* text) { PutText(kNoteHigh, Note, text, std::size_t(high) + 1); }

void CLibraryItem::ClearProcedures() {
  while (Procedures.first) {
    auto* p = static_cast<CItemProcedure*>(Procedures.first);
    // Remove takes no argument and works on the list's current element, so current must be set
    // first. The element is unlinked before it is freed.
    Procedures.current = p;
    Procedures.Remove();
    p->Done();
    delete p;
  }
  Procedures.Reset();
}

// The text is copied byte by byte into the new element, so the caller keeps its buffer. The
// element belongs to the item and is freed by ClearProcedures.
void CLibraryItem::AddProcedure(const char* name, const void* text, DWORD length) {
  auto* p = new CItemProcedure;
  PutText(kProcedureNameHigh, p->Name, name);
  const auto* b = static_cast<const std::uint8_t*>(text);
  p->Text.assign(b, b + length);
  Procedures.Append(p);
}

// Identifier, Name and Note are left as they are. ReadItems depends on this: it fills them from
// the item header before it calls Read, which starts with this method.
void CLibraryItem::Clear() {
  ReleaseView();
  DrawingLoaded = 0;
  LocalData.clear();
  Tables.clear();
  Drawing.clear();
  ClearProcedures();
}

// Setting View to null lets PrepareView build a new one later and makes a second call harmless.
void CLibraryItem::ReleaseView() {
  if (!View) return;
  View->Done();
  delete View;
  View = nullptr;
}

// The view is built on demand from the kept drawing bytes. An existing view is reused as it is, so
// after a change to Drawing the view must be released before this method shows it.
bool CLibraryItem::PrepareView() {
  if (View) return true;
  if (Drawing.empty()) return false;
  vstream::CMemoryStream m;
  m.Init(Drawing.data(), DWORD(Drawing.size()));
  View = new vi_cnvso::CDrawingView;
  // Version must describe the bytes in Drawing, since the view reads them by it.
  if (!View->ReadDrawing(&m, Version)) {
    // A view that failed to read is dropped at once; otherwise the next call would find it and
    // return true.
    ReleaseView();
    return false;
  }
  View->Transparent = 1;
  DrawingLoaded = 1;
  return true;
}

// The drawing's length is not known beforehand. The view reads it first, and where the view stops
// tells how many bytes belong to the drawing; the same span is then read again as raw bytes for
// Drawing.
bool CLibraryItem::Read(vstream::CStream& stream, DWORD version) {
  Clear();
  Version = version;
  if (!View) View = new vi_cnvso::CDrawingView;
  const std::uint32_t start = stream.GetPos();
  if (!View->ReadDrawing(&stream, version)) return false;
  View->Transparent = 1;
  DrawingLoaded = 1;
  const std::uint32_t end = stream.GetPos();
  // Example: a drawing from 500 to 740 gives 240 bytes. Reading them again also leaves the stream
  // at 740, where the optional parts begin.
  Drawing.resize(end - start);
  stream.Seek(start);
  if (!ReadExact(stream, Drawing.data(), DWORD(Drawing.size()))) return false;
  // The three parts are optional but stand in this order, and each reader leaves the stream at the
  // next part. The first failure stops the chain.
  return ReadLocalData(stream, version) && ReadTables(stream, version) && ReadProcedures(stream, version);
}

bool CLibraryItem::Write(vstream::CStream& stream) {
  if (!Drawing.empty()) {
    // Raw bytes can be written unchanged only if they are already in kLibraryVersion, the version
    // that the library's header announces.
    if (Version != kLibraryVersion && !ConvertDrawing()) return false;
    if (!WriteBytes(stream, Drawing.data(), DWORD(Drawing.size()))) return false;
  } else {
    // Without kept bytes the view writes itself, and its output is read back into Drawing. Later
    // writes can then copy the bytes directly.
    if (!View) return false;
    const std::uint32_t start = stream.GetPos();
    if (!View->WriteDrawing(stream)) return false;
    const std::uint32_t end = stream.GetPos();
    Drawing.resize(end - start);
    stream.Seek(start);
    if (!ReadExact(stream, Drawing.data(), DWORD(Drawing.size()))) return false;
    // The position goes back to the drawing's end explicitly, since the other parts are written
    // right behind it.
    stream.Seek(end);
    Version = kLibraryVersion;
  }
  return WriteLocalData(stream) && WriteTables(stream) && WriteProcedures(stream);
}

bool CLibraryItem::ReadLocalData(vstream::CStream& stream, DWORD) {
  bool fault = false;
  // An absent record is a success and leaves LocalData empty, as Read has cleared it.
  if (!TagFollows(stream, kOptionalMin, kLocalDataTag, fault)) return !fault;
  BYTE storage = 0;
  if (!ReadExact(stream, &storage, 1)) return false;
  return ReadChunkText(stream, storage, LocalData);
}

bool CLibraryItem::WriteLocalData(vstream::CStream& stream) {
  // Nothing is written for empty data: the reader takes a missing record as empty, and the
  // compressor would refuse a length of zero.
  if (LocalData.empty()) return true;
  if (!WriteBytes(stream, kLocalDataTag, kTagSize)) return false;
  stream.WrCard8(kCompressed);
  return WriteChunkText(stream, LocalData);
}

// Consecutive expression and colour chunks are gathered unparsed, headers included, in one byte
// array. WriteTables can therefore put them back with a single write.
bool CLibraryItem::ReadTables(vstream::CStream& stream, DWORD) {
  Tables.clear();
  for (;;) {
    if (Remaining(stream) < kOptionalMin) return true;
    const std::uint32_t at = stream.GetPos();
    char tag[kTagSize];
    if (!ReadExact(stream, tag, kTagSize)) return false;
    if (std::memcmp(tag, vi_cnvs::kExpressionChunkTag, kTagSize) != 0 &&
        std::memcmp(tag, vi_cnvs::kColorChunkTag, kTagSize) != 0) {
      // Another tag belongs to the next part, so the stream goes back to let ReadProcedures see
      // it.
      stream.Seek(at);
      return stream.IOresult() == 0;
    }
    BYTE zero = 0;
    DWORD length = 0;
    if (!ReadExact(stream, &zero, 1) || !ReadWord(stream, length)) return false;
    if (length > Remaining(stream)) return false;
    // A chunk without a body is dropped; the stream already stands at the next tag.
    if (length == 0) continue;
    const std::size_t from = Tables.size();
    // The span runs from the tag to the end of the body: a 4-byte tag, the zero byte, a 4-byte
    // length and a body of 20 bytes make 29.
    const DWORD whole = stream.GetPos() - at + length;
    Tables.resize(from + whole);
    stream.Seek(at);
    if (!ReadExact(stream, Tables.data() + from, whole)) return false;
  }
}

bool CLibraryItem::WriteTables(vstream::CStream& stream) {
  return WriteBytes(stream, Tables.data(), DWORD(Tables.size()));
}

bool CLibraryItem::ReadProcedures(vstream::CStream& stream, DWORD version) {
  bool fault = false;
  // Taken before TagFollows moves the stream, because total counts from the tag.
  const std::uint32_t at = stream.GetPos();
  if (!TagFollows(stream, kProceduresMin, kProceduresTag, fault)) return !fault;
  DWORD headerSize = 0, total = 0;
  if (!ReadWord(stream, headerSize) || !ReadWord(stream, total)) return false;
  // The sum is made in 64 bits so that a large total cannot wrap, and is then limited to the
  // stream's size.
  const std::uint32_t end = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(at) + total, stream.Size()));
  while (stream.GetPos() < end && end - stream.GetPos() >= kOptionalMin) {
    if (!TagFollows(stream, kOptionalMin, kProcedureTag, fault)) {
      if (fault) return false;
      // A record with another tag ends the list without an error; the seek to end below skips what
      // is left.
      break;
    }
    BYTE storage = 0;
    char name[kProcedureNameHigh + 1] = "";
    TBytes text;
    if (!ReadExact(stream, &storage, 1) || !vi_cnvso::ReadStreamString(stream, version, kProcedureNameHigh, name) ||
        !ReadChunkText(stream, storage, text))
      return false;
    AddProcedure(name, text.data(), DWORD(text.size()));
  }
  stream.Seek(end);
  return stream.IOresult() == 0;
}

bool CLibraryItem::WriteProcedures(vstream::CStream& stream) {
  // A procedure without a name or text is not stored. Both loops use this one test, so the list's
  // header is written exactly when at least one record follows.
  auto written = [](const CItemProcedure* p) { return p->Name[0] != '\0' && !p->Text.empty(); };
  bool any = false;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) any = any || written(static_cast<CItemProcedure*>(e));
  if (!any) return true;
  const std::uint32_t start = stream.GetPos();
  if (!WriteBytes(stream, kProceduresTag, kTagSize)) return false;
  stream.WrCard32(kProceduresHeaderSize);
  stream.WrCard32(0);
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) {
    auto* p = static_cast<CItemProcedure*>(e);
    if (!written(p)) continue;
    if (!WriteBytes(stream, kProcedureTag, kTagSize)) return false;
    stream.WrCard8(kCompressed);
    if (!vi_cnvso::WriteStreamString(stream, kProcedureNameHigh, p->Name)) return false;
    if (!WriteChunkText(stream, p->Text)) return false;
  }
  const std::uint32_t end = stream.GetPos();
  stream.Seek(start + 8);
  // The total sits behind the tag and the header size, at start + 8, and includes both. With start
  // 1000 and end 1300, the value 300 goes to 1008, which ReadProcedures adds to the tag's
  // position.
  stream.WrCard32(end - start);
  stream.Seek(end);
  return stream.IOresult() == 0;
}

// --- The library ------------------------------------------------------------------------------------

bool CLibrary::ReadHeader(vstream::CStream& stream) {
  Title[0] = '\0';
  char tag[kTagSize];
  DWORD version = 0, headerLength = 0;
  // Only the bits under kVersionHighMask decide whether the version is readable; the others are
  // kept in Version but do not stop the reading.
  if (!ReadExact(stream, tag, kTagSize) || std::memcmp(tag, kLibraryTag, kTagSize) != 0 ||
      !ReadWord(stream, version) || (version & kVersionHighMask) > kNewestReadable ||
      !ReadWord(stream, headerLength))
    return false;
  Version = version;
  if (headerLength <= kLibraryHeaderSize) return true;
  const std::uint64_t bytes = std::min<std::uint64_t>(headerLength - kLibraryHeaderSize, Remaining(stream));
  // At most kWideTitleMax + 2 bytes are read, whatever length the header claims. The stream may
  // then stand inside the title, so Read seeks to the items itself.
  TBytes text(std::min<std::uint64_t>(bytes, kWideTitleMax + 2));
  if (!ReadExact(stream, text.data(), DWORD(text.size()))) return false;
  if (StartsWithWideMark(text.data(), DWORD(text.size()))) {
    const std::string ansi = WideToAnsi(text.data() + 2, DWORD(text.size() - 2), kTitleHigh + 1);
    PutText(kTitleHigh, Title, ansi.c_str(), ansi.size());
  } else {
    const DWORD n = DWORD(std::min<std::size_t>(text.size(), kAnsiTitleMax));
    PutText(kTitleHigh, Title, reinterpret_cast<const char*>(text.data()), n);
  }
  return true;
}

bool CLibrary::Read(vstream::CStream& stream) {
  Clear();
  Partial = false;
  Items = new vlist::CList;
  const std::uint32_t start = stream.GetPos();
  if (!ReadHeader(stream)) {
    Title[0] = '\0';
    Partial = true;
    return false;
  }
  // ReadHeader does not hand out the header's length, so it is read again here from behind the
  // 4-byte tag and the 4-byte version.
  stream.Seek(start + 8);
  DWORD headerLength = 0;
  ReadWord(stream, headerLength);
  // A header length below the fixed size gives no place to look for items; the library counts as
  // read, with an empty list.
  if (headerLength < kLibraryHeaderSize) return true;
  if (!ReadItems(stream, start + headerLength)) {
    Title[0] = '\0';
    Partial = true;
    return false;
  }
  return true;
}

bool CLibrary::ReadItems(vstream::CStream& stream, DWORD headerEnd) {
  // Libraries without identifiers have a shorter fixed item header, which moves the start of the
  // name and note.
  const DWORD fixed = HasIdentifiers() ? kItemHeaderSize : kOldItemHeaderSize;
  const std::uint64_t size = stream.Size();
  std::uint64_t p = headerEnd;
  // Positions are kept in 64 bits, so adding lengths from the file cannot wrap. A remainder too
  // short for an item ends the loop as a success.
  while (p + fixed + 1 < size) {
    stream.Seek(std::uint32_t(p));
    std::uint8_t header[kItemHeaderSize] = {};
    if (!ReadExact(stream, header, fixed) || std::memcmp(header, kItemTag, kTagSize) != 0) return false;
    // Reads a word low byte first: 2C 01 00 00 gives 300.
    auto word = [&](int at) {
      return DWORD(header[at]) | (DWORD(header[at + 1]) << 8) | (DWORD(header[at + 2]) << 16) |
             (DWORD(header[at + 3]) << 24);
    };
    const DWORD itemLength = word(4);
    const DWORD headerLength = word(8);
    // The lower bound keeps the subtraction from wrapping, the upper one limits the allocation
    // below. A bad header ends the reading, while an item that cannot be read is only left out.
    if (headerLength < fixed || headerLength - fixed > kItemTextsMax) return false;
    auto* item = new CLibraryItem;
    if (fixed == kItemHeaderSize) std::memcpy(item->Identifier, header + 12, kUuidSize);
    TBytes part(headerLength - fixed);
    if (part.size() > Remaining(stream) || !ReadExact(stream, part.data(), DWORD(part.size()))) {
      delete item;
      Partial = true;
    } else {
      // The position is shared by both calls: the first leaves it behind the name's terminator,
      // where the note begins.
      std::size_t at = 0;
      ParseItemText(part, at, kNameHigh, item->Name);
      ParseItemText(part, at, kNoteHigh, item->Note);
      stream.Seek(std::uint32_t(p + headerLength));
      if (item->Read(stream, Version)) {
        Items->Append(item);
      } else {
        delete item;
        Partial = true;
      }
    }
    std::uint64_t next = 0;
    // The item's length counts from its tag, so an item at 64 with length 200 is followed by one
    // at 264, even if its content could not be read. Length 0 means that the end is wherever
    // reading stopped, which must lie beyond the header.
    if (itemLength != 0) {
      next = p + itemLength;
    } else {
      next = stream.GetPos();
      if (next <= p + headerLength) return false;
    }
    p = next;
  }
  return true;
}

bool CLibrary::Write(vstream::CStream& stream) {
  // Items are not converted here; a library that still needs conversion can be written only while
  // it has no items.
  if (NeedsConversion() && Items && !Items->IsEmpty()) return false;
  const DWORD titleLength = DWORD(std::strlen(Title));
  if (!WriteBytes(stream, kLibraryTag, kTagSize)) return false;
  stream.WrCard32(kLibraryVersion);
  stream.WrCard32(kLibraryHeaderSize + titleLength + 1);
  if (!WriteBytes(stream, Title, titleLength)) return false;
  stream.WrCard8(0);
  if (stream.IOresult() != 0) return false;
  if (!Items) return true;
  for (vlist::CListElem* e = Items->first; e; e = e->next) {
    auto* item = static_cast<CLibraryItem*>(e);
    const std::uint32_t p = stream.GetPos();
    const DWORD nameLength = DWORD(std::strlen(item->Name));
    const DWORD noteLength = DWORD(std::strlen(item->Note));
    if (!WriteBytes(stream, kItemTag, kTagSize)) return false;
    stream.WrCard32(0);
    // Both terminators count: a name of 4 characters and an empty note add 6 to kItemHeaderSize.
    stream.WrCard32(kItemHeaderSize + nameLength + 1 + noteLength + 1);
    if (!WriteBytes(stream, item->Identifier, kUuidSize) || !WriteBytes(stream, item->Name, nameLength)) return false;
    stream.WrCard8(0);
    if (!WriteBytes(stream, item->Note, noteLength)) return false;
    stream.WrCard8(0);
    if (stream.IOresult() != 0 || !item->Write(stream)) return false;
    const std::uint32_t end = stream.GetPos();
    stream.Seek(p + 4);
    // The length, written as 0 at first, is filled in once the end is known. It counts from the
    // tag, as ReadItems expects.
    stream.WrCard32(end - p);
    stream.Seek(end);
    if (stream.IOresult() != 0) return false;
  }
  // The version changes only after every item is written, so a failed write leaves the library's
  // own version as it was.
  Version = kLibraryVersion;
  return true;
}

}  // namespace drawlib
