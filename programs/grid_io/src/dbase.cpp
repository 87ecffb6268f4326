// dBase III tables: grid_io::CDBFTable, a whole table in memory (header,
// field list, one buffer of records), read from a file and copied into
// the current layer, or built from the current layer and written out. Row
// 0 holds the field names; each record is one row below it.
//
// The byte layout of the header and the field descriptors is utilkit's
// (utilkit/dbf.h). A read takes the records from the header-length field
// and refuses a file whose field widths do not add up to its record
// length; a write gives every record a blank deletion flag and every "C"
// field at least one character.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "dv_grid/areas.h"
#include "rtbase/convert.h"
#include "utilkit/codepages.h"
#include "utilkit/dbf.h"
#include "views/vcore.h"
#include "views/vdate.h"

namespace grid_io {

// Field kinds.
enum : std::uint32_t {
  // The values are positions in kTypeLetters: Read turns a letter into a kind by its index and
  // Image turns it back, so the two lists must keep the same order. "D" stands at index 3, which
  // is fkDate.
  fkCharacter = 0,
  fkNumeric = 1,
  fkLogical = 2,
  fkDate = 3,
  fkMemo = 4,
  fkTime = 5,
  fkPicture = 6,
};

struct TDBFField {
  char name[utilkit::kDbfFieldNameSize] = {};
  std::uint32_t kind = fkCharacter;
  std::uint32_t width = 1;
  std::uint32_t decimals = 0;
  std::uint32_t offset = 1;  // in the record; byte 0 is the deletion flag
};

// GetField and PutField work out addresses from header.RecordLength and the field's offset without
// checking them, so both must be set, and records sized, before either is called. The record
// number has to stay below header.RecordCount.
class CDBFTable {
 public:
  // FALSE for a file that is not a dBase table this reader knows.
  bool Read(const TBytes& file);
  // The header, descriptors, 0x0D, the records and 0x1A.
  TBytes Image() const;
  void Clear() {
    header = utilkit::TDbfHeader{};
    fields.clear();
    records.clear();
  }
  // The record's field text (its width), or blank-pads / cuts text into it.
  std::string GetField(std::uint32_t record, const TDBFField& f) const;
  void PutField(std::uint32_t record, const TDBFField& f, const std::string& text);
  std::uint32_t RecordLength() const { return header.RecordLength; }

  utilkit::TDbfHeader header;
  std::vector<TDBFField> fields;
  // Holds RecordCount times RecordLength bytes with no gaps; record r starts at r * RecordLength
  // with its deletion flag.
  TBytes records;
  bool binaryFields = false;
};

namespace {

// With the field names in row 0, records fill rows 1 to 8191, which makes 8192 rows in all.
constexpr std::uint32_t kMaxRecords = 8191;
// What a 16-bit header length can describe.
constexpr std::uint32_t kMaxFileFields = (0xFFFF - 33) / 32;
// Limits the columns copied into the layer, not the fields parsed. A file may describe up to 2046
// fields, and Read goes through all of them because their widths must add up to the record length.
constexpr std::uint32_t kMaxFields = 256;
constexpr std::uint32_t kNameChars = 10;
// A descriptor stores the width in one byte, so a wider field could not be written by Image.
constexpr std::uint32_t kMaxWidth = 255;
// A numeric field gets 10 characters plus its decimal places, up to 19 in all.
constexpr std::uint32_t kNumberWidth = 10, kNumberWidthLimit = 19;
constexpr std::uint32_t kDateWidth = 8;
// Written to a date field for a cell that is neither a number nor an error. A number outside the
// range of days gives blanks instead.
constexpr char kNoDate[] = "19800101";
// The days a date field holds: 1 January of the year 1 to 31 December 9999.
const double kFirstDay = vdate::DateToJD(1, 1, 1, 0);
const double kLastDay = vdate::DateToJD(9999, 12, 31, 0);
constexpr char kTypeLetters[] = "CNLDMTP";
constexpr std::uint8_t kMemoBit = 0x80, kPictureBit = 0x40;

// Drops blanks and zero bytes from the end, so a field that is all padding comes back empty and
// the import can leave its cell alone.
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}

std::string Trim(std::string s) {
  s = TrimRight(std::move(s));
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Reads exactly n decimal digits starting at position at: for "19991231", at 4 and n 2 give 12. On
// FALSE the value may hold a partial result, so callers use it only after TRUE.
bool Digits(const std::string& s, std::size_t at, std::size_t n, std::int32_t& value) {
  // GetField can return fewer characters than the field is wide, so the length is checked before
  // any character is looked at.
  if (s.size() < at + n) return false;
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// Pads on the left, so "12" in a width of 5 becomes three blanks and "12". Text that does not fit
// becomes all asterisks, because cut digits would read as a different number. The check also keeps
// the subtraction below from wrapping.
std::string RightAligned(const std::string& s, std::uint32_t width) {
  if (s.size() > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

std::string Fixed(double v, std::uint32_t decimals) {
  // The largest double has 309 digits before the point; with a sign, the point and the at most 9
  // decimals that KindFromCell allows, it still fits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", int(decimals), v);
  return buffer;
}

// The range test is written as a negation so that NaN, which fails both comparisons, is also taken
// as an empty date.
std::string DateText(double v) {
  // A value that is no day at all is an empty date.
  if (!(v >= kFirstDay && v <= kLastDay)) return std::string(kDateWidth, ' ');
  std::int32_t d = 0, m = 0, y = 0;
  vdate::DateToDMY(std::int32_t(std::trunc(v + 0.5)), d, m, y);
  char buffer[32];
  // Always eight characters for a year up to 9999: 4 September 476 gives "04760904". The import
  // picks the parts out at positions 0, 4 and 6.
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", int(y % 10000), int(m), int(d));
  return buffer;
}

}  // namespace

// Parses the header, then the descriptors, then copies the records. Each failure after the first
// check clears the table again, so a caller never sees half a field list.
bool CDBFTable::Read(const TBytes& file) {
  Clear();
  if (file.size() < utilkit::kDbfHeaderSize) return false;
  utilkit::ReadDbfHeader(file.data(), header);
  // The count is capped before the header check and before the size of the copy is worked out, so
  // a longer table is read up to its first 8191 records.
  header.RecordCount = std::min(header.RecordCount, kMaxRecords);
  std::uint32_t count = 0;
  if (!utilkit::CheckDbfHeader(header, file.size(), kMaxFileFields, count)) return Clear(), false;
  // Runs along the record as the descriptors are read, starting after the deletion flag. Widths
  // 10, 8 and 1 give offsets 1, 11 and 19 and end at 20, which must equal the record length.
  std::uint32_t offset = 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    utilkit::TDbfField d;
    utilkit::ReadDbfField(file.data() + utilkit::kDbfHeaderSize + i * utilkit::kDbfFieldSize, d);
    // strchr also finds the terminating zero of the list, so a zero type is ruled out first;
    // otherwise it would pass as a kind one past fkPicture.
    const char* letter = d.Type ? std::strchr(kTypeLetters, d.Type) : nullptr;
    if (letter == nullptr) return Clear(), false;
    TDBFField f;
    std::memcpy(f.name, d.Name, sizeof f.name);
    f.kind = std::uint32_t(letter - kTypeLetters);
    f.width = d.Length;
    f.decimals = d.Decimals;
    f.offset = offset;
    offset += f.width;
    if (f.kind == fkMemo) header.Version |= kMemoBit;
    if (f.kind == fkPicture) header.Version |= kPictureBit;
    if (f.kind == fkTime || f.kind == fkPicture || f.kind == fkMemo) binaryFields = true;
    fields.push_back(f);
  }
  // This equality is what keeps each field's bytes inside its record for GetField and PutField.
  if (offset != header.RecordLength) return Clear(), false;
  const std::size_t start = header.HeaderLength;
  const std::size_t bytes = std::size_t(header.RecordCount) * header.RecordLength;
  records.assign(file.begin() + std::ptrdiff_t(start), file.begin() + std::ptrdiff_t(start + bytes));
  return true;
}

// Puts the descriptors where Read looks for them, directly after the fixed header. Nothing is
// recomputed here: the counts and lengths in header must already agree with fields and records.
TBytes CDBFTable::Image() const {
  TBytes out(utilkit::kDbfHeaderSize + fields.size() * utilkit::kDbfFieldSize);
  utilkit::WriteDbfHeader(header, out.data());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    utilkit::TDbfField d;
    std::memcpy(d.Name, fields[i].name, sizeof d.Name);
    d.Type = kTypeLetters[fields[i].kind];
    d.Length = std::uint8_t(fields[i].width);
    d.Decimals = std::uint8_t(fields[i].decimals);
    utilkit::WriteDbfField(d, out.data() + utilkit::kDbfHeaderSize + i * utilkit::kDbfFieldSize);
  }
  out.push_back(utilkit::kDbfHeaderEnd);
  out.insert(out.end(), records.begin(), records.end());
  out.push_back(utilkit::kDbfFileEnd);
  return out;
}

// Cuts the text at the first zero byte, so the result may be shorter than the field: "AB", a zero
// and "xyz" give "AB". Trailing blanks stay for the caller to trim.
std::string CDBFTable::GetField(std::uint32_t record, const TDBFField& f) const {
  const std::size_t at = std::size_t(record) * header.RecordLength + f.offset;
  std::string s(reinterpret_cast<const char*>(records.data() + at), f.width);
  return s.substr(0, ::strnlen(s.c_str(), s.size()));
}

// Writes exactly f.width bytes, which leaves the neighbouring fields untouched. In a width of 5,
// "abc" gets two blanks and "abcdef" loses its "f".
void CDBFTable::PutField(std::uint32_t record, const TDBFField& f, const std::string& text) {
  std::uint8_t* at = records.data() + std::size_t(record) * header.RecordLength + f.offset;
  for (std::uint32_t i = 0; i < f.width; ++i) at[i] = i < text.size() ? std::uint8_t(text[i]) : ' ';
}

// --- Import ---------------------------------------------------------------------------------------

std::uint32_t ImportDBF(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  SetMessage(msgHigh, msg, "");
  TBytes file;
  CDBFTable table;
  {
    // The record count is not known yet, so the progress starts with 0; the block ends it before
    // the code-page question and before the second progress.
    TProgress progress(*view, 0);
    if (!ReadWholeFile(FileName(nameHigh, name), file) || file.empty() || !table.Read(file)) return kFailed;
  }
  std::uint32_t code = kNoConversion;
  if (!AskCodePage(*view, false, code)) return kCancelled;
  // The whole buffer is converted in place, so the field offsets still hold afterwards. It happens
  // before any cell is written, as does the question above, so cancelling leaves the layer as it
  // was.
  if (code != kNoConversion && code != kOwnCodePage && !table.records.empty()) {
    TBusy busy;
    utilkit::ConvertCodePage(table.records.data(), qk::DWORD(table.records.size()), code, kOwnCodePage);
  }
  TCells cells(*view);
  const std::uint32_t columns = std::min<std::uint32_t>(std::uint32_t(table.fields.size()), kMaxFields);
  for (std::uint32_t c = 0; c < columns; ++c)
    if (const std::string n = TrimRight(table.fields[c].name); !n.empty()) cells.Text(0, std::int32_t(c), n.c_str());
  TProgress progress(*view, table.header.RecordCount);
  for (std::uint32_t r = 0; r < table.header.RecordCount; ++r) {
    const std::int32_t row = std::int32_t(r) + 1;
    for (std::uint32_t c = 0; c < columns; ++c) {
      const TDBFField& f = table.fields[c];
      const std::string text = table.GetField(r, f);
      const std::int32_t col = std::int32_t(c);
      switch (f.kind) {
        case fkCharacter: {
          const std::string t = TrimRight(text);
          if (!t.empty()) cells.Text(row, col, t.c_str());
          break;
        }
        case fkNumeric: {
          // Numbers are padded on the left, hence the trim on both sides. The conversion takes the
          // index of the last character, not the length ("12.5" passes 3), so an empty text must
          // not reach it; a blank field is stored as 0.
          const std::string t = Trim(text);
          bool ok = false;
          const double v = t.empty() ? 0 : rtbase::StrToReal(std::uint32_t(t.size()) - 1, t.c_str(), ok);
          cells.Number(row, col, v);
          break;
        }
        // The text is empty when the field's first byte is zero, so that is tested before the
        // first character.
        case fkLogical: cells.Logical(row, col, !text.empty() && text[0] == 'T'); break;
        case fkDate: {
          std::int32_t y, m, d;
          // A blank or damaged date fails the digit test and leaves its cell unwritten; times
          // below are treated the same way.
          if (Digits(text, 0, 4, y) && Digits(text, 4, 2, m) && Digits(text, 6, 2, d))
            cells.Number(row, col, vdate::DateToJD(y, m, d, 0), kDateFormat);
          break;
        }
        case fkTime: {
          std::int32_t h, m, s;
          if (Digits(text, 0, 2, h) && Digits(text, 2, 2, m) && Digits(text, 4, 2, s))
            cells.Number(row, col, gr_dta::HMStoTime(h, m, s), kTimeFormat);
          break;
        }
        default: break;  // memo and picture fields carry no data here
      }
    }
    progress.Set(r);
  }
  return kDone;
}

// --- Export ---------------------------------------------------------------------------------------

namespace {

// The field of a column from one cell's kind.
void KindFromCell(dv_grid::CTableView& view, const gr_dta::TItem& item, TDBFField& f) {
  // ExportDBF calls this first with the header cell and then with the cell under it, so the second
  // call overrides the first where there is a readable data cell.
  const std::uint32_t type = item.type;
  if (type == gr_dta::ctNumber || type == gr_dta::ctFormulaNumber || type == gr_dta::ctArrayNumber) {
    const std::uint32_t format = FormatOf(item);
    if (format < kFirstDateFormat) {
      std::uint32_t places = 0;
      // Without a number list the places stay 0 and the field is 10 wide. Two places give a width
      // of 12.
      if (view.PDTA->numberList) view.PDTA->numberList->GetPrec(format, 0, places);
      f.kind = fkNumeric;
      f.decimals = places;
      f.width = places + kNumberWidth;
      if (f.width > kNumberWidthLimit) {
        // The excess is taken from the decimals, not from the digits before the point: 14 places
        // ask for 24 characters, 5 too many, which leaves a width of 19 with 9 decimals.
        const std::uint32_t over = f.width - kNumberWidthLimit;
        f.width = kNumberWidthLimit;
        f.decimals = f.decimals > over ? f.decimals - over : 0;
      }
    } else if (format < kFirstTimeFormat) {
      f.kind = fkDate;
      f.width = kDateWidth;
    } else {
      f.width = kDateWidth;
    }
  } else if (gr_dta::IsString(type)) {
    f.kind = fkCharacter;
    // An empty text still gets one character, and a long one stops at what the descriptor's length
    // byte can hold. ExportDBF widens the field later from the rest of the column.
    f.width = std::max<std::uint32_t>(1, std::min<std::uint32_t>(kMaxWidth, std::uint32_t(std::strlen(gr_dta::ItemText(item)))));
  } else if (type == gr_dta::ctLogical || type == gr_dta::ctFormulaLogical) {
    f.kind = fkLogical;
    f.width = 1;
  } else {
    f.kind = fkCharacter;
    f.width = 1;
  }
}

// A field's text. An error cell gives its error text to a character field
// and leaves any other field empty; a number too wide for its field is
// written as asterisks and counted in tooWide.
std::string FieldText(dv_grid::CTableView& view, const gr_dta::TItem& item, const TDBFField& f,
                      std::uint32_t& tooWide) {
  char error[dv_grid::kTextHigh + 1];
  // Errors are dealt with before the type is looked at, so that an error cell is never formatted
  // as a number or a date.
  if (dv_grid::CellErrorText(view, item, error)) return f.kind == fkCharacter ? error : std::string(f.width, ' ');
  const std::uint32_t type = item.type;
  const bool number = type == gr_dta::ctNumber || type == gr_dta::ctFormulaNumber || type == gr_dta::ctArrayNumber;
  const auto aligned = [&](const std::string& digits) {
    // Counted here because RightAligned replaces the digits without telling its caller; the total
    // decides between kDone and kIncomplete.
    if (digits.size() > f.width) ++tooWide;
    return RightAligned(digits, f.width);
  };
  const bool text = gr_dta::IsString(type);
  const bool logical = type == gr_dta::ctLogical || type == gr_dta::ctFormulaLogical;
  switch (f.kind) {
    case fkCharacter:
      if (number) return aligned(Fixed(gr_dta::ItemReal(item), 0));
      if (text) {
        const char* t = gr_dta::ItemText(item);
        // A leading apostrophe is left out of the field's text.
        return t[0] == '\'' ? t + 1 : t;
      }
      // One blank is enough for an empty field, since PutField pads the rest.
      return " ";
    case fkNumeric:
      if (number) return aligned(Fixed(gr_dta::ItemReal(item), f.decimals));
      return " ";
    case fkLogical:
      if (logical) return item.value[0] ? "T" : "F";
      // Empty and text cells are written as false, while a number leaves the field blank.
      return number ? " " : "F";
    case fkDate:
      if (number) return DateText(gr_dta::ItemReal(item));
      return kNoDate;
    default: return " ";
  }
}

}  // namespace

std::uint32_t ExportDBF(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  SetMessage(msgHigh, msg, "");
  TCells cells(*view);
  sw_dta::TBakElem saved;
  // Pairs with Pop2 on the early failure and again after the last cell is read; a return added
  // between them has to pop as well.
  cells.table.Push2(saved);
  const std::int32_t lastRow = cells.LastRow();
  std::int32_t headerRow = -1, firstCol = -1, lastCol = -1;
  // The first row with a non-empty cell becomes the header row, and its outermost such cells bound
  // the exported columns. Cells in B3 and D3 give row 2 and columns 1 to 3, so three fields, the
  // one for C being named after its column.
  for (std::int32_t r = 0; r <= lastRow && headerRow < 0; ++r) {
    const std::int32_t last = cells.LastCol(r);
    for (std::int32_t c = 0; c <= last; ++c)
      if (cells.Read(r, c) && cells.table.item.type != gr_dta::ctEmpty) {
        if (firstCol < 0) firstCol = c;
        lastCol = c;
      }
    if (firstCol >= 0) headerRow = r;
  }
  if (headerRow < 0) {
    cells.table.Pop2(saved);
    return kFailed;
  }
  CDBFTable table;
  for (std::int32_t c = firstCol; c <= lastCol; ++c) {
    TDBFField f;
    std::string fieldName;
    if (cells.Read(headerRow, c)) {
      // Only a text cell names a field; a number or an empty cell falls back to the column's
      // letters below.
      if (gr_dta::IsString(cells.table.item.type)) fieldName = Trim(gr_dta::ItemText(cells.table.item));
      KindFromCell(*view, cells.table.item, f);
    }
    if (fieldName.empty()) {
      char letters[3];
      sw_dlg::GetColName(c, letters);
      fieldName = Trim(letters);
    }
    fieldName = fieldName.substr(0, kNameChars);
    // ASCII first, so that the capitals of letters with diacritics come out.
    utilkit::ConvertCodePageStr(std::uint32_t(fieldName.size()) - 1, fieldName.data(), utilkit::cpWin1250,
                                utilkit::cpAscii);
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 may
    // have.
    for (char& ch : fieldName) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // The array starts out zeroed and the name has at most kNameChars characters, so a shorter
    // name stays padded with zeros.
    std::memcpy(f.name, fieldName.data(), fieldName.size());
    if (headerRow < lastRow && cells.Read(headerRow + 1, c)) KindFromCell(*view, cells.table.item, f);
    table.fields.push_back(f);
  }
  // Character fields as wide as the longest text (or error text) of their column.
  for (std::int32_t r = headerRow + 1; r <= lastRow; ++r)
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
      TDBFField& f = table.fields[i];
      if (f.kind != fkCharacter || !cells.Read(r, firstCol + std::int32_t(i))) continue;
      char error[dv_grid::kTextHigh + 1];
      const gr_dta::TItem& item = cells.table.item;
      const char* text = dv_grid::CellErrorText(*view, item, error) ? error
                         : gr_dta::IsString(item.type)               ? gr_dta::ItemText(item)
                                                                     : "";
      f.width = std::max<std::uint32_t>(f.width, std::min<std::uint32_t>(kMaxWidth, std::uint32_t(std::strlen(text))));
    }
  // Offsets can be set only now that the widths are final. Widths 12, 8 and 1 give offsets 1, 13
  // and 21 and a record length of 22.
  std::uint32_t offset = 1;
  for (TDBFField& f : table.fields) {
    f.offset = offset;
    offset += f.width;
  }
  std::int32_t year = 0, month = 0, day = 0, weekDay = 0;
  vcore::GetDate(year, month, day, weekDay);
  table.header.Version = utilkit::kDbfVersion;
  table.header.UpdateYear = std::uint32_t(year);
  table.header.UpdateMonth = std::uint8_t(month);
  table.header.UpdateDay = std::uint8_t(day);
  table.header.RecordCount = std::uint32_t(lastRow - headerRow);
  table.header.HeaderLength = std::uint16_t(utilkit::DbfHeaderLength(std::uint32_t(table.fields.size())));
  // Even 256 fields of 255 characters, with the flag, make 65281, which fits 16 bits.
  table.header.RecordLength = std::uint16_t(offset);
  // The fill also sets the deletion flags: PutField starts at offset 1 or later and never touches
  // a record's first byte.
  table.records.assign(std::size_t(table.header.RecordCount) * offset, utilkit::kDbfLiveRecord);
  std::uint32_t tooWide = 0;
  {
    TProgress progress(*view, table.header.RecordCount);
    for (std::uint32_t rec = 0; rec < table.header.RecordCount; ++rec) {
      const std::int32_t r = headerRow + 1 + std::int32_t(rec);
      for (std::size_t i = 0; i < table.fields.size(); ++i) {
        // Stands in for a cell that cannot be read, so FieldText gives the field's text for no
        // value and not that of some other cell.
        gr_dta::TItem empty;
        gr_dta::ClearItem(empty);
        const bool has = cells.Read(r, firstCol + std::int32_t(i));
        table.PutField(rec, table.fields[i], FieldText(*view, has ? cells.table.item : empty, table.fields[i], tooWide));
      }
      progress.Set(rec);
    }
  }
  cells.table.Pop2(saved);
  std::uint32_t code = kNoConversion;
  if (!AskCodePage(*view, true, code)) return kCancelled;
  if (code != kNoConversion && code != kOwnCodePage && !table.records.empty())
    utilkit::ConvertCodePage(table.records.data(), qk::DWORD(table.records.size()), kOwnCodePage, code);
  // The file is written even when numbers did not fit; the message and kIncomplete then report the
  // asterisks in it.
  if (!WriteWholeFile(FileName(nameHigh, name), table.Image())) return kFailed;
  if (tooWide == 0) return kDone;
  SetMessage(msgHigh, msg, NumbersTooWideText(tooWide).c_str());
  return kIncomplete;
}

}  // namespace grid_io
