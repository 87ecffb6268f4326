// The dBase engine: item names and kinds, the record layout, the cache,
// appending runs of records to their period files, reading a file back
// and listing an archive's files.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "qk_ardt/ardt.h"
#include "text_util.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_file/file_ops.h"
#include "qk_main/core.h"
#include "qk_odbc/common.h"
#include "qk_odbc/engine.h"
#include "qk_odbc_/texts.h"
#include "qk_serv/run_messages.h"
#include "qk_vinst/instrument.h"
#include "rtbase/convert.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/storage.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "rtbase/wildcard.h"
#include "utilkit/storage_new.h"
#include "utilkit/sysmsg.h"
#include "w32/errors.h"
#include "w32/thread.h"

namespace qk_odbc {

namespace {

using namespace detail;
using qk_err::High;

// Turns the current values into fixed-length dBase records, gathers them in a memory block and
// appends them to their files in runs of equal path. CreateStructure sets the lengths that
// everything else relies on, so it has to succeed before PrepareRecord adds entries and
// WriteRecord flushes them. A run that cannot be written stays cached for the next flush; Done
// tries a last time and logs the rest as lost. Reading has its own handle and buffers, opened by
// PrepareForRead after the file passes the same layout check as for appending.
constexpr DWORD kItemNameMax = 10;
// Before the record image of a cache entry: seven numbers and the path.
constexpr DWORD kEntryNumbers = 7;
// An entry has the numbers at 0, the path at 28 and the record image at 288, so a 100-byte record
// takes 388 bytes of cache.
constexpr DWORD kEntryHead = kEntryNumbers * 4 + kPathHigh + 1;  // 288
// Keeps the block's size in bytes within the 32 bits of CacheSize; the products compared with it
// are computed in 64 bits.
constexpr std::uint64_t kCacheLimit = 0xFFFFFFF0u;
// The most fields a header can hold (a record is at most 65535 bytes).
constexpr DWORD kMaxFields = 2046;
// Appending lets others read but not write, so a second appender meets a sharing violation;
// reading with kShareAll lets an append go on meanwhile.
constexpr DWORD kShareRead = 1;
constexpr DWORD kShareAll = 3;
// How long the last flush of a stop waits for a file that another
// application appends to before it gives its records up, and its pause
// between tries. A flush while the application runs never waits: it keeps
// the records for the next one.
constexpr DWORD kStopBusyWaitMs = 200;
constexpr DWORD kBusyPauseMs = 5;
// Indexed by the item's Kind in BuildFields, so the order of the letters has to follow the values
// of the kinds.
constexpr char kTypeLetters[] = "CNLDM";
// What fills a numeric field whose number does not fit even without its
// decimals: a blank field, which every reader takes as no value (the
// overflow mark '*' reads as 0 in some).
constexpr char kNoValueMark = ' ';

// Copied by memcpy because an entry can start at an odd address: entries follow each other without
// padding, and the record length can be odd.
void Put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
std::uint32_t Get32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool ValidNameChar(char c) { return c == '#' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// The value's text in a record field by its type code.
std::string FieldText(const qk_def::TValue& v, DWORD decimals) {
  char buf[512] = {};
  bool ok = true;
  switch (v.Type) {
    case qk_def::vtBoolean: return v.Boolean ? "T" : "F";
    case qk_def::vtCard8: rtbase::CardToStr(v.Card8, sizeof buf - 1, buf, 10, ok); break;
    case qk_def::vtCard16: rtbase::CardToStr(v.Card16, sizeof buf - 1, buf, 10, ok); break;
    case qk_def::vtCard32: rtbase::CardToStr(v.Card32, sizeof buf - 1, buf, 10, ok); break;
    case qk_def::vtInt8: rtbase::IntToStr(v.Int8, sizeof buf - 1, buf, 10, ok); break;
    case qk_def::vtInt16: rtbase::IntToStr(v.Int16, sizeof buf - 1, buf, 10, ok); break;
    case qk_def::vtInt32: rtbase::IntToStr(v.Int32, sizeof buf - 1, buf, 10, ok); break;
    case qk_def::vtReal: rtbase::FixLngRealToStr(INT(decimals), double(v.Real), sizeof buf - 1, buf, ok); break;
    case qk_def::vtLongReal: rtbase::FixLngRealToStr(INT(decimals), v.LongReal, sizeof buf - 1, buf, ok); break;
    case qk_def::vtString: qk_def::GetValueString(v, sizeof buf - 1, buf); break;
    // A type without a text gives an empty string, which PrepareRecord pads to a blank field.
    default: return {};
  }
  return buf;
}

// The text of a number in a numeric field of that length: with its
// decimals where they fit, else with as many as fit, rounded; a blank
// field where even its integer digits do not fit (or the number has no
// fixed-point text), never a cut number that reads as another value.
std::string NumberFieldText(const qk_def::TValue& v, DWORD length, DWORD decimals) {
  // 123.456 with 3 decimals in a field of 6 is 7 characters long, so 2 places are tried and
  // "123.46" fits. 1234567 does not fit even with 0 places and becomes six blanks. Integers ignore
  // the places and give the same text on each pass.
  for (INT places = INT(decimals); places >= 0; --places) {
    const std::string text = FieldText(v, DWORD(places));
    if (text == kNoNumberText) break;
    if (text.size() <= length) return text;
  }
  return std::string(length, kNoValueMark);
}

}  // namespace

CDBF::CDBF() {
  Header[0] = utilkit::kDbfVersion;
  FoldItemNames = true;
}

// Both lengths are stored low byte first: the bytes 0x61 and 0x01 give 0x161, which is 353.
DWORD CDBF::HeaderLength() const { return DWORD(Header[8]) | DWORD(Header[9]) << 8; }
DWORD CDBF::RecordLength() const { return DWORD(Header[10]) | DWORD(Header[11]) << 8; }

bool CDBF::Init(CFileDescriptor* descriptor, qk_vinst::CInstrument* instrument) {
  if (!CDataEngine::Init(descriptor, instrument)) return false;
  // Compiled for the running application: the files are dBase tables.
  if (instrument != nullptr && instrument->PCompiler != nullptr &&
      (instrument->PCompiler->Flags & qk_comp::kModeRunBuild))
    rtbase::StrAssign(kPathHigh, descriptor->FileExtension, 3, "DBF");
  return true;
}

void CDBF::Done() {
  // While this is set, WriteRecord lets OpenForAppend wait for a busy file. It is reset right
  // after the flush, so an engine that is started again does not wait in its normal flushes.
  FinalFlush = true;
  if (CacheCount > 0) WriteRecord(true);
  FinalFlush = false;
  // Has to come before the held failures are dropped and the block is freed, as the loss report is
  // made from both.
  GiveUpCache();
  // Swapping with an empty vector gives its storage back, which clear() would not promise.
  std::vector<THeldFailure>().swap(HeldFailures);
  void* p = CacheBlock;
  if (p != nullptr) rtbase::StorageFree(p);
  CacheBlock = nullptr;
  CacheSize = CacheCount = 0;
  CDataEngine::Done();
}

void CDBF::Clear() {
  CDataEngine::Clear();
  FieldCount = 0;
}

// Trims and uppercases the name in the caller's own buffer, so on success it holds the form that
// goes into the file. A name is refused when it is empty, longer than 10 characters, starts with a
// digit, has a character that ValidNameChar rejects or is already in use.
bool CDBF::CheckItemName(DWORD nameHigh, char* name) {
  rtbase::StrTrim(nameHigh, name);
  rtbase::StrUpper(nameHigh, name);
  const std::string n = Text(nameHigh, name);
  if (n.empty()) {
    SetError(qk_odbc_::_NoItemName);
    return false;
  }
  if (n.size() > kItemNameMax || (n[0] >= '0' && n[0] <= '9')) {
    SetError(n.c_str(), " : ", qk_odbc_::_BadItemName);
    return false;
  }
  for (std::size_t i = 0; i < n.size(); ++i)
    if (!ValidNameChar(n[i])) {
      // The message shows the name and its rest from the first bad character on: A-B is reported
      // as "A-B (-B) : ".
      SetError((n + " (" + n.substr(i) + ") : ").c_str(), qk_odbc_::_BadItemChar);
      return false;
    }
  if (FindItem(DWORD(n.size()), n.c_str()) != nullptr) {
    SetError(n.c_str(), " : ", qk_odbc_::_ItemNameUsed);
    return false;
  }
  return true;
}

bool CDBF::AddItem(DWORD nameHigh, const char* name, INT kind, DWORD length, DWORD decimals) {
  char n[kItemNameHigh + 1] = {};
  // CheckItemName rewrites its argument, so it works on a copy here. It also has to run before
  // AppendItem, or the new item would be found as a duplicate of itself.
  rtbase::StrAssign(kItemNameHigh, n, nameHigh, name);
  if (!CheckItemName(kItemNameHigh, n)) return false;
  return AppendItem(n, kind, length, decimals, true, false);
}

// Computes the field count, the header and record lengths and the cache entry size from the
// enabled date and time and the items. Entries already cached would be read with the wrong size if
// these changed under them, so the cache has to be empty when the layout changes.
bool CDBF::CreateStructure() {
  FieldCount = 0;
  // Starts at 1 for the deletion mark in front of each dBase record. An 8-character date, an
  // 8-character time and a numeric item of 10 then give 27 bytes and 3 fields.
  DWORD recordLength = 1;
  Header[0] = utilkit::kDbfVersion;
  TDateTimeItem& date = Descriptor->DateItem;
  TDateTimeItem& time = Descriptor->TimeItem;
  if (!date.Disable) {
    if (!CheckItemName(kItemNameHigh, date.Name)) return false;
    ++FieldCount;
    recordLength += kDateLength;
  }
  if (!time.Disable) {
    if (!CheckItemName(kItemNameHigh, time.Name)) return false;
    ++FieldCount;
    // The time field is as wide as its format text. PrepareRecord and ReadRecordFromFile take the
    // width from the same text, so a format changed later would shift the fields behind it.
    recordLength += DWORD(std::strlen(time.Format));
  }
  vlist::CListElem* e;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    // A single memo item is enough to give the whole file the memo version byte.
    if (item->Kind == ikMemo) Header[0] = utilkit::kDbfVersionMemo;
    ++FieldCount;
    recordLength += item->Length;
  }
  const DWORD headerLength = utilkit::DbfHeaderLength(FieldCount);
  Header[8] = std::uint8_t(headerLength), Header[9] = std::uint8_t(headerLength >> 8);
  Header[10] = std::uint8_t(recordLength), Header[11] = std::uint8_t(recordLength >> 8);
  CacheEntrySize = recordLength + kEntryHead;
  // The record length has to fit the two header bytes. The product is taken in 64 bits so that a
  // large Cache cannot wrap below the limit: 1000 entries of 388 bytes need 388000.
  if (std::uint64_t(Descriptor->Cache) * CacheEntrySize >= kCacheLimit || recordLength > 0xFFFF) {
    SetError(qk_odbc_::_CacheTooBig);
    return false;
  }
  return true;
}

// Writes FieldCount descriptors to out, which needs room for kDbfFieldSize bytes each. The order
// of date, time and items is the order in which PrepareRecord lays out the values and
// ReadRecordFromFile takes them, so the three have to change together.
void CDBF::BuildFields(std::uint8_t* out) const {
  auto put = [&](const char* name, char type, DWORD length, DWORD decimals) {
    utilkit::TDbfField f;
    rtbase::StrCopyCut(f.Name, name, utilkit::kDbfFieldNameSize - 1);
    f.Type = type;
    f.Length = std::uint8_t(length);
    f.Decimals = std::uint8_t(decimals);
    utilkit::WriteDbfField(f, out);
    out += utilkit::kDbfFieldSize;
  };
  const TDateTimeItem& date = Descriptor->DateItem;
  const TDateTimeItem& time = Descriptor->TimeItem;
  if (!date.Disable) put(date.Name, 'D', kDateLength, 0);
  if (!time.Disable) put(time.Name, 'C', DWORD(std::strlen(time.Format)), 0);
  vlist::CListElem* e;
  for (bool ok = const_cast<vlist::CList&>(Items).GetFirst(e); ok; ok = const_cast<vlist::CList&>(Items).GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    put(item->Name, kTypeLetters[item->Kind], item->Length, item->Decimals);
  }
}

// Adds one entry to the cache and writes nothing to disk; WriteRecord does that. The target path
// is settled here, so a record flushed after its period has ended still goes to the file of its
// own period.
bool CDBF::PrepareRecord() {
  // Without items nothing is ever written: nothing is cached either.
  if (Items.IsEmpty()) return true;
  DWORD n[kEntryNumbers] = {};
  char dateText[32] = {}, timeText[64] = {};
  const bool dateOk = GetDate(n[0], n[1], n[2], sizeof dateText - 1, dateText);
  const bool timeOk = GetTime(n[3], n[4], n[5], n[6], sizeof timeText - 1, timeText);
  char path[kPathHigh + 1] = {};
  // A period file name is built from the date and time, so both must be valid. A permanent archive
  // keeps its file even without them; otherwise the record goes to the error file.
  if ((dateOk && timeOk) || Descriptor->FileType == ftPermanent)
    CreateFileName(n[0], n[1], n[2], n[3], n[4], kPathHigh, path);
  else
    CreateErrorFileName(kPathHigh, path);
  // An entry size of 0 means that CreateStructure has not set the layout. The limit can be reached
  // when flushes keep failing and their entries stay in the block.
  if (CacheEntrySize == 0 || std::uint64_t(CacheCount + 1) * CacheEntrySize >= kCacheLimit) {
    // Told and counted as every other record lost.
    SetError(qk_odbc_::_CacheFull);
    RecordLost(rtbase::PathForMessage(rtbase::StrLength(kPathHigh, path), path), {qk_odbc_::_CacheFull});
    return false;
  }
  // The block grows by doubling.
  if (std::uint64_t(CacheCount + 1) * CacheEntrySize > CacheSize) {
    // Room goes 1, 2, 4, 8 entries and so on. The cap on the next line still leaves space for the
    // new entry, because the test above has shown that CacheCount + 1 entries stay below the
    // limit.
    std::uint64_t entries = std::max<std::uint64_t>(1, std::uint64_t(CacheSize / CacheEntrySize) * 2);
    entries = std::min<std::uint64_t>(entries, (kCacheLimit - 1) / CacheEntrySize);
    void* p = nullptr;
    rtbase::StorageAllocate(p, std::size_t(entries * CacheEntrySize));
    if (CacheBlock != nullptr) {
      // Entries hold no pointers, so the used part can move as plain bytes.
      std::memcpy(p, CacheBlock, std::size_t(CacheCount) * CacheEntrySize);
      void* old = CacheBlock;
      rtbase::StorageFree(old);
    }
    CacheBlock = static_cast<std::uint8_t*>(p);
    CacheSize = DWORD(entries * CacheEntrySize);
  }
  std::uint8_t* entry = CacheBlock + std::size_t(CacheCount) * CacheEntrySize;
  // Blanks leave the first byte of the record as "not deleted"; the other parts are written over
  // below.
  std::memset(entry, ' ', CacheEntrySize);
  ++CacheCount;
  for (DWORD i = 0; i < kEntryNumbers; ++i) Put32(entry + 4 * i, n[i]);
  // The whole path array is copied, closing zero included, because EntryPath hands it out as a C
  // string.
  std::memcpy(entry + 4 * kEntryNumbers, path, kPathHigh + 1);
  std::uint8_t* rec = entry + kEntryHead;
  std::uint8_t* at = rec + 1;
  // Pads to the exact field width: "12.5" in 8 goes right-aligned behind four blanks, "AB" in 5
  // gets three blanks after it. A longer text loses its end, since exactly length bytes are copied
  // and the next field has to start in its place.
  auto field = [&](const std::string& s, DWORD length, bool right) {
    std::string t = s;
    if (t.size() < length) t = right ? std::string(length - t.size(), ' ') + t : t + std::string(length - t.size(), ' ');
    std::memcpy(at, t.data(), length);
    at += length;
  };
  if (!Descriptor->DateItem.Disable) field(dateText, kDateLength, false);
  if (!Descriptor->TimeItem.Disable) field(timeText, DWORD(std::strlen(Descriptor->TimeItem.Format)), false);
  vlist::CListElem* e;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    // A text may lose its end in the field, but a cut number would read as another value, so
    // numbers are fitted to the width first.
    const std::string text = item->Kind == ikNumeric
                                 ? NumberFieldText(item->ValueToWrite, item->Length, item->Decimals)
                                 : FieldText(item->ValueToWrite, item->Decimals);
    field(text, item->Length, item->Kind == ikNumeric);
  }
  return true;
}

// Flushes the cache run by run, a run being neighbouring entries with the same path. Failed runs
// are gathered and moved back to the front of the block in their old order. The result is true
// even when runs were kept; their failures are in HeldFailures and, in part, in the log.
bool CDBF::WriteRecord(bool force) {
  if (CacheBlock == nullptr || Items.IsEmpty() || CacheCount == 0) return true;
  // With Cache at 10, nine unforced calls return here and the tenth writes all ten entries. When
  // kept entries alone reach that number, the next unforced call tries again at once.
  if (CacheCount < Descriptor->Cache && !force) return true;
  const DWORD recordLength = RecordLength();
  std::vector<std::uint8_t> kept;
  DWORD keptCount = 0;
  bool changed = false;
  // The failures of the runs kept; each is logged unless the flush before
  // kept a run of that file for the same failure.
  std::vector<THeldFailure> failures;
  qk_comp::CQKRed* red = Instrument != nullptr ? Instrument->PRed : nullptr;
  // Copies the entries from first up to, but not including, the second index. With tell false
  // nothing is logged now, yet the failure is still recorded, so GiveUpCache can name it if the
  // records are lost in the end.
  auto keep = [&](DWORD from, DWORD to, const std::string& path, const std::string& failure, bool tell = true) {
    kept.insert(kept.end(), CacheBlock + std::size_t(from) * CacheEntrySize, CacheBlock + std::size_t(to) * CacheEntrySize);
    keptCount += to - from;
    const THeldFailure held{path, failure};
    if (tell && std::find(HeldFailures.begin(), HeldFailures.end(), held) == HeldFailures.end() &&
        std::find(failures.begin(), failures.end(), held) == failures.end())
      LogError(failure.c_str());
    failures.push_back(held);
  };
  // Paths A, A, B, A make three runs, 0-1, 2 and 3, so A is opened twice and its records keep
  // their order.
  for (DWORD first = 0; first < CacheCount;) {
    const std::string path = EntryPath(first);
    DWORD end = first + 1;
    while (end < CacheCount && path == EntryPath(end)) ++end;
    const DWORD count = end - first;
    if (path != CurrentFile) {
      rtbase::StrAssign(kPathHigh, CurrentFile, DWORD(path.size()), path.c_str());
      const std::string name = NameOf(path);
      rtbase::StrAssign(kPathHigh, CurrentFileName, DWORD(name.size()), name.c_str());
      if (Instrument != nullptr) Instrument->InvalidateView();
    }
    if (Descriptor->FileType != ftPermanent) {
      if (!changed) changed = CorrectHistory(DWORD(path.size()), path.c_str());
    } else {
      changed = false;
    }
    const std::string dir = DirOf(path);
    if (!dir.empty()) {
      DWORD error = 0;
      char message[256] = {};
      // A failure here is not looked at: without the directory, the open below fails and reports
      // it.
      qk_file::MakeDirectories(DWORD(dir.size()), dir.c_str(), error, sizeof message - 1, message);
    }
    bool created = false;
    DWORD openError = 0;
    // Normal flushes pass a wait of 0 and so make one try without a pause.
    rtbase::HFILE h = OpenForAppend(red, path, FinalFlush ? kStopBusyWaitMs : 0, created, openError);
    // A file left empty by a writer that ended before its header gets one.
    if (h != rtbase::INVALID_FILE && (created || rtbase::FileSize(h) == 0)) {
      if (WriteNewHeader(h)) {
        changed = true;
      } else {
        // The error is read before the file is closed and deleted, as those calls can replace it.
        const DWORD error = rtbase::FileLastError();
        rtbase::FileClose(h);
        // Only a file this flush made itself is taken away again.
        if (created) rtbase::FileDelete(DWORD(path.size()), path.c_str());
        h = rtbase::INVALID_FILE;
        openError = error;
      }
    }
    if (h == rtbase::INVALID_FILE) {
      const std::string failure =
          std::string(openError == w32::ERROR_SHARING_VIOLATION ? qk_odbc_::_CantOpenFile : qk_odbc_::_CantCreateFile) +
          " " + rtbase::PathForMessage(DWORD(path.size()), path.c_str());
      // A file another application holds is written at the next flush: a
      // line is told only when the records are given up.
      keep(first, end, path, failure, openError != w32::ERROR_SHARING_VIOLATION);
      first = end;
      continue;
    }
    // A file of another layout (an application that gained an item, a
    // file of another program in the archive's place) is left as it is:
    // its records stay where its readers find them, these are kept.
    const DWORD size = rtbase::FileSize(h);
    std::uint8_t fileHeader[utilkit::kDbfHeaderSize] = {};
    std::vector<std::uint8_t> descriptors;
    if (size == rtbase::kFileSizeFailed || !FileHasLayout(h, size, fileHeader, descriptors)) {
      rtbase::FileClose(h);
      keep(first, end, path,
           std::string(qk_odbc_::_IncompatibleStructure) + " " + rtbase::PathForMessage(DWORD(path.size()), path.c_str()));
      first = end;
      continue;
    }
    std::vector<std::uint8_t> block;
    // One byte more than the records, for the end mark that follows them.
    block.reserve(std::size_t(count) * recordLength + 1);
    for (DWORD i = first; i < end; ++i) {
      const std::uint8_t* rec = CacheBlock + std::size_t(i) * CacheEntrySize + kEntryHead;
      block.insert(block.end(), rec, rec + recordLength);
    }
    // Records and mark go out in a single write, so after success the file ends with the mark
    // again.
    block.push_back(utilkit::kDbfFileEnd);
    // The records go over the end mark, or after the last record of a
    // file written without one.
    std::uint8_t lastByte = 0;
    const bool endMark = rtbase::FileSeek(h, size - 1) == size - 1 && rtbase::FileRead(h, 1, &lastByte, 1) == 1 &&
                         lastByte == utilkit::kDbfFileEnd;
    // A file of 184 bytes that ends with the mark is written from 183 on, over the mark; without a
    // mark it is written from 184 on.
    const DWORD at = endMark ? size - 1 : size;
    const bool ok = rtbase::FileSeek(h, at) == at &&
                    rtbase::FileWrite(h, DWORD(block.size()), block.data(), DWORD(block.size()));
    if (!ok) {
      const DWORD error = rtbase::FileLastError();
      // The file as it was: the tail cut, its last byte where it stood.
      rtbase::FileSeek(h, at);
      rtbase::FileTruncate(h);
      if (endMark) rtbase::FileWrite(h, 1, &lastByte, 1);
      rtbase::FileClose(h);
      char reason[256] = {};
      utilkit::GetSystemErrorText(error, sizeof reason - 1, reason);
      keep(first, end, path,
           std::string(qk_odbc_::_CantWriteFile) + " " +
               rtbase::PathForMessage(DWORD(path.size()), path.c_str()) + " (" + reason + ")");
      first = end;
      continue;
    }
    std::uint8_t countBytes[4] = {};
    // The count is raised after the records are in the file, so a reader that goes by it does not
    // reach a record still to be written. It is read from the file and not remembered, as others
    // may have appended too: F4 01 00 00 is 500, and 12 more give 00 02 00 00.
    rtbase::FileSeek(h, utilkit::kDbfOffsetRecords);
    if (rtbase::FileRead(h, 4, countBytes, 4) == 4) {
      std::uint32_t records = std::uint32_t(countBytes[0]) | std::uint32_t(countBytes[1]) << 8 |
                              std::uint32_t(countBytes[2]) << 16 | std::uint32_t(countBytes[3]) << 24;
      records += count;
      for (int i = 0; i < 4; ++i) countBytes[i] = std::uint8_t(records >> (8 * i));
      rtbase::FileSeek(h, utilkit::kDbfOffsetRecords);
      rtbase::FileWrite(h, 4, countBytes, 4);
    }
    const std::uint8_t* last = CacheBlock + std::size_t(end - 1) * CacheEntrySize;
    std::uint8_t update[3];
    // The update date comes from the numbers GetDate gave for the last record of the run, not from
    // the clock at the time of the flush.
    utilkit::WriteDbfUpdate(Get32(last), Get32(last + 4), Get32(last + 8), update);
    rtbase::FileSeek(h, utilkit::kDbfOffsetUpdate);
    rtbase::FileWrite(h, 3, update, 3);
    rtbase::FileClose(h);
    first = end;
  }
  // The kept entries are copies taken from this block, so they fit, and they were collected apart
  // so that no entry is overwritten while the loop still needs it.
  if (!kept.empty()) std::memcpy(CacheBlock, kept.data(), kept.size());
  CacheCount = keptCount;
  // Just the failures of this flush are remembered. A failure that stops and comes back later is
  // therefore logged again.
  HeldFailures.swap(failures);
  // Files made or changed by the flush lead to one refresh after the loop, not one for each run.
  if (changed) {
    if (Instrument != nullptr) Instrument->InvalidateView();
    UpdateFileBox();
  }
  return true;
}

// Opens the file at path, or makes it where none exists, and sets created so that the caller knows
// a header is due. A sharing violation is tried again until waitMs has passed; other errors end
// the call at once. With 200 and a pause of 5 there are 41 tries with 40 pauses between them.
rtbase::HFILE CDBF::OpenForAppend(FIOR::CRed2A* red, const std::string& path, DWORD waitMs, bool& created,
                                  DWORD& error) {
  const DWORD n = DWORD(path.size());
  created = false;
  for (DWORD waited = 0;; waited += kBusyPauseMs) {
    rtbase::HFILE h = red != nullptr ? red->OpenLocated(n, path.c_str(), kShareRead)
                                     : rtbase::FileOpen(n, path.c_str(), kShareRead);
    if (h != rtbase::INVALID_FILE) return h;
    error = rtbase::FileLastError();
    if (error == w32::ERROR_FILE_NOT_FOUND) {
      // Made only where no file is: a file that another application made
      // in the meantime is opened, never replaced.
      h = red != nullptr ? red->CreateNew(n, path.c_str(), kShareRead) : rtbase::FileCreateNew(n, path.c_str(), kShareRead);
      if (h != rtbase::INVALID_FILE) {
        created = true;
        return h;
      }
      error = rtbase::FileLastError();
      if (error != w32::ERROR_FILE_EXISTS && error != w32::ERROR_SHARING_VIOLATION) return rtbase::INVALID_FILE;
      // Another application made the file between the open and the create. Treated as busy, it is
      // opened in the next round; without waiting time the caller keeps its records.
      error = w32::ERROR_SHARING_VIOLATION;
    } else if (error != w32::ERROR_SHARING_VIOLATION) {
      return rtbase::INVALID_FILE;
    }
    // Another application appends to the file: its flush is short.
    if (waited >= waitMs) return rtbase::INVALID_FILE;
    w32::Sleep(kBusyPauseMs);
  }
}

// Compares the header and the field descriptors of an open file with the layout of
// CreateStructure. The caller gets the raw header and descriptors back, which PrepareForRead keeps
// for reading. The file position is moved, so callers have to seek before they read or write on.
bool CDBF::FileHasLayout(rtbase::HFILE h, DWORD size, std::uint8_t* header,
                         std::vector<std::uint8_t>& descriptors) const {
  descriptors.clear();
  if (rtbase::FileSeek(h, 0) != 0 ||
      rtbase::FileRead(h, utilkit::kDbfHeaderSize, header, utilkit::kDbfHeaderSize) != utilkit::kDbfHeaderSize)
    return false;
  utilkit::TDbfHeader got;
  utilkit::ReadDbfHeader(header, got);
  // Every length and the count against the file before anything is read.
  DWORD fields = 0;
  // The field count has to be accepted here before it sizes the buffer below, and it has to equal
  // FieldCount, as the loop compares both sets by index.
  if (!utilkit::CheckDbfHeader(got, size, kMaxFields, fields) || fields != FieldCount ||
      got.HeaderLength != HeaderLength() || got.RecordLength != RecordLength())
    return false;
  descriptors.resize(std::size_t(fields) * utilkit::kDbfFieldSize);
  if (fields > 0 && rtbase::FileRead(h, DWORD(descriptors.size()), descriptors.data(), DWORD(descriptors.size())) !=
                        descriptors.size())
    return false;
  std::vector<std::uint8_t> expected(std::size_t(FieldCount) * utilkit::kDbfFieldSize);
  BuildFields(expected.data());
  for (DWORD i = 0; i < fields; ++i) {
    utilkit::TDbfField file, want;
    utilkit::ReadDbfField(descriptors.data() + i * utilkit::kDbfFieldSize, file);
    utilkit::ReadDbfField(expected.data() + i * utilkit::kDbfFieldSize, want);
    char name[utilkit::kDbfFieldNameSize] = {};
    std::memcpy(name, file.Name, sizeof name);
    // The name is trimmed in a copy, so a file that pads its names with blanks still matches,
    // while descriptors keeps the bytes as they are in the file.
    rtbase::StrTrim(sizeof name - 1, name);
    if (std::strcmp(name, want.Name) != 0 || file.Type != want.Type || file.Length != want.Length ||
        file.Decimals != want.Decimals)
      return false;
  }
  return true;
}

bool CDBF::WriteNewHeader(rtbase::HFILE h) {
  // One byte beyond the header, because an empty table already ends with the file end mark.
  std::vector<std::uint8_t> head(HeaderLength() + 1, 0);
  std::memcpy(head.data(), Header, utilkit::kDbfHeaderSize);
  // Byte 0, the version, stays as it is. WriteRecord fills in the date and the count after its
  // first append.
  std::memset(head.data() + 1, 0, 7);  // no update date, no records
  BuildFields(head.data() + utilkit::kDbfHeaderSize);
  // With a header length of 129, the three descriptors take bytes 32 to 127, the header end is
  // byte 128 and the file end mark is byte 129.
  head[HeaderLength() - 1] = utilkit::kDbfHeaderEnd;
  head[HeaderLength()] = utilkit::kDbfFileEnd;
  return rtbase::FileSeek(h, 0) == 0 && rtbase::FileWrite(h, DWORD(head.size()), head.data(), DWORD(head.size()));
}

// Points into the cache block, so it holds just until the block grows or its entries are moved.
// The loops that go through runs copy it to a string first.
const char* CDBF::EntryPath(DWORD i) const {
  return reinterpret_cast<const char*>(CacheBlock + std::size_t(i) * CacheEntrySize + 4 * kEntryNumbers);
}

// Reports each run left in the cache as lost, with the distinct failures held for its path and the
// number of records. A busy file, about which keep stayed silent, is named here for the first
// time.
void CDBF::GiveUpCache() {
  for (DWORD first = 0; first < CacheCount;) {
    const std::string path = EntryPath(first);
    DWORD end = first + 1;
    while (end < CacheCount && path == EntryPath(end)) ++end;
    std::vector<std::string> details;
    for (const THeldFailure& f : HeldFailures)
      if (f.Path == path && std::find(details.begin(), details.end(), f.Failure) == details.end())
        details.push_back(f.Failure);
    details.push_back(LostCountText(end - first));
    LogLoss(rtbase::PathForMessage(DWORD(path.size()), path.c_str()), details);
    first = end;
  }
  // Just the count is reset; Done frees the block.
  CacheCount = 0;
}

// Ends an earlier read, opens the file and accepts it only with the layout of this engine, since
// ReadRecordFromFile cuts records by the current items. On success the handle and two buffers stay
// allocated until FinishRead.
bool CDBF::PrepareForRead(DWORD fileHigh, const char* file) {
  FinishRead();
  CurrentRecord = 0;
  ReadHandle = rtbase::FileOpenRead(fileHigh, file, kShareAll);
  if (ReadHandle == rtbase::INVALID_FILE) {
    SetError(qk_odbc_::_CantOpenFile, " ", Text(fileHigh, file).c_str());
    return false;
  }
  // The handle is closed and reset, so that NeedOpen refuses later reads of this file.
  auto refuse = [&] {
    rtbase::FileClose(ReadHandle);
    ReadHandle = rtbase::INVALID_FILE;
    SetError(qk_odbc_::_IncompatibleStructure);
    return false;
  };
  const DWORD size = rtbase::FileSize(ReadHandle);
  std::vector<std::uint8_t> descriptors;
  if (size == rtbase::kFileSizeFailed || !FileHasLayout(ReadHandle, size, ReadHeader, descriptors)) return refuse();
  const DWORD fields = FieldCount;
  void* p = nullptr;
  rtbase::StorageAllocate(p, std::size_t(fields) * utilkit::kDbfFieldSize);
  ReadFields = static_cast<std::uint8_t*>(p);
  std::memcpy(ReadFields, descriptors.data(), descriptors.size());
  ReadFieldCount = fields;
  rtbase::StorageAllocate(p, RecordLength());
  ReadRecord = static_cast<std::uint8_t*>(p);
  // 0 stands before the first record, so ReadNextRecord right after this call reads record 1.
  CurrentRecord = 0;
  return true;
}

// Gate of the read calls: it sets an error text when no file is open, whereas a step past the
// first or last record gives false without one.
bool CDBF::NeedOpen() {
  if (ReadHandle != rtbase::INVALID_FILE) return true;
  SetError(qk_odbc_::_NotPreparedForRead);
  return false;
}

bool CDBF::ReadRecordAt(DWORD number) {
  // The position moves before the read, so after a failed read it is still on the requested
  // record.
  CurrentRecord = number;
  return ReadRecordFromFile();
}

bool CDBF::ReadFirstRecord() {
  if (!NeedOpen()) return false;
  // The count is the one in the header read by PrepareForRead. Records appended since then are out
  // of reach until the file is prepared again.
  return Get32(ReadHeader + 4) >= 1 && ReadRecordAt(1);
}

bool CDBF::ReadPrevRecord() {
  if (!NeedOpen()) return false;
  return CurrentRecord > 1 && ReadRecordAt(CurrentRecord - 1);
}

bool CDBF::ReadNextRecord() {
  if (!NeedOpen()) return false;
  return CurrentRecord < Get32(ReadHeader + 4) && ReadRecordAt(CurrentRecord + 1);
}

bool CDBF::ReadLastRecord() {
  if (!NeedOpen()) return false;
  const DWORD n = Get32(ReadHeader + 4);
  return n > 0 && ReadRecordAt(n);
}

bool CDBF::ReadRecordNumber(DWORD number) {
  if (!NeedOpen()) return false;
  // Records count from 1, so 0 is refused here; in ReadRecordFromFile, number - 1 would wrap.
  return number >= 1 && number <= Get32(ReadHeader + 4) && ReadRecordAt(number);
}

bool CDBF::ReadRecordsCount(DWORD& count) {
  if (ReadHandle == rtbase::INVALID_FILE) {
    count = 0;
    return false;
  }
  count = Get32(ReadHeader + 4);
  return true;
}

bool CDBF::ReadRecordFromFile() {
  if (!NeedOpen()) return false;
  const DWORD recordLength = RecordLength();
  const DWORD headerLength = DWORD(ReadHeader[8]) | DWORD(ReadHeader[9]) << 8;
  // Record 3 of a file with a header of 129 and records of 27 bytes starts at 129 + 2 * 27 = 183.
  const DWORD at = headerLength + (CurrentRecord - 1) * recordLength;
  if (rtbase::FileSeek(ReadHandle, at) != at ||
      rtbase::FileRead(ReadHandle, recordLength, ReadRecord, recordLength) != recordLength)
    return false;
  // The + 1 steps over the deletion mark to the first field.
  const char* p = reinterpret_cast<const char*>(ReadRecord) + 1;
  // Each call moves p on, so the fields have to be taken in the order in which BuildFields lists
  // them.
  auto take = [&](DWORD n) {
    std::string s(p, n);
    p += n;
    return s;
  };
  auto setString = [](qk_def::TValue& v, const std::string& s) {
    qk_def::SetValueString(&v, DWORD(s.size()), s.c_str());
  };
  auto dateText = [&](const std::string& s, const char* format) {
    const qk_ardt::TDate day = qk_ardt::DateStringToDate(7, "yyyymmdd", DWORD(s.size() - 1), s.c_str());
    char buf[kFormatHigh + 1] = {};
    // buf first holds the format and then receives the finished text, so the descriptor's own
    // format is left alone.
    rtbase::StrCopyCut(buf, format, kFormatHigh);
    qk_ardt::DateToDateString(kFormatHigh, buf, day);
    return std::string(buf);
  };
  TDateTimeItem& date = Descriptor->DateItem;
  TDateTimeItem& time = Descriptor->TimeItem;
  if (!date.Disable) setString(date.ValueRead, dateText(take(kDateLength), date.Format));
  if (!time.Disable) setString(time.ValueRead, take(DWORD(std::strlen(time.Format))));
  vlist::CListElem* e;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    // Taken for every kind, also for a memo that sets no value below, as the next field would
    // otherwise start at the wrong byte.
    std::string s = take(item->Length);
    switch (item->Kind) {
      case ikNumeric: {
        char buf[32] = {};
        std::strncpy(buf, s.c_str(), sizeof buf - 1);
        rtbase::StrTrim(sizeof buf - 1, buf);
        bool ok2 = true;
        const DWORD n = DWORD(std::strlen(buf));
        // A blank field gives 0.0, and that includes the blanks NumberFieldText writes for a
        // number that did not fit.
        qk_def::SetValueLongReal(&item->ValueRead, n ? rtbase::StrToReal(n - 1, buf, ok2) : 0.0);
        break;
      }
      // The test against 0 is needed because strchr also finds the closing zero of its string and
      // would make a zero byte count as true.
      case ikLogical: qk_def::SetValueBoolean(&item->ValueRead, std::strchr("TtYy", s[0]) != nullptr && s[0] != 0); break;
      case ikDate: setString(item->ValueRead, dateText(s, date.Format)); break;
      case ikCharacter: setString(item->ValueRead, s); break;
      default: break;
    }
  }
  return true;
}

// Can be called at any time and more than once, as handle and pointers are reset after being
// released; PrepareForRead relies on this.
bool CDBF::FinishRead() {
  if (ReadHandle != rtbase::INVALID_FILE) rtbase::FileClose(ReadHandle);
  ReadHandle = rtbase::INVALID_FILE;
  void* p = ReadFields;
  if (p != nullptr) rtbase::StorageFree(p);
  p = ReadRecord;
  if (p != nullptr) rtbase::StorageFree(p);
  ReadFields = nullptr;
  ReadRecord = nullptr;
  ReadFieldCount = 0;
  CurrentRecord = 0;
  return true;
}

// Walks through the whole directory of the archive and filters the names itself, since some rules
// in passes go beyond one wildcard mask. The build record carries state from BeginFileList through
// the additions to EndFileList, so the three have to stay in this order.
void CDBF::CreateFileList(vlist::CBList& list) {
  TFileListBuild build;
  BeginFileList(list, build);
  char mask[kPathHigh + 1] = {};
  CreatePathMask(kPathHigh, mask);
  const std::string dir = DirOf(mask), pattern = NameOf(mask);
  const bool permanent = Descriptor->FileType == ftPermanent;
  const bool wildDigits = permanent && pattern.find('?') != std::string::npos;
  std::string longer = pattern;
  if (Descriptor->NameType == ntNewCode && !permanent) longer.insert(std::min<std::size_t>(longer.size(), 3), "?");
  auto passes = [&](const std::string& name) {
    if (!wildDigits) {
      // From the second character on, the stem has to be hexadecimal: A0C1F passes, A0G1 does not,
      // even where the mask alone would accept it.
      if (Descriptor->NameType == ntOldCode) {
        char stem[kPathHigh + 1] = {};
        rtbase::StrAssign(kPathHigh, stem, DWORD(name.size()), name.c_str());
        rtbase::PathRemoveExt(kPathHigh, stem);
        for (std::size_t i = 1; stem[i] != 0; ++i)
          if (!std::isxdigit(static_cast<unsigned char>(stem[i]))) return false;
      }
      const DWORD n = DWORD(name.size() - 1);
      return rtbase::StrMatch(n, name.c_str(), DWORD(pattern.size() - 1), pattern.c_str()) ||
             (longer != pattern && rtbase::StrMatch(n, name.c_str(), DWORD(longer.size() - 1), longer.c_str()));
    }
    // The backward walk below pairs each name character with one pattern character, so a longer
    // name could not pass it and is left to the plain match.
    if (name.size() > pattern.size())
      return rtbase::StrMatch(DWORD(name.size() - 1), name.c_str(), DWORD(pattern.size() - 1), pattern.c_str());
    if (std::none_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    std::size_t i = name.size(), j = pattern.size();
    bool digits = false;
    while (i > 0 && j > 0) {
      const char c = up(name[i - 1]);
      if (c >= '0' && c <= '9') {
        if (pattern[j - 1] != '?' && up(pattern[j - 1]) != c) return false;
        digits = true;
        --i, --j;
        continue;
      }
      if (digits)
        while (j > 0 && pattern[j - 1] == '?') --j;
      if (j == 0 || up(pattern[j - 1]) != c) return false;
      --i, --j;
    }
    return i == 0 && j == 0;
  };
  char all[kPathHigh + 1] = {};
  rtbase::RedJoinPath(kPathHigh, all, DWORD(dir.size()), dir.c_str(), 0, "*");
  rtbase::TFindRec rec{};
  for (bool ok = rtbase::FindFirst(kPathHigh, all, kSearchAttributes, rec); ok; ok = rtbase::FindNext(rec)) {
    if (rec.data.dwFileAttributes & rtbase::FILE_ATTR_DIRECTORY) continue;
    const std::string name = rec.data.cFileName;
    // The error file is listed even when its name does not fit the mask; Upper makes the
    // comparison ignore case.
    if (Upper(name) != build.ErrorName && !passes(name)) continue;
    char path[kPathHigh + 1] = {};
    rtbase::RedJoinPath(kPathHigh, path, DWORD(dir.size()), dir.c_str(), DWORD(name.size() - 1), name.c_str());
    AddToFileList(list, build, name, path);
  }
  rtbase::FindClose(rec);
  EndFileList(list, build);
}

}  // namespace qk_odbc
