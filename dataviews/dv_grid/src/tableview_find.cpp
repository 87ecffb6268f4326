// The table view's find and replace: the find dialog's step with its
// histories, the range and direction of the search, the searchable text of
// a cell, the search step over the cells and the marked areas, the
// replacement typed into the cell, and search again.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <cstdio>

#include "dv_grid/cellcmd.h"
#include "dv_grid/dlg_bytes.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vdlg.h"
#include "view_input.h"

namespace dv_grid {

namespace {

// FindOptions bits: the find box's.
using sw_dlg::foAsk;
using sw_dlg::foBackward;
using sw_dlg::foData;
using sw_dlg::foFormulas;
using sw_dlg::foForward;
using sw_dlg::foFromCursor;
using sw_dlg::foIgnoreCase;
using sw_dlg::foMarked;
using sw_dlg::foReplaceAll;
using sw_dlg::foWhole;
constexpr std::int32_t kNoMatch = 0x7FFFFFFF;
constexpr std::int32_t kPlainDigits = 15;
constexpr std::uint32_t kFindHistoryMax = sw_dlg::kHistoryMax;

// The result of a search step: a hit, none, or the stop answer.
enum class TFindStep { Found, NotFound, Stopped };

std::string Upper(const std::string& s) {
  std::string u = s;
  if (!u.empty()) rtbase::StrUpper(qk::DWORD(u.size()), u.data());
  return u;
}

// The element unlinked and its storage released.
void Drop(vlist::CBList& list, vlist::CBListElem* e) {
  if (!list.Locate(e)) return;
  list.Remove();
  void* p = e;
  rtbase::StorageFree(p);
}

// The text at the front of the history, once, the list at most 16 long.
void Remember(vlist::CBList& list, const char* text) {
  if (text[0] == '\0') return;
  for (vlist::CBListElem* p = list.first; p != nullptr; p = p->next)
    if (std::strcmp(static_cast<CTextElem*>(p)->text, text) == 0) {
      Drop(list, p);
      break;
    }
  auto* e = utilkit::StorageNew<CTextElem>();
  std::snprintf(e->text, sizeof e->text, "%s", text);
  list.InsertFirst(e);
  while (list.count > kFindHistoryMax) Drop(list, list.last);
}

std::vector<sw_dlg::TTableArea> AreasOf(const CTableView& v) {
  std::vector<sw_dlg::TTableArea> out;
  for (vlist::CBListElem* p = v.SelectAreas.first; p != nullptr; p = p->next)
    out.push_back(static_cast<sw_dlg::CTableAreaListElem*>(p)->area);
  return out;
}

struct TFinder {
  CTableView& v;
  bool forward() const { return (v.FindOptions & foBackward) == 0; }

  // The searchable text of the cell, or FALSE.
  bool CellText(std::int32_t row, std::int32_t col, std::string& out) {
    if (!v.PDTA->ReadLayerElem(v.ActualLayer, row, col)) return false;
    const gr_dta::TItem& item = v.PDTA->item;
    if (item.type == gr_dta::ctNumber && (v.FindOptions & foData)) {
      char s[64] = {};
      bool ok = false;
      rtbase::LngRealToStr(kPlainDigits, false, gr_dta::ItemReal(item), sizeof s - 1, s, ok);
      out = ok ? s : "";
      return true;
    }
    if (item.type == gr_dta::ctText && (v.FindOptions & foData)) {
      out = gr_dta::ItemText(item);
      return true;
    }
    if (gr_dta::IsExpression(item.type) && (v.FindOptions & foFormulas)) {
      sw_expr::CExprListElem2* e = v.Expression.ElemOfRef(item.exprRef);
      if (e == nullptr) return false;
      char text[kTextHigh + 1] = {};
      v.Expression.GetFormula(e, kTextHigh, text);
      out = text;
      return true;
    }
    return false;
  }
  void Load() {
    TFindPosRef p = pos();
    std::string text;
    if (!CellText(p.row, p.col, text)) {
      p.match = kNoMatch;
      return;
    }
    std::snprintf(v.FindBuf, sizeof v.FindBuf, "%s", text.c_str());
    const std::string compared = (v.FindOptions & foIgnoreCase) ? Upper(text) : text;
    std::snprintf(v.FoundText, sizeof v.FoundText, "%s", compared.c_str());
    p.match = forward() ? -1 : std::int32_t(compared.size());
  }
  using TFindPosRef = CTableView::TFindPos&;
  TFindPosRef pos() { return v.FindPos; }

  std::int32_t LastRow() { return v.PDTA->SeekLayer(v.ActualLayer) ? v.PDTA->GetLastRow() : -1; }

  // The range of a marked area; FALSE when the used rows end before it.
  bool SetArea(const sw_dlg::TTableArea& a) {
    TFindPosRef p = pos();
    p.firstRow = a.firstRow, p.lastRow = std::min(a.lastRow, LastRow());
    p.firstCol = a.firstCol, p.lastCol = a.lastCol;
    if (p.lastRow < p.firstRow) return false;
    p.row = forward() ? p.firstRow : p.lastRow;
    p.col = forward() ? p.firstCol : p.lastCol;
    return true;
  }

  // The range from the cursor: forward from its row's first column to
  // the end of the used rows, backward from its row's last column to the
  // layer's first cell; FALSE when forward the used rows end above it.
  bool FromCursor(std::int32_t last) {
    TFindPosRef p = pos();
    p.firstCol = 0, p.lastCol = v.Cols - 1;
    if (forward()) {
      if (v.ActualRow > last) return false;
      p.firstRow = v.ActualRow, p.lastRow = last;
    } else {
      p.firstRow = 0, p.lastRow = v.ActualRow;
    }
    p.row = v.ActualRow, p.col = v.ActualCol;
    return true;
  }

  // The range of the options; FALSE when there is nothing to search.
  bool Start() {
    const std::int32_t last = LastRow();
    if (last < 0) return false;
    TFindPosRef p = pos();
    p.area = 0;
    p.firstCol = 0, p.lastCol = v.Cols - 1, p.firstRow = 0, p.lastRow = last;
    if (v.FindOptions & foMarked) {
      const std::vector<sw_dlg::TTableArea> areas = AreasOf(v);
      if (areas.empty() || !SetArea(areas.front())) return false;
    } else if (v.FindOptions & foWhole) {
      p.row = forward() ? 0 : last;
      p.col = forward() ? 0 : v.Cols - 1;
    } else if (!FromCursor(last)) {
      return false;
    }
    std::snprintf(v.FindWork, sizeof v.FindWork, "%s", v.FindText);
    if (v.FindOptions & foIgnoreCase) rtbase::StrUpper(qk::DWORD(std::strlen(v.FindWork)), v.FindWork);
    Load();
    return true;
  }

  // Whether the cursor lies in the range last searched.
  bool CursorInRange() {
    const TFindPosRef p = pos();
    return v.ActualRow >= p.firstRow && v.ActualRow <= p.lastRow && v.ActualCol >= p.firstCol &&
           v.ActualCol <= p.lastCol;
  }

  // Search again from a cursor that moved since the last command: the
  // search starts at it (the range from the cursor built anew); FALSE
  // when that range holds nothing.
  bool Restart() {
    if (!(v.FindOptions & (foMarked | foWhole))) {
      if (!FromCursor(LastRow())) return false;
    } else {
      pos().row = v.ActualRow, pos().col = v.ActualCol;
    }
    Load();
    return true;
  }

  // The next cell of the range (and of the next marked area); FALSE at its end.
  bool Next() {
    TFindPosRef p = pos();
    if (forward()) {
      if (++p.col <= p.lastCol) return true;
      p.col = p.firstCol;
      if (++p.row <= p.lastRow) return true;
    } else {
      if (--p.col >= p.firstCol) return true;
      p.col = p.lastCol;
      if (--p.row >= p.firstRow) return true;
    }
    if (!(v.FindOptions & foMarked)) return false;
    const std::vector<sw_dlg::TTableArea> areas = AreasOf(v);
    while (std::size_t(++p.area) < areas.size())
      if (SetArea(areas[std::size_t(p.area)])) return true;
    return false;
  }

  bool Inside() {
    TFindPosRef p = pos();
    const std::int32_t needle = std::int32_t(std::strlen(v.FindWork));
    if (needle == 0) return false;
    const std::string hay = v.FoundText;
    const auto length = std::uint32_t(hay.size()), n = std::uint32_t(needle);
    if (forward()) {
      const std::uint32_t hit = sw_dlg::BufNextPos(hay.data(), std::uint32_t(p.match + 1), length, v.FindWork, n);
      if (hit == sw_dlg::kNotFound) return false;
      p.match = std::int32_t(hit);
      return true;
    }
    // Backwards: the last occurrence that ends before the current one starts.
    if (p.match <= 0 || length == 0) return false;
    const std::uint32_t last = std::min(std::uint32_t(p.match - 1), length - 1);
    const std::uint32_t end = sw_dlg::BufNextRPos(hay.data() + last, last, length, v.FindWork + n - 1, n);
    if (end == sw_dlg::kNotFound) return false;
    p.match = std::int32_t(end - (n - 1));
    return true;
  }

  TFindStep Replace() {
    TFindPosRef p = pos();
    if (v.FindOptions & foAsk) {
      const std::uint32_t buttons = (v.FindOptions & foReplaceAll) ? vdlg::mbYesNoCancel : vdlg::mbYesNo;
      const std::uint32_t answer = vdlg::DoMessageBox(&v, dv_grid_::_WinTitle, dv_grid_::_ReplaceText, nullptr,
                                                      nullptr, buttons, vdlg::miQuestion);
      if (answer == vdlg::cmCancel) return TFindStep::Stopped;
      if (answer != vdlg::cmYes) return TFindStep::Found;
    }
    std::string buf = v.FindBuf;
    const std::size_t at = std::size_t(p.match);
    buf.erase(at, std::strlen(v.FindText));
    buf.insert(at, v.ReplaceText);
    buf.resize(std::min(buf.size(), std::size_t(kTextHigh)));
    const std::int32_t inserted = std::int32_t(std::strlen(v.ReplaceText));
    // Forward the search goes on after the inserted text.
    if (forward()) p.match = std::int32_t(at) + inserted - 1;
    std::snprintf(v.FindBuf, sizeof v.FindBuf, "%s", buf.c_str());
    const std::string compared = (v.FindOptions & foIgnoreCase) ? Upper(buf) : buf;
    std::snprintf(v.FoundText, sizeof v.FoundText, "%s", compared.c_str());
    sw_dta::CDataTable& t = *v.PDTA;
    const bool run = (v.FindOptions & foReplaceAll) != 0;
    t.ReadLayerElem(v.ActualLayer, p.row, p.col);
    if (!run)
      t.UndoStart(v.ActualLayer, p.row, p.col, p.row, p.col, p.row, p.col, sw_dta::ukValues, 0, &v.Expression);
    t.AppendElem(0, &v.Expression);
    if (!run) t.UndoFinish();
    const std::int32_t row = v.ActualRow, col = v.ActualCol;
    v.ActualRow = p.row, v.ActualCol = p.col;
    t.ReadLayerElem(v.ActualLayer, p.row, p.col);
    char text[kTextHigh + 1] = {};
    std::snprintf(text, sizeof text, "%s", buf.c_str());
    if (v.MakeActualItem(kTextHigh, text, false)) {
      t.SeekLayerElem(v.ActualLayer, p.row, p.col);
      t.PutElem();
      t.SendEvent();
      replaced = true;
    }
    v.ActualRow = row, v.ActualCol = col;
    return TFindStep::Found;
  }

  // One search step from the position.
  TFindStep Step(bool replacing) {
    vgr::SetStockMouse(kWaitMouse);
    bool found = false;
    for (;;) {
      if (pos().match != kNoMatch && Inside()) {
        found = true;
        break;
      }
      if (!Next()) break;
      Load();
    }
    vgr::SetStockMouse(kNormalMouse);
    if (!found) return TFindStep::NotFound;
    TFindPosRef p = pos();
    if (p.row != v.ActualRow || p.col != v.ActualCol) v.SetItem(p.col, p.row);
    p.hitRow = p.row, p.hitCol = p.col;
    if (v.PToolBox != nullptr && v.PEditLine != nullptr && v.PEditLine->Box() != nullptr) {
      const auto at = std::uint32_t(p.match);
      v.PEditLine->Box()->SelectText(at, at + std::uint32_t(std::strlen(v.FindWork)));
      v.PEditLine->InvalidateView();
    }
    return replacing ? Replace() : TFindStep::Found;
  }

  bool replaced = false;
};

// "Nothing found" under the view's own title.
void NotFound(CTableView& v) {
  vdlg::DoMessageBox(&v, v.WinTitle.c_str(), dv_grid_::_TextNotFound, nullptr, nullptr, vdlg::mbOK,
                     vdlg::miInformation);
}

// The end of a run that may have changed cells.
void AfterReplace(CTableView& v, bool replaced) {
  if (!replaced) return;
  if (v.AutoCalc) v.Recalculate(true);
  v.PDTA->SeekLayer(v.ActualLayer);
  v.SeekActualItem(true);
  v.PaintModified(true);
  v.DisplayUpdate();
}

}  // namespace

void CTableView::FindCommand(bool replace) {
  if (PDTA == nullptr) return;
  FindActive = replace ? 1 : 0;
  TCellDialogRequest request;
  request.which = TCellDialog::Find;
  request.findText = FindText;
  request.replaceText = ReplaceText;
  request.mode = FindOptions;
  request.add = replace;
  if (RunCellDialog(*this, request) != kDialogOK) return;
  std::snprintf(FindText, sizeof FindText, "%s", request.findText.c_str());
  std::snprintf(ReplaceText, sizeof ReplaceText, "%s", request.replaceText.c_str());
  FindOptions = request.mode;
  Remember(FindList, FindText);
  if (replace) Remember(ReplaceList, ReplaceText);
  TFinder f{*this};
  const std::int32_t startRow = ActualRow, startCol = ActualCol;
  if (!f.Start()) {
    NotFound(*this);
    return;
  }
  const bool run = replace && (FindOptions & foReplaceAll);
  if (run) {
    PDTA->SeekLayer(ActualLayer);
    PDTA->UndoStart(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol, ActualRow, ActualCol, sw_dta::ukValues,
                    0, &Expression);
  }
  TFindStep r = f.Step(replace);
  const bool first = r != TFindStep::NotFound;
  if (run)
    while (r == TFindStep::Found) r = f.Step(true);
  if (run) PDTA->UndoFinish();
  if (!first) NotFound(*this);
  // Find and replace leaves the cursor where the command found it; search
  // again goes on from the last hit while it stays there.
  if (replace && first && (FindPos.hitRow != startRow || FindPos.hitCol != startCol)) {
    SetItem(startCol, startRow);
    FindPos.hitRow = startRow, FindPos.hitCol = startCol;
  }
  AfterReplace(*this, f.replaced);
}

void CTableView::FindAgain() {
  if (PDTA == nullptr || FindWork[0] == '\0') return;
  TFinder f{*this};
  if (!f.CursorInRange()) {
    NotFound(*this);
    return;
  }
  // The cursor moved since the last command: the search starts at it.
  if ((FindPos.hitRow != ActualRow || FindPos.hitCol != ActualCol) && (!f.Restart() || !f.CursorInRange())) {
    NotFound(*this);
    return;
  }
  const bool replace = FindActive != 0;
  const TFindStep r = f.Step(replace);
  if (r == TFindStep::NotFound) {
    PDTA->SeekLayer(ActualLayer);
    SeekActualItem(true);
    NotFound(*this);
  }
  AfterReplace(*this, f.replaced);
}

}  // namespace dv_grid
