// The text form of the table view's current layer: the cell texts of each
// row separated by TAB, rows ended by CR LF, the whole ended by a NUL, in
// 8-bit text or UTF-16 (the clipboard copy puts both), and its length;
// the text of one cell, and the error text of an error cell.
#include <cstdint>
#include <cstring>

#include "dv_grid/numbers.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "rtbase/codepage.h"

namespace dv_grid {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::uint32_t kNumberHigh = 80;
// The last error code with a text of its own (later ones read "#ERROR"),
// and the code of a cell whose formula is unknown to the engine.
constexpr std::uint32_t kErrorCodeLast = 15;
constexpr std::uint32_t kNoExpression = 0xFFFFFFFF;

// Walks the rows and cells of the text form, handing each piece of text
// (cell texts, TABs, line ends) to put; the storage's position stays.
template <class F>
void WalkText(CTableView& v, F put) {
  sw_dta::CDataTable* t = v.PDTA;
  if (!t) return;
  sw_dta::TBakElem saved;
  t->Push2(saved);
  t->SeekLayer(v.ActualLayer);
  const std::int32_t lastRow = t->GetLastRow();
  const bool marked = v.SelectAreas.first != nullptr;
  char text[kTextHigh + 1];
  for (std::int32_t r = 0; r <= lastRow && r < kMaxRows; ++r) {
    if (t->SeekRow(r) && !t->EmptyRow()) {
      const std::int32_t last = std::min(t->GetLastCol(), kMaxCols - 1);
      for (std::int32_t k = 0; k <= last; ++k) {
        if ((!marked || v.SelectAreas.InArea(r, k)) && t->ReadLayerElem(v.ActualLayer, r, k)) {
          CellText(v, t->item, text);
          put(text);
        }
        if (k != last) put("\t");
        t->SeekLayer(v.ActualLayer);
      }
    }
    put(kLineEnd);
  }
  t->Pop2(saved);
}

}  // namespace

bool CellErrorText(CTableView& v, const gr_dta::TItem& item, char (&out)[kTextHigh + 1]) {
  out[0] = 0;
  if (item.type == gr_dta::ctArrayError) {
    const std::uint32_t code = gr_dta::ItemCode(item);
    std::strncpy(out, code > kErrorCodeLast ? dv_grid_::_ErrorExpr : dv_grid_::CError[code], kTextHigh);
    out[kTextHigh] = 0;
    return true;
  }
  if (!gr_dta::IsExpression(item.type)) return false;
  const std::uint32_t code = v.Expression.GetError(v.Expression.ElemOfRef(item.exprRef), kTextHigh, out);
  if (code != 0 && code != kNoExpression) return true;
  out[0] = 0;
  return false;
}

void CellText(CTableView& v, const gr_dta::TItem& item, char (&out)[kTextHigh + 1]) {
  out[0] = 0;
  switch (item.type) {
    case gr_dta::ctNumber:
    case gr_dta::ctFormulaNumber:
    case gr_dta::ctArrayNumber:
      if (v.PDTA->numberList) v.PDTA->numberList->NumberToStr(gr_dta::ItemReal(item), item.numberFormat, kNumberHigh, out);
      out[kNumberHigh] = 0;
      break;
    case gr_dta::ctText:
    case gr_dta::ctFormulaText:
      std::strncpy(out, gr_dta::ItemText(item), kTextHigh);
      out[kTextHigh] = 0;
      break;
    case gr_dta::ctLogical:
    case gr_dta::ctFormulaLogical:
      v.LogicalValue.GetLogicalString(item.value[0] != 0, kTextHigh, out);
      break;
    default: break;
  }
}

std::uint32_t CTableView::TextSize() {
  std::uint32_t n = 0;
  WalkText(*this, [&](const char* s) { n += std::uint32_t(std::strlen(s)); });
  return n;
}

bool CTableView::SaveText(vstream::CStream* stream, bool wide) {
  if (!stream) return true;
  char16_t units[kTextHigh + 2];
  auto put = [&](const char* s) {
    const std::uint32_t n = std::uint32_t(std::strlen(s));
    if (n == 0) return;
    if (!wide) {
      stream->WrBin(n, s, n);
      return;
    }
    // Code page 1250 has one UTF-16 unit a character.
    rtbase::StrAnsiToWide(n - 1, s, kTextHigh + 1, units);
    stream->WrBin(2 * n, units, 2 * n);
  };
  WalkText(*this, put);
  if (wide) {
    const char16_t nul = 0;
    stream->WrBin(2, &nul, 2);
  } else {
    const char nul = 0;
    stream->WrBin(1, &nul, 1);
  }
  return true;
}

}  // namespace dv_grid
