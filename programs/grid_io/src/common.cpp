// The shared helpers of the format readers and writers (common.h).
#include "common.h"

#include <cstring>

#include "dv_grid/sw_expr.h"
#include "qk/cp1250.h"
#include "rtbase/file.h"
#include "views/vgr.h"

namespace grid_io {

namespace {
// The stock mouse cursors: the hourglass, and the arrow again.
constexpr std::uint32_t kBusyMouse = 10;
constexpr std::uint32_t kArrowMouse = 0;
// Pieces in which whole files are read.
constexpr std::uint32_t kPiece = 32768;
}  // namespace

// high is the highest index, so the buffer holds high + 1 characters and the cut leaves the last
// one for the NUL. With high = 3, "abcdef" becomes "abc" and the NUL lands at index 3. A null text
// gives an empty message.
void SetMessage(std::uint32_t high, char* msg, const char* text) {
  if (msg == nullptr) return;
  std::size_t n = text ? std::strlen(text) : 0;
  if (n > high) n = high;
  if (n) std::memcpy(msg, text, n);
  msg[n] = 0;
}

// The 8192 in the text is kLastRow + 1 written out by hand, so the two must change together.
std::string RowsLeftOutText(std::uint32_t rows) {
  return "Tabulka má jen 8192 řádků, vynechané řádky souboru: "_cz + std::to_string(rows);
}

std::string NumbersTooWideText(std::uint32_t numbers) {
  return "Čísla širší než jejich pole, zapsaná jako *: "_cz + std::to_string(numbers);
}

// The name need not end in a NUL: the scan stops after high + 1 characters. A null name gives an
// empty string.
std::string FileName(std::uint32_t high, const char* name) {
  return name ? std::string(name, ::strnlen(name, std::size_t(high) + 1)) : std::string();
}

// An empty file succeeds with out empty, so callers must look at the result to tell it from a
// failure.
bool ReadWholeFile(const std::string& name, TBytes& out) {
  out.clear();
  const rtbase::HFILE f = rtbase::FileOpenRead(std::uint32_t(name.size()), name.c_str(), rtbase::FILE_SHARE_READ_);
  if (f == rtbase::INVALID_FILE) return false;
  const std::uint32_t size = rtbase::FileSize(f);
  bool ok = size != rtbase::kFileSizeFailed;
  if (ok) {
    out.resize(size);
    std::uint32_t done = 0;
    while (ok && done < size) {
      // done < size keeps want at 1 or more, so the highest index want - 1 cannot wrap. A file of
      // 70000 bytes is read as 32768, 32768 and 4464.
      const std::uint32_t want = std::min(kPiece, size - done);
      const std::uint32_t got = rtbase::FileRead(f, want - 1, out.data() + done, want);
      // A short read counts as a failure, and out is then cleared so that no half-filled image
      // gets out.
      ok = got == want;
      done += got;
    }
  }
  rtbase::FileClose(f);
  if (!ok) out.clear();
  return ok;
}

bool WriteWholeFile(const std::string& name, const TBytes& bytes) {
  const rtbase::HFILE f = rtbase::FileCreate(std::uint32_t(name.size()), name.c_str(), 0);
  if (f == rtbase::INVALID_FILE) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(kPiece, bytes.size() - done));
    ok = rtbase::FileWrite(f, n - 1, bytes.data() + done, n);
    done += n;
  }
  // Flushed only when every piece was written; the handle is closed either way.
  ok = ok && rtbase::FileFlush(f);
  rtbase::FileClose(f);
  return ok;
}

// The low half goes first, which keeps the whole value little-endian: 1.0 is appended as 00 00 00
// 00 00 00 F0 3F.
void TImage::F64(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  U32(std::uint32_t(u));
  U32(std::uint32_t(u >> 32));
}

// p must not point into b itself, since the insert may move the buffer.
void TImage::Bytes(const void* p, std::size_t n) {
  const auto* c = static_cast<const std::uint8_t*>(p);
  b.insert(b.end(), c, c + n);
}

// Builds the value from the top byte down. There is no bounds check here: p must have eight
// readable bytes.
double ReadF64(const std::uint8_t* p) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

std::uint32_t TCursor::U8() {
  // A failure sticks: Has tests ok first, so later numeric reads give 0 and leave pos alone. A
  // caller can read several fields and test ok once.
  if (!Has(1)) return ok = false, 0;
  return p[pos++];
}

std::uint32_t TCursor::U16() {
  if (!Has(2)) return ok = false, 0;
  const std::uint32_t v = p[pos] | (std::uint32_t(p[pos + 1]) << 8);
  pos += 2;
  return v;
}

// Two separate reads: with only two or three bytes left the low half is consumed, the high half is
// 0 and ok turns false.
std::uint32_t TCursor::U32() {
  const std::uint32_t lo = U16();
  const std::uint32_t hi = U16();
  return lo | (hi << 16);
}

double TCursor::F64() {
  if (!Has(8)) return ok = false, 0;
  const double v = ReadF64(p + pos);
  pos += 8;
  return v;
}

bool TCursor::Skip(std::size_t n) {
  if (!Has(n)) return ok = false;
  pos += n;
  return true;
}

std::string TCursor::ZText(std::size_t max) {
  std::string s;
  while (pos < size && p[pos] != 0) {
    // Characters past max are dropped but still stepped over, so the cursor ends behind the NUL
    // and the next field lines up. Reaching the end without a NUL does not clear ok.
    if (s.size() < max) s += char(p[pos]);
    ++pos;
  }
  if (pos < size) ++pos;  // the NUL
  return s;
}

// --- Cells ----------------------------------------------------------------------------------------

void TCells::Place(std::int32_t cellLayer, std::int32_t row, std::int32_t col) {
  table.SeekLayerElem(cellLayer, row, col);
  table.GetElem();
  if (!look) return;
  gr_dta::TItem& item = table.item;
  const gr_dta::TItem& f = look->format;
  item.style = look->style;
  // The parts replace the cell's earlier ones. Only values whose bit is set are copied from the
  // look; the others stay as GetElem left them.
  item.privateParts = look->parts;
  if (look->parts & gr_dta::ppFont) item.font = f.font;
  if (look->parts & gr_dta::ppJustify) item.justify = f.justify;
  if (look->parts & gr_dta::ppBorders) item.borders = f.borders;
  if (look->parts & gr_dta::ppPattern) {
    item.paper.patternColor = f.paper.patternColor;
    std::memcpy(item.paper.pattern, f.paper.pattern, sizeof item.paper.pattern);
  }
  if (look->parts & gr_dta::ppPaper) item.paper.paperColor = f.paper.paperColor;
  if (look->parts & gr_dta::ppTextColor) item.textColor = f.textColor;
  if (look->parts & gr_dta::ppNumberFormat) item.numberFormat = f.numberFormat;
}

void TCells::Number(std::int32_t row, std::int32_t col, double value, std::uint32_t format, std::uint8_t type) {
  Place(layer, row, col);
  table.item.type = type;
  gr_dta::SetItemReal(table.item, value);
  // Done after Place, so an explicit format wins over the look's. The bit is or-ed in to keep the
  // look's other parts.
  if (format != gr_dta::kNoFormat) {
    table.item.numberFormat = std::uint16_t(format);
    table.item.privateParts |= gr_dta::ppNumberFormat;
  }
  table.PutElem();
}

void TCells::Text(std::int32_t row, std::int32_t col, const char* text) {
  Place(layer, row, col);
  table.item.type = gr_dta::ctText;
  gr_dta::SetItemText(table.item, text);
  table.PutElem();
}

void TCells::Logical(std::int32_t row, std::int32_t col, bool value) {
  Place(layer, row, col);
  table.item.type = gr_dta::ctLogical;
  table.item.value[0] = value ? 1 : 0;
  table.PutElem();
}

void TCells::Restyle(std::int32_t row, std::int32_t col) {
  Place(layer, row, col);
  // The type test keeps a restyle from storing a new empty cell.
  if (table.item.type != gr_dta::ctEmpty) table.PutElem();
}

void TCells::Formula(std::int32_t row, std::int32_t col, const std::string& text, std::int32_t formulaLayer) {
  sw_expr::CExprListElem2* e = view.Expression.NewElem();
  // Cut at 255 characters, so formula needs room for 256 with the NUL.
  const std::size_t n = std::min<std::size_t>(text.size(), kTextMax);
  std::memcpy(e->formula, text.data(), n);
  e->formula[n] = 0;
  e->layer = formulaLayer;
  e->row = row;
  e->col = col;
  view.Expression.exprList.Append(e);
  // A placeholder of the formula's cell, so that the view's compile links
  // the cell to its formula; the view computes the value.
  Place(formulaLayer, row, col);
  table.item.type = gr_dta::ctFormulaNumber;
  gr_dta::SetItemReal(table.item, 0);
  table.PutElem();
}

std::int32_t TCells::LastRow() {
  if (!table.SeekLayer(layer)) return -1;
  return std::min(table.GetLastRow(), kLastRow);
}

std::int32_t TCells::LastCol(std::int32_t row) {
  // The order matters: the row is sought within the layer just found, and GetLastCol then speaks
  // of that row.
  if (!table.SeekLayer(layer) || !table.SeekRow(row) || table.EmptyRow()) return -1;
  return std::min(table.GetLastCol(), kLastCol);
}

std::string CellText(dv_grid::CTableView& view, const gr_dta::TItem& item) {
  char out[dv_grid::kTextHigh + 1];
  // The error text is tried first; the ordinary text is made only when there is none.
  if (!dv_grid::CellErrorText(view, item, out)) dv_grid::CellText(view, item, out);
  return out;
}

std::uint32_t FormatOf(const gr_dta::TItem& item) { return item.numberFormat; }

TBusy::TBusy() { vgr::SetStockMouse(kBusyMouse); }
// Sets the arrow, not the cursor shown before, so an inner TBusy ends the hourglass of an outer
// one.
TBusy::~TBusy() { vgr::SetStockMouse(kArrowMouse); }

}  // namespace grid_io
