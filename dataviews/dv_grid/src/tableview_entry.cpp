// Typing into the table view's cells: the one entry point that turns a
// typed text into the cursor cell's contents (formula, array formula,
// number, date, time, logical value, text, in that order), the in-cell
// editor (a modal loop inside the key event that started it, stored as one
// undo step or put back), the in-cell edit rectangle and the hand-over of a
// typed key to the edit line.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "rtbase/convert.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "view_input.h"

namespace dv_grid {

namespace {

constexpr std::size_t kTrimHigh = 511;
constexpr std::uint16_t kGeneralNumber = 0x0001;
constexpr std::uint32_t kEntryDateCategory = 3;
constexpr std::uint32_t kEntryTimeCategory = 4;
constexpr std::int32_t kMinInset = 2;
constexpr std::int32_t kMinShrink = 4;
// A double border counts three times its width.
constexpr std::int32_t kDoubleBorder = 3;


// The text without leading and trailing blanks and tabs, at most high
// characters of it.
std::string Trimmed(const char* text, std::size_t high) {
  std::string s(text, strnlen(text, high));
  const std::size_t from = s.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

// The number format of the item: into its style when the style supplies
// it, else into the item itself.
void WriteNumberFormat(sw_dta::CDataTable& t, std::uint16_t format) {
  gr_dta::TItem& item = t.item;
  if (t.styleList != nullptr && item.style != 0) {
    t.styleList->SetStyleIndex(item.style);
    if (t.styleList->current.mask & gr_dta::ppNumberFormat) {
      t.styleList->current.numberFormat = format;
      t.styleList->PutStyle();
      item.numberFormat = format;
      return;
    }
  }
  item.privateParts |= gr_dta::ppNumberFormat;
  item.numberFormat = format;
}

std::int32_t BorderWidth(const gr_dta::TItemBorder& b) {
  return (b.flags & 1) ? kDoubleBorder * b.width : b.width;
}

}  // namespace

// --- Entry -------------------------------------------------------------------------------------------

bool CTableView::MakeActualItem(std::uint32_t high, char* text, bool arrayFormula) {
  if (PDTA == nullptr || text == nullptr) return false;
  gr_dta::TItem& item = PDTA->item;
  if (text[0] == '=') {
    if (!EnterFormula(high, text, arrayFormula)) return false;
  } else {
    Expression.DisposeExprList();
    const std::string number = Trimmed(text, kTrimHigh);
    bool ok = false;
    const double value =
        number.empty() ? 0 : rtbase::StrToReal(static_cast<qk::DWORD>(number.size() - 1), number.c_str(), ok);
    std::uint32_t format = 0;
    double when = 0;
    const std::string shortText = number.substr(0, kTextHigh);
    if (!number.empty() && ok) {
      item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(item, value);
      const std::uint32_t category = item.numberFormat >> 8;
      if (category == kEntryDateCategory || category == kEntryTimeCategory) WriteNumberFormat(*PDTA, kGeneralNumber);
    } else if (PDTA->numberList != nullptr && !shortText.empty() &&
               (PDTA->numberList->IsDateStr(std::uint32_t(shortText.size() - 1), shortText.c_str(), format, when) ||
                PDTA->numberList->IsTimeStr(std::uint32_t(shortText.size() - 1), shortText.c_str(), format, when))) {
      Expression.DisposeExprList();
      item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(item, when);
      if ((item.numberFormat >> 8) != (format >> 8)) WriteNumberFormat(*PDTA, std::uint16_t(format));
    } else if (bool logical = false; LogicalValue.IsLogicalItem(high, text, logical)) {
      item.type = gr_dta::ctLogical;
      item.value[0] = logical ? 1 : 0;
    } else {
      item.type = gr_dta::ctText;
      gr_dta::SetItemText(item, text);
    }
  }
  EditLineEntry = 0;
  CalcLogDim();
  OnCell();
  return true;
}

bool CTableView::EnterFormula(std::uint32_t high, char* text, bool arrayFormula) {
  char work[kTextHigh + 1] = {};
  std::memcpy(work, text, strnlen(text, std::min<std::uint32_t>(high, kTextHigh)));
  text[0] = '\0';
  std::string formula = work;
  if (arrayFormula && formula.size() > 1 && formula[1] != '=') formula.insert(0, "=");
  Expression.DisposeExprList();
  char error[kTextHigh + 1] = {};
  sw_expr::CExprListElem2* e = Expression.AddExpressionElem(ActualLayer, ActualRow, ActualCol, kTextHigh,
                                                            formula.c_str(), kTextHigh, error, 2);
  PDTA->item.exprRef = e->handle;
  auto cancel = [&] {
    if (Expression.exprList.Locate(e)) Expression.exprList.Remove();
    Expression.FreeElem(e);
    PDTA->item.exprRef = 0;
    std::memcpy(text, work, std::strlen(work) + 1);
    return false;
  };
  sw_expr::TValue value;
  if (e->tree != nullptr) {
    sw_expr::CExprListElem2* saved = Expression.current;
    Expression.current = e;
    Expression.EvaluateExpression(e->tree, e->kind, &value, kTextHigh, error);
    Expression.current = saved;
    if (e->kind == sw_expr::vtMatrix && value.type == sw_expr::vtMatrix && value.matrix != nullptr) {
      e->matrixRows = value.matrix->rows;
      e->matrixCols = value.matrix->cols;
      if (Expression.AndPMatrix(e) &&
          vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_MatrixOverlap, dv_grid_::_WriteExpression, nullptr,
                             vdlg::mbYesNo, vdlg::miExclamation) != vdlg::cmYes) {
        sw_expr::CTableExprEngine::DonePMatrix(value.matrix);
        return cancel();
      }
    }
  } else if (EditLineEntry &&
             vdlg::DoMessageBox(this, formula.c_str(), RefusalText(formula, error).c_str(), dv_grid_::_EndEditing,
                                nullptr, vdlg::mbYesNo, vdlg::miNone) != vdlg::cmYes) {
    return cancel();
  }
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
  PDTA->GetElem();
  if (e->tree != nullptr) {
    sw_expr::CExprListElem2* saved = Expression.current;
    Expression.current = e;
    Expression.SetItemType(e, value, PDTA->item);
    Expression.current = saved;
  } else {
    PDTA->item.type = gr_dta::ctFormulaLogical;
    PDTA->item.value[0] = 0;
  }
  PDTA->item.exprRef = e->handle;
  return true;
}

std::string CTableView::RefusalText(const std::string& formula, const char* error) {
  // The parse again, for the place where it stopped: 1-based in the typed
  // text, its leading "=" counted.
  const std::size_t lead = std::min(formula.find_first_not_of('='), formula.size());
  const std::string body = formula.substr(lead);
  char ignored[kTextHigh + 1] = {};
  if (sw_expr::TExprTreeRecord* t = Expression.ParseFormula(body.c_str(), ActualLayer, kTextHigh, ignored))
    Expression.DisposeExpression(t);
  const std::size_t at = std::min<std::size_t>(Expression.reader.GetTokenPosition().Offset, body.size());
  // A text in double quotes: the reason is how a text is written.
  const bool quoted = at < body.size() && body[at] == '"';
  return std::string(quoted ? dv_grid_::_QuotedText : error) + " (" + dv_grid_::_AtCharacter + " " +
         std::to_string(lead + at + 1) + ")";
}

void CTableView::StoreActualItem(bool modified) {
  if (PDTA == nullptr) return;
  PDTA->UndoStart(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol, ActualRow, ActualCol, sw_dta::ukValues, 0,
                  &Expression);
  PDTA->AppendElem(0, &Expression);
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
  PDTA->PutElem();
  PDTA->SendEvent();
  PDTA->UndoFinish();
  PaintActiveItem();
  PaintModified(modified);
}

void CTableView::PaintActiveItem() {
  if (PDTA == nullptr) return;
  if (AutoCalc) Recalculate(true);
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  PaintViewItem();
  if (PToolBox != nullptr) DisplayELine();
  // Graphs over the cell (or over a formula) read their data again.
  if (std::any_of(FrameList.Elements().begin(), FrameList.Elements().end(),
                  [](const auto& f) { return f->kind == gr_dta::fkGraph; }))
    DisplayUpdateGraph();
}

// --- The in-cell editor ------------------------------------------------------------------------------

void CTableView::InitEditBuffer() {
  if (PDTA == nullptr) return;
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  const gr_dta::TItem& item = PDTA->item;
  vcore::TRect r{GetXPos(ActualCol), GetYPos(ActualRow),
                 std::int32_t(ColSize.GetSize(std::uint32_t(ActualCol))) - VGridWidth,
                 std::int32_t(RowSize.GetSize(std::uint32_t(ActualRow))) - HGridWidth};
  const std::int32_t top = std::max(BorderWidth(item.borders.side[bsTop]), kMinInset);
  const std::int32_t vertical = top + BorderWidth(item.borders.side[bsBottom]);
  const std::int32_t left = std::max(BorderWidth(item.borders.side[bsLeft]), kMinInset);
  const std::int32_t horizontal = left + BorderWidth(item.borders.side[bsRight]);
  r.x += left;
  r.y += top;
  r.w -= std::max(horizontal, kMinShrink);
  r.h -= std::max(vertical, kMinShrink);
  EditRect = r;
  EditY = (item.justify & (1u << 7)) ? r.h : (item.justify & (1u << 5)) ? r.h / 2 : 0;
  EditX = r.w;
}

void CTableView::EditItemInPlace(vcore::TEvent* event) {
  if (PDTA == nullptr || event == nullptr) return;
  const gr_dta::TItem saved = PDTA->item;
  char text[kTextHigh + 1] = {};
  InitEditBuffer();
  text[0] = char(vcore::KeyChar(event->Code));
  PutEditBuffer(kTextHigh, text);
  std::uint32_t key = 0;
  bool stored = false;
  {
    CInputHold hold(*this);
    // A formula that does not compile asks, with its reason, before it is
    // stored as an erroneous entry; answered No it stays here to be mended
    // or put back by Escape.
    auto store = [&](bool array) {
      PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
      EditLineEntry = 1;
      if (MakeActualItem(kTextHigh, text, array)) return true;
      EditLineEntry = 0;
      InitEditBuffer();
      PutEditBuffer(kTextHigh, text);
      return false;
    };
    for (;;) {
      vcore::TEvent e;
      if (!NextViewEvent(*this, e)) break;
      if (e.Kind == vcore::evMouseDown) {
        if (e.Button() & vcore::mbLeft) {
          if (store(false)) {
            stored = true;
            break;
          }
        } else if (e.Button() & vcore::mbRight) {
          break;
        }
        continue;
      }
      if ((e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) == 0) continue;
      const std::uint32_t code = vcore::FoldShift(e.Code);
      const std::size_t length = std::strlen(text);
      if (vcore::KeyChar(code) >= kFirstPrintable) {
        if (length < kTextHigh) text[length] = char(vcore::KeyChar(code));
        PutEditBuffer(kTextHigh, text);
      } else if (code == kKeyEsc) {
        break;
      } else if (code == kKeyBack) {
        if (length > 0) text[length - 1] = '\0';
        PutEditBuffer(kTextHigh, text);
      } else if (code == kKeyEnter || code == kKeyCtrlEnter || code == kKeyTab || code == kKeyShiftTab ||
                 code == kKeyLeft || code == kKeyRight || code == kKeyUp || code == kKeyDown) {
        if (store(code == kKeyCtrlEnter)) {
          stored = true;
          key = code;
          break;
        }
      }
    }
  }
  if (stored) {
    StoreActualItem();
    if ((key == kKeyTab || key == kKeyRight) && ActualCol < Cols - 1) {
      SetItem(ActualCol + 1, ActualRow);
      MoveDir = mdRight;
    } else if (key == kKeyEnter) {
      AutoSetItem();
    } else if ((key == kKeyLeft || key == kKeyShiftTab) && TitleCols < ActualCol) {
      SetItem(ActualCol - 1, ActualRow);
      MoveDir = mdLeft;
    } else if (key == kKeyUp && TitleRows < ActualRow) {
      SetItem(ActualCol, ActualRow - 1);
      MoveDir = mdUp;
    } else if (key == kKeyDown && ActualRow < Rows - 1) {
      SetItem(ActualCol, ActualRow + 1);
      MoveDir = mdDown;
    }
  } else {
    PDTA->item = saved;
    DisplayELine();
    PaintViewSelectBorder(false);
    PaintViewItem();
    PaintViewSelectBorder(true);
  }
  EditRect = {};
  if (PEditLine != nullptr) PEditLine->SetSelect(false);
  Deselect();
  Select();
}

void CTableView::EditInInputLine(vcore::TEvent* event) {
  if (PEditLine == nullptr || PEditLine->Box() == nullptr) return;
  CEditLineBox* box = PEditLine->Box();
  box->Deselect();
  DeselectArea();
  box->Select();
  // The typed key replaces what the box shows; the arrows store too.
  box->StateSet = esFromCell | esClear;
  box->ReceiveEvent(event);
}

}  // namespace dv_grid
