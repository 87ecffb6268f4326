// The table instrument's embedded view and its document: making the view
// and the frame inside the instrument, the template, saving, opening,
// printing, showing and hiding (vi_gridbox/table_instrument.h).
#include <cstring>
#include <string>

#include "qk_comp/redirection.h"
#include "qk_comp/compiler.h"
#include "qk_serv/param_file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox_/icons.h"

namespace vi_gridbox {

namespace {

// The message buffer the view's Open and Save write into.
constexpr DWORD kViewMessageHigh = 255;
constexpr DWORD kPathHigh = 259;

bool RefuseWith(DWORD high, char* err, const char* text, const char* more = "") {
  rtbase::StrAssign(high, err, rtbase::StrLength(0xFFFF, text), text);
  rtbase::StrAppend(high, err, rtbase::StrLength(kPathHigh, more), more);
  return false;
}

}  // namespace

bool CTableInstrument::OpenTableDocument(DWORD high, char* err) {
  DisposeViews();
  DocumentOpen = 0;
  auto* view = new (std::nothrow) vi_dvgrid::CInstrumentTableView;
  if (view == nullptr) return RefuseWith(high, err, vi_gridbox_::_NoDataView);
  view->Init(vi_dvgrid::kViewRows, vi_dvgrid::kViewCols, vi_dvgrid::kViewRect);
  view->DVOptions |= vdata::dvoPanelBackground;
  view->TableLook = TableLook;
  view->PInstrument = this;
  view->SetEmbedded(true);
  TableView = view;
  // The bars the view gives for the table look, laid out by the frame
  // around the client: the view itself, or a container with its scroll
  // bars around it.
  view::CView* menu = view->InitFriendMenu();
  view::CView* tools = view->InitFriendToolBox();
  view::CView* vtools = view->InitFriendVToolBox();
  view::CView* status = view->InitFriendStatusBar();
  const vcore::TRect inner{0, 0, Rect.w, Rect.h};
  view::CView* client = view;
  if (TableLook & vi_dvgrid::tlContainer) {
    container_ = new vdata::CDataContainer;
    container_->Init(inner, view);
    client = container_;
  }
  client->Resize = vi_dvgrid::kGrowAll;
  FrameView = new vi_dvgrid::CTableFrameView;
  FrameView->Init(inner, menu, tools, vtools, status, client, view);
  FrameView->Resize = vi_dvgrid::kGrowAll;
  Register(FrameView);
  NewRect(Rect);
  if (TemplateFile[0] != '\0') {
    char path[kPathHigh + 1] = "";
    qk_serv::CParamFile files;
    if (!files.GetFullPath(PRed, kFileNameHigh, TemplateFile, kPathHigh, path))
      rtbase::StrAssign(kPathHigh, path, kFileNameHigh, TemplateFile);
    char message[kViewMessageHigh + 1] = "";
    if (!view->Open(rtbase::StrLength(kPathHigh, path), path, kViewMessageHigh, message)) {
      DisposeViews();
      return RefuseWith(high, err, vi_gridbox_::_CannotOpen, TemplateFile);
    }
  }
  std::int32_t layers = 0, rows = 0, cols = 0;
  view->GetTableSize(layers, rows, cols);
  TableLayers = DWORD(std::max(layers, 0));
  TableRows = DWORD(std::max(rows, 0));
  TableColumns = DWORD(std::max(cols, 0));
  DocumentOpen = 1;
  SetViewEditable(Editable != 0);
  SetEditCommands(Editable != 0);
  view->Select();
  SetSelect(false);
  return true;
}

void CTableInstrument::SetViewEditable(bool editable) {
  if (TableView != nullptr) TableView->SetViewEditable(editable);
}

// The table into the file at path (already redirected). A failure goes to
// the error log with the file's name and the reason, once while saves of
// that file keep failing for that reason, and the application runs on.
// The view of an instrument asks nothing of the export plug-in.
bool CTableInstrument::SaveTable(const char* path) {
  if (TableView == nullptr) return false;
  char message[kViewMessageHigh + 1] = "";
  // The view saves for the instrument: an export asks the user nothing.
  TableView->InstrumentSaving = 1;
  const bool saved = TableView->Save(rtbase::StrLength(kPathHigh, path), path, kViewMessageHigh, message);
  TableView->InstrumentSaving = 0;
  if (saved) {
    saveFailure_.clear();
    // Written, with what the format could not hold said in the message.
    if (message[0] != '\0') LogError(message);
    return true;
  }
  std::string text = vi_gridbox_::_SaveFailed;
  text += rtbase::PathForMessage(rtbase::StrLength(kPathHigh, path), path);
  if (message[0] != '\0') text += std::string(" (") + message + ")";
  if (text != saveFailure_) LogError(text);
  saveFailure_ = text;
  return false;
}

bool CTableInstrument::SaveTableFile() {
  char name[kPathHigh + 1] = "";
  if (SaveFileName != nullptr) {
    qk_def::TValue v{};
    EvaluateExpression(SaveFileName, qk_def::vtString, v);
    const bool text = v.Type == qk_def::vtString && qk_def::GetValueString(v, kPathHigh, name);
    qk_def::DoneValue(&v);
    if (!text) return false;
    rtbase::PathAddExt(kPathHigh, name, rtbase::StrLength(3, kTableExtension), kTableExtension);
  } else {
    rtbase::StrAssign(kPathHigh, name, rtbase::StrLength(kPathHigh, kDumpFile), kDumpFile);
  }
  char path[kPathHigh + 1] = "";
  if (PRed == nullptr || !PRed->Resolve(rtbase::StrLength(kPathHigh, name), name, kPathHigh, path))
    rtbase::StrAssign(kPathHigh, path, kPathHigh, name);
  return SaveTable(path);
}

bool CTableInstrument::OpenTable(const char* path) {
  if (TableView == nullptr) return false;
  char full[kPathHigh + 1] = "";
  if (PRed == nullptr || !PRed->GetFullPath(rtbase::StrLength(kPathHigh, path), path, kPathHigh, full))
    rtbase::StrAssign(kPathHigh, full, kPathHigh, path);
  char message[kViewMessageHigh + 1] = "";
  const bool opened = TableView->Open(rtbase::StrLength(kPathHigh, full), full, kViewMessageHigh, message);
  // Opened, with what the table could not hold said in the message.
  if (opened && message[0] != '\0') LogError(message);
  TableView->InvalidateView();
  TableView->Paint();
  return opened;
}

void CTableInstrument::StartPrinting() {
  if (TableView == nullptr || (TableView->view::CView::State & view::sfPrinting) || TableView->DocumentPrinting())
    return;
  view::CEventHandler::Send(TableView, vi_dvgrid::kBroadcast, vi_dvgrid::kCmPrint);
}

void CTableInstrument::ShowTable() {
  if (Owner != nullptr) Owner->OffXorRect(Rect);
  InstrumentShow();
}

void CTableInstrument::HideTable() {
  if (Owner != nullptr) Owner->OffXorRect(Rect);
  InstrumentHide();
}

}  // namespace vi_gridbox
