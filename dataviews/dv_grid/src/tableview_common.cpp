// The commands every table view serves, also read-only or embedded:
// printing and the page set-up with the page breaks kept up to date, the
// about box, moving the cursor to a cell the user names (also in a
// read-only table), help, locking and
// unlocking the current layer, recomputing the logical size and the marked
// statistic, registering the help receiver, and "Uložit se zámkem..." as
// Save as with a lock (dv_grid/tableview.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_grid/icons.h"
#include "dv_grid/locks.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vdlg.h"
#include "views/vhelp.h"
#include "views/vmsg.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kVersionHigh = 79;
constexpr std::uint32_t kAutoBreaks = 1u << 0;
constexpr char kHelpBook[] = "Sheetwright";
constexpr char kHelpPage[] = "Sheetwright/page70.htm";
// The help viewer's modes: contents and index.
constexpr vhelp::DWORD kHelpContents = 2;
constexpr vhelp::DWORD kHelpIndex = 3;
constexpr char kOwnLibrary[] = "dv_grid.dll";

}  // namespace

void CTableView::RefreshPageBreaks() {
  // Without the automatic bit nothing is recomputed or redrawn. With it, the breaks are computed
  // first and the view is painted at once, so the new breaks show right away.
  if (!(PageBreaks & kAutoBreaks)) return;
  CalcPageBreaks(-1);
  InvalidateView();
  Paint();
}

std::string CTableView::AboutVersion(const char* file) {
  std::string line = dv_grid_::_About_Version;
  char version[kVersionHigh + 1] = {};
  // Lengths are highest indexes here, not counts: "dv_grid.dll" has 11 characters and is passed as
  // 10, and version has one byte more than kVersionHigh for the terminator. A null name or a
  // failed lookup leaves the line without the build part.
  if (file != nullptr && gr_dta::GetVersionInfo(std::uint32_t(std::strlen(file)) - 1, file, kVersionHigh, version))
    line += std::string(" (") + dv_grid_::_Build + version + ")";
  return line;
}

void CTableView::ShowHelp(std::uint32_t command) {
  // An embedded view opens no help window of its own: the command goes to the registered receiver,
  // or is dropped when there is none.
  if (Options & opEmbedded) {
    if (HelpReceiver != nullptr) Send(HelpReceiver, evCommand, command);
    return;
  }
  // The viewer is made at the first request and kept in PHelp for later ones.
  if (PHelp == nullptr) {
    PHelp = new vhelp::CLegacyDocControl;
    PHelp->Init();
    PHelp->SetContents(0);
  }
  switch (command) {
    case cmHelpContents:
      PHelp->ShowContents(kHelpBook, kHelpContents);
      break;
    case cmHelpIndex:
      PHelp->ShowContents(kHelpBook, kHelpIndex);
      break;
    case cmHelpContentsPage:
    case cmHelpIndexPage:
      PHelp->ShowContents(kHelpBook, command == cmHelpContentsPage ? kHelpContents : kHelpIndex);
      PHelp->ShowTopic(kHelpBook, kHelpPage);
      break;
    default:
      break;
  }
}

void CTableView::GoToTarget(std::int32_t col, std::int32_t row) {
  // The inner max keeps the upper bound at 0 for a table without columns, so std::clamp gets a
  // valid range.
  col = std::clamp(col, 0, std::max(Cols - 1, 0));
  row = std::clamp(row, 0, std::max(Rows - 1, 0));
  DeselectArea();
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  // LogSize is a count less one, so LogPos + LogSize is the last shown index: with 5 and 9,
  // columns 5 to 14 are in view. A locked column left of LogPos counts as out too; NewLogPos then
  // raises the position to TitleCols.
  const bool colOut = col < LogPos.x || col > LogPos.x + LogSize.x;
  const bool rowOut = row < LogPos.y || row > LogPos.y + LogSize.y;
  if (colOut || rowOut) {
    // NewLogPos overwrites LogPos, and ShowNewLogPos needs the old value to work out how far the
    // picture moves.
    const vdata::TLogCoord old = LogPos;
    NewLogPos({colOut ? col : LogPos.x, rowOut ? row : LogPos.y});
    ShowNewLogPos(old);
    if (PColHead != nullptr) PColHead->InvalidateView();
    if (PRowHead != nullptr) PRowHead->InvalidateView();
  }
  ActualCol = col;
  ActualRow = row;
  SetBlock(row, col, row, col);
  ShowCursorCell();
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
  if (PColHead != nullptr) PColHead->InvalidateView();
  if (PRowHead != nullptr) PRowHead->InvalidateView();
}

void CTableView::GoToCommand() {
  TCellDialogRequest r;
  r.which = TCellDialog::GoTo;
  r.row1 = ActualRow;
  r.col1 = ActualCol;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  GoToTarget(r.col1, r.row1);
}

void CTableView::LockLayerCommand(bool lock) {
  if (PDocRec == nullptr || ActualLayer < 1 || ActualLayer > kMaxLayerIndex) return;
  gr_dta::TLayerLock record{};
  // The dialog works on a copy. It is written back to the document record only after success is
  // reported, so a dialog that fails leaves the stored lock as it was.
  gr_dta::ReadLayerLock(PDocRec, record);
  if (lock) gr_dta::EnsureCheckKind(record);
  const std::uint32_t layer = std::uint32_t(ActualLayer);
  const bool done = lock ? sw_dlg::DoLockLayer(this, layer, &record) != 0 : sw_dlg::DoUnLockLayer(this, layer, &record) != 0;
  if (!done) return;
  gr_dta::WriteLayerLock(record, PDocRec);
  SetEditable(!lock);
  if (PMenuBar == nullptr) return;
  if (lock) {
    PMenuBar->Enable(cmUnlockLayer);
    PMenuBar->Disable(cmLockLayer);
  } else {
    PMenuBar->Disable(cmUnlockLayer);
    PMenuBar->Enable(cmLockLayer);
  }
}

void CTableView::ReceiveCommonCommand(vcore::TEvent* event) {
  // A case that breaks ends in StopEvent. One that returns leaves the event running for the
  // caller, as do the lock commands and whatever ReceiveLayerCommand does not take.
  switch (event->Code) {
    case vdata::cmFilePrint: {
      PrintLayerFrom = 1;
      PrintLayerTo = std::max(LayerList.GetLastIndex(), 1);
      // The print box always asks, proposing every layer.
      TCellDialogRequest r;
      r.which = TCellDialog::Print;
      r.row1 = PrintLayerFrom;
      r.row2 = PrintLayerTo;
      if (RunCellDialog(*this, r) != kDialogOK) {
        event->Kind = 0;
        break;
      }
      // The first layer is settled before the last, which may not lie below it. With 5 layers, the
      // answers 4 and 2 give 4 for both, so layer 4 alone is printed.
      PrintLayerFrom = std::clamp(r.row1, 1, PrintLayerTo);
      PrintLayerTo = std::clamp(r.row2, PrintLayerFrom, PrintLayerTo);
      vdata::CDataView::ReceiveEvent(event);
      RefreshPageBreaks();
      break;
    }
    case vdata::cmFilePrinterSetup:
    case vdata::cmFilePageSetup:
      vdata::CDataView::ReceiveEvent(event);
      RefreshPageBreaks();
      break;
    case cmPrintKeepLayers:
      // Runs as the print tool but skips that case's reset of the range, so PrintLayerFrom and
      // PrintLayerTo stay as they were set before.
      event->Code = vdata::cmFilePrintTool;
      vdata::CDataView::ReceiveEvent(event);
      RefreshPageBreaks();
      break;
    case vdata::cmFilePrintTool:
      PrintLayerFrom = PrintLayerTo = ActualLayer;
      vdata::CDataView::ReceiveEvent(event);
      RefreshPageBreaks();
      break;
    case cmGoTo:
      GoToCommand();
      break;
    case cmAbout: {
      const std::string version = AboutVersion(kOwnLibrary);
      vdlg::DoAboutBox(this, dv_grid_::_About_Title, dv_grid_::_About_Product, version.c_str(), "",
                       vmsg_::_PublicCopyright, dv_grid_::nicSheetwright);
      break;
    }
    case cmHelpTopic:
    case cmHelpContents:
    case cmHelpIndex:
    case cmHelpContentsPage:
    case cmHelpIndexPage:
      ShowHelp(event->Code);
      break;
    case cmCalcLogDim:
      CalcLogDim();
      break;
    case cmAboutFile:
      ShowFileInfo();
      break;
    case cmCalcSelectArea:
      CalcSelectArea();
      break;
    case cmLockLayer:
    case cmUnlockLayer:
      LockLayerCommand(event->Code == cmLockLayer);
      return;
    case cmSaveWithLock:
      State |= stSaveLocked;
      // The event goes on as a plain Save as; only the state bit tells that a lock was asked for.
      event->Code = cmSaveAs;
      return;
    case cmHelpReceiver:
      // Only the pointer is kept. Passing null ends the forwarding in ShowHelp.
      HelpReceiver = static_cast<view::CEventHandler*>(event->Data);
      break;
    default:
      if (!ReceiveLayerCommand(event)) return;
      break;
  }
  StopEvent(event);
}

}  // namespace dv_grid
