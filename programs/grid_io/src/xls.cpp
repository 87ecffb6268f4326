// The XLS export: grid_io::CXLSWriter puts out a workbook stream of BIFF8
// records (the workbook globals with the table's fonts, the fixed Czech
// currency formats and the cell formats, then one worksheet per layer
// with its row blocks, DBCELL records and INDEX) without a compound-
// document container, so the file is the bare stream.
//
// Each worksheet holds its own layer's cells. Numbers and the results of
// formulas are NUMBER records (dates as serial days, times as today's
// serial day plus the fraction), texts and text results LABEL records,
// logical values and logical results BOOLERR records. Strings are 8-bit
// when all their characters are below 128, otherwise UTF-16LE from code
// page 1250. The stream is built in memory; a failed write gives kFailed.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "qk/cp1250.h"
#include "rtbase/codepage.h"
#include "utilkit/codepages.h"
#include "views/vcore.h"

namespace grid_io {

namespace {

enum : std::uint16_t {
  rcBOF = 0x0809,
  rcEOF = 0x000A,
  rcInterfaceHdr = 0x00E1,
  rcMMS = 0x00C1,
  rcInterfaceEnd = 0x00E2,
  rcWriteAccess = 0x005C,
  rcCodePage = 0x0042,
  rcDSF = 0x0161,
  rcTabId = 0x013D,
  rcFnGroupCount = 0x009C,
  rcWindowProtect = 0x0019,
  rcProtect = 0x0012,
  rcPassword = 0x0013,
  rcProt4Rev = 0x01AF,
  rcProt4RevPass = 0x01BC,
  rcWindow1 = 0x003D,
  rcBackup = 0x0040,
  rcHideObj = 0x008D,
  rcDateMode = 0x0022,
  rcPrecision = 0x000E,
  rcRefreshAll = 0x01B7,
  rcBookBool = 0x00DA,
  rcCountry = 0x008C,
  rcFont = 0x0031,
  rcFormat = 0x041E,
  rcXF = 0x00E0,
  rcBoundSheet = 0x0085,
  rcIndex = 0x020B,
  rcCalcMode = 0x000D,
  rcCalcCount = 0x000C,
  rcRefMode = 0x000F,
  rcIteration = 0x0011,
  rcDelta = 0x0010,
  rcSaveRecalc = 0x005F,
  rcRow = 0x0208,
  rcDBCell = 0x00D7,
  rcLabel = 0x0204,
  rcBoolErr = 0x0205,
  rcNumber = 0x0203,
};
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobals = 0x0005, kWorksheet = 0x0010;
constexpr std::uint16_t kGlobalsBuild = 3910, kSheetBuild = 3515, kBuildYear = 1996;
constexpr std::uint32_t kHistory = 73, kLowestVersion = 6;
constexpr std::uint16_t kUnicodeCodePage = 1200;
constexpr std::uint16_t kCzechCountry = 42;
constexpr std::uint32_t kRowBlock = 32;
// The size of a whole ROW record, 4 bytes of head and 16 of body. The DBCELL offsets in Sheet are
// calculated with it, so it must follow any change in RowRecord.
constexpr std::size_t kRecordHead = 4, kRowRecord = kRecordHead + 16;
constexpr std::uint16_t kRowHeight = 255;
constexpr std::uint8_t kDefaultCharSet = 1;
constexpr std::uint16_t kNoColor = 0x7FFF, kBold = 700, kNormal = 400;
constexpr std::uint32_t kSheetNameMax = 31;
// Differs from the day offset of the WK1 format by one half, because SerialDay adds 0.5 before it
// cuts: 2451544.5 gives 2451545 - 2415019 = 36526.
constexpr double kSerialBase = 2415019;
const char kUserName[] = "jzq";
constexpr std::size_t kWriteAccessSize = 112;

struct TFormatText {
  std::uint16_t index;
  const char* text;
};
// The index is the number by which the cell formats in kXFs select a text, so it counts and not
// the position in this list. Formats 0 and 9, also used there, are built in and need no record.
const TFormatText kFormats[] = {
    {5, "#,##0\\ \"Kč\";\\-#,##0\\ \"Kč\""_cz},
    {6, "#,##0\\ \"Kč\";[Red]\\-#,##0\\ \"Kč\""_cz},
    {7, "#,##0.00\\ \"Kč\";\\-#,##0.00\\ \"Kč\""_cz},
    {8, "#,##0.00\\ \"Kč\";[Red]\\-#,##0.00\\ \"Kč\""_cz},
    {42, "_-* #,##0\\ \"Kč\"_-;\\-* #,##0\\ \"Kč\"_-;_-* \"-\"\\ \"Kč\"_-;_-@_-"_cz},
    {41, "_-* #,##0\\ _K_č_-;\\-* #,##0\\ _K_č_-;_-* \"-\"\\ _K_č_-;_-@_-"_cz},
    {44, "_-* #,##0.00\\ \"Kč\"_-;\\-* #,##0.00\\ \"Kč\"_-;_-* \"-\"??\\ \"Kč\"_-;_-@_-"_cz},
    {43, "_-* #,##0.00\\ _K_č_-;\\-* #,##0.00\\ _K_č_-;_-* \"-\"??\\ _K_č_-;_-@_-"_cz},
};

// Cell format records (XF): font, format, type and protection, attribute
// flags, border lines.
struct TXF {
  std::uint16_t font;
  std::uint16_t format;
  std::uint16_t type;
  std::uint8_t used;
  std::uint32_t borders;
};
constexpr std::uint16_t kStyleXF = 0xFFF5, kCellXF = 0x0001;
constexpr std::uint32_t kThinBorders = 0x1111;
// A record's number is its place in this list, so entries must not be moved. The first 15 are
// style records and the next one, number 15, is the default cell format, the arrangement BIFF8
// readers expect.
const TXF kXFs[] = {
    {0, 0, kStyleXF, 0x00, 0}, {1, 0, kStyleXF, 0xF4, 0}, {1, 0, kStyleXF, 0xF4, 0}, {2, 0, kStyleXF, 0xF4, 0},
    {2, 0, kStyleXF, 0xF4, 0}, {0, 0, kStyleXF, 0xF4, 0}, {0, 0, kStyleXF, 0xF4, 0}, {0, 0, kStyleXF, 0xF4, 0},
    {0, 0, kStyleXF, 0xF4, 0}, {0, 0, kStyleXF, 0xF4, 0}, {0, 0, kStyleXF, 0xF4, 0}, {0, 0, kStyleXF, 0xF4, 0},
    {0, 0, kStyleXF, 0xF4, 0}, {0, 0, kStyleXF, 0xF4, 0}, {0, 0, kStyleXF, 0xF4, 0}, {0, 0, kCellXF, 0x00, 0},
    {1, 42, kStyleXF, 0xF8, 0}, {1, 43, kStyleXF, 0xF8, 0}, {1, 41, kStyleXF, 0xF8, 0}, {1, 44, kStyleXF, 0xF8, 0},
    {1, 9, kStyleXF, 0xF8, 0}, {0, 0, kCellXF, 0x20, kThinBorders},
};
constexpr std::uint8_t kAlignBottom = 0x20;
constexpr std::uint16_t kPatternColors = 0x20C0;

// The cast matters: where char is signed, bytes from 0x80 up are negative and would fail the
// comparison.
bool IsWide(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The buffer has one unit more than the text has bytes, so it is not empty even for an empty text.
// It is then cut to the count that the conversion returns.
std::u16string Wide(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  qk::DWORD room = qk::DWORD(out.size());
  const qk::DWORD n = rtbase::BufAnsiToWide(text.data(), qk::DWORD(text.size()), out.data(), room);
  out.resize(n);
  return out;
}

// The serial day of a table date (the time of day dropped): its calendar
// day counted from the day before 1 January 1900, as the 1900 date system
// counts (with its 29 February 1900).
double SerialDay(double date) { return std::trunc(date + 0.5) - kSerialBase; }

}  // namespace

// Builds the stream front to back in out_ and fills in later what is not yet known: record
// lengths, sheet positions, the column limits of rows and the DBCELL positions. Each such field is
// first written as zero and its position remembered. Globals must run before the sheets, since it
// creates the fields that Write patches.
class CXLSWriter {
 public:
  CXLSWriter(dv_grid::CTableView& view, std::uint32_t code) : view_(view), cells_(view), code_(code) {}

  TBytes Write() {
    std::int32_t year = 0, month = 0, day = 0, weekDay = 0;
    vcore::GetDate(year, month, day, weekDay);
    // Needed before the first sheet is written, because time cells add this day to their fraction.
    today_ = SerialDay(gr_dta::DMYtoDate(day, month, year));
    sw_dta::TBakElem saved;
    cells_.table.Push2(saved);
    Globals();
    const std::int32_t saveLayer = cells_.layer;
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
      // The sheet's record in the globals gets the stream position at which the sheet starts.
      // Entry s belongs to layer s + 1, as Globals added the entries in layer order.
      out_.PutU32(sheets_[s].at, std::uint32_t(out_.Size()));
      cells_.layer = std::int32_t(s) + 1;
      Sheet();
    }
    cells_.layer = saveLayer;
    cells_.table.Pop2(saved);
    return out_.b;
  }

 private:
  struct TSheet {
    std::size_t at;  // the stream position field of its BOUNDSHEET record
  };

  // Starts a record with length 0 and returns where its body begins. A record without a body needs
  // no End.
  std::size_t Begin(std::uint32_t id) {
    out_.U16(id);
    out_.U16(0);
    return out_.Size();
  }
  // The length field lies just before the body. For a record starting at 100 the body starts at
  // 104, and the length is stored at 102.
  void End(std::size_t bodyStart) { out_.PutU16(bodyStart - 2, std::uint32_t(out_.Size() - bodyStart)); }
  void Word(std::uint32_t id, std::uint32_t value) {
    out_.U16(id);
    out_.U16(2);
    out_.U16(value);
  }
  void Bof(std::uint16_t type, std::uint16_t build) {
    const std::size_t b = Begin(rcBOF);
    out_.U16(kBiff8);
    out_.U16(type);
    out_.U16(build);
    out_.U16(kBuildYear);
    out_.U32(kHistory);
    out_.U32(kLowestVersion);
    End(b);
  }
  // A string: its count (two bytes, or one), the option byte, the characters.
  void String(const std::string& text, bool longCount) {
    // One character from 0x80 up makes the whole string 16-bit. The count is in characters, not
    // bytes: three characters with a long count take 2 + 1 + 6 bytes when wide and 2 + 1 + 3
    // otherwise.
    const bool wide = IsWide(text);
    const std::u16string units = wide ? Wide(text) : std::u16string();
    const std::size_t n = wide ? units.size() : text.size();
    if (longCount) out_.U16(std::uint32_t(n));
    else out_.U8(std::uint32_t(n));
    out_.U8(wide ? 1 : 0);
    if (wide)
      for (const char16_t u : units) out_.U16(u);
    else
      out_.Bytes(text.data(), text.size());
  }
  void Fonts() {
    gr_dta::CFontList* fonts = cells_.table.fontList;
    if (fonts == nullptr) return;
    const std::uint32_t last = fonts->GetLastHandle();
    // Handles can have gaps; GetNameEx gives FALSE for them and no record is written. The second
    // condition keeps the reserved value from being used as a handle.
    for (std::uint32_t h = 0; h <= last && h != gr_dta::kNoFontHandle; ++h) {
      char face[81] = {}, name[81] = {}, script[81] = {};
      std::uint32_t size = 0, style = 0;
      if (!fonts->GetNameEx(h, face, size, style)) continue;
      gr_dta::SplitName(face, name, script);
      std::uint8_t charSet = kDefaultCharSet;
      // The character set may be part of the face name in another form, so a second split is tried
      // when the first finds none. If that fails too or the name is unknown, the default set is
      // used.
      if (script[0] == 0) gr_dta::SplitCharSetName(face, script);
      if (script[0] == 0 || !gr_dta::GetCharSetFromName(script, charSet)) charSet = kDefaultCharSet;
      const std::size_t b = Begin(rcFont);
      // The record states the height in twentieths of a point, so size 10 is written as 200.
      out_.U16(size * 20);
      out_.U16(((style & gr_dta::fbItalic) ? 0x02 : 0) | ((style & gr_dta::fbStrikeOut) ? 0x08 : 0));
      out_.U16(kNoColor);
      out_.U16((style & gr_dta::fbBold) ? kBold : kNormal);
      out_.U16(0);  // escapement
      out_.U8((style & gr_dta::fbUnderline) ? 1 : 0);
      out_.U8(0);  // family
      out_.U8(charSet);
      out_.U8(0);
      const std::u16string units = Wide(name);
      out_.U8(std::uint32_t(units.size()));
      out_.U8(1);
      for (const char16_t u : units) out_.U16(u);
      End(b);
    }
  }
  void Globals() {
    Bof(kGlobals, kGlobalsBuild);
    Word(rcInterfaceHdr, kUnicodeCodePage);
    Word(rcMMS, 0);
    Begin(rcInterfaceEnd);
    std::size_t b = Begin(rcWriteAccess);
    out_.U16(sizeof kUserName - 1);
    out_.U8(0);
    out_.Bytes(kUserName, sizeof kUserName - 1);
    // Fills the body up to its fixed size; the 3 bytes already counted are the length word and the
    // option byte.
    out_.Zeros(kWriteAccessSize - 3 - (sizeof kUserName - 1));
    End(b);
    Word(rcCodePage, kUnicodeCodePage);
    Word(rcDSF, 0);
    Word(rcTabId, 1);
    Word(rcFnGroupCount, 14);
    Word(rcWindowProtect, 0);
    Word(rcProtect, 0);
    Word(rcPassword, 0);
    Word(rcProt4Rev, 0);
    Word(rcProt4RevPass, 0);
    b = Begin(rcWindow1);
    for (const std::uint32_t w : {120, 75, 15180, 9345, 56, 0, 0, 1, 600}) out_.U16(w);
    End(b);
    Word(rcBackup, 0);
    Word(rcHideObj, 0);
    // Zero selects the 1900 date system, on which SerialDay is based.
    Word(rcDateMode, 0);
    Word(rcPrecision, 1);
    Word(rcRefreshAll, 0);
    Word(rcBookBool, 0);
    b = Begin(rcCountry);
    out_.U16(kCzechCountry);
    out_.U16(kCzechCountry);
    End(b);
    // Fonts and number formats come before the cell formats, which refer to them by number.
    Fonts();
    for (const TFormatText& f : kFormats) {
      b = Begin(rcFormat);
      out_.U16(f.index);
      const std::u16string units = Wide(f.text);
      out_.U16(std::uint32_t(units.size()));
      out_.U8(1);
      for (const char16_t u : units) out_.U16(u);
      End(b);
    }
    for (const TXF& x : kXFs) {
      b = Begin(rcXF);
      out_.U16(x.font);
      out_.U16(x.format);
      out_.U16(x.type);
      out_.U8(kAlignBottom);
      out_.U8(0);
      out_.U8(0);
      out_.U8(x.used);
      out_.U32(x.borders);
      out_.U32(0);
      out_.U16(kPatternColors);
      End(b);
    }
    // A workbook needs at least one sheet, so one is written even if the layer list reports none.
    const std::int32_t layers = std::max(1, view_.LayerList.GetLastIndex());
    for (std::int32_t l = 1; l <= layers; ++l) {
      char name[dv_grid::kTextHigh + 1] = {};
      view_.LayerList.GetUsrName(l, kSheetNameMax, name);
      b = Begin(rcBoundSheet);
      // Must stay directly before the four zero bytes, whose position it records for Write.
      sheets_.push_back(TSheet{out_.Size()});
      out_.U32(0);
      out_.U16(0);
      String(std::string(name).substr(0, kSheetNameMax), false);
      End(b);
    }
    Begin(rcEOF);
  }

  void Sheet() {
    // Only rows that have cells get a ROW record. The list is in ascending order, which the
    // distribution to blocks below depends on.
    std::vector<std::int32_t> rows;
    const std::int32_t lastRow = cells_.LastRow();
    for (std::int32_t r = 0; r <= lastRow; ++r)
      if (cells_.LastCol(r) >= 0) rows.push_back(r);
    Bof(kWorksheet, kSheetBuild);
    const std::uint32_t first = rows.empty() ? 0 : std::uint32_t(rows.front());
    const std::uint32_t end = rows.empty() ? 0 : std::uint32_t(rows.back()) + 1;
    // Blocks are fixed groups of 32 row numbers, not 32 used rows. For rows 40 to 100 that is 100
    // / 32 - 40 / 32 + 1 = 3 - 1 + 1 = 3. The index has a place for each, even for a block without
    // cells.
    const std::uint32_t blocks = rows.empty() ? 0 : (end - 1) / kRowBlock - first / kRowBlock + 1;
    std::size_t b = Begin(rcIndex);
    out_.U32(0);
    out_.U32(first);
    out_.U32(end);
    out_.U32(0);
    const std::size_t dbcellPositions = out_.Size();
    out_.Zeros(4 * std::size_t(blocks));
    End(b);
    Word(rcCalcMode, 1);
    Word(rcCalcCount, 100);
    Word(rcRefMode, 1);
    Word(rcIteration, 0);
    b = Begin(rcDelta);
    out_.F64(0.001);
    End(b);
    Word(rcSaveRecalc, 1);
    TProgress progress(view_, std::uint32_t(rows.size()));
    std::size_t next = 0;
    for (std::uint32_t k = 0; k < blocks; ++k) {
      const std::uint32_t block = first / kRowBlock + k;
      // Takes the rows of this block from the list; next goes on from block to block, so the list
      // is passed through once.
      std::vector<std::int32_t> inBlock;
      while (next < rows.size() && std::uint32_t(rows[next]) / kRowBlock == block) inBlock.push_back(rows[next++]);
      const std::size_t firstRow = out_.Size();
      std::vector<std::size_t> rowAt;
      for (const std::int32_t r : inBlock) {
        rowAt.push_back(out_.Size());
        // All ROW records of a block come before its cells, so the columns are not known yet and
        // are written as zeros.
        RowRecord(r, 0, 0);
      }
      std::vector<std::size_t> cellAt;
      for (std::size_t i = 0; i < inBlock.size(); ++i) {
        const std::int32_t r = inBlock[i];
        cellAt.push_back(out_.Size());
        std::int32_t firstCol = -1, lastCol = -1;
        cells_.EachCell(r, [&](std::int32_t c, const gr_dta::TItem& item) {
          // A cell that writes nothing does not count for the row's limits. The limits rely on the
          // cells arriving in column order.
          if (!Cell(r, c, item)) return;
          if (firstCol < 0) firstCol = c;
          lastCol = c;
        });
        // The placeholder gets the row's columns.
        out_.PutU16(rowAt[i] + kRecordHead + 2, std::uint32_t(std::max(firstCol, 0)));
        // The end column is one past the last, so a row in which nothing was written gets 0 and 0.
        out_.PutU16(rowAt[i] + kRecordHead + 4, std::uint32_t(lastCol + 1));
        progress.Set(std::uint32_t(next));
      }
      const std::size_t dbcell = out_.Size();
      // Fills place k of the sheet's INDEX record, four bytes each, with the position of this
      // block's DBCELL record.
      out_.PutU32(dbcellPositions + 4 * k, std::uint32_t(dbcell));
      b = Begin(rcDBCell);
      out_.U32(std::uint32_t(dbcell - firstRow));
      for (std::size_t i = 0; i < cellAt.size(); ++i) {
        // The first offset counts from the end of the block's first ROW record, later ones from
        // the first cell of the previous row. With two rows from 1000 on, the cells start at 1040,
        // giving 1040 - 1020 = 20. If the first row holds one 18-byte NUMBER record, the second
        // offset is 18.
        const std::size_t from = i == 0 ? firstRow + kRowRecord : cellAt[i - 1];
        out_.U16(std::uint32_t(cellAt[i] - std::min(from, cellAt[i])));
      }
      End(b);
    }
    Begin(rcEOF);
  }

  void RowRecord(std::int32_t r, std::uint32_t firstCol, std::uint32_t endCol) {
    const std::size_t b = Begin(rcRow);
    // Sheet patches the two column words by their distance from the record's start, so row number
    // and columns must keep this order.
    out_.U16(std::uint32_t(r));
    out_.U16(firstCol);
    out_.U16(endCol);
    out_.U16(kRowHeight);
    out_.Zeros(8);
    End(b);
  }
  void CellHead(std::int32_t r, std::int32_t c) {
    out_.U16(std::uint32_t(r));
    out_.U16(std::uint32_t(c));
    out_.U16(0);
  }
  // The text is taken by value because it is converted in place. An empty one is left out, as the
  // call expects the highest index, size minus one.
  void Label(std::int32_t r, std::int32_t c, std::string text) {
    if (code_ != kNoConversion && code_ != kOwnCodePage && !text.empty())
      utilkit::ConvertCodePageStr(std::uint32_t(text.size()) - 1, text.data(), kOwnCodePage, code_);
    const std::size_t b = Begin(rcLabel);
    CellHead(r, c);
    String(text, true);
    End(b);
  }
  // FALSE when the cell's kind writes nothing. An error cell is its error
  // text.
  bool Cell(std::int32_t r, std::int32_t c, const gr_dta::TItem& item) {
    char error[dv_grid::kTextHigh + 1];
    // Tested before the cell's type, so a formula with an error appears as text and not as a
    // number or logical value.
    if (dv_grid::CellErrorText(view_, item, error)) {
      Label(r, c, error);
      return true;
    }
    switch (item.type) {
      case gr_dta::ctText:
      case gr_dta::ctFormulaText:
        Label(r, c, gr_dta::ItemText(item));
        return true;
      case gr_dta::ctLogical:
      case gr_dta::ctFormulaLogical: {
        const std::size_t b = Begin(rcBoolErr);
        CellHead(r, c);
        out_.U8(item.value[0] ? 1 : 0);
        // The second byte marks the first as a logical value; 1 would make it an error code.
        out_.U8(0);
        End(b);
        return true;
      }
      case gr_dta::ctNumber:
      case gr_dta::ctFormulaNumber:
      case gr_dta::ctArrayNumber: {
        double v = gr_dta::ItemReal(item);
        const std::uint32_t f = FormatOf(item);
        // Times must be tested first, as their formats also lie above the first date format. Half
        // a day on serial day 36526 gives 36526.5.
        if (f >= kFirstTimeFormat) v = v / kSecondsPerDay + today_;
        else if (f >= kFirstDateFormat) v = SerialDay(v);
        const std::size_t b = Begin(rcNumber);
        CellHead(r, c);
        out_.F64(v);
        End(b);
        return true;
      }
      default: return false;
    }
  }

  dv_grid::CTableView& view_;
  TCells cells_;
  std::uint32_t code_;
  TImage out_;
  // One entry per layer, in layer order; filled by Globals and read by Write.
  std::vector<TSheet> sheets_;
  double today_ = 0;
};

// Cancelling the code page question ends the export before the stream is built or a file is
// written.
std::uint32_t ExportXLS(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  SetMessage(msgHigh, msg, "");
  std::uint32_t code = kNoConversion;
  if (!AskCodePage(*view, true, code)) return kCancelled;
  CXLSWriter writer(*view, code);
  return WriteWholeFile(FileName(nameHigh, name), writer.Write()) ? kDone : kFailed;
}

}  // namespace grid_io
