// The table instrument's procedures (vi_gridbox/table_procedures.h): the
// signature table, its description for the environment, the dispatch and
// the argument conversions, and the procedures on cell values, the active
// cell, the table's state and its files.
#include "vi_gridbox/table_procedures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/texts.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_gridbox/table_formats.h"
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox_/icons.h"

namespace vi_gridbox {


namespace {

using qk_def::TValue;

constexpr DWORD kArgumentHigh = 255;
constexpr DWORD kProcedurePathHigh = 259;
// A procedure's message (the table engine's texts are shorter).
constexpr DWORD kMessageHigh = 255;
// A row argument that did not convert.
constexpr DWORD kNotConverted = 0xFFFFFFFF;


// Whether a signature names parameters ("Name#..." with something before
// a result part).
bool HasParameters(const char* signature) {
  const char* hash = std::strchr(signature, '#');
  return hash != nullptr && hash[1] != '\0' && hash[1] != '#';
}

// Whether a signature's result part is a boolean ("Name#...#l").
bool HasBooleanResult(const char* signature) {
  const char* result = std::strrchr(signature, '#');
  const char* first = std::strchr(signature, '#');
  return result != first && std::strcmp(result, "#l") == 0;
}

}  // namespace

// --- Arguments ------------------------------------------------------------------------------

bool RejectArgument(DWORD errHigh, char* errText, const char* message) {
  if (errText != nullptr) rtbase::StrAssign(errHigh, errText, rtbase::StrLength(0xFFFF, message), message);
  return false;
}

bool CTableInstrument::ArgumentLayer(const TValue& v, DWORD& layer, DWORD errHigh, char* errText) {
  if (TableView == nullptr) return RejectArgument(errHigh, errText, dv_grid_::_BadLayer);
  if (qk_def::IsStringType(v.Type)) {
    char name[kArgumentHigh + 1] = "";
    if (!qk_def::GetValueString(v, kArgumentHigh, name) || name[0] == '\0')
      return RejectArgument(errHigh, errText, dv_grid_::_BadLayer);
    std::int32_t index = 0;
    bool flag = false;
    if (!TableView->LayerList.GetPageIndex(kArgumentHigh, name, index, flag) || index < 1)
      return RejectArgument(errHigh, errText, dv_grid_::_BadLayer);
    layer = DWORD(index);
    return true;
  }
  if (!ArgumentNumber(v, layer)) return RejectArgument(errHigh, errText, vi_gridbox_::_WrongArgumentType);
  if (layer > DWORD(std::max(TableView->LayerList.GetLastIndex(), 0))) return RejectArgument(errHigh, errText, dv_grid_::_BadLayer);
  return true;
}

bool CTableInstrument::ArgumentRow(const TValue& v, DWORD& row, DWORD errHigh, char* errText) {
  if (!ArgumentNumber(v, row) || row == kNotConverted) return RejectArgument(errHigh, errText, vi_gridbox_::_WrongArgumentType);
  if (row > kMaxRow) return RejectArgument(errHigh, errText, dv_grid_::_BadRow);
  return true;
}

bool CTableInstrument::ArgumentColumn(const TValue& v, DWORD& column, DWORD errHigh, char* errText) {
  if (qk_def::IsStringType(v.Type)) {
    char name[kArgumentHigh + 1] = "";
    std::int32_t col = -1;
    if (!qk_def::GetValueString(v, kArgumentHigh, name) || !sw_dlg::GetColNumber2(kArgumentHigh, name, col) ||
        col < 0 || col >= std::int32_t(kMaxColumn))
      return RejectArgument(errHigh, errText, dv_grid_::_BadCol);
    column = DWORD(col) + 1;
    return true;
  }
  if (!ArgumentNumber(v, column)) return RejectArgument(errHigh, errText, vi_gridbox_::_WrongArgumentType);
  if (column > kMaxColumn) return RejectArgument(errHigh, errText, dv_grid_::_BadCol);
  return true;
}

bool CTableInstrument::ArgumentPosition(const TValue* arguments, TCellPos& pos, DWORD errHigh, char* errText) {
  if (!ArgumentLayer(arguments[0], pos.Layer, errHigh, errText) || !ArgumentRow(arguments[1], pos.Row, errHigh, errText) ||
      !ArgumentColumn(arguments[2], pos.Column, errHigh, errText))
    return false;
  pos.Layer = std::min(pos.Layer, TableLayers);
  return true;
}

bool CTableInstrument::ArgumentArea(const TValue* arguments, TCellArea& area, DWORD errHigh, char* errText) {
  return ArgumentLayer(arguments[0], area.Layer, errHigh, errText) &&
         ArgumentRow(arguments[1], area.Row1, errHigh, errText) &&
         ArgumentColumn(arguments[2], area.Col1, errHigh, errText) &&
         ArgumentRow(arguments[3], area.Row2, errHigh, errText) &&
         ArgumentColumn(arguments[4], area.Col2, errHigh, errText);
}

DWORD CTableInstrument::LayerOf(DWORD layer) const {
  return layer == 0 && TableView != nullptr ? DWORD(TableView->ActualLayer) : layer;
}

// --- The environment's view of the procedures --------------------------------------------------

DWORD CTableInstrument::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                    char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD i = 0; i < kTableProcedures; ++i)
    if (vi_frame::MatchSignature(TableProcedures[i].Signature, nameHigh, signature, sigHigh, declared))
      return i;
  return qk_vinst::kNoMethod;
}

void CTableInstrument::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  DescribeEvents(flags, e);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (DWORD i = 0; i < kTableProcedures; ++i) {
    const TTableProcedure& p = TableProcedures[i];
    if (i == prGetCellType) continue;
    e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(p.Signature), p.Signature, vi_frame::TextHigh(p.Names),
                 p.Names);
  }
}

// --- Dispatch ---------------------------------------------------------------------------------------

bool CTableInstrument::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kTableProcedures) return false;
  if (methodId == prClearError) {
    if (ErrorState) ClearError();
    return true;
  }
  if (ErrorState) return true;
  if ((view::CView::State & view::sfPrinting) && methodId != prIsPrinting) return false;
  if (arguments == nullptr && HasParameters(TableProcedures[methodId].Signature)) return false;
  // A known procedure never fails the call, so that a bad position or
  // name cannot stop the application: one that did not run answers its
  // FALSE (when it has a result) and a refused argument's message goes to
  // the error log as well as into the caller's buffer.
  char message[kMessageHigh + 1] = "";
  const bool ran = RunProcedure(methodId, arguments, result, kMessageHigh, message);
  if (message[0] != '\0') {
    LogRefusal(methodId, message);
    RejectArgument(errHigh, errText, message);
  }
  if (!ran && HasBooleanResult(TableProcedures[methodId].Signature)) qk_def::SetValueBoolean(&result, false);
  return true;
}

void CTableInstrument::LogRefusal(DWORD id, const char* message) {
  const char* signature = TableProcedures[id].Signature;
  LogError(std::string(signature, std::strcspn(signature, "#")) + " : " + message);
}

void CTableInstrument::LogError(const std::string& text) {
  const std::string line = std::string(kClassName) + " " + Name.Text + " : " + text;
  AddLogMessage(qk_vinst::lkError, true, DWORD(line.size() - 1), line.c_str());
}

bool CTableInstrument::RunProcedure(DWORD id, TValue* a, TValue& result, DWORD errHigh, char* errText) {
  const auto answer = [&result](bool value) { qk_def::SetValueBoolean(&result, value); };
  const auto activeRow = [this] { return TableView != nullptr ? DWORD(TableView->ActualRow + 1) : 0u; };
  const auto activeCol = [this] { return TableView != nullptr ? DWORD(TableView->ActualCol + 1) : 0u; };
  const auto activeLayer = [this] { return TableView != nullptr ? DWORD(TableView->ActualLayer) : 0u; };
  TCellPos pos;
  switch (id) {
    case prSetRealValue:
    case prSetStringValue:
    case prSetBooleanValue:
      if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
      WriteCellValue(pos.Layer, pos.Row, pos.Column, a[3], false);
      if (TableView != nullptr && qk_expr::ValueToBooleanEx(a[4], this)) TableView->Recalculate(true);
      if (qk_expr::ValueToBooleanEx(a[5], this)) PaintGraphs();
      return true;
    case prGetRealValue:
    case prGetStringValue:
    case prGetBooleanValue: {
      if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
      TValue cell{};
      const bool read = ReadCellValue(pos.Layer, pos.Row, pos.Column, cell, false);
      if (id == prGetRealValue) {
        qk_expr::AssignValueLongRealEx(&a[3], read ? qk_expr::ValueToLongRealEx(cell, this) : 0.0, this);
      } else if (id == prGetBooleanValue) {
        qk_expr::AssignValueBooleanEx(&a[3], read && qk_expr::ValueToBooleanEx(cell, this), this);
      } else {
        char text[kArgumentHigh + 1] = "";
        if (read) qk_expr::ValueToStringEx(cell, kArgumentHigh, text, this);
        qk_expr::AssignValueStringEx(&a[3], kArgumentHigh, text, this);
      }
      qk_def::DoneValue(&cell);
      return true;
    }
    case prGetTypeOfCell:
    case prGetCellType: {
      if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
      TValue cell{};
      DWORD kind = tcNone;
      if (ReadCellValue(pos.Layer, pos.Row, pos.Column, cell, false))
        kind = cell.Type == qk_def::vtLongReal ? tcNumber : cell.Type == qk_def::vtBoolean ? tcBoolean : tcText;
      qk_def::DoneValue(&cell);
      static constexpr DWORD kTypes[4] = {0, kCellTypeNumber, kCellTypeBoolean, kCellTypeText};
      qk_expr::AssignValueCard32Ex(&a[3], id == prGetTypeOfCell ? kind : kTypes[kind], this);
      return true;
    }
    case prIsBlank:
    case prIsNumber:
    case prIsText:
    case prIsBoolean: {
      if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
      const bool inside = TableView != nullptr && pos.Row >= 1 && pos.Column >= 1;
      const std::uint32_t type = inside ? TableView->CellType(std::int32_t(pos.Layer), std::int32_t(pos.Row - 1),
                                                              std::int32_t(pos.Column - 1))
                                        : 0;
      bool is = false;
      switch (id) {
        case prIsBlank: is = !inside || type <= gr_dta::ctFormat; break;
        case prIsNumber: is = inside && (type == gr_dta::ctNumber || type == gr_dta::ctFormulaNumber || type == gr_dta::ctArrayNumber); break;
        case prIsText: is = inside && (type == gr_dta::ctText || type == gr_dta::ctFormulaText); break;
        default: is = inside && (type == gr_dta::ctLogical || type == gr_dta::ctFormulaLogical); break;
      }
      answer(is);
      return true;
    }
    case prGetActiveLayer:
      qk_def::SetValueCard32(&result, activeLayer());
      return true;
    case prGetActiveRow:
      qk_def::SetValueCard32(&result, activeRow());
      return true;
    case prGetActiveCol:
      qk_def::SetValueCard32(&result, activeCol());
      return true;
    case prGetActivePos:
      qk_expr::AssignValueCard32Ex(&a[0], activeLayer(), this);
      qk_expr::AssignValueCard32Ex(&a[1], activeRow(), this);
      qk_expr::AssignValueCard32Ex(&a[2], activeCol(), this);
      return true;
    case prGetLastLayer:
      qk_def::SetValueCard32(&result, TableView != nullptr ? DWORD(std::max(TableView->LayerList.GetLastIndex(), 0)) : 0u);
      return true;
    case prGetEditable:
      qk_expr::AssignValueBooleanEx(&a[0], Editable != 0, this);
      return true;
    case prSetEditable:
      Editable = qk_expr::ValueToBooleanEx(a[0], this) ? 1 : 0;
      SetViewEditable(Editable != 0);
      SetEditCommands(Editable != 0);
      return true;
    case prIsPrinting:
      qk_expr::AssignValueBooleanEx(&a[0], TableView != nullptr && TableView->DocumentPrinting(), this);
      return true;
    case prRecalculate:
      if (TableView != nullptr) TableView->Recalculate(true);
      return true;
    case prClear:
      if (TableView != nullptr) {
        TableView->Clear();
        TableView->InvalidateView();
      }
      return true;
    case prPaintGraphs:
      PaintGraphs();
      return true;
    case prPrintTable:
    case prPrintTableLandscape:
      if (TableView == nullptr || (TableView->view::CView::State & view::sfPrinting)) return true;
      PreparePrint(id == prPrintTableLandscape);
      if (id == prPrintTableLandscape && TableView->PrintParam != nullptr) {
        if (qk_expr::ValueToBooleanEx(a[0], this)) TableView->PrintParam->Options |= vi_dvgrid::kPrintLandscape;
        else TableView->PrintParam->Options &= ~vi_dvgrid::kPrintLandscape;
      }
      StartPrinting();
      return true;
    case prPrintTableLayers:
    case prPrintTableLayersLandscape: {
      DWORD from = 0, to = 0;
      if (!ArgumentLayer(a[0], from, errHigh, errText) || !ArgumentLayer(a[1], to, errHigh, errText)) return false;
      if (TableView == nullptr || (TableView->view::CView::State & view::sfPrinting)) return true;
      const bool landscape = id == prPrintTableLayersLandscape;
      PreparePrint(landscape);
      if (landscape && TableView->PrintParam != nullptr) {
        if (qk_expr::ValueToBooleanEx(a[2], this)) TableView->PrintParam->Options |= vi_dvgrid::kPrintLandscape;
        else TableView->PrintParam->Options &= ~vi_dvgrid::kPrintLandscape;
        TableView->Landscape = (TableView->PrintParam->Options & vi_dvgrid::kPrintLandscape) != 0;
      }
      TableView->PrintLayerFrom = std::int32_t(LayerOf(from));
      TableView->PrintLayerTo = std::int32_t(LayerOf(to));
      view::CEventHandler::Send(TableView, vi_dvgrid::kBroadcast, vi_dvgrid::kCmPrintLayers);
      return true;
    }
    case prSetDVLogPos: {
      DWORD column = 0, row = 0;
      if (!ArgumentColumn(a[0], column, errHigh, errText) || !ArgumentRow(a[1], row, errHigh, errText)) return false;
      if (TableView == nullptr || column < 1 || row < 1) return true;
      TableView->NewLogPos({std::int32_t(column - 1), std::int32_t(row - 1)});
      TableView->InvalidateView();
      return true;
    }
    case prShowTable:
      ShowTable();
      return true;
    case prHideTable:
      HideTable();
      return true;
    case prOpenTable: {
      char path[kProcedurePathHigh + 1] = "";
      qk_expr::ValueToStringEx(a[0], kProcedurePathHigh, path, this);
      qk_expr::AssignValueBooleanEx(&a[1], OpenTable(path), this);
      return true;
    }
    case prSaveTable: {
      char name[kProcedurePathHigh + 1] = "", path[kProcedurePathHigh + 1] = "";
      qk_expr::ValueToStringEx(a[0], kProcedurePathHigh, name, this);
      if (PRed == nullptr || !PRed->Resolve(rtbase::StrLength(kProcedurePathHigh, name), name, kProcedurePathHigh, path))
        rtbase::StrAssign(kProcedurePathHigh, path, kProcedurePathHigh, name);
      // A failed save is logged with its reason; the run goes on.
      return SaveTable(path);
    }
    default:
      return RunMoveProcedure(id, a, result, errHigh, errText);
  }
}

// A print request with a setup keeps the view's print setup (its
// landscape bit becomes the one kept) or makes the default one, which is
// dropped again when printing starts; one without a setup prints with
// what the view has.
void CTableInstrument::PreparePrint(bool setup) {
  if (TableView == nullptr) return;
  if (!setup) {
    TableView->ResetSetup = false;
    return;
  }
  if (TableView->PrintParam != nullptr) {
    TableView->Landscape = (TableView->PrintParam->Options & vi_dvgrid::kPrintLandscape) != 0;
    return;
  }
  TableView->ResetSetup = true;
  (void)TableView->InitDefaultPrintPageParam();
}

void CTableInstrument::PaintGraphs() {
  if (Owner != nullptr) Owner->OffXorRect(Rect);
  if (TableView != nullptr) TableView->DisplayUpdate();
}

}  // namespace vi_gridbox
