// Libraries (library.h): loading a file, saving it after the conversion
// of an older format, storing a drawing as an item, and item identifiers.
#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "drawlib/library.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "utilkit/sysmsg.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vstream.h"
#include "w32/path.h"

namespace drawlib {

// The event that tells the background view a library file was written.
inline constexpr std::uint32_t kBroadcastKind = 0x4000;
inline constexpr std::uint32_t kLibrarySavedCode = 0x8000FBC0;

const char* const kBadLibraryText = "Neplatný nebo poškozený soubor knihovny."_cz;
const char* const kItemNotFoundText = "Kresba nebyla v knihovně nalezena."_cz;
const char* const kWarningCaption = "Upozornění"_cz;

namespace {

const char* const kOtherVersion = "Načtená knihovna má označení jiné verze."_cz;
const char* const kWillConvert = "Před uložením bude provedena konverze."_cz;
const char* const kConvertQuestion = "Přejete si převést knihovnu starší verze do novějšího formátu?"_cz;
// The stream a drawing is written into starts with this room.
constexpr DWORD kDrawingBuffer = 256;
// The last two bytes of a clock identifier.
constexpr std::uint8_t kClockMark0 = 0x55;
constexpr std::uint8_t kClockMark1 = 0xAA;
// Version 4 (random) and the variant bits of an identifier.
constexpr std::uint8_t kVersionRandom = 0x40;
constexpr std::uint8_t kVariant = 0x80;

// An empty path fails without touching the file system. After a true answer the caller closes the
// stream with Done.
bool OpenFile(const char* path, std::uint32_t mode, vstream::CFileStream& file) {
  return path[0] && file.Open(w32::MapPathA(path), mode);
}

// Stores the low byte first, whatever the byte order of the machine; Put32 builds on it, so
// 0x12345678 becomes 78 56 34 12.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Returns -1 for a character that is no hex digit, which UuidFromText takes as a malformed text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Copies until a terminator, length characters or high characters, whichever comes first, and then
// terminates. The target therefore needs high + 1 bytes: with high 3, "abcdef" becomes "abc" and a
// terminator at index 3. A null source gives an empty text, and overlapping buffers are allowed.
void PutText(DWORD high, char* dst, const char* src, std::size_t length) {
  if (!dst) return;
  std::size_t n = 0;
  if (src)
    while (n < length && n < high && src[n] != '\0') ++n;
  if (n) std::memmove(dst, src, n);
  dst[n] = '\0';
}

// Judges by the first eight bytes. An identifier from the random path of NewUuid cannot pass as
// zero, since its byte 7 always holds the version bits.
bool IsZeroUuid(const TUuid& id) {
  for (DWORD i = 0; i < 8; ++i)
    if (id[i] != 0) return false;
  return true;
}

CLibrary::~CLibrary() { Clear(); }

void CLibrary::Done() { Clear(); }

// Frees the items and the list itself. Both Done and the destructor call it; the null pointer left
// behind makes a second call harmless.
void CLibrary::Clear() {
  if (!Items) return;
  while (Items->first) {
    auto* item = static_cast<CLibraryItem*>(Items->first);
    // Remove takes out the list's current element, so the item is made current first and unlinked
    // before it is freed.
    Items->current = item;
    Items->Remove();
    item->Clear();
    delete item;
  }
  delete Items;
  Items = nullptr;
}

void CLibrary::GetPath(DWORD high, char* text) const { PutText(high, text, Path); }
// The source counts as an array of high + 1 characters that may lack a terminator, so the length
// limits the reading while kPathHigh limits the writing.
void CLibrary::SetPath(DWORD high, const char* text) { PutText(kPathHigh, Path, text, std::size_t(high) + 1); }
void CLibrary::GetTitle(DWORD high, char* text) const { PutText(high, text, Title); }
void CLibrary::SetTitle(DWORD high, const char* text) { PutText(kTitleHigh, Title, text, std::size_t(high) + 1); }

bool CLibrary::Load() {
  vstream::CFileStream file;
  if (!OpenFile(Path, vstream::CFileStream::omRead, file)) return false;
  // One read of the whole file: the codec reads each code on its own.
  const std::uint32_t size = file.Size();
  std::vector<std::uint8_t> bytes(size);
  // A short read is a failure; a partly read file is not handed to the codec.
  const bool read = file.RdBin(size, bytes.data(), size) == size;
  file.Done();
  if (!read) return false;
  vstream::CMemoryStream m;
  m.Init(bytes.data(), size);
  return Read(m);
}

bool CLibrary::LoadHeader() {
  vstream::CFileStream file;
  if (!OpenFile(Path, vstream::CFileStream::omRead, file)) return false;
  const bool ok = ReadHeader(file);
  file.Done();
  return ok;
}

CLibraryItem* CLibrary::FindItem(const TUuid& id) const {
  if (!Items) return nullptr;
  for (vlist::CListElem* e = Items->first; e; e = e->next) {
    auto* item = static_cast<CLibraryItem*>(e);
    if (std::memcmp(item->Identifier, id, kUuidSize) == 0) return item;
  }
  return nullptr;
}

// Draws identifiers until one is not used in this library. Only the items already in the list are
// checked, so an item has to carry its identifier before the next one is drawn.
void CLibrary::NewUniqueUuid(TUuid& id) const {
  TUuid fresh = {};
  do NewUuid(fresh);
  while (FindItem(fresh));
  std::memcpy(id, fresh, kUuidSize);
}

// Brings the items to the current format and gives an identifier to those without one; existing
// identifiers stay, so references to them hold. Version is set last: if an item fails, the library
// remains marked as older, though the items before it have been converted.
bool CLibrary::Convert() {
  if (Version == kLibraryVersion) return true;
  if (Items) {
    for (vlist::CListElem* e = Items->first; e; e = e->next) {
      auto* item = static_cast<CLibraryItem*>(e);
      if (!item->ConvertDrawing()) return false;
      if (IsZeroUuid(item->Identifier)) NewUniqueUuid(item->Identifier);
    }
  }
  Version = kLibraryVersion;
  return true;
}

// Writes the library to its path, after asking about a conversion if one is needed. False covers a
// declined question as well as an error, and the message may be empty or untouched in both cases,
// so the caller should clear its buffer beforehand.
bool CLibrary::Save(DWORD high, char* message) {
  if (NeedsConversion()) {
    if (!qk_main::PBackground) return false;
    if (vdlg::DoMessageBox(qk_main::PBackground, kWarningCaption, kOtherVersion, kWillConvert, kConvertQuestion,
                           vdlg::mbYesNo, vdlg::miQuestion) != vdlg::cmYes)
      return false;
    if (!Convert()) return false;
  }
  if (high != ~DWORD(0) && message) message[0] = '\0';
  if (!Path[0]) return false;
  if (Partial) {
    // Writing now would drop the items the last read could not take.
    if (message) PutText(high, message, kBadLibraryText);
    return false;
  }
  vstream::CMemoryStream m;
  // The whole library is encoded in memory before the file is created, so a failing encoder leaves
  // the file on disk as it was.
  if (!Write(m)) return false;
  vstream::CFileStream file;
  if (!OpenFile(Path, vstream::CFileStream::omCreate, file)) {
    char text[512] = "";
    utilkit::GetSystemErrorText(file.IOresult(), sizeof text - 1, text);
    if (message) PutText(high, message, text);
    return false;
  }
  const bool written = file.WrBin(m.Size(), m.Data(), m.Size()) == m.Size() && file.IOresult() == 0;
  file.Done();
  if (!written) return false;
  if (qk_main::PBackground) {
    vcore::TEvent event;
    event.Kind = kBroadcastKind;
    event.Code = kLibrarySavedCode;
    event.Data = Path;
    event.Target = qk_main::PBackground;
    // The receivers run inside this call and may read the library anew, so item pointers held by
    // the caller of Save have to be looked up again. Data points to this object's Path and is
    // meant for use during the call.
    qk_main::PBackground->ReceiveEvent(&event);
  }
  return true;
}

// Takes over the drawing and disposes of it on every path past the null test. An index that names
// an item replaces that item's content in place; a negative one or one past the end appends a new
// item. Procedures and local data need an instrument, and without it nothing is stored.
void CLibrary::StoreItem(vi_cnvso::CDrawingView* drawing, vi_cnvs::CDraw* instrument, INT index,
                         const std::vector<qk_proc::CProcedureListElem*>* selected, bool withData, DWORD nameHigh,
                         const char* name, DWORD noteHigh, const char* note) {
  if (!drawing) return;
  if (!Items) Items = new vlist::CList;
  CLibraryItem* target = nullptr;
  if (index >= 0) {
    INT i = 0;
    for (vlist::CListElem* e = Items->first; e; e = e->next, ++i)
      if (i == index) target = static_cast<CLibraryItem*>(e);
  }
  const bool procedures = selected && !selected->empty();
  const bool needsInstrument = procedures || withData;
  auto dispose = [&] {
    drawing->Done();
    delete drawing;
  };
  if (needsInstrument && !instrument) {
    dispose();
    return;
  }
  if (needsInstrument) {
    // The objects must be told to bind their expressions before WriteDrawing below puts them into
    // the stream. The stack frame opened here is closed after the storing, whether or not the
    // writing succeeded.
    for (vlist::CBListElem* e = drawing->Objects.first; e; e = e->next)
      static_cast<vi_cnvso::CDrawObject*>(e)->SetBindExpressions(true);
    instrument->PushStackFrame(false);
  }
  // The identifier is copied out before the item is cleared. Replacing an item thus keeps the
  // identifier that references use, while an item from before identifiers gets a new one.
  TUuid id = {};
  if (target && target->Version >= kIdentifierVersion)
    std::memcpy(id, target->Identifier, kUuidSize);
  else
    NewUniqueUuid(id);
  vstream::CMemoryStream m;
  m.Resize(kDrawingBuffer);
  // The target is cleared only after the drawing was written to memory, so a failure leaves the
  // old item intact.
  if (drawing->WriteDrawing(m)) {
    CLibraryItem* item = target;
    if (item)
      item->Clear();
    else
      item = new CLibraryItem;
    item->Drawing.assign(m.Data(), m.Data() + m.Size());
    item->Version = kLibraryVersion;
    std::memcpy(item->Identifier, id, kUuidSize);
    item->SetName(nameHigh, name);
    item->SetNote(noteHigh, note);
    if (needsInstrument) item->TakeFromInstrument(instrument);
    if (procedures) item->TakeProcedures(instrument, selected);
    if (!target) Items->Append(item);
  }
  if (needsInstrument) instrument->PopStackFrame();
  dispose();
}

// --- Identifiers --------------------------------------------------------------------------------------

void CLibrary::ClockUuid(TUuid& id) {
  std::memset(id, 0, kUuidSize);
  std::int32_t year = 0, month = 0, day = 0, dow = 0;
  vcore::GetDate(year, month, day, dow);
  Put32(id, vcore::GetTimeMS());
  Put16(id + 4, std::uint32_t(year));
  Put16(id + 6, std::uint32_t(month));
  Put16(id + 8, std::uint32_t(day));
  Put32(id + 10, rtbase::Random(0xFFFFFFFFu));
  id[14] = kClockMark0;
  id[15] = kClockMark1;
}

void CLibrary::NewUuid(TUuid& id) {
  std::memset(id, 0, kUuidSize);
  // An error and a short result both lead to the clock identifier, which overwrites all the bytes.
  if (::getrandom(id, kUuidSize, 0) != ssize_t(kUuidSize)) {
    ClockUuid(id);
    return;
  }
  // The version nibble sits in the high byte of the third field, stored
  // little-endian: byte 7.
  id[7] = std::uint8_t((id[7] & 0x0F) | kVersionRandom);
  id[8] = std::uint8_t((id[8] & 0x3F) | kVariant);
}

// Writes the usual lower-case form. The first three fields are stored little-endian, so the bytes
// 33 22 11 00 print as "00112233"; the rest print in stored order. A smaller high cuts the text
// short.
bool CLibrary::UuidToText(const TUuid& id, DWORD high, char* text) {
  char out[kUuidTextLength + 1];
  const std::uint32_t d1 = std::uint32_t(id[0]) | (std::uint32_t(id[1]) << 8) | (std::uint32_t(id[2]) << 16) |
                           (std::uint32_t(id[3]) << 24);
  const unsigned d2 = unsigned(id[4] | (id[5] << 8));
  const unsigned d3 = unsigned(id[6] | (id[7] << 8));
  std::snprintf(out, sizeof out, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(d1), d2, d3, id[8],
                id[9], id[10], id[11], id[12], id[13], id[14], id[15]);
  PutText(high, text, out);
  return true;
}

// The reverse of UuidToText, accepting both cases of the hex digits. The identifier is zeroed
// first and filled only from a fully parsed text, so a failure leaves it zero.
bool CLibrary::UuidFromText(const char* text, TUuid& id) {
  std::memset(id, 0, kUuidSize);
  if (!text || std::strlen(text) != kUuidTextLength) return false;
  // The hex digits of each byte in text order, and where the fields
  // stored little-endian put them.
  static constexpr int kDigitAt[kUuidSize] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
  // For "00112233-...", the digits at 0 and 1 give byte 3 and those at 6 and 7 give byte 0, which
  // stores 33 22 11 00. The length test above keeps all these positions inside the text.
  static constexpr int kByteOf[kUuidSize] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int dash : {8, 13, 18, 23})
    if (text[dash] != '-') return false;
  TUuid read = {};
  for (DWORD i = 0; i < kUuidSize; ++i) {
    const int hi = HexValue(text[kDigitAt[i]]), lo = HexValue(text[kDigitAt[i] + 1]);
    if (hi < 0 || lo < 0) return false;
    read[kByteOf[i]] = std::uint8_t(hi * 16 + lo);
  }
  std::memcpy(id, read, kUuidSize);
  return true;
}

}  // namespace drawlib
