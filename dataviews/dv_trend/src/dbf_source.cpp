// The dBase archive file source: the header and field descriptors read
// through utilkit's dBase layout, the time mask analysis, a window of
// records held in memory (at most 64 KB, at least eight records) and the
// reads of the current record.
//
// A header whose header length is below 33, whose record length is 0 or
// too short for its fields, or a file shorter than its header is refused
// as a bad file; the record count is limited to the whole records the file
// holds, so a file being appended to or cut short reads what it has.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dv_trend/sources.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "rtbase/str.h"
#include "utilkit/dbf.h"
#include "utilkit/storage_new.h"
#include "views/vdate.h"
#include "w32/file.h"

namespace dv_trend {

namespace {

constexpr DWORD kWindowBytes = 65536;
constexpr DWORD kMinWindowRecords = 8;
// Limits the numbers that Decimal builds, which keeps its multiplication far from overflowing.
constexpr std::int32_t kMaxPart = 99999;

// Copies at most high characters and always adds the zero, so out needs high + 1 bytes. A null out
// is accepted and text must not be null.
void PutText(const char* text, DWORD high, char* out) {
  if (out == nullptr) return;
  const std::size_t n = std::min<std::size_t>(std::strlen(text), high);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// Sharing for writing lets another program keep the archive open and go on appending while the
// viewer reads it.
w32::HANDLE OpenShared(const char* path) {
  return w32::CreateFileA(path, w32::GENERIC_READ, w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE, nullptr,
                          w32::OPEN_EXISTING, 0, nullptr);
}

std::uint64_t FileSize(w32::HANDLE h) {
  w32::DWORD high = 0;
  const w32::DWORD low = w32::GetFileSize(h, &high);
  // The two halves are joined in 64 bits, so sizes of 4 GB and more are kept: high 1 and low 0
  // give 4294967296.
  return (std::uint64_t(high) << 32) | low;
}

// Returns true for a short read as well, with got holding the bytes really read. A caller that
// needs a complete structure must compare got with its size.
bool ReadAt(w32::HANDLE h, std::uint64_t offset, void* data, DWORD size, DWORD& got) {
  got = 0;
  w32::LONG hi = w32::LONG(offset >> 32);
  // INVALID_SET_FILE_POINTER can also be the low half of a valid position. Only the error code
  // tells a failure from such a position.
  if (w32::SetFilePointer(h, w32::LONG(offset & 0xFFFFFFFFu), &hi, w32::FILE_BEGIN) == w32::INVALID_SET_FILE_POINTER &&
      w32::GetLastError() != 0)
    return false;
  w32::DWORD read = 0;
  if (!w32::ReadFile(h, data, size, &read, nullptr)) return false;
  got = read;
  return true;
}

// The record count the file can hold: the header's, limited to the whole
// records after the header.
DWORD WholeRecords(const utilkit::TDbfHeader& h, std::uint64_t size) {
  // Both tests protect the line below: the first from dividing by zero, the second from an
  // unsigned difference that wraps round. With a header of 97 bytes, records of 20 and a file of
  // 150, (150 - 97) / 20 gives 2 whole records, even if the header claims 5.
  if (h.RecordLength == 0 || size < h.HeaderLength) return 0;
  const std::uint64_t whole = (size - h.HeaderLength) / h.RecordLength;
  return DWORD(std::min<std::uint64_t>(h.RecordCount, whole));
}

// Reads digits up to the first other character, and gives 0 if there are none. A sign is accepted
// only when isSigned is set.
std::int32_t Decimal(const char* s, std::size_t n, bool isSigned) {
  std::size_t i = 0;
  bool negative = false;
  if (isSigned && i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // Digits beyond what a date or time part can hold stop counting.
  std::int32_t v = 0;
  // A digit is added only while v is at most 9999, so the result never passes 99999. "1234567"
  // gives 12345, and the later digits are stepped over.
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
    if (v <= kMaxPart / 10) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

}  // namespace

// The length is stored low byte first: bytes 0x41 and 0x01 give 0x0141, which is 321. It is read
// from the raw header kept since Open, so it is 0 once Close has cleared that.
DWORD CDBFFileListElem::HeaderLength() const {
  return DWORD(header[utilkit::kDbfOffsetHeaderLength]) | DWORD(header[utilkit::kDbfOffsetHeaderLength + 1]) << 8;
}
DWORD CDBFFileListElem::RecordLength() const {
  return DWORD(header[utilkit::kDbfOffsetRecordLength]) | DWORD(header[utilkit::kDbfOffsetRecordLength + 1]) << 8;
}

void CDBFFileListElem::Done() {}

bool CDBFFileListElem::IsOpen() { return handle != w32::INVALID_HANDLE_VALUE; }

// Opens the file, works out the time mask, reads the columns, binds the series and sets up the
// record window, in that order. If the file is already open, only the series are bound again. The
// viewer may be null, in which case there is no mask, no date or time column and no series.
bool CDBFFileListElem::Open(CTrendViewer* viewer, CODBC*, DWORD errorHigh, char* error) {
  if (IsOpen()) {
    BindSeries(viewer);
    return true;
  }
  // Used once the handle is open: Close undoes whatever the steps so far have set up. The message
  // is written first.
  auto fail = [&](const char* text) {
    PutText(text, errorHigh, error);
    Close(viewer);
    return false;
  };
  handle = OpenShared(path);
  if (handle == w32::INVALID_HANDLE_VALUE) {
    PutText(dv_trend_::_CantOpenFile, errorHigh, error);
    return false;
  }
  const std::uint64_t size = FileSize(handle);
  if (size == 0) return fail(dv_trend_::_InvalidFile);

  // The time mask: separators, the evening addend and the items.
  std::memset(timeMask, 0, sizeof timeMask);
  if (viewer != nullptr) rtbase::StrCopyCut(timeMask, viewer->timeMask, sizeof viewer->timeMask);
  hourItem = minuteItem = secondItem = -1;
  hourAddend = 0;
  std::memset(separators, 0, sizeof separators);
  std::size_t ns = 0;
  for (const char* p = timeMask; *p; ++p) {
    const char c = char(std::toupper(static_cast<unsigned char>(*p)));
    // A T in the mask, of either case, is neither an item nor a separator. It sets the 12 that
    // ReadTime adds to the hour.
    if (c == 'T') hourAddend = 12;
    // Every character other than H, M, S and T separates items. The test on ns keeps the last byte
    // zero, because the array is searched as a string.
    if (c != 'H' && c != 'M' && c != 'S' && c != 'T' && ns + 1 < sizeof separators) separators[ns++] = *p;
  }
  {
    // Finds the position of each part from the first letter of its item. "hh:mm:ss" gives hour 0,
    // minute 1 and second 2. "mm:ss" gives minute 0 and second 1, and the hour stays -1, which
    // ReadTime takes as missing.
    int item = 0;
    bool inItem = false;
    for (const char* p = timeMask; *p && item < 3; ++p) {
      const bool sep = std::strchr(separators, *p) != nullptr;
      if (sep) {
        if (inItem) ++item;
        inItem = false;
        continue;
      }
      if (!inItem) {
        const char c = char(std::toupper(static_cast<unsigned char>(*p)));
        if (c == 'H') hourItem = item;
        if (c == 'M') minuteItem = item;
        if (c == 'S') secondItem = item;
      }
      inItem = true;
    }
  }

  // The header and the field descriptors.
  DWORD got = 0;
  // The raw bytes stay in the member, because HeaderLength and RecordLength decode them again for
  // every later access to a record.
  if (!ReadAt(handle, 0, header, sizeof header, got) || got != sizeof header) return fail(dv_trend_::_InvalidFile);
  utilkit::TDbfHeader h;
  utilkit::ReadDbfHeader(header, h);
  if (h.HeaderLength < utilkit::DbfHeaderLength(0) || h.RecordLength == 0 || size < h.HeaderLength)
    return fail(dv_trend_::_InvalidFile);
  // What remains after the fixed part and the end mark is the field descriptors. A header length
  // of 97 gives (97 - 33) / 32 = 2 fields.
  const DWORD fieldCount = (h.HeaderLength - utilkit::DbfHeaderLength(0)) / DWORD(utilkit::kDbfFieldSize);
  // Byte 0 of a dBase record is the deletion mark, so the first field starts at 1. Two fields of
  // lengths 8 and 10 get the offsets 1 and 9, and offset ends at 19.
  std::int32_t offset = 1;
  for (DWORD i = 0; i < fieldCount; ++i) {
    std::uint8_t raw[utilkit::kDbfFieldSize];
    if (!ReadAt(handle, utilkit::kDbfHeaderSize + std::uint64_t(i) * utilkit::kDbfFieldSize, raw, sizeof raw, got) ||
        got != sizeof raw)
      return fail(dv_trend_::_InvalidFile);
    utilkit::TDbfField f;
    utilkit::ReadDbfField(raw, f);
    std::int32_t kind = itNone;
    switch (f.Type) {
      case 'C': kind = itCharacter; break;
      case 'D': kind = itDate; break;
      case 'L': kind = itLogical; break;
      case 'M': kind = itMemo; break;
      case 'N': kind = itNumeric; break;
      // One field of an unknown type refuses the whole file.
      default: return fail(dv_trend_::_UnknownItemType);
    }
    auto* c = utilkit::StorageNew<CColumnListElem>();
    std::strncpy(c->name, f.Name, kColumnNameHigh);
    c->kind = kind;
    c->length = f.Length;
    c->decimals = f.Decimals;
    c->recordOffset = offset;
    offset += f.Length;
    columns.Append(c);
    if (viewer != nullptr) {
      // The name must match exactly, case included, and the column must be of the right type:
      // character for the time, date for the date. Without a match the offset is not set here, and
      // HasTime or HasDate tests it for being negative.
      if (kind == itCharacter && std::strcmp(c->name, viewer->timeItem) == 0) timeOffset = c->recordOffset;
      if (kind == itDate && std::strcmp(c->name, viewer->dateItem) == 0) dateOffset = c->recordOffset;
    }
  }
  // After the loop, offset is the length that all fields need, deletion mark included. This check
  // is what keeps the offsets of the columns inside the record.
  if (DWORD(offset) > h.RecordLength) return fail(dv_trend_::_InvalidFile);
  // The count is taken at opening and kept until Close, so records appended in between are not
  // seen.
  recordTotal_ = WholeRecords(h, size);

  // The columns must be complete before binding, since the loop below copies length and offset
  // from the column each series was bound to.
  BindSeries(viewer);
  for (vlist::CListElem* e = viewer ? viewer->series.first : nullptr; e != nullptr; e = e->next) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    if (s->column != nullptr) {
      s->itemLength = s->column->length;
      s->fieldOffset = s->column->recordOffset;
    }
  }

  // The window of records.
  const DWORD len = h.RecordLength;
  // The window holds whole records only. Records of 100 bytes give 655 of them, or 65500 bytes,
  // and fewer if the file is smaller. Records of 10000 bytes would give only 6, so the minimum of
  // 8 applies and the window grows to 80000 bytes.
  if (kWindowBytes / len < kMinWindowRecords)
    bufferSize = kMinWindowRecords * len;
  else
    bufferSize = DWORD(std::min<std::uint64_t>((kWindowBytes / len) * len, std::uint64_t(len) * recordTotal_));
  recordsPerBuffer = bufferSize / len;
  if (bufferSize > 0) buffer = new std::uint8_t[bufferSize]();
  // Record numbers start at 1, so a windowFirst of 0 marks a window with nothing loaded yet.
  windowFirst = windowLast = current = 0;
  ReadRange();
  return true;
}

// Also serves a half finished Open: deleting a null buffer does nothing, and the handle is closed
// only if there is one. Offsets, counts and range go back to their unset values, ready for another
// Open.
void CDBFFileListElem::Close(CTrendViewer* viewer) {
  CFileListElem::Close(viewer);
  delete[] buffer;
  buffer = nullptr;
  bufferSize = recordsPerBuffer = 0;
  current = windowFirst = windowLast = 0;
  if (handle != w32::INVALID_HANDLE_VALUE) w32::CloseHandle(handle);
  handle = w32::INVALID_HANDLE_VALUE;
  std::memset(header, 0, sizeof header);
  recordTotal_ = 0;
  dateOffset = timeOffset = -1;
  firstDate = firstTime = lastDate = lastTime = kNoValue;
}

// Makes record n, counted from 1, the current one. A record inside the window only moves current;
// any other reloads the window. A number outside 1 to recordTotal_ is refused and leaves current
// alone.
bool CDBFFileListElem::GotoRecord(DWORD n) {
  if (!IsOpen() || buffer == nullptr || n < 1 || n > recordTotal_) return false;
  if (windowFirst != 0 && windowFirst <= n && n <= windowLast) {
    current = n;
    return true;
  }
  DWORD start = n;
  // Going forward, the window starts at n unless it would run past the end; then it is set against
  // the end. With 1000 records and 655 per window, asking for 656 loads 346 to 1000. Going back,
  // it starts at n itself: 300 loads 300 to 954.
  if (n >= windowFirst && std::uint64_t(n) + recordsPerBuffer > recordTotal_)
    start = recordTotal_ >= recordsPerBuffer ? recordTotal_ - recordsPerBuffer + 1 : 1;
  DWORD got = 0;
  // The product is formed in 64 bits, so records beyond 4 GB are reached. Record 346 starts 345
  // record lengths after the header.
  if (!ReadAt(handle, HeaderLength() + std::uint64_t(start - 1) * RecordLength(), buffer, bufferSize, got))
    return false;
  windowFirst = start;
  windowLast = start + recordsPerBuffer - 1;
  current = n;
  return true;
}

bool CDBFFileListElem::ReadFirst() { return GotoRecord(1); }
// After Open has cleared current to 0 this would fetch record 1. On the last record, current + 1
// is out of range, so the result is false and current stays.
bool CDBFFileListElem::ReadNext() { return GotoRecord(current + 1); }
bool CDBFFileListElem::ReadLast() { return GotoRecord(recordTotal_); }
bool CDBFFileListElem::HasDate() { return dateOffset >= 0; }
bool CDBFFileListElem::HasTime() { return timeOffset >= 0; }

// For a closed file the header is read through a temporary handle, without changing the element. A
// file that cannot be opened or has too short a header counts as 0 records.
DWORD CDBFFileListElem::RecordCount() {
  if (IsOpen()) return recordTotal_;
  w32::HANDLE h = OpenShared(path);
  if (h == w32::INVALID_HANDLE_VALUE) return 0;
  std::uint8_t raw[utilkit::kDbfHeaderSize];
  DWORD got = 0, count = 0;
  if (ReadAt(h, 0, raw, sizeof raw, got) && got == sizeof raw) {
    utilkit::TDbfHeader hd;
    utilkit::ReadDbfHeader(raw, hd);
    if (hd.HeaderLength >= utilkit::DbfHeaderLength(0)) count = WholeRecords(hd, FileSize(h));
  }
  w32::CloseHandle(h);
  return count;
}

// Points into the window, so the result is good only until the next GotoRecord that reloads or
// until Close. With windowFirst 346 and current 400 it lies 54 record lengths into the buffer.
// Null means there is no current record.
const std::uint8_t* CDBFFileListElem::Record() const {
  if (buffer == nullptr || current < windowFirst || current > windowLast || windowFirst == 0) return nullptr;
  return buffer + std::size_t(current - windowFirst) * RecordLength();
}

void CDBFFileListElem::ReadDate(std::int32_t& date) {
  const std::uint8_t* r = Record();
  if (r == nullptr || dateOffset < 0 || DWORD(dateOffset) + 8 > RecordLength()) {
    date = kNoValue;
    return;
  }
  const char* s = reinterpret_cast<const char*>(r + dateOffset);
  // The field is eight characters, year first: "20240315" gives day 15, month 3, year 2024. The
  // year may carry a sign, so "-044" is read as -44.
  date = vdate::DMYtoDate(Decimal(s + 6, 2, false), Decimal(s + 4, 2, false), Decimal(s, 4, true));
}

void CDBFFileListElem::ReadDateText(DWORD high, char* text) {
  std::int32_t d = kNoValue;
  ReadDate(d);
  std::int32_t day = 0, month = 0, year = 0;
  vdate::DateToDMY(d, day, month, year);
  vdate::DMYtoDateString(day, month, year, high, text);
}

// Gives the trimmed text of the time field and the time worked out from it. Without a record or a
// time column the text is empty and the time 0, whereas ReadDate reports kNoValue.
void CDBFFileListElem::ReadTime(DWORD high, char* text, std::int32_t& time) {
  time = 0;
  if (text != nullptr) text[0] = '\0';
  const std::uint8_t* r = Record();
  if (r == nullptr || timeOffset < 0) return;
  CColumnListElem* field = nullptr;
  // Only the offset of the time column was kept, so the column is looked up again for its length.
  // That length limits how many characters of the mask's length are read.
  for (vlist::CListElem* e = columns.first; e != nullptr; e = e->next)
    if (static_cast<CColumnListElem*>(e)->recordOffset == timeOffset) field = static_cast<CColumnListElem*>(e);
  std::size_t n = std::strlen(timeMask);
  if (field != nullptr) n = std::min<std::size_t>(n, std::size_t(field->length));
  std::string t(reinterpret_cast<const char*>(r + timeOffset), n);
  const std::size_t b = t.find_first_not_of(' ');
  t = b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
  if (text != nullptr) PutText(t.c_str(), high, text);
  std::vector<std::string> items;
  std::string run;
  for (char c : t) {
    // strchr also finds the terminating zero of its string, so a zero byte in the data must be
    // kept from counting as a separator.
    if (std::strchr(separators, c) != nullptr && c != '\0') {
      items.push_back(run);
      run.clear();
    } else {
      run += c;
    }
  }
  // The last item has no separator after it and is added here. "14:05:30" ends up as "14", "05"
  // and "30".
  items.push_back(run);
  // A part that the mask does not name, or that the text does not reach, counts as 0. "14:05"
  // under "hh:mm:ss" gives 0 seconds.
  auto item = [&](std::int32_t i) {
    return i >= 0 && std::size_t(i) < items.size() ? Decimal(items[i].data(), items[i].size(), false) : 0;
  };
  // The addend applies only if the mask has an hour; otherwise a mask with a T but no hour would
  // give 12 hours.
  time = vdate::HMStoTime(item(hourItem) + (hourItem >= 0 ? hourAddend : 0), item(minuteItem), item(secondItem));
}

// Copies the field as it stands in the record, padding blanks included, cut to kFieldTextHigh and
// to high. The text is emptied first, so every early return leaves an empty string.
void CDBFFileListElem::ReadColumn(CColumnListElem* column, DWORD high, char* text) {
  if (text != nullptr) text[0] = '\0';
  const std::uint8_t* r = Record();
  if (r == nullptr || column == nullptr || text == nullptr) return;
  const DWORD len = std::min<DWORD>(DWORD(column->length), kFieldTextHigh);
  if (DWORD(column->recordOffset) + len > RecordLength()) return;
  const DWORD n = std::min(len, high);
  std::memcpy(text, r + column->recordOffset, n);
  text[n] = '\0';
}

void CDBFFileListElem::ReadField(DWORD nameHigh, const char* name, DWORD high, char* text) {
  char key[kColumnNameHigh + 1] = {};
  // nameHigh is the index of the name's last character, hence the + 1. The zeroed array is one
  // byte longer than the limit, so the key is terminated.
  if (name != nullptr) std::strncpy(key, name, std::min<DWORD>(nameHigh + 1, kColumnNameHigh));
  ReadColumn(FindColumn(key), high, text);
}

}  // namespace dv_trend
