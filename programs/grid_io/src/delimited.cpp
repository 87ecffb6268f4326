// Delimited text, ";" for CSV and a tab for TXT: the import that guesses
// each field's kind (number, logical word, date or time, "=" formula,
// text) and the export of the current layer's values as formatted text.
//
// Lines end with CR LF, or LF alone. A field that holds the separator, a
// double quote or a line break is written between double quotes with its
// quotes doubled, and such a field is read back whole (as a text); every
// other field is written as it stands. A line of more than 256 fields
// loses the rest of that line only; a field of more than 255 characters
// is cut; the lines past the table's 8192 rows are counted and left out
// (kIncomplete). Input is 8-bit text, or UTF-16LE when it starts with FF FE or its
// second byte is 0; output is 8-bit text. A date or time is written so that
// the import reads it back as the same value.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "common.h"
#include "rtbase/codepage.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "utilkit/codepages.h"

namespace grid_io {

namespace {

constexpr std::uint32_t kBlock = 10240;
constexpr char kQuote = '"';
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr std::uint16_t kByteOrderMark = 0xFEFF;
// Digits that give a double back exactly.
constexpr qk::INT kExactDigits = 17;

// The import's state over the characters of the file.
class CDelimitedReader {
 public:
  CDelimitedReader(TCells& cells, char separator, std::uint32_t code)
      : cells_(cells), separator_(separator), code_(code) {}

  // The rows with something in them past the table's last row: read, not
  // stored.
  std::uint32_t LeftOut() const { return leftOut_; }

  bool Put(char c) {
    if (pendingQuote_) {
      pendingQuote_ = false;
      if (c == kQuote) {
        Append(c);
        return true;
      }
      inQuotes_ = false;
    }
    if (inQuotes_) {
      if (c == kQuote) pendingQuote_ = true;
      else Append(c);
      return true;
    }
    if (c == kLF && afterCR_) {
      afterCR_ = false;
      return true;
    }
    afterCR_ = false;
    if (c == kCR || c == kLF) {
      afterCR_ = c == kCR;
      return EndLine();
    }
    if (skipLine_) return true;
    if (c == separator_) {
      Store();
      if (++col_ > kLastCol) skipLine_ = true;
      return true;
    }
    if (c == kQuote && field_.empty() && !quoted_) {
      inQuotes_ = quoted_ = lineUsed_ = true;
      return true;
    }
    Append(c);
    return true;
  }

  // The end of the file.
  void Finish() {
    if (!skipLine_) Store();
    if (row_ > kLastRow && lineUsed_) ++leftOut_;
  }

 private:
  void Append(char c) {
    lineUsed_ = true;
    if (field_.size() < kTextMax) field_ += c;
  }

  bool EndLine() {
    if (!skipLine_) Store();
    if (row_ > kLastRow && lineUsed_) ++leftOut_;
    skipLine_ = lineUsed_ = false;
    col_ = 0;
    if (row_ <= kLastRow) ++row_;
    return true;
  }

  void Store() {
    const bool quoted = quoted_;
    std::string text;
    text.swap(field_);
    quoted_ = inQuotes_ = pendingQuote_ = false;
    if (text.empty() || row_ > kLastRow) return;
    const std::uint32_t high = std::uint32_t(text.size()) - 1;
    bool ok = false;
    if (!quoted) {
      const double number = rtbase::StrToReal(high, text.c_str(), ok);
      if (ok) return cells_.Number(row_, col_, number);
      bool logical = false;
      if (cells_.view.LogicalValue.IsLogicalItem(high, text.c_str(), logical))
        return cells_.Logical(row_, col_, logical);
      const gr_dta::CNumberList* formats = cells_.table.numberList;
      std::uint32_t format = 0;
      double value = 0;
      if (formats && (formats->IsDateStr(high, text.c_str(), format, value) ||
                      formats->IsTimeStr(high, text.c_str(), format, value)))
        return cells_.Number(row_, col_, value, format);
      if (text[0] == '=') return cells_.Formula(row_, col_, text, cells_.layer);
    }
    if (code_ != kNoConversion && code_ != kOwnCodePage)
      utilkit::ConvertCodePageStr(high, text.data(), code_, kOwnCodePage);
    cells_.Text(row_, col_, text.c_str());
  }

  TCells& cells_;
  const char separator_;
  const std::uint32_t code_;
  std::string field_;
  std::int32_t row_ = 0, col_ = 0;
  bool quoted_ = false, inQuotes_ = false, pendingQuote_ = false;
  bool afterCR_ = false, skipLine_ = false;
  bool lineUsed_ = false;  // a character of the line other than its end
  std::uint32_t leftOut_ = 0;
};

bool NeedsQuotes(const std::string& text, char separator) {
  for (const char c : text)
    if (c == separator || c == kQuote || c == kCR || c == kLF) return true;
  return false;
}

void PutField(std::string& out, const std::string& text, char separator) {
  if (!NeedsQuotes(text, separator)) {
    out += text;
    return;
  }
  out += kQuote;
  for (const char c : text) {
    if (c == kQuote) out += kQuote;
    out += c;
  }
  out += kQuote;
}

// The kind the import gives a field that is not quoted (Store above): a
// number, a logical word, a date or a time.
bool ReadsBackAs(dv_grid::CTableView& view, const std::string& text, double value) {
  if (text.empty()) return false;
  const std::uint32_t high = std::uint32_t(text.size()) - 1;
  bool ok = false;
  rtbase::StrToReal(high, text.c_str(), ok);
  bool logical = false;
  if (ok || view.LogicalValue.IsLogicalItem(high, text.c_str(), logical)) return false;
  const gr_dta::CNumberList* formats = view.PDTA->numberList;
  std::uint32_t format = 0;
  double back = 0;
  return formats != nullptr &&
         (formats->IsDateStr(high, text.c_str(), format, back) || formats->IsTimeStr(high, text.c_str(), format, back)) &&
         back == value;
}

// A date or time cell's field: its shown text when the import reads it
// back to the same value (a two-digit year or a month before the day may
// not be), else its text in the first format of its kind that is read
// back so, else its number.
std::string DateTimeField(dv_grid::CTableView& view, const gr_dta::TItem& item, const std::string& shown) {
  const std::uint32_t category = std::uint32_t(item.numberFormat) >> 8;
  const gr_dta::CNumberList* formats = view.PDTA->numberList;
  if (formats == nullptr || !gr_dta::IsNumeric(item.type) || (category != gr_dta::fcDate && category != gr_dta::fcTime))
    return shown;
  char text[dv_grid::kTextHigh + 1];
  const double value = gr_dta::ItemReal(item);
  if (dv_grid::CellErrorText(view, item, text) || !std::isfinite(value) || ReadsBackAs(view, shown, value))
    return shown;
  for (std::uint32_t k = 0; k < gr_dta::kGroupEntries; ++k) {
    text[0] = '\0';
    formats->NumberToStr(value, (category << 8) | k, dv_grid::kTextHigh, text);
    if (ReadsBackAs(view, text, value)) return text;
  }
  bool ok = false;
  rtbase::LngRealToStr(kExactDigits, false, value, dv_grid::kTextHigh, text, ok);
  return ok ? text : shown;
}

}  // namespace

std::uint32_t ImportDelimited(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, char separator,
                              std::uint32_t msgHigh, char* msg) {
  SetMessage(msgHigh, msg, "");
  std::uint32_t code = kNoConversion;
  if (!AskCodePage(*view, false, code)) return kCancelled;
  const std::string file = FileName(nameHigh, name);
  const rtbase::HFILE f = rtbase::FileOpenRead(std::uint32_t(file.size()), file.c_str(), rtbase::FILE_SHARE_READ_);
  if (f == rtbase::INVALID_FILE) return kFailed;
  const bool wide = rtbase::FileIsUnicode(f);
  rtbase::FileSeek(f, 0);
  const std::uint32_t size = rtbase::FileSize(f);
  view->Expression.ClearExpression();
  TCells cells(*view);
  CDelimitedReader reader(cells, separator, code);
  TProgress progress(*view, size == rtbase::kFileSizeFailed ? 0 : size);
  // The busy pointer once for the whole conversion, not for each text.
  std::optional<TBusy> busy;
  if (code != kNoConversion && code != kOwnCodePage) busy.emplace();
  std::uint8_t block[kBlock];
  bool more = true, first = true, readFailed = false;
  std::uint32_t position = 0;
  while (more) {
    const std::uint32_t got = rtbase::FileRead(f, kBlock - 1, block, kBlock);
    if (got == 0) break;
    if (got > kBlock) {
      readFailed = true;
      break;
    }
    std::uint32_t i = 0;
    if (wide) {
      for (; more && i + 1 < got; i += 2) {
        const char16_t unit = char16_t(block[i] | (block[i + 1] << 8));
        if (first && unit == kByteOrderMark) {
          first = false;
          continue;
        }
        first = false;
        char c = 0;
        std::uint32_t room = 1;
        if (rtbase::BufWideToAnsi(&unit, 1, &c, room) == 0) c = '?';
        more = reader.Put(c);
      }
    } else {
      for (; more && i < got; ++i) more = reader.Put(char(block[i]));
    }
    position += got;
    progress.Set(position);
    if (got < kBlock) break;
  }
  if (more) reader.Finish();
  rtbase::FileClose(f);
  if (readFailed) return kFailed;
  if (reader.LeftOut() == 0) return kDone;
  SetMessage(msgHigh, msg, RowsLeftOutText(reader.LeftOut()).c_str());
  return kIncomplete;
}

std::uint32_t ExportDelimited(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, char separator,
                              std::uint32_t msgHigh, char* msg) {
  SetMessage(msgHigh, msg, "");
  std::uint32_t code = kNoConversion;
  if (!AskCodePage(*view, true, code)) return kCancelled;
  TCells cells(*view);
  sw_dta::TBakElem saved;
  cells.table.Push2(saved);
  const std::int32_t lastRow = cells.LastRow();
  std::string out;
  {
    TProgress progress(*view, std::uint32_t(lastRow + 1));
    for (std::int32_t r = 0; r <= lastRow; ++r) {
      // A separator between the columns up to the row's last one.
      std::int32_t next = 0;
      cells.EachCell(r, [&](std::int32_t c, const gr_dta::TItem& item) {
        out.append(std::size_t(c - next) + (next > 0 ? 1 : 0), separator);
        next = c + 1;
        std::string text = DateTimeField(*view, item, CellText(*view, item));
        if (gr_dta::IsString(item.type) && code != kNoConversion && code != kOwnCodePage && !text.empty())
          utilkit::ConvertCodePageStr(std::uint32_t(text.size()) - 1, text.data(), kOwnCodePage, code);
        PutField(out, text, separator);
      });
      out += "\r\n";
      progress.Set(std::uint32_t(r));
    }
  }
  cells.table.Pop2(saved);
  const TBytes bytes(out.begin(), out.end());
  return WriteWholeFile(FileName(nameHigh, name), bytes) ? kDone : kFailed;
}

}  // namespace grid_io
